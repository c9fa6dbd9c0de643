/*
 * Cuts an entry record into bulk messages and puts arriving messages back together. Sending starts
 * in buildEntryBlocks, which slices the record and has each slice flagged, perhaps compressed,
 * then packed and framed. Receiving goes through BulkEntryAssembler::take, which parses a block
 * and undoes those steps in reverse before appending the bytes. Both ends must agree on having a
 * codec, because the flag byte exists only with one.
 */
#include "console/link/BulkBlocks.h"

#include <algorithm>

namespace {

constexpr int kMax14 = 0x3FFF;
// The count's high byte, low byte, then the count bytes, checksum and F7.
constexpr std::size_t kCountBytes = 2;
constexpr std::size_t kTrailerBytes = 2;

bool fits7(int v) {
    return v >= 0 && v <= 0x7F;
}

} // namespace

int bulkBlockCount(std::size_t length) {
    if (length == 0)
        return 0;
    // Rounds up: 3,556 bytes give 1 block and 3,557 give 2. The limit is tested before the
    // narrowing to int.
    const std::size_t blocks = (length + kBulkRawBlockBytes - 1) / kBulkRawBlockBytes;
    return blocks > std::size_t(kBulkMaxBlocks) ? -1 : int(blocks);
}

SysexBytes bulkBlockPayload(ByteView raw, BulkCodec* codec) {
    if (!codec)
        return SysexBytes(raw.begin(), raw.end());
    SysexBytes out;
    if (raw.size() > kBulkCompressMinBytes) {
        SysexBytes packed;
        // Only a form shorter than the raw bytes is worth its flag.
        if (codec->compress(raw, raw.size() - 1, packed) && !packed.empty() && packed.size() < raw.size()) {
            out.reserve(packed.size() + 1);
            out.push_back(kBulkFlagCompressed);
            out.insert(out.end(), packed.begin(), packed.end());
            return out;
        }
    }
    // Short blocks and those the codec could not shrink still need a flag, since the receiver
    // strips the first byte whenever it has a codec.
    out.reserve(raw.size() + 1);
    out.push_back(kBulkFlagRaw);
    out.insert(out.end(), raw.begin(), raw.end());
    return out;
}

SysexBytes buildBulkBlock(int device, char letter, int entry, int blocks, int index, ByteView payload) {
    // The cast turns a negative char into 128 or more, so such a letter is refused whether char is
    // signed or not.
    if (!fits7(std::uint8_t(letter)) || entry < 0 || entry > kMax14 || blocks < 1 ||
        blocks > kBulkMaxBlocks || index < 0 || index >= blocks)
        return {};
    const std::size_t packedLength = sysexPackedSize(payload.size());
    const std::size_t count = packedLength + kBulkCountOverhead;
    if (count > std::size_t(kMax14))
        return {};
    SysexBytes out;
    out.reserve(kBulkHeaderBytes + packedLength + kTrailerBytes);
    sysexHeader(out, sysexSubStatus(SysexKind::Bulk, device));
    sysexWrite14(out, int(count));
    const std::size_t countStart = out.size();
    out.push_back(kSysexModel);
    out.push_back(std::uint8_t(letter));
    sysexWrite14(out, entry);
    // Sent as one less, so 1 to 127 blocks travel as 0 to 126.
    out.push_back(std::uint8_t(blocks - 1));
    out.push_back(std::uint8_t(index));
    const std::size_t at = out.size();
    out.resize(at + packedLength);
    sysexPack7(payload, std::span<std::uint8_t>(out.data() + at, packedLength));
    // Needs the packed payload in place and must come before F7 is added, because it covers
    // everything from countStart to the current end.
    out.push_back(sysexChecksum(ByteView(out.data() + countStart, out.size() - countStart)));
    out.push_back(kSysexEnd);
    return out;
}

SysexBytes buildBulkRequest(int device, char letter, int entry) {
    if (!fits7(std::uint8_t(letter)) || entry < 0 || entry > kMax14)
        return {};
    SysexBytes out;
    out.reserve(kBulkRequestBytes);
    sysexHeader(out, sysexSubStatus(SysexKind::BulkRequest, device));
    out.push_back(kSysexModel);
    out.push_back(std::uint8_t(letter));
    sysexWrite14(out, entry);
    out.push_back(kSysexEnd);
    return out;
}

std::vector<SysexBytes> buildEntryBlocks(int device, char letter, int entry, ByteView record,
                                         BulkCodec* codec, long* result) {
    if (result)
        *result = 0;
    const int blocks = bulkBlockCount(record.size());
    if (blocks < 0) {
        if (result)
            *result = kBulkTooManyBlocks;
        return {};
    }
    std::vector<SysexBytes> out;
    out.reserve(std::size_t(blocks));
    for (int i = 0; i < blocks; ++i) {
        const std::size_t from = std::size_t(i) * kBulkRawBlockBytes;
        // The last slice takes what is left: a record of 8,000 bytes makes slices of 3,556, 3,556
        // and 888.
        const ByteView raw = record.subspan(from, std::min(kBulkRawBlockBytes, record.size() - from));
        out.push_back(buildBulkBlock(device, letter, entry, blocks, i, bulkBlockPayload(raw, codec)));
    }
    return out;
}

// The packed field of the view points into block, so it is usable only while those bytes live. A
// wrong checksum still answers 0 and is reported in checksumOk, leaving the decision to the
// caller.
long readBulkBlock(ByteView block, BulkBlockView* out) {
    if (block.size() <= std::size_t(kBulkCountOverhead))
        return kBulkTooShort;
    BulkBlockView v;
    v.count = (block[0] & 0x7F) << 7 | (block[1] & 0x7F);
    // The count covers 0F through the last packed byte; the checksum and F7 follow.
    if (block[2] != kSysexModel || v.count < kBulkCountOverhead ||
        block.size() != kCountBytes + std::size_t(v.count) + kTrailerBytes || block.back() != kSysexEnd)
        return kBulkMalformed;
    const ByteView counted = block.subspan(kCountBytes, std::size_t(v.count));
    v.letter = char(counted[1]);
    v.entry = counted[2] << 7 | counted[3];
    v.blocksMinus1 = counted[4];
    v.index = counted[5];
    v.packed = counted.subspan(std::size_t(kBulkCountOverhead));
    // With the smallest count, 6, the message has 10 bytes: the checksum is block[8] and F7 is
    // block[9].
    v.checksum = block[kCountBytes + std::size_t(v.count)];
    v.checksumOk = sysexChecksum(counted) == v.checksum;
    if (out)
        *out = v;
    return 0;
}

BulkEntryAssembler::BulkEntryAssembler(char letter, int entry, std::size_t maxBytes, BulkCodec* codec)
    : m_letter(letter), m_entry(entry), m_maxBytes(maxBytes), m_codec(codec) {}

// Setting m_done makes every later take() answer Ignored, so the first failure code stays.
BulkEntryAssembler::Outcome BulkEntryAssembler::fail(long code) {
    m_code = code;
    m_done = true;
    m_data.clear();
    return Outcome::Failed;
}

BulkEntryAssembler::Outcome BulkEntryAssembler::take(ByteView block) {
    if (m_done)
        return Outcome::Ignored;
    BulkBlockView v;
    if (const long code = readBulkBlock(block, &v); code != 0)
        return fail(code);
    // Tested before the checksum, so a bad checksum in another entry's block does not end this
    // transfer. A repeat of the previous block has an index below m_next and is dropped here too.
    if (v.entry != m_entry || v.letter != m_letter || v.index != m_next)
        return Outcome::Ignored;
    if (m_next == 0)
        m_blocks = v.blocksMinus1 + 1;
    else if (v.blocksMinus1 + 1 != m_blocks)
        return fail(kBulkMalformed);
    ++m_next;
    if (!v.checksumOk)
        return fail(kBulkBadChecksum);

    // This block alone, in a buffer no larger than its own bytes allow.
    SysexBytes unpacked(sysexUnpackedSize(v.packed.size()));
    if (!v.packed.empty())
        unpacked.resize(sysexUnpack7(v.packed, unpacked));
    ByteView raw(unpacked);
    // Declared outside the branch because raw may view it until the insert below.
    SysexBytes expanded;
    if (m_codec) {
        if (raw.empty())
            return fail(kBulkBadChecksum);
        const std::uint8_t flag = raw[0];
        raw = raw.subspan(1);
        if (flag == kBulkFlagCompressed) {
            if (!m_codec->decompress(raw, kBulkRawBlockBytes, expanded))
                return fail(kBulkBadChecksum);
            raw = expanded;
        } else if (flag != kBulkFlagRaw) {
            return fail(kBulkBadChecksum);
        }
    }
    // Tested before the append, so m_data never grows beyond m_maxBytes.
    if (raw.size() > kBulkRawBlockBytes || m_data.size() + raw.size() > m_maxBytes)
        return fail(kBulkMalformed);
    m_data.insert(m_data.end(), raw.begin(), raw.end());

    if (m_next < m_blocks)
        return Outcome::Accepted;
    m_done = true;
    // Without a codec, blocks with empty payloads are accepted, so a transfer can be Complete with
    // no data; callers check code() before using data().
    m_code = m_data.empty() ? kBulkNoData : 0;
    return Outcome::Complete;
}

/*
 * Turns numbers, names, values and 8-bit data into seven-bit message bytes and back, and
 * translates global module numbers to and from block addresses. The write functions append to the
 * caller's vector. The matching reads go through SysexReader, whose position moves only after need
 * has approved the bytes and whose failure sticks, so a caller can read several fields and test
 * failed once. sysexCheckBody and sysexDataBytesClean judge a whole message instead, before its
 * fields are read. The two module functions share the block tables and undo each other for modules
 * 0 to 399.
 */
#include "console/link/SysexCodec.h"

#include <algorithm>

const char* sysexErrorText(SysexError error) {
    switch (error) {
    case SysexError::None:
        return "no error";
    case SysexError::TooShort:
        return "message too short";
    case SysexError::TooLong:
        return "message too long";
    case SysexError::BadFrame:
        return "malformed message frame";
    case SysexError::OtherDevice:
        return "message for another device number";
    case SysexError::NotForEditor:
        return "request message from the console";
    case SysexError::UnknownKind:
        return "unknown message kind";
    case SysexError::BadBlock:
        return "unknown memory block";
    case SysexError::ModuleOutOfRange:
        return "module outside its memory block";
    case SysexError::AddressOutOfRange:
        return "parameter or channel outside the module";
    case SysexError::ValueCount:
        return "values do not match the channels addressed";
    case SysexError::BadIndex:
        return "index outside its table";
    case SysexError::BadChannelCode:
        return "channel code outside the meter's channels";
    case SysexError::UnknownCommand:
        return "unknown library command";
    case SysexError::UnknownDataType:
        return "unknown console data type";
    case SysexError::UnknownChannel:
        return "unknown console channel number";
    case SysexError::WrongLibrary:
        return "command not for this library";
    case SysexError::OutOfRange:
        return "number too large for its field";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "unknown error";
}

void sysexHeader(SysexBytes& out, std::uint8_t subStatus) {
    out.insert(out.end(), {kSysexStart, kSysexMaker, subStatus, kSysexGroup});
}

// Numbers start at 1, so a first byte of 00 can only announce the escape. 127 goes out as 7F, 128
// as 00 00 01, and 300 as 00 01 2D, because 300 - 127 = 173 = 1 * 128 + 45.
bool sysexWriteNumber(SysexBytes& out, int number) {
    if (number < 1 || number > kSysexNumberMax)
        return false;
    if (number <= 127) {
        out.push_back(std::uint8_t(number));
    } else {
        const int rest = number - 127;
        out.insert(out.end(), {0x00, std::uint8_t(rest >> 7 & 0x7F), std::uint8_t(rest & 0x7F)});
    }
    return true;
}

bool sysexWriteAddress(SysexBytes& out, int module, int parameter, int channel) {
    // All three are checked before the first append; otherwise a bad channel would leave the
    // module and parameter behind in out.
    for (int n : {module, parameter, channel})
        if (n < 1 || n > kSysexNumberMax)
            return false;
    sysexWriteNumber(out, module);
    sysexWriteNumber(out, parameter);
    sysexWriteNumber(out, channel);
    return true;
}

bool sysexWrite14(SysexBytes& out, int value) {
    if (value < 0 || value > 0x3FFF)
        return false;
    out.insert(out.end(), {std::uint8_t(value >> 7 & 0x7F), std::uint8_t(value & 0x7F)});
    return true;
}

void sysexWriteValue(SysexBytes& out, std::int32_t value) {
    // The shifts work on the unsigned bit pattern, so negative values need no special case: -1
    // becomes 0F 7F 7F 7F 7F.
    const auto v = std::uint32_t(value);
    out.insert(out.end(),
               {std::uint8_t(v >> 28 & 0x0F), std::uint8_t(v >> 21 & 0x7F), std::uint8_t(v >> 14 & 0x7F),
                std::uint8_t(v >> 7 & 0x7F), std::uint8_t(v & 0x7F)});
}

void sysexWriteName(SysexBytes& out, std::string_view text, int width) {
    // Without a NUL, find answers npos, the largest size_t, and min turns that into the text's
    // length.
    const std::size_t end = std::min(text.find('\0'), text.size());
    for (int i = 0; i < width; ++i) {
        const char c = std::size_t(i) < end ? text[std::size_t(i)] : ' ';
        out.push_back(std::uint8_t(c) & 0x7F);
    }
}

std::uint8_t sysexChecksum(ByteView bytes) {
    unsigned sum = 0;
    for (std::uint8_t b : bytes)
        sum += b;
    // Bytes adding up to 133 give 123, since 133 + 123 = 256 is a multiple of 128.
    return std::uint8_t((0u - sum) & 0x7F);
}

std::size_t sysexPack7(ByteView source, std::span<std::uint8_t> destination) {
    const std::size_t packed = sysexPackedSize(source.size());
    // An empty source answers 0 as well, so 0 alone does not tell a caller that the destination
    // was too small.
    if (source.empty() || destination.size() < packed)
        return 0;
    std::size_t out = 0;
    for (std::size_t group = 0; group < source.size(); group += 7) {
        const std::size_t n = std::min<std::size_t>(7, source.size() - group);
        // For the bytes 81 02 83 the first and third set bits 6 and 4, so the group is written as
        // 50 01 02 03.
        std::uint8_t lead = 0;
        for (std::size_t i = 0; i < n; ++i)
            if (source[group + i] & 0x80)
                lead |= std::uint8_t(1u << (6 - i));
        destination[out++] = lead;
        for (std::size_t i = 0; i < n; ++i)
            destination[out++] = source[group + i] & 0x7F;
    }
    return out;
}

namespace {

// Source and destination may be the same buffer: the write position never
// passes the read position.
std::size_t unpack7(const std::uint8_t* source, std::size_t length, std::uint8_t* destination) {
    std::size_t out = 0;
    for (std::size_t group = 0; group < length; group += 8) {
        const std::size_t n = std::min<std::size_t>(8, length - group);
        // The lead byte must be copied first: when unpacking in place, the first output byte of
        // the first group overwrites it.
        const std::uint8_t lead = source[group];
        // A group of n bytes yields n - 1, so a short last group works unchanged and a lone lead
        // byte yields nothing.
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const std::uint8_t high = (lead >> (6 - i) & 1) ? 0x80 : 0x00;
            destination[out++] = std::uint8_t((source[group + 1 + i] & 0x7F) | high);
        }
    }
    return out;
}

} // namespace

std::size_t sysexUnpack7(ByteView source, std::span<std::uint8_t> destination) {
    if (destination.size() < sysexUnpackedSize(source.size()))
        return 0;
    return unpack7(source.data(), source.size(), destination.data());
}

std::size_t sysexUnpack7(std::span<std::uint8_t> buffer) {
    // No size check is needed, because the output is never longer than the input. Bytes past the
    // returned length are leftovers.
    return unpack7(buffer.data(), buffer.size(), buffer.data());
}

bool SysexReader::need(std::size_t n) {
    // m_pos never exceeds the size, so the subtraction cannot wrap, whereas m_pos + n could for a
    // huge n. A failed check leaves m_pos where it was.
    if (m_failed || m_bytes.size() - m_pos < n) {
        m_failed = true;
        return false;
    }
    for (std::size_t i = 0; i < n; ++i)
        if (m_bytes[m_pos + i] & 0x80) {
            m_failed = true;
            return false;
        }
    return true;
}

int SysexReader::byte() {
    if (!need(1))
        return 0;
    return m_bytes[m_pos++];
}

int SysexReader::read14() {
    if (!need(2))
        return 0;
    const int value = m_bytes[m_pos] << 7 | m_bytes[m_pos + 1];
    m_pos += 2;
    return value;
}

int SysexReader::readNumber() {
    if (!need(1))
        return 0;
    // Any byte but 00 is the number itself. The escape is still unread at this point, so need(3)
    // below counts its 00 too. A successful read is at least 1, which leaves 0 to mean failure.
    if (m_bytes[m_pos] != 0x00)
        return m_bytes[m_pos++];
    if (!need(3))
        return 0;
    const int value = (m_bytes[m_pos + 1] << 7 | m_bytes[m_pos + 2]) + 127;
    m_pos += 3;
    return value;
}

std::int32_t SysexReader::readValue() {
    if (!need(5))
        return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < 5; ++i)
        v = v << 7 | m_bytes[m_pos + std::size_t(i)];
    m_pos += 5;
    // The first byte carries bits 31-28; anything above them falls off.
    return std::int32_t(v);
}

ByteView SysexReader::take(std::size_t n) {
    if (!need(n))
        return {};
    // The view points into the reader's input and copies nothing, so it lives only as long as
    // those bytes.
    const ByteView part = m_bytes.subspan(m_pos, n);
    m_pos += n;
    return part;
}

bool sysexReadAddress(SysexReader& reader, int& module, int& parameter, int& channel) {
    // No check is needed between the reads: after a failure the later ones answer 0 and the
    // failure remains set.
    module = reader.readNumber();
    parameter = reader.readNumber();
    channel = reader.readNumber();
    return !reader.failed();
}

int sysexRead14(SysexReader& reader) {
    return reader.read14();
}

bool sysexDataBytesClean(ByteView bytes) {
    if (bytes.empty() || bytes.back() != kSysexEnd)
        return false;
    // The final F7 has bit 7 set itself and is left out of the search; the empty test above keeps
    // back() and end() - 1 valid.
    return std::none_of(bytes.begin(), bytes.end() - 1, [](std::uint8_t b) { return b & 0x80; });
}

SysexError sysexCheckBody(ByteView body, std::uint8_t kind, std::size_t minLength) {
    if (body.empty())
        return SysexError::TooShort;
    if (!sysexDataBytesClean(body))
        return SysexError::BadFrame;
    // The kind is compared before the length, so a short message of another kind is reported as
    // UnknownKind and not as TooShort.
    if (body[0] != kind)
        return SysexError::UnknownKind;
    if (body.size() < minLength)
        return SysexError::TooShort;
    return SysexError::None;
}

// The one place that knows how global modules sit in blocks on the wire.
bool wireModuleOf(int globalModule, WireModule& out) {
    if (globalModule < 0 || globalModule >= kFirstUnsentModule)
        return false;
    // The search starts at 1 because block 0 overlaps all the others, and stops at 6 because entry
    // 7 only marks the end. Module 150 passes 125, 133, 143 and 146 but not 279, so it is block 5:
    // byte 0x03, module 150 - 146 = 4.
    int block = 1;
    while (block < 6 && gMemoryBlockFirstModule[std::size_t(block) + 1] <= globalModule)
        ++block;
    out.blockByte = gMemoryBlockBytes[std::size_t(block)];
    out.module = globalModule - gMemoryBlockFirstModule[std::size_t(block)];
    return true;
}

int globalModuleOfWire(std::uint8_t blockByte, int moduleInBlock) {
    if (blockByte < 0x01 || blockByte > 0x08 || blockByte == 0x02 || moduleInBlock < 0)
        return -1;
    // Byte 0x03 gives block 5 with 279 - 146 = 133 modules, so module 4 there is global module
    // 150. Block 0 needs a size of its own: blocks 0 and 1 both start at 0, and the difference
    // would refuse every module.
    const int block = gMemoryBlockOfByte[std::size_t(blockByte) - 1];
    // Block 0 (byte 0x05) spans every sendable module; the others end where
    // the next block begins.
    const int size = block == 0 ? kFirstUnsentModule
                                : gMemoryBlockFirstModule[std::size_t(block) + 1] -
                                      gMemoryBlockFirstModule[std::size_t(block)];
    if (moduleInBlock >= size)
        return -1;
    return gMemoryBlockFirstModule[std::size_t(block)] + moduleInBlock;
}

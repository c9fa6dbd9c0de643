// The console peer's libraries: library commands and their replies, the
// read-only maximum and usage questions, and bulk transfers both ways.

#include "tests/support/consolepeer/ConsolePeer.h"

#include "console/link/BulkTypeTable.h"
#include "tests/support/sysex/ConsoleSysex.h"

#include <algorithm>

namespace console_peer {

namespace {

// Offsets in a kind-0x00 message from F0.
constexpr std::size_t kNameAt = 6;
// The name fills bytes 6 to 13 and the type 14 to 21, so the two-byte entry starts at 22 and the
// arguments at 24.
constexpr std::size_t kTypeAt = 14;
constexpr std::size_t kEntryAt = 22;
constexpr std::size_t kArgsAt = 24;
// Module and parameter, at channel 0, whose stored value switches the bulk codec on when it is not
// zero.
constexpr int kCodecModule = 398;
constexpr int kCodecActive = 1;
// Entries below this are library entries; current-settings items are above.
constexpr int kFirstItem = 512;
constexpr int kPluginSlotScenes = 500;

// Gives eight characters, or an empty string when the message ends before the eighth.
std::string textAt(const SysexBytes& m, std::size_t at) {
    return at + 8 <= m.size()
               ? std::string(m.begin() + std::ptrdiff_t(at), m.begin() + std::ptrdiff_t(at + 8))
               : std::string();
}

// Joins two seven-bit bytes, high one first: 03 74 is 3 * 128 + 116 = 500. A message too short for
// both gives 0, which looks the same as entry 0.
int read14(const SysexBytes& m, std::size_t at) {
    return at + 2 <= m.size() ? (m[at] & 0x7F) << 7 | (m[at + 1] & 0x7F) : 0;
}

} // namespace

void ConsolePeer::setRecord(char letter, int entry, SysexBytes record) {
    std::lock_guard lock(m_mutex);
    m_records[{letter, entry}] = std::move(record);
}

void ConsolePeer::eraseRecord(char letter, int entry) {
    std::lock_guard lock(m_mutex);
    m_records.erase({letter, entry});
}

// Hands out a copy made under the lock, so a caller may keep it while transfers go on changing the
// store.
std::optional<SysexBytes> ConsolePeer::record(char letter, int entry) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_records.find({letter, entry});
    if (it == m_records.end())
        return std::nullopt;
    return it->second;
}

std::map<RecordKey, SysexBytes> ConsolePeer::records() const {
    std::lock_guard lock(m_mutex);
    return m_records;
}

void ConsolePeer::clearRecords() {
    std::lock_guard lock(m_mutex);
    m_records.clear();
}

// The type must be spelled as it travels, with all eight characters ("SCENE___"), because the
// lookup compares it with the text cut from the message.
void ConsolePeer::setReadOnlyMax(const std::string& type, int maximum) {
    std::lock_guard lock(m_mutex);
    m_readOnlyMax[type] = maximum;
}

// Spoils the next `count` bulk answers. A request for an entry without a record uses none of them
// up.
void ConsolePeer::setBulkFault(BulkFault fault, int count) {
    std::lock_guard lock(m_mutex);
    m_bulkFault = fault;
    m_bulkFaultCount = count;
}

// Sets the result reported for the next `count` finished transfers; any result but 0 also keeps
// the record from being stored.
void ConsolePeer::setBulkResult(std::int32_t result, int count) {
    std::lock_guard lock(m_mutex);
    m_bulkResult = result;
    m_bulkResultCount = count;
}

void ConsolePeer::setCodec(std::shared_ptr<BulkCodec> codec) {
    std::lock_guard lock(m_mutex);
    m_codec = std::move(codec);
}

std::vector<LibraryCommandRecord> ConsolePeer::libraryCommands() const {
    std::lock_guard lock(m_mutex);
    return m_libraryCommands;
}

std::vector<RecordKey> ConsolePeer::bulkRequests() const {
    std::lock_guard lock(m_mutex);
    return m_bulkRequests;
}

bool ConsolePeer::sendLibraryCommand(std::string_view name, std::string_view type, int entry,
                                     const SysexBytes& args) {
    return transmit(console_sysex::libraryMessage(m_device, name, type, entry, args),
                    MessageKind::LibraryCommand, Gate::Always);
}

// Call with m_mutex held and use the pointer only while it stays held, since setCodec may replace
// the codec. Null means no codec is set or the stored switch is missing or zero.
BulkCodec* ConsolePeer::activeCodecLocked() const {
    const auto it = m_store.find({kCodecModule, kCodecActive, 0});
    return m_codec && it != m_store.end() && it->second != 0 ? m_codec.get() : nullptr;
}

// Takes m_mutex itself, so callers let go of it first. Of the reply modes only None matters here;
// the others get the normal delay.
void ConsolePeer::reply(SysexBytes message, MessageKind kind) {
    std::lock_guard lock(m_mutex);
    if (m_silent || m_replyMode == ReplyMode::None)
        return;
    schedule(std::move(message), kind, m_policy.replyDelay);
}

void ConsolePeer::handleLibrary(const SysexBytes& message, MessageKind kind) {
    if (kind == MessageKind::Bulk) {
        takeBulkBlock(message);
        return;
    }
    if (kind == MessageKind::BulkRequest) {
        // F0 7D 2n 3E 0F letter entry(2) F7
        if (message.size() == kBulkRequestBytes) {
            const char letter = char(message[5]);
            const int entry = read14(message, 6);
            {
                // Recorded before the store is searched, so requests for missing entries are
                // listed too.
                std::lock_guard lock(m_mutex);
                m_bulkRequests.emplace_back(letter, entry);
            }
            answerBulkRequest(letter, entry);
        }
        return;
    }
    // Two shapes pass: exactly 23 bytes, which is name, type and F7 without an entry, or at least
    // 25, which is an entry, any arguments and F7.
    if (message.size() < kArgsAt + 1 && message.size() != kEntryAt + 1)
        return;
    LibraryCommandRecord c;
    c.name = textAt(message, kNameAt);
    c.type = textAt(message, kTypeAt);
    c.request = (message[2] >> 4) == std::uint8_t(SysexKind::Request);
    if (message.size() >= kArgsAt + 1) {
        c.entry = read14(message, kEntryAt);
        // Stops short of F7; a message of 25 bytes gives empty arguments.
        c.args.assign(message.begin() + std::ptrdiff_t(kArgsAt), message.end() - 1);
    }
    c.bytes = message;
    {
        std::lock_guard lock(m_mutex);
        m_libraryCommands.push_back(c);
    }
    answerLibraryCommand(c);
}

void ConsolePeer::answerLibraryCommand(const LibraryCommandRecord& c) {
    // Null for a type the table does not have. LibExist then gets no answer, while the other
    // commands are still answered.
    const TBulkTypeDesc* row = bulkTypeByName(c.type.data());
    using console_sysex::libraryMessage;
    using console_sysex::value5;
    using console_sysex::operator+;
    if (c.name == "LibRdMax") {
        int maximum = 0;
        {
            std::lock_guard lock(m_mutex);
            const auto it = m_readOnlyMax.find(c.type);
            maximum = it == m_readOnlyMax.end() ? 0 : it->second;
        }
        // The maximum travels in the place where other commands carry the entry; it is 0 for a
        // type with none set.
        reply(libraryMessage(m_device, "LibRdMax", c.type, maximum), MessageKind::LibraryCommand);
    } else if (c.name == "LibExist" && row) {
        // The first used entry from the start entry on, and the last of its run: within the
        // library, or within the card slot the start entry lies in (512 entries a slot, scenes 1
        // to 500, then the slot's current item).
        const int end = row->owner == kPluginStoreOwner
                            ? c.entry / kFirstItem * kFirstItem + kPluginSlotScenes + 1
                            : kFirstItem;
        // The end is exclusive. For a card start entry of 1030 the slot begins at 1030 / 512 * 512
        // = 1024, so the end is 1525 and scene 500, at 1524, is the last one looked at.
        int first = -1, last = -1;
        {
            std::lock_guard lock(m_mutex);
            // Stops at the first gap after a used entry: with 3, 4, 5 and 7 used and a start of 1,
            // first is 3 and last is 5.
            for (int e = c.entry; e < end; ++e) {
                const bool used = m_records.count({row->letter, e}) != 0;
                if (used && first < 0)
                    first = e;
                if (!used && first >= 0)
                    break;
                if (used)
                    last = e;
            }
        }
        // The flag goes into the high one of the entry's two seven-bit bytes: 1 << 7 is sent as 01
        // 00. When nothing is used, flag, first and last are all sent as 0, since -1 cannot
        // travel.
        const int used = first >= 0 ? 1 : 0;
        reply(libraryMessage(m_device, "LibExist", c.type, used << 7,
                             SysexBytes{0} + console_sysex::bytes14({std::max(first, 0), std::max(last, 0)})),
              MessageKind::LibraryCommand);
    } else if (c.name == "LibStr__") {
        // The records are left as they are; the answer repeats the entry and closes with the value
        // 0.
        reply(libraryMessage(m_device, "RLibStr_", c.type, c.entry, SysexBytes{0, 0} + value5(0)),
              MessageKind::LibraryCommand);
    } else if (c.name == "LibClr__") {
        // eraseRecord locks for itself, so no lock is held here. The answer is the same whether or
        // not there was a record to erase.
        if (row)
            eraseRecord(row->letter, c.entry);
        reply(libraryMessage(m_device, "RLibClr_", c.type, c.entry, SysexBytes{0, 0, 0, 0} + value5(0)),
              MessageKind::LibraryCommand);
    } else if (c.name == "LibPrtc_") {
        reply(libraryMessage(m_device, "RLibPrtc", c.type, c.entry, value5(0)), MessageKind::LibraryCommand);
    }
}

void ConsolePeer::answerBulkRequest(char letter, int entry) {
    std::vector<SysexBytes> blocks;
    BulkFault fault = BulkFault::None;
    {
        // The blocks are built under the lock because both the record and the codec could change;
        // spoiling them afterwards touches only the local copy.
        std::lock_guard lock(m_mutex);
        const auto it = m_records.find({letter, entry});
        if (it == m_records.end())
            return;
        long result = 0;
        blocks = buildEntryBlocks(m_device, letter, entry, it->second, activeCodecLocked(), &result);
        if (m_bulkFaultCount > 0) {
            fault = m_bulkFault;
            --m_bulkFaultCount;
        }
    }
    if (blocks.empty() || fault == BulkFault::Silent)
        return;
    switch (fault) {
    case BulkFault::BadChecksum:
        // The checksum is the byte before F7. Flipping its lowest bit makes it wrong but keeps it
        // a valid seven-bit byte.
        blocks[0][blocks[0].size() - 2] ^= 0x01;
        break;
    case BulkFault::OutOfOrder:
        // A single block goes with the index of a second one.
        if (blocks.size() > 1)
            std::swap(blocks[0], blocks[1]);
        else
            blocks[0][11] = 1;
        break;
    case BulkFault::CutShort:
        // Takes out the byte before the checksum, so checksum and F7 stay in place behind data
        // that is one byte short.
        blocks[0].erase(blocks[0].end() - 3);
        break;
    default:
        break;
    }
    std::lock_guard lock(m_mutex);
    if (m_silent || m_replyMode == ReplyMode::None)
        return;
    // All blocks get the same delay and are scheduled in order under one lock.
    for (SysexBytes& b : blocks)
        schedule(std::move(b), MessageKind::Bulk, m_policy.replyDelay);
}

void ConsolePeer::takeBulkBlock(const SysexBytes& message) {
    if (message.size() < 5)
        return;
    BulkBlockView v;
    // Skips F0, maker, sub-status and group, so the view starts at the model byte.
    if (readBulkBlock(ByteView(message).subspan(4), &v) != 0)
        return;
    const TBulkTypeDesc* row = nullptr;
    for (const TBulkTypeDesc& r : gBulkTypeTable)
        if (r.blockCode != kBulkTableEndCode && r.letter == v.letter) {
            row = &r;
            break;
        }
    // An unknown letter or a wrong checksum gets no answer and leaves the transfer in progress
    // untouched.
    if (!row || !v.checksumOk)
        return;
    const std::string type(row->consoleName, 8);
    using console_sysex::libraryMessage;
    SysexBytes answer;
    {
        std::lock_guard lock(m_mutex);
        Incoming& in = m_incoming;
        // Block 0 starts over, dropping whatever an unfinished transfer had gathered.
        if (v.index == 0) {
            in = Incoming{v.letter, v.entry, v.blocksMinus1 + 1, 0, {}};
        }
        // A later block must carry on the same entry at the expected index. After blocks 0 and 1,
        // a block 3 is ignored without an answer and block 2 can still follow.
        if (in.letter != v.letter || in.entry != v.entry || in.next != v.index)
            return;
        // Sized by estimate first, then cut to the number of bytes really unpacked.
        SysexBytes unpacked(sysexUnpackedSize(v.packed.size()));
        if (!v.packed.empty())
            unpacked.resize(sysexUnpack7(v.packed, unpacked));
        ByteView raw(unpacked);
        SysexBytes expanded;
        // While the codec is active, the first unpacked byte of each block tells whether the rest
        // is compressed. It is removed either way, and `expanded` is declared outside so that
        // `raw` can go on pointing into it.
        if (BulkCodec* codec = activeCodecLocked(); codec && !raw.empty()) {
            const std::uint8_t flag = raw[0];
            raw = raw.subspan(1);
            if (flag == kBulkFlagCompressed) {
                if (!codec->decompress(raw, kBulkRawBlockBytes, expanded))
                    return;
                raw = expanded;
            }
        }
        in.data.insert(in.data.end(), raw.begin(), raw.end());
        ++in.next;
        // Each block but the last is confirmed by its index. With three blocks, 0 and 1 get
        // RBulkPkt and 2 gets RBulkRcv with the result.
        if (in.next < in.blocks) {
            answer = libraryMessage(m_device, "RBulkPkt", type, v.entry,
                                    {std::uint8_t(v.index), std::uint8_t(v.blocksMinus1)});
        } else {
            std::int32_t result = 0;
            if (m_bulkResultCount > 0) {
                result = m_bulkResult;
                --m_bulkResultCount;
            }
            // Stored only now that the transfer is complete, so a broken or refused one leaves the
            // earlier record in place.
            if (result == 0)
                m_records[{v.letter, v.entry}] = std::move(in.data);
            in = Incoming{};
            answer = libraryMessage(m_device, "RBulkRcv", type, v.entry, console_sysex::value5(result));
        }
    }
    reply(std::move(answer), MessageKind::LibraryCommand);
}

} // namespace console_peer

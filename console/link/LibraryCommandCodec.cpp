/*
 * Decodes library commands and replies from message bodies, and turns console channel numbers into
 * library variants and item numbers. Both decoders check the frame, look up the eight-character
 * name in a table and hold the body to a length before reading fields at fixed places.
 * decodeLibraryCommand also resolves the data type and checks that the command suits the library
 * owning it. Its name table, argument-length table and switch depend on each other, so a new
 * command touches all three.
 */
#include "console/link/LibraryCommandCodec.h"

#include <algorithm>
#include <cstring>

// A name's position plus 1 is its command number: LibStr__ is 1, LibRdMax is 26. The order
// therefore has to match the kLibCmd constants and the rows of kArgumentBytes.
const std::array<std::string_view, 26> gLibCommandMap{
    "LibStr__", "LibRcl__", "LibUnStr", "LibUnRcl", "LibStrUd", "LibRclUd", "LibCpy__",
    "LibPst__", "LibClr__", "LibCut__", "LibIns__", "LibMov__", "LibEdtUd", "LibTitl_",
    "LibPrtc_", "LibLink_", "WindCtrl", "LibCmnt_", "LibMidi_", "LibTime_", "LibGpi__",
    "LibTrns_", "LibSlct_", "ColUnStr", "LibDelay", "LibRdMax",
};

const std::array<std::string_view, 7> gEditCommandNames{
    "LibCpy__", "LibPst__", "LibClr__", "LibCut__", "LibIns__", "LibMov__", "LibEdtUd",
};

// clang-format off
const std::array<ConsoleChannelRange, 20> gConsoleChannelNumbers{{
    {0, 0, 512, 512},    // scene
    {1, 0, 512, 512},    // input patch
    {2, 0, 512, 512},    // output patch
    {3, 0, 0, 63},       // input channel
    {4, 0, 256, 279},    // output channel
    {4, 1, 512, 519},
    {4, 2, 1024, 1027},
    {5, 0, 0, 63},       // input EQ
    {6, 0, 256, 279},    // output EQ
    {6, 1, 512, 519},
    {6, 2, 1024, 1027},
    {6, 3, 1280, 1299},
    {7, 0, 0, 63},       // gate
    {8, 0, 0, 63},       // compressor
    {8, 1, 256, 279},
    {8, 2, 512, 519},
    {8, 3, 1024, 1027},
    {9, 0, 0, 19},       // graphic EQ
    {10, 0, 0, 7},       // effect
    {11, 0, 512, 512},   // head amplifier
}};
// clang-format on

namespace {

std::string_view asText(ByteView bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Offsets from the kind byte.
constexpr std::size_t kNameAt = 1;
// Each offset is the one before plus that field's size: name in bytes 1 to 8, type name in 9 to
// 16, entry in 17 and 18, arguments from 19.
constexpr std::size_t kTypeAt = 9;
constexpr std::size_t kEntryAt = 17;
constexpr std::size_t kArgsAt = 19;

// Bytes of each command's arguments as the console sends them (-1: any).
constexpr std::array<int, 27> kArgumentBytes{
    0,
    2,  // store: console channel number
    2,  // recall: console channel number
    0,  // un-store
    2,  // un-recall: console channel number
    2,  // store undo
    0,  // recall undo (2 accepted too, see below)
    4,  // copy
    4,  // paste
    4,  // clear
    4,  // cut
    4,  // insert
    4,  // move
    4,  // edit undo
    16, // title
    1,  // protect
    11, // link: type name, number, on
    -1, // window control: ignored
    32, // comment
    1 + 2 * kSceneMidiValueCount,
    7, // time: year (14-bit), month, day, hour, minute, second
    2, // GPI
    2, // transport
    1, // select
    0, // collection un-store
    2, // delay
    0, // read-only maximum
};

constexpr int kOwnerScene = 0;

} // namespace

int libraryCommandNumber(ByteView name) {
    if (name.size() != 8)
        return kLibCmdNone;
    const auto it = std::find(gLibCommandMap.begin(), gLibCommandMap.end(), asText(name));
    return it == gLibCommandMap.end() ? kLibCmdNone : int(it - gLibCommandMap.begin()) + 1;
}

// Ranges within one library do not overlap, so the first hit is the only one. The same number can
// mean different variants: 514 is variant 1, channel 2 in library 6, but variant 2, channel 2 in
// library 8. In either, 520 belongs to no range and gives nullopt.
std::optional<LibraryChannel> libraryChannelOf(int library, int consoleNumber) {
    for (const ConsoleChannelRange& r : gConsoleChannelNumbers)
        if (r.library == library && r.first <= consoleNumber && consoleNumber <= r.last)
            return LibraryChannel{r.variant, r.first == r.last ? 0 : consoleNumber - r.first};
    return std::nullopt;
}

// The two shifts keep the table's ranges apart: 0 to 519 lands on 512 to 1031, and 1024 to 1299 on
// 1280 to 1555.
int currentSettingsItemOf(int consoleNumber) {
    return consoleNumber < 1024 ? consoleNumber + 512 : consoleNumber + 256;
}

int recalledItemOf(int library, int consoleNumber) {
    switch (library) {
    case 0:  // scene
    case 1:  // input patch
    case 2:  // output patch
    case 11: // head amplifier
        // These libraries have the single console number 512, and their item is 512 as well; the
        // general formula would turn it into 1024.
        return 512;
    default:
        return currentSettingsItemOf(consoleNumber);
    }
}

// Clear and move are not listed, so decodeLibraryCommand lets them through for other libraries
// too.
bool LibraryCommand::sceneOnly() const {
    switch (command) {
    case kLibCmdStoreUndo:
    case kLibCmdRecallUndo:
    case kLibCmdCopy:
    case kLibCmdPaste:
    case kLibCmdCut:
    case kLibCmdInsert:
    case kLibCmdEditUndo:
        return true;
    default:
        return false;
    }
}

SysexResult<LibraryCommand> decodeLibraryCommand(ByteView body) {
    // The 20 passed here is a command without arguments: 19 bytes up to kArgsAt and the closing
    // byte.
    if (const SysexError e = sysexCheckBody(body, kKindLibraryCommand, kArgsAt + 1); e != SysexError::None)
        return sysexRefuse<LibraryCommand>(e);

    SysexResult<LibraryCommand> result;
    LibraryCommand& cmd = result.value;
    cmd.command = libraryCommandNumber(body.subspan(kNameAt, 8));
    if (cmd.command == kLibCmdNone)
        return sysexRefuse<LibraryCommand>(SysexError::UnknownCommand);
    // Leaves before type, entry and arguments are looked at, so only the command number is filled
    // in. It also keeps the -1 in kArgumentBytes out of the length check.
    if (cmd.command == kLibCmdWindowCtrl)
        return result;

    // The closing byte is not an argument: a store of 22 bytes has 22 - 19 - 1 = 2.
    const std::size_t argBytes = body.size() - kArgsAt - 1;
    const int expected = kArgumentBytes[std::size_t(cmd.command)];
    // Undo of a recall is accepted without arguments and with the two zero
    // bytes the editor itself sends.
    const bool lengthOk = int(argBytes) == expected || (cmd.command == kLibCmdRecallUndo && argBytes == 2);
    if (!lengthOk)
        return sysexRefuse<LibraryCommand>(int(argBytes) < expected ? SysexError::TooShort
                                                                    : SysexError::TooLong);

    cmd.type = bulkTypeByName(body.subspan(kTypeAt, 8));
    if (!cmd.type)
        return sysexRefuse<LibraryCommand>(SysexError::UnknownDataType);
    const int owner = cmd.type->owner;
    // Has to follow the type lookup, since the owner comes from the type.
    if (cmd.sceneOnly() && owner != kOwnerScene)
        return sysexRefuse<LibraryCommand>(SysexError::WrongLibrary);

    // The reader covers the entry and the arguments without the closing byte. It moves forward
    // only as fields are read, so each case has to read in the order the bytes arrive.
    SysexReader reader(body.subspan(kEntryAt, body.size() - kEntryAt - 1));
    cmd.entry = reader.read14();
    switch (cmd.command) {
    case kLibCmdStore:
    case kLibCmdRecall:
        cmd.number = reader.read14();
        // For the plug-in store owner the number is kept as sent and cmd.channel is not set, as no
        // range lookup is made.
        if (owner != kPluginStoreOwner) {
            // A number no variant owns is refused rather than taken for a
            // variant of its own.
            const auto channel = libraryChannelOf(owner, cmd.number);
            if (!channel)
                return sysexRefuse<LibraryCommand>(SysexError::UnknownChannel);
            cmd.channel = *channel;
        }
        break;
    case kLibCmdUnRecall:
        cmd.number = reader.read14();
        // Works out which item the number refers to, so the caller gets both the raw number and
        // the item.
        cmd.item = recalledItemOf(owner, cmd.number);
        break;
    case kLibCmdStoreUndo:
        cmd.number = reader.read14();
        break;
    case kLibCmdCopy:
    case kLibCmdPaste:
    case kLibCmdClear:
    case kLibCmdCut:
    case kLibCmdInsert:
    case kLibCmdMove:
    case kLibCmdEditUndo:
        cmd.number = reader.read14();
        cmd.number2 = reader.read14();
        break;
    case kLibCmdTitle:
        cmd.text = reader.take(16);
        break;
    case kLibCmdComment:
        cmd.text = reader.take(32);
        break;
    case kLibCmdProtect:
    case kLibCmdSelect:
        cmd.on = reader.byte() != 0;
        break;
    case kLibCmdLink:
        // 8 name bytes, 2 for the number and 1 for the switch make the 11 in kArgumentBytes.
        cmd.text = reader.take(8);
        cmd.number = reader.read14();
        cmd.on = reader.byte() != 0;
        break;
    case kLibCmdMidi:
        cmd.on = reader.byte() != 0;
        // Reads two bytes for each element of cmd.midi, so the array's size has to agree with
        // kSceneMidiValueCount.
        for (int& v : cmd.midi)
            v = reader.read14();
        break;
    case kLibCmdTime:
        cmd.time.year = reader.read14();
        cmd.time.month = reader.byte();
        cmd.time.day = reader.byte();
        cmd.time.hour = reader.byte();
        cmd.time.minute = reader.byte();
        cmd.time.second = reader.byte();
        break;
    case kLibCmdGpi:
    case kLibCmdTransport:
    case kLibCmdDelay:
        cmd.byte1 = reader.byte();
        cmd.byte2 = reader.byte();
        break;
    case kLibCmdCollUnStore:
        // This command has no arguments; the entry field itself holds the console number.
        cmd.item = currentSettingsItemOf(cmd.entry);
        break;
    // Un-store, recall undo and the read-only maximum end here, with nothing but the entry to
    // keep. The two optional bytes of a recall undo stay unread.
    default:
        break;
    }
    // The lengths were checked above; a failed read here would be a fault of
    // the argument table.
    if (reader.failed())
        return sysexRefuse<LibraryCommand>(SysexError::TooShort);
    return result;
}

bool LibraryReply::isFor(std::string_view name8) const {
    // Compares the whole eight-byte field, so name8 has to include any padding characters.
    return asText(typeName) == name8;
}

namespace {

struct ReplyLayout {
    std::string_view name;
    LibraryReplyKind kind;
    // Counts the whole body from the kind byte: RLibStr_ has a five-byte value at 21, then the
    // closing byte at 26, hence 27.
    std::size_t length; // through the F7
};

constexpr std::array<ReplyLayout, 7> kReplyLayouts{{
    {"RBulkPkt", LibraryReplyKind::BulkPacket, 22},
    {"RBulkRcv", LibraryReplyKind::BulkReceived, 25},
    {"RLibStr_", LibraryReplyKind::Stored, 27},
    {"RLibClr_", LibraryReplyKind::Cleared, 29},
    {"RLibPrtc", LibraryReplyKind::Protected, 25},
    {"LibExist", LibraryReplyKind::Exists, 25},
    {"LibRdMax", LibraryReplyKind::ReadOnlyMax, 20},
}};

std::int32_t valueAt(ByteView body, std::size_t at) {
    SysexReader reader(body.subspan(at, 5));
    return reader.readValue();
}

int number14At(ByteView body, std::size_t at) {
    // Joins two seven-bit halves, high half first: bytes 4 and 0 give 512.
    return body[at] << 7 | body[at + 1];
}

} // namespace

SysexResult<LibraryReply> decodeLibraryReply(ByteView body) {
    if (const SysexError e = sysexCheckBody(body, kKindLibraryCommand, kArgsAt + 1); e != SysexError::None)
        return sysexRefuse<LibraryReply>(e);
    const std::string_view name = asText(body.subspan(kNameAt, 8));
    const auto layout = std::find_if(kReplyLayouts.begin(), kReplyLayouts.end(),
                                     [name](const ReplyLayout& l) { return l.name == name; });
    if (layout == kReplyLayouts.end())
        return sysexRefuse<LibraryReply>(SysexError::UnknownCommand);
    // The exact match is what keeps the fixed offsets below inside the body, so a new read has to
    // fit the length in kReplyLayouts.
    if (body.size() != layout->length)
        return sysexRefuse<LibraryReply>(body.size() < layout->length ? SysexError::TooShort
                                                                      : SysexError::TooLong);

    SysexResult<LibraryReply> result;
    LibraryReply& reply = result.value;
    reply.kind = layout->kind;
    reply.typeName = body.subspan(kTypeAt, 8);
    reply.entry = number14At(body, kEntryAt);
    switch (reply.kind) {
    case LibraryReplyKind::BulkPacket:
        reply.blockIndex = body[19];
        reply.blocksMinus1 = body[20];
        break;
    case LibraryReplyKind::BulkReceived:
    case LibraryReplyKind::Protected:
        reply.result = valueAt(body, 19);
        break;
    case LibraryReplyKind::Stored:
        reply.result = valueAt(body, 21);
        break;
    case LibraryReplyKind::Cleared:
        reply.result = valueAt(body, 23);
        break;
    case LibraryReplyKind::Exists:
        // This reply has its used flag at byte 17, where the others keep the entry, so the number
        // read above is meaningless here and is reset.
        reply.entry = 0;
        reply.used = body[17];
        reply.firstUsed = number14At(body, 20);
        reply.lastUsed = number14At(body, 22);
        break;
    case LibraryReplyKind::ReadOnlyMax:
        // At 20 bytes this reply ends right after the entry field, which was read above.
        break;
    }
    return result;
}

// Library commands and library replies as the console sends them (kind byte
// 0x00): the command names, the console's numbering of library channels, and
// the decoders of the received commands' arguments and of the replies the
// editor's requests wait for.
//
// Both decoders take the message from its kind byte with its length, and
// accept only the exact layout of the command or reply; the dispatch offers
// every kind-0x00 message to the installed reply waiter (decodeLibraryReply)
// and then applies it as a command (decodeLibraryCommand).
#pragma once

#include "console/link/BulkTypeTable.h"
#include "console/link/SysexCodec.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// The commands, numbered as in the incoming command map.
enum LibCommand : int {
    kLibCmdNone = 0,
    kLibCmdStore = 1,        // "LibStr__"
    kLibCmdRecall = 2,       // "LibRcl__"
    kLibCmdUnStore = 3,      // "LibUnStr"
    kLibCmdUnRecall = 4,     // "LibUnRcl"
    kLibCmdStoreUndo = 5,    // "LibStrUd"
    kLibCmdRecallUndo = 6,   // "LibRclUd"
    kLibCmdCopy = 7,         // "LibCpy__"
    kLibCmdPaste = 8,        // "LibPst__"
    kLibCmdClear = 9,        // "LibClr__"
    kLibCmdCut = 10,         // "LibCut__"
    kLibCmdInsert = 11,      // "LibIns__"
    kLibCmdMove = 12,        // "LibMov__"
    kLibCmdEditUndo = 13,    // "LibEdtUd"
    kLibCmdTitle = 14,       // "LibTitl_"
    kLibCmdProtect = 15,     // "LibPrtc_"
    kLibCmdLink = 16,        // "LibLink_"
    kLibCmdWindowCtrl = 17,  // "WindCtrl"
    kLibCmdComment = 18,     // "LibCmnt_"
    kLibCmdMidi = 19,        // "LibMidi_"
    kLibCmdTime = 20,        // "LibTime_"
    kLibCmdGpi = 21,         // "LibGpi__"
    kLibCmdTransport = 22,   // "LibTrns_"
    kLibCmdSelect = 23,      // "LibSlct_"
    kLibCmdCollUnStore = 24, // "ColUnStr"
    kLibCmdDelay = 25,       // "LibDelay"
    kLibCmdReadOnlyMax = 26, // "LibRdMax"
};

// The 26 command names; the command number is the index + 1.
extern const std::array<std::string_view, 26> gLibCommandMap;
// The number of the 8-byte command name, or kLibCmdNone.
int libraryCommandNumber(ByteView name);

// The edit commands, indexed 0 to 6 by the editor's edit operations.
extern const std::array<std::string_view, 7> gEditCommandNames;

// ---- console channel numbers

struct ConsoleChannelRange {
    int library;
    int variant;
    int first;
    int last;
};
extern const std::array<ConsoleChannelRange, 20> gConsoleChannelNumbers;

struct LibraryChannel {
    int variant = 0;
    int channel = 0;
};
// The variant and channel a console channel number stands for in a library,
// or nothing when no variant of that library owns the number.
std::optional<LibraryChannel> libraryChannelOf(int library, int consoleNumber);
// The current-settings item the console reports through "LibUnRcl".
int recalledItemOf(int library, int consoleNumber);
// The current-settings item of a console number as "ColUnStr" reports it:
// n + 512 below 1024, n + 256 from there on.
int currentSettingsItemOf(int consoleNumber);

// ---- received commands

struct SceneDateTime {
    int year = 0; // the full year as sent
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

constexpr int kSceneMidiValueCount = 20;

struct LibraryCommand {
    int command = kLibCmdNone;
    // The row of the data-type name; its owner is the library (null only
    // for kLibCmdWindowCtrl, which is ignored whatever it carries).
    const TBulkTypeDesc* type = nullptr;
    // The entry; for kLibCmdReadOnlyMax the library's new read-only maximum.
    int entry = 0;
    // Store, recall, un-recall: the console channel number. Store undo: its
    // 14-bit argument. Edit commands (7-13): the first number (the target of
    // paste and insert). Link: the linked entry number.
    int number = 0;
    // Edit commands: the second number.
    int number2 = 0;
    // Store and recall outside the plug-in store: what number stands for.
    LibraryChannel channel;
    // Un-recall and collection un-store: the current-settings item to mark.
    int item = 0;
    // Protect, link, MIDI, recall safe: the flag byte is not 0.
    bool on = false;
    // GPI: index, value. Transport: remote, transport. Delay: enable, delay.
    int byte1 = 0;
    int byte2 = 0;
    // Title: 16 bytes. Comment: 32 bytes. Link: the linked data-type name (8).
    ByteView text;
    // MIDI: the 20 values.
    std::array<int, kSceneMidiValueCount> midi{};
    // Time.
    SceneDateTime time;

    bool sceneOnly() const;
};

// body starts at the kind byte 0x00. Refused: unknown command names, data
// types missing from the table, scene-only commands for other libraries,
// console channel numbers no variant owns, and any length other than the
// command's layout.
SysexResult<LibraryCommand> decodeLibraryCommand(ByteView body);

// ---- replies

enum class LibraryReplyKind {
    BulkPacket,   // "RBulkPkt": a bulk block other than the last arrived
    BulkReceived, // "RBulkRcv": the last block arrived; result
    Stored,       // "RLibStr_": result
    Cleared,      // "RLibClr_": result
    Protected,    // "RLibPrtc": result
    Exists,       // "LibExist": used flag, first and last used entry
    ReadOnlyMax,  // "LibRdMax": entry holds the new maximum
};

struct LibraryReply {
    LibraryReplyKind kind = LibraryReplyKind::BulkPacket;
    // Bytes 9 to 16: the data-type (or console) name, for the waiter to
    // compare with the one it asked about.
    ByteView typeName;
    int entry = 0; // not carried by Exists
    int blockIndex = 0;
    int blocksMinus1 = 0;
    std::int32_t result = 0;
    int used = 0;
    int firstUsed = 0;
    int lastUsed = 0;

    bool isFor(std::string_view name8) const;
};

SysexResult<LibraryReply> decodeLibraryReply(ByteView body);

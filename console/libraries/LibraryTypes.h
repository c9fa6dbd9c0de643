// The vocabulary of the console's libraries: the twelve library kinds, the descriptor flags, the
// entry-number markers and the library events raised through the memory's notifier.
#pragma once

#include <cstdint>

enum LibraryKind : int {
    kLibraryScene = 0,
    kLibraryInputPatch = 1,
    kLibraryOutputPatch = 2,
    kLibraryInputChannel = 3,
    kLibraryOutputChannel = 4,
    kLibraryInputEq = 5,
    kLibraryOutputEq = 6,
    kLibraryGate = 7,
    kLibraryComp = 8,
    kLibraryGeq = 9,
    kLibraryEffect = 10,
    kLibraryHa = 11,
    kLibraryKindCount = 12
};

// Library flags of a variant descriptor (TCollectionDesc::flags).
enum : std::uint8_t {
    kLibFlagSceneClass = 0x04, // entries in the scene pool, scene fields, the 108-word scene table
    kLibFlagStoreUndo = 0x08,
    kLibFlagRecallUndo = 0x10,
    kLibFlagClearUndo = 0x20,
    kLibFlagOrderTable = 0x40 // order table, clipboard and edit undo
};

// Undo kinds as undoKinds() reports them and as getUndoRecord/putUndoRecord name them.
enum : int { kUndoStore = 1, kUndoRecall = 2, kUndoClear = 4, kUndoEdit = 8 };

// The entry argument of a store or recall: the number in the low 12 bits, markers above.
enum : std::uint16_t {
    kEntryNumberMask = 0x0FFF,
    kEntryNext = 0x1000,
    kEntryPrevious = 0x2000,
    kEntryFromConsole = 0x8000,
    kEntryMarkerMask = 0xF000,
    // The current settings of the library's channel (titles and scene fields).
    kCurrentSettings = 0xFFFF
};

// Scene edit kinds kept in kLibEditUndoStatus.
enum : int { kEditNone = 0, kEditCut = 1, kEditClear = 2, kEditInsert = 3, kEditPaste = 4 };

// kLibEditCopyStatus.
enum : int { kClipboardEmpty = 0, kClipboardHoldsData = 1, kClipboardHoldsEmptyEntry = 2 };

// Library events. Value 1 is always the library kind and value 2 the entry; the others as noted.
enum TLibraryEvent : int {
    kLibEventStored = 0,                 // variant, channel, flag; value 2 the entry argument as given
    kLibEventRecalled = 1,               // variant, channel
    kLibEventRecordReplaced = 2,         // 0xFFFF, 0
    kLibEventCleared = 3,                //
    kLibEventUndoState = 4,              // 0 kept / 1 performed, undo kind 1/2/4
    kLibEventTitle = 5,                  // 0, 0, 0
    kLibEventProtect = 7,                // on
    kLibEventCut = 8,                    // force
    kLibEventCopied = 9,                 //
    kLibEventPasted = 10,                //
    kLibEventClearedWithUndo = 11,       // force; value 2 as given
    kLibEventInserted = 12,              //
    kLibEventEditUndone = 13,            // -, status undone
    kLibEventInPatchLink = 15,           // on, number
    kLibEventOutPatchLink = 16,          // on, number
    kLibEventHaLink = 17,                // on, number
    kLibEventComment = 18,               //
    kLibEventMidiMessage = 19,           // byte length, on
    kLibEventDateTime = 20,              // date, time (packed bytes)
    kLibEventGpiOut = 21,                // index, value
    kLibEventRemoteTransport = 22,       // remote, transport
    kLibEventRecallSafe = 23,            // on
    kLibEventRecallStarting = 29,        // variant, channel
    kLibEventBeforeCut = 31,             // force
    kLibEventUndoStarting = 33,          // 1, undo kind
    kLibEventBeforeEditUndo = 34,        //
    kLibEventBeforeInsert = 35,          //
    kLibEventRecalledFromBuffer = 38,    // variant, channel, 0; value 2 0xFFFF
    kLibEventRecalledPreview = 39,       // as 1, while preview is on
    kLibEventRecallStartingPreview = 40, // as 29, while preview is on
    kLibEventOrderTable = 50,            // 0, 0, 0; value 2 0
    kLibEventReadOnlyMax = 54,           // flag, 0, 0; value 2 the new maximum
    kLibEventProgramDelay = 57,          // delay, enable
    kLibEventBeforePaste = 62            //
};

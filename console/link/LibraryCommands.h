// The libraries kept in step with the console through named commands: the
// commands the console sends are applied to the local libraries without
// being echoed; local library events become commands for the console.
//
// Every sender builds its message with its exact length, refuses entry
// numbers and 14-bit values above 0x3FFF (0x80000008, nothing sent) and
// answers the send's code, or the reply wait's for the senders that wait.
// Call none of them while holding the memory mutex: they send and may wait.
#pragma once

#include "console/link/LibraryCommandCodec.h"
#include "console/link/SysexCodec.h"

#include <cstdint>
#include <string_view>

class OrlanIMemAPI;

// One library event as the memory model raises it.
struct LibraryEvent {
    int code = 0;
    int owner = 0; // value 1: the library kind, or a pairing module
    int entry = 0; // value 2
    int value3 = 0;
    int value4 = 0;
    int value5 = 0;
    std::uint32_t clientMask = 0;
};

// The console channel number of (library, variant, channel) in store and
// recall commands, or -1 when no row numbers it.
int consoleChannelNumber(int library, int variant, int channel);

// Applies one received command; body from its kind byte 0x00 through F7,
// command its number in the command map. Commands that do not decode are
// ignored. Under the memory mutex, on the delivery thread.
void applyLibraryCommand(ByteView body, OrlanIMemAPI& api, int command);

long requestLibReadOnlyMax(OrlanIMemAPI* api, int owner, bool wait);
long requestSceneReadOnlyMax(OrlanIMemAPI* api, bool wait);
// "LibStr__" (waits for "RLibStr_") or "LibRcl__" (no wait).
long sendLibStore(OrlanIMemAPI& api, const LibraryEvent& event, std::string_view command);
// kind 1 "LibStrUd", 2 "LibRclUd".
long sendLibUndo(OrlanIMemAPI& api, int owner, int kind);
// index into gEditCommandNames; "LibClr__" waits for "RLibClr_".
long sendLibEdit(OrlanIMemAPI& api, int index, int entry, int number1, int number2,
                 std::string_view typeName);
long sendLibTitle(OrlanIMemAPI& api, const LibraryEvent& event);
long sendLibProtect(OrlanIMemAPI& api, const LibraryEvent& event);
long sendLibLink(OrlanIMemAPI& api, const LibraryEvent& event, int linkedOwner);
long sendLibComment(OrlanIMemAPI& api, const LibraryEvent& event);
long sendLibMidi(OrlanIMemAPI& api, const LibraryEvent& event);
long sendLibTime(OrlanIMemAPI& api, const LibraryEvent& event);
long sendLibGpi(OrlanIMemAPI& api, const LibraryEvent& event);
long sendLibTransport(OrlanIMemAPI& api, const LibraryEvent& event);
long sendLibSelect(OrlanIMemAPI& api, const LibraryEvent& event);
long sendLibDelay(OrlanIMemAPI& api, const LibraryEvent& event);
// word "PAIRONRS", "PAIRONCP" or "PAIROFF_"; both channels numbered for pairing.
long sendChannelPairCopy(OrlanIMemAPI& api, std::string_view word, int first, int second);

// The notification callback: a local library event (client mask with the
// console's set) becomes what the console must hear. Runs under the memory
// mutex on the thread that changed the library; each command is sent within
// the call, in order, with the memory mutex released around the send and its
// reply wait and taken again afterwards.
void libraryNotifyCallback(OrlanIMemAPI& api, const LibraryEvent& event);

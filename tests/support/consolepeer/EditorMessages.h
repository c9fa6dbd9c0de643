// The console's reading of what the editor sends: one whole message from F0
// to F7 becomes a decoded record or the reason a console would not take it.
// The console peer answers from these records; tests use them to look at
// what the editor sent.
#pragma once

#include "console/link/SysexCodec.h"
#include "console/link/SysexMessages.h"

#include <cstdint>
#include <vector>

namespace console_peer {

// Every message the peer logs, both ways.
enum class MessageKind {
    // from the editor
    ParamRequest,
    ParamChange,
    WholeElement,
    StatusRequest,
    LibraryNameRequest,
    MeterRequest,
    MeterStop,
    TimeCodeRequest,
    Clock,
    LibraryCommand, // kind 0x00, as a change or as a request
    Bulk,           // sub-status 0x0n
    BulkRequest,    // sub-status 0x2n
    // to the editor
    Alive,
    ParamReply, // a change message answering a parameter request
    StatusReply,
    LibraryName,
    Warning,
    MeterData,
    Raw, // sent as the test gave it
    // either way: what could not be read
    Unknown,
};

const char* messageKindName(MessageKind kind);

struct EditorMessage {
    MessageKind kind = MessageKind::Unknown;
    SysexError error = SysexError::None;

    // ParamRequest, ParamChange, WholeElement: the global module and the
    // parameter (0 for a whole element); the channel code as sent (channel +
    // 1, or 127 / 16510 for every channel).
    int module = -1;
    int parameter = -1;
    int channelCode = 0;
    int firstChannel = 0;
    int lastChannel = 0;
    // ParamChange: one value per channel from firstChannel; WholeElement:
    // one per parameter from 0. As they travel (the console's sense).
    std::vector<std::int32_t> values;

    int libraryIndex = -1; // LibraryNameRequest
    bool on = false;       // TimeCodeRequest: start (true) or stop
    ConsoleClock clock;    // Clock

    bool ok() const { return error == SysexError::None; }
    int channel() const { return channelCode - 1; }
};

// Decodes one message for the console of the given device number (masked to
// 0-7). Reads nothing past the span. A message for another device is
// refused with OtherDevice; parameter addresses are checked against dims.
EditorMessage decodeEditorMessage(ByteView message, int device, const ModuleDimensions& dims);

} // namespace console_peer

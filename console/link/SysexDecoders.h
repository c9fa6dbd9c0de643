// Decoders of the messages the console sends: the frame, parameter changes,
// status and warning texts, library names and the time-code counter.
//
// Each decoder takes the message and its length, reads nothing past it and
// answers a decoded record or the reason it refused the message. A message
// is accepted only when it is exactly as long as its layout says: short
// ones, long ones and ones with a status byte inside are refused whole, so
// the caller never applies part of a message. Decoders change nothing; the
// records point into the message, which must outlive them.
//
// The memory API's dispatch runs decodeFrame first and then the decoder of
// the frame's kind byte on IncomingFrame::body.
#pragma once

#include "console/link/SysexCodec.h"

#include <cstdint>
#include <string_view>

enum class FrameType {
    Alive,  // F0 7D 1n 3E 0F 7F F7
    Change, // a change message for this device: body starts at its kind byte
    Bulk,   // a bulk block or acknowledgement for this device: body starts at the byte after 3E, 0n
};

struct IncomingFrame {
    FrameType type = FrameType::Change;
    // Change: the kind byte (0x00 command, block bytes, 0x21 meters, ...).
    std::uint8_t kind = 0;
    // Bulk: whether the model byte 0x0F sits after the 14-bit count (a block
    // or acknowledgement, which shows that the console is alive).
    bool bulkBlock = false;
    // From the kind byte (Change, Alive) or the fifth byte after F0 (Bulk)
    // through the final F7.
    ByteView body;
    // A bulk block from the count's high byte (the fourth byte after F0)
    // through the final F7; empty otherwise.
    ByteView block;
};

// startsAfterF0: the message begins at the maker byte; otherwise its first
// byte must be F0. Refused: no final F7, a status byte inside, a wrong maker
// or group byte, another device number, requests and bulk requests, a change
// without the model byte or without a kind.
SysexResult<IncomingFrame> decodeFrame(ByteView message, bool startsAfterF0, int device);

// ---- parameter changes (block bytes 0x01, 0x03 to 0x08)

// Channel codes that address every channel of a module.
constexpr int kChannelCodeAll = 127;
constexpr int kChannelCodeAllWide = 16510;

struct ParamChange {
    std::uint8_t blockByte = 0;
    int globalModule = 0;
    int parameter = 0;
    // As received: the channel plus 1, or kChannelCodeAll / kChannelCodeAllWide.
    int channelCode = 0;
    // Channels written, 0-based and inclusive.
    int firstChannel = 0;
    int lastChannel = 0;
    // False for the one parameter the console may not write
    // (kBackupKeySelect / kKeySelectPreview); the change still counts as
    // handled for a waiting request.
    bool writesModel = true;
    // Five bytes per channel, firstChannel first.
    ByteView values;

    int count() const { return lastChannel - firstChannel + 1; }
    // The value for channel firstChannel + i as the console sent it (0 for
    // an i outside the values).
    // Only values going to the console change their sense (see
    // consoleSenseValue).
    std::int32_t value(int i) const;
    // The channel a waiting parameter request is told about: the code less 1,
    // so an all-channels change reports 126 or 16509.
    int replyChannel() const { return channelCode - 1; }
};

// body starts at the block byte. The module must lie inside its block
// (modules 400 and 401 are never accepted), the parameter and channels
// inside the module, and exactly one value must follow per channel.
SysexResult<ParamChange> decodeParamChange(ByteView body, const ModuleDimensions& dims);

// ---- status and warning texts (0x30)

// Texts longer than this are cut.
constexpr int kConsoleTextMax = 255;

struct ConsoleText {
    int id = 0;
    int kind = 0;    // 0-9 status-bar messages, 10 a dialog
    int seconds = 0; // how long it stays
    // Seven-bit text bytes, at most kConsoleTextMax; "?" for an empty text.
    // Show it as plain text: it comes from outside.
    std::string_view text;
};
SysexResult<ConsoleText> decodeConsoleText(ByteView body);

// ---- library names (0x31)

struct LibraryName {
    int index = 0;         // 0 to 11
    std::string_view name; // 8 seven-bit bytes as sent
};
SysexResult<LibraryName> decodeLibraryName(ByteView body);

// ---- time-code counter (0x2B)

struct TimeCodeCounter {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int frames = 0;
    // The four bytes in this order, for the observers of the counter.
    ByteView bytes;
};
SysexResult<TimeCodeCounter> decodeTimeCode(ByteView body);

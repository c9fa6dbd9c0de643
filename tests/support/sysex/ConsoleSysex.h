// Messages as the console sends them, built from the codec's primitives, for
// the decoder tests, the fuzz target and a console double. Nothing here
// checks what it builds: tests use it for crafted messages too.
#pragma once

#include "console/link/SysexCodec.h"

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

namespace console_sysex {

// Decoded records point into their message: tests that decode a message
// built on the fly keep it here for the life of the test binary.
const SysexBytes& kept(SysexBytes message);
// The body the dispatch hands a decoder (from the kind byte on) of a change
// message, which is kept.
ByteView bodyOf(const SysexBytes& message);

// Bytes from hexadecimal pairs separated by spaces: "F0 7D 10".
SysexBytes hex(std::string_view text);

// F0 7D 1n 3E 0F kind.
SysexBytes changeHead(int device, std::uint8_t kind);
// Appends F7 and answers the message.
SysexBytes finish(SysexBytes message);

SysexBytes alive(int device);

// A change as the console sends it: numbers exactly as they travel (module
// inside the block + 1, parameter + 1, the channel code), then the values.
SysexBytes rawParamChange(int device, std::uint8_t blockByte, int moduleNumber, int parameterNumber,
                          int channelCode, std::initializer_list<std::int32_t> values);
SysexBytes rawParamChange(int device, std::uint8_t blockByte, int moduleNumber, int parameterNumber,
                          int channelCode, const std::vector<std::int32_t>& values);
// The same for a global module (which must have a block).
SysexBytes paramChange(int device, int globalModule, int parameter, int channelCode,
                       const std::vector<std::int32_t>& values);

// A status or warning text whose length field says `length` (the text's
// own length unless given).
SysexBytes consoleText(int device, int id, int kind, int seconds, std::string_view text, int length = -1);
SysexBytes libraryName(int device, int index, std::string_view name8);
SysexBytes timeCode(int device, int hours, int minutes, int seconds, int frames);

// A kind-0x00 message: command (or reply) name, data-type name, the 14-bit
// entry, then args as they are.
SysexBytes libraryMessage(int device, std::string_view name, std::string_view type, int entry,
                          const SysexBytes& args = {});
// Argument helpers.
SysexBytes bytes14(std::initializer_list<int> numbers);
SysexBytes value5(std::int32_t value);
SysexBytes operator+(SysexBytes a, const SysexBytes& b);

SysexBytes meterData(int device, int kind, int point, int channelCode, const SysexBytes& values);
// The all-meters message with every value byte pair (high, low) = (i >> 7 &
// 0x7F, i & 0x7F) for the i-th pair, clip-flag bytes 0.
SysexBytes allMeters(int device);

// Module sizes from a table, with a default for modules not in it.
class TableDimensions : public ModuleDimensions {
public:
    TableDimensions(int params = 4, int channels = 8) : m_params(params), m_channels(channels) {}
    TableDimensions& set(int module, int params, int channels) {
        m_table[module] = {params, channels};
        return *this;
    }
    int numParams(int globalModule) const override;
    int numChannels(int globalModule) const override;

private:
    int m_params;
    int m_channels;
    std::map<int, std::pair<int, int>> m_table;
};

// Runs the frame decoder and the decoder of the frame's kind, as the
// memory API's dispatch will; a kind-0x00 message counts as accepted when
// it is a reply or a command. Alive messages and bulk frames are accepted
// at the frame.
SysexError decodeIncoming(ByteView message, bool startsAfterF0, int device, const ModuleDimensions& dims);

} // namespace console_sysex

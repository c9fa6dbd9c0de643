/*
 * Builds console messages byte by byte for tests and runs finished ones through the decoders. A
 * builder starts with changeHead(), appends its payload and closes with finish(), while bytes14(),
 * value5() and the + operator assemble payload pieces. Most fields are written as given, so
 * malformed messages can be built too. decodeIncoming() goes the other way: it unwraps the frame,
 * picks a decoder by the kind byte and reports only the error.
 */
#include "tests/support/sysex/ConsoleSysex.h"

#include "console/link/LibraryCommandCodec.h"
#include "console/link/MeterCodec.h"
#include "console/link/SysexDecoders.h"

#include <string>

namespace console_sysex {

const SysexBytes& kept(SysexBytes message) {
    // A deque does not move its elements when it grows at the end, so earlier references and views
    // stay valid until the program ends. The append is not locked, so calls must not overlap
    // between threads.
    static std::deque<SysexBytes> store;
    return store.emplace_back(std::move(message));
}

// Skips the five bytes before the payload; the end byte of a finished message stays in the view.
// Going through kept() lets the caller pass a temporary.
ByteView bodyOf(const SysexBytes& message) {
    return ByteView(kept(message)).subspan(5);
}

// Spaces may stand between pairs but not inside one: "F0 43" and "F043" give the same two bytes.
// Text that is not hexadecimal makes std::stoi throw.
SysexBytes hex(std::string_view text) {
    SysexBytes out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(std::uint8_t(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
        i += 2;
    }
    return out;
}

// Leaves the message open, so the caller has to append the payload and then call finish().
SysexBytes changeHead(int device, std::uint8_t kind) {
    SysexBytes out;
    sysexHeader(out, sysexSubStatus(SysexKind::Change, device));
    out.push_back(kSysexModel);
    out.push_back(kind);
    return out;
}

SysexBytes finish(SysexBytes message) {
    message.push_back(kSysexEnd);
    return message;
}

SysexBytes alive(int device) {
    return finish(changeHead(device, kKindAlive));
}

// Module and parameter numbers go to the address writer as given, without the shift from
// zero-based indexes that paramChange makes. The block byte takes the place that the kind byte has
// in other messages.
SysexBytes rawParamChange(int device, std::uint8_t blockByte, int moduleNumber, int parameterNumber,
                          int channelCode, const std::vector<std::int32_t>& values) {
    SysexBytes out = changeHead(device, blockByte);
    sysexWriteAddress(out, moduleNumber, parameterNumber, channelCode);
    for (std::int32_t v : values)
        sysexWriteValue(out, v);
    return finish(std::move(out));
}

SysexBytes rawParamChange(int device, std::uint8_t blockByte, int moduleNumber, int parameterNumber,
                          int channelCode, std::initializer_list<std::int32_t> values) {
    // The vector is built explicitly so that the other overload is chosen; a braced list would
    // call this one again.
    return rawParamChange(device, blockByte, moduleNumber, parameterNumber, channelCode,
                          std::vector<std::int32_t>(values));
}

SysexBytes paramChange(int device, int globalModule, int parameter, int channelCode,
                       const std::vector<std::int32_t>& values) {
    WireModule wire;
    wireModuleOf(globalModule, wire);
    // Indexes count from 0 in the arguments and from 1 on the wire, so parameter 4 is sent as 5.
    return rawParamChange(device, wire.blockByte, wire.module + 1, parameter + 1, channelCode, values);
}

SysexBytes consoleText(int device, int id, int kind, int seconds, std::string_view text, int length) {
    SysexBytes out = changeHead(device, kKindStatus);
    sysexWrite14(out, id);
    out.push_back(std::uint8_t(kind));
    out.push_back(std::uint8_t(seconds));
    // A negative length means the real one. With the text "abc", -1 writes 3, while 10 writes 10
    // although only three characters follow, which gives a message whose length is wrong.
    sysexWrite14(out, length < 0 ? int(text.size()) : length);
    out.insert(out.end(), text.begin(), text.end());
    return finish(std::move(out));
}

SysexBytes libraryName(int device, int index, std::string_view name8) {
    SysexBytes out = changeHead(device, kKindLibraryName);
    out.push_back(std::uint8_t(index));
    sysexWriteName(out, name8, 8);
    return finish(std::move(out));
}

// The fields are not range-checked, so an impossible time such as 25 hours is sent as it stands.
SysexBytes timeCode(int device, int hours, int minutes, int seconds, int frames) {
    SysexBytes out = changeHead(device, kKindTimeCode);
    out.insert(out.end(),
               {std::uint8_t(hours), std::uint8_t(minutes), std::uint8_t(seconds), std::uint8_t(frames)});
    return finish(std::move(out));
}

// Name and type follow each other without padding or separator, so the caller supplies them at
// their full width. args must already be encoded, for instance with bytes14() or value5().
SysexBytes libraryMessage(int device, std::string_view name, std::string_view type, int entry,
                          const SysexBytes& args) {
    SysexBytes out = changeHead(device, kKindLibraryCommand);
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), type.begin(), type.end());
    sysexWrite14(out, entry);
    out.insert(out.end(), args.begin(), args.end());
    return finish(std::move(out));
}

SysexBytes bytes14(std::initializer_list<int> numbers) {
    SysexBytes out;
    for (int n : numbers)
        sysexWrite14(out, n);
    return out;
}

SysexBytes value5(std::int32_t value) {
    SysexBytes out;
    sysexWriteValue(out, value);
    return out;
}

// The left side is taken by value, so a named operand stays unchanged and chained temporaries are
// moved along.
SysexBytes operator+(SysexBytes a, const SysexBytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

SysexBytes meterData(int device, int kind, int point, int channelCode, const SysexBytes& values) {
    SysexBytes out = changeHead(device, kKindMeter);
    out.insert(out.end(), {std::uint8_t(kind), std::uint8_t(point), std::uint8_t(channelCode)});
    out.insert(out.end(), values.begin(), values.end());
    return finish(std::move(out));
}

SysexBytes allMeters(int device) {
    // Everything between the channel code and the F7 at offset 3,300 from
    // the maker byte; the clip flags take the last 20 bytes.
    constexpr std::size_t dataBytes = kAllMetersLength - 5;
    constexpr std::size_t clipBytes = 20;
    SysexBytes values;
    // Each meter carries its own index as two 7-bit groups, high one first, so a reading that
    // lands in the wrong place shows. Meter 200 is sent as 1 and 72.
    for (std::size_t i = 0; i < (dataBytes - clipBytes) / 2; ++i)
        values.insert(values.end(), {std::uint8_t(i >> 7 & 0x7F), std::uint8_t(i & 0x7F)});
    // Zeroes the rest, so all clip flags are off.
    values.resize(dataBytes, 0);
    return meterData(device, kMeterKindAll, 0, 0, values);
}

// A module missing from the table gets the default count. In the table's pairs the parameter count
// comes first and the channel count second.
int TableDimensions::numParams(int globalModule) const {
    const auto it = m_table.find(globalModule);
    return it == m_table.end() ? m_params : it->second.first;
}

int TableDimensions::numChannels(int globalModule) const {
    const auto it = m_table.find(globalModule);
    return it == m_table.end() ? m_channels : it->second.second;
}

SysexError decodeIncoming(ByteView message, bool startsAfterF0, int device, const ModuleDimensions& dims) {
    const auto frame = decodeFrame(message, startsAfterF0, device);
    if (!frame)
        return frame.error;
    // Other frame types count as accepted once the frame itself decodes; their body is not looked
    // at.
    if (frame.value.type != FrameType::Change)
        return SysexError::None;
    const ByteView body = frame.value.body;
    switch (frame.value.kind) {
    case kKindLibraryCommand: {
        // Replies and commands share one kind byte, so both decoders are tried. If neither accepts
        // the body, the error returned is the command decoder's.
        const auto reply = decodeLibraryReply(body);
        const auto command = decodeLibraryCommand(body);
        return reply ? SysexError::None : command.error;
    }
    case 0x01:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x06:
    case 0x07:
    case 0x08:
        return decodeParamChange(body, dims).error;
    case kKindMeter: {
        // One buffer per thread is reused between calls; the readings are not passed on, only the
        // error is.
        static thread_local MeterData meters;
        return decodeMeterData(body, meters);
    }
    case kKindTimeCode:
        return decodeTimeCode(body).error;
    case kKindStatus:
        return decodeConsoleText(body).error;
    case kKindLibraryName:
        return decodeLibraryName(body).error;
    default:
        return SysexError::UnknownKind;
    }
}

} // namespace console_sysex

/*
 * Turns the bytes of one editor message into an EditorMessage, or into the error a console would
 * refuse it with. decodeEditorMessage checks frame, device and sub-status in that order, then
 * hands the body, from its kind byte through F7, to decodeKind. That reads the short fixed-length
 * messages itself and passes block bytes on to decodeParamMessage. The helpers fill the record as
 * they go, so a refused message may keep its kind and some fields; ok() has to be asked before the
 * values are relied on. No state is kept between calls.
 */
#include "tests/support/consolepeer/EditorMessages.h"

#include "console/link/SysexDecoders.h"

namespace console_peer {

namespace {

constexpr std::uint8_t kMeterStart = 0x7E;
constexpr std::uint8_t kMeterStopByte = 0x7F;
constexpr std::uint8_t kTimeCodeStart = 0x00;
constexpr std::uint8_t kTimeCodeStop = 0x7F;

// The editor addresses parameters through the six block bytes only; 0x05 is
// a form the console sends, never one it takes.
bool isEditorBlockByte(std::uint8_t b) {
    return b == 0x01 || (b >= 0x03 && b <= 0x08 && b != 0x05);
}

// A body from its kind byte through F7 of exactly `length` bytes.
SysexError exactBody(ByteView body, std::uint8_t kind, std::size_t length) {
    // The length given here counts the kind byte and F7: 2 for a status request, 3 for a library
    // name with its index, 8 for a clock with six fields. Longer bodies are turned down by the
    // size test that follows.
    if (const SysexError e = sysexCheckBody(body, kind, length); e != SysexError::None)
        return e;
    return body.size() > length ? SysexError::TooLong : SysexError::None;
}

// The rest of a request after its address: nothing.
SysexError checkRequest(const SysexReader& reader, int parameterNumber, const ModuleDimensions& dims,
                        EditorMessage& m) {
    if (reader.remaining() != 0)
        return SysexError::TooLong;
    // Parameters and channels travel counted from 1: the bytes 04 08 after the module number mean
    // parameter 3, channel 7.
    m.parameter = parameterNumber - 1;
    // A request names one channel, so the range is that channel twice; no code is read as "every
    // channel" here.
    m.firstChannel = m.lastChannel = m.channel();
    if (m.parameter >= dims.numParams(m.module) || m.channel() >= allChannelsOf(m.module, dims))
        return SysexError::AddressOutOfRange;
    return SysexError::None;
}

// Reads the values of all parameters of a module for one channel, each five bytes long. The caller
// has already set the module and the channel code and left the reader just behind the address.
SysexError decodeWholeElement(SysexReader& reader, const ModuleDimensions& dims, EditorMessage& m) {
    m.kind = MessageKind::WholeElement;
    m.parameter = 0;
    m.firstChannel = m.lastChannel = m.channel();
    if (m.channel() >= allChannelsOf(m.module, dims))
        return SysexError::AddressOutOfRange;
    const int params = dims.numParams(m.module);
    // The size must match exactly before anything is read: six parameters need 30 bytes. Testing
    // for less than one first keeps a negative count from becoming a huge unsigned size.
    if (params < 1 || reader.remaining() != std::size_t(params) * 5)
        return SysexError::ValueCount;
    for (int i = 0; i < params; ++i)
        m.values.push_back(reader.readValue());
    return reader.failed() ? SysexError::BadFrame : SysexError::None;
}

// A parameter request or change: block byte, module, parameter and channel
// code, then the values of a change.
SysexError decodeParamMessage(ByteView body, bool request, const ModuleDimensions& dims, EditorMessage& m) {
    m.kind = request ? MessageKind::ParamRequest : MessageKind::ParamChange;
    // Leaves out the kind byte and F7, so remaining() counts address and value bytes only. The
    // body must hold at least two bytes, which decodeEditorMessage makes sure of.
    SysexReader reader(body.subspan(1, body.size() - 2));
    int moduleNumber = 0, parameterNumber = 0;
    if (!sysexReadAddress(reader, moduleNumber, parameterNumber, m.channelCode))
        return SysexError::TooShort;
    // The block byte and the module number together give the global module: block 03 with number
    // 7E is module 271. A negative result means the pair names no module.
    m.module = globalModuleOfWire(body[0], moduleNumber - 1);
    if (m.module < 0)
        return SysexError::ModuleOutOfRange;
    if (request)
        return checkRequest(reader, parameterNumber, dims, m);

    // 0x7F in the parameter place stands for every parameter, unless the
    // module is large enough for it to be parameter 126 and one value follows.
    const int params = dims.numParams(m.module);
    if (parameterNumber == kAllParameters &&
        (params < kAllParameters || reader.remaining() == std::size_t(params) * 5))
        return decodeWholeElement(reader, dims, m);

    // This reads the body again from its kind byte, so the position of the reader above does not
    // matter. On failure the record keeps the module and channel code already read.
    const auto change = decodeParamChange(body, dims);
    if (!change)
        return change.error;
    m.parameter = change.value.parameter;
    m.firstChannel = change.value.firstChannel;
    m.lastChannel = change.value.lastChannel;
    for (int i = 0; i < change.value.count(); ++i)
        m.values.push_back(change.value.value(i));
    return SysexError::None;
}

// Library commands and parameter blocks come first because both exist as change and as request.
// After them a change can only be the clock, and the switch is reached by requests alone.
SysexError decodeKind(ByteView body, bool request, const ModuleDimensions& dims, EditorMessage& m) {
    const std::uint8_t kind = body[0];
    if (kind == kKindLibraryCommand) {
        // Accepted without a look at the rest of the body; name, type and entry are taken apart in
        // ConsolePeer::handleLibrary.
        m.kind = MessageKind::LibraryCommand;
        return SysexError::None;
    }
    if (isEditorBlockByte(kind))
        return decodeParamMessage(body, request, dims, m);
    if (!request) {
        if (kind != kKindClock)
            return SysexError::UnknownKind;
        m.kind = MessageKind::Clock;
        if (const SysexError e = exactBody(body, kKindClock, 8); e != SysexError::None)
            return e;
        // The year travels as an offset from 2000, so 30 becomes 2030.
        m.clock = {2000 + body[1], body[2], body[3], body[4], body[5], body[6]};
        return SysexError::None;
    }
    switch (kind) {
    case kKindStatus:
        m.kind = MessageKind::StatusRequest;
        return exactBody(body, kKindStatus, 2);
    case kKindLibraryName:
        m.kind = MessageKind::LibraryNameRequest;
        if (const SysexError e = exactBody(body, kKindLibraryName, 3); e != SysexError::None)
            return e;
        m.libraryIndex = body[1];
        // An index past the end stays in the record beside BadIndex; with twelve names, 11 is the
        // last one taken.
        return m.libraryIndex < kLibraryNameCount ? SysexError::None : SysexError::BadIndex;
    case kKindMeter:
        // The kind is set only after both checks, since the second byte decides between start and
        // stop. A refused meter message therefore stays Unknown.
        if (const SysexError e = exactBody(body, kKindMeter, 7); e != SysexError::None)
            return e;
        if (body[1] != kMeterStart && body[1] != kMeterStopByte)
            return SysexError::BadIndex;
        m.kind = body[1] == kMeterStart ? MessageKind::MeterRequest : MessageKind::MeterStop;
        return SysexError::None;
    case kKindTimeCode:
        m.kind = MessageKind::TimeCodeRequest;
        if (const SysexError e = exactBody(body, kKindTimeCode, 3); e != SysexError::None)
            return e;
        m.on = body[1] == kTimeCodeStart;
        return body[1] == kTimeCodeStart || body[1] == kTimeCodeStop ? SysexError::None
                                                                     : SysexError::BadIndex;
    default:
        return SysexError::UnknownKind;
    }
}

} // namespace

// The switch has no default, so a compiler can warn when a new kind is left out.
const char* messageKindName(MessageKind kind) {
    switch (kind) {
    case MessageKind::ParamRequest:
        return "parameter request";
    case MessageKind::ParamChange:
        return "parameter change";
    case MessageKind::WholeElement:
        return "whole element";
    case MessageKind::StatusRequest:
        return "status request";
    case MessageKind::LibraryNameRequest:
        return "library-name request";
    case MessageKind::MeterRequest:
        return "meter request";
    case MessageKind::MeterStop:
        return "meter stop";
    case MessageKind::TimeCodeRequest:
        return "time-code request";
    case MessageKind::Clock:
        return "clock";
    case MessageKind::LibraryCommand:
        return "library command";
    case MessageKind::Bulk:
        return "bulk";
    case MessageKind::BulkRequest:
        return "bulk request";
    case MessageKind::Alive:
        return "alive";
    case MessageKind::ParamReply:
        return "parameter reply";
    case MessageKind::StatusReply:
        return "status reply";
    case MessageKind::LibraryName:
        return "library name";
    case MessageKind::Warning:
        return "warning";
    case MessageKind::MeterData:
        return "meter data";
    case MessageKind::Raw:
        return "raw";
    case MessageKind::Unknown:
        break;
    }
    return "unknown";
}

EditorMessage decodeEditorMessage(ByteView message, int device, const ModuleDimensions& dims) {
    EditorMessage m;
    // F0, maker, sub-status, group, at least one byte, F7.
    if (message.size() < 6) {
        m.error = SysexError::TooShort;
        return m;
    }
    const ByteView rest = message.subspan(1);
    if (message[0] != kSysexStart || !sysexDataBytesClean(rest) || rest[0] != kSysexMaker ||
        rest[2] != kSysexGroup) {
        m.error = SysexError::BadFrame;
        return m;
    }
    // Compared before the sub-status is looked at, so a message for another device keeps the kind
    // Unknown. Device numbers are masked: a console set to 13 takes messages for device 5.
    if ((rest[1] & 0x0F) != sysexDevice(device)) {
        m.error = SysexError::OtherDevice;
        return m;
    }
    // The high four bits hold the sub-status: 0x30 is a request to device 0, 0x12 a change for
    // device 2. Both bulk kinds are returned with their contents unread.
    switch (SysexKind(rest[1] >> 4)) {
    case SysexKind::Bulk:
        m.kind = MessageKind::Bulk;
        return m;
    case SysexKind::BulkRequest:
        m.kind = MessageKind::BulkRequest;
        return m;
    case SysexKind::Change:
    case SysexKind::Request:
        // Model byte, kind byte and F7 at the least.
        if (rest.size() < 6)
            m.error = SysexError::TooShort;
        else if (rest[3] != kSysexModel)
            m.error = SysexError::BadFrame;
        else
            m.error = decodeKind(rest.subspan(4), SysexKind(rest[1] >> 4) == SysexKind::Request, dims, m);
        return m;
    }
    m.error = SysexError::UnknownKind;
    return m;
}

} // namespace console_peer

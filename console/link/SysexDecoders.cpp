/*
 * Checks messages received from the console and breaks them into records whose views point into
 * the message bytes. decodeFrame sorts a message by the upper half of its sub-status and cuts out
 * the body; the other decoders take such a body, starting at its kind byte and ending with F7.
 * Each settles framing and length before it hands out a view, and returns an error with a default
 * record at the first check that fails. Nothing is stored between calls, but only
 * decodeParamChange needs outside knowledge, the module sizes it gets through ModuleDimensions.
 */
#include "console/link/SysexDecoders.h"

#include "console/link/SysexMessages.h"
#include "console/model/map/MapNumbers.h"

#include <algorithm>

namespace {

// kBackupKeySelect / kKeySelectPreview: the editor's own preview state.
constexpr int kModuleBackupKeySelect = NSMapModule::kBackupKeySelect;
constexpr int kParamKeySelectPreview = NSMapParam::kBackupKeySelect::kKeySelectPreview;

// The common checks of every decoder: a body that starts with its kind byte,
// ends with F7, holds no status byte between, and is exactly `length` long.
SysexError checkBody(ByteView body, std::uint8_t kind, std::size_t length) {
    // The minimum length is tested first, so a body that passes both tests has exactly length
    // bytes and can be indexed without further checks.
    if (const SysexError e = sysexCheckBody(body, kind, length); e != SysexError::None)
        return e;
    return body.size() > length ? SysexError::TooLong : SysexError::None;
}

// The bytes between the kind byte and the final F7 (body already checked).
ByteView payload(ByteView body) {
    // Needs at least two bytes, or the unsigned size() - 2 would wrap.
    return body.subspan(1, body.size() - 2);
}

} // namespace

SysexResult<IncomingFrame> decodeFrame(ByteView message, bool startsAfterF0, int device) {
    if (!startsAfterF0) {
        if (message.empty() || message[0] != kSysexStart)
            return sysexRefuse<IncomingFrame>(SysexError::BadFrame);
        // With F0 dropped both forms share the same indices: 0 maker, 1 sub-status, 2 group, 3 the
        // model byte of a change or the count's high byte of a bulk block.
        message = message.subspan(1);
    }
    // Maker, sub-status, group, one more byte and F7 at the least.
    if (message.size() < 5)
        return sysexRefuse<IncomingFrame>(SysexError::TooShort);
    if (!sysexDataBytesClean(message) || message[0] != kSysexMaker || message[2] != kSysexGroup)
        return sysexRefuse<IncomingFrame>(SysexError::BadFrame);
    const std::uint8_t sub = message[1];
    // The whole low nibble is compared, while sysexDevice answers at most 7, so a sub-status with
    // bit 3 set matches no device.
    if ((sub & 0x0F) != sysexDevice(device))
        return sysexRefuse<IncomingFrame>(SysexError::OtherDevice);

    SysexResult<IncomingFrame> result;
    IncomingFrame& frame = result.value;
    frame.body = message.subspan(4);
    switch (SysexKind(sub >> 4)) {
    case SysexKind::Change:
        if (message[3] != kSysexModel)
            return sysexRefuse<IncomingFrame>(SysexError::BadFrame);
        // In a five-byte change the F7 sits at index 4 and would be taken for the kind.
        if (message.size() < 6)
            return sysexRefuse<IncomingFrame>(SysexError::TooShort);
        frame.kind = message[4];
        // Kind 7F with further bytes stays an ordinary change; only the exact six bytes 7D 1n 3E
        // 0F 7F F7 count as Alive.
        frame.type = frame.kind == kKindAlive && message.size() == 6 ? FrameType::Alive : FrameType::Change;
        return result;
    case SysexKind::Bulk:
        frame.type = FrameType::Bulk;
        // The count fills indices 3 and 4, which puts the model byte at 5. A bulk message without
        // it is still accepted, with block left empty.
        frame.bulkBlock = message.size() > 6 && message[5] == kSysexModel;
        if (frame.bulkBlock)
            frame.block = message.subspan(3);
        return result;
    case SysexKind::Request:
    case SysexKind::BulkRequest:
        return sysexRefuse<IncomingFrame>(SysexError::NotForEditor);
    }
    return sysexRefuse<IncomingFrame>(SysexError::UnknownKind);
}

std::int32_t ParamChange::value(int i) const {
    // With three channels values holds 15 bytes: i = 2 needs 2 * 5 + 5 = 15 and passes, i = 3
    // needs 20 and answers 0.
    if (i < 0 || std::size_t(i) * 5 + 5 > values.size())
        return 0;
    SysexReader reader(values.subspan(std::size_t(i) * 5, 5));
    return reader.readValue();
}

SysexResult<ParamChange> decodeParamChange(ByteView body, const ModuleDimensions& dims) {
    if (body.empty())
        return sysexRefuse<ParamChange>(SysexError::TooShort);
    if (!sysexDataBytesClean(body))
        return sysexRefuse<ParamChange>(SysexError::BadFrame);
    SysexResult<ParamChange> result;
    ParamChange& change = result.value;
    change.blockByte = body[0];
    // This also refuses a body that is nothing but F7, so at least two bytes remain and size() - 2
    // below cannot wrap.
    if (change.blockByte < 0x01 || change.blockByte > 0x08 || change.blockByte == 0x02)
        return sysexRefuse<ParamChange>(SysexError::BadBlock);

    SysexReader reader(body.subspan(1, body.size() - 2));
    int module = 0, parameter = 0;
    if (!sysexReadAddress(reader, module, parameter, change.channelCode))
        return sysexRefuse<ParamChange>(SysexError::TooShort);
    change.globalModule = globalModuleOfWire(change.blockByte, module - 1);
    if (change.globalModule < 0)
        return sysexRefuse<ParamChange>(SysexError::ModuleOutOfRange);
    // Numbers read successfully are at least 1, so neither this nor the channel can turn negative,
    // and only upper bounds are tested.
    change.parameter = parameter - 1;
    if (change.parameter >= dims.numParams(change.globalModule))
        return sysexRefuse<ParamChange>(SysexError::AddressOutOfRange);

    const int channels = allChannelsOf(change.globalModule, dims);
    const int code = change.channelCode;
    // Code 127 is ambiguous: it means all channels only where numChannels is 126 or less, while
    // 16510 means all on every module. If allChannelsOf answers 48, either gives channels 0 to 47
    // and calls for 240 value bytes.
    if ((code == kChannelCodeAll && dims.numChannels(change.globalModule) <= 126) ||
        code == kChannelCodeAllWide) {
        change.firstChannel = 0;
        change.lastChannel = channels - 1;
        // Without channels the count would be 0, and a message carrying no values would pass the
        // length test below.
        if (channels < 1)
            return sysexRefuse<ParamChange>(SysexError::ValueCount);
    } else {
        // Code 127 on a module of 127 channels or more is channel 126.
        change.firstChannel = change.lastChannel = code - 1;
        if (change.firstChannel >= channels)
            return sysexRefuse<ParamChange>(SysexError::AddressOutOfRange);
    }
    const std::size_t valueBytes = std::size_t(change.count()) * 5;
    // One comparison refuses both missing and surplus values, so take below cannot fail.
    if (reader.remaining() != valueBytes)
        return sysexRefuse<ParamChange>(SysexError::ValueCount);
    change.values = reader.take(valueBytes);
    change.writesModel =
        !(change.globalModule == kModuleBackupKeySelect && change.parameter == kParamKeySelectPreview);
    return result;
}

SysexResult<ConsoleText> decodeConsoleText(ByteView body) {
    // 30, id (2), kind, seconds, length (2), text, F7.
    constexpr std::size_t fixed = 8;
    // Two steps are needed: the length field can be read only once the fixed eight bytes are known
    // to be there, and then it sets the exact size. A text of 5 bytes makes a body of 13.
    if (const SysexError e = sysexCheckBody(body, kKindStatus, fixed); e != SysexError::None)
        return sysexRefuse<ConsoleText>(e);
    SysexReader reader(body.subspan(1, 6));
    SysexResult<ConsoleText> result;
    ConsoleText& text = result.value;
    text.id = reader.read14();
    text.kind = reader.byte();
    text.seconds = reader.byte();
    const int length = reader.read14();
    if (const SysexError e = checkBody(body, kKindStatus, fixed + std::size_t(length)); e != SysexError::None)
        return sysexRefuse<ConsoleText>(e);
    // The cut comes after the full length was checked: a text of 300 bytes must arrive whole, but
    // only its first 255 are shown.
    const ByteView bytes = body.subspan(7, std::size_t(std::min(length, kConsoleTextMax)));
    text.text = bytes.empty() ? std::string_view("?")
                              : std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return result;
}

SysexResult<LibraryName> decodeLibraryName(ByteView body) {
    // Kind, index, eight name bytes and F7 make 11.
    if (const SysexError e = checkBody(body, kKindLibraryName, 11); e != SysexError::None)
        return sysexRefuse<LibraryName>(e);
    SysexResult<LibraryName> result;
    result.value.index = body[1];
    if (result.value.index >= kLibraryNameCount)
        return sysexRefuse<LibraryName>(SysexError::BadIndex);
    // The view has a fixed size of 8 and no NUL after it, so it must not be used as a C string.
    result.value.name = std::string_view(reinterpret_cast<const char*>(body.data()) + 2, 8);
    return result;
}

SysexResult<TimeCodeCounter> decodeTimeCode(ByteView body) {
    // Kind, four counter bytes and F7 make 6, so the four indices below exist. The numbers are
    // passed on as sent, without a range check.
    if (const SysexError e = checkBody(body, kKindTimeCode, 6); e != SysexError::None)
        return sysexRefuse<TimeCodeCounter>(e);
    SysexResult<TimeCodeCounter> result;
    TimeCodeCounter& tc = result.value;
    tc.bytes = payload(body);
    tc.hours = tc.bytes[0];
    tc.minutes = tc.bytes[1];
    tc.seconds = tc.bytes[2];
    tc.frames = tc.bytes[3];
    return result;
}

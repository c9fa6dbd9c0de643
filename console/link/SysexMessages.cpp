/*
 * Assembles console messages byte by byte and hands them to the caller; nothing is sent and no
 * state is kept between calls. A message is complete once kSysexEnd is appended, which the message
 * builders do last, while libraryCommandHeader leaves it to its caller. Request lists pass through
 * expandRequestList, which turns wildcard triples into single addresses, and then through
 * buildParamRequest one address at a time. buildStartupRequests combines such a list with the
 * library and status requests, and inOrder flattens them for sending. Values are written as given,
 * so inverted parameters must go through consoleSenseValue beforehand.
 */
#include "console/link/SysexMessages.h"

namespace {

// F0 7D sub 3E 0F kind.
SysexBytes messageHead(SysexKind kind, int device, std::uint8_t kindByte) {
    SysexBytes out;
    sysexHeader(out, sysexSubStatus(kind, device));
    out.push_back(kSysexModel);
    out.push_back(kindByte);
    return out;
}

// The head and address of a parameter message; an empty message (no error)
// for a module without a block.
SysexResult<SysexBytes> addressedMessage(SysexKind kind, int device, int globalModule, int parameterNumber,
                                         int channel) {
    SysexResult<SysexBytes> result;
    WireModule wire;
    // The module lookup comes before the channel test, so a module without a block gives the empty
    // success even when the channel is negative.
    if (!wireModuleOf(globalModule, wire))
        return result;
    result.value = messageHead(kind, device, wire.blockByte);
    // parameterNumber arrives ready for the wire, but module and channel are still zero-based and
    // gain their 1 here, so channel 0 travels as 1. Channel -1 would turn into 0, hence the
    // separate test. A refusal is a new result, so the head already written does not reach the
    // caller.
    if (channel < 0 || !sysexWriteAddress(result.value, wire.module + 1, parameterNumber, channel + 1))
        return sysexRefuse<SysexBytes>(SysexError::OutOfRange);
    return result;
}

} // namespace

int allChannelsOf(int globalModule, const ModuleDimensions& dims) {
    const int channels = dims.numChannels(globalModule);
    return globalModule == kModuleSetupCueInput ? channels + kCueInputExtraChannels : channels;
}

SysexResult<SysexBytes> buildParamRequest(int device, int globalModule, int parameter, int channel) {
    // Tested before the module is looked up, so a negative parameter is refused even for a module
    // without a block.
    if (parameter < 0)
        return sysexRefuse<SysexBytes>(SysexError::OutOfRange);
    auto result = addressedMessage(SysexKind::Request, device, globalModule, parameter + 1, channel);
    // An empty result must stay empty: a lone end byte would make it look like a message, and
    // buildRequestList would no longer drop it.
    if (result.ok() && !result.value.empty())
        result.value.push_back(kSysexEnd);
    return result;
}

SysexResult<SysexBytes> buildParamChange(int device, int globalModule, int parameter, int channel,
                                         std::int32_t value) {
    if (parameter < 0)
        return sysexRefuse<SysexBytes>(SysexError::OutOfRange);
    auto result = addressedMessage(SysexKind::Change, device, globalModule, parameter + 1, channel);
    if (result.ok() && !result.value.empty()) {
        sysexWriteValue(result.value, value);
        result.value.push_back(kSysexEnd);
    }
    return result;
}

SysexResult<SysexBytes> buildWholeElement(int device, int globalModule, int parameter, int channel,
                                          std::span<const std::int32_t> values) {
    // The wildcard has its meaning only here and in request lists. buildParamRequest and
    // buildParamChange treat 127 as an ordinary index and pass it on as 128.
    const bool all = parameter == kAllParameters;
    // With all parameters only an empty list is refused; the count is not compared with the
    // module's, so the caller must supply the full set.
    if (parameter < 0 || (all ? values.empty() : values.size() != 1))
        return sysexRefuse<SysexBytes>(SysexError::OutOfRange);
    // "All parameters" travels as the plain byte 0x7F, not as 127 + 1.
    auto result =
        addressedMessage(SysexKind::Change, device, globalModule, all ? 0x7F : parameter + 1, channel);
    if (result.ok() && !result.value.empty()) {
        // The values follow one another with no count or index between them, so their order alone
        // tells which parameter each belongs to.
        for (std::int32_t v : values)
            sysexWriteValue(result.value, v);
        result.value.push_back(kSysexEnd);
    }
    return result;
}

SysexBytes buildStatusRequest(int device) {
    SysexBytes out = messageHead(SysexKind::Request, device, kKindStatus);
    out.push_back(kSysexEnd);
    return out;
}

SysexResult<SysexBytes> buildLibraryNameRequest(int device, int index) {
    // The limit is what a seven-bit data byte can hold, not kLibraryNameCount. Unlike a parameter
    // address, the index is sent zero-based.
    if (index < 0 || index > 0x7F)
        return sysexRefuse<SysexBytes>(SysexError::OutOfRange);
    SysexResult<SysexBytes> result;
    result.value = messageHead(SysexKind::Request, device, kKindLibraryName);
    result.value.push_back(std::uint8_t(index));
    result.value.push_back(kSysexEnd);
    return result;
}

SysexResult<SysexBytes> buildConsoleClock(int device, const ConsoleClock& time) {
    if (time.year < 2000 || time.year > 2099)
        return sysexRefuse<SysexBytes>(SysexError::OutOfRange);
    // The array order is also the order on the wire, after the year. The loop below only checks
    // that each field fits in seven bits; whether the date and time exist is left to the caller.
    const int fields[] = {time.month, time.day, time.hour, time.minute, time.second};
    for (int f : fields)
        if (f < 0 || f > 0x7F)
            return sysexRefuse<SysexBytes>(SysexError::OutOfRange);
    SysexResult<SysexBytes> result;
    result.value = messageHead(SysexKind::Change, device, kKindClock);
    // The year is sent as an offset to fit one data byte: 2024 goes out as 24, and the range test
    // above keeps it within 0 to 99.
    result.value.push_back(std::uint8_t(time.year - 2000));
    for (int f : fields)
        result.value.push_back(std::uint8_t(f));
    result.value.push_back(kSysexEnd);
    return result;
}

SysexBytes buildTimeCodeRequest(int device, bool on) {
    SysexBytes out = messageHead(SysexKind::Request, device, kKindTimeCode);
    // The sense is the reverse of a usual flag: zero starts the messages and 0x7F stops them.
    out.push_back(on ? 0x00 : 0x7F);
    out.push_back(kSysexEnd);
    return out;
}

namespace {

SysexBytes meterMessage(int device, std::uint8_t what) {
    SysexBytes out = messageHead(SysexKind::Request, device, kKindMeter);
    out.insert(out.end(), {what, 0x00, 0x00, 0x00, 0x00, kSysexEnd});
    return out;
}

bool isCommandName(std::string_view name) {
    if (name.size() != 8)
        return false;
    // A byte with its top bit set would be read as a status byte inside a SysEx message, so such a
    // name cannot be sent as it is.
    for (char c : name)
        if (std::uint8_t(c) & 0x80)
            return false;
    return true;
}

} // namespace

SysexBytes buildMeterRequest(int device) {
    return meterMessage(device, 0x7E);
}
SysexBytes buildMeterStop(int device) {
    return meterMessage(device, 0x7F);
}

bool libraryCommandHeader(SysexBytes& out, std::string_view command, std::string_view typeName, int device,
                          bool request) {
    // Both names are checked before anything is written, so a refusal leaves out untouched.
    if (!isCommandName(command) || !isCommandName(typeName))
        return false;
    sysexHeader(out, sysexSubStatus(request ? SysexKind::Request : SysexKind::Change, device));
    out.push_back(kSysexModel);
    out.push_back(kKindLibraryCommand);
    out.insert(out.end(), command.begin(), command.end());
    out.insert(out.end(), typeName.begin(), typeName.end());
    return true;
}

SysexResult<SysexBytes> buildLibReadOnlyMaxRequest(int device, const TBulkTypeDesc& type) {
    SysexResult<SysexBytes> result;
    // The view takes exactly eight characters without looking for a terminator, so consoleName
    // must have at least eight readable ones.
    if (!libraryCommandHeader(result.value, "LibRdMax", std::string_view(type.consoleName, 8), device, true))
        return sysexRefuse<SysexBytes>(SysexError::UnknownDataType);
    result.value.push_back(kSysexEnd);
    return result;
}

// clang-format off
const std::array<RequestTriple, 6> gInitialPrologueList{{
    {328, 16, 0},                         // kBackupOperationLock / kLoadLock
    {312, kAllParameters, 0},             // kBackupCurrentFs
    {329, 0, 0},                          // kBackupBattery / kBattery
    {366, 0, kAllChannels},               // kBackupFileAccess / kAccess
    {197, 6, 0},                          // kSetupDIOCascade / kDIOCascadeOn
    {197, 10, 0},                         // kSetupDIOCascade / kDIOMemSyncStatus
}};
// clang-format on

std::vector<ParamAddress> expandRequestList(std::span<const RequestTriple> list,
                                            const ModuleDimensions& dims) {
    std::vector<ParamAddress> addresses;
    for (const RequestTriple& t : list) {
        if (t.module < 0)
            break;
        int firstParam = t.parameter, lastParam = t.parameter;
        // Because 127 is the wildcard, a triple cannot name parameter 127 or channel 127 alone. A
        // module with 3 parameters gives 0 to 2; a count of zero makes the last index -1, and the
        // loops add nothing.
        if (t.parameter == kAllParameters) {
            firstParam = 0;
            lastParam = dims.numParams(t.module) - 1;
        }
        int firstChannel = t.channel, lastChannel = t.channel;
        if (t.channel == kAllChannels) {
            firstChannel = 0;
            lastChannel = allChannelsOf(t.module, dims) - 1;
        }
        for (int p = firstParam; p <= lastParam; ++p)
            for (int c = firstChannel; c <= lastChannel; ++c)
                addresses.push_back({t.module, p, c});
    }
    return addresses;
}

std::vector<SysexBytes> buildRequestList(int device, std::span<const RequestTriple> list,
                                         const ModuleDimensions& dims) {
    std::vector<SysexBytes> messages;
    for (const ParamAddress& a : expandRequestList(list, dims)) {
        auto request = buildParamRequest(device, a.module, a.parameter, a.channel);
        // Refused addresses are dropped as silently as those without a block, so the result can be
        // shorter than the expanded list.
        if (request.ok() && !request.value.empty())
            messages.push_back(std::move(request.value));
    }
    return messages;
}

std::vector<SysexBytes> StartupRequests::inOrder() const {
    std::vector<SysexBytes> all = prologue;
    all.push_back(sceneReadOnlyMax);
    all.insert(all.end(), libraryNames.begin(), libraryNames.end());
    if (!status.empty())
        all.push_back(status);
    return all;
}

StartupRequests buildStartupRequests(int device, const ModuleDimensions& dims, bool withStatus) {
    StartupRequests requests;
    requests.prologue = buildRequestList(device, gInitialPrologueList, dims);
    // The pointer is dereferenced directly, so the bulk type table must have a row for type 0.
    requests.sceneReadOnlyMax = buildLibReadOnlyMaxRequest(device, *bulkTypeByType(0)).value;
    // The indices stay within the range buildLibraryNameRequest accepts, so value can be taken
    // without testing for an error.
    for (int i = 0; i < kLibraryNameCount; ++i)
        requests.libraryNames.push_back(buildLibraryNameRequest(device, i).value);
    if (withStatus)
        requests.status = buildStatusRequest(device);
    return requests;
}

bool consoleInvertsValue(int globalModule, int parameter) {
    switch (globalModule) {
    case 48:                   // kInputEQ
    case 67:                   // kMixEQ
    case 86:                   // kMatrixEQ
    case 100:                  // kStereoEQ
    case 116:                  // kPEQ
        return parameter == 0; // kEQFlat
    case 115:                  // kGEQ
        return parameter == 2; // kGEQFlat
    case 321:                  // kBackupOutTrimParam
        return parameter == 1; // kOutPortTrimInit
    default:
        return false;
    }
}

std::int32_t consoleSenseValue(int globalModule, int parameter, std::int32_t value) {
    if (!consoleInvertsValue(globalModule, parameter))
        return value;
    // Anything other than zero collapses to 0, so applying this twice does not restore every
    // value: 5 becomes 0 and then 1.
    return value == 0 ? 1 : 0;
}

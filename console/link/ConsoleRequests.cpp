/*
 * Builds request and clock messages for the console and passes them to the memory API's MIDI send.
 * Each message takes its device number from the API and leaves through sendConsoleMessage,
 * directly or by way of sendBuilt, which turns a failed build into kMAPI_Failed. The functions
 * that send several requests repeat the single one and stop at the first code other than kMAPI_OK.
 */
#include "console/link/ConsoleRequests.h"

#include "memapi/StdIMemAPI_zel7a.h"

int MemAPIDimensions::numParams(int globalModule) const {
    return m_api.MAPI_numParams(short(globalModule), nullptr);
}

int MemAPIDimensions::numChannels(int globalModule) const {
    return m_api.MAPI_numChannels(short(globalModule), nullptr);
}

long sendConsoleMessage(IMemAPI& api, const SysexBytes& message) {
    if (message.empty())
        return kMAPI_OK;
    return api.MAPI_sendMIDI(message.data(), int(message.size()));
}

namespace {

// Keeps two cases apart: a build that failed is an error, while one that succeeded with an empty
// message passes on and counts as kMAPI_OK.
long sendBuilt(StdIMemAPI_zel7a& api, const SysexResult<SysexBytes>& message) {
    return message.ok() ? sendConsoleMessage(api, message.value) : kMAPI_Failed;
}

} // namespace

long requestParam(StdIMemAPI_zel7a* api, int globalModule, int parameter, int channel) {
    if (!api)
        return kMAPI_Failed;
    return sendBuilt(*api, buildParamRequest(api->deviceNumber(), globalModule, parameter, channel));
}

long requestParamList(StdIMemAPI_zel7a* api, std::span<const RequestTriple> list) {
    if (!api)
        return kMAPI_Failed;
    // Requests sent before a failure are not taken back.
    for (const ParamAddress& a : expandRequestList(list, MemAPIDimensions(*api))) {
        if (const long code = requestParam(api, a.module, a.parameter, a.channel); code != kMAPI_OK)
            return code;
    }
    return kMAPI_OK;
}

long requestStatus(StdIMemAPI_zel7a* api) {
    if (!api)
        return kMAPI_Failed;
    return sendConsoleMessage(*api, buildStatusRequest(api->deviceNumber()));
}

long requestLibraryName(StdIMemAPI_zel7a* api, int index) {
    if (!api || index < 0 || index >= kLibraryNameCount)
        return kMAPI_Failed;
    return sendBuilt(*api, buildLibraryNameRequest(api->deviceNumber(), index));
}

// A null api needs no test here, since the request for index 0 already fails on it.
long requestLibraryNames(StdIMemAPI_zel7a* api) {
    for (int i = 0; i < kLibraryNameCount; ++i) {
        if (const long code = requestLibraryName(api, i); code != kMAPI_OK)
            return code;
    }
    return kMAPI_OK;
}

long sendConsoleClock(StdIMemAPI_zel7a* api, const QDateTime& now) {
    if (!api)
        return kMAPI_Failed;
    // Date and time are read from one converted value, so both belong to the same local moment.
    const QDateTime local = now.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    return sendBuilt(*api,
                     buildConsoleClock(api->deviceNumber(), ConsoleClock{d.year(), d.month(), d.day(),
                                                                         t.hour(), t.minute(), t.second()}));
}

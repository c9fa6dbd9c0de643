// The console link's memory API as tests make it: offline (no console, no
// host), over the real memory map, with times short enough for tests.
#pragma once

#include "console/link/OrlanIMemAPI.h"
#include "console/link/OrlanNameLookup.h"

#include <QStringList>
#include <memory>

namespace link_test {

// Times short enough for tests; every period keeps its order of the real ones.
inline TimingPolicy shortTiming() {
    TimingPolicy t;
    t.workerSliceMs = 5;
    t.consoleAliveMs = 60;
    t.selectiveReceptionMs = 20;
    t.replyTimeoutMs = 200;
    t.threadStopMs = 2000;
    return t;
}

struct ReleaseMemAPI {
    void operator()(OrlanIMemAPI* api) const { api->Release(); }
};
using MemAPIPtr = std::unique_ptr<OrlanIMemAPI, ReleaseMemAPI>;

// A memory API with no console and no host attached.
inline MemAPIPtr makeMemAPI(const TimingPolicy& timing = shortTiming()) {
    return MemAPIPtr(new OrlanIMemAPI(nullptr, kIMemAPIInterfaceID, false, timing));
}

// Whether two resolutions of a named address name the same ranges.
inline bool sameRanges(const IMemAPI::TSingleAddress* a, std::size_t count,
                       const std::vector<IMemAPI::TSingleAddress>& b) {
    if (count != b.size())
        return false;
    for (std::size_t i = 0; i < count; ++i)
        if (a[i].element != b[i].element || a[i].channel != b[i].channel ||
            a[i].parameter != b[i].parameter || a[i].firstChannel != b[i].firstChannel ||
            a[i].channelCount != b[i].channelCount)
            return false;
    return true;
}

// The texts whose parse the memory API keeps and which it resolves otherwise
// than a parse made now over its memory would: empty when every kept answer
// is right.
inline QStringList keptParsesUnlikeFresh(OrlanIMemAPI& api) {
    QStringList unlike;
    const MemAPINameLookup names(api);
    for (const QString& text : api.namedAddresses().texts()) {
        IMemAPI::TAddressList list;
        const long code = api.MAPI_resolveNamedAddress(&list, text);
        const TNamedAddressParse fresh = parseNamedAddress(text, names);
        const bool refused = fresh.error != TNamedAddressError::None;
        if (code != (refused ? kMAPI_Failed : kMAPI_OK) ||
            !sameRanges(list.addresses, list.count, fresh.ranges))
            unlike << text;
        delete[] list.addresses;
    }
    return unlike;
}

} // namespace link_test

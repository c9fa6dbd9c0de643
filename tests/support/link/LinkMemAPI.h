// The console link's memory API as tests make it: offline (no console, no
// host), over the real memory map, with times short enough for tests.
#pragma once

#include "console/link/OrlanIMemAPI.h"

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

} // namespace link_test

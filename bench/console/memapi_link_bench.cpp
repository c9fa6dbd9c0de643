// The memory API of the console library: how long the host waits from the
// factory to a ready memory API (and how much memory that takes), beside
// zeroing as many bytes as the memory it holds in the same run (goal: ready
// within 5x the zeroing), and how long a value written with send takes to
// reach the worker, which sends it.

#include "console/link/OrlanIMemAPI.h"
#include "console/model/CMixerMemory.h"
#include "console/model/CPlugin.h"
#include "console/link/OrlanMemAPIFactory_zel7a.h"
#include "memapi/host/TMIDIProxyInOut_zel7a.h"

#include <QMutex>
#include <QWaitCondition>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

long peakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The host's MIDI proxy, counting what the memory API sends.
class CountingProxy : public TMIDIProxyInOut_zel7a {
public:
    bool send(int, const void*) override {
        QMutexLocker lock(&m_mutex);
        ++m_count;
        m_sent.wakeAll();
        return true;
    }
    int count() {
        QMutexLocker lock(&m_mutex);
        return m_count;
    }
    void waitBeyond(int count) {
        QMutexLocker lock(&m_mutex);
        while (m_count == count)
            m_sent.wait(&m_mutex);
    }

private:
    QMutex m_mutex;
    QWaitCondition m_sent;
    int m_count = 0;
};

void BM_FactoryToReadyMemAPI(benchmark::State& state) {
    for (auto _ : state) {
        OrlanMemAPIFactory_zel7a* factory = MemAPI_Factory();
        void* out = nullptr;
        factory->QueryInterface(kIMemAPIInterfaceID, &out);
        benchmark::DoNotOptimize(out);
        state.PauseTiming();
        static_cast<IMemAPI*>(out)->Release();
        factory->Release();
        state.ResumeTiming();
    }
    state.counters["peak_rss_KiB"] = double(peakResidentKiB());
}
BENCHMARK(BM_FactoryToReadyMemAPI)->Unit(benchmark::kMillisecond);

// The reference: fresh buffers of the sizes the memory API holds (the memory
// model's buffers and the plug-in card records), each zeroed once.
void BM_ZeroMemAPIMemory(benchmark::State& state) {
    std::vector<std::size_t> sizes;
    for (int b = 0; b < 4; ++b)
        sizes.push_back(CMixerMemory::bufferBytes(b));
    sizes.push_back(std::size_t(CPlugin::kSlots) * CPlugin::kScenes * CPlugin::kRecordBytes);
    double bytes = 0;
    for (std::size_t n : sizes)
        bytes += double(n);
    for (auto _ : state) {
        std::vector<std::unique_ptr<std::uint8_t[]>> buffers;
        for (std::size_t n : sizes) {
            buffers.emplace_back(new std::uint8_t[n]);
            std::memset(buffers.back().get(), 0, n);
            benchmark::DoNotOptimize(buffers.back().get());
        }
        benchmark::ClobberMemory();
        state.PauseTiming();
        buffers.clear();
        state.ResumeTiming();
    }
    state.counters["bytes"] = bytes;
}
BENCHMARK(BM_ZeroMemAPIMemory)->Unit(benchmark::kMillisecond);

// Fader moves of an input channel, one after the other, each from
// MAPI_setValue to the message the worker hands to the host's MIDI proxy.
// An idle worker notices a request at the end of its wait slice (80 ms by
// default); a busy one at the end of its pass over the modules.
void BM_SetValueWithSendToWorker(benchmark::State& state) {
    TimingPolicy timing;
    timing.workerSliceMs = int(state.range(0));
    CountingProxy proxy;
    auto* api = new OrlanIMemAPI(nullptr, kIMemAPIInterfaceID, false, timing);
    api->MAPI_associate(&proxy, nullptr, 0, nullptr);
    api->consoleAlive();
    if (api->MAPI_numElements(nullptr) == 0) {
        state.SkipWithError("no memory model");
        api->Release();
        return;
    }
    constexpr short kInputFader = 39;
    int value = 0;
    for (auto _ : state) {
        value = value == 823 ? 600 : 823;
        const int before = proxy.count();
        api->MAPI_setValue(kInputFader, 0, 3, value, kDirtyMaskAll, 1);
        proxy.waitBeyond(before);
    }
    api->Release();
}
BENCHMARK(BM_SetValueWithSendToWorker)->Arg(80)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// The memory model: creation from nothing to initialised (beside a plain zeroing of the same
// buffers), one write through the full write path, one dirty test-and-clear.
//
// Counters: rss_kb is the most resident memory one iteration added while its buffers or memory
// were alive; peak_rss_kb the process's peak so far. Freed pages are reused by whatever runs
// next, so compare the two creation figures with each benchmark run on its own
// (--benchmark_filter=BM_ZeroSameBuffers, then =BM_CreateAndInitialise).
#include "console/model/CElement.h"
#include "console/model/CMixerMemory.h"
#include "console/model/MemoryEvents.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

double residentKb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1024.0;
}

double peakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss);
}

void BM_ZeroSameBuffers(benchmark::State& state) {
    static double grown = 0; // the first run touches fresh pages; later runs reuse them
    for (auto _ : state) {
        const double before = residentKb();
        std::unique_ptr<std::uint8_t[]> buffers[4];
        for (int b = 0; b < 4; b++) {
            const std::size_t n = CMixerMemory::bufferBytes(b);
            buffers[b].reset(new std::uint8_t[n]);
            std::memset(buffers[b].get(), 0, n);
            benchmark::DoNotOptimize(buffers[b].get());
        }
        benchmark::ClobberMemory();
        grown = std::max(grown, residentKb() - before);
    }
    state.counters["rss_kb"] = grown;
    state.counters["peak_rss_kb"] = peakKb();
}
BENCHMARK(BM_ZeroSameBuffers)->Unit(benchmark::kMillisecond);

void BM_CreateAndInitialise(benchmark::State& state) {
    static double grown = 0; // the first run touches fresh pages; later runs reuse them
    for (auto _ : state) {
        const double before = residentKb();
        CMemoryBuffers buffers;
        auto memory = std::make_unique<CMixerMemory>();
        buffers.create(*memory);
        memory->initialise(true);
        benchmark::DoNotOptimize(memory->elements());
        grown = std::max(grown, residentKb() - before);
    }
    state.counters["rss_kb"] = grown;
    state.counters["peak_rss_kb"] = peakKb();
}
BENCHMARK(BM_CreateAndInitialise)->Unit(benchmark::kMillisecond);

// A built and initialised memory, and a scene parameter wide enough to alternate two values:
// the first u16 of a many-channel scene module.
struct Built {
    CMemoryBuffers buffers;
    CMixerMemory memory;
    CElement* e = nullptr;
    int element = 0;
    explicit Built(benchmark::State& state) {
        buffers.create(memory);
        memory.initialise(true);
        for (std::uint32_t m = 0; m < memory.elementCount() && e == nullptr; m++) {
            CElement* candidate = memory.element(int(m));
            for (int p = 0; p < candidate->paramCount() && e == nullptr; p++)
                if (candidate->storageKind(p) == kStorageU16 &&
                    candidate->staticMax(p) - candidate->staticMin(p) >= 2 && candidate->channelCount() > 1 &&
                    candidate->isSceneModule()) {
                    e = candidate;
                    element = p;
                }
        }
        if (e == nullptr)
            state.SkipWithError("no u16 scene parameter in the map");
    }
};

void BM_OneWriteFullPath(benchmark::State& state) {
    Built b(state);
    if (b.e == nullptr)
        return;
    const int low = b.e->staticMin(b.element);
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            b.e->setValue(1, b.element, low + (i++ & 1), kClientAll & ~kClientConsole, 2));
}
BENCHMARK(BM_OneWriteFullPath);

// Marking alone, and marking followed by the test-and-clear; the difference is the test-and-clear.
void BM_DirtyMark(benchmark::State& state) {
    Built b(state);
    if (b.e == nullptr)
        return;
    for (auto _ : state)
        b.e->markDirtyAt(1, b.element, kClientObservers, 2);
}
BENCHMARK(BM_DirtyMark);

void BM_DirtyMarkThenTestAndClear(benchmark::State& state) {
    Built b(state);
    if (b.e == nullptr)
        return;
    b.e->clearAllDirty(kClientAll);
    for (auto _ : state) {
        b.e->markDirtyAt(1, b.element, kClientObservers, 2);
        benchmark::DoNotOptimize(b.e->testDirty(1, b.element, kClientObservers, true));
    }
}
BENCHMARK(BM_DirtyMarkThenTestAndClear);

} // namespace

BENCHMARK_MAIN();

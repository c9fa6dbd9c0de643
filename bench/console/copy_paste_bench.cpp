// Channel copy and paste: a paste of an input channel and of a mix bus (with the 64 sends to it)
// beside the bare library recall of the same records, the longest channel move (0 to 63), and a
// global paste into a stored scene. Each iteration pastes two different records in turn, so every
// paste changes values. The counter "allocs" is the number of heap allocations per iteration.
#include "bench/console/BenchMemory.h"
#include "console/libraries/CGlobalPaste.h"
#include "console/libraries/CLibraryBase.h"
#include "console/libraries/LibraryModules.h"
#include "console/model/CChCopy.h"
#include "console/model/CElement.h"
#include "console/model/CMixerMemory.h"
#include "console/model/map/MapNumbers.h"

#include "bench/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

namespace M = NSMapModule;

// Channels 1 and 2 of every kind differ in their faders and sends.
struct Memory : BenchMemory {
    Memory() {
        for (int c : {1, 2}) {
            memory.element(M::kInputFader)->writeRaw(c, 0, 100 * c, 0);
            memory.element(M::kMixFader)->writeRaw(c, 0, 100 * c, 0);
            for (int j = 0; j < 64; j++)
                memory.element(M::kInputToMix)->writeRaw(j, 3 * c + 5, 10 * c + j, 0);
        }
    }
};

Memory& shared() {
    static Memory* m = new Memory;
    return *m;
}

void countAllocations(benchmark::State& state, long before) {
    state.counters["allocs"] =
        benchmark::Counter(double(allocationCount() - before), benchmark::Counter::kAvgIterations);
}

// Baseline: the library's own recall of the two channels' records.
void recallBaseline(benchmark::State& state, int libraryKind, int variant) {
    CLibraryBase& library = shared().library(libraryKind);
    std::vector<std::uint8_t> one(library.recordSize()), two(library.recordSize());
    library.storeRecord(std::uint16_t(variant), 1, one.data(), false);
    library.storeRecord(std::uint16_t(variant), 2, two.data(), false);
    const long before = allocationCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(library.recallChannel(std::uint16_t(variant), 5, 8191, one.data()));
        benchmark::DoNotOptimize(library.recallChannel(std::uint16_t(variant), 5, 8191, two.data()));
    }
    countAllocations(state, before);
    library.selectVariant(0);
}

void pasteChannels(benchmark::State& state, int kind) {
    CMixerMemory& memory = shared().memory;
    CChCopy& one = *memory.channelCopy();
    CChCopy& two = *memory.pairCopy();
    one.copyChannel(kind, 1, false);
    two.copyChannel(kind, 2, false);
    const long before = allocationCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(one.pasteChannel(kind, 5, 8191, true, false));
        benchmark::DoNotOptimize(two.pasteChannel(kind, 5, 8191, true, false));
    }
    countAllocations(state, before);
}

void BM_RecallInputRecord(benchmark::State& state) {
    recallBaseline(state, kLibraryInputChannel, 0);
}
BENCHMARK(BM_RecallInputRecord);

void BM_PasteInput(benchmark::State& state) {
    pasteChannels(state, 0);
}
BENCHMARK(BM_PasteInput);

void BM_RecallMixRecord(benchmark::State& state) {
    recallBaseline(state, kLibraryOutputChannel, 0);
}
BENCHMARK(BM_RecallMixRecord);

void BM_PasteMixWithSends(benchmark::State& state) {
    pasteChannels(state, 1);
}
BENCHMARK(BM_PasteMixWithSends);

void BM_CopyInput(benchmark::State& state) {
    CChCopy& copy = *shared().memory.channelCopy();
    const long before = allocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(copy.copyChannel(0, 1, false));
    countAllocations(state, before);
}
BENCHMARK(BM_CopyInput);

// The longest move there is, there and back again.
void BM_MoveInput0To63(benchmark::State& state) {
    CChCopy& copy = *shared().memory.channelCopy();
    const long before = allocationCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(copy.copyToPair(0, 63, 8191));
        benchmark::DoNotOptimize(copy.copyToPair(63, 0, 8191));
    }
    countAllocations(state, before);
}
BENCHMARK(BM_MoveInput0To63)->Unit(benchmark::kMillisecond);

void BM_GlobalPasteInputs(benchmark::State& state) {
    Memory& m = shared();
    m.library(kLibraryScene).storeEntry(0, 0, 9, 8191);
    for (int c = 0; c < 64; c++)
        m.memory.element(M::kSetupGlobalPasteChSelIn)->writeRaw(c, 0, 1, 0);
    m.memory.element(M::kSetupGlobalPasteFilterIn)->writeRaw(0, 0, 1, 0);
    CGlobalPaste& paster = *m.memory.globalPaste();
    paster.copy();
    for (auto _ : state)
        benchmark::DoNotOptimize(paster.paste(0, 9, 8191));
}
BENCHMARK(BM_GlobalPasteInputs);

} // namespace

BENCHMARK_MAIN();

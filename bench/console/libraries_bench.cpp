// Scene entries: storing the current settings as a scene, recalling a scene that differs from the
// current settings in every recalled value and one that differs in nothing, and a scene edit (cut
// and re-insert, which renumbers 500 entries), beside a copy of the record's bytes.
#include "bench/console/BenchMemory.h"
#include "console/libraries/CLibraryBase.h"
#include "console/libraries/LibraryModules.h"
#include "console/model/CElement.h"
#include "console/model/CMixerMemory.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

struct Memory : BenchMemory {
    CLibraryBase& scenes() { return library(kLibraryScene); }
};

Memory& shared() {
    static Memory* m = new Memory;
    return *m;
}

void BM_CopySceneRecordBytes(benchmark::State& state) {
    std::vector<std::uint8_t> from(15776, 1), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopySceneRecordBytes);

void BM_StoreScene(benchmark::State& state) {
    CLibraryBase& scenes = shared().scenes();
    for (auto _ : state)
        benchmark::DoNotOptimize(scenes.storeEntry(0, 0, 5, 8191));
}
BENCHMARK(BM_StoreScene);

void BM_RecallUnchangedScene(benchmark::State& state) {
    CLibraryBase& scenes = shared().scenes();
    scenes.storeEntry(0, 0, 6, 8191);
    for (auto _ : state)
        benchmark::DoNotOptimize(scenes.recallEntry(0, 0, 6, 8191));
}
BENCHMARK(BM_RecallUnchangedScene);

// Two scenes whose faders all differ, recalled in turn.
void BM_RecallChangedScene(benchmark::State& state) {
    Memory& m = shared();
    CLibraryBase& scenes = m.scenes();
    CElement* faders = m.memory.element(NSLibModule::kInputFader);
    for (int c = 0; c < faders->channelCount(); c++)
        faders->writeRaw(c, NSLibModule::kFader, 100, 0);
    scenes.storeEntry(0, 0, 7, 8191);
    for (int c = 0; c < faders->channelCount(); c++)
        faders->writeRaw(c, NSLibModule::kFader, 800, 0);
    scenes.storeEntry(0, 0, 8, 8191);
    std::uint16_t next = 7;
    for (auto _ : state) {
        benchmark::DoNotOptimize(scenes.recallEntry(0, 0, next, 8191));
        next = next == 7 ? 8 : 7;
    }
}
BENCHMARK(BM_RecallChangedScene);

void BM_CutAndInsertScene(benchmark::State& state) {
    CLibraryBase& scenes = shared().scenes();
    scenes.storeEntry(0, 0, 2, 8191);
    for (auto _ : state) {
        scenes.cutEntry(2, true, 8191);
        benchmark::DoNotOptimize(scenes.insertEntry(2, 8191));
    }
}
BENCHMARK(BM_CutAndInsertScene);

} // namespace

BENCHMARK_MAIN();

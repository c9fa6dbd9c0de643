// A scene recall with every store and recall hook at work (half the inputs recall-safe, tracking
// recall on every input, both patch links on) beside the same recall with empty hook and
// applicability tables, in one run. Goal: the recall with its hooks within 2 times the bare one.
#include "console/libraries/CLibraryBase.h"
#include "console/link/ValueNameTables.h"
#include "console/model/CElement.h"
#include "console/model/CMixerMemory.h"
#include "console/model/MemoryEvents.h"
#include "console/model/map/MapNumbers.h"
#include "tests/console/RuleFreeTables.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

namespace M = NSMapModule;
namespace P = NSMapParam;

struct Memory {
    CMemoryBuffers buffers;
    CMixerMemory memory;
    explicit Memory(const TMemoryTables* tables) {
        buffers.create(memory, tables);
        memory.initialise(true);
        memory.setUserData(reinterpret_cast<std::uintptr_t>(NSValueNames::faderLevelTable().data()));
        CElement& any = *memory.element(0);
        auto set = [&](int module, int channel, int element, int value) {
            any.setModuleValueAndDirty(module, channel, element, value, 0);
        };
        set(M::kSceneRecallSafeMaster, 0, 0, 1);
        for (int c = 0; c < 64; c += 2) {
            set(M::kSceneRecallSafeIn, c, 0, 1);
            set(M::kSceneRecallSafeIn, c, 1, 0x4);
        }
        set(M::kSetupTrackingRecallMaster, 0, 0, 1);
        for (int c = 0; c < 64; c++) {
            set(M::kSetupTrackingRecallIn, c, 0, 1);
            set(M::kSetupTrackingRecallIn, c, 1, 3);
        }
        for (int link : {int(M::kSceneInPatchLink), int(M::kSceneOutPatchLink)}) {
            set(link, 0, 0, 1);
            set(link, 0, 1, 1);
        }
        // Two scenes that differ in every input's fader and EQ gain.
        for (int scene : {1, 2}) {
            for (int c = 0; c < 64; c++) {
                set(M::kInputFader, c, 0, scene == 1 ? 600 : 700);
                set(M::kInputEQ, c, P::kInputEQ::kEQ1G, scene == 1 ? 10 : 20);
            }
            memory.libraries()[0]->storeEntry(0, 0, std::uint16_t(scene), kClientAll);
        }
    }
};

const TMemoryTables& hookFreeTables() {
    static const TMemoryTables tables = hookFreeTablesOver(builtinMemoryTables());
    return tables;
}

void recallScenes(benchmark::State& state, Memory& m) {
    CLibraryBase& scenes = *m.memory.libraries()[0];
    std::uint16_t scene = 1;
    for (auto _ : state) {
        scene = scene == 1 ? 2 : 1;
        benchmark::DoNotOptimize(scenes.recallEntry(0, 0, scene, kClientAll, 0));
    }
}

void BM_SceneRecallWithHooks(benchmark::State& state) {
    static Memory* m = new Memory(nullptr);
    recallScenes(state, *m);
}
BENCHMARK(BM_SceneRecallWithHooks);

void BM_SceneRecallWithoutHooks(benchmark::State& state) {
    static Memory* m = new Memory(&hookFreeTables());
    recallScenes(state, *m);
}
BENCHMARK(BM_SceneRecallWithoutHooks);

} // namespace

BENCHMARK_MAIN();

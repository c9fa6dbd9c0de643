// The scene preview switched on and off over the whole memory as the key-select rule does it:
// every preview copy taken from the live memory, then every difference marked again (goal: one
// round under 5 ms). Each round changes one fader in the preview, so the end has a difference to
// find.
#include "console/model/CElement.h"
#include "console/model/CMixerMemory.h"
#include "console/model/MemoryEvents.h"
#include "console/model/map/MapNumbers.h"
#include "console/rules/RuleFrame.h"

#include "bench/AllocationCounter.h"

#include <benchmark/benchmark.h>

namespace {

namespace M = NSMapModule;

void BM_PreviewOnAndOff(benchmark::State& state) {
    CMemoryBuffers buffers;
    CMixerMemory memory;
    buffers.create(memory, nullptr);
    memory.initialise(true);
    CElement** elements = memory.elements();
    CElement& fader = *memory.element(M::kInputFader);
    int value = 100;
    const long before = allocationCount();
    for (auto _ : state) {
        NSRules::switchPreviewByRule(elements, true, kClientAll);
        value = value == 100 ? 200 : 100;
        fader.setValue(3, 0, value, kClientAll, 2);
        NSRules::switchPreviewByRule(elements, false, kClientAll);
    }
    state.counters["allocations"] =
        benchmark::Counter(double(allocationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PreviewOnAndOff)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

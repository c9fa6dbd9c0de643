// A checked write that passes an edit check, a dynamic range and a change handler (the QRX in
// port), beside the same write with empty rule tables and the raw store, in one run. The
// allocations counter must stay 0: the rules never allocate.
// An input EQ gain written into an enabled link group of 16 paired inputs, beside the same write
// with empty rule tables (goal: the ruled write within 50 times the rule-free one).
#include "console/model/CElement.h"
#include "console/model/CMixerMemory.h"
#include "console/model/MemoryEvents.h"
#include "console/model/map/MapNumbers.h"
#include "tests/console/RuleFreeTables.h"

#include "bench/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

namespace {

namespace M = NSMapModule;
namespace P = NSMapParam;

struct Memory {
    CMemoryBuffers buffers;
    CMixerMemory memory;
    explicit Memory(bool rules) {
        buffers.create(memory, rules ? nullptr : &ruleFreeTables());
        memory.initialise(true);
    }
};

Memory& withRules() {
    static Memory* m = new Memory(true);
    return *m;
}
Memory& withoutRules() {
    static Memory* m = new Memory(false);
    return *m;
}

void writeInPort(benchmark::State& state, Memory& m) {
    CElement& qrx = *m.memory.element(M::kQRXSetup);
    int value = 1;
    const long before = allocationCount();
    for (auto _ : state) {
        value = value == 1 ? 2 : 1;
        benchmark::DoNotOptimize(qrx.setValue(0, P::kQRXSetup::kQRXInPort, value, kClientAll, 2));
    }
    state.counters["allocations"] =
        benchmark::Counter(double(allocationCount() - before), benchmark::Counter::kAvgIterations);
}

void BM_RawWrite(benchmark::State& state) {
    CElement& qrx = *withRules().memory.element(M::kQRXSetup);
    int value = 1;
    for (auto _ : state) {
        value = value == 1 ? 2 : 1;
        benchmark::DoNotOptimize(qrx.writeRaw(0, P::kQRXSetup::kQRXInPort, value, 2));
    }
}
BENCHMARK(BM_RawWrite);

void BM_CheckedWriteWithoutRules(benchmark::State& state) {
    writeInPort(state, withoutRules());
}
BENCHMARK(BM_CheckedWriteWithoutRules);

void BM_CheckedWriteWithRules(benchmark::State& state) {
    writeInPort(state, withRules());
}
BENCHMARK(BM_CheckedWriteWithRules);

// Inputs 0-15 in pairs, all in EQ link group 1, the group enabled, as the console sends them.
Memory& linkedInputs() {
    static Memory* m = [] {
        auto* memory = new Memory(true);
        CElement& any = *memory->memory.element(0);
        any.setModuleValueAndDirty(M::kSceneInputLink, 0, P::kSceneInputLink::kLinkEnableEQ, 1, kClientAll);
        for (int ch = 0; ch < 16; ch++) {
            any.setModuleValueAndDirty(M::kInputPair, ch, 0, 1, kClientAll);
            any.setModuleValueAndDirty(M::kInputEQLink, ch, 0, 1, kClientAll);
        }
        return memory;
    }();
    return *m;
}

void writeEqGain(benchmark::State& state, Memory& m) {
    CElement& eq = *m.memory.element(M::kInputEQ);
    int value = 10;
    const long before = allocationCount();
    for (auto _ : state) {
        value = value == 10 ? 20 : 10;
        benchmark::DoNotOptimize(eq.setValue(0, P::kInputEQ::kEQ2G, value, kClientAll, 2));
    }
    state.counters["allocations"] =
        benchmark::Counter(double(allocationCount() - before), benchmark::Counter::kAvgIterations);
}

void BM_EqGainWithoutRules(benchmark::State& state) {
    writeEqGain(state, withoutRules());
}
BENCHMARK(BM_EqGainWithoutRules);

void BM_EqGainIntoLinkGroupOf16(benchmark::State& state) {
    writeEqGain(state, linkedInputs());
}
BENCHMARK(BM_EqGainIntoLinkGroupOf16);

} // namespace

BENCHMARK_MAIN();

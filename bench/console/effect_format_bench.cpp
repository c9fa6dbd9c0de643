// The effect value texts: every raw value of every parameter kind, beside the
// memory API's value text of an ordinary parameter (a fader) and of an effect
// parameter in the same run. Allocations are counted per call.
#include "console/link/OrlanIMemAPI.h"
#include "console/rules/CEffectDisp.h"
#include "console/rules/EffectFormat.h"
#include "console/rules/EffectTypes.h"
#include "console/model/map/MapNumbers.h"
#include "memapi/TimingPolicy.h"
#include "bench/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Times value texts by three routes: formatEffectKind called directly, MAPI_valueText on a memory
// API, and CEffectDisp on a unit's state. The two MAPI_valueText benchmarks use one API, made by
// shared() on first use and kept until the process ends. The other two count their own calls,
// because one iteration makes many, and divide the growth in allocationCount() by that number.
constexpr short kInputFader = 39;
constexpr short kEffect = 118;

void BM_FormatEveryKindAndRawValue(benchmark::State& state) {
    TEffectFormatContext context;
    context.type = 58;
    char text[9];
    formatEffectKind(0, 0, context, text); // the tables are made once, before the run
    long long calls = 0;
    // Read after the warm-up call, so that the allocations for making the tables are left out of
    // the count per call.
    const long long before = allocationCount();
    for (auto _ : state) {
        for (int k = 0; k < NSEffect::kKindCount; ++k) {
            const int maximum = gEffectParamKindTable[std::size_t(k)].rawMaximum;
            // The maximum itself is formatted too: a kind with rawMaximum 3 gives four calls, for
            // 0 to 3.
            for (int v = 0; v <= maximum; ++v) {
                benchmark::DoNotOptimize(formatEffectKind(k, v, context, text));
                ++calls;
            }
        }
    }
    state.SetItemsProcessed(calls);
    // The divisor falls back to 1 when no call was made, which avoids dividing by zero.
    state.counters["allocations_per_call"] = double(allocationCount() - before) / double(calls ? calls : 1);
}
BENCHMARK(BM_FormatEveryKindAndRawValue)->Unit(benchmark::kMillisecond);

struct MemAPI {
    OrlanIMemAPI* api = new OrlanIMemAPI(nullptr, kIMemAPIInterfaceID, false, TimingPolicy());
    // Sets effect channel 0 to type 7 before any text is asked for, because the meaning of an
    // effect parameter such as 13 depends on the type loaded.
    MemAPI() { api->MAPI_setValue(kEffect, NSMapParam::kEffect::kEffectType, 0, 7, 8191, 0); }
};

MemAPI& shared() {
    static MemAPI* m = new MemAPI;
    return *m;
}

void BM_ValueTextOfAFader(benchmark::State& state) {
    OrlanIMemAPI* api = shared().api;
    QString text;
    int value = 0;
    api->MAPI_valueText(0, 0, &text, nullptr, value, false, kInputFader, 0); // the tables load once
    for (auto _ : state) {
        api->MAPI_valueText(0, 0, &text, nullptr, value, false, kInputFader, 0);
        // Steps through 0 to 1023 and wraps, since 1024 & 1023 is 0, so successive calls format
        // different values.
        value = (value + 1) & 1023;
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ValueTextOfAFader);

void BM_ValueTextOfAnEffectParameter(benchmark::State& state) {
    OrlanIMemAPI* api = shared().api;
    QString text;
    // Asks for the text once before timing, so that any work done only on the first call stays out
    // of the loop.
    api->MAPI_valueText(0, 0, &text, nullptr, 0, false, kEffect, 13);
    for (auto _ : state) {
        api->MAPI_valueText(0, 0, &text, nullptr, 0, false, kEffect, 13); // MONO DELAY's feedback
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ValueTextOfAnEffectParameter);

void BM_FormatParamOfAUnit(benchmark::State& state) {
    CEffectDisp display;
    TEffectUnitState unit;
    unit.type = 7;
    unit.bpm = 120;
    char text[9];
    long long calls = 0;
    const long long before = allocationCount();
    for (auto _ : state) {
        // One iteration formats parameters 0 to 7, so the items processed are eight times the
        // iterations.
        for (int s = 0; s < 8; ++s) {
            benchmark::DoNotOptimize(display.formatParam(s, unit, text));
            ++calls;
        }
    }
    state.SetItemsProcessed(calls);
    state.counters["allocations_per_call"] = double(allocationCount() - before) / double(calls ? calls : 1);
}
BENCHMARK(BM_FormatParamOfAUnit);

} // namespace

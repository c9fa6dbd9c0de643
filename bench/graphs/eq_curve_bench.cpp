// The EQ curve calculator against direct filter evaluation, in one run: a four-band input EQ with
// its high-pass record over 190 and 571 points, in series (EQ type I) and as one parallel group
// (type II), against 4 × as many magnitudeDb evaluations of one peaking section. The counter
// ratio_to_baseline is the calculator's time over the baseline's; the goal is at most 0.25 in
// series and 0.5 in parallel (counter goal).
#include "widgets/graphs/EqCurveCalculator.h"
#include "widgets/graphs/IirFilter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>

namespace {

// The band list the EQ widget builds for an input EQ: four peaks, the unity carrier the widget adds
// when neither outer band is a shelf or filter, and the high-pass record.
T_EQ_DATASET inputEq(bool parallel) {
    T_EQ_DATASET d;
    d.mode = 1;
    const std::uint16_t frequencies[4] = {40, 100, 160, 220};
    const std::int32_t gains[4] = {600, -350, 900, -1200};
    const std::uint8_t qIndexes[4] = {40, 60, 20, 70};
    for (int b = 0; b < 4; ++b) {
        T_EQ_BAND& r = d.bands[b];
        r.group = parallel ? 0 : static_cast<std::uint8_t>(b);
        r.type = parallel ? kEqBandPeakParallel : kEqBandPeak;
        r.gain = gains[b];
        r.frequency = frequencies[b];
        r.qIndex = qIndexes[b];
        r.subTable = 1;
        r.on = 1;
    }
    T_EQ_BAND& carrier = d.bands[4];
    carrier.group = parallel ? 0 : 4;
    carrier.type = kEqBandNone;
    carrier.on = 1;
    carrier.unityCarrier = 1;
    T_EQ_BAND& hpf = d.bands[5];
    hpf.group = parallel ? 1 : 5;
    hpf.type = kEqBandHighPass;
    hpf.frequency = 30;
    hpf.qIndex = 34;
    hpf.subTable = 1;
    hpf.on = 1;
    d.count = 6;
    return d;
}

void BM_EqCurveAgainstFilterEvaluation(benchmark::State& state) {
    const bool parallel = state.range(0) != 0;
    const int n = static_cast<int>(state.range(1));
    const T_EQ_DATASET dataset = inputEq(parallel);
    std::array<int, kEqMaxPoints> points{};
    T_EQ_CURVE curve{points.data(), n, 0, 254};
    IirFilter peak;
    peak.designPeak(1000, 48000, 6, 1.4);

    std::array<double, kEqMaxPoints> frequencies{};
    for (int i = 0; i < n; ++i)
        frequencies[static_cast<size_t>(i)] = 20.0 * std::pow(1000.0, i / static_cast<double>(n));

    using Clock = std::chrono::steady_clock;
    Clock::duration calculator{}, baseline{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(EqCurveCalculator(curve, dataset));
        benchmark::DoNotOptimize(points.data());
        const auto t1 = Clock::now();
        double sum = 0;
        for (int i = 0; i < 4 * n; ++i)
            sum += peak.magnitudeDb(frequencies[static_cast<size_t>(i % n)], 48000);
        benchmark::DoNotOptimize(sum);
        const auto t2 = Clock::now();
        calculator += t1 - t0;
        baseline += t2 - t1;
    }
    state.counters["ratio_to_baseline"] =
        std::chrono::duration<double>(calculator).count() / std::chrono::duration<double>(baseline).count();
    state.counters["goal"] = parallel ? 0.5 : 0.25;
    state.SetLabel(parallel ? "type II, one parallel group" : "type I, in series");
}

} // namespace

BENCHMARK(BM_EqCurveAgainstFilterEvaluation)->ArgsProduct({{0, 1}, {190, 571}});

BENCHMARK_MAIN();

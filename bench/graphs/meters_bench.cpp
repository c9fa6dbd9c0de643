// Cost of the level meters as a console link feeds them: 48 strip meters
// (3 x 160, the layer scale) in one window on the offscreen platform, each
// handed a new level every 100 ms, painted as the event loop paints them.
// Reported as CPU milliseconds per second of updates (counter
// cpu_ms_per_second, ten delivery rounds a second). Goal: under 50 (5 % of
// one core).
#include "bench/GuiBenchFixture.h"
#include "console/link/OrlanIMemAPI.h"
#include "widgets/graphs/CMeter_zel7a.h"

#include <QCoreApplication>
#include <QPainter>
#include <array>
#include <benchmark/benchmark.h>
#include <ctime>
#include <memory>

namespace {

constexpr int kMeters = 48;

QPixmap column(const QColor& colour) {
    QPixmap image(3, 160);
    QPainter painter(&image);
    for (int y = 0; y < 160; y += 4)
        painter.fillRect(0, y, 3, 3, colour);
    return image;
}

struct MeterWindow {
    struct Release {
        void operator()(OrlanIMemAPI* api) const { api->Release(); }
    };
    std::unique_ptr<OrlanIMemAPI, Release> api{
        new OrlanIMemAPI(nullptr, kIMemAPIInterfaceID, false, TimingPolicy())};
    QWidget window;
    QList<CMeter_zel7a*> meters;

    MeterWindow() {
        window.setFixedSize(kMeters * 8 + 8, 180);
        const QPixmap lit = column(QColor(60, 200, 80));
        const QPixmap unlit = column(QColor(20, 50, 25));
        for (int i = 0; i < kMeters; ++i) {
            auto* meter = new CMeter_zel7a(&window, "meter");
            meter->move(8 + 8 * i, 10);
            meter->setMeterSelector(CMeter_zel7a::eMtr_Layer);
            meter->setMeterBgndImage(unlit);
            meter->setMeterImage(lit);
            meter->setNamedAddress(QStringLiteral("FEkMeterInputRaw"));
            meters << meter;
        }
        window.show();
        QCoreApplication::processEvents();
    }
};

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1.0e6;
}

// One delivery round: every meter a new level (a slow sweep, as music moves
// a meter), then the event loop paints.
void BM_FortyEightMetersPerSecondOfUpdates(benchmark::State& state) {
    MeterWindow& w = guiBenchFixture<MeterWindow>();
    int round = 0;
    double cpu = 0;
    for (auto _ : state) {
        const double start = cpuMs();
        for (int i = 0; i < kMeters; ++i) {
            const int code = 1800 + (round * 97 + i * 131) % 2300;
            const std::array<quint8, 4> bytes = {quint8(code >> 7), quint8(code & 0x7F), quint8(code >> 7),
                                                 quint8(code & 0x7F)};
            w.meters[i]->process(bytes.data(), kProcessRefresh, 0);
        }
        QCoreApplication::processEvents();
        cpu += cpuMs() - start;
        ++round;
    }
    // Ten rounds a second.
    state.counters["cpu_ms_per_second"] = benchmark::Counter(cpu / double(state.iterations()) * 10.0);
}
BENCHMARK(BM_FortyEightMetersPerSecondOfUpdates)->Unit(benchmark::kMillisecond);

} // namespace

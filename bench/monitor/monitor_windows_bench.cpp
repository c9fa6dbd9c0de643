// Opening the cue/solo or (in the other binary) the output gain-reduction
// meter window: made, bound
// to the console link's memory API over the real map, and painted once.
// Beside each, in the same run, a plain window with as many child widgets
// (each a filled frame of the same size and place), made and painted the
// same way. Goal: each window opens and paints in under 100 ms; the ratio to
// its reference says what its controls and binding cost.
#ifdef ZEL7A_BENCH_CUESOLO
#include "addons/cuesolo/CueSoloAddOn.h"
using BenchWindow = CueSoloIEditorExtensions;
#else
#include "addons/outputGRMeter/outputGRMeterAddOn.h"
using BenchWindow = outputGRMeterIEditorExtensions;
#endif
#include "bench/GuiBenchFixture.h"
#include "console/link/OrlanIMemAPI.h"

#include <QFrame>
#include <QPixmap>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct ReleaseMemAPI {
    void operator()(OrlanIMemAPI* api) const { api->Release(); }
};

struct MemAPIFixture {
    std::unique_ptr<OrlanIMemAPI, ReleaseMemAPI> api{
        new OrlanIMemAPI(nullptr, kIMemAPIInterfaceID, false, TimingPolicy())};
};

IMemAPI& memAPI() {
    return *guiBenchFixture<MemAPIFixture>().api;
}

void paintOnce(QWidget& window) {
    QPixmap target(window.size());
    window.render(&target);
    benchmark::DoNotOptimize(target);
}

template <class Window> Window* makeWindow() {
    return new Window(nullptr, nullptr, nullptr, 0);
}

template <class Window> void BM_OpenWindow(benchmark::State& state) {
    IMemAPI& api = memAPI();
    int widgets = 0;
    for (auto _ : state) {
        std::unique_ptr<Window> window(makeWindow<Window>());
        window->SetMemAPI(&api);
        paintOnce(*window);
        widgets = int(window->template findChildren<QWidget*>().size());
    }
    state.counters["widgets"] = widgets;
}

template <class Window> void BM_PlainWindowBeside(benchmark::State& state) {
    QList<QRect> geometry;
    QSize size;
    {
        std::unique_ptr<Window> window(makeWindow<Window>());
        size = window->size();
        for (QWidget* child : window->template findChildren<QWidget*>())
            geometry.append(QRect(child->mapTo(window.get(), QPoint(0, 0)), child->size()));
    }
    for (auto _ : state) {
        QWidget window;
        window.resize(size);
        for (const QRect& place : geometry) {
            auto* frame = new QFrame(&window);
            frame->setGeometry(place);
            frame->setAutoFillBackground(true);
        }
        paintOnce(window);
    }
    state.counters["widgets"] = geometry.size();
}

} // namespace

BENCHMARK_TEMPLATE(BM_OpenWindow, BenchWindow)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_PlainWindowBeside, BenchWindow)->Unit(benchmark::kMillisecond);

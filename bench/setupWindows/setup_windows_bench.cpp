// Opening the word clock window and the port trim dialog: made, bound to
// the console link's memory API over the real map, and painted once. The
// reference in the same run is a plain window with as many child widgets
// (each a filled frame of the same size and place), made and painted the
// same way. Goal: each opens and paints in under 100 ms; the ratio to its
// reference says what the controls and the binding cost. The mixer setup
// dialog is made, bound, read from the memory API and painted once; its goal
// is under 50 ms.
#ifdef ZEL7A_BENCH_PORTTRIM
#include "addons/porttrim/PortTrimAddOn.h"
#endif
#ifdef ZEL7A_BENCH_WORDCLOCK
#include "addons/wordClock/WordClockAddOn.h"
#endif
#ifdef ZEL7A_BENCH_MIXERSETUP
#include "addons/mixerSetup/MixerSetupAddOn.h"
#include <QLayout>
#endif
#include "console/link/OrlanIMemAPI.h"

#include <QFrame>
#include <QPixmap>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace {

struct ReleaseMemAPI {
    void operator()(OrlanIMemAPI* api) const { api->Release(); }
};

OrlanIMemAPI& memAPI() {
    static std::unique_ptr<OrlanIMemAPI, ReleaseMemAPI> api{
        new OrlanIMemAPI(nullptr, kIMemAPIInterfaceID, false, TimingPolicy())};
    return *api;
}

void paintOnce(QWidget& window) {
    QPixmap target(window.size());
    window.render(&target);
    benchmark::DoNotOptimize(target);
}

QList<QRect> geometryOf(QWidget& window) {
    QList<QRect> out;
    for (QWidget* child : window.findChildren<QWidget*>())
        out.append(QRect(child->mapTo(&window, QPoint(0, 0)), child->size()));
    return out;
}

void plainWindow(benchmark::State& state, const QList<QRect>& geometry, QSize size) {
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

#ifdef ZEL7A_BENCH_WORDCLOCK
void BM_OpenWordClock(benchmark::State& state) {
    OrlanIMemAPI& api = memAPI();
    int widgets = 0;
    for (auto _ : state) {
        WordClockIEditorExtensions window(nullptr, nullptr, nullptr, {});
        window.SetMemAPI(&api);
        paintOnce(window);
        widgets = int(window.findChildren<QWidget*>().size());
    }
    state.counters["widgets"] = widgets;
}
BENCHMARK(BM_OpenWordClock)->Unit(benchmark::kMillisecond);

void BM_OpenPlainWindowLikeWordClock(benchmark::State& state) {
    WordClockIEditorExtensions window(nullptr, nullptr, nullptr, {});
    window.SetMemAPI(&memAPI());
    plainWindow(state, geometryOf(window), window.size());
}
BENCHMARK(BM_OpenPlainWindowLikeWordClock)->Unit(benchmark::kMillisecond);
#endif

#ifdef ZEL7A_BENCH_PORTTRIM
void BM_OpenPortTrim(benchmark::State& state) {
    OrlanIMemAPI& api = memAPI();
    int widgets = 0;
    for (auto _ : state) {
        PortTrimIExtensions dialog(nullptr, nullptr, nullptr, true, {});
        dialog.SetMemAPI(&api);
        paintOnce(dialog);
        widgets = int(dialog.findChildren<QWidget*>().size());
    }
    state.counters["widgets"] = widgets;
}
BENCHMARK(BM_OpenPortTrim)->Unit(benchmark::kMillisecond);

void BM_OpenPlainWindowLikePortTrim(benchmark::State& state) {
    PortTrimIExtensions dialog(nullptr, nullptr, nullptr, true, {});
    plainWindow(state, geometryOf(dialog), dialog.size());
}
BENCHMARK(BM_OpenPlainWindowLikePortTrim)->Unit(benchmark::kMillisecond);
#endif

#ifdef ZEL7A_BENCH_MIXERSETUP
// Made, bound, read and laid out as it is when it first shows.
void openMixerSetup(MixerSetupIEditorExtensions& dialog) {
    dialog.SetMemAPI(&memAPI());
    dialog.doRecalc_ui(false);
    dialog.layout()->activate();
    dialog.resize(dialog.sizeHint());
}

void BM_OpenMixerSetup(benchmark::State& state) {
    int widgets = 0;
    for (auto _ : state) {
        MixerSetupIEditorExtensions dialog(nullptr, nullptr, true, {});
        openMixerSetup(dialog);
        paintOnce(dialog);
        widgets = int(dialog.findChildren<QWidget*>().size());
    }
    state.counters["widgets"] = widgets;
}
BENCHMARK(BM_OpenMixerSetup)->Unit(benchmark::kMillisecond);

void BM_OpenPlainWindowLikeMixerSetup(benchmark::State& state) {
    MixerSetupIEditorExtensions dialog(nullptr, nullptr, true, {});
    openMixerSetup(dialog);
    plainWindow(state, geometryOf(dialog), dialog.size());
}
BENCHMARK(BM_OpenPlainWindowLikeMixerSetup)->Unit(benchmark::kMillisecond);
#endif

} // namespace

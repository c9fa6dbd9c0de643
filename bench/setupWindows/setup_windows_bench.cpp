// Opening the word clock window, the port trim dialog, the patch list and
// the mixer setup dialog: made, bound to the console link's memory API over
// the real map, and painted once (the mixer setup dialog also reads its
// fields). The reference in the same run is a plain window with as many
// child widgets (each a filled frame of the same size and place), made and
// painted the same way. Goals: the word clock and the port trim open and
// paint in under 100 ms, the patch list in under 150 ms and within three
// times its reference, the mixer setup dialog in under 50 ms; the ratio says
// what the controls and the binding cost.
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
#ifdef ZEL7A_BENCH_PATCHLIST
#include "addons/patchList/PatchListAddOn.h"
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

// Makes the window with make, binds it and paints it once, per iteration.
template <class Make>
void openBoundAndPainted(benchmark::State& state, Make make) {
    OrlanIMemAPI& api = memAPI();
    int widgets = 0;
    for (auto _ : state) {
        auto window = make();
        window->SetMemAPI(&api);
        paintOnce(*window);
        widgets = int(window->template findChildren<QWidget*>().size());
    }
    state.counters["widgets"] = widgets;
}

// The plain reference of the window make makes, bound as it opens.
template <class Make>
void plainWindowLike(benchmark::State& state, Make make) {
    auto window = make();
    window->SetMemAPI(&memAPI());
    plainWindow(state, geometryOf(*window), window->size());
}

#ifdef ZEL7A_BENCH_WORDCLOCK
auto makeWordClock() {
    return std::make_unique<WordClockIEditorExtensions>(nullptr, nullptr, nullptr, Qt::WindowFlags{});
}
void BM_OpenWordClock(benchmark::State& state) {
    openBoundAndPainted(state, makeWordClock);
}
BENCHMARK(BM_OpenWordClock)->Unit(benchmark::kMillisecond);
void BM_OpenPlainWindowLikeWordClock(benchmark::State& state) {
    plainWindowLike(state, makeWordClock);
}
BENCHMARK(BM_OpenPlainWindowLikeWordClock)->Unit(benchmark::kMillisecond);
#endif

#ifdef ZEL7A_BENCH_PORTTRIM
auto makePortTrim() {
    return std::make_unique<PortTrimIExtensions>(nullptr, nullptr, nullptr, true, Qt::WindowFlags{});
}
void BM_OpenPortTrim(benchmark::State& state) {
    openBoundAndPainted(state, makePortTrim);
}
BENCHMARK(BM_OpenPortTrim)->Unit(benchmark::kMillisecond);
void BM_OpenPlainWindowLikePortTrim(benchmark::State& state) {
    plainWindowLike(state, makePortTrim);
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
#ifdef ZEL7A_BENCH_PATCHLIST
auto makePatchList() {
    return std::make_unique<NSPatchList::PatchListIEditorExtensions>(nullptr, nullptr, nullptr, 0);
}
void BM_OpenPatchList(benchmark::State& state) {
    openBoundAndPainted(state, makePatchList);
}
BENCHMARK(BM_OpenPatchList)->Unit(benchmark::kMillisecond);
void BM_OpenPlainWindowLikePatchList(benchmark::State& state) {
    plainWindowLike(state, makePatchList);
}
BENCHMARK(BM_OpenPlainWindowLikePatchList)->Unit(benchmark::kMillisecond);
#endif

} // namespace

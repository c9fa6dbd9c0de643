// Opening a dedicated effect editor: the VRB-Q Hall and the COMPQ5M windows
// made, bound to the console link's memory API (offline, on the real map) and
// painted once, with their add-ons' pictures. Goal: each under 100 ms on this
// machine. The reference in the same run, BM_OpenPlain*, makes a plain window
// of the same size with as many child widgets, each filling its cell, and
// paints it once; the ratio is what the editor's controls and binding cost.
#include "addons/common/AddOnEffectEditor.h"
#include "addons/common/AddOnImages.h"
#include "addons/q5mcomp/Q5MComp.h"
#include "addons/reverb/reverbEffect.h"
#include "bench/GuiBenchFixture.h"
#include "console/link/OrlanIMemAPI.h"

#include <QCoreApplication>
#include <QPixmap>
#include <benchmark/benchmark.h>
#include <memory>

ZEL7A_ADDON_IMAGES(s_reverbImages, reverb_addon)
ZEL7A_ADDON_IMAGES(s_q5mImages, q5mcomp_addon)

namespace {

using HallWindow = AddOnEffect_IEditorExtensions<NSReverb::reverbEffect>;
using Q5MWindow = AddOnEffect_IEditorExtensions<NSQ5MComp::Q5MComp>;
constexpr int kColumns = 16;

struct Bench {
    struct Release {
        void operator()(OrlanIMemAPI* api) const { api->Release(); }
    };
    std::unique_ptr<OrlanIMemAPI, Release> api{new OrlanIMemAPI(nullptr, kIMemAPIInterfaceID, false, TimingPolicy())};

    Bench() {
        s_reverbImages.ensureRegistered();
        s_q5mImages.ensureRegistered();
    }
};

// Made as the add-on makes it, bound as the host binds it, painted once.
template <class Window> std::unique_ptr<QWidget> openEditor(Bench& b, const char* name, QPixmap& target) {
    auto window = std::make_unique<Window>(nullptr, nullptr, name, 0);
    window->SetMemAPI(b.api.get());
    window->render(&target);
    return window;
}

std::unique_ptr<QWidget> openPlain(const QSize& size, int children, QPixmap& target) {
    auto window = std::make_unique<QWidget>();
    window->resize(size);
    const int rows = (children + kColumns - 1) / kColumns;
    for (int i = 0; i < children; ++i) {
        auto* child = new QWidget(window.get());
        child->setAutoFillBackground(true);
        child->setGeometry((i % kColumns) * size.width() / kColumns, (i / kColumns) * size.height() / rows,
                           size.width() / kColumns, size.height() / rows);
    }
    window->render(&target);
    return window;
}

void closeUntimed(benchmark::State& state, std::unique_ptr<QWidget>& window) {
    state.PauseTiming();
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    state.ResumeTiming();
}

template <class Window> void runEditor(benchmark::State& state, const char* name) {
    Bench& b = guiBenchFixture<Bench>();
    QPixmap target(530, 451);
    int children = 0;
    for (auto _ : state) {
        std::unique_ptr<QWidget> window = openEditor<Window>(b, name, target);
        children = int(window->findChildren<QWidget*>().size());
        closeUntimed(state, window);
    }
    state.counters["childWidgets"] = children;
}

template <class Window> void runPlain(benchmark::State& state, const char* name) {
    guiBenchFixture<Bench>();
    QPixmap target(530, 451);
    // The editor is made once, untimed, for its size and child count.
    std::unique_ptr<QWidget> editor = std::make_unique<Window>(nullptr, nullptr, name, 0);
    const QSize size = editor->size();
    const int children = int(editor->findChildren<QWidget*>().size());
    editor.reset();
    for (auto _ : state) {
        std::unique_ptr<QWidget> window = openPlain(size, children, target);
        closeUntimed(state, window);
    }
    state.counters["childWidgets"] = children;
}

void BM_OpenPlainHall(benchmark::State& state) {
    runPlain<HallWindow>(state, "VRB-Q HALL");
}
BENCHMARK(BM_OpenPlainHall)->Unit(benchmark::kMillisecond);

void BM_OpenHallEditor(benchmark::State& state) {
    runEditor<HallWindow>(state, "VRB-Q HALL");
}
BENCHMARK(BM_OpenHallEditor)->Unit(benchmark::kMillisecond);

void BM_OpenPlainQ5M(benchmark::State& state) {
    runPlain<Q5MWindow>(state, "COMPQ5M");
}
BENCHMARK(BM_OpenPlainQ5M)->Unit(benchmark::kMillisecond);

void BM_OpenQ5MEditor(benchmark::State& state) {
    runEditor<Q5MWindow>(state, "COMPQ5M");
}
BENCHMARK(BM_OpenQ5MEditor)->Unit(benchmark::kMillisecond);

} // namespace

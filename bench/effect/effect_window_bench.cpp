// Opening the main effect rack window: made by the add-on, bound to the
// console link's memory API (offline, on the real map), rebuilt for its rack
// and type and painted once. Goal: BM_OpenEffectWindow under 100 ms. Its
// reference in the same run, BM_OpenPlainEffectSizedWindow, makes a plain
// window with as many child widgets (filled frames of the same places and
// sizes) and paints it once; the ratio of the two is what the controls, the
// binding and the rebuild cost.
#include "bench/GuiBenchFixture.h"
#include "console/link/OrlanIMemAPI.h"
#include "memapi/host/EditorPluginInterfaces.h"
#include "platform/hostserver/CAppServer_zel7a.h"
#include "widgets/controls/ControlsCommon.h"

#include <QCoreApplication>
#include <QFrame>
#include <QPixmap>
#include <benchmark/benchmark.h>
#include <memory>

extern "C" IUnknown* zel7a_factory();

namespace {

constexpr int kMainWindow = 9;

struct EffectBench {
    struct Release {
        void operator()(OrlanIMemAPI* api) const { api->Release(); }
    };
    CAppServer_zel7a* server = CAppServer_zel7a::Instance();
    std::unique_ptr<OrlanIMemAPI, Release> api{new OrlanIMemAPI(nullptr, kIMemAPIInterfaceID, false, TimingPolicy())};
    IGenericEditorPluginInterface_zel7a* addOn = nullptr;
    QList<QRect> places;
    QSize windowSize;

    EffectBench() {
        // The rebuild runs as soon as the event loop turns: its timer is not what is measured.
        TimingPolicy now = NSControls::timing();
        now.effectRebuildMs = 0;
        NSControls::setTiming(now);
        IUnknown* object = zel7a_factory();
        void* plugIn = nullptr;
        object->QueryInterface(kEditorPluginInterfaceID, &plugIn);
        object->Release();
        addOn = static_cast<IGenericEditorPluginInterface_zel7a*>(plugIn);
        addOn->Initialize(api.get(), nullptr);
        std::unique_ptr<QWidget> window(open());
        windowSize = window->size();
        for (QWidget* child : window->findChildren<QWidget*>())
            places.append(QRect(child->mapTo(window.get(), QPoint(0, 0)), child->size()));
    }
    ~EffectBench() {
        if (addOn)
            addOn->Release();
        server->release();
    }

    // What the host does, then the first rebuild.
    QWidget* open() {
        QWidget* window = addOn->CreateWindow(kMainWindow, nullptr);
        int status = 0;
        addOn->GetEditorExtensions(window, &status)->SetMemAPI(api.get());
        while (window->property("rebuildCount").toInt() < 1)
            QCoreApplication::processEvents();
        return window;
    }
};

void paintAndClose(benchmark::State& state, std::unique_ptr<QWidget>& window, QPixmap& target) {
    window->render(&target);
    benchmark::DoNotOptimize(target);
    // Closing, and what it leaves for the event loop, is not timed.
    state.PauseTiming();
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    state.ResumeTiming();
}

void BM_OpenPlainEffectSizedWindow(benchmark::State& state) {
    EffectBench& b = guiBenchFixture<EffectBench>();
    QPixmap target(b.windowSize);
    for (auto _ : state) {
        auto window = std::make_unique<QWidget>();
        window->resize(b.windowSize);
        for (const QRect& place : b.places) {
            auto* frame = new QFrame(window.get());
            frame->setGeometry(place);
            frame->setAutoFillBackground(true);
        }
        paintAndClose(state, window, target);
    }
    state.counters["widgets"] = b.places.size();
}
BENCHMARK(BM_OpenPlainEffectSizedWindow)->Unit(benchmark::kMillisecond);

void BM_OpenEffectWindow(benchmark::State& state) {
    EffectBench& b = guiBenchFixture<EffectBench>();
    QPixmap target(b.windowSize);
    for (auto _ : state) {
        std::unique_ptr<QWidget> window(b.open());
        paintAndClose(state, window, target);
    }
    state.counters["widgets"] = b.places.size();
}
BENCHMARK(BM_OpenEffectWindow)->Unit(benchmark::kMillisecond);

} // namespace

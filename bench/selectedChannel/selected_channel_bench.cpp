// Opening the selected-channel main view: the window made by the add-on,
// bound to the console link's memory API (offline, on the real map), its
// first channel change applied (the posted re-targeting) and painted once.
// Goal: BM_OpenSelectedChannelWindow under 100 ms. Its reference in the same
// run, BM_OpenPlainWindowOfAsManyWidgets, makes a plain window with as many
// child widgets (filled frames of the same places and sizes) and paints it
// once; the ratio of the two is what the controls and the binding cost.
#include "bench/GuiBenchFixture.h"
#include "memapi/host/EditorPluginInterfaces.h"
#include "console/link/OrlanIMemAPI.h"
#include "platform/hostserver/CAppServer_zel7a.h"

#include <QCoreApplication>
#include <QFrame>
#include <QPixmap>
#include <benchmark/benchmark.h>
#include <memory>

extern "C" IUnknown* zel7a_factory();

namespace {

struct Bench {
    struct Release {
        void operator()(OrlanIMemAPI* api) const { api->Release(); }
    };
    // The posted re-targeting needs the application server.
    CAppServer_zel7a* server = CAppServer_zel7a::Instance();
    std::unique_ptr<OrlanIMemAPI, Release> api{new OrlanIMemAPI(nullptr, kIMemAPIInterfaceID, false, TimingPolicy())};
    IGenericEditorPluginInterface_zel7a* addOn = nullptr;
    // Every child widget of one window: its place in the window and size.
    QList<QRect> geometry;
    QSize windowSize;

    Bench() {
        IUnknown* object = zel7a_factory();
        void* plugIn = nullptr;
        object->QueryInterface(kEditorPluginInterfaceID, &plugIn);
        object->Release();
        addOn = static_cast<IGenericEditorPluginInterface_zel7a*>(plugIn);
        addOn->Initialize(api.get(), nullptr);
        std::unique_ptr<QWidget> window(open());
        windowSize = window->size();
        for (QWidget* child : window->findChildren<QWidget*>())
            geometry.append(QRect(child->mapTo(window.get(), QPoint(0, 0)), child->size()));
    }
    ~Bench() {
        if (addOn)
            addOn->Release();
        server->release();
    }

    // What the host does, and the first channel change the window posts.
    QWidget* open() {
        QWidget* window = addOn->CreateWindow(1, nullptr);
        int status = 0;
        addOn->GetEditorExtensions(window, &status)->SetMemAPI(api.get());
        QCoreApplication::processEvents();
        return window;
    }
};

void paintOnce(QWidget& window, QPixmap& target) {
    window.render(&target);
    benchmark::DoNotOptimize(target);
}

// Closing the window, and what it leaves for the event loop, is not timed.
void closeUntimed(benchmark::State& state, std::unique_ptr<QWidget>& window) {
    state.PauseTiming();
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    state.ResumeTiming();
}

void BM_OpenPlainWindowOfAsManyWidgets(benchmark::State& state) {
    Bench& b = guiBenchFixture<Bench>();
    QPixmap target(b.windowSize);
    for (auto _ : state) {
        auto window = std::make_unique<QWidget>();
        window->resize(b.windowSize);
        for (const QRect& place : b.geometry) {
            auto* frame = new QFrame(window.get());
            frame->setGeometry(place);
            frame->setAutoFillBackground(true);
        }
        paintOnce(*window, target);
        closeUntimed(state, window);
    }
    state.counters["widgets"] = b.geometry.size();
}
BENCHMARK(BM_OpenPlainWindowOfAsManyWidgets)->Unit(benchmark::kMillisecond);

void BM_OpenSelectedChannelWindow(benchmark::State& state) {
    Bench& b = guiBenchFixture<Bench>();
    QPixmap target(b.windowSize);
    for (auto _ : state) {
        std::unique_ptr<QWidget> window(b.open());
        paintOnce(*window, target);
        closeUntimed(state, window);
    }
    state.counters["widgets"] = b.geometry.size();
}
BENCHMARK(BM_OpenSelectedChannelWindow)->Unit(benchmark::kMillisecond);

// Moves the window to channel and waits for the posted re-targeting.
void moveTo(QWidget& window, int channel) {
    window.setProperty("channel", channel);
    while (window.property("appliedChannel").toInt() != channel ||
           window.property("pendingChannelChanges").toInt() != 0)
        QCoreApplication::processEvents();
}

void BM_ChannelChangesZeroSeventyZero(benchmark::State& state) {
    Bench& b = guiBenchFixture<Bench>();
    QPixmap target(b.windowSize);
    std::unique_ptr<QWidget> window(b.open());
    moveTo(*window, 0);
    for (auto _ : state) {
        for (int channel : {70, 0}) {
            moveTo(*window, channel);
            paintOnce(*window, target);
        }
    }
}
BENCHMARK(BM_ChannelChangesZeroSeventyZero)->Unit(benchmark::kMillisecond);

void BM_BindChildProxiesAloneZeroSeventyZero(benchmark::State& state) {
    Bench& b = guiBenchFixture<Bench>();
    std::unique_ptr<QWidget> window(b.open());
    moveTo(*window, 0);
    for (auto _ : state)
        for (int channel : {70, 0})
            benchmark::DoNotOptimize(b.api->MAPI_bindChildProxies(window.get(), channel));
}
BENCHMARK(BM_BindChildProxiesAloneZeroSeventyZero)->Unit(benchmark::kMillisecond);

} // namespace

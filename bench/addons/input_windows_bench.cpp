// Opening the two input channel windows: 48 strips made, bound to the
// console link's memory API (offline, on the real map) and painted once.
// Goal: BM_OpenInputWindows under 150 ms on this machine. Its reference in
// the same run, BM_OpenPlainWindows, makes two plain scrolling windows with
// as many child widgets, each filling its area, and paints them once; the
// ratio of the two is what the strips' controls and their binding cost.
#include "addons/mainLayer/LayerAddOn.h"
#include "console/link/OrlanIMemAPI.h"
#include "bench/GuiBenchFixture.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QScrollArea>
#include <benchmark/benchmark.h>
#include <memory>

extern "C" IUnknown* zel7a_factory();

namespace {

constexpr int kColumns = 24;

struct Bench {
    struct Release {
        void operator()(OrlanIMemAPI* api) const { api->Release(); }
    };
    std::unique_ptr<OrlanIMemAPI, Release> api{new OrlanIMemAPI(nullptr, kIMemAPIInterfaceID, false, TimingPolicy())};
    IGenericEditorPluginInterface_zel7a* addOn = nullptr;
    // Child widgets of one input window, and its size.
    int childWidgets = 0;
    QSize windowSize;

    Bench() {
        IUnknown* object = zel7a_factory();
        void* plugIn = nullptr;
        object->QueryInterface(kEditorPluginInterfaceID, &plugIn);
        object->Release();
        addOn = static_cast<IGenericEditorPluginInterface_zel7a*>(plugIn);
        addOn->Initialize(api.get(), nullptr);
        std::unique_ptr<QWidget> window(addOn->CreateWindow(1, nullptr));
        childWidgets = int(window->findChildren<QWidget*>().size());
        windowSize = window->size();
    }
    ~Bench() {
        if (addOn)
            addOn->Release();
    }

    // What the host does for each window, then one paint.
    void openInputWindows(QPixmap& target) {
        std::unique_ptr<QWidget> windows[2];
        for (int index : {1, 2}) {
            QWidget* window = addOn->CreateWindow(index, nullptr);
            long status = 0;
            addOn->GetEditorExtensions(window, &status)->SetMemAPI(api.get());
            windows[index - 1].reset(window);
        }
        for (auto& window : windows)
            window->render(&target);
    }

    // The same number of plain child widgets in the same kind of window.
    void openPlainWindows(QPixmap& target) const {
        std::unique_ptr<QScrollArea> windows[2];
        for (auto& window : windows) {
            window = std::make_unique<QScrollArea>();
            auto* content = new QWidget;
            content->resize(windowSize);
            // Side by side in 24 columns like the strips, each filling its cell.
            const int children = childWidgets - 6; // the scroll area's own parts count too
            const int rows = (children + kColumns - 1) / kColumns;
            const int width = windowSize.width() / kColumns;
            const int height = windowSize.height() / rows;
            for (int i = 0; i < children; ++i) {
                auto* child = new QWidget(content);
                child->setAutoFillBackground(true);
                child->setGeometry((i % kColumns) * width, (i / kColumns) * height, width, height);
            }
            window->setWidget(content);
            window->resize(windowSize);
        }
        for (auto& window : windows)
            window->render(&target);
    }
};

void BM_OpenPlainWindows(benchmark::State& state) {
    Bench& b = guiBenchFixture<Bench>();
    QPixmap target(b.windowSize);
    for (auto _ : state)
        b.openPlainWindows(target);
    state.counters["childWidgets"] = double(b.childWidgets) * 2;
}
BENCHMARK(BM_OpenPlainWindows)->Unit(benchmark::kMillisecond);

void BM_OpenInputWindows(benchmark::State& state) {
    Bench& b = guiBenchFixture<Bench>();
    QPixmap target(b.windowSize);
    for (auto _ : state) {
        b.openInputWindows(target);
        // What the closed windows left for the event loop goes outside the timing.
        state.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["childWidgets"] = double(b.childWidgets) * 2;
}
BENCHMARK(BM_OpenInputWindows)->Unit(benchmark::kMillisecond);

} // namespace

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
#include <vector>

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

    using Windows = std::vector<std::unique_ptr<QWidget>>;

    // What the host does for each window, then one paint.
    Windows openInputWindows(QPixmap& target) {
        Windows windows;
        for (int index : {1, 2}) {
            windows.emplace_back(addOn->CreateWindow(index, nullptr));
            int status = 0;
            addOn->GetEditorExtensions(windows.back().get(), &status)->SetMemAPI(api.get());
        }
        for (auto& window : windows)
            window->render(&target);
        return windows;
    }

    // The same number of plain child widgets in the same kind of window.
    Windows openPlainWindows(QPixmap& target) const {
        Windows windows;
        for (int index : {1, 2}) {
            Q_UNUSED(index);
            auto* window = new QScrollArea;
            windows.emplace_back(window);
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
        return windows;
    }
};

// Closing the windows, and what they leave for the event loop, is not timed.
void closeUntimed(benchmark::State& state, Bench::Windows& windows) {
    state.PauseTiming();
    windows.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    state.ResumeTiming();
}

void BM_OpenPlainWindows(benchmark::State& state) {
    Bench& b = guiBenchFixture<Bench>();
    QPixmap target(b.windowSize);
    for (auto _ : state) {
        Bench::Windows windows = b.openPlainWindows(target);
        closeUntimed(state, windows);
    }
    state.counters["childWidgets"] = double(b.childWidgets) * 2;
}
BENCHMARK(BM_OpenPlainWindows)->Unit(benchmark::kMillisecond);

void BM_OpenInputWindows(benchmark::State& state) {
    Bench& b = guiBenchFixture<Bench>();
    QPixmap target(b.windowSize);
    for (auto _ : state) {
        Bench::Windows windows = b.openInputWindows(target);
        closeUntimed(state, windows);
    }
    state.counters["childWidgets"] = double(b.childWidgets) * 2;
}
BENCHMARK(BM_OpenInputWindows)->Unit(benchmark::kMillisecond);

// The three steps apart, one window each, for finding where the time goes.
void BM_InputWindowCreate(benchmark::State& state) {
    Bench& b = guiBenchFixture<Bench>();
    for (auto _ : state) {
        Bench::Windows windows;
        windows.emplace_back(b.addOn->CreateWindow(1, nullptr));
        closeUntimed(state, windows);
    }
}
BENCHMARK(BM_InputWindowCreate)->Unit(benchmark::kMillisecond);

void BM_InputWindowBind(benchmark::State& state) {
    Bench& b = guiBenchFixture<Bench>();
    for (auto _ : state) {
        state.PauseTiming();
        Bench::Windows windows;
        windows.emplace_back(b.addOn->CreateWindow(1, nullptr));
        int status = 0;
        IEditorExtensions_zel7a* extensions = b.addOn->GetEditorExtensions(windows.back().get(), &status);
        state.ResumeTiming();
        extensions->SetMemAPI(b.api.get());
        closeUntimed(state, windows);
    }
}
BENCHMARK(BM_InputWindowBind)->Unit(benchmark::kMillisecond);

void BM_InputWindowPaint(benchmark::State& state) {
    Bench& b = guiBenchFixture<Bench>();
    QPixmap target(b.windowSize);
    for (auto _ : state) {
        state.PauseTiming();
        Bench::Windows windows;
        windows.emplace_back(b.addOn->CreateWindow(1, nullptr));
        int status = 0;
        b.addOn->GetEditorExtensions(windows.back().get(), &status)->SetMemAPI(b.api.get());
        state.ResumeTiming();
        windows.back()->render(&target);
        closeUntimed(state, windows);
    }
}
BENCHMARK(BM_InputWindowPaint)->Unit(benchmark::kMillisecond);

} // namespace

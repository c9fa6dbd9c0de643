// Opening the input insert patch window: its two matrices and 56 row-header
// cells made, bound to the console link's memory API (offline, on the real
// map) and painted once. Goal: BM_OpenInputInsertWindow under 150 ms and
// within 3x of its reference in the same run, BM_OpenPlainWindow: a plain
// window of the same size with as many child widgets, each filling its part
// of the window, painted once.
#include "bench/GuiBenchFixture.h"
#include "memapi/host/EditorPluginInterfaces.h"
#include "console/link/OrlanIMemAPI.h"

#include <QCoreApplication>
#include <QPixmap>
#include <benchmark/benchmark.h>
#include <memory>

// Times window number 1 of an add-on whole and split into creating, binding and painting, beside a
// flat grid of plain widgets. Bench gets the add-on from the factory, initializes it with the
// memory API, and measures one trial window whose size and child count then shape the grid and the
// paint target. Each benchmark fetches Bench before its loop, so that setup stays out of the
// measured iterations. Each iteration then makes a fresh window and hands it to closeUntimed,
// which destroys it with the clock stopped.
extern "C" IUnknown* zel7a_factory();

namespace {

struct Bench {
    struct Release {
        void operator()(OrlanIMemAPI* api) const { api->Release(); }
    };
    // Declared first so that it exists before the constructor body passes it to Initialize, and is
    // released after the destructor body has let go of the add-on. The deleter calls Release
    // because the object is reference counted.
    std::unique_ptr<OrlanIMemAPI, Release> api{
        new OrlanIMemAPI(nullptr, kIMemAPIInterfaceID, false, TimingPolicy())};
    IGenericEditorPluginInterface_zel7a* addOn = nullptr;
    int childWidgets = 0;
    QSize windowSize;

    Bench() {
        IUnknown* object = zel7a_factory();
        void* plugIn = nullptr;
        object->QueryInterface(kEditorPluginInterfaceID, &plugIn);
        // QueryInterface took a reference of its own for plugIn, so the factory's can go; the
        // destructor gives back the remaining one.
        object->Release();
        addOn = static_cast<IGenericEditorPluginInterface_zel7a*>(plugIn);
        addOn->Initialize(api.get(), nullptr);
        std::unique_ptr<QWidget> window(addOn->CreateWindow(1, nullptr));
        // Counts descendants at every depth, without the window itself, and before any SetMemAPI:
        // widgets that binding might add would not be included.
        childWidgets = int(window->findChildren<QWidget*>().size());
        windowSize = window->size();
    }
    ~Bench() {
        if (addOn)
            addOn->Release();
    }

    std::unique_ptr<QWidget> openInsertWindow(QPixmap& target) {
        std::unique_ptr<QWidget> window(addOn->CreateWindow(1, nullptr));
        int status = 0;
        addOn->GetEditorExtensions(window.get(), &status)->SetMemAPI(api.get());
        window->render(&target);
        return window;
    }

    std::unique_ptr<QWidget> openPlainWindow(QPixmap& target) const {
        auto window = std::make_unique<QWidget>();
        window->resize(windowSize);
        constexpr int kColumns = 16;
        // Rounds up so that a partly filled last row still gets its height: 40 children give (40 +
        // 15) / 16 = 3 rows.
        const int rows = (childWidgets + kColumns - 1) / kColumns;
        // Integer division could reach 0 when there are more cells than pixels, and an empty
        // widget would not be painted; each cell keeps at least one pixel.
        const int width = qMax(1, windowSize.width() / kColumns);
        const int height = qMax(1, windowSize.height() / rows);
        for (int i = 0; i < childWidgets; ++i) {
            auto* child = new QWidget(window.get());
            // A bare child QWidget draws nothing by itself; filling its background gives it
            // something to paint.
            child->setAutoFillBackground(true);
            child->setGeometry((i % kColumns) * width, (i / kColumns) * height, width, height);
        }
        window->render(&target);
        return window;
    }
};

// Closing the window, and what it leaves for the event loop, is not timed.
void closeUntimed(benchmark::State& state, std::unique_ptr<QWidget>& window) {
    state.PauseTiming();
    // Emptying the caller's pointer here keeps the destruction out of the timed end of its scope.
    window.reset();
    // Deferred deletions are sent explicitly, since processEvents alone does not carry them out
    // when called outside a running event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    state.ResumeTiming();
}

void BM_OpenPlainWindow(benchmark::State& state) {
    Bench& b = guiBenchFixture<Bench>();
    QPixmap target(b.windowSize);
    for (auto _ : state) {
        std::unique_ptr<QWidget> window = b.openPlainWindow(target);
        closeUntimed(state, window);
    }
    state.counters["childWidgets"] = b.childWidgets;
}
BENCHMARK(BM_OpenPlainWindow)->Unit(benchmark::kMillisecond);

void BM_OpenInputInsertWindow(benchmark::State& state) {
    Bench& b = guiBenchFixture<Bench>();
    QPixmap target(b.windowSize);
    for (auto _ : state) {
        std::unique_ptr<QWidget> window = b.openInsertWindow(target);
        closeUntimed(state, window);
    }
    state.counters["childWidgets"] = b.childWidgets;
}
BENCHMARK(BM_OpenInputInsertWindow)->Unit(benchmark::kMillisecond);

// The steps apart, for finding where the time goes.
void BM_InsertWindowCreate(benchmark::State& state) {
    Bench& b = guiBenchFixture<Bench>();
    for (auto _ : state) {
        std::unique_ptr<QWidget> window(b.addOn->CreateWindow(1, nullptr));
        closeUntimed(state, window);
    }
}
BENCHMARK(BM_InsertWindowCreate)->Unit(benchmark::kMillisecond);

void BM_InsertWindowBind(benchmark::State& state) {
    Bench& b = guiBenchFixture<Bench>();
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<QWidget> window(b.addOn->CreateWindow(1, nullptr));
        int status = 0;
        IEditorExtensions_zel7a* extensions = b.addOn->GetEditorExtensions(window.get(), &status);
        // The extensions are looked up before the clock resumes, so SetMemAPI alone is timed.
        state.ResumeTiming();
        extensions->SetMemAPI(b.api.get());
        closeUntimed(state, window);
    }
}
BENCHMARK(BM_InsertWindowBind)->Unit(benchmark::kMillisecond);

void BM_InsertWindowPaint(benchmark::State& state) {
    Bench& b = guiBenchFixture<Bench>();
    QPixmap target(b.windowSize);
    for (auto _ : state) {
        // Creating and binding stay untimed, and the window is new each time, so render always
        // measures a first paint.
        state.PauseTiming();
        std::unique_ptr<QWidget> window(b.addOn->CreateWindow(1, nullptr));
        int status = 0;
        b.addOn->GetEditorExtensions(window.get(), &status)->SetMemAPI(b.api.get());
        state.ResumeTiming();
        window->render(&target);
        closeUntimed(state, window);
    }
}
BENCHMARK(BM_InsertWindowPaint)->Unit(benchmark::kMillisecond);

} // namespace

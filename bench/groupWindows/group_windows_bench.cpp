// Opening the DCA window and painting it the first time, as the host does
// with the built add-on (CreateWindow, GetEditorExtensions, SetMemAPI on the
// console link's memory API, shown), against a reference in the same run:
// a plain window of the same size with as many child widgets, each filling
// its own area. Goal: BM_DcaWindowOpenAndPaint under 100 ms; the ratio to
// BM_PlainWindowOpenAndPaint is the cost of the strips over bare widgets.
#include "memapi/host/EditorPluginInterfaces.h"
#include "bench/GuiBenchFixture.h"
#include "console/link/OrlanIMemAPI.h"

#include <QLibrary>
#include <QPixmap>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct Bench {
    struct Release {
        void operator()(OrlanIMemAPI* api) const { api->Release(); }
    };
    std::unique_ptr<OrlanIMemAPI, Release> api{new OrlanIMemAPI(nullptr, kIMemAPIInterfaceID, false, TimingPolicy())};
    QLibrary library{QStringLiteral(ZEL7A_ADDON_DIR "/libzel7a_masterDCA_addon.so")};
    IGenericEditorPluginInterface_zel7a* addOn = nullptr;
    int childWidgets = 0;
    QSize windowSize;

    Bench() {
        if (!library.load())
            return;
        auto factory = reinterpret_cast<zel7a_factory_fn>(library.resolve(kAddOnFactorySymbol));
        if (!factory)
            return;
        IUnknown* object = factory();
        void* plugIn = nullptr;
        if (object->QueryInterface(kEditorPluginInterfaceID, &plugIn) == 0)
            addOn = static_cast<IGenericEditorPluginInterface_zel7a*>(plugIn);
        object->Release();
        if (!addOn)
            return;
        addOn->Initialize(api.get(), nullptr);
        std::unique_ptr<QWidget> window(open());
        childWidgets = int(window->findChildren<QWidget*>().size());
        windowSize = window->size();
    }
    ~Bench() {
        if (addOn)
            addOn->Release();
    }

    QWidget* open() const {
        int status = 0;
        QWidget* window = addOn->CreateWindow(1, &status);
        if (IEditorExtensions_zel7a* extensions = addOn->GetEditorExtensions(window, &status))
            extensions->SetMemAPI(api.get());
        window->show();
        return window;
    }
};

Bench& bench() {
    return guiBenchFixture<Bench>();
}

void BM_DcaWindowOpenAndPaint(benchmark::State& state) {
    Bench& b = bench();
    if (!b.addOn) {
        state.SkipWithError("the DCA add-on did not load");
        return;
    }
    for (auto _ : state) {
        std::unique_ptr<QWidget> window(b.open());
        const QPixmap painted = window->grab();
        benchmark::DoNotOptimize(painted.cacheKey());
    }
    state.counters["widgets"] = b.childWidgets;
}
BENCHMARK(BM_DcaWindowOpenAndPaint)->Unit(benchmark::kMillisecond);

void BM_PlainWindowOpenAndPaint(benchmark::State& state) {
    Bench& b = bench();
    if (!b.addOn) {
        state.SkipWithError("the DCA add-on did not load");
        return;
    }
    for (auto _ : state) {
        auto window = std::make_unique<QWidget>();
        window->resize(b.windowSize);
        // As many children as the DCA window, in eight columns.
        const int perColumn = (b.childWidgets + 7) / 8;
        for (int i = 0; i < b.childWidgets; ++i) {
            auto* child = new QWidget(window.get());
            child->setAutoFillBackground(true);
            child->setGeometry((i / perColumn) * 39, (i % perColumn) * 263 / perColumn, 36, 263 / perColumn);
        }
        window->show();
        const QPixmap painted = window->grab();
        benchmark::DoNotOptimize(painted.cacheKey());
    }
    state.counters["widgets"] = b.childWidgets;
}
BENCHMARK(BM_PlainWindowOpenAndPaint)->Unit(benchmark::kMillisecond);

} // namespace

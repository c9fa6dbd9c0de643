// Opening a strip window as the host does: the add-on creates it, binds it
// to the console link's memory API and it paints for the first time, then
// it is closed. Goal: each under 100 ms. Reference in the same run: a plain
// window of the same size with as many plain child widgets, made, painted
// and deleted the same way; the ratio is the window's time over it.
#include "memapi/host/EditorPluginInterfaces.h"
#include "bench/GuiBenchFixture.h"
#include "console/link/OrlanIMemAPI.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QPixmap>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct AddOn {
    QLibrary library;
    IGenericEditorPluginInterface_zel7a* plugIn = nullptr;
    // What one window holds, for its reference.
    QSize size;
    int children = 0;

    explicit AddOn(const char* file) : library(QStringLiteral(ZEL7A_ADDON_DIR "/") + QLatin1String(file)) {
        if (!library.load())
            qFatal("%s", qPrintable(library.errorString()));
        auto factory = reinterpret_cast<zel7a_factory_fn>(library.resolve(kAddOnFactorySymbol));
        IUnknown* object = factory();
        void* found = nullptr;
        object->QueryInterface(kEditorPluginInterfaceID, &found);
        object->Release();
        plugIn = static_cast<IGenericEditorPluginInterface_zel7a*>(found);
        plugIn->Initialize(nullptr, nullptr);
    }
    ~AddOn() { plugIn->Release(); }
};

struct Bench {
    struct Release {
        void operator()(OrlanIMemAPI* api) const { api->Release(); }
    };
    std::unique_ptr<OrlanIMemAPI, Release> api{
        new OrlanIMemAPI(nullptr, kIMemAPIInterfaceID, false, TimingPolicy())};
    AddOn stereo{"libzel7a_editor_MainStereo_addon.so"};
    AddOn matrix{"libzel7a_matrix_addon.so"};
};

Bench& bench() {
    return guiBenchFixture<Bench>();
}

// Creates, binds, paints and closes one window of the add-on.
void openPaintClose(AddOn& addOn, IMemAPI* api) {
    int status = 0;
    QWidget* window = addOn.plugIn->CreateWindow(1, &status);
    addOn.plugIn->GetEditorExtensions(window, &status)->SetMemAPI(api);
    QPixmap picture(window->size());
    window->render(&picture);
    benchmark::DoNotOptimize(picture);
    if (addOn.children == 0) {
        addOn.size = window->size();
        addOn.children = int(window->findChildren<QWidget*>().size());
    }
    delete window;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void plainPaintClose(const AddOn& addOn) {
    auto* window = new QWidget;
    window->resize(addOn.size);
    for (int i = 0; i < addOn.children; ++i) {
        auto* child = new QWidget(window);
        child->setGeometry((i * 7) % addOn.size.width(), (i * 13) % addOn.size.height(), 20, 12);
    }
    QPixmap picture(window->size());
    window->render(&picture);
    benchmark::DoNotOptimize(picture);
    delete window;
}

void BM_StereoWindowOpen(benchmark::State& state) {
    Bench& b = bench();
    for (auto _ : state)
        openPaintClose(b.stereo, b.api.get());
    state.counters["children"] = b.stereo.children;
}
BENCHMARK(BM_StereoWindowOpen)->Unit(benchmark::kMillisecond);

void BM_PlainStereoSizedWindow(benchmark::State& state) {
    Bench& b = bench();
    if (b.stereo.children == 0)
        openPaintClose(b.stereo, b.api.get());
    for (auto _ : state)
        plainPaintClose(b.stereo);
}
BENCHMARK(BM_PlainStereoSizedWindow)->Unit(benchmark::kMillisecond);

void BM_MatrixWindowOpen(benchmark::State& state) {
    Bench& b = bench();
    for (auto _ : state)
        openPaintClose(b.matrix, b.api.get());
    state.counters["children"] = b.matrix.children;
}
BENCHMARK(BM_MatrixWindowOpen)->Unit(benchmark::kMillisecond);

void BM_PlainMatrixSizedWindow(benchmark::State& state) {
    Bench& b = bench();
    if (b.matrix.children == 0)
        openPaintClose(b.matrix, b.api.get());
    for (auto _ : state)
        plainPaintClose(b.matrix);
}
BENCHMARK(BM_PlainMatrixSizedWindow)->Unit(benchmark::kMillisecond);

} // namespace

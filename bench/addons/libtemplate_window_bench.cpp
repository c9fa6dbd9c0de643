// Opening the input-channel library window as the host does (CreateWindow, SetMemAPI) and its
// first paint: the file pane's 200 rows and the console pane's 199, bound to the console link's
// memory API made as the host makes it (offline, on the real map). Its reference in the same run, BM_OpenPlainTrees, makes
// two plain QTreeWidgets holding the same texts in a window of the same size and paints them
// once; the ratio of the two is what the rows, their cells and the window's controls cost.
// Goal (chosen): BM_OpenInputChannelWindow within 4x of BM_OpenPlainTrees.
#include "bench/GuiBenchFixture.h"
#include "console/link/OrlanMemAPIFactory_zel7a.h"
#include "memapi/IMemAPI.h"
#include "memapi/host/EditorPluginInterfaces.h"
#include "widgets/controls/CListWidge_zel7a.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPixmap>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

extern "C" IUnknown* zel7a_factory();

namespace {

constexpr int kInputChannelWindow = 4;

IMemAPI* makeMemAPI() {
    IUnknown* factory = MemAPI_Factory();
    void* made = nullptr;
    factory->QueryInterface(kIMemAPIInterfaceID, &made);
    factory->Release();
    return static_cast<IMemAPI*>(made);
}

struct Bench {
    struct Release {
        void operator()(IMemAPI* api) const { api->Release(); }
    };
    // Made as the host makes it: through the console library's factory.
    std::unique_ptr<IMemAPI, Release> api{makeMemAPI()};
    IGenericEditorPluginInterface_zel7a* addOn = nullptr;
    // The texts of both panes, row by row, and the window's size.
    std::vector<std::vector<QStringList>> panes;
    QStringList headers;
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
        for (const char* name : {"cListFile", "cListInternal"}) {
            auto* list = window->findChild<CListWidge_zel7a*>(QLatin1String(name));
            std::vector<QStringList> rows;
            for (int i = 0; i < list->rowCount(); ++i) {
                QStringList texts;
                for (int c = 0; c < list->columnCount(); ++c)
                    texts << list->row(i)->columnText(c, false);
                rows.push_back(texts);
            }
            panes.push_back(rows);
            headers = QStringList();
            for (int c = 0; c < list->columnCount(); ++c)
                headers << list->headerItem()->text(c);
        }
    }
    ~Bench() {
        if (addOn)
            addOn->Release();
    }

    // What the host does to open the window.
    QWidget* open() const {
        QWidget* window = addOn->CreateWindow(kInputChannelWindow, nullptr);
        int status = 0;
        addOn->GetEditorExtensions(window, &status)->SetMemAPI(api.get());
        return window;
    }

    // Two plain trees of the same texts side by side in a window of the same size.
    QWidget* openPlain() const {
        auto* window = new QWidget;
        auto* layout = new QHBoxLayout(window);
        for (const std::vector<QStringList>& rows : panes) {
            auto* tree = new QTreeWidget(window);
            tree->setRootIsDecorated(false);
            tree->setUniformRowHeights(true);
            tree->setHeaderLabels(headers);
            QList<QTreeWidgetItem*> items;
            items.reserve(qsizetype(rows.size()));
            for (const QStringList& texts : rows)
                items.append(new QTreeWidgetItem(texts));
            tree->addTopLevelItems(items);
            layout->addWidget(tree);
        }
        window->resize(windowSize);
        return window;
    }
};

// Closing the window, and what it leaves for the event loop, is not timed.
void closeUntimed(benchmark::State& state, std::unique_ptr<QWidget>& window) {
    state.PauseTiming();
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    state.ResumeTiming();
}

void BM_OpenPlainTrees(benchmark::State& state) {
    Bench& b = guiBenchFixture<Bench>();
    QPixmap target(b.windowSize);
    for (auto _ : state) {
        std::unique_ptr<QWidget> window(b.openPlain());
        window->render(&target);
        closeUntimed(state, window);
    }
    state.counters["rows"] = double(b.panes[0].size() + b.panes[1].size());
}
BENCHMARK(BM_OpenPlainTrees)->Unit(benchmark::kMillisecond);

void BM_OpenInputChannelWindow(benchmark::State& state) {
    Bench& b = guiBenchFixture<Bench>();
    QPixmap target(b.windowSize);
    for (auto _ : state) {
        std::unique_ptr<QWidget> window(b.open());
        window->render(&target);
        closeUntimed(state, window);
    }
    state.counters["rows"] = double(b.panes[0].size() + b.panes[1].size());
}
BENCHMARK(BM_OpenInputChannelWindow)->Unit(benchmark::kMillisecond);

} // namespace

// What the user waits for when a dynamic pop-up of 256 choices opens: the
// choice window made (anew each time, as the pop-up does), shown, one turn of
// the event loop and its first picture; against showing a QMenu of the same
// 256 entries the same way in the same run. Closing either, and deleting the
// choice window, is not timed.
//   Goal: BM_OpenChoiceWindow256 within 2x of BM_ShowMenu256.
#include "bench/GuiBenchFixture.h"
#include "console/link/OrlanIMemAPI.h"
#include "widgets/controls/CPopup_zel7a.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kChoices = 256;
constexpr int kTable = 9001;

QStringList choiceNames() {
    QStringList names;
    for (int i = 0; i < kChoices; ++i)
        names << QStringLiteral("SRC %1").arg(i + 1);
    return names;
}

// The console link's memory API with one more string table of 256 names.
class BenchMemAPI : public OrlanIMemAPI {
public:
    BenchMemAPI() : OrlanIMemAPI(nullptr, kIMemAPIInterfaceID, false, TimingPolicy()) {}
    long MAPI_stringList(int tableId, QStringList* list) override {
        if (tableId != kTable || !list)
            return OrlanIMemAPI::MAPI_stringList(tableId, list);
        *list = choiceNames();
        return kMAPI_OK;
    }
};

struct Bench {
    struct Release {
        void operator()(OrlanIMemAPI* api) const { api->Release(); }
    };
    std::unique_ptr<OrlanIMemAPI, Release> api{new BenchMemAPI};
    QWidget window;
    CPopup_zel7a* popup;
    QMenu* menu;

    Bench() {
        window.resize(200, 100);
        popup = new CPopup_zel7a(&window, "source");
        popup->setGeometry(10, 10, 60, 18);
        popup->m_memAPI = api.get();
        popup->setTableId(kTable);
        popup->setColumnsCount(16);
        menu = new QMenu(&window);
        for (const QString& name : choiceNames())
            menu->addAction(name)->setCheckable(true);
        window.show();
        QCoreApplication::processEvents();
    }
};

Bench& bench() {
    return guiBenchFixture<Bench>();
}

void BM_OpenChoiceWindow256(benchmark::State& state) {
    Bench& b = bench();
    for (auto _ : state) {
        b.popup->dynamicPopup();
        QCoreApplication::processEvents();
        CPopupItem* item = b.popup->PopupItem();
        benchmark::DoNotOptimize(item->grab());
        state.PauseTiming();
        b.popup->cancel();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["choices"] = double(b.popup->labelList().size());
}
BENCHMARK(BM_OpenChoiceWindow256)->Unit(benchmark::kMillisecond);

void BM_ShowMenu256(benchmark::State& state) {
    Bench& b = bench();
    for (auto _ : state) {
        b.menu->popup(b.window.mapToGlobal(QPoint(10, 28)));
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(b.menu->grab());
        state.PauseTiming();
        b.menu->hide();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowMenu256)->Unit(benchmark::kMillisecond);

} // namespace

// Cost of the patch grid and the aux-send column bound to live parameters of
// the console link's memory API. Goals, each against its reference in the
// same run: a plain QWidget of the same size that only fills its area, in
// the same setting as what it is compared with:
//   - BM_GridFullPaint within 4x of BM_PlainFillGrid (a 48 x 48 grid of the
//     input patch in index mode, every cell asked, balls and cursor drawn;
//     both rendered over and over);
//   - BM_AuxSendBurst within 3x of BM_PlainFillAuxShown (24 send changes
//     arriving from memory, then the one background rebuild they coalesce
//     into and the column's render; the plain widget, after the same
//     changes, asks for its repaint and is rendered, as any widget that
//     shows a change does).
// BM_PlainFillAux, the plain fill rendered over and over, shows what the
// same fill costs with nothing happening between two fills.
#include "bench/GuiBenchFixture.h"
#include "console/link/OrlanIMemAPI.h"
#include "console/model/map/MapNumbers.h"
#include "widgets/controls/CCompositeAux_zel7a.h"
#include "widgets/controls/CGrid_zel7a.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace {

constexpr int kCells = 48;
constexpr short kStrip = 3;

QPixmap filled(QSize size, QColor colour) {
    QPixmap image(size);
    image.fill(colour);
    return image;
}

struct Bench {
    struct Release {
        void operator()(OrlanIMemAPI* api) const { api->Release(); }
    };
    std::unique_ptr<OrlanIMemAPI, Release> api{
        new OrlanIMemAPI(nullptr, kIMemAPIInterfaceID, false, TimingPolicy())};
    QWidget gridWindow;
    QWidget auxWindow;
    // The references: widgets that only fill their area.
    QWidget plainGrid;
    QWidget plainAux;
    CGrid_zel7a* grid;
    CCompositeAux_zel7a* aux;

    Bench() {
        grid = new CGrid_zel7a(&gridWindow, "grid");
        grid->setVerCount(kCells);
        grid->setHorCount(kCells);
        grid->setValueAsBitMask(false);
        grid->setBallImg(filled(QSize(9, 9), QColor(0xf0, 0xa0, 0x30)));
        grid->setNamedAddress(QStringLiteral("FEkPatchInInput/kPatchIn"));
        for (short c = 0; c < kCells; ++c)
            api->MAPI_setValue(NSMapModule::kPatchInInput, 0, c, c % 40 + 1, kDirtyMaskAll, 0);
        api->MAPI_bindChildProxies(&gridWindow, 0);
        gridWindow.resize(grid->size());
        gridWindow.show();
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(grid, &enter);

        aux = new CCompositeAux_zel7a(&auxWindow, "aux");
        aux->setNumChildren(24);
        aux->setAddrMode(CCompositeAux_zel7a::eInputs);
        aux->setHeaderHeight(20);
        aux->setThumbImage(filled(QSize(44, 5), QColor(0x4c, 0xd0, 0x8a)));
        aux->setOffPostFader(filled(QSize(44, 5), QColor(0x5a, 0x62, 0x6c)));
        aux->setOffPreFader(filled(QSize(44, 5), QColor(0x7a, 0x66, 0x40)));
        aux->setOnPreFader(filled(QSize(44, 5), QColor(0xf0, 0xa8, 0x30)));
        aux->setThumbNailPostImage(filled(QSize(2, 5), Qt::white));
        aux->setThumbNailPreImage(filled(QSize(2, 5), Qt::white));
        aux->setHeaderList(QStringLiteral("1;3;3;3;3;3"));
        aux->setLayerList(QStringLiteral("33;35;35;35;35;32"));
        aux->setPixmap(filled(QSize(64, 225), QColor(0x2a, 0x2f, 0x35)));
        aux->resize(64, aux->calcHeight());
        aux->setNamedAddress(QStringLiteral("FEkInputToMix/kMix%1Level"));
        aux->ylayout();
        api->MAPI_bindChildProxies(&auxWindow, kStrip);
        auxWindow.resize(aux->size());
        auxWindow.show();
        for (QWidget* plain : {&plainGrid, &plainAux}) {
            plain->setAutoFillBackground(true);
            QPalette colours = plain->palette();
            colours.setColor(QPalette::Window, QColor(0x2a, 0x2f, 0x35));
            plain->setPalette(colours);
        }
        plainGrid.resize(grid->size());
        plainAux.resize(aux->size());
        plainGrid.show();
        plainAux.show();
        QCoreApplication::processEvents();
    }
};

Bench& bench() {
    return guiBenchFixture<Bench>();
}

void BM_PlainFillGrid(benchmark::State& state) {
    Bench& b = bench();
    QPixmap target(b.plainGrid.size());
    for (auto _ : state)
        b.plainGrid.render(&target);
}
BENCHMARK(BM_PlainFillGrid);

void BM_GridFullPaint(benchmark::State& state) {
    Bench& b = bench();
    QPixmap target(b.grid->size());
    for (auto _ : state)
        b.grid->render(&target);
}
BENCHMARK(BM_GridFullPaint);

void BM_PlainFillAux(benchmark::State& state) {
    Bench& b = bench();
    QPixmap target(b.plainAux.size());
    for (auto _ : state)
        b.plainAux.render(&target);
}
BENCHMARK(BM_PlainFillAux);

// What the console changed: every level, without telling anyone yet; then
// what the memory API queued for itself meanwhile runs. None of it is timed.
void changeEveryLevel(Bench& b, int round) {
    IMemAPI* api = b.api.get();
    api->MAPI_suspendNotifications(true);
    for (int s = 0; s < 24; ++s)
        api->MAPI_setValue(NSMapModule::kInputToMix, short(NSMapParam::kInputToMix::kMix1Level + 3 * s),
                           kStrip, (round * 37 + s * 41) % 1024, kDirtyMaskAll, 0);
    api->MAPI_suspendNotifications(false);
    QCoreApplication::processEvents();
}

// Times only what follows each round of changes. The timing is taken by
// hand: pausing and resuming the benchmark's own clock costs about as much
// as the plain fill itself and would be counted on the burst's side alone.
template <class Work> void afterEveryRound(Bench& b, benchmark::State& state, Work work) {
    int round = 0;
    for (auto _ : state) {
        changeEveryLevel(b, ++round);
        const auto start = std::chrono::steady_clock::now();
        work();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

void BM_AuxSendBurst(benchmark::State& state) {
    Bench& b = bench();
    QPixmap target(b.aux->size());
    afterEveryRound(b, state, [&] {
        // The 24 announcements, then the one rebuild their timer runs.
        for (CAuxChild* send : b.aux->sends())
            send->process(nullptr, kProcessRefresh, kProcessKeyObserver);
        b.aux->forceAnUpdate();
        b.aux->render(&target);
    });
}
BENCHMARK(BM_AuxSendBurst)->UseManualTime();

// The burst's reference: the plain widget in the burst's own setting (after
// the same changes, timed the same way) asks for its repaint and is
// rendered. Beyond the fill over and over, it pays for the repaint request
// and for the caches the changes left behind, as the burst does.
void BM_PlainFillAuxShown(benchmark::State& state) {
    Bench& b = bench();
    QPixmap target(b.plainAux.size());
    afterEveryRound(b, state, [&] {
        b.plainAux.update();
        b.plainAux.render(&target);
    });
}
BENCHMARK(BM_PlainFillAuxShown)->UseManualTime();

// Not a goal, but part of the burst: the 72 reads of its 24 sends (level,
// on/off, pre/post) through the memory API.
void BM_AuxSendReads(benchmark::State& state) {
    Bench& b = bench();
    IMemAPI* api = b.api.get();
    int sum = 0;
    afterEveryRound(b, state, [&] {
        for (int s = 0; s < 24; ++s) {
            for (int offset = -2; offset <= 0; ++offset) {
                sum += api->MAPI_getValue(NSMapModule::kInputToMix,
                                          short(NSMapParam::kInputToMix::kMix1Level + 3 * s + offset), kStrip,
                                          false, nullptr);
            }
        }
    });
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_AuxSendReads)->UseManualTime();

// The rebuild alone, as a drag repaints at once.
void BM_AuxRebuild(benchmark::State& state) {
    Bench& b = bench();
    QPixmap target(b.aux->size());
    for (auto _ : state) {
        b.aux->forceAnUpdate();
        b.aux->render(&target);
    }
}
BENCHMARK(BM_AuxRebuild);

} // namespace

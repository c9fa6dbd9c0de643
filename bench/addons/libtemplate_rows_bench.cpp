// One full paint of the scene list's 501 rows: every cell asks its row's slot object through
// the memory API (offline, on the real map), and the picture cells go through the strip cache.
// Goal: BM_PaintSceneRows within 2x of its reference in the same run, BM_PaintPlainTree: a plain
// QTreeWidget of the same size holding the same texts, painted the same way.
#include "addons/libtemplate/CLibTemplateListItem.h"
#include "addons/libtemplate/LibTemplateImages.h"
#include "bench/GuiBenchFixture.h"
#include "console/link/OrlanIMemAPI.h"

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kRows = 501;
constexpr int kRowHeight = 20;

struct Bench {
    struct Release {
        void operator()(OrlanIMemAPI* api) const { api->Release(); }
    };
    std::unique_ptr<OrlanIMemAPI, Release> api{
        new OrlanIMemAPI(nullptr, kIMemAPIInterfaceID, false, TimingPolicy())};
    std::unique_ptr<CListWidge_zel7a> list{new CListWidge_zel7a(nullptr, "scenes")};
    std::unique_ptr<QTreeWidget> plain{new QTreeWidget};
    QImage target;

    Bench() {
        libTemplateImages();
        list->setColTitles(QStringLiteral(
            "No.;TITLE;PROTECT;SEL.,RECALL;INPUT?INPUT PATCH LIBRARY;OUTPUT?OUTPUT PATCH LIBRARY;HA?HA LIBRARY;"
            "COMMENT;TIME STAMP;MIDI EVENT;TX;DELAY TIME;GPI OUT CONTROL,1:2:3:4:5:6:7:8:9:10:11:12;"
            "REMOTE TRANSPORT"));
        list->setColSizes(QStringLiteral(
            "35.3;115.6;55.6;48.6;48.6?140.6:36.3;48.6?140.6:36.3;48.6?140.6:36.3;230.6;130.6;480.6;36.6;"
            "58.6:80.3;20.6:20.6:20.6:20.6:20.6:20.6:20.6:20.6:20.6:20.6:20.6:20.6;50.6:130.6"));
        list->setRowHeight(kRowHeight);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        ConsoleListBinding binding;
        binding.memAPI = api.get();
        binding.setList(list.get());
        binding.populate(0);
        // Every tenth scene holds data, with a title.
        for (int i = 1; i < kRows; i += 10) {
            auto* row = static_cast<CLibTemplateListItem*>(list->row(i));
            row->store();
            row->setColumnText(1, QStringLiteral("Scene %1").arg(i));
        }
        const QSize size(list->header()->length(), list->header()->height() + kRows * kRowHeight);
        list->resize(size);

        // The same texts, one column per data column, the same widths.
        plain->setColumnCount(30);
        plain->setRootIsDecorated(false);
        plain->setUniformRowHeights(true);
        plain->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        plain->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        for (int column = 0; column < 14; ++column) {
            const QStringList parts = list->getSubWidths(column).split(u':', Qt::SkipEmptyParts);
            for (int part = 0; part < parts.size(); ++part)
                plain->setColumnWidth(list->getRealColumn(column, part),
                                      CListWidge_zel7a::partWidth(parts[part], false));
        }
        for (int i = 0; i < kRows; ++i) {
            auto* item = new QTreeWidgetItem(plain.get());
            for (int column = 0; column < 30; ++column)
                item->setText(column, list->row(i)->columnText(column, false));
            item->setSizeHint(0, QSize(-1, kRowHeight));
        }
        plain->resize(size);
        target = QImage(size, QImage::Format_ARGB32_Premultiplied);
    }
};

Bench& bench() {
    return guiBenchFixture<Bench>();
}

void BM_PaintSceneRows(benchmark::State& state) {
    Bench& b = bench();
    for (auto _ : state) {
        b.list->render(&b.target);
        benchmark::DoNotOptimize(b.target.constBits());
    }
}
BENCHMARK(BM_PaintSceneRows)->Unit(benchmark::kMillisecond);

void BM_PaintPlainTree(benchmark::State& state) {
    Bench& b = bench();
    for (auto _ : state) {
        b.plain->render(&b.target);
        benchmark::DoNotOptimize(b.target.constBits());
    }
}
BENCHMARK(BM_PaintPlainTree)->Unit(benchmark::kMillisecond);

} // namespace

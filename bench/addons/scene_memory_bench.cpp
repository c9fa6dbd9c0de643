// Opening Scene Memory and painting it once: the form with its four lists (two console lists of
// 501 scenes, two file lists of 500) set up on a memory API (offline, on the real map), laid
// out and rendered. Reference in the same run, BM_OpenPlainTrees: four plain QTreeWidgets holding
// the same texts in the same columns, made and rendered the same way. The ratio of the two is
// the figure to watch.
#include "addons/libtemplate/CLibTemplateScene.h"
#include "addons/libtemplate/LibTemplateImages.h"
#include "bench/GuiBenchFixture.h"
#include "console/link/OrlanIMemAPI.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kDataColumns = 30;
const QSize kWindow(1200, 700);

struct Texts {
    QList<int> widths;
    QList<QStringList> rows;
};

// The texts and widths a list shows, data column by data column.
Texts textsOf(CListWidge_zel7a* list) {
    Texts out;
    for (int column = 0; column < list->columnCount(); ++column) {
        const QStringList parts = list->getSubWidths(column).split(u':', Qt::SkipEmptyParts);
        for (int part = 0; part < parts.size(); ++part)
            out.widths << (list->isColumnHidden(column) ? 0 : CListWidge_zel7a::partWidth(parts[part], false));
    }
    for (int i = 0; i < list->rowCount(); ++i) {
        QStringList texts;
        for (int column = 0; column < kDataColumns; ++column)
            texts << list->row(i)->columnText(column, false);
        out.rows << texts;
    }
    return out;
}

struct Bench {
    struct Release {
        void operator()(OrlanIMemAPI* api) const { api->Release(); }
    };
    std::unique_ptr<OrlanIMemAPI, Release> api{new OrlanIMemAPI(nullptr, kIMemAPIInterfaceID, false, TimingPolicy())};
    QList<Texts> lists;
    QImage target{kWindow, QImage::Format_ARGB32_Premultiplied};

    Bench() {
        libTemplateImages();
        // Every tenth console scene holds data, with a title.
        CLibTemplateScene probe(nullptr, "SceneWindow");
        setUp(probe);
        for (int i = 1; i < probe.cListInternal->rowCount(); i += 10) {
            CListWidgeItem_zel7a* row = probe.cListInternal->row(i);
            row->store();
            row->setColumnText(1, QStringLiteral("Scene %1").arg(i));
        }
        for (CListWidge_zel7a* list : {probe.cListFile, probe.cListFile2, probe.cListInternal, probe.cListInternal2})
            lists << textsOf(list);
    }
    void setUp(CLibTemplateScene& form) {
        form.goSetupWindow(api.get(), 0, QLatin1String(NSSceneSetup::kFixedTitles),
                           QLatin1String(NSSceneSetup::kScrollingTitles), QLatin1String(NSSceneSetup::kFixedSizes),
                           QLatin1String(NSSceneSetup::kScrollingSizes), false, true);
        form.finishSetup();
    }
};

Bench& bench() {
    return guiBenchFixture<Bench>();
}

void BM_OpenAndPaintSceneMemory(benchmark::State& state) {
    Bench& b = bench();
    for (auto _ : state) {
        CLibTemplateScene form(nullptr, "SceneWindow");
        b.setUp(form);
        form.resize(kWindow);
        form.render(&b.target);
        benchmark::DoNotOptimize(b.target.constBits());
    }
}
BENCHMARK(BM_OpenAndPaintSceneMemory)->Unit(benchmark::kMillisecond);

void BM_OpenPlainTrees(benchmark::State& state) {
    Bench& b = bench();
    for (auto _ : state) {
        QWidget form;
        auto* layout = new QHBoxLayout(&form);
        for (const Texts& texts : b.lists) {
            auto* tree = new QTreeWidget(&form);
            tree->setColumnCount(kDataColumns);
            tree->setRootIsDecorated(false);
            tree->setUniformRowHeights(true);
            for (int column = 0; column < texts.widths.size(); ++column)
                tree->setColumnWidth(column, texts.widths[column]);
            for (const QStringList& row : texts.rows) {
                auto* item = new QTreeWidgetItem(tree);
                for (int column = 0; column < row.size(); ++column)
                    item->setText(column, row[column]);
                item->setSizeHint(0, QSize(-1, 20));
            }
            layout->addWidget(tree);
        }
        form.resize(kWindow);
        form.render(&b.target);
        benchmark::DoNotOptimize(b.target.constBits());
    }
}
BENCHMARK(BM_OpenPlainTrees)->Unit(benchmark::kMillisecond);

} // namespace

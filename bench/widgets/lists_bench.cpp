// Cost of the library list. Goals, each against its reference in the same run:
//   - BM_ListFullRepaint within 2x of BM_PlainTreeFullRepaint (a scene list of 501 rows, the
//     whole list painted; the plain QTreeWidget holds the same rows and texts);
//   - BM_ListPageScroll within 2x of BM_PlainTreePageScroll (one page scrolled and painted);
//   - BM_DragEncodeDecode within 2x of BM_CopyDragBytes (the drag of 100 scene entries encoded
//     and decoded, against copying their bytes once).
#include "widgets/controls/CListWidge_zel7a.h"
#include "widgets/controls/ListDragData.h"

#include <QPixmap>
#include <QScrollBar>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

namespace {

constexpr int kSceneRows = 501;
// Both lists and the pixmaps they are painted into take this size, so a full repaint covers the
// same area on either side of the comparison.
const QSize kListSize(420, 600);
// chosen: a scene entry as the console keeps it is of this order of size.
constexpr int kSceneEntryBytes = 8192;

// Both lists take their texts from here, so they draw the same strings. Row 7 gives "007", "Scene
// 7 title" and "PROT"; row 8 has an empty state column.
QString sceneText(int row, int column) {
    switch (column) {
    case 0:
        return QString::asprintf("%03d", row);
    case 1:
        return QStringLiteral("Scene %1 title").arg(row);
    default:
        return row % 7 == 0 ? QStringLiteral("PROT") : QString();
    }
}

// A scene row answering its texts as a library window's row does.
class SceneRow : public CListWidgeItem_zel7a {
public:
    // The texts are formatted once, here, so that a timed paint reads ready strings and does not
    // pay for building them.
    SceneRow(CListWidge_zel7a* list, int slot) : CListWidgeItem_zel7a(slot, list), m_slot(slot) {
        for (int c = 0; c < 3; ++c)
            m_texts[c] = sceneText(slot, c);
        // The row enters itself into the list, which is why SceneList can drop the pointer that
        // new returns.
        list->insertItem(this);
    }
    // Orders by slot whatever the column or direction. The cast needs every other row to be a
    // SceneRow too, which holds because SceneList adds nothing else.
    int compare(QTreeWidgetItem* other, int, bool) const override {
        return m_slot - static_cast<SceneRow*>(other)->m_slot;
    }
    int libSlotNumber() override { return m_slot; }
    void setSecondColumnNumber(int) override {}
    // The bounds check guards the three-element array; a column outside 0 to 2 reads as empty
    // text.
    QString columnText(int column, bool) override {
        return column >= 0 && column < 3 ? m_texts[column] : QString();
    }
    QPixmap columnPixmap(int, bool) override { return QPixmap(); }
    bool getLibBuffer(QByteArray&) override { return false; }
    void setLibBuffer(const QByteArray&) override {}
    bool getLibBufferAll(QByteArray&) override { return false; }
    void setLibBufferAll(const QByteArray&) override {}
    bool getLibBufferPlugin(int, QByteArray&) override { return false; }
    void setLibBufferPlugin(int, const QByteArray&) override {}
    bool columnIsText(int, bool) override { return true; }
    void setColumnValue(int, int, int) override {}
    void setColumnText(int, const QString&) override {}
    QString store() override { return {}; }
    QString recall() override { return {}; }
    QString clear() override { return {}; }
    void undo() override {}
    QString protect() override { return {}; }
    bool isReadOnly() override { return false; }
    // Must stay the same rule as the "PROT" text in sceneText, so that a row's state and its text
    // agree.
    bool isProtected() override { return m_slot % 7 == 0; }
    bool isValid() override { return true; }
    bool hasUndo() override { return false; }
    IMemAPI* memAPI() override { return nullptr; }
    void clearUndo() override {}
    QString libraryName() override { return QStringLiteral("Scene"); }

private:
    int m_slot;
    QString m_texts[3];
};

struct SceneList {
    CListWidge_zel7a list{nullptr, "scenes"};
    SceneList() {
        list.resize(kListSize);
        list.setColTitles(QStringLiteral("No.;TITLE;STATE"));
        // The number before each dot matches the plain tree's column width: 48, 250 and 80.
        list.setColSizes(QStringLiteral("48.3;250.6;80.3"));
        for (int i = 0; i < kSceneRows; ++i)
            new SceneRow(&list, i);
        list.verticalScrollBar()->setValue(kSceneRows * 24 / 2);
    }
};

struct PlainTree {
    QTreeWidget tree;
    PlainTree() {
        tree.resize(kListSize);
        tree.setColumnCount(3);
        tree.setHeaderLabels({QStringLiteral("No."), QStringLiteral("TITLE"), QStringLiteral("STATE")});
        tree.setRootIsDecorated(false);
        tree.setUniformRowHeights(true);
        // Makes the bar count pixels, which the arithmetic with 24-pixel rows below relies on.
        tree.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        tree.setColumnWidth(0, 48);
        tree.setColumnWidth(1, 250);
        tree.setColumnWidth(2, 80);
        for (int i = 0; i < kSceneRows; ++i) {
            auto* item = new QTreeWidgetItem(&tree);
            for (int c = 0; c < 3; ++c)
                item->setText(c, sceneText(i, c));
            // Asks for rows 24 pixels high, the height that the scroll position below is computed
            // with.
            item->setSizeHint(0, QSize(-1, 24));
        }
        tree.verticalScrollBar()->setValue(kSceneRows * 24 / 2);
    }
};

// render() paints the widget and its children into the pixmap without a window on screen. The
// pixmap is made before the loop, so its allocation is not timed.
void fullRepaint(benchmark::State& state, QWidget& widget) {
    QPixmap target(kListSize);
    for (auto _ : state) {
        widget.render(&target);
        benchmark::DoNotOptimize(target);
    }
}

// Renders the viewport alone, so headers and scroll bars stay out of the measurement.
void pageScroll(benchmark::State& state, QAbstractItemView& view) {
    QPixmap target(kListSize);
    QScrollBar* bar = view.verticalScrollBar();
    const int page = view.viewport()->height();
    int direction = 1;
    for (auto _ : state) {
        // Turns round before a step would leave the range. With a page of 500 and a maximum of
        // 1200 the bar goes 0, 500, 1000, then back to 500 and 0.
        if (bar->value() + direction * page > bar->maximum() || bar->value() + direction * page < 0)
            direction = -direction;
        bar->setValue(bar->value() + direction * page);
        view.viewport()->render(&target);
        benchmark::DoNotOptimize(target);
    }
}

void BM_PlainTreeFullRepaint(benchmark::State& state) {
    PlainTree t;
    fullRepaint(state, t.tree);
}
BENCHMARK(BM_PlainTreeFullRepaint);

void BM_ListFullRepaint(benchmark::State& state) {
    // The rows are built before the state loop, so filling the list is not part of the result.
    SceneList s;
    fullRepaint(state, s.list);
}
BENCHMARK(BM_ListFullRepaint);

void BM_PlainTreePageScroll(benchmark::State& state) {
    PlainTree t;
    pageScroll(state, t.tree);
}
BENCHMARK(BM_PlainTreePageScroll);

void BM_ListPageScroll(benchmark::State& state) {
    SceneList s;
    pageScroll(state, s.list);
}
BENCHMARK(BM_ListPageScroll);

QList<QByteArray> sceneDrag() {
    QList<int> slotNumbers;
    QList<QByteArray> records;
    for (int i = 0; i < 100; ++i) {
        slotNumbers.append(i + 1);
        records.append(QByteArray(kSceneEntryBytes, char(i)));
    }
    // The identity record goes first, which makes 101 records for 100 entries.
    records.prepend(NSListDrag::identityRecord(slotNumbers));
    return records;
}

void BM_CopyDragBytes(benchmark::State& state) {
    const QList<QByteArray> records = sceneDrag();
    for (auto _ : state) {
        QByteArray all;
        // Reserves 827392 bytes up front so that the appends need not reallocate and each byte is
        // copied once. The 101st share is the room for the identity record.
        all.reserve(101 * kSceneEntryBytes);
        for (const QByteArray& r : records)
            all.append(r);
        benchmark::DoNotOptimize(all.data());
    }
}
BENCHMARK(BM_CopyDragBytes);

void BM_DragEncodeDecode(benchmark::State& state) {
    const QList<QByteArray> records = sceneDrag();
    for (auto _ : state) {
        const QByteArray encoded = NSListDrag::encode(records);
        // A new list in each round, so decode starts from an empty one and its allocations are
        // timed as well.
        QList<QByteArray> decoded;
        NSListDrag::decode(encoded, &decoded);
        benchmark::DoNotOptimize(decoded.size());
    }
}
BENCHMARK(BM_DragEncodeDecode);

} // namespace

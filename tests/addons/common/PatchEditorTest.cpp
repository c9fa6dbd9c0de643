// The insert patch editor: its layout with and without corner and row
// header, the headers following the scroll position, the filler following
// the horizontal scroll bar, slot indicators, and the row headers' labels and
// name binding, on the console link's memory API over the real map.
#include "addons/common/CPatchEditor.h"
#include "memapi/TNameObserver_zel7a.h"
#include "tests/support/TouchDrag.h"
#include "tests/support/link/LinkMemAPI.h"
#include "widgets/controls/CGrid_zel7a.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/CNameEditor_zel7a.h"
#include "widgets/controls/StateDisplayWidget_zel7a.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <gtest/gtest.h>

using namespace link_test;

namespace {

// No images in this binary: the names stand for present elements, and the
// editor sizes what it can from the grid.
CPatchEditor* makeEditor(QWidget* site, bool withRowHeader, NS_Utilities::CGridLayout_zel7a* header) {
    return new CPatchEditor(site, "editor", QStringLiteral("FEkPatchInInsertInput/kPatchIn"), 39, 156,
                            withRowHeader ? "corner.png" : nullptr, "columns.png",
                            withRowHeader ? "rows.png" : nullptr, "ball.png", "2224", nullptr, header,
                            nullptr, 0);
}

TEST(PatchEditor, WithoutCornerAndRowHeaderStacksTheColumnHeaderOverTheGrid) {
    QWidget site;
    new QHBoxLayout(&site);
    CPatchEditor* editor = makeEditor(&site, false, nullptr);
    auto* layout = qobject_cast<QGridLayout*>(editor->baseFrame()->layout());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->columnCount(), 1);
    EXPECT_EQ(editor->rowHeader(), nullptr);
    EXPECT_EQ(editor->filler(), nullptr);
    ASSERT_NE(editor->columnHeader(), nullptr);
    EXPECT_EQ(layout->itemAtPosition(0, 0)->widget()->isAncestorOf(editor->columnHeader()), true);
    EXPECT_EQ(layout->itemAtPosition(1, 0)->widget(), editor->scrollView());
    // The grid: rows down, one value per row, a wider line after every fourth.
    CGrid_zel7a* grid = editor->grid();
    EXPECT_EQ(grid->rows(), 39);
    EXPECT_EQ(grid->cols(), 156);
    EXPECT_EQ(grid->orientation(), CGrid_zel7a::ChannelsDown);
    EXPECT_FALSE(grid->valueAsBitMask());
    EXPECT_EQ(grid->gridHeight(2), 2);
    EXPECT_EQ(grid->gridHeight(3), 4);
    EXPECT_EQ(grid->gridHeight(7), 4);
    EXPECT_EQ(grid->focusPolicy(), Qt::ClickFocus);

    editor->columnHeader()->move(0, 3);
    editor->scroll(40, 26);
    EXPECT_EQ(editor->columnHeader()->pos(), QPoint(-40, 3));
}

TEST(PatchEditor, HeadersFollowTheScrollPositionAndTheFillerTheBar) {
    QWidget site;
    new QHBoxLayout(&site);
    outputPatchRowHeader header(nullptr, &site, QPoint(-1, 0), 0, 39, 1, 2, 2, true, QPoint(1, 5));
    CPatchEditor* editor = makeEditor(&site, true, &header);
    ASSERT_NE(editor->rowHeader(), nullptr);
    ASSERT_NE(editor->filler(), nullptr);
    site.resize(400, 300);
    site.show();
    QApplication::processEvents();
    QScrollArea* view = editor->scrollView();
    view->horizontalScrollBar()->setValue(40);
    view->verticalScrollBar()->setValue(26);
    QApplication::processEvents();
    EXPECT_EQ(editor->columnHeader()->x(), -40);
    EXPECT_EQ(editor->rowHeader()->y(), -26);
    EXPECT_EQ(editor->rowHeader()->x(), -1);
    EXPECT_TRUE(editor->filler()->isVisible());

    // Wide enough for every column: the bar goes, and the filler with it.
    site.resize(editor->grid()->width() + 300, 300);
    QApplication::processEvents();
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(editor->filler()->isVisible());
    site.resize(400, 300);
    QApplication::processEvents();
    EXPECT_TRUE(editor->filler()->isVisible());
}

TEST(PatchEditor, SlotIndicatorsSitOnTheColumnHeaderOnly) {
    QWidget site;
    new QHBoxLayout(&site);
    CPatchEditor* editor = makeEditor(&site, false, nullptr);
    StateDisplayWidget_zel7a* slot = editor->addSlotIndicator("slots.png", 3, QPoint(348, 2), QString());
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->objectName(), QStringLiteral("slot_label"));
    EXPECT_EQ(slot->parentWidget(), editor->columnHeader());
    EXPECT_EQ(slot->pos(), QPoint(348, 2));
    EXPECT_EQ(slot->nSubImages(), 3);

    CPatchEditor bare(&site, "bare", QString(), 4, 4, nullptr, nullptr, nullptr, nullptr, "", "", nullptr,
                      nullptr, 1);
    const int before = int(site.findChildren<StateDisplayWidget_zel7a*>().size());
    EXPECT_EQ(bare.addSlotIndicator("slots.png", 3, QPoint(), QString()), nullptr);
    EXPECT_EQ(int(site.findChildren<StateDisplayWidget_zel7a*>().size()), before);
}

TEST(PatchEditor, OutputRowHeaderLabelsTheBusesAndBindsTheirNamesOnce) {
    MemAPIPtr api = makeMemAPI();
    QWidget site;
    new QHBoxLayout(&site);
    outputPatchRowHeader header(nullptr, &site, QPoint(-1, 0), 0, 39, 1, 2, 2, true, QPoint(1, 5));
    CPatchEditor* editor = makeEditor(&site, true, &header);
    const QList<QWidget*> cells = site.findChildren<QWidget*>(QStringLiteral("baseFrameOut"));
    ASSERT_EQ(cells.size(), 39);
    const struct {
        int row;
        const char* label;
        QColor colour;
    } rows[] = {{0, "MIX 1", QColor(255, 150, 0)},        {8, "MIX 9", QColor(255, 150, 0)},
                {9, "MIX10", QColor(255, 150, 0)},        {24, "MTRX 1", QColor(255, 150, 0)},
                {32, "ST AL", QColor(255, 150, 0)},       {35, "ST BR", QColor(255, 150, 0)},
                {36, "MONITOR L", QColor(255, 255, 255)}, {38, "MONITOR C", QColor(255, 255, 255)}};
    for (const auto& r : rows) {
        auto* label = cells[r.row]->findChild<CLabelDisplay_zel7a*>(QStringLiteral("chDisplay"));
        EXPECT_EQ(label->text(), QString::fromLatin1(r.label)) << r.row;
        EXPECT_EQ(label->palette().color(QPalette::WindowText), r.colour) << r.row;
    }
    // Every fourth cell a wider gap, as the grid's rows.
    EXPECT_EQ(cells[1]->y() - cells[0]->y(), cells[5]->y() - cells[4]->y());
    EXPECT_EQ(cells[4]->y() - cells[3]->y(), cells[1]->y() - cells[0]->y() + 2);

    editor->bindRowHeaders(api.get(), true);
    EXPECT_EQ(header.memAPI(), nullptr) << "an input binding leaves an output header alone";
    for (int i = 0; i < 2; ++i)
        editor->bindRowHeaders(api.get(), false);
    const struct {
        int row;
        const char* address;
    } names[] = {{0, "00kNameMixModule/kNameShort"},
                 {23, "17kNameMixModule/kNameShort"},
                 {24, "00kNameMatrixModule/kNameShort"},
                 {35, "03kNameStereoOutModule/kNameShort"}};
    for (const auto& n : names) {
        auto* name = cells[n.row]->findChild<CNameEditor_zel7a*>();
        const auto observers = name->findChildren<TNameObserver_zel7a*>();
        ASSERT_EQ(observers.size(), 1) << n.row;
        EXPECT_EQ(observers[0]->namedAddress(), QString::fromLatin1(n.address)) << n.row;
    }
    for (int row = 36; row < 39; ++row) {
        auto* name = cells[row]->findChild<CNameEditor_zel7a*>();
        EXPECT_TRUE(name->isReadOnly()) << row;
        EXPECT_EQ(name->findChild<TNameObserver_zel7a*>(), nullptr) << row;
    }
}

// Two fingers pan the grid's view from the grid, which leaves them the touch; a widget on the grid
// that keeps the touch starts no pan: the pan is recognised from what the viewport itself receives.
TEST(PatchEditor, TwoFingersPanFromTheViewOnlyNotFromAWidgetKeepingTheTouch) {
    QWidget site;
    new QHBoxLayout(&site);
    CPatchEditor* editor = makeEditor(&site, false, nullptr);
    site.resize(300, 200);
    site.show();
    QApplication::processEvents();
    QScrollArea* view = editor->scrollView();
    QScrollBar* bar = view->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);

    auto* taker = new touch_test::TouchTaker(editor->grid());
    taker->setGeometry(0, 0, 80, 40);
    taker->show();
    touch_test::twoFingerDrag(taker, QPoint(10, 20), QPoint(-60, 0));
    EXPECT_GT(taker->touches, 0);
    EXPECT_EQ(bar->value(), 0);

    // The grid itself leaves the touch to its view, which pans.
    touch_test::twoFingerDrag(editor->grid(), QPoint(120, 100), QPoint(-60, 0));
    EXPECT_GT(bar->value(), 0);
}

} // namespace

// Two panes of a library window (a file's list and the console's) over real gate library
// slots, with a drag from the one hovering over a row of the other. Screenshots are saved as
// test artefacts; run once more with QT_SCALE_FACTOR=2 the same window is drawn with the same
// logical geometry.
#include "tests/widgets/lists/ListTestSupport.h"

#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTest>

using namespace list_test;

namespace {

int scale() {
    return qApp->devicePixelRatio() > 1.5 ? 2 : 1;
}

class ListGallery : public ListFixture {
protected:
    CListWidge_zel7a* pane(const char* name) {
        auto* list = new CListWidge_zel7a(&window, name);
        list->setColTitles(QStringLiteral("No.;TITLE;STATE"));
        list->setColSizes(QStringLiteral("44.3;150.6;60.3"));
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setContentType(kLibraryGate);
        list->setFrameShape(QFrame::NoFrame);
        list->setColourTitleTxt(QColor(17, 22, 38)); // as the library windows' forms set it
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        return list;
    }
    QWidget window;
};

TEST_F(ListGallery, TwoPanesAndADropMarker) {
    window.setWindowTitle(QStringLiteral("Gate Library"));
    QPalette colours = window.palette();
    colours.setColor(QPalette::Window, QColor(0x20, 0x24, 0x28));
    colours.setColor(QPalette::WindowText, QColor(0xd8, 0xdc, 0xe0));
    window.setPalette(colours);
    window.setAutoFillBackground(true);
    auto* grid = new QGridLayout(&window);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(10);
    grid->addWidget(new QLabel(QStringLiteral("Library file"), &window), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Console"), &window), 0, 1);
    CListWidge_zel7a* file = pane("file");
    CListWidge_zel7a* console = pane("console");
    file->oppositeList = console;
    console->oppositeList = file;
    grid->addWidget(file, 1, 0);
    grid->addWidget(console, 1, 1);
    window.setFixedSize(8 + 280 + 10 + 280 + 8, 330);

    auto left = fill(*file, 12, 8);
    const char* names[] = {"Vocal gate", "Kick",    "Snare top", "Toms",
                           "Overheads",  "Bass DI", "Guitar",    "Keys"};
    for (int i = 0; i < 8; ++i)
        left[size_t(i)]->setColumnText(1, QString::fromLatin1(names[i]));
    left[1]->protect();
    std::vector<SlotRow*> right;
    for (int i = 0; i < 12; ++i)
        right.push_back(new SlotRow(console, api.get(), kLibraryGate, firstFree + 20 + i));
    for (int i = 0; i < 12; ++i)
        if (i % 3 == 0) {
            right[size_t(i)]->store();
            right[size_t(i)]->setColumnText(1, QStringLiteral("Console %1").arg(i + 1));
        } else if (right[size_t(i)]->isValid()) {
            right[size_t(i)]->clear();
        }

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    left[2]->setSelected(true);
    left[3]->setSelected(true);
    Qt::DropAction action;
    std::unique_ptr<CListWidgeDrag> data(file->makeDrag(&action));
    ASSERT_NE(data, nullptr);
    const QRect target = console->visualItemRect(right[4]);
    QDragEnterEvent enter(target.center(), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(console->viewport(), &enter);
    QDragMoveEvent move(target.center(), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    move.setDropAction(Qt::CopyAction);
    QCoreApplication::sendEvent(console->viewport(), &move);
    ASSERT_EQ(right[4]->dragLocation(), CListWidgeItem_zel7a::DragReplace);

    EXPECT_EQ(window.size(), QSize(586, 330)); // the same logical geometry at either scale
    const QImage shot = window.grab().toImage();
    ASSERT_TRUE(shot.save(artefact(QStringLiteral("widgets_list_panes@%1x.png").arg(scale()))));
    EXPECT_DOUBLE_EQ(shot.devicePixelRatio(), double(scale()));

    // The replace marker: a triangle in the selected background at the right of column 0.
    const QPoint marker = console->viewport()->mapTo(
        &window, QPoint(target.left() + console->columnWidth(0) - 5, target.center().y()));
    EXPECT_EQ(shot.pixelColor(marker * scale()), right[4]->selBack);
    // A selected row of the file pane in the selected colours, an unselected one in its own.
    const QPoint selectedCell =
        file->viewport()->mapTo(&window, file->visualItemRect(left[2]).topLeft() + QPoint(60, 3));
    EXPECT_EQ(shot.pixelColor(selectedCell * scale()), file->colSelectBack());
    const QPoint plainCell =
        file->viewport()->mapTo(&window, file->visualItemRect(left[5]).topLeft() + QPoint(60, 3));
    EXPECT_EQ(shot.pixelColor(plainCell * scale()), left[5]->normBack);
    // The header in its title colour.
    const QPoint head = file->header()->mapTo(&window, QPoint(30, 3));
    EXPECT_EQ(shot.pixelColor(head * scale()), file->colTitle());
    // Every column of these sizes has a divider at its right edge, in the border colour.
    const QPoint divider = file->header()->mapTo(&window, QPoint(file->columnWidth(0) - 1, 10));
    EXPECT_EQ(shot.pixelColor(divider * scale()), file->colTitleBorder());

    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(console->viewport(), &leave);
    EXPECT_EQ(right[4]->dragLocation(), CListWidgeItem_zel7a::DragNone);
}

} // namespace

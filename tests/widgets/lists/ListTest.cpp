// The library list driven as a user and a library window drive it, over real library slots of
// the console link's memory API: columns, drag and drop by hand-made drag events on the
// viewport, the library operations with their questions, navigation and the number editor.
#include "tests/support/EventLoopWait.h"
#include "tests/widgets/lists/ListTestSupport.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/CNameEditor_zel7a.h"
#include "widgets/controls/CPopup_zel7a.h"
#include "widgets/controls/ControlsCommon.h"
#include "widgets/controls/ListDragData.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace list_test;

namespace {

// ---------------------------------------------------------------- columns

TEST(ListColumns, SizesGiveWidthsAndFlags) {
    CListWidge_zel7a list(nullptr, "list");
    // Semicolons separate columns. The whole number is the width in pixels and the digit after the
    // point carries flags: 3 centres the title and draws a divider, 6 draws the divider only. It
    // is not a fraction, so 115.6 stays 115 wide.
    list.setColSizes(QStringLiteral("35.3;115.6"));
    ASSERT_EQ(list.columnCount(), 2);
    EXPECT_EQ(list.columnWidth(0), 35);
    EXPECT_EQ(list.columnWidth(1), 115);
    EXPECT_TRUE(list.TitleCentred(0, 0));
    EXPECT_TRUE(list.ColumnDivide(0));
    EXPECT_TRUE(list.ColumnDivide(1));
    EXPECT_FALSE(list.TitleCentred(1, 0));
    EXPECT_EQ(list.getTitleWidth(1), 115);
}

TEST(ListColumns, RealColumnsFollowTheSizesWhenTheyChange) {
    CListWidge_zel7a list(nullptr, "list");
    // Colons split one column into parts, and real columns count parts across the list. Column 2
    // comes after 1 + 3 parts, so it starts at real column 4, and column 1 is 20 + 30 + 40 = 90
    // wide.
    list.setColSizes(QStringLiteral("10;20:30:40;5"));
    EXPECT_EQ(list.getRealColumn(2, 0), 4);
    EXPECT_EQ(list.getRealColumn(1, 2), 3);
    EXPECT_EQ(list.columnWidth(1), 90);
    // With the parts gone the same column starts at 2. A count kept from the earlier sizes would
    // still answer 4.
    list.setColSizes(QStringLiteral("10;20;5"));
    EXPECT_EQ(list.getRealColumn(2, 0), 2);
    EXPECT_EQ(list.columnWidth(1), 20);
}

TEST(ListColumns, ExpandedPartsWidenTheirColumn) {
    CListWidge_zel7a list(nullptr, "list");
    // A question mark gives a part two widths, collapsed and expanded. Collapsed the column is 48
    // + 36 = 84, expanded 140 + 36 = 176; expanding part 0 leaves part 1 alone.
    list.setColSizes(QStringLiteral("48.6?140.6:36.3"));
    EXPECT_EQ(list.columnWidth(0), 84);
    list.setExpanded(0, 0, true);
    EXPECT_TRUE(list.getExpanded(0, 0));
    EXPECT_FALSE(list.getExpanded(0, 1));
    EXPECT_EQ(list.columnWidth(0), 176);
    EXPECT_TRUE(list.TitleCentred(0, 1)); // the part's own flag
}

TEST(ListColumns, TitlesSplitIntoUpperAndLowerLines) {
    CListWidge_zel7a list(nullptr, "list");
    // A comma parts the upper line from the lower; a title without one is a lower line only.
    // Colons give each part its own text and a question mark an expanded wording. A part or column
    // past the end reads as an empty string, not as an error.
    list.setColTitles(QStringLiteral("SEL.,RECALL;TITLE;INPUT?INPUT PATCH LIBRARY;GPI OUT CONTROL,1:2:3"));
    struct Case {
        int column, sub;
        bool lower;
        const char* text;
    };
    const Case cases[] = {{0, 0, true, "RECALL"}, {0, 0, false, "SEL."}, {1, 0, true, "TITLE"},
                          {1, 0, false, ""},      {2, 0, true, "INPUT"}, {3, 0, false, "GPI OUT CONTROL"},
                          {3, 2, true, "3"},      {3, 5, true, ""},      {9, 0, true, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(list.getColumnText(c.column, c.sub, c.lower), QString::fromLatin1(c.text))
            << c.column << "/" << c.sub << "/" << c.lower;
    list.setExpanded(2, 0, true);
    EXPECT_EQ(list.getColumnText(2, 0, true), QStringLiteral("INPUT PATCH LIBRARY"));
}

TEST(ListColumns, MissingTitlesAndSizesGiveNewColumns) {
    CListWidge_zel7a list(nullptr, "list");
    list.setColTitles(QStringLiteral("A;B;C"));
    // The longer of the two lists decides the column count: three titles with one size still make
    // three columns, and the ones without a size have no sub-widths or flags.
    list.setColSizes(QStringLiteral("30"));
    ASSERT_EQ(list.columnCount(), 3);
    EXPECT_EQ(list.columnWidth(0), 30);
    EXPECT_EQ(list.getSubWidths(2), QString());
    EXPECT_FALSE(list.TitleCentred(2, 0));
    list.setColTitles(QStringLiteral("A"));
    // Now the sizes are the longer list. The count drops from three to two, and the column without
    // a title is called "New Column" and not left with the old "B".
    list.setColSizes(QStringLiteral("30;40"));
    ASSERT_EQ(list.columnCount(), 2);
    EXPECT_EQ(list.headerItem()->text(1), QStringLiteral("New Column"));
    EXPECT_EQ(list.columnWidth(1), 40);
}

TEST(ListColumns, DefaultLook) {
    CListWidge_zel7a list(nullptr, "list");
    EXPECT_EQ(list.colTitle(), QColor(197, 198, 254));
    EXPECT_EQ(list.colNormText(), QColor(184, 208, 254));
    EXPECT_EQ(list.colSelectBack(), QColor(184, 208, 254));
    EXPECT_EQ(list.colSelectText(), QColor(17, 22, 38));
    EXPECT_EQ(list.colHoriLines(), QColor(35, 43, 102));
    EXPECT_EQ(list.iRowHeight(), 24);
    EXPECT_FALSE(list.rootIsDecorated());
    EXPECT_EQ(list.verticalScrollMode(), QAbstractItemView::ScrollPerPixel);
    // Going through property() and setProperty() proves the look is exposed to Qt's property
    // system under these names, which is how forms and style sheets reach it. Renaming one would
    // compile and still break them.
    EXPECT_EQ(list.property("colTitleBorder").value<QColor>(), QColor(Qt::black));
    EXPECT_TRUE(list.setProperty("iRowHeight", 18));
    EXPECT_EQ(list.iRowHeight(), 18);
}

// ---------------------------------------------------------------- a shown list

class ListWindow : public ListFixture {
protected:
    void SetUp() override {
        // The base fixture goes first because the list's rows are later built on the memory API it
        // provides.
        ListFixture::SetUp();
        window.resize(420, 360);
        list = makeList(window);
    }
    // The list of a window: its columns, selection mode and content, filling the window.
    static CListWidge_zel7a* makeList(QWidget& window) {
        // The layout makes the list follow the window, which the resize test depends on: it
        // resizes only the window. The window owns both layout and list.
        auto* layout = new QHBoxLayout(&window);
        auto* made = new CListWidge_zel7a(&window, "list");
        layout->addWidget(made);
        made->setColTitles(QStringLiteral("No.;TITLE;STATE"));
        made->setColSizes(QStringLiteral("40.3;150.6;60.3"));
        made->setSelectionMode(QAbstractItemView::ExtendedSelection);
        made->setContentType(kLibraryGate);
        return made;
    }
    void TearDown() override {
        // The rows go before the memory API that holds their slots.
        delete list;
        // The list was a child of the window. Deleting it removes it from its parent, so the
        // window's own destructor will not delete it a second time, and the null keeps a stale
        // pointer from being used.
        list = nullptr;
        ListFixture::TearDown();
    }
    void show() {
        window.show();
        // Row positions are only dependable once the window is really on screen, so tests that aim
        // events at rows call this first. Inside a helper a failed ASSERT returns from the helper
        // alone.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void select(std::initializer_list<int> indices) {
        // Clearing first makes the selection exactly the given rows, whatever an earlier step left
        // selected.
        list->clearSelection();
        for (int i : indices)
            list->row(i)->setSelected(true);
    }
    // Where the pointer is over a row: in its upper band, lower band or middle.
    enum Band { Upper, Middle, Lower };
    QPoint at(int index, Band band) const {
        // The outer bands are hit two pixels inside the row's edges, so the point still belongs to
        // this row and not to its neighbour. The row must be scrolled into view for the position
        // to mean anything.
        const QRect r = list->visualItemRect(list->row(index));
        const int y = band == Upper ? r.top() + 2 : band == Lower ? r.bottom() - 2 : r.center().y();
        return QPoint(r.left() + 20, y);
    }
    // A drag moved over the row, then dropped there.
    void dropOn(const QMimeData* data, int index, Band band, Qt::DropAction action = Qt::MoveAction) {
        // The events are sent straight to the viewport in the order Qt delivers them, with no real
        // drag loop running. The constructor takes the possible actions; setDropAction names the
        // chosen one, which the drop then acts on.
        QDragEnterEvent enter(at(index, band), action, data, Qt::LeftButton, Qt::NoModifier);
        enter.setDropAction(action);
        QCoreApplication::sendEvent(list->viewport(), &enter);
        QDragMoveEvent move(at(index, band), action, data, Qt::LeftButton, Qt::NoModifier);
        move.setDropAction(action);
        QCoreApplication::sendEvent(list->viewport(), &move);
        QDropEvent drop(at(index, band), action, data, Qt::LeftButton, Qt::NoModifier);
        drop.setDropAction(action);
        QCoreApplication::sendEvent(list->viewport(), &drop);
    }
    std::unique_ptr<CListWidgeDrag> drag(Qt::DropAction* action = nullptr) {
        // Starting from IgnoreAction makes an action that makeDrag leaves unset visible to the
        // test. No QDrag takes over the data here, so the returned pointer has to own it.
        Qt::DropAction a = Qt::IgnoreAction;
        std::unique_ptr<CListWidgeDrag> d(list->makeDrag(&a));
        if (action != nullptr)
            *action = a;
        return d;
    }

    QWidget window;
    CListWidge_zel7a* list = nullptr;
};

// ---------------------------------------------------------------- drag and drop

using ListDrops = ListWindow;

TEST_F(ListDrops, MovingRowsTwoAndThreeAfterRowSix) {
    auto rows = fill(*list, 9, 9);
    show();
    select({1, 2});
    Qt::DropAction action;
    auto data = drag(&action);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(action, Qt::MoveAction);
    EXPECT_EQ(list->dragStartItem(), rows[1]);
    // The action and the band together choose the operation: a move dropped in a lower band
    // inserts after the row. Rows 4 to 6 close up by two places and the dragged pair takes places
    // 5 and 6.
    dropOn(data.get(), 5, Lower);
    EXPECT_EQ(titles(rows), QStringList({"1", "4", "5", "6", "2", "3", "7", "8", "9"}));
    // The row objects stay where they are and only their contents move. The selection follows the
    // contents, so the two rows now holding "2" and "3" are selected.
    EXPECT_TRUE(rows[4]->isSelected());
    EXPECT_TRUE(rows[5]->isSelected());
    EXPECT_EQ(list->dropTargetItem(), nullptr);
    EXPECT_EQ(list->dragStartItem(), nullptr);
    EXPECT_TRUE(prompts.boxes.isEmpty());
}

TEST_F(ListDrops, MovingRowsSevenAndEightBeforeRowThree) {
    auto rows = fill(*list, 9, 9);
    show();
    select({6, 7});
    auto data = drag();
    ASSERT_NE(data, nullptr);
    // Moving upwards shifts the other way: the contents of rows 3 to 6 go down two places and the
    // pair lands in places 3 and 4.
    dropOn(data.get(), 2, Upper);
    EXPECT_EQ(titles(rows), QStringList({"1", "2", "7", "8", "3", "4", "5", "6", "9"}));
}

TEST_F(ListDrops, InsertingSeparatedRowsIsRefused) {
    auto rows = fill(*list, 9, 9);
    show();
    // Indices 2 and 4 leave a gap at 3, and an insert needs one unbroken block. The refusal must
    // come before a row is changed, with a single error box.
    select({2, 4});
    auto data = drag();
    ASSERT_NE(data, nullptr);
    dropOn(data.get(), 6, Lower);
    EXPECT_EQ(titles(rows), QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    ASSERT_EQ(prompts.boxes.size(), 1);
    EXPECT_EQ(prompts.boxes[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(prompts.boxes[0].text,
              QStringLiteral("Unsupported Operation: Separated rows cannot be inserted."));
}

TEST_F(ListDrops, AnInsertOverAProtectedRowChangesNoRow) {
    auto rows = fill(*list, 9, 9);
    show();
    // This row is neither dragged nor dropped on. It lies between the source and the target,
    // though, and the insert would shift its contents, so the whole span from index 1 to 5 has to
    // be checked before the first write.
    rows[4]->protect();
    ASSERT_TRUE(rows[4]->isProtected());
    select({1, 2});
    auto data = drag();
    ASSERT_NE(data, nullptr);
    // Setting up the rows may have written to them already. Zeroing the counters just before the
    // drop makes them count only what the drop does, so even a write that is later put back would
    // show.
    for (SlotRow* r : rows)
        r->bufferWrites = 0;
    dropOn(data.get(), 5, Lower);
    EXPECT_EQ(titles(rows), QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    for (SlotRow* r : rows)
        EXPECT_EQ(r->bufferWrites, 0) << r->libSlotNumber();
    EXPECT_TRUE(rows[4]->isProtected());
    ASSERT_EQ(prompts.boxes.size(), 1);
    EXPECT_EQ(prompts.boxes[0].text, QString::asprintf("(%d) Is Read only or Protected", firstFree + 4));
}

TEST_F(ListDrops, ReplacingAProtectedRowIsRefusedWithItsNumber) {
    auto rows = fill(*list, 6, 6);
    show();
    rows[4]->protect();
    select({0, 1});
    auto data = drag();
    // Two rows copied onto index 3 cover 3 and 4, and 4 is protected. The message names that row's
    // slot, and index 3 stays unwritten too: the copy is all or nothing.
    dropOn(data.get(), 3, Middle, Qt::CopyAction);
    EXPECT_EQ(titles(rows), QStringList({"1", "2", "3", "4", "5", "6"}));
    ASSERT_EQ(prompts.texts(),
              QStringList({QString::asprintf("(%d) Is Read only or Protected", firstFree + 4)}));
}

TEST_F(ListDrops, ADropFromTheOtherPaneCopiesAndArrivesUnprotected) {
    auto rows = fill(*list, 4, 0);
    CListWidge_zel7a other(nullptr, "other");
    other.setContentType(kLibraryGate);
    other.setSelectionMode(QAbstractItemView::ExtendedSelection);
    std::vector<SlotRow*> source;
    // The other pane uses slots 20 further on, so neither list shows a slot of the other and a
    // change can only come from the drop.
    for (int i = 0; i < 3; ++i)
        source.push_back(new SlotRow(&other, api.get(), kLibraryGate, firstFree + 20 + i));
    source[0]->store();
    source[0]->setColumnText(1, QStringLiteral("A"));
    source[0]->protect();
    // The initial memory may already hold something in this slot, and the test needs an empty row
    // between two filled ones.
    if (source[1]->isValid())
        source[1]->clear();
    source[2]->store();
    source[2]->setColumnText(1, QStringLiteral("C"));
    rows[1]->store();
    rows[1]->setColumnText(1, QStringLiteral("old"));
    for (SlotRow* r : source)
        r->setSelected(true);
    show();
    Qt::DropAction action;
    std::unique_ptr<CListWidgeDrag> data(other.makeDrag(&action));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(action, Qt::CopyAction); // a protected row is among them
    // A copy does not insert, even in the upper band: it replaces rows from the target on. The
    // empty source row empties its target as well, which is why "old" becomes "-".
    dropOn(data.get(), 0, Upper, Qt::CopyAction);
    EXPECT_EQ(titles(rows), QStringList({"A", "-", "C", "-"}));
    // Contents and title are copied but the protection is not, and the source keeps its own.
    EXPECT_FALSE(rows[0]->isProtected());
    EXPECT_TRUE(source[0]->isProtected());
}

TEST_F(ListDrops, TooManyRowsForTheListAsksAndDropsTheRest) {
    auto rows = fill(*list, 5, 5);
    show();
    // With this preference on, a store normally asks for every row. The single question expected
    // below shows that agreeing to the overflow is enough for this drop.
    prefs.values.insert(kPrefConfirmLibraryStore, true);
    select({0, 1, 2});
    auto data = drag();
    prompts.answers = {QMessageBox::Yes};
    // From index 3 of five rows there is room for two. The contents "1" and "2" are stored there
    // and "3" is dropped.
    dropOn(data.get(), 3, Middle, Qt::CopyAction);
    EXPECT_EQ(prompts.texts(), QStringList({QStringLiteral("Too many rows are selected. \nStore anyway?")}));
    EXPECT_EQ(prompts.boxes[0].caption, QStringLiteral("Confirmation"));
    EXPECT_EQ(prompts.boxes[0].defaultButton, QMessageBox::No);
    EXPECT_EQ(titles(rows), QStringList({"1", "2", "3", "1", "2"}));
}

// One damaged drag. The flag chooses the class that carries the bytes, since a list tells its own
// drags from foreign ones by more than the bytes.
struct BadData {
    const char* name;
    QByteArray bytes;
    bool fromThisList;
};

class ListBadDrops : public ListWindow, public ::testing::WithParamInterface<int> {};

TEST_P(ListBadDrops, ChangeNothing) {
    auto rows = fill(*list, 6, 6);
    show();
    select({1, 2});
    auto good = drag();
    ASSERT_NE(good, nullptr);
    const QByteArray encoded = good->data(list->dragType());
    // QByteArray shares its data until written to. The write below detaches this copy, so the
    // valid bytes remain intact for the other cases.
    QByteArray negative = encoded;
    negative[0] = char(0xFF); // a length read as negative
    const BadData cases[] = {
        {"truncated", encoded.left(encoded.size() - 3), true},
        {"negative length", negative, true},
        {"a count past the end", QByteArray::fromHex("0000000800000001"), true},
        {"identities that do not match", NSListDrag::encode({NSListDrag::identityRecord({1, 2, 3}), "ab"}),
         true},
        {"foreign", encoded, false},
    };
    const BadData& c = cases[GetParam()];
    SCOPED_TRACE(c.name);
    std::unique_ptr<QMimeData> data;
    if (c.fromThisList) {
        // The drag object really comes from this list and only its bytes are replaced. A refusal
        // can therefore only be due to the damaged data, not to the origin.
        data.reset(new CListWidgeDrag(list, list->contentType(), {}));
        data->setData(list->dragType(), c.bytes);
    } else {
        // The bytes are valid this time and the class is not the list's own, so it is the origin
        // that makes the list refuse them.
        data.reset(new QMimeData); // as a drag from another program arrives
        data->setData(list->dragType(), c.bytes);
    }
    // The lower band with a move tries the insert path and the middle with a copy the replace
    // path; each has to refuse by itself.
    for (const Band band : {Lower, Middle})
        dropOn(data.get(), 4, band, band == Middle ? Qt::CopyAction : Qt::MoveAction);
    EXPECT_EQ(titles(rows), QStringList({"1", "2", "3", "4", "5", "6"}));
    // A refused drop still has to end the drag: no target is remembered and no marker is left
    // painted on the row.
    EXPECT_EQ(list->dropTargetItem(), nullptr);
    EXPECT_EQ(rows[4]->dragLocation(), CListWidgeItem_zel7a::DragNone);
}

// Range leaves out its end, so this runs cases 0 to 4, one for each entry of the array in the
// test. A case added there runs only if the end is raised with it.
INSTANTIATE_TEST_SUITE_P(Cases, ListBadDrops, ::testing::Range(0, 5));

TEST_F(ListDrops, ARecordTheSlotRefusesLeavesItsRowAsItWas) {
    auto rows = fill(*list, 6, 6);
    show();
    select({0});
    // The identity names a real slot and there is one record for it, so the data passes the list's
    // own checks. Only the slot can find that the record is unusable, and the target must still
    // hold its old contents afterwards.
    CListWidgeDrag data(list, list->contentType(),
                        {NSListDrag::identityRecord({firstFree}), QByteArray("not a library entry")});
    dropOn(&data, 4, Middle, Qt::CopyAction);
    EXPECT_EQ(titles(rows), QStringList({"1", "2", "3", "4", "5", "6"}));
}

TEST_F(ListDrops, ADragOfAnotherKindIsNotEntered) {
    auto rows = fill(*list, 3, 3);
    show();
    select({0});
    auto data = drag();
    CListWidge_zel7a other(nullptr, "other");
    // The drag type string contains the content type's number, so lists of different libraries
    // offer and look for different types. Refusing at the enter event means no later step has to
    // compare kinds.
    other.setContentType(kLibraryComp);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&other, &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_EQ(list->dragType(), QStringLiteral("orv3_type:%1").arg(int(kLibraryGate)));
}

TEST_F(ListDrops, MarkersFollowThePointer) {
    auto rows = fill(*list, 6, 6);
    show();
    select({0});
    auto data = drag();
    QDragEnterEvent enter(at(3, Upper), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    // Sends moves only, after the one enter event above, so marks from the previous position have
    // to be cleared by the move itself.
    auto moveTo = [&](int index, Band band) {
        QDragMoveEvent move(at(index, band), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        move.setDropAction(Qt::MoveAction);
        QCoreApplication::sendEvent(list->viewport(), &move);
        return move.isAccepted();
    };
    EXPECT_TRUE(moveTo(3, Upper));
    // An insert position lies between two rows, so both get a mark: before on the lower row, after
    // on the upper. Going to the middle must take the neighbour's mark away again.
    EXPECT_EQ(rows[3]->dragLocation(), CListWidgeItem_zel7a::DragInsertBefore);
    EXPECT_EQ(rows[2]->dragLocation(), CListWidgeItem_zel7a::DragInsertAfter);
    EXPECT_TRUE(moveTo(3, Middle));
    EXPECT_EQ(rows[3]->dragLocation(), CListWidgeItem_zel7a::DragReplace);
    EXPECT_EQ(rows[2]->dragLocation(), CListWidgeItem_zel7a::DragNone);
    EXPECT_TRUE(moveTo(5, Lower)); // the last row: marked alone
    EXPECT_EQ(rows[5]->dragLocation(), CListWidgeItem_zel7a::DragInsertAfter);
    EXPECT_EQ(list->dropNeighbourItem(), nullptr);
    // Even when the move is refused, the marker of the previous target has to go, or the list
    // would show a drop position that no longer applies.
    EXPECT_FALSE(moveTo(0, Middle)); // the drag's own start row takes no drop
    EXPECT_EQ(rows[5]->dragLocation(), CListWidgeItem_zel7a::DragNone);
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(list->viewport(), &leave);
    EXPECT_EQ(list->dropTargetItem(), nullptr);
}

TEST_F(ListDrops, ProtectedRowsAndForbiddenMovesDragAsCopies) {
    auto rows = fill(*list, 4, 4);
    show();
    rows[1]->protect();
    // One protected row in the selection is enough to turn the whole drag into a copy, as a move
    // would have to empty that row.
    select({0, 1});
    Qt::DropAction action;
    auto data = drag(&action);
    EXPECT_EQ(action, Qt::CopyAction);
    // This row is unprotected, so the second copy result comes from the forbidden move alone.
    select({2});
    list->setDragMoveAllowed(false);
    data = drag(&action);
    EXPECT_EQ(action, Qt::CopyAction);
}

TEST_F(ListDrops, EdgeOfTheViewScrollsWhileADragHovers) {
    TimingPolicy quick = NSControls::timing();
    // A short interval keeps the test quick. The timing is shared by the controls, not owned by
    // this list, which is why the default policy is set again at the end.
    quick.listAutoScrollMs = 5;
    NSControls::setTiming(quick);
    // Forty rows of 24 pixels are 960 pixels in a window 360 high, enough to scroll 80 pixels down
    // and 40 back.
    fill(*list, 40, 0);
    show();
    const QRect view = list->viewport()->geometry();
    list->doMyAutoScroll(QPoint(view.center().x(), view.bottom() - 2));
    EXPECT_TRUE(list->isAutoScrolling());
    ASSERT_TRUE(test_support::processUntil([&] { return list->contentsY() >= 80; }));
    // Above the rows the drag is over the header, which hands it to the list.
    const int down = list->contentsY();
    const QPoint overHeader = list->header()->mapFrom(list, QPoint(view.center().x(), view.top() - 10));
    select({0});
    auto data = drag();
    ASSERT_NE(data, nullptr);
    QDragEnterEvent enter(overHeader, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->header(), &enter);
    QDragMoveEvent move(overHeader, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->header(), &move);
    EXPECT_TRUE(list->isAutoScrolling());
    ASSERT_TRUE(test_support::processUntil([&] { return list->contentsY() <= down - 40; }));
    // Leaving must stop the timer; otherwise the list would go on scrolling with no drag over it.
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(list->header(), &leave);
    EXPECT_FALSE(list->isAutoScrolling());
    list->doMyAutoScroll(QPoint(0, 0));
    EXPECT_FALSE(list->isAutoScrolling());
    NSControls::setTiming(TimingPolicy());
}

// ---------------------------------------------------------------- library operations

class ListOperations : public ListWindow {
protected:
    void SetUp() override {
        ListWindow::SetUp();
        // The loop variable is a reference to the pointer, so the new buttons land in the array.
        // The order is store, recall, clear, undo, protect, and later tests use these indices. The
        // window owns the buttons.
        for (COnOffButton_zel7a*& b : buttons)
            b = new COnOffButton_zel7a(&window, "button");
        list->setStore(buttons[0]);
        list->setRecall(buttons[1]);
        list->setClear(buttons[2]);
        list->setUndo(buttons[3]);
        list->setProtect(buttons[4]);
    }
    COnOffButton_zel7a* buttons[5] = {};
};

TEST_F(ListOperations, StoreAsksForEveryRowAndNoSkipsOnlyThatRow) {
    auto rows = fill(*list, 4, 0);
    prefs.values.insert(kPrefConfirmLibraryStore, true);
    select({0, 1, 2});
    QSignalSpy stored(list, &CListWidge_zel7a::stored);
    // The answers are used up one per box, in order. "No" in the middle shows that a refusal skips
    // one row and does not end the walk.
    prompts.answers = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Yes};
    list->Store();
    QStringList asked;
    for (int i = 0; i < 3; ++i)
        asked << QString::asprintf("Store to Gate Library #%03d?", firstFree + i);
    EXPECT_EQ(prompts.texts(), asked);
    for (const Prompts::Box& b : prompts.boxes) {
        EXPECT_EQ(b.caption, QStringLiteral("Confirmation"));
        EXPECT_EQ(b.defaultButton, QMessageBox::No);
    }
    EXPECT_TRUE(rows[0]->isValid());
    EXPECT_FALSE(rows[1]->isValid());
    EXPECT_TRUE(rows[2]->isValid());
    EXPECT_FALSE(rows[3]->isValid());
    // The signal counts rows actually stored, so the skipped one is missing. The progress dialog
    // is given one step more than the three selected rows.
    EXPECT_EQ(stored.count(), 2);
    EXPECT_EQ(prompts.lastCancelText, QStringLiteral("Stop"));
    EXPECT_EQ(prompts.lastSteps, 4);
}

TEST_F(ListOperations, StoreWithoutThePreferenceAsksNothingAndStopEndsTheWalk) {
    auto rows = fill(*list, 4, 0);
    select({0, 1, 2, 3});
    // The signal comes before its row is written. Cancelling there lets that row finish, and the
    // cancel takes effect before the next one, so a slot is not left half stored.
    QObject::connect(list, &CListWidge_zel7a::storing, list, [&](CListWidgeItem* r) {
        if (r == rows[1] && prompts.lastDialog)
            prompts.lastDialog->cancel();
    });
    list->Store();
    EXPECT_TRUE(prompts.boxes.isEmpty());
    EXPECT_TRUE(rows[0]->isValid());
    EXPECT_TRUE(rows[1]->isValid()); // the row under way is finished
    EXPECT_FALSE(rows[2]->isValid());
    EXPECT_FALSE(rows[3]->isValid());
}

TEST_F(ListOperations, AClearTheSlotRefusesIsReportedNotPassedOver) {
    // A preset of the library cannot be written: its refusal is shown.
    auto* preset = new SlotRow(list, api.get(), kLibraryGate, 1);
    ASSERT_TRUE(preset->isReadOnly());
    if (!preset->isValid())
        GTEST_SKIP() << "the initial memory holds no preset";
    preset->setSelected(true);
    // One answer for the question whether to clear. The second box is the slot's own error, and
    // the row must still be valid after it.
    prompts.answers = {QMessageBox::Yes};
    list->Clear();
    EXPECT_TRUE(preset->isValid());
    ASSERT_EQ(prompts.boxes.size(), 2);
    EXPECT_EQ(prompts.boxes[1].icon, QMessageBox::Critical);
    EXPECT_EQ(prompts.boxes[1].caption, QStringLiteral("Error"));
    EXPECT_FALSE(prompts.boxes[1].text.isEmpty());
}

TEST_F(ListOperations, ProtectMakesAMixedSelectionProtectedAndTogglesAUniformOne) {
    auto rows = fill(*list, 2, 2);
    rows[0]->protect();
    select({0, 1});
    // A single unprotected row in the selection makes this protect them all. Only when they are
    // all protected does the next call take the protection off.
    list->Protect();
    EXPECT_TRUE(rows[0]->isProtected());
    EXPECT_TRUE(rows[1]->isProtected());
    list->Protect();
    EXPECT_FALSE(rows[0]->isProtected());
    EXPECT_FALSE(rows[1]->isProtected());
}

TEST_F(ListOperations, RecallTakesTheValidRowOfTheSelection) {
    auto rows = fill(*list, 2, 0);
    rows[1]->store();
    ASSERT_FALSE(rows[0]->isValid());
    select({0, 1});
    // Recall needs exactly one valid row, not exactly one selected row. The empty one is passed
    // over, so the question and the recall both go to row 1.
    EXPECT_TRUE(buttons[1]->isEnabled());
    EXPECT_TRUE(buttons[1]->isChecked());
    prefs.values.insert(kPrefConfirmLibraryRecall, true);
    prompts.answers = {QMessageBox::Yes};
    list->Recall();
    EXPECT_EQ(prompts.texts(),
              QStringList({QString::asprintf("Recall from Gate Library #%03d?", firstFree + 1)}));
    EXPECT_EQ(rows[0]->recalls, 0);
    EXPECT_EQ(rows[1]->recalls, 1);
    // Emitting the signal by hand makes the list work out its buttons again, now with recall
    // forbidden.
    list->setRecallAllowed(false);
    emit list->selectionChanged();
    EXPECT_FALSE(buttons[1]->isEnabled());
}

TEST_F(ListOperations, ARefusingStoreGuardDropsNoUndoData) {
    // Stands in for a window that forbids storing. It records how many rows it was shown, which
    // proves it was asked with the whole selection.
    struct Refuse : CListWidge_zel7a::StoreAllowPred {
        int asked = 0;
        bool isAllowed(QList<QTreeWidgetItem*>& rows) override {
            asked = int(rows.size());
            return false;
        }
    };
    auto rows = fill(*list, 2, 2);
    rows[0]->setColumnText(1, QStringLiteral("renamed"));
    ASSERT_TRUE(rows[0]->hasUndo());
    auto* guard = new Refuse;
    list->setStoreAllowPred(guard);
    select({0, 1});
    list->Store();
    EXPECT_EQ(guard->asked, 2);
    // The guard has to be asked before old undo data is discarded. In the opposite order a refused
    // store would still cost the user the undo of the rename. No progress dialog may open either.
    EXPECT_TRUE(rows[0]->hasUndo());
    EXPECT_EQ(prompts.dialogs, 0);
    list->setStoreAllowPred(nullptr);
    list->Store();
    EXPECT_EQ(prompts.dialogs, 1);
}

TEST_F(ListOperations, ButtonsFollowTheSelection) {
    auto rows = fill(*list, 3, 2);
    rows[1]->protect();
    select({0});
    EXPECT_TRUE(buttons[0]->isEnabled());
    EXPECT_TRUE(buttons[2]->isEnabled());
    EXPECT_TRUE(buttons[4]->isEnabled());
    EXPECT_FALSE(buttons[4]->isChecked());
    select({0, 1});
    EXPECT_FALSE(buttons[0]->isEnabled()); // a protected row: never offered
    EXPECT_FALSE(buttons[2]->isEnabled());
    EXPECT_FALSE(buttons[1]->isEnabled()); // two valid rows
    select({1});
    EXPECT_TRUE(buttons[4]->isChecked());
    select({2});
    EXPECT_TRUE(buttons[0]->isEnabled());
    EXPECT_FALSE(buttons[2]->isEnabled()); // nothing to clear
    EXPECT_FALSE(buttons[4]->isEnabled());
    // While an editor is open the buttons stay off whatever is selected, so that no operation runs
    // on a row being edited.
    list->setEditing(true);
    emit list->selectionChanged();
    for (COnOffButton_zel7a* b : buttons)
        EXPECT_FALSE(b->isEnabled());
}

TEST_F(ListOperations, ClearAsksAlwaysAndUndoBringsBothPanesBack) {
    auto rows = fill(*list, 3, 3);
    CListWidge_zel7a opposite(nullptr, "opposite");
    // A row in the other pane with undo data of its own, to see that a clear here discards it: one
    // undo step covers both panes, so older data must not mix with it.
    auto* far = new SlotRow(&opposite, api.get(), kLibraryGate, firstFree + 30);
    far->store();
    far->setColumnText(1, QStringLiteral("far"));
    list->oppositeList = &opposite;
    select({0, 2});
    list->Clear(); // No
    EXPECT_EQ(prompts.texts(), QStringList({QStringLiteral("Are you sure you want to clear selection?")}));
    EXPECT_TRUE(rows[0]->isValid());
    prompts.answers = {QMessageBox::Yes};
    // Both rows are cleared after one question; unlike storing, clearing asks for the selection as
    // a whole and without a preference set.
    list->Clear();
    EXPECT_EQ(titles(rows), QStringList({"-", "2", "-"}));
    EXPECT_FALSE(far->hasUndo()); // the other pane's undo went first
    EXPECT_TRUE(list->isUndoAvailable(true));
    EXPECT_TRUE(buttons[3]->isEnabled());
    list->Undo(true);
    EXPECT_EQ(titles(rows), QStringList({"1", "2", "3"}));
}

// The Undo button's answer is kept as the slots' undo lists change, whoever changes them: this
// list, another window's list over the same slots, the opposite pane, the memory API; a row that
// hides or goes counts no more. It is always the answer a walk over the rows gives, and the
// list asks no row for it.
TEST_F(ListOperations, TheUndoAnswerIsKeptAsEverySlotChangesAndAsksNoRow) {
    auto rows = fill(*list, 4, 2);
    CListWidge_zel7a other(nullptr, "other window");
    auto others = fill(other, 4, 0);
    CListWidge_zel7a opposite(nullptr, "opposite");
    std::vector<SlotRow*> far = {new SlotRow(&opposite, api.get(), kLibraryGate, firstFree + 30)};
    // Leaves this row with no undo data, so the opposite pane starts out answering no.
    far[0]->clearUndo();
    list->oppositeList = &opposite;
    // The reference answer: it asks each visible row directly. That raises the rows' undoAsks
    // counters, so it may only run after the count has been compared.
    const auto walked = [](CListWidge_zel7a& l) {
        for (int i = 0; i < l.rowCount(); ++i)
            if (auto* r = static_cast<SlotRow*>(l.row(i)); !r->isHidden() && r->hasUndo())
                return true;
        return false;
    };
    const auto asks = [&] {
        int n = 0;
        for (const auto* group : {&rows, &others, &far})
            for (SlotRow* r : *group)
                n += r->undoAsks;
        return n;
    };
    // The steps build on each other and their order matters. The hidden row still holds its undo
    // data, for example, which is why showing it again brings the answer back without a new store.
    const struct {
        const char* step;
        std::function<void()> run;
        bool own, withOpposite;
    } steps[] = {
        {"nothing done", [] {}, false, false},
        {"a store here", [&] { rows[2]->store(); }, true, true},
        {"its row hidden", [&] { rows[2]->setHidden(true); }, false, false},
        {"shown again", [&] { rows[2]->setHidden(false); }, true, true},
        {"cleared by the memory API", [&] { rows[2]->slot()->setProperty("lib_clear_undo", true); }, false,
         false},
        {"a store in the other window, on a slot this list shows", [&] { others[3]->store(); }, true, true},
        {"the other window clears its undo", [&] { other.goClearAllUndo(false); }, false, false},
        {"a clear in the opposite pane", [&] { far[0]->clear(); }, false, true},
        {"this list clears both panes", [&] { list->goClearAllUndo(true); }, false, false},
        {"a row that held undo goes",
         [&] {
             // The pointer is taken out of the vector straight after the delete, because the
             // counting and walking that follow go through the vector. From here on the indices
             // are one lower: rows[1] used to be rows[2].
             rows[0]->store();
             delete rows[0];
             rows.erase(rows.begin());
         },
         false, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.run();
        const int before = asks();
        const bool own = list->isUndoAvailable(false);
        const bool withOpposite = list->isUndoAvailable(true);
        // Equal counts mean the list answered from what it keeps, without calling a row.
        EXPECT_EQ(asks(), before);
        EXPECT_EQ(own, s.own);
        EXPECT_EQ(withOpposite, s.withOpposite);
        EXPECT_EQ(own, walked(*list));
        EXPECT_EQ(withOpposite, own || walked(opposite));
    }
    // The button follows the answer.
    rows[1]->store();
    emit list->selectionChanged();
    EXPECT_TRUE(buttons[3]->isEnabled());
}

// ---------------------------------------------------------------- navigation

class ListNavigation : public ListWindow {
protected:
    void SetUp() override {
        ListWindow::SetUp();
        // The rows go in before the window is shown, so the first layout already has the fillers
        // to centre with.
        real = fillCentred(*list);
        show();
        list->setFocus();
    }
    // Eight real rows between 50 fillers above and 50 below, the selection centred between them.
    std::vector<SlotRow*> fillCentred(CListWidge_zel7a& l) {
        l.setSelectionMode(QAbstractItemView::SingleSelection);
        l.setDoCentreSel(true);
        // Fillers have no memory API. Slot number -1 marks those above and 10000 those below, and
        // the resize test tells the two groups apart by the sign.
        for (int i = 0; i < 50; ++i)
            new SlotRow(&l, nullptr, kLibraryGate, -1);
        std::vector<SlotRow*> rows = fill(l, 8, 8);
        for (int i = 0; i < 50; ++i)
            new SlotRow(&l, nullptr, kLibraryGate, 10000);
        return rows;
    }
    // Null stands for no selection and for more than one row alike, so comparing with a row also
    // proves that it is the only one selected.
    CListWidgeItem_zel7a* selected() const {
        const auto rows = list->selectedRows();
        return rows.size() == 1 ? rows.first() : nullptr;
    }
    std::vector<SlotRow*> real;
};

TEST_F(ListNavigation, AFillerLeadsToTheNearestRealRow) {
    // Row 3 is one of the fillers above, so the first real row is the nearest; three from the end
    // is one of those below, which leads back to the last real row.
    list->scrollToNextNotDummy(list->row(3));
    EXPECT_EQ(selected(), real.front());
    list->scrollToNextNotDummy(list->row(list->rowCount() - 3));
    EXPECT_EQ(selected(), real.back());
    // the real row sits in the middle of the view
    const QRect r = list->visualItemRect(real.back());
    EXPECT_LE(qAbs(r.center().y() - list->visibleHeight() / 2), list->iRowHeight());
}

// However a list is resized (taller, shorter, narrower, to the same size), it shows what its new
// height asks for, as if it had been made at it: half a view of fillers on each side of the real
// rows, no more and no fewer, every column as wide as set, and the selected row in the middle of
// the view.
TEST_F(ListNavigation, AResizedListShowsWhatItsNewHeightAsksFor) {
    QTest::keyClick(list, Qt::Key_Home);
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(selected(), real[1]);
    // The pairs follow one another from a starting size of 420 by 360. They include a repeated
    // size and jumps in both directions, since state left over from the previous height would show
    // up there.
    const QSize sizes[] = {{420, 640}, {420, 200}, {300, 215}, {520, 480},
                           {520, 480}, {520, 330}, {420, 900}};
    for (const QSize& size : sizes) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        window.resize(size);
        ASSERT_TRUE(test_support::processUntil([&] { return window.size() == size; }));
        QCoreApplication::processEvents();
        // Whole-number division at each step: a view of 480 pixels with rows of 24 has 20 rows and
        // wants 10 fillers on each side.
        const int half = list->visibleHeight() / list->iRowHeight() / 2;
        QList<bool> hidden, expected;
        int above = 0, below = 0;
        for (int i = 0; i < list->rowCount(); ++i) {
            CListWidgeItem_zel7a* r = list->row(i);
            hidden.append(r->isHidden());
            // The counters advance only for fillers, because && skips its right side for real
            // rows. Each group is numbered from its own top, and numbers from half upwards should
            // be hidden.
            expected.append(r->isFiller() && (r->libSlotNumber() < 0 ? above++ : below++) >= half);
        }
        EXPECT_EQ(hidden, expected);
        EXPECT_EQ(list->columnWidth(0), 40);
        EXPECT_EQ(list->columnWidth(1), 150);
        EXPECT_EQ(list->columnWidth(2), 60);
        ASSERT_EQ(selected(), real[1]);
        // The view moves by whole rows: the row's top stands within a row of the middle.
        EXPECT_LT(qAbs(list->visualItemRect(real[1]).top() - list->visibleHeight() / 2), list->iRowHeight());
    }
}

TEST_F(ListNavigation, AClickOnAFillerNeverReachesTheList) {
    // The list opens centred on the real rows. Scrolling to the top brings a filler under the
    // mouse, and the check that row 0 is not hidden makes sure the click really hits one.
    list->verticalScrollBar()->setValue(0);
    QSignalSpy clicks(list, &QTreeWidget::itemClicked);
    const QRect filler = list->visualItemRect(list->row(0));
    ASSERT_FALSE(list->row(0)->isHidden());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, filler.center());
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(selected(), nullptr);
}

TEST_F(ListNavigation, KeysStayOnRealRows) {
    QTest::keyClick(list, Qt::Key_Home);
    EXPECT_EQ(selected(), real.front());
    QTest::keyClick(list, Qt::Key_Up); // the filler above: swallowed
    EXPECT_EQ(selected(), real.front());
    // More pages than eight real rows need, so the selection has to stop at the last one and not
    // run into the fillers below.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(list, Qt::Key_PageDown);
    EXPECT_EQ(selected(), real.back());
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(selected(), real.back());
    QTest::keyClick(list, Qt::Key_PageUp);
    // Which row a page up reaches depends on the height of the view, so only a single, real row is
    // required.
    ASSERT_NE(selected(), nullptr);
    EXPECT_FALSE(selected()->isFiller());
    QTest::keyClick(list, Qt::Key_End);
    EXPECT_EQ(selected(), real.back());
}

TEST_F(ListNavigation, TheWheelMovesTheSelectionOneRow) {
    QTest::keyClick(list, Qt::Key_Home);
    // An angle delta of -120 is one notch of an ordinary wheel towards the user. It moves the
    // selection, not just the view, because the selected row is kept centred.
    QWheelEvent down(QPointF(20, 20), list->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(),
                     QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(list->viewport(), &down);
    EXPECT_EQ(selected(), real[1]);
}

TEST_F(ListNavigation, LosingTheFocusHidesTheSelectionAndRegainingItRestoresIt) {
    auto* elsewhere = new QLineEdit(&window);
    window.layout()->addWidget(elsewhere);
    elsewhere->show();
    // Qt gives keyboard focus only within the active window, so the window is made active before
    // the focus is moved. The waits that follow let the focus change arrive.
    QApplication::setActiveWindow(&window);
    list->setFocus();
    ASSERT_TRUE(test_support::processUntil([&] { return list->hasFocus(); }));
    QTest::keyClick(list, Qt::Key_Home);
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(selected(), real[1]);
    elsewhere->setFocus();
    ASSERT_TRUE(test_support::processUntil([&] { return elsewhere->hasFocus(); }));
    // The selection is hidden, not lost: only one of two panes should show one at a time. The row
    // itself has to be remembered, as regaining the focus selects it again.
    EXPECT_EQ(selected(), nullptr);
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test_support::processUntil([&] { return list->hasFocus(); }));
    EXPECT_EQ(selected(), real[1]);
}

TEST_F(ListWindow, LosingTheFocusHidesTheSelection) {
    auto rows = fill(*list, 5, 5);
    auto* elsewhere = new QLineEdit(&window);
    window.layout()->addWidget(elsewhere);
    show();
    QApplication::setActiveWindow(&window);
    list->setFocus();
    ASSERT_TRUE(test_support::processUntil([&] { return list->hasFocus(); }));
    select({1, 3});
    elsewhere->setFocus();
    ASSERT_TRUE(test_support::processUntil([&] { return elsewhere->hasFocus(); }));
    EXPECT_TRUE(list->selectedRows().isEmpty());
    // The hidden rows are kept in a separate list while the real selection is empty. An operation
    // reading selectedRows() at this point therefore finds nothing to act on.
    EXPECT_EQ(list->hiddenSelection().size(), 2);
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test_support::processUntil([&] { return list->hasFocus(); }));
    const QList<CListWidgeItem_zel7a*> back = list->selectedRows();
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0], rows[1]);
    EXPECT_EQ(back[1], rows[3]);
}

// ---------------------------------------------------------------- the number editor

class NumberReceiver : public QObject {
    Q_OBJECT
public slots:
    // The list is handed only the receiver object and no method, so the slot's name and its double
    // argument are part of the contract. Q_OBJECT in a source file also needs the moc include at
    // the file's end.
    void acceptNum(double number) { numbers.append(number); }

public:
    QList<double> numbers;
};

TEST_F(ListWindow, ScrollingAcceptsTheNumberAndClosesTheEditor) {
    auto rows = fill(*list, 30, 30);
    show();
    NumberReceiver receiver;
    QRect cell = list->visualItemRect(rows[2]);
    // The text comes with its unit, and the editor shows only the number: "-12.5dB" is edited as
    // "-12.5".
    list->doNumEditBox(rows[2], &receiver, QStringLiteral("-12.5dB"), QString(), cell);
    ASSERT_NE(list->numEditFrame(), nullptr);
    auto* edit = list->numEditFrame()->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("-12.5"));
    edit->setText(QStringLiteral("3.5"));
    // The editor lies over a fixed place while the rows move beneath it, so scrolling has to end
    // the edit. It counts as accepting: 3.5 is delivered exactly once.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->value() + 30);
    EXPECT_EQ(receiver.numbers, QList<double>({3.5}));
    EXPECT_EQ(list->numEditFrame(), nullptr);
    EXPECT_TRUE(rows[2]->isSelected());
}

// ---------------------------------------------------------------- name editor and value pop-up

class ListInPlace : public ListWindow {
protected:
    void SetUp() override {
        ListWindow::SetUp();
        rows = fill(*list, 30, 30);
        show();
        QApplication::setActiveWindow(&window);
        list->setFocus();
        // The editors take the focus from the list and give it back, so the tests start from a
        // list that really has it.
        ASSERT_TRUE(test_support::processUntil([&] { return list->hasFocus(); }));
    }
    QRect cell(int index, int column) const {
        // Works out one cell from the row's rectangle and the widths of the columns before it:
        // column 2 starts 40 + 150 = 190 pixels in. The result is in viewport coordinates.
        QRect r = list->visualItemRect(rows[size_t(index)]);
        int x = 0;
        for (int c = 0; c < column; ++c)
            x += list->columnWidth(c);
        return QRect(r.left() + x, r.top(), list->columnWidth(column), r.height());
    }
    CNameEditor_zel7a* openName(int index) {
        QString text = rows[size_t(index)]->columnText(1, false);
        QRect area = cell(index, 1);
        list->doEditBox(rows[size_t(index)], 1, text, area, 16);
        CNameEditor_zel7a* editor = list->nameEditor();
        // EXPECT is used here because ASSERT returns without a value and so cannot stand in a
        // function that returns the editor. Waiting for the focus makes sure the keys sent next
        // reach it.
        EXPECT_NE(editor, nullptr);
        EXPECT_TRUE(test_support::processUntil([&] { return editor->hasFocus(); }));
        EXPECT_TRUE(list->isEditing());
        return editor;
    }
    std::vector<SlotRow*> rows;
};

TEST_F(ListInPlace, RenamingACellToItsUnchangedTextCallsNothing) {
    rows[1]->setColumnText(1, QStringLiteral("Lead vox"));
    // The rename above counted as one call; the reset leaves only what the editor does.
    rows[1]->textsSet = 0;
    ASSERT_TRUE(rows[1]->hasUndo());
    CNameEditor_zel7a* editor = openName(1);
    EXPECT_EQ(editor->text(), QStringLiteral("Lead vox"));
    // The cell is in viewport coordinates and the editor sits on the list itself, hence the
    // viewport's offset, which includes the header.
    EXPECT_EQ(editor->geometry().topLeft(), cell(1, 1).topLeft() + list->viewport()->pos());
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(rows[1]->textsSet, 0);
    EXPECT_TRUE(rows[1]->hasUndo()); // nothing changed: the undo data stays
    EXPECT_FALSE(editor->isVisible());
    EXPECT_FALSE(list->isEditing());

    editor = openName(1);
    // The typed text replaces the old title; nothing has to be deleted first. The result is
    // "Backing", not "Lead vox" with an addition.
    QTest::keyClicks(editor, QStringLiteral("Backing"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(rows[1]->textsSet, 1);
    EXPECT_EQ(rows[1]->title(), QStringLiteral("Backing"));

    editor = openName(2);
    QTest::keyClicks(editor, QStringLiteral("Dropped"));
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(rows[2]->textsSet, 0);
    EXPECT_EQ(rows[2]->title(), QStringLiteral("3"));
}

TEST_F(ListInPlace, ScrollingTakesTheNameEdit) {
    CNameEditor_zel7a* editor = openName(3);
    QTest::keyClicks(editor, QStringLiteral("Scrolled"));
    // As with the number editor, scrolling accepts the text. The row is written once, so closing
    // the editor must not deliver the title again.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->value() + 30);
    EXPECT_EQ(rows[3]->textsSet, 1);
    EXPECT_EQ(rows[3]->title(), QStringLiteral("Scrolled"));
    EXPECT_FALSE(editor->isVisible());
    EXPECT_FALSE(list->isEditing());
}

TEST_F(ListInPlace, APopupChoiceReachesTheRowWithItsTag) {
    // Called with the finished pop-up before it is used, so that a window can still adjust it. The
    // table id is read inside the call to show that it is already set by then.
    struct Hook : CListWidge_zel7a::PreparePopup {
        CPopup_zel7a* prepared = nullptr;
        int tableId = 0;
        void prepare(CPopup_zel7a* popup) override {
            prepared = popup;
            tableId = popup->tableId();
        }
    } hook;
    QRect area = cell(0, 2);
    list->doPopup(rows[0], 2, 0, area, 15, nullptr, 77, QSize(40, 16), QString(), &hook);
    EXPECT_EQ(list->valuePopup(), nullptr); // no memory API: nothing happens

    list->doPopup(rows[0], 2, 0, area, 15, api.get(), 77, QSize(40, 16), QString(), &hook);
    CPopup_zel7a* popup = list->valuePopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(hook.prepared, popup);
    EXPECT_EQ(hook.tableId, 15);
    QStringList sources;
    api->MAPI_stringList(15, &sources);
    ASSERT_FALSE(sources.isEmpty());
    // An empty group text makes one group of all the strings in the table. "4;4" further down
    // makes two groups of four.
    EXPECT_EQ(popup->getGroupOverride(), QList<quint16>({quint16(sources.size())}));
    EXPECT_EQ(popup->objectName(), QStringLiteral("popup"));
    EXPECT_EQ(popup->columnsCount(), 10);
    EXPECT_EQ(popup->font().family(), QStringLiteral("Kestrine Dot Font 1"));
    EXPECT_TRUE(list->isEditing());
    // A QPointer turns null if the item is destroyed, which can happen when a choice closes the
    // pop-up; a plain pointer would be left dangling.
    QPointer<CPopupItem> item = popup->PopupItem();
    ASSERT_FALSE(item.isNull());
    // One step right from value 0 selects value 1. It reaches the row with the column and the
    // caller's tag, 77, which lets the row tell which of its values was edited.
    QTest::keyClick(item, Qt::Key_Right);
    QTest::keyClick(item, Qt::Key_Return);
    ASSERT_EQ(rows[0]->valuesSet.size(), 1);
    EXPECT_EQ(rows[0]->valuesSet[0].column, 2);
    EXPECT_EQ(rows[0]->valuesSet[0].value, 1);
    EXPECT_EQ(rows[0]->valuesSet[0].tag, 77);
    EXPECT_FALSE(list->isEditing());
    EXPECT_TRUE(rows[0]->isSelected());

    // The same pop-up object serves the next row, so groups, tag and row from the first call must
    // all be replaced.
    list->doPopup(rows[4], 1, 0, area, 15, api.get(), 5, QSize(40, 16), QStringLiteral("4;4"), nullptr);
    EXPECT_EQ(popup->getGroupOverride(), QList<quint16>({4, 4}));
    item = popup->PopupItem();
    ASSERT_FALSE(item.isNull());
    QTest::keyClick(item, Qt::Key_Escape); // nothing taken
    EXPECT_TRUE(rows[4]->valuesSet.isEmpty());
    EXPECT_FALSE(list->isEditing());
}

TEST_F(ListOperations, ADoubleClickGoesToTheRowWithTheButtonsOff) {
    auto rows = fill(*list, 3, 3);
    show();
    select({0});
    ASSERT_TRUE(buttons[0]->isEnabled());
    int column = -1;
    // The row acts from inside the list's handler, so the button has to be checked here: after the
    // call the list may already have switched it on again.
    rows[1]->onDoubleClick = [&](int c, const QPoint&) {
        column = c;
        EXPECT_FALSE(buttons[0]->isEnabled()); // every button is off while the row acts
        return true;
    };
    const QRect r = list->visualItemRect(rows[1]);
    // Column 0 is 40 pixels wide, so x = 60 falls into column 1, the column the row should be
    // told.
    const QPoint pos(60, r.center().y());
    // A real double click arrives as press, release, double click, release. The first press also
    // selects the row, so the whole sequence is sent and not just the double click.
    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    EXPECT_EQ(column, 1);
}

TEST_F(ListFixture, TabGoesToTheOtherPane) {
    QWidget window;
    auto* left = new CListWidge_zel7a(&window, "left");
    auto* right = new CListWidge_zel7a(&window, "right");
    left->setGeometry(0, 0, 100, 100);
    right->setGeometry(100, 0, 100, 100);
    // Only the left list knows its opposite, as only the step from left to right is tried. Tab
    // goes there through this link.
    left->oppositeList = right;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    left->setFocus();
    ASSERT_TRUE(test_support::processUntil([&] { return left->hasFocus(); }));
    QTest::keyClick(left, Qt::Key_Tab);
    EXPECT_TRUE(test_support::processUntil([&] { return right->hasFocus(); }));
}

// ---------------------------------------------------------------- paired halves

TEST_F(ListFixture, PairedHalvesShareTheirSelection) {
    QWidget window;
    auto* left = new CPairedListWidge_zel7a(&window, "left");
    auto* right = new CPairedListWidge_zel7a(&window, "right");
    // The braces need elements of one type, so both halves are cast to their common base.
    for (CListWidge_zel7a* half :
         {static_cast<CListWidge_zel7a*>(left), static_cast<CListWidge_zel7a*>(right)}) {
        half->setSelectionMode(QAbstractItemView::ExtendedSelection);
        half->setContentType(kLibraryGate);
    }
    auto l = fill(*left, 4, 4);
    std::vector<SlotRow*> r;
    // These rows stand for the same slots as the left ones, in the same order, since partner rows
    // are matched by their place.
    for (int i = 0; i < 4; ++i)
        r.push_back(new SlotRow(right, api.get(), kLibraryGate, firstFree + i));
    // The link must be set in both directions: a selection made in either half has to reach the
    // other, as the next lines try in turn.
    left->setPair(right);
    right->setPair(left);
    EXPECT_EQ(left->partnerRow(l[2]), r[2]);
    l[2]->setSelected(true);
    EXPECT_TRUE(r[2]->isSelected());
    EXPECT_TRUE(l[2]->isSelected());
    r[3]->setSelected(true);
    EXPECT_TRUE(l[3]->isSelected());
    left->clearSelection();
    EXPECT_FALSE(r[2]->isSelected());
    EXPECT_FALSE(r[3]->isSelected());

    // A drag over one half marks the same row in the other.
    left->setGeometry(0, 0, 200, 200);
    right->setGeometry(200, 0, 200, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    l[0]->setSelected(true);
    // The action is optional for a caller that does not need it. Starting the drag also sets the
    // partner's start row, so both halves know which row may not take the drop.
    std::unique_ptr<CListWidgeDrag> data(left->makeDrag(nullptr));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(right->dragStartItem(), r[0]);
    const QPoint over = left->visualItemRect(l[2]).center();
    QDragEnterEvent enter(over, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(left->viewport(), &enter);
    QDragMoveEvent move(over, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    move.setDropAction(Qt::CopyAction);
    QCoreApplication::sendEvent(left->viewport(), &move);
    EXPECT_EQ(l[2]->dragLocation(), CListWidgeItem_zel7a::DragReplace);
    EXPECT_EQ(r[2]->dragLocation(), CListWidgeItem_zel7a::DragReplace);
    QDragLeaveEvent leave;
    // Only the left half gets the events, so the right one's marks, both set and cleared, have to
    // be passed on by its partner.
    QCoreApplication::sendEvent(left->viewport(), &leave);
    EXPECT_EQ(r[2]->dragLocation(), CListWidgeItem_zel7a::DragNone);

    // A click on another row moves the selection in both halves.
    left->clearSelection();
    l[0]->setSelected(true);
    // The click also deselects row 0. That has to be carried over as well, or the halves would end
    // with different selections.
    QTest::mouseClick(left->viewport(), Qt::LeftButton, {}, left->visualItemRect(l[3]).center());
    EXPECT_TRUE(l[3]->isSelected());
    EXPECT_TRUE(r[3]->isSelected());
    EXPECT_FALSE(l[0]->isSelected());
    EXPECT_FALSE(r[0]->isSelected());
}

} // namespace

#include "ListTest.moc"

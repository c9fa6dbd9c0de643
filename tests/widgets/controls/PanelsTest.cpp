// The library manager's tab strip and sliding menu, the insert-patch grid and
// the strip's column of aux sends, driven as a user would: the grid and the
// aux column bound to live parameters of the console link's memory API (made
// as the host makes it, offline). Screenshots are saved as test artefacts; run
// once more with QT_SCALE_FACTOR=2 the same windows are drawn at device pixel
// ratio 2 with the same logical geometry.
#include "console/model/map/MapNumbers.h"
#include "memapi/HeldGesture.h"
#include "memapi/TParamInfo.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/link/LinkMemAPI.h"
#include "widgets/controls/CAnimMenu_zel7a.h"
#include "widgets/controls/CCompositeAux_zel7a.h"
#include "widgets/controls/CGrid_zel7a.h"
#include "widgets/controls/CKNTabWidget_zel7a.h"
#include "tests/support/Artefacts.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using namespace link_test;
using test_support::processUntil;

namespace {

namespace M = NSMapModule;

using test_support::artefact;

using test_support::pictureScale;

// A picture of a logical size at the screen's scale, drawn by paint.
QPixmap picture(QSize size, const std::function<void(QPainter&)>& paint) {
    // The pixmap is sized in device pixels and then told its ratio, so that paint works in logical
    // coordinates. A 120 by 60 picture at scale 2 has 240 by 120 pixels and is still filled by a
    // rectangle of 120 by 60.
    QPixmap image(size * pictureScale());
    image.setDevicePixelRatio(pictureScale());
    // A new pixmap's pixels are undefined until it is filled, and what paint leaves out must stay
    // see-through for the comparisons of pictures further down.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    paint(painter);
    return image;
}

// The editor windows' colours, as the controls' gallery has them.
void darkWindow(QWidget& window, const QString& title) {
    // The palette is set on the window and not on each control, since child widgets inherit it.
    // The aux column's expected pictures are filled with the Window colour that arrives this way.
    window.setWindowTitle(title);
    QPalette colours = window.palette();
    colours.setColor(QPalette::Window, QColor(0x20, 0x24, 0x28));
    colours.setColor(QPalette::WindowText, QColor(0xd8, 0xdc, 0xe0));
    colours.setColor(QPalette::Base, QColor(0x2a, 0x2f, 0x35));
    colours.setColor(QPalette::Text, QColor(0xd8, 0xdc, 0xe0));
    window.setPalette(colours);
    window.setAutoFillBackground(true);
}

// A pointer move with the left button held.
void drag(QWidget* widget, QPoint to, Qt::MouseButtons buttons = Qt::LeftButton) {
    // A move event names no button of its own: what is held goes into the buttons argument. With
    // Qt::NoButton there the same call is a plain hover, which is how the grid's screenshot test
    // places the cursor.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), widget->mapToGlobal(QPointF(to)), Qt::NoButton, buttons,
                     Qt::NoModifier);
    // sendEvent delivers the move before it returns, so a test can check the level or the cursor
    // on the next line without turning the event loop.
    QCoreApplication::sendEvent(widget, &move);
}

// Sets a shortened timing for one test and puts the real one back after it.
struct ScopedTiming {
    // The timing is global to the controls, so an instance is made before the widgets or the
    // action whose timers should use it.
    explicit ScopedTiming(const TimingPolicy& timing) { NSControls::setTiming(timing); }
    // What comes back is a default TimingPolicy, not the one in force before. When one instance
    // ends inside the life of another, the outer one's values are gone from then on.
    ~ScopedTiming() { NSControls::setTiming(TimingPolicy()); }
};

// ---------------------------------------------------------------- tab widget

TEST(TabWidget, ANewOneHasFiveTabsOf130PixelsAndNoCurrentTab) {
    QWidget window;
    window.resize(720, 220);
    CKNTabWidget_zel7a tabs(&window, "tabs");
    tabs.resize(700, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // -1 stands for no current tab. It is also what the first aboutToShow finds as the old tab in
    // the change test below.
    EXPECT_EQ(tabs.tabId(), -1);
    EXPECT_EQ(tabs.titleString(), QStringLiteral("INPUT;OUTPUT;INSERT;EFFECT;DIRECT OUT"));
    CKNTabBar* bar = tabs.tabBar();
    ASSERT_EQ(bar->count(), 5);
    EXPECT_EQ(bar->labels(), QStringList({"INPUT", "OUTPUT", "INSERT", "EFFECT", "DIRECT OUT"}));
    EXPECT_EQ(tabs.tabWidth(), 130);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(bar->tabRect(i).width(), 130) << i;
        EXPECT_EQ(bar->tabRect(i).left(), i * 130) << i;
        // The bar's own tab texts are only a placeholder. The visible words are in labels(), so
        // code that wants a tab's name must ask there and not tabText().
        EXPECT_EQ(bar->tabText(i), QStringLiteral("_"));
    }
    // The bar stands 5 pixels in from both sides: 700 - 2 * 5 = 690. The anchor test finds the
    // same rule at another width, 580 - 10 = 570.
    EXPECT_EQ(bar->pos(), QPoint(5, 0));
    EXPECT_EQ(bar->size(), QSize(690, 20));
    // A new width takes effect on the existing tabs at once. The fourth tab moves from 3 * 130 =
    // 390 to 3 * 100 = 300.
    tabs.setTabWidth(100);
    EXPECT_EQ(bar->tabRect(3).left(), 300);
    EXPECT_EQ(bar->tabRect(3).width(), 100);
}

// A label wider than its tab (at the stand-in fonts) is drawn smaller: it
// keeps a margin to the tab's outline on both sides, on the current tab and
// on the others.
TEST(TabWidget, ALongLabelKeepsAMarginInsideItsTab) {
    QWidget window;
    window.resize(300, 60);
    CKNTabWidget_zel7a tabs(&window, "tabs");
    tabs.resize(290, 50);
    tabs.setTitleString(QStringLiteral("DCA GROUP ASSIGN;MUTE GROUP ASSIGN"));
    tabs.setTabWidth(130);
    tabs.changeTab(1);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    CKNTabBar* bar = tabs.tabBar();
    // grab() paints the bar into a picture at the screen's ratio, so the test reads the pixels a
    // user would see, including the effect of the smaller font.
    const QImage shown = bar->grab().toImage();
    const qreal ratio = shown.devicePixelRatio();
    // Positions are given in logical pixels and scaled here, so the same numbers serve at ratio 1
    // and 2. At ratio 2 the logical point (65, 3) is read at pixel (130, 6).
    const auto at = [&](int x, int y) { return shown.pixelColor(int(x * ratio), int(y * ratio)); };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // Both ends are inclusive: tab 0 covers 0 to 129 and tab 1 covers 130 to 259. The margin
        // columns read below are thus 5, 6, 123 and 124 in tab 0.
        const int x0 = i * 130, x1 = x0 + 129;
        // A tab that is not the current one is drawn 4 pixels lower, so its rows are counted from
        // there: the fill is read at y = 7 instead of 3, and the margins from y = 10 instead of 6.
        const int inset = i == tabs.tabId() ? 0 : 4;
        // The fill above the text, and the margins beside it: plain fill.
        const QColor fill = at(x0 + 65, inset + 3);
        // A letter reaching into the margin would change the colour of at least one of these
        // pixels. Comparing with the tab's own fill avoids fixing a colour, which differs between
        // the current tab and the others.
        for (int y = inset + 6; y <= 17; ++y)
            for (int x : {x0 + 5, x0 + 6, x1 - 6, x1 - 5})
                EXPECT_EQ(at(x, y), fill) << x << "," << y;
    }
    shown.save(artefact(QStringLiteral("tab_bar_long_labels@%1x.png").arg(pictureScale())));
}

TEST(TabWidget, ChangeTabAnnouncesBeforeAndAfterAndNothingForTheCurrentOne) {
    QWidget window;
    window.resize(700, 220);
    CKNTabWidget_zel7a tabs(&window, "tabs");
    tabs.setGeometry(0, 0, 700, 200);
    QStringList log;
    // Each entry notes tabId() at the moment of the signal, which is what pins the order:
    // aboutToShow must still see the old tab and tabChanged must already see the new one.
    QObject::connect(&tabs, &CKNTabWidget_zel7a::aboutToShow, [&](int i) {
        log << QStringLiteral("aboutToShow %1 (current %2)").arg(i).arg(tabs.tabId());
    });
    QObject::connect(&tabs, &CKNTabWidget_zel7a::tabChanged, [&](int i) {
        log << QStringLiteral("tabChanged %1 (current %2)").arg(i).arg(tabs.tabId());
    });
    tabs.changeTab(2);
    EXPECT_EQ(log, QStringList({"aboutToShow 2 (current -1)", "tabChanged 2 (current 2)"}));
    EXPECT_EQ(tabs.tabBar()->currentIndex(), 2);
    log.clear();
    tabs.changeTab(2);
    EXPECT_TRUE(log.isEmpty());

    // A click on a tab of the bar goes the same way, once.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The fifth tab spans 520 to 649, inside the bar's 690 pixels, so its centre can be clicked.
    // The log was empty before, so a click announced twice would show as four entries.
    QTest::mouseClick(tabs.tabBar(), Qt::LeftButton, {}, tabs.tabBar()->tabRect(4).center());
    EXPECT_EQ(log, QStringList({"aboutToShow 4 (current 2)", "tabChanged 4 (current 4)"}));
    // A new title string keeps the current tab and says nothing.
    log.clear();
    // Six titles replace five, so index 4 still exists and now names INPUT EQ. The current tab is
    // kept by its index, not by its label.
    tabs.setTitleString(QStringLiteral("INPUT CH;OUTPUT CH;GATE;COMP;INPUT EQ;OUTPUT EQ"));
    EXPECT_EQ(tabs.tabId(), 4);
    EXPECT_TRUE(log.isEmpty());
}

TEST(TabWidget, EmptyTitlesAreDropped) {
    CKNTabWidget_zel7a tabs(nullptr, "tabs");
    // Empty pieces are dropped wherever they stand: in the middle, at the ends, or as the whole
    // string. An empty title string leaves a bar without tabs, not one with a blank tab.
    const struct {
        const char* titles;
        int count;
    } cases[] = {{"GATE;;COMP", 2}, {";GATE;", 1}, {"", 0}, {"HA", 1}};
    for (const auto& c : cases) {
        tabs.setTitleString(QString::fromLatin1(c.titles));
        EXPECT_EQ(tabs.tabBar()->count(), c.count) << c.titles;
        EXPECT_EQ(tabs.tabBar()->labels().size(), c.count) << c.titles;
        // titleString() gives back the text as it was set, with its empty pieces, so its number of
        // pieces may differ from the bar's count. \";GATE;\" reads back unchanged while the bar
        // has one tab.
        EXPECT_EQ(tabs.titleString(), QString::fromLatin1(c.titles));
    }
}

TEST(TabWidget, FitsItsPageStackAndItselfIntoItsParent) {
    QWidget window;
    window.resize(600, 500);
    auto* tabs = new CKNTabWidget_zel7a(&window, "tabs");
    tabs->move(10, 20);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* stack = new QStackedWidget(tabs);
    // The stack's position enters its size, so it is moved before the resize that fits it.
    stack->move(6, 24);
    tabs->resize(400, 300);
    EXPECT_EQ(tabs->getChildWStack(), stack);
    // The stack keeps its place and is stretched to 10 pixels from the right and bottom edges: 400
    // - 6 - 10 = 384 wide and 300 - 24 - 10 = 266 high. A bottom margin of 4 then makes it 272
    // high.
    EXPECT_EQ(stack->size(), QSize(400 - 6 - 10, 300 - 24 - 10));
    tabs->setWidgetStackMarginBottom(4);
    EXPECT_EQ(stack->height(), 300 - 24 - 4);
    tabs->setAnchor(true);
    // Anchoring fits the widget to its parent from where it stands, at (10, 20), with 10 pixels
    // left over: 580 by 470. The stack follows in the same call, 564 by 442, with the bottom
    // margin of 4 set before.
    EXPECT_EQ(tabs->size(), QSize(600 - 10 - 10, 500 - 20 - 10));
    EXPECT_EQ(stack->size(), QSize(580 - 6 - 10, 470 - 24 - 4));
    EXPECT_EQ(tabs->tabBar()->width(), 570);
    // A later resize of the parent does not fit it again.
    window.resize(700, 600);
    EXPECT_EQ(tabs->size(), QSize(580, 470));
}

// ------------------------------------------------------------ sliding menu

struct MenuFixture {
    QWidget window;
    CAnimMenu_zel7a* menu;
    QList<int> reveals;
    int steps = 0;
    QList<bool> shown;
    QList<CAnimMenu_zel7a::AnimWindowStatus> states;

    MenuFixture() {
        // The window owns the menu and deletes it with the fixture. The lambdas below hold the
        // fixture's address, so a fixture must stay where it was made and not be copied.
        menu = new CAnimMenu_zel7a(&window, "menu");
        // The pictures give the menu its size of 120 by 60. Their height also decides how many
        // steps the tests expect, so a change here changes the 30 and 31 below.
        menu->setCloseImage(
            picture(QSize(120, 60), [](QPainter& p) { p.fillRect(0, 0, 120, 60, Qt::darkGray); }));
        menu->setMoveImage(picture(QSize(120, 60), [](QPainter& p) { p.fillRect(0, 0, 120, 60, Qt::gray); }));
        menu->setOpenImage(
            picture(QSize(120, 60), [](QPainter& p) { p.fillRect(0, 0, 120, 60, Qt::lightGray); }));
        QObject::connect(menu, &CAnimMenu_zel7a::showMenu, [this](bool on) { shown << on; });
        QObject::connect(menu, &CAnimMenu_zel7a::stateChanged,
                         [this](CAnimMenu_zel7a::AnimWindowStatus s) { states << s; });
    }
    // Counts the steps the animation's timer makes (after the menu's own
    // handler has run).
    void watchSteps() {
        // Call this right after startAnimation() and before the event loop turns. The timer cannot
        // fire in between, so the first step is counted too.
        auto* timer = menu->findChild<QTimer*>();
        ASSERT_NE(timer, nullptr);
        // Slots run in the order they were connected. The menu's own connection is the older one,
        // so reveal() already holds the value of this step when it is noted.
        QObject::connect(timer, &QTimer::timeout, menu, [this] {
            ++steps;
            reveals << menu->reveal();
        });
    }
};

TEST(AnimMenu, A60PixelMenuOpensIn31StepsAndSaysSoOnce) {
    TimingPolicy fast;
    fast.animMenuStepMs = 1;
    ScopedTiming timing(fast);
    MenuFixture f;
    EXPECT_EQ(f.menu->size(), QSize(120, 60));
    f.menu->startAnimation();
    f.watchSteps();
    EXPECT_EQ(f.menu->animStatus(), CAnimMenu_zel7a::opening);
    ASSERT_TRUE(processUntil([&] { return f.menu->animStatus() == CAnimMenu_zel7a::open; }));
    EXPECT_EQ(f.steps, 31);
    QList<int> expected;
    // Each step reveals 2 pixels more, and opening ends on the first value past the height: 60 is
    // not yet the end, 62 is. That makes 31 steps and not 30.
    for (int r = 2; r <= 62; r += 2)
        expected << r;
    EXPECT_EQ(f.reveals, expected);
    EXPECT_EQ(f.shown, QList<bool>({true}));
    EXPECT_EQ(f.states,
              QList<CAnimMenu_zel7a::AnimWindowStatus>({CAnimMenu_zel7a::opening, CAnimMenu_zel7a::open}));
    EXPECT_FALSE(f.menu->animating());
}

TEST(AnimMenu, StartingAgainWhileOpeningKeepsOpening) {
    TimingPolicy fast;
    fast.animMenuStepMs = 1;
    ScopedTiming timing(fast);
    MenuFixture f;
    f.menu->startAnimation();
    f.watchSteps();
    ASSERT_TRUE(processUntil([&] { return f.steps >= 5; }));
    // The second start finds at least 5 steps done, a reveal of 10 or more. Had it begun again
    // from 0, the count at the end would be at least 36 instead of 31.
    f.menu->startAnimation();
    EXPECT_EQ(f.menu->animStatus(), CAnimMenu_zel7a::opening);
    ASSERT_TRUE(processUntil([&] { return f.menu->animStatus() == CAnimMenu_zel7a::open; }));
    EXPECT_EQ(f.steps, 31) << "the reveal went on from where it was";
    EXPECT_EQ(f.shown, QList<bool>({true}));
    EXPECT_EQ(f.states,
              QList<CAnimMenu_zel7a::AnimWindowStatus>({CAnimMenu_zel7a::opening, CAnimMenu_zel7a::open}));
}

TEST(AnimMenu, ClosingFromSetOpenCountsDownFromTheClosedPictureHeight) {
    TimingPolicy fast;
    fast.animMenuStepMs = 1;
    ScopedTiming timing(fast);
    MenuFixture f;
    // setOpen() jumps to the end without steps, and the reveal is then exactly the picture's 60
    // pixels, not the 62 an animated opening ends on. Closing therefore takes 30 steps, from 58
    // down to 0.
    f.menu->setOpen(true);
    EXPECT_EQ(f.menu->reveal(), 60);
    // The jump may have left entries of its own, so both logs are emptied to hold only what
    // closing reports.
    f.shown.clear();
    f.states.clear();
    f.menu->startAnimation();
    f.watchSteps();
    // No event has been processed since the start, so this entry was made by startAnimation()
    // itself: closing is announced at its beginning. The same check after the last step shows that
    // it is not repeated.
    EXPECT_EQ(f.shown, QList<bool>({false}));
    EXPECT_EQ(f.menu->animStatus(), CAnimMenu_zel7a::closing);
    ASSERT_TRUE(processUntil([&] { return f.menu->animStatus() == CAnimMenu_zel7a::closed; }));
    EXPECT_EQ(f.steps, 30);
    EXPECT_EQ(f.reveals.first(), 58);
    EXPECT_EQ(f.reveals.last(), 0);
    EXPECT_EQ(f.shown, QList<bool>({false}));
    EXPECT_EQ(f.states,
              QList<CAnimMenu_zel7a::AnimWindowStatus>({CAnimMenu_zel7a::closing, CAnimMenu_zel7a::closed}));
}

TEST(AnimMenu, SetOpenEndsARunningAnimation) {
    TimingPolicy fast;
    fast.animMenuStepMs = 1;
    ScopedTiming timing(fast);
    MenuFixture f;
    f.menu->startAnimation();
    f.watchSteps();
    ASSERT_TRUE(processUntil([&] { return f.steps >= 3; }));
    // The jump wins over the steps still to come: the timer stops, and the reveal goes to 0 from
    // wherever it was, at least 6 pixels here, with the state following at once.
    f.menu->setOpen(false);
    EXPECT_FALSE(f.menu->animating());
    EXPECT_EQ(f.menu->animStatus(), CAnimMenu_zel7a::closed);
    EXPECT_EQ(f.menu->reveal(), 0);
}

// ---------------------------------------------------------- grid geometry

TEST(GridGeometry, AFreshGridIs230By238) {
    CGrid_zel7a grid(nullptr, "grid");
    EXPECT_EQ(grid.size(), QSize(230, 238));
    EXPECT_EQ(grid.rows(), 16);
    EXPECT_EQ(grid.cols(), 16);
    EXPECT_EQ(grid.gridWidth(0), 1);
    EXPECT_EQ(grid.gridWidth(1), 2);
    EXPECT_EQ(grid.gridHeight(0), 2);
    EXPECT_EQ(grid.gridLineColor(), QColor(58, 58, 71));
    EXPECT_EQ(grid.cursorLineColor(), QColor(Qt::red));
    EXPECT_EQ(grid.cursorThickness(), 3);
    EXPECT_EQ(grid.orientation(), CGrid_zel7a::ChannelsAcross);
    // A grid-line pixel belongs to the next column.
    EXPECT_EQ(grid.pixelToIndexX(12), 0);
    EXPECT_EQ(grid.pixelToIndexX(13), 1);
    EXPECT_EQ(grid.pixelToIndexX(14), 1);
    EXPECT_EQ(grid.pixelToIndexY(15), 1);
    // The grid is 230 pixels wide, so 229 is its last column of pixels and 230 is already outside.
    // -1 is the answer for a point that hits no cell.
    EXPECT_EQ(grid.pixelToIndexX(230), -1);
    QRect cell;
    grid.index2PixelRect(QPoint(1, 2), cell);
    // QRect made from two points includes both corners, so this cell's rectangle is 14 by 14
    // pixels, from x = 14 to 27 and y = 30 to 43.
    EXPECT_EQ(cell, QRect(QPoint(14, 30), QPoint(27, 43)));
    // Cursor thickness only 2 to 13.
    grid.setCursorThickness(1);
    // A value out of range is ignored and not brought to the nearest limit: after 1 and 14 the
    // thickness is still the 3 it began with, and not 2 or 13.
    grid.setCursorThickness(14);
    EXPECT_EQ(grid.cursorThickness(), 3);
    grid.setCursorThickness(13);
    EXPECT_EQ(grid.cursorThickness(), 13);
}

TEST(GridGeometry, SizeListsFallBackToTheirDefaults) {
    CGrid_zel7a grid(nullptr, "grid");
    // Each entry is judged alone, so a bad one does not shift or spoil its neighbours. 20 is
    // taken, while the empty entry, the 60 that is too large and the x that is no number each
    // leave 13 in their own column. Columns past the list get 13 as well.
    grid.setCellWidths(QStringLiteral("20,,60,x"));
    const int expected[] = {20, 13, 13, 13};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(grid.cellWidth(i), i < 4 ? expected[i] : 13) << i;
    // The getter returns the text as given and not the sizes in use. Use cellWidth() to learn what
    // a column really measures.
    EXPECT_EQ(grid.cellWidths(), QStringLiteral("20,,60,x"));
    // Blanks around a number do no harm. 14 is still accepted, 0 and 15 are not, and a refused
    // line falls back to 1 pixel.
    grid.setGridHeights(QStringLiteral("3 , 0,14, 15"));
    EXPECT_EQ(grid.gridHeight(0), 3);
    EXPECT_EQ(grid.gridHeight(1), 1);
    EXPECT_EQ(grid.gridHeight(2), 14);
    EXPECT_EQ(grid.gridHeight(3), 1);
    EXPECT_EQ(grid.gridHeight(4), 1) << "customised: no default style any more";
    // Customised sizes survive a change of the counts.
    grid.setVerCount(20);
    EXPECT_EQ(grid.cellWidth(0), 20);
    EXPECT_EQ(grid.cellWidth(19), 13);
    // The grid resizes itself when the count changes: its width is the right edge of the new last
    // column, with the customised first column included.
    EXPECT_EQ(grid.width(), grid.cellRight(19));
}

TEST(GridGeometry, BitOrdersOrientationAndGroupStart) {
    CGrid_zel7a grid(nullptr, "grid");
    // The part before the colon is a range of channels, first and last included, and the part
    // after it gives the bit for each field in turn. Channels 0 to 3 are reversed here: field 0 is
    // bit 3 and field 3 is bit 0.
    grid.setBitOrder(QStringLiteral("0,3:3,2,1,0;4,7:0,1,2,3"));
    EXPECT_EQ(grid.getMemApiBitMask(0, 0), 1 << 3);
    EXPECT_EQ(grid.getMemApiBitMask(3, 0), 1 << 3);
    EXPECT_EQ(grid.getMemApiBitMask(2, 3), 1 << 0);
    EXPECT_EQ(grid.getMemApiBitMask(5, 0), 1 << 0);
    EXPECT_EQ(grid.getMemApiBitMask(5, 4), 1 << 4) << "positions past the list keep their own number";
    EXPECT_EQ(grid.getMemApiBitMask(9, 2), 1 << 2) << "no entry: the field itself";
    // A second order for the same channels changes nothing: the first wins.
    grid.setBitOrder(QStringLiteral("0,3:7,7,7,7"));
    EXPECT_EQ(grid.getMemApiBitMask(0, 0), 1 << 3);
    // Entries not of the form first,last:bits are skipped; bad bits keep their position.
    CGrid_zel7a other(nullptr, "other");
    // The getter drops the blanks but keeps the skipped entries. For channels 2 and 3 the bit 40
    // is out of range, so field 0 keeps bit 0, and the valid 1 after it still applies to field 1.
    other.setBitOrder(QStringLiteral("0:1;a,b:1; 2 , 3 : 40 , 1 "));
    EXPECT_EQ(other.bitOrder(), QStringLiteral("0:1;a,b:1;2,3:40,1"));
    EXPECT_EQ(other.getMemApiBitMask(2, 0), 1 << 0);
    EXPECT_EQ(other.getMemApiBitMask(2, 1), 1 << 1);
    EXPECT_EQ(other.getMemApiBitMask(0, 0), 1 << 0);

    CGrid_zel7a start(nullptr, "start");
    // The bit number is field + start - 1, so a start of 1 shifts nothing and a start of 2 puts
    // field 0 on bit 1.
    start.setGroupIndexStart(2);
    EXPECT_EQ(start.getMemApiBitMask(0, 0), 1 << 1);
    // A start of 0 or below never shifts by a negative count: the bit number
    // is taken modulo 32.
    start.setGroupIndexStart(0);
    // Field 0 gives 0 + 0 - 1 = -1, which is 31 modulo 32. That is the sign bit of an int, so the
    // comparison is made unsigned.
    EXPECT_EQ(quint32(start.getMemApiBitMask(0, 0)), 1u << 31);
    EXPECT_EQ(start.getMemApiBitMask(0, 1), 1 << 0);
    start.setGroupIndexStart(-40);
    // Field 1 gives 1 - 40 - 1 = -40, and -40 + 64 = 24.
    EXPECT_EQ(start.getMemApiBitMask(0, 1), 1 << 24);

    start.setOrientation(CGrid_zel7a::ChannelsDown);
    // Both functions take the row first and the column second. With the channels down the side the
    // row is the channel; across, the column is. The mouse helper further down takes the column
    // first, which is easily mixed up.
    EXPECT_EQ(start.getChannelIndex(5, 2), 5);
    EXPECT_EQ(start.getFieldIndex(5, 2), 2);
    start.setOrientation(CGrid_zel7a::ChannelsAcross);
    EXPECT_EQ(start.getChannelIndex(5, 2), 2);
    EXPECT_EQ(start.getFieldIndex(5, 2), 5);
}

TEST(GridGeometry, FieldRemapsSwapsAndRemovedRanges) {
    CGrid_zel7a grid(nullptr, "grid");
    grid.removeFieldRange(4, 7);
    grid.removeFieldRange(12, 11); // count 0: nothing
    grid.removeFieldRange(10, 10);
    EXPECT_EQ(grid.fieldToValue(3), 3);
    EXPECT_EQ(grid.fieldToValue(4), 8);
    // The fields are the values that remain once the ranges are taken out. Field 6 passes 4 to 7
    // and becomes 10, and as 10 is removed too it becomes 11. Field 4 passes only the first range
    // and becomes 8.
    EXPECT_EQ(grid.fieldToValue(6), 11) << "past both ranges";
    // Three values starting at 2 are moved to start at 20, so 3 becomes 21, while 5 is just past
    // the run of 2 to 4 and stays as it is.
    grid.setRemapParams(2, 20, 3, false);
    EXPECT_EQ(grid.remapParams(3), 21u);
    EXPECT_EQ(grid.remapParams(5), 5u);
    // With true as the last argument the earlier remaps are thrown away first. That is why 3 is
    // itself again and no longer 21.
    grid.setRemapParams(0, 9, 1, true);
    EXPECT_EQ(grid.remapParams(3), 3u);
    // The first and third arguments are one pair, asked for with true, and the second and fourth
    // are the other, asked for with false. 1 leads to 2 in the first pair and 20 leads to 10 in
    // the second. A number in no pair passes through unchanged.
    grid.swapChannels(1, 10, 2, 20);
    EXPECT_EQ(grid.remapSwapValues(1, true), 2u);
    EXPECT_EQ(grid.remapSwapValues(20, false), 10u);
    EXPECT_EQ(grid.remapSwapValues(7, true), 7u);
}

// ------------------------------------------------------------ live grid

constexpr short kDCA = M::kInputDCA;
constexpr short kAssign = NSMapParam::kInputDCA::kDCAAssign;

// A grid of the DCA assignments of the first 16 input channels (columns) to
// the 8 DCAs (rows), bound as a window binds it.
struct LiveGrid {
    // The API stands before the window because members are destroyed in reverse order: the grid is
    // taken down while the memory it is bound to still exists.
    MemAPIPtr api = makeMemAPI();
    QWidget window;
    CGrid_zel7a* grid;

    LiveGrid() {
        darkWindow(window, QStringLiteral("Insert patch"));
        grid = new CGrid_zel7a(&window, "grid");
        grid->move(12, 12);
        // The vertical count is the number of columns and the horizontal count the number of rows,
        // so this is 16 across and 8 down.
        grid->setVerCount(16);
        grid->setHorCount(8);
        grid->setNamedAddress(QStringLiteral("FEkInputDCA/kDCAAssign"));
        // The words are cleared before the binding, so the grid starts from known values and every
        // bit a test finds later was put there by that test.
        for (int c = 0; c < 16; ++c)
            setQuietly(c, 0);
        api->MAPI_bindChildProxies(&window, 0);
        window.resize(grid->width() + 24, grid->height() + 24);
        window.show();
        // A constructor cannot use the ASSERT macros, since they return from the function they
        // stand in. A window that does not appear is reported here, and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // What the console would have changed.
    void setQuietly(int channel, int value) {
        // Such a write leaves no undo step and makes the grid emit no patchUpdated, so a test can
        // prepare memory without disturbing the counts it checks.
        api->MAPI_setValue(kDCA, kAssign, short(channel), value, kDirtyMaskAll, 0);
    }
    int memory(int channel) { return api->MAPI_getValue(kDCA, kAssign, short(channel), false, nullptr); }
    // The point is in the grid's own coordinates, as QTest and the drag helper expect. The middle
    // of a cell stays clear of the grid lines, whose pixels count as part of a neighbouring cell.
    QPoint centre(int column, int row) const {
        return QPoint(grid->cellLeft(column) + grid->cellWidth(column) / 2,
                      grid->cellTop(row) + grid->cellHeight(row) / 2);
    }
    void click(int column, int row) { QTest::mouseClick(grid, Qt::LeftButton, {}, centre(column, row)); }
    QList<int> all() {
        QList<int> values;
        for (int c = 0; c < 16; ++c)
            values << memory(c);
        return values;
    }
};

TEST(LiveGrid, BoundAtTheWindowsChannelEveryColumnIsAConsoleChannel) {
    LiveGrid f;
    EXPECT_TRUE(f.grid->m_bound);
    EXPECT_EQ(f.grid->element, kDCA);
    EXPECT_EQ(f.grid->parameter, kAssign);
    // It starts at -1 so that a lookup which leaves the result alone cannot pass for channel 11.
    int out = -1;
    const IMemAPI::TSingleAddress* address = f.grid->lookupAddress(11, &out);
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address->element, kDCA);
    EXPECT_EQ(out, 11);
    EXPECT_EQ(f.grid->channels(), 16);
    EXPECT_EQ(f.grid->fields(), 8);
}

TEST(LiveGrid, SeveralRangesCountChannelsFromTheirFirst) {
    MemAPIPtr api = makeMemAPI();
    QWidget window;
    auto* grid = new CGrid_zel7a(&window, "grid");
    grid->setVerCount(88);
    // Two ranges are joined by a semicolon and laid end to end over the grid's channels. The
    // second begins at grid channel 64, so 70 becomes channel 6 of the second element, while 5 is
    // still channel 5 of the first.
    grid->setNamedAddress(QStringLiteral("FEkInputDCA/kDCAAssign;18FEkMixDCA/kDCAAssign"));
    api->MAPI_bindChildProxies(&window, 0);
    ASSERT_EQ(grid->m_addressList.count, 2u);
    int out = -1;
    const IMemAPI::TSingleAddress* address = grid->lookupAddress(70, &out);
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address->element, M::kMixDCA);
    EXPECT_EQ(out, 6);
    address = grid->lookupAddress(5, &out);
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address->element, kDCA);
    EXPECT_EQ(out, 5);
    // A channel past the last range has no address, and the result is set to -1 rather than
    // keeping the 5 of the lookup before.
    EXPECT_EQ(grid->lookupAddress(88, &out), nullptr);
    EXPECT_EQ(out, -1);
    // With no grid channel past the range's first, there is no channel
    // factor (and no division by zero).
    grid->setVerCount(64);
    address = grid->lookupAddress(64, &out);
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(out, 0);
}

TEST(LiveGrid, APressInOneCellAndAReleaseInAnotherTogglesNothing) {
    LiveGrid f;
    QSignalSpy updated(f.grid, &CGrid_zel7a::patchUpdated);
    const QList<int> before = f.all();
    // Both points are in row 3 and only the column differs. All 16 words are compared, so a toggle
    // in either cell, or anywhere else, would be noticed.
    QTest::mousePress(f.grid, Qt::LeftButton, {}, f.centre(2, 3));
    QTest::mouseRelease(f.grid, Qt::LeftButton, {}, f.centre(3, 3));
    EXPECT_EQ(f.all(), before);
    EXPECT_EQ(updated.count(), 0);
    EXPECT_EQ(f.api->undoCount(), 0);
}

TEST(LiveGrid, BitMaskClicksToggleTheFieldsBitEachOneUndoStep) {
    LiveGrid f;
    QSignalSpy updated(f.grid, &CGrid_zel7a::patchUpdated);
    f.setQuietly(2, 0x01);
    f.click(2, 3);
    // Field 3 is bit 3, so 0x01 becomes 0x01 | 0x08 = 0x09 and the bit already set is kept. The
    // click on field 0 then clears bit 0 and leaves 0x08.
    EXPECT_EQ(f.memory(2), 0x09);
    ASSERT_EQ(updated.count(), 1);
    // The signal carries the field, the channel and the new state. Like valueAt() it names the row
    // before the column, the reverse of click(2, 3) above.
    EXPECT_EQ(updated.at(0), QVariantList({3, 2, true}));
    EXPECT_TRUE(f.grid->valueAt(3, 2, nullptr));
    f.click(2, 0);
    EXPECT_EQ(f.memory(2), 0x08);
    EXPECT_EQ(updated.at(1), QVariantList({0, 2, false}));
    EXPECT_EQ(f.api->undoCount(), 2);
    // Each click is one step that undo takes back.
    f.api->MAPI_performUndoRedo(true);
    EXPECT_EQ(f.memory(2), 0x09);
    f.api->MAPI_performUndoRedo(true);
    EXPECT_EQ(f.memory(2), 0x01);
    f.api->MAPI_performUndoRedo(false);
    EXPECT_EQ(f.memory(2), 0x09);
    // The keyboard cursor does the same.
    f.grid->setFocus();
    QSignalSpy keys(f.grid, &CGrid_zel7a::kbCursorMoved);
    QTest::keyClick(f.grid, Qt::Key_Right);
    QTest::keyClick(f.grid, Qt::Key_Down);
    QTest::keyClick(f.grid, Qt::Key_Up);
    QTest::keyClick(f.grid, Qt::Key_Up);
    EXPECT_EQ(f.grid->cursorCell(), QPoint(1, 0)) << "clamped at the top";
    // The last key could not move the cursor but is still reported, so four keys give four
    // signals. Do not read the signal as proof that the cell changed.
    EXPECT_EQ(keys.count(), 4);
    // Space and Return toggle the cell under the cursor alike: column 1, row 0 goes on with the
    // first and off with the second.
    QTest::keyClick(f.grid, Qt::Key_Space);
    EXPECT_EQ(f.memory(1), 0x01);
    QTest::keyClick(f.grid, Qt::Key_Return);
    EXPECT_EQ(f.memory(1), 0x00);
}

TEST(LiveGrid, IndexModeConnectsAChannelToOneField) {
    LiveGrid f;
    // The word now holds one number instead of a set of bits: the field plus 1, with 0 for no
    // connection. A channel can thus have one field at most, and field 0 can be told from none.
    f.grid->setValueAsBitMask(false);
    QSignalSpy updated(f.grid, &CGrid_zel7a::patchUpdated);
    f.setQuietly(2, 1); // connected to field 0
    EXPECT_TRUE(f.grid->valueAt(0, 2, nullptr));
    f.click(2, 4);
    EXPECT_EQ(f.memory(2), 5) << "field 4 + 1";
    ASSERT_EQ(updated.count(), 1);
    EXPECT_EQ(updated.at(0), QVariantList({4, 2, false})) << "the channel was already connected";
    f.click(2, 4);
    EXPECT_EQ(f.memory(2), 0) << "the connected cell disconnects";
    f.click(5, 1);
    EXPECT_EQ(f.memory(5), 2);
    // Channel 5 had no connection, so the last argument is true here. In this mode it tells
    // whether the channel was newly connected, not whether the clicked cell is on.
    EXPECT_EQ(updated.at(2), QVariantList({1, 5, true}));
}

TEST(LiveGrid, AVetoWritesNothingAndTheNextClickGoesThrough) {
    LiveGrid f;
    bool veto = true;
    QList<QVariantList> asked;
    // The signal comes before anything is written and carries the channel, the field and the whole
    // new word: 1 << 2 = 4 for field 2. The handler answers through the grid it is given, and only
    // the first time.
    QObject::connect(f.grid, &CGrid_zel7a::aboutToChangeValue,
                     [&](CGrid_zel7a* grid, int c, int field, int v) {
                         asked << QVariantList{c, field, v};
                         if (veto)
                             grid->setChangeOperationCancelled(true);
                         veto = false;
                     });
    QSignalSpy updated(f.grid, &CGrid_zel7a::patchUpdated);
    f.click(6, 2);
    EXPECT_EQ(f.memory(6), 0);
    EXPECT_EQ(updated.count(), 0);
    EXPECT_EQ(f.api->undoCount(), 0);
    // The grid takes the flag back after honouring it. If it stayed set, the second click would be
    // refused as well, although its handler did not object.
    EXPECT_FALSE(f.grid->changeOperationCancelled());
    f.click(6, 2);
    EXPECT_EQ(f.memory(6), 0x04);
    EXPECT_EQ(updated.count(), 1);
    EXPECT_EQ(asked, QList<QVariantList>({{6, 2, 4}, {6, 2, 4}}));
}

TEST(LiveGrid, DisabledCellsNeitherToggleNorShowBalls) {
    LiveGrid f;
    // The four numbers are column, row, width and height in cells: columns 3 and 4 over all 8
    // rows. Column 5 is the first free one, and the click there sets 1 << 5 = 0x20.
    f.grid->setDisabledRects(QStringLiteral("(3,0,2,8)"));
    QSignalSpy updated(f.grid, &CGrid_zel7a::patchUpdated);
    f.click(4, 5);
    EXPECT_EQ(f.memory(4), 0);
    EXPECT_EQ(updated.count(), 0);
    f.click(5, 5);
    EXPECT_EQ(f.memory(5), 0x20);
    EXPECT_TRUE(f.grid->cellDisabled(7, 3));
    EXPECT_FALSE(f.grid->cellDisabled(7, 5));
}

TEST(LiveGrid, TheBufferFlushesOnlyWhatTheGridWrote) {
    LiveGrid f;
    // Reads fill the buffer as well as edits. A flush that wrote back every word it holds would
    // put the old 0 of channel 5 over the console's 0x40, so only words the user changed may be
    // written.
    f.grid->setUseParamBuffer(true);
    // The grid reads channel 5 into its buffer...
    EXPECT_FALSE(f.grid->valueAt(0, 5, nullptr));
    // ...the console changes it meanwhile...
    f.setQuietly(5, 0x40);
    // ...and the user changes channel 2 in the buffer.
    f.click(2, 1);
    EXPECT_EQ(f.memory(2), 0) << "not written before the flush";
    EXPECT_EQ(f.api->undoCount(), 0) << "buffered edits record no undo";
    // At least channels 2 and 5 are held, one edited and one only read. The test asks for no exact
    // number, since whatever else the grid reads through the buffer counts too.
    EXPECT_GE(f.grid->paramBufferSize(), 2);
    f.grid->flushParamBuffer();
    EXPECT_EQ(f.memory(2), 0x02);
    EXPECT_EQ(f.memory(5), 0x40) << "the console's change survives the flush";
    // The flush also empties the buffer, including the words it did not write, so the next read
    // takes the console's present value.
    EXPECT_EQ(f.grid->paramBufferSize(), 0);
}

TEST(LiveGrid, AllFieldsAndAllChannels) {
    LiveGrid f;
    QSignalSpy updated(f.grid, &CGrid_zel7a::patchUpdated);
    f.grid->setAllFieldsForChannel(3, 1);
    EXPECT_EQ(f.memory(3) & 0xFF, 0xFF);
    // One signal is sent for each field, 8 in all. The mask above keeps the check to the bits
    // these 8 rows stand for.
    EXPECT_EQ(updated.count(), 8);
    f.grid->setDisabledRects(QStringLiteral("(0,0,1,8)"));
    updated.clear();
    f.grid->setAllChannelsForField(6, true);
    EXPECT_EQ(f.memory(0), 0) << "disabled: skipped";
    EXPECT_EQ(f.memory(1), 0x40);
    // 16 channels less the disabled one make 15. Channel 3 is among them although its bit was
    // already set, so the signal does not mean that the word changed.
    EXPECT_EQ(updated.count(), 15);
    // The one undo step is that of the call for all channels. Taking it back clears channel 1 but
    // leaves channel 3 at 0xFF, which the earlier call for all fields had written.
    EXPECT_EQ(f.api->undoCount(), 1);
    f.api->MAPI_performUndoRedo(true);
    EXPECT_EQ(f.memory(1), 0);
    EXPECT_EQ(f.memory(3) & 0xFF, 0xFF);
    f.grid->clearAll();
    EXPECT_EQ(f.memory(3), 0);
}

TEST(LiveGrid, ObserverRepaintsCoalesce) {
    // The grid's delay is far longer than the test: the changes are all taken
    // before the delay runs out however slow the machine is, and the test
    // lets it run out itself.
    TimingPolicy slow;
    // One hour in milliseconds.
    slow.gridRepaintMs = 3'600'000;
    ScopedTiming timing(slow);
    MemAPIPtr api = makeMemAPI();
    QWidget window;
    auto* grid = new CGrid_zel7a(&window, "grid");
    grid->setAutoUpdates(true);
    grid->setNamedAddress(QStringLiteral("FEkInputDCA/kDCAAssign"));
    api->MAPI_bindChildProxies(&window, 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Channels 1-15: only the notifiers of the auto updates see them.
    for (int i = 0; i < 40; ++i)
        api->MAPI_setValue(kDCA, kAssign, short(i % 15 + 1), i, kDirtyMaskAll, 0);
    QTimer* delay = nullptr;
    // The timer is looked up anew on each pass, because it may not exist until the first change
    // has been delivered through the event loop.
    ASSERT_TRUE(processUntil([&] {
        delay = grid->findChild<QTimer*>();
        return delay && delay->isActive();
    }));
    // Everything still queued is delivered before the counting begins, so all 40 changes belong to
    // the one delay that is now pending, and the repaint count starts from rest.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QSignalSpy ranOut(delay, &QTimer::timeout);
    const int before = grid->repaintCount();
    // Starting the running timer again replaces the hour by 0, so it fires on the next turn of the
    // event loop. The spy was attached first and sees this timeout.
    delay->start(0);
    ASSERT_TRUE(processUntil([&] { return grid->repaintCount() > before; }));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(ranOut.count(), 1);
    EXPECT_FALSE(delay->isActive()) << "a change left over started the delay again";
}

TEST(LiveGrid, MultiAddressModeOneParameterPerField) {
    LiveGrid f;
    // Fields 0-2 are channels 0-2 of the DCA word; a cell is on when the
    // field's word holds the channel number plus the offset.
    CGrid_zel7a* grid = new CGrid_zel7a(&f.window, "multi");
    // This grid was made after the fixture bound its window, so it is bound here by itself. It has
    // no named address and gets its parameters from appendAddress() instead.
    f.api->MAPI_bindChildProxies(grid, 0);
    // Field c stands for channel 10 + c, with 100 as its offset. When the word of field 1, channel
    // 11, holds 104, the field is connected to grid channel 104 - 100 = 4.
    for (short c = 0; c < 3; ++c)
        grid->appendAddress(kDCA, kAssign, short(10 + c), 100, 0);
    EXPECT_EQ(grid->appendedAddressCount(), 3);
    f.setQuietly(11, 104);
    EXPECT_TRUE(grid->valueAt(1, 4, nullptr));
    EXPECT_FALSE(grid->valueAt(1, 3, nullptr));
    EXPECT_EQ(grid->getValue(1, false), 4);
    // Connecting field 2 to channel 7 writes 7 + 100 = 107. Asking for the same connection again
    // removes it and writes a plain 0, without the offset.
    grid->connectionChange(2, 7, false);
    EXPECT_EQ(f.memory(12), 107);
    grid->connectionChange(2, 7, false);
    EXPECT_EQ(f.memory(12), 0);
}

TEST(LiveGrid, ScreenshotWithBallsAndTheCursor) {
    LiveGrid f;
    f.grid->setBallImg(picture(QSize(9, 9), [](QPainter& p) {
        QRadialGradient shade(QPointF(3.5, 3.5), 5.5);
        shade.setColorAt(0, QColor(0xff, 0xd0, 0x70));
        shade.setColorAt(1, QColor(0xd0, 0x70, 0x10));
        p.setPen(QPen(QColor(0x60, 0x30, 0x00), 0.8));
        p.setBrush(shade);
        p.drawEllipse(QRectF(0.5, 0.5, 8, 8));
    }));
    f.grid->setMaskedRects(QStringLiteral("(14,0,2,8)"));
    f.grid->setDisabledRects(QStringLiteral("(12,6,2,2)"));
    // Channel c gets the ball of row c modulo 8, and every third channel one more in row 7.
    // Channel 0 holds 0x81, so its rows 0 and 7 are on and row 2 is off, which the last checks
    // rely on. Columns 12 to 15 are left to the disabled and masked cells.
    for (int c = 0; c < 12; ++c)
        f.setQuietly(c, 1 << (c % 8) | (c % 3 == 0 ? 0x80 : 0));
    f.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));
    // The grid is told that the pointer has entered before the hover moves it to column 5, row 3,
    // the order in which a real mouse would do it.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), f.grid->mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(f.grid, &enter);
    drag(f.grid, f.centre(5, 3), Qt::NoButton);
    EXPECT_TRUE(f.grid->cursorVisible());
    EXPECT_EQ(f.grid->cursorCell(), QPoint(5, 3));
    QCoreApplication::processEvents();
    f.window.grab().save(artefact(QStringLiteral("widgets_grid@%1x.png").arg(pictureScale())));
    // A ball shows in an on cell, white in an off one.
    const QImage shot = f.grid->grab().toImage();
    // centre() is in logical pixels and the image in device pixels, hence the factor. Without it
    // the run at ratio 2 would read a point in a different cell.
    const QPoint on = f.centre(0, 0) * pictureScale();
    const QPoint off = f.centre(0, 2) * pictureScale() + QPoint(0, 0);
    EXPECT_NE(shot.pixelColor(on), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(off), QColor(Qt::white));
}

// -------------------------------------------------------------- aux column

constexpr short kToMix = M::kInputToMix;
constexpr short kMix1Level = NSMapParam::kInputToMix::kMix1Level;
// Channels count from 0 in memory, so this is the strip titled Channel 4.
constexpr short kStrip = 3;

// 24 sends of input channel 4, in the strip's layers of four.
// Layouts come 20 ms after the first request here; rebuilds of the
// background keep their 10 ms.
TimingPolicy auxTiming() {
    TimingPolicy timing;
    timing.auxLayoutMs = 20;
    return timing;
}

struct AuxColumn {
    // The timing stands first so that it is in force before the column is made, and is put back
    // only after the window is gone. The API stands before the window for the same reason as in
    // the grid's fixture.
    ScopedTiming timing{auxTiming()};
    MemAPIPtr api;
    QWidget window;
    CCompositeAux_zel7a* aux;
    static constexpr int kHeader = 20;
    static constexpr int kBarWidth = 44;
    static constexpr int kBarHeight = 5;

    // laidOut: the layout is made at once; else it waits for its timer, as
    // in a strip just made.
    explicit AuxColumn(bool bind = true, bool laidOut = true) : api(makeMemAPI()) {
        darkWindow(window, QStringLiteral("Channel 4"));
        aux = new CCompositeAux_zel7a(&window, "aux");
        aux->move(8, 8);
        aux->setNumChildren(24);
        aux->setAddrMode(CCompositeAux_zel7a::eInputs);
        aux->setMargin(10);
        aux->setHeaderHeight(kHeader);
        aux->setThumbImage(bar(QColor(0x4c, 0xd0, 0x8a)));
        aux->setOffPostFader(bar(QColor(0x5a, 0x62, 0x6c)));
        aux->setOffPreFader(bar(QColor(0x7a, 0x66, 0x40)));
        aux->setOnPreFader(bar(QColor(0xf0, 0xa8, 0x30)));
        aux->setThumbNailPostImage(tip());
        aux->setThumbNailPreImage(tip());
        aux->setHeaderList(QStringLiteral("1;3;3;3;3;3"));
        aux->setLayerList(QStringLiteral("33;35;35;35;35;32"));
        aux->setPixmap(background());
        // calcHeight() adds up the header and the layers, 20 + 33 + 4 * 35 + 32 = 225, so the
        // header height and the layer list must be set before this line.
        aux->resize(64, aux->calcHeight());
        // The %1 is replaced by each send's number, 1 to 24 in this mode. The template follows the
        // number of sends and the numbering mode, which decide what is put in.
        aux->setNamedAddress(QStringLiteral("FEkInputToMix/kMix%1Level"));
        if (laidOut)
            aux->ylayout();
        for (int s = 0; s < 24; ++s)
            setLevelQuietly(s, 0);
        // A test that passes false can change settings or levels first and bind afterwards, as a
        // strip does when it is made.
        if (bind)
            api->MAPI_bindChildProxies(&window, kStrip);
        window.resize(80, aux->height() + 16);
    }
    static QPixmap bar(QColor colour) {
        return picture(QSize(kBarWidth, kBarHeight), [colour](QPainter& p) {
            QLinearGradient shade(0, 0, 0, kBarHeight);
            shade.setColorAt(0, colour.lighter(130));
            shade.setColorAt(1, colour.darker(120));
            p.fillRect(QRectF(0, 0, kBarWidth, kBarHeight), shade);
        });
    }
    static QPixmap tip() {
        return picture(QSize(2, kBarHeight), [](QPainter& p) { p.fillRect(0, 0, 2, kBarHeight, Qt::white); });
    }
    // The header band with the strip's title, then one band per layer with
    // the grooves of its four bars and the send numbers.
    static QPixmap background() {
        // These repeat the layer and header lists given to the column and must be changed with
        // them, or the grooves no longer lie under the bars. A layer is its gap and four bars 8
        // pixels apart, 1 + 32 = 33 and 3 + 32 = 35. The last ends with its fourth bar: 3 + 3 * 8
        // + 5 = 32.
        const int heights[] = {33, 35, 35, 35, 35, 32};
        const int gaps[] = {1, 3, 3, 3, 3, 3};
        int total = kHeader;
        for (int h : heights)
            total += h;
        return picture(QSize(64, total), [&](QPainter& p) {
            p.fillRect(0, 0, 64, total, QColor(0x2a, 0x2f, 0x35));
            QFont font = p.font();
            font.setPixelSize(9);
            font.setBold(true);
            p.setFont(font);
            p.setPen(QColor(0xd8, 0xdc, 0xe0));
            p.drawText(QRect(0, 2, 64, kHeader - 4), Qt::AlignCenter, QStringLiteral("AUX SEND"));
            int y = kHeader;
            for (int layer = 0; layer < 6; ++layer) {
                p.fillRect(0, y, 64, 1, QColor(0x15, 0x18, 0x1b));
                for (int k = 0; k < 4; ++k) {
                    // This is the same sum by which the column places its sends: the first bar of
                    // the second layer is at 20 + 33 + 3 = 56, as the layout test finds for send
                    // 4.
                    const int top = y + gaps[layer] + 8 * k;
                    p.fillRect(QRect(10, top, kBarWidth, kBarHeight), QColor(0x15, 0x18, 0x1b));
                    p.fillRect(QRect(3, top + 1, 4, 3), QColor(0x40, 0x46, 0x4e));
                    font.setPixelSize(7);
                    font.setBold(false);
                    p.setFont(font);
                    p.setPen(QColor(0x90, 0x98, 0xa0));
                    p.drawText(QRect(10 + kBarWidth + 1, top - 2, 64 - 11 - kBarWidth, 9), Qt::AlignCenter,
                               QString::number(layer * 4 + k + 1));
                }
                y += heights[layer];
            }
        });
    }
    // Each send has three parameters in a row: on/off, pre/post and level. The level is the last,
    // so the helpers reach the other two by subtracting 2 and 1, and the next send is 3 further
    // on.
    short levelOf(int send) const { return short(kMix1Level + 3 * send); }
    void setLevelQuietly(int send, int value) {
        api->MAPI_setValue(kToMix, levelOf(send), kStrip, value, kDirtyMaskAll, 0);
    }
    int level(int send) { return api->MAPI_getValue(kToMix, levelOf(send), kStrip, false, nullptr); }
    int onOff(int send) {
        return api->MAPI_getValue(kToMix, short(levelOf(send) - 2), kStrip, false, nullptr);
    }
    // x counts from the bar's left edge, so it can be compared with the bar's 44 pixels directly.
    // The point itself is in the column's coordinates, because the column and not the send takes
    // the mouse.
    QPoint onBar(int send, int x) const {
        return QPoint(aux->send(send)->rect().left() + x, aux->send(send)->rect().center().y());
    }
    // 4 pixels from the column's edge is left of the bars, which begin at the margin of 10, and on
    // the small mark the background draws there.
    QPoint inZone(int send) const { return QPoint(4, aux->send(send)->rect().center().y()); }
};

TEST(AuxColumn, LayersStandTheirHeightsAndCollapse) {
    AuxColumn f(false);
    const int h = AuxColumn::kHeader;
    EXPECT_EQ(f.aux->calcHeight(), 205 + h);
    EXPECT_EQ(f.aux->height(), 205 + h);
    EXPECT_TRUE(f.aux->hasLayering());
    EXPECT_EQ(f.aux->headerList(), QString()) << "the list reads back empty once parsed";
    // margin 10 and separation 8: send 0 at (10, h + gap 0), send 4 after
    // four bars and gap 1.
    EXPECT_EQ(f.aux->send(0)->rect(), QRect(10, h + 1, AuxColumn::kBarWidth, AuxColumn::kBarHeight));
    EXPECT_EQ(f.aux->send(1)->rect().top(), h + 1 + 8);
    EXPECT_EQ(f.aux->send(4)->rect().top(), h + 1 + 4 * 8 + 3);

    QSignalSpy changed(f.aux, &CCompositeAux_zel7a::layerChanged);
    // A set bit means that the layer is shown, whatever the name suggests. 0x05 keeps layers 0 and
    // 2, that is sends 0 to 3 and 8 to 11, and leaves 33 + 35 = 68 pixels below the header.
    f.aux->setLayerCollapsed(0x05);
    EXPECT_EQ(f.aux->height(), 68 + h);
    EXPECT_EQ(f.aux->calcHeight(), 68 + h);
    for (int s = 0; s < 24; ++s) {
        const bool hidden = (s >= 4 && s <= 7) || s >= 12;
        EXPECT_EQ(f.aux->send(s)->isHidden(), hidden) << s;
    }
    // The signal comes for each send, also for those whose visibility stayed the same, but setting
    // the same mask again sends none at all.
    EXPECT_EQ(changed.count(), 24) << "once per send";
    // The layout is asked for directly instead of waiting for its timer. Send 8 then stands at 20
    // + 1 + 32 + 3 = 56, where send 4 stood before.
    f.aux->ylayout();
    EXPECT_EQ(f.aux->send(8)->rect().top(), h + 1 + 4 * 8 + 3) << "layer 2 moves up under layer 0";
    changed.clear();
    f.aux->setLayerCollapsed(0x05);
    EXPECT_EQ(changed.count(), 0);
    QSignalSpy moved(f.aux, &CCompositeAux_zel7a::layerMoved);
    // Moving the column to where it already is must be silent. A signal here could set off further
    // moves in whoever listens.
    f.aux->setLayerMoved(f.aux->y());
    EXPECT_EQ(moved.count(), 0);
    f.aux->setLayerMoved(40);
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(f.aux->y(), 40);
    // chosen: a layer list shorter than the layers in use counts the rest as 0.
    CCompositeAux_zel7a short_(nullptr, "short");
    short_.setHeaderHeight(10);
    short_.setLayerList(QStringLiteral("30"));
    EXPECT_EQ(short_.calcHeight(), 40);
    EXPECT_FALSE(short_.hasLayering());
}

TEST(AuxColumn, TheTemplateNamesEverySend) {
    AuxColumn f;
    for (int s = 0; s < 24; ++s) {
        CAuxChild* send = f.aux->send(s);
        EXPECT_TRUE(send->m_bound) << s;
        EXPECT_EQ(send->element, kToMix) << s;
        EXPECT_EQ(send->parameter, f.levelOf(s)) << s;
        EXPECT_EQ(send->channel, kStrip) << s;
    }
    EXPECT_EQ(f.aux->send(23)->parameter, NSMapParam::kInputToMix::kMix24Level);
    EXPECT_TRUE(f.aux->isVisibleTo(&f.window));
    // Matrix sends are numbered by two-digit channel codes.
    CCompositeAux_zel7a matrix(nullptr, "matrix");
    matrix.setNumChildren(24);
    matrix.setAddrMode(CCompositeAux_zel7a::eMatrix);
    matrix.setNamedAddress(QStringLiteral("%1kMixToMatrix/kLevel"));
    EXPECT_EQ(matrix.send(0)->namedAddress(), QStringLiteral("00kMixToMatrix/kLevel"));
    // The codes are hexadecimal and count from 0: send 23 is 0x17.
    EXPECT_EQ(matrix.send(23)->namedAddress(), QStringLiteral("17kMixToMatrix/kLevel"));
}

// Every send's address as the template with each "%1" replaced by the send's
// code, for each way of numbering, the first and last send of each range.
TEST(AuxColumn, EverySendsAddressIsTheTemplateWithItsCodeInEachPlace) {
    struct Case {
        CCompositeAux_zel7a::EAddressingMode mode;
        int start;
        int children;
        QString text;
    };
    // The rows go for the edges: templates without a %1 or with several, a stray percent sign
    // beside one, and numbers that outgrow two digits. A matrix start of 255 gives fe, ff and then
    // 100, since %02x sets only a least width.
    const Case cases[] = {
        {CCompositeAux_zel7a::eMix, 1, 24, QStringLiteral("FEkInputToMix/kMix%1Level")},
        {CCompositeAux_zel7a::eMix, 17, 8, QStringLiteral("FEkMixToMatrixLevel/kToMatrix%1Level")},
        {CCompositeAux_zel7a::eInputs, 1, 24, QStringLiteral("FEkMix%1/kLevel%1;18FE%1")},
        {CCompositeAux_zel7a::eInputs, 250, 12, QStringLiteral("%1kLevel")},
        {CCompositeAux_zel7a::eMix, 3, 4, QStringLiteral("FEkInputToMix/kMixLevel")},
        {CCompositeAux_zel7a::eMatrix, 1, 24, QStringLiteral("%1kMixToMatrixLevel/@kToMatrix1Level")},
        {CCompositeAux_zel7a::eMatrix, 9, 20, QStringLiteral("%1kStereo/%1kTo%1")},
        {CCompositeAux_zel7a::eMatrix, 255, 3, QStringLiteral("%1k")},
        {CCompositeAux_zel7a::eMatrix, 1, 4, QStringLiteral("%%1%1%")},
    };
    for (const Case& c : cases) {
        CCompositeAux_zel7a aux(nullptr, "aux");
        aux.setNumChildren(c.children);
        aux.setChildIndexStart(c.start);
        aux.setAddrMode(c.mode);
        aux.setNamedAddress(c.text);
        for (int s = 0; s < c.children; ++s) {
            const int number = s + c.start;
            const QString code = c.mode == CCompositeAux_zel7a::eMatrix
                                     ? QString::asprintf("%02x", number - 1)
                                     : QString::number(number);
            // replace() changes every %1 in a single pass and leaves other percent signs alone.
            // \"%%1%1%\" with the code 00 therefore becomes \"%0000%\".
            EXPECT_EQ(aux.send(s)->namedAddress(), QString(c.text).replace(QStringLiteral("%1"), code))
                << c.text.toStdString() << " start " << c.start << " send " << s;
        }
        const QString own =
            c.mode == CCompositeAux_zel7a::eMatrix
                ? QString(c.text).replace(QStringLiteral("%1"), QString::asprintf("%02x", c.start - 1))
                : QString(c.text).replace(QStringLiteral("%1"), QStringLiteral("1"));
        // The column has an address of its own besides those of its sends. In matrix mode it takes
        // the first send's code; in the other modes it takes 1, whatever the start number is.
        EXPECT_EQ(aux.TMemProxy_zel7a::namedAddress(), own) << c.text.toStdString();
    }
}

TEST(AuxColumn, AStripWhoseChannelHasNoSendsHidesTheColumn) {
    AuxColumn f(false);
    // Input sends only: a mix strip has none of them.
    f.api->MAPI_bindChildProxies(&f.window, 70);
    EXPECT_FALSE(f.aux->send(23)->m_bound);
    // The window is not shown in this test. isVisibleTo() tells whether the column would be seen
    // if it were, where isVisible() would be false in any case.
    EXPECT_FALSE(f.aux->isVisibleTo(&f.window));
    f.api->MAPI_bindChildProxies(&f.window, kStrip);
    // The hiding is undone by the next binding that finds sends, so a strip can be moved back to
    // an input channel without making its column anew.
    EXPECT_TRUE(f.aux->isVisibleTo(&f.window));
}

TEST(AuxColumn, ADragSetsTheLevelAndShowsItsText) {
    AuxColumn f;
    f.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));
    QSignalSpy begin(f.aux, &CCompositeAux_zel7a::alternativeDisplayBegin);
    QSignalSpy end(f.aux, &CCompositeAux_zel7a::alternativeDisplayEnd);
    QSignalSpy texts(f.aux, &CCompositeAux_zel7a::textualValueChange);
    CAuxChild* send = f.aux->send(2);
    QTest::mousePress(f.aux, Qt::LeftButton, {}, f.onBar(2, 11));
    EXPECT_EQ(begin.count(), 1);
    const int maximum = f.api->MAPI_maxValue(kToMix, f.levelOf(2), kStrip, nullptr);
    // The level is the share of the bar left of the pointer, cut down to a whole number: 11 of 44
    // pixels is a quarter, so a maximum of 1023 would give 255.
    EXPECT_EQ(f.level(2), int(11.0f / AuxColumn::kBarWidth * maximum));
    drag(f.aux, f.onBar(2, 33));
    EXPECT_EQ(f.level(2), int(33.0f / AuxColumn::kBarWidth * maximum));
    EXPECT_EQ(send->value(), f.level(2));
    ASSERT_FALSE(texts.isEmpty());
    QString expected;
    f.api->MAPI_valueText(kStrip, 5, &expected, nullptr, f.level(2), false, kToMix, f.levelOf(2));
    EXPECT_EQ(texts.last().at(0).toString(), expected);
    // The release is 80 pixels along a bar of 44. It counts as a last movement and sets the
    // maximum, not a level beyond it, and it also ends the alternative display.
    QTest::mouseRelease(f.aux, Qt::LeftButton, {}, f.onBar(2, 80));
    EXPECT_EQ(f.level(2), maximum) << "limited to the maximum";
    EXPECT_EQ(end.count(), 1);
    EXPECT_EQ(send->PositionFromValue(maximum), AuxColumn::kBarWidth);
}

TEST(AuxColumn, AControlClickOnABarResetsThatSendThroughTheEventFilter) {
    AuxColumn f;
    f.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));
    f.setLevelQuietly(5, 700);
    // The send is made to take up the 700 at once, without waiting for the change to reach it
    // through the event loop.
    f.aux->send(5)->process(nullptr, kProcessRefresh, 0);
    QSignalSpy begin(f.aux, &CCompositeAux_zel7a::alternativeDisplayBegin);
    QTest::mouseClick(f.aux, Qt::LeftButton, Qt::ControlModifier, f.onBar(5, 30));
    const int defaultLevel = f.api->MAPI_defaultValue(kToMix, f.levelOf(5), kStrip, 0, nullptr);
    // If the default happened to be 700, the checks below would hold even when nothing had been
    // reset.
    ASSERT_NE(defaultLevel, 700);
    EXPECT_EQ(f.level(5), defaultLevel);
    EXPECT_EQ(f.aux->send(5)->value(), defaultLevel);
    EXPECT_EQ(begin.count(), 0) << "the filter took the press";
    EXPECT_EQ(f.api->undoCount(), 1) << "the send's undo step";
    f.api->MAPI_performUndoRedo(true);
    EXPECT_EQ(f.level(5), 700);
    // The column's own press handling, given such a press, only starts the
    // alternative display.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(f.onBar(6, 30)),
                      f.aux->mapToGlobal(QPointF(f.onBar(6, 30))), Qt::LeftButton, Qt::LeftButton,
                      Qt::ControlModifier);
    // The filter sees an event before the widget does and would take this press as well. Without
    // it the column's own handler is reached, and level 6 must stay at 0.
    f.aux->removeEventFilter(NSHeldGesture::boundWidgetFilter());
    QCoreApplication::sendEvent(f.aux, &press);
    EXPECT_EQ(begin.count(), 1);
    EXPECT_EQ(f.level(6), 0);
}

TEST(AuxColumn, ASwitchZoneClickTogglesTheSendWithOneUndoStep) {
    AuxColumn f;
    f.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));
    const int before = f.onOff(9);
    const int levelBefore = f.level(9);
    QTest::mouseClick(f.aux, Qt::LeftButton, {}, f.inZone(9));
    EXPECT_EQ(f.onOff(9), before ? 0 : 1);
    EXPECT_EQ(f.level(9), levelBefore);
    EXPECT_EQ(f.api->undoCount(), 1);
    // The 2 in shownState() is the on/off bit. What the column shows follows the memory a little
    // later, so the test waits for it instead of reading it at once.
    ASSERT_TRUE(processUntil([&] { return (f.aux->send(9)->shownState() & 2) == (before ? 0 : 2); }));
    f.api->MAPI_performUndoRedo(true);
    EXPECT_EQ(f.onOff(9), before);
    // A release outside the zone changes nothing.
    QTest::mousePress(f.aux, Qt::LeftButton, {}, f.inZone(9));
    // The release lands in the switch zone of another send, and neither of the two may toggle. The
    // undo count is 0 because the only step was taken back above.
    QTest::mouseRelease(f.aux, Qt::LeftButton, {}, f.inZone(12));
    EXPECT_EQ(f.onOff(9), before);
    EXPECT_EQ(f.api->undoCount(), 0);
}

TEST(AuxColumn, ABurstOfChangesFromAnotherThreadRebuildsTheBackgroundOnce) {
    AuxColumn f;
    f.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));
    // The builds caused by showing the window should be over before the count is noted, so that
    // the one measured belongs to the burst.
    QTest::qWait(50);
    const int before = f.aux->backgroundBuilds();
    std::thread console([&] {
        for (int i = 0; i < 100; ++i)
            f.setLevelQuietly(i % 24, 100 + i);
    });
    // The main thread waits here without handling events. All 100 changes are therefore made
    // before the column can react to the first, and they must end up in a single rebuild.
    console.join();
    ASSERT_TRUE(processUntil([&] { return f.aux->backgroundBuilds() > before; }));
    // A second build, if there were one, would come shortly after the first. The extra wait gives
    // it time to show up in the count.
    QTest::qWait(50);
    EXPECT_EQ(f.aux->backgroundBuilds(), before + 1);
    // Each send was written several times, and the last value counts: send 0 was written last at i
    // = 96 and holds 196. One build is not enough if it shows older levels.
    for (int s = 0; s < 24; ++s)
        EXPECT_EQ(f.aux->send(s)->value(), f.level(s)) << s;
}

TEST(AuxColumn, AFixedSendShows823AndNeverWrites) {
    AuxColumn f;
    f.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));
    f.setLevelQuietly(1, 100);
    f.aux->setFixed(true, 1);
    EXPECT_TRUE(f.aux->send(1)->isFixed());
    EXPECT_EQ(f.aux->send(1)->value(), CAuxChild_zel7a::kFixedLevel);
    QTest::mousePress(f.aux, Qt::LeftButton, {}, f.onBar(1, 5));
    drag(f.aux, f.onBar(1, 20));
    QTest::mouseRelease(f.aux, Qt::LeftButton, {}, f.onBar(1, 20));
    // The stored level outlives the fixed state untouched by the press, the drag and the release,
    // so the send has its old 100 to return to when it is released.
    EXPECT_EQ(f.level(1), 100);
    EXPECT_EQ(f.aux->send(1)->value(), CAuxChild_zel7a::kFixedLevel);
    f.aux->setFixed(false, 1);
    EXPECT_EQ(f.aux->send(1)->value(), 100);
}

// The whole column as a painter draws it, bands then bars, on the window's
// colour: what every rebuild must show.
QImage wholeColumn(CCompositeAux_zel7a* aux) {
    // The size, format and pixel ratio are taken from the kept picture, so that the two can differ
    // only in what is drawn. This drawing starts from a plain fill and owes nothing to earlier
    // builds.
    const QImage shown = aux->background().toImage();
    QImage whole(shown.size(), shown.format());
    whole.setDevicePixelRatio(shown.devicePixelRatio());
    whole.fill(aux->palette().color(QPalette::Window));
    QPainter painter(&whole);
    aux->repaintScreenPrimitive(painter);
    // The painter is ended before the image is handed out, so that nothing is still painting on
    // it.
    painter.end();
    return whole;
}

// Where two pictures differ first ("" where they are the same).
std::string difference(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return "sizes differ";
    // Both are brought to one format first, so equal colours stored in different ways do not count
    // as a difference.
    const QImage left = a.convertToFormat(QImage::Format_ARGB32);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x) {
            if (left.pixel(x, y) != right.pixel(x, y))
                return QStringLiteral("pixel (%1, %2): %3 against %4")
                    .arg(x)
                    .arg(y)
                    .arg(left.pixel(x, y), 8, 16)
                    .arg(right.pixel(x, y), 8, 16)
                    .toStdString();
        }
    }
    return {};
}

TEST(AuxColumn, ARebuildOfTheChangedBarsShowsWhatAWholeRedrawShows) {
    const QColor off(0x5a, 0x62, 0x6c);
    struct Case {
        const char* name;
        std::function<void(CCompositeAux_zel7a*)> setup;
    };
    // Each case breaks an assumption that redrawing only the changed bars might make: that bars
    // are opaque, equally long, as high as their tips, clear of each other, or on an unchanged
    // ground. An empty function means no change.
    const Case cases[] = {
        {"opaque bars and tips", {}},
        {"a translucent pre tip",
         [](CCompositeAux_zel7a* aux) {
             aux->setThumbNailPreImage(picture(
                 QSize(2, 5), [](QPainter& p) { p.fillRect(0, 0, 2, 5, QColor(255, 255, 255, 110)); }));
         }},
        {"short off bars and a tall tip",
         [off](CCompositeAux_zel7a* aux) {
             aux->setOffPostFader(
                 picture(QSize(20, 5), [off](QPainter& p) { p.fillRect(0, 0, 20, 5, off); }));
             aux->setThumbNailPostImage(
                 picture(QSize(3, 7), [](QPainter& p) { p.fillRect(0, 0, 3, 7, QColor(0xe0, 0x40, 0x40)); }));
         }},
        {"bars that overlap",
         [](CCompositeAux_zel7a* aux) {
             // The bars are 5 pixels high, so at a distance of 3 each covers 2 rows of its
             // neighbour. Redrawing one must then bring back the right part of the other.
             aux->setSeparation(3);
             aux->ylayout();
         }},
        {"collapsed layers",
         [](CCompositeAux_zel7a* aux) {
             aux->setLayerCollapsed(0x05);
             aux->ylayout();
         }},
        {"a new window colour",
         [](CCompositeAux_zel7a* aux) {
             QPalette colours = aux->palette();
             colours.setColor(QPalette::Window, QColor(0x30, 0x20, 0x40));
             aux->setPalette(colours);
         }},
        {"a wider column", [](CCompositeAux_zel7a* aux) { aux->resize(80, aux->height()); }},
    };
    // Levels from none through a bar shorter than its tip to full.
    const int levels[] = {0, 24, 1023, 500, 47, 823, 300, 1000, 12, 700};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AuxColumn f;
        // Wider than its picture: the window's colour shows at the right.
        f.aux->resize(72, f.aux->height());
        f.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));
        f.aux->forceAnUpdate();
        // The change comes after a first picture, before any layout its
        // setter asks for: it must redraw what it touches.
        if (c.setup)
            c.setup(f.aux);
        f.aux->forceAnUpdate();
        EXPECT_EQ(difference(f.aux->background().toImage(), wholeColumn(f.aux)), "") << "first";
        // Rounds that change every send, then every second, then every
        // third: levels each round, on/off and pre/post every other round
        // (so bars also change length in one state), and a fixed send.
        for (int round = 0; round < 5; ++round) {
            // The step is 1, 2, 3, 1, 2 over the five rounds. Sends that are passed over keep
            // their old bars in the picture, which is where leftovers of a partial redraw would be
            // found.
            for (int s = 0; s < 24; s += 1 + round % 3) {
                // The whole-number division changes the states only in rounds 2 and 4. In the
                // rounds between, a bar gets a new length but keeps its image.
                const int states = s + round / 2;
                f.setLevelQuietly(s, levels[(s + 3 * round) % 10]);
                f.api->MAPI_setValue(kToMix, short(f.levelOf(s) - 2), kStrip, states % 3 != 0, kDirtyMaskAll,
                                     0);
                f.api->MAPI_setValue(kToMix, short(f.levelOf(s) - 1), kStrip, states % 2, kDirtyMaskAll, 0);
                // The send takes up its new values here and now, because the forced update below
                // follows without a turn of the event loop.
                f.aux->send(s)->process(nullptr, kProcessRefresh, kProcessKeyObserver);
            }
            // Send 5 is fixed in round 2 and released again in round 3, so both changes pass
            // through a partial rebuild.
            f.aux->setFixed(round == 2, 5);
            f.aux->forceAnUpdate();
            EXPECT_EQ(difference(f.aux->background().toImage(), wholeColumn(f.aux)), "") << "round " << round;
        }
    }
}

// Levels, on/off and pre/post of every send, some bars shorter than their tip.
void setSends(AuxColumn& f) {
    for (int s = 0; s < 24; ++s) {
        // The numbers are spread over 0 to 1023 and repeat for no two sends: send 0 gets 37, send
        // 1 gets 248 and send 5 gets 1092 - 1024 = 68. A bar drawn in the wrong row is therefore
        // noticed.
        f.setLevelQuietly(s, (s * 211 + 37) % 1024);
        f.api->MAPI_setValue(kToMix, short(f.levelOf(s) - 2), kStrip, s % 5 != 2, kDirtyMaskAll, 0);
        f.api->MAPI_setValue(kToMix, short(f.levelOf(s) - 1), kStrip, s % 3 == 1, kDirtyMaskAll, 0);
    }
}

QImage shownColumn(CCompositeAux_zel7a* aux) {
    // grab() paints the widget at once, without turning the event loop, so timers that are still
    // running stay due. Tests of the first frame depend on this.
    return aux->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Until the layout and the rebuild a column's setters asked for have run,
// however long a loaded machine takes to come to them.
bool settle(CCompositeAux_zel7a* aux) {
    // The timers are gathered once, at the call, so what is to be waited for must have been asked
    // for before. A column with no running timer counts as settled straight away.
    const QList<QTimer*> timers = aux->findChildren<QTimer*>(Qt::FindDirectChildrenOnly);
    return processUntil([&] {
        return std::none_of(timers.cbegin(), timers.cend(), [](const QTimer* t) { return t->isActive(); });
    });
}

// A column shown, bound and settled, made with every setting it will have.
QImage settledColumn(const std::function<void(CCompositeAux_zel7a*)>& change) {
    // Its timing goes back to the default when this function returns. Callers therefore take this
    // picture before they make their own AuxColumn, whose shortened timing would otherwise be
    // lost.
    AuxColumn fresh(false);
    setSends(fresh);
    // Wider than its picture: the window's colour shows at the right.
    fresh.aux->resize(72, fresh.aux->height());
    if (change)
        change(fresh.aux);
    fresh.api->MAPI_bindChildProxies(&fresh.window, kStrip);
    fresh.window.show();
    // EXPECT is used because a function that returns a value cannot contain an ASSERT.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&fresh.window));
    EXPECT_TRUE(settle(fresh.aux));
    return shownColumn(fresh.aux);
}

// A strip makes its column, polishes it (its size hint asks), binds it and
// then shows it, before the layout its setters asked for is due: the first
// frame shows every bar at its level, in its state, where the layout puts it.
TEST(AuxColumn, AColumnBoundBeforeItIsShownShowsItsSendsInItsFirstFrame) {
    const QImage settled = settledColumn({});
    AuxColumn f(false, false);
    f.aux->resize(72, f.aux->height());
    // Polishing comes before the binding, as in a strip, so whatever it sets up must not keep the
    // levels bound later out of the first frame.
    f.aux->ensurePolished();
    setSends(f);
    f.api->MAPI_bindChildProxies(&f.window, kStrip);
    f.window.show();
    // The first paint, before the event loop turns.
    const QImage first = shownColumn(f.aux);
    f.window.grab().save(artefact(QStringLiteral("widgets_aux_first_frame@%1x.png").arg(pictureScale())));
    EXPECT_EQ(difference(first, settled), "");
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&f.window));
    EXPECT_TRUE(settle(f.aux));
    EXPECT_EQ(difference(shownColumn(f.aux), settled), "") << "settled";
}

// A strip's column bound just before its window is shown, as a reopened
// window's: the rebuild its binding asked for is still due when the window
// is shown. In sight, the first paint builds the picture and answers that
// rebuild; wholly under another window it is built when it comes into
// sight. Either way it is built once and shows what a settled column shows.
TEST(AuxColumn, AColumnShownWithARebuildDueBuildsItsPictureOnceWhenItIsPainted) {
    const QImage settled = settledColumn({});
    // The covered part is in the column's own coordinates. With a width of 72, the second case
    // reaches past every edge, while the third begins at x = 36 and leaves the left half in sight,
    // which is enough to have the picture built.
    const struct {
        const char* name;
        // The part of the column under another window (none when empty).
        QRect covered;
        // Builds while it is covered.
        int builds;
    } cases[] = {
        {"in sight", {}, 1},
        {"under another window", QRect(-2, -2, 76, 400), 0},
        {"half under another window", QRect(36, -2, 40, 400), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AuxColumn f(false, false);
        f.aux->resize(72, f.aux->height());
        f.aux->ensurePolished();
        setSends(f);
        // What the column asked for while it was made is done with.
        ASSERT_TRUE(settle(f.aux));
        // Due well after the first paint.
        TimingPolicy timing = auxTiming();
        timing.auxRepaintMs = 300;
        // It is set just before the binding, so the rebuild asked for there waits 300 ms. The
        // layout keeps its short delay.
        ScopedTiming slow(timing);
        QWidget* cover = nullptr;
        if (!c.covered.isEmpty()) {
            // A later child stands above its older siblings, and its filled background is opaque,
            // so Qt need not paint the column beneath it. It appears together with the window,
            // having been made before show().
            cover = new QWidget(&f.window);
            cover->setAutoFillBackground(true);
            cover->setGeometry(
                c.covered.translated(f.aux->pos()).intersected(f.aux->geometry().adjusted(-2, -2, 2, 2)));
        }
        f.api->MAPI_bindChildProxies(&f.window, kStrip);
        const int before = f.aux->backgroundBuilds();
        f.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));
        // 400 ms is longer than the 300 ms of the pending rebuild. If the first paint had not
        // answered that rebuild, a second build would have happened by now.
        QTest::qWait(400);
        if (cover) {
            EXPECT_EQ(f.aux->backgroundBuilds(), before + c.builds);
            cover->hide();
            ASSERT_TRUE(processUntil([&] { return f.aux->backgroundBuilds() > before; }));
            QTest::qWait(400);
        }
        EXPECT_EQ(f.aux->backgroundBuilds(), before + 1);
        EXPECT_EQ(difference(shownColumn(f.aux), settled), "");
        // The grab in the line above painted the column once more. The count stays the same, so
        // that paint used the kept picture.
        EXPECT_EQ(f.aux->backgroundBuilds(), before + 1);
    }
}

// The picture kept by a column that lived through a change of what its bands
// or its bars are drawn from, with no send changing, against one made after
// the change.
TEST(AuxColumn, AColumnThatLivedThroughAColourSizeOrImageChangeLooksAsOneMadeAfterIt) {
    const struct {
        const char* name;
        std::function<void(CCompositeAux_zel7a*)> apply;
    } changes[] = {
        {"window colour",
         [](CCompositeAux_zel7a* aux) {
             QPalette colours = aux->palette();
             colours.setColor(QPalette::Window, QColor(0x30, 0x20, 0x40));
             aux->setPalette(colours);
         }},
        {"width", [](CCompositeAux_zel7a* aux) { aux->resize(80, aux->height()); }},
        {"band picture",
         [](CCompositeAux_zel7a* aux) { aux->setPixmap(AuxColumn::background().copy(0, 0, 60, 120)); }},
        // Bar and tip images of the same size as before, other pixels.
        {"bar image",
         [](CCompositeAux_zel7a* aux) { aux->setThumbImage(AuxColumn::bar(QColor(0x30, 0x80, 0xe0))); }},
        {"tips",
         [](CCompositeAux_zel7a* aux) {
             // The tip has the size of the one it replaces, so a column that compared only sizes
             // would keep its old picture.
             const QPixmap red = picture(QSize(2, AuxColumn::kBarHeight), [](QPainter& p) {
                 p.fillRect(0, 0, 2, AuxColumn::kBarHeight, Qt::red);
             });
             aux->setThumbNailPostImage(red);
             aux->setThumbNailPreImage(red);
         }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        const QImage fresh = settledColumn(change.apply);
        AuxColumn lived(false);
        setSends(lived);
        // The width is set before the change, as in settledColumn(). The case that changes the
        // width itself then ends at 80 in both columns.
        lived.aux->resize(72, lived.aux->height());
        lived.api->MAPI_bindChildProxies(&lived.window, kStrip);
        lived.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&lived.window));
        ASSERT_TRUE(settle(lived.aux));
        const QImage before = shownColumn(lived.aux);
        change.apply(lived.aux);
        ASSERT_TRUE(settle(lived.aux));
        const QImage after = shownColumn(lived.aux);
        // This guards the check after it. If the change made no visible difference, a column that
        // ignored it would pass as well.
        EXPECT_NE(difference(before, fresh), "") << "the change shows";
        EXPECT_EQ(difference(after, fresh), "");
    }
}

TEST(AuxColumn, NoBarLengthOrNoRangeChangesNothing) {
    AuxColumn f(false);
    CAuxChild* send = f.aux->send(0);
    // Unbound: min = max = 0, no bar.
    EXPECT_EQ(send->PositionFromValue(500), 0);
    // An unbound send reports 2, so its state is defined before there is any parameter to read it
    // from.
    EXPECT_EQ(send->getSelectorState(), 2);
    // The thumb image gives the bar its length. Without one, a position cannot be turned into a
    // share of the bar, and the send answers with the value it already has instead of dividing by
    // 0.
    f.aux->setThumbImage(QPixmap());
    EXPECT_EQ(send->ValueFromPosition(30), send->value()) << "a bar of width 0 gives no level";
}

TEST(AuxColumn, ScreenshotsExpandedAndCollapsed) {
    AuxColumn f;
    const int levels[] = {823, 600, 0,   1023, 400, 700, 512, 300, 900, 100, 650, 800,
                          200, 760, 480, 1000, 560, 90,  340, 870, 720, 250, 610, 990};
    for (int s = 0; s < 24; ++s) {
        f.setLevelQuietly(s, levels[s]);
        f.api->MAPI_setValue(kToMix, short(f.levelOf(s) - 2), kStrip, s % 5 != 2, kDirtyMaskAll, 0);
        f.api->MAPI_setValue(kToMix, short(f.levelOf(s) - 1), kStrip, s % 4 == 1, kDirtyMaskAll, 0);
    }
    f.aux->setFixed(true, 0);
    f.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));
    // Send 23 is the last one written, and 990 is its entry in the table. Its arrival shows that
    // the column has begun to take up the levels; settle() then waits for the drawing.
    ASSERT_TRUE(processUntil([&] { return f.aux->send(23)->value() == 990; }));
    ASSERT_TRUE(settle(f.aux));
    // The state is 2 for on plus 1 for the pre/post switch. Send 1 has both, as 1 % 5 is not 2 and
    // 1 % 4 is 1. Send 2 has neither.
    EXPECT_EQ(f.aux->send(1)->shownState(), 3);
    EXPECT_EQ(f.aux->send(2)->shownState(), 0);
    f.window.grab().save(artefact(QStringLiteral("widgets_aux_expanded@%1x.png").arg(pictureScale())));
    f.aux->setLayerCollapsed(0x05);
    // The window follows the shorter column: 20 + 68 = 88 pixels high, and 8 above and below make
    // 104.
    f.window.resize(80, f.aux->height() + 16);
    f.aux->ylayout();
    ASSERT_TRUE(settle(f.aux));
    f.window.grab().save(artefact(QStringLiteral("widgets_aux_collapsed@%1x.png").arg(pictureScale())));
    // The third layer's first bar now stands where the second layer's did.
    const QImage shot = f.aux->grab().toImage();
    const QPoint bar8 = f.onBar(8, 3) * pictureScale();
    // The colour is that of the empty groove in the background picture. Finding it here would mean
    // that the bands moved up but the bar did not.
    EXPECT_NE(shot.pixelColor(bar8), QColor(0x15, 0x18, 0x1b)) << "send 9 is drawn in its new place";
}

// -------------------------------------------------------- tab screenshot

TEST(TabWidget, ScreenshotWithACurrentTab) {
    QWidget window;
    darkWindow(window, QStringLiteral("Library"));
    window.resize(700, 260);
    auto* tabs = new CKNTabWidget_zel7a(&window, "tabs");
    tabs->setTitleString(QStringLiteral("INPUT CH;OUTPUT CH;GATE;COMP;INPUT EQ"));
    // The other tabs' text defaults to the palette's background colour: on the
    // editor's dark windows the window gives it a grey of its own.
    EXPECT_EQ(tabs->disablFontColor(), window.palette().color(QPalette::Window));
    EXPECT_EQ(tabs->enblFontColor(), window.palette().color(QPalette::WindowText));
    tabs->setDisablFontColor(QColor(0xa0, 0xa6, 0xae));
    tabs->move(10, 10);
    auto* stack = new QStackedWidget(tabs);
    stack->move(12, 30);
    // The pages are added in the order of the titles above, because a tab and its page are matched
    // by nothing but their index.
    for (const char* page : {"Input channel library", "Output channel library", "Gate library",
                             "Comp library", "Input EQ library"}) {
        auto* list = new QListWidget(stack);
        for (int i = 1; i <= 8; ++i)
            list->addItem(QStringLiteral("%1   %2 %3")
                              .arg(i, 3, 10, QChar(u'0'))
                              .arg(QString::fromLatin1(page))
                              .arg(i));
        stack->addWidget(list);
    }
    // The tab widget's signal is what turns the page here. It carries the index the stack needs,
    // so the two can be joined directly.
    QObject::connect(tabs, &CKNTabWidget_zel7a::tabChanged, stack, &QStackedWidget::setCurrentIndex);
    tabs->setAnchor(true);
    tabs->setWidgetStackAnchor(true);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // No tab is current before this click, so it exercises the whole path: bar, tab widget, signal
    // and stack, with tab 2 and page 2 as the outcome.
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(2).center());
    EXPECT_EQ(tabs->tabId(), 2);
    EXPECT_EQ(stack->currentIndex(), 2);
    QCoreApplication::processEvents();
    window.grab().save(artefact(QStringLiteral("widgets_tabs@%1x.png").arg(pictureScale())));
}

} // namespace

// The choice and text controls in one window on the console link's memory
// API (as the host makes it), bound at strip channel 3 and driven as a user
// would: the input-source pop-up with its open choice window, the
// sampling-rate pull-down with its open menu, and delay text sliders enabled
// and disabled. Screenshots are saved as test artefacts; run once more with
// QT_SCALE_FACTOR=2 the same window is drawn at device pixel ratio 2.
#include "console/model/map/MapNumbers.h"
#include "platform/utilities/BackgroundPixmap.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/link/LinkMemAPI.h"
#include "widgets/controls/CFrame_zel7a.h"
#include "widgets/controls/CNameEditor_zel7a.h"
#include "widgets/controls/CPopup_zel7a.h"
#include "widgets/controls/CPullDownMenu_zel7a.h"
#include "widgets/controls/CTextSlider_zel7a.h"
#include "widgets/controls/TCacheServer.h"
#include "tests/support/Artefacts.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

using namespace link_test;

namespace {

namespace M = NSMapModule;
// Channels count from 0, so strip channel 3 is the one the window title calls channel 4. The test
// binds the window at it and reads and writes the patch and delay values there.
constexpr short kChannel = 3;

using test_support::artefact;

using test_support::pictureScale;

// Being a TCacheServer as well as a QWidget makes this window the place where the controls inside
// it find a cache, since the search for one goes up the parent chain.
class Window : public QWidget, public TCacheServer {
public:
    Window() {
        setWindowTitle(QStringLiteral("Channel 4"));
        NS_Utilities::markEditorWindow(this);
        setFocusPolicy(Qt::StrongFocus);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, QColor(0x20, 0x24, 0x28));
        colours.setColor(QPalette::WindowText, QColor(0xd8, 0xdc, 0xe0));
        colours.setColor(QPalette::Base, QColor(0x14, 0x17, 0x1a));
        colours.setColor(QPalette::Text, QColor(0xd8, 0xdc, 0xe0));
        colours.setColor(QPalette::Button, QColor(0x2e, 0x34, 0x3b));
        colours.setColor(QPalette::ButtonText, QColor(165, 207, 211));
        colours.setColor(QPalette::Highlight, QColor(0x3d, 0x7e, 0xb8));
        colours.setColor(QPalette::HighlightedText, Qt::white);
        colours.setColor(QPalette::BrightText, Qt::white);
        // Children without a palette of their own inherit this one, which is why it is set before
        // the panel adds its controls. The choice window is a window of its own, and the test
        // checks that it takes the same Window colour.
        setPalette(colours);
        setAutoFillBackground(true);
    }
};

// The label belongs to its parent, which deletes it, so callers may drop the returned pointer.
QLabel* caption(QWidget* parent, const QString& text, QRect at) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(at);
    return label;
}

// The window is a plain member and the controls are its children: they go when the panel goes, and
// the pointers here own nothing.
struct Panel {
    Window window;
    CPopup_zel7a* source;
    CPullDownMenu_zel7a* rate;
    CTextSlider_zel7a* delay;
    CTextSlider_zel7a* delayOff;
    CNameEditor_zel7a* name;

    Panel() {
        window.setFixedSize(260, 150);
        auto* frame = new CFrame_zel7a(&window, "frame");
        frame->setGeometry(4, 4, 252, 142);
        frame->setLineWidth(2);
        frame->setinsideColor(QColor(0x2a, 0x2f, 0x35));
        frame->setxRnd(6);
        frame->setyRnd(3);

        caption(&window, QStringLiteral("Name"), QRect(14, 14, 70, 18));
        name = new CNameEditor_zel7a(&window, "name");
        name->setGeometry(90, 14, 150, 18);
        // The name is set with two spaces on either side and is expected back as "Kick In", so the
        // mode has to be in force by the time the text is read.
        name->setTrancateMode(CNameEditor_zel7a::trancateBoth);
        name->setText(QStringLiteral("  Kick In  "));

        caption(&window, QStringLiteral("Source"), QRect(14, 40, 70, 18));
        source = new CPopup_zel7a(&window, "source");
        source->setGeometry(90, 40, 70, 18);
        source->setTableId(15);      // input sources
        source->setgroupMatchCnt(2); // "AD", "S1" .. "S4", "FX", "GE", "2T"
        source->setColumnsCount(12);
        source->setLabelSizeToContents(true);
        // The panel writes just the addresses of its controls. The test binds the whole window
        // once this constructor is done, so an address set later than that would miss the bind.
        source->setNamedAddress(QStringLiteral("FEkPatchInInput/kPatchIn"));

        caption(&window, QStringLiteral("Sampling"), QRect(14, 66, 70, 18));
        rate = new CPullDownMenu_zel7a(&window, "rate");
        rate->setGeometry(90, 66, 70, 18);
        // The position in this list is the value in memory: 1 shows "48 kHz", and choosing entry 3
        // makes the sampling rate 96000. Reordering the entries would change what is written.
        rate->setMenuItemList(QStringLiteral("44.1 kHz;48 kHz;88.2 kHz;96 kHz"));
        rate->setNamedAddress(QStringLiteral("00kBackupCurrentFs/kCurrentFs"));

        caption(&window, QStringLiteral("Delay"), QRect(14, 92, 70, 18));
        delay = new CTextSlider_zel7a(&window, "delay");
        delay->setGeometry(90, 92, 70, 18);
        // The text is the value in samples divided by 48: 480 reads "10.0 ms" and 680, which is
        // 14.17, reads "14.2 ms".
        delay->setRangeDiv(48);
        delay->setValueLabel(QStringLiteral(" ms"));
        delay->setNamedAddress(QStringLiteral("FEkInputDelay/kDelayTime"));

        caption(&window, QStringLiteral("Delay (off)"), QRect(14, 118, 76, 18));
        delayOff = new CTextSlider_zel7a(&window, "delayOff");
        delayOff->setGeometry(90, 118, 70, 18);
        delayOff->setRangeDiv(48);
        delayOff->setValueLabel(QStringLiteral(" ms"));
        delayOff->setGreyOnDisable(true);
        // Both sliders have the same address, so this one shows the same delay as the slider above
        // it while the test keeps it disabled.
        delayOff->setNamedAddress(QStringLiteral("FEkInputDelay/kDelayTime"));
    }
};

// The window with a pop-up window drawn over it where it lies on the
// screen, and the pop-up window alone.
void saveWithPopup(QWidget* window, QWidget* popup, const QString& name) {
    const QPixmap back = window->grab();
    const QPixmap front = popup->grab();
    // The offset is taken through screen coordinates because the pop-up is a window of its own. It
    // can be negative when the pop-up opens to the left of or above the window.
    const QPoint at = popup->mapToGlobal(QPoint()) - window->mapToGlobal(QPoint());
    // The picture covers both rectangles. With a window of 260 by 150 and a pop-up of 300 by 200
    // at (90, 58), it would be 390 by 258.
    const QRect whole = QRect(QPoint(), window->size()).united(QRect(at, popup->size()));
    const qreal ratio = back.devicePixelRatio();
    // The pixmap is made in device pixels and then told its ratio, so that the painting below can
    // go on in logical coordinates. At ratio 2 a picture of 390 by 258 takes 780 by 516 pixels.
    QPixmap shot(whole.size() * ratio);
    shot.setDevicePixelRatio(ratio);
    shot.fill(QColor(0x10, 0x10, 0x10));
    QPainter painter(&shot);
    // Shifting by the top left corner of the whole keeps a pop-up with a negative offset inside
    // the picture.
    painter.drawPixmap(-whole.topLeft(), back);
    painter.drawPixmap(at - whole.topLeft(), front);
    // The painter has to let go of the pixmap before it is saved.
    painter.end();
    EXPECT_TRUE(shot.save(artefact(QStringLiteral("%1@%2x.png").arg(name).arg(pictureScale()))));
    EXPECT_TRUE(front.save(artefact(QStringLiteral("%1_alone@%2x.png").arg(name).arg(pictureScale()))));
}

using test_support::processUntil;

// The stages build on one another: the values put in memory first are those the controls show
// after the bind, and the delay drag starts from the 480 set here.
TEST(ChoiceGallery, ChoiceWindowPullDownAndTextSlidersBoundAndDriven) {
    MemAPIPtr api = makeMemAPI();
    const short patchIn = NSMapParam::kPatchInInput::kPatchIn;
    const short delayTime = NSMapParam::kInputDelay::kDelayTime;
    api->MAPI_setValue(M::kPatchInInput, patchIn, kChannel, 4, api->MAPI_dirtyMaskAll(nullptr), 0);
    api->MAPI_setValue(M::kInputDelay, delayTime, kChannel, 480, api->MAPI_dirtyMaskAll(nullptr), 0);
    // The sampling rate is kept at channel 0, not at the strip's. The pull-down still finds it
    // when the window is bound at kChannel, as the "48 kHz" check shows.
    api->MAPI_setValue(M::kBackupCurrentFs, NSMapParam::kBackupCurrentFs::kCurrentFs, 0, 1,
                       api->MAPI_dirtyMaskAll(nullptr), 0);
    Panel panel;
    api->MAPI_bindChildProxies(&panel.window, kChannel);
    panel.delayOff->setEnabled(false);
    panel.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel.window));
    QCoreApplication::processEvents();

    QStringList sources;
    api->MAPI_stringList(15, &sources);
    // The later click on cell 30 and the lookup of its name need a list at least that long, so the
    // test stops here if the table is short.
    ASSERT_GT(sources.size(), 100);
    EXPECT_EQ(panel.source->text(), sources.at(4));
    EXPECT_EQ(panel.rate->shownText(), QStringLiteral("48 kHz"));
    EXPECT_EQ(panel.delay->valueText(), QStringLiteral("10.0 ms"));
    EXPECT_EQ(panel.delayOff->valueText(), QStringLiteral("10.0 ms"));
    EXPECT_EQ(panel.name->text(), QStringLiteral("Kick In"));
    EXPECT_TRUE(
        panel.window.grab().save(artefact(QStringLiteral("choice_gallery@%1x.png").arg(pictureScale()))));

    // The choice window, in groups, over the window.
    QTest::mouseClick(panel.source, Qt::LeftButton, {}, QPoint(10, 8));
    CPopupItem* item = panel.source->PopupItem();
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(item));
    EXPECT_GT(item->grid().size(), 8) << "groups start rows of their own";
    // A grid row holds 12 places, the column count given to the pop-up, and -1 marks an empty one.
    // Entry 0 alone in its row leaves 12 - 1 = 11 of them.
    EXPECT_EQ(item->grid()[0].count(-1), 11) << "NONE alone";
    EXPECT_EQ(item->grid()[1][0], 1) << "the inputs start a row";
    EXPECT_EQ(item->palette().color(QPalette::Window), panel.window.palette().color(QPalette::Window))
        << "drawn in the colours of its window";
    const QSize cell = item->cell(0)->size();
    for (const QString& source : sources)
        EXPECT_LE(QFontMetrics(panel.source->font()).horizontalAdvance(source), cell.width())
            << source.toStdString();
    QTest::keyClick(item, Qt::Key_Down);
    QTest::keyClick(item, Qt::Key_Right);
    saveWithPopup(&panel.window, item, QStringLiteral("choice_window"));
    // Choosing a cell writes the source of channel 4.
    QPointer<CPopupItem> watched(item);
    QTest::mouseClick(item->cell(30), Qt::LeftButton);
    // The number of a cell is the index of its source in the table, so cell 30 writes 30.
    EXPECT_EQ(api->MAPI_getValue(M::kPatchInInput, patchIn, kChannel, false, nullptr), 30);
    EXPECT_EQ(panel.source->text(), sources.at(30));
    // The choice window goes away by itself after a choice, possibly not before events are
    // processed. The QPointer turns null when that has happened, and item must not be used from
    // here on.
    ASSERT_TRUE(processUntil([&] { return watched.isNull(); }));

    // The pull-down, open.
    QTest::mouseClick(panel.rate, Qt::LeftButton, {}, QPoint(10, 8));
    ASSERT_TRUE(panel.rate->menu()->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.rate->menu()));
    saveWithPopup(&panel.window, panel.rate->menu(), QStringLiteral("pulldown_open"));
    panel.rate->menu()->actions()[3]->trigger();
    // Triggering an action directly is not a click in the menu, so the menu is closed by hand.
    panel.rate->menu()->hide();
    EXPECT_EQ(api->MAPI_sampleRate(nullptr), 96000);
    EXPECT_EQ(panel.rate->shownText(), QStringLiteral("96 kHz"));

    // The delay: a drag up of 4 pixels moves it 2 steps, of 100 samples on
    // its wide range.
    QTest::mousePress(panel.delay, Qt::LeftButton, {}, QPoint(30, 9));
    // The move is built by hand so that it states the held left button itself. It goes from y 9 to
    // y 5, 4 pixels up, and 480 + 2 * 100 gives the 680 expected below.
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 5), panel.delay->mapToGlobal(QPointF(30, 5)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel.delay, &move);
    QTest::mouseRelease(panel.delay, Qt::LeftButton, {}, QPoint(30, 5));
    EXPECT_EQ(api->MAPI_getValue(M::kInputDelay, delayTime, kChannel, false, nullptr), 680);
    EXPECT_EQ(panel.delay->valueText(), QStringLiteral("14.2 ms"));
    EXPECT_TRUE(
        panel.window.grab().save(artefact(QStringLiteral("text_sliders@%1x.png").arg(pictureScale()))));
}

} // namespace

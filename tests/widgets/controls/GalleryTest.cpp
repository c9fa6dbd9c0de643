// One of each control of a channel strip in one window, bound at strip
// channel 3 on the console link's memory API (as the host makes it) and
// driven with the mouse, keys and wheel. Screenshots are saved as test
// artefacts; run once more with QT_SCALE_FACTOR=2 the same window is drawn
// from the @2x images with the same logical geometry.
#include "console/model/map/MapNumbers.h"
#include "tests/support/EventLoopWait.h"
#include "platform/utilities/BackgroundPixmap.h"
#include "platform/utilities/CNumEdit_zel7a.h"
#include "tests/support/link/LinkMemAPI.h"
#include "tools/artgen/Renderer.h"
#include "widgets/controls/C48V_zel7a.h"
#include "widgets/controls/CDial_zel7a.h"
#include "widgets/controls/CFader_zel7a.h"
#include "widgets/controls/CFrame_zel7a.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/CRadioButton_zel7a.h"
#include "widgets/controls/CSelectButton_zel7a.h"
#include "widgets/controls/CStateDisplayMulti_zel7a.h"
#include "widgets/controls/TCacheServer.h"
#include "tests/support/Artefacts.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QtMath>
#include <QTest>
#include <gtest/gtest.h>

using namespace link_test;

namespace {

namespace M = NSMapModule;
// Counted from zero, so index 3 is the strip that the window title and name label call channel 4.
constexpr short kChannel = 3;

using test_support::artefact;

using test_support::pictureScale;

// The gallery's images, drawn from its manifest at the screen's scale.
class GalleryImages {
public:
    // A manifest that fails to load is reported as a test failure with its messages joined, but
    // the object is still built and the test goes on.
    GalleryImages() {
        QStringList errors;
        m_manifest = NSArtGen::loadManifest(QStringLiteral(ZEL7A_GALLERY_MANIFEST), &errors);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    }
    // Renders the named image afresh on every call. A name the manifest lacks fails the test and
    // gives a null pixmap, so the pointer is not followed.
    QPixmap get(const QString& name) const {
        const NSArtGen::ImageRow* row = m_manifest.find(name);
        EXPECT_NE(row, nullptr) << name.toStdString();
        if (!row)
            return {};
        QString error;
        QPixmap pixmap = QPixmap::fromImage(NSArtGen::renderImage(m_manifest, *row, pictureScale(), &error));
        // The picture is rendered with pictureScale() times the pixels; the matching ratio keeps
        // its logical size that of the 1x image, which the size checks in the test rely on.
        pixmap.setDevicePixelRatio(pictureScale());
        return pixmap;
    }

private:
    NSArtGen::Manifest m_manifest;
};

// Parent of all the strip's controls and, through TCacheServer, the place where they can share
// images.
class GalleryWindow : public QWidget, public TCacheServer {
public:
    GalleryWindow() {
        setWindowTitle(QStringLiteral("Channel 4"));
        // The wheel step of the test expects the focus to end up on this window, which is marked
        // here as the editor window.
        NS_Utilities::markEditorWindow(this);
        setFocusPolicy(Qt::StrongFocus);
        // Starts from the current palette, so only the two roles set below change. Qt hands them
        // down to child controls that set no colours of their own.
        QPalette colours = palette();
        colours.setColor(QPalette::Window, QColor(0x20, 0x24, 0x28));
        colours.setColor(QPalette::WindowText, QColor(0xd8, 0xdc, 0xe0));
        setPalette(colours);
        setAutoFillBackground(true);
    }
};

// A lamp column of n bands, every lamp off or every lamp on.
QPixmap lampColumn(const QPixmap& lamp, int n, bool lit) {
    // The lamp image is one column of two cells, off above on. The cell size is logical: the 14 x
    // 10 cell and 18 bands give a column of 14 x 180, held in 28 x 360 pixels at ratio 2.
    const QSize cell = NSControls::cellSize(lamp, 1, 2);
    const qreal ratio = lamp.devicePixelRatio();
    QPixmap column(QSize(cell.width(), cell.height() * n) * ratio);
    column.setDevicePixelRatio(ratio);
    // A new pixmap has undefined content, so it is cleared first; see-through parts of a lamp then
    // stay see-through.
    column.fill(Qt::transparent);
    QPainter painter(&column);
    for (int i = 0; i < n; ++i) {
        const QPoint at(0, i * cell.height());
        NS_Utilities::drawPartialPixmap(painter, QPoint(0, lit ? 1 : 0), lamp, QSize(1, 2), &at);
    }
    return column;
}

// Builds and wires the whole strip but does not bind it. The window owns the controls as Qt
// children, so the raw pointers are valid just as long as the window member and must not be
// deleted.
struct Strip {
    GalleryWindow window;
    CFrame_zel7a* frame;
    CHotspotLabel_zel7a* name;
    CStateDisplayMulti_zel7a* lamps;
    C48V_zel7a* phantom;
    C48VDial_zel7a* gain;
    CDial_zel7a* knob;
    CLabelDisplay_zel7a* knobText;
    COnOffButton_zel7a* eqOn;
    CRadioButton_zel7a* types[2];
    CSelectButton_zel7a* select;
    CFader_zel7a* fader;
    CLabelDisplay_zel7a* faderText;

    explicit Strip(const GalleryImages& images) {
        window.setFixedSize(150, 470);
        // Made before its siblings, so Qt stacks it beneath the controls that lie within its area.
        frame = new CFrame_zel7a(&window, "frame");
        frame->setGeometry(4, 4, 142, 462);
        frame->setLineWidth(2);
        frame->setinsideColor(QColor(0x2a, 0x2f, 0x35));
        frame->setxRnd(6);
        frame->setyRnd(3);

        name = new CHotspotLabel_zel7a(&window, "name");
        name->setGeometry(45, 12, 60, 18);
        name->setcombinedImage(images.get(QStringLiteral("gallery_label.png")));
        name->setnSubImages(2);
        // Covers the whole 60 x 18 label, so the double click at (30, 9) in the test falls inside
        // it.
        name->setHotSpot(QRect(0, 0, 61, 19));
        name->setText(QStringLiteral("CH 4"));

        phantom = new C48V_zel7a(&window, "phantom");
        phantom->move(12, 40);
        phantom->setnSubImages(4);
        phantom->setHasDisableImage(true);
        phantom->setCombinedImage(images.get(QStringLiteral("gallery_phantom.png")));
        // The named address is the channel's patch word, not the phantom parameter, which is given
        // separately as extra information. The gain dial below is set up the same way.
        phantom->setXtraInfo(QStringLiteral("kHX716/kHX716Phantom1"));
        phantom->setNamedAddress(QStringLiteral("FEkPatchInInput/kPatchIn"));

        gain = new C48VDial_zel7a(&window, "gain");
        gain->move(60, 34);
        gain->setnSubImages(31);
        gain->setCombinedImage(images.get(QStringLiteral("gallery_knob.png")));
        gain->setXtraInfo(QStringLiteral("kHX716/kHX716Gain1"));
        gain->setNamedAddress(QStringLiteral("FEkPatchInInput/kPatchIn"));

        knob = new CDial_zel7a(&window, "eq1f");
        knob->move(20, 90);
        knob->setnSubImages(31);
        knob->setCombinedImage(images.get(QStringLiteral("gallery_knob.png")));
        // The test converts its typed number with table 10 as well; change both together.
        knob->setTableId(10); // frequencies
        knob->setNumberToolTip(true);
        knob->setNumDefaultKind(1);
        // Two addresses separated by a semicolon, for the input and the mix module. At channel 3
        // the input one applies, which is why the test reads kInputEQ.
        knob->setNamedAddress(QStringLiteral("FEkInputEQ/kEQ1F;18FEkMixEQ/kEQ1F"));
        knobText = new CLabelDisplay_zel7a(&window, "eq1fText");
        knobText->setGeometry(60, 99, 60, 18);
        knobText->setcombinedImage(images.get(QStringLiteral("gallery_label.png")));
        knobText->setnSubImages(2);
        knobText->setEditable(true);
        // The label has no address of its own: its text comes from the knob, and a number typed
        // into it goes back to the knob, which does the writing. Both connections are made before
        // the test binds the controls.
        QObject::connect(knob, &CDial_zel7a::textualValueChange, knobText, &CLabelDisplay_zel7a::setText);
        QObject::connect(knobText, &CLabelDisplay_zel7a::valueChanged, knob, &CDial_zel7a::acceptNum);

        eqOn = new COnOffButton_zel7a(&window, "eqOn");
        eqOn->move(12, 140);
        eqOn->setnSubImages(4);
        eqOn->setHasDisableImage(true);
        eqOn->setCombinedImage(images.get(QStringLiteral("gallery_eq_on.png")));
        eqOn->setNamedAddress(QStringLiteral("FEkInputEQ/kEQOn;18FEkMixEQ/kEQOn"));

        // Both buttons share one address and differ in their on value, 0 and 1, so the word's
        // value decides which is checked. They sit at x = 60 and x = 88.
        for (int i = 0; i < 2; ++i) {
            types[i] = new CRadioButton_zel7a(&window, "type");
            types[i]->move(60 + i * 28, 141);
            types[i]->setnSubImages(3);
            types[i]->setCombinedImage(images.get(QStringLiteral("gallery_type.png")));
            types[i]->setFixedSize(24, 18);
            types[i]->setOnValue(i);
            types[i]->setNamedAddress(QStringLiteral("FEkInputEQ/kEQType;18FEkMixEQ/kEQType"));
        }

        select = new CSelectButton_zel7a(&window, "select");
        select->move(12, 170);
        select->setnSubImages(4);
        select->setHasDisableImage(true);
        select->setCombinedImage(images.get(QStringLiteral("gallery_select.png")));
        // This word holds the number of the selected channel, not an on or off state for each
        // channel.
        select->setNamedAddress(QStringLiteral("FEkBackupKeySelect/kKeySelectSelCh"));

        const QPixmap lamp = images.get(QStringLiteral("gallery_lamp.png"));
        lamps = new CStateDisplayMulti_zel7a(&window, "lamps");
        lamps->move(118, 40);
        lamps->setImgOffList(lampColumn(lamp, 18, false));
        lamps->setImgOnList(lampColumn(lamp, 18, true));
        lamps->setTtlNumber(18);
        // Same address as the EQ switch, so the lamps follow that switch through the memory API
        // without a signal between the two.
        lamps->setNamedAddress(QStringLiteral("FEkInputEQ/kEQOn;18FEkMixEQ/kEQOn"));

        fader = new CFader_zel7a(&window, "fader");
        fader->setnSubImages(2);
        fader->setThumbImage(images.get(QStringLiteral("gallery_fader_thumb.png")));
        fader->setPixmap(images.get(QStringLiteral("gallery_fader_slot.png")));
        fader->setFlipValues(true);
        // The test formats its expected label text with table 3 too, so the two numbers have to
        // agree.
        fader->setTableId(3); // fader levels
        // The height of 200 less the 36 of the thumb leaves a travel of 164, which the test
        // checks.
        fader->setGeometry(20, 230, 24, 200);
        fader->setNamedAddress(QStringLiteral("FEkInputFader/kFader;18FEkMixFader/kFader"));
        faderText = new CLabelDisplay_zel7a(&window, "faderText");
        faderText->setGeometry(50, 436, 60, 18);
        faderText->setcombinedImage(images.get(QStringLiteral("gallery_label.png")));
        faderText->setnSubImages(2);
        // Like the knob's label, this one is bound to nothing and shows what the fader sends it;
        // it is not editable, so nothing flows back.
        QObject::connect(fader, &CFader_zel7a::textualValueChange, faderText, &CLabelDisplay_zel7a::setText);
        QObject::connect(fader, &CSlider_zel7a::alternativeDisplayBegin, faderText,
                         &CLabelDisplay_zel7a::altDisplayBegin);
        QObject::connect(fader, &CSlider_zel7a::alternativeDisplayEnd, faderText,
                         &CLabelDisplay_zel7a::altDisplayEnd);
    }
};

using test_support::processUntil;

// A pointer move with the left button held.
void drag(QWidget* widget, QPoint to) {
    // For a move, Qt reports no button as the cause and the held ones in the button state, hence
    // NoButton followed by LeftButton. sendEvent delivers at once, so callers can check the result
    // on return and the event can live on the stack.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), widget->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

// Samples half way across but a quarter of the way down, in device pixels: a 40 x 20 button is
// read at (20, 5) at scale 1 and at (40, 10) at scale 2.
QColor centre(QWidget* widget) {
    const QImage image = widget->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 4);
}

// Drives one strip through all its controls in turn. Later steps start from the state earlier ones
// leave, such as the knob's turn, which begins at the default value, so moving a step can change
// what the next one may expect.
TEST(Gallery, EveryControlBoundAtStripChannelThreeAndDriven) {
    TimingPolicy fast;
    fast.labelAltDisplayMs = 30;
    fast.controlClickDelayMs = 10;
    // Set before any control exists, so the shortened delays hold for the whole strip.
    NSControls::setTiming(fast);
    // Declared before the strip, so the strip and its bound controls are destroyed first and this
    // handle is released last.
    MemAPIPtr api = makeMemAPI();
    GalleryImages images;
    Strip strip(images);
    api->MAPI_bindChildProxies(&strip.window, kChannel);
    strip.window.show();
    // Grabs, focus and mouse events below need a window that is really on screen, so the test
    // stops here if it is not.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip.window));
    QCoreApplication::processEvents();

    // Logical geometry is that of the 1x images at every scale.
    EXPECT_EQ(strip.knob->size(), QSize(36, 36));
    EXPECT_EQ(strip.eqOn->size(), QSize(40, 20));
    EXPECT_EQ(strip.lamps->size(), QSize(14, 180));
    EXPECT_EQ(strip.fader->available(), 200 - 36);
    EXPECT_EQ(strip.window.size(), QSize(150, 470));

    // Bound at channel 3.
    for (TMemProxy_zel7a* proxy : std::initializer_list<TMemProxy_zel7a*>{strip.knob, strip.eqOn, strip.fader,
                                                                          strip.types[0], strip.lamps}) {
        EXPECT_TRUE(proxy->m_bound);
        EXPECT_EQ(proxy->channel, kChannel);
    }
    EXPECT_EQ(strip.select->selectValue(), kChannel);
    // No converter behind the channel: phantom power and gain wait disabled.
    EXPECT_FALSE(strip.phantom->isEnabled());
    EXPECT_FALSE(strip.gain->isEnabled());
    EXPECT_FALSE(strip.knobText->text().isEmpty());

    // The scale is part of the file name, so runs at 1x and 2x keep separate pictures.
    strip.window.grab().save(artefact(QStringLiteral("widgets_gallery_bound@%1x.png").arg(pictureScale())));

    // The EQ switch: a click turns it on and the frame shown changes.
    const short eqOn = NSMapParam::kInputEQ::kEQOn;
    // The starting state comes from the memory API and is not assumed; the checks below expect its
    // opposite, whichever it is.
    const int eqBefore = api->MAPI_getValue(M::kInputEQ, eqOn, kChannel, false, nullptr);
    const QColor offColour = centre(strip.eqOn);
    QTest::mouseClick(strip.eqOn, Qt::LeftButton);
    // The switch completes its click after a delay, so the event loop has to run until nothing is
    // pending before the value is read.
    ASSERT_TRUE(processUntil([&] { return !strip.eqOn->clickPending(); }));
    EXPECT_EQ(api->MAPI_getValue(M::kInputEQ, eqOn, kChannel, false, nullptr), eqBefore ? 0 : 1);
    EXPECT_NE(centre(strip.eqOn), offColour);
    // The lamp column follows the same word.
    EXPECT_EQ(strip.lamps->lampLit(0), !eqBefore);

    // The type choice.
    QTest::mouseClick(strip.types[1], Qt::LeftButton);
    // Read straight after the click, without waiting as for the EQ switch: the choice is written
    // by the time mouseClick returns.
    EXPECT_EQ(api->MAPI_getValue(M::kInputEQ, NSMapParam::kInputEQ::kEQType, kChannel, false, nullptr), 1);
    EXPECT_TRUE(strip.types[1]->isChecked());
    EXPECT_FALSE(strip.types[0]->isChecked());

    // The select key selects this channel.
    QTest::mouseClick(strip.select, Qt::LeftButton);
    // The selection is a single word, so it is read at channel 0 and its value is compared with
    // the channel.
    EXPECT_EQ(api->MAPI_getValue(M::kBackupKeySelect, NSMapParam::kBackupKeySelect::kKeySelectSelCh, 0, false,
                                 nullptr),
              kChannel);
    EXPECT_TRUE(strip.select->isChecked());

    // The fader: a drag of its handle writes and its label follows.
    const short faderParam = NSMapParam::kInputFader::kFader;
    // Half of the 36 high thumb is added to hit the middle of the handle; x = 12 is the middle of
    // the 24 wide fader.
    const int handle = strip.fader->handlePosition() + 18;
    QTest::mousePress(strip.fader, Qt::LeftButton, {}, QPoint(12, handle));
    drag(strip.fader, QPoint(12, handle - 60));
    // Read while the button is still down, which shows that the fader writes during the drag and
    // not just on release.
    const int faderValue = api->MAPI_getValue(M::kInputFader, faderParam, kChannel, false, nullptr);
    EXPECT_EQ(faderValue, strip.fader->value());
    QString faderText;
    api->MAPI_valueText(kChannel, 3, &faderText, nullptr, faderValue, false, 0, 0);
    EXPECT_FALSE(faderText.isEmpty());
    EXPECT_EQ(strip.faderText->text(), faderText) << "the label shows the value while the fader moves";
    strip.window.grab().save(
        artefact(QStringLiteral("widgets_gallery_dragging@%1x.png").arg(pictureScale())));
    QTest::mouseRelease(strip.fader, Qt::LeftButton, {}, QPoint(12, handle - 60));
    // The wheel moves it by a step, toward the top with flipped values.
    QWheelEvent notch(QPointF(12, 100), strip.fader->mapToGlobal(QPointF(12, 100)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // An angle delta of 120 is one notch of an ordinary wheel.
    QCoreApplication::sendEvent(strip.fader, &notch);
    // One notch adds 10, so the drag above has to end at least 10 below the fader's maximum for
    // this to hold.
    EXPECT_EQ(api->MAPI_getValue(M::kInputFader, faderParam, kChannel, false, nullptr), faderValue + 10);
    EXPECT_TRUE(strip.window.hasFocus()) << "the wheel hands the focus to the editor window";

    // The knob: keys step it, a Control-click resets it to its default.
    const short eq1f = NSMapParam::kInputEQ::kEQ1F;
    // The wheel step left the focus on the window, so the knob takes it before the key presses.
    strip.knob->setFocus();
    const int knobBefore = strip.knob->value();
    QTest::keyClick(strip.knob, Qt::Key_Up);
    QTest::keyClick(strip.knob, Qt::Key_Up);
    // Each Up key adds one, which needs a starting value at least two below the maximum.
    EXPECT_EQ(api->MAPI_getValue(M::kInputEQ, eq1f, kChannel, false, nullptr), knobBefore + 2);
    QTest::mouseClick(strip.knob, Qt::LeftButton, Qt::ControlModifier, QPoint(18, 18));
    const int eqDefault = api->MAPI_defaultValue(M::kInputEQ, eq1f, kChannel, 0, nullptr);
    EXPECT_EQ(api->MAPI_getValue(M::kInputEQ, eq1f, kChannel, false, nullptr), eqDefault);
    EXPECT_EQ(strip.knob->value(), eqDefault);
    // A turn by dragging around the centre.
    // A turn by dragging clockwise around the centre, from the knob's mark.
    const int before = strip.knob->value();
    // Angle of the knob's mark in radians, clockwise from straight up. The range spans 270 degrees
    // from -135 at the minimum to 135 at the maximum, so a value half way gives 135 - 135 = 0, the
    // top.
    const double start = qDegreesToRadians(
        (before - strip.knob->minimum()) * 270.0 / (strip.knob->maximum() - strip.knob->minimum()) - 135);
    // Point on a circle of radius 16 around the knob's centre (18, 18). Widget y grows downward,
    // so the cosine is subtracted: angle 0 gives (18, 2), a quarter turn clockwise (34, 18).
    auto around = [](double radians) {
        return QPoint(18 + qRound(16 * qSin(radians)), 18 - qRound(16 * qCos(radians)));
    };
    QTest::mousePress(strip.knob, Qt::LeftButton, {}, around(start));
    // Six moves of 0.15 add up to 0.9 radians, about 52 degrees or a fifth of the travel. The
    // check is only that the value rose, so the default must lie below the maximum.
    for (int step = 1; step <= 6; ++step)
        drag(strip.knob, around(start + step * 0.15));
    QTest::mouseRelease(strip.knob, Qt::LeftButton, {}, around(start + 0.9));
    EXPECT_GT(strip.knob->value(), before);
    EXPECT_EQ(api->MAPI_getValue(M::kInputEQ, eq1f, kChannel, false, nullptr), strip.knob->value());

    // A double click on the editable value opens the number editor; Return
    // gives the knob the typed number.
    QTest::mouseDClick(strip.knobText, Qt::LeftButton);
    NS_Utilities::CNumEdit_zel7a* editor = strip.knobText->numberEditor();
    // Stops the test here, since the editor is dereferenced from now on.
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    editor->setText(QStringLiteral("1000"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The pointer is used again after Return, so the label has to hide its editor and not delete
    // it on the spot.
    EXPECT_FALSE(editor->isVisible());
    // The expected value is 1000 converted through the knob's own table and held within the knob's
    // range, as a conversion could fall outside it.
    const int typed =
        qBound(strip.knob->minimum(), api->MAPI_valueFromFloat(10, 1000, M::kInputEQ), strip.knob->maximum());
    EXPECT_EQ(strip.knob->value(), typed);
    EXPECT_EQ(api->MAPI_getValue(M::kInputEQ, eq1f, kChannel, false, nullptr), typed);

    // The hotspot name reports its double click.
    int opened = 0;
    // qOverload<> picks the signal's version without arguments. The lambda refers to the local
    // counter, so the name must not be double-clicked once this scope ends.
    QObject::connect(strip.name, qOverload<>(&CHotspotLabel_zel7a::hotspotDoubleClicked), [&] { ++opened; });
    QTest::mouseDClick(strip.name, Qt::LeftButton, {}, QPoint(30, 9));
    // A simulated double click also sends ordinary presses and releases; exactly one report shows
    // that those do not count.
    EXPECT_EQ(opened, 1);

    QCoreApplication::processEvents();
    strip.window.grab().save(artefact(QStringLiteral("widgets_gallery_driven@%1x.png").arg(pictureScale())));
    // The timing is set through a free function and outlasts the strip, so the defaults are put
    // back for tests that run later in the same process.
    NSControls::setTiming(TimingPolicy());
}

} // namespace

// The graphs and meters of the widget library bound on the console link's
// memory API (as the host makes it), driven with QTest under the offscreen
// platform; the strip meter and the EQ curve also end to end against a
// console peer. Screenshots are saved as test artefacts; the test runs once
// more with QT_SCALE_FACTOR=2, drawing the @2x images at the same geometry.
#include "console/link/SysexMessages.h"
#include "console/model/map/MapNumbers.h"
#include "console/rules/EffectTypes.h"
#include "memapi/TParamInfo.h"
#include "platform/utilities/BackgroundPixmap.h"
#include "platform/utilities/NS_Utilities.h"
#include "tests/console/link/PeerLinkSupport.h"
#include "tools/artgen/Renderer.h"
#include "widgets/graphs/CCompCurve_zel7a.h"
#include "widgets/graphs/CEqCurve_zel7a.h"
#include "widgets/graphs/CGEQCurve_zel7a.h"
#include "widgets/graphs/CMeter_zel7a.h"
#include "widgets/graphs/CReverbGraph_zel7a.h"
#include "widgets/graphs/CSurround_zel7a.h"
#include "widgets/graphs/CThresholdMeter_zel7a.h"
#include "widgets/graphs/CTimeDisplay_zel7a.h"
#include "widgets/graphs/CVEQGraph_zel7a.h"
#include "tests/support/Artefacts.h"

#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <random>
#include <thread>

using namespace link_test;
namespace M = NSMapModule;
namespace P = NSMapParam;

namespace {

using test_support::processUntil;

using test_support::artefact;

using test_support::pictureScale;

// The graphs' images, drawn from their manifest at the screen's scale; the
// images the widgets load themselves are registered as collections: the
// graphs' own and the reverb editors' (the reverb graph's knob tags).
class GraphImages {
public:
    // The loading is done in the body because load() writes into m_folder, which is declared after
    // m_manifest and so does not exist yet while m_manifest is initialised. The reverb manifest is
    // registered but not kept, so get() finds the graphs' images alone.
    GraphImages() {
        m_manifest = load(QStringLiteral(ZEL7A_GRAPHS_MANIFEST), QStringLiteral("widgets_graphs"));
        load(QStringLiteral(ZEL7A_REVERB_MANIFEST), QStringLiteral("reverb_addon"));
    }
    // Unregistering happens before the members are destroyed, so no collection stays registered on
    // a folder that QTemporaryDir has already removed.
    ~GraphImages() {
        NS_Utilities::unregisterImageCollection(QStringLiteral("widgets_graphs"));
        NS_Utilities::unregisterImageCollection(QStringLiteral("reverb_addon"));
    }
    // Draws the image anew on each call. An unknown name fails the test without stopping it and
    // returns a null pixmap, since a fatal assertion cannot be used in a function that returns a
    // value.
    QPixmap get(const QString& name) const {
        const NSArtGen::ImageRow* row = m_manifest.find(name);
        EXPECT_NE(row, nullptr) << name.toStdString();
        if (!row)
            return {};
        QString error;
        QPixmap pixmap = QPixmap::fromImage(NSArtGen::renderImage(m_manifest, *row, pictureScale(), &error));
        // The image was drawn pictureScale() times larger; the ratio brings it back to its logical
        // size, so widgets that size themselves by a picture keep the same geometry at both
        // scales.
        pixmap.setDevicePixelRatio(pictureScale());
        return pixmap;
    }

private:
    // Reads a manifest, writes its images to a folder of their own and registers that folder under
    // the collection's name. Errors fail the test but do not stop it.
    NSArtGen::Manifest load(const QString& file, const QString& collection) {
        QStringList errors;
        const NSArtGen::Manifest manifest = NSArtGen::loadManifest(file, &errors);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        const QString folder = m_folder.filePath(collection);
        // The folder has to exist before the collection is written, and the files must be written
        // before the folder is registered.
        QDir().mkpath(folder);
        EXPECT_TRUE(NSArtGen::writeCollection(manifest, folder, collection,
                                              QDir(folder).filePath(QStringLiteral("images.qrc")), &errors))
            << errors.join(u'\n').toStdString();
        NS_Utilities::registerImageCollection(collection, folder);
        return manifest;
    }

    // Kept for get(), which looks up rows by name and renders them from this manifest.
    NSArtGen::Manifest m_manifest;
    // Holds one subfolder for each collection and removes the files when the object goes, so a
    // GraphImages has to outlive the widgets' use of them.
    QTemporaryDir m_folder;
};

// A dark editor window like the host's.
class Window : public QWidget {
public:
    // The fixed size keeps grabs and mouse positions on a known geometry.
    explicit Window(const QSize& size) {
        NS_Utilities::markEditorWindow(this);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, QColor(0x20, 0x24, 0x28));
        colours.setColor(QPalette::WindowText, QColor(0xd8, 0xdc, 0xe0));
        setPalette(colours);
        setAutoFillBackground(true);
        setFixedSize(size);
    }
};

// Takes a logical size and allocates the device pixels for it: 3 × 160 becomes 6 × 320 at scale 2
// and still measures 3 × 160 to a widget.
QPixmap solid(const QSize& size, const QColor& colour) {
    QPixmap pixmap(size * pictureScale());
    pixmap.setDevicePixelRatio(pictureScale());
    pixmap.fill(colour);
    return pixmap;
}

// Copy and paste pass their stream through the byte pointer of process(): the widget gets the
// address of the QDataStream object itself, not of its data. The stream must therefore outlive the
// call.
const quint8* streamData(QDataStream& stream) {
    return reinterpret_cast<const quint8*>(&stream);
}

// Four meter bytes of a level code (no peak).
std::array<quint8, 4> meterBytes(int code, int peak = 0) {
    // Each 14-bit value is sent as two 7-bit halves, high half first. 4040 is 31 × 128 + 72 and
    // gives the bytes 31 and 72.
    return {quint8(code >> 7 & 0x7F), quint8(code & 0x7F), quint8(peak >> 7 & 0x7F), quint8(peak & 0x7F)};
}

void press(QWidget* w, QPoint at) {
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, at);
}
void moveTo(QWidget* w, QPoint to) {
    // The event names no button as its cause but reports the left one as held, which is how a drag
    // looks to a widget. It is sent directly, so it has been handled when this returns.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), w->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
}
void release(QWidget* w, QPoint at) {
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at);
}

// The tests pass names padded with spaces to 16 characters; the padding is part of the name that
// is looked up.
int effectType(const char* name) {
    int index = -1, row = -1;
    findEffectType(name, &index, &row);
    return index;
}

// ---- the strip meter, end to end

TimingPolicy peerTiming() {
    // Most of these times are short, so that going offline or getting a reply takes a fraction of
    // a second. The ten minutes of meterRequestMs lie beyond the length of a test, so that period
    // does not run out in the middle of one.
    TimingPolicy t;
    t.consoleAliveMs = 500;
    t.replyTimeoutMs = 300;
    t.meterRequestMs = 600000;
    t.meterUpdateMs = 20;
    t.meterPointDelayMs = 10;
    t.threadStopMs = 5000;
    return t;
}

// Joins the test fixture with a link to a console peer, so that a test can reach api and peer as
// its own members.
struct WithPeer : ::testing::Test, PeerLink {
    WithPeer() : PeerLink(peerTiming()) {}
    int value(short e, short p, short c) { return api->MAPI_getValue(e, p, c, false, nullptr); }
    // Writes reach the peer some time after the call, so this handles events until the write is
    // listed or the wait runs out. Repeated writes of the same value are accepted.
    bool peerHas(const console_peer::ParamWrite& write) {
        return processUntil([&] { return std::ranges::count(peer.changesFromEditor(), write) > 0; });
    }
};

// Rows of a vertical meter showing the lit colour, in logical pixels.
int litRows(QWidget* meter, const QColor& lit) {
    // The grab is in device pixels. Each logical row is sampled once, in logical column 1 at the
    // middle of the row: at scale 2, row 10 is read at pixel (2, 21). A row counts when its colour
    // matches exactly.
    const QImage image = meter->grab().toImage();
    const int ratio = pictureScale();
    int rows = 0;
    for (int y = 0; y < meter->height(); ++y)
        if (image.pixelColor(ratio, y * ratio + ratio / 2) == lit)
            ++rows;
    return rows;
}

TEST_F(WithPeer, StripMeterLightsWhatTheConsoleMetersThroughTheMeterService) {
    const QColor lit(0x3c, 0xcf, 0x4e);
    Window window(QSize(40, 180));
    auto* meter = new CMeter_zel7a(&window, "inputMeter");
    meter->move(10, 10);
    meter->setMeterSelector(CMeter_zel7a::eMtr_Layer);
    meter->setMeterBgndImage(solid(QSize(3, 160), QColor(0x10, 0x12, 0x14)));
    meter->setMeterImage(solid(QSize(3, 160), lit));
    meter->setNamedAddress(QStringLiteral("FEkMeterInputRaw"));
    // The meter takes its size from its picture, with no resize by the test.
    EXPECT_EQ(meter->size(), QSize(3, 160));
    GraphImages images;
    // A second meter on the same address with the real artwork. It is seen in the screenshots, and
    // at the end it keeps the console's meters requested after the first one is gone.
    auto* drawn = new CMeter_zel7a(&window, "drawnMeter");
    drawn->move(24, 10);
    drawn->setMeterSelector(CMeter_zel7a::eMtr_Layer);
    drawn->setMeterBgndImage(images.get(QStringLiteral("graphs_meter_unlit.png")));
    drawn->setMeterImage(images.get(QStringLiteral("graphs_meter_lit.png")));
    drawn->setNamedAddress(QStringLiteral("FEkMeterInputRaw"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(comeOnline());
    // Binding supplies the channel for the children's addresses, which name a meter but no
    // channel.
    api->MAPI_bindChildProxies(&window, 5);
    ASSERT_TRUE(meter->m_bound);
    EXPECT_EQ(meter->channel, 5);
    // Binding a meter is enough to make the link ask the console for its meters.
    ASSERT_TRUE(processUntil([&] { return peer.metersRequested(); }));
    // A second watcher of the same meter point counts the deliveries.
    Receiver watcher;
    // It takes the same point and channel as the meter, so a delivery counted here shows that the
    // data has come through the service.
    ASSERT_EQ(api->MAPI_reqMeterData(true, &watcher, M::kMeterInputRaw, 0, 5), kMAPI_OK);
    QTest::qWait(60);

    // Input channels 0 to 23 of meter point 0: channel 5 carries the code.
    const auto send = [&](int code) {
        // 48 bytes are two for each of 24 channels, so channel 5 sits at bytes 10 and 11. The
        // other channels stay at 0.
        SysexBytes values(48, 0);
        values[10] = std::uint8_t(code >> 7 & 0x7F);
        values[11] = std::uint8_t(code & 0x7F);
        return peer.sendMeterData(0, 0, 0, values);
    };
    // The picture is 160 pixels long, the same as the extent of the table, so table offsets are
    // pixel rows without scaling. 8191 is the first code in this list that fills it.
    const struct { int code, rows; } steps[] = {{2001, 24}, {4040, 156}, {8191, 160}};
    for (const auto& step : steps) {
        ASSERT_TRUE(send(step.code));
        EXPECT_TRUE(processUntil([&] { return litRows(meter, lit) == step.rows; })) << step.code;
        if (step.code == 4040)
            window.grab().save(
                artefact(QStringLiteral("graphs_strip_meter_4040@%1x.png").arg(pictureScale())));
    }
    window.grab().save(artefact(QStringLiteral("graphs_strip_meter@%1x.png").arg(pictureScale())));

    // The same data again is delivered, and draws nothing.
    const int renders = meter->renderCount();
    const int deliveries = watcher.calls.load();
    ASSERT_TRUE(send(8191));
    // Without waiting for the watcher, the render check below would also pass if the data had not
    // arrived yet.
    ASSERT_TRUE(processUntil([&] { return watcher.calls.load() > deliveries; }));
    // The bytes 3f and 7f are 63 × 128 + 127 = 8191.
    EXPECT_EQ(watcher.lastMeter().left(2), QByteArray::fromHex("3f7f"));
    QCoreApplication::processEvents();
    EXPECT_EQ(meter->renderCount(), renders);
    EXPECT_EQ(litRows(meter, lit), 160);
    // The watcher has to go here: it is a request of its own and would keep the console's meters
    // running when the last meter is unbound below.
    api->MAPI_reqMeterData(false, &watcher, M::kMeterInputRaw, 0, 5);

    // Offline: at rest.
    peer.setAlive(false);
    // The value 3 stands for a link fully online. The peer's silence has to last longer than
    // consoleAliveMs before it changes.
    ASSERT_TRUE(processUntil([&] { return api->MAPI_online() != 3u; }));
    EXPECT_TRUE(processUntil([&] { return litRows(meter, lit) == 0; }));

    // Unbinding the last meter stops the console's meters.
    ASSERT_TRUE(comeOnline());
    // The meters are requested again after the reconnection without being bound a second time.
    ASSERT_TRUE(processUntil([&] { return peer.metersRequested(); }));
    // An empty address unbinds the meter. The other one still watches the same point, so the
    // console has to go on metering.
    meter->setNamedAddress(QString());
    // Gives a stop sent too early the time to reach the peer before the check.
    QTest::qWait(60);
    EXPECT_TRUE(peer.metersRequested());
    drawn->setNamedAddress(QString());
    EXPECT_TRUE(processUntil([&] { return !peer.metersRequested(); }));
}

// ---- lamps

struct Online : ::testing::Test {
    // Has to be declared before api, which is a reference into it and is initialised from it.
    OnlineMemAPI online;
    OrlanIMemAPI& api = *online.api;
    int value(short e, short p, short c) { return api.MAPI_getValue(e, p, c, false, nullptr); }
    // Shortens a write to the memory as the tests need it: element, parameter, channel and value.
    void set(short e, short p, short c, int v) { api.MAPI_setValue(e, p, c, v, kDirtyMaskAll, 0); }
};

TEST_F(Online, CompressorAndGateLampsFollowLevelStateAndLadder) {
    GraphImages images;
    Window window(QSize(60, 80));
    auto* comp = new CThresholdMeter_zel7a(&window, "compLamps");
    comp->move(10, 10);
    comp->setFixedSize(8, 42);
    // The strip holds one picture for the lamp at rest and six for growing gain reduction,
    // numbered 0 to 6.
    comp->setnSubImages(7);
    comp->setCombinedImage(images.get(QStringLiteral("graphs_comp_lamps.png")));
    comp->setMeterThresholdTableId(6);
    comp->setStateNamedAddress(QStringLiteral("FEkInputComp/kCompOn"));
    comp->setThresholdNamedAddress(QStringLiteral("FEkInputComp/kCompThreshold"));
    comp->setNamedAddress(QStringLiteral("FEkMeterInputRaw"));
    auto* gate = new CThresholdMeter_zel7a(&window, "gateLamp");
    gate->move(30, 10);
    gate->setFixedSize(8, 14);
    gate->setnSubImages(3);
    gate->setCombinedImage(images.get(QStringLiteral("graphs_gate_lamp.png")));
    // The gate has a fixed level to compare with, while the compressor's lamps take their steps
    // from a table.
    gate->setThresholdLevel(4095);
    gate->setStateNamedAddress(QStringLiteral("FEkInputGate/kGateOn"));
    gate->setNamedAddress(QStringLiteral("FEkMeterInputRaw"));
    set(M::kInputComp, P::kInputComp::kCompOn, 4, 1);
    set(M::kInputGate, P::kInputGate::kGateOn, 4, 1);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(api.MAPI_online(), 3u);
    // Channel 4 is the one whose comp and gate were switched on above; on another channel the
    // lamps would follow a different state.
    api.MAPI_bindChildProxies(&window, 4);
    QCoreApplication::processEvents();

    // Hands the lamp a level directly, as the meter service would, and returns the picture chosen.
    // The bytes live until process() returns, which is long enough on the GUI thread.
    const auto feed = [](CThresholdMeter_zel7a* lamp, int code) {
        const auto bytes = meterBytes(code);
        lamp->process(bytes.data(), kProcessRefresh, 0);
        return lamp->currentImage();
    };
    // For the compressor a lower code means more reduction and a higher picture number. 3651 and
    // 3650 lie on the two sides of one step of the ladder and pick pictures 3 and 4.
    EXPECT_EQ(feed(comp, 4095), 0);
    EXPECT_EQ(feed(comp, 3651), 3);
    EXPECT_EQ(feed(comp, 3650), 4);
    EXPECT_EQ(feed(comp, 4039), 1);
    EXPECT_EQ(feed(comp, 2818), 6);
    // The gate shows 1 when it is on below its level and 2 from the level on; 4095 itself already
    // counts as reached.
    EXPECT_EQ(feed(gate, 4094), 1);
    EXPECT_EQ(feed(gate, 4095), 2);
    window.grab().save(artefact(QStringLiteral("graphs_lamps@%1x.png").arg(pictureScale())));

    // A threshold change alone leaves the picture.
    EXPECT_EQ(feed(comp, 3650), 4);
    // Compared pixel for pixel after the threshold has changed, since the picture number alone
    // would miss a redraw that looks different.
    const QImage before = comp->grab().toImage();
    set(M::kInputComp, P::kInputComp::kCompThreshold, 4,
        value(M::kInputComp, P::kInputComp::kCompThreshold, 4) - 50);
    QCoreApplication::processEvents();
    EXPECT_EQ(comp->currentImage(), 4);
    EXPECT_EQ(comp->grab().toImage(), before);

    // State 0 shows 0 whatever the level.
    set(M::kInputComp, P::kInputComp::kCompOn, 4, 0);
    // The state reaches the lamp through its bound parameter, so the picture falls back to 0
    // without new meter data.
    ASSERT_TRUE(processUntil([&] { return comp->currentImage() == 0; }));
    // 2818 chose the last picture earlier; with the state at 0 the level is not looked at.
    EXPECT_EQ(feed(comp, 2818), 0);
    // Offline shows 0.
    gate->onlineChange(false);
    EXPECT_EQ(gate->currentImage(), 0);
}

// A gate lamp bound while the link waits for a console that does not answer
// is off, as the online signal then says; the signal that comes with every
// word of the link draws nothing again. Online again it lights, and a new
// picture strip draws it anew as a lamp made with that strip shows it.
TEST_F(Online, ThresholdLampIsOffWhileTheConsoleDoesNotAnswerAndKeepsItsPicture) {
    GraphImages images;
    Window window(QSize(60, 40));
    // Builds a lamp on a given strip with the same settings otherwise, so that the one that lived
    // through the changes and the one made later differ by their history alone.
    const auto lamp = [&](const char* name, const QString& strip, int x) {
        auto* gate = new CThresholdMeter_zel7a(&window, name);
        gate->move(x, 10);
        gate->setFixedSize(8, 14);
        gate->setnSubImages(3);
        gate->setCombinedImage(images.get(strip));
        gate->setThresholdLevel(4095);
        gate->setStateNamedAddress(QStringLiteral("FEkInputGate/kGateOn"));
        gate->setNamedAddress(QStringLiteral("FEkMeterInputRaw"));
        return gate;
    };
    CThresholdMeter_zel7a* gate = lamp("gate", QStringLiteral("graphs_gate_lamp.png"), 10);
    set(M::kInputGate, P::kInputGate::kGateOn, 4, 1);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Has to come before the binding, so that the lamp is bound while the link is already waiting.
    online.api->consoleNotResponding();
    // The link is neither offline (0) nor fully online (3). A check for zero alone would take this
    // state for online.
    ASSERT_NE(api.MAPI_online() & 3, 3u);
    ASSERT_NE(api.MAPI_online(), 0u);
    api.MAPI_bindChildProxies(&window, 4);
    QCoreApplication::processEvents();
    EXPECT_EQ(gate->currentImage(), 0);
    // Taken after the lamp has settled, so that each later count is a difference from the picture
    // it shows now.
    const int renders = gate->renderCount();
    online.api->consoleNotResponding();
    QCoreApplication::processEvents();
    EXPECT_EQ(gate->currentImage(), 0);
    EXPECT_EQ(gate->renderCount(), renders);

    online.api->consoleAlive();
    // The lamp has had no level yet: with the gate on, that is picture 1, lit but below its
    // threshold.
    ASSERT_TRUE(processUntil([&] { return gate->currentImage() == 1; }));
    // Going online costs one drawing, not one for each notification that arrives with it.
    EXPECT_EQ(gate->renderCount(), renders + 1);
    gate->triggerUpdate();
    EXPECT_EQ(gate->renderCount(), renders + 1) << "the same image of the same strip stays";

    // Another strip: drawn anew, as a lamp made with it draws.
    const QString other = QStringLiteral("graphs_comp_lamps.png");
    // The picture number stays 1, so the lamp has to notice the new strip itself; comparing the
    // number alone would leave the old picture in place.
    gate->setCombinedImage(images.get(other));
    gate->triggerUpdate();
    EXPECT_EQ(gate->renderCount(), renders + 2);
    CThresholdMeter_zel7a* fresh = lamp("fresh", other, 30);
    // Qt does not show a child by itself when it is added to a window that is already visible.
    fresh->show();
    // Binds the new lamp alone, so the first one is not bound again and its render count stays as
    // it was.
    api.MAPI_bindChildProxies(fresh, 4);
    QCoreApplication::processEvents();
    ASSERT_EQ(fresh->currentImage(), 1);
    // The two pictures are compared as images, because two pixmaps with equal pixels need not
    // share their data.
    EXPECT_EQ(NS_Utilities::backgroundPixmap(gate).toImage(),
              NS_Utilities::backgroundPixmap(fresh).toImage());
}

TEST(LevelMeter, TablesGiveTheStatedLitPixelsAndTheGainReductionBarHangs) {
    Window window(QSize(40, 130));
    // A meter on the stack with a parent works here because it is declared after the window: it is
    // destroyed first and takes itself off the window's list of children.
    CMeter_zel7a meter(&window, "meter");
    meter.setMeterImage(solid(QSize(4, 121), Qt::green));
    const struct {
        int code, index, offset;
    } normal[] = {{0, 1, 0},       {1098, 1, 0},    {1099, 2, 1},    {4040, 61, 118}, {4094, 61, 118},
                  {4095, 62, 118}, {8190, 62, 118}, {8191, 63, 121}, {16383, 63, 121}};
    for (const auto& row : normal) {
        // A code is looked up in the table to give an index, and the index gives the length of the
        // bar. 1098 still has length 0 and 1099 lights the first pixel, while codes from 8191 up
        // stay on the last entry.
        EXPECT_EQ(meter.meterLevelIndex(unsigned(row.code)), row.index) << row.code;
        EXPECT_EQ(CMeter_zel7a::tableOffset(CMeter_zel7a::eMtr_Normal, row.index), row.offset) << row.code;
    }
    // The three arrays are read together by position: number of entries, longest bar and selector.
    const int entries[] = {64, 4, 74, 74, 64, 74, 74, 74, 45, 8, 35, 35};
    const int extents[] = {121, 3, 160, 202, 82, 110, 110, 110, 111, 30, 69, 88};
    const int selectors[] = {1, 2, 3, 4, 5, 6, 7, 8, 101, 102, 103, 104};
    for (int i = 0; i < 12; ++i) {
        int n = 0;
        ASSERT_NE(CMeter_zel7a::levelTable(selectors[i], &n), nullptr);
        EXPECT_EQ(n, entries[i]);
        // The last entry of a table holds its extent, the length of the bar when the meter is
        // full.
        EXPECT_EQ(CMeter_zel7a::tableOffset(selectors[i], n - 1), extents[i]);
    }

    CMeter_zel7a gr(&window, "gr");
    gr.setMeterSelector(CMeter_zel7a::eMtr_GR);
    gr.setMeterImage(solid(QSize(4, 111), Qt::red));
    // A gain-reduction meter without data shows nothing, although the code 0 would mean the
    // deepest reduction.
    EXPECT_TRUE(gr.litRect().isEmpty());
    const auto bytes = meterBytes(4039);
    gr.process(bytes.data(), kProcessRefresh, 0);
    // The bar starts at the top edge and grows downwards: a little reduction lights 3 rows, and
    // the code 0 all 111.
    EXPECT_EQ(gr.litRect(), QRect(0, 0, 4, 3));
    const auto zero = meterBytes(0);
    gr.process(zero.data(), kProcessRefresh, 0);
    EXPECT_EQ(gr.litRect(), QRect(0, 0, 4, 111));

    // The held peak: one segment above the bar; none below it.
    const auto withPeak = meterBytes(2001, 3651);
    meter.process(withPeak.data(), kProcessRefresh, 0);
    EXPECT_FALSE(meter.peakRect().isEmpty());
    meter.setPeakHoldEnabled(false);
    EXPECT_TRUE(meter.peakRect().isEmpty());
    // Off the GUI thread only the indices are stored: the GUI thread shows them.
    meter.setPeakHoldEnabled(true);
    const auto later = meterBytes(3651);
    // The level arrives on another thread, as from the meter service.
    std::thread feeder([&] { meter.process(later.data(), kProcessRefresh, 0); });
    // Joining first makes it certain that the new level has been stored when the value is read
    // below.
    feeder.join();
    // No events have run since the thread ended, so the meter still reports the earlier level.
    EXPECT_EQ(meter.value(), meter.meterLevelIndex(2001));
}

// A meter whose picture is longer or shorter than its table's extent lights its whole length at full
// level (or at the deepest gain reduction), whatever the ratio of the two: the scaled bar is the
// extent times length over extent, a whole number, not a hair less.
TEST(LevelMeter, AScaledMeterAtFullLightsItsWholeLength) {
    Window window(QSize(40, 260));
    // Each length differs from the extent of the selector's table. A Normal meter has an extent of
    // 121, so at 200 pixels a full bar is 121 × 200 / 121. Working out 200 / 121 first and cutting
    // off the fraction at the end could give 199.
    const struct {
        CMeter_zel7a::EMeterSelector selector;
        int length;
        // Level meters are full at the highest code, gain-reduction meters at 0.
        unsigned code;
    } cases[] = {
        {CMeter_zel7a::eMtr_CueSolo, 120, 16383},    {CMeter_zel7a::eMtr_Oscillator, 140, 16383},
        {CMeter_zel7a::eMtr_Normal_Eff, 110, 16383}, {CMeter_zel7a::eMtr_Normal, 200, 16383},
        {CMeter_zel7a::eMtr_Layer, 157, 16383},      {CMeter_zel7a::eMtr_GR, 200, 0},
        {CMeter_zel7a::eMtr_GR_Eff, 110, 0},         {CMeter_zel7a::eMtr_CompOut, 90, 16383},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selector << " at " << c.length);
        CMeter_zel7a meter(&window, "meter");
        meter.setMeterSelector(c.selector);
        meter.setMeterImage(solid(QSize(4, c.length), Qt::green));
        const auto full = meterBytes(c.code);
        // One refresh is enough, since the bar takes the level as it is and does not approach it
        // in steps.
        meter.process(full.data(), kProcessRefresh, 0);
        EXPECT_EQ(meter.litRect(), QRect(0, 0, 4, c.length));
    }
}

// A level meter's erase picture, as it shows it.
QImage erasePicture(const CMeter_zel7a& meter) {
    return NS_Utilities::backgroundPixmap(&meter).toImage();
}

TEST(LevelMeter, AMeterThatLivedThroughAChangeShowsWhatOneMadeAfterItShows) {
    // Each case changes a meter that showed its rest picture; a meter made
    // in the state it ends in must show the same picture.
    const QPixmap lit = solid(QSize(4, 121), Qt::green);
    const QPixmap unlit = solid(QSize(4, 121), QColor(0x10, 0x12, 0x14));
    const QPixmap otherLit = solid(QSize(4, 121), Qt::yellow);
    const QPixmap otherUnlit = solid(QSize(4, 121), Qt::darkBlue);
    const QPixmap taller = solid(QSize(4, 160), Qt::green);
    // What a meter's picture is made from: its lit picture, the background picture if there is
    // one, and otherwise the window colour.
    struct Setup {
        QPixmap meter, background;
        QColor colour; // the window colour where there is no background picture
    };
    // Builds a meter without drawing it at rest. The test needs that for its reference, which must
    // not start from an earlier picture.
    const auto build = [](QWidget* parent, const Setup& setup) {
        auto* meter = new CMeter_zel7a(parent, "meter");
        if (setup.colour.isValid()) {
            QPalette colours = meter->palette();
            colours.setColor(meter->backgroundRole(), setup.colour);
            meter->setPalette(colours);
        }
        // A null background is left unset here, so the meter falls back to the colour behind it.
        if (!setup.background.isNull())
            meter->setMeterBgndImage(setup.background);
        meter->setMeterImage(setup.meter);
        return meter;
    };
    const auto make = [&](QWidget* parent, const Setup& setup) {
        CMeter_zel7a* meter = build(parent, setup);
        // The reset makes the meter draw its rest picture, the state from which each case starts.
        meter->resetMeter();
        return meter;
    };
    const Setup rest{lit, unlit, {}};
    const Setup plain{lit, {}, QColor(0x30, 0x10, 0x10)};
    struct Case {
        const char* what;
        Setup before, after;
        std::array<quint8, 4> level; // what the console meters at the end
    };
    // The first two cases change the level alone. The others change one thing the picture is made
    // from, two of them at level 0, where nothing but the background can show the difference.
    const Case cases[] = {
        {"a level", rest, rest, meterBytes(4040)},
        {"a held peak above the level", rest, rest, meterBytes(2001, 3651)},
        {"another background picture", rest, {lit, otherUnlit, {}}, meterBytes(0)},
        {"another lit picture", rest, {otherLit, unlit, {}}, meterBytes(4040)},
        {"another size", rest, {taller, unlit, {}}, meterBytes(4040)},
        {"no background picture", rest, plain, meterBytes(2001)},
        {"another window colour", plain, {lit, {}, QColor(0x10, 0x30, 0x10)}, meterBytes(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Pictures kept from the case before could hide a drawing that is wrong now.
        NSControls::forgetSharedLooks();
        Window window(QSize(40, 180));
        // This meter stays at rest throughout. It shares its picture with the one that is changed,
        // which lets the last check see a shared picture that was painted over.
        CMeter_zel7a* other = make(&window, c.before);
        CMeter_zel7a* lived = make(&window, c.before);
        // Equal cache keys mean the very same pixmap data, which is stronger than equal pixels.
        EXPECT_EQ(NS_Utilities::backgroundPixmap(lived).cacheKey(),
                  NS_Utilities::backgroundPixmap(other).cacheKey())
            << "meters at rest share their picture";
        // The change, as the window and the console make it.
        if (c.after.colour.isValid()) {
            QPalette colours = lived->palette();
            colours.setColor(lived->backgroundRole(), c.after.colour);
            lived->setPalette(colours);
        }
        // Set in each case, also to the same picture or to a null one. A null picture takes the
        // background away again and lets the window colour through.
        lived->setMeterBgndImage(c.after.background);
        lived->setMeterImage(c.after.meter);
        lived->resetMeter();
        // The level comes after the reset, which would otherwise put the meter back to rest.
        lived->process(c.level.data(), kProcessRefresh, 0);

        // Drawn first in the state it ends in, from no picture drawn before.
        NSControls::forgetSharedLooks();
        // Uses build and not make, so the reference has no rest picture behind it.
        CMeter_zel7a* fresh = build(&window, c.after);
        fresh->process(c.level.data(), kProcessRefresh, 0);
        // Draws the picture at once instead of waiting for a paint, so that it can be read right
        // away.
        fresh->updateErasePixmap(nullptr);
        EXPECT_EQ(lived->litRect(), fresh->litRect());
        EXPECT_EQ(lived->peakRect(), fresh->peakRect());
        EXPECT_EQ(erasePicture(*lived), erasePicture(*fresh));
        // A new meter in the starting state is compared with the one left at rest. If the changed
        // meter had drawn into the picture they shared, the two would differ.
        EXPECT_EQ(erasePicture(*other), erasePicture(*make(&window, c.before))) << "the rest picture stays";
    }
}

// ---- EQ curve

TEST(EqCurve, FlatInputEqIsALineAtTheMiddleAndA12dBBandPeaksAt6144) {
    MemAPIPtr api = makeMemAPI();
    Window window(QSize(280, 110));
    auto* curve = new CEqCurve_zel7a(&window, "eqCurve");
    EXPECT_EQ(curve->objectName(), QStringLiteral("eqCurve"));
    // The curve has one point fewer than the widget has columns: 256 wide gives 255 points.
    curve->setGeometry(10, 10, 256, 89);
    curve->setNamedAddress(QStringLiteral("FEkInputEQ"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    api->MAPI_bindChildProxies(&window, 3);
    ASSERT_TRUE(curve->m_bound);
    // Flat: gains 0, the high-pass off.
    for (short g : {P::kInputEQ::kEQ1G, P::kInputEQ::kEQ2G, P::kInputEQ::kEQ3G, P::kInputEQ::kEQ4G})
        api->MAPI_setValue(M::kInputEQ, g, 3, 0, kDirtyMaskAll, 0);
    api->MAPI_setValue(M::kInputHPF, P::kInputHPF::kEQHPFOn, 3, 0, kDirtyMaskAll, 0);
    curve->repaint();
    ASSERT_EQ(curve->curvePoints().size(), 255u);
    const int mid = curve->midY();
    // The middle of rows 0 to 88.
    EXPECT_EQ(mid, 44);
    for (std::size_t i = 0; i < curve->curvePoints().size(); ++i) {
        ASSERT_EQ(curve->curvePoints()[i], 0) << i;
        ASSERT_EQ(curve->curveY(int(i)), mid);
    }
    const QImage flat = curve->grab().toImage();
    // Logical positions are multiplied by the picture scale because the grabbed image is in device
    // pixels. The colour is that of the line, not of the fill.
    EXPECT_EQ(flat.pixelColor(128 * pictureScale(), mid * pictureScale()), QColor(139, 183, 212));

    // Band 2, type I, +12 dB at frequency index 128 (point 128 of a 255-point curve).
    api->MAPI_setValue(M::kInputEQ, P::kInputEQ::kEQType, 3, 0, kDirtyMaskAll, 0);
    // The stored frequency counts two indexes to a step, so 64 is index 128.
    api->MAPI_setValue(M::kInputEQ, P::kInputEQ::kEQ2F, 3, 64, kDirtyMaskAll, 0);
    // Stored gains are in tenths of a decibel: 120 is 12 dB, which makes 12 × 512 = 6144 on the
    // curve.
    api->MAPI_setValue(M::kInputEQ, P::kInputEQ::kEQ2G, 3, 120, kDirtyMaskAll, 0);
    // Reads the gain back first, so that a value limited by the memory is not mistaken for a wrong
    // curve.
    ASSERT_EQ(api->MAPI_getValue(M::kInputEQ, P::kInputEQ::kEQ2G, 3, false, nullptr), 120);
    curve->repaint();
    const auto& points = curve->curvePoints();
    EXPECT_EQ(points[128], 6144);
    EXPECT_EQ(*std::max_element(points.begin(), points.end()), 6144);
    // 25600 is 50 dB, the whole gain range over the 88 rows between top and bottom. 6144 × 88 /
    // 25600 is 21 in whole numbers, so the peak stands at row 23.
    EXPECT_EQ(curve->curveY(128), mid - 6144 * 88 / 25600);
    window.grab().save(artefact(QStringLiteral("graphs_eq_peak@%1x.png").arg(pictureScale())));
}

// The curve's picture as it was drawn when every column between the middle
// and the curve was outlined and filled on its own: the pixels the curve
// must keep, however it draws them. Background, fill (mixed into the
// picture when blend < 1), line and round handles, at ratio.
QImage outlinedColumnsPicture(const CEqCurve_zel7a& curve, const QPixmap& background, qreal ratio) {
    const QColor fillColour(50, 74, 113), lineColour(139, 183, 212);
    QImage picture(curve.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    // Magenta appears in none of the curve's colours, so a pixel left unpainted stands out in the
    // comparison.
    picture.fill(Qt::magenta);
    QPainter painter(&picture);
    if (background.isNull())
        painter.fillRect(curve.rect(), curve.palette().color(curve.backgroundRole()));
    else
        painter.drawPixmap(0, 0, background);
    const int n = int(curve.curvePoints().size()), mid = curve.midY();
    QList<QPolygon> columns;
    QPolygon line;
    for (int i = 0; i < n; ++i) {
        // Point i is drawn at column i + 1, which leaves column 0 free.
        const int x0 = i + 1, y0 = curve.curveY(i);
        // The last point has no right neighbour, so its column closes on itself and is drawn as a
        // vertical line.
        const int x1 = i + 1 < n ? i + 2 : x0, y1 = i + 1 < n ? curve.curveY(i + 1) : y0;
        // A column runs from the middle line to the curve and back, so points above and below the
        // middle are both filled towards it.
        columns.append(QPolygon({QPoint(x0, mid), QPoint(x1, mid), QPoint(x1, y1), QPoint(x0, y0)}));
        line.append(QPoint(x0, y0));
    }
    // Mixing needs a picture to mix with; without one the fill is painted plainly even when the
    // factor is below 1.
    if (curve.blendFactor() < 1.0 && !background.isNull()) {
        QImage fill(background.size(), QImage::Format_ARGB32);
        fill.setDevicePixelRatio(background.devicePixelRatio());
        // Black marks the pixels without fill. This works because the fill colour itself is not
        // black.
        fill.fill(Qt::black);
        {
            // The painter lives in a block of its own so that it has finished with the image
            // before the pixels are read.
            QPainter p(&fill);
            p.setPen(fillColour);
            p.setBrush(fillColour);
            for (const QPolygon& column : columns)
                p.drawPolygon(column);
        }
        QImage mixed = background.toImage().convertToFormat(QImage::Format_ARGB32);
        const double b = curve.blendFactor();
        for (int y = 0; y < fill.height(); ++y)
            for (int x = 0; x < fill.width(); ++x) {
                const QRgb f = fill.pixel(x, y), m = mixed.pixel(x, y);
                // The alpha bits are masked off, since opaque black would not be 0 as a whole
                // value. A filled pixel is weighted by the factor: at 0.6, a red of 50 over 200
                // gives 30 + 80 = 110.
                if ((f & 0xFFFFFF) != 0)
                    mixed.setPixel(x, y,
                                   qRgba(int(qRed(f) * b + qRed(m) * (1 - b)),
                                         int(qGreen(f) * b + qGreen(m) * (1 - b)),
                                         int(qBlue(f) * b + qBlue(m) * (1 - b)), qAlpha(m)));
            }
        mixed.setDevicePixelRatio(background.devicePixelRatio());
        painter.drawImage(0, 0, mixed);
    } else {
        painter.setPen(fillColour);
        painter.setBrush(fillColour);
        for (const QPolygon& column : columns)
            painter.drawPolygon(column);
    }
    painter.setPen(lineColour);
    painter.setBrush(Qt::NoBrush);
    // The line goes over the fill, and the handles over both, so the order of these steps decides
    // the pixels where they meet.
    painter.drawPolyline(line);
    // Narrow curves, such as those of the strips, are drawn without handles.
    if (curve.width() >= 100) {
        painter.setBrush(lineColour);
        for (const QPoint& handle : curve.handlePositions())
            painter.drawEllipse(handle.x(), handle.y(), 5, 5);
    }
    return picture;
}

// A picture with a different colour on every pixel, so that a fill mixed in
// at the wrong place shows.
QPixmap speckled(const QSize& size, quint32 seed, qreal ratio = pictureScale()) {
    QImage image(size * ratio, QImage::Format_RGB32);
    // Seeded by the caller, so a run that fails can be repeated with the same picture.
    std::mt19937 random(seed);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(int(random() % 256), int(random() % 256), int(random() % 256)));
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

TEST(EqCurve, EveryCurveKeepsThePixelsOfItsOutlinedColumns) {
    MemAPIPtr api = makeMemAPI();
    // The windows' curves (stereo, channel strips, matrix strips, selected
    // channel with and without mixing) and a few degenerate ones.
    struct Size {
        // Logical size of the curve, with the factor for mixing the fill into its picture.
        QSize size;
        double blend;
    };
    // The last three sizes are the degenerate ones, down to a width of 2 and a height of 1, where
    // the middle row and the edges fall together.
    const Size sizes[] = {{{69, 26}, 1.0},  {{36, 31}, 1.0}, {{34, 28}, 1.0}, {{191, 89}, 0.6},
                          {{191, 89}, 1.0}, {{2, 3}, 1.0},   {{3, 1}, 0.6},   {{7, 2}, 1.0}};
    const char* modules[] = {"FEkInputEQ", "FEkMixEQ", "FEkMatrixEQ", "FEkStereoEQ"};
    // Every EQ module keeps its gains at the same parameters.
    const short gains[] = {P::kMixEQ::kEQ1G, P::kMixEQ::kEQ2G, P::kMixEQ::kEQ3G, P::kMixEQ::kEQ4G,
                           P::kMixEQ::kEQ5G, P::kMixEQ::kEQ6G, P::kMixEQ::kEQ7G, P::kMixEQ::kEQ8G};
    // The list above uses the numbers of one module for all four. This stops the build if the ends
    // of the input's or the stereo module's range should move away from them.
    static_assert(int(P::kInputEQ::kEQ4G) == int(P::kMixEQ::kEQ4G) &&
                  int(P::kStereoEQ::kEQ8G) == int(P::kMixEQ::kEQ8G));
    // Random comes last because the settings from there on are all random ones: the loop runs on
    // to Random + kRandomSettings.
    enum Setting { Defaults, GainsUp, GainsDown, AllLowest, AllHighest, Random };
    constexpr int kRandomSettings = 6;
    // A fixed seed gives the same settings in each run.
    std::mt19937 random(76);
    for (const Size& s : sizes)
        for (const char* module : modules) {
            // Placed off the window's origin, as in the windows.
            QWidget holder;
            // The holder owns the curve and deletes it at the end of the round.
            auto& curve = *new CEqCurve_zel7a(&holder, "curve");
            curve.setGeometry(QRect(QPoint(3, 5), s.size));
            // bottomRight() is the last pixel inside the curve, so adding 2 leaves one spare row
            // and column beside it.
            holder.resize(curve.geometry().bottomRight().x() + 2, curve.geometry().bottomRight().y() + 2);
            // Only mixed curves get a picture, and the others show the colour behind them, so both
            // ways of drawing the background are covered.
            const QPixmap background = s.blend < 1.0 ? speckled(s.size, random()) : QPixmap();
            curve.setPixmap(background);
            curve.setBlendFactor(s.blend);
            curve.setNamedAddress(QString::fromLatin1(module));
            api->MAPI_bindChildProxies(&curve, 0);
            ASSERT_TRUE(curve.m_bound) << module;
            // The element number comes from the binding, which resolved the module's name.
            const short element = curve.element;
            const int params = api->MAPI_numParams(element, nullptr);
            // Gives each parameter from 1 on the value that the function chooses from its limits;
            // parameter 0 is left alone.
            const auto setEvery = [&](const std::function<int(short, int, int)>& value) {
                for (short p = 1; p < params; ++p) {
                    const int low = api->MAPI_minValue(element, p, 0, nullptr);
                    const int high = api->MAPI_maxValue(element, p, 0, nullptr);
                    api->MAPI_setValue(element, p, 0, value(p, low, high), kDirtyMaskAll, 0);
                }
            };
            for (int setting = Defaults; setting < Random + kRandomSettings; ++setting) {
                setEvery([&](short p, int low, int high) {
                    const bool gain = std::find(std::begin(gains), std::end(gains), p) != std::end(gains);
                    switch (setting) {
                    case Defaults:
                        return api->MAPI_defaultValue(element, p, 0, 0, nullptr);
                    case GainsUp:
                    case GainsDown:
                        return gain ? (setting == GainsUp ? high : low)
                                    : api->MAPI_defaultValue(element, p, 0, 0, nullptr);
                    case AllLowest:
                        return low;
                    case AllHighest:
                        return high;
                    default:
                        // The range includes both limits: for 0 to 44 the remainder is taken by
                        // 45.
                        return low + int(random() % quint32(high - low + 1));
                    }
                });
                // A narrow gain range throws the curve beyond the widget.
                curve.setMinGain(setting % 2 ? -2500 : -300);
                curve.setMaxGain(setting % 2 ? 2500 : 300);
                // The whole holder is grabbed and the curve cut out of it, so an error that
                // depends on the curve's offset in its window would show.
                const QImage shown = holder.grab()
                                         .toImage()
                                         .copy(QRect(curve.pos() * pictureScale(), s.size * pictureScale()))
                                         .convertToFormat(QImage::Format_ARGB32_Premultiplied);
                const QImage expected = outlinedColumnsPicture(curve, background, pictureScale());
                ASSERT_EQ(shown.size(), expected.size());
                // Saved before the assertion below, because a failure there ends the test at once.
                if (shown != expected) {
                    shown.save(artefact(QStringLiteral("graphs_eq_fill_shown@%1x.png").arg(pictureScale())));
                    expected.save(
                        artefact(QStringLiteral("graphs_eq_fill_expected@%1x.png").arg(pictureScale())));
                }
                ASSERT_EQ(shown, expected) << module << ' ' << s.size.width() << 'x' << s.size.height()
                                           << " blend " << s.blend << " setting " << setting;
            }
            // At a scale the runs do not cover (and a mixed fill drawn at its
            // picture's scale, then enlarged), the columns are outlined as before.
            QImage odd(s.size * 3, QImage::Format_ARGB32_Premultiplied);
            odd.setDevicePixelRatio(3);
            {
                QPainter painter(&odd);
                // Rendering into an image of our own gives a ratio that the screen does not have.
                curve.render(&painter);
            }
            EXPECT_EQ(odd.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                      outlinedColumnsPicture(curve, background, 3))
                << module << ' ' << s.size.width() << 'x' << s.size.height();
        }
}

TEST(EqCurve, QIndexFollowsTheMapsFortyFiveSteps) {
    // The map's steps run from narrow to wide and count two Q indexes each: 88 − 2 × 4 = 80. Step
    // 44 reaches 0, and anything beyond stays there.
    EXPECT_EQ(CEqCurve_zel7a::qIndexOf(0), 88);
    EXPECT_EQ(CEqCurve_zel7a::qIndexOf(4), 80);
    EXPECT_EQ(CEqCurve_zel7a::qIndexOf(44), 0);
    EXPECT_EQ(CEqCurve_zel7a::qIndexOf(45), 0);
}

TEST(EqCurve, DegenerateRangesDrawWithoutDividingByZero) {
    CEqCurve_zel7a curve(nullptr, "degenerate");
    // A height of 1 leaves no rows between top and bottom to divide the gain range over.
    curve.resize(191, 1);
    curve.setMinGain(-2450);
    curve.setMaxGain(-2400); // the same hundred: no gain range
    // Equal ends leave no frequency range either, which the conversion from a column has to
    // survive.
    curve.setMinFrequency(100);
    curve.setMaxFrequency(100);
    // Without a gain range positions give gain 0, and gains give the middle row.
    EXPECT_EQ(curve.YPosToGainMem(0), 0);
    EXPECT_EQ(curve.GainMemToYPos(1000), curve.midY());
    EXPECT_GE(curve.XPosToFreqMem(50), 8);
    (void)curve.grab();
}

TEST_F(WithPeer, DraggingAHandleWritesItsBandAndTheConsoleGetsIt) {
    GraphImages images;
    Window window(QSize(211, 150));
    auto* curve = new CEqCurve_zel7a(&window, "inputEq");
    curve->setGeometry(10, 10, 191, 89);
    curve->setPixmap(images.get(QStringLiteral("graphs_eq_background.png")));
    curve->setHandleImage(images.get(QStringLiteral("graphs_eq_handles.png")));
    curve->setnHandleImages(5);
    curve->setNamedAddress(QStringLiteral("FEkInputEQ"));
    auto* mix = new CEqCurve_zel7a(&window, "mixEq");
    mix->setGeometry(10, 104, 191, 40);
    mix->setNamedAddress(QStringLiteral("FEkMixEQ"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Online before the binding, so that the values written later are sent on to the peer.
    ASSERT_TRUE(comeOnline());
    api->MAPI_bindChildProxies(&window, 2);
    const short ch = 2;
    // Frequency first, then gain, for each band; the checks below use column 0 and column 1 in
    // that sense.
    const short bands[4][2] = {{P::kInputEQ::kEQ1F, P::kInputEQ::kEQ1G},
                               {P::kInputEQ::kEQ2F, P::kInputEQ::kEQ2G},
                               {P::kInputEQ::kEQ3F, P::kInputEQ::kEQ3G},
                               {P::kInputEQ::kEQ4F, P::kInputEQ::kEQ4G}};
    for (int b = 0; b < 4; ++b) {
        // The bands are spread 25 steps apart and alternate between +6 and −6 dB, so their handles
        // do not overlap and a press finds one band.
        api->MAPI_setValue(M::kInputEQ, bands[b][0], ch, 20 + 25 * b, kDirtyMaskAll, 0);
        api->MAPI_setValue(M::kInputEQ, bands[b][1], ch, b % 2 ? -60 : 60, kDirtyMaskAll, 0);
    }
    // Handle positions are worked out while painting, so the curve has to be painted before they
    // are read.
    curve->repaint();
    const int b2Gain = value(M::kInputEQ, bands[2][1], ch);
    ASSERT_GE(curve->handlePositions().size(), 4);
    // The positions are in the curve's own coordinates, as the mouse events sent to it are.
    const QPoint handle = curve->handlePositions()[2] + curve->pos() - curve->pos();
    const QPoint target = handle + QPoint(23, -17);
    press(curve, handle);
    EXPECT_EQ(curve->selectedBand(), 2);
    moveTo(curve, target);
    release(curve, target);
    // The widget converts to its fine scale. Two of those steps are one stored frequency step, and
    // ten of its gain units one stored tenth of a decibel.
    const int f = curve->XPosToFreqMem(target.x()) / 2;
    const int g = curve->YPosToGainMem(target.y()) / 10;
    // The gain is held to the console's half-decibel steps.
    EXPECT_EQ(value(M::kInputEQ, bands[2][0], ch), f);
    EXPECT_LE(std::abs(value(M::kInputEQ, bands[2][1], ch) - g), 2);
    // The band must have moved; a gain left where it was could otherwise lie within the tolerance
    // by chance.
    EXPECT_NE(value(M::kInputEQ, bands[2][1], ch), b2Gain);
    // The memory alone does not show that the console was told, so the peer is asked as well.
    EXPECT_TRUE(peerHas({M::kInputEQ, bands[2][0], ch, f}));
    // The expected gain is read from the memory, because rounding may have moved it off the value
    // of the mouse position.
    EXPECT_TRUE(peerHas({M::kInputEQ, bands[2][1], ch, value(M::kInputEQ, bands[2][1], ch)}));

    // An eight-band EQ: a handle of bands 5 to 8 selects the upper half.
    for (int b = 0; b < 8; ++b) {
        // Bands 1 to 4 start at parameters 9, 13, 17 and 21, bands 5 to 8 at 29, 33, 37 and 41.
        // Four numbers between the halves belong to something else. The gain follows the frequency
        // directly.
        const short first = short(b < 4 ? 9 + 4 * b : 13 + 4 * b);
        api->MAPI_setValue(M::kMixEQ, first, ch, 12 + 14 * b, kDirtyMaskAll, 0);
        api->MAPI_setValue(M::kMixEQ, short(first + 1), ch, b % 2 ? -90 : 90, kDirtyMaskAll, 0);
    }
    mix->repaint();
    // Eight handles in a curve that shows an eight-band module, where the input EQ has its four
    // bands.
    ASSERT_EQ(mix->handlePositions().size(), 8);
    // Band numbers count from 0, so handle 5 belongs to the upper four and the key select goes to
    // 1.
    press(mix, mix->handlePositions()[5]);
    release(mix, mix->handlePositions()[5]);
    EXPECT_EQ(mix->selectedBand(), 5);
    EXPECT_EQ(value(M::kBackupKeySelect, P::kBackupKeySelect::kKeySelectEQUpper, 0), 1);
    // A handle of the lower half has to switch the selection back, not merely leave it unset.
    press(mix, mix->handlePositions()[1]);
    release(mix, mix->handlePositions()[1]);
    EXPECT_EQ(mix->selectedBand(), 1);
    EXPECT_EQ(value(M::kBackupKeySelect, P::kBackupKeySelect::kKeySelectEQUpper, 0), 0);
    window.grab().save(artefact(QStringLiteral("graphs_eq_dragged@%1x.png").arg(pictureScale())));
}

// The curve as it renders onto a picture of ratio, over magenta.
QImage at(CEqCurve_zel7a* curve, qreal ratio) {
    QImage image(curve->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // Filled first, so that a place the curve leaves out shows as magenta and not as leftover
    // memory.
    image.fill(Qt::magenta);
    QPainter painter(&image);
    curve->render(&painter);
    return image;
}

// The curve is kept between paints: one that lived through a band change the
// console sent, a resize and a change of pixel ratio paints what a curve made
// fresh at that moment paints. Both forms the windows use: the strip's, with
// the section's picture behind it, and the selected channel's, its picture
// mixed with the fill.
TEST_F(WithPeer, AKeptCurvePaintsWhatAFreshOneDoesAfterEveryChange) {
    // The curve under test stays the same object through all the changes, while each reference is
    // made new. Differences can then come only from something the old curve kept for too long.
    GraphImages images;
    struct Form {
        QSize size, resized;
        double blend;
    };
    // The first form is small and unmixed, with a picture of the section behind it; the second is
    // large enough for handles and mixes its fill.
    const Form forms[] = {{{36, 31}, {44, 27}, 1.0}, {{191, 89}, {150, 60}, 0.6}};
    ASSERT_TRUE(comeOnline());
    std::mt19937 random(85);
    short ch = 5;
    for (const Form& form : forms) {
        SCOPED_TRACE(form.blend);
        ++ch; // each form on values of its own
        Window window(QSize(220, 120));
        // The section's picture differs from the curve's own size, so an offset into it has to be
        // right.
        const QPixmap section = speckled(QSize(38, 44), random());
        QPixmap picture = speckled(form.size, random());
        // Takes the picture by reference, so a reference curve made later gets the picture that is
        // current then.
        const auto make = [&](const QSize& size) {
            auto* curve = new CEqCurve_zel7a(&window, "curve");
            curve->setGeometry(QRect(QPoint(1, 12), size));
            if (form.blend == 1.0)
                NS_Utilities::setBackgroundPixmap(curve, section);
            curve->setPixmap(picture);
            curve->setHandleImage(images.get(QStringLiteral("graphs_eq_handles.png")));
            curve->setnHandleImages(5);
            curve->setBlendFactor(form.blend);
            curve->setNamedAddress(QStringLiteral("FEkInputEQ"));
            api->MAPI_bindChildProxies(curve, ch);
            EXPECT_TRUE(curve->m_bound);
            curve->show();
            return curve;
        };
        // Compares the old curve with one made at this moment, at three pixel ratios and in the
        // numbers behind the drawing.
        const auto samePictures = [&](CEqCurve_zel7a* lived, const char* after) {
            SCOPED_TRACE(after);
            // The reference is drawn afresh, not taken from the looks the curves share.
            NSControls::forgetSharedLooks();
            // Owned here and not left to the window, so each reference is gone before the next
            // comparison.
            std::unique_ptr<CEqCurve_zel7a> fresh(make(lived->size()));
            // The middle entry is the other one of 1 and 2: at scale 1 the list is 1, 2, 3 and at
            // scale 2 it is 2, 1, 3. The change of ratio itself must make the curve draw again.
            for (qreal ratio : {qreal(pictureScale()), 3 - qreal(pictureScale()), qreal(3)}) {
                const QImage kept = at(lived, ratio);
                EXPECT_EQ(kept, at(fresh.get(), ratio)) << "at ratio " << ratio;
                // The kept picture paints again as it did.
                EXPECT_EQ(kept, at(lived, ratio)) << "at ratio " << ratio;
            }
            // Equal pixels could hide points that lie outside the widget, so the numbers are
            // compared as well.
            EXPECT_EQ(lived->curvePoints(), fresh->curvePoints());
            EXPECT_EQ(lived->handlePositions(), fresh->handlePositions());
        };
        auto* lived = make(form.size);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Paints once before the first change, so that there is a kept picture that can go out of
        // date.
        lived->repaint();

        // Band values as the console sends them: gain, frequency, Q, type, on.
        const short changes[][2] = {{P::kInputEQ::kEQ2G, 120},   {P::kInputEQ::kEQ2F, 40},
                                    {P::kInputEQ::kEQ2Q, 30},    {P::kInputEQ::kEQ1G, 90},
                                    {P::kInputEQ::kEQ1Type, 1},  {P::kInputEQ::kEQ3G, -150},
                                    {P::kInputEQ::kEQ3Bypass, 1}};
        std::vector<int> before = lived->curvePoints();
        for (const auto& change : changes) {
            ASSERT_TRUE(peer.sendParamChange(M::kInputEQ, change[0], ch, change[1]));
            // The change comes over the link and has to be in the memory before the two curves are
            // compared.
            ASSERT_TRUE(processUntil([&] { return value(M::kInputEQ, change[0], ch) == change[1]; }));
            samePictures(lived, "a band change from the console");
            // Each change must really move the curve; if it did not, an outdated picture would
            // pass the comparison. The bypass comes after the gain of the same band, which gives
            // it something to take away.
            EXPECT_NE(lived->curvePoints(), before) << change[0];
            before = lived->curvePoints();
        }
        ASSERT_TRUE(peer.sendParamChange(M::kInputHPF, P::kInputHPF::kEQHPFOn, ch, 1));
        ASSERT_TRUE(processUntil([&] { return value(M::kInputHPF, P::kInputHPF::kEQHPFOn, ch) == 1; }));
        samePictures(lived, "the high-pass filter on");

        // At first the size alone changes, with the picture still of the old size; a picture that
        // fits follows in a separate step.
        lived->resize(form.resized);
        samePictures(lived, "a resize");
        picture = speckled(form.resized, random());
        lived->setPixmap(picture);
        samePictures(lived, "a picture of the new size");
        // The four limits are changed together with nothing painted in between, so a single paint
        // has to take in all of them.
        lived->setMinFrequency(40);
        lived->setMaxFrequency(200);
        lived->setMinGain(-1200);
        lived->setMaxGain(1200);
        NSControls::forgetSharedLooks();
        // make() does not know the changed limits, so this reference is given them by hand instead
        // of going through samePictures.
        std::unique_ptr<CEqCurve_zel7a> fresh(make(lived->size()));
        fresh->setMinFrequency(40);
        fresh->setMaxFrequency(200);
        fresh->setMinGain(-1200);
        fresh->setMaxGain(1200);
        for (qreal ratio : {qreal(1), qreal(2), qreal(3)})
            EXPECT_EQ(at(lived, ratio), at(fresh.get(), ratio)) << "spans changed, at ratio " << ratio;
    }
}

// Curves alike (the strips' flat ones) share one picture of their canvas, fill and line. A curve that
// showed a picture, then had one thing it is drawn from changed, paints what a curve made fresh with
// that change paints, drawn with no shared picture kept: at both whole pixel ratios, for each thing.
TEST(EqCurve, CurvesAlikeShareAPictureThatFollowsEveryChange) {
    MemAPIPtr api = makeMemAPI();
    // The gain is changed in the memory, in tenths of a decibel, so it reaches each curve bound to
    // this channel.
    const auto gainOfBand2 = [&](int gain) {
        api->MAPI_setValue(M::kInputEQ, P::kInputEQ::kEQ2G, 3, gain, kDirtyMaskAll, 0);
    };
    std::mt19937 random(94);
    Window window(QSize(120, 80));
    const QSize size(36, 31);
    const auto colouredBy = [](CEqCurve_zel7a* curve, const QColor& colour) {
        QPalette colours = curve->palette();
        colours.setColor(QPalette::Window, colour);
        curve->setPalette(colours);
    };
    // Curves made here are alike in position, size, colour and address, which is the condition for
    // sharing a picture.
    const auto make = [&] {
        auto* curve = new CEqCurve_zel7a(&window, "curve");
        curve->setGeometry(QRect(QPoint(1, 12), size));
        colouredBy(curve, QColor(40, 60, 80));
        curve->setNamedAddress(QStringLiteral("FEkInputEQ"));
        api->MAPI_bindChildProxies(curve, 3);
        EXPECT_TRUE(curve->m_bound);
        return curve;
    };
    gainOfBand2(60);

    // Starts the count from nothing, so a single shared picture can be expected after the first
    // paint.
    NSControls::forgetSharedLooks();
    std::unique_ptr<CEqCurve_zel7a> first(make()), second(make());
    const QImage firstLook = at(first.get(), pictureScale());
    EXPECT_EQ(NSControls::sharedLookCount(), 1);
    // The second curve has not been painted before, and it must show the picture made for the
    // first.
    EXPECT_EQ(at(second.get(), pictureScale()), firstLook);
    EXPECT_EQ(NSControls::sharedLookCount(), 1) << "the second curve drew a picture of its own";

    struct Change {
        const char* what;
        // Makes the one change to a curve. It is applied to the old curve after it was painted and
        // to the new one before its first paint.
        std::function<void(CEqCurve_zel7a*, qreal)> apply;
    };
    // Captured by reference in the changes, so each round can put a new picture here without
    // rebuilding the list.
    QPixmap shared;
    const Change changes[] = {
        {"the palette's colour", [&](CEqCurve_zel7a* c, qreal) { colouredBy(c, QColor(90, 20, 30)); }},
        {"the size", [&](CEqCurve_zel7a* c, qreal) { c->resize(44, 27); }},
        {"a canvas", [&](CEqCurve_zel7a* c, qreal) { c->setPixmap(shared); }},
        {"a canvas mixed with the fill",
         [&](CEqCurve_zel7a* c, qreal) {
             c->setPixmap(shared);
             c->setBlendFactor(0.6);
         }},
        {"the curve's values", [&](CEqCurve_zel7a*, qreal) { gainOfBand2(-90); }},
        {"the gain range",
         [&](CEqCurve_zel7a* c, qreal) {
             c->setMinGain(-300);
             c->setMaxGain(300);
         }},
    };
    // Each change is tested at ratio 1 and at ratio 2, regardless of the scale the test runs at.
    for (qreal ratio : {qreal(1), qreal(2)})
        for (const Change& change : changes) {
            SCOPED_TRACE(change.what);
            SCOPED_TRACE(ratio);
            shared = speckled(size, random(), ratio);
            // Puts back the gain that the change of values may have left at −90 in the previous
            // round.
            gainOfBand2(60);
            std::unique_ptr<CEqCurve_zel7a> lived(make());
            // This paint makes the picture that the change has to replace.
            const QImage before = at(lived.get(), ratio);
            change.apply(lived.get(), ratio);
            // Dropped after the change and before the new curve is painted, so the reference is
            // drawn from nothing.
            NSControls::forgetSharedLooks();
            std::unique_ptr<CEqCurve_zel7a> fresh(make());
            change.apply(fresh.get(), ratio);
            // The new curve is painted first and gives the reference. The old one follows and may
            // find that picture, but only if it recognises that its own no longer fits.
            const QImage expected = at(fresh.get(), ratio);
            const QImage shown = at(lived.get(), ratio);
            // Makes sure that the change can be seen at all, since two equal outdated pictures
            // would prove nothing.
            EXPECT_NE(shown, before);
            EXPECT_EQ(shown, expected);
        }
}

// ---- paste and reset on every graph

// Copies what the widget copies, then changes the values: a short or foreign
// stream must leave them changed; the whole stream restores them.
template <class Widget>
void checkPaste(OrlanIMemAPI& api, Widget* widget, const QList<std::array<short, 3>>& watched, int delta) {
    QByteArray copied;
    {
        // The stream is closed at the end of this block, before the copied bytes are looked at.
        QDataStream out(&copied, QIODevice::WriteOnly);
        widget->process(streamData(out), kProcessCopy, 0);
    }
    // A copy is a row of records of 10 bytes each, which is what the short and the foreign stream
    // below are cut from.
    ASSERT_EQ(copied.size() % 10, 0);
    ASSERT_GE(copied.size(), 10);
    QList<int> original, changed;
    for (const auto& a : watched)
        original << api.MAPI_getValue(a[0], a[1], a[2], false, nullptr);
    for (const auto& a : watched) {
        const int v = api.MAPI_getValue(a[0], a[1], a[2], false, nullptr);
        api.MAPI_setValue(a[0], a[1], a[2], v + delta, kDirtyMaskAll, 0);
        // Reads the value back, because the memory may limit or round what was written.
        changed << api.MAPI_getValue(a[0], a[1], a[2], false, nullptr);
    }
    // If the step had changed nothing, the later checks could not tell a refused paste from one
    // that was carried out.
    ASSERT_NE(original, changed);
    const auto current = [&] {
        QList<int> values;
        for (const auto& a : watched)
            values << api.MAPI_getValue(a[0], a[1], a[2], false, nullptr);
        return values;
    };
    QByteArray shortStream = copied;
    // Removes exactly one record, so what remains is well formed and merely incomplete.
    shortStream.chop(10);
    QByteArray foreign = copied;
    // Every record is given another element's number, in its third and fourth byte, while length
    // and values stay right.
    for (qsizetype r = 0; r + 10 <= foreign.size(); r += 10) {
        foreign[r + 2] = 0; // element high byte
        foreign[r + 3] = char(M::kInputDelay);
    }
    for (const QByteArray& bad : {shortStream, foreign}) {
        QDataStream in(bad);
        widget->process(streamData(in), kProcessPaste, 0);
        // Checked after each bad stream: a paste that wrote the records up to the first wrong one
        // would already show here.
        EXPECT_EQ(current(), changed);
    }
    QDataStream in(copied);
    // The untouched copy must still work, which shows that the refusals came from the contents and
    // not from the widget's state.
    widget->process(streamData(in), kProcessPaste, 0);
    EXPECT_EQ(current(), original);
}

TEST_F(Online, PasteOfAShortOrForeignStreamWritesNothingOnEveryGraph) {
    GraphImages images;
    set(M::kEffect, P::kEffect::kEffectType, 1, effectType("EQUALIZERK9T    "));
    set(M::kEffect, P::kEffect::kEffectType, 2, effectType("VRB-Q HALL      "));
    Window window(QSize(600, 420));
    auto* eq = new CEqCurve_zel7a(&window, "eq");
    eq->setGeometry(0, 0, 191, 89);
    eq->setNamedAddress(QStringLiteral("FEkInputEQ"));
    auto* geq = new CGEQCurve_zel7a(&window, "geq");
    geq->setGeometry(0, 100, 200, 60);
    geq->setNamedAddress(QStringLiteral("FEkGEQ/kGEQGain1"));
    auto* pad = new CSurround_zel7a(&window, "pad");
    pad->move(0, 170);
    pad->setNamedAddress(QStringLiteral("FEkInputSurround"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Binds the three widgets in the window to channel 1; the effect graphs have no parent and are
    // bound one by one.
    api.MAPI_bindChildProxies(&window, 1);
    CVEQGraph_zel7a veq(nullptr, "veq");
    veq.setNamedAddress(QStringLiteral("FEkEffect/"));
    // Channel 1 holds the equalizer effect and channel 2 the reverb, as set above, and each graph
    // goes to the one of its kind.
    api.MAPI_bindChildProxies(&veq, 1);
    CReverbGraph_zel7a reverb(nullptr, "reverb");
    reverb.setNamedAddress(QStringLiteral("FEkEffect/"));
    api.MAPI_bindChildProxies(&reverb, 2);

    QList<std::array<short, 3>> eqParams;
    for (short p : {P::kInputEQ::kEQ1G, P::kInputEQ::kEQ3F, P::kInputEQ::kEQ4G})
        eqParams.append({M::kInputEQ, p, 1});
    // The step is chosen for each widget's values: here the stored frequencies and gains move by
    // 7.
    checkPaste(api, eq, eqParams, 7);
    checkPaste(api, geq, {{M::kGEQ, P::kGEQ::kGEQGain1, 1}, {M::kGEQ, P::kGEQ::kGEQGain31, 1}}, 35);
    set(M::kInputSurround, P::kInputSurround::kSurroundX, 1, -5);
    checkPaste(api, pad,
               {{M::kInputSurround, P::kInputSurround::kSurroundX, 1},
                {M::kInputSurround, P::kInputSurround::kSurroundY, 1}},
               9);
    checkPaste(api, &veq, {{M::kEffect, 13, 1}, {M::kEffect, 17, 1}}, 3);
    // A reverb knob is a bound widget of its own, so copy and paste go to the knob and not to the
    // graph.
    ReverbKnob* lpf = reverb.knobOfType(ReverbModel::kLpf);
    ASSERT_NE(lpf, nullptr);
    ASSERT_TRUE(lpf->m_bound);
    checkPaste(api, lpf, {{M::kEffect, lpf->parameter, 2}}, 3);
}

TEST_F(Online, GraphicEqResetWritesOnlyTheThirtyOneGainsDefaults) {
    CGEQCurve_zel7a geq(nullptr, "geq");
    geq.setNamedAddress(QStringLiteral("FEkGEQ/kGEQGain1"));
    api.MAPI_bindChildProxies(&geq, 2);
    ASSERT_TRUE(geq.m_bound);
    const int params = api.MAPI_numParams(M::kGEQ, nullptr);
    QList<int> before;
    // Covers the whole element, also the parameters before and after the gains.
    for (short p = 0; p < params; ++p) {
        const int v = value(M::kGEQ, p, 2);
        // Moves each parameter to one end of its range, or to the other end if it was there
        // already, so the reset has something to restore and a write too many would show.
        const int other = v == api.MAPI_maxValue(M::kGEQ, p, 2, nullptr)
                              ? api.MAPI_minValue(M::kGEQ, p, 2, nullptr)
                              : api.MAPI_maxValue(M::kGEQ, p, 2, nullptr);
        set(M::kGEQ, p, 2, other);
        // The value as the memory holds it, against which the parameters outside the gains are
        // compared.
        before << value(M::kGEQ, p, 2);
    }
    geq.process(nullptr, kProcessReset, 0);
    for (short p = 0; p < params; ++p) {
        // The 31 gains have consecutive numbers, so the first and the last are enough to tell them
        // apart.
        const bool gain = p >= P::kGEQ::kGEQGain1 && p <= P::kGEQ::kGEQGain31;
        EXPECT_EQ(value(M::kGEQ, p, 2), gain ? api.MAPI_defaultValue(M::kGEQ, p, 2, 0, nullptr) : before[p])
            << p;
    }
}

TEST(GraphicEq, BandsAddClampedShapes) {
    std::array<qint16, 272> curve{};
    std::array<int, 31> gains{};
    gains[10] = 60; // +6 dB, band centre 9 × 10 − 1
    // The last two arguments are the upper and the lower limit of the sum; 10240 is 20 dB.
    CGEQCurve_zel7a::addBands(curve, gains, 10240, -10240);
    // 60 tenths are 6 dB, or 6 × 512 = 3072.
    EXPECT_EQ(curve[89], 3072);
    curve.fill(0);
    gains.fill(0);
    gains[10] = gains[11] = 180; // neighbours at +18 dB saturate at +20 dB
    CGEQCurve_zel7a::addBands(curve, gains, 10240, -10240);
    // Each band alone reaches 9216 at its centre. The skirt of its neighbour, 9 points away, takes
    // the sum over the limit.
    EXPECT_EQ(curve[89], 10240);
    EXPECT_EQ(curve[98], 10240);
    curve.fill(0);
    gains.fill(0);
    gains[0] = 60; // band 0 shows only its right half
    CGEQCurve_zel7a::addBands(curve, gains, 10240, -10240);
    EXPECT_EQ(curve[0], 3072);
    gains.fill(0);
    // 25 dB has no shape to add, so the band is left out rather than held to the largest one.
    gains[5] = 250; // beyond the table: nothing
    curve.fill(0);
    CGEQCurve_zel7a::addBands(curve, gains, 10240, -10240);
    EXPECT_EQ(*std::max_element(curve.begin(), curve.end()), 0);
}

// ---- dynamics

TEST(Dynamics, TransferFunctionsAsTheConsoleDrawsThem) {
    using NSDynamics::compOutput;
    // The second argument is the input, the third the threshold. An input far below the threshold
    // comes out unchanged, and so does one exactly at it.
    EXPECT_EQ(compOutput(0, -72, -20, 5, 0, 0, 0), -72);
    EXPECT_EQ(compOutput(0, -20, -20, 5, 0, 0, 0), -20);
    // The input is 20 dB over the threshold and 10 dB of that remain, so ratio number 5 halves the
    // excess.
    EXPECT_EQ(compOutput(0, 0, -20, 5, 0, 0, 0), -10);
    // With 5 as the fifth argument the curve is bent around the threshold and is already 3 dB
    // lower there.
    EXPECT_EQ(compOutput(0, -20, -20, 5, 5, 0, 0), -23);
    // At ratio number 15 nothing of the 30 dB above the threshold is left: the output stays at the
    // threshold.
    EXPECT_EQ(compOutput(0, 10, -20, 15, 0, 0, 0), -20);
    EXPECT_EQ(compOutput(2, 0, -20, 5, 2, 180, 180), 0);
    // The gate's range is stored negative: the input is lowered by adding it.
    EXPECT_EQ(NSDynamics::gateOutput(0, -40, -405 / 10, -30), -70);
    EXPECT_EQ(NSDynamics::gateOutput(0, -39, -405 / 10, -30), -39);
    // With type 1 the reduction applies above the threshold as well: −10 and −20 make −30.
    EXPECT_EQ(NSDynamics::gateOutput(1, -10, -40, -20), -30);
}

TEST_F(Online, DynamicsAndGraphicEqCurvesDrawFromTheirParameters) {
    GraphImages images;
    Window window(QSize(420, 120));
    auto* comp = new CCompCurve_zel7a(&window, "compCurve");
    comp->setGeometry(10, 10, 91, 91);
    NS_Utilities::setBackgroundPixmap(comp, images.get(QStringLiteral("graphs_comp_background.png")));
    comp->setNamedAddress(QStringLiteral("FEkInputComp/kCompThreshold"));
    auto* gate = new CGateCurve_zel7a(&window, "gateCurve");
    gate->setGeometry(110, 10, 91, 91);
    gate->setPixmap(images.get(QStringLiteral("graphs_comp_background.png")));
    gate->setNamedAddress(QStringLiteral("FEkInputGate/kGateThreshold"));
    auto* geq = new CGEQCurve_zel7a(&window, "geqCurve");
    geq->setGeometry(210, 10, 200, 90);
    NS_Utilities::setBackgroundPixmap(geq, images.get(QStringLiteral("graphs_geq_background.png")));
    // The graph takes the colour of its bars from the palette's text colour.
    QPalette bars = geq->palette();
    bars.setColor(QPalette::WindowText, QColor(0x46, 0xc8, 0xe0));
    geq->setPalette(bars);
    geq->setNamedAddress(QStringLiteral("FEkGEQ/kGEQGain1"));
    // A sine of ±12 dB over the bands, so the screenshot has boosts and cuts of different sizes.
    for (int band = 0; band < 31; ++band)
        set(M::kGEQ, short(P::kGEQ::kGEQGain1 + band), 0, int(std::lround(120 * std::sin(band / 4.0))));
    set(M::kInputComp, P::kInputComp::kCompThreshold, 0, -200);
    set(M::kInputComp, P::kInputComp::kCompRatio, 0, 5);
    set(M::kInputGate, P::kInputGate::kGateThreshold, 0, -400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    api.MAPI_bindChildProxies(&window, 0);
    // Lets the drawing caused by the binding finish, so the count taken next is stable.
    QCoreApplication::processEvents();
    // A change redraws the compressor curve once; a refresh with nothing changed does not.
    const int renders = comp->renderCount();
    set(M::kInputComp, P::kInputComp::kCompRatio, 0, 9);
    QCoreApplication::processEvents();
    EXPECT_EQ(comp->renderCount(), renders + 1);
    // A refresh without data asks for the current state again; with the parameters unchanged there
    // is nothing to draw.
    comp->process(nullptr, kProcessRefresh, 0);
    EXPECT_EQ(comp->renderCount(), renders + 1);
    // The graphic EQ's bars mix into its background.
    const QImage before = images.get(QStringLiteral("graphs_geq_background.png")).toImage();
    // The bars have to leave a trace in the background picture, so the grab must differ from it.
    EXPECT_NE(geq->grab().toImage(), before);
    window.grab().save(artefact(QStringLiteral("graphs_dynamics_geq@%1x.png").arg(pictureScale())));
}

// ---- surround pad

TEST_F(Online, SurroundPadWritesItsKindsValuesAndReadsItsText) {
    GraphImages images;
    Window window(QSize(300, 150));
    auto* pad = new CSurround_zel7a(&window, "inputPan");
    pad->move(10, 10);
    pad->setnSubImages(2);
    pad->setPixmapBgnd(images.get(QStringLiteral("graphs_surround_pad.png")));
    pad->setPixmapMain(images.get(QStringLiteral("graphs_surround_puck.png")));
    pad->setPixmapGhst(images.get(QStringLiteral("graphs_surround_ghost.png")));
    // Sets how many earlier positions the pad shows behind the puck during a drag.
    pad->setGhosts(3);
    pad->setNamedAddress(QStringLiteral("FEkInputSurround"));
    auto* fx = new CSurround_zel7a(&window, "fxPan");
    fx->move(150, 10);
    // This kind stores its position in two neighbouring parameters of whatever address it is
    // given, which is why a compressor's address can stand in for an effect's.
    fx->setSurroundKind(CSurround_zel7a::FxSurr);
    fx->setnSubImages(2);
    fx->setPixmapBgnd(images.get(QStringLiteral("graphs_surround_pad.png")));
    fx->setPixmapMain(images.get(QStringLiteral("graphs_surround_puck.png")));
    fx->setNamedAddress(QStringLiteral("FEkInputComp/kCompAttack"));
    QSignalSpy texts(pad, &CSurround_zel7a::textualPositionChange);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    api.MAPI_bindChildProxies(&window, 6);
    // The pad takes the size of its background, 127 pixels for the positions −63 to 63.
    EXPECT_EQ(pad->size(), QSize(127, 127));

    // The input's pad stores x as it is and y with its sign turned, so −20 is stored as 20.
    pad->setXY(10, -20);
    EXPECT_EQ(value(M::kInputSurround, 6, 6), 10);
    EXPECT_EQ(value(M::kInputSurround, 7, 6), 20);
    // An effect's pad: parameters p and p + 1 (two that hold 0 to 126 here).
    const short p = fx->parameter;
    ASSERT_EQ(p, P::kInputComp::kCompAttack);
    fx->setXY(10, -20);
    // This kind has no negative values and moves both axes up by 63: 10 becomes 73 and −20 becomes
    // 43.
    EXPECT_EQ(value(M::kInputComp, p, 6), 73);
    EXPECT_EQ(value(M::kInputComp, short(p + 1), 6), 43);

    pad->setXY(-63, 63);
    // The first part is the left-right position and the second front-rear: negative y is front,
    // positive y rear. In the second part R therefore means rear.
    EXPECT_EQ(texts.last().at(0).toString(), QStringLiteral("L63 R63"));
    EXPECT_EQ(CSurround_zel7a::positionText(QPoint(0, 0)), QStringLiteral("C C"));
    EXPECT_EQ(CSurround_zel7a::positionText(QPoint(5, -1)), QStringLiteral("R5 F1"));

    // A change from the memory moves the puck and writes nothing back.
    set(M::kInputSurround, 6, 6, -30);
    QCoreApplication::processEvents();
    // The y of 63 is the one set before, since the memory changed x alone.
    EXPECT_EQ(pad->position(), QPoint(-30, 63));

    // Dragging the puck; a press beside it does nothing.
    const QPoint puck = pad->calcOrigin(0) + QPoint(5, 5);
    // The puck has been moved to the left, so this place on the right has only the pad beneath it.
    press(pad, QPoint(120, 5));
    EXPECT_FALSE(pad->userInteractionActive());
    press(pad, puck);
    ASSERT_TRUE(pad->userInteractionActive());
    // More moves than the pad may keep, so a trail that was not limited would be longer than 3.
    for (int i = 1; i <= 12; ++i)
        moveTo(pad, puck + QPoint(4 * i, 3 * i));
    EXPECT_LE(pad->trailCount(), 3);
    window.grab().save(artefact(QStringLiteral("graphs_surround@%1x.png").arg(pictureScale())));
    // Far outside the pad at the upper right: the position is held to the pad's edge instead of
    // being ignored.
    moveTo(pad, QPoint(400, -100));
    release(pad, QPoint(400, -100));
    EXPECT_EQ(pad->position(), QPoint(63, -63));
    EXPECT_EQ(value(M::kInputSurround, 6, 6), 63);
    // The y of −63 is stored as 63, with the same turned sign as above.
    EXPECT_EQ(value(M::kInputSurround, 7, 6), 63);
}

// ---- time code

TEST_F(Online, TimeCodeShowsTheConsolesBytesAndDestroyingItStopsTheConsole) {
    Window window(QSize(120, 40));
    auto* display = new CTimeDisplay_zel7a(&window, "timeCode");
    display->move(5, 5);
    display->resize(display->sizeHint());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Cleared before the binding, so the request found later can only have come from it.
    online.recorder.clear();
    api.MAPI_bindChildProxies(&window, 0);
    // Request and stop are the same message with a different flag, built here as the link builds
    // them.
    const QByteArray request = bytesOf(buildTimeCodeRequest(0, true));
    const QByteArray stop = bytesOf(buildTimeCodeRequest(0, false));
    EXPECT_TRUE(processUntil([&] { return online.recorder.sent().contains(request); }));

    // Time code comes on the MIDI thread.
    const quint8 bytes[4] = {1, 2, 3, 4};
    std::thread midi([&] { display->process(bytes, kProcessRefresh, 0); });
    // The bytes must be stored before they are looked for, and the array is no longer used by
    // another thread after this.
    midi.join();
    // The text changes on the GUI thread in updateIfNeeded(), which is called here in place of the
    // display's own timing.
    EXPECT_TRUE(processUntil([&] {
        display->updateIfNeeded();
        return display->text() == QStringLiteral("01:02:03.04");
    }));
    display->process(bytes, kProcessRefresh, 0);
    // The same time again leaves nothing to redraw.
    EXPECT_FALSE(display->isDirty());
    set(M::kSetupTCEventParams, P::kSetupTCEventParams::kTCEventFrameRate, 0, 1);
    EXPECT_TRUE(processUntil([&] {
        display->updateIfNeeded();
        return display->text() == QStringLiteral("01:02:03.04.");
    }));
    window.grab().save(artefact(QStringLiteral("graphs_time_code@%1x.png").arg(pictureScale())));

    // Takes earlier messages away, so a stop found afterwards was sent by the destructor.
    online.recorder.clear();
    delete display;
    // Checked without waiting: the stop has to be sent within the destructor, when the object can
    // still do it.
    EXPECT_TRUE(online.recorder.sent().contains(stop));
}

// ---- reverb graph

TEST_F(Online, ReverbGraphKnobsZoomAndConsoleValues) {
    GraphImages images;
    set(M::kEffect, P::kEffect::kEffectType, 0, effectType("VRB-Q HALL      "));
    Window window(QSize(500, 380));
    auto* graph = new CReverbGraph_zel7a(&window, "reverb");
    // The grid and the baselines depend on the size, so it has to be set before they are read.
    graph->setGeometry(0, 0, 500, 380);
    // The form's background: the panel with the box and grid the graph computes.
    QPixmap background = images.get(QStringLiteral("graphs_reverb_background.png"));
    {
        QPainter painter(&background);
        painter.setPen(QColor(0x3a, 0x44, 0x4e));
        // A flat list of points in which two neighbours make one line, hence the step of two in
        // the loop.
        const QList<QPoint> grid = graph->gridLines();
        for (qsizetype i = 0; i + 1 < grid.size(); i += 2)
            painter.drawLine(grid[i], grid[i + 1]);
    }
    NS_Utilities::setBackgroundPixmap(graph, background);
    // These are the values of a graph that has not been bound yet; the hall comes from the graph
    // itself and not from the effect type set above.
    EXPECT_EQ(graph->reverbType(), CReverbGraph_zel7a::Large_Hall);
    EXPECT_EQ(graph->zoom(), 4);
    EXPECT_EQ(graph->fillColour(0), QColor(6, 10, 176));
    // The computed grid gives the stated baselines.
    EXPECT_EQ(graph->baselineStart(0), QPoint(59, 273));
    EXPECT_EQ(graph->baselineEnd(0), QPoint(339, 273));
    EXPECT_EQ(graph->baselineStart(1), QPoint(89, 242));
    EXPECT_EQ(graph->baselineStart(2), QPoint(119, 213));
    EXPECT_EQ(graph->baselineEnd(2), QPoint(399, 213));
    graph->setNamedAddress(QStringLiteral("FEkEffect/"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    api.MAPI_bindChildProxies(&window, 0);
    ReverbKnob* lpf = graph->knobOfType(ReverbModel::kLpf);
    ASSERT_NE(lpf, nullptr);
    // The knobs are bound along with the graph, without a call for each of them.
    ASSERT_TRUE(lpf->m_bound);
    EXPECT_EQ(lpf->parameter, P::kEffect::kEffectParam10);

    set(M::kEffect, P::kEffect::kEffectParam10, 0, 5);
    set(M::kEffect, P::kEffect::kEffectParam10, 0, 0);
    QCoreApplication::processEvents();
    // The console counts this knob from 0, the graph from 34, so a stored 0 is 34 here.
    EXPECT_EQ(lpf->currentValue(), 34);
    lpf->setValue(60);
    // The way back takes the same 34 off: 60 − 34 = 26.
    EXPECT_EQ(value(M::kEffect, P::kEffect::kEffectParam10, 0), 26);
    // The console takes the hall's defaults from the knobs.
    const struct {
        int type;
        float value;
    } hall[] = {{1, 26}, {2, 10}, {3, 20}, {4, 0}, {5, 43}, {6, 30}, {7, 8}, {8, 12}, {9, 51}, {12, 32}};
    // The knobs are set in the graph's own values, and each one converts to the console's before
    // it writes.
    for (const auto& knob : hall)
        graph->knobOfType(knob.type)->setValue(knob.value);
    QCoreApplication::processEvents();
    EXPECT_EQ(lpf->currentValue(), 43);
    window.grab().save(artefact(QStringLiteral("graphs_reverb@%1x.png").arg(pictureScale())));

    // Without auto-zoom, the initial-delay knob shows 500 ms while it is pressed.
    graph->setAutoZoom(false);
    graph->setZoom(6);
    // Created after setZoom(), so it counts the two changes that the press and the release cause
    // and nothing before them.
    QSignalSpy zooms(graph, &CReverbGraph_zel7a::zoomUpdated);
    ReverbKnob* delay = graph->knobOfType(ReverbModel::kInitialDelay);
    // Read after the zoom was set, since the knob's place in the graph depends on it.
    const QPoint on = delay->knobRect().center();
    press(graph, on);
    EXPECT_EQ(graph->zoom(), 0);
    EXPECT_EQ(graph->selectedType(), ReverbModel::kInitialDelay);
    window.grab().save(artefact(QStringLiteral("graphs_reverb_pressed@%1x.png").arg(pictureScale())));
    release(graph, on);
    // The release brings back the zoom from before the press, not the default of 4.
    EXPECT_EQ(graph->zoom(), 6);
    EXPECT_EQ(zooms.size(), 2);

    // A plate switches the model to plate; the same type again does nothing.
    graph->setReverbType(CReverbGraph_zel7a::Plate_1);
    EXPECT_EQ(graph->model().kind(), 2);
}

TEST(ReverbGraph, AnUnboundInitialDelayKnobMapsToItsLowEnd) {
    CReverbGraph_zel7a graph(nullptr, "reverb");
    ReverbKnob* delay = graph.knobOfType(ReverbModel::kInitialDelay);
    ASSERT_NE(delay, nullptr);
    // Without a binding the knob has no range: both ends are equal.
    EXPECT_EQ(delay->consoleMinimum(), delay->consoleMaximum());
    // Mapping 7 into an empty range would divide by zero, so the low end of the graph's scale is
    // returned instead.
    EXPECT_EQ(delay->graphValue(7), 0.0);
    EXPECT_EQ(delay->text(), QStringLiteral("None"));
}

// ---- vintage-EQ graph

TEST_F(Online, VintageEqGraphDrawsItsScalesAndDragsABand) {
    GraphImages images;
    set(M::kEffect, P::kEffect::kEffectType, 3, effectType("EQUALIZERK9T    "));
    Window window(QSize(520, 190));
    auto* graph = new CVEQGraph_zel7a(&window, "veq");
    graph->setGeometry(0, 0, 520, 190);
    NS_Utilities::setBackgroundPixmap(graph, images.get(QStringLiteral("graphs_veq_background.png")));
    graph->setNamedAddress(QStringLiteral("FEkEffect/"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Channel 3 holds the equalizer effect set above. The parameters 20 to 22 belong to one band,
    // the fourth counted from 0 as 3.
    api.MAPI_bindChildProxies(&window, 3);
    set(M::kEffect, 22, 3, 1);                                                     // MID2 on
    set(M::kEffect, 20, 3, 60);                                                    // MID2 frequency
    set(M::kEffect, 21, 3, api.MAPI_maxValue(M::kEffect, 21, 3, nullptr) * 3 / 4); // MID2 gain
    // Takes the new values into the graph's model at once, without waiting for an event.
    graph->process(nullptr, kProcessRefresh, 0);
    EXPECT_EQ(CVEQGraph_zel7a::levelLabel(18, 18, -18), QStringLiteral("+18"));
    // The middle line is labelled with its unit, while the others carry a sign and a number.
    EXPECT_EQ(CVEQGraph_zel7a::levelLabel(0, 4.5, -4.5), QStringLiteral("0dB"));
    // 3.375 is shown with one decimal, rounded up.
    EXPECT_EQ(CVEQGraph_zel7a::levelLabel(3.375, 4.5, -4.5), QStringLiteral("+3.4"));
    window.grab().save(artefact(QStringLiteral("graphs_veq@%1x.png").arg(pictureScale())));

    // The frequency in the model's own terms, kept to tell the direction of the change after the
    // drag.
    const double before = graph->modelValue(CVEQGraph_zel7a::GetFreqTag(3));
    const QRect r = graph->graphRect();
    const int w = r.width();
    const int h = r.height();
    // Works out where the band's handle is drawn. The column comes from the frequency between 20
    // Hz and the graph's upper end. The row is (top − level) × height / (top − bottom), so the top
    // level is at row 0 and a level midway between both ends at half the height.
    const QPoint at =
        r.topLeft() + QPoint(CVEQGraph_zel7a::FreqToBin(before, 20, graph->highFrequency(), w),
                             int((graph->top() - graph->modelValue(CVEQGraph_zel7a::GetLevTag(3))) * h /
                                 (graph->top() - graph->bottom())));
    press(graph, at);
    // The press alone selects the band whose handle is under it, before any movement.
    EXPECT_EQ(graph->selectedBand(), 3);
    moveTo(graph, at + QPoint(20, 0));
    release(graph, at + QPoint(20, 0));
    // The drag writes to the memory; the refresh reads the value back into the model, so the check
    // covers the whole round.
    graph->process(nullptr, kProcessRefresh, 0);
    // To the right means a higher frequency. The exact value depends on the steps of the
    // parameter, so the direction alone is checked.
    EXPECT_GT(graph->modelValue(CVEQGraph_zel7a::GetFreqTag(3)), before);
}

} // namespace

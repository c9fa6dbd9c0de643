// The stereo master and matrix windows as the user meets them: opened from
// the host's Windows menu, with the console library's memory API and the
// console peer on the MIDI service's loopback as the console.
#include "ConsoleHostSupport.h"

#include "console/model/map/MapNumbers.h"
#include "host/ConsolePorts.h"
#include "host/FontSubstitution.h"
#include "host/HostMainWindow.h"
#include "host/HostMenus.h"
#include "host/WindowManager.h"
#include "memapi/IMemAPI.h"
#include "platform/midiservice/MidiService.h"
#include "tests/addons/support/OpenerRecorder.h"
#include "tests/support/consolepeer/ConsolePeer.h"
#include "transport/IMIDIPortAccessor_zel7a.h"
#include "widgets/controls/CCompositeAux_zel7a.h"
#include "widgets/controls/CDial_zel7a.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/CSelectButton_zel7a.h"
#include "widgets/controls/CTextSlider_zel7a.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QMenu>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

namespace {

using console_peer::ConsolePeer;

// Drives the STEREO and MATRIX strip windows inside a real host, opening them from its menu and
// checking their controls against a simulated console. The fixture creates the console peer first,
// then fills the add-on folder, then builds the host, and each test starts from that state. Tests
// reach controls by object name through strips() and part(), so renaming a control in a window
// breaks them here. Two tests also go online, to follow values from the peer to the labels and
// from the controls back to the peer.
const QUuid kStereoClass(QStringLiteral("65CCF5BB-C352-4318-B528-591848CA8354"));
const QUuid kMatrixClass(QStringLiteral("A10B8F09-8960-4E7F-998D-EC4BE8E35FC5"));

// A window's pictures at 1x and 2x device pixel ratio, once the controls'
// coalesced relayouts have run.
void saveShots(QWidget* widget, const QString& name) {
    // The wait runs the event loop, which a plain sleep would not, so queued layout work gets done
    // before the picture is taken.
    QTest::qWait(50);
    savePictures(widget, name);
}

// The strips of a strip window, left to right.
QList<QWidget*> strips(QWidget* window) {
    // Looks for ChannelStrip1, ChannelStrip2 and so on, and stops at the first number that is
    // missing. Index i therefore holds ChannelStrip(i+1), a gap in the numbering hides the strips
    // after it, and a window without strips gives an empty list. Callers check the size or the
    // pointer before they use a strip.
    QList<QWidget*> found;
    for (int n = 1;; ++n) {
        auto* strip = window->findChild<QWidget*>(QStringLiteral("ChannelStrip%1").arg(n));
        if (!strip)
            return found;
        found.append(strip);
    }
}

// Finds a control by object name and class; the right name on another class does not match. It
// returns a value, so it cannot use a fatal assertion: a missing control is recorded as a failure
// and null goes back to the caller.
template <class T> T* part(QWidget* strip, const char* name) {
    T* found = strip->findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Shared ground for the tests: one peer, one add-on folder and one host per test. The order in
// SetUp matters, since the host is built only after the peer and the add-ons are in place.
class StripWindows : public console_host::ConsoleHostFixture {
protected:
    // This static method hides the base class's one, so the base set-up has to be called by hand.
    // Font substitutions are installed once for the suite, before any window is made, because
    // label texts and pictures depend on them.
    static void SetUpTestSuite() {
        ConsoleHostFixture::SetUpTestSuite();
        NSHostFonts::installFontSubstitutions();
    }

    void SetUp() override {
        ConsoleHostFixture::SetUp();
        // The console's ports exist before the host lists the ports.
        peer = makePeer(0, true);
        for (const char* target : {"zel7a_editor_MainStereo_addon", "zel7a_matrix_addon"})
            ASSERT_FALSE(m_folder.addBuilt(QLatin1String(target)).isEmpty()) << target;
        // The stand-in of the selected-channel add-on, which the channel
        // labels open.
        m_recorder = m_folder.add(QStringLiteral(ZEL7A_OPENER_RECORDER_ADDON));
        ASSERT_FALSE(m_recorder.isEmpty());
        // Records are cleared so that a test reads only the openings it causes itself.
        clearOpenerRecords(m_recorder);
        host = makeHost();
        ASSERT_NE(host->memAPI(), nullptr);
        host->mainWindow()->resize(1024, 760);
        host->mainWindow()->show();
    }
    // Runs even when an assertion in SetUp stopped it early, so host may still be null here. The
    // host is shut down and destroyed while the peer still exists; the peer goes later, with the
    // fixture.
    void TearDown() override {
        if (host)
            host->shutdown();
        host.reset();
    }

    // Opens a window from its entry in the Windows menu, as the user does.
    QWidget* openFromMenu(const QString& entry, const QUuid& classGuid) {
        QMenu* windows = host->menus()->findMenu(QStringLiteral("&Windows"));
        EXPECT_NE(windows, nullptr);
        // A function that returns a value can only use EXPECT, so each failed lookup is recorded
        // and then left by hand with null. The tests check the result before using it.
        if (!windows)
            return nullptr;
        QAction* action = nullptr;
        // Goes through the whole menu without stopping, so with two entries of the same text the
        // last one would win.
        for (QAction* a : windows->actions())
            action = a->text() == entry ? a : action;
        EXPECT_NE(action, nullptr) << entry.toStdString();
        if (!action)
            return nullptr;
        action->trigger();
        QCoreApplication::processEvents();
        // The entry allows one window at a time: this is the one it opened.
        long code = 0;
        return host->windows()->openEditor(classGuid, 1, false, &code);
    }

    // Right-clicks the window and chooses a layer in its layer menu.
    void toggleLayer(QWidget* window, const QString& layer) {
        bool chosen = false;
        // Queued before the right click because the menu is handled inside sendEvent below: the
        // timer fires while the menu is open, and chosen is already set when sendEvent returns.
        // Queued afterwards, it would come too late to pick anything.
        QTimer::singleShot(0, window, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* a : menu->actions()) {
                if (a->text() == layer) {
                    chosen = true;
                    // Return triggers the active action and closes the menu, as a choice from the
                    // keyboard does.
                    menu->setActiveAction(a);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
            }
            // Without the wanted entry the menu still has to be closed, or the call that opened it
            // would keep waiting. The test then fails on chosen.
            menu->close();
        });
        // A right click lands on the scroll area's viewport.
        auto* area = qobject_cast<QScrollArea*>(window);
        ASSERT_NE(area, nullptr);
        const QPoint at(10, 10);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, area->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(area->viewport(), &event);
        EXPECT_TRUE(chosen) << layer.toStdString();
        QCoreApplication::processEvents();
    }

    // Comes online with the peer as the console.
    void goOnline(ConsolePeer& peer) {
        // The returned list names what could not be chosen, so an empty list means both ports were
        // taken.
        const QStringList failed =
            host->ports()->choose(host->ports()->accessor()->portIdentity(peer.transportInputName(), false),
                                  host->ports()->accessor()->portIdentity(peer.transportOutputName(), true));
        EXPECT_TRUE(failed.isEmpty()) << failed.join(QLatin1Char(';')).toStdString();
        // Both low bits must be set: a state of 1 or 2 keeps waiting, 3 ends the wait.
        ASSERT_TRUE(waitUntil([&] { return (host->memAPI()->MAPI_online() & 3) == 3; }));
    }

    // Declared before host, so it is destroyed after it; members go in reverse order.
    std::unique_ptr<ConsolePeer> peer;
    QString m_recorder;
    std::unique_ptr<CEditorHost> host;
};

// Runs without going online, so it checks what the window sets up by itself: labels, bindings,
// channel numbers and send targets. Each strip covers two channels, which is why left and right
// controls are checked against different numbers.
TEST_F(StripWindows, StereoOpensWithItsTwoStripsLabelledAndBound) {
    QWidget* window = openFromMenu(QStringLiteral("STEREO"), kStereoClass);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("STEREO"));
    EXPECT_EQ(window->maximumSize(), QSize(158, 513));
    const QList<QWidget*> shown = strips(window);
    ASSERT_EQ(shown.size(), 2);

    // Left: channels 0 and 1 of the stereo modules; right: 2 and 3.
    const struct {
        const char* label;
        short left;
        short right;
    } expected[] = {{"STEREO A", 0, 1}, {"STEREO B", 2, 3}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(expected[i].label);
        QWidget* strip = shown[i];
        EXPECT_EQ(part<CHotspotLabel_zel7a>(strip, "hotChannel")->text(), QLatin1String(expected[i].label));
        for (const char* name : {"onofEq", "txtsldDelayL", "fadMainFader", "cMeter14"}) {
            // The named controls are of different classes, so they are fetched as plain widgets
            // and cast to the memory proxy they share. The cast gives null for a control that has
            // no proxy.
            auto* proxy = dynamic_cast<TMemProxy_zel7a*>(part<QWidget>(strip, name));
            ASSERT_NE(proxy, nullptr) << name;
            EXPECT_TRUE(proxy->m_bound) << name;
            EXPECT_EQ(proxy->channel, expected[i].left) << name;
        }
        for (const char* name : {"txtsldR", "dialPan", "cMeter15"}) {
            auto* proxy = dynamic_cast<TMemProxy_zel7a*>(part<QWidget>(strip, name));
            ASSERT_NE(proxy, nullptr) << name;
            EXPECT_TRUE(proxy->m_bound) << name;
            EXPECT_EQ(proxy->channel, expected[i].right) << name;
        }
        // Value texts are shown from the start, also where the value bound
        // is the one the control held.
        for (const char* name : {"txtsldDelayL", "txtsldR"}) {
            auto* slider = part<CTextSlider_zel7a>(strip, name);
            // The control holds hundredths: a value of 1250 must read "12.50" and a value of 5
            // "0.05".
            EXPECT_EQ(slider->valueText(), QString::asprintf("%0.02f", slider->value() / 100.0)) << name;
        }
        // The select keys write and light the strip channel numbers 96 on.
        EXPECT_EQ(part<CSelectButton_zel7a>(strip, "onofSelectL")->selectValue(), 96 + expected[i].left);
        EXPECT_EQ(part<CSelectButton_zel7a>(strip, "onofSelectR")->selectValue(), 96 + expected[i].right);
        // The send blocks: the left side's sends on the left channel, the
        // right side's on the right one, into matrices 1 to 8.
        auto* left = part<CCompositeAux_zel7a>(strip, "CompositeAuxL");
        auto* right = part<CCompositeAux_zel7a>(strip, "CompositeAuxR");
        ASSERT_EQ(left->sends().size(), 8);
        ASSERT_EQ(right->sends().size(), 8);
        // The strip fixes the channel and the send's place fixes the parameter. Adding k relies on
        // the eight matrix level parameters being numbered in a row, so k = 7 is the level into
        // matrix 8.
        for (int k = 0; k < 8; ++k) {
            EXPECT_EQ(left->send(k)->channel, expected[i].left);
            EXPECT_EQ(right->send(k)->channel, expected[i].right);
            EXPECT_EQ(left->send(k)->element, NSMapModule::kStereoToMatrixLevel);
            EXPECT_EQ(right->send(k)->parameter, NSMapParam::kStereoToMatrixLevel::kToMatrix1Level + k);
        }
    }
    saveShots(window, QStringLiteral("stereo_window"));
}

// Hides one layer at a time and checks what moves. The matrix layer is switched back on before the
// fader is measured, so that the later shift comes from the balance layer alone.
TEST_F(StripWindows, StereoLayersCollapseBothSendBlocksAndMoveTheFader) {
    QWidget* window = openFromMenu(QStringLiteral("STEREO"), kStereoClass);
    ASSERT_NE(window, nullptr);
    const QList<QWidget*> shown = strips(window);
    ASSERT_EQ(shown.size(), 2);

    toggleLayer(window, QStringLiteral("Matrix 1-4"));
    for (QWidget* strip : shown) {
        auto* left = part<CCompositeAux_zel7a>(strip, "CompositeAuxL");
        auto* right = part<CCompositeAux_zel7a>(strip, "CompositeAuxR");
        // Hiding the first layer clears bit 0 of the mask, so 0xFF becomes 0xFE, and sends 0 to 3
        // disappear. Height and position are compared as well, because the two blocks have to stay
        // level with each other.
        EXPECT_EQ(left->layerMask(), 0xFE);
        EXPECT_EQ(right->layerMask(), 0xFE);
        EXPECT_EQ(right->height(), left->height());
        EXPECT_EQ(right->y(), left->y());
        for (int k = 0; k < 8; ++k) {
            EXPECT_EQ(left->send(k)->isHidden(), k < 4) << k;
            EXPECT_EQ(right->send(k)->isHidden(), k < 4) << k;
        }
    }
    toggleLayer(window, QStringLiteral("Matrix 1-4"));
    EXPECT_EQ(part<CCompositeAux_zel7a>(shown[1], "CompositeAuxR")->layerMask(), 0xFF);

    // Taken with all matrix layers shown again; measured earlier, the positions would include the
    // collapsed send blocks.
    QList<int> before;
    for (QWidget* strip : shown)
        before << part<QFrame>(strip, "Fader")->y();
    toggleLayer(window, QStringLiteral("Balance"));
    for (int i = 0; i < shown.size(); ++i) {
        EXPECT_FALSE(part<QFrame>(shown[i], "Pan")->isVisibleTo(shown[i]));
        // The fader moves up by exactly 52 pixels, so one that stood at y = 300 must now be at
        // 248.
        EXPECT_EQ(part<QFrame>(shown[i], "Fader")->y(), before[i] - 52);
    }
    saveShots(window, QStringLiteral("stereo_window_balance_hidden"));
}

// Checks the balance in both directions: values sent by the console must appear as label texts,
// and wheel turns must reach the console only as values inside -63 to 63.
TEST_F(StripWindows, BalanceLabelsReadTheEndsAndTheCentreAndTheWheelStopsAtTheEnds) {
    goOnline(*peer);
    QWidget* window = openFromMenu(QStringLiteral("STEREO"), kStereoClass);
    ASSERT_NE(window, nullptr);
    const QList<QWidget*> shown = strips(window);
    ASSERT_EQ(shown.size(), 2);
    const int module = NSMapModule::kStereoBalance;
    const int parameter = NSMapParam::kStereoBalance::kBalance;
    // Only a paired stereo output has a balance.
    for (int channel = 0; channel < 4; ++channel)
        ASSERT_TRUE(
            peer->sendParamChange(NSMapModule::kStereoPair, NSMapParam::kStereoPair::kPair, channel, 1));
    const auto balanceText = [&](int strip) {
        return part<CLabelDisplay_zel7a>(shown[strip], "lblPan")->text();
    };

    const struct {
        int value;
        const char* text;
        const char* picture;
    } positions[] = {{-63, "L63", "stereo_balance_left"},
                     {0, "Center", "stereo_balance_centre"},
                     {63, "R63", "stereo_balance_right"}};
    for (const auto& p : positions) {
        SCOPED_TRACE(p.text);
        for (int channel = 0; channel < 4; ++channel)
            ASSERT_TRUE(peer->sendParamChange(module, parameter, channel, p.value));
        // Messages from the peer arrive through the event loop, so the labels are polled until
        // both strips show the new text.
        EXPECT_TRUE(waitUntil([&] {
            return balanceText(0) == QLatin1String(p.text) && balanceText(1) == QLatin1String(p.text);
        })) << balanceText(0).toStdString();
        saveShots(window, QLatin1String(p.picture));
    }

    // Past an end the dial stays there; the console hears only what lies inside.
    auto* balance = part<CDial_zel7a>(shown[0], "dialPan");
    ASSERT_NE(balance, nullptr);
    // Marks how many changes the peer has already received, so that only writes made by the wheel
    // are looked at below.
    const std::size_t before = peer->changesFromEditor().size();
    console_host::turnWheel(balance, 3);
    EXPECT_EQ(balance->value(), 63);
    EXPECT_EQ(balanceText(0), QStringLiteral("R63"));
    // One step back must give 62 at once. Had the dial stored the three steps past the end, it
    // would stand at 66 and one step back would still be beyond 63.
    console_host::turnWheel(balance, -1);
    EXPECT_EQ(balance->value(), 62);
    EXPECT_EQ(balanceText(0), QStringLiteral("R62"));
    // Waits for at least one write, since the loop below would pass on an empty list. The extra
    // 100 ms lets any late write arrive, so a stray 63 or higher would still be caught.
    EXPECT_TRUE(
        waitUntil([&] { return !console_host::sentValues(*peer, before, module, parameter).empty(); }));
    console_host::runFor(100);
    for (int value : console_host::sentValues(*peer, before, module, parameter))
        EXPECT_EQ(value, 62);
}

// Unlike a stereo strip, a matrix strip has a single channel, so strip i must be bound to channel
// i throughout. Select values run from 88 to 95, ending just below the 96 where the stereo strips
// begin.
TEST_F(StripWindows, MatrixOpensWithEightStripsLabelledAndBound) {
    QWidget* window = openFromMenu(QStringLiteral("MATRIX"), kMatrixClass);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("MATRIX"));
    EXPECT_EQ(window->maximumSize(), QSize(314, 649));
    const QList<QWidget*> shown = strips(window);
    ASSERT_EQ(shown.size(), 8);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(part<CHotspotLabel_zel7a>(shown[i], "chIndex_Display")->text(),
                  QStringLiteral("MTRX%1").arg(i + 1));
        for (const char* name : {"eqButton", "fader", "matrixMeter", "cTextSlider"}) {
            auto* proxy = dynamic_cast<TMemProxy_zel7a*>(part<QWidget>(shown[i], name));
            ASSERT_NE(proxy, nullptr) << name;
            EXPECT_TRUE(proxy->m_bound) << name;
            EXPECT_EQ(proxy->channel, i) << name;
        }
        EXPECT_EQ(part<CSelectButton_zel7a>(shown[i], "selectButton")->selectValue(), 88 + i);
    }
    saveShots(window, QStringLiteral("matrix_window"));
}

// Clicks one mix send and one stereo send in the strip of matrix 3, then follows each level from
// the control through the memory API to the peer.
TEST_F(StripWindows, MatrixSendsWriteTheirMatrixLevelsAndTheConsoleGetsThem) {
    goOnline(*peer);

    QWidget* window = openFromMenu(QStringLiteral("MATRIX"), kMatrixClass);
    ASSERT_NE(window, nullptr);
    // The clicks below depend on real positions, so the window has to be on screen and its send
    // bars laid out first.
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Index 2 is the third strip; value() gives null instead of failing when there are fewer
    // strips.
    QWidget* mtrx3 = strips(window).value(2);
    ASSERT_NE(mtrx3, nullptr);
    auto* mixSends = part<CCompositeAux_zel7a>(mtrx3, "CompositeAux");
    auto* stereoSends = part<CCompositeAux_zel7a>(mtrx3, "Stereo");
    ASSERT_EQ(mixSends->sends().size(), 24);
    ASSERT_EQ(stereoSends->sends().size(), 4);
    // Laid out: the bars have their places.
    ASSERT_TRUE(waitUntil(
        [&] { return !mixSends->send(4)->rect().isEmpty() && !stereoSends->send(0)->rect().isEmpty(); }));

    IMemAPI* api = host->memAPI();
    // Here the strip fixes the parameter and the send's place fixes the channel, the reverse of
    // the stereo window. Send 4 in the strip of matrix 3 is therefore channel 4 with the matrix 3
    // parameter.
    const struct {
        CCompositeAux_zel7a* block;
        int send;
        int module;
        int parameter;
        int channel;
    } cases[] = {
        // From MIX 5 into matrix 3.
        {mixSends, 4, NSMapModule::kMixToMatrixLevel, NSMapParam::kMixToMatrixLevel::kToMatrix3Level, 4},
        // From ST L into matrix 3.
        {stereoSends, 0, NSMapModule::kStereoToMatrixLevel, NSMapParam::kStereoToMatrixLevel::kToMatrix3Level,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.module);
        CAuxChild_zel7a* send = c.block->send(c.send);
        EXPECT_EQ(send->element, c.module);
        EXPECT_EQ(send->parameter, c.parameter);
        EXPECT_EQ(send->channel, c.channel);
        const int old = api->MAPI_getValue(c.module, c.parameter, c.channel, false, nullptr);
        // A click at three quarters of the bar sets the level there.
        const QPoint at(send->rect().left() + send->rect().width() * 3 / 4, send->rect().center().y());
        QTest::mouseClick(c.block, Qt::LeftButton, Qt::NoModifier, at);
        const int now = api->MAPI_getValue(c.module, c.parameter, c.channel, false, nullptr);
        // A changed value proves that the click did something, and the match with the control
        // proves that both hold the same level.
        EXPECT_NE(now, old);
        EXPECT_EQ(now, send->value());
        const console_peer::ParamWrite written{c.module, c.parameter, c.channel, now};
        // The peer gets the change later than the memory does, so its list is fetched anew on each
        // try and searched for the exact module, parameter, channel and value.
        EXPECT_TRUE(waitUntil([&] {
            const std::vector<console_peer::ParamWrite> changes = peer->changesFromEditor();
            return std::find(changes.begin(), changes.end(), written) != changes.end();
        })) << "the console never got the level";
    }
    saveShots(window, QStringLiteral("matrix_window_sends"));
}

// Double-clicks channel labels and reads back what the recorder add-on was asked to open. Expected
// numbers are the select numbers of the strip's first channel: stereo strip 2 gives 96 + 2 = 98,
// matrix strip 8 gives 88 + 7 = 95.
TEST_F(StripWindows, ChannelLabelsOpenTheRecordingSelectedChannelAddOnOnTheirChannel) {
    const struct {
        const char* entry;
        QUuid classGuid;
        int strip;
        const char* label;
        int channel;
    } cases[] = {
        {"STEREO", kStereoClass, 2, "hotChannel", 98},
        {"STEREO", kStereoClass, 1, "hotChannel", 96},
        {"MATRIX", kMatrixClass, 1, "chIndex_Display", 88},
        {"MATRIX", kMatrixClass, 8, "chIndex_Display", 95},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        clearOpenerRecords(m_recorder);
        QWidget* window = openFromMenu(QLatin1String(c.entry), c.classGuid);
        ASSERT_NE(window, nullptr);
        // Strips are counted from 1 in the table and from 0 in the list.
        QWidget* strip = strips(window).value(c.strip - 1);
        ASSERT_NE(strip, nullptr);
        auto* label = part<CHotspotLabel_zel7a>(strip, c.label);
        const QPoint inside = label->rect().center();
        QTest::mouseDClick(label, Qt::LeftButton, Qt::NoModifier, inside);
        ASSERT_TRUE(waitUntil([&] { return !openerRecords(m_recorder).isEmpty(); }));
        const QString first = QStringLiteral("window 1 channel %1").arg(c.channel);
        EXPECT_EQ(openerRecords(m_recorder), first);
        // With Ctrl held the label asks for window 2 instead of window 1. Records add up,
        // separated by semicolons, so the first entry must still be in front.
        QTest::mouseDClick(label, Qt::LeftButton, Qt::ControlModifier, inside);
        EXPECT_EQ(openerRecords(m_recorder), first + QStringLiteral(";window 2 channel %1").arg(c.channel));
        // Other keys held open nothing.
        QTest::mouseDClick(label, Qt::LeftButton, Qt::ShiftModifier, inside);
        // The text must be the same as before the Shift double-click; an extra opening would have
        // added a third entry.
        EXPECT_EQ(openerRecords(m_recorder), first + QStringLiteral(";window 2 channel %1").arg(c.channel));
    }
}

} // namespace

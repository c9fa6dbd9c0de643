// The MIX window as the user meets it: the host with the console library,
// the built add-on and the console peer on the MIDI service's loopback. The
// window opens from its menu entry, follows the console's surround settings,
// writes to the console, and its bus labels open the selected-channel window
// (the opener recorder stands in for it). Pictures of the window are kept as
// test artefacts.

#include "host/EditorHost.h"
#include "host/HostMainWindow.h"
#include "host/HostMenus.h"
#include "host/WindowManager.h"
#include "memapi/IMemAPI.h"
#include "tests/addons/support/OpenerRecorder.h"
#include "tests/host/AddOnHostFixture.h"
#include "tests/support/EventLoopWait.h"
#include "widgets/controls/CDial_zel7a.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

using test_support::processUntil;

namespace {

// Module numbers of the map the test drives the console with.
constexpr int kSceneSurroundMode = 23;
// In this map the element is 0 and the channel is the bus counted from zero. A value of 0 makes
// the label read VARI and 1 makes it read FIXED, as long as the bus is outside the surround group.
constexpr int kMixType = 29;
// Chooses which run of buses carries surround. The tests see value 0 cover strip 3 and value 1
// start at strip 9.
constexpr int kSetupSurrBusGroup = 246;
// The channel is a position within the surround group counted from zero, and the value picks the
// speaker label shown there.
constexpr int kSetupSurrBusAssign = 247;

// White marks a bus showing its mix type, orange a bus showing its surround position.
const QColor kWhite(255, 255, 255);
const QColor kOrange(255, 128, 0);

// Shared ground for the tests below. Strips are numbered from 1 as on screen, while console
// channels count from 0, so strip n shows bus n - 1.
class MixerHost : public console_host::AddOnHostFixture {
protected:
    MixerHost()
        : AddOnHostFixture(
              {.builtAddOns = {QStringLiteral("zel7a_mixer_addon")}, .mainWindowSize = {1100, 700}}) {}

    // Adds the recorder to the add-on folder and empties its records, so that a test reads only
    // the openings it caused itself. The ASSERT ends just this function.
    void addOtherLibraries() override {
        m_recorder = m_folder.add(QStringLiteral(ZEL7A_OPENER_RECORDER_ADDON));
        ASSERT_FALSE(m_recorder.isEmpty());
        clearOpenerRecords(m_recorder);
    }

    // Opens the window from the host's "&Windows" menu.
    QScrollArea* openFromMenu() {
        // EXPECT is used with an explicit return because the ASSERT macros need a function
        // returning void. Callers must check the result for null before using the window.
        QAction* mix = console_host::windowsEntry(*host, {QStringLiteral("MIX")});
        EXPECT_NE(mix, nullptr);
        if (!mix)
            return nullptr;
        mix->trigger();
        const QList<QWidget*> windows = openWindowsOf("NSMixerAddOn::MixerIEditorExtensions");
        // Takes the last window of that class in the list. The cast also gives null if the widget
        // is not a scroll area.
        return windows.isEmpty() ? nullptr : qobject_cast<QScrollArea*>(windows.last());
    }

    static QWidget* strip(QScrollArea* window, int number) {
        return window->findChild<QWidget*>(QStringLiteral("ChannelStrip%1").arg(number));
    }
    static CLabelDisplay_zel7a* busType(QScrollArea* window, int number) {
        return strip(window, number)->findChild<CLabelDisplay_zel7a*>(QStringLiteral("VariFix"));
    }
    // Joins text and colour into one string, such as "Ls/#ff8000", so one comparison covers both
    // and a failure prints both.
    static QString shown(QScrollArea* window, int number) {
        CLabelDisplay_zel7a* label = busType(window, number);
        return label->text() + QLatin1Char('/') + label->palette().color(QPalette::WindowText).name();
    }
    // Builds the expected value in the same form as shown(), so the two must change together:
    // label("FIXED", kWhite) gives "FIXED/#ffffff".
    static QString label(const char* text, const QColor& colour) {
        return QLatin1String(text) + QLatin1Char('/') + colour.name();
    }
    // Waits for the relabelling that follows the changes made so far.
    static bool relabelled(QScrollArea* window, int before) {
        // Both conditions are needed. The pending count can still be zero before the first
        // notification arrives, and the relabel count can already have risen while later
        // notifications wait. The caller must read the earlier count before making its changes, or
        // the wait may miss the relabelling it is meant to see.
        return processUntil([&] {
            return window->property("relabelCount").toInt() > before &&
                   window->property("pending").toInt() == 0;
        });
    }

    QString m_recorder;
};

TEST_F(MixerHost, OpensFromItsMenuEntryWithTwentyFourLabelledStrips) {
    QScrollArea* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->maximumSize(), QSize(938, 538));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("MIX"));
    for (int n = 1; n <= 24; ++n) {
        QWidget* s = strip(window, n);
        ASSERT_NE(s, nullptr) << n;
        EXPECT_EQ(s->findChild<CLabelDisplay_zel7a*>(QStringLiteral("hotChannel"))->text(),
                  QStringLiteral("MIX%1").arg(n));
    }
    // The workspace shows the whole window.
    auto* holder = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    ASSERT_NE(holder, nullptr);
    // Grows the frame by exactly what the window lacks, which leaves room for the border and
    // title. If the window were 900 by 500, the frame would grow by 38 in each direction.
    holder->resize(holder->size() + window->maximumSize() - window->size());
    // The pictures must wait for the first relabelling, otherwise they could show strips without
    // their bus types.
    ASSERT_TRUE(processUntil([&] { return window->property("relabelCount").toInt() > 0; }));
    QCoreApplication::processEvents();
    // Run again with QT_SCALE_FACTOR=2, the window draws its @2x images.
    const QString scale = qApp->devicePixelRatio() > 1.5 ? QStringLiteral("@2x") : QString();
    EXPECT_TRUE(window->grab().save(artefact(QStringLiteral("mix_window%1.png").arg(scale))));
    EXPECT_TRUE(strip(window, 3)->grab().save(artefact(QStringLiteral("mix_strip%1.png").arg(scale))));
    EXPECT_TRUE(host->mainWindow()->grab().save(artefact(QStringLiteral("mix_in_host%1.png").arg(scale))));
}

TEST_F(MixerHost, BusLabelsFollowTheConsolesSurroundSettings) {
    goOnline();
    // The window opens before the console sends anything, so the labels can be right only if they
    // follow later changes.
    QScrollArea* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    for (int bus = 0; bus < 24; ++bus)
        ASSERT_TRUE(peer->sendParamChange(kMixType, 0, bus, bus % 2));
    for (int channel = 0; channel < 8; ++channel)
        ASSERT_TRUE(peer->sendParamChange(kSetupSurrBusAssign, 1, channel, channel));
    // Read before the group and mode are sent, so that a relabelling caused by them counts as new.
    int before = window->property("relabelCount").toInt();
    ASSERT_TRUE(peer->sendParamChange(kSetupSurrBusGroup, 0, 0, 1));
    ASSERT_TRUE(peer->sendParamChange(kSceneSurroundMode, 0, 0, 2));
    IMemAPI* api = host->memAPI();
    // Waits until the library holds the last mix type and the surround mode. The mix types sent
    // earlier can cause a relabelling of their own, so a higher count alone would not show that
    // these values had arrived.
    ASSERT_TRUE(processUntil([&] {
        return api->MAPI_getValue(kSceneSurroundMode, 0, 0, false, nullptr) == 2 &&
               api->MAPI_getValue(kMixType, 0, 23, false, nullptr) == 1;
    }));
    ASSERT_TRUE(relabelled(window, before));
    const char* fiveOne[] = {"L", "R", "Ls", "Rs", "C", "LFE"};
    for (int n = 1; n <= 24; ++n) {
        // Group 1 starts at strip 9, and 5.1 fills six places, up to strip 14. Strips 15 and 16
        // keep their mix type although positions 6 and 7 were assigned too.
        const bool surround = n >= 9 && n <= 14;
        // Strip 10 takes fiveOne[1], an orange "R", because each position was assigned its own
        // number. Strip 15 is bus 14, which is even and reads VARI, and strip 16 reads FIXED, both
        // in white.
        EXPECT_EQ(shown(window, n), surround      ? label(fiveOne[n - 9], kOrange)
                                    : (n - 1) % 2 ? label("FIXED", kWhite)
                                                  : label("VARI", kWhite))
            << "MIX" << n;
    }

    // Group 0: bus 3, assigned 2, is "C" in 3.1 and "Ls" in 5.1.
    ASSERT_TRUE(peer->sendParamChange(kSetupSurrBusAssign, 0, 2, 2));
    // Elements 0 and 1 get the same assignment, so the change from "C" to "Ls" below comes from
    // the surround mode alone.
    ASSERT_TRUE(peer->sendParamChange(kSetupSurrBusAssign, 1, 2, 2));
    ASSERT_TRUE(peer->sendParamChange(kSetupSurrBusGroup, 0, 0, 0));
    ASSERT_TRUE(peer->sendParamChange(kSceneSurroundMode, 0, 0, 1));
    ASSERT_TRUE(processUntil([&] { return shown(window, 3) == label("C", kOrange); }));
    ASSERT_TRUE(peer->sendParamChange(kSceneSurroundMode, 0, 0, 2));
    ASSERT_TRUE(processUntil([&] { return shown(window, 3) == label("Ls", kOrange); }));
}

TEST_F(MixerHost, TenNotificationsInsideThePeriodRelabelOnce) {
    QScrollArea* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    // Lets the labelling that goes with opening finish, so it is not counted among the
    // relabellings measured later.
    ASSERT_TRUE(relabelled(window, 0));
    const int before = window->property("relabelCount").toInt();
    IMemAPI* api = host->memAPI();
    // An ASSERT inside the lambda leaves only the lambda, so the test carries on after a failed
    // write.
    const auto set = [&](int module, int element, int channel, int value) {
        ASSERT_EQ(api->MAPI_setValue(short(module), short(element), short(channel), value,
                                     api->MAPI_dirtyMaskAll(nullptr), 0),
                  0);
    };
    // Ten watched parameters change at once: the mix types of eight pairs of
    // buses (a pair shares its type), the bus group and the surround format.
    set(kSceneSurroundMode, 0, 0, 0);
    set(kSetupSurrBusGroup, 0, 0, 0);
    // The two writes above raise no notification if the values were already 0. Waiting regardless
    // would then run until the wait gave up.
    if (window->property("pending").toInt() > 0) {
        ASSERT_TRUE(relabelled(window, before));
    }
    const int start = window->property("relabelCount").toInt();
    // Writes the opposite of the current value, 0 becoming 1 and 1 becoming 0, so that every write
    // is a real change.
    for (int pair = 0; pair < 8; ++pair)
        set(kMixType, 0, 2 * pair, 1 - api->MAPI_getValue(kMixType, 0, short(2 * pair), false, nullptr));
    set(kSetupSurrBusGroup, 0, 0, 1);
    set(kSceneSurroundMode, 0, 0, 1);
    // Must be read before the event loop runs again, while the notifications are still waiting.
    // Eight mix types, the group and the mode make ten, and more are accepted because the other
    // bus of a pair may notify as well.
    EXPECT_GE(window->property("pending").toInt(), 10);
    ASSERT_TRUE(relabelled(window, start));
    // Exactly one more relabelling proves that the whole burst was gathered into one.
    EXPECT_EQ(window->property("relabelCount").toInt(), start + 1);
    // Mode 1 fills four places of group 1, buses 8 to 11. Only the colour is checked, since this
    // test sets no assignments and so cannot know the text.
    for (int bus = 8; bus < 12; ++bus)
        EXPECT_TRUE(shown(window, bus + 1).endsWith(kOrange.name())) << bus;
    for (int bus = 12; bus < 16; ++bus)
        EXPECT_EQ(busType(window, bus + 1)->text(),
                  api->MAPI_getValue(kMixType, 0, short(bus), false, nullptr) ? QStringLiteral("FIXED")
                                                                              : QStringLiteral("VARI"));
}

TEST_F(MixerHost, ABusLabelOpensTheSelectedChannelWindowForItsBus) {
    QScrollArea* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    auto* mix3 = strip(window, 3)->findChild<CLabelDisplay_zel7a*>(QStringLiteral("hotChannel"));
    ASSERT_NE(mix3, nullptr);
    QTest::mouseDClick(mix3, Qt::LeftButton, Qt::NoModifier, QPoint(18, 7));
    EXPECT_TRUE(processUntil([&] { return !openerRecords(m_recorder).isEmpty(); }));
    // The channel is 63 plus the strip number: strip 3 gives 66, and strip 24 gives 87 further
    // down.
    EXPECT_EQ(openerRecords(m_recorder), QStringLiteral("window 1 channel 66"));
    // With Control held, the same label asks for window 2 instead of window 1. Records add up, so
    // each check compares the whole history.
    QTest::mouseDClick(mix3, Qt::LeftButton, Qt::ControlModifier, QPoint(18, 7));
    EXPECT_EQ(openerRecords(m_recorder), QStringLiteral("window 1 channel 66;window 2 channel 66"));
    // Other modifier keys open nothing.
    QTest::mouseDClick(mix3, Qt::LeftButton, Qt::ShiftModifier, QPoint(18, 7));
    // This click follows the one with Shift, so its record coming directly after the first two
    // shows that Shift added nothing.
    QTest::mouseDClick(strip(window, 24)->findChild<CLabelDisplay_zel7a*>(QStringLiteral("hotChannel")),
                       Qt::LeftButton, Qt::NoModifier, QPoint(18, 7));
    EXPECT_EQ(openerRecords(m_recorder),
              QStringLiteral("window 1 channel 66;window 2 channel 66;window 1 channel 87"));
}

TEST_F(MixerHost, AStripsKeyWritesToTheConsole) {
    goOnline();
    QScrollArea* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    auto* on = strip(window, 3)->findChild<COnOffButton_zel7a*>(QStringLiteral("onButton"));
    ASSERT_NE(on, nullptr);
    IMemAPI::TAddressList list;
    host->memAPI()->MAPI_resolveNamedAddress(&list, QStringLiteral("00kMixOn/kChannelOn"));
    ASSERT_GT(list.count, 0u);
    // The element field of the resolved address is what the value calls take as their module
    // number. The array belongs to the caller, so it is released once both numbers are copied.
    const int module = list.addresses[0].element;
    const int parameter = list.addresses[0].parameter;
    delete[] list.addresses;
    // Read before the click, because the key toggles and the expected result is the opposite of
    // this value. Channel 2 is strip 3.
    const int was = host->memAPI()->MAPI_getValue(short(module), short(parameter), 2, false, nullptr);
    QTest::mouseClick(on, Qt::LeftButton);
    ASSERT_TRUE(peer->waitForLog([&](const auto&) {
        for (const auto& w : peer->changesFromEditor())
            if (w.module == module && w.parameter == parameter && w.channel == 2)
                return true;
        return false;
    }));
    EXPECT_EQ(peer->value(module, parameter, 2), was ? 0 : 1);
}

} // namespace

namespace {

TEST_F(MixerHost, PanLabelsReadTheEndsAndTheCentreAndTheWheelStopsAtTheEnds) {
    goOnline();
    QScrollArea* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    auto* holder = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    ASSERT_NE(holder, nullptr);
    // Brings the window to its full size, so that the pictures taken below show all of it.
    holder->resize(holder->size() + window->maximumSize() - window->size());
    IMemAPI::TAddressList list;
    host->memAPI()->MAPI_resolveNamedAddress(&list, QStringLiteral("00kMixToStereo/kMixToStereoPan"));
    ASSERT_GT(list.count, 0u);
    const int module = list.addresses[0].element;
    const int parameter = list.addresses[0].parameter;
    delete[] list.addresses;
    const auto panText = [&](int n) {
        return strip(window, n)->findChild<CLabelDisplay_zel7a*>(QStringLiteral("mix_status"))->text();
    };
    const auto allRead = [&](const QString& text) {
        for (int n = 1; n <= 24; ++n)
            if (panText(n) != text)
                return false;
        return true;
    };

    // The console pans every bus to an end or the centre; the labels follow.
    const struct {
        int value;
        const char* text;
        const char* picture;
    } positions[] = {
        {-63, "L63", "mix_pan_left"}, {0, "Center", "mix_pan_centre"}, {63, "R63", "mix_pan_right"}};
    // The order matters: the last position leaves every dial at 63, where the wheel test below
    // starts.
    for (const auto& p : positions) {
        SCOPED_TRACE(p.text);
        for (int bus = 0; bus < 24; ++bus)
            ASSERT_TRUE(peer->sendParamChange(module, parameter, bus, p.value));
        EXPECT_TRUE(processUntil([&] { return allRead(QLatin1String(p.text)); })) << panText(1).toStdString();
        savePictures(window, QLatin1String(p.picture));
    }

    // Turned on past an end, the dial stays there and the console hears
    // nothing beyond it.
    auto* pan = strip(window, 1)->findChild<CDial_zel7a*>(QStringLiteral("Pan"));
    ASSERT_NE(pan, nullptr);
    // Marks where the editor's changes stand now, so that only writes made from here on are
    // compared.
    const std::size_t before = peer->changesFromEditor().size();
    console_host::turnWheel(pan, 3);
    EXPECT_EQ(pan->value(), 63);
    EXPECT_EQ(panText(1), QStringLiteral("R63"));
    ASSERT_TRUE(peer->sendParamChange(module, parameter, 0, -63));
    // The console's change reaches the dial through the event loop, so the wheel must not turn
    // until the dial shows -63.
    ASSERT_TRUE(processUntil([&] { return pan->value() == -63; }));
    console_host::turnWheel(pan, -3);
    EXPECT_EQ(pan->value(), -63);
    console_host::turnWheel(pan, 1);
    EXPECT_EQ(pan->value(), -62);
    EXPECT_EQ(panText(1), QStringLiteral("L62"));
    ASSERT_TRUE(peer->waitForLog(
        [&](const auto&) { return !console_host::sentValues(*peer, before, module, parameter).empty(); }));
    // Keeps running after the first write has arrived, so that any surplus write has time to turn
    // up before the list is compared.
    console_host::runFor(100);
    // Of the three wheel turns only the last sends a value. The list also shows that the console's
    // own move to -63 is not sent back to it.
    EXPECT_EQ(console_host::sentValues(*peer, before, module, parameter), std::vector<int>{-62});
}

} // namespace

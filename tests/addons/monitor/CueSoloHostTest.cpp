// The cue/solo window in the host: the SOLO question, the solo-safe group
// keys, the input labels that follow the pair mode and the meters that
// follow the cue point.
#include "MonitorHostSupport.h"

#include "console/model/map/MapNumbers.h"
#include "tests/addons/support/ArtCaptions.h"
#include "widgets/controls/CDial_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/graphs/CMeter_zel7a.h"

#include "platform/utilities/NS_Utilities.h"

#include <QStackedWidget>
#include <limits>
#include <QTest>

using namespace monitor_test;
namespace map = NSMapModule;
namespace param = NSMapParam;

namespace {

// A missing child is reported as a test failure, yet null is still returned: ASSERT_NE would need
// a function returning void. Callers that use the result at once therefore crash on a wrong name
// or a wrong T.
template <class T = COnOffButton_zel7a> T* part(QWidget* window, const QString& name) {
    T* found = window->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}
// Channels count from 0 here but object names from 1, so input(window, 1) finds
// setupSoloSafeInput2.
COnOffButton_zel7a* input(QWidget* window, int channel) {
    return part(window, QStringLiteral("setupSoloSafeInput%1").arg(channel + 1));
}

const QStringList kMenuPath{QStringLiteral("Monitor"), QStringLiteral("Cue/Solo")};

// How far two pictures of one size lie apart (the sum over every channel of
// every pixel); the drawn switch blends its face over the background, so a
// face is told by being the nearest.
qint64 distance(const QImage& a, const QImage& b) {
    // Pictures of unequal size have no matching pixels. The largest value makes shows() below
    // answer false for a face of the wrong size, since every other distance is then less than or
    // equal to it.
    if (a.size() != b.size())
        return std::numeric_limits<qint64>::max();
    // A pixel adds at most 3 * 255 = 765; alpha is left out of the sum.
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum +=
                std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum;
}

// range(4) is {0, 1, 2, 3}. Comparing a list of sent channels with it catches a missing, an extra
// and a repeated channel as well as a wrong order.
std::vector<int> range(int count) {
    std::vector<int> out(count);
    for (int i = 0; i < count; ++i)
        out[i] = i;
    return out;
}

class CueSoloHost : public MonitorHost {
protected:
    // Null stands for both failures, no window at all and a window of another class, so each test
    // asserts the result before it looks for parts.
    QWidget* open() {
        // The form lives in the add-on library: its parts are found by name.
        QWidget* window = openFromMenu(kMenuPath);
        EXPECT_TRUE(window && window->inherits("CueSolo"));
        return window && window->inherits("CueSolo") ? window : nullptr;
    }
};

TEST_F(CueSoloHost, OpensFromItsMenuEntryAsAFixedWindowOnTheSecondCueFunctionPage) {
    QWidget* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Cue/Solo"));
    // Equal minimum and maximum sizes are what make the window fixed.
    EXPECT_EQ(window->minimumSize(), QSize(671, 461));
    EXPECT_EQ(window->maximumSize(), QSize(671, 461));
    EXPECT_EQ(part<QStackedWidget>(window, QStringLiteral("cueFunctionWStack"))->currentWidget(),
              part<QWidget>(window, QStringLiteral("cueFunctionZEL7A")));
    EXPECT_EQ(part<QStackedWidget>(window, QStringLiteral("cueFunctionWStack"))
                  ->indexOf(part<QWidget>(window, QStringLiteral("cueFunctionORV32"))),
              0);
    // The anchor ^ keeps the group keys out of the count, as their names begin with inputSoloSafe
    // or outputSoloSafe. The sum is 90 switches.
    EXPECT_EQ(window->findChildren<COnOffButton_zel7a*>(QRegularExpression(QStringLiteral("^setupSoloSafe")))
                  .size(),
              48 + 8 + 24 + 8 + 2);
    // A second click on the entry brings the same window forward.
    windowsEntry(*host, kMenuPath)->trigger();
    // Lets the work queued by the trigger run before the windows are counted; a second window
    // opened late would otherwise be missed.
    QCoreApplication::processEvents();
    EXPECT_EQ(openWindowsOf("CueSolo").size(), 1);
    goOnline();
    // These three values only give the saved picture some lit switches. Channel 3 of the inputs is
    // the switch named setupSoloSafeInput4, which the wait below looks at.
    consoleSets(map::kSetupCue, param::kSetupCue::kSoloOn, 0, 1);
    consoleSets(map::kSetupSoloSafeInput, param::kSetupSoloSafeInput::kSoloSafe, 3, 1);
    consoleSets(map::kSetupSoloSafeMix, param::kSetupSoloSafeMix::kSoloSafe, 0, 1);
    ASSERT_TRUE(test_support::processUntil(
        [&] { return part(window, QStringLiteral("setupSoloSafeInput4"))->isChecked(); }));
    // The wait above ends with the input switch, but the mix value was sent after it; this pause
    // gives it time to arrive and be drawn.
    QTest::qWait(50);
    savePictures(window, QStringLiteral("cuesolo_window"));
}

// The background names each section over its controls, and the cue-function
// page each of its switches left of it.
TEST_F(CueSoloHost, TheBackgroundsNameTheSectionsAndSwitches) {
    QWidget* window = open();
    ASSERT_NE(window, nullptr);
    const struct {
        const char* widget;
        const char* picture;
        const char* caption;
        bool left; // the caption stands left of the control, else above it
    } named[] = {
        {"soloOnOff", "kelv_cue_solo_bak.png", "SOLO", false},
        {"cueTrimInput", "kelv_cue_solo_bak.png", "INPUT CUE", false},
        {"cueTrimDCA", "kelv_cue_solo_bak.png", "DCA CUE", false},
        {"cueTrimOutput", "kelv_cue_solo_bak.png", "OUTPUT CUE", false},
        {"cueFunctionWStack", "kelv_cue_solo_bak.png", "CUE FUNCTION", false},
        {"cueDelayTime", "kelv_cue_solo_bak.png", "CUE DELAY", false},
        {"cuePointPreDelay", "kelv_cue_solo_bak.png", "METER POINT", false},
        {"setupSoloSafeInput1", "kelv_cue_solo_bak.png", "INPUT", false},
        {"setupSoloSafeMix1", "kelv_cue_solo_bak.png", "MIX", false},
        {"setupSoloSafeMatrix1", "kelv_cue_solo_bak.png", "MATRIX", false},
        {"cueSelLinkOnOffZEL7A", "kelv_cue_solo_bak_cuefunc_zel7a.png", "CUE SEL LINK", true},
        {"federCueReleaseOnOffcueSelLinkOnOffZEL7A", "kelv_cue_solo_bak_cuefunc_zel7a.png", "FADER CUE REL.",
         true},
        {"mixCueLinkOnOff", "kelv_cue_solo_bak_cuefunc_orv32.png", "MIX CUE LINK", true},
        {"cueSelLinkOnOff", "kelv_cue_solo_bak_cuefunc_orv32.png", "CUE SEL LINK", true},
        {"federCueReleaseOnOff", "kelv_cue_solo_bak_cuefunc_orv32.png", "FADER CUE REL.", true},
    };
    for (const auto& n : named) {
        SCOPED_TRACE(n.widget);
        auto* w = part<QWidget>(window, QLatin1String(n.widget));
        ASSERT_NE(w, nullptr);
        // The picture lies under the window, or under the page frame holding the switch.
        QWidget* under = n.left ? w->parentWidget() : window;
        // The captions are placed in picture coordinates, so the control's corner is mapped into
        // the widget that the picture lies under.
        const QRect at(w->mapTo(under, QPoint(0, 0)), w->size());
        // The probe is a single point in the caption's expected place. A control at (100, 50) of
        // 20 by 10 pixels is probed at (109, 42) for a caption above it and at (60, 54) for one on
        // its left. Moving a control or its caption in the art can make the probe miss.
        const QPointF probe =
            n.left ? QPointF(at.left() - 40, at.center().y()) : QPointF(at.center().x(), at.top() - 8);
        EXPECT_EQ(art_captions::at(
                      art_captions::of(QStringLiteral("cuesolo_addon"), QLatin1String(n.picture)), probe),
                  QLatin1String(n.caption));
    }
}

TEST_F(CueSoloHost, SoloAsksBeforeGoingOnAndNeverBeforeGoingOff) {
    RecordingPrompts prompts;
    // While this object lives, the window's questions go to prompts, which records each in asked
    // and replies from answers, so a click returns without a box on screen. It is declared after
    // prompts and so is destroyed before it.
    NS_Utilities::ScopedUserPrompts scoped(&prompts);
    QWidget* window = open();
    ASSERT_NE(window, nullptr);
    goOnline();
    // One mark serves the whole test: the lists read from it grow from empty to {1} and then to
    // {1, 0}, which also shows that the cancelled click added nothing.
    const std::size_t from = sentSoFar();

    // Cancel (Escape and closing the box answer the escape button, Cancel).
    prompts.answers = {QMessageBox::Cancel};
    QTest::mouseClick(part(window, QStringLiteral("soloOnOff")), Qt::LeftButton);
    ASSERT_EQ(prompts.asked.size(), 1u);
    // This reference is read only before the next question is asked, because adding to asked may
    // move its elements.
    const RecordingPrompts::Asked& asked = prompts.asked[0];
    EXPECT_EQ(asked.icon, QMessageBox::Question);
    EXPECT_EQ(asked.parent, window);
    EXPECT_EQ(asked.caption, QStringLiteral("Confirmation"));
    EXPECT_EQ(asked.text, QStringLiteral("Turn SOLO on?"));
    EXPECT_EQ(asked.buttons, QMessageBox::Ok | QMessageBox::Cancel);
    // With Cancel as the default button, a stray Enter leaves solo off.
    EXPECT_EQ(asked.defaultButton, QMessageBox::Cancel);
    // An absence is checked next, so a value sent by mistake first gets time to reach the console.
    QTest::qWait(100);
    EXPECT_FALSE(part(window, QStringLiteral("soloOnOff"))->isChecked());
    EXPECT_TRUE(console_host::sentValues(*peer, from, map::kSetupCue, param::kSetupCue::kSoloOn).empty());

    prompts.answers = {QMessageBox::Ok};
    QTest::mouseClick(part(window, QStringLiteral("soloOnOff")), Qt::LeftButton);
    EXPECT_EQ(prompts.asked.size(), 2u);
    EXPECT_TRUE(waitUntil([&] {
        return console_host::sentValues(*peer, from, map::kSetupCue, param::kSetupCue::kSoloOn) ==
               std::vector<int>{1};
    }));
    EXPECT_TRUE(part(window, QStringLiteral("soloOnOff"))->isChecked());

    // No new answer is prepared for this click, and the count of questions has to stay at 2.
    QTest::mouseClick(part(window, QStringLiteral("soloOnOff")), Qt::LeftButton);
    EXPECT_EQ(prompts.asked.size(), 2u) << "switching solo off asks nothing";
    EXPECT_TRUE(waitUntil([&] {
        return console_host::sentValues(*peer, from, map::kSetupCue, param::kSetupCue::kSoloOn) ==
               std::vector<int>{1, 0};
    }));
}

TEST_F(CueSoloHost, GroupKeysWriteEveryChannelOfTheirModulesAndNothingEntersUndo) {
    QWidget* window = open();
    ASSERT_NE(window, nullptr);
    goOnline();
    // The undo query belongs to the extended interface, which is reached from the plain memory API
    // by a cast that gives null if it isn't supported.
    auto* xtnd = dynamic_cast<IMemAPIxtnd*>(host->memAPI());
    ASSERT_NE(xtnd, nullptr);
    // Taken before any key is pressed, to be compared with the state after all the edits.
    const bool couldUndo = xtnd->MAPI_canUndo();

    // The order matters: each clear key follows its set key and so finds ones in the memory. Run
    // first, a clear key that did nothing could pass on values that were 0 already.
    const struct {
        COnOffButton_zel7a* key;
        int value;
        bool inputs;
    } cases[] = {
        {part(window, QStringLiteral("inputSoloSafeSetAll")), 1, true},
        {part(window, QStringLiteral("inputSoloSafeClearAll")), 0, true},
        {part(window, QStringLiteral("outputSoloSafeSetAll")), 1, false},
        {part(window, QStringLiteral("outputSoloSafeClearAll")), 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key->objectName().toStdString());
        // A fresh mark for each key keeps the messages of the earlier keys out of its lists.
        const std::size_t from = sentSoFar();
        // Reads the channels from 0 up to count and stops at the first that differs from the value
        // this key should write.
        const auto memoryHolds = [&](int module, int count) {
            for (int channel = 0; channel < count; ++channel)
                if (host->memAPI()->MAPI_getValue(short(module), 0, short(channel), false, nullptr) !=
                    c.value)
                    return false;
            return true;
        };
        QTest::mouseClick(c.key, Qt::LeftButton);
        if (c.inputs) {
            // Every input channel changes in the editor's memory and reaches
            // the console, from 0 on.
            EXPECT_TRUE(waitUntil([&] {
                // The wait asks for at least 64 messages, not exactly 64, so that surplus ones
                // still end it and are then caught by the exact comparison with range(64).
                return memoryHolds(map::kSetupSoloSafeInput, 64) &&
                       channelsSent(from, map::kSetupSoloSafeInput, param::kSetupSoloSafeInput::kSoloSafe,
                                    c.value)
                               .size() >= 64;
            }));
            // Gives late or repeated messages time to show up before the list is compared.
            QTest::qWait(100);
            EXPECT_EQ(
                channelsSent(from, map::kSetupSoloSafeInput, param::kSetupSoloSafeInput::kSoloSafe, c.value),
                range(64));
            // The input keys must leave the outputs alone; the mix module is the one looked at.
            EXPECT_TRUE(
                channelsSent(from, map::kSetupSoloSafeMix, param::kSetupSoloSafeMix::kSoloSafe, c.value)
                    .empty());
        } else {
            // Every output channel changes in the editor's memory and reaches
            // the console.
            EXPECT_TRUE(waitUntil([&] {
                // Only the stereo channels are waited for. The mix and matrix lists below are
                // compared at once, which holds as long as the stereo channels go out last; with
                // another order in the window this wait would have to cover all three modules.
                return channelsSent(from, map::kSetupSoloSafeStereo, param::kSetupSoloSafeStereo::kSoloSafe,
                                    c.value) == range(4);
            }));
            EXPECT_TRUE(memoryHolds(map::kSetupSoloSafeMix, 24));
            EXPECT_TRUE(memoryHolds(map::kSetupSoloSafeMatrix, 8));
            EXPECT_TRUE(memoryHolds(map::kSetupSoloSafeStereo, 4));
            EXPECT_EQ(
                channelsSent(from, map::kSetupSoloSafeMix, param::kSetupSoloSafeMix::kSoloSafe, c.value),
                range(24));
            EXPECT_EQ(channelsSent(from, map::kSetupSoloSafeMatrix, param::kSetupSoloSafeMatrix::kSoloSafe,
                                   c.value),
                      range(8));
            EXPECT_TRUE(
                channelsSent(from, map::kSetupSoloSafeInput, param::kSetupSoloSafeInput::kSoloSafe, c.value)
                    .empty());
        }
        // The switches follow the memory.
        EXPECT_TRUE(test_support::processUntil([&] {
            // One switch stands for each group, and it must be checked after a set key and
            // unchecked after a clear key.
            return (c.inputs ? part(window, QStringLiteral("setupSoloSafeFxRtn4"))
                             : part(window, QStringLiteral("setupSoloSafeStereoBL")))
                       ->isChecked() == (c.value == 1);
        }));
    }
    // A switch and a knob of the window, used by hand, enter no undo either.
    QTest::mouseClick(part(window, QStringLiteral("cueMode")), Qt::LeftButton);
    console_host::turnWheel(part<CDial_zel7a>(window, QStringLiteral("cueTrimInput")), 2);
    QTest::qWait(100);
    // Both checks are needed: the first says that nothing changed, the second that the undo list
    // was empty to begin with, so an entry added by the test can't hide behind an older one.
    EXPECT_EQ(xtnd->MAPI_canUndo(), couldUndo);
    EXPECT_FALSE(xtnd->MAPI_canUndo());
}

TEST_F(CueSoloHost, PairModeRelabelsTheInputSwitches) {
    QWidget* window = open();
    ASSERT_NE(window, nullptr);
    goOnline();
    // Channels 1 and 2, the second and third switches, are used because both change their number
    // with the mode; the first would be 1 in either layout.
    COnOffButton_zel7a* one = input(window, 1);
    COnOffButton_zel7a* two = input(window, 2);
    // The switch as drawn (off) is nearer the off row of the number's face
    // than that of any other number in play.
    const auto offRow = [](int number) {
        const QImage face =
            NS_Utilities::loadPixmap(QStringLiteral("kelv_cue_nsw_%1.png").arg(number)).toImage();
        // The face is a strip of three rows of equal height, and the off state is the middle one.
        // For a strip 60 pixels high the copy covers rows 20 to 39.
        const int rowHeight = face.height() / 3;
        return face.copy(0, rowHeight, face.width(), rowHeight).convertToFormat(QImage::Format_ARGB32);
    };
    const auto shows = [&](COnOffButton_zel7a* button, int number) {
        const QImage shown = button->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // The number counts as shown only if its face is strictly nearer than each other
        // candidate; a tie fails. A number that the steps newly expect has to be added to the
        // candidates as well.
        const qint64 own = distance(shown, offRow(number));
        for (int other : {2, 3, 24, 25, 47, 48})
            if (other != number && distance(shown, offRow(other)) <= own)
                return false;
        return true;
    };
    // Sets a known starting layout, where each switch shows its channel plus one.
    consoleSets(map::kSetupPairMode, param::kSetupPairMode::kPairMode, 0, 0);
    ASSERT_TRUE(test_support::processUntil([&] { return shows(one, 2) && shows(two, 3); }));

    // The console keeps the mode to 0 and 1: a 2 reaches the slot only from
    // within the window.
    const struct {
        // In mode 1 the even channels show 1 to 24 and the odd ones continue from 25: channel 1
        // shows 25, channel 2 shows 2 and channel 46 shows 46 / 2 + 1 = 24. Both steps with mode 2
        // expect the labels of the step before them, once from each layout.
        int mode;
        int one, two;
    } steps[] = {{1, 25, 2}, {2, 25, 2}, {0, 2, 3}, {2, 2, 3}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.mode);
        if (step.mode == 2) {
            // The slot is called by its name, as the window's class isn't known here; the call
            // returns false if no slot matches, which ends the test.
            ASSERT_TRUE(QMetaObject::invokeMethod(window, "pairModeChanged", Q_ARG(int, 2)));
        } else {
            consoleSets(map::kSetupPairMode, param::kSetupPairMode::kPairMode, 0, step.mode);
        }
        // After a mode of 2 the expected labels are already on show, so the wait below would
        // succeed at once. This pause lets a wrong relabelling appear first.
        QTest::qWait(50);
        EXPECT_TRUE(test_support::processUntil([&] { return shows(one, step.one) && shows(two, step.two); }));
        EXPECT_TRUE(shows(input(window, 46), step.one == 25 ? 24 : 47));
        if (step.mode == 1)
            savePictures(window, QStringLiteral("cuesolo_pairmode1"));
    }
    // The stereo inputs and the outputs keep their faces.
    EXPECT_TRUE(shows(part(window, QStringLiteral("setupSoloSafeMix2")), 2));
}

TEST_F(CueSoloHost, TheMetersFollowTheCuePoint) {
    QWidget* window = open();
    ASSERT_NE(window, nullptr);
    goOnline();
    // Each channel takes two bytes of seven bits, high part first: 8000 = 62 * 128 + 64 is sent as
    // 62, 64. Both channels get the same code, and point chooses between pre-delay (0) and
    // post-delay (1) data.
    const auto send = [&](int point, int code) {
        SysexBytes values(4, 0);
        for (int channel = 0; channel < 2; ++channel) {
            values[2 * channel] = std::uint8_t(code >> 7 & 0x7F);
            values[2 * channel + 1] = std::uint8_t(code & 0x7F);
        }
        return peer->sendMeterData(4, point, 0, values);
    };
    const auto lit = [&] {
        return !part<CMeter_zel7a>(window, QStringLiteral("levelMeterL"))->litRect().isEmpty() &&
               !part<CMeter_zel7a>(window, QStringLiteral("levelMeterR"))->litRect().isEmpty();
    };
    // Not simply the opposite of lit: with one meter lit and the other dark both answer false, so
    // each wait needs the two meters to agree.
    const auto dark = [&] {
        return part<CMeter_zel7a>(window, QStringLiteral("levelMeterL"))->litRect().isEmpty() &&
               part<CMeter_zel7a>(window, QStringLiteral("levelMeterR"))->litRect().isEmpty();
    };
    EXPECT_EQ(part<CMeter_zel7a>(window, QStringLiteral("levelMeterL"))->namedAddress(),
              QStringLiteral("00kMeterCueRaw/kMeterCuePreDelay"));
    // Meter data is sent only once the console has been asked for it.
    ASSERT_TRUE(test_support::processUntil([&] { return peer->metersRequested(); }));
    ASSERT_TRUE(send(0, 8000));
    EXPECT_TRUE(test_support::processUntil(lit));
    ASSERT_TRUE(send(0, 0));
    EXPECT_TRUE(test_support::processUntil(dark));

    consoleSets(map::kSetupMeterSetup, param::kSetupMeterSetup::kMeterSetupCuePoint, 0, 1);
    // The right meter is waited for and the left one then checked directly, so both have to be
    // rebound in the same pass.
    ASSERT_TRUE(test_support::processUntil([&] {
        return part<CMeter_zel7a>(window, QStringLiteral("levelMeterR"))->namedAddress() ==
               QStringLiteral("01kMeterCueRaw/kMeterCuePostDelay");
    }));
    EXPECT_EQ(part<CMeter_zel7a>(window, QStringLiteral("levelMeterL"))->namedAddress(),
              QStringLiteral("00kMeterCueRaw/kMeterCuePostDelay"));
    ASSERT_TRUE(send(0, 8000));
    // The meters are already dark, so without this pause the check would pass before the data
    // could arrive.
    QTest::qWait(150);
    EXPECT_TRUE(dark()) << "pre-delay data no longer reaches the meters";
    // The same code on the post-delay point lights them, which shows that the darkness above came
    // from the binding and not from a dead meter.
    ASSERT_TRUE(send(1, 8000));
    EXPECT_TRUE(test_support::processUntil(lit));

    // The console keeps the cue point to 0 and 1; a 2 from within the window
    // keeps the addresses and re-binds the meters.
    ASSERT_TRUE(QMetaObject::invokeMethod(window, "cuePointChanged", Q_ARG(int, 2)));
    EXPECT_EQ(part<CMeter_zel7a>(window, QStringLiteral("levelMeterL"))->namedAddress(),
              QStringLiteral("00kMeterCueRaw/kMeterCuePostDelay"));
    // The meters are still lit from the last block, so going dark proves that they still receive
    // data after the call with 2.
    ASSERT_TRUE(send(1, 0));
    EXPECT_TRUE(test_support::processUntil(dark));
}

TEST_F(CueSoloHost, DelayAndLevelLabelsEditWithTwoDecimalsAndTheTrimsWithTheirDefault) {
    QWidget* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(part<CLabelDisplay_zel7a>(window, QStringLiteral("cueDelayTimeDisplay"))->editFormat(),
              QStringLiteral("%.2f"));
    EXPECT_EQ(part<CLabelDisplay_zel7a>(window, QStringLiteral("cueLevelDisplay"))->editFormat(),
              QStringLiteral("%.2f"));
    // Only the difference is pinned: the trims must not take over the two-decimal format, under
    // which 1.5 reads 1.50.
    EXPECT_NE(part<CLabelDisplay_zel7a>(window, QStringLiteral("cueTrimInputDisplay"))->editFormat(),
              QStringLiteral("%.2f"));
}

} // namespace

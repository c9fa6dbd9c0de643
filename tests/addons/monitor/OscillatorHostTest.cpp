// The oscillator window in the host: the pages and meters that follow the
// mode, the frequency keys, the burst width, the frequency editor, the
// output port display and the patch key.
#include "MonitorHostSupport.h"

#include "console/model/map/MapNumbers.h"
#include "tests/addons/support/OpenerRecorder.h"
#include "widgets/controls/CDial_zel7a.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/CPopup_zel7a.h"
#include "platform/utilities/CNumEdit_zel7a.h"

#include <QStackedWidget>
#include <QTest>

using namespace monitor_test;
namespace map = NSMapModule;
namespace param = NSMapParam;

namespace {

const QStringList kMenuPath{QStringLiteral("Monitor"), QStringLiteral("Oscillator")};

// The type defaults to the on/off button because most lookups here are for keys. A missing name is
// recorded with EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a
// value.
template <class T = COnOffButton_zel7a> T* part(QWidget* window, const QString& name) {
    T* found = window->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

class OscillatorHost : public MonitorHost {
protected:
    // Yields null when the menu entry opened nothing or a window of another class. The failure is
    // recorded here, and each test then stops at its own ASSERT_NE before touching the window.
    QWidget* open() {
        QWidget* window = openFromMenu(kMenuPath);
        EXPECT_TRUE(window && window->inherits("Oscillator"));
        return window && window->inherits("Oscillator") ? window : nullptr;
    }
    // Sets a value from the console's side, always on channel 0. The two sine channels differ by
    // parameter (kOscSettingFreq1 and kOscSettingFreq2), not by channel number.
    void setOsc(int parameter, int value) { consoleSets(map::kSetupOscSetting, parameter, 0, value); }
};

// Each row's mode differs from the one before, so each has a change to show. Mode 1 comes back
// before the last row to prove that the right meter returns, and to leave the two-channel page up,
// which mode 4 must then keep.
TEST_F(OscillatorHost, TheModeRaisesItsPageAndShowsTheRightMeterOnlyForTwoChannels) {
    QWidget* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Oscillator"));
    EXPECT_EQ(window->minimumSize(), QSize(535, 393));
    goOnline();
    auto* stack = part<QStackedWidget>(window, QStringLiteral("parameters"));
    QWidget* meterR = part<QWidget>(window, QStringLiteral("levelMeterRFrame"));
    const struct {
        int mode;
        const char* page;
        bool right;
    } rows[] = {
        {1, "parameterPage_SineWave2ch", true},
        {2, "parameterPage_PinkNoise", false},
        {3, "parameterPage_BurstNoise", false},
        {0, "parameterPage_SineWave1ch", false},
        {1, "parameterPage_SineWave2ch", true},
        // Beyond the console's modes: the meter goes, the page stays.
        {4, "parameterPage_SineWave2ch", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode);
        // Modes 0 to 3 travel from the console as a setting. Mode 4 is handed straight to the
        // window's slot by name, and the ASSERT fails if Qt finds no such invokable method.
        if (row.mode < 4)
            setOsc(param::kSetupOscSetting::kOscSettingForm, row.mode);
        else
            ASSERT_TRUE(QMetaObject::invokeMethod(window, "changedOscMode", Q_ARG(int, row.mode)));
        // Page and meter have to be right at the same moment. Polling lets the event loop deliver
        // the change before the row is judged.
        EXPECT_TRUE(test_support::processUntil([&] {
            return stack->currentWidget()->objectName() == QLatin1String(row.page) &&
                   meterR->isVisible() == row.right;
        }));
        // The one-channel key must be lit in mode 0 and dark in modes 1 to 3. The out-of-range row
        // is left out.
        if (row.mode < 4) {
            EXPECT_TRUE(part(window, QStringLiteral("oscModeSineWave1ch"))->isChecked() == (row.mode == 0));
        }
        if (row.mode == 1 && row.right)
            savePictures(window, QStringLiteral("oscillator_two_channels"));
    }
}

// The first frequency starts at 50, so the 10 kHz key, which stands for 112, has a real change to
// write. The left key must write kOscSettingFreq1 alone and the right key kOscSettingFreq2 alone.
TEST_F(OscillatorHost, FrequencyKeysWriteTheirValueOnceAndEachChannelItsOwn) {
    QWidget* window = open();
    ASSERT_NE(window, nullptr);
    goOnline();
    setOsc(param::kSetupOscSetting::kOscSettingForm, 1);
    setOsc(param::kSetupOscSetting::kOscSettingFreq1, 50);
    // Taken after the setup, so the lists below hold only what was sent from here on.
    const std::size_t from = sentSoFar();
    // Returns the whole list of values sent for one parameter. Comparing it with {112} checks the
    // count as well as the value: a second write would give {112, 112}.
    const auto sent = [&](int parameter) {
        return console_host::sentValues(*peer, from, map::kSetupOscSetting, parameter);
    };

    QTest::mouseClick(part(window, QStringLiteral("sw2LFreq10kHz")), Qt::LeftButton);
    EXPECT_TRUE(
        waitUntil([&] { return sent(param::kSetupOscSetting::kOscSettingFreq1) == std::vector<int>{112}; }));
    // The next click depends on this: it tests a key that is already lit.
    EXPECT_TRUE(part(window, QStringLiteral("sw2LFreq10kHz"))->isChecked());
    // Lit, it writes nothing more.
    QTest::mouseClick(part(window, QStringLiteral("sw2LFreq10kHz")), Qt::LeftButton);
    QTest::mouseClick(part(window, QStringLiteral("sw2RFreq100Hz")), Qt::LeftButton);
    EXPECT_TRUE(
        waitUntil([&] { return sent(param::kSetupOscSetting::kOscSettingFreq2) == std::vector<int>{32}; }));
    // A missing write cannot be polled for, so a fixed wait gives an unwanted one time to arrive
    // before the list is compared again.
    QTest::qWait(100);
    EXPECT_EQ(sent(param::kSetupOscSetting::kOscSettingFreq1), std::vector<int>{112});
    // The one-channel page shares the first frequency: its 10 kHz key is lit.
    EXPECT_TRUE(test_support::processUntil(
        [&] { return part(window, QStringLiteral("sw1Freq10kHz"))->isChecked(); }));
    EXPECT_FALSE(part(window, QStringLiteral("sw1Freq1kHz"))->isChecked());
}

// Width and interval use different units. Width is kept in tenths of a second, so 25 reads
// "2.5sec", while interval is kept in whole seconds, so 30 reads "30sec".
TEST_F(OscillatorHost, BurstWidthShowsSecondsAndTypedSecondsReachTheConsoleInTenths) {
    QWidget* window = open();
    ASSERT_NE(window, nullptr);
    goOnline();
    setOsc(param::kSetupOscSetting::kOscSettingForm, 3);
    setOsc(param::kSetupOscSetting::kOscSettingWidth, 25);
    auto* width = part<CLabelDisplay_zel7a>(window, QStringLiteral("bnWidthDisplay"));
    EXPECT_TRUE(test_support::processUntil([&] { return width->text() == QStringLiteral("2.5sec"); }));
    setOsc(param::kSetupOscSetting::kOscSettingInterval, 30);
    EXPECT_TRUE(test_support::processUntil([&] {
        return part<CLabelDisplay_zel7a>(window, QStringLiteral("bnIntervalDisplay"))->text() ==
               QStringLiteral("30sec");
    }));

    // Typed through the label's own number editor.
    const std::size_t from = sentSoFar();
    // Works as a user would: the double click creates the editor, the text replaces its content
    // and Return commits it. The ASSERT leaves only this lambda, so the test itself goes on after
    // a failure.
    const auto typeInto = [&](CLabelDisplay_zel7a* label, const QString& text) {
        QTest::mouseDClick(label, Qt::LeftButton);
        ASSERT_NE(label->numberEditor(), nullptr);
        label->numberEditor()->setText(text);
        QTest::keyClick(label->numberEditor(), Qt::Key_Return);
    };
    typeInto(width, QStringLiteral("1.2"));
    EXPECT_TRUE(waitUntil([&] {
        return console_host::sentValues(*peer, from, map::kSetupOscSetting,
                                        param::kSetupOscSetting::kOscSettingWidth) == std::vector<int>{12};
    }));
    // The label has to follow the typed value as well: 12 tenths are shown as "1.2sec".
    EXPECT_TRUE(test_support::processUntil([&] { return width->text() == QStringLiteral("1.2sec"); }));
    // Beyond the knob's range the value is clamped to 10 seconds.
    typeInto(width, QStringLiteral("99"));
    // The list still counts from before the first entry, so it holds both writes. 99 seconds would
    // be 990 tenths, and the limit of 100 is sent instead.
    EXPECT_TRUE(waitUntil([&] {
        return console_host::sentValues(*peer, from, map::kSetupOscSetting,
                                        param::kSetupOscSetting::kOscSettingWidth) ==
               std::vector<int>({12, 100});
    }));
}

// The unit is matched with its case: "2.00kHz" opens as "2000", but "2.00khz" is not converted and
// opens as "2.0". The text is set on the label directly, so this test needs no console connection.
TEST_F(OscillatorHost, KilohertzFrequenciesOpenTheEditorInWholeHertz) {
    QWidget* window = open();
    ASSERT_NE(window, nullptr);
    auto* frequency = part<CLabelDisplay_zel7a>(window, QStringLiteral("sw1OscFreqDisplay"));
    const struct {
        QString shown, edited;
    } rows[] = {
        {QStringLiteral("2.00kHz"), QStringLiteral("2000")},
        // Left to the display's own format.
        {QStringLiteral("500Hz"), QStringLiteral("500.0")},
        {QStringLiteral("2.00khz"), QStringLiteral("2.0")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.shown.toStdString());
        frequency->setText(row.shown);
        QTest::mouseDClick(frequency, Qt::LeftButton);
        ASSERT_NE(frequency->numberEditor(), nullptr);
        EXPECT_EQ(frequency->numberEditor()->text(), row.edited);
        // Ends the edit with Escape, not with the Return that commits a value, before the next row
        // sets its own text.
        QTest::keyClick(frequency->numberEditor(), Qt::Key_Escape);
    }
}

// Source 191 is the oscillator. A port's text comes from its parameter and channel, both counted
// from zero: slot source parameter 2 on channel 1 is "S2-3", OMNI channel 4 is "OMNIOUT5", and
// channel 5 of the 2TR digital outputs is the right side of the third pair, "2TD3R". When several
// ports carry the oscillator, an OMNI port is shown ahead of a slot port, whichever was patched
// first.
TEST_F(OscillatorHost, ThePortDisplayShowsTheFirstPortPatchedToTheOscillator) {
    QWidget* window = open();
    ASSERT_NE(window, nullptr);
    goOnline();
    auto* ports = part<CPopup_zel7a>(window, QStringLiteral("patchName"));
    // The popup serves purely as a display here. These two properties are the setup behind the
    // check at the end that input sends nothing.
    EXPECT_TRUE(ports->disabledUI());
    EXPECT_EQ(ports->focusPolicy(), Qt::NoFocus);
    const auto shows = [&](const QString& text) {
        return test_support::processUntil([&] { return ports->text() == text; });
    };
    EXPECT_TRUE(shows(QStringLiteral("NONE")));
    consoleSets(map::kPatchOutSlotOutSrc, 2, 1, 191);
    EXPECT_TRUE(shows(QStringLiteral("S2-3")));
    consoleSets(map::kPatchOutOMNIOutSrc, 0, 4, 191);
    EXPECT_TRUE(shows(QStringLiteral("OMNIOUT5")));
    // Another source on OMNI 5: the slot's port is the first again.
    consoleSets(map::kPatchOutOMNIOutSrc, 0, 4, 1);
    // The slot was never unpatched, so the display has to find it again once the OMNI port no
    // longer carries the oscillator.
    EXPECT_TRUE(shows(QStringLiteral("S2-3")));
    consoleSets(map::kPatchOutSlotOutSrc, 2, 1, 0);
    consoleSets(map::kPatchOutD2trSrc, 0, 5, 191);
    EXPECT_TRUE(shows(QStringLiteral("2TD3R")));
    // Clicks and keys never reach the display.
    const std::size_t from = sentSoFar();
    // QTest delivers both events straight to the widget, so the key arrives even though the popup
    // takes no focus. The unchanged send count shows that neither event wrote a patch.
    QTest::mouseClick(ports, Qt::LeftButton);
    QTest::keyClick(ports, Qt::Key_Down);
    QTest::qWait(100);
    EXPECT_EQ(sentSoFar(), from);
}

// The recorder add-on stands in for the patch editor. Its records are cleared first, so the single
// "window 2" entry can only come from this click.
TEST_F(OscillatorHost, ThePatchKeyOpensTheOutputPatchEditorActivated) {
    QWidget* window = open();
    ASSERT_NE(window, nullptr);
    clearOpenerRecords(outputPatchRecorder);
    QTest::mouseClick(part(window, QStringLiteral("selectPatch")), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(openerRecords(outputPatchRecorder), QStringLiteral("window 2"));
    QWidget* opened = nullptr;
    // The record shows that the add-on was asked for a window. This search shows that the window
    // manager lists it as open too.
    for (const CWindowManager::OpenWindow& w : host->windows()->openWindows())
        if (w.widget && w.widget->objectName() == QStringLiteral("RecorderWindow2"))
            opened = w.widget;
    ASSERT_NE(opened, nullptr);
    QWidget* holder = host->windows()->activeHolder();
    ASSERT_NE(holder, nullptr);
    // The active holder may be the opened window itself or a widget that contains it, so both are
    // accepted.
    EXPECT_TRUE(holder == opened || holder->isAncestorOf(opened));
}

} // namespace

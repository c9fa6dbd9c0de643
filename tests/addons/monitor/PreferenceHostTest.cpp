// The preference window in the host: switches and the DCA pop-up write their
// preference, the battery follows the console while online, and the version
// labels show the console's texts only while it is fully online.
#include "MonitorHostSupport.h"

#include "tests/addons/support/ArtCaptions.h"

#include "console/model/map/MapNumbers.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/CPopup_zel7a.h"
#include "widgets/controls/StateDisplayWidget_zel7a.h"

#include <QTest>

using namespace monitor_test;
namespace map = NSMapModule;
namespace param = NSMapParam;

namespace {

// Drives the preference window inside the host against a console peer, in both directions: a click
// or pop-up choice must reach the console as a preference write, and a console change must reach
// the display. The fixture opens the window from the menu, and controls are found by object name.
// Tests that act as the user first note how much has been sent, then act and wait for the new
// writes. The window is opened both before and after going online, since it must follow later
// changes and also pick up values already in memory.
const QStringList kMenuPath{QStringLiteral("Utility"), QStringLiteral("Preference")};

// Listed from top to bottom as the window stacks them. The section test pairs entry i with caption
// i and wants each row below the one before, so a new label belongs at its screen position.
const char* const kVersionLabels[] = {
    "system_versionLabel",     "lcd_versionLabel",        "main_LD_versionLabel",
    "main_PR_versionLabel",    "panel_L_versionLabel",    "panel_R_versionLabel",
    "adIn_1_8_versionLabel",   "adIn_9_16_versionLabel",  "adIn_17_24_versionLabel",
    "adIn_25_32_versionLabel", "adIn_33_40_versionLabel", "adIn_41_48_versionLabel",
    "stin_versionLabel",
};

template <class T = COnOffButton_zel7a> T* part(QWidget* window, const QString& name) {
    T* found = window->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

class PreferenceHost : public MonitorHost {
protected:
    QWidget* open() {
        QWidget* window = openFromMenu(kMenuPath);
        EXPECT_TRUE(window && window->inherits("Preference"));
        // A window of another class counts as a failure and comes back as null, so callers assert
        // on the result before using it.
        return window && window->inherits("Preference") ? window : nullptr;
    }
    // True only when all the listed labels read the text. One differing label makes it false, so
    // false does not prove that the versions are showing.
    bool labelsRead(QWidget* window, const QString& text) {
        for (const char* name : kVersionLabels)
            if (part<CLabelDisplay_zel7a>(window, QLatin1String(name))->text() != text)
                return false;
        return true;
    }
    StateDisplayWidget_zel7a* battery(QWidget* window) {
        return part<StateDisplayWidget_zel7a>(window, QStringLiteral("batteryDisplay"));
    }
};

TEST_F(PreferenceHost, SwitchesAndThePopupWriteTheirPreferenceNumbers) {
    QWidget* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Preference"));
    goOnline();
    const struct {
        const char* name;
        int preference;
    } switches[] = {
        {"patchConfBtn", 11},   {"linkLibProtectBtn", 14},  {"storeConfBtn", 9},
        {"GRMeterLinkBtn", 23}, {"digitalIoErrorBtn2", 17},
    };
    for (const auto& s : switches) {
        SCOPED_TRACE(s.name);
        // Taken before the click, so that writes made by earlier switches in the loop are not
        // counted.
        const std::size_t from = sentSoFar();
        auto* button = part(window, QLatin1String(s.name));
        // The click toggles, so the expected value is the opposite of the state read beforehand: a
        // checked button must send 0, an unchecked one 1.
        const int value = button->isChecked() ? 0 : 1;
        QTest::mouseClick(button, Qt::LeftButton);
        // The preference number travels as the channel. Comparing with a one-element list means
        // that patchConfBtn must write to channel 11 and to no other preference.
        EXPECT_TRUE(waitUntil([&] {
            return channelsSent(from, map::kSetupPreference, param::kSetupPreference::kPreference, value) ==
                   std::vector<int>{s.preference};
        }));
    }
    // The hidden first warning page follows the same preference.
    EXPECT_EQ(part(window, QStringLiteral("digitalIoErrorBtn"))->isChecked(),
              part(window, QStringLiteral("digitalIoErrorBtn2"))->isChecked());

    auto* target = part<CPopup_zel7a>(window, QStringLiteral("dcaMuteTargetPopup"));
    const std::size_t from = sentSoFar();
    target->setSelectionConfirm(1);
    EXPECT_TRUE(waitUntil([&] {
        return channelsSent(from, map::kSetupPreference, param::kSetupPreference::kPreference, 1) ==
               std::vector<int>{41};
    }));
    EXPECT_EQ(target->text(), QStringLiteral("PRE & POST"));
    consoleSets(map::kSetupPreference, param::kSetupPreference::kPreference, 41, 0);
    EXPECT_TRUE(test_support::processUntil([&] { return target->text() == QStringLiteral("POST ONLY"); }));
}

TEST_F(PreferenceHost, TheBatteryShowsOnlineAndFollowsTheConsole) {
    QWidget* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(battery(window)->isHidden()) << "offline";
    goOnline();
    EXPECT_TRUE(test_support::processUntil([&] { return !battery(window)->isHidden(); }));
    // The values sit on both sides of each threshold: 249 is still state 0 and 250 already 1, and
    // likewise at 270 and 290.
    const struct { int value, state; } rows[] = {{249, 0}, {250, 1}, {269, 1}, {270, 2}, {289, 2}, {290, 3}};
    for (const auto& row : rows) {
        consoleSets(map::kBackupBattery, param::kBackupBattery::kBattery, 0, row.value);
        EXPECT_TRUE(test_support::processUntil([&] { return battery(window)->value() == row.state; }))
            << row.value;
    }
    savePictures(window, QStringLiteral("preference_online"));
}

TEST_F(PreferenceHost, VersionsShowOnlyWhileFullyOnline) {
    QWidget* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(labelsRead(window, QStringLiteral("----")));
    // The name has spaces at both ends while the label is expected to read "V2.10", so the padding
    // must not reach the display.
    peer->setLibraryName(0, " V2.10 ");
    peer->setLibraryName(11, "V1.05");
    goOnline();
    ASSERT_TRUE(peer->sendLibraryName(0));
    ASSERT_TRUE(peer->sendLibraryName(11));
    EXPECT_TRUE(test_support::processUntil([&] {
        return part<CLabelDisplay_zel7a>(window, QStringLiteral("system_versionLabel"))->text() ==
                   QStringLiteral("V2.10") &&
               part<CLabelDisplay_zel7a>(window, QStringLiteral("stin_versionLabel"))->text() ==
                   QStringLiteral("V1.05");
    }));
    EXPECT_EQ(part<CLabelDisplay_zel7a>(window, QStringLiteral("lcd_versionLabel"))->text(),
              QStringLiteral("V2.10"));

    // The console stops answering: the link stays up (state 1), the
    // versions go.
    peer->setSilent(true);
    // The long limit leaves time for the silence to be noticed; the wait ends once all labels are
    // back to dashes.
    EXPECT_TRUE(
        test_support::processUntil([&] { return labelsRead(window, QStringLiteral("----")); }, 15000));
    EXPECT_TRUE(battery(window)->isHidden());
}

// The thirteen version rows lie inside the VERSION section the background draws, under its
// heading, each beside the caption that names it, the last as whole as the first.
TEST_F(PreferenceHost, VersionRowsFitTheirSection) {
    QWidget* window = open();
    ASSERT_NE(window, nullptr);
    const NSArtGen::ImageRow background =
        art_captions::row(QStringLiteral("preference_addon"), QStringLiteral("kelv_pref_bgnd.png"));
    const QList<NSArtGen::Caption> captions = NSArtGen::panelCaptions(background);
    QRectF heading;
    for (const NSArtGen::Caption& c : captions)
        heading = c.text == QLatin1String("VERSION") ? c.box : heading;
    ASSERT_FALSE(heading.isNull());
    // The section's frame: the well the heading stands in; its edge is drawn just outside it.
    QRect section;
    // Wells are written as "x,y,width,height" with spaces between them. A well counts only if the
    // heading's whole box lies inside it, and a missing number reads as 0.
    for (const QString& box : background.param(QStringLiteral("wells")).split(QLatin1Char(' '))) {
        const QStringList n = box.split(QLatin1Char(','));
        const QRect well(n.value(0).toInt(), n.value(1).toInt(), n.value(2).toInt(), n.value(3).toInt());
        section = well.contains(heading.toRect()) ? well : section;
    }
    ASSERT_FALSE(section.isNull());
    const char* const names[] = {"SYSTEM",      "LCD",         "MAIN LD",    "MAIN PR",     "PANEL L",
                                 "PANEL R",     "AD IN 1-8",   "AD IN 9-16", "AD IN 17-24", "AD IN 25-32",
                                 "AD IN 33-40", "AD IN 41-48", "ST IN"};
    QRect above = heading.toRect();
    for (int i = 0; i < 13; ++i) {
        SCOPED_TRACE(names[i]);
        const QRect row = part<CLabelDisplay_zel7a>(window, QLatin1String(kVersionLabels[i]))->geometry();
        EXPECT_TRUE(section.contains(row)) << row.y() << "+" << row.height();
        // QRect::bottom() is the last pixel line inside, so a row at y 100 with height 20 ends at
        // 119 and the next may start at 120: touching passes, overlapping fails.
        EXPECT_GE(row.top(), above.bottom() + 1);
        // Looks ten pixels left of the label at half its height, so a caption standing beside the
        // wrong row fails.
        EXPECT_EQ(art_captions::at(captions, QPointF(row.left() - 10, row.center().y() + 0.5)),
                  QLatin1String(names[i]));
        above = row;
    }
    for (const char* name : kVersionLabels)
        part<CLabelDisplay_zel7a>(window, QLatin1String(name))->setText(QStringLiteral("V88.88"));
    savePictures(window, QStringLiteral("preference_versions"));
}

TEST_F(PreferenceHost, OpenedWhileFullyOnlineShowsTheBatteryAndVersionsAtOnce) {
    peer->setLibraryName(0, "V2.10");
    goOnline();
    ASSERT_TRUE(peer->sendLibraryName(0));
    // Both low bits must be set: with state 1 alone the link is up but the versions stay at
    // dashes.
    ASSERT_TRUE(test_support::processUntil([&] { return (host->memAPI()->MAPI_online() & 3) == 3; }));
    consoleSets(map::kBackupBattery, param::kBackupBattery::kBattery, 0, 280);
    QString text;
    // Waits until the name is in memory, because the window opened next must find it there rather
    // than see it arrive.
    ASSERT_TRUE(test_support::processUntil([&] {
        host->memAPI()->MAPI_extension(nullptr)->MAPI_libraryName(0, &text);
        return text.trimmed() == QStringLiteral("V2.10");
    }));
    QWidget* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(battery(window)->isHidden());
    // 280 lies between 270 and 289, hence state 2. It is read without polling: the value must
    // stand once the window is open.
    EXPECT_EQ(battery(window)->value(), 2);
    EXPECT_EQ(part<CLabelDisplay_zel7a>(window, QStringLiteral("system_versionLabel"))->text(),
              QStringLiteral("V2.10"));
}

} // namespace

// The preference add-on and window on the console link's memory API, without
// a host: the descriptor, the window interface's answers, the battery states
// and what each memory API binds.
#include "addons/preference/PreferenceAddOn.h"
#include "console/model/map/MapNumbers.h"
#include "memapi/CSimpleNotifier_zel7a.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/link/LinkMemAPI.h"
#include "SingleWindowChecks.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/CPopup_zel7a.h"
#include "widgets/controls/StateDisplayWidget_zel7a.h"

#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

// Checks the preference add-on and its window directly, with memory APIs made by the test in place
// of a running host. The add-on comes from the factory and is asked for its descriptor, windows
// and extensions; the form is built on its own to check its layout, addresses and battery states.
// The last test hands a window one memory API after another and then changes the battery in each,
// to prove that only the bound one is heard.
extern "C" IUnknown* zel7a_factory();

namespace map = NSMapModule;
namespace param = NSMapParam;
using test_support::processUntil;

namespace {

TEST(PreferenceAddOn, DescribesOneWindowAndMakesOneForAnyIndex) {
    auto* addOn = static_cast<PreferenceAddOn*>(zel7a_factory());
    // The last argument says that CreateWindow takes any index, although only index 1 has a
    // descriptor; the loop below relies on this with 0 and 7.
    monitor_test::expectOneWindow(addOn, 300, 1300, 3, true);
    int status = -1;
    for (int index : {0, 7}) {
        // Reset to a value that is not success, so that the 0 expected below must have been
        // written by the call.
        status = -1;
        QWidget* window = addOn->CreateWindow(index, &status);
        ASSERT_NE(window, nullptr) << index;
        EXPECT_EQ(status, 0);
        EXPECT_EQ(window->objectName(), QStringLiteral("Preference"));
        EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
        IEditorExtensions_zel7a* extensions = addOn->GetEditorExtensions(window, &status);
        ASSERT_NE(extensions, nullptr);
        QVariant data;
        EXPECT_EQ(extensions->GetPrivateData(&data), kAddOnNotImplemented);
        EXPECT_EQ(extensions->SetPrivateData(&data), kAddOnNotImplemented);
        EXPECT_EQ(extensions->RunModal(), kAddOnNotImplemented);
        delete window;
    }
    QWidget other;
    status = -1;
    // A widget that is no preference window gets no extensions, yet the status is still 0: callers
    // must look at the pointer, not the status.
    EXPECT_EQ(addOn->GetEditorExtensions(&other, &status), nullptr);
    EXPECT_EQ(status, 0);
    addOn->Release();
}

TEST(PreferenceWindow, ShowsTheSecondWarningPageAndNoBatteryUnbound) {
    Preference form;
    EXPECT_EQ(form.minimumSize(), QSize(374, 380));
    EXPECT_EQ(form.maximumSize(), QSize(374, 380));
    EXPECT_EQ(form.pageStack->currentWidget(), form.warningDispPage2);
    EXPECT_EQ(form.pageStack->indexOf(form.warningDispPage1), 0);
    EXPECT_TRUE(form.batteryDisplay->isHidden());
    EXPECT_EQ(form.digitalIoErrorBtn->namedAddress(), form.digitalIoErrorBtn2->namedAddress());
    EXPECT_EQ(form.midiIoErrotBtn->namedAddress(), QStringLiteral("12kSetupPreference/kPreference"));
    EXPECT_TRUE(form.timeCodeDropBtn->hasDisableImage());
    EXPECT_FALSE(form.storeConfBtn->hasDisableImage());
    EXPECT_EQ(form.dcaMuteTargetPopup->namedAddress(), QStringLiteral("29kSetupPreference/kPreference"));
}

TEST(PreferenceWindow, BatteryValuesGiveTheirStates) {
    Preference form;
    const struct {
        int value, state;
    } rows[] = {{249, 0}, {250, 1}, {269, 1}, {270, 2}, {289, 2}, {290, 3}, {0, 0}};
    for (const auto& row : rows) {
        form.slotUpdateBattery(row.value, nullptr);
        EXPECT_EQ(form.batteryDisplay->value(), row.state) << row.value;
    }
}

TEST(PreferenceWindow, EachMemoryApiBindsOnceAndANullOneIsRefused) {
    // Both APIs are declared before the window and so are destroyed after it, which keeps the
    // bound pointer valid for the window's whole life.
    link_test::MemAPIPtr api = link_test::makeMemAPI();
    link_test::MemAPIPtr other = link_test::makeMemAPI();
    PreferenceExtensions window(nullptr, nullptr, nullptr, 0);
    // Counts only the window's direct children. A notifier left over from an earlier binding would
    // make this 2 after a change of API.
    const auto notifiers = [&] {
        return int(window.findChildren<CSimpleNotifier_zel7a*>(Qt::FindDirectChildrenOnly).size());
    };
    EXPECT_EQ(window.SetMemAPI(nullptr), kAddOnOK) << "null before any is the stored null";
    EXPECT_EQ(notifiers(), 0);
    // The steps end with the first API bound again, after the other one has had its turn. The
    // battery checks below depend on that order.
    for (const monitor_test::BindingStep& step : monitor_test::bindingSteps(api.get(), other.get())) {
        SCOPED_TRACE(step.step);
        EXPECT_EQ(window.SetMemAPI(step.given), step.answer);
        EXPECT_EQ(window.memAPI(), step.bound);
        EXPECT_EQ(notifiers(), 1) << "one battery notifier";
        EXPECT_EQ(window.patchConfBtn->m_memAPI, step.bound);
        EXPECT_EQ(window.dcaMuteTargetPopup->m_memAPI, step.bound);
        // Offline: every version reads "----".
        EXPECT_EQ(window.stin_versionLabel->text(), QStringLiteral("----"));
    }
    // Only the bound memory's battery reaches the display.
    other->MAPI_setValue(map::kBackupBattery, param::kBackupBattery::kBattery, 0, 300,
                         other->MAPI_dirtyMaskAll(nullptr), 0);
    // Gives a connection left on the other API time to deliver. Its 300 would show as state 3, the
    // same state the bound API must produce afterwards, so the check has to come before that
    // write.
    QTest::qWait(50);
    EXPECT_NE(window.batteryDisplay->value(), 3);
    api->MAPI_setValue(map::kBackupBattery, param::kBackupBattery::kBattery, 0, 300,
                       api->MAPI_dirtyMaskAll(nullptr), 0);
    EXPECT_TRUE(processUntil([&] { return window.batteryDisplay->value() == 3; }));
}

} // namespace

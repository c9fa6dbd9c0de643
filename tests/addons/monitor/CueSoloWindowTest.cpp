// The cue/solo add-on and window on the console link's memory API, without a
// host: the descriptor and the answers of the window interface, and what each
// memory API handed to the window binds.
#include "addons/cuesolo/CueSoloAddOn.h"
#include "console/model/map/MapNumbers.h"
#include "memapi/CSimpleNotifier_zel7a.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/link/LinkMemAPI.h"
#include "SingleWindowChecks.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/graphs/CMeter_zel7a.h"

#include <QTest>
#include <gtest/gtest.h>

// Declared by hand with C linkage, which has to match the definition or the test won't link.
extern "C" IUnknown* zel7a_factory();

namespace map = NSMapModule;
namespace param = NSMapParam;
using test_support::processUntil;

namespace {

// Only direct children count, so a notifier that belongs to one of the controls inside the window
// isn't included.
int notifiers(QWidget& window) {
    return int(window.findChildren<CSimpleNotifier_zel7a*>(Qt::FindDirectChildrenOnly).size());
}

TEST(CueSoloAddOn, OffersOneWindowAndRefusesEveryOtherIndex) {
    // The cast is unchecked and relies on the factory making exactly this class. The test holds
    // the reference until the Release at its end.
    auto* addOn = static_cast<CueSoloAddOn*>(zel7a_factory());
    monitor_test::expectOneWindow(addOn, 300, 1501, 1);
    int status = -1;
    QWidget* window = addOn->CreateWindow(1, &status);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
    IEditorExtensions_zel7a* extensions = addOn->GetEditorExtensions(window, &status);
    ASSERT_NE(extensions, nullptr);
    QWidget other;
    status = 0;
    EXPECT_EQ(addOn->GetEditorExtensions(&other, &status), nullptr);
    EXPECT_EQ(status, kAddOnStatusFailed);
    // The refusal before left the failure code here; resetting it means that the check after the
    // next call sees what that call wrote.
    status = 0;
    EXPECT_EQ(addOn->GetEditorExtensions(nullptr, &status), nullptr);
    EXPECT_EQ(status, kAddOnStatusFailed);
    QVariant data;
    EXPECT_EQ(extensions->GetPrivateData(&data), kAddOnFailed);
    EXPECT_EQ(extensions->SetPrivateData(&data), kAddOnFailed);
    EXPECT_EQ(extensions->RunModal(), kAddOnNotImplemented);
    IGenericEditorPluginInterface_zel7a* owner = nullptr;
    EXPECT_EQ(extensions->GetAddOn(&owner), kAddOnOK);
    EXPECT_EQ(owner, addOn);
    // The window is deleted by hand because it isn't closed here, and it goes before the add-on
    // that its extensions name as owner.
    delete window;
    addOn->Release();
}

TEST(CueSoloWindow, EachMemoryApiBindsOnceAndANullOneIsRefused) {
    // Both memory APIs are declared before the window, so they are destroyed after it and its
    // bindings don't outlive them.
    link_test::MemAPIPtr api = link_test::makeMemAPI();
    link_test::MemAPIPtr other = link_test::makeMemAPI();
    CueSoloIEditorExtensions window(nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(notifiers(window), 0);
    EXPECT_EQ(window.soloOnOff->m_memAPI, nullptr);

    // The steps run on one window, so each starts from the binding that the last one left. The
    // table gives the API handed over, the answer expected and the API that must be bound
    // afterwards.
    for (const monitor_test::BindingStep& step : monitor_test::bindingSteps(api.get(), other.get())) {
        SCOPED_TRACE(step.step);
        EXPECT_EQ(window.SetMemAPI(step.given), step.answer);
        EXPECT_EQ(window.memAPI(), step.bound);
        // The count goes from 0 to 2 with the first step and stays there. A rebinding that added
        // new notifiers without removing the old pair would show 4.
        EXPECT_EQ(notifiers(window), 2) << "one cue-point and one pair-mode notifier";
        EXPECT_EQ(window.soloOnOff->m_memAPI, step.bound);
        EXPECT_EQ(window.setupSoloSafeInput[5]->m_memAPI, step.bound);
        EXPECT_EQ(window.levelMeterR->m_memAPI, step.bound);
    }

    // Only the bound memory's pair mode relabels the switches.
    const QPixmap before = window.setupSoloSafeInput[1]->grab();
    // The steps end with api bound, so this change is made in a memory the window must no longer
    // listen to.
    other->MAPI_setValue(map::kSetupPairMode, param::kSetupPairMode::kPairMode, 0, 1,
                         other->MAPI_dirtyMaskAll(nullptr), 0);
    // Gives a leftover notifier time to redraw the switch before the pictures are compared.
    QTest::qWait(100);
    EXPECT_EQ(window.setupSoloSafeInput[1]->grab().toImage(), before.toImage());
    api->MAPI_setValue(map::kSetupPairMode, param::kSetupPairMode::kPairMode, 0, 1,
                       api->MAPI_dirtyMaskAll(nullptr), 0);
    EXPECT_TRUE(
        processUntil([&] { return window.setupSoloSafeInput[1]->grab().toImage() != before.toImage(); }));
}

TEST(CueSoloWindow, GroupKeysWriteEveryChannelOfTheirModules) {
    link_test::MemAPIPtr api = link_test::makeMemAPI();
    CueSoloIEditorExtensions window(nullptr, nullptr, nullptr, 0);
    ASSERT_EQ(window.SetMemAPI(api.get()), kAddOnOK);
    const auto holds = [&](int module, int count, int value) {
        for (int channel = 0; channel < count; ++channel)
            if (api->MAPI_getValue(short(module), 0, short(channel), false, nullptr) != value)
                return false;
        return true;
    };
    // The window's methods are called directly, without a click. After each call a module of the
    // other group is read too where its value would betray a key that writes too much: the mixes
    // are still 0 here, and the stereo channels still 1 after the inputs are cleared.
    window.setAllInputSoloSafe();
    EXPECT_TRUE(holds(map::kSetupSoloSafeInput, 64, 1));
    EXPECT_TRUE(holds(map::kSetupSoloSafeMix, 24, 0));
    window.setAllOutputSoloSafe();
    EXPECT_TRUE(holds(map::kSetupSoloSafeMix, 24, 1));
    EXPECT_TRUE(holds(map::kSetupSoloSafeMatrix, 8, 1));
    EXPECT_TRUE(holds(map::kSetupSoloSafeStereo, 4, 1));
    window.clearAllInputSoloSafe();
    EXPECT_TRUE(holds(map::kSetupSoloSafeInput, 64, 0));
    EXPECT_TRUE(holds(map::kSetupSoloSafeStereo, 4, 1));
    window.clearAllOutputSoloSafe();
    EXPECT_TRUE(holds(map::kSetupSoloSafeMix, 24, 0));
    EXPECT_TRUE(holds(map::kSetupSoloSafeMatrix, 8, 0));
    EXPECT_TRUE(holds(map::kSetupSoloSafeStereo, 4, 0));
    EXPECT_EQ(window.soloSafeInputButton(0), window.setupSoloSafeInput[0]);
    EXPECT_EQ(window.soloSafeInputButton(47), window.setupSoloSafeInput[47]);
    // The valid indexes are 0 to 47, one for each input switch, although the input keys write 64
    // channels. Code that walks over the channels has to expect null from 48 on.
    EXPECT_EQ(window.soloSafeInputButton(48), nullptr);
    EXPECT_EQ(window.soloSafeInputButton(-1), nullptr);
}

} // namespace

// The oscillator add-on and window on the console link's memory API, without
// a host: the descriptor, the window interface's answers, what each memory
// API binds, the burst texts and the frequency editor's text.
#include "addons/common/CSearchablePopup.h"
#include "addons/oscillator/OscillatorAddOn.h"
#include "console/model/map/MapNumbers.h"
#include "memapi/CSimpleNotifier_zel7a.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/link/LinkMemAPI.h"
#include "SingleWindowChecks.h"
#include "widgets/controls/CDial_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/CPopup_zel7a.h"
#include "widgets/graphs/CMeter_zel7a.h"

#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

// Declared by hand with C linkage, so the name stays unmangled and links to the add-on's exported
// entry point.
extern "C" IUnknown* zel7a_factory();

namespace map = NSMapModule;
namespace param = NSMapParam;
using test_support::processUntil;

namespace {

// Goes through the add-on's life without a host: create the window, get its extension interface,
// ask that interface for its owner, then tear both down. Initialize is not called before the patch
// key is clicked.
TEST(OscillatorAddOn, OffersOneWindowAndRefusesEveryOtherIndex) {
    auto* addOn = static_cast<OscillatorAddOn*>(zel7a_factory());
    monitor_test::expectOneWindow(addOn, 300, 1500, 1);
    int status = -1;
    QWidget* window = addOn->CreateWindow(1, &status);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(window->objectName(), QStringLiteral("Oscillator"));
    IEditorExtensions_zel7a* extensions = addOn->GetEditorExtensions(window, &status);
    ASSERT_NE(extensions, nullptr);
    QWidget other;
    // Clears what the previous call left, so the check below reads the answer for the foreign
    // widget.
    status = 0;
    EXPECT_EQ(addOn->GetEditorExtensions(&other, &status), nullptr);
    EXPECT_EQ(status, kAddOnStatusFailed);
    QVariant data;
    // Two kinds of refusal are kept apart: private data answers with the failure code, while
    // RunModal answers that it is not implemented.
    EXPECT_EQ(extensions->GetPrivateData(&data), kAddOnFailed);
    EXPECT_EQ(extensions->SetPrivateData(&data), kAddOnFailed);
    EXPECT_EQ(extensions->RunModal(), kAddOnNotImplemented);
    IGenericEditorPluginInterface_zel7a* owner = nullptr;
    EXPECT_EQ(extensions->GetAddOn(&owner), kAddOnOK);
    EXPECT_EQ(owner, addOn);
    // Before Initialize the add-on has no host services: the patch key
    // opens nothing (and does not crash).
    QTest::mouseClick(static_cast<Oscillator*>(window)->selectPatch, Qt::LeftButton);
    // WA_DeleteOnClose acts only on a close, and the window is never closed here, so it is deleted
    // by hand. It goes before the add-on because it still refers to it, as GetAddOn has just
    // shown.
    delete window;
    addOn->Release();
}

// SetMemAPI builds the mode notifier and the port display, so both counts are zero before the
// first step. From then on they stay at one each, whether a step binds, repeats, switches or is
// refused.
TEST(OscillatorWindow, EachMemoryApiBindsOnceAndANullOneIsRefused) {
    link_test::MemAPIPtr api = link_test::makeMemAPI();
    link_test::MemAPIPtr other = link_test::makeMemAPI();
    OscillatorIEditorExtensions window(nullptr, nullptr, nullptr, 0);
    // Notifiers are counted among direct children only, but popups at any depth, since the port
    // display may sit inside a frame.
    const auto made = [&] {
        return std::make_tuple(window.findChildren<CSimpleNotifier_zel7a*>(Qt::FindDirectChildrenOnly).size(),
                               window.findChildren<CSearchablePopup*>().size());
    };
    EXPECT_EQ(made(), std::make_tuple(qsizetype(0), qsizetype(0)));
    for (const monitor_test::BindingStep& step : monitor_test::bindingSteps(api.get(), other.get())) {
        SCOPED_TRACE(step.step);
        EXPECT_EQ(window.SetMemAPI(step.given), step.answer);
        EXPECT_EQ(window.memAPI(), step.bound);
        EXPECT_EQ(made(), std::make_tuple(qsizetype(1), qsizetype(1)))
            << "one mode notifier, one port display";
        // The popup is looked up anew in each step, because a rebinding is free to replace the
        // object.
        EXPECT_EQ(window.findChild<CSearchablePopup*>()->memAPI(), step.bound);
        EXPECT_EQ(window.oscOnOff->m_memAPI, step.bound);
        EXPECT_EQ(window.oscAssign[35]->m_memAPI, step.bound);
        EXPECT_EQ(window.levelMeterR->m_memAPI, step.bound);
    }
    // Only the bound memory's mode raises a page.
    other->MAPI_setValue(map::kSetupOscSetting, param::kSetupOscSetting::kOscSettingForm, 0, 2,
                         other->MAPI_dirtyMaskAll(nullptr), 0);
    // Gives a notification from the unbound memory time to arrive. Without the wait, the check
    // below could pass before a wrong page change had happened.
    QTest::qWait(50);
    EXPECT_NE(window.parameters->currentWidget(), window.parameterPage_PinkNoise);
    // The same mode 2 written to the bound memory must raise the page. This relies on the binding
    // steps ending with this API bound.
    api->MAPI_setValue(map::kSetupOscSetting, param::kSetupOscSetting::kOscSettingForm, 0, 2,
                       api->MAPI_dirtyMaskAll(nullptr), 0);
    EXPECT_TRUE(
        processUntil([&] { return window.parameters->currentWidget() == window.parameterPage_PinkNoise; }));
}

// Ports are ranked by kind, not by the time they were patched: the slot port is set first, yet the
// OMNI port takes over as soon as it carries 191. Slot parameter 15 on channel 3 reads "S4-16",
// both numbers counted from zero.
TEST(OscillatorWindow, ThePortDisplayShowsTheFirstPortInChoiceOrder) {
    link_test::MemAPIPtr api = link_test::makeMemAPI();
    OscillatorIEditorExtensions window(nullptr, nullptr, nullptr, 0);
    ASSERT_EQ(window.SetMemAPI(api.get()), kAddOnOK);
    const auto set = [&](int module, int parameter, int channel, int value) {
        api->MAPI_setValue(short(module), short(parameter), short(channel), value,
                           api->MAPI_dirtyMaskAll(nullptr), 0);
        // Reads the value back, so a write the memory did not take is reported here and not
        // mistaken for a display error.
        ASSERT_EQ(api->MAPI_getValue(short(module), short(parameter), short(channel), false, nullptr), value);
    };
    const auto shows = [&](const char* text) {
        return processUntil([&] { return window.patchName->text() == QLatin1String(text); });
    };
    EXPECT_TRUE(shows("NONE"));
    // A bus on a port is no oscillator.
    set(map::kPatchOutOMNIOutSrc, 0, 4, 3);
    // The text is already "NONE", so polling alone would succeed at once. The wait gives a wrong
    // update time to show.
    QTest::qWait(50);
    EXPECT_TRUE(shows("NONE"));
    set(map::kPatchOutSlotOutSrc, 15, 3, 191);
    EXPECT_TRUE(shows("S4-16"));
    set(map::kPatchOutOMNIOutSrc, 0, 4, 191);
    EXPECT_TRUE(shows("OMNIOUT5"));
}

// The 36 keys form three runs: 24 mixes, 8 matrices and 4 stereo keys. The rows take the edges of
// these runs. An address starts with the channel as two upper-case hex digits, so index 31 gives
// "1F" and index 35 gives "23".
TEST(OscillatorWindow, AssignmentKeysAddressTheirChannelsInOrder) {
    Oscillator form;
    const struct {
        int index;
        const char* name;
        const char* address;
    } keys[] = {
        {0, "oscAssignMix1", "00kSetupOscAssign/kOscAssign"},
        {23, "oscAssignMix24", "17kSetupOscAssign/kOscAssign"},
        {24, "oscAssignMatrix1", "18kSetupOscAssign/kOscAssign"},
        {31, "oscAssignMatrix8", "1FkSetupOscAssign/kOscAssign"},
        {32, "oscAssignStAL", "20kSetupOscAssign/kOscAssign"},
        {35, "oscAssignStBR", "23kSetupOscAssign/kOscAssign"},
    };
    for (const auto& k : keys) {
        EXPECT_EQ(form.oscAssign[k.index]->objectName(), QLatin1String(k.name));
        EXPECT_EQ(form.oscAssign[k.index]->namedAddress(), QLatin1String(k.address));
    }
    // The page's place in the stack equals its mode number: burst noise is mode 3.
    EXPECT_EQ(form.parameters->indexOf(form.parameterPage_BurstNoise), 3);
    // Equal minimum and maximum sizes keep the window from being resized.
    EXPECT_EQ(form.minimumSize(), QSize(535, 393));
    EXPECT_EQ(form.maximumSize(), QSize(535, 393));
}

// The slots are called directly on a form with no memory API. The width text is read as tenths and
// shown with one decimal, so "100" becomes "10.0sec", and a text that is no number counts as zero.
// The interval only gains its unit.
TEST(OscillatorWindow, BurstTextsShowSecondsAndTypedSecondsReachTheKnob) {
    Oscillator form;
    const struct {
        QString knobText, shown;
    } widths[] = {
        {QStringLiteral("25"), QStringLiteral("2.5sec")},
        {QStringLiteral("1"), QStringLiteral("0.1sec")},
        {QStringLiteral("100"), QStringLiteral("10.0sec")},
        {QStringLiteral("x"), QStringLiteral("0.0sec")},
    };
    for (const auto& w : widths) {
        form.bnWidthTextualValueChanged(w.knobText);
        EXPECT_EQ(form.bnWidthDisplay->text(), w.shown) << w.knobText.toStdString();
    }
    form.bnIntervalTextualValueChanged(QStringLiteral("30"));
    EXPECT_EQ(form.bnIntervalDisplay->text(), QStringLiteral("30sec"));
}

// The preprocessor changes both arguments in place. For a text ending in "kHz" it multiplies the
// number by 1000 and switches the format to no decimals, so "12.5kHz" becomes "12500" with "%.0f".
// Other texts keep both arguments as they were, and a bare "kHz" gives "0".
TEST(OscillatorWindow, KilohertzTextsEditInWholeHertz) {
    const struct {
        QString text, edited, format;
    } rows[] = {
        {QStringLiteral("2.00kHz"), QStringLiteral("2000"), QStringLiteral("%.0f")},
        {QStringLiteral("12.5kHz"), QStringLiteral("12500"), QStringLiteral("%.0f")},
        {QStringLiteral("500Hz"), QStringLiteral("500Hz"), QStringLiteral("%.1f")},
        {QStringLiteral("2.00khz"), QStringLiteral("2.00khz"), QStringLiteral("%.1f")},
        {QStringLiteral("kHz"), QStringLiteral("0"), QStringLiteral("%.0f")},
    };
    FreqEditTextPreprocessor preprocessor;
    for (const auto& row : rows) {
        // Both strings are made anew for each row, so a format changed by one row cannot carry
        // over to the next.
        QString text = row.text, format = QStringLiteral("%.1f");
        preprocessor.preprocess(text, format);
        EXPECT_EQ(text, row.edited) << row.text.toStdString();
        EXPECT_EQ(format, row.format) << row.text.toStdString();
    }
}

} // namespace

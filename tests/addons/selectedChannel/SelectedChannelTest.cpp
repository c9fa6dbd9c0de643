// The selected-channel add-on's own helpers, without a host.
#include "addons/selectedChannel/SelectedChannelData.h"

#include <gtest/gtest.h>

using NSSelectedChannel::EqFreqEditTextPreprocessor;

namespace {

// preprocess rewrites both strings in place. With the unit present, the number before it is
// multiplied by 1000 and the format loses its decimal: "12.5kHz" gives 12.5 * 1000 = "12500" with
// "%.0f". Without "kHz" neither string changes, so "20.0Hz" keeps even its unit.
TEST(EqFreqEditText, KilohertzBecomeWholeHertzAndHertzStayAsShown) {
    const struct {
        const char* shown;
        const char* text;
        const char* format;
    } cases[] = {
        {"1.2kHz", "1200", "%.0f"},
        {"12.5kHz", "12500", "%.0f"},
        {"10 kHz", "10000", "%.0f"},
        {"800", "800", "%.1f"},
        {"20.0Hz", "20.0Hz", "%.1f"},
        // No number before the unit counts as 0.
        {"kHz", "0", "%.0f"},
        {"abckHz", "0", "%.0f"},
        // Only what stands before the first "kHz" counts.
        {"2kHz (1kHz)", "2000", "%.0f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        QString text = QLatin1String(c.shown);
        // Starting from "%.1f" lets the rows tell a format that was replaced from one that was
        // left alone.
        QString format = QStringLiteral("%.1f");
        EqFreqEditTextPreprocessor hook;
        hook.preprocess(text, format);
        EXPECT_EQ(text, QLatin1String(c.text));
        EXPECT_EQ(format, QLatin1String(c.format));
    }
}

// The argument is a zero-based pair. Level texts name the odd mix of the pair, 2 * 1 + 1 = 3 for
// pair 1, while pan texts name both, 01 and 02 for pair 0.
TEST(SendAddresses, LevelAndPanTextsByPair) {
    EXPECT_EQ(NSSelectedChannel::sendLevelAddress(1),
              QStringLiteral("FEkInputToMix/kMix3Level;18FEkMixToMatrixLevel/kToMatrix3Level;08FE;"
                             "04FEkStereoToMatrixLevel/kToMatrix3Level"));
    EXPECT_EQ(NSSelectedChannel::sendPanAddress(0),
              QStringLiteral("FEkInputToMixPan/kMix0102Pan;18FEkMixToMatrixPan/kToMatrixPan0102;08FE;"
                             "04FEkStereoToMatrixPan/kToMatrixPan0102"));
    // Pair 11 is mixes 23 and 24, which have no matrix counterpart in these texts. The level text
    // still keeps its bare "18FE;08FE;04FE" parts, whereas the pan text ends after the input
    // address.
    EXPECT_EQ(NSSelectedChannel::sendLevelAddress(11),
              QStringLiteral("FEkInputToMix/kMix23Level;18FE;08FE;04FE"));
    EXPECT_EQ(NSSelectedChannel::sendPanAddress(11), QStringLiteral("FEkInputToMixPan/kMix2324Pan"));
    EXPECT_EQ(NSSelectedChannel::faderMeterPoint(5), nullptr);
}

} // namespace

#include "memapi/host/EditorPluginInterfaces.h"

#include <QKeySequence>
#include <QWidget>
#include <memory>

extern "C" IUnknown* zel7a_factory();

namespace {

class SelectedChannelAddOn : public testing::Test {
protected:
    // A fatal assertion here skips the test body but not TearDown, which is why TearDown checks
    // for null.
    void SetUp() override {
        IUnknown* object = zel7a_factory();
        void* plugIn = nullptr;
        ASSERT_EQ(object->QueryInterface(kEditorPluginInterfaceID, &plugIn), 0);
        // QueryInterface took a reference of its own, so the factory's is given back now and
        // TearDown releases the remaining one. Releasing before the query could destroy the object
        // too early.
        object->Release();
        addOn = static_cast<IGenericEditorPluginInterface_zel7a*>(plugIn);
        ASSERT_EQ(addOn->Initialize(nullptr, nullptr), 0);
    }
    void TearDown() override {
        if (addOn)
            addOn->Release();
    }
    IGenericEditorPluginInterface_zel7a* addOn = nullptr;
};

TEST_F(SelectedChannelAddOn, DescribesTheMainAndTheAdditionalView) {
    // Starting at -1 shows that the 0 checked below was written by the call.
    int status = -1;
    EXPECT_EQ(addOn->GetWindowCount(&status), 2);
    EXPECT_EQ(status, 0);
    // 95304B36-33F5-4803-B8D7-8DFFC9E2C22B in the host's byte order.
    const CFUUIDBytes guid = {0x95, 0x30, 0x4B, 0x36, 0x33, 0xF5, 0x48, 0x03,
                              0xB8, 0xD7, 0x8D, 0xFF, 0xC9, 0xE2, 0xC2, 0x2B};
    const struct {
        int index;
        const char* shortcut;
        const char* menuPath;
        int id;
        int flags;
        const char* tag;
    } rows[] = {
        {1, "Ctrl+3", "&Windows[/]Selected Channel[/]Main View", 300, 0x101, "SEL_CH__"},
        {2, "", "&Windows[/]Selected Channel[/]Additional View", 301, 0x2, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.index);
        EditorWindowDescriptor* d = addOn->GetWindowDescriptor(row.index, &status);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(memcmp(&d->classGuid, &guid, sizeof guid), 0);
        EXPECT_EQ(*d->title, QStringLiteral("Selected Channel"));
        // A missing shortcut may be a null pointer or an empty sequence; both equal the empty text
        // of the second row.
        EXPECT_EQ(d->shortcut ? *d->shortcut : QKeySequence(), QKeySequence(QLatin1String(row.shortcut)));
        EXPECT_EQ(*d->menuPath, QLatin1String(row.menuPath));
        EXPECT_EQ(d->order, 300);
        EXPECT_EQ(d->id, row.id);
        EXPECT_EQ(d->flags, row.flags);
        EXPECT_STREQ(d->tag, row.tag);
        // The record goes back to the add-on that supplied it, and d must not be used afterwards.
        addOn->FreeWindowDescriptor(d);
    }
    // Status still holds 0 from the last row, so the failure code has to be written by this call.
    EXPECT_EQ(addOn->GetWindowDescriptor(3, &status), nullptr);
    EXPECT_EQ(status, kAddOnStatusFailed);
}

TEST_F(SelectedChannelAddOn, MakesWindowsOneAndTwoOnly) {
    // Window indices start at 1, so 0 and 3 are the nearest values outside the range.
    for (int index : {0, 3, -1}) {
        int status = 0;
        EXPECT_EQ(addOn->CreateWindow(index, &status), nullptr) << index;
        EXPECT_EQ(status, kAddOnStatusFailed) << index;
    }
    int status = -1;
    // The test owns both windows and never closes them, so delete-on-close cannot delete them a
    // second time. They are destroyed at the end of the body, before TearDown releases the add-on.
    std::unique_ptr<QWidget> main(addOn->CreateWindow(1, &status));
    EXPECT_EQ(status, 0);
    std::unique_ptr<QWidget> locked(addOn->CreateWindow(2, &status));
    ASSERT_TRUE(main && locked);
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Selected Channel"));
    EXPECT_EQ(locked->windowTitle(), QStringLiteral("Selected Channel [Locked]"));
    EXPECT_TRUE(main->testAttribute(Qt::WA_DeleteOnClose));
    IEditorExtensions_zel7a* extensions = addOn->GetEditorExtensions(locked.get(), &status);
    ASSERT_NE(extensions, nullptr);
    // Extensions are found by window, and a plain widget the add-on did not create yields null
    // just as a null pointer does.
    QWidget foreign;
    EXPECT_EQ(addOn->GetEditorExtensions(&foreign, &status), nullptr);
    EXPECT_EQ(addOn->GetEditorExtensions(nullptr, &status), nullptr);
    // Before a memory API there is no channel: state is neither saved nor
    // taken.
    QVariant saved;
    EXPECT_EQ(extensions->GetPrivateData(&saved), 0);
    EXPECT_FALSE(saved.isValid());
    const QVariant channel(12);
    // The call reports success even though channel 12 is dropped, so only the property read below
    // shows that nothing was stored.
    EXPECT_EQ(extensions->SetPrivateData(&channel), 0);
    EXPECT_EQ(locked->property("channel").toInt(), 0);
    EXPECT_EQ(extensions->RunModal(), kAddOnNotImplemented);
    // A unit means nothing to these windows.
    EXPECT_EQ(addOn->SetWindowUnit(main.get(), 2), kAddOnNotImplemented);
    IGenericEditorPluginInterface_zel7a* owner = nullptr;
    EXPECT_EQ(extensions->GetAddOn(&owner), 0);
    EXPECT_EQ(owner, addOn);
}

} // namespace

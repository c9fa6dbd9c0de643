// The input channel add-on on its own: its two menu entries, the windows it
// makes, and how a window binds to a memory API, on the console link's
// memory API over the real map (offline).

#include "addons/mainLayer/LayerAddOn.h"
#include "addons/mainLayer/LayerIEditorExtensions.h"
#include "memapi/CSimpleNotifier_zel7a.h"
#include "tests/addons/AddOnTestSupport.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/link/LinkMemAPI.h"
#include "widgets/controls/C48V_zel7a.h"
#include "widgets/controls/CCompositeAux_zel7a.h"
#include "widgets/controls/CFader_zel7a.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/CPopup_zel7a.h"

#include <QKeySequence>
#include <QPointer>
#include <cstring>
#include <gtest/gtest.h>

extern "C" IUnknown* zel7a_factory();

using namespace link_test;
using mainlayer::LayerAddOn;
using mainlayer::LayerIEditorExtensions;
using test_support::processUntil;

namespace other_addon {

// Another add-on's window class under the same short name, as the stereo
// add-on has one.
class LayerIEditorExtensions : public QWidget, public IEditorExtensions_zel7a {
public:
    long GetPrivateData(QVariant*) override { return 0; }
    long SetPrivateData(const QVariant*) override { return 0; }
    long SetMemAPI(IMemAPI*) override { return 0; }
    long GetAddOn(IGenericEditorPluginInterface_zel7a**) override { return 0; }
};

} // namespace other_addon

namespace {

constexpr long kFailed = 0x80000008L;

class MainLayerAddOnTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(m_addOn = addOnFromFactory<LayerAddOn>(&zel7a_factory), nullptr); }
    void TearDown() override {
        if (m_addOn)
            m_addOn->Release();
    }

    // Window index of the add-on, made as the host makes it.
    std::unique_ptr<LayerIEditorExtensions> open(int index) {
        int status = 12345;
        QWidget* window = m_addOn->CreateWindow(index, &status);
        EXPECT_EQ(status, 0);
        auto* own = dynamic_cast<LayerIEditorExtensions*>(window);
        EXPECT_NE(own, nullptr);
        return std::unique_ptr<LayerIEditorExtensions>(own);
    }

    // The address of a named parameter on the memory API.
    static IMemAPI::TSingleAddress resolve(IMemAPI& api, const char* name) {
        IMemAPI::TAddressList list;
        EXPECT_EQ(api.MAPI_resolveNamedAddress(&list, QString::fromLatin1(name)), 0) << name;
        IMemAPI::TSingleAddress out;
        if (list.count > 0)
            out = list.addresses[0];
        delete[] list.addresses;
        return out;
    }
    static void set(IMemAPI& api, const char* name, int value) {
        const IMemAPI::TSingleAddress a = resolve(api, name);
        ASSERT_EQ(api.MAPI_setValue(a.element, a.parameter, 0, value, api.MAPI_dirtyMaskAll(nullptr), 0), 0)
            << name;
        ASSERT_EQ(api.MAPI_getValue(a.element, a.parameter, 0, false, nullptr), value) << name;
    }

    // The channel each strip's fader is bound to, left to right.
    static QList<int> faderChannels(LayerIEditorExtensions& window) {
        QList<int> out;
        for (mainlayer::CLayerChannel* strip : window.channelStrips())
            out << (strip->fader() ? strip->fader()->channel : -1);
        return out;
    }
    static QList<int> channels(int first, int step) {
        QList<int> out;
        for (int i = 0; i < mainlayer::kStripsPerWindow; ++i)
            out << first + i * step;
        return out;
    }

    LayerAddOn* m_addOn = nullptr;
};

TEST_F(MainLayerAddOnTest, DescribesTwoInputWindowsInTheWindowsMenu) {
    int status = 12345;
    EXPECT_EQ(m_addOn->GetWindowCount(&status), 2);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(m_addOn->HookHostMenus(0), 0);
    EXPECT_EQ(m_addOn->HookHostMenus(1), 0);
    const quint8 guid[16] = {0x26, 0xA8, 0x3D, 0x06, 0x63, 0x59, 0x4A, 0xEE,
                             0xBD, 0x8E, 0x1E, 0x48, 0xD9, 0xA5, 0xBE, 0x6B};
    const struct {
        int index;
        const char* title;
        const char* shortcut;
        const char* menuPath;
        qint16 id;
        quint16 flags;
    } rows[] = {
        {1, "CH 1-24", "Ctrl+2", "&Windows[/]INPUT CH[/]CH 1-24", 101, 0x141},
        {2, "CH25-48", "Ctrl+Alt+2", "&Windows[/]INPUT CH[/]CH25-48", 102, 0x101},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.index);
        status = 12345;
        EditorWindowDescriptor* d = m_addOn->GetWindowDescriptor(row.index, &status);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(0, std::memcmp(&d->classGuid, guid, 16));
        ASSERT_NE(d->title, nullptr);
        EXPECT_EQ(*d->title, QLatin1String(row.title));
        ASSERT_NE(d->shortcut, nullptr);
        EXPECT_EQ(d->shortcut->toString(QKeySequence::PortableText), QLatin1String(row.shortcut));
        ASSERT_NE(d->menuPath, nullptr);
        EXPECT_EQ(*d->menuPath, QLatin1String(row.menuPath));
        EXPECT_EQ(d->order, 300);
        EXPECT_EQ(d->id, row.id);
        EXPECT_EQ(d->flags, row.flags);
        EXPECT_STREQ(d->tag, "LAYER___");
        // The fields the add-on leaves alone keep the record's defaults.
        EXPECT_EQ(d->plugIn, nullptr);
        EXPECT_EQ(d->plugInIndex, 0);
        EXPECT_EQ(d->reserved1, 0);
        EXPECT_EQ(d->reserved2, 0);
        EXPECT_EQ(d->unit, 0);
        EXPECT_EQ(d->reserved3, -1);
        EXPECT_EQ(d->reserved4, -1);
        EXPECT_EQ(m_addOn->FreeWindowDescriptor(d), 0);
    }
    for (int index : {0, 3, -1}) {
        SCOPED_TRACE(index);
        status = 12345;
        EXPECT_EQ(m_addOn->GetWindowDescriptor(index, &status), nullptr);
        EXPECT_EQ(status, kAddOnStatusFailed);
        status = 12345;
        EXPECT_EQ(m_addOn->CreateWindow(index, &status), nullptr);
        EXPECT_EQ(status, kAddOnStatusFailed);
    }
}

TEST_F(MainLayerAddOnTest, MakesParentlessWindowsThatCloseForGood) {
    for (int index : {1, 2}) {
        SCOPED_TRACE(index);
        auto window = open(index);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->parentWidget(), nullptr);
        EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
        EXPECT_EQ(window->windowTitle(), LayerAddOn::windowTitle(index));
        EXPECT_EQ(window->stripCount(), 24);
        EXPECT_EQ(window->firstChannel(), index == 1 ? 1 : 25);
        EXPECT_EQ(window->GetMemAPI(), nullptr);

        int status = 12345;
        EXPECT_EQ(m_addOn->GetEditorExtensions(window.get(), &status),
                  static_cast<IEditorExtensions_zel7a*>(window.get()));
        EXPECT_EQ(status, 0);
        IGenericEditorPluginInterface_zel7a* owner = nullptr;
        EXPECT_EQ(window->GetAddOn(&owner), 0);
        EXPECT_EQ(owner, m_addOn);
        EXPECT_EQ(window->GetAddOn(nullptr), kFailed);
        EXPECT_EQ(window->RunModal(), 0x80000001L);
        EXPECT_EQ(window->GetPrivateData(nullptr), kFailed);
        EXPECT_EQ(window->SetPrivateData(nullptr), kFailed);
    }
    // Neither a plain widget nor another add-on's window of the same short
    // class name is taken for one of this add-on's windows.
    QWidget plain;
    other_addon::LayerIEditorExtensions namesake;
    for (QWidget* other : {&plain, static_cast<QWidget*>(&namesake)}) {
        int status = 12345;
        EXPECT_EQ(m_addOn->GetEditorExtensions(other, &status), nullptr);
        EXPECT_EQ(status, 0);
    }
}

// A second memory API replaces the first: the strips, the confirmations and
// the three notifiers follow the new one, and nothing is left bound to the
// old one or asks it.
TEST_F(MainLayerAddOnTest, AnotherMemoryAPIReplacesWhatTheFirstOneInstalled) {
    MemAPIPtr first = makeMemAPI();
    MemAPIPtr second = makeMemAPI();
    set(*first, "00kSetupPairMode/kPairMode", 1);
    set(*second, "00kSetupPairMode/kPairMode", 1);
    auto window = open(2);
    ASSERT_NE(window, nullptr);

    EXPECT_EQ(window->SetMemAPI(first.get()), 0);
    EXPECT_EQ(window->pairingMode(), 1);
    EXPECT_EQ(faderChannels(*window), channels(1, 2));
    const QList<QObject*> installed = window->findChildren<QObject*>();
    QList<QPointer<QObject>> firstBindings;
    for (QObject* o : window->patchConfirmations())
        firstBindings << o;
    for (QObject* o :
         {window->pairingNotifier(), window->surroundModeNotifier(), window->surroundGroupNotifier()}) {
        ASSERT_NE(o, nullptr);
        firstBindings << o;
    }
    ASSERT_EQ(window->patchConfirmations().size(), 24);

    // The same memory API again creates nothing.
    EXPECT_EQ(window->SetMemAPI(first.get()), 0);
    EXPECT_EQ(window->findChildren<QObject*>(), installed);

    // The second one: the old bindings are gone and as many new ones stand
    // in their place. It is in pairing mode 1 as well, the mode the window
    // last applied: the strips still get the paired order.
    EXPECT_EQ(window->SetMemAPI(second.get()), 0);
    EXPECT_EQ(window->GetMemAPI(), second.get());
    for (const QPointer<QObject>& o : firstBindings)
        EXPECT_TRUE(o.isNull());
    EXPECT_EQ(window->findChildren<QObject*>().size(), installed.size());
    ASSERT_EQ(window->patchConfirmations().size(), 24);
    const QList<mainlayer::CLayerChannel*> strips = window->channelStrips();
    for (int i = 0; i < strips.size(); ++i)
        EXPECT_EQ(strips[i]->patchPopup()->userConfirmAction(), window->patchConfirmations()[i]) << i;
    EXPECT_EQ(window->pairingMode(), 1);
    EXPECT_EQ(faderChannels(*window), channels(1, 2));

    // The old memory API's settings no longer reach the window; the new
    // one's do.
    set(*first, "00kSetupPairMode/kPairMode", 0);
    processUntil([] { return false; }, 50);
    EXPECT_EQ(window->pairingMode(), 1);
    EXPECT_EQ(faderChannels(*window), channels(1, 2));
    set(*second, "00kSetupPairMode/kPairMode", 0);
    ASSERT_TRUE(processUntil([&] { return window->pairingMode() == 0; }));
    EXPECT_EQ(faderChannels(*window), channels(24, 1));
    window.reset();
}

// Both input windows bound, and bound again as the pairing moves their
// strips: every address they resolved is answered as a parse made now.
TEST_F(MainLayerAddOnTest, EveryAddressTheWindowsResolveIsAnsweredAsAFreshParse) {
    MemAPIPtr api = makeMemAPI();
    auto first = open(1);
    auto second = open(2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(first->SetMemAPI(api.get()), 0);
    ASSERT_EQ(second->SetMemAPI(api.get()), 0);
    set(*api, "00kSetupPairMode/kPairMode", 1);
    ASSERT_TRUE(processUntil([&] { return first->pairingMode() == 1 && second->pairingMode() == 1; }));
    ASSERT_GT(api->namedAddresses().size(), 0);
    const QStringList unlike = keptParsesUnlikeFresh(*api);
    EXPECT_TRUE(unlike.isEmpty()) << unlike.join(QLatin1Char('\n')).toStdString();
}

// A pairing change binds every strip anew and brings its gain section up
// to date with the converter behind the new channel's patch: the section's
// look and the gain label follow whether the gain dial is usable.
TEST_F(MainLayerAddOnTest, PairingRebindsTheStripsAndRefreshesTheirGainSections) {
    MemAPIPtr api = makeMemAPI();
    auto window = open(1);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->SetMemAPI(api.get()), 0);
    EXPECT_EQ(faderChannels(*window), channels(0, 1));
    const QList<mainlayer::CLayerChannel*> strips = window->channelStrips();
    ASSERT_EQ(strips.size(), 24);
    // Each strip's gain section shows the opposite of its dial.
    const auto dialUsable = [](mainlayer::CLayerChannel* strip) {
        return !strip->gainDial()->testAttribute(Qt::WA_Disabled);
    };
    for (mainlayer::CLayerChannel* strip : strips) {
        strip->changeEnabledStatus4gain(!dialUsable(strip));
        strip->gainLabel()->setEnabled(!dialUsable(strip));
    }

    set(*api, "00kSetupPairMode/kPairMode", 1);
    ASSERT_TRUE(processUntil([&] { return window->pairingMode() == 1; }));
    EXPECT_EQ(faderChannels(*window), channels(0, 2));
    for (mainlayer::CLayerChannel* strip : strips) {
        SCOPED_TRACE(strip->objectName().toStdString());
        EXPECT_EQ(strip->gainSectionEnabledLook(), dialUsable(strip));
        EXPECT_EQ(!strip->gainLabel()->testAttribute(Qt::WA_Disabled), dialUsable(strip));
    }

    // The same mode again changes nothing; any mode but 1 gives the plain order.
    strips[0]->changeEnabledStatus4gain(!dialUsable(strips[0]));
    window->handle_pairingModeChange(1);
    EXPECT_EQ(strips[0]->gainSectionEnabledLook(), !dialUsable(strips[0]));
    window->handle_pairingModeChange(2);
    EXPECT_EQ(faderChannels(*window), channels(0, 1));
    EXPECT_EQ(strips[0]->gainSectionEnabledLook(), dialUsable(strips[0]));
}

// The surround sends follow the surround mode and the bus group: the sends
// of the surround buses are fixed, every other send of the first 16 free.
TEST_F(MainLayerAddOnTest, SurroundModesFixTheSendsOfTheSurroundBuses) {
    MemAPIPtr api = makeMemAPI();
    auto window = open(2);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->SetMemAPI(api.get()), 0);
    const auto fixedSends = [&](mainlayer::CLayerChannel* strip) {
        QList<int> fixed;
        for (int k = 0; k < strip->sends()->sends().size(); ++k)
            if (strip->sends()->sends()[k]->isFixed())
                fixed << k;
        return fixed;
    };
    const struct {
        int mode;
        int group;
        QList<int> fixed;
    } cases[] = {
        {1, 0, {0, 1, 2, 3}},
        {2, 1, {8, 9, 10, 11, 12, 13}},
        {3, 1, {8, 9, 10, 11, 12, 13, 14}},
        {3, 0, {0, 1, 2, 3, 4, 5, 6}},
        {0, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", group " << c.group);
        set(*api, "00kSetupSurrBusGroup/kSurrBusGroup", c.group);
        set(*api, "00kSceneSurroundMode/kSurroundMode", c.mode);
        ASSERT_TRUE(processUntil([&] {
            for (mainlayer::CLayerChannel* strip : window->channelStrips())
                if (fixedSends(strip) != c.fixed)
                    return false;
            return true;
        }));
    }
}

} // namespace

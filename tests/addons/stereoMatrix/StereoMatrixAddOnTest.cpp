// The stereo master and matrix add-ons as libraries: what they tell the
// host about their windows, and what their windows do with a memory API and
// a saved layer mask. The libraries are loaded as the host loads them.
#include "HostTestSupport.h"

#include "memapi/host/EditorPluginInterfaces.h"
#include "console/link/OrlanIMemAPI.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "platform/corefoundation/CFUUID.h"
#include "tests/support/memapi/HostServicesStub.h"
#include "tests/support/memapi/TestMemAPI.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/TCacheServer.h"

#include <QFrame>
#include <QKeySequence>
#include <QTest>
#include <typeinfo>

namespace {

// The plug-in interface of a built add-on library.
class LoadedAddOn {
public:
    explicit LoadedAddOn(const char* file)
        : m_library(QStringLiteral(ZEL7A_ADDON_DIR "/") + QLatin1String(file)) {
        EXPECT_TRUE(m_library.load()) << m_library.errorString().toStdString();
        auto factory = reinterpret_cast<zel7a_factory_fn>(m_library.resolve(kAddOnFactorySymbol));
        if (!factory)
            return;
        IUnknown* object = factory();
        void* plugIn = nullptr;
        EXPECT_EQ(object->QueryInterface(kEditorPluginInterfaceID, &plugIn), 0);
        object->Release();
        m_addOn = static_cast<IGenericEditorPluginInterface_zel7a*>(plugIn);
        EXPECT_EQ(m_addOn->Initialize(nullptr, nullptr), 0);
    }
    ~LoadedAddOn() {
        if (m_addOn)
            m_addOn->Release();
    }
    IGenericEditorPluginInterface_zel7a* operator->() const { return m_addOn; }
    explicit operator bool() const { return m_addOn != nullptr; }

private:
    QLibrary m_library;
    IGenericEditorPluginInterface_zel7a* m_addOn = nullptr;
};

QString guidText(const CFUUIDBytes& b) {
    return QUuid(QByteArray(reinterpret_cast<const char*>(&b), 16)
                     .toHex()
                     .insert(20, '-')
                     .insert(16, '-')
                     .insert(12, '-')
                     .insert(8, '-'))
        .toString(QUuid::WithoutBraces)
        .toUpper();
}

// Records which strips are bound (controls bind helpers of their own too),
// then binds as the memory API does.
class BindingMemAPI : public TestMemAPI {
public:
    long MAPI_bindChildProxies(QObject* root, int channel) override {
        if (root->objectName().startsWith(QLatin1String("ChannelStrip")))
            bound.append({root->objectName(), channel});
        return TestMemAPI::MAPI_bindChildProxies(root, channel);
    }
    QList<std::pair<QString, int>> bound;
};

struct AddOnCase {
    const char* library;
    const char* classGuid;
    const char* title;
    const char* menuPath;
    short id;
    const char* tag;
    // What binding gives: strip, channel.
    QList<std::pair<QString, int>> binding;
    // Whether the strips' keys share their images through the window.
    bool sharesImages;
    // The strips' Qt class name.
    const char* stripClass;
    // Whether every index gives the window's record (else only index 1).
    bool everyIndexDescribed;
};

const AddOnCase kAddOns[] = {
    {"libzel7a_editor_MainStereo_addon.so",
     "65CCF5BB-C352-4318-B528-591848CA8354",
     "STEREO",
     "&Windows[/]STEREO",
     208,
     "STEREO__",
     {{"ChannelStrip1", 0}, {"ChannelStrip2", 2}},
     false,
     "NSMainStereo::CMastStereo",
     false},
    {"libzel7a_matrix_addon.so",
     "A10B8F09-8960-4E7F-998D-EC4BE8E35FC5",
     "MATRIX",
     "&Windows[/]MATRIX",
     207,
     "MATRIX__",
     {{"ChannelStrip1", 0},
      {"ChannelStrip2", 1},
      {"ChannelStrip3", 2},
      {"ChannelStrip4", 3},
      {"ChannelStrip5", 4},
      {"ChannelStrip6", 5},
      {"ChannelStrip7", 6},
      {"ChannelStrip8", 7}},
     true,
     "NSMatrix::MatrixChannelStrip",
     true},
};

TEST(StripAddOns, DescribeOneWindow) {
    for (const AddOnCase& c : kAddOns) {
        SCOPED_TRACE(c.library);
        LoadedAddOn addOn(c.library);
        ASSERT_TRUE(addOn);
        int status = -1;
        EXPECT_EQ(addOn->GetWindowCount(&status), 1);
        EXPECT_EQ(status, 0);

        EditorWindowDescriptor* record = addOn->GetWindowDescriptor(1, &status);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(guidText(record->classGuid), QLatin1String(c.classGuid));
        ASSERT_NE(record->title, nullptr);
        EXPECT_EQ(*record->title, QLatin1String(c.title));
        ASSERT_NE(record->menuPath, nullptr);
        EXPECT_EQ(*record->menuPath, QLatin1String(c.menuPath));
        EXPECT_EQ(record->shortcut, nullptr);
        EXPECT_EQ(record->order, 300);
        EXPECT_EQ(record->id, c.id);
        EXPECT_EQ(record->flags, 0x101);
        EXPECT_STREQ(record->tag, c.tag);
        EXPECT_EQ(record->unit, 0);
        EXPECT_EQ(addOn->FreeWindowDescriptor(record), 0);

        // Other indices: the stereo add-on describes nothing (null and
        // 0x80000008); the matrix add-on gives its one window's record.
        for (int index : {0, 2, -1}) {
            SCOPED_TRACE(index);
            status = 12345;
            EditorWindowDescriptor* other = addOn->GetWindowDescriptor(index, &status);
            if (!c.everyIndexDescribed) {
                EXPECT_EQ(other, nullptr);
                EXPECT_EQ(status, kAddOnStatusFailed);
                continue;
            }
            ASSERT_NE(other, nullptr);
            EXPECT_EQ(status, 0);
            EXPECT_EQ(guidText(other->classGuid), QLatin1String(c.classGuid));
            ASSERT_NE(other->title, nullptr);
            EXPECT_EQ(*other->title, QLatin1String(c.title));
            EXPECT_EQ(other->id, c.id);
            EXPECT_STREQ(other->tag, c.tag);
            EXPECT_EQ(addOn->FreeWindowDescriptor(other), 0);
        }
    }
}

TEST(StripAddOns, WindowsBindTheirStripsOnceAndRestoreTheirLayers) {
    for (const AddOnCase& c : kAddOns) {
        SCOPED_TRACE(c.library);
        LoadedAddOn addOn(c.library);
        ASSERT_TRUE(addOn);
        int status = -1;
        QWidget* window = addOn->CreateWindow(1, &status);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
        EXPECT_EQ(window->windowTitle(), QLatin1String(c.title));

        status = -1;
        IEditorExtensions_zel7a* extensions = addOn->GetEditorExtensions(window, &status);
        ASSERT_NE(extensions, nullptr);
        EXPECT_EQ(status, 0);
        QWidget other;
        status = -1;
        EXPECT_EQ(addOn->GetEditorExtensions(&other, &status), nullptr);
        EXPECT_EQ(status, 0);
        IGenericEditorPluginInterface_zel7a* owner = nullptr;
        EXPECT_EQ(extensions->GetAddOn(&owner), 0);
        EXPECT_EQ(owner, addOn.operator->());
        EXPECT_EQ(extensions->GetAddOn(nullptr), long(0x80000008));
        // Each add-on's window class is its own, apart from every other
        // add-on's (the stereo and input windows share a class name).
        EXPECT_NE(QLatin1String(typeid(*window).name()).indexOf(QLatin1String("NS")), -1)
            << typeid(*window).name();

        // The strips carry their own meta-object: the class name finds
        // exactly the window's strips.
        QList<QWidget*> strips;
        for (QWidget* w : window->findChildren<QWidget*>())
            if (w->inherits(c.stripClass))
                strips << w;
        EXPECT_EQ(strips.size(), c.binding.size());
        for (QWidget* strip : strips)
            EXPECT_STREQ(strip->metaObject()->className(), c.stripClass);

        // The stereo window is no image cache; the matrix window is one.
        auto* key = window->findChild<COnOffButton_zel7a*>();
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(TCacheServer::findCacheServer(key, nullptr) != nullptr, c.sharesImages);

        BindingMemAPI api;
        EXPECT_EQ(extensions->SetMemAPI(&api), 0);
        EXPECT_EQ(api.bound, c.binding);
        api.bound.clear();
        EXPECT_EQ(extensions->SetMemAPI(&api), 0);
        EXPECT_TRUE(api.bound.isEmpty()) << "bound again";

        // The layer mask goes out and comes back as private data; the first
        // layer hidden shortens the window.
        QVariant mask;
        EXPECT_EQ(extensions->GetPrivateData(&mask), 0);
        EXPECT_EQ(mask.toUInt(), 0xffffffffu);
        const int fullHeight = window->maximumHeight();
        const QVariant firstHidden(0xfffffffeu);
        EXPECT_EQ(extensions->SetPrivateData(&firstHidden), 0);
        EXPECT_LT(window->maximumHeight(), fullHeight);
        EXPECT_EQ(extensions->GetPrivateData(&mask), 0);
        EXPECT_EQ(mask.toUInt(), 0xfffffffeu);
        EXPECT_EQ(extensions->GetPrivateData(nullptr), long(0x80000008));
        EXPECT_EQ(extensions->SetPrivateData(nullptr), long(0x80000008));
        EXPECT_EQ(extensions->RunModal(), long(0x80000001));

        // Closing deletes the window, strips and all (the sanitizers watch).
        QPointer<QWidget> watched(window);
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(watched.isNull());
    }
}

// Host services that hand out one window for whatever editor is asked for,
// and note what was asked.
class OpeningServices : public HostServicesStub {
public:
    QWidget opened;
    QStringList asked;
    long OpenEditor(const CFUUIDBytes* classGuid, int index, QWidget** out, int, int) override {
        asked.append(QStringLiteral("%1 window %2").arg(guidText(*classGuid)).arg(index));
        opened.setProperty("channel", QVariant());
        *out = &opened;
        return kMAPI_OK;
    }
};

// A double-click on a strip's channel label asks the host for the
// selected-channel window on the strip's channel: window 1, with Control
// window 2, with other keys nothing.
TEST(StripAddOns, ChannelLabelsOpenTheSelectedChannelWindowOnTheirChannel) {
    struct Release {
        void operator()(OrlanIMemAPI* api) const { api->Release(); }
    };
    std::unique_ptr<OrlanIMemAPI, Release> api(
        new OrlanIMemAPI(nullptr, kIMemAPIInterfaceID, false, TimingPolicy()));
    OpeningServices services;
    api->MAPI_associate(nullptr, nullptr, 0, &services);
    const QString selectedChannel = QStringLiteral("95304B36-33F5-4803-B8D7-8DFFC9E2C22B");
    const struct {
        const char* library;
        int strip;
        const char* label;
        int channel;
    } cases[] = {
        {"libzel7a_editor_MainStereo_addon.so", 2, "hotChannel", 98},
        {"libzel7a_editor_MainStereo_addon.so", 1, "hotChannel", 96},
        {"libzel7a_matrix_addon.so", 1, "chIndex_Display", 88},
        {"libzel7a_matrix_addon.so", 8, "chIndex_Display", 95},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        LoadedAddOn addOn(c.library);
        ASSERT_TRUE(addOn);
        int status = 0;
        QWidget* window = addOn->CreateWindow(1, &status);
        ASSERT_NE(window, nullptr);
        addOn->GetEditorExtensions(window, &status)->SetMemAPI(api.get());
        window->show();
        auto* strip = window->findChild<QWidget*>(QStringLiteral("ChannelStrip%1").arg(c.strip));
        ASSERT_NE(strip, nullptr);
        auto* label = strip->findChild<CHotspotLabel_zel7a*>(QLatin1String(c.label));
        ASSERT_NE(label, nullptr);
        const QPoint inside = label->rect().center();

        services.asked.clear();
        QTest::mouseDClick(label, Qt::LeftButton, Qt::NoModifier, inside);
        EXPECT_EQ(services.asked, QStringList{selectedChannel + QStringLiteral(" window 1")});
        EXPECT_EQ(services.opened.property("channel"), QVariant(c.channel));
        QTest::mouseDClick(label, Qt::LeftButton, Qt::ControlModifier, inside);
        EXPECT_EQ(services.asked.value(1), selectedChannel + QStringLiteral(" window 2"));
        EXPECT_EQ(services.opened.property("channel"), QVariant(c.channel));
        QTest::mouseDClick(label, Qt::LeftButton, Qt::ShiftModifier, inside);
        EXPECT_EQ(services.asked.size(), 2);
        delete window;
    }
    api->MAPI_associate(nullptr, nullptr, 0, nullptr);
}

} // namespace

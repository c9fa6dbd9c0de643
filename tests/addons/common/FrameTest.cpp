/*
 * Checks the base class that add-ons derive from, through a small probe add-on with two windows
 * and a probe window. The tests cover identity and reference counting, aggregation, plug-in
 * instance registration, window descriptors, default answers and the image collection. Probes are
 * created with new and start with one reference; each test balances its own references, and the
 * last Release deletes the object. Out parameters are often preset to a wrong value, so an answer
 * that leaves them alone is told from one that clears them.
 */
#include "addons/common/CAddOnFrame.h"
#include "platform/corefoundation/CFPlugIn.h"
#include "platform/utilities/NS_Utilities.h"

#include <QKeySequence>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A frame add-on with two windows: the first fully described, the second
// left with the frame's defaults.
class ProbeAddOn : public CAddOnFrame {
public:
    // The defaults give an unregistered add-on without images or outer object; destroyed may be
    // null when a test has no interest in the deletion.
    ProbeAddOn(bool* destroyed, CFUUIDBytes factoryID = kIUnknownInterfaceID, bool registerFactory = false,
               CAddOnImages* images = nullptr, IUnknown* outer = nullptr)
        : CAddOnFrame("ProbeAddOn", images, outer, factoryID, registerFactory), m_destroyed(destroyed) {}

    // Two windows make 1 and 2 the valid descriptor numbers; the range test relies on 3 being the
    // first one past the end.
    int GetWindowCount(int* status) override {
        if (status)
            *status = kAddOnOK;
        return 2;
    }
    QWidget* CreateWindow(int, int* status) override {
        if (status)
            *status = kAddOnStatusFailed;
        return nullptr;
    }
    IEditorExtensions_zel7a* GetEditorExtensions(QWidget*, int* status) override {
        if (status)
            *status = kAddOnOK;
        return nullptr;
    }

protected:
    // Protected, so a test can neither delete a probe directly nor put one on the stack; it ends
    // through Release, or through InnerProbe::destroy. The flag outlives the object and tells the
    // test that it is gone.
    ~ProbeAddOn() override {
        if (m_destroyed)
            *m_destroyed = true;
    }
    void describeWindow(int index, EditorWindowDescriptor& d) override {
        // Leaving the record alone for window 2 is what lets a test read the frame's defaults from
        // it.
        if (index != 1)
            return;
        d.classGuid = guidToCFUUIDBytes(
            X_GUID_zel7a(0x26A83D06, 0x6359, 0x4AEE, 0xBD, 0x8E, 0x1E, 0x48, 0xD9, 0xA5, 0xBE, 0x6B));
        NSAddOnFrame::setTitle(d, QStringLiteral("Probe"));
        NSAddOnFrame::setMenuPath(d, QStringLiteral("&Windows[/]Probe"));
        NSAddOnFrame::setShortcut(d, QKeySequence(QStringLiteral("Ctrl+3")));
        // Longer than the tag can hold: of these fourteen characters the first eight, "PROBE___",
        // must remain.
        NSAddOnFrame::setTag(d, "PROBE___LONGER");
        // Order and id differ, so a mix-up of the two fields would show.
        d.order = 300;
        d.id = 301;
    }

private:
    bool* m_destroyed;
};

// Leaves RunModal to the interface, so that its default answer can be tested.
class ProbeWindow : public QWidget, public IEditorExtensions_zel7a {
public:
    long GetPrivateData(QVariant*) override { return kAddOnOK; }
    long SetPrivateData(const QVariant*) override { return kAddOnOK; }
    long SetMemAPI(IMemAPI*) override { return kAddOnOK; }
    long GetAddOn(IGenericEditorPluginInterface_zel7a** out) override {
        return NSAddOnFrame::answerAddOn(nullptr, out);
    }
};

// The count after one more AddRef, with that reference dropped again.
long countOf(IUnknown* object) {
    // AddRef returns the count including the new reference, hence the minus one. The object must
    // be alive, with a reference held by someone else, or the Release below would delete it.
    const long count = object->AddRef() - 1;
    object->Release();
    return count;
}

// Takes the values in the order of the identifier's bytes, up to sixteen; a shorter list leaves
// the remaining bytes zero.
constexpr CFUUIDBytes bytes(std::initializer_list<int> b) {
    CFUUIDBytes out = {};
    quint8* p = &out.byte0;
    for (int v : b)
        *p++ = quint8(v);
    return out;
}

TEST(AddOnFrame, QueryInterfaceAnswersOnlyIUnknownAndTheAddOnInterface) {
    struct Case {
        const char* what;
        CFUUIDBytes id;
        long code;
    };
    // Differs from the add-on interface's identifier in the last byte alone, so a comparison that
    // stops early would wrongly accept it.
    const CFUUIDBytes nearMiss = bytes(
        {0x6E, 0x5C, 0xB2, 0x4E, 0xA0, 0xBB, 0x40, 0x0D, 0x9B, 0x75, 0x04, 0x23, 0x34, 0xA0, 0xC7, 0x6B});
    const CFUUIDBytes memoryApi = bytes(
        {0x27, 0x6D, 0x36, 0xC7, 0xA7, 0x38, 0x44, 0x2A, 0xA2, 0xE4, 0xA5, 0x4D, 0x6C, 0x41, 0xE3, 0x04});
    const Case cases[] = {
        {"IUnknown", kIUnknownInterfaceID, 0},
        {"add-on interface", kEditorPluginInterfaceID, 0},
        {"add-on interface, last byte off", nearMiss, 0x80000004L},
        {"memory API", memoryApi, 0x80000004L},
        {"zero", CFUUIDBytes{}, 0x80000004L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* addOn = new ProbeAddOn(nullptr);
        // A non-null start value proves that a refused query clears the pointer.
        void* out = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(addOn->QueryInterface(c.id, &out), c.code);
        if (c.code == 0) {
            // Both accepted identifiers must yield the same address, because callers cast the
            // untyped pointer straight to the add-on interface.
            EXPECT_EQ(out, static_cast<IGenericEditorPluginInterface_zel7a*>(addOn));
            // One reference from construction and one from the successful query; the query's is
            // given back on the next line.
            EXPECT_EQ(countOf(addOn), 2);
            addOn->Release();
        } else {
            EXPECT_EQ(out, nullptr);
            EXPECT_EQ(countOf(addOn), 1);
        }
        addOn->Release();
    }
    auto* addOn = new ProbeAddOn(nullptr);
    // With nowhere to put the pointer, even a supported identifier is refused, and no reference
    // may be left behind.
    EXPECT_EQ(addOn->QueryInterface(kIUnknownInterfaceID, nullptr), 0x80000004L);
    EXPECT_EQ(countOf(addOn), 1);
    addOn->Release();
}

TEST(AddOnFrame, CountsReferencesAndDeletesAtZero) {
    bool destroyed = false;
    auto* addOn = new ProbeAddOn(&destroyed);
    EXPECT_EQ(addOn->AddRef(), 2);
    EXPECT_EQ(addOn->Release(), 1);
    EXPECT_FALSE(destroyed);
    // The Release that returns 0 has deleted the object, so from here only the flag may be read.
    EXPECT_EQ(addOn->Release(), 0);
    EXPECT_TRUE(destroyed);
}

// Made inside an outer object, which alone ends it.
class InnerProbe : public ProbeAddOn {
public:
    using ProbeAddOn::ProbeAddOn;
    // The destructor is out of reach for the tests, so the deletion has to come from a member.
    void destroy() { delete this; }
};

TEST(AddOnFrame, AggregatedObjectLeavesIdentityAndCountToItsOuterObject) {
    auto* outer = new ProbeAddOn(nullptr);
    auto* inner = new InnerProbe(nullptr, kIUnknownInterfaceID, false, nullptr, outer);
    // Calls on the inner object move the outer one's count: 1 to 2 here, 3 after the query, then 2
    // and 1 through the releases.
    EXPECT_EQ(inner->AddRef(), 2);
    void* out = nullptr;
    EXPECT_EQ(inner->QueryInterface(kEditorPluginInterfaceID, &out), 0);
    // The query made on the inner object must answer with the outer one, so that both appear as a
    // single object.
    EXPECT_EQ(out, static_cast<IGenericEditorPluginInterface_zel7a*>(outer));
    EXPECT_EQ(inner->Release(), 2);
    EXPECT_EQ(inner->Release(), 1);
    EXPECT_EQ(countOf(outer), 1);
    // The inner object goes first, while the outer object it refers to still exists; its own
    // Release would only have lowered the outer count.
    inner->destroy();
    outer->Release();
}

TEST(AddOnFrame, RegisteredObjectCountsAsPlugInInstanceUntilItsLastRelease) {
    // An identifier used by this test alone, so its instance count can be compared with plain 1
    // and 0.
    const CFUUIDBytes factory = bytes({0xFA, 0xC7, 0x00, 0x01, 0, 0, 0x40, 0, 0x80, 0, 0, 0, 0, 0, 0, 0x01});
    CFUUIDRef factoryRef = CFUUIDCreateFromUUIDBytes(nullptr, factory);
    CFUUIDRef unknownRef = CFUUIDCreateFromUUIDBytes(nullptr, kIUnknownInterfaceID);
    // The unregistered probe carries the IUnknown identifier as its factory, so this count must be
    // the same afterwards; it is compared with a starting value and need not be zero.
    const long unknownBefore = CFPlugInInstanceCount(unknownRef);

    auto* registered = new ProbeAddOn(nullptr, factory, true);
    EXPECT_EQ(CFPlugInInstanceCount(factoryRef), 1);
    // Further references do not count as further instances: the object counts once, from
    // construction to its last Release.
    registered->AddRef();
    registered->Release();
    EXPECT_EQ(CFPlugInInstanceCount(factoryRef), 1);
    registered->Release();
    EXPECT_EQ(CFPlugInInstanceCount(factoryRef), 0);

    // As zel7a_factory makes it: no instance is added or removed.
    auto* plain = new ProbeAddOn(nullptr);
    plain->Release();
    EXPECT_EQ(CFPlugInInstanceCount(unknownRef), unknownBefore);
    // Both identifiers came from Create functions, so the test owns them and must release them.
    CFRelease(factoryRef);
    CFRelease(unknownRef);
}

TEST(AddOnFrame, DescriptorOutsideTheWindowsIsNullWithFailure) {
    auto* addOn = new ProbeAddOn(nullptr);
    // Covers both edges of the range and the extremes of int, where a check that first subtracts
    // one from the number would overflow.
    for (int index : {0, -1, 3, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(index);
        int status = 12345;
        EXPECT_EQ(addOn->GetWindowDescriptor(index, &status), nullptr);
        EXPECT_EQ(status, kAddOnStatusFailed);
        EXPECT_EQ(addOn->GetPlainWindowDescriptor(index, nullptr), nullptr);
    }
    addOn->Release();
}

TEST(AddOnFrame, DescriptorCarriesTheAddOnsValuesOverTheDefaults) {
    auto* addOn = new ProbeAddOn(nullptr);
    int status = 12345;
    EditorWindowDescriptor* d = addOn->GetWindowDescriptor(1, &status);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(status, 0);
    // The fields of the identifier become bytes with the highest first: 0x26A83D06 turns into 26,
    // A8, 3D, 06.
    const CFUUIDBytes guid = bytes(
        {0x26, 0xA8, 0x3D, 0x06, 0x63, 0x59, 0x4A, 0xEE, 0xBD, 0x8E, 0x1E, 0x48, 0xD9, 0xA5, 0xBE, 0x6B});
    EXPECT_TRUE(d->classGuid == guid);
    EXPECT_EQ(*d->title, QStringLiteral("Probe"));
    EXPECT_EQ(*d->menuPath, QStringLiteral("&Windows[/]Probe"));
    EXPECT_EQ(*d->shortcut, QKeySequence(QStringLiteral("Ctrl+3")));
    EXPECT_STREQ(d->tag, "PROBE___");
    EXPECT_EQ(d->order, 300);
    EXPECT_EQ(d->id, 301);
    EXPECT_EQ(addOn->FreeWindowDescriptor(d), 0);

    // Without a status pointer the record still comes; the second window
    // keeps every default of the record.
    EditorWindowDescriptor* plain = addOn->GetPlainWindowDescriptor(2, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->classGuid == CFUUIDBytes{});
    EXPECT_EQ(plain->plugIn, nullptr);
    EXPECT_EQ(plain->plugInIndex, 0);
    EXPECT_EQ(plain->title, nullptr);
    EXPECT_EQ(plain->shortcut, nullptr);
    EXPECT_EQ(plain->menuPath, nullptr);
    EXPECT_EQ(plain->order, 2900);
    EXPECT_EQ(plain->id, 2900);
    EXPECT_EQ(plain->flags, 1);
    EXPECT_EQ(plain->tag[0], '\0');
    EXPECT_EQ(plain->reserved1, 0);
    EXPECT_EQ(plain->reserved2, 0);
    EXPECT_EQ(plain->unit, 0);
    EXPECT_EQ(plain->reserved3, -1);
    EXPECT_EQ(plain->reserved4, -1);
    EXPECT_EQ(addOn->FreeWindowDescriptor(plain), 0);
    // Null is answered with a failure code and is not silently accepted.
    EXPECT_EQ(addOn->FreeWindowDescriptor(nullptr), 0x80000008L);
    addOn->Release();
}

TEST(AddOnFrame, InterfaceDefaults) {
    auto* addOn = new ProbeAddOn(nullptr);
    // Methods the probe does not override answer 0x80000001; the two reserved ones below answer 0
    // instead.
    EXPECT_EQ(addOn->HookHostMenus(0), 0x80000001L);
    EXPECT_EQ(addOn->SetWindowUnit(nullptr, 1), 0x80000001L);
    EXPECT_EQ(addOn->Reserved4(), 0);
    EXPECT_EQ(addOn->Reserved13(), 0);
    EXPECT_EQ(addOn->Initialize(nullptr, nullptr), 0);
    addOn->Release();
    ProbeWindow window;
    EXPECT_EQ(static_cast<IEditorExtensions_zel7a&>(window).RunModal(), 0x80000001L);
}

TEST(AddOnFrame, ExtensionsOnlyForTheAddOnsOwnWindows) {
    ProbeWindow own;
    QWidget other;
    int status = 12345;
    EXPECT_EQ(NSAddOnFrame::extensionsOf<ProbeWindow>(&own, &status),
              static_cast<IEditorExtensions_zel7a*>(&own));
    EXPECT_EQ(status, 0);
    status = 12345;
    // A widget of another class gives null but still status 0, so a caller has to test the pointer
    // and not the status.
    EXPECT_EQ(NSAddOnFrame::extensionsOf<ProbeWindow>(&other, &status), nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(NSAddOnFrame::extensionsOf<ProbeWindow>(nullptr, nullptr), nullptr);
}

TEST(AddOnFrame, GetAddOnAnswersTheOwnerWithoutAReference) {
    auto* owner = new ProbeAddOn(nullptr);
    IGenericEditorPluginInterface_zel7a* out = nullptr;
    EXPECT_EQ(NSAddOnFrame::answerAddOn(owner, &out), 0);
    EXPECT_EQ(out, owner);
    // The count stays at 1, so whoever receives this pointer must not release it and may use it
    // only while the owner lives.
    EXPECT_EQ(countOf(owner), 1);
    EXPECT_EQ(NSAddOnFrame::answerAddOn(owner, nullptr), 0x80000008L);
    // Set again to a non-null value, to show that the failure clears it.
    out = owner;
    EXPECT_EQ(NSAddOnFrame::answerAddOn(nullptr, &out), 0x80000008L);
    EXPECT_EQ(out, nullptr);
    owner->Release();
}

TEST(AddOnFrame, ImageCollectionIsRegisteredAtOnceAndAgainByInitialize) {
    const QString name = QStringLiteral("frame_probe.png");
    {
        // Construction alone makes the pictures loadable, before any add-on or Initialize is
        // involved.
        CAddOnImages images("frame_probe", nullptr);
        EXPECT_EQ(images.collectionName(), QStringLiteral("MimeSourceFactory_zel7a_frame_probe"));
        EXPECT_EQ(NS_Utilities::loadPixmap(name).size(), QSize(6, 4));
        // Takes the collection out first, so that the picture found after Initialize can only come
        // from a fresh registration.
        images.unregister();
        EXPECT_TRUE(NS_Utilities::loadPixmap(name).isNull());
        // The add-on gets a pointer to the collection, so it is released before the collection
        // goes out of scope.
        auto* addOn = new ProbeAddOn(nullptr, kIUnknownInterfaceID, false, &images);
        EXPECT_EQ(addOn->Initialize(nullptr, nullptr), 0);
        EXPECT_EQ(NS_Utilities::loadPixmap(name).size(), QSize(6, 4));
        addOn->Release();
    }
    // Gone with its library (here: with the object).
    EXPECT_TRUE(NS_Utilities::loadPixmap(name).isNull());
}

} // namespace

/*
 * Drives the About add-on the way a host would: a fixture obtains it from the library's factory,
 * and the tests ask it for descriptors, windows and extensions through its plug-in interface.
 * Boxes are opened mostly through a helper with chosen modifier keys, then compared with fixed
 * texts, sizes and manifest positions. The add-on is reference counted and released after each
 * test, while the boxes belong to the test and are deleted by it, or by their own closing. Status
 * variables start at 12345, so a call that never writes its status is noticed.
 */
#include "addons/about/AboutAddOn.h"
#include "addons/common/BackgroundPixmap.h"
#include "memapi/host/IClientServices.h"
#include "platform/utilities/NS_Utilities.h"
#include "tests/addons/AddOnTestSupport.h"
#include "tools/artgen/Manifest.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

// Declared by hand with C linkage, so the name links unmangled; the fixture passes its address to
// addOnFromFactory.
extern "C" IUnknown* zel7a_factory();

namespace {

// Client services that answer only GetMainWindow, with a given object.
class MainWindowOnly : public IClientServices {
public:
    explicit MainWindowOnly(QObject* object, long code = 0) : m_object(object), m_code(code) {}
    // Hands out the object even when m_code is a failure, so a caller that looks at the pointer
    // and ignores the code is caught.
    long GetMainWindow(QObject** out) override {
        *out = m_object;
        return m_code;
    }
    long GetPlugIn(const QUuid&, IGenericEditorPluginInterface_zel7a**) override { return 0x80000008L; }
    long EmbedEditor(QWidget*, QWidget*, const QPoint&, bool) override { return 0x80000008L; }
    long OpenEditor(const CFUUIDBytes*, int, QWidget**, int, int) override { return 0x80000008L; }
    long CloseEditorWindow(QWidget*) override { return 0x80000008L; }
    long MemoryRebuilt(QWidget*) override { return 0; }
    long FindMenu(const QString&, QMenu**) override { return 0x80000008L; }
    long GetActiveEditorWindow(QWidget**) override { return 0x80000008L; }
    long SaveState(QDataStream*) override { return 0x80000008L; }
    long LoadState(QDataStream*) override { return 0x80000008L; }
    IUnknown* ProgressContext() override { return nullptr; }
    IHostCodec* GetCodec(const CFUUIDBytes*) override { return nullptr; }

private:
    // Borrowed: the test keeps the object alive for as long as the add-on may ask for it.
    QObject* m_object;
    long m_code;
};

class AboutAddOnTest : public testing::Test {
protected:
    // A null add-on is a fatal failure here, so gtest skips the test body but still runs TearDown,
    // which is why TearDown checks the pointer before releasing.
    void SetUp() override { ASSERT_NE(m_addOn = addOnFromFactory<AboutAddOn>(&zel7a_factory), nullptr); }
    void TearDown() override {
        if (m_addOn)
            m_addOn->Release();
    }

    // Opens window 1 and hands it to the caller, who must delete it. The modifiers are an
    // argument, so a test can ask for the Shift variant with no key held. The result is null when
    // no window came or when it is of another class.
    AboutIEditorExtensions* open(int modifiers = 0) {
        int status = 12345;
        QWidget* window = m_addOn->createAboutBox(1, modifiers, &status);
        EXPECT_EQ(status, 0);
        return dynamic_cast<AboutIEditorExtensions*>(window);
    }

    // Holds the single reference that addOnFromFactory leaves to its caller.
    AboutAddOn* m_addOn = nullptr;
};

TEST_F(AboutAddOnTest, OffersOneHelpMenuDialog) {
    int status = 12345;
    EXPECT_EQ(m_addOn->GetWindowCount(&status), 1);
    EXPECT_EQ(status, 0);
    EditorWindowDescriptor* d = m_addOn->GetWindowDescriptor(1, &status);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(status, 0);
    // The identifier is compared as sixteen raw bytes in stored order, so a change in byte order
    // fails as surely as a change of value.
    const quint8 guid[16] = {0x91, 0x8A, 0xE6, 0xB7, 0x08, 0x13, 0x40, 0xF8,
                             0xA1, 0x82, 0x1B, 0x9D, 0xA8, 0xF1, 0x4B, 0xD8};
    EXPECT_EQ(0, std::memcmp(&d->classGuid, guid, 16));
    ASSERT_NE(d->title, nullptr);
    EXPECT_EQ(*d->title, QStringLiteral("About"));
    EXPECT_EQ(d->shortcut, nullptr);
    ASSERT_NE(d->menuPath, nullptr);
    EXPECT_EQ(*d->menuPath, QStringLiteral("&Help[/]Info for ZEL7A Editor"));
    // Order and id equal the values a frame record has before an add-on fills it in; the flags do
    // not, as the frame's default is 1.
    EXPECT_EQ(d->order, 2900);
    EXPECT_EQ(d->id, 2900);
    EXPECT_EQ(d->flags, 11);
    EXPECT_EQ(d->tag[0], '\0');
    EXPECT_EQ(d->unit, 0);
    // The record is on loan from the add-on and goes back through it, not through delete.
    EXPECT_EQ(m_addOn->FreeWindowDescriptor(d), 0);
    // Window numbers start at 1, so with one window 0 and 2 are the nearest numbers on either side
    // that must be refused.
    for (int index : {0, 2}) {
        status = 12345;
        EXPECT_EQ(m_addOn->GetWindowDescriptor(index, &status), nullptr);
        EXPECT_EQ(status, kAddOnStatusFailed);
    }
}

TEST_F(AboutAddOnTest, CreatesOnlyWindowOne) {
    for (int index : {0, 2, -1}) {
        SCOPED_TRACE(index);
        int status = 12345;
        EXPECT_EQ(m_addOn->CreateWindow(index, &status), nullptr);
        EXPECT_EQ(status, kAddOnStatusFailed);
    }
}

TEST_F(AboutAddOnTest, BoxShowsProductVersionAndNotice) {
    AboutIEditorExtensions* box = open();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->objectName(), QStringLiteral("About"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("About ZEL7A Editor"));
    EXPECT_EQ(box->VersionTextLabel->text(), QStringLiteral("Tarsel ZEL7A Editor V2.2.6"));
    // A percent sign left in the text would mean a placeholder that was never filled in.
    EXPECT_FALSE(box->CopyrightTextLabel->text().contains(QLatin1Char('%')));
    EXPECT_FALSE(box->CopyrightTextLabel->text().contains(QLatin1String("build")));
    EXPECT_EQ(box->CopyrightTextLabel->textFormat(), Qt::RichText);
    EXPECT_TRUE(box->CopyrightTextLabel->wordWrap());
    // Equal minimum and maximum sizes are what keep the user from resizing the box.
    EXPECT_EQ(box->minimumSize(), QSize(655, 250));
    EXPECT_EQ(box->maximumSize(), QSize(655, 250));
    EXPECT_EQ(box->size(), QSize(655, 250));
    EXPECT_TRUE(box->isModal());
    EXPECT_TRUE(box->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_FALSE(box->windowFlags() & Qt::WindowContextHelpButtonHint);
    for (QLabel* label : {box->VersionTextLabel, box->CopyrightTextLabel}) {
        // QFont reports the family that was asked for, not the one the system matched, so this
        // holds even where the font is not installed.
        EXPECT_EQ(label->font().family(), QStringLiteral("Kestrine Dot Font 1"));
        EXPECT_EQ(label->font().pointSize(), 8);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(153, 153, 153));
    }
    // WA_DeleteOnClose acts only on a close, and this box was never shown or closed, so it is
    // deleted by hand.
    delete box;

    // The build number shows only with Shift: the plain box above must not contain the word, this
    // one must end with it.
    AboutIEditorExtensions* shifted = open(NS_Utilities::ShiftButton);
    ASSERT_NE(shifted, nullptr);
    EXPECT_TRUE(shifted->CopyrightTextLabel->text().endsWith(QLatin1String(" (build 226)")));
    delete shifted;
}

TEST_F(AboutAddOnTest, ParentIsTheParentWidgetOfTheHostsMainWindowObject) {
    QWidget mainWindow;
    // A plain QObject, not a widget: the box must be parented to the widget above this object, not
    // to the object itself.
    QObject child(&mainWindow);
    MainWindowOnly host(&child);
    MainWindowOnly failing(&child, 0x80000008L);
    MainWindowOnly empty(nullptr);
    struct Case {
        const char* what;
        IClientServices* services;
        QWidget* parent;
    } cases[] = {{"answers", &host, &mainWindow},
                 {"fails", &failing, nullptr},
                 {"gives null", &empty, nullptr},
                 {"no host", nullptr, nullptr}};
    // Every case but the first must still give a box, only without a parent. The case without a
    // host comes last, so the add-on no longer refers to these local stubs when TearDown releases
    // it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_addOn->Initialize(nullptr, c.services);
        // Passing null for the status also checks that the status is optional.
        QWidget* box = m_addOn->CreateWindow(1, nullptr);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->parentWidget(), c.parent);
        delete box;
    }
}

TEST_F(AboutAddOnTest, ExtensionsOfTheBoxOnly) {
    AboutIEditorExtensions* box = open();
    int status = 12345;
    EXPECT_EQ(m_addOn->GetEditorExtensions(box, &status), static_cast<IEditorExtensions_zel7a*>(box));
    EXPECT_EQ(status, 0);
    QWidget other;
    // A foreign widget and null both count as failures here, unlike NSAddOnFrame::extensionsOf,
    // which answers a foreign widget with null and status 0.
    for (QWidget* w : {&other, static_cast<QWidget*>(nullptr)}) {
        status = 12345;
        EXPECT_EQ(m_addOn->GetEditorExtensions(w, &status), nullptr);
        EXPECT_EQ(status, kAddOnStatusFailed);
    }
    delete box;
}

TEST_F(AboutAddOnTest, WindowKeepsNothingAndKnowsNoAddOn) {
    AboutIEditorExtensions* box = open();
    IEditorExtensions_zel7a* ext = box;
    // The value 42 must come back untouched: the call reports success yet writes nothing.
    QVariant data(42);
    EXPECT_EQ(ext->GetPrivateData(&data), 0);
    EXPECT_EQ(data, QVariant(42));
    EXPECT_EQ(ext->SetPrivateData(&data), 0);
    // Starts out non-null so that the null written on failure can be seen.
    IGenericEditorPluginInterface_zel7a* owner = m_addOn;
    EXPECT_EQ(ext->GetAddOn(&owner), 0x80000008L);
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(ext->GetAddOn(nullptr), 0x80000008L);
    EXPECT_EQ(ext->SetMemAPI(nullptr), 0);
    EXPECT_EQ(box->minimumSize(), QSize(655, 250));
    EXPECT_EQ(box->maximumSize(), QSize(655, 250));
    delete box;
}

TEST_F(AboutAddOnTest, AnyClickClosesAndDeletesTheBox) {
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        SCOPED_TRACE(int(button));
        QPointer<AboutIEditorExtensions> box = open();
        ASSERT_TRUE(box);
        bool clicked = false;
        // Queued before RunModal, which blocks in its own event loop; the press can only be
        // delivered from inside that loop. With the box as context object, a timer still pending
        // dies with the box, and its captured references are not used afterwards.
        QTimer::singleShot(0, box.data(), [&] {
            QWidget* shown = QApplication::activeModalWidget();
            EXPECT_EQ(shown, box.data());
            if (!shown)
                return;
            const QPointF at(300, 120);
            // Only a press is sent, without a release, so the press alone must close the box. It
            // goes straight to the widget and needs no real pointer.
            QMouseEvent press(QEvent::MouseButtonPress, at, shown->mapToGlobal(at), button, button,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(shown, &press);
            clicked = true;
        });
        // Should the box never show, nothing may hang.
        QTimer::singleShot(5000, box.data(), [&] { box->close(); });
        EXPECT_EQ(static_cast<IEditorExtensions_zel7a*>(box.data())->RunModal(), 0);
        EXPECT_TRUE(clicked);
        // Deletion on close is posted as a deferred delete, and no outer event loop runs here to
        // carry it out, so it is flushed by hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(box.isNull());
    }
}

TEST_F(AboutAddOnTest, PicturesLieWhereTheManifestCutsThem) {
    QStringList errors;
    const NSArtGen::Manifest manifest =
        NSArtGen::loadManifest(QStringLiteral(ZEL7A_ARTGEN_MANIFEST_DIR "/about_addon.txt"), &errors);
    // Stops on a manifest that did not load cleanly, since the rows looked up below would mean
    // nothing.
    ASSERT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    AboutIEditorExtensions* box = open();
    EXPECT_EQ(NSAddOnFrame::backgroundPixmap(box).size(), QSize(655, 250));
    const struct {
        QLabel* label;
        const char* image;
    } labels[] = {{box->VersionTextLabel, "about_zel7a_editor_name.png"},
                  {box->CopyrightTextLabel, "about_zel7a_build_num.png"}};
    for (const auto& l : labels) {
        SCOPED_TRACE(l.image);
        const NSArtGen::ImageRow* row = manifest.find(QLatin1String(l.image));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->param(QStringLiteral("of")), QStringLiteral("About_ZEL7A.png"));
        const QStringList at = row->param(QStringLiteral("at")).split(QLatin1Char(','));
        // The manifest gives the corner as "x,y" and the size as the row's frame: "12,30" with a
        // frame of 200 by 20 demands the geometry (12, 30, 200, 20). A missing number reads as 0.
        EXPECT_EQ(l.label->geometry(), QRect(QPoint(at.value(0).toInt(), at.value(1).toInt()), row->frame));
        // The label's own picture must be exactly as large as the label, so the cut-out covers it
        // without a gap.
        EXPECT_EQ(NSAddOnFrame::backgroundPixmap(l.label).size(), row->frame);
    }
    delete box;
}

} // namespace

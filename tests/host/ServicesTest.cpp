/*
 * Exercises the service interface that the host gives its add-ons, against a real host started on
 * a folder holding one stub add-on. The fixture builds a fresh host for each test, so windows
 * opened or fonts changed in one do not reach the next. Most calls return 0 for success and hand
 * their result back through an out-pointer, so the tests check the code and the pointer together.
 * Several reuse a pointer that is already set, to prove that a failed lookup clears it.
 */
#include "HostTestSupport.h"

#include "host/AddOnLoader.h"
#include "host/ClientServices.h"
#include "host/HostCodec.h"
#include "host/HostMainWindow.h"
#include "host/OnlineIndicator.h"
#include "host/WindowManager.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QCoreApplication>
#include <QStatusBar>

namespace {

class HostServices : public testing::Test {
protected:
    // The stub goes into the folder before the host starts, so that the loader finds it there.
    void SetUp() override {
        m_folder.addStub(QStringLiteral("stub"));
        m_host = std::make_unique<CEditorHost>(m_folder.options());
        m_host->start();
        m_services = m_host->services();
    }

    // Members are destroyed in reverse order, so the host goes before the folder it loaded from.
    // m_services is borrowed from the host and must not be used after it.
    AddOnFolder m_folder;
    std::unique_ptr<CEditorHost> m_host;
    IClientServices* m_services = nullptr;
};

TEST_F(HostServices, MainWindowObjectIsAChildOfTheMainWindow) {
    QObject* object = nullptr;
    EXPECT_EQ(m_services->GetMainWindow(&object), 0);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->parent(), m_host->mainWindow());
    EXPECT_EQ(m_services->GetMainWindow(nullptr), 0x80000008L);
}

TEST_F(HostServices, PlugInByClassGuid) {
    IGenericEditorPluginInterface_zel7a* plugIn = nullptr;
    EXPECT_EQ(m_services->GetPlugIn(stubClass(), &plugIn), 0);
    EXPECT_EQ(plugIn, m_host->loader()->addOns().front()->plugIn);
    // A random GUID matches no add-on. plugIn still holds the stub from the call above, so the
    // null below must come from this call.
    EXPECT_NE(m_services->GetPlugIn(QUuid::createUuid(), &plugIn), 0);
    EXPECT_EQ(plugIn, nullptr);
}

TEST_F(HostServices, OpenEditorForTheCallerToEmbed) {
    const CFUUIDBytes guid = NSHostIds::toBytes(stubClass());
    QWidget* editor = nullptr;
    // With 0 as the last argument the editor gets no workspace window and is left to the caller;
    // the next test passes 1 and finds it in one.
    EXPECT_EQ(m_services->OpenEditor(&guid, 1, &editor, 0, 0), 0);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(m_host->mainWindow()->workspace()->subWindowList().isEmpty());
    QWidget page;
    EXPECT_EQ(m_services->EmbedEditor(editor, &page, QPoint(0, 0), true), 0);
    EXPECT_EQ(editor->parentWidget(), &page);
    EXPECT_FALSE(editor->isHidden());
    EXPECT_EQ(m_services->EmbedEditor(nullptr, &page, QPoint(0, 0), true), 0x80000008L);
    // Deleting the editor first takes it out of page's children, so page's destructor does not
    // delete it again.
    delete editor;
}

TEST_F(HostServices, OpenEditorShowsItInTheWorkspaceAndCloseEditorWindowClosesIt) {
    const CFUUIDBytes guid = NSHostIds::toBytes(stubClass());
    QWidget* editor = nullptr;
    EXPECT_EQ(m_services->OpenEditor(&guid, 1, &editor, 0, 1), 0);
    ASSERT_NE(editor, nullptr);
    QWidget* holder = nullptr;
    EXPECT_EQ(m_services->GetActiveEditorWindow(&holder), 0);
    // The call gives the MDI frame around the editor, not the editor itself.
    EXPECT_EQ(holder, m_host->mainWindow()->workspace()->activeSubWindow());
    EXPECT_EQ(qobject_cast<QMdiSubWindow*>(holder)->widget(), editor);
    // Opening it again brings the same window (its entry allows one).
    QWidget* again = nullptr;
    EXPECT_EQ(m_services->OpenEditor(&guid, 1, &again, 0, 1), 0);
    EXPECT_EQ(again, editor);
    EXPECT_EQ(m_services->CloseEditorWindow(nullptr), 0);
    EXPECT_EQ(m_services->CloseEditorWindow(editor), 0);
    EXPECT_TRUE(m_host->windows()->openWindows().isEmpty());
}

TEST_F(HostServices, UnknownEditorGivesNoWindowAndSaysSo) {
    const CFUUIDBytes unknown =
        NSHostIds::toBytes(QUuid(QStringLiteral("0D1E5A11-0000-4000-8000-0000000000EE")));
    // A junk value that is never dereferenced: it shows that the failing call itself writes null.
    QWidget* editor = reinterpret_cast<QWidget*>(0x1);
    EXPECT_NE(m_services->OpenEditor(&unknown, 5, &editor, 0, 0), 0);
    EXPECT_EQ(editor, nullptr);
    // contains() is case sensitive, so the message must spell the GUID in upper case.
    EXPECT_TRUE(m_host->mainWindow()->statusBar()->currentMessage().contains(
        QLatin1String("0D1E5A11-0000-4000-8000-0000000000EE")));
    EXPECT_NE(m_services->OpenEditor(nullptr, 1, nullptr, 0, 1), 0);
}

TEST_F(HostServices, StatusBarComesBackInItsOwnLooksAfterAConsoleWarning) {
    CHostMainWindow* main = m_host->mainWindow();
    main->show();
    QStatusBar* bar = main->statusBar();
    auto* indicator = m_host->onlineIndicator();
    const QFont font = bar->font();
    const QColor text = bar->palette().color(QPalette::WindowText);
    const QFont indicatorFont = indicator->font();
    // What the console's warning window does: clear, hide, restyle, show...
    bar->clearMessage();
    bar->hide();
    QFont big = font;
    big.setPointSize(18);
    bar->setFont(big);
    QPalette red = bar->palette();
    red.setColor(QPalette::WindowText, QColor(247, 8, 33));
    bar->setPalette(red);
    bar->showMessage(QStringLiteral("Warning"));
    bar->show();
    // A font set on a widget normally passes to its children; the indicator must keep its own
    // while the bar is at 18 points.
    EXPECT_EQ(indicator->font(), indicatorFont);
    // ... and at the end: clear and hide.
    bar->clearMessage();
    bar->hide();
    // The looks are checked after events have run, so the bar may be restored from a queued event
    // rather than within hide().
    QCoreApplication::processEvents();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(indicator->isVisible());
    EXPECT_EQ(bar->font(), font);
    EXPECT_EQ(bar->palette().color(QPalette::WindowText), text);
    // Closing the main window leaves it closed.
    main->hide();
    // Hiding the window hides its bar too; running events gives any queued restore the chance to
    // show up.
    QCoreApplication::processEvents();
    EXPECT_FALSE(main->isVisible());
}

TEST_F(HostServices, FindsMenusByTitle) {
    QMenu* menu = nullptr;
    EXPECT_EQ(m_services->FindMenu(QStringLiteral("&File"), &menu), 0);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), QStringLiteral("&File"));
    EXPECT_NE(m_services->FindMenu(QStringLiteral("Effect Editor"), &menu), 0);
    EXPECT_EQ(menu, nullptr);
}

TEST_F(HostServices, CodecByItsClassAndACountedProgressContext) {
    IHostCodec* codec = m_services->GetCodec(&kHostCodecClassID);
    ASSERT_NE(codec, nullptr);
    quint32 id = 0;
    EXPECT_EQ(codec->Identifier(&id), 0);
    EXPECT_EQ(id, CHostCodec::kIdentifier);
    // A count of 0 shows that GetCodec handed over the only reference, so codec is dead from here
    // on.
    EXPECT_EQ(codec->Release(), 0);
    const CFUUIDBytes other = {};
    EXPECT_EQ(m_services->GetCodec(&other), nullptr);
    EXPECT_EQ(m_services->GetCodec(nullptr), nullptr);

    IUnknown* context = m_services->ProgressContext();
    ASSERT_NE(context, nullptr);
    // A result of 2 means the count stood at 1; the matching Release returns it there, and the
    // object lives on for the next call to give again.
    EXPECT_EQ(context->AddRef(), 2);
    EXPECT_EQ(context->Release(), 1);
    EXPECT_EQ(m_services->ProgressContext(), context);
}

} // namespace

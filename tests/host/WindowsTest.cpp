#include "HostTestSupport.h"

#include "host/AddOnLoader.h"
#include "host/ClientServices.h"
#include "host/HostMainWindow.h"
#include "host/HostMenus.h"
#include "host/WindowManager.h"

#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSettings>
#include <QTimer>

namespace {

class HostWindows : public testing::Test {
protected:
    void SetUp() override {
        m_stub = m_folder.addStub(QStringLiteral("stub"));
        m_host = std::make_unique<CEditorHost>(m_folder.options());
        m_host->start();
        // The stub first; the host's own editors follow it.
        ASSERT_FALSE(m_host->loader()->addOns().empty());
        ASSERT_EQ(m_host->loader()->addOns().front()->fileName, QStringLiteral("libzel7a_stub_addon.so"));
    }
    const WindowEntry& entry(int index) const {
        return m_host->loader()->addOns().front()->windows[index - 1];
    }
    QWidget* open(int index, bool activate = true) {
        long code = 0;
        QWidget* w = m_host->windows()->openEditor(stubClass(), index, activate, &code);
        EXPECT_EQ(code, 0);
        return w;
    }
    int openCount() const { return int(m_host->windows()->openWindows().size()); }

    AddOnFolder m_folder;
    QString m_stub;
    std::unique_ptr<CEditorHost> m_host;
};

TEST_F(HostWindows, OneWindowAtATimeWhereTheEntrySaysSo) {
    QWidget* first = open(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(open(1), first);
    EXPECT_EQ(first->property("calls").toStringList(), QStringList{QStringLiteral("SetMemAPI")});
    // Window 3 has flags 0: every opening makes another one.
    QWidget* a = open(3);
    QWidget* b = open(3);
    EXPECT_NE(a, b);
    EXPECT_EQ(openCount(), 3);
    EXPECT_EQ(m_host->mainWindow()->workspace()->subWindowList().size(), 3);
}

// A single window opened without activation is shown by its menu entry: placed in the workspace,
// or, when an add-on embedded it, with the window that holds it.
TEST_F(HostWindows, TheMenuEntryShowsAWindowOpenedWithoutActivation) {
    QMenu* windows = m_host->menus()->findMenu(QStringLiteral("Stub"));
    ASSERT_NE(windows, nullptr);
    QWidget* quiet = open(1, false);
    ASSERT_NE(quiet, nullptr);
    EXPECT_TRUE(m_host->mainWindow()->workspace()->subWindowList().isEmpty());
    windows->actions().first()->trigger();
    ASSERT_EQ(m_host->mainWindow()->workspace()->subWindowList().size(), 1);
    EXPECT_EQ(m_host->mainWindow()->workspace()->subWindowList().first()->widget(), quiet);

    m_host->windows()->closeWindow(quiet);
    QCoreApplication::processEvents();
    QWidget* embedded = open(1, false);
    ASSERT_NE(embedded, nullptr);
    QWidget holder;
    embedded->setParent(&holder);
    windows->actions().first()->trigger();
    EXPECT_TRUE(holder.isVisible());
    EXPECT_TRUE(embedded->isVisible());
    EXPECT_TRUE(m_host->mainWindow()->workspace()->subWindowList().isEmpty());
    embedded->setParent(nullptr);
    m_host->windows()->closeWindow(embedded);
}

TEST_F(HostWindows, MenuEntriesOpenWindowsAndRunDialogs) {
    QMenu* windows = m_host->menus()->findMenu(QStringLiteral("Stub"));
    ASSERT_NE(windows, nullptr);
    ASSERT_EQ(windows->actions().size(), 1);
    windows->actions().first()->trigger();
    EXPECT_EQ(openCount(), 1);

    // The window without a menu path is offered under Other Windows.
    QMenu* other = m_host->menus()->findMenu(QStringLiteral("Other Windows"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->actions().first()->text(), QStringLiteral("Stub Hidden"));

    QMenu* file = m_host->menus()->findMenu(QStringLiteral("&File"));
    ASSERT_NE(file, nullptr);
    QAction* dialogEntry = file->actions().first();
    EXPECT_EQ(dialogEntry->text(), QStringLiteral("Stub Dialog..."));
    QPointer<QDialog> dialog;
    QString seen;
    QTimer::singleShot(0, m_host.get(), [&] {
        dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog) {
            seen = dialog->objectName();
            dialog->reject();
        }
    });
    dialogEntry->trigger();
    EXPECT_EQ(seen, QStringLiteral("StubDialog"));
    // It deleted itself as it closed.
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(stubCalls(m_stub).endsWith(
        QLatin1String("CreateWindow 2;GetEditorExtensions;Dialog SetMemAPI;RunModal")));
    // A dialog is never kept in the workspace.
    EXPECT_EQ(openCount(), 1);
}

TEST_F(HostWindows, WindowThatIsNotReadyStaysOpen) {
    QWidget* window = open(1);
    window->setProperty("allowClose", false);
    EXPECT_FALSE(m_host->windows()->closeWindow(window));
    EXPECT_FALSE(m_host->mainWindow()->close());
    EXPECT_EQ(openCount(), 1);
    EXPECT_EQ(window->property("calls").toStringList().count(QStringLiteral("X_READY_FOR_CLOSE")), 2);

    window->setProperty("allowClose", true);
    EXPECT_TRUE(m_host->windows()->closeWindow(window));
    EXPECT_EQ(openCount(), 0);
    EXPECT_EQ(window->property("calls").toStringList().count(QStringLiteral("X_READY_FOR_CLOSE")), 3);
}

TEST_F(HostWindows, WorkspaceComesBackAfterARestart) {
    QWidget* window = open(1);
    window->setProperty("state", 7);
    auto* holder = qobject_cast<QMdiSubWindow*>(m_host->windows()->activeHolder());
    ASSERT_NE(holder, nullptr);
    holder->setGeometry(30, 40, 300, 200);
    ASSERT_TRUE(m_host->mainWindow()->close());
    ASSERT_TRUE(m_host->shutdown());
    // Closing the main window closed the windows once; the end asks nothing more.
    m_host.reset();

    AddOnFolder again;
    again.addStub(QStringLiteral("stub"));
    HostOptions options = again.options();
    options.settingsFile = m_folder.settingsFile();
    CEditorHost restarted(options);
    restarted.start();
    const QList<CWindowManager::OpenWindow> open = restarted.windows()->openWindows();
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0].index, 1);
    EXPECT_EQ(open[0].widget->property("state").toInt(), 7);
    // The state is given after the memory API, as the windows expect.
    EXPECT_EQ(open[0].widget->property("calls").toStringList(),
              (QStringList{QStringLiteral("SetMemAPI"), QStringLiteral("SetPrivateData")}));
    EXPECT_EQ(open[0].holder->geometry(), QRect(30, 40, 300, 200));
}

TEST_F(HostWindows, SavedWindowsOfUnknownAddOnsAreLeftOut) {
    WindowRecord unknown;
    unknown.classGuid = NSHostIds::toBytes(QUuid::createUuid());
    unknown.index = 1;
    WindowRecord dialog;
    dialog.classGuid = NSHostIds::toBytes(stubClass());
    dialog.index = 2;
    m_host->windows()->restoreState({unknown, dialog});
    EXPECT_EQ(openCount(), 0);
}

TEST_F(HostWindows, EditorFileCarriesTheWorkspace) {
    open(1)->setProperty("state", 11);
    QByteArray file;
    {
        QBuffer buffer(&file);
        buffer.open(QIODevice::WriteOnly);
        QDataStream out(&buffer);
        EXPECT_EQ(m_host->services()->SaveState(&out), 0);
    }
    m_host->windows()->closeAll();
    ASSERT_EQ(openCount(), 0);

    QDataStream in(file);
    EXPECT_EQ(m_host->services()->LoadState(&in), 0);
    EXPECT_TRUE(in.atEnd());
    // The windows open once the reader's work is done.
    EXPECT_EQ(openCount(), 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(openCount(), 1);
    EXPECT_EQ(m_host->windows()->openWindows()[0].widget->property("state").toInt(), 11);

    QByteArray shortened = file;
    shortened.chop(1);
    QDataStream cut(shortened);
    EXPECT_EQ(m_host->services()->LoadState(&cut), 0x80000008L);
    QByteArray damaged = file;
    damaged.replace(4, 4, "XXXX");
    QDataStream bad(damaged);
    EXPECT_EQ(m_host->services()->LoadState(&bad), 0x80000008L);
    QByteArray huge;
    QDataStream(&huge, QIODevice::WriteOnly) << quint32(0xFFFFFFF0);
    QDataStream tooLong(huge);
    EXPECT_EQ(m_host->services()->LoadState(&tooLong), 0x80000008L);
    QCoreApplication::processEvents();
    EXPECT_EQ(openCount(), 1);
}

} // namespace

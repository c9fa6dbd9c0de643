// The DCA/mute group window from the host's Windows menu: each entry opens
// the window on its tab, a page is filled with the host's assign editor the
// first time it is shown and never again, re-targeting and the workspace's
// tab work on the GUI thread, and a page is requested only when it changes.
#include "GroupWindowsHost.h"

#include "host/GroupAssignEditor.h"
#include "host/HostEditors.h"
#include "tests/support/hostserver/MarshallWakeUps.h"
#include "widgets/controls/CKNTabWidget_zel7a.h"

#include <QStackedWidget>
#include <QTest>
#include <thread>

namespace group_windows_test {
namespace {

const QString kMenu = QStringLiteral("DCA/Mute Group");

class DcaMuteWindow : public GroupWindowsHost {
protected:
    void openEntry(const QString& entry) {
        choose(kMenu, entry);
        window = openWindow(kDcaMuteClass).widget;
        ASSERT_NE(window, nullptr);
        extensions = openWindow(kDcaMuteClass).extensions;
        ASSERT_NE(extensions, nullptr);
        tabs = window->findChild<CKNTabWidget_zel7a*>(QStringLiteral("cOrlanDcaMuteTabWidget"));
        ASSERT_NE(tabs, nullptr);
        stack = window->findChild<QStackedWidget*>(QStringLiteral("widgetStack1"));
        ASSERT_NE(stack, nullptr);
    }
    int tab() const {
        QVariant out;
        EXPECT_EQ(extensions->GetPrivateData(&out), 0);
        return out.toInt();
    }
    // The host's assign editors of that class and where they are.
    QList<QWidget*> editors(const QUuid& classGuid) const {
        QList<QWidget*> found;
        for (const CWindowManager::OpenWindow& w : openWindows(classGuid))
            found.append(w.widget);
        return found;
    }
    QWidget* page(const char* name) const { return window->findChild<QWidget*>(QLatin1String(name)); }
    QString shownTitle() const { return tabs->tabBar()->labels().value(tabs->tabId()); }

    QPointer<QWidget> window;
    IEditorExtensions_zel7a* extensions = nullptr;
    CKNTabWidget_zel7a* tabs = nullptr;
    QStackedWidget* stack = nullptr;
};

TEST_F(DcaMuteWindow, MuteEntryOpensOnItsTabWithTheMuteEditorEmbedded) {
    goOnline();
    openEntry(QStringLiteral("Mute Group Assign"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("DCA/Mute Group"));
    EXPECT_GE(window->width(), 666);
    EXPECT_GE(window->height(), 598);
    EXPECT_EQ(window->minimumSize(), QSize(578, 598));
    EXPECT_EQ(tabs->tabBar()->labels(),
              QStringList({QStringLiteral("DCA GROUP ASSIGN"), QStringLiteral("MUTE GROUP ASSIGN")}));

    ASSERT_TRUE(waitUntil([&] { return !editors(NSHostEditors::kMuteAssignClass).isEmpty(); }));
    runFor(50);
    EXPECT_EQ(shownTitle(), QStringLiteral("MUTE GROUP ASSIGN"));
    EXPECT_EQ(tab(), 1);
    EXPECT_EQ(stack->currentWidget(), page("page2"));
    const QList<QWidget*> mute = editors(NSHostEditors::kMuteAssignClass);
    ASSERT_EQ(mute.size(), 1);
    EXPECT_EQ(mute[0]->parentWidget(), page("page2"));
    EXPECT_TRUE(mute[0]->isVisible());
    // The editor is bound: it shows the console's mute groups as they change.
    auto* grid = qobject_cast<CGroupAssignEditor*>(mute[0]);
    ASSERT_NE(grid, nullptr);
    EXPECT_GT(grid->rows(), 0);
    // The DCA page stays empty until it is shown.
    EXPECT_TRUE(editors(NSHostEditors::kDcaAssignClass).isEmpty());
}

TEST_F(DcaMuteWindow, RetargetingShowsTheDcaPageAndFillsItOnce) {
    openEntry(QStringLiteral("Mute Group Assign"));
    ASSERT_TRUE(waitUntil([&] { return tab() == 1 && !editors(NSHostEditors::kMuteAssignClass).isEmpty(); }));
    IGenericEditorPluginInterface_zel7a* addOn = plugIn(kDcaMuteClass);
    ASSERT_NE(addOn, nullptr);

    EXPECT_EQ(addOn->SetWindowUnit(window, 1), 0);
    ASSERT_TRUE(waitUntil([&] { return tab() == 0 && !editors(NSHostEditors::kDcaAssignClass).isEmpty(); }));
    EXPECT_EQ(shownTitle(), QStringLiteral("DCA GROUP ASSIGN"));
    EXPECT_EQ(stack->currentWidget(), page("page1"));
    QWidget* dca = editors(NSHostEditors::kDcaAssignClass).value(0);
    EXPECT_EQ(dca->parentWidget(), page("page1"));

    // Back and forth: each page keeps the editor it got.
    const QVariant mutePage(1);
    EXPECT_EQ(extensions->SetPrivateData(&mutePage), 0);
    EXPECT_EQ(tab(), 1);
    EXPECT_EQ(addOn->SetWindowUnit(window, 1), 0);
    EXPECT_EQ(addOn->SetWindowUnit(window, 1), 0);
    ASSERT_TRUE(waitUntil([&] { return tab() == 0; }));
    runFor(50);
    EXPECT_EQ(editors(NSHostEditors::kDcaAssignClass), QList<QWidget*>({dca}));
    EXPECT_EQ(editors(NSHostEditors::kMuteAssignClass).size(), 1);
    EXPECT_EQ(page("page1")->findChildren<CGroupAssignEditor*>().size(), 1);
    EXPECT_EQ(page("page2")->findChildren<CGroupAssignEditor*>().size(), 1);

    // From another thread the same happens on the GUI thread.
    std::thread other([&] {
        EXPECT_EQ(addOn->SetWindowUnit(window, 2), 0);
        const QVariant dcaPage(0);
        EXPECT_EQ(extensions->SetPrivateData(&dcaPage), 0);
        EXPECT_EQ(addOn->SetWindowUnit(window, 2), 0);
    });
    other.join();
    EXPECT_EQ(tab(), 0);
    ASSERT_TRUE(waitUntil([&] { return tab() == 1; }));
    runFor(50);
    EXPECT_EQ(tab(), 1);
    EXPECT_EQ(stack->currentWidget(), page("page2"));
    EXPECT_EQ(editors(NSHostEditors::kMuteAssignClass).size(), 1);
}

TEST_F(DcaMuteWindow, PrivateDataIsTheTab) {
    openEntry(QStringLiteral("DCA Group Assign"));
    ASSERT_TRUE(waitUntil([&] { return tab() == 0; }));

    const QVariant mutePage(1);
    EXPECT_EQ(extensions->SetPrivateData(&mutePage), 0);
    EXPECT_EQ(tab(), 1);
    EXPECT_EQ(stack->currentWidget(), page("page2"));
    // The page is filled once the event loop runs.
    EXPECT_TRUE(waitUntil([&] { return !editors(NSHostEditors::kMuteAssignClass).isEmpty(); }));

    // Nothing that is no tab switches anything.
    const QVariant refused[] = {QVariant(2), QVariant(-1), QVariant(QStringLiteral("mute"))};
    for (const QVariant& in : refused) {
        SCOPED_TRACE(in.toString().toStdString());
        EXPECT_EQ(extensions->SetPrivateData(&in), qint64(kAddOnFailed));
        EXPECT_EQ(tab(), 1);
    }
    EXPECT_EQ(extensions->SetPrivateData(nullptr), qint64(kAddOnFailed));
    EXPECT_EQ(extensions->GetPrivateData(nullptr), qint64(kAddOnFailed));
    EXPECT_EQ(tab(), 1);
}

TEST_F(DcaMuteWindow, AClickOnATabRequestsItsPageOnce) {
    openEntry(QStringLiteral("DCA Group Assign"));
    ASSERT_TRUE(waitUntil([&] { return tab() == 0 && !editors(NSHostEditors::kDcaAssignClass).isEmpty(); }));
    runFor(50);
    window->window()->show();

    MarshallWakeUps posted;
    const QRect muteTab = tabs->tabBar()->tabRect(1);
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, muteTab.center());
    ASSERT_TRUE(waitUntil([&] { return !editors(NSHostEditors::kMuteAssignClass).isEmpty(); }));
    runFor(100);
    EXPECT_EQ(tab(), 1);
    EXPECT_EQ(posted.count, 1);

    // The tab that is shown already asks for nothing.
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, muteTab.center());
    runFor(100);
    EXPECT_EQ(posted.count, 1);
    EXPECT_EQ(editors(NSHostEditors::kMuteAssignClass).size(), 1);
}

TEST_F(DcaMuteWindow, APendingRequestForAClosedWindowDoesNothing) {
    IGenericEditorPluginInterface_zel7a* addOn = plugIn(kDcaMuteClass);
    ASSERT_NE(addOn, nullptr);
    int status = -1;
    QPointer<QWidget> made = addOn->CreateWindow(2, &status);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(status, 0);
    // Deleted before the event loop delivers the page request it posted.
    delete made.data();
    runFor(100);
    EXPECT_TRUE(editors(NSHostEditors::kMuteAssignClass).isEmpty());
}

// A saved workspace brings the window back on its saved tab: the page request the mute entry's
// window posts as it is made comes after the tab is restored and gives way to it, so the DCA page
// is shown and filled and the mute page is left empty.
TEST_F(DcaMuteWindow, ARestoredTabWinsOverThePageTheEntryAskedFor) {
    goOnline();
    WindowRecord mute;
    mute.classGuid = NSHostIds::toBytes(kDcaMuteClass);
    mute.index = 2;
    mute.privateData = 0;
    host->windows()->restoreState({mute});
    window = openWindow(kDcaMuteClass).widget;
    ASSERT_NE(window, nullptr);
    extensions = openWindow(kDcaMuteClass).extensions;
    tabs = window->findChild<CKNTabWidget_zel7a*>(QStringLiteral("cOrlanDcaMuteTabWidget"));
    stack = window->findChild<QStackedWidget*>(QStringLiteral("widgetStack1"));
    ASSERT_TRUE(extensions && tabs && stack);
    ASSERT_TRUE(waitUntil([&] { return !editors(NSHostEditors::kDcaAssignClass).isEmpty(); }));
    runFor(200);
    EXPECT_EQ(tab(), 0);
    EXPECT_EQ(shownTitle(), QStringLiteral("DCA GROUP ASSIGN"));
    EXPECT_EQ(stack->currentWidget(), page("page1"));
    EXPECT_EQ(editors(NSHostEditors::kDcaAssignClass).value(0)->parentWidget(), page("page1"));
    EXPECT_TRUE(editors(NSHostEditors::kMuteAssignClass).isEmpty());

    // The entry asked for afterwards still shows its page.
    choose(kMenu, QStringLiteral("Mute Group Assign"));
    ASSERT_TRUE(waitUntil([&] { return tab() == 1 && !editors(NSHostEditors::kMuteAssignClass).isEmpty(); }));
    EXPECT_EQ(openWindows(kDcaMuteClass).size(), 1);
}

TEST_F(DcaMuteWindow, DescriptorsAndStatusCodes) {
    IGenericEditorPluginInterface_zel7a* addOn = plugIn(kDcaMuteClass);
    ASSERT_NE(addOn, nullptr);
    int status = -1;
    EXPECT_EQ(addOn->GetWindowCount(&status), 2);
    EXPECT_EQ(status, 0);
    // The add-on hooks nothing into the host's menus and says so.
    EXPECT_EQ(addOn->HookHostMenus(0), 0);
    EXPECT_EQ(addOn->HookHostMenus(1), 0);
    const struct {
        int index;
        const char* title;
        const char* shortcut;
        const char* menuPath;
    } rows[] = {
        {1, "DCA/Mute Group -DCA Group Assign", "Ctrl+Alt+1", "&Windows[/]DCA/Mute Group[/]DCA Group Assign"},
        {2, "DCA/Mute Group -Mute Group Assign", nullptr, "&Windows[/]DCA/Mute Group[/]Mute Group Assign"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.index);
        EditorWindowDescriptor* d = addOn->GetWindowDescriptor(row.index, &status);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(NSHostIds::toUuid(d->classGuid), kDcaMuteClass);
        EXPECT_EQ(*d->title, QLatin1String(row.title));
        if (row.shortcut) {
            ASSERT_NE(d->shortcut, nullptr);
            EXPECT_EQ(*d->shortcut, QKeySequence(QLatin1String(row.shortcut)));
        } else {
            EXPECT_EQ(d->shortcut, nullptr);
        }
        EXPECT_EQ(*d->menuPath, QLatin1String(row.menuPath));
        EXPECT_EQ(d->order, 300);
        EXPECT_EQ(d->id, 1100 + row.index);
        EXPECT_EQ(d->unit, 1);
        EXPECT_EQ(d->flags, 1);
        EXPECT_STREQ(d->tag, "DCA_MUTE");
        EXPECT_EQ(addOn->FreeWindowDescriptor(d), 0);
    }
    for (const int index : {0, 3}) {
        SCOPED_TRACE(index);
        status = 0;
        EXPECT_EQ(addOn->GetWindowDescriptor(index, &status), nullptr);
        EXPECT_EQ(status, kAddOnStatusFailed);
        status = 0;
        EXPECT_EQ(addOn->CreateWindow(index, &status), nullptr);
        EXPECT_EQ(status, kAddOnStatusFailed);
    }
    // Re-targeting takes only its own windows.
    QWidget stranger;
    EXPECT_EQ(addOn->SetWindowUnit(nullptr, 1), qint64(kAddOnFailed));
    EXPECT_EQ(addOn->SetWindowUnit(&stranger, 1), qint64(kAddOnFailed));
}

TEST_F(DcaMuteWindow, Screenshot) {
    goOnline();
    openEntry(QStringLiteral("Mute Group Assign"));
    ASSERT_TRUE(waitUntil([&] { return tab() == 1 && !editors(NSHostEditors::kMuteAssignClass).isEmpty(); }));
    runFor(100);
    EXPECT_TRUE(window->grab().save(artefact(screenshotName(QStringLiteral("dca_mute_window_mute")))));
    const QVariant dcaPage(0);
    EXPECT_EQ(extensions->SetPrivateData(&dcaPage), 0);
    ASSERT_TRUE(waitUntil([&] { return !editors(NSHostEditors::kDcaAssignClass).isEmpty(); }));
    runFor(100);
    EXPECT_TRUE(window->grab().save(artefact(screenshotName(QStringLiteral("dca_mute_window_dca")))));
}

} // namespace
} // namespace group_windows_test

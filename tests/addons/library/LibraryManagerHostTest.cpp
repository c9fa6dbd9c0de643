// The library manager as the user reaches it: the host with the console library, the manager
// add-on and the library-template add-on whose windows its tabs embed, the console peer as the
// console. Entries of the Windows menu and the library buttons' requests switch one window;
// each tab embeds its library window once; the tab is kept with the workspace; closing warns
// about unsaved library files, and quitting asks the embedded windows first.

#include "host/AddOnLoader.h"
#include "host/ClientServices.h"
#include "host/DocumentMenu.h"
#include "host/HostMenus.h"
#include "host/EditorHost.h"
#include "host/WindowManager.h"
#include "memapi/IMemAPI.h"
#include "memapi/host/EditorPluginInterfaces.h"
#include "tests/addons/support/QueuedPrompts.h"
#include "tests/host/ConsoleHostSupport.h"
#include "widgets/controls/CKNTabWidget_zel7a.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/CListWidge_zel7a.h"

#include <QAbstractButton>
#include <QFile>
#include <QLibrary>
#include <QMdiSubWindow>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using console_host::ConsoleHostFixture;

namespace {

// The two classes tell the windows in the host's open-window list apart: the manager itself and
// the library windows, embedded or standing alone. The counts the tests make rest on this split.
const QUuid kManagerClass(QStringLiteral("{2180E9EA-0D61-4604-BE33-6FCC71E6F521}"));
const QUuid kLibTemplateClass(QStringLiteral("{8FF5A98A-6E8D-4BBD-B919-CEF6DB362535}"));

// The tabs: title, library kind shown, page name.
struct TabRow {
    // The row's position is the tab number counted from 0, while the kind numbers the library in
    // the memory API, so the two must not be mixed: COMP is tab 3 but kind 8. The page is an
    // object name that embedded() looks up letter for letter, so a string here has to match the
    // name the window really uses.
    const char* title;
    int kind;
    const char* page;
};
// The rows stand in the order of the manager's tabs and of kEntries below. Window n of the add-on
// belongs to row n - 1: window 8 is row 7, OUTPUT PATCH, kind 2.
const TabRow kTabs[] = {
    {"INPUT CH", 3, "page_InputChan"},
    {"OUTPUT CH", 4, "page_OutputChan"},
    {"GATE", 7, "page_Gate"},
    {"COMP", 8, "page_Comp"},
    {"INPUT EQ", 5, "page_InputEq"},
    {"OUTPUT EQ", 6, "page_OutputEq"},
    {"INPUT PATCH", 1, "page_InputPatch"},
    {"OUTPUT PATCH", 2, "pae_OutputPatch"},
    {"EFFECT", 10, "page_Effect"},
    {"GEQ", 9, "page_Geq"},
    {"HA", 11, "page_Ha"},
};
const char* const kEntries[] = {
    "Input CH Library", "Output CH Library", "Gate Library",        "Comp Library",
    "Input EQ Library", "Output EQ Library", "Input Patch Library", "Output Patch Library",
    "Effect Library",   "GEQ Library",       "HA Library"};

// Each test gets a running host with both add-ons, a console peer and scripted answers in place of
// message boxes. The helpers look the manager up again through the host on every call, so they
// keep working after it was closed and reopened or the host was restarted.
class LibraryManagerHost : public ConsoleHostFixture {
protected:
    void SetUp() override {
        ConsoleHostFixture::SetUp();
        m_manager = m_folder.add(QStringLiteral(ZEL7A_LIBRARY_ADDON));
        ASSERT_FALSE(m_manager.isEmpty());
        ASSERT_FALSE(m_folder.add(QStringLiteral(ZEL7A_LIBTEMPLATE_ADDON)).isEmpty());
        // The scripted prompts go in before the host starts, so a question raised during start-up
        // already reaches them. The former ones are kept for TearDown.
        m_previous = NS_Utilities::setUserPrompts(&prompts);
        peer = makePeer(0, true);
        start();
    }
    void TearDown() override {
        // Files a test left modified may raise questions during shutdown that no queued answer
        // covers; the fallback lets them go so that shutdown can succeed.
        prompts.fallback = QMessageBox::Discard;
        if (host) {
            EXPECT_TRUE(host->shutdown());
        }
        // The host goes before the peer it talks to, and the former prompts come back last, so
        // nothing asks through the fixture's own prompts once they are gone.
        host.reset();
        peer.reset();
        NS_Utilities::setUserPrompts(m_previous);
    }
    // With restore set, the host comes up with the workspace of the run before; the first test
    // uses this to find its tab again. The size leaves room for a manager that must be at least
    // 870 by 600.
    void start(bool restore = false) {
        host = makeHost(restore);
        ASSERT_NE(host->memAPI(), nullptr);
        host->mainWindow()->resize(1100, 800);
        host->mainWindow()->show();
    }
    // Finds an entry by its exact text in the Library submenu. The result is null when the submenu
    // or the text is missing.
    QAction* entry(const char* name) const {
        QMenu* library = host->menus()->findMenu(QStringLiteral("Library"));
        if (!library)
            return nullptr;
        for (QAction* a : library->actions())
            if (a->text() == QLatin1String(name))
                return a;
        return nullptr;
    }
    QList<CWindowManager::OpenWindow> windowsOf(const QUuid& classGuid) const {
        QList<CWindowManager::OpenWindow> found;
        // An entry of the list can outlive its widget, so one whose widget is gone does not count
        // as an open window.
        for (const CWindowManager::OpenWindow& w : host->windows()->openWindows())
            if (w.classGuid == classGuid && w.widget)
                found.append(w);
        return found;
    }
    // Null while no manager is open. When several are, the first one is taken, which is why the
    // tests check the count of windows separately.
    QWidget* manager() const {
        const QList<CWindowManager::OpenWindow> open = windowsOf(kManagerClass);
        return open.isEmpty() ? nullptr : open.first().widget.data();
    }
    IEditorExtensions_zel7a* managerExtensions() const {
        const QList<CWindowManager::OpenWindow> open = windowsOf(kManagerClass);
        return open.isEmpty() ? nullptr : open.first().extensions;
    }
    static CKNTabWidget_zel7a* tabs(QWidget* w) {
        return w->findChild<CKNTabWidget_zel7a*>(QStringLiteral("libTab"));
    }
    // Reads the tab through the same private data the workspace stores. A manager must be open,
    // because its extensions are used without a check. The value is -1 as long as the window has
    // no page.
    int tab() const {
        QVariant out;
        EXPECT_EQ(managerExtensions()->GetPrivateData(&out), 0);
        return out.toInt();
    }
    // The library window on a tab's page, if there is one.
    QWidget* embedded(int tab) const {
        // A manager must be open and the tab must be a row of kTabs. Only direct children of the
        // page count, and the answer is null for two windows as well as for none, so a page that
        // embedded its library twice fails every showsTab() on it.
        QWidget* page = manager()->findChild<QWidget*>(QLatin1String(kTabs[tab].page));
        const QList<QWidget*> found =
            page ? page->findChildren<QWidget*>(QStringLiteral("Library list window"),
                                                Qt::FindDirectChildrenOnly)
                 : QList<QWidget*>();
        return found.size() == 1 ? found.first() : nullptr;
    }
    // Waits until the manager shows tab t with its library window embedded and raised.
    bool showsTab(int t) const {
        // Tab changes are posted, so the state is polled. The private data, the tab widget and the
        // page stack must all agree.
        return waitUntil([&] {
            QWidget* w = manager();
            // The order matters: tab() and embedded() both use the manager without a check, so the
            // null test has to come first.
            if (!w || tab() != t || tabs(w)->tabId() != t || !embedded(t))
                return false;
            auto* stack = w->findChild<QStackedWidget*>(QStringLiteral("libStack"));
            return stack->currentWidget() == embedded(t)->parentWidget();
        });
    }
    static CListWidge_zel7a* fileList(QWidget* w) {
        return w->findChild<CListWidge_zel7a*>(QStringLiteral("cListFile"));
    }
    // A preset of the console pane dropped into a file row: the file is modified.
    static void modifyFile(QWidget* library) {
        // The console pane's first row must hold a record, otherwise the assertion leaves this
        // helper and the file stays as it was. The tests confirm the effect with fileDirty() where
        // they depend on it.
        QByteArray preset;
        ASSERT_TRUE(library->findChild<CListWidge_zel7a*>(QStringLiteral("cListInternal"))
                        ->row(0)
                        ->getLibBuffer(preset));
        CListWidge_zel7a* file = fileList(library);
        file->rowOfSlot(file->row(0)->slotNumber())->setLibBuffer(preset);
    }
    static QString fileName(QWidget* w) {
        return w->findChild<CLabelDisplay_zel7a*>(QStringLiteral("lblDisplay"))->text();
    }
    // The record of every row of a list that holds one, by entry.
    static QMap<int, QByteArray> records(CListWidge_zel7a* list) {
        // Keyed by slot number and holding the full bytes, two results are equal only if the same
        // entries hold the same data. Rows that give no record or an empty one are left out, so
        // size() is the number of filled entries.
        QMap<int, QByteArray> out;
        for (int i = 0; i < list->rowCount(); ++i) {
            QByteArray bytes;
            if (list->row(i)->getLibBuffer(bytes) && !bytes.isEmpty())
                out.insert(list->row(i)->slotNumber(), bytes);
        }
        return out;
    }
    // Takes the library kind, not the tab: COMP is asked for with 8, not 3. The answer comes from
    // the memory API, so it is available even when no window shows the file.
    bool fileDirty(int kind) const {
        return host->memAPI()->MAPI_extension(nullptr)->MAPI_libraryFileDirty(unsigned(kind), nullptr);
    }

    // Holds the queued answers and file paths, and records the text and buttons of each box that
    // was shown. Tests clear the recorded boxes before a step so that they see that step's
    // questions alone.
    test_support::QueuedPrompts prompts;
    QTemporaryDir files;
    QString m_manager;
    NS_Utilities::IUserPrompts* m_previous = nullptr;
    // Declared before the host, so the peer also outlives it when members are destroyed in reverse
    // order.
    std::unique_ptr<console_peer::ConsolePeer> peer;
    std::unique_ptr<CEditorHost> host;
};

TEST_F(LibraryManagerHost, EntriesAndLibraryButtonsSwitchOneWindowAndEachTabEmbedsOnce) {
    ASSERT_TRUE(console_host::takePeerPorts(*host, *peer));
    QAction* input = entry("Input CH Library");
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_4));
    input->trigger();
    ASSERT_TRUE(showsTab(0));
    // Kept to prove later that the other entries and the library button switch this same window
    // instead of opening another.
    QWidget* w = manager();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Library"));
    EXPECT_EQ(w->objectName(), QStringLiteral("Library Window"));
    EXPECT_EQ(w->minimumSize(), QSize(870, 290));
    EXPECT_GE(w->width(), 870);
    EXPECT_GE(w->height(), 600);
    EXPECT_EQ(tabs(w)->tabBar()->labels().value(0), QStringLiteral("INPUT CH"));
    EXPECT_EQ(fileList(embedded(0))->contentType(), 3);
    // A library window is opened when its tab is first shown, not for all eleven at once. The
    // count therefore follows the tabs visited: 1 here, 3 after GEQ and OUTPUT PATCH, 4 after HA.
    EXPECT_EQ(windowsOf(kLibTemplateClass).size(), 1);

    entry("GEQ Library")->trigger();
    ASSERT_TRUE(showsTab(9));
    EXPECT_EQ(manager(), w);
    EXPECT_EQ(fileList(embedded(9))->contentType(), 9);

    // A library button asks for entry 8 with activation.
    const CFUUIDBytes managerClass = NSHostIds::toBytes(kManagerClass);
    // Entries count from 1 and tabs from 0, so entry 8 must end on tab 7, whose library is of kind
    // 2. The call hands back the window already open.
    QWidget* opened = nullptr;
    EXPECT_EQ(host->services()->OpenEditor(&managerClass, 8, &opened, 0, 1), 0);
    EXPECT_EQ(opened, w);
    ASSERT_TRUE(showsTab(7));
    EXPECT_EQ(fileList(embedded(7))->contentType(), 2);

    // Back to tabs already shown: their windows stay, nothing more is opened.
    QPointer<QWidget> inputWindow = embedded(0);
    input->trigger();
    ASSERT_TRUE(showsTab(0));
    entry("GEQ Library")->trigger();
    ASSERT_TRUE(showsTab(9));
    EXPECT_EQ(embedded(0), inputWindow.data());
    EXPECT_EQ(windowsOf(kManagerClass).size(), 1);
    EXPECT_EQ(windowsOf(kLibTemplateClass).size(), 3);

    // The user clicks the HA tab.
    CKNTabBar* bar = tabs(w)->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(10).center());
    ASSERT_TRUE(showsTab(10));
    EXPECT_EQ(fileList(embedded(10))->contentType(), 11);

    // A stored tab the manager has no page for is taken as it stands: it becomes the current
    // tab, with no page and no window opened for it.
    IEditorExtensions_zel7a* extensions = managerExtensions();
    // 42 lies beyond the rows of kTabs, so showsTab() cannot be used for it and the tab number is
    // polled alone.
    const QVariant stored(42);
    EXPECT_EQ(extensions->SetPrivateData(&stored), 0);
    EXPECT_TRUE(waitUntil([&] { return tab() == 42; })) << tab();
    EXPECT_EQ(windowsOf(kLibTemplateClass).size(), 4);
    // A null value is refused with an error code. Going back to tab 10 afterwards reuses its
    // window, so the count stays at 4.
    EXPECT_EQ(extensions->SetPrivateData(nullptr), qint64(kAddOnFailed));
    const QVariant ha(10);
    EXPECT_EQ(extensions->SetPrivateData(&ha), 0);
    ASSERT_TRUE(showsTab(10));
    EXPECT_EQ(windowsOf(kLibTemplateClass).size(), 4);
    EXPECT_TRUE(prompts.boxes.isEmpty()) << prompts.boxes.join(QLatin1Char('\n')).toStdString();

    // The workspace keeps the tab: the editor started again shows HA.
    ASSERT_TRUE(host->shutdown());
    host.reset();
    start(true);
    ASSERT_TRUE(showsTab(10));
    EXPECT_EQ(windowsOf(kManagerClass).size(), 1);
    EXPECT_EQ(windowsOf(kLibTemplateClass).size(), 1);
    // The event loop runs on for a while, so that a request still waiting in it could not change
    // the restored tab unnoticed.
    console_host::runFor(50);
    EXPECT_EQ(tab(), 10);
}

TEST_F(LibraryManagerHost, TheAddOnDescribesElevenEntriesAndAnswersForItsOwnWindowsOnly) {
    // The add-on is loaded straight from its library file and driven through its interface, to
    // check what it answers by itself.
    QLibrary library(m_manager);
    auto factory = reinterpret_cast<zel7a_factory_fn>(library.resolve(kAddOnFactorySymbol));
    ASSERT_NE(factory, nullptr);
    IUnknown* unknown = factory();
    void* out = nullptr;
    ASSERT_EQ(unknown->QueryInterface(kEditorPluginInterfaceID, &out), 0);
    // QueryInterface() took a reference of its own for the second pointer, so the first can be
    // given back at once. The matching Release() of the add-on is at the end of the test.
    unknown->Release();
    auto* addOn = static_cast<IGenericEditorPluginInterface_zel7a*>(out);
    // Starts at a value that is not success, so the zero checked next must have been written by
    // the call.
    int status = -1;
    EXPECT_EQ(addOn->GetWindowCount(&status), 11);
    EXPECT_EQ(status, 0);
    // Windows count from 1, and window n goes with kEntries[n - 1] and id 400 + n, which gives 401
    // to 411. Window 1 alone carries the shortcut and flags of 3.
    for (int n = 1; n <= 11; ++n) {
        SCOPED_TRACE(n);
        EditorWindowDescriptor* d = addOn->GetWindowDescriptor(n, &status);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(NSHostIds::toUuid(d->classGuid), kManagerClass);
        ASSERT_NE(d->title, nullptr);
        EXPECT_EQ(*d->title, QStringLiteral("Library"));
        ASSERT_NE(d->menuPath, nullptr);
        EXPECT_EQ(*d->menuPath, QStringLiteral("&Windows[/]Library[/]") + QLatin1String(kEntries[n - 1]));
        if (n == 1) {
            ASSERT_NE(d->shortcut, nullptr);
            EXPECT_EQ(*d->shortcut, QKeySequence(QStringLiteral("Ctrl+4")));
        } else {
            EXPECT_TRUE(!d->shortcut || d->shortcut->isEmpty());
        }
        EXPECT_EQ(d->order, 300);
        EXPECT_EQ(d->id, 400 + n);
        EXPECT_EQ(d->flags, n == 1 ? 3 : 1);
        EXPECT_EQ(QByteArray(d->tag, 8), QByteArray("LIBRARY_"));
        EXPECT_EQ(d->unit, 1);
        EXPECT_EQ(d->plugIn, nullptr);
        EXPECT_EQ(d->plugInIndex, 0);
        // Each descriptor handed out goes back to the add-on that made it.
        EXPECT_EQ(addOn->FreeWindowDescriptor(d), 0);
    }
    // The nearest numbers on either side of the valid range 1 to 11.
    for (int n : {0, 12}) {
        EXPECT_EQ(addOn->GetWindowDescriptor(n, &status), nullptr);
        EXPECT_EQ(status, kAddOnStatusFailed);
        EXPECT_EQ(addOn->CreateWindow(n, &status), nullptr);
        EXPECT_EQ(status, kAddOnStatusFailed);
    }
    EXPECT_EQ(addOn->HookHostMenus(0), kAddOnNotImplemented);
    QWidget other;
    // A foreign widget is no error for GetEditorExtensions(): the result is null but the status is
    // 0, so callers must test the pointer. SetWindowUnit() does report a failure for the same
    // widget.
    status = -1;
    EXPECT_EQ(addOn->GetEditorExtensions(&other, &status), nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(addOn->SetWindowUnit(&other, 1), kAddOnFailed);
    EXPECT_EQ(addOn->SetWindowUnit(nullptr, 1), kAddOnFailed);

    // A window made without a host: no page yet, and no host to open one with.
    QPointer<QWidget> w = addOn->CreateWindow(4, &status);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(status, 0);
    IEditorExtensions_zel7a* extensions = addOn->GetEditorExtensions(w, &status);
    ASSERT_NE(extensions, nullptr);
    QVariant tab;
    EXPECT_EQ(extensions->GetPrivateData(&tab), 0);
    EXPECT_EQ(tab.toInt(), -1);
    EXPECT_EQ(extensions->GetPrivateData(nullptr), kAddOnFailed);
    EXPECT_EQ(extensions->RunModal(), kAddOnNotImplemented);
    IGenericEditorPluginInterface_zel7a* owner = nullptr;
    EXPECT_EQ(extensions->GetAddOn(&owner), 0);
    EXPECT_EQ(owner, addOn);
    // The window is deleted while the add-on that made it is still held.
    delete w.data();
    addOn->Release();
}

TEST_F(LibraryManagerHost, SetWindowUnitShowsTabUnitMinusOneAndTabZeroOutsideTheEntries) {
    entry("Gate Library")->trigger();
    ASSERT_TRUE(showsTab(2));
    // The pointer is borrowed from the host's loader, so it is not released here, unlike the one a
    // factory call returns.
    IGenericEditorPluginInterface_zel7a* addOn = host->loader()->findByClass(kManagerClass)->plugIn;
    struct Case {
        int unit;
        int tab;
    };
    // Each unit outside 1 to 11 follows a case that leaves another tab showing: 0 comes after tab
    // 4 and 12 after tab 5. Falling back to tab 0 is thus a visible change and not a request that
    // was ignored.
    for (const Case c : {Case{5, 4}, Case{0, 0}, Case{6, 5}, Case{12, 0}, Case{11, 10}}) {
        SCOPED_TRACE(c.unit);
        EXPECT_EQ(addOn->SetWindowUnit(manager(), c.unit), 0);
        // Posted: nothing changes within the call.
        ASSERT_TRUE(showsTab(c.tab));
    }
    // The input-EQ page holds template window 6, the library of kind 5.
    EXPECT_EQ(fileList(embedded(4))->contentType(), 5);
    // A request for a window deleted before it is carried out does nothing.
    const int opened = int(windowsOf(kLibTemplateClass).size());
    QPointer<QWidget> w = manager();
    // The request is accepted and still waiting when the window is deleted on the next line,
    // before the event loop runs again.
    EXPECT_EQ(addOn->SetWindowUnit(w, 3), 0);
    delete w.data();
    console_host::runFor(100);
    EXPECT_TRUE(waitUntil([&] { return windowsOf(kManagerClass).isEmpty(); }));
    // The embedded windows may go together with their manager, so the count may drop but must not
    // grow.
    EXPECT_LE(int(windowsOf(kLibTemplateClass).size()), opened);

    // A window that no host call gives a tab shows the one it was made for.
    int status = -1;
    // Made by the add-on directly and not opened through the host, so the checks search this
    // widget itself instead of using the helpers for the host's manager. Window 4 stands for tab
    // 3, the COMP page with kind 8.
    QPointer<QWidget> fresh = addOn->CreateWindow(4, &status);
    ASSERT_NE(fresh, nullptr);
    IEditorExtensions_zel7a* extensions = addOn->GetEditorExtensions(fresh, &status);
    ASSERT_NE(extensions, nullptr);
    // The tab is still -1 right after this call and becomes 3 once the event loop has run, so
    // setting the memory API only posts the change.
    EXPECT_EQ(extensions->SetMemAPI(host->memAPI()), 0);
    QVariant tab;
    EXPECT_EQ(extensions->GetPrivateData(&tab), 0);
    EXPECT_EQ(tab.toInt(), -1);
    ASSERT_TRUE(waitUntil([&] {
        QVariant now;
        extensions->GetPrivateData(&now);
        return now.toInt() == 3;
    }));
    QWidget* page = fresh->findChild<QWidget*>(QStringLiteral("page_Comp"));
    const QList<CListWidge_zel7a*> lists = page->findChildren<CListWidge_zel7a*>(QStringLiteral("cListFile"));
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(lists.first()->contentType(), 8);
    delete fresh.data();
}

TEST_F(LibraryManagerHost, ClosingWarnsAboutUnsavedLibraryFilesOfItsTabsOnly) {
    // Only the scene library's file modified (as the scene list marks it): the scene library has
    // no tab, so no warning.
    IMemAPIxtnd* x = host->memAPI()->MAPI_extension(nullptr);
    // Kind 0 appears in no row of kTabs, whose kinds run from 1 to 11.
    x->MAPI_setLibraryFileDirty(0, true);
    entry("Comp Library")->trigger();
    ASSERT_TRUE(showsTab(3));
    QPointer<QWidget> w = manager();
    w->parentWidget()->close();
    // Closing deletes the window later, from the event loop, so the guarded pointer is waited on.
    ASSERT_TRUE(waitUntil([&] { return w.isNull(); }));
    EXPECT_TRUE(prompts.boxes.isEmpty()) << prompts.boxes.join(QLatin1Char('\n')).toStdString();
    // The mark was set by hand and is taken back, so that it cannot add to the questions of later
    // steps.
    x->MAPI_setLibraryFileDirty(0, false);

    entry("Input CH Library")->trigger();
    ASSERT_TRUE(showsTab(0));
    // The two files are modified on different tabs, and GEQ is the one showing at the close. The
    // warning must therefore cover the tabs out of sight too, in one box that names both.
    modifyFile(embedded(0));
    entry("GEQ Library")->trigger();
    ASSERT_TRUE(showsTab(9));
    modifyFile(embedded(9));
    ASSERT_TRUE(fileDirty(3));
    ASSERT_TRUE(fileDirty(9));
    w = manager();
    // The user closes the manager's frame: the warning informs, the window closes.
    w->parentWidget()->close();
    EXPECT_EQ(prompts.boxes,
              QStringList{QStringLiteral("ZEL7A|Library is not saved yet !\n\n(Input Channel/GEQ)")});
    ASSERT_TRUE(waitUntil([&] { return w.isNull(); }));
    // The files' changes stay with the memory API.
    EXPECT_TRUE(fileDirty(3));
    EXPECT_TRUE(fileDirty(9));

    // While the memory API ignores intermediate changes, closing warns of nothing.
    entry("Gate Library")->trigger();
    ASSERT_TRUE(showsTab(2));
    w = manager();
    // Kinds 3 and 9 are still modified from the step before, so this close would warn again. That
    // no box appears is due to the flag alone.
    prompts.boxes.clear();
    host->memAPI()->MAPI_setIgnoreIntermediateChanges(true);
    w->parentWidget()->close();
    ASSERT_TRUE(waitUntil([&] { return w.isNull(); }));
    host->memAPI()->MAPI_setIgnoreIntermediateChanges(false);
    EXPECT_TRUE(prompts.boxes.isEmpty()) << prompts.boxes.join(QLatin1Char('\n')).toStdString();
}

TEST_F(LibraryManagerHost, QuittingAsksEveryWindowFirstAndACancelKeepsEveryFileAsItWas) {
    // GATE holds a saved file, COMP and INPUT CH unsaved changes.
    entry("Gate Library")->trigger();
    ASSERT_TRUE(showsTab(2));
    modifyFile(embedded(2));
    // The path is queued before the click because the button asks for it while it is being
    // handled.
    prompts.savePath = files.filePath(QStringLiteral("gate.ORV"));
    embedded(2)->findChild<QAbstractButton*>(QStringLiteral("onoffFileSaveAs"))->click();
    ASSERT_FALSE(fileDirty(7));
    const QMap<int, QByteArray> gateRows = records(fileList(embedded(2)));
    ASSERT_EQ(gateRows.size(), 1);
    entry("Comp Library")->trigger();
    ASSERT_TRUE(showsTab(3));
    modifyFile(embedded(3));
    entry("Input CH Library")->trigger();
    ASSERT_TRUE(showsTab(0));
    modifyFile(embedded(0));
    // Guarded pointers, so a window deleted by the cancelled quit shows up as null, and one
    // replaced by another shows up as a different address.
    QList<QPointer<QWidget>> pages;
    for (int t : {2, 3, 0})
        pages << embedded(t);

    // The COMP file is let go, INPUT CH cancels: nothing closes, and every file stays as it was,
    // the COMP file's mark included.
    prompts.boxes.clear();
    // Answers are used in the order of the questions: COMP first, then INPUT CH, as their windows
    // were opened. GATE has nothing unsaved and is not asked about, hence two boxes for three
    // windows.
    prompts.answers = {QMessageBox::Discard, QMessageBox::Cancel};
    EXPECT_FALSE(host->mainWindow()->close());
    // Stops the test on a wrong count, because the next lines index both boxes.
    ASSERT_EQ(prompts.boxes.size(), 2) << prompts.boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(prompts.boxes[0].contains(QStringLiteral("The COMP Library has been modified")))
        << prompts.boxes[0].toStdString();
    EXPECT_TRUE(prompts.boxes[1].contains(QStringLiteral("The Input Channel Library has been modified")))
        << prompts.boxes[1].toStdString();
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(prompts.buttons[i], QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    // Gives a close that was merely posted the time to happen before the windows are checked.
    console_host::runFor(50);
    EXPECT_TRUE(host->mainWindow()->isVisible());
    ASSERT_NE(manager(), nullptr);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(pages[i]) << i;
        EXPECT_EQ(embedded(QList<int>{2, 3, 0}[i]), pages[i].data()) << i;
    }
    EXPECT_EQ(fileName(embedded(2)), QStringLiteral("gate.ORV"));
    EXPECT_EQ(records(fileList(embedded(2))), gateRows);
    EXPECT_EQ(records(fileList(embedded(3))).size(), 1);
    EXPECT_FALSE(fileDirty(7));
    EXPECT_TRUE(fileDirty(8));
    EXPECT_TRUE(fileDirty(3));

    // Quitting again asks about both again; let go, everything closes.
    prompts.boxes.clear();
    prompts.answers = {QMessageBox::Discard, QMessageBox::Discard};
    EXPECT_TRUE(host->mainWindow()->close());
    EXPECT_EQ(prompts.boxes.size(), 2) << prompts.boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(windowsOf(kManagerClass).isEmpty());
    // The shutdown must succeed after the main window has closed, and again when TearDown()
    // repeats it on the same host.
    EXPECT_TRUE(host->shutdown());
}

// Library files whose windows went with the manager are still asked about when the editor quits.
TEST_F(LibraryManagerHost, QuitAsksAboutUnsavedFilesNoWindowShows) {
    entry("Comp Library")->trigger();
    ASSERT_TRUE(showsTab(3));
    modifyFile(embedded(3));
    QPointer<QWidget> w = manager();
    w->parentWidget()->close();
    ASSERT_TRUE(waitUntil([&] { return w.isNull(); }));
    ASSERT_TRUE(fileDirty(8));

    // Drops the warning that closing the manager has just raised, so the comparison below sees the
    // quit's question alone.
    prompts.boxes.clear();
    // With no library window left to ask, the quit puts one question for the whole session,
    // answered with Yes or No, in place of one with Save, Discard and Cancel for each window.
    prompts.answers = {QMessageBox::No};
    EXPECT_FALSE(host->mainWindow()->close());
    EXPECT_EQ(
        prompts.boxes,
        QStringList{QStringLiteral(
            "Current Session|Library file has been modified. Close Current Session anyway?\n\n(Comp)")});
    EXPECT_TRUE(host->mainWindow()->isVisible());
    EXPECT_TRUE(fileDirty(8));
    // The file is still there: a window opened again shows it.
    entry("Comp Library")->trigger();
    ASSERT_TRUE(showsTab(3));
    EXPECT_EQ(records(fileList(embedded(3))).size(), 1);
    w = manager();
    w->parentWidget()->close();
    ASSERT_TRUE(waitUntil([&] { return w.isNull(); }));

    // The reopened manager was closed with the file still modified, so its warning has to be
    // cleared again.
    prompts.boxes.clear();
    prompts.answers = {QMessageBox::Yes};
    EXPECT_TRUE(host->mainWindow()->close());
    EXPECT_EQ(prompts.boxes.size(), 1) << prompts.boxes.join(QLatin1Char('\n')).toStdString();
}

// A document change, a cancelled quit and a quit with everything saved, while the library manager
// (GATE with a saved file, COMP with unsaved changes) and Scene Memory (unsaved changes) are open:
// every file on disk holds exactly what the user saved, and nothing the user did not.
TEST_F(LibraryManagerHost, NewOpenAndQuitLeaveEveryLibraryFileAsTheUserSavedIt) {
    // A missing file gets a text of its own, so it cannot be taken for an empty one.
    const auto bytesOf = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    const auto path = [&](const char* name) { return files.filePath(QLatin1String(name)); };
    const auto button = [](QWidget* w, const char* name) {
        return w->findChild<QAbstractButton*>(QLatin1String(name));
    };
    // Returns the bytes found on disk right after saving. They are the reference for every later
    // comparison of that file.
    const auto saveAs = [&](QWidget* w, const char* name) {
        prompts.savePath = path(name);
        button(w, "onoffFileSaveAs")->click();
        return bytesOf(path(name));
    };
    const auto openFile = [&](QWidget* w, const char* name) {
        prompts.openPath = path(name);
        button(w, "onoffFileOpen")->click();
    };
    // The console's first entry that holds data, as a drop into file row n leaves it.
    const auto putEntry = [](QWidget* w, const char* consoleList, const char* fileList, int n) {
        // The lists are found by the names passed in, because the parameter hides the fixture's
        // fileList() helper here.
        CListWidge_zel7a* from = w->findChild<CListWidge_zel7a*>(QLatin1String(consoleList));
        CListWidge_zel7a* to = w->findChild<CListWidge_zel7a*>(QLatin1String(fileList));
        QByteArray record;
        for (int i = 0; i < from->rowCount() && record.isEmpty(); ++i)
            from->row(i)->getLibBuffer(record);
        ASSERT_FALSE(record.isEmpty());
        to->row(n)->setLibBuffer(record);
    };
    const QString sceneEntry = QStringLiteral("Scene Memory");
    const char* const gateName = "gate.ORV";

    prompts.savePath = path("show.QNE");
    // The document is saved before any library is touched. Its bytes show later that library work
    // leaves it alone, and the file serves the File > Open step.
    ASSERT_TRUE(host->documentMenu()->saveAs());
    const QByteArray show = bytesOf(path("show.QNE"));

    // GATE: a saved file. COMP and Scene Memory: a file of one entry and one of two saved, then
    // the first opened again and given the second entry, unsaved.
    entry("Gate Library")->trigger();
    ASSERT_TRUE(showsTab(2));
    QPointer<QWidget> gate = embedded(2);
    putEntry(gate, "cListInternal", "cListFile", 0);
    const QByteArray gateSaved = saveAs(gate, gateName);
    entry("Comp Library")->trigger();
    ASSERT_TRUE(showsTab(3));
    QPointer<QWidget> comp = embedded(3);
    putEntry(comp, "cListInternal", "cListFile", 0);
    const QByteArray compOne = saveAs(comp, "comp.ORV");
    // Adds a second entry to the first and saves under another name, so comp.ORV keeps one entry
    // and compTwo.ORV has both. The assertion below makes sure their bytes differ, otherwise the
    // checks on disk could not tell saved from unsaved.
    putEntry(comp, "cListInternal", "cListFile", 1);
    const QByteArray compTwo = saveAs(comp, "compTwo.ORV");
    ASSERT_NE(compOne, compTwo);
    QAction* sceneMemory = nullptr;
    for (QAction* a : host->menus()->findMenu(QStringLiteral("Library"))->actions())
        sceneMemory = a->text() == sceneEntry ? a : sceneMemory;
    ASSERT_NE(sceneMemory, nullptr);
    sceneMemory->trigger();
    QPointer<QWidget> scenes;
    // GATE and COMP are windows of the same class, so the index is needed to pick Scene Memory,
    // which stands outside the manager.
    for (const CWindowManager::OpenWindow& w : host->windows()->openWindows())
        scenes = w.classGuid == kLibTemplateClass && w.index == 1 ? w.widget : scenes;
    ASSERT_TRUE(scenes);
    putEntry(scenes, "cListInternal", "cListFile", 0);
    const QByteArray scenesOne = saveAs(scenes, "scenes.ORV");
    putEntry(scenes, "cListInternal", "cListFile", 1);
    const QByteArray scenesTwo = saveAs(scenes, "scenesTwo.ORV");
    ASSERT_NE(scenesOne, scenesTwo);
    // Brings back the starting state: GATE as saved, COMP and Scene Memory with their first entry
    // from disk and a second one unsaved. Each file is opened before the entry is put in, since
    // opening loads the list anew. Steps that emptied the libraries call it again.
    const auto reopen = [&] {
        openFile(gate, gateName);
        openFile(comp, "comp.ORV");
        putEntry(comp, "cListInternal", "cListFile", 1);
        openFile(scenes, "scenes.ORV");
        putEntry(scenes, "cListInternal", "cListFile", 1);
    };
    reopen();
    // The arguments are the bytes expected in comp.ORV and scenes.ORV, the two files a Save answer
    // may rewrite. The other four must keep their bytes throughout.
    const auto onDisk = [&](const QByteArray& comp1, const QByteArray& scenes1) {
        EXPECT_EQ(bytesOf(path(gateName)), gateSaved);
        EXPECT_EQ(bytesOf(path("comp.ORV")), comp1);
        EXPECT_EQ(bytesOf(path("compTwo.ORV")), compTwo);
        EXPECT_EQ(bytesOf(path("scenes.ORV")), scenes1);
        EXPECT_EQ(bytesOf(path("scenesTwo.ORV")), scenesTwo);
        EXPECT_EQ(bytesOf(path("show.QNE")), show);
    };
    const auto unchanged = [&] {
        EXPECT_EQ(fileName(gate), QLatin1String(gateName));
        EXPECT_EQ(fileName(comp), QStringLiteral("comp.ORV"));
        EXPECT_EQ(fileName(scenes), QStringLiteral("scenes.ORV"));
        EXPECT_EQ(records(fileList(comp)).size(), 2);
        EXPECT_EQ(records(fileList(scenes)).size(), 2);
        EXPECT_FALSE(fileDirty(7));
        EXPECT_TRUE(fileDirty(8));
        EXPECT_TRUE(fileDirty(0));
    };
    const auto emptied = [&] {
        for (QWidget* w : {gate.data(), comp.data(), scenes.data()}) {
            EXPECT_EQ(fileName(w), QStringLiteral("NO FILE"));
            EXPECT_TRUE(records(fileList(w)).isEmpty());
        }
        for (int kind : {0, 7, 8})
            EXPECT_FALSE(fileDirty(kind)) << kind;
    };
    // One question names both modified libraries. GATE is missing from it because its file is
    // saved.
    const QString sessionQuestion = QStringLiteral(
        "Current Session|Library file has been modified. Close Current Session anyway?\n\n(Scene/Comp)");
    onDisk(compOne, scenesOne);
    unchanged();

    {
        SCOPED_TRACE("File > New, No");
        prompts.boxes.clear();
        prompts.answers = {QMessageBox::No};
        EXPECT_FALSE(host->documentMenu()->newDocument());
        EXPECT_EQ(prompts.boxes, QStringList{sessionQuestion});
        unchanged();
    }
    {
        SCOPED_TRACE("File > New, Yes, then Cancel for the editor document");
        // An input fader moved: the editor document is modified.
        const int fader = host->memAPI()->MAPI_getValue(39, 0, 3, false, nullptr);
        // Picks a value that is sure to differ from the present one without going below zero: 0
        // becomes 100, and 500 becomes 499. Setting the same value might not mark the document as
        // modified.
        ASSERT_EQ(host->memAPI()->MAPI_setValue(39, 0, 3, fader == 0 ? 100 : fader - 1, 8191, 0), 0);
        ASSERT_TRUE(waitUntil([&] { return host->mainWindow()->isWindowModified(); }));
        prompts.boxes.clear();
        // Yes to the libraries is followed by Cancel for the document. The libraries must still be
        // whole afterwards, so they may be emptied only once both questions are answered in
        // favour.
        prompts.answers = {QMessageBox::Yes, QMessageBox::Cancel};
        EXPECT_FALSE(host->documentMenu()->newDocument());
        EXPECT_EQ(prompts.boxes.size(), 2) << prompts.boxes.join(QLatin1Char('\n')).toStdString();
        unchanged();
    }
    {
        SCOPED_TRACE("File > New, Yes");
        prompts.boxes.clear();
        // The fader move of the step before still counts as a change to the document, so a second
        // answer is needed.
        prompts.answers = {QMessageBox::Yes, QMessageBox::Discard};
        EXPECT_TRUE(host->documentMenu()->newDocument());
        emptied();
        onDisk(compOne, scenesOne);
        // Nothing is left to lose: closing the windows asks nothing.
        prompts.boxes.clear();
        for (QWidget* w : {gate.data(), comp.data(), scenes.data()}) {
            // Writing false puts the question of closing to the window, which must turn the
            // property to true by itself. It does so without a box here, as its file is empty and
            // unmodified.
            w->setProperty("X_READY_FOR_CLOSE", false);
            EXPECT_TRUE(w->property("X_READY_FOR_CLOSE").toBool());
        }
        EXPECT_TRUE(prompts.boxes.isEmpty()) << prompts.boxes.join(QLatin1Char('\n')).toStdString();
    }
    {
        SCOPED_TRACE("File > Open, Yes");
        reopen();
        unchanged();
        prompts.boxes.clear();
        // One answer is enough: the new document has no changes, so only the libraries are asked
        // about.
        prompts.answers = {QMessageBox::Yes};
        prompts.openPath = path("show.QNE");
        EXPECT_TRUE(host->documentMenu()->open());
        EXPECT_EQ(prompts.boxes, QStringList{sessionQuestion});
        emptied();
        onDisk(compOne, scenesOne);
    }
    {
        SCOPED_TRACE("Quit, COMP let go, Cancel for Scene Memory");
        reopen();
        unchanged();
        prompts.boxes.clear();
        // The windows are open this time, so each asks for itself, COMP before Scene Memory.
        // Cancel comes after COMP was let go, and its unsaved entry must still be there.
        prompts.answers = {QMessageBox::Discard, QMessageBox::Cancel};
        EXPECT_FALSE(host->mainWindow()->close());
        ASSERT_EQ(prompts.boxes.size(), 2) << prompts.boxes.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(
            prompts.boxes[0].contains(QStringLiteral("The COMP Library \"comp.ORV\" has been modified")));
        EXPECT_TRUE(
            prompts.boxes[1].contains(QStringLiteral("The Scene Library \"scenes.ORV\" has been modified")));
        ASSERT_TRUE(gate && comp && scenes);
        unchanged();
        onDisk(compOne, scenesOne);
    }
    {
        SCOPED_TRACE("Quit, everything saved");
        prompts.boxes.clear();
        // Both files already have names, so saving writes to them without asking for a path. Their
        // contents then equal the two-entry files saved earlier, which is why compTwo and
        // scenesTwo are expected below.
        prompts.answers = {QMessageBox::Save, QMessageBox::Save};
        EXPECT_TRUE(host->mainWindow()->close());
        EXPECT_EQ(prompts.boxes.size(), 2) << prompts.boxes.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(host->windows()->openWindows().isEmpty());
        onDisk(compTwo, scenesTwo);
    }
}

// Nothing is compared: the test saves pictures of the manager for viewing, named by tab number,
// library_manager_tab_0 and library_manager_tab_9.
TEST_F(LibraryManagerHost, PicturesOfTheManagerOnTwoTabs) {
    for (const auto& [name, t] : {std::pair{"Input CH Library", 0}, std::pair{"GEQ Library", 9}}) {
        entry(name)->trigger();
        ASSERT_TRUE(showsTab(t));
        QWidget* w = manager();
        // The frame is given the same size for both pictures, and the event loop runs briefly so
        // that the layout can follow before the picture is taken.
        w->parentWidget()->resize(900, 640);
        console_host::runFor(50);
        savePictures(w, QStringLiteral("library_manager_tab_%1").arg(t));
    }
}

} // namespace

/*
 * Drives the add-on loader and the editor host over temporary folders of stub libraries, and
 * checks them by two traces: the messages the loader keeps and the calls each stub records. The
 * loader tests fill a folder, load it once, then compare the add-ons, window entries and messages
 * with what was put in. The last test goes through the host instead, from start over an opened
 * window to shutdown, where the order of the recorded calls is itself the thing under test.
 */
#include "HostTestSupport.h"

#include "host/AddOnLoader.h"
#include "host/ClientServices.h"
#include "host/WindowManager.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

namespace {

// Builds the semicolon-separated form in which stubCalls gives its record, so a whole call
// sequence can be compared as one string, order and repeats included.
QString joined(std::initializer_list<const char*> calls) {
    QStringList list;
    for (const char* c : calls)
        list.append(QLatin1String(c));
    return list.join(QLatin1Char(';'));
}

TEST(AddOnLoader, LoadsTheSoundAddOnAndSkipsEachFaultyLibraryByName) {
    AddOnFolder folder;
    const QString stub = folder.addStub(QStringLiteral("stub"));
    const QString refuse = folder.addStub(QStringLiteral("refuse"));
    const QString bad = folder.addStub(QStringLiteral("baddesc"));
    folder.addStub(QStringLiteral("nofactory"));
    folder.addFile(QStringLiteral("libzel7a_garbage_addon.so"), "not a library");
    // Neither loaded nor reported: the four messages expected below name the other faulty files,
    // so a library whose name doesn't mark it as an add-on is passed over silently.
    folder.addFile(QStringLiteral("libsomething_else.so"), "not an add-on by name");

    CAddOnLoader loader;
    loader.loadFolder(folder.path(), nullptr, nullptr);

    ASSERT_EQ(loader.addOns().size(), 1u);
    EXPECT_EQ(loader.addOns().front()->fileName, QStringLiteral("libzel7a_stub_addon.so"));
    // In the order of the file names, not the order in which the files were added above; the loop
    // matches message i with row i.
    const struct {
        const char* file;
        const char* why;
    } skipped[] = {
        {"libzel7a_baddesc_addon.so", "window 2 has a bad descriptor: an empty level in the menu path"},
        {"libzel7a_garbage_addon.so", "cannot be loaded"},
        {"libzel7a_nofactory_addon.so", "has no zel7a_factory"},
        {"libzel7a_refuse_addon.so", "refuses the add-on interface (0x80000004)"},
    };
    const QStringList messages = loader.messages();
    ASSERT_EQ(messages.size(), 4) << messages.join(QLatin1Char('\n')).toStdString();
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(messages[i].startsWith(QLatin1String(skipped[i].file) + QLatin1String(" skipped: ")))
            << messages[i].toStdString();
        EXPECT_TRUE(messages[i].contains(QLatin1String(skipped[i].why))) << messages[i].toStdString();
    }
    // A library that answered wrongly got its records back and was released.
    EXPECT_EQ(stubCalls(bad),
              joined({"Initialize", "GetWindowCount", "GetPlainWindowDescriptor 1", "FreeWindowDescriptor",
                      "GetPlainWindowDescriptor 2", "FreeWindowDescriptor", "destroyed"}));
    // No Initialize is recorded: the refusal comes before the add-on is set up.
    EXPECT_EQ(stubCalls(refuse), QStringLiteral("destroyed"));
    // No "destroyed" at the end, unlike the two above, because the loader is still in scope and
    // holds this add-on.
    EXPECT_EQ(stubCalls(stub),
              joined({"Initialize", "GetWindowCount", "GetPlainWindowDescriptor 1", "FreeWindowDescriptor",
                      "GetPlainWindowDescriptor 2", "FreeWindowDescriptor", "GetPlainWindowDescriptor 3",
                      "FreeWindowDescriptor"}));
}

TEST(AddOnLoader, KeepsEveryWindowOfTheDescriptors) {
    AddOnFolder folder;
    folder.addStub(QStringLiteral("stub"));
    CAddOnLoader loader;
    loader.loadFolder(folder.path(), nullptr, nullptr);
    ASSERT_EQ(loader.addOns().size(), 1u);
    const LoadedAddOn& addOn = *loader.addOns().front();
    ASSERT_EQ(addOn.windows.size(), 3);
    const WindowEntry& w = addOn.windows[0];
    // Window numbers count from 1 while the list counts from 0, so windows[0] is window 1.
    EXPECT_EQ(w.index, 1);
    EXPECT_EQ(w.title, QStringLiteral("Stub Window"));
    EXPECT_EQ(w.menuPath, QStringLiteral("&Windows[/]Stub[/]Stub Window"));
    EXPECT_EQ(w.order, 300);
    EXPECT_EQ(w.id, 310);
    EXPECT_EQ(w.flags, 1);
    EXPECT_EQ(w.tag, QStringLiteral("STUB_WIN"));
    EXPECT_EQ(w.servedBy, addOn.plugIn);
    EXPECT_EQ(addOn.windows[1].flags, 9);
    // A window without a menu path is still kept as an entry.
    EXPECT_TRUE(addOn.windows[2].menuPath.isEmpty());
    // Addresses are compared, so the lookups must return the loader's own records and not copies.
    // findEntry takes the window number: 2 gives windows[1], and 4, one past the last of three,
    // gives null.
    EXPECT_EQ(loader.findByClass(stubClass()), &addOn);
    EXPECT_EQ(loader.findEntry(stubClass(), 2), &addOn.windows[1]);
    EXPECT_EQ(loader.findEntry(stubClass(), 4), nullptr);
    EXPECT_EQ(loader.findByClass(QUuid::createUuid()), nullptr);
}

TEST(AddOnLoader, SecondLibraryOfTheSameClassIsSkipped) {
    AddOnFolder folder;
    // The two names settle which library comes first: liba is kept, and libb is the one skipped,
    // with a message that also names liba.
    folder.addStub(QStringLiteral("stub"), QStringLiteral("liba_addon.so"));
    const QString second = folder.addStub(QStringLiteral("stub"), QStringLiteral("libb_addon.so"));
    CAddOnLoader loader;
    loader.loadFolder(folder.path(), nullptr, nullptr);
    EXPECT_EQ(loader.addOns().size(), 1u);
    ASSERT_EQ(loader.messages().size(), 1);
    EXPECT_TRUE(loader.messages()[0].startsWith(QLatin1String("libb_addon.so skipped: its class")));
    EXPECT_TRUE(loader.messages()[0].contains(QLatin1String("liba_addon.so")));
    EXPECT_TRUE(stubCalls(second).endsWith(QLatin1String("destroyed")));
}

TEST(AddOnLoader, MissingFolderIsReported) {
    CAddOnLoader loader;
    loader.loadFolder(QStringLiteral("/nonexistent/zel7a/addons"), nullptr, nullptr);
    EXPECT_TRUE(loader.addOns().empty());
    ASSERT_EQ(loader.messages().size(), 1);
    EXPECT_TRUE(loader.messages()[0].contains(QLatin1String("/nonexistent/zel7a/addons")));
}

TEST(AddOnLoader, FolderComesFromTheEnvironmentOrBesideTheExecutable) {
    qputenv(CAddOnLoader::kFolderVariable, "/opt/elsewhere");
    EXPECT_EQ(CAddOnLoader::defaultFolder(), QStringLiteral("/opt/elsewhere"));
    // The environment belongs to the whole process, so the variable must go before the fallback
    // beside the executable can be seen.
    qunsetenv(CAddOnLoader::kFolderVariable);
    EXPECT_EQ(
        CAddOnLoader::defaultFolder(),
        QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../addons")).absoluteFilePath());
}

// The whole life of an add-on in the host, in the order the add-ons rely on.
TEST(EditorHost, DrivesAnAddOnInItsCallOrder) {
    // Declared before the host's block so that the folder and its libraries outlast the host.
    AddOnFolder folder;
    const QString stub = folder.addStub(QStringLiteral("stub"));
    // Becomes null by itself when the widget is deleted, which lets the last check look at it
    // after the host is gone.
    QPointer<QWidget> window;
    {
        CEditorHost host(folder.options());
        host.start();
        const QString loaded =
            joined({"Initialize", "GetWindowCount", "GetPlainWindowDescriptor 1", "FreeWindowDescriptor",
                    "GetPlainWindowDescriptor 2", "FreeWindowDescriptor", "GetPlainWindowDescriptor 3",
                    "FreeWindowDescriptor", "HookHostMenus 0"});
        EXPECT_EQ(stubCalls(stub), loaded);
        long code = 0;
        window = host.windows()->openEditor(stubClass(), 1, true, &code);
        ASSERT_TRUE(window);
        // Window 1's entry has a window-control tag: its record is asked anew, and the window
        // re-targeted after SetMemAPI.
        EXPECT_EQ(stubCalls(stub),
                  loaded + QStringLiteral(";GetWindowDescriptor 1;FreeWindowDescriptor;CreateWindow "
                                          "1;GetEditorExtensions;SetWindowUnit 1"));
        // The window keeps its own record, which shows what the stub's can't: SetMemAPI reaches it
        // before SetWindowUnit.
        EXPECT_EQ(window->property("calls").toStringList(), (QStringList{"SetMemAPI", "SetWindowUnit 1"}));
        EXPECT_TRUE(host.shutdown());
        // Only the end is compared, leaving open what closing the window records; the menus are
        // unhooked before the add-on is destroyed.
        EXPECT_TRUE(stubCalls(stub).endsWith(QLatin1String(";HookHostMenus 1;destroyed")));
    }
    // No event loop runs here to carry out deferred deletions, so they are sent by hand before the
    // window is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

} // namespace

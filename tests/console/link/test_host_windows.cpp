// Refreshing the windows of the workspace and handing console-side changes to
// the host's synchronisation window.

#include "LinkTestSupport.h"
#include "MessageTestSupport.h"

#include "memapi/host/EditorPluginInterfaces.h"
#include "platform/utilities/X_GUID_zel7a.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QBitArray>
#include <QMap>
#include <QPointer>
#include <gtest/gtest.h>
#include <functional>

using namespace link_test;

namespace {

// The null request stands for the whole workspace, so the later request for the first window is
// absorbed by the one already waiting, though it still answers OK. Nothing is refreshed inside the
// calls themselves; the work is done when the event loop turns.
TEST(ForcedUpdate, OneRefreshOfEveryBoundControlPerRequest) {
    MemAPIPtr api = makeMemAPI();
    QMdiArea workspace;
    api->MAPI_setWorkspace(&workspace);
    auto* first = new FakeControl;
    auto* second = new FakeControl;
    // This control is a child of the second one and gets no subwindow of its own, so it can be
    // refreshed only by a walk down through its parent.
    auto* inner = new FakeControl;
    inner->setParent(second);
    workspace.addSubWindow(first);
    workspace.addSubWindow(second);

    EXPECT_EQ(api->MAPI_forceRecursiveUpdate(nullptr), kMAPI_OK);
    EXPECT_EQ(api->MAPI_forceRecursiveUpdate(first), kMAPI_OK) << "dropped while one waits";
    // The condition is never true, so the loop runs for the full 30 ms. A surplus refresh would
    // have time to show up as a second entry in the lists.
    processUntil([] { return false; }, 30);
    for (FakeControl* c : {first, second, inner})
        EXPECT_EQ(c->operations, QList<int>{kProcessRefresh});

    api->MAPI_forceRecursiveUpdate(inner);
    processUntil([] { return false; }, 30);
    // One refresh comes from the request for the workspace and one from its own. The first control
    // stays at one, because a request for a single control leaves the other windows alone.
    EXPECT_EQ(inner->operations.size(), 2);
    EXPECT_EQ(first->operations.size(), 1);
}

TEST(ForcedUpdate, AWindowClosedMeanwhileIsSkipped) {
    MemAPIPtr api = makeMemAPI();
    auto* control = new FakeControl;
    api->MAPI_forceRecursiveUpdate(control);
    // The control goes before the event loop has turned, so the request is still queued when its
    // target disappears.
    delete control;
    processUntil([] { return false; }, 30);
    // Nothing to check but that nothing touched the deleted control (ASan).
    SUCCEED();
}

// Three conditions are taken in turn: no workspace, a workspace with index 0, and a workspace with
// a usable index. Only the last one reaches the host.
TEST(EditorWindows, OpenedOrToggledThroughTheHost) {
    MemAPIPtr api = makeMemAPI();
    RecordingServices services;
    api->MAPI_associate(nullptr, nullptr, 0, &services);
    const CFUUIDBytes editor =
        X_GUID_zel7a(0x11223344, 0x5566, 0x7788, 1, 2, 3, 4, 5, 6, 7, 8).toCFUUIDBytes();
    api->openEditorWindow(editor, 3);
    EXPECT_TRUE(services.opened.isEmpty()) << "no workspace";

    QMdiArea workspace;
    workspace.show();
    api->MAPI_setWorkspace(&workspace);
    api->openEditorWindow(editor, 0);
    EXPECT_TRUE(services.opened.isEmpty());

    // This widget is not the active window of the workspace, so a plain open must hand it over
    // without a close call. The test deletes it at the end.
    auto* other = new QWidget;
    services.windowToReturn = other;
    api->openEditorWindow(editor, 3);
    ASSERT_EQ(services.opened.size(), 1);
    EXPECT_TRUE(services.opened[0].classId == editor);
    EXPECT_EQ(services.opened[0].index, 3);
    EXPECT_EQ(services.opened[0].activate, 1);
    EXPECT_TRUE(services.closeCalls.isEmpty());

    // Toggling the window that is active closes it.
    auto* active = new QWidget;
    workspace.addSubWindow(active)->show();
    // Subwindows are listed in order of creation by default, so the last one is the wrapper just
    // made for the active widget.
    workspace.setActiveSubWindow(workspace.subWindowList().last());
    services.windowToReturn = active;
    // 16384 is the toggle flag added to the window index, here 3. The host is asked with activate
    // 0, and since the window it returns is the active one, it is closed.
    api->openEditorWindow(editor, 16384 + 3);
    EXPECT_EQ(services.opened.last().activate, 0);
    EXPECT_EQ(services.closeCalls, QList<QWidget*>{active});
    delete other;
}

// The host's synchronisation window as the memory API reaches it: it reads
// the list it was handed while it runs.
class SyncWindow : public QWidget, public IEditorExtensions_zel7a {
public:
    // RunModal calls this without a test, so it must be set before the window runs. The list is
    // passed by reference and has to be copied if it is needed afterwards.
    std::function<void(bool, const QMap<int, QBitArray>&)> onRun;
    long SetMemAPI(IMemAPI*) override { return 0; }
    long GetAddOn(IGenericEditorPluginInterface_zel7a**) override { return 0x80000008L; }
    long GetPrivateData(QVariant*) override { return 0x80000001L; }
    long SetPrivateData(const QVariant*) override { return 0x80000001L; }
    // The caller passes its arguments as dynamic properties: the direction as a bool and the list
    // as an address held in an integer. Both must be set before the run, and the list must stay
    // alive until it returns, because it is read in place.
    long RunModal() override {
        const auto* list =
            reinterpret_cast<OrlanIMemAPI::TSelectiveList*>(property("recall_selective").value<quintptr>());
        onRun(property("recall_upload").toBool(), *list);
        return 0;
    }
};

// The object is a plain member of the services below, so the reference counts are constants and
// Release destroys nothing.
class SyncAddOn : public IGenericEditorPluginInterface_zel7a {
public:
    long QueryInterface(CFUUIDBytes, void**) override { return 0x80000004L; }
    long AddRef() override { return 1; }
    long Release() override { return 1; }
    long Initialize(IMemAPI*, IClientServices*) override { return 0; }
    long Reserved4() override { return 0; }
    // Six windows make index 5, the one the reception asks for, the last valid index.
    int GetWindowCount(int*) override { return 6; }
    EditorWindowDescriptor* GetWindowDescriptor(int, int*) override { return nullptr; }
    long FreeWindowDescriptor(EditorWindowDescriptor*) override { return 0; }
    QWidget* CreateWindow(int, int*) override { return nullptr; }
    IEditorExtensions_zel7a* GetEditorExtensions(QWidget* window, int*) override {
        return dynamic_cast<SyncWindow*>(window);
    }
};

// Opens a new synchronisation window for every request and keeps a record
// of each.
class SyncServices : public RecordingServices {
public:
    SyncAddOn addOn;
    QUuid askedFor;
    // A QPointer turns null when its window is deleted, which lets a test see that the window has
    // gone without touching it.
    QList<QPointer<SyncWindow>> windows;
    QList<bool> uploads;
    QList<QMap<int, QBitArray>> lists;

    // The window is made and given its callback before the base class records the request, so it
    // is ready to run as soon as the caller receives it.
    long OpenEditor(const CFUUIDBytes* classId, int index, QWidget** out, int reserved,
                    int activate) override {
        auto* window = new SyncWindow;
        window->onRun = [this](bool upload, const QMap<int, QBitArray>& list) {
            uploads.append(upload);
            lists.append(list);
        };
        windows.append(window);
        windowToReturn = window;
        return RecordingServices::OpenEditor(classId, index, out, reserved, activate);
    }
    long GetPlugIn(const QUuid& classGuid, IGenericEditorPluginInterface_zel7a** out) override {
        askedFor = classGuid;
        *out = &addOn;
        return 0;
    }
};

// The console stays for the whole test: a loaded machine must not let it
// drop out between the mark and the reception window.
struct SelectiveFixture {
    MemAPIPtr api = makeMemAPI(consoleStays(shortTiming()));
    SyncServices services;
    // No workspace is set here, so the synchronisation window has to open without one, unlike the
    // windows opened through openEditorWindow.
    SelectiveFixture() { api->MAPI_associate(nullptr, nullptr, 0, &services); }
};

// The three marks are made before the event loop turns and must be gathered into a single run.
TEST(SelectiveReception, MarkedEntriesRunTheSyncWindowOnce) {
    SelectiveFixture f;
    f.api->consoleAlive();
    f.api->markSelectiveEntry(3, 17, OrlanIMemAPI::kSelectiveReceive);
    f.api->markSelectiveEntry(3, 2, OrlanIMemAPI::kSelectiveReceive);
    f.api->markSelectiveEntry(1965, -1, OrlanIMemAPI::kSelectiveReceive);
    ASSERT_TRUE(processUntil([&] { return f.services.lists.size() == 1; }));
    ASSERT_EQ(f.services.opened.size(), 1);
    const CFUUIDBytes syncClass =
        X_GUID_zel7a(0x86188FFD, 0x1AD8, 0x4BC1, 0x92, 0xB0, 0xB3, 0x9A, 0x68, 0x9E, 0xBF, 0xC7)
            .toCFUUIDBytes();
    EXPECT_TRUE(f.services.opened[0].classId == syncClass);
    EXPECT_EQ(f.services.opened[0].index, 5);
    EXPECT_EQ(f.services.opened[0].activate, 0);
    EXPECT_EQ(f.services.askedFor, QUuid(QStringLiteral("{86188FFD-1AD8-4BC1-92B0-B39A689EBFC7}")));
    EXPECT_FALSE(f.services.uploads[0]);
    const QMap<int, QBitArray> list = f.services.lists[0];
    // The mark with number 1965 and entry -1 leaves no key behind, so library 3 is the only one in
    // the list.
    EXPECT_EQ(list.keys(), QList<int>{3});
    EXPECT_TRUE(list[3].testBit(17));
    EXPECT_TRUE(list[3].testBit(2));
    // Counting the set bits proves that entries 17 and 2 were marked and no neighbour with them.
    EXPECT_EQ(list[3].count(true), 2);
    processUntil([] { return false; }, 40);
    EXPECT_EQ(f.services.opened.size(), 1) << "the list was taken once";
    EXPECT_TRUE(f.services.windows[0].isNull()) << "the window goes after its run";
}

// The sending mark is made first, so the expected order can come only from the direction and not
// from the order of the marks.
TEST(SelectiveReception, ReceivingComesBeforeSending) {
    SelectiveFixture f;
    f.api->consoleAlive();
    f.api->markSelectiveEntry(0, 4, OrlanIMemAPI::kSelectiveSend);
    f.api->markSelectiveEntry(5, 9, OrlanIMemAPI::kSelectiveReceive);
    ASSERT_TRUE(processUntil([&] { return f.services.lists.size() == 2; }));
    EXPECT_EQ(f.services.uploads, (QList<bool>{false, true}));
    EXPECT_TRUE(f.services.lists[0].value(5).testBit(9));
    EXPECT_TRUE(f.services.lists[1].value(0).testBit(4));
}

// The console is not announced until the first wait is over. The second wait would show a window
// if the mark had been kept for the time the console comes online.
TEST(SelectiveReception, AListTakenWhileOfflineIsDiscarded) {
    SelectiveFixture f;
    f.api->markSelectiveEntry(3, 1, OrlanIMemAPI::kSelectiveReceive);
    processUntil([] { return false; }, 60);
    f.api->consoleAlive();
    processUntil([] { return false; }, 60);
    EXPECT_TRUE(f.services.opened.isEmpty());
}

} // namespace

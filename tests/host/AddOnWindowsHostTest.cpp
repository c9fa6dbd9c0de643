// Add-on windows through the host with the real console library, the console
// peer as the console: windows shared by their entries and re-targeted, and
// effect racks handing their entries to dedicated editors.
#include "ConsoleHostSupport.h"

#include "host/AddOnLoader.h"
#include "host/ClientServices.h"
#include "host/HostEditors.h"
#include "host/HostMainWindow.h"
#include "host/HostMenus.h"
#include "host/WindowManager.h"
#include "memapi/IMemAPI.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QVariant>

namespace {

using namespace console_host;

// 5CF11C6F-513E-4B18-BAEF-743A90DE9DDB, the DCA/mute group window.
const QUuid kDcaMuteClass(QStringLiteral("{5CF11C6F-513E-4B18-BAEF-743A90DE9DDB}"));
// The rack's effect type: module 118 parameter 10, per rack.
constexpr int kEffectModule = 118;
constexpr int kEffectType = 10;
// Table rows: the room reverb (effect selection 46, the dedicated stub's
// registration) and a type nothing is registered for.
constexpr int kRoomReverbRow = 59;
constexpr int kPlainRow = 0;
constexpr int kFlagged = 0x4000;

QAction* entry(QMenu* menu, const QString& text) {
    if (!menu)
        return nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

class AddOnWindowsHost : public ConsoleHostFixture {
protected:
    void TearDown() override {
        if (host) {
            EXPECT_TRUE(host->shutdown());
        }
        host.reset();
        peer.reset();
    }
    void startHost() {
        peer = makePeer(0, true);
        host = makeHost();
        ASSERT_NE(host->memAPI(), nullptr);
        host->mainWindow()->show();
    }
    QList<CWindowManager::OpenWindow> windowsOf(const QUuid& classGuid) const {
        QList<CWindowManager::OpenWindow> out;
        for (const CWindowManager::OpenWindow& w : host->windows()->openWindows())
            if (w.classGuid == classGuid)
                out.append(w);
        return out;
    }
    QStringList calls(const QString& path) const { return stubCalls(path).split(QLatin1Char(';')); }
    // The calls since a point of the log.
    QStringList callsSince(const QString& path, qsizetype from) const { return calls(path).mid(from); }
    QWidget* openEditor(const QUuid& classGuid, int index, int activate, long* result = nullptr) {
        const CFUUIDBytes guid = NSHostIds::toBytes(classGuid);
        QWidget* window = nullptr;
        const long code = host->services()->OpenEditor(&guid, index, &window, 0, activate);
        if (result)
            *result = code;
        return window;
    }
    // The console loads an effect type into a rack.
    void loadEffect(int rack, int row) {
        ASSERT_TRUE(peer->sendParamChange(kEffectModule, kEffectType, rack, row));
        ASSERT_TRUE(waitUntil([&] {
            return host->memAPI()->MAPI_getValue(kEffectModule, kEffectType, short(rack), false, nullptr) ==
                   row;
        }));
    }

    std::unique_ptr<console_peer::ConsolePeer> peer;
    std::unique_ptr<CEditorHost> host;
};

// The DCA/mute window's two entries share one window: the second brings it forward on its tab
// and the DCA editor is embedded once; two restored records of it open it once.
TEST_F(AddOnWindowsHost, TheDcaMuteEntriesShareOneWindow) {
    m_folder.addBuilt(QStringLiteral("zel7a_dcaMute_addon"));
    startHost();
    QMenu* group = host->menus()->findMenu(QStringLiteral("DCA/Mute Group"));
    ASSERT_NE(group, nullptr);
    entry(group, QStringLiteral("Mute Group Assign"))->trigger();
    entry(group, QStringLiteral("DCA Group Assign"))->trigger();
    runFor(200);
    const QList<CWindowManager::OpenWindow> shared = windowsOf(kDcaMuteClass);
    ASSERT_EQ(shared.size(), 1);
    QVariant tab;
    ASSERT_EQ(shared[0].extensions->GetPrivateData(&tab), kAddOnOK);
    EXPECT_EQ(tab.toInt(), 0);
    EXPECT_EQ(shared[0].widget->findChildren<QWidget*>(QStringLiteral("DcaGroupAssign")).size(), 1);
    EXPECT_EQ(shared[0].widget->findChildren<QWidget*>(QStringLiteral("MuteGroupAssign")).size(), 1);
    EXPECT_EQ(windowsOf(NSHostEditors::kDcaAssignClass).size(), 1);
    EXPECT_EQ(host->mainWindow()->workspace()->subWindowList().size(), 1);
    savePictures(host->mainWindow(), QStringLiteral("host_dcamute_shared"));

    ASSERT_TRUE(host->windows()->closeAll());
    runFor(50);
    ASSERT_TRUE(windowsOf(kDcaMuteClass).isEmpty());
    WindowRecord mute;
    mute.classGuid = NSHostIds::toBytes(kDcaMuteClass);
    mute.index = 2;
    mute.privateData = 1;
    WindowRecord dca;
    dca.classGuid = mute.classGuid;
    dca.index = 1;
    dca.privateData = 0;
    dca.geometry = QRect(20, 30, 700, 500);
    host->windows()->restoreState({mute, dca});
    // Both states went to the one window, the last one last (the add-on's own page request
    // from its creation follows later, in the event loop).
    const QList<CWindowManager::OpenWindow> restored = windowsOf(kDcaMuteClass);
    ASSERT_EQ(restored.size(), 1);
    ASSERT_EQ(restored[0].extensions->GetPrivateData(&tab), kAddOnOK);
    EXPECT_EQ(tab.toInt(), 0);
    EXPECT_EQ(restored[0].holder->geometry(), dca.geometry);
    runFor(200);
    EXPECT_EQ(windowsOf(kDcaMuteClass).size(), 1);
    EXPECT_EQ(host->mainWindow()->workspace()->subWindowList().size(), 1);
}

// A rack entry whose effect has a dedicated editor opens that editor's window, re-targeted to the
// rack; the dedicated editor is listed nowhere itself.
TEST_F(AddOnWindowsHost, ARackEntryOpensTheDedicatedEditorOfItsEffect) {
    const QString rack = m_folder.addStub(QStringLiteral("rack"));
    const QString dedicated = m_folder.addStub(QStringLiteral("dedicated"));
    startHost();
    ASSERT_TRUE(takePeerPorts(*host, *peer));
    loadEffect(2, kRoomReverbRow);

    QMenu* effects = host->menus()->findMenu(QStringLiteral("Effect Editor"));
    ASSERT_NE(effects, nullptr);
    // The rack's own title; the dedicated editor's 24 windows have no entry of their own.
    QAction* rack3 = entry(effects, QStringLiteral("3"));
    ASSERT_NE(rack3, nullptr);
    EXPECT_EQ(host->menus()->findMenu(QStringLiteral("Other Windows")), nullptr);

    qsizetype mark = calls(dedicated).size();
    rack3->trigger();
    const QList<CWindowManager::OpenWindow> opened = windowsOf(stubClass(5));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].index, 11);
    const QPointer<QWidget> editor = opened[0].widget;
    EXPECT_EQ(callsSince(dedicated, mark),
              (QStringList{"GetWindowDescriptor 11", "FreeWindowDescriptor", "CreateWindow 11",
                           "GetEditorExtensions", "SetWindowUnit 3"}));
    EXPECT_EQ(editor->property("calls").toStringList(), (QStringList{"SetMemAPI", "SetWindowUnit 3"}));
    EXPECT_TRUE(calls(rack).filter(QStringLiteral("CreateWindow")).isEmpty());
    EXPECT_EQ(host->windows()->activeHolder(), opened[0].holder.data());

    // Again: brought forward and re-targeted only.
    mark = calls(dedicated).size();
    rack3->trigger();
    EXPECT_EQ(windowsOf(stubClass(5)).size(), 1);
    EXPECT_EQ(callsSince(dedicated, mark),
              (QStringList{"GetWindowDescriptor 11", "FreeWindowDescriptor", "SetWindowUnit 3"}));
    EXPECT_EQ(editor->property("calls").toStringList(),
              (QStringList{"SetMemAPI", "SetWindowUnit 3", "SetWindowUnit 3"}));

    // The workspace brings it back as it was saved, under its own class and window, and as the
    // rack entry that hands it out now opens it: re-targeted to the entry, then given its state.
    editor->setProperty("state", 4);
    const QList<WindowRecord> saved = host->windows()->captureState();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(NSHostIds::toUuid(saved[0].classGuid), stubClass(5));
    EXPECT_EQ(saved[0].index, 11);
    ASSERT_TRUE(host->windows()->closeAll());
    runFor(50);
    host->windows()->restoreState(saved);
    const QList<CWindowManager::OpenWindow> back = windowsOf(stubClass(5));
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].index, 11);
    EXPECT_EQ(back[0].widget->property("calls").toStringList(),
              (QStringList{"SetMemAPI", "SetWindowUnit 3", "SetPrivateData"}));
    EXPECT_EQ(back[0].widget->property("state").toInt(), 4);
    ASSERT_TRUE(host->windows()->closeAll());
    runFor(50);

    // Undelegated: the rack's own window 3.
    loadEffect(2, kPlainRow);
    mark = calls(rack).size();
    rack3->trigger();
    EXPECT_TRUE(windowsOf(stubClass(5)).isEmpty());
    const QList<CWindowManager::OpenWindow> own = windowsOf(stubClass(4));
    ASSERT_EQ(own.size(), 1);
    EXPECT_EQ(own[0].index, 3);
    EXPECT_EQ(callsSince(rack, mark),
              (QStringList{"GetWindowDescriptor 3", "FreeWindowDescriptor", "CreateWindow 3",
                           "GetEditorExtensions", "SetWindowUnit 3"}));

    // A delegated entry whose editor gives no record opens nothing and says so.
    loadEffect(3, kRoomReverbRow);
    const auto before = host->windows()->openWindows().size();
    entry(effects, QStringLiteral("4"))->trigger();
    EXPECT_EQ(host->windows()->openWindows().size(), before);
    EXPECT_TRUE(host->mainWindow()->messageHistory().last().startsWith(
        QLatin1String("Effect Editor - 4 has no window to open")))
        << host->mainWindow()->messageHistory().last().toStdString();
}

// The memory API's effect-editor toggle (index + 0x4000, activate 0) frames the dedicated window
// without activating it, and opens nothing, silently, for a rack without one.
TEST_F(AddOnWindowsHost, TheFlaggedIndexOpensOnlyADedicatedEditorInactive) {
    m_folder.addStub(QStringLiteral("rack"));
    const QString dedicated = m_folder.addStub(QStringLiteral("dedicated"));
    startHost();
    ASSERT_TRUE(takePeerPorts(*host, *peer));
    // Another window is active meanwhile.
    QWidget* nine = openEditor(stubClass(4), 9, 1);
    ASSERT_NE(nine, nullptr);
    QMdiSubWindow* active = host->mainWindow()->workspace()->activeSubWindow();
    ASSERT_NE(active, nullptr);
    // The messages the host shows from here on; the console's own (its status texts, which the
    // history keeps too) come when they come.
    const qsizetype messages = host->mainWindow()->messageHistory().size();
    const auto hostMessagesSince = [&] {
        QStringList added = host->mainWindow()->messageHistory().mid(messages);
        added.removeAll(QStringLiteral("Console ready"));
        return added;
    };

    long result = 0;
    EXPECT_EQ(openEditor(stubClass(4), 3 + kFlagged, 0, &result), nullptr);
    EXPECT_NE(result, 0);
    EXPECT_EQ(host->windows()->openWindows().size(), 1);
    EXPECT_EQ(hostMessagesSince(), QStringList());

    loadEffect(2, kRoomReverbRow);
    QWidget* editor = openEditor(stubClass(4), 3 + kFlagged, 0, &result);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(result, 0);
    const QList<CWindowManager::OpenWindow> opened = windowsOf(stubClass(5));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].widget, editor);
    ASSERT_NE(opened[0].holder, nullptr);
    EXPECT_TRUE(opened[0].holder->isVisible());
    EXPECT_EQ(host->mainWindow()->workspace()->activeSubWindow(), active);
    EXPECT_EQ(editor->property("calls").toStringList(), (QStringList{"SetMemAPI", "SetWindowUnit 3"}));
    savePictures(host->mainWindow(), QStringLiteral("host_flagged_dedicated_inactive"));
    EXPECT_EQ(hostMessagesSince(), QStringList());
}

} // namespace

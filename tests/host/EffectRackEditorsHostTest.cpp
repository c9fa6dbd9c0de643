// The dedicated effect editors reached through the built effect rack add-on:
// its rack entries, the console's toggle of a rack, the rack window's type
// pop-up and a saved workspace, with the console peer as the console.
#include "EffectEditorsHostSupport.h"

#include "widgets/controls/CPopup_zel7a.h"

#include <QBuffer>
#include <atomic>
#include <QDataStream>

using namespace effect_editors_host;

namespace {

const QUuid kRackClass(QStringLiteral("{BDCCE7BE-08B7-4E95-A5B7-A2965BC8F3DD}"));
// The effect library's entry of COMPQ5M (its selection + 1) and a type without an editor of its own.
constexpr unsigned kQ5MEntry = 49;
constexpr int kReverbHallRow = 0;

class EffectRackEditorsHost : public EffectEditorsHost {
protected:
    EffectRackEditorsHost() : EffectEditorsHost(true) {}

    IMemAPIxtnd* extension() { return host->memAPI()->MAPI_extension(nullptr); }
    // The open window of an editor class, or null.
    QWidget* windowOf(const QUuid& classGuid) {
        for (const CWindowManager::OpenWindow& w : host->windows()->openWindows())
            if (w.classGuid == classGuid)
                return w.widget;
        return nullptr;
    }
    int rackOf(QWidget* window) {
        const CWindowManager::OpenWindow* record = recordOf(window);
        QVariant rack;
        if (!record || !record->extensions || record->extensions->GetPrivateData(&rack) != kAddOnOK)
            return -1;
        return rack.isValid() ? rack.toInt() : -1;
    }
    QMdiSubWindow* holderOf(QWidget* window) {
        const CWindowManager::OpenWindow* record = recordOf(window);
        return record ? record->holder.data() : nullptr;
    }
    // Turns a control and answers whether every write it made reached the console on the rack.
    bool turnReachesRack(QWidget* control, int parameter, int rack) {
        const std::size_t mark = peer->changesFromEditor().size();
        turnWheel(control, 1);
        if (!waitUntil([&] { return !writesSince(mark, parameter).empty(); }))
            return false;
        for (const console_peer::ParamWrite& w : writesSince(mark, parameter))
            if (w.channel != rack)
                return false;
        return true;
    }
};

// Rack 3's entry opens the editor of the type the rack holds: COMPQ5M's on
// rack index 2, writing there; after Room is loaded, the Room editor (window 11).
TEST_F(EffectRackEditorsHost, TheRackEntryOpensTheEditorOfTheRacksType) {
    loadEffect(2, kQ5MRow);
    QPointer<QWidget> editor = openRackEntry(3);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("CompQ5M [Unit 3] [Locked]"));
    EXPECT_EQ(editor->size(), QSize(530, 400));
    const CWindowManager::OpenWindow* record = recordOf(editor);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->classGuid, kQ5MClass);
    EXPECT_EQ(record->index, 3);
    EXPECT_EQ(rackOf(editor), 2);
    // The rack add-on opened no window of its own; the entry again brings the same editor forward.
    EXPECT_EQ(windowOf(kRackClass), nullptr);
    EXPECT_EQ(openRackEntry(3), nullptr);
    EXPECT_EQ(host->windows()->openWindows().size(), 1);
    EXPECT_EQ(host->windows()->activeHolder(), holderOf(editor));
    // No dedicated editor is offered under "Other Windows".
    EXPECT_EQ(host->menus()->findMenu(QStringLiteral("Other Windows")), nullptr);
    settle();
    ASSERT_TRUE(editor);
    auto* input = editor->findChild<CDial_zel7a*>(QStringLiteral("sscmp_inputDial_1"));
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(turnReachesRack(input, P::kEffect::kEffectParam1, 2));

    // Room on the same rack: the Q5M editor goes, frame and all; the entry now opens the Room editor.
    const int frames = shownFrames();
    loadEffect(2, kRoomRow);
    settle();
    EXPECT_FALSE(editor);
    EXPECT_EQ(shownFrames(), frames - 1);
    QPointer<QWidget> room = openRackEntry(3);
    ASSERT_NE(room, nullptr);
    record = recordOf(room);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->classGuid, kReverbClass);
    EXPECT_EQ(record->index, 11);
    EXPECT_EQ(room->windowTitle(), QStringLiteral("VRB-Q Room [Unit 3] [Locked]"));
    EXPECT_EQ(rackOf(room), 2);
    settle();
    ASSERT_TRUE(room);
    EXPECT_EQ(windowOf(kRackClass), nullptr);
}

// The console's toggle of a rack (a recall of an effect from the library, or
// the rack's window index with 0x4000) opens its editor without taking the
// focus; again while the editor is the active window, it closes it.
TEST_F(EffectRackEditorsHost, TheConsolesToggleOpensAndClosesTheRacksEditor) {
    loadEffect(2, kQ5MRow);
    QMenu* effects = host->menus()->findMenu(QStringLiteral("Effect Editor"));
    QAction* mainEntry = entry(effects, QStringLiteral("Effect Editor"));
    ASSERT_NE(mainEntry, nullptr);
    mainEntry->trigger();
    QCoreApplication::processEvents();
    QPointer<QWidget> main = windowOf(kRackClass);
    ASSERT_NE(main, nullptr);
    QPointer<QMdiSubWindow> mainHolder = holderOf(main);
    ASSERT_EQ(host->windows()->activeHolder(), mainHolder);

    ASSERT_EQ(extension()->MAPI_changeEffectType(kQ5MEntry, 2), kMAPI_OK);
    ASSERT_TRUE(waitUntil([&] { return windowOf(kQ5MClass) != nullptr; }));
    QPointer<QWidget> editor = windowOf(kQ5MClass);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("CompQ5M [Unit 3] [Locked]"));
    EXPECT_EQ(rackOf(editor), 2);
    ASSERT_NE(holderOf(editor), nullptr);
    EXPECT_TRUE(holderOf(editor)->isVisible());
    EXPECT_EQ(host->windows()->activeHolder(), mainHolder);
    settle();
    ASSERT_TRUE(editor);
    // Toggled again while another window is active: the same editor stays.
    ASSERT_EQ(extension()->MAPI_changeEffectType(kQ5MEntry, 2), kMAPI_OK);
    runFor(100);
    ASSERT_TRUE(editor);
    EXPECT_EQ(windowOf(kQ5MClass), editor);
    EXPECT_EQ(host->windows()->openWindows().size(), 2);

    host->mainWindow()->workspace()->setActiveSubWindow(holderOf(editor));
    ASSERT_EQ(extension()->MAPI_changeEffectType(kQ5MEntry, 2), kMAPI_OK);
    EXPECT_TRUE(waitUntil([&] { return !editor; }));
    EXPECT_EQ(windowOf(kQ5MClass), nullptr);
    EXPECT_TRUE(main);

    // The same toggle as the window index the console library asks the host for.
    const CFUUIDBytes rackClass = NSHostIds::toBytes(kRackClass);
    QWidget* toggled = nullptr;
    EXPECT_EQ(host->services()->OpenEditor(&rackClass, 0x4003, &toggled, 0, 0), 0);
    ASSERT_NE(toggled, nullptr);
    EXPECT_EQ(toggled, windowOf(kQ5MClass));
    EXPECT_EQ(rackOf(toggled), 2);
    EXPECT_EQ(host->windows()->activeHolder(), mainHolder);
}

// COMPQ5M chosen in rack 5's type pop-up: the console recalls it on rack 5 and
// its editor opens beside the rack window, which stays in front; a recall of
// that entry while the editor is active closes the editor alone.
TEST_F(EffectRackEditorsHost, ChoosingCompQ5MInTheRackWindowOpensItsEditorBesideIt) {
    loadEffect(4, kReverbHallRow);
    QPointer<QWidget> rack = openRackEntry(5);
    ASSERT_NE(rack, nullptr);
    ASSERT_TRUE(rack->inherits("EFFECT"));
    EXPECT_EQ(rack->windowTitle(), QStringLiteral("Effect Editor [Locked]"));
    QPointer<QMdiSubWindow> rackHolder = holderOf(rack);
    ASSERT_NE(rackHolder, nullptr);
    auto* type = rack->findChild<CPopup_zel7a*>(QStringLiteral("effect_type"));
    ASSERT_NE(type, nullptr);
    ASSERT_TRUE(waitUntil([&] { return type->currentSelection() == 0 && type->labelList().size() > 48; }));

    type->setSelection(48);
    ASSERT_TRUE(waitUntil([&] { return windowOf(kQ5MClass) != nullptr; }));
    EXPECT_EQ(host->memAPI()->MAPI_getValue(kEffectModule, P::kEffect::kEffectType, 4, false, nullptr),
              kQ5MRow);
    QPointer<QWidget> editor = windowOf(kQ5MClass);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("CompQ5M [Unit 5] [Locked]"));
    EXPECT_EQ(rackOf(editor), 4);
    ASSERT_NE(holderOf(editor), nullptr);
    EXPECT_TRUE(holderOf(editor)->isVisible());
    EXPECT_TRUE(rackHolder->isVisible());
    EXPECT_EQ(host->windows()->activeHolder(), rackHolder);
    settle();
    ASSERT_TRUE(editor);
    auto* input = editor->findChild<CDial_zel7a*>(QStringLiteral("sscmp_inputDial_1"));
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(turnReachesRack(input, P::kEffect::kEffectParam1, 4));

    host->mainWindow()->workspace()->setActiveSubWindow(holderOf(editor));
    ASSERT_EQ(extension()->MAPI_changeEffectType(kQ5MEntry, 4), kMAPI_OK);
    EXPECT_TRUE(waitUntil([&] { return !editor; }));
    settle();
    EXPECT_TRUE(rack);
    EXPECT_EQ(windowOf(kQ5MClass), nullptr);
}

// A workspace saved with editors the rack entries opened reopens them bound to their racks.
TEST_F(EffectRackEditorsHost, ASavedWorkspaceReopensTheEditorsOnTheirRacks) {
    loadEffect(2, kRoomRow);
    loadEffect(5, kQ5MRow);
    ASSERT_NE(openRackEntry(3), nullptr);
    ASSERT_NE(openRackEntry(6), nullptr);
    settle();
    QByteArray saved;
    {
        QDataStream out(&saved, QIODevice::WriteOnly);
        ASSERT_EQ(host->services()->SaveState(&out), 0);
    }
    ASSERT_TRUE(host->windows()->closeAll());
    settle();
    ASSERT_TRUE(host->windows()->openWindows().isEmpty());

    QDataStream in(saved);
    ASSERT_EQ(host->services()->LoadState(&in), 0);
    ASSERT_TRUE(waitUntil([&] { return windowOf(kReverbClass) && windowOf(kQ5MClass); }));
    QPointer<QWidget> room = windowOf(kReverbClass);
    QPointer<QWidget> q5m = windowOf(kQ5MClass);
    EXPECT_EQ(recordOf(room)->index, 11);
    EXPECT_EQ(recordOf(q5m)->index, 6);
    EXPECT_EQ(rackOf(room), 2);
    EXPECT_EQ(rackOf(q5m), 5);
    EXPECT_EQ(windowOf(kRackClass), nullptr);
    auto* time = room->findChild<CTextSlider_zel7a*>(QStringLiteral("warmRoomParamReverbTime"));
    auto* input = q5m->findChild<CDial_zel7a*>(QStringLiteral("sscmp_inputDial_1"));
    ASSERT_TRUE(time && input);
    EXPECT_EQ(time->memAPIKey(), observerKey(kEffectModule, P::kEffect::kEffectParam1, 2));
    EXPECT_EQ(input->memAPIKey(), observerKey(kEffectModule, P::kEffect::kEffectParam1, 5));
    settle();
    ASSERT_TRUE(room && q5m);
    EXPECT_TRUE(turnReachesRack(time, P::kEffect::kEffectParam1, 2));
    EXPECT_TRUE(turnReachesRack(input, P::kEffect::kEffectParam1, 5));
}

// What a restart needs: the host of the last run quits (saving its workspace) and another one
// starts with the same settings, waiting generously for the console.
class EffectEditorsRestart : public EffectRackEditorsHost {
protected:
    // Opens rack 5's COMPQ5M editor and quits.
    void runWithTheEditorOpen() {
        loadEffect(4, kQ5MRow);
        ASSERT_NE(openRackEntry(5), nullptr);
        settle();
        ASSERT_NE(windowOf(kQ5MClass), nullptr);
        ASSERT_TRUE(host->shutdown());
        dims->api = nullptr;
        host.reset();
    }
    void startAgain() {
        HostOptions o = m_folder.options(true);
        o.loadConsole = true;
        o.consoleLibrary = QStringLiteral(ZEL7A_CONSOLE_LIBRARY);
        o.timing.consoleAliveMs = 60000;
        o.timing.replyTimeoutMs = 60000;
        host = std::make_unique<CEditorHost>(o);
        host->start();
        ASSERT_NE(host->memAPI(), nullptr);
        dims->api = host->memAPI();
        host->mainWindow()->resize(1200, 900);
        host->mainWindow()->show();
    }
    // The editor's first dial, bound to the rack it shows.
    static CDial_zel7a* input(QWidget* editor) {
        return editor->findChild<CDial_zel7a*>(QStringLiteral("sscmp_inputDial_1"));
    }
};

// What the console tells of rack 5 after answering the start-up requests in its natural order
// (the library names, no rack types), and what becomes of the COMPQ5M editor of the last run.
struct RackTold {
    const char* name;
    int type; // the row the console sends as rack 5's type, or -1: nothing
    bool comesBack;
};

class EffectEditorsRestartTold : public EffectEditorsRestart,
                                 public ::testing::WithParamInterface<RackTold> {};

// The editor waits, held with the workspace, until its rack holds its effect (type and utility
// value, as its own check reads them), and comes back exactly then; a rack told to hold another
// effect lets it go. (Opened once the names were in, it would have found the fresh memory's
// effect on rack 5 and closed itself.)
TEST_P(EffectEditorsRestartTold, TheEditorComesBackExactlyWhenItsRackHoldsItsEffect) {
    const RackTold told = GetParam();
    ASSERT_NO_FATAL_FAILURE(runWithTheEditorOpen());
    ASSERT_NO_FATAL_FAILURE(startAgain());
    IMemAPIxtnd* x = extension();
    ASSERT_TRUE(waitUntil([&] {
        QString last;
        return x->MAPI_libraryName(11, &last) == kMAPI_OK && last != QLatin1String("--------");
    }));
    const auto held = [&] {
        for (const WindowRecord& r : host->windows()->captureState())
            if (NSHostIds::toUuid(r.classGuid) == kQ5MClass && r.privateData.toInt() == 4)
                return true;
        return false;
    };
    runFor(100);
    EXPECT_EQ(windowOf(kQ5MClass), nullptr);
    EXPECT_TRUE(held());
    ASSERT_NE(host->memAPI()->MAPI_getValue(kEffectModule, P::kEffect::kEffectUtility, 4, false, nullptr), 0);
    if (told.type >= 0)
        consoleSets(kEffectModule, P::kEffect::kEffectType, 4, told.type);
    if (!told.comesBack) {
        runFor(100);
        EXPECT_EQ(windowOf(kQ5MClass), nullptr);
        if (told.type >= 0) {
            EXPECT_FALSE(held());
            // Let go: a later COMPQ5M on the rack does not bring it back.
            consoleSets(kEffectModule, P::kEffect::kEffectType, 4, kQ5MRow);
            runFor(100);
            EXPECT_EQ(windowOf(kQ5MClass), nullptr);
        } else {
            EXPECT_TRUE(held());
        }
        return;
    }
    ASSERT_TRUE(waitUntil([&] { return windowOf(kQ5MClass) != nullptr; }));
    QPointer<QWidget> editor = windowOf(kQ5MClass);
    settle();
    ASSERT_TRUE(editor);
    EXPECT_EQ(recordOf(editor)->index, 5);
    EXPECT_EQ(rackOf(editor), 4);
    ASSERT_NE(input(editor), nullptr);
    EXPECT_EQ(input(editor)->memAPIKey(), observerKey(kEffectModule, P::kEffect::kEffectParam1, 4));
    EXPECT_TRUE(turnReachesRack(input(editor), P::kEffect::kEffectParam1, 4));
    // Saved again as it came back.
    const QList<WindowRecord> saved = host->windows()->captureState();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(NSHostIds::toUuid(saved[0].classGuid), kQ5MClass);
    EXPECT_EQ(saved[0].privateData.toInt(), 4);
}

INSTANTIATE_TEST_SUITE_P(NaturalOrder, EffectEditorsRestartTold,
                         ::testing::Values(RackTold{"ItsEffectLater", kQ5MRow, true},
                                           RackTold{"AnotherEffectLater", kT4XRow, false},
                                           RackTold{"NeverTold", -1, false}),
                         [](const ::testing::TestParamInfo<RackTold>& info) {
                             return std::string(info.param.name);
                         });

// A synchronisation settles every editor still waiting: after an upload the console's rack 5
// holds what the editor's memory holds, REVERB HALL, and the COMPQ5M editor is let go.
TEST_F(EffectEditorsRestart, ASynchronisationLetsGoOfAnEditorWhoseRackHoldsAnotherEffect) {
    ASSERT_NO_FATAL_FAILURE(runWithTheEditorOpen());
    ASSERT_NO_FATAL_FAILURE(startAgain());
    ASSERT_TRUE(waitUntil([&] { return online(*host); }));
    runFor(100);
    ASSERT_EQ(host->windows()->captureState().size(), 1);
    EXPECT_EQ(extension()->MAPI_runSync(nullptr, true, 0, nullptr, nullptr, nullptr), 0);
    runFor(100);
    EXPECT_EQ(windowOf(kQ5MClass), nullptr);
    EXPECT_TRUE(host->windows()->captureState().isEmpty());
}

// Offline the racks are what the memory holds at once: the editor of the last run is opened at
// the start, bound to its rack, and closes itself since the fresh memory's rack 5 does not hold
// COMPQ5M.
TEST_F(EffectEditorsRestart, OfflineTheEditorOpensAtOnceOnItsRack) {
    ASSERT_NO_FATAL_FAILURE(runWithTheEditorOpen());
    peer.reset();
    ASSERT_NO_FATAL_FAILURE(startAgain());
    EXPECT_FALSE(host->ports()->isOpen(false));
    QPointer<QWidget> editor = windowOf(kQ5MClass);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(rackOf(editor), 4);
    ASSERT_NE(input(editor), nullptr);
    EXPECT_EQ(input(editor)->memAPIKey(), observerKey(kEffectModule, P::kEffect::kEffectParam1, 4));
    EXPECT_NE(host->memAPI()->MAPI_getValue(kEffectModule, P::kEffect::kEffectType, 4, false, nullptr),
              kQ5MRow);
    settle();
    EXPECT_FALSE(editor);
}

} // namespace

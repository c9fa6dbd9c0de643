// The dedicated effect editors reached through the built effect rack add-on:
// its rack entries, the console's toggle of a rack, the rack window's type
// pop-up and a saved workspace, with the console peer as the console.
#include "EffectEditorsHostSupport.h"
#include "WindowSnapshot.h"

#include "widgets/controls/CPopup_zel7a.h"

#include "tests/addons/support/QueuedPrompts.h"
#include "tests/support/consolepeer/EditorMessages.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <atomic>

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

// A show saved with racks' own editors open (a Hall on rack 1, COMPQ5M on rack 6), opened again
// with none of them open: each comes back as its rack's entry opens it after the load, the same
// editor on its rack, moved there and locked as its caption says, widget by widget. The show
// keeps their records as they always were (the editor's class, its window number, its rack), so
// that a show saved by an earlier build opens the same way.
TEST_F(EffectRackEditorsHost, AnOpenedShowGivesBackTheEditorsAsTheRackEntriesOpenThem) {
    QTemporaryDir folder;
    test_support::QueuedPrompts files;
    // An opened show reads as modified at once: the question before the next one is let go.
    files.fallback = QMessageBox::Discard;
    files.savePath = QDir(folder.path()).filePath(QStringLiteral("show"));
    files.openPath = files.savePath + QStringLiteral(".QNE");
    NS_Utilities::ScopedUserPrompts scopedFiles(&files);
    loadEffect(0, kHallRow);
    loadEffect(5, kQ5MRow);
    const struct {
        int entry;
        QUuid classGuid;
        int window;
        const char* caption;
    } editors[] = {{1, kReverbClass, 1, "VRB-Q Hall [Unit 1] [Locked]"},
                   {6, kQ5MClass, 6, "CompQ5M [Unit 6] [Locked]"}};
    for (const auto& e : editors)
        ASSERT_NE(openRackEntry(e.entry), nullptr);
    settle();
    const QList<WindowRecord> records = host->windows()->captureState();
    ASSERT_EQ(records.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(NSHostIds::toUuid(records[i].classGuid), editors[i].classGuid);
        EXPECT_EQ(records[i].index, editors[i].window);
        EXPECT_EQ(records[i].privateData, QVariant(editors[i].entry - 1));
    }
    fileEntry(*host, QStringLiteral("Save As..."))->trigger();
    ASSERT_TRUE(QFileInfo::exists(files.openPath));
    ASSERT_TRUE(host->windows()->closeAll());
    settle();
    ASSERT_TRUE(host->windows()->openWindows().isEmpty());

    fileEntry(*host, QStringLiteral("Open..."))->trigger();
    ASSERT_TRUE(waitUntil([&] { return windowOf(kReverbClass) && windowOf(kQ5MClass); }));
    settle();
    for (const auto& e : editors) {
        SCOPED_TRACE(e.caption);
        QPointer<QWidget> restored = windowOf(e.classGuid);
        ASSERT_TRUE(restored);
        EXPECT_EQ(restored->windowTitle(), QLatin1String(e.caption));
        EXPECT_EQ(recordOf(restored)->index, e.window);
        EXPECT_EQ(rackOf(restored), e.entry - 1);
        savePictures(holderOf(restored), QStringLiteral("effect_editor_restored_from_show_%1").arg(e.entry));
        const window_snapshot::Shown shown = window_snapshot::shownBy(restored);
        const QString title = restored->windowTitle();
        ASSERT_TRUE(host->windows()->closeWindow(restored));
        settle();
        QPointer<QWidget> fresh = openRackEntry(e.entry);
        ASSERT_TRUE(fresh);
        settle();
        ASSERT_TRUE(fresh);
        EXPECT_EQ(title, fresh->windowTitle());
        EXPECT_EQ(recordOf(fresh)->index, e.window);
        const QStringList differ = window_snapshot::differences(shown, window_snapshot::shownBy(fresh));
        EXPECT_TRUE(differ.isEmpty()) << differ.join(QLatin1Char('\n')).toStdString();
    }
}

// What a restart needs: the host of the last run quits (saving its workspace) and another one
// starts with the same settings, waiting generously for the console.
class EffectEditorsRestart : public EffectRackEditorsHost {
protected:
    // Opens rack 5's COMPQ5M editor and quits. The console holds COMPQ5M on rack 5 then.
    void runWithTheEditorOpen() {
        m_freshType =
            host->memAPI()->MAPI_getValue(kEffectModule, P::kEffect::kEffectType, 4, false, nullptr);
        ASSERT_NE(m_freshType, kQ5MRow);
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
        // chosen: the console's own library changes are fetched soon after they are told.
        o.timing.selectiveReceptionMs = 50;
        host = std::make_unique<CEditorHost>(o);
        host->start();
        ASSERT_NE(host->memAPI(), nullptr);
        dims->api = host->memAPI();
        host->mainWindow()->resize(1200, 900);
        host->mainWindow()->show();
    }
    // The console leaves the editor's questions for its racks' types unanswered from now on.
    void consoleLeavesRackQuestionsUnanswered() {
        peer->setHook(
            [](const console_peer::LogEntry& m, console_peer::ConsolePeer&) { return rackAskedFor(m) >= 0; });
    }
    // The rack whose type a message of the editor asks for, or -1.
    static int rackAskedFor(const console_peer::LogEntry& m) {
        static const console_peer::MapDimensions map;
        if (m.direction != console_peer::Direction::FromEditor ||
            m.kind != console_peer::MessageKind::ParamRequest)
            return -1;
        const console_peer::EditorMessage e = console_peer::decodeEditorMessage(m.bytes, 0, map);
        return e.module == kEffectModule && e.parameter == P::kEffect::kEffectType ? e.channel() : -1;
    }
    // The editor's questions for rack 5's type so far.
    std::size_t rackQuestions() const {
        std::size_t n = 0;
        for (const console_peer::LogEntry& m : peer->log())
            n += rackAskedFor(m) == 4 ? 1 : 0;
        return n;
    }
    // Whether the COMPQ5M editor of rack 5 is held with the workspace, waiting.
    bool held() {
        for (const WindowRecord& r : host->windows()->captureState())
            if (NSHostIds::toUuid(r.classGuid) == kQ5MClass && r.privateData.toInt() == 4)
                return windowOf(kQ5MClass) == nullptr;
        return false;
    }
    // The editor of the last run restarted online, waiting: the console leaves its question for
    // the rack's type unanswered.
    void restartWithTheEditorWaiting() {
        ASSERT_NO_FATAL_FAILURE(runWithTheEditorOpen());
        consoleLeavesRackQuestionsUnanswered();
        ASSERT_NO_FATAL_FAILURE(startAgain());
        ASSERT_TRUE(waitUntil([&] { return online(*host); }));
        ASSERT_TRUE(waitUntil([&] { return rackQuestions() >= 1; }));
        runFor(100);
        ASSERT_TRUE(held());
    }
    // The editor's first dial, bound to the rack it shows.
    static CDial_zel7a* input(QWidget* editor) {
        return editor->findChild<CDial_zel7a*>(QStringLiteral("sscmp_inputDial_1"));
    }
    // The editor has come back on rack 5 and writes there.
    void expectBackOnRack5() {
        ASSERT_TRUE(waitUntil([&] { return windowOf(kQ5MClass) != nullptr; }));
        QPointer<QWidget> editor = windowOf(kQ5MClass);
        settle();
        ASSERT_TRUE(editor);
        EXPECT_EQ(recordOf(editor)->index, 5);
        EXPECT_EQ(rackOf(editor), 4);
        ASSERT_NE(input(editor), nullptr);
        EXPECT_EQ(input(editor)->memAPIKey(), observerKey(kEffectModule, P::kEffect::kEffectParam1, 4));
        EXPECT_TRUE(turnReachesRack(input(editor), P::kEffect::kEffectParam1, 4));
    }

    // Rack 5's type in a fresh memory.
    int m_freshType = -1;
};

// What the console holds on rack 5 when the editor asks, whether it answers, what it tells of its
// own afterwards, and what becomes of the COMPQ5M editor of the last run.
constexpr int kFreshType = -2; // the fresh memory's type of rack 5
struct RackTold {
    const char* name;
    int holds;    // the row the console holds as rack 5's type, or kFreshType
    bool answers; // whether it answers the editor's question
    int later;    // the row it tells unasked afterwards, or -1: nothing
    bool comesBack;
};

class EffectEditorsRestartTold : public EffectEditorsRestart,
                                 public ::testing::WithParamInterface<RackTold> {};

// A console does not tell its racks unasked: once the link is up the editor asks for rack 5's type,
// once, and waits, held with the workspace, until the rack holds its effect (type and utility
// value, as its own check reads them), coming back exactly then. A rack told to hold another effect
// lets it go, the fresh memory's own effect included. (Opened once the start-up requests were
// answered, it would have found the fresh memory's effect on rack 5 and closed itself.)
TEST_P(EffectEditorsRestartTold, TheEditorAsksForItsRackAndComesBackExactlyWhenItHoldsItsEffect) {
    const RackTold told = GetParam();
    ASSERT_NO_FATAL_FAILURE(runWithTheEditorOpen());
    peer->setValue(kEffectModule, P::kEffect::kEffectType, 4,
                   told.holds == kFreshType ? m_freshType : told.holds);
    if (!told.answers)
        consoleLeavesRackQuestionsUnanswered();
    peer->clearLog();
    ASSERT_NO_FATAL_FAILURE(startAgain());
    ASSERT_TRUE(waitUntil([&] { return online(*host); }));
    ASSERT_TRUE(waitUntil([&] { return rackQuestions() == 1; }));
    ASSERT_NE(host->memAPI()->MAPI_getValue(kEffectModule, P::kEffect::kEffectUtility, 4, false, nullptr), 0);
    if (!told.answers) {
        runFor(100);
        EXPECT_TRUE(held());
        if (told.later >= 0)
            consoleSets(kEffectModule, P::kEffect::kEffectType, 4, told.later);
    }
    if (told.comesBack) {
        ASSERT_NO_FATAL_FAILURE(expectBackOnRack5());
    } else {
        runFor(100);
        EXPECT_EQ(windowOf(kQ5MClass), nullptr);
        EXPECT_EQ(held(), !told.answers && told.later < 0);
    }
    // Asked once, however many alive messages announced the link since.
    EXPECT_EQ(rackQuestions(), 1u);
    if (told.comesBack) {
        // Saved again as it came back.
        const QList<WindowRecord> saved = host->windows()->captureState();
        ASSERT_EQ(saved.size(), 1);
        EXPECT_EQ(NSHostIds::toUuid(saved[0].classGuid), kQ5MClass);
        EXPECT_EQ(saved[0].privateData.toInt(), 4);
    } else if (!held()) {
        // Let go: a later COMPQ5M on the rack does not bring it back.
        consoleSets(kEffectModule, P::kEffect::kEffectType, 4, kQ5MRow);
        runFor(100);
        EXPECT_EQ(windowOf(kQ5MClass), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ConsoleAsked, EffectEditorsRestartTold,
    ::testing::Values(RackTold{"ItHoldsItsEffect", kQ5MRow, true, -1, true},
                      RackTold{"ItHoldsAnotherEffect", kT4XRow, true, -1, false},
                      RackTold{"ItHoldsTheFreshMemorysEffect", kFreshType, true, -1, false},
                      RackTold{"UnansweredItsEffectLater", kQ5MRow, false, kQ5MRow, true},
                      RackTold{"UnansweredAnotherEffectLater", kQ5MRow, false, kT4XRow, false},
                      RackTold{"UnansweredNeverTold", kQ5MRow, false, -1, false}),
    [](const ::testing::TestParamInfo<RackTold>& info) { return std::string(info.param.name); });

// The editor waits on a console that leaves its question unanswered; the user chooses the ports
// anew (another device number, then the console's own): the console that answers then is asked
// again, and the editor comes back on its answer.
TEST_F(EffectEditorsRestart, AConsoleChosenAnewIsAskedAgain) {
    ASSERT_NO_FATAL_FAILURE(restartWithTheEditorWaiting());
    peer->setHook({});
    choosePeer(*host, *peer, 1);
    ASSERT_TRUE(waitUntil([&] { return !online(*host); }));
    runFor(100);
    EXPECT_TRUE(held());
    choosePeer(*host, *peer, 0);
    ASSERT_NO_FATAL_FAILURE(expectBackOnRack5());
    EXPECT_EQ(rackQuestions(), 2u);
}

// A synchronisation that did not bring the racks' types in settles nothing: refused by the
// console, cancelled, or moving only the entries the console changed, it leaves the editor
// waiting, and the console's later word brings it back.
TEST_F(EffectEditorsRestart, ASynchronisationThatBroughtNoRacksInLeavesTheEditorWaiting) {
    ASSERT_NO_FATAL_FAILURE(restartWithTheEditorWaiting());

    // Refused: the console's own start-up synchronisation runs.
    constexpr int kConsoleInfo = 399, kStartupSyncStatus = 2;
    peer->setValue(kConsoleInfo, kStartupSyncStatus, 0, 1);
    EXPECT_EQ(synchroniseFromMenu(*host, false),
              QStringLiteral("Synchronisation failed: Initializaton (power up) sequence. (-666)"));
    peer->setValue(kConsoleInfo, kStartupSyncStatus, 0, 0);
    runFor(100);
    EXPECT_TRUE(held());

    // Cancelled from the progress dialog while the console's settings are read.
    bool cancelled = false;
    EXPECT_EQ(synchroniseFromMenu(*host, false,
                                  [&](QProgressDialog& dialog) {
                                      if (cancelled ||
                                          !dialog.labelText().startsWith(QLatin1String("Receiving Prologue")))
                                          return;
                                      cancelled = true;
                                      QTest::mouseClick(dialog.findChild<QPushButton*>(), Qt::LeftButton);
                                  }),
              QStringLiteral("Synchronisation cancelled."));
    EXPECT_TRUE(cancelled);
    runFor(100);
    EXPECT_TRUE(held());

    // Selective: the console stored scene 8 itself (what the editor's scene 0 holds), and only
    // that entry is fetched.
    long size = 0;
    host->memAPI()->MAPI_readLibraryEntry(false, 0, 0, 0, nullptr, 0, &size);
    SysexBytes scene(std::size_t(std::max(size, 0L)));
    ASSERT_EQ(host->memAPI()->MAPI_readLibraryEntry(false, 0, 0, 0, scene.data(), int(scene.size()), nullptr),
              kMAPI_OK);
    peer->setRecord('M', 8, scene);
    const std::size_t requests = peer->bulkRequests().size();
    host->mainWindow()->statusBar()->clearMessage();
    ASSERT_TRUE(peer->sendLibraryCommand("LibUnStr", "SCENE___", 8));
    ASSERT_TRUE(waitUntil([&] {
        return host->mainWindow()->statusBar()->currentMessage() ==
               QLatin1String("Synchronisation finished.");
    }));
    const std::vector<console_peer::RecordKey> fetched = peer->bulkRequests();
    EXPECT_EQ(std::vector<console_peer::RecordKey>(fetched.begin() + std::ptrdiff_t(requests), fetched.end()),
              (std::vector<console_peer::RecordKey>{{'M', 8}}));
    runFor(100);
    EXPECT_TRUE(held());

    consoleSets(kEffectModule, P::kEffect::kEffectType, 4, kQ5MRow);
    ASSERT_NO_FATAL_FAILURE(expectBackOnRack5());
}

// A full synchronisation that succeeded settles every editor still waiting: after an upload the
// console's rack 5 holds what the editor's memory holds, the fresh memory's effect, and the
// COMPQ5M editor is let go.
TEST_F(EffectEditorsRestart, ASynchronisationThatBroughtTheRacksInLetsGoOfAnEditorWhoseRackHoldsAnother) {
    ASSERT_NO_FATAL_FAILURE(restartWithTheEditorWaiting());
    EXPECT_EQ(synchroniseFromMenu(*host, true), QStringLiteral("Synchronisation finished."));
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

// Library commands between the memory API and a console peer over the
// loopback: applied without echo, sent with their exact lengths, waited for.

#include "MessageTestSupport.h"
#include "PeerLinkSupport.h"
#include "memapi/MemoryMutex.h"

#include "console/libraries/CLibraryBase.h"
#include "console/libraries/COrlanLibInfo.h"
#include "console/link/LibraryCommands.h"
#include "console/link/OrlanCMixerMemory.h"
#include "console/link/OrlanIMemAPIQObject.h"
#include "console/model/CChCopy.h"
#include "console/model/CElement.h"
#include "console/model/map/MapNumbers.h"
#include "tests/support/GuiStallWatch.h"
#include "tests/support/sysex/ConsoleSysex.h"

#include <QElapsedTimer>
#include <QMdiArea>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>

using namespace link_test;
using namespace console_peer;

namespace {

constexpr short kMixComp = 65;
constexpr short kCompThreshold = 9;
constexpr int kCompLibrary = 8;
constexpr int kSceneLibrary = 0;
constexpr unsigned kFromConsole = kDirtyMaskAll & ~32u;

TimingPolicy commandTiming() {
    TimingPolicy t = consoleStays(shortTiming());
    t.replyTimeoutMs = 300;
    t.meterRequestMs = 600000;
    return t;
}

struct LibraryCommandsWithPeer : ::testing::Test, PeerLink {
    LibraryCommandsWithPeer() : PeerLink(commandTiming()) {}

    void SetUp() override {
        ASSERT_TRUE(comeOnline());
        ASSERT_TRUE(peer.waitFromEditor(MessageKind::LibraryNameRequest, 12));
    }
    CLibraryBase* library(int kind) { return api->libraries()[kind]; }
    // Under the memory mutex, as every caller of a library.
    template <class F> auto locked(F f) {
        QMutexLocker lock(api->lockableMemoryMutex());
        return f();
    }
    std::vector<LibraryCommandRecord> commandsNamed(const std::string& name) const {
        std::vector<LibraryCommandRecord> out;
        for (const auto& c : peer.libraryCommands())
            if (c.name == name)
                out.push_back(c);
        return out;
    }
    // Lets queued sends run, then answers how many commands the editor sent.
    std::size_t settledCommandCount() {
        processUntil([] { return false; }, 150);
        return peer.libraryCommands().size();
    }
    // A user entry holding data, made with the console's mask so nothing is sent.
    void storeQuietly(int kind, int entry) {
        ASSERT_EQ(locked([&] { return library(kind)->storeEntry(0, 0, std::uint16_t(entry), kFromConsole); }),
                  0);
    }
};

TEST_F(LibraryCommandsWithPeer, AConsoleStoreLandsInTheVariantAndChannelItNamesAndIsNotEchoed) {
    const std::size_t before = settledCommandCount();
    api->MAPI_setValue(kMixComp, kCompThreshold, 4, -300, kFromConsole, 0);
    const int distinct = api->MAPI_getValue(kMixComp, kCompThreshold, 4, false, nullptr);
    ASSERT_NE(distinct, api->MAPI_getValue(kMixComp, kCompThreshold, 5, false, nullptr));

    constexpr int kEntry = 100;
    ASSERT_TRUE(peer.sendLibraryCommand("LibStr__", "COMP____", kEntry, console_sysex::bytes14({260})));
    ASSERT_TRUE(processUntil(
        [&] { return locked([&] { return library(kCompLibrary)->isValidEntry(kEntry, false); }); }));
    // Recalled into mix channel 5 (variant 1), the entry brings channel 4's setting.
    ASSERT_EQ(locked([&] { return library(kCompLibrary)->recallEntry(1, 5, kEntry, kFromConsole); }), 0);
    EXPECT_EQ(api->MAPI_getValue(kMixComp, kCompThreshold, 5, false, nullptr), distinct);

    EXPECT_EQ(settledCommandCount(), before);
}

TEST_F(LibraryCommandsWithPeer, ALocalTitleSendsOneCommandAndTheConsolesTitleNone) {
    constexpr int kEntry = 7;
    storeQuietly(kSceneLibrary, kEntry);
    const char opening[17] = "Opening         ";
    ASSERT_EQ(locked([&] { return library(kSceneLibrary)->setTitle(kEntry, opening, kDirtyMaskAll); }), 0);
    ASSERT_TRUE(processUntil([&] { return commandsNamed("LibTitl_").size() == 1; }));
    const LibraryCommandRecord sent = commandsNamed("LibTitl_").front();
    EXPECT_EQ(sent.bytes.size(), 41u);
    EXPECT_EQ(sent.type, "SCENE___");
    EXPECT_EQ(sent.entry, kEntry);
    EXPECT_EQ(std::string(sent.args.begin(), sent.args.end()), "Opening         ");

    const std::string title = "From the desk   ";
    ASSERT_TRUE(
        peer.sendLibraryCommand("LibTitl_", "SCENE___", kEntry, SysexBytes(title.begin(), title.end())));
    ASSERT_TRUE(processUntil([&] {
        char text[17] = {};
        locked([&] { return library(kSceneLibrary)->getTitle(kEntry, text); });
        return std::string(text) == title;
    }));
    settledCommandCount();
    EXPECT_EQ(commandsNamed("LibTitl_").size(), 1u);
}

TEST_F(LibraryCommandsWithPeer, AClearTheConsoleDoesNotAnswerEndsWith1460AndStaysDone) {
    constexpr int kEntry = 9;
    storeQuietly(kSceneLibrary, kEntry);
    peer.setReplyMode(ReplyMode::None);

    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(sendLibEdit(*api, 2, kEntry, 0, 0, "SCENE___"), kMAPI_NoReply);
    EXPECT_GE(clock.elapsed(), api->timing().replyTimeoutMs - 5);

    // The local clear goes out and is kept, answered or not.
    ASSERT_EQ(
        locked([&] { return library(kSceneLibrary)->clearEntryWithEditUndo(kEntry, true, kDirtyMaskAll); }),
        0);
    ASSERT_TRUE(processUntil([&] { return commandsNamed("LibClr__").size() == 2; }));
    ASSERT_TRUE(processUntil([&] { return api->lastLibrarySendResult() == kMAPI_NoReply; }));
    EXPECT_EQ(commandsNamed("LibClr__").back().bytes.size(), 29u);
    EXPECT_FALSE(locked([&] { return library(kSceneLibrary)->isValidEntry(kEntry, false); }));
}

// A silent console is waited for this long in the test below, so that a later wait for it would
// keep the GUI thread blocked for seconds, far beyond what a loaded machine makes of a turn.
constexpr int kSilentReplyTimeoutMs = 3000;
// The longest the GUI thread may be kept blocked before it counts as frozen.
constexpr int kLongestGuiStallMs = kSilentReplyTimeoutMs / 2;

// The longest the GUI thread was blocked while its event loop ran for ms.
qint64 longestStallWithin(int ms) {
    test_support::GuiStallWatch watch;
    processUntil([] { return false; }, ms);
    return watch.longestBlockedMs();
}

// A clear made through the entry's slot object, as a library window makes it, against a console
// that answers, answers with a code of its own, or stays silent: the command is at the console
// when the call returns, which has waited for the reply (or its time) and keeps the reply's
// code; nothing is left to freeze the GUI thread later.
TEST_F(LibraryCommandsWithPeer, ALocalClearIsSentWithinTheCallAndWaitsForItsReply) {
    struct Case {
        const char* name;
        bool silent;
        std::int32_t code; // the console's "RLibClr_" result
        long expected;
    };
    const Case cases[] = {
        {"answered", false, 0, 0},
        {"refused by the console", false, -11, -11},
        {"silent console", true, 0, kMAPI_NoReply},
    };
    TimingPolicy timing = api->timing();
    timing.replyTimeoutMs = kSilentReplyTimeoutMs;
    api->setTiming(timing);
    int entry = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++entry;
        storeQuietly(kSceneLibrary, entry);
        COrlanLibInfoBase* slot = nullptr;
        ASSERT_EQ(api->MAPI_libraryInfo(kSceneLibrary, entry, &slot, nullptr, 0, 0), 0);
        ASSERT_NE(slot, nullptr);
        // The console answers (or not) from its own thread, as a console does.
        peer.setHook([&](const LogEntry& m, ConsolePeer& p) {
            if (m.kind != MessageKind::LibraryCommand || m.bytes.size() < 14 ||
                std::string(m.bytes.begin() + 6, m.bytes.begin() + 14) != "LibClr__")
                return false;
            if (!c.silent)
                p.sendLater(
                    console_sysex::libraryMessage(0, "RLibClr_", "SCENE___", entry,
                                                  console_sysex::operator+
                                                  (SysexBytes{0, 0, 0, 0}, console_sysex::value5(c.code))),
                    MessageKind::LibraryCommand, Milliseconds(0));
            return true;
        });
        // The log keeps what the hook took.
        const auto clearsLogged = [&] {
            std::vector<SysexBytes> out;
            for (const SysexBytes& m : peer.fromEditor(MessageKind::LibraryCommand))
                if (m.size() == 29 && std::string(m.begin() + 6, m.begin() + 14) == "LibClr__" &&
                    (m[22] << 7 | m[23]) == entry)
                    out.push_back(m);
            return out.size();
        };
        QElapsedTimer clock;
        clock.start();
        slot->setProperty("lib_clear", true);
        const qint64 took = clock.elapsed();
        peer.setHook(nullptr);

        EXPECT_EQ(clearsLogged(), 1u);
        EXPECT_EQ(api->lastLibrarySendResult(), c.expected);
        if (c.silent) {
            EXPECT_GE(took, api->timing().replyTimeoutMs - 5);
        }
        // The local clear stays done, answered or not.
        EXPECT_FALSE(
            locked([&] { return library(kSceneLibrary)->isValidEntry(std::uint16_t(entry), false); }));
        // Nothing waits for the console on a later turn of the event loop.
        EXPECT_LT(longestStallWithin(2 * api->timing().replyTimeoutMs), kLongestGuiStallMs);
    }
}

// Commands made just before the memory API goes (the editor quits) have reached the console.
TEST_F(LibraryCommandsWithPeer, CommandsMadeJustBeforeTheEndReachTheConsoleInOrder) {
    constexpr int kEntry = 40;
    COrlanLibInfoBase* slot = nullptr;
    ASSERT_EQ(api->MAPI_libraryInfo(kSceneLibrary, kEntry, &slot, nullptr, 0, 0), 0);
    const std::size_t before = peer.libraryCommands().size();
    slot->setProperty("lib_store", true);
    slot->setProperty("lib_title", QStringLiteral("Last words"));
    slot->setProperty("lib_protect", true);
    slot->setProperty("lib_protect", false);
    slot->setProperty("lib_clear", true);
    proxy.detach();
    api.reset();

    std::vector<std::string> sent;
    const auto commands = peer.libraryCommands();
    for (std::size_t i = before; i < commands.size(); ++i)
        if (commands[i].entry == kEntry)
            sent.push_back(commands[i].name);
    EXPECT_EQ(sent, (std::vector<std::string>{"LibStr__", "LibTitl_", "LibPrtc_", "LibPrtc_", "LibClr__"}));
}

TEST_F(LibraryCommandsWithPeer, AStoreMadeWithTheMemoryMutexHeldThreeDeepGetsItsReply) {
    constexpr int kEntry = 11;
    {
        QMutexLocker one(api->lockableMemoryMutex());
        QMutexLocker two(api->lockableMemoryMutex());
        QMutexLocker three(api->lockableMemoryMutex());
        ASSERT_EQ(library(kSceneLibrary)->storeEntry(0, 0, kEntry, kDirtyMaskAll), 0);
    }
    ASSERT_TRUE(processUntil([&] { return commandsNamed("LibStr__").size() == 1; }));
    EXPECT_TRUE(processUntil([&] { return api->lastLibrarySendResult() == 0; }));
    const LibraryCommandRecord store = commandsNamed("LibStr__").front();
    EXPECT_EQ(store.bytes.size(), 27u);
    EXPECT_EQ(store.args, console_sysex::bytes14({512}));
}

TEST_F(LibraryCommandsWithPeer, AnEntryStoredOnTheConsoleOpensTheSelectiveReceptionAfterItsWait) {
    proxy.detach();
    RecordingServices services;
    proxy.attach(*api, &services);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(peer.sendLibraryCommand("LibUnStr", "SCENE___", 8));
    ASSERT_TRUE(processUntil([&] { return !services.opened.isEmpty(); }, 10000));
    EXPECT_GE(clock.elapsed(), api->timing().selectiveReceptionMs);
    EXPECT_EQ(services.opened.first().index, 5); // the selective synchronisation window
    proxy.detach();
    proxy.attach(*api);
}

TEST_F(LibraryCommandsWithPeer, ConsoleCommandsOfItsOwnMarkAndSet) {
    // "LibRdMax" sets the maximum, unless a synchronisation runs.
    QList<int> attrs;
    QObject context;
    QObject::connect(api->companion(), &OrlanIMemAPIQObject::libAttrChanged, &context,
                     [&](int library, int, int) { attrs << library; });
    // The answer to the editor's own question at start-up goes first.
    ASSERT_TRUE(peer.waitToEditor(MessageKind::LibraryCommand, 1));
    ASSERT_TRUE(peer.sendLibraryCommand("LibRdMax", "SCENE___", 20));
    ASSERT_TRUE(processUntil([&] { return api->MAPI_sceneReadOnlyMax() == 20; }, 10000));
    EXPECT_TRUE(processUntil([&] { return attrs.contains(kSceneLibrary); }, 10000));

    api->setIgnoreReadOnlyMaxima(true);
    ASSERT_TRUE(peer.sendLibraryCommand("LibRdMax", "SCENE___", 30));
    processUntil([] { return false; }, 100);
    EXPECT_EQ(api->MAPI_sceneReadOnlyMax(), 20);
    api->setIgnoreReadOnlyMaxima(false);

    // Gate commands that only scenes take do nothing.
    const std::size_t before = settledCommandCount();
    ASSERT_TRUE(peer.sendLibraryCommand("LibCpy__", "GATE____", 3, console_sysex::bytes14({0, 0})));
    EXPECT_EQ(settledCommandCount(), before);
}

bool commandIs(const LogEntry& m, const std::string& name) {
    return m.direction == Direction::FromEditor && m.kind == MessageKind::LibraryCommand &&
           m.bytes.size() > 14 && std::string(m.bytes.begin() + 6, m.bytes.begin() + 14) == name;
}

// A console whose fader moves while the editor sends the recall of a scene: the move comes in
// while the recall is still being sent, and the isolated mix bus is not the recall's to keep.
TEST_F(LibraryCommandsWithPeer, AChangeTheConsoleSendsDuringARecallIsTaken) {
    namespace M = NSMapModule;
    namespace P = NSMapParam;
    constexpr int kEntry = 12;
    constexpr short kBus = 0, kInput = 5;
    api->MAPI_setValue(M::kSetupOutputIsolate, P::kSetupOutputIsolate::kOutputIsolate, 0, 1, kFromConsole, 0);
    api->MAPI_setValue(M::kSetupOutputIsolateMix, P::kSetupOutputIsolateMix::kIsolateOn, kBus, 1,
                       kFromConsole, 0);
    api->MAPI_setValue(M::kSetupOutputIsolateMix, P::kSetupOutputIsolateMix::kIsolateMode, kBus, 1,
                       kFromConsole, 0);
    api->MAPI_setValue(M::kMixFader, 0, kBus, 400, kFromConsole, 0);
    storeQuietly(kSceneLibrary, kEntry);
    COrlanLibInfoBase* slot = nullptr;
    ASSERT_EQ(api->MAPI_libraryInfo(kSceneLibrary, kEntry, &slot, nullptr, 0, 0), 0);
    ASSERT_NE(slot, nullptr);

    // On the recall's own thread, while it sends: the console moves the isolated fader, then an
    // input fader, which no recall keeps and which shows that the first move has been dispatched.
    std::atomic<bool> dispatched{false};
    peer.setHook([&](const LogEntry& m, ConsolePeer& p) {
        if (!commandIs(m, "LibRcl__"))
            return false;
        p.sendParamChange(M::kMixFader, 0, kBus, 777);
        p.sendParamChange(M::kInputFader, 0, kInput, 555);
        QElapsedTimer waited;
        waited.start();
        while (api->MAPI_getValue(M::kInputFader, 0, kInput, false, nullptr) != 555 &&
               waited.elapsed() < 10000)
            QThread::msleep(2);
        dispatched = api->MAPI_getValue(M::kInputFader, 0, kInput, false, nullptr) == 555;
        return false;
    });
    slot->setProperty("lib_recall_lib", true);
    peer.setHook(nullptr);

    ASSERT_EQ(commandsNamed("LibRcl__").size(), 1u);
    // Seen from the recall's thread while the recall was on its way, and after it.
    EXPECT_TRUE(dispatched);
    ASSERT_TRUE(
        processUntil([&] { return api->MAPI_getValue(M::kInputFader, 0, kInput, false, nullptr) == 555; }));
    EXPECT_EQ(api->MAPI_getValue(M::kMixFader, 0, kBus, false, nullptr), 777);
    EXPECT_EQ(peer.value(M::kMixFader, 0, kBus), 777);
    // The recall itself still keeps the isolated bus out.
    api->MAPI_setValue(M::kMixFader, 0, kBus, 300, kFromConsole, 0);
    slot->setProperty("lib_recall_lib", true);
    EXPECT_EQ(api->MAPI_getValue(M::kMixFader, 0, kBus, false, nullptr), 300);
}

// Every command sent within a local operation goes out with the memory as between operations:
// nothing the operation switched for its own writes (internal or image access, rules off, a recall
// or its undo running, a pair move) applies to what other threads write meanwhile.
TEST_F(LibraryCommandsWithPeer, WhileACommandIsSentTheMemoryIsBetweenOperations) {
    constexpr int kEntry = 14;
    COrlanLibInfoBase* slot = nullptr;
    ASSERT_EQ(api->MAPI_libraryInfo(kSceneLibrary, kEntry, &slot, nullptr, 0, 0), 0);
    ASSERT_NE(slot, nullptr);
    const struct {
        const char* command;
        std::function<void()> operation;
    } cases[] = {
        {"LibStr__", [&] { slot->setProperty("lib_store", true); }},
        {"LibTitl_", [&] { slot->setProperty("lib_title", QStringLiteral("Verse")); }},
        {"LibPrtc_", [&] { slot->setProperty("lib_protect", true); }},
        {"LibRcl__", [&] { slot->setProperty("lib_recall_lib", true); }},
        {"LibRclUd", [&] { locked([&] { return library(kSceneLibrary)->undoRecall(kDirtyMaskAll, 0); }); }},
        {"LibPrtc_", [&] { slot->setProperty("lib_protect", false); }},
        {"LibClr__", [&] { slot->setProperty("lib_clear", true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        std::vector<std::string> marks;
        bool seen = false;
        bool mutexFree = false;
        peer.setHook([&](const LogEntry& m, ConsolePeer&) {
            // The worker's sends reach the hook too, on the worker's thread: only the command, sent on
            // this one, touches what the test reads.
            if (!commandIs(m, c.command) || seen)
                return false;
            seen = true;
            mutexFree = !api->lockableMemoryMutex()->heldByCurrentThread();
            // As another thread finds the memory while the command is on its way.
            QMutexLocker lock(api->lockableMemoryMutex());
            const OrlanCMixerMemory& memory = *api->memoryModel();
            const CElement& first = *memory.element(0);
            if (first.internalAccess())
                marks.push_back("internal access");
            if (first.imageAccess())
                marks.push_back("image access");
            if (!first.globalFlag2())
                marks.push_back("rules off");
            if (memory.viewFlag4())
                marks.push_back("edit marks held back");
            if (memory.bulkMode())
                marks.push_back("bulk mode");
            for (std::uint32_t i = 0; i < memory.libraryCount(); ++i) {
                const CLibraryBase& l = *api->libraries()[i];
                if (l.recallingState(nullptr) || l.isRecalling() || l.recallUndoRunning())
                    marks.push_back("library " + std::to_string(i) + " recalling");
            }
            for (std::uint32_t i = 0; i < memory.collectionCount(); ++i)
                if (api->collections()[i]->isRecalling())
                    marks.push_back("collection " + std::to_string(i) + " recalling");
            if (api->channelCopy()->pairCopyActive())
                marks.push_back("pair move");
            return false;
        });
        c.operation();
        peer.setHook(nullptr);
        ASSERT_TRUE(seen);
        EXPECT_TRUE(mutexFree);
        EXPECT_TRUE(marks.empty()) << marks.front();
    }
}

TEST_F(LibraryCommandsWithPeer, SendersRefuseNumbersBeyond14Bits) {
    const std::size_t before = settledCommandCount();
    EXPECT_EQ(sendLibEdit(*api, 0, 0x4000, 0, 0, "SCENE___"), kMAPI_Failed);
    EXPECT_EQ(sendChannelPairCopy(*api, "PAIRONCP", 1, 0x4000), kMAPI_Failed);
    LibraryEvent e;
    e.owner = kSceneLibrary;
    e.entry = 0x4000;
    EXPECT_EQ(sendLibSelect(*api, e), kMAPI_Failed);
    EXPECT_EQ(requestLibReadOnlyMax(api.get(), 77, false), kMAPI_Failed);
    EXPECT_EQ(settledCommandCount(), before);
}

} // namespace

TEST_F(LibraryCommandsWithPeer, AnEffectRecalledHereShowsItsRacksEditor) {
    constexpr int kEffectLibrary = 10;
    constexpr int kToggleWindow = 16384;
    RecordingServices services;
    api->MAPI_associate(nullptr, nullptr, 0, &services);
    QMdiArea workspace;
    api->MAPI_setWorkspace(&workspace);
    // A preset recalled here into rack 3 shows rack 3's editor.
    ASSERT_EQ(locked([&] { return library(kEffectLibrary)->recallEntry(0, 3, 1, kDirtyMaskAll); }), 0);
    ASSERT_TRUE(processUntil([&] { return services.opened.size() == 1; }));
    EXPECT_EQ(services.opened[0].index, kToggleWindow + 3 + 1);
    // One recalled by the console opens nothing.
    ASSERT_EQ(locked([&] { return library(kEffectLibrary)->recallEntry(0, 2, 1, kFromConsole); }), 0);
    settledCommandCount();
    EXPECT_EQ(services.opened.size(), 1);

    // A record put straight into a rack (a file or the clipboard) shows the
    // editor only when that rack is the selected one.
    api->MAPI_selectEffectRack(5, false);
    const auto recallRecordInto = [&](int rack) {
        return locked([&] {
            CLibraryBase* effects = library(kEffectLibrary);
            std::vector<std::uint8_t> record(effects->entryRecordPointer(1),
                                             effects->entryRecordPointer(1) + effects->recordSize());
            return effects->recall(0, std::uint16_t(rack), kDirtyMaskAll, record.data(),
                                   std::uint32_t(record.size()), false);
        });
    };
    ASSERT_EQ(recallRecordInto(4), 0);
    settledCommandCount();
    EXPECT_EQ(services.opened.size(), 1);
    ASSERT_EQ(recallRecordInto(5), 0);
    ASSERT_TRUE(processUntil([&] { return services.opened.size() == 2; }));
    EXPECT_EQ(services.opened[1].index, kToggleWindow + 5 + 1);
    api->MAPI_associate(nullptr, nullptr, 0, nullptr);
}

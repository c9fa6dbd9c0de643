// Synchronisations against a console peer over the loopback: uploads and
// downloads of every entry and current setting, Fast Sync, the console's
// refusals, cancelling and the selective reception.

#include "SyncTestSupport.h"
#include "memapi/MemoryMutex.h"

#include "console/libraries/CLibraryBase.h"
#include "console/link/LibraryCommands.h"
#include "console/link/SyncLists.h"
#include "console/link/OrlanIMemAPIQObject.h"
#include "console/link/SysexMessages.h"
#include "console/libraries/COrlanLibInfo.h"
#include "console/model/map/MapNumbers.h"
#include "console/model/CPlugin.h"
#include "tests/support/GuiStallWatch.h"
#include "tests/support/sysex/ConsoleSysex.h"

#include <QMutexLocker>
#include <QElapsedTimer>
#include <QTimer>
#include <QDataStream>
#include <atomic>
#include <optional>
#include <functional>
#include <algorithm>
#include <gtest/gtest.h>

using namespace link_test;
using namespace console_peer;

namespace {

constexpr short kInputFader = 39;
constexpr short kHX716Host = 143;
constexpr short kAccessModule = 366;
constexpr short kConsoleInfo = 399;
constexpr short kCodec = 398;
constexpr unsigned kFromConsole = kDirtyMaskAll & ~32u;

struct SyncWithPeer : ::testing::Test, PeerLink {
    SyncWithPeer() : PeerLink(syncTiming()) {}
    explicit SyncWithPeer(const TimingPolicy& timing) : PeerLink(timing) {}
    void freshMemory() { api->rebuildMemory(true); }

    void SetUp() override {
        ASSERT_TRUE(comeOnline());
        ASSERT_TRUE(peer.waitFromEditor(MessageKind::LibraryNameRequest, 12));
    }
    CLibraryBase* library(int kind) { return api->libraries()[kind]; }
    // Settings and entries that differ from a fresh memory, the plug-in card data of scene 3 in
    // every card slot among them.
    void makeDistinct() {
        for (int slot = 0; slot < 4; ++slot) {
            const SysexBytes card(CPlugin::kRecordBytes, std::uint8_t(0x21 + slot));
            ASSERT_EQ(api->MAPI_writeLibraryEntry(kPluginStoreOwner,
                                                  quint16(slot * CPlugin::kEntryStride + 3), 0, card.data(),
                                                  int(card.size()), true),
                      0);
        }
        api->MAPI_setValue(kInputFader, 0, 3, 512, kFromConsole, 0);
        // The peer hosts no head amplifiers; a synchronisation asks it first, as a console would.
        api->MAPI_setValue(kHX716Host, 0, 0, 0, kFromConsole, 0);
        QMutexLocker lock(api->lockableMemoryMutex());
        ASSERT_EQ(library(0)->storeEntry(0, 0, 3, kFromConsole), 0);
        ASSERT_EQ(library(0)->setTitle(3, "Third scene     ", kFromConsole), 0);
        ASSERT_EQ(library(8)->storeEntry(1, 4, library(8)->fixedReadOnlyMax() + 3, kFromConsole), 0);
        ASSERT_EQ(library(5)->storeEntry(0, 2, library(5)->fixedReadOnlyMax() + 2, kFromConsole), 0);
    }
    // The editor's writes of kBackupFileAccess / kAccess channel 1, in order.
    std::vector<int> accessWrites() const {
        std::vector<int> out;
        for (const ParamWrite& w : peer.changesFromEditor())
            if (w.module == kAccessModule && w.parameter == 0 && w.channel == 1)
                out.push_back(w.value);
        return out;
    }
    // What the editor sent after it last set kAccess channel 1 to 0 (the end of a run), by kind.
    std::vector<std::string> sentAfterTheEnd() const {
        const auto log = peer.log();
        std::size_t end = log.size();
        for (std::size_t i = 0; i < log.size(); ++i) {
            const LogEntry& m = log[i];
            if (m.direction != Direction::FromEditor || m.kind != MessageKind::ParamChange)
                continue;
            const EditorMessage e = decodeEditorMessage(m.bytes, 0, *dims);
            if (e.module == kAccessModule && e.parameter == 0 && e.firstChannel == 1 && !e.values.empty() &&
                e.values[0] == 0)
                end = i;
        }
        std::vector<std::string> out;
        for (std::size_t i = end + 1; i < log.size(); ++i)
            if (log[i].direction == Direction::FromEditor)
                out.push_back(messageKindName(log[i].kind));
        return out;
    }
    bool askedForPasswords() const {
        for (const SysexBytes& m : peer.fromEditor(MessageKind::ParamRequest)) {
            // F0 7D 3n 3E 0F 04 (block) 50 (module 328 - 279 + 1) parameter ...
            if (m.size() > 7 && m[5] == 0x04 && m[6] == 0x32 && m[7] >= 1 && m[7] <= 4)
                return true;
        }
        return false;
    }
};

TEST_F(SyncWithPeer, AnUploadAndADownloadGiveEveryEntryAndItemBack) {
    makeDistinct();
    const Records before = recordsOf(*api);
    ASSERT_GT(before.size(), 10u);

    RecordingProgress progress;
    ASSERT_EQ(api->MAPI_runSync(nullptr, true, 0, &progress, nullptr, nullptr), 0)
        << progress.texts.join('\n').right(600).toStdString();
    EXPECT_EQ(accessWrites(), (std::vector<int>{1, 0}));
    // The setup memory carries the run's own markers (file access, codec
    // state) as they stood when it went: it is compared after the way back.
    for (const auto& [key, record] : before)
        if (key.first != 'S') {
            EXPECT_EQ(peer.record(key.first, key.second), record) << key.first << ' ' << key.second;
        }

    freshMemory();
    ASSERT_NE(recordsOf(*api), before);
    peer.clearLog();
    ASSERT_EQ(api->MAPI_runSync(nullptr, false, 0, &progress, nullptr, nullptr), 0)
        << progress.texts.join('\n').right(300).toStdString();
    const Records after = recordsOf(*api);
    for (const auto& [key, record] : before) {
        const auto it = after.find(key);
        ASSERT_NE(it, after.end()) << key.first << ' ' << key.second;
        if (key.first != 'S') {
            EXPECT_EQ(it->second, record) << key.first << ' ' << key.second;
        }
    }
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(accessWrites(), (std::vector<int>{1, 0, 1, 0}));
    EXPECT_FALSE(askedForPasswords());
    EXPECT_EQ(api->MAPI_getValue(kInputFader, 0, 3, false, nullptr), 512);
}

// An upload ends by reading the console's current settings back (the console may have taken
// them its own way meanwhile), and after the run's last word (kAccess back to 0) the editor sends
// nothing more, either way.
TEST_F(SyncWithPeer, AnUploadReadsTheConsoleBackAndNothingFollowsTheEnd) {
    // The current settings the console will hold once it has taken the upload: fader 3 at 700.
    api->MAPI_setValue(kInputFader, 0, 3, 700, kFromConsole, 0);
    const SysexBytes consoles = recordsOf(*api).at({'M', 512});
    makeDistinct();
    ASSERT_EQ(api->MAPI_getValue(kInputFader, 0, 3, false, nullptr), 512);
    peer.setHook([&](const LogEntry& m, ConsolePeer& p) {
        // The library pass follows the current settings: the console has taken them by then.
        if (m.kind == MessageKind::LibraryCommand && m.bytes.size() > 14 &&
            std::string(m.bytes.begin() + 6, m.bytes.begin() + 14) == "LibExist")
            p.setRecord('M', 512, consoles);
        return false;
    });
    peer.clearLog();
    ASSERT_EQ(api->MAPI_runSync(nullptr, true, 0, nullptr, nullptr, nullptr), 0);
    peer.setHook(nullptr);
    EXPECT_EQ(peer.bulkRequests(), (std::vector<RecordKey>{{'M', 512}, {'R', 512}, {'O', 512}, {'S', 512}}));
    EXPECT_EQ(api->MAPI_getValue(kInputFader, 0, 3, false, nullptr), 700);
    // Every current item went out once (pass 1), none a second time.
    std::map<RecordKey, int> sent;
    for (const SysexBytes& b : peer.fromEditor(MessageKind::Bulk))
        if (b.size() > 11 && b[11] == 0)
            ++sent[{char(b[7]), b[8] << 7 | b[9]}];
    for (const RecordKey& key :
         {RecordKey{'M', 512}, RecordKey{'R', 512}, RecordKey{'O', 512}, RecordKey{'S', 512}})
        EXPECT_EQ(sent[key], 1) << key.first;
    processUntil([] { return false; }, 300);
    EXPECT_EQ(sentAfterTheEnd(), std::vector<std::string>{});

    peer.clearLog();
    ASSERT_EQ(api->MAPI_runSync(nullptr, false, 0, nullptr, nullptr, nullptr), 0);
    processUntil([] { return false; }, 300);
    EXPECT_EQ(sentAfterTheEnd(), std::vector<std::string>{});
}

// A download takes the console's state and gives it nothing: the empty scenes of a fresh editor
// are cleared along the way (and the scene library keeps what an edit leaves), yet no value the
// console holds has changed once the run and everything it left to send have gone.
TEST_F(SyncWithPeer, ADownloadChangesNothingAtTheConsole) {
    makeDistinct();
    seedPeer(peer, *api);
    freshMemory();
    // The desk's scene library in an edit of its own: an entry cut, its number kept for undo.
    constexpr short kBackupLibrary = 302;
    peer.setValue(kBackupLibrary, 11, 0, 1);
    peer.setValue(kBackupLibrary, 12, 0, 9);
    processUntil([] { return false; }, 200);
    const auto before = peer.values();
    peer.clearLog();
    ASSERT_EQ(api->MAPI_runSync(nullptr, false, 0, nullptr, nullptr, nullptr), 0);
    processUntil([] { return false; }, 300);
    ASSERT_EQ(accessWrites(), (std::vector<int>{1, 0}));
    const auto after = peer.values();
    const auto at = [](const auto& store, const auto& key) {
        const auto it = store.find(key);
        return it == store.end() ? 0 : it->second;
    };
    for (const auto& [key, value] : after) {
        const auto [module, parameter, channel] = key;
        EXPECT_EQ(value, at(before, key)) << module << '/' << parameter << '/' << channel;
    }
}

TEST_F(SyncWithPeer, FastSyncCompressesAndSaysSo) {
    proxy.detach();
    CodecServices services;
    proxy.attach(*api, &services);
    auto codec = std::make_shared<bulk_test::RunLengthCodec>();
    peer.setCodec(codec);
    peer.setValue(kCodec, 0, 0, std::int32_t(TestHostCodec::kIdentifier));
    makeDistinct();
    const Records before = recordsOf(*api);

    RecordingProgress progress;
    EXPECT_EQ(api->MAPI_runSync(nullptr, true, kSyncFast, &progress, nullptr, nullptr), 0);
    ASSERT_FALSE(progress.texts.isEmpty());
    EXPECT_TRUE(std::any_of(progress.texts.begin(), progress.texts.end(), [](const QString& t) {
        return t.startsWith("Sending") && t.endsWith(" via Fast Sync");
    }));
    EXPECT_TRUE(progress.texts.last().startsWith("Operation succeeded"));
    EXPECT_EQ(progress.done.last(), progress.total);
    EXPECT_EQ(peer.value(kCodec, 1, 0), 0); // switched off again at the end

    freshMemory();
    EXPECT_EQ(api->MAPI_runSync(nullptr, false, kSyncFast, &progress, nullptr, nullptr), 0);
    const Records after = recordsOf(*api);
    for (const auto& [key, record] : before)
        if (key.first != 'S') {
            EXPECT_EQ(after.at(key), record) << key.first << ' ' << key.second;
        }
    EXPECT_GT(codec->compressions, 0); // the peer compressed what it sent
    EXPECT_EQ(services.context.refs, 1);
    proxy.detach();
    proxy.attach(*api);
}

TEST_F(SyncWithPeer, AConsoleInItsOwnStartUpSynchronisationRefusesADownload) {
    seedPeer(peer, *api);
    peer.setValue(kConsoleInfo, 2, 0, 1); // kStartupSyncStatus
    api->MAPI_setValue(kInputFader, 0, 3, 600, kFromConsole, 0);
    RecordingProgress progress;
    EXPECT_EQ(api->MAPI_totalRecall(nullptr, false, 0, &progress, nullptr), kSyncStartupSyncBusy);
    EXPECT_TRUE(peer.bulkRequests().empty());
    EXPECT_EQ(api->MAPI_getValue(kInputFader, 0, 3, false, nullptr), 600);
    EXPECT_EQ(progress.finishedCodes, QList<long>{kSyncStartupSyncBusy});
    EXPECT_TRUE(progress.texts.last().startsWith("Failure ["));
    EXPECT_EQ(accessWrites(), (std::vector<int>{1, 0}));
    EXPECT_FALSE(api->ignoreReadOnlyMaxima());
}

// The console turns busy under a run (its own cascade synchronisation, or a file access at the
// desk) and so takes no more requests: the run's failure names the busy console, not the wait that
// noticed it.
TEST_F(SyncWithPeer, AConsoleTurningBusyUnderARunIsNamedAsItsFailure) {
    for (const BusyMarker marker : {BusyMarker::CascadeSync, BusyMarker::FileAccess}) {
        SCOPED_TRACE(marker == BusyMarker::CascadeSync ? "cascade synchronisation" : "file access");
        seedPeer(peer, *api);
        std::atomic<bool> busy{false};
        std::atomic<int> requests{0};
        peer.setHook([&](const LogEntry& m, ConsolePeer& console) {
            // It turns busy while the editor reads its settings.
            if (m.direction == Direction::FromEditor && m.kind == MessageKind::ParamRequest &&
                ++requests == 20 && !busy.exchange(true)) {
                EXPECT_TRUE(console.setBusy(marker, true));
            }
            return false;
        });
        RecordingProgress progress;
        EXPECT_EQ(api->MAPI_totalRecall(nullptr, false, 0, &progress, nullptr), kSyncConsoleBusy);
        EXPECT_TRUE(busy);
        EXPECT_EQ(progress.finishedCodes, QList<long>{kSyncConsoleBusy});
        ASSERT_FALSE(progress.texts.isEmpty());
        EXPECT_TRUE(progress.texts.last().startsWith(
            "Failure [In Console, Cascade Synchronized or File Accessed. (-663)] ["))
            << progress.texts.last().toStdString();
        peer.setHook({});
        ASSERT_TRUE(peer.setBusy(marker, false));
        ASSERT_TRUE(processUntil([&] { return api->MAPI_online() == 3u; }));
    }
}

TEST_F(SyncWithPeer, ACancelDuringTheBulkPassEndsTheRunAfterTheCurrentBlock) {
    seedPeer(peer, *api);
    long cancel = 0;
    std::size_t requestsAtCancel = 0;
    // Cancelled from the GUI thread once a few entries have come.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (cancel == 0 && peer.bulkRequests().size() >= 5) {
            cancel = kMAPI_Cancelled;
            requestsAtCancel = peer.bulkRequests().size();
        }
    });
    poll.start(1);
    const long result = api->MAPI_runSync(nullptr, false, 0, nullptr, &cancel, nullptr);
    EXPECT_EQ(result, kMAPI_Cancelled);
    EXPECT_LE(peer.bulkRequests().size(), requestsAtCancel + 1);
    EXPECT_EQ(accessWrites(), (std::vector<int>{1, 0}));
}

// chosen: how long everything a synchronisation waits for is given here. A wait a cancel fails to
// end, or one that keeps the GUI thread blocked, then shows as tens of seconds, far beyond the
// bounds below, which a loaded machine never comes near.
constexpr int kHeldWaitMs = 30000;

TimingPolicy heldSyncTiming() {
    const TimingPolicy product;
    TimingPolicy t = syncTiming();
    t.replyTimeoutMs = kHeldWaitMs;
    t.consoleInfoReplyMs = kHeldWaitMs;
    t.bulkBlockReplyMs = kHeldWaitMs;
    t.bulkReceiveMs = kHeldWaitMs;
    t.bulkDrainMs = kHeldWaitMs;
    t.threadStopMs = product.threadStopMs;
    return t;
}

struct SyncCancelWithPeer : SyncWithPeer {
    SyncCancelWithPeer() : SyncWithPeer(heldSyncTiming()) {}
};

bool isParamRequestFor(const LogEntry& m, int module, const ModuleDimensions& dims) {
    return m.kind == MessageKind::ParamRequest && decodeEditorMessage(m.bytes, 0, dims).module == module;
}
bool isCommand(const LogEntry& m, const char* name) {
    return m.kind == MessageKind::LibraryCommand && m.bytes.size() > 14 &&
           std::string(m.bytes.begin() + 6, m.bytes.begin() + 14) == name;
}
bool isBulkRequestFor(const LogEntry& m, char letter, int entry) {
    return m.kind == MessageKind::BulkRequest && m.bytes.size() > 7 && char(m.bytes[5]) == letter &&
           (entry < 0 || (m.bytes[6] << 7 | m.bytes[7]) == entry);
}

// A cancel from the progress dialog at each step of a run, while the console keeps the answer to
// that step's request: the run ends at once with the cancel's code, makes no end call, leaves the
// console and the memory as a finished run does, and the GUI thread keeps turning throughout.
TEST_F(SyncCancelWithPeer, ACancelAtAnyStepEndsTheRunAtOnce) {
    makeDistinct();
    seedPeer(peer, *api);
    const SysexBytes scene3 = *peer.record('M', 3);
    const int sceneMaximum = api->MAPI_sceneReadOnlyMax();
    const ModuleDimensions& d = *dims;
    struct Step {
        const char* name;
        bool upload;
        std::function<bool(const LogEntry&)> held; // the message the console does not answer
        int occurrence;                            // which one of those
        bool brokenBlockFirst;                     // a broken block goes first, then silence
    };
    const Step steps[] = {
        {"console information", false, [&](const LogEntry& m) { return isParamRequestFor(m, kCodec, d); }, 1,
         false},
        {"prologue", false, [&](const LogEntry& m) { return isParamRequestFor(m, kHX716Host, d); }, 1, false},
        {"read-only maximum", false, [](const LogEntry& m) { return isCommand(m, "LibRdMax"); }, 1, false},
        {"current settings", false, [](const LogEntry& m) { return isBulkRequestFor(m, 'S', 512); }, 1,
         false},
        {"usage", false, [](const LogEntry& m) { return isCommand(m, "LibExist"); }, 1, false},
        {"library entry", false, [](const LogEntry& m) { return isBulkRequestFor(m, 'M', 3); }, 1, false},
        {"drain after a broken block", false, [](const LogEntry& m) { return isBulkRequestFor(m, 'M', 3); },
         1, true},
        {"read back", false, [](const LogEntry& m) { return isBulkRequestFor(m, 'M', 512); }, 2, false},
        {"epilogue", false, [&](const LogEntry& m) { return isParamRequestFor(m, 202, d); }, 1, false},
        {"sending a block", true, [](const LogEntry& m) { return m.kind == MessageKind::Bulk; }, 3, false},
        {"clearing on the console", true, [](const LogEntry& m) { return isCommand(m, "LibClr__"); }, 1,
         false},
        {"read back after sending", true, [](const LogEntry& m) { return isBulkRequestFor(m, 'S', 512); }, 1,
         false},
    };
    // chosen: far below every time-out the run could be waiting for, far above a loaded machine's
    // turn of the GUI thread.
    constexpr int kLongestGuiStallMs = kHeldWaitMs / 6;
    // Long enough for the held request's waiter (or the drain after the broken block) to be waiting.
    constexpr int kCancelAfterMs = 150;
    constexpr int kPromptMs = kHeldWaitMs / 6;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // A scene only the console holds: an upload clears it there.
        peer.setRecord('M', 9, scene3);
        ASSERT_EQ(api->MAPI_writeLibraryEntry(0, 9, 0, nullptr, 0, true), 0);
        ASSERT_FALSE(api->isEntryValid(0, 9));
        peer.clearLog();
        const std::size_t writesBefore = accessWrites().size();
        std::atomic<int> seen{0};
        std::atomic<bool> holding{false};
        std::atomic<bool> silent{false};
        peer.setHook([&](const LogEntry& m, ConsolePeer& p) {
            if (m.direction != Direction::FromEditor)
                return false;
            // Silence: what asks for an answer gets none; settings are still taken.
            if (silent)
                return m.kind != MessageKind::ParamChange && m.kind != MessageKind::WholeElement;
            if (holding || !step.held(m) || ++seen < step.occurrence)
                return false;
            holding = true;
            if (!step.brokenBlockFirst)
                return true;
            // Answered with a broken block; nothing after it.
            p.setBulkFault(BulkFault::BadChecksum, 1);
            silent = true;
            return false;
        });
        long cancel = 0;
        QElapsedTimer clock;
        clock.start();
        qint64 heldAt = -1, cancelledAt = -1;
        test_support::GuiStallWatch stalls;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (holding && heldAt < 0)
                heldAt = clock.elapsed();
            if (heldAt >= 0 && cancel == 0 && clock.elapsed() - heldAt >= kCancelAfterMs) {
                cancel = kMAPI_Cancelled;
                cancelledAt = clock.elapsed();
                // From the cancel on.
                stalls.restart();
            }
        });
        tick.start(5);
        RecordingProgress progress;
        const long result = api->MAPI_runSync(nullptr, step.upload, 0, &progress, &cancel, nullptr);
        const qint64 returnedAt = clock.elapsed();
        tick.stop();
        peer.setHook(nullptr);
        peer.setBulkFault(BulkFault::None, 0);

        ASSERT_GE(cancelledAt, 0) << "the run never reached its step (result " << result << ")";
        EXPECT_EQ(result, kMAPI_Cancelled);
        EXPECT_LT(returnedAt - cancelledAt, kPromptMs);
        EXPECT_LT(stalls.longestBlockedMs(), kLongestGuiStallMs);
        EXPECT_TRUE(progress.finishedCodes.isEmpty()) << progress.finishedCodes.first();
        for (const QString& text : progress.texts)
            EXPECT_FALSE(text.startsWith("Failure") || text.startsWith("Operation succeeded"))
                << text.toStdString();
        const std::vector<int> writes = accessWrites();
        EXPECT_EQ(std::vector<int>(writes.begin() + std::ptrdiff_t(std::min(writesBefore, writes.size())),
                                   writes.end()),
                  (std::vector<int>{1, 0}));
        EXPECT_FALSE(api->ignoreReadOnlyMaxima());
        EXPECT_FALSE(api->receiveReadOnlyEntries());
        EXPECT_EQ(api->MAPI_sceneReadOnlyMax(), sceneMaximum);
        EXPECT_EQ(peer.value(kCodec, 1, 0), 0);
    }
}

// A cancel that comes before the run has begun (the user's Cancel as the synchronisation starts)
// ends it at once with the cancel's code: nothing is asked of or sent to the console, and the run
// is never taken for one that succeeded. Through the memory API the flag may reach the task before
// or after its thread begins; the result is the cancel's code either way.
TEST_F(SyncWithPeer, ACancelBeforeTheRunBeginsEndsItWithTheCancelsCode) {
    seedPeer(peer, *api);
    for (const bool upload : {false, true}) {
        SCOPED_TRACE(upload ? "upload" : "download");
        peer.clearLog();
        const std::size_t writesBefore = accessWrites().size();
        TTotalRecallTask task(nullptr, api.get(), upload, 0, nullptr, 0, nullptr);
        task.cancel(kMAPI_Cancelled);
        task.start();
        task.wait();
        EXPECT_EQ(task.code(), kMAPI_Cancelled);
        EXPECT_EQ(accessWrites().size(), writesBefore);
        EXPECT_TRUE(peer.bulkRequests().empty());
        EXPECT_FALSE(task.text().startsWith("Operation succeeded")) << task.text().toStdString();
    }
    for (int run = 0; run < 12; ++run) {
        SCOPED_TRACE(run);
        long cancel = kMAPI_Cancelled;
        RecordingProgress progress;
        EXPECT_EQ(api->MAPI_runSync(nullptr, false, 0, &progress, &cancel, nullptr), kMAPI_Cancelled);
        for (const QString& text : progress.texts)
            EXPECT_FALSE(text.startsWith("Operation succeeded")) << text.toStdString();
    }
}

TEST_F(SyncWithPeer, AWrongChecksumEndsTheReceiveWith23AndTheEntryComesAgain) {
    seedPeer(peer, *api);
    TTotalRecallTask task(nullptr, api.get(), false, 0, nullptr, 0, nullptr);
    const TBulkTypeDesc& scenes = *bulkTypeByType(0);
    peer.setBulkFault(BulkFault::BadChecksum, 1);
    EXPECT_EQ(receiveEntry(task, scenes.base, scenes), 0);
    const auto asked = peer.bulkRequests();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], asked[1]);

    // A block out of order is ignored: the entry never completes.
    peer.setBulkFault(BulkFault::OutOfOrder, 100);
    EXPECT_EQ(receiveEntry(task, scenes.base, scenes), kMAPI_NoReply);
}

// A block of an earlier transfer that arrives while the next receive's waiter is being made reaches
// no waiter: the entry comes whole from the blocks the console sends for the request.
TEST_F(SyncWithPeer, ABlockBeforeTheWaitReachesNoWaiter) {
    makeDistinct();
    const TBulkTypeDesc& scenes = *bulkTypeByType(0);
    const SysexBytes consoles = recordsOf(*api).at({'M', 3});
    {
        QMutexLocker lock(api->lockableMemoryMutex());
        ASSERT_EQ(library(0)->setTitle(3, "Left over       ", kFromConsole), 0);
    }
    const SysexBytes leftOver = recordsOf(*api).at({'M', 3});
    ASSERT_NE(leftOver, consoles);
    peer.setRecord('M', 3, consoles);

    auto* waiter = new TBulkRcvResponseHandler(QString(), nullptr, *api, 3, quint8(scenes.letter),
                                               short(scenes.owner), consoles.size());
    long built = 0;
    const std::vector<SysexBytes> earlier = buildEntryBlocks(0, scenes.letter, 3, leftOver, nullptr, &built);
    ASSERT_EQ(built, 0);
    feed(*api, earlier.front());
    const SysexBytes request = buildBulkRequest(0, scenes.letter, 3);
    EXPECT_EQ(waiter->wait(request.data(), int(request.size()), syncTiming().bulkReceiveMs), 0);
    EXPECT_EQ(recordsOf(*api).at({'M', 3}), consoles);
}

TEST_F(SyncWithPeer, AnEntryBeyond127BlocksIsRefusedWithNothingSent) {
    TTotalRecallTask task(nullptr, api.get(), true, 0, nullptr, 0, nullptr);
    const TBulkTypeDesc& scenes = *bulkTypeByType(0);
    peer.clearLog();
    const SysexBytes huge(127 * 3556 + 1, 0x11);
    EXPECT_EQ(sendEntryBlocks(task, 5, scenes, huge), kBulkTooManyBlocks);
    processUntil([] { return false; }, 100);
    EXPECT_TRUE(peer.fromEditor(MessageKind::Bulk).empty());

    // One block of 3,556 bytes, two of 3,557.
    EXPECT_EQ(sendEntryBlocks(task, 5, scenes, SysexBytes(3556, 1)), 0);
    EXPECT_EQ(peer.fromEditor(MessageKind::Bulk).size(), 1u);
    EXPECT_EQ(sendEntryBlocks(task, 6, scenes, SysexBytes(3557, 2)), 0);
    EXPECT_EQ(peer.fromEditor(MessageKind::Bulk).size(), 3u);
    EXPECT_EQ(peer.record('M', 6), SysexBytes(3557, 2));

    // A result the console refuses with is tried again from the first block.
    peer.setBulkResult(5, 1);
    EXPECT_EQ(sendEntryBlocks(task, 7, scenes, SysexBytes(4000, 3)), 0);
    EXPECT_EQ(peer.fromEditor(MessageKind::Bulk).size(), 7u);
}

TEST_F(SyncWithPeer, AStoreOnTheConsoleMovesOnlyThatEntryAfterTheSelectiveWait) {
    // The console stored scene 8: only that entry is fetched.
    makeDistinct();
    seedPeer(peer, *api);
    SysexBytes changed = *peer.record('M', 3);
    peer.setRecord('M', 8, changed);
    peer.clearLog();
    auto* list = new OrlanIMemAPI::TSelectiveList;
    (*list)[0].resize(600);
    (*list)[0].setBit(8);
    EXPECT_EQ(api->MAPI_runSync(list, false, 0, nullptr, nullptr, nullptr), 0);
    delete list;
    EXPECT_EQ(peer.bulkRequests(), (std::vector<RecordKey>{{'M', 8}}));
    EXPECT_TRUE(api->isEntryValid(0, 8));
    // No parameter requests beyond the console's information.
    EXPECT_EQ(peer.fromEditor(MessageKind::ParamRequest).size(), 4u);
}

// With the remote function on, the locate time runs to 99 hours: a console's setup memory holding
// such a value is downloaded whole, not refused.
TEST_F(SyncWithPeer, ADownloadKeepsSetupValuesOnlyARulesRangeAllows) {
    constexpr short kRemoteFunc = 169, kLocateTime = 176, kHour = 0, kFrame = 3;
    makeDistinct();
    ASSERT_EQ(api->MAPI_setValue(kRemoteFunc, 0, 0, 1, kFromConsole, 0), 0);
    ASSERT_EQ(api->MAPI_setValue(kLocateTime, kHour, 4, 50, kFromConsole, 0), 0);
    ASSERT_EQ(api->MAPI_setValue(kLocateTime, kFrame, 4, 70, kFromConsole, 0), 0);
    seedPeer(peer, *api);
    freshMemory();
    ASSERT_EQ(api->MAPI_getValue(kRemoteFunc, 0, 0, false, nullptr), 0);
    RecordingProgress progress;
    ASSERT_EQ(api->MAPI_runSync(nullptr, false, 0, &progress, nullptr, nullptr), 0)
        << progress.texts.join('\n').right(300).toStdString();
    EXPECT_EQ(api->MAPI_getValue(kRemoteFunc, 0, 0, false, nullptr), 1);
    EXPECT_EQ(api->MAPI_getValue(kLocateTime, kHour, 4, false, nullptr), 50);
    EXPECT_EQ(api->MAPI_getValue(kLocateTime, kFrame, 4, false, nullptr), 70);
    EXPECT_EQ(api->MAPI_getValue(kInputFader, 0, 3, false, nullptr), 512);
}

// File > New while a synchronisation waits for the console's answer: the run is cancelled and
// has ended before the memory it works on goes, and the GUI thread is free as soon as it has.
TEST_F(SyncCancelWithPeer, FileNewDuringASynchronisationEndsTheRunBeforeTheMemoryGoes) {
    makeDistinct();
    seedPeer(peer, *api);
    COrlanLibInfoBase* slot = nullptr;
    ASSERT_EQ(api->MAPI_libraryInfo(0, 3, &slot, nullptr, 0, 0), 0);
    ASSERT_NE(slot, nullptr);
    // The memory's slot objects go with it: what the run was doing then is the witness.
    std::optional<bool> runEndedFirst;
    QObject::connect(slot, &QObject::destroyed,
                     [&] { runEndedFirst = api->syncTask() == nullptr || api->syncTask()->isFinished(); });
    std::atomic<bool> held{false};
    bool cleared = false;
    peer.setHook([&](const LogEntry& m, ConsolePeer&) {
        if (m.direction != Direction::FromEditor || held || !isCommand(m, "LibRdMax"))
            return false;
        held = true;
        // The user's File > New, taken by the GUI thread while the run waits.
        QMetaObject::invokeMethod(
            api->companion(),
            [&] {
                api->companion()->DSL_clearDocument(1);
                cleared = true;
            },
            Qt::QueuedConnection);
        // The console keeps its answer.
        return true;
    });
    RecordingProgress progress;
    const long result = api->MAPI_runSync(nullptr, false, 0, &progress, nullptr, nullptr);
    peer.setHook(nullptr);

    ASSERT_TRUE(cleared);
    EXPECT_EQ(result, kMAPI_Cancelled);
    ASSERT_TRUE(runEndedFirst.has_value());
    EXPECT_TRUE(*runEndedFirst);
    EXPECT_EQ(accessWrites(), (std::vector<int>{1, 0}));
    // The new document is fresh and unmodified.
    EXPECT_NE(api->MAPI_getValue(kInputFader, 0, 3, false, nullptr), 512);
    EXPECT_FALSE(api->companion()->DSL_documentDirty());
    EXPECT_FALSE(api->ignoreReadOnlyMaxima());
}

// Every value the rules allow in the preference bytes and other setup values comes back whole into
// a fresh memory through an editor file, a console file, and an upload followed by a download.
TEST_F(SyncWithPeer, SetupValuesComeBackWholeThroughFilesAndSynchronisations) {
    namespace M = NSMapModule;
    namespace P = NSMapParam;
    struct Address {
        short module, parameter, channel;
    };
    std::vector<Address> preferenceBytes;
    for (short c = 0; c < 8; ++c)
        preferenceBytes.push_back({M::kSetupPreferenceByte, P::kSetupPreferenceByte::kPreference, c});
    const Address others[] = {
        {M::kSetupPreference, P::kSetupPreference::kPreference, 21},
        {M::kSetupPreference, P::kSetupPreference::kPreference, 42},
        {M::kSetupDelayFunc, P::kSetupDelayFunc::kDelayFuncUnit, 0},
        {M::kSetupDelayFunc, P::kSetupDelayFunc::kDelayFuncNote, 0},
        {M::kSetupDelayFunc, P::kSetupDelayFunc::kDelayFuncTempo, 0},
        {M::kSetupGPIInput, P::kSetupGPIInput::kGPIFunc, 2},
        {M::kSetupTalkback, P::kSetupTalkback::kTalkbackDimLevel, 0},
        {M::kSetupMeterSetup, P::kSetupMeterSetup::kMeterSetupPeakHold, 0},
        {M::kSetupOscSetting, P::kSetupOscSetting::kOscSettingLevel1, 0},
    };
    const struct {
        const char* what;
        int preference[8];
        int othersAt; // 0 lowest, 1 middle, 2 highest
    } cases[] = {
        {"meters inverted, every byte at its widest", {2, 2, 7, 2, 2, 2, 3, 1}, 2},
        {"meters follow, bytes in between", {1, 0, 5, 1, 2, 1, 2, 0}, 1},
        {"everything off", {0, 0, 0, 0, 0, 0, 0, 0}, 0},
        {"the start-up bytes", {1, 1, 5, 2, 2, 0, 0, 0}, 2},
        {"odd and even", {2, 1, 6, 0, 1, 2, 1, 1}, 0},
    };
    const auto get = [&](const Address& a) {
        return api->MAPI_getValue(a.module, a.parameter, a.channel, false, nullptr);
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // The values as the memory holds them once written.
        std::vector<std::pair<Address, int>> expected;
        const auto write = [&] {
            expected.clear();
            for (short c = 0; c < 8; ++c) {
                const Address& a = preferenceBytes[std::size_t(c)];
                api->MAPI_setValue(a.module, a.parameter, a.channel, k.preference[c], kFromConsole, 0);
                ASSERT_EQ(get(a), k.preference[c]) << "preference byte " << c;
                expected.push_back({a, k.preference[c]});
            }
            for (const Address& a : others) {
                const int lo = api->MAPI_minValue(a.module, a.parameter, a.channel, nullptr);
                const int hi = api->MAPI_maxValue(a.module, a.parameter, a.channel, nullptr);
                const int v = k.othersAt == 0 ? lo : k.othersAt == 2 ? hi : lo + (hi - lo) / 2;
                api->MAPI_setValue(a.module, a.parameter, a.channel, v, kFromConsole, 0);
                expected.push_back({a, get(a)});
            }
        };
        const auto check = [&](const char* path) {
            for (const auto& [a, v] : expected)
                EXPECT_EQ(get(a), v) << path << ": module " << a.module << " parameter " << a.parameter
                                     << " channel " << a.channel;
        };
        for (const int kind : {0, 1}) {
            const char* path = kind == 0 ? "editor file" : "console file";
            write();
            QByteArray bytes;
            {
                QDataStream out(&bytes, QIODevice::WriteOnly);
                ASSERT_EQ(api->companion()->DSL_writeDocument(out, kind), 0) << path;
            }
            freshMemory();
            QDataStream in(bytes);
            ASSERT_EQ(api->companion()->DSL_readDocument(in, kind), 0) << path;
            check(path);
        }
        write();
        ASSERT_EQ(api->MAPI_runSync(nullptr, true, 0, nullptr, nullptr, nullptr), 0);
        freshMemory();
        ASSERT_EQ(api->MAPI_runSync(nullptr, false, 0, nullptr, nullptr, nullptr), 0);
        check("upload and download");
    }
}

} // namespace

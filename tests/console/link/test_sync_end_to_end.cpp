// Synchronisations against a console peer over the loopback: uploads and
// downloads of every entry and current setting, Fast Sync, the console's
// refusals, cancelling and the selective reception.

#include "SyncTestSupport.h"
#include "memapi/MemoryMutex.h"

#include "console/libraries/CLibraryBase.h"
#include "console/link/LibraryCommands.h"
#include "console/link/SyncLists.h"
#include "console/link/SysexMessages.h"
#include "tests/support/sysex/ConsoleSysex.h"

#include <QMutexLocker>
#include <QTimer>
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
    void freshMemory() { api->rebuildMemory(true); }

    void SetUp() override {
        ASSERT_TRUE(comeOnline());
        ASSERT_TRUE(peer.waitFromEditor(MessageKind::LibraryNameRequest, 12));
    }
    CLibraryBase* library(int kind) { return api->libraries()[kind]; }
    // Settings and entries that differ from a fresh memory.
    void makeDistinct() {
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
        if (key.first != 'S')
            EXPECT_EQ(peer.record(key.first, key.second), record) << key.first << ' ' << key.second;

    freshMemory();
    ASSERT_NE(recordsOf(*api), before);
    peer.clearLog();
    ASSERT_EQ(api->MAPI_runSync(nullptr, false, 0, &progress, nullptr, nullptr), 0)
        << progress.texts.join('\n').right(300).toStdString();
    const Records after = recordsOf(*api);
    for (const auto& [key, record] : before) {
        const auto it = after.find(key);
        ASSERT_NE(it, after.end()) << key.first << ' ' << key.second;
        if (key.first != 'S')
            EXPECT_EQ(it->second, record) << key.first << ' ' << key.second;
    }
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(accessWrites(), (std::vector<int>{1, 0, 1, 0}));
    EXPECT_FALSE(askedForPasswords());
    EXPECT_EQ(api->MAPI_getValue(kInputFader, 0, 3, false, nullptr), 512);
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
    EXPECT_TRUE(std::any_of(progress.texts.begin(), progress.texts.end(),
                            [](const QString& t) { return t.startsWith("Sending") && t.endsWith(" via Fast Sync"); }));
    EXPECT_TRUE(progress.texts.last().startsWith("Operation succeeded"));
    EXPECT_EQ(progress.done.last(), progress.total);
    EXPECT_EQ(peer.value(kCodec, 1, 0), 0); // switched off again at the end

    freshMemory();
    EXPECT_EQ(api->MAPI_runSync(nullptr, false, kSyncFast, &progress, nullptr, nullptr), 0);
    const Records after = recordsOf(*api);
    for (const auto& [key, record] : before)
        if (key.first != 'S')
            EXPECT_EQ(after.at(key), record) << key.first << ' ' << key.second;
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

} // namespace

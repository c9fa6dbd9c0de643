// Shows that come in from the desk: a download of a desk holding entries of several variants of an
// output library completes with every entry, and a downloaded show, saved through every door, opens
// whole in a fresh editor and over another show alike.
#include "SyncTestSupport.h"

#include "tests/console/libraries/ShowRoundTrip.h"

#include <QMutexLocker>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace link_test;
using namespace show_round_trip;

namespace {

struct DownloadRoundTrip : ::testing::Test, PeerLink {
    RecordingPrompts prompts;
    NS_Utilities::ScopedUserPrompts scoped{&prompts};
    QTemporaryDir folder;
    // The desk's show is made in an editor of its own; the downloaded one opens into the others.
    MemAPIPtr desk = makeMemAPI(idleWorkerTiming());
    MemAPIPtr fresh = makeMemAPI(idleWorkerTiming());
    MemAPIPtr other = makeMemAPI(idleWorkerTiming());

    DownloadRoundTrip() : PeerLink(syncTiming()) {}

    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(comeOnline());
        ASSERT_TRUE(peer.waitFromEditor(console_peer::MessageKind::LibraryNameRequest, 12));
    }
    // The desk holds what the desk editor holds; the editor downloads all of it.
    long download() {
        seedPeer(peer, *desk);
        api->rebuildMemory(true);
        RecordingProgress progress;
        const long result = api->MAPI_runSync(nullptr, false, 0, &progress, nullptr, nullptr);
        EXPECT_EQ(result, 0) << progress.texts.join('\n').right(300).toStdString();
        return result;
    }
    QByteArray entry(OrlanIMemAPI& from, int kind, int number) {
        QMutexLocker lock(from.lockableMemoryMutex());
        CLibraryBase* lib = from.libraries()[kind];
        QByteArray record(qsizetype(lib->recordSize()), 0);
        if (!lib->isValidEntry(std::uint16_t(number), false))
            return QByteArray();
        lib->getEntryRecord(std::uint16_t(number), reinterpret_cast<std::uint8_t*>(record.data()),
                            std::uint32_t(record.size()));
        return record;
    }
};

// A desk whose output EQ and output channel libraries hold a matrix entry before a mix, stereo or
// rack PEQ entry: the download takes every entry as the desk holds it.
TEST_F(DownloadRoundTrip, ADeskHoldingAMatrixEntryBeforeAnotherVariantDownloadsWhole) {
    const struct {
        int kind;
        std::uint16_t variants[3];
    } libraries[] = {
        {kLibraryOutputEq, {1, 0, 3}},
        {kLibraryOutputChannel, {1, 2, 0}},
    };
    {
        QMutexLocker lock(desk->lockableMemoryMutex());
        for (const auto& k : libraries) {
            CLibraryBase* lib = desk->libraries()[k.kind];
            for (int i = 0; i < 3; ++i)
                ASSERT_EQ(lib->storeEntry(k.variants[i], 0, std::uint16_t(lib->readOnlyMax() + 1 + i), 8191),
                          kErrNone);
        }
    }
    ASSERT_EQ(download(), 0);
    for (const auto& k : libraries)
        for (int i = 0; i < 3; ++i) {
            const int number = desk->libraries()[k.kind]->readOnlyMax() + 1 + i;
            const QByteArray want = entry(*desk, k.kind, number);
            ASSERT_FALSE(want.isEmpty());
            EXPECT_TRUE(entry(*api, k.kind, number) == want) << "library " << k.kind << ", entry " << number;
        }
}

// Random desks, downloaded, saved through every door and opened into a fresh editor and over
// another random show: every open succeeds and leaves the same memory.
TEST_F(DownloadRoundTrip, EveryDownloadedShowOpensWholeOverAnyShow) {
    constexpr unsigned kSeed = 9797;
    constexpr int kDesks = 2;
    std::mt19937 rng(kSeed);
    RandomShow onTheDesk(*desk);
    RandomShow openShow(*other);
    RoundTrip trip(folder.path());
    for (int d = 0; d < kDesks && !::testing::Test::HasFailure(); ++d) {
        onTheDesk.walk(rng, 20);
        openShow.walk(rng, 10);
        ASSERT_EQ(download(), 0);
        trip.run(*api, *fresh, *other, "desk " + std::to_string(d) + " of seed " + std::to_string(kSeed));
    }
}

} // namespace

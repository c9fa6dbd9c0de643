// What the editor holds, it saves, and what it saves, it opens, whatever show is open: shows saved
// as an editor file, a console file and through the stream slot open whole in a fresh editor and in
// one holding another show, and leave the same memory byte for byte.
#include "tests/console/libraries/ShowRoundTrip.h"

#include "platform/utilities/UserPrompts.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace show_round_trip;

namespace {

class ShowRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        for (link_test::MemAPIPtr* editor : {&saving, &fresh, &other}) {
            *editor = link_test::makeMemAPI(link_test::idleWorkerTiming());
            ASSERT_NE(*editor, nullptr);
            ASSERT_NE((*editor)->memoryModel(), nullptr);
        }
    }
    void TearDown() override {
        other.reset();
        fresh.reset();
        saving.reset();
    }
    CLibraryBase& lib(OrlanIMemAPI& api, int kind) { return *api.libraries()[kind]; }
    int userEntry(OrlanIMemAPI& api, int kind, int above) {
        return qMax<int>(lib(api, kind).readOnlyMax(), lib(api, kind).firstEntryNumber() - 1) + above;
    }

    std::vector<MemoryBytes> saveAndOpenEverywhere(const std::string& what) {
        return trip.run(*saving, *fresh, *other, what);
    }

    link_test::RecordingPrompts prompts;
    NS_Utilities::ScopedUserPrompts scoped{&prompts};
    QTemporaryDir folder;
    link_test::MemAPIPtr saving, fresh, other;
    RoundTrip trip{folder.path()};
};

// Random shows, each reached by random steps through every door from the show before it (or from
// File > New), each saved and opened through one of the doors in turn, in the fresh editor and
// over another random show. ZEL7A_ROUND_TRIP_SHOWS asks for a longer run.
TEST_F(ShowRoundTrip, EveryShowTheEditorSavesOpensWholeOverAnyShow) {
    constexpr unsigned kSeed = 97;
    constexpr int kStepsPerShow = 10;
    const int shows = qEnvironmentVariableIsSet("ZEL7A_ROUND_TRIP_SHOWS")
                          ? qEnvironmentVariableIntValue("ZEL7A_ROUND_TRIP_SHOWS")
                          : 100;
    std::mt19937 rng(kSeed);
    RandomShow saved(*saving);
    RandomShow opened(*other);
    for (int show = 0; show < shows && !::testing::Test::HasFailure(); ++show) {
        if (show % 10 == 0)
            saving->companion()->DSL_clearDocument(kEditorFile);
        saved.walk(rng, kStepsPerShow);
        opened.walk(rng, kStepsPerShow);
        trip.doors = {show % 3};
        saveAndOpenEverywhere("show " + std::to_string(show) + " of seed " + std::to_string(kSeed));
    }
}

// Output libraries keep entries of several variants, each at the library's record size: a file
// holding a matrix entry before an entry of another variant opens whole, every entry as it was.
TEST_F(ShowRoundTrip, AnOutputLibraryHoldingAMatrixEntryBeforeAnotherVariantOpens) {
    const struct {
        const char* what;
        int kind;
        std::uint16_t first, second;
        int door;
    } orders[] = {
        {"output EQ: matrix, then mix", kLibraryOutputEq, 1, 0, kEditorFile},
        {"output EQ: matrix, then stereo", kLibraryOutputEq, 1, 2, kConsoleFile},
        {"output EQ: matrix, then rack PEQ", kLibraryOutputEq, 1, 3, kStreamSlot},
        {"output channel: matrix, then mix", kLibraryOutputChannel, 1, 0, kStreamSlot},
        {"output channel: matrix, then stereo", kLibraryOutputChannel, 1, 2, kEditorFile},
        {"output channel: mix, then matrix", kLibraryOutputChannel, 0, 1, kConsoleFile},
    };
    trip.keepOtherShow = true;
    for (const auto& k : orders) {
        saving->companion()->DSL_clearDocument(kEditorFile);
        const int entry = userEntry(*saving, k.kind, 3);
        {
            QMutexLocker lock(saving->lockableMemoryMutex());
            ASSERT_EQ(lib(*saving, k.kind).storeEntry(k.first, 0, std::uint16_t(entry), 8191), kErrNone)
                << k.what;
            ASSERT_EQ(lib(*saving, k.kind).storeEntry(k.second, 1, std::uint16_t(entry + 1), 8191), kErrNone)
                << k.what;
        }
        trip.afterEachOpen = [&](const std::string& at) {
            for (const int e : {entry, entry + 1}) {
                QByteArray want, got;
                CLibAccessMapi(saving.get(), k.kind, &lib(*saving, k.kind), nullptr).getEntryData(e, &want);
                CLibAccessMapi(fresh.get(), k.kind, &lib(*fresh, k.kind), nullptr).getEntryData(e, &got);
                EXPECT_TRUE(lib(*fresh, k.kind).isValidEntry(std::uint16_t(e), false))
                    << at << ", entry " << e;
                EXPECT_TRUE(got == want) << at << ", entry " << e;
            }
        };
        trip.doors = {k.door};
        saveAndOpenEverywhere(k.what);
    }
}

// A file is judged by what a fresh memory lets in, never by the open show: an entry the open show
// protects and the file leaves empty does not refuse the file, and opening clears it.
TEST_F(ShowRoundTrip, AnEntryTheOpenShowProtectsDoesNotRefuseAFileThatLeavesItEmpty) {
    const struct {
        const char* what;
        int kind;
        int door;
    } protectedEntries[] = {
        {"a protected COMP entry", kLibraryComp, kEditorFile},
        {"a protected GATE entry", kLibraryGate, kConsoleFile},
        {"a protected input channel entry", kLibraryInputChannel, kStreamSlot},
    };
    trip.keepOtherShow = true;
    for (const auto& k : protectedEntries) {
        const int entry = userEntry(*other, k.kind, 2);
        trip.beforeEachOpen = [&] {
            QMutexLocker lock(other->lockableMemoryMutex());
            ASSERT_EQ(lib(*other, k.kind).storeEntry(0, 0, std::uint16_t(entry), 8191), kErrNone) << k.what;
            ASSERT_EQ(lib(*other, k.kind).setProtect(std::uint16_t(entry), true, 8191), kErrNone) << k.what;
        };
        trip.afterEachOpen = [&](const std::string& at) {
            EXPECT_FALSE(lib(*other, k.kind).isValidEntry(std::uint16_t(entry), false)) << at;
        };
        trip.doors = {k.door};
        saveAndOpenEverywhere(k.what);
    }
}

// The stream slot takes a stream whole: over a show whose setup differs everywhere a stream
// carries, the memory ends as a fresh editor's reading the same bytes.
TEST_F(ShowRoundTrip, TheStreamSlotLeavesTheMemoryAFreshEditorReadingTheSameBytesHas) {
    // Solo and mute safes, and setup modules the stream carries in records the slot applies only
    // where they differ.
    std::vector<short> modules = {202, 203, 225, 226, 339, 340, 341, 342, 348};
    for (short m = 251; m <= 262; ++m)
        modules.push_back(m);
    for (short m = 361; m <= 365; ++m)
        modules.push_back(m);
    for (const short m : modules) {
        const CElement* e = other->memoryModel()->element(m);
        ASSERT_NE(e, nullptr) << m;
        for (short p = 0; p < e->paramCount(); ++p)
            for (short c = 0; c < e->channelCount(); ++c) {
                const int now = other->MAPI_getValue(m, p, c, false, nullptr);
                const int hi = other->MAPI_maxValue(m, p, c, nullptr);
                const int lo = other->MAPI_minValue(m, p, c, nullptr);
                other->MAPI_setValue(m, p, c, now == hi ? lo : hi, kClientAll, 0);
            }
    }
    long saved = -1;
    const QByteArray stream = saveStream(*saving, &saved);
    ASSERT_EQ(saved, 0);
    ASSERT_EQ(loadStream(*fresh, stream), 0);
    ASSERT_EQ(loadStream(*other, stream), 0);
    EXPECT_EQ(differences(memoryBytes(*fresh), memoryBytes(*other)), "");
}

// The stream slot lets the library files open in the panes go with the memory, as File > Open does:
// one with unsaved changes only when the user says so; a No changes nothing.
TEST_F(ShowRoundTrip, TheStreamSlotAsksBeforeAModifiedLibraryFileGoes) {
    long saved = -1;
    const QByteArray stream = saveStream(*saving, &saved);
    ASSERT_EQ(saved, 0);
    ASSERT_EQ(loadStream(*fresh, stream), 0);
    std::mt19937 rng(7);
    RandomShow(*other).walk(rng, 10);
    ASSERT_EQ(other->MAPI_setLibraryFileDirty(kLibraryComp, true), kMAPI_OK);
    const MemoryBytes before = memoryBytes(*other);

    prompts.answer = QMessageBox::No;
    EXPECT_EQ(loadStream(*other, stream), Document::DSL_cancelled);
    EXPECT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(differences(before, memoryBytes(*other)), "");
    EXPECT_TRUE(other->MAPI_libraryFileDirty(kLibraryComp, nullptr));

    prompts.asked.clear();
    prompts.answer = QMessageBox::Yes;
    EXPECT_EQ(loadStream(*other, stream), 0);
    EXPECT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(differences(memoryBytes(*fresh), memoryBytes(*other)), "");
    EXPECT_FALSE(other->MAPI_libraryFileDirty(kLibraryComp, nullptr));
}

} // namespace

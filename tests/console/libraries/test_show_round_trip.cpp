// What the editor holds, it saves, and what it saves, it opens, whatever show is open: shows saved
// as an editor file, a console file and through the stream slot open whole in a fresh editor and in
// one holding another show, and leave the same memory byte for byte.
#include "tests/console/libraries/ShowRoundTrip.h"

#include "platform/utilities/UserPrompts.h"

#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace show_round_trip;

namespace {

// The file kinds as the File menu registers them.
constexpr int kEditorFile = 0;
constexpr int kConsoleFile = 1;
constexpr int kStreamSlot = 2;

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
    QString path(const char* name) const { return QDir(folder.path()).filePath(QString::fromLatin1(name)); }
    CLibraryBase& lib(OrlanIMemAPI& api, int kind) { return *api.libraries()[kind]; }
    int userEntry(OrlanIMemAPI& api, int kind, int above) {
        return qMax<int>(lib(api, kind).readOnlyMax(), lib(api, kind).firstEntryNumber() - 1) + above;
    }

    // What the saving editor holds, saved through each door and opened through the same door in
    // the fresh editor (after File > New) and in the other editor as it stands: every open
    // succeeds and both leave the same memory. The fresh editor's memory of each door.
    std::vector<MemoryBytes> saveAndOpenEverywhere(const std::string& what) {
        std::vector<MemoryBytes> opened;
        OrlanIMemAPIQObject* document = saving->companion();
        const QString editorFile = path("show.QNE");
        const QString consoleFile = path("show.ORV");
        EXPECT_EQ(document->DSL_saveFile(nullptr, editorFile, kEditorFile), 0) << what;
        EXPECT_EQ(document->DSL_saveFile(nullptr, consoleFile, kConsoleFile), 0) << what;
        long saved = -1;
        const QByteArray stream = saveStream(*saving, &saved);
        EXPECT_EQ(saved, 0) << what;
        const auto open = [&](OrlanIMemAPI& into, int door) {
            switch (door) {
            case kEditorFile:
                return into.companion()->DSL_loadFile(nullptr, editorFile, kEditorFile);
            case kConsoleFile:
                return into.companion()->DSL_loadFile(nullptr, consoleFile, kConsoleFile);
            default:
                return loadStream(into, stream);
            }
        };
        for (const int door : doors) {
            const std::string at = what + (door == kEditorFile    ? ", editor file"
                                           : door == kConsoleFile ? ", console file"
                                                                  : ", stream slot");
            if (beforeEachOpen)
                beforeEachOpen();
            fresh->companion()->DSL_clearDocument(kEditorFile);
            const long intoFresh = open(*fresh, door);
            EXPECT_FALSE(Document::DSL_failed(intoFresh)) << at << ": the fresh editor answers " << intoFresh;
            // A refused open leaves the open show as it was: its values, entries and file.
            const QString otherPath = other->companion()->DSL_documentPath();
            const MemoryBytes otherBefore = keepOtherShow ? memoryBytes(*other) : MemoryBytes{};
            const long intoOther = open(*other, door);
            EXPECT_FALSE(Document::DSL_failed(intoOther)) << at << ": the other editor answers " << intoOther;
            if (Document::DSL_failed(intoOther) && keepOtherShow) {
                EXPECT_EQ(differences(otherBefore, memoryBytes(*other)), "")
                    << at << ": refused, yet changed";
                EXPECT_EQ(other->companion()->DSL_documentPath(), otherPath) << at;
            }
            opened.push_back(memoryBytes(*fresh));
            const std::string differ = differences(opened.back(), memoryBytes(*other));
            EXPECT_TRUE(differ.empty()) << at << ": over another show, unlike the fresh editor in " << differ;
            if (afterEachOpen)
                afterEachOpen(at);
        }
        return opened;
    }
    // Run around each door's opens: before the fresh editor's, after the other editor's.
    std::function<void()> beforeEachOpen;
    std::function<void(const std::string&)> afterEachOpen;
    bool keepOtherShow = false;
    // The doors a show is saved and opened through: the editor file, the console file, the stream
    // slot.
    std::vector<int> doors = {kEditorFile, kConsoleFile, kStreamSlot};

    link_test::RecordingPrompts prompts;
    NS_Utilities::ScopedUserPrompts scoped{&prompts};
    QTemporaryDir folder;
    link_test::MemAPIPtr saving, fresh, other;
};

// Random shows, each reached by random steps through every door from the show before it (or from
// File > New), each opened over another random show. The editor file and the stream slot carry the
// same memory; the console file leaves out only what the editor keeps beside the console memory.
TEST_F(ShowRoundTrip, EveryShowTheEditorSavesOpensWholeOverAnyShow) {
    constexpr unsigned kSeed = 97;
    constexpr int kShows = 24;
    constexpr int kStepsPerShow = 12;
    std::mt19937 rng(kSeed);
    RandomShow saved(*saving);
    RandomShow opened(*other);
    for (int show = 0; show < kShows; ++show) {
        if (show % 8 == 0)
            saving->companion()->DSL_clearDocument(kEditorFile);
        saved.walk(rng, kStepsPerShow);
        opened.walk(rng, kStepsPerShow);
        const std::string what = "show " + std::to_string(show) + " of seed " + std::to_string(kSeed);
        const std::vector<MemoryBytes> opened = saveAndOpenEverywhere(what);
        ASSERT_EQ(opened.size(), 3u);
        EXPECT_TRUE(differences(opened[0], opened[2]).empty())
            << what << ": the stream slot unlike the editor file in " << differences(opened[0], opened[2]);
        if (::testing::Test::HasFailure())
            break;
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
    keepOtherShow = true;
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
        afterEachOpen = [&](const std::string& at) {
            for (const int e : {entry, entry + 1}) {
                QByteArray want, got;
                CLibAccessMapi(saving.get(), k.kind, &lib(*saving, k.kind), nullptr).getEntryData(e, &want);
                CLibAccessMapi(fresh.get(), k.kind, &lib(*fresh, k.kind), nullptr).getEntryData(e, &got);
                EXPECT_TRUE(lib(*fresh, k.kind).isValidEntry(std::uint16_t(e), false))
                    << at << ", entry " << e;
                EXPECT_TRUE(got == want) << at << ", entry " << e;
            }
        };
        doors = {k.door};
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
    keepOtherShow = true;
    for (const auto& k : protectedEntries) {
        const int entry = userEntry(*other, k.kind, 2);
        beforeEachOpen = [&] {
            QMutexLocker lock(other->lockableMemoryMutex());
            ASSERT_EQ(lib(*other, k.kind).storeEntry(0, 0, std::uint16_t(entry), 8191), kErrNone) << k.what;
            ASSERT_EQ(lib(*other, k.kind).setProtect(std::uint16_t(entry), true, 8191), kErrNone) << k.what;
        };
        afterEachOpen = [&](const std::string& at) {
            EXPECT_FALSE(lib(*other, k.kind).isValidEntry(std::uint16_t(entry), false)) << at;
        };
        doors = {k.door};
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

} // namespace

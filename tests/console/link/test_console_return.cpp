// The console coming back after an outage or a busy episode while edits were made in the editor
// and at the desk: nothing kept in the editor goes out unasked, the user is told once, an edit
// made after the return goes out as always, and a synchronisation either way brings the two in
// line. The console peer over the loopback is the console; its received bytes and the editor's
// values are the witnesses.

#include "SyncTestSupport.h"

#include "console/model/map/MapNumbers.h"

#include <gtest/gtest.h>

using namespace link_test;
using namespace console_peer;

namespace {

constexpr short kInputFader = 39;
// Faders A, B and C, and one edited only after the console is back.
constexpr short kA = 5, kB = 6, kC = 7, kLater = 8;
constexpr unsigned kFromConsole = kDirtyMaskAll & ~32u;

const QString kBusyText =
    QStringLiteral("In Console, Cascade Synchronized or File Accessed.\nPlease Re-Synchronize.");
const QString kNotSentText =
    QStringLiteral("Console Was Not Reached.\nEdits Made Meanwhile Were Not Sent.\nPlease Re-Synchronize.");

// How the console goes away and comes back.
enum class Away {
    Silent, // it stops answering, then answers again
    Busy,   // it loads a show at the desk (kBackupFileAccess / kAccess), then ends the access
};

struct ConsoleReturn : ::testing::TestWithParam<std::tuple<Away, bool>>, WorkspacePeerLink {
    // The desk's memory, as a console of the same memory holds it: the peer's records come from it.
    MemAPIPtr desk = makeMemAPI(awayTiming());
    // Where the editor's writes counted from.
    std::size_t m_mark = 0;

    ConsoleReturn() : WorkspacePeerLink(awayTiming()) {}

    void SetUp() override {
        ASSERT_TRUE(comeOnline());
        ASSERT_TRUE(peer.waitFromEditor(MessageKind::LibraryNameRequest, 12));
        // Editor and console agree on A, B and C, values and current settings alike.
        for (const auto& [channel, value] : {std::pair{kA, 100}, {kB, 110}, {kC, 120}}) {
            edit(channel, value);
            desk->MAPI_setValue(kInputFader, 0, channel, value, kFromConsole, 0);
        }
        ASSERT_TRUE(processUntil([&] { return peer.value(kInputFader, 0, kC) == 120; }));
        seedPeer(peer, *desk);
    }

    void edit(short channel, int value) {
        ASSERT_EQ(api->MAPI_setValue(kInputFader, 0, channel, value, kDirtyMaskAll, 1), kMAPI_OK);
    }
    int editorValue(short channel) { return api->MAPI_getValue(kInputFader, 0, channel, false, nullptr); }
    SysexBytes editorScene() { return recordsOf(*api).at({'M', 512}); }
    void markWrites() { m_mark = peer.changesFromEditor().size(); }
    // The fader values the editor sent since the mark.
    std::vector<ParamWrite> faderWrites() const {
        const std::vector<ParamWrite> all = peer.changesFromEditor();
        std::vector<ParamWrite> out;
        for (std::size_t i = m_mark; i < all.size(); ++i)
            if (all[i].module == kInputFader)
                out.push_back(all[i]);
        return out;
    }

    // The desk's engineer sets A = 300 and C = 320.
    void deskChangesAAndC() {
        for (const auto& [channel, value] : {std::pair{kA, 300}, {kC, 320}}) {
            desk->MAPI_setValue(kInputFader, 0, channel, value, kFromConsole, 0);
            peer.setValue(kInputFader, 0, channel, value);
        }
        peer.setRecord('M', 512, recordsOf(*desk).at({'M', 512}));
    }

    // The console goes away (gone) or comes back, and the editor has seen it.
    void setAway(Away away, bool gone) {
        if (away == Away::Silent)
            peer.setSilent(gone);
        else
            ASSERT_TRUE(peer.setBusy(BusyMarker::FileAccess, gone));
        ASSERT_TRUE(processUntil([&] { return api->MAPI_online() == (gone ? 1u : 3u); }, 10000));
    }
};

TEST_P(ConsoleReturn, KeptEditsStayInTheEditorUntilTheUserSynchronises) {
    const auto [away, upload] = GetParam();
    ASSERT_NO_FATAL_FAILURE(setAway(away, true));
    markWrites();
    edit(kA, 700);
    edit(kB, 710);
    ASSERT_NO_FATAL_FAILURE(deskChangesAAndC());
    // The worker has met the edits before the console is back (no mark is left for it), or
    // meets them only after: either way they stay out.
    processUntil([] { return false; }, 50);
    ASSERT_NO_FATAL_FAILURE(setAway(away, false));

    ASSERT_TRUE(processUntil([&] { return !prompts.asked.isEmpty(); }));
    EXPECT_EQ(prompts.asked[0].caption, QStringLiteral("ZEL7A"));
    EXPECT_EQ(prompts.asked[0].text, away == Away::Busy ? kBusyText : kNotSentText);
    EXPECT_EQ(prompts.asked[0].parent, workspace);

    // An edit made now goes out as always, alone.
    edit(kLater, 555);
    ASSERT_TRUE(processUntil([&] { return peer.value(kInputFader, 0, kLater) == 555; }));
    processUntil([] { return false; }, 100);
    EXPECT_EQ(faderWrites(), (std::vector<ParamWrite>{{kInputFader, 0, kLater, 555}}));
    EXPECT_EQ(peer.value(kInputFader, 0, kA), 300);
    EXPECT_EQ(peer.value(kInputFader, 0, kB), 110);
    // The editor shows what it holds; it has not heard of the desk's C.
    EXPECT_EQ(editorValue(kA), 700);
    EXPECT_EQ(editorValue(kB), 710);
    EXPECT_EQ(editorValue(kC), 120);
    EXPECT_EQ(prompts.asked.size(), 1);

    // The user synchronises in the direction of their choice.
    ASSERT_EQ(api->MAPI_runSync(nullptr, upload, 0, nullptr, nullptr, nullptr), 0);
    const std::array<int, 3> expected = upload ? std::array{700, 710, 120} : std::array{300, 110, 320};
    EXPECT_EQ(editorValue(kA), expected[0]);
    EXPECT_EQ(editorValue(kB), expected[1]);
    EXPECT_EQ(editorValue(kC), expected[2]);
    if (upload) {
        EXPECT_EQ(peer.record('M', 512), editorScene());
    }
    EXPECT_FALSE(api->consoleWasBusy());
    EXPECT_FALSE(api->editsWereNotSent());
    // Nothing more to warn of, and nothing goes out by itself.
    markWrites();
    api->MAPI_uiEvent(0);
    processUntil([] { return false; }, 200);
    EXPECT_EQ(prompts.asked.size(), 1);
    EXPECT_TRUE(faderWrites().empty());
}

std::string returnName(const ::testing::TestParamInfo<ConsoleReturn::ParamType>& info) {
    return std::string(std::get<0>(info.param) == Away::Silent ? "Silent" : "Busy") +
           (std::get<1>(info.param) ? "ThenUpload" : "ThenDownload");
}

INSTANTIATE_TEST_SUITE_P(AwayAndBack, ConsoleReturn,
                         ::testing::Combine(::testing::Values(Away::Silent, Away::Busy), ::testing::Bool()),
                         returnName);

using ConsoleReturnUnedited = ConsoleReturn;

// An outage without edits owes the user nothing: the console comes back without a word.
TEST_F(ConsoleReturnUnedited, AnOutageWithoutEditsIsNotWarnedOf) {
    ASSERT_NO_FATAL_FAILURE(setAway(Away::Silent, true));
    markWrites();
    ASSERT_NO_FATAL_FAILURE(setAway(Away::Silent, false));
    processUntil([] { return false; }, 200);
    EXPECT_TRUE(prompts.asked.isEmpty())
        << (prompts.asked.isEmpty() ? "" : prompts.asked[0].text.toStdString());
    EXPECT_TRUE(faderWrites().empty());
}

} // namespace

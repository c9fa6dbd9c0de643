// Records filled only to be read: a save, an upload and a read of every entry. What a collection's
// store hook writes to fill them (the MIDI remote bank's title in the record's header, and the
// title-edit flag that follows it) stays in the editor: the console hears of none of it, whether
// it is online or away meanwhile, and the records still carry what the hook gives them. The
// console peer over the loopback is the console; its received bytes are the witness.

#include "SyncTestSupport.h"

#include "console/model/map/MapNumbers.h"

#include <QBuffer>
#include <QDataStream>
#include <array>
#include <gtest/gtest.h>

using namespace link_test;
using namespace console_peer;

namespace {

constexpr short kRemoteTitle = NSMapModule::kSetupRemoteTitle;
constexpr short kBackupLibrary = NSMapModule::kBackupLibrary;
// The MIDI remote collection as the memory API names it, its data type's letter, and the items of
// its four banks.
constexpr int kMidiRemote = -3;
constexpr char kMidiRemoteLetter = 'L';
constexpr int kFirstBank = 512;
constexpr int kBanks = 4;
// The fader edited after the reads, and the one edited before them.
constexpr short kWitness = 9, kEarlier = 8;

// Bank n's title, four characters a word: "BANK n  REMOTE  ".
std::array<int, 4> titleOf(int bank) {
    return {0x42414E4B, 0x20300000 + ((bank + 1) << 16) + 0x2020, 0x52454D4F, 0x54452020};
}

std::array<int, 4> titleWordsOf(const SysexBytes& record) {
    std::array<int, 4> words{};
    for (std::size_t w = 0; w < words.size() && record.size() >= 16; ++w)
        words[w] = int(quint32(record[4 * w]) << 24 | quint32(record[4 * w + 1]) << 16 |
                       quint32(record[4 * w + 2]) << 8 | record[4 * w + 3]);
    return words;
}

// The parameter: whether the console is away while the records are read.
struct RecordReads : ::testing::TestWithParam<bool>, WorkspacePeerLink {
    RecordReads() : WorkspacePeerLink(awayTiming()) {}

    void SetUp() override {
        ASSERT_TRUE(comeOnline());
        ASSERT_TRUE(peer.waitFromEditor(MessageKind::LibraryNameRequest, 12));
        // The banks are titled as a user titles them; an earlier fader edit has taken the scene's
        // edit flag to the console already.
        for (int bank = 0; bank < kBanks; ++bank)
            for (short word = 0; word < 4; ++word)
                ASSERT_EQ(api->MAPI_setValue(kRemoteTitle, word, short(bank), titleOf(bank)[word],
                                             kDirtyMaskAll, 1),
                          kMAPI_OK);
        ASSERT_EQ(api->MAPI_setValue(kInputFader, 0, kEarlier, 300, kDirtyMaskAll, 1), kMAPI_OK);
        ASSERT_TRUE(processUntil([&] {
            return peer.value(kRemoteTitle, 3, kBanks - 1) == titleOf(kBanks - 1)[3] &&
                   peer.value(kInputFader, 0, kEarlier) == 300 &&
                   peer.value(kBackupLibrary, NSMapParam::kBackupLibrary::kLibEditFlagAll, 0) == 1;
        }));
    }

    void setAway(bool gone) {
        peer.setSilent(gone);
        ASSERT_TRUE(processUntil([&] { return api->MAPI_online() == (gone ? 1u : 3u); }, 10000));
    }

    // File > Save and the host's embedding take the same road: the whole memory read into a document.
    void save() {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        QDataStream stream(&buffer);
        ASSERT_EQ(api->MAPI_saveViaStream(stream), 0);
        ASSERT_GT(bytes.size(), 0);
    }

    // What the editor sent the console since `from`.
    std::vector<ParamWrite> sentSince(std::size_t from) const {
        const std::vector<ParamWrite> all = peer.changesFromEditor();
        return {all.begin() + std::ptrdiff_t(std::min(from, all.size())), all.end()};
    }
};

TEST_P(RecordReads, SavesUploadsAndReadsTellTheConsoleNothingAndCarryEachBanksTitle) {
    const bool away = GetParam();
    // An upload sends what it sends by itself (its closing values among them); what follows it
    // is watched from here.
    if (!away) {
        ASSERT_EQ(api->MAPI_runSync(nullptr, true, 0, nullptr, nullptr, nullptr), 0);
    }
    const std::size_t mark = peer.changesFromEditor().size();
    if (away) {
        ASSERT_NO_FATAL_FAILURE(setAway(true));
    }

    ASSERT_NO_FATAL_FAILURE(save());
    const Records read = recordsOf(*api);
    for (int bank = 0; bank < kBanks; ++bank) {
        SCOPED_TRACE(bank);
        const RecordKey key{kMidiRemoteLetter, kFirstBank + bank};
        ASSERT_TRUE(read.count(key));
        EXPECT_EQ(titleWordsOf(read.at(key)), titleOf(bank));
        SysexBytes one(read.at(key).size());
        ASSERT_EQ(api->MAPI_readLibraryEntry(false, kMidiRemote, quint16(key.second), 0, one.data(),
                                             int(one.size()), nullptr),
                  kMAPI_OK);
        EXPECT_EQ(titleWordsOf(one), titleOf(bank));
        if (!away) {
            const std::optional<SysexBytes> uploaded = peer.record(key.first, key.second);
            ASSERT_TRUE(uploaded.has_value());
            EXPECT_EQ(titleWordsOf(*uploaded), titleOf(bank));
        }
    }
    if (away) {
        ASSERT_NO_FATAL_FAILURE(setAway(false));
        processUntil([] { return false; }, 300);
    }

    ASSERT_EQ(api->MAPI_setValue(kInputFader, 0, kWitness, 640, kDirtyMaskAll, 1), kMAPI_OK);
    ASSERT_TRUE(processUntil([&] { return peer.value(kInputFader, 0, kWitness) == 640; }));
    processUntil([] { return false; }, 100);
    EXPECT_EQ(sentSince(mark), (std::vector<ParamWrite>{{kInputFader, 0, kWitness, 640}}));
    EXPECT_TRUE(prompts.asked.isEmpty())
        << (prompts.asked.isEmpty() ? "" : prompts.asked[0].text.toStdString());
}

INSTANTIATE_TEST_SUITE_P(OnlineOrAway, RecordReads, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "ConsoleAway" : "ConsoleOnline");
                         });

} // namespace

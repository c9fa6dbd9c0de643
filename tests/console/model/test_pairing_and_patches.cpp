// Channel pairing, virtual soundcheck substitution and the plug-in card store.
#include "TestMap.h"

#include "console/model/CElementVSC.h"
#include "console/model/CPlugin.h"
#include "console/model/ChannelHelpers.h"
#include "console/model/MemoryEvents.h"
#include "console/model/ModuleNumbers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <vector>

using namespace NSTestMap;

namespace {
constexpr int kCopy = 0, kLink = 1, kGang = 2, kPan = 3, kMin = 4; // elements of kPairFollow
} // namespace

// The rows also pin how the checks rank. Channels 4 and 4 are accepted and change nothing, yet 64
// and 64 are refused, so equal numbers do not excuse a channel that is out of range. 4 and 6 are
// not neighbours; 3 and 4 are, but start on an odd channel.
TEST(Pairing, ArgumentsAreCheckedBeforeAnythingHappens) {
    Memory m;
    // Pairing is called on the element of module 0 here, while the module argument decides which
    // pair element is written. The results therefore have to be looked up in other elements.
    CElement& e = m.e(0);
    struct Case {
        int module, a, b;
        TMemResult code;
    } cases[] = {
        {NSModule::kInputPair, 4, 4, kErrNone},
        {kPairFollow, 4, 4, kErrOutOfRange}, // not a pair module, even for a channel with itself
        {NSModule::kInputPair, 64, 64, kErrOutOfRange},
        {NSModule::kInputPair, -1, -1, kErrOutOfRange},
        {NSModule::kInputPair, 4, 6, kErrOutOfRange},
        {NSModule::kStereoPair, 3, 4, kErrOutOfRange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.module << " " << c.a << " " << c.b);
        // Cleared for each row, so an event raised by one case cannot fail the next. The one check
        // below covers both the pair and the unpair call.
        m.clearEvents();
        EXPECT_EQ(e.pairChannels(c.module, c.a, c.b, 1, 8191), c.code);
        EXPECT_EQ(e.unpairChannels(c.module, c.a, c.b, 8191), c.code);
        EXPECT_TRUE(m.events().empty()) << "nothing changes";
    }
}

// The fourth argument of pairChannels chooses the way of pairing: 1 resets the followers, as here,
// and 0 copies them from channel a to channel b, as in the next test.
TEST(Pairing, ResetPairingAppliesThePairActions) {
    Memory m;
    CElement& follow = m.e(kPairFollow);
    // 80 and 70 differ from each other and from 0, so the zeros expected later can come neither
    // from untouched memory nor from copying one channel to the other.
    follow.setValue(4, kMin, 80, 0, 2);
    follow.setValue(5, kMin, 70, 0, 2);
    m.clearEvents();
    ASSERT_EQ(m.e(0).pairChannels(NSModule::kInputPair, 4, 5, 1, 8191), kErrNone);
    EXPECT_EQ(follow.readRaw(4, kPan, 2), -63) << "left/right: even channel to the minimum";
    EXPECT_EQ(follow.readRaw(5, kPan, 2), 63) << "odd channel to the maximum";
    EXPECT_EQ(follow.readRaw(4, kMin, 2), 0);
    EXPECT_EQ(follow.readRaw(5, kMin, 2), 0);
    EXPECT_EQ(m.e(NSModule::kInputPair).readRaw(4, NSModule::kPair, 2), 1);
    // Asserted before back(), which must not be called on an empty list. Taking the last event
    // also fixes the order: the pairing is announced after the values have been stored.
    ASSERT_EQ(m.count(kEventChannelsPaired), 1);
    const Event& ev = m.events().back();
    EXPECT_EQ(ev.event, kEventChannelsPaired);
    EXPECT_EQ(ev.v1, NSModule::kInputPair);
    EXPECT_EQ(ev.v2, 4);
    EXPECT_EQ(ev.v3, 5);
    EXPECT_EQ(ev.v4, 1);
}

TEST(Pairing, CopyPairingCopiesFollowersAndSetsTheLinks) {
    Memory m;
    CElement& follow = m.e(kPairFollow);
    CElement& pair = m.e(NSModule::kInputPair);
    follow.setValue(10, kCopy, 77, 0, 2);
    pair.setValue(10, NSModule::kPair, 1, 0, 2);
    m.clearEvents();
    ASSERT_EQ(m.e(0).pairChannels(NSModule::kInputPair, 10, 11, 0, 2), kErrNone);
    EXPECT_EQ(follow.readRaw(11, kCopy, 2), 77);
    for (int c : {10, 11}) {
        EXPECT_EQ(follow.readRaw(c, kLink, 2), 1);
        EXPECT_EQ(follow.readRaw(c, kGang, 2), 1);
    }
    // kPair of channel a was already on: cleared silently first, so setting it is a change again.
    bool pairWritten = false;
    // The count() helper takes just an event type, so the loop looks for a store that carries both
    // the pair module and the value 1.
    for (const Event& ev : m.events())
        if (ev.event == kEventValueStored && ev.v2 == NSModule::kInputPair && ev.v1 == 1)
            pairWritten = true;
    EXPECT_TRUE(pairWritten);
    EXPECT_TRUE(pair.testDirty(10, NSModule::kPair, 2, false));
}

TEST(Pairing, UnpairClearsThePairAndTheLinks) {
    Memory m;
    // Set up by a real copy pairing, which turns on kPair, kLink and kGang. Without it the zeros
    // expected after unpairing would prove nothing.
    ASSERT_EQ(m.e(0).pairChannels(NSModule::kInputPair, 20, 21, 0, 2), kErrNone);
    m.clearEvents();
    ASSERT_EQ(m.e(0).unpairChannels(NSModule::kInputPair, 20, 21, 2), kErrNone);
    for (int c : {20, 21}) {
        EXPECT_EQ(m.e(NSModule::kInputPair).readRaw(c, NSModule::kPair, 2), 0);
        EXPECT_EQ(m.e(kPairFollow).readRaw(c, kLink, 2), 0);
        EXPECT_EQ(m.e(kPairFollow).readRaw(c, kGang, 2), 0);
    }
    EXPECT_EQ(m.count(kEventChannelsUnpaired), 1);
}

TEST(Pairing, PairModuleOfAPairKind) {
    Memory m;
    int module = -1;
    EXPECT_EQ(m.e(kPairFollow).pairModuleForKind(kCopy, &module), kErrNone);
    EXPECT_EQ(module, NSModule::kInputPair);
    EXPECT_EQ(m.e(kPairFollow).pairModuleForKind(kLink, &module), kErrNotAvailable);
    // The failed call writes its output too, replacing the number left by the first call with 0.
    // Since 0 is also a usable module number, as m.e(0) shows, a caller has to go by the return
    // code.
    EXPECT_EQ(module, 0);
}

namespace {
// Members are initialised in the order they are declared, so m must stay first: the three
// references are taken from it. The static_cast is unchecked and relies on Memory building a
// CElementVSC for kPatchInInput.
struct VscFixture {
    Memory m;
    CElementVSC& patch = static_cast<CElementVSC&>(m.e(NSModule::kPatchInInput));
    CElement& table = m.e(NSModule::kSetupVSCTable);
    CElement& on = m.e(NSModule::kSetupVSCOn);
};
} // namespace

// Channel 0 goes through 5, 9, 12 and 5 again. Its stored source 5 is looked up as channel 5 of
// the table, which gives 9. The table has no say over source 130.
TEST(VirtualSoundcheck, SubstitutesWhileOnAndKeepsTheStoredPatch) {
    VscFixture f;
    f.patch.setValue(0, 0, 5, 0, 2);
    f.patch.setValue(1, 0, 130, 0, 2);
    f.table.setValue(5, NSModule::kVSCTable, 9, 0, 2);
    f.on.setValue(0, NSModule::kVSCOn, 1, 0, 2);
    f.patch.syncVSCTable(2);
    EXPECT_EQ(f.patch.readRaw(0, 0, 2), 9);
    EXPECT_EQ(f.patch.readRaw(1, 0, 2), 130) << "sources of 121 and above read back unchanged";

    // A write while the substitution is on changes what is read back, here to 12, but not the
    // stored patch. The suspended read below still finds 5.
    ASSERT_EQ(f.patch.setValue(0, 0, 12, 0, 2), kErrNone);
    EXPECT_EQ(f.patch.readRaw(0, 0, 2), 12);
    f.patch.setSuspended(true);
    EXPECT_EQ(f.patch.readRaw(0, 0, 2), 5) << "suspended: reads show the stored patch";
    f.patch.setSuspended(false);
    // There is no syncVSCTable call after this one: a plain read returns to the stored patch as
    // soon as the switch is off.
    f.on.setValue(0, NSModule::kVSCOn, 0, 0, 2);
    EXPECT_EQ(f.patch.readRaw(0, 0, 2), 5);
}

TEST(VirtualSoundcheck, SwitchingOffMarksExactlyTheChannelsThatChange) {
    VscFixture f;
    // Channel c holds source c + 1, so table entry 2 belongs to channel 1. Entries 1, 3 and 4 are
    // set to themselves, which makes channel 1 the one of these four whose reading changes, from
    // 40 back to 2.
    for (int c = 0; c < 4; c++)
        f.patch.setValue(c, 0, c + 1, 0, 2);
    f.table.setValue(2, NSModule::kVSCTable, 40, 0, 2); // source 2 (channel 1) is replaced
    f.table.setValue(3, NSModule::kVSCTable, 3, 0, 2);  // source 3 (channel 2) stays itself
    f.table.setValue(1, NSModule::kVSCTable, 1, 0, 2);
    f.table.setValue(4, NSModule::kVSCTable, 4, 0, 2);
    f.on.setValue(0, NSModule::kVSCOn, 1, 0, 2);
    f.patch.syncVSCTable(2);
    // Must come after the first sync and before switching off, because the writes and the
    // switching on may leave marks of their own. What is found below then stems from switching
    // off.
    f.patch.clearAllDirty(8191);
    f.on.setValue(0, NSModule::kVSCOn, 0, 0, 2);
    f.patch.syncVSCTable(2);
    std::set<int> dirty;
    // Runs over all channels, not just the four written above, so a mark on an untouched channel
    // fails the test as well.
    for (int c = 0; c < f.patch.channelCount(); c++)
        if (f.patch.testDirty(c, 0, 2, false))
            dirty.insert(c);
    EXPECT_EQ(dirty, std::set<int>{1});
}

namespace {
std::vector<std::uint8_t> filled(std::uint8_t byte) {
    return std::vector<std::uint8_t>(CPlugin::kRecordBytes, byte);
}

// The buffer starts as 0xEE, so a read that reports success without writing cannot pass for an
// empty record. EXPECT is used because the fatal ASSERT macros do not compile in a function that
// returns a value.
std::vector<std::uint8_t> entry(const CPlugin& store, int slot, int scene) {
    std::vector<std::uint8_t> out(CPlugin::kRecordBytes, 0xEE);
    EXPECT_EQ(store.getEntry(slot, scene, out.data()), kErrNone);
    return out;
}
} // namespace

TEST(PluginStore, DefaultRecordAtSceneZeroOfEachSlot) {
    CPlugin store(nullptr);
    const auto zero = entry(store, 2, 0);
    static const std::uint8_t head[22] = {17,  4,   16,  0, 'O', 'v', 'a', 'n', 'e', ' ', 'W',
                                          '8', '8', 'Q', 0, 0,   0,   0,   0,   0,   0,   1};
    EXPECT_EQ(std::memcmp(zero.data(), head, sizeof head), 0);
    // The 22 bytes of the head and these 1250 zeros add up to a record of 1272 bytes.
    EXPECT_EQ(std::vector<std::uint8_t>(zero.begin() + 22, zero.end()), std::vector<std::uint8_t>(1250, 0));
    EXPECT_EQ(entry(store, 2, 7), filled(0));
    EXPECT_EQ(CPlugin::kLibraryNumber, 1965);
    // This fixes kEntryStride at 512, since 3 * 512 + 17 = 1553. Entry numbers are thus not
    // packed: scene 501 is already refused in the next test.
    EXPECT_EQ(3 * CPlugin::kEntryStride + 17, 1553) << "entry 1553 is slot 3, scene 17";
}

TEST(PluginStore, PutChecksSceneSlotAndProtection) {
    CMixerMemory memory;
    FakeLibraries libraries;
    libraries.protectedScenes = {9};
    memory.setParts({&libraries, nullptr, nullptr});
    CPlugin store(&memory);
    const auto data = filled(0x5A);
    // The last argument overrides the protection of a scene, as scene 9 shows below, but it opens
    // neither scene 0 nor numbers out of range.
    EXPECT_EQ(store.putEntry(1, 0, data.data(), true), kErrReadOnly);
    EXPECT_EQ(entry(store, 1, 0)[0], 17) << "scene 0 unchanged";
    EXPECT_EQ(store.putEntry(1, 501, data.data(), true), kErrOutOfRange);
    EXPECT_EQ(store.putEntry(4, 3, data.data(), true), kErrOutOfRange);
    EXPECT_EQ(store.putEntry(1, 9, data.data(), false), kErrProtected);
    EXPECT_EQ(entry(store, 1, 9), filled(0));
    EXPECT_EQ(store.putEntry(1, 9, data.data(), true), kErrNone);
    EXPECT_EQ(entry(store, 1, 9), data);
    std::vector<std::uint8_t> out(CPlugin::kRecordBytes);
    // Called directly because entry() expects success.
    EXPECT_EQ(store.getEntry(0, 501, out.data()), kErrOutOfRange);
    // Clearing takes no override argument and succeeds on scene 9 although it is listed as
    // protected.
    EXPECT_EQ(store.clearEntry(1, 9), kErrNone);
    EXPECT_EQ(entry(store, 1, 9), filled(0));
}

TEST(PluginStore, CutAndPasteMoveAScenesFourRecords) {
    CPlugin store(nullptr);
    // Each slot gets its own byte, 1 to 4, so records pasted into the wrong slot would show.
    for (int slot = 0; slot < 4; slot++)
        ASSERT_EQ(store.putEntry(slot, 12, filled(std::uint8_t(slot + 1)).data(), true), kErrNone);
    ASSERT_EQ(store.cutScene(12), kErrNone);
    ASSERT_EQ(store.pasteScene(15), kErrNone);
    for (int slot = 0; slot < 4; slot++) {
        EXPECT_EQ(entry(store, slot, 15), filled(std::uint8_t(slot + 1)));
        EXPECT_EQ(entry(store, slot, 12), filled(0));
    }
    EXPECT_EQ(store.cutScene(501), kErrOutOfRange);
    // Operation 4 empties the scene, which still held the pasted records. Operation 9 is unknown
    // and is refused.
    EXPECT_EQ(store.sceneOperation(15, 4), kErrNone);
    EXPECT_EQ(entry(store, 0, 15), filled(0));
    EXPECT_EQ(store.sceneOperation(15, 9), kErrOutOfRange);
}

TEST(PluginStore, RecordsFollowTheScenesStoragePosition) {
    CMixerMemory memory;
    FakeLibraries libraries;
    memory.setParts({&libraries, nullptr, nullptr});
    CPlugin store(&memory);
    ASSERT_EQ(store.putEntry(0, 3, filled(0x33).data(), true), kErrNone);
    // Scenes 3 and 4 swap places in the order table: the card data moves with scene 3.
    libraries.positions = {{3, 4}, {4, 3}};
    // Records are kept by storage position, and the position is looked up at each call. Scene 4
    // now stands at position 3, where the 0x33 bytes were written; scene 3 stands at position 4,
    // which is empty.
    EXPECT_EQ(entry(store, 0, 4), filled(0x33));
    EXPECT_EQ(entry(store, 0, 3), filled(0));
}

TEST(ChannelHelpers, SelectedChannelSplit) {
    const struct {
        int number, kind, channel, result;
    } cases[] = {{0, 0, 0, 0},  {63, 0, 63, 0}, {64, 1, 0, 0},
                 {88, 2, 0, 0}, {99, 3, 3, 0},  {100, -1, -1, -1}};
    // The number is cut into consecutive ranges and the channel counts from the start of its
    // range: 88 opens kind 2, and 99 being channel 3 puts the start of kind 3 at 96. At 100 the
    // result and both outputs are -1.
    for (const auto& c : cases) {
        int kind = -1, channel = -1;
        EXPECT_EQ(selectedChannelSplit(c.number, &kind, &channel), c.result) << c.number;
        EXPECT_EQ(kind, c.kind) << c.number;
        EXPECT_EQ(channel, c.channel) << c.number;
    }
}

TEST(ChannelHelpers, FillsAndSwap) {
    std::uint8_t words[8];
    std::memset(words, 0xEE, sizeof words);
    // The length is in bytes and is rounded down to whole words, which leaves byte 6 alone. The
    // last word fills bytes 4 and 5; finding the high byte 0x01 at byte 5 means the low byte comes
    // first.
    fill16(words, 7, 0x0102);
    EXPECT_EQ(words[6], 0xEE) << "7 bytes hold 3 words";
    EXPECT_EQ(words[5], 0x01);
    fill32(words, 8, 0);
    EXPECT_EQ(words[7], 0);
    std::uint8_t a[5] = {1, 2, 3, 4, 5}, b[5] = {6, 7, 8, 9, 10};
    swapMemory(a, b, 5);
    EXPECT_EQ(a[4], 10);
    EXPECT_EQ(b[0], 1);
}

TEST(VirtualSoundcheck, AColumnReadGivesWhatEachChannelsReadGives) {
    struct Case {
        const char* name;
        bool on, suspended, bypass, previewKey;
    } cases[] = {
        {"off", false, false, false, false},
        {"on", true, false, false, false},
        {"on, suspended", true, true, false, false},
        {"on, bypassed", true, false, true, false},
        {"on, preview key on", true, false, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        VscFixture f;
        const int channels = f.patch.channelCount();
        // The modulo of 140 lets sources pass the limit of 121: c = 18 gives 127, which is not
        // substituted, and c = 20 starts again at 1.
        for (int c = 0; c < channels; c++)
            f.patch.setValue(c, 0, (c * 7 + 1) % 140, 0, 2);
        for (int s = 0; s < f.table.channelCount(); s++)
            f.table.setValue(s, NSModule::kVSCTable, (s + 3) % 120, 0, 2);
        // The preview copy is taken before the switch is set, and suspension and bypass follow
        // after the sync, so each case starts from the same patch and table.
        f.patch.copyLiveToPreview();
        f.on.setValue(0, NSModule::kVSCOn, k.on ? 1 : 0, 0, 2);
        f.patch.syncVSCTable(2);
        f.patch.setSuspended(k.suspended);
        f.patch.setBypass(k.bypass);
        if (k.previewKey)
            f.m.e(NSModule::kBackupKeySelect).setValue(0, NSModule::kKeySelectPreview, 1, 0, 2);
        // The expected column is built from readRaw, so this test demands agreement between the
        // two ways of reading, not particular values. Cells start at -1 to expose any that
        // readColumn skips.
        for (int mode : {0, 1, 2}) {
            std::vector<int> column(std::size_t(channels), -1), expected;
            ASSERT_EQ(f.patch.readColumn(0, mode, column.data(), channels), channels);
            for (int c = 0; c < channels; c++)
                expected.push_back(f.patch.readRaw(c, 0, mode));
            EXPECT_EQ(column, expected) << "mode " << mode;
        }
    }
}

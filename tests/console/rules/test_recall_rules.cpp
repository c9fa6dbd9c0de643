// Stores and recalls with the console's hooks and recall safe: real scene, patch, channel and
// head-amp library entries stored and recalled on a memory API made as the host makes it, and the
// recall-safe tests and marks on their own.
#include "tests/console/libraries/MemAPITestSupport.h"
#include "tests/console/rules/RulesTestSupport.h"

#include "console/model/CMixerMemory.h"
#include "console/model/RuleTables.h"
#include "console/model/map/MapNumbers.h"
#include "console/rules/RecallHooks.h"
#include "console/rules/RecallSafe.h"

#include <array>
#include <random>
#include <vector>

namespace {

namespace M = NSMapModule;
namespace P = NSMapParam;

// These are the library numbers that lib() and library() take; the input patch number also appears
// in the linked recall event.
constexpr int kScenes = 0, kInputPatches = 1, kInputChannels = 3, kHeadAmps = 11;

// The listener is a plain function with no object to write to, so the events go into one list
// shared by the tests. Each test has to start from an empty list.
std::vector<rules_test::Event>& seen() {
    static std::vector<rules_test::Event> list;
    return list;
}
void noteEvent(int event, CMixerMemory*, std::int32_t v1, std::int32_t v2, std::int32_t v3, std::int32_t v4,
               std::int32_t v5, std::uint32_t mask, std::uint32_t) {
    seen().push_back({event, {v1, v2, v3, v4, v5}, mask});
}

// A console on a memory API made the way the host makes it, with a listener for its events. Tests
// seed values with set(), which runs no rules, store and recall through the libraries, and read
// the stored values back.
class HostConsole : public NSLibraryAccessTest::HostMadeMemAPIFixture {
protected:
    void SetUp() override {
        HostMadeMemAPIFixture::SetUp();
        // The base setup comes first because it makes the memory. The list is cleared last so that
        // events from an earlier test are not counted.
        memory().notifier()->add(kClientAll, noteEvent);
        seen().clear();
    }
    // A value as the console sends it: stored without rules.
    void set(int module, int channel, int element, int value) {
        // The module is passed as an argument, so element 0 serves as the entry point for every
        // module.
        e(0).setModuleValueAndDirty(module, channel, element, value, 0);
    }
    int value(int module, int channel, int element = 0) { return e(module).readRaw(channel, element, 2); }
    int storeScene(int entry) { return lib(kScenes).storeEntry(0, 0, std::uint16_t(entry), kClientAll); }
    int recallScene(int entry) { return lib(kScenes).recallEntry(0, 0, std::uint16_t(entry), kClientAll, 0); }
    // The buffer takes its size from the library, so the whole record is compared, fields no test
    // names included.
    std::vector<std::uint8_t> entryBytes(int kind, int entry) {
        std::vector<std::uint8_t> r(lib(kind).recordSize());
        lib(kind).getEntryRecord(std::uint16_t(entry), r.data(), std::uint32_t(r.size()));
        return r;
    }
    int lowest(int module, int element) { return e(module).staticMin(element); }
    int highest(int module, int element) { return e(module).staticMax(element); }

    struct Item {
        int module, channel, element;
    };
    // Stores scene 3 with every item at its lowest value, moves them to their highest and
    // recalls it: the kept items stay highest, the recalled ones come back lowest.
    void storeChangeRecall(const std::vector<Item>& kept, const std::vector<Item>& recalled) {
        // Both lists go through the same store and change; only the recall may treat them
        // differently. An item whose lowest and highest values are equal would pass in either list
        // and prove nothing.
        for (const auto* list : {&kept, &recalled})
            for (const Item& i : *list)
                set(i.module, i.channel, i.element, lowest(i.module, i.element));
        // An ASSERT in a helper returns from the helper only, so the calling test runs on after a
        // failed store or recall, with the failure recorded.
        ASSERT_EQ(storeScene(3), kErrNone);
        for (const auto* list : {&kept, &recalled})
            for (const Item& i : *list)
                set(i.module, i.channel, i.element, highest(i.module, i.element));
        ASSERT_EQ(recallScene(3), kErrNone);
        for (const Item& i : kept)
            EXPECT_EQ(value(i.module, i.channel, i.element), highest(i.module, i.element))
                << "kept " << i.module << "/" << i.channel;
        for (const Item& i : recalled)
            EXPECT_EQ(value(i.module, i.channel, i.element), lowest(i.module, i.element))
                << "recalled " << i.module << "/" << i.channel;
    }
};

// ---- scene recall safe

TEST_F(HostConsole, RecallSafeKeepsOnlyTheCategoriesOfTheMode) {
    // Scene master on in recall safe; input 5 safe with the EQ category (0x4).
    set(M::kSceneRecallSafeMaster, 0, 0, 1);
    set(M::kSceneRecallSafeMaster, 0, 1, 0);
    set(M::kSceneRecallSafeIn, 5, 0, 1);
    set(M::kSceneRecallSafeIn, 5, 1, 0x4);
    // Category 0x4 covers the EQ together with its high-pass filter and link. The recalled list
    // checks both limits of the protection: other categories of the same input, and the same
    // categories of input 6, which is not safe.
    storeChangeRecall({{M::kInputEQ, 5, P::kInputEQ::kEQ1G}, {M::kInputHPF, 5, 1}, {M::kInputEQLink, 5, 0}},
                      {{M::kInputFader, 5, 0},
                       {M::kInputDelay, 5, P::kInputDelay::kDelayTime},
                       {M::kInputAttenuator, 5, P::kInputAttenuator::kAtt},
                       {M::kInputFader, 6, 0},
                       {M::kInputEQ, 6, P::kInputEQ::kEQ1G}});
    // The marks live only through the recall.
    EXPECT_FALSE(e(M::kInputEQ).valueMark(5, P::kInputEQ::kEQ1G));
}

// With element 1 of the master set, the channel flags change their meaning: they name what is
// recalled and no longer what is kept. Input 5 selects category 0x20, the fader and its fade time,
// so its EQ and delay stay, and so does everything of the unselected inputs 4 and 6.
TEST_F(HostConsole, SelectiveRecallRecallsOnlyTheSelectedCategories) {
    set(M::kSceneRecallSafeMaster, 0, 0, 1);
    set(M::kSceneRecallSafeMaster, 0, 1, 1);
    // Every input is switched off first, so that input 5 is the only one selected whatever the
    // initial setup holds.
    for (int c = 0; c < e(M::kSceneRecallSafeIn).channelCount(); c++)
        set(M::kSceneRecallSafeIn, c, 0, 0);
    set(M::kSceneRecallSafeIn, 5, 0, 1);
    set(M::kSceneRecallSafeIn, 5, 1, 0x20);
    storeChangeRecall({{M::kInputEQ, 5, P::kInputEQ::kEQ1G},
                       {M::kInputDelay, 5, P::kInputDelay::kDelayTime},
                       {M::kInputFader, 6, 0},
                       {M::kInputFadeTime, 4, P::kInputFadeTime::kFadeTime}},
                      {{M::kInputFader, 5, 0}, {M::kInputFadeTime, 5, P::kInputFadeTime::kFadeTime}});
}

// The send from an input belongs to both the input and the mix. Mode 1 keeps the whole mix channel
// but not what the inputs send to it; that takes bit 0x40, alone or together with mode 1.
TEST_F(HostConsole, AMixSafeInTheSetupKeepsTheInputsSendsOnlyWithTheSendCategory) {
    struct Case {
        int mode;
        bool sendsKept;
    };
    // Each mix takes three parameters in a row, so the level to mix index 2 lies 3 * 2 = 6 after
    // the level to the first.
    const int level = P::kInputToMix::kMix1Level + 3 * 2; // input 0 to mix 2
    for (const Case c : {Case{1, false}, Case{0x40, true}, Case{0x41, true}}) {
        SCOPED_TRACE(c.mode);
        set(M::kSetupRecallSafeMix, 2, 0, 1);
        set(M::kSetupRecallSafeMix, 2, 1, c.mode);
        set(M::kInputToMix, 0, level, lowest(M::kInputToMix, level));
        ASSERT_EQ(storeScene(4), kErrNone);
        set(M::kInputToMix, 0, level, highest(M::kInputToMix, level));
        ASSERT_EQ(recallScene(4), kErrNone);
        EXPECT_EQ(value(M::kInputToMix, 0, level),
                  c.sendsKept ? highest(M::kInputToMix, level) : lowest(M::kInputToMix, level));
        set(M::kSetupRecallSafeMix, 2, 0, 0);
    }
}

// A channel made recall safe without a choice of categories keeps all of it: the mode's default
// is the whole channel, in the scene's flags (with the scene master on) and in the setup's.
TEST_F(HostConsole, ARecallSafeChannelKeepsTheWholeChannelByDefault) {
    struct Case {
        int scene, setup, fader, kept, recalled;
    };
    // For each family the row names the scene flags, the setup flags, the fader to watch, a
    // channel made safe and another left to be recalled.
    const Case cases[] = {{M::kSceneRecallSafeIn, M::kSetupRecallSafeIn, M::kInputFader, 5, 6},
                          {M::kSceneRecallSafeMix, M::kSetupRecallSafeMix, M::kMixFader, 3, 4},
                          {M::kSceneRecallSafeMatrix, M::kSetupRecallSafeMatrix, M::kMatrixFader, 2, 5},
                          {M::kSceneRecallSafeStereo, M::kSetupRecallSafeStereo, M::kStereoFader, 1, 2}};
    for (const Case& c : cases)
        for (const bool inScene : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.fader << (inScene ? " scene" : " setup"));
            // For the setup case the scene master is switched off, so protection seen there can
            // come from the setup flags alone.
            const int flags = inScene ? c.scene : c.setup;
            EXPECT_EQ(e(flags).staticDefault(1), 1);
            // The mode is read before the test touches the channel, so the 1 is what the console
            // starts with. If the default were narrower, a user switching a channel to safe would
            // lose the fader to the next recall.
            EXPECT_EQ(value(flags, c.kept, 1), 1);
            set(M::kSceneRecallSafeMaster, 0, 0, inScene ? 1 : 0);
            set(M::kSceneRecallSafeMaster, 0, 1, 0);
            set(flags, c.kept, 0, 1);
            storeChangeRecall({{c.fader, c.kept, 0}}, {{c.fader, c.recalled, 0}});
            set(flags, c.kept, 0, 0);
        }
}

// Output isolation keeps isolated buses as they are through a scene recall, the tracking recall
// and the pair alignment of the recall included; undoing the recall gives back exactly what every
// bus held before it. Seeded random bus settings, isolated and not.
TEST_F(HostConsole, IsolatedBusesKeepTheirSettingsThroughRecallAndUndo) {
    // One bus family: its isolation, tracking and recall-safe modules, the four modules whose
    // values are compared, and how many of its first buses are isolated.
    struct Family {
        int isolation, tracking, safe, fader, on, compPair, delay, isolated;
    };
    const Family families[] = {
        {M::kSetupOutputIsolateMix, M::kSetupTrackingRecallMix, M::kSetupRecallSafeMix, M::kMixFader,
         M::kMixOn, M::kMixCompPair, M::kMixDelay, 4},
        {M::kSetupOutputIsolateMatrix, M::kSetupTrackingRecallMatrix, M::kSetupRecallSafeMatrix,
         M::kMatrixFader, M::kMatrixOn, M::kMatrixCompPair, M::kMatrixDelay, 4},
        {M::kSetupOutputIsolateStereo, M::kSetupTrackingRecallStereo, M::kSetupRecallSafeStereo,
         M::kStereoFader, M::kStereoOn, M::kStereoCompPair, M::kStereoDelay, 2},
    };
    namespace T = P::kSetupTrackingRecallIn;
    namespace I = P::kSetupOutputIsolateMix;
    // The gang parameter number is taken from the mix delay and used for the matrix and stereo
    // delays too, so it relies on the three sharing that position.
    constexpr int kGang = P::kMixDelay::kDelayGang;
    std::vector<Item> items;
    for (const Family& f : families)
        for (int c = 0; c < e(f.fader).channelCount(); c++)
            for (const Item i :
                 {Item{f.fader, c, 0}, Item{f.on, c, 0}, Item{f.compPair, c, 0}, Item{f.delay, c, kGang}})
                items.push_back(i);
    // Items carry only a module and a channel, so the family is found by module, and the channel
    // is then compared with the number of isolated buses at the front of that family.
    const auto isolated = [&](const Item& i) {
        for (const Family& f : families)
            if (i.module == f.fader || i.module == f.on || i.module == f.compPair || i.module == f.delay)
                return i.channel < f.isolated;
        return false;
    };
    // Values are listed in the order of items, so index k means the same parameter in every
    // snapshot.
    const auto snapshot = [&] {
        std::vector<int> v;
        for (const Item& i : items)
            v.push_back(value(i.module, i.channel, i.element));
        return v;
    };

    // Isolation on for the first buses of each family; every bus tracks its fader with an offset;
    // the first pair's first bus is safe with its compressor and the second pair's with its delay,
    // so the pair alignment writes their compressor pair switches and delay gangs.
    set(M::kSetupOutputIsolate, 0, 0, 1);
    set(M::kSetupTrackingRecallMaster, 0, P::kSetupTrackingRecallMaster::kTrackingOn, 1);
    for (const Family& f : families) {
        for (int c = 0; c < e(f.isolation).channelCount(); c++) {
            set(f.isolation, c, I::kIsolateOn, c < f.isolated ? 1 : 0);
            set(f.isolation, c, I::kIsolateMode, 1);
        }
        // Tracking is on for the isolated buses too. Even a recall that left their faders alone at
        // first would move them if the tracking step ignored the isolation.
        for (int c = 0; c < e(f.tracking).channelCount(); c++) {
            set(f.tracking, c, T::kTrackingOn, 1);
            set(f.tracking, c, T::kTrackingOffset, 3);
        }
        set(f.safe, 0, 0, 1);
        set(f.safe, 0, 1, 0x4);
        // Mix and matrix have four isolated buses and so a second pair. Stereo has just two, where
        // bus 2 would lie outside the isolated ones.
        if (f.isolated > 2) {
            set(f.safe, 2, 0, 1);
            set(f.safe, 2, 1, 0x10);
        }
    }

    // The seeds are fixed and the generator's sequence is set by the C++ standard, so a failure
    // repeats exactly, and the trace names the seed to look at.
    for (const unsigned seed : {1u, 7u, 42u, 2024u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        // Faders get steps from 10 to 1009; the other items are switches and get 0 or 1. The
        // generator is captured by reference, so each call goes on in the sequence and gives new
        // values.
        const auto shuffle = [&] {
            for (const Item& i : items)
                set(i.module, i.channel, i.element,
                    i.element == 0 && (i.module == M::kMixFader || i.module == M::kMatrixFader ||
                                       i.module == M::kStereoFader)
                        ? int(random() % 1000) + 10
                        : int(random() % 2));
        };
        // Isolation on through the recall; or switched on only after it, when the recall has
        // changed the buses that the undo must put back.
        for (const bool isolatedInRecall : {true, false}) {
            SCOPED_TRACE(isolatedInRecall);
            shuffle();
            ASSERT_EQ(storeScene(3), kErrNone);
            // The second shuffle makes the present state differ from the stored scene. Without it,
            // a recall that changed nothing and one that respected the isolation would look the
            // same.
            shuffle();
            const std::vector<int> before = snapshot();
            set(M::kSetupOutputIsolate, 0, 0, isolatedInRecall ? 1 : 0);
            ASSERT_EQ(recallScene(3), kErrNone);
            set(M::kSetupOutputIsolate, 0, 0, 1);
            const std::vector<int> recalled = snapshot();
            // The comparison only applies when isolation was on during the recall. In the other
            // round the isolated buses were recalled like the rest, and the undo alone is checked.
            for (std::size_t k = 0; k < items.size() && isolatedInRecall; k++)
                if (isolated(items[k])) {
                    EXPECT_EQ(recalled[k], before[k])
                        << items[k].module << "/" << items[k].channel << "/" << items[k].element;
                }
            // Isolation is on in both rounds by now, yet the undo must restore the isolated buses
            // as well. In the second round they really were changed, so an undo that skipped
            // isolated buses would fail here.
            ASSERT_EQ(lib(kScenes).undoRecall(kClientAll, 0), kErrNone);
            const std::vector<int> undone = snapshot();
            for (std::size_t k = 0; k < items.size(); k++)
                EXPECT_EQ(undone[k], before[k])
                    << items[k].module << "/" << items[k].channel << "/" << items[k].element;
        }
    }
}

// ---- tracking recall

TEST_F(HostConsole, TrackingRecallMovesTheRecalledFaderByTheOffset) {
    // The memory's user data is the fader law: a table from fader step to level. Tracking adds its
    // offset to the level and not to the step, so the expected step must be looked up in this
    // table.
    const auto* law = reinterpret_cast<const std::int16_t*>(memory().userData());
    ASSERT_NE(law, nullptr);
    set(M::kSetupTrackingRecallIn, 4, P::kSetupTrackingRecallIn::kTrackingOn, 1);
    set(M::kSetupTrackingRecallIn, 4, P::kSetupTrackingRecallIn::kTrackingOffset, 3);
    set(M::kInputFader, 4, 0, 600);
    ASSERT_EQ(storeScene(5), kErrNone);
    // An offset of 3 amounts to 30 in the units of the law, so the expected position is the step
    // whose level is law[600] + 30.
    const int moved = NSRules::faderStepForLevel(law, law[600] + 30);
    // If the offset did not change the step, the cases with tracking on and off would expect the
    // same fader. The next check makes sure the level is hit exactly, so rounding plays no part.
    ASSERT_NE(moved, 600);
    EXPECT_EQ(law[moved], law[600] + 30);
    struct Case {
        int master, fader;
    };
    for (const Case c : {Case{1, moved}, Case{0, 600}}) {
        SCOPED_TRACE(c.master);
        set(M::kSetupTrackingRecallMaster, 0, P::kSetupTrackingRecallMaster::kTrackingOn, c.master);
        set(M::kSetupTrackingRecallMaster, 0, P::kSetupTrackingRecallMaster::kTrackingOffsetLock, 1);
        set(M::kInputFader, 4, 0, 700);
        ASSERT_EQ(recallScene(5), kErrNone);
        EXPECT_EQ(value(M::kInputFader, 4), c.fader);
        // The tracking backup holds the stored 600 in both cases, before any offset, even when the
        // fader itself ends at the moved step.
        EXPECT_EQ(value(M::kBackupTrackingInputFader, 4), 600);
        EXPECT_EQ(value(M::kSetupTrackingRecallIn, 4, P::kSetupTrackingRecallIn::kTrackingOffset), 3);
    }
}

// The law here is -32768 at step 0 and then -10000 + 10 * step, from -9990 at step 1 to 230 at
// step 1023. A level between two steps takes the lower one: -9985 lies between -9990 and -9980 and
// gives 1. Levels above the table end at 1023, and -20000 gives 0, as only step 0 lies below it.
TEST(FaderLaw, StepForLevelBisectsTheLaw) {
    std::array<std::int16_t, 1024> law{};
    law[0] = -32768;
    for (int s = 1; s < 1024; s++)
        law[std::size_t(s)] = std::int16_t(-10000 + 10 * s);
    struct Case {
        int level, step;
    };
    for (const Case c :
         {Case{-9990, 1}, Case{-9985, 1}, Case{0, 1000}, Case{230, 1023}, Case{5000, 1023}, Case{-20000, 0}})
        EXPECT_EQ(NSRules::faderStepForLevel(law.data(), c.level), c.step) << c.level;
}

// ---- linked libraries

TEST_F(HostConsole, ASceneRecallsItsLinkedInputPatch) {
    set(M::kPatchInInput, 2, 0, 9);
    // Entry 4 is stored while the input patch holds 9, so a 9 after the scene recall can only come
    // from this entry.
    ASSERT_EQ(lib(kInputPatches).storeEntry(0, 0, 4, kClientAll), kErrNone);
    struct Case {
        int scene, number;
        bool recalled;
    };
    // Link numbers count from 1, so 5 means entry 4. Number 0 means no entry, and nothing is
    // recalled even though the link itself is on.
    for (const Case c : {Case{6, 5, true}, Case{7, 0, false}}) {
        SCOPED_TRACE(c.number);
        set(M::kSceneInPatchLink, 0, P::kSceneInPatchLink::kLinkOn, 1);
        set(M::kSceneInPatchLink, 0, P::kSceneInPatchLink::kLinkNo, c.number);
        // The link belongs to the scene, so it must be set before the store. The patch is changed
        // to 3 afterwards, and 3 staying in the second case shows that the scene recall alone does
        // not touch it.
        ASSERT_EQ(storeScene(c.scene), kErrNone);
        set(M::kPatchInInput, 2, 0, 3);
        // Cleared after the store, so that only events of the recall are counted.
        seen().clear();
        ASSERT_EQ(recallScene(c.scene), kErrNone);
        EXPECT_EQ(value(M::kPatchInInput, 2), c.recalled ? 9 : 3);
        std::vector<rules_test::Event> linked;
        for (const auto& ev : seen())
            if (ev.event == kEventLinkedLibraryRecalled)
                linked.push_back(ev);
        if (c.recalled) {
            ASSERT_EQ(linked.size(), 1u);
            // The event carries the library, here the input patches, then the entry recalled, and
            // in its fourth value the scene that caused it.
            EXPECT_EQ(linked[0].v[0], 1);
            EXPECT_EQ(linked[0].v[1], 4);
            EXPECT_EQ(linked[0].v[2], 0);
            EXPECT_EQ(linked[0].v[3], c.scene);
        } else {
            EXPECT_TRUE(linked.empty());
        }
    }
}

// ---- channel library

TEST_F(HostConsole, AChannelLibraryRecallEndsWithTheStoredLinkAndLeavesTheEntryAlone) {
    set(M::kInputCompLink, 0, 0, 5);
    ASSERT_EQ(lib(kInputChannels).storeEntry(0, 0, 10, kClientAll), kErrNone);
    // The record is copied before the recall, because the recall hooks work with the link value
    // and must not leave a changed entry behind.
    const std::vector<std::uint8_t> before = entryBytes(kInputChannels, 10);
    set(M::kInputCompLink, 0, 0, 3);
    ASSERT_EQ(lib(kInputChannels).recallEntry(0, 0, 10, kClientAll, 0), kErrNone);
    // The channel ends with the link from the entry and not with the 3 it held just before the
    // recall.
    EXPECT_EQ(value(M::kInputCompLink, 0), 5);
    EXPECT_EQ(entryBytes(kInputChannels, 10), before);
}

// The hook before the recall holds the link out, and the one after it puts the stored link back.
// Leaving out the second hook freezes the state in between: the live link is 0, while the entry
// must still have its 5. Were the entry itself edited for the recall, an interruption here would
// lose the stored link.
TEST(ChannelLibraryHooks, TheStoredEntryStaysWhenTheRecallStopsBetweenTheHooks) {
    // The post-recall hook never runs: what the pre-recall hook changed must not be the entry.
    static std::array<TRecallHookFn, kPostRecallHookCount> post;
    for (unsigned i = 0; i < kPostRecallHookCount; i++)
        post[i] = gPostRecallHookTable[i];
    post[4] = nullptr;
    TMemoryTables tables = builtinMemoryTables();
    tables.postRecallHook = post.data();
    rules_test::Console c(&tables);
    c.set(M::kInputCompLink, 0, 0, 5);
    CLibraryBase& channels = *c.library(kInputChannels);
    ASSERT_EQ(channels.storeEntry(0, 0, 10, kClientAll), kErrNone);
    std::vector<std::uint8_t> before(channels.recordSize()), after(channels.recordSize());
    channels.getEntryRecord(10, before.data(), std::uint32_t(before.size()));
    c.set(M::kInputCompLink, 0, 0, 3);
    ASSERT_EQ(channels.recallEntry(0, 0, 10, kClientAll, 0), kErrNone);
    EXPECT_EQ(c.value(M::kInputCompLink, 0, 0), 0) << "held out for the recall";
    channels.getEntryRecord(10, after.data(), std::uint32_t(after.size()));
    EXPECT_EQ(after, before);
    int stored = -1;
    // The value is read through the library as well, so the check does not rest on the raw bytes
    // alone. Starting from -1 shows that the call really filled it in.
    EXPECT_EQ(channels.readEntryValue(10, M::kInputCompLink, 0, 0, &stored), kErrNone);
    EXPECT_EQ(stored, 5);
}

// ---- head amplifiers

TEST_F(HostConsole, AHeadAmpRecallRoundsGainsToTheStepOfSix) {
    set(M::kSetupHX716Type, 0, 0, 2);
    struct Case {
        int gain, after;
    };
    // The nearest multiple of 6 is taken: 67 drops to 66, 66 is already on a step, and 70 rises to
    // 72.
    for (const Case c : {Case{67, 66}, Case{66, 66}, Case{70, 72}}) {
        SCOPED_TRACE(c.gain);
        set(M::kHX716, 0, P::kHX716::kHX716Gain1, c.gain);
        ASSERT_EQ(lib(kHeadAmps).storeEntry(0, 0, 5, kClientAll), kErrNone);
        ASSERT_EQ(lib(kHeadAmps).recallEntry(0, 0, 5, kClientAll, 0), kErrNone);
        EXPECT_EQ(value(M::kHX716, 0, P::kHX716::kHX716Gain1), c.after);
        // The link number counts from 1, so recalling entry 5 leaves a 6.
        EXPECT_EQ(value(M::kSceneHALink, 0, P::kSceneInPatchLink::kLinkNo), 6);
    }
}

// Each unit has eight input flags, so unit 3 owns 3 * 8 = 24 to 31. A gain, filter or phantom item
// follows the flag of its own input. A gang covers two inputs and is held back only when both are
// flagged, so 24 or 25 alone still lets gang 12 through. The unit's type and its setup are applied
// whatever the flags say.
TEST(RecallSafe, HeadAmpItemsFollowTheirInputFlags) {
    rules_test::Console c;
    struct Case {
        std::vector<int> flags;
        int module, parameter, unit, applied;
    };
    const Case cases[] = {
        {{}, M::kHX716, P::kHX716::kHX716GainGang12, 3, 1},
        {{24}, M::kHX716, P::kHX716::kHX716GainGang12, 3, 1},
        {{25}, M::kHX716, P::kHX716::kHX716GainGang12, 3, 1},
        {{24, 25}, M::kHX716, P::kHX716::kHX716GainGang12, 3, 0},
        {{24, 25}, M::kHX716, P::kHX716::kHX716GainGang12, 2, 1},
        {{30, 31}, M::kHX716, P::kHX716::kHX716GainGang78, 3, 0},
        {{24}, M::kHX716, P::kHX716::kHX716Gain1, 3, 0},
        {{24}, M::kHX716, P::kHX716::kHX716Gain2, 3, 1},
        {{31}, M::kHX716, P::kHX716::kHX716HPF8, 3, 0},
        {{28}, M::kHX716, P::kHX716::kHX716HPFFreq5, 3, 0},
        {{26}, M::kHX716, P::kHX716::kHX716Phantom3, 3, 0},
        {{24, 25}, M::kHX716, P::kHX716::kHX716Type, 3, 1},
        {{24, 25}, M::kHX716Setup, 0, 3, 1},
    };
    for (const Case& k : cases) {
        // One console serves all rows, so the flags of the row before have to be cleared first.
        for (int f = 0; f < c.e(M::kSetupRecallSafeHA).channelCount(); f++)
            c.set(M::kSetupRecallSafeHA, f, 0, 0);
        for (int f : k.flags)
            c.set(M::kSetupRecallSafeHA, f, 0, 1);
        EXPECT_EQ(NSRules::haApply(c.elements(), k.module, k.parameter, k.unit, 0), k.applied)
            << k.parameter << " unit " << k.unit;
    }
}

// ---- the tests and marks on their own

TEST(RecallSafe, SetupFlagsAlwaysProtectSceneFlagsOnlyWithTheMaster) {
    rules_test::Console c;
    // Wraps the call with the setup and scene flags of the inputs, so that the rows below vary
    // only the settings and the category mask.
    auto allowed = [&](int channel, bool useMode, int mask) {
        return NSRules::recallAllowed(c.elements(), channel, M::kSetupRecallSafeIn, M::kSceneRecallSafeIn,
                                      useMode, mask);
    };
    struct Case {
        int master, selective, setupOn, setupMode, sceneOn, sceneMode, mask, allowed;
    };
    // A setup flag blocks its categories whatever the master says; mode 1 blocks all of them.
    // Scene flags count only with the master on: in recall safe a matching category is refused, in
    // selective recall a matching one is required. In the last row the scene selects 0x20 and the
    // setup protects it, and the setup wins.
    const Case cases[] = {
        {0, 0, 0, 1, 1, 1, 0x4, 1},        {0, 0, 1, 1, 0, 1, 0x4, 0},     {0, 0, 1, 0x4, 0, 1, 0x20, 1},
        {1, 0, 0, 1, 1, 0x4, 0x4, 0},      {1, 0, 0, 1, 1, 0x4, 0x20, 1},  {1, 0, 0, 1, 0, 1, 0x4, 1},
        {1, 1, 0, 1, 0, 1, 0x4, 0},        {1, 1, 0, 1, 1, 0x20, 0x20, 1}, {1, 1, 0, 1, 1, 0x20, 0x4, 0},
        {1, 1, 1, 0x20, 1, 0x20, 0x20, 0},
    };
    for (const Case& k : cases) {
        c.set(M::kSceneRecallSafeMaster, 0, 0, k.master);
        c.set(M::kSceneRecallSafeMaster, 0, 1, k.selective);
        c.set(M::kSetupRecallSafeIn, 7, 0, k.setupOn);
        c.set(M::kSetupRecallSafeIn, 7, 1, k.setupMode);
        c.set(M::kSceneRecallSafeIn, 7, 0, k.sceneOn);
        c.set(M::kSceneRecallSafeIn, 7, 1, k.sceneMode);
        EXPECT_EQ(allowed(7, true, k.mask), k.allowed)
            << k.master << k.selective << " setup " << k.setupOn << "/" << k.setupMode << " scene "
            << k.sceneOn << "/" << k.sceneMode << " mask " << k.mask;
    }
}

// A send is judged by the input it leaves and the mix it enters. In recall safe both must allow
// it, so protection on either side is enough to keep it. In selective recall one of the two
// selecting it is enough to recall it.
TEST(RecallSafe, ASendNeedsBothCategoriesInRecallSafeAndEitherInSelectiveRecall) {
    rules_test::Console c;
    // With three parameters per mix, the level to mix index 4 lies 3 * 4 = 12 after the first.
    const int send = P::kInputToMix::kMix1Level + 3 * 4; // to mix 4
    struct Case {
        int selective, inputSafe, mixSafe, recalled;
    };
    for (const Case k : {Case{0, 0, 0, 1}, Case{0, 1, 0, 0}, Case{0, 0, 1, 0}, Case{1, 1, 1, 1},
                         Case{1, 1, 0, 1}, Case{1, 0, 1, 1}, Case{1, 0, 0, 0}}) {
        c.set(M::kSceneRecallSafeMaster, 0, 0, 1);
        c.set(M::kSceneRecallSafeMaster, 0, 1, k.selective);
        c.set(M::kSceneRecallSafeIn, 9, 0, 1);
        // Both channels are on in every row and only their modes change. The send category is 0x80
        // for an input but 0x40 for a mix; 0x2 leaves a channel safe without covering its sends.
        c.set(M::kSceneRecallSafeIn, 9, 1, k.inputSafe ? 0x80 : 0x2);
        c.set(M::kSceneRecallSafeMix, 4, 0, 1);
        c.set(M::kSceneRecallSafeMix, 4, 1, k.mixSafe ? 0x40 : 0x2);
        EXPECT_EQ(NSRules::itemRecallAllowed(c.elements(), M::kInputToMix, send, 9, 1), k.recalled)
            << k.selective << k.inputSafe << k.mixSafe;
    }
}

// The order matters: the exclusions are marked per channel, then aligned across each pair, and
// cleared after the recall. Aligning before marking would find no difference to even out.
TEST(RecallSafe, APairEndsWithTheSameExclusionsAndADifferingFlagOffOnBoth) {
    rules_test::Console c;
    for (int ch : {2, 3}) {
        c.set(M::kInputPair, ch, 0, 1);
        c.set(M::kInputGatePair, ch, 0, 1);
    }
    // Channel 2 alone is setup-safe for its EQ and gate.
    c.set(M::kSetupRecallSafeIn, 2, 0, 1);
    c.set(M::kSetupRecallSafeIn, 2, 1, 0x4 | 0x8);
    NSRules::markSceneRecallExclusions(c.elements());
    EXPECT_TRUE(c.e(M::kInputEQ).valueMark(2, 5));
    // Before the alignment only channel 2 is excluded, since its partner has no safe flag. This
    // makes sure the equal marks checked below come from the alignment.
    EXPECT_FALSE(c.e(M::kInputEQ).valueMark(3, 5));
    THookArgs args{0, 0, 0, 0, nullptr};
    NSRules::alignPairRecallExclusions(c.elements(), kClientAll, &args);
    for (int m : {int(M::kInputEQ), int(M::kInputHPF), int(M::kInputEQLink), int(M::kInputGatePair)})
        for (int p = 0; p < c.e(m).paramCount() && p <= 22; p++)
            EXPECT_EQ(c.e(m).valueMark(2, p), c.e(m).valueMark(3, p)) << m << " parameter " << p;
    EXPECT_TRUE(c.e(M::kInputGatePair).valueMark(3, 0));
    // The gate is safe on channel 2 and not on channel 3, so a recall could leave the two with
    // different settings. The gate pairing is therefore switched off on both, and its mark on
    // channel 3 keeps the recall from switching it on again.
    EXPECT_EQ(c.value(M::kInputGatePair, 2, 0), 0);
    EXPECT_EQ(c.value(M::kInputGatePair, 3, 0), 0);
    NSRules::clearSceneRecallExclusions(c.elements());
    EXPECT_FALSE(c.e(M::kInputEQ).valueMark(2, 5));
}

TEST(RecallSafe, DcaNamesFollowTheMuteMastersNameChannel) {
    rules_test::Console c;
    struct Case {
        int setupDca, setupNames, allowed;
    };
    // A safe DCA keeps its name unless the name channel of the mute master, channel 1, is flagged
    // too; the name is then recalled even though the DCA is safe.
    for (const Case k : {Case{0, 0, 1}, Case{1, 0, 0}, Case{1, 1, 1}}) {
        c.set(M::kSetupRecallSafeDCA, 3, 0, k.setupDca);
        c.set(M::kSetupRecallSafeMuteMaster, 1, 0, k.setupNames);
        EXPECT_EQ(NSRules::dcaNameRecallAllowed(c.elements(), 3), k.allowed) << k.setupDca << k.setupNames;
    }
}

TEST(RecallSafe, TheSceneCopiesItsSafeSettingsToTheSetupOnlyInRecallSafe) {
    rules_test::Console c;
    c.set(M::kSceneRecallSafeIn, 12, 0, 1);
    c.set(M::kSceneRecallSafeIn, 12, 1, 0x20);
    c.set(M::kSceneRecallSafeMaster, 0, 1, 1);
    EXPECT_EQ(NSRules::copySceneRecallSafeToSetup(c.elements()), 0);
    // Channel 11 was never touched, so an equal mode on channel 12 shows that 0x20 was not copied.
    // In selective recall the flags mean what to recall, and copied to the setup they would
    // protect exactly that.
    EXPECT_EQ(c.value(M::kSetupRecallSafeIn, 12, 1), c.value(M::kSetupRecallSafeIn, 11, 1));
    c.set(M::kSceneRecallSafeMaster, 0, 1, 0);
    EXPECT_EQ(NSRules::copySceneRecallSafeToSetup(c.elements()), 1);
    EXPECT_EQ(c.value(M::kSetupRecallSafeIn, 12, 0), 1);
    EXPECT_EQ(c.value(M::kSetupRecallSafeIn, 12, 1), 0x20);
}

// ---- patch destinations

TEST(PatchHooks, EffectDestinationsTakeTheFirstPointInScanOrder) {
    rules_test::Console c;
    // All four modules are emptied first, so that the codes set below are the only ones the scan
    // can find.
    for (int m : {int(M::kPatchInInput), int(M::kPatchInInsertInput), int(M::kPatchOutInsertInput),
                  int(M::kPatchMonitorInsertInput)})
        for (int ch = 0; ch < c.e(m).channelCount(); ch++)
            c.set(m, ch, 0, 0);
    // Code 125 is 121 + 2 * 2, effect index 2, left side. It sits at two points on purpose: input
    // inserts are scanned before output inserts, so the destination must be 65 + 5 and not 121 +
    // 1.
    c.set(M::kPatchOutInsertInput, 1, 0, 125); // effect 3, left
    c.set(M::kPatchInInsertInput, 5, 0, 125);
    c.set(M::kPatchInInput, 3, 0, 124);        // effect 2, right
    // Input inserts have destinations only up to channel 55, which is code 120. Channel 60 lies
    // beyond them, so the output that holds 121, effect index 0, left, stays without a
    // destination.
    c.set(M::kPatchInInsertInput, 60, 0, 121); // an effect return's insert: no destination
    NSRules::updateEffectDestinations(c.elements());
    EXPECT_EQ(c.value(M::kBackupEffectDst, 2, 0), 65 + 5);
    EXPECT_EQ(c.value(M::kBackupEffectDst, 1, 1), 1 + 3);
    EXPECT_EQ(c.value(M::kBackupEffectDst, 0, 0), 0);
}

TEST(SceneHooks, StoringTheLastSceneEndsItsEditUndo) {
    rules_test::Console c;
    CLibraryBase& scenes = *c.library(kScenes);
    // 500 is the last scene entry and 499 the one before it, which shows that an ordinary store
    // leaves the edit undo as it was.
    for (const int entry : {499, 500}) {
        // The status is set again in each round, so neither case depends on what the previous
        // store left.
        c.set(M::kBackupLibrary, 0, P::kBackupLibrary::kLibEditUndoStatus, 1);
        ASSERT_EQ(scenes.storeEntry(0, 0, std::uint16_t(entry), kClientAll), kErrNone);
        EXPECT_EQ(c.value(M::kBackupLibrary, 0, P::kBackupLibrary::kLibEditUndoStatus), entry == 500 ? 0 : 1)
            << entry;
    }
}

} // namespace

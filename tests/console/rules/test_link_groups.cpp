// Pair and link-group operations and the shared channel-state operations.
#include "RulesTestSupport.h"

#include "console/model/ChannelHelpers.h"
#include "console/rules/ChannelState.h"
#include "console/rules/LinkGroups.h"

#include <array>
#include <map>
#include <utility>

using namespace rules_test;
using namespace NSRules;

namespace {
// Works out the expected on state with channelActive inside an image access scope that ends on
// return, and turns it into 0 or 1 so that it compares directly with a stored value.
int channelActiveFor(Console& c, int onModule, int channel) {
    ScopedImageAccess live(c.elements(), true);
    return channelActive(c.elements(), onModule, channel) ? 1 : 0;
}
} // namespace

TEST(LinkGroups, TheTableHoldsElevenDescriptorsOfThirteenWords) {
    // The size pins the layout as well as the number of entries: 11 * 13 * 4 = 572 bytes. Adding a
    // field or a descriptor changes it.
    EXPECT_EQ(sizeof(gLinkGroupTable), 11u * 13u * 4u);
    // The module arrays of a descriptor run in parallel, one index per channel family. For this
    // group index 0 is stereo, 1 is mix and 2 is matrix, and a different array is probed at each
    // index.
    const TLinkGroupDesc& stereoEq = gLinkGroupTable[kLinkStereoEQ];
    EXPECT_EQ(stereoEq.familyCount, 3u);
    EXPECT_EQ(stereoEq.linkModule[0], unsigned(M::kStereoEQLink));
    EXPECT_EQ(stereoEq.targetModule[1], unsigned(M::kMixEQ));
    EXPECT_EQ(stereoEq.pairModule[2], unsigned(M::kMatrixPair));
    EXPECT_EQ(gLinkGroupTable[kLinkPEQRack].targetModule[0], unsigned(M::kPEQ));
    EXPECT_EQ(gLinkGroupTable[kLinkInputHPF].pairModule[0], unsigned(M::kInputPair));
}

TEST(LinkGroups, APairCarriesAChangeIntoTheOtherGroupOnce) {
    Console c;
    // Mixes 1 and 2 paired, in dynamics groups 1 and 3; both groups enabled.
    c.set(M::kSceneOutputLink, 0, P::kSceneOutputLink::kLinkEnableComp, 0b101);
    // The enable mask has one bit per group, group 1 at bit 0, so 0b101 enables groups 1 and 3.
    // Mix channels 0 and 1 are the pair that joins the two groups.
    c.set(M::kMixCompPair, 0, 0, 1);
    c.set(M::kMixCompPair, 1, 0, 1);
    c.set(M::kMixCompLink, 0, 0, 1);
    c.set(M::kMixCompLink, 1, 0, 3);
    c.set(M::kMixCompLink, 4, 0, 1);
    c.set(M::kMixCompLink, 7, 0, 3);
    c.set(M::kMatrixCompLink, 2, 0, 1);
    c.set(M::kStereoCompLink, 0, 0, 1);
    // Mix channel 9 is the control: its group 2 is neither enabled nor joined to the others by a
    // pair.
    c.set(M::kMixCompLink, 9, 0, 2);
    events().clear();
    // The change starts at mix channel 4 in group 1. It reaches channel 0 through the group,
    // channel 1 through the pair, and channel 7 through channel 1's group 3. Matrix 2 and stereo 0
    // follow as members of group 1.
    const TParamRef ref{M::kMixComp, 4, P::kMixComp::kCompRatio, 9};
    linkOrPair(c.elements(), &ref, kClientAll, gLinkGroupTable[kLinkMixDynamics], M::kMixCompPair, 0);
    const std::pair<int, int> members[] = {{M::kMixComp, 0}, {M::kMixComp, 1},    {M::kMixComp, 4},
                                           {M::kMixComp, 7}, {M::kMatrixComp, 2}, {M::kStereoComp, 0}};
    for (const auto& m : members)
        EXPECT_EQ(c.value(m.first, m.second, P::kMixComp::kCompRatio), 9) << m.first << "/" << m.second;
    EXPECT_NE(c.value(M::kMixComp, 9, P::kMixComp::kCompRatio), 9) << "group 2 is not reached";
    // Groups and pairs can lead back to a channel that was already reached. Counting the stores
    // for each target shows that the spread stops there: six targets, the starting channel among
    // them, with one store each.
    std::map<std::pair<int, int>, int> stores;
    for (const Event& e : eventsOf(kEventValueStored))
        stores[{e.v[1], e.v[3]}]++;
    EXPECT_EQ(stores.size(), 6u);
    for (const auto& s : stores)
        EXPECT_EQ(s.second, 1);
}

TEST(LinkGroups, ADisabledGroupOnlyFollowsThePair) {
    Console c;
    // Channels 2 and 6 share group 2, whose enable bit is not set yet, and channel 2 is also
    // paired with channel 3. The first call may therefore reach channel 3 but not channel 6.
    c.set(M::kMixCompLink, 2, 0, 2);
    c.set(M::kMixCompLink, 6, 0, 2);
    c.set(M::kMixCompPair, 2, 0, 1);
    const TParamRef ref{M::kMixComp, 2, P::kMixComp::kCompGain, 40};
    linkOrPair(c.elements(), &ref, kClientAll, gLinkGroupTable[kLinkMixDynamics], M::kMixCompPair, 0);
    EXPECT_EQ(c.value(M::kMixComp, 3, P::kMixComp::kCompGain), 40);
    EXPECT_NE(c.value(M::kMixComp, 6, P::kMixComp::kCompGain), 40);
    // Group 2 is bit 1 of the mask. The same change is sent again, and channel 6 must now receive
    // it although channel 3 already holds the value.
    c.set(M::kSceneOutputLink, 0, P::kSceneOutputLink::kLinkEnableComp, 0b10);
    linkOrPair(c.elements(), &ref, kClientAll, gLinkGroupTable[kLinkMixDynamics], M::kMixCompPair, 0);
    EXPECT_EQ(c.value(M::kMixComp, 6, P::kMixComp::kCompGain), 40);
}

TEST(LinkGroups, AJoiningChannelTakesOverTheFirstMembersSettings) {
    Console c;
    // The only member of group 3 is a mix, while the joining channel is a matrix, so the search
    // for a first member has to look beyond the joining channel's own family.
    c.set(M::kMixCompLink, 5, 0, 3);
    c.set(M::kMixComp, 5, P::kMixComp::kCompGain, 77);
    c.set(M::kMixComp, 5, P::kMixComp::kCompType, 2);
    // The value of this reference is the group being joined. The link parameter itself is never
    // stored here, so joinLinkGroup has to take the group from the reference.
    const TParamRef join{M::kMatrixCompLink, 1, 0, 3};
    joinLinkGroup(c.elements(), &join, kClientAll, gLinkGroupTable[kLinkMatrixDynamics]);
    EXPECT_EQ(c.value(M::kMatrixComp, 1, P::kMatrixComp::kCompGain), 77);
    EXPECT_EQ(c.value(M::kMatrixComp, 1, P::kMatrixComp::kCompType), 2);
    // Group 5 has no other member to copy from, so the joining channel keeps its own settings.
    const TParamRef alone{M::kMatrixCompLink, 2, 0, 5};
    joinLinkGroup(c.elements(), &alone, kClientAll, gLinkGroupTable[kLinkMatrixDynamics]);
    EXPECT_NE(c.value(M::kMatrixComp, 2, P::kMatrixComp::kCompGain), 77);
}

TEST(LinkGroups, PartnerAndMatrixPairCopies) {
    Console c;
    // Channel kind 0 never follows a pair.
    c.set(M::kMixPair, 0, 0, 1);
    // In this module the channel is the source mix and the element is the matrix it feeds, so the
    // reference means mix 0 into matrix 2 at level 500.
    const TParamRef level{M::kMixToMatrixLevel, 0, 2, 500};
    EXPECT_FALSE(copyToPartnerIfLinked(c.elements(), &level, kClientAll, M::kMixPair, 0));
    // Levels towards a matrix pair reach both matrices; a paired source's partner only when the
    // matrices are paired.
    c.set(M::kMatrixPair, 2, 0, 1);
    // With mixes 0 and 1 paired and matrices 2 and 3 paired, one level stands for four crossings.
    // The call fills in the other three: (0,3), (1,2) and (1,3).
    copyToMatrixPair(c.elements(), &level, kClientAll, M::kMixPair);
    EXPECT_EQ(c.value(M::kMixToMatrixLevel, 0, 3), 500);
    EXPECT_EQ(c.value(M::kMixToMatrixLevel, 1, 2), 500);
    EXPECT_EQ(c.value(M::kMixToMatrixLevel, 1, 3), 500);
    // Matrix 4 is not paired, so the level stays with mix 0 even though that mix has a partner.
    const TParamRef unpaired{M::kMixToMatrixLevel, 0, 4, 300};
    copyToMatrixPair(c.elements(), &unpaired, kClientAll, M::kMixPair);
    EXPECT_NE(c.value(M::kMixToMatrixLevel, 1, 4), 300);
    // A strip parameter follows its pair switch.
    c.set(M::kMixCompPair, 4, 0, 1);
    const TParamRef gain{M::kMixComp, 4, P::kMixComp::kCompGain, 12};
    // The result tells whether a copy was made. The first call stores 12 in channel 5 and returns
    // true; the second finds 12 already there and returns false.
    EXPECT_TRUE(copyToPartnerIfLinked(c.elements(), &gain, kClientAll, M::kMixCompPair, 0));
    EXPECT_EQ(c.value(M::kMixComp, 5, P::kMixComp::kCompGain), 12);
    EXPECT_FALSE(copyToPartnerIfLinked(c.elements(), &gain, kClientAll, M::kMixCompPair, 0))
        << "already held";
}

TEST(ChannelState, TrackingRecallOffsetInTenthsOfADecibel) {
    Console c;
    ASSERT_EQ(c.memory->userData(), 0u) << "a memory without a fader law";
    // The reference carries the new fader position, 1023. The position kept for tracking is 823,
    // and the offset between the two goes into element 1 of the tracking recall module.
    const TParamRef fader{M::kInputFader, 2, 0, 1023};
    c.set(M::kSetupTrackingRecallIn, 2, 0, 1);
    c.set(M::kBackupTrackingInputFader, 2, 0, 823);
    trackingRecallOffset(c.elements(), &fader, kClientAll, M::kInputPair, M::kSetupTrackingRecallIn,
                         M::kBackupTrackingInputFader);
    EXPECT_EQ(c.value(M::kSetupTrackingRecallIn, 2, 1), 0) << "no law: nothing";

    std::array<std::int16_t, 1024> law{};
    // The law gives a level in hundredths of a decibel for each fader position. Position 823 is 0,
    // each step above it adds 5 and each step below it takes off 10, while position 0 holds the
    // lowest value the type can store.
    law[0] = -32768;
    for (int p = 1; p < 1024; p++)
        law[std::size_t(p)] = std::int16_t(p <= 823 ? (p - 823) * 10 : (p - 823) * 5);
    // Only the address of the table is handed over, so the array has to outlive each call that
    // reads it. The user data is set back to 0 at the end of the test, before the array goes away.
    c.memory->setUserData(reinterpret_cast<std::uintptr_t>(law.data()));
    trackingRecallOffset(c.elements(), &fader, kClientAll, M::kInputPair, M::kSetupTrackingRecallIn,
                         M::kBackupTrackingInputFader);
    // Position 1023 gives (1023 - 823) * 5 = 1000 hundredths against 0 at the tracking position,
    // which is 100 tenths.
    EXPECT_EQ(c.value(M::kSetupTrackingRecallIn, 2, 1), 100);
    const TParamRef down{M::kInputFader, 2, 0, 0};
    trackingRecallOffset(c.elements(), &down, kClientAll, M::kInputPair, M::kSetupTrackingRecallIn,
                         M::kBackupTrackingInputFader);
    // The bottom position would give about -3276 tenths, so the result shows the lower limit of
    // -150.
    EXPECT_EQ(c.value(M::kSetupTrackingRecallIn, 2, 1), -150);
    // With both positions at the bottom the two levels are equal, so the offset is 0 and the limit
    // plays no part.
    c.set(M::kBackupTrackingInputFader, 2, 0, 0);
    trackingRecallOffset(c.elements(), &down, kClientAll, M::kInputPair, M::kSetupTrackingRecallIn,
                         M::kBackupTrackingInputFader);
    EXPECT_EQ(c.value(M::kSetupTrackingRecallIn, 2, 1), 0);
    // A stored tracking position beyond the law changes nothing.
    c.set(M::kBackupTrackingInputFader, 2, 0, 5000);
    // The 7 is a marker. Position 5000 has no entry among the 1024 of the law, so the call must
    // return without reading the table or touching the offset.
    c.set(M::kSetupTrackingRecallIn, 2, 1, 7);
    trackingRecallOffset(c.elements(), &fader, kClientAll, M::kInputPair, M::kSetupTrackingRecallIn,
                         M::kBackupTrackingInputFader);
    EXPECT_EQ(c.value(M::kSetupTrackingRecallIn, 2, 1), 7);
    c.memory->setUserData(0);
}

TEST(ChannelState, RecallSafeCountersFollowModeBits) {
    Console c;
    // A paired input: both channels change, the counters by 2.
    c.set(M::kSetupRecallSafeIn, 4, 1, 3);
    // Mode 3 has bits 0 and 1 set. The recount that follows gives the counters a known starting
    // point for the differences checked below.
    c.set(M::kSetupRecallSafeIn, 5, 1, 3);
    fixupSetupRecallSafeCounts(c.elements());
    const int one = c.value(M::kBackupNumRecallSafe, 1, 0), two = c.value(M::kBackupNumRecallSafe, 2, 0),
              three = c.value(M::kBackupNumRecallSafe, 3, 0);
    // Going from mode 3 to mode 6 drops bit 0, keeps bit 1 and adds bit 2, so counters 1, 2 and 3
    // move by -2, 0 and +2. The stored mode must still be the old one during the call, because the
    // change is found by comparing it with the new value in the reference.
    const TParamRef mode{M::kSetupRecallSafeIn, 4, 1, 6};
    countRecallSafeChange(c.elements(), &mode, kClientAll, 2, M::kBackupNumRecallSafe, 0, 9,
                          gInputRecallSafeBits);
    EXPECT_EQ(c.value(M::kBackupNumRecallSafe, 1, 0), one - 2);
    EXPECT_EQ(c.value(M::kBackupNumRecallSafe, 2, 0), two);
    EXPECT_EQ(c.value(M::kBackupNumRecallSafe, 3, 0), three + 2);
    // The recount from scratch agrees with the counted change; every other input keeps its default
    // mode, the whole channel.
    EXPECT_EQ(c.value(M::kBackupNumRecallSafe, 1, 0), c.e(M::kSetupRecallSafeIn).channelCount() - 2);
    // The new mode is stored only now, for both channels of the pair, so that the recount can be
    // held against the counters changed step by step.
    c.set(M::kSetupRecallSafeIn, 4, 1, 6);
    c.set(M::kSetupRecallSafeIn, 5, 1, 6);
    fixupSetupRecallSafeCounts(c.elements());
    EXPECT_EQ(c.value(M::kBackupNumRecallSafe, 3, 0), three + 2);
    EXPECT_EQ(c.value(M::kBackupNumRecallSafe, 8, 0), 0);
}

TEST(ChannelState, HeadAmpGainsRoundToTheNearestStep) {
    Console c;
    namespace H = P::kHX716;
    // Type 2 has a step of 6, and a gain halfway between two steps goes up: 45 becomes 48, while
    // 44 becomes 42. A gain already on a step, such as 72, stays.
    const struct { int gain, expected; } cases[] = {{45, 48}, {44, 42}, {72, 72}, {67, 66}, {71, 72}};
    for (const auto& k : cases) {
        c.set(M::kHX716, 3, H::kHX716Gain1, k.gain);
        // The new type is passed in the reference and not stored first, so the rounding has to go
        // by the reference.
        const TParamRef type2{M::kHX716, 3, H::kHX716Type, 2};
        roundHx716Gains(c.elements(), &type2, kClientAll);
        EXPECT_EQ(c.value(M::kHX716, 3, H::kHX716Gain1), k.expected) << k.gain;
    }
    c.set(M::kHX716, 3, H::kHX716Gain2, 45);
    // Type 1 does not use the step of 6, so 45 stays as it is.
    const TParamRef type1{M::kHX716, 3, H::kHX716Type, 1};
    roundHx716Gains(c.elements(), &type1, kClientAll);
    EXPECT_EQ(c.value(M::kHX716, 3, H::kHX716Gain2), 45);
}

TEST(ChannelState, PatchUseCountsAndTheirReruns) {
    Console c;
    c.set(M::kPatchInInput, 0, 0, 7);
    c.set(M::kPatchInInput, 1, 0, 7);
    c.set(M::kPatchInEffectSrc, 0, 0, 30); // counts as 98
    c.set(M::kPatchOutGEQSrc, 0, 0, 60);   // counts as 152
    // Nothing has been counted up to here, because set runs no handler. The rerun has to build the
    // counts from the stored patch: two inputs on source 7, and one output source each at 30 + 68
    // = 98 and 60 + 92 = 152.
    EXPECT_EQ(rerunCascadeFixups(c.elements()), 1);
    EXPECT_EQ(c.value(M::kBackupPatchAssignIn, 7, 0), 2);
    EXPECT_EQ(c.value(M::kBackupPatchAssignOut, 98, 0), 1);
    EXPECT_EQ(c.value(M::kBackupPatchAssignOut, 152, 0), 1);
    // No rerun during a patch recall or a cascade memory sync.
    c.set(M::kPatchInInput, 2, 0, 7);
    {
        RecallScope recall(c, kLibInputPatch);
        rerunCascadeFixups(c.elements());
    }
    EXPECT_EQ(c.value(M::kBackupPatchAssignIn, 7, 0), 2);
    c.set(M::kSetupDIOCascade, 0, P::kSetupDIOCascade::kDIOMemSyncStatus, 1);
    rerunCascadeFixups(c.elements());
    EXPECT_EQ(c.value(M::kBackupPatchAssignIn, 7, 0), 2);
    c.set(M::kSetupDIOCascade, 0, P::kSetupDIOCascade::kDIOMemSyncStatus, 0);
    {
        // This variant also holds back while the silent write switch is on. Once the scope has
        // closed, the same call counts the third use.
        ScopedUnlockedSilentWritesSwitch internal(c.elements(), true);
        rerunCascadeFixupsUnlessInternal(c.elements());
    }
    EXPECT_EQ(c.value(M::kBackupPatchAssignIn, 7, 0), 2);
    rerunCascadeFixupsUnlessInternal(c.elements());
    EXPECT_EQ(c.value(M::kBackupPatchAssignIn, 7, 0), 3);
}

TEST(ChannelState, InsertPointsOfThePatchModules) {
    // The output insert channels are split over three families: 0 to 23 are mixes, matrices start
    // at 24, and channel 35 is stereo channel 3. The rack source code is the channel plus 1 for
    // inputs, plus 57 for outputs and plus 93 for monitors, so channel 24 gives 81. The last field
    // names the rack source module of the opposite side.
    const struct {
        int module, channel;
        TInsertPointInfo info;
    } cases[] = {
        {M::kPatchInInsertInput, 5, {M::kInputInsert, 5, M::kPatchInGEQSrc, 6, M::kPatchOutGEQSrc}},
        {M::kPatchOutInsertInput, 23, {M::kMixInsert, 23, M::kPatchOutGEQSrc, 80, M::kPatchInGEQSrc}},
        {M::kPatchOutInsertInput, 24, {M::kMatrixInsert, 0, M::kPatchOutGEQSrc, 81, M::kPatchInGEQSrc}},
        {M::kPatchOutInsertInput, 35, {M::kStereoInsert, 3, M::kPatchOutGEQSrc, 92, M::kPatchInGEQSrc}},
        {M::kPatchMonitorInsertInput,
         2,
         {M::kSetupMonitorInsert, 2, M::kPatchOutGEQSrc, 95, M::kPatchInGEQSrc}},
        {M::kPatchInInput, 1, {0, 0, 0, 0, 0}},
    };
    for (const auto& k : cases) {
        // The fields start at -1, so one that insertPointOfPatch leaves unwritten shows up. A
        // module without inserts must set all five to 0.
        TInsertPointInfo info{-1, -1, -1, -1, -1};
        insertPointOfPatch(k.module, k.channel, &info);
        EXPECT_EQ(info.insertModule, k.info.insertModule);
        EXPECT_EQ(info.insertChannel, k.info.insertChannel);
        EXPECT_EQ(info.geqSourceModule, k.info.geqSourceModule);
        EXPECT_EQ(info.geqSourceCode, k.info.geqSourceCode);
        EXPECT_EQ(info.otherGeqSourceModule, k.info.otherGeqSourceModule);
    }
}

TEST(ChannelState, ActiveOnStatesAndCueRelease) {
    Console c;
    c.set(M::kInputOn, 3, 0, 1);
    // The active state is deliberately left out of step with the on switch. The solo value is then
    // flipped, whatever it was, so the write is a real change and its handler has to work the
    // active state out again.
    c.set(M::kBackupActiveInputOn, 3, 0, 0);
    EXPECT_EQ(c.write(M::kBackupSolo, 0, 0, c.value(M::kBackupSolo, 0, 0) == 0 ? 1 : 0), 0);
    EXPECT_EQ(c.value(M::kBackupActiveInputOn, 3, 0), channelActiveFor(c, M::kInputOn, 3));

    // A fader raised from its lowest position releases the channel's cue.
    c.set(M::kSetupCue, 0, P::kSetupCue::kFaderCueRelease, 1);
    c.set(M::kSetupCueMix, 2, 0, 1);
    // The upward move also stores the new position in the backup fader. The backup therefore
    // stands at 1 when the second call moves the fader down to 0, and a move in that direction
    // must leave the cue on.
    const TParamRef up{M::kMixFader, 2, 0, 1};
    faderFollowUp(c.elements(), &up, kClientAll, M::kMixPair, M::kSetupCueMix, M::kBackupMixFader);
    EXPECT_EQ(c.value(M::kSetupCueMix, 2, 0), 0);
    EXPECT_EQ(c.value(M::kBackupMixFader, 2, 0), 1);
    c.set(M::kSetupCueMix, 2, 0, 1);
    const TParamRef down{M::kMixFader, 2, 0, 0};
    faderFollowUp(c.elements(), &down, kClientAll, M::kMixPair, M::kSetupCueMix, M::kBackupMixFader);
    EXPECT_EQ(c.value(M::kSetupCueMix, 2, 0), 1);
}

namespace {

// The use counts as a count channel by channel of every patch point gives them.
std::pair<std::vector<int>, std::vector<int>> countedByHand(Console& c) {
    // Each list has one counter per source code. Code 0, a point with no source, is counted like
    // the others, and values outside 0 to 255 are passed over so that they cannot index beyond the
    // list.
    std::vector<int> in(256, 0), out(256, 0);
    // Walks each element and channel of an output source module and turns the value read into its
    // place in the count list through the code function.
    auto count = [&](std::vector<int>& uses, int module, int (*code)(int)) {
        for (int p = 0; p < c.e(module).paramCount(); p++)
            for (int ch = 0; ch < c.e(module).channelCount(); ch++) {
                const int v = code(readValue(c.elements(), module, ch, p));
                if (v >= 0 && v <= 255)
                    uses[std::size_t(v)]++;
            }
    };
    auto asIs = [](int v) { return v; };
    for (int m :
         {M::kPatchInInput, M::kPatchInInsertInput, M::kPatchOutInsertInput, M::kPatchMonitorInsertInput}) {
        for (int ch = 0; ch < c.e(m).channelCount(); ch++) {
            // The values come through readValue, so a patch replaced by virtual soundcheck is
            // counted under the source it shows. These modules are counted at element 0 only.
            const int v = readValue(c.elements(), m, ch, 0);
            if (v >= 0 && v <= 255)
                in[std::size_t(v)]++;
        }
    }
    for (int m : {M::kPatchInSlotOutSrc, M::kPatchInD2trSrc, M::kPatchInOMNIOutSrc, M::kPatchOutOMNIOutSrc,
                  M::kPatchOutSlotOutSrc, M::kPatchOutD2trSrc})
        count(out, m, asIs);
    // Effect sources up to 24 keep their number, and higher ones are shifted by 68, so 24 stays 24
    // and 30 counts as 98.
    for (int m : {M::kPatchInEffectSrc, M::kPatchOutEffectSrc})
        count(out, m, [](int v) { return v > 24 ? v + 68 : v; });
    // Rack sources are shifted by 92, except 0, which has to stay 0 to go on meaning no source.
    for (int m : {M::kPatchInGEQSrc, M::kPatchOutGEQSrc})
        count(out, m, [](int v) { return v != 0 ? v + 92 : v; });
    // As the count module stores them (a byte holds a count modulo 256).
    auto held = [&](int module, const std::vector<int>& uses) {
        const int bytes = c.e(module).storageSize(0);
        // The mask imitates the width of the stored count: in one byte, 256 uses would read as 0.
        // The mask of -1 leaves wider counts untouched.
        const int mask = bytes == 1 ? 0xFF : bytes == 2 ? 0xFFFF : -1;
        std::vector<int> v;
        for (int ch = 0; ch < c.e(module).channelCount() && ch < 256; ch++)
            v.push_back(uses[std::size_t(ch)] & mask);
        return v;
    };
    return {held(M::kBackupPatchAssignIn, in), held(M::kBackupPatchAssignOut, out)};
}

// Cuts the counts read from the module down to the length of the hand count, which ends at 256
// channels. The first list must be at least as long as the second.
std::vector<int> firstChannels(const std::vector<int>& values, const std::vector<int>& like) {
    return std::vector<int>(values.begin(), values.begin() + std::ptrdiff_t(like.size()));
}

} // namespace

// Holds the two recount functions against a plain count written independently of them. Each case
// prepares a fresh console with a lambda that captures nothing, which is what lets it be stored as
// a function pointer.
TEST(ChannelState, UseCountsEqualACountChannelByChannel) {
    struct Case {
        const char* name;
        void (*setup)(Console&);
    } cases[] = {
        {"stored patches",
         [](Console& c) {
             c.set(M::kPatchInInput, 0, 0, 7);
             c.set(M::kPatchInInput, 1, 0, 7);
             c.set(M::kPatchInInsertInput, 3, 0, 7);
             c.set(M::kPatchInEffectSrc, 0, 0, 30);
             c.set(M::kPatchInEffectSrc, 1, 1, 12);
             c.set(M::kPatchOutGEQSrc, 0, 0, 60);
             c.set(M::kPatchOutD2trSrc, 0, 0, 5);
         }},
        {"virtual soundcheck substitutes the input patches",
         [](Console& c) {
             // Sources 7 and 8 are both replaced by 40, so the counts must show two uses of 40.
             // The switch goes through write, so that its handler runs with the table already
             // filled.
             c.set(M::kPatchInInput, 0, 0, 7);
             c.set(M::kPatchInInput, 1, 0, 8);
             c.set(M::kSetupVSCTable, 7, P::kSetupVSCTable::kVSCTable, 40);
             c.set(M::kSetupVSCTable, 8, P::kSetupVSCTable::kVSCTable, 40);
             c.write(M::kSetupVSCOn, 0, 0, 1);
         }},
        {"scene preview",
         [](Console& c) {
             // One input is patched before the preview is switched on and one after it, and the
             // recount must agree with the values read in that state.
             c.set(M::kPatchInInput, 4, 0, 9);
             c.set(M::kBackupKeySelect, 0, P::kBackupKeySelect::kKeySelectPreview, 1);
             c.set(M::kPatchInInput, 5, 0, 9);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Console c;
        k.setup(c);
        // The hand count is taken before the recounts and only reads, so it cannot pick up their
        // results.
        const auto expected = countedByHand(c);
        fixupInputPatchUseCounts(c.elements());
        fixupOutputSourceUseCounts(c.elements());
        const auto [in, out] = useCounts(c);
        EXPECT_EQ(firstChannels(in, expected.first), expected.first);
        EXPECT_EQ(firstChannels(out, expected.second), expected.second);
        // A recount that finds the counts as they stand stores and marks nothing.
        for (int m : {M::kBackupPatchAssignIn, M::kBackupPatchAssignOut})
            c.e(m).clearAllDirty(kClientAll);
        // The marks and events of the first recount are cleared, so what remains afterwards comes
        // from the second one alone.
        events().clear();
        fixupInputPatchUseCounts(c.elements());
        fixupOutputSourceUseCounts(c.elements());
        EXPECT_TRUE(eventsOf(kEventValueStored).empty());
        for (int m : {M::kBackupPatchAssignIn, M::kBackupPatchAssignOut})
            EXPECT_FALSE(c.e(m).isDirtyAny(kClientAll)) << m;
    }
}

// Writes the same values into two fresh consoles, channel by channel in one and as a single column
// in the other, then compares the stored values, the change marks and the events in their order.
TEST(RuleFrame, AColumnWriteStoresAndMarksAsChannelWritesDo) {
    struct Case {
        const char* name;
        int module, element;
        bool vscOn;
    } cases[] = {
        {"counts", M::kBackupPatchAssignIn, 0, false},
        {"effect sources", M::kPatchOutEffectSrc, 1, false},
        {"a substituted patch", M::kPatchInInput, 0, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Console byChannel, byColumn;
        const int channels = byChannel.e(k.module).channelCount();
        std::vector<int> values;
        for (int ch = 0; ch < channels; ch++) {
            // Every third channel takes the value it holds; others change, some past what u8 holds.
            const int held = byChannel.value(k.module, ch, k.element);
            // Channel 1 gets its held value plus 5, below 100, and channel 2 gets 258, which does
            // not fit in one byte. Both ways of writing must treat such a value alike.
            values.push_back(ch % 3 == 0 ? held : ch % 3 == 1 ? (held + 5) % 100 : 256 + ch);
        }
        // The column call has to stop at the count it is given, and the untouched last channel
        // shows whether it does.
        const int count = channels - 1; // the last channel is left alone
        std::vector<std::vector<Event>> seen;
        for (Console* c : {&byChannel, &byColumn}) {
            // The substitution is switched on before the marks and events are cleared, so the
            // switch leaves no trace in the comparison.
            if (k.vscOn)
                c->write(M::kSetupVSCOn, 0, 0, 1);
            c->e(k.module).clearAllDirty(kClientAll);
            events().clear();
            if (c == &byChannel)
                for (int ch = 0; ch < count; ch++)
                    writeAndMark(c->elements(), k.module, ch, k.element, values[std::size_t(ch)], 6);
            else
                writeColumnAndMark(c->elements(), k.module, k.element, values.data(), count, 6);
            // The event list is shared and cleared for the next console, so a copy is kept: index
            // 0 for the channel writes, index 1 for the column write.
            seen.push_back(events());
        }
        EXPECT_EQ(moduleValues(byColumn, k.module), moduleValues(byChannel, k.module));
        // The last channel is included, so a mark set beyond the written range is found. The mask
        // 6 passed above consists of sets 2 and 4, and testing 1 and 8 as well covers the sets
        // outside it.
        for (int ch = 0; ch < channels; ch++)
            for (std::uint32_t set : {1u, 2u, 4u, 8u})
                EXPECT_EQ(byColumn.e(k.module).testDirty(ch, k.element, set, false),
                          byChannel.e(k.module).testDirty(ch, k.element, set, false))
                    << "channel " << ch << ", set " << set;
        // The sizes must match before the loop, because it indexes both lists by the length of the
        // first.
        ASSERT_EQ(seen[1].size(), seen[0].size());
        for (std::size_t i = 0; i < seen[0].size(); i++) {
            EXPECT_EQ(seen[1][i].event, seen[0][i].event) << i;
            EXPECT_EQ(std::vector<int>(seen[1][i].v, seen[1][i].v + 5),
                      std::vector<int>(seen[0][i].v, seen[0][i].v + 5))
                << i;
        }
    }
}

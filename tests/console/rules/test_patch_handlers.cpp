// The change handlers of the patch sources, effect destinations, effects, GEQ racks and the
// converter, written through the checked write path of the built memory.
#include <algorithm>
#include "RulesTestSupport.h"

#include "console/model/MemoryResult.h"
#include "console/rules/ChannelState.h"
#include "console/rules/PatchHandlers.h"

#include <vector>

using namespace rules_test;

namespace {

// The patch use counts equal a full recount from the stored patch.
void expectUseCountsRecounted(Console& c) {
    const auto [in, out] = useCounts(c);
    // The counts kept by the handlers are compared with counts derived anew from the patch, so a
    // change that misses either the source it removes or the source it adds shows up here.
    const auto [recountedIn, recountedOut] = recountedUseCounts(c);
    EXPECT_EQ(in, recountedIn);
    EXPECT_EQ(out, recountedOut);
}

} // namespace

// An effect output's code at a patch point is 121 + 2 * effect + side, so output 1/1 is 121 + 2 +
// 1 = 124. Its destination is numbered from 1 across the patch modules: 70 is input insert 70 - 65
// = 5. Writing a destination must change three things together: the point, the previous owner's
// destination and the use counts.
TEST(PatchHandlers, EffectOutputsOwnTheirDestination) {
    Console c;
    c.set(M::kBackupEffectDst, 0, 0, 70); // another output already routed to 70
    EXPECT_EQ(c.write(M::kBackupEffectDst, 1, 1, 70), 0);
    EXPECT_EQ(c.value(M::kPatchInInsertInput, 5, 0), 124);
    EXPECT_EQ(c.value(M::kBackupEffectDst, 0, 0), 0) << "one effect output a destination";
    EXPECT_EQ(c.value(M::kBackupEffectDst, 1, 1), 70);
    expectUseCountsRecounted(c);

    // The point is patched to an ordinary source since; a stray point still holds the output.
    c.set(M::kPatchInInsertInput, 5, 0, 10);
    c.set(M::kPatchInInput, 7, 0, 10);
    // This point is not the recorded destination of the output, so the handler can only find it by
    // looking for code 124. A handler that cleared just the old destination would leave it behind.
    c.set(M::kPatchOutInsertInput, 2, 0, 124);
    EXPECT_EQ(c.write(M::kBackupEffectDst, 1, 1, 71), 0);
    EXPECT_EQ(c.value(M::kPatchInInsertInput, 5, 0), 10) << "the other source stays";
    EXPECT_EQ(c.value(M::kPatchInInput, 7, 0), 10) << "and stays everywhere";
    EXPECT_EQ(c.value(M::kPatchOutInsertInput, 2, 0), 0) << "the output's own code is cleared";
    // Destination 71 is input insert 71 - 65 = 6.
    EXPECT_EQ(c.value(M::kPatchInInsertInput, 6, 0), 124);
    expectUseCountsRecounted(c);
}

// Destinations run through four modules without gaps: 1 to 64 are the inputs, 65 to 120 the input
// inserts, 121 to 156 the output inserts and 157 to 159 the monitor inserts. The channel is the
// code less the first code of its range, so 156 gives 156 - 121 = 35.
TEST(PatchHandlers, EffectDestinationCodesDecode) {
    struct Case {
        int code, module, channel;
    };
    // Both ends of each range are listed, since a wrong boundary would move a code into the
    // neighbouring module.
    const Case cases[] = {{1, M::kPatchInInput, 0},
                          {64, M::kPatchInInput, 63},
                          {65, M::kPatchInInsertInput, 0},
                          {120, M::kPatchInInsertInput, 55},
                          {121, M::kPatchOutInsertInput, 0},
                          {156, M::kPatchOutInsertInput, 35},
                          {157, M::kPatchMonitorInsertInput, 0},
                          {159, M::kPatchMonitorInsertInput, 2}};
    for (const Case& k : cases) {
        // Neither -1 is a result the cases expect, so a split that returns true without filling
        // its outputs still fails.
        int channel = -1, moduleNumber = -1;
        EXPECT_TRUE(NSRules::splitEffectDestination(k.code, &channel, &moduleNumber)) << k.code;
        EXPECT_EQ(moduleNumber, k.module) << k.code;
        EXPECT_EQ(channel, k.channel) << k.code;
    }
    int channel = 0, moduleNumber = 0;
    // Both neighbours of the valid range are refused: 0, which stands for no destination, and 160,
    // one past the last monitor insert.
    EXPECT_FALSE(NSRules::splitEffectDestination(0, &channel, &moduleNumber));
    EXPECT_FALSE(NSRules::splitEffectDestination(160, &channel, &moduleNumber));
}

// An effect input has a source field in the input patch and one in the output patch, and
// kBackupEffectSrc holds the one in effect. A source written on one side empties the other and
// becomes the effective source; clearing the side that holds it clears the effective source too.
TEST(PatchHandlers, EffectSourcesComeFromOneSide) {
    Console c;
    c.set(M::kPatchOutEffectSrc, 0, 0, 90);
    EXPECT_EQ(c.write(M::kPatchInEffectSrc, 0, 0, 30), 0);
    EXPECT_EQ(c.value(M::kPatchOutEffectSrc, 0, 0), 0);
    EXPECT_EQ(c.value(M::kBackupEffectSrc, 0, 0), 30);
    EXPECT_EQ(c.write(M::kPatchInEffectSrc, 0, 0, 0), 0);
    EXPECT_EQ(c.value(M::kBackupEffectSrc, 0, 0), 0);
    expectUseCountsRecounted(c);
    // Cleared while the other side holds a source: the effective source stays.
    c.set(M::kPatchInEffectSrc, 0, 1, 30);
    c.set(M::kPatchOutEffectSrc, 0, 1, 90);
    c.set(M::kBackupEffectSrc, 0, 1, 90);
    // Writing 0 here must not pass through to the effective source, because 90 still comes from
    // the output side.
    EXPECT_EQ(c.write(M::kPatchInEffectSrc, 0, 1, 0), 0);
    EXPECT_EQ(c.value(M::kBackupEffectSrc, 0, 1), 90);
}

// The same number is used on both sides on purpose: 1 in the input patch field is dropped although
// the output patch field receives an equal value, so the sides are told apart by module and not by
// number.
TEST(PatchHandlers, TwoTrackOutputTakesOneSide) {
    Console c;
    c.set(M::kPatchInD2trSrc, 2, 0, 1);
    EXPECT_EQ(c.write(M::kPatchOutD2trSrc, 2, 0, 1), 0);
    EXPECT_EQ(c.value(M::kPatchOutD2trSrc, 2, 0), 1);
    EXPECT_EQ(c.value(M::kPatchInD2trSrc, 2, 0), 0);
    expectUseCountsRecounted(c);
}

// Rack 3 has insert code 137 + 3 = 140. Source 5 is input insert 4, counted from 1, while source
// 58 is output insert 58 - 57 = 1. The move has to undo the old insert point and its switch before
// the rack counts as moved, or the rack would sit at two points.
TEST(PatchHandlers, GeqMovesBetweenInsertPoints) {
    Console c;
    // Source, effective source, insert point and switch are seeded as one consistent state, so the
    // checks after the write can tell that each old part was cleared.
    c.set(M::kPatchInGEQSrc, 3, 0, 5);
    c.set(M::kBackupGEQSrc, 3, 0, 5);
    c.set(M::kPatchInInsertInput, 4, 0, 140);
    c.set(M::kInputInsert, 4, 0, 1);
    // Edited where the rack is held; the output source moves to the output side.
    EXPECT_EQ(c.write(M::kPatchInGEQSrc, 3, 0, 58), 0);
    EXPECT_EQ(c.value(M::kPatchInInsertInput, 4, 0), 0);
    EXPECT_EQ(c.value(M::kInputInsert, 4, 0), 0);
    EXPECT_EQ(c.value(M::kPatchOutInsertInput, 1, 0), 140);
    EXPECT_EQ(c.value(M::kMixInsert, 1, 0), 1);
    // The write went to the input side field, yet 58 is above the last input source, 56, so it
    // ends in the output side field.
    EXPECT_EQ(c.value(M::kPatchInGEQSrc, 3, 0), 0);
    EXPECT_EQ(c.value(M::kPatchOutGEQSrc, 3, 0), 58);
    EXPECT_EQ(c.value(M::kBackupGEQSrc, 3, 0), 58);
    expectUseCountsRecounted(c);
}

// Racks 0 to 11 have codes from 137 up, so rack 11 gives 148; rack 12 continues at 159. Output
// sources count from 57: source 85 is output insert 85 - 57 = 28, which is matrix switch 28 - 24 =
// 4, and source 90 is output insert 33, stereo switch 33 - 32 = 1. Source 94 is monitor insert 1.
TEST(PatchHandlers, GeqInsertCodesByRackAndSourceClass) {
    struct Case {
        int geq, source, patchModule, patchChannel, code, switchModule, switchChannel;
    };
    const Case cases[] = {
        {11, 2, M::kPatchInInsertInput, 1, 148, M::kInputInsert, 1},
        {12, 60, M::kPatchOutInsertInput, 3, 159, M::kMixInsert, 3},
        {5, 85, M::kPatchOutInsertInput, 28, 142, M::kMatrixInsert, 4},
        {6, 90, M::kPatchOutInsertInput, 33, 143, M::kStereoInsert, 1},
        {0, 94, M::kPatchMonitorInsertInput, 1, 137, M::kSetupMonitorInsert, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.geq);
        Console c;
        // The field is chosen by the source class, so the write stays on its own side and only the
        // insert codes are under test.
        const int side = k.source <= 56 ? M::kPatchInGEQSrc : M::kPatchOutGEQSrc;
        EXPECT_EQ(c.write(side, k.geq, 0, k.source), 0);
        EXPECT_EQ(c.value(k.patchModule, k.patchChannel, 0), k.code);
        EXPECT_EQ(c.value(k.switchModule, k.switchChannel, 0), 1);
        EXPECT_EQ(c.value(M::kBackupGEQSrc, k.geq, 0), k.source);
        // Taken out again: insert point and switch cleared.
        EXPECT_EQ(c.write(side, k.geq, 0, 0), 0);
        EXPECT_EQ(c.value(k.patchModule, k.patchChannel, 0), 0);
        EXPECT_EQ(c.value(k.switchModule, k.switchChannel, 0), 0);
    }
}

TEST(PatchHandlers, InputPatchRecallLeavesInsertSwitchesAlone) {
    Console c;
    // The counts are copied before the recall because the check inside it compares with this state
    // and not with a recount, which would already differ by the new insert.
    const auto counts = moduleValues(c, M::kBackupPatchAssignIn);
    {
        // The inner block ends the recall at its closing brace. The write after it must run under
        // the ordinary rules again.
        RecallScope recall(c, NSRules::kLibInputPatch);
        EXPECT_EQ(c.write(M::kPatchInGEQSrc, 2, 0, 7), 0);
        EXPECT_EQ(c.value(M::kPatchInInsertInput, 6, 0), 139);
        EXPECT_EQ(c.value(M::kInputInsert, 6, 0), 0) << "the recall sets the switches itself";
        EXPECT_EQ(moduleValues(c, M::kBackupPatchAssignIn), counts) << "no recount during the recall";
    }
    // Moving the rack to source 9 sets input insert switch 8, and the counts match a full recount
    // again although the write during the recall left them alone.
    EXPECT_EQ(c.write(M::kPatchInGEQSrc, 2, 0, 9), 0);
    EXPECT_EQ(c.value(M::kInputInsert, 8, 0), 1);
    expectUseCountsRecounted(c);
}

TEST(PatchHandlers, GeqLinkGroupsFlatAndLimits) {
    namespace Q = P::kGEQ;
    Console c;
    c.set(M::kSceneOutputLink, 0, P::kSceneOutputLink::kLinkEnableGEQ, 1); // group 1 enabled
    for (int r : {2, 3, 8})
        c.set(M::kGEQ, r, Q::kGEQLink, 1);
    // Rack 9 gets the same gains but no link, which makes it the control for both the limit change
    // and the flat command.
    for (int r : {2, 3, 8, 9}) {
        c.set(M::kGEQ, r, Q::kGEQGain1, 100);
        c.set(M::kGEQ, r, Q::kGEQGain31, -100);
    }
    // Limit type 2 holds gains within -60 to 60. The write goes to rack 2 only, and the linked
    // racks 3 and 8 must take the type and clamp 100 to 60 and -100 to -60 as well.
    EXPECT_EQ(c.write(M::kGEQ, 2, Q::kGEQLimitType, 2), 0);
    for (int r : {2, 3, 8}) {
        SCOPED_TRACE(r);
        EXPECT_EQ(c.value(M::kGEQ, r, Q::kGEQLimitType), 2);
        EXPECT_EQ(c.value(M::kGEQ, r, Q::kGEQGain1), 60);
        EXPECT_EQ(c.value(M::kGEQ, r, Q::kGEQGain31), -60);
    }
    EXPECT_EQ(c.value(M::kGEQ, 9, Q::kGEQGain1), 100) << "outside the group";

    // Flat works as a command: its effect is carried out on the group, but the value 1 is not
    // stored, hence the kErrSameParam result and the 0 read back.
    EXPECT_EQ(c.write(M::kGEQ, 3, Q::kGEQFlat, 1), kErrSameParam);
    EXPECT_EQ(c.read(M::kGEQ, 3, Q::kGEQFlat), 0);
    for (int r : {2, 3, 8})
        for (int g = Q::kGEQGain1; g <= Q::kGEQGain31; g++)
            ASSERT_EQ(c.value(M::kGEQ, r, g), 0) << r << " " << g;
    EXPECT_EQ(c.value(M::kGEQ, 9, Q::kGEQGain1), 100);

    // Joining takes the group's settings; leaving dissolves the group.
    c.set(M::kGEQ, 2, Q::kGEQGain7, 45);
    EXPECT_EQ(c.write(M::kGEQ, 12, Q::kGEQLink, 1), 0);
    // The 45 was seeded on rack 2 alone, so rack 12 can only have copied it from there on joining.
    EXPECT_EQ(c.value(M::kGEQ, 12, Q::kGEQGain7), 45);
    EXPECT_EQ(c.write(M::kGEQ, 12, Q::kGEQLink, 0), 0);
    for (int r : {2, 3, 8})
        EXPECT_EQ(c.value(M::kGEQ, r, Q::kGEQLink), 0) << r;
}

// Racks pair as 4 with 5 and 6 with 7. The link is set on rack 4 alone, and that is enough for its
// selection to reach rack 5; rack 6 has no link and leaves rack 7 as it was.
TEST(PatchHandlers, GeqPeqSelectionFollowsALinkedPartner) {
    Console c;
    c.set(M::kGEQ, 4, P::kGEQ::kGEQLink, 1);
    EXPECT_EQ(c.write(M::kGeqPeq, 4, 0, 1), 0);
    EXPECT_EQ(c.value(M::kGeqPeq, 5, 0), 1);
    EXPECT_EQ(c.write(M::kGeqPeq, 6, 0, 1), 0);
    EXPECT_EQ(c.value(M::kGeqPeq, 7, 0), 0);
}

TEST(PatchHandlers, ConverterGainsGangAndRound) {
    namespace H = P::kHX716;
    Console c;
    c.set(M::kHX716, 0, H::kHX716Gain1, 7);
    c.set(M::kHX716, 0, H::kHX716Gain2, 8);
    c.set(M::kHX716, 0, H::kHX716Gain3, 9);
    // Changing to type 2 rounds the gains to the nearest multiple of 6, with the midpoint going
    // up: 7 and 8 become 6, and 9 becomes 12.
    EXPECT_EQ(c.write(M::kHX716, 0, H::kHX716Type, 2), 0);
    EXPECT_EQ(c.value(M::kHX716, 0, H::kHX716Gain1), 6);
    EXPECT_EQ(c.value(M::kHX716, 0, H::kHX716Gain2), 6);
    EXPECT_EQ(c.value(M::kHX716, 0, H::kHX716Gain3), 12);

    c.set(M::kHX716, 1, H::kHX716GainGang34, 1);
    c.set(M::kHX716, 1, H::kHX716Gain3, 30);
    c.set(M::kHX716, 1, H::kHX716Gain4, 70);
    // The request is a step of +10, but the partner can only go from 70 to 72. Both gains
    // therefore move by +2, which keeps their distance of 40.
    c.write(M::kHX716, 1, H::kHX716Gain3, 40);
    EXPECT_EQ(c.value(M::kHX716, 1, H::kHX716Gain3), 32) << "moves only as far as the partner can";
    EXPECT_EQ(c.value(M::kHX716, 1, H::kHX716Gain4), 72);
    // The gang works from either member: 72 to 60 is a step of -12, and gain 3 follows from 32 to
    // 20.
    EXPECT_EQ(c.write(M::kHX716, 1, H::kHX716Gain4, 60), 0);
    EXPECT_EQ(c.value(M::kHX716, 1, H::kHX716Gain3), 20);
}

TEST(PatchHandlers, EffectTypeChangeKeepsParametersInRange) {
    namespace F = P::kEffect;
    Console c;
    for (int p = F::kEffectParam1; p < F::kEffectParam1 + 32; p++)
        c.set(M::kEffect, 2, p, 30000);
    // The handler runs before the new type is stored: the limits are those of the type the rack
    // held until then.
    int before[32];
    // The limits are read before the write, because once the type is stored the same call may
    // answer for the new type.
    for (int i = 0; i < 32; i++)
        before[i] = NSRules::maximumOf(c.elements(), M::kEffect, F::kEffectParam1 + i, 2);
    // The new type must differ from the current one, or the write would not be a change; 9 is used
    // when the rack already holds 7.
    const int type = c.value(M::kEffect, 2, F::kEffectType);
    EXPECT_EQ(c.write(M::kEffect, 2, F::kEffectType, type == 7 ? 9 : 7), 0);
    for (int i = 0; i < 32; i++)
        EXPECT_EQ(c.value(M::kEffect, 2, F::kEffectParam1 + i), std::min(30000, before[i])) << i;
}

// The change handlers of insert patching, output sources, converters, slots and virtual
// soundcheck, written through the checked write path of the built memory.
#include "RulesTestSupport.h"

#include "console/model/CElementVSC.h"
#include "console/rules/ChannelState.h"
#include "console/rules/InsertHandlers.h"

#include <vector>

using namespace rules_test;

namespace {

// The patch use counts equal a full recount from the stored patch.
bool useCountsRecounted(Console& c) {
    // The stored counts are taken before the recount runs, so the comparison still means something
    // if the recount writes into the same modules.
    const auto stored = useCounts(c);
    return stored == recountedUseCounts(c);
}

// Gives the destination code noted for an effect output, with unit and output counted from 0. A
// result of 0 means that no patch point is noted as taking the output.
int effectDst(Console& c, int unit, int output) {
    return c.value(M::kBackupEffectDst, unit, output);
}

// Insert sources 137 to 148 stand for racks 0 to 11, so 139 - 137 = 2.
constexpr int kGeq3 = 139; // insert source of GEQ rack 3 (index 2)

} // namespace

// Destination codes run on from one patch module to the next: inputs give 1 to 64, input inserts
// 65 to 120, output inserts 121 to 156, and monitor inserts follow. Input insert channels 56 to 63
// would run into the output insert range, so they give 0, as does a module that is no effect
// destination.
TEST(InsertHandlers, DestinationCodesGiveTheEffectReturnsNone) {
    struct Case {
        int module, channel, code;
    };
    const Case cases[] = {
        {M::kPatchInInput, 0, 1},
        {M::kPatchInInput, 63, 64},
        {M::kPatchInInsertInput, 0, 65},
        {M::kPatchInInsertInput, 55, 120},
        {M::kPatchInInsertInput, 56, 0},
        {M::kPatchInInsertInput, 63, 0},
        {M::kPatchOutInsertInput, 0, 121},
        {M::kPatchOutInsertInput, 35, 156},
        {M::kPatchMonitorInsertInput, 2, 159},
        {M::kPatchInOMNIOutSrc, 0, 0},
    };
    for (const Case& k : cases)
        EXPECT_EQ(NSRules::effectDestinationCode(k.module, k.channel), k.code)
            << k.module << " " << k.channel;
    // Rack sources lie in two separate ranges, 137 to 148 for racks 0 to 11 and 159 to 166 for
    // racks 12 to 19. Both edges of each range are probed, and a source outside them gives -1.
    for (auto [code, rack] :
         {std::pair{137, 0}, {148, 11}, {159, 12}, {166, 19}, {136, -1}, {149, -1}, {167, -1}})
        EXPECT_EQ(NSRules::geqRackOfInsertSource(code), rack) << code;
}

TEST(InsertHandlers, AGeqRackIsInsertedAtOnePointAndSwitchesItsInsert) {
    Console c;
    // Values stored with set run no change handler, so the rack's old insert point and its switch
    // are both put in place by hand. Only the write below has to move them.
    c.set(M::kPatchOutInsertInput, 10, 0, kGeq3);
    c.set(M::kMixInsert, 10, 0, 1);
    EXPECT_EQ(c.write(M::kPatchOutInsertInput, 5, 0, kGeq3), 0);
    EXPECT_EQ(c.value(M::kPatchOutInsertInput, 5, 0), kGeq3);
    EXPECT_EQ(c.value(M::kMixInsert, 5, 0), 1);
    // The rack's own source has to point back at the insert. Output insert channels count from 57,
    // so channel 5 gives 57 + 5 = 62, and the backup copy must hold the same code.
    EXPECT_EQ(c.value(M::kPatchOutGEQSrc, 2, 0), 62);
    EXPECT_EQ(c.value(M::kBackupGEQSrc, 2, 0), 62);
    EXPECT_EQ(c.value(M::kPatchOutInsertInput, 10, 0), 0) << "the rack is inserted once";
    EXPECT_EQ(c.value(M::kMixInsert, 10, 0), 0);
    EXPECT_TRUE(useCountsRecounted(c));

    // Removing the source undoes both halves of the link: the insert switches off and the rack
    // loses its source, in the patch and in the backup.
    EXPECT_EQ(c.write(M::kPatchOutInsertInput, 5, 0, 0), 0);
    EXPECT_EQ(c.value(M::kMixInsert, 5, 0), 0);
    EXPECT_EQ(c.value(M::kPatchOutGEQSrc, 2, 0), 0);
    EXPECT_EQ(c.value(M::kBackupGEQSrc, 2, 0), 0);
    EXPECT_TRUE(useCountsRecounted(c));
}

TEST(InsertHandlers, EffectDestinationsFollowThePatch) {
    Console c;
    const int output = 123; // unit 2, first output
    EXPECT_EQ(c.write(M::kPatchInInput, 19, 0, output), 0);
    // Input channel 19 has the destination code 20, because codes start at 1 and leave 0 for no
    // destination.
    EXPECT_EQ(effectDst(c, 1, 0), 20);
    // Since set runs no handler, the noted destination stays 20 until input 20 lets go of the
    // output. The handler then has to search the patch to find input 10.
    c.set(M::kPatchInInput, 9, 0, output); // input 10 as well, already there
    EXPECT_EQ(c.write(M::kPatchInInput, 19, 0, 3), 0);
    EXPECT_EQ(effectDst(c, 1, 0), 10) << "the first point still holding the output";
    EXPECT_EQ(c.write(M::kPatchInInput, 9, 0, 4), 0);
    EXPECT_EQ(effectDst(c, 1, 0), 0);
    EXPECT_TRUE(useCountsRecounted(c));
}

TEST(InsertHandlers, EffectReturnInsertsGetNoDestinationCode) {
    Console c;
    // Input insert channel 60 is an effect return; its code would read as output insert 4.
    c.e(0).runChangeHandler(M::kPatchInInsertInput, 60, 0, 125, kClientAll);
    EXPECT_EQ(effectDst(c, 2, 0), 0);
    // Two inserts now hold source 125. When the output insert releases it, the search for another
    // holder meets only return channel 60 and must pass over it.
    c.set(M::kPatchInInsertInput, 60, 0, 125);
    c.set(M::kPatchOutInsertInput, 1, 0, 125);
    EXPECT_EQ(c.write(M::kPatchOutInsertInput, 1, 0, 0), 0);
    EXPECT_EQ(effectDst(c, 2, 0), 0) << "the return channel is no destination";
}

TEST(InsertHandlers, PatchRecallLeavesInsertsAndCountsAlone) {
    Console c;
    const auto countsBefore = moduleValues(c, M::kBackupPatchAssignIn);
    {
        // The values are still accepted during the recall, but their follow-up work is held back.
        // The checks come after the scope has closed, so its end must not catch up on that work
        // either.
        RecallScope recall(c, NSRules::kLibInputPatch);
        EXPECT_EQ(c.write(M::kPatchInInsertInput, 3, 0, kGeq3), 0);
        EXPECT_EQ(c.write(M::kPatchInInput, 6, 0, 30), 0);
    }
    EXPECT_EQ(c.value(M::kInputInsert, 3, 0), 0);
    EXPECT_EQ(moduleValues(c, M::kBackupPatchAssignIn), countsBefore);
    // Outside a recall every change leaves counts equal to a recount.
    const int writes[][3] = {{M::kPatchInInsertInput, 4, kGeq3},
                             {M::kPatchInInput, 6, 31},
                             {M::kPatchInInput, 7, 31},
                             {M::kPatchOutInsertInput, 30, 140},
                             {M::kPatchMonitorInsertInput, 1, 124}};
    // Comparing after each write names the step that goes wrong. Inputs 6 and 7 both take source
    // 31, so one source is also counted twice.
    for (const auto& w : writes) {
        c.write(w[0], w[1], 0, w[2]);
        EXPECT_TRUE(useCountsRecounted(c)) << w[0] << " " << w[1];
    }
    EXPECT_EQ(c.value(M::kInputInsert, 4, 0), 1);
}

// An output has one source module on the input side and one on the output side, and a source
// written to one must clear the other, or the output would have two sources. The slot case uses
// element 5, so a handler that cleared only element 0 would fail.
TEST(InsertHandlers, OutputSourcesComeFromOneSide) {
    struct Case {
        int in, out, channel, element;
    };
    const Case cases[] = {{M::kPatchInOMNIOutSrc, M::kPatchOutOMNIOutSrc, 2, 0},
                          {M::kPatchInSlotOutSrc, M::kPatchOutSlotOutSrc, 1, 5}};
    for (const Case& k : cases) {
        Console c;
        c.set(k.out, k.channel, k.element, 7);
        // An input-side source (the sources of the output patch move there by the edit check).
        EXPECT_EQ(c.write(k.in, k.channel, k.element, 100), 0) << k.in;
        EXPECT_EQ(c.value(k.in, k.channel, k.element), 100) << k.in;
        EXPECT_EQ(c.value(k.out, k.channel, k.element), 0) << k.in;
        EXPECT_TRUE(useCountsRecounted(c)) << k.in;
        EXPECT_EQ(c.write(k.out, k.channel, k.element, 9), 0) << k.out;
        EXPECT_EQ(c.value(k.in, k.channel, k.element), 0) << k.out;
    }
}

TEST(InsertHandlers, ModelNameSetsTheConverterHostFlag) {
    namespace N = P::kBackupModelName;
    // Packs four characters into one word, the first in the top byte. The casts to unsigned types
    // keep a negative char from spreading its sign into the other bytes and keep the top shift out
    // of the sign bit.
    const auto word = [](const char* s) {
        return int(std::uint32_t(std::uint8_t(s[0])) << 24 | std::uint32_t(std::uint8_t(s[1])) << 16 |
                   std::uint32_t(std::uint8_t(s[2])) << 8 | std::uint32_t(std::uint8_t(s[3])));
    };
    // The field written selects which half of the name arrives last, through the handler, and host
    // is the flag expected afterwards.
    struct Case {
        const char *first, *second;
        int written, host;
    };
    const Case cases[] = {{"ORV3", "-VT ", N::kModelName2, 1},
                          {"ORV3", "-VX ", N::kModelName2, 0},
                          {"ZEL7", "A   ", N::kModelName1, 1},
                          {"ZEL6", "A   ", N::kModelName1, 0}};
    for (const Case& k : cases) {
        Console c;
        // The flag starts at the opposite of the expected value, so a handler that does nothing
        // fails in each case.
        c.set(M::kHX716Host, 0, 0, 1 - k.host);
        const int other = k.written == N::kModelName1 ? N::kModelName2 : N::kModelName1;
        // The other half is stored first without a handler, so the full name is present when the
        // write of the last half is judged.
        c.set(M::kBackupModelName, 0, other, word(other == N::kModelName1 ? k.first : k.second));
        c.write(M::kBackupModelName, 0, k.written, word(k.written == N::kModelName1 ? k.first : k.second));
        EXPECT_EQ(c.value(M::kHX716Host, 0, P::kHX716Host::kHX716HostID), k.host) << k.first << k.second;
    }
}

TEST(InsertHandlers, ConvertersSlotsAndPhantomMasters) {
    Console c;
    EXPECT_EQ(c.write(M::kSetupHX716, 3, P::kSetupHX716::kHX716PortValidity, 1), 0);
    EXPECT_EQ(c.value(M::kHX716Setup, 3, P::kHX716Setup::kHX716PortValidity), 1);
    // A gain of 10 lies between two steps of 6, so changing to type 2 has to move it.
    c.set(M::kHX716, 4, P::kHX716::kHX716Gain1, 10);
    EXPECT_EQ(c.write(M::kSetupHX716Type, 4, 0, 2), 0);
    EXPECT_EQ(c.value(M::kHX716, 4, P::kHX716::kHX716Type), 2);
    EXPECT_EQ(c.value(M::kHX716, 4, P::kHX716::kHX716Gain1) % 6, 0) << "gains on the type's step";

    namespace L = P::kPlugin;
    c.set(M::kBackupDIOSlot, 1, P::kBackupDIOSlot::kSlotCardID, 3);
    // With this card a target of 1 is refused and the old value stays, while 2 is accepted.
    EXPECT_EQ(c.write(M::kPlugin, 1, L::kPluginTarget, 1), kErrSameParam);
    EXPECT_EQ(c.value(M::kPlugin, 1, L::kPluginTarget), 0);
    EXPECT_EQ(c.write(M::kPlugin, 1, L::kPluginTarget, 2), 0);
    c.set(M::kBackupDIOSlot, 2, P::kBackupDIOSlot::kSlotCardID, 9);
    // With the other card the write of 2 succeeds, yet the handler leaves 1 in its place.
    EXPECT_EQ(c.write(M::kPlugin, 2, L::kPluginTarget, 2), 0);
    EXPECT_EQ(c.value(M::kPlugin, 2, L::kPluginTarget), 1);

    EXPECT_EQ(c.write(M::kBackupPhantomMaster, 11, 0, 1), 0);
    // Channels 9 to 15 switch together, whichever of them is written. Channels below 9 stand
    // alone, as the write to channel 2 shows.
    for (int ch = 0; ch < 16; ch++)
        EXPECT_EQ(c.value(M::kBackupPhantomMaster, ch, 0), ch >= 9 ? 1 : 0) << ch;
    EXPECT_EQ(c.write(M::kBackupPhantomMaster, 2, 0, 1), 0);
    EXPECT_EQ(c.value(M::kBackupPhantomMaster, 3, 0), 0);
}

TEST(InsertHandlers, VirtualSoundcheckSubstitutesAndKeepsItsTableUnique) {
    Console c;
    // A table value may stand in one entry only, so giving 12 to entry 7 must clear entry 3.
    c.set(M::kSetupVSCTable, 3, 0, 12);
    EXPECT_EQ(c.write(M::kSetupVSCTable, 7, 0, 12), 0);
    EXPECT_EQ(c.value(M::kSetupVSCTable, 3, 0), 0);
    EXPECT_EQ(c.value(M::kSetupVSCTable, 7, 0), 12);

    // Input 0 holds source 7, and entry 7 was set to 12 above, so it reads 12 while the soundcheck
    // is on. Switching it off brings back 7, which shows that the original patch is not lost.
    c.set(M::kPatchInInput, 0, 0, 7);
    c.set(M::kPatchInInput, 1, 0, 130); // beyond the table: shown as it is
    EXPECT_EQ(c.write(M::kSetupVSCOn, 0, 0, 1), 0);
    EXPECT_EQ(c.value(M::kPatchInInput, 0, 0), 12);
    EXPECT_EQ(c.value(M::kPatchInInput, 1, 0), 130);
    EXPECT_TRUE(useCountsRecounted(c));
    EXPECT_EQ(c.write(M::kSetupVSCOn, 0, 0, 0), 0);
    EXPECT_EQ(c.value(M::kPatchInInput, 0, 0), 7);
}

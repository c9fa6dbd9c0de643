// Patch assignment rules: sources move to the patch of their side, refusals, locks and the
// recall isolation of bus outputs and inserts.
#include "RulesTestSupport.h"

#include "console/model/RuleTables.h"
#include "console/rules/PatchChecks.h"

#include <array>

using namespace rules_test;
using namespace NSRules;

namespace Lock = P::kBackupOperationLock;

// Each destination has one source field in the input patch and one in the output patch. A source
// written into the wrong one is accepted with result 0, stored in the field of its own side, and
// the written field ends at 0, so callers cannot take the result as proof that the value is where
// they wrote it.
TEST(PatchRules, SourcesMoveToThePatchOfTheirSide) {
    Console c;
    events().clear();
    EXPECT_EQ(c.write(M::kPatchInOMNIOutSrc, 3, 0, 5), 0); // a mix output into the input patch
    EXPECT_EQ(c.value(M::kPatchInOMNIOutSrc, 3, 0), 0);
    EXPECT_EQ(c.value(M::kPatchOutOMNIOutSrc, 3, 0), 5);
    EXPECT_EQ(c.write(M::kPatchOutOMNIOutSrc, 3, 0, 100), 0); // an input source into the output patch
    EXPECT_EQ(c.value(M::kPatchInOMNIOutSrc, 3, 0), 100);
    EXPECT_EQ(c.value(M::kPatchOutOMNIOutSrc, 3, 0), 0);

    // The number ranges differ by destination. For effects, 60 belongs to the input side and 10 to
    // the output side, whereas for GEQ racks 30 is input side and 70 output side, so no single
    // threshold would serve every row.
    const struct {
        int module, channel, element, value, target;
    } moves[] = {
        {M::kPatchOutEffectSrc, 2, 0, 60, M::kPatchInEffectSrc},
        {M::kPatchInEffectSrc, 2, 1, 10, M::kPatchOutEffectSrc},
        {M::kPatchInGEQSrc, 4, 0, 70, M::kPatchOutGEQSrc},
        {M::kPatchOutGEQSrc, 5, 0, 30, M::kPatchInGEQSrc},
        {M::kPatchInSlotOutSrc, 1, 3, 12, M::kPatchOutSlotOutSrc},
        {M::kPatchOutSlotOutSrc, 1, 4, 40, M::kPatchInSlotOutSrc},
        {M::kPatchInD2trSrc, 0, 0, 150, M::kPatchOutD2trSrc},
        {M::kPatchOutD2trSrc, 0, 0, 120, M::kPatchInD2trSrc},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.module);
        EXPECT_EQ(c.write(m.module, m.channel, m.element, m.value), 0);
        EXPECT_EQ(c.value(m.module, m.channel, m.element), 0);
        EXPECT_EQ(c.value(m.target, m.channel, m.element), m.value);
    }
}

TEST(PatchRules, SourcesAPointCannotTakeAreRefused) {
    Console c;
    // The initial setup patches every OMNI output; this one starts unpatched.
    c.set(M::kPatchOutOMNIOutSrc, 3, 0, 0);
    c.set(M::kPatchInOMNIOutSrc, 3, 0, 100);
    // 50 belongs to neither side, so there is no field to move it to. The refusal has to come
    // before anything is cleared, which the two value checks below confirm.
    EXPECT_EQ(c.write(M::kPatchInOMNIOutSrc, 3, 0, 50), kErrNotAvailable);
    EXPECT_EQ(c.write(M::kPatchOutOMNIOutSrc, 3, 0, 50), kErrNotAvailable);
    EXPECT_EQ(c.value(M::kPatchInOMNIOutSrc, 3, 0), 100);
    EXPECT_EQ(c.value(M::kPatchOutOMNIOutSrc, 3, 0), 0);
    // 186 is a source that OMNI outputs accept; slot and two-track outputs refuse it.
    EXPECT_EQ(c.write(M::kPatchInSlotOutSrc, 0, 0, 186), kErrNotAvailable);
    EXPECT_EQ(c.write(M::kPatchOutD2trSrc, 0, 0, 186), kErrNotAvailable);
    EXPECT_EQ(c.write(M::kPatchInInput, 2, 0, 140), kErrOutOfRange) << "a GEQ rack is no input";
    // Output-side sources that only exist while not previewing.
    EXPECT_EQ(c.write(M::kPatchOutSlotOutSrc, 0, 0, 190), 0);
    switchPreviewByRule(c.elements(), true, kClientAll);
    EXPECT_EQ(c.write(M::kPatchOutSlotOutSrc, 0, 0, 191), kErrNotAvailable);
    c.set(M::kPatchOutSlotOutSrc, 0, 0, 190); // the preview copy
    // The check covers the source being replaced as well as the new one. Writing 0 would otherwise
    // pass and remove a source that cannot be changed while previewing.
    EXPECT_EQ(c.write(M::kPatchOutSlotOutSrc, 0, 0, 0), kErrNotAvailable) << "it holds 190";
}

TEST(PatchRules, ChosenOmniSourcesOfTheOutputSideMove) {
    // 185..187 are output-side sources the OMNI outputs of the output patch take.
    Console c;
    EXPECT_EQ(c.write(M::kPatchInOMNIOutSrc, 0, 0, 186), 0);
    EXPECT_EQ(c.value(M::kPatchOutOMNIOutSrc, 0, 0), 186);
}

// A change touches the side of the old source and the side of the new one. With the output patch
// locked, 40 to 3 fails because 3 lies on the output side, while 40 to 41 stays on the input side
// and passes until that side is locked as well.
TEST(PatchRules, PatchLocksFollowTheSidesAChangeTouches) {
    Console c;
    c.lock(Lock::kLockOutPatch);
    c.set(M::kPatchInSlotOutSrc, 1, 0, 40);
    EXPECT_EQ(c.write(M::kPatchInSlotOutSrc, 1, 0, 3), kErrParamLocked) << "to a bus output";
    EXPECT_EQ(c.write(M::kPatchInSlotOutSrc, 1, 0, 41), 0) << "between input sources";
    c.set(M::kBackupOperationLock, 0, Lock::kLockInPatch, 1);
    EXPECT_EQ(c.write(M::kPatchInSlotOutSrc, 1, 0, 42), kErrParamLocked);
}

// Source 3 is the bus with index 2. During a recall its existing patch cannot be replaced, which
// gives an error, and it cannot be patched to a further point either; that second case reports
// success but leaves the point at 0.
TEST(PatchRules, IsolatedBusesKeepTheirPatchDuringARecall) {
    Console c;
    c.isolateMix(2, 256);
    c.set(M::kPatchOutSlotOutSrc, 0, 0, 3); // mix 3's output
    RecallScope recall(c, kLibScene);
    EXPECT_EQ(c.write(M::kPatchInSlotOutSrc, 0, 0, 40), kErrParamLocked);
    EXPECT_EQ(c.write(M::kPatchOutSlotOutSrc, 1, 0, 3), 0);
    EXPECT_EQ(c.value(M::kPatchOutSlotOutSrc, 1, 0), 0) << "left unpatched";
}

// A write to the effective source goes to the field that holds the present source. 30 is an input
// side effect source, so 10 arrives in the input patch first and the side rule then moves it to
// the output patch. For the GEQ, 70 and 75 are both output side and no move follows.
TEST(PatchRules, BackupSourcesForwardToTheHoldingModule) {
    Console c;
    c.set(M::kBackupEffectSrc, 1, 0, 30);
    EXPECT_EQ(c.write(M::kBackupEffectSrc, 1, 0, 10), 0);
    EXPECT_EQ(c.value(M::kPatchOutEffectSrc, 1, 0), 10) << "forwarded, then moved to its side";
    EXPECT_EQ(c.value(M::kPatchInEffectSrc, 1, 0), 0);
    EXPECT_EQ(c.value(M::kBackupEffectSrc, 1, 0), 10) << "the effective source, as the source rule keeps it";
    c.set(M::kBackupGEQSrc, 6, 0, 70);
    EXPECT_EQ(c.write(M::kBackupGEQSrc, 6, 0, 75), 0);
    EXPECT_EQ(c.value(M::kPatchOutGEQSrc, 6, 0), 75);
}

// Rack 13 has code 147 + 13 = 160, and its source 57 is the insert of bus 0, which is isolated.
// Recalling 160 to another insert would take the rack away from that bus. 150 lies in the gap
// between rack 11 at 148 and rack 12 at 159, so it has no rack to check.
TEST(PatchRules, InsertReturnsRecheckTheGeqRackTheyName) {
    Console c;
    c.isolateMix(0, 512);
    c.set(M::kPatchOutGEQSrc, 13, 0, 57); // GEQ 13 on mix 1's insert
    RecallScope recall(c, kLibScene);
    EXPECT_EQ(c.write(M::kPatchInInsertInput, 4, 0, 160), kErrParamLocked);
    EXPECT_EQ(c.write(M::kPatchInInsertInput, 4, 0, 150), 0) << "150 names no rack";
}

namespace {

// Returning false makes the handler decline the change. It does so for source 5 at the output
// patch's OMNI field only, so every other value is accepted.
bool declineSourceFive(CElement**, TParamRef* ref, int) {
    return !(ref->module == M::kPatchOutOMNIOutSrc && ref->value == 5);
}

} // namespace

TEST(PatchRules, ADeclinedMoveLeavesTheOldSource) {
    int handler = 0;
    {
        // A console on the built-in tables is needed just to look up which handler the module
        // uses. It is gone before the altered tables are put to use.
        Console probe;
        handler = probe.e(M::kPatchOutOMNIOutSrc).changeHandlerId();
    }
    ASSERT_GT(handler, 0);
    // The table structure keeps a plain pointer to this array, so the array is static to outlive
    // the console built on it. Working on a copy leaves the shared table unchanged for other
    // tests.
    static std::array<TChangeHandlerFn, kChangeHandlerCount> handlers;
    for (unsigned i = 0; i < kChangeHandlerCount; i++)
        handlers[i] = gChangeHandlerTable[i];
    handlers[std::size_t(handler)] = declineSourceFive;
    TMemoryTables tables = builtinMemoryTables();
    tables.changeHandler = handlers.data();

    Console c(&tables);
    c.set(M::kPatchOutOMNIOutSrc, 3, 0, 0);
    c.set(M::kPatchInOMNIOutSrc, 3, 0, 100);
    // The move has two steps, clearing the written field and storing in the target. When the
    // target declines, the first step has to be reversed, or 100 would be lost and the output left
    // without a source.
    EXPECT_EQ(c.write(M::kPatchInOMNIOutSrc, 3, 0, 5), kErrSameParam);
    EXPECT_EQ(c.value(M::kPatchInOMNIOutSrc, 3, 0), 100) << "the source is put back";
    EXPECT_EQ(c.value(M::kPatchOutOMNIOutSrc, 3, 0), 0);
    // A source the target takes still moves.
    EXPECT_EQ(c.write(M::kPatchInOMNIOutSrc, 3, 0, 6), 0);
    EXPECT_EQ(c.value(M::kPatchOutOMNIOutSrc, 3, 0), 6);
    EXPECT_EQ(c.value(M::kPatchInOMNIOutSrc, 3, 0), 0);
}

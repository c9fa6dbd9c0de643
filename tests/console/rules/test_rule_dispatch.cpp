// How the memory's read and write paths reach the rules: read overrides, the memory-wide state
// the rules keep, and one memory made as the memory API makes it.
#include "RulesTestSupport.h"

#include "console/link/OrlanCMixerMemory.h"
#include "console/rules/ChannelState.h"

using namespace rules_test;
using namespace NSRules;

// The override acts on reads alone: kBackupMixFader keeps its stored 100 throughout, but while
// previewing a read of it returns what kMixFader holds. The final readImage call proves that
// nothing was copied into the backup module.
TEST(ReadOverrides, BackupCopiesPresentTheLiveModuleWhilePreviewing) {
    Console c;
    c.set(M::kMixFader, 2, 0, 400);
    c.set(M::kBackupMixFader, 2, 0, 100);
    EXPECT_EQ(c.read(M::kBackupMixFader, 2, 0), 100) << "preview off: its own value";
    // The 1 has to be stored before preview is switched on. Set to 0 afterwards, the same
    // parameter changes only in the preview copy, so a read of 1 can only come from the live
    // state.
    c.set(M::kBackupActiveMixOn, 2, 0, 1);
    switchPreviewByRule(c.elements(), true, kClientAll);
    c.set(M::kMixFader, 2, 0, 600); // the preview copy
    c.set(M::kBackupActiveMixOn, 2, 0, 0);
    EXPECT_EQ(c.read(M::kBackupMixFader, 2, 0), 600) << "the fader's preview value";
    EXPECT_EQ(c.read(M::kBackupActiveMixOn, 2, 0), 1) << "the live state, not the preview copy";
    EXPECT_EQ(c.e(M::kBackupMixFader).readImage(2, 0, true), 100) << "reading changes nothing";

    // Preview is still on here. The 2 is never written to kBackupInputPan, so reading it there
    // shows that pan mode is mirrored too.
    c.set(M::kInputPan, 1, P::kInputPan::kPanMode, 2);
    EXPECT_EQ(c.read(M::kBackupInputPan, 1, P::kBackupInputPan::kPanMode), 2);
}

TEST(ReadOverrides, UndoStatusAndGeqAssignAreHiddenUnderConditions) {
    Console c;
    namespace L = P::kBackupLibrary;
    c.set(M::kBackupLibrary, 0, L::kLibUndoStatus, 6);
    c.set(M::kBackupLibrary, 1, L::kLibUndoStatus, 6);
    EXPECT_EQ(c.read(M::kBackupLibrary, 0, L::kLibUndoStatus), 6);
    switchPreviewByRule(c.elements(), true, kClientAll);
    // Both entries are stored again because sets made during preview go to the preview copy. Entry
    // 0 then reads 4 instead of its stored 6, while entry 1 still reads 6, so the condition
    // depends on the entry as well as on preview.
    c.set(M::kBackupLibrary, 0, L::kLibUndoStatus, 6);
    c.set(M::kBackupLibrary, 1, L::kLibUndoStatus, 6);
    EXPECT_EQ(c.read(M::kBackupLibrary, 0, L::kLibUndoStatus), 4);
    EXPECT_EQ(c.read(M::kBackupLibrary, 1, L::kLibUndoStatus), 6);

    namespace K = P::kBackupKeySelect;
    // The assign flag is stored as 1 but reads as 0 until kBackupLCD holds the expected page
    // value. It then reads 1 without being written again, so the override hides the stored value
    // and does not clear it.
    c.set(M::kBackupKeySelect, 0, K::kKeySelectGEQFaderAssign, 1);
    c.set(M::kBackupKeySelect, 0, K::kKeySelectGEQAutoRestore, 1);
    EXPECT_EQ(c.read(M::kBackupKeySelect, 0, K::kKeySelectGEQFaderAssign), 0);
    c.set(M::kBackupLCD, 0, 0, 0x47455150); // "GEQP"
    EXPECT_EQ(c.read(M::kBackupKeySelect, 0, K::kKeySelectGEQFaderAssign), 1);
}

TEST(ReadOverrides, OverriddenParametersAreNeverReplacedByTheirDefault) {
    Console c;
    CElement& events = c.e(M::kSetupTCEvent);
    const int element = P::kSetupTCEvent::kTCEventSceneNumber;
    // One above the module's own maximum stays out of range even if that limit changes.
    const int beyond = events.maxValue(element, 0) + 1;
    c.set(M::kSetupTCEvent, 0, element, beyond);
    EXPECT_EQ(c.read(M::kSetupTCEvent, 0, element), beyond);
    // Without an override the default stands in for a stored value out of range.
    c.set(M::kInputFader, 0, 0, 5000);
    EXPECT_EQ(c.read(M::kInputFader, 0, 0), c.e(M::kInputFader).defaultValue(0, 0));
}

TEST(RuleDispatch, EveryMemoryKeepsItsOwnGeqNesting) {
    Console a, b;
    // geqNestingCount() returns a reference, so this assigns memory a's counter. A counter shared
    // between memories would make b read 2.
    a.memory->geqNestingCount() = 2;
    EXPECT_EQ(b.memory->geqNestingCount(), 0);
}

TEST(RuleDispatch, RulesSwitchedOffLeaveTheUngatedTestsOn) {
    Console c;
    c.lock(P::kBackupOperationLock::kLockInChOn);
    // The switch is thrown through module 0, while the writes checked below go to other modules.
    c.e(0).setRulesActiveWithEvent(false);
    EXPECT_EQ(c.write(M::kInputOn, 0, 0, 1), kErrParamLocked);
    // A patch move happens with the rules off as well, into the module of the source's side.
    EXPECT_EQ(c.write(M::kPatchInOMNIOutSrc, 1, 0, 7), 0);
    // Both modules are checked because the write is a move: 7 lands in the output-side module, and
    // the addressed input-side one stays 0.
    EXPECT_EQ(c.value(M::kPatchOutOMNIOutSrc, 1, 0), 7);
    EXPECT_EQ(c.value(M::kPatchInOMNIOutSrc, 1, 0), 0);
}

TEST(RuleDispatch, TheMemoryAPIsMemoryRunsTheRulesWithItsFaderLaw) {
    OrlanCMixerMemory memory(nullptr, nullptr);
    CElement** e = memory.elements();
    CElement& tracking = *memory.element(M::kSetupTrackingRecallIn);
    // Tracking and the reference fader value 823 must be in place before trackingRecallOffset
    // runs, since it takes them from the memory. Moving the fader to 1023 is 200 steps, and the
    // expected offset of 100 is in tenths of a dB.
    tracking.writeRaw(6, P::kSetupTrackingRecallIn::kTrackingOn, 1, 2);
    memory.element(M::kBackupTrackingInputFader)->writeRaw(6, 0, 823, 2);
    const TParamRef fader{M::kInputFader, 6, 0, 1023};
    trackingRecallOffset(e, &fader, kClientAll, M::kInputPair, M::kSetupTrackingRecallIn,
                         M::kBackupTrackingInputFader);
    EXPECT_EQ(tracking.readRaw(6, P::kSetupTrackingRecallIn::kTrackingOffset, 2), 100) << "+10.0 dB";

    // Locks through the memory's own write path.
    CElement& lock = *memory.element(M::kBackupOperationLock);
    EXPECT_EQ(lock.setValue(0, P::kBackupOperationLock::kParameterLock, 1, kClientAll, 2), 0);
    lock.writeRaw(0, P::kBackupOperationLock::kLockInChOn, 1, 2);
    EXPECT_EQ(memory.element(M::kInputOn)->setValue(9, 0, 1, kClientAll, 2), kErrParamLocked);
    // Ranges and alignment.
    CElement& comp = *memory.element(M::kInputComp);
    comp.writeRaw(0, P::kInputComp::kCompThreshold, -500, 2);
    // The write succeeds with an adjusted value: -493 is stored as -490. Starting from -500 shows
    // that the write took effect.
    EXPECT_EQ(comp.setValue(0, P::kInputComp::kCompThreshold, -493, kClientAll, 2), 0);
    EXPECT_EQ(comp.readRaw(0, P::kInputComp::kCompThreshold, 2), -490);
}

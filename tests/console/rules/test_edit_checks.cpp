// Edit permissions over the real map: locks, isolation, value steps, refusals and forwarding.
#include "RulesTestSupport.h"

#include "console/rules/EditChecks.h"

using namespace rules_test;
using namespace NSRules;

namespace Lock = P::kBackupOperationLock;

// c.set and c.lock prepare the state, and c.write is the call under test. A refused write must
// leave three traces: the error code, the unchanged value and one refusal event with no stored
// event beside it.
TEST(EditChecks, InputOnLockRefusesAndAnnouncesButLetsARecallPass) {
    Console c;
    c.lock(Lock::kLockInChOn);
    const int before = c.value(M::kInputOn, 5, 0);
    // Cleared after the lock is in place, so the counts below belong to the refused write alone.
    events().clear();
    EXPECT_EQ(c.write(M::kInputOn, 5, 0, !before), kErrParamLocked);
    EXPECT_EQ(c.value(M::kInputOn, 5, 0), before) << "nothing stored";
    const auto refused = eventsOf(kEventEditRefused);
    // Asserted, not just expected, because the lines below index refused[0], which an empty vector
    // does not have.
    ASSERT_EQ(refused.size(), 1u);
    // The event carries the value asked for, then module, element and channel. Element comes
    // before channel here, the reverse of the argument order of write.
    EXPECT_EQ(refused[0].v[0], !before);
    EXPECT_EQ(refused[0].v[1], M::kInputOn);
    EXPECT_EQ(refused[0].v[2], 0);
    EXPECT_EQ(refused[0].v[3], 5);
    EXPECT_TRUE(eventsOf(kEventValueStored).empty());

    {
        // The recall lasts as long as this object, so the closing brace ends it and the last write
        // of the test is an ordinary edit again. The values alternate between !before and before,
        // so that each attempt asks for a real change.
        RecallScope recall(c, kLibScene);
        EXPECT_EQ(c.write(M::kInputOn, 5, 0, !before), 0) << "recall lock off: the recall's writes pass";
        c.set(M::kBackupOperationLock, 0, Lock::kRecallLock, 1);
        EXPECT_EQ(c.write(M::kInputOn, 5, 0, before), kErrParamLocked) << "recall lock on";
    }
    // The master switch alone locks nothing.
    c.set(M::kBackupOperationLock, 0, Lock::kLockInChOn, 0);
    EXPECT_EQ(c.write(M::kInputOn, 5, 0, before), 0);
}

TEST(EditChecks, IsolatedMixKeepsItsCategoriesDuringARecall) {
    Console c;
    // The first argument counts mixes from 0 and the second is a mask of categories. 8 is bit 3,
    // the faders, so the fader write is refused during the recall while the EQ write to the same
    // mix passes.
    c.isolateMix(3, 8); // mix 4: faders only
    // Stores 500 before the recall starts, so that the refused 600 below can be told from a value
    // that was never written.
    EXPECT_EQ(c.write(M::kMixFader, 3, 0, 500), 0) << "outside a recall every write passes";
    RecallScope recall(c, kLibScene);
    EXPECT_EQ(c.write(M::kMixFader, 3, 0, 600), kErrParamLocked);
    EXPECT_EQ(c.value(M::kMixFader, 3, 0), 500);
    EXPECT_EQ(c.write(M::kMixEQ, 3, P::kMixEQ::kEQ1Q, 7), 0);
    EXPECT_EQ(c.value(M::kMixEQ, 3, P::kMixEQ::kEQ1Q), 7);
    EXPECT_EQ(c.write(M::kMixFader, 4, 0, 600), 0) << "another mix";
    c.isolateMix(3, 1); // bit 0 covers every category
    EXPECT_EQ(c.write(M::kMixEQ, 3, P::kMixEQ::kEQ1Q, 9), kErrParamLocked);
    // A pair write tests both buses of the pair.
    c.isolateMix(5, 1);
    // The write names bus 4, whose fader passed above. The refusal comes from bus 5, the other
    // half of the pair.
    EXPECT_EQ(c.write(M::kMixPair, 4, 0, 1), kErrParamLocked);
    // Without the isolation master nothing is isolated.
    c.set(M::kSetupOutputIsolate, 0, 0, 0);
    // The same write as the one refused above, with the masks left as they were. Only the master
    // differs.
    EXPECT_EQ(c.write(M::kMixEQ, 3, P::kMixEQ::kEQ1Q, 9), 0);
}

TEST(EditChecks, StepAlignmentMovesByWholeStepsWithinTheLimits) {
    Console c;
    namespace C = P::kInputComp;
    c.set(M::kInputComp, 0, C::kCompThreshold, -500);
    // The request is 7 above the stored -500 and becomes one whole step of 10, giving -490. The
    // request of -507 below moves one step the other way, to -510. The start value is set again in
    // between because the result depends on it.
    EXPECT_EQ(c.write(M::kInputComp, 0, C::kCompThreshold, -493), 0);
    EXPECT_EQ(c.value(M::kInputComp, 0, C::kCompThreshold), -490);
    c.set(M::kInputComp, 0, C::kCompThreshold, -500);
    EXPECT_EQ(c.write(M::kInputComp, 0, C::kCompThreshold, -507), 0);
    EXPECT_EQ(c.value(M::kInputComp, 0, C::kCompThreshold), -510);

    // A step of +3 on the threshold is one write of one console step.
    c.set(M::kInputComp, 0, C::kCompThreshold, -500);
    events().clear();
    // Three units give -490, not -470: the request of -497 is aligned like any other write, so
    // only one stored event appears.
    EXPECT_EQ(c.e(M::kInputComp).stepValue(0, C::kCompThreshold, 3, kClientAll), 0);
    EXPECT_EQ(c.value(M::kInputComp, 0, C::kCompThreshold), -490);
    EXPECT_EQ(eventsOf(kEventValueStored).size(), 1u);
    // On the attenuator each unit is a step of its own.
    c.set(M::kInputAttenuator, 0, P::kInputAttenuator::kAtt, 0);
    events().clear();
    // Here the three units add up to 30, 10 for each, with one stored event per step. Whoever
    // counts stored events sees a different number from the threshold case for the same argument.
    EXPECT_EQ(c.e(M::kInputAttenuator).stepValue(0, P::kInputAttenuator::kAtt, 3, kClientAll), 0);
    EXPECT_EQ(c.value(M::kInputAttenuator, 0, P::kInputAttenuator::kAtt), 30);
    EXPECT_EQ(eventsOf(kEventValueStored).size(), 3u);

    // Off the step grid near the maximum: the aligned value is kept within the limit.
    namespace G = P::kInputGate;
    c.set(M::kInputGate, 0, G::kGateThreshold, -5);
    // The case only shows the limit at work while the maximum is 0, so that is checked first.
    // maxValue takes the element as its first argument, unlike write and stepValue.
    ASSERT_EQ(c.e(M::kInputGate).maxValue(G::kGateThreshold, 0), 0);
    EXPECT_EQ(c.write(M::kInputGate, 0, G::kGateThreshold, 0), 0);
    EXPECT_EQ(c.value(M::kInputGate, 0, G::kGateThreshold), 0);

    // EQ gains move in steps of 5.
    c.set(M::kInputEQ, 2, P::kInputEQ::kEQ1G, 0);
    // 1 is nearer to 0 than to 5, yet 5 is stored. Alignment follows the direction of the change
    // instead of rounding to the nearest step, so a small move is not swallowed.
    EXPECT_EQ(c.write(M::kInputEQ, 2, P::kInputEQ::kEQ1G, 1), 0);
    EXPECT_EQ(c.value(M::kInputEQ, 2, P::kInputEQ::kEQ1G), 5);
}

TEST(EditChecks, GatedRowsAllowEverythingWhileTheRulesAreOff) {
    Console c;
    namespace G = P::kInputGate;
    // The switch is thrown through module 0, but the writes to the gate and MIDI message modules
    // below obey it, so it is not a setting of one module.
    c.e(0).setRulesActiveWithEvent(false);
    EXPECT_EQ(c.write(M::kInputGate, 60, G::kGateAttack, 77), 0);
    EXPECT_EQ(c.write(M::kSceneMIDIMessage, 0, 0, 256), 0);
    // With the rules back on, the gate attack is tried with 78, since 77 is already stored. A
    // refusal of 77 could not be told from an unchanged value.
    c.e(0).setRulesActiveWithEvent(true);
    EXPECT_EQ(c.write(M::kInputGate, 60, G::kGateAttack, 78), kErrOutOfRange)
        << "channels 56-63 keep defaults";
    // 257 is refused and 255 passes on the same channel, so it is the value that is refused here,
    // not the row. The 256 above went through only because the rules were off.
    EXPECT_EQ(c.write(M::kSceneMIDIMessage, 1, 0, 257), kErrOutOfRange);
    EXPECT_EQ(c.write(M::kSceneMIDIMessage, 1, 0, 255), 0);
}

TEST(EditChecks, RefusalsOfTheConsole) {
    Console c;
    // Effect types without a place on this console.
    EXPECT_EQ(c.write(M::kEffect, 0, P::kEffect::kEffectType, 44), kCheckEffectNotAvailable);
    // Types 49 and 56 pass where 44 is refused, so the check picks out single types and is not a
    // plain upper bound at 44. The refusal also has a code of its own.
    EXPECT_EQ(c.write(M::kEffect, 0, P::kEffect::kEffectType, 49), 0);
    EXPECT_EQ(c.write(M::kEffect, 0, P::kEffect::kEffectType, 56), 0);
    // Unpairing the always-paired inputs.
    c.set(M::kInputPair, 50, 0, 1);
    // Both pair switches are set on first, so that writing 0 is a real change. Input 50 then
    // refuses it and input 20 accepts it.
    c.set(M::kInputPair, 20, 0, 1);
    EXPECT_EQ(c.write(M::kInputPair, 50, 0, 0), kErrOutOfRange);
    EXPECT_EQ(c.write(M::kInputPair, 20, 0, 0), 0);
    // The virtual soundcheck table.
    EXPECT_EQ(c.write(M::kSetupVSCTable, 0, 0, 3), kErrOutOfRange);
    EXPECT_EQ(c.write(M::kSetupVSCTable, 10, 0, 50), kErrOutOfRange);
    // With the soundcheck on, the table answers kErrNotAvailable instead of kErrOutOfRange, so a
    // caller can tell the two refusals apart.
    c.set(M::kSetupVSCOn, 0, 0, 1);
    EXPECT_EQ(c.write(M::kSetupVSCTable, 10, 0, 3), kErrNotAvailable);
    // Head-amplifier ports are exclusive; port 0 always passes.
    c.set(M::kSetupHX716, 2, P::kSetupHX716::kHX716Port, 3);
    // Unit 2 holds port 3, so unit 5 cannot take it.
    EXPECT_EQ(c.write(M::kSetupHX716, 5, P::kSetupHX716::kHX716Port, 3), kErrNotAvailable);
    EXPECT_EQ(c.write(M::kSetupHX716, 2, P::kSetupHX716::kHX716Port, 0), 0);
    // Output DCA assignments: bits 6 and 7 only.
    EXPECT_EQ(c.write(M::kMixDCA, 1, 0, 5), kErrOutOfRange);
    // 192 is 128 + 64, exactly bits 7 and 6. The refused 5 is 4 + 1, bits 2 and 0.
    EXPECT_EQ(c.write(M::kMixDCA, 1, 0, 192), 0);
    // Output EQ links: mixes 1-6, matrices 7 and 8.
    EXPECT_EQ(c.write(M::kMixEQLink, 0, 0, 7), kErrOutOfRange);
    // The ranges do not overlap: 7 is refused for a mix and accepted for a matrix, while 3 is
    // refused for a matrix.
    EXPECT_EQ(c.write(M::kMatrixEQLink, 0, 0, 3), kErrOutOfRange);
    EXPECT_EQ(c.write(M::kMatrixEQLink, 0, 0, 7), 0);
}

TEST(EditChecks, TimecodeFramesAreLimitedByTheRate) {
    Console c;
    namespace T = P::kSetupTCEventParams;
    c.set(M::kSetupTCEventParams, 0, T::kTCEventFrameRate, 4);
    // The frame is the low byte of the packed time. 0x28 is 40, which rate 4 limits to 0x18, or
    // 24, and the three upper bytes stay as written. The write still returns 0, so the caller
    // learns of the change only by reading back.
    EXPECT_EQ(c.write(M::kSetupTCEventParams, 0, T::kTCEventOffsetTime, 0x01020328), 0); // frame 40
    EXPECT_EQ(c.value(M::kSetupTCEventParams, 0, T::kTCEventOffsetTime), 0x01020318);
    // 24 is the highest frame this rate keeps. The byte above it changes from 03 to 04, so the
    // write is not a repeat of the stored value.
    EXPECT_EQ(c.write(M::kSetupTCEventParams, 0, T::kTCEventOffsetTime, 0x01020418), 0); // frame 24
    EXPECT_EQ(c.value(M::kSetupTCEventParams, 0, T::kTCEventOffsetTime), 0x01020418);
    // A rate beyond the table changes nothing.
    c.set(M::kSetupTCEventParams, 0, T::kTCEventFrameRate, 9);
    EXPECT_EQ(c.write(M::kSetupTCEventParams, 0, T::kTCEventOffsetTime, 0x01020428), 0);
    EXPECT_EQ(c.value(M::kSetupTCEventParams, 0, T::kTCEventOffsetTime), 0x01020428);
}

TEST(EditChecks, BackupCopiesForwardToTheLiveModule) {
    Console c;
    events().clear();
    // The write names the backup module, but the value has to arrive in the live one. A forward
    // that only stored the backup copy would fail on the next line.
    EXPECT_EQ(c.write(M::kBackupMixFader, 2, 0, 700), 0);
    EXPECT_EQ(c.value(M::kMixFader, 2, 0), 700);
    // The mix fader's own rule keeps its backup copy.
    EXPECT_EQ(c.value(M::kBackupMixFader, 2, 0), 700);
    EXPECT_EQ(c.write(M::kBackupInputPan, 4, P::kBackupInputPan::kChannelPan, -20), 0);
    EXPECT_EQ(c.value(M::kInputPan, 4, P::kInputPan::kChannelPan), -20);
    // The input pan is stored by its own rule: the write itself stores nothing more.
    EXPECT_EQ(c.write(M::kInputPan, 6, P::kInputPan::kChannelPan, 11), 0);
    EXPECT_EQ(c.value(M::kInputPan, 6, P::kInputPan::kChannelPan), 11);
}

TEST(EditChecks, SendPansOfFixedMixesFollowTheChannelPan) {
    Console c;
    namespace S = P::kInputToMix;
    c.set(M::kMixType, 2, 0, 1); // mixes 3 and 4 fixed
    // Element 1 is the send pan shared by mixes 3 and 4. While kFixedMixPan is 0 the write is
    // refused, and once it is 1 the same write passes.
    EXPECT_EQ(c.write(M::kInputToMixPan, 0, 1, 10), kErrNotAvailable);
    c.set(M::kInputToMix, 0, S::kFixedMixPan, 1);
    // One write travels in two hops: it is turned into a write of the channel pan, and the rule
    // for that pan then writes the fixed send. Both ends are checked, since a break in the second
    // hop would leave the channel pan right and the send wrong.
    EXPECT_EQ(c.write(M::kInputToMixPan, 0, 1, 10), 0);
    EXPECT_EQ(c.value(M::kInputPan, 0, P::kInputPan::kChannelPan), 10) << "written as the channel pan";
    EXPECT_EQ(c.value(M::kInputToMixPan, 0, 1), 10) << "the pan rule carries it to the fixed send";
    // Variable mixes store their own pan.
    EXPECT_EQ(c.write(M::kInputToMixPan, 0, 0, -5), 0);
    EXPECT_EQ(c.value(M::kInputToMixPan, 0, 0), -5);
    // A fixed mix's send: position 0 and level 823 only.
    EXPECT_EQ(c.write(M::kInputToMix, 3, S::kMix1Level + 3 * 2, 100), kErrOutOfRange);
    // Levels of neighbouring mixes lie two elements apart, so 3 * 2 reaches mix 4, the second of
    // the fixed pair.
    EXPECT_EQ(c.write(M::kInputToMix, 3, S::kMix1Level + 3 * 2, 823), 0);
}

TEST(EditChecks, CascadeLinksSendEqWritesToTheLeadingBus) {
    Console c;
    namespace D = P::kSetupDIOCascade;
    // A write is redirected when several settings agree: cascade on, cascade type, the same link
    // number on matrix and bus, and the parameter link of that bus.
    c.set(M::kSetupDIOCascade, 0, D::kDIOCascadeOn, 1);
    c.set(M::kSetupDIOCascade, 0, D::kDIOCascadeType, 2);
    c.set(M::kMatrixEQLink, 1, 0, 7);
    // A write would refuse 7 for a mix, as RefusalsOfTheConsole shows, so the matching number is
    // placed with set.
    c.set(M::kMixEQLink, 5, 0, 7);
    c.set(M::kSetupDIOCascadeParamLinkMix, 5, 0, 1);
    EXPECT_EQ(c.write(M::kMatrixEQ, 1, P::kMatrixEQ::kEQ1Q, 12), 0);
    EXPECT_EQ(c.value(M::kMixEQ, 5, P::kMixEQ::kEQ1Q), 12);
    // The matrix keeps its 0: the write is moved to mix 5, not copied.
    EXPECT_EQ(c.value(M::kMatrixEQ, 1, P::kMatrixEQ::kEQ1Q), 0);
    // Without the bus's parameter link, the candidate does not qualify: stereo 2 is next.
    c.set(M::kSetupDIOCascadeParamLinkMix, 5, 0, 0);
    c.set(M::kStereoEQLink, 2, 0, 7);
    c.set(M::kSetupDIOCascadeParamLinkSt, 2, 0, 1);
    TParamRef ref{M::kMatrixComp, 1, 0, 0};
    c.set(M::kMatrixCompLink, 1, 0, 4);
    c.set(M::kStereoCompLink, 2, 0, 4);
    // The function rewrites the reference in place, so module and channel afterwards name the bus
    // that is to receive the write. Here matrix 1 becomes stereo 2, which shares compressor link
    // 4.
    followCascadeLink(c.elements(), &ref, TCascadeLinkTable::Compressor);
    EXPECT_EQ(ref.module, M::kStereoComp);
    EXPECT_EQ(ref.channel, 2);
    // Internal access leaves the target alone.
    TParamRef internal{M::kMatrixComp, 1, 0, 0};
    {
        // The links are still those that redirected ref above. Only the switch held in this block
        // keeps internal on its matrix.
        ScopedUnlockedSilentWritesSwitch access(c.elements(), true);
        followCascadeLink(c.elements(), &internal, TCascadeLinkTable::Compressor);
    }
    EXPECT_EQ(internal.module, M::kMatrixComp);
}

TEST(EditChecks, ActiveEffectRacksAreBoundedByIsolatedSources) {
    Console c;
    // 512 is bit 9 of the category mask. The patch source below is 57 plus the mix counted from 0,
    // so 59 names the same mix 2 that is isolated here.
    c.isolateMix(2, 512);
    c.set(M::kPatchOutGEQSrc, 15, 0, 57 + 2); // GEQ 15 on the insert of mix 3
    RecallScope recall(c, kLibScene);
    // With that rack tied to an isolated mix the bound lies between 4 and 5: five active racks are
    // refused, four pass.
    EXPECT_EQ(c.write(M::kNumActiveFx, 0, 0, 5), kErrParamLocked);
    EXPECT_EQ(c.write(M::kNumActiveFx, 0, 0, 4), 0);
}

TEST(EditChecks, ThePreviewKeyIsSwitchedByRulesOnly) {
    Console c;
    namespace K = P::kBackupKeySelect;
    EXPECT_EQ(c.write(M::kBackupKeySelect, 0, K::kKeySelectPreview, 1), kErrNotAvailable);
    EXPECT_EQ(c.value(M::kBackupKeySelect, 0, K::kKeySelectPreview), 0);
    // The rule sets the very element that refused a direct write. Code that needs the preview has
    // to come this way, and previewActive then follows the element on and off.
    switchPreviewByRule(c.elements(), true, kClientAll);
    EXPECT_EQ(c.value(M::kBackupKeySelect, 0, K::kKeySelectPreview), 1);
    EXPECT_TRUE(previewActive(c.elements()));
    switchPreviewByRule(c.elements(), false, kClientAll);
    EXPECT_FALSE(previewActive(c.elements()));
}

TEST(EditChecks, HeadAmpGainsRoundOneWay) {
    Console c;
    namespace H = P::kHX716;
    c.set(M::kSetupHX716Type, 1, 0, 2);
    c.set(M::kHX716, 1, H::kHX716Gain3, 18);
    // The steps are 6 apart. 18 is the nearest step to 20, but taking it would leave the gain
    // where it was, so the write goes on to 24.
    EXPECT_EQ(c.write(M::kHX716, 1, H::kHX716Gain3, 20), 0);
    EXPECT_EQ(c.value(M::kHX716, 1, H::kHX716Gain3), 24);
    // During this recall the nearest step counts: 71 is one below 72, and 44 is two above 42 but
    // four below 48.
    RecallScope recall(c, kLibHeadAmp, 0);
    EXPECT_EQ(c.write(M::kHX716, 1, H::kHX716Gain3, 71), 0);
    EXPECT_EQ(c.value(M::kHX716, 1, H::kHX716Gain3), 72) << "to the nearest step, as a type change rounds";
    EXPECT_EQ(c.write(M::kHX716, 1, H::kHX716Gain3, 44), 0);
    EXPECT_EQ(c.value(M::kHX716, 1, H::kHX716Gain3), 42);
    // Unit 8 takes its defaults only.
    EXPECT_EQ(c.write(M::kHX716, 8, H::kHX716HPF1, 1), kErrNotAvailable);
}

TEST(EditChecks, SystemConfigLockAndSceneRecalls) {
    Console c;
    c.lock(Lock::kLockSysConfig);
    EXPECT_EQ(c.write(M::kSetupPairMode, 0, 0, 1), kErrParamLocked);
    EXPECT_EQ(c.write(M::kSceneSurroundMode, 0, 0, 1), kErrParamLocked);
    // The lock depends on the channel in this module: 3 passes and 12 is refused.
    EXPECT_EQ(c.write(M::kBackupPhantomMaster, 3, 0, 1), 0) << "channels 0-8 are never locked";
    EXPECT_EQ(c.write(M::kBackupPhantomMaster, 12, 0, 1), kErrParamLocked);
    // The recall opens the scene module only. With the recall lock on as well, that way is closed
    // too. The last write asks for 2 because 1 is stored by then.
    RecallScope recall(c, kLibScene);
    EXPECT_EQ(c.write(M::kSceneSurroundMode, 0, 0, 1), 0) << "a scene module during a scene recall";
    EXPECT_EQ(c.write(M::kSetupPairMode, 0, 0, 1), kErrParamLocked) << "setup modules stay locked";
    c.set(M::kBackupOperationLock, 0, Lock::kRecallLock, 1);
    EXPECT_EQ(c.write(M::kSceneSurroundMode, 0, 0, 2), kErrParamLocked);
}

TEST(EditChecks, DerivedStatesAreTheConsolesToSet) {
    Console c;
    EXPECT_EQ(c.write(M::kDCAAssignNum, 0, 0, 3), kErrNotAvailable);
    // Only the return codes are checked here. 0 says that the write was accepted, not what was
    // stored.
    EXPECT_EQ(c.write(M::kSetupCue, 0, P::kSetupCue::kCueActive, 1), 0);
    EXPECT_EQ(c.write(M::kBackupActiveInputOn, 0, 0, 1), 0);
}

TEST(EditChecks, LinkedGeqRacksForwardToTheRackOnALinkedBus) {
    Console c;
    // Racks 2 and 3 share link number 1, and only rack 3 is patched to a bus with its parameter
    // link on: 57 + 5 is mix 5. That makes rack 3 the target for both.
    c.set(M::kGEQ, 2, P::kGEQ::kGEQLink, 1);
    c.set(M::kGEQ, 3, P::kGEQ::kGEQLink, 1);
    c.set(M::kPatchOutGEQSrc, 3, 0, 57 + 5);
    c.set(M::kSetupDIOCascadeParamLinkMix, 5, 0, 1);
    EXPECT_EQ(c.write(M::kGEQ, 2, P::kGEQ::kGEQOn, 1), 0);
    EXPECT_EQ(c.value(M::kGEQ, 3, P::kGEQ::kGEQOn), 1);
    EXPECT_EQ(c.value(M::kGEQ, 2, P::kGEQ::kGEQOn), 0);
    // The PEQ module has no link set here. It follows the link of the GEQ racks with the same
    // numbers.
    EXPECT_EQ(c.write(M::kPEQ, 2, P::kPEQ::kEQ1Q, 9), 0);
    EXPECT_EQ(c.value(M::kPEQ, 3, P::kPEQ::kEQ1Q), 9);
    // The link number itself is never forwarded; a rack on the linked bus keeps its writes.
    EXPECT_EQ(c.write(M::kGEQ, 3, P::kGEQ::kGEQGain5, 20), 0);
    EXPECT_EQ(c.value(M::kGEQ, 3, P::kGEQ::kGEQGain5), 20);
    // Forwarding runs one way: what is written to rack 3 does not come back to rack 2.
    EXPECT_EQ(c.value(M::kGEQ, 2, P::kGEQ::kGEQGain5), 0);
}

TEST(EditChecks, SoloSafeWhilePreviewingIsWrittenLive) {
    Console c;
    switchPreviewByRule(c.elements(), true, kClientAll);
    EXPECT_EQ(c.write(M::kSetupSoloSafeMix, 2, 0, 1), 0);
    // Read through readImage rather than c.value, because with the preview on the check has to say
    // which image it means.
    EXPECT_EQ(c.e(M::kSetupSoloSafeMix).readImage(2, 0, true), 1);
}

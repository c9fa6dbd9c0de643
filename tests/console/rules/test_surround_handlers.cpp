// The change handlers of mix type, mix minus and surround, written through the checked write path
// of the built memory: sends of fixed and variable mixes, the mix-minus command, surround modes
// and bus groups, the surround monitor's bass management, SPL85, bus solo and oscillator.
#include "RulesTestSupport.h"

#include "console/rules/SurroundHandlers.h"

using namespace rules_test;

namespace {

namespace S = P::kSetupSurrMonitor;
namespace B = P::kSetupSurrMoniBus;

// Sends take three consecutive elements per mix, starting at element 3: switch, position, level.
// Mixes count from 0, so mix 0 has 3, 4 and 5, and mix 2 has 9, 10 and 11. The three helpers have
// to keep the same factor and neighbouring offsets.
int sendOn(int mix) {
    return 3 * mix + 3;
}
int sendPos(int mix) {
    return 3 * mix + 4;
}
int sendLevel(int mix) {
    return 3 * mix + 5;
}

// Console calls take module, channel, element in that order; these monitor settings sit on channel
// 0.
int monitor(Console& c, int element) {
    return c.value(M::kSetupSurrMonitor, 0, element);
}

} // namespace

TEST(SurroundHandlers, AFixedMixSendsAtNominalLevelThroughSwitches) {
    Console c;
    const int inputs = c.e(M::kInputToMix).channelCount();
    for (int i = 0; i < inputs; i++) {
        // The seeds differ from what the fixed mix must leave behind (level 823, switch 0,
        // position 0), so the checks below cannot pass on start values.
        c.set(M::kInputToMix, i, sendLevel(2), 300);
        c.set(M::kInputToMix, i, sendOn(3), 1);
        c.set(M::kInputToMix, i, sendPos(2), 1);
    }
    // Input 6/7 pair with fixed-mix pan and a stereo pan mode: the send pan follows the channel.
    c.set(M::kInputToMix, 6, P::kInputToMix::kFixedMixPan, 1);
    c.set(M::kInputToMix, 7, P::kInputToMix::kFixedMixPan, 1);
    c.set(M::kInputPan, 6, P::kInputPan::kPanMode, 3);
    c.set(M::kInputPan, 6, P::kInputPan::kChannelPan, -20);
    // Send pans are held per pair of mixes: element 1 serves mixes 2 and 3. Input 8 does not have
    // the fixed-mix pan set here, so its 40 must fall to 0, while input 6 takes its channel pan of
    // -20.
    c.set(M::kInputToMixPan, 8, 1, 40);
    // Only mix 2 is written, yet mix 3 has to take the same type, and the sends to both are
    // rewritten.
    EXPECT_EQ(c.write(M::kMixType, 2, 0, 1), 0);
    EXPECT_EQ(c.value(M::kMixType, 2, 0), 1);
    EXPECT_EQ(c.value(M::kMixType, 3, 0), 1);
    for (int i = 0; i < inputs; i++)
        for (int mix : {2, 3}) {
            EXPECT_EQ(c.value(M::kInputToMix, i, sendOn(mix)), 0) << i << " " << mix;
            EXPECT_EQ(c.value(M::kInputToMix, i, sendLevel(mix)), 823) << i << " " << mix;
            EXPECT_EQ(c.value(M::kInputToMix, i, sendPos(mix)), 0) << i << " " << mix;
        }
    EXPECT_EQ(c.value(M::kInputToMixPan, 6, 1), -20);
    EXPECT_EQ(c.value(M::kInputToMixPan, 8, 1), 0);

    // Variable again: levels 0 and switches on; an unpaired pan of a pair goes hard left/right.
    c.set(M::kInputPair, 10, 0, 1);
    c.set(M::kInputPair, 11, 0, 1);
    // This time the write goes through mix 3, which shows that either mix of the two carries the
    // other along.
    EXPECT_EQ(c.write(M::kMixType, 3, 0, 0), 0);
    EXPECT_EQ(c.value(M::kMixType, 2, 0), 0);
    EXPECT_EQ(c.value(M::kInputToMix, 0, sendLevel(2)), 0);
    EXPECT_EQ(c.value(M::kInputToMix, 0, sendOn(3)), 1);
    // The range calls take element first and channel second, the reverse of value(). The even
    // input of the pair gets the minimum and the odd one the maximum.
    EXPECT_EQ(c.value(M::kInputToMixPan, 10, 1), c.e(M::kInputToMixPan).minValue(1, 10));
    EXPECT_EQ(c.value(M::kInputToMixPan, 11, 1), c.e(M::kInputToMixPan).maxValue(1, 11));
}

// Input 4 is the one left out of mix 1; input 9 stands for the inputs that stay in.
TEST(SurroundHandlers, MixMinusTakesOneInputOutOfTheMix) {
    namespace X = P::kBackupMixMinus;
    struct Case {
        bool fixed, mixPaired;
        int outLevel, outOn;
    };
    // A variable mix drops the input by level, giving 0 with the switch on. A fixed mix keeps the
    // level at 823 and drops it by the switch. Pairing the mixes does not change how input 4 is
    // dropped.
    const Case cases[] = {{false, false, 0, 1}, {true, false, 823, 0}, {false, true, 0, 1}};
    for (const Case& k : cases) {
        Console c;
        c.set(M::kBackupMixMinus, 0, X::kInputChannel, 4);
        c.set(M::kBackupMixMinus, 0, X::kMixChannel, 1);
        c.set(M::kMixType, 1, 0, k.fixed ? 1 : 0);
        if (k.mixPaired) {
            c.set(M::kMixPair, 0, 0, 1);
            c.set(M::kMixPair, 1, 0, 1);
            // Pan only matters for a pair: input 9's channel pan of 25 has to arrive in element 0,
            // the send pan shared by mixes 0 and 1.
            c.set(M::kInputPan, 9, P::kInputPan::kChannelPan, 25);
        }
        // The element acts as a command: the sends are rewritten, but the 1 is not kept. The write
        // therefore answers kErrSameParam and the element reads 0, although the work was done.
        EXPECT_EQ(c.write(M::kBackupMixMinus, 0, X::kDoMixMinus, 1), kErrSameParam);
        EXPECT_EQ(c.read(M::kBackupMixMinus, 0, X::kDoMixMinus), 0);
        EXPECT_EQ(c.value(M::kMixPostToStereo, 1, 0), 1);
        EXPECT_EQ(c.value(M::kMixPostToStereo, 0, 0), k.mixPaired ? 1 : 0);
        EXPECT_EQ(c.value(M::kInputToMix, 4, sendLevel(1)), k.outLevel);
        EXPECT_EQ(c.value(M::kInputToMix, 4, sendOn(1)), k.outOn);
        EXPECT_EQ(c.value(M::kInputToMix, 9, sendLevel(1)), 823);
        EXPECT_EQ(c.value(M::kInputToMix, 9, sendOn(1)), 1);
        // Mix 0 is drawn in only as the partner of mix 1. Without the pair its send must still
        // hold the default, and its post-to-stereo switch stays 0.
        EXPECT_EQ(c.value(M::kInputToMix, 9, sendLevel(0)),
                  k.mixPaired ? 823 : c.e(M::kInputToMix).defaultValue(9, sendLevel(0)));
        EXPECT_EQ(c.value(M::kInputToMixPan, 9, 0), k.mixPaired ? 25 : 0);
    }
}

TEST(SurroundHandlers, SurroundModeTurnsTheFirstMixesIntoFixedBuses) {
    Console c;
    c.set(M::kSceneSurroundMode, 0, 0, 2);
    // This is the state of mode 2 with six fixed mixes, but kPairFS is set on two mixes more, so
    // the change to mode 1 has something to clear beyond the first four.
    for (int mix = 0; mix < 8; mix++) {
        c.set(M::kMixType, mix, 0, mix < 6 ? 1 : 0);
        c.set(M::kMixPair, mix, P::kMixPair::kPairFS, 1);
    }
    // Bus solo starts on because the mode change has to end it and leave the eight buses switched
    // on.
    c.set(M::kSetupSurrMonitor, 0, S::kMonitorBusSolo, 1);
    EXPECT_EQ(c.write(M::kSceneSurroundMode, 0, 0, 1), 0);
    for (int mix = 0; mix < 8; mix++)
        EXPECT_EQ(c.value(M::kMixType, mix, 0), mix < 4 ? 1 : 0) << mix;
    for (int mix = 0; mix < 8; mix++)
        EXPECT_EQ(c.value(M::kMixPair, mix, P::kMixPair::kPairFS), mix < 4 ? 1 : 0) << mix;
    EXPECT_EQ(monitor(c, S::kMonitorMatrix), 1);
    EXPECT_EQ(monitor(c, S::kMonitorBusSolo), 0);
    for (int b = 0; b < 8; b++)
        EXPECT_EQ(c.value(M::kSetupSurrMoniBus, b, B::kMonitorBusOn), 1) << b;
    // Mix numbers in the messages count from 1: index 4 was fixed under mode 2 and is freed by
    // mode 1, while index 3 lies within the first four under both.
    EXPECT_EQ(c.value(M::kInputToMix, 0, sendLevel(4)), 0) << "mix 5 is variable again";
    EXPECT_EQ(c.value(M::kInputToMix, 0, sendLevel(3)), 823) << "mix 4 stays a surround bus";
}

TEST(SurroundHandlers, TheBusGroupMovesTheSurroundBuses) {
    Console c;
    c.set(M::kSceneSurroundMode, 0, 0, 1);
    for (int mix = 0; mix < 4; mix++)
        c.set(M::kMixType, mix, 0, 1);
    // Group 1 shifts the four fixed buses of mode 1 by eight mixes: 0 to 3 become variable and 8
    // to 11 become fixed.
    EXPECT_EQ(c.write(M::kSetupSurrBusGroup, 0, 0, 1), 0);
    for (int mix = 0; mix < 16; mix++)
        EXPECT_EQ(c.value(M::kMixType, mix, 0), mix >= 8 && mix < 12 ? 1 : 0) << mix;
}

TEST(SurroundHandlers, BusAssignmentsSwapWithTheirSends) {
    namespace A = P::kSetupSurrBusAssign;
    Console c;
    // The initial setup assigns bus 3 to channel 3; it moves out of the way.
    c.set(M::kSetupSurrBusAssign, 3, A::kSurr51BusAssign, 7);
    // Channel 2 holds bus 1 and channel 4 holds bus 3. Writing 3 to channel 2 therefore hands its
    // old bus 1 to channel 4, so no bus is assigned twice.
    c.set(M::kSetupSurrBusAssign, 2, A::kSurr51BusAssign, 1);
    c.set(M::kSetupSurrBusAssign, 4, A::kSurr51BusAssign, 3);
    c.set(M::kInputToMix, 0, sendOn(2), 1);
    c.set(M::kInputToMix, 0, sendOn(4), 0);
    EXPECT_EQ(c.write(M::kSetupSurrBusAssign, 2, A::kSurr51BusAssign, 3), 0);
    EXPECT_EQ(c.value(M::kSetupSurrBusAssign, 2, A::kSurr51BusAssign), 3);
    EXPECT_EQ(c.value(M::kSetupSurrBusAssign, 4, A::kSurr51BusAssign), 1);
    // The send switches trade places with the assignments: input 0 had 1 on mix 2 and 0 on mix 4,
    // and now has the reverse. The mixes go by the channel numbers 2 and 4, not by the bus
    // numbers.
    EXPECT_EQ(c.value(M::kInputToMix, 0, sendOn(2)), 0);
    EXPECT_EQ(c.value(M::kInputToMix, 0, sendOn(4)), 1);
}

TEST(SurroundHandlers, MonitorMatrixFollowsTheSurroundMode) {
    struct Case {
        int mode, written, stored;
    };
    // The stored value can differ from the written one, depending on the mode. Under mode 1 a
    // written 3 becomes 1 but a 2 stays; under mode 2 a 3 becomes 0 but a 1 stays; mode 3 keeps
    // the 3.
    const Case cases[] = {{0, 1, 2}, {1, 3, 1}, {1, 2, 2}, {2, 3, 0}, {2, 1, 1}, {3, 3, 3}};
    for (const Case& k : cases) {
        Console c;
        c.set(M::kSceneSurroundMode, 0, 0, k.mode);
        // The start value must differ from the written one so that the write is a change; for the
        // cases above it comes out as 0.
        c.set(M::kSetupSurrMonitor, 0, S::kMonitorMatrix, k.written == 0 ? 1 : 0);
        c.write(M::kSetupSurrMonitor, 0, S::kMonitorMatrix, k.written);
        EXPECT_EQ(monitor(c, S::kMonitorMatrix), k.stored) << k.mode << " " << k.written;
    }
}

TEST(SurroundHandlers, BassManagementPatterns) {
    struct Case {
        int pattern, hpf, lpf1, lpf2, att, amp;
    };
    // Patterns 0 to 3 combine two choices: odd numbers raise lpf1 from 1 to 3, and 2 and 3 lower
    // att from 0 to -3. Pattern 3 has both. Pattern 4 stands apart, with hpf, lpf1 and amp at 0
    // and lpf2 at 3.
    const Case cases[] = {
        {0, 1, 1, 1, 0, 10},  {1, 1, 3, 1, 0, 10}, {2, 1, 1, 1, -3, 10},
        {3, 1, 3, 1, -3, 10}, {4, 0, 0, 3, 0, 0},
    };
    for (const Case& k : cases) {
        const NSRules::TBassPattern* p = NSRules::bassManagePattern(k.pattern);
        // A missing pattern must end the test here, because the next lines read through the
        // pointer.
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->hpf, k.hpf);
        EXPECT_EQ(p->lpf1, k.lpf1);
        EXPECT_EQ(p->lpf2, k.lpf2);
        EXPECT_EQ(p->att, k.att);
        EXPECT_EQ(p->amp, k.amp);
    }
    // The table holds patterns 0 to 4; a number on either side answers null, which a caller has to
    // check before using the result.
    EXPECT_EQ(NSRules::bassManagePattern(5), nullptr);
    EXPECT_EQ(NSRules::bassManagePattern(-1), nullptr);
}

// What the patterns write is kept: the bass-management settings are wider than one bit.
TEST(SurroundHandlers, BassManagementPatternsAreStored) {
    Console c;
    CElement& m = c.e(M::kSetupSurrMonitor);
    // The settings must reach 10 for AMP, -3 for ATT and 3 for both LPFs. With a narrower range
    // the test stops here rather than reporting a mismatch for pattern after pattern.
    ASSERT_FALSE(m.maxValue(S::kBassManageAMP, 0) < 10 || m.minValue(S::kBassManageATT, 0) > -3 ||
                 m.maxValue(S::kBassManageLPF1, 0) < 3 || m.maxValue(S::kBassManageLPF2, 0) < 3)
        << "the bass-management settings cannot hold what the patterns write";
    // In this order each step changes at least one stored value. AMP, for instance, goes 10, 0, 10
    // as pattern 4 comes and goes, and the last step moves ATT from 0 to -3.
    for (int pattern : {3, 4, 1, 0, 2}) {
        const NSRules::TBassPattern* p = NSRules::bassManagePattern(pattern);
        c.write(M::kSetupSurrMonitor, 0, S::kBassManagePattern, pattern);
        EXPECT_EQ(monitor(c, S::kBassManagePattern), pattern);
        // One table value feeds several settings: hpf goes to three of them and att to two.
        EXPECT_EQ(monitor(c, S::kBassManageHPF), p->hpf) << pattern;
        EXPECT_EQ(monitor(c, S::kBassManageHPF2), p->hpf) << pattern;
        EXPECT_EQ(monitor(c, S::kBassManageHPF3), p->hpf) << pattern;
        EXPECT_EQ(monitor(c, S::kBassManageLPF1), p->lpf1) << pattern;
        EXPECT_EQ(monitor(c, S::kBassManageLPF2), p->lpf2) << pattern;
        EXPECT_EQ(monitor(c, S::kBassManageATT), p->att) << pattern;
        EXPECT_EQ(monitor(c, S::kBassManageATT2), p->att) << pattern;
        EXPECT_EQ(monitor(c, S::kBassManageAMP), p->amp) << pattern;
    }
}

TEST(SurroundHandlers, LookupsFromStoredValuesOutOfRangeChangeNothing) {
    Console c;
    c.set(M::kSetupSurrMonitor, 0, S::kBassManageHPF, 1);
    c.set(M::kSetupSurrMonitor, 0, S::kBassManageHPF2, 1);
    // A pattern number beyond the table, as a console message could carry it.
    c.e(0).runChangeHandler(M::kSetupSurrMonitor, 0, S::kBassManagePattern, 9, kClientAll);
    EXPECT_EQ(monitor(c, S::kBassManageHPF), 1);
    EXPECT_EQ(monitor(c, S::kBassManageHPF2), 1);
    // A stored surround mode beyond the table: bus solo, monitor matrix and bus solo flags.
    c.set(M::kSceneSurroundMode, 0, 0, 7);
    for (int b = 0; b < 8; b++)
        c.set(M::kSetupSurrMoniBus, b, B::kMonitorBusOnBK, 1);
    // Mode 7 has no solo pattern, so the flags must stay as seeded, whereas mode 1 would clear the
    // last four.
    c.e(0).runChangeHandler(M::kSetupSurrMonitor, 0, S::kMonitorBusSolo, 1, kClientAll);
    for (int b = 0; b < 8; b++)
        EXPECT_EQ(c.value(M::kSetupSurrMoniBus, b, B::kMonitorBusOnBK), 1) << b;
    // With no table entry for the mode, the written 3 is stored as it is; under mode 1 it would
    // have become 1.
    EXPECT_EQ(c.write(M::kSetupSurrMonitor, 0, S::kMonitorMatrix, 3), 0);
    EXPECT_EQ(monitor(c, S::kMonitorMatrix), 3);
    c.set(M::kSetupSurrMonitor, 0, S::kMonitorBusSolo, 1);
    // With solo on and an unknown mode, clearing a bus flag is turned down and the flag keeps its
    // 1.
    EXPECT_EQ(c.write(M::kSetupSurrMoniBus, 1, B::kMonitorBusOnBK, 0), kErrSameParam);
    EXPECT_EQ(c.value(M::kSetupSurrMoniBus, 1, B::kMonitorBusOnBK), 1);
    // Number 4 is already beyond both lookups, which report it differently: null for the pattern,
    // -1 for the count.
    EXPECT_EQ(NSRules::busSoloPattern(4), nullptr);
    EXPECT_EQ(NSRules::surroundBusCount(4), -1);
    // A surround mode beyond the table written as a console message rewrites no mix.
    c.set(M::kSceneSurroundMode, 0, 0, 0);
    // Mix 0 starts variable, so a mode wrongly applied would show by turning it fixed.
    c.set(M::kMixType, 0, 0, 0);
    c.e(0).runChangeHandler(M::kSceneSurroundMode, 0, 0, 6, kClientAll);
    EXPECT_EQ(c.value(M::kMixType, 0, 0), 0);
}

TEST(SurroundHandlers, BusSoloPicksOneBus) {
    Console c;
    c.set(M::kSceneSurroundMode, 0, 0, 1);
    EXPECT_EQ(c.write(M::kSetupSurrMonitor, 0, S::kMonitorBusSolo, 1), 0);
    // Mode 1 has four surround buses, so turning solo on raises the first four flags and clears
    // the rest.
    const int flags[] = {1, 1, 1, 1, 0, 0, 0, 0};
    for (int b = 0; b < 8; b++)
        EXPECT_EQ(c.value(M::kSetupSurrMoniBus, b, B::kMonitorBusOnBK), flags[b]) << b;
    // Several soloed: a bus written picks itself alone.
    EXPECT_EQ(c.write(M::kSetupSurrMoniBus, 2, B::kMonitorBusOnBK, 0), 0);
    // The value written was 0, yet bus 2 ends up as the one bus on: while several are on, the
    // write selects the bus whatever its value.
    for (int b = 0; b < 8; b++)
        EXPECT_EQ(c.value(M::kSetupSurrMoniBus, b, B::kMonitorBusOnBK), b == 2 ? 1 : 0) << b;
    // Un-soloing the only soloed bus turns every bus back on.
    c.set(M::kSetupSurrMoniBus, 2, B::kMonitorBusOnBK, 1);
    EXPECT_EQ(c.write(M::kSetupSurrMoniBus, 2, B::kMonitorBusOnBK, 0), 0);
    for (int b = 0; b < 8; b++)
        EXPECT_EQ(c.value(M::kSetupSurrMoniBus, b, B::kMonitorBusOnBK), 1) << b;
}

TEST(SurroundHandlers, Spl85Calibration) {
    Console c;
    // No surround level has been set in this console yet, and switching SPL85 on is refused. Once
    // the level is 12 the same write succeeds and takes 12 over as the calibrated level.
    EXPECT_EQ(c.write(M::kSetupSurrMonitor, 0, S::kSurrMonitorSPL85, 1), kErrSameParam);
    EXPECT_EQ(monitor(c, S::kSurrMonitorSPL85), 0);
    c.set(M::kSetupMonitor, 0, P::kSetupMonitor::kMonitorSurrLevel, 12);
    EXPECT_EQ(c.write(M::kSetupSurrMonitor, 0, S::kSurrMonitorSPL85, 1), 0);
    EXPECT_EQ(monitor(c, S::kMonitorSurrSPL85Level), 12);
    EXPECT_EQ(monitor(c, S::kSnapToSPL85), 1);
    // Moving the calibrated level to 10, away from the 12 taken over, drops the snap flag. A level
    // of 0 is refused outright.
    EXPECT_EQ(c.write(M::kSetupSurrMonitor, 0, S::kMonitorSurrSPL85Level, 10), 0);
    EXPECT_EQ(monitor(c, S::kSnapToSPL85), 0);
    EXPECT_EQ(c.write(M::kSetupSurrMonitor, 0, S::kMonitorSurrSPL85Level, 0), kErrSameParam);
    EXPECT_EQ(c.write(M::kSetupSurrMonitor, 0, S::kSnapToSPL85, 1), 0);
    EXPECT_EQ(c.write(M::kSetupSurrMonitor, 0, S::kMonitorSurrSPL85Level, 12), 0);
    EXPECT_EQ(monitor(c, S::kSnapToSPL85), 1);
    EXPECT_EQ(c.write(M::kSetupSurrMonitor, 0, S::kSnapToSPL85, 0), kErrSameParam) << "levels equal";
    // Switching SPL85 off clears the snap flag, which the direct write just before could not do.
    EXPECT_EQ(c.write(M::kSetupSurrMonitor, 0, S::kSurrMonitorSPL85, 0), 0);
    EXPECT_EQ(monitor(c, S::kSnapToSPL85), 0);
}

TEST(SurroundHandlers, SpeakerOscillatorRotation) {
    Console c;
    // The two switches are tied together: starting the rotation also turns the oscillator on, and
    // turning the oscillator off ends the rotation.
    EXPECT_EQ(c.write(M::kSetupSurrMonitor, 0, S::kSpeakerOscRotOn, 1), 0);
    EXPECT_EQ(monitor(c, S::kSpeakerOscOn), 1);
    EXPECT_EQ(c.write(M::kSetupSurrMonitor, 0, S::kSpeakerOscOn, 0), 0);
    EXPECT_EQ(monitor(c, S::kSpeakerOscRotOn), 0);
    EXPECT_EQ(c.write(M::kSetupSurrMonitor, 0, S::kSpeakerOscRotOn, 1), 0);
    // A manual bus choice ends the rotation and keeps the bus.
    EXPECT_EQ(c.write(M::kSetupSurrMoniBus, 3, B::kSpeakerOscBus, 1), 0);
    // The write answers 0, yet the flag it addressed still reads 0; what changes is that both the
    // rotation and the oscillator go off.
    EXPECT_EQ(c.value(M::kSetupSurrMoniBus, 3, B::kSpeakerOscBus), 0);
    EXPECT_EQ(monitor(c, S::kSpeakerOscRotOn), 0);
    EXPECT_EQ(monitor(c, S::kSpeakerOscOn), 0);
}

TEST(SurroundHandlers, AGrabKeyLeavingReleasesTheGrab) {
    namespace U = P::kSetupUserDefine;
    struct Case {
        bool otherKey;
        int element, value, grab;
    };
    // The grab starts at 2 and is released to 1 when key 5 loses its function or its second
    // parameter changes from 1 to 2. It stays at 2 when key 9 also has function 19, when the
    // second parameter is rewritten with the same 1, or when only the first parameter changes.
    const Case cases[] = {
        {false, U::kUdefFunc, 0, 1},   {true, U::kUdefFunc, 0, 2},    {false, U::kUdefParam2, 2, 1},
        {false, U::kUdefParam2, 1, 2}, {false, U::kUdefParam1, 3, 2},
    };
    for (const Case& k : cases) {
        Console c;
        c.set(M::kSetupUserDefine, 5, U::kUdefFunc, 19);
        c.set(M::kSetupUserDefine, 5, U::kUdefParam2, 1);
        if (k.otherKey) {
            c.set(M::kSetupUserDefine, 9, U::kUdefFunc, 19);
            c.set(M::kSetupUserDefine, 9, U::kUdefParam2, 0); // side of kKeySelectIn bit 0: 0
        }
        c.set(M::kBackupSurrParam, 0, P::kBackupSurrParam::kGrab, 2);
        // The result is left unchecked, since one case writes back the value already stored; only
        // the grab afterwards counts.
        c.write(M::kSetupUserDefine, 5, k.element, k.value);
        EXPECT_EQ(c.value(M::kBackupSurrParam, 0, P::kBackupSurrParam::kGrab), k.grab)
            << k.otherKey << " " << k.element << " " << k.value;
    }
}

// The change handlers of the channel strips, written through the checked write path of the built
// memory: gang rules, pairs, link groups, the EQ flat command, pan modes and mix pans, DCA counts.
#include "RulesTestSupport.h"

#include "console/model/MemoryResult.h"

using namespace rules_test;

namespace {

// Marks both halves of a pair, whichever half is given: clearing the lowest bit finds the even
// channel and setting it the odd one, so 4 and 5 both mean 4 and 5. The flags are stored directly,
// so no pairing handler copies settings between the channels.
void pair(Console& c, int pairModule, int channel) {
    c.set(pairModule, channel & ~1, 0, 1);
    c.set(pairModule, channel | 1, 0, 1);
}

// An input pair in one pan mode, as the console holds it.
void panPair(Console& c, int channel, int mode) {
    // The mode goes into the pan row and its backup alike, because the handlers keep the two in
    // step and a test must start from a matching state.
    pair(c, M::kInputPair, channel);
    for (int ch : {channel & ~1, channel | 1}) {
        c.set(M::kInputPan, ch, P::kInputPan::kPanMode, mode);
        c.set(M::kBackupInputPan, ch, P::kBackupInputPan::kPanMode, mode);
    }
}

// Own and partner are the values stored on channels 4 and 5 before the write to channel 4; the
// last two are the values expected on them afterwards.
struct GangCase {
    const char* name;
    int module, gangElement, element, mode;
    int own, partner, write;
    int expectOwn, expectPartner;
};

} // namespace

TEST(StripHandlers, GangedPairsKeepTheirOffset) {
    namespace N = P::kInputPan;
    namespace A = P::kInputAttenuator;
    namespace D = P::kInputDelay;
    // A ganged write moves the partner by the same step, and the step is cut to what the partner
    // has room for. Pan 0 and 50 with 30 written would take the partner to 80; its maximum of 63
    // leaves a step of 13, so the result is 13 and 63. The delay step of 1000 shrinks to 500 in
    // the same way, giving 1500 and 100000. In mode 2 the partner moves the opposite way, and at
    // -63 it has no room, so the write is undone.
    const GangCase cases[] = {
        {"pan same direction stops at the partner's maximum", M::kInputPan, N::kPanMode, N::kChannelPan, 1, 0,
         50, 30, 13, 63},
        {"pan same direction downwards", M::kInputPan, N::kPanMode, N::kChannelPan, 1, 0, -50, -30, -13, -63},
        {"pan mirrored moves the partner the other way", M::kInputPan, N::kPanMode, N::kChannelPan, 2, 0, 0,
         20, 20, -20},
        {"pan mirrored past the partner's minimum is cancelled", M::kInputPan, N::kPanMode, N::kChannelPan, 2,
         0, -63, 10, 0, -63},
        {"attenuator gang stops at the partner's maximum", M::kInputAttenuator, A::kAttGang, A::kAtt, 1, 0,
         200, 100, 40, 240},
        {"delay gang", M::kInputDelay, D::kDelayGang, D::kDelayTime, 1, 1000, 99500, 2000, 1500, 100000},
        {"no gang: the partner stays", M::kInputDelay, D::kDelayGang, D::kDelayTime, 0, 1000, 5000, 2000,
         2000, 5000},
    };
    for (const GangCase& k : cases) {
        SCOPED_TRACE(k.name);
        Console c;
        pair(c, M::kInputPair, 4);
        for (int ch : {4, 5})
            c.set(k.module, ch, k.gangElement, k.mode);
        c.set(k.module, 4, k.element, k.own);
        c.set(k.module, 5, k.element, k.partner);
        // The result is not checked, because the stored value may differ from the written one when
        // the step is cut.
        c.write(k.module, 4, k.element, k.write);
        EXPECT_EQ(c.value(k.module, 4, k.element), k.expectOwn);
        EXPECT_EQ(c.value(k.module, 5, k.element), k.expectPartner);
    }
}

TEST(StripHandlers, PanGangReachesTheBackupPan) {
    namespace N = P::kInputPan;
    Console c;
    panPair(c, 0, 1);
    c.set(M::kInputPan, 1, N::kChannelPan, 50);
    c.write(M::kInputPan, 0, N::kChannelPan, 30);
    // The backup must hold the shortened step, 13 and 63, and not the 30 that was written.
    EXPECT_EQ(c.value(M::kBackupInputPan, 0, N::kChannelPan), 13);
    EXPECT_EQ(c.value(M::kBackupInputPan, 1, N::kChannelPan), 63);
}

// The pair module is listed for each case because dynamics do not follow the input pair:
// compressor and gate have pair flags of their own.
struct PartnerCase {
    const char* name;
    int pairModule, module, element, value;
};

TEST(StripHandlers, PairedPartnersFollow) {
    const PartnerCase cases[] = {
        {"mix balance", M::kMixPair, M::kMixBalance, P::kMixBalance::kBalance, 10},
        {"matrix balance", M::kMatrixPair, M::kMatrixBalance, 0, 10},
        {"stereo balance", M::kStereoPair, M::kStereoBalance, 0, 10},
        {"input delay on", M::kInputPair, M::kInputDelay, P::kInputDelay::kDelayOn, 1},
        {"mix delay on", M::kMixPair, M::kMixDelay, P::kInputDelay::kDelayOn, 1},
        {"insert", M::kInputPair, M::kInputInsert, P::kInputInsert::kInsertOn, 1},
        {"to stereo", M::kInputPair, M::kInputToStereo, P::kInputToStereo::kToStereoOn, 1},
        {"channel on", M::kInputPair, M::kInputOn, P::kInputOn::kChannelOn, 1},
        {"LCR", M::kInputPair, M::kInputLCR, P::kInputLCR::kLCROn, 1},
        {"HPF", M::kInputPair, M::kInputHPF, P::kInputHPF::kEQHPFOn, 1},
        {"EQ band gain", M::kInputPair, M::kInputEQ, P::kInputEQ::kEQ2G, 30},
        {"input fader", M::kInputPair, M::kInputFader, P::kInputFader::kFader, 500},
        {"DCA assignment", M::kInputPair, M::kInputDCA, P::kInputDCA::kDCAAssign, 3},
        {"compressor of a dynamics pair", M::kInputCompPair, M::kInputComp, P::kInputComp::kCompThreshold,
         -100},
        {"gate of a gate pair", M::kInputGatePair, M::kInputGate, P::kInputGate::kGateThreshold, -100},
    };
    for (const PartnerCase& k : cases) {
        SCOPED_TRACE(k.name);
        // The unpaired run is the counterpart: the same write must then leave the partner at its
        // earlier value, which shows that the pair flag causes the copy.
        for (bool paired : {true, false}) {
            Console c;
            if (paired)
                pair(c, k.pairModule, 2);
            const int before = c.value(k.module, 3, k.element);
            // If the partner already held the value, a copy could not be told from no copy.
            ASSERT_NE(before, k.value);
            const int r = c.write(k.module, 2, k.element, k.value);
            if (!paired && r == kErrOutOfRange) { // a balance is for paired channels only
                EXPECT_EQ(c.value(k.module, 3, k.element), before);
                continue;
            }
            EXPECT_EQ(r, 0) << "paired " << paired;
            EXPECT_EQ(c.value(k.module, 2, k.element), k.value);
            EXPECT_EQ(c.value(k.module, 3, k.element), paired ? k.value : before) << "paired " << paired;
        }
    }
}

TEST(StripHandlers, OnMuteAndFadersKeepTheirDerivedStates) {
    Console c;
    pair(c, M::kInputPair, 6);
    EXPECT_EQ(c.write(M::kInputOn, 6, 0, 1), 0);
    EXPECT_EQ(c.value(M::kInputOn, 7, 0), 1);
    EXPECT_EQ(c.value(M::kBackupActiveInputOn, 6, 0), 1);
    EXPECT_EQ(c.value(M::kBackupActiveInputOn, 7, 0), 1);
    // The second write comes from the odd channel, so the pair must work in both directions and
    // the active states of both channels must fall with it.
    EXPECT_EQ(c.write(M::kInputOn, 7, 0, 0), 0);
    EXPECT_EQ(c.value(M::kBackupActiveInputOn, 6, 0), 0);
    EXPECT_EQ(c.value(M::kBackupActiveInputOn, 7, 0), 0);

    EXPECT_EQ(c.write(M::kInputFader, 6, 0, 600), 0);
    EXPECT_EQ(c.value(M::kBackupInputFader, 6, 0), 600);
    EXPECT_EQ(c.value(M::kBackupInputFader, 7, 0), 600);
    EXPECT_EQ(c.write(M::kDCAFader, 2, 0, 700), 0);
    EXPECT_EQ(c.value(M::kBackupDCAFader, 2, 0), 700);
    EXPECT_EQ(c.value(M::kDCAFader, 3, 0), 0) << "DCA faders have no partner";
}

TEST(StripHandlers, DcaAssignmentsAreCounted) {
    Console c;
    const int before0 = c.value(M::kDCAAssignNum, 0, 0);
    const int before1 = c.value(M::kDCAAssignNum, 1, 0);
    const int before2 = c.value(M::kDCAAssignNum, 2, 0);
    // The assignment is a bit mask with one bit for each DCA. 5 has bits 0 and 2 set, so the
    // counts of DCA 0 and 2 rise by one and that of DCA 1 stays.
    EXPECT_EQ(c.write(M::kInputDCA, 9, 0, 5), 0);
    EXPECT_EQ(c.value(M::kDCAAssignNum, 0, 0), before0 + 1);
    EXPECT_EQ(c.value(M::kDCAAssignNum, 1, 0), before1);
    EXPECT_EQ(c.value(M::kDCAAssignNum, 2, 0), before2 + 1);
    // A paired partner is assigned as well and counted.
    pair(c, M::kInputPair, 12);
    // Mask 2 is DCA 1; the partner receives it as well, so one write raises the count by two.
    EXPECT_EQ(c.write(M::kInputDCA, 12, 0, 2), 0);
    EXPECT_EQ(c.value(M::kInputDCA, 13, 0), 2);
    EXPECT_EQ(c.value(M::kDCAAssignNum, 1, 0), before1 + 2);
    EXPECT_EQ(c.write(M::kInputDCA, 9, 0, 0), 0);
    EXPECT_EQ(c.value(M::kDCAAssignNum, 0, 0), before0);
}

TEST(StripHandlers, EqFlatClearsTheWholeLinkGroup) {
    namespace Q = P::kInputEQ;
    Console c;
    c.set(M::kSceneInputLink, 0, P::kSceneInputLink::kLinkEnableEQ, 1); // group 1 enabled
    const int members[] = {0, 5, 9};
    for (int ch : members)
        c.set(M::kInputEQLink, ch, 0, 1);
    // Channel 7 gets the same settings as the members but no link, so it shows whether the command
    // reaches beyond the group.
    for (int ch : {0, 5, 9, 7}) {
        for (int g : {int(Q::kEQ1G), int(Q::kEQ2G), int(Q::kEQ3G), int(Q::kEQ4G)})
            c.set(M::kInputEQ, ch, g, 40);
        c.set(M::kInputEQ, ch, Q::kEQ4LPFOn, 1);
        c.set(M::kInputHPF, ch, P::kInputHPF::kEQHPFOn, 1);
    }
    // The flat command is written to one member and must clear the gains, the low-pass switch and,
    // in another row, the HPF switch of all three. It stores nothing itself, hence the error code
    // and the 0 read back.
    EXPECT_EQ(c.write(M::kInputEQ, 0, Q::kEQFlat, 1), kErrSameParam);
    EXPECT_EQ(c.read(M::kInputEQ, 0, Q::kEQFlat), 0);
    for (int ch : members) {
        SCOPED_TRACE(ch);
        for (int g : {int(Q::kEQ1G), int(Q::kEQ2G), int(Q::kEQ3G), int(Q::kEQ4G), int(Q::kEQ4LPFOn)})
            EXPECT_EQ(c.value(M::kInputEQ, ch, g), 0) << g;
        EXPECT_EQ(c.value(M::kInputHPF, ch, P::kInputHPF::kEQHPFOn), 0);
    }
    EXPECT_EQ(c.value(M::kInputEQ, 7, Q::kEQ1G), 40) << "outside the group";
    // An ordinary band write reaches the group too.
    EXPECT_EQ(c.write(M::kInputEQ, 5, Q::kEQ3G, 25), 0);
    for (int ch : members)
        EXPECT_EQ(c.value(M::kInputEQ, ch, Q::kEQ3G), 25) << ch;
}

TEST(StripHandlers, JoiningALinkGroupTakesItsSettings) {
    namespace K = P::kInputComp;
    Console c;
    // The group must be enabled and have a member before another channel joins. The settings flow
    // from the group to the newcomer, so channel 14 loses its own threshold and ratio to those of
    // channel 10.
    c.set(M::kSceneInputLink, 0, P::kSceneInputLink::kLinkEnableComp, 2); // group 2 enabled
    c.set(M::kInputCompLink, 10, 0, 2);
    c.set(M::kInputComp, 10, K::kCompThreshold, -120);
    c.set(M::kInputComp, 10, K::kCompRatio, 3);
    EXPECT_EQ(c.write(M::kInputCompLink, 14, 0, 2), 0);
    EXPECT_EQ(c.value(M::kInputComp, 14, K::kCompThreshold), -120);
    EXPECT_EQ(c.value(M::kInputComp, 14, K::kCompRatio), 3);
    // The EQ link joins the HPF and the EQ at once.
    c.set(M::kSceneInputLink, 0, P::kSceneInputLink::kLinkEnableEQ, 1);
    // One link row governs both the EQ and the HPF, so joining must copy from two rows.
    c.set(M::kInputEQLink, 20, 0, 1);
    c.set(M::kInputEQ, 20, P::kInputEQ::kEQ2G, 33);
    c.set(M::kInputHPF, 20, P::kInputHPF::kEQHPFOn, 1);
    EXPECT_EQ(c.write(M::kInputEQLink, 22, 0, 1), 0);
    EXPECT_EQ(c.value(M::kInputEQ, 22, P::kInputEQ::kEQ2G), 33);
    EXPECT_EQ(c.value(M::kInputHPF, 22, P::kInputHPF::kEQHPFOn), 1);
}

TEST(StripHandlers, PairingDynamicsCopiesTheChannel) {
    namespace K = P::kInputComp;
    namespace G = P::kInputGate;
    Console c;
    c.set(M::kInputComp, 6, K::kCompThreshold, -150);
    c.set(M::kInputGate, 6, G::kGateThreshold, -300);
    // Here the pair flag is written, not stored directly, so its handler runs: it flags the
    // partner and copies the settings of the written channel onto it.
    EXPECT_EQ(c.write(M::kInputCompPair, 6, 0, 1), 0);
    EXPECT_EQ(c.value(M::kInputCompPair, 7, 0), 1);
    EXPECT_EQ(c.value(M::kInputComp, 7, K::kCompThreshold), -150);
    EXPECT_EQ(c.write(M::kInputGatePair, 6, 0, 1), 0);
    EXPECT_EQ(c.value(M::kInputGatePair, 7, 0), 1);
    EXPECT_EQ(c.value(M::kInputGate, 7, G::kGateThreshold), -300);
    // Pairs can be dissolved from either half, and both flags must fall together.
    EXPECT_EQ(c.write(M::kInputGatePair, 7, 0, 0), 0);
    EXPECT_EQ(c.value(M::kInputGatePair, 6, 0), 0);
}

TEST(StripHandlers, DuckingGateTypeRaisesTheThresholdFloor) {
    namespace G = P::kInputGate;
    Console c;
    pair(c, M::kInputGatePair, 2);
    for (int ch : {2, 3})
        c.set(M::kInputGate, ch, G::kGateThreshold, -700);
    c.set(M::kInputGate, 8, G::kGateThreshold, -700);
    c.set(M::kInputGate, 9, G::kGateThreshold, -700);
    // Gate type 1 allows no threshold below -540, so the stored -700 is raised to it. The paired
    // channel takes the type and needs the same correction, or it would hold a threshold outside
    // its range.
    EXPECT_EQ(c.write(M::kInputGate, 2, G::kGateType, 1), 0);
    EXPECT_EQ(c.value(M::kInputGate, 2, G::kGateThreshold), -540);
    EXPECT_EQ(c.value(M::kInputGate, 3, G::kGateThreshold), -540);
    EXPECT_EQ(c.value(M::kInputGate, 3, G::kGateType), 1);
    EXPECT_EQ(c.write(M::kInputGate, 8, G::kGateType, 1), 0);
    EXPECT_EQ(c.value(M::kInputGate, 9, G::kGateThreshold), -700) << "an unlinked partner keeps its own";
    EXPECT_EQ(c.value(M::kInputGate, 8, G::kGateThreshold), -540);
}

TEST(StripHandlers, LcrIndicatorShowsAnyLcrInput) {
    namespace L = P::kInputLCR;
    Console c;
    auto indicator = [&] { return c.value(M::kBackupIndicator, 0, 0); };
    EXPECT_EQ(c.write(M::kInputLCR, 0, L::kLCROn, 1), 0);
    EXPECT_EQ(indicator(), 1);
    // The indicator stands for any input that uses LCR. When input 0 is switched off the handler
    // must look at the others and cannot just take over the written 0; only after input 3 is off
    // too may it go out.
    EXPECT_EQ(c.write(M::kInputLCR, 3, L::kLCROn, 1), 0);
    EXPECT_EQ(c.write(M::kInputLCR, 0, L::kLCROn, 0), 0);
    EXPECT_EQ(indicator(), 1) << "input 3 still uses LCR";
    EXPECT_EQ(c.write(M::kInputLCR, 3, L::kLCROn, 0), 0);
    EXPECT_EQ(indicator(), 0);
}

TEST(StripHandlers, LeavingStereoPanModeSpreadsThePair) {
    namespace N = P::kInputPan;
    Console c;
    panPair(c, 4, 3);
    // Changing from mode 3 to mode 1 spreads the pair to the pan limits, the even channel to -63
    // and the odd one to 63. The pan, its backup and the twelve send pans must all agree, and the
    // partner changes its mode too.
    EXPECT_EQ(c.write(M::kInputPan, 4, N::kPanMode, 1), 0);
    const int expected[2] = {-63, 63};
    for (int i = 0; i < 2; i++) {
        const int ch = 4 + i;
        SCOPED_TRACE(ch);
        EXPECT_EQ(c.value(M::kInputPan, ch, N::kPanMode), 1);
        EXPECT_EQ(c.value(M::kBackupInputPan, ch, N::kPanMode), 1);
        EXPECT_EQ(c.value(M::kInputPan, ch, N::kChannelPan), expected[i]);
        EXPECT_EQ(c.value(M::kBackupInputPan, ch, N::kChannelPan), expected[i]);
        for (int send = 0; send < 12; send++)
            EXPECT_EQ(c.value(M::kInputToMixPan, ch, send), expected[i]) << send;
    }
    // Back to stereo: every pan of both channels centred.
    EXPECT_EQ(c.write(M::kInputPan, 5, N::kPanMode, 3), 0);
    for (int ch : {4, 5}) {
        EXPECT_EQ(c.value(M::kInputPan, ch, N::kChannelPan), 0);
        EXPECT_EQ(c.value(M::kInputToMixPan, ch, 11), 0);
    }
    // In stereo mode a send pan reaches the partner.
    EXPECT_EQ(c.write(M::kInputToMixPan, 4, 2, -20), 0);
    EXPECT_EQ(c.value(M::kInputToMixPan, 5, 2), -20);
}

TEST(StripHandlers, MixPansFollowThePanWhereTheSendsSaySo) {
    namespace N = P::kInputPan;
    namespace S = P::kInputToMix;
    Console c;
    // Two neighbouring mixes share a send pan, so the type of mix 2 decides about send pan 1.
    // Being fixed, it follows the channel pan only while the fixed-mix switch is on.
    c.set(M::kMixType, 2, 0, 1); // mixes 3/4 fixed: send pan 1
    c.set(M::kInputToMix, 0, S::kFixedMixPan, 0);
    c.set(M::kInputToMix, 0, S::kFollowPan, 1);
    EXPECT_EQ(c.write(M::kInputPan, 0, N::kChannelPan, 17), 0);
    EXPECT_EQ(c.value(M::kInputToMixPan, 0, 0), 17) << "variable mixes follow the pan";
    EXPECT_EQ(c.value(M::kInputToMixPan, 0, 1), 0) << "the fixed mix does not";
    // The switch acts at once, without a new pan write: on takes over the current 17, off returns
    // the send pan to 0.
    EXPECT_EQ(c.write(M::kInputToMix, 0, S::kFixedMixPan, 1), 0);
    EXPECT_EQ(c.value(M::kInputToMixPan, 0, 1), 17);
    EXPECT_EQ(c.write(M::kInputToMix, 0, S::kFixedMixPan, 0), 0);
    EXPECT_EQ(c.value(M::kInputToMixPan, 0, 1), 0);
}

TEST(StripHandlers, SendsOfPairedMixesMoveTogether) {
    namespace S = P::kInputToMix;
    Console c;
    pair(c, M::kMixPair, 2); // mixes 3 and 4
    pair(c, M::kInputPair, 0);
    // With both the mixes and the inputs paired, one write has to reach four values: mixes 3 and 4
    // on inputs 0 and 1.
    EXPECT_EQ(c.write(M::kInputToMix, 0, S::kMix3Level, 500), 0);
    for (int ch : {0, 1}) {
        EXPECT_EQ(c.value(M::kInputToMix, ch, S::kMix3Level), 500) << ch;
        EXPECT_EQ(c.value(M::kInputToMix, ch, S::kMix4Level), 500) << ch;
    }
    // This write starts from the other half of both pairs, input 1 and mix 4, and must still
    // arrive at mix 3 of input 0.
    EXPECT_EQ(c.write(M::kInputToMix, 1, S::kMix4On, 1), 0);
    EXPECT_EQ(c.value(M::kInputToMix, 0, S::kMix3On), 1);
    EXPECT_EQ(c.value(M::kInputToMix, 1, S::kMix3On), 1);
    // Mix 5 lies outside the pair, so its level on input 0 must still equal that of input 2, which
    // was never written.
    EXPECT_EQ(c.value(M::kInputToMix, 0, S::kMix5Level), c.value(M::kInputToMix, 2, S::kMix5Level));
}

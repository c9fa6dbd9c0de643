// The change handlers of the mix, matrix and stereo strips and of the pair switches, written
// through the checked write path of the built memory.
#include "RulesTestSupport.h"

#include "console/model/MemoryResult.h"

using namespace rules_test;

namespace {

// Either channel of the pair may be named: clearing the lowest bit gives the even one and setting
// it gives the odd one, so 4 and 5 both switch channels 4 and 5. Both halves are set, as the pair
// is stored once per channel.
void pair(Console& c, int pairModule, int channel) {
    c.set(pairModule, channel & ~1, 0, 1);
    c.set(pairModule, channel | 1, 0, 1);
}

// One row of the partner test. The value is written to channel 2 and looked for on channel 3, and
// pairModule names the switch that has to be on for it to arrive there. The value must differ from
// what channel 3 holds at the start.
struct PartnerCase {
    const char* name;
    int pairModule, module, element, value;
};

} // namespace

// Each row runs twice on a new console, once with channels 2 and 3 paired and once without. The
// unpaired run shows that the value reaches channel 3 through the pair switch and not by a rule
// that joins neighbours in general.
TEST(OutputHandlers, PairedOutputsFollowEachOther) {
    // Most rows depend on the strip pair of their family. The three comp threshold and ratio rows
    // at the end depend on the separate comp pair switch. Mix isolation is written to 0 because a
    // value of 1 could not be told from its starting state.
    const PartnerCase cases[] = {
        {"mix on", M::kMixPair, M::kMixOn, 0, 1},
        {"matrix on", M::kMatrixPair, M::kMatrixOn, 0, 1},
        {"stereo on", M::kStereoPair, M::kStereoOn, 0, 1},
        {"mix mute safe", M::kMixPair, M::kMuteSafeMix, 0, 1},
        {"matrix mute group", M::kMatrixPair, M::kMatrixGroup, 0, 3},
        {"stereo mute group", M::kStereoPair, M::kStereoGroup, 0, 3},
        {"mix fader", M::kMixPair, M::kMixFader, 0, 700},
        {"matrix fader", M::kMatrixPair, M::kMatrixFader, 0, 700},
        {"stereo fader", M::kStereoPair, M::kStereoFader, 0, 700},
        {"mix insert", M::kMixPair, M::kMixInsert, P::kMixInsert::kInsertOn, 1},
        {"mix to stereo", M::kMixPair, M::kMixToStereo, 0, 1},
        {"mix post to stereo", M::kMixPair, M::kMixPostToStereo, 0, 1},
        {"matrix fade time", M::kMatrixPair, M::kMatrixFadeTime, P::kMatrixFadeTime::kFadeTime, 50},
        {"stereo mono", M::kStereoPair, M::kStereoMono, 0, 1},
        {"stereo to matrix on", M::kStereoPair, M::kStereoToMatrixOn, 0, 1},
        {"mix isolation", M::kMixPair, M::kSetupOutputIsolateMix, P::kSetupOutputIsolateMix::kIsolateOn, 0},
        {"matrix isolation mode", M::kMatrixPair, M::kSetupOutputIsolateMatrix, 1, 5},
        {"stereo isolation mode", M::kStereoPair, M::kSetupOutputIsolateStereo, 1, 5},
        {"mix LCR control", M::kMixPair, M::kMixLCR, P::kMixLCR::kLCRControl, 5},
        {"mix EQ band gain", M::kMixPair, M::kMixEQ, P::kMixEQ::kEQ3G, 30},
        {"matrix EQ band gain", M::kMatrixPair, M::kMatrixEQ, P::kMatrixEQ::kEQ2G, -30},
        {"stereo EQ band gain", M::kStereoPair, M::kStereoEQ, P::kStereoEQ::kEQ1G, 15},
        {"mix comp of a dynamics pair", M::kMixCompPair, M::kMixComp, P::kMixComp::kCompThreshold, -100},
        {"matrix comp of a dynamics pair", M::kMatrixCompPair, M::kMatrixComp, P::kMatrixComp::kCompRatio, 4},
        {"stereo comp of a dynamics pair", M::kStereoCompPair, M::kStereoComp, P::kStereoComp::kCompRatio, 4},
    };
    for (const PartnerCase& k : cases) {
        SCOPED_TRACE(k.name);
        for (bool paired : {true, false}) {
            Console c;
            if (paired)
                pair(c, k.pairModule, 2);
            // This is read after pairing and before the write, so it is what channel 3 has to keep
            // in the unpaired run. For the mix fader the paired run expects 700 there and the
            // unpaired run expects this number.
            const int before = c.value(k.module, 3, k.element);
            // If the two were equal, the last check would pass whether or not the partner
            // followed, so such a row stops here.
            ASSERT_NE(before, k.value);
            EXPECT_EQ(c.write(k.module, 2, k.element, k.value), 0) << "paired " << paired;
            EXPECT_EQ(c.value(k.module, 2, k.element), k.value);
            EXPECT_EQ(c.value(k.module, 3, k.element), paired ? k.value : before) << "paired " << paired;
        }
    }
}

// The backup modules hold a second copy of the on switches and faders, which has to move with the
// strip itself and with a partner that was changed by the pair rule. A handler that stored just
// the partner's own value would leave these copies behind.
TEST(OutputHandlers, OnSwitchesFadersAndGroupsKeepTheirDerivedStates) {
    Console c;
    pair(c, M::kMatrixPair, 4);
    // The odd channel is written first and the even one switches off afterwards, so the pair is
    // shown to work in both directions.
    EXPECT_EQ(c.write(M::kMatrixOn, 5, 0, 1), 0);
    EXPECT_EQ(c.value(M::kBackupActiveMatrixOn, 4, 0), 1);
    EXPECT_EQ(c.value(M::kBackupActiveMatrixOn, 5, 0), 1);
    EXPECT_EQ(c.write(M::kMatrixOn, 4, 0, 0), 0);
    EXPECT_EQ(c.value(M::kBackupActiveMatrixOn, 4, 0), 0);
    EXPECT_EQ(c.value(M::kBackupActiveMatrixOn, 5, 0), 0);

    pair(c, M::kStereoPair, 2);
    EXPECT_EQ(c.write(M::kStereoFader, 3, 0, 650), 0);
    EXPECT_EQ(c.value(M::kBackupStereoFader, 2, 0), 650);
    EXPECT_EQ(c.value(M::kBackupStereoFader, 3, 0), 650);
    // Mix channel 9 has no pair here. Its backup still takes 400, while channel 8 stays at 0, so
    // the backup copy does not depend on pairing.
    EXPECT_EQ(c.write(M::kMixFader, 9, 0, 400), 0);
    EXPECT_EQ(c.value(M::kBackupMixFader, 9, 0), 400);
    EXPECT_EQ(c.value(M::kMixFader, 8, 0), 0) << "unpaired";
}

// Writing the flat element clears the listed elements, but the element itself keeps reading 0. The
// write therefore answers kErrSameParam although it has done its work, and a caller must not take
// that answer to mean that nothing changed.
TEST(OutputHandlers, EqFlatIsACommand) {
    struct Case {
        const char* name;
        int module, pairModule;
        std::vector<int> flattened;
    };
    // The matrix row lists six elements and the other two rows list the same twelve. The flat
    // element is addressed through P::kMixEQ in all three rows, so the test relies on its number
    // being the same in the matrix and stereo EQ modules.
    const Case cases[] = {
        {"matrix", M::kMatrixEQ, M::kMatrixPair, {5, 6, 10, 14, 18, 22}},
        {"mix", M::kMixEQ, M::kMixPair, {5, 6, 25, 26, 10, 14, 18, 22, 30, 34, 38, 42}},
        {"stereo", M::kStereoEQ, M::kStereoPair, {5, 6, 25, 26, 10, 14, 18, 22, 30, 34, 38, 42}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Console c;
        // Channels 0 and 1 form the pair and channel 2 stands outside it. All three start with 1
        // in every listed element, so a 0 afterwards can come only from the command.
        pair(c, k.pairModule, 0);
        for (int ch : {0, 1, 2})
            for (int el : k.flattened)
                c.set(k.module, ch, el, 1);
        EXPECT_EQ(c.write(k.module, 0, P::kMixEQ::kEQFlat, 1), kErrSameParam);
        EXPECT_EQ(c.read(k.module, 0, P::kMixEQ::kEQFlat), 0);
        for (int el : k.flattened) {
            EXPECT_EQ(c.value(k.module, 0, el), 0) << el;
            EXPECT_EQ(c.value(k.module, 1, el), 0) << "the partner follows, element " << el;
            EXPECT_EQ(c.value(k.module, 2, el), 1) << "another channel keeps element " << el;
        }
    }
}

TEST(OutputHandlers, LinkGroupsSpanTheOutputFamilies) {
    namespace K = P::kMixComp;
    Console c;
    // The enable word has one bit for each group, numbered from zero, while the link modules store
    // the group number counted from one. Group 3 is therefore bit 2 here and the value 3 in the
    // link modules, and the EQ word 1 further down enables group 1.
    c.set(M::kSceneOutputLink, 0, P::kSceneOutputLink::kLinkEnableComp, 1 << 2); // group 3
    c.set(M::kMixCompLink, 5, 0, 3);
    c.set(M::kMixComp, 5, K::kCompThreshold, -200);
    // A matrix joining group 3 takes the mix's dynamics.
    EXPECT_EQ(c.write(M::kMatrixCompLink, 1, 0, 3), 0);
    // The newcomer takes the settings of the group and does not impose its own: the threshold of
    // -200 comes from mix channel 5, which was in group 3 before.
    EXPECT_EQ(c.value(M::kMatrixComp, 1, P::kMatrixComp::kCompThreshold), -200);
    // A change on the stereo channel in the group reaches both.
    c.set(M::kStereoCompLink, 2, 0, 3);
    EXPECT_EQ(c.write(M::kStereoComp, 2, P::kStereoComp::kCompThreshold, -90), 0);
    EXPECT_EQ(c.value(M::kMixComp, 5, K::kCompThreshold), -90);
    EXPECT_EQ(c.value(M::kMatrixComp, 1, P::kMatrixComp::kCompThreshold), -90);
    // The comp link switch reaches the partner, paired or not.
    EXPECT_EQ(c.write(M::kMixComp, 2, K::kCompLink, 1), 0);
    EXPECT_EQ(c.value(M::kMixComp, 3, K::kCompLink), 1);
    // An EQ link joins with the strip pair's partner.
    c.set(M::kSceneOutputLink, 0, P::kSceneOutputLink::kLinkEnableEQ, 1);
    // Mix channel 10 is put into EQ group 1 with a gain of 44, which gives the group something for
    // a new member to take over.
    c.set(M::kMixEQLink, 10, 0, 1);
    c.set(M::kMixEQ, 10, P::kMixEQ::kEQ2G, 44);
    pair(c, M::kMatrixPair, 6);
    EXPECT_EQ(c.write(M::kMatrixEQLink, 6, 0, 1), kErrOutOfRange) << "matrix EQ links 1-6 are refused";
    pair(c, M::kStereoPair, 0);
    // Group 1, refused for the matrix above, is accepted here. Channel 0 takes the gain of 44 from
    // mix channel 10, and its paired neighbour receives both the gain and the link number, so the
    // two halves stay in the same group.
    EXPECT_EQ(c.write(M::kStereoEQLink, 0, 0, 1), 0);
    EXPECT_EQ(c.value(M::kStereoEQ, 0, P::kStereoEQ::kEQ2G), 44);
    EXPECT_EQ(c.value(M::kStereoEQ, 1, P::kStereoEQ::kEQ2G), 44);
    EXPECT_EQ(c.value(M::kStereoEQLink, 1, 0), 1);
}

// The channel on which the pair is switched on is the source. Channel 2 is written, so its
// threshold of -150 and its link group 2 go to channel 3, which had neither. Switching off works
// from the other half as well: the write on channel 3 also clears channel 2.
TEST(OutputHandlers, PairingDynamicsCopiesLinkAndComp) {
    Console c;
    c.set(M::kMatrixComp, 2, P::kMatrixComp::kCompThreshold, -150);
    c.set(M::kMatrixCompLink, 2, 0, 2);
    EXPECT_EQ(c.write(M::kMatrixCompPair, 2, 0, 1), 0);
    EXPECT_EQ(c.value(M::kMatrixCompPair, 3, 0), 1);
    EXPECT_EQ(c.value(M::kMatrixComp, 3, P::kMatrixComp::kCompThreshold), -150);
    EXPECT_EQ(c.value(M::kMatrixCompLink, 3, 0), 2);
    EXPECT_EQ(c.write(M::kMatrixCompPair, 3, 0, 0), 0);
    EXPECT_EQ(c.value(M::kMatrixCompPair, 2, 0), 0);
}

TEST(OutputHandlers, DcaAssignmentsOfEveryOutputAreCounted) {
    // Output channels take DCAs 7 and 8 only (64, 128) while the rules are on.
    Console c;
    // DCA assignments are bit masks in which DCA n is bit n - 1, so 64 is DCA 7 and 192 is DCAs 7
    // and 8 together. The 5 tried below would be DCAs 1 and 3 and is refused.
    for (int mix : {0, 1, 2})
        c.set(M::kMixDCA, mix, 0, 64);
    EXPECT_EQ(c.write(M::kMatrixDCA, 1, 0, 5), kErrOutOfRange);
    EXPECT_EQ(c.write(M::kMatrixDCA, 1, 0, 192), 0);
    // The three mixes and the new matrix make 4 on DCA 7, while DCA 8 has the matrix alone. The
    // count is indexed from zero, so DCA 7 is entry 6.
    EXPECT_EQ(c.value(M::kDCAAssignNum, 6, P::kDCAAssignNum::kDCAAssignOut), 4);
    EXPECT_EQ(c.value(M::kDCAAssignNum, 7, P::kDCAAssignNum::kDCAAssignOut), 1);
    pair(c, M::kStereoPair, 2);
    EXPECT_EQ(c.write(M::kStereoDCA, 2, 0, 128), 0);
    EXPECT_EQ(c.value(M::kStereoDCA, 3, 0), 128);
    // One write on a paired stereo channel raises the count by two, from 1 to 3, because the
    // partner's assignment counts too. Taking mix 0 off DCA 7 then lowers that count from 4 to 3.
    EXPECT_EQ(c.value(M::kDCAAssignNum, 7, P::kDCAAssignNum::kDCAAssignOut), 3);
    EXPECT_EQ(c.write(M::kMixDCA, 0, 0, 0), 0);
    EXPECT_EQ(c.value(M::kDCAAssignNum, 6, P::kDCAAssignNum::kDCAAssignOut), 3);
    EXPECT_EQ(c.value(M::kDCAAssignNum, 0, P::kDCAAssignNum::kDCAAssignIn), 0) << "inputs counted apart";
}

TEST(OutputHandlers, UnpairingResetsBalancesPansAndDynamicsPairs) {
    Console c;
    pair(c, M::kMixPair, 4); // mixes 5 and 6
    pair(c, M::kMixCompPair, 4);
    for (int ch : {4, 5})
        c.set(M::kMixBalance, ch, 0, 20);
    for (int input : {0, 17, 63})
        c.set(M::kInputToMixPan, input, P::kInputToMixPan::kMix0506Pan, -30);
    // The pan to the neighbouring pair serves as a witness: it must still be -30 after mixes 5 and
    // 6 are unpaired, so the reset has to pick the pan element that belongs to the pair.
    c.set(M::kInputToMixPan, 17, P::kInputToMixPan::kMix0708Pan, -30);
    // The frame-sync word only: comp pairs go, balances and pans stay.
    c.set(M::kMixPair, 4, P::kMixPair::kPairFS, 1);
    EXPECT_EQ(c.write(M::kMixPair, 4, P::kMixPair::kPairFS, 0), 0);
    EXPECT_EQ(c.value(M::kMixCompPair, 4, 0), 0);
    EXPECT_EQ(c.value(M::kMixCompPair, 5, 0), 0);
    EXPECT_EQ(c.value(M::kMixBalance, 4, 0), 20);
    EXPECT_EQ(c.value(M::kInputToMixPan, 17, P::kInputToMixPan::kMix0506Pan), -30);

    // The frame-sync write above has already ended the comp pair, so it is set again to show that
    // the full unpairing ends it too.
    pair(c, M::kMixCompPair, 4);
    EXPECT_EQ(c.write(M::kMixPair, 4, P::kMixPair::kPair, 0), 0);
    EXPECT_EQ(c.value(M::kMixPair, 5, P::kMixPair::kPair), 0);
    for (int ch : {4, 5}) {
        EXPECT_EQ(c.value(M::kMixBalance, ch, 0), 0);
        EXPECT_EQ(c.value(M::kMixCompPair, ch, 0), 0);
    }
    for (int input : {0, 17, 63})
        EXPECT_EQ(c.value(M::kInputToMixPan, input, P::kInputToMixPan::kMix0506Pan), 0) << input;
    EXPECT_EQ(c.value(M::kInputToMixPan, 17, P::kInputToMixPan::kMix0708Pan), -30);

    // Inputs: gate and comp pairs end with the pair; pairing reaches the partner.
    pair(c, M::kInputGatePair, 8);
    EXPECT_EQ(c.write(M::kInputPair, 8, 0, 1), 0);
    EXPECT_EQ(c.value(M::kInputPair, 9, 0), 1);
    // Unpairing is written on the odd input although pairing was written on the even one. The gate
    // pair, set before the inputs were paired, survives the pairing and ends here on both
    // channels.
    EXPECT_EQ(c.write(M::kInputPair, 9, 0, 0), 0);
    EXPECT_EQ(c.value(M::kInputPair, 8, 0), 0);
    EXPECT_EQ(c.value(M::kInputGatePair, 8, 0), 0);
    EXPECT_EQ(c.value(M::kInputGatePair, 9, 0), 0);
    // Matrices and stereo channels: their balances.
    pair(c, M::kMatrixPair, 2);
    // The balance sits on channel 3 while the unpairing is written on channel 2, which shows that
    // the partner's balance is reset as well.
    c.set(M::kMatrixBalance, 3, 0, -10);
    EXPECT_EQ(c.write(M::kMatrixPair, 2, 0, 0), 0);
    EXPECT_EQ(c.value(M::kMatrixBalance, 3, 0), 0);
    EXPECT_EQ(c.value(M::kMatrixPair, 3, 0), 0);
}

// The indicator is on as long as at least one mix has LCR on, so switching one mix off has to look
// at the others. The steps are mix 0 on, mix 6 on, mix 0 off and mix 6 off, and the indicator goes
// 1, 1, 1, 0.
TEST(OutputHandlers, MixLcrIndicatorShowsAnyLcrMix) {
    namespace L = P::kMixLCR;
    Console c;
    auto indicator = [&] { return c.value(M::kBackupIndicator, 1, 0); };
    EXPECT_EQ(c.write(M::kMixLCR, 0, L::kLCROn, 1), 0);
    EXPECT_EQ(indicator(), 1);
    EXPECT_EQ(c.write(M::kMixLCR, 6, L::kLCROn, 1), 0);
    EXPECT_EQ(c.write(M::kMixLCR, 0, L::kLCROn, 0), 0);
    EXPECT_EQ(indicator(), 1) << "mix 7 still uses LCR";
    EXPECT_EQ(c.write(M::kMixLCR, 6, L::kLCROn, 0), 0);
    EXPECT_EQ(indicator(), 0);
    EXPECT_EQ(c.value(M::kBackupIndicator, 0, 0), 0) << "the input LCR indicator is another";
}

TEST(OutputHandlers, ToMatrixLevelsFollowMatrixAndSourcePairs) {
    Console c;
    pair(c, M::kMatrixPair, 2); // matrices 3 and 4
    pair(c, M::kMixPair, 0);
    // The channel is the source and the element is the matrix. With both sides paired, one write
    // fills a block of four: sources 0 and 1 by matrices 2 and 3.
    EXPECT_EQ(c.write(M::kMixToMatrixLevel, 0, 2, 500), 0);
    EXPECT_EQ(c.value(M::kMixToMatrixLevel, 0, 3), 500);
    EXPECT_EQ(c.value(M::kMixToMatrixLevel, 1, 2), 500);
    EXPECT_EQ(c.value(M::kMixToMatrixLevel, 1, 3), 500);
    EXPECT_EQ(c.write(M::kStereoToMatrixLevel, 1, 5, 300), 0);
    EXPECT_EQ(c.value(M::kStereoToMatrixLevel, 1, 4), 0) << "matrices 5 and 6 are not paired";
}

TEST(OutputHandlers, PeqRacksFollowTheGeqLinkNumbers) {
    namespace Q = P::kPEQ;
    Console c;
    // The PEQ racks have no link number of their own in this test. Racks 1 and 4 are joined
    // because the GEQ entries with the same rack numbers carry link 2, which is bit 1 of the
    // enable word.
    c.set(M::kSceneOutputLink, 0, P::kSceneOutputLink::kLinkEnableGEQ, 1 << 1); // GEQ link 2
    for (int rack : {1, 4})
        c.set(M::kGEQ, rack, P::kGEQ::kGEQLink, 2);
    EXPECT_EQ(c.write(M::kPEQ, 1, Q::kEQ2G, 20), 0);
    EXPECT_EQ(c.value(M::kPEQ, 4, Q::kEQ2G), 20);
    EXPECT_EQ(c.value(M::kPEQ, 2, Q::kEQ2G), 0);
    for (int rack : {1, 4, 5})
        c.set(M::kPEQ, rack, Q::kEQ4G, 15);
    // Flat spreads over the link as a gain does. Rack 4 loses the 20 it received from rack 1, rack
    // 1 loses its 15, and rack 5, which is not linked, keeps its own.
    EXPECT_EQ(c.write(M::kPEQ, 4, Q::kEQFlat, 1), kErrSameParam);
    EXPECT_EQ(c.read(M::kPEQ, 4, Q::kEQFlat), 0);
    EXPECT_EQ(c.value(M::kPEQ, 4, Q::kEQ2G), 0);
    EXPECT_EQ(c.value(M::kPEQ, 1, Q::kEQ4G), 0);
    EXPECT_EQ(c.value(M::kPEQ, 5, Q::kEQ4G), 15);
}

TEST(OutputHandlers, RowsWithoutSideEffectsStoreOnlyTheirValue) {
    struct Case {
        const char* name;
        int module, channel, element, value;
    };
    const Case cases[] = {
        {"mix name", M::kNameMixModule, 3, 0, 0x41424344},
        {"stereo name", M::kNameStereoOutModule, 1, 0, 0x41424344},
        {"DCA mute", M::kDCAMute, 2, 0, 1},
        {"DCA fade time", M::kDCAFadeTime, 2, P::kDCAFadeTime::kFadeLevelOn, 1},
        {"panel preferences", M::kBackupPanelPrefs, 0, 0, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Console c;
        // The log is emptied once the console is built, so the loop below sees just the stores
        // made by this one write. A store in a foreign module would mean that a row has gained a
        // side effect.
        events().clear();
        EXPECT_EQ(c.write(k.module, k.channel, k.element, k.value), 0);
        EXPECT_EQ(c.value(k.module, k.channel, k.element), k.value);
        // Besides the value itself only the library's edit marks are stored.
        for (const Event& ev : eventsOf(kEventValueStored))
            if (ev.v[1] != M::kBackupLibrary) {
                EXPECT_EQ(ev.v[1], k.module);
            }
    }
}

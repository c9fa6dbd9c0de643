// The change handlers of cue, monitor and talkback, written through the checked write path of the
// built memory: the cue stack, last-cue mode, fader cue release, the select link, indicators and
// the exclusive monitor and talkback choices.
#include "RulesTestSupport.h"

#include "console/rules/CueHandlers.h"

using namespace rules_test;

namespace {

namespace C = P::kSetupCue;

// Holds the kind of the cue in force, numbered as in the cue module table: 2 for inputs, 3 for
// DCAs, 4 for mix, matrix and stereo, 1 for key-in, effect and external cues. It is 0 once no cue
// is left.
int active(Console& c) {
    return c.value(M::kSetupCue, 0, C::kCueActive);
}
// The stack module uses its channels as entries. Entry 0 is the kind interrupted last and 0 marks
// an empty entry, so a mix cue interrupted by a DCA cue and then by an input cue reads 3, then 4.
int stack(Console& c, int entry) {
    return c.value(M::kSetupCueStack, entry, 0);
}
// Indicator channels are not kind numbers: a mix cue is kind 4 but lights channel 3. The tests
// below expect 2 for inputs, 3 for mixes, 6 for DCAs, 7 for key-in, 8 for effects and 9 for
// external cues.
int indicator(Console& c, int channel) {
    return c.value(M::kBackupIndicator, channel, 0);
}
// Serves the live cue modules and their stack copies alike, because both keep one value per
// channel at element 0.
int cue(Console& c, int module, int channel) {
    return c.value(module, channel, 0);
}
// The result is the status of the write, not the stored value, so each test expects 0 here and
// then reads back what the handlers left behind.
int cueWrite(Console& c, int module, int channel, int value) {
    return c.write(module, channel, 0, value);
}
// Every channel of a module that holds 1.
int countOn(Console& c, int module) {
    int n = 0;
    // The bound comes from the built memory, so channels past the ordinary ones, such as key-in
    // channel 64 that a linked cascade cues, are counted too.
    for (int ch = 0; ch < c.e(module).channelCount(); ch++)
        n += c.value(module, ch, 0) == 1 ? 1 : 0;
    return n;
}

} // namespace

TEST(CueHandlers, TheTableHoldsEveryCueModuleOnce) {
    // The kind decides how two cues meet: in the tests below a lower kind interrupts a higher one
    // and saves it (input 2 over mix 4), while a higher kind replaces a lower one and empties the
    // stack.
    struct Row {
        int cue, pair, stack, kind;
    };
    // A -1 means the module has no pair module or no stack copy. The three modules of kind 1 have
    // no copy, and mix, matrix and stereo share kind 4 while each keeps a copy of its own.
    const Row expected[] = {
        {M::kSetupCueInput, M::kInputPair, M::kSetupCueStackInput, 2},
        {M::kSetupCueDCA, -1, M::kSetupCueStackDCA, 3},
        {M::kSetupCueMix, M::kMixPair, M::kSetupCueStackMix, 4},
        {M::kSetupCueMatrix, M::kMatrixPair, M::kSetupCueStackMatrix, 4},
        {M::kSetupCueStereo, M::kStereoPair, M::kSetupCueStackStereo, 4},
        {M::kSetupCueKeyIn, M::kInputGatePair, -1, 1},
        {M::kSetupCueEffect, -1, -1, 1},
        {M::kSetupCueExternal, -1, -1, 1},
    };
    // The loop below indexes the table up to 7, so a different row count must stop the test here.
    ASSERT_EQ(NSRules::kCueModuleRows, 8);
    for (int i = 0; i < 8; i++) {
        const NSRules::TCueModuleRow& r = NSRules::gCueModuleTable[i];
        EXPECT_EQ(r.cueModule, expected[i].cue) << i;
        EXPECT_EQ(r.pairModule, expected[i].pair) << i;
        EXPECT_EQ(r.stackModule, expected[i].stack) << i;
        EXPECT_EQ(r.kind, expected[i].kind) << i;
        // Comparing addresses also proves that no module is listed twice: the lookup could return
        // just one of two equal rows, and the other would fail.
        EXPECT_EQ(NSRules::cueModuleRow(r.cueModule), &r);
    }
    // The cue setup module holds the modes and the active kind but no cues, so the lookup must
    // answer null for it.
    EXPECT_EQ(NSRules::cueModuleRow(M::kSetupCue), nullptr);
}

TEST(CueHandlers, AnInterruptingKindIsSavedOnTheStackAndComesBack) {
    Console c;
    EXPECT_EQ(cueWrite(c, M::kSetupCueMix, 0, 1), 0);
    EXPECT_EQ(active(c), 4);
    EXPECT_EQ(indicator(c, 3), 1);

    // Kind 2 interrupts kind 4: the live mix cue moves to the stack copy, 4 goes to stack entry 0,
    // and the indicator passes from 3 to 2.
    EXPECT_EQ(cueWrite(c, M::kSetupCueInput, 4, 1), 0);
    EXPECT_EQ(cue(c, M::kSetupCueMix, 0), 0);
    EXPECT_EQ(cue(c, M::kSetupCueStackMix, 0), 1);
    EXPECT_EQ(stack(c, 0), 4);
    EXPECT_EQ(active(c), 2);
    EXPECT_EQ(indicator(c, 2), 1);
    EXPECT_EQ(indicator(c, 3), 0);

    // Ending the last input cue takes the top kind off the stack. Its saved cues return to the
    // live module, and both the copy and the entry are emptied, so a later pop cannot bring them
    // back again.
    EXPECT_EQ(cueWrite(c, M::kSetupCueInput, 4, 0), 0);
    EXPECT_EQ(cue(c, M::kSetupCueMix, 0), 1);
    EXPECT_EQ(cue(c, M::kSetupCueStackMix, 0), 0);
    EXPECT_EQ(stack(c, 0), 0);
    EXPECT_EQ(active(c), 4);
    EXPECT_EQ(indicator(c, 3), 1);
    EXPECT_EQ(indicator(c, 2), 0);
}

TEST(CueHandlers, AReplacingKindClearsTheActiveOneAndTheStackBelowIt) {
    Console c;
    EXPECT_EQ(cueWrite(c, M::kSetupCueInput, 2, 1), 0);
    // A second cue of the active kind joins the first one: the kind stays 2 and nothing is
    // interrupted.
    EXPECT_EQ(cueWrite(c, M::kSetupCueInput, 3, 1), 0);
    EXPECT_EQ(active(c), 2);
    EXPECT_EQ(cueWrite(c, M::kSetupCueMix, 0, 1), 0);
    EXPECT_EQ(countOn(c, M::kSetupCueInput), 0);
    EXPECT_EQ(countOn(c, M::kSetupCueStackInput), 0);
    // A replaced kind is not saved, so all four entries must read 0 here, unlike after an
    // interruption, which would leave 2 in entry 0.
    for (int entry = 0; entry < 4; entry++)
        EXPECT_EQ(stack(c, entry), 0) << entry;
    EXPECT_EQ(active(c), 4);
    EXPECT_EQ(indicator(c, 3), 1);
    EXPECT_EQ(indicator(c, 2), 0);
}

TEST(CueHandlers, NoPoppedKindKeepsItsSavedCues) {
    Console c;
    // Mix 1 (kind 4) interrupted by DCA 1 (kind 3), interrupted by input 2 (kind 2): the stack
    // holds 3 over 4, with the DCA and mix cues saved.
    EXPECT_EQ(cueWrite(c, M::kSetupCueMix, 0, 1), 0);
    EXPECT_EQ(cueWrite(c, M::kSetupCueDCA, 0, 1), 0);
    EXPECT_EQ(cueWrite(c, M::kSetupCueInput, 1, 1), 0);
    // These are the preconditions of the test. Without two saved kinds the replacement below would
    // have nothing to pop, and the later checks would pass without proving anything.
    ASSERT_EQ(stack(c, 0), 3);
    ASSERT_EQ(stack(c, 1), 4);
    ASSERT_EQ(cue(c, M::kSetupCueStackDCA, 0), 1);
    ASSERT_EQ(cue(c, M::kSetupCueStackMix, 0), 1);
    // Mix 2 replaces them all: every popped kind loses its saved cues.
    EXPECT_EQ(cueWrite(c, M::kSetupCueMix, 1, 1), 0);
    EXPECT_EQ(active(c), 4);
    EXPECT_EQ(countOn(c, M::kSetupCueStackDCA), 0);
    EXPECT_EQ(countOn(c, M::kSetupCueStackMix), 0);
    EXPECT_EQ(countOn(c, M::kSetupCueStackInput), 0);
    EXPECT_EQ(cue(c, M::kSetupCueMix, 1), 1);
    // Mix 1 was saved under the same kind 4 that becomes active, yet it is dropped and not merged
    // with the new cue on mix 2.
    EXPECT_EQ(cue(c, M::kSetupCueMix, 0), 0);
    for (int entry = 0; entry < 4; entry++)
        EXPECT_EQ(stack(c, entry), 0) << entry;
    // Ending the mix cue brings back nothing stale.
    EXPECT_EQ(cueWrite(c, M::kSetupCueMix, 1, 0), 0);
    EXPECT_EQ(active(c), 0);
    EXPECT_EQ(countOn(c, M::kSetupCueDCA), 0);
    EXPECT_EQ(countOn(c, M::kSetupCueInput), 0);
}

TEST(CueHandlers, APairCountsOnceAndCuesTogether) {
    Console c;
    // Both channels carry the pair flag, so inputs 0 and 1 form one pair for the handler.
    c.set(M::kInputPair, 0, 0, 1);
    c.set(M::kInputPair, 1, 0, 1);
    EXPECT_EQ(cueWrite(c, M::kSetupCueMix, 0, 1), 0);
    EXPECT_EQ(cueWrite(c, M::kSetupCueInput, 0, 1), 0);
    EXPECT_EQ(cue(c, M::kSetupCueInput, 1), 1) << "the partner is cued with it";
    EXPECT_EQ(active(c), 2);
    // The cue was made on channel 0 and is ended on channel 1. Were the partners counted one by
    // one, channel 0 would keep kind 2 active and the saved mix cue would not return.
    EXPECT_EQ(cueWrite(c, M::kSetupCueInput, 1, 0), 0);
    EXPECT_EQ(active(c), 4) << "the pair ended the kind";
    EXPECT_EQ(cue(c, M::kSetupCueMix, 0), 1);
}

TEST(CueHandlers, FaderCueReleaseUncuesARestoredRaisedFader) {
    Console c;
    c.set(M::kSetupCue, 0, C::kFaderCueRelease, 1);
    EXPECT_EQ(cueWrite(c, M::kSetupCueMix, 0, 1), 0);
    // The fader goes up after the mix was cued and before it is interrupted, so it is the restore
    // that meets a raised fader and drops the cue.
    c.set(M::kMixFader, 0, 0, 600);
    EXPECT_EQ(cueWrite(c, M::kSetupCueInput, 4, 1), 0);
    EXPECT_EQ(cueWrite(c, M::kSetupCueInput, 4, 0), 0);
    EXPECT_EQ(cue(c, M::kSetupCueMix, 0), 0);
    // With its one restored cue released, the kind must not stay active either, so the result is 0
    // and not 4.
    EXPECT_EQ(active(c), 0);
}

TEST(CueHandlers, LastCueModeKeepsOneCueAndItsPartner) {
    Console c;
    c.set(M::kSetupCue, 0, C::kCueLast, 1);
    // Cues of three different modules are put in place together, so the write below must clear
    // more than the module it belongs to.
    c.set(M::kSetupCueInput, 3, 0, 1);
    c.set(M::kSetupCueMix, 0, 0, 1);
    c.set(M::kSetupCueExternal, 2, 0, 1);
    c.set(M::kMatrixPair, 0, 0, 1);
    c.set(M::kMatrixPair, 1, 0, 1);
    EXPECT_EQ(cueWrite(c, M::kSetupCueMatrix, 1, 1), 0);
    EXPECT_EQ(cue(c, M::kSetupCueMatrix, 1), 1);
    // Matrix 0 was not cued before. It comes on as the pair partner of matrix 1, so one cue in
    // this mode can mean two channels.
    EXPECT_EQ(cue(c, M::kSetupCueMatrix, 0), 1);
    EXPECT_EQ(cue(c, M::kSetupCueInput, 3), 0);
    EXPECT_EQ(cue(c, M::kSetupCueMix, 0), 0);
    EXPECT_EQ(cue(c, M::kSetupCueExternal, 2), 0);
    EXPECT_EQ(active(c), 4);
    EXPECT_EQ(stack(c, 0), 0) << "no stack in last-cue mode";
}

TEST(CueHandlers, TheSelectLinkSelectsTheChannelAndEndsItsKeyInCue) {
    Console c;
    c.set(M::kSetupCue, 0, C::kCueSelLink, 1);
    // Key-in 9 belongs to the input channel about to be selected, so the input cue has to end it.
    c.set(M::kSetupCueKeyIn, 9, 0, 1);
    EXPECT_EQ(cueWrite(c, M::kSetupCueInput, 9, 1), 0);
    EXPECT_EQ(c.value(M::kBackupKeySelect, 0, P::kBackupKeySelect::kKeySelectSelCh), 9);
    EXPECT_EQ(cue(c, M::kSetupCueKeyIn, 9), 0);
    EXPECT_EQ(cueWrite(c, M::kSetupCueMatrix, 2, 1), 0);
    // The selected channel is one number across all channel types. Input 9 selects 9 itself, while
    // matrix 2 selects 90, so matrix channels start at 88.
    EXPECT_EQ(c.value(M::kBackupKeySelect, 0, P::kBackupKeySelect::kKeySelectSelCh), 90);
}

TEST(CueHandlers, KeyInEffectAndExternalCuesExcludeEachOther) {
    // Each case cues the channels in before, switches on one more, and lists which cues must
    // survive and which must end. In the first case external 0 stays beside external 2, while
    // external 1 and key-in 5 go off.
    struct Case {
        const char* name;
        int module, channel;
        std::vector<std::pair<int, int>> before; // (module, channel) cued first
        std::vector<std::pair<int, int>> on, off;
    };
    // clang-format off
    const Case cases[] = {
        {"external 2 leaves external 0", M::kSetupCueExternal, 2,
         {{M::kSetupCueExternal, 0}, {M::kSetupCueExternal, 1}, {M::kSetupCueKeyIn, 5}},
         {{M::kSetupCueExternal, 0}, {M::kSetupCueExternal, 2}},
         {{M::kSetupCueExternal, 1}, {M::kSetupCueKeyIn, 5}}},
        {"key-in keeps its gate partner", M::kSetupCueKeyIn, 4,
         {{M::kSetupCueKeyIn, 5}, {M::kSetupCueKeyIn, 7}, {M::kSetupCueEffect, 3}, {M::kSetupCueExternal, 0}},
         {{M::kSetupCueKeyIn, 4}, {M::kSetupCueKeyIn, 5}},
         {{M::kSetupCueKeyIn, 7}, {M::kSetupCueEffect, 3}, {M::kSetupCueExternal, 0}}},
        {"effect cue alone", M::kSetupCueEffect, 6,
         {{M::kSetupCueEffect, 1}, {M::kSetupCueKeyIn, 2}, {M::kSetupCueExternal, 4}},
         {{M::kSetupCueEffect, 6}},
         {{M::kSetupCueEffect, 1}, {M::kSetupCueKeyIn, 2}, {M::kSetupCueExternal, 4}}},
    };
    // clang-format on
    for (const Case& k : cases) {
        // A fresh console for each case keeps the cues of one case from reaching the next.
        Console c;
        // The gate pair 4 and 5 matters to the key-in case alone: key-in 5 survives the cue on 4,
        // while the unpaired key-in 7 does not.
        c.set(M::kInputGatePair, 4, 0, 1);
        c.set(M::kInputGatePair, 5, 0, 1);
        for (auto [m, ch] : k.before)
            c.set(m, ch, 0, 1);
        EXPECT_EQ(cueWrite(c, k.module, k.channel, 1), 0) << k.name;
        for (auto [m, ch] : k.on)
            EXPECT_EQ(cue(c, m, ch), 1) << k.name << " " << m << "/" << ch;
        for (auto [m, ch] : k.off)
            EXPECT_EQ(cue(c, m, ch), 0) << k.name << " " << m << "/" << ch;
        // Key-in, effect and external cues share kind 1, so the active kind cannot tell them
        // apart. The indicator checked next does.
        EXPECT_EQ(active(c), 1) << k.name;
        EXPECT_EQ(indicator(c, k.module == M::kSetupCueKeyIn    ? 7
                               : k.module == M::kSetupCueEffect ? 8
                                                                : 9),
                  1)
            << k.name;
        // Switching it off ends every cue of its module.
        EXPECT_EQ(cueWrite(c, k.module, k.channel, 0), 0) << k.name;
        EXPECT_EQ(countOn(c, k.module), 0) << k.name;
    }
}

TEST(CueHandlers, ALinkedCascadeCuesItsOwnReturn) {
    Console c;
    // With cascade type 2 a cue also switches on a return channel in its own module: effect 8 for
    // any effect cue here, channel 64 for key-in.
    c.set(M::kSetupDIOCascade, 0, P::kSetupDIOCascade::kDIOCascadeType, 2);
    EXPECT_EQ(cueWrite(c, M::kSetupCueEffect, 2, 1), 0);
    EXPECT_EQ(cue(c, M::kSetupCueEffect, 8), 1);
    EXPECT_EQ(cueWrite(c, M::kSetupCueKeyIn, 3, 1), 0);
    EXPECT_EQ(cue(c, M::kSetupCueKeyIn, 64), 1);
    // The return is an effect cue like the others, so the change to key-in must end it as well.
    EXPECT_EQ(cue(c, M::kSetupCueEffect, 8), 0);
}

TEST(CueHandlers, WhileTheCascadeIsOnACueWriteOnlyStores) {
    Console c;
    c.set(M::kSetupDIOCascade, 0, P::kSetupDIOCascade::kDIOCascadeOn, 1);
    c.set(M::kSetupCueMix, 3, 0, 1);
    // The active kind is set by hand to agree with the mix cue. If the handler ran in full, the
    // input write would push this 4 onto the stack and clear mix 3.
    c.set(M::kSetupCue, 0, C::kCueActive, 4);
    EXPECT_EQ(cueWrite(c, M::kSetupCueInput, 5, 1), 0);
    EXPECT_EQ(cue(c, M::kSetupCueInput, 5), 1);
    EXPECT_EQ(cue(c, M::kSetupCueMix, 3), 1);
    EXPECT_EQ(active(c), 4);
    EXPECT_EQ(stack(c, 0), 0);
}

TEST(CueHandlers, ModeChangesClearEveryCue) {
    for (int element : {int(C::kSoloOn), int(C::kCueLast), int(C::kFaderCueRelease)}) {
        Console c;
        EXPECT_EQ(cueWrite(c, M::kSetupCueMix, 0, 1), 0);
        // The input cue interrupts the mix cue, so the mode change meets a filled stack, a saved
        // copy and a live cue at the same time.
        EXPECT_EQ(cueWrite(c, M::kSetupCueInput, 4, 1), 0);
        EXPECT_EQ(c.write(M::kSetupCue, 0, element, 1), 0) << element;
        for (const NSRules::TCueModuleRow& r : NSRules::gCueModuleTable)
            EXPECT_EQ(countOn(c, r.cueModule), 0) << element << " " << r.cueModule;
        EXPECT_EQ(stack(c, 0), 0) << element;
        EXPECT_EQ(active(c), 0) << element;
        for (int i = 2; i <= 9; i++)
            EXPECT_EQ(indicator(c, i), 0) << element << " " << i;
        // The saved mix cue stays in its stack copy (a reset leaves the copies alone).
        EXPECT_EQ(cue(c, M::kSetupCueStackMix, 0), 1) << element;
    }
    // This console has no mode change behind it, so it shows that the reset hangs on the element
    // written and not on the module.
    Console c;
    EXPECT_EQ(cueWrite(c, M::kSetupCueMix, 0, 1), 0);
    EXPECT_EQ(c.write(M::kSetupCue, 0, C::kCueDCAUnity, 1), 0);
    EXPECT_EQ(cue(c, M::kSetupCueMix, 0), 1) << "other setup elements leave the cues";
}

TEST(CueHandlers, DcaCueIndicatorFollowsTheGlobalSolo) {
    Console c;
    EXPECT_EQ(cueWrite(c, M::kSetupCueDCA, 2, 1), 0);
    EXPECT_EQ(active(c), 3);
    EXPECT_EQ(indicator(c, 6), 1);
    EXPECT_EQ(cueWrite(c, M::kSetupCueDCA, 3, 1), 0);
    // Index 3 goes on and off again while index 2, which is DCA 3, stays cued. The indicator
    // follows the whole module, not the channel written last.
    EXPECT_EQ(cueWrite(c, M::kSetupCueDCA, 3, 0), 0);
    EXPECT_EQ(indicator(c, 6), 1) << "DCA 3 still cued";
}

TEST(CueHandlers, UseCueIsOneAtATimeAndSetsTheGroupKey) {
    namespace U = P::kBackupUseCue;
    const int group = P::kBackupKeySelect::kKeySelectMuteDCAGroup;
    Console c;
    // Two sections are in use at once, a state the handler must reduce to the one being written.
    c.set(M::kBackupUseCue, 0, U::kUseCueInEQ, 3);
    c.set(M::kBackupUseCue, 0, U::kUseCueOutComp, 5);
    EXPECT_EQ(c.write(M::kBackupUseCue, 0, U::kUseCueMute, 2), 0);
    EXPECT_EQ(c.value(M::kBackupKeySelect, 0, group), 1);
    EXPECT_EQ(c.value(M::kBackupUseCue, 0, U::kUseCueInEQ), 0);
    EXPECT_EQ(c.value(M::kBackupUseCue, 0, U::kUseCueOutComp), 0);
    // Ending the mute use clears the group key it had set to 1. The compressor use that follows
    // belongs to no group and leaves the key at 0.
    EXPECT_EQ(c.write(M::kBackupUseCue, 0, U::kUseCueMute, 0), 0);
    EXPECT_EQ(c.value(M::kBackupKeySelect, 0, group), 0);
    EXPECT_EQ(c.write(M::kBackupUseCue, 0, U::kUseCueInComp, 4), 0);
    EXPECT_EQ(c.value(M::kBackupKeySelect, 0, group), 0);
}

// The DCA group key holds 2.
TEST(CueHandlers, UseCueDcaStoresGroupTwo) {
    const int group = P::kBackupKeySelect::kKeySelectMuteDCAGroup;
    Console c;
    // If the map kept this key in a range ending at 1, the checked write could not store 2, and
    // the check below would fail for that reason and not for the handler.
    ASSERT_GE(c.e(M::kBackupKeySelect).maxValue(group, 0), 2);
    c.set(M::kBackupUseCue, 0, P::kBackupUseCue::kUseCueMute, 1);
    EXPECT_EQ(c.write(M::kBackupUseCue, 0, P::kBackupUseCue::kUseCueDCA, 6), 0);
    EXPECT_EQ(c.value(M::kBackupKeySelect, 0, group), 2);
    EXPECT_EQ(c.value(M::kBackupUseCue, 0, P::kBackupUseCue::kUseCueMute), 0);
}

TEST(CueHandlers, MonitorAndCueDelaysMoveTogether) {
    namespace D = P::kSetupCueDelay;
    Console c;
    // The write names channel 1 of one module, yet every channel of both the monitor and the cue
    // delay must take the value.
    EXPECT_EQ(c.write(M::kSetupMonitorDelay, 1, D::kDelayOn, 1), 0);
    for (int m : {int(M::kSetupMonitorDelay), int(M::kSetupCueDelay)})
        for (int ch = 0; ch < c.e(m).channelCount(); ch++)
            EXPECT_EQ(c.value(m, ch, D::kDelayOn), 1) << m << " " << ch;
    EXPECT_EQ(c.write(M::kSetupCueDelay, 0, D::kDelayBypass, 1), 0);
    EXPECT_EQ(c.value(M::kSetupCueDelay, 1, D::kDelayBypass), 1);
}

TEST(CueHandlers, MonitorSourcesAreExclusive) {
    namespace S = P::kSetupMonitor;
    // Each case stores both sides, writes one and gives the expected pair. With 14 on the right,
    // writing 1 on the left mixes the two source groups and clears the right; with 12 there, both
    // stay. Writing 0 selects no source and so clears nothing.
    struct Case {
        int storedL, storedR, element, value, expectL, expectR;
    };
    // chosen: sources 1-12 and 13-16 never share the two define-assign sides.
    const Case cases[] = {
        {0, 14, S::kMonitorDefineAssignL, 1, 1, 0},  {0, 12, S::kMonitorDefineAssignL, 1, 1, 12},
        {3, 0, S::kMonitorDefineAssignR, 13, 0, 13}, {14, 0, S::kMonitorDefineAssignR, 16, 14, 16},
        {5, 14, S::kMonitorDefineAssignL, 0, 0, 14},
    };
    for (const Case& k : cases) {
        Console c;
        c.set(M::kSetupMonitor, 0, S::kMonitorDefineAssignL, k.storedL);
        c.set(M::kSetupMonitor, 0, S::kMonitorDefineAssignR, k.storedR);
        c.write(M::kSetupMonitor, 0, k.element, k.value);
        EXPECT_EQ(c.value(M::kSetupMonitor, 0, S::kMonitorDefineAssignL), k.expectL)
            << k.element << " " << k.value;
        EXPECT_EQ(c.value(M::kSetupMonitor, 0, S::kMonitorDefineAssignR), k.expectR)
            << k.element << " " << k.value;
    }
    Console c;
    c.set(M::kSetupMonitor, 0, S::kMonitorStereoA, 1);
    c.set(M::kSetupMonitor, 0, S::kMonitorStereoB, 1);
    EXPECT_EQ(c.write(M::kSetupMonitor, 0, S::kMonitorStereoLCR, 1), 0);
    EXPECT_EQ(c.value(M::kSetupMonitor, 0, S::kMonitorStereoA), 0);
    EXPECT_EQ(c.value(M::kSetupMonitor, 0, S::kMonitorStereoB), 0);
    // Switching LCR off does not bring back the stereo sources it cleared: nothing remembers them.
    EXPECT_EQ(c.write(M::kSetupMonitor, 0, S::kMonitorStereoLCR, 0), 0);
    EXPECT_EQ(c.value(M::kSetupMonitor, 0, S::kMonitorStereoA), 0);
}

TEST(CueHandlers, TalkbackAndItsDimmer) {
    namespace T = P::kSetupTalkback;
    const int dim = P::kSetupTalkbackDimmer::kTalkbackDimmerOn;
    Console c;
    c.set(M::kSetupTalkback, 0, T::kTalkbackOn, 1);
    c.set(M::kSetupTalkbackDimmer, 0, dim, 1);
    // Setting the latch option ends a running talkback, and its dimmer with it.
    EXPECT_EQ(c.write(M::kSetupTalkback, 0, T::kTalkbackNeverLatch, 1), 0);
    EXPECT_EQ(c.value(M::kSetupTalkback, 0, T::kTalkbackOn), 0);
    EXPECT_EQ(c.value(M::kSetupTalkbackDimmer, 0, dim), 0);
    EXPECT_EQ(c.write(M::kSetupTalkback, 0, T::kTalkbackOn, 1), 0);
    EXPECT_EQ(c.value(M::kSetupTalkbackDimmer, 0, dim), 0) << "no cascade: the dimmer stays";
    c.set(M::kSetupDIOCascade, 0, P::kSetupDIOCascade::kDIOCascadeType, 3);
    // Talkback goes off first so that the next write is a real change from 0 to 1. With cascade
    // type 3 that change now switches the dimmer on.
    EXPECT_EQ(c.write(M::kSetupTalkback, 0, T::kTalkbackOn, 0), 0);
    EXPECT_EQ(c.write(M::kSetupTalkback, 0, T::kTalkbackOn, 1), 0);
    EXPECT_EQ(c.value(M::kSetupTalkbackDimmer, 0, dim), 1);

    // Channel 0 is the sum of channels 1-4.
    Console d;
    const std::pair<int, int> steps[] = {{2, 1}, {3, 1}, {2, 0}, {3, 0}};
    // The sum is a logical one and stops at 1: with channels 2 and 3 both on it stays 1, and it
    // drops to 0 when the last of them goes off.
    const int sums[] = {1, 1, 1, 0};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(d.write(M::kSetupTalkbackDimmer, steps[i].first, dim, steps[i].second), 0) << i;
        EXPECT_EQ(d.value(M::kSetupTalkbackDimmer, 0, dim), sums[i]) << i;
    }
}

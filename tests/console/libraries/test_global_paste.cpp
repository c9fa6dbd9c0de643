// Global paste of the current scene into stored scenes and their linked library entries.

#include "console/libraries/CGlobalPaste.h"
#include "console/model/map/MapNumbers.h"
#include "tests/console/libraries/LibraryTestSupport.h"

#include <gtest/gtest.h>

using namespace NSLibraryTest;
namespace M = NSMapModule;
namespace P = NSMapParam;

namespace {

// Works on one simulated memory. A test stores entries, changes live settings, picks channels and
// categories, copies, pastes, then reads the stored records back. GoogleTest builds a new fixture
// for each test, so no selection or entry carries over between them.
class GlobalPaste : public ::testing::Test {
protected:
    Memory m;
    CGlobalPaste& paster() { return *m.memory().globalPaste(); }
    CElement& e(int module) { return m.e(module); }
    CLibraryBase& scenes() { return m.lib(kLibraryScene); }
    // Reads one value from a stored entry, not from the live settings. The element comes before
    // the channel here, while writeRaw and readRaw take the channel first. A failed read marks the
    // test as failed but does not stop it, and -1 comes back unless the read wrote something else.
    int stored(int kind, int entry, int module, int element, int channel) {
        int v = -1;
        EXPECT_EQ(m.lib(kind).readEntryValue(std::uint16_t(entry), module, element, channel, &v), kErrNone);
        return v;
    }
    // Replaces the whole selection of a module: every channel is cleared first, then the listed
    // ones are set to 1. An earlier call on the same module therefore leaves nothing behind, and
    // an empty list switches everything off.
    void steer(int module, std::initializer_list<int> on) {
        for (int n = 0; n < e(module).channelCount(); n++)
            e(module).writeRaw(n, 0, 0, 0);
        for (int n : on)
            e(module).writeRaw(n, 0, 1, 0);
    }
    // Checks through module 0 that the active image is the live one once a paste has returned. The
    // refused pastes are held to this as well as the successful ones.
    void expectLiveView() { EXPECT_EQ(e(0).activeImageBase(), e(0).liveImageBase()); }
    // Event 25 reports one written entry. Of its values, the first is the paste kind (0 input, 1
    // output), the third the library written (1 scene, 2 input patch, 3 head amplifier) and the
    // fourth the entry number. Event 24 belongs to the copy.
    std::vector<Event> pasted() { return m.recorder.libraryEvents(25); }
};

} // namespace

TEST_F(GlobalPaste, AnInputPasteCarriesPatchAndNamesIntoTheLinkedPatchEntry) {
    ASSERT_EQ(m.store(kLibraryInputPatch, 2, "PATCH"), kErrNone);
    ASSERT_EQ(m.store(kLibraryScene, 5, "TARGET"), kErrNone);
    // The link is one higher than the entry it leads to: link 3 on scene 5 makes the paste write
    // input patch entry 2.
    ASSERT_EQ(scenes().setInPatchLink(5, 3, true, 8191), kErrNone);
    // The live settings that travel.
    e(M::kNameInputChannel).writeRaw(0, 0, int(0x56584C31u), 0); // "VXL1"
    e(M::kNameInputChannel).writeRaw(1, 0, int(0x56584C32u), 0);
    e(M::kNameInputChannel).writeRaw(2, 0, int(0x4E4F5045u), 0); // not selected
    e(M::kPatchInInput).setValue(0, 0, 9, 8191, 0);
    e(M::kPatchInInput).setValue(1, 0, 10, 8191, 0);
    e(M::kPatchInInput).setValue(2, 0, 11, 8191, 0);
    // Read before the paste, so the later check compares channel 2 with what the entry really held
    // and not with an assumed default.
    const int unselectedName = stored(kLibraryInputPatch, 2, M::kNameInputChannel, 0, 2);
    steer(M::kSetupGlobalPasteChSelIn, {0, 1});
    steer(M::kSetupGlobalPasteFilterIn, {14, 17});

    // A paste needs an earlier copy. The target scene is already stored here, so the missing copy
    // is what causes the refusal.
    EXPECT_EQ(paster().paste(0, 5, 8191), kErrNotAvailable) << "nothing copied yet";
    ASSERT_EQ(paster().copy(), kErrNone);
    EXPECT_EQ(paster().hasCopy(), 1);
    const std::vector<Event> copied = m.recorder.libraryEvents(24);
    ASSERT_FALSE(copied.empty());
    // The copy announces itself with mask 8183, which is 8191 without bit 3 (8191 - 8). The paste
    // events below carry the full mask given by the caller.
    EXPECT_EQ(copied.back().mask, 8183u);
    EXPECT_EQ(copied.back().value[2], 1);
    m.recorder.clear();

    ASSERT_EQ(paster().paste(0, 5, 8191), kErrNone);
    expectLiveView();
    EXPECT_EQ(std::uint32_t(stored(kLibraryInputPatch, 2, M::kNameInputChannel, 0, 0)), 0x56584C31u);
    EXPECT_EQ(std::uint32_t(stored(kLibraryInputPatch, 2, M::kNameInputChannel, 0, 1)), 0x56584C32u);
    EXPECT_EQ(stored(kLibraryInputPatch, 2, M::kPatchInInput, 0, 0), 9);
    EXPECT_EQ(stored(kLibraryInputPatch, 2, M::kPatchInInput, 0, 1), 10);
    EXPECT_EQ(stored(kLibraryInputPatch, 2, M::kNameInputChannel, 0, 2), unselectedName);
    EXPECT_TRUE(m.lib(kLibraryInputPatch).isValidEntry(2, true)) << "the entry's checksum is valid";
    EXPECT_TRUE(scenes().isValidEntry(5, true));

    const std::vector<Event> events = pasted();
    // One event for each written entry, the scene first and its linked patch entry after it.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], (Event{25, {0, 0, 1, 5, 0}, 8191}));
    EXPECT_EQ(events[1], (Event{25, {0, 0, 2, 2, 0}, 8191}));
}

TEST_F(GlobalPaste, AHalfSelectedPairTakesTheGateButNotTheGatePair) {
    CElement& gate = e(M::kInputGate);
    CElement& gatePair = e(M::kInputGatePair);
    // The pair is switched on before the store, so the scene is stored from a state where 4 and 5
    // are joined. The zeros expected later must come from the paste: with just one half selected
    // it undoes the stored pair on both channels, 5 included.
    gatePair.writeRaw(4, P::kInputGatePair::kPair, 1, 0);
    gatePair.writeRaw(5, P::kInputGatePair::kPair, 1, 0);
    const int threshold = 3; // a gate setting other than the key-in
    ASSERT_EQ(m.store(kLibraryScene, 7, "GATES"), kErrNone);
    const int before = stored(kLibraryScene, 7, M::kInputGate, threshold, 4);
    const int beforeFader = stored(kLibraryScene, 7, M::kInputFader, 0, 4);
    // Picks a legal value that differs from the stored one: one step up, or back to the minimum
    // when the stored value is already the maximum. Without a difference the check after the paste
    // would prove nothing.
    const int next = before == gate.staticMax(threshold) ? gate.staticMin(threshold) : before + 1;
    gate.writeRaw(4, threshold, next, 0);
    // The fader is made to differ too, so a paste that ignored the category filter would show up
    // in the stored scene.
    e(M::kInputFader).writeRaw(4, 0, beforeFader == 0 ? 10 : 0, 0);
    steer(M::kSetupGlobalPasteChSelIn, {4});
    steer(M::kSetupGlobalPasteFilterIn, {3});

    ASSERT_EQ(paster().copy(), kErrNone);
    ASSERT_EQ(paster().paste(0, 7, 8191), kErrNone);
    expectLiveView();
    EXPECT_EQ(stored(kLibraryScene, 7, M::kInputGate, threshold, 4), next);
    EXPECT_EQ(stored(kLibraryScene, 7, M::kInputGatePair, 0, 4), 0);
    EXPECT_EQ(stored(kLibraryScene, 7, M::kInputGatePair, 0, 5), 0);
    EXPECT_EQ(stored(kLibraryScene, 7, M::kInputFader, 0, 4), beforeFader) << "category 6 is off";
    EXPECT_EQ(gatePair.readRaw(4, 0, 0), 1) << "the live pair is not touched";
    EXPECT_TRUE(scenes().isValidEntry(7, true));
}

TEST_F(GlobalPaste, EntriesAndKindsThatAreRefused) {
    ASSERT_EQ(m.store(kLibraryScene, 5, "A"), kErrNone);
    // With a copy in place, the refusals below come from the entry or the kind. This matters for
    // the empty entry, which gives the same error as a paste without a copy.
    ASSERT_EQ(paster().copy(), kErrNone);
    const std::vector<std::uint8_t> zero = m.record(kLibraryScene, 0);
    m.recorder.clear();
    EXPECT_EQ(paster().paste(0, 0, 8191), kErrReadOnly);
    EXPECT_EQ(m.record(kLibraryScene, 0), zero);
    // Entries count from 0, so the entry count is the first number past the end.
    EXPECT_EQ(paster().paste(0, scenes().entryCount(), 8191), kErrOutOfRange);
    EXPECT_EQ(paster().paste(0, 9, 8191), kErrNotAvailable) << "an empty entry";
    // Scene 5 is a valid target, which leaves the paste kind as the reason for the refusal.
    EXPECT_EQ(paster().paste(3, 5, 8191), kErrOutOfRange);
    EXPECT_EQ(paster().paste(7, 5, 8191), kErrOutOfRange);
    EXPECT_TRUE(pasted().empty());
    expectLiveView();
}

TEST_F(GlobalPaste, AProtectedSceneIsNeverWritten) {
    ASSERT_EQ(m.store(kLibraryInputPatch, 1, "PATCH"), kErrNone);
    ASSERT_EQ(m.store(kLibraryScene, 6, "LOCKED"), kErrNone);
    ASSERT_EQ(scenes().setInPatchLink(6, 2, true, 8191), kErrNone);
    ASSERT_EQ(scenes().setProtect(6, true, 8191), kErrNone);
    // The live fader must differ from the locked scene, or an unwanted write would leave the
    // record unchanged and go unnoticed.
    e(M::kInputFader).writeRaw(0, 0, stored(kLibraryScene, 6, M::kInputFader, 0, 0) == 0 ? 50 : 0, 0);
    e(M::kNameInputChannel).writeRaw(0, 0, int(0x4C4F434Bu), 0);
    steer(M::kSetupGlobalPasteChSelIn, {0, 1});
    steer(M::kSetupGlobalPasteFilterIn, {0, 14});
    ASSERT_EQ(paster().copy(), kErrNone);
    // Both records are taken after the link and the protection are set, so a later difference can
    // only come from a paste.
    const std::vector<std::uint8_t> scene = m.record(kLibraryScene, 6);
    const std::vector<std::uint8_t> patch = m.record(kLibraryInputPatch, 1);

    // With protection on, nothing at all.
    e(M::kSetupPreference).writeRaw(14, 0, 1, 0);
    m.recorder.clear();
    EXPECT_EQ(paster().paste(0, 6, 8191), kErrProtected);
    EXPECT_EQ(m.record(kLibraryScene, 6), scene);
    EXPECT_EQ(m.record(kLibraryInputPatch, 1), patch);

    // With protection off the scene still stays as it was, the linked entry is written, and the
    // answer says so.
    e(M::kSetupPreference).writeRaw(14, 0, 0, 0);
    // The result is the same as with protection on, although the linked entry has now been
    // written. A caller cannot read this error as "nothing changed".
    EXPECT_EQ(paster().paste(0, 6, 8191), kErrProtected);
    EXPECT_EQ(m.record(kLibraryScene, 6), scene);
    EXPECT_EQ(std::uint32_t(stored(kLibraryInputPatch, 1, M::kNameInputChannel, 0, 0)), 0x4C4F434Bu);
    const std::vector<Event> events = pasted();
    // The refused first paste reported nothing, and the second reports the patch entry alone, with
    // no event for the scene.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].value[2], 2);
    expectLiveView();
}

TEST_F(GlobalPaste, ALinkedEntryOfAProtectedSceneIsProtected) {
    CElement** elements = m.memory().elements();
    ASSERT_EQ(m.store(kLibraryScene, 4, "LINKS"), kErrNone);
    ASSERT_EQ(scenes().setHaPatchLink(4, 7, true, 8191), kErrNone);
    ASSERT_EQ(scenes().setProtect(4, true, 8191), kErrNone);
    // An entry counts as protected when a protected scene links to it and the protection
    // preference is on. The number passed is compared with the link as it was set, so 7 matches
    // and 6 does not, and the same number in another library does not match either.
    EXPECT_EQ(paster().linkedEntryProtected(elements, kLibraryHa, 7), 0) << "protection is off";
    e(M::kSetupPreference).writeRaw(14, 0, 1, 0);
    EXPECT_EQ(paster().linkedEntryProtected(elements, kLibraryHa, 7), 1);
    EXPECT_EQ(paster().linkedEntryProtected(elements, kLibraryHa, 6), 0);
    EXPECT_EQ(paster().linkedEntryProtected(elements, kLibraryGate, 7), 0);
}

// Calls the filters directly, without a copy or paste. Each answers 1 when a setting of the given
// module, element and channel may travel, and reads the selection as it stands at the time of the
// call.
TEST_F(GlobalPaste, OutputAndOthersSelections) {
    CElement** elements = m.memory().elements();
    steer(M::kSetupGlobalPasteFilterOut, {0, 15});
    steer(M::kSetupGlobalPasteChSelOut, {27});
    // Matrix 3 reads index 27; its balance also passes from its partner's index.
    EXPECT_EQ(globalPasteOutFilter(elements, M::kMatrixFader, 0, 3, 0), 1);
    // Matrix 3 reads index 27, so matrix 2 reads 26, which is not selected.
    EXPECT_EQ(globalPasteOutFilter(elements, M::kMatrixFader, 0, 2, 0), 0);
    EXPECT_EQ(globalPasteOutFilter(elements, M::kMatrixBalance, 0, 2, 0), 1);
    EXPECT_EQ(globalPasteOutFilter(elements, M::kMatrixPair, 0, 3, 0), 0) << "its partner is not selected";
    steer(M::kSetupGlobalPasteChSelOut, {26, 27});
    EXPECT_EQ(globalPasteOutFilter(elements, M::kMatrixPair, 0, 3, 0), 1);
    EXPECT_EQ(globalPasteOutFilter(elements, M::kInputFader, 0, 3, 0), 0) << "not an output module";
    steer(M::kSetupGlobalPasteChSelOut, {4, 5});
    // Channel 9 is the sending input here, and output index 9 is not selected. The setting passes
    // because the selection is looked up for the destination, which element 2 gives. Once that
    // channel follows its pan, the same setting is held back.
    EXPECT_EQ(globalPasteOutFilter(elements, M::kInputToMixPan, 2, 9, 0), 1);
    e(M::kInputToMix).writeRaw(9, P::kInputToMix::kFollowPan, 1, 0);
    EXPECT_EQ(globalPasteOutFilter(elements, M::kInputToMixPan, 2, 9, 0), 0);

    // Others: EQ rack 13 reads index 29; without rack 12 it loses its link.
    steer(M::kSetupGlobalPasteChSelOthers, {29});
    e(M::kGEQ).writeRaw(12, P::kGEQ::kGEQLink, 1, 0);
    e(M::kGEQ).writeRaw(13, P::kGEQ::kGEQLink, 1, 0);
    // This filter also writes: asked about the link of a half-selected rack pair, it answers 0 and
    // clears the live link of both racks, as the reads below confirm. Calling it is therefore not
    // free of side effects.
    EXPECT_EQ(globalPasteOthersFilter(elements, M::kGEQ, P::kGEQ::kGEQLink, 13, 0), 0);
    EXPECT_EQ(globalPasteOthersFilter(elements, M::kGEQ, 5, 13, 0), 1);
    EXPECT_EQ(e(M::kGEQ).readRaw(12, P::kGEQ::kGEQLink, 0), 0);
    EXPECT_EQ(e(M::kGEQ).readRaw(13, P::kGEQ::kGEQLink, 0), 0);
    EXPECT_EQ(globalPasteOthersFilter(elements, M::kPEQ, P::kPEQ::kEQFlat, 13, 0), 0);
    steer(M::kSetupGlobalPasteChSelOthers, {3, 22});
    EXPECT_EQ(globalPasteOthersFilter(elements, M::kDCAFader, 0, 3, 0), 1);
    EXPECT_EQ(globalPasteOthersFilter(elements, M::kDCAFader, 0, 4, 0), 0);
    // The two selected indexes serve DCA 3 and effect 2. The effect's mode is held back even
    // though its rack is selected.
    EXPECT_EQ(globalPasteOthersFilter(elements, M::kEffect, 9, 2, 0), 1);
    EXPECT_EQ(globalPasteOthersFilter(elements, M::kEffect, P::kEffect::kEffectMode, 2, 0), 0);
    EXPECT_EQ(globalPasteOthersFilter(elements, M::kInputFader, 0, 3, 0), 0);
}

TEST_F(GlobalPaste, AnOutputPasteWritesTheSelectedBusOnly) {
    ASSERT_EQ(m.store(kLibraryScene, 8, "OUT"), kErrNone);
    const int f3 = stored(kLibraryScene, 8, M::kMixFader, 0, 3);
    const int f4 = stored(kLibraryScene, 8, M::kMixFader, 0, 4);
    // Both buses are changed from their stored values, so bus 4 keeping its old value shows that
    // the channel selection was applied.
    e(M::kMixFader).writeRaw(3, 0, f3 == 0 ? 77 : 0, 0);
    e(M::kMixFader).writeRaw(4, 0, f4 == 0 ? 77 : 0, 0);
    steer(M::kSetupGlobalPasteChSelOut, {3});
    steer(M::kSetupGlobalPasteFilterOut, {6});
    ASSERT_EQ(paster().copy(), kErrNone);
    ASSERT_EQ(paster().paste(1, 8, 8191), kErrNone);
    EXPECT_EQ(stored(kLibraryScene, 8, M::kMixFader, 0, 3), f3 == 0 ? 77 : 0);
    EXPECT_EQ(stored(kLibraryScene, 8, M::kMixFader, 0, 4), f4);
    const std::vector<Event> events = pasted();
    ASSERT_EQ(events.size(), 1u) << "no linked entries for outputs";
    EXPECT_EQ(events[0], (Event{25, {1, 0, 1, 8, 0}, 8191}));
    expectLiveView();
}

TEST_F(GlobalPaste, AnInputPasteCarriesTheHeadAmplifierIntoTheLinkedEntry) {
    namespace H = P::kHX716;
    ASSERT_EQ(m.store(kLibraryHa, 2, "HA"), kErrNone);
    ASSERT_EQ(m.store(kLibraryScene, 5, "TARGET"), kErrNone);
    ASSERT_EQ(scenes().setHaPatchLink(5, 3, true, 8191), kErrNone);
    // Input 1 is patched to the first input of the host's own converter (unit 9, input 0); input
    // 2 to its second input.
    e(M::kHX716Host).writeRaw(0, P::kHX716Host::kHX716HostID, 1, 0);
    // Patch values count from 1, with 0 left for no converter input: value 1 on channel 1 leads to
    // converter input 0, and value 2 on channel 2 to input 1.
    e(M::kPatchInInput).setValue(1, 0, 1, 8191, 0);
    e(M::kPatchInInput).setValue(2, 0, 2, 8191, 0);
    CElement& ha = e(M::kHX716);
    // Gives a legal value different from the stored one, wrapping from maximum to minimum. Inside
    // the lambda the name stored means the parameter and hides the fixture's reader, so that
    // reader can be called in the arguments but not in the body.
    auto other = [&](int element, int stored) {
        return stored == ha.staticMax(element) ? ha.staticMin(element) : stored + 1;
    };
    const int gain = other(H::kHX716Gain1, stored(kLibraryHa, 2, M::kHX716, H::kHX716Gain1, 9));
    const int phantom = other(H::kHX716Phantom1, stored(kLibraryHa, 2, M::kHX716, H::kHX716Phantom1, 9));
    const int secondGain = stored(kLibraryHa, 2, M::kHX716, H::kHX716Gain2, 9);
    ha.writeRaw(9, H::kHX716Gain1, gain, 0);
    ha.writeRaw(9, H::kHX716Phantom1, phantom, 0);
    ha.writeRaw(9, H::kHX716Gain2, other(H::kHX716Gain2, secondGain), 0);
    steer(M::kSetupGlobalPasteChSelIn, {1});
    steer(M::kSetupGlobalPasteFilterIn, {16});

    ASSERT_EQ(paster().copy(), kErrNone);
    // The copy follows the input patch to the converter and records whether a head amplifier was
    // found, so this can be checked before any paste.
    EXPECT_EQ(paster().input(1).found, 1);
    m.recorder.clear();
    ASSERT_EQ(paster().paste(0, 5, 8191), kErrNone);
    EXPECT_EQ(stored(kLibraryHa, 2, M::kHX716, H::kHX716Gain1, 9), gain);
    EXPECT_EQ(stored(kLibraryHa, 2, M::kHX716, H::kHX716Phantom1, 9), phantom);
    EXPECT_EQ(stored(kLibraryHa, 2, M::kHX716, H::kHX716Gain2, 9), secondGain) << "input 2 is not selected";
    EXPECT_TRUE(m.lib(kLibraryHa).isValidEntry(2, true));
    const std::vector<Event> events = pasted();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], (Event{25, {0, 0, 3, 2, 0}, 8191}));
    expectLiveView();
}

// The last argument chooses which category filter is asked, false for outputs and true for inputs.
// The function is seen to raise the rules flag but not to lower it, so the test resets the flag
// after each case that raised it.
TEST_F(GlobalPaste, LevelsSwitchTheRulesOnForTheRestOfTheirRow) {
    CElement** elements = m.memory().elements();
    e(0).setRulesActiveWithEvent(false);
    steer(M::kSetupGlobalPasteFilterOut, {});
    enableRulesForLevels(elements, M::kInputToMix, 5, false);
    EXPECT_FALSE(e(0).globalFlag2()) << "output category 15 is off";
    steer(M::kSetupGlobalPasteFilterOut, {15});
    enableRulesForLevels(elements, M::kInputToMix, 4, false);
    EXPECT_FALSE(e(0).globalFlag2()) << "a pre/post switch is no level";
    enableRulesForLevels(elements, M::kInputToMix, 8, false);
    EXPECT_TRUE(e(0).globalFlag2());
    e(0).setRulesActiveWithEvent(false);
    steer(M::kSetupGlobalPasteFilterIn, {0});
    enableRulesForLevels(elements, M::kInputPan, P::kInputPan::kChannelPan, true);
    // Output category 15 is still on from above, so the flag staying down also shows that the
    // input filter was the one consulted.
    EXPECT_FALSE(e(0).globalFlag2()) << "everything pasted: no rules";
    steer(M::kSetupGlobalPasteFilterIn, {8});
    enableRulesForLevels(elements, M::kInputPan, P::kInputPan::kChannelPan, true);
    EXPECT_TRUE(e(0).globalFlag2());
    e(0).setRulesActiveWithEvent(false);
    EXPECT_EQ(paster().linkedEntryReadOnly(elements, kLibraryInputPatch, 1), 0);
}

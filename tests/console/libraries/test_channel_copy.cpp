// Channel copy, paste and move on the built-in memory with its libraries and copy objects.

#include "console/libraries/CGlobalPaste.h"
#include "console/libraries/MemoryCopyObjects.h"
#include "console/model/CChCopy.h"
#include "console/model/map/MapNumbers.h"
#include "tests/console/libraries/LibraryTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace NSLibraryTest;
namespace M = NSMapModule;
namespace P = NSMapParam;

namespace {

// The settings of one channel of a kind: every value the kind's library record carries for it,
// the pair and link modules left out (a paste leaves them to the link state).
std::vector<Value> channelValues(Memory& m, int libraryKind, int variant, int channel) {
    std::vector<Value> out;
    // The kind's recall list decides what belongs to a channel. From it only values for this
    // channel, in modules between kMixPair and kStereoDCA, are kept; patch, name and other modules
    // outside that range drop out, so a comparison does not depend on them.
    for (const Value& v : recalledValues(m.memory(), m.lib(libraryKind), variant, channel)) {
        const int module = std::get<0>(v);
        if (std::get<2>(v) == channel && module >= M::kMixPair && module <= M::kStereoDCA &&
            !isPastePairOrLinkModule(module))
            out.push_back(v);
    }
    // The library is shared by the whole fixture, so it is left on variant 0 whatever variant the
    // caller asked for.
    m.lib(libraryKind).selectVariant(0);
    return out;
}

// Moves a list of values to another channel without changing its order, so entry i of both lists
// is the same module and element and the readings can be compared by index.
std::vector<Value> onChannel(const std::vector<Value>& values, int channel) {
    std::vector<Value> out;
    for (const auto& [module, p, k] : values)
        out.push_back({module, p, channel});
    return out;
}

// Each test gets a fresh memory with its own event recorder. Tests compare whole channels as
// vectors of readings and count recorder events, clearing the recorder first where earlier steps
// have already raised some.
class ChannelCopy : public ::testing::Test {
protected:
    Memory m;
    CChCopy& copy() { return *m.memory().channelCopy(); }
    CElement& e(int module) { return m.e(module); }
    int read(int module, int channel, int element = 0) { return e(module).readRaw(channel, element, 0); }
    // A pair as the console keeps it: both channels' pair flags set.
    void pair(int pairModule, int a) {
        e(pairModule).writeRaw(a, 0, 1, 0);
        e(pairModule).writeRaw(a + 1, 0, 1, 0);
    }
    // Gives channel c of the input kind its own settings.
    std::vector<int> distinctInput(int c) {
        // The number of change rounds is c % 3 + 1, so neighbours differ: channel 4 gets two
        // rounds and channel 5 gets three. Channels three apart get the same number. The return
        // value is read back from the memory, so it shows what was really stored.
        const std::vector<Value> values = channelValues(m, kLibraryInputChannel, 0, c);
        for (int round = 0; round <= c % 3; round++)
            changeValues(m.memory(), values);
        return readValues(m.memory(), values);
    }
    // The value list is built anew at each call, and results for different channels are compared
    // directly. This relies on the list coming out in the same order for each input channel.
    std::vector<int> inputSettings(int c) {
        return readValues(m.memory(), channelValues(m, kLibraryInputChannel, 0, c));
    }
    void setFilter(int filterModule, std::initializer_list<int> categories) {
        // Each channel of a filter module is one paste category. All are switched off first, so
        // after the call exactly the listed ones are on and nothing remains from an earlier call.
        for (int n = 0; n < e(filterModule).channelCount(); n++)
            e(filterModule).writeRaw(n, 0, 0, 0);
        for (int n : categories)
            e(filterModule).writeRaw(n, 0, 1, 0);
    }
    std::vector<Event> pastes() { return m.recorder.libraryEvents(25); }
};

} // namespace

TEST_F(ChannelCopy, TheBuildMakesThreeObjectsWithBuffersForTheLargerRecord) {
    CMixerMemory& memory = m.memory();
    ASSERT_NE(memory.channelCopy(), nullptr);
    ASSERT_NE(memory.pairCopy(), nullptr);
    ASSERT_NE(memory.globalPaste(), nullptr);
    // The two must be separate objects because a move uses both at once: the channel copy holds
    // the moved channel while the pair copy carries the channels in between.
    EXPECT_NE(memory.channelCopy(), memory.pairCopy());
    // One buffer size serves input and output kinds, so it has to fit whichever record is larger.
    EXPECT_EQ(copy().bufferSize(),
              std::max(m.lib(kLibraryInputChannel).recordSize(), m.lib(kLibraryOutputChannel).recordSize()));
    EXPECT_EQ(memory.globalPaste()->recordSize(), m.lib(kLibraryScene).recordSize());
    EXPECT_FALSE(copy().valid());
    EXPECT_FALSE(memory.pairCopyActive());
}

TEST_F(ChannelCopy, KindsAndChannelsOutOfRangeAndPastesWithoutACopy) {
    // Nothing has been copied yet, so even a valid kind and channel give kErrNotAvailable.
    EXPECT_EQ(copy().pasteChannel(0, 3, 8191, true, false), kErrNotAvailable);
    // These are the first values past the end: inputs stop at 63, kind 1 stops at 23, and kind 4
    // does not exist. None of the refused copies may leave the object valid.
    EXPECT_EQ(copy().copyChannel(0, 64, false), kErrOutOfRange);
    EXPECT_EQ(copy().copyChannel(1, 24, false), kErrOutOfRange);
    EXPECT_EQ(copy().copyChannel(4, 0, false), kErrOutOfRange);
    EXPECT_FALSE(copy().valid());
    ASSERT_EQ(copy().copyChannel(0, 5, false), kErrNone);
    // Channel 3 exists in both kinds, so the only reason for this refusal is that the held copy is
    // of kind 0.
    EXPECT_EQ(copy().pasteChannel(1, 3, 8191, true, false), kErrDifferentKind);
    EXPECT_EQ(copy().pasteChannel(0, 64, 8191, true, false), kErrOutOfRange);
}

TEST_F(ChannelCopy, UnpairedCopyIntoAPairWritesBothChannelsWithOneRepaste) {
    const std::vector<int> five = distinctInput(5);
    distinctInput(10);
    distinctInput(11);
    pair(M::kInputPair, 10);
    ASSERT_EQ(copy().copyChannel(0, 5, false), kErrNone);
    EXPECT_EQ(m.recorder.libraryEvents(24).size(), 1u);
    TCopyInfo info{};
    ASSERT_EQ(copy().copyInfo(&info), 1);
    EXPECT_EQ(info.kind, 0);
    EXPECT_EQ(info.channel, 5);
    EXPECT_EQ(info.paired, 0);

    m.recorder.clear();
    // The last two arguments are unfiltered and withPartner. With true the paste filter categories
    // play no part, and the partner is written because the target is paired, not because the
    // caller asked for it.
    ASSERT_EQ(copy().pasteChannel(0, 10, 8191, true, false), kErrNone);
    EXPECT_EQ(inputSettings(10), five);
    EXPECT_EQ(inputSettings(11), five);
    const std::vector<Event> events = pastes();
    ASSERT_EQ(events.size(), 2u); // the paste and its one re-paste
    EXPECT_EQ(events[0].value[1], 10);
    EXPECT_EQ(events[1].value[1], 11);
    // The copied channel was not paired, yet the target keeps its pair flag: a paste takes the
    // settings and leaves the pairing as it was.
    EXPECT_EQ(read(M::kInputPair, 10), 1);
    EXPECT_TRUE(copy().valid()) << "a paste does not use the copy up";

    // Into an unpaired channel only that channel is written.
    const std::vector<int> twelve = distinctInput(12), thirteen = inputSettings(13);
    ASSERT_EQ(copy().pasteChannel(0, 12, 8191, true, false), kErrNone);
    EXPECT_EQ(inputSettings(12), five);
    EXPECT_EQ(inputSettings(13), thirteen);
    // Shows that channel 12 really differed before the paste; otherwise the match with channel 5
    // would prove nothing.
    EXPECT_NE(twelve, five);
}

TEST_F(ChannelCopy, APairedCopyKeepsItsPositions) {
    const std::vector<int> four = distinctInput(4), five = distinctInput(5);
    // The position checks below only mean something if the two halves of the copied pair differ.
    ASSERT_NE(four, five);
    pair(M::kInputPair, 4);
    pair(M::kInputPair, 6);
    e(M::kInputGatePair).writeRaw(4, P::kInputGatePair::kPair, 1, 0);
    e(M::kInputGatePair).writeRaw(5, P::kInputGatePair::kPair, 1, 0);
    ASSERT_EQ(copy().copyChannel(0, 4, false), kErrNone);
    TCopyInfo info{};
    copy().copyInfo(&info);
    EXPECT_EQ(info.paired, 1);
    // The even channel is reported as channel and the odd one as oddChannel, whichever of the two
    // was copied.
    EXPECT_EQ(info.channel, 4);
    EXPECT_EQ(info.oddChannel, 5);

    // The target is the odd half, although the copy was started from the even one. Halves are
    // matched by position, so 5 goes to 7 and 4 goes to 6.
    ASSERT_EQ(copy().pasteChannel(0, 7, 8191, true, false), kErrNone);
    EXPECT_EQ(inputSettings(7), five);
    EXPECT_EQ(inputSettings(6), four);
    // The link state of the copied pair comes along.
    EXPECT_EQ(read(M::kInputGatePair, 6), 1);
    EXPECT_EQ(read(M::kInputGatePair, 7), 1);
}

TEST_F(ChannelCopy, NamesOfTheCopiedChannels) {
    char even[5] = {}, odd[5] = {};
    // Without a copy both names are four spaces. The arrays have five bytes to leave room for the
    // terminating zero.
    copy().sourceNames(even, odd);
    EXPECT_STREQ(even, "    ");
    EXPECT_STREQ(odd, "    ");
    // A name is one 32-bit value with its first letter in the highest byte: 0x4B is K, 0x49 is I,
    // 0x43 is C.
    e(M::kNameInputChannel).writeRaw(8, 0, int(0x4B49434Bu), 0); // "KICK"
    e(M::kNameInputChannel).writeRaw(9, 0, int(0x534E5220u), 0); // "SNR "
    pair(M::kInputPair, 8);
    // The odd channel is copied on purpose: the names must still come out even channel first, 8
    // and then 9.
    ASSERT_EQ(copy().copyChannel(0, 9, false), kErrNone);
    copy().sourceNames(even, odd);
    EXPECT_STREQ(even, "KICK");
    EXPECT_STREQ(odd, "SNR ");
}

TEST_F(ChannelCopy, MixBusSendsTravelWithTheBus) {
    CElement& toMix = e(M::kInputToMix);
    for (int j = 0; j < 64; j++) {
        // Sends to a mix are stored with the input channels, at elements counted in steps of three
        // per mix. Mix 2 uses 3 * 2 + 3 = 9 and 3 * 2 + 5 = 11, mix 5 uses 18 and 20. A bus paste
        // therefore has to write into all 64 input channels.
        toMix.writeRaw(j, 3 * 2 + 3, j % 2, 0);
        toMix.writeRaw(j, 3 * 2 + 5, 100 + j, 0);
        // Gives the target bus a value that no source send has, since those start at 100, so a
        // send that was not pasted would show.
        toMix.writeRaw(j, 3 * 5 + 5, 7, 0);
    }
    e(M::kMixFader).writeRaw(2, 0, 600, 0);
    ASSERT_EQ(copy().copyChannel(1, 2, false), kErrNone);
    ASSERT_EQ(copy().pasteChannel(1, 5, 8191, true, false), kErrNone);
    EXPECT_EQ(read(M::kMixFader, 5), 600);
    // A sample of even and odd inputs including the first and the last; input 33, for example,
    // must have 1 at element 18 and 133 at element 20.
    for (int j : {0, 1, 33, 63}) {
        EXPECT_EQ(toMix.readRaw(j, 3 * 5 + 3, 0), j % 2) << j;
        EXPECT_EQ(toMix.readRaw(j, 3 * 5 + 5, 0), 100 + j) << j;
    }
    EXPECT_EQ(pastes().back().value[0], 1);
}

// ---- filters

struct FilterCase {
    // One row asks whether a value of this module and element passes when exactly the listed
    // categories are on.
    int module, element;
    std::vector<int> categories;
    bool expected;
};

TEST_F(ChannelCopy, PasteFilterCategories) {
    // Category 0 lets ordinary settings through by itself but never pair or link modules. Sends
    // need 10, and levels and pans also need a second category: kMixToMatrixLevel fails with 10 or
    // 26 alone and passes with both.
    const std::vector<FilterCase> cases = {
        {M::kInputFader, 0, {6}, true},
        {M::kInputFader, 0, {5, 7}, false},
        {M::kInputFader, 0, {0}, true},
        {M::kInputPair, 0, {0}, false}, // pair and link modules never
        {M::kInputEQLink, 0, {0, 2}, false},
        {M::kStereoCompLink, 0, {0, 4}, false},
        {M::kInputAttenuator, 1, {1}, true},
        {M::kMatrixEQ, 3, {2}, true},
        {M::kInputGatePair, 0, {3}, true},
        {M::kStereoCompPair, 0, {4}, true},
        {M::kMixOn, 0, {7}, true},
        {M::kMatrixBalance, 0, {8}, true},
        {M::kStereoInsert, 0, {9}, true},
        {M::kMixToMatrixOn, 2, {10}, true},
        {M::kMixToMatrixLevel, 2, {10}, false},
        {M::kMixToMatrixLevel, 2, {10, 26}, true},
        {M::kMixToMatrixLevel, 2, {26}, false},
        {M::kStereoToMatrixPan, 1, {10, 27}, true},
        {M::kStereoToMatrixPan, 1, {10, 28}, false},
        {M::kMatrixDCA, 0, {11}, true},
        {M::kInputMute, 0, {12}, true},
        {M::kInputMute, 1, {12}, false},
        {M::kMixLCR, 0, {13}, true},
        {M::kInputToMix, 2, {10, 24}, false},
        {M::kInputToMix, 3, {10, 24}, true},
        {M::kInputToMix, 9, {10, 25}, false},
        {M::kInputToMix, 9, {10, 26}, true},
        {M::kInputPhase, 0, {13, 9}, false},
        {M::kInputDirectOut, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, false},
    };
    CElement** elements = m.memory().elements();
    for (const FilterCase& c : cases) {
        // setFilter takes only an initializer list, so it is used here to clear all categories,
        // and the row's vector is then written one by one.
        setFilter(M::kSetupPasteFilterIn, std::initializer_list<int>{});
        for (int n : c.categories)
            e(M::kSetupPasteFilterIn).writeRaw(n, 0, 1, 0);
        EXPECT_EQ(pasteFilterPasses(elements, c.module, c.element, M::kSetupPasteFilterIn, 3), c.expected)
            << "module " << c.module << " element " << c.element;
    }
}

TEST_F(ChannelCopy, SendPansFollowThePanAndTheMixType) {
    CElement** elements = m.memory().elements();
    // The filter is evaluated from the live memory at each call, so every write between two calls
    // can change the answer.
    auto passes = [&] {
        return pasteFilterPasses(elements, M::kInputToMixPan, 1, M::kSetupPasteFilterIn, 3);
    };
    setFilter(M::kSetupPasteFilterIn, {10, 26});
    EXPECT_TRUE(passes());
    setFilter(M::kSetupPasteFilterIn, {10, 27});
    EXPECT_TRUE(passes());
    setFilter(M::kSetupPasteFilterIn, {10, 28});
    EXPECT_FALSE(passes());
    setFilter(M::kSetupPasteFilterIn, {26});
    EXPECT_FALSE(passes());
    setFilter(M::kSetupPasteFilterIn, {10, 26});
    // Follow-pan on a variable mix pair (mix 2): not without category 8.
    e(M::kInputToMix).writeRaw(3, P::kInputToMix::kFollowPan, 1, 0);
    EXPECT_FALSE(passes());
    e(M::kSetupPasteFilterIn).writeRaw(8, 0, 1, 0);
    EXPECT_TRUE(passes());
    // Category 8 is taken away again, so that the next pass can only come from the change of the
    // mix type.
    e(M::kSetupPasteFilterIn).writeRaw(8, 0, 0, 0);
    // Fixed mix: follow-pan no longer matters, a fixed pan does.
    e(M::kMixType).writeRaw(2, P::kMixType::kMixTypeFix, 1, 0);
    EXPECT_TRUE(passes());
    e(M::kInputToMix).writeRaw(3, P::kInputToMix::kFixedMixPan, 1, 0);
    EXPECT_FALSE(passes());
    // The output filter decides sends and pans by category 15 alone.
    setFilter(M::kSetupPasteFilterOut, {15});
    // The input filter would refuse this pan at this point, because the fixed pan is still set.
    // The output filter passes it all the same.
    EXPECT_EQ(outputPasteFilter(elements, M::kInputToMixPan, 1, 3, 0), 1);
    EXPECT_EQ(outputPasteFilter(elements, M::kInputToMix, 0, 3, 0), 1);
    setFilter(M::kSetupPasteFilterOut, {0});
    // Category 0 of the output filter does not stand in for 15 when it comes to sends.
    EXPECT_EQ(outputPasteFilter(elements, M::kInputToMix, 3, 3, 0), 0);
    // The input filter decides patch, name and head amplifier alone.
    setFilter(M::kSetupPasteFilterIn, {0});
    EXPECT_EQ(inputPasteFilter(elements, M::kPatchInInput, 0, 3, 0), 0);
    setFilter(M::kSetupPasteFilterIn, {14, 16, 17});
    // The three categories are on together, so this shows that they cover patch, name and head
    // amplifier between them, not which one serves which.
    EXPECT_EQ(inputPasteFilter(elements, M::kPatchInInput, 0, 3, 0), 1);
    EXPECT_EQ(inputPasteFilter(elements, M::kNameInputChannel, 0, 3, 0), 1);
    EXPECT_EQ(inputPasteFilter(elements, M::kHX716, 5, 3, 0), 1);
}

TEST_F(ChannelCopy, AFaderOnlyFilterChangesTheFaderAndNoLinkEver) {
    const std::vector<Value> values = channelValues(m, kLibraryInputChannel, 0, 20);
    distinctInput(20);
    // The links are set on the source only, so the zeros expected at the end show that a paste
    // never carries them over.
    e(M::kInputCompLink).writeRaw(20, 0, 1, 0);
    e(M::kInputEQLink).writeRaw(20, 0, 1, 0);
    const std::vector<Value> target = onChannel(values, 22);
    changeValues(m.memory(), target);
    // The copy is taken before any filter is set. It holds the complete settings, and the filter
    // is applied at each paste, which lets one copy serve both pastes below.
    ASSERT_EQ(copy().copyChannel(0, 20, false), kErrNone);
    const std::vector<int> before = readValues(m.memory(), target);

    setFilter(M::kSetupPasteFilterIn, {6});
    ASSERT_EQ(copy().pasteChannel(0, 22, 8191, false, false), kErrNone);
    const std::vector<int> after = readValues(m.memory(), target);
    for (std::size_t i = 0; i < target.size(); i++) {
        const int module = std::get<0>(target[i]);
        if (module == M::kInputFader) {
            EXPECT_EQ(after[i], read(M::kInputFader, 20));
        } else {
            EXPECT_EQ(after[i], before[i]) << "module " << module << " element " << std::get<1>(target[i]);
        }
    }

    // Category 0 brings over everything the earlier paste held back, except the two links.
    setFilter(M::kSetupPasteFilterIn, {0});
    ASSERT_EQ(copy().pasteChannel(0, 22, 8191, false, false), kErrNone);
    EXPECT_EQ(inputSettings(22), inputSettings(20));
    EXPECT_EQ(read(M::kInputCompLink, 22), 0);
    EXPECT_EQ(read(M::kInputEQLink, 22), 0);
}

// ---- move

TEST_F(ChannelCopy, ASingleChannelMoveShiftsTheChannelsBetweenAndTheSourcesFollow) {
    std::vector<std::vector<int>> settings;
    for (int c = 0; c < 8; c++)
        settings.push_back(distinctInput(c));
    // Outputs fed by channel 2 (and one by channel 3).
    e(M::kPatchInOMNIOutSrc).setValue(3, 0, 2 + 93, 8191, 0);
    // A patch source is stored as the channel plus an offset that depends on the patch module.
    // Channel 2 is 2 + 93 = 95 here but 2 + 1 = 3 in kPatchInGEQSrc, so a move has to correct each
    // module with its own offset.
    e(M::kPatchInOMNIOutSrc).setValue(4, 0, 3 + 93, 8191, 0);
    e(M::kPatchInSlotOutSrc).setValue(1, 2, 2 + 93, 8191, 0);
    e(M::kPatchInSlotOutSrc).setValue(2, 5, 2 + 37, 8191, 0);
    e(M::kPatchInEffectSrc).setValue(1, 1, 2 + 25, 8191, 0);
    e(M::kPatchInGEQSrc).setValue(5, 0, 2 + 1, 8191, 0);
    e(M::kPatchInD2trSrc).setValue(1, 0, 2 + 93, 8191, 0);
    e(M::kSetupSoloSafeInput).setValue(2, 0, 1, 8191, 0);
    // Confirms that setValue took the sources, so the later checks really compare against a
    // changed value.
    ASSERT_EQ(read(M::kPatchInOMNIOutSrc, 3), 95);
    ASSERT_EQ(read(M::kPatchInGEQSrc, 5), 3);

    // checkPair answers 1 when a single channel can move, 2 when whole pairs have to move, and 0
    // when the move is not possible.
    EXPECT_EQ(copy().checkPair(2, 6), 1);
    m.recorder.clear();
    ASSERT_EQ(copy().copyToPair(2, 6, 8191), kErrNone);
    EXPECT_EQ(inputSettings(6), settings[2]);
    // Each channel in between moves one place towards the gap: 3 goes to 2, and so on until 6 goes
    // to 5. Channel 7 lies past the target and stays.
    for (int c = 2; c < 6; c++)
        EXPECT_EQ(inputSettings(c), settings[c + 1]) << c;
    EXPECT_EQ(inputSettings(7), settings[7]);
    EXPECT_EQ(read(M::kPatchInOMNIOutSrc, 3), 6 + 93);
    // This output was fed by channel 3, which now sits at 2, so its source drops from 96 to 95.
    // Channels that only shift take their patches along as well.
    EXPECT_EQ(read(M::kPatchInOMNIOutSrc, 4), 2 + 93);
    EXPECT_EQ(read(M::kPatchInSlotOutSrc, 1, 2), 6 + 93);
    EXPECT_EQ(read(M::kPatchInSlotOutSrc, 2, 5), 6 + 37);
    EXPECT_EQ(read(M::kPatchInEffectSrc, 1, 1), 6 + 25);
    EXPECT_EQ(read(M::kPatchInGEQSrc, 5), 6 + 1);
    EXPECT_EQ(read(M::kPatchInD2trSrc, 1), 6 + 93);
    EXPECT_EQ(read(M::kSetupSoloSafeInput, 6), 1);
    EXPECT_EQ(read(M::kSetupSoloSafeInput, 2), 0);

    const std::vector<Event> moved = m.recorder.libraryEvents(55);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].value[0], 2);
    EXPECT_EQ(moved[0].value[1], 6);
    EXPECT_TRUE(m.recorder.libraryEvents(24).empty()) << "a move raises no copy events";
    EXPECT_TRUE(pastes().empty()) << "nor paste events";
    TCopyInfo info{};
    EXPECT_EQ(copy().copyInfo(&info), 0) << "no copy is held after a move";
    EXPECT_FALSE(m.memory().pairCopyActive());
    // The move must not leave internal access switched on, whether it succeeds or fails; the
    // failing move further down checks the same.
    EXPECT_FALSE(e(0).internalAccess());

    // And back up again.
    ASSERT_EQ(copy().copyToPair(6, 2, 8191), kErrNone);
    for (int c = 0; c < 8; c++)
        EXPECT_EQ(inputSettings(c), settings[c]) << c;
    EXPECT_EQ(read(M::kPatchInOMNIOutSrc, 3), 95);
}

TEST_F(ChannelCopy, AMoveAcrossAPairMovesWholePairsAndKeepsThePairing) {
    std::vector<std::vector<int>> settings;
    for (int c = 0; c < 12; c++)
        settings.push_back(distinctInput(c));
    pair(M::kInputPair, 6);
    // The pair 6/7 lies between source and target, and moving single channels would tear it apart.
    // For 4 to 5 no pair is in the way, so a single move remains possible.
    EXPECT_EQ(copy().checkPair(4, 9), 2);
    EXPECT_EQ(copy().checkPair(4, 5), 1);
    ASSERT_EQ(copy().copyToPair(4, 9, 8191), kErrNone);
    // 4/5 to 8/9, 6/7 to 4/5, 8/9 to 6/7.
    EXPECT_EQ(inputSettings(8), settings[4]);
    EXPECT_EQ(inputSettings(9), settings[5]);
    EXPECT_EQ(inputSettings(4), settings[6]);
    EXPECT_EQ(inputSettings(5), settings[7]);
    EXPECT_EQ(inputSettings(6), settings[8]);
    EXPECT_EQ(inputSettings(7), settings[9]);
    EXPECT_EQ(inputSettings(10), settings[10]);
    // The pair flags travel with the settings: the pair from 6/7 is now at 4/5, and the places
    // filled from unpaired channels are unpaired.
    EXPECT_EQ(read(M::kInputPair, 4), 1);
    EXPECT_EQ(read(M::kInputPair, 5), 1);
    EXPECT_EQ(read(M::kInputPair, 6), 0);
    EXPECT_EQ(read(M::kInputPair, 8), 0);
    EXPECT_FALSE(copy().valid());
}

TEST_F(ChannelCopy, AMoveInsideAPairIsRefusedAndChangesNothing) {
    std::vector<std::vector<int>> settings;
    for (int c = 0; c < 8; c++)
        settings.push_back(distinctInput(c));
    pair(M::kInputPair, 4);
    // Holds a copy beforehand, so that the end of the test can show that a refused move does not
    // drop it.
    ASSERT_EQ(copy().copyChannel(0, 1, false), kErrNone);
    m.recorder.clear();
    EXPECT_EQ(copy().checkPair(4, 5), 0);
    EXPECT_EQ(copy().copyToPair(4, 5, 8191), kErrOutOfRange);
    EXPECT_EQ(copy().copyToPair(3, 3, 8191), kErrOutOfRange);
    EXPECT_EQ(copy().copyToPair(3, 64, 8191), kErrOutOfRange);
    // Moves are started on the channel copy only; the pair copy refuses even a valid source and
    // target.
    EXPECT_EQ(m.memory().pairCopy()->copyToPair(0, 1, 8191), kErrNotAvailable);
    for (int c = 0; c < 8; c++)
        EXPECT_EQ(inputSettings(c), settings[c]) << c;
    EXPECT_TRUE(copy().valid()) << "a refused move leaves the copy";
    EXPECT_TRUE(m.recorder.events.empty());
}

TEST_F(ChannelCopy, EveryLinkOfTheMoveTableBlocksASingleChannelMove) {
    for (const TMoveBlockRow& row : gMoveBlockTable) {
        CElement& module = e(int(row.module));
        const int saved = module.readRaw(12, int(row.element), 0);
        // With mode 1 a row blocks when the element equals its value, otherwise when it differs,
        // so value + 1 is enough to trigger the second form.
        module.writeRaw(12, int(row.element), row.mode == 1 ? int(row.value) : int(row.value) + 1, 0);
        // Channel 12 lies inside the range 10 to 14, which forces a move by pairs. From 12 to 13
        // the move would stay inside the linked pair, so it is refused.
        EXPECT_EQ(copy().checkPair(10, 14), 2) << row.module;
        EXPECT_EQ(copy().checkPair(12, 13), 0) << row.module;
        // Puts the old value back so that each row is tested alone, and the check after it proves
        // that the block came from this row.
        module.writeRaw(12, int(row.element), saved, 0);
        EXPECT_EQ(copy().checkPair(10, 14), 1) << row.module;
    }
}

// ---- a move whose inner paste fails

namespace {

// A pair-copy object whose n-th paste fails before it writes anything.
class FailingPairCopy : public CChCopy {
public:
    int failAt = 2;
    int pastes = 0;
    TMemResult pasteChannel(int kind, int channel, std::uint32_t clientMask, bool unfiltered,
                            bool withPartner) override {
        // Counting starts at 1, so with failAt at 2 the first paste works and the second returns
        // before the base class is reached. Later pastes work again.
        if (++pastes == failAt)
            return kErrWrongVersion;
        return CChCopy::pasteChannel(kind, channel, clientMask, unfiltered, withPartner);
    }
};

// The built-in copy objects, with a failing pair-copy object.
class FailingCopyObjects : public IMemoryCopyObjects {
public:
    FailingPairCopy* failing = nullptr;
    void create(CMixerMemory& memory) override {
        builtinCopyObjects().create(memory);
        // setCopyObjects takes all three objects together, so the two that stay are picked up here
        // and handed back with the replacement. The built-in pair copy is deleted because nothing
        // refers to it afterwards.
        CChCopy* channelCopy = memory.channelCopy();
        CGlobalPaste* globalPaste = memory.globalPaste();
        delete memory.pairCopy();
        failing = new FailingPairCopy;
        failing->setLibraries(memory.libraries()[kLibraryInputChannel],
                              memory.libraries()[kLibraryOutputChannel]);
        failing->init(&memory, 0);
        memory.setCopyObjects(channelCopy, failing, globalPaste);
    }
    void destroy(CMixerMemory& memory) override { builtinCopyObjects().destroy(memory); }
};

} // namespace

TEST(ChannelMove, AFailedInnerPasteStopsTheMoveReportsItAndKeepsTheMovedChannel) {
    FailingCopyObjects objects;
    auto memory = std::make_unique<CMixerMemory>();
    TMemoryParts parts = defaultMemoryParts();
    // The parts are set before initialise so that the memory is built with the failing pair copy.
    // The memory keeps using objects, which is therefore declared first and outlives it.
    parts.copyObjects = &objects;
    memory->setParts(parts);
    CMemoryBuffers buffers;
    buffers.create(*memory, &testTables());
    memory->initialise(true);
    CElement* fader = memory->element(M::kInputFader);
    // Fader values 100 to 107 mark the channels, so each reading below tells where its settings
    // came from.
    for (int c = 0; c < 8; c++)
        fader->writeRaw(c, 0, 100 + c, 0);
    CChCopy& copy = *memory->channelCopy();

    // The move holds channel 2, pastes 3 into 2 as the first inner paste, and fails at the second,
    // 4 into 3. The inner error is returned as it is.
    EXPECT_EQ(copy.copyToPair(2, 6, 8191), kErrWrongVersion);
    // 3 moved to 2; the paste of 4 into 3 failed; 2's settings are held, nothing else moved.
    EXPECT_EQ(fader->readRaw(2, 0, 0), 103);
    EXPECT_EQ(fader->readRaw(3, 0, 0), 103);
    for (int c = 4; c < 8; c++)
        EXPECT_EQ(fader->readRaw(c, 0, 0), 100 + c);
    TCopyInfo info{};
    // After a successful move no copy is held. After a failed one the moved channel stays in the
    // copy, because its settings no longer exist anywhere else in the memory.
    ASSERT_EQ(copy.copyInfo(&info), 1);
    EXPECT_EQ(info.kind, 0);
    EXPECT_EQ(info.channel, 2);
    EXPECT_FALSE(memory->pairCopyActive());
    EXPECT_EQ(objects.failing->pairCopyActive(), 0);
    EXPECT_FALSE(memory->element(0)->internalAccess());
    // The held settings can still be put back.
    ASSERT_EQ(copy.pasteChannel(0, 3, 8191, true, false), kErrNone);
    EXPECT_EQ(fader->readRaw(3, 0, 0), 102);
    // Ends the memory while buffers is still alive; left to scope exit, buffers would go first,
    // since it was declared later.
    memory.reset();
}

// ---- failures of the library during a copy or a paste

namespace {

// The input channel library, with the store or the recall of one channel failing.
class FailingLibrary : public CCollectionBase {
public:
    // Only a reference is kept, so the real library has to outlive this object. All calls are
    // passed on except where a failure is asked for.
    explicit FailingLibrary(CCollectionBase& real) : m_real(real) {}
    // Channel numbers are unsigned, so -1 matches none and switches the failure off.
    int failStore = -1, failRecall = -1;
    std::uint32_t recordSize() const override { return m_real.recordSize(); }
    TMemResult selectVariant(std::uint16_t variant) override { return m_real.selectVariant(variant); }
    TMemResult storeRecord(std::uint16_t variant, std::uint16_t channel, std::uint8_t* record,
                           bool useCurrent) override {
        // The real store runs first and only its result is replaced, so the record is filled even
        // though the caller is told that it failed.
        const TMemResult r = m_real.storeRecord(variant, channel, record, useCurrent);
        return channel == failStore ? kErrInvalidCheckSum : r;
    }
    TMemResult recallChannel(std::uint16_t variant, std::uint16_t channel, std::uint32_t clientMask,
                             const std::uint8_t* record) override {
        // Unlike the store, this fails before the real library is called, so the channel's
        // settings stay untouched.
        if (channel == failRecall)
            return kErrWrongVersion;
        return m_real.recallChannel(variant, channel, clientMask, record);
    }
    // The handler goes to the real library, which is why the test can read it from there before
    // and after the paste.
    void setApplicability(TCollectionApplyFn handler) override { m_real.setApplicability(handler); }
    void applicability(TCollectionApplyFn* handler) const override { m_real.applicability(handler); }

private:
    CCollectionBase& m_real;
};

} // namespace

TEST_F(ChannelCopy, AFailingHalfOfAPairIsNeverHidden) {
    FailingLibrary library(m.lib(kLibraryInputChannel));
    CChCopy own;
    own.setLibraries(&library, &m.lib(kLibraryOutputChannel));
    own.init(&m.memory(), 1);
    pair(M::kInputPair, 4);
    pair(M::kInputPair, 8);

    // The partner's store fails after the channel's succeeded: no copy.
    library.failStore = 5;
    EXPECT_EQ(own.copyChannel(0, 4, false), kErrInvalidCheckSum);
    EXPECT_FALSE(own.valid());
    // Now the first half fails and the second succeeds, so a good later result must not cover the
    // earlier error.
    library.failStore = 4;
    EXPECT_EQ(own.copyChannel(0, 4, false), kErrInvalidCheckSum);
    EXPECT_FALSE(own.valid());
    library.failStore = -1;
    ASSERT_EQ(own.copyChannel(0, 4, false), kErrNone);

    // The channel's recall fails, the partner's succeeds: the failure is the answer, and the
    // re-paste of the partner does not run over it.
    library.failRecall = 8;
    TCollectionApplyFn before = inputPasteFilter, after = inputPasteFilter;
    m.lib(kLibraryInputChannel).applicability(&before);
    m.recorder.clear();
    EXPECT_EQ(own.pasteChannel(0, 8, 8191, true, false), kErrWrongVersion);
    // A working paste into a pair raises two events, the paste and its re-paste; one event means
    // that the re-paste was left out.
    EXPECT_EQ(pastes().size(), 1u);
    m.lib(kLibraryInputChannel).applicability(&after);
    // The paste puts its own handler into the library for a while, and it has to be taken out on
    // the error path too, or later recalls would run with the wrong filter.
    EXPECT_EQ(after, before) << "the library's own handler is back";
}

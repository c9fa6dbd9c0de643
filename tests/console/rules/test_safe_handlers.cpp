// The change handlers of recall safe, tracking recall, solo safe, mute masters and paste filters,
// written through the checked write path of the built memory.
#include "RulesTestSupport.h"

#include "console/rules/ChannelState.h"
#include "console/rules/SafeHandlers.h"

using namespace rules_test;

// Bit 0 of a mask means all and higher bits name single blocks. The two exclude each other, so the
// bit that is new against the stored mask decides which side stays. Input 5 over a stored 1 adds
// block 4 and drops all, giving 4; 5 over a stored 4 adds all and drops the block, giving 1. In
// output masks bit 64 stands outside this rule: 67 over 0 gives 65, and 67 over 65 gives 66.
TEST(SafeHandlers, BlockMasksKeepAllAndSingleBlocksApart) {
    struct Case {
        bool inputs;
        int stored, written, expected;
    };
    const Case cases[] = {
        {true, 1, 5, 4},    {true, 4, 5, 1},    {true, 0, 1, 1},     {true, 4, 6, 6},
        {false, 0, 65, 65}, {false, 0, 67, 65}, {false, 65, 67, 66}, {false, 2, 3, 1},
    };
    for (const Case& k : cases) {
        // The functions take the written mask first and the stored one second, the reverse of the
        // order in the case table.
        const int got = k.inputs ? NSRules::normaliseInputSafeMode(k.written, k.stored)
                                 : NSRules::normaliseOutputSafeMode(k.written, k.stored);
        EXPECT_EQ(got, k.expected) << k.inputs << " " << k.stored << " " << k.written;
    }
}

TEST(SafeHandlers, SceneRecallSafeModesMoveTheirCounters) {
    namespace S = P::kSceneRecallSafeIn;
    Console c;
    // set stores the value without running the change handler, so the counters need a recount
    // before their starting numbers are read.
    c.set(M::kSceneRecallSafeIn, 3, S::kRecallSafeMode, 1);
    NSRules::fixupSceneRecallSafeCounts(c.elements());
    const int all = c.value(M::kBackupNumSelectiveRecall, 1, 0);
    const int block = c.value(M::kBackupNumSelectiveRecall, 3, 0);
    // Over the stored 1 the handler turns 5 into 4, so the channel leaves the all counter in row 1
    // and enters row 3, the counter of mask bit 2.
    EXPECT_EQ(c.write(M::kSceneRecallSafeIn, 3, S::kRecallSafeMode, 5), 0);
    EXPECT_EQ(c.value(M::kSceneRecallSafeIn, 3, S::kRecallSafeMode), 4);
    EXPECT_EQ(c.value(M::kBackupNumSelectiveRecall, 1, 0), all - 1);
    EXPECT_EQ(c.value(M::kBackupNumSelectiveRecall, 3, 0), block + 1);
    // The same 5 now meets a stored 4, so all is the new bit: the mask becomes 1 and both counters
    // return to their starting numbers.
    EXPECT_EQ(c.write(M::kSceneRecallSafeIn, 3, S::kRecallSafeMode, 5), 0);
    EXPECT_EQ(c.value(M::kSceneRecallSafeIn, 3, S::kRecallSafeMode), 1);
    EXPECT_EQ(c.value(M::kBackupNumSelectiveRecall, 1, 0), all);
    EXPECT_EQ(c.value(M::kBackupNumSelectiveRecall, 3, 0), block);
    // The counters equal a recount after every change.
    const int before = c.value(M::kBackupNumSelectiveRecall, 0, 0);
    // Row 0 counts the channels whose recall safe is switched on, independently of the mask
    // counters.
    EXPECT_EQ(c.write(M::kSceneRecallSafeIn, 3, S::kRecallSafeOn, 1), 0);
    EXPECT_EQ(c.value(M::kBackupNumSelectiveRecall, 0, 0), before + 1);
    NSRules::fixupSceneRecallSafeCounts(c.elements());
    EXPECT_EQ(c.value(M::kBackupNumSelectiveRecall, 0, 0), before + 1);
}

TEST(SafeHandlers, PairedSetupRecallSafeIsRecounted) {
    namespace S = P::kSetupRecallSafeIn;
    Console c;
    c.set(M::kInputPair, 0, 0, 1);
    c.set(M::kInputPair, 1, 0, 1);
    c.set(M::kSetupRecallSafeIn, 1, S::kRecallSafeMode, 4);
    c.set(M::kSetupRecallSafeIn, 0, S::kRecallSafeMode, 4);
    NSRules::fixupSetupRecallSafeCounts(c.elements());
    EXPECT_EQ(c.write(M::kSetupRecallSafeIn, 0, S::kRecallSafeMode, 1), 0);
    EXPECT_EQ(c.value(M::kSetupRecallSafeIn, 0, S::kRecallSafeMode), 1);
    EXPECT_EQ(c.value(M::kSetupRecallSafeIn, 1, S::kRecallSafeMode), 1);
    // The numbers left by the handler are kept before the recount overwrites them. A partner that
    // was changed but not counted would show up as a difference in some row.
    std::vector<int> counts;
    for (int ch = 0; ch < c.e(M::kBackupNumRecallSafe).channelCount(); ch++)
        counts.push_back(c.value(M::kBackupNumRecallSafe, ch, 0));
    NSRules::fixupSetupRecallSafeCounts(c.elements());
    for (int ch = 0; ch < int(counts.size()); ch++)
        EXPECT_EQ(c.value(M::kBackupNumRecallSafe, ch, 0), counts[ch]) << ch;
}

TEST(SafeHandlers, RecallSafeMasterCoversEveryChannel) {
    Console c;
    EXPECT_EQ(c.write(M::kSceneRecallSafeMaster, 0, P::kSceneRecallSafeMaster::kRecallSafeMode, 1), 0);
    for (int m : {int(M::kSceneRecallSafeIn), int(M::kSceneRecallSafeMix), int(M::kSceneRecallSafeMatrix),
                  int(M::kSceneRecallSafeStereo)}) {
        EXPECT_EQ(c.value(m, 0, 0), 1) << m;
        EXPECT_EQ(c.value(m, 0, 1), 1) << m;
    }
    for (int m : {int(M::kSceneRecallSafeEffect), int(M::kSceneRecallSafeGEQ), int(M::kSceneRecallSafeDCA),
                  int(M::kSceneRecallSafeMuteMaster), int(M::kSceneRecallSafeMIDIRemote)})
        EXPECT_EQ(c.value(m, 0, 0), 1) << m;
    // The loops above look at channel 0 only; a count in row 0 equal to the channel count shows
    // that every input was switched on.
    EXPECT_EQ(c.value(M::kBackupNumSelectiveRecall, 0, 0), c.e(M::kSceneRecallSafeIn).channelCount());
}

TEST(SafeHandlers, HeadAmpRecallSafeCounter) {
    Console c;
    // Row 10 counts the head amps. It is compared with its own start, so the test needs no
    // particular initial setup.
    const int before = c.value(M::kBackupNumRecallSafe, 10, 0);
    EXPECT_EQ(c.write(M::kSetupRecallSafeHA, 2, 0, 1), 0);
    EXPECT_EQ(c.value(M::kBackupNumRecallSafe, 10, 0), before + 1);
    EXPECT_EQ(c.write(M::kSetupRecallSafeHA, 2, 0, 0), 0);
    EXPECT_EQ(c.value(M::kBackupNumRecallSafe, 10, 0), before);
}

TEST(SafeHandlers, TrackingRecallCapturesTheFader) {
    namespace T = P::kSetupTrackingRecallIn;
    Console c;
    c.set(M::kMixFader, 2, 0, 600);
    c.set(M::kSetupTrackingRecallMix, 2, T::kTrackingOffset, 30);
    // With the offset locked, switching tracking on must leave the 30 in place, yet the fader is
    // captured all the same.
    c.set(M::kSetupTrackingRecallMaster, 0, P::kSetupTrackingRecallMaster::kTrackingOffsetLock, 1);
    EXPECT_EQ(c.write(M::kSetupTrackingRecallMix, 2, T::kTrackingOn, 1), 0);
    EXPECT_EQ(c.value(M::kSetupTrackingRecallMix, 2, T::kTrackingOffset), 30) << "locked offset";
    EXPECT_EQ(c.value(M::kBackupTrackingMixFader, 2, 0), 600);
    // Unlocked and paired: both offsets cleared, both faders captured, the partner switched on.
    c.set(M::kSetupTrackingRecallMaster, 0, P::kSetupTrackingRecallMaster::kTrackingOffsetLock, 0);
    c.set(M::kInputPair, 4, 0, 1);
    c.set(M::kInputPair, 5, 0, 1);
    c.set(M::kInputFader, 4, 0, 100);
    c.set(M::kInputFader, 5, 0, 200);
    // The partner starts with an offset other than 0 so that its clearing is visible, and the two
    // faders differ so that a captured 200 cannot be a copy of channel 4.
    c.set(M::kSetupTrackingRecallIn, 5, T::kTrackingOffset, -40);
    EXPECT_EQ(c.write(M::kSetupTrackingRecallIn, 4, T::kTrackingOn, 1), 0);
    EXPECT_EQ(c.value(M::kSetupTrackingRecallIn, 5, T::kTrackingOn), 1);
    EXPECT_EQ(c.value(M::kSetupTrackingRecallIn, 5, T::kTrackingOffset), 0);
    EXPECT_EQ(c.value(M::kBackupTrackingInputFader, 4, 0), 100);
    EXPECT_EQ(c.value(M::kBackupTrackingInputFader, 5, 0), 200);
}

TEST(SafeHandlers, SoloSafeAndMuteMastersKeepActiveStates) {
    Console c;
    c.set(M::kMixPair, 6, 0, 1);
    c.set(M::kMixPair, 7, 0, 1);
    EXPECT_EQ(c.write(M::kSetupSoloSafeMix, 6, 0, 1), 0);
    EXPECT_EQ(c.value(M::kSetupSoloSafeMix, 7, 0), 1);
    EXPECT_EQ(c.value(M::kSetupSoloSafeMix, 8, 0), 0);
    EXPECT_EQ(c.write(M::kSceneMuteMaster, 0, 0, 1), 0);
    EXPECT_EQ(c.value(M::kSceneMuteMaster, 0, 0), 1);
}

TEST(SafeHandlers, PasteFiltersAllAndBlocks) {
    Console c;
    // The initial setup selects "all"; the blocks are tested from a cleared filter.
    c.set(M::kSetupPasteFilterIn, 0, 0, 0);
    // Filters 3 and 13 are covered by all and must be cleared when it is switched on, while 14
    // lies outside it and must keep its 1.
    for (int ch : {3, 13, 14})
        c.set(M::kSetupPasteFilterIn, ch, 0, 1);
    EXPECT_EQ(c.write(M::kSetupPasteFilterIn, 0, 0, 1), 0);
    EXPECT_EQ(c.value(M::kSetupPasteFilterIn, 3, 0), 0);
    EXPECT_EQ(c.value(M::kSetupPasteFilterIn, 13, 0), 0);
    EXPECT_EQ(c.value(M::kSetupPasteFilterIn, 14, 0), 1);
    EXPECT_EQ(c.write(M::kSetupPasteFilterIn, 5, 0, 1), 0);
    EXPECT_EQ(c.value(M::kSetupPasteFilterIn, 0, 0), 0);
    // Send filters follow the pairs of their buses.
    c.set(M::kMixPair, 2, 0, 1);
    // Input filters 26 and 27 belong to mixes 2 and 3, so the pair flag of mix 2 carries the write
    // over.
    EXPECT_EQ(c.write(M::kSetupPasteFilterIn, 26, 0, 1), 0);
    EXPECT_EQ(c.value(M::kSetupPasteFilterIn, 27, 0), 1);
    c.set(M::kMatrixPair, 4, 0, 1);
    EXPECT_EQ(c.write(M::kSetupPasteFilterOut, 28, 0, 1), 0);
    EXPECT_EQ(c.value(M::kSetupPasteFilterOut, 29, 0), 1);
    // Only the matrix pair at 4 was set, so filter 30 is written alone, whereas 28 took 29 along.
    EXPECT_EQ(c.write(M::kSetupPasteFilterOut, 30, 0, 1), 0);
    EXPECT_EQ(c.value(M::kSetupPasteFilterOut, 31, 0), 0);
}

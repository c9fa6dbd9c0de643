/*
 * Keeps the stored protection switches of channels consistent when one of them changes. A handler
 * gets the new value in ref while memory still holds the old one; it may correct ref->value,
 * copies the change to the paired channel, and brings counters, active-on states or captured fader
 * levels up to date. The scene and setup variants share helpers that differ in the counter module
 * and in when they recount. Where a follow-up step takes no value argument, the handler writes the
 * new value itself first, so that the step finds it in memory.
 */
#include "console/rules/SafeHandlers.h"

#include "console/rules/ChannelState.h"
#include "console/rules/LinkGroups.h"
#include "console/rules/RuleFrame.h"

namespace NSRules {

namespace {

constexpr int kAllBlocks = 1;
// Bit 6 of an output mask. It may stand beside bit 0, so 65 is a valid output mask, whereas an
// input mask with bit 0 set can only be 1.
constexpr int kOutputExtraBlock = 64;

// The pair switch of a channel module's kind; 0 for modules without pairs (DCAs).
int pairSwitchOf(int moduleNumber) {
    switch (moduleNumber) {
    // The scene, setup, tracking and solo-safe modules of one channel kind share one pair switch,
    // so a new protection module needs a case here or its channels are treated as unpaired.
    case M::kSceneRecallSafeIn:
    case M::kSetupRecallSafeIn:
    case M::kSetupTrackingRecallIn:
    case M::kSetupSoloSafeInput:
        return M::kInputPair;
    case M::kSceneRecallSafeMix:
    case M::kSetupRecallSafeMix:
    case M::kSetupTrackingRecallMix:
    case M::kSetupSoloSafeMix:
        return M::kMixPair;
    case M::kSceneRecallSafeMatrix:
    case M::kSetupRecallSafeMatrix:
    case M::kSetupTrackingRecallMatrix:
    case M::kSetupSoloSafeMatrix:
        return M::kMatrixPair;
    case M::kSceneRecallSafeStereo:
    case M::kSetupRecallSafeStereo:
    case M::kSetupTrackingRecallStereo:
    case M::kSetupSoloSafeStereo:
        return M::kStereoPair;
    default:
        return 0;
    }
}

// Corrects ref->value in place, so it has to run before the partner copy and the counting;
// otherwise both would work with the mask as it was sent.
void normaliseMode(CElement** e, TParamRef* ref, bool inputs) {
    if (ref->element != P::kSceneRecallSafeIn::kRecallSafeMode)
        return;
    // This must be the mask from before the change: whether bit 0 was already set decides which
    // side of a mixed mask wins.
    const int stored = readValue(e, ref->module, ref->channel, ref->element);
    ref->value =
        inputs ? normaliseInputSafeMode(ref->value, stored) : normaliseOutputSafeMode(ref->value, stored);
}

bool sceneRecallSafeChange(CElement** e, TParamRef* ref, int clientMask, bool inputs) {
    const std::uint32_t mask = maskOf(clientMask);
    normaliseMode(e, ref, inputs);
    // A copy to the partner changes two channels at once, so the counters move by 2; otherwise by
    // 1.
    const int step = copyToPartnerIfLinked(e, ref, mask, pairSwitchOf(ref->module), 0) ? 2 : 1;
    if (inputs)
        countRecallSafeChange(e, ref, mask, step, M::kBackupNumSelectiveRecall, 0, 9, gInputRecallSafeBits);
    else
        countRecallSafeChange(e, ref, mask, step, M::kBackupNumSelectiveRecall, 1, 8, gOutputRecallSafeBits);
    return true;
}

bool setupRecallSafeChange(CElement** e, TParamRef* ref, int clientMask, bool inputs) {
    const std::uint32_t mask = maskOf(clientMask);
    normaliseMode(e, ref, inputs);
    // Read before the copy below, which overwrites the partner's value and with it the only trace
    // of its old all-blocks bit.
    const int partnerBefore = readValue(e, ref->module, ref->channel ^ 1, ref->element);
    const bool copied = copyToPartnerIfLinked(e, ref, mask, pairSwitchOf(ref->module), 0);
    // A partner entering or leaving all blocks changes counts the step cannot know.
    const bool recount = copied && ((ref->value ^ partnerBefore) & kAllBlocks) != 0;
    if (inputs)
        countRecallSafeChange(e, ref, mask, copied ? 2 : 1, M::kBackupNumRecallSafe, 0, 9,
                              gInputRecallSafeBits);
    else
        countRecallSafeChange(e, ref, mask, copied ? 2 : 1, M::kBackupNumRecallSafe, 1, 8,
                              gOutputRecallSafeBits);
    // With the partner at 4 and a new mask of 1, 4 ^ 1 is 5 and bit 0 is set, so the counts are
    // rebuilt. The own value is written first, because the recount gets only the elements and
    // cannot see ref. The counters are then marked for the clients in the mask.
    if (recount) {
        writeAndMark(e, ref->module, ref->channel, ref->element, ref->value, mask);
        fixupSetupRecallSafeCounts(e);
        if (CElement* counters = module(e, M::kBackupNumRecallSafe))
            for (int c = 0; c < counters->channelCount(); c++)
                for (int el : {0, 1})
                    counters->markDirty(c, el, mask);
    }
    return true;
}

// Paste filters: the all switch and the single blocks exclude each other; the per-send filters
// follow the pairs of the buses they stand for.
bool pasteFilterChange(CElement** e, TParamRef* ref, int clientMask, int busPairModule, int lastSend) {
    const std::uint32_t mask = maskOf(clientMask);
    constexpr int kFirstBlock = 1, kLastBlock = 13, kFirstSend = 24;
    // Channel 0 is the all switch and channels 1 to 13 are the single blocks. Only switching on
    // clears the other side; switching off leaves it alone, so all of them may be off together.
    if (ref->channel == 0) {
        if (ref->value == 1)
            for (int c = kFirstBlock; c <= kLastBlock; c++)
                writeAndMark(e, ref->module, c, ref->element, 0, mask);
    } else if (within(ref->channel, kFirstBlock, kLastBlock)) {
        if (ref->value == 1)
            writeAndMark(e, ref->module, 0, ref->element, 0, mask);
    } else if (within(ref->channel, kFirstSend, lastSend)) {
        // Send filters start at channel 24, so channel 27 stands for bus 3. Because 24 is even,
        // flipping the lowest bit gives the partner on both scales: filter 26 and bus 2. Moving
        // the start to an odd channel would break this.
        if (readValue(e, busPairModule, ref->channel - kFirstSend, 0) != 0)
            writeAndMark(e, ref->module, ref->channel ^ 1, ref->element, ref->value, mask);
    }
    return true;
}

struct TTrackingRow {
    int trackingModule, faderModule, capturedModule;
};
// Joins each tracking module to the fader it follows and to the place where the fader level is
// captured. DCAs have a row although they have no pair switch.
const TTrackingRow kTrackingRows[] = {
    {M::kSetupTrackingRecallIn, M::kInputFader, M::kBackupTrackingInputFader},
    {M::kSetupTrackingRecallMix, M::kMixFader, M::kBackupTrackingMixFader},
    {M::kSetupTrackingRecallMatrix, M::kMatrixFader, M::kBackupTrackingMatrixFader},
    {M::kSetupTrackingRecallStereo, M::kStereoFader, M::kBackupTrackingStereoFader},
    {M::kSetupTrackingRecallDCA, M::kDCAFader, M::kBackupTrackingDCAFader},
};

struct TSoloSafeRow {
    int soloModule, onModule, activeModule;
};
const TSoloSafeRow kSoloSafeRows[] = {
    {M::kSetupSoloSafeInput, M::kInputOn, M::kBackupActiveInputOn},
    {M::kSetupSoloSafeMix, M::kMixOn, M::kBackupActiveMixOn},
    {M::kSetupSoloSafeMatrix, M::kMatrixOn, M::kBackupActiveMatrixOn},
    {M::kSetupSoloSafeStereo, M::kStereoOn, M::kBackupActiveStereoOn},
};

} // namespace

// A mask with bit 0 and single blocks is resolved by what was stored. With 5 written over a stored
// 1, a block was picked while all was on, so all gives way and 4 results. With 5 written over a
// stored 4, all is new and 1 results. Pure masks pass unchanged.
int normaliseInputSafeMode(int value, int stored) {
    if (!(value & kAllBlocks) || value == kAllBlocks)
        return value;
    return (stored & kAllBlocks) ? value & ~kAllBlocks : kAllBlocks;
}

// Bit 6 does not count as a conflict, so 1, 64 and 65 pass unchanged. Writing 69 over a stored 1
// drops bit 0 and gives 68; writing 69 over a stored 4 drops the single block and gives 65.
int normaliseOutputSafeMode(int value, int stored) {
    if (!(value & kAllBlocks) || (value & ~(kAllBlocks | kOutputExtraBlock)) == 0)
        return value;
    return (stored & kAllBlocks) ? value & ~kAllBlocks : value & (kAllBlocks | kOutputExtraBlock);
}

// The switch is written before the update, which receives only the elements and the mask and so
// can learn the new state from memory alone.
bool muteMasterChange(CElement** e, TParamRef* ref, int clientMask) {
    writeAndMark(e, ref->module, ref->channel, ref->element, ref->value, maskOf(clientMask));
    updateAllActiveOn(e, maskOf(clientMask));
    return true;
}

// Last send 47 makes 24 send filters, for buses 0 to 23.
bool pasteFilterInChange(CElement** e, TParamRef* ref, int clientMask) {
    return pasteFilterChange(e, ref, clientMask, M::kMixPair, 47);
}

// Last send 31 makes 8 send filters, for buses 0 to 7.
bool pasteFilterOutChange(CElement** e, TParamRef* ref, int clientMask) {
    return pasteFilterChange(e, ref, clientMask, M::kMatrixPair, 31);
}

bool effectRecallSafeChange(CElement**, TParamRef*, int) {
    return true;
}

bool geqRecallSafeChange(CElement**, TParamRef*, int) {
    return true;
}

bool sceneRecallSafeInChange(CElement** e, TParamRef* ref, int clientMask) {
    return sceneRecallSafeChange(e, ref, clientMask, true);
}

bool sceneRecallSafeOutChange(CElement** e, TParamRef* ref, int clientMask) {
    return sceneRecallSafeChange(e, ref, clientMask, false);
}

bool setupRecallSafeInChange(CElement** e, TParamRef* ref, int clientMask) {
    return setupRecallSafeChange(e, ref, clientMask, true);
}

bool setupRecallSafeOutChange(CElement** e, TParamRef* ref, int clientMask) {
    return setupRecallSafeChange(e, ref, clientMask, false);
}

bool sceneRecallSafeMasterChange(CElement** e, TParamRef* ref, int clientMask) {
    if (ref->element != P::kSceneRecallSafeMaster::kRecallSafeMode)
        return true;
    const std::uint32_t mask = maskOf(clientMask);
    const int on = ref->value != 0 ? 1 : 0;
    for (int m : {int(M::kSceneRecallSafeIn), int(M::kSceneRecallSafeMix), int(M::kSceneRecallSafeMatrix),
                  int(M::kSceneRecallSafeStereo)})
        for (int c = 0; c < channelCount(e, m); c++) {
            writeAndMark(e, m, c, P::kSceneRecallSafeIn::kRecallSafeOn, on, mask);
            // The mode is set to all blocks whether the master goes on or off, so earlier
            // single-block choices are replaced in both cases.
            writeAndMark(e, m, c, P::kSceneRecallSafeIn::kRecallSafeMode, kAllBlocks, mask);
        }
    for (int m : {int(M::kSceneRecallSafeEffect), int(M::kSceneRecallSafeGEQ), int(M::kSceneRecallSafeDCA),
                  int(M::kSceneRecallSafeMuteMaster), int(M::kSceneRecallSafeMIDIRemote)})
        for (int c = 0; c < channelCount(e, m); c++)
            writeAndMark(e, m, c, 0, on, mask);
    // The writes above do not step the counters as the single-channel handlers do, so the counts
    // are rebuilt once at the end.
    fixupSceneRecallSafeCounts(e);
    return true;
}

bool haRecallSafeChange(CElement** e, TParamRef* ref, int clientMask) {
    if (ref->element != P::kSetupRecallSafeHA::kRecallSafeOn)
        return true;
    constexpr int kHeadAmpCounter = 10;
    const bool was = readValue(e, ref->module, ref->channel, ref->element) != 0;
    const bool now = ref->value != 0;
    // Only a real transition moves the counter. Sending on twice with a count of 3 gives 4 after
    // the first change and still 4 after the second, provided the first was stored in between.
    if (was != now) {
        const int count = readValue(e, M::kBackupNumRecallSafe, kHeadAmpCounter, 0);
        writeAndMark(e, M::kBackupNumRecallSafe, kHeadAmpCounter, 0, now ? count + 1 : count - 1,
                     maskOf(clientMask));
    }
    return true;
}

bool soloSafeChange(CElement** e, TParamRef* ref, int clientMask) {
    const std::uint32_t mask = maskOf(clientMask);
    for (const TSoloSafeRow& row : kSoloSafeRows) {
        if (row.soloModule != ref->module)
            continue;
        // A missing pair module counts as unpaired, and only the channel itself is then handled.
        const CElement* pairSwitch = module(e, pairSwitchOf(ref->module));
        if (pairSwitch != nullptr && pairSwitch->readImage(ref->channel, 0, false) != 0) {
            // The write has to precede updateActiveOn, which is told the channel but not the new
            // solo-safe value. The same holds for the channel's own two lines below.
            writeAndMark(e, ref->module, ref->channel ^ 1, ref->element, ref->value, mask);
            updateActiveOn(e, row.onModule, row.activeModule, ref->channel ^ 1, mask);
        }
        writeAndMark(e, ref->module, ref->channel, ref->element, ref->value, mask);
        updateActiveOn(e, row.onModule, row.activeModule, ref->channel, mask);
    }
    return true;
}

bool trackingRecallChange(CElement** e, TParamRef* ref, int clientMask) {
    namespace T = P::kSetupTrackingRecallIn;
    const std::uint32_t mask = maskOf(clientMask);
    const int pairSwitch = pairSwitchOf(ref->module);
    // Switching tracking on captures the present fader level as the starting point; switching it
    // off or changing another element captures nothing.
    if (ref->element == T::kTrackingOn && ref->value == 1) {
        const bool paired = pairSwitch != 0 && readValue(e, pairSwitch, ref->channel, 0) != 0;
        const bool offsetLocked = readValue(e, M::kSetupTrackingRecallMaster, 0,
                                            P::kSetupTrackingRecallMaster::kTrackingOffsetLock) != 0;
        for (const TTrackingRow& row : kTrackingRows) {
            if (row.trackingModule != ref->module)
                continue;
            // Channel 5 of a linked pair handles 5 and then 4. Each takes its own fader's level,
            // not a copy of the other's.
            for (int c : {ref->channel, ref->channel ^ 1}) {
                if (c != ref->channel && !paired)
                    continue;
                // The offset lock keeps the offsets already set; without it, tracking starts again
                // from 0.
                if (!offsetLocked)
                    writeAndMark(e, ref->module, c, T::kTrackingOffset, 0, mask);
                writeAndMark(e, row.capturedModule, c, 0, readValue(e, row.faderModule, c, 0), mask);
            }
        }
    }
    // Runs for every element, not just the on switch, so the partner follows offset changes too.
    // DCAs have no pair switch and skip it.
    if (pairSwitch != 0)
        copyToPartnerIfLinked(e, ref, mask, pairSwitch, 0);
    return true;
}

} // namespace NSRules

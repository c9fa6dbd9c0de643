/*
 * Works out the console state that follows from a parameter change: active-on flags, indicators,
 * partner values, recall-safe counters and patch use counts. The functions read related cells with
 * readValue and push dependent cells with writeAndMark, so the only data kept here is two constant
 * bit tables. Counters are maintained in two ways that have to agree: countRecallSafeChange
 * adjusts them change by change, while the fix-ups at the end recount them from zero.
 * countRecallSafeChange compares the new value with the stored one, so it has to run before the
 * change itself is stored.
 */
#include "console/rules/ChannelState.h"

#include "console/libraries/CLibraryBase.h"
#include "console/model/ChannelHelpers.h"
#include "console/model/RuleTables.h"
#include "console/rules/EditChecks.h"
#include "console/rules/LinkGroups.h"
#include "console/rules/RuleFrame.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace NSRules {

namespace {

// Positions 0 to 1023 are the valid indexes into the level table that trackingRecallOffset reads.
constexpr int kFaderPositions = 1024;

} // namespace

// Each row maps one bit of a recall-safe mode word to the counter channel that counts it. Counter
// channels 0 and 10 have no row because countRecallSafe fills them from the on switches and the
// head amplifiers. The row count is passed separately, so a change in length also has to reach the
// callers.
const TRecallSafeBit gInputRecallSafeBits[9] = {{1, 1},  {2, 2},  {4, 3},   {8, 4},   {16, 5},
                                                {32, 6}, {64, 7}, {128, 9}, {512, 11}};
// Output bits use other counter channels than input bits: bit 2 counts in channel 3 here but in
// channel 2 for inputs.
const TRecallSafeBit gOutputRecallSafeBits[8] = {{1, 1},  {2, 3},  {4, 5},  {8, 6},
                                                 {16, 7}, {32, 8}, {64, 9}, {128, 11}};

void updateActiveOn(CElement** e, int onModule, int activeModule, int channel, std::uint32_t clientMask) {
    // The scope has to be open before channelActive is evaluated in the next statement, so that
    // the state comes from the live image.
    ScopedImageAccess image(e, true);
    writeAndMark(e, activeModule, channel, 0, channelActive(e, onModule, channel) ? 1 : 0, clientMask);
}

void updateAllActiveOn(CElement** e, std::uint32_t clientMask) {
    // Each row is an on module and the module that holds its derived state; both are addressed
    // with the same channel number.
    static const int kPairs[4][2] = {{M::kInputOn, M::kBackupActiveInputOn},
                                     {M::kMixOn, M::kBackupActiveMixOn},
                                     {M::kMatrixOn, M::kBackupActiveMatrixOn},
                                     {M::kStereoOn, M::kBackupActiveStereoOn}};
    for (const auto& pair : kPairs) {
        const int channels = channelCount(e, pair[0]);
        for (int c = 0; c < channels; c++)
            updateActiveOn(e, pair[0], pair[1], c, clientMask);
    }
}

int setIndicator(CElement** e, int channel, int value, std::uint32_t clientMask) {
    // The value is stored before its rule runs, so the rule finds the new indicator value. The
    // caller gets the result of the store, not that of the rule.
    const int r = writeAndMark(e, M::kBackupIndicator, channel, 0, value, clientMask);
    runRuleOf(e, M::kBackupIndicator, channel, 0, value, clientMask);
    return r;
}

void lcrChange(CElement** e, const TParamRef* ref, std::uint32_t clientMask, int pairModule,
               int indicatorChannel) {
    constexpr int kLcrOn = 0;
    // The partner is updated before the scan below: when a linked pair 4/5 is switched off at 4,
    // channel 5 then no longer holds the indicator on.
    copyToPartnerIfLinked(e, ref, clientMask, pairModule, 0);
    if (ref->element != kLcrOn)
        return;
    if (ref->value != 0) {
        setIndicator(e, indicatorChannel, 1, clientMask);
        return;
    }
    // The written channel is skipped because its stored value may still be the old one. Another
    // channel with the switch on leaves the indicator as it is.
    const int channels = channelCount(e, ref->module);
    for (int c = 0; c < channels; c++)
        if (c != ref->channel && readValue(e, ref->module, c, kLcrOn) != 0)
            return;
    setIndicator(e, indicatorChannel, 0, clientMask);
}

// Mirrors a fader move into the backup fader and, for a paired channel, into the partner's fader
// and backup. Then it releases the cue of the moved channel if the setup asks for that. A
// pairModule of 0 means there are no pairs to follow.
void faderFollowUp(CElement** e, const TParamRef* ref, std::uint32_t clientMask, int pairModule,
                   int cueModule, int backupFaderModule) {
    writeAndMark(e, backupFaderModule, ref->channel, ref->element, ref->value, clientMask);
    if (pairModule != 0 && readValue(e, pairModule, ref->channel, 0) != 0) {
        // Flipping bit 0 gives the partner in both directions: 6 gives 7 and 7 gives 6.
        const int partner = ref->channel ^ 1;
        writeAndMark(e, ref->module, partner, ref->element, ref->value, clientMask);
        writeAndMark(e, backupFaderModule, partner, ref->element, ref->value, clientMask);
    }
    const CElement* written = module(e, ref->module);
    // A move to position 0, or one made while the fader module is in preview, leaves the cue
    // alone.
    if (readValue(e, M::kSetupCue, 0, P::kSetupCue::kFaderCueRelease) != 0 && written != nullptr &&
        !written->previewActive() && ref->value != 0 && readValue(e, cueModule, ref->channel, 0) != 0) {
        const TParamRef cue{cueModule, ref->channel, 0, 0};
        notifyRuleChange(e, &cue, clientMask);
        // The cue rule runs while the cue is still stored as on; the store of 0 comes last.
        runRuleOf(e, cueModule, ref->channel, 0, 0, clientMask);
        writeAndMark(e, cueModule, ref->channel, 0, 0, clientMask);
    }
}

// Stores the level difference between the new fader position and the tracking fader as the
// channel's offset. Nothing is written while the offset lock is set or tracking is off for the
// channel.
void trackingRecallOffset(CElement** e, const TParamRef* ref, std::uint32_t clientMask, int pairModule,
                          int trackingModule, int trackingFaderModule) {
    if (readValue(e, M::kSetupTrackingRecallMaster, 0, P::kSetupTrackingRecallMaster::kTrackingOffsetLock) !=
            0 ||
        readValue(e, trackingModule, ref->channel, P::kSetupTrackingRecallIn::kTrackingOn) == 0)
        return;
    // The level table hangs on the user data of the modules. Without it positions cannot be turned
    // into levels, so the offset stays as it was.
    const CElement* any = anyModule(e);
    const auto* levels = reinterpret_cast<const std::int16_t*>(any != nullptr ? any->userData() : 0);
    if (levels == nullptr)
        return;
    const int t = readValue(e, trackingFaderModule, ref->channel, 0);
    // Positions beyond the fader law change nothing.
    if (!within(t, 0, kFaderPositions - 1) || !within(ref->value, 0, kFaderPositions - 1))
        return;
    int offset;
    if (ref->value != 0) {
        // The difference is divided by 10 and limited to 150 either way. A difference of 237 gives
        // 23, as integer division drops the remainder, and -1600 gives -150.
        const int d = levels[ref->value] - levels[t];
        offset = d > 1500 ? 150 : d < -1500 ? -150 : d / 10;
    } else {
        // Position 0 does not use the table: the offset is the full -150, or 0 when the tracking
        // fader is at 0 too.
        offset = t != 0 ? -150 : 0;
    }
    writeAndMark(e, trackingModule, ref->channel, P::kSetupTrackingRecallIn::kTrackingOffset, offset,
                 clientMask);
    // The partner takes over the same offset; its own fader is not used in the calculation.
    if (pairModule != 0 && readValue(e, pairModule, ref->channel, 0) != 0)
        writeAndMark(e, trackingModule, ref->channel ^ 1, P::kSetupTrackingRecallIn::kTrackingOffset, offset,
                     clientMask);
}

void countRecallSafeChange(CElement** e, const TParamRef* ref, std::uint32_t clientMask, int step,
                           int counterModule, int counterElement, int rowCount, const TRecallSafeBit* bits) {
    // The on switch counts in channel 0. It is not compared with the stored value, so callers must
    // pass real changes only: a repeated on would add the step again.
    if (ref->element == 0) {
        const int now = readValue(e, counterModule, 0, counterElement);
        writeAndMark(e, counterModule, 0, counterElement, ref->value != 0 ? now + step : now - step,
                     clientMask);
        return;
    }
    if (ref->element != 1)
        return;
    // The exclusive-or below leaves the bits that differ between old and new mode. With 5 stored
    // and 6 written, bits 1 and 2 differ: the counter of bit 1 goes down, that of bit 2 goes up,
    // and bit 4 is left alone.
    const int stored = readValue(e, ref->module, ref->channel, ref->element);
    for (int i = 0; i < rowCount; i++) {
        const int bit = bits[i].bit;
        if (((stored ^ ref->value) & bit) == 0)
            continue;
        const int channel = bits[i].counterChannel;
        const int now = readValue(e, counterModule, channel, counterElement);
        writeAndMark(e, counterModule, channel, counterElement, (ref->value & bit) ? now + step : now - step,
                     kClientAll);
    }
}

bool midiPortOfChange(CElement** e, const TParamRef* ref, int* terminal, int* port) {
    // The change carries only one half of the pair, so the other half is read from the store.
    // Element 0 is the terminal, element 1 the port.
    if (ref->element == 0) {
        *terminal = ref->value;
        *port = readValue(e, ref->module, ref->channel, 1);
        return true;
    }
    if (ref->element == 1) {
        *terminal = readValue(e, ref->module, ref->channel, 0);
        *port = ref->value;
        return true;
    }
    *terminal = *port = 0;
    return false;
}

void clearMidiPortIfSame(CElement** e, int module, int channel, int terminal, int port,
                         std::uint32_t clientMask) {
    // Both sides are cut to a byte before they are compared, so -1 matches a stored 255.
    const auto storedTerminal = std::uint8_t(readValue(e, module, channel, 0));
    const auto storedPort = std::uint8_t(readValue(e, module, channel, 1));
    if (std::uint8_t(terminal) != storedTerminal)
        return;
    // For terminal 1 the port does not matter: the same terminal is enough to clear the function.
    if (storedTerminal != 1 && std::uint8_t(port) != storedPort)
        return;
    const TParamRef cleared{module, channel, 0, 0};
    notifyRuleChange(e, &cleared, clientMask);
    writeAndMark(e, module, channel, 0, 0, clientMask);
    writeAndMark(e, module, channel, 1, 0, clientMask);
}

void roundHx716Gains(CElement** e, const TParamRef* ref, std::uint32_t clientMask) {
    // The element is not checked here, so the caller must pass changes of the converter type only.
    if (ref->value != 2)
        return;
    // Relies on the gain elements being numbered consecutively. Gains already on a step are not
    // written again.
    for (int g = P::kHX716::kHX716Gain1; g <= P::kHX716::kHX716Gain8; g++) {
        const int gain = readValue(e, M::kHX716, ref->channel, g);
        const int rounded = roundGainToStep6(e, gain);
        if (rounded != gain)
            writeAndMark(e, M::kHX716, ref->channel, g, rounded, clientMask);
    }
}

bool patchLibraryRecalling(CElement** e) {
    return entryRecallActive(e, kLibInputPatch) || entryRecallActive(e, kLibOutputPatch);
}

bool patchRecallActive(CElement** e) {
    if (patchLibraryRecalling(e))
        return true;
    // A patch library that reports a recall of its own counts too, even when no entry recall is
    // active.
    for (int kind : {kLibInputPatch, kLibOutputPatch})
        if (const CLibraryBase* l = library(e, kind))
            if (l->isRecalling())
                return true;
    return false;
}

bool sceneRecallWithPatchLinks(CElement** e) {
    return entryRecallActive(e, kLibScene) && readValue(e, M::kSceneInPatchLink, 0, 0) == 1 &&
           readValue(e, M::kSceneOutPatchLink, 0, 0) == 1;
}

int rerunCascadeFixups(CElement** e) {
    const CElement* any = anyModule(e);
    // Skipping is harmless for the totals in the long run: the fix-ups count from zero, so the
    // next run that gets through corrects them.
    if (any == nullptr || any->bulkMode())
        return 1;
    if (readValue(e, M::kSetupDIOCascade, 0, P::kSetupDIOCascade::kDIOMemSyncStatus) != 0 ||
        patchRecallActive(e) || pairCopyActive(e))
        return 1;
    fixupOutputSourceUseCounts(e);
    fixupInputPatchUseCounts(e);
    return 1;
}

int rerunCascadeFixupsUnlessInternal(CElement** e) {
    if (internalAccess(e))
        return 1;
    return rerunCascadeFixups(e);
}

void insertPointOfPatch(int patchModule, int channel, TInsertPointInfo* info) {
    *info = TInsertPointInfo{0, 0, 0, 0, 0};
    switch (patchModule) {
    case M::kPatchInInsertInput:
        *info = {M::kInputInsert, channel, M::kPatchInGEQSrc, channel + 1, M::kPatchOutGEQSrc};
        break;
    // One channel range covers three insert modules while the source codes run on: mixes 57 to 80,
    // matrices 81 to 88, stereo 89 to 92. Channel 26 becomes matrix insert 2 with code 83. A
    // channel above 35 keeps the zeros set at the top.
    case M::kPatchOutInsertInput:
        if (within(channel, 0, 23))
            *info = {M::kMixInsert, channel, M::kPatchOutGEQSrc, channel + 57, M::kPatchInGEQSrc};
        else if (within(channel, 24, 31))
            *info = {M::kMatrixInsert, channel - 24, M::kPatchOutGEQSrc, channel + 57, M::kPatchInGEQSrc};
        else if (within(channel, 32, 35))
            *info = {M::kStereoInsert, channel - 32, M::kPatchOutGEQSrc, channel + 57, M::kPatchInGEQSrc};
        break;
    case M::kPatchMonitorInsertInput:
        *info = {M::kSetupMonitorInsert, channel, M::kPatchOutGEQSrc, channel + 93, M::kPatchInGEQSrc};
        break;
    default:
        break;
    }
}

void clearGeqSourceEverywhere(CElement** e, int code, std::uint32_t clientMask) {
    // The search does not stop at the first match, so a code held by several racks is removed from
    // all of them.
    for (int m : {int(M::kPatchInGEQSrc), int(M::kPatchOutGEQSrc)}) {
        const int racks = channelCount(e, m);
        for (int r = 0; r < racks; r++)
            if (readValue(e, m, r, 0) == code)
                writeAndMark(e, m, r, 0, 0, clientMask);
    }
}

bool anyChannelHolds(CElement** e, int module, int element, int excludedTail, int value) {
    // If excludedTail reaches the channel count, the loop does not run and the result is false.
    const int channels = channelCount(e, module) - excludedTail;
    for (int c = 0; c < channels; c++)
        if (readValue(e, module, c, element) == value)
            return true;
    return false;
}

namespace {

// Codes between the two ranges give false, for example 81 to 88 when the ranges start at 57 and
// 89.
bool busLinked(CElement** e, int source, int mixLo, int stereoLo) {
    if (within(source, mixLo, mixLo + 23))
        return readValue(e, M::kSetupDIOCascadeParamLinkMix, source - mixLo, 0) != 0;
    if (within(source, stereoLo, stereoLo + 3))
        return readValue(e, M::kSetupDIOCascadeParamLinkSt, source - stereoLo, 0) != 0;
    return false;
}

} // namespace

bool effectFeedsLinkedBus(CElement** e, const TParamRef* ref) {
    // Effect sources number the buses from 81 and 113, GEQ sources from 57 and 89. One linked
    // input is enough.
    for (int input : {0, 1})
        if (busLinked(e, readValue(e, M::kPatchOutEffectSrc, ref->channel, input), 81, 113))
            return true;
    return false;
}

bool geqFeedsLinkedBus(CElement** e, int rack) {
    return busLinked(e, readValue(e, M::kPatchOutGEQSrc, rack, 0), 57, 89);
}

// ---- fix-ups

namespace {

// Counts one use of every value 0..255 found in (module, every channel, element).
void countUses(CElement** e, int module, int element, std::array<int, 256>& uses, int (*code)(int)) {
    const TColumn values(e, module, element);
    const int channels = channelCount(e, module);
    for (int c = 0; c < channels; c++) {
        // Translation comes before the range check: an effect source of 200 becomes 268 and is not
        // counted. Value 0 counts in slot 0 like any other.
        const int v = code(values[c]);
        if (within(v, 0, 255))
            uses[std::size_t(v)]++;
    }
}

void writeCounts(CElement** e, int module, const std::array<int, 256>& uses) {
    // The limit is the size of the array. Zero counts are written as well, which removes stale
    // ones.
    const int channels = std::min(channelCount(e, module), 256);
    writeColumnAndMark(e, module, 0, uses.data(), channels, kClientAll);
}

int asIs(int v) {
    return v;
}
// Effect and GEQ sources are shifted into one common numbering, so the same bus lands in the same
// slot. The first mix is 81 for an effect and 57 for a GEQ; 81 + 68 and 57 + 92 both give 149.
int effectCode(int v) {
    return v > 24 ? v + 68 : v;
}
int geqCode(int v) {
    return v != 0 ? v + 92 : v;
}

int paramCount(CElement** e, int m) {
    const CElement* el = module(e, m);
    return el != nullptr ? el->paramCount() : 0;
}

} // namespace

void fixupInputPatchUseCounts(CElement** e) {
    // One array collects all the modules, so a source used by an input and by an insert counts 2.
    std::array<int, 256> uses{};
    for (int m : {int(M::kPatchInInput), int(M::kPatchInInsertInput), int(M::kPatchOutInsertInput),
                  int(M::kPatchMonitorInsertInput)})
        countUses(e, m, 0, uses, asIs);
    writeCounts(e, M::kBackupPatchAssignIn, uses);
}

void fixupOutputSourceUseCounts(CElement** e) {
    std::array<int, 256> uses{};
    for (int m : {int(M::kPatchInSlotOutSrc), int(M::kPatchInEffectSrc), int(M::kPatchInGEQSrc),
                  int(M::kPatchInD2trSrc), int(M::kPatchInOMNIOutSrc), int(M::kPatchOutOMNIOutSrc),
                  int(M::kPatchOutSlotOutSrc), int(M::kPatchOutEffectSrc), int(M::kPatchOutGEQSrc),
                  int(M::kPatchOutD2trSrc)}) {
        int (*code)(int) = asIs;
        if (m == M::kPatchInEffectSrc || m == M::kPatchOutEffectSrc)
            code = effectCode;
        else if (m == M::kPatchInGEQSrc || m == M::kPatchOutGEQSrc)
            code = geqCode;
        // A channel can hold several sources, such as the two inputs of an effect, so each element
        // is counted. An absent module has 0 elements and is passed over.
        const int params = paramCount(e, m);
        for (int p = 0; p < params; p++)
            countUses(e, m, p, uses, code);
    }
    writeCounts(e, M::kBackupPatchAssignOut, uses);
}

namespace {

// Recall-safe counts of one side into element `counterElement` of the count module.
void countRecallSafe(CElement** e, int counterModule, int counterElement, std::initializer_list<int> modules,
                     const TRecallSafeBit* bits, int bitCount, int headAmpModule) {
    std::array<int, 12> counts{};
    for (int m : modules) {
        const int channels = channelCount(e, m);
        const TColumn on(e, m, 0);
        const TColumn modes(e, m, 1);
        for (int c = 0; c < channels; c++) {
            if (on[c] != 0)
                counts[0]++;
            // Mode bits count even when the on switch is off. An input mode of 5 adds one each to
            // channels 1 and 3.
            const int mode = modes[c];
            for (int i = 0; i < bitCount; i++)
                if (mode & bits[i].bit)
                    counts[std::size_t(bits[i].counterChannel)]++;
        }
    }
    if (headAmpModule >= 0) {
        const int channels = channelCount(e, headAmpModule);
        const TColumn on(e, headAmpModule, 0);
        for (int c = 0; c < channels; c++)
            if (on[c] != 0)
                counts[10]++;
    }
    // All twelve channels are written, so one that nothing counted goes to 0.
    for (int c = 0; c < 12; c++)
        writeAndMark(e, counterModule, c, counterElement, counts[std::size_t(c)], kClientAll);
}

} // namespace

void fixupSetupRecallSafeCounts(CElement** e) {
    // Element 0 of the count module holds the input side and element 1 the output side.
    countRecallSafe(e, M::kBackupNumRecallSafe, 0, {M::kSetupRecallSafeIn}, gInputRecallSafeBits, 9,
                    M::kSetupRecallSafeHA);
    countRecallSafe(e, M::kBackupNumRecallSafe, 1,
                    {M::kSetupRecallSafeMix, M::kSetupRecallSafeMatrix, M::kSetupRecallSafeStereo},
                    gOutputRecallSafeBits, 8, -1);
}

void fixupSceneRecallSafeCounts(CElement** e) {
    // The -1 leaves out the head amplifiers, so counter channel 10 is 0 for scenes.
    countRecallSafe(e, M::kBackupNumSelectiveRecall, 0, {M::kSceneRecallSafeIn}, gInputRecallSafeBits, 9, -1);
    countRecallSafe(e, M::kBackupNumSelectiveRecall, 1,
                    {M::kSceneRecallSafeMix, M::kSceneRecallSafeMatrix, M::kSceneRecallSafeStereo},
                    gOutputRecallSafeBits, 8, -1);
}

} // namespace NSRules

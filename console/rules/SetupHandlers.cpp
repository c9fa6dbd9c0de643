/*
 * Applies the side effects of system setup changes: it mirrors one parameter into another, clears
 * competing choices and pulls dependent values back into their limits. Each handler receives the
 * new value in ref, before it has been stored, and returns true to let it be stored or false for a
 * command that must not stay in memory. Limits are computed from stored values, so the cascade
 * rules write the new setting before asking for them. Changing a cascade setting also ends in
 * switching the cascade off, apart from the on switch and the memory synchronisation elements,
 * which return earlier.
 */
#include "console/rules/SetupHandlers.h"

#include "console/libraries/CLibraryBase.h"
#include "console/rules/ChannelState.h"
#include "console/rules/CueHandlers.h"
#include "console/rules/DynamicRanges.h"
#include "console/rules/RuleFrame.h"

#include <cstdint>

namespace NSRules {

namespace {

namespace K = P::kBackupKeySelect;
namespace D = P::kSetupDIOCascade;

int keySelect(CElement** e, int element) {
    return readValue(e, M::kBackupKeySelect, 0, element);
}

void setKeySelect(CElement** e, int element, int value, std::uint32_t mask) {
    writeAndMark(e, M::kBackupKeySelect, 0, element, value, mask);
}

// An element brought into its current limits through the full write; nothing when it is inside.
void bringIntoLimits(CElement** e, int moduleNumber, int element, std::uint32_t mask) {
    // The limits can depend on other stored parameters, so whatever they depend on has to be
    // written before this call. With limits of 0 to 7, a stored 9 becomes 7.
    const int v = readValue(e, moduleNumber, 0, element);
    const int lo = minimumOf(e, moduleNumber, element, 0), hi = maximumOf(e, moduleNumber, element, 0);
    if (v != clampTo(v, lo, hi))
        checkedWrite(e, moduleNumber, 0, element, clampTo(v, lo, hi), mask);
}

// The cascade input channels that share an input with channel c (-1: none).
struct TSharedInputs {
    int first, second;
};
// The relation is symmetric: if a lists b, b lists a. Channels 0 to 7 pair with 12 to 19, so 3
// gives 15 and 15 gives 3. An edit on one side needs the same edit on the other, or the exclusion
// would work in one direction only.
TSharedInputs sharedCascadeInputs(int c) {
    if (within(c, 0, 7))
        return {c + 12, -1};
    if (within(c, 12, 19))
        return {c - 12, -1};
    // clang-format off
    switch (c) {
    // From here the channels form groups of three, each case naming the other two: 8, 20 and 26
    // belong together, as do 10, 22 and 30.
    case 8: return {20, 26};
    case 9: return {21, 27};
    case 10: return {22, 30};
    case 11: return {23, 31};
    case 20: return {8, 26};
    case 21: return {9, 27};
    case 22: return {10, 30};
    case 23: return {11, 31};
    case 26: return {8, 20};
    case 27: return {9, 21};
    case 30: return {10, 22};
    case 31: return {11, 23};
    // Channels 24, 25, 28 and 29 end here and share their input with no other.
    default: return {-1, -1};
    }
    // clang-format on
}

// A memory synchronisation has finished: the scene library forgets its undo steps and the use
// counts are rebuilt from what arrived.
void finishMemorySync(CElement** e) {
    if (CLibraryBase* scenes = library(e, kLibScene)) {
        scenes->dropStoreUndo();
        scenes->dropRecallUndo();
        scenes->dropEditUndo();
    }
    fixupOutputSourceUseCounts(e);
    fixupInputPatchUseCounts(e);
}

} // namespace

// The frame number sits in the lowest byte and the upper three are kept. At 25 frames per second,
// 0x0102031D (frame 29) becomes 0x01020318 (frame 24). With fps at 0 or below there is no valid
// frame to clamp to, so the time comes back unchanged.
int clampFrameOfTime(int packed, int fps) {
    const auto time = std::uint32_t(packed);
    if (fps <= 0 || int(time & 0xFFu) < fps)
        return packed;
    return int((time & ~0xFFu) | std::uint32_t(fps - 1));
}

bool operationLockChange(CElement** e, TParamRef* ref, int clientMask) {
    // Both words of a password are sent and observed together; no value leaves this rule.
    if (within(ref->element, P::kBackupOperationLock::kSystemPassword1,
               P::kBackupOperationLock::kConsolePassword2))
        if (CElement* m = module(e, ref->module))
            m->markDirty(ref->channel, ref->element ^ 1, wholeValueMask(e, clientMask));
    return true;
}

bool outTrimChange(CElement** e, TParamRef* ref, int clientMask) {
    // Only a 1 written to the init element is the reset command; anything else is stored as an
    // ordinary value.
    if (ref->element != P::kBackupOutTrimParam::kOutPortTrimInit || ref->value != 1)
        return true;
    const std::uint32_t mask = maskOf(clientMask);
    {
        // The switch lives just for this block, so its setting covers the level writes and ends
        // before the command is cleared.
        ScopedUnlockedSilentWritesSwitch notifying(e, false);
        const int ports = channelCount(e, M::kBackupOutTrimLevel);
        for (int p = 0; p < ports; p++)
            writeAndMark(e, M::kBackupOutTrimLevel, p, P::kBackupOutTrimLevel::kOutPortLevel, 0, mask);
    }
    // The command is consumed: the value goes back to 0 and false keeps it from being stored, so
    // the next 1 is again a fresh request.
    ref->value = 0;
    return false;
}

bool preferenceByteChange(CElement** e, TParamRef* ref, int clientMask) {
    if (ref->channel != 0)
        return true;
    const std::uint32_t mask = maskOf(clientMask);
    // Value 1 copies the two current layers to the meters; value 2 shows the opposite ones. With
    // input layer 0 and stereo layer 1, value 2 gives left 1 and right 0. With any other value the
    // right meter follows the left.
    if (ref->value == 1 || ref->value == 2) {
        const int flip = ref->value == 2 ? 1 : 0;
        setKeySelect(e, K::kKeySelectLeftMeterLayer, keySelect(e, K::kKeySelectInLayer) ^ flip, mask);
        setKeySelect(e, K::kKeySelectRightMeterLayer, keySelect(e, K::kKeySelectStLayer) ^ flip, mask);
    } else {
        setKeySelect(e, K::kKeySelectRightMeterLayer, keySelect(e, K::kKeySelectLeftMeterLayer), mask);
    }
    return true;
}

bool preferenceChange(CElement** e, TParamRef* ref, int clientMask) {
    const std::uint32_t mask = maskOf(clientMask);
    switch (ref->channel) {
    // One half of a mirror: meterSetupChange writes fast fall back to preference channel 22. Both
    // sides must keep the same channel and element, or the two settings drift apart.
    case 22:
        writeAndMark(e, M::kSetupMeterSetup, 0, P::kSetupMeterSetup::kMeterSetupFastFall, ref->value, mask);
        break;
    case 42:
        // Switching this on takes over the present selection at once; switching it off leaves the
        // last one standing.
        if (ref->value == 1)
            setKeySelect(e, K::kKeySelectEncMix, keySelect(e, K::kKeySelectMix), mask);
        break;
    case 21:
        if (ref->value == 1)
            setKeySelect(e, K::kKeySelectMeterLayer, keySelect(e, K::kKeySelectMixLayer), mask);
        break;
    default:
        break;
    }
    return true;
}

bool meterSetupChange(CElement** e, TParamRef* ref, int clientMask) {
    namespace S = P::kSetupMeterSetup;
    const std::uint32_t mask = maskOf(clientMask);
    if (ref->element == S::kMeterSetupPeakHold)
        setKeySelect(e, K::kKeySelectPeakHold, ref->value, mask);
    else if (ref->element == S::kMeterSetupFastFall)
        writeAndMark(e, M::kSetupPreference, 22, P::kSetupPreference::kPreference, ref->value, mask);
    return true;
}

bool oscillatorChange(CElement** e, TParamRef* ref, int clientMask) {
    namespace O = P::kSetupOscSetting;
    // Choosing another waveform sets the second level to the first, replacing what was stored
    // there.
    if (ref->element == O::kOscSettingForm)
        writeAndMark(e, ref->module, ref->channel, O::kOscSettingLevel2,
                     readValue(e, ref->module, ref->channel, O::kOscSettingLevel1), maskOf(clientMask));
    return true;
}

bool remoteFunctionChange(CElement** e, TParamRef*, int clientMask) {
    CElement* times = module(e, M::kSetupLocTime422);
    if (times == nullptr)
        return true;
    // Any change of the remote function puts every locate time back to its static default, so user
    // times do not survive it.
    for (int c = 0; c < times->channelCount(); c++)
        for (int el = 0; el < times->paramCount(); el++)
            writeAndMark(e, M::kSetupLocTime422, c, el, times->staticDefault(el), maskOf(clientMask));
    return true;
}

bool remoteLearnChange(CElement** e, TParamRef* ref, int clientMask) {
    namespace R = P::kSetupRemote;
    // Exclusion is needed only when a learn switch goes on; switching one off leaves the others as
    // they are.
    if (ref->value != 1 || !within(ref->element, R::kSetupRemoteOnLearn, R::kSetupRemoteEncLearn))
        return true;
    const int layers = channelCount(e, ref->module);
    // The loop clears all layers, including the switch now being set. Its 1 is still in ref->value
    // and is stored after the return, which leaves exactly that one on.
    for (int layer = 0; layer < layers; layer++)
        for (int el = R::kSetupRemoteOnLearn; el <= R::kSetupRemoteEncLearn; el++)
            writeAndMark(e, ref->module, layer, el, 0, maskOf(clientMask));
    return true;
}

bool cascadeIoChange(CElement** e, TParamRef* ref, int clientMask) {
    namespace IO = P::kSetupDIOCascadeIO;
    const std::uint32_t mask = maskOf(clientMask);
    // Only channels 24 to 31 are switched in pairs, so 24 takes 25 along and 31 takes 30.
    if ((ref->element == IO::kDIOCascadeInOn || ref->element == IO::kDIOCascadeOutOn) &&
        within(ref->channel, 24, 31))
        writeAndMark(e, ref->module, ref->channel ^ 1, ref->element, ref->value, mask);
    // Giving a channel a source takes it from the channels sharing its input: a source on 8 clears
    // 20 and 26. Source 0 claims nothing and clears nothing.
    if (ref->element == IO::kDIOCascadeInSource && ref->value != 0) {
        const TSharedInputs shared = sharedCascadeInputs(ref->channel);
        for (int c : {shared.first, shared.second})
            if (c >= 0)
                writeAndMark(e, ref->module, c, ref->element, 0, mask);
    }
    return true;
}

// Always copies to the neighbour, with no pair switch to ask: 4 writes 5 and 5 writes 4.
bool cascadeParamLinkChange(CElement** e, TParamRef* ref, int clientMask) {
    writeAndMark(e, ref->module, ref->channel ^ 1, ref->element, ref->value, maskOf(clientMask));
    return true;
}

bool cascadeChange(CElement** e, TParamRef* ref, int clientMask) {
    namespace Q = P::kQRXSetup;
    const std::uint32_t mask = maskOf(clientMask);
    // Limit lookups take no new value, so they would still answer for the old setting if it were
    // not stored beforehand.
    const auto storeFirst = [&] {
        writeAndMark(e, ref->module, ref->channel, ref->element, ref->value, mask);
    };
    switch (ref->element) {
    // The valid input ports depend on the new origin, so it is stored first and the selected port
    // is then fitted to it.
    case D::kDIOCascadeFrom:
        storeFirst();
        bringIntoLimits(e, ref->module, D::kDIOCascadeInPortSel, mask);
        break;
    case D::kDIOCascadeInPortSel:
        storeFirst();
        checkedWrite(e, M::kQRXSetup, 0, Q::kQRXInPort, 0, mask);
        writeAndMark(e, M::kQRXSetup, 0, Q::kQRXMonitorPort, 0, mask);
        break;
    case D::kDIOCascadeOutSrcSel: {
        storeFirst();
        // A new output source can shrink the range of the destination, which is moved to the
        // nearest limit. The QRX output port below is treated differently: beyond its maximum it
        // falls back to 0.
        const int to = readValue(e, ref->module, 0, D::kDIOCascadeTo);
        const int bounded = clampTo(to, minimumOf(e, ref->module, D::kDIOCascadeTo, 0),
                                    maximumOf(e, ref->module, D::kDIOCascadeTo, 0));
        if (bounded != to)
            writeAndMark(e, ref->module, 0, D::kDIOCascadeTo, bounded, mask);
        if (readValue(e, M::kQRXSetup, 0, Q::kQRXOutPort) > maximumOf(e, M::kQRXSetup, Q::kQRXOutPort, 0))
            checkedWrite(e, M::kQRXSetup, 0, Q::kQRXOutPort, 0, mask);
        break;
    }
    // Must return here: falling through to the end would write 0 to this very switch and undo the
    // request.
    case D::kDIOCascadeOn:
        resetAllCues(e, mask);
        return true;
    case D::kDIOCascadeType:
        checkedWrite(e, M::kQRXSetup, 0, Q::kQRXInPort, 0, mask);
        checkedWrite(e, M::kQRXSetup, 0, Q::kQRXOutPort, 0, mask);
        resetAllCues(e, mask);
        // The edit flags of every existing library are recomputed after a type change; kinds
        // without a library are skipped.
        for (int kind = 0; kind < kLibKindCount; kind++)
            if (CLibraryBase* l = library(e, kind))
                l->updateEditFlagAll(mask);
        break;
    case D::kDIOMemSyncStart:
        // A command: a scene preview ends; the command itself is never stored.
        switchPreviewByRule(e, false, mask);
        ref->value = 0;
        return false;
    // Status 0 marks the end of a synchronisation. The return keeps the cascade switched on, as a
    // status report is not a changed setting.
    case D::kDIOMemSyncStatus:
        if (ref->value == 0)
            finishMemorySync(e);
        return true;
    default:
        break;
    }
    // Changing a cascade setting switches the cascade off.
    writeAndMark(e, ref->module, 0, D::kDIOCascadeOn, 0, mask);
    return true;
}

bool timecodeEventParamsChange(CElement** e, TParamRef* ref, int clientMask) {
    namespace T = P::kSetupTCEventParams;
    if (ref->element != T::kTCEventFrameRate)
        return true;
    // A rate that does not exist changes nothing.
    const int fps = framesPerSecond(ref->value);
    if (fps <= 0)
        return true;
    // Both times are fitted to the new rate, taken from ref because it is not stored yet. Going to
    // 25 frames turns a stored frame 29 into 24, and times already in range are not written again.
    for (int el : {int(T::kTCEventOffsetTime), int(T::kTCEventStartTime)}) {
        const int time = readValue(e, ref->module, ref->channel, el);
        const int clamped = clampFrameOfTime(time, fps);
        if (clamped != time)
            writeAndMark(e, ref->module, ref->channel, el, clamped, maskOf(clientMask));
    }
    return true;
}

bool timecodeEventChange(CElement** e, TParamRef* ref, int clientMask) {
    constexpr int kLastEvent = 999;
    // The valid flag is marked rather than written, so clients receive it again along with the
    // changed event. Channels above 999 have no such follow-up.
    if (within(ref->channel, 0, kLastEvent))
        if (CElement* valid = module(e, M::kSetupTCEventValid))
            valid->markDirty(ref->channel, P::kSetupTCEventValid::kTCEventValid,
                             wholeValueMask(e, clientMask));
    return true;
}

bool kestrinePortChange(CElement** e, TParamRef* ref, int clientMask) {
    int terminal = 0, port = 0;
    // A change that yields no terminal and port has nothing to compare, so the MIDI settings stay
    // untouched.
    if (!midiPortOfChange(e, ref, &terminal, &port))
        return true;
    // Receive, transmit and thru each give up the port if they hold the same terminal and port,
    // which keeps it exclusive to the new user.
    clearMidiPortIfSame(e, M::kSetupMIDIRx, 0, terminal, port, maskOf(clientMask));
    clearMidiPortIfSame(e, M::kSetupMIDITx, 0, terminal, port, maskOf(clientMask));
    clearMidiPortIfSame(e, M::kSetupMIDIThruPort, 1, terminal, port, maskOf(clientMask));
    return true;
}

} // namespace NSRules

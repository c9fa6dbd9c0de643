/*
 * Keeps the mixes, the surround monitor and the grab keys in step with the surround settings.
 * Edits of the mode, the bus group or a mix type lead to setMixType, which makes mixes fixed or
 * variable and resets the input sends into them; the surround buses lie from mix 0 or, with group
 * 1, from mix 8. The monitor handlers read the stored mode to choose value limits and solo
 * patterns. On entry the stored value is the old one and ref holds the new, which a handler may
 * correct before it returns.
 */
#include "console/rules/SurroundHandlers.h"

#include "console/rules/RuleFrame.h"

namespace NSRules {

namespace {

namespace S = P::kSetupSurrMonitor;
namespace B = P::kSetupSurrMoniBus;

constexpr int kNominalSendLevel = 823;
constexpr int kPanModeStereo = 3;
constexpr int kSurroundGrabFunction = 19;

// The send elements of input-to-mix for mix m.
int sendOn(int mix) {
    // Sends start at element 3 and take three elements per mix, in the order on, position, level:
    // mix 2 has 9, 10 and 11.
    return 3 * mix + 3;
}
int sendPosition(int mix) {
    return 3 * mix + 4;
}
int sendLevel(int mix) {
    return 3 * mix + 5;
}

int inputValue(CElement** e, int moduleNumber, int input, int element) {
    return readValue(e, moduleNumber, input, element);
}

int channelPan(CElement** e, int input) {
    return inputValue(e, M::kInputPan, input, P::kInputPan::kChannelPan);
}
int panMode(CElement** e, int input) {
    return inputValue(e, M::kInputPan, input, P::kInputPan::kPanMode);
}
bool followPan(CElement** e, int input) {
    return inputValue(e, M::kInputToMix, input, P::kInputToMix::kFollowPan) == 1;
}

int surroundMode(CElement** e) {
    return readValue(e, M::kSceneSurroundMode, 0, P::kSceneSurroundMode::kSurroundMode);
}

int monitor(CElement** e, int element) {
    return readValue(e, M::kSetupSurrMonitor, 0, element);
}

void setMonitor(CElement** e, int element, int value, std::uint32_t mask) {
    writeAndMark(e, M::kSetupSurrMonitor, 0, element, value, mask);
}

// The send pan of a variable mix: the channel pan where the send follows it, hard left or right
// for an unpaired-pan channel of a pair, else centre.
int variableSendPan(CElement** e, int input) {
    // Under pan mode 3 a follow switch on either channel of the pair is enough, but each still
    // takes its own channel pan.
    if (followPan(e, input) || (followPan(e, input ^ 1) && panMode(e, input) == kPanModeStereo))
        return channelPan(e, input);
    if (panMode(e, input) != kPanModeStereo && readValue(e, M::kInputPair, input, 0) != 0) {
        const int el = 0;
        return (input & 1) == 0 ? minimumOf(e, M::kInputToMixPan, el, input)
                                : maximumOf(e, M::kInputToMixPan, el, input);
    }
    return 0;
}

int fixedSendPan(CElement** e, int input) {
    namespace T = P::kInputToMix;
    // Stricter than the variable case: both channels must have kFixedMixPan at 1 and the pan mode
    // must be 3, otherwise the send pan is 0.
    if (inputValue(e, M::kInputToMix, input, T::kFixedMixPan) == 1 &&
        inputValue(e, M::kInputToMix, input ^ 1, T::kFixedMixPan) == 1 && panMode(e, input) == kPanModeStereo)
        return channelPan(e, input);
    return 0;
}

// The side (0, 1) of a surround grab key for its second parameter; -1 for none.
int grabSideOf(CElement** e, int param2) {
    // Parameter 0 depends on the selected input at the moment of the call: input 12 gives side 0,
    // input 13 side 1. The same key can thus change sides without being edited.
    switch (param2) {
    case 0:
        return readValue(e, M::kBackupKeySelect, 0, P::kBackupKeySelect::kKeySelectIn) & 1;
    case 1:
        return 0;
    case 2:
        return 1;
    default:
        return -1;
    }
}

const TBassPattern kBassPatterns[] = {
    {1, 1, 1, 0, 10}, {1, 3, 1, 0, 10}, {1, 1, 1, -3, 10}, {1, 3, 1, -3, 10}, {0, 0, 3, 0, 0},
};

const std::uint8_t kBusSoloPatterns[4][8] = {
    {1, 1, 0, 0, 0, 0, 0, 0},
    {1, 1, 1, 1, 0, 0, 0, 0},
    {1, 1, 1, 1, 1, 1, 0, 0},
    {1, 1, 1, 1, 1, 1, 1, 0},
};

} // namespace

int surroundBusCount(int mode) {
    static const int kCounts[] = {0, 4, 6, 8};
    // Mode 0 is valid and has no buses, so callers must keep its 0 apart from the -1 of an unknown
    // mode.
    return within(mode, 0, 3) ? kCounts[mode] : -1;
}

const TBassPattern* bassManagePattern(int pattern) {
    return within(pattern, 0, 4) ? &kBassPatterns[pattern] : nullptr;
}

const std::uint8_t* busSoloPattern(int mode) {
    return within(mode, 0, 3) ? kBusSoloPatterns[mode] : nullptr;
}

// Works on the whole pair, whichever mix is named. For type 1 both type flags are written here;
// for type 0 only that of mix ^ 1, so the caller must see to the named one, either by storing its
// edit or, as the surround loops do, by calling for both mixes of the pair: 4 writes 5, and 5
// writes 4.
bool setMixType(CElement** e, int mix, int type, std::uint32_t mask) {
    if (type == 1)
        writeAndMark(e, M::kMixType, mix, P::kMixType::kMixTypeFix, 1, mask);
    const int inputs = channelCount(e, M::kInputToMix);
    const int panElement = mix / 2;
    for (int bus : {mix, mix ^ 1}) {
        for (int i = 0; i < inputs; i++) {
            writeAndMark(e, M::kInputToMix, i, sendPosition(bus), 0, mask);
            if (type == 1) {
                // The switch goes off before the level is raised; in the other branch the level
                // drops to 0 before the switch goes on. Neither order opens a send at nominal
                // level on the way.
                writeAndMark(e, M::kInputToMix, i, sendOn(bus), 0, mask);
                writeAndMark(e, M::kInputToMix, i, sendLevel(bus), kNominalSendLevel, mask);
                writeAndMark(e, M::kInputToMixPan, i, panElement, fixedSendPan(e, i), mask);
            } else {
                writeAndMark(e, M::kInputToMix, i, sendLevel(bus), 0, mask);
                writeAndMark(e, M::kInputToMix, i, sendOn(bus), 1, mask);
                writeAndMark(e, M::kInputToMixPan, i, panElement, variableSendPan(e, i), mask);
            }
        }
    }
    writeAndMark(e, M::kMixType, mix ^ 1, P::kMixType::kMixTypeFix, type, mask);
    return true;
}

bool mixTypeChange(CElement** e, TParamRef* ref, int clientMask) {
    return setMixType(e, ref->channel, ref->value, maskOf(clientMask));
}

bool mixMinusChange(CElement** e, TParamRef* ref, int clientMask) {
    namespace X = P::kBackupMixMinus;
    if (ref->element != X::kDoMixMinus || ref->value != 1)
        return true;
    const std::uint32_t mask = maskOf(clientMask);
    const int mix = readValue(e, ref->module, ref->channel, X::kMixChannel);
    const int chosen = readValue(e, ref->module, ref->channel, X::kInputChannel);
    const int mixes = channelCount(e, M::kMixType);
    const int inputs = channelCount(e, M::kInputToMix);
    ref->value = 0;
    // A stored mix or input beyond the console's changes nothing.
    if (!within(mix, 0, mixes - 1) || !within(chosen, 0, inputs - 1))
        return false;
    const bool mixPaired = readValue(e, M::kMixPair, mix, 0) != 0;
    const bool inputPaired = readValue(e, M::kInputPair, chosen, 0) != 0;
    writeAndMark(e, M::kMixPostToStereo, mix, 0, 1, mask);
    if (mixPaired)
        writeAndMark(e, M::kMixPostToStereo, mix ^ 1, 0, 1, mask);
    ScopedUnlockedSilentWritesSwitch internal(e, true);
    const bool fixed = readValue(e, M::kMixType, mix, P::kMixType::kMixTypeFix) == 1;
    for (int i = 0; i < inputs; i++) {
        // With input 6 chosen and paired, 6 and 7 are both left out. A variable mix drops them by
        // level 0 and keeps the switch on; a fixed mix keeps the nominal level and turns the
        // switch off.
        const bool out = i == chosen || (inputPaired && i == (chosen ^ 1));
        const int level = out && !fixed ? 0 : kNominalSendLevel;
        const int on = out && fixed ? 0 : 1;
        for (int bus : {mix, mix ^ 1}) {
            if (bus != mix && !mixPaired)
                continue;
            writeAndMark(e, M::kInputToMix, i, sendLevel(bus), level, mask);
            writeAndMark(e, M::kInputToMix, i, sendOn(bus), on, mask);
        }
        if (mixPaired && !followPan(e, i) && !(panMode(e, i) == kPanModeStereo && followPan(e, i ^ 1)))
            writeAndMark(e, M::kInputToMixPan, i, mix / 2, channelPan(e, i), mask);
    }
    return false;
}

bool surroundModeChange(CElement** e, TParamRef* ref, int clientMask) {
    const std::uint32_t mask = maskOf(clientMask);
    const int newCount = surroundBusCount(ref->value);
    if (newCount < 0)
        return true;
    const int oldCount = surroundBusCount(surroundMode(e)) < 0 ? 0 : surroundBusCount(surroundMode(e));
    // Monitor matrix and the mix pairs the surround buses take over.
    static const int kMatrix[] = {2, 1, 0, 3};
    static const int kFirstUnpaired[] = {0, 4, 6, 8};
    setMonitor(e, S::kMonitorMatrix, kMatrix[ref->value], mask);
    if (ref->value == 0)
        writeAndMark(e, M::kBackupKeySelect, 0, P::kBackupKeySelect::kKeySelectPanLink, 0, mask);
    // Mode 2 clears kPairFS for mixes 6 and 7, mode 3 for none, mode 0 for all eight.
    for (int mix = kFirstUnpaired[ref->value]; mix < 8; mix++)
        writeAndMark(e, M::kMixPair, mix, P::kMixPair::kPairFS, 0, mask);
    setMonitor(e, S::kMonitorBusSolo, 0, mask);
    const int buses = channelCount(e, M::kSetupSurrMoniBus);
    for (int b = 0; b < buses; b++)
        writeAndMark(e, M::kSetupSurrMoniBus, b, B::kMonitorBusOn, 1, mask);
    const int base =
        readValue(e, M::kSetupSurrBusGroup, 0, P::kSetupSurrBusGroup::kSurrBusGroup) == 1 ? 8 : 0;
    // Going from mode 3 to mode 1 makes the first four buses fixed and returns the other four,
    // base + 4 to base + 7, to variable. Bus counts are even, so each loop covers whole pairs, as
    // setMixType needs for type 0.
    for (int j = 0; j < newCount; j++)
        setMixType(e, base + j, 1, mask);
    for (int j = newCount; j < oldCount; j++)
        setMixType(e, base + j, 0, mask);
    return true;
}

bool surroundBusGroupChange(CElement** e, TParamRef* ref, int clientMask) {
    const std::uint32_t mask = maskOf(clientMask);
    const int count = surroundBusCount(surroundMode(e));
    if (count <= 0 || !within(ref->value, 0, 1))
        return true;
    // The new group takes the buses and the other group is freed. With six buses and value 1,
    // mixes 8 to 13 become fixed, while 14, 15 and 0 to 7 become variable.
    for (int j = 0; j < 8; j++)
        setMixType(e, 8 * ref->value + j, j < count ? 1 : 0, mask);
    for (int j = 0; j < 8; j++)
        setMixType(e, 8 * (1 - ref->value) + j, 0, mask);
    return true;
}

bool surroundBusAssignChange(CElement** e, TParamRef* ref, int clientMask) {
    const std::uint32_t mask = maskOf(clientMask);
    const int old = readValue(e, ref->module, ref->channel, ref->element);
    const int last = maximumOf(e, ref->module, ref->element, ref->channel);
    const int buses = channelCount(e, ref->module);
    int swapped = ref->channel;
    // Finds the bus that already has the wanted assignment and hands it the old one, so distinct
    // assignments stay distinct: if bus 1 goes from 1 to 4 and bus 4 held 4, bus 4 now holds 1.
    // With distinct assignments an unchanged value finds the bus itself and ends below.
    for (int b = 0; b <= last && b < buses; b++) {
        if (readValue(e, ref->module, b, ref->element) == ref->value) {
            writeAndMark(e, ref->module, b, ref->element, old, mask);
            swapped = b;
            break;
        }
    }
    if (swapped == ref->channel)
        return true;
    const int group =
        readValue(e, M::kSetupSurrBusGroup, 0, P::kSetupSurrBusGroup::kSurrBusGroup) == 1 ? 1 : 0;
    const int a = 8 * group + ref->channel, b = 8 * group + swapped;
    const int inputs = channelCount(e, M::kInputToMix);
    // The input switches move with the swap, both being read before either is written. Levels and
    // positions stay.
    for (int i = 0; i < inputs; i++) {
        const int onA = readValue(e, M::kInputToMix, i, sendOn(a));
        const int onB = readValue(e, M::kInputToMix, i, sendOn(b));
        writeAndMark(e, M::kInputToMix, i, sendOn(a), onB, mask);
        writeAndMark(e, M::kInputToMix, i, sendOn(b), onA, mask);
    }
    return true;
}

bool surroundMonitorChange(CElement** e, TParamRef* ref, int clientMask) {
    const std::uint32_t mask = maskOf(clientMask);
    const bool internal = internalAccess(e);
    const int v = ref->value;
    switch (ref->element) {
    case S::kMonitorMatrix:
        // An unsuitable value is corrected, not refused. The fallbacks 2, 1, 0 and 3 are the ones
        // surroundModeChange sets for these modes.
        switch (surroundMode(e)) {
        case 0:
            ref->value = 2;
            break;
        case 1:
            if (v != 1 && v != 2)
                ref->value = 1;
            break;
        case 2:
            if (v > 2)
                ref->value = 0;
            break;
        case 3:
            if (v > 3)
                ref->value = 3;
            break;
        default: // a stored mode that does not exist changes nothing
            break;
        }
        return true;
    case S::kBassManagePattern:
        // A pattern outside 0 to 4 or an internal write is not expanded into the filter settings.
        // One hpf goes to three elements and one att to two.
        if (const TBassPattern* p = bassManagePattern(v); p != nullptr && !internal) {
            for (int el : {int(S::kBassManageHPF), int(S::kBassManageHPF2), int(S::kBassManageHPF3)})
                setMonitor(e, el, p->hpf, mask);
            setMonitor(e, S::kBassManageLPF1, p->lpf1, mask);
            setMonitor(e, S::kBassManageLPF2, p->lpf2, mask);
            setMonitor(e, S::kBassManageATT, p->att, mask);
            setMonitor(e, S::kBassManageATT2, p->att, mask);
            setMonitor(e, S::kBassManageAMP, p->amp, mask);
        }
        return true;
    case S::kMonitorBusSolo:
        if (const std::uint8_t* flags = busSoloPattern(surroundMode(e));
            flags != nullptr && v == 1 && !internal) {
            const int buses = channelCount(e, M::kSetupSurrMoniBus);
            for (int b = 0; b < 8 && b < buses; b++)
                writeAndMark(e, M::kSetupSurrMoniBus, b, B::kMonitorBusOnBK, flags[b], mask);
        }
        return true;
    case S::kSurrMonitorSPL85:
        if (v == 1) {
            if (internal)
                return true;
            const int level = readValue(e, M::kSetupMonitor, 0, P::kSetupMonitor::kMonitorSurrLevel);
            // A level of 0 is not taken as the reference. Otherwise the present monitor level
            // becomes the reference and kSnapToSPL85 is set to 1, as the two are now equal.
            if (level == 0)
                return false;
            setMonitor(e, S::kMonitorSurrSPL85Level, level, mask);
            setMonitor(e, S::kSnapToSPL85, 1, mask);
        } else if (v == 0) {
            setMonitor(e, S::kSnapToSPL85, 0, mask);
        }
        return true;
    case S::kMonitorSurrSPL85Level: {
        const bool spl85 = monitor(e, S::kSurrMonitorSPL85) == 1;
        if (v == 0 && spl85)
            return false;
        // While SPL85 is on, kSnapToSPL85 tells whether the monitor level equals the reference, so
        // it is worked out again when the reference moves.
        if (spl85)
            setMonitor(e, S::kSnapToSPL85,
                       v == readValue(e, M::kSetupMonitor, 0, P::kSetupMonitor::kMonitorSurrLevel) ? 1 : 0,
                       mask);
        return true;
    }
    case S::kSnapToSPL85:
        // Returns true for 1 only while SPL85 is on, and for other values only when the monitor
        // level differs from the reference.
        if (v == 1)
            return monitor(e, S::kSurrMonitorSPL85) != 0;
        return readValue(e, M::kSetupMonitor, 0, P::kSetupMonitor::kMonitorSurrLevel) !=
               monitor(e, S::kMonitorSurrSPL85Level);
    case S::kSpeakerOscOn:
        if (v == 0 && !internal && monitor(e, S::kSpeakerOscRotOn) == 1)
            setMonitor(e, S::kSpeakerOscRotOn, 0, mask);
        return true;
    case S::kSpeakerOscRotOn:
        if (internal)
            return true;
        if (v != 0) {
            // Rotation and oscillator go together: starting the rotation starts the oscillator,
            // and stopping either stops the other.
            if (monitor(e, S::kSpeakerOscOn) == 0)
                setMonitor(e, S::kSpeakerOscOn, 1, mask);
            setMonitor(e, S::kSpeakerOscRotOn, 1, mask);
        } else if (monitor(e, S::kSpeakerOscOn) == 1) {
            setMonitor(e, S::kSpeakerOscOn, 0, mask);
        }
        return true;
    default:
        return true;
    }
}

bool surroundMonitorBusChange(CElement** e, TParamRef* ref, int clientMask) {
    const std::uint32_t mask = maskOf(clientMask);
    if (internalAccess(e))
        return true;
    if (ref->element == B::kMonitorBusOnBK) {
        static const int kSoloBuses[] = {2, 4, 6, 7};
        const int mode = surroundMode(e);
        if (!within(mode, 0, 3))
            return false;
        const int n = kSoloBuses[mode];
        if (ref->channel >= n || monitor(e, S::kMonitorBusSolo) != 1)
            return true;
        int soloed = 0;
        for (int b = 0; b < n; b++)
            if (readValue(e, ref->module, b, B::kMonitorBusOnBK) == 1)
                soloed++;
        if (soloed == 0)
            return true;
        // With two or more buses on, touching one leaves it on alone, even if the touch was an
        // off. With one on, switching another on moves the solo there. Switching the last one off
        // turns all back on, since others and ref->value both become 1.
        const int others = soloed == 1 && ref->value == 0 ? 1 : 0;
        const int buses = channelCount(e, ref->module);
        for (int b = 0; b < buses; b++)
            if (b != ref->channel)
                writeAndMark(e, ref->module, b, B::kMonitorBusOnBK, others, mask);
        if (soloed >= 2 || ref->value == 0)
            ref->value = 1;
        return true;
    }
    // During rotation an edit of the bus only stops the rotation and the oscillator; ref->value is
    // put back to the stored bus value.
    if (ref->element == B::kSpeakerOscBus && monitor(e, S::kSpeakerOscRotOn) == 1) {
        setMonitor(e, S::kSpeakerOscRotOn, 0, mask);
        setMonitor(e, S::kSpeakerOscOn, 0, mask);
        ref->value = readValue(e, ref->module, ref->channel, ref->element);
    }
    return true;
}

bool userDefineChange(CElement** e, TParamRef* ref, int clientMask) {
    namespace U = P::kSetupUserDefine;
    // The stored function is still the old one, so this picks keys that were grab keys before the
    // edit.
    if (readValue(e, ref->module, ref->channel, U::kUdefFunc) != kSurroundGrabFunction)
        return true;
    const int side = grabSideOf(e, readValue(e, ref->module, ref->channel, U::kUdefParam2));
    if (ref->element == U::kUdefParam2) {
        const int newSide = grabSideOf(e, ref->value);
        if (newSide < 0 || newSide == side)
            return true;
    } else if (ref->element != U::kUdefFunc) {
        return true;
    }
    if (side < 0)
        return true;
    const int keys = channelCount(e, ref->module);
    // Another key still set to this side keeps the grab as it is; only when none is left does
    // state 2 fall to 1.
    for (int k = 0; k < keys; k++)
        if (k != ref->channel && readValue(e, ref->module, k, U::kUdefFunc) == kSurroundGrabFunction &&
            grabSideOf(e, readValue(e, ref->module, k, U::kUdefParam2)) == side)
            return true;
    if (readValue(e, M::kBackupSurrParam, side, P::kBackupSurrParam::kGrab) == 2)
        writeAndMark(e, M::kBackupSurrParam, side, P::kBackupSurrParam::kGrab, 1, maskOf(clientMask));
    return true;
}

} // namespace NSRules

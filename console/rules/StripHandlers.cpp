/*
 * Carries an edit of one strip parameter, held in ref, through to the values that depend on it. A
 * handler reads stored state with readValue, writes dependants with writeAndMark under a mask made
 * from the client's, and may correct ref->value before it returns. The stored value is still the
 * old one on entry, which the gang rule and the DCA count rely on; where a later step reads the
 * edit back, the handler stores it first. Partners are found with channel ^ 1, so a rule works
 * from either side of a pair.
 */
#include "console/rules/StripHandlers.h"

#include "console/rules/ChannelState.h"
#include "console/rules/LinkGroups.h"
#include "console/rules/RuleFrame.h"

namespace NSRules {

namespace {

// The partner channel of ref gets value in the same module and element.
void toPartner(CElement** e, const TParamRef* ref, int value, std::uint32_t mask) {
    // Flipping the lowest bit leads from the even channel to the odd one above it and back: 6 ^ 1
    // is 7, 7 ^ 1 is 6. No pair switch is read here.
    writeAndMark(e, ref->module, ref->channel ^ 1, ref->element, value, mask);
}

bool inputPaired(CElement** e, int channel) {
    return readValue(e, M::kInputPair, channel, P::kInputPair::kPair) != 0;
}

int panMode(CElement** e, int channel) {
    return readValue(e, M::kInputPan, channel, P::kInputPan::kPanMode);
}

int panOf(CElement** e, int channel) {
    return readValue(e, M::kInputPan, channel, P::kInputPan::kChannelPan);
}

// Mix pairs 0..11 as the pan sends count them; a pair is of fixed type when its first mix is.
constexpr int kMixPairCount = 12;
bool fixedMixPair(CElement** e, int pair) {
    return readValue(e, M::kMixType, 2 * pair, P::kMixType::kMixTypeFix) == 1;
}

// Whether the channel's send to mix pair i follows its pan.
bool followsPan(CElement** e, int channel, int pair) {
    namespace T = P::kInputToMix;
    return fixedMixPair(e, pair) ? readValue(e, M::kInputToMix, channel, T::kFixedMixPan) == 1
                                 : readValue(e, M::kInputToMix, channel, T::kFollowPan) == 1;
}

void setMixPan(CElement** e, int channel, int pair, int value, std::uint32_t mask) {
    writeAndMark(e, M::kInputToMixPan, channel, pair, value, mask);
}

// Pan, backup pan and every mix pan of one channel.
void setAllPans(CElement** e, int channel, int value, std::uint32_t mask) {
    // The mix pans of sends that don't follow the pan are overwritten too; inputPanChange uses
    // this only when pan mode 3 is set or left.
    writeAndMark(e, M::kInputPan, channel, P::kInputPan::kChannelPan, value, mask);
    writeAndMark(e, M::kBackupInputPan, channel, P::kBackupInputPan::kChannelPan, value, mask);
    for (int i = 0; i < kMixPairCount; i++)
        setMixPan(e, channel, i, value, mask);
}

const TLinkGroupDesc& linkGroup(int kind) {
    return gLinkGroupTable[kind];
}

// The pair module of a parameter's pair kind (1 inputs, 2 mixes, 3 matrices, 4 stereo channels).
int pairModuleOfKind(int kind) {
    switch (kind) {
    case 1:
        return M::kInputPair;
    case 2:
        return M::kMixPair;
    case 3:
        return M::kMatrixPair;
    case 4:
        return M::kStereoPair;
    default:
        return 0;
    }
}

// Mute, on and mute safe of an input: the paired partner follows; both active-on states are kept.
bool inputSwitchChange(CElement** e, TParamRef* ref, int clientMask) {
    const std::uint32_t mask = maskOf(clientMask);
    if (inputPaired(e, ref->channel)) {
        toPartner(e, ref, ref->value, mask);
        updateActiveOn(e, M::kInputOn, M::kBackupActiveInputOn, ref->channel ^ 1, mask);
    }
    // The value is stored here, ahead of the active-on update, so that the update finds the new
    // switch state and not the old one.
    writeAndMark(e, ref->module, ref->channel, ref->element, ref->value, mask);
    updateActiveOn(e, M::kInputOn, M::kBackupActiveInputOn, ref->channel, mask);
    return true;
}

// The key-in cue of the selected channel is run again while a cue is active.
bool keyInCueOfSelectedOn(CElement** e) {
    if (readValue(e, M::kSetupCue, 0, P::kSetupCue::kCueActive) != 1)
        return false;
    const int selected = readValue(e, M::kBackupKeySelect, 0, P::kBackupKeySelect::kKeySelectSelCh);
    return readValue(e, M::kSetupCueKeyIn, selected, P::kSetupCueKeyIn::kCueOn) != 0;
}

void rerunSelectedKeyInCue(CElement** e, std::uint32_t mask) {
    const int selected = readValue(e, M::kBackupKeySelect, 0, P::kBackupKeySelect::kKeySelectSelCh);
    // Passes value 1 to the cue rule as if the cue had just been switched on, so that its
    // follow-up work is repeated.
    runRuleOf(e, M::kSetupCueKeyIn, selected, P::kSetupCueKeyIn::kCueOn, 1, mask);
}

// A write of value to one element of the input EQ or HPF of ref's channel, carried to its link
// group or partner as an edit of that element would be.
void flattenElement(CElement** e, const TParamRef* ref, int moduleNumber, int element, int linkKind,
                    std::uint32_t mask) {
    TParamRef target{moduleNumber, ref->channel, element, 0};
    writeAndMark(e, moduleNumber, ref->channel, element, 0, mask);
    linkOrPair(e, &target, mask, linkGroup(linkKind), M::kInputPair, P::kInputPair::kPair);
}

// The mix pans of a fixed (fixed = true) or follow-pan send family: on (the channel's pan) or off (0).
void setSendPans(CElement** e, const TParamRef* ref, bool fixed, bool on, std::uint32_t mask) {
    const int partner = ref->channel ^ 1;
    const bool withPartner = inputPaired(e, ref->channel) || panMode(e, ref->channel) == 3;
    for (int i = 0; i < kMixPairCount; i++) {
        if (fixedMixPair(e, i) != fixed)
            continue;
        // Each channel gets its own stored pan, so a pair panned -20 and 20 keeps that spread;
        // switched off, both go to 0.
        setMixPan(e, ref->channel, i, on ? panOf(e, ref->channel) : 0, mask);
        if (withPartner)
            setMixPan(e, partner, i, on ? panOf(e, partner) : 0, mask);
    }
}

} // namespace

// Modes 1 and 2 work on the move, not on the value: the stored value must still be the old one, or
// delta would be 0 and the partner would stay put. Mode 0 writes nothing and leaves ref->value as
// given.
void applyGangRule(CElement** e, TParamRef* ref, std::uint32_t mask, int gangElement) {
    const int mode = readValue(e, ref->module, ref->channel, gangElement);
    if (mode == 0)
        return;
    const int partner = ref->channel ^ 1;
    if (mode == 3) {
        writeAndMark(e, ref->module, ref->channel, ref->element, ref->value, mask);
        writeAndMark(e, ref->module, partner, ref->element, ref->value, mask);
        return;
    }
    const int current = readValue(e, ref->module, ref->channel, ref->element);
    int delta = ref->value - current;
    if (delta == 0)
        return;
    const int p = readValue(e, ref->module, partner, ref->element);
    const int pmin = minimumOf(e, ref->module, ref->element, partner);
    const int pmax = maximumOf(e, ref->module, ref->element, partner);
    // With p at 95, pmax at 100 and a move from 10 to 30, delta shrinks from 20 to 5: the channel
    // stores 15, the partner 100, and their distance is kept.
    if (mode == 1) {
        if (delta > 0 && p + delta > pmax)
            delta = pmax - p;
        else if (delta < 0 && p + delta < pmin)
            delta = pmin - p;
    } else if (mode == 2) {
        // The partner moves by -delta, so a rise is held against its minimum. With p at -90, pmin
        // at -100 and delta 20, the target -110 is out of range and delta becomes 0.
        if ((delta > 0 && p - delta < pmin) || (delta < 0 && p - delta > pmax))
            delta = 0;
    } else {
        return; // no other gang mode is stored with the rules on
    }
    // Callers may go on using ref->value, so it has to hold the limited result; a cancelled move
    // puts the old value back.
    ref->value = current + delta;
    writeAndMark(e, ref->module, ref->channel, ref->element, ref->value, mask);
    writeAndMark(e, ref->module, partner, ref->element, mode == 1 ? p + delta : p - delta, mask);
}

bool balanceChange(CElement** e, TParamRef* ref, int clientMask) {
    toPartner(e, ref, ref->value, maskOf(clientMask));
    return true;
}

bool dcaFaderChange(CElement** e, TParamRef* ref, int clientMask) {
    faderFollowUp(e, ref, maskOf(clientMask), 0, M::kSetupCueDCA, M::kBackupDCAFader);
    trackingRecallOffset(e, ref, maskOf(clientMask), 0, M::kSetupTrackingRecallDCA,
                         M::kBackupTrackingDCAFader);
    return true;
}

bool inputFaderChange(CElement** e, TParamRef* ref, int clientMask) {
    faderFollowUp(e, ref, maskOf(clientMask), M::kInputPair, M::kSetupCueInput, M::kBackupInputFader);
    trackingRecallOffset(e, ref, maskOf(clientMask), M::kInputPair, M::kSetupTrackingRecallIn,
                         M::kBackupTrackingInputFader);
    return true;
}

bool delayChange(CElement** e, TParamRef* ref, int clientMask) {
    namespace D = P::kInputDelay;
    const std::uint32_t mask = maskOf(clientMask);
    switch (ref->element) {
    case D::kDelayOn: {
        // The pair kind is asked of the module the edit came from, so one handler can serve
        // several channel types. A missing module or an unknown kind gives 0 and no copy.
        const CElement* written = module(e, ref->module);
        const int pairModule = written != nullptr ? pairModuleOfKind(written->pairKindOf(ref->element)) : 0;
        if (pairModule != 0)
            copyToPartnerIfLinked(e, ref, mask, pairModule, 0);
        break;
    }
    case D::kDelayGang:
        // The gang switch must read the same from either channel, because applyGangRule looks it
        // up on the channel being edited.
        toPartner(e, ref, ref->value, mask);
        break;
    case D::kDelayTime:
        applyGangRule(e, ref, mask, D::kDelayGang);
        break;
    default:
        break;
    }
    return true;
}

bool attenuatorChange(CElement** e, TParamRef* ref, int clientMask) {
    namespace A = P::kInputAttenuator;
    if (ref->element == A::kAttGang)
        toPartner(e, ref, ref->value, maskOf(clientMask));
    else if (ref->element == A::kAtt)
        applyGangRule(e, ref, maskOf(clientMask), A::kAttGang);
    return true;
}

bool inputCompLinkChange(CElement** e, TParamRef* ref, int clientMask) {
    const std::uint32_t mask = maskOf(clientMask);
    const TLinkGroupDesc& dynamics = linkGroup(kLinkInputDynamics);
    joinLinkGroup(e, ref, mask, dynamics);
    if (readValue(e, M::kInputCompPair, ref->channel, P::kInputCompPair::kPair) != 0) {
        TParamRef partner = *ref;
        partner.channel ^= 1;
        joinLinkGroup(e, &partner, mask, dynamics);
    }
    copyToPartnerIfLinked(e, ref, mask, M::kInputCompPair, P::kInputCompPair::kPair);
    return true;
}

bool inputCompPairChange(CElement** e, TParamRef* ref, int clientMask) {
    const std::uint32_t mask = maskOf(clientMask);
    // The edited channel is the source: pairing from channel 5 overwrites the link and compressor
    // settings of channel 4. Unpairing copies no settings, so both keep what they have and only
    // the switch is mirrored.
    if (ref->value == 1) {
        copyModuleChannel(e, M::kInputCompLink, ref->channel, ref->channel ^ 1, mask);
        copyModuleChannel(e, M::kInputComp, ref->channel, ref->channel ^ 1, mask);
    }
    toPartner(e, ref, ref->value, mask);
    return true;
}

bool inputCompChange(CElement** e, TParamRef* ref, int clientMask) {
    const std::uint32_t mask = maskOf(clientMask);
    if (ref->element == P::kInputComp::kCompLink)
        toPartner(e, ref, ref->value, mask);
    linkOrPair(e, ref, mask, linkGroup(kLinkInputDynamics), M::kInputCompPair, P::kInputCompPair::kPair);
    return true;
}

bool inputDcaChange(CElement** e, TParamRef* ref, int clientMask) {
    const std::uint32_t mask = maskOf(clientMask);
    // The partner is stored before the count, so the loop below reads its new assignment. Only
    // ref's own channel needs the substituted value, as it is not written until after the loop.
    if (inputPaired(e, ref->channel))
        toPartner(e, ref, ref->value, mask);
    const int inputs = channelCount(e, M::kInputDCA);
    const int dcas = channelCount(e, M::kDCAAssignNum);
    for (int j = 0; j < dcas && j < 8; j++) {
        int count = 0;
        for (int c = 0; c < inputs; c++) {
            const int assign =
                c == ref->channel ? ref->value : readValue(e, M::kInputDCA, c, P::kInputDCA::kDCAAssign);
            // Bit j of an assignment stands for DCA j: the value 5 counts for DCA 0 and DCA 2.
            if ((assign >> j) & 1)
                count++;
        }
        writeAndMark(e, M::kDCAAssignNum, j, P::kDCAAssignNum::kDCAAssignIn, count, mask);
    }
    // Stored before the active-on update, which would otherwise run on the old assignment.
    writeAndMark(e, ref->module, ref->channel, ref->element, ref->value, mask);
    updateAllActiveOn(e, mask);
    return true;
}

bool inputEqLinkChange(CElement** e, TParamRef* ref, int clientMask) {
    const std::uint32_t mask = maskOf(clientMask);
    const bool paired = inputPaired(e, ref->channel);
    for (int kind : {int(kLinkInputHPF), int(kLinkInputEQ)}) {
        joinLinkGroup(e, ref, mask, linkGroup(kind));
        if (paired) {
            TParamRef partner = *ref;
            partner.channel ^= 1;
            joinLinkGroup(e, &partner, mask, linkGroup(kind));
        }
    }
    copyToPartnerIfLinked(e, ref, mask, M::kInputPair, P::kInputPair::kPair);
    return true;
}

bool inputEqChange(CElement** e, TParamRef* ref, int clientMask) {
    namespace Q = P::kInputEQ;
    const std::uint32_t mask = maskOf(clientMask);
    if (ref->element != Q::kEQFlat) {
        linkOrPair(e, ref, mask, linkGroup(kLinkInputEQ), M::kInputPair, P::kInputPair::kPair);
        return true;
    }
    // The flat command: filters off and every band gain at 0; the command itself is never stored.
    ScopedUnlockedSilentWritesSwitch outside(e, false);
    // The switch object above stays in force until the function returns, so it covers the HPF and
    // all the EQ elements.
    flattenElement(e, ref, M::kInputHPF, P::kInputHPF::kEQHPFOn, kLinkInputHPF, mask);
    for (int element :
         {int(Q::kEQ1HPFOn), int(Q::kEQ4LPFOn), int(Q::kEQ1G), int(Q::kEQ2G), int(Q::kEQ3G), int(Q::kEQ4G)})
        flattenElement(e, ref, M::kInputEQ, element, kLinkInputEQ, mask);
    return false;
}

bool inputHpfChange(CElement** e, TParamRef* ref, int clientMask) {
    linkOrPair(e, ref, maskOf(clientMask), linkGroup(kLinkInputHPF), M::kInputPair, P::kInputPair::kPair);
    return true;
}

bool inputGatePairChange(CElement** e, TParamRef* ref, int clientMask) {
    const std::uint32_t mask = maskOf(clientMask);
    const int partner = ref->channel ^ 1;
    if (ref->value == 1) {
        // Pairing copies the gate and the key-in cue state from the edited channel. The cue copy
        // must come before keyInCueOfSelectedOn, which then finds the copied state if the partner
        // is the selected channel.
        copyModuleChannel(e, M::kInputGate, ref->channel, partner, mask);
        writeAndMark(e, M::kSetupCueKeyIn, partner, P::kSetupCueKeyIn::kCueOn,
                     readValue(e, M::kSetupCueKeyIn, ref->channel, P::kSetupCueKeyIn::kCueOn), mask);
        if (keyInCueOfSelectedOn(e))
            rerunSelectedKeyInCue(e, mask);
    } else if (ref->value == 0 && keyInCueOfSelectedOn(e)) {
        // On unpairing, the cleared switch is stored before the cue rule runs again, so a read of
        // this channel's pair state gives 0.
        writeAndMark(e, ref->module, ref->channel, ref->element, ref->value, mask);
        rerunSelectedKeyInCue(e, mask);
    }
    toPartner(e, ref, ref->value, mask);
    return true;
}

bool inputGateChange(CElement** e, TParamRef* ref, int clientMask) {
    namespace G = P::kInputGate;
    const std::uint32_t mask = maskOf(clientMask);
    copyToPartnerIfLinked(e, ref, mask, M::kInputGate, G::kGateLink);
    copyToPartnerIfLinked(e, ref, mask, M::kInputGatePair, P::kInputGatePair::kPair);
    constexpr int kKeyFloor = -540;
    // Only a change to gate type 1 raises the threshold: -600 becomes -540, while -300 stays. The
    // threshold is read from storage, since ref carries the type.
    if (ref->element == G::kGateType && ref->value == 1 &&
        readValue(e, M::kInputGate, ref->channel, G::kGateThreshold) < kKeyFloor) {
        writeAndMark(e, M::kInputGate, ref->channel, G::kGateThreshold, kKeyFloor, mask);
        // A linked or paired partner gets the floor as well, without a look at its own threshold.
        if (readValue(e, M::kInputGate, ref->channel, G::kGateLink) != 0 ||
            readValue(e, M::kInputGatePair, ref->channel, P::kInputGatePair::kPair) != 0)
            writeAndMark(e, M::kInputGate, ref->channel ^ 1, G::kGateThreshold, kKeyFloor, mask);
    }
    return true;
}

bool inputLcrChange(CElement** e, TParamRef* ref, int clientMask) {
    constexpr int kInputLcrIndicator = 0;
    lcrChange(e, ref, maskOf(clientMask), M::kInputPair, kInputLcrIndicator);
    return true;
}

bool inputMuteChange(CElement** e, TParamRef* ref, int clientMask) {
    return inputSwitchChange(e, ref, clientMask);
}

bool inputOnChange(CElement** e, TParamRef* ref, int clientMask) {
    return inputSwitchChange(e, ref, clientMask);
}

bool inputPairCopyChange(CElement** e, TParamRef* ref, int clientMask) {
    copyToPartnerIfLinked(e, ref, maskOf(clientMask), M::kInputPair, P::kInputPair::kPair);
    return true;
}

bool inputToMixPanChange(CElement** e, TParamRef* ref, int clientMask) {
    if (panMode(e, ref->channel) == 3)
        toPartner(e, ref, ref->value, maskOf(clientMask));
    return true;
}

// Works in two steps: the pan or the pan mode is stored for the channels concerned, then the mix
// pans are worked out from what is stored. The second step reads pan and mode back, so the writes
// of the first must stay above it.
bool inputPanChange(CElement** e, TParamRef* ref, int clientMask) {
    namespace N = P::kInputPan;
    namespace B = P::kBackupInputPan;
    const std::uint32_t mask = maskOf(clientMask);
    const int channel = ref->channel;
    const int partner = channel ^ 1;
    if (ref->element == N::kChannelPan) {
        const int mode = panMode(e, channel);
        // The pan mode acts as the gang mode. The rule can alter ref->value, so the writes after
        // it store the limited pan; with mode 0 the partner's pan is left alone.
        if (mode != 0)
            applyGangRule(e, ref, mask, N::kPanMode);
        writeAndMark(e, M::kInputPan, channel, N::kChannelPan, ref->value, mask);
        writeAndMark(e, M::kBackupInputPan, channel, B::kChannelPan, ref->value, mask);
        if (mode != 0)
            writeAndMark(e, M::kBackupInputPan, partner, B::kChannelPan, panOf(e, partner), mask);
    } else if (ref->element == N::kPanMode) {
        const int v = ref->value;
        if (v == 3) {
            setAllPans(e, channel, 0, mask);
            setAllPans(e, partner, 0, mask);
        } else if (panMode(e, channel) == 3) {
            // Leaving mode 3 spreads the pair: the even channel goes to its minimum and the odd
            // one to its maximum, whichever was edited. For channel 5, even is 4. The old mode is
            // still stored at this point, so the test has to come before the loop that writes v.
            const int even = channel & ~1;
            setAllPans(e, even, minimumOf(e, M::kInputPan, N::kChannelPan, even), mask);
            setAllPans(e, even + 1, maximumOf(e, M::kInputPan, N::kChannelPan, even + 1), mask);
        }
        for (int c : {channel, partner}) {
            writeAndMark(e, M::kInputPan, c, N::kPanMode, v, mask);
            writeAndMark(e, M::kBackupInputPan, c, B::kPanMode, v, mask);
        }
    } else {
        return true;
    }
    // The mix pans that follow the pan.
    const bool stereo = panMode(e, channel) == 3;
    for (int i = 0; i < kMixPairCount; i++) {
        const bool own = followsPan(e, channel, i);
        const bool other = followsPan(e, partner, i);
        if (stereo) {
            // In mode 3 one following send is enough to move both, or the two halves would drift
            // apart.
            if (own || other) {
                setMixPan(e, channel, i, panOf(e, channel), mask);
                setMixPan(e, partner, i, panOf(e, partner), mask);
            }
            continue;
        }
        if (own)
            setMixPan(e, channel, i, panOf(e, channel), mask);
        if (other)
            setMixPan(e, partner, i, panOf(e, partner), mask);
    }
    return true;
}

bool inputToMixChange(CElement** e, TParamRef* ref, int clientMask) {
    namespace T = P::kInputToMix;
    const std::uint32_t mask = maskOf(clientMask);
    if (ref->element == T::kFixedMixPan) {
        setSendPans(e, ref, true, ref->value == 1, mask);
    } else if (ref->element == T::kFollowPan) {
        // Turning kFollowPan on brings the mix pans to the channel pan; turning it off leaves them
        // where they are.
        if (ref->value == 1)
            setSendPans(e, ref, false, true, mask);
    } else if (ref->element >= T::kMix1On) {
        // From kMix1On the elements come in threes, one group per mix: kMix1On + 7 gives k = 2 and
        // part = 1.
        const int k = (ref->element - T::kMix1On) / 3;
        const int part = (ref->element - T::kMix1On) % 3;
        constexpr int kFixedLevel = 823;
        // In a fixed mix only the on switch can be set freely: part 1 is forced to 0 and part 2 to
        // the fixed level. This comes before the pair copy, so the partner mix receives the forced
        // value.
        if (readValue(e, M::kMixType, k, P::kMixType::kMixTypeFix) == 1) {
            if (part == 1)
                ref->value = 0;
            else if (part == 2)
                ref->value = kFixedLevel;
        }
        if (readValue(e, M::kMixPair, k, P::kMixPair::kPair) != 0) {
            // The same part of the neighbouring mix lies three elements away, upward from an even
            // mix and downward from an odd one: mix 2 leads to 3, mix 3 back to 2.
            const int other = (k % 2 == 0) ? ref->element + 3 : ref->element - 3;
            writeAndMark(e, ref->module, ref->channel, other, ref->value, mask);
            // Covers the partner input's send to the other mix; its send to the edited mix is left
            // to the last call, so that all four sends end up equal.
            if (inputPaired(e, ref->channel))
                writeAndMark(e, ref->module, ref->channel ^ 1, other, ref->value, mask);
        }
    }
    copyToPartnerIfLinked(e, ref, mask, M::kInputPair, P::kInputPair::kPair);
    return true;
}

} // namespace NSRules

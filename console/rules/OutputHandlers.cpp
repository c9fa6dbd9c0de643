/*
 * Works out what else must change when a parameter of a mix, matrix or stereo output, a PEQ rack
 * or a pair switch is written. Most exported handlers pass their family's table row to a shared
 * body, which takes its module numbers from that row. The body gets the pending change in ref,
 * writes the follow-ups through the rule helpers, and returns true to have the change stored or
 * false for a flat command. Memory can still hold the old value meanwhile, so bodies that refresh
 * derived states store the new value first.
 */
#include "console/rules/OutputHandlers.h"

#include "console/rules/ChannelState.h"
#include "console/rules/LinkGroups.h"
#include "console/rules/RuleFrame.h"

#include <cstddef>

namespace NSRules {

namespace {

// The modules of one output family.
struct TOutputFamily {
    // Element 0 of this module pairs a channel with its neighbour; the EQ, fader, on switch and
    // DCA assignment go by it.
    int pair;
    // The dynamics go by compPair instead of pair, so two channels can share their dynamics
    // without being paired as a whole.
    int compLink, compPair, comp;
    int eqLink, eq;
    int fader, cue, backupFader, tracking, trackingFader;
    int on, activeOn;
    int dca;
    // Both are indices into gLinkGroupTable, not module numbers like the fields above.
    int dynamicsLink, eqLinkKind;
    // Points at one of the static lists below and owns nothing; flatCount must be the length of
    // that same list.
    const int* flatList;
    std::size_t flatCount;
};

// The EQ elements the flat command sets to 0, in order, as the console runs them (element 26,
// the last band's low-pass switch, comes twice in the eight-band list).
constexpr int kMatrixFlat[] = {5, 6, 10, 14, 18, 22};
// Shared by the mix and stereo rows and by the flat command of the PEQ racks, so a change here
// reaches all three.
constexpr int kMixFlat[] = {5, 6, 25, 26, 10, 14, 18, 22, 26, 30, 34, 38, 42};

// The values index kFamilies, so they have to stay in step with the order of its rows.
enum TFamily { kMix = 0, kMatrix = 1, kStereo = 2 };

// The rows are filled by position and nearly every field is an int, so two swapped entries would
// still compile. Keep each row in the order of the fields of TOutputFamily.
const TOutputFamily kFamilies[3] = {
    {M::kMixPair, M::kMixCompLink, M::kMixCompPair, M::kMixComp, M::kMixEQLink, M::kMixEQ, M::kMixFader,
     M::kSetupCueMix, M::kBackupMixFader, M::kSetupTrackingRecallMix, M::kBackupTrackingMixFader, M::kMixOn,
     M::kBackupActiveMixOn, M::kMixDCA, kLinkMixDynamics, kLinkMixEQ, kMixFlat, std::size(kMixFlat)},
    {M::kMatrixPair, M::kMatrixCompLink, M::kMatrixCompPair, M::kMatrixComp, M::kMatrixEQLink, M::kMatrixEQ,
     M::kMatrixFader, M::kSetupCueMatrix, M::kBackupMatrixFader, M::kSetupTrackingRecallMatrix,
     M::kBackupTrackingMatrixFader, M::kMatrixOn, M::kBackupActiveMatrixOn, M::kMatrixDCA,
     kLinkMatrixDynamics, kLinkMatrixEQ, kMatrixFlat, std::size(kMatrixFlat)},
    {M::kStereoPair, M::kStereoCompLink, M::kStereoCompPair, M::kStereoComp, M::kStereoEQLink, M::kStereoEQ,
     M::kStereoFader, M::kSetupCueStereo, M::kBackupStereoFader, M::kSetupTrackingRecallStereo,
     M::kBackupTrackingStereoFader, M::kStereoOn, M::kBackupActiveStereoOn, M::kStereoDCA,
     kLinkStereoDynamics, kLinkStereoEQ, kMixFlat, std::size(kMixFlat)},
};

// Any value but 0 in the pair module counts as on.
bool paired(CElement** e, int pairModule, int channel) {
    return readValue(e, pairModule, channel, 0) != 0;
}

// Partners are the even channel and the odd one after it, so flipping the lowest bit finds either
// from the other: 4 gives 5 and 5 gives 4. This does not look at the pair switch; callers decide
// whether the partner should follow.
void toPartner(CElement** e, const TParamRef* ref, std::uint32_t mask) {
    writeAndMark(e, ref->module, ref->channel ^ 1, ref->element, ref->value, mask);
}

// Comp link and EQ link rows: the channel joins the group, and so does its partner while the
// given pair switch is on; then the partner takes the same link number.
bool joinGroupWithPartner(CElement** e, TParamRef* ref, int clientMask, int linkKind, int pairSwitch) {
    const std::uint32_t mask = maskOf(clientMask);
    const TLinkGroupDesc& desc = gLinkGroupTable[linkKind];
    joinLinkGroup(e, ref, mask, desc);
    // The partner joins with a copy of the change that differs only in its channel, so ref itself
    // stays as the caller passed it.
    if (paired(e, pairSwitch, ref->channel)) {
        TParamRef partner = *ref;
        partner.channel ^= 1;
        joinLinkGroup(e, &partner, mask, desc);
    }
    // This comes after both joins, so neither join finds the partner already carrying the new link
    // number because of this copy.
    copyToPartnerIfLinked(e, ref, mask, pairSwitch, 0);
    return true;
}

// Goes by the pair switch of the dynamics, as that is what decides whether the partner shares
// them.
bool compLinkChange(CElement** e, TParamRef* ref, int clientMask, const TOutputFamily& f) {
    return joinGroupWithPartner(e, ref, clientMask, f.dynamicsLink, f.compPair);
}

// The EQ has no pair switch of its own in the family row, so the pairing of the whole strip
// decides here.
bool eqLinkChange(CElement** e, TParamRef* ref, int clientMask, const TOutputFamily& f) {
    return joinGroupWithPartner(e, ref, clientMask, f.eqLinkKind, f.pair);
}

// Pairing the dynamics copies link and dynamics to the partner through its own rules.
bool compPairChange(CElement** e, TParamRef* ref, int clientMask, const TOutputFamily& f) {
    const std::uint32_t mask = maskOf(clientMask);
    // Only switching on copies, and the channel whose switch was written is the source. Switching
    // off leaves the partner with the settings it has.
    if (ref->value == 1) {
        copyModuleChannel(e, f.compLink, ref->channel, ref->channel ^ 1, mask);
        copyModuleChannel(e, f.comp, ref->channel, ref->channel ^ 1, mask);
    }
    // The partner's switch is written after the copies, so both channels show the same pair state
    // whichever of the two was operated.
    toPartner(e, ref, mask);
    return true;
}

// Carries an edit of the dynamics on to the link group or the partner.
bool compChange(CElement** e, TParamRef* ref, int clientMask, const TOutputFamily& f) {
    const std::uint32_t mask = maskOf(clientMask);
    if (ref->element == P::kMixComp::kCompLink)
        toPartner(e, ref, mask);
    // Runs for the link element too, after the partner has had its copy of it.
    linkOrPair(e, ref, mask, gLinkGroupTable[f.dynamicsLink], f.compPair, 0);
    return true;
}

// The flat command of an EQ: every element of the list set to 0 and carried on as an edit of it
// would be; the command itself is never stored (the write reports -4).
bool eqChange(CElement** e, TParamRef* ref, int clientMask, const TOutputFamily& f) {
    const std::uint32_t mask = maskOf(clientMask);
    const TLinkGroupDesc& desc = gLinkGroupTable[f.eqLinkKind];
    // The element number comes from the mix EQ but is compared for all three families, so the flat
    // command needs the same number in each EQ module.
    if (ref->element != P::kMixEQ::kEQFlat) {
        linkOrPair(e, ref, mask, desc, f.pair, 0);
        return true;
    }
    // Holds for the whole loop and ends when the function returns, so it covers the writes to this
    // channel as well as those linkOrPair makes.
    ScopedUnlockedSilentWritesSwitch outside(e, false);
    for (std::size_t i = 0; i < f.flatCount; i++) {
        // linkOrPair takes a change, not a bare element, so each flattened element is dressed up
        // as an edit to 0. Changing ref instead would alter the command the caller still holds.
        TParamRef target{ref->module, ref->channel, f.flatList[i], 0};
        writeAndMark(e, ref->module, ref->channel, target.element, 0, mask);
        linkOrPair(e, &target, mask, desc, f.pair, 0);
    }
    return false;
}

// DCA assignments of the three output families, counted per DCA into kDCAAssignOut.
bool dcaChange(CElement** e, TParamRef* ref, int clientMask, int family) {
    const std::uint32_t mask = maskOf(clientMask);
    const TOutputFamily& f = kFamilies[family];
    // The partner is written before the counting below, which reads it from memory and would
    // otherwise count its old assignment.
    if (paired(e, f.pair, ref->channel))
        toPartner(e, ref, mask);
    const int dcas = channelCount(e, M::kDCAAssignNum);
    // An assignment is a bit field with bit d standing for DCA d. A value of 5 (binary 101)
    // therefore adds one to the counts of DCA 0 and DCA 2. Eight bits are looked at even if the
    // module has more channels.
    for (int d = 0; d < dcas && d < 8; d++) {
        int count = 0;
        for (const TOutputFamily& other : kFamilies) {
            const int channels = channelCount(e, other.dca);
            for (int c = 0; c < channels; c++) {
                // The channel being changed still has its old value in memory, so the new one is
                // taken from ref. The row is recognised by its address, so f must stay a reference
                // into kFamilies and not become a copy.
                const bool written = &other == &f && c == ref->channel;
                const int assign = written ? ref->value : readValue(e, other.dca, c, P::kMixDCA::kDCAAssign);
                if ((assign >> d) & 1)
                    count++;
            }
        }
        writeAndMark(e, M::kDCAAssignNum, d, P::kDCAAssignNum::kDCAAssignOut, count, mask);
    }
    // updateAllActiveOn is not given the new assignment, so it has to be in memory before that
    // call.
    writeAndMark(e, ref->module, ref->channel, ref->element, ref->value, mask);
    updateAllActiveOn(e, mask);
    return true;
}

// Two follow-ups share the pair switch: one deals with the cue and the backup fader, the other
// with the tracking recall offset and its own backup fader.
bool faderChange(CElement** e, TParamRef* ref, int clientMask, const TOutputFamily& f) {
    faderFollowUp(e, ref, maskOf(clientMask), f.pair, f.cue, f.backupFader);
    trackingRecallOffset(e, ref, maskOf(clientMask), f.pair, f.tracking, f.trackingFader);
    return true;
}

// On switches, mute safes and mute groups: the paired partner follows; both active-on states
// are kept current.
bool switchChange(CElement** e, TParamRef* ref, int clientMask, const TOutputFamily& f) {
    const std::uint32_t mask = maskOf(clientMask);
    // The partner's switch is stored before its active-on state is refreshed, the same order as
    // for the channel itself below.
    if (paired(e, f.pair, ref->channel)) {
        toPartner(e, ref, mask);
        updateActiveOn(e, f.on, f.activeOn, ref->channel ^ 1, mask);
    }
    // The caller stores the value only after this returns, while updateActiveOn gets just module
    // numbers and a channel. Without this write it would work from the old switch.
    writeAndMark(e, ref->module, ref->channel, ref->element, ref->value, mask);
    updateActiveOn(e, f.on, f.activeOn, ref->channel, mask);
    return true;
}

// For parameters whose only rule is that a paired partner takes the same value.
bool pairCopy(CElement** e, TParamRef* ref, int clientMask, const TOutputFamily& f) {
    copyToPartnerIfLinked(e, ref, maskOf(clientMask), f.pair, 0);
    return true;
}

} // namespace

bool matrixCompLinkChange(CElement** e, TParamRef* ref, int m) {
    return compLinkChange(e, ref, m, kFamilies[kMatrix]);
}
bool matrixCompPairChange(CElement** e, TParamRef* ref, int m) {
    return compPairChange(e, ref, m, kFamilies[kMatrix]);
}
bool matrixCompChange(CElement** e, TParamRef* ref, int m) {
    return compChange(e, ref, m, kFamilies[kMatrix]);
}
bool matrixDcaChange(CElement** e, TParamRef* ref, int m) {
    return dcaChange(e, ref, m, kMatrix);
}
bool matrixEqLinkChange(CElement** e, TParamRef* ref, int m) {
    return eqLinkChange(e, ref, m, kFamilies[kMatrix]);
}
bool matrixEqChange(CElement** e, TParamRef* ref, int m) {
    return eqChange(e, ref, m, kFamilies[kMatrix]);
}
bool matrixFaderChange(CElement** e, TParamRef* ref, int m) {
    return faderChange(e, ref, m, kFamilies[kMatrix]);
}
bool matrixGroupChange(CElement** e, TParamRef* ref, int m) {
    return switchChange(e, ref, m, kFamilies[kMatrix]);
}
bool matrixOnChange(CElement** e, TParamRef* ref, int m) {
    return switchChange(e, ref, m, kFamilies[kMatrix]);
}
bool matrixPairCopyChange(CElement** e, TParamRef* ref, int m) {
    return pairCopy(e, ref, m, kFamilies[kMatrix]);
}

bool mixCompLinkChange(CElement** e, TParamRef* ref, int m) {
    return compLinkChange(e, ref, m, kFamilies[kMix]);
}
bool mixCompPairChange(CElement** e, TParamRef* ref, int m) {
    return compPairChange(e, ref, m, kFamilies[kMix]);
}
bool mixCompChange(CElement** e, TParamRef* ref, int m) {
    return compChange(e, ref, m, kFamilies[kMix]);
}
bool mixDcaChange(CElement** e, TParamRef* ref, int m) {
    return dcaChange(e, ref, m, kMix);
}
bool mixEqLinkChange(CElement** e, TParamRef* ref, int m) {
    return eqLinkChange(e, ref, m, kFamilies[kMix]);
}
bool mixEqChange(CElement** e, TParamRef* ref, int m) {
    return eqChange(e, ref, m, kFamilies[kMix]);
}
bool mixFaderChange(CElement** e, TParamRef* ref, int m) {
    return faderChange(e, ref, m, kFamilies[kMix]);
}
bool mixGroupChange(CElement** e, TParamRef* ref, int m) {
    return switchChange(e, ref, m, kFamilies[kMix]);
}
bool mixOnChange(CElement** e, TParamRef* ref, int m) {
    return switchChange(e, ref, m, kFamilies[kMix]);
}
bool mixPairCopyChange(CElement** e, TParamRef* ref, int m) {
    return pairCopy(e, ref, m, kFamilies[kMix]);
}

bool stereoCompLinkChange(CElement** e, TParamRef* ref, int m) {
    return compLinkChange(e, ref, m, kFamilies[kStereo]);
}
bool stereoCompPairChange(CElement** e, TParamRef* ref, int m) {
    return compPairChange(e, ref, m, kFamilies[kStereo]);
}
bool stereoCompChange(CElement** e, TParamRef* ref, int m) {
    return compChange(e, ref, m, kFamilies[kStereo]);
}
bool stereoDcaChange(CElement** e, TParamRef* ref, int m) {
    return dcaChange(e, ref, m, kStereo);
}
bool stereoEqLinkChange(CElement** e, TParamRef* ref, int m) {
    return eqLinkChange(e, ref, m, kFamilies[kStereo]);
}
bool stereoEqChange(CElement** e, TParamRef* ref, int m) {
    return eqChange(e, ref, m, kFamilies[kStereo]);
}
bool stereoFaderChange(CElement** e, TParamRef* ref, int m) {
    return faderChange(e, ref, m, kFamilies[kStereo]);
}
bool stereoGroupChange(CElement** e, TParamRef* ref, int m) {
    return switchChange(e, ref, m, kFamilies[kStereo]);
}
bool stereoOnChange(CElement** e, TParamRef* ref, int m) {
    return switchChange(e, ref, m, kFamilies[kStereo]);
}
bool stereoPairCopyChange(CElement** e, TParamRef* ref, int m) {
    return pairCopy(e, ref, m, kFamilies[kStereo]);
}

// The indicator is picked by its number and handed on with the mix pair module.
bool mixLcrChange(CElement** e, TParamRef* ref, int clientMask) {
    constexpr int kMixLcrIndicator = 1;
    lcrChange(e, ref, maskOf(clientMask), M::kMixPair, kMixLcrIndicator);
    return true;
}

// Nothing follows from a name; returning true just lets it be stored.
bool mixNameChange(CElement**, TParamRef*, int) {
    return true;
}

bool stereoNameChange(CElement**, TParamRef*, int) {
    return true;
}

// Passes the pair switches of the sending mixes, not those of the matrices.
bool mixToMatrixLevelChange(CElement** e, TParamRef* ref, int clientMask) {
    copyToMatrixPair(e, ref, maskOf(clientMask), M::kMixPair);
    return true;
}

bool stereoToMatrixLevelChange(CElement** e, TParamRef* ref, int clientMask) {
    copyToMatrixPair(e, ref, maskOf(clientMask), M::kStereoPair);
    return true;
}

bool matrixIsolateChange(CElement** e, TParamRef* ref, int m) {
    return pairCopy(e, ref, m, kFamilies[kMatrix]);
}
bool mixIsolateChange(CElement** e, TParamRef* ref, int m) {
    return pairCopy(e, ref, m, kFamilies[kMix]);
}
bool stereoIsolateChange(CElement** e, TParamRef* ref, int m) {
    return pairCopy(e, ref, m, kFamilies[kStereo]);
}

// Racks have link groups but no pairs, so edits are copied with copyToLinkGroup and no pair switch
// is read.
bool peqChange(CElement** e, TParamRef* ref, int clientMask) {
    const std::uint32_t mask = maskOf(clientMask);
    const TLinkGroupDesc& desc = gLinkGroupTable[kLinkPEQRack];
    if (ref->element != P::kPEQ::kEQFlat) {
        copyToLinkGroup(e, ref, mask, desc);
        return true;
    }
    // As in eqChange, the setting stays in force until the function returns and covers the copies
    // to the group.
    ScopedUnlockedSilentWritesSwitch outside(e, false);
    for (int element : kMixFlat) {
        // A separate change per element, so ref keeps the flat command while the group receives an
        // ordinary edit to 0.
        TParamRef target{ref->module, ref->channel, element, 0};
        writeAndMark(e, ref->module, ref->channel, element, 0, mask);
        copyToLinkGroup(e, &target, mask, desc);
    }
    return false;
}

bool pairChange(CElement** e, TParamRef* ref, int clientMask) {
    const std::uint32_t mask = maskOf(clientMask);
    const int c = ref->channel;
    const int p = c ^ 1;
    const int module = ref->module;
    // Unpairing centres nothing on the input side: only the mix, matrix and stereo pair modules
    // set a balance module here.
    if (ref->element == 0 && ref->value == 0) {
        int balance = 0;
        if (module == M::kMatrixPair) {
            balance = M::kMatrixBalance;
        } else if (module == M::kStereoPair) {
            balance = M::kStereoBalance;
        } else if (module == M::kMixPair) {
            balance = M::kMixBalance;
            // The pan of every input towards this mix pair.
            const int inputs = channelCount(e, M::kInputToMixPan);
            // There is one pan per pair of mixes, so both partners lead to the same element: mixes
            // 4 and 5 both give 2.
            for (int i = 0; i < inputs; i++)
                writeAndMark(e, M::kInputToMixPan, i, c / 2, 0, mask);
        }
        if (balance != 0)
            for (int ch : {c, p})
                writeAndMark(e, balance, ch, 0, 0, mask);
    }
    // The partner always takes the same value, so the two switches of a pair agree.
    writeAndMark(e, module, p, ref->element, ref->value, mask);
    // Dynamics pairing does not outlive the pairing of the channels. Its switches are cleared on
    // both channels directly, as the partner's would otherwise stay on.
    if (ref->value == 0) {
        // 0 stands for no output dynamics module, which is the case for input pairs; they clear
        // their gate and comp switches in the loop below.
        int compPair = 0;
        if (module == M::kInputPair) {
            for (int ch : {c, p}) {
                writeAndMark(e, M::kInputGatePair, ch, 0, 0, mask);
                writeAndMark(e, M::kInputCompPair, ch, 0, 0, mask);
            }
        } else if (module == M::kMixPair) {
            compPair = M::kMixCompPair;
        } else if (module == M::kMatrixPair) {
            compPair = M::kMatrixCompPair;
        } else if (module == M::kStereoPair) {
            compPair = M::kStereoCompPair;
        }
        if (compPair != 0)
            for (int ch : {c, p})
                writeAndMark(e, compPair, ch, 0, 0, mask);
    }
    return true;
}

} // namespace NSRules

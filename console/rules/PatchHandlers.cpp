/*
 * Carries a change of one patch source, effect, GEQ or converter element through to the other
 * values that must follow it. A handler gets the pending write in ref and reads the module for the
 * old value, so it has to run before the new one is stored; some handlers store ref themselves,
 * others only adjust it or write its dependents. The patch handlers undo the old assignment, make
 * the new one through runAndSet, clear the other side's source and update the backup modules. The
 * cascade fixups come last.
 */
#include "console/rules/PatchHandlers.h"

#include "console/libraries/CLibraryBase.h"
#include "console/rules/ChannelState.h"
#include "console/rules/EditChecks.h"
#include "console/rules/LinkGroups.h"
#include "console/rules/RuleFrame.h"

namespace NSRules {

namespace {

// The other side's module of a pair of input-patch and output-patch source modules.
int otherSide(int moduleNumber, int inModule, int outModule) {
    return moduleNumber == inModule ? outModule : inModule;
}

// A follow-up with the target's own side effects: its rule runs, then the value is stored.
void runAndSet(CElement** e, int moduleNumber, int channel, int value, std::uint32_t mask) {
    // The handlers here find the old value by reading the module, so storing first would leave the
    // old patch point or link group unfound.
    runRuleOf(e, moduleNumber, channel, 0, value, mask);
    writeAndMark(e, moduleNumber, channel, 0, value, mask);
}

// Where GEQ source s is inserted: the insert-patch point and the insert switch.
struct TGeqInsert {
    int patchModule, patchChannel, switchModule, switchChannel;
};
// Output inserts form one run of patch points but three switch modules, so the two channels can
// differ: source 83 gives output insert point 26 and matrix insert switch 2. For 0 and for sources
// above 95 it returns false and leaves out untouched.
bool geqInsertOf(int s, TGeqInsert* out) {
    if (within(s, 1, 56))
        *out = {M::kPatchInInsertInput, s - 1, M::kInputInsert, s - 1};
    else if (within(s, 57, 80))
        *out = {M::kPatchOutInsertInput, s - 57, M::kMixInsert, s - 57};
    else if (within(s, 81, 88))
        *out = {M::kPatchOutInsertInput, s - 57, M::kMatrixInsert, s - 81};
    else if (within(s, 89, 92))
        *out = {M::kPatchOutInsertInput, s - 57, M::kStereoInsert, s - 89};
    else if (within(s, 93, 95))
        *out = {M::kPatchMonitorInsertInput, s - 93, M::kSetupMonitorInsert, s - 93};
    else
        return false;
    return true;
}

// The other side's value of a source is cleared; an already clear one is sent again.
void clearOtherSide(CElement** e, const TParamRef* ref, int other, std::uint32_t mask) {
    if (readValue(e, other, ref->channel, ref->element) != 0)
        writeAndMark(e, other, ref->channel, ref->element, 0, mask);
    else if (CElement* m = module(e, other))
        m->markDirty(ref->channel, ref->element, mask);
}

void markDirty(CElement** e, const TParamRef* ref, int element, std::uint32_t mask) {
    if (CElement* m = module(e, ref->module))
        m->markDirty(ref->channel, element, mask);
}

// Effect parameters whose display depends on another one of the same unit: a change of `from`
// marks `to` dirty under the listed effect types.
struct TEffectDependency {
    int types[3];
    int from, to;
};
// Parameter numbers count from 1 and unused type slots hold -1. A row works in one direction, so a
// mutual dependency takes two rows: under type 10 a change of parameter 3 marks 4, and a change of
// 4 marks 3.
const TEffectDependency kEffectDependencies[] = {
    {{7, 9, 10}, 1, 2},   {{7, 9, 10}, 2, 1},   {{10, -1, -1}, 3, 4},   {{10, -1, -1}, 4, 3},
    {{10, -1, -1}, 5, 6}, {{10, -1, -1}, 6, 5}, {{10, -1, -1}, 7, 8},   {{10, -1, -1}, 8, 7},
    {{21, -1, -1}, 2, 3}, {{21, -1, -1}, 3, 2}, {{39, 41, -1}, 6, 7},   {{39, 41, -1}, 7, 6},
    {{41, -1, -1}, 8, 9}, {{41, -1, -1}, 9, 8}, {{41, -1, -1}, 10, 11}, {{41, -1, -1}, 11, 10},
};

const TLinkGroupDesc& geqGroup() {
    return gLinkGroupTable[kLinkGEQRack];
}

// The value of one GEQ element goes to the GEQ and every GEQ of its enabled link group.
void setGeqAndGroup(CElement** e, int channel, int element, int value, std::uint32_t mask) {
    writeAndMark(e, M::kGEQ, channel, element, value, mask);
    const TParamRef target{M::kGEQ, channel, element, value};
    copyToLinkGroup(e, &target, mask, geqGroup());
}

} // namespace

// The channel counts from 0: code 70 gives input insert channel 5. On false neither output is
// touched, so callers must test the result.
bool splitEffectDestination(int code, int* channel, int* moduleNumber) {
    if (within(code, 1, 64))
        *moduleNumber = M::kPatchInInput, *channel = code - 1;
    else if (within(code, 65, 120))
        *moduleNumber = M::kPatchInInsertInput, *channel = code - 65;
    else if (within(code, 121, 156))
        *moduleNumber = M::kPatchOutInsertInput, *channel = code - 121;
    else if (within(code, 157, 159))
        *moduleNumber = M::kPatchMonitorInsertInput, *channel = code - 157;
    else
        return false;
    return true;
}

// Keeps the two gains of a gang at a constant distance. The partner moves by the same step within
// its own range, and the step that is left then applies to the edited gain too. The partner is
// written here, while the edited gain is only handed back in ref->value.
bool hx716Change(CElement** e, TParamRef* ref, int clientMask) {
    namespace H = P::kHX716;
    const std::uint32_t mask = maskOf(clientMask);
    if (entryRecallActive(e, kLibHeadAmp))
        return true;
    if (ref->element == H::kHX716Type) {
        roundHx716Gains(e, ref, mask);
        return true;
    }
    if (!within(ref->element, H::kHX716Gain1, H::kHX716Gain8))
        return true;
    const int k = ref->element - H::kHX716Gain1; // 0..7
    if (readValue(e, M::kHX716, ref->channel, H::kHX716GainGang12 + k / 2) == 0)
        return true;
    const int partnerElement = H::kHX716Gain1 + (k ^ 1);
    const int current = readValue(e, M::kHX716, ref->channel, ref->element);
    const int p = readValue(e, M::kHX716, ref->channel, partnerElement);
    // With a partner maximum of 60, an edit from 10 to 20 while the partner stands at 55 asks for
    // 65 and is limited to 60. The delta is 5, so the edited gain becomes 15 and the partner 60.
    const int delta = clampTo(p + ref->value - current, minimumOf(e, M::kHX716, partnerElement, ref->channel),
                              maximumOf(e, M::kHX716, partnerElement, ref->channel)) -
                      p;
    ref->value = current + delta;
    writeAndMark(e, M::kHX716, ref->channel, partnerElement, p + delta, mask);
    return true;
}

// Moves one effect output to a new destination: its old points are cleared, any other output with
// the same destination loses it, and the new point gets this output's source code. For unit 2,
// output 1 that code is 121 + 4 + 1 = 126.
bool effectDestinationChange(CElement** e, TParamRef* ref, int clientMask) {
    const std::uint32_t mask = maskOf(clientMask);
    const int own = effectOutputSource(ref->channel, ref->element);
    const int old = readValue(e, ref->module, ref->channel, ref->element);
    int channel = 0, destination = 0;
    // Only the points that still hold this output are cleared: a point since patched to another
    // source keeps it.
    if (old != 0 && splitEffectDestination(old, &channel, &destination)) {
        for (int m : {int(M::kPatchInInput), int(M::kPatchInInsertInput), int(M::kPatchOutInsertInput),
                      int(M::kPatchMonitorInsertInput)}) {
            // The lock is asked once with channel 0, and the answer counts for the whole module: a
            // locked one keeps its points even where they hold this output.
            const TParamRef probe{m, 0, 0, 0};
            const bool inputSide = m == M::kPatchInInput || m == M::kPatchInInsertInput;
            if ((inputSide ? checkInPatchLock(e, &probe) : checkOutPatchLock(e, &probe)) == kCheckLocked)
                continue;
            const int channels = channelCount(e, m);
            for (int c = 0; c < channels; c++)
                if (readValue(e, m, c, 0) == own)
                    runAndSet(e, m, c, 0, mask);
        }
    }
    if (ref->value != 0) {
        const int units = channelCount(e, ref->module);
        for (int u = 0; u < units; u++)
            for (int o = 0; o < 2; o++)
                if (!(u == ref->channel && o == ref->element) &&
                    readValue(e, ref->module, u, o) == ref->value)
                    writeAndMark(e, ref->module, u, o, 0, mask);
        if (splitEffectDestination(ref->value, &channel, &destination))
            runAndSet(e, destination, channel, own, mask);
    }
    writeAndMark(e, ref->module, ref->channel, ref->element, ref->value, mask);
    rerunCascadeFixups(e);
    return true;
}

bool twoTrackSourceChange(CElement** e, TParamRef* ref, int clientMask) {
    const std::uint32_t mask = maskOf(clientMask);
    writeAndMark(e, ref->module, ref->channel, ref->element, ref->value, mask);
    if (!sceneRecallWithPatchLinks(e))
        writeAndMark(e, otherSide(ref->module, M::kPatchInD2trSrc, M::kPatchOutD2trSrc), ref->channel,
                     ref->element, 0, mask);
    rerunCascadeFixups(e);
    return true;
}

bool effectSourceChange(CElement** e, TParamRef* ref, int clientMask) {
    const std::uint32_t mask = maskOf(clientMask);
    const int other = otherSide(ref->module, M::kPatchInEffectSrc, M::kPatchOutEffectSrc);
    // The backup follows a nonzero source at once, but a 0 only when the other side is clear too.
    // The other side must be read here, before it is cleared below.
    if (ref->value != 0 || readValue(e, other, ref->channel, ref->element) == 0)
        writeAndMark(e, M::kBackupEffectSrc, ref->channel, ref->element, ref->value, mask);
    writeAndMark(e, ref->module, ref->channel, ref->element, ref->value, mask);
    if (!sceneRecallWithPatchLinks(e))
        writeAndMark(e, other, ref->channel, ref->element, 0, mask);
    rerunCascadeFixups(e);
    return true;
}

// Moves GEQ g from its old insert to the new one. The old insert is found from the value still in
// the module, so the store comes near the end. The rules run in between for patch points and
// switches may change GEQ sources again, which the nesting count covers.
bool geqSourceChange(CElement** e, TParamRef* ref, int clientMask) {
    const std::uint32_t mask = maskOf(clientMask);
    const int g = ref->channel;
    const int other = otherSide(ref->module, M::kPatchInGEQSrc, M::kPatchOutGEQSrc);
    const bool patchRecall = patchLibraryRecalling(e);
    // This refers to the shared counter, and the increment needs its decrement at the end, so no
    // return may be put in between.
    int& nesting = geqNestingCount(e);
    nesting++;
    TGeqInsert at{};
    if (geqInsertOf(readValue(e, ref->module, g, ref->element), &at)) {
        runAndSet(e, at.patchModule, at.patchChannel, 0, mask);
        // While a patch library is recalled only the patch point changes; the insert switch keeps
        // its state, here and for the new insert below.
        if (!patchRecall)
            runAndSet(e, at.switchModule, at.switchChannel, 0, mask);
    }
    if (ref->value != 0) {
        const int racks = channelCount(e, M::kBackupGEQSrc);
        for (int r = 0; r < racks; r++)
            if (readValue(e, M::kBackupGEQSrc, r, 0) == ref->value) {
                writeAndMark(e, M::kBackupGEQSrc, r, 0, 0, mask);
                break;
            }
    }
    if (!sceneRecallWithPatchLinks(e))
        clearOtherSide(e, ref, other, mask);
    if (geqInsertOf(ref->value, &at)) {
        runAndSet(e, at.patchModule, at.patchChannel, geqInsertSource(g), mask);
        if (!patchRecall)
            runAndSet(e, at.switchModule, at.switchChannel, 1, mask);
    }
    // Outside a patch-linked scene recall the other side is already clear by now, so a 0 reaches
    // the backup too. During one, a source still held there keeps the 0 out.
    if (ref->value != 0 || readValue(e, other, g, ref->element) == 0)
        writeAndMark(e, M::kBackupGEQSrc, g, 0, ref->value, mask);
    writeAndMark(e, ref->module, g, ref->element, ref->value, mask);
    if (--nesting == 0)
        rerunCascadeFixups(e);
    return true;
}

// With no module or no memory the callers share a static counter, so they can count up and down
// without testing for null.
int& geqNestingCount(CElement** e) {
    static int unbuilt = 0;
    CElement* any = anyModule(e);
    return any != nullptr && any->memory() != nullptr ? any->memory()->geqNestingCount() : unbuilt;
}

bool effectChange(CElement** e, TParamRef* ref, int clientMask) {
    namespace F = P::kEffect;
    const std::uint32_t mask = maskOf(clientMask);
    if (within(ref->element, F::kTitle1, F::kTitle4)) {
        for (int w = F::kTitle1; w <= F::kTitle4; w++)
            if (w != ref->element)
                markDirty(e, ref, w, mask);
        return true;
    }
    constexpr int kParams = 32;
    if (ref->element == F::kEffectType) {
        for (int p = F::kEffectParam1; p < F::kEffectParam1 + kParams; p++) {
            const int max = maximumOf(e, ref->module, p, ref->channel);
            if (readValue(e, ref->module, ref->channel, p) > max)
                writeAndMark(e, ref->module, ref->channel, p, max, mask);
        }
        return true;
    }
    const int n = ref->element - F::kEffectParam1 + 1;
    if (!within(n, 1, kParams))
        return true;
    const int type = readValue(e, ref->module, ref->channel, F::kEffectType);
    for (const TEffectDependency& d : kEffectDependencies)
        if (d.from == n && (d.types[0] == type || d.types[1] == type || d.types[2] == type))
            markDirty(e, ref, F::kEffectParam1 + d.to - 1, mask);
    return true;
}

// The link is read from the GEQ module, while the value goes to the neighbour in ref->module:
// channel 4 writes to 5 and 5 to 4.
bool geqPeqChange(CElement** e, TParamRef* ref, int clientMask) {
    if (readValue(e, M::kGEQ, ref->channel, P::kGEQ::kGEQLink) != 0)
        writeAndMark(e, ref->module, ref->channel ^ 1, ref->element, ref->value, maskOf(clientMask));
    return true;
}

bool geqChange(CElement** e, TParamRef* ref, int clientMask) {
    namespace Q = P::kGEQ;
    const std::uint32_t mask = maskOf(clientMask);
    constexpr int kGains = 31;
    switch (ref->element) {
    case Q::kGEQLink:
        if (ref->value != 0) {
            joinLinkGroup(e, ref, mask, gLinkGroupTable[kLinkPEQRack]);
            joinLinkGroup(e, ref, mask, geqGroup());
        } else {
            const int old = readValue(e, M::kGEQ, ref->channel, Q::kGEQLink);
            const int racks = channelCount(e, M::kGEQ);
            // Unlinking one rack dissolves its group, as each other rack with the same old number
            // is set to 0 too. An old value of 0 means no group, and the loop does not start.
            for (int r = 0; r < racks && old != 0; r++)
                if (r != ref->channel && readValue(e, M::kGEQ, r, Q::kGEQLink) == old)
                    writeAndMark(e, M::kGEQ, r, Q::kGEQLink, 0, mask);
        }
        return true;
    case Q::kGEQFlat: {
        ScopedUnlockedSilentWritesSwitch outside(e, false);
        for (int g = Q::kGEQGain1; g < Q::kGEQGain1 + kGains; g++)
            setGeqAndGroup(e, ref->channel, g, 0, mask);
        return false;
    }
    case Q::kGEQLimitType: {
        copyToLinkGroup(e, ref, mask, geqGroup());
        // Gain limits in 0.1 dB by limit type; 0 and any other type keep the full range.
        const int limit = ref->value == 1 ? 120 : ref->value == 2 ? 60 : ref->value == 3 ? 240 : 150;
        // Type 2 limits a gain of 90 to 60. Type 3 allows no boost, so 50 becomes 0 while -200
        // stays.
        const int lo = -limit, hi = ref->value == 3 ? 0 : limit;
        for (int g = Q::kGEQGain1; g < Q::kGEQGain1 + kGains; g++) {
            // Only this rack's gains are looked at; one that is out of range is limited and copied
            // to the whole group, the rest are not written.
            const int gain = readValue(e, M::kGEQ, ref->channel, g);
            if (gain != clampTo(gain, lo, hi))
                setGeqAndGroup(e, ref->channel, g, clampTo(gain, lo, hi), mask);
        }
        return true;
    }
    default:
        copyToLinkGroup(e, ref, mask, geqGroup());
        return true;
    }
}

} // namespace NSRules

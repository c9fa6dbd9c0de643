/*
 * Applies the rules behind a cue change: which kind of cue is active, which cues are put aside or
 * brought back, which partners follow and which indicators light. cueChange is the central path:
 * it applies last-cue mode, lets updateCueState move cue groups to or from a four-entry stack,
 * runs the pair and select follow-ups, stores the cue and refreshes active-on states and
 * indicators. The key-in, effect and external handlers wrap cueChange and clear rival source cues
 * around it. gCueModuleTable ties each cue module to its pair switches, stack copy and kind. The
 * last handlers cover monitor and talkback settings.
 */
#include "console/rules/CueHandlers.h"

#include "console/rules/ChannelState.h"
#include "console/rules/LinkGroups.h"
#include "console/rules/RuleFrame.h"

namespace NSRules {

// A pair module of -1 means channels without partners. A stack module of -1 means the cues cannot
// be put aside: stepCueGroup drops them instead. Key-in cues pair through the gate pair switches,
// not the input pair switches. The kind also serves as a rank, since updateCueStack compares kinds
// by number.
const TCueModuleRow gCueModuleTable[kCueModuleRows] = {
    {M::kSetupCueInput, M::kInputPair, M::kSetupCueStackInput, kCueKindInputs},
    {M::kSetupCueDCA, -1, M::kSetupCueStackDCA, kCueKindDCAs},
    {M::kSetupCueMix, M::kMixPair, M::kSetupCueStackMix, kCueKindOutputs},
    {M::kSetupCueMatrix, M::kMatrixPair, M::kSetupCueStackMatrix, kCueKindOutputs},
    {M::kSetupCueStereo, M::kStereoPair, M::kSetupCueStackStereo, kCueKindOutputs},
    {M::kSetupCueKeyIn, M::kInputGatePair, -1, kCueKindSources},
    {M::kSetupCueEffect, -1, -1, kCueKindSources},
    {M::kSetupCueExternal, -1, -1, kCueKindSources},
};

namespace {

namespace C = P::kSetupCue;
namespace D = P::kSetupDIOCascade;

// Writes of cue groups and the stack leave out the clients that follow the cue keys alone.
constexpr std::uint32_t kCueKeyClients = 64;
// The console's cue indicators (kBackupIndicator channels).
constexpr int kFirstCueIndicator = 2, kLastCueIndicator = 9;

int cueSetup(CElement** e, int element) {
    return readValue(e, M::kSetupCue, 0, element);
}

void setActiveKind(CElement** e, int kind, std::uint32_t mask) {
    writeAndMark(e, M::kSetupCue, 0, C::kCueActive, kind, mask);
}

bool cascadeOn(CElement** e) {
    return readValue(e, M::kSetupDIOCascade, 0, D::kDIOCascadeOn) == 1;
}

// Looks at the cascade type alone, so it can be true while cascadeOn is false. The cue handlers
// reach it only in that case, because they return early when the cascade is on.
bool cascadeLinked(CElement** e) {
    return readValue(e, M::kSetupDIOCascade, 0, D::kDIOCascadeType) >= 2;
}

// Whether channel's pair switch is on in the live image; channels beyond the strips (the last
// four of a cue module) never follow a pair.
bool pairedInImage(CElement** e, int pairModule, int channel) {
    const CElement* pair = module(e, pairModule);
    return pair != nullptr && channel < pair->channelCount() && pair->readImage(channel, 0, false) != 0;
}

// A negative lastChannel means the scan runs to the end of the module.
bool anyCueOn(CElement** e, int cueModule, int firstChannel = 0, int lastChannel = -1) {
    const int last = lastChannel >= 0 ? lastChannel : channelCount(e, cueModule) - 1;
    for (int c = firstChannel; c <= last; c++)
        if (readValue(e, cueModule, c, 0) == 1)
            return true;
    return false;
}

void setEveryCue(CElement** e, int cueModule, int value, std::uint32_t mask) {
    const int channels = channelCount(e, cueModule);
    for (int c = 0; c < channels; c++)
        writeAndMark(e, cueModule, c, 0, value, mask);
}

// Unlike setEveryCue, this writes only where a cue reads 1, so channels already off are not
// marked.
void clearCuesThatAreOn(CElement** e, int cueModule, std::uint32_t mask) {
    const int channels = channelCount(e, cueModule);
    for (int c = 0; c < channels; c++)
        if (readValue(e, cueModule, c, 0) == 1)
            writeAndMark(e, cueModule, c, 0, 0, mask);
}

void writeStackEntry(CElement** e, int entry, int value) {
    writeAndMark(e, M::kSetupCueStack, entry, 0, value, 0);
}

// A fader's (or DCA fader's) cue with the fader above 0 is released when its kind comes back.
struct TFaderCue {
    int cueModule, faderModule, kind;
};
// No row has the source kind, so releaseFaderCues does nothing when source cues come back.
const TFaderCue kFaderCues[] = {
    {M::kSetupCueDCA, M::kDCAFader, kCueKindDCAs},
    {M::kSetupCueMix, M::kMixFader, kCueKindOutputs},
    {M::kSetupCueMatrix, M::kMatrixFader, kCueKindOutputs},
    {M::kSetupCueStereo, M::kStereoFader, kCueKindOutputs},
    {M::kSetupCueInput, M::kInputFader, kCueKindInputs},
};

void releaseFaderCues(CElement** e, int kind, std::uint32_t mask) {
    for (const TFaderCue& f : kFaderCues) {
        if (f.kind != kind)
            continue;
        // The bound is the number of faders, so cue channels without a fader are not touched.
        const int channels = channelCount(e, f.faderModule);
        for (int c = 0; c < channels; c++) {
            if (readValue(e, f.faderModule, c, 0) == 0 || readValue(e, f.cueModule, c, 0) != 1)
                continue;
            // The cue reads 0 before its rule runs: a kind that comes back inside that rule then
            // finds it released and does not release it again.
            writeAndMark(e, f.cueModule, c, 0, 0, mask);
            runRuleOf(e, f.cueModule, c, 0, 0, mask);
            // The cue key clients are named explicitly here, so the release is marked for them
            // even if the caller's mask leaves them out.
            if (CElement* cue = module(e, f.cueModule))
                cue->markDirty(c, 0, kCueKeyClients);
        }
    }
}

// A pair cued on one side only is completed: the partner is cued as well.
void completePairs(CElement** e, int kind, std::uint32_t mask) {
    for (const TCueModuleRow& row : gCueModuleTable) {
        if (row.kind != kind || row.pairModule < 0)
            continue;
        const int strips = channelCount(e, row.pairModule);
        for (int c = 0; c < strips; c++) {
            // The scan works from whichever side is cued: with only 5 of pair 4/5 on, channel 4 is
            // passed over and then cued when the loop reaches 5.
            const int partner = c ^ 1;
            if (!pairedInImage(e, row.pairModule, c) || readValue(e, row.cueModule, c, 0) != 1 ||
                readValue(e, row.cueModule, partner, 0) != 0)
                continue;
            runRuleOf(e, row.cueModule, partner, 0, 1, mask);
            writeAndMark(e, row.cueModule, partner, 0, 1, mask);
            // The higher partner has just been handled, so the loop steps over it.
            if (partner > c)
                c++;
        }
    }
}

// Per cue module: the first selected-channel number of its strips for the select link (-1: the
// module has no strips to select) and its indicator while its kind is active.
struct TCueFace {
    int cueModule, firstSelected, indicator;
};
// Selected-channel numbers run on from module to module, so matrix cue 3 selects channel 91.
// Indicators have to stay within kFirstCueIndicator and kLastCueIndicator, because
// updateCueIndicators switches off only that range before it lights new ones.
const TCueFace kCueFaces[] = {
    {M::kSetupCueInput, 0, 2},   {M::kSetupCueMix, 64, 3},      {M::kSetupCueMatrix, 88, 4},
    {M::kSetupCueStereo, 96, 5}, {M::kSetupCueDCA, -1, 6},      {M::kSetupCueKeyIn, -1, 7},
    {M::kSetupCueEffect, -1, 8}, {M::kSetupCueExternal, -1, 9},
};

const TCueFace* cueFace(int cueModule) {
    for (const TCueFace& f : kCueFaces)
        if (f.cueModule == cueModule)
            return &f;
    return nullptr;
}

// The result is -1 for an unknown module as well as for one without strips, so callers test for a
// negative number.
int selectedChannelOf(int cueModule, int channel) {
    const TCueFace* f = cueFace(cueModule);
    return f != nullptr && f->firstSelected >= 0 ? f->firstSelected + channel : -1;
}

int indicatorOf(int cueModule) {
    const TCueFace* f = cueFace(cueModule);
    return f != nullptr ? f->indicator : -1;
}

} // namespace

const TCueModuleRow* cueModuleRow(int moduleNumber) {
    for (const TCueModuleRow& row : gCueModuleTable)
        if (row.cueModule == moduleNumber)
            return &row;
    return nullptr;
}

// In last-cue mode the cues of all cue modules go off, except the written one and its paired
// partner. The partner takes the written value, so a pair goes on and off together.
void applyLastCueMode(CElement** e, const TParamRef* ref, std::uint32_t mask) {
    if (cueSetup(e, C::kCueLast) != 1)
        return;
    for (const TCueModuleRow& row : gCueModuleTable) {
        const int channels = channelCount(e, row.cueModule);
        const bool written = row.cueModule == ref->module;
        const int partner = ref->channel ^ 1;
        const bool partnerFollows = written && row.pairModule >= 0 &&
                                    pairedInImage(e, row.pairModule, ref->channel) &&
                                    partner < channelCount(e, row.pairModule);
        for (int j = 0; j < channels; j++) {
            // The written channel is left to cueChange, which stores it near its end.
            if (written && j == ref->channel)
                continue;
            const int value = (partnerFollows && j == partner) ? ref->value : 0;
            writeAndMark(e, row.cueModule, j, 0, value, mask);
        }
    }
}

void applyCueSelectLink(CElement** e, const TParamRef* ref, std::uint32_t mask) {
    const TCueModuleRow* row = cueModuleRow(ref->module);
    const int selected = selectedChannelOf(ref->module, ref->channel);
    // A cue channel past the pair switches has neither a strip to select nor a partner, so it ends
    // here.
    if (row == nullptr || selected < 0 || row->pairModule < 0 ||
        ref->channel >= channelCount(e, row->pairModule))
        return;
    // Selecting needs a cue going on and the link setting; the copy to the partner at the end
    // happens in either case.
    if (ref->value == 1 && cueSetup(e, C::kCueSelLink) == 1) {
        checkedWrite(e, M::kBackupKeySelect, 0, P::kBackupKeySelect::kKeySelectSelCh, selected, mask);
        // With the link on, cueing an input drops the key-in cue of the same input: cueing input 5
        // switches off key-in cue 5.
        if (ref->module == M::kSetupCueInput && readValue(e, M::kSetupCueKeyIn, ref->channel, 0) == 1)
            checkedWrite(e, M::kSetupCueKeyIn, ref->channel, 0, 0, mask);
    }
    copyToPartnerIfPaired(e, ref, mask, row->pairModule, 0);
}

namespace {

enum class CueGroupStep { Save, Restore, Clear };

// Every cue of a kind saved to its stack copy, restored from it, or cleared with its copy; a cue
// without a stack copy is cleared in every case.
void stepCueGroup(CElement** e, int kind, CueGroupStep step, std::uint32_t clientMask) {
    // Callers may pass whatever the active cell or the stack holds; a value that is no real kind
    // changes nothing.
    if (kind <= kCueKindNone || kind > kCueKindOutputs)
        return;
    const std::uint32_t mask = clientMask & ~kCueKeyClients;
    ScopedUnlockedSilentWritesSwitch internal(e, true);
    for (const TCueModuleRow& row : gCueModuleTable) {
        if (row.kind != kind)
            continue;
        const int channels = channelCount(e, row.cueModule);
        for (int j = 0; j < channels; j++) {
            // Starting at 0 means Save and Clear both leave the live cue off, and only Restore can
            // bring one back. A cue at 1 becomes copy 1 and cue 0 on Save, then copy 0 and cue 1
            // on Restore.
            int cue = 0;
            if (row.stackModule >= 0) {
                if (step == CueGroupStep::Save)
                    writeAndMark(e, row.stackModule, j, 0, readValue(e, row.cueModule, j, 0), mask);
                else if (step == CueGroupStep::Restore)
                    cue = readValue(e, row.stackModule, j, 0);
                // Comes after the Restore read above, which would otherwise find the copy already
                // cleared.
                if (step != CueGroupStep::Save)
                    writeAndMark(e, row.stackModule, j, 0, 0, mask);
            }
            writeAndMark(e, row.cueModule, j, 0, cue, mask);
        }
    }
}

} // namespace

void moveCueGroup(CElement** e, int kind, bool restore, std::uint32_t clientMask) {
    stepCueGroup(e, kind, restore ? CueGroupStep::Restore : CueGroupStep::Save, clientMask);
}

void clearCueGroup(CElement** e, int kind, std::uint32_t clientMask) {
    stepCueGroup(e, kind, CueGroupStep::Clear, clientMask);
}

void pushCueStack(CElement** e) {
    // Works from the bottom up so that each entry is read before it is overwritten. With 2 active
    // and entries 3, 4, 0, 0 the stack becomes 2, 3, 4, 0. A value in the last entry drops out.
    for (int entry = 3; entry >= 1; entry--)
        writeStackEntry(e, entry, readValue(e, M::kSetupCueStack, entry - 1, 0));
    writeStackEntry(e, 0, cueSetup(e, C::kCueActive));
}

int popCueStack(CElement** e) {
    // The top is read before the entries above it move, as the first store below replaces it.
    const int top = readValue(e, M::kSetupCueStack, 0, 0);
    for (int entry = 0; entry <= 2; entry++)
        writeStackEntry(e, entry, readValue(e, M::kSetupCueStack, entry + 1, 0));
    return top;
}

void clearCueStack(CElement** e) {
    for (int entry = 0; entry <= 3; entry++)
        writeStackEntry(e, entry, 0);
}

// Decides what a cue going on or off does to the active kind. The result is 1 when the active kind
// was put aside, -1 when the last cue of the kind went off and the stack supplied the next kind,
// and 0 otherwise. In last-cue mode the stack is not used and only the active kind changes.
int updateCueStack(CElement** e, const TParamRef* ref, int kind, std::uint32_t mask) {
    const int active = cueSetup(e, C::kCueActive);
    const bool lastCue = cueSetup(e, C::kCueLast) != 0;
    if (ref->value != 0) {
        int result = 0;
        if (!lastCue) {
            // A lower-numbered kind interrupts a higher one: the active cues are saved and their
            // kind is pushed, to come back when the new kind ends.
            if (kind < active) {
                moveCueGroup(e, active, false, mask);
                pushCueStack(e);
                result = 1;
            } else if (active < kind) {
                // A higher-numbered kind replaces the active one for good, so the old cues are
                // cleared and not saved.
                clearCueGroup(e, active, mask);
                // Kinds the new one replaces leave the stack with their saved cues.
                for (int i = 0; i < 3; i++) {
                    // With 1 active, entries 2, 3, 4 and kind 3 going on, 2 is popped and cleared
                    // and the loop goes on. Then 3 is popped and cleared and the loop ends,
                    // leaving 4 on top. A kind found on the stack thus starts afresh with the
                    // newly written cue.
                    const int top = readValue(e, M::kSetupCueStack, 0, 0);
                    if (kind >= top) {
                        popCueStack(e);
                        clearCueGroup(e, top, mask);
                    }
                    if (!(top < kind))
                        break;
                }
            }
        }
        setActiveKind(e, kind, mask);
        return result;
    }
    // Switched off: does another cue of the kind remain? A pair counts once (its odd channel).
    int cued = 0;
    for (const TCueModuleRow& row : gCueModuleTable) {
        if (row.kind != kind)
            continue;
        const int channels = channelCount(e, row.cueModule);
        for (int j = 0; j < channels; j++) {
            // The written channel counts as on whatever the store holds, so a total of 1 means
            // that no other cue is left.
            const bool on =
                (row.cueModule == ref->module && j == ref->channel) || readValue(e, row.cueModule, j, 0) == 1;
            if (!on)
                continue;
            // When 4 of a paired 4/5 goes off, 4 is passed over and 5 counts. The total is 1 and
            // not 2, so the pair is treated as the last cue.
            if (row.pairModule >= 0 && (j & 1) == 0 && pairedInImage(e, row.pairModule, j))
                continue;
            cued++;
        }
    }
    if (cued >= 2)
        return 0;
    // Last-cue mode puts nothing aside, so there is no kind to resume and the caller gets 0, not
    // -1.
    if (lastCue) {
        setActiveKind(e, kCueKindNone, mask);
        return 0;
    }
    const int resumed = popCueStack(e);
    // Cues are saved only when a lower kind interrupts a higher one, so a restore makes sense only
    // for a kind above the one that just ended.
    if (active < resumed)
        moveCueGroup(e, resumed, true, mask);
    setActiveKind(e, resumed, mask);
    return -1;
}

int updateCueState(CElement** e, const TParamRef* ref, std::uint32_t mask) {
    const TCueModuleRow* row = cueModuleRow(ref->module);
    if (row == nullptr)
        return 0;
    const int r = updateCueStack(e, ref, row->kind, mask);
    // Only a kind resumed from the stack needs the steps below, as its faders and pair switches
    // could have changed while it was put aside.
    if (r != -1)
        return r;
    const CElement* dcaFader = module(e, M::kDCAFader);
    if ((dcaFader != nullptr && dcaFader->previewActive()) || cueSetup(e, C::kCueLast) != 0)
        return -1;
    // Read again because updateCueStack has just changed it to the resumed kind.
    const int active = cueSetup(e, C::kCueActive);
    // Releasing comes before completePairs, so that a partner is not cued on account of a cue that
    // is about to be dropped.
    if (cueSetup(e, C::kFaderCueRelease) != 0)
        releaseFaderCues(e, active, mask);
    completePairs(e, active, mask);
    return -1;
}

void updateCueIndicators(CElement** e, const TParamRef* ref, std::uint32_t mask) {
    // All cue indicators go off first, so none of an earlier kind stays lit. Each call also runs
    // the indicator's rule.
    for (int i = kFirstCueIndicator; i <= kLastCueIndicator; i++)
        setIndicator(e, i, 0, mask);
    const bool on = ref->value != 0;
    const auto light = [&](int indicator) { setIndicator(e, indicator, 1, mask); };
    const auto lightModule = [&](int cueModule) {
        if (anyCueOn(e, cueModule))
            light(indicatorOf(cueModule));
    };
    switch (cueSetup(e, C::kCueActive)) {
    case kCueKindInputs:
        if (on || anyCueOn(e, M::kSetupCueInput))
            light(2);
        break;
    case kCueKindSources:
        if (on) {
            // The written module lights its own indicator. The range test passes only the source
            // modules, whose indicators are 7 to 9.
            if (const int i = indicatorOf(ref->module); i >= 7)
                light(i);
        } else {
            for (int m : {int(M::kSetupCueKeyIn), int(M::kSetupCueEffect), int(M::kSetupCueExternal)})
                lightModule(m);
        }
        break;
    case kCueKindDCAs:
        if (on) {
            light(6);
        } else {
            // After a switch-off only DCA cues 0 to 7 can keep the indicator lit; channels from 8
            // up are not read.
            if (anyCueOn(e, M::kSetupCueDCA, 0, 7))
                light(6);
            // Without a cascade link, global solo keeps the DCA indicator lit even when no DCA cue
            // remains.
            if (!cascadeLinked(e) && readValue(e, M::kBackupSolo, 0, P::kBackupSolo::kSoloGlobal) != 0)
                light(6);
        }
        break;
    case kCueKindOutputs:
        if (on) {
            // Indicators 3 to 5 belong to the mix, matrix and stereo cues, so a module of another
            // kind lights nothing here.
            if (const int i = indicatorOf(ref->module); i >= 3 && i <= 5)
                light(i);
        } else {
            for (int m : {int(M::kSetupCueMix), int(M::kSetupCueMatrix), int(M::kSetupCueStereo)})
                lightModule(m);
        }
        break;
    default:
        break;
    }
}

void resetAllCues(CElement** e, std::uint32_t mask) {
    for (const TCueModuleRow& row : gCueModuleTable)
        setEveryCue(e, row.cueModule, 0, mask);
    clearCueStack(e);
    setActiveKind(e, kCueKindNone, mask);
    // Comes after the cues, the stack and the active kind are cleared, so the states are derived
    // from the finished reset.
    updateAllActiveOn(e, mask);
    for (int i = kFirstCueIndicator; i <= kLastCueIndicator; i++)
        checkedWrite(e, M::kBackupIndicator, i, 0, 0, mask);
}

bool cueChange(CElement** e, TParamRef* ref, int clientMask) {
    const std::uint32_t mask = maskOf(clientMask);
    // With the cascade on, the change is accepted without any follow-up in this handler.
    if (cascadeOn(e))
        return true;
    // Last-cue mode runs first, so the stack logic already finds the other cues cleared.
    applyLastCueMode(e, ref, mask);
    updateCueState(e, ref, mask);
    // DCA cue channels 8 to 11 are marked for the cue key clients in addition to the normal store
    // below.
    if (ref->module == M::kSetupCueDCA && within(ref->channel, 8, 11)) {
        if (CElement* m = module(e, ref->module))
            m->markDirty(ref->channel, ref->element, kCueKeyClients);
    } else if (ref->module == M::kSetupCueKeyIn) {
        // Key-in cues have no strips to select, so they take only the copy to the gate partner.
        copyToPartnerIfPaired(e, ref, mask, M::kInputGatePair, 0);
    } else if (selectedChannelOf(ref->module, 0) >= 0) {
        applyCueSelectLink(e, ref, mask);
    }
    // The store follows the steps above because they can clear the written cue, for example when
    // its kind is popped from the stack. It precedes the indicator update, which reads the stored
    // cues after a switch-off.
    writeAndMark(e, ref->module, ref->channel, ref->element, ref->value, mask);
    updateAllActiveOn(e, mask);
    updateCueIndicators(e, ref, mask);
    return true;
}

namespace {

// The key-in, effect and external cues exclude each other and, mostly, cues of their own module.
struct TSourceCue {
    int module;
    int otherA, otherB;
    // A cue of the own module that stays when the written one goes on.
    bool (*keeps)(CElement** e, const TParamRef* ref, int channel);
    // The own module's cues are cleared before the common cue rule runs (else after it).
    bool clearFirst;
    // The cue switched on when a cascade links this console.
    int cascadeChannel;
};

void clearOwnCues(CElement** e, const TParamRef* ref, const TSourceCue& kind, std::uint32_t mask) {
    const int channels = channelCount(e, kind.module);
    for (int c = 0; c < channels; c++)
        if (!kind.keeps(e, ref, c))
            writeAndMark(e, kind.module, c, 0, 0, mask);
}

// Wraps cueChange for the three source modules. The change goes through the common rule first or
// after the own module is cleared, depending on clearFirst; the two rival modules are cleared
// afterwards.
bool sourceCueChange(CElement** e, TParamRef* ref, int clientMask, const TSourceCue& kind) {
    const std::uint32_t mask = maskOf(clientMask);
    if (cascadeOn(e))
        return true;
    if (ref->value != 0 && kind.clearFirst)
        clearOwnCues(e, ref, kind, mask);
    cueChange(e, ref, clientMask);
    if (ref->value == 0) {
        // Switching off one source cue also switches off the others of its module, so none is left
        // on behind it.
        clearCuesThatAreOn(e, kind.module, mask);
        return true;
    }
    if (!kind.clearFirst)
        clearOwnCues(e, ref, kind, mask);
    setEveryCue(e, kind.otherA, 0, mask);
    setEveryCue(e, kind.otherB, 0, mask);
    // Has to follow the clearing of the own module, which could switch this channel off again.
    if (cascadeLinked(e))
        writeAndMark(e, kind.module, kind.cascadeChannel, 0, 1, mask);
    return true;
}

bool keyInKeeps(CElement** e, const TParamRef* ref, int c) {
    constexpr int kInputs = 64;
    // Channels from 64 up have no partner, and the limit is tested before the pair switch is read.
    // With input 10 written and its gate pair on, both 10 and 11 stay.
    return c == ref->channel ||
           (c < kInputs && c == (ref->channel ^ 1) && readValue(e, M::kInputGatePair, ref->channel, 0) != 0);
}

// The external cue 0 stays; the written one gets its value back from the final store.
bool externalKeeps(CElement**, const TParamRef*, int c) {
    return c == 0;
}

bool effectKeeps(CElement**, const TParamRef* ref, int c) {
    return c == ref->channel;
}

} // namespace

bool keyInCueChange(CElement** e, TParamRef* ref, int clientMask) {
    // The cascade channel 64 is the first one past the inputs that keyInKeeps treats as pairs.
    static const TSourceCue kKeyIn{
        M::kSetupCueKeyIn, M::kSetupCueEffect, M::kSetupCueExternal, keyInKeeps, false, 64};
    return sourceCueChange(e, ref, clientMask, kKeyIn);
}

bool externalCueChange(CElement** e, TParamRef* ref, int clientMask) {
    static const TSourceCue kExternal{
        M::kSetupCueExternal, M::kSetupCueKeyIn, M::kSetupCueEffect, externalKeeps, false, 1};
    return sourceCueChange(e, ref, clientMask, kExternal);
}

bool effectCueChange(CElement** e, TParamRef* ref, int clientMask) {
    // With clearFirst set, earlier effect cues are off before cueChange refreshes the active-on
    // states and indicators.
    static const TSourceCue kEffect{
        M::kSetupCueEffect, M::kSetupCueKeyIn, M::kSetupCueExternal, effectKeeps, true, 8};
    return sourceCueChange(e, ref, clientMask, kEffect);
}

bool cueSetupChange(CElement** e, TParamRef* ref, int clientMask) {
    // These settings change how cues behave; last-cue mode, for one, bypasses the stack. A change
    // in either direction therefore drops all cues, so none made under the old setting lives on.
    if (ref->element == C::kSoloOn || ref->element == C::kCueLast || ref->element == C::kFaderCueRelease)
        resetAllCues(e, maskOf(clientMask));
    return true;
}

bool useCueChange(CElement** e, TParamRef* ref, int clientMask) {
    namespace U = P::kBackupUseCue;
    const std::uint32_t mask = maskOf(clientMask);
    // The group is 1 for mute, 2 for DCA and 0 for neither. Any other element, or a switch going
    // off, gives 0.
    int group = 0;
    if (ref->element == U::kUseCueMute)
        group = ref->value != 0 ? 1 : 0;
    else if (ref->element == U::kUseCueDCA && ref->value != 0)
        group = 2;
    writeAndMark(e, M::kBackupKeySelect, 0, P::kBackupKeySelect::kKeySelectMuteDCAGroup, group, mask);
    // Only a switch going on clears the others. The loop relies on the elements from kUseCueDCA to
    // kUseCueOutComp being numbered consecutively.
    if (ref->value != 0)
        for (int el = U::kUseCueDCA; el <= U::kUseCueOutComp; el++)
            if (el != ref->element)
                writeAndMark(e, ref->module, ref->channel, el, 0, mask);
    return true;
}

// Keeps one delay setting across all monitor and cue outputs by copying the written element to
// each channel of both modules.
bool monitorDelayChange(CElement** e, TParamRef* ref, int clientMask) {
    const std::uint32_t mask = maskOf(clientMask);
    for (int m : {int(M::kSetupMonitorDelay), int(M::kSetupCueDelay)}) {
        const CElement* target = module(e, m);
        // An element that one of the modules does not have is passed over there.
        if (target == nullptr || ref->element >= target->paramCount())
            continue;
        for (int c = 0; c < target->channelCount(); c++)
            if (!(m == ref->module && c == ref->channel))
                writeAndMark(e, m, c, ref->element, ref->value, mask);
    }
    return true;
}

bool monitorSelectChange(CElement** e, TParamRef* ref, int clientMask) {
    namespace S = P::kSetupMonitor;
    const std::uint32_t mask = maskOf(clientMask);
    switch (ref->element) {
    case S::kMonitorStereoA:
    case S::kMonitorStereoB:
    case S::kMonitorStereoLCR:
        // Only a selection going on clears the other two; switching one off can leave none
        // selected.
        if (ref->value == 1)
            for (int el = S::kMonitorStereoA; el <= S::kMonitorStereoLCR; el++)
                if (el != ref->element)
                    writeAndMark(e, ref->module, ref->channel, el, 0, mask);
        break;
    case S::kMonitorDefineAssignL:
    case S::kMonitorDefineAssignR: {
        // chosen: the define-assign sources 1-12 and 13-16 never share the two sides: a new
        // value of one range clears the other side when it holds a value of the other range.
        const int other =
            ref->element == S::kMonitorDefineAssignL ? S::kMonitorDefineAssignR : S::kMonitorDefineAssignL;
        const int held = readValue(e, ref->module, ref->channel, other);
        constexpr int kLastLow = 12;
        // With 14 held on one side, writing 5 to the other clears the 14, while a held 7 would
        // stay. Writing 0 is in neither range and clears nothing.
        const bool clash = (within(ref->value, 1, kLastLow) && held > kLastLow) ||
                           (ref->value > kLastLow && within(held, 1, kLastLow));
        if (clash)
            writeAndMark(e, ref->module, ref->channel, other, 0, mask);
        break;
    }
    default:
        break;
    }
    return true;
}

bool talkbackChange(CElement** e, TParamRef* ref, int clientMask) {
    namespace T = P::kSetupTalkback;
    const std::uint32_t mask = maskOf(clientMask);
    // A change of this setting in either direction switches talkback and its dimmer off, so
    // neither stays on from the previous mode.
    if (ref->element == T::kTalkbackNeverLatch) {
        writeAndMark(e, ref->module, ref->channel, T::kTalkbackOn, 0, mask);
        writeAndMark(e, M::kSetupTalkbackDimmer, 0, P::kSetupTalkbackDimmer::kTalkbackDimmerOn, 0, mask);
    } else if (ref->element == T::kTalkbackOn && cascadeLinked(e)) {
        // With a cascade link the dimmer switch in channel 0 follows talkback both on and off.
        writeAndMark(e, M::kSetupTalkbackDimmer, 0, P::kSetupTalkbackDimmer::kTalkbackDimmerOn, ref->value,
                     mask);
    }
    return true;
}

bool talkbackDimmerChange(CElement** e, TParamRef* ref, int clientMask) {
    const std::uint32_t mask = maskOf(clientMask);
    // Channel 0 is the combined switch of channels 1 to 4. A write to channel 0 itself has no
    // follow-up here, so the combined value does not feed back.
    if (!within(ref->channel, 1, 4))
        return true;
    if (ref->value != 0) {
        writeAndMark(e, ref->module, 0, ref->element, 1, mask);
        return true;
    }
    // The written channel is going off but may still be stored as on, so it is skipped. With 2
    // going off while 3 is on, channel 0 stays on.
    for (int c = 1; c <= 4; c++)
        if (c != ref->channel && readValue(e, ref->module, c, ref->element) != 0)
            return true;
    writeAndMark(e, ref->module, 0, ref->element, 0, mask);
    return true;
}

} // namespace NSRules

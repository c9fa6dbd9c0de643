/*
 * Keeps the state of the control panel consistent when a key selection, display page, layer
 * shortcut, DCA assign set or exclusivity command is written. A handler runs before the new value
 * is stored, so ref holds the new value and memory the old one. It adds follow-up writes and
 * returns true to have the change stored. Follow-ups through setKey only store a key, so related
 * keys can set each other without looping; where a key's rule must run as well, it is called by
 * name. The selection, shortcut and preview helpers share the key-select module.
 */
#include "console/rules/PanelHandlers.h"

#include "console/libraries/CLibraryBase.h"
#include "console/model/CMixerMemory.h"
#include "console/model/MemoryEvents.h"
#include "console/rules/RuleFrame.h"

namespace NSRules {

namespace {

namespace K = P::kBackupKeySelect;

// The memory is reached through whichever module is present; with none there is no memory and the
// result is null, which the callers have to check.
CMixerMemory* memoryOf(CElement** e) {
    const CElement* any = anyModule(e);
    return any != nullptr ? any->memory() : nullptr;
}

void storeSelected(CElement** e, int kind, int channel, std::uint32_t mask) {
    if (CMixerMemory* memory = memoryOf(e))
        memory->storeSelectedChannel(kind, channel, mask);
}

// Without a memory this gives 0, which is also an ordinary channel number, so the result cannot be
// used to detect that case.
int selectedOf(CElement** e, int kind) {
    const CMixerMemory* memory = memoryOf(e);
    return memory != nullptr ? memory->selectedChannel(kind) : 0;
}

int keyValue(CElement** e, int element) {
    return readValue(e, M::kBackupKeySelect, 0, element);
}

// Stores a key and marks it for the clients in the mask. The rule of that key is not started from
// here, so anything that should follow has to be written by the caller.
void setKey(CElement** e, int element, int value, std::uint32_t mask) {
    writeAndMark(e, M::kBackupKeySelect, 0, element, value, mask);
}

// ---- display pages

constexpr std::uint32_t kPageEFFA = pageCode('E', 'F', 'F', 'A');
// The page codes have to stay compile-time constants, because lcdPageChange uses them as case
// labels.
constexpr std::uint32_t kPageEFFL = pageCode('E', 'F', 'F', 'L');
constexpr std::uint32_t kPageEFFP = pageCode('E', 'F', 'F', 'P');
constexpr std::uint32_t kPageGEQP = pageCode('G', 'E', 'Q', 'P');
constexpr std::uint32_t kPageIGRC = pageCode('I', 'G', 'R', 'C');
constexpr std::uint32_t kPageIGRD = pageCode('I', 'G', 'R', 'D');
constexpr std::uint32_t kPageIGRE = pageCode('I', 'G', 'R', 'E');
constexpr std::uint32_t kPageIGRM = pageCode('I', 'G', 'R', 'M');
constexpr std::uint32_t kPageIGTP = pageCode('I', 'G', 'T', 'P');
constexpr std::uint32_t kPageMDGP = pageCode('M', 'D', 'G', 'P');
constexpr std::uint32_t kPageMDME = pageCode('M', 'D', 'M', 'E');
constexpr std::uint32_t kPageMDRM = pageCode('M', 'D', 'R', 'M');
constexpr std::uint32_t kPageOGRC = pageCode('O', 'G', 'R', 'C');
constexpr std::uint32_t kPageOGRD = pageCode('O', 'G', 'R', 'D');
constexpr std::uint32_t kPageOGRE = pageCode('O', 'G', 'R', 'E');
constexpr std::uint32_t kPageOGRM = pageCode('O', 'G', 'R', 'M');

// The three effect pages count as one place: moving between them keeps the effect cues, and only
// leaving the group switches them off.
bool effectPage(std::uint32_t page) {
    return page == kPageEFFA || page == kPageEFFL || page == kPageEFFP;
}

void clearUseCue(CElement** e, int element, std::uint32_t mask) {
    writeAndMark(e, M::kBackupUseCue, 0, element, 0, mask);
}

// Every channel of a cue module that is on is switched off through its own rules, each after
// event 45.
void switchCuesOff(CElement** e, int cueModule, std::uint32_t mask) {
    const int channels = channelCount(e, cueModule);
    for (int c = 0; c < channels; c++) {
        if (readValue(e, cueModule, c, 0) != 1)
            continue;
        // The change is announced first and written second. checkedWrite is used so that the cue's
        // own rules take part, which a plain writeAndMark would leave out.
        const TParamRef off{cueModule, c, 0, 0};
        notifyRuleChange(e, &off, mask);
        checkedWrite(e, cueModule, c, 0, 0, mask);
    }
}

// Ends the learning of all four controls of a remote channel, whichever of them was active.
void clearRemoteLearn(CElement** e, int channel, std::uint32_t mask) {
    namespace R = P::kSetupRemote;
    for (int element : {int(R::kSetupRemoteOnLearn), int(R::kSetupRemoteFdLearn),
                        int(R::kSetupRemoteEncOnLearn), int(R::kSetupRemoteEncLearn)})
        writeAndMark(e, M::kSetupRemote, channel, element, 0, mask);
}

// ---- layers, meters and shortcuts

// The meter-follow preference: 1 the meter layers follow the fader layers, 2 inverted, else the
// two meter layers follow each other.
int meterFollow(CElement** e) {
    // Read afresh at every use, so a new preference counts from the next layer change on.
    return readValue(e, M::kSetupPreferenceByte, 0, P::kSetupPreferenceByte::kPreference);
}

// With preference 1 fader layer 0 gives meter layer 0; with preference 2 it gives 1, as the lowest
// bit is flipped. With any other value the fader layers leave the meters alone.
void meterFollowsFaderLayer(CElement** e, int meterElement, int layer, std::uint32_t mask) {
    const int follow = meterFollow(e);
    if (follow == 1)
        setKey(e, meterElement, layer, mask);
    else if (follow == 2)
        setKey(e, meterElement, layer ^ 1, mask);
}

// A write of the mix layer by a shortcut rule: stored, then the key-select rule runs.
void setMixLayerByShortcut(CElement** e, int layer, std::uint32_t mask) {
    // The rule run next also cancels the opposite shortcut: moving to layer 1 clears a running
    // to-mix shortcut, and moving to layer 0 a running to-matrix one.
    setKey(e, K::kKeySelectMixLayer, layer, mask);
    runRuleOf(e, M::kBackupKeySelect, 0, K::kKeySelectMixLayer, layer, mask);
}

// A layer shortcut switched on (1) moves the mix layer to `layer` when it may, and remembers that
// it did; switched off (0) it moves the layer back only when it had moved it.
void applyShortcut(CElement** e, const TParamRef* ref, std::uint32_t mask, int changedElement, bool mayStart,
                   int layer) {
    // When the shortcut may not start, changedElement stays as it is, so a later switch-off does
    // not move a layer the shortcut never touched.
    if (ref->value == 1 && mayStart) {
        setMixLayerByShortcut(e, layer, mask);
        writeAndMark(e, ref->module, ref->channel, changedElement, 1, mask);
    } else if (ref->value == 0 && readValue(e, ref->module, ref->channel, changedElement) == 1) {
        // There are two layers, so flipping the lowest bit gives the one the shortcut started
        // from: to-matrix moves 0 to 1 and back to 0.
        setMixLayerByShortcut(e, layer ^ 1, mask);
        writeAndMark(e, ref->module, ref->channel, changedElement, 0, mask);
    }
}

// Step S: a selection move cancels the layer shortcuts, restoring what they changed.
void cancelShortcuts(CElement** e, std::uint32_t mask) {
    namespace X = P::kBackupToMatrix;
    namespace Y = P::kBackupToMix;
    // Each element is written only if it is set, so an ordinary selection move with no shortcut
    // running marks nothing for the clients.
    if (readValue(e, M::kBackupToMatrix, 0, X::kToMatrixShortCut) == 1)
        writeAndMark(e, M::kBackupToMatrix, 0, X::kToMatrixShortCut, 0, mask);
    if (readValue(e, M::kBackupToMatrix, 0, X::kToMatrixLayerChanged) == 1) {
        // The to-matrix shortcut can start only from layer 0, so that is the layer to go back to.
        // The to-mix shortcut starts from layer 1 and goes back there below.
        setKey(e, K::kKeySelectMixLayer, 0, mask);
        writeAndMark(e, M::kBackupToMatrix, 0, X::kToMatrixLayerChanged, 0, mask);
    }
    if (readValue(e, M::kBackupToMix, 0, Y::kToMixShortCut) == 1)
        writeAndMark(e, M::kBackupToMix, 0, Y::kToMixShortCut, 0, mask);
    if (readValue(e, M::kBackupToMix, 0, Y::kToMixLayerChanged) == 1) {
        setKey(e, K::kKeySelectMixLayer, 1, mask);
        writeAndMark(e, M::kBackupToMix, 0, Y::kToMixLayerChanged, 0, mask);
    }
}

// ---- selection

constexpr int kInputs = 64, kMixes = 24, kMatrices = 8;
// With the counts above, the selected-channel numbers are inputs 0-63, mixes 64-87, matrices 88-95
// and stereo channels from 96.
constexpr int kFirstMix = kInputs, kFirstMatrix = kFirstMix + kMixes, kFirstStereo = kFirstMatrix + kMatrices;
// The last sixteen inputs come in pairs: 48-55 are the stereo inputs and 56-63 the effect returns.
constexpr int kFirstStereoInput = 48, kFirstEffectReturn = 56;

// A selected-channel number 0-99 as kind (0 input, 1 mix, 2 matrix, 3 stereo) and index.
void selectedChannelSplit(int channel, int* kind, int* index) {
    // The limits are tested upwards, so each branch only needs its upper end. Number 90 fails the
    // first two tests and gives kind 2, index 90 - 88 = 2. The number itself is not checked
    // against 0-99.
    if (channel < kFirstMix)
        *kind = 0, *index = channel;
    else if (channel < kFirstMatrix)
        *kind = 1, *index = channel - kFirstMix;
    else if (channel < kFirstStereo)
        *kind = 2, *index = channel - kFirstMatrix;
    else
        *kind = 3, *index = channel - kFirstStereo;
}

// Reads the stored selection, so while a new selection is pending this still answers for the old
// one.
bool outputSelected(CElement** e) {
    return keyValue(e, K::kKeySelectSelCh) >= kFirstMix;
}

// The stereo-input or effect-return key of an input channel's pair: which channel of it.
void setInputPairKey(CElement** e, int input, std::uint32_t mask) {
    // Input 51 gives pair (51 - 48) / 2 = 1 and side 1, so the second stereo-input key is set to
    // 1. Inputs below 48 have no pair key and change nothing. The key elements of each group must
    // stay consecutive for this sum.
    if (within(input, kFirstStereoInput, kFirstEffectReturn - 1))
        setKey(e, K::kKeySelectStereoIn1 + (input - kFirstStereoInput) / 2, input & 1, mask);
    else if (within(input, kFirstEffectReturn, kInputs - 1))
        setKey(e, K::kKeySelectFxRtn1 + (input - kFirstEffectReturn) / 2, input & 1, mask);
}

// Stereo channel 3 gives 3 / 2 = 1 and side 1, so the key after A is set to 1; the two keys must
// be neighbours.
void setStereoPairKey(CElement** e, int stereo, std::uint32_t mask) {
    setKey(e, K::kKeySelectStereoA + stereo / 2, stereo & 1, mask);
}

// The key-in cue follows the selected input while the key-in cue indicator is on and a key-in cue
// is active.
void followKeyInCue(CElement** e, int input, std::uint32_t mask) {
    constexpr int kKeyInCueIndicator = 7;
    if (readValue(e, M::kBackupIndicator, kKeyInCueIndicator, 0) != 1)
        return;
    // Selecting an input only moves a cue that is already in use; it never starts the first one.
    bool anyOn = false;
    for (int c = 0; c < kInputs && !anyOn; c++)
        anyOn = readValue(e, M::kSetupCueKeyIn, c, 0) != 0;
    if (!anyOn)
        return;
    // Inputs below 56 get the cue. An effect return does not, so the loop below switches off the
    // cues that are on.
    if (input < kFirstEffectReturn) {
        checkedWrite(e, M::kSetupCueKeyIn, input, 0, 1, mask);
        return;
    }
    const CElement* cues = module(e, M::kSetupCueKeyIn);
    for (int c = 0; c < kInputs; c++)
        if (cues != nullptr && cues->getValue(c, 0, false, 2) == 1)
            checkedWrite(e, M::kSetupCueKeyIn, c, 0, 0, mask);
}

// Brings the dependent keys into line with a selected-channel number. They are stored directly, so
// selectInputKey and selectOutputKey do not run in turn for the same move.
void selectChannel(CElement** e, int v, std::uint32_t mask) {
    int kind = 0, index = 0;
    selectedChannelSplit(v, &kind, &index);
    namespace X = P::kBackupMixMinus;
    switch (kind) {
    case 0:
        setKey(e, K::kKeySelectIn, index, mask);
        // The mix-minus channel moves with the input, as it does with the mix in the next case.
        writeAndMark(e, M::kBackupMixMinus, 0, X::kInputChannel, index, mask);
        setInputPairKey(e, index, mask);
        followKeyInCue(e, index, mask);
        break;
    case 1:
        setKey(e, K::kKeySelectMix, index, mask);
        writeAndMark(e, M::kBackupMixMinus, 0, X::kMixChannel, index, mask);
        // The encoder mix key follows the selected mix only while this preference is 1; otherwise
        // it keeps its own choice.
        if (readValue(e, M::kSetupPreference, 42, P::kSetupPreference::kPreference) == 1)
            setKey(e, K::kKeySelectEncMix, index, mask);
        break;
    case 2:
        setKey(e, K::kKeySelectMatrix, index, mask);
        break;
    default:
        setKey(e, K::kKeySelectStereo, index, mask);
        setStereoPairKey(e, index, mask);
        break;
    }
    // Output keys count from 0 across mixes, matrices and stereo channels, so selected channel 90
    // becomes output 26. An input leaves the output key alone, which keeps the last output
    // remembered.
    if (kind != 0)
        setKey(e, K::kKeySelectOut, v - kFirstMix, mask);
    // Stored here as well, so the new selection is already in memory when the shortcuts are
    // cancelled.
    setKey(e, K::kKeySelectSelCh, v, mask);
    cancelShortcuts(e, mask);
}

// The input key may change while an output is selected. The selection then stays on the output,
// and only the input side's keys move.
void selectInputKey(CElement** e, int v, std::uint32_t mask) {
    if (!outputSelected(e))
        setKey(e, K::kKeySelectSelCh, v, mask);
    setInputPairKey(e, v, mask);
    followKeyInCue(e, v, mask);
    cancelShortcuts(e, mask);
}

// The mirror of selectInputKey: the selection follows only if an output is selected already.
void selectOutputKey(CElement** e, int v, std::uint32_t mask) {
    // Output numbers run 0-23 for mixes, 24-31 for matrices and 32-35 for stereo channels. Output
    // 33 therefore sets the stereo key to 1. A number outside these ranges sets none of the family
    // keys.
    if (within(v, 0, kMixes - 1)) {
        setKey(e, K::kKeySelectMix, v, mask);
    } else if (within(v, kMixes, kMixes + kMatrices - 1)) {
        setKey(e, K::kKeySelectMatrix, v - kMixes, mask);
    } else if (within(v, kMixes + kMatrices, kMixes + kMatrices + 3)) {
        setKey(e, K::kKeySelectStereo, v - kMixes - kMatrices, mask);
        setStereoPairKey(e, v - kMixes - kMatrices, mask);
    }
    if (outputSelected(e))
        setKey(e, K::kKeySelectSelCh, v + kFirstMix, mask);
    cancelShortcuts(e, mask);
}

// A mix, matrix or stereo key: the output key follows, and the selected channel when an output is
// selected.
void selectFamilyKey(CElement** e, int outputNumber, std::uint32_t mask) {
    // outputNumber must already include the offset of its family: callers add 24 for a matrix and
    // 32 for a stereo channel.
    setKey(e, K::kKeySelectOut, outputNumber, mask);
    if (outputSelected(e))
        setKey(e, K::kKeySelectSelCh, outputNumber + kFirstMix, mask);
    cancelShortcuts(e, mask);
}

// ---- DCA assign sets

// The stereo-input / effect-return assignment of a DCA assign set; the layer it selects, or -1.
int applyStinFxrtnAssign(CElement** e, int v, std::uint32_t mask) {
    // Values 1 and 2 take over the channel selected under kind 0 and give layer 0 or 1.
    if (v == 1 || v == 2) {
        storeSelected(e, 2, selectedOf(e, 0), mask);
        return (v - 1) & 1;
    }
    // Values 3 to 8 name three channels with two layers each: 6 gives channel (6 - 3) / 2 = 1 and
    // layer 3 & 1 = 1.
    if (within(v, 3, 8)) {
        storeSelected(e, 2, (v - 3) / 2, mask);
        return (v - 3) & 1;
    }
    // 0 and values above 8 choose nothing, and the callers then leave the layer as it is.
    return -1;
}

// -1 in a set means no assignment, so the current one is kept.
void copyAssignToCurrent(CElement** e, int element, int v, std::uint32_t mask) {
    if (v != -1)
        writeAndMark(e, M::kSetupDCAAssignCurrent, 0, element, v, mask);
}

// Recalls a whole assign set, numbered from 0. Entries left empty do not touch the panel, so a set
// can hold just some of the assignments.
void applyDcaAssignSet(CElement** e, int set, std::uint32_t mask) {
    namespace D = P::kSetupDCAAssign;
    for (int element = D::kDCAAssign1; element <= D::kDCAAssign8; element++)
        copyAssignToCurrent(e, element, readValue(e, M::kSetupDCAAssign, set, element), mask);
    // Machines are stored counting from 1, with 0 for none, hence the subtraction.
    const int machine = readValue(e, M::kSetupDCAAssign, set, D::kMachineAssign);
    if (machine != 0)
        storeSelected(e, 1, machine - 1, mask);
    const int input = readValue(e, M::kSetupDCAAssign, set, D::kInputChAssign);
    if (input != 0) {
        setKey(e, K::kKeySelectInLayer, input - 1, mask);
        // setKey does not run the rule of the layer key, so the meter layer has to be brought
        // along here; the same goes for the right one below.
        meterFollowsFaderLayer(e, K::kKeySelectLeftMeterLayer, input - 1, mask);
    }
    const int layer =
        applyStinFxrtnAssign(e, readValue(e, M::kSetupDCAAssign, set, D::kStinFxrtnAssign), mask);
    if (layer >= 0) {
        setKey(e, K::kKeySelectStLayer, layer, mask);
        meterFollowsFaderLayer(e, K::kKeySelectRightMeterLayer, layer, mask);
    }
}

// ---- preview

// The scene preview starts: a fresh preview copy of every module that keeps one, nothing of it
// dirty, and the backup fader and pan copies taken from it.
void startPreview(CElement** e, std::uint32_t mask) {
    // These flags record what happens to scenes during the preview. They start cleared because
    // endPreview reads two of them to settle the undo status.
    if (CLibraryBase* scene = library(e, kLibScene)) {
        scene->setStoredFlag(false);
        scene->setStoreUndoneFlag(false);
        scene->setEditedFlag(false);
    }
    for (int m = 0; m < CMixerMemory::kModuleCount; m++) {
        CElement* el = module(e, m);
        // Only the preview's own dirty sets start empty: a module without a preview copy keeps
        // the marks of values not yet sent.
        if (el != nullptr && el->copyLiveToPreview() == kErrNone)
            el->clearAllDirty(kClientAll);
    }
    static const int kBackups[][2] = {{M::kInputFader, M::kBackupInputFader},
                                      {M::kMixFader, M::kBackupMixFader},
                                      {M::kMatrixFader, M::kBackupMatrixFader},
                                      {M::kStereoFader, M::kBackupStereoFader},
                                      {M::kDCAFader, M::kBackupDCAFader}};
    // The preview copy is read with readRaw and a last argument of 1, here and in endPreview. A
    // module that is absent ends its loop at once.
    for (const auto& b : kBackups) {
        const CElement* fader = module(e, b[0]);
        for (int c = 0; fader != nullptr && c < fader->channelCount(); c++)
            writeAndMark(e, b[1], c, 0, fader->readRaw(c, 0, 1), mask);
    }
    if (const CElement* pan = module(e, M::kInputPan))
        for (int c = 0; c < pan->channelCount(); c++)
            writeAndMark(e, M::kBackupInputPan, c, P::kBackupInputPan::kChannelPan,
                         pan->readRaw(c, P::kInputPan::kChannelPan, 1), mask);
}

// The scene preview ends: every value that differs from the live memory is sent and observed
// again, and the scene library's bookkeeping done in the preview is carried into the live memory.
void endPreview(CElement** e, std::uint32_t mask) {
    namespace L = P::kBackupLibrary;
    // The differences are marked for all clients, not just those in the mask, since every one of
    // them saw the preview values.
    for (int m = 0; m < CMixerMemory::kModuleCount; m++)
        if (CElement* el = module(e, m))
            el->markPreviewDifferences(kClientAll);
    const CElement* state = module(e, M::kBackupLibrary);
    if (state == nullptr)
        return;
    // Reads one element of the library state as the preview left it, whatever the live memory
    // holds.
    const auto preview = [state](int element) { return state->readRaw(0, element, 1); };
    // The current scene becomes the last one the preview worked with: kLibNow is taken from
    // kLibLast, not from its own preview value.
    writeAndMark(e, M::kBackupLibrary, 0, L::kLibNow, preview(L::kLibLast), mask);
    if (const CElement* titles = module(e, M::kBackupLibraryTitle))
        for (int c = 0; c < titles->channelCount(); c++)
            for (int w = 0; w < titles->paramCount(); w++)
                writeAndMark(e, M::kBackupLibraryTitle, c, w, titles->readRaw(c, w, 1), mask);
    for (int element : {int(L::kLibStoreUndoNum), int(L::kLibClearUndoNum), int(L::kLibEditCopyStatus),
                        int(L::kLibEditUndoNum), int(L::kLibRecallUndoNum)})
        writeAndMark(e, M::kBackupLibrary, 0, element, preview(element), mask);
    // Bit 0 of the undo status is dropped if a scene was stored, or a store undone, during the
    // preview; a value of 3 then becomes 2. The other bits are carried over unchanged.
    int undo = preview(L::kLibUndoStatus);
    if (const CLibraryBase* scene = library(e, kLibScene))
        if (scene->storedFlag() || scene->storeUndoneFlag())
            undo &= ~1;
    writeAndMark(e, M::kBackupLibrary, 0, L::kLibUndoStatus, undo, mask);
    writeAndMark(e, M::kBackupLibrary, 0, L::kLibEditUndoStatus, preview(L::kLibEditUndoStatus), mask);
}

void switchPreview(CElement** e, int v, std::uint32_t mask) {
    // Stored before the copying starts, so both branches below run with the new preview state in
    // memory.
    setKey(e, K::kKeySelectPreview, v, mask);
    if (v != 0)
        startPreview(e, mask);
    else
        endPreview(e, mask);
    // This has to come after the branch above, as startPreview clears the marks of modules it
    // copies and would wipe this one.
    if (CElement* state = module(e, M::kBackupLibrary))
        state->markDirty(0, P::kBackupLibrary::kLibUndoStatus, mask);
    CMixerMemory* memory = memoryOf(e);
    // The event is sent only if notifications are on, the access is not internal and a notifier is
    // set.
    if (memory != nullptr && memory->notificationsOn() && !internalAccess(e) && memory->notifier() != nullptr)
        memory->notifier()->notify(kClientAll, kEventPreviewSwitched, memory, v, M::kBackupKeySelect,
                                   K::kKeySelectPreview, 0, 0);
}

// ---- exclusivity commands

namespace G = P::kSetupGPIOutput;
namespace F = P::kSetupFaderStart;
namespace U = P::kSetupUserDefine;

// A user key with this function drives a GPI output: its first parameter is the output counted
// from 0, its second the mode.
constexpr int kGpiOutputFunction = 27;

int gpi(CElement** e, int output, int element) {
    return readValue(e, M::kSetupGPIOutput, output, element);
}
void setGpi(CElement** e, int output, int element, int value, std::uint32_t mask) {
    writeAndMark(e, M::kSetupGPIOutput, output, element, value, mask);
}
int faderStart(CElement** e, int channel, int element) {
    return readValue(e, M::kSetupFaderStart, channel, element);
}
void setFaderStart(CElement** e, int channel, int element, int value, std::uint32_t mask) {
    writeAndMark(e, M::kSetupFaderStart, channel, element, value, mask);
}
int userKey(CElement** e, int key, int element) {
    return readValue(e, M::kSetupUserDefine, key, element);
}
// Writes function and parameters together; three zeros empty the key.
void setUserKey(CElement** e, int key, int f, int p1, int p2, std::uint32_t mask) {
    writeAndMark(e, M::kSetupUserDefine, key, U::kUdefFunc, f, mask);
    writeAndMark(e, M::kSetupUserDefine, key, U::kUdefParam1, p1, mask);
    writeAndMark(e, M::kSetupUserDefine, key, U::kUdefParam2, p2, mask);
}

// Fader starts of the GPI type drop the GPI outputs named (0 names none) from their parameters,
// skipping channel `except`; one left without any loses its type. True when one was dropped.
bool dropFaderStartOutputs(CElement** e, int first, int second, int except, std::uint32_t mask) {
    // Starts false and turns true only when a parameter was really cleared, so running it again
    // for the same outputs reports nothing.
    bool dropped = false;
    const int channels = channelCount(e, M::kSetupFaderStart);
    for (int c = 0; c < channels; c++) {
        // Passing -1 for except skips no channel, as channel numbers start at 0.
        if (c == except || faderStart(e, c, F::kFaderStartType) != 1)
            continue;
        for (int element : {int(F::kFaderStartParam1), int(F::kFaderStartParam2)}) {
            const int v = faderStart(e, c, element);
            // 0 marks an empty parameter and is ruled out first; without that, passing 0 for one
            // of the outputs would match every empty one.
            if (v != 0 && (v == first || v == second)) {
                setFaderStart(e, c, element, 0, mask);
                dropped = true;
            }
        }
        if (faderStart(e, c, F::kFaderStartType) != 0 && faderStart(e, c, F::kFaderStartParam1) == 0 &&
            faderStart(e, c, F::kFaderStartParam2) == 0)
            setFaderStart(e, c, F::kFaderStartType, 0, mask);
    }
    return dropped;
}

// chosen: a command whose n names no item of its kind does nothing.
bool namesItem(CElement** e, int moduleNumber, int n) {
    // Items are counted from 1 in commands and from 0 as channels, so n = 1 means channel 0 and n
    // = 0 is refused.
    return n >= 1 && n <= channelCount(e, moduleNumber);
}

} // namespace

// Makes output n the owner of its fader channel: earlier claims by other outputs or fader starts
// are removed, then the fader start is pointed back at n. True tells the caller that another
// assignment may have had to give way.
bool gpiFaderTrigger(CElement** e, int n, std::uint32_t mask) {
    if (!namesItem(e, M::kSetupGPIOutput, n))
        return false;
    const int c = n - 1;
    // Mode and channel are read first, because the clean-up below also clears them on this very
    // output.
    const int d = gpi(e, c, G::kGPIFaderMode);
    const int ch = gpi(e, c, G::kGPIFaderCh);
    dropFaderStartOutputs(e, n, n, -1, mask);
    bool removed = false;
    if (d != 0) {
        const int outputs = channelCount(e, M::kSetupGPIOutput);
        for (int i = 0; i < outputs; i++) {
            if (gpi(e, i, G::kGPIFaderCh) != ch)
                continue;
            const int mode = gpi(e, i, G::kGPIFaderMode);
            int next = mode;
            // The new mode is the old one without the part that output n claims. If n takes mode
            // 1, an output in mode 3 keeps 2 and one in mode 1 drops to 0.
            if (d == 3 || (d == 1 && mode == 1) || (d == 2 && mode == 2))
                next = 0;
            else if (d == 1 && mode == 3)
                next = 2;
            else if (d == 2 && mode == 3)
                next = 1;
            if (d == 3)
                removed = true;
            else if (next != mode && i != c)
                removed = true;
            if (next != mode || d == 3) {
                setGpi(e, i, G::kGPIFaderMode, next, mask);
                // An output left without a mode gives up its channel as well.
                if (next == 0)
                    setGpi(e, i, G::kGPIFaderCh, 0, mask);
            }
        }
        setFaderStart(e, ch, F::kFaderStartType, 1, mask);
        // Mode 1 fills the first parameter, mode 2 the second and mode 3 both. The parameters
        // count outputs from 1, so n is stored as it is.
        if (d == 1 || d == 3)
            setFaderStart(e, ch, F::kFaderStartParam1, n, mask);
        if (d == 2 || d == 3)
            setFaderStart(e, ch, F::kFaderStartParam2, n, mask);
    }
    // Puts back the output's own settings, which the loop may have cleared.
    setGpi(e, c, G::kGPIFaderMode, d, mask);
    setGpi(e, c, G::kGPIFaderCh, ch, mask);
    return removed;
}

// Ties output n to one user key and frees both sides from earlier ties. The output names its key
// counting from 1, with 0 for none, while the key names its output counting from 0.
bool gpiKeyTrigger(CElement** e, int n, std::uint32_t mask) {
    if (!namesItem(e, M::kSetupGPIOutput, n))
        return false;
    const int b = n - 1;
    const int k = gpi(e, b, G::kGPIUdefKey);
    const int m = gpi(e, b, G::kGPIUdefMode);
    const int keys = channelCount(e, M::kSetupUserDefine);
    // Keys that point at this output are emptied first, even if the output no longer names a key.
    for (int key = 0; key < keys; key++)
        if (userKey(e, key, U::kUdefFunc) == kGpiOutputFunction && userKey(e, key, U::kUdefParam1) == b)
            setUserKey(e, key, 0, 0, 0, mask);
    bool removed = false;
    if (k != 0) {
        const int outputs = channelCount(e, M::kSetupGPIOutput);
        for (int i = 0; i < outputs; i++) {
            if (gpi(e, i, G::kGPIUdefKey) != k)
                continue;
            setGpi(e, i, G::kGPIUdefKey, 0, mask);
            setGpi(e, i, G::kGPIUdefMode, 0, mask);
            // Clearing the output's own entry does not count as a removal; it is restored below.
            if (i != b)
                removed = true;
        }
        setUserKey(e, k - 1, kGpiOutputFunction, b, m, mask);
    }
    setGpi(e, b, G::kGPIUdefKey, k, mask);
    setGpi(e, b, G::kGPIUdefMode, m, mask);
    return removed;
}

// The fader start's side of the same tie: the outputs it names are taken from other fader starts
// and set to point back at this channel.
bool faderStartTrigger(CElement** e, int n, std::uint32_t mask) {
    if (!namesItem(e, M::kSetupFaderStart, n))
        return false;
    const int b = n - 1;
    const int type = faderStart(e, b, F::kFaderStartType);
    const int p1 = faderStart(e, b, F::kFaderStartParam1);
    const int p2 = faderStart(e, b, F::kFaderStartParam2);
    const int outputs = channelCount(e, M::kSetupGPIOutput);
    for (int i = 0; i < outputs; i++) {
        // The mode is tested too, because a cleared output has channel 0, which is also the number
        // of the first fader.
        if (gpi(e, i, G::kGPIFaderMode) != 0 && gpi(e, i, G::kGPIFaderCh) == b) {
            setGpi(e, i, G::kGPIFaderMode, 0, mask);
            setGpi(e, i, G::kGPIFaderCh, 0, mask);
        }
    }
    // A GPI fader start that names no output is meaningless, so its type is reset and nothing else
    // is claimed.
    if (type == 1 && p1 == 0 && p2 == 0) {
        setFaderStart(e, b, F::kFaderStartType, 0, mask);
        return false;
    }
    bool removed = false;
    if (type == 1) {
        removed = dropFaderStartOutputs(e, p1, p2, b, mask);
        // The named outputs are emptied before they are assigned, so no mode from an earlier fader
        // is left on them.
        for (int p : {p1, p2}) {
            if (p != 0) {
                setGpi(e, p - 1, G::kGPIFaderMode, 0, mask);
                setGpi(e, p - 1, G::kGPIFaderCh, 0, mask);
            }
        }
        // One output named twice gets the combined mode 3. Writing 1 and then 2 to it would leave
        // only the second.
        if (p1 != 0 && p1 == p2) {
            setGpi(e, p1 - 1, G::kGPIFaderMode, 3, mask);
            setGpi(e, p1 - 1, G::kGPIFaderCh, b, mask);
        } else {
            if (p1 != 0) {
                setGpi(e, p1 - 1, G::kGPIFaderMode, 1, mask);
                setGpi(e, p1 - 1, G::kGPIFaderCh, b, mask);
            }
            if (p2 != 0) {
                setGpi(e, p2 - 1, G::kGPIFaderMode, 2, mask);
                setGpi(e, p2 - 1, G::kGPIFaderCh, b, mask);
            }
        }
    }
    // Writes back the values read at the start, whatever the type, so the channel ends up as it
    // was set.
    setFaderStart(e, b, F::kFaderStartType, type, mask);
    setFaderStart(e, b, F::kFaderStartParam1, p1, mask);
    setFaderStart(e, b, F::kFaderStartParam2, p2, mask);
    return removed;
}

// The user key's side of the tie made by gpiKeyTrigger: the key wins its output, and other keys
// naming that output are emptied.
bool userKeyTrigger(CElement** e, int n, std::uint32_t mask) {
    if (!namesItem(e, M::kSetupUserDefine, n))
        return false;
    const int c = n - 1;
    const int f = userKey(e, c, U::kUdefFunc);
    const int p = userKey(e, c, U::kUdefParam1);
    const int q = userKey(e, c, U::kUdefParam2);
    const int outputs = channelCount(e, M::kSetupGPIOutput);
    for (int i = 0; i < outputs; i++) {
        // Outputs store the key counting from 1, so the comparison is with n and not with c.
        if (gpi(e, i, G::kGPIUdefKey) == n) {
            setGpi(e, i, G::kGPIUdefKey, 0, mask);
            setGpi(e, i, G::kGPIUdefMode, 0, mask);
        }
    }
    bool removed = false;
    if (f == kGpiOutputFunction) {
        const int keys = channelCount(e, M::kSetupUserDefine);
        for (int key = 0; key < keys; key++) {
            if (userKey(e, key, U::kUdefFunc) == kGpiOutputFunction && userKey(e, key, U::kUdefParam1) == p) {
                // The key itself is emptied here too, which is why its values were read beforehand
                // and are written back at the end.
                setUserKey(e, key, 0, 0, 0, mask);
                if (key != c)
                    removed = true;
            }
        }
        setGpi(e, p, G::kGPIUdefKey, n, mask);
        setGpi(e, p, G::kGPIUdefMode, q, mask);
    }
    setUserKey(e, c, f, p, q, mask);
    return removed;
}

// Clears up after the page being left. Most cases depend on the old page alone, and the new page
// matters where two pages share a state.
bool lcdPageChange(CElement** e, TParamRef* ref, int clientMask) {
    if (ref->element != P::kBackupLCD::kLCDCurrentPage)
        return true;
    namespace C = P::kBackupUseCue;
    const std::uint32_t mask = maskOf(clientMask);
    // The new page is not stored yet, so memory still names the page being left.
    const auto oldPage = std::uint32_t(readValue(e, ref->module, ref->channel, ref->element));
    const auto newPage = std::uint32_t(ref->value);
    switch (oldPage) {
    case kPageGEQP:
        // With auto-restore on, the fader and PEQ assignments survive leaving the page.
        if (keyValue(e, K::kKeySelectGEQAutoRestore) == 0) {
            setKey(e, K::kKeySelectGEQFaderAssign, 0, mask);
            setKey(e, K::kKeySelectPEQAssignSel, 0, mask);
        }
        break;
    case kPageIGRC:
        clearUseCue(e, C::kUseCueInComp, mask);
        break;
    case kPageIGRE:
        clearUseCue(e, C::kUseCueInEQ, mask);
        break;
    case kPageOGRC:
        clearUseCue(e, C::kUseCueOutComp, mask);
        break;
    case kPageOGRE:
        clearUseCue(e, C::kUseCueOutEQ, mask);
        break;
    case kPageIGRD:
        // The input and output DCA pages share one use-cue state, so going from one to the other
        // keeps it. The two mute pages below work the same way.
        if (newPage != kPageOGRD)
            clearUseCue(e, C::kUseCueDCA, mask);
        break;
    case kPageOGRD:
        if (newPage != kPageIGRD)
            clearUseCue(e, C::kUseCueDCA, mask);
        break;
    case kPageIGRM:
        if (newPage != kPageOGRM)
            clearUseCue(e, C::kUseCueMute, mask);
        break;
    case kPageOGRM:
        if (newPage != kPageIGRM)
            clearUseCue(e, C::kUseCueMute, mask);
        break;
    case kPageIGTP:
        switchCuesOff(e, M::kSetupCueKeyIn, mask);
        break;
    case kPageMDGP:
        // Calibration runs only while its page is shown.
        writeAndMark(e, M::kSetupGPICalibration, 0, P::kSetupGPICalibration::kGPICalibOn, 0, mask);
        break;
    case kPageMDME:
        // The external cues stay on for cascade types 2 to 6 and are switched off for any other.
        if (!within(readValue(e, M::kSetupDIOCascade, 0, P::kSetupDIOCascade::kDIOCascadeType), 2, 6))
            switchCuesOff(e, M::kSetupCueExternal, mask);
        break;
    case kPageMDRM: {
        const int remotes = channelCount(e, M::kSetupRemote);
        for (int c = 0; c < remotes; c++)
            clearRemoteLearn(e, c, mask);
        break;
    }
    default:
        break;
    }
    // Marked on entering as well as leaving, so the clients get both assignments again even if
    // their values did not change.
    if (oldPage == kPageGEQP || newPage == kPageGEQP) {
        if (CElement* keySelect = module(e, M::kBackupKeySelect)) {
            keySelect->markDirty(0, K::kKeySelectGEQFaderAssign, mask);
            keySelect->markDirty(0, K::kKeySelectPEQAssignSel, mask);
        }
    }
    if (effectPage(oldPage) && !effectPage(newPage))
        switchCuesOff(e, M::kSetupCueEffect, mask);
    return true;
}

// Only the shortcut element has a rule; the layer-changed element is just stored.
bool toMatrixShortcutChange(CElement** e, TParamRef* ref, int clientMask) {
    if (ref->element != P::kBackupToMatrix::kToMatrixShortCut)
        return true;
    // Starts only from mix layer 0 and with no stereo channel selected, that is with a selected
    // channel below 96.
    const bool mayStart =
        keyValue(e, K::kKeySelectSelCh) < kFirstStereo && keyValue(e, K::kKeySelectMixLayer) == 0;
    applyShortcut(e, ref, maskOf(clientMask), P::kBackupToMatrix::kToMatrixLayerChanged, mayStart, 1);
    return true;
}

bool toMixShortcutChange(CElement** e, TParamRef* ref, int clientMask) {
    if (ref->element != P::kBackupToMix::kToMixShortCut)
        return true;
    // Needs layer 1, as on layer 0 the mixes are already in place; the selected channel plays no
    // part here.
    const bool mayStart = keyValue(e, K::kKeySelectMixLayer) == 1;
    applyShortcut(e, ref, maskOf(clientMask), P::kBackupToMix::kToMixLayerChanged, mayStart, 0);
    return true;
}

bool dcaAssignSetupChange(CElement** e, TParamRef* ref, int clientMask) {
    namespace D = P::kSetupDCAAssign;
    // Only an edit of the set in use reaches the panel. The DCA key counts sets from 1, so channel
    // 2 is in use when the key is 3. Edits of other sets are stored and take effect on recall.
    if (ref->channel + 1 != keyValue(e, K::kKeySelectDCA))
        return true;
    const std::uint32_t mask = maskOf(clientMask);
    const int v = ref->value;
    if (within(ref->element, D::kDCAAssign1, D::kDCAAssign8)) {
        copyAssignToCurrent(e, ref->element, v, mask);
    } else if (ref->element == D::kMachineAssign) {
        if (v != 0)
            storeSelected(e, 1, v - 1, mask);
    } else if (ref->element == D::kInputChAssign) {
        if (v != 0)
            setKey(e, K::kKeySelectInLayer, v - 1, mask);
    } else if (ref->element == D::kStinFxrtnAssign) {
        const int layer = applyStinFxrtnAssign(e, v, mask);
        if (layer >= 0)
            setKey(e, K::kKeySelectStLayer, layer, mask);
    }
    return true;
}

// The channel chooses the kind of exclusivity and the value names the item, counted from 1.
bool excludeTriggerChange(CElement** e, TParamRef* ref, int clientMask) {
    const std::uint32_t mask = maskOf(clientMask);
    const int n = ref->value;
    bool removed = false;
    if (n != 0) {
        switch (ref->channel) {
        case 0:
            removed = gpiFaderTrigger(e, n, mask);
            break;
        case 1:
            removed = gpiKeyTrigger(e, n, mask);
            break;
        case 2:
            removed = faderStartTrigger(e, n, mask);
            break;
        case 3:
            removed = userKeyTrigger(e, n, mask);
            break;
        default:
            break;
        }
    }
    // Sent while ref still carries the item number, as the next step resets it.
    if (removed)
        notifyRuleChange(e, ref, mask);
    // The command element is stored as 0, so the item number does not stay behind in memory.
    ref->value = 0;
    return true;
}

// Dispatches on the key written. The cases set other keys directly, so a change spreads one step
// and does not come back here, except where a shortcut runs the mix-layer rule on purpose.
bool keySelectChange(CElement** e, TParamRef* ref, int clientMask) {
    const std::uint32_t mask = maskOf(clientMask);
    const int v = ref->value;
    const int el = ref->element;
    switch (el) {
    case K::kKeySelectInLayer:
        meterFollowsFaderLayer(e, K::kKeySelectLeftMeterLayer, v, mask);
        break;
    case K::kKeySelectStLayer:
        meterFollowsFaderLayer(e, K::kKeySelectRightMeterLayer, v, mask);
        break;
    case K::kKeySelectLeftMeterLayer:
    case K::kKeySelectRightMeterLayer: {
        const int follow = meterFollow(e);
        // While the meters follow the faders, a meter layer may be moved by hand without pulling
        // the other one along.
        if (follow != 1 && follow != 2)
            setKey(e,
                   el == K::kKeySelectLeftMeterLayer ? K::kKeySelectRightMeterLayer
                                                     : K::kKeySelectLeftMeterLayer,
                   v, mask);
        break;
    }
    case K::kKeySelectMixLayer:
        if (readValue(e, M::kSetupPreference, 21, P::kSetupPreference::kPreference) == 1)
            setKey(e, K::kKeySelectMeterLayer, v, mask);
        // A shortcut overtaken by a manual layer change is forgotten without restoring.
        if (v == 1) {
            // Layer 1 ends the to-mix shortcut and layer 0 the to-matrix one, as each is the layer
            // that shortcut moved away from. Clearing the layer-changed state too keeps a later
            // cancel from moving the layer back.
            if (readValue(e, M::kBackupToMix, 0, P::kBackupToMix::kToMixShortCut) == 1)
                for (int x : {0, 1})
                    writeAndMark(e, M::kBackupToMix, 0, x, 0, mask);
        } else if (readValue(e, M::kBackupToMatrix, 0, P::kBackupToMatrix::kToMatrixShortCut) == 1) {
            for (int x : {0, 1})
                writeAndMark(e, M::kBackupToMatrix, 0, x, 0, mask);
        }
        break;
    case K::kKeySelectPeakHold:
        writeAndMark(e, M::kSetupMeterSetup, 0, P::kSetupMeterSetup::kMeterSetupPeakHold, v, mask);
        break;
    case K::kKeySelectSelCh:
        selectChannel(e, v, mask);
        break;
    case K::kKeySelectIn:
        selectInputKey(e, v, mask);
        break;
    case K::kKeySelectOut:
        selectOutputKey(e, v, mask);
        break;
    case K::kKeySelectMix:
        selectFamilyKey(e, v, mask);
        break;
    case K::kKeySelectMatrix:
        selectFamilyKey(e, v + kMixes, mask);
        break;
    case K::kKeySelectStereo:
        // selectFamilyKey knows nothing of the A and B keys, so the pair key is set here first.
        setStereoPairKey(e, v, mask);
        selectFamilyKey(e, v + kMixes + kMatrices, mask);
        break;
    case K::kKeySelectStereoIn1:
    case K::kKeySelectStereoIn2:
    case K::kKeySelectStereoIn3:
    case K::kKeySelectStereoIn4:
    case K::kKeySelectFxRtn1:
    case K::kKeySelectFxRtn2:
    case K::kKeySelectFxRtn3:
    case K::kKeySelectFxRtn4: {
        // Tells the two groups apart by order, so the effect-return keys have to be numbered after
        // the stereo-input keys.
        const bool stereoInput = el <= K::kKeySelectStereoIn4;
        const int k = stereoInput ? el - K::kKeySelectStereoIn1 : el - K::kKeySelectFxRtn1;
        // Each key stands for two inputs and its value picks the second when it is 1. The third
        // stereo-input key with value 1 gives 48 + 2 * 2 + 1 = 53.
        const int c = (stereoInput ? kFirstStereoInput : kFirstEffectReturn) + 2 * k + (v == 1 ? 1 : 0);
        setKey(e, K::kKeySelectSelCh, c, mask);
        setKey(e, K::kKeySelectIn, c, mask);
        writeAndMark(e, M::kBackupMixMinus, 0, P::kBackupMixMinus::kInputChannel, c, mask);
        break;
    }
    case K::kKeySelectStereoA:
    case K::kKeySelectStereoB: {
        // Key B with value 0 gives 96 + 2 + 0 = 98, and the stereo key below becomes 2.
        const int c = kFirstStereo + 2 * (el - K::kKeySelectStereoA) + (v == 1 ? 1 : 0);
        setKey(e, K::kKeySelectSelCh, c, mask);
        setKey(e, K::kKeySelectStereo, c - kFirstStereo, mask);
        break;
    }
    case K::kKeySelectSelRmt1:
    case K::kKeySelectSelRmt2:
    case K::kKeySelectSelRmt3:
    case K::kKeySelectSelRmt4:
        // Selecting another control on a remote ends a learn still waiting there; the four keys
        // match remote channels 0 to 3.
        clearRemoteLearn(e, el - K::kKeySelectSelRmt1, mask);
        break;
    case K::kKeySelectMuteDCAGroup:
        // Changing the group resets the assign count and every use-cue state, so nothing of the
        // previous group stays active.
        writeAndMark(e, M::kBackupMuteDCAAssignNum, 0, P::kBackupMuteDCAAssignNum::kAssignNum, 0, mask);
        if (const CElement* use = module(e, M::kBackupUseCue))
            for (int x = 0; x < use->paramCount(); x++)
                writeAndMark(e, M::kBackupUseCue, 0, x, 0, mask);
        break;
    case K::kKeySelectDCA:
        // Keys 1 to 6 recall sets 0 to 5; any other value leaves the current assignments in place.
        if (within(v, 1, 6))
            applyDcaAssignSet(e, v - 1, mask);
        break;
    case K::kKeySelectPreview:
        switchPreview(e, v, mask);
        break;
    default:
        break;
    }
    return true;
}

} // namespace NSRules

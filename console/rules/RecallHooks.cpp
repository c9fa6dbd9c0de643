/*
 * Surrounds the store and recall of the libraries with the work that copying the values does not
 * do. Pre-recall hooks switch off rules, gangs or link groups or bypass the patch modules, and
 * keep the old state in the library's save area or the scene words. The matching post-recall hooks
 * put it back and rebuild what is derived from the recalled values. Both halves must run and take
 * the same branches, since rules, suspension and bypass stay as the first half left them. A plain
 * load skips much of this.
 */
#include "console/rules/RecallHooks.h"

#include "console/libraries/CLibraryBase.h"
#include "console/model/CElementVSC.h"
#include "console/model/ChannelHelpers.h"
#include "console/model/MemoryEvents.h"
#include "console/rules/ChannelState.h"
#include "console/rules/EditChecks.h"
#include "console/rules/RecallSafe.h"
#include "console/rules/RuleFrame.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace NSRules {

namespace {

// Entry number which says that the data comes from a record handed in by the caller. It lies above
// the limits of 100 and 200 tested below, so such a recall sets no library link number.
constexpr std::uint16_t kCallerRecord = 0xFFFF;
// 8183 is 0x1FF7: thirteen client bits with only the bit of value 8 clear.
constexpr std::uint32_t kAllButSet8 = 8183;
// 7575 is 0x1D97: the same thirteen bits without those of value 8, 32, 64 and 512.
constexpr std::uint32_t kAllButPreviewSets = 7575;
// A step on the 0 to 1023 fader scale, written to input faders when entry 0 is recalled and
// preference channel 20 is 1.
constexpr int kUnityStep = 823;
constexpr int kLibInputChannel = 3;
constexpr int kLibOutputChannel = 4;
constexpr int kEditCheckPairSwitch = 74;

// A plain record load: a caller's record applied without the library's recall behaviour.
bool plainLoad(const THookArgs* args, int flag) {
    // Both tests are needed: a caller's record with a nonzero flag still takes the full path.
    return args->entry == kCallerRecord && flag == 0;
}

// The write whose target's rules run (CElement::writeValue, mode 2).
void ruleWrite(CElement** e, int m, int c, int p, int v, std::uint32_t clientMask) {
    if (CElement* x = module(e, m))
        x->writeValue(c, p, v, clientMask, 2);
}

CMixerMemory* memoryOf(CElement** e) {
    const CElement* any = anyModule(e);
    return any != nullptr ? any->memory() : nullptr;
}

void raiseEvent(CElement** e, int event, std::uint32_t clientMask, std::int32_t v1, std::int32_t v2,
                std::int32_t v3, std::int32_t v4) {
    // An event is dropped without a sign when notifications are off or no notifier is set, so
    // nothing may depend on its arrival.
    CMixerMemory* memory = memoryOf(e);
    if (memory != nullptr && memory->notificationsOn() && memory->notifier() != nullptr)
        memory->notifier()->notify(clientMask, event, memory, v1, v2, v3, v4, 0);
}

// The client mask of a library link number written by a recall.
std::uint32_t linkNumberMask(CElement** e, std::uint32_t clientMask) {
    // Bulk mode keeps to the recall's own clients. Otherwise the recall's mask is ignored, and the
    // number goes to all clients or, with the preview key on, to all but the preview sets.
    const CElement* any = anyModule(e);
    if (any != nullptr && any->bulkMode())
        return clientMask;
    return previewKeyOn(e) ? kAllButPreviewSets : kClientAll;
}

// The save area of a library: its extra buffer, when it holds `words` 32-bit words.
std::uint8_t* saveArea(CElement** e, int kind, std::uint32_t bytes) {
    // The size counts bytes, so five words need 20. The two hooks of a recall ask for the same
    // size, so that both do their work or neither does.
    CLibraryBase* l = library(e, kind);
    if (l == nullptr || l->extraLength() < bytes)
        return nullptr;
    return l->extraBuffer();
}
// The index counts 32-bit words, and memcpy places no alignment demand on the byte buffer.
void putWord(std::uint8_t* area, int index, std::int32_t v) {
    std::memcpy(area + 4 * index, &v, 4);
}
std::int32_t word(const std::uint8_t* area, int index) {
    std::int32_t v = 0;
    std::memcpy(&v, area + 4 * index, 4);
    return v;
}

void copyModule(CElement** e, int from, int to, std::uint32_t clientMask) {
    const CElement* source = module(e, from);
    const CElement* target = module(e, to);
    if (source == nullptr || target == nullptr)
        return;
    // Only the elements and channels that both modules have are copied, each through the target's
    // rules.
    for (int p = 0; p < target->paramCount() && p < source->paramCount(); p++)
        for (int c = 0; c < target->channelCount() && c < source->channelCount(); c++)
            ruleWrite(e, to, c, p, source->readRaw(c, p, 2), clientMask);
}

// The cast is unchecked, so both numbers must name modules built as CElementVSC; the callers here
// pass the four patch point modules.
void setVscSuspended(CElement** e, int a, int b, bool on) {
    for (int m : {a, b})
        if (CElement* x = module(e, m))
            static_cast<CElementVSC*>(x)->setSuspended(on);
}
void setVscBypass(CElement** e, int a, int b, bool on) {
    for (int m : {a, b})
        if (CElement* x = module(e, m))
            static_cast<CElementVSC*>(x)->setBypass(on);
}

// ---- the link values of the channel libraries, held out of the recall

// The link value of the record being recalled, read through the library's record accessor (the
// entry itself when no record is handed).
int recordLink(CElement** e, int kind, const THookArgs* args, int m) {
    CLibraryBase* l = library(e, kind);
    int v = 0;
    if (l == nullptr)
        return 0;
    if (args->record != nullptr)
        l->readRecordValue(m, 0, 0, &v, static_cast<const std::uint8_t*>(args->record));
    else
        l->readEntryValue(args->entry, m, 0, 0, &v);
    return v;
}
// The record's link value; a stored entry is never written.
void setRecordLink(CElement** e, int kind, const THookArgs* args, int m, int v) {
    CLibraryBase* l = library(e, kind);
    if (l != nullptr && args->record != nullptr)
        l->writeRecordValue(m, 0, 0, v, static_cast<std::uint8_t*>(args->record));
}
// Takes the channel out of its link group for the time of the recall and returns the stored link
// for the post-recall hook. With current 3 and stored 5, the channel and the caller's record both
// go to 0 and 5 is returned. With 3 and 3 nothing is touched, as the channel stays in the same
// group. A current 0 always clears, so a link in the caller's record cannot take effect before the
// values are in.
int holdLink(CElement** e, int kind, const THookArgs* args, int m, std::uint32_t clientMask) {
    const int c = args->channel;
    const int current = readValue(e, m, c, 0);
    const int stored = recordLink(e, kind, args, m);
    if (current == 0 || current != stored) {
        writeAndMark(e, m, c, 0, 0, clientMask);
        setRecordLink(e, kind, args, m, 0);
    }
    return stored;
}

struct TOutputModules {
    int delay;
    int compLink;
    int eqLink;
};
// Variant 0 is mix, 1 matrix and 2 stereo. Any other gives false with out untouched, and the
// output channel hooks then do nothing.
bool outputModules(int variant, TOutputModules* out) {
    static const TOutputModules kModules[3] = {{M::kMixDelay, M::kMixCompLink, M::kMixEQLink},
                                               {M::kMatrixDelay, M::kMatrixCompLink, M::kMatrixEQLink},
                                               {M::kStereoDelay, M::kStereoCompLink, M::kStereoEQLink}};
    if (variant < 0 || variant > 2)
        return false;
    *out = kModules[variant];
    return true;
}

// ---- the patch libraries after a recall

void patchPostRecall(CElement** e, THookArgs* args, int clientMask, int flag, bool output) {
    // Brings the sources that both patch sides share back into agreement after one side was
    // recalled. The side just recalled takes precedence; the backups, link number, VSC tables and
    // use counts then follow from the result.
    const std::uint32_t mask = maskOf(clientMask);
    if (output) {
        // A row gives the input side, the output side and the number of elements. Where the
        // recalled output patch has a source, the input side loses its own, so that just one side
        // feeds the unit.
        static const int kShared[3][3] = {{M::kPatchInEffectSrc, M::kPatchOutEffectSrc, 2},
                                          {M::kPatchInGEQSrc, M::kPatchOutGEQSrc, 1},
                                          {M::kPatchInD2trSrc, M::kPatchOutD2trSrc, 1}};
        for (const auto& s : kShared) {
            const int channels = channelCount(e, s[1]);
            for (int p = 0; p < s[2]; p++) {
                const TColumn used(e, s[1], p);
                for (int c = 0; c < channels; c++)
                    if (used[c] != 0)
                        writeAndMark(e, s[0], c, p, 0, mask);
            }
        }
    }
    if (!plainLoad(args, flag)) {
        updateEffectDestinations(e);
        if (output) {
            // The first module named wins in the merge, hence the swapped order in the two
            // branches.
            mergePatchSources(e, M::kPatchOutEffectSrc, M::kPatchInEffectSrc, M::kBackupEffectSrc, mask);
            mergePatchSources(e, M::kPatchOutGEQSrc, M::kPatchInGEQSrc, M::kBackupGEQSrc, mask);
        } else {
            mergePatchSources(e, M::kPatchInEffectSrc, M::kPatchOutEffectSrc, M::kBackupEffectSrc, mask);
            mergePatchSources(e, M::kPatchInGEQSrc, M::kPatchOutGEQSrc, M::kBackupGEQSrc, mask);
        }
        // Entries count from 0 and link numbers from 1, as 0 stands for no link: entry 4 is
        // written as 5. Entries from 100 up leave the link number alone.
        if (args->entry < 100) {
            writeAndMark(e, output ? M::kSceneOutPatchLink : M::kSceneInPatchLink, 0,
                         P::kSceneInPatchLink::kLinkNo, args->entry + 1, linkNumberMask(e, mask));
            // The setting itself does not change; its handler is run again with the same value so
            // that it acts on the recalled output patch.
            const int vsc = readValue(e, M::kSetupVSCOn, 0, 0);
            if (output && vsc != 0)
                anyModule(e)->runChangeHandler(M::kSetupVSCOn, 0, 0, vsc, mask);
        }
    }
    // From here on plain loads take part too, because the pre-recall hooks set the bypass without
    // looking at the kind of load. With VSC off the tables are synchronised with an empty client
    // mask.
    const CElement* vscOn = module(e, M::kSetupVSCOn);
    const std::uint32_t m = (vscOn != nullptr && vscOn->getValue(0, 0, false, 2) == 1) ? mask : 0;
    for (int pm : output ? std::array<int, 2>{M::kPatchOutInsertInput, M::kPatchMonitorInsertInput}
                         : std::array<int, 2>{M::kPatchInInput, M::kPatchInInsertInput})
        if (CElement* x = module(e, pm)) {
            auto* vsc = static_cast<CElementVSC*>(x);
            vsc->setBypass(false);
            vsc->syncVSCTable(m);
        }
    // The counts come last, when this function changes no more patch values.
    fixupInputPatchUseCounts(e);
    fixupOutputSourceUseCounts(e);
}

void eqCollectionPostRecall(CElement** e, int m, const THookArgs* args) {
    if (CElement* x = module(e, m))
        x->markDirty(args->channel, 2, 32);
}

} // namespace

// The order of the rows and the channel counts fix which scene word belongs to which fader.
// scenePreRecall and scenePostRecall both go through this table with one running index, so they
// must walk it in the same way.
const TTrackingKind gTrackingKinds[5] = {
    {M::kSetupTrackingRecallIn, M::kInputFader, M::kBackupTrackingInputFader},
    {M::kSetupTrackingRecallMix, M::kMixFader, M::kBackupTrackingMixFader},
    {M::kSetupTrackingRecallMatrix, M::kMatrixFader, M::kBackupTrackingMatrixFader},
    {M::kSetupTrackingRecallStereo, M::kStereoFader, M::kBackupTrackingStereoFader},
    {M::kSetupTrackingRecallDCA, M::kDCAFader, M::kBackupTrackingDCAFader}};

// ---- store hooks

void inputPatchPreStore(CElement** e, THookArgs*, int) {
    // The patch points stay suspended until the post-store hook; a store that ended without it
    // would leave them so.
    setVscSuspended(e, M::kPatchInInput, M::kPatchInInsertInput, true);
}
void outputPatchPreStore(CElement** e, THookArgs*, int) {
    setVscSuspended(e, M::kPatchOutInsertInput, M::kPatchMonitorInsertInput, true);
}
void inputPatchPostStore(CElement** e, THookArgs*, int) {
    setVscSuspended(e, M::kPatchInInput, M::kPatchInInsertInput, false);
}
void outputPatchPostStore(CElement** e, THookArgs*, int) {
    setVscSuspended(e, M::kPatchOutInsertInput, M::kPatchMonitorInsertInput, false);
}

void inputChannelPreStore(CElement** e, THookArgs*, int clientMask) {
    static const int kCopies[5][2] = {{M::kSceneSurroundMode, M::kBackupSurroundMode},
                                      {M::kMixPair, M::kBackupMixPair},
                                      {M::kMixType, M::kBackupMixType},
                                      {M::kSetupSurrBusGroup, M::kBackupSurrBusGroup},
                                      {M::kSetupSurrBusAssign, M::kBackupSurrBusAssign}};
    // The copies hold the bus settings in force at the moment of the store and are written through
    // the rules of the backup modules.
    for (const auto& copy : kCopies)
        copyModule(e, copy[0], copy[1], maskOf(clientMask));
}

void outputChannelPreStore(CElement** e, THookArgs* args, int clientMask) {
    // The variant is noted under the library's own number before the store takes place.
    ruleWrite(e, M::kBackupLibraryExtra, kLibOutputChannel, 0, args->variant, maskOf(clientMask));
    copyModule(e, M::kMatrixPair, M::kBackupMatrixPair, maskOf(clientMask));
}
void outputEqPreStore(CElement** e, THookArgs* args, int clientMask) {
    ruleWrite(e, M::kBackupLibraryExtra, 6, 0, args->variant, maskOf(clientMask));
}
void compPreStore(CElement** e, THookArgs* args, int clientMask) {
    ruleWrite(e, M::kBackupLibraryExtra, 8, 0, args->variant, maskOf(clientMask));
}

void effectPreStore(CElement** e, THookArgs* args, int clientMask) {
    if (args->entry == kCallerRecord)
        return;
    // The unit's title gives way to the library's title words before the store; with a caller's
    // record, turned away above, the unit keeps its own.
    for (int p = 0; p < 4; p++)
        ruleWrite(e, M::kEffect, args->channel, p, readValue(e, M::kBackupLibraryTitle, 10, p),
                  maskOf(clientMask));
}

void haPreStore(CElement** e, THookArgs*, int clientMask) {
    // haPostRecall compares the ports in this copy with those of the setup to find the units that
    // differ.
    copyModule(e, M::kSetupHX716, M::kHX716Setup, maskOf(clientMask));
}

void midiRemotePreStore(CElement** e, THookArgs* args, int clientMask) {
    // This runs the other way from effectPreStore: here the setup's title goes into the library's
    // title words.
    for (int p = 0; p < 4; p++)
        ruleWrite(e, M::kBackupLibraryTitle, 14, p, readValue(e, M::kSetupRemoteTitle, args->channel, p),
                  maskOf(clientMask));
}

void scenePostStore(CElement** e, THookArgs* args, int clientMask) {
    // Only the status value 1 is reset; with any other value nothing is written.
    if (args->entry == 500 &&
        readValue(e, M::kBackupLibrary, kLibScene, P::kBackupLibrary::kLibEditUndoStatus) == 1)
        checkedWrite(e, M::kBackupLibrary, kLibScene, P::kBackupLibrary::kLibEditUndoStatus, 0,
                     maskOf(clientMask));
}

// ---- the scene recall

void scenePreRecall(CElement** e, THookArgs* args, int clientMask, int, int flag) {
    // scenePostRecall makes the same test, so a plain load switches the rules neither off nor on.
    // The order of the steps below matters: tracking is saved while the faders still hold the old
    // scene, and the safe settings, surround mode and pairs are in place before the exclusions are
    // marked.
    if (plainLoad(args, flag))
        return;
    const std::uint32_t mask = maskOf(clientMask);
    CLibraryBase* scene = library(e, kLibScene);
    CElement* any = anyModule(e);
    if (any == nullptr)
        return;
    // 1. The sends take no excluded client's marks.
    if (scene != nullptr)
        for (int m : {int(M::kInputToMix), int(M::kInputToMixPan)})
            if (CElement* x = module(e, m))
                x->clearAllDirty(scene->excludedRecallClients());
    // 2. Rules off until the post-recall hook.
    any->setRulesActiveWithEvent(false);
    // 3. Tracking backup.
    if (readValue(e, M::kSetupTrackingRecallMaster, 0, P::kSetupTrackingRecallMaster::kTrackingOn) != 0) {
        // One index runs through all kinds and channels, and channels without tracking use up a
        // word too, so the post-recall hook finds the same words again.
        int index = 0;
        for (const TTrackingKind& k : gTrackingKinds) {
            const int channels = channelCount(e, k.faderModule);
            const TColumn backup(e, k.backupModule, 0);
            const TColumn tracking(e, k.trackingModule, P::kSetupTrackingRecallIn::kTrackingOn);
            const TColumn fader(e, k.faderModule, 0);
            for (int c = 0; c < channels; c++, index++) {
                // The old backup value is kept before the fader value replaces it, so that an
                // undo, or a channel the scene leaves alone, can get it back.
                if (scene != nullptr)
                    scene->setSceneWord(index, std::int16_t(backup[c]));
                if (tracking[c] == 1)
                    writeAndMark(e, k.backupModule, c, 0, fader[c], 0);
            }
        }
    }
    // 4. The incoming scene's recall-safe settings first.
    // The stored settings are read whole while the stored scene is in view, then written where they
    // differ, module by module, channel by channel.
    constexpr int kFirstSafe = M::kSceneRecallSafeMaster;
    // The recall-safe modules are addressed as one run of consecutive numbers, so a module
    // numbered between the two ends joins in.
    constexpr int kSafeModules = M::kSceneRecallSafeMIDIRemote - kFirstSafe + 1;
    // Start of each module's block in incoming. A block holds element 0 for all channels and then
    // element 1: with 48 channels, element 1 of channel 5 lies 48 + 5 = 53 places from the start.
    std::array<std::size_t, kSafeModules> at{};
    std::vector<int> incoming;
    bool haveIncoming = false;
    {
        const StoredSceneView stored(e, args);
        haveIncoming = stored.valid();
        std::size_t total = 0;
        for (int i = 0; i < kSafeModules; i++) {
            const CElement* x = module(e, kFirstSafe + i);
            at[std::size_t(i)] = total;
            if (x != nullptr)
                total += std::size_t(x->channelCount()) * 2;
        }
        if (haveIncoming) {
            incoming.assign(total, 0);
            for (int i = 0; i < kSafeModules; i++)
                if (const CElement* x = module(e, kFirstSafe + i))
                    for (int p = 0; p < x->paramCount() && p < 2; p++)
                        x->readColumn(
                            p, 0, incoming.data() + at[std::size_t(i)] + std::size_t(p * x->channelCount()),
                            x->channelCount());
        }
    }
    if (haveIncoming)
        for (int i = 0; i < kSafeModules; i++) {
            const int m = kFirstSafe + i;
            const CElement* x = module(e, m);
            if (x == nullptr)
                continue;
            const int channels = x->channelCount();
            // A module with a single element leaves the second half of its block at 0, and this
            // limit keeps those zeros from being written.
            const int params = std::min(x->paramCount(), 2);
            const TColumn held[2] = {TColumn(e, m, 0), TColumn(e, m, 1)};
            const int* stored = incoming.data() + at[std::size_t(i)];
            for (int c = 0; c < channels; c++)
                for (int p = 0; p < params; p++)
                    if (held[p][c] != stored[p * channels + c])
                        writeAndMark(e, m, c, p, stored[p * channels + c], mask);
        }
    // 5. The surround mode first.
    namespace Lock = P::kBackupOperationLock;
    // All three locks have to be 1 to keep the surround mode; one or two of them do not hold it
    // back.
    if (!(readValue(e, M::kBackupOperationLock, 0, Lock::kRecallLock) == 1 &&
          readValue(e, M::kBackupOperationLock, 0, Lock::kParameterLock) == 1 &&
          readValue(e, M::kBackupOperationLock, 0, Lock::kLockSysConfig) == 1)) {
        int surround = 0;
        bool have = false;
        {
            // The view ends with this block, so the write below happens when the stored scene is
            // out of sight again.
            const StoredSceneView stored(e, args);
            have = stored.valid();
            surround = stored.read(M::kSceneSurroundMode, 0, 0);
        }
        if (have)
            writeAndMark(e, M::kSceneSurroundMode, 0, 0, surround, mask);
    }
    // 6. The pair switches first.
    static const int kPairs[4][3] = {{M::kInputPair, M::kSetupRecallSafeIn, M::kSceneRecallSafeIn},
                                     {M::kMixPair, M::kSetupRecallSafeMix, M::kSceneRecallSafeMix},
                                     {M::kMatrixPair, M::kSetupRecallSafeMatrix, M::kSceneRecallSafeMatrix},
                                     {M::kStereoPair, M::kSetupRecallSafeStereo, M::kSceneRecallSafeStereo}};
    const TEditCheckFn pairCheck =
        ruleAt(any->memory()->tables().editCheck, kEditCheckPairSwitch, kEditCheckCount);
    const bool isolate = readValue(e, M::kSetupOutputIsolate, 0, 0) == 1;
    for (const auto& pair : kPairs) {
        const int channels = channelCount(e, pair[0]);
        // There is one result for each pair: channels 6 and 7 share allowed[3].
        const std::vector<int> allowed = recallAllowedForPairs(e, channels, pair[1], pair[2], true, 1);
        for (int c = 0; c + 1 < channels; c += 2) {
            if (allowed[std::size_t(c / 2)] != 1)
                continue;
            // With output isolation on, the edit check of the pair switch is asked with a trial
            // value of 0, and an answer of -18 means that this bus pair keeps its state. Input
            // pairs are not asked.
            if (pair[0] != M::kInputPair && isolate && pairCheck != nullptr) {
                TParamRef ref{pair[0], c, 0, 0};
                if (pairCheck(e, &ref, 0) == -18)
                    continue;
            }
            int values[2] = {0, 0};
            {
                // The view is opened anew for each pair, so that it is closed before the two
                // writes.
                const StoredSceneView stored(e, args);
                if (!stored.valid())
                    continue;
                values[0] = stored.read(pair[0], c, 0);
                values[1] = stored.read(pair[0], c + 1, 0);
            }
            writeAndMark(e, pair[0], c, 0, values[0], mask);
            writeAndMark(e, pair[0], c + 1, 0, values[1], mask);
        }
    }
    // 7. Recall exclusions.
    markSceneRecallExclusions(e);
    // Comes after step 6, when the pair switches already have their recalled values.
    alignPairRecallExclusions(e, mask, args);
    // 8. Cascaded DCAs and mute masters stay with the cascade.
    if (!any->previewActive() &&
        readValue(e, M::kSetupDIOCascade, 0, P::kSetupDIOCascade::kDIOCascadeOn) == 1 &&
        readValue(e, M::kSetupDIOCascade, 0, P::kSetupDIOCascade::kDIOCascadeType) < 2) {
        for (int i = 0; i < 8; i++) {
            // Channels 12 to 19 of the cascade links belong to DCAs 0 to 7, and 20 to 27 to mute
            // masters 0 to 7: DCA 2 is governed by channel 14 and mute master 2 by channel 22.
            if (readValue(e, M::kSetupDIOCascadeLink, 0, 12 + i) == 1)
                for (int m : {int(M::kDCAFader), int(M::kDCAMute), int(M::kDCAName)})
                    if (CElement* x = module(e, m))
                        x->setValueMark(i, 0, true);
            if (readValue(e, M::kSetupDIOCascadeLink, 0, 20 + i) == 1)
                if (CElement* x = module(e, M::kSceneMuteMaster))
                    x->setValueMark(i, 0, true);
        }
    }
}

// Finishes what scenePreRecall began. The rules come back before the checked writes and change
// handlers of the later steps, and the recall exclusions are lifted only at the very end. With
// undo set, no tracking offsets are applied, and linked libraries undo their own recall instead of
// loading an entry.
void scenePostRecall(CElement** e, THookArgs* args, int clientMask, int undo, int flag) {
    const std::uint32_t mask = maskOf(clientMask);
    CElement* any = anyModule(e);
    if (any == nullptr)
        return;
    // Each count is marked for sending even if its value did not change. A plain load runs this
    // step and nothing else.
    auto recountSelective = [&] {
        fixupSceneRecallSafeCounts(e);
        if (CElement* counts = module(e, M::kBackupNumSelectiveRecall))
            for (int c = 0; c < counts->channelCount(); c++)
                for (int p = 0; p < 2; p++)
                    counts->markDirty(c, p, mask);
    };
    if (plainLoad(args, flag)) {
        recountSelective();
        return;
    }
    CLibraryBase* scene = library(e, kLibScene);
    // 1-3.
    syncActiveOnBackup(e, clientMask);
    any->setRulesActiveWithEvent(true);
    if (args->entry == 0 && readValue(e, M::kSetupPreference, 20, 0) == 1)
        for (int c = 0; c < channelCount(e, M::kInputFader); c++)
            checkedWrite(e, M::kInputFader, c, 0, kUnityStep, mask);
    // 4. Tracking recall.
    const bool master =
        readValue(e, M::kSetupTrackingRecallMaster, 0, P::kSetupTrackingRecallMaster::kTrackingOn) != 0;
    if (!undo) {
        // The tracking pass first stores the recalled faders as the new backup. After it, channels
        // whose fader the scene did not apply get their saved word back; the other way round, the
        // pass would overwrite it.
        for (const TTrackingKind& k : gTrackingKinds)
            applyTrackingRecall(e, k, mask);
        if (master && scene != nullptr) {
            int index = 0;
            for (const TTrackingKind& k : gTrackingKinds)
                for (int c = 0; c < channelCount(e, k.faderModule); c++, index++)
                    if (sceneApply(e, k.faderModule, 0, c, 0) == 0)
                        writeAndMark(e, k.backupModule, c, 0, scene->sceneWord(index), mask);
        }
    } else if (scene != nullptr) {
        // Undo puts back each saved word, without a look at what the scene applied.
        int index = 0;
        for (const TTrackingKind& k : gTrackingKinds)
            for (int c = 0; c < channelCount(e, k.faderModule); c++, index++)
                writeAndMark(e, k.backupModule, c, 0, scene->sceneWord(index), mask);
    }
    // 5.
    if (!master && readValue(e, M::kSetupTrackingRecallMaster, 0,
                             P::kSetupTrackingRecallMaster::kTrackingOffsetLock) == 0)
        for (const TTrackingKind& k : gTrackingKinds)
            for (int c = 0; c < channelCount(e, k.trackingModule); c++)
                writeAndMark(e, k.trackingModule, c, P::kSetupTrackingRecallIn::kTrackingOffset, 0, mask);
    // 6. Fader cue release.
    if (!previewKeyOn(e) && readValue(e, M::kSetupCue, 0, P::kSetupCue::kFaderCueRelease) != 0) {
        static const int kCues[5][3] = {{M::kInputFader, M::kSetupCueInput, M::kInputFadeTime},
                                        {M::kMixFader, M::kSetupCueMix, M::kMixFadeTime},
                                        {M::kMatrixFader, M::kSetupCueMatrix, M::kMatrixFadeTime},
                                        {M::kStereoFader, M::kSetupCueStereo, M::kStereoFadeTime},
                                        {M::kDCAFader, M::kSetupCueDCA, M::kDCAFadeTime}};
        for (const auto& k : kCues)
            releaseFaderCues(e, k[0], k[1], k[2], mask);
    }
    // 7. Linked libraries.
    if (scene != nullptr) {
        // The linked recalls run with the scene library's notifications off. The earlier state is
        // kept, so a library that was silent before stays silent afterwards.
        const bool notify = scene->notifyEnabled();
        scene->setNotifyEnabled(false);
        static const int kLinks[3][2] = {{M::kSceneInPatchLink, kLibInputPatch},
                                         {M::kSceneOutPatchLink, kLibOutputPatch},
                                         {M::kSceneHALink, kLibHeadAmp}};
        for (const auto& link : kLinks) {
            CLibraryBase* l = library(e, link[1]);
            if (l == nullptr)
                continue;
            const int on = readValue(e, link[0], 0, P::kSceneInPatchLink::kLinkOn);
            const int n = readValue(e, link[0], 0, P::kSceneInPatchLink::kLinkNo);
            if (on == 0 || n == 0) {
                // Nothing is recalled from this library, yet it still saves its undo image as part
                // of the scene recall.
                l->saveRecallUndoImage(args->variant, args->channel, undo != 0, mask);
                continue;
            }
            if (undo) {
                l->undoRecall(mask, 0);
                continue;
            }
            // Link number 5 gives entry 4, or 0x8004 when image access is on.
            const auto entry = std::uint16_t((n - 1) | (any->imageAccess() ? 0x8000 : 0));
            // The event goes out only when the recall succeeded; a failed one does not stop the
            // remaining libraries.
            if (l->recallEntry(0, 0, entry, mask, 0) == kErrNone)
                raiseEvent(e, kEventLinkedLibraryRecalled, mask, link[1], n - 1, 0, args->entry);
        }
        // The edit flags are cleared once all linked libraries have had their turn; an undo leaves
        // them as they are.
        if (!undo)
            for (const auto& link : kLinks)
                if (readValue(e, link[0], 0, P::kSceneInPatchLink::kLinkOn) != 0)
                    checkedWrite(e, M::kBackupLibrary, link[1], P::kBackupLibrary::kLibEditFlag, 0, mask);
        scene->setNotifyEnabled(notify);
    }
    // 8. Counts of the scene's recall-safe settings.
    recountSelective();
    // 9. Indicators.
    for (int i = 0; i < 2; i++) {
        // Index 0 stands for inputs and 1 for mixes. The indicator is first set to 0 and then to 1
        // at the first channel with LCR on, so it ends at 0 when there is none.
        const int lcr = i == 0 ? M::kInputLCR : M::kMixLCR;
        checkedWrite(e, M::kBackupIndicator, i, 0, 0, mask);
        const TColumn lcrOn(e, lcr, 0);
        for (int c = 0; c < channelCount(e, lcr); c++)
            if (lcrOn[c] != 0) {
                checkedWrite(e, M::kBackupIndicator, i, 0, 1, mask);
                break;
            }
    }
    // 10. Cue follows pair.
    if (readValue(e, M::kSetupCue, 0, P::kSetupCue::kCueLast) == 0) {
        // Value 2 covers the input cues, 4 the mix, matrix and stereo cues, and 1 the key-in cues
        // with the gate pairs; any other value changes nothing.
        switch (readValue(e, M::kSetupCue, 0, P::kSetupCue::kCueActive)) {
        case 2:
            cueFollowsPair(e, M::kSetupCueInput, M::kInputPair, mask);
            break;
        case 4:
            cueFollowsPair(e, M::kSetupCueMix, M::kMixPair, mask);
            cueFollowsPair(e, M::kSetupCueMatrix, M::kMatrixPair, mask);
            cueFollowsPair(e, M::kSetupCueStereo, M::kStereoPair, mask);
            break;
        case 1:
            cueFollowsPair(e, M::kSetupCueKeyIn, M::kInputGatePair, mask);
            break;
        default:
            break;
        }
    }
    // 11. Remote layers go to every recall client.
    const std::uint32_t recallClients = scene != nullptr ? mask & ~scene->excludedRecallClients() : mask;
    // These modules are marked as a whole, whether changed or not; clients excluded from the
    // recall are not in the mask.
    for (int m : {int(M::kRemoteOn), int(M::kRemoteFader), int(M::kRemoteEncoderOn), int(M::kRemoteEncoder)})
        if (CElement* x = module(e, m))
            x->markAllDirty(recallClients);
    // 12.
    clearSceneRecallExclusions(e);
}

// Binary search in a table of 1024 levels that must rise with the step. Without an exact match the
// step below is returned: with law[500] = -100 and law[501] = -95, level -97 gives 500. Levels
// above the table give 1023, levels below it 0.
int faderStepForLevel(const std::int16_t* law, int level) {
    constexpr int kLast = 1023;
    if (level > law[kLast])
        return kLast;
    int lo = 0, hi = kLast;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (law[mid] == level)
            return mid;
        if (law[mid] < level)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    // After a miss hi stands on the last entry below the level, or at -1 when all entries are
    // above it.
    return hi < 0 ? 0 : hi;
}

// For channels with tracking on, shifts the recalled fader by the channel's offset and stores the
// recalled position, without the offset, as the new backup. The backup is renewed even when the
// master is off or the scene did not apply the fader; only the shift depends on those.
void applyTrackingRecall(CElement** e, const TTrackingKind& k, std::uint32_t clientMask) {
    const CElement* any = anyModule(e);
    // userData carries the address of the level table as a number; when it is 0, faders and
    // backups stay as they are.
    const auto* law = reinterpret_cast<const std::int16_t*>(any != nullptr ? any->userData() : 0);
    if (law == nullptr)
        return;
    const bool master =
        readValue(e, M::kSetupTrackingRecallMaster, 0, P::kSetupTrackingRecallMaster::kTrackingOn) != 0;
    const int channels = channelCount(e, k.trackingModule);
    // Each channel's own values are read before its writes, and its writes touch no other channel.
    const TColumn tracking(e, k.trackingModule, P::kSetupTrackingRecallIn::kTrackingOn);
    const TColumn offset(e, k.trackingModule, P::kSetupTrackingRecallIn::kTrackingOffset);
    const TColumn fader(e, k.faderModule, 0);
    const TColumn backup(e, k.backupModule, 0);
    for (int c = 0; c < channels; c++) {
        if (tracking[c] != 1)
            continue;
        const int v = fader[c];
        // Step 0 is outside the range, so an offset does not lift a fader that was recalled at the
        // bottom.
        if (master && sceneApply(e, k.faderModule, 0, c, 0) != 0 && within(v, 1, 1023)) {
            const int o = offset[c];
            // An isolated bus keeps its fader through the recall, tracking offset and all.
            if (o != 0 && !recallIsolationKeeps(e, k.faderModule, c, 0, kIsolateFader)) {
                // The offset counts in tens of table units: an offset of 3 looks for the step of
                // level law[v] + 30.
                const int s = faderStepForLevel(law, law[v] + 10 * o);
                if (s != v) {
                    writeAndMark(e, k.faderModule, c, 0, s, clientMask);
                    // backup[c] is the value from before this function's writes, where
                    // scenePreRecall had put the old fader position. When the shift lands on it,
                    // the fader ends where it stood, and the mark of mask 1 is taken back.
                    if (s == backup[c])
                        module(e, k.faderModule)->clearDirty(c, 0, 1);
                }
            }
        }
        writeAndMark(e, k.backupModule, c, 0, v, clientMask);
    }
}

void releaseFaderCues(CElement** e, int faderModule, int cueModule, int fadeTimeModule,
                      std::uint32_t clientMask) {
    const int channels = channelCount(e, faderModule);
    CElement* any = anyModule(e);
    for (int c = 0; c < channels; c++) {
        // A cue on a fader that stands at 0 is kept.
        if (readValue(e, cueModule, c, 0) == 0 || readValue(e, faderModule, c, 0) == 0)
            continue;
        // A fade with level, time and start offset all set does not start at once, so its cue is
        // left on here; if one of the three is 0, the cue is released.
        if (readValue(e, fadeTimeModule, c, P::kInputFadeTime::kFadeLevelOn) != 0 &&
            readValue(e, fadeTimeModule, c, P::kInputFadeTime::kFadeTime) != 0 &&
            readValue(e, fadeTimeModule, c, P::kInputFadeTime::kFadeStartOffset) != 0)
            continue;
        // Released before its rule runs, as the cue rule's own release does.
        writeAndMark(e, cueModule, c, 0, 0, clientMask);
        any->runChangeHandler(cueModule, c, 0, 0, clientMask);
    }
}

void cueFollowsPair(CElement** e, int cueModule, int pairModule, std::uint32_t clientMask) {
    const int channels = channelCount(e, cueModule);
    // Cues are only switched on here, not off: with channel 4 cued and paired, 5 is cued too.
    for (int c = 0; c < channels; c++)
        if (readValue(e, cueModule, c, 0) != 0 && readValue(e, pairModule, c, 0) != 0)
            checkedWrite(e, cueModule, c ^ 1, 0, 1, clientMask);
}

void syncActiveOnBackup(CElement** e, int clientMask) {
    static const int kPairs[4][2] = {{M::kInputOn, M::kBackupActiveInputOn},
                                     {M::kMixOn, M::kBackupActiveMixOn},
                                     {M::kMatrixOn, M::kBackupActiveMatrixOn},
                                     {M::kStereoOn, M::kBackupActiveStereoOn}};
    const bool preview = previewActive(e);
    for (const auto& pair : kPairs) {
        const int channels = channelCount(e, pair[0]);
        for (int c = 0; c < channels; c++) {
            // In preview the plain On value is kept; otherwise the backup gets the answer of
            // channelActive as 1 or 0.
            const int v = preview ? readValue(e, pair[0], c, 0) : (channelActive(e, pair[0], c) ? 1 : 0);
            writeAndMark(e, pair[1], c, 0, v, maskOf(clientMask));
        }
    }
}

// Rebuilds the destination list by searching the patch points for the effect output codes 121 to
// 136. A row of kScan gives the module, the destination code of its first channel and the number
// of channels to search, with -1 for all.
void updateEffectDestinations(CElement** e) {
    // Input inserts 56-63 would share their numbers with output inserts 0-7: they are not
    // destinations of an effect output.
    static const int kScan[4][3] = {{M::kPatchInInput, 1, 64},
                                    {M::kPatchInInsertInput, 65, 56},
                                    {M::kPatchOutInsertInput, 121, -1},
                                    {M::kPatchMonitorInsertInput, 157, -1}};
    std::array<int, 16> found{};
    int count = 0;
    for (const auto& s : kScan) {
        const TColumn codes(e, s[0], 0);
        const int channels = s[2] < 0 ? channelCount(e, s[0]) : std::min(s[2], channelCount(e, s[0]));
        for (int c = 0; c < channels && count < 16; c++) {
            const int code = codes[c];
            if (!within(code, 121, 136))
                continue;
            // Odd codes are output 0 and even ones output 1: code 126 gives 2 * (5 / 2) + 1 = 5,
            // which is unit 2, output 1.
            const int slot = 2 * ((code - 121) / 2) + ((code & 1) != 0 ? 0 : 1);
            // An output patched to several points keeps the first one found, so input patch points
            // win over inserts.
            if (found[std::size_t(slot)] != 0)
                continue;
            found[std::size_t(slot)] = s[1] + c;
            count++;
        }
    }
    // All 16 slots are written, so an output that is no longer patched gets 0.
    for (int slot = 0; slot < 16; slot++)
        writeAndMark(e, M::kBackupEffectDst, slot / 2, slot % 2, found[std::size_t(slot)], kAllButSet8);
}

// For each channel the first module's source wins, and the second fills in where the first has 0:
// 3 and 7 give 3, 0 and 7 give 7.
void mergePatchSources(CElement** e, int first, int second, int target, std::uint32_t clientMask) {
    const CElement* f = module(e, first);
    if (f == nullptr)
        return;
    std::array<int, 256> merged;
    const int channels = f->channelCount();
    for (int p = 0; p < f->paramCount(); p++) {
        const TColumn a(e, first, p);
        const TColumn b(e, second, p);
        // The buffer holds 256 channels, so a larger module is written value by value. Otherwise
        // the buffer is filled, and handed on, only up to the channel count.
        if (channels > int(merged.size())) {
            for (int c = 0; c < channels; c++)
                writeAndMark(e, target, c, p, a[c] != 0 ? a[c] : b[c], clientMask);
            continue;
        }
        for (int c = 0; c < channels; c++)
            merged[std::size_t(c)] = a[c] != 0 ? a[c] : b[c];
        writeColumnAndMark(e, target, p, merged.data(), channels, clientMask);
    }
}

// ---- patch libraries

void inputPatchPreRecall(CElement** e, THookArgs*, int, int, int) {
    // patchPostRecall lifts the bypass again, after plain loads as well.
    setVscBypass(e, M::kPatchInInput, M::kPatchInInsertInput, true);
}
void outputPatchPreRecall(CElement** e, THookArgs*, int, int, int) {
    setVscBypass(e, M::kPatchOutInsertInput, M::kPatchMonitorInsertInput, true);
}
void inputPatchPostRecall(CElement** e, THookArgs* args, int clientMask, int, int flag) {
    patchPostRecall(e, args, clientMask, flag, false);
}
void outputPatchPostRecall(CElement** e, THookArgs* args, int clientMask, int, int flag) {
    patchPostRecall(e, args, clientMask, flag, true);
}

// ---- channel libraries

void inputChannelPreRecall(CElement** e, THookArgs* args, int clientMask, int, int) {
    std::uint8_t* area = saveArea(e, kLibInputChannel, 20);
    if (area == nullptr)
        return;
    const std::uint32_t mask = maskOf(clientMask);
    const int c = args->channel;
    // Words 0 to 2 hold the pan mode and the two gang switches, 3 and 4 the links returned by
    // holdLink; the post-recall hook reads them from the same places.
    putWord(area, 0, readValue(e, M::kInputPan, c, P::kInputPan::kPanMode));
    putWord(area, 1, readValue(e, M::kInputAttenuator, c, P::kInputAttenuator::kAttGang));
    putWord(area, 2, readValue(e, M::kInputDelay, c, P::kInputDelay::kDelayGang));
    // These are switched off before the recalled values come in, so that no gang is active while
    // they are written.
    writeAndMark(e, M::kInputPan, c, P::kInputPan::kPanMode, 0, mask);
    writeAndMark(e, M::kInputAttenuator, c, P::kInputAttenuator::kAttGang, 0, mask);
    writeAndMark(e, M::kInputDelay, c, P::kInputDelay::kDelayGang, 0, mask);
    putWord(area, 3, holdLink(e, kLibInputChannel, args, M::kInputCompLink, mask));
    putWord(area, 4, holdLink(e, kLibInputChannel, args, M::kInputEQLink, mask));
}

// Puts back what the pre-recall hook took away, the pan mode and gangs first and the links last,
// with the extra defaults of entry 0 in between. The links wait so that the channel gets them with
// its finished values.
void inputChannelPostRecall(CElement** e, THookArgs* args, int clientMask, int, int) {
    const std::uint8_t* area = saveArea(e, kLibInputChannel, 20);
    if (area == nullptr)
        return;
    const std::uint32_t mask = maskOf(clientMask);
    const int c = args->channel;
    const int panMode = word(area, 0);
    writeAndMark(e, M::kInputPan, c, P::kInputPan::kPanMode, panMode, mask);
    writeAndMark(e, M::kInputAttenuator, c, P::kInputAttenuator::kAttGang, word(area, 1), mask);
    writeAndMark(e, M::kInputDelay, c, P::kInputDelay::kDelayGang, word(area, 2), mask);
    if (args->entry == 0) {
        if (readValue(e, M::kSetupPreference, 20, 0) == 1)
            checkedWrite(e, M::kInputFader, c, 0, kUnityStep, mask);
        if (readValue(e, M::kInputPair, c, 0) == 1) {
            const int p = c ^ 1;
            // The pan mode of both channels is 0 while the pair is panned apart, the even channel
            // to the minimum and the odd one to the maximum. Afterwards both get the recalled
            // channel's saved pan mode, the partner too.
            for (int x : {c, p})
                checkedWrite(e, M::kInputPan, x, P::kInputPan::kPanMode, 0, mask);
            for (int x : {c, p}) {
                const int pan = (x & 1) == 0 ? minimumOf(e, M::kInputPan, P::kInputPan::kChannelPan, 0)
                                             : maximumOf(e, M::kInputPan, P::kInputPan::kChannelPan, 0);
                checkedWrite(e, M::kInputPan, x, P::kInputPan::kChannelPan, pan, mask);
            }
            for (int x : {c, p})
                checkedWrite(e, M::kInputPan, x, P::kInputPan::kPanMode, panMode, mask);
        }
        // The send elements come in groups of three: mix 2 uses element 3 + 3 * 2 = 9, which is
        // set to 0 when the mix has the fixed type.
        for (int i = 0; i < channelCount(e, M::kMixType); i++)
            if (readValue(e, M::kMixType, i, P::kMixType::kMixTypeFix) == 1)
                checkedWrite(e, M::kInputToMix, c, 3 + 3 * i, 0, mask);
    }
    // holdLink may have cleared the links in the caller's record; they are put back so that the
    // record keeps its own link values.
    setRecordLink(e, kLibInputChannel, args, M::kInputCompLink, word(area, 3));
    setRecordLink(e, kLibInputChannel, args, M::kInputEQLink, word(area, 4));
    checkedWrite(e, M::kInputCompLink, c, 0, word(area, 3), mask);
    checkedWrite(e, M::kInputEQLink, c, 0, word(area, 4), mask);
}

// Follows the scheme of the input channels with three words: delay gang, compressor link and EQ
// link. The post-recall hook repeats the tests of area and variant, so it restores only what was
// saved.
void outputChannelPreRecall(CElement** e, THookArgs* args, int clientMask, int, int) {
    TOutputModules m{};
    std::uint8_t* area = saveArea(e, kLibOutputChannel, 12);
    if (area == nullptr || !outputModules(args->variant, &m))
        return;
    const std::uint32_t mask = maskOf(clientMask);
    const int c = args->channel;
    putWord(area, 0, readValue(e, m.delay, c, P::kMixDelay::kDelayGang));
    writeAndMark(e, m.delay, c, P::kMixDelay::kDelayGang, 0, mask);
    putWord(area, 1, holdLink(e, kLibOutputChannel, args, m.compLink, mask));
    putWord(area, 2, holdLink(e, kLibOutputChannel, args, m.eqLink, mask));
}

void outputChannelPostRecall(CElement** e, THookArgs* args, int clientMask, int, int) {
    TOutputModules m{};
    const std::uint8_t* area = saveArea(e, kLibOutputChannel, 12);
    if (area == nullptr || !outputModules(args->variant, &m))
        return;
    const std::uint32_t mask = maskOf(clientMask);
    const int c = args->channel;
    writeAndMark(e, m.delay, c, P::kMixDelay::kDelayGang, word(area, 0), mask);
    setRecordLink(e, kLibOutputChannel, args, m.compLink, word(area, 1));
    setRecordLink(e, kLibOutputChannel, args, m.eqLink, word(area, 2));
    // Entry 0 on a paired mix pans the pair apart: for channel 7, mix 6 gets -63 and mix 7 gets
    // 63.
    if (args->variant == 0 && args->entry == 0 && readValue(e, M::kMixPair, c, P::kMixPair::kPair) != 0) {
        const int even = c & ~1;
        writeAndMark(e, M::kMixToStereo, even, P::kMixToStereo::kMixToStereoPan, -63, mask);
        writeAndMark(e, M::kMixToStereo, even + 1, P::kMixToStereo::kMixToStereoPan, 63, mask);
    }
    checkedWrite(e, m.compLink, c, 0, word(area, 1), mask);
    checkedWrite(e, m.eqLink, c, 0, word(area, 2), mask);
}

void outputEqPostRecall(CElement** e, THookArgs* args, int clientMask, int undo, int flag) {
    // Only an entry stored as variant 1 and recalled into another variant goes on from here;
    // elements 23 to 42 of the target are then set to their defaults.
    if (plainLoad(args, flag) || undo || args->variant == 1 || args->storedVariant != 1)
        return;
    const int target = args->variant == 0   ? M::kMixEQ
                       : args->variant == 2 ? M::kStereoEQ
                       : args->variant == 3 ? M::kPEQ
                                            : -1;
    const CElement* x = module(e, target);
    if (x == nullptr)
        return;
    for (int p = 23; p <= 42 && p < x->paramCount(); p++)
        checkedWrite(e, target, args->channel, p, x->staticDefault(p), maskOf(clientMask));
}

void effectPostRecall(CElement** e, THookArgs* args, int clientMask, int, int flag) {
    if (plainLoad(args, flag))
        return;
    // The title comes from the library's title words, as in effectPreStore, and not from the
    // values just recalled.
    for (int p = 0; p < 4; p++)
        checkedWrite(e, M::kEffect, args->channel, p, readValue(e, M::kBackupLibraryTitle, 10, p),
                     maskOf(clientMask));
}

// ---- head amplifiers

void haPreRecall(CElement** e, THookArgs* args, int, int, int flag) {
    if (plainLoad(args, flag)) {
        // The rules stay off until haPostRecall makes the same test and turns them on. Other
        // recalls leave the rules alone and save the unit types instead.
        anyModule(e)->setRulesActiveWithEvent(false);
        return;
    }
    std::uint8_t* area = saveArea(e, kLibHeadAmp, 16);
    if (area == nullptr)
        return;
    // Each unit has one byte, so a type must lie within 0 to 255.
    for (int u = 0; u < 16; u++)
        area[u] = std::uint8_t(readValue(e, M::kHX716, u, P::kHX716::kHX716Type));
}

void haPostRecall(CElement** e, THookArgs* args, int clientMask, int, int flag) {
    if (plainLoad(args, flag)) {
        anyModule(e)->setRulesActiveWithEvent(true);
        return;
    }
    const std::uint32_t mask = maskOf(clientMask);
    const int units = channelCount(e, M::kHX716Setup);
    if (args->entry != 0) {
        // Bit u is set when the recalled port of unit u differs from the setup: units 0 and 3 give
        // 9. This must come before the loop below, which copies the setup over the recalled ports.
        std::int32_t bits = 0;
        for (int u = 0; u < units && u < 16; u++)
            if (readValue(e, M::kHX716Setup, u, P::kHX716Setup::kHX716Port) !=
                readValue(e, M::kSetupHX716, u, P::kSetupHX716::kHX716Port))
                bits |= 1 << u;
        if (bits != 0)
            raiseEvent(e, kEventHeadAmpUnitsChanged, mask, kLibHeadAmp, args->entry, bits, 0);
    }
    const CElement* setup = module(e, M::kSetupHX716);
    for (int p = 0; setup != nullptr && p < setup->paramCount(); p++)
        for (int u = 0; u < units; u++)
            checkedWrite(e, M::kHX716Setup, u, p, readValue(e, M::kSetupHX716, u, p), mask);
    const int amps = channelCount(e, M::kHX716);
    for (int u = 0; u < amps; u++) {
        // Gains of type 2 units are rounded here because hx716Change leaves gains alone while the
        // head amplifier library is recalled.
        if (readValue(e, M::kSetupHX716Type, u, P::kSetupHX716Type::kHX716Type) != 2)
            continue;
        for (int g = P::kHX716::kHX716Gain1; g <= P::kHX716::kHX716Gain8; g++) {
            const int gain = readValue(e, M::kHX716, u, g);
            const int rounded = roundGainToStep6(e, gain);
            if (rounded != gain)
                writeAndMark(e, M::kHX716, u, g, rounded, mask);
        }
    }
    // The types saved before the recall win over the recalled ones, so an entry does not change
    // the type of a unit.
    if (const std::uint8_t* area = saveArea(e, kLibHeadAmp, 16))
        for (int u = 0; u < amps && u < 16; u++)
            writeAndMark(e, M::kHX716, u, P::kHX716::kHX716Type, area[u], mask);
    // As with the patches, entry 0 becomes link number 1; entries from 200 up leave the number as
    // it is.
    if (args->entry < 200)
        writeAndMark(e, M::kSceneHALink, 0, P::kSceneInPatchLink::kLinkNo, args->entry + 1,
                     linkNumberMask(e, mask));
}

// ---- collections

void setupPreRecall(CElement** e, THookArgs*, int, int, int) {
    checkedWrite(e, M::kSetupTrackingRecallMaster, 0, P::kSetupTrackingRecallMaster::kTrackingOffsetLock, 0,
                 kClientAll);
    // All ports go to 0 first, so none of the old setup's is still held when the recalled ones
    // come in.
    for (int c = 0; c < channelCount(e, M::kSetupHX716); c++)
        checkedWrite(e, M::kSetupHX716, c, P::kSetupHX716::kHX716Port, 0, kClientAll);
}

void setupPostRecall(CElement** e, THookArgs*, int, int, int) {
    fixupSceneRecallSafeCounts(e);
    fixupSetupRecallSafeCounts(e);
}

void eventListPostRecall(CElement** e, THookArgs*, int clientMask, int, int) {
    for (int c = 0; c < 2; c++)
        checkedWrite(e, M::kSetupTCEventSetting, c, P::kSetupTCEventSetting::kTCEventCanUndo, 0,
                     maskOf(clientMask));
}

void inputEqCollectionPostRecall(CElement** e, THookArgs* args, int, int, int) {
    eqCollectionPostRecall(e, M::kInputEQ, args);
}
void mixEqCollectionPostRecall(CElement** e, THookArgs* args, int, int, int) {
    eqCollectionPostRecall(e, M::kMixEQ, args);
}
void matrixEqCollectionPostRecall(CElement** e, THookArgs* args, int, int, int) {
    eqCollectionPostRecall(e, M::kMatrixEQ, args);
}
void stereoEqCollectionPostRecall(CElement** e, THookArgs* args, int, int, int) {
    eqCollectionPostRecall(e, M::kStereoEQ, args);
}

void effectCollectionPostRecall(CElement** e, THookArgs* args, int, int, int) {
    // No value is written; the four title elements are only marked for client mask 32.
    if (CElement* x = module(e, M::kEffect))
        for (int p = 0; p < 4; p++)
            x->markDirty(args->channel, p, 32);
}

} // namespace NSRules

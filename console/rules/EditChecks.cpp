/*
 * Decides what becomes of a parameter write before it is stored: a check returns kCheckAllowed, a
 * refusal code, or kCheckDone when it has carried the write out itself. The table at the end maps
 * a check number to a row function, and the rows combine the helpers defined first: output
 * isolation during recalls, operation locks, step alignment, cue release and cascade links. A row
 * may also change the record it gets, so that the value is aligned or another module or channel
 * receives the write. Order matters inside a row, since the first refusal ends it and a test
 * placed after a redirection sees the new target.
 */
#include "console/rules/EditChecks.h"

#include "console/libraries/CLibraryBase.h"
#include "console/model/RuleTables.h"
#include "console/rules/ChannelState.h"
#include "console/rules/DynamicRanges.h"
#include "console/rules/PatchChecks.h"
#include "console/rules/RuleFrame.h"

namespace NSRules {

namespace {

namespace Lock = P::kBackupOperationLock;

int lockValue(CElement** e, int element) {
    return readValue(e, M::kBackupOperationLock, 0, element);
}

// The recall-aware lock: entry recalls of the watched library pass while the recall lock is off.
std::int16_t recallAwareLock(CElement** e, int lockElement, int watchedLibrary, bool channelMoveBypass) {
    // The bypass is tested before any lock is read, so a locked parameter does not stop a pair
    // copy for the callers that ask for it.
    if (channelMoveBypass && pairCopyActive(e))
        return kCheckAllowed;
    // Only a recall of the watched library counts here: checkInPatchLock watches kLibInputPatch,
    // the switch checks watch kLibScene. With the recall lock on, the recall meets the same lock
    // test as a manual edit.
    if (entryRecallActive(e, watchedLibrary) && lockValue(e, Lock::kRecallLock) == 0)
        return kCheckAllowed;
    return plainLockTest(e, lockElement);
}

} // namespace

// Bus kinds are numbered 0 mix, 1 matrix and 2 stereo; busIsolation and the source ranges use the
// same numbers. Another kind gives -1, and busIsolation avoids that by returning early on a
// negative kind.
int isolationModule(int busKind) {
    static const int kModules[3] = {M::kSetupOutputIsolateMix, M::kSetupOutputIsolateMatrix,
                                    M::kSetupOutputIsolateStereo};
    return busKind >= 0 && busKind < 3 ? kModules[busKind] : -1;
}

// One bit shared between mask and the mode of the bus is enough. A bus number outside the module
// counts as not isolated, so callers may pass bus + 1 or a computed bus without testing it first.
bool busIsolated(CElement** e, int isolationModuleNumber, int bus, int mask) {
    if (bus < 0 || bus >= channelCount(e, isolationModuleNumber))
        return false;
    // The element numbers of the mix module serve for the matrix and stereo modules too, so the
    // three must keep the same layout.
    return readValue(e, isolationModuleNumber, bus, P::kSetupOutputIsolateMix::kIsolateOn) == 1 &&
           (readValue(e, isolationModuleNumber, bus, P::kSetupOutputIsolateMix::kIsolateMode) & mask) != 0;
}

namespace {

bool isolationDuringRecall(CElement** e) {
    // Without a running recall the isolation settings have no effect, so an isolated bus can still
    // be edited by hand.
    return readValue(e, M::kSetupOutputIsolate, 0, P::kSetupOutputIsolate::kOutputIsolate) == 1 &&
           recallRunning(e);
}

// Whether the bus that ref writes is isolated for bits (the test without its recall condition).
std::int16_t busIsolation(CElement** e, const TParamRef* ref, int bits) {
    // kind stays -1 for a module that is tied to no output bus here, and the write then passes.
    // pair marks writes that concern two neighbouring buses: bus then holds the even one, and the
    // odd one is tested as well.
    int kind = -1, bus = -1;
    bool pair = false;
    const int m = ref->module;
    if (m == M::kMixPair) {
        // Clearing the lowest bit finds the pair from either side: channel 7 gives bus 6, then
        // buses 6 and 7 are both tested, and one isolated bus is enough to refuse the write.
        kind = 0, bus = ref->channel & ~1, pair = true;
    } else if (m == M::kMixType || (m >= M::kMixPostToStereo && m <= M::kMixDCA)) {
        // The range in this condition depends on the module numbering: a module placed between its
        // two ends is treated as one whose channel is the mix bus. The matrix and stereo ranges
        // below work the same way.
        kind = 0, bus = ref->channel;
    } else if (m == M::kInputToMix) {
        // A mix owns three consecutive elements from kMix1On on, so kMix1On + 14 belongs to bus 14
        // / 3 = 4. Elements before kMix1On leave kind at -1 and pass.
        if (ref->element >= P::kInputToMix::kMix1On)
            kind = 0, bus = (ref->element - P::kInputToMix::kMix1On) / 3;
    } else if (m == M::kInputToMixPan) {
        // One element serves two mixes here: element 3 stands for buses 6 and 7.
        kind = 0, bus = 2 * ref->element, pair = true;
    } else if (m == M::kMatrixPair) {
        kind = 1, bus = ref->channel & ~1, pair = true;
    } else if (m >= M::kMatrixFadeTime && m <= M::kMatrixDCA) {
        kind = 1, bus = ref->channel;
    } else if (m == M::kSceneCenterBusControl) {
        // This module counts as bus index 2 of the stereo kind, whatever channel ref holds.
        kind = 2, bus = 2;
    } else if (m == M::kStereoPair) {
        kind = 2, bus = ref->channel & ~1, pair = true;
    } else if (m >= M::kStereoFadeTime && m <= M::kStereoDCA) {
        kind = 2, bus = ref->channel;
    }
    if (kind < 0)
        return kCheckAllowed;
    const int isolation = isolationModule(kind);
    // kIsolateBase is added for each caller, so a bus isolated in that mode is held back whichever
    // parameter group bits names.
    const int mask = bits | kIsolateBase;
    if (busIsolated(e, isolation, bus, mask) || (pair && busIsolated(e, isolation, bus + 1, mask)))
        return kCheckLocked;
    return kCheckAllowed;
}

// Whether a bus that feeds ref's channel through one of sources is isolated (the test without its
// recall condition).
std::int16_t sourceIsolation(CElement** e, const TParamRef* ref, const TSourceParam* sources, int sourceCount,
                             const TSourceRanges& ranges) {
    for (int i = 0; i < sourceCount; i++) {
        // The source number stored for ref's channel tells which bus feeds it. With the GEQ
        // ranges, 83 lies in 81..88, so it is matrix bus 83 - 81 = 2.
        const int s = readValue(e, sources[i].module, ref->channel, sources[i].element);
        for (int kind = 0; kind < 3; kind++) {
            if (s < ranges.lo[kind] || s > ranges.hi[kind])
                continue;
            if (busIsolated(e, isolationModule(kind), s - ranges.lo[kind], kIsolateBase | kIsolateInsert))
                return kCheckLocked;
            // The ranges of the kinds do not overlap in the tables used here, so after one match
            // the search goes on with the next source.
            break;
        }
    }
    return kCheckAllowed;
}

const TSourceParam kGeqSources[] = {{M::kPatchOutGEQSrc, P::kPatchOutGEQSrc::kGEQIn}};
// Lowest and highest source number for each bus kind: 57..80 for 24 mixes, 81..88 for 8 matrices,
// 89..92 for 4 stereo buses. A number outside these ranges has no output bus to test.
const TSourceRanges kGeqSourceRanges = {{57, 81, 89}, {80, 88, 92}};

} // namespace

// Isolation keeps a bus out of recalls. The undo of a recall puts back what the channel held before
// the recall: the recalled record's writes pass, while the hooks' own writes still leave isolated
// buses alone (recallIsolationKeeps).
bool isolationApplies(CElement** e) {
    return isolationDuringRecall(e) && !recallUndoRunning(e);
}

bool recallIsolationKeeps(CElement** e, int moduleNumber, int channel, int element, int bits) {
    if (!isolationDuringRecall(e))
        return false;
    // The record is built only to reuse the tests below. Neither of them looks at its value;
    // module, channel and element decide.
    TParamRef ref{moduleNumber, channel, element, readValue(e, moduleNumber, channel, element)};
    // A GEQ rack is judged by the bus that feeds it, and bits plays no part in this branch.
    if (moduleNumber == M::kGEQ)
        return sourceIsolation(e, &ref, kGeqSources, 1, kGeqSourceRanges) == kCheckLocked;
    return busIsolation(e, &ref, bits) == kCheckLocked;
}

std::int16_t checkOutputIsolation(CElement** e, const TParamRef* ref, int bits) {
    // kCheckAllowed has to be zero: callers test the result with a plain if and go on to their
    // next check only when it is.
    return isolationApplies(e) ? busIsolation(e, ref, bits) : kCheckAllowed;
}

std::int16_t checkSourceIsolation(CElement** e, const TParamRef* ref, const TSourceParam* sources,
                                  int sourceCount, const TSourceRanges& ranges) {
    return isolationApplies(e) ? sourceIsolation(e, ref, sources, sourceCount, ranges) : kCheckAllowed;
}

std::int16_t checkGeqSourceIsolation(CElement** e, const TParamRef* ref) {
    return checkSourceIsolation(e, ref, kGeqSources, 1, kGeqSourceRanges);
}

std::int16_t checkEffectSourceIsolation(CElement** e, const TParamRef* ref) {
    // An effect unit has two inputs, and an isolated bus on either of them refuses the write to
    // the unit.
    static const TSourceParam kSources[] = {{M::kPatchOutEffectSrc, P::kPatchOutEffectSrc::kEffectIn1},
                                            {M::kPatchOutEffectSrc, P::kPatchOutEffectSrc::kEffectIn2}};
    // These numbers lie 24 above the GEQ ones, so the same number means different buses in the two
    // tables: 83 is mix index 2 here but matrix index 2 for a GEQ.
    static const TSourceRanges kRanges = {{81, 105, 113}, {104, 112, 116}};
    return checkSourceIsolation(e, ref, kSources, 2, kRanges);
}

std::int16_t plainLockTest(CElement** e, int lockElement) {
    // kParameterLock is the master switch: a single lock has an effect only while the master is on
    // too.
    return (lockValue(e, Lock::kParameterLock) == 1 && lockValue(e, lockElement) == 1) ? kCheckLocked
                                                                                       : kCheckAllowed;
}

std::int16_t checkDCAMuteLock(CElement** e, const TParamRef*) {
    return recallAwareLock(e, Lock::kLockDCAMuteOn, kLibScene, false);
}

std::int16_t checkInputOnLock(CElement** e, const TParamRef*) {
    // The pair copy bypass is given here and in checkInPatchLock but not in the output and DCA
    // checks, so a pair copy gets past the locks of the input side only.
    return recallAwareLock(e, Lock::kLockInChOn, kLibScene, true);
}

std::int16_t checkInPatchLock(CElement** e, const TParamRef*) {
    return recallAwareLock(e, Lock::kLockInPatch, kLibInputPatch, true);
}

std::int16_t checkOutChannelOnLock(CElement** e, const TParamRef* ref) {
    // Isolation needs its own test, because recallAwareLock lets a scene recall through while the
    // recall lock is off, and the recall would then overwrite an isolated bus.
    if (const std::int16_t r = checkOutputIsolation(e, ref, kIsolateChannelOn))
        return r;
    return recallAwareLock(e, Lock::kLockOutChOn, kLibScene, false);
}

std::int16_t checkMixToStereoLock(CElement** e, const TParamRef* ref) {
    // Only kIsolateBase counts for this switch. A bus isolated with nothing but kIsolateChannelOn
    // does not hold it back.
    if (const std::int16_t r = checkOutputIsolation(e, ref, kIsolateBase))
        return r;
    return recallAwareLock(e, Lock::kLockMixToStOn, kLibScene, false);
}

std::int16_t checkOutPatchLock(CElement** e, const TParamRef*) {
    return recallAwareLock(e, Lock::kLockOutPatch, kLibOutputPatch, false);
}

std::int16_t checkDitherLock(CElement** e, const TParamRef*) {
    return plainLockTest(e, Lock::kLockDither);
}

std::int16_t checkWordClockLock(CElement** e, const TParamRef*) {
    return plainLockTest(e, Lock::kLockWCSetup);
}

std::int16_t checkSystemConfigLock(CElement** e, const TParamRef* ref) {
    // The mix type, which also comes through here, has its isolation tested by its own row before
    // the call.
    if (ref->module == M::kSceneCenterBusControl)
        if (const std::int16_t r = checkOutputIsolation(e, ref, kIsolateBase))
            return r;
    const bool sceneRecall = entryRecallActive(e, kLibScene);
    // These three modules are the exception to the pass further down. During a scene recall they
    // are refused when the recall lock, the parameter lock and the system configuration lock are
    // all on; if one of them is off, they are treated like other modules.
    if ((ref->module == M::kSceneSurroundMode || ref->module == M::kSceneCenterBusControl ||
         ref->module == M::kMixType) &&
        sceneRecall && lockValue(e, Lock::kRecallLock) == 1 && lockValue(e, Lock::kParameterLock) == 1 &&
        lockValue(e, Lock::kLockSysConfig) == 1)
        return kCheckLocked;
    // The remaining scene modules pass during a scene recall even with the recall lock on. A
    // module that is not found goes to the plain lock test.
    const CElement* written = module(e, ref->module);
    if (written != nullptr && written->isSceneModule() && sceneRecall)
        return kCheckAllowed;
    return plainLockTest(e, Lock::kLockSysConfig);
}

std::int16_t alignToStep(CElement** e, TParamRef* ref, int step) {
    // A step of 0 would divide by zero, so such a call leaves the value as it is.
    if (!rulesActive(e) || step <= 0)
        return kCheckAllowed;
    // The grid starts at the stored value, not at zero, and rounding goes away from it, so that
    // the smallest change still moves a whole step. With 3 stored and a step of 5, 4 becomes 3 + 5
    // = 8 and -3 becomes 3 - 2 * 5 = -7. A value equal to the stored one stays.
    const int current = readValue(e, ref->module, ref->channel, ref->element);
    int v = ref->value;
    if (v > current)
        v = current + step * ((v - current + step - 1) / step);
    else if (v < current)
        v = current - step * ((current - v + step - 1) / step);
    // An aligned value never passes the limits, even when the stored one is off the step grid.
    ref->value = clampTo(v, minimumOf(e, ref->module, ref->element, ref->channel),
                         maximumOf(e, ref->module, ref->element, ref->channel));
    return kCheckAllowed;
}

std::int16_t alignToStep10(CElement** e, TParamRef* ref) {
    return alignToStep(e, ref, 10);
}

std::int16_t alignToStep5(CElement** e, TParamRef* ref) {
    return alignToStep(e, ref, 5);
}

std::int16_t checkInputStripParam(CElement** e, TParamRef* ref) {
    if (!rulesActive(e))
        return kCheckAllowed;
    const CElement* m = module(e, ref->module);
    if (m == nullptr)
        return kCheckAllowed;
    // Channels from 56 on hold nothing but the static default. Writing that default still passes,
    // so a reset does not fail there.
    if (ref->channel > 55 && ref->value != m->staticDefault(ref->element))
        return kCheckOutOfRange;
    // The static minimum picks the parameters that move in steps of 10. A new parameter with a
    // minimum of -540 or -720 is therefore aligned without being listed anywhere in this function.
    const int minimum = m->minValue(ref->element, 0);
    if (minimum == -540 || minimum == -720)
        return alignToStep10(e, ref);
    return kCheckAllowed;
}

// Points ref at another bus that has the same link number and whose cascade parameter link is on;
// if there is none, ref stays as it is. Steps that the caller takes afterwards work on the new
// target.
void followCascadeLink(CElement** e, TParamRef* ref, TCascadeLinkTable table) {
    // Internal accesses have to reach the bus they name, so they are not redirected.
    if (internalAccess(e))
        return;
    if (readValue(e, M::kSetupDIOCascade, 0, P::kSetupDIOCascade::kDIOCascadeOn) != 1 ||
        readValue(e, M::kSetupDIOCascade, 0, P::kSetupDIOCascade::kDIOCascadeType) <= 1)
        return;
    const bool eq = table == TCascadeLinkTable::EQ;
    int link = -1;
    if (ref->module == (eq ? M::kMixEQ : M::kMixComp))
        link = eq ? M::kMixEQLink : M::kMixCompLink;
    else if (ref->module == (eq ? M::kMatrixEQ : M::kMatrixComp))
        link = eq ? M::kMatrixEQLink : M::kMatrixCompLink;
    else if (ref->module == (eq ? M::kStereoEQ : M::kStereoComp))
        link = eq ? M::kStereoEQLink : M::kStereoCompLink;
    if (link < 0)
        return;
    const int n = readValue(e, link, ref->channel, 0);
    // Link number 0 means that the bus is in no group. Without this test the unlinked buses would
    // match one another.
    if (n == 0)
        return;
    struct Candidates {
        int linkModule, targetModule, paramLinkModule, count;
    };
    // clang-format off
    const Candidates kinds[2] = {
        {eq ? M::kMixEQLink : M::kMixCompLink, eq ? M::kMixEQ : M::kMixComp, M::kSetupDIOCascadeParamLinkMix, 24},
        {eq ? M::kStereoEQLink : M::kStereoCompLink, eq ? M::kStereoEQ : M::kStereoComp,
         M::kSetupDIOCascadeParamLinkSt, 4}};
    // clang-format on
    for (const Candidates& k : kinds) {
        // The first match wins, with mixes 0..23 before stereo buses 0..3. Matrices have no entry
        // in kinds, so a write can be redirected from a matrix but not to one.
        for (int j = 0; j < k.count; j++) {
            // The written bus carries its own link number and would otherwise match itself.
            if (k.targetModule == ref->module && j == ref->channel)
                continue;
            if (readValue(e, k.linkModule, j, 0) == n && readValue(e, k.paramLinkModule, j, 0) == 1) {
                // Module and channel change but the element stays, so the mix, matrix and stereo
                // modules must number their elements alike.
                ref->channel = j;
                ref->module = k.targetModule;
                return;
            }
        }
    }
}

std::int16_t checkCueFaderRelease(CElement** e, const TParamRef* ref, int faderModule,
                                  int backupFaderModule) {
    // Only switching a cue on can be refused; switching it off passes whatever the fader does.
    if (!rulesActive(e) || ref->value != 1)
        return kCheckAllowed;
    if (readValue(e, M::kSetupCue, 0, P::kSetupCue::kFaderCueRelease) == 0)
        return kCheckAllowed;
    const CElement* f = module(e, faderModule);
    const CElement* b = module(e, backupFaderModule);
    // The live and the backup fader are both looked at, and either one standing above or below 0
    // refuses the cue. A module that is not found counts as a fader at 0.
    if ((f != nullptr && f->readImage(ref->channel, 0, false) != 0) ||
        (b != nullptr && b->readImage(ref->channel, 0, false) != 0))
        return kCheckNotAvailable;
    return kCheckAllowed;
}

std::int16_t checkEffectType(CElement** e, const TParamRef* ref) {
    if (!rulesActive(e))
        return kCheckAllowed;
    const int t = ref->value;
    // Type 49 lies between refused types but passes, so the test cannot be shortened to a single
    // range.
    return ((t >= 43 && t <= 48) || t == 50 || t == 51) ? kCheckEffectNotAvailable : kCheckAllowed;
}

int roundGainToStep6(CElement** e, int gain) {
    // The remainder of a negative number is negative or zero in C++, so it is first brought into
    // 0..5: -10 % 6 is -4, which becomes 2.
    const int r = ((gain % 6) + 6) % 6;
    int g = gain;
    // Remainders 1 and 2 round down, 3 to 5 round up: -10 becomes -12, 8 becomes 6 and 9 becomes
    // 12. The grid is fixed at multiples of 6, so the stored gain does not matter, unlike in
    // alignToStep.
    if (r != 0)
        g = gain - r + (r > 2 ? 6 : 0);
    // The limits of the first gain on channel 0 stand for those of each gain that is rounded here.
    return clampTo(g, minimumOf(e, M::kHX716, P::kHX716::kHX716Gain1, 0),
                   maximumOf(e, M::kHX716, P::kHX716::kHX716Gain1, 0));
}

namespace {

// ---- the rows

std::int16_t allow(CElement**, TParamRef*, int) {
    return kCheckAllowed;
}

// The third argument holds isolation bits here, while the rows get the mask of the write in that
// place. A row must not hand its own mask on to this function.
std::int16_t isolation(CElement** e, TParamRef* ref, int bits) {
    return checkOutputIsolation(e, ref, bits);
}

std::int16_t headAmpUnit(CElement** e, TParamRef* ref, int) { // 1
    if (!rulesActive(e))
        return kCheckAllowed;
    const CElement* m = module(e, ref->module);
    // Unit 8 accepts only its static default and returns here, so the port comparison below does
    // not apply to it. If the module is not found there is no default to compare with, and the
    // write passes.
    if (ref->channel == 8)
        return (m != nullptr && ref->value != m->staticDefault(ref->element)) ? kCheckNotAvailable
                                                                              : kCheckAllowed;
    // While a head amp entry with a non-zero number is being recalled, a unit whose ports differ
    // between kHX716Setup and kSetupHX716 gets kCheckSame instead of the recalled value. Other
    // writes skip this comparison.
    std::uint16_t entry = 0;
    const CLibraryBase* l = library(e, kLibHeadAmp);
    if (l != nullptr && l->recallingState(&entry) && (entry & kEntryNumberMask) != 0 &&
        readValue(e, M::kHX716Setup, ref->channel, P::kHX716Setup::kHX716Port) !=
            readValue(e, M::kSetupHX716, ref->channel, P::kSetupHX716::kHX716Port))
        return kCheckSame;
    return kCheckAllowed;
}

std::int16_t headAmpGain(CElement** e, TParamRef* ref, int mask) { // 2
    if (!rulesActive(e))
        return kCheckAllowed;
    if (const std::int16_t r = headAmpUnit(e, ref, mask))
        return r;
    if (readValue(e, M::kSetupHX716Type, ref->channel, P::kSetupHX716Type::kHX716Type) != 2)
        return kCheckAllowed;
    // A recall must give the same gain whatever was set before, so it rounds to fixed multiples of
    // 6. A manual edit steps from the stored gain instead: with 4 stored, 5 becomes 10 if the
    // limits allow it.
    if (entryRecallActive(e, kLibHeadAmp)) {
        ref->value = roundGainToStep6(e, ref->value);
        return kCheckAllowed;
    }
    return alignToStep(e, ref, 6);
}

std::int16_t backupFader(CElement** e, TParamRef* ref, int) { // 4
    if (!rulesActive(e))
        return kCheckAllowed;
    // A write to a backup fader is sent on to the live fader with the same channel and element.
    // The module is replaced before the isolation test, so that the test judges the fader that
    // will really be written.
    switch (ref->module) {
    case M::kBackupInputFader:
        ref->module = M::kInputFader;
        break;
    case M::kBackupMixFader:
        ref->module = M::kMixFader;
        break;
    case M::kBackupMatrixFader:
        ref->module = M::kMatrixFader;
        break;
    case M::kBackupStereoFader:
        ref->module = M::kStereoFader;
        break;
    case M::kBackupDCAFader:
        ref->module = M::kDCAFader;
        break;
    default:
        break;
    }
    return isolation(e, ref, kIsolateFader);
}

std::int16_t backupInputPan(CElement** e, TParamRef* ref, int) { // 5
    if (rulesActive(e))
        ref->module = M::kInputPan;
    return kCheckAllowed;
}

std::int16_t balance(CElement** e, TParamRef* ref, int) { // 6
    if (const std::int16_t r = isolation(e, ref, kIsolateBase))
        return r;
    // A balance of 0 passes on an unpaired bus too, so it can be reset there; any other value
    // needs the bus to be paired.
    if (!rulesActive(e) || ref->value == 0)
        return kCheckAllowed;
    // Stereo is the fallback, so a further balance module would be tested against the stereo pairs
    // unless it is added here.
    const int pairModule = ref->module == M::kMixBalance      ? M::kMixPair
                           : ref->module == M::kMatrixBalance ? M::kMatrixPair
                                                              : M::kStereoPair;
    return readValue(e, pairModule, ref->channel, 0) != 0 ? kCheckAllowed : kCheckOutOfRange;
}

std::int16_t cueDca(CElement** e, TParamRef* ref, int) { // 7
    return checkCueFaderRelease(e, ref, M::kDCAFader, M::kBackupDCAFader);
}
std::int16_t cueInput(CElement** e, TParamRef* ref, int) { // 10
    return checkCueFaderRelease(e, ref, M::kInputFader, M::kBackupInputFader);
}
std::int16_t cueMatrix(CElement** e, TParamRef* ref, int) { // 12
    return checkCueFaderRelease(e, ref, M::kMatrixFader, M::kBackupMatrixFader);
}
std::int16_t cueMix(CElement** e, TParamRef* ref, int) { // 13
    return checkCueFaderRelease(e, ref, M::kMixFader, M::kBackupMixFader);
}
std::int16_t cueStereo(CElement** e, TParamRef* ref, int) { // 14
    return checkCueFaderRelease(e, ref, M::kStereoFader, M::kBackupStereoFader);
}

std::int16_t cueKeyIn(CElement** e, TParamRef* ref, int) { // 11
    if (!rulesActive(e))
        return kCheckAllowed;
    // The last four channels are exempt from the strip rules, including the one that holds
    // channels above 55 at their default. They are counted from the end, so the limit moves with
    // the size of the module.
    if (ref->channel < channelCount(e, ref->module) - 4)
        return checkInputStripParam(e, ref);
    return kCheckAllowed;
}

std::int16_t dcaAssignSetup(CElement** e, TParamRef* ref, int) { // 15
    if (!rulesActive(e))
        return kCheckAllowed;
    switch (ref->value) {
    case 211:
    case 212:
    case 317:
    case 318:
    case 423:
    case 424:
        return kCheckOutOfRange;
    default:
        return kCheckAllowed;
    }
}

std::int16_t dcaMute(CElement** e, TParamRef* ref, int) { // 16
    return checkDCAMuteLock(e, ref);
}

int machineId(CElement** e) {
    return readValue(e, M::kSetupDIOCascade, 0, P::kSetupDIOCascade::kDIOMachineID);
}
int cascadeType(CElement** e) {
    return readValue(e, M::kSetupDIOCascade, 0, P::kSetupDIOCascade::kDIOCascadeType);
}

std::int16_t qrxInPort(CElement** e, TParamRef* ref, int) { // 17
    if (!rulesActive(e))
        return kCheckAllowed;
    if (const std::int16_t r = checkSystemConfigLock(e, ref))
        return r;
    if (ref->value != 3 && ref->value != 4)
        return kCheckAllowed;
    const int id = machineId(e), type = cascadeType(e);
    // Machine 0 loses ports 3 and 4 for any cascade type, machine 1 for types 2 and 3, machine 2
    // for type 6. The output port follows another list for machine 1, so the two conditions cannot
    // be merged.
    if ((id == 1 && (type == 2 || type == 3)) || (id == 2 && type == 6) || id == 0)
        return kCheckOutOfRange;
    return kCheckAllowed;
}

std::int16_t qrxMonitorPort(CElement** e, TParamRef* ref, int) { // 18
    if (!rulesActive(e))
        return kCheckAllowed;
    if (const std::int16_t r = checkSystemConfigLock(e, ref))
        return r;
    const int v = ref->value;
    if (v == 0)
        return kCheckAllowed;
    // With lo above hi the range is empty: for an input port that the switch does not list,
    // monitor ports other than 0 are refused.
    int lo = 1, hi = 0;
    // Input ports 1 to 4 have eight monitor ports each, while 5 and 6 share 33..48. With input
    // port 3, for example, 17..24 are accepted.
    switch (readValue(e, M::kQRXSetup, ref->channel, P::kQRXSetup::kQRXInPort)) {
    case 1:
        lo = 1, hi = 8;
        break;
    case 2:
        lo = 9, hi = 16;
        break;
    case 3:
        lo = 17, hi = 24;
        break;
    case 4:
        lo = 25, hi = 32;
        break;
    case 5:
    case 6:
        lo = 33, hi = 48;
        break;
    default:
        break;
    }
    return (v >= lo && v <= hi) ? kCheckAllowed : kCheckOutOfRange;
}

std::int16_t qrxOutPort(CElement** e, TParamRef* ref, int) { // 19
    if (!rulesActive(e))
        return kCheckAllowed;
    if (const std::int16_t r = checkSystemConfigLock(e, ref))
        return r;
    const int v = ref->value, id = machineId(e), type = cascadeType(e);
    const bool threeOrFour = v == 3 || v == 4;
    // Type 2 takes port 5 away in addition to 3 and 4; types 3 to 5 take only 3 and 4. For any
    // other type machine 1 keeps its full choice.
    if (id == 1) {
        if (type == 2 && (threeOrFour || v == 5))
            return kCheckOutOfRange;
        if ((type == 3 || type == 4 || type == 5) && threeOrFour)
            return kCheckOutOfRange;
    } else if ((id == 2 && type == 6) || id == 0) {
        if (threeOrFour)
            return kCheckOutOfRange;
    }
    return kCheckAllowed;
}

std::int16_t qrxPage(CElement** e, TParamRef* ref, int) { // 20
    if (!rulesActive(e))
        return kCheckAllowed;
    // Both conditions are needed for a refusal, and both look at stored values; the page being
    // written plays no part.
    if (readValue(e, M::kQRXSetup, ref->channel, P::kQRXSetup::kQRXConnect) != 2 &&
        readValue(e, M::kQRXSetup, ref->channel, P::kQRXSetup::kQRXPage) == -1)
        return kCheckNotAvailable;
    return kCheckAllowed;
}

std::int16_t dither(CElement** e, TParamRef* ref, int) { // 22
    return checkDitherLock(e, ref);
}

std::int16_t effectUnit(CElement** e, TParamRef* ref, int) { // 25
    // The source test covers each element of the unit, so an isolated feeding bus also keeps its
    // effect type from changing during a recall.
    if (const std::int16_t r = checkEffectSourceIsolation(e, ref))
        return r;
    if (ref->element == P::kEffect::kEffectType)
        return checkEffectType(e, ref);
    return kCheckAllowed;
}

std::int16_t inputStrip(CElement** e, TParamRef* ref, int) { // 27
    return checkInputStripParam(e, ref);
}

// GEQ link forwarding: a write on a rack linked to its partner goes to the partner when only the
// partner feeds a cascade-linked bus.
bool forwardToLinkedRack(CElement** e, TParamRef* ref, int mask, std::int16_t* result) {
    // The link switch stays on the rack it was sent to; forwarding it would change the partner's
    // link instead.
    if (ref->module == M::kGEQ && ref->element == P::kGEQ::kGEQLink)
        return false;
    // Racks are coupled even with odd: 4 has partner 5, and 5 has partner 4.
    const int partner = ref->channel ^ 1;
    const int link = readValue(e, M::kGEQ, ref->channel, P::kGEQ::kGEQLink);
    // Link 0 means unlinked, and both racks must carry the same number. The partner has to feed a
    // linked bus itself, so the same test made for the partner returns false and a write cannot
    // bounce between the two.
    if (geqFeedsLinkedBus(e, ref->channel) || link == 0 ||
        readValue(e, M::kGEQ, partner, P::kGEQ::kGEQLink) != link || !geqFeedsLinkedBus(e, partner))
        return false;
    // The partner's write is checked in its own right. Success becomes kCheckDone, so that the
    // value is not stored on the first rack as well. The result is filled in only when the
    // function returns true.
    const int r = checkedWrite(e, ref->module, partner, ref->element, ref->value, std::uint32_t(mask));
    *result = r != 0 ? std::int16_t(r) : kCheckDone;
    return true;
}

std::int16_t geqRack(CElement** e, TParamRef* ref, int mask) { // 28
    std::int16_t forwarded = 0;
    if (forwardToLinkedRack(e, ref, mask, &forwarded))
        return forwarded;
    if (const std::int16_t r = checkGeqSourceIsolation(e, ref))
        return r;
    // The 31 gain elements lie in one run and move in steps of 5; the other elements keep the
    // value they are given.
    if (ref->element >= P::kGEQ::kGEQGain1 && ref->element <= P::kGEQ::kGEQGain1 + 30)
        return alignToStep5(e, ref);
    return kCheckAllowed;
}

std::int16_t gpiCalibration(CElement** e, TParamRef* ref, int) { // 30
    if (!rulesActive(e))
        return kCheckAllowed;
    return readValue(e, M::kSetupGPICalibration, ref->channel, P::kSetupGPICalibration::kGPICalibOn) == 1
               ? kCheckNotAvailable
               : kCheckAllowed;
}

std::int16_t inputEqGain(CElement** e, TParamRef* ref, int) { // 31
    return alignToStep5(e, ref);
}

std::int16_t peqSelected(CElement** e, TParamRef* ref, int) { // 32
    return checkGeqSourceIsolation(e, ref);
}

std::int16_t inputOn(CElement** e, TParamRef* ref, int) { // 33
    return checkInputOnLock(e, ref);
}

std::int16_t inputName(CElement** e, TParamRef* ref, int) { // 38
    return checkInPatchLock(e, ref);
}

std::int16_t derivedState(CElement** e, TParamRef* ref, int) { // 41
    // kSetupCue and this run of modules stay writable. The other modules that use this check take
    // writes only while the rules are inactive.
    if (ref->module == M::kSetupCue ||
        (ref->module >= M::kBackupActiveInputOn && ref->module <= M::kBackupActiveStereoOn))
        return kCheckAllowed;
    return rulesActive(e) ? kCheckNotAvailable : kCheckAllowed;
}

std::int16_t dynamicsPair(CElement** e, TParamRef* ref, int) { // 42
    if (!rulesActive(e))
        return kCheckAllowed;
    if (const std::int16_t r = checkInputStripParam(e, ref))
        return r;
    // Dynamics cannot be unpaired while their input channels are paired; the input pair has to be
    // released first.
    return (ref->value == 0 && readValue(e, M::kInputPair, ref->channel, 0) == 1) ? kCheckNotAvailable
                                                                                  : kCheckAllowed;
}

std::int16_t inputPair(CElement** e, TParamRef* ref, int) { // 43
    if (!rulesActive(e))
        return kCheckAllowed;
    return (ref->value == 0 && ref->channel >= 48) ? kCheckOutOfRange : kCheckAllowed;
}

std::int16_t inputPan(CElement** e, TParamRef* ref, int mask) { // 44
    if (!rulesActive(e))
        return kCheckAllowed;
    int stored = ref->value;
    {
        // The inner block limits this switch to the pan rule, so the writeAndMark call below runs
        // without it.
        ScopedUnlockedSilentWritesSwitch internal(e, true);
        stored = runRuleOf(e, M::kInputPan, ref->channel, ref->element, ref->value, std::uint32_t(mask));
    }
    // The pan rule stores the pan itself, as far as a gang lets it move (the value it leaves in
    // its record); this write then changes nothing.
    writeAndMark(e, M::kInputPan, ref->channel, ref->element, stored, std::uint32_t(mask));
    // An ordinary pass would let the requested pan be stored over the one that the rule settled
    // on.
    return kCheckDone;
}

std::int16_t outputComp(CElement** e, TParamRef* ref, int) { // 45
    if (const std::int16_t r = isolation(e, ref, kIsolateComp))
        return r;
    // The isolation test above judged the bus first addressed. From here on ref may name another
    // bus, and the threshold is aligned to the value stored there.
    followCascadeLink(e, ref, TCascadeLinkTable::Compressor);
    // The threshold element of the mix compressor stands for the matrix and stereo compressors
    // too, so their numbering must agree.
    if (ref->element == P::kMixComp::kCompThreshold)
        return alignToStep10(e, ref);
    return kCheckAllowed;
}

std::int16_t outputDelay(CElement** e, TParamRef* ref, int) { // 46
    return isolation(e, ref, kIsolateDelay);
}

std::int16_t outputEq(CElement** e, TParamRef* ref, int) { // 47
    if (const std::int16_t r = isolation(e, ref, kIsolateEQ))
        return r;
    followCascadeLink(e, ref, TCascadeLinkTable::EQ);
    return kCheckAllowed;
}

std::int16_t outputEqGain(CElement** e, TParamRef* ref, int mask) { // 48
    // outputEq may already have redirected ref, so it has to come first: the step is then counted
    // from the gain of the bus that will receive the write.
    if (const std::int16_t r = outputEq(e, ref, mask))
        return r;
    return alignToStep5(e, ref);
}

std::int16_t outputFader(CElement** e, TParamRef* ref, int) { // 49
    return isolation(e, ref, kIsolateFader);
}
std::int16_t outputInsert(CElement** e, TParamRef* ref, int) { // 50
    return isolation(e, ref, kIsolateInsert);
}
std::int16_t outputBase(CElement** e, TParamRef* ref, int) { // 51, 74
    return isolation(e, ref, kIsolateBase);
}
std::int16_t toMatrix(CElement** e, TParamRef* ref, int) { // 52
    return isolation(e, ref, kIsolateToMatrix);
}
std::int16_t inputSendOn(CElement** e, TParamRef* ref, int) { // 53
    return isolation(e, ref, kIsolateSends);
}

std::int16_t midiMessage(CElement** e, TParamRef* ref, int) { // 54
    if (!rulesActive(e))
        return kCheckAllowed;
    return (ref->value == 256 || ref->value == 257) ? kCheckOutOfRange : kCheckAllowed;
}

std::int16_t unpairWhileBusPaired(CElement** e, TParamRef* ref, int busPairModule) {
    if (const std::int16_t r = isolation(e, ref, kIsolateComp))
        return r;
    if (!rulesActive(e))
        return kCheckAllowed;
    // As with the input dynamics, 0 is refused while the buses themselves are paired, so the bus
    // pair has to be released before its compressors.
    return (ref->value == 0 && readValue(e, busPairModule, ref->channel, 0) == 1) ? kCheckNotAvailable
                                                                                  : kCheckAllowed;
}

std::int16_t matrixCompPair(CElement** e, TParamRef* ref, int) { // 55
    return unpairWhileBusPaired(e, ref, M::kMatrixPair);
}
std::int16_t mixCompPair(CElement** e, TParamRef* ref, int) { // 56
    return unpairWhileBusPaired(e, ref, M::kMixPair);
}
std::int16_t stereoCompPair(CElement** e, TParamRef* ref, int) { // 87
    return unpairWhileBusPaired(e, ref, M::kStereoPair);
}

std::int16_t sendPan(CElement** e, TParamRef* ref, int) { // 57
    if (const std::int16_t r = isolation(e, ref, kIsolateSends))
        return r;
    if (!rulesActive(e))
        return kCheckAllowed;
    const int ch = ref->channel;
    // One send pan serves two mixes, and the type of the even one decides for both.
    const bool fixed = readValue(e, M::kMixType, 2 * ref->element, P::kMixType::kMixTypeFix) == 1;
    // A send follows the channel pan in two ways: by the channel's own switch, which is
    // kFixedMixPan on a fixed mix and kFollowPan otherwise, or, in pan mode 3, because the
    // neighbouring channel follows.
    const bool follows = (fixed ? readValue(e, M::kInputToMix, ch, P::kInputToMix::kFixedMixPan) == 1
                                : readValue(e, M::kInputToMix, ch, P::kInputToMix::kFollowPan) == 1) ||
                         (readValue(e, M::kInputPan, ch, P::kInputPan::kPanMode) == 3 &&
                          readValue(e, M::kInputToMix, ch ^ 1, P::kInputToMix::kFollowPan) == 1);
    // The write then goes to the channel pan with its value unchanged. This comes before the
    // refusal below, so a fixed mix still accepts the write when the send follows.
    if (follows) {
        ref->module = M::kInputPan;
        ref->element = P::kInputPan::kChannelPan;
        return kCheckAllowed;
    }
    return fixed ? kCheckNotAvailable : kCheckAllowed;
}

std::int16_t inputSend(CElement** e, TParamRef* ref, int) { // 58
    if (const std::int16_t r = isolation(e, ref, kIsolateSends))
        return r;
    if (!rulesActive(e) || ref->element < P::kInputToMix::kMix1On)
        return kCheckAllowed;
    // On a fixed mix the second and third element of each group of three are pinned to 0 and 823,
    // while the first stays free. Offset 14 is mix 4 with remainder 2, so only 823 is accepted
    // there.
    const int offset = ref->element - P::kInputToMix::kMix1On;
    const int mix = offset / 3;
    if (readValue(e, M::kMixType, mix, P::kMixType::kMixTypeFix) != 1)
        return kCheckAllowed;
    int required;
    if (offset % 3 == 1)
        required = 0;
    else if (offset % 3 == 2)
        required = 823;
    else
        return kCheckAllowed;
    if (ref->value != required)
        return kCheckOutOfRange;
    // The pinned value is let through while something else is still stored, so that the send can
    // be brought to it; otherwise there is nothing to change.
    return readValue(e, ref->module, ref->channel, ref->element) == required ? kCheckSame : kCheckAllowed;
}

std::int16_t mixToStereo(CElement** e, TParamRef* ref, int) { // 59
    return checkMixToStereoLock(e, ref);
}

std::int16_t mixType(CElement** e, TParamRef* ref, int) { // 60
    if (const std::int16_t r = isolation(e, ref, kIsolateBase))
        return r;
    if (const std::int16_t r = checkSystemConfigLock(e, ref))
        return r;
    if (!rulesActive(e))
        return kCheckAllowed;
    const int mode = readValue(e, M::kSceneSurroundMode, 0, 0);
    if (mode < 1 || mode > 3)
        return kCheckAllowed;
    const int n = mode == 1 ? 4 : mode == 2 ? 6 : 7;
    // The surround buses are 4, 6 or 7 mixes in a row, from 0 or from 8, and their type cannot be
    // changed. In mode 2 with a non-zero bus group these are mixes 8..13.
    const int first = readValue(e, M::kSetupSurrBusGroup, 0, 0) != 0 ? 8 : 0;
    return (ref->channel >= first && ref->channel < first + n) ? kCheckNotAvailable : kCheckAllowed;
}

std::int16_t systemConfig(CElement** e, TParamRef* ref, int) { // 61
    return checkSystemConfigLock(e, ref);
}

std::int16_t attenuator(CElement** e, TParamRef* ref, int) { // 62
    return alignToStep10(e, ref);
}

std::int16_t activeEffects(CElement** e, TParamRef* ref, int) { // 63
    if (readValue(e, M::kSetupOutputIsolate, 0, P::kSetupOutputIsolate::kOutputIsolate) != 1)
        return kCheckAllowed;
    // These limits stay in force when no isolated bus feeds a rack or a unit, and also outside a
    // recall, where both source tests pass.
    int maximum = 8, minimum = 0;
    // The loop runs upwards, so the highest isolated rack decides: with racks 12 and 15 isolated,
    // maximum becomes 7 and then 19 - 15 = 4. An isolated rack 19 brings it down to 0.
    for (int g = 12; g <= 19; g++) {
        // The source tests read only the channel of the record, so its other fields can stay 0.
        const TParamRef rack{0, g, 0, 0};
        if (checkGeqSourceIsolation(e, &rack) != 0)
            maximum = 19 - g;
    }
    // The count must reach past the highest isolated unit: with units 0 and 2 isolated, minimum
    // ends at 3. Should minimum exceed maximum, no value passes and the count stays as it is.
    for (int u = 0; u <= 7; u++) {
        const TParamRef unit{0, u, 0, 0};
        if (checkEffectSourceIsolation(e, &unit) != 0)
            minimum = u + 1;
    }
    return (ref->value > maximum || ref->value < minimum) ? kCheckLocked : kCheckAllowed;
}

std::int16_t outputOn(CElement** e, TParamRef* ref, int) { // 64
    return checkOutChannelOnLock(e, ref);
}

std::int16_t outputCompLink(CElement** e, TParamRef* ref, int) { // 65
    return isolation(e, ref, kIsolateComp);
}

std::int16_t outputDca(CElement** e, TParamRef* ref, int) { // 67
    if (const std::int16_t r = isolation(e, ref, kIsolateBase))
        return r;
    if (!rulesActive(e))
        return kCheckAllowed;
    // Only bits 6 and 7 may be set: 0, 0x40, 0x80 and 0xC0 pass, while 0x41 is refused.
    return (ref->value & ~0xC0) != 0 ? kCheckOutOfRange : kCheckAllowed;
}

std::int16_t outputEqLink(CElement** e, TParamRef* ref, int) { // 68
    if (const std::int16_t r = isolation(e, ref, kIsolateEQ))
        return r;
    if (!rulesActive(e))
        return kCheckAllowed;
    const int v = ref->value;
    // Numbers 1..6 are closed to matrices, and numbers above 6 to the other buses, so the two
    // sides cannot share an EQ link. 0, which means no link, is open to both.
    if (ref->module == M::kMatrixEQLink)
        return (v >= 1 && v <= 6) ? kCheckOutOfRange : kCheckAllowed;
    return v > 6 ? kCheckOutOfRange : kCheckAllowed;
}

std::int16_t fadeTime(CElement** e, TParamRef* ref, int) { // 70
    return isolation(e, ref, kIsolateFader);
}

std::int16_t outputNames(CElement** e, TParamRef* ref, int) { // 75
    return checkOutPatchLock(e, ref);
}

std::int16_t peqRack(CElement** e, TParamRef* ref, int mask) { // 77
    std::int16_t forwarded = 0;
    if (forwardToLinkedRack(e, ref, mask, &forwarded))
        return forwarded;
    if (const std::int16_t r = checkGeqSourceIsolation(e, ref))
        return r;
    // These elements form two groups of four, spaced 4 apart, the second 20 above the first. They
    // are aligned to 5 like the gains in geqRack.
    switch (ref->element) {
    case 10:
    case 14:
    case 18:
    case 22:
    case 30:
    case 34:
    case 38:
    case 42:
        return alignToStep5(e, ref);
    default:
        return kCheckAllowed;
    }
}

std::int16_t pasteFilter(CElement** e, TParamRef* ref, int) { // 79
    if (!rulesActive(e))
        return kCheckAllowed;
    const int c = ref->channel;
    // Filters 1, 3 and 32..47 can only be cleared; a non-zero value is refused.
    return ((c == 1 || c == 3 || (c >= 32 && c <= 47)) && ref->value != 0) ? kCheckOutOfRange : kCheckAllowed;
}

std::int16_t phantomMaster(CElement** e, TParamRef* ref, int) { // 81
    // The system configuration lock applies from channel 9 on; channels 0 to 8 can be switched in
    // spite of it.
    return ref->channel <= 8 ? kCheckAllowed : plainLockTest(e, Lock::kLockSysConfig);
}

// The preview key is switched by the console and by the rules (switchPreviewByRule), never by a
// checked write from outside.
std::int16_t previewKey(CElement** e, TParamRef*, int) { // 82
    return rulesActive(e) ? kCheckNotAvailable : kCheckAllowed;
}

std::int16_t headAmpRecallSafe(CElement** e, TParamRef* ref, int) { // 83
    if (!rulesActive(e))
        return kCheckAllowed;
    return (ref->channel >= 64 && ref->channel <= 71) ? kCheckNotAvailable : kCheckAllowed;
}

std::int16_t inputRecallSafeMode(CElement** e, TParamRef* ref, int) { // 84
    // Bits 3, 4 and 6 are dropped without a refusal, so the rest of the value is still stored:
    // 0x7F becomes 0x27.
    if (rulesActive(e) && ref->channel >= 56 && ref->channel <= 63)
        ref->value &= ~0x58;
    return kCheckAllowed;
}

std::int16_t headAmpPort(CElement** e, TParamRef* ref, int) { // 85
    // Port 0 is not compared, so several units may hold it at once. Any other port is refused if
    // it is already stored in the module.
    if (!rulesActive(e) || ref->value == 0)
        return kCheckAllowed;
    const int units = channelCount(e, ref->module);
    for (int u = 0; u < units; u++)
        if (readValue(e, ref->module, u, ref->element) == ref->value)
            return kCheckNotAvailable;
    return kCheckAllowed;
}

std::int16_t soloSafe(CElement** e, TParamRef* ref, int mask) { // 86
    if (!rulesActive(e) || readValue(e, M::kBackupKeySelect, 0, P::kBackupKeySelect::kKeySelectPreview) != 1)
        return kCheckAllowed;
    {
        // While the preview is on, the write and its rule both run inside this scope, and
        // kCheckDone keeps the write from being made again outside it.
        ScopedImageAccess image(e, true);
        writeAndMark(e, ref->module, ref->channel, ref->element, ref->value, std::uint32_t(mask));
        runRuleOf(e, ref->module, ref->channel, ref->element, ref->value, std::uint32_t(mask));
    }
    return kCheckDone;
}

std::int16_t stereoMono(CElement** e, TParamRef* ref, int) { // 88
    if (const std::int16_t r = isolation(e, ref, kIsolateBase))
        return r;
    if (!rulesActive(e))
        return kCheckAllowed;
    return (ref->channel == 0 || ref->channel == 1) ? kCheckNotAvailable : kCheckAllowed;
}

std::int16_t surroundBusAssign(CElement** e, TParamRef* ref, int) { // 89
    if (!rulesActive(e))
        return kCheckAllowed;
    if (const std::int16_t r = checkSystemConfigLock(e, ref))
        return r;
    // The last positions 3, 5 and 6 mean 4, 6 and 7 buses, the same counts that mixType reserves
    // for surround modes 1 to 3.
    const int last = ref->element == P::kSetupSurrBusAssign::kSurr31BusAssign   ? 3
                     : ref->element == P::kSetupSurrBusAssign::kSurr51BusAssign ? 5
                                                                                : 6;
    return ref->channel > last ? kCheckOutOfRange : kCheckAllowed;
}

std::int16_t timecodeTime(CElement** e, TParamRef* ref, int) { // 91
    if (!rulesActive(e))
        return kCheckAllowed;
    const int fps = framesPerSecond(
        readValue(e, M::kSetupTCEventParams, ref->channel, P::kSetupTCEventParams::kTCEventFrameRate));
    // A stored rate beyond the table changes nothing.
    if (fps == 0)
        return kCheckAllowed;
    // The lowest byte holds the frame number and is the only part corrected; the upper bytes stay
    // as they are. At 25 frames per second a low byte of 30 becomes 24.
    const auto v = std::uint32_t(ref->value);
    if (int(v & 0xFFu) >= fps)
        ref->value = std::int32_t((v & ~0xFFu) | std::uint32_t(fps - 1));
    return kCheckAllowed;
}

std::int16_t trackingOffset(CElement** e, TParamRef*, int) { // 92
    if (!rulesActive(e))
        return kCheckAllowed;
    return readValue(e, M::kSetupTrackingRecallMaster, 0,
                     P::kSetupTrackingRecallMaster::kTrackingOffsetLock) == 1
               ? kCheckNotAvailable
               : kCheckAllowed;
}

std::int16_t vscOn(CElement** e, TParamRef*, int) { // 93
    return plainLockTest(e, Lock::kLockSysConfig);
}

std::int16_t vscTable(CElement** e, TParamRef* ref, int) { // 94
    if (!rulesActive(e))
        return kCheckAllowed;
    // The table is closed to edits while kSetupVSCOn is 1, so it has to be switched off before an
    // entry can change.
    if (readValue(e, M::kSetupVSCOn, 0, 0) == 1)
        return kCheckNotAvailable;
    const int c = ref->channel, v = ref->value;
    // Entries 0 and 49..56 cannot be written, and no entry may take a value from 49..56. The value
    // 0 itself is accepted.
    if (c == 0 || (c >= 49 && c <= 56) || (v >= 49 && v <= 56))
        return kCheckOutOfRange;
    return plainLockTest(e, Lock::kLockSysConfig);
}

std::int16_t wordClock(CElement** e, TParamRef* ref, int) { // 95
    return checkWordClockLock(e, ref);
}

} // namespace
} // namespace NSRules

using namespace NSRules;

// The position of a row is its check number, so a row inserted in the middle shifts the numbers
// behind it. Numbers with nothing to test hold allow rather than a gap, and a row left off the end
// would be a null pointer. outputBase stands at both 51 and 74.
const TEditCheckFn gEditCheckTable[kEditCheckCount] = {
    allow,                // 0
    headAmpUnit,          // 1
    headAmpGain,          // 2
    allow,                // 3: kHX716HostID
    backupFader,          // 4
    backupInputPan,       // 5
    balance,              // 6
    cueDca,               // 7
    allow,                // 8: effect cue
    allow,                // 9: external cue
    cueInput,             // 10
    cueKeyIn,             // 11
    cueMatrix,            // 12
    cueMix,               // 13
    cueStereo,            // 14
    dcaAssignSetup,       // 15
    dcaMute,              // 16
    qrxInPort,            // 17
    qrxMonitorPort,       // 18
    qrxOutPort,           // 19
    qrxPage,              // 20
    allow,                // 21: kQRXParam
    dither,               // 22
    allow,                // 23
    effectDestination,    // 24
    effectUnit,           // 25
    backupEffectSource,   // 26
    inputStrip,           // 27
    geqRack,              // 28
    backupGeqSource,      // 29
    gpiCalibration,       // 30
    inputEqGain,          // 31
    peqSelected,          // 32
    inputOn,              // 33
    inputTwoTrackSource,  // 34
    inputEffectSource,    // 35
    inputGeqSource,       // 36
    inputOmniSource,      // 37
    inputName,            // 38
    inputChannelPatch,    // 39
    inputSlotSource,      // 40
    derivedState,         // 41
    dynamicsPair,         // 42
    inputPair,            // 43
    inputPan,             // 44
    outputComp,           // 45
    outputDelay,          // 46
    outputEq,             // 47
    outputEqGain,         // 48
    outputFader,          // 49
    outputInsert,         // 50
    outputBase,           // 51
    toMatrix,             // 52
    inputSendOn,          // 53
    midiMessage,          // 54
    matrixCompPair,       // 55
    mixCompPair,          // 56
    sendPan,              // 57
    inputSend,            // 58
    mixToStereo,          // 59
    mixType,              // 60
    systemConfig,         // 61
    attenuator,           // 62
    activeEffects,        // 63
    outputOn,             // 64
    outputCompLink,       // 65
    outputTwoTrackSource, // 66
    outputDca,            // 67
    outputEqLink,         // 68
    outputEffectSource,   // 69
    fadeTime,             // 70
    outputGeqSource,      // 71
    outputInsertPatch,    // 72
    outputOmniSource,     // 73
    outputBase,           // 74
    outputNames,          // 75
    outputSlotSource,     // 76
    peqRack,              // 77
    allow,                // 78: kParameterLock
    pasteFilter,          // 79
    inputInsertPatch,     // 80
    phantomMaster,        // 81
    previewKey,           // 82
    headAmpRecallSafe,    // 83
    inputRecallSafeMode,  // 84
    headAmpPort,          // 85
    soloSafe,             // 86
    stereoCompPair,       // 87
    stereoMono,           // 88
    surroundBusAssign,    // 89
    allow,                // 90: kTCEventTCStatus
    timecodeTime,         // 91
    trackingOffset,       // 92
    vscOn,                // 93
    vscTable,             // 94
    wordClock,            // 95
};

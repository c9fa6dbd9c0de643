/*
 * Decides whether a new source or destination may be written to a patch point, and in which patch
 * module it ends up. The source of an OMNI, slot, two-track, effect or GEQ point can sit in an
 * input patch module or in its output patch partner, so rules look at both and moveTo shifts a
 * write to the partner when the new source belongs there. A zero result lets the write go on, and
 * the first nonzero one stops it. Isolation tests can also change ref->value to 0, so rules that
 * use them on ref read the value afterwards. The move comes last, because it already clears the
 * first module's point.
 */
#include "console/rules/PatchChecks.h"

#include "console/model/CMixerMemory.h"
#include "console/rules/EditChecks.h"
#include "console/rules/RuleFrame.h"

namespace NSRules {

namespace {

// Source numbers of the mix, matrix and stereo buses in one table; an empty entry has lo > hi.
struct TBusTable {
    // The index is the bus kind given to isolationModule, and a source's distance from lo is the
    // bus number within that kind. The ranges include both ends.
    int lo[3];
    int hi[3];
};

// Stands in where a kind of point has no such bus sources, as for the outputs of GEQ points, so
// callers can pass a table in each case.
constexpr TBusTable kNoBuses = {{1, 1, 1}, {0, 0, 0}};
// OMNI, slot and two-track outputs.
constexpr TBusTable kBusOutputs = {{1, 25, 33}, {24, 32, 36}};
// Same 24, 8 and 4 buses as kBusOutputs, each number 148 higher: the first mix bus is 1 as an
// output and 149 as an insert.
constexpr TBusTable kBusInserts = {{149, 173, 181}, {172, 180, 184}};
// Effect inputs.
constexpr TBusTable kEffectBusOutputs = {{1, 1, 1}, {24, 0, 0}};
// The numbering depends on the kind of point: the insert of the first mix bus is 81 here, 149 in
// kBusInserts and 57 in kGeqBusInserts. A source number must therefore be looked up in the tables
// of its own kind.
constexpr TBusTable kEffectBusInserts = {{81, 105, 113}, {104, 112, 116}};
// GEQ inputs.
constexpr TBusTable kGeqBusInserts = {{57, 81, 89}, {80, 88, 92}};

// Both masks contain kIsolateBase and add one specific bit, so outputs and inserts of the same bus
// are tested separately.
constexpr int kOutputMask = kIsolateBase | kIsolateOutputPatch; // 0x101
constexpr int kInsertMask = kIsolateBase | kIsolateInsert;      // 0x201

// The source's bus is isolated for mask (false for a source in no bus range).
bool sourceIsolated(CElement** e, const TBusTable& table, int source, int mask) {
    // The first range that holds the source decides. With kBusOutputs, source 27 falls in 25 to
    // 32, which gives kind 1 and bus 27 - 25 = 2.
    for (int kind = 0; kind < 3; kind++)
        if (within(source, table.lo[kind], table.hi[kind]))
            return busIsolated(e, isolationModule(kind), source - table.lo[kind], mask);
    return false;
}

bool inTable(const TBusTable& table, int source) {
    for (int kind = 0; kind < 3; kind++)
        if (within(source, table.lo[kind], table.hi[kind]))
            return true;
    return false;
}

// Selects the numbering of the sources. General covers the OMNI, slot and two-track points, and
// Other is a module without a partner on the other side.
enum class PointKind { General, Effect, Geq, Other };

// The module of the other side holding the same patch points; -1 for none.
int otherSide(int module) {
    // Input patch module first, output patch module second. pointKind also relies on this table,
    // since a module listed here that is neither effect nor GEQ counts as General.
    static const int kPairs[5][2] = {{M::kPatchInOMNIOutSrc, M::kPatchOutOMNIOutSrc},
                                     {M::kPatchInSlotOutSrc, M::kPatchOutSlotOutSrc},
                                     {M::kPatchInD2trSrc, M::kPatchOutD2trSrc},
                                     {M::kPatchInEffectSrc, M::kPatchOutEffectSrc},
                                     {M::kPatchInGEQSrc, M::kPatchOutGEQSrc}};
    for (const auto& pair : kPairs) {
        if (pair[0] == module)
            return pair[1];
        if (pair[1] == module)
            return pair[0];
    }
    return -1;
}

PointKind pointKind(int module) {
    switch (module) {
    case M::kPatchInEffectSrc:
    case M::kPatchOutEffectSrc:
        return PointKind::Effect;
    case M::kPatchInGEQSrc:
    case M::kPatchOutGEQSrc:
        return PointKind::Geq;
    default:
        return otherSide(module) >= 0 ? PointKind::General : PointKind::Other;
    }
}

// Tells whether a source belongs in the input patch module. The same number can differ by kind: 60
// is an input source for an effect but not for a GEQ. 0 is outside each range, so callers must
// treat an empty point separately.
bool inputSide(PointKind kind, int source) {
    switch (kind) {
    case PointKind::General:
        return within(source, 37, 148);
    case PointKind::Effect:
        return within(source, 25, 80);
    case PointKind::Geq:
        return within(source, 1, 56);
    default:
        return false;
    }
}

// Reads the value still stored at the point, while ref->value is the one about to be written.
int ownValue(CElement** e, const TParamRef* ref) {
    return readValue(e, ref->module, ref->channel, ref->element);
}

// The point's current source: the written module's, or the other module's when that is 0.
int currentSource(CElement** e, const TParamRef* ref) {
    const int own = ownValue(e, ref);
    if (own != 0)
        return own;
    const int other = otherSide(ref->module);
    return other < 0 ? 0 : readValue(e, other, ref->channel, ref->element);
}

// Moves the assignment to the other module: the first module's point runs its rule with 0 and
// stores 0, the write continues into target. The write restores the point when target declines.
std::int16_t moveTo(CElement** e, TParamRef* ref, int target, int clientMask) {
    // The old value must be read before the point is cleared below, because the pending move needs
    // it to restore the point.
    const TParamRef origin{ref->module, ref->channel, ref->element, ownValue(e, ref)};
    runRuleOf(e, ref->module, ref->channel, ref->element, 0, std::uint32_t(clientMask));
    writeAndMark(e, ref->module, ref->channel, ref->element, 0, std::uint32_t(clientMask));
    if (CElement* any = anyModule(e))
        any->memory()->setPendingMove(origin);
    // Redirects the caller's own ref, so the value stays the same and only the module changes.
    // Channel and element must mean the same point in both modules.
    ref->module = target;
    return kCheckAllowed;
}

// Replacing a source touches the side it leaves as well as the side it joins. An effect point
// going from 30 to 10 needs both the input and the output patch lock test, while going from 0 to
// 10 needs only the output one.
std::int16_t patchLocks(CElement** e, const TParamRef* ref, int cur, int v, PointKind kind, bool effect) {
    const bool inTouched = inputSide(kind, cur) || inputSide(kind, v);
    // The explicit tests against 0 keep an empty point from counting as an output source, since
    // inputSide is false for 0 too.
    const bool outTouched = (cur != 0 && !inputSide(kind, cur)) || (v != 0 && !inputSide(kind, v));
    if (inTouched)
        if (const std::int16_t r = checkInPatchLock(e, ref))
            return r;
    if (outTouched) {
        if (const std::int16_t r = checkOutPatchLock(e, ref))
            return r;
        // Only effect points ask for this further test, and only when an output source is
        // involved.
        if (effect)
            if (const std::int16_t r = checkEffectSourceIsolation(e, ref))
                return r;
    }
    return kCheckAllowed;
}

} // namespace

// Refuses to replace an isolated bus's source with an input source. It looks at both modules
// through currentSource, since the bus normally sits in the output patch module while the write
// goes to the input one. New values that are not input sources pass here.
std::int16_t checkPatchIsolationOnRecall(CElement** e, TParamRef* ref) {
    if (!isolationApplies(e))
        return kCheckAllowed;
    const PointKind kind = pointKind(ref->module);
    if (!inputSide(kind, ref->value))
        return kCheckAllowed;
    const int cur = currentSource(e, ref);
    if (cur == 0)
        return kCheckAllowed;
    const TBusTable& outputs = kind == PointKind::General  ? kBusOutputs
                               : kind == PointKind::Effect ? kEffectBusOutputs
                                                           : kNoBuses;
    const TBusTable& inserts = kind == PointKind::General  ? kBusInserts
                               : kind == PointKind::Effect ? kEffectBusInserts
                                                           : kGeqBusInserts;
    if (sourceIsolated(e, outputs, cur, kOutputMask) || sourceIsolated(e, inserts, cur, kInsertMask))
        return kCheckLocked;
    return kCheckAllowed;
}

// Looks at the old source and the new one. An isolated bus output already at the point locks it;
// an isolated one arriving is not connected, and the point is emptied instead unless it holds an
// isolated insert.
std::int16_t checkBusOutputPatch(CElement** e, TParamRef* ref) {
    const PointKind kind = pointKind(ref->module);
    if (kind != PointKind::General && kind != PointKind::Effect)
        return kCheckAllowed;
    if (!isolationApplies(e))
        return kCheckAllowed;
    const TBusTable& primary = kind == PointKind::General ? kBusOutputs : kEffectBusOutputs;
    const TBusTable& secondary = kind == PointKind::General ? kBusInserts : kEffectBusInserts;
    const int own = ownValue(e, ref);
    if (sourceIsolated(e, primary, own, kOutputMask))
        return kCheckLocked;
    if (sourceIsolated(e, primary, ref->value, kOutputMask)) {
        if (sourceIsolated(e, secondary, own, kInsertMask))
            return kCheckLocked;
        // The write goes on with 0. If the bus of source 5, mix bus 4 counted from 0, is isolated
        // and the point holds input 100, the point ends up empty.
        ref->value = 0;
    }
    return kCheckAllowed;
}

// Insert points are numbered through the three bus kinds: 0 to 23, 24 to 31, and from 32 on. Point
// 26 is therefore kind 1, bus 2.
std::int16_t checkInsertIsolation(CElement** e, int point) {
    int kind = 0, bus = point;
    if (point >= 24 && point <= 31)
        kind = 1, bus = point - 24;
    else if (point >= 32)
        kind = 2, bus = point - 32;
    return busIsolated(e, isolationModule(kind), bus, kInsertMask) ? kCheckLocked : kCheckAllowed;
}

// Counterpart of checkBusOutputPatch for bus inserts, with the roles of the two tables swapped. It
// also handles the insert inputs of the output patch, where the channel and not the source names
// the bus.
std::int16_t checkBusInsertPatch(CElement** e, TParamRef* ref) {
    if (ref->module == M::kNameInputChannel || ref->module == M::kPatchMonitorInsertInput)
        return kCheckAllowed;
    const PointKind kind = pointKind(ref->module);
    if (kind == PointKind::Other && ref->module != M::kPatchOutInsertInput)
        return kCheckAllowed;
    if (!isolationApplies(e))
        return kCheckAllowed;
    if (ref->module == M::kPatchOutInsertInput) {
        const int v = ref->value;
        // These are the values checkGEQInsert reads as racks. If an isolated bus's insert already
        // uses the same rack, the write is refused even when the bus being written is not
        // isolated.
        if (within(v, 137, 148) || within(v, 159, 166)) {
            const int points = channelCount(e, ref->module);
            for (int i = 0; i < points; i++)
                if (readValue(e, ref->module, i, ref->element) == v)
                    if (const std::int16_t r = checkInsertIsolation(e, i))
                        return r;
        }
        return checkInsertIsolation(e, ref->channel);
    }
    // GEQ points know only bus inserts, so their secondary table is kNoBuses and just the first
    // half of the test has an effect.
    const TBusTable& primary = kind == PointKind::General  ? kBusInserts
                               : kind == PointKind::Effect ? kEffectBusInserts
                                                           : kGeqBusInserts;
    const TBusTable& secondary = kind == PointKind::General  ? kBusOutputs
                                 : kind == PointKind::Effect ? kEffectBusOutputs
                                                             : kNoBuses;
    const int own = ownValue(e, ref);
    if (sourceIsolated(e, primary, own, kInsertMask))
        return kCheckLocked;
    if (sourceIsolated(e, primary, ref->value, kInsertMask)) {
        if (inTable(secondary, own) && sourceIsolated(e, secondary, own, kOutputMask))
            return kCheckLocked;
        ref->value = 0;
    }
    return kCheckAllowed;
}

// Choosing a rack for an insert must also be allowed by the rule for that rack's source. The
// stored source is passed through outputGeqSource as if it were written again, using a local ref
// so the caller's stays unchanged.
std::int16_t checkGEQInsert(CElement** e, const TParamRef* ref, int clientMask) {
    int rack = -1;
    if (within(ref->value, 137, 148))
        rack = ref->value - 137;
    else if (within(ref->value, 159, 166))
        rack = ref->value - 147;
    if (rack < 0)
        return kCheckAllowed;
    TParamRef source{M::kPatchOutGEQSrc, rack, P::kPatchOutGEQSrc::kGEQIn,
                     readValue(e, M::kPatchOutGEQSrc, rack, P::kPatchOutGEQSrc::kGEQIn)};
    const std::int16_t r = outputGeqSource(e, &source, clientMask);
    // The rack's source is only checked again here, never moved for this write.
    if (CElement* any = anyModule(e))
        any->memory()->takePendingMove(nullptr);
    return r;
}

std::int16_t checkGEQPatchLocks(CElement** e, const TParamRef* ref, int cur, int v) {
    return patchLocks(e, ref, cur, v, PointKind::Geq, false);
}

std::int16_t checkEffectPatchLocks(CElement** e, const TParamRef* ref, int cur, int v) {
    return patchLocks(e, ref, cur, v, PointKind::Effect, true);
}

std::int16_t checkOutputPatchLocks(CElement** e, const TParamRef* ref, int cur, int v) {
    return patchLocks(e, ref, cur, v, PointKind::General, false);
}

// ---- the rows

namespace {

// The recall isolation every source point of the output patch is tested for.
std::int16_t outputPointIsolation(CElement** e, TParamRef* ref) {
    if (const std::int16_t r = checkBusInsertPatch(e, ref))
        return r;
    return checkBusOutputPatch(e, ref);
}

// The same for a source point of the input patch, which first keeps an isolated bus's point.
std::int16_t inputPointIsolation(CElement** e, TParamRef* ref) {
    if (const std::int16_t r = checkPatchIsolationOnRecall(e, ref))
        return r;
    return outputPointIsolation(e, ref);
}

} // namespace

// Unlike the slot, two-track and effect rules, this one has no rulesActive test of its own and
// checks the input patch lock even when the source moves to the output patch.
std::int16_t inputOmniSource(CElement** e, TParamRef* ref, int mask) { // 37
    if (const std::int16_t r = checkPatchIsolationOnRecall(e, ref))
        return r;
    if (const std::int16_t r = checkBusOutputPatch(e, ref))
        return r;
    if (const std::int16_t r = checkInPatchLock(e, ref))
        return r;
    const int v = ref->value;
    if (within(v, 37, 92))
        return kCheckNotAvailable;
    // chosen: 185..187 move to the output patch like 188..192; the OMNI outputs of the output
    // patch take them.
    if (within(v, 1, 36) || within(v, 149, 192)) {
        if (const std::int16_t r = checkOutPatchLock(e, ref))
            return r;
        return moveTo(e, ref, M::kPatchOutOMNIOutSrc, mask);
    }
    // Here the new value stays in the input patch. If the output patch still holds a source for
    // this point, say 5 while 100 is written, the output patch lock has to agree as well.
    const int held = readValue(e, M::kPatchOutOMNIOutSrc, ref->channel, ref->element);
    if (within(held, 1, 36) || within(held, 149, 192))
        return checkOutPatchLock(e, ref);
    return kCheckAllowed;
}

// Mirror of inputOmniSource: sources 93 to 148 move to the input patch, and a source held there
// brings in the input patch lock.
std::int16_t outputOmniSource(CElement** e, TParamRef* ref, int mask) { // 73
    if (const std::int16_t r = outputPointIsolation(e, ref))
        return r;
    if (const std::int16_t r = checkOutPatchLock(e, ref))
        return r;
    const int v = ref->value;
    if (within(v, 37, 92))
        return kCheckNotAvailable;
    if (within(v, 93, 148)) {
        if (const std::int16_t r = checkInPatchLock(e, ref))
            return r;
        return moveTo(e, ref, M::kPatchInOMNIOutSrc, mask);
    }
    if (within(readValue(e, M::kPatchInOMNIOutSrc, ref->channel, ref->element), 93, 148))
        return checkInPatchLock(e, ref);
    return kCheckAllowed;
}

namespace {

// Rows 40 and 34: slot and two-track outputs of the input patch.
std::int16_t inputGeneralSource(CElement** e, TParamRef* ref, int mask, int target) {
    // Isolation is tested before rulesActive, so it applies even when the remaining rules are off.
    if (const std::int16_t r = inputPointIsolation(e, ref))
        return r;
    if (!rulesActive(e))
        return kCheckAllowed;
    const int v = ref->value;
    if (const std::int16_t r = checkOutputPatchLocks(e, ref, currentSource(e, ref), v))
        return r;
    if (v == 0 || within(v, 37, 148))
        return kCheckAllowed;
    if (within(v, 185, 187))
        return kCheckNotAvailable;
    // What is left, such as 1 to 36 or 149 to 184, belongs to the output patch. The locks were
    // checked above, before anything is cleared.
    return moveTo(e, ref, target, mask);
}

// Rows 76 and 66: slot and two-track outputs of the output patch.
std::int16_t outputGeneralSource(CElement** e, TParamRef* ref, int mask, int target, bool refuseOther) {
    if (const std::int16_t r = outputPointIsolation(e, ref))
        return r;
    if (!rulesActive(e))
        return kCheckAllowed;
    const int v = ref->value;
    // During a preview these sources can be neither assigned nor replaced, which is why the stored
    // value is tested along with the new one.
    if (previewActive(e) && (within(v, 185, 192) || within(ownValue(e, ref), 185, 192)))
        return kCheckNotAvailable;
    if (const std::int16_t r = checkOutputPatchLocks(e, ref, currentSource(e, ref), v))
        return r;
    if (within(v, 37, 148))
        return moveTo(e, ref, target, mask);
    if (refuseOther && within(v, 185, 187))
        return kCheckNotAvailable;
    return kCheckAllowed;
}

} // namespace

std::int16_t inputSlotSource(CElement** e, TParamRef* ref, int mask) { // 40
    return inputGeneralSource(e, ref, mask, M::kPatchOutSlotOutSrc);
}

std::int16_t inputTwoTrackSource(CElement** e, TParamRef* ref, int mask) { // 34
    return inputGeneralSource(e, ref, mask, M::kPatchOutD2trSrc);
}

std::int16_t outputSlotSource(CElement** e, TParamRef* ref, int mask) { // 76
    return outputGeneralSource(e, ref, mask, M::kPatchInSlotOutSrc, false);
}

std::int16_t outputTwoTrackSource(CElement** e, TParamRef* ref, int mask) { // 66
    return outputGeneralSource(e, ref, mask, M::kPatchInD2trSrc, true);
}

std::int16_t inputEffectSource(CElement** e, TParamRef* ref, int mask) { // 35
    if (const std::int16_t r = inputPointIsolation(e, ref))
        return r;
    if (!rulesActive(e))
        return kCheckAllowed;
    const int v = ref->value;
    if (const std::int16_t r = checkEffectPatchLocks(e, ref, currentSource(e, ref), v))
        return r;
    // 0 stays in the input patch module and clears the point there. Other values outside 25 to 80
    // go to the output patch.
    if (v == 0 || within(v, 25, 80))
        return kCheckAllowed;
    return moveTo(e, ref, M::kPatchOutEffectSrc, mask);
}

std::int16_t outputEffectSource(CElement** e, TParamRef* ref, int mask) { // 69
    if (const std::int16_t r = outputPointIsolation(e, ref))
        return r;
    if (!rulesActive(e))
        return kCheckAllowed;
    const int v = ref->value;
    if (previewActive(e) && (within(v, 117, 119) || within(ownValue(e, ref), 117, 119)))
        return kCheckNotAvailable;
    if (const std::int16_t r = checkEffectPatchLocks(e, ref, currentSource(e, ref), v))
        return r;
    if (within(v, 25, 80))
        return moveTo(e, ref, M::kPatchInEffectSrc, mask);
    return kCheckAllowed;
}

std::int16_t inputGeqSource(CElement** e, TParamRef* ref, int mask) { // 36
    if (const std::int16_t r = checkPatchIsolationOnRecall(e, ref))
        return r;
    if (const std::int16_t r = checkBusInsertPatch(e, ref))
        return r;
    // checkBusInsertPatch reads the old source from the module in its ref only, so an isolated
    // insert held in the output patch module needs this second call. Being a local copy, it cannot
    // alter the value being written.
    TParamRef outputSide{M::kPatchOutGEQSrc, ref->channel, ref->element,
                         readValue(e, M::kPatchOutGEQSrc, ref->channel, ref->element)};
    if (const std::int16_t r = checkBusInsertPatch(e, &outputSide))
        return r;
    if (!rulesActive(e))
        return kCheckAllowed;
    const int v = ref->value;
    if (const std::int16_t r = checkGEQPatchLocks(e, ref, currentSource(e, ref), v))
        return r;
    if (v > 56)
        return moveTo(e, ref, M::kPatchOutGEQSrc, mask);
    return kCheckAllowed;
}

std::int16_t outputGeqSource(CElement** e, TParamRef* ref, int mask) { // 71
    const int v = ref->value;
    const int own = ownValue(e, ref);
    // Checks the bus that gains the rack and the bus that loses it. Sources 57 to 92 map to insert
    // points 0 to 35, so 83 is point 26. The value 0 in insertPoint leaves out the search for
    // other users of a rack.
    for (int source : {v, own}) {
        if (!within(source, 57, 92))
            continue;
        TParamRef insertPoint{M::kPatchOutInsertInput, source - 57, 0, 0};
        if (const std::int16_t r = checkBusInsertPatch(e, &insertPoint))
            return r;
    }
    if (!rulesActive(e))
        return kCheckAllowed;
    if (previewActive(e) && (within(v, 93, 95) || within(own, 93, 95)))
        return kCheckNotAvailable;
    if (const std::int16_t r = checkGEQPatchLocks(e, ref, currentSource(e, ref), v))
        return r;
    if (within(v, 1, 56))
        return moveTo(e, ref, M::kPatchInGEQSrc, mask);
    return kCheckAllowed;
}

std::int16_t inputChannelPatch(CElement** e, TParamRef* ref, int) { // 39
    if (!rulesActive(e))
        return kCheckAllowed;
    // Refuses the numbers that checkGEQInsert treats as racks 0 to 11 when they are written as a
    // channel's source.
    if (within(ref->value, 137, 148))
        return kCheckOutOfRange;
    return checkInPatchLock(e, ref);
}

std::int16_t inputInsertPatch(CElement** e, TParamRef* ref, int mask) { // 80
    // Comes before the rulesActive test, so the isolation behind the chosen rack counts even when
    // the other rules are off.
    if (const std::int16_t r = checkGEQInsert(e, ref, mask))
        return r;
    if (!rulesActive(e))
        return kCheckAllowed;
    if (const std::int16_t r = checkInputStripParam(e, ref))
        return r;
    return checkInPatchLock(e, ref);
}

std::int16_t outputInsertPatch(CElement** e, TParamRef* ref, int mask) { // 72
    if (const std::int16_t r = checkBusInsertPatch(e, ref))
        return r;
    if (const std::int16_t r = checkGEQInsert(e, ref, mask))
        return r;
    return checkOutPatchLock(e, ref);
}

std::int16_t effectDestination(CElement** e, TParamRef* ref, int) { // 24
    if (!rulesActive(e))
        return kCheckAllowed;
    // Both the destination given up and the one taken must be unlocked: going from 50 to 130 needs
    // the input and the output patch lock test. 0 needs neither.
    for (int destination : {ownValue(e, ref), ref->value}) {
        std::int16_t r = kCheckAllowed;
        if (within(destination, 1, 120))
            r = checkInPatchLock(e, ref);
        else if (within(destination, 121, 159))
            r = checkOutPatchLock(e, ref);
        if (r != 0)
            return r;
    }
    return kCheckAllowed;
}

namespace {

// Sends the write to another module at the same channel and element. Success becomes kCheckDone
// instead of kCheckAllowed, because the value has already been handed to the target; an error is
// passed on as it is.
std::int16_t forwardTo(CElement** e, TParamRef* ref, int target, int mask) {
    const int r = checkedWrite(e, target, ref->channel, ref->element, ref->value, std::uint32_t(mask));
    return r != 0 ? std::int16_t(r) : kCheckDone;
}

} // namespace

std::int16_t backupEffectSource(CElement** e, TParamRef* ref, int mask) { // 26
    if (!rulesActive(e))
        return kCheckAllowed;
    const int cur = ownValue(e, ref);
    // The stored value picks the module, not the new one: empty or 25 to 80 goes to the input
    // patch, anything else to the output patch.
    return forwardTo(e, ref, (cur == 0 || within(cur, 25, 80)) ? M::kPatchInEffectSrc : M::kPatchOutEffectSrc,
                     mask);
}

std::int16_t backupGeqSource(CElement** e, TParamRef* ref, int mask) { // 29
    if (!rulesActive(e))
        return kCheckAllowed;
    // An empty point counts as input patch here too, since only values above 56 choose the output
    // module.
    return forwardTo(e, ref, ownValue(e, ref) > 56 ? M::kPatchOutGEQSrc : M::kPatchInGEQSrc, mask);
}

} // namespace NSRules

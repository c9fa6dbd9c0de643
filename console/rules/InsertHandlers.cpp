/*
 * Keeps dependent patch data in step when one parameter changes: a handler takes the new value
 * from ref and writes what follows from it in other modules. The insert patch handler is the
 * central one: it compares the stored source with the new one, releases the effect output or GEQ
 * rack that leaves, claims the one that arrives and sets the insert switches to match. It must
 * read the stored source before its first write. The insert patch, output source and virtual
 * soundcheck switch handlers rebuild the use counts after their writes, so that the counts cover
 * the new state.
 */
#include "console/rules/InsertHandlers.h"

#include "console/model/CElementVSC.h"
#include "console/rules/ChannelState.h"
#include "console/rules/PatchHandlers.h"
#include "console/rules/RuleFrame.h"

#include <cstdint>

namespace NSRules {

namespace {

// Client bit that setEffectDestination takes out of the handler's mask: with a mask of 15 the
// destination is written with 7.
constexpr std::uint32_t kEffectDestinationClients = 8;
constexpr int kFirstEffectOutput = 121, kLastEffectOutput = 136;
// Input insert points of channels from here on are the effect returns.
constexpr int kInputInsertWithCode = 56;

// The order here is the search order of firstDestinationHolding: when several points hold one
// source, an input patch channel wins over an insert.
const int kInsertPatchModules[] = {M::kPatchInInput, M::kPatchInInsertInput, M::kPatchOutInsertInput,
                                   M::kPatchMonitorInsertInput};

bool isEffectOutput(int code) {
    return within(code, kFirstEffectOutput, kLastEffectOutput);
}

// A follow-up with the target's own side effects: its rule runs, then the value is stored.
void runAndSet(CElement** e, int moduleNumber, int channel, int value, std::uint32_t mask) {
    runRuleOf(e, moduleNumber, channel, 0, value, mask);
    writeAndMark(e, moduleNumber, channel, 0, value, mask);
}

// Each channel of kBackupEffectDst holds two effect outputs, one per element: code 124 gives n =
// 3, hence channel 1, element 1. The code must lie in 121 to 136, which the callers test first.
void setEffectDestination(CElement** e, int code, int destination, std::uint32_t mask) {
    const int n = code - kFirstEffectOutput;
    writeAndMark(e, M::kBackupEffectDst, n / 2, n % 2, destination, mask & ~kEffectDestinationClients);
}

// The destination code of the first patch point (with a code) holding source, 0 for none.
int firstDestinationHolding(CElement** e, int source) {
    // A point that holds the source but has no code, such as input insert channel 60, is passed
    // over and the search goes on.
    for (int m : kInsertPatchModules) {
        const int channels = channelCount(e, m);
        for (int c = 0; c < channels; c++)
            if (readValue(e, m, c, 0) == source)
                if (const int d = effectDestinationCode(m, c); d != 0)
                    return d;
    }
    return 0;
}

// The other side's value of a source is cleared (unless a scene recall applies both patch
// libraries), then the use counts are rebuilt.
bool oneSideSourceChange(CElement** e, TParamRef* ref, int clientMask, int inModule, int outModule) {
    const std::uint32_t mask = maskOf(clientMask);
    writeAndMark(e, ref->module, ref->channel, ref->element, ref->value, mask);
    // Only the same channel and element of the opposite module is cleared. A recall that applies
    // both libraries brings values for both sides, and clearing here would wipe one of them.
    if (!sceneRecallWithPatchLinks(e))
        writeAndMark(e, ref->module == inModule ? outModule : inModule, ref->channel, ref->element, 0, mask);
    rerunCascadeFixupsUnlessInternal(e);
    return true;
}

// The first character lands in the highest byte, so "ORV3" becomes 0x4F525633. The cast through
// uint8_t keeps a character above 127 from spreading sign bits over the other bytes.
std::uint32_t packName(const char* four) {
    return std::uint32_t(std::uint8_t(four[0])) << 24 | std::uint32_t(std::uint8_t(four[1])) << 16 |
           std::uint32_t(std::uint8_t(four[2])) << 8 | std::uint32_t(std::uint8_t(four[3]));
}

} // namespace

int effectDestinationCode(int patchModule, int channel) {
    if (channel < 0)
        return 0;
    // The ranges join without overlap: input channel 63 gives 64, input insert 0 gives 65 and 55
    // gives 120, output insert 0 gives 121.
    switch (patchModule) {
    case M::kPatchInInput:
        return channel < 64 ? channel + 1 : 0;
    case M::kPatchInInsertInput:
        return channel < kInputInsertWithCode ? channel + 65 : 0;
    case M::kPatchOutInsertInput:
        return channel < 36 ? channel + 121 : 0;
    case M::kPatchMonitorInsertInput:
        return channel < 3 ? channel + 157 : 0;
    default:
        return 0;
    }
}

int geqRackOfInsertSource(int code) {
    if (within(code, 137, 148))
        return code - 137;
    // The second block carries on the rack numbers of the first: 148 is rack 11, 159 is rack 12
    // and 166 is rack 19.
    if (within(code, 159, 166))
        return code - 147;
    return -1;
}

bool insertPatchChange(CElement** e, TParamRef* ref, int clientMask) {
    const std::uint32_t mask = maskOf(clientMask);
    const int m = ref->module, c = ref->channel;
    // Read before any write, because the old source decides what has to be released.
    const int old = readValue(e, m, c, ref->element);
    const int now = ref->value;
    const int destination = effectDestinationCode(m, c);
    const bool patchRecall = patchLibraryRecalling(e);
    // The count is held by reference outside this call, so a call made from within another one
    // sees it above zero; only the call that brings it back to zero does the first rebuild below.
    int& nesting = geqNestingCount(e);
    nesting++;

    TInsertPointInfo point{};
    insertPointOfPatch(m, c, &point);
    // The old rack is released before the new source is handled: the insert goes off and the rack
    // loses its source. A patch library recall leaves the insert switch alone.
    if (const int g = geqRackOfInsertSource(old); g >= 0) {
        if (point.insertModule != 0 && !patchRecall)
            runAndSet(e, point.insertModule, point.insertChannel, 0, mask);
        if (point.geqSourceModule != 0) {
            writeAndMark(e, point.geqSourceModule, g, 0, 0, mask);
            writeAndMark(e, M::kBackupGEQSrc, g, 0, 0, mask);
        }
    }
    if (isEffectOutput(old)) {
        // Stored early so that the search no longer finds the old source at this point. If another
        // point still holds the effect output, that one becomes its destination; otherwise the
        // destination becomes 0.
        writeAndMark(e, m, c, ref->element, now, mask);
        setEffectDestination(e, old, firstDestinationHolding(e, old), mask);
    }
    if (isEffectOutput(now)) {
        setEffectDestination(e, now, destination, mask);
    } else if (const int g = geqRackOfInsertSource(now); g >= 0) {
        const int k = point.geqSourceCode;
        // A rack without a source holds 0, so searching for a code of 0 would match unused racks.
        if (k != 0) {
            const int racks = channelCount(e, M::kBackupGEQSrc);
            for (int r = 0; r < racks; r++)
                if (readValue(e, M::kBackupGEQSrc, r, 0) == k) {
                    // The rack that this point fed until now gives up the code before the new rack
                    // receives it further down; the other way round, the search could hit the new
                    // rack.
                    writeAndMark(e, M::kBackupGEQSrc, r, 0, 0, mask);
                    break;
                }
        }
        if (point.insertModule != 0 && !patchRecall)
            runAndSet(e, point.insertModule, point.insertChannel, 1, mask);
        if (point.geqSourceModule != 0) {
            // Clearing comes first, since it would otherwise remove the code written to rack g
            // just below. The opposite source module is emptied for this rack, so that it is fed
            // from one side only.
            clearGeqSourceEverywhere(e, k, mask);
            if (!sceneRecallWithPatchLinks(e))
                writeAndMark(e, point.otherGeqSourceModule, g, 0, 0, mask);
            writeAndMark(e, point.geqSourceModule, g, 0, k, mask);
            writeAndMark(e, M::kBackupGEQSrc, g, 0, k, mask);
        }
        // The rack is inserted at one point only. chosen: the written point itself is skipped,
        // also when it already holds the rack (its insert switch stays on).
        const bool recall = patchRecallActive(e);
        // With source 140 written to output insert 2 while input insert 5 holds it, input insert 5
        // is set to 0 and its insert is switched off. The input patch is not searched.
        for (int other :
             {int(M::kPatchInInsertInput), int(M::kPatchOutInsertInput), int(M::kPatchMonitorInsertInput)}) {
            const int channels = channelCount(e, other);
            for (int j = 0; j < channels; j++) {
                if ((other == m && j == c) || readValue(e, other, j, 0) != now)
                    continue;
                writeAndMark(e, other, j, 0, 0, mask);
                TInsertPointInfo there{};
                insertPointOfPatch(other, j, &there);
                if (there.insertModule != 0 && !recall)
                    runAndSet(e, there.insertModule, there.insertChannel, 0, mask);
            }
        }
    }
    // Reached at zero only by the outermost call. The value is then stored for the cases that have
    // not done so yet, and the second rebuild is needed to count it.
    if (--nesting == 0)
        rerunCascadeFixups(e);
    writeAndMark(e, m, c, ref->element, now, mask);
    rerunCascadeFixups(e);
    return true;
}

bool omniOutSourceChange(CElement** e, TParamRef* ref, int clientMask) {
    return oneSideSourceChange(e, ref, clientMask, M::kPatchInOMNIOutSrc, M::kPatchOutOMNIOutSrc);
}

bool slotOutSourceChange(CElement** e, TParamRef* ref, int clientMask) {
    return oneSideSourceChange(e, ref, clientMask, M::kPatchInSlotOutSrc, M::kPatchOutSlotOutSrc);
}

bool modelNameChange(CElement** e, TParamRef* ref, int clientMask) {
    namespace N = P::kBackupModelName;
    if (ref->element != N::kModelName1 && ref->element != N::kModelName2)
        return true;
    // The name arrives as two four-character words, one per change. The word just written is taken
    // from ref and the other from the store, so the order of arrival does not matter; the host
    // flag is 1 only when both match.
    const int otherElement = ref->element == N::kModelName1 ? N::kModelName2 : N::kModelName1;
    const auto written = std::uint32_t(ref->value);
    const auto other = std::uint32_t(readValue(e, ref->module, ref->channel, otherElement));
    const std::uint32_t first = ref->element == N::kModelName1 ? written : other;
    const std::uint32_t second = ref->element == N::kModelName1 ? other : written;
    const bool host = (first == packName("ORV3") && second == packName("-VT ")) ||
                      (first == packName("ZEL7") && second == packName("A   "));
    writeAndMark(e, M::kHX716Host, 0, P::kHX716Host::kHX716HostID, host ? 1 : 0, maskOf(clientMask));
    return true;
}

bool hx716SetupChange(CElement** e, TParamRef* ref, int clientMask) {
    writeAndMark(e, M::kHX716Setup, ref->channel, ref->element, ref->value, maskOf(clientMask));
    return true;
}

bool hx716TypeChange(CElement** e, TParamRef* ref, int clientMask) {
    const std::uint32_t mask = maskOf(clientMask);
    // The type is stored before the gains are rounded, so that a read of the type during rounding
    // gives the new one.
    writeAndMark(e, M::kHX716, ref->channel, P::kHX716::kHX716Type, ref->value, mask);
    roundHx716Gains(e, ref, mask);
    return true;
}

// Channels 9 to 15 act as one switch: a change on channel 11 is copied to 9, 10 and 12 to 15. A
// module with fewer channels ends the loop early.
bool phantomMasterChange(CElement** e, TParamRef* ref, int clientMask) {
    constexpr int kFirstGanged = 9, kLastGanged = 15;
    if (!within(ref->channel, kFirstGanged, kLastGanged))
        return true;
    const int channels = channelCount(e, ref->module);
    for (int c = kFirstGanged; c <= kLastGanged && c < channels; c++)
        if (c != ref->channel)
            writeAndMark(e, ref->module, c, ref->element, ref->value, maskOf(clientMask));
    return true;
}

// With card 9 in the slot the target is forced to 1 by changing ref->value itself, whatever was
// asked for. With another card, a request for 1 returns false and other values pass.
bool plugInChange(CElement** e, TParamRef* ref, int) {
    constexpr int kTargetCard = 9;
    if (ref->element != P::kPlugin::kPluginTarget)
        return true;
    if (readValue(e, M::kBackupDIOSlot, ref->channel, P::kBackupDIOSlot::kSlotCardID) == kTargetCard) {
        ref->value = 1;
        return true;
    }
    return ref->value != 1;
}

bool vscOnChange(CElement** e, TParamRef* ref, int clientMask) {
    const std::uint32_t mask = maskOf(clientMask);
    // The switch is stored before the tables are synchronised, so that they can be built from its
    // new state. The use counts follow once, after all four modules.
    writeAndMark(e, ref->module, ref->channel, ref->element, ref->value, mask);
    for (int m : {int(M::kPatchInInput), int(M::kPatchInInsertInput), int(M::kPatchOutInsertInput),
                  int(M::kPatchMonitorInsertInput)})
        if (auto* patch = dynamic_cast<CElementVSC*>(module(e, m)))
            patch->syncVSCTable(mask);
    rerunCascadeFixups(e);
    return true;
}

bool vscTableChange(CElement** e, TParamRef* ref, int clientMask) {
    if (ref->value == 0)
        return true;
    const int channels = channelCount(e, ref->module);
    // A non-zero value belongs to one channel per element: if channel 3 holds 7 and 7 is written
    // to channel 10, channel 3 becomes 0. Stopping at the first match relies on that rule having
    // held before. Zero is exempt and may be held by many channels.
    for (int c = 0; c < channels; c++)
        if (c != ref->channel && readValue(e, ref->module, c, ref->element) == ref->value) {
            checkedWrite(e, ref->module, c, ref->element, 0, maskOf(clientMask));
            break;
        }
    return true;
}

} // namespace NSRules

/*
 * Fills the memory with its starting values and rebuilds the modules whose contents derive from
 * others. Two tables of step functions drive it: runInitSetups and runInitFixups walk them front
 * to back, so a step's place in its table is its place in the order. The steps share no state but
 * the memory modules, reached through the element array, and the small store helpers pass over a
 * module that is absent. Port names are packed as four characters to a 32-bit word and counted up
 * by integer arithmetic. Both runners write the library edit flags again after their last step.
 */
#include "console/rules/InitSteps.h"

#include "console/libraries/CLibraryBase.h"
#include "console/model/RecordStamps.h"
#include "console/rules/ChannelState.h"
#include "console/rules/RecallHooks.h"
#include "console/rules/RuleFrame.h"

#include <array>

namespace NSRules {

namespace {

constexpr std::uint32_t kSetupMask = kClientAll;
// The fix-ups write with dirty sets 0, 1 and 4.
constexpr std::uint32_t kFixupMask = 19;
// The same index serves as the library number and as the channel of kBackupLibrary, so the two
// numberings must stay aligned.
constexpr int kLibraryCount = 12;

void store(CElement** e, int m, int c, int p, int v, std::uint32_t clientMask) {
    if (CElement* x = module(e, m))
        x->writeValue(c, p, v, clientMask, 2);
}
// Goes through writeRaw, which takes no client mask, so the caller cannot choose which clients see
// the change as store can.
void storeDirect(CElement** e, int m, int c, int p, int v) {
    if (CElement* x = module(e, m))
        x->writeRaw(c, p, v, 2);
}
// Every element of every channel of the backup module forced to the live module's value.
void copyForced(CElement** e, int live, int backup) {
    // The backup module's own dimensions bound the copy, so channels or elements that only the
    // live module has are left out.
    const CElement* b = module(e, backup);
    if (b == nullptr)
        return;
    for (int p = 0; p < b->paramCount(); p++)
        for (int c = 0; c < b->channelCount(); c++)
            writeAndMark(e, backup, c, p, readValue(e, live, c, p), kFixupMask);
}
// The casts through uint8_t stop a character with its top bit set from sign-extending over the
// bytes to its left. code('A', 'D', ' ', '1') gives 0x41442031, which is what lets writePortNames
// count by adding to the word.
constexpr std::int32_t code(char a, char b, char c, char d) {
    return std::int32_t((std::uint32_t(std::uint8_t(a)) << 24) | (std::uint32_t(std::uint8_t(b)) << 16) |
                        (std::uint32_t(std::uint8_t(c)) << 8) | std::uint32_t(std::uint8_t(d)));
}

// ---- setup steps

void setupBackupPan(CElement** e) { // 0
    // Mask 18 is bits 1 and 4, so this copy leaves out bit 0, which kFixupMask includes.
    for (int c = 0; c < channelCount(e, M::kInputPan); c++)
        for (int p : {P::kInputPan::kPanMode, P::kInputPan::kChannelPan})
            store(e, M::kBackupInputPan, c, p, readValue(e, M::kInputPan, c, p), 18);
}

void setupLibraryState(CElement** e) { // 1
    const CElement* state = module(e, M::kBackupLibrary);
    if (state == nullptr)
        return;
    namespace L = P::kBackupLibrary;
    for (int c = 0; c < state->channelCount(); c++) {
        // The current and last numbers start at the minimum the module itself reports for the
        // element, so a change of that range needs no change here.
        store(e, M::kBackupLibrary, c, L::kLibNow, state->minValue(L::kLibNow, 0), kSetupMask);
        store(e, M::kBackupLibrary, c, L::kLibLast, state->minValue(L::kLibLast, 0), kSetupMask);
        for (int p : {L::kLibEditFlag, L::kLibEditTitleFlag, L::kLibEditFlagAll})
            store(e, M::kBackupLibrary, c, p, 0, kSetupMask);
    }
}

void setupOmniOutputs(CElement** e) { // 2
    // Output k takes source k + 1, then the last two are overwritten: output 22 first gets 23 and
    // ends at 33, output 23 ends at 34. The two single stores must therefore stay after the loop.
    for (int k = 0; k < 24; k++)
        store(e, M::kPatchOutOMNIOutSrc, k, 0, k + 1, kSetupMask);
    store(e, M::kPatchOutOMNIOutSrc, 22, 0, 33, kSetupMask);
    store(e, M::kPatchOutOMNIOutSrc, 23, 0, 34, kSetupMask);
}

void setupLocks(CElement** e) { // 3
    // Relies on the lock elements from kParameterLock to kLockDCAMuteOn being numbered without
    // gaps; an element inserted between them is cleared too. kLockSafeUserDefKey is cleared on its
    // own below.
    for (int p = P::kBackupOperationLock::kParameterLock; p <= P::kBackupOperationLock::kLockDCAMuteOn; p++)
        store(e, M::kBackupOperationLock, 0, p, 0, kSetupMask);
    store(e, M::kBackupOperationLock, 0, P::kBackupOperationLock::kLockSafeUserDefKey, 0, kSetupMask);
}

void setupPasteFilters(CElement** e) { // 4
    for (int m : {int(M::kSetupPasteFilterIn), int(M::kSetupPasteFilterOut),
                  int(M::kSetupGlobalPasteFilterIn), int(M::kSetupGlobalPasteFilterOut)})
        store(e, m, 0, 0, 1, kSetupMask);
}

void setupPhantomMaster(CElement** e) { // 5
    for (int c = 0; c < channelCount(e, M::kBackupPhantomMaster); c++)
        storeDirect(e, M::kBackupPhantomMaster, c, 0, 0);
}

void setupPortNames(CElement** e) { // 6
    writePortNames(e);
}

void setupPreferenceBytes(CElement** e) { // 7
    static const int kValues[8] = {1, 1, 5, 2, 2, 0, 0, 0};
    for (int c = 0; c < 8; c++)
        store(e, M::kSetupPreferenceByte, c, 0, kValues[c], kSetupMask);
}

void setupPreferences(CElement** e) { // 8
    static const std::array<int, 21> kOn = {0,  1,  2,  3,  4,  9,  12, 15, 16, 17, 18,
                                            23, 24, 26, 28, 30, 31, 32, 35, 37, 40};
    // Channels missing from kOn are written as 0 rather than skipped, so a value left from before
    // does not survive: of the 43 channels, 21 end on and 22 off.
    for (int c = 0; c <= 42; c++) {
        bool on = false;
        for (int x : kOn)
            on = on || x == c;
        store(e, M::kSetupPreference, c, 0, on ? 1 : 0, kSetupMask);
    }
}

void setupMachineId(CElement** e) { // 9
    store(e, M::kSetupDIOCascade, 0, P::kSetupDIOCascade::kDIOMachineID, 1, kSetupMask);
}

void setupCascadeInputs(CElement** e) { // 10
    for (int c : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 24, 25, 28, 29})
        store(e, M::kSetupDIOCascadeIO, c, P::kSetupDIOCascadeIO::kDIOCascadeInSource, 1, kSetupMask);
}

void setupSurroundBuses(CElement** e) { // 11
    // Values for buses 4 to 7, one row per element. Buses 0 to 3 get their own number in each row,
    // so element 2 reads 0, 1, 2, 3, 4, 5, 6, 0 across the eight buses.
    static const int kTail[3][4] = {{0, 0, 0, 0}, {4, 5, 0, 0}, {4, 5, 6, 0}};
    for (int p = 0; p < 3; p++) {
        for (int c = 0; c < 4; c++)
            store(e, M::kSetupSurrBusAssign, c, p, c, kSetupMask);
        for (int c = 4; c < 8; c++)
            store(e, M::kSetupSurrBusAssign, c, p, kTail[p][c - 4], kSetupMask);
    }
}

// Fills entries 0 to 120. Entries 1 to 32 and 57 to 88 point at each other: entry 1 holds 57 and
// entry 57 holds 1, so both loops must change together. Entries 49 to 56 hold their own number,
// and 0, 33 to 48 and 89 to 120 hold 0. Entry 0 and the self-pointing block go through writeRaw,
// the rest through writeValue.
void setupVscTable(CElement** e) { // 12
    storeDirect(e, M::kSetupVSCTable, 0, 0, 0);
    for (int c = 49; c <= 56; c++)
        storeDirect(e, M::kSetupVSCTable, c, 0, c);
    for (int c = 1; c <= 32; c++)
        store(e, M::kSetupVSCTable, c, 0, c + 56, kSetupMask);
    for (int c = 33; c <= 48; c++)
        store(e, M::kSetupVSCTable, c, 0, 0, kSetupMask);
    for (int c = 57; c <= 88; c++)
        store(e, M::kSetupVSCTable, c, 0, c - 56, kSetupMask);
    for (int c = 89; c <= 120; c++)
        store(e, M::kSetupVSCTable, c, 0, 0, kSetupMask);
}

// ---- fix-up steps

void fixHeadAmpHost(CElement** e) { // 0
    store(e, M::kHX716Host, 0, 0, 1, kFixupMask);
}

// Forces the type of units 9 to 15 to 1, then mirrors port, validity and type of all units from
// the setup modules. The order matters: the last loop copies kSetupHX716Type over kHX716, so the
// forced type has to be in the setup module by then or it would be overwritten with the old one.
void fixHeadAmpUnits(CElement** e) { // 1
    const int units = channelCount(e, M::kSetupHX716);
    for (int u = 9; u <= 15 && u < units; u++) {
        store(e, M::kHX716, u, P::kHX716::kHX716Type, 1, kFixupMask);
        store(e, M::kSetupHX716Type, u, 0, 1, kFixupMask);
    }
    for (int p : {P::kSetupHX716::kHX716Port, P::kSetupHX716::kHX716PortValidity})
        for (int u = 0; u < units; u++)
            store(e, M::kHX716Setup, u, p, readValue(e, M::kSetupHX716, u, p), kFixupMask);
    for (int u = 0; u < units; u++)
        store(e, M::kHX716, u, P::kHX716::kHX716Type, readValue(e, M::kSetupHX716Type, u, 0), kFixupMask);
}

// The channel count comes from the active module, the one being rebuilt; the work per channel is
// left to updateActiveOn.
void fixActiveOn(CElement** e, int on, int active) {
    for (int c = 0; c < channelCount(e, active); c++)
        updateActiveOn(e, on, active, c, kFixupMask);
}
void fixActiveInputOn(CElement** e) { // 2
    fixActiveOn(e, M::kInputOn, M::kBackupActiveInputOn);
}
void fixActiveMatrixOn(CElement** e) { // 3
    fixActiveOn(e, M::kMatrixOn, M::kBackupActiveMatrixOn);
}
void fixActiveMixOn(CElement** e) { // 4
    fixActiveOn(e, M::kMixOn, M::kBackupActiveMixOn);
}
void fixActiveStereoOn(CElement** e) { // 5
    fixActiveOn(e, M::kStereoOn, M::kBackupActiveStereoOn);
}

// Element 40 is cleared only while element 41 is 0; with any other value there it is kept.
void fixGeqFaderAssign(CElement** e) { // 6
    if (readValue(e, M::kBackupKeySelect, 0, 41) == 0)
        writeAndMark(e, M::kBackupKeySelect, 0, 40, 0, kFixupMask);
}

void fixLibraryNumbers(CElement** e) { // 7
    namespace L = P::kBackupLibrary;
    // The current number falls back to the last one before the library is asked to refresh its
    // flag, so updateEditFlagAll runs with the number already in place. A library that does not
    // exist still gets its number.
    for (int k = 0; k < kLibraryCount; k++) {
        store(e, M::kBackupLibrary, k, L::kLibNow, readValue(e, M::kBackupLibrary, k, L::kLibLast),
              kFixupMask);
        if (CLibraryBase* l = library(e, k))
            l->updateEditFlagAll(kFixupMask);
    }
}

void fixDcaFaders(CElement** e) { // 8
    copyForced(e, M::kDCAFader, M::kBackupDCAFader);
}

void fixNothing(CElement**) {} // 9, 11, 24

void fixEffectDestinations(CElement** e) { // 10
    // Runs the output patch's recall handler outside a recall, with zeroed arguments and the
    // fix-up mask, so both situations share one piece of code.
    THookArgs args{0, 0, 0, 0, nullptr};
    outputPatchPostRecall(e, &args, int(kFixupMask), 0, 0);
}

void fixIndicators(CElement** e) { // 12
    // All indicators are cleared first, then channel 0 is raised if any input has a nonzero LCR
    // value and channel 1 if any mix has. One hit settles the answer, hence the break.
    for (int c = 0; c < channelCount(e, M::kBackupIndicator); c++)
        store(e, M::kBackupIndicator, c, 0, 0, kFixupMask);
    for (int i = 0; i < 2; i++) {
        const int lcr = i == 0 ? M::kInputLCR : M::kMixLCR;
        for (int c = 0; c < channelCount(e, lcr); c++)
            if (readValue(e, lcr, c, 0) != 0) {
                store(e, M::kBackupIndicator, i, 0, 1, kFixupMask);
                break;
            }
    }
}

void fixInputFaders(CElement** e) { // 13
    copyForced(e, M::kInputFader, M::kBackupInputFader);
}
void fixInputPans(CElement** e) { // 14
    copyForced(e, M::kInputPan, M::kBackupInputPan);
}

// Counts over mix, matrix and stereo buses together. counts[0] is the number of buses whose
// element 0 is nonzero; counts[b + 1] is the number whose element 1 has bit b set. A bus with mode
// 5 (bits 0 and 2) adds one to counts[1] and counts[3], whatever its element 0 says.
void fixIsolationCounts(CElement** e) { // 15
    std::array<int, 11> counts{};
    for (int m : {int(M::kSetupOutputIsolateMix), int(M::kSetupOutputIsolateMatrix),
                  int(M::kSetupOutputIsolateStereo)})
        for (int bus = 0; bus < channelCount(e, m); bus++) {
            if (readValue(e, m, bus, 0) != 0)
                counts[0]++;
            const int mode = readValue(e, m, bus, 1);
            for (int b = 0; b < 10; b++)
                if (mode & (1 << b))
                    counts[std::size_t(b + 1)]++;
        }
    for (int c = 0; c < 11; c++)
        store(e, M::kBackupNumIsolate, c, 0, counts[std::size_t(c)], kFixupMask);
}

void fixLibraryTitles(CElement** e) { // 16
    // Four words of four spaces make a blank title of 16 characters; channels 0 to 11 are not
    // touched.
    for (int c = 12; c <= 31; c++)
        for (int p = 0; p < 4; p++)
            store(e, M::kBackupLibraryTitle, c, p, code(' ', ' ', ' ', ' '), kFixupMask);
}

void fixRecordVersions(CElement** e) { // 17
    stampCurrentRecordHeaders(e);
}

void fixMatrixFaders(CElement** e) { // 18
    copyForced(e, M::kMatrixFader, M::kBackupMatrixFader);
}
void fixMixFaders(CElement** e) { // 19
    copyForced(e, M::kMixFader, M::kBackupMixFader);
}

void fixPcCard(CElement** e) { // 20
    // Only marks the element dirty and leaves its value as it is.
    if (CElement* x = module(e, M::kBackupPCCard))
        x->markDirty(0, 0, kFixupMask);
}

void fixPhantomMaster(CElement** e) { // 23
    for (int c = 0; c <= 8; c++)
        store(e, M::kBackupPhantomMaster, c, 0, 0, kFixupMask);
}

void fixStereoFaders(CElement** e) { // 27
    copyForced(e, M::kStereoFader, M::kBackupStereoFader);
}

void fixTimecodeNext(CElement** e) { // 28
    namespace T = P::kSetupTCEventSetting;
    if (readValue(e, M::kSetupTCEventSetting, 0, T::kTCEventNumValid) != 0)
        store(e, M::kSetupTCEventSetting, 0, T::kTCEventNext, 0, kFixupMask);
}

// chosen: the user-define bank is reset on its only channel (0).
void fixUserDefineBank(CElement** e) { // 29
    store(e, M::kSetupUserDefineBank, 0, 0, 0, kFixupMask);
}

} // namespace

// The number beside each step function is its index in its table. Keep both tables as long as
// their counts: a missing initialiser would become a null pointer, which the runners call without
// a check.
const TInitRuleFn gInitSetupTable[kInitSetupCount] = {
    setupBackupPan,     setupLibraryState,  setupOmniOutputs,     setupLocks,       setupPasteFilters,
    setupPhantomMaster, setupPortNames,     setupPreferenceBytes, setupPreferences, setupMachineId,
    setupCascadeInputs, setupSurroundBuses, setupVscTable};

// clang-format off
const TInitRuleFn gInitFixupTable[kInitFixupCount] = {
    fixHeadAmpHost,      fixHeadAmpUnits,     fixActiveInputOn,          fixActiveMatrixOn,
    fixActiveMixOn,      fixActiveStereoOn,   fixGeqFaderAssign,         fixLibraryNumbers,
    fixDcaFaders,        fixNothing,          fixEffectDestinations,     fixNothing,
    fixIndicators,       fixInputFaders,      fixInputPans,              fixIsolationCounts,
    fixLibraryTitles,    fixRecordVersions,   fixMatrixFaders,           fixMixFaders,
    fixPcCard,           fixupInputPatchUseCounts, fixupOutputSourceUseCounts, fixPhantomMaster,
    fixNothing,          fixupSetupRecallSafeCounts, fixupSceneRecallSafeCounts, fixStereoFaders,
    fixTimecodeNext,     fixUserDefineBank};
// clang-format on

void writePortNames(CElement** e) {
    constexpr int kName = 0;
    // Analogue inputs: "AD 1" .. "AD48", then the stereo pairs "ST1L" .. "ST4R".
    std::int32_t name = code('A', 'D', ' ', '1');
    for (int port = 0; port < 48; port++) {
        store(e, M::kSetupPortNameAD, port, kName, name, kSetupMask);
        // Stepping past a 9 has to carry into the tens by hand. "AD 9" ends in 0x2039, and adding
        // 0x10F7 gives 0x3130, "10", turning the space into a 1 as well. From then on the tens are
        // already a digit, so "19" (0x3139) plus 0xF7 gives 0x3230, "20". The port <= 9 test picks
        // out the first case, at port 8.
        if ((name & 0xFF) == '9')
            name += port <= 9 ? 0x10F7 : 0xF7;
        else
            name += 1;
    }
    name = code('S', 'T', '1', 'L');
    // Adding 0x100 raises the third character, the pair number. Adding 6 to the word turns the
    // final L into R.
    for (int port = 48; port + 1 < 56; port += 2, name += 0x100) {
        store(e, M::kSetupPortNameAD, port, kName, name, kSetupMask);
        store(e, M::kSetupPortNameAD, port + 1, kName, name + 6, kSetupMask);
    }
    // Slot ports: "S1 1" .. "S116", "S2 1" .. "S416", the same on inputs and outputs.
    name = code('S', '1', ' ', '1');
    for (int port = 0; port < 64; port++) {
        store(e, M::kSetupPortNameSlotIn, port, kName, name, kSetupMask);
        store(e, M::kSetupPortNameSlotOut, port, kName, name, kSetupMask);
        // After the sixteenth port the name moves to the next slot: "S116" ends in 0x313136, and
        // adding 0xEEFB gives 0x322031, "2 1", so the carry raises the slot digit. Numbers stop at
        // 16 within a slot, so the only 9 to step past has a space before it.
        if (port % 16 == 15)
            name += 0xEEFB;
        else if ((name & 0xFF) == '9')
            name += 0x10F7;
        else
            name += 1;
    }
    static const std::int32_t kDigital[6] = {code('2', 'D', '1', 'L'), code('2', 'D', '1', 'R'),
                                             code('2', 'D', '2', 'L'), code('2', 'D', '2', 'R'),
                                             code('2', 'D', '3', 'L'), code('2', 'D', '3', 'R')};
    for (int port = 0; port < 6; port++) {
        store(e, M::kSetupPortNameD2TrIn, port, kName, kDigital[port], kSetupMask);
        store(e, M::kSetupPortNameD2TrOut, port, kName, kDigital[port], kSetupMask);
    }
    static const std::int32_t kAnalogue[4] = {code('2', 'A', '1', 'L'), code('2', 'A', '1', 'R'),
                                              code('2', 'A', '2', 'L'), code('2', 'A', '2', 'R')};
    for (int port = 0; port < 4; port++)
        store(e, M::kSetupPortNameA2Tr, port, kName, kAnalogue[port], kSetupMask);
}

void runInitSetups(CElement** e) {
    for (TInitRuleFn step : gInitSetupTable)
        step(e);
    // Repeated after the last step, so an edit flag raised by any step after setupLibraryState
    // does not stay set.
    for (int c = 0; c < channelCount(e, M::kBackupLibrary); c++)
        store(e, M::kBackupLibrary, c, P::kBackupLibrary::kLibEditFlag, 0, kClientAll);
}

// The edit flags are read before the first step and written back after the last. Steps such as
// fixLibraryNumbers write library state, and the saved copy keeps a library that was edited, or
// not, in the same condition. The flags are stored as 0 or 1, so any nonzero value comes back as
// 1.
void runInitFixups(CElement** e) {
    std::array<bool, kLibraryCount> edited{};
    for (int k = 0; k < kLibraryCount; k++)
        edited[std::size_t(k)] = readValue(e, M::kBackupLibrary, k, P::kBackupLibrary::kLibEditFlag) != 0;
    for (TInitRuleFn step : gInitFixupTable)
        step(e);
    for (int k = 0; k < kLibraryCount; k++)
        store(e, M::kBackupLibrary, k, P::kBackupLibrary::kLibEditFlag, edited[std::size_t(k)] ? 1 : 0,
              kClientAll);
}

} // namespace NSRules

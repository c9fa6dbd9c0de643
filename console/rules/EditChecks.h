// Edit permissions: the check a checked write asks before it stores (gEditCheckTable, selected by
// the parameter type's edit-check id). A check answers with a code and may reshape the write
// through ref: 0 allowed (ref as the check left it is stored, possibly into another module or
// channel); -18 locked or isolated (the write announces event 44); -19 carried out or forwarded
// by the check itself (the write reports 0 and stores nothing); any other code refuses.
//
// Gated checks allow everything while rulesActive is off; isolation, lock and forwarding tests
// apply always. The shared tests below are used by the rows and by the patch rules.
#pragma once

#include "console/model/MemoryTables.h"

#include <cstdint>

namespace NSRules {

inline constexpr std::int16_t kCheckAllowed = 0;
inline constexpr std::int16_t kCheckOutOfRange = -1;
inline constexpr std::int16_t kCheckNotAvailable = -3;
inline constexpr std::int16_t kCheckSame = -4;
inline constexpr std::int16_t kCheckEffectNotAvailable = -12;
inline constexpr std::int16_t kCheckLocked = -18;
inline constexpr std::int16_t kCheckDone = -19;

// Isolation category bits of kIsolateMode.
enum : int {
    kIsolateBase = 1,
    kIsolateEQ = 2,
    kIsolateComp = 4,
    kIsolateFader = 8,
    kIsolateDelay = 16,
    kIsolateToMatrix = 32,
    kIsolateSends = 64,
    kIsolateChannelOn = 128,
    kIsolateOutputPatch = 256,
    kIsolateInsert = 512
};

// The isolation module of the mix (0), matrix (1) or stereo (2) buses.
int isolationModule(int busKind);
// The bus is isolated for any of mask's bits (its kIsolateOn reads 1).
bool busIsolated(CElement** elements, int isolationModuleNumber, int bus, int mask);
// kOutputIsolate is on and a scene or patch recall runs.
bool isolationApplies(CElement** elements);
// Whether isolation keeps a bus parameter that a recall hook writes itself (beside the recalled
// record) at its value: the test the parameter's edit check makes of a recalled value, with the
// isolation bits of its category (a GEQ rack: by the bus that feeds it).
bool recallIsolationKeeps(CElement** elements, int moduleNumber, int channel, int element, int bits);

std::int16_t checkOutputIsolation(CElement** elements, const TParamRef* ref, int bits);

struct TSourceParam {
    int module;
    int element;
};
struct TSourceRanges {
    int lo[3];
    int hi[3];
};
std::int16_t checkSourceIsolation(CElement** elements, const TParamRef* ref, const TSourceParam* sources,
                                  int sourceCount, const TSourceRanges& ranges);
std::int16_t checkGeqSourceIsolation(CElement** elements, const TParamRef* ref);
std::int16_t checkEffectSourceIsolation(CElement** elements, const TParamRef* ref);

// The operation locks.
std::int16_t plainLockTest(CElement** elements, int lockElement);
std::int16_t checkDCAMuteLock(CElement** elements, const TParamRef* ref);
std::int16_t checkInputOnLock(CElement** elements, const TParamRef* ref);
std::int16_t checkInPatchLock(CElement** elements, const TParamRef* ref);
std::int16_t checkOutChannelOnLock(CElement** elements, const TParamRef* ref);
std::int16_t checkMixToStereoLock(CElement** elements, const TParamRef* ref);
std::int16_t checkOutPatchLock(CElement** elements, const TParamRef* ref);
std::int16_t checkDitherLock(CElement** elements, const TParamRef* ref);
std::int16_t checkWordClockLock(CElement** elements, const TParamRef* ref);
std::int16_t checkSystemConfigLock(CElement** elements, const TParamRef* ref);

// Moves a requested value by whole steps from the stored one, at least one step in the requested
// direction, then keeps it within the parameter's limits. Nothing while rulesActive is off.
std::int16_t alignToStep(CElement** elements, TParamRef* ref, int step);
std::int16_t alignToStep10(CElement** elements, TParamRef* ref);
std::int16_t alignToStep5(CElement** elements, TParamRef* ref);

std::int16_t checkInputStripParam(CElement** elements, TParamRef* ref);

enum class TCascadeLinkTable { EQ, Compressor };
// Sends an EQ or compressor write to the mix or stereo channel that leads its cascade link.
void followCascadeLink(CElement** elements, TParamRef* ref, TCascadeLinkTable table);

std::int16_t checkCueFaderRelease(CElement** elements, const TParamRef* ref, int faderModule,
                                  int backupFaderModule);
std::int16_t checkEffectType(CElement** elements, const TParamRef* ref);

// The shared rounding of head-amplifier gains: to the nearest multiple of 6 (a remainder of 3
// rounds up), within the gain's limits.
int roundGainToStep6(CElement** elements, int gain);

} // namespace NSRules

// Dynamic value ranges and dynamic defaults: the parameters whose limits or default depend on
// other parameters, on the libraries or on the channel. A parameter type names its range handler
// by its dynamic-range id (1..37) and its default handler by its dynamic-default id (1..5).
//
// A range handler gets the parameter in ref (ref.value holds its static limit for `which`:
// 0 the minimum, 1 the maximum) and returns the limit; it has no side effects and never
// allocates. A stored value that would index a table beyond its end gives the static limit.
#pragma once

#include "console/model/MemoryTables.h"

#include <cstdint>

namespace NSRules {

struct TUserDefineLimit {
    std::int32_t param1Max;
    std::int32_t param2Min;
    std::int32_t param2Max;
};

extern const std::uint8_t gDaysPerMonthTable[24];        // days - 1, common year then leap year
extern const std::uint8_t gGpiFunctionLimitTable[12];    // by kGPIFunc
extern const std::uint8_t gFramesPerSecondTable[6];      // by kTCEventFrameRate
extern const TUserDefineLimit gUserDefineLimitTable[35]; // by kUdefFunc
extern const std::int8_t gUserDefineFunc28Table[18];     // kUdefParam2 maxima of function 28
extern const std::int8_t gUserDefineFunc34Table[2];      // kUdefParam2 maxima of function 34
extern const std::int32_t gCompTypeDefaults[4][6];       // attack, release, ratio, gain, knee, threshold
extern const std::int32_t gGateTypeDefaults[2][5];       // attack, range, hold, decay, threshold

// The shared limit of the undo entry numbers of kBackupLibrary (undoBit 1 store, 2 recall,
// 4 clear, 8 edit; kind = the library).
int libraryUndoEntryRange(CElement** elements, int undoBit, int kind, int which);

// Days in a month minus one; monthIndex 0..11, yearOffset = year - 2000. -1 for a month index
// outside the table.
int lastDayIndex(int yearOffset, int monthIndex);
// Frames per second of a time-code frame rate 0..5; 0 for any other rate.
int framesPerSecond(int rate);

} // namespace NSRules

// Change handlers of the mix type, mix minus and surround: a fixed mix sends at nominal level
// through on switches, a variable one through levels; the surround mode turns the first mixes of
// the bus group into fixed surround buses; the surround monitor keeps its matrix, bass
// management, SPL85 calibration, bus solo and speaker oscillator consistent. Frame:
// ChangeHandlers.h.
#pragma once

#include "console/model/MemoryTables.h"

#include <cstdint>

namespace NSRules {

// Rewrites every input's sends to mix and its partner for the type (1 fixed, 0 variable); the
// partner takes the type. A fixed type is stored at the mix first.
bool setMixType(CElement** elements, int mix, int type, std::uint32_t clientMask);

// The surround bus count of a surround mode; -1 for a mode that does not exist.
int surroundBusCount(int mode);
// One bass-management pattern: what it gives the crossover and level settings.
struct TBassPattern {
    int hpf, lpf1, lpf2, att, amp;
};
// The pattern of a stored pattern number; null for a number that does not exist.
const TBassPattern* bassManagePattern(int pattern);
// The bus-solo flags of buses 1-8 for a surround mode; null for a mode that does not exist.
const std::uint8_t* busSoloPattern(int mode);

bool mixMinusChange(CElement** elements, TParamRef* ref, int clientMask);           // 75
bool mixTypeChange(CElement** elements, TParamRef* ref, int clientMask);            // 80
bool surroundBusAssignChange(CElement** elements, TParamRef* ref, int clientMask);  // 125
bool surroundBusGroupChange(CElement** elements, TParamRef* ref, int clientMask);   // 126
bool surroundMonitorBusChange(CElement** elements, TParamRef* ref, int clientMask); // 127
bool surroundMonitorChange(CElement** elements, TParamRef* ref, int clientMask);    // 128
bool userDefineChange(CElement** elements, TParamRef* ref, int clientMask);         // 132
bool surroundModeChange(CElement** elements, TParamRef* ref, int clientMask);       // 147

} // namespace NSRules

// Change handlers of the system setup: operation-lock passwords, output trims, panel and meter
// preferences, remote and locate settings, the digital cascade, the oscillator, time-code event
// parameters and the host-application MIDI port. Most make one parameter follow another or keep a
// choice exclusive; the cascade also ends modes and finishes a memory synchronisation. Frame:
// ChangeHandlers.h.
#pragma once

#include "console/model/MemoryTables.h"

namespace NSRules {

// A packed time (hours, minutes, seconds, frames from the most significant byte down) with its
// frame number brought below fps.
int clampFrameOfTime(int packed, int fps);

bool operationLockChange(CElement** elements, TParamRef* ref, int clientMask);       // 86
bool outTrimChange(CElement** elements, TParamRef* ref, int clientMask);             // 87
bool preferenceByteChange(CElement** elements, TParamRef* ref, int clientMask);      // 98
bool preferenceChange(CElement** elements, TParamRef* ref, int clientMask);          // 99
bool remoteFunctionChange(CElement** elements, TParamRef* ref, int clientMask);      // 106
bool cascadeIoChange(CElement** elements, TParamRef* ref, int clientMask);           // 114
bool cascadeParamLinkChange(CElement** elements, TParamRef* ref, int clientMask);    // 115
bool cascadeChange(CElement** elements, TParamRef* ref, int clientMask);             // 116
bool meterSetupChange(CElement** elements, TParamRef* ref, int clientMask);          // 118
bool oscillatorChange(CElement** elements, TParamRef* ref, int clientMask);          // 119
bool remoteLearnChange(CElement** elements, TParamRef* ref, int clientMask);         // 123
bool timecodeEventParamsChange(CElement** elements, TParamRef* ref, int clientMask); // 129
bool timecodeEventChange(CElement** elements, TParamRef* ref, int clientMask);       // 130
bool kestrinePortChange(CElement** elements, TParamRef* ref, int clientMask);        // 146

} // namespace NSRules

// Patch assignment rules: the edit checks of the patch points. Sources belong either to the input
// patch (input channels and other input sources) or to the output patch (bus outputs, bus inserts
// and other output sources); a source written into the other side's module is moved to the module
// of its side. They also apply the patch locks and the recall isolation of bus outputs and bus
// inserts.
//
// A move clears the first module's point (its rule runs with 0, then 0 is stored) and sends the
// write to the other module. The write puts the old source back when the other module's change
// handler declines the new one, and reports -4.
#pragma once

#include "console/model/MemoryTables.h"

#include <cstdint>

namespace NSRules {

std::int16_t checkPatchIsolationOnRecall(CElement** elements, TParamRef* ref);
std::int16_t checkBusOutputPatch(CElement** elements, TParamRef* ref);
std::int16_t checkBusInsertPatch(CElement** elements, TParamRef* ref);
std::int16_t checkInsertIsolation(CElement** elements, int insertPoint);
std::int16_t checkGEQInsert(CElement** elements, const TParamRef* ref, int clientMask);
std::int16_t checkGEQPatchLocks(CElement** elements, const TParamRef* ref, int cur, int v);
std::int16_t checkEffectPatchLocks(CElement** elements, const TParamRef* ref, int cur, int v);
std::int16_t checkOutputPatchLocks(CElement** elements, const TParamRef* ref, int cur, int v);

// The rows.
std::int16_t effectDestination(CElement** elements, TParamRef* ref, int clientMask);    // 24
std::int16_t backupEffectSource(CElement** elements, TParamRef* ref, int clientMask);   // 26
std::int16_t backupGeqSource(CElement** elements, TParamRef* ref, int clientMask);      // 29
std::int16_t inputTwoTrackSource(CElement** elements, TParamRef* ref, int clientMask);  // 34
std::int16_t inputEffectSource(CElement** elements, TParamRef* ref, int clientMask);    // 35
std::int16_t inputGeqSource(CElement** elements, TParamRef* ref, int clientMask);       // 36
std::int16_t inputOmniSource(CElement** elements, TParamRef* ref, int clientMask);      // 37
std::int16_t inputChannelPatch(CElement** elements, TParamRef* ref, int clientMask);    // 39
std::int16_t inputSlotSource(CElement** elements, TParamRef* ref, int clientMask);      // 40
std::int16_t outputTwoTrackSource(CElement** elements, TParamRef* ref, int clientMask); // 66
std::int16_t outputEffectSource(CElement** elements, TParamRef* ref, int clientMask);   // 69
std::int16_t outputGeqSource(CElement** elements, TParamRef* ref, int clientMask);      // 71
std::int16_t outputInsertPatch(CElement** elements, TParamRef* ref, int clientMask);    // 72
std::int16_t outputOmniSource(CElement** elements, TParamRef* ref, int clientMask);     // 73
std::int16_t outputSlotSource(CElement** elements, TParamRef* ref, int clientMask);     // 76
std::int16_t inputInsertPatch(CElement** elements, TParamRef* ref, int clientMask);     // 80

} // namespace NSRules

// Change handlers of the protections and selections of channels: recall-safe switches and block
// masks with their running counters, the recall-safe master, tracking recall, solo safe, mute
// masters and the channel-copy paste filters. Frame: ChangeHandlers.h.
#pragma once

#include "console/model/MemoryTables.h"

namespace NSRules {

// A recall-safe block mask as written, made consistent with the stored one: bit 0 (all blocks)
// and single blocks exclude each other. Outputs keep bit 6 beside bit 0.
int normaliseInputSafeMode(int value, int stored);
int normaliseOutputSafeMode(int value, int stored);

bool muteMasterChange(CElement** elements, TParamRef* ref, int clientMask);            // 84
bool pasteFilterInChange(CElement** elements, TParamRef* ref, int clientMask);         // 93
bool pasteFilterOutChange(CElement** elements, TParamRef* ref, int clientMask);        // 94
bool effectRecallSafeChange(CElement** elements, TParamRef* ref, int clientMask);      // 101
bool geqRecallSafeChange(CElement** elements, TParamRef* ref, int clientMask);         // 102
bool sceneRecallSafeInChange(CElement** elements, TParamRef* ref, int clientMask);     // 103
bool sceneRecallSafeMasterChange(CElement** elements, TParamRef* ref, int clientMask); // 104
bool sceneRecallSafeOutChange(CElement** elements, TParamRef* ref, int clientMask);    // 105
bool haRecallSafeChange(CElement** elements, TParamRef* ref, int clientMask);          // 120
bool setupRecallSafeInChange(CElement** elements, TParamRef* ref, int clientMask);     // 121
bool setupRecallSafeOutChange(CElement** elements, TParamRef* ref, int clientMask);    // 122
bool soloSafeChange(CElement** elements, TParamRef* ref, int clientMask);              // 124
bool trackingRecallChange(CElement** elements, TParamRef* ref, int clientMask);        // 149

} // namespace NSRules

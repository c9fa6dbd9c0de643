// The console's rule tables and rule lists as the console library carries them; the rules
// (console/rules) define them. An empty entry means no rule.
#pragma once

#include "console/model/MemoryTables.h"

#include <array>

extern const std::array<TDynamicRangeFn, kDynamicRangeCount> gDynamicRangeTable;
// Per dynamic-range id, the widest limit the range can give whatever the other parameters hold.
extern const std::array<TDynamicRangeFn, kDynamicRangeCount> gWidestRangeTable;
// Per dynamic-range id, the parameters its limits are read from.
extern const std::array<TRangeDrivers, kDynamicRangeCount> gRangeDriverTable;
extern const TDynamicDefaultFn gDynamicDefaultTable[kDynamicDefaultCount];
extern const TChangeHandlerFn gChangeHandlerTable[kChangeHandlerCount];
extern const TEditCheckFn gEditCheckTable[kEditCheckCount];
extern const TReadOverrideFn gReadOverrideTable[kReadOverrideCount];
extern const TCollectionApplyFn gCollectionApplyTable[kCollectionApplyCount];
extern const TStoreHookFn gPreStoreHookTable[kPreStoreHookCount];
extern const TStoreHookFn gPostStoreHookTable[kPostStoreHookCount];
extern const TRecallHookFn gPreRecallHookTable[kPreRecallHookCount];
extern const TRecallHookFn gPostRecallHookTable[kPostRecallHookCount];

// Run by the memory: the initial setups, the initial fix-ups and the active-on backup of pairing.
// Null while no rules are linked in.
extern const TInitRuleFn gRunInitSetups;
extern const TInitRuleFn gRunInitFixups;
extern const TActiveOnSyncFn gSyncActiveOnBackup;
// Run after a channel move. Null while no rules are linked in.
extern const TInitRuleFn gRerunCascadeFixups;

// Empty rule tables: the memory runs without the console's rules.
#include "console/model/RuleTables.h"

const TDynamicRangeFn gDynamicRangeTable[kDynamicRangeCount] = {};
// The header's extern declarations give these const definitions external linkage; without them a
// table would be private to this source file. Empty braces leave every entry empty.
const TDynamicDefaultFn gDynamicDefaultTable[kDynamicDefaultCount] = {};
const TChangeHandlerFn gChangeHandlerTable[kChangeHandlerCount] = {};
const TEditCheckFn gEditCheckTable[kEditCheckCount] = {};
const TReadOverrideFn gReadOverrideTable[kReadOverrideCount] = {};
const TCollectionApplyFn gCollectionApplyTable[kCollectionApplyCount] = {};
const TStoreHookFn gPreStoreHookTable[kPreStoreHookCount] = {};
const TStoreHookFn gPostStoreHookTable[kPostStoreHookCount] = {};
const TRecallHookFn gPreRecallHookTable[kPreRecallHookCount] = {};
const TRecallHookFn gPostRecallHookTable[kPostRecallHookCount] = {};

// These stand alone, outside the tables, so a caller has to test the pointer itself before running
// the rule.
const TInitRuleFn gRunInitSetups = nullptr;
const TInitRuleFn gRunInitFixups = nullptr;
const TActiveOnSyncFn gSyncActiveOnBackup = nullptr;
const TInitRuleFn gRerunCascadeFixups = nullptr;

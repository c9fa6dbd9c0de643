// The rule tables without rules of their own yet: collection applicability, store and recall
// hooks, and the rule lists the memory runs at build and initialisation. Empty entries mean no
// rule.
#include "console/model/RuleTables.h"

const TCollectionApplyFn gCollectionApplyTable[kCollectionApplyCount] = {};
const TStoreHookFn gPreStoreHookTable[kPreStoreHookCount] = {};
const TStoreHookFn gPostStoreHookTable[kPostStoreHookCount] = {};
const TRecallHookFn gPreRecallHookTable[kPreRecallHookCount] = {};
const TRecallHookFn gPostRecallHookTable[kPostRecallHookCount] = {};

const TInitRuleFn gRunInitSetups = nullptr;
const TInitRuleFn gRunInitFixups = nullptr;
const TActiveOnSyncFn gSyncActiveOnBackup = nullptr;

// The rule tables without rules of their own yet: collection applicability, store and recall
// hooks, and the rule lists the memory runs at build and initialisation. Empty entries mean no
// rule. The cascade fix-ups after a channel move are the rules' own.
#include "console/model/RuleTables.h"
#include "console/rules/ChannelState.h"

namespace {
// After a channel move.
void rerunCascadeFixupsAfterMove(CElement** elements) {
    NSRules::rerunCascadeFixups(elements);
}
} // namespace

const TCollectionApplyFn gCollectionApplyTable[kCollectionApplyCount] = {};
const TStoreHookFn gPreStoreHookTable[kPreStoreHookCount] = {};
const TStoreHookFn gPostStoreHookTable[kPostStoreHookCount] = {};
const TRecallHookFn gPreRecallHookTable[kPreRecallHookCount] = {};
const TRecallHookFn gPostRecallHookTable[kPostRecallHookCount] = {};

const TInitRuleFn gRunInitSetups = nullptr;
const TInitRuleFn gRunInitFixups = nullptr;
const TActiveOnSyncFn gSyncActiveOnBackup = nullptr;
const TInitRuleFn gRerunCascadeFixups = rerunCascadeFixupsAfterMove;

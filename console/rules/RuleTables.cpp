// The rule tables of the collections and libraries (applicability, store and recall hooks) and
// the rule lists the memory runs at build, initialisation, pairing and after a channel move.
#include "console/model/RuleTables.h"
#include "console/rules/ChannelState.h"
#include "console/rules/InitSteps.h"
#include "console/rules/RecallHooks.h"
#include "console/rules/RecallSafe.h"

namespace {
// After a channel move.
void rerunCascadeFixupsAfterMove(CElement** elements) {
    NSRules::rerunCascadeFixups(elements);
}

// The scene library's DCA and mute-master recalls ask the recall-safe rules from the start.
const bool gLibraryRulesInstalled = (NSRules::installLibraryRecallSafeRules(), true);
} // namespace

using namespace NSRules;

// Position is the only key of an entry, so inserting or moving one gives every later index a
// different rule. The explicit bound guards one way: too many entries do not compile, while too
// few leave null pointers at the end. Slot 0 is a real function here, unlike the hook tables
// below.
const TCollectionApplyFn gCollectionApplyTable[kCollectionApplyCount] = {
    alwaysApply, sceneApply, inputChannelApply, mixApply, matrixApply, stereoApply, haApply};

// Slot 0 is null, so index 0 yields no function to call and needs a test before use. Real hooks
// count from 1: inputPatchPreStore is 1, midiRemotePreStore is 9.
const TStoreHookFn gPreStoreHookTable[kPreStoreHookCount] = {
    nullptr,          inputPatchPreStore, outputPatchPreStore, inputChannelPreStore, outputChannelPreStore,
    outputEqPreStore, compPreStore,       effectPreStore,      haPreStore,           midiRemotePreStore};
// Numbered on its own, not in step with the pre-store table: the input patch hook is 2 here and 1
// there, because the scene takes slot 1 here and has no pre-store entry.
const TStoreHookFn gPostStoreHookTable[kPostStoreHookCount] = {nullptr, scenePostStore, inputPatchPostStore,
                                                               outputPatchPostStore};
// Indexes 1 to 5 match the post-recall table, but the agreement ends there: haPreRecall is 6 while
// haPostRecall is 8, so one index cannot serve both tables.
const TRecallHookFn gPreRecallHookTable[kPreRecallHookCount] = {nullptr,
                                                                scenePreRecall,
                                                                inputPatchPreRecall,
                                                                outputPatchPreRecall,
                                                                inputChannelPreRecall,
                                                                outputChannelPreRecall,
                                                                haPreRecall,
                                                                setupPreRecall};
const TRecallHookFn gPostRecallHookTable[kPostRecallHookCount] = {nullptr,
                                                                  scenePostRecall,
                                                                  inputPatchPostRecall,
                                                                  outputPatchPostRecall,
                                                                  inputChannelPostRecall,
                                                                  outputChannelPostRecall,
                                                                  outputEqPostRecall,
                                                                  effectPostRecall,
                                                                  haPostRecall,
                                                                  setupPostRecall,
                                                                  eventListPostRecall,
                                                                  inputEqCollectionPostRecall,
                                                                  mixEqCollectionPostRecall,
                                                                  matrixEqCollectionPostRecall,
                                                                  stereoEqCollectionPostRecall,
                                                                  effectCollectionPostRecall};

// These pointers are initialised from plain function addresses, which is constant initialisation,
// so they are set before any dynamic initialiser runs in any translation unit.
const TInitRuleFn gRunInitSetups = NSRules::runInitSetups;
const TInitRuleFn gRunInitFixups = NSRules::runInitFixups;
const TActiveOnSyncFn gSyncActiveOnBackup = NSRules::syncActiveOnBackup;
const TInitRuleFn gRerunCascadeFixups = rerunCascadeFixupsAfterMove;

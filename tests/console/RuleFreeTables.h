// The built-in tables without the console's rules, for tests of the memory's machinery (records,
// lists, libraries) whose made-up values the rules would refuse, limit or move.
#pragma once

#include "console/model/MemoryTables.h"

// The tables without the store and recall hooks and the applicability functions: records are
// stored and applied as they stand.
inline TMemoryTables hookFreeTablesOver(TMemoryTables tables) {
    static const TStoreHookFn preStore[kPreStoreHookCount] = {};
    static const TStoreHookFn postStore[kPostStoreHookCount] = {};
    static const TRecallHookFn preRecall[kPreRecallHookCount] = {};
    static const TRecallHookFn postRecall[kPostRecallHookCount] = {};
    static const TCollectionApplyFn apply[kCollectionApplyCount] = {};
    tables.preStoreHook = preStore;
    tables.postStoreHook = postStore;
    tables.preRecallHook = preRecall;
    tables.postRecallHook = postRecall;
    tables.collectionApply = apply;
    return tables;
}

inline TMemoryTables ruleFreeTablesOver(TMemoryTables tables) {
    static const TDynamicRangeFn ranges[kDynamicRangeCount] = {};
    static const TDynamicDefaultFn defaults[kDynamicDefaultCount] = {};
    static const TChangeHandlerFn handlers[kChangeHandlerCount] = {};
    static const TEditCheckFn checks[kEditCheckCount] = {};
    static const TReadOverrideFn overrides[kReadOverrideCount] = {};
    tables.dynamicRange = ranges;
    tables.dynamicDefault = defaults;
    tables.changeHandler = handlers;
    tables.editCheck = checks;
    tables.readOverride = overrides;
    return hookFreeTablesOver(tables);
}

inline const TMemoryTables& ruleFreeTables() {
    static const TMemoryTables tables = ruleFreeTablesOver(builtinMemoryTables());
    return tables;
}

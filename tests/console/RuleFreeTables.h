// The built-in tables without the console's rules, for tests of the memory's machinery (records,
// lists, libraries) whose made-up values the rules would refuse, limit or move.
#pragma once

#include "console/model/MemoryTables.h"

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
    return tables;
}

inline const TMemoryTables& ruleFreeTables() {
    static const TMemoryTables tables = ruleFreeTablesOver(builtinMemoryTables());
    return tables;
}

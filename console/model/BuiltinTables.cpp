/*
 * Gathers the built-in descriptor tables, rule tables and hook functions into one TMemoryTables
 * and hands out a const reference to it. The object is a function-local static, so it is built on
 * the first call, its initialisation is thread-safe, and later calls return the same one.
 */
#include "console/model/MemoryTables.h"

#include "console/model/DescriptorTables.h"
#include "console/model/RecordLayouts.h"
#include "console/model/RuleTables.h"

const TMemoryTables& builtinMemoryTables() {
    static const TMemoryTables tables = [] {
        TMemoryTables t;
        t.elementDescriptors = gElementDescTable;
        t.paramTypes = gParamTypeTable;
        t.collectionDescriptors = gCollectionDescTable;
        t.libraryDescriptors = gLibraryDescTable;
        t.recordFormats = gRecordFormatTable;
        t.recordKinds = gParamRecordKindTable;
        // data() passes a bare pointer without a length, so the code that indexes these tables
        // must keep to their bounds itself.
        t.dynamicRange = gDynamicRangeTable.data();
        t.widestRange = gWidestRangeTable.data();
        t.limitNotes = gParamTypeLimitNotes;
        t.rangeDrivers = gRangeDriverTable.data();
        t.dynamicDefault = gDynamicDefaultTable;
        t.changeHandler = gChangeHandlerTable;
        t.editCheck = gEditCheckTable;
        t.readOverride = gReadOverrideTable;
        t.collectionApply = gCollectionApplyTable;
        t.preStoreHook = gPreStoreHookTable;
        t.postStoreHook = gPostStoreHookTable;
        t.preRecallHook = gPreRecallHookTable;
        t.postRecallHook = gPostRecallHookTable;
        t.runInitSetups = gRunInitSetups;
        t.runInitFixups = gRunInitFixups;
        t.syncActiveOnBackup = gSyncActiveOnBackup;
        t.rerunCascadeFixups = gRerunCascadeFixups;
        return t;
    }();
    return tables;
}

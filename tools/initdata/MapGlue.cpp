/*
 * Hands the console library's descriptor tables to the initial-data builder as pointers, and
 * answers layout lookups through recordFormat, giving null when it finds no format.
 */
#include "tools/initdata/MapGlue.h"

#include "console/model/DescriptorTables.h"
#include "console/model/RecordLayouts.h"

NSInitData::MapTables consoleMap() {
    NSInitData::MapTables map;
    map.elementDescriptors = gElementDescTable;
    map.paramTypes = gParamTypeTable;
    map.recordKinds = gParamRecordKindTable;
    map.layout = [](int kind, int version) -> const std::uint32_t* {
        const TRecordFormat* format = recordFormat(unsigned(kind), unsigned(version));
        return format != nullptr ? format->layout : nullptr;
    };
    return map;
}

# The console memory model (part of libzel7a_console).
list(APPEND ZEL7A_PART_SOURCES
    BuiltinTables.cpp
    CElement.cpp
    CElementDirty.cpp
    CElementPairing.cpp
    CElementVSC.cpp
    CLH5Decomp.cpp
    CMixerMemory.cpp
    CPlugin.cpp
    CStackedCallback.cpp
    ChannelHelpers.cpp
    DefaultMemoryParts.cpp
    InitialData.cpp
)

# The initial-data blocks, built from the memory map by tools/initdata at build time.
set(ZEL7A_INITDATA_OUT ${PROJECT_BINARY_DIR}/generated/console/model/InitialDataBlocks.cpp)
add_custom_command(
    OUTPUT ${ZEL7A_INITDATA_OUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/generated/console/model
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:zel7a_initdata> ${ZEL7A_INITDATA_OUT}
    DEPENDS zel7a_initdata
    COMMENT "Generating the initial-data blocks"
    VERBATIM)
list(APPEND ZEL7A_PART_SOURCES ${ZEL7A_INITDATA_OUT})

# The memory map: descriptor parsers over the tables tools/mapgen generates from map/.
list(APPEND ZEL7A_PART_SOURCES DescriptorTables.cpp)
list(APPEND ZEL7A_PART_PRIVATE_LIBS zel7a_memorymap)
# The map's module and parameter numbers (console/model/map/MapNumbers.h), which the console's
# number headers name; public, as those headers are.
list(APPEND ZEL7A_PART_PUBLIC_LIBS zel7a_mapnumbers)

# Collections and their records, the record converters, the timecode event list and the name lists.
list(APPEND ZEL7A_PART_SOURCES
    CCollectionBase.cpp
    CChCopy.cpp
    CTimecodeEventList.cpp
    LibraryEntries.cpp
    MemoryCollections.cpp
    NameLists.cpp
    RecordStamps.cpp
)
# The record converters live with the record layouts that name them, so every user of the
# generated tables (the console library, tools/initdata) links them.
target_sources(zel7a_memorymap PRIVATE ${CMAKE_CURRENT_LIST_DIR}/RecordConverters.cpp)

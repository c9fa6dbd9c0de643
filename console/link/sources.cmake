# The console link (part of libzel7a_console).
list(APPEND ZEL7A_PART_SOURCES
    SysexCodec.cpp
    BulkTypeTable.cpp
    SysexMessages.cpp
    SysexDecoders.cpp
    LibraryCommandCodec.cpp
    MeterCodec.cpp
    BulkBlocks.cpp
    KntExchangeFile.cpp
)

# The memory API over the memory model.
list(APPEND ZEL7A_PART_SOURCES
    ResultTexts.cpp
    NamedAddress.cpp
    NamedAddressCache.cpp
    ValueNameTables.cpp
    OrlanNameLookup.cpp
    OrlanCMixerMemory.cpp
    OrlanIMemAPI.cpp
    OrlanIMemAPIQObject.cpp
    OrlanParameterAccess.cpp
    OrlanNamedAddress.cpp
    OrlanOnlineState.cpp
    OrlanUndo.cpp
    OrlanConsoleIO.cpp
    OrlanChannelCopy.cpp
    OrlanEffectServices.cpp
    OrlanMemAPIFactory_zel7a.cpp
    WarningStatus.cpp
)

# The module-name table and its name dictionary.
list(APPEND ZEL7A_PART_SOURCES ModuleNameTable.cpp)

# Messages to and from the console: pacing, requests, replies and meters.
list(APPEND ZEL7A_PART_SOURCES
    SendPacer.cpp
    ConsoleRequests.cpp
    ReplyHandlers.cpp
    MeterObserver.cpp
    OrlanMeters.cpp
)

# Library commands, bulk transfer and the synchronisation.
list(APPEND ZEL7A_PART_SOURCES
    LibraryCommands.cpp
    SyncLists.cpp
    SyncTask.cpp
    SyncBlocks.cpp
    SyncPasses.cpp
    OrlanSync.cpp
)

# The library slot objects the memory API hands out.
list(APPEND ZEL7A_PART_SOURCES OrlanLibraryInfo.cpp OrlanLibraryAccess.cpp OrlanNameLists.cpp)

# Editor and console files.
list(APPEND ZEL7A_PART_SOURCES OrlanDocument.cpp)

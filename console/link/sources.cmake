# The console link (part of libzel7a_console).
list(APPEND ZEL7A_PART_SOURCES
    SysexCodec.cpp
    BulkTypeTable.cpp
    SysexMessages.cpp
    SysexDecoders.cpp
    LibraryCommandCodec.cpp
    MeterCodec.cpp
)

# The module-name table and its name dictionary.
list(APPEND ZEL7A_PART_SOURCES ModuleNameTable.cpp)

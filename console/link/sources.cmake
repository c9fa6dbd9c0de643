# The console link (part of libzel7a_console).
list(APPEND ZEL7A_PART_SOURCES
    SysexCodec.cpp
    BulkTypeTable.cpp
    SysexMessages.cpp
    SysexDecoders.cpp
    LibraryCommandCodec.cpp
    MeterCodec.cpp
)

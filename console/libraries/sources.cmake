# The console's libraries of stored entries (part of libzel7a_console).
list(APPEND ZEL7A_PART_SOURCES
    CLibraryBase.cpp
    CLibraryEntries.cpp
    CLibrarySceneEdits.cpp
    CLibrarySceneFields.cpp
    CLibraryUndo.cpp
    LibraryRuleHooks.cpp
    MemoryLibraries.cpp
    CGlobalPaste.cpp
    MemoryCopyObjects.cpp
)

# What library windows reach an entry through: the accessors and the slot objects.
list(APPEND ZEL7A_PART_SOURCES
    EntryImage.cpp
    ILibAccessor.cpp
    CLibAccessMapi.cpp
    CLibAccessFile.cpp
    COrlanLibInfo.cpp
)

/*
 * Fetches the library-entry interface from the memory's libraries part, giving null when that part
 * is absent or provides none.
 */
#include "console/model/LibraryEntries.h"

#include "console/model/CMixerMemory.h"
#include "console/model/MemoryParts.h"

ILibraryEntries::~ILibraryEntries() = default;

ILibraryEntries* libraryEntries(CMixerMemory& memory) {
    IMemoryLibraries* libraries = memory.parts().libraries;
    return libraries != nullptr ? libraries->entries() : nullptr;
}

// The parts every memory gets by default: the libraries and the collections. The copy objects are
// created here once they exist.
#include "console/libraries/MemoryLibraries.h"
#include "console/model/MemoryCollections.h"
#include "console/model/MemoryParts.h"

IMemoryLibraries::~IMemoryLibraries() = default;
IMemoryCollections::~IMemoryCollections() = default;
IMemoryCopyObjects::~IMemoryCopyObjects() = default;

TMemoryParts defaultMemoryParts() {
    TMemoryParts parts;
    parts.libraries = &builtinLibraries();
    parts.collections = &builtinCollections();
    return parts;
}

// The parts every memory gets by default: the collections. The libraries and copy objects are
// created here once they exist.
#include "console/model/MemoryCollections.h"
#include "console/model/MemoryParts.h"

IMemoryLibraries::~IMemoryLibraries() = default;
IMemoryCollections::~IMemoryCollections() = default;
IMemoryCopyObjects::~IMemoryCopyObjects() = default;

TMemoryParts defaultMemoryParts() {
    TMemoryParts parts;
    parts.collections = &builtinCollections();
    return parts;
}

// The parts every memory gets by default: the libraries, the collections and the copy objects.
#include "console/libraries/MemoryCopyObjects.h"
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
    parts.copyObjects = &builtinCopyObjects();
    return parts;
}

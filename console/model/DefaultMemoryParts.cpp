// The parts every memory gets by default. None yet: the libraries, collections and copy objects
// are created here once they exist.
#include "console/model/MemoryParts.h"

IMemoryLibraries::~IMemoryLibraries() = default;
IMemoryCollections::~IMemoryCollections() = default;
IMemoryCopyObjects::~IMemoryCopyObjects() = default;

TMemoryParts defaultMemoryParts() {
    return {};
}

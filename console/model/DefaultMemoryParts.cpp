// The interfaces of the parts the memory builds over itself. The default parts are assembled by
// the libraries, which implement the libraries and copy-object parts (console/libraries).
#include "console/model/MemoryParts.h"

IMemoryLibraries::~IMemoryLibraries() = default;
IMemoryCollections::~IMemoryCollections() = default;
IMemoryCopyObjects::~IMemoryCopyObjects() = default;

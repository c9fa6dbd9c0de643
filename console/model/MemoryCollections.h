// The memory's twenty collections: created over the collection descriptors when the memory is
// built, loaded with their initial records when it is initialised, freed with it.
#pragma once

#include "console/model/MemoryParts.h"

class CMemoryCollections : public IMemoryCollections {
public:
    void create(CMixerMemory& memory, CCollectionBase** collections) override;
    void destroy(CMixerMemory& memory, CCollectionBase** collections) override;
    // Collections 0-5 carry initial records; the values go in with client mask 0, so nothing is
    // marked dirty.
    void loadInitialData(CMixerMemory& memory) override;
};

// The collections part every memory gets by default.
IMemoryCollections& builtinCollections();

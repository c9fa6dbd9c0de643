// The copy objects every memory gets by default: the channel-copy object, the pair-copy object a
// move uses, and the global paste object, made over the memory's channel and scene libraries.
#pragma once

#include "console/model/MemoryParts.h"

class CMemoryCopyObjects : public IMemoryCopyObjects {
public:
    void create(CMixerMemory& memory) override;
    void destroy(CMixerMemory& memory) override;
};

CMemoryCopyObjects& builtinCopyObjects();

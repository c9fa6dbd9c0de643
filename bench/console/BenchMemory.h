// The built-in memory the console benchmarks run on.
#pragma once

#include "console/libraries/CLibraryBase.h"
#include "console/libraries/LibraryModules.h"
#include "console/model/CElement.h"
#include "console/model/CMixerMemory.h"

// Builds a console memory in a fixed order, buffers.create before initialise, and looks up its
// libraries by kind; buffers, declared first, is destroyed after memory.
struct BenchMemory {
    CMemoryBuffers buffers;
    CMixerMemory memory;
    BenchMemory() {
        buffers.create(memory);
        memory.initialise(true);
    }
    CLibraryBase& library(int kind) { return *memory.libraries()[kind]; }
};

// The built-in memory the console benchmarks run on, with the record versions the start-up
// fix-ups write.
#pragma once

#include "console/libraries/CLibraryBase.h"
#include "console/libraries/LibraryModules.h"
#include "console/model/CElement.h"
#include "console/model/CMixerMemory.h"

struct BenchMemory {
    CMemoryBuffers buffers;
    CMixerMemory memory;
    BenchMemory() {
        buffers.create(memory);
        memory.initialise(true);
        for (int kind = 0; kind < kLibraryKindCount; kind++)
            memory.element(NSLibModule::kBackupLibraryVersion)
                ->writeRaw(kind, 0, memory.libraries()[kind]->currentVersion(), 0);
    }
    CLibraryBase& library(int kind) { return *memory.libraries()[kind]; }
};

#include "console/model/LibraryEntries.h"

#include "console/model/CMixerMemory.h"

ILibraryEntries::~ILibraryEntries() = default;

ILibraryEntries* libraryEntries(CMixerMemory& memory) {
    return dynamic_cast<ILibraryEntries*>(memory.parts().libraries);
}

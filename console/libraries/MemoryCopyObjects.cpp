/*
 * Builds the three copy objects of a memory, hands them to it in one call, and later takes them
 * back to delete them. The memory only holds the pointers in between; making and deleting both
 * happen here.
 */
#include "console/libraries/MemoryCopyObjects.h"

#include "console/libraries/CGlobalPaste.h"
#include "console/libraries/CLibraryBase.h"
#include "console/libraries/LibraryTypes.h"
#include "console/model/CChCopy.h"
#include "console/model/CMixerMemory.h"

namespace {

CChCopy* makeChannelCopy(CMixerMemory& memory, std::uint8_t mode) {
    auto* copy = new CChCopy;
    CLibraryBase** libraries = memory.libraries();
    // The highest slot read is kLibraryOutputChannel, 4, so five libraries must exist; with fewer,
    // the copy object gets none.
    if (libraries != nullptr && memory.libraryCount() > kLibraryOutputChannel)
        copy->setLibraries(libraries[kLibraryInputChannel], libraries[kLibraryOutputChannel]);
    copy->init(&memory, mode);
    return copy;
}

} // namespace

void CMemoryCopyObjects::create(CMixerMemory& memory) {
    CChCopy* channelCopy = makeChannelCopy(memory, 1);
    CChCopy* pairCopy = makeChannelCopy(memory, 0);
    auto* globalPaste = new CGlobalPaste;
    globalPaste->init(&memory);
    memory.setCopyObjects(channelCopy, pairCopy, globalPaste);
}

void CMemoryCopyObjects::destroy(CMixerMemory& memory) {
    CChCopy* channelCopy = memory.channelCopy();
    CChCopy* pairCopy = memory.pairCopy();
    CGlobalPaste* globalPaste = memory.globalPaste();
    // The memory forgets the pointers before the objects go, so it never holds a dangling one.
    memory.setCopyObjects(nullptr, nullptr, nullptr);
    delete globalPaste;
    delete pairCopy;
    delete channelCopy;
}

CMemoryCopyObjects& builtinCopyObjects() {
    static CMemoryCopyObjects parts;
    return parts;
}

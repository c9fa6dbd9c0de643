/*
 * Makes, deletes and serves the libraries of a memory, and forwards the memory's requests to them
 * by library kind. The requests made after creation look their library up through libraryOf, which
 * answers null for a kind that has none; each then falls back to a neutral result or
 * kErrNotAvailable, so a memory without libraries can still be asked. The end of the file bundles
 * this object with the default collections and copy objects into the parts a memory is given.
 */
#include "console/libraries/MemoryLibraries.h"

#include "console/libraries/CLibraryBase.h"
#include "console/libraries/MemoryCopyObjects.h"
#include "console/model/CElement.h"
#include "console/model/CMixerMemory.h"
#include "console/model/MemoryCollections.h"
#include "console/model/MemoryResult.h"

#include <cstring>

// The const_cast lets const queries share this lookup, but it also hands them a library they could
// change; the const callers here hold the result as a pointer to const. A negative kind is refused
// before the cast to unsigned, where -1 would become a huge number.
CLibraryBase* libraryOf(const CMixerMemory& memory, int kind) {
    auto& m = const_cast<CMixerMemory&>(memory);
    if (kind < 0 || m.libraries() == nullptr || std::uint32_t(kind) >= m.libraryCount())
        return nullptr;
    return m.libraries()[kind];
}

// The array belongs to the caller and needs kLibraryCount slots. Without library descriptors it is
// left untouched, so the caller must have set the slots to null beforehand if it reads them
// afterwards.
void CMemoryLibraries::create(CMixerMemory& memory, CLibraryBase** libraries) {
    if (libraries == nullptr || memory.tables().libraryDescriptors == nullptr)
        return;
    const CLibraryDescParser parser(memory.tables().libraryDescriptors);
    for (int kind = 0; kind < CMixerMemory::kLibraryCount; kind++) {
        libraries[kind] = new CLibraryBase;
        // The kind serves as slot, descriptor number and the library's own number, so the
        // descriptor table must follow the order of LibraryKind.
        libraries[kind]->init(&memory, parser.descriptor(std::uint32_t(kind)), std::uint16_t(kind));
    }
}

void CMemoryLibraries::destroy(CMixerMemory&, CLibraryBase** libraries) {
    if (libraries == nullptr)
        return;
    for (int kind = 0; kind < CMixerMemory::kLibraryCount; kind++) {
        // Deleting a null slot does nothing, and the slot is nulled afterwards, so a second call
        // is harmless.
        delete libraries[kind];
        libraries[kind] = nullptr;
    }
}

void CMemoryLibraries::resetOrderTables(CMixerMemory& memory) {
    for (int kind = 0; kind < CMixerMemory::kLibraryCount; kind++)
        if (CLibraryBase* library = libraryOf(memory, kind))
            library->resetOrderTable();
}

void CMemoryLibraries::initValidBits(CMixerMemory& memory) {
    for (int kind = 0; kind < CMixerMemory::kLibraryCount; kind++)
        if (CLibraryBase* library = libraryOf(memory, kind))
            library->initValidBits();
}

void CMemoryLibraries::clearUserEntries(CMixerMemory& memory) {
    for (int kind = 0; kind < CMixerMemory::kLibraryCount; kind++)
        if (CLibraryBase* library = libraryOf(memory, kind)) {
            library->clearUserEntries();
            // Comes after the clearing, so that the valid bits are set up from the entries as they
            // now stand.
            library->initValidBits();
        }
}

void CMemoryLibraries::syncEditFlagAll(CMixerMemory& memory, int kind, std::uint32_t clientMask) {
    if (CLibraryBase* library = libraryOf(memory, kind))
        library->updateEditFlagAll(clientMask);
}

int CMemoryLibraries::recallScene(CMixerMemory& memory, std::uint16_t entry, std::uint32_t clientMask) {
    CLibraryBase* scenes = libraryOf(memory, kLibraryScene);
    const int r = scenes != nullptr ? scenes->recallEntry(0, 0, entry, clientMask, 0) : kErrNotAvailable;
    // A scene that cannot be recalled (a memory map the scene record does not fit) still leaves
    // every scene value defined: the static defaults, which is what the initial scene holds.
    if (r != kErrNone)
        for (std::uint32_t m = 0; m < memory.elementCount(); m++)
            if (CElement* module = memory.element(int(m)); module->isSceneModule())
                module->fillStaticDefaults();
    // The failure is still reported after the defaults have been filled in, so a caller can tell a
    // recalled scene from a default one.
    return r;
}

// Without a scene library there is no order table to apply, so the entry number comes back
// unchanged.
std::uint16_t CMemoryLibraries::sceneEntryPosition(const CMixerMemory& memory, std::uint16_t entry) const {
    const CLibraryBase* scenes = libraryOf(memory, kLibraryScene);
    return scenes != nullptr ? scenes->orderedStorageIndex(entry) : entry;
}

bool CMemoryLibraries::isSceneProtected(const CMixerMemory& memory, std::uint16_t entry) const {
    const CLibraryBase* scenes = libraryOf(memory, kLibraryScene);
    return scenes != nullptr && scenes->isProtected(entry);
}

// On kErrNotAvailable the record pointer is not written, so check the result before using it.
int CMemoryLibraries::sceneEntryRecord(CMixerMemory& memory, std::uint16_t entry, std::uint8_t** record) {
    CLibraryBase* scenes = libraryOf(memory, kLibraryScene);
    return scenes != nullptr ? scenes->entryRecordAddress(entry, record) : kErrNotAvailable;
}

std::uint16_t CMemoryLibraries::firstEntryNumber(CMixerMemory& memory, int kind) {
    const CLibraryBase* library = libraryOf(memory, kind);
    return library != nullptr ? library->firstEntryNumber() : 1;
}

// With no library the range is first 1, last 0, so a loop from first to last runs zero times.
std::uint16_t CMemoryLibraries::lastEntryNumber(CMixerMemory& memory, int kind) {
    const CLibraryBase* library = libraryOf(memory, kind);
    return library != nullptr ? library->lastEntryNumber() : 0;
}

bool CMemoryLibraries::isValidEntry(CMixerMemory& memory, int kind, std::uint16_t entry, bool deep) {
    const CLibraryBase* library = libraryOf(memory, kind);
    return library != nullptr && library->isValidEntry(entry, deep);
}

// The caller's buffer receives exactly kTitleBytes characters and no ending 0. The local buffer
// has one byte more, so a 0 written by the library after the text stays out of the caller's
// memory; the blanks put in first are the answer when there is no library.
void CMemoryLibraries::getTitle(CMixerMemory& memory, int kind, std::uint16_t entry, char* title) {
    char text[CLibraryBase::kTitleBytes + 1];
    std::memset(text, ' ', CLibraryBase::kTitleBytes);
    if (const CLibraryBase* library = libraryOf(memory, kind))
        library->getTitle(entry, text);
    std::memcpy(title, text, CLibraryBase::kTitleBytes);
}

void CMemoryLibraries::setTitle(CMixerMemory& memory, int kind, std::uint16_t entry, const char* title,
                                std::uint32_t clientMask) {
    if (CLibraryBase* library = libraryOf(memory, kind))
        library->setTitle(entry, title, clientMask);
}

int CMemoryLibraries::recallEntry(CMixerMemory& memory, int kind, std::uint16_t variant,
                                  std::uint16_t channel, std::uint16_t entry, std::uint32_t clientMask,
                                  int flag, int) {
    CLibraryBase* library = libraryOf(memory, kind);
    return library != nullptr ? library->recallEntry(variant, channel, entry, clientMask, flag)
                              : kErrNotAvailable;
}

// One object, built at the first call, serves every memory that uses it; the memory to work on
// comes with each call.
CMemoryLibraries& builtinLibraries() {
    static CMemoryLibraries libraries;
    return libraries;
}

// The pointers lead to static objects that are shared and live until the program ends, so whoever
// receives the parts must not delete them.
TMemoryParts defaultMemoryParts() {
    TMemoryParts parts;
    parts.libraries = &builtinLibraries();
    parts.collections = &builtinCollections();
    parts.copyObjects = &builtinCopyObjects();
    return parts;
}

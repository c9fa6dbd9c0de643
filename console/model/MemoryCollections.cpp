/*
 * Fills, loads and clears the memory's fixed array of collection objects. The array belongs to the
 * caller, while create makes the objects in it and destroy frees them. One static object without
 * state of its own is handed out by builtinCollections.
 */
#include "console/model/MemoryCollections.h"

#include "console/model/CCollectionBase.h"
#include "console/model/CMixerMemory.h"
#include "console/model/DescriptorTables.h"

void CMemoryCollections::create(CMixerMemory& memory, CCollectionBase** collections) {
    const std::uint32_t* table = memory.tables().collectionDescriptors;
    if (collections == nullptr || table == nullptr)
        return;
    // A table with fewer rows gives its first row to the rest, as its parser does.
    const CCollectionDescParser parser(table);
    for (int i = 0; i < CMixerMemory::kCollectionCount; i++) {
        collections[i] = new CCollectionBase;
        collections[i]->init(&memory, parser.record(unsigned(i)), std::uint16_t(i));
    }
}

void CMemoryCollections::destroy(CMixerMemory&, CCollectionBase** collections) {
    if (collections == nullptr)
        return;
    for (int i = 0; i < CMixerMemory::kCollectionCount; i++) {
        delete collections[i];
        // The slot is cleared so that a second call finds null, which delete ignores.
        collections[i] = nullptr;
    }
}

void CMemoryCollections::loadInitialData(CMixerMemory& memory) {
    CCollectionBase** collections = memory.collections();
    if (collections == nullptr)
        return;
    // A null slot, as destroy leaves behind, is passed over.
    for (std::uint32_t i = 0; i < memory.collectionCount(); i++)
        if (collections[i] != nullptr)
            collections[i]->loadInitialData(0);
}

IMemoryCollections& builtinCollections() {
    static CMemoryCollections collections;
    return collections;
}

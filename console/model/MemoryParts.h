// The objects the memory builds over itself but does not implement: the twelve libraries, the
// twenty collections and the copy objects. The memory calls these interfaces at the fixed points
// of its build, initialisation and destruction; a null interface leaves the step out.
#pragma once

#include <cstdint>

class CMixerMemory;
class CLibraryBase;
class CCollectionBase;
class ILibraryEntries;

class IMemoryLibraries {
public:
    virtual ~IMemoryLibraries();
    // Creates the libraries in kind order into libraries[0..11] and initialises each one.
    virtual void create(CMixerMemory& memory, CLibraryBase** libraries) = 0;
    // Frees them (after the collections, before the modules).
    virtual void destroy(CMixerMemory& memory, CLibraryBase** libraries) = 0;

    virtual void resetOrderTables(CMixerMemory& memory) = 0; // every library, kind order
    virtual void initValidBits(CMixerMemory& memory) = 0;    // every library, kind order
    // Every library in kind order: clear the user entries, then set the validity bits.
    virtual void clearUserEntries(CMixerMemory& memory) = 0;
    // After a library's edit flag was set: keeps the flag across linked consoles in step.
    virtual void syncEditFlagAll(CMixerMemory& memory, int kind, std::uint32_t clientMask) = 0;
    // Recalls a stored scene into the current memory; the result is the recall's code.
    virtual int recallScene(CMixerMemory& memory, std::uint16_t entry, std::uint32_t clientMask) = 0;

    // Scene library: where an entry is stored, whether it is protected, and the address of its
    // record (header included); the record's code when there is none.
    virtual std::uint16_t sceneEntryPosition(const CMixerMemory& memory, std::uint16_t entry) const = 0;
    virtual bool isSceneProtected(const CMixerMemory& memory, std::uint16_t entry) const = 0;
    virtual int sceneEntryRecord(CMixerMemory& memory, std::uint16_t entry, std::uint8_t** record) = 0;

    // What the name lists and the timecode event list ask of the libraries; null when this part
    // does not answer it.
    virtual ILibraryEntries* entries() { return nullptr; }
};

class IMemoryCollections {
public:
    virtual ~IMemoryCollections();
    virtual void create(CMixerMemory& memory, CCollectionBase** collections) = 0;
    virtual void destroy(CMixerMemory& memory, CCollectionBase** collections) = 0;
    // Every collection in index order loads its initial record with client mask 0.
    virtual void loadInitialData(CMixerMemory& memory) = 0;
};

class IMemoryCopyObjects {
public:
    virtual ~IMemoryCopyObjects();
    // The channel-copy object, the pair-copy object, then the global paste object.
    virtual void create(CMixerMemory& memory) = 0;
    // Global paste, pair copy, channel copy.
    virtual void destroy(CMixerMemory& memory) = 0;
};

struct TMemoryParts {
    IMemoryLibraries* libraries = nullptr;
    IMemoryCollections* collections = nullptr;
    IMemoryCopyObjects* copyObjects = nullptr;
};

// The parts a memory gets unless its creator sets others (CMixerMemory::setParts before create):
// the model's own collections with the libraries and copy objects of the layer above, which
// defines this function (as the rules define the rule tables).
TMemoryParts defaultMemoryParts();

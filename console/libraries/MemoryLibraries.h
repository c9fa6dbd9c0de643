// The memory's twelve libraries: created over the library descriptor table when the memory is
// built, reset when it is initialised, freed with it. The same object answers what the name lists
// and the timecode event list ask of the libraries (ILibraryEntries).
#pragma once

#include "console/model/LibraryEntries.h"
#include "console/model/MemoryParts.h"

class CLibraryBase;

class CMemoryLibraries : public IMemoryLibraries, public ILibraryEntries {
public:
    // IMemoryLibraries
    void create(CMixerMemory& memory, CLibraryBase** libraries) override;
    void destroy(CMixerMemory& memory, CLibraryBase** libraries) override;
    void resetOrderTables(CMixerMemory& memory) override;
    void initValidBits(CMixerMemory& memory) override;
    void clearUserEntries(CMixerMemory& memory) override;
    void syncEditFlagAll(CMixerMemory& memory, int kind, std::uint32_t clientMask) override;
    int recallScene(CMixerMemory& memory, std::uint16_t entry, std::uint32_t clientMask) override;
    std::uint16_t sceneEntryPosition(const CMixerMemory& memory, std::uint16_t entry) const override;
    bool isSceneProtected(const CMixerMemory& memory, std::uint16_t entry) const override;
    int sceneEntryRecord(CMixerMemory& memory, std::uint16_t entry, std::uint8_t** record) override;
    ILibraryEntries* entries() override { return this; }

    // ILibraryEntries
    std::uint16_t firstEntryNumber(CMixerMemory& memory, int kind) override;
    std::uint16_t lastEntryNumber(CMixerMemory& memory, int kind) override;
    bool isValidEntry(CMixerMemory& memory, int kind, std::uint16_t entry, bool deep) override;
    void getTitle(CMixerMemory& memory, int kind, std::uint16_t entry, char* title) override;
    void setTitle(CMixerMemory& memory, int kind, std::uint16_t entry, const char* title,
                  std::uint32_t clientMask) override;
    int recallEntry(CMixerMemory& memory, int kind, std::uint16_t variant, std::uint16_t channel,
                    std::uint16_t entry, std::uint32_t clientMask, int flag, int unused) override;
};

// The libraries part every memory gets by default.
CMemoryLibraries& builtinLibraries();

// The library of a kind in a memory; null for another kind or a memory without libraries.
CLibraryBase* libraryOf(const CMixerMemory& memory, int kind);

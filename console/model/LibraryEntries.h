// What the name lists and the timecode event list need of the libraries: entry ranges, validity,
// titles and the scene recall. The libraries part of a memory (IMemoryLibraries) provides it through
// IMemoryLibraries::entries(); libraryEntries() asks it there.
#pragma once

#include <cstdint>

class CMixerMemory;

class ILibraryEntries {
public:
    virtual ~ILibraryEntries();
    // Library kinds 0-11 (0 scenes); an unknown kind has no entries (first 1, last 0).
    virtual std::uint16_t firstEntryNumber(CMixerMemory& memory, int kind) = 0;
    virtual std::uint16_t lastEntryNumber(CMixerMemory& memory, int kind) = 0;
    virtual bool isValidEntry(CMixerMemory& memory, int kind, std::uint16_t entry, bool deep) = 0;
    // The entry's 16-character title (no terminating 0).
    virtual void getTitle(CMixerMemory& memory, int kind, std::uint16_t entry, char* title) = 0;
    virtual void setTitle(CMixerMemory& memory, int kind, std::uint16_t entry, const char* title,
                          std::uint32_t clientMask) = 0;
    // Recalls a stored entry (number in the low 12 bits, flags above) into the current settings.
    virtual int recallEntry(CMixerMemory& memory, int kind, std::uint16_t variant, std::uint16_t channel,
                            std::uint16_t entry, std::uint32_t clientMask, int a, int b) = 0;
};

// The memory's library entries, or null while its libraries part does not provide them.
ILibraryEntries* libraryEntries(CMixerMemory& memory);

// Test support for the collections, the name lists and the timecode event list: the built-in
// memory, and a libraries part that answers entry ranges, validity, titles and scene recalls the
// way a test sets them.
#pragma once

#include "console/model/CCollectionBase.h"
#include "console/model/CElement.h"
#include "console/model/CMixerMemory.h"
#include "console/model/DescriptorTables.h"
#include "console/model/LibraryEntries.h"
#include "console/model/MemoryCollections.h"
#include "tests/console/RuleFreeTables.h"
#include "tests/console/model/TestMap.h"

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace NSCollectionsTest {

// Entry ranges of the twelve libraries, as the console has them.
constexpr std::array<std::pair<int, int>, 12> kEntryRanges = {{{0, 500},
                                                               {0, 99},
                                                               {0, 99},
                                                               {0, 199},
                                                               {0, 199},
                                                               {1, 199},
                                                               {1, 199},
                                                               {1, 199},
                                                               {1, 199},
                                                               {0, 199},
                                                               {1, 199},
                                                               {0, 199}}};

// The model tests' libraries part (nothing to build), answering the entries as well.
class FakeLibraryEntries : public NSTestMap::FakeLibraries, public ILibraryEntries {
public:
    struct Recall {
        int kind, variant, channel, entry;
        std::uint32_t mask;
        int a, b;
    };
    std::set<std::pair<int, int>> invalid; // (kind, entry) without data; every other entry holds data
    std::map<std::pair<int, int>, std::string> titles;
    std::vector<Recall> recalls;
    int recallResult = 0;

    ILibraryEntries* entries() override { return this; }

    // ILibraryEntries.
    std::uint16_t firstEntryNumber(CMixerMemory&, int kind) override {
        return kind >= 0 && kind < 12 ? std::uint16_t(kEntryRanges[std::size_t(kind)].first) : 1;
    }
    std::uint16_t lastEntryNumber(CMixerMemory&, int kind) override {
        return kind >= 0 && kind < 12 ? std::uint16_t(kEntryRanges[std::size_t(kind)].second) : 0;
    }
    bool isValidEntry(CMixerMemory& m, int kind, std::uint16_t entry, bool) override {
        return kind >= 0 && kind < 12 && entry >= firstEntryNumber(m, kind) &&
               entry <= lastEntryNumber(m, kind) && invalid.count({kind, entry}) == 0;
    }
    void getTitle(CMixerMemory&, int kind, std::uint16_t entry, char* title) override {
        std::string t =
            titles.count({kind, entry}) ? titles[{kind, entry}] : "Entry " + std::to_string(entry);
        t.resize(16, ' ');
        std::memcpy(title, t.data(), 16);
    }
    void setTitle(CMixerMemory&, int kind, std::uint16_t entry, const char* title, std::uint32_t) override {
        titles[{kind, entry}] = std::string(title, 16);
    }
    int recallEntry(CMixerMemory&, int kind, std::uint16_t variant, std::uint16_t channel,
                    std::uint16_t entry, std::uint32_t mask, int a, int b) override {
        recalls.push_back({kind, variant, channel, entry, mask, a, b});
        return recallResult;
    }
};

// The built-in memory, initialised, with the given libraries part (or none) and the collections.
class BuiltinMemory {
public:
    explicit BuiltinMemory(IMemoryLibraries* libraries = nullptr, const TMemoryTables* tables = nullptr) {
        m_memory = std::make_unique<CMixerMemory>();
        TMemoryParts parts = defaultMemoryParts();
        parts.libraries = libraries;
        m_memory->setParts(parts);
        m_buffers.create(*m_memory, tables);
        m_memory->initialise(true);
    }
    CMixerMemory& memory() { return *m_memory; }
    CElement& e(int module) { return *m_memory->element(module); }
    CCollectionBase& collection(int index) { return *m_memory->collections()[index]; }

private:
    CMemoryBuffers m_buffers;
    std::unique_ptr<CMixerMemory> m_memory;
};

// A record object over a library variant's descriptor (variant 0 of library kind `library`),
// for records of the library kinds (the scene record, the patch records).
inline std::unique_ptr<CCollectionBase> libraryRecords(CMixerMemory& memory, int library) {
    const std::uint32_t* at = gLibraryDescTable + 1;
    for (int k = 0; k < library; k++)
        at += 2 + 7 * decodeLibraryDescHeader(at).variantCount;
    auto records = std::make_unique<CCollectionBase>();
    records->init(&memory, at + 2, std::uint16_t(library));
    return records;
}

} // namespace NSCollectionsTest

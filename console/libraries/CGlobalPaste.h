// Global paste: the whole current scene copied once, and chosen parts of it pasted into a stored
// scene of the scene library. The input side, the output side or the other units (DCA groups,
// EQ racks, effect units), each restricted by the console's global-paste channel selection
// (modules 154-156) and, for inputs and outputs, by its global-paste filter categories (152, 153).
// An input paste also carries the copied patch, names and head-amplifier settings into the input
// patch and head-amp library entries the target scene links to.
//
// No lock of its own: every caller holds the memory API's mutex. The record buffer and the input
// array are allocated once, in init(), from the memory's pools.
#pragma once

#include "console/model/CStackedCallback.h"
#include "console/model/ChannelHelpers.h"
#include "console/model/MemoryResult.h"

#include <cstdint>

class CElement;
class CMixerMemory;

// What a global copy keeps of one input channel for its linked library entries.
struct TGlobalPasteInput {
    THX716InputInfo headAmp;
    std::uint8_t found;
    std::uint32_t name; // four characters, the first in the most significant byte
    std::uint16_t patch;
};

// The applicability handlers of the three paste kinds, and the rule switch they share.
int globalPasteInFilter(CElement** elements, int module, int element, int channel, int flag);
int globalPasteOutFilter(CElement** elements, int module, int element, int channel, int flag);
int globalPasteOthersFilter(CElement** elements, int module, int element, int channel, int flag);
void enableRulesForLevels(CElement** elements, int module, int element, bool inputSide);

class CGlobalPaste {
public:
    static constexpr int kInputs = 64;
    static constexpr std::uint32_t kBufferTag = 0x80000000u;

    CGlobalPaste();
    virtual ~CGlobalPaste();

    virtual void init(CMixerMemory* memory);
    virtual std::uint8_t hasCopy() const;
    virtual TMemResult copy();
    // kind 0 inputs, 1 outputs, 2 others.
    virtual TMemResult paste(std::uint16_t kind, std::uint16_t entry, std::uint32_t clientMask);
    // Whether a scene that links to entry `link` of library kind 1, 2 or 11 is protected (and
    // protection is switched on).
    virtual std::uint8_t linkedEntryProtected(CElement** elements, int libraryKind, int link) const;
    virtual std::uint8_t linkedEntryReadOnly(CElement** elements, int libraryKind, int link) const;
    virtual std::uint8_t addCallback(std::uint32_t mask, TMemoryChangeCallback callback);

    std::uint32_t recordSize() const { return m_recordSize; }
    const TGlobalPasteInput& input(int channel) const { return m_inputs[channel]; }

    CGlobalPaste(const CGlobalPaste&) = delete;
    CGlobalPaste& operator=(const CGlobalPaste&) = delete;

private:
    std::uint8_t linkedEntryTest(CElement** elements, int libraryKind, int link, bool readOnly) const;
    bool writeLinkedEntries(std::uint16_t entry, std::uint16_t* patchEntry, std::uint16_t* headAmpEntry,
                            bool* patchWritten, bool* headAmpWritten);

    CMixerMemory* m_memory = nullptr;
    std::uint32_t m_recordSize = 0;
    std::uint8_t* m_record = nullptr;
    TGlobalPasteInput* m_inputs = nullptr;
    std::uint8_t m_held = 0;
};

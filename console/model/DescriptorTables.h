// The descriptor tables of the memory map: what every module, parameter type, collection and
// library variant looks like. The tables are generated at build time from console/model/map/.
//
// Table formats (host byte order, as the memory build and its parsers walk them):
// - elements:    word 0 the module count, then per module `3 + parameter count` words: flags;
//                channel count and change-handler id; parameter count and group count; then per
//                parameter its type row and its group (two 16-bit halves each).
// - types:       one 20-byte TParamTypeDesc per row.
// - collections: word 0 the collection count, then one 28-byte TCollectionDesc (7 words) each.
// - libraries:   word 0 the library count, then per library a TLibraryDescHeader (2 words) and
//                one TCollectionDesc per variant.
#pragma once

#include <cstdint>
#include <vector>

#include "console/model/TableWords.h"

// Byte 12 of a parameter-type row: the low 7 bits are the bytes per value, bit 7 marks signed.
enum TStorageKind : std::uint8_t {
    kStorageBit = 0x00,
    kStorageU8 = 0x01,
    kStorageU16 = 0x02,
    kStorageU32 = 0x04,
    kStorageI8 = 0x81,
    kStorageI16 = 0x82,
    kStorageI32 = 0x84
};

// One parameter-type row. Limits and default of a u32 row are stored as the bit pattern of the
// unsigned value (a full-range u32 row has maximum -1); compare them unsigned for such rows.
struct TParamTypeDesc {
    std::int32_t minimum;
    std::int32_t maximum;
    std::int32_t defaultValue;
    std::uint8_t storageKind;
    std::uint8_t editCheck;      // gEditCheckTable id, 0 none
    std::uint8_t dynamicRange;   // gDynamicRangeTable id, 0 none
    std::uint8_t dynamicDefault; // gDynamicDefaultTable id, 0 none
    std::uint8_t readOverride;   // gReadOverrideTable id, 0 none
    std::uint8_t pairKind;       // 1-4 follows a pair module, 5-10 a pair-link switch
    std::uint8_t pairAction;     // 1-24, six codes per pair module
    std::uint8_t initialValue;   // 0 none, 1 minimum, 2 maximum, 3 default

    unsigned bytesPerValue() const { return storageKind & 0x7Fu; }
    bool isSigned() const { return (storageKind & 0x80u) != 0; }
    bool isBit() const { return storageKind == kStorageBit; }
};
static_assert(sizeof(TParamTypeDesc) == 20);

// Bits of TElementDesc::flags.
enum : std::uint32_t {
    kElementPoolShift = 27,
    kElementNoStorage = 31u << 27, // pool tag 31: raw meter modules keep no values
    kElementPreview = 1u << 24,
    kElementEditLock = 1u << 25,
    kElementShadow = 1u << 26,
    kElementDirtyMask = 0x00FFFFFFu
};

// A view of one module's record inside the element table.
class TElementDesc {
public:
    explicit TElementDesc(const std::uint32_t* record = nullptr) : m_words(record) {}

    const std::uint32_t* record() const { return m_words; }
    std::uint32_t flags() const { return m_words[0]; }
    std::uint32_t poolTag() const { return m_words[0] & 0xF8000000u; }
    unsigned poolNumber() const { return m_words[0] >> kElementPoolShift; }
    bool hasStorage() const { return poolTag() != kElementNoStorage; }
    bool hasPreview() const { return (m_words[0] & kElementPreview) != 0; }
    bool hasEditLock() const { return (m_words[0] & kElementEditLock) != 0; }
    bool hasShadow() const { return (m_words[0] & kElementShadow) != 0; }
    std::uint32_t dirtySetMask() const { return m_words[0] & kElementDirtyMask; }
    std::uint16_t channelCount() const { return NSTableWords::firstHalf(m_words[1]); }
    std::uint16_t changeHandler() const { return NSTableWords::secondHalf(m_words[1]); }
    std::uint16_t paramCount() const { return NSTableWords::firstHalf(m_words[2]); }
    std::uint16_t groupCount() const { return NSTableWords::secondHalf(m_words[2]); }
    // Parameter i < paramCount(): its parameter-type row and its group.
    std::uint16_t paramTypeRow(unsigned i) const { return NSTableWords::firstHalf(m_words[3 + i]); }
    std::uint16_t paramGroup(unsigned i) const { return NSTableWords::secondHalf(m_words[3 + i]); }
    // Words of the record: 3 + paramCount().
    unsigned wordCount() const { return 3u + paramCount(); }

private:
    const std::uint32_t* m_words;
};

// A collection descriptor, or one variant of a library descriptor (28 bytes).
struct TCollectionDesc {
    std::uint16_t recordVersion; // highest version known
    std::uint16_t reserved;
    std::uint16_t recordKind; // index into gRecordFormatTable
    std::uint16_t currentVersion;
    std::uint16_t applicability; // gCollectionApplyTable id
    std::uint16_t initialData;   // gInitialDataTable index, 0 none
    std::uint16_t postStoreHook;
    std::uint16_t preStoreHook;
    std::uint16_t postRecallHook;
    std::uint16_t preRecallHook;
    std::uint16_t libraryNumber; // header channel of the record (the library's state channel)
    std::uint8_t sliceCount;     // record enable for a library variant
    std::uint8_t flags;          // library flags of a library variant, 0 for collections
    std::uint32_t extraLength;
};
static_assert(sizeof(TCollectionDesc) == 28);

// The head of one library in the library table.
struct TLibraryDescHeader {
    std::uint16_t lastEntry;
    std::uint16_t firstEntry;
    std::uint16_t variantCount;
    std::uint16_t fixedReadOnlyMax;
};
static_assert(sizeof(TLibraryDescHeader) == 8);

// Reads the 7 words of a TCollectionDesc.
TCollectionDesc decodeCollectionDesc(const std::uint32_t* words);
TLibraryDescHeader decodeLibraryDescHeader(const std::uint32_t* words);

// The built-in map.
enum : unsigned {
    kMapModuleCount = 402,
    kMapParamTypeCount = 533,
    kMapCollectionCount = 20,
    kMapLibraryCount = 12
};
extern const std::uint32_t gElementDescTable[];
extern const TParamTypeDesc gParamTypeTable[];
extern const std::uint32_t gCollectionDescTable[];
extern const std::uint32_t gLibraryDescTable[];
// Per parameter-type row (kMapParamTypeCount entries): the storage kind records hold the row's values
// in. It is the row's own storage kind except where the record layouts leave a row less room than
// the memory gives it (map/record_forms.tsv).
extern const std::uint8_t gParamRecordKindTable[];

// A parameter and the values the console's rules, start-up fix-ups or the console write into it at
// one channel (map/written.tsv; the generator checks that storage and limits hold them).
struct TMapWrittenValue {
    int module, param, channel;
    std::int32_t lowest, highest;
    const char* writer;
};
extern const TMapWrittenValue gMapWrittenValues[];
extern const unsigned gMapWrittenValueCount;

// Per parameter-type row (kMapParamTypeCount entries): whether its minimum and maximum are chosen
// (no stated figure fixes them) and where a chosen one comes from (map/param_types.tsv, column
// limits): source "display", "console" or "stated", and why; both null where both are stated.
struct TParamTypeLimitNote {
    bool chosenMin, chosenMax;
    const char* source;
    const char* why;
};
extern const TParamTypeLimitNote gParamTypeLimitNotes[];

// A value-name table (display type) the windows show a parameter through (map/displays.tsv). When
// whenParam is not -1, only while that parameter of the same module and channel holds a value from
// whenFirst to whenLast.
struct TMapDisplay {
    int module, param, display;
    int whenParam;
    std::int32_t whenFirst, whenLast;
    const char* where;
};
extern const TMapDisplay gMapDisplays[];
extern const unsigned gMapDisplayCount;

// Walks an element table. A module number not below the count gives module 0's record.
class CElementDescParser {
public:
    explicit CElementDescParser(const std::uint32_t* table = gElementDescTable);
    unsigned count() const { return unsigned(m_offsets.size()); }
    TElementDesc descriptor(unsigned module) const;

private:
    const std::uint32_t* m_table;
    std::vector<std::uint32_t> m_offsets;
};

// Walks a collection table. An index not below the count gives the first record.
class CCollectionDescParser {
public:
    explicit CCollectionDescParser(const std::uint32_t* table = gCollectionDescTable);
    unsigned count() const { return m_count; }
    TCollectionDesc descriptor(unsigned index) const;
    const std::uint32_t* record(unsigned index) const;

private:
    const std::uint32_t* m_table;
    unsigned m_count;
};

// The console's data types: every library and collection as library
// commands, bulk transfers, the synchronisation and console files name it.
#pragma once

#include "console/link/SysexCodec.h"

#include <array>
#include <cstdint>

struct TBulkTypeDesc {
    int variant;             // layout of a library with several (0 to 3)
    int firstEntry;          // first stored entry; the slot base for the plug-in rows
    const char* displayName; // shown in progress texts
    char letter;             // type letter of bulk blocks and bulk requests (case-sensitive)
    char consoleName[9];     // 8 characters in library commands and acknowledgements
    std::uint16_t blockCode; // data-type code, also the record kind in console files
    std::int16_t owner;      // library kind 0-11, collection -1 to -7, or kPluginStoreOwner
    std::uint16_t base;      // entry number of the first current-settings item
    std::uint16_t count;     // number of current-settings items
    int flags;               // kBulkFlag... below
};

constexpr std::int16_t kPluginStoreOwner = 1965;
constexpr std::uint16_t kBulkTableEndCode = 0x7FFF;

enum : int {
    kBulkFlagEntriesInFile = 0x01,
    kBulkFlagEntriesSynced = 0x02,
    kBulkFlagCurrentSynced = 0x04,
    kBulkFlagCurrentInFile = 0x08,
    kBulkFlagEntriesSelective = 0x10,
    kBulkFlagCurrentSelective = 0x20,
};

// 31 rows and the terminator row (block code kBulkTableEndCode).
constexpr int kBulkTypeCount = 31;
extern const std::array<TBulkTypeDesc, kBulkTypeCount + 1> gBulkTypeTable;

// The first row whose owner equals owner (compared as 16-bit), or null.
const TBulkTypeDesc* bulkTypeByType(int owner);
// The first row whose console name equals the 8 bytes at name, or null.
const TBulkTypeDesc* bulkTypeByName(const void* name);
const TBulkTypeDesc* bulkTypeByName(ByteView name);
// The first row of owner with base <= entry < base + count, or null.
const TBulkTypeDesc* bulkTypeByEntry(int owner, int entry);

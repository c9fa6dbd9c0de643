/*
 * Holds the fixed table of data types and finds rows in it by owner, by console name, or by owner
 * and entry number. The lookups go through firstRow, which scans from the top and hands out a
 * pointer into the table or null. Row order therefore matters: where rows share an owner or a
 * name, the topmost match wins, so variant 0 must stay ahead of the other variants.
 */
#include "console/link/BulkTypeTable.h"

#include <cstring>

// clang-format off
const std::array<TBulkTypeDesc, kBulkTypeCount + 1> gBulkTypeTable{{
    // variant, first entry, display name, letter, console name, block code, owner, base, count, flags
    {0, 0,    "Setup Memory",           'S', "SETUP___", 80,  -1,   512,  1,  0x3F},
    {0, 0,    "Input Patch Library",    'R', "INPATCH_", 55,  1,    512,  1,  0x3F},
    {0, 0,    "Output Patch Library",   'O', "OUTPATCH", 56,  2,    512,  1,  0x3F},
    {0, 0,    "HA Library",             'W', "HA______", 59,  11,   512,  1,  0x3F},
    {0, 0,    "Scene",                  'M', "SCENE___", 16,  0,    512,  1,  0x3F},
    {0, 0,    "Plug-in SLOT #1",        'N', "PLUGIN__", 241, kPluginStoreOwner, 501, 1, 0x3F},
    {0, 512,  "Plug-in SLOT #2",        'N', "PLUGIN__", 242, kPluginStoreOwner, 501, 1, 0x3F},
    {0, 1024, "Plug-in SLOT #3",        'N', "PLUGIN__", 243, kPluginStoreOwner, 501, 1, 0x3F},
    {0, 1536, "Plug-in SLOT #4",        'N', "PLUGIN__", 244, kPluginStoreOwner, 501, 1, 0x3F},
    {0, 0,    "Program Change",         'P', "PRGMCHG_", 96,  -5,   512,  1,  0x3F},
    {0, 0,    "Control Change",         'C', "CTRLCHG_", 112, -6,   512,  1,  0x3F},
    {0, 0,    "Event List",             'A', "EVNTLIST", 32,  -7,   512,  1,  0x3F},
    {0, 0,    "UDEF Key & Request",     'V', "USERDEF_", 67,  -2,   512,  4,  0x3F},
    {0, 0,    "MIDI Remote & Request",  'L', "MIDIRMT_", 65,  -3,   512,  4,  0x3F},
    {0, 0,    "Fader Mode & Request",   'U', "FADMODE_", 68,  -4,   512,  6,  0x3F},
    {0, 1,    "EQ Library",             'Q', "INEQ____", 49,  5,    512,  64, 0x33},
    {0, 1,    "Gate Library",           'G', "GATE____", 50,  7,    512,  64, 0x33},
    {0, 1,    "COMP Library",           'Y', "COMP____", 51,  8,    512,  64, 0x33},
    {1, 1,    "COMP Library",           'Y', "COMP____", 51,  8,    768,  24, 0x20},
    {2, 1,    "COMP Library",           'Y', "COMP____", 51,  8,    1024, 8,  0x20},
    {3, 1,    "COMP Library",           'Y', "COMP____", 51,  8,    1280, 4,  0x20},
    {0, 1,    "Effects Library",        'E', "EFFECT__", 52,  10,   512,  8,  0x33},
    {0, 0,    "Channel Library",        'H', "INCHNNL_", 53,  3,    512,  64, 0x33},
    {0, 0,    "GEQ Library",            'F', "GEQ_____", 54,  9,    512,  20, 0x33},
    {0, 1,    "Output EQ Library",      'q', "OUTEQ___", 60,  6,    768,  24, 0x33},
    {1, 1,    "Output EQ Library",      'q', "OUTEQ___", 60,  6,    1024, 8,  0x20},
    {2, 1,    "Output EQ Library",      'q', "OUTEQ___", 60,  6,    1280, 4,  0x20},
    {3, 1,    "Output EQ Library",      'q', "OUTEQ___", 60,  6,    1536, 20, 0x20},
    {0, 0,    "Output Channel Library", 'h', "OUTCHNNL", 61,  4,    768,  24, 0x33},
    {1, 0,    "Output Channel Library", 'h', "OUTCHNNL", 61,  4,    1024, 8,  0x20},
    {2, 0,    "Output Channel Library", 'h', "OUTCHNNL", 61,  4,    1280, 4,  0x20},
    {0, 0,    nullptr,                  0,   "",         kBulkTableEndCode, 0, 0, 0, 0},
}};
// clang-format on

namespace {

template <class Match> const TBulkTypeDesc* firstRow(Match match) {
    // The row must be a reference, because its address is returned and has to outlive the loop.
    for (const TBulkTypeDesc& row : gBulkTypeTable) {
        // Tested before the match, so the terminator is never returned; its owner 0 is also that
        // of the Scene row.
        if (row.blockCode == kBulkTableEndCode)
            break;
        if (match(row))
            return &row;
    }
    return nullptr;
}

} // namespace

// Owner 8 gives the variant 0 row with base 512, never the three further COMP rows. Narrowing to
// 16 bits makes 65535 find owner -1.
const TBulkTypeDesc* bulkTypeByType(int owner) {
    return firstRow([owner](const TBulkTypeDesc& row) { return row.owner == std::int16_t(owner); });
}

const TBulkTypeDesc* bulkTypeByName(const void* name) {
    if (!name)
        return nullptr;
    // Exactly 8 bytes are compared, so name needs no terminating zero but must have 8 readable
    // bytes. PLUGIN__ finds the row of slot 1.
    return firstRow([name](const TBulkTypeDesc& row) { return std::memcmp(row.consoleName, name, 8) == 0; });
}

const TBulkTypeDesc* bulkTypeByName(ByteView name) {
    return name.size() == 8 ? bulkTypeByName(name.data()) : nullptr;
}

// Tells the variants of a library apart by the ranges of their rows: owner 8 with entry 770 passes
// over 512 to 575 and lands in variant 1, which spans 768 to 791. An entry in a gap, such as 600,
// gives null.
const TBulkTypeDesc* bulkTypeByEntry(int owner, int entry) {
    return firstRow([owner, entry](const TBulkTypeDesc& row) {
        return row.owner == std::int16_t(owner) && row.base <= entry && entry < row.base + row.count;
    });
}

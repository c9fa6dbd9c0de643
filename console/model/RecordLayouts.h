// The record layouts of the 40 record kinds (0-19 library variants, 20-39 collections): for each
// version a layout, the list of parameters a record holds in order, and the converter that turns
// a record of that version into the current one. Generated from console/model/map/record_layouts.txt.
#pragma once

#include <cstdint>

#include "console/model/TableWords.h"

// Row flags of a layout.
enum : std::uint16_t {
    kRowCurrent = 0x8000,     // stored from the current values even when defaults are asked for
    kRowRecalled = 0x4000,    // a recall applies the row
    kRowSelectMask = 0x3800,  // channel selection
    kRowFromChannel = 0x1000, // channels c .. c+n-1 of the channel argument
    kRowFromLibrary = 0x1800, // channels b .. b+n-1 of the descriptor's library number
    kRowSlice = 0x2000        // the channel argument's slice of the module's channels
};

struct TRecordLayoutRow {
    std::uint16_t channelCount;
    std::uint16_t module;
    std::uint16_t lastParam;
    std::uint16_t firstParam;
    std::uint16_t flags;
    std::uint16_t reserved;
};

// A layout is a word stream: the row count, then three words per row holding its six 16-bit
// fields in the order of TRecordLayoutRow.
inline std::uint32_t layoutRowCount(const std::uint32_t* layout) {
    return layout[0];
}

inline TRecordLayoutRow layoutRow(const std::uint32_t* layout, std::uint32_t row) {
    using namespace NSTableWords;
    const std::uint32_t* w = layout + 1 + 3 * row;
    return {firstHalf(w[0]),  secondHalf(w[0]), firstHalf(w[1]),
            secondHalf(w[1]), firstHalf(w[2]),  secondHalf(w[2])};
}

// Converts a record of one version into a sealed record of the current version in `destination`
// (zeroed by the caller, `destinationLength` bytes); 0 on success.
using TRecordConvertFn = int (*)(const std::uint8_t* source, std::uint32_t sourceLength,
                                 std::uint8_t* destination, std::uint32_t destinationLength);

struct TRecordFormat {
    const std::uint32_t* layout; // null: the version has no layout
    TRecordConvertFn convert;    // null for the current version (and, until they land, the old ones)
};

enum : unsigned { kRecordKindTotal = 40 };

// Indexed by record kind, then by record version 0 .. gRecordVersionCount[kind] - 1.
extern const TRecordFormat* const gRecordFormatTable[kRecordKindTotal];
extern const std::uint16_t gRecordVersionCount[kRecordKindTotal];

// The format of a kind and version, or null when the map knows none: the version field of a
// record comes from outside, so callers look it up through here.
inline const TRecordFormat* recordFormat(unsigned kind, unsigned version) {
    if (kind >= kRecordKindTotal || version >= gRecordVersionCount[kind])
        return nullptr;
    return &gRecordFormatTable[kind][version];
}

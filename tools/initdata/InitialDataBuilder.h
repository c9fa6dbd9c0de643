// Builds the initial-data records from the memory map: every value at its parameter's static
// default, the title "Initial Data    ", the record kind's current version, the variant index in
// the header, and a sealed checksum. The records follow the layouts of the record kinds.
#pragma once

#include "console/model/DescriptorTables.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace NSInitData {

// The memory map in its table formats.
struct MapTables {
    const std::uint32_t* elementDescriptors = nullptr;
    const TParamTypeDesc* paramTypes = nullptr;
    // Per parameter-type row, the storage kind records hold its values in; null: its own storage kind.
    const std::uint8_t* recordKinds = nullptr;
    // Layout word stream of a record kind and version; null for none.
    std::function<const std::uint32_t*(int kind, int version)> layout;
};

struct RecordSpec {
    int kind;
    int version;
    int variant;      // header byte 19
    int sliceCount;   // of the kind's collection (1 for libraries)
    bool allSlices;   // slice rows hold every slice (the channel argument 0x8000)
    int stateChannel; // channel of the library-number rows (0x1800)
    // Values of this record that are not their parameter's default; false
    // leaves the default.
    std::function<bool(int module, int parameter, std::int32_t* value)> valueOf;
};

// One sealed record; empty when the kind has no layout for the version.
std::vector<std::uint8_t> buildRecord(const MapTables& map, const RecordSpec& spec);

// One initial-data block: count records of the same spec, one after the other.
struct BlockSpec {
    int index; // in gInitialDataTable
    RecordSpec record;
    int records;
    std::uint32_t expectedBytes; // 0: not stated
    bool packed;
    // Makes record r of the block differ from the others (null: all alike).
    std::function<void(int record, RecordSpec& spec)> perRecord;
};

// The 26 blocks of the console library, in the order the memory build unpacks them.
std::vector<BlockSpec> consoleBlocks();

std::uint32_t recordChecksum(const std::uint8_t* record, std::size_t length);

extern const char kInitialTitle[17];

} // namespace NSInitData

// The initial-data blocks the console library carries: preset records of the library variants
// (indices 1-20) and the initial records of collections 0-5 (21-26). Fourteen are stored packed
// and unpacked by every memory build; the others are stored as they are.
#pragma once

#include <cstddef>
#include <cstdint>

struct TBuiltinInitialData {
    int index;                // into gInitialDataTable, 1-26
    const std::uint8_t* data; // packed: 4-byte decoded length and the bit stream
    std::uint32_t length;     // bytes of data
    bool packed;
};

// The blocks in the order the build unpacks them (the packed ones first, in their fixed order).
const TBuiltinInitialData* builtinInitialData(std::size_t* count);

// How an initial record applies to a collection whose record holds one slice in
// sliceRecordLength bytes and every slice in allSlicesLength bytes: the channel argument to apply
// it with (0x8000 every slice, 0 the first slice), or -1 when the block's length is neither, and
// the block must not be applied.
int initialDataChannel(std::uint32_t blockLength, std::uint32_t sliceRecordLength,
                       std::uint32_t allSlicesLength);

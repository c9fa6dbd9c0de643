// Packs bytes in the block format the console library's decoder unpacks: a 4-byte big-endian
// decoded length, then static-Huffman LZ77 blocks over a 1,024-byte window that starts out full
// of spaces. Used by the initial-data generator and by the decoder's tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace NSInitData {

struct LH5EncodeOptions {
    // Codes per Huffman block (1 to 65,535); small values give the decoder many block headers.
    unsigned maxBlockCodes = 16384; // chosen: large enough to keep header overhead small
    // Longest match to look for (3 to 255); 0 or below 3 packs every byte as a literal.
    unsigned maxMatch = 255;
};

std::vector<std::uint8_t> lh5Encode(const std::uint8_t* data, std::size_t length,
                                    const LH5EncodeOptions& options = {});

inline std::vector<std::uint8_t> lh5Encode(const std::vector<std::uint8_t>& data,
                                           const LH5EncodeOptions& options = {}) {
    return lh5Encode(data.data(), data.size(), options);
}

} // namespace NSInitData

// Descriptor tables are streams of 32-bit words in the host's byte order whose 16-bit and 8-bit
// fields sit at fixed byte offsets. These helpers build such words at compile time and read the
// fields back without caring which way round the host stores them.
#pragma once

#include <bit>
#include <cstdint>

namespace NSTableWords {

constexpr bool kLittle = std::endian::native == std::endian::little;

// The word whose first two bytes hold `first` and last two bytes hold `second`.
constexpr std::uint32_t halves(std::uint16_t first, std::uint16_t second) {
    return kLittle ? std::uint32_t(first) | std::uint32_t(second) << 16
                   : std::uint32_t(first) << 16 | std::uint32_t(second);
}

// The word whose bytes 0-1 hold `first`, byte 2 `b2` and byte 3 `b3`.
constexpr std::uint32_t halfAndBytes(std::uint16_t first, std::uint8_t b2, std::uint8_t b3) {
    return kLittle ? std::uint32_t(first) | std::uint32_t(b2) << 16 | std::uint32_t(b3) << 24
                   : std::uint32_t(first) << 16 | std::uint32_t(b2) << 8 | std::uint32_t(b3);
}

constexpr std::uint16_t firstHalf(std::uint32_t word) {
    return kLittle ? std::uint16_t(word & 0xFFFF) : std::uint16_t(word >> 16);
}

constexpr std::uint16_t secondHalf(std::uint32_t word) {
    return kLittle ? std::uint16_t(word >> 16) : std::uint16_t(word & 0xFFFF);
}

// Byte 2 or 3 of the word, counted in memory order.
constexpr std::uint8_t byteAt(std::uint32_t word, unsigned index) {
    return kLittle ? std::uint8_t(word >> (8 * index)) : std::uint8_t(word >> (8 * (3 - index)));
}

} // namespace NSTableWords

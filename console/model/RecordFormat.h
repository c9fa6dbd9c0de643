// The byte format shared by collection records, library entries, bulk-dump payloads and
// documents: a 20-byte header (16-character title, big-endian version, attribute byte, variant
// byte), big-endian bit-packed values in the order of the record kind's layout, and a checksum
// word in the last whole word of the record.
//
// Header-only so that the record converters, which live with the generated record layouts, can
// use it without the rest of the console library.
#pragma once

#include <cstdint>

namespace NSRecord {

enum : std::uint32_t {
    kHeaderBytes = 20,
    kTitleBytes = 16,
    kVersionOffset = 16,
    kAttributeOffset = 18,
    kVariantOffset = 19,
    kChecksumBytes = 4,
    // The shortest record anything may read: the header and the checksum word.
    kMinimumBytes = kHeaderBytes + kChecksumBytes
};

enum : std::uint8_t { kAttributeProtected = 0x01 };

inline std::uint16_t readBE16(const std::uint8_t* p) {
    return std::uint16_t(std::uint16_t(p[0]) << 8 | p[1]);
}

inline std::uint32_t readBE32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

inline void writeBE16(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v >> 8);
    p[1] = std::uint8_t(v);
}

inline void writeBE32(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v >> 24);
    p[1] = std::uint8_t(v >> 16);
    p[2] = std::uint8_t(v >> 8);
    p[3] = std::uint8_t(v);
}

inline std::uint16_t recordVersion(const std::uint8_t* record) {
    return readBE16(record + kVersionOffset);
}

inline std::uint8_t recordVariant(const std::uint8_t* record) {
    return record[kVariantOffset];
}

// Offset of the checksum word of a record of `length` bytes: its last whole word.
inline std::uint32_t checksumOffset(std::uint32_t length) {
    return (length / 4 - 1) * 4;
}

// The bitwise NOT of the sum (modulo 2^32) of the big-endian words before the last whole word.
// Records shorter than one word have no checksum; they give the NOT of an empty sum.
inline std::uint32_t recordChecksum(const std::uint8_t* record, std::uint32_t length) {
    const std::uint32_t words = length / 4;
    std::uint32_t sum = 0;
    for (std::uint32_t i = 0; i + 1 < words; i++)
        sum += readBE32(record + 4 * i);
    return ~sum;
}

// Writes the checksum into the last whole word; records shorter than one word are left alone.
inline void sealRecord(std::uint8_t* record, std::uint32_t length) {
    if (length >= 4)
        writeBE32(record + checksumOffset(length), recordChecksum(record, length));
}

inline bool checksumMatches(const std::uint8_t* record, std::uint32_t length) {
    return length >= 4 && readBE32(record + checksumOffset(length)) == recordChecksum(record, length);
}

// One value of a run of values of one storage kind (TStorageKind): channel i of a bit run is bit
// (i mod 8) of byte i/8; the wider kinds are big-endian; i8 and i16 are sign-extended.
inline int decodeValue(const std::uint8_t* run, std::uint8_t kind, int i) {
    switch (kind) {
    case 0x00:
        return (run[i / 8] >> (i % 8)) & 1;
    case 0x01:
        return run[i];
    case 0x81:
        return std::int8_t(run[i]);
    case 0x02:
        return readBE16(run + 2 * i);
    case 0x82:
        return std::int16_t(readBE16(run + 2 * i));
    case 0x04:
    case 0x84:
        return std::int32_t(readBE32(run + 4 * i));
    default:
        return 0;
    }
}

inline void encodeValue(std::uint8_t* run, std::uint8_t kind, int i, int value) {
    const auto v = std::uint32_t(value);
    switch (kind) {
    case 0x00:
        if (v != 0)
            run[i / 8] = std::uint8_t(run[i / 8] | (1u << (i % 8)));
        else
            run[i / 8] = std::uint8_t(run[i / 8] & ~(1u << (i % 8)));
        break;
    case 0x01:
    case 0x81:
        run[i] = std::uint8_t(v);
        break;
    case 0x02:
    case 0x82:
        writeBE16(run + 2 * i, v);
        break;
    case 0x04:
    case 0x84:
        writeBE32(run + 4 * i, v);
        break;
    default:
        break;
    }
}

// Bytes one value of a storage kind takes; 0 for a bit.
inline std::uint32_t valueBytes(std::uint8_t kind) {
    return kind & 0x7Fu;
}

} // namespace NSRecord

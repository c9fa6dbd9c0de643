// The byte format shared by collection records, library entries, bulk-dump payloads and
// documents: a 20-byte header (16-character title, big-endian version, attribute byte, variant
// byte), big-endian bit-packed values in the order of the record kind's layout, and a checksum
// word in the last whole word of the record.
//
// Header-only so that the record converters, which live with the generated record layouts, can
// use it without the rest of the console library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "console/model/DescriptorTables.h"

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

// The one codec of stored values, for the modules' value arrays and for records alike.
// One value of a run of values of one storage kind (TStorageKind): channel i of a bit run is bit
// (i mod 8) of byte i/8; the wider kinds are big-endian; i8 and i16 are sign-extended.
inline int decodeValue(const std::uint8_t* run, std::uint8_t kind, int i) {
    switch (kind) {
    case kStorageBit:
        return (run[i / 8] >> (i % 8)) & 1;
    case kStorageU8:
        return run[i];
    case kStorageI8:
        return std::int8_t(run[i]);
    case kStorageU16:
        return readBE16(run + 2 * i);
    case kStorageI16:
        return std::int16_t(readBE16(run + 2 * i));
    case kStorageU32:
    case kStorageI32:
        return std::int32_t(readBE32(run + 4 * i));
    default:
        return 0;
    }
}

inline void encodeValue(std::uint8_t* run, std::uint8_t kind, int i, int value) {
    const auto v = std::uint32_t(value);
    switch (kind) {
    case kStorageBit:
        if (v != 0)
            run[i / 8] = std::uint8_t(run[i / 8] | (1u << (i % 8)));
        else
            run[i / 8] = std::uint8_t(run[i / 8] & ~(1u << (i % 8)));
        break;
    case kStorageU8:
    case kStorageI8:
        run[i] = std::uint8_t(v);
        break;
    case kStorageU16:
    case kStorageI16:
        writeBE16(run + 2 * i, v);
        break;
    case kStorageU32:
    case kStorageI32:
        writeBE32(run + 4 * i, v);
        break;
    default:
        break;
    }
}

// Whether value i of a run holds `value` as its storage kind keeps it (cut to the kind's width; for
// a bit, any non-zero value is 1).
inline bool valueEquals(const std::uint8_t* run, std::uint8_t kind, int i, int value) {
    const auto v = std::uint32_t(value);
    switch (kind) {
    case kStorageBit:
        return std::uint32_t((run[i / 8] >> (i % 8)) & 1) == (v != 0 ? 1u : 0u);
    case kStorageU8:
    case kStorageI8:
        return run[i] == std::uint8_t(v);
    case kStorageU16:
    case kStorageI16:
        return readBE16(run + 2 * i) == std::uint16_t(v);
    default:
        return std::uint32_t(decodeValue(run, kind, i)) == v;
    }
}

// Bytes one value of a storage kind takes; 0 for a bit.
inline std::uint32_t valueBytes(std::uint8_t kind) {
    return kind & 0x7Fu;
}

// Values 0..count-1 of a run all set to `value`, as encodeValue leaves each; a bit run's bits past
// the last value end clear. A kind encodeValue does not store leaves the run as it is.
inline void fillValues(std::uint8_t* run, std::uint8_t kind, int count, int value) {
    if (count <= 0)
        return;
    switch (kind) {
    case kStorageBit: {
        const auto bytes = std::size_t(count + 7) / 8;
        std::memset(run, value != 0 ? 0xFF : 0, bytes);
        if (value != 0 && count % 8 != 0)
            run[bytes - 1] = std::uint8_t((1u << (count % 8)) - 1);
        return;
    }
    case kStorageU8:
    case kStorageI8:
    case kStorageU16:
    case kStorageI16:
    case kStorageU32:
    case kStorageI32: {
        // The first value's bytes, copied onwards in doubling blocks.
        encodeValue(run, kind, 0, value);
        const std::size_t total = std::size_t(valueBytes(kind)) * std::size_t(count);
        for (std::size_t done = valueBytes(kind); done < total;) {
            const std::size_t n = done < total - done ? done : total - done;
            std::memcpy(run + done, run, n);
            done += n;
        }
        return;
    }
    default:
        return;
    }
}

} // namespace NSRecord

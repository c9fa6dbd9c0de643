/*
 * Converts a GUID between integer fields and the big-endian byte sequence of a CFUUID, and
 * compares two GUIDs. The two conversions undo each other, and shifting values rather than copying
 * memory makes them independent of the host's byte order.
 */
#include "platform/utilities/X_GUID_zel7a.h"

#include <cstring>

X_GUID_zel7a::X_GUID_zel7a(quint32 d1, quint16 d2, quint16 d3, quint8 b0, quint8 b1, quint8 b2, quint8 b3,
                           quint8 b4, quint8 b5, quint8 b6, quint8 b7)
    : Data1(d1), Data2(d2), Data3(d3), Data4{b0, b1, b2, b3, b4, b5, b6, b7} {}

CFUUIDBytes X_GUID_zel7a::toCFUUIDBytes() const {
    return CFUUIDBytes{quint8(Data1 >> 24),
                       quint8(Data1 >> 16),
                       quint8(Data1 >> 8),
                       quint8(Data1),
                       quint8(Data2 >> 8),
                       quint8(Data2),
                       quint8(Data3 >> 8),
                       quint8(Data3),
                       Data4[0],
                       Data4[1],
                       Data4[2],
                       Data4[3],
                       Data4[4],
                       Data4[5],
                       Data4[6],
                       Data4[7]};
}

X_GUID_zel7a X_GUID_zel7a::fromCFUUIDBytes(const CFUUIDBytes& b) {
    // Data2 from bytes 63 59 (hex) is 6300 | 59 = 6359. byte0 is widened to quint32 first, because
    // as a promoted int a value of 80 hex or more would be shifted into the sign bit.
    return X_GUID_zel7a(quint32(b.byte0) << 24 | quint32(b.byte1) << 16 | quint32(b.byte2) << 8 | b.byte3,
                        quint16(b.byte4 << 8 | b.byte5), quint16(b.byte6 << 8 | b.byte7), b.byte8, b.byte9,
                        b.byte10, b.byte11, b.byte12, b.byte13, b.byte14, b.byte15);
}

bool X_GUID_zel7a::operator==(const X_GUID_zel7a& other) const {
    return Data1 == other.Data1 && Data2 == other.Data2 && Data3 == other.Data3 &&
           std::memcmp(Data4, other.Data4, sizeof Data4) == 0;
}

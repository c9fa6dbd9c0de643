// UUID values in the byte order the host and the add-ons exchange, and the
// few reference-counted objects the plug-in boundary uses.
#pragma once

#include "platform/corefoundation/corefoundation_export.h"

#include <QtGlobal>

// Sixteen bytes of a UUID, most significant first.
struct CFUUIDBytes {
    quint8 byte0, byte1, byte2, byte3, byte4, byte5, byte6, byte7, byte8, byte9, byte10, byte11, byte12,
        byte13, byte14, byte15;
};

ZEL7A_COREFOUNDATION_EXPORT bool operator==(const CFUUIDBytes& a, const CFUUIDBytes& b);
inline bool operator!=(const CFUUIDBytes& a, const CFUUIDBytes& b) {
    return !(a == b);
}

struct __CFUUID;
using CFUUIDRef = const __CFUUID*;
using CFTypeRef = const void*;
using CFAllocatorRef = const void*;

extern "C" {
// A constant UUID object for these bytes: the same object for the same bytes
// for the life of the process; never released.
ZEL7A_COREFOUNDATION_EXPORT CFUUIDRef CFUUIDGetConstantUUIDWithBytes(
    CFAllocatorRef alloc, quint8 b0, quint8 b1, quint8 b2, quint8 b3, quint8 b4, quint8 b5, quint8 b6,
    quint8 b7, quint8 b8, quint8 b9, quint8 b10, quint8 b11, quint8 b12, quint8 b13, quint8 b14, quint8 b15);
// A new UUID object (count 1) for these bytes; the caller releases it.
ZEL7A_COREFOUNDATION_EXPORT CFUUIDRef CFUUIDCreateFromUUIDBytes(CFAllocatorRef alloc, CFUUIDBytes bytes);
// A new random UUID object (count 1).
ZEL7A_COREFOUNDATION_EXPORT CFUUIDRef CFUUIDCreate(CFAllocatorRef alloc);
ZEL7A_COREFOUNDATION_EXPORT CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid);

// Equality of two objects of this layer (UUIDs compare by value).
ZEL7A_COREFOUNDATION_EXPORT bool CFEqual(CFTypeRef a, CFTypeRef b);
ZEL7A_COREFOUNDATION_EXPORT CFTypeRef CFRetain(CFTypeRef object);
ZEL7A_COREFOUNDATION_EXPORT void CFRelease(CFTypeRef object);
}

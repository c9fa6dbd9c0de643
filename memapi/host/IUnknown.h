// The reference-counted base of every object that crosses the boundary
// between the host and the libraries it loads: the console library's factory
// and memory API, the add-ons, and the host's progress context and codec.
// Interfaces are asked for by their 16-byte identifier in CFUUID byte order.
//
// Result codes are longs: 0 success, 0x80000001 not implemented,
// 0x80000004 no such interface, 0x80000008 failed. Counts are the new
// reference count.
#pragma once

#include "platform/corefoundation/CFUUID.h"

class IUnknown {
public:
    // 0 and *out = the object, with one reference added, for an identifier
    // the object answers; otherwise *out = null and 0x80000004.
    virtual long QueryInterface(CFUUIDBytes interfaceID, void** out) = 0;
    virtual long AddRef() = 0;
    // Deletes the object when the count reaches 0.
    virtual long Release() = 0;

protected:
    // Objects are destroyed through Release, never through the interface.
    ~IUnknown() = default;
};

// 00000000-0000-0000-C000-000000000046
inline constexpr CFUUIDBytes kIUnknownInterfaceID = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                     0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// A 16-byte GUID value as the add-ons and the console library write them:
// Data1 to Data3 in host byte order, then eight bytes.
#pragma once

#include "platform/corefoundation/CFUUID.h"
#include "platform/utilities/utilities_export.h"

#include <QtGlobal>
#include <array>

struct ZEL7A_UTILITIES_EXPORT X_GUID_zel7a {
    quint32 Data1 = 0;
    quint16 Data2 = 0;
    quint16 Data3 = 0;
    quint8 Data4[8] = {};

    X_GUID_zel7a() = default;
    X_GUID_zel7a(quint32 d1, quint16 d2, quint16 d3, quint8 b0, quint8 b1, quint8 b2, quint8 b3, quint8 b4,
                 quint8 b5, quint8 b6, quint8 b7);

    // The same identifier in CFUUID byte order: Data1 to Data3 big-endian,
    // then Data4 as it stands (26A83D06-6359-... gives 26 A8 3D 06 63 59 ...).
    CFUUIDBytes toCFUUIDBytes() const;
    static X_GUID_zel7a fromCFUUIDBytes(const CFUUIDBytes& bytes);

    bool operator==(const X_GUID_zel7a& other) const;
};

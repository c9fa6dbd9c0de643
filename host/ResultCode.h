// A result code as the host's messages show it: 0x and eight hex digits.
#pragma once

#include <QString>

inline QString hexCode(long code) {
    return QStringLiteral("0x%1").arg(quint32(code), 8, 16, QLatin1Char('0'));
}

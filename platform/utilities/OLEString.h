// A string handed to the host (port records); whoever receives it owns it
// and frees it with FreeOLEString.
#pragma once

#include "platform/utilities/utilities_export.h"

#include <QString>

using OLEString = QString*;

ZEL7A_UTILITIES_EXPORT OLEString CreateOLEString(const QString& text);
ZEL7A_UTILITIES_EXPORT void FreeOLEString(OLEString text);

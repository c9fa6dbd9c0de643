// Plug-in instance bookkeeping: a loaded library keeps itself in memory
// while any instance made by one of its factories is alive.
#pragma once

#include "platform/corefoundation/CFUUID.h"

extern "C" {
ZEL7A_COREFOUNDATION_EXPORT void CFPlugInAddInstanceForFactory(CFUUIDRef factoryID);
ZEL7A_COREFOUNDATION_EXPORT void CFPlugInRemoveInstanceForFactory(CFUUIDRef factoryID);
// Live instances counted for a factory (0 for one never seen).
ZEL7A_COREFOUNDATION_EXPORT long CFPlugInInstanceCount(CFUUIDRef factoryID);
}

// What the memory API's binding needs of an observer beyond its class.
#pragma once

#include "memapi/memapi_export.h"

class QObject;
class TObserverProxy_zel7a;

// Connects the observer's trigger to the receiver's process slot unless the
// two are connected already; false when the receiver has no such slot or
// was connected.
ZEL7A_MEMAPI_EXPORT bool connectProcessOnce(TObserverProxy_zel7a& observer, const QObject* receiver);

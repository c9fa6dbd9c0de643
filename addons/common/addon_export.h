// Export macro of an add-on library: only the factory function and the
// interfaces the host calls leave the library.
#pragma once

#include <QtCore/qglobal.h>

#define ZEL7A_ADDON_EXPORT Q_DECL_EXPORT

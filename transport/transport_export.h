// Export macro of libzel7a_transport: what crosses the library's boundary is marked with
// ZEL7A_TRANSPORT_EXPORT; everything else stays hidden.
#pragma once

#include <QtCore/qglobal.h>

#if defined(ZEL7A_TRANSPORT_BUILD)
#define ZEL7A_TRANSPORT_EXPORT Q_DECL_EXPORT
#else
#define ZEL7A_TRANSPORT_EXPORT Q_DECL_IMPORT
#endif

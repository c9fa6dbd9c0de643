// Export macro of libzel7a_midiservice: what crosses the library's boundary is marked with
// ZEL7A_MIDISERVICE_EXPORT; everything else stays hidden.
#pragma once

#include <QtCore/qglobal.h>

#if defined(ZEL7A_MIDISERVICE_BUILD)
#define ZEL7A_MIDISERVICE_EXPORT Q_DECL_EXPORT
#else
#define ZEL7A_MIDISERVICE_EXPORT Q_DECL_IMPORT
#endif

// Decoding the image collections' pictures ahead of the windows that show
// them (see NS_Utilities.h for the collections).
#pragma once

#include "platform/utilities/utilities_export.h"

namespace NS_Utilities {

// Decodes the pictures of every registered collection on a worker thread, as
// loadPixmap would give them to this screen, so that the windows opened later
// find them decoded; a picture asked for before the worker has it is decoded
// as ever. Once the main window is up; returns at once.
ZEL7A_UTILITIES_EXPORT void prefetchImageCollections();
// Returns once the worker of prefetchImageCollections has decoded every
// picture (at once when none was started).
ZEL7A_UTILITIES_EXPORT void waitForImagePrefetch();

} // namespace NS_Utilities

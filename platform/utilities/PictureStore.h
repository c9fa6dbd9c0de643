// The pictures of the image collections (NS_Utilities::loadPixmap) are read
// once while any window shows them and shared by every window that loads
// them; what they hold, and letting go of those no window holds any more.
#pragma once

#include "platform/utilities/utilities_export.h"

#include <QtGlobal>
#include <cstddef>
#include <vector>

namespace NS_Utilities {

// What the pictures read hold, in bytes of pixels: all of them, and those no
// window holds a copy of any more (GUI thread; nothing elsewhere).
struct PictureStoreSize {
    qint64 held = 0;
    qint64 unused = 0;
    int pictures = 0;
    // The resources kept to read a picture again from once its pixels are let go.
    int resources = 0;
};
ZEL7A_UTILITIES_EXPORT PictureStoreSize pictureStoreSize();

// Lets go of the pictures no window holds a copy of, and of those read before the
// collections last changed (never served again), and answers the bytes let go; a
// window that loads one again reads it anew. GUI thread only.
ZEL7A_UTILITIES_EXPORT qint64 letGoOfUnusedPictures();

// Of the pictures let go and not read again since the heap was last given back, the bytes of the
// heap blocks their resources were uncompressed into (where a stored picture's pixels stay), those
// of atLeast bytes or more, largest first: a window that shows such a picture again uncompresses
// it into a block of that size, written whole. Empty off the GUI thread.
ZEL7A_UTILITIES_EXPORT std::vector<std::size_t> blocksOfPicturesLetGo(std::size_t atLeast);
// Once the heap was given back (the give-back, after its last trim): the blocks of the pictures let
// go so far are no longer told.
ZEL7A_UTILITIES_EXPORT void forgetBlocksOfPicturesLetGo();

} // namespace NS_Utilities

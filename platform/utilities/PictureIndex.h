// The names of an image collection's resource folder, written by the build
// from the same list it makes the folder's resources from
// (tools/artgen/ArtGen.cmake): a collection registered with its index finds a
// name without listing the folder, which asks every resource of the process.
// Kept free of Qt so that the written index compiles alone.
#pragma once

#include <cstddef>

namespace NS_Utilities {

// A name the folder answers and the file its picture is stored in: the name
// itself, or the picture it is an alias of (kPictureAliasesFile), a file of
// the alias's own name coming first.
struct PictureIndexEntry {
    const char* name;
    const char* stored;
};

// Every name the folder answers, sorted by name as bytes; names are printable
// ASCII.
struct PictureIndex {
    const PictureIndexEntry* entries;
    std::size_t count;
};

} // namespace NS_Utilities

// The names of an image collection's resource folder, written by the build
// from the same list it makes the folder's resources from
// (tools/artgen/ArtGen.cmake): a collection registered with its index finds a
// name without listing the folder, which asks every resource of the process.
// Kept free of Qt so that the written index compiles alone.
#pragma once

#include <cstddef>
#include <cstdint>

namespace NS_Utilities {

// A name the folder answers and the file its picture is stored in: the name
// itself, or the picture it is an alias of (kPictureAliasesFile), a file of
// the alias's own name coming first.
struct PictureIndexEntry {
    std::uint32_t hash; // pictureNameHash of name
    const char* name;
    const char* stored;
};

// The hash of a name given as its UTF-16 units (FNV-1a over the units): a
// lookup hashes a name once and finds it in folder after folder by the hash.
constexpr std::uint32_t pictureNameHash(const char16_t* units, std::size_t size) {
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ units[i]) * 16777619u;
    return hash;
}

// Every name the folder answers, sorted by hash, then by name as bytes; names
// are printable ASCII.
struct PictureIndex {
    const PictureIndexEntry* entries;
    std::size_t count;
};

} // namespace NS_Utilities

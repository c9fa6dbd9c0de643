// The console's twelve libraries, by kind (0 the scene memory to 11 the head-amplifier library):
// the texts that name each library to the user and the block code of its records. Every window,
// file and question that names a library by kind asks this table; each keeps its own order of
// kinds.
#pragma once

namespace NSLibraryKinds {

struct KindNames {
    // The unsaved-library warnings and the close question: "Input Channel".
    const char* name;
    // The store and recall questions of the lists: "Input Channel Library", "Scene Memory".
    const char* listName;
    // The library file dialogs and their modified questions: "Input Channel Library".
    const char* fileName;
    // The code of the library's records in entry images, library files and bulk blocks (the
    // console's bulk-type codes).
    int blockCode;
};

inline constexpr int kKindCount = 12;

inline constexpr KindNames kKinds[kKindCount] = {
    {"Scene", "Scene Memory", "Scene Library", 16},
    {"Input Patch", "Input Patch Library", "Input Patch Library", 55},
    {"Output Patch", "Output Patch Library", "Output Patch Library", 56},
    {"Input Channel", "Input Channel Library", "Input Channel Library", 53},
    {"Output Channel", "Output Channel Library", "Output Channel Library", 61},
    {"Input EQ", "Input EQ Library", "Input EQ Library", 49},
    {"Output EQ", "Output EQ Library", "Output EQ Library", 60},
    {"Gate", "Gate Library", "Gate Library", 50},
    {"Comp", "Comp Library", "COMP Library", 51},
    {"GEQ", "GEQ Library", "GEQ Library", 54},
    {"Effect", "Effect Library", "Effect Library", 52},
    {"HA", "HA Library", "HA Library", 59},
};

// The row of a kind; null for a number outside 0 to 11.
constexpr const KindNames* kindNames(int kind) {
    return kind >= 0 && kind < kKindCount ? &kKinds[kind] : nullptr;
}

} // namespace NSLibraryKinds

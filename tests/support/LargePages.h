// What the kernel says of large pages: whether it makes them on request, how often it found none
// or split one (/proc/vmstat, counted for the whole system), and what a range of this process holds
// in them (/proc/self/smaps).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace test_support {

// The large page size the kernel makes on request, 0 where it makes none.
inline std::size_t largePagesOnRequest() {
    std::FILE* enabled = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r");
    std::FILE* size = std::fopen("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size", "r");
    char modes[128] = {};
    unsigned long bytes = 0;
    const bool offered = enabled && size && std::fgets(modes, sizeof modes, enabled) &&
                         !std::strstr(modes, "[never]") && std::fscanf(size, "%lu", &bytes) == 1;
    if (enabled)
        std::fclose(enabled);
    if (size)
        std::fclose(size);
    return offered ? bytes : 0;
}

// A counter of /proc/vmstat, 0 where it has none.
inline long vmstatCounter(const char* name) {
    std::FILE* vmstat = std::fopen("/proc/vmstat", "r");
    if (!vmstat)
        return 0;
    char line[256];
    long value = 0;
    const std::size_t length = std::strlen(name);
    while (std::fgets(line, sizeof line, vmstat))
        if (std::strncmp(line, name, length) == 0 && line[length] == ' ')
            std::sscanf(line + length, "%ld", &value);
    std::fclose(vmstat);
    return value;
}

// How often the kernel found no large page free where one was asked for.
inline long largePagesRefused() {
    return vmstatCounter("thp_fault_fallback");
}

// How many large pages the kernel has split so far, each freeing what of it was no longer mapped.
// A large page a process unmaps in part stays whole and all of it taken until it is split.
inline long largePagesSplit() {
    return vmstatCounter("thp_split_page");
}

// What /proc/self/smaps says of the mappings that meet [from, to): the kilobytes in large pages
// mapped whole and those resident, and whether any of them still asks for large pages (VmFlags
// "hg") or refuses them ("nh").
struct LargePagesSeen {
    long kilobytes = 0;
    long resident = 0;
    bool asked = false;
    bool refused = false;
};
inline LargePagesSeen largePagesIn(std::uintptr_t from, std::uintptr_t to) {
    LargePagesSeen seen;
    std::FILE* smaps = std::fopen("/proc/self/smaps", "r");
    if (!smaps)
        return seen;
    char line[512];
    bool inside = false;
    while (std::fgets(line, sizeof line, smaps)) {
        unsigned long start = 0, end = 0;
        long kilobytes = 0;
        if (std::sscanf(line, "%lx-%lx ", &start, &end) == 2 &&
            std::strchr(line, '-') < std::strchr(line, ' '))
            inside = start < to && end > from;
        else if (inside && std::sscanf(line, "AnonHugePages: %ld kB", &kilobytes) == 1)
            seen.kilobytes += kilobytes;
        else if (inside && std::sscanf(line, "Rss: %ld kB", &kilobytes) == 1)
            seen.resident += kilobytes;
        else if (inside && std::strncmp(line, "VmFlags:", 8) == 0) {
            seen.asked = seen.asked || std::strstr(line, " hg") != nullptr;
            seen.refused = seen.refused || std::strstr(line, " nh") != nullptr;
        }
    }
    std::fclose(smaps);
    return seen;
}

} // namespace test_support

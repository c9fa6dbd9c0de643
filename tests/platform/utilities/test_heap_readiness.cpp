#include "platform/utilities/NS_Utilities.h"
#include "tests/support/LargePages.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define HEAP_IS_THE_SANITIZERS 1
#endif
#endif

namespace {

using namespace test_support;

long faultsOfThisThread() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Linux 5.14 brought the advice that populates pages for writing.
bool kernelPopulates() {
    utsname name{};
    if (uname(&name) != 0)
        return false;
    int major = 0;
    int minor = 0;
    if (std::sscanf(name.release, "%d.%d", &major, &minor) != 2)
        return false;
    return major > 5 || (major == 5 && minor >= 14);
}

// Writes one byte to each page of [from, to), without the sanitizer's look at its shadow memory,
// whose own first touches would count as faults.
#if defined(HEAP_IS_THE_SANITIZERS)
__attribute__((no_sanitize("address", "thread")))
#endif
void writeEachPage(char* base, std::size_t from, std::size_t to, std::size_t page) {
    for (std::size_t i = from; i < to; ++i)
        base[i * page] = 1;
}

std::vector<bool> residentPages(const char* base, std::size_t pages, std::size_t page) {
    std::vector<unsigned char> flags(pages);
    if (mincore(const_cast<char*>(base), pages * page, flags.data()) != 0)
        return {};
    std::vector<bool> resident;
    for (unsigned char f : flags)
        resident.push_back((f & 1) != 0);
    return resident;
}

// First in this file, before any other readying: once a give-back handed the heap's end back,
// the next window's readying brings the end in again only up to where it stood, not a readying's
// worth beyond what the heap's live blocks reach. Beyond it, what the openings after the give-back
// do not use (they build on what the closed windows left inside the heap) would stay resident
// after they close: memory after closing one step higher than before the give-back.
TEST(HeapReadiness, AfterAGiveBackTheEndIsReadiedOnlyUpToWhereItStood) {
#if !defined(__GLIBC__) || defined(HEAP_IS_THE_SANITIZERS)
    GTEST_SKIP() << "the heap is not glibc's";
#else
    if (!kernelPopulates())
        GTEST_SKIP() << "the kernel does not populate";
    NS_Utilities::setUpHeap();
    malloc_trim(0);
    ASSERT_GT(NS_Utilities::readyHeapForAWindow(), 0u);
    const auto stood = reinterpret_cast<std::uintptr_t>(sbrk(0));
    // A window builds on half of it and lives on; the give-back hands the rest of the end back.
    void* window = std::malloc(4 << 20);
    ASSERT_NE(window, nullptr);
    std::memset(window, 1, 4 << 20);
    malloc_trim(0);
    ASSERT_LT(reinterpret_cast<std::uintptr_t>(sbrk(0)), stood);

    // What was handed back comes in again for the next window, and no more.
    EXPECT_GT(NS_Utilities::readyHeapForAWindow(), 0u);
    EXPECT_LE(reinterpret_cast<std::uintptr_t>(sbrk(0)), stood);
    // The window closes and the give-back after it leaves the end as short as it found it.
    std::free(window);
    malloc_trim(0);
#endif
}

// A range that starts and ends inside a page: the whole pages within it come in before any is
// touched, and a write to them then takes no fault; the pages it only partly covers are left alone.
TEST(HeapReadiness, TheWholePagesOfARangeComeInAtOnceAndNoneBeyondIt) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    constexpr std::size_t kPages = 64;
    void* mapped = mmap(nullptr, kPages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    char* base = static_cast<char*>(mapped);
    // From inside page 1 to inside page 41: pages 2 to 40 lie wholly within.
    char* start = base + page + 100;
    const std::size_t bytes = 40 * page;
    const bool populates = kernelPopulates();

    EXPECT_EQ(NS_Utilities::makeResident(start, bytes), populates);

    const std::vector<bool> resident = residentPages(base, kPages, page);
    ASSERT_EQ(resident.size(), kPages);
    for (std::size_t i = 0; i < kPages; ++i)
        EXPECT_EQ(resident[i], populates && i >= 2 && i <= 40) << "page " << i;
    if (populates) {
        const long before = faultsOfThisThread();
        writeEachPage(base, 2, 41, page);
        EXPECT_EQ(faultsOfThisThread() - before, 0);
    }
    // Nothing there was written: the pages read as fresh ones.
    for (std::size_t i = 2; i <= 40; ++i)
        EXPECT_EQ(base[i * page + 1], 0);
    munmap(mapped, kPages * page);
}

// The large pages wholly within a range come in as large pages, the small pages at its ends as
// small ones and nothing beyond it; once in, the range no longer asks for large pages, so that the
// kernel never gathers what a give-back hands back there into large pages again.
TEST(HeapReadiness, TheWholeLargePagesOfARangeComeInAsLargePagesAndAreAskedForNoMore) {
    const std::size_t large = largePagesOnRequest();
    if (large == 0 || !kernelPopulates())
        GTEST_SKIP() << "the kernel makes no large pages on request";
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // Room for two large pages wholly within the range wherever the mapping lands.
    const std::size_t mappedBytes = 5 * large;
    void* mapped = mmap(nullptr, mappedBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    const auto base = reinterpret_cast<std::uintptr_t>(mapped);
    // From a few pages past a large page's start to a few pages past the third's after it.
    const std::uintptr_t aligned = (base + large - 1) & ~(large - 1);
    char* start = reinterpret_cast<char*>(aligned + 3 * page + 100);
    const std::size_t bytes = 3 * large;

    const long refusedBefore = largePagesRefused();
    EXPECT_TRUE(NS_Utilities::makeResidentInLargePages(start, bytes));

    const LargePagesSeen seen = largePagesIn(base, base + mappedBytes);
    // Memory too scattered for a large page falls back to small ones, as it may.
    if (largePagesRefused() == refusedBefore)
        EXPECT_EQ(seen.kilobytes, long(2 * large / 1024));
    EXPECT_FALSE(seen.asked);
    EXPECT_TRUE(seen.refused);
    // Resident: the whole pages within the range, none outside it.
    const std::size_t pages = mappedBytes / page;
    const std::vector<bool> resident = residentPages(static_cast<char*>(mapped), pages, page);
    ASSERT_EQ(resident.size(), pages);
    const std::size_t first = (reinterpret_cast<std::uintptr_t>(start) - base + page - 1) / page;
    const std::size_t end = (reinterpret_cast<std::uintptr_t>(start) + bytes - base) / page;
    for (std::size_t i = 0; i < pages; ++i)
        EXPECT_EQ(resident[i], i >= first && i < end) << "page " << i;
    const long before = faultsOfThisThread();
    writeEachPage(static_cast<char*>(mapped), first, end, page);
    EXPECT_EQ(faultsOfThisThread() - before, 0);
    munmap(mapped, mappedBytes);
}

// Large pages a give-back handed back in part are split after it, so that what was handed back is
// free for the system and not only off the process's count (the kernel keeps a large page whole,
// all of it taken, while any part of it is mapped). A large page still whole in use stays one, and
// what is still in use keeps its contents.
TEST(HeapReadiness, WhatAGiveBackHandsBackOfALargePageIsFreedAndWhatIsKeptStays) {
    const std::size_t large = largePagesOnRequest();
    if (large == 0 || !kernelPopulates())
        GTEST_SKIP() << "the kernel makes no large pages on request";
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // What earlier tests brought in as large pages is not this test's to count.
    while (!NS_Utilities::splitLargePagesHandedBack(INT64_MAX)) {
    }
    const std::size_t mappedBytes = 4 * large;
    void* mapped = mmap(nullptr, mappedBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    const auto base = reinterpret_cast<std::uintptr_t>(mapped);
    char* start = reinterpret_cast<char*>((base + large - 1) & ~(large - 1));
    const auto from = reinterpret_cast<std::uintptr_t>(start);
    const long refusedBefore = largePagesRefused();
    ASSERT_TRUE(NS_Utilities::makeResidentInLargePages(start, 3 * large));
    if (largePagesRefused() != refusedBefore ||
        largePagesIn(from, from + 3 * large).kilobytes != long(3 * large / 1024)) {
        munmap(mapped, mappedBytes);
        GTEST_SKIP() << "memory too scattered for a large page";
    }

    // Live blocks at the start of the first large page and the end of the third, the second in use
    // whole; the rest of the first and third handed back as the trim does inside the heap.
    constexpr std::size_t kLive = 64 << 10;
    const std::size_t keptBytes[][2] = {{0, kLive}, {large, 2 * large}, {3 * large - kLive, 3 * large}};
    for (const auto& kept : keptBytes)
        for (std::size_t at = kept[0]; at < kept[1]; ++at)
            start[at] = char(at * 7 + 1);
    ASSERT_EQ(madvise(start + kLive, large - kLive, MADV_DONTNEED), 0);
    ASSERT_EQ(madvise(start + 2 * large, large - kLive, MADV_DONTNEED), 0);

    const long splitBefore = largePagesSplit();
    while (!NS_Utilities::splitLargePagesHandedBack(INT64_MAX)) {
    }
    // The two large pages handed back in part were split (which frees their unmapped pages), the
    // one in use whole was not; nothing handed back came in again.
    EXPECT_GE(largePagesSplit() - splitBefore, 2);
    EXPECT_EQ(largePagesIn(from, from + 3 * large).kilobytes, long(large / 1024));
    EXPECT_EQ(largePagesIn(from, from + 3 * large).resident, long((large + 2 * kLive) / 1024));
    const std::vector<bool> resident = residentPages(start, 3 * large / page, page);
    ASSERT_EQ(resident.size(), 3 * large / page);
    for (std::size_t i = 0; i < resident.size(); ++i) {
        const std::size_t at = i * page;
        const bool live = at < kLive || (at >= large && at < 2 * large) || at >= 3 * large - kLive;
        EXPECT_EQ(resident[i], live) << "page " << i;
    }
    std::size_t changed = 0;
    for (const auto& kept : keptBytes)
        for (std::size_t at = kept[0]; at < kept[1]; ++at)
            changed += start[at] != char(at * 7 + 1);
    EXPECT_EQ(changed, 0u);
    munmap(mapped, mappedBytes);
}

// What the heap keeps at its end for the next window is resident once a window is about to be
// made: what the window then builds there is written without a fault, and freeing the readied
// block handed nothing back (it is still the heap's free end). Under a sanitizer the heap is not
// the system's, and nothing is readied.
TEST(HeapReadiness, AWindowBuildsOnHeapPagesAlreadyInWithoutFaults) {
#if !defined(__GLIBC__) || defined(HEAP_IS_THE_SANITIZERS)
    NS_Utilities::setUpHeap();
    EXPECT_EQ(NS_Utilities::readyHeapForAWindow(), 0u);
#else
    NS_Utilities::setUpHeap();
    const std::size_t readied = NS_Utilities::readyHeapForAWindow();
    if (!kernelPopulates()) {
        EXPECT_EQ(readied, 0u);
        return;
    }
    // chosen: a quarter of a large window's worth, in the blocks a window's widgets take.
    ASSERT_GE(readied, std::size_t(2) << 20);
    EXPECT_GE(mallinfo2().keepcost, readied);
    constexpr std::size_t kBlock = 4096;
    std::vector<void*> blocks;
    const long before = faultsOfThisThread();
    for (std::size_t made = 0; made < readied / 2; made += kBlock) {
        void* block = std::malloc(kBlock);
        ASSERT_NE(block, nullptr);
        std::memset(block, 1, kBlock);
        blocks.push_back(block);
    }
    const long faults = faultsOfThisThread() - before;
    for (void* block : blocks)
        std::free(block);
    // Without the readying, every one of these pages would be a fault (hundreds).
    EXPECT_LT(faults, long(readied / 2 / kBlock / 20)) << "of " << readied / 2 / kBlock << " pages";
#endif
}

// A free stretch inside the heap as large as the readied block (what a give-back handed back among
// live blocks) is not brought in: the opening may never put its blocks there, and its pages would
// stay resident for nothing.
TEST(HeapReadiness, AFreeStretchInsideTheHeapIsNotBroughtIn) {
#if !defined(__GLIBC__) || defined(HEAP_IS_THE_SANITIZERS)
    GTEST_SKIP() << "the heap is not glibc's";
#else
    if (!kernelPopulates())
        GTEST_SKIP() << "the kernel does not populate";
    NS_Utilities::setUpHeap();
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // Larger than any readied block, below the size that is mapped on its own; a block after it
    // keeps it inside the heap once freed.
    const std::size_t stretch = (8 << 20) - (64 << 10);
    char* inside = static_cast<char*>(std::malloc(stretch));
    void* after = std::malloc(1 << 20);
    ASSERT_NE(inside, nullptr);
    ASSERT_NE(after, nullptr);
    std::free(inside);
    // Its whole pages, leaving the allocator's headers at either end.
    char* first =
        reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(inside) + 2 * page) & ~(page - 1));
    const std::size_t pages = (stretch - 4 * page) / page;
    const std::vector<bool> before = residentPages(first, pages, page);

    EXPECT_EQ(NS_Utilities::readyHeapForAWindow(), 0u);

    const std::vector<bool> resident = residentPages(first, pages, page);
    ASSERT_EQ(resident.size(), pages);
    std::size_t broughtIn = 0;
    for (std::size_t i = 0; i < pages; ++i)
        broughtIn += resident[i] && !before[i] ? 1 : 0;
    // At most the pages where the allocator writes the headers of the pieces it splits and joins.
    EXPECT_LE(broughtIn, 2u) << "of " << pages;
    std::free(after);
#endif
}

// A block about to be written whole (a picture uncompressed) where a give-back handed back a free
// stretch inside the heap: the pages it is to take come in at once before it is made, and writing
// it then takes no fault for each. A block of a few pages, or one the allocator maps on its own or
// that would bring the heap's end to the trim threshold, is left alone.
TEST(HeapReadiness, ABlockAboutToBeWrittenWholeFindsItsPagesInWhereAGiveBackHandedThemBack) {
#if !defined(__GLIBC__) || defined(HEAP_IS_THE_SANITIZERS)
    NS_Utilities::setUpHeap();
    EXPECT_EQ(NS_Utilities::readyHeapForABlock(1 << 20), 0u);
#else
    if (!kernelPopulates())
        GTEST_SKIP() << "the kernel does not populate";
    NS_Utilities::setUpHeap();
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    for (const std::size_t left :
         {std::size_t(4) << 10, std::size_t(8) << 20, (std::size_t(8) << 20) - (64 << 10)})
        EXPECT_EQ(NS_Utilities::readyHeapForABlock(left), 0u) << left << " bytes";

    // What closed windows leave: a stretch between blocks that live on, written, freed and handed
    // back.
    constexpr std::size_t kStretch = 3 << 20;
    char* stretch = static_cast<char*>(std::malloc(kStretch));
    void* after = std::malloc(1 << 20);
    ASSERT_NE(stretch, nullptr);
    ASSERT_NE(after, nullptr);
    std::memset(stretch, 1, kStretch);
    std::free(stretch);
    malloc_trim(0);
    constexpr std::size_t kBlock = 2 << 20;
    char* firstWhole =
        reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(stretch) + 2 * page) & ~(page - 1));
    const std::vector<bool> handedBack = residentPages(firstWhole, kBlock / page - 4, page);
    ASSERT_FALSE(handedBack.empty());
    ASSERT_EQ(std::count(handedBack.begin(), handedBack.end(), true), 0);

    EXPECT_EQ(NS_Utilities::readyHeapForABlock(kBlock), kBlock);
    char* block = static_cast<char*>(std::malloc(kBlock));
    ASSERT_NE(block, nullptr);
    ASSERT_GE(block, stretch) << "the block went elsewhere";
    ASSERT_LE(block + kBlock, stretch + kStretch) << "the block went elsewhere";
    const long before = faultsOfThisThread();
    std::memset(block, 2, kBlock);
    // Without the readying, every one of its pages (512) would be a fault; the edges' pages may be.
    EXPECT_LE(faultsOfThisThread() - before, 2) << "of " << kBlock / page << " pages";
    std::free(block);
    std::free(after);
#endif
}

// Last in this file: it leaves stretches handed back inside the heap.
// After a give-back the closed windows' free stretches inside the heap take the next window's
// blocks before the end does: with more than a window's worth of them, nothing is readied at the
// end, which the window would not touch and which would stay resident until the next give-back.
TEST(HeapReadiness, AfterAGiveBackTheEndIsNotReadiedWhileTheHeapHoldsAWindowsWorthFreeInside) {
#if !defined(__GLIBC__) || defined(HEAP_IS_THE_SANITIZERS)
    GTEST_SKIP() << "the heap is not glibc's";
#else
    if (!kernelPopulates())
        GTEST_SKIP() << "the kernel does not populate";
    // What closed windows leave: stretches between blocks that live on (12 MB, more than a
    // window's worth), below a window that lives on, below what the give-back hands back at the
    // end.
    constexpr int kStretches = 96;
    constexpr std::size_t kStretchBytes = 128 << 10;
    std::vector<void*> stretches;
    std::vector<void*> live;
    stretches.reserve(kStretches);
    // chosen: room for the blocks taken before one lands after its stretch.
    live.reserve(64 * kStretches);
    NS_Utilities::setUpHeap();
    malloc_trim(0);
    for (int i = 0; i < kStretches; ++i) {
        stretches.push_back(std::malloc(kStretchBytes));
        // One right after it, so that it stays a stretch of its own once freed (the first blocks
        // of that size come from where others were freed before).
        const auto stretch = reinterpret_cast<std::uintptr_t>(stretches.back());
        std::uintptr_t after = 0;
        while (after < stretch || after - stretch > kStretchBytes + 64) {
            live.push_back(std::malloc(256));
            after = reinterpret_cast<std::uintptr_t>(live.back());
        }
    }
    void* window = std::malloc(4 << 20);
    void* freedAtTheEnd = std::malloc(4 << 20);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(freedAtTheEnd, nullptr);
    std::memset(window, 1, 4 << 20);
    std::memset(freedAtTheEnd, 1, 4 << 20);
    // The end the heap stood at before the give-back.
    NS_Utilities::readyHeapForAWindow();
    const auto stood = reinterpret_cast<std::uintptr_t>(sbrk(0));
    std::free(freedAtTheEnd);
    for (void* stretch : stretches)
        std::free(stretch);
    malloc_trim(0);
    const auto givenBackTo = reinterpret_cast<std::uintptr_t>(sbrk(0));
    ASSERT_LT(givenBackTo, stood);
    ASSERT_GE(mallinfo2().fordblks - mallinfo2().keepcost, kStretches * kStretchBytes);

    EXPECT_EQ(NS_Utilities::readyHeapForAWindow(), 0u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(sbrk(0)), givenBackTo);

    // The window is made in those stretches; before it shows, what is left to build of a window's
    // worth fits what is still free inside: nothing is readied at the end either.
    std::vector<void*> made;
    made.reserve(kStretches);
    for (int i = 0; i < kStretches * 3 / 4; ++i)
        made.push_back(std::malloc(kStretchBytes - 64));
    ASSERT_LT(mallinfo2().fordblks - mallinfo2().keepcost, std::size_t(4) << 20);
    EXPECT_EQ(NS_Utilities::readyHeapForAWindow(), 0u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(sbrk(0)), givenBackTo);

    for (void* block : made)
        std::free(block);
    for (void* block : live)
        std::free(block);
    std::free(window);
    malloc_trim(0);
#endif
}

} // namespace

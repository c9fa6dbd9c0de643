#include "platform/utilities/Heap.h"
#include "platform/utilities/PictureStore.h"

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <iterator>
#include <mutex>
#include <utility>
#include <vector>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
// The C library's allocator itself, whose heap the trim hands back: where a memory checker serves
// malloc from a heap of its own, these still reach the C library's.
extern "C" void* __libc_malloc(size_t size);
extern "C" void __libc_free(void* block);
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define ZEL7A_HEAP_IS_THE_SANITIZERS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZEL7A_HEAP_IS_THE_SANITIZERS 1
#endif

namespace NS_Utilities {

namespace {
// chosen: about what a large window builds (a strip window of 48 channels
// builds some 30 MB, a small one 1 to 4 MB).
constexpr int kKeptForTheNextWindow = 8 << 20;
// Only with those thresholds does a block of that size lie in the heap and stay there when freed.
std::atomic<bool> heapSetUp{false};
} // namespace

void setUpHeap() {
#ifdef __GLIBC__
    // Blocks up to that size come from the heap, and that much of it freed at its end stays.
    // Pictures mapped on their own instead (a threshold of 128 KB or 1 MB) would go back as they
    // are freed, but what stays resident once the idle give-back ran is the same within 0.3 MB:
    // the heap's pages are held by what lives on among them, not by the pictures, and unmapping
    // them costs the letting go tens of milliseconds.
    mallopt(M_TRIM_THRESHOLD, kKeptForTheNextWindow);
    mallopt(M_MMAP_THRESHOLD, kKeptForTheNextWindow);
    heapSetUp.store(true, std::memory_order_relaxed);
#endif
}

namespace {
// chosen: how far below the trim threshold the heap's free end is filled, so that the block freed
// again, with the allocator's own padding (128 KB) and the headers, never reaches it (a free that
// reaches it would hand the whole end back at once).
[[maybe_unused]] constexpr std::size_t kBelowTheTrimThreshold = 256 << 10;
// chosen: the smallest block readied before it is written: below it, what the calls to the kernel
// cost is about what the faults of its few pages would.
[[maybe_unused]] constexpr std::size_t kSmallestBlockReadied = 16 << 10;
// Linux before 5.14 has no populating advice: asked once.
std::atomic<bool> populatingRefused{false};
std::atomic<long> pagesPopulated{0};
// The highest the heap's end stood at a readying, and whether a give-back has handed part of it
// back since.
std::atomic<std::uintptr_t> highestHeapEnd{0};
std::atomic<bool> heapEndHandedBack{false};
// The heap's free bytes inside it (besides its end) at the last readying after a give-back.
std::atomic<std::size_t> freeInsideAtTheLastReadying{0};
} // namespace

bool makeResident(void* start, std::size_t bytes) {
#ifdef __linux__
#ifndef MADV_POPULATE_WRITE
    constexpr int MADV_POPULATE_WRITE = 23;
#endif
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    if (page == 0 || populatingRefused.load(std::memory_order_relaxed))
        return false;
    const auto first = (reinterpret_cast<std::uintptr_t>(start) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~(page - 1);
    if (end <= first)
        return true;
    rusage before{};
    getrusage(RUSAGE_THREAD, &before);
    if (madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE) == 0) {
        rusage after{};
        getrusage(RUSAGE_THREAD, &after);
        pagesPopulated.fetch_add(after.ru_minflt - before.ru_minflt, std::memory_order_relaxed);
        return true;
    }
    // Any other error (memory short) leaves the pages to come in as they are touched.
    if (errno == EINVAL || errno == ENOSYS || errno == EPERM)
        populatingRefused.store(true, std::memory_order_relaxed);
    return false;
#else
    Q_UNUSED(start);
    Q_UNUSED(bytes);
    return false;
#endif
}

namespace {
// The size of a large page the kernel makes on request, 0 where it makes none (never asked for, or
// no such pages): read once.
std::uintptr_t largePageBytes() {
    static const std::uintptr_t bytes = [] {
        QFile enabled(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
        QFile size(QStringLiteral("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size"));
        if (!enabled.open(QIODevice::ReadOnly) || enabled.readAll().contains("[never]") ||
            !size.open(QIODevice::ReadOnly))
            return std::uintptr_t(0);
        const qulonglong read = size.readAll().trimmed().toULongLong();
        // Only a power of two is a size pages align to.
        return (read & (read - 1)) == 0 ? std::uintptr_t(read) : std::uintptr_t(0);
    }();
    return bytes;
}

// chosen: how many ranges brought in as large pages are remembered until a give-back splits them.
// One more widens the newest to reach the new one: the readyings that bring them in all lie in the
// heap, so the span stays within it, and a large page still whole in use there is not split.
constexpr std::size_t kLargePageRangesKept = 16;

struct LargePageRanges {
    std::mutex mutex;
    // [first, end), each a whole number of large pages.
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> ranges;
};
LargePageRanges& largePageRanges() {
    static LargePageRanges kept;
    return kept;
}

void rememberLargePages(std::uintptr_t first, std::uintptr_t end) {
    LargePageRanges& kept = largePageRanges();
    const std::lock_guard<std::mutex> lock(kept.mutex);
    // Each readying readies the heap's free end again, mostly where the last one did: one range
    // for both, so that no large page is split twice.
    for (auto& [from, to] : kept.ranges)
        if (first <= to && end >= from) {
            from = std::min(from, first);
            to = std::max(to, end);
            return;
        }
    if (kept.ranges.size() < kLargePageRangesKept)
        kept.ranges.emplace_back(first, end);
    else
        kept.ranges.back() = {std::min(kept.ranges.back().first, first),
                              std::max(kept.ranges.back().second, end)};
}

// chosen: a large page is split only where at least a quarter of it was handed back. Splitting
// one costs the kernel some milliseconds for every few hundred pages still mapped in it, more
// than a turn of the give-back for one mostly in use; one kept whole takes less than a quarter
// of it (512 kB) from the system beyond what is in use.
constexpr std::size_t kHandedBackWorthASplit = 4;

// Whether at least that part of the large page at first is no longer resident (or mapped).
bool worthASplit(std::uintptr_t first, std::uintptr_t large) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident(large / page);
    if (mincore(reinterpret_cast<void*>(first), large, resident.data()) != 0)
        return true;
    std::size_t out = 0;
    for (const unsigned char in : resident)
        out += !(in & 1);
    return out * kHandedBackWorthASplit >= resident.size();
}
} // namespace

bool makeResidentInLargePages(void* start, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE) && defined(MADV_NOHUGEPAGE)
    const std::uintptr_t large = largePageBytes();
    const auto from = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t first = large ? (from + large - 1) & ~(large - 1) : 0;
    const std::uintptr_t end = large ? (from + bytes) & ~(large - 1) : 0;
    const bool asked =
        end > first && madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE) == 0;
    const bool resident = makeResident(start, bytes);
    if (asked) {
        madvise(reinterpret_cast<void*>(first), end - first, MADV_NOHUGEPAGE);
        rememberLargePages(first, end);
    }
    return resident;
#else
    return makeResident(start, bytes);
#endif
}

bool splitLargePagesHandedBack(qint64 atMost, int* looked) {
    LargePageRanges& kept = largePageRanges();
    const std::lock_guard<std::mutex> lock(kept.mutex);
    int lookedAt = 0;
    const auto done = [&](bool none) {
        if (looked)
            *looked = lookedAt;
        return none;
    };
#if defined(__linux__) && defined(MADV_COLD)
    const std::uintptr_t large = largePageBytes();
    while (large && !kept.ranges.empty()) {
        auto& [first, end] = kept.ranges.back();
        // A large page the give-back handed back in part is still one page to the kernel, mapped
        // only where it is in use: all of it stays taken until the system runs short of memory.
        // Marking it as not needed soon makes the kernel split it and free what is not mapped.
        // The pages stay mapped, with their contents (the marking only orders what goes first to
        // swap when the system runs short). Where the heap was handed back past the page, the
        // part beyond it is no longer mapped and is passed over.
        if (worthASplit(first, large))
            madvise(reinterpret_cast<void*>(first), large, MADV_COLD);
        ++lookedAt;
        first += large;
        if (first >= end)
            kept.ranges.pop_back();
        if (lookedAt >= std::max<qint64>(atMost, 1))
            return done(kept.ranges.empty());
    }
#endif
    // Where the kernel cannot be told, the pages stay whole until it splits them itself.
    kept.ranges.clear();
    return done(true);
}

long pagesMadeResident() {
    return pagesPopulated.load(std::memory_order_relaxed);
}

std::size_t readyHeapForAWindow() {
#if defined(__GLIBC__) && !defined(ZEL7A_HEAP_IS_THE_SANITIZERS)
    if (!heapSetUp.load(std::memory_order_relaxed))
        return 0;
    // keepcost: the free end of the heap, what freeing there would hand back.
    const struct mallinfo2 heap = mallinfo2();
    const std::size_t freeEnd = heap.keepcost;
    const std::size_t kept = kKeptForTheNextWindow;
    if (freeEnd + kBelowTheTrimThreshold >= kept)
        return 0;
    // Below the mapping threshold (the same size), so the block lies in the heap and returns there
    // when freed.
    std::size_t bytes = kept - kBelowTheTrimThreshold - freeEnd;
    // Once a give-back handed the end back, only up to where the end stood before: the openings
    // after it build mostly on the stretches the closed windows left inside the heap, and what was
    // readied beyond that end would stay resident after they close, on top of what the same
    // windows held before (a step in the memory after closing). Up to there, what is readied is
    // what the end held resident before the give-back. Where the openings themselves grow the
    // heap past it, that end rises with them.
    const auto breakNow = reinterpret_cast<std::uintptr_t>(sbrk(0));
    const std::uintptr_t highest = std::max(highestHeapEnd.load(std::memory_order_relaxed), breakNow);
    highestHeapEnd.store(highest, std::memory_order_relaxed);
    if (breakNow < highest)
        heapEndHandedBack.store(true, std::memory_order_relaxed);
    if (heapEndHandedBack.load(std::memory_order_relaxed)) {
        const std::uintptr_t freeStart = breakNow - freeEnd;
        // The allocator's headers and the padding it adds when it grows the heap, so that the
        // end stays where it stood.
        constexpr std::size_t kMargin = (128 << 10) + 64;
        const std::size_t room = highest > freeStart + kMargin ? highest - freeStart - kMargin : 0;
        // And only what the free stretches the closed windows left inside the heap cannot hold of a
        // window's worth, less what the opening built there since the readying before its making:
        // the allocator puts a block in a free stretch it fits before it takes from the end, and
        // the give-back kept the smallest of them resident for the next window. Beyond that, the
        // end readied would stay untouched, brought in for nothing and kept resident until the
        // next give-back.
        const std::size_t freeInside = heap.fordblks > freeEnd ? heap.fordblks - freeEnd : 0;
        const std::size_t before =
            freeInsideAtTheLastReadying.exchange(freeInside, std::memory_order_relaxed);
        const std::size_t built = before > freeInside ? before - freeInside : 0;
        const std::size_t needed = bytes > built ? bytes - built : 0;
        const std::size_t beyondInside = needed > freeInside ? needed - freeInside : 0;
        bytes = std::min({bytes, room, beyondInside});
        if (bytes < kBelowTheTrimThreshold)
            return 0;
    }
    void* block = std::malloc(bytes);
    if (!block)
        return 0;
    // Where the readying itself grew the heap, before any give-back: the end it stood at.
    const auto grownTo = reinterpret_cast<std::uintptr_t>(sbrk(0));
    if (grownTo > highest)
        highestHeapEnd.store(grownTo, std::memory_order_relaxed);
    // Only when it was taken from the heap's end, where the opening's blocks go once the free
    // stretches inside the heap are used up. A stretch as large inside it (what a give-back handed
    // back among live blocks) would be brought in for blocks the opening may never put there, and
    // stay resident. Taken from the end, the block leaves of it no more than what was free there
    // beyond it, or the padding the allocator adds when it grows the heap.
    const auto end = reinterpret_cast<std::uintptr_t>(block) + bytes;
    const auto heapEnd = reinterpret_cast<std::uintptr_t>(sbrk(0));
    const bool atTheEnd = end <= heapEnd && heapEnd - end <= std::max(freeEnd, kBelowTheTrimThreshold);
    // Before any give-back the block lies beyond every page the process has touched: what a first
    // opening builds there comes in as large pages where the system offers them. After one, small
    // pages as before: each give-back would leave more large pages whole but mostly handed back.
    const bool resident = atTheEnd && (heapEndHandedBack.load(std::memory_order_relaxed)
                                           ? makeResident(block, bytes)
                                           : makeResidentInLargePages(block, bytes));
    std::free(block);
    return resident ? bytes : 0;
#else
    return 0;
#endif
}

std::size_t readyHeapForABlock(std::size_t bytes) {
#if defined(__GLIBC__) && !defined(ZEL7A_HEAP_IS_THE_SANITIZERS)
    // From the mapping threshold a block is mapped on its own and unmapped when freed; just below
    // it, a block taken from the heap's end would, freed, make that end reach the trim threshold
    // and be handed back at once.
    if (!heapSetUp.load(std::memory_order_relaxed) || bytes < kSmallestBlockReadied ||
        bytes + kBelowTheTrimThreshold >= std::size_t(kKeptForTheNextWindow))
        return 0;
    // The allocator puts the block where it put this one, freed again just before: in the smallest
    // free stretch it fits (it joins that stretch again when freed) or at the heap's end.
    void* block = std::malloc(bytes);
    if (!block)
        return 0;
    const bool resident = makeResident(block, bytes);
    std::free(block);
    return resident ? bytes : 0;
#else
    Q_UNUSED(bytes);
    return 0;
#endif
}

qint64 residentBytes() {
    // The second field of statm: resident pages.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    const long page = sysconf(_SC_PAGESIZE);
    return fields.size() > 1 && page > 0 ? fields[1].toLongLong() * page : 0;
}

// ---- the give-back of the heap's free ranges

namespace {

// chosen: the work of one turn, counted rather than timed, so that a turn on a loaded machine does
// no more than on an idle one and the give-back takes as many turns whatever the load: free
// ranges held (an allocation each, which writes only its header), held ranges let go and handed
// back (neighbours held from one free range join as they go and count once: a call to the kernel
// each, up to a millisecond with its TLB flush on a loaded virtual machine), and large pages looked
// at and split. A few milliseconds each on a loaded virtual machine. Each turn's trim also looks
// again at every range handed back before it, so fewer, fuller turns cost less in all: after every
// window closed, 16 ranges a turn took some 90 turns of at most 12 ms, 8 twice as many turns and a
// quarter more time.
constexpr int kHoldsPerTurn = 1024;
constexpr int kRangesPerTurn = 16;
constexpr int kLargePagesPerTurn = 4;
// chosen: the sizes the heap's free ranges are held with, largest first. The smallest holds every
// free range with a page to give (a range gives a page only beyond its header), and none reaches
// the size the allocator maps on its own.
constexpr size_t kHoldSizes[] = {size_t(1) << 20, size_t(1) << 16, size_t(1) << 12};
// chosen: how much of the amount kept for the next window the places of the large pictures let go
// may take: after many windows closed at once the next one reads only its own pictures, and builds
// its widgets on the smallest ranges, which keep the rest. One window's large pictures fit it (the
// Additional View's take 4.5 MB).
constexpr size_t kPicturesShareOfTheAmountKept = kFreeRangesKeptForTheNextWindow / 2;

// The size of the allocator's chunk that holds block (its header's size field, flags masked): the
// next chunk's block begins that far beyond it.
quintptr chunkBytes(const void* block) {
    size_t header = 0;
    std::memcpy(&header, static_cast<const char*>(block) - sizeof(size_t), sizeof header);
    return quintptr(header & ~size_t(7));
}

// keptAtTheEnd: how much of the heap's free end stays.
void trimHeap(size_t keptAtTheEnd) {
#ifdef __GLIBC__
    malloc_trim(keptAtTheEnd);
#else
    (void)keptAtTheEnd;
#endif
}

} // namespace

class CHeapSlices::State {
public:
    ~State() { letGo(); }

    // One turn: holds free ranges until the turn is over, or lets go of the next few held ones and
    // trims. True once everything held was let go and trimmed.
    bool turn(CHeapSlices::Turn* taken) {
        CHeapSlices::Turn done;
        bool over = false;
        if (m_size < std::size(kHoldSizes)) {
            done = {CHeapSlices::kHoldStep, hold(kHoldsPerTurn), kHoldsPerTurn};
        } else if (m_handedBack) {
            int looked = 0;
            over = splitLargePagesHandedBack(kLargePagesPerTurn, &looked);
            done = {CHeapSlices::kSplitStep, looked, kLargePagesPerTurn};
        } else {
            done = {CHeapSlices::kHandBackStep, giveBackSome(kRangesPerTurn), kRangesPerTurn};
        }
        if (taken)
            *taken = done;
        return over;
    }

    // Every turn at once, the trim only once: what giveBackUnusedMemory does.
    void giveBackAll() {
        while (m_size < std::size(kHoldSizes))
            hold(std::numeric_limits<int>::max());
        giveBackSome(std::numeric_limits<int>::max());
        while (!splitLargePagesHandedBack(std::numeric_limits<qint64>::max())) {
        }
    }

    // Lets go of what is still held, handing nothing back: the heap as it was.
    void letGo() {
#ifdef __GLIBC__
        for (size_t i = m_next; i < m_held.size(); ++i)
            __libc_free(m_held[i]);
        for (void* block : m_kept)
            __libc_free(block);
#endif
        m_held.clear();
        m_kept.clear();
        m_next = 0;
    }

private:
    // Holds up to atMost free ranges; how many allocations it made.
    int hold(int atMost) {
        int made = 0;
#ifdef __GLIBC__
        // The heap's free memory besides its top, which the trim hands back whole in one call; a
        // block that comes from the top (or is mapped on its own, above it) is no free range.
        const auto topOfTheHeap = [] {
            const auto end = reinterpret_cast<quintptr>(sbrk(0));
            const size_t topBytes = mallinfo2().keepcost;
            return end > topBytes ? end - topBytes : 0;
        };
        if (m_size == 0 && !m_heldForPictures)
            holdForPicturesLetGo(topOfTheHeap());
        const struct mallinfo2 heap = mallinfo2();
        const quintptr top = topOfTheHeap();
        size_t room = heap.fordblks > heap.keepcost ? heap.fordblks - heap.keepcost : 0;
        while (m_size < std::size(kHoldSizes) && made < atMost) {
            const size_t size = kHoldSizes[m_size];
            void* block = size <= room ? __libc_malloc(size) : nullptr;
            made += block != nullptr;
            if (block && reinterpret_cast<quintptr>(block) < top) {
                m_held.push_back(block);
                ++m_heldOfSize[m_size];
                room -= size;
                continue;
            }
            __libc_free(block);
            ++m_size;
        }
        if (m_size == std::size(kHoldSizes)) {
            keepForTheNextWindow();
            // Let go in the order of their addresses, so that neighbours held from one free range
            // join again as they go and are handed back in one call.
            std::sort(m_held.begin(), m_held.end());
        }
#else
        Q_UNUSED(atMost);
        m_size = std::size(kHoldSizes);
#endif
        return made;
    }

#ifdef __GLIBC__
    // Before the free ranges are held in pieces: for each large picture let go, the place its
    // block takes when a window reads it again, where the allocator puts a block of that size (the
    // smallest free range that holds it, or the heap's end), so that the block is written whole on
    // resident pages rather than on pages brought in again. A block of a hold size or more lands in
    // a range held in pieces of that size or larger, which the amount kept reaches only after the
    // pieces of all smaller ranges: where those fill it, the block would land where nothing was
    // kept. Largest first, within their share of the amount kept.
    void holdForPicturesLetGo(quintptr top) {
        m_heldForPictures = true;
        size_t left = kPicturesShareOfTheAmountKept;
        for (const size_t bytes : blocksOfPicturesLetGo(kHoldSizes[1])) {
            if (bytes > left)
                continue;
            void* block = __libc_malloc(bytes);
            if (!block)
                continue;
            left -= bytes;
            if (reinterpret_cast<quintptr>(block) < top) {
                m_kept.push_back(block);
                m_keptForPictures += bytes;
                continue;
            }
            // From the heap's top: what stays at the heap's end is to hold it.
            __libc_free(block);
            m_atTheEndForPictures += bytes;
        }
    }
#endif

    // Takes what the next window is to find resident out of what is given back: the places of the
    // large pictures let go, then the blocks held in the smallest ranges, which come last. Held
    // through the trims and let go after the last. What they leave of the amount kept stays at the
    // heap's free end, where a block goes that no kept range holds (a large picture uncompressed
    // again), at least what those pictures' blocks taken from the top need.
    void keepForTheNextWindow() {
        const size_t amount = kFreeRangesKeptForTheNextWindow - m_keptForPictures - m_atTheEndForPictures;
        size_t kept = 0;
        size_t end = m_held.size();
        for (size_t size = std::size(kHoldSizes); size-- > 0;) {
            const size_t first = end - m_heldOfSize[size];
            for (size_t i = first; i < end && kept + kHoldSizes[size] <= amount; ++i) {
                m_kept.push_back(m_held[i]);
                m_held[i] = nullptr;
                kept += kHoldSizes[size];
            }
            end = first;
        }
        m_held.erase(std::remove(m_held.begin(), m_held.end(), nullptr), m_held.end());
        m_keptAtTheEnd = kFreeRangesKeptForTheNextWindow - m_keptForPictures - kept;
    }

    // Lets go of the next held blocks, up to atMost ranges of them (neighbours counting once), and
    // trims; how many ranges it let go of.
    int giveBackSome(int atMost) {
        int ranges = 0;
        for (; m_next < m_held.size(); ++m_next) {
            // A block that begins where the one let go before it ended joins its range.
            const auto at = reinterpret_cast<quintptr>(m_held[m_next]);
            const bool joins = ranges > 0 && at == m_endOfTheLast;
            if (!joins && ranges == atMost)
                break;
            ranges += !joins;
            m_endOfTheLast = at + chunkBytes(m_held[m_next]);
#ifdef __GLIBC__
            __libc_free(m_held[m_next]);
#endif
        }
        trimHeap(m_keptAtTheEnd);
        if (m_next == m_held.size()) {
            letGo();
            // The pictures let go since have their places kept, now resident and free; another
            // give-back keeps those of the pictures let go after this one.
            forgetBlocksOfPicturesLetGo();
            // The large pages the heap was readied in, split in the turns that follow: what was
            // handed back of them is then free for the system, not only off the resident count.
            m_handedBack = true;
        }
        return ranges;
    }

    std::vector<void*> m_held;
    // Of those held, how many of each size, in the order they were held.
    size_t m_heldOfSize[std::size(kHoldSizes)] = {};
    std::vector<void*> m_kept;
    // Of the amount kept, the blocks held for the large pictures let go inside the heap, and what
    // those from its top take of the heap's end.
    size_t m_keptForPictures = 0;
    size_t m_atTheEndForPictures = 0;
    bool m_heldForPictures = false;
    size_t m_keptAtTheEnd = 0;
    size_t m_size = 0;
    size_t m_next = 0;
    // Where the chunk of the block let go last ends: the next block's, where it begins there.
    quintptr m_endOfTheLast = 0;
    bool m_handedBack = false;
};

CHeapSlices::CHeapSlices() : m_state(std::make_unique<State>()) {}

CHeapSlices::~CHeapSlices() = default;

bool CHeapSlices::turn(Turn* taken) {
    return m_state->turn(taken);
}

void CHeapSlices::giveBackAll() {
    m_state->giveBackAll();
}

void CHeapSlices::letGo() {
    m_state->letGo();
}

} // namespace NS_Utilities

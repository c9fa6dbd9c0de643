#include "platform/utilities/NS_Utilities.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define ZEL7A_HEAP_IS_THE_SANITIZERS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZEL7A_HEAP_IS_THE_SANITIZERS 1
#endif

long InterlockedExchangeAdd(long* target, long delta) {
    return std::atomic_ref<long>(*target).fetch_add(delta, std::memory_order_acq_rel);
}

namespace NS_Utilities {

bool mainThreadRunning() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool liesWithin(const QObject* object, const QObject* root) {
    for (const QObject* o = object; o; o = o->parent())
        if (o == root)
            return true;
    return false;
}

void milisecondDelay(long ms) {
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

QString withIndefiniteArticle(const QString& noun) {
    const QString word = noun.section(QLatin1Char(' '), 0, 0);
    if (word.isEmpty())
        return noun;
    // A short word in capitals is spoken letter by letter ("HA"): the name of its first letter
    // decides; any other word by its first letter ("Input", "COMP").
    const bool spelt = word.size() <= 3 && word == word.toUpper() && word != word.toLower();
    const QString vowelSounds = spelt ? QStringLiteral("AEFHILMNORSX") : QStringLiteral("AEIOU");
    const bool an = vowelSounds.contains(word.at(0).toUpper());
    return (an ? QStringLiteral("an ") : QStringLiteral("a ")) + noun;
}

bool aborted(long code) {
    // The code may arrive as the unsigned 32-bit value or sign-extended from
    // a 32-bit result.
    constexpr long refused = 0x80000007L;
    constexpr long refusedSigned = static_cast<qint32>(0x80000007u);
    constexpr long userCancelled = 1223;
    return code == refused || code == refusedSigned || code == userCancelled;
}

bool cancelPopupWidgets() {
    if (!mainThreadRunning())
        return false;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return true;
    // Each close takes the top pop-up away; one that refuses to close ends
    // the loop instead of spinning on it.
    while (QWidget* popup = QApplication::activePopupWidget()) {
        if (!popup->close())
            return false;
        if (QApplication::activePopupWidget() == popup)
            return false;
    }
    return true;
}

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

bool splitLargePagesHandedBack(qint64 budgetNs) {
    LargePageRanges& kept = largePageRanges();
    const std::lock_guard<std::mutex> lock(kept.mutex);
#if defined(__linux__) && defined(MADV_COLD)
    QElapsedTimer took;
    took.start();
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
        first += large;
        if (first >= end)
            kept.ranges.pop_back();
        if (took.nsecsElapsed() >= budgetNs)
            return kept.ranges.empty();
    }
#endif
    // Where the kernel cannot be told, the pages stay whole until it splits them itself.
    kept.ranges.clear();
    return true;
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

QImage applyGreyTransformation(const QPixmap& pixmap) {
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // chosen: half the pixel's grey: a disabled control reads darker
            // than at rest, on light and dark faces alike, and its legend
            // keeps its contrast to the face.
            const int grey = qGray(line[x]) / 2;
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]));
        }
    }
    return image;
}

int adjustFontSizeForMac(int pointSize) {
    // chosen: the forms' point sizes are used as they stand on this platform.
    return pointSize;
}

int modifierState() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 0;
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    int bits = 0;
    if (held & Qt::ShiftModifier)
        bits |= ShiftButton;
    if (held & Qt::ControlModifier)
        bits |= ControlButton;
    if (held & Qt::AltModifier)
        bits |= AltButton;
    if (held & Qt::MetaModifier)
        bits |= MetaButton;
    return bits;
}

IConfirmUserAction::~IConfirmUserAction() = default;

} // namespace NS_Utilities

#include "platform/utilities/IdleGiveBack.h"
#include "platform/utilities/NS_Utilities.h"
#include "platform/utilities/PictureStore.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMdiSubWindow>
#include <QPixmapCache>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <iterator>

#ifdef __GLIBC__
#include <malloc.h>
#include <unistd.h>
// The C library's allocator itself, whose heap the trim hands back: where a memory checker serves
// malloc from a heap of its own, these still reach the C library's.
extern "C" void* __libc_malloc(size_t size);
extern "C" void __libc_free(void* block);
#endif

namespace NS_Utilities {

namespace {

// chosen: how often a give-back due while a nested event loop runs looks again.
constexpr int kNestedLoopPollMs = 250;

// chosen: what the heap keeps freed for the next window (setUpHeap) is not worth a trim.
constexpr qint64 kWorthATrim = 8 << 20;

// chosen: how long one turn of a trim is to keep the event loop: a third of a frame at 60 Hz, so
// that what arrives meanwhile is handled within the frame though a turn can take twice as long
// (the ranges' cost varies with their pages and the machine's load). Each turn's trim also looks
// again at every range handed back already (some 5 ms after Close All on a loaded virtual
// machine), so a shorter turn makes the give-back far longer in all.
constexpr qint64 kTurnNs = 6'000'000;
// chosen: the sizes the heap's free ranges are held with, largest first. The smallest holds every
// free range with a page to give (a range gives a page only beyond its header), and none reaches
// the size the allocator maps on its own.
constexpr size_t kHoldSizes[] = {size_t(1) << 20, size_t(1) << 16, size_t(1) << 12};
// chosen: how much of the amount kept for the next window the places of the large pictures let go
// may take: after many windows closed at once the next one reads only its own pictures, and builds
// its widgets on the smallest ranges, which keep the rest. One window's large pictures fit it (the
// Additional View's take 4.5 MB).
constexpr size_t kPicturesShareOfTheAmountKept = kFreeRangesKeptForTheNextWindow / 2;
// chosen: how many holds are made between two looks at the clock.
constexpr int kHoldsPerLook = 32;

// keptAtTheEnd: how much of the heap's free end stays.
void trimHeap(size_t keptAtTheEnd) {
#ifdef __GLIBC__
    malloc_trim(keptAtTheEnd);
#else
    (void)keptAtTheEnd;
#endif
}

std::vector<std::function<void()>>& processSteps() {
    static std::vector<std::function<void()>> steps;
    return steps;
}

void letGoOfPictures() {
    letGoOfUnusedPictures();
    // Controls keep what they cut from a picture in the pixmap cache under the picture's cache key.
    // A picture let go gets a new key when it is read again, so those entries would never be found
    // again, and the small ones, which the cache counts as costing nothing, would never leave it.
    QPixmapCache::clear();
}

// A window of its own or one in the workspace.
bool isAWindow(QObject* object) {
    if (!object->isWidgetType())
        return false;
    return static_cast<QWidget*>(object)->isWindow() || qobject_cast<QMdiSubWindow*>(object);
}

} // namespace

// The heap's free pages handed back a few ranges at a time. malloc_trim hands back every free
// range at once, with a call to the kernel for each, while it holds the heap's lock: the event
// loop that runs it waits for all of them, and so would the GUI thread's next allocation if
// another thread ran it. Here the free ranges are held first, allocated without touching their
// pages, over turns of a few milliseconds; then each turn lets go of a few of them and trims,
// and the trim finds only those to hand back (and those handed back already, which cost it
// little). What is held is the allocator's free memory only, in blocks nothing reads or writes.
class CHeapSlices {
public:
    ~CHeapSlices() { letGo(); }
    CHeapSlices() = default;
    CHeapSlices(const CHeapSlices&) = delete;
    CHeapSlices& operator=(const CHeapSlices&) = delete;

    // One turn: holds free ranges until the turn is over, or lets go of the next few held ones and
    // trims. True once everything held was let go and trimmed.
    bool turn() {
        if (m_size < std::size(kHoldSizes)) {
            hold();
            return false;
        }
        if (m_handedBack)
            return splitLargePagesHandedBack(kTurnNs);
        return giveBackSome();
    }

    // Every turn at once, the trim only once: what giveBackUnusedMemory does.
    void giveBackAll() {
        while (m_size < std::size(kHoldSizes))
            hold();
        m_batch = m_held.size();
        giveBackSome();
        while (!splitLargePagesHandedBack(kTurnNs)) {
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
    void hold() {
#ifdef __GLIBC__
        QElapsedTimer turn;
        turn.start();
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
        while (m_size < std::size(kHoldSizes)) {
            const size_t size = kHoldSizes[m_size];
            for (int i = 0; i < kHoldsPerLook; ++i) {
                void* block = size <= room ? __libc_malloc(size) : nullptr;
                if (block && reinterpret_cast<quintptr>(block) < top) {
                    m_held.push_back(block);
                    ++m_heldOfSize[m_size];
                    room -= size;
                    continue;
                }
                __libc_free(block);
                ++m_size;
                break;
            }
            if (turn.nsecsElapsed() >= kTurnNs)
                break;
        }
        if (m_size == std::size(kHoldSizes)) {
            keepForTheNextWindow();
            // Let go in the order of their addresses, so that neighbours held from one free range
            // join again as they go and are handed back in one call.
            std::sort(m_held.begin(), m_held.end());
        }
#else
        m_size = std::size(kHoldSizes);
#endif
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

    bool giveBackSome() {
        QElapsedTimer took;
        took.start();
        const size_t end = std::min(m_held.size(), m_next + m_batch);
#ifdef __GLIBC__
        for (; m_next < end; ++m_next)
            __libc_free(m_held[m_next]);
#endif
        m_next = end;
        trimHeap(m_keptAtTheEnd);
        if (m_next == m_held.size()) {
            letGo();
            // The pictures let go since have their places kept, now resident and free; another
            // give-back keeps those of the pictures let go after this one.
            forgetBlocksOfPicturesLetGo();
            // The large pages the heap was readied in, split in the turns that follow: what was
            // handed back of them is then free for the system, not only off the resident count.
            m_handedBack = true;
            return false;
        }
        // The next turn lets go of as many as fit a turn at this one's pace, at most a quarter more:
        // the ranges' cost varies with their pages.
        const qint64 ns = std::max<qint64>(took.nsecsElapsed(), 1);
        m_batch = std::clamp<size_t>(size_t(qint64(m_batch) * kTurnNs / ns), 1, m_batch + m_batch / 4 + 1);
        return false;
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
    size_t m_batch = 1;
    bool m_handedBack = false;
};

CIdleGiveBack::CIdleGiveBack(int idleMs, QObject* parent) : QObject(parent), m_idleMs(std::max(0, idleMs)) {
    m_wait.setSingleShot(true);
    connect(&m_wait, &QTimer::timeout, this, &CIdleGiveBack::waited);
    m_turn.setSingleShot(true);
    connect(&m_turn, &QTimer::timeout, this, &CIdleGiveBack::turn);
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

CIdleGiveBack::~CIdleGiveBack() {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool CIdleGiveBack::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Close:
        if (isAWindow(watched)) {
            putOff();
            arm();
        }
        break;
    case QEvent::Show:
        if ((m_wait.isActive() || underWay()) && isAWindow(watched)) {
            putOff();
            m_sinceActive.restart();
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
        if (m_wait.isActive() || underWay()) {
            putOff();
            m_sinceActive.restart();
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void CIdleGiveBack::addStep(std::function<bool()> step) {
    if (step)
        m_steps.push_back(std::move(step));
}

void CIdleGiveBack::arm() {
    m_sinceActive.restart();
    if (!m_wait.isActive())
        m_wait.start(m_idleMs);
}

void CIdleGiveBack::waited() {
    const qint64 left = m_idleMs - m_sinceActive.elapsed();
    if (left > 0) {
        m_wait.start(int(left));
        return;
    }
    // A nested event loop is a dialog the user answers or a close that waits for something: the
    // give-back waits for it to end.
    if (QThread::currentThread()->loopLevel() > 1) {
        m_wait.start(std::max(m_idleMs, kNestedLoopPollMs));
        return;
    }
    if (underWay())
        return;
    // One turn of the event loop for each step, and as many as a step or the trim asks for.
    m_todo = stepsOfAGiveBack();
    m_next = 0;
    m_stepsNs = 0;
    m_trimNs = 0;
    m_trimTurns = 0;
    m_longestTurnNs = 0;
    m_turn.start(0);
}

std::vector<std::function<bool()>> CIdleGiveBack::stepsOfAGiveBack() const {
    std::vector<std::function<bool()>> steps = m_steps;
    for (const auto& step : processSteps())
        steps.push_back([step] {
            step();
            return true;
        });
    steps.push_back([] {
        letGoOfPictures();
        return true;
    });
    return steps;
}

void CIdleGiveBack::giveBackNow() {
    // One under way is done here instead.
    m_todo.clear();
    m_next = 0;
    m_trim.reset();
    m_turn.stop();
    m_wait.stop();
    for (const auto& step : stepsOfAGiveBack())
        while (!step()) {
        }
    CHeapSlices().giveBackAll();
    m_residentAfterTrim = residentBytes();
    ++m_givenBack;
}

bool CIdleGiveBack::underWay() const {
    return m_next < m_todo.size() || m_trim;
}

void CIdleGiveBack::putOff() {
    if (!underWay())
        return;
    // Before the user's input is handled (a window it opens takes the heap's free ranges, not
    // fresh pages), what the trim holds goes back to the heap as it was; the give-back starts
    // over once the editor is left alone again.
    m_todo.clear();
    m_next = 0;
    m_trim.reset();
    m_turn.stop();
    ++m_putOff;
    arm();
}

void CIdleGiveBack::turn() {
    if (!underWay())
        return;
    if (QThread::currentThread()->loopLevel() > 1) {
        putOff();
        return;
    }
    QElapsedTimer took;
    took.start();
    const qint64 before = m_stepsNs + m_trimNs;
    if (m_next < m_todo.size()) {
        if (m_todo[m_next]())
            ++m_next;
        m_stepsNs += took.nsecsElapsed();
        // A trim costs the kernel's time for every free range of the heap: worth it only where
        // the editor holds much more than after the last one.
        if (m_next == m_todo.size() && residentBytes() - m_residentAfterTrim >= kWorthATrim)
            m_trim = std::make_unique<CHeapSlices>();
    } else {
        const bool done = m_trim->turn();
        m_trimNs += took.nsecsElapsed();
        ++m_trimTurns;
        if (done) {
            m_trim.reset();
            m_residentAfterTrim = residentBytes();
        }
    }
    m_longestTurnNs = std::max(m_longestTurnNs, m_stepsNs + m_trimNs - before);
    if (underWay()) {
        m_turn.start(0);
        return;
    }
    m_todo.clear();
    m_next = 0;
    m_lastTrimMs = double(m_trimNs) / 1e6;
    m_lastTrimTurns = m_trimTurns;
    m_lastTookMs = double(m_stepsNs + m_trimNs) / 1e6;
    m_lastLongestTurnMs = double(m_longestTurnNs) / 1e6;
    ++m_givenBack;
}

void letGoWhenGivingBack(std::function<void()> step) {
    if (step)
        processSteps().push_back(std::move(step));
}

void giveBackUnusedMemory() {
    for (const auto& step : processSteps())
        step();
    letGoOfPictures();
    CHeapSlices().giveBackAll();
}

} // namespace NS_Utilities

// The editor's resident memory as a user leaves it, and how long closing
// keeps the event loop, in the editor itself (made and started as
// host/main.cpp makes it, with every add-on and the console library of the
// build, offline):
//   idle      once the main window is painted and the event loop has turned
//             for 2 s
//   open      with every window of the Windows menu open and painted
//   closed    once they are all closed again (Close All), and the turn of
//             the event loop that closing posted has run
//   given     then once the editor, left alone, gave back what closing freed
//             (its idle give-back, after the wait a user's pause gives it)
//             and how long input arriving meanwhile waited: the longest gap
//             of a timer due every millisecond on the GUI thread, and the
//             longest wait of an event posted to it every millisecond from
//             a thread of its own, as the console's messages are
//   trimmed   then after malloc_trim(0): what the process still uses
//   cycle     after each further cycle of opening every window and closing
//             them one by one, as a user does (ZEL7A_BENCH_CYCLES of them,
//             100 unless set; ZEL7A_BENCH_CYCLE_ONLY=<entry> opens only that
//             entry); with ZEL7A_BENCH_GIVE_BACK_EACH=1 the editor is
//             then left alone until it gave back, and the memory after that,
//             the give-back's time, its longest turn and its trim's turns go
//             with each cycle ("cycle-given"), the least and most of them at
//             the end
// printed as lines for bench/first_openings.py, in kB: the whole, its
// anonymous part and its file-backed part. Each close is timed in two parts:
// the window's own teardown (closing it and deleting what closing posted for
// deletion), then what the event loop still runs before it is free again
// ("after"): the longest of each over the cycles' single closes, and Close
// All's. Then kFromTopPasses times every window is opened and the active one
// closed until none is left ("top"), so that the workspace activates another
// after each close. Of the single closes of each kind, those that kept the
// event loop longest after their teardown are named, with the window active
// after each; ZEL7A_BENCH_EACH_CLOSE=1 names every close from the top.
// Settings go to a scratch folder, never the user's.
//
// With closed, given and trimmed go what holds memory: the pictures read
// (bytes of pixels held, and of those no window holds; bound: the pictures
// of the windows open, once given back), the heap's bytes in use and free and
// how many free blocks it holds (a trim hands each one back to the kernel on
// its own), and Qt's pixmap cache (bound: its limit).
//
// ZEL7A_BENCH_HEAP_CENSUS=1 adds, at the same stages, which live blocks hold
// the heap's resident pages among freed ones: each resident page's unused
// bytes are charged to the live blocks on it, and a block is named by a word
// that points into a loaded file (its vtable, a slot's function: module and
// offset, for nm) or into a named block. ZEL7A_BENCH_HEAP_DUMP=176,48 prints
// a few such unnamed blocks of those sizes word by word. At idle and given it
// adds the census of the heap and the resident set by mapping (the heap, the
// anonymous mappings outside it, each file's pages), to tell them apart.
//
// ZEL7A_BENCH_GIVE_BACK=worker or =whole gives back otherwise, for comparison,
// with the editor's own give-back held off: after the same wait, what its
// steps let go of is let go of on the GUI thread, and then the heap is trimmed
// at once by a thread of its own (worker), or on the GUI thread (whole, as the
// editor did before its trim went in turns).
//
// ZEL7A_BENCH_STOP_AT=idle or =closed ends the process at once after that
// figure, with everything it holds still allocated: run under heaptrack, the
// two runs' allocations left at the end tell what holds the memory that
// stays once every window is closed.
#include "host/EditorHost.h"
#include "host/HostMainWindow.h"
#include "host/HostMenus.h"
#include "host/WindowManager.h"
#include "memapi/StdIMemAPI_zel7a.h"
#include "platform/hostserver/CAppServer_zel7a.h"
#include "platform/utilities/IdleGiveBack.h"
#include "platform/utilities/NS_Utilities.h"
#include "platform/utilities/PictureStore.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPixmapCache>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <thread>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define ZEL7A_BENCH_CALLGRIND
#endif

namespace {

// chosen: how long the editor idles after its first paint before the idle figure.
constexpr int kIdleMs = 2000;
// chosen: how long each window has to finish what it builds on timers in the
// first cycle, as the windows tour gives it; in the later cycles, enough for
// its first frames.
constexpr int kSettleMs = 300;
constexpr int kCycleSettleMs = 30;
// chosen: 100 cycles of every window, where flat memory over them is the goal.
constexpr int kCycles = 100;
// chosen: how long the idle give-back may take to come, beyond its own wait.
constexpr int kGiveBackPatienceMs = 30000;

// chosen: how often the input probe's timer is due and its thread posts.
constexpr int kProbeEveryMs = 1;

// How long what arrives for the GUI thread waits: a timer due every kProbeEveryMs (its longest gap
// between two runs), and events posted from a thread of its own as often (the longest time from
// posting to handling).
class CInputProbe : public QObject {
public:
    CInputProbe() {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = nowNs();
            if (m_lastTick)
                m_longestGapNs = std::max(m_longestGapNs, now - m_lastTick);
            m_lastTick = now;
        });
        m_timer.start(kProbeEveryMs);
        m_poster = std::thread([this] {
            while (!m_stop.load()) {
                QCoreApplication::postEvent(this, new Stamped(nowNs()));
                std::this_thread::sleep_for(std::chrono::milliseconds(kProbeEveryMs));
            }
        });
    }
    ~CInputProbe() override {
        stop();
        QCoreApplication::removePostedEvents(this);
    }
    CInputProbe(const CInputProbe&) = delete;
    CInputProbe& operator=(const CInputProbe&) = delete;

    void stop() {
        m_stop = true;
        if (m_poster.joinable())
            m_poster.join();
        m_timer.stop();
    }
    double longestGapMs() const { return double(m_longestGapNs) / 1e6; }
    double longestPostedMs() const { return double(m_longestPostedNs) / 1e6; }
    int handled() const { return m_handled; }

protected:
    void customEvent(QEvent* event) override {
        if (event->type() != Stamped::kType)
            return;
        m_longestPostedNs = std::max(m_longestPostedNs, nowNs() - static_cast<Stamped*>(event)->posted);
        ++m_handled;
    }

private:
    struct Stamped : QEvent {
        static constexpr QEvent::Type kType = QEvent::Type(QEvent::User + 85);
        explicit Stamped(qint64 at) : QEvent(kType), posted(at) {}
        qint64 posted;
    };
    static qint64 nowNs() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    QTimer m_timer;
    std::thread m_poster;
    std::atomic<bool> m_stop{false};
    qint64 m_lastTick = 0;
    qint64 m_longestGapNs = 0;
    qint64 m_longestPostedNs = 0;
    int m_handled = 0;
};

// The resident set and its anonymous and file-backed parts, in kB.
struct Resident {
    long total = 0;
    long anonymous = 0;
    long file = 0;
};

Resident resident() {
    QFile status(QStringLiteral("/proc/self/status"));
    Resident r;
    if (!status.open(QIODevice::ReadOnly))
        return r;
    for (const QByteArray& line : status.readAll().split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() < 2)
            continue;
        if (words[0] == "VmRSS:")
            r.total = words[1].toLong();
        else if (words[0] == "RssAnon:")
            r.anonymous = words[1].toLong();
        else if (words[0] == "RssFile:")
            r.file = words[1].toLong();
    }
    return r;
}

// The processor time the process has used, user and system, in ms.
double processorMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Turns the event loop, sleeping while it has nothing to do, for ms.
void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The entries of a menu and of its submenus.
void collectEntries(QMenu* menu, QList<QAction*>* out) {
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        if (action->menu())
            collectEntries(action->menu(), out);
        else
            out->append(action);
    }
}

// What holds memory, in kB: the pictures read, those of them no window
// holds, the heap in use and free, the pixmap cache's limit.
void printHolders(const char* what) {
    const NS_Utilities::PictureStoreSize pictures = NS_Utilities::pictureStoreSize();
    long heapUsed = 0, heapFree = 0, freeBlocks = 0;
#ifdef __GLIBC__
    const struct mallinfo2 heap = mallinfo2();
    heapUsed = long((heap.uordblks + heap.hblkhd) / 1024);
    heapFree = long(heap.fordblks / 1024);
    freeBlocks = long(heap.ordblks);
#endif
    std::printf("editor holders: %s pictures %lld unused %lld heap %ld free %ld free-blocks %ld "
                "pixmap-cache-limit %d\n",
                what, static_cast<long long>(pictures.held / 1024),
                static_cast<long long>(pictures.unused / 1024), heapUsed, heapFree, freeBlocks,
                QPixmapCache::cacheLimit());
    // Kept while their collections stay registered, pixels let go or not.
    std::printf("editor holders: %s picture resources kept %d\n", what, pictures.resources);
}

// ZEL7A_BENCH_HEAP_CENSUS=1: at closed, given and trimmed, which live blocks of the heap (the main
// arena) hold its resident pages. Each resident page's bytes that no live block uses are charged to
// the live blocks on it, by share; the blocks are named by the first of their first words that
// points into a loaded file (a vtable, a function: module and offset, for nm), else by size.
void printHeapCensus(const char* what) {
#ifdef __GLIBC__
    if (!qEnvironmentVariableIsSet("ZEL7A_BENCH_HEAP_CENSUS"))
        return;
    struct Region {
        quintptr from, to, offset;
        QByteArray file;
    };
    QList<Region> images;
    quintptr heapFrom = 0, heapTo = 0;
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 5)
            continue;
        const QList<QByteArray> range = f[0].split('-');
        const quintptr from = range[0].toULongLong(nullptr, 16), to = range[1].toULongLong(nullptr, 16);
        if (f.size() >= 6 && f[5] == "[heap]") {
            // The heap's parts told apart (by their advice, large pages or not) are listed apart.
            heapFrom = heapFrom ? std::min(heapFrom, from) : from;
            heapTo = std::max(heapTo, to);
        } else if (f.size() >= 6 && f[5].startsWith('/')) {
            images.append({from, to, quintptr(f[2].toULongLong(nullptr, 16)), f[5]});
        }
    }
    const quintptr end = quintptr(sbrk(0));
    if (!heapFrom || end <= heapFrom)
        return;
    heapTo = std::min(heapTo, end);
    const long page = sysconf(_SC_PAGESIZE);
    const size_t pages = (heapTo - heapFrom) / page;
    std::vector<unsigned char> in(pages);
    mincore(reinterpret_cast<void*>(heapFrom), pages * page, in.data());
    std::vector<long> live(pages, 0);
    struct Block {
        quintptr at;
        size_t size;
    };
    std::vector<Block> blocks;
    for (quintptr p = heapFrom; p + 16 <= heapTo;) {
        const size_t size = *reinterpret_cast<const size_t*>(p + 8) & ~size_t(7);
        if (size < 32 || size % 16 || p + size > heapTo)
            break;
        const quintptr next = p + size;
        const bool used = next + 16 <= heapTo && (*reinterpret_cast<const size_t*>(next + 8) & 1);
        if (used) {
            blocks.push_back({p, size});
            for (quintptr q = p; q < next;) {
                const size_t i = (q - heapFrom) / page;
                const quintptr pageEnd = heapFrom + (i + 1) * page;
                const quintptr stop = std::min(next, pageEnd);
                live[i] += long(stop - q);
                q = stop;
            }
        }
        p = next;
    }
    long resident = 0, liveTotal = 0, sparse = 0;
    for (size_t i = 0; i < pages; ++i) {
        if (!(in[i] & 1))
            continue;
        ++resident;
        liveTotal += live[i];
        if (live[i] < page / 4)
            ++sparse;
    }
    const auto name = [&](const Block& b) -> QByteArray {
        const auto* words = reinterpret_cast<const quintptr*>(b.at + 16);
        const size_t n = std::min<size_t>(4, (b.size - 16) / sizeof(quintptr));
        for (size_t k = 0; k < n; ++k)
            for (const Region& r : images)
                if (words[k] >= r.from && words[k] < r.to)
                    return QByteArray::number(qulonglong(k)) + " " + r.file + " 0x" +
                           QByteArray::number(qulonglong(words[k] - r.from + r.offset), 16);
        return "size " + QByteArray::number(qulonglong(b.size));
    };
    // A block named by none of its words is named by the first named block it points to.
    std::vector<QByteArray> names(blocks.size());
    for (size_t k = 0; k < blocks.size(); ++k)
        names[k] = name(blocks[k]);
    const auto blockAt = [&](quintptr address) -> long {
        auto it = std::upper_bound(blocks.begin(), blocks.end(), address,
                                   [](quintptr a, const Block& b) { return a < b.at; });
        if (it == blocks.begin())
            return -1;
        --it;
        return address >= it->at + 16 && address < it->at + it->size ? long(it - blocks.begin()) : -1;
    };
    for (int round = 0; round < 3; ++round)
        for (size_t k = 0; k < blocks.size(); ++k) {
            if (!names[k].startsWith("size "))
                continue;
            const auto* words = reinterpret_cast<const quintptr*>(blocks[k].at + 16);
            const size_t n = std::min<size_t>(8, (blocks[k].size - 16) / sizeof(quintptr));
            for (size_t w = 0; w < n; ++w) {
                const long target = blockAt(words[w]);
                if (target >= 0 && !names[size_t(target)].startsWith("size ") &&
                    (round > 0 || !names[size_t(target)].startsWith("->"))) {
                    names[k] = "-> w" + QByteArray::number(qulonglong(w)) + " " + names[k] + " to " +
                               names[size_t(target)];
                    break;
                }
            }
        }
    const QList<QByteArray> dumped = qgetenv("ZEL7A_BENCH_HEAP_DUMP").split(',');
    for (const QByteArray& size : dumped) {
        int shown = 0;
        for (size_t k = 0; k < blocks.size() && shown < 4 && !size.isEmpty(); ++k) {
            const size_t first = (blocks[k].at - heapFrom) / page;
            if (blocks[k].size != size.toULongLong() || !names[k].startsWith("size ") || !(in[first] & 1) ||
                live[first] >= page / 4 || k % 97)
                continue;
            ++shown;
            const auto* words = reinterpret_cast<const quintptr*>(blocks[k].at + 16);
            for (size_t w = 0; w < (blocks[k].size - 16) / 8; ++w) {
                const long target = blockAt(words[w]);
                std::printf("heap dump: %s w%zu %016llx %s\n", size.constData(), w, qulonglong(words[w]),
                            target >= 0
                                ? (QByteArray::number(qulonglong(blocks[size_t(target)].size)) + " " +
                                   names[size_t(target)] + " +" +
                                   QByteArray::number(qulonglong(words[w] - blocks[size_t(target)].at)))
                                      .constData()
                                : "");
            }
        }
    }
    QHash<QByteArray, QPair<double, long>> charged;
    for (size_t k = 0; k < blocks.size(); ++k) {
        const Block& b = blocks[k];
        double share = 0;
        for (quintptr q = b.at; q < b.at + b.size;) {
            const size_t i = (q - heapFrom) / page;
            const quintptr stop = std::min(b.at + b.size, heapFrom + (i + 1) * page);
            if ((in[i] & 1) && live[i] > 0)
                share += double(page - live[i]) * double(stop - q) / double(live[i]);
            q = stop;
        }
        auto& c = charged[names[k]];
        c.first += share;
        c.second += 1;
    }
    QList<QPair<double, QByteArray>> order;
    for (auto it = charged.cbegin(); it != charged.cend(); ++it)
        order.append({it.value().first, it.key()});
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::printf("heap census: %s resident %ld kB live %ld kB on pages under a quarter used %ld kB\n", what,
                resident * page / 1024, liveTotal / 1024, sparse * page / 1024);
    for (int i = 0; i < std::min<int>(60, int(order.size())); ++i)
        std::printf("heap census: %s charged %.0f kB blocks %ld %s\n", what, order[i].first / 1024,
                    charged[order[i].second].second, order[i].second.constData());
    std::fflush(stdout);
#else
    Q_UNUSED(what);
#endif
}

// ZEL7A_BENCH_HEAP_CENSUS=1: the resident set by mapping: the heap, anonymous mappings outside it
// (large blocks, thread stacks, pictures such as the window's backing store), and each file's pages.
void printMappings(const char* what) {
    if (!qEnvironmentVariableIsSet("ZEL7A_BENCH_HEAP_CENSUS"))
        return;
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return;
    QHash<QByteArray, QPair<long, long>> byName;
    QByteArray name;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() >= 5 && f[0].contains('-') && !f[0].endsWith(':')) {
            name = f.size() >= 6 ? f[5] : QByteArray("[anonymous]");
            if (name.startsWith('/') && f[1].contains('w'))
                name += " (writable)";
            byName[name].second += 1;
        } else if (f.size() >= 2 && f[0] == "Rss:") {
            byName[name].first += f[1].toLong();
        }
    }
    QList<QPair<long, QByteArray>> order;
    for (auto it = byName.cbegin(); it != byName.cend(); ++it)
        order.append({it.value().first, it.key()});
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (int i = 0; i < std::min<int>(40, int(order.size())); ++i)
        std::printf("mappings: %s %ld kB in %ld %s\n", what, order[i].first, byName[order[i].second].second,
                    order[i].second.constData());
    std::fflush(stdout);
}

// ZEL7A_BENCH_LARGE_PAGES=1 (needs the right to read /proc/kpageflags): the large pages the heap's
// resident pages lie in, all of each taken from the system though a give-back unmapped part of it,
// until the kernel splits it; and how much of them is still mapped.
void printLargePagesTaken(const char* what) {
    if (!qEnvironmentVariableIsSet("ZEL7A_BENCH_LARGE_PAGES"))
        return;
    QFile maps(QStringLiteral("/proc/self/maps"));
    QFile pagemap(QStringLiteral("/proc/self/pagemap"));
    QFile flags(QStringLiteral("/proc/kpageflags"));
    if (!maps.open(QIODevice::ReadOnly) || !pagemap.open(QIODevice::ReadOnly) ||
        !flags.open(QIODevice::ReadOnly)) {
        std::printf("editor large pages: %s not readable\n", what);
        return;
    }
    const auto page = quint64(sysconf(_SC_PAGESIZE));
    constexpr quint64 kThp = quint64(1) << 22, kPfnMask = (quint64(1) << 55) - 1, kPresent = quint64(1) << 63;
    QSet<quint64> large;
    long mapped = 0;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        if (!line.endsWith("[heap]"))
            continue;
        const QList<QByteArray> range = line.split(' ').value(0).split('-');
        const quint64 from = range.value(0).toULongLong(nullptr, 16),
                      to = range.value(1).toULongLong(nullptr, 16);
        pagemap.seek(qint64(from / page * 8));
        const QByteArray entries = pagemap.read(qint64((to - from) / page * 8));
        for (qsizetype i = 0; i + 8 <= entries.size(); i += 8) {
            quint64 entry = 0, flag = 0;
            std::memcpy(&entry, entries.constData() + i, 8);
            if (!(entry & kPresent) || !(entry & kPfnMask))
                continue;
            flags.seek(qint64((entry & kPfnMask) * 8));
            if (flags.read(reinterpret_cast<char*>(&flag), 8) != 8 || !(flag & kThp))
                continue;
            ++mapped;
            large.insert((entry & kPfnMask) / 512);
        }
    }
    std::printf("editor large pages: %s heap in %lld large pages, %lld kB taken, %ld kB of it mapped\n", what,
                static_cast<long long>(large.size()), static_cast<long long>(large.size()) * 2048,
                mapped * long(page / 1024));
}

void print(const char* what, const Resident& r) {
    std::printf("editor memory: %s %ld %ld %ld\n", what, r.total, r.anonymous, r.file);
    if (qEnvironmentVariable("ZEL7A_BENCH_STOP_AT") == QLatin1String(what)) {
        std::fflush(stdout);
        std::_Exit(0);
    }
}

// The two parts of a close, in ms: the window's own teardown, and what the
// event loop ran after it before it was free again.
struct CloseTime {
    double teardown = 0;
    double after = 0;
};

// What the event loop runs after a close's teardown; a function of its own so
// that a profiler counts it alone (valgrind --tool=callgrind
// --collect-atstart=no --toggle-collect='*runWhatTheClosePosted*'; Close All
// and each single close then leave a dump of their own, a single one named by
// the window closed and the one active after it).
[[gnu::noinline]] void runWhatTheClosePosted() {
    QCoreApplication::processEvents();
}

CloseTime timedClose(const std::function<bool()>& close) {
    QElapsedTimer clock;
    clock.start();
    if (!close())
        qFatal("a window refused to close");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CloseTime t;
    t.teardown = double(clock.nsecsElapsed()) / 1e6;
    clock.restart();
    runWhatTheClosePosted();
    t.after = double(clock.nsecsElapsed()) / 1e6;
    return t;
}

// chosen: how many of the single closes that kept the event loop longest are named.
constexpr int kSlowestNamed = 5;
// chosen: passes of opening every window and closing the active one each time.
constexpr int kFromTopPasses = 3;

struct NamedClose {
    double after = 0;
    QString closed;
    QString activated;
};

// The title a window (or its workspace frame) shows on its frame.
QString titleOf(const QWidget* window) {
    for (const QWidget* w = window; w; w = w->parentWidget()) {
        if (qobject_cast<const QMdiSubWindow*>(w))
            return w->windowTitle();
    }
    return window ? window->windowTitle() : QStringLiteral("-");
}

void keepSlowest(QList<NamedClose>* slowest, NamedClose close) {
    slowest->append(std::move(close));
    std::stable_sort(slowest->begin(), slowest->end(),
                     [](const NamedClose& a, const NamedClose& b) { return a.after > b.after; });
    if (slowest->size() > kSlowestNamed)
        slowest->removeLast();
}

// Closes one open window, timed; keeps the longest parts and the slowest closes named, and prints
// the close as the order each names it, where one is given.
void closeTimed(CEditorHost& host, QWidget* window, CloseTime* longest, QList<NamedClose>* slowest,
                const char* each = nullptr) {
    if (!window)
        return;
    const QString closed = titleOf(window);
    const CloseTime one = timedClose([&] { return host.windows()->closeWindow(window); });
    longest->teardown = std::max(longest->teardown, one.teardown);
    longest->after = std::max(longest->after, one.after);
    const QWidget* active = host.windows()->activeHolder();
    const QString activated = active ? active->windowTitle() : QStringLiteral("-");
    if (each)
        std::printf("editor close: %s each after %.1f ms closing \"%s\", then active \"%s\"\n", each,
                    one.after, qPrintable(closed), qPrintable(activated));
#ifdef ZEL7A_BENCH_CALLGRIND
    const QByteArray dump = QStringLiteral("closing %1, then active %2").arg(closed, activated).toUtf8();
    CALLGRIND_DUMP_STATS_AT(dump.constData());
#endif
    keepSlowest(slowest, {one.after, closed, activated});
}

void printCloses(const char* order, const CloseTime& longest, const QList<NamedClose>& slowest) {
    std::printf("editor close: %s longest %.1f ms, after it %.1f ms\n", order, longest.teardown,
                longest.after);
    for (const NamedClose& c : slowest)
        std::printf("editor close: %s after %.1f ms closing \"%s\", then active \"%s\"\n", order, c.after,
                    qPrintable(c.closed), qPrintable(c.activated));
}

void openEvery(const QList<QAction*>& entries, int settleMs) {
    for (QAction* entry : entries) {
        entry->trigger();
        runFor(settleMs);
    }
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return 1;
    // The port store's settings live in the user's configuration folder.
    qputenv("XDG_CONFIG_HOME", scratch.filePath(QStringLiteral("config")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    NS_Utilities::setUpHeap();
    QApplication app(argc, argv);
    CEditorHost::setUpApplication();
    CAppServer_zel7a* server = CAppServer_zel7a::Instance();
    {
        HostOptions options;
        options.settingsFile = scratch.filePath(QStringLiteral("settings.ini"));
        options.restoreWorkspace = false;
        const QByteArray otherwise = qgetenv("ZEL7A_BENCH_GIVE_BACK");
        if (!otherwise.isEmpty() && otherwise != "worker" && otherwise != "whole")
            qFatal("ZEL7A_BENCH_GIVE_BACK is worker or whole");
        const int idleGiveBackMs = options.idleGiveBackMs;
        if (!otherwise.isEmpty())
            options.idleGiveBackMs = std::numeric_limits<int>::max();
        // chosen: with a give-back after each cycle, a shorter wait for it, so that 100 cycles end
        // in minutes; what it gives back does not depend on the wait.
        if (otherwise.isEmpty() && qEnvironmentVariableIntValue("ZEL7A_BENCH_GIVE_BACK_EACH"))
            options.idleGiveBackMs = 500;
        CEditorHost host(options);
        host.start();
        // chosen: a workspace that holds the largest window whole, as the windows tour has it.
        host.mainWindow()->resize(1600, 1200);
        host.mainWindow()->show();

        QDeadlineTimer patience(60000);
        QWindow* handle = host.mainWindow()->windowHandle();
        while (!handle || !handle->isExposed()) {
            if (patience.hasExpired())
                qFatal("the main window was never shown");
            runFor(10);
            handle = host.mainWindow()->windowHandle();
        }
        runFor(kIdleMs);
        printHolders("idle");
        printHeapCensus("idle");
        printMappings("idle");
        printLargePagesTaken("idle");
        print("idle", resident());

        QMenu* windows = host.menus()->findMenu(QStringLiteral("&Windows"));
        if (!windows)
            qFatal("no Windows menu");
        QList<QAction*> entries;
        collectEntries(windows, &entries);
        openEvery(entries, kSettleMs);
        std::printf("editor memory: windows %lld\n",
                    static_cast<long long>(host.windows()->openWindows().size()));
        print("open", resident());

        // Closed as the user closes them all; what closing posts runs in the
        // next turn of the event loop, and nothing later is waited for.
        const CloseTime all = timedClose([&] { return host.windows()->closeAll(); });
        std::printf("editor close: all %.1f ms, after it %.1f ms\n", all.teardown, all.after);
#ifdef ZEL7A_BENCH_CALLGRIND
        CALLGRIND_DUMP_STATS_AT("closing all");
#endif
        const Resident closed = resident();
        printHolders("closed");
        if (auto* memory = dynamic_cast<StdIMemAPI_zel7a*>(host.memAPI()))
            std::printf(
                "editor holders: closed observers %d, of them unwatched %d, library slot objects %d\n",
                memory->observerCount(), memory->observerCount(true), memory->libraryInfoCount());
        printHeapCensus("closed");
        printLargePagesTaken("closed");
        print("closed", closed);

        // Left alone as a user who paused, until the editor gave back.
        const NS_Utilities::CIdleGiveBack* giveBack = host.idleGiveBack();
        const int givenBefore = giveBack->givenBack();
        QElapsedTimer waited;
        waited.start();
        const double cpuBefore = processorMs();
        auto probe = std::make_unique<CInputProbe>();
        if (otherwise.isEmpty()) {
            while (giveBack->givenBack() == givenBefore) {
                if (waited.hasExpired(kGiveBackPatienceMs)) {
#ifdef ZEL7A_BENCH_CALLGRIND
                    // Under the profiler, which slows every turn of the event loop, the closes are
                    // still counted; the memory figures are not the editor's anyway.
                    if (RUNNING_ON_VALGRIND) {
                        std::printf("editor give-back: none under the profiler\n");
                        break;
                    }
#endif
                    qFatal("the editor never gave back");
                }
                runFor(50);
            }
            // The processor's time over the wait is nearly all the give-back's: its figure apart
            // from the other processes of a loaded machine, which its time on the clock is not.
            std::printf("editor give-back: after %lld ms, took %.1f ms, processor %.1f ms\n",
                        static_cast<long long>(waited.elapsed()), giveBack->lastTookMs(),
                        processorMs() - cpuBefore);
            std::printf("editor give-back: trim %.1f ms in %d turns, longest turn %.1f ms\n",
                        giveBack->lastTrimMs(), giveBack->lastTrimTurns(), giveBack->lastLongestTurnMs());
        } else {
            runFor(idleGiveBackMs);
            QElapsedTimer took;
            took.start();
            if (auto* memory = dynamic_cast<StdIMemAPI_zel7a*>(host.memAPI())) {
                memory->releaseUnheldLibraryInfo();
                memory->releaseUnwatchedObservers();
            }
            NS_Utilities::letGoOfUnusedPictures();
            QPixmapCache::clear();
            std::atomic<bool> trimmed{false};
            std::thread worker;
            if (otherwise == "worker") {
                worker = std::thread([&trimmed] {
#ifdef __GLIBC__
                    malloc_trim(0);
#endif
                    trimmed = true;
                });
            } else {
#ifdef __GLIBC__
                malloc_trim(0);
#endif
                trimmed = true;
            }
            while (!trimmed.load())
                runFor(5);
            if (worker.joinable())
                worker.join();
            // What arrived during a trim on this thread is handled now.
            runFor(50);
            std::printf("editor give-back: %s trim took %.1f ms, processor %.1f ms\n", otherwise.constData(),
                        double(took.nsecsElapsed()) / 1e6, processorMs() - cpuBefore);
        }
        probe->stop();
        // Each: the longest of all, and how many events the thread posted were handled meanwhile.
        std::printf("editor give-back: input waited longest %.1f ms (timer gap %.1f ms, posted %.1f ms, "
                    "%d posted handled)\n",
                    std::max(probe->longestGapMs() - kProbeEveryMs, probe->longestPostedMs()),
                    probe->longestGapMs(), probe->longestPostedMs(), probe->handled());
        probe.reset();
        printHolders("given");
        if (auto* memory = dynamic_cast<StdIMemAPI_zel7a*>(host.memAPI()))
            std::printf("editor holders: given observers %d, of them unwatched %d, library slot objects %d\n",
                        memory->observerCount(), memory->observerCount(true), memory->libraryInfoCount());
        printHeapCensus("given");
        printMappings("given");
        printLargePagesTaken("given");
        print("given", resident());
#ifdef __GLIBC__
        malloc_trim(0);
#endif
        printHolders("trimmed");
        printHeapCensus("trimmed");
        print("trimmed", resident());
        std::fflush(stdout);

        const int cycles = qEnvironmentVariableIsSet("ZEL7A_BENCH_CYCLES")
                               ? qEnvironmentVariableIntValue("ZEL7A_BENCH_CYCLES")
                               : kCycles;
        CloseTime longest;
        QList<NamedClose> slowest;
        // Flat over the cycles is what counts: the first close came before any give-back, with the
        // heap's end still readied for the windows of the first opening, so it is shown apart.
        long least = std::numeric_limits<long>::max(), most = std::numeric_limits<long>::min();
        Resident last = closed;
        const bool giveBackEach =
            otherwise.isEmpty() && qEnvironmentVariableIntValue("ZEL7A_BENCH_GIVE_BACK_EACH");
        double longestTook = 0, longestTurn = 0, mostTrimTurns = 0;
        Resident firstGiven{}, lastGiven{};
        // ZEL7A_BENCH_CYCLE_ONLY names the one entry the cycles open (its text), for a close that
        // frees less than Close All.
        QList<QAction*> cycled = entries;
        if (const QString only = qEnvironmentVariable("ZEL7A_BENCH_CYCLE_ONLY"); !only.isEmpty())
            cycled.removeIf([&](const QAction* entry) { return entry->text() != only; });
        for (int cycle = 1; cycle <= cycles; ++cycle) {
            openEvery(cycled, kCycleSettleMs);
            QList<QPointer<QWidget>> order;
            for (const CWindowManager::OpenWindow& w : host.windows()->openWindows())
                order.append(w.widget);
            for (const QPointer<QWidget>& w : std::as_const(order))
                closeTimed(host, w, &longest, &slowest);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
            last = resident();
            least = std::min(least, last.total);
            most = std::max(most, last.total);
            std::printf("editor memory: cycle %d %ld %ld %ld\n", cycle, last.total, last.anonymous,
                        last.file);
            if (giveBackEach) {
                const int before = giveBack->givenBack();
                QElapsedTimer left;
                left.start();
                while (giveBack->givenBack() == before) {
                    if (left.hasExpired(kGiveBackPatienceMs))
                        qFatal("the editor never gave back");
                    runFor(20);
                }
                const Resident given = resident();
                if (cycle == 1 || cycle == cycles) {
                    printMappings(cycle == 1 ? "cycle-given-first" : "cycle-given-last");
                    printHeapCensus(cycle == 1 ? "cycle-given-first" : "cycle-given-last");
                }
                if (cycle == 1)
                    firstGiven = given;
                lastGiven = given;
                longestTook = std::max(longestTook, giveBack->lastTookMs());
                longestTurn = std::max(longestTurn, giveBack->lastLongestTurnMs());
                mostTrimTurns = std::max(mostTrimTurns, double(giveBack->lastTrimTurns()));
                long heapUsed = 0, heapFree = 0, freeBlocks = 0;
#ifdef __GLIBC__
                const struct mallinfo2 heap = mallinfo2();
                heapUsed = long(heap.uordblks / 1024);
                heapFree = long(heap.fordblks / 1024);
                freeBlocks = long(heap.ordblks);
#endif
                std::printf("editor memory: cycle-given %d %ld kB, took %.1f ms, longest turn %.2f ms, "
                            "trim %.1f ms in %d turns; heap %ld kB, free %ld kB in %ld blocks\n",
                            cycle, given.total, giveBack->lastTookMs(), giveBack->lastLongestTurnMs(),
                            giveBack->lastTrimMs(), giveBack->lastTrimTurns(), heapUsed, heapFree,
                            freeBlocks);
            }
            std::fflush(stdout);
        }
        if (giveBackEach && cycles > 0)
            std::printf("editor memory: given over %d cycles %+ld kB from the first, longest give-back "
                        "%.1f ms, longest turn %.2f ms, most trim turns %.0f\n",
                        cycles, lastGiven.total - firstGiven.total, longestTook, longestTurn, mostTrimTurns);
        if (cycles > 0) {
            printCloses("one", longest, slowest);
            printLargePagesTaken("cycled");
            print("cycled", last);
            std::printf("editor memory: after %d cycles %+ld kB against the first close, range over the "
                        "cycles %ld kB\n",
                        cycles, last.total - closed.total, most - least);
        }
        // As a user closes what is in front: the active window each time, so that the workspace
        // activates the next after every close.
        CloseTime fromTop;
        QList<NamedClose> slowestFromTop;
        const char* each = qEnvironmentVariableIntValue("ZEL7A_BENCH_EACH_CLOSE") ? "top" : nullptr;
        for (int pass = 0; cycles > 0 && pass < kFromTopPasses; ++pass) {
            openEvery(entries, kCycleSettleMs);
            while (QWidget* active = host.windows()->activeHolder())
                closeTimed(host, active, &fromTop, &slowestFromTop, each);
            // What the workspace did not hold, in the order it was opened.
            for (const CWindowManager::OpenWindow& w : host.windows()->openWindows())
                closeTimed(host, w.widget, &fromTop, &slowestFromTop, each);
        }
        if (cycles > 0)
            printCloses("top", fromTop, slowestFromTop);
        std::fflush(stdout);
        host.shutdown();
    }
    server->release();
    return 0;
}

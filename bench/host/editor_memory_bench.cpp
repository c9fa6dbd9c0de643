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
//   trimmed   then after malloc_trim(0): what the process still uses
//   cycle     after each further cycle of opening every window and closing
//             them one by one, as a user does (ZEL7A_BENCH_CYCLES of them,
//             100 unless set)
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
// of the windows open, once given back), the heap's bytes in use and free,
// and Qt's pixmap cache (bound: its limit).
//
// ZEL7A_BENCH_STOP_AT=idle or =closed ends the process at once after that
// figure, with everything it holds still allocated: run under heaptrack, the
// two runs' allocations left at the end tell what holds the memory that
// stays once every window is closed.
#include "host/EditorHost.h"
#include "host/HostMainWindow.h"
#include "host/HostMenus.h"
#include "host/WindowManager.h"
#include "platform/hostserver/CAppServer_zel7a.h"
#include "platform/utilities/IdleGiveBack.h"
#include "platform/utilities/NS_Utilities.h"
#include "platform/utilities/PictureStore.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPixmapCache>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/resource.h>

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
    long heapUsed = 0, heapFree = 0;
#ifdef __GLIBC__
    const struct mallinfo2 heap = mallinfo2();
    heapUsed = long((heap.uordblks + heap.hblkhd) / 1024);
    heapFree = long(heap.fordblks / 1024);
#endif
    std::printf("editor holders: %s pictures %lld unused %lld heap %ld free %ld pixmap-cache-limit %d\n",
                what, static_cast<long long>(pictures.held / 1024),
                static_cast<long long>(pictures.unused / 1024), heapUsed, heapFree,
                QPixmapCache::cacheLimit());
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
// --collect-atstart=no --toggle-collect='*runWhatTheClosePosted*'; each single
// close then leaves a dump of its own, named by the window closed and the one
// active after it).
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
        const Resident closed = resident();
        printHolders("closed");
        print("closed", closed);

        // Left alone as a user who paused, until the editor gave back.
        const NS_Utilities::CIdleGiveBack* giveBack = host.idleGiveBack();
        const int givenBefore = giveBack->givenBack();
        QElapsedTimer waited;
        waited.start();
        const double cpuBefore = processorMs();
        while (giveBack->givenBack() == givenBefore) {
            if (waited.hasExpired(kGiveBackPatienceMs))
                qFatal("the editor never gave back");
            runFor(50);
        }
        // The processor's time over the wait is nearly all the give-back's: its figure apart
        // from the other processes of a loaded machine, which its time on the clock is not.
        std::printf("editor give-back: after %lld ms, took %.1f ms, processor %.1f ms\n",
                    static_cast<long long>(waited.elapsed()), giveBack->lastTookMs(),
                    processorMs() - cpuBefore);
        printHolders("given");
        print("given", resident());
#ifdef __GLIBC__
        malloc_trim(0);
#endif
        printHolders("trimmed");
        print("trimmed", resident());
        std::fflush(stdout);

        const int cycles = qEnvironmentVariableIsSet("ZEL7A_BENCH_CYCLES")
                               ? qEnvironmentVariableIntValue("ZEL7A_BENCH_CYCLES")
                               : kCycles;
        CloseTime longest;
        QList<NamedClose> slowest;
        long least = closed.total, most = closed.total;
        Resident last = closed;
        for (int cycle = 1; cycle <= cycles; ++cycle) {
            openEvery(entries, kCycleSettleMs);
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
            std::fflush(stdout);
        }
        if (cycles > 0) {
            printCloses("one", longest, slowest);
            print("cycled", last);
            std::printf("editor memory: after %d cycles %+ld kB, range %ld kB\n", cycles,
                        last.total - closed.total, most - least);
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

// The editor's resident memory as a user leaves it, in the editor itself
// (made and started as host/main.cpp makes it, with every add-on and the
// console library of the build, offline):
//   idle      once the main window is painted and the event loop has turned
//             for 2 s
//   open      with every window of the Windows menu open and painted
//   closed    once they are all closed again, and the turn of the event
//             loop that closing posted has run
//   trimmed   then after malloc_trim(0): what the process still uses
// printed as lines for bench/first_openings.py, in kB: the whole, its
// anonymous part and its file-backed part. Settings go to a scratch folder,
// never the user's.
#include "host/EditorHost.h"
#include "host/HostMainWindow.h"
#include "host/HostMenus.h"
#include "host/WindowManager.h"
#include "platform/hostserver/CAppServer_zel7a.h"
#include "platform/utilities/NS_Utilities.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <cstdio>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// chosen: how long the editor idles after its first paint before the idle figure.
constexpr int kIdleMs = 2000;
// chosen: how long each window has to finish what it builds on timers (the
// effect rack rebuilds for its rack), as the windows tour gives it.
constexpr int kSettleMs = 300;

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

void print(const char* what, const Resident& r) {
    std::printf("editor memory: %s %ld %ld %ld\n", what, r.total, r.anonymous, r.file);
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
        for (QAction* entry : entries) {
            entry->trigger();
            runFor(kSettleMs);
        }
        std::printf("editor memory: windows %lld\n",
                    static_cast<long long>(host.windows()->openWindows().size()));
        print("open", resident());

        // Closed as the user closes them; what closing posts runs in the
        // next turn of the event loop, and nothing later is waited for.
        QElapsedTimer clock;
        clock.start();
        if (!host.windows()->closeAll())
            qFatal("a window refused to close");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        std::printf("editor memory: closing took %lld ms\n", static_cast<long long>(clock.elapsed()));
        print("closed", resident());
#ifdef __GLIBC__
        malloc_trim(0);
#endif
        print("trimmed", resident());
        std::fflush(stdout);
        host.shutdown();
    }
    server->release();
    return 0;
}

// The editor under X: Xlib, which Qt sends a few requests through (the windows' titles), keeps a
// record of each until it reads the server's answer, and Qt reads the connection through xcb. The
// idle give-back has Xlib read up to the server's answers, so that the records of a session's
// closes do not pile up among the freed pages.
#include "HostTestSupport.h"

#include "host/HostMainWindow.h"
#include "host/WindowManager.h"
#include "platform/utilities/IdleGiveBack.h"
#include "tests/support/EventLoopWait.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWindow>

#include <X11/Xlib.h>

namespace {

Display* xlibDisplay() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

// Whether Xlib has read the server's answers up to the last request sent before now.
bool xlibReadUpTo(Display* display, unsigned long request) {
    return XLastKnownRequestProcessed(display) >= request;
}

TEST(XlibRequests, TheIdleGiveBackLeavesXlibNoRequestUnread) {
    Display* display = xlibDisplay();
    ASSERT_NE(display, nullptr) << "runs on Qt's X platform";
    AddOnFolder folder;
    folder.scopeSettings();
    HostOptions options = folder.options(false);
    options.idleGiveBackMs = 200;
    CEditorHost host(options);
    host.start();
    host.mainWindow()->resize(800, 600);
    host.mainWindow()->show();
    ASSERT_TRUE(test_support::processUntil(
        [&] { return host.mainWindow()->windowHandle() && host.mainWindow()->windowHandle()->isExposed(); }));
    const NS_Utilities::CIdleGiveBack& giveBack = *host.idleGiveBack();

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Windows opened and closed as a user does: each close sets the main window's title,
        // through Xlib too.
        for (int i = 0; i < 5; ++i) {
            QPointer<QMdiSubWindow> frame =
                host.windows()->place(new QLabel(QStringLiteral("A window")), QStringLiteral("A window"));
            ASSERT_TRUE(frame);
            QCoreApplication::processEvents();
            ASSERT_TRUE(frame->close());
            ASSERT_TRUE(test_support::processUntil([&] { return frame.isNull(); }));
        }
        const int givenBefore = giveBack.givenBack();
        const unsigned long sent = NextRequest(display) - 1;
        EXPECT_FALSE(xlibReadUpTo(display, sent)) << "Xlib answers nothing of its own accord";
        ASSERT_TRUE(test_support::processUntil([&] { return giveBack.givenBack() > givenBefore; }, 20000));
        EXPECT_TRUE(xlibReadUpTo(display, sent));
    }
}

} // namespace

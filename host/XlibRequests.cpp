#include "host/XlibRequests.h"

#include <QGuiApplication>

// Xlib's header defines names (None, Bool, Status, ...) that would collide with other files of a
// unity batch: this file is built on its own.
#include <X11/Xlib.h>

namespace NSXlibRequests {
namespace {

Display* xlibDisplay() {
    auto* app = qGuiApp;
    if (!app)
        return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

} // namespace

bool readWhatXlibAwaits() {
    Display* display = xlibDisplay();
    if (!display)
        return false;
    // Nothing queued is dropped: Qt, not Xlib, reads the events.
    XSync(display, False);
    return true;
}

} // namespace NSXlibRequests

// Opening the main effect rack window as the host does: made by the add-on,
// bound to the console link's memory API (offline, on the real map), built
// for its rack and type and shown in the workspace, beside its plain
// reference in the same run (bench/WindowBench.h). The rack's wait for a
// burst of console changes keeps the editor's own value: an opening that
// waited for it would be timed with it. Goal: within 2x its reference and
// under 50 ms reopened; its finished frame under 100 ms at the first opening.
#include "bench/AddOnBench.h"
#include "bench/WindowBench.h"

namespace {

constexpr int kMainWindow = 9;

// What the host does, then until the window is built for its rack.
std::unique_ptr<QWidget> openRack() {
    return window_bench::openLinked<window_bench::AppServer>(
        kMainWindow, [](const QWidget& window) { return window.property("rebuildCount").toInt() >= 1; });
}

const window_bench::Registration rack("EffectWindow", window_bench::single(openRack), {},
                                      window_bench::prepareLinked<window_bench::AppServer>);

} // namespace

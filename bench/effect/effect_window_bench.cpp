// Opening the main effect rack window as the host does: made by the add-on,
// bound to the console link's memory API (offline, on the real map), rebuilt
// for its rack and type and painted once, beside its plain reference in the
// same run (bench/WindowBench.h). Goal: within 3x its reference and under
// 50 ms.
#include "bench/AddOnBench.h"
#include "bench/WindowBench.h"
#include "widgets/controls/ControlsCommon.h"

namespace {

constexpr int kMainWindow = 9;

// The rebuild runs as soon as the event loop turns: its timer is not what is measured.
struct RebuildAtOnce {
    RebuildAtOnce() {
        TimingPolicy now = NSControls::timing();
        now.effectRebuildMs = 0;
        NSControls::setTiming(now);
    }
};

// What the host does, then the first rebuild.
std::unique_ptr<QWidget> openRack() {
    return window_bench::openLinked<window_bench::AppServer, RebuildAtOnce>(
        kMainWindow, [](const QWidget& window) { return window.property("rebuildCount").toInt() >= 1; });
}

const window_bench::Registration rack("EffectWindow", window_bench::single(openRack), {},
                                      window_bench::prepareLinked<window_bench::AppServer, RebuildAtOnce>);

} // namespace

// Opening windows of one add-on (the add-on and the windows are the
// binary's; bench/CMakeLists.txt, zel7a_addon_window_bench) as the host opens
// them: the add-on from its factory, in the host's loader beside every other
// add-on, each window opened by the host's window manager as its menu entry
// opens it (the heap readied, made with CreateWindow, bound with SetMemAPI to
// the console link's memory API over the real map), and painted once; beside their plain reference in the
// same run (bench/WindowBench.h). Goal: within 2x the reference and under 50 ms.
#include "bench/AddOnBench.h"
#include "bench/WindowBench.h"

#ifdef ZEL7A_BENCH_MIXERSETUP
#include "addons/mixerSetup/MixerSetupAddOn.h"
#include <QLayout>
#endif

namespace {

#ifdef ZEL7A_BENCH_RACK_EFFECT
// An effect editor is opened on rack 1 holding its effect, the one named
// ZEL7A_BENCH_RACK_EFFECT.
struct RackHoldsEffect {
    RackHoldsEffect() {
        const int type = window_bench::memAPI().MAPI_extension(nullptr)->MAPI_effectTypeFromName(
            ZEL7A_BENCH_RACK_EFFECT, nullptr, nullptr);
        if (type < 0)
            qFatal("no effect type %s", ZEL7A_BENCH_RACK_EFFECT);
        window_bench::rackOneHolds(type);
    }
};
#define ZEL7A_BENCH_BEFORE RackHoldsEffect
#else
#define ZEL7A_BENCH_BEFORE
#endif

std::vector<std::unique_ptr<QWidget>> openWindows() {
    std::vector<std::unique_ptr<QWidget>> windows;
    for (int index : {ZEL7A_BENCH_WINDOWS}) {
        windows.push_back(window_bench::openLinked<ZEL7A_BENCH_BEFORE>(index));
#ifdef ZEL7A_BENCH_MIXERSETUP
        // What RunModal does before the dialog shows: read the fields, lay out.
        auto& dialog = dynamic_cast<MixerSetupIEditorExtensions&>(*windows.back());
        dialog.doRecalc_ui(false);
        dialog.layout()->activate();
        dialog.resize(dialog.sizeHint());
#endif
    }
    return windows;
}

#ifdef ZEL7A_BENCH_MIXERSETUP
// The dialog's titled button rows are group boxes that add no painting.
const bool titledRowsDrawAsGroupBoxes = (window_bench::drawsAsItsBase("TitledButtonGroup"), true);
#endif

const window_bench::Registration registration(ZEL7A_BENCH_NAME, openWindows, {},
                                              window_bench::prepareLinked<ZEL7A_BENCH_BEFORE>);

} // namespace

// Opening the selected-channel main view as the host does: made by the
// add-on, bound to the console link's memory API (offline, on the real map),
// its channel applied (with any change it posted meanwhile) and painted
// once, beside its plain reference in the same run (bench/WindowBench.h).
// Goal: within 2x its reference and under 50 ms. Besides, the window
// following the console's channel selection from 0 to 70 and back.
#include "bench/AddOnBench.h"
#include "bench/WindowBench.h"

#include <QCoreApplication>

namespace {

// Moves the window to channel and waits for the posted re-targeting.
void moveTo(QWidget& window, int channel) {
    window.setProperty("channel", channel);
    while (window.property("appliedChannel").toInt() != channel ||
           window.property("pendingChannelChanges").toInt() != 0)
        QCoreApplication::processEvents();
}

// What the host does, and any channel change the window posts as it opens.
std::unique_ptr<QWidget> openMainView() {
    return window_bench::openLinked<window_bench::AppServer>(
        1, [](const QWidget& window) { return window.property("pendingChannelChanges").toInt() == 0; });
}

const window_bench::Registration mainView("SelectedChannelWindow", window_bench::single(openMainView), {},
                                          window_bench::prepareLinked<window_bench::AppServer>);

void BM_ChannelChangesZeroSeventyZero(benchmark::State& state) {
    std::unique_ptr<QWidget> window = openMainView();
    moveTo(*window, 0);
    for (auto _ : state) {
        for (int channel : {70, 0}) {
            moveTo(*window, channel);
            window_bench::paintOnce(*window);
        }
    }
}
BENCHMARK(BM_ChannelChangesZeroSeventyZero)->Unit(benchmark::kMillisecond);

void BM_BindChildProxiesAloneZeroSeventyZero(benchmark::State& state) {
    std::unique_ptr<QWidget> window = openMainView();
    moveTo(*window, 0);
    for (auto _ : state)
        for (int channel : {70, 0})
            benchmark::DoNotOptimize(window_bench::memAPI().MAPI_bindChildProxies(window.get(), channel));
}
BENCHMARK(BM_BindChildProxiesAloneZeroSeventyZero)->Unit(benchmark::kMillisecond);

} // namespace

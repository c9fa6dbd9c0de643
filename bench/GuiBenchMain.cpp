// The entry of the benchmarks that need a running application with widgets
// (memory APIs post their work to the GUI thread). Without a display they
// draw offscreen. The fonts are those the editor uses.
#include "bench/WindowBench.h"
#include "host/FontSubstitution.h"
#include "platform/utilities/NS_Utilities.h"

#include <QApplication>
#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    // The heap as the editor sets it up (host/main.cpp).
    NS_Utilities::setUpHeap();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    NSHostFonts::installFontSubstitutions();
    if (const int sample = window_bench::runFreshProcessSample(argc, argv); sample >= 0)
        return sample;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

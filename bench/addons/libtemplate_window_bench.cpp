// Opening the input-channel library window as the host does (CreateWindow,
// SetMemAPI) and its first paint: the file pane's 200 rows and the console
// pane's 199, bound to the console link's memory API made as the host makes
// it (offline, on the real map). Its reference in the same run is the
// window's plain reference (bench/WindowBench.h) in which each pane is a
// plain QTreeWidget holding the same texts; the ratio is what the rows, their
// cells and the window's controls cost.
// Goal: within 2x its reference and under 50 ms.
#include "bench/AddOnBench.h"
#include "bench/addons/PlainLists.h"

namespace {

constexpr int kInputChannelWindow = 4;

std::unique_ptr<QWidget> openInputChannelWindow() {
    return window_bench::openLinked(kInputChannelWindow);
}

const window_bench::Registration inputChannel("InputChannelLibrary",
                                              window_bench::single(openInputChannelWindow),
                                              window_bench::plainTreeFor, window_bench::prepareLinked<>);

} // namespace

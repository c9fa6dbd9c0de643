// What the window benchmarks share. A window is opened as the host opens it:
// made, bound to a memory API and painted once; closing it is not timed.
//
// Its reference in the same run is a plain Qt window of as many children,
// laid out the same (the same parents, places, sizes and visibility), each a
// stock QLabel showing the picture its widget draws of itself. Making and
// painting that takes what any window of those pictures takes; what the
// window takes beyond it is what its controls, their binding and their own
// drawing cost.
//
// A stock Qt control of the window (a scroll bar, a push, radio or check
// button, a combo box, a line edit, a spin box, a progress bar, a group box)
// stands in the reference as a stock control of its class in the same state,
// as a plain Qt window of those controls would hold it: it draws the same
// picture the same way (the style's gradients and frames, with the raster
// engine's own costs). A group box's children follow it as usual. With
// ZEL7A_BENCH_STOCK_AS_PICTURES=1 these controls stand as pictures too, as
// every widget did before.
#pragma once

#include <QPixmap>
#include <QRect>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace window_bench {

// Paints the window once, as the screen would get it the first time.
void paintOnce(QWidget& window);

// Deletes the windows and runs what deleting them leaves for the event loop,
// outside the timing. name: what the windows are, for ZEL7A_BENCH_PICTURES
// (WindowBench.cpp).
void closeUntimed(benchmark::State& state, std::vector<std::unique_ptr<QWidget>>& windows,
                  const std::string& name = {});

// Makes the plain stand-in of one widget under a parent.
using MakeWidget = std::function<QWidget*(QWidget* parent)>;

// Classes of the window's own that draw exactly as the stock control they
// derive from (they add no painting): in the reference they stand as that
// control. Called before the benchmarks run.
void drawsAsItsBase(const char* className);
// For a widget of the window, a plain Qt widget that stands in for it and its
// children (a plain tree holding a list's texts), or none: then its picture
// stands in for it and its children get their own.
using Substitute = std::function<MakeWidget(QWidget& widget)>;

class PlainReference {
public:
    // Takes the layout and the pictures of an opened window.
    explicit PlainReference(QWidget& window, const Substitute& substitute = {});
    // The plain window, not yet painted.
    std::unique_ptr<QWidget> make() const;
    // Child widgets, as findChildren counts them.
    int widgets() const { return int(m_nodes.size()) - 1; }

private:
    struct Node {
        int parent; // index of the parent node; -1 for the window
        QRect geometry;
        bool hidden;
        QPixmap picture;
        MakeWidget make; // a stand-in instead of the picture
    };
    // A stock control's stand-in; children: whether the widget's children
    // are taken after it (else the stand-in holds what the control holds).
    struct StandIn {
        MakeWidget make;
        bool children = false;
    };
    static StandIn stockStandIn(QWidget& widget);
    void take(QWidget& widget, int parent, const Substitute& substitute);
    void takeChildren(QWidget& widget, int index, const Substitute& substitute);

    std::vector<Node> m_nodes; // each node after its parent
};

// Opens one or more windows (made and bound, ready for their first paint).
using Opener = std::function<std::vector<std::unique_ptr<QWidget>>()>;

// Per iteration: opens the windows, paints each once and closes them untimed.
// key names the windows (see ZEL7A_BENCH_PICTURES in WindowBench.cpp).
void runWindows(benchmark::State& state, const std::string& key, const Opener& open);
// The plain reference of the windows open opens (taken once per key,
// untimed, from windows it opens), made and painted per iteration the same
// way.
void runReference(benchmark::State& state, const std::string& key, const Opener& open,
                  const Substitute& substitute = {});

// One window of an opener.
template <class Make> Opener single(Make make) {
    return [make] {
        std::vector<std::unique_ptr<QWidget>> windows;
        windows.emplace_back(make());
        return windows;
    };
}

// Registers "BM_Open<name>" and its reference "BM_Plain<name>" (milliseconds).
void registerWindow(const char* name, Opener open, Substitute substitute = {});

// Registers as the binary starts: a namespace-scope
//   const window_bench::Registration wordClock("WordClock", window_bench::single(openWordClock));
struct Registration {
    Registration(const char* name, Opener open, Substitute substitute = {}) {
        registerWindow(name, std::move(open), std::move(substitute));
    }
};

} // namespace window_bench

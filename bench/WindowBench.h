// What the window benchmarks share. A window is opened as the host opens it:
// made, bound to a memory API, framed and shown in the workspace of the
// host's main window by the host's own window manager (CWindowManager::place)
// and painted once; closing it, through its frame as the user closes it, is
// not timed.
//
// Its reference in the same run is a plain Qt window of as many children,
// laid out the same (the same parents, places, sizes and visibility), each a
// stock QLabel showing the picture its widget draws of itself, framed and
// shown the same way under the title the window's frame has. Making and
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

#include <QDataStream>
#include <QPixmap>
#include <QRect>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace window_bench {

// Paints the window once, as the screen would get it the first time.
void paintOnce(QWidget& window);

// Closes the windows as the editor closes them (a window shown in the
// workspace through its frame, which asks it and goes with it; one never
// shown is deleted) and runs what closing them leaves for the event loop.
void closeWindows(std::vector<std::unique_ptr<QWidget>>& windows);
// The same outside the timing. name: what the windows are, for
// ZEL7A_BENCH_PICTURES (WindowBench.cpp).
void closeUntimed(benchmark::State& state, std::vector<std::unique_ptr<QWidget>>& windows,
                  const std::string& name = {});

// How the host titles the frame of a window it opened: its entry's title,
// where the window has no caption of its own, or always.
struct FrameTitle {
    QString title;
    bool always = false;
};
// The titles of the binary's windows as the host that opened them gives them
// (HostWindows: its window manager's); without one, or for a window it did not
// open, a frame shows its window's caption. Empty: none.
void setFrameTitles(std::function<FrameTitle(const QWidget&)> titleOf);

// Classes of the window's own that draw exactly as the stock control they
// derive from (they add no painting): in the reference they stand as that
// control. Called before the benchmarks run.
void drawsAsItsBase(const char* className);

// A plain Qt widget standing in for a widget of the window in its reference,
// as data (so that a reference can be written to a file and made again in a
// fresh process): kind names a maker registered with registerStandIn, state
// what the maker needs. children: whether the widget's children are taken
// after it (else the stand-in holds what the widget holds).
struct StandIn {
    QString kind; // empty: none
    QVariantMap state;
    bool children = false;
};
using MakeStandIn = QWidget* (*)(QWidget* parent, const QVariantMap& state);
// Registers a maker before the benchmarks run; the stock controls' makers are
// registered already.
void registerStandIn(const QString& kind, MakeStandIn make);

// A plain QTreeWidget under the column titles headers, a row of texts per row.
StandIn plainTree(const QStringList& headers, const QList<QStringList>& rows);

// For a widget of the window, a stand-in for it and its children (a plain
// tree holding a list's texts), or none: then its picture stands in for it
// and its children get their own.
using Substitute = std::function<StandIn(QWidget& widget)>;

class PlainReference {
public:
    // Takes the layout and the pictures of an opened window.
    explicit PlainReference(QWidget& window, const Substitute& substitute = {});
    // What save wrote: the layout, each picture named, for make to load by
    // that name (NS_Utilities::loadPixmap) as the editor loads its own.
    explicit PlainReference(QDataStream& in);
    // Writes the layout, and each picture to pictures as a file in the form
    // the editor keeps its pictures in, named after prefix.
    void save(QDataStream& out, const QString& pictures, const QString& prefix) const;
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
        QString pictureName; // read from a file: the picture is loaded by this name
        StandIn standIn;     // instead of the picture
    };
    static StandIn stockStandIn(QWidget& widget);
    void take(QWidget& widget, int parent, const Substitute& substitute);
    void takeChildren(QWidget& widget, int index, const Substitute& substitute);

    std::vector<Node> m_nodes; // each node after its parent
    // What the window's frame shows: the plain window takes it as its caption, so that its frame
    // is titled alike.
    QString m_title;
};

// Opens one or more windows (made and bound, ready for their first paint).
using Opener = std::function<std::vector<std::unique_ptr<QWidget>>()>;
// What the editor has made before a user can open the window (the memory API,
// the add-on): done before the clock starts in a fresh process.
using Prepare = std::function<void()>;

// Per iteration: opens the windows, paints each once and closes them untimed.
// key names the windows (see ZEL7A_BENCH_PICTURES in WindowBench.cpp).
void runWindows(benchmark::State& state, const std::string& key, const Opener& open);
// What a user did earlier in the process, untimed: the windows open opens, shown in the workspace,
// painted and closed, as runWindows's own first opening.
void openedAndClosed(const Opener& open);
// The plain reference of the windows open opens (taken once per key,
// untimed, from windows it opens), made and painted per iteration the same
// way.
void runReference(benchmark::State& state, const std::string& key, const Opener& open,
                  const Substitute& substitute = {});

// The give-back runWindows's reopening after the idle give-back ("given_back") follows: the
// host's own once the binary holds the host's windows (HostWindows), else giveBackUnusedMemory.
// Empty: giveBackUnusedMemory again.
void setGiveBack(std::function<void()> giveBack);

// One window of an opener.
template <class Make> Opener single(Make make) {
    return [make] {
        std::vector<std::unique_ptr<QWidget>> windows;
        windows.emplace_back(make());
        return windows;
    };
}

// Registers, in milliseconds:
// - "BM_Open<name>": the windows opened again in a process that opened them
//   before, beside "BM_Plain<name>", their plain reference made again;
// - "BM_FirstOpen<name>": their first opening in a fresh process, as a user
//   meets it who opens it at once after the editor's main window has been
//   painted the first time (the memory API and every add-on made, as the
//   editor makes them before), waiting for nothing the editor goes on doing:
//   opened, bound, shown and painted; each sample a process of its own. Its
//   counter "again" is the second opening in the same process, the same way.
//   Beside it "BM_FirstOpenWaited<name>", the same for a user who waited 1 s
//   (the event loop turning), and "BM_FirstPlain<name>",
//   the reference's first making at once in such a process, its pictures
//   loaded inside the clock the way the editor loads its own.
void registerWindow(const char* name, Opener open, Substitute substitute = {}, Prepare prepare = {});

// Registers as the binary starts: a namespace-scope
//   const window_bench::Registration wordClock("WordClock", window_bench::single(openWordClock));
struct Registration {
    Registration(const char* name, Opener open, Substitute substitute = {}, Prepare prepare = {}) {
        registerWindow(name, std::move(open), std::move(substitute), std::move(prepare));
    }
};

// In a process started by a first-opening benchmark, runs its one sample and
// returns the exit status; otherwise returns -1 and does nothing.
int runFreshProcessSample(int argc, char** argv);

} // namespace window_bench

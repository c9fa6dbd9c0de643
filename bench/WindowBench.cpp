#include "bench/WindowBench.h"

#include <QCoreApplication>
#include <QLabel>
#include <map>
#include <set>
#include <string>

namespace window_bench {

void paintOnce(QWidget& window) {
    QPixmap target(window.size());
    window.render(&target);
    benchmark::DoNotOptimize(target.cacheKey());
}

namespace {

// With ZEL7A_BENCH_PICTURES naming a folder, the first picture of each window
// and of its reference is kept there, to compare the two by eye.
void keepPicture(const std::string& name, std::vector<std::unique_ptr<QWidget>>& windows) {
    static const QString folder = qEnvironmentVariable("ZEL7A_BENCH_PICTURES");
    static std::set<std::string> kept;
    if (folder.isEmpty() || !kept.insert(name).second)
        return;
    for (std::size_t i = 0; i < windows.size(); ++i)
        windows[i]->grab().save(
            QStringLiteral("%1/%2-%3.png").arg(folder, QString::fromStdString(name)).arg(i));
}

} // namespace

void closeUntimed(benchmark::State& state, std::vector<std::unique_ptr<QWidget>>& windows,
                  const std::string& name) {
    state.PauseTiming();
    keepPicture(name, windows);
    windows.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    state.ResumeTiming();
}

PlainReference::PlainReference(QWidget& window, const Substitute& substitute) {
    take(window, -1, substitute);
}

void PlainReference::take(QWidget& widget, int parent, const Substitute& substitute) {
    const QRect geometry = parent < 0 ? QRect(QPoint(), widget.size()) : widget.geometry();
    const bool hidden = parent >= 0 && widget.isHidden();
    if (MakeWidget make = parent >= 0 && substitute ? substitute(widget) : MakeWidget()) {
        m_nodes.push_back(Node{parent, geometry, hidden, QPixmap(), std::move(make)});
        return;
    }
    // What the widget draws of itself, without its children: they get their own labels.
    QPixmap picture;
    if (!widget.size().isEmpty()) {
        picture = QPixmap(widget.size());
        picture.fill(Qt::transparent);
        widget.render(&picture, QPoint(), QRegion(), QWidget::RenderFlags());
    }
    const int index = int(m_nodes.size());
    m_nodes.push_back(Node{parent, geometry, hidden, picture, {}});
    for (QObject* object : widget.children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child && !child->isWindow())
            take(*child, index, substitute);
    }
}

std::unique_ptr<QWidget> PlainReference::make() const {
    std::vector<QWidget*> made;
    made.reserve(m_nodes.size());
    std::unique_ptr<QWidget> window;
    for (const Node& node : m_nodes) {
        QWidget* parent = node.parent < 0 ? nullptr : made[std::size_t(node.parent)];
        QWidget* widget = nullptr;
        if (node.make) {
            widget = node.make(parent);
        } else {
            auto* label = new QLabel(parent);
            label->setPixmap(node.picture);
            widget = label;
        }
        widget->setGeometry(node.geometry);
        if (node.hidden)
            widget->hide();
        made.push_back(widget);
        if (!window)
            window.reset(widget);
    }
    return window;
}

namespace {

using Windows = std::vector<std::unique_ptr<QWidget>>;

// One opening, made, bound and painted once; a function of its own so that a
// profiler can count it alone (valgrind --tool=callgrind --collect-atstart=no
// --toggle-collect='window_bench::*openAndPaint*').
[[gnu::noinline]] Windows openAndPaint(const Opener& open) {
    Windows windows = open();
    for (auto& window : windows)
        paintOnce(*window);
    return windows;
}

// The same for the reference (--toggle-collect='window_bench::*makeAndPaint*').
[[gnu::noinline]] Windows makeAndPaint(const std::vector<PlainReference>& references) {
    Windows windows;
    for (const PlainReference& reference : references) {
        windows.push_back(reference.make());
        paintOnce(*windows.back());
    }
    return windows;
}

void closeNow(Windows& windows) {
    windows.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

void runWindows(benchmark::State& state, const std::string& key, const Opener& open) {
    // Untimed (and not counted as openAndPaint), the first opening of the
    // process: it decodes the pictures and loads the fonts that every later
    // one finds ready.
    Windows first = open();
    for (auto& window : first)
        paintOnce(*window);
    int widgets = 0;
    for (auto& window : first)
        widgets += int(window->findChildren<QWidget*>().size());
    closeNow(first);
    for (auto _ : state) {
        Windows windows = openAndPaint(open);
        closeUntimed(state, windows, "open-" + key);
    }
    state.counters["widgets"] = widgets;
}

void runReference(benchmark::State& state, const std::string& key, const Opener& open,
                  const Substitute& substitute) {
    // Taken once per key, however often the benchmark runs.
    static std::map<std::string, std::vector<PlainReference>> taken;
    std::vector<PlainReference>& references = taken[key];
    if (references.empty()) {
        Windows windows = open();
        for (auto& window : windows)
            references.emplace_back(*window, substitute);
        closeNow(windows);
    }
    Windows first;
    for (const PlainReference& reference : references) {
        first.push_back(reference.make());
        paintOnce(*first.back());
    }
    closeNow(first);
    int widgets = 0;
    for (const PlainReference& reference : references)
        widgets += reference.widgets();
    for (auto _ : state) {
        Windows windows = makeAndPaint(references);
        closeUntimed(state, windows, "plain-" + key);
    }
    state.counters["widgets"] = widgets;
}

void registerWindow(const char* name, Opener open, Substitute substitute) {
    const std::string suffix(name);
    benchmark::RegisterBenchmark(("BM_Open" + suffix).c_str(), [suffix, open](benchmark::State& state) {
        runWindows(state, suffix, open);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_Plain" + suffix).c_str(), [suffix, open,
                                                                 substitute](benchmark::State& state) {
        runReference(state, suffix, open, substitute);
    })->Unit(benchmark::kMillisecond);
}

} // namespace window_bench

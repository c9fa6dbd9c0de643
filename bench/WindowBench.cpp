#include "bench/WindowBench.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <map>
#include <optional>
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

namespace {

std::set<std::string>& drawingAsBase() {
    static std::set<std::string> names;
    return names;
}

// The stock class the widget draws as: its own, or that of the nearest base
// when its classes are registered as drawing as their base.
const QMetaObject* drawnClass(const QWidget& widget) {
    const QMetaObject* meta = widget.metaObject();
    while (meta->superClass() && drawingAsBase().count(meta->className()))
        meta = meta->superClass();
    return meta;
}

// What every stand-in copies: what its widget was given, by itself or from
// its parents, that changes its picture, taken as the reference is taken
// (the stand-in's parents are pictures, which hand nothing down).
struct Look {
    std::optional<QPalette> palette;
    std::optional<QFont> font;
    bool disabled = false;

    explicit Look(const QWidget& from) : disabled(!from.isEnabled()) {
        if (from.palette() != QApplication::palette(&from))
            palette = from.palette();
        if (from.font() != QApplication::font(&from))
            font = from.font();
    }
    void give(QWidget* to) const {
        if (palette)
            to->setPalette(*palette);
        if (font)
            to->setFont(*font);
        if (disabled)
            to->setEnabled(false);
    }
};

template <class W, class Copy> MakeWidget standIn(const W& from, Copy copy) {
    return [look = Look(from), copy](QWidget* parent) -> QWidget* {
        auto* made = new W(parent);
        look.give(made);
        copy(*made);
        return made;
    };
}

} // namespace

void drawsAsItsBase(const char* className) {
    drawingAsBase().insert(className);
}

PlainReference::StandIn PlainReference::stockStandIn(QWidget& widget) {
    static const bool asPictures = qEnvironmentVariableIntValue("ZEL7A_BENCH_STOCK_AS_PICTURES") == 1;
    if (asPictures)
        return {};
    const QMetaObject* meta = drawnClass(widget);
    // The makers copy the state now: the window is gone when they run.
    if (meta == &QScrollBar::staticMetaObject) {
        const auto& w = static_cast<const QScrollBar&>(widget);
        return {standIn(w, [o = w.orientation(), min = w.minimum(), max = w.maximum(), page = w.pageStep(),
                            single = w.singleStep(), value = w.value(),
                            inverted = w.invertedAppearance()](QScrollBar& made) {
            made.setOrientation(o);
            made.setRange(min, max);
            made.setPageStep(page);
            made.setSingleStep(single);
            made.setValue(value);
            made.setInvertedAppearance(inverted);
        })};
    }
    if (meta == &QPushButton::staticMetaObject) {
        const auto& w = static_cast<const QPushButton&>(widget);
        return {standIn(w, [text = w.text(), icon = w.icon(), iconSize = w.iconSize(), checkable = w.isCheckable(),
                            checked = w.isChecked(), flat = w.isFlat(), isDefault = w.isDefault(),
                            autoDefault = w.autoDefault()](QPushButton& made) {
            made.setText(text);
            made.setIcon(icon);
            made.setIconSize(iconSize);
            made.setCheckable(checkable);
            made.setChecked(checked);
            made.setFlat(flat);
            made.setAutoDefault(autoDefault);
            made.setDefault(isDefault);
        })};
    }
    if (meta == &QRadioButton::staticMetaObject) {
        const auto& w = static_cast<const QRadioButton&>(widget);
        return {standIn(w, [text = w.text(), checked = w.isChecked()](QRadioButton& made) {
            made.setText(text);
            made.setChecked(checked);
        })};
    }
    if (meta == &QCheckBox::staticMetaObject) {
        const auto& w = static_cast<const QCheckBox&>(widget);
        return {standIn(w, [text = w.text(), tristate = w.isTristate(), state = w.checkState()](QCheckBox& made) {
            made.setText(text);
            made.setTristate(tristate);
            made.setCheckState(state);
        })};
    }
    if (meta == &QComboBox::staticMetaObject) {
        const auto& w = static_cast<const QComboBox&>(widget);
        QStringList items;
        for (int i = 0; i < w.count(); ++i)
            items << w.itemText(i);
        return {standIn(w, [items, current = w.currentIndex(), editable = w.isEditable(),
                            text = w.currentText()](QComboBox& made) {
            made.setEditable(editable);
            made.addItems(items);
            made.setCurrentIndex(current);
            if (editable)
                made.setEditText(text);
        })};
    }
    if (meta == &QLineEdit::staticMetaObject) {
        const auto& w = static_cast<const QLineEdit&>(widget);
        return {standIn(w, [text = w.text(), placeholder = w.placeholderText(), echo = w.echoMode(),
                            readOnly = w.isReadOnly(), alignment = w.alignment(), frame = w.hasFrame()](QLineEdit& made) {
            made.setText(text);
            made.setPlaceholderText(placeholder);
            made.setEchoMode(echo);
            made.setReadOnly(readOnly);
            made.setAlignment(alignment);
            made.setFrame(frame);
        })};
    }
    if (meta == &QSpinBox::staticMetaObject) {
        const auto& w = static_cast<const QSpinBox&>(widget);
        return {standIn(w, [min = w.minimum(), max = w.maximum(), value = w.value(), prefix = w.prefix(),
                            suffix = w.suffix(), symbols = w.buttonSymbols(), alignment = w.alignment(),
                            frame = w.hasFrame()](QSpinBox& made) {
            made.setRange(min, max);
            made.setValue(value);
            made.setPrefix(prefix);
            made.setSuffix(suffix);
            made.setButtonSymbols(symbols);
            made.setAlignment(alignment);
            made.setFrame(frame);
        })};
    }
    if (meta == &QProgressBar::staticMetaObject) {
        const auto& w = static_cast<const QProgressBar&>(widget);
        return {standIn(w, [min = w.minimum(), max = w.maximum(), value = w.value(), format = w.format(),
                            textVisible = w.isTextVisible(), o = w.orientation(),
                            alignment = w.alignment()](QProgressBar& made) {
            made.setRange(min, max);
            made.setValue(value);
            made.setFormat(format);
            made.setTextVisible(textVisible);
            made.setOrientation(o);
            made.setAlignment(alignment);
        })};
    }
    if (meta == &QGroupBox::staticMetaObject) {
        const auto& w = static_cast<const QGroupBox&>(widget);
        return {standIn(w, [title = w.title(), flat = w.isFlat(), checkable = w.isCheckable(),
                            checked = w.isChecked(), alignment = w.alignment()](QGroupBox& made) {
            made.setTitle(title);
            made.setFlat(flat);
            made.setCheckable(checkable);
            made.setChecked(checked);
            made.setAlignment(alignment);
        }),
                true};
    }
    return {};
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
    if (StandIn stock = parent >= 0 ? stockStandIn(widget) : StandIn(); stock.make) {
        const int index = int(m_nodes.size());
        m_nodes.push_back(Node{parent, geometry, hidden, QPixmap(), std::move(stock.make)});
        if (stock.children)
            takeChildren(widget, index, substitute);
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
    takeChildren(widget, index, substitute);
}

void PlainReference::takeChildren(QWidget& widget, int index, const Substitute& substitute) {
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

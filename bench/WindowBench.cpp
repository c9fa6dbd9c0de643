#include "bench/WindowBench.h"
#include "host/AddOnLoader.h"
#include "host/HostMainWindow.h"
#include "host/WindowManager.h"
#include "platform/utilities/IdleGiveBack.h"
#include "platform/utilities/NS_Utilities.h"
#include "platform/utilities/PictureStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGroupBox>
#include <QMetaProperty>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressBar>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QResource>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <ctime>
#include <sys/resource.h>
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
    closeWindows(windows);
    state.ResumeTiming();
}

void closeWindows(std::vector<std::unique_ptr<QWidget>>& windows) {
    for (auto& window : windows) {
        // A frame in a workspace closes as the user closes it: it asks its window, masks what it
        // uncovers and deletes itself later; one refused (or a window never framed) is deleted.
        auto* frame = qobject_cast<QMdiSubWindow*>(window.get());
        if (!frame || !frame->mdiArea())
            continue;
        const QPointer<QMdiSubWindow> closing(frame);
        if (frame->close() && closing && closing->testAttribute(Qt::WA_DeleteOnClose))
            (void)window.release();
    }
    windows.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

namespace {

std::function<FrameTitle(const QWidget&)>& frameTitles() {
    static std::function<FrameTitle(const QWidget&)> titleOf;
    return titleOf;
}

// What the frame of window shows, as the host titles it.
QString frameTitleOf(const QWidget& window) {
    const FrameTitle title = frameTitles() ? frameTitles()(window) : FrameTitle();
    return title.always || window.windowTitle().isEmpty() ? title.title : window.windowTitle();
}

} // namespace

void setFrameTitles(std::function<FrameTitle(const QWidget&)> titleOf) {
    frameTitles() = std::move(titleOf);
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

using MakeFromState = std::function<QWidget*(QWidget* parent, const QVariantMap& state)>;

std::map<QString, MakeFromState>& standInMakers() {
    static std::map<QString, MakeFromState> makers;
    return makers;
}

// What every stock stand-in copies: what its widget was given, by itself or
// from its parents, that changes its picture, taken as the reference is
// taken (the stand-in's parents are pictures, which hand nothing down).
const QString kPalette = QStringLiteral("@palette");
const QString kFont = QStringLiteral("@font");
const QString kDisabled = QStringLiteral("@disabled");

void takeLook(const QWidget& from, QVariantMap& state) {
    if (from.palette() != QApplication::palette(&from))
        state[kPalette] = from.palette();
    if (from.font() != QApplication::font(&from))
        state[kFont] = from.font();
    if (!from.isEnabled())
        state[kDisabled] = true;
}

void giveLook(QWidget* to, const QVariantMap& state) {
    if (state.contains(kPalette))
        to->setPalette(state[kPalette].value<QPalette>());
    if (state.contains(kFont))
        to->setFont(state[kFont].value<QFont>());
    if (state.contains(kDisabled))
        to->setEnabled(false);
}

// A stock control and the state that makes its picture: properties, set in
// this order, or what a class's own accessors keep (readOther, writeOther).
struct StockClass {
    const QMetaObject* meta;
    QWidget* (*make)(QWidget* parent);
    std::vector<const char*> state;
    bool children = false; // a group box's children follow it
};

QVariant readOther(const QWidget& widget, const QString& name) {
    if (name == u"checkState")
        return int(static_cast<const QCheckBox&>(widget).checkState());
    if (name == u"items") {
        const auto& box = static_cast<const QComboBox&>(widget);
        QStringList items;
        for (int i = 0; i < box.count(); ++i)
            items << box.itemText(i);
        return items;
    }
    if (name == u"textMargins") {
        // As numbers: a QMargins does not stream into a process that has not used one.
        const QMargins m = static_cast<const QLineEdit&>(widget).textMargins();
        return QVariantList{m.left(), m.top(), m.right(), m.bottom()};
    }
    if (name == u"editText") {
        const auto& box = static_cast<const QComboBox&>(widget);
        return box.isEditable() ? QVariant(box.currentText()) : QVariant();
    }
    return {};
}

void writeOther(QWidget& widget, const QString& name, const QVariant& value) {
    if (name == u"checkState")
        static_cast<QCheckBox&>(widget).setCheckState(Qt::CheckState(value.toInt()));
    else if (name == u"items")
        static_cast<QComboBox&>(widget).addItems(value.toStringList());
    else if (name == u"textMargins") {
        if (const QVariantList m = value.toList(); m.size() == 4)
            static_cast<QLineEdit&>(widget).setTextMargins(m[0].toInt(), m[1].toInt(), m[2].toInt(),
                                                           m[3].toInt());
    } else if (name == u"editText" && value.isValid())
        static_cast<QComboBox&>(widget).setEditText(value.toString());
}

template <class W> QWidget* makeStock(QWidget* parent) {
    return new W(parent);
}

const std::vector<StockClass>& stockClasses() {
    static const std::vector<StockClass> classes = {
        {&QScrollBar::staticMetaObject,
         makeStock<QScrollBar>,
         {"orientation", "minimum", "maximum", "pageStep", "singleStep", "value", "invertedAppearance"}},
        {&QPushButton::staticMetaObject,
         makeStock<QPushButton>,
         {"text", "icon", "iconSize", "checkable", "checked", "flat", "autoDefault", "default"}},
        {&QRadioButton::staticMetaObject, makeStock<QRadioButton>, {"text", "checked"}},
        {&QCheckBox::staticMetaObject, makeStock<QCheckBox>, {"text", "tristate", "checkState"}},
        {&QComboBox::staticMetaObject,
         makeStock<QComboBox>,
         {"editable", "items", "currentIndex", "editText"}},
        {&QLineEdit::staticMetaObject,
         makeStock<QLineEdit>,
         {"text", "placeholderText", "echoMode", "readOnly", "alignment", "frame", "textMargins"}},
        {&QSpinBox::staticMetaObject,
         makeStock<QSpinBox>,
         {"minimum", "maximum", "value", "prefix", "suffix", "buttonSymbols", "alignment", "frame"}},
        {&QProgressBar::staticMetaObject,
         makeStock<QProgressBar>,
         {"minimum", "maximum", "value", "format", "textVisible", "orientation", "alignment"}},
        {&QGroupBox::staticMetaObject,
         makeStock<QGroupBox>,
         {"title", "flat", "checkable", "checked", "alignment"},
         true},
    };
    return classes;
}

QVariantMap stockState(const StockClass& stock, const QWidget& widget) {
    QVariantMap state;
    takeLook(widget, state);
    for (const char* name : stock.state) {
        const int index = stock.meta->indexOfProperty(name);
        if (index < 0) {
            state[QLatin1String(name)] = readOther(widget, QLatin1String(name));
            continue;
        }
        const QMetaProperty property = stock.meta->property(index);
        const QVariant value = property.read(&widget);
        // Enums as numbers, so that the state streams as it is.
        state[QLatin1String(name)] = property.isEnumType() ? QVariant(value.toInt()) : value;
    }
    return state;
}

QWidget* makeStockFromState(const StockClass& stock, QWidget* parent, const QVariantMap& state) {
    QWidget* made = stock.make(parent);
    giveLook(made, state);
    for (const char* name : stock.state) {
        const QVariant value = state.value(QLatin1String(name));
        if (stock.meta->indexOfProperty(name) >= 0)
            made->setProperty(name, value);
        else
            writeOther(*made, QLatin1String(name), value);
    }
    return made;
}

const QString kPlainTree = QStringLiteral("plainTree");

QWidget* makePlainTree(QWidget* parent, const QVariantMap& state) {
    auto* tree = new QTreeWidget(parent);
    tree->setRootIsDecorated(false);
    tree->setUniformRowHeights(true);
    tree->setHeaderLabels(state.value(QStringLiteral("headers")).toStringList());
    const QVariantList rows = state.value(QStringLiteral("rows")).toList();
    QList<QTreeWidgetItem*> items;
    items.reserve(rows.size());
    for (const QVariant& texts : rows)
        items.append(new QTreeWidgetItem(texts.toStringList()));
    tree->addTopLevelItems(items);
    return tree;
}

// The stock makers and the plain tree, registered as the binary starts.
const bool builtInStandIns = [] {
    for (const StockClass& stock : stockClasses())
        standInMakers()[QLatin1String(stock.meta->className())] = [&stock](QWidget* parent,
                                                                           const QVariantMap& state) {
            return makeStockFromState(stock, parent, state);
        };
    standInMakers()[kPlainTree] = makePlainTree;
    return true;
}();

} // namespace

void drawsAsItsBase(const char* className) {
    drawingAsBase().insert(className);
}

void registerStandIn(const QString& kind, MakeStandIn make) {
    standInMakers()[kind] = make;
}

StandIn plainTree(const QStringList& headers, const QList<QStringList>& rows) {
    QVariantList texts;
    texts.reserve(rows.size());
    for (const QStringList& row : rows)
        texts.append(row);
    return {kPlainTree, {{QStringLiteral("headers"), headers}, {QStringLiteral("rows"), texts}}};
}

StandIn PlainReference::stockStandIn(QWidget& widget) {
    static const bool asPictures = qEnvironmentVariableIntValue("ZEL7A_BENCH_STOCK_AS_PICTURES") == 1;
    if (asPictures)
        return {};
    // The state is copied now: the window is gone when the stand-in is made.
    const QMetaObject* meta = drawnClass(widget);
    for (const StockClass& stock : stockClasses())
        if (meta == stock.meta)
            return {QLatin1String(meta->className()), stockState(stock, widget), stock.children};
    return {};
}

PlainReference::PlainReference(QWidget& window, const Substitute& substitute)
    : m_title(frameTitleOf(window)) {
    take(window, -1, substitute);
}

void PlainReference::take(QWidget& widget, int parent, const Substitute& substitute) {
    const QRect geometry = parent < 0 ? QRect(QPoint(), widget.size()) : widget.geometry();
    const bool hidden = parent >= 0 && widget.isHidden();
    if (StandIn standIn = parent >= 0 && substitute ? substitute(widget) : StandIn();
        !standIn.kind.isEmpty()) {
        m_nodes.push_back(Node{parent, geometry, hidden, QPixmap(), {}, std::move(standIn)});
        return;
    }
    if (StandIn stock = parent >= 0 ? stockStandIn(widget) : StandIn(); !stock.kind.isEmpty()) {
        const int index = int(m_nodes.size());
        const bool children = stock.children;
        m_nodes.push_back(Node{parent, geometry, hidden, QPixmap(), {}, std::move(stock)});
        if (children)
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
    m_nodes.push_back(Node{parent, geometry, hidden, picture, {}, {}});
    takeChildren(widget, index, substitute);
}

void PlainReference::takeChildren(QWidget& widget, int index, const Substitute& substitute) {
    for (QObject* object : widget.children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child && !child->isWindow())
            take(*child, index, substitute);
    }
}

PlainReference::PlainReference(QDataStream& in) {
    qint32 count = 0;
    in >> m_title >> count;
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        Node node{-1, {}, false, {}, {}, {}};
        qint32 parent = -1;
        in >> parent >> node.geometry >> node.hidden >> node.pictureName >> node.standIn.kind >>
            node.standIn.state;
        node.parent = parent;
        m_nodes.push_back(std::move(node));
    }
    if (in.status() != QDataStream::Ok || m_nodes.empty())
        qFatal("a plain reference could not be read");
}

void PlainReference::save(QDataStream& out, const QString& pictures, const QString& prefix) const {
    out << m_title << qint32(m_nodes.size());
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
        const Node& node = m_nodes[i];
        QString name;
        if (!node.picture.isNull()) {
            name = QStringLiteral("%1-%2.png").arg(prefix).arg(i);
            QFile file(QDir(pictures).filePath(name));
            // In the form the editor's pictures take in its image collections (tools/artgen).
            const QByteArray stored = NS_Utilities::storedPicture(node.picture.toImage());
            if (!file.open(QIODevice::WriteOnly) || file.write(stored) < 0)
                qFatal("%s", qPrintable(file.errorString()));
        }
        out << qint32(node.parent) << node.geometry << node.hidden << name << node.standIn.kind
            << node.standIn.state;
    }
}

std::unique_ptr<QWidget> PlainReference::make() const {
    std::vector<QWidget*> made;
    made.reserve(m_nodes.size());
    std::unique_ptr<QWidget> window;
    for (const Node& node : m_nodes) {
        QWidget* parent = node.parent < 0 ? nullptr : made[std::size_t(node.parent)];
        QWidget* widget = nullptr;
        if (!node.standIn.kind.isEmpty()) {
            const auto maker = standInMakers().find(node.standIn.kind);
            if (maker == standInMakers().end())
                qFatal("no stand-in maker %s", qPrintable(node.standIn.kind));
            widget = maker->second(parent, node.standIn.state);
        } else {
            auto* label = new QLabel(parent);
            label->setPixmap(node.pictureName.isEmpty() ? node.picture
                                                        : NS_Utilities::loadPixmap(node.pictureName));
            widget = label;
        }
        widget->setGeometry(node.geometry);
        if (node.hidden)
            widget->hide();
        made.push_back(widget);
        if (!window)
            window.reset(widget);
    }
    window->setWindowTitle(m_title);
    return window;
}

namespace {

using Windows = std::vector<std::unique_ptr<QWidget>>;

// Answers how many paints the windows' widgets had.
long showInWorkspace(QMdiArea& workspace, Windows& windows);
CWindowManager& framerOf(QMdiArea& workspace);
void showPainted(QWidget& window);

// The main window the windows of BM_Open and BM_Plain open in, shown once
// for the process.
QMdiArea& benchWorkspace() {
    static CHostMainWindow* main = nullptr;
    if (!main) {
        main = new CHostMainWindow;
        // Its window manager is there before any window opens, as the editor's.
        framerOf(*main->workspace());
        showPainted(*main);
        // Gone with the application, while what a window needs is still there.
        qAddPostRoutine([] {
            delete main;
            main = nullptr;
        });
    }
    return *main->workspace();
}

// One opening as the host opens a window: made, bound, framed and shown in
// the workspace, and painted; a function of its own so that a profiler can
// count it alone (valgrind --tool=callgrind --collect-atstart=no
// --toggle-collect='window_bench::*openAndPaint*'; with
// ZEL7A_BENCH_REOPENED_ONLY=1 the reopenings after a give-back, which read
// their pictures again, are left out).
[[gnu::noinline]] Windows openAndPaint(const Opener& open, long* paints = nullptr) {
    Windows windows = open();
    const long painted = showInWorkspace(benchWorkspace(), windows);
    if (paints)
        *paints += painted;
    return windows;
}

// The same for the reference (--toggle-collect='window_bench::*makeAndPaint*').
[[gnu::noinline]] Windows makeAndPaint(const std::vector<PlainReference>& references) {
    Windows windows;
    for (const PlainReference& reference : references)
        windows.push_back(reference.make());
    showInWorkspace(benchWorkspace(), windows);
    return windows;
}

int widgetCount(const Windows& windows) {
    int widgets = 0;
    for (const auto& window : windows)
        widgets += int(window->findChildren<QWidget*>().size());
    return widgets;
}

} // namespace

namespace {

long minorFaults();
long waitsOnOtherThreads();
qint64 threadCpuNanoseconds();

// The times per opening the process's threads gave up the processor to wait
// (Qt hands large blends, smooth scales and conversions to its thread pool, and
// the GUI thread waits for them), as a counter of state's iterations.
class WaitCounter {
public:
    void start() { m_from = waitsOnOtherThreads(); }
    void stop() { m_total += waitsOnOtherThreads() - m_from; }
    void report(benchmark::State& state) const {
        state.counters["context_switches"] =
            benchmark::Counter(double(m_total), benchmark::Counter::kAvgIterations);
    }

private:
    long m_from = 0;
    long m_total = 0;
};

// chosen: reopenings after each kind of give-back, their median reported.
constexpr int kGivenBackOpenings = 5;

// The reopening of a user who closed the window and left the editor alone
// long enough for its idle give-back (giveBack: the window's pictures read
// again, the heap's pages faulted in again), or only for its pictures to be
// let go. The median of a few: in ms, their faults, and of those the pages
// the heap's readying brought in with one call (no fault taken where the
// window touches them).
struct Reopened {
    double ms = 0;
    // Of the GUI thread's processor time: what a loaded machine's other work leaves out.
    double cpuMs = 0;
    double faults = 0;
    double populated = 0;
};

// The reopening after the editor's whole give-back, a function of its own so that a profiler can
// count it alone (--toggle-collect='window_bench::*openGivenBack*').
[[gnu::noinline]] Windows openGivenBack(const Opener& open) {
    return openAndPaint(open);
}

// whole: giveBack is the editor's whole give-back, its reopenings counted apart.
Reopened reopenedAfter(const Opener& open, bool whole, const std::function<void()>& giveBack) {
    std::vector<double> times;
    std::vector<double> cpuTimes;
    std::vector<double> faults;
    std::vector<double> populated;
    for (int i = 0; i < kGivenBackOpenings; ++i) {
        giveBack();
        const long before = minorFaults();
        const long populatedBefore = NS_Utilities::pagesMadeResident();
        QElapsedTimer clock;
        clock.start();
        const qint64 cpuBefore = threadCpuNanoseconds();
        Windows windows = whole ? openGivenBack(open) : openAndPaint(open);
        cpuTimes.push_back(double(threadCpuNanoseconds() - cpuBefore) / 1e6);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        faults.push_back(double(minorFaults() - before));
        populated.push_back(double(NS_Utilities::pagesMadeResident() - populatedBefore));
        closeWindows(windows);
    }
    for (auto* values : {&times, &cpuTimes, &faults, &populated})
        std::sort(values->begin(), values->end());
    const size_t median = times.size() / 2;
    return {times[median], cpuTimes[median], faults[median], populated[median]};
}

std::function<void()>& giveBackOfTheBinary() {
    static std::function<void()> giveBack;
    return giveBack;
}

} // namespace

void setGiveBack(std::function<void()> giveBack) {
    giveBackOfTheBinary() = std::move(giveBack);
}

void openedAndClosed(const Opener& open) {
    Windows windows = open();
    showInWorkspace(benchWorkspace(), windows);
    closeWindows(windows);
}

void runWindows(benchmark::State& state, const std::string& key, const Opener& open) {
    // Untimed (and not counted as openAndPaint), the first opening of the
    // process: what it loads once is timed by BM_FirstOpen.
    Windows first = open();
    const int widgets = widgetCount(first);
    showInWorkspace(benchWorkspace(), first);
    closeWindows(first);
    WaitCounter waits;
    long faults = 0;
    // The first reopening on its own: what only it pays (the heap readied anew after the first
    // opening) is not averaged away among the others.
    double firstReopeningMs = -1;
    // The paint events of the windows' widgets an opening causes.
    long paints = 0;
    for (auto _ : state) {
        waits.start();
        const long faultsBefore = minorFaults();
        QElapsedTimer clock;
        clock.start();
        Windows windows = openAndPaint(open, &paints);
        if (firstReopeningMs < 0)
            firstReopeningMs = double(clock.nsecsElapsed()) / 1e6;
        faults += minorFaults() - faultsBefore;
        waits.stop();
        closeUntimed(state, windows, "open-" + key);
    }
    waits.report(state);
    state.counters["first_reopening_ms"] = firstReopeningMs;
    state.counters["paints"] = benchmark::Counter(double(paints), benchmark::Counter::kAvgIterations);
    state.counters["widgets"] = widgets;
    // The pages a reopening faults in, beside those after a give-back (given_back_faults).
    state.counters["faults"] = benchmark::Counter(double(faults), benchmark::Counter::kAvgIterations);
    if (qEnvironmentVariableIsSet("ZEL7A_BENCH_REOPENED_ONLY"))
        return;
    state.counters["pictures_again_ms"] =
        reopenedAfter(open, false, [] { NS_Utilities::letGoOfUnusedPictures(); }).ms;
    const Reopened givenBack = reopenedAfter(open, true, [] {
        if (giveBackOfTheBinary())
            giveBackOfTheBinary()();
        else
            NS_Utilities::giveBackUnusedMemory();
    });
    state.counters["given_back_ms"] = givenBack.ms;
    state.counters["given_back_cpu_ms"] = givenBack.cpuMs;
    state.counters["given_back_faults"] = givenBack.faults;
    state.counters["given_back_populated"] = givenBack.populated;
}

namespace {

// Taken once per key, however often the benchmarks run.
std::vector<PlainReference>& referencesOf(const std::string& key, const Opener& open,
                                          const Substitute& substitute) {
    static std::map<std::string, std::vector<PlainReference>> taken;
    std::vector<PlainReference>& references = taken[key];
    if (references.empty()) {
        Windows windows = open();
        for (auto& window : windows)
            references.emplace_back(*window, substitute);
        closeWindows(windows);
    }
    return references;
}

} // namespace

void runReference(benchmark::State& state, const std::string& key, const Opener& open,
                  const Substitute& substitute) {
    const std::vector<PlainReference>& references = referencesOf(key, open, substitute);
    // Untimed and, as runWindows's first opening, not counted as makeAndPaint.
    Windows first;
    for (const PlainReference& reference : references)
        first.push_back(reference.make());
    showInWorkspace(benchWorkspace(), first);
    closeWindows(first);
    int widgets = 0;
    for (const PlainReference& reference : references)
        widgets += reference.widgets();
    WaitCounter waits;
    for (auto _ : state) {
        waits.start();
        Windows windows = makeAndPaint(references);
        waits.stop();
        closeUntimed(state, windows, "plain-" + key);
    }
    waits.report(state);
    state.counters["widgets"] = widgets;
}

// ---- first openings, each in a fresh process

namespace {

struct Registered {
    Opener open;
    Substitute substitute;
    Prepare prepare;
};

std::map<std::string, Registered>& registered() {
    static std::map<std::string, Registered> windows;
    return windows;
}

const char* const kFreshOpen = "--fresh-open";
const char* const kFreshOpenWaited = "--fresh-open-waited";
const char* const kFreshPlain = "--fresh-plain";
const char* const kSampleLine = "window bench sample:";
// The image collection of a reference's pictures in a fresh process.
const char* const kReferencePictures = "plain reference pictures";
const char* const kReferenceRoot = "/plain_reference";

// Shows the main window and turns the event loop until the screen has it: a
// window is painted, its children included, while its first exposure is
// handled.
void showPainted(QWidget& window) {
    window.show();
    QDeadlineTimer patience(60000);
    while (!window.windowHandle() || !window.windowHandle()->isExposed()) {
        if (patience.hasExpired())
            qFatal("the main window was never shown");
        QCoreApplication::processEvents();
    }
    // What showing it posted (updates, layouts) is part of the first paint.
    QCoreApplication::processEvents();
}

qint64 threadCpuNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// From the main window's first paint to the clock.
struct BeforeClock {
    qint64 wallNanoseconds = 0;
    qint64 guiNanoseconds = 0; // of the GUI thread's time: what the editor did meanwhile
};

// chosen: how long the user waits in BM_FirstOpenWaited.
constexpr int kWaitedMs = 1000;

// What the user finds when the editor has started: the main window shown and
// painted. With waited, the event loop turns for kWaitedMs, as it does while
// the user looks; else the clock starts at once.
std::unique_ptr<CHostMainWindow> editorStarted(BeforeClock& before, bool waited) {
    auto main = std::make_unique<CHostMainWindow>();
    framerOf(*main->workspace());
    showPainted(*main);
    QElapsedTimer clock;
    clock.start();
    const qint64 gui = threadCpuNanoseconds();
    if (waited) {
        QEventLoop loop;
        QTimer::singleShot(kWaitedMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    before.wallNanoseconds = clock.nsecsElapsed();
    before.guiNanoseconds = threadCpuNanoseconds() - gui;
    return main;
}

// Notes which of the watched frames have painted, themselves or a widget in them, and how many
// paints they had in all.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(const std::vector<QWidget*>& frames)
        : painted(frames.size(), false), m_frames(frames) {}
    std::vector<bool> painted;
    long paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        const auto* widget = static_cast<QWidget*>(watched);
        for (std::size_t i = 0; i < m_frames.size(); ++i)
            if (m_frames[i] == widget || m_frames[i]->isAncestorOf(widget)) {
                painted[i] = true;
                ++paints;
                break;
            }
        return false;
    }

private:
    const std::vector<QWidget*> m_frames;
};

// chosen: how many turns of the event loop without a paint of the windows end an opening. A
// widget's timer set while the window was made fires in a turn after the first paint, and the
// repaint it asks for comes in the turn after that.
constexpr int kQuietTurns = 3;

// The host's window manager of a workspace, which frames and shows what the
// benchmarks open there as the editor's own window manager does; it loads no
// add-on (the windows are opened by their own fixture's). Gone with the
// workspace.
CWindowManager& framerOf(QMdiArea& workspace) {
    static CAddOnLoader* none = new CAddOnLoader;
    static std::map<QMdiArea*, QPointer<CWindowManager>> framers;
    QPointer<CWindowManager>& framer = framers[&workspace];
    if (!framer)
        framer = new CWindowManager(&workspace, none, &workspace);
    return *framer;
}

// Shows the windows in the main window's workspace through the host's own
// path (CWindowManager::place: its frame, its title, fitted and activated)
// and turns the event loop until they are painted, up to the last paint the
// opening causes: a frame paints itself, then what it holds, and what the
// opening set going may paint again in later turns. Each window is then held
// by its frame, which is what windows own.
long showInWorkspace(QMdiArea& workspace, Windows& windows) {
    CWindowManager& framer = framerOf(workspace);
    std::vector<QWidget*> frames;
    for (auto& window : windows) {
        QWidget* form = window.release();
        const FrameTitle title = frameTitles() ? frameTitles()(*form) : FrameTitle();
        QMdiSubWindow* frame = framer.place(form, title.title, false, title.always);
        if (!frame)
            qFatal("a window went as it was shown");
        window.reset(frame);
        frames.push_back(frame);
    }
    // Its first paint comes once the event loop turns.
    PaintWatch watch(frames);
    qApp->installEventFilter(&watch);
    QDeadlineTimer patience(60000);
    while (!std::all_of(watch.painted.begin(), watch.painted.end(), [](bool painted) { return painted; })) {
        if (patience.hasExpired())
            qFatal("a window was never painted");
        QCoreApplication::processEvents();
    }
    for (int quiet = 0; quiet < kQuietTurns;) {
        const long before = watch.paints;
        QCoreApplication::processEvents();
        quiet = watch.paints == before ? quiet + 1 : 0;
        if (patience.hasExpired())
            qFatal("a window never stopped painting");
    }
    qApp->removeEventFilter(&watch);
    return watch.paints;
}

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

long waitsOnOtherThreads() {
    // Summed over every thread of the process; the involuntary switches are
    // the machine's load, not the window's.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw;
}

// ZEL7A_BENCH_FAULT_SPLIT=1: where a first opening's new resident pages lie, printed to stderr: the
// heap (brk) and how much of it lies in large pages, anonymous mappings, and each file, from
// /proc/self/smaps before and after; and the faults and the GUI thread's processor time to the
// windows made and bound and to their first paint (a page's first touch may cost the processor
// time of a fault though none is counted, as on a virtual machine that maps each page anew).
std::map<std::string, long> residentKbByKind() {
    std::map<std::string, long> kb;
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return kb;
    std::string kind;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.isEmpty() || fields[0].isEmpty())
            continue;
        if (fields[0].contains('-') && !fields[0].endsWith(':')) {
            const std::string path = fields.size() > 5 ? fields[5].toStdString() : std::string();
            kind = path.empty() ? std::string("anon") : path;
        } else if (fields[0] == "Rss:" && fields.size() > 1) {
            kb[kind] += fields[1].toLong();
        } else if (fields[0] == "AnonHugePages:" && fields.size() > 1 && kind == "[heap]") {
            kb["[heap] in large pages"] += fields[1].toLong();
        } else if (fields[0] == "Anonymous:" && fields.size() > 1 && kind != "anon" && kind != "[heap]") {
            kb[kind + " (private copies)"] += fields[1].toLong();
        }
    }
    return kb;
}

void printResidentSplit(const std::map<std::string, long>& before, const std::map<std::string, long>& after) {
    std::map<std::string, long> grown;
    for (const auto& [kind, kb] : after)
        grown[kind] = kb - (before.count(kind) ? before.at(kind) : 0);
    long files = 0;
    for (const auto& [kind, kb] : grown)
        if (kind != "anon" && kind.rfind("[heap]", 0) != 0 &&
            kind.find("private copies") == std::string::npos)
            files += kb;
    std::fprintf(stderr, "resident split: heap %+ld kB, anon mappings %+ld kB, files %+ld kB\n",
                 grown["[heap]"], grown["anon"], files);
    for (const auto& [kind, kb] : grown)
        if (kb >= 64 || kb <= -64)
            std::fprintf(stderr, "  %+7ld kB %s\n", kb, kind.c_str());
}

struct Sample {
    qint64 nanoseconds = 0;
    long faults = 0;     // pages the process touched for the first time
    qint64 finished = 0; // to the last frame the window painted while it settled
};

// chosen: how long a first opening is watched for later frames of its windows
// (a rebuild after a wait, a pane that shifts): longer than any wait a window
// takes before it shows its finished self, shorter than the blink of a lamp.
constexpr int kFinishWatchMs = 400;

// What the frames show: each frame's picture.
std::vector<QImage> picturesOf(const Windows& frames) {
    std::vector<QImage> pictures;
    for (const auto& frame : frames)
        pictures.push_back(frame->grab().toImage());
    return pictures;
}

// The pictures the frames showed after each of their paints while they
// settle, with the time of the paint: the finished frame is the first of the
// last run of pictures that equal the settled one (a repaint that changes
// nothing, as a frame's activation, is no later frame).
class FrameWatch : public QObject {
public:
    FrameWatch(const Windows& frames, const QElapsedTimer& clock) : m_frames(frames), m_clock(clock) {
        for (const auto& frame : frames)
            m_alive.emplace_back(frame.get());
    }

    void take(qint64 at) {
        checkAlive();
        m_seen.push_back({at, picturesOf(m_frames)});
    }
    // The benchmark holds the frames: one the product deleted meanwhile (a
    // window that closed itself) would be used after it went.
    void checkAlive() const {
        for (const QPointer<QWidget>& frame : m_alive)
            if (!frame)
                qFatal("a window closed itself within %d ms of its first opening", kFinishWatchMs);
    }
    // When the frames first showed what they show now.
    qint64 finished() const {
        checkAlive();
        const std::vector<QImage> settled = picturesOf(m_frames);
        qint64 since = m_seen.empty() ? 0 : m_seen.back().first;
        for (auto seen = m_seen.rbegin(); seen != m_seen.rend() && seen->second == settled; ++seen)
            since = seen->first;
        return since;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !watched->isWidgetType() || m_pending)
            return false;
        checkAlive();
        auto* widget = static_cast<QWidget*>(watched);
        for (const auto& frame : m_frames)
            if (frame.get() == widget || frame->isAncestorOf(widget)) {
                // Once the paint under way is done.
                m_pending = true;
                const qint64 at = m_clock.nsecsElapsed();
                QTimer::singleShot(0, this, [this, at] {
                    m_pending = false;
                    take(at);
                });
                break;
            }
        return false;
    }

private:
    const Windows& m_frames;
    std::vector<QPointer<QWidget>> m_alive;
    const QElapsedTimer& m_clock;
    std::vector<std::pair<qint64, std::vector<QImage>>> m_seen;
    bool m_pending = false;
};

// One timed opening (valgrind --tool=callgrind --collect-atstart=no
// --toggle-collect='*freshOpening*' <binary> --fresh-open <name> counts the
// first and the second together; ZEL7A_BENCH_FRESH_ONCE=1 leaves out the
// second). With watchFinish, the event loop then turns for kFinishWatchMs,
// and the sample keeps when the windows first showed what they show then.
[[gnu::noinline]] Windows freshOpening(const Opener& open, QMdiArea& workspace, Sample& sample,
                                       bool watchFinish) {
    const bool split = qEnvironmentVariableIntValue("ZEL7A_BENCH_FAULT_SPLIT") == 1;
    const std::map<std::string, long> residentBefore =
        split ? residentKbByKind() : std::map<std::string, long>();
    const long populatedBefore = NS_Utilities::pagesMadeResident();
    const long faults = minorFaults();
    const qint64 cpu = threadCpuNanoseconds();
    QElapsedTimer clock;
    clock.start();
    Windows windows = open();
    if (split)
        std::fprintf(stderr, "made and bound: %ld faults, %.1f ms, cpu %.1f ms\n", minorFaults() - faults,
                     clock.nsecsElapsed() / 1e6, (threadCpuNanoseconds() - cpu) / 1e6);
    showInWorkspace(workspace, windows);
    sample.nanoseconds = clock.nsecsElapsed();
    sample.faults = minorFaults() - faults;
    if (split) {
        std::fprintf(stderr, "shown: %ld faults, %.1f ms, cpu %.1f ms\n", sample.faults,
                     sample.nanoseconds / 1e6, (threadCpuNanoseconds() - cpu) / 1e6);
        printResidentSplit(residentBefore, residentKbByKind());
        std::fprintf(stderr, "of the faults, pages populated in one call: %ld\n",
                     NS_Utilities::pagesMadeResident() - populatedBefore);
    }
    sample.finished = sample.nanoseconds;
    if (watchFinish) {
        FrameWatch watch(windows, clock);
        watch.take(sample.nanoseconds);
        qApp->installEventFilter(&watch);
        QEventLoop loop;
        QTimer::singleShot(kFinishWatchMs, &loop, &QEventLoop::quit);
        loop.exec();
        qApp->removeEventFilter(&watch);
        sample.finished = watch.finished();
    }
    return windows;
}

// key: what the windows are, for ZEL7A_BENCH_PICTURES (the first opening's
// frames in the workspace).
int freshSample(const Opener& open, QMdiArea& workspace, const BeforeClock& before, const std::string& key) {
    Sample first;
    Windows windows = freshOpening(open, workspace, first, true);
    keepPicture(key, windows);
    closeWindows(windows);
    Sample again;
    if (qEnvironmentVariableIntValue("ZEL7A_BENCH_FRESH_ONCE") != 1) {
        windows = freshOpening(open, workspace, again, false);
        closeWindows(windows);
    }
    std::printf("%s %lld %lld %ld %ld %lld %lld %lld\n", kSampleLine,
                static_cast<long long>(first.nanoseconds), static_cast<long long>(again.nanoseconds),
                first.faults, again.faults, static_cast<long long>(before.wallNanoseconds),
                static_cast<long long>(before.guiNanoseconds), static_cast<long long>(first.finished));
    std::fflush(stdout);
    return 0;
}

// The references of key written for the fresh processes: their layout to a
// file, their pictures to a resource file of their own, made as the editor's
// pictures are made into its add-ons' resources (tools/artgen/ArtGen.cmake).
QString savedReferences(const std::string& key, const Registered& window) {
    static QTemporaryDir folder;
    static std::map<std::string, QString> saved;
    QString& file = saved[key];
    if (!file.isEmpty())
        return file;
    const std::vector<PlainReference>& references = referencesOf(key, window.open, window.substitute);
    const QString name = QString::fromStdString(key);
    const QString pictures = folder.filePath(name + QStringLiteral("-pictures"));
    if (!QDir().mkpath(pictures))
        qFatal("%s cannot be made", qPrintable(pictures));
    file = folder.filePath(name + QStringLiteral(".reference"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        qFatal("%s", qPrintable(out.errorString()));
    QDataStream stream(&out);
    stream << qint32(references.size());
    for (std::size_t i = 0; i < references.size(); ++i)
        references[i].save(stream, pictures, QStringLiteral("%1-%2").arg(name).arg(i));
    out.close();

    QString qrc = QStringLiteral("<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"%1\">\n")
                      .arg(QLatin1String(kReferenceRoot));
    for (const QString& picture : QDir(pictures).entryList(QDir::Files, QDir::Name))
        qrc +=
            QStringLiteral("  <file alias=\"%1\">%2</file>\n").arg(picture, QDir(pictures).filePath(picture));
    qrc += QStringLiteral("</qresource>\n</RCC>\n");
    QFile qrcFile(file + QStringLiteral(".qrc"));
    if (!qrcFile.open(QIODevice::WriteOnly) || qrcFile.write(qrc.toUtf8()) < 0)
        qFatal("%s", qPrintable(qrcFile.errorString()));
    qrcFile.close();
    QStringList arguments =
        QString::fromLatin1(ZEL7A_PICTURE_RCC_OPTIONS).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    arguments << QStringLiteral("--binary") << QStringLiteral("--output") << file + QStringLiteral(".rcc")
              << qrcFile.fileName();
    QProcess rcc;
    rcc.setProcessChannelMode(QProcess::ForwardedChannels);
    rcc.start(QStringLiteral(ZEL7A_RCC), arguments);
    if (!rcc.waitForFinished(-1) || rcc.exitStatus() != QProcess::NormalExit || rcc.exitCode() != 0)
        qFatal("rcc could not make the reference's pictures");
    return file;
}

// The references of a file savedReferences wrote, their pictures registered
// as an image collection, as an add-on's are when it loads.
std::vector<PlainReference> loadReferences(const QString& file) {
    if (!QResource::registerResource(file + QStringLiteral(".rcc")))
        qFatal("the reference's pictures could not be registered");
    NS_Utilities::registerImageCollection(QLatin1String(kReferencePictures),
                                          QLatin1Char(':') + QLatin1String(kReferenceRoot));
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        qFatal("%s", qPrintable(in.errorString()));
    QDataStream stream(&in);
    qint32 count = 0;
    stream >> count;
    std::vector<PlainReference> references;
    for (qint32 i = 0; i < count; ++i)
        references.emplace_back(stream);
    return references;
}

int freshSamples() {
    static const int samples = std::max(1, qEnvironmentVariableIntValue("ZEL7A_BENCH_FRESH_SAMPLES"));
    return qEnvironmentVariableIsSet("ZEL7A_BENCH_FRESH_SAMPLES") ? samples : 5;
}

// Per iteration a fresh process of this binary runs one sample.
void runFresh(benchmark::State& state, const QStringList& arguments) {
    double again = 0;
    double finished = 0;
    double firstFaults = 0;
    double againFaults = 0;
    double wait = 0;
    double waitOnGui = 0;
    for (auto _ : state) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), arguments);
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit ||
            child.exitCode() != 0) {
            state.SkipWithError("the fresh process failed");
            return;
        }
        long long first = -1;
        long long second = -1;
        long faults[2] = {0, 0};
        long long beforeClock[2] = {0, 0};
        long long last = 0;
        for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
            if (line.startsWith(kSampleLine))
                std::sscanf(line.constData() + std::strlen(kSampleLine), "%lld %lld %ld %ld %lld %lld %lld",
                            &first, &second, &faults[0], &faults[1], &beforeClock[0], &beforeClock[1], &last);
        if (first < 0 || second < 0) {
            state.SkipWithError("the fresh process gave no sample");
            return;
        }
        state.SetIterationTime(double(first) / 1e9);
        again += double(second) / 1e6;
        finished += double(last) / 1e6;
        firstFaults += double(faults[0]);
        againFaults += double(faults[1]);
        wait += double(beforeClock[0]) / 1e6;
        waitOnGui += double(beforeClock[1]) / 1e6;
    }
    state.counters["again_ms"] = benchmark::Counter(again, benchmark::Counter::kAvgIterations);
    // The last frame the windows painted while they settled: the finished window, not its first paint.
    state.counters["finished_ms"] = benchmark::Counter(finished, benchmark::Counter::kAvgIterations);
    // Pages touched for the first time: what the clock counts beyond the instructions.
    state.counters["faults"] = benchmark::Counter(firstFaults, benchmark::Counter::kAvgIterations);
    state.counters["again_faults"] = benchmark::Counter(againFaults, benchmark::Counter::kAvgIterations);
    // From the main window's first paint to the clock: the wait, and the GUI thread's time in it.
    state.counters["wait_ms"] = benchmark::Counter(wait, benchmark::Counter::kAvgIterations);
    state.counters["wait_gui_ms"] = benchmark::Counter(waitOnGui, benchmark::Counter::kAvgIterations);
}

} // namespace

int runFreshProcessSample(int argc, char** argv) {
    if (argc < 3)
        return -1;
    const bool open = std::strcmp(argv[1], kFreshOpen) == 0;
    const bool waited = std::strcmp(argv[1], kFreshOpenWaited) == 0;
    const bool plain = std::strcmp(argv[1], kFreshPlain) == 0;
    if (!open && !waited && !plain)
        return -1;
    const auto found = registered().find(argv[2]);
    if (found == registered().end()) {
        std::fprintf(stderr, "no window %s\n", argv[2]);
        return 2;
    }
    const Registered& window = found->second;
    // A text field that takes the focus as its window opens blinks its
    // caret, which the finished frame would take for a window still
    // changing: the caret stays lit instead.
    QApplication::setCursorFlashTime(0);
    // The memory API and the add-ons come first, as the editor makes them
    // before its main window shows; the reference's process holds them too.
    if (window.prepare)
        window.prepare();
    if (!plain) {
        BeforeClock before;
        const std::unique_ptr<CHostMainWindow> main = editorStarted(before, waited);
        return freshSample(window.open, *main->workspace(), before,
                           std::string(waited ? "fresh-waited-" : "fresh-open-") + argv[2]);
    }
    if (argc < 4)
        return 2;
    const std::vector<PlainReference> references = loadReferences(QString::fromLocal8Bit(argv[3]));
    BeforeClock before;
    const std::unique_ptr<CHostMainWindow> main = editorStarted(before, false);
    return freshSample(
        [&references] {
            Windows windows;
            for (const PlainReference& reference : references)
                windows.push_back(reference.make());
            return windows;
        },
        *main->workspace(), before, std::string("fresh-plain-") + argv[2]);
}

void registerWindow(const char* name, Opener open, Substitute substitute, Prepare prepare) {
    const std::string suffix(name);
    registered()[suffix] = Registered{open, substitute, prepare};
    benchmark::RegisterBenchmark(("BM_Open" + suffix).c_str(), [suffix, open](benchmark::State& state) {
        runWindows(state, suffix, open);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_Plain" + suffix).c_str(), [suffix, open,
                                                                 substitute](benchmark::State& state) {
        runReference(state, suffix, open, substitute);
    })->Unit(benchmark::kMillisecond);
    for (const char* mode : {kFreshOpen, kFreshOpenWaited})
        benchmark::RegisterBenchmark(
            ((mode == kFreshOpen ? "BM_FirstOpen" : "BM_FirstOpenWaited") + suffix).c_str(),
            [suffix, mode](benchmark::State& state) {
                runFresh(state, {QLatin1String(mode), QString::fromStdString(suffix)});
            })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(freshSamples());
    benchmark::RegisterBenchmark(
        ("BM_FirstPlain" + suffix).c_str(),
        [suffix](benchmark::State& state) {
            const QString file = savedReferences(suffix, registered()[suffix]);
            runFresh(state, {QLatin1String(kFreshPlain), QString::fromStdString(suffix), file});
        })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(freshSamples());
}

} // namespace window_bench

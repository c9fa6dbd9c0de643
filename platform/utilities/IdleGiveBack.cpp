#include "platform/utilities/IdleGiveBack.h"
#include "platform/utilities/KeptPictures.h"
#include "platform/utilities/NS_Utilities.h"
#include "platform/utilities/PictureStore.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMdiSubWindow>
#include <QPixmapCache>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

namespace NS_Utilities {

namespace {

// chosen: how often a give-back due while a nested event loop runs looks again.
constexpr int kNestedLoopPollMs = 250;

// chosen: how much more than after the last trim the editor must hold for a give-back to trim. A
// trim's turns cost mostly the same whatever it hands back (they hold and look at every free range
// of the heap), so what the closes since leave is handed back at each give-back: gathered over many
// (up to 8 MB), it made what stays resident climb from one give-back to the next, and the trim
// that came at last long. Below it, what is freed stays for the next window (setUpHeap).
constexpr qint64 kWorthATrim = 1 << 20;

void letGoOfPictures() {
    letGoOfUnusedPictures();
    // The pixmap cache holds what the dials rendered, under their windows' captions, and what Qt's
    // styles drew: most of it for windows that closed, kept up to the cache's limit otherwise. A
    // window that opens again renders its own anew.
    QPixmapCache::clear();
}

// A window of its own or one in the workspace.
bool isAWindow(QObject* object) {
    if (!object->isWidgetType())
        return false;
    return static_cast<QWidget*>(object)->isWindow() || qobject_cast<QMdiSubWindow*>(object);
}

} // namespace

CIdleGiveBack::CIdleGiveBack(int idleMs, QObject* parent) : QObject(parent), m_idleMs(std::max(0, idleMs)) {
    m_wait.setSingleShot(true);
    connect(&m_wait, &QTimer::timeout, this, &CIdleGiveBack::waited);
    m_turn.setSingleShot(true);
    connect(&m_turn, &QTimer::timeout, this, &CIdleGiveBack::turn);
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

CIdleGiveBack::~CIdleGiveBack() {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool CIdleGiveBack::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Close:
        if (isAWindow(watched)) {
            putOff();
            arm();
        }
        break;
    case QEvent::Show:
        if ((m_wait.isActive() || underWay()) && isAWindow(watched)) {
            putOff();
            m_sinceActive.restart();
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
        if (m_wait.isActive() || underWay()) {
            putOff();
            m_sinceActive.restart();
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void CIdleGiveBack::addStep(const QString& name, int budget, Step step) {
    if (step)
        m_steps.push_back({name, std::max(1, budget), std::move(step)});
}

void CIdleGiveBack::arm() {
    m_sinceActive.restart();
    if (!m_wait.isActive())
        m_wait.start(m_idleMs);
}

void CIdleGiveBack::waited() {
    const qint64 left = m_idleMs - m_sinceActive.elapsed();
    if (left > 0) {
        m_wait.start(int(left));
        return;
    }
    // A nested event loop is a dialog the user answers or a close that waits for something: the
    // give-back waits for it to end.
    if (QThread::currentThread()->loopLevel() > 1) {
        m_wait.start(std::max(m_idleMs, kNestedLoopPollMs));
        return;
    }
    if (underWay())
        return;
    // One turn of the event loop for each step, and as many as a step or the trim asks for.
    m_todo = stepsOfAGiveBack();
    m_turns.clear();
    m_next = 0;
    m_stepsNs = 0;
    m_trimNs = 0;
    m_trimTurns = 0;
    m_longestTurnNs = 0;
    m_turn.start(0);
}

std::vector<CIdleGiveBack::NamedStep> CIdleGiveBack::stepsOfAGiveBack() const {
    std::vector<NamedStep> steps = m_steps;
    // One piece of work each.
    const auto once = [](std::function<void()> step) {
        return [step = std::move(step)](int, int& work) {
            step();
            work = 1;
            return true;
        };
    };
    steps.push_back({QLatin1String(kKeptPicturesStep), 1, once([] { letGoOfUnusedKeptPictures(); })});
    steps.push_back({QLatin1String(kPicturesStep), 1, once(letGoOfPictures)});
    return steps;
}

void CIdleGiveBack::giveBackNow() {
    // One under way is done here instead.
    m_todo.clear();
    m_next = 0;
    m_trim.reset();
    m_turn.stop();
    m_wait.stop();
    for (const NamedStep& step : stepsOfAGiveBack()) {
        int work = 0;
        while (!step.run(std::numeric_limits<int>::max(), work)) {
        }
    }
    CHeapSlices().giveBackAll();
    m_residentAfterTrim = residentBytes();
    ++m_givenBack;
}

bool CIdleGiveBack::underWay() const {
    return m_next < m_todo.size() || m_trim;
}

void CIdleGiveBack::putOff() {
    if (!underWay())
        return;
    // Before the user's input is handled (a window it opens takes the heap's free ranges, not
    // fresh pages), what the trim holds goes back to the heap as it was; the give-back starts
    // over once the editor is left alone again.
    m_todo.clear();
    m_next = 0;
    m_trim.reset();
    m_turn.stop();
    ++m_putOff;
    arm();
}

void CIdleGiveBack::turn() {
    if (!underWay())
        return;
    if (QThread::currentThread()->loopLevel() > 1) {
        putOff();
        return;
    }
    QElapsedTimer took;
    took.start();
    const qint64 before = m_stepsNs + m_trimNs;
    if (m_next < m_todo.size()) {
        const NamedStep& step = m_todo[m_next];
        int work = 0;
        const bool done = step.run(step.budget, work);
        m_turns.push_back({step.name, work, step.budget});
        if (done)
            ++m_next;
        m_stepsNs += took.nsecsElapsed();
        // A trim costs the kernel's time for every free range of the heap: worth it only where
        // the editor holds much more than after the last one.
        if (m_next == m_todo.size() && residentBytes() - m_residentAfterTrim >= kWorthATrim)
            m_trim = std::make_unique<CHeapSlices>();
    } else {
        CHeapSlices::Turn taken;
        const bool done = m_trim->turn(&taken);
        m_turns.push_back({QLatin1String(taken.step), taken.work, taken.budget});
        m_trimNs += took.nsecsElapsed();
        ++m_trimTurns;
        if (done) {
            m_trim.reset();
            m_residentAfterTrim = residentBytes();
        }
    }
    m_longestTurnNs = std::max(m_longestTurnNs, m_stepsNs + m_trimNs - before);
    if (underWay()) {
        m_turn.start(0);
        return;
    }
    m_todo.clear();
    m_next = 0;
    m_lastTurns = std::exchange(m_turns, {});
    m_lastTrimMs = double(m_trimNs) / 1e6;
    m_lastTrimTurns = m_trimTurns;
    m_lastTookMs = double(m_stepsNs + m_trimNs) / 1e6;
    m_lastLongestTurnMs = double(m_longestTurnNs) / 1e6;
    ++m_givenBack;
}

void giveBackUnusedMemory() {
    letGoOfUnusedKeptPictures();
    letGoOfPictures();
    CHeapSlices().giveBackAll();
}

} // namespace NS_Utilities

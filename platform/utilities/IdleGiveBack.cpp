#include "platform/utilities/IdleGiveBack.h"
#include "platform/utilities/NS_Utilities.h"
#include "platform/utilities/PictureStore.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMdiSubWindow>
#include <QPixmapCache>
#include <QThread>
#include <QWidget>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace NS_Utilities {

namespace {

// chosen: how often a give-back due while a nested event loop runs looks again.
constexpr int kNestedLoopPollMs = 250;

// chosen: what the heap keeps freed for the next window (setUpHeap) is not worth a trim.
constexpr qint64 kWorthATrim = 8 << 20;

void trimHeap() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

std::vector<std::function<void()>>& processSteps() {
    static std::vector<std::function<void()>> steps;
    return steps;
}

void letGoOfPictures() {
    for (const auto& step : processSteps())
        step();
    letGoOfUnusedPictures();
    // Controls keep what they cut from a picture in the pixmap cache under the picture's cache key.
    // A picture let go gets a new key when it is read again, so those entries would never be found
    // again, and the small ones, which the cache counts as costing nothing, would never leave it.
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
        if (isAWindow(watched))
            arm();
        break;
    case QEvent::Show:
        if (m_wait.isActive() && isAWindow(watched))
            m_sinceActive.restart();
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
        if (m_wait.isActive())
            m_sinceActive.restart();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void CIdleGiveBack::addStep(std::function<void()> step) {
    if (step)
        m_steps.push_back(std::move(step));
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
    QElapsedTimer took;
    took.start();
    for (const auto& step : m_steps)
        step();
    letGoOfPictures();
    // A trim costs the kernel's time for every free page of the heap, given back or not: worth it
    // only where the editor holds much more than after the last one.
    m_lastTrimMs = 0;
    if (residentBytes() - m_residentAfterTrim >= kWorthATrim) {
        const qint64 before = took.nsecsElapsed();
        trimHeap();
        m_lastTrimMs = double(took.nsecsElapsed() - before) / 1e6;
        m_residentAfterTrim = residentBytes();
    }
    m_lastTookMs = double(took.nsecsElapsed()) / 1e6;
    ++m_givenBack;
}

void letGoWhenGivingBack(std::function<void()> step) {
    if (step)
        processSteps().push_back(std::move(step));
}

void giveBackUnusedMemory() {
    letGoOfPictures();
    trimHeap();
}

} // namespace NS_Utilities

#include "platform/hostserver/CAppServer_zel7a.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>
#include <deque>
#include <memory>

QRecursiveMutex* CAppServer_zel7a::s_lock = nullptr;
QObject* CAppServer_zel7a::s_marshallDispatcher = nullptr;

namespace {

QMutex& serverMutex() {
    static QMutex mutex;
    return mutex;
}

// Work waiting for the GUI thread, oldest first, and whether a wake-up for
// it is still in Qt's queue. A burst of posts (a fader move from the
// console) costs one wake-up of the GUI thread, not one each. Guarded by
// serverMutex().
std::deque<TMarshallEvent_zel7a*> s_pending;
bool s_wakeUpQueued = false;

// Asks the dispatcher to run what waits. Called with serverMutex() held.
void queueWakeUp(QObject* dispatcher) {
    if (s_wakeUpQueued)
        return;
    s_wakeUpQueued = true;
    QCoreApplication::postEvent(dispatcher, new QEvent(TMarshallEvent_zel7a::eventType()));
}

// Runs the work that waits when it is called, in the order it was posted,
// each outside the lock. Work posted meanwhile waits for the next wake-up: a
// thread that keeps posting cannot hold the caller here. Before running one,
// another wake-up is queued while more wait, so that an event loop the work
// opens (a question to the user) still runs the rest.
void runPending() {
    std::size_t left = 0;
    {
        QMutexLocker lock(&serverMutex());
        left = s_pending.size();
    }
    for (; left > 0; --left) {
        std::unique_ptr<TMarshallEvent_zel7a> next;
        {
            QMutexLocker lock(&serverMutex());
            if (s_pending.empty())
                return;
            next.reset(s_pending.front());
            s_pending.pop_front();
            if (!s_pending.empty() && CAppServer_zel7a::s_marshallDispatcher)
                queueWakeUp(CAppServer_zel7a::s_marshallDispatcher);
        }
        next->deliver();
    }
}

class MarshallDispatcher : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() == TMarshallEvent_zel7a::eventType()) {
            {
                QMutexLocker lock(&serverMutex());
                s_wakeUpQueued = false;
            }
            runPending();
            return true;
        }
        return QObject::event(e);
    }
};

CAppServer_zel7a* s_server = nullptr;

// The lock outlives every server: a caller that read s_lock just before the
// last release must still find a live mutex.
QRecursiveMutex& commandMapLock() {
    static QRecursiveMutex lock;
    return lock;
}

bool onDispatcherThread() {
    return CAppServer_zel7a::s_marshallDispatcher &&
           CAppServer_zel7a::s_marshallDispatcher->thread() == QThread::currentThread();
}

} // namespace

CAppServer_zel7a::CAppServer_zel7a() {
    auto* dispatcher = new MarshallDispatcher;
    if (QCoreApplication* app = QCoreApplication::instance())
        dispatcher->moveToThread(app->thread());
    s_marshallDispatcher = dispatcher;
    s_lock = &commandMapLock();
}

CAppServer_zel7a::~CAppServer_zel7a() {
    QObject* dispatcher = s_marshallDispatcher;
    s_marshallDispatcher = nullptr;
    s_lock = nullptr;
    if (dispatcher->thread() == QThread::currentThread() || !dispatcher->thread()->isRunning())
        delete dispatcher;
    else
        dispatcher->deleteLater();
}

CAppServer_zel7a* CAppServer_zel7a::Instance() {
    QMutexLocker lock(&serverMutex());
    if (!s_server)
        s_server = new CAppServer_zel7a;
    ++s_server->m_refs;
    return s_server;
}

void CAppServer_zel7a::release() {
    std::deque<TMarshallEvent_zel7a*> dropped;
    {
        QMutexLocker lock(&serverMutex());
        if (this != s_server || m_refs <= 0)
            return;
        if (--m_refs > 0)
            return;
        s_server = nullptr;
        delete this;
        // Work still waiting goes unrun with the server; what it holds is
        // let go outside the lock.
        dropped.swap(s_pending);
        s_wakeUpQueued = false;
    }
    for (TMarshallEvent_zel7a* work : dropped)
        delete work;
}

void CAppServer_zel7a::PrepareForBusyAction() {
    // Work already marshalled to the GUI thread runs before the long action
    // changes what it refers to. Only that work runs here, so no user input
    // or deferred delete re-enters the caller.
    if (onDispatcherThread())
        runPending();
}

TMarshallEvent_zel7a::TMarshallEvent_zel7a(QObject* receiver, Callback0 callback)
    : TMarshallEvent_zel7a(receiver, std::function<void(QObject*)>([callback](QObject* r) { callback(r); })) {
}

TMarshallEvent_zel7a::TMarshallEvent_zel7a(QObject* receiver, Callback1 callback, long a)
    : TMarshallEvent_zel7a(receiver,
                           std::function<void(QObject*)>([callback, a](QObject* r) { callback(r, a); })) {}

TMarshallEvent_zel7a::TMarshallEvent_zel7a(QObject* receiver, Callback3 callback, quintptr a, quintptr b,
                                           quintptr c)
    : TMarshallEvent_zel7a(receiver, std::function<void(QObject*)>(
                                         [callback, a, b, c](QObject* r) { callback(r, a, b, c); })) {}

TMarshallEvent_zel7a::TMarshallEvent_zel7a(QObject* receiver, std::function<void(QObject*)> work)
    : QEvent(eventType()), m_receiver(receiver), m_hasReceiver(receiver != nullptr), m_work(std::move(work)) {
}

TMarshallEvent_zel7a::~TMarshallEvent_zel7a() = default;

QEvent::Type TMarshallEvent_zel7a::eventType() {
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool TMarshallEvent_zel7a::post() {
    // Held so that the last release cannot delete the dispatcher between the
    // test and the post.
    QMutexLocker lock(&serverMutex());
    QObject* dispatcher = CAppServer_zel7a::s_marshallDispatcher;
    if (!dispatcher) {
        qWarning("TMarshallEvent_zel7a: no application server; the call is dropped");
        delete this;
        return false;
    }
    s_pending.push_back(this);
    queueWakeUp(dispatcher);
    return true;
}

bool TMarshallEvent_zel7a::postTo(QObject* receiver, std::function<void(QObject*)> work) {
    return (new TMarshallEvent_zel7a(receiver, std::move(work)))->post();
}

bool TMarshallEvent_zel7a::deliver() {
    if (!m_work || (m_hasReceiver && !m_receiver))
        return false;
    m_work(m_receiver.data());
    return true;
}

#include "platform/hostserver/CAppServer_zel7a.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>

QRecursiveMutex* CAppServer_zel7a::s_lock = nullptr;
QObject* CAppServer_zel7a::s_marshallDispatcher = nullptr;

namespace {

class MarshallDispatcher : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() == TMarshallEvent_zel7a::eventType()) {
            static_cast<TMarshallEvent_zel7a*>(e)->deliver();
            return true;
        }
        return QObject::event(e);
    }
};

QMutex& serverMutex() {
    static QMutex mutex;
    return mutex;
}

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
    // Deleting the dispatcher drops the events still queued for it unrun.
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
    QMutexLocker lock(&serverMutex());
    if (this != s_server || m_refs <= 0)
        return;
    if (--m_refs == 0) {
        s_server = nullptr;
        delete this;
    }
}

void CAppServer_zel7a::PrepareForBusyAction() {
    // Work already marshalled to the GUI thread runs before the long action
    // changes what it refers to. Only the dispatcher's own events are run
    // here, so no user input or deferred delete re-enters the caller.
    if (onDispatcherThread())
        QCoreApplication::sendPostedEvents(s_marshallDispatcher, TMarshallEvent_zel7a::eventType());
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
    QCoreApplication::postEvent(dispatcher, this);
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

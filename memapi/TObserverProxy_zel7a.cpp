#include "memapi/TObserverProxy_zel7a.h"
#include "memapi/ObserverConnection.h"

#include "memapi/MemAPIRef.h"
#include "memapi/TMemProxy_zel7a.h"
#include "platform/hostserver/CAppServer_zel7a.h"
#include "platform/utilities/NS_Utilities.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>

#include <algorithm>
#include <mutex>

TObserverProxy_zel7a::TObserverProxy_zel7a() : QObject(nullptr) {}
TObserverProxy_zel7a::~TObserverProxy_zel7a() = default;

void TObserverProxy_zel7a::activate(const quint8* data) {
    trigger(data, 0, 0);
}

bool TObserverProxy_zel7a::event(QEvent* e) {
    if (e->type() == static_cast<QEvent::Type>(kObserverEventType)) {
        const quint16 value = quint16(static_cast<TObserverEvent_zel7a*>(e)->data() & 0xFFFF);
        trigger(reinterpret_cast<const quint8*>(&value), 0, 0);
        return true;
    }
    // Other events of our own are not this observer's; Qt's own (deferred
    // delete, queued calls) still need QObject.
    if (e->type() >= QEvent::User)
        return false;
    return QObject::event(e);
}

namespace {

// The process(const quint8*, int, quint32) slot of a class: the static call
// of the class that declares it and its index there; no call when the class
// has none.
struct ProcessSlot {
    void (*call)(QObject*, QMetaObject::Call, int, void**) = nullptr;
    int index = -1;
};

ProcessSlot lookUpProcessSlot(const QMetaObject* meta) {
    const int index = meta->indexOfSlot("process(const quint8*,int,quint32)");
    if (index < 0) {
        qWarning("TObserverProxy_zel7a: %s has no slot process(const quint8*,int,quint32)",
                 meta->className());
        return {};
    }
    const QMetaObject* declaring = meta;
    while (index < declaring->methodOffset())
        declaring = declaring->superClass();
    return {declaring->d.static_metacall, index - declaring->methodOffset()};
}

ProcessSlot processSlotOf(const QMetaObject* meta) {
    // A window registers its controls class after class, each for several keys: the class asked
    // last on this thread answers without the lock and the table.
    thread_local const QMetaObject* lastClass = nullptr;
    thread_local ProcessSlot lastSlot;
    if (meta == lastClass)
        return lastSlot;
    static std::mutex guard;
    static QHash<const QMetaObject*, ProcessSlot> known;
    std::lock_guard lock(guard);
    auto found = known.constFind(meta);
    if (found == known.constEnd())
        found = known.insert(meta, lookUpProcessSlot(meta));
    lastClass = meta;
    lastSlot = *found;
    return lastSlot;
}

thread_local const TObserverProxy_zel7a* t_triggering = nullptr;

} // namespace

bool TObserverProxy_zel7a::addReceiver(const QObject* receiver, bool once) {
    const ProcessSlot slot = receiver ? processSlotOf(receiver->metaObject()) : ProcessSlot{};
    if (!slot.call)
        return false;
    const QMutexLocker lock(&m_lock);
    // A receiver destroyed while connected leaves its place here.
    m_receivers.removeIf([](const Receiver& r) { return r.object.isNull(); });
    if (once && std::any_of(m_receivers.cbegin(), m_receivers.cend(),
                            [receiver](const Receiver& r) { return r.object == receiver; }))
        return false;
    m_receivers.append({QPointer<QObject>(const_cast<QObject*>(receiver)), slot.call, slot.index});
    return true;
}

bool TObserverProxy_zel7a::connectProcess(const QObject* receiver) {
    return addReceiver(receiver, false);
}

bool TObserverProxy_zel7a::connectProcessOnce(const QObject* receiver) {
    return addReceiver(receiver, true);
}

bool connectProcessOnce(TObserverProxy_zel7a& observer, const QObject* receiver) {
    return observer.connectProcessOnce(receiver);
}

bool TObserverProxy_zel7a::disconnectProcess(const QObject* receiver) {
    if (!receiver || !processSlotOf(receiver->metaObject()).call)
        return false;
    const QMutexLocker lock(&m_lock);
    bool was = false;
    // Receivers that are gone go too.
    m_receivers.removeIf([receiver, &was](const Receiver& r) {
        was = was || r.object == receiver;
        return r.object.isNull() || r.object == receiver;
    });
    return was;
}

bool TObserverProxy_zel7a::watched() const {
    return receiverCount() > 0;
}

int TObserverProxy_zel7a::receiverCount() const {
    const QMutexLocker lock(&m_lock);
    return int(std::count_if(m_receivers.cbegin(), m_receivers.cend(),
                             [](const Receiver& r) { return !r.object.isNull(); }));
}

bool TObserverProxy_zel7a::stillConnected(const Receiver& receiver) const {
    const QMutexLocker lock(&m_lock);
    return std::any_of(m_receivers.cbegin(), m_receivers.cend(), [&receiver](const Receiver& r) {
        return r.object == receiver.object && r.index == receiver.index;
    });
}

void TObserverProxy_zel7a::trigger(const quint8* data, int op, quint32 key) {
    // The receivers as they are now, called outside the lock: a receiver's
    // process may connect or disconnect receivers, on this observer too.
    QVarLengthArray<Receiver, 4> now;
    {
        const QMutexLocker lock(&m_lock);
        if (m_receivers.isEmpty())
            return;
        now.append(m_receivers.constData(), m_receivers.size());
    }
    const TObserverProxy_zel7a* outer = t_triggering;
    t_triggering = this;
    void* arguments[] = {nullptr, &data, &op, &key};
    for (qsizetype i = 0; i < now.size(); ++i) {
        QObject* object = now[i].object.data();
        if (!object || (i > 0 && !stillConnected(now[i])))
            continue;
        now[i].call(object, QMetaObject::InvokeMetaMethod, now[i].index, arguments);
    }
    t_triggering = outer;
}

const TObserverProxy_zel7a* TObserverProxy_zel7a::triggering() {
    return t_triggering;
}

TObserverEvent_zel7a::TObserverEvent_zel7a(quintptr data)
    : QEvent(static_cast<QEvent::Type>(kObserverEventType)), m_data(data) {}
TObserverEvent_zel7a::~TObserverEvent_zel7a() = default;

namespace {

// One queued refresh: what to refresh and through which memory API. It is
// the marshalled event's receiver and lives until the event runs.
class X_Guard : public QObject {
public:
    X_Guard(QObject* target, IMemAPI* api) : m_target(target), m_api(api), m_hadAPI(api != nullptr) {}

    void deliver() {
        auto* proxy = m_target ? dynamic_cast<TMemProxyBasic_zel7a*>(m_target.data()) : nullptr;
        IMemAPI* api = m_api.get();
        if (m_hadAPI && !api) {
            // The memory API went away while the refresh waited: the proxy
            // would read from a dead object. Only let it queue again later.
            if (proxy)
                InterlockedExchangeAdd(&proxy->m_pendingUpdates, -1);
            return;
        }
        if (api)
            api->MAPI_lock(true);
        if (proxy) {
            proxy->process(nullptr, kProcessRefresh, kProcessKeyObserver);
            InterlockedExchangeAdd(&proxy->m_pendingUpdates, -1);
        }
        if (api) {
            api->MAPI_lock(false);
            api->MAPI_serviceFrequentTasks();
        }
    }

private:
    QPointer<QObject> m_target;
    MemAPIRef m_api;
    bool m_hadAPI;
};

void deliverRefresh(QObject* receiver) {
    auto* guard = dynamic_cast<X_Guard*>(receiver);
    if (!guard)
        return;
    guard->deliver();
    delete guard;
}

} // namespace

long MAPI_postObserverEvent(IMemAPI* api, TMemProxyBasic_zel7a* proxy) {
    if (!api || !proxy)
        return kMAPI_OK;
    api->MAPI_lock(true);
    QObject* target = dynamic_cast<QObject*>(proxy);
    if (target && !codeSaysYes(api->MAPI_closingDown(false)) &&
        InterlockedExchangeAdd(&proxy->m_pendingUpdates, 0) <= 0) {
        InterlockedExchangeAdd(&proxy->m_pendingUpdates, 1);
        auto* guard = new X_Guard(target, proxy->m_memAPI);
        if (QCoreApplication* app = QCoreApplication::instance())
            guard->moveToThread(app->thread());
        if (!(new TMarshallEvent_zel7a(guard, &deliverRefresh))->post()) {
            InterlockedExchangeAdd(&proxy->m_pendingUpdates, -1);
            delete guard;
        }
    }
    api->MAPI_lock(false);
    return kMAPI_OK;
}

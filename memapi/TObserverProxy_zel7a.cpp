#include "memapi/TObserverProxy_zel7a.h"
#include "memapi/ObserverConnection.h"

#include "memapi/MemAPIRef.h"
#include "memapi/TMemProxy_zel7a.h"
#include "platform/hostserver/CAppServer_zel7a.h"
#include "platform/utilities/NS_Utilities.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaMethod>
#include <QPointer>

#include <mutex>

TObserverProxy_zel7a::TObserverProxy_zel7a() : QObject(nullptr) {}
TObserverProxy_zel7a::~TObserverProxy_zel7a() = default;

void TObserverProxy_zel7a::activate(const quint8* data) {
    emit trigger(data, 0, 0);
}

bool TObserverProxy_zel7a::event(QEvent* e) {
    if (e->type() == static_cast<QEvent::Type>(kObserverEventType)) {
        const quint16 value = quint16(static_cast<TObserverEvent_zel7a*>(e)->data() & 0xFFFF);
        emit trigger(reinterpret_cast<const quint8*>(&value), 0, 0);
        return true;
    }
    // Other events of our own are not this observer's; Qt's own (deferred
    // delete, queued calls) still need QObject.
    if (e->type() >= QEvent::User)
        return false;
    return QObject::event(e);
}

namespace {

// The method index of process(const quint8*, int, quint32) in the class, -1
// when it has none.
int processSlotOf(const QMetaObject* meta) {
    // A window registers its controls class after class, each for several keys: the class asked
    // last on this thread answers without the lock and the table.
    thread_local const QMetaObject* lastClass = nullptr;
    thread_local int lastSlot = -1;
    if (meta == lastClass)
        return lastSlot;
    static std::mutex guard;
    static QHash<const QMetaObject*, int> known;
    std::lock_guard lock(guard);
    const auto found = known.constFind(meta);
    if (found != known.constEnd()) {
        lastClass = meta;
        lastSlot = *found;
        return lastSlot;
    }
    const int index = meta->indexOfSlot("process(const quint8*,int,quint32)");
    if (index < 0)
        qWarning("TObserverProxy_zel7a: %s has no slot process(const quint8*,int,quint32)",
                 meta->className());
    known.insert(meta, index);
    lastClass = meta;
    lastSlot = index;
    return index;
}

int triggerSignal() {
    static const int index = QMetaMethod::fromSignal(&TObserverProxy_zel7a::trigger).methodIndex();
    return index;
}

} // namespace

bool TObserverProxy_zel7a::connectProcess(const QObject* receiver) {
    const int slot = receiver ? processSlotOf(receiver->metaObject()) : -1;
    return slot >= 0 &&
           bool(QMetaObject::connect(this, triggerSignal(), receiver, slot, Qt::DirectConnection));
}

bool connectProcessOnce(TObserverProxy_zel7a& observer, const QObject* receiver) {
    const int slot = receiver ? processSlotOf(receiver->metaObject()) : -1;
    return slot >= 0 &&
           bool(QMetaObject::connect(&observer, triggerSignal(), receiver, slot,
                                     Qt::ConnectionType(Qt::DirectConnection | Qt::UniqueConnection)));
}

bool TObserverProxy_zel7a::disconnectProcess(const QObject* receiver) {
    const int slot = receiver ? processSlotOf(receiver->metaObject()) : -1;
    return slot >= 0 && QMetaObject::disconnect(this, triggerSignal(), receiver, slot);
}

bool TObserverProxy_zel7a::watched() const {
    return isSignalConnected(QMetaMethod::fromSignal(&TObserverProxy_zel7a::trigger));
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

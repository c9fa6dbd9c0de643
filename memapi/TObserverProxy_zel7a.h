// Delivery of parameter changes: one observer per observer key, and the
// queueing of refreshes to the GUI thread.
#pragma once

#include "memapi/MemAPITypes.h"
#include "memapi/memapi_export.h"

#include <QBasicMutex>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QVarLengthArray>

class IMemAPI;
class TMemProxyBasic_zel7a;

// Kept in the memory API's observer dictionary; every proxy registered for
// the key is connected (directly) to trigger.
//
// The observer keeps its receivers itself rather than as Qt connections: a
// window's first opening makes thousands of observers and connects them, and
// a Qt connection costs a sender's connection data and a connection object
// each. What it delivers and how stay as a direct connection had them: each
// receiver's process slot, on the calling thread, in the order connected; a
// receiver that is destroyed or disconnected is not called any more, also
// during a delivery that is under way.
class ZEL7A_MEMAPI_EXPORT TObserverProxy_zel7a : public QObject {
    Q_OBJECT
public:
    TObserverProxy_zel7a();
    ~TObserverProxy_zel7a() override;

    // Triggers with (data, 0, 0) on the calling thread. Null for a parameter
    // change; the received block for the meter and time-code keys.
    virtual void activate(const quint8* data);
    // A TObserverEvent_zel7a triggers with a pointer to the low 16 bits of
    // its data word.
    bool event(QEvent* event) override;

    // Connects trigger (directly) to the receiver's slot
    // process(const quint8*, int, quint32), or disconnects the two; false
    // when the receiver has no such slot or, disconnecting, when they were
    // not connected. A receiver connected twice is called twice; disconnecting
    // ends all its connections. The slot is looked up once per class: opening
    // a window connects thousands of bound objects, and connecting by
    // signature strings would parse them every time.
    bool connectProcess(const QObject* receiver);
    bool disconnectProcess(const QObject* receiver);
    // Connects only a receiver that is not connected yet.
    bool connectProcessOnce(const QObject* receiver);
    // Whether any receiver is connected to trigger.
    bool watched() const;
    // How many connections to living receivers there are.
    int receiverCount() const;

    // Calls every connected receiver's process(data, op, key), on the calling
    // thread, in the order they were connected. Receivers connected during
    // the call are called from the next one on.
    void trigger(const quint8* data, int op, quint32 key);
    // The observer whose trigger is calling on this thread, null outside one:
    // what a receiver's process asks in place of QObject::sender().
    static const TObserverProxy_zel7a* triggering();

private:
    using StaticMetacall = void (*)(QObject*, QMetaObject::Call, int, void**);
    struct Receiver {
        QPointer<QObject> object;
        // The process slot as the class that declares it calls it.
        StaticMetacall call = nullptr;
        int index = -1;
    };
    bool addReceiver(const QObject* receiver, bool once);
    bool stillConnected(const Receiver& receiver) const;

    // Guards the receivers: the worker triggers while the GUI thread connects.
    mutable QBasicMutex m_lock;
    QVarLengthArray<Receiver, 1> m_receivers;
};

// The event an observer turns into a trigger carrying a 16-bit value.
class ZEL7A_MEMAPI_EXPORT TObserverEvent_zel7a : public QEvent {
public:
    explicit TObserverEvent_zel7a(quintptr data);
    ~TObserverEvent_zel7a() override;
    quintptr data() const { return m_data; }

private:
    quintptr m_data;
};

// Queues one refresh of the proxy on the GUI thread: process(null, 0, 0)
// under the memory mutex there. At most one refresh is pending per proxy; it
// reads the value when it runs, so it covers every change made meanwhile.
// Nothing is queued once the memory API is closing down. A refresh whose
// proxy or memory API is gone by then is dropped. Answers 0.
ZEL7A_MEMAPI_EXPORT long MAPI_postObserverEvent(IMemAPI* api, TMemProxyBasic_zel7a* proxy);

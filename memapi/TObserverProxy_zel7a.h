// Delivery of parameter changes: one observer per observer key, and the
// queueing of refreshes to the GUI thread.
#pragma once

#include "memapi/MemAPITypes.h"
#include "memapi/memapi_export.h"

#include <QEvent>
#include <QObject>

class IMemAPI;
class TMemProxyBasic_zel7a;

// Kept in the memory API's observer dictionary; every proxy registered for
// the key is connected (directly) to trigger.
class ZEL7A_MEMAPI_EXPORT TObserverProxy_zel7a : public QObject {
    Q_OBJECT
public:
    TObserverProxy_zel7a();
    ~TObserverProxy_zel7a() override;

    // Emits trigger(data, 0, 0) on the calling thread. Null for a parameter
    // change; the received block for the meter and time-code keys.
    virtual void activate(const quint8* data);
    // A TObserverEvent_zel7a triggers with a pointer to the low 16 bits of
    // its data word.
    bool event(QEvent* event) override;

    // Connects trigger (directly) to the receiver's slot
    // process(const quint8*, int, quint32), or disconnects the two; false
    // when the receiver has no such slot or, disconnecting, when they were
    // not connected. The slot is looked up once per class: opening a window
    // connects thousands of bound objects, and connecting by signature
    // strings would parse them every time.
    bool connectProcess(const QObject* receiver);
    bool disconnectProcess(const QObject* receiver);
    // Whether any receiver is connected to trigger.
    bool watched() const;

signals:
    void trigger(const quint8* data, int op, quint32 key);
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

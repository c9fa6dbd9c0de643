// The application server: one per process, made by the host. It carries
// work posted from other threads to the GUI thread and guards the library
// command map.
#pragma once

#include "platform/hostserver/hostserver_export.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QRecursiveMutex>
#include <functional>

class ZEL7A_HOSTSERVER_EXPORT CAppServer_zel7a {
public:
    // The process-wide server, made on first use (on the GUI thread the
    // first time); counted: each Instance() is matched by a release().
    static CAppServer_zel7a* Instance();
    void release();

    // Called before long actions (memory rebuild, reading a console file,
    // opening an editor window): lets pending GUI work run first.
    void PrepareForBusyAction();

    // Guards the library command map; null until the server exists.
    static QRecursiveMutex* s_lock;
    // Runs every posted TMarshallEvent_zel7a on the GUI thread; it receives
    // an event of that type whenever posted work waits.
    static QObject* s_marshallDispatcher;

private:
    CAppServer_zel7a();
    ~CAppServer_zel7a();
    long m_refs = 0;
};

// A callback with up to three int or pointer arguments, carried to the GUI
// thread. Post it with post(); on the GUI thread the dispatcher calls the
// callback with the receiver and the arguments, unless the receiver was
// destroyed in the meantime, in which case the event is dropped unrun. An
// event made with a null receiver has nothing to outlive and always runs.
// Posted events run in the order they were posted; the dispatcher owns and
// deletes them.
class ZEL7A_HOSTSERVER_EXPORT TMarshallEvent_zel7a : public QEvent {
public:
    using Callback0 = void (*)(QObject* receiver);
    using Callback1 = void (*)(QObject* receiver, long a);
    using Callback3 = void (*)(QObject* receiver, quintptr a, quintptr b, quintptr c);

    TMarshallEvent_zel7a(QObject* receiver, Callback0 callback);
    TMarshallEvent_zel7a(QObject* receiver, Callback1 callback, long a);
    TMarshallEvent_zel7a(QObject* receiver, Callback3 callback, quintptr a, quintptr b = 0, quintptr c = 0);
    // Any callable, for code of our own.
    TMarshallEvent_zel7a(QObject* receiver, std::function<void(QObject*)> work);
    ~TMarshallEvent_zel7a() override;

    // Hands the event to the dispatcher; false (and the event deleted unrun)
    // when no server exists to deliver it.
    bool post();
    // Posts a new event; shorthand for new TMarshallEvent_zel7a(...)->post().
    static bool postTo(QObject* receiver, std::function<void(QObject*)> work);

    static QEvent::Type eventType();

    // Runs the callback when the receiver is still alive; answers whether it ran.
    bool deliver();

private:
    QPointer<QObject> m_receiver;
    bool m_hasReceiver;
    std::function<void(QObject*)> m_work;
};

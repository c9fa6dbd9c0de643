// A waiter for one reply of the console. wait() installs it as the memory
// API's one reply handler, sends the request, sleeps until a reply is
// reported or the time runs out, uninstalls it and schedules its deletion.
// The console link derives one class per kind of request, recognising its
// reply in one of the two match operations and reporting it with
// msgReceived.
//
// Replies are matched on the thread that delivers them, so a waiter is
// handed to that thread only whole and only while it waits: the memory API
// takes nothing but a waiter inside its wait() (a constructor, of this class
// or a derived one, cannot install it), and wait() takes it out again, under
// the memory mutex the delivery holds, before it answers. Nothing delivered
// after that reaches the waiter, its outputs or its memory. It deletes itself
// afterwards; it is never deleted from outside, nor made on the stack.
//
// The waiter holds no lock while it sends, and a reply reported before the
// wait begins is kept, so a reply that races the request is neither lost nor
// able to deadlock the sender against the thread that delivers it. The
// waiting thread must not hold the memory mutex: replies are delivered under
// it.
#pragma once

#include "memapi/memapi_export.h"

#include <QMutex>
#include <QObject>
#include <QWaitCondition>
#include <atomic>

class IMemAPI;

class ZEL7A_MEMAPI_EXPORT TResponseHandler_zel7a : public QObject {
    Q_OBJECT
public:
    explicit TResponseHandler_zel7a(IMemAPI& api);

    // Installs the waiter, sends length bytes of request (nothing when length
    // is 0 or less) and waits up to timeoutMs; uninstalls it before it
    // answers. Answers the reply's code when it is not 0; otherwise 0 for a
    // reply in time, kMAPI_NoReply without one, or the send's failure. Call
    // it once, on the constructing thread; the object must not be used
    // afterwards.
    virtual long wait(const void* request, int length, int timeoutMs);
    // Offered every incoming reply-type message (the bytes after its header).
    virtual void match(const unsigned char* message, int length);
    // Told after a received parameter block has been applied.
    virtual void match(short element, short parameter, short channel);

    // Reports a reply's code (kMAPI_Cancelled aborts a wait) and wakes the
    // waiter. Any thread.
    void msgReceived(long code);

    // Whether the waiter is inside its wait(), the only time the memory API
    // takes it as its reply handler.
    bool waiting() const { return m_waiting.load(std::memory_order_acquire); }

protected:
    // Deleted by itself only (deleteLater after its wait), never while
    // installed.
    ~TResponseHandler_zel7a() override;

    IMemAPI* m_api;

private:
    void uninstall();

    long m_code;
    bool m_replied = false;
    std::atomic<bool> m_waiting{false};
    QWaitCondition m_condition;
    QMutex m_mutex;
};

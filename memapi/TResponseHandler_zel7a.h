// A waiter for one reply of the console. It installs itself as the memory
// API's one reply handler on construction; wait() sends the request, sleeps
// until a reply is reported or the time runs out, uninstalls itself and
// schedules its deletion. The console link derives one class per kind of
// request, recognising its reply in one of the two match operations and
// reporting it with msgReceived.
//
// The waiter holds no lock while it sends, and a reply reported before the
// wait begins is kept, so a reply that races the request is neither lost nor
// able to deadlock the sender against the thread that delivers it. The
// waiting thread must not hold the memory mutex: replies are delivered under
// it.
#pragma once

#include "memapi/MemAPIRef.h"
#include "memapi/memapi_export.h"

#include <QMutex>
#include <QObject>
#include <QWaitCondition>

class IMemAPI;

class ZEL7A_MEMAPI_EXPORT TResponseHandler_zel7a : public QObject {
    Q_OBJECT
public:
    explicit TResponseHandler_zel7a(IMemAPI& api);
    // Uninstalls itself when it is still the installed handler.
    ~TResponseHandler_zel7a() override;

    // Sends length bytes of request (nothing when length is 0 or less) and
    // waits up to timeoutMs. Answers the reply's code when it is not 0;
    // otherwise 0 for a reply in time, kMAPI_NoReply without one, or the
    // send's failure. Call it once, on the constructing thread; the object
    // must not be used afterwards.
    virtual long wait(const void* request, int length, int timeoutMs);
    // Offered every incoming reply-type message (the bytes after its header).
    virtual void match(const unsigned char* message, int length);
    // Told after a received parameter block has been applied.
    virtual void match(short element, short parameter, short channel);

    // Reports a reply's code (kMAPI_Cancelled aborts a wait) and wakes the
    // waiter. Any thread.
    void msgReceived(long code);

protected:
    IMemAPI* m_api;

private:
    void uninstall();

    // The memory API as the destructor may meet it: gone by then when the waiter outlived it.
    MemAPIRef m_apiRef;

    long m_code;
    bool m_replied = false;
    QWaitCondition m_condition;
    QMutex m_mutex;
};

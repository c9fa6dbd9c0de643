#include "memapi/TResponseHandler_zel7a.h"

#include "memapi/IMemAPI.h"
#include "memapi/StdIMemAPI_zel7a.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

TResponseHandler_zel7a::TResponseHandler_zel7a(IMemAPI& api)
    : QObject(nullptr), m_api(&api), m_code(kMAPI_NoReply) {}

TResponseHandler_zel7a::~TResponseHandler_zel7a() {
    // wait() has taken it out: the delivering thread cannot reach it.
    Q_ASSERT(!waiting());
}

void TResponseHandler_zel7a::uninstall() {
    // Only while it is still this waiter: a newer one may have been
    // installed in the meantime.
    if (auto* std = dynamic_cast<StdIMemAPI_zel7a*>(m_api))
        std->clearResponseHandler(this);
    else
        m_api->MAPI_setResponseHandler(nullptr);
}

long TResponseHandler_zel7a::wait(const void* request, int length, int timeoutMs) {
    // Handed to the delivering thread only now that it is whole.
    m_waiting.store(true, std::memory_order_release);
    m_api->MAPI_setResponseHandler(this);
    long result = kMAPI_OK;
    bool sent = true;
    if (length > 0) {
        result = m_api->MAPI_sendMIDI(request, length);
        sent = result == kMAPI_OK;
    }
    // Only a request that went out is waited for, and never under the memory mutex.
    if (auto* std = dynamic_cast<StdIMemAPI_zel7a*>(m_api); std && sent)
        checkMemoryMutexNotHeld(std->memoryMutex(), "waiting for a reply");
    if (sent) {
        QMutexLocker lock(&m_mutex);
        const QDeadlineTimer deadline(timeoutMs);
        while (!m_replied)
            if (!m_condition.wait(&m_mutex, deadline))
                break;
    }
    // Out of the delivering thread's reach before the answer is read: what
    // was matched until now counts, and nothing delivered later reaches the
    // waiter or what it writes to.
    uninstall();
    m_waiting.store(false, std::memory_order_release);
    QMutexLocker lock(&m_mutex);
    if (sent)
        result = m_replied ? kMAPI_OK : kMAPI_NoReply;
    if (m_code != kMAPI_OK)
        result = m_code;
    lock.unlock();
    deleteLater();
    return result;
}

void TResponseHandler_zel7a::match(const unsigned char*, int) {}
void TResponseHandler_zel7a::match(short, short, short) {}

void TResponseHandler_zel7a::msgReceived(long code) {
    QMutexLocker lock(&m_mutex);
    m_code = code;
    m_replied = true;
    m_condition.wakeAll();
}

#include "memapi/TResponseHandler_zel7a.h"

#include "memapi/IMemAPI.h"
#include "memapi/StdIMemAPI_zel7a.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

TResponseHandler_zel7a::TResponseHandler_zel7a(IMemAPI& api)
    : QObject(nullptr), m_api(&api), m_apiRef(&api), m_code(kMAPI_NoReply) {
    m_api->MAPI_setResponseHandler(this);
}

TResponseHandler_zel7a::~TResponseHandler_zel7a() {
    if (auto* std = dynamic_cast<StdIMemAPI_zel7a*>(m_apiRef.get()))
        std->clearResponseHandler(this);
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
    long result = kMAPI_OK;
    bool sent = true;
    if (length > 0) {
        result = m_api->MAPI_sendMIDI(request, length);
        sent = result == kMAPI_OK;
    }
    if (auto* std = dynamic_cast<StdIMemAPI_zel7a*>(m_api))
        checkMemoryMutexNotHeld(std->memoryMutex(), "waiting for a reply");
    QMutexLocker lock(&m_mutex);
    if (sent) {
        const QDeadlineTimer deadline(timeoutMs);
        while (!m_replied)
            if (!m_condition.wait(&m_mutex, deadline))
                break;
        result = m_replied ? kMAPI_OK : kMAPI_NoReply;
    }
    if (m_code != kMAPI_OK)
        result = m_code;
    lock.unlock();
    uninstall();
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

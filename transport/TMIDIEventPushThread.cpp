/*
 * Carries message pointers through a byte ring from the transport's read to its observers. push
 * writes a pointer and then signals; run sleeps until a pointer or the stop bit is there, delivers
 * without holding the wake lock and deletes each message afterwards.
 */
#include "transport/TMIDIEventPushThread.h"
#include "transport/TMIDITransport_zel7a.h"

TMIDIEventPushThread::TMIDIEventPushThread(TMIDITransport_zel7a* transport) : m_transport(transport) {}

TMIDIEventPushThread::~TMIDIEventPushThread() {
    // A null wake token may still be among the pointers; deleting it does nothing.
    while (holdsPointer())
        delete take();
}

TMIDIEvent* TMIDIEventPushThread::take() {
    TMIDIEvent* message = nullptr;
    m_ring.read(&message, sizeof message);
    return message;
}

bool TMIDIEventPushThread::push(TMIDIEvent* message) {
    if (m_ring.write(&message, sizeof message) != long(sizeof message))
        return false;
    QMutexLocker lock(&m_wakeLock);
    m_wake.wakeAll();
    return true;
}

void TMIDIEventPushThread::requestStop() {
    // Set before the token is written, so a thread woken by the token already sees it.
    m_flags.fetch_or(kStopRequested);
    // The null token only wakes; the stop bit alone would do when the ring is full.
    TMIDIEvent* token = nullptr;
    m_ring.write(&token, sizeof token);
    QMutexLocker lock(&m_wakeLock);
    m_wake.wakeAll();
}

void TMIDIEventPushThread::run() {
    for (;;) {
        {
            QMutexLocker lock(&m_wakeLock);
            while (!stopRequested() && !holdsPointer())
                m_wake.wait(&m_wakeLock);
        }
        while (!stopRequested() && holdsPointer()) {
            TMIDIEvent* message = take();
            if (!message)
                continue;
            m_transport->doEvent(*message);
            delete message;
        }
        if (stopRequested())
            return;
    }
}

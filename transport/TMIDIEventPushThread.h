// The delivery thread of one open input: takes whole messages from a ring
// of message pointers and hands them to the transport's observers, so the
// receive thread never waits for them.
#pragma once

#include "platform/utilities/CircularBuffer.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <atomic>

class TMIDIEvent;
class TMIDITransport_zel7a;

class TMIDIEventPushThread : public QThread {
public:
    static constexpr long kRingBytes = 16384;
    static constexpr quint8 kStopRequested = 0x01;

    explicit TMIDIEventPushThread(TMIDITransport_zel7a* transport);
    // Deletes the messages still queued.
    ~TMIDIEventPushThread() override;

    // Queues a message and wakes the thread. False when the ring has no room
    // for it: the ring never drops a message it holds, the caller keeps the
    // new one.
    bool push(TMIDIEvent* message);
    // Asks the thread to end after the message in hand; queued messages are
    // not delivered.
    void requestStop();

protected:
    void run() override;

private:
    bool stopRequested() const { return m_flags.load() & kStopRequested; }
    bool holdsPointer() const { return m_ring.avail() >= long(sizeof(TMIDIEvent*)); }
    TMIDIEvent* take();

    TMIDITransport_zel7a* const m_transport;
    std::atomic<quint8> m_flags{0};
    QWaitCondition m_wake;
    QMutex m_wakeLock; // guards the look at the ring and the wait, so no wake-up is lost
    CircularBuffer m_ring{kRingBytes};
};

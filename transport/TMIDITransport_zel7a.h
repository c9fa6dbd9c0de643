// The editor's only road to MIDI. The host makes a transport with
// MIDITransportInstance, opens one input and one output by 1-based port
// number, registers its observers, sends with outputData and ends it with
// Release.
//
// Received bytes: a channel message goes to the observers at once, on the
// receiving thread, under the transport mutex. A system-exclusive message is
// collected until its 0xF7 and queued for the delivery thread, which hands
// each whole message to every observer once, in the order the messages were
// completed. A message completed while no input is open is dropped, and so
// is one that finds the delivery ring full (it is counted, and logged with
// its like at most once an interval, the rest when the input closes).
//
// Threads: outputData may be called from several threads at once, also while
// the host opens or closes the output; everything else is for the host's
// thread.
#pragma once

#include "platform/utilities/OLEString.h"
#include "platform/utilities/X_GUID_zel7a.h"
#include "transport/TMIDIEvent.h"
#include "transport/TMIDIReaderRefConInterface.h"
#include "transport/TRepeatReport.h"
#include "transport/TSysexAssembler.h"
#include "transport/transport_export.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QRecursiveMutex>
#include <QUuid>
#include <atomic>

class IMIDIPortAccessor_zel7a;
class TMIDIEventPushThread;

// One port as the host lists it.
struct TMIDIPortRecord {
    qint32 portNumber = 0; // 1-based
    X_GUID_zel7a identity;
    OLEString name = nullptr; // display name with its direction suffix; the host frees it
};

// Filled by MIDIPorts; the host frees records with free() and each name
// with FreeOLEString.
struct TMIDIPortList {
    int count = 0;
    TMIDIPortRecord* records = nullptr;
};

struct TMIDIReceiveCounters {
    quint64 ringFull = 0;       // complete messages refused by a full delivery ring
    quint64 cutOffMessages = 0; // dropped: a status came before their 0xF7
    quint64 oversizedMessages = 0;
    quint64 skippedBytes = 0;
};

class ZEL7A_TRANSPORT_EXPORT TMIDITransport_zel7a : public QObject, public TMIDIReaderRefConInterface {
public:
    explicit TMIDITransport_zel7a(IMIDIPortAccessor_zel7a* accessor);

    virtual int numberOfInputs() const = 0;
    virtual int numberOfOutputs() const = 0;
    virtual QUuid getInpPortDescriptor(int port) const = 0;
    virtual QUuid getOutPortDescriptor(int port) const = 0;
    virtual int openInput(int port) = 0;
    virtual int closeInput() = 0;
    virtual int openOutput(int port) = 0;
    virtual int closeOutput() = 0;
    // 1 when all length bytes left as one message, 0 when nothing did.
    virtual int outputData(int length, const void* data) = 0;

    int read(int length, const void* data, bool startFlag, bool spareFlag) override;

    int AddRef();
    // Deletes the transport when the count reaches 0; answers the new count.
    int Release();

    // Observers are called in the order of registration; the same observer
    // is registered once.
    void registerMIDIobserver(TMIDIReaderRefConInterface* observer);
    void doEvent(TMIDIEvent& message);
    void startPusherThread();
    void stopPusherThread();

    int midi_msg_length(unsigned char status) const;
    int getInpDescriptorPort(const QUuid& identity) const;
    int getOutDescriptorPort(const QUuid& identity) const;
    QString friendlyName(const QUuid& identity) const;

    // The port store the numbers and names come from. The host may make a new
    // store while the transport lives (ports come and go): the open ports
    // stay open, and numbers and names are answered from the new store. The
    // host's thread; null answers no port.
    IMIDIPortAccessor_zel7a* portAccessor() const { return m_accessor; }
    void setPortAccessor(IMIDIPortAccessor_zel7a* accessor) { m_accessor = accessor; }

    TMIDIReceiveCounters receiveCounters() const;

    // Fills an empty list with the ports of one direction, sorted by their
    // texts; leaves a list that already holds records alone.
    static void MIDIPorts(IMIDIPortAccessor_zel7a* accessor, bool output, TMIDIPortList* list);

protected:
    ~TMIDITransport_zel7a() override;

    IMIDIPortAccessor_zel7a* m_accessor;

private:
    class Scan;
    QList<TMIDIReaderRefConInterface*> observers() const;
    int descriptorPort(const QUuid& identity, bool output) const;
    void reportRingFull(quint64 lately, quint64 inAll) const;

    std::atomic<int> m_refCount{1};
    std::atomic<bool> m_closing{false};
    mutable QMutex m_observerLock; // held only to copy or change the list, never while calling out
    QList<TMIDIReaderRefConInterface*> m_observers;
    TSysexAssembler m_assembler; // holds the pending message
    TMIDIEventPushThread* m_pusher = nullptr;
    mutable QRecursiveMutex m_mutex;
    std::atomic<quint64> m_ringFull{0};
    // chosen: a flooded input writes a line every ten seconds at most
    TRepeatReport m_ringFullReport{std::chrono::seconds(10)}; // under m_mutex
};

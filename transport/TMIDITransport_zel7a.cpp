/*
 * Takes MIDI bytes in through read, lets the assembler cut them up and passes the results on in
 * two ways. Channel blocks go to the observers at once, on the calling thread; whole messages go
 * through the ring and reach them later, when the delivery thread calls doEvent. m_mutex covers
 * the assembler, the thread pointer and the drop report, while m_observerLock covers the observer
 * list. The remaining methods look up port numbers and names in the store, which may be null and
 * is not deleted here.
 */
#include "transport/TMIDITransport_zel7a.h"
#include "transport/IMIDIPortAccessor_zel7a.h"
#include "transport/TMIDIEventPushThread.h"
#include "transport/UniIMIDIPortAccessor_zel7a.h"

#include <QLoggingCategory>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cstdlib>

Q_LOGGING_CATEGORY(lcTransport, "zel7a.transport", QtWarningMsg)

TMIDIReaderRefConInterface::~TMIDIReaderRefConInterface() = default;

// One call of read: channel blocks to the observers, whole messages to the ring.
class TMIDITransport_zel7a::Scan : public TSysexAssembler::Receiver {
public:
    explicit Scan(TMIDITransport_zel7a& transport) : m_transport(transport) {}

    // Runs inside read, so m_mutex is held while the observers are called. m_closing is looked at
    // before each one, so that a closing transport stops between two observers.
    void channelBytes(const quint8* data, int length) override {
        for (TMIDIReaderRefConInterface* observer : m_transport.observers()) {
            if (m_transport.m_closing)
                break;
            observer->read(length, data, true, false);
        }
    }

    void messageComplete(std::unique_ptr<TMIDIEvent> message) override {
        TMIDIEventPushThread* pusher = m_transport.m_pusher;
        if (!pusher)
            return; // no input open: nobody to deliver to
        // The delivery thread may delete the message before release runs; release merely gives up
        // the pointer and does not touch the object. When push refuses, the unique_ptr deletes the
        // message on return.
        if (pusher->push(message.get())) {
            message.release();
            return;
        }
        const quint64 refused = ++m_transport.m_ringFull;
        // A result of 0 means no report is due yet, so a run of drops does not write one line per
        // message.
        if (const quint64 lately = m_transport.m_ringFullReport.count(TRepeatReport::Clock::now()))
            m_transport.reportRingFull(lately, refused);
    }

    bool stopRequested() const override { return m_transport.m_closing; }

private:
    TMIDITransport_zel7a& m_transport;
};

TMIDITransport_zel7a::TMIDITransport_zel7a(IMIDIPortAccessor_zel7a* accessor) : m_accessor(accessor) {}

// The delivery thread calls doEvent on this object, so it must have ended before the members go.
TMIDITransport_zel7a::~TMIDITransport_zel7a() {
    stopPusherThread();
}

int TMIDITransport_zel7a::AddRef() {
    return ++m_refCount;
}

int TMIDITransport_zel7a::Release() {
    // Kept in a local because the member is gone after the delete.
    const int count = --m_refCount;
    if (count == 0) {
        // Set first, so a read still in progress breaks off and gives up m_mutex, which the
        // destructor needs.
        m_closing = true;
        delete this;
    }
    return count;
}

void TMIDITransport_zel7a::registerMIDIobserver(TMIDIReaderRefConInterface* observer) {
    if (!observer)
        return;
    QMutexLocker lock(&m_observerLock);
    if (!m_observers.contains(observer))
        m_observers.append(observer);
}

// Returns a copy, so callers walk the list without the lock and an observer may register another
// one during its call.
QList<TMIDIReaderRefConInterface*> TMIDITransport_zel7a::observers() const {
    QMutexLocker lock(&m_observerLock);
    return m_observers;
}

int TMIDITransport_zel7a::read(int length, const void* data, bool startFlag, bool) {
    if (length <= 0 || !data)
        return length;
    QMutexLocker lock(&m_mutex);
    if (m_closing)
        return length;
    Scan scan(*this);
    const int handedOut = m_assembler.feed(static_cast<const quint8*>(data), length, startFlag, scan);
    // A negative result from the assembler is not passed on; the caller then sees the whole block
    // as taken.
    return handedOut >= 0 ? handedOut : length;
}

void TMIDITransport_zel7a::reportRingFull(quint64 lately, quint64 inAll) const {
    qCWarning(lcTransport,
              "delivery ring full: %llu received message(s) dropped since the last report (%llu in all)",
              static_cast<unsigned long long>(lately), static_cast<unsigned long long>(inAll));
}

void TMIDITransport_zel7a::doEvent(TMIDIEvent& message) {
    for (TMIDIReaderRefConInterface* observer : observers())
        observer->read(message.size(), message.data(), true, false);
}

void TMIDITransport_zel7a::startPusherThread() {
    QMutexLocker lock(&m_mutex);
    if (m_pusher)
        return;
    m_pusher = new TMIDIEventPushThread(this);
    m_pusher->start(QThread::TimeCriticalPriority);
}

void TMIDITransport_zel7a::stopPusherThread() {
    TMIDIEventPushThread* pusher = nullptr;
    {
        // Once forgotten here, read finds no thread and queues nothing more.
        QMutexLocker lock(&m_mutex);
        std::swap(pusher, m_pusher);
    }
    if (!pusher)
        return;
    // m_mutex is free during the wait, so an observer in its last delivery can still call
    // receiveCounters without blocking the stop.
    pusher->requestStop();
    pusher->wait();
    delete pusher;
    // The drops of the last interval, which no line has reported yet.
    QMutexLocker lock(&m_mutex);
    if (const quint64 lately = m_ringFullReport.takeUnreported())
        reportRingFull(lately, m_ringFull.load());
}

// Uses the lock that read holds while feeding, so the four numbers belong to the same moment.
TMIDIReceiveCounters TMIDITransport_zel7a::receiveCounters() const {
    QMutexLocker lock(&m_mutex);
    const TSysexAssembler::Counters& c = m_assembler.counters();
    return TMIDIReceiveCounters{m_ringFull.load(), c.cutOffMessages, c.oversizedMessages, c.skippedBytes};
}

int TMIDITransport_zel7a::midi_msg_length(unsigned char status) const {
    // Data bytes and channel statuses by their high four bits, system statuses by their low four.
    static constexpr std::array<quint8, 16> kByHighBits{1, 1, 1, 1, 1, 1, 1, 1, 3, 3, 3, 3, 2, 2, 3, 1};
    static constexpr std::array<quint8, 16> kSystem{1, 2, 3, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    // 0x93 gives index 9 and length 3, 0xC1 gives index 12 and length 2, and 0xF2 gives system
    // index 2 and length 3. The status byte itself is counted.
    return status >= 0xF0 ? kSystem[status & 0x0F] : kByHighBits[status >> 4];
}

// Positions start at 1, so 0 is free to mean an unknown identity or no store.
int TMIDITransport_zel7a::descriptorPort(const QUuid& identity, bool output) const {
    if (!m_accessor)
        return 0;
    const TMIDIPlugMap& plugs = m_accessor->plugs(output);
    auto it = plugs.constFind(identity);
    return it == plugs.cend() ? 0 : UniIMIDIPortAccessor_zel7a::portNumberOf(it.value());
}

int TMIDITransport_zel7a::getInpDescriptorPort(const QUuid& identity) const {
    return descriptorPort(identity, false);
}

int TMIDITransport_zel7a::getOutDescriptorPort(const QUuid& identity) const {
    return descriptorPort(identity, true);
}

QString TMIDITransport_zel7a::friendlyName(const QUuid& identity) const {
    QString name;
    if (m_accessor) {
        // Outputs are searched before inputs. "2;Console<[Out]>" ends up as "Console"; an identity
        // without a name gives its own text, so the result is not empty.
        for (bool output : {true, false}) {
            const TMIDIPlugMap& plugs = m_accessor->plugs(output);
            if (auto it = plugs.constFind(identity); it != plugs.cend()) {
                name = UniIMIDIPortAccessor_zel7a::portNameOf(it.value());
                break;
            }
        }
    }
    name.remove(QStringLiteral("<[Inp]>"));
    name.remove(QStringLiteral("<[Out]>"));
    return name.isEmpty() ? identity.toString() : name;
}

void TMIDITransport_zel7a::MIDIPorts(IMIDIPortAccessor_zel7a* accessor, bool output, TMIDIPortList* list) {
    // A list that already has records is left as it is, so the caller must pass records as null to
    // have it filled.
    if (!list || list->records || !accessor)
        return;
    static const QString kSeparator = QStringLiteral("<;>");
    QStringList lines;
    const TMIDIPlugMap& plugs = accessor->plugs(output);
    for (auto it = plugs.cbegin(); it != plugs.cend(); ++it)
        lines << it.value() + kSeparator + it.key().toString();
    // By text, as the host has always listed them: port 10 before port 2.
    std::sort(lines.begin(), lines.end());

    const int count = int(lines.size());
    list->count = count;
    if (count == 0)
        return;
    // Allocated with calloc, so the array must be given back with free, not delete[].
    list->records = static_cast<TMIDIPortRecord*>(std::calloc(size_t(count), sizeof(TMIDIPortRecord)));
    if (!list->records) {
        // Keeps count and records in step: no array, no entries.
        list->count = 0;
        return;
    }
    for (int k = 0; k < count; ++k) {
        const QString& line = lines[k];
        // Searched from the end, since a port name could hold the separator but the identity's
        // text cannot. For "2;Console<[Out]>" the cut is at 16 and the identity starts at 19.
        const qsizetype cut = line.lastIndexOf(kSeparator);
        const QString text = line.left(cut);
        const QUuid id = QUuid::fromString(line.mid(cut + kSeparator.size()));
        TMIDIPortRecord& record = list->records[k];
        record.portNumber = UniIMIDIPortAccessor_zel7a::portNumberOf(text);
        record.identity = X_GUID_zel7a(id.data1, id.data2, id.data3, id.data4[0], id.data4[1], id.data4[2],
                                       id.data4[3], id.data4[4], id.data4[5], id.data4[6], id.data4[7]);
        record.name = CreateOLEString(UniIMIDIPortAccessor_zel7a::portNameOf(text));
    }
}

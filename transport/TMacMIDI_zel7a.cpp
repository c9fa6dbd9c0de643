/*
 * Drives one MIDI client, through which the transport receives from one source and sends to one
 * destination. Incoming packets go from the service's callback into read of the base class, while
 * outputData wraps each outgoing message in a single packet list. Port counts and identities are
 * asked of the port store, but opening a port looks up the endpoint in the service itself. Input
 * and output have separate locks, so opening one never waits for the other.
 */
#include "transport/TMacMIDI_zel7a.h"

#include <atomic>

using namespace NSMidiService;

namespace {
// Output ports of every transport of the process are numbered from 1 in the
// order they are made.
std::atomic<int> s_outputPorts{0};
} // namespace

TMacMIDI_zel7a::TMacMIDI_zel7a(IMIDIPortAccessor_zel7a* accessor)
    : TMIDITransport_zel7a(accessor), m_platform(std::make_unique<PlatformRecord>()) {
    if (createClient(QStringLiteral("MIDI Client"), &m_platform->client) != kNoError)
        m_platform->client = 0;
}

// The ports are closed here, while this class's overrides and m_platform still exist, and before
// the client they were made on is disposed.
TMacMIDI_zel7a::~TMacMIDI_zel7a() {
    closeInput();
    closeOutput();
    if (m_platform->client)
        disposeClient(m_platform->client);
}

int TMacMIDI_zel7a::numberOfInputs() const {
    return m_accessor ? m_accessor->numberOfPlugs(false) : 0;
}

int TMacMIDI_zel7a::numberOfOutputs() const {
    return m_accessor ? m_accessor->numberOfPlugs(true) : 0;
}

QUuid TMacMIDI_zel7a::descriptorOf(int port, bool output) const {
    if (!m_accessor)
        return QUuid();
    // The map is keyed by identity, so a port is found by the number that starts its text: port 3
    // matches "3;Keys<[Inp]>". No match gives a null QUuid.
    const TMIDIPlugMap& plugs = m_accessor->plugs(output);
    for (auto it = plugs.cbegin(); it != plugs.cend(); ++it)
        if (UniIMIDIPortAccessor_zel7a::portNumberOf(it.value()) == port)
            return it.key();
    return QUuid();
}

QUuid TMacMIDI_zel7a::getInpPortDescriptor(int port) const {
    return descriptorOf(port, false);
}

QUuid TMacMIDI_zel7a::getOutPortDescriptor(int port) const {
    return descriptorOf(port, true);
}

void TMacMIDI_zel7a::inputCallback(const PacketList& list, void* receiver) {
    auto* reader = static_cast<TMIDIReaderRefConInterface*>(receiver);
    if (!reader)
        return;
    for (const Packet& packet : list)
        if (packet.length != 0)
            reader->read(packet.length, packet.data, true, false);
}

int TMacMIDI_zel7a::openInput(int port) {
    QMutexLocker lock(&m_inputLock);
    PlatformRecord& p = *m_platform;
    // While an input port exists the requested number is ignored and the source already connected
    // is answered; closeInput must come before a switch.
    if (p.inputPort)
        return int(p.source);
    if (createInputPort(p.client, QStringLiteral("Input port"), inputCallback, &p.inputPort) != kNoError) {
        p.inputPort = 0;
        return int(p.source);
    }
    // The thread runs before the source is connected, so the first message finds it.
    startPusherThread();
    // The host counts from 1 and the service from 0, so port 1 is sourceAt(0). The cast below must
    // name the same type that inputCallback casts back to, because a void pointer loses the base
    // class offset.
    const EndpointRef source = sourceAt(port - 1);
    if (source &&
        connectSource(p.inputPort, source, static_cast<TMIDIReaderRefConInterface*>(this)) == kNoError)
        p.source = source;
    return int(p.source);
}

int TMacMIDI_zel7a::closeInput() {
    QMutexLocker lock(&m_inputLock);
    PlatformRecord& p = *m_platform;
    if (!p.inputPort)
        return 0;
    stopPusherThread();
    if (p.source)
        disconnectSource(p.inputPort, p.source);
    p.source = 0;
    const Status status = disposePort(p.inputPort);
    p.inputPort = 0;
    return status;
}

int TMacMIDI_zel7a::openOutput(int port) {
    QWriteLocker lock(&m_outputLock);
    PlatformRecord& p = *m_platform;
    if (!p.outputPort) {
        const QString name = QStringLiteral("Ostrevel #%1").arg(++s_outputPorts);
        if (createOutputPort(p.client, name, &p.outputPort) != kNoError)
            p.outputPort = 0;
        if (!p.outputPort)
            return 0;
    }
    // A destination once set stays until closeOutput, whatever port is asked for later. If none
    // was found, the port is still answered, outputData sends nothing, and the next call looks
    // again.
    if (!p.destination)
        p.destination = destinationAt(port - 1);
    return int(p.outputPort);
}

int TMacMIDI_zel7a::closeOutput() {
    QWriteLocker lock(&m_outputLock);
    PlatformRecord& p = *m_platform;
    p.destination = 0;
    if (!p.outputPort)
        return 0;
    const Status status = disposePort(p.outputPort);
    p.outputPort = 0;
    return status;
}

int TMacMIDI_zel7a::outputData(int length, const void* data) {
    // An empty message counts as sent, even with null data, so this test comes first.
    if (length <= 0)
        return 1;
    if (!data)
        return 0;
    QReadLocker lock(&m_outputLock);
    const PlatformRecord& p = *m_platform;
    if (!p.outputPort || !p.destination)
        return 0;
    PacketList list(kPacketListBytes);
    if (!list.add(currentHostTime(), length, data))
        return 0; // longer than one list carries: nothing is sent
    return send(p.outputPort, p.destination, list) == kNoError ? 1 : 0;
}

int MacIMIDIPortAccessor::numberOfSystemPorts(bool output) const {
    return output ? numberOfDestinations() : numberOfSources();
}

QString MacIMIDIPortAccessor::systemPortName(int index, bool output) const {
    const EndpointRef endpoint = output ? destinationAt(index) : sourceAt(index);
    if (!endpoint)
        return QString();
    // An unnamed endpoint at index 0 becomes "Port #1". The suffix keeps an input and an output of
    // the same name apart in portIdentity, which compares names without looking at the direction.
    QString name = endpointName(endpoint);
    if (name.isEmpty())
        name = QStringLiteral("Port #%1").arg(index + 1);
    return name + (output ? QStringLiteral("<[Out]>") : QStringLiteral("<[Inp]>"));
}

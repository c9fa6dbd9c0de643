/*
 * Keeps a port store, which gives ports their identities, together with a transport, which opens
 * them by number, and remembers the user's choice in the settings. create() comes first; until it
 * succeeds, ports() gives an empty list and openChosen() opens nothing. choose() writes the choice
 * and passes through openChosen() to open(), which turns each identity into the port's present
 * number. Direction is a bool throughout, false for input and true for output, and also indexes
 * m_openIdentity.
 */
#include "host/ConsolePorts.h"

#include "host/MidiProxy.h"
#include "transport/MIDITransportFactory.h"

#include <QSettings>
#include <algorithm>
#include <cstdlib>

namespace {

QUuid toUuid(const X_GUID_zel7a& g) {
    return QUuid(g.Data1, g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                 g.Data4[5], g.Data4[6], g.Data4[7]);
}

const char* identityKey(bool output) {
    return output ? CConsolePorts::kOutputKey : CConsolePorts::kInputKey;
}

const char* nameKey(bool output) {
    return output ? CConsolePorts::kOutputNameKey : CConsolePorts::kInputNameKey;
}

QString direction(bool output) {
    return output ? QStringLiteral("output") : QStringLiteral("input");
}

} // namespace

CConsolePorts::CConsolePorts(QSettings* settings, CMIDIProxy* proxy) : m_settings(settings), m_proxy(proxy) {}

CConsolePorts::~CConsolePorts() {
    release();
}

bool CConsolePorts::create(const QString& domain, const QString& product) {
    // A transport already made keeps its first domain and product; the arguments of a repeated
    // call are ignored.
    if (m_transport)
        return true;
    // Kept for refresh(), which makes its new store from the same pair.
    m_domain = domain;
    m_product = product;
    m_accessor = MIDIPortAccessor(domain, product);
    m_transport = MIDITransportInstance(m_accessor);
    if (!m_transport)
        return false;
    m_transport->registerMIDIobserver(m_proxy);
    m_proxy->setTransport(m_transport);
    return true;
}

void CConsolePorts::refresh() {
    if (!m_transport)
        return;
    // The old store writes the identities it made before the new one reads them; the transport
    // answers no port in between.
    m_transport->setPortAccessor(nullptr);
    if (m_accessor)
        m_accessor->Release();
    m_accessor = MIDIPortAccessor(m_domain, m_product);
    m_transport->setPortAccessor(m_accessor);
}

QList<MidiPortInfo> CConsolePorts::ports(bool output) const {
    QList<MidiPortInfo> result;
    if (!m_transport)
        return result;
    TMIDIPortList list;
    // The list is this method's to free: each record's name with FreeOLEString, then the record
    // array with free.
    TMIDITransport_zel7a::MIDIPorts(m_accessor, output, &list);
    for (int i = 0; i < list.count; ++i) {
        const TMIDIPortRecord& record = list.records[i];
        const QUuid identity = toUuid(record.identity);
        // The name shown is the transport's for this identity; the record's own name is not used.
        result.append({record.portNumber, identity, m_transport->friendlyName(identity)});
        FreeOLEString(record.name);
    }
    std::free(list.records);
    // chosen: listed by port number (the store's own order puts 10 before 2).
    std::stable_sort(result.begin(), result.end(),
                     [](const MidiPortInfo& a, const MidiPortInfo& b) { return a.number < b.number; });
    return result;
}

QUuid CConsolePorts::chosen(bool output) const {
    // A missing or malformed setting parses to a null identity, which open() takes as no port.
    return QUuid::fromString(m_settings->value(QLatin1String(identityKey(output))).toString());
}

QString CConsolePorts::openName(bool output) const {
    return isOpen(output) && m_transport ? m_transport->friendlyName(m_openIdentity[output]) : QString();
}

// Closes the direction's open port first, then opens the wanted one. An empty answer means no
// problem, also for a null identity, which just leaves the direction closed. It needs a transport,
// which openChosen() has checked for.
QString CConsolePorts::open(bool output, const QUuid& identity) {
    bool& isOpenFlag = output ? m_outputOpen : m_inputOpen;
    if (isOpenFlag) {
        if (output)
            m_transport->closeOutput();
        else
            m_transport->closeInput();
        isOpenFlag = false;
        m_openIdentity[output] = QUuid();
    }
    if (identity.isNull())
        return QString();
    const int number =
        output ? m_transport->getOutDescriptorPort(identity) : m_transport->getInpDescriptorPort(identity);
    const QString stored = m_settings->value(QLatin1String(nameKey(output))).toString();
    // Port numbers start at 1, so zero or less means that no present port has this identity. The
    // message then uses the name remembered with the choice, or the identity's text when none was
    // stored.
    if (number <= 0)
        return QStringLiteral("The console's MIDI %1 port \"%2\" is not present.")
            .arg(direction(output), stored.isEmpty() ? identity.toString() : stored);
    const int opened = output ? m_transport->openOutput(number) : m_transport->openInput(number);
    if (opened == 0) {
        // A failed open may leave a port behind: close it so that the next
        // open starts afresh.
        if (output)
            m_transport->closeOutput();
        else
            m_transport->closeInput();
        return QStringLiteral("The console's MIDI %1 port \"%2\" cannot be opened.")
            .arg(direction(output), m_transport->friendlyName(identity));
    }
    // Set only once the open has succeeded; after a failure the flag stays false and the identity
    // null.
    isOpenFlag = true;
    m_openIdentity[output] = identity;
    return QString();
}

QStringList CConsolePorts::choose(const QUuid& input, const QUuid& output) {
    const QUuid identities[2] = {input, output};
    for (int d = 0; d < 2; ++d) {
        const bool out = d == 1;
        // With both keys removed, chosen() reads null and openChosen() closes this direction
        // without opening another port.
        if (identities[d].isNull()) {
            m_settings->remove(QLatin1String(identityKey(out)));
            m_settings->remove(QLatin1String(nameKey(out)));
        } else {
            m_settings->setValue(QLatin1String(identityKey(out)), identities[d].toString());
            if (m_transport)
                m_settings->setValue(QLatin1String(nameKey(out)), m_transport->friendlyName(identities[d]));
        }
    }
    // Written out before the ports are opened, so the choice is kept even when opening fails.
    m_settings->sync();
    return openChosen();
}

QStringList CConsolePorts::openChosen() {
    QStringList problems;
    if (!m_transport)
        return problems;
    // Input goes first, and a problem with it does not keep the output from being opened.
    for (const bool output : {false, true}) {
        const QString problem = open(output, chosen(output));
        if (!problem.isEmpty())
            problems.append(problem);
    }
    return problems;
}

void CConsolePorts::closeInput() {
    if (m_transport && m_inputOpen)
        m_transport->closeInput();
    m_inputOpen = false;
    m_openIdentity[0] = QUuid();
}

void CConsolePorts::release() {
    if (m_transport) {
        // The input is closed before the proxy loses its transport, so nothing is being delivered
        // by then.
        closeInput();
        if (m_outputOpen)
            m_transport->closeOutput();
        m_outputOpen = false;
        m_openIdentity[1] = QUuid();
        m_proxy->setTransport(nullptr);
        m_transport->Release();
        m_transport = nullptr;
    }
    // Outside the block above because create() can leave a store without a transport. With both,
    // the store goes last, since the transport was given a pointer to it.
    if (m_accessor) {
        m_accessor->Release();
        m_accessor = nullptr;
    }
}

// The console's MIDI ports as the host keeps them: the port store
// (MIDIPortAccessor, made anew whenever the ports are listed for the user)
// and the transport (MIDITransportInstance) with the MIDI proxy as its
// observer, and the user's choice of input and output port,
// remembered in the host's settings by the ports' identities so that the
// same ports are opened at the next start.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

class CMIDIProxy;
class IMIDIPortAccessor_zel7a;
class QSettings;
class TMIDITransport_zel7a;

// One port as the chooser lists it.
struct MidiPortInfo {
    int number = 0; // 1-based, as the transport opens it
    QUuid identity;
    QString name; // without its direction suffix
};

class CConsolePorts {
public:
    // Settings keys of the choice: identities, and names for messages.
    static constexpr const char* kInputKey = "console/inputPort";
    static constexpr const char* kOutputKey = "console/outputPort";
    static constexpr const char* kInputNameKey = "console/inputPortName";
    static constexpr const char* kOutputNameKey = "console/outputPortName";

    CConsolePorts(QSettings* settings, CMIDIProxy* proxy);
    ~CConsolePorts();
    CConsolePorts(const CConsolePorts&) = delete;
    CConsolePorts& operator=(const CConsolePorts&) = delete;

    // Makes the port store (settings domain and product) and the transport,
    // and registers the proxy with it. false when the transport library
    // made nothing.
    bool create(const QString& domain, const QString& product);
    bool created() const { return m_transport != nullptr; }
    // Makes a new port store, so that the ports listed are those present
    // now: a port plugged in since is listed, one pulled out is not. The
    // store before keeps the identities it gave first, so a port still
    // listed at the same number under the same name keeps its identity. The
    // open ports stay open.
    void refresh();

    // The ports of one direction, in port-number order.
    QList<MidiPortInfo> ports(bool output) const;
    QUuid chosen(bool output) const;

    // Remembers the choice (a null identity: no port) and opens those ports
    // in place of the open ones. Answers what could not be opened.
    QStringList choose(const QUuid& input, const QUuid& output);
    // Opens the remembered choice; answers what could not be opened.
    QStringList openChosen();

    bool isOpen(bool output) const { return output ? m_outputOpen : m_inputOpen; }
    QString openName(bool output) const;

    // Ends delivery to the proxy (the delivery thread has stopped when it
    // returns); output stays usable.
    void closeInput();
    // Closes both ports, releases the transport and ends the store, which
    // keeps the identities of new ports for the next start.
    void release();

    TMIDITransport_zel7a* transport() const { return m_transport; }
    IMIDIPortAccessor_zel7a* accessor() const { return m_accessor; }

private:
    QString open(bool output, const QUuid& identity);

    QSettings* m_settings;
    CMIDIProxy* m_proxy;
    QString m_domain;
    QString m_product;
    IMIDIPortAccessor_zel7a* m_accessor = nullptr;
    TMIDITransport_zel7a* m_transport = nullptr;
    bool m_inputOpen = false;
    bool m_outputOpen = false;
    QUuid m_openIdentity[2];
};

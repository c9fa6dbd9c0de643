// The transport on a real MIDI system: a JACK server on the dummy driver,
// started for this test by with-jackd.sh, and a peer made of plain JACK
// ports in the same server.
#include "transport/MIDITransportFactory.h"
#include "transport/TMacMIDI_zel7a.h"

#include "JackCallWatch.h"
#include "JackTestPort.h"
#include "TransportTestSupport.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <chrono>
#include <thread>

using namespace transport_test;
namespace ms = NSMidiService;

namespace {

// The peer: what it receives from the editor is its log.
class JackPeer {
public:
    JackPeer() : m_in("zel7a-peer-in", "from-editor", true), m_out("zel7a-peer-out", "to-editor", false) {}
    bool isOpen() const { return m_in.isOpen() && m_out.isOpen(); }
    void send(const QByteArray& m) { ASSERT_TRUE(m_out.send(m)); }
    bool waitFor(size_t n) { return m_in.waitFor(n); }
    std::vector<QByteArray> received() const { return m_in.received(); }

private:
    JackTestPort m_in;
    JackTestPort m_out;
};

// The test's own client of the server, to see which connections the graph
// that runs now holds.
class RunningGraph {
public:
    RunningGraph() : m_client(jack_client_open("zel7a-test-view", JackNoStartServer, nullptr)) {}
    ~RunningGraph() {
        if (m_client)
            jack_client_close(m_client);
    }
    int connectionsOf(const char* portName) const {
        jack_port_t* port = m_client ? jack_port_by_name(m_client, portName) : nullptr;
        return port ? jack_port_connected(port) : -1;
    }
    // The full names of the ports whose names match the pattern.
    QStringList ports(const char* pattern) const {
        QStringList names;
        const char** list = m_client ? jack_get_ports(m_client, pattern, nullptr, 0) : nullptr;
        for (const char** name = list; name && *name; ++name)
            names << QString::fromUtf8(*name);
        if (list)
            jack_free(list);
        return names;
    }

private:
    jack_client_t* m_client;
};

// A client that takes its time over every cycle, as a busy plug-in does:
// the server switches graphs only between its cycles.
class LateClient {
public:
    LateClient() : m_client(jack_client_open("zel7a-test-late", JackNoStartServer, nullptr)) {
        if (m_client) {
            jack_set_process_callback(m_client, &LateClient::process, nullptr);
            jack_activate(m_client);
        }
    }
    ~LateClient() {
        if (m_client)
            jack_client_close(m_client);
    }

private:
    static int process(jack_nframes_t, void*) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return 0;
    }
    jack_client_t* m_client;
};

class TransportOnJack : public ::testing::Test {
protected:
    void SetUp() override {
        if (const QByteArray why = qgetenv("ZEL7A_JACK_UNAVAILABLE"); !why.isEmpty())
            GTEST_SKIP() << "JACK cannot start here: " << why.toStdString();
        ms::setRealDevicesEnabled(true);
        ASSERT_TRUE(ms::realSystems().contains("JACK"))
            << "a JACK server runs but the MIDI service does not see it";
        peer = std::make_unique<JackPeer>();
        ASSERT_TRUE(peer->isOpen());
        ports = MIDIPortAccessor("zel7a-tests", "jack");
        transport = MIDITransportInstance(ports);
        transport->registerMIDIobserver(&observer);
    }
    void TearDown() override {
        if (transport)
            transport->Release();
        if (ports)
            ports->Release();
    }
    void openOnPeer() {
        const int in =
            transport->getInpDescriptorPort(ports->portIdentity("zel7a-peer-out:to-editor<[Inp]>", false));
        const int out =
            transport->getOutDescriptorPort(ports->portIdentity("zel7a-peer-in:from-editor<[Out]>", true));
        ASSERT_NE(in, 0) << "the peer's output is not listed as an input";
        ASSERT_NE(out, 0) << "the peer's input is not listed as an output";
        ASSERT_NE(transport->openInput(in), 0);
        ASSERT_NE(transport->openOutput(out), 0);
    }

    ScratchSettings scratch;
    std::unique_ptr<JackPeer> peer;
    IMIDIPortAccessor_zel7a* ports = nullptr;
    TMIDITransport_zel7a* transport = nullptr;
    RecordingObserver observer;
};

TEST_F(TransportOnJack, SysexOfOneAndTwelveKilobytesArriveWhole) {
    openOnPeer();
    const QByteArray small = sysex(1024, 0x01), large = sysex(12 * 1024, 0x02);
    peer->send(small);
    peer->send(large);
    ASSERT_TRUE(observer.waitFor(2));
    EXPECT_EQ(observer.received(), (std::vector<QByteArray>{small, large}));
}

// JACK lets a new connection carry messages only from its next graph switch,
// which a late client holds off. Whatever crosses before is lost: the input
// must not count as open, nor a message as sent, before then.
TEST_F(TransportOnJack, ConnectionsCarryMessagesOnceOpenedOrSent) {
    RunningGraph graph;
    LateClient late;
    openOnPeer();
    EXPECT_EQ(graph.connectionsOf("zel7a-peer-out:to-editor"), 1) << "input open before its connection runs";
    const QByteArray first = sysex(16, 0x09);
    EXPECT_EQ(transport->outputData(int(first.size()), first.constData()), 1);
    EXPECT_EQ(graph.connectionsOf("zel7a-peer-in:from-editor"), 1)
        << "message sent before its connection runs";
    ASSERT_TRUE(peer->waitFor(1));
    EXPECT_EQ(peer->received(), (std::vector<QByteArray>{first}));
}

TEST_F(TransportOnJack, OutputSendsWholeMessagesAndRefusesLongerOnes) {
    openOnPeer();
    const QByteArray small = sysex(1024, 0x03), tooLong = sysex(12 * 1024, 0x04), marker = sysex(16, 0x05);
    EXPECT_EQ(transport->outputData(int(small.size()), small.constData()), 1);
    EXPECT_EQ(transport->outputData(int(tooLong.size()), tooLong.constData()), 0)
        << "over one packet list: refused, not half sent";
    EXPECT_EQ(transport->outputData(int(marker.size()), marker.constData()), 1);
    ASSERT_TRUE(peer->waitFor(2));
    EXPECT_EQ(peer->received(), (std::vector<QByteArray>{small, marker}));
}

// The ports the editor's own connections open in the server are listed by JACK like any other,
// but never offered: connected to one of them, the editor would talk to itself.
TEST_F(TransportOnJack, TheEditorsOwnPortsAreNeverOffered) {
    openOnPeer();
    const QByteArray first = sysex(16, 0x0A);
    EXPECT_EQ(transport->outputData(int(first.size()), first.constData()), 1);
    ASSERT_TRUE(peer->waitFor(1));
    QStringList offered;
    for (int i = 0; i < ms::numberOfSources(); ++i)
        offered << ms::endpointName(ms::sourceAt(i));
    for (int i = 0; i < ms::numberOfDestinations(); ++i)
        offered << ms::endpointName(ms::destinationAt(i));
    EXPECT_TRUE(offered.contains("zel7a-peer-out:to-editor"));
    EXPECT_TRUE(offered.contains("zel7a-peer-in:from-editor"));
    for (const QString& name : offered)
        EXPECT_FALSE(name.startsWith("MIDI Client")) << name.toStdString();
}

// A JACK output carries up to 16,379 bytes a message; the service
// refuses a longer packet instead of letting it vanish.
TEST_F(TransportOnJack, TheServiceRefusesWhatJackWouldDrop) {
    ms::EndpointRef destination = 0;
    for (int i = 0; i < ms::numberOfDestinations() && !destination; ++i)
        if (ms::endpointName(ms::destinationAt(i)) == "zel7a-peer-in:from-editor")
            destination = ms::destinationAt(i);
    ASSERT_NE(destination, 0u);
    const int limit = ms::maxPacketLength(destination);
    EXPECT_EQ(limit, 16379);

    ms::ClientRef client = 0;
    ms::PortRef out = 0;
    ASSERT_EQ(ms::createClient("jack test", &client), ms::kNoError);
    ASSERT_EQ(ms::createOutputPort(client, "out", &out), ms::kNoError);
    auto listOf = [](const QByteArray& m) {
        ms::PacketList list(int(m.size()) + 64);
        list.add(ms::currentHostTime(), int(m.size()), m.constData());
        return list;
    };
    const QByteArray largest = sysex(limit, 0x06), over = sysex(limit + 1, 0x07), marker = sysex(16, 0x08);
    EXPECT_EQ(ms::send(out, destination, listOf(largest)), ms::kNoError);
    EXPECT_EQ(ms::send(out, destination, listOf(over)), ms::kMessageTooLong);
    EXPECT_EQ(ms::send(out, destination, listOf(marker)), ms::kNoError);
    ASSERT_TRUE(peer->waitFor(2));
    EXPECT_EQ(peer->received(), (std::vector<QByteArray>{largest, marker}));
    ms::disposeClient(client);
}

// A connection ends by closing its client, never by taking the port from the running client (see
// JackCallWatch.h): the crash this makes is rare, the call that makes it is not. The server drops
// the ports with the client.
TEST_F(TransportOnJack, ConnectionsEndWithoutTakingAPortFromARunningClient) {
    RunningGraph graph;
    const int unregisteredBefore = jack_watch::portsUnregisteredFromRunningClients();
    const QByteArray message = sysex(16, 0x0B);
    openOnPeer();
    EXPECT_EQ(transport->outputData(int(message.size()), message.constData()), 1);
    ASSERT_TRUE(peer->waitFor(1));
    EXPECT_EQ(graph.ports("^MIDI Client").size(), 2);
    transport->Release();
    transport = nullptr;
    EXPECT_EQ(jack_watch::portsUnregisteredFromRunningClients() - unregisteredBefore, 0);
    EXPECT_EQ(graph.ports("^MIDI Client"), QStringList());
    EXPECT_EQ(peer->received(), (std::vector<QByteArray>{message}));
}

// A system-exclusive message may come in several JACK events; the service hands it on whole,
// and what follows it as a message of its own.
TEST_F(TransportOnJack, ASysexSplitOverEventsReachesTheServiceWhole) {
    ms::EndpointRef source = 0;
    for (int i = 0; i < ms::numberOfSources() && !source; ++i)
        if (ms::endpointName(ms::sourceAt(i)) == "zel7a-peer-out:to-editor")
            source = ms::sourceAt(i);
    ASSERT_NE(source, 0u);
    MessageLog log;
    ms::ClientRef client = 0;
    ms::PortRef in = 0;
    ASSERT_EQ(ms::createClient("jack test", &client), ms::kNoError);
    ASSERT_EQ(ms::createInputPort(
                  client, "in",
                  [&log](const ms::PacketList& list, void*) {
                      for (const ms::Packet& p : list)
                          log.add(QByteArray(reinterpret_cast<const char*>(p.data), p.length));
                  },
                  &in),
              ms::kNoError);
    ASSERT_EQ(ms::connectSource(in, source, nullptr), ms::kNoError);
    const QByteArray whole = sysex(48, 0x0D), noteOn("\x90\x40\x7f", 3);
    peer->send(whole.left(20));
    peer->send(whole.mid(20, 20));
    peer->send(whole.mid(40));
    peer->send(noteOn);
    ASSERT_TRUE(log.waitFor(2));
    ms::disposeClient(client);
    EXPECT_EQ(log.received(), (std::vector<QByteArray>{whole, noteOn}));
}

} // namespace

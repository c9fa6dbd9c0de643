/*
 * Runs the transport against endpoints made inside the process, with real devices switched off.
 * Each fixture test builds a port accessor, a transport on it and an observer; outgoing data goes
 * from outputData() to the peer's destination, and incoming data goes from the peer's source
 * through the opened input to the observer. Ports must be opened before anything travels. Input
 * may arrive on another thread, so tests wait on the observer before they read its blocks.
 */
#include "transport/MIDITransportFactory.h"
#include "transport/TMacMIDI_zel7a.h"

#include "TransportTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <thread>

using namespace transport_test;
namespace ms = NSMidiService;

namespace {

// A cable on the loopback: what is sent to its destination comes out of its source.
class LoopbackCable {
public:
    // The destination's callback keeps this and reads m_source on each call, so the source is
    // created first and the cable must stay at its address while the client lives.
    explicit LoopbackCable(const QString& name) {
        ms::createClient(name, &m_client);
        ms::createVirtualSource(m_client, name + " out", &m_source);
        ms::createVirtualDestination(
            m_client, name + " in", [this](const ms::PacketList& list) { ms::received(m_source, list); },
            &m_destination);
    }
    ~LoopbackCable() { ms::disposeClient(m_client); }
    ms::EndpointRef source() const { return m_source; }
    ms::EndpointRef destination() const { return m_destination; }

private:
    ms::ClientRef m_client = 0;
    ms::EndpointRef m_source = 0, m_destination = 0;
};

class TransportOnLoopback : public ::testing::Test {
protected:
    // Runs before the first fixture object exists, hence before its peer makes endpoints, so the
    // port numbers and counts below do not depend on the machine's own devices.
    static void SetUpTestSuite() { ms::setRealDevicesEnabled(false); }

    void SetUp() override {
        ports = MIDIPortAccessor("zel7a-tests", "transport");
        transport = MIDITransportInstance(ports);
        transport->registerMIDIobserver(&observer);
    }
    void TearDown() override {
        // The transport goes before the accessor it was made on. Both go before the fixture's
        // members are destroyed, so the registered observer outlives the transport.
        if (transport)
            transport->Release();
        ports->Release();
    }
    // The 1-based numbers the host finds for the peer's endpoints by their names.
    int inputNumberOf(const QString& name) {
        // The name must carry the direction suffix, and the flag must agree with it: false looks
        // among the inputs, true among the outputs.
        return transport->getInpDescriptorPort(ports->portIdentity(name, false));
    }
    int outputNumberOf(const QString& name) {
        return transport->getOutDescriptorPort(ports->portIdentity(name, true));
    }
    void openOnPeer() {
        ASSERT_NE(transport->openInput(inputNumberOf("Peer out<[Inp]>")), 0);
        // A nonzero result shows that the port was made, not that a destination stands behind it;
        // OutputDataFailsWithNowhereToSend relies on that difference.
        ASSERT_NE(transport->openOutput(outputNumberOf("Peer in<[Out]>")), 0);
    }

    ScratchSettings scratch;
    LoopbackPeer peer{"Peer"};
    IMIDIPortAccessor_zel7a* ports = nullptr;
    TMIDITransport_zel7a* transport = nullptr;
    RecordingObserver observer;
};

TEST_F(TransportOnLoopback, PortsAreListedWithTheirDirectionSuffix) {
    EXPECT_EQ(inputNumberOf("Peer out<[Inp]>"), sourceNumber(peer.source()));
    EXPECT_EQ(outputNumberOf("Peer in<[Out]>"), destinationNumber(peer.destination()));
    EXPECT_EQ(transport->friendlyName(ports->portIdentity("Peer in<[Out]>", true)), "Peer in");
}

TEST_F(TransportOnLoopback, MessagesTravelBothWays) {
    openOnPeer();
    const QByteArray out = sysex(300, 0x10);
    EXPECT_EQ(transport->outputData(int(out.size()), out.constData()), 1);
    EXPECT_EQ(peer.received(), (std::vector<QByteArray>{out}));

    // The 5000 bytes leave in pieces of 2000 and 3000 and must be joined again, so together with
    // the note the observer gets two blocks, not three.
    const QByteArray in = sysex(5000, 0x20);
    ASSERT_EQ(peer.send(in.left(2000)), ms::kNoError);
    ASSERT_EQ(peer.send(in.mid(2000)), ms::kNoError);
    ASSERT_EQ(peer.send(QByteArray::fromHex("903c40")), ms::kNoError);
    ASSERT_TRUE(observer.waitFor(2));
    const std::vector<QByteArray> blocks = observer.received();
    const std::vector<QThread*> threads = observer.threads();
    ASSERT_EQ(blocks.size(), 2u);
    // The note went out on the sending thread during the call, the sysex on the delivery thread.
    const size_t note = blocks[0].size() == 3 ? 0 : 1;
    // Two threads deliver, so the order of the blocks is open: the note is found by its three
    // bytes, and the sysex is then at 1 - note.
    EXPECT_EQ(blocks[note], QByteArray::fromHex("903c40"));
    EXPECT_EQ(threads[note], QThread::currentThread());
    EXPECT_EQ(blocks[1 - note], in);
    EXPECT_NE(threads[1 - note], QThread::currentThread());
}

// A send reports success exactly when the whole message left.
TEST_F(TransportOnLoopback, OutputDataSucceedsOnlyForWholeMessages) {
    openOnPeer();
    struct Case {
        int length;
        int result;
        bool arrives;
    };
    // Length 0 succeeds without sending anything. 4082 bytes still pass, while 4083 are refused as
    // a whole, with no shortened message reaching the peer.
    const Case cases[] = {
        {0, 1, false},
        {3, 1, true},
        {TMacMIDI_zel7a::kMaxOutputMessage, 1, true},
        {TMacMIDI_zel7a::kMaxOutputMessage + 1, 0, false},
        {12 * 1024, 0, false},
    };
    for (const Case& c : cases) {
        const size_t before = peer.received().size();
        const QByteArray m = c.length ? sysex(c.length) : QByteArray();
        EXPECT_EQ(transport->outputData(c.length, m.constData()), c.result) << c.length;
        const std::vector<QByteArray> got = peer.received();
        ASSERT_EQ(got.size(), before + (c.arrives ? 1 : 0)) << c.length;
        if (c.arrives) {
            EXPECT_EQ(got.back(), m);
        }
    }
    EXPECT_EQ(TMacMIDI_zel7a::kMaxOutputMessage, 4082);
}

TEST_F(TransportOnLoopback, OutputDataFailsWithNowhereToSend) {
    const QByteArray m = sysex(10);
    EXPECT_EQ(transport->outputData(int(m.size()), m.constData()), 0) << "no output open";
    // Five past the last destination names nothing, yet a port is made; sending through it must
    // still report 0.
    const int port = transport->openOutput(ms::numberOfDestinations() + 5);
    EXPECT_NE(port, 0) << "the port exists without a destination";
    EXPECT_EQ(transport->outputData(int(m.size()), m.constData()), 0);
    EXPECT_EQ(transport->closeOutput(), 0);
    EXPECT_EQ(transport->closeOutput(), 0);
}

TEST_F(TransportOnLoopback, OpeningTwiceKeepsWhatIsOpen) {
    const int in = inputNumberOf("Peer out<[Inp]>");
    const int source = transport->openInput(in);
    ASSERT_NE(source, 0);
    // A second open answers with the source already open and does not switch to the number asked
    // for.
    EXPECT_EQ(transport->openInput(in + 1), source);
    const int port = transport->openOutput(outputNumberOf("Peer in<[Out]>"));
    EXPECT_EQ(transport->openOutput(1), port);
    const QByteArray m = sysex(7);
    EXPECT_EQ(transport->outputData(int(m.size()), m.constData()), 1);
    EXPECT_EQ(peer.received().size(), 1u) << "still sending to the first destination";
}

TEST_F(TransportOnLoopback, AnInputBeyondTheSourcesOpensNothing) {
    // Numbers start at 1, so the count plus one is the first number without a source.
    EXPECT_EQ(transport->openInput(ms::numberOfSources() + 1), 0);
    EXPECT_EQ(transport->closeInput(), ms::kNoError);
    EXPECT_EQ(transport->closeInput(), 0);
}

// Closing disposes only what the transport made: the peer's endpoints stay
// and keep working for others.
TEST_F(TransportOnLoopback, ClosingLeavesThePlatformsEndpoints) {
    openOnPeer();
    const int sources = ms::numberOfSources(), destinations = ms::numberOfDestinations();
    EXPECT_EQ(transport->closeInput(), ms::kNoError);
    EXPECT_EQ(transport->closeOutput(), ms::kNoError);
    EXPECT_EQ(ms::numberOfSources(), sources);
    EXPECT_EQ(ms::numberOfDestinations(), destinations);
    EXPECT_EQ(ms::endpointName(peer.source()), "Peer out");
    EXPECT_EQ(ms::endpointName(peer.destination()), "Peer in");

    // A second transport on the same accessor proves that the peer's endpoints still carry data,
    // while the first transport's observer stays registered behind a closed input.
    TMIDITransport_zel7a* other = MIDITransportInstance(ports);
    RecordingObserver otherObserver;
    other->registerMIDIobserver(&otherObserver);
    ASSERT_NE(other->openInput(inputNumberOf("Peer out<[Inp]>")), 0);
    ASSERT_NE(other->openOutput(outputNumberOf("Peer in<[Out]>")), 0);
    const QByteArray m = sysex(20);
    ASSERT_EQ(peer.send(m), ms::kNoError);
    EXPECT_TRUE(otherObserver.waitFor(1));
    EXPECT_EQ(other->outputData(int(m.size()), m.constData()), 1);
    EXPECT_EQ(peer.received().size(), 1u);
    other->Release();
    EXPECT_TRUE(observer.received().empty()) << "the closed input hears nothing";
}

TEST(InputCallback, HandsOnEveryPacketThatHoldsBytes) {
    RecordingObserver reader;
    ms::PacketList list(4096);
    list.add(1, 2, "\xF0\x01");
    // A packet without bytes must be skipped: three packets go in and two blocks come out.
    list.add(2, 0, nullptr);
    list.add(3, 2, "\x02\xF7");
    TMacMIDI_zel7a::inputCallback(list, static_cast<TMIDIReaderRefConInterface*>(&reader));
    EXPECT_EQ(reader.received(), (std::vector<QByteArray>{QByteArray("\xF0\x01"), QByteArray("\x02\xF7")}));
    // Without a reader the call must simply return.
    TMacMIDI_zel7a::inputCallback(list, nullptr);
}

// Two transports joined by a cable: every message sent from several threads
// at once arrives whole and once at the observer on the other side, each
// thread's messages in the order they were sent.
TEST_F(TransportOnLoopback, RoundTripFromSeveralSendingThreads) {
    LoopbackCable cable("Cable");
    IMIDIPortAccessor_zel7a* cablePorts = MIDIPortAccessor("zel7a-tests", "cable");
    TMIDITransport_zel7a* sender = MIDITransportInstance(cablePorts);
    TMIDITransport_zel7a* receiver = MIDITransportInstance(cablePorts);
    RecordingObserver far;
    receiver->registerMIDIobserver(&far);
    ASSERT_NE(sender->openOutput(destinationNumber(cable.destination())), 0);
    ASSERT_NE(receiver->openInput(sourceNumber(cable.source())), 0);

    constexpr int kThreads = 4, kEach = 150;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                // The two bytes after the start name the sender and the count, split so that both
                // stay below 0x80. Thread 2, message 130 gives 2 << 1 | 1 = 5 and 130 & 0x7F = 2;
                // the reader gets back 5 >> 1 = 2 and 1 << 7 | 2 = 130. Lengths run from 4 to at
                // most 4003, below the output limit of 4082.
                const QByteArray m =
                    sysex(4 + (i * 131 + t * 17) % 4000, quint8(t << 1 | i >> 7), quint8(i & 0x7F));
                if (sender->outputData(int(m.size()), m.constData()) != 1)
                    ++failures;
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failures, 0);
    ASSERT_TRUE(far.waitFor(kThreads * kEach));

    std::map<int, std::vector<int>> order;
    std::set<std::pair<int, int>> seen;
    for (const QByteArray& m : far.received()) {
        ASSERT_GE(m.size(), 4);
        // The expected message is rebuilt from the received length and its two marker bytes, so a
        // mix of two messages or a lost piece shows as a difference.
        EXPECT_EQ(m, sysex(int(m.size()), quint8(m[1]), quint8(m[2]))) << "message came whole";
        const int t = quint8(m[1]) >> 1, i = (quint8(m[1]) & 1) << 7 | quint8(m[2]);
        EXPECT_TRUE(seen.insert({t, i}).second) << "message came twice";
        order[t].push_back(i);
    }
    EXPECT_EQ(seen.size(), size_t(kThreads * kEach));
    // Messages of different threads may interleave freely; order is promised within one thread, so
    // each sequence is checked by itself.
    for (const auto& [t, seq] : order)
        EXPECT_TRUE(std::is_sorted(seq.begin(), seq.end())) << "thread " << t;
    sender->Release();
    receiver->Release();
    cablePorts->Release();
}

// Sends racing with the host closing and opening the output: a send reports
// success exactly for the messages that arrived.
TEST_F(TransportOnLoopback, SendsRacingWithCloseReportOnlyWhatLeft) {
    openOnPeer();
    const int destination = outputNumberOf("Peer in<[Out]>");
    std::atomic<bool> stop{false};
    std::atomic<int> successes{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            const QByteArray m = sysex(64);
            // outputData() answers 1 or 0, so the sum counts the sends reported as complete.
            while (!stop)
                successes += transport->outputData(int(m.size()), m.constData());
        });
    // Each round closes the output under the running senders and opens it again, giving sends that
    // fall before, during and after a close.
    for (int round = 0; round < 200; ++round) {
        transport->closeOutput();
        transport->openOutput(destination);
    }
    stop = true;
    for (std::thread& t : threads)
        t.join();
    // Compared once the senders have joined and without waiting: a message counted as sent must
    // already be with the peer when outputData() returns.
    EXPECT_EQ(peer.received().size(), size_t(successes.load()));
}

} // namespace

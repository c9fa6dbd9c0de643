/*
 * Exercises the MIDI service inside one process, with virtual endpoints standing in for hardware.
 * The packet list tests need no client; the loopback tests share one that the fixture creates with
 * real devices off and disposes afterwards. Data takes two paths there: send() carries a list from
 * an output port to a virtual destination, and received() carries one from a virtual source to the
 * input ports connected to it. Handlers copy what arrives into an inbox for comparison. Two tests
 * end a connection or a port while deliveries run, and the last one switches real devices on with
 * no JACK server to find.
 */
#include "platform/midiservice/MidiService.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace NSMidiService;

namespace {

// Copies the bytes, so the result stays valid after the list that owns the packet is gone. The
// explicit length keeps zero bytes, which would end a plain C string.
QByteArray bytesOf(const Packet& p) {
    return QByteArray(reinterpret_cast<const char*>(p.data), p.length);
}

// Packs the bytes into a list as a single packet. A string literal passed here becomes a
// QByteArray that ends at its first zero byte, so the payloads in these tests contain none.
PacketList listOf(const QByteArray& bytes, HostTime stamp = 0) {
    PacketList list(4096);
    // The check is EXPECT because ASSERT returns without a value and so cannot stand in a function
    // that returns a list.
    EXPECT_TRUE(list.add(stamp, int(bytes.size()), bytes.constData()));
    return list;
}

TEST(PacketList, TakesAPacketOnlyWhenItFitsWhole) {
    struct Case {
        int capacity;
        std::vector<int> lengths;
        std::vector<bool> taken;
    };
    // A first packet costs 14 bytes beyond its data: 14 + 4082 = 4096 fits, 4083 does not, and 13
    // bytes cannot hold even an empty packet. In the third row the second packet can cost at most
    // 10 more, since 4096 - 14 - 2000 - 2072 = 10.
    const Case cases[] = {
        {4096, {4082}, {true}},                       // the most one send of 4,096 bytes carries
        {4096, {4083}, {false}},                      // one byte more is refused
        {4096, {2000, 2072, 1}, {true, true, false}}, // 14 + 2010 + 2082 = 4,096 bytes used
        {4096, {0, 0}, {true, true}},                 // empty packets cost their header only
        {13, {0}, {false}},
        {100000, {65535, 65536}, {true, false}}, // a packet's length has 16 bits
    };
    for (const Case& c : cases) {
        PacketList list(c.capacity);
        for (size_t i = 0; i < c.lengths.size(); ++i) {
            // The buffer is as long as the length passed to add(), so even the 65536-byte packet
            // that is refused has real memory behind it.
            const QByteArray data(c.lengths[i], '\x11');
            // The size is taken before each add, so that a refusal can be shown to leave the list
            // as it was, with no header written for a packet that did not fit.
            const int before = list.sizeInBytes();
            const bool taken = list.add(7, c.lengths[i], data.constData());
            EXPECT_EQ(taken, c.taken[i]) << "capacity " << c.capacity << " packet " << i;
            if (!taken) {
                EXPECT_EQ(list.sizeInBytes(), before) << "a refused packet left bytes behind";
            }
        }
        EXPECT_LE(list.sizeInBytes(), c.capacity);
    }
}

TEST(PacketList, GivesItsPacketsBackInOrderWithTheirStamps) {
    PacketList list(4096);
    ASSERT_TRUE(list.add(5, 3, "\xF0\x01\x02"));
    // A null pointer is accepted when the length is 0, and the packet still keeps its place and
    // its stamp in the list.
    ASSERT_TRUE(list.add(6, 0, nullptr));
    ASSERT_TRUE(list.add(9, 2, "\x03\xF7"));
    // A negative length, and a null pointer with a length above 0, are refused. The comparison
    // below shows that neither left a packet behind.
    EXPECT_FALSE(list.add(1, -1, "x"));
    EXPECT_FALSE(list.add(1, 2, nullptr));

    std::vector<std::pair<HostTime, QByteArray>> seen;
    for (const Packet& p : list)
        seen.emplace_back(p.timeStamp, bytesOf(p));
    const std::vector<std::pair<HostTime, QByteArray>> expected{
        {5, QByteArray("\xF0\x01\x02")}, {6, QByteArray()}, {9, QByteArray("\x03\xF7")}};
    EXPECT_EQ(seen, expected);
    // room() is what the next packet may carry as data, so the header that packet will need is
    // already taken off the free space.
    EXPECT_EQ(list.room(), 4096 - list.sizeInBytes() - PacketList::kPacketHeaderBytes);
}

// Collects what reaches one handler.
struct Inbox {
    // Guards both vectors while a handler fills them. Tests read messages through all(), but
    // refCons directly, which is sound once the calls that deliver have returned.
    std::mutex mutex;
    std::vector<QByteArray> messages;
    std::vector<void*> refCons;

    // Stores one refCon per packet, not per list, so refCons[i] belongs to messages[i] even when a
    // list carries several packets.
    void take(const PacketList& list, void* refCon) {
        std::lock_guard lock(mutex);
        for (const Packet& p : list) {
            messages.push_back(bytesOf(p));
            refCons.push_back(refCon);
        }
    }
    // Returns a copy made under the lock, so the caller can compare it while a handler might still
    // be adding to the original.
    std::vector<QByteArray> all() {
        std::lock_guard lock(mutex);
        return messages;
    }
};

// The handlers made here refer to an inbox that lives in the test body. That inbox is gone before
// TearDown disposes the client, so nothing may be sent once the body has ended.
class Loopback : public ::testing::Test {
protected:
    void SetUp() override {
        // With real devices off, the endpoint counts and indexes depend on what the test creates
        // and not on the hardware of the machine.
        setRealDevicesEnabled(false);
        ASSERT_EQ(createClient("test", &client), kNoError);
    }
    void TearDown() override { disposeClient(client); }

    PortRef inputTo(Inbox& inbox) {
        PortRef port = 0;
        EXPECT_EQ(createInputPort(
                      client, "in", [&inbox](const PacketList& l, void* c) { inbox.take(l, c); }, &port),
                  kNoError);
        return port;
    }
    // A destination's handler receives no refCon, unlike that of an input port, so the inbox
    // records a null one for each packet.
    EndpointRef destinationTo(Inbox& inbox, const QString& name = "dest") {
        EndpointRef d = 0;
        EXPECT_EQ(createVirtualDestination(
                      client, name, [&inbox](const PacketList& l) { inbox.take(l, nullptr); }, &d),
                  kNoError);
        return d;
    }

    ClientRef client = 0;
};

TEST_F(Loopback, ListsVirtualEndpointsInCreationOrder) {
    Inbox unused;
    EndpointRef a = 0, b = 0, c = 0;
    ASSERT_EQ(createVirtualSource(client, "A", &a), kNoError);
    // An empty name is legal and still gives a source with its own index.
    ASSERT_EQ(createVirtualSource(client, "", &b), kNoError);
    const EndpointRef d = destinationTo(unused, "D");
    ASSERT_EQ(createVirtualSource(client, "C", &c), kNoError);

    // Sources and destinations are numbered apart: D was created between the second source and C,
    // yet C has source index 2 and D has destination index 0.
    EXPECT_EQ(numberOfSources(), 3);
    EXPECT_EQ(numberOfDestinations(), 1);
    // An index past the end (3) or below zero (-1) gives 0 instead of an endpoint.
    EXPECT_EQ((std::vector<EndpointRef>{sourceAt(0), sourceAt(1), sourceAt(2), sourceAt(3), sourceAt(-1)}),
              (std::vector<EndpointRef>{a, b, c, 0, 0}));
    EXPECT_EQ(destinationAt(0), d);
    EXPECT_EQ(endpointName(a), "A");
    EXPECT_EQ(endpointName(b), "");
    EXPECT_EQ(endpointName(d), "D");

    // Removing the middle source closes the gap: C moves from index 2 to 1, so an index must not
    // be kept across a disposal, while the reference c stays valid.
    ASSERT_EQ(disposeEndpoint(b), kNoError);
    EXPECT_EQ(numberOfSources(), 2);
    EXPECT_EQ(sourceAt(1), c);
    EXPECT_EQ(endpointName(b), "");
}

TEST_F(Loopback, SendsWholeListsToAVirtualDestination) {
    Inbox inbox;
    const EndpointRef dest = destinationTo(inbox);
    PortRef out = 0;
    ASSERT_EQ(createOutputPort(client, "out", &out), kNoError);
    EXPECT_EQ(portName(out), "out");

    PacketList list(4096);
    list.add(1, 3, "\xF0\x01\xF7");
    list.add(2, 3, "\x90\x3C\x40");
    EXPECT_EQ(send(out, dest, list), kNoError);
    // The inbox is read straight after send() with no waiting, so the list must have been
    // delivered by the time send() returns.
    EXPECT_EQ(inbox.all(), (std::vector<QByteArray>{QByteArray("\xF0\x01\xF7"), QByteArray("\x90\x3C\x40")}));
    EXPECT_EQ(maxPacketLength(dest), PacketList::kMaxPacketLength);
}

TEST_F(Loopback, ReceivedListsReachEveryConnectedPortWithItsRefCon) {
    EndpointRef source = 0;
    ASSERT_EQ(createVirtualSource(client, "S", &source), kNoError);
    Inbox first, second;
    const PortRef p1 = inputTo(first), p2 = inputTo(second);
    // The addresses of the two tags serve as refCons. They are compared as pointers, so they show
    // which connection a delivery came through.
    int tag1 = 1, tag2 = 2;
    ASSERT_EQ(connectSource(p1, source, &tag1), kNoError);
    ASSERT_EQ(connectSource(p2, source, &tag2), kNoError);

    ASSERT_EQ(received(source, listOf("\xF0\x10\xF7")), kNoError);
    // Disconnecting p1 between the two lists must leave p2 connected: the first inbox ends with
    // one message, the second with two.
    ASSERT_EQ(disconnectSource(p1, source), kNoError);
    ASSERT_EQ(received(source, listOf("\xF0\x20\xF7")), kNoError);

    EXPECT_EQ(first.all(), (std::vector<QByteArray>{QByteArray("\xF0\x10\xF7")}));
    EXPECT_EQ(second.all(),
              (std::vector<QByteArray>{QByteArray("\xF0\x10\xF7"), QByteArray("\xF0\x20\xF7")}));
    EXPECT_EQ(first.refCons, (std::vector<void*>{&tag1}));
    EXPECT_EQ(second.refCons, (std::vector<void*>{&tag2, &tag2}));
    // Disconnecting ends the connection only.
    EXPECT_EQ(numberOfSources(), 1);
    EXPECT_EQ(endpointName(source), "S");
}

TEST_F(Loopback, RefusesWhatItCannotDoWithAClearCode) {
    Inbox inbox;
    EndpointRef source = 0;
    ASSERT_EQ(createVirtualSource(client, "S", &source), kNoError);
    const EndpointRef dest = destinationTo(inbox);
    const PortRef in = inputTo(inbox);
    PortRef out = 0;
    ASSERT_EQ(createOutputPort(client, "out", &out), kNoError);
    // This connection makes "connect twice" below a true repetition.
    ASSERT_EQ(connectSource(in, source, nullptr), kNoError);
    const PacketList list = listOf("\xF0\xF7");
    PortRef ignored = 0;

    struct Case {
        const char* what;
        Status got;
        Status expected;
    };
    // The calls run while the table is being built, from top to bottom, so a row sees any state
    // the rows above it left. The results are compared afterwards.
    const Case cases[] = {
        {"send through an input port", send(in, dest, list), kInvalidPort},
        {"send to a source", send(out, source, list), kWrongEndpointType},
        {"send to nothing", send(out, 0, list), kUnknownEndpoint},
        {"connect a destination", connectSource(in, dest, nullptr), kWrongEndpointType},
        {"connect an output port", connectSource(out, source, nullptr), kInvalidPort},
        {"connect twice", connectSource(in, source, nullptr), kAlreadyConnected},
        {"disconnect what is not connected", disconnectSource(in, dest), kNoConnection},
        {"received on a destination", received(dest, list), kWrongEndpointType},
        {"dispose an unknown endpoint", disposeEndpoint(999999), kUnknownEndpoint},
        {"port of an unknown client", createOutputPort(999999, "x", &ignored), kInvalidClient},
        {"destination without handler", createVirtualDestination(client, "x", {}, &ignored),
         kInvalidArgument},
        {"dispose an unknown port", disposePort(999999), kInvalidPort},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;
    // The inbox serves both the destination and the connected input port, so it stays empty only
    // if none of the refused calls delivered the list.
    EXPECT_TRUE(inbox.all().empty());
    EXPECT_EQ(maxPacketLength(source), 0);
}

TEST_F(Loopback, DisposingAClientEndsItsPortsAndEndpoints) {
    ClientRef other = 0;
    ASSERT_EQ(createClient("other", &other), kNoError);
    EndpointRef source = 0, kept = 0;
    ASSERT_EQ(createVirtualSource(other, "theirs", &source), kNoError);
    ASSERT_EQ(createVirtualSource(client, "ours", &kept), kNoError);
    PortRef out = 0;
    ASSERT_EQ(createOutputPort(other, "out", &out), kNoError);

    ASSERT_EQ(disposeClient(other), kNoError);
    EXPECT_EQ(numberOfSources(), 1);
    // The surviving source moves up to index 0 when the other client's source goes.
    EXPECT_EQ(sourceAt(0), kept);
    EXPECT_EQ(portName(out), "");
    // The port went with its client, so its reference is already invalid here, and a second
    // disposal of the client is refused in the same way.
    EXPECT_EQ(disposePort(out), kInvalidPort);
    EXPECT_EQ(disposeClient(other), kInvalidClient);
}

// Once disconnectSource has returned, the handler is never called again,
// while other threads keep sending.
TEST_F(Loopback, NoDeliveryAfterDisconnectReturns) {
    EndpointRef source = 0;
    ASSERT_EQ(createVirtualSource(client, "S", &source), kNoError);
    std::atomic<bool> disconnected{false};
    std::atomic<int> calls{0}, late{0};
    PortRef in = 0;
    ASSERT_EQ(createInputPort(
                  client, "in",
                  [&](const PacketList&, void*) {
                      ++calls;
                      // Yielding between the start of the call and the check widens the window: a
                      // delivery that disconnectSource did not wait for would probably see the
                      // flag set and count as late.
                      std::this_thread::yield();
                      if (disconnected)
                          ++late;
                  },
                  &in),
              kNoError);
    ASSERT_EQ(connectSource(in, source, nullptr), kNoError);

    std::atomic<bool> stop{false};
    std::atomic<int> sends{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t)
        senders.emplace_back([&] {
            const PacketList list = listOf("\xF0\x01\xF7");
            while (!stop) {
                received(source, list);
                ++sends;
            }
        });
    // Waits until deliveries are in full flow, so that the disconnection falls among running
    // handlers and not before the first one.
    while (calls < 200)
        std::this_thread::yield();
    ASSERT_EQ(disconnectSource(in, source), kNoError);
    // Set after disconnectSource has returned, so a handler that sees the flag was still running
    // when it should have finished.
    disconnected = true;
    // This number must be final already, because a handler still running or starting later would
    // raise it before the last check.
    const int atDisconnect = calls;
    // The senders go on trying after the disconnection.
    const int sendsThen = sends;
    // Counts finished calls of received(), which go on without a connected port. A thousand more
    // give a wrong delivery many chances to show.
    while (sends < sendsThen + 1000)
        std::this_thread::yield();
    stop = true;
    for (std::thread& t : senders)
        t.join();
    EXPECT_EQ(late, 0);
    EXPECT_EQ(calls, atDisconnect);
}

TEST_F(Loopback, AHandlerMayDisposeItsOwnPort) {
    EndpointRef source = 0;
    ASSERT_EQ(createVirtualSource(client, "S", &source), kNoError);
    PortRef in = 0;
    int calls = 0;
    ASSERT_EQ(createInputPort(
                  client, "in",
                  [&](const PacketList&, void*) {
                      ++calls;
                      // Here the disposal runs inside the very delivery it ends, so it must not
                      // wait for that delivery to finish, or the thread would wait for itself. The
                      // port is captured by reference because its value is not known until
                      // createInputPort has returned.
                      EXPECT_EQ(disposePort(in), kNoError);
                  },
                  &in),
              kNoError);
    ASSERT_EQ(connectSource(in, source, nullptr), kNoError);
    EXPECT_EQ(received(source, listOf("\xF0\xF7")), kNoError);
    // With the port gone, the source has no listener, and that is no error: the call still
    // succeeds and the handler count stays at 1.
    EXPECT_EQ(received(source, listOf("\xF0\xF7")), kNoError);
    EXPECT_EQ(calls, 1);
}

TEST(HostTime, RunsForward) {
    const HostTime a = currentHostTime();
    const HostTime b = currentHostTime();
    EXPECT_GT(a, 0u);
    // Two readings taken close together may be equal, so the test asks that time does not run
    // backwards, not that it advances.
    EXPECT_LE(a, b);
}

// With no MIDI system that answers, the service lists only its virtual
// endpoints, and nothing of the failed probes reaches the terminal.
TEST(RealDevices, AMissingSystemIsQuietAndListsNoPorts) {
    // Both variables are set before real devices are switched on, because the JACK library reads
    // them when it connects: one names a server that does not exist, the other keeps the library
    // from starting one.
    qputenv("JACK_DEFAULT_SERVER", "zel7a-no-such-server");
    qputenv("JACK_NO_START_SERVER", "1");
    setRealDevicesEnabled(true);
    testing::internal::CaptureStderr();
    const QStringList systems = realSystems();
    const int sources = numberOfSources();
    const int destinations = numberOfDestinations();
    const std::string printed = testing::internal::GetCapturedStderr();
    // Switched off before the counts are taken again, so the second counts hold virtual endpoints
    // alone. If some other system did answer, its ports may differ from machine to machine and the
    // comparison is left out.
    setRealDevicesEnabled(false);

    EXPECT_FALSE(systems.contains("JACK"));
    EXPECT_EQ(printed, "");
    if (systems.isEmpty()) {
        EXPECT_EQ(sources, numberOfSources());
        EXPECT_EQ(destinations, numberOfDestinations());
    }
}

} // namespace

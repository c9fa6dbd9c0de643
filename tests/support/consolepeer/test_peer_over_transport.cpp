// The editor's way to the peer: its MIDI transport finds the peer's
// endpoints by name and talks to it like to a console.
#include "tests/support/consolepeer/ConsolePeer.h"

#include "console/link/SysexMessages.h"
#include "tests/transport/TransportTestSupport.h"
#include "transport/MIDITransportFactory.h"
#include "transport/TMIDITransport_zel7a.h"

#include <gtest/gtest.h>

using namespace console_peer;

TEST(ConsolePeerOverTransport, TheTransportFindsAndReachesThePeer) {
    NSMidiService::setRealDevicesEnabled(false);
    transport_test::ScratchSettings scratch;
    PeerOptions options;
    options.device = 3;
    options.policy.aliveInterval = Milliseconds(20);
    // With a 20 ms interval, alive messages sent before the input is open would be in the peer's
    // record but not in the observer's, and the comparison from index 0 below would fail.
    options.alive = false; // until the editor listens
    ConsolePeer peer(options);

    IMIDIPortAccessor_zel7a* ports = MIDIPortAccessor("zel7a-tests", "consolepeer");
    TMIDITransport_zel7a* transport = MIDITransportInstance(ports);
    transport_test::RecordingObserver observer;
    transport->registerMIDIobserver(&observer);
    // A port name is turned into an identity, then into a descriptor, which is what gets opened; 0
    // means failure. The flag is false for inputs and true for outputs.
    ASSERT_NE(transport->openInput(
                  transport->getInpDescriptorPort(ports->portIdentity(peer.transportInputName(), false))),
              0);
    ASSERT_NE(transport->openOutput(
                  transport->getOutDescriptorPort(ports->portIdentity(peer.transportOutputName(), true))),
              0);

    peer.setAlive(true);

    // Addressed to device 3, the number the peer was given above.
    const SysexBytes request = buildStatusRequest(3);
    EXPECT_EQ(transport->outputData(int(request.size()), request.data()), 1);
    // Waiting for a reply and for an alive message makes the comparison cover both answered and
    // unsolicited traffic.
    ASSERT_TRUE(peer.waitToEditor(MessageKind::StatusReply, 1));
    ASSERT_TRUE(peer.waitToEditor(MessageKind::Alive, 1));
    EXPECT_EQ(peer.fromEditor(), std::vector<SysexBytes>{request});

    // Everything the peer sent reached the observer whole, in order.
    const std::vector<SysexBytes> sent = peer.toEditor();
    // The peer keeps sending alive messages, so the observer may hold more than this snapshot;
    // only the first sent.size() messages are compared.
    ASSERT_TRUE(observer.waitFor(sent.size()));
    const std::vector<QByteArray> got = observer.received();
    for (std::size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(got[i], QByteArray(reinterpret_cast<const char*>(sent[i].data()), int(sent[i].size())))
            << i;

    // The transport goes before the accessor it was made from, and while the observer registered
    // with it still exists.
    transport->Release();
    ports->Release();
}

// Its own process: output port numbers count from the first port the
// process makes.
#include "transport/MIDITransportFactory.h"

#include "TransportTestSupport.h"

#include <gtest/gtest.h>

namespace ms = NSMidiService;

TEST(OutputPortNames, CountAcrossTransportsInCreationOrder) {
    ms::setRealDevicesEnabled(false);
    transport_test::LoopbackPeer peer("Peer");
    TMIDITransport_zel7a* first = MIDITransportInstance(nullptr);
    TMIDITransport_zel7a* second = MIDITransportInstance(nullptr);

    // Numbers follow the order in which ports are opened, not the order of the transports: second
    // opens before first and so gets #1.
    const int a = second->openOutput(1);
    const int b = first->openOutput(1);
    EXPECT_EQ(ms::portName(ms::PortRef(a)), "Ostrevel #1");
    EXPECT_EQ(ms::portName(ms::PortRef(b)), "Ostrevel #2");
    EXPECT_EQ(second->openOutput(1), a) << "no new port while one is open";

    second->closeOutput();
    // Closing gives no number back. Reopening makes another port, and the count that both
    // transports share moves on to #3.
    const int c = second->openOutput(1);
    EXPECT_EQ(ms::portName(ms::PortRef(c)), "Ostrevel #3");

    first->Release();
    second->Release();
}

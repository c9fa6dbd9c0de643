// The MIDI service of this machine: clients, input and output ports,
// sources and destinations, and packet lists sent with a time stamp.
//
// Two kinds of endpoint are listed side by side:
// - virtual endpoints of the in-process loopback, which any code of this
//   process registers (tests, a console peer for tests); they are always
//   there and are never seen outside the process;
// - real ports found through RtMidi on ALSA and on JACK, when one of them
//   answers. No MIDI system on the machine means no real ports, not an error.
// Sources and destinations are counted from 0: the loopback's virtual
// endpoints first, in the order they were created, then the real ports, ALSA
// before JACK, in the order the system lists them. A reference stays valid
// while its endpoint exists; real ports keep theirs for the whole process.
//
// Life of a client: createClient -> create ports (and, for the loopback,
// virtual endpoints) -> connect sources to input ports and send through
// output ports -> disposeClient (or dispose each port and endpoint).
//
// Threads: every function may be called from any thread. A read handler
// runs on the thread that delivers: the sender's thread for the loopback,
// the system's receive thread for a real port (JACK's process thread on
// JACK); several threads may call one
// handler at the same time, and each call carries whole packet lists. Once
// disposePort, disconnectSource, disposeEndpoint or disposeClient has
// returned, the handlers they concern are never called again (a handler that
// disposes its own port from inside a call is allowed).
#pragma once

#include "platform/midiservice/MidiPacketList.h"
#include "platform/midiservice/midiservice_export.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace NSMidiService {

using ObjectRef = quint32; // 0 names nothing
using ClientRef = ObjectRef;
using PortRef = ObjectRef;
using EndpointRef = ObjectRef;
using Status = qint32;

enum : Status {
    kNoError = 0,
    kInvalidClient = -1,
    kInvalidPort = -2,
    kWrongEndpointType = -3,
    kNoConnection = -4,
    kUnknownEndpoint = -5,
    kMessageTooLong = -6, // a packet is longer than the destination takes; nothing was sent
    kSendFailed = -7,     // the system refused a packet; those before it have left
    kNotPermitted = -8,   // only virtual endpoints are disposed, and only by this service's users
    kInvalidArgument = -9,
    kAlreadyConnected = -10,
    kDeviceUnavailable = -11, // a real port could not be opened
};

// Called for every packet list that reaches an input port from a connected
// source; connRefCon is the value given to connectSource.
using ReadHandler = std::function<void(const PacketList& list, void* connRefCon)>;
// Called for every packet list sent to a virtual destination.
using DestinationHandler = std::function<void(const PacketList& list)>;

// Now, in nanoseconds of a monotonic clock; the time stamp of packets to be
// sent at once. The service sends every list at once, whatever its stamps.
ZEL7A_MIDISERVICE_EXPORT HostTime currentHostTime();

ZEL7A_MIDISERVICE_EXPORT Status createClient(const QString& name, ClientRef* client);
// Disposes the client's ports and virtual endpoints, then the client.
ZEL7A_MIDISERVICE_EXPORT Status disposeClient(ClientRef client);

ZEL7A_MIDISERVICE_EXPORT Status createInputPort(ClientRef client, const QString& name, ReadHandler handler,
                                                PortRef* port);
ZEL7A_MIDISERVICE_EXPORT Status createOutputPort(ClientRef client, const QString& name, PortRef* port);
// Disconnects an input port's sources first.
ZEL7A_MIDISERVICE_EXPORT Status disposePort(PortRef port);
ZEL7A_MIDISERVICE_EXPORT QString portName(PortRef port);

ZEL7A_MIDISERVICE_EXPORT int numberOfSources();
ZEL7A_MIDISERVICE_EXPORT int numberOfDestinations();
// 0 when there is no endpoint at that index.
ZEL7A_MIDISERVICE_EXPORT EndpointRef sourceAt(int index);
ZEL7A_MIDISERVICE_EXPORT EndpointRef destinationAt(int index);
// The endpoint's display name; empty when it has none or does not exist.
ZEL7A_MIDISERVICE_EXPORT QString endpointName(EndpointRef endpoint);

ZEL7A_MIDISERVICE_EXPORT Status connectSource(PortRef inputPort, EndpointRef source, void* connRefCon);
// Ends the connection only: the source itself stays.
ZEL7A_MIDISERVICE_EXPORT Status disconnectSource(PortRef inputPort, EndpointRef source);

// Sends every packet of the list, in order, through an output port to a
// destination. A packet longer than the destination takes is refused before
// anything is sent (kMessageTooLong); kNoError only when every packet left.
ZEL7A_MIDISERVICE_EXPORT Status send(PortRef outputPort, EndpointRef destination, const PacketList& list);
// The longest packet a destination takes whole (PacketList::kMaxPacketLength
// for the loopback); 0 for an unknown destination.
ZEL7A_MIDISERVICE_EXPORT int maxPacketLength(EndpointRef destination);

// Loopback: a virtual source, whose packet lists reach every input port
// connected to it when the owner hands them to received().
ZEL7A_MIDISERVICE_EXPORT Status createVirtualSource(ClientRef client, const QString& name,
                                                    EndpointRef* source);
ZEL7A_MIDISERVICE_EXPORT Status received(EndpointRef virtualSource, const PacketList& list);
// Loopback: a virtual destination, whose handler receives every list sent to it.
ZEL7A_MIDISERVICE_EXPORT Status createVirtualDestination(ClientRef client, const QString& name,
                                                         DestinationHandler handler,
                                                         EndpointRef* destination);
// Disposes a virtual endpoint; real ports are refused with kNotPermitted.
ZEL7A_MIDISERVICE_EXPORT Status disposeEndpoint(EndpointRef virtualEndpoint);

// Real ports are looked for (once, at the first use that lists or opens
// them) unless switched off; switched off, only virtual endpoints are listed.
ZEL7A_MIDISERVICE_EXPORT void setRealDevicesEnabled(bool enabled);
// Names of the real MIDI systems that answered ("ALSA", "JACK"); looks for
// them when that has not happened yet.
ZEL7A_MIDISERVICE_EXPORT QStringList realSystems();

} // namespace NSMidiService

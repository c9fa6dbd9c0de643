/*
 * Keeps the tables of clients, ports and endpoints behind the MIDI calls and carries packet lists
 * between them. The free functions at the end pass their arguments to one Service object. A list
 * sent to a virtual destination, fed in through a virtual source or read from a real device ends
 * in a Sink, whose handler runs on the thread that brought the list; a list for a real destination
 * goes to a RealOutput. A client must exist before its ports, and a port before its connections.
 */
#include "platform/midiservice/MidiService.h"
#include "platform/midiservice/RealMidiSystem.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

namespace NSMidiService {
namespace {

using detail::RealInput;
using detail::RealMidiSystem;
using detail::RealOutput;

// One receiver of packet lists (a connection of an input port, or a virtual
// destination). Deliveries count themselves in and out, so that retiring a
// receiver can wait until no other thread is still inside its handler.
struct Sink {
    explicit Sink(DestinationHandler h) : deliver(std::move(h)) {}
    // Called without the lock, so it is const; alive and inFlight change later and are touched
    // only with the service's m_mutex held.
    const DestinationHandler deliver;
    bool alive = true;
    int inFlight = 0;
};
using SinkPtr = std::shared_ptr<Sink>;

// Receivers whose handlers run on this thread now, innermost last.
thread_local std::vector<const Sink*> tl_delivering;

// One source feeding one input port. real is null for a virtual source, and for a real one until
// connectSource() has opened the device.
struct Connection {
    SinkPtr sink;
    std::unique_ptr<RealInput> real;
};

struct InputPort {
    ClientRef client = 0;
    QString name;
    ReadHandler handler;
    std::map<EndpointRef, Connection> connections;
};

struct OutputPort {
    ClientRef client = 0;
    QString name;
    // Filled by send() at the first list for each destination. Shared, so that a send under way
    // keeps its output open when the port is disposed.
    std::map<EndpointRef, std::shared_ptr<RealOutput>> real;
};

// A place MIDI comes from or goes to. A virtual one has an owner and no system; a real one has a
// system, but no owner and no sink.
struct Endpoint {
    bool isSource = false;
    bool isVirtual = false;
    QString name;
    ClientRef owner = 0;
    SinkPtr sink; // virtual destinations
    RealMidiSystem* system = nullptr;
};

// What a removal takes out of the tables; destroyed after the lock is let go,
// because ending a real connection waits for the system's threads, which
// may be on their way into a delivery.
struct Leftovers {
    std::vector<std::unique_ptr<RealInput>> inputs;
    std::vector<std::shared_ptr<RealOutput>> outputs;
};

// Two mutexes split the state: m_mutex guards the tables and the sinks' counters, m_realMutex the
// list of real systems. The methods here never hold both. They let m_mutex go before a handler
// runs, so that it may call the service itself, and before a device is opened.
class Service {
public:
    static Service& instance() {
        // Never destroyed: real systems' threads may outlive static destruction.
        static Service* service = new Service;
        return *service;
    }

    Status createClient(const QString& name, ClientRef* client) {
        if (!client)
            return kInvalidArgument;
        std::lock_guard lock(m_mutex);
        *client = nextRef();
        m_clients[*client] = name;
        return kNoError;
    }

    Status disposeClient(ClientRef client) {
        Leftovers left;
        {
            std::unique_lock lock(m_mutex);
            if (!m_clients.count(client))
                return kInvalidClient;
            // The references are copied out first because removePort() erases from the tables
            // being walked and may let the lock go while it waits. If another thread has removed
            // one by then, the removers find nothing and do nothing.
            std::vector<ObjectRef> ports;
            for (const auto& [ref, port] : m_inputs)
                if (port.client == client)
                    ports.push_back(ref);
            for (const auto& [ref, port] : m_outputs)
                if (port.client == client)
                    ports.push_back(ref);
            for (ObjectRef ref : ports)
                removePort(lock, ref, left);
            std::vector<EndpointRef> endpoints;
            for (const auto& [ref, e] : m_endpoints)
                if (e.isVirtual && e.owner == client)
                    endpoints.push_back(ref);
            for (EndpointRef ref : endpoints)
                removeVirtualEndpoint(lock, ref);
            m_clients.erase(client);
        }
        return kNoError;
    }

    Status createInputPort(ClientRef client, const QString& name, ReadHandler handler, PortRef* port) {
        if (!port || !handler)
            return kInvalidArgument;
        std::lock_guard lock(m_mutex);
        if (!m_clients.count(client))
            return kInvalidClient;
        *port = nextRef();
        m_inputs[*port] = InputPort{client, name, std::move(handler), {}};
        return kNoError;
    }

    Status createOutputPort(ClientRef client, const QString& name, PortRef* port) {
        if (!port)
            return kInvalidArgument;
        std::lock_guard lock(m_mutex);
        if (!m_clients.count(client))
            return kInvalidClient;
        *port = nextRef();
        m_outputs[*port] = OutputPort{client, name, {}};
        return kNoError;
    }

    Status disposePort(PortRef port) {
        Leftovers left;
        std::unique_lock lock(m_mutex);
        if (!m_inputs.count(port) && !m_outputs.count(port))
            return kInvalidPort;
        removePort(lock, port, left);
        lock.unlock();
        return kNoError;
    }

    QString portName(PortRef port) {
        std::lock_guard lock(m_mutex);
        if (auto it = m_inputs.find(port); it != m_inputs.end())
            return it->second.name;
        if (auto it = m_outputs.find(port); it != m_outputs.end())
            return it->second.name;
        return {};
    }

    int count(bool sources) {
        int n = 0;
        {
            std::lock_guard lock(m_mutex);
            n = int((sources ? m_virtualSources : m_virtualDestinations).size());
        }
        // Counting is what looks for a late JACK server. at() does not, so a walk over the indexes
        // after a count does not start that search again.
        for (RealMidiSystem* system : realSystemsInUse(true))
            n += int((sources ? system->sourceNames() : system->destinationNames()).size());
        return n;
    }

    // Numbers the virtual endpoints first, then the names of each real system in turn. With 2
    // virtual sources and a first system that lists 3, index 4 becomes 2 after the virtual ones
    // and picks that system's third name. An index past the end gives 0, which is no endpoint.
    EndpointRef at(bool sources, int index) {
        if (index < 0)
            return 0;
        {
            std::lock_guard lock(m_mutex);
            const auto& virtuals = sources ? m_virtualSources : m_virtualDestinations;
            if (index < int(virtuals.size()))
                return virtuals[size_t(index)];
            index -= int(virtuals.size());
        }
        for (RealMidiSystem* system : realSystemsInUse()) {
            const QStringList names = sources ? system->sourceNames() : system->destinationNames();
            if (index < names.size())
                return realEndpoint(system, sources, names[index]);
            index -= int(names.size());
        }
        return 0;
    }

    QString endpointName(EndpointRef endpoint) {
        std::lock_guard lock(m_mutex);
        auto it = m_endpoints.find(endpoint);
        return it == m_endpoints.end() ? QString() : it->second.name;
    }

    // Works in up to three steps: list the connection under the lock, open the device without it,
    // then lock again to store the opened device or undo the listing. A virtual source is done
    // after the first step, since received() finds the connection in the table.
    Status connectSource(PortRef inputPort, EndpointRef source, void* connRefCon) {
        SinkPtr sink;
        RealMidiSystem* system = nullptr;
        QString sourceName, clientName, portName;
        {
            std::lock_guard lock(m_mutex);
            auto port = m_inputs.find(inputPort);
            if (port == m_inputs.end())
                return kInvalidPort;
            Endpoint* e = nullptr;
            if (Status status = lookUp(source, true, e); status != kNoError)
                return status;
            if (port->second.connections.count(source))
                return kAlreadyConnected;
            ReadHandler handler = port->second.handler;
            sink = std::make_shared<Sink>(
                [handler, connRefCon](const PacketList& list) { handler(list, connRefCon); });
            port->second.connections[source] = Connection{sink, nullptr};
            if (e->isVirtual)
                return kNoError;
            system = e->system;
            sourceName = e->name;
            clientName = m_clients[port->second.client];
            portName = port->second.name;
        }
        // The connection is listed before the real port opens, so that the
        // first message finds it.
        auto real = system->openSource(
            sourceName, clientName, portName,
            [this, sink](const quint8* data, size_t size) { fromRealSource(sink, data, size); });
        Leftovers left;
        std::unique_lock lock(m_mutex);
        auto port = m_inputs.find(inputPort);
        // While the lock was free, the port may have been disposed, or the source disconnected and
        // even connected again. Comparing the sink tells this call's connection from a newer one
        // for the same source.
        const bool stillListed = port != m_inputs.end() && port->second.connections.count(source) &&
                                 port->second.connections[source].sink == sink;
        if (real && stillListed) {
            port->second.connections[source].real = std::move(real);
            return kNoError;
        }
        if (stillListed) {
            port->second.connections.erase(source);
            retire(lock, *sink);
        }
        // Either null, because the device did not open, or an open input whose connection was
        // removed meanwhile; it is destroyed after the unlock.
        left.inputs.push_back(std::move(real));
        lock.unlock();
        return stillListed ? kDeviceUnavailable : kInvalidPort;
    }

    Status disconnectSource(PortRef inputPort, EndpointRef source) {
        Leftovers left;
        std::unique_lock lock(m_mutex);
        auto port = m_inputs.find(inputPort);
        if (port == m_inputs.end())
            return kInvalidPort;
        auto c = port->second.connections.find(source);
        if (c == port->second.connections.end())
            return kNoConnection;
        // Taken out of the table before retire() can let the lock go: a second disconnect then
        // gets kNoConnection, and c is not used after another thread could have changed the map.
        Connection connection = std::move(c->second);
        port->second.connections.erase(c);
        retire(lock, *connection.sink);
        left.inputs.push_back(std::move(connection.real));
        lock.unlock();
        return kNoError;
    }

    // A virtual destination gets the whole list in one call on this thread. A real one gets each
    // packet's data in a send of its own, without the time stamp, and empty packets are passed
    // over.
    Status send(PortRef outputPort, EndpointRef destination, const PacketList& list) {
        std::shared_ptr<RealOutput> out;
        SinkPtr virtualSink;
        RealMidiSystem* system = nullptr;
        QString destinationName, clientName, portName;
        {
            std::lock_guard lock(m_mutex);
            auto port = m_outputs.find(outputPort);
            if (port == m_outputs.end())
                return kInvalidPort;
            Endpoint* e = nullptr;
            if (Status status = lookUp(destination, false, e); status != kNoError)
                return status;
            if (e->isVirtual) {
                virtualSink = e->sink;
            } else {
                system = e->system;
                // All lengths are checked before anything goes out, so a list with one packet too
                // long is not sent in part.
                for (const Packet& p : list)
                    if (p.length > system->maxMessageLength())
                        return kMessageTooLong;
                if (auto it = port->second.real.find(destination); it != port->second.real.end())
                    out = it->second;
                destinationName = e->name;
                clientName = m_clients[port->second.client];
                portName = port->second.name;
            }
        }
        if (virtualSink) {
            deliver(virtualSink, list);
            return kNoError;
        }
        // Opening happens with the lock free, so two threads may both open this destination for
        // the same port. The first to store its output wins and both use that one. The other is
        // closed after the unlock, because opened is declared ahead of the lock.
        if (!out) {
            std::shared_ptr<RealOutput> opened =
                system->openDestination(destinationName, clientName, portName);
            if (!opened)
                return kDeviceUnavailable;
            std::lock_guard lock(m_mutex);
            auto port = m_outputs.find(outputPort);
            if (port == m_outputs.end())
                return kInvalidPort;
            auto& slot = port->second.real[destination];
            if (!slot)
                slot = opened;
            out = slot;
        }
        for (const Packet& p : list) {
            if (p.length == 0)
                continue;
            // Stops at the first failure; the packets before it have already been handed over.
            if (Status status = out->send(p.data, p.length); status != kNoError)
                return status;
        }
        return kNoError;
    }

    int maxPacketLength(EndpointRef destination) {
        std::lock_guard lock(m_mutex);
        Endpoint* e = nullptr;
        if (lookUp(destination, false, e) != kNoError)
            return 0;
        return e->isVirtual ? PacketList::kMaxPacketLength : e->system->maxMessageLength();
    }

    Status createVirtual(ClientRef client, const QString& name, DestinationHandler handler, EndpointRef* ref,
                         bool isSource) {
        // Only a destination needs a handler: lists from a virtual source go to the sinks of the
        // input ports connected to it, so its own sink stays null.
        if (!ref || (!isSource && !handler))
            return kInvalidArgument;
        std::lock_guard lock(m_mutex);
        if (!m_clients.count(client))
            return kInvalidClient;
        *ref = nextRef();
        Endpoint e;
        e.isSource = isSource;
        e.isVirtual = true;
        e.name = name;
        e.owner = client;
        if (!isSource)
            e.sink = std::make_shared<Sink>(std::move(handler));
        m_endpoints[*ref] = std::move(e);
        (isSource ? m_virtualSources : m_virtualDestinations).push_back(*ref);
        return kNoError;
    }

    Status received(EndpointRef source, const PacketList& list) {
        std::vector<SinkPtr> sinks;
        {
            std::lock_guard lock(m_mutex);
            Endpoint* e = nullptr;
            if (Status status = lookUp(source, true, e); status != kNoError)
                return status;
            if (!e->isVirtual)
                return kWrongEndpointType;
            // Collected under the lock and called without it. The shared pointers keep the sinks
            // in existence if their ports go meanwhile, and deliver() skips those retired by then.
            for (const auto& [ref, port] : m_inputs)
                if (auto c = port.connections.find(source); c != port.connections.end())
                    sinks.push_back(c->second.sink);
        }
        for (const SinkPtr& sink : sinks)
            deliver(sink, list);
        return kNoError;
    }

    Status disposeEndpoint(EndpointRef endpoint) {
        std::unique_lock lock(m_mutex);
        auto e = m_endpoints.find(endpoint);
        if (e == m_endpoints.end())
            return kUnknownEndpoint;
        if (!e->second.isVirtual)
            return kNotPermitted;
        removeVirtualEndpoint(lock, endpoint);
        return kNoError;
    }

    // Affects listing alone: with false, real endpoints are no longer counted or indexed, but
    // references handed out earlier still connect and send.
    void setRealDevicesEnabled(bool enabled) {
        std::lock_guard lock(m_realMutex);
        m_realEnabled = enabled;
    }

    void closeRealSystems() {
        std::lock_guard lock(m_realMutex);
        for (const auto& system : m_realSystems)
            system->close();
    }

    QStringList realSystemNames() {
        QStringList names;
        for (RealMidiSystem* system : realSystemsInUse())
            names << system->name();
        return names;
    }

private:
    // Called with m_mutex held. Clients, ports and endpoints draw from this one counter, so no two
    // share a number; the first is 1, which leaves 0 to mean none.
    ObjectRef nextRef() { return ++m_lastRef; }

    // With m_mutex held.
    Status lookUp(EndpointRef ref, bool source, Endpoint*& endpoint) {
        auto it = m_endpoints.find(ref);
        if (it == m_endpoints.end())
            return kUnknownEndpoint;
        if (it->second.isSource != source)
            return kWrongEndpointType;
        // Points into m_endpoints, so the caller may use it only until it lets the lock go.
        endpoint = &it->second;
        return kNoError;
    }

    // Called with m_mutex held; the wait lets it go. A receiver retired from
    // inside its own handler does not wait for that call.
    void retire(std::unique_lock<std::mutex>& lock, Sink& sink) {
        // From here deliver() refuses new calls for this sink, so inFlight can only fall.
        sink.alive = false;
        // Counts the calls of this handler already on this thread's stack. When a handler
        // disconnects itself and no other thread is inside it, own and inFlight are both 1 and the
        // wait ends at once; waiting for 0 would never end, as the handler cannot return before
        // this does.
        const int own = int(std::count(tl_delivering.begin(), tl_delivering.end(), &sink));
        m_idle.wait(lock, [&] { return sink.inFlight <= own; });
    }

    void deliver(const SinkPtr& sink, const PacketList& list) {
        {
            std::lock_guard lock(m_mutex);
            if (!sink->alive)
                return;
            // The test and the count happen under one lock, so retire() finds a delivery either
            // refused or counted, never one about to slip in.
            ++sink->inFlight;
        }
        tl_delivering.push_back(sink.get());
        sink->deliver(list);
        tl_delivering.pop_back();
        std::lock_guard lock(m_mutex);
        if (--sink->inFlight == 0)
            m_idle.notify_all();
    }

    void fromRealSource(const SinkPtr& sink, const quint8* data, size_t size) {
        // chosen: what arrives from a real port is handed on in lists of
        // 4,096 bytes, so a long message comes in several lists, as
        // from any MIDI system.
        constexpr int kListBytes = 4096;
        // 4096 - 4 - 10 = 4082 data bytes, sent as one packet per list. A message of 10,000 bytes
        // arrives as 4082, 4082 and 1836, all with the same time stamp; a size of 0 delivers
        // nothing.
        constexpr size_t kChunk = kListBytes - PacketList::kListHeaderBytes - PacketList::kPacketHeaderBytes;
        const HostTime now = currentHostTime();
        for (size_t offset = 0; offset < size; offset += kChunk) {
            PacketList list(kListBytes);
            list.add(now, int(std::min(kChunk, size - offset)), data + offset);
            deliver(sink, list);
        }
    }

    void removePort(std::unique_lock<std::mutex>& lock, PortRef ref, Leftovers& left) {
        if (auto in = m_inputs.find(ref); in != m_inputs.end()) {
            // The connections are moved out and the port erased before the first wait. retire()
            // may let the lock go, and changes other threads then make to m_inputs cannot upset
            // this loop.
            std::map<EndpointRef, Connection> connections = std::move(in->second.connections);
            m_inputs.erase(in);
            for (auto& [source, c] : connections) {
                retire(lock, *c.sink);
                // Null for a virtual source, or while connectSource() is still opening the device;
                // that call then finds the port gone and closes what it opened.
                left.inputs.push_back(std::move(c.real));
            }
        } else if (auto out = m_outputs.find(ref); out != m_outputs.end()) {
            for (auto& [destination, real] : out->second.real)
                left.outputs.push_back(std::move(real));
            m_outputs.erase(out);
        }
    }

    // Takes the endpoint out of the tables and cuts the connections to it before the first wait,
    // so that no new list finds it while the lock is free. The sinks are set aside for the same
    // reason: a wait amid the walk would let m_inputs change under it.
    void removeVirtualEndpoint(std::unique_lock<std::mutex>& lock, EndpointRef ref) {
        auto it = m_endpoints.find(ref);
        if (it == m_endpoints.end())
            return;
        Endpoint e = std::move(it->second);
        m_endpoints.erase(it);
        auto& order = e.isSource ? m_virtualSources : m_virtualDestinations;
        order.erase(std::remove(order.begin(), order.end(), ref), order.end());
        if (e.isSource) {
            std::vector<SinkPtr> sinks;
            for (auto& [portRef, port] : m_inputs) {
                if (auto c = port.connections.find(ref); c != port.connections.end()) {
                    sinks.push_back(c->second.sink);
                    port.connections.erase(c);
                }
            }
            for (const SinkPtr& sink : sinks)
                retire(lock, *sink);
        } else {
            retire(lock, *e.sink);
        }
    }

    // Gives the same reference for the same system, direction and name at every call. Entries are
    // never removed, so a device that vanishes and comes back under its name keeps its reference;
    // two devices of one name in a system share one.
    EndpointRef realEndpoint(RealMidiSystem* system, bool isSource, const QString& name) {
        std::lock_guard lock(m_mutex);
        auto key = std::make_tuple(system, isSource, name);
        if (auto it = m_realRefs.find(key); it != m_realRefs.end())
            return it->second;
        const EndpointRef ref = nextRef();
        Endpoint e;
        e.isSource = isSource;
        e.name = name;
        e.system = system;
        m_endpoints[ref] = std::move(e);
        m_realRefs[key] = ref;
        return ref;
    }

    // The real systems, looked for at the first call while they are enabled. A JACK server may be
    // started at any time: while none has answered, it is looked for again as a listing begins
    // (lookAgain).
    std::vector<RealMidiSystem*> realSystemsInUse(bool lookAgain = false) {
        std::lock_guard lock(m_realMutex);
        if (!m_realEnabled)
            return {};
        if (!m_realProbed) {
            m_realSystems = detail::findRealMidiSystems();
            m_realProbed = true;
            // A client left open makes a JACK server wait for it when it stops.
            std::atexit([] { Service::instance().closeRealSystems(); });
        } else if (lookAgain && std::none_of(m_realSystems.begin(), m_realSystems.end(), [](const auto& s) {
                       return s->name() == QLatin1String("JACK");
                   })) {
            // Added at the back, so the endpoints of the systems found earlier keep their place in
            // the numbering of at().
            if (auto jack = detail::findJackSystem())
                m_realSystems.push_back(std::move(jack));
        }
        // The plain pointers stay good after the lock is let go: systems are added to
        // m_realSystems but never taken out, and growing the vector moves only the unique_ptrs.
        std::vector<RealMidiSystem*> systems;
        for (const auto& s : m_realSystems)
            systems.push_back(s.get());
        return systems;
    }

    std::mutex m_mutex;
    std::condition_variable m_idle;
    ObjectRef m_lastRef = 0;
    std::map<ClientRef, QString> m_clients;
    std::map<PortRef, InputPort> m_inputs;
    std::map<PortRef, OutputPort> m_outputs;
    std::map<EndpointRef, Endpoint> m_endpoints;
    // Both lists are in order of creation, which is how at() numbers them.
    std::vector<EndpointRef> m_virtualSources;
    std::vector<EndpointRef> m_virtualDestinations;
    std::map<std::tuple<RealMidiSystem*, bool, QString>, EndpointRef> m_realRefs;

    std::mutex m_realMutex;
    bool m_realEnabled = true;
    bool m_realProbed = false;
    std::vector<std::unique_ptr<RealMidiSystem>> m_realSystems;
};

} // namespace

// Steady rather than wall-clock time, so it does not jump when the system clock is set. The
// starting point is arbitrary: compare a value only with others from the same clock.
HostTime currentHostTime() {
    return HostTime(std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

Status createClient(const QString& name, ClientRef* client) {
    return Service::instance().createClient(name, client);
}
Status disposeClient(ClientRef client) {
    return Service::instance().disposeClient(client);
}
Status createInputPort(ClientRef client, const QString& name, ReadHandler handler, PortRef* port) {
    return Service::instance().createInputPort(client, name, std::move(handler), port);
}
Status createOutputPort(ClientRef client, const QString& name, PortRef* port) {
    return Service::instance().createOutputPort(client, name, port);
}
Status disposePort(PortRef port) {
    return Service::instance().disposePort(port);
}
QString portName(PortRef port) {
    return Service::instance().portName(port);
}
int numberOfSources() {
    return Service::instance().count(true);
}
int numberOfDestinations() {
    return Service::instance().count(false);
}
EndpointRef sourceAt(int index) {
    return Service::instance().at(true, index);
}
EndpointRef destinationAt(int index) {
    return Service::instance().at(false, index);
}
QString endpointName(EndpointRef endpoint) {
    return Service::instance().endpointName(endpoint);
}
Status connectSource(PortRef inputPort, EndpointRef source, void* connRefCon) {
    return Service::instance().connectSource(inputPort, source, connRefCon);
}
Status disconnectSource(PortRef inputPort, EndpointRef source) {
    return Service::instance().disconnectSource(inputPort, source);
}
Status send(PortRef outputPort, EndpointRef destination, const PacketList& list) {
    return Service::instance().send(outputPort, destination, list);
}
int maxPacketLength(EndpointRef destination) {
    return Service::instance().maxPacketLength(destination);
}
Status createVirtualSource(ClientRef client, const QString& name, EndpointRef* source) {
    // Passes an empty handler, which createVirtual() accepts for a source.
    return Service::instance().createVirtual(client, name, {}, source, true);
}
Status received(EndpointRef virtualSource, const PacketList& list) {
    return Service::instance().received(virtualSource, list);
}
Status createVirtualDestination(ClientRef client, const QString& name, DestinationHandler handler,
                                EndpointRef* destination) {
    return Service::instance().createVirtual(client, name, std::move(handler), destination, false);
}
Status disposeEndpoint(EndpointRef virtualEndpoint) {
    return Service::instance().disposeEndpoint(virtualEndpoint);
}
void setRealDevicesEnabled(bool enabled) {
    Service::instance().setRealDevicesEnabled(enabled);
}
// Does not look again for JACK: a server started after the first search shows up here only once
// sources or destinations have been counted.
QStringList realSystems() {
    return Service::instance().realSystemNames();
}

} // namespace NSMidiService

// Real MIDI ports on ALSA and on JACK. RtMidi lists the ports of both and
// carries the connections on ALSA; on JACK the connections are our own
// clients (see JackConnection).
#include "platform/midiservice/RealMidiSystem.h"

#include <RtMidi.h>
#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcMidiService, "zel7a.midiservice", QtWarningMsg)

namespace NSMidiService::detail {
namespace {

// A JACK output queues each message with a 4-byte count in a ring of 16,384
// bytes (16,383 usable) that its process callback drains.
constexpr size_t kJackRingBytes = 16384;
constexpr int kJackMaxMessage = int(kJackRingBytes) - 1 - int(sizeof(qint32));

void quietJack(const char* text) {
    qCDebug(lcMidiService, "JACK: %s", text);
}

void quietAlsa(const char* file, int line, const char* function, int err, const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    qCDebug(lcMidiService, "ALSA %s:%d %s: %s (%d)", file, line, function, text, err);
}

// Errors RtMidi reports for one of its objects: logged, and remembered so
// that a send can tell whether it went out.
struct ErrorFlag {
    std::atomic<bool> raised{false};
};

void onRtMidiError(RtMidiError::Type type, const std::string& text, void* user) {
    qCDebug(lcMidiService, "RtMidi (%d): %s", int(type), text.c_str());
    if (user && type != RtMidiError::DEBUG_WARNING)
        static_cast<ErrorFlag*>(user)->raised = true;
}

QStringList portNames(RtMidi& midi) {
    QStringList names;
    try {
        const unsigned count = midi.getPortCount();
        for (unsigned i = 0; i < count; ++i)
            names << QString::fromStdString(midi.getPortName(i));
    } catch (const std::exception& e) {
        qCDebug(lcMidiService, "listing ports: %s", e.what());
    }
    return names;
}

// JACK makes a new connection part of the graph its clients run only when
// the server next switches graphs, and a late client holds that switch off
// for as long as the server's client time-out. Until then a message sent
// over the connection is lost, and one sent around the switch can be read
// twice. A connection is therefore handed out only once the running graph
// holds it.
class JackGraph {
public:
    // chosen: longer than any client time-out a JACK server is started
    // with in practice, so that only a server that has stopped running
    // cycles is given up on.
    static constexpr auto kSwitchPatience = std::chrono::seconds(15);

    JackGraph() {
        jack_status_t status{};
        m_client = jack_client_open("zel7a-graph", jack_options_t(JackNoStartServer), &status);
    }
    ~JackGraph() {
        if (m_client)
            jack_client_close(m_client);
    }
    JackGraph(const JackGraph&) = delete;
    JackGraph& operator=(const JackGraph&) = delete;

    // The ports connected to a system port in the graph that runs now.
    QStringList connectionsOf(const QString& systemPort) {
        QStringList names;
        std::lock_guard lock(m_mutex);
        if (!m_client)
            return names;
        jack_port_t* port = jack_port_by_name(m_client, systemPort.toUtf8().constData());
        if (!port)
            return names;
        if (const char** list = jack_port_get_all_connections(m_client, port)) {
            for (const char** name = list; *name; ++name)
                names << QString::fromUtf8(*name);
            jack_free(list);
        }
        return names;
    }

    // Waits until a port named portName that was not connected before joins
    // the system port in the running graph; false when that does not come.
    bool waitUntilLive(const QString& systemPort, const QStringList& before, const QString& portName) {
        const QString suffix = QLatin1Char(':') + portName;
        const auto deadline = std::chrono::steady_clock::now() + kSwitchPatience;
        for (;;) {
            for (const QString& name : connectionsOf(systemPort))
                if (name.endsWith(suffix) && !before.contains(name))
                    return true;
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

private:
    std::mutex m_mutex;
    jack_client_t* m_client = nullptr;
};

// Opens, on a fresh RtMidi object, the system's port of that name under our
// own port name; false when the port is gone or does not open.
bool openNamed(RtMidi& midi, ErrorFlag& errors, const QString& name, const QString& portName) {
    midi.setErrorCallback(onRtMidiError, &errors);
    const int index = int(portNames(midi).indexOf(name));
    if (index < 0)
        return false;
    midi.openPort(unsigned(index), portName.toStdString());
    return !errors.raised && midi.isPortOpen();
}

// The system's ports this process opened for its own connections. The system lists them like any
// other, but they are never a port to connect to: the editor would talk to itself.
class OwnPorts {
public:
    void add(bool source, const QString& name) {
        std::lock_guard lock(m_mutex);
        (source ? m_sources : m_destinations) << name;
    }
    void remove(bool source, const QString& name) {
        std::lock_guard lock(m_mutex);
        (source ? m_sources : m_destinations).removeOne(name);
    }
    QStringList without(bool source, QStringList names) const {
        std::lock_guard lock(m_mutex);
        for (const QString& own : source ? m_sources : m_destinations)
            names.removeAll(own);
        return names;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_sources, m_destinations;
};

// One own port, listed as such from the opening of its connection until the connection is gone.
class OwnPort {
public:
    OwnPort() = default;
    ~OwnPort() {
        if (m_ports)
            m_ports->remove(m_source, m_name);
    }
    OwnPort(const OwnPort&) = delete;
    OwnPort& operator=(const OwnPort&) = delete;

    void set(std::shared_ptr<OwnPorts> ports, bool source, const QString& name) {
        m_ports = std::move(ports);
        m_source = source;
        m_name = name;
        m_ports->add(source, name);
    }

private:
    std::shared_ptr<OwnPorts> m_ports;
    bool m_source = false;
    QString m_name;
};

// One connection on JACK: a client of its own with one MIDI port, connected
// to the system's port. libjack has every running client go through its own
// ports on the client's notification thread whenever the server works out
// latencies (after every graph change), without a lock against
// jack_port_unregister: a port unregistered from a running client can be
// freed under that thread. So the port is registered before the client runs
// and never unregistered; the connection ends only by closing the client,
// which takes it out of the graph, stops its notifications and then has the
// server drop its ports.
class JackConnection {
public:
    JackConnection() = default;
    JackConnection(const JackConnection&) = delete;
    JackConnection& operator=(const JackConnection&) = delete;

    // The port's full name, as JACK lists it (the server may have made the
    // client name unique with a suffix).
    QString portName() const { return m_port ? QString::fromUtf8(jack_port_name(m_port)) : QString(); }

protected:
    // The process callback runs from activation on with this as argument.
    bool open(const QString& clientName, const QString& portName, bool input, JackProcessCallback process) {
        jack_status_t status{};
        m_client = jack_client_open(clientName.toUtf8().constData(), JackNoStartServer, &status);
        if (!m_client)
            return false;
        jack_set_process_callback(m_client, process, this);
        jack_on_info_shutdown(m_client, &JackConnection::onShutdown, this);
        m_port = jack_port_register(m_client, portName.toUtf8().constData(), JACK_DEFAULT_MIDI_TYPE,
                                    input ? JackPortIsInput : JackPortIsOutput, 0);
        return m_port && jack_activate(m_client) == 0;
    }
    bool connect(const QString& source, const QString& destination) {
        return jack_connect(m_client, source.toUtf8().constData(), destination.toUtf8().constData()) == 0;
    }
    // Called by the derived connection first thing in its destructor: the
    // process callback uses its members. Returns once the callback has run
    // for the last time.
    void close() {
        if (m_client)
            jack_client_close(m_client);
        m_client = nullptr;
        m_port = nullptr;
    }
    bool shutDown() const { return m_shutDown; }

    jack_client_t* m_client = nullptr;
    jack_port_t* m_port = nullptr;

private:
    // The server let go of the client (it stopped, or gave up on the client).
    static void onShutdown(jack_status_t, const char* reason, void* self) {
        qCDebug(lcMidiService, "JACK closed a connection: %s", reason);
        static_cast<JackConnection*>(self)->m_shutDown = true;
    }
    std::atomic<bool> m_shutDown{false};
};

class JackInput : public RealInput, public JackConnection {
public:
    explicit JackInput(MessageSink sink) : m_sink(std::move(sink)) {}
    ~JackInput() override {
        // The process thread leaves the sink before the client closes:
        // libjack ends that thread by cancelling it, which must not catch it
        // inside the sink (holding a lock of the service).
        m_closing = true;
        while (m_receiving)
            std::this_thread::yield();
        close();
    }

    bool open(const QString& source, const QString& clientName, const QString& portName) {
        return JackConnection::open(clientName, portName, true, &JackInput::process) &&
               connect(source, this->portName());
    }
    OwnPort own;

private:
    static int process(jack_nframes_t frames, void* self) {
        static_cast<JackInput*>(static_cast<JackConnection*>(self))->receive(frames);
        return 0;
    }
    void receive(jack_nframes_t frames) {
        m_receiving = true;
        if (!m_closing)
            deliver(frames);
        m_receiving = false;
    }
    // Each event is a message, but for a system-exclusive message, which may
    // come in several events: it goes to the sink whole, once the event that
    // ends with 0xF7 came. What comes between (real-time bytes among them)
    // stays in it, as in any byte stream of MIDI.
    void deliver(jack_nframes_t frames) {
        void* buffer = jack_port_get_buffer(m_port, frames);
        const uint32_t count = jack_midi_get_event_count(buffer);
        for (uint32_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, buffer, i) != 0 || event.size == 0)
                continue;
            if (!m_inSysex)
                m_message.clear();
            m_message.insert(m_message.end(), event.buffer, event.buffer + event.size);
            if (m_inSysex || event.buffer[0] == 0xF0)
                m_inSysex = event.buffer[event.size - 1] != 0xF7;
            if (!m_inSysex)
                m_sink(m_message.data(), m_message.size());
        }
    }

    const MessageSink m_sink;
    // Both sequentially consistent: the process thread either sees the
    // close coming or is waited for.
    std::atomic<bool> m_closing{false};
    std::atomic<bool> m_receiving{false};
    // Used by the process callback alone.
    std::vector<quint8> m_message;
    bool m_inSysex = false;
};

class JackOutput : public RealOutput, public JackConnection {
public:
    // chosen: how long a close waits for what was sent to leave: a cycle
    // even of a server held up by a late client.
    static constexpr auto kDrainPatience = std::chrono::seconds(1);

    JackOutput() : m_ring(jack_ringbuffer_create(kJackRingBytes)) {}
    ~JackOutput() override {
        // What was sent leaves with the next cycle: the client stays in the
        // graph until then.
        const auto deadline = std::chrono::steady_clock::now() + kDrainPatience;
        while (m_client && !shutDown() && jack_ringbuffer_read_space(m_ring) > 0 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        close();
        if (m_ring)
            jack_ringbuffer_free(m_ring);
    }

    bool open(const QString& destination, const QString& clientName, const QString& portName) {
        return m_ring && JackConnection::open(clientName, portName, false, &JackOutput::process) &&
               connect(this->portName(), destination);
    }

    // Queues the message for the next cycle; waits while the ring is full
    // (the cycles empty it), unless the server stopped running cycles.
    Status send(const quint8* data, int length) override {
        if (length > kJackMaxMessage)
            return kMessageTooLong;
        const qint32 count = length;
        const size_t needed = sizeof count + size_t(length);
        std::lock_guard lock(m_mutex);
        const auto deadline = std::chrono::steady_clock::now() + JackGraph::kSwitchPatience;
        while (jack_ringbuffer_write_space(m_ring) < needed) {
            if (shutDown() || std::chrono::steady_clock::now() >= deadline)
                return kSendFailed;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        jack_ringbuffer_write(m_ring, reinterpret_cast<const char*>(&count), sizeof count);
        jack_ringbuffer_write(m_ring, reinterpret_cast<const char*>(data), size_t(length));
        return kNoError;
    }
    OwnPort own;

private:
    static int process(jack_nframes_t frames, void* self) {
        static_cast<JackOutput*>(static_cast<JackConnection*>(self))->transmit(frames);
        return 0;
    }
    // Moves whole messages from the ring into the port's buffer; what does
    // not fit there waits for the next cycle.
    void transmit(jack_nframes_t frames) {
        void* buffer = jack_port_get_buffer(m_port, frames);
        jack_midi_clear_buffer(buffer);
        bool wrote = false;
        for (;;) {
            qint32 count = 0;
            const size_t available = jack_ringbuffer_read_space(m_ring);
            if (available < sizeof count)
                return;
            jack_ringbuffer_peek(m_ring, reinterpret_cast<char*>(&count), sizeof count);
            if (available < sizeof count + size_t(count))
                return;
            if (size_t(count) > jack_midi_max_event_size(buffer)) {
                if (wrote)
                    return;
                // Not even an empty buffer takes it: it can never leave.
                qCDebug(lcMidiService, "JACK output: a message of %d bytes does not fit a cycle", int(count));
                jack_ringbuffer_read_advance(m_ring, sizeof count + size_t(count));
                continue;
            }
            jack_midi_data_t* event = jack_midi_event_reserve(buffer, 0, size_t(count));
            if (!event)
                return;
            jack_ringbuffer_read_advance(m_ring, sizeof count);
            jack_ringbuffer_read(m_ring, reinterpret_cast<char*>(event), size_t(count));
            wrote = true;
        }
    }

    jack_ringbuffer_t* const m_ring;
    // One writer at a time.
    std::mutex m_mutex;
};

class RtInput : public RealInput {
public:
    RtInput(std::unique_ptr<RtMidiIn> in, MessageSink sink) : m_in(std::move(in)), m_sink(std::move(sink)) {}
    ~RtInput() override {
        try {
            m_in->closePort();
        } catch (const std::exception& e) {
            qCDebug(lcMidiService, "closing input: %s", e.what());
        }
        // Ending RtMidi's object waits for its receive thread, which may be
        // inside the sink: the sink goes after it.
        m_in.reset();
    }
    static void onMessage(double, std::vector<unsigned char>* message, void* user) {
        if (message && !message->empty())
            static_cast<RtInput*>(user)->m_sink(message->data(), message->size());
    }
    ErrorFlag errors;
    // Goes after the port is closed.
    OwnPort own;

private:
    std::unique_ptr<RtMidiIn> m_in;
    MessageSink m_sink;
};

class RtOutput : public RealOutput {
public:
    RtOutput(std::unique_ptr<RtMidiOut> out, int maxLength) : m_out(std::move(out)), m_maxLength(maxLength) {}
    ~RtOutput() override {
        try {
            m_out->closePort();
        } catch (const std::exception& e) {
            qCDebug(lcMidiService, "closing output: %s", e.what());
        }
    }
    Status send(const quint8* data, int length) override {
        if (length > m_maxLength)
            return kMessageTooLong;
        // RtMidi's outputs take one writer at a time.
        std::lock_guard lock(m_mutex);
        errors.raised = false;
        try {
            m_out->sendMessage(data, size_t(length));
        } catch (const std::exception& e) {
            qCDebug(lcMidiService, "sending: %s", e.what());
            return kSendFailed;
        }
        return errors.raised ? kSendFailed : kNoError;
    }
    ErrorFlag errors;
    OwnPort own;

private:
    std::mutex m_mutex;
    std::unique_ptr<RtMidiOut> m_out;
    const int m_maxLength;
};

class RtMidiSystem : public RealMidiSystem {
public:
    RtMidiSystem(RtMidi::Api api, QString name, int maxLength, std::unique_ptr<RtMidiIn> probeIn,
                 std::unique_ptr<RtMidiOut> probeOut)
        : m_api(api), m_name(std::move(name)), m_maxLength(maxLength), m_probeIn(std::move(probeIn)),
          m_probeOut(std::move(probeOut)) {
        m_probeIn->setErrorCallback(onRtMidiError, nullptr);
        m_probeOut->setErrorCallback(onRtMidiError, nullptr);
        if (api == RtMidi::UNIX_JACK)
            m_jackGraph = std::make_unique<JackGraph>();
    }

    QString name() const override { return m_name; }
    int maxMessageLength() const override { return m_maxLength; }

    QStringList sourceNames() override { return m_own->without(true, listed(true)); }
    QStringList destinationNames() override { return m_own->without(false, listed(false)); }

    void close() override {
        std::unique_ptr<RtMidiIn> in;
        std::unique_ptr<RtMidiOut> out;
        {
            std::lock_guard lock(m_probeMutex);
            in = std::move(m_probeIn);
            out = std::move(m_probeOut);
            m_closed = true;
        }
    }

    std::unique_ptr<RealInput> openSource(const QString& source, const QString& clientName,
                                          const QString& portName, MessageSink sink) override {
        if (closed())
            return nullptr;
        if (m_jackGraph) {
            auto input = std::make_unique<JackInput>(std::move(sink));
            const QStringList before = m_jackGraph->connectionsOf(source);
            if (!input->open(source, clientName, portName) || !liveOnJack(source, before, portName))
                return nullptr;
            input->own.set(m_own, false, input->portName());
            return input;
        }
        try {
            auto in = std::make_unique<RtMidiIn>(m_api, clientName.toStdString());
            RtMidiIn& midi = *in;
            auto input = std::make_unique<RtInput>(std::move(in), std::move(sink));
            midi.ignoreTypes(false, false, false);
            midi.setCallback(RtInput::onMessage, input.get());
            // The input's port is one more destination of the system.
            const QStringList before = listed(false);
            if (!openNamed(midi, input->errors, source, portName))
                return nullptr;
            markOwn(input->own, false, before, clientName, portName);
            return input;
        } catch (const std::exception& e) {
            qCDebug(lcMidiService, "opening source %s: %s", qPrintable(source), e.what());
            return nullptr;
        }
    }

    std::unique_ptr<RealOutput> openDestination(const QString& destination, const QString& clientName,
                                                const QString& portName) override {
        if (closed())
            return nullptr;
        if (m_jackGraph) {
            auto output = std::make_unique<JackOutput>();
            const QStringList before = m_jackGraph->connectionsOf(destination);
            if (!output->open(destination, clientName, portName) ||
                !liveOnJack(destination, before, portName))
                return nullptr;
            output->own.set(m_own, true, output->portName());
            return output;
        }
        try {
            auto out = std::make_unique<RtMidiOut>(m_api, clientName.toStdString());
            RtMidiOut& midi = *out;
            auto output = std::make_unique<RtOutput>(std::move(out), m_maxLength);
            // The output's port is one more source of the system.
            const QStringList before = listed(true);
            if (!openNamed(midi, output->errors, destination, portName))
                return nullptr;
            markOwn(output->own, true, before, clientName, portName);
            return output;
        } catch (const std::exception& e) {
            qCDebug(lcMidiService, "opening destination %s: %s", qPrintable(destination), e.what());
            return nullptr;
        }
    }

private:
    bool liveOnJack(const QString& systemPort, const QStringList& before, const QString& portName) {
        if (m_jackGraph->waitUntilLive(systemPort, before, portName))
            return true;
        qCDebug(lcMidiService, "JACK did not make the connection to %s part of its graph",
                qPrintable(systemPort));
        return false;
    }
    bool closed() {
        std::lock_guard lock(m_probeMutex);
        return m_closed;
    }
    // Every port the system lists, own ones included.
    QStringList listed(bool sources) {
        std::lock_guard lock(m_probeMutex);
        RtMidi* probe = sources ? static_cast<RtMidi*>(m_probeIn.get()) : m_probeOut.get();
        return probe ? portNames(*probe) : QStringList();
    }
    // The port a connection just opened is the one of its client and port name that was not listed
    // before (the system may have made the client name unique with a suffix).
    void markOwn(OwnPort& own, bool source, const QStringList& before, const QString& clientName,
                 const QString& portName) {
        const QString port = QLatin1Char(':') + portName;
        for (const QString& name : listed(source))
            if (!before.contains(name) && name.startsWith(clientName) && name.contains(port)) {
                own.set(m_own, source, name);
                return;
            }
    }

    const RtMidi::Api m_api;
    const QString m_name;
    const int m_maxLength;
    std::mutex m_probeMutex;
    std::unique_ptr<RtMidiIn> m_probeIn;
    std::unique_ptr<RtMidiOut> m_probeOut;
    bool m_closed = false;
    std::unique_ptr<JackGraph> m_jackGraph;
    // Shared with the connections, which may outlive the system at the end of the process.
    const std::shared_ptr<OwnPorts> m_own = std::make_shared<OwnPorts>();
};

bool compiledIn(RtMidi::Api api) {
    std::vector<RtMidi::Api> apis;
    RtMidi::getCompiledApi(apis);
    return std::find(apis.begin(), apis.end(), api) != apis.end();
}

std::unique_ptr<RealMidiSystem> trySystem(RtMidi::Api api, const char* name, int maxLength) {
    // chosen: the name under which the service lists ports on the system
    static const std::string kProbeClient = "MIDI Ports";
    try {
        auto in = std::make_unique<RtMidiIn>(api, kProbeClient);
        auto out = std::make_unique<RtMidiOut>(api, kProbeClient);
        return std::make_unique<RtMidiSystem>(api, name, maxLength, std::move(in), std::move(out));
    } catch (const std::exception& e) {
        qCDebug(lcMidiService, "%s does not answer: %s", name, e.what());
        return nullptr;
    }
}

bool jackServerAnswers() {
    jack_status_t status{};
    jack_client_t* client = jack_client_open("zel7a-probe", JackNoStartServer, &status);
    if (!client)
        return false;
    jack_client_close(client);
    return true;
}

} // namespace

std::unique_ptr<RealMidiSystem> findJackSystem() {
    jack_set_error_function(quietJack);
    jack_set_info_function(quietJack);
    if (compiledIn(RtMidi::UNIX_JACK) && jackServerAnswers())
        return trySystem(RtMidi::UNIX_JACK, "JACK", kJackMaxMessage);
    return nullptr;
}

std::vector<std::unique_ptr<RealMidiSystem>> findRealMidiSystems() {
    snd_lib_error_set_handler(quietAlsa);

    std::vector<std::unique_ptr<RealMidiSystem>> systems;
    // Without a sequencer device there is no ALSA MIDI; asking would only print.
    if (compiledIn(RtMidi::LINUX_ALSA) && ::access("/dev/snd/seq", R_OK | W_OK) == 0) {
        if (auto alsa = trySystem(RtMidi::LINUX_ALSA, "ALSA", PacketList::kMaxPacketLength))
            systems.push_back(std::move(alsa));
    }
    if (auto jack = findJackSystem())
        systems.push_back(std::move(jack));
    return systems;
}

} // namespace NSMidiService::detail

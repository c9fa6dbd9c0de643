// A port of the tests' own in the JACK server of with-jackd.sh, on plain libjack: a client with
// one MIDI port that the editor connects to. An input records each event as a message; an output
// sends whole messages. As the editor's own connections do, it registers its port before its
// client runs and ends only by closing the client: a port unregistered from a running client can
// be freed under libjack's notification thread.
#pragma once

#include "TransportTestSupport.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <QByteArray>
#include <chrono>
#include <mutex>
#include <thread>

namespace transport_test {

class JackTestPort : public MessageLog {
public:
    JackTestPort(const char* clientName, const char* portName, bool input)
        : m_input(input), m_ring(input ? nullptr : jack_ringbuffer_create(kRingBytes)),
          m_client(jack_client_open(clientName, JackNoStartServer, nullptr)) {
        if (!m_client)
            return;
        jack_set_process_callback(m_client, &JackTestPort::process, this);
        m_port = jack_port_register(m_client, portName, JACK_DEFAULT_MIDI_TYPE,
                                    input ? JackPortIsInput : JackPortIsOutput, 0);
        if (m_port)
            jack_activate(m_client);
    }
    ~JackTestPort() {
        if (m_client)
            jack_client_close(m_client);
        if (m_ring)
            jack_ringbuffer_free(m_ring);
    }
    JackTestPort(const JackTestPort&) = delete;
    JackTestPort& operator=(const JackTestPort&) = delete;

    bool isOpen() const { return m_port != nullptr; }

    // Queues a message for the next cycles; waits while the ring is full.
    bool send(const QByteArray& m) {
        const qint32 count = qint32(m.size());
        const size_t needed = sizeof count + size_t(count);
        if (!m_ring || needed >= kRingBytes)
            return false;
        std::lock_guard lock(m_sending);
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (jack_ringbuffer_write_space(m_ring) < needed) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        jack_ringbuffer_write(m_ring, reinterpret_cast<const char*>(&count), sizeof count);
        jack_ringbuffer_write(m_ring, m.constData(), size_t(count));
        return true;
    }

private:
    static constexpr size_t kRingBytes = 65536;

    static int process(jack_nframes_t frames, void* self) {
        auto& port = *static_cast<JackTestPort*>(self);
        void* buffer = jack_port_get_buffer(port.m_port, frames);
        if (port.m_input) {
            const uint32_t count = jack_midi_get_event_count(buffer);
            for (uint32_t i = 0; i < count; ++i) {
                jack_midi_event_t event;
                if (jack_midi_event_get(&event, buffer, i) == 0)
                    port.add(QByteArray(reinterpret_cast<const char*>(event.buffer), qsizetype(event.size)));
            }
            return 0;
        }
        jack_midi_clear_buffer(buffer);
        for (;;) {
            qint32 count = 0;
            const size_t available = jack_ringbuffer_read_space(port.m_ring);
            if (available < sizeof count)
                break;
            jack_ringbuffer_peek(port.m_ring, reinterpret_cast<char*>(&count), sizeof count);
            if (available < sizeof count + size_t(count))
                break;
            jack_midi_data_t* event = jack_midi_event_reserve(buffer, 0, size_t(count));
            if (!event)
                break; // the rest goes with the next cycle
            jack_ringbuffer_read_advance(port.m_ring, sizeof count);
            jack_ringbuffer_read(port.m_ring, reinterpret_cast<char*>(event), size_t(count));
        }
        return 0;
    }

    const bool m_input;
    jack_ringbuffer_t* const m_ring;
    jack_client_t* const m_client;
    jack_port_t* m_port = nullptr;
    std::mutex m_sending;
};

} // namespace transport_test

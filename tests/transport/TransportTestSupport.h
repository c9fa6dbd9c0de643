// Helpers of the transport tests: an observer that records what reaches it,
// a scratch settings location, and a peer on the loopback MIDI service.
#pragma once

#include "platform/midiservice/MidiService.h"
#include "transport/TMIDIReaderRefConInterface.h"

#include <QByteArray>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace transport_test {

// chosen: how long a test waits for something another thread does before it
// calls it lost; never reached when things work.
constexpr auto kPatience = std::chrono::seconds(10);

// What reached a receiver, with the thread each message came on.
class MessageLog {
public:
    void add(QByteArray message) {
        std::lock_guard lock(m_mutex);
        m_messages.push_back(std::move(message));
        m_threads.push_back(QThread::currentThread());
        m_changed.notify_all();
    }
    // Waits until at least n messages came; false when they did not in time.
    bool waitFor(size_t n) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kPatience, [&] { return m_messages.size() >= n; });
    }
    std::vector<QByteArray> received() const {
        std::lock_guard lock(m_mutex);
        return m_messages;
    }
    std::vector<QThread*> threads() const {
        std::lock_guard lock(m_mutex);
        return m_threads;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<QByteArray> m_messages;
    std::vector<QThread*> m_threads;
};

class RecordingObserver : public TMIDIReaderRefConInterface, public MessageLog {
public:
    int read(int length, const void* data, bool, bool) override {
        add(QByteArray(static_cast<const char*>(data), length));
        return length;
    }
};

// Points every QSettings of the process at a fresh folder while it lives.
class ScratchSettings {
public:
    ScratchSettings() {
        for (auto format : {QSettings::NativeFormat, QSettings::IniFormat})
            for (auto scope : {QSettings::UserScope, QSettings::SystemScope})
                QSettings::setPath(format, scope, m_dir.path());
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// A peer on the loopback: one virtual source it sends from and one virtual
// destination whose packets it records.
class LoopbackPeer : public MessageLog {
public:
    explicit LoopbackPeer(const QString& name) {
        using namespace NSMidiService;
        createClient(name, &m_client);
        createVirtualSource(m_client, name + " out", &m_source);
        createVirtualDestination(
            m_client, name + " in",
            [this](const PacketList& list) {
                for (const Packet& p : list)
                    add(QByteArray(reinterpret_cast<const char*>(p.data), p.length));
            },
            &m_destination);
    }
    ~LoopbackPeer() { NSMidiService::disposeClient(m_client); }

    NSMidiService::Status send(const QByteArray& bytes) {
        NSMidiService::PacketList list(int(bytes.size()) + 64);
        list.add(NSMidiService::currentHostTime(), int(bytes.size()), bytes.constData());
        return NSMidiService::received(m_source, list);
    }
    NSMidiService::EndpointRef source() const { return m_source; }
    NSMidiService::EndpointRef destination() const { return m_destination; }

private:
    NSMidiService::ClientRef m_client = 0;
    NSMidiService::EndpointRef m_source = 0;
    NSMidiService::EndpointRef m_destination = 0;
};

// A system-exclusive message of n bytes whose body names who sent it.
inline QByteArray sysex(int n, quint8 a = 0x01, quint8 b = 0x02) {
    QByteArray m(n, '\0');
    m[0] = char(0xF0);
    for (int i = 1; i < n - 1; ++i)
        m[i] = char(i == 1 ? a : i == 2 ? b : (i * 7) & 0x7F);
    m[n - 1] = char(0xF7);
    return m;
}

// 1-based index of an endpoint in the service's lists.
inline int sourceNumber(NSMidiService::EndpointRef e) {
    for (int i = 0; i < NSMidiService::numberOfSources(); ++i)
        if (NSMidiService::sourceAt(i) == e)
            return i + 1;
    return 0;
}
inline int destinationNumber(NSMidiService::EndpointRef e) {
    for (int i = 0; i < NSMidiService::numberOfDestinations(); ++i)
        if (NSMidiService::destinationAt(i) == e)
            return i + 1;
    return 0;
}

} // namespace transport_test

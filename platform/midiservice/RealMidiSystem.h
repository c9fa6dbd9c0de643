// The real MIDI systems behind the service (private to the service).
#pragma once

#include "platform/midiservice/MidiService.h"

#include <QLoggingCategory>
#include <functional>
#include <memory>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcMidiService)

namespace NSMidiService::detail {

// Receives whole messages from a real source, on the system's own thread.
using MessageSink = std::function<void(const quint8* data, size_t size)>;

// An open connection from a real source; closing it (destruction) waits
// until its receive thread has left the sink.
class RealInput {
public:
    virtual ~RealInput() = default;
};

// An open road to a real destination. send() is safe from several threads.
class RealOutput {
public:
    virtual ~RealOutput() = default;
    virtual Status send(const quint8* data, int length) = 0;
};

class RealMidiSystem {
public:
    virtual ~RealMidiSystem() = default;
    virtual QString name() const = 0;
    // The ports to offer: the system's, without those this process opened for its connections.
    virtual QStringList sourceNames() = 0;
    virtual QStringList destinationNames() = 0;
    // The longest message the system carries whole.
    virtual int maxMessageLength() const = 0;
    // Null when the port is gone or cannot be opened.
    virtual std::unique_ptr<RealInput> openSource(const QString& source, const QString& clientName,
                                                  const QString& portName, MessageSink sink) = 0;
    virtual std::unique_ptr<RealOutput> openDestination(const QString& destination, const QString& clientName,
                                                        const QString& portName) = 0;
    // Lets go of the system at the end of the process: it lists no ports and
    // opens none afterwards. Connections already open are left as they are.
    virtual void close() = 0;
};

// The systems that answer now: ALSA when its sequencer opens, JACK when a
// server runs. Messages the systems print on their own are kept out of the
// user's terminal (they go to the debug log).
std::vector<std::unique_ptr<RealMidiSystem>> findRealMidiSystems();
// JACK alone, when a server runs now.
std::unique_ptr<RealMidiSystem> findJackSystem();

} // namespace NSMidiService::detail

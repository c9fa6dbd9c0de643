// Turns a stream of received MIDI bytes into whole messages, one byte class
// at a time, apart from threads and ports:
// - a channel status (0x80 to 0xEF) and the data bytes after it (running
//   status included) go out at once as one block;
// - a system-exclusive message is collected from 0xF0 to 0xF7 over any
//   number of reads; real-time bytes (0xF8 to 0xFF) inside it stay in it;
// - any other status inside it (a new 0xF0 among them) means its end was
//   lost: the cut-off message is dropped and the status is taken anew;
// - a message longer than kMaxMessageBytes is dropped whole;
// - bytes that can start nothing while no message is pending are skipped up
//   to the next byte that can.
#pragma once

#include "transport/TMIDIEvent.h"

#include <QtGlobal>
#include <memory>

class TSysexAssembler {
public:
    // chosen: far above the console's longest message (about 16 KB), small
    // enough that a stream without its end cannot eat the memory
    static constexpr int kMaxMessageBytes = 65536;

    class Receiver {
    public:
        virtual void channelBytes(const quint8* data, int length) = 0;
        virtual void messageComplete(std::unique_ptr<TMIDIEvent> message) = 0;
        // Looked at before every step; true ends the scan.
        virtual bool stopRequested() const { return false; }

    protected:
        ~Receiver() = default;
    };

    struct Counters {
        quint64 cutOffMessages = 0; // dropped because a status came before their 0xF7
        quint64 oversizedMessages = 0;
        quint64 skippedBytes = 0; // bytes that belonged to no message
    };

    // Scans length bytes. With startFlag false any byte may begin a message,
    // with true only 0xF0. Answers the number of bytes handed out as channel
    // blocks, or -1 when there were none.
    int feed(const quint8* data, int length, bool startFlag, Receiver& receiver);

    bool hasPending() const { return bool(m_pending); }
    const Counters& counters() const { return m_counters; }

private:
    void appendPending(const quint8* data, int length);

    std::unique_ptr<TMIDIEvent> m_pending;
    Counters m_counters;
};

// The pacing of messages to the console: a console reads its MIDI input at
// its own speed, so a burst of messages is broken up by short pauses.
//
// Of the messages that each follow the previous one by less than the window,
// the first `burst` go at once and the next one waits `pause`; counting then
// starts again. A message sent the window or more after the previous one is
// neither counted nor delayed and does not reset the count. The very first
// message only starts the clock.
//
// The pacer only decides; the sender waits. It has a lock of its own and
// several threads may ask at once: a pause holds for every sender, since the
// next message of any thread is placed after it. It never sleeps and never
// touches the memory mutex, so a sender can wait without holding that.
#pragma once

#include "memapi/TimingPolicy.h"

#include <cstdint>
#include <functional>
#include <mutex>

// The memory API takes its limits from its TimingPolicy.
struct SendPacingLimits {
    int windowMs = TimingPolicy().pacingWindowMs;
    int burst = TimingPolicy().pacingBurst;
    int pauseMs = TimingPolicy().pacingPauseMs;
};

class SendPacer {
public:
    using Limits = SendPacingLimits;
    // A monotonic clock in milliseconds; the steady clock when none is given.
    using Clock = std::function<std::int64_t()>;

    explicit SendPacer(Limits limits = {}, Clock clock = {});

    void setLimits(Limits limits);
    void setClock(Clock clock);

    // Called once for each message, just before it goes: how long the sender
    // must wait first (0 or more milliseconds).
    int admit();

    // The messages counted in the current burst, and the pauses imposed so
    // far.
    int burstCount() const;
    int pauses() const;

private:
    mutable std::mutex m_mutex;
    Limits m_limits;
    Clock m_clock;
    bool m_started = false;
    // When the previous message went (or will go, after its pause).
    std::int64_t m_last = 0;
    // No message goes before this.
    std::int64_t m_quietUntil = 0;
    int m_count = 0;
    int m_pauses = 0;
};

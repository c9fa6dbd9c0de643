#include "console/link/SendPacer.h"

#include <algorithm>
#include <chrono>

namespace {

std::int64_t steadyMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

SendPacer::SendPacer(Limits limits, Clock clock) : m_limits(limits) {
    setClock(std::move(clock));
}

void SendPacer::setLimits(Limits limits) {
    std::lock_guard lock(m_mutex);
    m_limits = limits;
}

void SendPacer::setClock(Clock clock) {
    std::lock_guard lock(m_mutex);
    m_clock = clock ? std::move(clock) : Clock(steadyMilliseconds);
}

int SendPacer::admit() {
    std::lock_guard lock(m_mutex);
    const std::int64_t now = m_clock();
    if (!m_started) {
        m_started = true;
        m_count = 0;
        m_last = m_quietUntil = now;
        return 0;
    }
    // The moment this message can go: not inside another sender's pause.
    std::int64_t at = std::max(now, m_quietUntil);
    if (at - m_last < m_limits.windowMs && ++m_count > m_limits.burst) {
        m_count = 0;
        ++m_pauses;
        at += m_limits.pauseMs;
        m_quietUntil = at;
    }
    m_last = at;
    return int(at - now);
}

int SendPacer::burstCount() const {
    std::lock_guard lock(m_mutex);
    return m_count;
}

int SendPacer::pauses() const {
    std::lock_guard lock(m_mutex);
    return m_pauses;
}

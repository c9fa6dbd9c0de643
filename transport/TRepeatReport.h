// When an event that outside input can repeat without end (a received
// message dropped, say) is worth a log line: the first at once, then at most
// one an interval, each line with the number that came since the line before.
// A flood costs a few lines and no count is lost. Not thread-safe: the owner
// calls it under its own lock.
#pragma once

#include <QtGlobal>
#include <chrono>
#include <optional>
#include <utility>

class TRepeatReport {
public:
    using Clock = std::chrono::steady_clock;

    explicit TRepeatReport(Clock::duration interval) : m_interval(interval) {}

    // Counts one event at now; answers how many a line should report now, 0
    // when no line is due.
    quint64 count(Clock::time_point now) {
        ++m_unreported;
        if (m_lastLine && now - *m_lastLine < m_interval)
            return 0;
        m_lastLine = now;
        return std::exchange(m_unreported, 0);
    }

    // The events no line has reported yet, for a last line; they count as
    // reported from then on.
    quint64 takeUnreported() { return std::exchange(m_unreported, 0); }

private:
    const Clock::duration m_interval;
    std::optional<Clock::time_point> m_lastLine;
    quint64 m_unreported = 0;
};

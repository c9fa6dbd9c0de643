// Watching the GUI thread for stalls: how long it was kept from turning its
// event loop because it was blocked (waiting for another thread, sleeping),
// not counting the time it was ready but had no processor. A loaded machine
// delays a thread without blocking it; a stall caused by the code under test
// shows whatever the load.
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTimer>
#include <algorithm>

namespace test_support {

class GuiStallWatch {
public:
    // Starts watching on the GUI thread; the watch ticks on its event loop.
    GuiStallWatch() {
        m_clock.start();
        m_last = sample();
        QObject::connect(&m_tick, &QTimer::timeout, [this] { turn(); });
        m_tick.start(kTickMs);
    }
    // Begins a new measurement: what came before no longer counts.
    void restart() {
        m_last = sample();
        m_longest = 0;
    }
    // The longest time between two turns of the event loop (or since the
    // last one, until now) that the thread spent blocked, in milliseconds.
    qint64 longestBlockedMs() {
        turn();
        return m_longest;
    }

private:
    static constexpr int kTickMs = 5;

    struct Sample {
        qint64 wallNs = 0;
        // Time on a processor and time ready but waiting for one, or -1
        // where the system does not keep them (then all time counts).
        qint64 busyNs = -1;
    };

    Sample sample() const {
        Sample s;
        s.wallNs = m_clock.nsecsElapsed();
        QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
        if (stat.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> fields = stat.readAll().simplified().split(' ');
            if (fields.size() >= 2)
                s.busyNs = fields[0].toLongLong() + fields[1].toLongLong();
        }
        return s;
    }
    void turn() {
        const Sample now = sample();
        qint64 blockedNs = now.wallNs - m_last.wallNs;
        if (now.busyNs >= 0 && m_last.busyNs >= 0)
            blockedNs -= now.busyNs - m_last.busyNs;
        m_longest = std::max(m_longest, blockedNs / 1000000);
        m_last = now;
    }

    QElapsedTimer m_clock;
    QTimer m_tick;
    Sample m_last;
    qint64 m_longest = 0;
};

} // namespace test_support

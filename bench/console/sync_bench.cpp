// A full synchronisation, both ways, against the tests' console peer on the
// MIDI loopback with the editor's pacing switched off: its time and the
// process's peak memory, beside the time the same bytes would take on one
// MIDI cable at the console's pacing (3,125 bytes a second and a 30 ms
// pause after each burst of 48 messages), counted from the peer's log of
// the same run. Goal: under a tenth of the wire time.
//
// And the editor's processor time while it synchronises at the console's
// pace: its own pacing on and the console answering each request after a
// delay (the argument, in ms), so that the editor mostly waits. cpu_share is
// the processor time of the whole process (the peer's share included) over
// the time the synchronisation took. Goal (chosen): under 0.25, a quarter of
// one core, so that waiting for the console costs next to nothing.

#include "console/libraries/CLibraryBase.h"
#include "console/libraries/LibraryTypes.h"
#include "console/link/OrlanCMixerMemory.h"
#include "console/link/OrlanIMemAPI.h"
#include "memapi/MemoryMutex.h"
#include "console/model/CCollectionBase.h"
#include "console/model/CElement.h"
#include "platform/midiservice/MidiService.h"
#include "tests/support/consolepeer/ConsolePeer.h"
#include "tests/support/linkhost/TestMIDIProxy.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <chrono>
#include <ctime>

namespace {

constexpr double kCableBytesPerSecond = 3125.0;
constexpr int kBurstMessages = 48;
constexpr double kBurstPauseSeconds = 0.030;

bool processUntil(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

double peakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss);
}

// The module sizes of the memory API for the peer.
class Dimensions : public ModuleDimensions {
public:
    IMemAPI* api = nullptr;
    int numParams(int g) const override { return api ? api->MAPI_numParams(short(g), nullptr) : 32; }
    int numChannels(int g) const override { return api ? api->MAPI_numChannels(short(g), nullptr) : 8; }
};

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The editor's memory API online with the peer on the loopback, with some
// user entries stored.
class Online {
public:
    explicit Online(int replyDelayMs, bool paced) : m_peer(peerOptions(replyDelayMs)) {
        TimingPolicy timing;
        timing.consoleAliveMs = 600000;
        timing.meterRequestMs = 600000;
        api = new OrlanIMemAPI(nullptr, kIMemAPIInterfaceID, false, timing);
        m_dims->api = api;
        // Unpaced: the loopback takes every message at once.
        if (!paced)
            api->setPacingClock(nullptr, [](int) {});
        m_proxy.attach(*api);
        {
            QMutexLocker lock(api->lockableMemoryMutex());
            const unsigned fromConsole = 8191u & ~32u;
            for (int e = 1; e <= 50; ++e)
                api->libraries()[0]->storeEntry(0, 0, std::uint16_t(e), fromConsole);
        }
        online = processUntil([&] { return api->MAPI_online() == 3u; }, 10000);
    }
    ~Online() {
        m_proxy.detach();
        m_dims->api = nullptr;
        api->Release();
    }

    // Upload then download of the whole memory.
    bool syncBothWays() {
        const long up = api->MAPI_runSync(nullptr, true, 0, nullptr, nullptr, nullptr);
        const long down = api->MAPI_runSync(nullptr, false, 0, nullptr, nullptr, nullptr);
        return up == 0 && down == 0;
    }
    console_peer::ConsolePeer& peer() { return m_peer; }

    OrlanIMemAPI* api = nullptr;
    bool online = false;

private:
    console_peer::PeerOptions peerOptions(int replyDelayMs) {
        console_peer::PeerOptions options;
        options.policy.aliveInterval = console_peer::Milliseconds(200);
        options.policy.replyDelay = console_peer::Milliseconds(replyDelayMs);
        options.dimensions = m_dims;
        return options;
    }

    // Before the peer and the proxy: only the loopback, and settings of the run's own.
    QTemporaryDir m_settings;
    bool m_prepared = [this] {
        NSMidiService::setRealDevicesEnabled(false);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        return true;
    }();
    std::shared_ptr<Dimensions> m_dims = std::make_shared<Dimensions>();
    console_peer::ConsolePeer m_peer;
    link_host::TestMIDIProxy m_proxy{m_peer.transportInputName(), m_peer.transportOutputName()};
};

void BM_FullSynchronisation(benchmark::State& state) {
    Online o(0, false);
    double wireSeconds = 0;
    if (!o.online) {
        state.SkipWithError("the console did not come online");
    } else {
        for (auto _ : state) {
            o.peer().clearLog();
            if (!o.syncBothWays()) {
                state.SkipWithError("a synchronisation failed");
                break;
            }
            state.PauseTiming();
            double bytes = 0;
            int fromEditor = 0;
            for (const console_peer::LogEntry& e : o.peer().log()) {
                if (e.kind == console_peer::MessageKind::Alive)
                    continue;
                bytes += double(e.bytes.size());
                fromEditor += e.direction == console_peer::Direction::FromEditor ? 1 : 0;
            }
            wireSeconds =
                bytes / kCableBytesPerSecond + double(fromEditor / kBurstMessages) * kBurstPauseSeconds;
            state.ResumeTiming();
        }
    }
    state.counters["wire_seconds"] = wireSeconds;
    state.counters["peak_rss_kb"] = peakKb();
}
BENCHMARK(BM_FullSynchronisation)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SyncCpuAtConsolePace(benchmark::State& state) {
    Online o(int(state.range(0)), true);
    if (!o.online) {
        state.SkipWithError("the console did not come online");
        return;
    }
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        const double before = processCpuSeconds();
        const auto started = std::chrono::steady_clock::now();
        if (!o.syncBothWays()) {
            state.SkipWithError("a synchronisation failed");
            break;
        }
        cpu = processCpuSeconds() - before;
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    state.counters["cpu_ms"] = cpu * 1000;
    state.counters["cpu_share"] = wall > 0 ? cpu / wall : 0;
}
BENCHMARK(BM_SyncCpuAtConsolePace)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

// A full synchronisation, both ways, against the tests' console peer on the
// MIDI loopback with the editor's pacing switched off: its time and the
// process's peak memory, beside the time the same bytes would take on one
// MIDI cable at the console's pacing (3,125 bytes a second and a 30 ms
// pause after each burst of 48 messages), counted from the peer's log of
// the same run. Goal: under a tenth of the wire time.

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

// Upload then download of the whole memory, with some user entries stored.
void BM_FullSynchronisation(benchmark::State& state) {
    NSMidiService::setRealDevicesEnabled(false);
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    auto dims = std::make_shared<Dimensions>();
    console_peer::PeerOptions options;
    options.policy.aliveInterval = console_peer::Milliseconds(200);
    options.dimensions = dims;
    console_peer::ConsolePeer peer(options);
    link_host::TestMIDIProxy proxy(peer.transportInputName(), peer.transportOutputName());
    TimingPolicy timing;
    timing.consoleAliveMs = 600000;
    timing.meterRequestMs = 600000;
    auto* api = new OrlanIMemAPI(nullptr, kIMemAPIInterfaceID, false, timing);
    dims->api = api;
    // Unpaced: the loopback takes every message at once.
    api->setPacingClock(nullptr, [](int) {});
    proxy.attach(*api);
    {
        QMutexLocker lock(api->lockableMemoryMutex());
        const unsigned fromConsole = 8191u & ~32u;
        for (int e = 1; e <= 50; ++e)
            api->libraries()[0]->storeEntry(0, 0, std::uint16_t(e), fromConsole);
    }
    double wireSeconds = 0;
    if (!processUntil([&] { return api->MAPI_online() == 3u; }, 10000)) {
        state.SkipWithError("the console did not come online");
    } else {
        for (auto _ : state) {
            peer.clearLog();
            const long up = api->MAPI_runSync(nullptr, true, 0, nullptr, nullptr, nullptr);
            const long down = api->MAPI_runSync(nullptr, false, 0, nullptr, nullptr, nullptr);
            if (up != 0 || down != 0) {
                state.SkipWithError("a synchronisation failed");
                break;
            }
            state.PauseTiming();
            double bytes = 0;
            int fromEditor = 0;
            for (const console_peer::LogEntry& e : peer.log()) {
                if (e.kind == console_peer::MessageKind::Alive)
                    continue;
                bytes += double(e.bytes.size());
                fromEditor += e.direction == console_peer::Direction::FromEditor ? 1 : 0;
            }
            wireSeconds = bytes / kCableBytesPerSecond + double(fromEditor / kBurstMessages) * kBurstPauseSeconds;
            state.ResumeTiming();
        }
    }
    state.counters["wire_seconds"] = wireSeconds;
    state.counters["peak_rss_kb"] = peakKb();
    proxy.detach();
    dims->api = nullptr;
    api->Release();
}
BENCHMARK(BM_FullSynchronisation)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

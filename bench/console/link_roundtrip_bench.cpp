// The console link's two directions: how long a value written with send
// takes to arrive as bytes at a console on the MIDI loopback (memory API,
// worker, pacing, MIDI transport), and how many console messages the
// incoming dispatch takes a second, beside the 3,125 bytes a second of one
// MIDI cable.

#include "console/link/MeterObserver.h"
#include "console/link/OrlanIMemAPI.h"
#include "console/link/SysexMessages.h"
#include "memapi/TMemProxy_zel7a.h"
#include "platform/midiservice/MidiService.h"
#include "tests/support/consolepeer/ConsolePeer.h"
#include "tests/support/linkhost/TestMIDIProxy.h"
#include "tests/support/sysex/ConsoleSysex.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr double kCableBytesPerSecond = 3125.0;
constexpr short kInputFader = 39;

// Stands for a meter widget.
class MeterSink : public QObject, public TMemProxyBasic_zel7a {
    Q_OBJECT
public slots:
    void process(const quint8*, int, quint32) override {}
};

bool processUntil(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// Fader moves of one input channel, each from MAPI_setValue to the change
// message logged by the console at the far end of the loopback. The
// argument is the worker's wait slice: an idle worker notices a plain wake
// at the end of its slice.
void BM_SetValueToBytesAtTheConsole(benchmark::State& state) {
    NSMidiService::setRealDevicesEnabled(false);
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    console_peer::PeerOptions options;
    options.policy.aliveInterval = console_peer::Milliseconds(200);
    console_peer::ConsolePeer peer(options);
    link_host::TestMIDIProxy proxy(peer.transportInputName(), peer.transportOutputName());
    TimingPolicy timing;
    timing.workerSliceMs = int(state.range(0));
    auto* api = new OrlanIMemAPI(nullptr, kIMemAPIInterfaceID, false, timing);
    proxy.attach(*api);
    if (!processUntil([&] { return api->MAPI_online() == 3u; }, 10000)) {
        state.SkipWithError("the console did not come online");
    } else {
        const auto changesNow = [&] {
            return peer.fromEditor(console_peer::MessageKind::ParamChange).size();
        };
        // The first edit also raises the scene's edit flag; it goes before
        // the timing starts.
        api->MAPI_setValue(kInputFader, 0, 3, 700, kDirtyMaskAll, 1);
        processUntil([&] { return changesNow() >= 2; }, 10000);
        int value = 0;
        for (auto _ : state) {
            value = value == 823 ? 600 : 823;
            const std::size_t before = changesNow();
            const SysexBytes expected = buildParamChange(0, kInputFader, 0, 3, value).value;
            api->MAPI_setValue(kInputFader, 0, 3, value, kDirtyMaskAll, 1);
            peer.waitForLog([&](const std::vector<console_peer::LogEntry>& log) {
                std::size_t changes = 0;
                bool last = false;
                for (const console_peer::LogEntry& e : log)
                    if (e.direction == console_peer::Direction::FromEditor &&
                        e.kind == console_peer::MessageKind::ParamChange) {
                        ++changes;
                        last = e.bytes == expected;
                    }
                return changes > before && last;
            });
        }
    }
    proxy.detach();
    api->Release();
}
BENCHMARK(BM_SetValueToBytesAtTheConsole)->Arg(80)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// Console messages through MAPI_processMIDI: a parameter change (written to
// the model and its observer alerted) and the all-meters message (fed to
// every watched meter).
void BM_IncomingDispatch(benchmark::State& state, SysexBytes message) {
    TimingPolicy timing;
    auto* api = new OrlanIMemAPI(nullptr, kIMemAPIInterfaceID, false, timing);
    api->consoleAlive();
    MeterSink sink;
    for (short module = 378; module <= 392; ++module)
        api->MAPI_reqMeterData(true, &sink, module, 0, 0);
    for (auto _ : state)
        api->MAPI_processMIDI(message.data(), int(message.size()), false, false);
    const double bytes = double(state.iterations()) * double(message.size());
    state.counters["messages"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bytes"] = benchmark::Counter(bytes, benchmark::Counter::kIsRate);
    state.counters["cables"] = benchmark::Counter(bytes / kCableBytesPerSecond, benchmark::Counter::kIsRate);
    for (short module = 378; module <= 392; ++module)
        api->MAPI_reqMeterData(false, &sink, module, 0, 0);
    api->Release();
}
BENCHMARK_CAPTURE(BM_IncomingDispatch, ParamChange, console_sysex::paramChange(0, 62, 0, 4, {700}));
BENCHMARK_CAPTURE(BM_IncomingDispatch, AllMeters, console_sysex::allMeters(0));

} // namespace

#include "link_roundtrip_bench.moc"

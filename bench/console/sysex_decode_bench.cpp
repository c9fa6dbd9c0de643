// Decode throughput of the console's messages, frame and body, in messages
// and bytes per second. A MIDI cable carries 3,125 bytes per second; every
// benchmark reports how many cables' worth of traffic one core decodes
// ("cables").
#include "console/link/LibraryCommandCodec.h"
#include "console/link/MeterCodec.h"
#include "console/link/SysexDecoders.h"
#include "console/link/SysexMessages.h"

#include <benchmark/benchmark.h>

#include <string_view>
#include <vector>

namespace {

// MIDI sends 31,250 bits a second and ten bits for each byte, counting the start and stop bits:
// 31,250 / 10 = 3,125.
constexpr double kCableBytesPerSecond = 3125.0;

// Fixed sizes for decodeParamChange, so that decoding needs no memory model. The 64 channels equal
// the number of values allChannelsChange writes.
class Dims : public ModuleDimensions {
public:
    int numParams(int) const override { return 32; }
    int numChannels(int) const override { return 64; }
};
const Dims kDims;

// Must be the last step of a builder, since the end byte closes the message. The argument is a
// copy, so the caller's buffer stays open.
SysexBytes finished(SysexBytes message) {
    message.push_back(kSysexEnd);
    return message;
}

// The builders pass the same kind constants that decodeOne switches on, so the kind given here
// decides which body decoder is timed.
SysexBytes changeHead(std::uint8_t kind) {
    SysexBytes out;
    sysexHeader(out, sysexSubStatus(SysexKind::Change, 0));
    out.insert(out.end(), {kSysexModel, kind});
    return out;
}

SysexBytes allChannelsChange() {
    SysexBytes out = changeHead(0x01);
    sysexWriteAddress(out, 49, 10, 127);
    for (int c = 0; c < 64; ++c)
        sysexWriteValue(out, c * 100);
    return finished(out);
}

SysexBytes warning() {
    SysexBytes out = changeHead(kKindStatus);
    const std::string_view text = "Scene 12 recalled";
    sysexWrite14(out, 7);
    out.insert(out.end(), {3, 5});
    // The length goes before the text and is taken from it (17 here), so the wording can change
    // without touching the number.
    sysexWrite14(out, int(text.size()));
    out.insert(out.end(), text.begin(), text.end());
    return finished(out);
}

SysexBytes titleCommand() {
    SysexBytes out;
    libraryCommandHeader(out, "LibTitl_", "SCENE___", 0, false);
    sysexWrite14(out, 12);
    sysexWriteName(out, "Opening act", 16);
    return finished(out);
}

SysexBytes allMeters() {
    SysexBytes out = changeHead(kKindMeter);
    out.insert(out.end(), {kMeterKindAll, 0, 0});
    // The + 1 leaves room for the end byte: filling stops at kAllMetersLength + 4 bytes and
    // finished brings the message to kAllMetersLength + 5. The mask keeps each data byte below
    // 0x80, because MIDI reserves the high bit for status bytes; i = 128 gives 0 again.
    for (std::size_t i = 0; out.size() + 1 < kAllMetersLength + 5; ++i)
        out.push_back(std::uint8_t(i & 0x7F));
    return finished(out);
}

// The traffic of an engineer moving a fader on the console: mostly single
// parameter changes, with the odd whole-strip change, warning and title.
// chosen: 16 single changes to one of each other kind
std::vector<SysexBytes> controlTraffic() {
    std::vector<SysexBytes> messages;
    for (int i = 0; i < 16; ++i)
        messages.push_back(buildParamChange(0, 48 + i % 4, 9, i, i * 37).value);
    messages.push_back(allChannelsChange());
    messages.push_back(warning());
    messages.push_back(titleCommand());
    return messages;
}

// Frame and body of one message, as the dispatch runs them.
void decodeOne(const SysexBytes& message, MeterData& meters) {
    const auto frame = decodeFrame(message, false, 0);
    if (!frame)
        return;
    const ByteView body = frame.value.body;
    switch (frame.value.kind) {
    case kKindLibraryCommand:
        // Both library decoders run on the same body, whatever the first returns, so one title
        // command costs two decodes.
        benchmark::DoNotOptimize(decodeLibraryReply(body));
        benchmark::DoNotOptimize(decodeLibraryCommand(body));
        break;
    case kKindStatus:
        benchmark::DoNotOptimize(decodeConsoleText(body));
        break;
    case kKindMeter:
        benchmark::DoNotOptimize(decodeMeterData(body, meters));
        break;
    default: {
        const auto change = decodeParamChange(body, kDims);
        // Reading out each value puts the cost of extracting it into the measured time, not just
        // that of parsing the address.
        for (int i = 0; i < change.value.count(); ++i)
            benchmark::DoNotOptimize(change.value.value(i));
    }
    }
}

void run(benchmark::State& state, const std::vector<SysexBytes>& messages) {
    static MeterData meters;
    std::size_t bytes = 0;
    for (const SysexBytes& m : messages)
        bytes += m.size();
    for (auto _ : state)
        for (const SysexBytes& m : messages)
            decodeOne(m, meters);
    const auto iterations = double(state.iterations());
    state.SetItemsProcessed(std::int64_t(state.iterations() * messages.size()));
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes));
    // Bytes decoded / 3,125 is the time one cable would need for them, and kIsRate divides that by
    // the measured seconds. With 312,500 bytes in one second the counter shows 100.
    state.counters["cables"] =
        benchmark::Counter(iterations * double(bytes) / kCableBytesPerSecond, benchmark::Counter::kIsRate);
}

void BM_DecodeControlTraffic(benchmark::State& state) {
    // The library may call this function several times while it settles the iteration count;
    // static builds the 19 messages once.
    static const std::vector<SysexBytes> messages = controlTraffic();
    run(state, messages);
}
BENCHMARK(BM_DecodeControlTraffic);

void BM_DecodeSingleChange(benchmark::State& state) {
    static const std::vector<SysexBytes> messages{buildParamChange(0, 271, 0, 0, 1).value};
    run(state, messages);
}
BENCHMARK(BM_DecodeSingleChange);

void BM_DecodeAllMeters(benchmark::State& state) {
    static const std::vector<SysexBytes> messages{allMeters()};
    run(state, messages);
}
BENCHMARK(BM_DecodeAllMeters);

} // namespace

BENCHMARK_MAIN();

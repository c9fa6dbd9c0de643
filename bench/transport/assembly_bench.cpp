// Assembly throughput for a stream of system-exclusive messages of mixed
// sizes, fed in reads of several sizes; a plain scan for the end bytes of
// the same stream is the baseline.
#include "transport/MIDITransportFactory.h"
#include "transport/TSysexAssembler.h"

#include <benchmark/benchmark.h>

#include <QThread>
#include <atomic>
#include <cstring>
#include <vector>

namespace {

// chosen: the console's traffic, from parameter changes to bulk blocks
constexpr int kSizes[] = {8, 14, 40, 300, 1200, 4080, 11, 3300};

// Sizes repeat every eight messages, 8953 bytes a round, so 400 messages make 50 rounds or 447650
// bytes. Size counts both framing bytes: a message of 8 is 0xF0, six data bytes and 0xF7.
std::vector<quint8> mixedStream(int messages) {
    std::vector<quint8> stream;
    for (int m = 0; m < messages; ++m) {
        const int size = kSizes[m % std::size(kSizes)];
        stream.push_back(0xF0);
        // The mask keeps data bytes below 0x80, so 0xF0 and 0xF7 occur only as framing and the
        // baseline's count of ends equals the count of messages.
        for (int i = 1; i < size - 1; ++i)
            stream.push_back(quint8((m + i) & 0x7F));
        stream.push_back(0xF7);
    }
    return stream;
}

// Built on first use and then shared, so the benchmarks here run over identical bytes.
const std::vector<quint8>& stream() {
    static const std::vector<quint8> s = mixedStream(400);
    return s;
}

struct Counting : TSysexAssembler::Receiver {
    long messages = 0;
    void channelBytes(const quint8*, int) override {}
    // Takes ownership, so freeing each finished event is part of the measured time.
    void messageComplete(std::unique_ptr<TMIDIEvent> m) override {
        benchmark::DoNotOptimize(m->data());
        ++messages;
    }
};

void BM_AssembleMixedSysex(benchmark::State& state) {
    const std::vector<quint8>& s = stream();
    const size_t read = size_t(state.range(0));
    // Kept across iterations: the stream ends on 0xF7, so each pass starts between messages.
    TSysexAssembler assembler;
    Counting counting;
    for (auto _ : state) {
        // The last read is shorter: with reads of 64, 6994 full ones leave 34 bytes.
        for (size_t pos = 0; pos < s.size(); pos += read)
            assembler.feed(s.data() + pos, int(std::min(read, s.size() - pos)), true, counting);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
    state.counters["messages"] = benchmark::Counter(double(counting.messages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AssembleMixedSysex)->Arg(64)->Arg(1024)->Arg(4082);

void BM_BaselineFindEnds(benchmark::State& state) {
    const std::vector<quint8>& s = stream();
    const size_t read = size_t(state.range(0));
    for (auto _ : state) {
        long ends = 0;
        for (size_t pos = 0; pos < s.size(); pos += read) {
            const quint8* p = s.data() + pos;
            const quint8* end = p + std::min(read, s.size() - pos);
            // A match on the last byte moves p to end; the next search then has length zero,
            // returns null and ends the loop.
            while ((p = static_cast<const quint8*>(std::memchr(p, 0xF7, size_t(end - p))))) {
                ++ends;
                ++p;
            }
        }
        benchmark::DoNotOptimize(ends);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
}
BENCHMARK(BM_BaselineFindEnds)->Arg(64)->Arg(1024)->Arg(4082);

class CountingObserver : public TMIDIReaderRefConInterface {
public:
    int read(int length, const void*, bool, bool) override {
        // Relaxed is enough, as the total is the only thing passed between the threads.
        bytes.fetch_add(length, std::memory_order_relaxed);
        return length;
    }
    std::atomic<long> bytes{0};
};

// The whole road: read on this thread, the ring, the delivery thread, an observer.
void BM_TransportReadToObserver(benchmark::State& state) {
    const std::vector<quint8>& s = stream();
    const size_t read = size_t(state.range(0));
    TMIDITransport_zel7a* transport = MIDITransportInstance(nullptr);
    CountingObserver observer;
    transport->registerMIDIobserver(&observer);
    transport->startPusherThread();
    long expected = 0;
    for (auto _ : state) {
        for (size_t pos = 0; pos < s.size(); pos += read)
            transport->read(int(std::min(read, s.size() - pos)), s.data() + pos, true, false);
        // Grows with each pass because the observer's total is never reset; waiting for it puts
        // delivery inside the timed iteration.
        expected += long(s.size());
        while (observer.bytes.load() < expected)
            QThread::yieldCurrentThread();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
    // Read before Release, which gives up this function's hold on the transport.
    state.counters["ring_full"] = double(transport->receiveCounters().ringFull);
    transport->Release();
}
// Wall time, because the delivery thread's work would not show in this thread's CPU time.
BENCHMARK(BM_TransportReadToObserver)->Arg(1024)->Arg(4082)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

// Records of the collections: storing the setup and timecode records, and recalling them when
// nothing differs (the bytewise comparison skips every write) beside a copy of the same bytes.
#include "console/model/CCollectionBase.h"
#include "console/model/CElement.h"
#include "console/model/CMixerMemory.h"
#include "console/model/MemoryEvents.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Times a plain byte copy, a store and an unchanged recall. The store and recall runs work on one
// console memory, which shared() builds on first use and keeps for the rest of the process. Their
// argument, 0 or 6, is an index into collections(), and the record buffer takes its size from the
// collection found there.
struct Memory {
    CMemoryBuffers buffers;
    CMixerMemory memory;
    Memory() {
        buffers.create(memory);
        memory.initialise(true);
    }
};

Memory& shared() {
    static Memory* m = new Memory;
    return *m;
}

void BM_CopyRecordBytes(benchmark::State& state) {
    std::vector<std::uint8_t> from(std::size_t(state.range(0)), 1), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        // Makes the compiler treat the copied bytes as read, since otherwise it could drop a copy
        // whose result goes unused.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyRecordBytes)->Arg(1720)->Arg(12320);

void BM_StoreRecord(benchmark::State& state) {
    CCollectionBase& c = *shared().memory.collections()[state.range(0)];
    std::vector<std::uint8_t> record(c.recordSize());
    for (auto _ : state) {
        c.store(0, 0, record.data(), std::uint32_t(record.size()));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StoreRecord)->Arg(0)->Arg(6);

void BM_RecallUnchangedRecord(benchmark::State& state) {
    CCollectionBase& c = *shared().memory.collections()[state.range(0)];
    std::vector<std::uint8_t> record(c.recordSize());
    // Fills the record from the current settings before timing; recalling the zeroed vector
    // instead could find differences and time writes.
    c.store(0, 0, record.data(), std::uint32_t(record.size()));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            c.recall(0, 0, kClientAll, record.data(), std::uint32_t(record.size()), false));
}
BENCHMARK(BM_RecallUnchangedRecord)->Arg(0)->Arg(6);

} // namespace

BENCHMARK_MAIN();

// Console files: saving and loading the whole console memory as a console file, beside reading
// every stored entry through the raw entry slot, the baseline of what a save must at least read.
// peak_rss_KiB is the process's peak so far.

#include "console/libraries/CLibraryBase.h"
#include "console/link/BulkTypeTable.h"
#include "console/link/OrlanIMemAPI.h"
#include "console/link/OrlanIMemAPIQObject.h"
#include "console/link/OrlanMemAPIFactory_zel7a.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

// Times reading, saving and loading on one memory API, which filledMemAPI() makes and fills on its
// first call and then hands to each benchmark. That call comes before the timed loop, so the
// filling is not measured. save() writes the document through the API's companion into a byte
// array, and the load benchmark reads such an array back.
long peakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A memory API as the host makes it, with every user scene and gate entry stored.
OrlanIMemAPI* filledMemAPI() {
    // The static's initialiser runs once, so later benchmarks get the same filled API; it is not
    // released and lasts as long as the process.
    static OrlanIMemAPI* api = [] {
        OrlanMemAPIFactory_zel7a* factory = MemAPI_Factory();
        void* out = nullptr;
        factory->QueryInterface(kIMemAPIInterfaceID, &out);
        factory->Release();
        // The void pointer goes back to IMemAPI first, the interface that was asked for, and only
        // then down to the derived class; a direct cast from void would skip any pointer
        // adjustment between the two.
        auto* a = static_cast<OrlanIMemAPI*>(static_cast<IMemAPI*>(out));
        for (int kind : {0, 7}) {
            CLibraryBase* lib = a->libraries()[kind];
            // Starts just past the read-only entries and includes the last one: a read-only
            // maximum of 0 and a last entry of 500 would store 1 to 500.
            for (int entry = lib->fixedReadOnlyMax() + 1; entry <= lib->lastEntryNumber(); entry++)
                lib->storeEntry(0, 0, std::uint16_t(entry), 8191);
        }
        return a;
    }();
    return api;
}

QByteArray save(OrlanIMemAPI* api) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    api->companion()->DSL_writeDocument(stream, 1);
    return bytes;
}

void BM_ReadEveryEntryThroughTheMemoryAPI(benchmark::State& state) {
    OrlanIMemAPI* api = filledMemAPI();
    // One 65536-byte buffer serves every read, so the loop does not time an allocation per entry.
    QByteArray record(1 << 16, 0);
    for (auto _ : state) {
        long bytes = 0;
        for (const TBulkTypeDesc& row : gBulkTypeTable) {
            if (row.blockCode == kBulkTableEndCode)
                break;
            // Takes only rows whose owner is a library number from 0 to 11 and whose flag puts
            // their entries in the file.
            if (row.owner < 0 || row.owner > 11 || !(row.flags & kBulkFlagEntriesInFile))
                continue;
            IMemAPI::TLibraryGeometry g;
            api->MAPI_libraryInfo(row.owner, 0, nullptr, &g, 0, 0);
            for (int entry = g.firstEntry; entry <= g.lastEntry; entry++) {
                // Only a read that returns 0 adds its record size to the total.
                if (api->MAPI_readLibraryEntry(false, row.owner, quint16(entry), 0, record.data(),
                                               int(record.size()), nullptr) == 0)
                    bytes += g.recordSize;
            }
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["peak_rss_KiB"] = double(peakResidentKiB());
}
BENCHMARK(BM_ReadEveryEntryThroughTheMemoryAPI)->Unit(benchmark::kMillisecond);

void BM_SaveConsoleFile(benchmark::State& state) {
    OrlanIMemAPI* api = filledMemAPI();
    qsizetype size = 0;
    for (auto _ : state)
        size = save(api).size();
    state.counters["file_bytes"] = double(size);
    state.counters["peak_rss_KiB"] = double(peakResidentKiB());
}
BENCHMARK(BM_SaveConsoleFile)->Unit(benchmark::kMillisecond);

void BM_LoadConsoleFile(benchmark::State& state) {
    OrlanIMemAPI* api = filledMemAPI();
    // The file is made once, outside the timing; each iteration then opens a new buffer on it, so
    // reading starts at byte 0 again.
    QByteArray file = save(api);
    for (auto _ : state) {
        QBuffer buffer(&file);
        buffer.open(QIODevice::ReadOnly);
        QDataStream stream(&buffer);
        benchmark::DoNotOptimize(api->companion()->DSL_readDocument(stream, 1));
    }
    state.counters["peak_rss_KiB"] = double(peakResidentKiB());
}
BENCHMARK(BM_LoadConsoleFile)->Unit(benchmark::kMillisecond);

} // namespace

// Name lookups and descriptor access, the two things every window, message and rule does with the
// memory map. The baseline is a plain walk of all 2,069 element records for the same name.

#include <benchmark/benchmark.h>

#include <cstring>

#include "console/link/ModuleNameTable.h"
#include "console/model/DescriptorTables.h"

namespace {

struct Names {
    Names() { acquireModuleNames(); }
    ~Names() { releaseModuleNames(); }
};

const char* const kQueries[][2] = {{"kInputEQ", "kEQ1F"},
                                   {"kBackupDIOSlot", "kSlotCardOutFormEnable"},
                                   {"kSetupVSCOn", nullptr},
                                   {"kVersionString", "kVersionHX5_8_2"},
                                   {"kSceneComment", "kComment8"}};

void BM_LookupModuleElement(benchmark::State& state) {
    Names names;
    TModuleElementRef ref{};
    size_t i = 0;
    for (auto _ : state) {
        const auto& q = kQueries[i++ % 5];
        benchmark::DoNotOptimize(lookupModuleElement(&ref, q[0], q[1]));
    }
}
BENCHMARK(BM_LookupModuleElement);

// What the dictionary saves: a scan of every record of every module.
void BM_ScanAllRecordsBaseline(benchmark::State& state) {
    size_t i = 0;
    for (auto _ : state) {
        const auto& q = kQueries[i++ % 5];
        int found = -1;
        for (int m = 0; m < kModuleNameCount && found < 0; m++)
            if (std::strcmp(gModuleNameTable[m].name, q[0]) == 0)
                for (const TModuleElementRecord* e = gModuleNameTable[m].elements; e->name != nullptr; e++)
                    if (q[1] == nullptr || std::strcmp(e->name, q[1]) == 0) {
                        found = e->element;
                        break;
                    }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_ScanAllRecordsBaseline);

void BM_ParamTypeRowOfEveryParameter(benchmark::State& state) {
    const CElementDescParser parser;
    for (auto _ : state) {
        long sum = 0;
        for (unsigned m = 0; m < parser.count(); m++) {
            const TElementDesc d = parser.descriptor(m);
            for (unsigned p = 0; p < d.paramCount(); p++)
                sum += gParamTypeTable[d.paramTypeRow(p)].maximum;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ParamTypeRowOfEveryParameter);

} // namespace

BENCHMARK_MAIN();

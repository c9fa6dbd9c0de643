// Arbitrary bytes as a record from outside: byte 0 picks the collection (0-19) or a library record
// kind (20 scene, 21 input patch, 22 output patch) and, with its top bit, seals the record first so
// that the checks behind the checksum are reached; byte 1 is the channel. The check and the recall
// must refuse or apply without reading past the record.
#include "tests/console/model/CollectionsTestSupport.h"

#include "console/model/MemoryEvents.h"
#include "console/model/ModuleNumbers.h"
#include "console/model/RecordFormat.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace NSCollectionsTest;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static BuiltinMemory* memory = new BuiltinMemory;
    static std::unique_ptr<CCollectionBase> libraryKinds[3] = {libraryRecords(memory->memory(), 0),
                                                               libraryRecords(memory->memory(), 1),
                                                               libraryRecords(memory->memory(), 2)};
    if (size < 2)
        return 0;
    const int target = (data[0] & 0x7F) % 23;
    CCollectionBase& records = target < 20 ? memory->collection(target) : *libraryKinds[target - 20];
    std::vector<std::uint8_t> record(data + 2, data + size); // exact size, so ASan sees any overread
    const auto length = std::uint32_t(record.size());
    if ((data[0] & 0x80) != 0)
        NSRecord::sealRecord(record.data(), length);
    const std::vector<std::uint8_t> input = record;

    if (records.recallRecord(record.data(), length) == kErrNone) {
        int value = 0;
        records.readRecordValue(NSModule::kBackupLibraryTitle, 0, 0, &value, records.scratchRecord());
    }
    records.recall(0, std::uint16_t(data[1] % 8), kClientAll, record.data(), length, false);
    if (record != input)
        __builtin_trap(); // the caller's record is input
    return 0;
}

// Reads a library list's drag data from arbitrary bytes, as a drop hands them over: the data
// decodes whole into an identity record and one record per row, or is refused with nothing kept.
#include "widgets/controls/ListDragData.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QList<QByteArray> records;
    const NSListDrag::DecodeResult result =
        NSListDrag::decode(reinterpret_cast<const char*>(data), qsizetype(size), &records);
    if (result != NSListDrag::kDecodeOk) {
        if (!records.isEmpty())
            __builtin_trap();
        return 0;
    }
    const QList<int> slotNumbers = NSListDrag::slotsOf(records.first());
    if (records.size() < 2 || slotNumbers.size() != records.size() - 1 ||
        records.size() > NSListDrag::kMaxDraggedRows + 1)
        __builtin_trap();
    for (int slot : slotNumbers)
        if (slot < 0)
            __builtin_trap();
    // What decodes encodes back to the same bytes.
    if (NSListDrag::encode(records) != QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)))
        __builtin_trap();
    return 0;
}

// Reads parameter records from arbitrary bytes, as a paste or undo buffer is
// read: every record either reads whole or is refused.
#include "memapi/TParamInfo.h"

#include <QByteArray>
#include <QDataStream>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QDataStream stream(bytes);
    TParamInfoReader_zel7a reader(nullptr);
    qsizetype records = 0;
    while (reader.read(stream))
        ++records;
    if (records != qsizetype(size) / 10)
        __builtin_trap();
    return 0;
}

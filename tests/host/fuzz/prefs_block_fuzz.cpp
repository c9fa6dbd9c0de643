// The preference block inside editor files.
#include "host/HostPrefs.h"

#include <cstddef>
#include <cstdint>

// Feeds arbitrary bytes to the preference decoder and traps when accepted values do not survive
// encoding and a second decoding.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QMap<int, QVariant> values;
    if (CHostPrefs::decodeBlock(bytes, &values)) {
        QMap<int, QVariant> again;
        // Compares values rather than bytes, so a block that encodes differently still passes.
        if (!CHostPrefs::decodeBlock(CHostPrefs::encodeBlock(values), &again) || again != values)
            __builtin_trap();
    }
    return 0;
}

// Compressed blocks as the console sends them, into a block-sized buffer.
#include "host/HostCodec.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CHostCodec* codec = new CHostCodec;
    std::vector<quint8> out(4096);
    long room = long(out.size());
    if (codec->Decompress(data, long(size), out.data(), &room) == 0 && (room < 0 || room > long(out.size())))
        __builtin_trap();
    return 0;
}

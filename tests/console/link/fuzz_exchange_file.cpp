// The exchange-file decoder on arbitrary bytes: a walk over every record, at offset 0 and at an
// offset taken from the input, with and without a kind asked for. The input is copied to a buffer
// of exactly its size, so the sanitizers catch any read past it.
#include "console/link/KntExchangeFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void walk(const std::vector<unsigned char>& bytes, unsigned short kind, unsigned offset) {
    CKntDataDecoder_zel7a decoder;
    char text[32];
    if (!decoder.Start(kind, text, bytes.data(), bytes.size(), offset))
        return;
    unsigned short k = 0;
    short id = 0;
    unsigned long length = 0;
    while (const char* data = decoder.GetData(&k, &id, &length)) {
        const auto* p = reinterpret_cast<const unsigned char*>(data);
        if (p < bytes.data() || p + length > bytes.data() + bytes.size())
            std::abort();
        volatile unsigned char sink = 0;
        for (unsigned long i = 0; i < length; i++)
            sink = sink ^ p[i];
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<unsigned char> bytes(data, data + size);
    walk(bytes, 0, 0);
    if (size > 2) {
        walk(bytes, bytes[0], bytes[1]);
        walk(bytes, 16, 0);
    }
    return 0;
}

// Arbitrary bytes as a packed block: the decoder must refuse or decode without reading past the
// input or writing past the announced length.
#include "console/model/CLH5Decomp.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint32_t length = 0;
    if (!CLH5Decomp::announcedLength(data, size, &length) || length > (1u << 20))
        return 0;
    std::vector<std::uint8_t> in(data, data + size); // exact size, so ASan sees any overread
    std::vector<std::uint8_t> out(length);
    CLH5Decomp decoder;
    decoder.decode(in.data(), in.size(), out.data(), out.size());
    return 0;
}

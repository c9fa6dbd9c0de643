// A block codec for tests: runs of one byte become (0xFF, byte, length)
// triples, other bytes stand as they are (0xFF itself as FF FF 01). Small,
// exact and easy to corrupt.
#pragma once

#include "console/link/BulkBlocks.h"

namespace bulk_test {

class RunLengthCodec : public BulkCodec {
public:
    int compressions = 0;
    bool failDecompress = false;

    bool compress(ByteView raw, std::size_t room, SysexBytes& out) override {
        ++compressions;
        out.clear();
        for (std::size_t i = 0; i < raw.size();) {
            std::size_t run = 1;
            while (i + run < raw.size() && raw[i + run] == raw[i] && run < 255)
                ++run;
            if (run >= 3 || raw[i] == 0xFF) {
                out.insert(out.end(), {0xFF, raw[i], std::uint8_t(run)});
            } else {
                out.insert(out.end(), raw.begin() + std::ptrdiff_t(i), raw.begin() + std::ptrdiff_t(i + run));
            }
            i += run;
            if (out.size() > room)
                return false;
        }
        return true;
    }
    bool decompress(ByteView packed, std::size_t room, SysexBytes& out) override {
        out.clear();
        if (failDecompress)
            return false;
        for (std::size_t i = 0; i < packed.size();) {
            if (packed[i] != 0xFF) {
                out.push_back(packed[i++]);
            } else {
                if (i + 2 >= packed.size() || packed[i + 2] == 0)
                    return false;
                out.insert(out.end(), packed[i + 2], packed[i + 1]);
                i += 3;
            }
            if (out.size() > room)
                return false;
        }
        return true;
    }
};

} // namespace bulk_test

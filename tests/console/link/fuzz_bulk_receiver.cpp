// The bulk receiver on arbitrary bytes: the input is cut into block
// messages at each F7 and fed to an assembler, raw and compressed, as the
// dispatch would hand them on. The sanitizers catch any read or write past
// a buffer; the checks hold whatever arrives.
#include "BulkTestCodec.h"

#include "console/link/BulkBlocks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

void feed(ByteView input, BulkCodec* codec) {
    // chosen: a record size between one and three blocks.
    constexpr std::size_t kMaxBytes = 9000;
    BulkEntryAssembler in('M', 3, kMaxBytes, codec);
    std::size_t start = 0;
    for (std::size_t i = 0; i < input.size(); ++i) {
        if (input[i] != 0xF7)
            continue;
        const auto outcome = in.take(input.subspan(start, i + 1 - start));
        start = i + 1;
        if (outcome == BulkEntryAssembler::Outcome::Complete) {
            check(in.code() == 0 ? !in.data().empty() : in.code() == kBulkNoData);
            check(in.data().size() <= kMaxBytes);
        }
        if (outcome == BulkEntryAssembler::Outcome::Failed)
            check(in.data().empty() && in.code() != 0);
    }
    check(in.blocksReceived() <= kBulkMaxBlocks);
    BulkBlockView view;
    if (readBulkBlock(input, &view) == 0)
        check(view.packed.size() + 10 == input.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ByteView input(data, size);
    feed(input, nullptr);
    bulk_test::RunLengthCodec codec;
    feed(input, &codec);
    return 0;
}

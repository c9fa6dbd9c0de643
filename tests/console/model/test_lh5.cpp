// The packed-block decoder against the build tool's encoder.
#include "console/model/CLH5Decomp.h"
#include "tools/initdata/LH5Encoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using NSInitData::lh5Encode;
using NSInitData::LH5EncodeOptions;

namespace {

std::vector<std::uint8_t> bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// The generator is seeded with a fixed number, so a case gets the same bytes on each run and a
// failure can be repeated. Values lie in 0 to alphabet - 1, so a small alphabet gives data with
// many repeats; alphabet must not be 0, as it is the divisor.
std::vector<std::uint8_t> randomBytes(std::size_t n, unsigned seed, unsigned alphabet = 256) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> v(n);
    for (auto& b : v)
        b = std::uint8_t(rng() % alphabet);
    return v;
}

// Decodes into a buffer with guard bytes after the decoded length, so a write past it shows.
int decodeChecked(const std::vector<std::uint8_t>& packed, std::vector<std::uint8_t>* out) {
    std::uint32_t announced = 0;
    // Without a readable length there is no buffer size to choose, so this returns before a
    // decoder is made.
    if (!CLH5Decomp::announcedLength(packed.data(), packed.size(), &announced))
        return CLH5Decomp::kTruncated;
    // The decoder is told only the announced size, so the 64 extra bytes are out of bounds to it.
    // They also keep the buffer non-empty when the announced length is 0.
    std::vector<std::uint8_t> buffer(announced + 64, 0xA5);
    CLH5Decomp decoder;
    std::uint32_t length = 0;
    const int r = decoder.decode(packed.data(), packed.size(), buffer.data(), announced, &length);
    // The guard is checked before the result is looked at, so refused streams are covered too.
    for (std::size_t i = announced; i < buffer.size(); i++)
        EXPECT_EQ(buffer[i], 0xA5) << "write past the decoded length at " << i;
    // On a refusal, out keeps what the caller had in it.
    if (r == CLH5Decomp::kOk) {
        EXPECT_EQ(length, announced);
        out->assign(buffer.begin(), buffer.begin() + announced);
    }
    return r;
}

struct RoundTripCase {
    const char* name;
    std::vector<std::uint8_t> data;
    LH5EncodeOptions options;
};

std::vector<RoundTripCase> roundTripCases() {
    std::vector<RoundTripCase> cases;
    cases.push_back({"empty", {}, {}});
    cases.push_back({"one byte", {0x41}, {}});
    cases.push_back({"tiny", bytes("Initial Data    "), {}});
    cases.push_back(
        {"all spaces, first match reaches before the data", std::vector<std::uint8_t>(700, 0x20), {}});
    cases.push_back({"repetitive", std::vector<std::uint8_t>(15776, 0), {}});
    std::vector<std::uint8_t> pattern;
    // The period is six bytes, so a match longer than six at that distance reads bytes it has
    // itself just written.
    for (int i = 0; i < 5000; i++)
        pattern.push_back(std::uint8_t("ABCABD"[i % 6]));
    cases.push_back({"short period, overlapping matches", pattern, {}});
    cases.push_back({"random", randomBytes(6000, 1), {}});
    cases.push_back({"random small alphabet", randomBytes(9000, 2, 3), {}});
    cases.push_back({"exactly one window", randomBytes(1024, 3, 16), {}});
    // 2049 is 2 * 1024 + 1, which takes the write position just past a second wrap of the window.
    cases.push_back({"two windows and a byte", randomBytes(2049, 4, 8), {}});
    cases.push_back({"many small blocks", randomBytes(4000, 5, 20), {LH5EncodeOptions{7, 255}}});
    cases.push_back({"literals only", randomBytes(3000, 6), {LH5EncodeOptions{16384, 0}}});
    std::vector<std::uint8_t> skewed;
    // Zero fills all but 30 places: i = 97 gives 97, i = 291 gives 40, and i = 0 gives 0 again.
    // Those 30 values are all different, so each is very rare beside zero.
    for (int i = 0; i < 3000; i++)
        skewed.push_back(std::uint8_t(i % 97 == 0 ? i % 251 : 0));
    cases.push_back({"skewed, long code lengths", skewed, {}});
    return cases;
}

} // namespace

TEST(LH5Decomp, RoundTripsTheToolsEncoder) {
    for (const auto& c : roundTripCases()) {
        SCOPED_TRACE(c.name);
        const auto packed = lh5Encode(c.data, c.options);
        std::vector<std::uint8_t> out;
        // A failed decode ends the whole test here, while a mere difference in the bytes lets the
        // later cases run.
        ASSERT_EQ(decodeChecked(packed, &out), CLH5Decomp::kOk);
        EXPECT_EQ(out, c.data);
    }
}

TEST(LH5Decomp, EmptyBlockWritesNothing) {
    const auto packed = lh5Encode(std::vector<std::uint8_t>{});
    ASSERT_EQ(packed.size(), 4u);
    std::uint8_t guard = 0x5A;
    CLH5Decomp decoder;
    // Starting from 99 shows that the decoder itself stores the 0.
    std::uint32_t length = 99;
    EXPECT_EQ(decoder.decode(packed.data(), packed.size(), &guard, 0, &length), CLH5Decomp::kOk);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(guard, 0x5A);
}

TEST(LH5Decomp, RepetitiveDataPacksSmall) {
    const std::vector<std::uint8_t> zeros(15776, 0);
    EXPECT_LT(lh5Encode(zeros).size(), 200u);
}

TEST(LH5Decomp, MatchBeforeTheFirstByteReadsSpaces) {
    // Hand-made stream: one block of one code, a match of 3 at distance 5 into the blank window.
    // Code-length code: only symbol 0 used (n = 0 form); character code: only code 256 (n = 0 form);
    // position code: only code 3 (n = 0 form), followed by 2 extra bits (5 - 1 = 4 = 2^2 + 0).
    std::vector<std::uint8_t> packed = {0, 0, 0, 3};
    std::vector<bool> bits;
    // Appends the low n bits of v, highest first: put(4, 3) adds 0, 0, 1, 1.
    const auto put = [&](unsigned n, unsigned v) {
        for (unsigned i = n; i-- > 0;)
            bits.push_back((v >> i) & 1);
    };
    put(16, 1);  // codes in the block
    put(5, 0);   // code-length code: n = 0
    put(5, 0);   //   its only symbol
    put(9, 0);   // character code: n = 0
    put(9, 256); //   its only symbol: a match of 3
    put(4, 0);   // position code: n = 0
    put(4, 3);   //   its only symbol
    put(2, 0);   // extra bits of the position
    // The fields above come to 54 bits, so two zero bits fill the seventh byte.
    while (bits.size() % 8 != 0)
        bits.push_back(false);
    // The earliest bit of each group of eight ends up as the top bit of its byte.
    for (std::size_t i = 0; i < bits.size(); i += 8) {
        std::uint8_t b = 0;
        for (int k = 0; k < 8; k++)
            b = std::uint8_t(b << 1 | bits[i + k]);
        packed.push_back(b);
    }
    std::vector<std::uint8_t> out;
    ASSERT_EQ(decodeChecked(packed, &out), CLH5Decomp::kOk);
    EXPECT_EQ(out, bytes("   "));
}

TEST(LH5Decomp, RefusesTruncatedStreams) {
    const auto data = randomBytes(5000, 7, 40);
    const auto packed = lh5Encode(data);
    // Cuts at 0 and 3 fall inside the four-byte length, 4 leaves the length with no block, and the
    // rest end within the packed data.
    for (std::size_t cut : {std::size_t(0), std::size_t(3), std::size_t(4), std::size_t(5), packed.size() / 2,
                            packed.size() - 2}) {
        SCOPED_TRACE(cut);
        std::vector<std::uint8_t> truncated(packed.begin(), packed.begin() + cut);
        // Asks for spare capacity to be dropped, so that a read past the cut would leave the
        // allocation, where a memory checker can see it.
        truncated.shrink_to_fit();
        std::vector<std::uint8_t> out;
        EXPECT_NE(decodeChecked(truncated, &out), CLH5Decomp::kOk);
    }
}

// The destination is one byte short, 99 for 100. The decoder is called directly because
// decodeChecked passes exactly the announced size.
TEST(LH5Decomp, RefusesADestinationShorterThanTheAnnouncedLength) {
    const auto packed = lh5Encode(randomBytes(100, 8));
    std::vector<std::uint8_t> out(99);
    CLH5Decomp decoder;
    EXPECT_EQ(decoder.decode(packed.data(), packed.size(), out.data(), out.size()),
              CLH5Decomp::kDestinationTooSmall);
}

TEST(LH5Decomp, CorruptStreamsNeverWritePastTheLength) {
    const auto data = randomBytes(3000, 9, 30);
    const auto packed = lh5Encode(data);
    std::mt19937 rng(10);
    int refused = 0;
    for (int trial = 0; trial < 300; trial++) {
        auto damaged = packed;
        // Offsets start at 4 to leave the length bytes alone, so each trial still announces 3000
        // bytes.
        for (int k = 0; k < 3; k++)
            damaged[4 + rng() % (damaged.size() - 4)] ^= std::uint8_t(1u << (rng() % 8));
        std::vector<std::uint8_t> out;
        if (decodeChecked(damaged, &out) != CLH5Decomp::kOk)
            refused++;
    }
    // Some damaged streams may still decode to wrong bytes with kOk, so just one refusal is
    // required; the guard check in decodeChecked is what each trial must pass.
    EXPECT_GT(refused, 0);
}

// After the length, 0x00 0x01 announces one code, and the top five bits of 0xF8 are 11111, which
// is 31.
TEST(LH5Decomp, RefusesABlockHeaderWithTooManyLengths) {
    // n of the code-length code is 31, more than its 19 symbols.
    const std::vector<std::uint8_t> packed = {0, 0, 0, 10, 0x00, 0x01, 0xF8, 0, 0, 0, 0};
    std::vector<std::uint8_t> out;
    EXPECT_EQ(decodeChecked(packed, &out), CLH5Decomp::kCorrupt);
}

// Bulk blocks as bytes: building, cutting an entry into blocks, and taking
// them back one by one.

#include "BulkTestCodec.h"

#include "console/link/BulkBlocks.h"
#include "tests/support/sysex/ConsoleSysex.h"

#include <gtest/gtest.h>
#include <numeric>

using bulk_test::RunLengthCodec;
using console_sysex::operator+;

namespace {

// Neighbouring bytes differ by 37, or by 38 where i reaches a multiple of 32, so no two in a row
// are equal and run-length coding gains nothing. Equal arguments give equal bytes, which lets a
// test call it again for the expected data.
SysexBytes record(std::size_t n, std::uint8_t seed = 1) {
    SysexBytes out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = std::uint8_t(seed + i * 37 + (i >> 5)); // every bit 7 value appears
    return out;
}

// The block as the memory API's dispatch hands it on: from the count's high byte.
ByteView dispatched(const SysexBytes& message) {
    // In the first example below this drops F0 7D 00 3E and leaves 00 09 0F 4D and the rest, with
    // the checksum and F7 still at the end.
    return ByteView(message).subspan(4);
}

} // namespace

TEST(BulkBlocks, TheBlockExampleByteForByte) {
    const SysexBytes payload{0x01, 0x02};
    // The count 00 09 covers the nine bytes from 0F to 02. They add up to 0x62, and the checksum
    // 1E brings that to 0x80. The 00 before 01 02 is the group byte that holds the top bits of up
    // to seven data bytes.
    EXPECT_EQ(buildBulkBlock(0, 'M', 3, 1, 0, payload),
              console_sysex::hex("F0 7D 00 3E 00 09 0F 4D 00 03 00 00 00 01 02 1E F7"));
    EXPECT_EQ(buildBulkRequest(0, 'M', 3), console_sysex::hex("F0 7D 20 3E 0F 4D 00 03 F7"));
    // Entry numbers travel as two 7-bit halves: 130 is 1 * 128 + 2, hence 01 02.
    EXPECT_EQ(buildBulkRequest(9, 'M', 130), console_sysex::hex("F0 7D 21 3E 0F 4D 01 02 F7"));
}

TEST(BulkBlocks, BlockCountsAtTheirEdges) {
    // A block carries at most 3,556 bytes and an entry at most 127 blocks, so 451,612 bytes are
    // the most that fit; one more gives -1 and not a larger count.
    const struct {
        std::size_t length;
        int blocks;
    } cases[] = {
        {0, 0}, {1, 1}, {3556, 1}, {3557, 2}, {127 * 3556, 127}, {127 * 3556 + 1, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bulkBlockCount(c.length), c.blocks) << c.length;

    // Starts at 1 so that the 0 checked next must have been written by the call.
    long result = 1;
    const auto two = buildEntryBlocks(0, 'Q', 5, record(3557), nullptr, &result);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(two.size(), 2u);
    // 3,556 bytes are 508 groups of seven, so 508 group bytes make 4,064, and 14 bytes of framing
    // make 4,078.
    EXPECT_EQ(two[0].size(), 4078u); // 3,556 bytes pack to exactly 4,064
    BulkBlockView second;
    ASSERT_EQ(readBulkBlock(dispatched(two[1]), &second), 0);
    EXPECT_EQ(second.index, 1);
    EXPECT_EQ(second.blocksMinus1, 1);
    EXPECT_EQ(second.packed.size(), 2u); // one byte behind its group byte

    EXPECT_TRUE(buildEntryBlocks(0, 'Q', 5, record(127 * 3556 + 1), nullptr, &result).empty());
    EXPECT_EQ(result, kBulkTooManyBlocks);
    EXPECT_EQ(buildEntryBlocks(0, 'Q', 5, record(127 * 3556), nullptr, &result).size(), 127u);
    // A success overwrites the error left by the call before.
    EXPECT_EQ(result, 0);
}

TEST(BulkBlocks, FieldsThatDoNotFitBuildNothing) {
    const SysexBytes one{1};
    // 0x4000 is the first number that two 7-bit bytes cannot hold. The other cases pass a block
    // count of 0 or 128, an index equal to the count, a letter with bit 7 set and a negative
    // entry.
    EXPECT_TRUE(buildBulkBlock(0, 'M', 0x4000, 1, 0, one).empty());
    EXPECT_TRUE(buildBulkBlock(0, 'M', 1, 0, 0, one).empty());
    EXPECT_TRUE(buildBulkBlock(0, 'M', 1, 128, 0, one).empty());
    EXPECT_TRUE(buildBulkBlock(0, 'M', 1, 2, 2, one).empty());
    EXPECT_TRUE(buildBulkBlock(0, char(0x80), 1, 1, 0, one).empty());
    EXPECT_TRUE(buildBulkRequest(0, 'M', -1).empty());
}

TEST(BulkBlocks, CompressionKeepsShortAndIncompressibleBlocksRaw) {
    RunLengthCodec codec;
    const SysexBytes zeros64(64, 0);
    EXPECT_EQ(bulkBlockPayload(zeros64, &codec), SysexBytes(1, 0) + zeros64); // 64 bytes: raw, flag 0
    // Up to 64 bytes the codec is not even tried.
    EXPECT_EQ(codec.compressions, 0);

    const SysexBytes zeros65(65, 0);
    // Flag 1, then the codec's own bytes, in which 0x41 is the run of 65.
    EXPECT_EQ(bulkBlockPayload(zeros65, &codec), console_sysex::hex("01 FF 00 41"));

    const SysexBytes mixed = record(200); // no runs: the codec's form is no shorter
    const SysexBytes payload = bulkBlockPayload(mixed, &codec);
    ASSERT_EQ(payload.size(), 201u);
    EXPECT_EQ(payload[0], kBulkFlagRaw);

    // Without a codec there is no flag byte at all, so both ends must agree on whether one is in
    // use: a reader with a codec would take the first data byte for the flag.
    EXPECT_EQ(bulkBlockPayload(mixed, nullptr), mixed);
    // The largest block is a full raw one behind its flag.
    const auto full = buildBulkBlock(0, 'M', 1, 1, 0, bulkBlockPayload(record(3556), &codec));
    // The flag makes 3,557 bytes, which need 509 group bytes; with 14 bytes of framing that is
    // 4,080.
    EXPECT_EQ(full.size(), kBulkLargestMessage);
    EXPECT_EQ(full.size(), 4080u);
}

TEST(BulkBlocks, AnEntryComesBackWholeWithAndWithoutCompression) {
    RunLengthCodec codec;
    // 7,812 bytes make three blocks, and the filled stretch lies wholly in the first, so
    // compressed and raw blocks meet in one entry.
    SysexBytes data = record(3556 * 2 + 700);
    std::fill(data.begin() + 100, data.begin() + 3000, 0x55); // a block worth compressing
    for (BulkCodec* c : {static_cast<BulkCodec*>(nullptr), static_cast<BulkCodec*>(&codec)}) {
        long result = 0;
        const auto blocks = buildEntryBlocks(3, 'Y', 70, data, c, &result);
        ASSERT_EQ(blocks.size(), 3u);
        // The limit equals the entry's exact size, so it is inclusive.
        BulkEntryAssembler in('Y', 70, data.size(), c);
        EXPECT_EQ(in.take(dispatched(blocks[0])), BulkEntryAssembler::Outcome::Accepted);
        EXPECT_EQ(in.take(dispatched(blocks[1])), BulkEntryAssembler::Outcome::Accepted);
        EXPECT_EQ(in.take(dispatched(blocks[2])), BulkEntryAssembler::Outcome::Complete);
        EXPECT_EQ(in.code(), 0);
        EXPECT_EQ(in.data(), data);
        EXPECT_EQ(in.blocksReceived(), 3);
    }
    // Raw fallback alone would also bring the data back, so this proves that the codec took part.
    EXPECT_GT(codec.compressions, 0);
}

TEST(BulkBlocks, OtherEntriesAndBlocksOutOfOrderAreIgnored) {
    const auto blocks = buildEntryBlocks(0, 'Y', 70, record(5000), nullptr, nullptr);
    const auto other = buildEntryBlocks(0, 'Y', 71, record(5000), nullptr, nullptr);
    const auto otherType = buildEntryBlocks(0, 'Q', 70, record(5000), nullptr, nullptr);
    BulkEntryAssembler in('Y', 70, 5000, nullptr);
    using O = BulkEntryAssembler::Outcome;
    // Ignored leaves the transfer open and untouched: block 0 is still accepted afterwards, and
    // its repeat is not appended twice.
    EXPECT_EQ(in.take(dispatched(blocks[1])), O::Ignored); // out of order
    EXPECT_EQ(in.take(dispatched(other[0])), O::Ignored);
    EXPECT_EQ(in.take(dispatched(otherType[0])), O::Ignored);
    EXPECT_EQ(in.take(dispatched(blocks[0])), O::Accepted);
    EXPECT_EQ(in.take(dispatched(blocks[0])), O::Ignored); // again
    EXPECT_EQ(in.take(dispatched(blocks[1])), O::Complete);
    EXPECT_EQ(in.data(), record(5000));
}

TEST(BulkBlocks, BadBlocksEndTheTransferWithTheirCodeAndHandNothingOut) {
    using O = BulkEntryAssembler::Outcome;
    const SysexBytes data = record(5000);
    const auto blocks = buildEntryBlocks(0, 'Y', 70, data, nullptr, nullptr);

    // Block 0 is always good, so the failure comes from the second block, and the empty data shows
    // that the bytes already taken are withheld too.
    const auto failsWith = [&](SysexBytes second, long code, std::size_t maxBytes = 5000) {
        BulkEntryAssembler in('Y', 70, maxBytes, nullptr);
        EXPECT_EQ(in.take(dispatched(blocks[0])), O::Accepted);
        EXPECT_EQ(in.take(dispatched(second)), O::Failed);
        EXPECT_EQ(in.code(), code);
        EXPECT_TRUE(in.data().empty());
        EXPECT_EQ(in.take(dispatched(blocks[1])), O::Ignored); // over for good
    };
    SysexBytes badSum = blocks[1];
    // The checksum sits just before the closing F7.
    badSum[badSum.size() - 2] ^= 0x01;
    failsWith(badSum, kBulkBadChecksum);

    SysexBytes cut = blocks[1];
    cut.erase(cut.end() - 3); // a packed byte gone: the count no longer fits
    failsWith(cut, kBulkMalformed);

    SysexBytes noModel = blocks[1];
    // Index 6 is the 0F after the count. The change upsets the checksum as well, yet the code is
    // kBulkMalformed, so this byte is judged before the sum.
    noModel[6] = 0x0E;
    failsWith(noModel, kBulkMalformed);

    // A second block that claims three blocks where the first said two.
    const SysexBytes lying = buildBulkBlock(0, 'Y', 70, 3, 1, SysexBytes(10, 1));
    failsWith(lying, kBulkMalformed);

    // Beyond the row's record size.
    failsWith(blocks[1], kBulkMalformed, 4000);

    // A raw block above 3,556 bytes.
    const SysexBytes tooBig = buildBulkBlock(0, 'Y', 70, 2, 1, record(3557));
    // The limit is raised far above the 7,113 bytes of both blocks, so only the size of the single
    // block can be the cause.
    failsWith(tooBig, kBulkMalformed, 100000);

    // Already in the dispatched form, starting at the count, so it is passed without dispatched().
    SysexBytes tiny{0x00, 0x09, 0x0F, 0x59, 0x00, 0xF7};
    BulkEntryAssembler in('Y', 70, 5000, nullptr);
    EXPECT_EQ(in.take(tiny), O::Failed);
    EXPECT_EQ(in.code(), kBulkTooShort);
}

TEST(BulkBlocks, CompressedBlocksThatDoNotExpandFailWith23) {
    using O = BulkEntryAssembler::Outcome;
    RunLengthCodec codec;
    const SysexBytes zeros(500, 0);
    const auto blocks = buildEntryBlocks(0, 'M', 1, zeros, &codec, nullptr);
    ASSERT_EQ(blocks.size(), 1u);

    // Set only after the block is built, so the block itself is sound and only its expansion
    // fails. That shares its code with a wrong checksum.
    codec.failDecompress = true;
    BulkEntryAssembler failing('M', 1, 500, &codec);
    EXPECT_EQ(failing.take(dispatched(blocks[0])), O::Failed);
    EXPECT_EQ(failing.code(), kBulkBadChecksum);

    codec.failDecompress = false;
    // A flag byte that is neither 0 nor 1.
    const auto strange = buildBulkBlock(0, 'M', 1, 1, 0, console_sysex::hex("02 00 00"));
    BulkEntryAssembler flagged('M', 1, 500, &codec);
    EXPECT_EQ(flagged.take(dispatched(strange)), O::Failed);
    EXPECT_EQ(flagged.code(), kBulkBadChecksum);

    // A block that expands past 3,556 bytes.
    const auto bomb = buildBulkBlock(0, 'M', 1, 1, 0, console_sysex::hex("01") + SysexBytes(60, 0xFF));
    // Read as runs like the FF 00 41 above, 60 bytes of FF are 20 runs of 255, or 5,100 bytes:
    // over the block's 3,556 but well under this entry limit.
    BulkEntryAssembler bombed('M', 1, 100000, &codec);
    EXPECT_EQ(bombed.take(dispatched(bomb)), O::Failed);

    // An empty entry.
    const auto empty = buildBulkBlock(0, 'M', 1, 1, 0, SysexBytes{});
    BulkEntryAssembler none('M', 1, 500, nullptr);
    // Complete does not mean that there is data: the caller has to look at code() too.
    EXPECT_EQ(none.take(dispatched(empty)), O::Complete);
    EXPECT_EQ(none.code(), kBulkNoData);
}

// The byte primitives: escaped numbers, 5 x 7-bit values, 14-bit numbers,
// 7-bit packing, names, checksums and the memory-block mapping.
#include "console/link/SysexCodec.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <numeric>

using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

// The pointer type returns void, so it fits writers such as sysexWriteValue that cannot refuse;
// the bool-returning writers are called directly by their tests.
SysexBytes written(void (*write)(SysexBytes&, std::int32_t), std::int32_t v) {
    SysexBytes out;
    write(out, v);
    return out;
}

} // namespace

// Up to 127 a number is one byte. Above that, 0x00 opens an escape and two 7-bit groups carry the
// number minus 127. 300 leaves 173, which is 1 * 128 + 45, hence 0x01 0x2D. The top is 127 * 128 +
// 127 + 127 = 16510.
TEST(SysexNumber, EscapesNumbersAbove127) {
    const struct {
        int number;
        SysexBytes bytes;
    } cases[] = {
        {1, {0x01}},
        {126, {0x7E}},
        {127, {0x7F}},
        {128, {0x00, 0x00, 0x01}},
        {254, {0x00, 0x00, 0x7F}},
        {255, {0x00, 0x01, 0x00}},
        {300, {0x00, 0x01, 0x2D}},
        {16510, {0x00, 0x7F, 0x7F}},
    };
    for (const auto& c : cases) {
        SysexBytes out;
        ASSERT_TRUE(sysexWriteNumber(out, c.number)) << c.number;
        EXPECT_EQ(out, c.bytes) << c.number;
        SysexReader reader(out);
        EXPECT_EQ(reader.readNumber(), c.number);
        // Nothing may be left over: a reader that took too few escape bytes would misread the next
        // field.
        EXPECT_EQ(reader.remaining(), 0u);
    }
}

// Zero has no encoding because 0x00 opens the escape, and 16511 is one past what two 7-bit groups
// can hold. The 0x55 already in the buffer shows that a refusal neither appends to nor clears what
// the caller has built so far.
TEST(SysexNumber, RefusesNumbersThatCannotTravel) {
    for (int n : {0, -1, 16511, INT_MAX}) {
        SysexBytes out{0x55};
        EXPECT_FALSE(sysexWriteNumber(out, n)) << n;
        EXPECT_THAT(out, ElementsAre(0x55)) << n;
    }
    // One bad number writes none of the address.
    SysexBytes out;
    // The bad number sits in the middle on purpose: 5 is valid by itself, yet it must not stay in
    // the buffer when the next number is refused.
    EXPECT_FALSE(sysexWriteAddress(out, 5, 16511, 1));
    EXPECT_TRUE(out.empty());
}

TEST(SysexNumber, ReaderStopsAtTheEndOfAnEscape) {
    // The escape calls for two more bytes and one follows. The result 0 can never be a number that
    // was sent, but failed() is what tells the caller.
    const SysexBytes cut{0x00, 0x01};
    SysexReader reader(cut);
    EXPECT_EQ(reader.readNumber(), 0);
    EXPECT_TRUE(reader.failed());
    EXPECT_EQ(reader.remaining(), 0u);
    // Staying failed: a later read does not resume.
    EXPECT_EQ(reader.byte(), 0);
    EXPECT_TRUE(reader.failed());
}

TEST(SysexReader, RefusesStatusBytesAsData) {
    // The first byte is good data and the second is a status byte, so the read fails halfway and
    // returns 0 instead of a number built from 0x10.
    const SysexBytes bytes{0x10, 0xF7, 0x10};
    SysexReader reader(bytes);
    EXPECT_EQ(reader.read14(), 0);
    EXPECT_TRUE(reader.failed());
}

// Five groups give 35 bits for a 32-bit value, so the first group carries just the top 4 bits;
// that is why -1 starts with 0x0F. 1000 is 7 * 128 + 104, hence 0x07 0x68.
TEST(SysexValue, SendsFiveSevenBitGroups) {
    EXPECT_THAT(written(sysexWriteValue, 1), ElementsAre(0x00, 0x00, 0x00, 0x00, 0x01));
    EXPECT_THAT(written(sysexWriteValue, 1000), ElementsAre(0x00, 0x00, 0x00, 0x07, 0x68));
    EXPECT_THAT(written(sysexWriteValue, -1), ElementsAre(0x0F, 0x7F, 0x7F, 0x7F, 0x7F));
    for (std::int32_t v : {0, 1, -1, 1000, INT_MAX, INT_MIN, 0x12345678}) {
        const SysexBytes bytes = written(sysexWriteValue, v);
        SysexReader reader(bytes);
        EXPECT_EQ(reader.readValue(), v);
    }
}

// Plain 14-bit numbers have no escape and no offset: 300 is 2 * 128 + 44, hence 0x02 0x2C, unlike
// the escaped form of the same number. Zero needs no special treatment here, and 0x3FFF fills both
// bytes.
TEST(Sysex14, TwoBytesHighFirstAndRefusedFrom0x4000) {
    SysexBytes out;
    ASSERT_TRUE(sysexWrite14(out, 300));
    EXPECT_THAT(out, ElementsAre(0x02, 0x2C));
    SysexReader reader(out);
    EXPECT_EQ(sysexRead14(reader), 300);

    for (int v : {0x4000, 0x7FFF, -1}) {
        SysexBytes refused;
        EXPECT_FALSE(sysexWrite14(refused, v)) << v;
        EXPECT_TRUE(refused.empty());
    }
    SysexBytes top;
    EXPECT_TRUE(sysexWrite14(top, 0x3FFF));
    EXPECT_THAT(top, ElementsAre(0x7F, 0x7F));
}

// Each group of up to seven bytes is preceded by a byte holding their top bits, the first data
// byte in bit 6. For 0x81, 0x02, 0xFF bits 6 and 4 are set, giving 0x50. Nine bytes make a full
// group and a group of two, so 9 + 2 = 11 bytes come out.
TEST(SysexPack7, PacksTheExamples) {
    const SysexBytes three{0x81, 0x02, 0xFF};
    SysexBytes packed(8);
    ASSERT_EQ(sysexPack7(three, packed), 4u);
    EXPECT_THAT(SysexBytes(packed.begin(), packed.begin() + 4), ElementsAre(0x50, 0x01, 0x02, 0x7F));

    const SysexBytes nine{0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF, 0x80};
    SysexBytes out(sysexPackedSize(nine.size()));
    ASSERT_EQ(sysexPack7(nine, out), 11u);
    EXPECT_THAT(out, ElementsAre(0x7F, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x60, 0x7F, 0x00));
}

// The packed size is n plus one byte per started group of seven, so 8 bytes need 10. Running n to
// 30 covers full groups and each length of partial group.
TEST(SysexPack7, SizesAndRoundTrip) {
    EXPECT_EQ(sysexPackedSize(0), 0u);
    EXPECT_EQ(sysexPackedSize(7), 8u);
    EXPECT_EQ(sysexPackedSize(8), 10u);
    for (std::size_t n = 0; n <= 30; ++n) {
        SysexBytes data(n);
        // The pattern mixes bytes with and without bit 7, starting 0x80, 0x25, 0x4A, 0xEF, so a
        // wrong bit order in the top-bits byte shows up.
        for (std::size_t i = 0; i < n; ++i)
            data[i] = std::uint8_t(i * 37 + 0x80 * (i % 3 == 0));
        SysexBytes packed(sysexPackedSize(n));
        ASSERT_EQ(sysexPack7(data, packed), packed.size()) << n;
        for (std::uint8_t b : packed)
            ASSERT_LT(b, 0x80) << n;
        EXPECT_EQ(sysexUnpackedSize(packed.size()), n);
        SysexBytes unpacked(n);
        EXPECT_EQ(sysexUnpack7(packed, unpacked), n);
        EXPECT_EQ(unpacked, data) << n;
        // In place gives the same.
        EXPECT_EQ(sysexUnpack7(std::span<std::uint8_t>(packed)), n);
        // Unpacking in place works because output stays behind input: each group gives up one
        // byte. Just the first n bytes are the result; the rest of the buffer is left over.
        EXPECT_EQ(SysexBytes(packed.begin(), packed.begin() + std::ptrdiff_t(n)), data) << n;
    }
}

// Seven bytes need eight when packed, and a destination one byte short must stay untouched. A
// return of 0 also belongs to empty input, so a caller has to tell the two apart by the input
// size.
TEST(SysexPack7, RefusesATooSmallDestination) {
    const SysexBytes data(7, 0xAA);
    SysexBytes small(7, 0x11);
    EXPECT_EQ(sysexPack7(data, small), 0u);
    EXPECT_THAT(small, ElementsAreArray(SysexBytes(7, 0x11)));
    SysexBytes packed(8);
    ASSERT_EQ(sysexPack7(data, packed), 8u);
    SysexBytes out(6);
    EXPECT_EQ(sysexUnpack7(packed, out), 0u);
}

// The field is exactly width bytes: longer text is cut and shorter text filled with spaces. A NUL
// ends the text, so "AB\0CD" becomes AB and two spaces; its explicit length of 5 keeps the literal
// from ending there already. Bit 7 is cleared, not refused, so 0xC1 becomes 0x41.
TEST(SysexName, PadsCutsAndClearsBitSeven) {
    const struct {
        std::string_view text;
        int width;
        SysexBytes bytes;
    } cases[] = {
        {"ABC", 8, {0x41, 0x42, 0x43, 0x20, 0x20, 0x20, 0x20, 0x20}},
        {"ABCDEFGHIJ", 4, {0x41, 0x42, 0x43, 0x44}},
        {"\xC1\xFF", 2, {0x41, 0x7F}},
        {std::string_view("AB\0CD", 5), 4, {0x41, 0x42, 0x20, 0x20}},
        {"", 2, {0x20, 0x20}},
    };
    for (const auto& c : cases) {
        SysexBytes out;
        sysexWriteName(out, c.text, c.width);
        EXPECT_EQ(out, c.bytes) << c.text;
    }
}

// The bytes add up to 194, which is 66 modulo 128, and 128 - 66 = 62 = 0x3E. An empty message
// gives 0, not 128, which would not fit in a data byte.
TEST(SysexChecksum, BytesAndChecksumSumToZeroModulo128) {
    EXPECT_EQ(sysexChecksum({}), 0);
    const SysexBytes bytes{0x01, 0x02, 0x7F, 0x40};
    const std::uint8_t sum = sysexChecksum(bytes);
    EXPECT_EQ(sum, 0x3E);
    EXPECT_EQ((std::accumulate(bytes.begin(), bytes.end(), 0) + sum) % 128, 0);
}

// The high nibble is the kind and the device number is masked with 7, so 9 becomes 1, 0x80 becomes
// 0 and -1 becomes 7. Without the mask, a large device number would spill into the kind.
TEST(SysexDevice, OnlyTheLowThreeBitsReachTheSubStatus) {
    EXPECT_EQ(sysexSubStatus(SysexKind::Change, 0), 0x10);
    EXPECT_EQ(sysexSubStatus(SysexKind::Request, 2), 0x32);
    EXPECT_EQ(sysexSubStatus(SysexKind::Change, 9), 0x11);
    EXPECT_EQ(sysexSubStatus(SysexKind::Bulk, 0x80), 0x00);
    EXPECT_EQ(sysexSubStatus(SysexKind::Request, -1), 0x37);
}

// The blocks cover 0 to 399 without gaps, but their bytes do not rise with the module number:
// 0x06, 0x07 and 0x08 come between 0x01 and 0x03. Each row is checked in both directions, for
// example 271 - 146 = 125 in block 0x03.
TEST(MemoryBlocks, EveryBlockBoundary) {
    const struct {
        int global;
        std::uint8_t byte;
        int module;
    } cases[] = {
        {0, 0x01, 0},     {124, 0x01, 124}, {125, 0x06, 0},   {132, 0x06, 7}, {133, 0x07, 0},
        {142, 0x07, 9},   {143, 0x08, 0},   {145, 0x08, 2},   {146, 0x03, 0}, {271, 0x03, 125},
        {278, 0x03, 132}, {279, 0x04, 0},   {399, 0x04, 120},
    };
    for (const auto& c : cases) {
        WireModule wire;
        ASSERT_TRUE(wireModuleOf(c.global, wire)) << c.global;
        EXPECT_EQ(wire.blockByte, c.byte) << c.global;
        EXPECT_EQ(wire.module, c.module) << c.global;
        EXPECT_EQ(globalModuleOfWire(c.byte, c.module), c.global);
    }
    // From 400 on a module has no wire address. A refusal leaves the caller's struct as it was.
    for (int unsent : {400, 401, -1, 402}) {
        WireModule wire{0x55, 77};
        EXPECT_FALSE(wireModuleOf(unsent, wire)) << unsent;
        EXPECT_EQ(wire.blockByte, 0x55);
    }
}

// Module numbers count from the start of their block, so each needs checking against that block's
// length. Otherwise 0x06 with module 8 would land on 125 + 8 = 133, the first module of block
// 0x07.
TEST(MemoryBlocks, ReceivedAddressesStayInsideTheirBlock) {
    const struct {
        std::uint8_t byte;
        int module;
        int global;
    } cases[] = {
        {0x01, 125, -1}, // one past the scene block
        {0x06, 8, -1},
        {0x07, 10, -1},
        {0x08, 3, -1},
        {0x03, 133, -1},
        {0x04, 121, -1}, // would be 400
        {0x04, 122, -1}, // would be 401
        {0x02, 0, -1},
        {0x00, 0, -1},
        {0x09, 0, -1},
        {0x01, -1, -1},
        // 0x05 addresses global modules directly, but only those that travel.
        {0x05, 0, 0},
        {0x05, 300, 300},
        {0x05, 399, 399},
        {0x05, 400, -1},
        {0x05, 401, -1},
    };
    // The cast makes the message print the block byte as a number, not as a character.
    for (const auto& c : cases)
        EXPECT_EQ(globalModuleOfWire(c.byte, c.module), c.global) << int(c.byte) << "/" << c.module;
}

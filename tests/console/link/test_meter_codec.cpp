// Meter data: slots, single-kind messages, clip flags and the all-meters
// message.
#include "console/link/MeterCodec.h"

#include "tests/support/sysex/ConsoleSysex.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace console_sysex;

namespace {

// n value pairs (0, 1), (0, 2), ...
SysexBytes valuePairs(int n) {
    SysexBytes out;
    for (int i = 0; i < n; ++i) {
        out.push_back(std::uint8_t(i >> 7));
        // Masking with 0x7F keeps the byte in the seven bits a SysEx data byte may use, since a
        // set top bit would mark it as a status byte.
        out.push_back(std::uint8_t((i + 1) & 0x7F));
    }
    return out;
}

// Keys the decoded values by slot as (high, low). A slot that occurs twice overwrites itself, so a
// map smaller than data.count reveals a duplicate.
std::map<int, std::pair<int, int>> bySlot(const MeterData& data) {
    std::map<int, std::pair<int, int>> levels;
    for (int i = 0; i < data.count; ++i)
        levels[data.values[std::size_t(i)].slot] = {data.values[std::size_t(i)].high,
                                                    data.values[std::size_t(i)].low};
    return levels;
}

} // namespace

TEST(MeterSlots, KindsCoverEighteenHundredFortySlots) {
    int next = 0;
    for (int kind = 0; kind < kMeterKindCount; ++kind) {
        // The running sum of channels times points must equal the next kind's firstSlot, which
        // rules out gaps and overlaps between kinds.
        EXPECT_EQ(gMeterKinds[std::size_t(kind)].firstSlot, next) << kind;
        next += gMeterKinds[std::size_t(kind)].channels * gMeterKinds[std::size_t(kind)].points;
    }
    EXPECT_EQ(next, kMeterSlotCount);
    EXPECT_EQ(meterSlot(0, 0, 0), 0);
    // Within a kind the channel runs fastest: kind 1 starts at 1024 and has 24 channels per point,
    // so point 2, channel 3 is slot 1075.
    EXPECT_EQ(meterSlot(1, 2, 3), 1024 + 2 * 24 + 3);
    EXPECT_EQ(meterSlot(14, 4, 23), 1839);
    // A point, channel or kind one past its range gives -1, not a slot that belongs to a
    // neighbour.
    EXPECT_EQ(meterSlot(14, 5, 0), -1);
    EXPECT_EQ(meterSlot(0, 0, 64), -1);
    EXPECT_EQ(meterSlot(15, 0, 0), -1);
    // Points 0 to 6 have 64 live channels and later ones 56. The slot numbering still reserves 64
    // per point, so some input slots stay without a meter.
    EXPECT_EQ(meterPointChannels(0, 6), 64);
    EXPECT_EQ(meterPointChannels(0, 7), 56);
}

TEST(MeterDecoder, InputMetersTravelInBlocksOf24) {
    MeterData data;
    // Point 8 exists on 56 channels: code 48 carries channels 48 to 55.
    ASSERT_EQ(decodeMeterData(bodyOf(meterData(0, 0, 8, 48, valuePairs(8))), data), SysexError::None);
    ASSERT_EQ(data.count, 8);
    EXPECT_EQ(data.values[0].slot, meterSlot(0, 8, 48));
    EXPECT_EQ(data.values[7].slot, meterSlot(0, 8, 55));
    EXPECT_EQ(decodeMeterData(bodyOf(meterData(0, 0, 8, 48, valuePairs(16))), data), SysexError::TooLong);
    // The same data object held eight values from the decode before, so zero shows that a refused
    // message also clears the earlier result.
    EXPECT_EQ(data.count, 0);
    // Point 2 exists on 64: code 48 carries 16 values.
    ASSERT_EQ(decodeMeterData(bodyOf(meterData(0, 0, 2, 48, valuePairs(16))), data), SysexError::None);
    EXPECT_EQ(data.count, 16);
    // The length must match exactly: from code 48, point 2 has 64 - 48 = 16 channels left, so
    // eight pairs are too few.
    EXPECT_EQ(decodeMeterData(bodyOf(meterData(0, 0, 2, 48, valuePairs(8))), data), SysexError::TooShort);
    ASSERT_EQ(decodeMeterData(bodyOf(meterData(0, 0, 0, 0, valuePairs(24))), data), SysexError::None);
    EXPECT_EQ(data.count, 24);
}

TEST(MeterDecoder, ChannelCodesBeyondTheKindAreRefused) {
    MeterData data;
    // The pairs field is the number of value pairs sent. Several rows send none and still expect
    // an index or channel code error, so those checks come before the length is judged.
    const struct {
        int kind;
        int point;
        int code;
        int pairs;
        SysexError error;
    } cases[] = {
        {0, 8, 72, 0, SysexError::BadChannelCode}, // would give a negative length
        {0, 0, 96, 0, SysexError::BadChannelCode}, {0, 0, 65, 0, SysexError::BadChannelCode},
        {3, 0, 4, 4, SysexError::BadChannelCode},  {1, 12, 0, 24, SysexError::BadIndex},
        {15, 0, 0, 0, SysexError::BadIndex},       {125, 0, 0, 0, SysexError::BadIndex},
        {3, 0, 0, 3, SysexError::TooShort},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodeMeterData(bodyOf(meterData(0, c.kind, c.point, c.code, valuePairs(c.pairs))), data),
                  c.error)
            << c.kind << "/" << c.point << "/" << c.code;
        EXPECT_EQ(data.count, 0);
    }
}

TEST(MeterDecoder, WideStridesStopAtTheEndOfTheValues) {
    MeterData data;
    // Stereo meters with code 125: 16 bytes apart, but only 8 bytes of values.
    ASSERT_EQ(decodeMeterData(bodyOf(meterData(0, 3, 0, 125, valuePairs(4))), data), SysexError::None);
    // Running out of values ends a wide stride without an error. With 16 bytes between values,
    // only the one at offset 0 fits in the 8 bytes.
    ASSERT_EQ(data.count, 1);
    EXPECT_EQ(data.values[0].slot, meterSlot(3, 0, 0));
    ASSERT_EQ(decodeMeterData(bodyOf(meterData(0, 3, 0, 126, valuePairs(4))), data), SysexError::None);
    EXPECT_EQ(data.count, 2);
}

TEST(MeterDecoder, AllPointsInterleavePerChannel) {
    MeterData data;
    // Mix meters, every point: the values end after the first two channels.
    ASSERT_EQ(decodeMeterData(bodyOf(meterData(0, 1, kMeterPointAll, 127, valuePairs(24))), data),
              SysexError::None);
    // Kind 1 has 12 points, so value i belongs to channel i / 12 and point i % 12. Value 1 is
    // point 1 of channel 0, and value 12 is point 0 of channel 1.
    ASSERT_EQ(data.count, 24);
    EXPECT_EQ(data.values[1].slot, meterSlot(1, 1, 0));
    EXPECT_EQ(data.values[12].slot, meterSlot(1, 0, 1));
}

TEST(MeterDecoder, ClipFlagsSetTheirChannels) {
    MeterData data;
    // Point 2: bits 0 and 23 set (28 bits, first byte highest).
    const SysexBytes flags{0x04, 0x00, 0x00, 0x01};
    ASSERT_EQ(decodeMeterData(bodyOf(meterData(0, 14, 2, 0, flags)), data), SysexError::None);
    // Clear flags are stored as well as set ones, giving 24 values and not two, so a channel that
    // no longer clips goes back to zero.
    ASSERT_EQ(data.count, 24);
    const auto levels = bySlot(data);
    // A set flag becomes the pair (0x1F, 0x7F), which is 31 * 128 + 127 = 4095. Bit 23 comes from
    // 0x04 in the first byte: bit 2 plus the 21 bits below that byte.
    EXPECT_EQ(levels.at(meterSlot(14, 2, 0)), std::make_pair(0x1F, 0x7F));
    EXPECT_EQ(levels.at(meterSlot(14, 2, 23)), std::make_pair(0x1F, 0x7F));
    EXPECT_EQ(levels.at(meterSlot(14, 2, 1)), std::make_pair(0, 0));
    EXPECT_EQ(decodeMeterData(bodyOf(meterData(0, 14, kMeterPointAll, 0, SysexBytes(20, 0))), data),
              SysexError::None);
    // Five points of four flag bytes make the 20 bytes sent, and each point expands to 24
    // channels: 5 * 24 = 120.
    EXPECT_EQ(data.count, 120);
    EXPECT_EQ(decodeMeterData(bodyOf(meterData(0, 14, 2, 0, SysexBytes(8, 0))), data), SysexError::TooLong);
}

TEST(MeterDecoder, AllMetersLayoutFillsTheMessage) {
    std::size_t bytes = 0;
    for (const MeterSegment& s : gAllMetersLayout)
        bytes += s.kind == 14 ? 20u : 2u * s.count;
    // Kind, point, channel code and F7 around the values; F7 at 3,300 from the maker byte.
    EXPECT_EQ(bytes + 5, kAllMetersLength);
    // The maker byte is at index 1, after F0, so an offset of 3,300 from it is index 3301 and the
    // whole message has 3,302 bytes.
    EXPECT_EQ(allMeters(0).size(), 3302u);
    EXPECT_EQ(allMeters(0)[3301], kSysexEnd);
}

TEST(MeterDecoder, AllMetersFillsTheSlots) {
    MeterData data;
    const SysexBytes message = allMeters(0);
    ASSERT_EQ(decodeMeterData(bodyOf(message), data), SysexError::None);
    const auto levels = bySlot(data);
    // Every slot once; kinds 6 to 8 are not in it.
    EXPECT_EQ(std::size_t(data.count), levels.size());
    int expected = 0;
    for (int kind = 0; kind < kMeterKindCount; ++kind) {
        if (kind >= 6 && kind <= 8)
            continue;
        // Counts live channels per point, not the reserved width, so the expected total comes from
        // the kind table and does not depend on the layout being tested.
        for (int p = 0; p < gMeterKinds[std::size_t(kind)].points; ++p)
            expected += kind == 14 ? 24 : meterPointChannels(kind, p);
    }
    EXPECT_EQ(data.count, expected);
    // The first pair is input point 0 channel 0; pair 64 is point 1 channel 0.
    EXPECT_EQ(levels.at(meterSlot(0, 0, 0)), std::make_pair(0, 0));
    EXPECT_EQ(levels.at(meterSlot(0, 1, 0)), std::make_pair(0, 64));
    // Point 7 has 56 channels: point 8 starts 56 pairs later.
    const int point8 = 7 * 64 + 56;
    EXPECT_EQ(levels.at(meterSlot(0, 8, 0)), std::make_pair(point8 >> 7, point8 & 0x7F));
    EXPECT_EQ(levels.count(meterSlot(0, 7, 56)), 0u);
    EXPECT_EQ(levels.count(meterSlot(6, 0, 0)), 0u);
    // Effect meters: points 0 and 1 interleave by unit, pair 2k and 2k + 1.
    const int effects = 952 + 288 + 96 + 48 + 4 + 12 + 2 + 2 + 40 + 32;
    // The terms of effects are the pair counts of the kinds sent earlier and add up to 1476. Unit
    // 1 of point 0 is therefore pair 1478, or (11, 70), and point 1 follows at (11, 71).
    EXPECT_EQ(levels.at(meterSlot(13, 0, 1)), std::make_pair((effects + 2) >> 7, (effects + 2) & 0x7F));
    EXPECT_EQ(levels.at(meterSlot(13, 1, 1)), std::make_pair((effects + 3) >> 7, (effects + 3) & 0x7F));
    // Points 4 to 11 interleave eight to a unit.
    EXPECT_EQ(levels.at(meterSlot(13, 11, 1)),
              std::make_pair((effects + 32 + 15) >> 7, (effects + 32 + 15) & 0x7F));
}

TEST(MeterDecoder, AllMetersMustEndAtItsPlace) {
    MeterData data;
    SysexBytes message = allMeters(0);
    // The extra byte goes in before F7, so the message is still properly closed and only its
    // length is wrong.
    message.insert(message.end() - 1, 0x00);
    EXPECT_EQ(decodeMeterData(bodyOf(message), data), SysexError::TooLong);
    // Removes the added byte and one genuine value byte, which leaves the message one byte short
    // of its fixed length.
    message.erase(message.end() - 3, message.end() - 1);
    EXPECT_EQ(decodeMeterData(bodyOf(message), data), SysexError::TooShort);
    EXPECT_EQ(data.count, 0);
}

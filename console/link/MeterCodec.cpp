/*
 * Turns the body of a console meter message into (slot, value) pairs, and builds the table of
 * level codes that meter scales are drawn from. decodeMeterData checks the header and the exact
 * length before it reads any value, then hands the data to one reader for two-byte values or
 * another for packed clip flags. The all-meters message runs the same readers once for each layout
 * segment, moving a byte offset along. Both readers number their values through meterSlot, so
 * gMeterKinds fixes the slot numbering. The scale table is separate and is built once, on first
 * use.
 */
#include "console/link/MeterCodec.h"

#include <algorithm>
#include <initializer_list>

// clang-format off
const std::array<MeterKindDesc, kMeterKindCount> gMeterKinds{{
    {64, 16, 0},    // 0 kMeterInputRaw
    {24, 12, 1024}, // 1 kMeterMixRaw
    {8, 12, 1312},  // 2 kMeterMatrixRaw
    {4, 12, 1408},  // 3 kMeterStereoRaw
    {2, 2, 1456},   // 4 kMeterCueRaw
    {3, 3, 1460},   // 5 kMeterMonitorRaw
    {2, 2, 1469},   // 6 kMeterA2TrInRaw
    {3, 2, 1473},   // 7 kMeterD2TrInRaw
    {3, 2, 1479},   // 8 kMeterD2TrOutRaw
    {1, 2, 1485},   // 9 kMeterOscRaw
    {1, 2, 1487},   // 10 kMeterTBRaw
    {20, 2, 1489},  // 11 kMeterGEQRaw
    {31, 1, 1529},  // 12 kMeterGEQSpeAnaRaw
    {8, 20, 1560},  // 13 kMeterEffectRaw
    {24, 5, 1720},  // 14 kMeterSigmaClip
}};

namespace {
constexpr std::uint8_t kAll = kMeterPointAll;
}

// The effect values of a kind are interleaved by unit: codes 126 and 125 step
// over the points that follow in the same segment run.
const std::array<MeterSegment, 85> gAllMetersLayout{{
    {0, 0, 127, 64}, {0, 1, 127, 64}, {0, 2, 127, 64}, {0, 3, 127, 64},
    {0, 4, 127, 64}, {0, 5, 127, 64}, {0, 6, 127, 64},
    {0, 7, 127, 56}, {0, 8, 127, 56}, {0, 9, 127, 56}, {0, 10, 127, 56}, {0, 11, 127, 56},
    {0, 12, 127, 56}, {0, 13, 127, 56}, {0, 14, 127, 56}, {0, 15, 127, 56},
    {1, 0, 127, 24}, {1, 1, 127, 24}, {1, 2, 127, 24}, {1, 3, 127, 24}, {1, 4, 127, 24}, {1, 5, 127, 24},
    {1, 6, 127, 24}, {1, 7, 127, 24}, {1, 8, 127, 24}, {1, 9, 127, 24}, {1, 10, 127, 24}, {1, 11, 127, 24},
    {2, 0, 127, 8}, {2, 1, 127, 8}, {2, 2, 127, 8}, {2, 3, 127, 8}, {2, 4, 127, 8}, {2, 5, 127, 8},
    {2, 6, 127, 8}, {2, 7, 127, 8}, {2, 8, 127, 8}, {2, 9, 127, 8}, {2, 10, 127, 8}, {2, 11, 127, 8},
    {3, 0, 127, 4}, {3, 1, 127, 4}, {3, 2, 127, 4}, {3, 3, 127, 4}, {3, 4, 127, 4}, {3, 5, 127, 4},
    {3, 6, 127, 4}, {3, 7, 127, 4}, {3, 8, 127, 4}, {3, 9, 127, 4}, {3, 10, 127, 4}, {3, 11, 127, 4},
    {4, 0, 127, 2}, {4, 1, 127, 2},
    {5, 0, 127, 4}, {5, 1, 127, 4}, {5, 2, 127, 4},
    {9, 0, 127, 1}, {9, 1, 127, 1},
    {10, 0, 127, 1}, {10, 1, 127, 1},
    {11, 0, 127, 20}, {11, 1, 127, 20},
    {12, 0, 127, 32},
    {13, 0, 126, 1}, {13, 1, 126, 15}, {13, 2, 126, 1}, {13, 3, 126, 15},
    {13, 4, 125, 1}, {13, 5, 125, 1}, {13, 6, 125, 1}, {13, 7, 125, 1},
    {13, 8, 125, 1}, {13, 9, 125, 1}, {13, 10, 125, 1}, {13, 11, 125, 57},
    {13, 12, 125, 1}, {13, 13, 125, 1}, {13, 14, 125, 1}, {13, 15, 125, 1},
    {13, 16, 125, 1}, {13, 17, 125, 1}, {13, 18, 125, 1}, {13, 19, 125, 57},
    // The clip flags come last: 120 flags, four bytes for each of the five points.
    {14, kAll, 127, 120},
}};
// clang-format on

int meterPointChannels(int kind, int point) {
    // This limits how many channels are read, not the slot numbering: input slots stay 64 apart
    // for each point, so point 8 starts at slot 512 although point 7 has only 56 channels.
    if (kind == 0 && point >= 7)
        return 56;
    return gMeterKinds[std::size_t(kind)].channels;
}

int meterSlot(int kind, int point, int channel) {
    if (kind < 0 || kind >= kMeterKindCount)
        return -1;
    const MeterKindDesc& k = gMeterKinds[std::size_t(kind)];
    if (point < 0 || point >= k.points || channel < 0 || channel >= k.channels)
        return -1;
    // Slots run channel by channel within a point, then point by point. Kind 1, point 10, channel
    // 3 gives 1024 + 10 * 24 + 3 = 1267. The highest slot is kind 14, point 4, channel 23: 1720 +
    // 96 + 23 = 1839, the last one below kMeterSlotCount.
    return k.firstSlot + point * k.channels + channel;
}

namespace {

constexpr int kClipFlagBytes = 4;
constexpr int kClipKind = 14;
constexpr int kInputKind = 0;

struct PointRange {
    int first;
    int last;
};

void add(MeterData& out, int slot, std::uint8_t high, std::uint8_t low) {
    // A value without a slot is dropped, while its bytes are still stepped over by the caller, so
    // the values after it keep their places.
    if (slot < 0 || out.count >= kMeterSlotCount)
        return;
    out.values[std::size_t(out.count++)] = {std::uint16_t(slot), high, low};
}

// For code 125 eight two-byte points of one unit lie side by side, so the next unit's value for
// the same point is 16 bytes on. The eight segments that share such a run move the offset 2 bytes
// each, seven times, and then 114, which covers 8 units * 8 points * 2 = 128 bytes in all.
int strideOf(int channelCode) {
    switch (channelCode) {
    case 126:
        return 4;
    case 125:
        return 16;
    default:
        return 2;
    }
}

// Values of points for channels from the code's first channel on, each
// channel's points together, `stride` bytes apart; stops where data ends.
void takeValues(int kind, PointRange points, int channelCode, ByteView data, std::size_t at, MeterData& out) {
    const int start = channelCode >= 125 ? 0 : channelCode;
    const int stride = strideOf(channelCode);
    // In the all-meters message `data` reaches to the end of the whole message, so this count is
    // what keeps a segment from running into the next one. Input point 7 must stop after 56
    // channels, not 64.
    const int channels = points.first == points.last ? meterPointChannels(kind, points.first)
                                                     : gMeterKinds[std::size_t(kind)].channels;
    for (int ch = start; ch < channels; ++ch)
        for (int p = points.first; p <= points.last; ++p) {
            // Ends a single input block too: code 24 comes with 48 bytes, so channels 24 to 47 are
            // read although the loop would go on to the point's last channel.
            if (at + 2 > data.size())
                return;
            add(out, meterSlot(kind, p, ch), data[at], data[at + 1]);
            at += std::size_t(stride);
        }
}

// Four bytes a point make a 28-bit number whose bit j flags channel j.
void takeClipFlags(PointRange points, ByteView data, std::size_t at, MeterData& out) {
    for (int p = points.first; p <= points.last; ++p) {
        if (at + kClipFlagBytes > data.size())
            return;
        std::uint32_t bits = 0;
        // The first byte is the most significant and each adds seven bits. Bytes 00 00 01 00 make
        // 1 << 7, which flags channel 7; channel 0 is the lowest bit of the fourth byte.
        for (int i = 0; i < kClipFlagBytes; ++i)
            bits = bits << 7 | data[at + std::size_t(i)];
        for (int ch = 0; ch < gMeterKinds[kClipKind].channels; ++ch) {
            const bool clipped = bits >> ch & 1;
            // A flag becomes an ordinary value pair: 0x1F, 0x7F is 31 * 128 + 127 = 4095, full
            // scale, so users of the pairs need no special case for clip meters.
            add(out, meterSlot(kClipKind, p, ch), clipped ? 0x1F : 0x00, clipped ? 0x7F : 0x00);
        }
        at += kClipFlagBytes;
    }
}

PointRange rangeOf(int kind, int point) {
    if (point == kMeterPointAll)
        return {0, gMeterKinds[std::size_t(kind)].points - 1};
    return {point, point};
}

void takeAllMeters(ByteView data, MeterData& out) {
    std::size_t at = 0;
    for (const MeterSegment& s : gAllMetersLayout) {
        const PointRange points = rangeOf(s.kind, s.point);
        if (s.kind == kClipKind) {
            takeClipFlags(points, data, at, out);
            // Clip flags are packed, so the offset moves by four bytes a point, 20 for all five,
            // and not by the segment's count.
            at += std::size_t(points.last - points.first + 1) * kClipFlagBytes;
        } else {
            takeValues(s.kind, points, s.channelCode, data, at, out);
            // The count may exceed the channels read, which skips padding: kind 5 has 3 channels
            // but steps 4 values, and kind 12 has 31 but steps 32.
            at += 2u * s.count;
        }
    }
}

} // namespace

SysexError decodeMeterData(ByteView body, MeterData& out) {
    // Cleared before the first check, so that a refused message never leaves the values of the one
    // before it in a reused buffer.
    out.count = 0;
    // 21, kind, point, channel code, F7 at the least.
    constexpr std::size_t head = 4;
    if (const SysexError e = sysexCheckBody(body, kKindMeter, head + 1); e != SysexError::None)
        return e;
    const int kind = body[1];
    const int point = body[2];
    const int code = body[3];
    const ByteView data = body.subspan(head, body.size() - head - 1);

    // Has to come before the range check below, which would refuse 126 as an unknown kind. The
    // length adds up as 4 header bytes, 3272 bytes of values, 20 of clip flags and the closing F7:
    // 3297.
    if (kind == kMeterKindAll) {
        if (body.size() != kAllMetersLength)
            return body.size() < kAllMetersLength ? SysexError::TooShort : SysexError::TooLong;
        takeAllMeters(data, out);
        return SysexError::None;
    }
    if (kind >= kMeterKindCount)
        return SysexError::BadIndex;
    const MeterKindDesc& k = gMeterKinds[std::size_t(kind)];
    if (point != kMeterPointAll && point >= k.points)
        return SysexError::BadIndex;
    const PointRange points = rangeOf(kind, point);
    const bool everyChannel = code >= 125;
    // Clip messages carry the flags of all channels at once, so their channel code is not checked.
    if (kind != kClipKind && !everyChannel && code >= k.channels)
        return SysexError::BadChannelCode;

    std::size_t expected = 0;
    if (kind == kInputKind) {
        // Input meters travel in blocks of 24 channels; a code that starts
        // no block carries nothing.
        const int channels = meterPointChannels(kind, points.first);
        if (!everyChannel && code % 24 == 0) {
            if (code >= channels)
                return SysexError::BadChannelCode;
            // The last block is shorter: code 48 leaves 64 - 48 = 16 channels, 32 bytes, for
            // points 0 to 6, and 56 - 48 = 8 channels, 16 bytes, for the points from 7 on.
            expected = 2u * std::size_t(std::min(24, channels - code));
        }
    } else if (kind == kClipKind) {
        expected = std::size_t(points.last - points.first + 1) * kClipFlagBytes;
    } else {
        expected = 2u * std::size_t(k.channels);
    }
    // Checked before anything is added to `out`, so a message of the wrong length yields an error
    // and no partial values.
    if (data.size() != expected)
        return data.size() < expected ? SysexError::TooShort : SysexError::TooLong;

    if (kind == kClipKind)
        takeClipFlags(points, data, 0, out);
    else
        takeValues(kind, points, code, data, 0, out);
    return SysexError::None;
}

const std::array<MeterScale, 13> gMeterScales = {{{1, 1088, 99},
                                                  {2, 864, 99},
                                                  {6, 88, 8},
                                                  {11, 828, 13},
                                                  {12, 802, 13},
                                                  {32, 736, 33},
                                                  {1100, 640, 41},
                                                  {1101, 512, 52},
                                                  {1110, 448, 20},
                                                  {1120, 384, 18},
                                                  {1121, 256, 60},
                                                  {1130, 230, 12},
                                                  {1140, 128, 51}}};

namespace {

using MeterScaleCodes = std::array<std::uint16_t, kMeterScaleCodeCount>;

// chosen: the scales no document fixes are even ladders that end at full
// scale (4095), as fine as the scale's length allows.
void fillLadder(MeterScaleCodes& codes, const MeterScale& scale) {
    const int steps = scale.count - 1;
    // Adding steps / 2 rounds to the nearest code. A scale of 13 codes has 12 steps, so the second
    // code is (4095 * 2 + 6) / 12 = 683 and the twelfth is exactly 4095; the end mark takes the
    // thirteenth place.
    for (int i = 0; i < steps; ++i)
        codes[std::size_t(scale.first - 1 + i)] = std::uint16_t((4095 * (i + 1) + steps / 2) / steps);
    codes[std::size_t(scale.first - 1 + steps)] = kMeterScaleEnd;
}

void fillFixed(MeterScaleCodes& codes, int selector, std::initializer_list<std::uint16_t> values) {
    // The list must have as many values as the scale has codes, end mark included. With any other
    // length nothing is copied and the ladder stays, so a change to a scale's count needs its list
    // changed too.
    for (const MeterScale& scale : gMeterScales)
        if (scale.selector == selector && std::size_t(scale.count) == values.size())
            std::copy(values.begin(), values.end(), codes.begin() + (scale.first - 1));
}

MeterScaleCodes makeMeterScaleCodes() {
    MeterScaleCodes codes{};
    // The ladders go in first because fillFixed overwrites them for the scales with known codes.
    // Entries between the scales belong to none and stay 0.
    for (const MeterScale& scale : gMeterScales)
        fillLadder(codes, scale);
    // The channel strips' threshold lights: -30, -20, -10, -6, -3 and -1 dB
    // between silence and the end mark.
    fillFixed(codes, 6, {0, 2819, 3225, 3651, 3840, 3946, 4040, kMeterScaleEnd});
    fillFixed(codes, 1110, {1797, 1905, 2052, 2160, 2308, 2415, 2563, 2670, 2818, 2925,
                            3074, 3180, 3329, 3435, 3585, 3690, 3840, 3946, 4095, kMeterScaleEnd});
    return codes;
}

} // namespace

const std::uint16_t* meterScaleCodes() {
    // Built on the first call, which C++ makes safe when threads race for it, and kept until the
    // program ends, so pointers into it stay valid. A scale starts at this pointer plus its
    // `first` minus 1: selector 6 at index 87.
    static const MeterScaleCodes codes = makeMeterScaleCodes();
    return codes.data();
}

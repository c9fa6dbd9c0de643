// Meter data from the console (kind byte 0x21): the meter kinds with their
// element slots, and the decoder of single-kind and all-meters messages
// into (slot, value) pairs. Holding the largest value between display
// updates and feeding the widgets is the meter proxy's work on top.
#pragma once

#include "console/link/SysexCodec.h"
#include "console/model/map/MapNumbers.h"

#include <array>
#include <cstdint>

constexpr int kMeterSlotCount = 1840;
constexpr int kMeterKindCount = 15;
constexpr int kFirstMeterModule = NSMapModule::kMeterInputRaw; // kind = module - kFirstMeterModule
constexpr int kMeterKindAll = 126;                             // the all-meters message
constexpr int kMeterPointAll = 127;

struct MeterKindDesc {
    int channels;
    int points;
    int firstSlot;
};
extern const std::array<MeterKindDesc, kMeterKindCount> gMeterKinds;

// Channels a meter point has: the input points 7 to 15 exist on 56 channels
// only, every other point on all channels of its kind.
int meterPointChannels(int kind, int point);
// The element slot of (kind, point, channel), or -1 when it has none.
int meterSlot(int kind, int point, int channel);

struct MeterValue {
    std::uint16_t slot;
    std::uint8_t high;
    std::uint8_t low;
};

// One message's values. Every slot appears at most once per message, so the
// array never overflows.
struct MeterData {
    int count = 0;
    std::array<MeterValue, kMeterSlotCount> values;
};

// body starts at the kind byte 0x21: meter kind, point, channel code, the
// values, F7. out is filled only for an accepted message (count 0
// otherwise). Refused: unknown kinds and points, channel codes outside the
// kind's channels, and any length other than the kind's layout (the
// all-meters message is exactly 3,297 bytes from its kind byte).
SysexError decodeMeterData(ByteView body, MeterData& out);

// The all-meters message's layout: segments laid end to end, each the
// values of one point of one kind.
struct MeterSegment {
    std::uint8_t kind;
    std::uint8_t point;       // kMeterPointAll: every point of the kind
    std::uint8_t channelCode; // 127 every channel 2 bytes apart, 126 4 apart, 125 16 apart
    std::uint8_t count;       // values the segment advances by (bytes for the clip flags)
};
extern const std::array<MeterSegment, 85> gAllMetersLayout;
constexpr std::size_t kAllMetersLength = 3297;

// The meter scales the widgets draw against: one array of level codes in
// which each scale is a run of ascending codes closed by 65535, known by its
// selector. The memory API hands out a scale as a pointer into this array.
struct MeterScale {
    int selector;
    int first; // 1-based index of the scale's first code
    int count; // codes including the closing 65535
};
extern const std::array<MeterScale, 13> gMeterScales;
constexpr int kMeterScaleCodeCount = 1186;
constexpr std::uint16_t kMeterScaleEnd = 65535;
const std::uint16_t* meterScaleCodes();

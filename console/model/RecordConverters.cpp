#include "console/model/RecordConverters.h"

#include "console/model/MemoryResult.h"
#include "console/model/RecordFormat.h"

#include <cstring>

namespace {

// destination[to .. to + bytes) <- source[from .. from + bytes)
struct TBlock {
    std::uint32_t to, from, bytes;
};

template <std::size_t N>
void copyBlocks(const std::uint8_t* source, std::uint8_t* destination, const TBlock (&blocks)[N]) {
    for (const TBlock& b : blocks)
        std::memcpy(destination + b.to, source + b.from, b.bytes);
}

// The length checks every converter makes before it reads.
int checkLengths(std::uint32_t sourceLength, std::uint32_t expected, std::uint32_t destinationLength,
                 std::uint32_t current) {
    if (sourceLength != expected)
        return kErrWrongDataSize;
    if (destinationLength < current)
        return kErrBufferTooSmall;
    return 0;
}

// The version field and the checksum over the current record length complete every converted record.
int finish(std::uint8_t* record, std::uint16_t version, std::uint32_t length) {
    NSRecord::writeBE16(record + NSRecord::kVersionOffset, version);
    NSRecord::sealRecord(record, length);
    return 0;
}

// The odd channel of each balance pair takes the byte of the even channel before it.
void copyPairBalances(std::uint8_t* record, std::uint32_t at, int pairs) {
    for (int k = 0; k < pairs; k++)
        record[at + 2 * std::uint32_t(k) + 1] = record[at + 2 * std::uint32_t(k)];
}

constexpr std::uint32_t kMixBalance = 9636, kMatrixBalance = 11630, kStereoBalance = 11976;

// kPEQ (20 channels) in the current scene record: the settings of a fresh parametric EQ unit.
constexpr std::uint32_t kPeqChannels = 20;
struct TPeqValue {
    std::uint32_t at;
    std::uint8_t value;
};
constexpr TPeqValue kPeqDefaults[] = {
    {13715, 1},  {13735, 1},                              // kEQ1Type, kEQ4Type
    {13764, 23}, {13784, 36}, {13847, 23}, {13867, 72},   // bands 1 and 2: Q, F
    {13931, 23}, {13951, 96}, {14015, 23}, {14035, 112},  // bands 3 and 4
    {14145, 23}, {14165, 36}, {14229, 23}, {14249, 72},   // bands 5 and 6
    {14313, 23}, {14333, 96}, {14397, 23}, {14417, 112}}; // bands 7 and 8
constexpr std::uint32_t kPeqOn = 13712;                   // bit run, every channel on
constexpr std::uint32_t kNumActiveFx = 14478;

} // namespace

int convertInPatchRecordFromV0(const std::uint8_t* source, std::uint32_t sourceLength,
                               std::uint8_t* destination, std::uint32_t destinationLength) {
    using namespace NSRecordLength;
    if (const int r = checkLengths(sourceLength, kInPatchV0, destinationLength, kInPatch))
        return r;
    // The new kPatchInOMNIOutSrc (148, 24 bytes) and kPatchInGEQSrc channels 12-19 (264, 8 bytes)
    // stay zero.
    static const TBlock blocks[] = {
        {0, 0, 16}, {18, 18, 130}, {172, 148, 92}, {272, 240, 6}, {280, 248, 256}};
    copyBlocks(source, destination, blocks);
    return finish(destination, 1, kInPatch);
}

int convertOutPatchRecordFromV0(const std::uint8_t* source, std::uint32_t sourceLength,
                                std::uint8_t* destination, std::uint32_t destinationLength) {
    using namespace NSRecordLength;
    if (const int r = checkLengths(sourceLength, kOutPatchV0, destinationLength, kOutPatch))
        return r;
    static const TBlock blocks[] = {{0, 0, 16}, {18, 18, 41}, {83, 59, 92}, {183, 151, 6}, {192, 160, 144}};
    copyBlocks(source, destination, blocks);
    // The new kPatchOutOMNIOutSrc: outputs 1-22 from mix buses 1-22, outputs 23 and 24 from
    // sources 33 and 34. kPatchOutGEQSrc channels 12-19 (175, 8 bytes) stay zero.
    for (std::uint32_t k = 0; k < 22; k++)
        destination[59 + k] = std::uint8_t(k + 1);
    destination[59 + 22] = 33;
    destination[59 + 23] = 34;
    return finish(destination, 1, kOutPatch);
}

int convertUserKeyRecordFromV0(const std::uint8_t* source, std::uint32_t sourceLength,
                               std::uint8_t* destination, std::uint32_t destinationLength) {
    using namespace NSRecordLength;
    if (const int r = checkLengths(sourceLength, kUserKeyV0, destinationLength, kUserKey))
        return r;
    static const TBlock blocks[] = {{0, 0, 16}, {18, 18, 52}, {72, 72, 100}};
    copyBlocks(source, destination, blocks);
    // kUdefQRXPage of the slice's 25 keys := -1; kUdefQRXComponentNo (200, 100 bytes) stays zero.
    std::memset(destination + 172, 0xFF, 25);
    return finish(destination, 1, kUserKey);
}

int convertFaderModeRecordFromV0(const std::uint8_t* source, std::uint32_t sourceLength,
                                 std::uint8_t* destination, std::uint32_t destinationLength) {
    using namespace NSRecordLength;
    if (const int r = checkLengths(sourceLength, kFaderModeV0, destinationLength, kFaderMode))
        return r;
    static const TBlock blocks[] = {{0, 0, 16}, {18, 18, 2}};
    copyBlocks(source, destination, blocks);
    // kDCAAssign1-8 widen from one byte to 16 bits, the old byte in the low half; the assign
    // bytes and the new kSetupDCAAssignCurrent stay zero.
    for (std::uint32_t i = 0; i < 8; i++)
        NSRecord::writeBE16(destination + 20 + 2 * i, source[20 + i]);
    return finish(destination, 1, kFaderMode);
}

int convertSceneRecordFromV1(const std::uint8_t* source, std::uint32_t sourceLength,
                             std::uint8_t* destination, std::uint32_t destinationLength) {
    using namespace NSRecordLength;
    if (const int r = checkLengths(sourceLength, kScene, destinationLength, kScene))
        return r;
    std::memcpy(destination, source, kScene);
    copyPairBalances(destination, kMixBalance, 12);
    copyPairBalances(destination, kMatrixBalance, 4);
    copyPairBalances(destination, kStereoBalance, 2);
    // The version field stays 1: the layout is the current one, and the fix is idempotent.
    NSRecord::sealRecord(destination, kScene);
    return 0;
}

int convertSceneRecordFromV0(const std::uint8_t* source, std::uint32_t sourceLength,
                             std::uint8_t* destination, std::uint32_t destinationLength) {
    using namespace NSRecordLength;
    if (const int r = checkLengths(sourceLength, kSceneV0, destinationLength, kScene))
        return r;
    static const TBlock blocks[] = {
        {0, 0, 16},          {18, 18, 14},       {34, 34, 10},        {48, 44, 38},
        {88, 82, 13},        {102, 96, 172},     {275, 268, 15},      {290, 284, 60},
        {351, 344, 172},     {524, 516, 8985},   {9510, 9502, 127},   {9660, 9652, 249},
        {9910, 9902, 285},   {10196, 10188, 99}, {10296, 10288, 99},  {10396, 10388, 153},
        {10550, 10542, 99},  {10650, 10642, 99}, {10750, 10742, 99},  {10850, 10842, 177},
        {11028, 11020, 603}, {11638, 11630, 83}, {11722, 11714, 95},  {11818, 11810, 33},
        {11852, 11844, 33},  {11886, 11878, 91}, {11980, 11972, 43},  {12024, 12016, 51},
        {12076, 12068, 17},  {12094, 12086, 17}, {12112, 12104, 27},  {12140, 12132, 17},
        {12158, 12150, 17},  {12176, 12168, 17}, {12194, 12186, 31},  {12226, 12218, 91},
        {12318, 12310, 64},  {12384, 12376, 32}, {12419, 12408, 12},  {12439, 12420, 2},
        {12442, 12422, 2},   {12445, 12424, 12}, {14480, 13180, 185}, {14666, 13366, 1105}};
    copyBlocks(source, destination, blocks);
    // The balances of each pair from the even channel of the old record.
    for (std::uint32_t k = 0; k < 12; k++)
        destination[kMixBalance + 2 * k] = destination[kMixBalance + 2 * k + 1] = source[9628 + 2 * k];
    for (std::uint32_t k = 0; k < 4; k++)
        destination[kMatrixBalance + 2 * k] = destination[kMatrixBalance + 2 * k + 1] = source[11622 + 2 * k];
    for (std::uint32_t k = 0; k < 2; k++)
        destination[kStereoBalance + 2 * k] = destination[kStereoBalance + 2 * k + 1] = source[11968 + 2 * k];
    // The 12 old channels of each of the 31 16-bit kGEQ elements 4-34; channels 12-19 stay zero.
    for (std::uint32_t i = 0; i <= 30; i++)
        std::memcpy(destination + 12466 + 40 * i, source + 12436 + 24 * i, 24);

    NSRecord::writeBE16(destination + 32, 20); // kGEQModuleNum
    NSRecord::writeBE16(destination + 44, 20); // kPEQModuleNum
    destination[350] = 3;                      // kSceneOutputLink element 2, first byte
    destination[kPeqOn] = 0xFF;
    destination[kPeqOn + 1] = 0xFF;
    destination[kPeqOn + 2] = 0x0F;
    for (const TPeqValue& v : kPeqDefaults)
        std::memset(destination + v.at, v.value, kPeqChannels);
    destination[kNumActiveFx] = 8;
    // Version 1 with the balance fix made: later validations run the version-1 fix again, to no effect.
    return finish(destination, 1, kScene);
}

namespace {

// Both old setup versions are read at the same positions; version 1 adds the five kQRXSetup
// values at the end of its last block.
int convertSetupRecord(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t lastBlock) {
    using namespace NSRecordLength;
    static const TBlock blocks[] = {{0, 0, 16},       {18, 18, 7},      {26, 25, 13},      {40, 38, 563},
                                    {604, 602, 12},   {620, 614, 17},   {638, 631, 11},    {652, 642, 319},
                                    {985, 961, 24},   {1137, 1048, 45}, {1183, 1093, 142}, {1326, 1236, 49},
                                    {1376, 1286, 17}, {1394, 1304, 9},  {1404, 1314, 32},  {1437, 1346, 3},
                                    {1444, 1349, 2},  {1448, 1352, 18}, {1468, 1372, 9},   {1678, 1381, 6}};
    copyBlocks(source, destination, blocks);
    std::memcpy(destination + 1684, source + 1388, lastBlock);

    destination[637] = 0x01;                     // kSetupCue element 0
    NSRecord::writeBE16(destination + 650, 823); // kSetupCue element 14
    // kSetupRecallSafeIn element 1 widens from one byte to 16 bits per input.
    for (std::uint32_t k = 0; k < 64; k++)
        NSRecord::writeBE16(destination + 1010 + 2 * k, source[985 + k]);
    destination[1436] = 0x01;                     // kSetupMonitor element 8
    NSRecord::writeBE16(destination + 1440, 823); // kSetupMonitor element 13
    destination[1442] = destination[1443] = 0;    // kSetupMonitor elements 14, 15
    for (std::uint32_t k = 0; k < 121; k++)
        destination[1477 + k] = std::uint8_t(k); // kSetupVSCTable: every channel its own
    // Output isolation off, each bus marked with every category (mode 1).
    destination[1599] = destination[1600] = destination[1601] = 0xFF;
    for (std::uint32_t k = 0; k < 24; k++)
        NSRecord::writeBE16(destination + 1602 + 2 * k, 1);
    destination[1650] = 0xFF;
    for (std::uint32_t k = 0; k < 8; k++)
        NSRecord::writeBE16(destination + 1652 + 2 * k, 1);
    destination[1668] = 0x0F;
    for (std::uint32_t k = 0; k < 4; k++)
        NSRecord::writeBE16(destination + 1670 + 2 * k, 1);
    std::memset(destination + 1705, 100, 9); // kBackupBGColorLCD

    return finish(destination, 2, kSetup);
}

} // namespace

int convertSetupRecordFromV0(const std::uint8_t* source, std::uint32_t sourceLength,
                             std::uint8_t* destination, std::uint32_t destinationLength) {
    using namespace NSRecordLength;
    // The record cut after its checksum row, or the whole layout: the converter reads only bytes
    // before the checksum row.
    const std::uint32_t expected = sourceLength == kSetupV0Sealed ? kSetupV0Sealed : kSetupV0;
    if (const int r = checkLengths(sourceLength, expected, destinationLength, kSetup))
        return r;
    return convertSetupRecord(source, destination, 16);
}

int convertSetupRecordFromV1(const std::uint8_t* source, std::uint32_t sourceLength,
                             std::uint8_t* destination, std::uint32_t destinationLength) {
    using namespace NSRecordLength;
    if (const int r = checkLengths(sourceLength, kSetupV1, destinationLength, kSetup))
        return r;
    return convertSetupRecord(source, destination, 21);
}

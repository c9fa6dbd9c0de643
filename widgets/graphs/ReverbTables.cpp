// The reverb model's constant tables: reverb times, the frequency steps of the filter and shelf
// knobs, the three bands, and the stored decay profile and reference values of each reverb kind.
#include "widgets/graphs/ReverbModel.h"

namespace ReverbTables {

// clang-format off
const std::array<float, kReverbTimeCount> kReverbTimeTable = {
    // 0.3 … 5.0 s in steps of 0.1 (indexes 0 … 47)
    0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f, 1.7f, 1.8f,
    1.9f, 2.0f, 2.1f, 2.2f, 2.3f, 2.4f, 2.5f, 2.6f, 2.7f, 2.8f, 2.9f, 3.0f, 3.1f, 3.2f, 3.3f, 3.4f,
    3.5f, 3.6f, 3.7f, 3.8f, 3.9f, 4.0f, 4.1f, 4.2f, 4.3f, 4.4f, 4.5f, 4.6f, 4.7f, 4.8f, 4.9f, 5.0f,
    // 5.5 … 10.0 s in steps of 0.5 (48 … 57)
    5.5f, 6.0f, 6.5f, 7.0f, 7.5f, 8.0f, 8.5f, 9.0f, 9.5f, 10.0f,
    // 11 … 20 s in steps of 1 (58 … 67), then 25 and 30 s
    11.0f, 12.0f, 13.0f, 14.0f, 15.0f, 16.0f, 17.0f, 18.0f, 19.0f, 20.0f, 25.0f, 30.0f};
// clang-format on

const std::array<float, kFrequencyCount> kFrequencyTable = {
    20,   22,   25,   28,   32,   36,   40,    45,    50,    56,    63,    70,    80,   90,   100,  110,
    125,  140,  160,  180,  200,  225,  250,   280,   315,   355,   400,   450,   500,  560,  630,  700,
    800,  900,  1000, 1100, 1200, 1400, 1600,  1800,  2000,  2200,  2500,  2800,  3200, 3600, 4000, 4500,
    5000, 5600, 6300, 7000, 8000, 9000, 10000, 11000, 12000, 14000, 16000, 18000, 20000};

const std::array<float, 3> kBandFrequency = {100.0f, 1000.0f, 10000.0f};

namespace {

// {start amplitude, decay rate per sample}; every segment covers 4000 samples at 44.1 kHz.
constexpr Segment kHallSegments[] = {
    {21268, -8.585911e-05}, {15086, -5.561609e-05}, {12077, -3.675003e-05}, {10426, -2.859895e-05},
    {9299, -9.654691e-05},  {6320, -0.0001023373},  {4197, -7.413425e-05},  {3120, -0.000141996},
    {1768, -0.0001444703},  {992, -3.194689e-05},   {873, -8.717215e-05},   {616, -3.38471e-05},
    {538, -6.976134e-05},   {407, -6.090552e-05},   {319, -2.296696e-05},   {291, -5.450054e-05},
    {234, -1.770651e-05},   {218, -8.159232e-06},   {211, -2.620852e-05},
};

constexpr Segment kRoomSegments[] = {
    {24015, -0.000244}, {9051, -0.000323}, {2489, -0.00032}, {691, -0.000324}, {189, -0.000318},
};

constexpr Segment kPlateSegments[] = {
    {19763, -9.93e-05}, {13284, -9.64e-05}, {9033, -7.37e-05}, {6726, -6.61e-05}, {5162, -8.21e-05},
    {3716, -7.45e-05},  {2757, -5.86e-05},  {2180, -5.95e-05}, {1717, -4.51e-05}, {1433, -6.58e-05},
    {1101, -5.76e-05},  {874, -4.96e-05},   {716, -5.45e-05},  {575, -4.87e-05},  {473, -6.03e-05},
    {371, -3.59e-05},   {321, -5.68e-05},   {255, -3.09e-05},  {225, -4.64e-05},  {186, -1.49e-05},
    {175, -1.62e-05},   {163, -3.74e-05},   {140, -2.2e-05},
};

} // namespace

// {attack samples, attack slope}, segments, reference room size, reverb-time index and decay.
const std::array<Profile, kKindCount> kProfiles = {{
    {{8199, 2.593975}, kHallSegments, 30, 26, 51},  // hall
    {{2808, 8.55235}, kRoomSegments, 19, 2, 26},    // room
    {{1219, 16.212469}, kPlateSegments, 15, 25, 0}, // plate
}};

} // namespace ReverbTables

// The EQ curve as the console's own display draws it: precomputed response shapes (EqShapeTables.h)
// added into an integer curve of 512 units per decibel. Bands in series add their levels; the
// members of a parallel group are summed as linear gains. No filter formula is evaluated.
//
// Frequencies are frequency indexes (twenty-fourth octaves: 2 × the EQ frequency parameter), gains
// hundredths of a decibel. A band whose shape the tables do not hold (a gain beyond the table's
// steps, a Q index or sub-table outside it) is a missing shape: the calculation stops with 0,
// keeping what was added, and nothing is read outside the tables.
#pragma once

#include <cstdint>

struct T_EQ_BAND {
    std::uint8_t group = 0;        // 0 … 15; a group's records are consecutive
    std::uint8_t type = 0;         // 0 … 7
    std::int32_t gain = 0;         // hundredths of a decibel
    std::uint16_t frequency = 0;   // frequency index
    std::uint8_t qIndex = 0;       // 80 − 2 × Q parameter; filters use a fixed index
    std::uint8_t subTable = 0;     // 1 for every band the EQ widget builds
    std::uint8_t unityCarrier = 0; // 1: adds its linear gain to a parallel sum, 0: gain − 1
    std::uint8_t on = 0;           // 0: adds nothing
    std::uint8_t bypassed = 0;     // 1: adds nothing
    bool operator==(const T_EQ_BAND&) const = default;
};

constexpr int kEqMaxBands = 16;
constexpr int kEqMaxPoints = 571;

struct T_EQ_DATASET {
    std::uint8_t count = 0; // records in use, 0 … 16
    std::uint8_t mode = 0;  // 1: a parallel group's negative linear sum is taken by magnitude
    T_EQ_BAND bands[kEqMaxBands];
    bool operator==(const T_EQ_DATASET&) const = default;
};

// Point i shows the frequency index minimum + i × (maximum − minimum)/(n − 1).
struct T_EQ_CURVE {
    int* points = nullptr;
    int n = 0; // 1 … 571
    std::uint16_t minimum = 0;
    std::uint16_t maximum = 254;
};

// Band types.
enum EqBandType : std::uint8_t {
    kEqBandNone = 0,
    kEqBandPeak = 1, // EQ type I
    kEqBandHighPass = 2,
    kEqBandLowPass = 3,
    kEqBandHighShelf = 4,
    kEqBandLowShelf = 5,
    kEqBandGraphic = 6,
    kEqBandPeakParallel = 7, // EQ type II
};

// 1 on success; 0 when a band has a type above 7 or its shape is missing (what was added stays),
// or when the curve is unusable (no points array, n outside 1 … 571, maximum not above minimum).
int EqCurveCalculator(T_EQ_CURVE& curve, const T_EQ_DATASET& dataset);

// Adds one band's levels into the curve: 1, or 0 when its shape is missing or its type unknown.
int eqCurveAddBand(T_EQ_CURVE& curve, const T_EQ_BAND& band);

// The table T of the parallel sums: T[k] = 2^(k/600), k = 0 … 1800, in single precision.
constexpr int kEqGainTableSize = 1801;
const float* eqGainTable();
// The linear gain of a level v (2^(v/3072)) as the parallel sums take it.
float eqLevelToGain(int v);

// What the EQ and graphic-EQ shape tables hold: their counts and layouts, the Q of every Q index
// and the analog responses the shapes are sampled from. tools/eqshapegen writes the tables from
// this at build time (EqShapeTables.h declares them); the tests check them against their own
// evaluation of the same responses.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

namespace EqShapeDesign {

// Stored shape kinds.
constexpr int kEqShapeSymmetricKind = 0;
constexpr int kEqShapeOneSidedKind = 2;

// Level unit: 512 per decibel.
constexpr int kUnitsPerDb = 512;

// EQ shapes: position 240 is the band frequency, one position one twenty-fourth octave.
constexpr int kCentre = 240;
constexpr double kPositionsPerOctave = 24.0;
constexpr int kQIndexCount = 89;                           // Q indexes 0 … 88
constexpr int kPeakSteps = 24;                             // type 1: whole decibels 1 … 24
constexpr int kPeakShapeCount = kQIndexCount * kPeakSteps; // 2136
constexpr int kPeak1dbShapeCount = kQIndexCount;           // type 7: 89
constexpr int kFilterSubTables = 2;
constexpr int kFilterShapeCount = kFilterSubTables * kQIndexCount; // 178
// chosen: the 113 type-6 (graphic-EQ band) shapes are 1 dB peaks, shape k at the Q of index k
// (qForIndex, which carries on beyond index 88).
constexpr int kGraphicShapeCount = 113;
constexpr int kShelfTables = 2;
constexpr int kShelfSteps = 36;      // half decibels 0.5 … 18
constexpr int kFilterFloor = -32768; // filter shapes never go below this

// The console's nominal Q of the EQ's Q parameter 0 … 40; Q index = 80 − 2 × parameter.
constexpr std::array<double, 41> kParameterQ = {
    10.0, 9.0,  8.0,  7.0,  6.3,  5.6,  5.0,  4.5,  4.0,  3.5,  3.2,  2.8,  2.5,  2.2,
    2.0,  1.8,  1.6,  1.4,  1.25, 1.1,  1.0,  0.90, 0.80, 0.70, 0.63, 0.56, 0.50, 0.45,
    0.40, 0.35, 0.32, 0.28, 0.25, 0.22, 0.20, 0.18, 0.16, 0.14, 0.12, 0.11, 0.10};

// chosen: Q indexes 82, 84, 86 and 88 hold the four Qs the memory API's Q list carries above 10.0.
constexpr std::array<double, 4> kExtraQ = {11.0, 12.5, 14.0, 16.0};

// The Q of a Q index 0 … 88 (even indexes from the lists above; see qForIndex for the odd ones).
inline double qForEvenIndex(int index) {
    if (index <= 80)
        return kParameterQ[static_cast<size_t>(40 - index / 2)];
    return kExtraQ[static_cast<size_t>((index - 82) / 2)];
}

// chosen: an odd Q index lies between its even neighbours: their geometric mean (index 81 between
// 10.0 and 11.0). The type-6 table carries on beyond 88 at the ratio of the last two steps.
inline double qForIndex(int index) {
    if (index > 88) {
        const double ratio = std::sqrt(kExtraQ[3] / kExtraQ[2]);
        return kExtraQ[3] * std::pow(ratio, index - 88);
    }
    if (index % 2 == 0)
        return qForEvenIndex(index);
    return std::sqrt(qForEvenIndex(index - 1) * qForEvenIndex(index + 1));
}

// The filter shapes of sub-table 1 are the second-order high-pass at the index's Q (floored at
// kFilterFloor). chosen: sub-table 0 holds the fourth-order high-pass, two such sections in series.
constexpr int filterSections(int subTable) {
    return subTable == 1 ? 1 : 2;
}

// chosen: position 0 of every shelf shape holds its full gain exactly (256 units per half
// decibel), where the first-order responses themselves fall a few units short.

// The Q index and sub-table of the EQ widget's high-pass and low-pass records (Q 0.70).
constexpr int kWidgetFilterQIndex = 34;
constexpr int kWidgetFilterSubTable = 1;

// Graphic-EQ half-shapes: 271 positions, position 270 the band centre, 27 per octave; 8 width
// classes (class 0 the narrowest) × 24 whole-decibel steps.
constexpr int kGeqCentre = 270;
constexpr double kGeqPositionsPerOctave = 27.0;
constexpr int kGeqClasses = 8;
constexpr int kGeqSteps = 24;
constexpr std::array<double, 8> kGeqClassQ = {10.0, 9.0, 8.0, 7.0, 6.3, 5.6, 5.0, 4.5};

// ---- The analog responses, in decibels at the normalised angular frequency w ----

// Peaking band H(s) = (s² + s·V/Q + 1)/(s² + s/Q + 1).
inline double peakDb(double w, double v, double q) {
    const double re = 1.0 - w * w;
    const double num = re * re + (w * v / q) * (w * v / q);
    const double den = re * re + (w / q) * (w / q);
    return 10.0 * std::log10(num / den);
}

// Second-order high-pass s²/(s² + s/Q + 1).
inline double highPassDb(double w, double q) {
    const double re = 1.0 - w * w;
    return 10.0 * std::log10((w * w * w * w) / (re * re + (w / q) * (w / q)));
}

// First-order low shelf (s + V·a)/(s + a): gain V far below the corner, 1 far above.
inline double shelfDb(double w, double v, double a) {
    return 10.0 * std::log10((w * w + v * v * a * a) / (w * w + a * a));
}

// chosen: the shelf table that sub-table 1 selects (the one the EQ widget uses) puts its corner at
// a = V^(−1/4): at the band frequency it holds a share of the full gain rising from a half (small
// gains) towards three quarters (about 0.69 at 18 dB). The other table is the plain first-order
// shelf (s + V)/(s + 1).
inline double shelfCorner(int table, double v) {
    return table == 0 ? std::pow(v, -0.25) : 1.0;
}

// Level units of a response in decibels, rounded half away from zero.
inline int toUnits(double db) {
    return static_cast<int>(std::lround(db * kUnitsPerDb));
}

} // namespace EqShapeDesign

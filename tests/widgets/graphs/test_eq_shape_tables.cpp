// The generated shape tables against the analog responses they are sampled from, evaluated here
// with complex arithmetic, and the values they are known by.
#include "widgets/graphs/EqShapeTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numeric>

namespace {

using C = std::complex<double>;

// The peaking response in table units, with w as the frequency relative to the band's. At w = 1
// the terms s² and 1 cancel and the ratio is v, so the result is 512 × db, for example 6144 for 12
// dB.
double peakUnits(double w, double db, double q) {
    const double v = std::pow(10.0, db / 20.0);
    const C s(0.0, w);
    return 512.0 * 20.0 * std::log10(std::abs((s * s + s * v / q + 1.0) / (s * s + s / q + 1.0)));
}

TEST(EqShapeTables, TheQListHasItsFortyOneStepsAndTheIndexesMapOntoIt) {
    const auto& q = EqShapeDesign::kParameterQ;
    EXPECT_EQ(q.size(), 41u);
    EXPECT_NEAR(std::accumulate(q.begin(), q.end(), 0.0), 91.12, 1e-9);
    EXPECT_EQ(EqShapeDesign::qForIndex(80), 10.0);
    EXPECT_EQ(EqShapeDesign::qForIndex(0), 0.10);
    EXPECT_EQ(EqShapeDesign::qForIndex(34), 0.70); // the EQ widget's filters
    EXPECT_EQ(EqShapeDesign::qForIndex(40), 1.0);
    EXPECT_EQ(EqShapeDesign::qForIndex(88), 16.0);
    // Strict growth means that no two neighbouring indexes fall on the same Q.
    for (int i = 1; i < 112; ++i)
        EXPECT_GT(EqShapeDesign::qForIndex(i), EqShapeDesign::qForIndex(i - 1)) << i;
}

TEST(EqShapeTables, EveryTypeOneShapeFollowsItsPeakingResponseWithinOnePercent) {
    for (int qi = 0; qi < EqShapeDesign::kQIndexCount; ++qi)
        for (int step = 0; step < EqShapeDesign::kPeakSteps; ++step) {
            // Shapes are stored by Q index first, with 24 gain steps each.
            const EqShape& s = gEqPeakShapes[qi * 24 + step];
            ASSERT_EQ(s.kind, kEqShapeSymmetric);
            ASSERT_LE(s.bound, 240);
            ASSERT_EQ(s.levels[240 - s.bound], 512 * (step + 1)) << qi << " " << step;
            const double q = EqShapeDesign::qForIndex(qi);
            for (int p = 0; p <= 240; ++p) {
                // There are 24 positions to the octave, so position 216 is half the band's
                // frequency.
                const double expected = peakUnits(std::pow(2.0, (p - 240) / 24.0), step + 1, q);
                // Positions below bound are not stored and count as 0, so the true response there
                // must round to 0.
                if (p < s.bound) {
                    ASSERT_LT(std::abs(expected), 0.5 + 1e-9)
                        << "left out but not 0: " << qi << " " << step << " " << p;
                    continue;
                }
                const double stored = s.levels[p - s.bound];
                // One percent is too strict near zero, where rounding to whole units alone costs
                // up to half a unit, so the larger of the two applies.
                ASSERT_LE(std::abs(stored - expected), std::max(0.01 * std::abs(expected), 0.5 + 1e-9))
                    << "Q index " << qi << " step " << step << " position " << p;
            }
        }
}

TEST(EqShapeTables, TypeSevenAndGraphicShapesAreOneDecibelPeaks) {
    for (int qi = 0; qi < EqShapeDesign::kPeak1dbShapeCount; ++qi) {
        const EqShape& s = gEqPeak1dbShapes[qi];
        EXPECT_EQ(s.kind, kEqShapeSymmetric);
        EXPECT_EQ(s.levels[240 - s.bound], 512);
        EXPECT_EQ(s.bound, gEqPeakShapes[qi * 24].bound);
    }
    for (int k = 0; k < EqShapeDesign::kGraphicShapeCount; ++k) {
        const EqShape& s = gEqGraphicShapes[k];
        EXPECT_EQ(s.levels[240 - s.bound], 512);
        const double expected = peakUnits(std::pow(2.0, -10 / 24.0), 1.0, EqShapeDesign::qForIndex(k));
        // A narrow shape can end before position 230, and reading it then would index before its
        // first level.
        if (240 - 10 >= s.bound) {
            EXPECT_NEAR(s.levels[230 - s.bound], expected, 0.5 + 1e-9) << k;
        }
    }
}

TEST(EqShapeTables, TheWidgetsHighPassIsTheSecondOrderResponseFlooredAndEndsAt333) {
    const EqShape& s = gEqFilterShapes[89 + 34];
    EXPECT_EQ(s.kind, kEqShapeOneSided);
    EXPECT_EQ(s.bound, 333);
    EXPECT_EQ(s.levels[240], -1586);
    EXPECT_EQ(s.levels[0], -32768);
    for (int p = 0; p < s.bound; ++p) {
        const double w = std::pow(2.0, (p - 240) / 24.0);
        const C x(0.0, w);
        // At w = 1 the response has the magnitude 0.7, the Q, which gives the −1586 checked above.
        const double db = 20.0 * std::log10(std::abs(x * x / (x * x + x / 0.7 + 1.0)));
        // The floor is −64 dB in table units, the lowest value of a signed 16-bit number.
        ASSERT_EQ(s.levels[p], std::max<long>(-32768, std::lround(512 * db))) << p;
    }
    for (int i = 0; i < EqShapeDesign::kFilterShapeCount; ++i) {
        EXPECT_EQ(gEqFilterShapes[i].kind, kEqShapeOneSided);
        // Each filter must reach past its cut-off at position 240, since the pass side begins
        // there.
        EXPECT_GT(gEqFilterShapes[i].bound, 240) << i;
        EXPECT_LT(gEqFilterShapes[i].levels[0], 0) << i;
    }
}

TEST(EqShapeTables, ShelvesHoldTheirFullGainAtPositionZeroAndARisingShareAtTheBandFrequency) {
    double lastShare = 0.0;
    for (int step = 0; step < EqShapeDesign::kShelfSteps; ++step) {
        const EqShape& s = gEqShelfShapes[0][step];
        EXPECT_EQ(s.kind, kEqShapeOneSided);
        EXPECT_EQ(s.levels[0], 256 * (step + 1));
        // The share of the full gain that is reached at the band frequency. It starts at half or
        // more, does not fall as the gain grows and stays within three quarters.
        const double share = s.levels[240] / (256.0 * (step + 1));
        EXPECT_GE(share, 0.5) << step;
        EXPECT_LE(share, 0.75) << step;
        EXPECT_GE(share, lastShare) << step;
        lastShare = share;
        // The other table is the first-order shelf (s + V)/(s + 1).
        const EqShape& t = gEqShelfShapes[1][step];
        const double v = std::pow(10.0, (step + 1) * 0.5 / 20.0);
        const C x(0.0, 1.0);
        // At the band frequency s is j, so the level is that of |(j + V) / (j + 1)|.
        EXPECT_EQ(t.levels[240], std::lround(512 * 20 * std::log10(std::abs((x + v) / (x + 1.0))))) << step;
        EXPECT_EQ(t.levels[0], 256 * (step + 1));
    }
    EXPECT_EQ(gEqShelfShapes[0][35].levels[0], 9216);
}

TEST(EqShapeTables, GraphicEqHalfShapesFollowTheirPeakingResponseWithinFifteenUnits) {
    for (int cls = 0; cls < EqShapeDesign::kGeqClasses; ++cls)
        for (int step = 0; step < EqShapeDesign::kGeqSteps; ++step) {
            const GeqHalfShape& h = gGeqHalfShapes[cls][step];
            ASSERT_LE(h.first, 270);
            // These half shapes have their centre at position 270, with 27 positions to the
            // octave.
            ASSERT_EQ(h.levels[270 - h.first], 512 * (step + 1));
            const double q = EqShapeDesign::kGeqClassQ[static_cast<size_t>(cls)];
            for (int p = 0; p <= 270; ++p) {
                const double expected = peakUnits(std::pow(2.0, -(270 - p) / 27.0), step + 1, q);
                // Positions before first are not stored and read as 0, and the tolerance applies
                // to them as well.
                const double stored = p < h.first ? 0.0 : h.levels[p - h.first];
                ASSERT_LE(std::abs(stored - expected), 15.0) << cls << " " << step << " " << p;
            }
        }
    // Position 261 is 9 steps, a third of an octave, below the centre. Of 12 dB the first class
    // has about 2.2 dB left there and the last about 5.8 dB, so the first is the narrower one.
    EXPECT_NEAR(gGeqHalfShapes[0][11].levels[261 - gGeqHalfShapes[0][11].first], 1124, 15);
    EXPECT_NEAR(gGeqHalfShapes[7][11].levels[261 - gGeqHalfShapes[7][11].first], 2948, 15);
}

} // namespace

// The EQ curve calculator: placement of symmetric and one-sided shapes, gain scaling, parallel
// groups and missing shapes.
#include "widgets/graphs/EqCurveCalculator.h"
#include "widgets/graphs/EqShapeTables.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

// One point per frequency index from 0 to 254: position = 240 − distance.
struct Curve {
    // The array holds more than the 255 points in use: the empty-list test reads element 255 as a
    // guard, so kEqMaxPoints has to stay above 255.
    std::array<int, kEqMaxPoints> points{};
    // 255 points over indexes 0 to 254 make one step per point, so a point's number is its
    // frequency index. The pointer aims into this same object, so a copied Curve would still write
    // into the original's array.
    T_EQ_CURVE curve{points.data(), 255, 0, 254};
    int at(int i) const { return points[static_cast<size_t>(i)]; }
};

// Gain is in hundredths of a decibel (1200 is 12 dB) and frequency is an index on the curve's
// scale. Bands share group 0 unless told otherwise, which matters for parallel types: members of
// one group are summed, separate groups add in series.
T_EQ_BAND band(std::uint8_t type, std::int32_t gain, std::uint16_t frequency, std::uint8_t qIndex = 40,
               std::uint8_t group = 0) {
    T_EQ_BAND b;
    b.group = group;
    b.type = type;
    b.gain = gain;
    b.frequency = frequency;
    b.qIndex = qIndex;
    b.subTable = 1;
    b.on = 1;
    return b;
}

// Bands keep the order of the list, and count ends as their number because it is raised after each
// copy.
T_EQ_DATASET dataset(std::initializer_list<T_EQ_BAND> bands, std::uint8_t mode = 1) {
    T_EQ_DATASET d;
    d.mode = mode;
    for (const T_EQ_BAND& b : bands)
        d.bands[d.count++] = b;
    return d;
}

TEST(EqCurveCalculator, AnEmptyBandListLeavesTheCurveAtZero) {
    Curve c;
    // Starting from a value other than 0 shows that the calculator clears the points itself
    // instead of relying on a cleared buffer.
    c.points.fill(1234);
    EXPECT_EQ(EqCurveCalculator(c.curve, dataset({})), 1);
    for (int i = 0; i < c.curve.n; ++i)
        ASSERT_EQ(c.at(i), 0) << i;
    EXPECT_EQ(c.at(c.curve.n), 1234) << "nothing beyond the curve's points is touched";
}

TEST(EqCurveCalculator, ATwelveDecibelTypeOnePeakGives6144AtItsCentreAndItsStoredSkirts) {
    Curve c;
    EXPECT_EQ(EqCurveCalculator(c.curve, dataset({band(kEqBandPeak, 1200, 120)})), 1);
    // Levels have 512 units to the decibel, so 12 dB is 12 × 512 = 6144.
    EXPECT_EQ(c.at(120), 6144);
    // Each Q index owns 24 shapes of 1 to 24 dB, so step 11 counted from 0 is the 12 dB shape.
    const EqShape& s = gEqPeakShapes[40 * 24 + 11];
    // The first limit stops at the shape's lowest stored position, the second keeps 120 − i from
    // going below point 0.
    for (int i = 1; i <= 240 - s.bound && i <= 120; ++i) {
        // A symmetric shape stores nothing below position bound, so levels[0] belongs to that
        // position and a lookup subtracts it.
        EXPECT_EQ(c.at(120 - i), s.levels[240 - i - s.bound]) << i;
        EXPECT_EQ(c.at(120 + i), c.at(120 - i)) << i;
    }
}

TEST(EqCurveCalculator, GainsBetweenWholeDecibelsScaleTheNextShapeUp) {
    // 11.5 dB: the 12 dB shape × 1150/1200, each value rounded.
    Curve c;
    EqCurveCalculator(c.curve, dataset({band(kEqBandPeak, 1150, 100)}));
    const EqShape& s = gEqPeakShapes[40 * 24 + 11];
    // 6144 × 1150 / 1200 is 5888; adding 0.5 before the cast rounds positive values to the nearest
    // unit.
    EXPECT_EQ(c.at(100), static_cast<int>(6144 * (1150.0f / 1200.0f) + 0.5f));
    // Point 90 lies 10 steps from the centre at 100, which is position 230.
    EXPECT_EQ(c.at(90), static_cast<int>(s.levels[230 - s.bound] * (1150.0f / 1200.0f) + 0.5f));
    // A cut subtracts the same shape.
    Curve d;
    EqCurveCalculator(d.curve, dataset({band(kEqBandPeak, -1150, 100)}));
    // Exact negation means a cut must be rounded by magnitude: adding 0.5 to a negative level and
    // truncating would miss by one at some points.
    EXPECT_EQ(d.at(100), -c.at(100));
    EXPECT_EQ(d.at(90), -c.at(90));
    // Type 7 scales its 1 dB shape by the gain.
    Curve e;
    EqCurveCalculator(e.curve, dataset({band(kEqBandPeakParallel, 450, 100)}));
    // 4.5 dB on the 1 dB shape is 512 × 4.5 = 2304.
    EXPECT_EQ(e.at(100), static_cast<int>(512 * 4.5f + 0.5f));
}

TEST(EqCurveCalculator, TwoSixDecibelParallelPeaksWithAUnityCarrierSumTheirLinearGains) {
    T_EQ_BAND carrier = band(kEqBandNone, 0, 0);
    // The carrier has no shape of its own; it adds the 1 of the unfiltered signal to the sum of
    // its group.
    carrier.unityCarrier = 1;
    Curve c;
    EXPECT_EQ(EqCurveCalculator(c.curve, dataset({band(kEqBandPeakParallel, 600, 127),
                                                  band(kEqBandPeakParallel, 600, 127), carrier})),
              1);
    // Each 6 dB member has a linear gain of 2 and contributes 2 − 1 = 1. With the carrier the sum
    // is 1 + 1 + 1 = 3.
    EXPECT_EQ(c.at(127), 4869); // 3072 × log2(3)
    // Far from the peaks both members contribute 0, so the carrier's 1 is left, and log2(1) is 0.
    EXPECT_EQ(c.at(0), 0);

    // The same two bands in series add their levels.
    T_EQ_BAND second = band(kEqBandPeakParallel, 600, 127, 40, 1);
    Curve s;
    EqCurveCalculator(s.curve, dataset({band(kEqBandPeakParallel, 600, 127), second}));
    EXPECT_EQ(s.at(127), 6144);
}

TEST(EqCurveCalculator, ANegativeParallelSumIsTakenByMagnitudeInModeOneAndFloorsOtherwise) {
    // Two −12 dB members without a carrier: 0.25 − 1 twice gives −1.5.
    const auto bands = {band(kEqBandPeakParallel, -1200, 127), band(kEqBandPeakParallel, -1200, 127)};
    Curve magnitude;
    EqCurveCalculator(magnitude.curve, dataset(bands, 1));
    // The magnitude 1.5 gives 3072 × log2(1.5), which rounds to 1797.
    EXPECT_EQ(magnitude.at(127), static_cast<int>(std::lround(3072 * std::log2(1.5))));
    Curve floor;
    EqCurveCalculator(floor.curve, dataset(bands, 0));
    // A logarithm of a negative sum does not exist, so the other mode writes this fixed floor.
    EXPECT_EQ(floor.at(127), -65536);
}

TEST(EqCurveCalculator, AnUnknownTypeStopsWithFailureAndKeepsWhatWasAdded) {
    // Group 1 puts the unknown type after the peak of group 0, so the peak has been added by the
    // time the calculation stops.
    T_EQ_BAND unknown = band(8, 600, 60, 40, 1);
    Curve c;
    EXPECT_EQ(EqCurveCalculator(c.curve, dataset({band(kEqBandPeak, 1200, 120), unknown})), 0);
    EXPECT_EQ(c.at(120), 6144);
}

TEST(EqCurveCalculator, GroupsStopAtTheFirstMissingNumber) {
    Curve c;
    // Groups are taken in ascending number from 0. Group 1 has no band, so the band in group 2 is
    // not reached. Q index 80 is narrow enough that the first peak leaves point 200 at 0.
    EqCurveCalculator(c.curve,
                      dataset({band(kEqBandPeak, 600, 50, 80, 0), band(kEqBandPeak, 600, 200, 80, 2)}));
    EXPECT_EQ(c.at(50), 3072);
    EXPECT_EQ(c.at(200), 0);
}

TEST(EqCurveCalculator, BypassedOrSwitchedOffBandsAndZeroGainsAddNothing) {
    T_EQ_BAND off = band(kEqBandPeak, 1200, 120);
    off.on = 0;
    // A high-pass works without a gain, so its flag is what must keep it out, unlike the zero-gain
    // bands below.
    T_EQ_BAND bypassed = band(kEqBandHighPass, 0, 120, 34, 1);
    bypassed.bypassed = 1;
    Curve c;
    // The groups run 0, 1, 2, 3 without a gap; otherwise a band could be missing from the curve
    // merely because the search had ended. Skipped bands still count as success.
    EXPECT_EQ(EqCurveCalculator(c.curve, dataset({off, bypassed, band(kEqBandLowShelf, 0, 60, 0, 2),
                                                  band(kEqBandPeakParallel, 0, 60, 0, 3)})),
              1);
    for (int i = 0; i < c.curve.n; ++i)
        ASSERT_EQ(c.at(i), 0) << i;
}

TEST(EqCurveCalculator, OneSidedShapesGiveTheirFullEffectOnTheStopSideAndEndOnTheOther) {
    // Sub-table 1 starts after the 89 Q indexes of sub-table 0, and index 34 is Q 0.70.
    const EqShape& hp = gEqFilterShapes[89 + 34];
    Curve c;
    EqCurveCalculator(c.curve, dataset({band(kEqBandHighPass, 0, 245, 34)}));
    // At the cut-off the response equals Q: 512 × 20 × log10(0.7) is about −1586.
    EXPECT_EQ(c.at(245), -1586);
    // For one-sided shapes levels[0] is position 0 and bound marks the end, so no offset is
    // subtracted here.
    EXPECT_EQ(c.at(245 - 100), hp.levels[140]);
    EXPECT_EQ(c.at(5), -32768); // position 0
    EXPECT_EQ(c.at(0), -32768); // beyond position 0
    EXPECT_EQ(c.at(250), hp.levels[245]);

    Curve lp;
    EqCurveCalculator(lp.curve, dataset({band(kEqBandLowPass, 0, 10, 34)}));
    EXPECT_EQ(lp.at(10), -1586);
    // The low-pass reads the same shape mirrored: 100 steps above its cut-off is position 140, and
    // one step below is 241.
    EXPECT_EQ(lp.at(110), hp.levels[140]);
    EXPECT_EQ(lp.at(254), -32768);
    EXPECT_EQ(lp.at(9), hp.levels[241]);
    // The pass side ends at position 333: 93 steps above the cut-off for the high-pass.
    Curve end;
    EqCurveCalculator(end.curve, dataset({band(kEqBandHighPass, 0, 100, 34)}));
    // Point 192 is position 332, the last one stored; point 193 is position 333, where the shape
    // has ended.
    EXPECT_NE(end.at(100 + 92), 0);
    EXPECT_EQ(end.at(100 + 93), 0);
}

TEST(EqCurveCalculator, ShelvesTakeTheNextHalfDecibelUpAndMirrorForTheHighShelf) {
    // Centres 250 and 4: the far ends of the curve lie beyond position 0 of the shapes.
    Curve low, high;
    EqCurveCalculator(low.curve, dataset({band(kEqBandLowShelf, 1800, 250)}));
    EqCurveCalculator(high.curve, dataset({band(kEqBandHighShelf, -1800, 4)}));
    // Shelves go in half decibels, so 18 dB is step 35 counted from 0. Sub-table 1, which band()
    // sets, reads the first shelf table, and sub-table 0 the second.
    const EqShape& s = gEqShelfShapes[0][35];
    // Point 0 is 250 steps below the band, position −10, and holds the value of position 0: 36 ×
    // 256 = 9216.
    EXPECT_EQ(low.at(0), 9216);
    EXPECT_EQ(low.at(250), s.levels[240]);
    EXPECT_EQ(low.at(130), s.levels[120]);
    EXPECT_EQ(high.at(254), -9216);
    for (int i = 0; i <= 250; ++i)
        ASSERT_EQ(high.at(4 + i), -low.at(250 - i)) << i;
    // 2.3 dB takes the 2.5 dB shape unscaled; another sub-table takes the other table.
    Curve part;
    EqCurveCalculator(part.curve, dataset({band(kEqBandLowShelf, 230, 250)}));
    // 2.5 dB is the fifth half-decibel step, at 256 units each.
    EXPECT_EQ(part.at(0), 256 * 5);
    T_EQ_BAND other = band(kEqBandLowShelf, 1800, 120);
    other.subTable = 0;
    Curve o;
    EqCurveCalculator(o.curve, dataset({other}));
    EXPECT_EQ(o.at(120), gEqShelfShapes[1][35].levels[240]);
}

TEST(EqCurveCalculator, ABandBelowTheShownRangeStillRaisesTheLeftEdge) {
    std::array<int, kEqMaxPoints> points{};
    // The 190 points show indexes 40 to 250, so the band at 20 has its centre left of the first
    // point and just its skirt is seen, falling to the right.
    T_EQ_CURVE curve{points.data(), 190, 40, 250};
    T_EQ_DATASET d = dataset({band(kEqBandPeak, 1200, 20, 60)});
    EXPECT_EQ(EqCurveCalculator(curve, d), 1);
    EXPECT_GT(points[0], 0);
    EXPECT_GT(points[0], points[10]);
}

TEST(EqCurveCalculator, ShapesOutsideTheTablesAreMissingAndReadNothing) {
    struct Case {
        const char* name;
        T_EQ_BAND band;
    };
    T_EQ_BAND subTable = band(kEqBandHighPass, 0, 100, 34);
    subTable.subTable = 2;
    // Most cases sit just past a limit: 2401 rounds up to a 25th step where the peak table has 24,
    // and 1801 needs a 37th half-decibel step where the shelves have 36. The huge negative gain
    // tests the magnitude far outside the range.
    const Case cases[] = {
        {"type 1 beyond 24 dB", band(kEqBandPeak, 2401, 100)},
        {"type 1 far beyond", band(kEqBandPeak, -2000000000, 100)},
        {"type 1 Q index 89", band(kEqBandPeak, 600, 100, 89)},
        {"type 7 Q index 255", band(kEqBandPeakParallel, 600, 100, 255)},
        {"filter sub-table 2", subTable},
        {"filter Q index 89", band(kEqBandLowPass, 0, 100, 89)},
        {"shelf beyond 18 dB", band(kEqBandHighShelf, 1801, 100)},
        {"graphic Q index 113", band(kEqBandGraphic, 100, 100, 113)},
    };
    for (const Case& c : cases) {
        Curve curve;
        EXPECT_EQ(EqCurveCalculator(curve.curve, dataset({c.band})), 0) << c.name;
        EXPECT_EQ(curve.at(100), 0) << c.name;
    }
    // The last shapes inside the tables are read.
    Curve edge;
    EXPECT_EQ(EqCurveCalculator(edge.curve, dataset({band(kEqBandPeak, 2400, 100, 88),
                                                     band(kEqBandLowShelf, 1800, 30, 0, 1),
                                                     band(kEqBandGraphic, 100, 200, 112, 2)})),
              1);
    // The limits are lower bounds because the other bands may add to the same points; 24 dB alone
    // gives 12288.
    EXPECT_GE(edge.at(100), 2400 / 100 * 512);
    EXPECT_GE(edge.at(200), 512);
    // Point 0 lies 30 steps on the shelf's side of its frequency, so it has more than half of the
    // full 9216.
    EXPECT_GT(edge.at(0), 4608);
}

TEST(EqCurveCalculator, UnusableCurvesAreRefused) {
    // One element more than the limit, so the curve that is too long still points at storage of
    // its stated size.
    std::array<int, kEqMaxPoints + 1> points{};
    T_EQ_DATASET d = dataset({band(kEqBandPeak, 600, 100)});
    T_EQ_CURVE none{nullptr, 100, 0, 254};
    T_EQ_CURVE zero{points.data(), 0, 0, 254};
    T_EQ_CURVE tooMany{points.data(), kEqMaxPoints + 1, 0, 254};
    T_EQ_CURVE flat{points.data(), 100, 80, 80};
    EXPECT_EQ(EqCurveCalculator(none, d), 0);
    EXPECT_EQ(EqCurveCalculator(zero, d), 0);
    EXPECT_EQ(EqCurveCalculator(tooMany, d), 0);
    EXPECT_EQ(EqCurveCalculator(flat, d), 0);
    // A single point stands at the first index of its range, here the band's centre, so it takes
    // the full 6 dB.
    T_EQ_CURVE one{points.data(), 1, 100, 101};
    EXPECT_EQ(EqCurveCalculator(one, d), 1);
    EXPECT_EQ(points[0], 3072);
}

TEST(EqCurveCalculator, TheParallelGainTableDoublesEvery600Steps) {
    const float* t = eqGainTable();
    EXPECT_EQ(t[0], 1.0f);
    EXPECT_EQ(t[600], 2.0f);
    EXPECT_EQ(t[1200], 4.0f);
    EXPECT_EQ(t[1800], 8.0f);
    // 3072 units are 6 dB, or 600 hundredths, the table step where the gain has doubled.
    EXPECT_EQ(eqLevelToGain(3072), 2.0f);
    // A negative level gives the reciprocal: −12 dB is 1/4.
    EXPECT_EQ(eqLevelToGain(-6144), 0.25f);
    EXPECT_NEAR(eqLevelToGain(12000), std::pow(2.0f, 12000.0f / 3072.0f), 1e-3f); // beyond the table
}

} // namespace

// EqPeakFilter: the console's Q correction, the band-pass section and the boost and cut responses,
// against values and formulas computed here.
#include "widgets/graphs/IirFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// The factor multiplied into the second term of each row is log2 of the Q: 3 for Q 8 and 2 for Q
// 4. The function returns the reciprocal of Q × e, the g that the coefficients use.
TEST(EqPeakFilterQ, TheCorrectionRowsGiveTheStatedEffectiveQ) {
    // fs 96000, f 20000, Q 8: e = 1.21531 − 0.02382·3 − 0.00002004·20000 = 0.74305.
    EXPECT_NEAR(EqPeakFilter::inverseEffectiveQ(20000, 96000, 8), 1.0 / (8 * 0.74305), 1e-12);
    // fs 48000, f 10000, Q 4: e = 0.80370.
    EXPECT_NEAR(EqPeakFilter::inverseEffectiveQ(10000, 48000, 4), 1.0 / (4 * 0.80370), 1e-12);
    // fs 44100, f 18000, Q 0.2: Q·e is below 0.1, so g = 10.
    EXPECT_EQ(EqPeakFilter::inverseEffectiveQ(18000, 44100, 0.2), 10.0);
    // fs 88200 (third row), f 20000, Q 8: e = 1.29486 − 0.0317·3 − 0.00002462·20000.
    EXPECT_NEAR(EqPeakFilter::inverseEffectiveQ(20000, 88200, 8), 1.0 / (8 * (1.29486 - 0.0951 - 0.4924)),
                1e-12);
    // e above 1 keeps 1/Q: fs 48000, f 2100, Q 0.1.
    EXPECT_EQ(EqPeakFilter::inverseEffectiveQ(2100, 48000, 0.1), 1.0 / 0.1);
}

TEST(EqPeakFilterQ, AtOrBelowEachRowsFrequencyLimitTheQIsUncorrected) {
    struct Row {
        double fs, limit;
    };
    // The lower two rates share a limit of 2000 Hz and the others one of 4000 Hz. The limit itself
    // belongs to the uncorrected side, so the comparison is exact on purpose.
    for (Row r : {Row{44100, 2000}, Row{48000, 2000}, Row{88200, 4000}, Row{96000, 4000}, Row{192000, 4000}})
        for (double q : {0.1, 0.7, 4.0, 16.0}) {
            EXPECT_EQ(EqPeakFilter::inverseEffectiveQ(r.limit, r.fs, q), 1.0 / q) << r.fs << " " << q;
            EXPECT_EQ(EqPeakFilter::inverseEffectiveQ(r.limit / 3, r.fs, q), 1.0 / q) << r.fs << " " << q;
        }
    // Above the limit a narrow band is corrected.
    EXPECT_NE(EqPeakFilter::inverseEffectiveQ(12000, 48000, 16), 1.0 / 16);
    EXPECT_NE(EqPeakFilter::inverseEffectiveQ(20000, 96000, 16), 1.0 / 16);
}

TEST(EqPeakFilterDesign, CoefficientsAreTheBandPassOfPeakGainOne) {
    EqPeakFilter p;
    const double f = 3000, fs = 48000, q = 2.5;
    p.design(f, fs, q, 7.5);
    const double g = EqPeakFilter::inverseEffectiveQ(f, fs, q);
    // k is the prewarped frequency, here tan(π/16), about 0.199. The three coefficients share the
    // divisor d, so a change to one of its terms moves them all.
    const double k = std::tan(kPi * f / fs), d = 1 + g * k + k * k;
    EXPECT_NEAR(p.a1(), 2 * (k * k - 1) / d, 1e-14);
    EXPECT_NEAR(p.a2(), (1 - g * k + k * k) / d, 1e-14);
    EXPECT_NEAR(p.b(), g * k / d, 1e-14);
    // 7.5 dB is a factor of about 2.371, stored as 1.371: the share of the band-pass that is added
    // to the unfiltered signal to reach the full gain.
    EXPECT_NEAR(p.gainMinusOne(), std::pow(10.0, 7.5 / 20) - 1, 1e-14);
    EXPECT_NEAR(p.scaledGain(), p.b() * p.gainMinusOne(), 1e-15);
    // At its own frequency the band-pass passes the signal with gain 1 and no phase shift,
    // whatever the Q.
    const std::complex<double> bp = p.bandPassResponse(f, fs);
    EXPECT_NEAR(bp.real(), 1.0, 1e-9);
    EXPECT_NEAR(bp.imag(), 0.0, 1e-9);
}

TEST(EqPeakFilterDesign, KindFollowsTheSignOfTheGain) {
    EqPeakFilter p;
    // 0 means no design yet; afterwards a cut is 1, a boost 2 and a gain of exactly 0 is 3.
    EXPECT_EQ(p.kind(), 0);
    p.design(1000, 48000, 1, -3);
    EXPECT_EQ(p.kind(), 1);
    p.design(1000, 48000, 1, 0);
    EXPECT_EQ(p.kind(), 3);
    p.design(1000, 48000, 1, 3);
    EXPECT_EQ(p.kind(), 2);
    // Comparisons with NaN are false, so a NaN gain has to be caught by the design; it ends as
    // kind 2 with a usable gain.
    p.design(1000, 48000, 1, std::nan(""));
    EXPECT_EQ(p.kind(), 2);
    EXPECT_TRUE(std::isfinite(p.boostDb(1000, 48000, p.gainMinusOne())));
}

TEST(EqPeakFilterResponse, BoostAndCutReachPlusAndMinusTheGainAtTheBandFrequency) {
    // The highest frequency, 18000 Hz, is still below half of the lowest rate, 22050 Hz.
    for (double fs : {44100.0, 48000.0, 96000.0})
        for (double f : {100.0, 1000.0, 9000.0, 18000.0})
            for (double gain : {1.0, 6.0, 15.0}) {
                EqPeakFilter p;
                p.design(f, fs, 3.0, gain);
                // The responses take the linear gain less one, as gainMinusOne() holds it, not
                // decibels.
                const double v = std::pow(10.0, gain / 20.0);
                EXPECT_NEAR(p.boostDb(f, fs, v - 1), 20 * std::log10(v), 1e-9) << fs << " " << f;
                EXPECT_NEAR(p.cutDb(f, fs, v - 1), -20 * std::log10(v), 1e-9) << fs << " " << f;
                // Away from the band both come back towards 0 dB and stay mirror images.
                EXPECT_NEAR(p.boostDb(f / 3, fs, v - 1) + p.cutDb(f / 3, fs, v - 1), 0.0, 1e-9);
            }
    EqPeakFilter unset;
    unset.copyFrom(EqPeakFilter());
    EXPECT_EQ(unset.boostDb(1000, 48000, 1.0), 0.0); // all coefficients 0: a flat response
}

TEST(EqPeakFilterProcessing, PushAdvancesAndPeekLooksAhead) {
    EqPeakFilter p;
    p.design(2000, 48000, 1.5, 6);
    // A model of the filter's history: y1 and y2 are the last two outputs, u1 and u2 the last two
    // inputs already multiplied by b.
    double y1 = 0, y2 = 0, u1 = 0, u2 = 0;
    for (int i = 0; i < 40; ++i) {
        const double x = std::cos(i * 0.7) + (i == 0 ? 1.0 : 0.0);
        const double expected = p.b() * x - u2 - p.a1() * y1 - p.a2() * y2;
        EXPECT_DOUBLE_EQ(p.peek(x), expected) << i;
        // This is peek for an input of 0, what the history alone would put out next.
        EXPECT_DOUBLE_EQ(p.peekSilent(), -u2 - p.a1() * y1 - p.a2() * y2) << i;
        EXPECT_DOUBLE_EQ(p.peek(x), expected) << "peek must not advance";
        p.push(x);
        // The older value is overwritten first; the other order would lose y1 and u1 before they
        // move down.
        y2 = y1, y1 = expected, u2 = u1, u1 = p.b() * x;
    }

    // copyFrom takes the design but not the history.
    EqPeakFilter q;
    q.copyFrom(p);
    EXPECT_EQ(q.a1(), p.a1());
    EXPECT_EQ(q.b(), p.b());
    EXPECT_EQ(q.kind(), p.kind());
    EXPECT_EQ(q.scaledGain(), p.scaledGain());
    // Without history the silent output is 0, while p still rings from its forty inputs.
    EXPECT_EQ(q.peekSilent(), 0.0);
    EXPECT_NE(p.peekSilent(), 0.0);
}

TEST(EqPeakFilterLimits, OutOfRangeArgumentsGiveFiniteResponses) {
    for (double q : {0.0, -2.0, std::nan("")})
        for (double f : {0.0, -10.0, 24000.0, 60000.0}) {
            EqPeakFilter p;
            p.design(f, 48000, q, 6);
            EXPECT_TRUE(std::isfinite(p.boostDb(1000, 48000, p.gainMinusOne()))) << q << " " << f;
            EXPECT_TRUE(std::isfinite(p.cutDb(1000, 48000, p.gainMinusOne()))) << q << " " << f;
        }
    EqPeakFilter p;
    // A sample rate of 0 would put a division by zero into f / fs.
    p.design(1000, 0.0, 1, 6);
    EXPECT_TRUE(std::isfinite(p.a1()) && std::isfinite(p.a2()) && std::isfinite(p.b()));
}

} // namespace

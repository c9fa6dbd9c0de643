// The vintage-EQ converters and response model.
#include "widgets/graphs/VeqModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <algorithm>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

// The graph's calls for a model with every band off.
void allOff(VeqModel& m) {
    // The parameter numbers are the model's own types, not the console parameters 11 to 36 that
    // the table tests further down map onto them. 4 switches the LO band and 24 the HI band.
    m.setParameter(4, 0);
    m.setParameter(24, 0);
    // MID1 to MID4 lie four types apart: switch, gain, Q, frequency. MID1 is 7, 8, 9, 10 and MID2
    // is 11, 12, 13, 14, which is why later tests can write base + 1 and base + 2 from a gain
    // type.
    for (int type : {7, 11, 15, 19})
        m.setParameter(type, 0);
}

TEST(VEQParam, CreateMakesOneConverterPerKind) {
    // create() hands back the base type, so a dynamic_cast is what tells which converter was made.
    // Kinds 0 to 3 exist; a kind on either side of them gives null, which a caller must test for
    // before converting.
    EXPECT_NE(dynamic_cast<LinearVEQParam*>(VEQParam::create(0, 0, 1, 0, 1).get()), nullptr);
    EXPECT_NE(dynamic_cast<LogVEQParam*>(VEQParam::create(1, 0, 60, 0.5f, 16).get()), nullptr);
    EXPECT_NE(dynamic_cast<NullVEQParam*>(VEQParam::create(2, 0, 3, 0, 3).get()), nullptr);
    EXPECT_NE(dynamic_cast<FreqTblVEQParam*>(VEQParam::create(3, 0, 136, 15.85f, 39800).get()), nullptr);
    EXPECT_EQ(VEQParam::create(4, 0, 1, 0, 1), nullptr);
    EXPECT_EQ(VEQParam::create(-1, 0, 1, 0, 1), nullptr);
}

TEST(VEQParam, LinearAndLogConvertBothWays) {
    // 360 raw steps span 36 dB, so one step is 0.1 dB. Going back, 9 dB lies 27 dB above the
    // bottom: 27 / 36 * 360 = 270 steps, and -180 + 270 = 90.
    const auto gain = VEQParam::create(0, -180, 180, -18, 18);
    EXPECT_EQ(gain->toPhysical(0), 0.0f);
    EXPECT_EQ(gain->toPhysical(180), 18.0f);
    EXPECT_EQ(gain->fromPhysical(-18), -180);
    EXPECT_EQ(gain->fromPhysical(9), 90);
    // The range 0.5 to 16 is a factor of 32, or five doublings over 60 steps, so 12 steps double
    // the value: 0.5 becomes 1 at 12 and 4 at 36. Back from 2.01 the exact position is about
    // 24.09, which lands on 24.
    const auto q = VEQParam::create(1, 0, 60, 0.5f, 16);
    EXPECT_NEAR(q->toPhysical(0), 0.5f, 1e-6);
    EXPECT_NEAR(q->toPhysical(12), 1.0f, 1e-5);
    EXPECT_NEAR(q->toPhysical(36), 4.0f, 1e-5);
    EXPECT_NEAR(q->toPhysical(60), 16.0f, 1e-4);
    EXPECT_EQ(q->fromPhysical(2.01f), 24);
    // This kind passes numbers straight through, and a fraction is cut off, not rounded: 2.7 gives
    // 2.
    const auto type = VEQParam::create(2, 0, 3, 0, 3);
    EXPECT_EQ(type->toPhysical(2), 2.0f);
    EXPECT_EQ(type->fromPhysical(2.7f), 2);
}

TEST(VEQParam, TheFrequencyTableHoldsFortiethsOfADecadeAndStaysInside) {
    // Entry i is 10 to the power (i + 48) / 40. Entry 0 is 10^1.2 = 15.85 Hz, entry 72 is 10^3 and
    // entry 136 is 10^4.6, so a decade is 40 entries further on.
    const auto& t = FreqTblVEQParam::table();
    EXPECT_EQ(t.size(), 137u);
    EXPECT_NEAR(t[0], 15.8489, 1e-4);
    EXPECT_NEAR(t[32], 100.0, 1e-9);
    EXPECT_NEAR(t[72], 1000.0, 1e-9);
    EXPECT_NEAR(t[112], 10000.0, 1e-8);
    EXPECT_NEAR(t[136], 39810.7, 0.05);
    const auto f = VEQParam::create(3, 0, 136, 15.85f, 39810.7f);
    EXPECT_EQ(f->fromPhysical(50000), 136);
    EXPECT_EQ(f->fromPhysical(1000), 72);
    EXPECT_EQ(f->fromPhysical(1010), 73); // between two entries: the upper one
    EXPECT_EQ(f->fromPhysical(1), 0);
    // Raw values index the table, so they have to be held to 0 and 136 before the lookup;
    // otherwise -1 or 1 << 30 would read outside it.
    EXPECT_EQ(f->toPhysical(-1), static_cast<float>(t[0]));
    EXPECT_EQ(f->toPhysical(137), static_cast<float>(t[136]));
    EXPECT_EQ(f->toPhysical(1 << 30), static_cast<float>(t[136]));
}

TEST(VEQParam, EmptyRangesBadValuesAndRawValuesOutsideTheLimitsStayDefined) {
    // An unbound parameter: raw limits 0 and 0.
    for (int kind = 0; kind < 3; ++kind) {
        // Equal raw limits make the raw span zero, and a plain division by it would give infinity
        // or NaN. Kinds 0 and 1 answer the lower limit, while kind 2 still passes 3 through, so
        // the empty raw limits do not hold it.
        const auto p = VEQParam::create(kind, 0, 0, 0.5f, 16);
        EXPECT_TRUE(std::isfinite(p->toPhysical(5))) << kind;
        EXPECT_EQ(p->fromPhysical(3.0f), kind == 2 ? 3 : 0) << kind;
    }
    const auto q = VEQParam::create(1, 0, 60, 0.5f, 16);
    // Zero, negatives and NaN have no usable logarithm, and converting NaN or 1e30 to int is
    // undefined in C++. They must be caught before the cast: the first three give the lowest raw
    // value, the last the highest.
    EXPECT_EQ(q->fromPhysical(0.0f), 0);
    EXPECT_EQ(q->fromPhysical(-4.0f), 0);
    EXPECT_EQ(q->fromPhysical(std::nanf("")), 0);
    EXPECT_EQ(q->fromPhysical(1e30f), 60);
    // Raw 90 is held at 60; carried on along the curve it would give about 90.5.
    EXPECT_NEAR(q->toPhysical(90), 16.0f, 1e-4);
    const auto gain = VEQParam::create(0, -180, 180, -18, 18);
    EXPECT_EQ(gain->fromPhysical(std::nanf("")), -180);
    EXPECT_EQ(gain->fromPhysical(1e30f), 180);
    EXPECT_EQ(gain->fromPhysical(-1e30f), -180);
    // Here the physical range is the empty one, so the division to guard is the one by maximum
    // minus minimum.
    EXPECT_EQ(VEQParam::create(0, 0, 10, 5, 5)->fromPhysical(5), 0);
    EXPECT_EQ(VEQParam::create(2, 0, 3, 0, 3)->fromPhysical(std::nanf("")), 0);
    EXPECT_EQ(VEQParam::create(2, 0, 3, 0, 3)->fromPhysical(1e30f), 3);
}

TEST(VeqModel, EveryBandOffReadsZeroDecibels) {
    VeqModel m;
    m.setSampleRate(48000);
    allOff(m);
    m.setParameter(10, 1000); // MID1 at 1 kHz, +12 dB, but off
    m.setParameter(8, 12);
    // The comparison is exact on purpose: a band that is off must add nothing at all, not a tiny
    // rounding remainder. Index 0 asks for the combined response.
    for (double f : {20.0, 100.0, 1000.0, 10000.0, 20000.0})
        EXPECT_EQ(m.response(f, 0), 0.0) << f;
}

TEST(VeqModel, OneMidBandReadsItsGainAtItsFrequency) {
    VeqModel m;
    m.setSampleRate(48000);
    allOff(m);
    m.setParameter(11, 1); // MID2 on
    m.setParameter(14, 2500);
    m.setParameter(13, 2);
    m.setParameter(12, 9);
    // Index 0 is the sum of the bands and index 3 is MID2 alone (1 is LO, 2 to 5 are the MIDs, 6
    // is HI). With the other bands off both read the same 9 dB.
    EXPECT_NEAR(m.response(2500, 0), 9.0, 1e-9);
    EXPECT_NEAR(m.response(2500, 3), 9.0, 1e-9);
    EXPECT_LT(m.response(250, 0), 0.5);
    // A cut of the same band mirrors it.
    m.setParameter(12, -9);
    EXPECT_NEAR(m.response(2500, 0), -9.0, 1e-9);
    EXPECT_NEAR(m.response(2500, 3), -9.0, 1e-9);
}

TEST(VeqModel, ABoostAndAnEqualCutAtOneFrequencyCancelEverywhere) {
    VeqModel m;
    m.setSampleRate(44100);
    allOff(m);
    for (int type : {7, 11})
        m.setParameter(type, 1);
    // Both bands get the same frequency and Q and differ only in the sign of their gain. The cut
    // has to be the exact inverse of the boost for the decibels to cancel away from 700 Hz too.
    for (int base : {8, 12}) {
        m.setParameter(base + 2, 700);
        m.setParameter(base + 1, 3);
    }
    m.setParameter(8, 6);
    m.setParameter(12, -6);
    for (double f : {30.0, 300.0, 700.0, 5000.0, 19000.0})
        EXPECT_NEAR(m.response(f, 0), 0.0, 1e-9) << f;
}

TEST(VeqModel, ShelvesAreDesignedAtTheirWarpedCorners) {
    const double fs = 48000;
    // Scales a corner in the bilinear transform's warped domain: tan takes the frequency there,
    // the factor is applied, atan brings it back. Ten times 100 Hz thus becomes 998.59 Hz, not
    // 1000, and a tenth of 10 kHz becomes about 1170 Hz.
    auto corner = [&](double f, double factor) {
        return fs / kPi * std::atan(factor * std::tan(kPi * f / fs));
    };
    EXPECT_NEAR(corner(100, 10), 998.59, 0.01);
    EXPECT_NEAR(corner(10000, 0.1), 1170, 1.0);

    VeqModel m;
    m.setSampleRate(fs);
    m.setParameter(3, 2);
    m.setParameter(6, 100);
    m.setParameter(5, 8);
    IirFilter lo;
    lo.designLowShelfOuter(corner(100, 10), 8, fs);
    m.setParameter(23, 3);
    m.setParameter(26, 10000);
    m.setParameter(25, -5);
    IirFilter hi;
    // This HI type scales its corner by 1 / sqrt(10), not by the tenth checked above, so the
    // factor belongs to the filter type and not to the band.
    hi.designHighShelf2Outer(corner(10000, 0.31622776601683794), -5, fs);
    for (double f : {50.0, 998.59, 5000.0}) {
        EXPECT_NEAR(m.response(f, 1), lo.magnitudeDb(f, fs), 1e-12) << f;
        EXPECT_NEAR(m.response(f, 6), hi.magnitudeDb(f, fs), 1e-12) << f;
    }
    EXPECT_EQ(m.loFilter(1).magnitudeDb(300, fs), m.loFilter(0).magnitudeDb(300, fs));
    // Combined: LO and HI add their decibels to the flat MID sum.
    allOff(m);
    m.setParameter(4, 1);
    m.setParameter(24, 1);
    EXPECT_NEAR(m.response(300, 0), lo.magnitudeDb(300, fs) + hi.magnitudeDb(300, fs), 1e-12);
}

TEST(VeqModel, FilterTypesDesignHighAndLowPassBands) {
    const double fs = 48000;
    VeqModel m;
    m.setSampleRate(fs);
    m.setParameter(3, 0);
    m.setParameter(6, 200);
    EXPECT_NEAR(m.response(200, 1), -3.0103, 1e-3); // second-order Butterworth at its corner
    m.setParameter(3, 1);
    IirFilter one;
    one.designOnePoleHighPass(200, fs);
    // Exact equality holds only while the model runs the same design function on the same numbers;
    // a reordered calculation could already fail here.
    EXPECT_EQ(m.response(500, 1), one.magnitudeDb(500, fs));
    m.setParameter(23, 0);
    m.setParameter(26, 5000);
    EXPECT_NEAR(m.response(5000, 6), -3.0103, 1e-3);
    m.setParameter(23, 1);
    one.designOnePoleLowPass(5000, fs);
    EXPECT_EQ(m.response(2000, 6), one.magnitudeDb(2000, fs));
    m.setParameter(3, 99); // held at the nearest type
    EXPECT_EQ(m.loType(), 3);
}

TEST(VeqModel, FrequenciesAboveTheLimitAreReadAtIt) {
    VeqModel m;
    m.setSampleRate(48000);
    m.setParameter(23, 2);
    m.setParameter(25, 6);
    // The limit is 0.48 of the sample rate, 23040 Hz at 48 kHz. A HI shelf with 6 dB is set so
    // that the responses compared are not simply flat.
    EXPECT_EQ(m.response(30000, 0), m.response(0.48 * 48000, 0));
    EXPECT_EQ(m.response(30000, 6), m.response(0.48 * 48000, 6));
    EXPECT_EQ(m.response(1000, 7), 0.0);
}

TEST(VeqModel, ResetStoredValuesAndGains) {
    VeqModel m;
    m.setParameter(2, 6);
    // Decibels become an amplitude factor: 10^(6 / 20) = 10^0.3, about 1.995. At -100 dB the
    // output gain is exactly 0, not the 0.00001 the formula would give.
    EXPECT_NEAR(m.inputGain(), std::pow(10.0, 0.3), 1e-9);
    m.setParameter(27, -100);
    EXPECT_EQ(m.outputGain(), 0.0);
    m.setParameter(30, 0.25f);
    EXPECT_EQ(m.storedValue(30), 0.25f);
    m.setParameter(0, 1);
    EXPECT_EQ(m.bypass(), 1);
    m.setParameter(40, 3); // ignored

    m.setParameter(3, 0);
    m.setParameter(23, 1);
    m.setParameter(4, 0); // LO off keeps its type on a gain reset
    m.setParameter(16, 5);
    // Value 2 resets the gains. HI moves from type 1 to its shelf type 2, while LO, switched off,
    // stays at type 0. Value 0 further down resets more: LO returns to type 2 as well and the
    // output gain to 1.
    m.setParameter(1, 2);
    EXPECT_EQ(m.loType(), 0);
    EXPECT_EQ(m.hiType(), 2);
    m.setParameter(18, 1000);
    m.setParameter(17, 1);
    EXPECT_NEAR(m.response(1000, 4), 0.0, 1e-12); // gain reset
    m.setParameter(1, 0);
    EXPECT_EQ(m.loType(), 2);
    EXPECT_EQ(m.outputGain(), 1.0);
    EXPECT_NEAR(m.response(800, 0), 0.0, 1e-9); // all gains 0, shelves flat
}

} // namespace

namespace {

TEST(VeqParameters, TheTableCoversParameters11To36OnceEachWithTheirTypes) {
    EXPECT_EQ(gVeqParameters.size(), 26u);
    int typeSum = 0, converters[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < gVeqParameters.size(); ++i) {
        const VeqParameterRow& r = gVeqParameters[i];
        // Rows must stay in parameter order without gaps: row i holds parameter 11 + i.
        EXPECT_EQ(r.parameter, 11 + static_cast<int>(i));
        EXPECT_EQ(std::string(r.name).size(), 8u) << r.name;
        typeSum += r.modelType;
        ++converters[r.converter];
        // Comparing addresses shows that the lookup returns the table's own row, not a copy.
        EXPECT_EQ(veqParameterRow(r.parameter), &r);
    }
    EXPECT_EQ(typeSum, (2 + 27) * 26 / 2);
    std::vector<int> types;
    for (const VeqParameterRow& r : gVeqParameters)
        types.push_back(r.modelType);
    std::sort(types.begin(), types.end());
    for (size_t i = 0; i < types.size(); ++i)
        EXPECT_EQ(types[i], 2 + static_cast<int>(i)); // every model type 2 … 27 once
    EXPECT_EQ(converters[VEQParam::Linear], 14);
    EXPECT_EQ(converters[VEQParam::Log], 4);
    EXPECT_EQ(converters[VEQParam::Null], 2);
    EXPECT_EQ(converters[VEQParam::FreqTable], 6);
    EXPECT_STREQ(veqParameterRow(11)->name, "LO  TYPE");
    EXPECT_STREQ(veqParameterRow(36)->name, "OUTPUT  ");
    EXPECT_EQ(veqParameterRow(10), nullptr);
    EXPECT_EQ(veqParameterRow(37), nullptr);
}

// As the graph does it: a converter per parameter from the memory's raw limits, raw values turned
// into physical ones and handed to the model by type.
TEST(VeqParameters, RawValuesThroughTheirConvertersDriveTheModel) {
    VeqModel m;
    m.setSampleRate(48000);
    struct Raw {
        int parameter, minimum, maximum, value;
    };
    const Raw raws[] = {
        {14, 0, 1, 0},        {34, 0, 1, 0},                // LO and HI off
        {22, 0, 1, 0},        {26, 0, 1, 0}, {30, 0, 1, 0}, // MID2 … MID4 off
        {18, 0, 1, 1},                                      // MID1 on
        {15, 0, 60, 24},                                    // Q 2
        {16, 0, 136, 72},                                   // 1 kHz
        {17, -180, 180, 120},                               // +12 dB
    };
    for (const Raw& r : raws) {
        // The raw limits come from the caller, the kind and physical range from the parameter's
        // row. The check for null has to stop the test, because the next line dereferences the
        // converter.
        const auto converter = createVeqParam(r.parameter, r.minimum, r.maximum);
        ASSERT_NE(converter, nullptr);
        m.setParameter(veqParameterRow(r.parameter)->modelType, converter->toPhysical(r.value));
    }
    // Raw 120 at 0.1 dB a step is 12 dB and raw 72 is 1 kHz, so the MID1 peak is read at its
    // centre. The tolerance allows for the converters' float results.
    EXPECT_NEAR(m.response(1000, 0), 12.0, 1e-4);
    EXPECT_EQ(createVeqParam(37, 0, 1), nullptr);
}

} // namespace

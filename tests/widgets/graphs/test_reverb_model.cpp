// The reverb model: its tables, the level tables built from the decay profiles, the time warp,
// the curves and the knob conversions.
#include "widgets/graphs/ReverbModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace {

using namespace ReverbTables;

// The graph's set-up: every parameter brought into range through the kind.
struct Model {
    ReverbModel m;
    // The defaults are the hall's reference point: kind 0, table entry 26 (2.9 s), room size 30
    // and decay 51. Tests that expect an unwarped profile or a plain 2900 ms rely on all four, so
    // changing one default shifts their expected numbers.
    Model(int kind = 0, int index = 26, int room = 30, int decay = 51) {
        m.setParameter(ReverbModel::kReverbTime, index);
        m.setParameter(ReverbModel::kRoomSize, room);
        m.setParameter(ReverbModel::kDecay, decay);
        m.setParameter(ReverbModel::kHiRatio, 10);
        m.setParameter(ReverbModel::kLoRatio, 10);
        m.setParameter(ReverbModel::kLowFreq, 20);
        m.setParameter(ReverbModel::kHpf, 0);
        m.setParameter(ReverbModel::kLpf, 60);
        // The kind goes in after the other parameters, so the envelope it selects has to pick up
        // values that were set before it.
        m.setParameter(ReverbModel::kKind, kind);
        m.setPointCount(280);
    }
};

TEST(ReverbTables, CountsAndTotals) {
    EXPECT_EQ(kReverbTimeTable.size(), 70u);
    // The 0.0 start makes the sum run in double. Entries such as 2.9f are not exact in binary, so
    // this total needs a tolerance, while the whole-number frequencies below can be compared
    // exactly.
    EXPECT_NEAR(std::accumulate(kReverbTimeTable.begin(), kReverbTimeTable.end(), 0.0), 414.7, 1e-4);
    EXPECT_FLOAT_EQ(kReverbTimeTable[26], 2.9f);
    EXPECT_FLOAT_EQ(kReverbTimeTable[47], 5.0f);
    EXPECT_FLOAT_EQ(kReverbTimeTable[57], 10.0f);
    EXPECT_FLOAT_EQ(kReverbTimeTable[69], 30.0f);
    for (size_t i = 1; i < kReverbTimeTable.size(); ++i)
        EXPECT_GT(kReverbTimeTable[i], kReverbTimeTable[i - 1]);
    EXPECT_EQ(kFrequencyTable.size(), 61u);
    EXPECT_EQ(std::accumulate(kFrequencyTable.begin(), kFrequencyTable.end(), 0.0), 182837.0);
    EXPECT_EQ(kFrequencyTable[34], 1000.0f);

    // These counts also fix the table lengths tested further down. A profile lasts its attack plus
    // 4000 samples per segment, so kind 0 gives 8199 + 19 × 4000 = 84199 samples, or 1909 whole
    // milliseconds at 44.1 samples each.
    const int counts[3] = {19, 5, 23};
    const double amplitudes[3] = {88260, 36435, 71346};
    for (int k = 0; k < 3; ++k) {
        const auto& s = kProfiles[static_cast<size_t>(k)].segments;
        EXPECT_EQ(static_cast<int>(s.size()), counts[k]);
        double sum = 0;
        for (const Segment& g : s)
            sum += g.amplitude;
        EXPECT_EQ(sum, amplitudes[k]);
    }
    EXPECT_EQ(kProfiles[0].attack.samples, 8199);
    EXPECT_DOUBLE_EQ(kProfiles[2].segments[22].rate, -2.2e-05);
}

// The expected levels are recomputed here straight from the profiles, one entry per millisecond: a
// linear ramp during the attack, then one exponential per segment, each restarting from its own
// amplitude. A default-constructed model must already hold all three tables.
TEST(ReverbDecayEnvelope, LevelTablesHaveTheirLengthsAndFollowTheProfiles) {
    ReverbModel m;
    const int lengths[3] = {1909, 517, 2113};
    const float attack[3] = {185.918f, 63.673f, 27.642f};
    for (int k = 0; k < 3; ++k) {
        const ReverbDecayEnvelope& e = m.envelope(k);
        EXPECT_EQ(e.length(), lengths[k]);
        EXPECT_NEAR(e.attackLengthMs(), attack[k], 1e-3);
        const Profile& p = kProfiles[static_cast<size_t>(k)];
        for (int i : {1, 5, 100, 300, lengths[k] - 1}) {
            // Milliseconds become samples by truncation, so entry 5 reads sample 220, not 220.5.
            // For kind 0, entry 300 is sample 13230, which is 5031 past the attack: segment 1,
            // 1031 samples in.
            const int s = static_cast<int>(i * 44.1);
            double amplitude;
            if (s < p.attack.samples) {
                amplitude = s * p.attack.slope;
            } else {
                const int seg =
                    std::min((s - p.attack.samples) / 4000, static_cast<int>(p.segments.size()) - 1);
                amplitude =
                    p.segments[static_cast<size_t>(seg)].amplitude *
                    std::exp((s - p.attack.samples - seg * 4000) * p.segments[static_cast<size_t>(seg)].rate);
            }
            EXPECT_NEAR(e.levels()[static_cast<size_t>(i)], 20 * std::log10(static_cast<float>(amplitude)),
                        1e-4)
                << k << " " << i;
        }
        // At time 0 the ramp's amplitude is 0, whose logarithm is minus infinity. Entry 0 is
        // therefore extended backwards along the line through entries 1 and 2, which keeps
        // interpolation below 1 ms finite.
        EXPECT_FLOAT_EQ(e.levels()[0], e.levels()[1] - (e.levels()[2] - e.levels()[1]));
    }
}

TEST(ReverbModelTime, ScaledReverbTimeStretchesByRoomSizeInWholeMilliseconds) {
    // Arguments are kind, room size and table index. Five steps below the hall's reference of 30
    // give 2900 × 0.965^5 = 2426.8 ms, rounded to 2427 and returned in seconds.
    EXPECT_NEAR(ReverbModel::scaledReverbTime(0, 25, 26), 2.427f, 1e-6);
    EXPECT_NEAR(ReverbModel::scaledReverbTime(0, 30, 26), 2.900f, 1e-6);
    EXPECT_NEAR(ReverbModel::scaledReverbTime(0, 20, 26), std::round(2900 * std::pow(0.965, 10)) / 1000,
                1e-6);
    // Above the reference the factor per step is 1.035. Room size 21 is two steps up for this
    // kind: 500 × 1.035² = 535.6, so 0.536 s.
    EXPECT_NEAR(ReverbModel::scaledReverbTime(1, 21, 2), std::round(500 * std::pow(1.035, 2)) / 1000, 1e-6);
    EXPECT_NEAR(ReverbModel::scaledReverbTime(7, 0, 26), 2.9f, 1e-6); // no kind: unscaled
}

// With gain 1, slope 1 and offset 0 in each band, the warp must map a time to itself. This pins
// the references: any drift in them shows up here as a stretched profile.
TEST(ReverbModelWarp, HallAtItsReferencesIsTheStoredProfile) {
    Model hall;
    const ReverbDecayEnvelope& e = hall.m.envelope();
    for (int band = 0; band < 3; ++band) {
        EXPECT_NEAR(e.bandGain(band), 1.0f, 1e-6);
        EXPECT_NEAR(e.slope(band), 1.0f, 1e-5);
        EXPECT_NEAR(e.offset(band), 0.0f, 1e-3);
    }
    EXPECT_NEAR(e.attackScale(), 1.0f, 1e-5);
    EXPECT_NEAR(e.attackEnd(), e.attackLengthMs(), 1e-3);
    for (float t : {10.0f, 150.0f, 700.0f})
        EXPECT_NEAR(e.warp(t, 1), t, 1e-2);
}

TEST(ReverbModelWarp, TheAttackEndIsHeldAtFourTenthsOfTheReverbTime) {
    // Room at the most build-up: 16^(37/63) × its attack ratio is above 0.4.
    Model room(1, 10, 19, 63);
    const ReverbDecayEnvelope& e = room.m.envelope();
    // The attack end is in milliseconds and the scaled reverb time in seconds, hence the factor
    // 1000. The smaller decay below must land strictly under the same limit, which shows that the
    // limit is not applied to every setting.
    EXPECT_NEAR(e.attackEnd(), 0.4f * ReverbModel::scaledReverbTime(1, 19, 10) * 1000.0f, 1e-3);
    Model less(1, 10, 19, 20);
    EXPECT_LT(less.m.envelope().attackEnd(), 0.4f * ReverbModel::scaledReverbTime(1, 19, 10) * 1000.0f);
}

TEST(ReverbModelWarp, LevelAtTheTableLengthReadsTheLastEntryAndBeyondContinuesTheLastSlope) {
    ReverbModel m;
    const ReverbDecayEnvelope& e = m.envelope(1);
    const int n = e.length();
    // Interpolating at n would need an entry past the end of the table, so that time has to return
    // entry n − 1 instead.
    EXPECT_FLOAT_EQ(e.levelAt(static_cast<float>(n)), e.levels()[static_cast<size_t>(n - 1)]);
    // 8.685889638 is 20 / ln 10. It turns the final rate, a natural exponent per millisecond, into
    // decibels per millisecond, so the tail goes on as a straight line in dB.
    EXPECT_NEAR(e.levelAt(n + 100.0f),
                e.levels()[static_cast<size_t>(n - 1)] + 8.685889638f * e.finalRate() * 100.0f, 1e-3);
    EXPECT_NEAR(e.levelAt(10.5f), (e.levels()[10] + e.levels()[11]) / 2, 1e-4);
    // A negative time or a NaN must not reach the table as an index. Converting NaN to an integer
    // is undefined in C++, so it has to be caught before the lookup.
    EXPECT_TRUE(std::isfinite(e.levelAt(-5.0f)));
    EXPECT_TRUE(std::isfinite(e.levelAt(std::nanf(""))));
}

// The envelope is driven here without the model, which shows the order it needs: build the level
// table, set the fields and band gains, then recompute before reading slopes, offsets or warped
// times.
TEST(ReverbModelWarp, AZeroBandGainKeepsTheSlopesFinite) {
    ReverbDecayEnvelope e(0);
    const Profile& p = kProfiles[0];
    e.build(p.attack, p.segments, static_cast<int>(p.segments.size()));
    e.reverbTimeIndex = 26, e.roomSize = 30, e.decay = 51;
    e.setBandGain(2, 0.0f);
    e.recompute();
    EXPECT_TRUE(std::isfinite(e.slope(2)));
    EXPECT_TRUE(std::isfinite(e.offset(2)));
    EXPECT_TRUE(std::isfinite(e.levelAt(e.warp(300.0f, 2))));
}

TEST(ReverbModelCurves, ColumnsBeforeTheInitialDelayAreSilent) {
    Model hall;
    hall.m.setParameter(ReverbModel::kInitialDelay, 1250);
    hall.m.setVisibleSpan(500);
    std::vector<float> out(280);
    ASSERT_EQ(hall.m.sampleEnvelope(1, out), 280);
    // Band 1 is drawn with the loss of both filters at 1 kHz. The loss is added after the −96 dB
    // floor, so silent columns sit at −96 plus the loss and not at −96 itself.
    const float loss = static_cast<float>(hall.m.lowPass().magnitudeDb(1000, 44100) +
                                          hall.m.highPass().magnitudeDb(1000, 44100));
    for (int i = 0; i < 280; ++i) {
        // Column i stands for i × 500 / 280 ms. Column 69 is at 123.2 ms and must be silent;
        // column 70 falls exactly on the 125 ms delay and is left out of the check.
        const float t = i * 500.0f / 280.0f;
        if (t < 125.0f) {
            EXPECT_FLOAT_EQ(out[static_cast<size_t>(i)], -96.0f + loss) << i;
        }
    }
    EXPECT_GT(out[100], -30.0f); // the reverb is sounding at 178 ms
    // Fewer slots than columns are filled, never more.
    std::vector<float> shorter(10);
    EXPECT_EQ(hall.m.sampleEnvelope(0, shorter), 10);
}

// The reverb time curve includes the initial delay, which is stored in tenths of a millisecond:
// 200 adds 20 ms to the 2900. Ratios of 10 mean a factor of 1.0, so the curve is flat.
TEST(ReverbModelCurves, FlatShelvesGiveTheReverbTimeEverywhereAndTheFilterCurveIsFloored) {
    Model hall;
    hall.m.setParameter(ReverbModel::kInitialDelay, 200);
    std::vector<float> time(90), filter(90);
    hall.m.sampleReverbTime(time);
    for (float v : time)
        EXPECT_NEAR(v, 2900.0f + 20.0f, 0.05f);
    hall.m.setParameter(ReverbModel::kHiRatio, 1); // −20 dB above 4 kHz
    hall.m.sampleReverbTime(time);
    // The bound is 580 + 20 = 600 ms. A full factor of 0.1 would give 310 ms, so the last column
    // need not have reached the bottom of the shelf.
    EXPECT_LT(time[89], 0.2f * 2900.0f + 20.0f);
    hall.m.setParameter(ReverbModel::kHpf, 52);
    hall.m.setParameter(ReverbModel::kLpf, 34);
    hall.m.sampleFilter(filter);
    for (float v : filter)
        EXPECT_GE(v, -96.0f);
    EXPECT_NEAR(ReverbModel::curveFrequency(0, 90), 20.0f, 1e-4);
    // The upper end of the axis is exclusive: the last of 90 columns stays short of 20 kHz.
    EXPECT_LT(ReverbModel::curveFrequency(89, 90), 20000.0f);
}

// Neighbouring entries divide at the square root of their product, the midpoint on a logarithmic
// axis. Above 1000 Hz the switch to entry 35 falls between 1040 and 1050 Hz, and frequencies
// outside the table take its first or last index.
TEST(ReverbModelKnobs, FrequencyIndexesRoundAtTheGeometricMean) {
    EXPECT_EQ(ReverbModel::indexForFrequency(1040), 34);
    EXPECT_EQ(ReverbModel::indexForFrequency(1050), 35);
    EXPECT_EQ(ReverbModel::indexForFrequency(25000), 60);
    EXPECT_EQ(ReverbModel::indexForFrequency(5), 0);
    EXPECT_EQ(ReverbModel::indexForFrequency(1000), 34);
}

TEST(ReverbModelKnobs, DraggedTimesConvertBackToValues) {
    Model hall;
    // Reverb time between 2.0 and 2.1 s: the nearer entry.
    EXPECT_EQ(hall.m.valueForTime(ReverbModel::kReverbTime, 2040.0f), 17);
    EXPECT_EQ(hall.m.valueForTime(ReverbModel::kReverbTime, 2060.0f), 18);
    EXPECT_EQ(hall.m.valueForTime(ReverbModel::kReverbTime, 100000.0f), 69);
    // Initial delay in whole milliseconds.
    EXPECT_EQ(hall.m.valueForTime(ReverbModel::kInitialDelay, 42.7f), 420);
    // 500 ms would be 5000 tenths, so it is held at the maximum of 1250.
    EXPECT_EQ(hall.m.valueForTime(ReverbModel::kInitialDelay, 500.0f), 1250);
    // Room size at the reference reverb time is the reference.
    EXPECT_EQ(hall.m.valueForTime(ReverbModel::kRoomSize, 2900.0f), 30);
    // The inverse of the room scaling. Size 25 lies at about 2426.8 ms and size 26 at about
    // 2514.8, so the added millisecond puts the time just above 25 and clear of the boundary.
    EXPECT_EQ(hall.m.valueForTime(ReverbModel::kRoomSize, 2900.0f * std::pow(0.965f, 5.0f) + 1.0f), 25);
    // Ratios are tenths of the reverb time: 1450 / 2900 is 0.5, giving 5. The next call would give
    // about 34 and is held at 14.
    EXPECT_EQ(hall.m.valueForTime(ReverbModel::kHiRatio, 1450.0f), 5);
    EXPECT_EQ(hall.m.valueForTime(ReverbModel::kLoRatio, 10000.0f), 14);
    // A round trip: the decay knob sits at the reverb time multiplied by the attack ratio, and
    // converting that position back must return the decay of 51 it came from.
    EXPECT_EQ(hall.m.valueForTime(ReverbModel::kDecay, hall.m.knobTime(ReverbModel::kReverbTime) *
                                                           hall.m.envelope().attackRatio()),
              51);
    EXPECT_EQ(hall.m.knobTime(ReverbModel::kReverbTime), 2900.0f);
    EXPECT_EQ(hall.m.knobTime(ReverbModel::kHiRatio), 2900.0f);
}

// The delay is subtracted before a time is converted, so these three leave zero or a negative
// number. A logarithm of that is infinite or NaN, and the answer must be the parameter's minimum
// instead: 0 for room size and decay, 1 for the ratio.
TEST(ReverbModelKnobs, TimesAtOrBeforeTheInitialDelayAnswerTheLowEnd) {
    Model hall;
    hall.m.setParameter(ReverbModel::kInitialDelay, 300); // 30 ms
    for (float t : {30.0f, 10.0f, -5.0f}) {
        EXPECT_EQ(hall.m.valueForTime(ReverbModel::kRoomSize, t), 0) << t;
        EXPECT_EQ(hall.m.valueForTime(ReverbModel::kDecay, t), 0) << t;
        EXPECT_EQ(hall.m.valueForTime(ReverbModel::kHiRatio, t), 1) << t;
        EXPECT_FALSE(std::isnan(hall.m.activeSpanValue(ReverbModel::kRoomSize, t))) << t;
        EXPECT_EQ(hall.m.activeSpanValue(ReverbModel::kRoomSize, t), 0.0f) << t;
    }
    EXPECT_EQ(hall.m.activeSpanValue(ReverbModel::kLoRatio, 1e9f), 14.0f);
    // This conversion keeps fractions, unlike valueForTime, and also counts from the end of the
    // delay: 1450 of 2900 ms is 5.0 tenths.
    EXPECT_NEAR(hall.m.activeSpanValue(ReverbModel::kHiRatio, 30.0f + 1450.0f), 5.0f, 1e-4);
}

TEST(ReverbModelParameters, ValuesAreTruncatedAndClampedIntoTheirRanges) {
    Model hall;
    hall.m.setParameter(ReverbModel::kHiRatio, 0);
    EXPECT_EQ(hall.m.parameter(ReverbModel::kHiRatio), 1);
    hall.m.setParameter(ReverbModel::kLpf, 3);
    EXPECT_EQ(hall.m.parameter(ReverbModel::kLpf), 34);
    hall.m.setParameter(ReverbModel::kRoomSize, -7);
    EXPECT_EQ(hall.m.parameter(ReverbModel::kRoomSize), 0);
    hall.m.setParameter(ReverbModel::kReverbTime, 12.9);
    EXPECT_EQ(hall.m.parameter(ReverbModel::kReverbTime), 12);
    // NaN passes through ordinary comparisons as false, so a plain clamp could let it by. It must
    // end up as 0.
    hall.m.setParameter(ReverbModel::kDecay, std::nan(""));
    EXPECT_EQ(hall.m.parameter(ReverbModel::kDecay), 0);
    hall.m.setParameter(ReverbModel::kParameter10, 500);
    EXPECT_EQ(hall.m.parameter(ReverbModel::kParameter10), 127);
    hall.m.setParameter(ReverbModel::kDiffusion, 4);
    EXPECT_EQ(hall.m.parameter(ReverbModel::kDiffusion), 4);
    hall.m.setParameter(ReverbModel::kKind, 9);
    EXPECT_EQ(hall.m.kind(), 2);
    EXPECT_EQ(&hall.m.envelope(), &hall.m.envelope(2));
    // Index 12 was set while the hall was selected, yet the envelope of kind 2 must hold it after
    // the switch. Otherwise changing the kind would draw with stale settings.
    EXPECT_EQ(hall.m.envelope().reverbTimeIndex, 12);
    hall.m.setParameter(ReverbModel::kLowFreq, 0);
    EXPECT_EQ(hall.m.lowShelfFrequency(), 22.0f);
}

} // namespace

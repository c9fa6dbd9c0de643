/*
 * Turns EQ band records into an integer response curve by adding up stored shapes.
 * EqCurveCalculator clears the curve, sorts the records into groups and hands their bands to
 * eqCurveAddBand, which picks a shape and lets placeSymmetric or placeOneSided lay it around the
 * band's centre point. A group of one adds straight into the curve. A larger group is drawn band
 * by band into a scratch curve, summed as linear gains and turned back into levels.
 */
#include "widgets/graphs/EqCurveCalculator.h"

#include "widgets/graphs/EqShapeTables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

using namespace EqShapeDesign;

// Built on the first call and kept until the program ends, so the returned pointer stays valid.
const float* eqGainTable() {
    static const std::array<float, kEqGainTableSize> table = [] {
        std::array<float, kEqGainTableSize> t{};
        for (int k = 0; k < kEqGainTableSize; ++k)
            t[static_cast<size_t>(k)] = static_cast<float>(std::pow(2.0, k / 600.0));
        return t;
    }();
    return table.data();
}

float eqLevelToGain(int v) {
    // 3072 units double the gain and the table has 600 steps per doubling: v = 3072 gives k = 600
    // and 2.0, v = -3072 reads the same entry and gives 0.5. The cast truncates towards zero, so
    // levels -5 to 5 all give exactly 1. Beyond k = ±1800 the power is computed directly, which
    // keeps the index inside the table.
    const int k = static_cast<int>(static_cast<float>(v) * 0.1953125f); // 600/3072
    if (k >= 0 && k <= 1800)
        return eqGainTable()[k];
    if (k < 0 && k >= -1800)
        return 1.0f / eqGainTable()[-k];
    return std::pow(2.0f, static_cast<float>(v) / 3072.0f);
}

namespace {

// Where a band lands on the curve: its centre point and the frequency-index step of one point.
struct Placement {
    int* points;
    int n;
    int centre;
    float step;

    // The shape position at distance i from the centre: 240 at the band frequency.
    int position(int i) const {
        return static_cast<int>(static_cast<float>(kCentre) - static_cast<float>(i) * step);
    }
    // Ignores points off the curve, so the placing loops may start or run outside it.
    void add(int point, int v) const {
        if (point >= 0 && point < n)
            points[point] += v;
    }
};

// Needs maximum above minimum, since range is a divisor. With n = 255 and indexes 0 to 254 the
// step is 1 and frequency 100 lands on point 100. A frequency outside the range gives a centre
// below 0 or beyond n - 1, and its shape can still reach into the curve.
Placement placementOf(const T_EQ_CURVE& curve, const T_EQ_BAND& band) {
    const float range = static_cast<float>(curve.maximum) - static_cast<float>(curve.minimum);
    const float offset = static_cast<float>(band.frequency) - static_cast<float>(curve.minimum);
    const int centre = static_cast<int>((offset * static_cast<float>(curve.n - 1)) / range);
    // chosen: a curve of one point advances by the whole range per point
    const float step = curve.n > 1 ? range / static_cast<float>(curve.n - 1) : range;
    return {curve.points, curve.n, centre, step};
}

// A stored level scaled by the band's gain: rounded (+0.5, truncated to 16 bits).
std::int16_t scaledLevel(std::int16_t level, float scale) {
    const float x = static_cast<float>(level) * scale + 0.5f;
    // Casting a float outside the int32 range is undefined; 2147483520 is the largest float below
    // 2^31.
    const float limited = std::clamp(x, -2147483648.0f, 2147483520.0f); // stay inside int32
    return static_cast<std::int16_t>(static_cast<std::int32_t>(limited));
}

// Walks outwards from the centre, using one stored half for both sides. It ends when the position
// drops below the shape's first one or both sides have left the curve. The sign is applied after
// scaling, so a cut is the exact mirror of a boost.
void placeSymmetric(const Placement& p, const EqShape& shape, int sign, float scale, bool scaled) {
    const int first = shape.bound;
    for (int i = 0;; ++i) {
        const int s = p.position(i);
        if (s < first || (p.centre - i < 0 && p.centre + i >= p.n))
            break;
        const std::int16_t stored = shape.levels[s - first];
        const int v = sign * (scaled ? scaledLevel(stored, scale) : stored);
        p.add(p.centre - i, v);
        // At i = 0 both sides are the same point, which must be added only once.
        if (i > 0)
            p.add(p.centre + i, v);
    }
}

// One-sided shapes: full effect at position 0 on the stop side (towards lower frequencies when
// stopDown), nothing from the shape's end on towards the other side.
void placeOneSided(const Placement& p, const EqShape& shape, int sign, bool stopDown) {
    const int end = shape.bound;
    const int dir = stopDown ? -1 : 1;
    auto levelAt = [&](int position) { return position < end ? sign * shape.levels[position] : 0; };
    // Towards the stop side, from the centre to the curve's end.
    int i0 = 0;
    // A centre beyond the stop-side start of the curve would end the loop at once, so the walk
    // begins at the first point that lies on the curve.
    if (stopDown && p.centre > p.n - 1)
        i0 = p.centre - (p.n - 1);
    if (!stopDown && p.centre < 0)
        i0 = -p.centre;
    for (int i = i0;; ++i) {
        const int point = p.centre + dir * i;
        if (point < 0 || point >= p.n)
            break;
        const int s = p.position(i);
        // Past position 0 the full effect is held to the curve's end: with centre 250 and step 1,
        // point 10 reads position 0 and so do points 9 to 0.
        p.add(point, levelAt(s < 0 ? 0 : s));
    }
    // The other way, until the shape ends or the curve does.
    for (int i = 1;; ++i) {
        const int point = p.centre - dir * i;
        // Mirrors the position about 240, so it rises away from the centre: with step 1, i = 1
        // gives 480 - 239 = 241. The loop starts at 1 because the first one handled the centre.
        const int position = 2 * kCentre - p.position(i);
        if (position >= end || (stopDown ? point >= p.n : point < 0))
            break;
        p.add(point, levelAt(position));
    }
}

} // namespace

int eqCurveAddBand(T_EQ_CURVE& curve, const T_EQ_BAND& band) {
    if (band.type > kEqBandPeakParallel)
        return 0;
    // Tested after the type, so an unknown type fails even when the band is off.
    if (band.bypassed || !band.on || band.type == kEqBandNone)
        return 1;
    const Placement p = placementOf(curve, band);
    const int sign = band.gain < 0 ? -1 : 1;
    const std::int64_t magnitude = std::llabs(static_cast<std::int64_t>(band.gain));

    switch (band.type) {
    case kEqBandPeak: {
        if (magnitude == 0)
            return 1;
        // Picks the next whole decibel up and scales it down: gain 250 gives step 2, the 3 dB
        // shape, at 250/300. Gain 300 uses the same shape at scale 1, and anything above 2400 has
        // no shape.
        const std::int64_t step = (magnitude - 1) / 100;
        if (band.qIndex >= kQIndexCount || step >= kPeakSteps)
            return 0;
        const float scale = static_cast<float>(magnitude) / static_cast<float>(step * 100 + 100);
        placeSymmetric(p, gEqPeakShapes[band.qIndex * kPeakSteps + step], sign, scale, true);
        return 1;
    }
    case kEqBandPeakParallel: {
        if (magnitude == 0)
            return 1;
        if (band.qIndex >= kQIndexCount)
            return 0;
        // One 1 dB shape is stretched to the gain, 2.5 times for 250, so there is no upper gain
        // limit here.
        placeSymmetric(p, gEqPeak1dbShapes[band.qIndex], sign, static_cast<float>(magnitude) / 100.0f, true);
        return 1;
    }
    case kEqBandGraphic:
        if (band.qIndex >= kGraphicShapeCount)
            return 0;
        // Only the sign of the gain counts; its size is not used.
        placeSymmetric(p, gEqGraphicShapes[band.qIndex], sign, 1.0f, false);
        return 1;
    case kEqBandHighPass:
    case kEqBandLowPass:
        if (band.subTable >= kFilterSubTables || band.qIndex >= kQIndexCount)
            return 0;
        placeOneSided(p, gEqFilterShapes[band.subTable * kQIndexCount + band.qIndex], 1,
                      band.type == kEqBandHighPass);
        return 1;
    case kEqBandHighShelf:
    case kEqBandLowShelf: {
        if (magnitude == 0)
            return 1;
        // Shelves are not scaled: the gain is taken up to the next half decibel, so 120 gives step
        // 2, the 1.5 dB shape. The last step covers 1800.
        const std::int64_t step = (magnitude - 1) / 50;
        if (step >= kShelfSteps)
            return 0;
        const int table = band.subTable == 1 ? 0 : 1;
        placeOneSided(p, gEqShelfShapes[table][step], sign, band.type == kEqBandLowShelf);
        return 1;
    }
    default:
        return 1;
    }
}

int EqCurveCalculator(T_EQ_CURVE& curve, const T_EQ_DATASET& dataset) {
    if (!curve.points || curve.n < 1 || curve.n > kEqMaxPoints || curve.maximum <= curve.minimum)
        return 0;
    const int n = curve.n;
    std::fill(curve.points, curve.points + n, 0);

    // Group the records: consecutive records of one group number form its member list.
    std::array<std::array<int, kEqMaxBands>, kEqMaxBands> members{};
    std::array<int, kEqMaxBands> memberCount{};
    const int count = std::min<int>(dataset.count, kEqMaxBands);
    int current = -1;
    for (int r = 0; r < count; ++r) {
        const int g = dataset.bands[r].group;
        if (r == 0 || g != dataset.bands[r - 1].group) {
            // chosen: a group number above 15 is never evaluated
            current = g < kEqMaxBands ? g : -1;
            if (current >= 0)
                memberCount[static_cast<size_t>(current)] = 0;
        }
        if (current >= 0)
            members[static_cast<size_t>(current)]
                   [static_cast<size_t>(memberCount[static_cast<size_t>(current)]++)] = r;
    }

    std::array<int, kEqMaxPoints> scratch;
    std::array<float, kEqMaxPoints> sum;
    for (int g = 0; g < kEqMaxBands; ++g) {
        const int m = memberCount[static_cast<size_t>(g)];
        // Evaluation ends at the first group number without records, so groups must be numbered
        // from 0 without gaps: with groups 0, 1 and 3, group 3 is not drawn.
        if (m == 0)
            break;
        const auto& list = members[static_cast<size_t>(g)];
        if (m == 1) {
            if (!eqCurveAddBand(curve, dataset.bands[list[0]]))
                return 0;
            continue;
        }
        std::fill(sum.begin(), sum.begin() + n, 0.0f);
        for (int k = 0; k < m; ++k) {
            const T_EQ_BAND& band = dataset.bands[list[static_cast<size_t>(k)]];
            std::fill(scratch.begin(), scratch.begin() + n, 0);
            T_EQ_CURVE part{scratch.data(), n, curve.minimum, curve.maximum};
            // A failure here drops the whole group's sum; levels from earlier groups stay in the
            // curve.
            if (!eqCurveAddBand(part, band))
                return 0;
            for (int i = 0; i < n; ++i) {
                float& x = sum[static_cast<size_t>(i)];
                x += eqLevelToGain(scratch[static_cast<size_t>(i)]);
                // Leaves only the band's change from flat. Where two bands are both flat, a
                // carrier adds 1 and the other 0, so the sum is 1 and the level 0.
                if (!band.unityCarrier)
                    x -= 1.0f;
            }
        }
        for (int i = 0; i < n; ++i) {
            float x = sum[static_cast<size_t>(i)];
            if (dataset.mode == 1 && x <= 0.0f)
                x = -x;
            if (x > 0.0f) {
                // The inverse of eqLevelToGain: a sum of 2 gives 3072 units.
                const float level = 3072.0f * std::log10(x) / std::log10(2.0f);
                // chosen: a sum beyond float range is held at ±2^24 units
                curve.points[i] += static_cast<int>(std::clamp(std::round(level), -16777216.0f, 16777216.0f));
            } else {
                // Zero or a negative sum has no logarithm. This floor of -128 dB replaces what
                // earlier groups added, while later groups still add to it.
                curve.points[i] = -65536;
            }
        }
    }
    return 1;
}

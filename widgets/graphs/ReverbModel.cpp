/*
 * Turns reverb parameters into graph curves and picked times or frequencies back into parameter
 * values. Each kind has a decay profile tabulated once at 1 ms steps. The parameter setters store
 * a clamped value, pass it to the current kind's envelope or redesign a filter, and recompute the
 * time warp where it depends on that value. The curve functions then read the warped profile and
 * the filter responses, and the knob functions convert between values and times with the same
 * formulas. setKind() selects the envelope and replays the stored values into it, because setters
 * reach only the current one.
 */
#include "widgets/graphs/ReverbModel.h"

#include <algorithm>
#include <cmath>

using namespace ReverbTables;

namespace {

// The graph range of each parameter type (types 0 and 13 have none).
struct TypeRange {
    int low, high;
};
constexpr TypeRange kTypeRange[14] = {
    {0, 0},  {0, 69}, {0, 10}, {0, 1250}, {0, 52}, {34, 60}, {0, 31},
    {1, 10}, {1, 14}, {0, 63}, {1, 127},  {0, 2},  {1, 59},  {0, 0},
};

int clampTo(int v, int low, int high) {
    return std::clamp(v, low, high);
}

// Truncation of a value into a range; a value that is not a number gives the low end.
int truncatedInto(double v, int low, int high) {
    // Both range tests precede the cast because converting a double that does not fit an int is
    // undefined.
    if (std::isnan(v) || v < low)
        return low;
    if (v > high)
        return high;
    return static_cast<int>(v);
}

// Linear gain of a dB sum, 0 for the library's −100 reading of a zero response.
float linearGain(double db) {
    return db == -100.0 ? 0.0f : static_cast<float>(std::pow(10.0, db / 20.0));
}

// chosen: a band gain below −100 dB (0 included) is taken as −100 dB in the time warp, so that the
// slopes stay finite.
constexpr float kMinBandGain = 1e-5f;

} // namespace

// ---- ReverbDecayEnvelope ----

ReverbDecayEnvelope::ReverbDecayEnvelope(int kind)
    : m_kind(static_cast<std::int16_t>(std::clamp(kind, 0, 2))) {}

// Natural-log growth of the attack share per decay unit: 63 units multiply it by 16. recompute()
// applies it and valueForTime() inverts it, so both must use the same step.
float ReverbDecayEnvelope::decayStep() {
    return static_cast<float>(std::log(16.0) / 63.0);
}

// Tabulates the profile in dB, one entry per millisecond: a linear rise over the attack, then
// exponential segments of kSegmentSamples each. Must run before recompute(), which divides by the
// reference values set here.
void ReverbDecayEnvelope::build(const Attack& attack, std::span<const Segment> segments, int count) {
    m_attack = attack;
    // The segments must not be empty, since clamp needs an upper bound of at least 1.
    count = std::clamp(count, 1, static_cast<int>(segments.size()));
    // The span does not own the segments, so the caller's array has to outlive this envelope and
    // its copies.
    m_segments = segments.first(static_cast<size_t>(count));
    m_segmentCount = static_cast<std::int16_t>(count);

    const double sampleRate = kProfileSampleRate;
    // Truncated to whole milliseconds: 410 attack samples and one segment give 4410 samples, hence
    // 100 entries.
    m_length = static_cast<int>((count * static_cast<double>(kSegmentSamples) + attack.samples) / sampleRate *
                                1000.0);
    m_levels.assign(static_cast<size_t>(m_length), 0.0f);
    // Entry 0 is skipped because a linear attack starts at amplitude 0, whose logarithm is not
    // finite; it is filled in after the loop.
    for (int i = 1; i < m_length; ++i) {
        const int s = static_cast<int>(i * sampleRate * 0.001);
        double amplitude;
        if (s < attack.samples) {
            amplitude = s * attack.slope;
        } else {
            // Each segment restarts from its own amplitude. With a 410-sample attack, sample 5000
            // lies 4590 past it, so it falls in segment 1, 590 samples in.
            const int seg = std::min(
                static_cast<int>((s - attack.samples) / static_cast<double>(kSegmentSamples)), count - 1);
            const Segment& g = m_segments[static_cast<size_t>(seg)];
            amplitude =
                g.amplitude * std::exp(static_cast<int>(s - attack.samples - seg * kSegmentSamples) * g.rate);
        }
        const float single = static_cast<float>(amplitude);
        m_levels[static_cast<size_t>(i)] =
            static_cast<float>(20.0 * std::log(static_cast<double>(single)) / std::log(10.0));
    }
    // Extends the first step backwards in a straight line: entries 1 and 2 of 20 and 26 dB give 14
    // dB for entry 0.
    if (m_length >= 3)
        m_levels[0] = m_levels[1] - (m_levels[2] - m_levels[1]);

    m_attackLengthMs = static_cast<float>(attack.samples / sampleRate * 1000.0);
    // Converted from per sample to per millisecond, the unit levelAt() needs to continue past the
    // table.
    m_finalRate = static_cast<float>(m_segments[static_cast<size_t>(count - 1)].rate * sampleRate * 0.001);
    const Profile& profile = kProfiles[static_cast<size_t>(m_kind)];
    m_referenceIndex = profile.referenceIndex;
    m_referenceRoomSize = profile.referenceRoomSize;
    m_referenceDecay = profile.referenceDecay;
    m_referenceReverbTime =
        ReverbModel::scaledReverbTime(m_kind, m_referenceRoomSize, m_referenceIndex) * 1000.0f;
    m_attackRatio = m_attackLengthMs / m_referenceReverbTime;
}

float ReverbDecayEnvelope::bandGain(int band) const {
    // stored at 10 kHz, 1 kHz, 100 Hz; band 0 is 100 Hz
    return m_bandGains[static_cast<size_t>(2 - std::clamp(band, 0, 2))];
}

void ReverbDecayEnvelope::setBandGain(int band, float gain) {
    m_bandGains[static_cast<size_t>(2 - std::clamp(band, 0, 2))] = gain;
}

// Fits the profile to the current reverb time, room size and decay with a two-piece linear time
// map. For a reference time of 2000 ms, attack ratio 0.1, rt 1000 ms and decay at its reference,
// the attack ends at 100 ms, both slopes are 2, and real time 1000 maps to profile time 2000. Call
// it after a change to any of these inputs or to a band gain.
void ReverbDecayEnvelope::recompute() {
    const float rt = ReverbModel::scaledReverbTime(m_kind, roomSize, reverbTimeIndex) * 1000.0f;
    const float c = std::exp(static_cast<float>(decay - m_referenceDecay) * decayStep());
    float g = c * m_attackRatio;
    // The attack takes at most 40 % of the reverb time, which also keeps the divisor 1 - g well
    // above 0.
    if (g > 0.4f)
        g = 0.4f;
    // Maps the stretch from attack end to rt onto the profile from its attack end to the reference
    // time, for a band gain of 1.
    const float b = (m_referenceReverbTime / rt) * (1.0f - m_attackRatio) / (1.0f - g);
    // A band gain of 0.5 doubles the slope, so that band runs through the profile's decay twice as
    // fast.
    for (int k = 0; k < 3; ++k)
        m_slope[static_cast<size_t>(k)] = b / std::max(bandGain(k), kMinBandGain);
    m_attackEnd = g * rt;
    m_attackScale = m_attackLengthMs / m_attackEnd;
    // The offset makes the decay line meet the attack line at m_attackEnd; without it the curve
    // would jump there.
    for (int k = 0; k < 3; ++k)
        m_offset[static_cast<size_t>(k)] = m_attackLengthMs - m_slope[static_cast<size_t>(k)] * m_attackEnd;
}

float ReverbDecayEnvelope::warp(float tau, int band) const {
    band = std::clamp(band, 0, 2);
    // The attack is the same for the three bands; they part only after its end.
    if (tau <= m_attackEnd)
        return tau * m_attackScale;
    return tau * m_slope[static_cast<size_t>(band)] + m_offset[static_cast<size_t>(band)];
}

// Interpolates linearly between the millisecond entries of the profile, with w in profile time.
float ReverbDecayEnvelope::levelAt(float w) const {
    const int n = m_length;
    if (n <= 0)
        return 0.0f;
    // Past the table the last segment's decay goes on as a straight line in dB; 8.685889638 is
    // 20/ln 10, turning natural-log units into dB. At w equal to n the clamped indices below give
    // the last entry, so the two parts join.
    if (w > static_cast<float>(n))
        return m_levels[static_cast<size_t>(n - 1)] +
               8.685889638f * m_finalRate * (w - static_cast<float>(n));
    if (!(w >= 0.0f)) // chosen: a time before the profile's start (or not a number) reads its first entry
        w = 0.0f;
    const int i = static_cast<int>(w);
    const float f = w - static_cast<float>(i);
    const float a = m_levels[static_cast<size_t>(std::min(i, n - 1))];
    const float b = m_levels[static_cast<size_t>(std::min(i + 1, n - 1))];
    return (1.0f - f) * a + f * b;
}

// ---- ReverbModel ----

namespace {

// The decay envelopes of the three kinds, built once: they follow from the
// fixed profiles alone, and every reverb graph starts from them.
const std::array<ReverbDecayEnvelope, 3>& builtEnvelopes() {
    // Built on first use and then only copied, so a new model does not repeat the logarithms.
    static const std::array<ReverbDecayEnvelope, 3> built = [] {
        std::array<ReverbDecayEnvelope, 3> e{ReverbDecayEnvelope(0), ReverbDecayEnvelope(1),
                                             ReverbDecayEnvelope(2)};
        for (int k = 0; k < kKindCount; ++k) {
            const Profile& p = kProfiles[static_cast<size_t>(k)];
            e[static_cast<size_t>(k)].build(p.attack, p.segments, static_cast<int>(p.segments.size()));
        }
        return e;
    }();
    return built;
}

} // namespace

// The model takes its own copies because the setters change them. No filter is designed and no
// recompute() runs here, so set the kind and both filter indices before reading curves.
ReverbModel::ReverbModel() : m_envelopes(builtEnvelopes()) {
    m_current = &m_envelopes[0];
}

// Reverb time in seconds: the table time shortened by 3.5 % for each size step below the kind's
// reference room, or lengthened by 3.5 % for each step above. Two steps below, 2 s becomes 2 ×
// 0.931225 = 1.862 s.
float ReverbModel::scaledReverbTime(int kind, int roomSize, int reverbTimeIndex) {
    const float rt =
        kReverbTimeTable[static_cast<size_t>(std::clamp(reverbTimeIndex, 0, kReverbTimeCount - 1))];
    float factor = 1.0f;
    if (kind >= 0 && kind < kKindCount) {
        const std::int16_t d =
            static_cast<std::int16_t>(kProfiles[static_cast<size_t>(kind)].referenceRoomSize - roomSize);
        factor = d > 0 ? std::pow(0.965f, static_cast<float>(d)) : std::pow(1.035f, static_cast<float>(-d));
    }
    // Rounds to whole milliseconds; adding 0.5 before truncation works because the time is not
    // negative.
    return static_cast<float>(static_cast<int>(rt * factor * 1000.0f + 0.5f)) * 0.001f;
}

void ReverbModel::setParameter(int type, double value) {
    // Types without a range leave here, before the type is used as an index into kTypeRange.
    if (type <= kNone || type >= kNone13)
        return;
    const TypeRange r = kTypeRange[type];
    const int v = truncatedInto(value, r.low, r.high);
    // clang-format off
    switch (type) {
    case kReverbTime: setReverbTimeIndex(v); break;
    case kDiffusion: setDiffusion(v); break;
    case kInitialDelay: setInitialDelay(v); break;
    case kHpf: setHpf(v); break;
    case kLpf: setLpf(v); break;
    case kRoomSize: setRoomSize(v); break;
    case kHiRatio: setHiRatio(v); break;
    case kLoRatio: setLoRatio(v); break;
    case kDecay: setDecay(v); break;
    case kParameter10: setParameter10(v); break;
    case kKind: setKind(v); break;
    case kLowFreq: setLowFreq(v); break;
    default: break;
    }
    // clang-format on
}

int ReverbModel::parameter(int type) const {
    // clang-format off
    switch (type) {
    case kReverbTime: return m_reverbTimeIndex;
    case kDiffusion: return m_diffusion;
    case kInitialDelay: return m_initialDelay;
    case kHpf: return m_hpfIndex;
    case kLpf: return m_lpfIndex;
    case kRoomSize: return m_roomSize;
    case kHiRatio: return m_hiRatio;
    case kLoRatio: return m_loRatio;
    case kDecay: return m_decay;
    case kParameter10: return m_parameter10;
    case kKind: return m_kind;
    case kLowFreq: return m_lowFreqIndex;
    default: return 0;
    }
    // clang-format on
}

void ReverbModel::setReverbTimeIndex(int v) {
    m_reverbTimeIndex = static_cast<std::int16_t>(clampTo(v, 0, 69));
    m_current->reverbTimeIndex = m_reverbTimeIndex;
    m_current->recompute();
}

// Only parameter() reads this value back; no curve depends on it, so nothing is recomputed.
void ReverbModel::setDiffusion(int v) {
    m_diffusion = static_cast<std::int16_t>(clampTo(v, 0, 10));
}

void ReverbModel::setRoomSize(int v) {
    m_roomSize = static_cast<std::int16_t>(clampTo(v, 0, 31));
    m_current->roomSize = m_roomSize;
    m_current->recompute();
}

void ReverbModel::setDecay(int v) {
    m_decay = static_cast<std::int16_t>(clampTo(v, 0, 63));
    m_current->decay = m_decay;
    m_current->recompute();
}

void ReverbModel::setParameter10(int v) {
    m_parameter10 = static_cast<std::int16_t>(clampTo(v, 1, 127));
}

// The value counts tenths of a millisecond, so 1250 is 125 ms. The delay shifts the curve outside
// the warp, hence no recompute().
void ReverbModel::setInitialDelay(int v) {
    m_initialDelay = static_cast<std::int16_t>(clampTo(v, 0, 1250));
    m_initialDelayMs = static_cast<float>(m_initialDelay) / 10.0f;
    m_current->initialDelay = m_initialDelayMs;
}

void ReverbModel::setHpf(int i) {
    m_hpfIndex = static_cast<std::int16_t>(clampTo(i, 0, 52));
    m_hpfFrequency = kFrequencyTable[static_cast<size_t>(m_hpfIndex)];
    m_highPass.designOnePoleHighPass(m_hpfFrequency, m_sampleRate);
}

void ReverbModel::setLpf(int i) {
    m_lpfIndex = static_cast<std::int16_t>(clampTo(i, 34, 60));
    m_lpfFrequency = kFrequencyTable[static_cast<size_t>(m_lpfIndex)];
    m_lowPass.designOnePoleLowPass(m_lpfFrequency, m_sampleRate);
}

namespace {
// 20·log10(ratio/10) for a ratio in tenths; −100 at or below 0.
double ratioGainDb(int tenths) {
    const double r = tenths * 0.1;
    return r <= 0.0 ? -100.0 : 20.0 * std::log10(r);
}
} // namespace

void ReverbModel::setHiRatio(int r) {
    m_hiRatio = static_cast<std::int16_t>(clampTo(r, 1, 10));
    m_current->hiRatio = m_hiRatio;
    m_highShelf.designHighShelfOuter(4000.0, ratioGainDb(m_hiRatio), m_sampleRate);
    updateBandGains();
}

void ReverbModel::setLoRatio(int r) {
    m_loRatio = static_cast<std::int16_t>(clampTo(r, 1, 14));
    m_current->loRatio = m_loRatio;
    m_lowShelf.designLowShelf(m_lowShelfFrequency, ratioGainDb(m_loRatio), m_sampleRate);
    updateBandGains();
}

// The low shelf depends on both corner frequency and ratio, so this setter and setLoRatio() each
// redesign it from the other's stored value.
void ReverbModel::setLowFreq(int i) {
    m_lowFreqIndex = static_cast<std::int16_t>(clampTo(i, 1, 59));
    m_lowShelfFrequency = kFrequencyTable[static_cast<size_t>(m_lowFreqIndex)];
    m_lowShelf.designLowShelf(m_lowShelfFrequency, ratioGainDb(m_loRatio), m_sampleRate);
    updateBandGains();
}

// Reads the combined gain of both shelves at the three band frequencies into the current envelope,
// where it scales the bands' decay times. Both shelves must be up to date first.
void ReverbModel::updateBandGains() {
    for (int band = 0; band < 3; ++band) {
        const double f = kBandFrequency[static_cast<size_t>(band)];
        const double db = m_lowShelf.magnitudeDb(f, m_sampleRate) + m_highShelf.magnitudeDb(f, m_sampleRate);
        m_current->setBandGain(band, linearGain(db));
        m_current->recompute();
    }
}

void ReverbModel::setKind(int k) {
    m_kind = static_cast<std::int16_t>(clampTo(k, 0, 2));
    // Must come before the setters below, which write through m_current; otherwise the new kind's
    // envelope would keep its old values. The high-pass and low-pass do not depend on the kind and
    // stay as they are.
    m_current = &m_envelopes[static_cast<size_t>(m_kind)];
    setReverbTimeIndex(m_reverbTimeIndex);
    setRoomSize(m_roomSize);
    setDecay(m_decay);
    setInitialDelay(m_initialDelay);
    setHiRatio(m_hiRatio);
    setLoRatio(m_loRatio);
    // Comes after setLoRatio(), so the final low shelf has both the stored ratio and the stored
    // corner.
    setLowFreq(m_lowFreqIndex);
}

// ---- Curves ----

int ReverbModel::sampleEnvelope(int band, std::span<float> out) const {
    const int w = std::min(m_pointCount, static_cast<int>(out.size()));
    // Also ensures a positive point count before the division below.
    if (w <= 0)
        return 0;
    band = std::clamp(band, 0, 2);
    const ReverbDecayEnvelope& e = *m_current;
    const float m = m_visibleSpan / static_cast<float>(m_pointCount);
    const float start = e.attackEnd() + e.initialDelay;
    // Shifts the sampling so that one column lands exactly on the end of the attack and the peak
    // is not missed. With 0.78125 ms per column and a start of 10 ms, the phase is 0.625 and
    // column 12 holds the peak.
    const float phase = start - std::trunc(start / m) * m;
    const double f = kBandFrequency[static_cast<size_t>(band)];
    const float filterDb =
        static_cast<float>(m_lowPass.magnitudeDb(f, m_sampleRate) + m_highPass.magnitudeDb(f, m_sampleRate));
    for (int i = 0; i < w; ++i) {
        const float t = static_cast<float>(i) * m;
        float level = 0.0f;
        // Columns before the initial delay stay at level 0, the floor of the curve.
        if (!(m_initialDelayMs > t)) {
            const float l = e.levelAt(e.warp(t - m_initialDelayMs + phase, band));
            level = l >= 0.0f ? l : 0.0f;
        }
        // Levels are in dB over amplitude 1; subtracting 96 puts the floor at -96 dB before the
        // band's constant filter gain is added.
        out[static_cast<size_t>(i)] = level - 96.0f + filterDb;
    }
    return w;
}

// Logarithmic spacing over three decades: i = 0 gives 20 Hz, the middle about 632 Hz, and i = n
// would give 20 kHz, which the curves' loops stop short of.
float ReverbModel::curveFrequency(int i, int n) {
    return static_cast<float>(20.0 * std::exp(std::log(1000.0) / n * i));
}

void ReverbModel::sampleReverbTime(std::span<float> out) const {
    const int n = static_cast<int>(out.size());
    const float rt = scaledReverbTime(m_kind, m_roomSize, m_reverbTimeIndex);
    for (int i = 0; i < n; ++i) {
        const double f = curveFrequency(i, n);
        const double db = m_highShelf.magnitudeDb(f, m_sampleRate) + m_lowShelf.magnitudeDb(f, m_sampleRate);
        // The shelves scale the decay time, not a level: 2 s at a gain of 0.5 with a 20 ms delay
        // gives 1020 ms.
        out[static_cast<size_t>(i)] = rt * 1000.0f * linearGain(db) + m_current->initialDelay;
    }
}

void ReverbModel::sampleFilter(std::span<float> out) const {
    const int n = static_cast<int>(out.size());
    for (int i = 0; i < n; ++i) {
        const double f = curveFrequency(i, n);
        const double d = m_lowPass.magnitudeDb(f, m_sampleRate) + m_highPass.magnitudeDb(f, m_sampleRate);
        out[static_cast<size_t>(i)] = d < -96.0 ? -96.0f : static_cast<float>(d);
    }
}

// ---- Knobs ----

float ReverbModel::reverbTimeMs() const {
    return scaledReverbTime(m_kind, m_roomSize, m_reverbTimeIndex) * 1000.0f;
}

// The same factor as in scaledReverbTime() but without its rounding, so that valueForTime() can
// divide it out. A change to one formula must be made in both.
float ReverbModel::roomFactor() const {
    const std::int16_t d =
        static_cast<std::int16_t>(kProfiles[static_cast<size_t>(m_kind)].referenceRoomSize - m_roomSize);
    return d > 0 ? std::pow(0.965f, static_cast<float>(d)) : std::pow(1.035f, static_cast<float>(-d));
}

// Time in ms at which a parameter's knob sits, counted from the graph's left edge and so including
// the initial delay. valueForTime() goes the other way.
float ReverbModel::knobTime(int type) const {
    const ReverbDecayEnvelope& e = *m_current;
    const float rt = reverbTimeMs();
    switch (type) {
    case kReverbTime:
        return rt + e.initialDelay;
    case kInitialDelay:
        return e.initialDelay;
    // Uses the kind's reference index instead of the current one, as roomSizeForTime() does, so
    // this knob does not move with the reverb time.
    case kRoomSize:
        return scaledReverbTime(m_kind, m_roomSize, kProfiles[static_cast<size_t>(m_kind)].referenceIndex) *
                   1000.0f +
               e.initialDelay;
    case kHiRatio:
        return static_cast<float>(m_hiRatio) * rt * 0.1f + e.initialDelay;
    case kLoRatio:
        return static_cast<float>(m_loRatio) * rt * 0.1f + e.initialDelay;
    case kDecay: {
        const float m = m_visibleSpan / static_cast<float>(m_pointCount);
        // The column of the envelope's peak, matching the phase in sampleEnvelope(), but at least
        // three columns beyond the one of the initial delay, which keeps the two knobs apart.
        const float columns = std::max(std::trunc(m_initialDelayMs / m) + 3.0f,
                                       std::trunc((e.attackEnd() + e.initialDelay) / m));
        return columns * m;
    }
    default:
        return 0.0f;
    }
}

// The room size whose reference-index reverb time reaches time t, untruncated; the range's low
// end when t is at or before the initial delay (no logarithm of a time at or below 0).
float ReverbModel::roomSizeForTime(float t) const {
    const Profile& p = kProfiles[static_cast<size_t>(m_kind)];
    const float a = kReverbTimeTable[static_cast<size_t>(p.referenceIndex)] * 1000.0f;
    const float x = t - m_current->initialDelay;
    if (!(x > 0.0f))
        return 0.0f;
    const float lnRatio = std::log(x) - std::log(a);
    // Solves the room factor for the number of steps below the reference, using the base that
    // applies on each side. A time of 1.035² times the reference gives b = -2, hence two sizes
    // above it.
    const float b = a > x ? lnRatio / std::log(0.965f) : -lnRatio / std::log(1.035f);
    return static_cast<float>(p.referenceRoomSize) - b;
}

int ReverbModel::valueForTime(int type, float t) const {
    const ReverbDecayEnvelope& e = *m_current;
    const float rt = reverbTimeMs();
    switch (type) {
    case kReverbTime: {
        // Removes delay and room factor to get back to the seconds of the table.
        const float s = (t - e.initialDelay) / roomFactor() / 1000.0f;
        int d = 0;
        for (int k = 0; k < kReverbTimeCount; ++k)
            if (kReverbTimeTable[static_cast<size_t>(k)] <= s)
                d = k;
        // Moves to the next entry if it is nearer: between 1.0 and 1.2, a time of 1.15 takes 1.2.
        // The limit of 68 keeps d + 1 inside the table.
        if (d >= 1 && d <= 68 &&
            s - kReverbTimeTable[static_cast<size_t>(d)] > kReverbTimeTable[static_cast<size_t>(d + 1)] - s)
            ++d;
        return clampTo(d, 0, 69);
    }
    case kInitialDelay: {
        // Picks whole milliseconds: 12.7 ms becomes 12 and is stored as 120 tenths.
        const float ms = t < 0.1f ? 0.0f : (t > 125.0f ? 125.0f : std::trunc(t));
        return truncatedInto(ms * 10.0f + 0.5f, 0, 1250);
    }
    case kRoomSize:
        return truncatedInto(roomSizeForTime(t), 0, 31);
    case kHiRatio:
        return truncatedInto((t - e.initialDelay) / rt * 10.0f, 1, 10);
    case kLoRatio:
        return truncatedInto((t - e.initialDelay) / rt * 10.0f, 1, 14);
    case kDecay: {
        const float x = t - e.initialDelay;
        if (!(x > 0.0f))
            return 0;
        // Inverts the attack end of recompute() below its 40 % cap. An attack twice as long as at
        // the reference lies 15.75 units above it; with a reference of 30 the added 0.5 rounds
        // that to 46.
        const float v = std::log(x / rt / e.attackRatio()) / ReverbDecayEnvelope::decayStep() +
                        static_cast<float>(kProfiles[static_cast<size_t>(m_kind)].referenceDecay) + 0.5f;
        return truncatedInto(v, 0, 63);
    }
    default:
        return 0;
    }
}

// Index of the table frequency nearest to f on a logarithmic scale; values beyond either end give
// the end index. The result may lie outside a filter's own range, which its setter then clamps.
int ReverbModel::indexForFrequency(float f) {
    int i = 0;
    while (i < kFrequencyCount && !(kFrequencyTable[static_cast<size_t>(i)] >= f))
        ++i;
    if (i == 0)
        return 0;
    if (i == kFrequencyCount)
        return kFrequencyCount - 1;
    // True when f is above the geometric mean of its neighbours: between 100 and 125 Hz the border
    // is about 111.8 Hz.
    return f / kFrequencyTable[static_cast<size_t>(i)] > kFrequencyTable[static_cast<size_t>(i - 1)] / f
               ? i
               : i - 1;
}

// The value a time span stands for, by the same inversions as valueForTime() but left untruncated,
// so it can lie between two steps.
float ReverbModel::activeSpanValue(int type, float span) const {
    const float ratio = (span - m_current->initialDelay) / reverbTimeMs() * 10.0f;
    auto clampF = [](float v, float lo, float hi) { return std::isnan(v) ? lo : std::clamp(v, lo, hi); };
    switch (type) {
    case kHiRatio:
        return clampF(ratio, 1.0f, 10.0f);
    case kLoRatio:
        return clampF(ratio, 1.0f, 14.0f);
    case kRoomSize:
        return clampF(roomSizeForTime(span), 0.0f, 31.0f);
    default:
        return 0.0f;
    }
}

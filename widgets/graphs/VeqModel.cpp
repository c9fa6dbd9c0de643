/*
 * Converts a vintage EQ's raw integer parameters to physical values and back, and computes the
 * decibel curves of its six bands. A converter is built from a graph parameter's row, and the
 * row's model type tells VeqModel::setParameter where the physical value goes. The model keeps
 * those values and redesigns a band's filters when a value that shapes them changes; response then
 * evaluates the first filter of each pair. A new sample rate is only stored, so a design must
 * follow before the filters reflect it.
 */
#include "widgets/graphs/VeqModel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

// ---- VEQParam ----

std::unique_ptr<VEQParam> VEQParam::create(int kind, int minimumRaw, int maximumRaw, float lowest,
                                           float highest) {
    // Null makes a pass-through converter object; only an unknown kind gives the null pointer,
    // which callers must check for.
    switch (kind) {
    case Linear:
        return std::make_unique<LinearVEQParam>(minimumRaw, maximumRaw, lowest, highest);
    case Log:
        return std::make_unique<LogVEQParam>(minimumRaw, maximumRaw, lowest, highest);
    case Null:
        return std::make_unique<NullVEQParam>(minimumRaw, maximumRaw, lowest, highest);
    case FreqTable:
        return std::make_unique<FreqTblVEQParam>(minimumRaw, maximumRaw, lowest, highest);
    default:
        return nullptr;
    }
}

int VEQParam::clampRaw(int raw) const {
    // std::clamp is undefined when its lower limit exceeds the upper one, so an empty range has to
    // leave first.
    if (emptyRange())
        return m_minimumRaw;
    return std::clamp(raw, m_minimumRaw, m_maximumRaw);
}

int VEQParam::clampRaw(double raw) const {
    // Both limits are tested before the cast below, because casting NaN or a double beyond int is
    // undefined. What remains is truncated toward zero, so 52.8 becomes 52 and -3.7 becomes -3.
    if (emptyRange() || std::isnan(raw) || raw <= m_minimumRaw)
        return m_minimumRaw;
    if (raw >= m_maximumRaw)
        return m_maximumRaw;
    return static_cast<int>(raw);
}

float LinearVEQParam::toPhysical(int raw) const {
    if (emptyRange())
        return m_lowest;
    const int v = clampRaw(raw);
    // With raw 0 … 100 and -18 … 18 dB, raw 75 gives -18 + 0.75 × 36 = 9 dB.
    return m_lowest + static_cast<float>(v - m_minimumRaw) / static_cast<float>(m_maximumRaw - m_minimumRaw) *
                          (m_highest - m_lowest);
}

int LinearVEQParam::fromPhysical(float value) const {
    if (emptyRange() || m_highest == m_lowest)
        return m_minimumRaw;
    // Truncates rather than rounds: with raw 0 … 100 and -18 … 18 dB, 1 dB lies at 19/36 × 100 =
    // 52.8 and gives 52.
    return clampRaw(m_minimumRaw + static_cast<double>(value - m_lowest) /
                                       static_cast<double>(m_highest - m_lowest) *
                                       (m_maximumRaw - m_minimumRaw));
}

float LogVEQParam::toPhysical(int raw) const {
    // The negated comparisons also catch NaN limits, which a plain <= 0 test would let through to
    // the logarithm.
    if (emptyRange() || !(m_lowest > 0.0f) || !(m_highest > 0.0f))
        return m_lowest;
    const int v = clampRaw(raw);
    const float x = static_cast<float>(v - m_minimumRaw) / static_cast<float>(m_maximumRaw - m_minimumRaw);
    // Equal raw steps multiply the value by equal factors: halfway through 0.5 … 16 is 0.5 × √32,
    // about 2.83, not 8.25.
    return m_lowest * std::exp(x * std::log(m_highest / m_lowest));
}

int LogVEQParam::fromPhysical(float value) const {
    if (emptyRange() || !(value > 0.0f) || !(m_lowest > 0.0f) || !(m_highest > 0.0f) || m_highest == m_lowest)
        return m_minimumRaw;
    // The float sum promotes to double and so picks the clampRaw overload that handles NaN and
    // infinity. With raw 0 … 100 and 0.5 … 16, a value of 3 gives ln 6 / ln 32 × 100 = 51.7, hence
    // 51.
    return clampRaw(std::log(value / m_lowest) / std::log(m_highest / m_lowest) *
                        (m_maximumRaw - m_minimumRaw) +
                    m_minimumRaw);
}

float NullVEQParam::toPhysical(int raw) const {
    // Unlike the other converters, this direction does not clamp to the raw limits.
    return static_cast<float>(raw);
}

int NullVEQParam::fromPhysical(float value) const {
    if (std::isnan(value))
        return m_minimumRaw;
    // chosen: without a usable raw range the value is only kept inside int
    if (emptyRange())
        return static_cast<int>(
            std::clamp<double>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    return clampRaw(static_cast<double>(value));
}

const std::array<double, FreqTblVEQParam::kTableSize>& FreqTblVEQParam::table() {
    // Built once, on the first call, and shared by all converters of this kind.
    static const std::array<double, kTableSize> t = [] {
        std::array<double, kTableSize> a{};
        for (int k = 0; k < kTableSize; ++k)
            a[static_cast<size_t>(k)] = std::pow(10.0, 1.2 + k / 40.0);
        return a;
    }();
    return t;
}

float FreqTblVEQParam::toPhysical(int raw) const {
    // The raw value is the table index itself, so the object's own raw and physical limits play no
    // part in either direction.
    return static_cast<float>(table()[static_cast<size_t>(std::clamp(raw, 0, kTableSize - 1))]);
}

int FreqTblVEQParam::fromPhysical(float value) const {
    if (std::isnan(value)) // chosen: not a number reads as the lowest frequency
        return 0;
    const auto& t = table();
    // Takes the first entry at or above the value, which rounds up: 105 Hz lies between entry 32
    // (100 Hz) and entry 33 (about 105.9 Hz) and gives 33. Values above the last entry give the
    // last index.
    for (int k = 0; k < kTableSize; ++k)
        if (t[static_cast<size_t>(k)] >= value)
            return k;
    return kTableSize - 1;
}

// ---- The parameter table ----

namespace {
// These two only fill the rows' physical limits; the conversion reads the table, so a change to
// its exponents must be repeated here.
constexpr float kFreqLow = 15.848932f;  // 10^1.2 Hz, the frequency table's first entry
constexpr float kFreqHigh = 39810.717f; // 10^4.6 Hz, its last
} // namespace

// Rows must stay in parameter order without gaps, since veqParameterRow finds them by index. The
// model types follow another order: a MID band lists Q, F, G, SW here, but its types run SW, G, Q,
// F.
const std::array<VeqParameterRow, kVeqParameterCount> gVeqParameters = {{
    {11, "LO  TYPE", 3, VEQParam::Null, 0, 3},
    {12, "LO   F  ", 6, VEQParam::FreqTable, kFreqLow, kFreqHigh},
    {13, "LO   G  ", 5, VEQParam::Linear, -18, 18},
    {14, "LO   SW ", 4, VEQParam::Linear, 0, 1},
    {15, "MID1 Q  ", 9, VEQParam::Log, 0.5f, 16},
    {16, "MID1 F  ", 10, VEQParam::FreqTable, kFreqLow, kFreqHigh},
    {17, "MID1 G  ", 8, VEQParam::Linear, -18, 18},
    {18, "MID1 SW ", 7, VEQParam::Linear, 0, 1},
    {19, "MID2 Q  ", 13, VEQParam::Log, 0.5f, 16},
    {20, "MID2 F  ", 14, VEQParam::FreqTable, kFreqLow, kFreqHigh},
    {21, "MID2 G  ", 12, VEQParam::Linear, -18, 18},
    {22, "MID2 SW ", 11, VEQParam::Linear, 0, 1},
    {23, "MID3 Q  ", 17, VEQParam::Log, 0.5f, 16},
    {24, "MID3 F  ", 18, VEQParam::FreqTable, kFreqLow, kFreqHigh},
    {25, "MID3 G  ", 16, VEQParam::Linear, -18, 18},
    {26, "MID3 SW ", 15, VEQParam::Linear, 0, 1},
    {27, "MID4 Q  ", 21, VEQParam::Log, 0.5f, 16},
    {28, "MID4 F  ", 22, VEQParam::FreqTable, kFreqLow, kFreqHigh},
    {29, "MID4 G  ", 20, VEQParam::Linear, -18, 18},
    {30, "MID4 SW ", 19, VEQParam::Linear, 0, 1},
    {31, "HI  TYPE", 23, VEQParam::Null, 0, 3},
    {32, "HI   F  ", 26, VEQParam::FreqTable, kFreqLow, kFreqHigh},
    {33, "HI   G  ", 25, VEQParam::Linear, -18, 18},
    {34, "HI   SW ", 24, VEQParam::Linear, 0, 1},
    {35, "INPUT   ", 2, VEQParam::Linear, -18, 18},
    {36, "OUTPUT  ", 27, VEQParam::Linear, -18, 18},
}};

const VeqParameterRow* veqParameterRow(int parameter) {
    const int i = parameter - kVeqFirstParameter;
    return i >= 0 && i < kVeqParameterCount ? &gVeqParameters[static_cast<size_t>(i)] : nullptr;
}

std::unique_ptr<VEQParam> createVeqParam(int parameter, int minimumRaw, int maximumRaw) {
    const VeqParameterRow* row = veqParameterRow(parameter);
    if (!row)
        return nullptr;
    return VEQParam::create(row->converter, minimumRaw, maximumRaw, row->lowest, row->highest);
}

// ---- VeqModel ----

namespace {

constexpr double kPi = std::numbers::pi;

// The corner a shelf is designed at, warped from the band frequency f by tan(π·f/fs) × factor.
double warpedCorner(double f, double fs, double factor) {
    // The arctangent keeps the corner below fs/2 however large the factor. For 100 Hz at 44.1 kHz
    // and factor 10 it gives about 998 Hz.
    return (fs / kPi) * std::atan(factor * std::tan(kPi * f / fs));
}

double dbToLinear(double db) {
    // Exactly -100 dB means silence; any other value follows the formula, so -20 dB gives 0.1.
    return db == -100.0 ? 0.0 : std::pow(10.0, db / 20.0);
}

// trunc() for the 16-bit fields; not a number gives 0.
std::int16_t toField(float v) {
    if (std::isnan(v))
        return 0;
    // Clamping comes first because casting an out-of-range float is undefined. Truncation makes a
    // switch value of 0.9 read as 0, off.
    return static_cast<std::int16_t>(std::clamp(v, -32768.0f, 32767.0f));
}

} // namespace

VeqModel::VeqModel() {
    resetValues();
    // chosen: the filters are designed for the construction values, so that a model drawn before
    // its first parameters shows them.
    designAll();
}

// Sets values only, so the caller must run designAll afterwards. Bypass, the stored audio-stage
// values and the sample rate are kept.
void VeqModel::resetValues() {
    m_loOn = m_hiOn = 1;
    m_midOn = {1, 1, 1, 1};
    m_loGain = m_hiGain = 0;
    constexpr double frequencies[4] = {200, 400, 800, 1600};
    for (int b = 0; b < 4; ++b)
        m_mids[static_cast<size_t>(b)] = {0.0, 1.0, frequencies[b]};
    m_inputGain = m_outputGain = 1;
    m_loFrequency = 100;
    m_hiFrequency = 3200;
    m_loType = m_hiType = 2;
}

void VeqModel::designLowBand() {
    IirFilter& f = m_lo[0];
    const double fs = m_sampleRate;
    // Types 0 and 1 ignore the gain; only the shelves, 2 and 3, use it.
    switch (m_loType) {
    case 0:
        f.designButterworthHighPass(2, m_loFrequency, fs);
        break;
    case 1:
        f.designOnePoleHighPass(m_loFrequency, fs);
        break;
    case 2:
        f.designLowShelfOuter(warpedCorner(m_loFrequency, fs, 10.0), m_loGain, fs);
        break;
    default:
        f.designLowShelf2Outer(warpedCorner(m_loFrequency, fs, 3.1622776601683795), m_loGain, fs);
        break;
    }
    // Both channels share one design, so the second is a copy and must be refreshed after each
    // redesign.
    m_lo[1] = m_lo[0];
}

void VeqModel::designHighBand() {
    IirFilter& f = m_hi[0];
    const double fs = m_sampleRate;
    switch (m_hiType) {
    case 0:
        f.designButterworthLowPass(2, m_hiFrequency, fs);
        break;
    case 1:
        f.designOnePoleLowPass(m_hiFrequency, fs);
        break;
    case 2:
        f.designHighShelfOuter(warpedCorner(m_hiFrequency, fs, 0.1), m_hiGain, fs);
        break;
    default:
        f.designHighShelf2Outer(warpedCorner(m_hiFrequency, fs, 0.31622776601683794), m_hiGain, fs);
        break;
    }
    m_hi[1] = m_hi[0];
}

void VeqModel::designMidBand(int band) {
    // The mask wraps the band into 0 … 3, so an index of 4 addresses band 0.
    const Mid& m = m_mids[static_cast<size_t>(band & 3)];
    auto& pair = m_mid[static_cast<size_t>(band & 3)];
    pair[0].design(m.frequency, m_sampleRate, m.q, m.gain);
    pair[1].copyFrom(pair[0]);
}

void VeqModel::designAll() {
    designLowBand();
    for (int b = 0; b < 4; ++b)
        designMidBand(b);
    designHighBand();
}

void VeqModel::setParameter(int type, float value) {
    // chosen: filter types outside 0 … 3 are held at the nearest type
    auto filterType = [](float v) { return static_cast<std::int16_t>(std::clamp<int>(toField(v), 0, 3)); };
    if (type >= 7 && type <= 22) {
        // Each MID band owns four consecutive types from 7 on: type 14 gives band 1 and remainder
        // 3, the frequency of MID2.
        const int band = (type - 7) / 4;
        Mid& m = m_mids[static_cast<size_t>(band)];
        switch ((type - 7) % 4) {
        case 0:
            m_midOn[static_cast<size_t>(band)] = toField(value);
            // A switch does not alter the filter, so no redesign is needed; response reads it
            // directly.
            return;
        case 1:
            m.gain = value;
            break;
        case 2:
            m.q = value;
            break;
        default:
            m.frequency = value;
            break;
        }
        designMidBand(band);
        return;
    }
    switch (type) {
    case 0:
        m_bypass = toField(value);
        // Bypass shapes no filter, but this redesign brings in a sample rate set since the last
        // one.
        designAll();
        break;
    case 1:
        if (toField(value) != 2) {
            resetValues();
        } else {
            // Value 2 flattens the curve but keeps frequencies, Qs, switches and the input and
            // output gains; any other value resets those too.
            m_loGain = m_hiGain = 0;
            for (Mid& m : m_mids)
                m.gain = 0;
            // Zero gain cannot flatten a pass filter, so an end band that is on becomes a shelf.
            // One that is off adds nothing to the combined curve and keeps its type.
            if (m_loOn)
                m_loType = 2;
            if (m_hiOn)
                m_hiType = 2;
        }
        designAll();
        break;
    case 2:
        m_inputGain = dbToLinear(value);
        break;
    case 3:
        m_loType = filterType(value), designLowBand();
        break;
    case 4:
        m_loOn = toField(value);
        break;
    case 5:
        m_loGain = value, designLowBand();
        break;
    case 6:
        m_loFrequency = value, designLowBand();
        break;
    case 23:
        m_hiType = filterType(value), designHighBand();
        break;
    case 24:
        m_hiOn = toField(value);
        break;
    case 25:
        m_hiGain = value, designHighBand();
        break;
    case 26:
        m_hiFrequency = value, designHighBand();
        break;
    case 27:
        m_outputGain = dbToLinear(value);
        break;
    default:
        if (type >= 28 && type <= 35)
            m_stored[static_cast<size_t>(type - 28)] = value;
        break;
    }
}

double VeqModel::response(double frequency, int curve) const {
    const double fs = m_sampleRate;
    // Frequencies above 0.48 × fs, 21168 Hz at 44.1 kHz, are evaluated at that limit, so the curve
    // runs flat beyond it.
    const double f = std::min(frequency, 0.48 * fs);
    auto midX = [&](int b) {
        // The band-pass share added to the direct signal: 6 dB gives about 0.995 and 0 dB gives 0.
        // The sign is dropped here because it picks boost or cut later.
        return std::pow(10.0, std::abs(m_mids[static_cast<size_t>(b)].gain) / 20.0) - 1.0;
    };
    switch (curve) {
    case 0: {
        const double a =
            (m_loOn ? m_lo[0].magnitudeDb(f, fs) : 0.0) + (m_hiOn ? m_hi[0].magnitudeDb(f, fs) : 0.0);
        // Bands add as complex paths around a direct signal of 1, boosts in the numerator and cuts
        // in the denominator. Where two +6 dB bands both have a band-pass response of 1, the sum
        // is 2.99, about 9.5 dB rather than 12.
        std::complex<double> boost(1.0, 0.0), cut(1.0, 0.0);
        for (int b = 0; b < 4; ++b) {
            if (!m_midOn[static_cast<size_t>(b)])
                continue;
            const std::complex<double> path =
                midX(b) * m_mid[static_cast<size_t>(b)][0].bandPassResponse(f, fs);
            (m_mids[static_cast<size_t>(b)].gain < 0.0 ? cut : boost) += path;
        }
        const std::complex<double> h = boost / cut;
        const double p = h.real() * h.real() + h.imag() * h.imag();
        // A power of zero has no logarithm, so it is drawn 100 dB below the end bands' level.
        return p > 0.0 ? 10.0 * std::log10(p) + a : a - 100.0;
    }
    case 1:
        // The single-band curves ignore the on/off switches, which count only in the combined
        // curve.
        return m_lo[0].magnitudeDb(f, fs);
    case 6:
        return m_hi[0].magnitudeDb(f, fs);
    case 2:
    case 3:
    case 4:
    case 5: {
        const int b = curve - 2;
        const EqPeakFilter& filter = m_mid[static_cast<size_t>(b)][0];
        return m_mids[static_cast<size_t>(b)].gain < 0.0 ? filter.cutDb(f, fs, midX(b))
                                                         : filter.boostDb(f, fs, midX(b));
    }
    default:
        return 0.0;
    }
}

// The computation behind the vintage-EQ graph: converters between the effect's integer parameter
// values and physical values (VEQParam), and the six-band response model (VeqModel) built on the
// library's filters. LO is a high-pass or low shelf, MID1 … MID4 peaking bands acting in parallel,
// HI a low-pass or high shelf.
#pragma once

#include "widgets/graphs/IirFilter.h"

#include <array>
#include <cstdint>
#include <memory>

// One effect parameter's conversion. The raw limits are the parameter's limits in the memory;
// the physical ones those of the model type. Raw values outside the limits are clamped into them;
// an empty range (an unbound parameter) answers its low end; nothing that is not a number is
// ever truncated.
class VEQParam {
public:
    enum Kind { Linear = 0, Log = 1, Null = 2, FreqTable = 3 };

    VEQParam(int minimumRaw, int maximumRaw, float lowest, float highest)
        : m_minimumRaw(minimumRaw), m_maximumRaw(maximumRaw), m_lowest(lowest), m_highest(highest) {}
    virtual ~VEQParam() = default;
    virtual float toPhysical(int raw) const = 0;
    virtual int fromPhysical(float value) const = 0;

    // kind 0 linear, 1 log, 2 null, 3 frequency table; another kind gives none.
    static std::unique_ptr<VEQParam> create(int kind, int minimumRaw, int maximumRaw, float lowest,
                                            float highest);

    int minimumRaw() const { return m_minimumRaw; }
    int maximumRaw() const { return m_maximumRaw; }
    float lowest() const { return m_lowest; }
    float highest() const { return m_highest; }

protected:
    int clampRaw(int raw) const;
    int clampRaw(double raw) const; // a value that is not a number gives the minimum
    bool emptyRange() const { return m_maximumRaw <= m_minimumRaw; }

    int m_minimumRaw;
    int m_maximumRaw;
    float m_lowest;
    float m_highest;
};

class LinearVEQParam : public VEQParam {
public:
    using VEQParam::VEQParam;
    float toPhysical(int raw) const override;
    int fromPhysical(float value) const override;
};

class LogVEQParam : public VEQParam {
public:
    using VEQParam::VEQParam;
    float toPhysical(int raw) const override;
    int fromPhysical(float value) const override;
};

class NullVEQParam : public VEQParam {
public:
    using VEQParam::VEQParam;
    float toPhysical(int raw) const override;
    int fromPhysical(float value) const override;
};

class FreqTblVEQParam : public VEQParam {
public:
    using VEQParam::VEQParam;
    float toPhysical(int raw) const override;
    int fromPhysical(float value) const override;

    static constexpr int kTableSize = 137;
    // Entry k = 10^(1.2 + k/40) Hz: 15.85 Hz … 39.8 kHz in fortieths of a decade.
    static const std::array<double, kTableSize>& table();
};

// The effect's parameters as the graph addresses them: parameters 11 … 36 of the bound element are
// the effect's parameters 1 … 26; each has its model type, converter kind and physical range.
struct VeqParameterRow {
    int parameter;
    const char* name; // the effect's own parameter name
    int modelType;    // the VeqModel::setParameter type
    int converter;    // VEQParam::Kind
    float lowest;
    float highest;
};
constexpr int kVeqFirstParameter = 11;
constexpr int kVeqParameterCount = 26;
extern const std::array<VeqParameterRow, kVeqParameterCount> gVeqParameters;
// The row of graph parameter 11 … 36, or null.
const VeqParameterRow* veqParameterRow(int parameter);
// The converter of graph parameter 11 … 36 for its raw limits in the memory; none for another.
std::unique_ptr<VEQParam> createVeqParam(int parameter, int minimumRaw, int maximumRaw);

class VeqModel {
public:
    VeqModel();

    void setSampleRate(double fs) { m_sampleRate = fs; }
    double sampleRate() const { return m_sampleRate; }
    // type as the graph numbers them; the value in physical units.
    void setParameter(int type, float value);
    // curve 0 combined, 1 LO, 2 … 5 MID1 … MID4, 6 HI; dB.
    double response(double frequency, int curve) const;

    // What the graph stores for the effect's audio stage (types 28 … 35) and the bypass.
    float storedValue(int type) const {
        return type >= 28 && type <= 35 ? m_stored[static_cast<size_t>(type - 28)] : 0;
    }
    int bypass() const { return m_bypass; }
    double inputGain() const { return m_inputGain; }
    double outputGain() const { return m_outputGain; }
    int loType() const { return m_loType; }
    int hiType() const { return m_hiType; }
    const IirFilter& loFilter(int channel) const { return m_lo[static_cast<size_t>(channel & 1)]; }
    const IirFilter& hiFilter(int channel) const { return m_hi[static_cast<size_t>(channel & 1)]; }
    const EqPeakFilter& midFilter(int band, int channel) const {
        return m_mid[static_cast<size_t>(band & 3)][static_cast<size_t>(channel & 1)];
    }

    void designLowBand();
    void designHighBand();
    void designMidBand(int band);

private:
    struct Mid {
        double gain = 0, q = 1, frequency = 0;
    };
    void designAll();
    void resetValues();

    double m_sampleRate = 44100.0;
    int m_bypass = 0;
    double m_loGain = 0, m_loFrequency = 100;
    std::array<Mid, 4> m_mids{};
    double m_hiGain = 0, m_hiFrequency = 3200;
    double m_inputGain = 1, m_outputGain = 1;
    std::int16_t m_loType = 2, m_hiType = 2;
    std::int16_t m_loOn = 1;
    std::array<std::int16_t, 4> m_midOn{1, 1, 1, 1};
    std::int16_t m_hiOn = 1;
    std::array<IirFilter, 2> m_lo;
    std::array<std::array<EqPeakFilter, 2>, 4> m_mid;
    std::array<IirFilter, 2> m_hi;
    std::array<float, 8> m_stored{};
};

// The computation behind the reverb graph: the graph's copy of the reverb effect's parameters
// (graph values, not console values) turned into the energy-decay envelope of three frequency
// bands, the decay time across the audio band and the response of the reverb's filters, and back
// from a time or frequency picked with the mouse to a parameter value. Single precision where the
// console's own model is; the filters are the library's IirFilter.
#pragma once

#include "widgets/graphs/IirFilter.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// The constant tables of the model.
namespace ReverbTables {
constexpr int kReverbTimeCount = 70;
constexpr int kFrequencyCount = 61;
extern const std::array<float, kReverbTimeCount> kReverbTimeTable; // seconds
extern const std::array<float, kFrequencyCount> kFrequencyTable;   // Hz
extern const std::array<float, 3> kBandFrequency;                  // 100 Hz, 1 kHz, 10 kHz

struct Attack {
    std::int32_t samples;
    double slope; // amplitude per sample
};
struct Segment {
    std::int32_t amplitude;
    double rate; // per sample, natural-log units
};
struct Profile {
    Attack attack;
    std::span<const Segment> segments;
    std::int16_t referenceRoomSize;
    std::int16_t referenceIndex;
    std::int16_t referenceDecay;
};
constexpr int kKindCount = 3; // hall, room, plate
extern const std::array<Profile, kKindCount> kProfiles;
constexpr int kSegmentSamples = 4000;
constexpr float kProfileSampleRate = 44100.0f;
} // namespace ReverbTables

class ReverbDecayEnvelope {
public:
    explicit ReverbDecayEnvelope(int kind = 0);

    void build(const ReverbTables::Attack& attack, std::span<const ReverbTables::Segment> segments,
               int count);
    void recompute();
    float levelAt(float w) const;
    // Profile time of real time tau (ms after the initial delay) for band 0, 1 or 2.
    float warp(float tau, int band) const;

    int length() const { return m_length; }
    const std::vector<float>& levels() const { return m_levels; }
    float attackLengthMs() const { return m_attackLengthMs; }
    float attackEnd() const { return m_attackEnd; }
    float attackScale() const { return m_attackScale; }
    float attackRatio() const { return m_attackRatio; }
    float slope(int band) const { return m_slope[static_cast<size_t>(band)]; }
    float offset(int band) const { return m_offset[static_cast<size_t>(band)]; }
    float finalRate() const { return m_finalRate; }
    float referenceReverbTime() const { return m_referenceReverbTime; }
    // Linear gain of band 0 (100 Hz), 1 (1 kHz) or 2 (10 kHz).
    float bandGain(int band) const;
    static float decayStep();

    float initialDelay = 0; // ms
    std::int16_t reverbTimeIndex = 0;
    std::int16_t roomSize = 0;
    std::int16_t decay = 0;
    std::int16_t hiRatio = 0;
    std::int16_t loRatio = 0;
    void setBandGain(int band, float gain);

private:
    int m_length = 0;
    float m_attackLengthMs = 0;
    ReverbTables::Attack m_attack{};
    std::span<const ReverbTables::Segment> m_segments;
    std::int16_t m_segmentCount = 0;
    std::vector<float> m_levels;
    float m_attackScale = 1;
    std::array<float, 3> m_slope{1, 1, 1};
    std::array<float, 3> m_offset{0, 0, 0};
    float m_attackEnd = 0;
    float m_finalRate = 0;
    float m_referenceReverbTime = 0;
    float m_attackRatio = 0;
    std::int16_t m_kind = 0;
    std::int16_t m_referenceIndex = 0;
    std::int16_t m_referenceRoomSize = 0;
    std::int16_t m_referenceDecay = 0;
    std::array<float, 3> m_bandGains{1, 1, 1}; // at 10 kHz, 1 kHz, 100 Hz
};

class ReverbModel {
public:
    // Parameter types, as the reverb graph numbers them.
    enum ParameterType {
        kNone = 0,
        kReverbTime = 1,
        kDiffusion = 2,
        kInitialDelay = 3,
        kHpf = 4,
        kLpf = 5,
        kRoomSize = 6,
        kHiRatio = 7,
        kLoRatio = 8,
        kDecay = 9,
        kParameter10 = 10,
        kKind = 11,
        kLowFreq = 12,
        kNone13 = 13,
    };

    ReverbModel();
    ReverbModel(const ReverbModel&) = delete; // the current envelope points into the object
    ReverbModel& operator=(const ReverbModel&) = delete;

    static float scaledReverbTime(int kind, int roomSize, int reverbTimeIndex);

    // A value of any type, truncated and clamped to the type's range (a negative value, or one that
    // is not a number, becomes the low end); the types' setters below.
    void setParameter(int type, double value);
    int parameter(int type) const;

    void setKind(int k);
    void setReverbTimeIndex(int v);
    void setDiffusion(int v);
    void setInitialDelay(int v);
    void setHpf(int i);
    void setLpf(int i);
    void setRoomSize(int v);
    void setHiRatio(int r);
    void setLoRatio(int r);
    void setDecay(int v);
    void setParameter10(int v);
    void setLowFreq(int i);
    void updateBandGains();

    void setVisibleSpan(float ms) { m_visibleSpan = ms; }
    float visibleSpan() const { return m_visibleSpan; }
    void setPointCount(int n) { m_pointCount = n; }
    int pointCount() const { return m_pointCount; }

    // The envelope of band 0, 1 or 2 over the point count's columns, in dB; writes
    // min(point count, out.size()) values and returns how many.
    int sampleEnvelope(int band, std::span<float> out) const;
    // Decay time (ms) and filter response (dB) at out.size() frequencies from 20 Hz up.
    void sampleReverbTime(std::span<float> out) const;
    void sampleFilter(std::span<float> out) const;
    static float curveFrequency(int i, int n);

    float knobTime(int type) const;
    int valueForTime(int type, float t) const;
    static int indexForFrequency(float f);
    float activeSpanValue(int type, float span) const;

    const ReverbDecayEnvelope& envelope() const { return *m_current; }
    const ReverbDecayEnvelope& envelope(int kind) const { return m_envelopes[static_cast<size_t>(kind)]; }
    int kind() const { return m_kind; }
    float initialDelayMs() const { return m_initialDelayMs; }
    float hpfFrequency() const { return m_hpfFrequency; }
    float lpfFrequency() const { return m_lpfFrequency; }
    float lowShelfFrequency() const { return m_lowShelfFrequency; }
    const IirFilter& highPass() const { return m_highPass; }
    const IirFilter& lowPass() const { return m_lowPass; }
    const IirFilter& highShelf() const { return m_highShelf; }
    const IirFilter& lowShelf() const { return m_lowShelf; }

private:
    float reverbTimeMs() const;
    float roomFactor() const;
    float roomSizeForTime(float t) const;

    std::int16_t m_kind = 0;
    std::int16_t m_reverbTimeIndex = 0;
    std::int16_t m_initialDelay = 0;
    std::int16_t m_diffusion = 0;
    std::int16_t m_roomSize = 0;
    std::int16_t m_decay = 0;
    std::int16_t m_hpfIndex = 0;
    std::int16_t m_lpfIndex = 0;
    std::int16_t m_hiRatio = 0;
    std::int16_t m_loRatio = 0;
    std::int16_t m_lowFreqIndex = 0;
    std::int16_t m_parameter10 = 0;
    float m_visibleSpan = 800.0f;
    int m_pointCount = 1024;
    double m_sampleRate = 44100.0;
    float m_initialDelayMs = 0;
    float m_hpfFrequency = 0;
    float m_lpfFrequency = 0;
    float m_lowShelfFrequency = 0;
    std::array<ReverbDecayEnvelope, 3> m_envelopes;
    ReverbDecayEnvelope* m_current = nullptr;
    IirFilter m_highPass;
    IirFilter m_lowPass;
    IirFilter m_highShelf;
    IirFilter m_lowShelf;
};

// The widget library's own digital filters: the response curves of the effect graphs are drawn
// from these. Plain value objects without Qt; double precision throughout.
//
// IirFilter: a cascade of biquad sections followed by an optional first-order section, designed by
// the bilinear transform. A design that needs the order already set overwrites the coefficients in
// place and keeps the history (a running filter re-tunes without a restart); only a change of
// order allocates. Copies are independent (the storage is held in containers).
//
// EqPeakFilter: one peaking band as the console's equaliser behaves: a band-pass section of peak
// gain 1 added to (boost) or divided out of (cut) a flat response, with a Q correction that
// depends on the sample rate and the band frequency.
//
// Arguments outside the ranges the designs are made for (order below 1, a frequency at or beyond
// half the sample rate, Q at or below 0, a sample rate at or below 0, gains that are not numbers)
// give a defined, finite filter: see prewarp() and the notes at each design.
#pragma once

#include <complex>
#include <vector>

class IirFilter {
public:
    IirFilter();
    explicit IirFilter(int n);

    void setOrder(int n);
    void reset();
    void clearHistory();
    void fillHistory(double v);

    double processUpTo(int m, double x);
    double processSample(double x) { return processUpTo(m_poleCount, x); }
    double processSample(int x) { return processUpTo(m_poleCount, static_cast<double>(x)); }

    double magnitudeDb(double f, double fs) const;
    double phase(double f, double fs) const;

    // Peaking biquads.
    void designPeak(double f, double fs, double gainDb, double q);
    void designPeakGainQ(double f, double fs, double gainDb, double q);

    // First-order shelves, stored in one biquad with b2 = c2 = 0.
    void designLowShelfOuter(double f, double gainDb, double fs);
    void designLowShelf(double f, double gainDb, double fs);
    void designHighShelfOuter(double f, double gainDb, double fs);
    void designHighShelf(double f, double gainDb, double fs);
    // Second-order shelves.
    void designLowShelf2Outer(double f, double gainDb, double fs);
    void designLowShelf2(double f, double gainDb, double fs);
    void designHighShelf2Outer(double f, double gainDb, double fs);
    void designHighShelf2(double f, double gainDb, double fs);
    // Form 1 selects the Outer variant, any other value the plain one.
    void designLowShelfForm(double f, double gainDb, double fs, short form);
    void designHighShelfForm(double f, double gainDb, double fs, short form);
    void designLowShelf2Form(double f, double gainDb, double fs, short form);
    void designHighShelf2Form(double f, double gainDb, double fs, short form);

    void designButterworthLowPass(int n, double f, double fs);
    void designButterworthHighPass(int n, double f, double fs);
    void designButterworthLowPass2(double f, double fs);
    void designButterworthHighPass2(double f, double fs);
    void designChebyshevLowPass(int n, double f, double rippleDb, double fs);
    void designChebyshevHighPass(int n, double f, double rippleDb, double fs);
    void designInverseChebyshevLowPass(int n, double f, double stopParam, double fs);
    void designInverseChebyshevHighPass(int n, double f, double stopParam, double fs);

    void designLowPassQ(double f, double q, double fs);
    void designBandPassQ(double f, double q, double fs);
    void designBandPassUnityQ(double f, double q, double fs);

    void designButterworthBandPass(int n, double f1, double f2, double fs);
    void designButterworthBandStop(int n, double f1, double f2, double fs);
    void designChebyshevBandPass(int n, double f1, double f2, double rippleDb, double fs);
    void designChebyshevBandStop(int n, double f1, double f2, double rippleDb, double fs);
    void designInverseChebyshevBandPass(int n, double f1, double f2, double stopParam, double fs);
    void designInverseChebyshevBandStop(int n, double f1, double f2, double stopParam, double fs);

    void setOnePoleLowPass(double k);
    void setOnePoleHighPass(double k);
    void designOnePoleLowPass(double f, double fs);
    void designOnePoleHighPass(double f, double fs);

    int order() const { return m_order; }
    int poleCount() const { return m_poleCount; }
    bool hasFirstOrder() const { return m_hasFirstOrder != 0; }
    int sectionCount() const { return m_poleCount / 2; }
    // b0, b1, b2, c1, c2 of biquad section s; b0, b1, c of the first-order section.
    const double* section(int s) const { return m_coefficients.data() + 5 * s; }
    const double* firstOrderCoefficients() const { return m_firstOrderCoefficients; }
    // The storage as it stands, for checks that a re-design allocates nothing.
    const double* coefficientStorage() const { return m_coefficients.data(); }
    const double* historyStorage() const { return m_history.data(); }

    // The highest order a design builds.
    static constexpr int kMaxOrder = 32;

private:
    enum class Shape { LowPass, HighPass, BandPass, Notch };
    enum class Family { Butterworth, Chebyshev, InverseChebyshev };

    void ensureOrder(int n);
    double* sec(int s) { return m_coefficients.data() + 5 * s; }
    void setSection(int s, Shape shape, double a, double b, double c = 0.0);
    void scaleSection(int s, double scale);
    void setFirstOrder(double b0, double b1, double c);
    void setFirstOrderShelf(double b0, double b1, double c1);
    void setBiquad(double b0, double b1, double b2, double c1, double c2);
    void designPassFilter(Family family, bool high, int n, double f, double param, double fs);
    void designBand(Family family, bool stop, int n, double f1, double f2, double param, double fs);
    std::complex<double> biquadProduct(std::complex<double> z1) const;

    std::vector<double> m_history;      // x[n-1], x[n-2], y[n-1], y[n-2] per section
    std::vector<double> m_coefficients; // b0, b1, b2, c1, c2 per section
    double m_firstOrderHistory[2] = {0, 0};
    double m_firstOrderCoefficients[3] = {0, 0, 0};
    int m_poleCount = 0;
    int m_hasFirstOrder = 0;
    int m_order = 0;
};

class EqPeakFilter {
public:
    EqPeakFilter() = default;

    void design(double f, double fs, double q, double gainDb);
    void copyFrom(const EqPeakFilter& other);

    std::complex<double> bandPassResponse(double f, double fs) const;
    double boostDb(double f, double fs, double x) const;
    double cutDb(double f, double fs, double x) const;

    void push(double x);
    double peek(double x) const;
    double peekSilent() const;

    // The inverse effective Q of the console's band for (f, fs, q): the Q-correction rows.
    static double inverseEffectiveQ(double f, double fs, double q);

    int order() const { return m_order; }
    int kind() const { return m_kind; }
    double gainMinusOne() const { return m_gainMinusOne; }
    double scaledGain() const { return m_scaledGain; }
    double a1() const { return m_coefficients[0]; }
    double a2() const { return m_coefficients[1]; }
    double b() const { return m_coefficients[2]; }

private:
    double m_history[4] = {0, 0, 0, 0};   // y[n-1], y[n-2], u[n-1], u[n-2]
    double m_coefficients[3] = {0, 0, 0}; // a1, a2, b
    int m_order = 2;
    int m_kind = 0;
    double m_gainMinusOne = 0;
    double m_scaledGain = 0;
};

// 10·log10(p), or −100 when p is 0 or below (or not a number): the dB reading of a squared
// magnitude that every response of the library shares.
double powerToDb(double p);

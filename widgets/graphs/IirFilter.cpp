/*
 * Designs equaliser, low-pass, high-pass and band filters, runs samples through them and computes
 * their frequency response in dB. An IirFilter design cleans its arguments, brings the filter to
 * the order it needs, then writes the coefficients of a chain of biquads plus, for odd orders, one
 * first-order section. Processing and the response functions read those same coefficients.
 * EqPeakFilter works differently: it holds one band-pass with unity gain at its centre and keeps
 * the gain apart, so boost and cut are formed by combining the band-pass with the direct signal.
 */
#include "widgets/graphs/IirFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using Complex = std::complex<double>;
constexpr double kPi = std::numbers::pi;

// chosen: the frequency ratio f/fs a design uses when the arguments leave the designable range
// (0, 1/2): not a number or at or below 0 reads as a tiny ratio, at or beyond 1/2 as just below.
constexpr double kMinRatio = 1e-9;
constexpr double kMaxRatio = 0.4999;

// The tests are negated comparisons so that a NaN ratio, which fails any comparison, lands in the
// first branch instead of falling through to the return of r.
double ratioOf(double f, double fs) {
    const double r = f / fs;
    if (!(r > 0.0))
        return kMinRatio;
    if (!(r < 0.5))
        return kMaxRatio;
    return r;
}

// The sample rate is tested on its own because a negative f over a negative fs would give a ratio
// that looks usable.
bool inRange(double f, double fs) {
    return fs > 0.0 && std::isfinite(fs) && f / fs > 0.0 && f / fs < 0.5;
}

// K = tan(π·f/fs), the prewarped frequency of every design.
double prewarp(double f, double fs) {
    // K stays positive and finite, which the designs need when they divide by sums of K. For
    // example, 12 kHz at 48 kHz gives tan(π/4) = 1, and a frequency at or beyond half the sample
    // rate is held at about 3183.
    return inRange(f, fs) ? std::tan(kPi * f / fs) : std::tan(kPi * ratioOf(f, fs));
}

// chosen: gains beyond ±200 dB are taken as ±200 dB; a gain that is not a number as 0 dB (the
// peaking designs instead leave the coefficients as they are, as they always have).
double cleanGain(double gainDb) {
    // This test has to come first, since clamp would hand a NaN on. Afterwards V = 10^(g/20) lies
    // between 1e-10 and 1e10.
    if (std::isnan(gainDb))
        return 0.0;
    return std::clamp(gainDb, -200.0, 200.0);
}

// chosen: design orders below 1 are taken as 1, above the limit as the limit.
int cleanOrder(int n) {
    return std::clamp(n, 1, IirFilter::kMaxOrder);
}

// chosen: Q at or below 0 (or not a number) is taken as 0.001, the narrowest useful band; an
// infinite Q as 1e6.
double cleanQ(double q) {
    // The positive lower bound keeps the K/Q terms of the designs finite.
    if (!(q > 0.0))
        return 1e-3;
    return std::min(q, 1e6);
}

// chosen: a passband ripple at or below 0 dB (or not a number) is taken as 0.001 dB, more than
// 100 dB as 100 dB.
double cleanRipple(double rippleDb) {
    // The lower bound keeps ε above zero; chebyshevPhi divides by it.
    if (!(rippleDb > 1e-3))
        return 1e-3;
    return std::min(rippleDb, 100.0);
}

// The stop-band attenuation A = 96 − stopParam/10 dB of the inverse Chebyshev designs.
// chosen: A below 1 dB (or not a number) is taken as 1 dB, above 300 dB as 300 dB.
double stopAttenuation(double stopParam) {
    // A stopParam of 0 asks for 96 dB and 360 for 60 dB; from 950 upward the lower limit applies.
    // That limit keeps φ in inverseChebyshevPhi above zero, and sinh φ is a divisor in odd-order
    // designs.
    const double a = 96.0 - stopParam / 10.0;
    if (!(a > 1.0))
        return 1.0;
    return std::min(a, 300.0);
}

// ε = √(10^(ripple/10) − 1); a ripple of 3.01 dB gives about 1.
double chebyshevEpsilon(double rippleDb) {
    return std::sqrt(std::pow(10.0, cleanRipple(rippleDb) / 10.0) - 1.0);
}

// The point e^(−jω) on the unit circle at which a response is evaluated. A quarter of the sample
// rate gives ω = π/2 and the value −j.
Complex zInverse(double f, double fs) {
    double w = 2.0 * kPi * f / fs;
    if (!std::isfinite(w)) // chosen: a sample rate of 0 or a frequency that is not finite reads at 0 Hz
        w = 0.0;
    return Complex(std::cos(w), -std::sin(w));
}

// One prototype pole pair s² + A·s + B (with an optional zero pair s² + Z) taken to the two
// biquads of a band design, each described by a, b (and notch value c).
struct BandPair {
    double a1, b1, a2, b2;
};

// Substitutes s → (s² + M)/(W·s), with E = √M, into the prototype pair and splits the resulting
// fourth-degree polynomial into two quadratics s² + a·s + b. The work is done with the centre
// scaled to 1 and scaled back by E at the end. The first pair lies above the centre, the second
// below, and b1·b2 = M². With A = √2, B = 1 and W = E = 1, the b values come out near 2.081 and
// 0.481, whose product is 1.
BandPair bandTransform(double A, double B, double W, double E) {
    const double w = W / E;
    const double F = w * A / 2.0;
    // The max guards the root against a difference that rounding has pushed slightly below zero.
    const double G = w * std::sqrt(std::max(0.0, 4.0 * B - A * A)) / 2.0;
    const double U = 4.0 - F * F + G * G;
    const double R = std::sqrt(U / 2.0 + std::sqrt(U * U / 4.0 + F * F * G * G));
    const double H1 = F + F * G / R;
    const double H2 = F - F * G / R;
    return {E * H1, E * E * (H1 * H1 + (G + R) * (G + R)) / 4.0, E * H2,
            E * E * (H2 * H2 + (G - R) * (G - R)) / 4.0};
}

} // namespace

// Takes a squared magnitude, hence the factor 10 and not 20. The −100 is the reading for zero,
// negative or NaN power and not a floor: a power of 1e-12 still gives −120.
double powerToDb(double p) {
    if (!(p > 0.0))
        return -100.0;
    if (std::isinf(p)) // chosen: an infinite response (a pole on the unit circle) reads as +3000 dB
        return 3000.0;
    return 10.0 * std::log10(p);
}

// ---- IirFilter: storage and processing ----

IirFilter::IirFilter() {
    setOrder(2);
}

IirFilter::IirFilter(int n) {
    setOrder(n);
}

void IirFilter::setOrder(int n) {
    // chosen: a negative order is taken as 0 (a filter that passes its input), an order above
    // twice the design limit (band designs double it) as that limit.
    n = std::clamp(n, 0, 2 * kMaxOrder);
    m_order = n;
    // An order of 5 gives two biquads and the first-order section, with m_poleCount 4. A biquad
    // has five coefficients and four past values, all zeroed here, so it outputs zero until a
    // design fills it. The first-order arrays are left alone; reset() clears those.
    m_poleCount = 2 * (n / 2);
    m_hasFirstOrder = n % 2;
    const int sections = n / 2;
    m_coefficients.assign(static_cast<size_t>(sections) * 5, 0.0);
    m_history.assign(static_cast<size_t>(sections) * 4, 0.0);
    // Assigning zero elements keeps the old capacity, so its release is requested explicitly.
    if (n < 2) {
        m_coefficients.shrink_to_fit();
        m_history.shrink_to_fit();
    }
}

// Clears the coefficients as well as the past values, so the filter must be designed again
// afterwards. Use clearHistory() to restart a filter that keeps its design.
void IirFilter::reset() {
    std::fill(m_coefficients.begin(), m_coefficients.end(), 0.0);
    std::fill(m_history.begin(), m_history.end(), 0.0);
    m_firstOrderHistory[0] = m_firstOrderHistory[1] = 0.0;
    m_firstOrderCoefficients[0] = m_firstOrderCoefficients[1] = m_firstOrderCoefficients[2] = 0.0;
}

void IirFilter::clearHistory() {
    fillHistory(0.0);
}

// Past inputs and past outputs both become v. For sections with a gain of one at 0 Hz this is the
// settled state under a constant input v, so they start without a transient.
void IirFilter::fillHistory(double v) {
    std::fill(m_history.begin(), m_history.end(), v);
    m_firstOrderHistory[0] = m_firstOrderHistory[1] = v;
}

// Here m counts poles, not sections: 4 or 5 runs two biquads, and larger values stop at the last
// one. Biquads beyond m are skipped and their history stays as it was, while the first-order
// section of an odd order runs whatever m is.
double IirFilter::processUpTo(int m, double x) {
    const int sections = std::clamp(m / 2, 0, sectionCount());
    for (int s = 0; s < sections; ++s) {
        const double* c = section(s);
        double* h = m_history.data() + 4 * s;
        // The feedback coefficients c[3] and c[4] are stored already negated, so they are added
        // here and subtracted in the denominator of biquadProduct. The history holds the last two
        // inputs, then the last two outputs.
        const double y = c[0] * x + c[1] * h[0] + c[2] * h[1] + c[3] * h[2] + c[4] * h[3];
        // The older value has to be moved before the newer one is overwritten, for inputs and
        // outputs alike.
        h[1] = h[0];
        h[0] = x;
        h[3] = h[2];
        h[2] = y;
        x = y;
    }
    if (m_hasFirstOrder) {
        const double* c = m_firstOrderCoefficients;
        const double y = c[0] * x + c[1] * m_firstOrderHistory[0] + c[2] * m_firstOrderHistory[1];
        m_firstOrderHistory[0] = x;
        m_firstOrderHistory[1] = y;
        x = y;
    }
    return x;
}

Complex IirFilter::biquadProduct(Complex z1) const {
    const Complex z2 = z1 * z1;
    Complex h(1.0, 0.0);
    for (int s = 0; s < sectionCount(); ++s) {
        const double* c = section(s);
        h *= (c[0] + c[1] * z1 + c[2] * z2) / (1.0 - c[3] * z1 - c[4] * z2);
    }
    return h;
}

double IirFilter::magnitudeDb(double f, double fs) const {
    const Complex z1 = zInverse(f, fs);
    Complex h = biquadProduct(z1);
    if (m_hasFirstOrder) {
        const double* c = m_firstOrderCoefficients;
        h *= (c[0] + c[1] * z1) / (1.0 - c[2] * z1);
    }
    return powerToDb(h.real() * h.real() + h.imag() * h.imag());
}

double IirFilter::phase(double f, double fs) const {
    const Complex h = biquadProduct(zInverse(f, fs));
    const double p = std::atan2(h.imag(), h.real());
    // Where a section's response works out as 0/0, the angle is NaN and is reported as 0.
    return std::isnan(p) ? 0.0 : p;
}

// ---- IirFilter: design helpers ----

namespace {
// What every shelf and peak design starts from: the cleaned gain, K and V (from the signed gain or from
// its magnitude, as each design says).
struct ShelfArgs {
    double g, k, v;
};
// With signedGain, V drops below 1 for a cut (−6.02 dB gives 0.5). Otherwise V is at least 1 and
// the design itself forms the cut as the reciprocal of the boost. The two kinds of formula are not
// interchangeable, so the flag must match the design.
ShelfArgs shelfArgs(double f, double gainDb, double fs, bool signedGain) {
    const double g = cleanGain(gainDb);
    return {g, prewarp(f, fs), std::pow(10.0, (signedGain ? g : std::abs(g)) / 20.0)};
}
} // namespace

// Redesigning at the same order keeps the history, so a running filter can change its frequency or
// gain without a restart. A different order clears coefficients and history, because the sections
// no longer correspond.
void IirFilter::ensureOrder(int n) {
    if (n != m_order) {
        setOrder(n);
        reset();
    }
}

// Applies the bilinear transform to an analog section with denominator s² + a·s + b, where K is
// already worked into a and b. The numerator is 1 for LowPass, s² for HighPass, s for BandPass and
// s² + c for Notch. HighPass and Notch therefore have gain 1 at half the sample rate, while
// LowPass has 1/b at 0 Hz and usually needs scaleSection(). With a = √2 and b = 1, d is 3.414,
// q[0] of a low-pass is 0.293, q[3] is 0 and q[4] is −0.172.
void IirFilter::setSection(int s, Shape shape, double a, double b, double c) {
    double* q = sec(s);
    const double d = 1.0 + a + b;
    switch (shape) {
    case Shape::LowPass:
        q[0] = 1.0 / d, q[1] = 2.0 / d, q[2] = 1.0 / d;
        break;
    case Shape::HighPass:
        q[0] = 1.0 / d, q[1] = -2.0 / d, q[2] = 1.0 / d;
        break;
    case Shape::BandPass:
        q[0] = 1.0 / d, q[1] = 0.0, q[2] = -1.0 / d;
        break;
    case Shape::Notch:
        q[0] = (1.0 + c) / d, q[1] = -2.0 * (1.0 - c) / d, q[2] = (1.0 + c) / d;
        break;
    }
    q[3] = 2.0 * (1.0 - b) / d;
    q[4] = -(1.0 - a + b) / d;
}

// Touches the numerator alone, so the poles and with them the stability of the section do not
// change.
void IirFilter::scaleSection(int s, double scale) {
    double* q = sec(s);
    q[0] *= scale, q[1] *= scale, q[2] *= scale;
}

// Does not size the filter: the caller must have set an odd order, or these values are not used in
// processing.
void IirFilter::setFirstOrder(double b0, double b1, double c) {
    m_firstOrderCoefficients[0] = b0;
    m_firstOrderCoefficients[1] = b1;
    m_firstOrderCoefficients[2] = c;
}

// A first-order shelf is stored as a biquad with its second-order terms at zero, so the shelves
// share order 2 with the peaks and switching between them keeps the history.
void IirFilter::setFirstOrderShelf(double b0, double b1, double c1) {
    ensureOrder(2);
    setBiquad(b0, b1, 0.0, c1, 0.0);
}

void IirFilter::setBiquad(double b0, double b1, double b2, double c1, double c2) {
    double* q = sec(0);
    q[0] = b0, q[1] = b1, q[2] = b2, q[3] = c1, q[4] = c2;
}

// ---- Peaking biquads ----

void IirFilter::designPeak(double f, double fs, double gainDb, double q) {
    // The order is settled before the gain is tested, so a NaN gain still leaves a second-order
    // filter, with its coefficients untouched if it already was one.
    ensureOrder(2);
    if (std::isnan(gainDb))
        return;
    q = cleanQ(q);
    // The gain at f is V for a boost, and a cut is the exact reciprocal with 1/V. With K = 1, Q =
    // 1 and +6.02 dB, p is 3 and pv is 4, giving b0 = 4/3 and c2 = −1/3, and a gain of 2 at f.
    const auto [g, k, v] = shelfArgs(f, gainDb, fs, false);
    const double kk = k * k;
    const double p = 1.0 + k / q + kk;
    const double pv = 1.0 + v * k / q + kk;
    if (g >= 0.0)
        setBiquad(pv / p, -2.0 * (1.0 - kk) / p, (1.0 - v * k / q + kk) / p, 2.0 * (1.0 - kk) / p,
                  -(1.0 - k / q + kk) / p);
    else
        setBiquad(p / pv, -2.0 * (1.0 - kk) / pv, (1.0 - k / q + kk) / pv, 2.0 * (1.0 - kk) / pv,
                  -(1.0 - v * k / q + kk) / pv);
}

// The same band with its Q multiplied by V: the bandwidth narrows as the gain rises.
void IirFilter::designPeakGainQ(double f, double fs, double gainDb, double q) {
    if (std::isnan(gainDb)) {
        ensureOrder(2);
        return;
    }
    // A Q of 1 becomes 2 at +6.02 dB and also at −6.02 dB, as the magnitude of the gain is used.
    designPeak(f, fs, gainDb, cleanQ(q) * std::pow(10.0, std::abs(cleanGain(gainDb)) / 20.0));
}

// ---- First-order shelves ----

void IirFilter::designLowShelfOuter(double f, double gainDb, double fs) {
    // Here f marks the end of the slope next to the flat part: for large gains the response at f
    // is about 3 dB away from 0 dB, and the slope continues below f. V carries the sign, so the
    // shelf gain at 0 Hz is V in both branches.
    const auto [g, k, v] = shelfArgs(f, gainDb, fs, true);
    if (g >= 0.0)
        setFirstOrderShelf(v * (1 + k) / (v + k), -v * (1 - k) / (v + k), (v - k) / (v + k));
    else
        setFirstOrderShelf((1 + v * k) / (1 + k), -(1 - v * k) / (1 + k), (1 - k) / (1 + k));
}

void IirFilter::designLowShelf(double f, double gainDb, double fs) {
    // Here f marks the end of the slope next to the shelf, about 3 dB short of the full gain when
    // that is large. With K = 1 and V = 2 the coefficients are 1.5, 0.5 and 0: a gain of 2 at 0 Hz
    // and 1 at half the sample rate.
    const auto [g, k, v] = shelfArgs(f, gainDb, fs, false);
    if (g >= 0.0)
        setFirstOrderShelf((1 + v * k) / (1 + k), -(1 - v * k) / (1 + k), (1 - k) / (1 + k));
    else
        setFirstOrderShelf((1 + k) / (1 + v * k), -(1 - k) / (1 + v * k), (1 - v * k) / (1 + v * k));
}

void IirFilter::designHighShelfOuter(double f, double gainDb, double fs) {
    // Mirrors designLowShelfOuter: the gain is 1 at 0 Hz, f sits next to the flat part and the
    // slope continues above it.
    const auto [g, k, v] = shelfArgs(f, gainDb, fs, false);
    if (g >= 0.0)
        setFirstOrderShelf(v * (1 + k) / (1 + v * k), -v * (1 - k) / (1 + v * k), (1 - v * k) / (1 + v * k));
    else
        setFirstOrderShelf((1 + v * k) / (v * (1 + k)), -(1 - v * k) / (v * (1 + k)), (1 - k) / (1 + k));
}

void IirFilter::designHighShelf(double f, double gainDb, double fs) {
    // Mirrors designLowShelf, with f next to the shelf. V is signed here, so the cut branch ends
    // at V itself and not at 1/V.
    const auto [g, k, v] = shelfArgs(f, gainDb, fs, true);
    if (g >= 0.0)
        setFirstOrderShelf((v + k) / (1 + k), -(v - k) / (1 + k), (1 - k) / (1 + k));
    else
        setFirstOrderShelf(v * (1 + k) / (1 + v * k), -v * (1 - k) / (1 + v * k), (1 - v * k) / (1 + v * k));
}

// ---- Second-order shelves ----

void IirFilter::designLowShelf2(double f, double gainDb, double fs) {
    ensureOrder(2);
    // In a boost the poles sit at f with Butterworth damping and the zeros lie √V higher; a cut
    // exchanges the two, so equal boost and cut cancel.
    const auto [g, k, v] = shelfArgs(f, gainDb, fs, false);
    const double s = std::sqrt(2.0) * k, t = k * k, r = std::sqrt(2.0 * v) * k;
    if (g >= 0.0) {
        const double d = 1 + s + t;
        setBiquad((1 + r + v * t) / d, -2 * (1 - v * t) / d, (1 - r + v * t) / d, 2 * (1 - t) / d,
                  -(1 - s + t) / d);
    } else {
        const double n = 1 + r + v * t;
        setBiquad((1 + s + t) / n, -2 * (1 - t) / n, (1 - s + t) / n, 2 * (1 - v * t) / n,
                  -(1 - r + v * t) / n);
    }
}

void IirFilter::designHighShelf2(double f, double gainDb, double fs) {
    ensureOrder(2);
    // The high-frequency counterpart of designLowShelf2: in a boost the zeros lie a factor √V
    // below the poles at f.
    const auto [g, k, v] = shelfArgs(f, gainDb, fs, false);
    const double s = std::sqrt(2.0) * k, t = k * k, r = std::sqrt(2.0 * v) * k;
    if (g >= 0.0) {
        const double d = 1 + s + t;
        setBiquad((v + r + t) / d, -2 * (v - t) / d, (v - r + t) / d, 2 * (1 - t) / d, -(1 - s + t) / d);
    } else {
        const double n = v + r + t;
        setBiquad((1 + s + t) / n, -2 * (1 - t) / n, (1 - s + t) / n, 2 * (v - t) / n, -(v - r + t) / n);
    }
}

void IirFilter::designLowShelf2Outer(double f, double gainDb, double fs) {
    ensureOrder(2);
    // In a boost the zeros sit at f and the poles a factor √V below, so the transition lies below
    // f, where designLowShelf2 has it above.
    const auto [g, k, v] = shelfArgs(f, gainDb, fs, false);
    const double s = std::sqrt(2.0) * k, t = k * k, sv = std::sqrt(v);
    if (!(g < 0.0)) {
        const double d = 1 + s / sv + t / v;
        setBiquad((1 + s + t) / d, -2 * (1 - t) / d, (1 - s + t) / d, 2 * (1 - t / v) / d,
                  (s / sv - 1 - t / v) / d);
    } else {
        const double d = 1 + s + t;
        setBiquad((1 + s / sv + t / v) / d, -2 * (1 - t / v) / d, (1 - s / sv + t / v) / d, 2 * (1 - t) / d,
                  (s - 1 - t) / d);
    }
}

void IirFilter::designHighShelf2Outer(double f, double gainDb, double fs) {
    ensureOrder(2);
    // In a boost the zeros sit at f and the poles √V above. The extra factor V brings the gain to
    // V at high frequencies and leaves 1 at 0 Hz.
    const auto [g, k, v] = shelfArgs(f, gainDb, fs, false);
    const double s = std::sqrt(2.0) * k, t = k * k, r = std::sqrt(2.0 * v) * k;
    if (!(g < 0.0)) {
        const double d = 1 + r + v * t;
        setBiquad(v * (1 + s + t) / d, -2 * v * (1 - t) / d, v * (1 - s + t) / d, 2 * (1 - v * t) / d,
                  (r - 1 - v * t) / d);
    } else {
        const double d = 1 + s + t;
        setBiquad((1 + r + v * t) / (v * d), -2 * (1 - v * t) / (v * d), (1 - r + v * t) / (v * d),
                  2 * (1 - t) / d, (s - 1 - t) / d);
    }
}

// Form 1 selects the outer variant; any other value selects the plain one. The three methods below
// follow the same rule.
void IirFilter::designLowShelfForm(double f, double gainDb, double fs, short form) {
    form == 1 ? designLowShelfOuter(f, gainDb, fs) : designLowShelf(f, gainDb, fs);
}

void IirFilter::designHighShelfForm(double f, double gainDb, double fs, short form) {
    form == 1 ? designHighShelfOuter(f, gainDb, fs) : designHighShelf(f, gainDb, fs);
}

void IirFilter::designLowShelf2Form(double f, double gainDb, double fs, short form) {
    form == 1 ? designLowShelf2Outer(f, gainDb, fs) : designLowShelf2(f, gainDb, fs);
}

void IirFilter::designHighShelf2Form(double f, double gainDb, double fs, short form) {
    form == 1 ? designHighShelf2Outer(f, gainDb, fs) : designHighShelf2(f, gainDb, fs);
}

// ---- Butterworth, Chebyshev and inverse Chebyshev low- and high-pass ----

namespace {

// The pole quantities of section i (i = 1, 3, 5 …) of a Chebyshev design of order n with the given φ.
struct ChebyshevPole {
    double sigma, omega, p, c;
};

// The real part sigma is negative for positive φ, hence the −2σ in the designs. p is the squared
// distance of the pole from the origin, and c = cos² places the zeros of the inverse designs. For
// n = 2, i = 1 and ε = 1, sigma is about −0.322 and p about 0.707.
ChebyshevPole chebyshevPole(int i, int n, double phi) {
    const double angle = i * kPi / (2.0 * n);
    const double sigma = std::sinh(phi) * std::sin(-angle);
    const double omega = std::cosh(phi) * std::cos(angle);
    const double c = std::cos(angle);
    return {sigma, omega, sigma * sigma + omega * omega, c * c};
}

// This is asinh(1/ε)/n written out. A smaller ripple gives a larger φ and moves the poles away
// from the imaginary axis.
double chebyshevPhi(double epsilon, int n) {
    const double x = 1.0 / epsilon;
    return std::log(x + std::sqrt(x * x + 1.0)) / n;
}

double inverseChebyshevPhi(double stopParam, int n) {
    const double s = std::sqrt(std::pow(10.0, stopAttenuation(stopParam) / 10.0) - 1.0);
    return std::asinh(s) / n;
}

} // namespace

void IirFilter::designPassFilter(Family family, bool high, int n, double f, double param, double fs) {
    n = cleanOrder(n);
    ensureOrder(n);
    const double k = prewarp(f, fs), kk = k * k;
    double eps = 0.0, phi = 0.0;
    if (family == Family::Chebyshev) {
        eps = chebyshevEpsilon(param);
        phi = chebyshevPhi(eps, n);
    } else if (family == Family::InverseChebyshev) {
        phi = inverseChebyshevPhi(param, n);
    }
    for (int s = 0; s < n / 2; ++s) {
        if (family == Family::Butterworth) {
            // The angle lies between π/2 and π, so the cosine is negative and the damping
            // positive. Order 4 gives the factors 0.765 and 1.848, the least damped section first.
            const double theta = (n + 1 + 2 * s) * kPi / (2.0 * n);
            setSection(s, high ? Shape::HighPass : Shape::LowPass, -2.0 * std::cos(theta) * k, kk);
            if (!high)
                scaleSection(s, kk);
            continue;
        }
        const ChebyshevPole q = chebyshevPole(2 * s + 1, n, phi);
        if (family == Family::Chebyshev) {
            if (high) {
                // A high-pass replaces s by K²/s, which turns the pole pair (−2σ, p) into (−2σ/p,
                // 1/p). The inverse family starts from reciprocal poles, so there it is the
                // low-pass that divides by p.
                setSection(s, Shape::HighPass, -2.0 * q.sigma * k / q.p, kk / q.p);
            } else {
                setSection(s, Shape::LowPass, -2.0 * q.sigma * k, q.p * kk);
                scaleSection(s, q.p * kk);
            }
        } else if (high) {
            // The zeros lie at K·cos here and at K/cos in the low-pass, that is, on the stop-band
            // side of K. In the inverse designs f is therefore the edge of the stop band, where
            // the attenuation A is reached, and not the edge of the pass band.
            setSection(s, Shape::Notch, -2.0 * q.sigma * k, q.p * kk, kk * q.c);
        } else {
            setSection(s, Shape::Notch, -2.0 * q.sigma * k / q.p, kk / q.p, kk / q.c);
            scaleSection(s, q.c / q.p); // unity gain at 0 Hz
        }
    }
    if (n % 2) {
        // The first-order section's pole: K, scaled by sinh φ towards the pass band's side.
        double g = k;
        if (family == Family::Chebyshev)
            g = high ? k / std::sinh(phi) : std::sinh(phi) * k;
        else if (family == Family::InverseChebyshev)
            g = high ? std::sinh(phi) * k : k / std::sinh(phi);
        if (high)
            setFirstOrder(1 / (1 + g), -1 / (1 + g), (1 - g) / (1 + g));
        else
            setFirstOrder(g / (1 + g), g / (1 + g), (1 - g) / (1 + g));
    } else if (family == Family::Chebyshev) {
        // With an even order the response at the flat end (0 Hz, or half the sample rate for a
        // high-pass) is a ripple minimum. Without this factor the ripple peaks would rise above 0
        // dB by the ripple. One section carries the factor for the whole chain.
        scaleSection(0, 1.0 / std::sqrt(eps * eps + 1.0));
    }
}

void IirFilter::designButterworthLowPass(int n, double f, double fs) {
    designPassFilter(Family::Butterworth, false, n, f, 0.0, fs);
}

void IirFilter::designButterworthHighPass(int n, double f, double fs) {
    designPassFilter(Family::Butterworth, true, n, f, 0.0, fs);
}

void IirFilter::designButterworthLowPass2(double f, double fs) {
    ensureOrder(2);
    // After ensureOrder(2) the pole count is 2, so this is a second-order design whatever order
    // the filter had before.
    designButterworthLowPass(m_poleCount, f, fs);
}

void IirFilter::designButterworthHighPass2(double f, double fs) {
    ensureOrder(2);
    designButterworthHighPass(m_poleCount, f, fs);
}

void IirFilter::designChebyshevLowPass(int n, double f, double rippleDb, double fs) {
    designPassFilter(Family::Chebyshev, false, n, f, rippleDb, fs);
}

void IirFilter::designChebyshevHighPass(int n, double f, double rippleDb, double fs) {
    designPassFilter(Family::Chebyshev, true, n, f, rippleDb, fs);
}

void IirFilter::designInverseChebyshevLowPass(int n, double f, double stopParam, double fs) {
    designPassFilter(Family::InverseChebyshev, false, n, f, stopParam, fs);
}

void IirFilter::designInverseChebyshevHighPass(int n, double f, double stopParam, double fs) {
    designPassFilter(Family::InverseChebyshev, true, n, f, stopParam, fs);
}

// ---- Second-order filters with Q ----

void IirFilter::designLowPassQ(double f, double q, double fs) {
    ensureOrder(2);
    q = cleanQ(q);
    const double k = prewarp(f, fs), kk = k * k;
    const double d = 1 + k / q + kk;
    // The gain is 1 at 0 Hz and Q at f, so a Q above 1 gives a resonance peak.
    setBiquad(kk / d, 2 * kk / d, kk / d, 2 * (1 - kk) / d, -(1 - k / q + kk) / d);
}

void IirFilter::designBandPassQ(double f, double q, double fs) {
    ensureOrder(2);
    q = cleanQ(q);
    const double k = prewarp(f, fs), kk = k * k;
    const double d = 1 + k / q + kk;
    // The gain at f is Q. designBandPassUnityQ uses K/Q in the numerator in place of K and has
    // gain 1 there.
    setBiquad(k / d, 0.0, -k / d, 2 * (1 - kk) / d, -(1 - k / q + kk) / d);
}

void IirFilter::designBandPassUnityQ(double f, double q, double fs) {
    ensureOrder(2);
    q = cleanQ(q);
    const double k = prewarp(f, fs), kk = k * k;
    const double d = 1 + k / q + kk;
    setBiquad((k / q) / d, 0.0, -(k / q) / d, 2 * (1 - kk) / d, -(1 - k / q + kk) / d);
}

// ---- Band-pass and band-stop ----

void IirFilter::designBand(Family family, bool stop, int n, double f1, double f2, double param, double fs) {
    n = cleanOrder(n);
    // A band design has twice the prototype's order, so it uses n biquads and no first-order
    // section, even when n is odd.
    ensureOrder(2 * n);
    double k1 = prewarp(f1, fs), k2 = prewarp(f2, fs);
    if (k1 > k2) // chosen: band edges given the wrong way round are swapped
        std::swap(k1, k2);
    if (!(k2 > k1 * (1.0 + 1e-6))) // chosen: a band of no width is widened to a millionth
        k2 = k1 * (1.0 + 1e-6);
    // W is the bandwidth and M the squared centre, both on the prewarped scale. Edges of 0.5 and 2
    // give W = 1.5 and M = 1. W must not be zero, as the zero placement below divides by W².
    const double W = k2 - k1, M = k1 * k2, E = std::sqrt(M);

    double eps = 0.0, phi = 0.0;
    if (family == Family::Chebyshev) {
        eps = chebyshevEpsilon(param);
        phi = chebyshevPhi(eps, n);
    } else if (family == Family::InverseChebyshev) {
        phi = inverseChebyshevPhi(param, n);
    }

    int s = 0;
    // A prototype pole pair fills two biquads, so s advances by two. For n = 3 the pair takes
    // sections 0 and 1, and the remaining real pole takes section 2.
    for (int j = 0; j < n / 2; ++j, s += 2) {
        // Z stays negative when the prototype has no finite zeros, and the section choice below
        // tests for that.
        double A = 0, B = 0, Z = -1, scale = 1.0;
        if (family == Family::Butterworth) {
            A = -2.0 * std::cos((n + 1 + 2 * j) * kPi / (2.0 * n));
            B = 1.0;
            scale = stop ? 1.0 : W * W;
        } else {
            const ChebyshevPole q = chebyshevPole(2 * j + 1, n, phi);
            const bool reciprocal = (family == Family::Chebyshev) == stop; // (−2σ/P, 1/P)
            A = reciprocal ? -2.0 * q.sigma / q.p : -2.0 * q.sigma;
            B = reciprocal ? 1.0 / q.p : q.p;
            if (family == Family::Chebyshev) {
                // The scale is W² times the prototype's constant term, because the band
                // substitution leaves (W·s)² in the numerator. It is applied to the first biquad
                // of the two, since the chain only depends on the product.
                scale = stop ? 1.0 : W * W * q.p;
            } else {
                Z = stop ? q.c : 1.0 / q.c;
                scale = stop ? 1.0 : q.c / q.p;
            }
        }
        const BandPair pair = bandTransform(A, B, W, E);
        if (Z >= 0.0) {
            // The prototype zeros also split into one above and one below the centre. As g·h = d,
            // the two notch values are (W·g)² and (W·h)², and their product is M². The higher zero
            // goes with the higher pole pair returned by bandTransform.
            const double d = M / (W * W);
            const double root = std::sqrt(4.0 * d + Z), rz = std::sqrt(Z);
            const double g = (root + rz) / 2.0, h = (root - rz) / 2.0;
            setSection(s, Shape::Notch, pair.a1, pair.b1, M * g / h);
            setSection(s + 1, Shape::Notch, pair.a2, pair.b2, M * h / g);
        } else if (stop) {
            setSection(s, Shape::Notch, pair.a1, pair.b1, M);
            setSection(s + 1, Shape::Notch, pair.a2, pair.b2, M);
        } else {
            setSection(s, Shape::BandPass, pair.a1, pair.b1);
            setSection(s + 1, Shape::BandPass, pair.a2, pair.b2);
        }
        scaleSection(s, scale);
    }
    if (n % 2) {
        double a = W;
        if (family == Family::Chebyshev)
            a = stop ? W / std::sinh(phi) : std::sinh(phi) * W;
        else if (family == Family::InverseChebyshev)
            a = stop ? W * std::sinh(phi) : W / std::sinh(phi);
        if (stop) {
            setSection(s, Shape::Notch, a, M, M);
        } else {
            setSection(s, Shape::BandPass, a, M);
            // The factor a makes the gain of this section 1 at the band centre.
            scaleSection(s, a);
        }
    } else if (family == Family::Chebyshev) {
        scaleSection(0, 1.0 / std::sqrt(eps * eps + 1.0));
    }
}

void IirFilter::designButterworthBandPass(int n, double f1, double f2, double fs) {
    designBand(Family::Butterworth, false, n, f1, f2, 0.0, fs);
}

void IirFilter::designButterworthBandStop(int n, double f1, double f2, double fs) {
    designBand(Family::Butterworth, true, n, f1, f2, 0.0, fs);
}

void IirFilter::designChebyshevBandPass(int n, double f1, double f2, double rippleDb, double fs) {
    designBand(Family::Chebyshev, false, n, f1, f2, rippleDb, fs);
}

void IirFilter::designChebyshevBandStop(int n, double f1, double f2, double rippleDb, double fs) {
    designBand(Family::Chebyshev, true, n, f1, f2, rippleDb, fs);
}

void IirFilter::designInverseChebyshevBandPass(int n, double f1, double f2, double stopParam, double fs) {
    designBand(Family::InverseChebyshev, false, n, f1, f2, stopParam, fs);
}

void IirFilter::designInverseChebyshevBandStop(int n, double f1, double f2, double stopParam, double fs) {
    designBand(Family::InverseChebyshev, true, n, f1, f2, stopParam, fs);
}

// ---- One-pole filters ----

void IirFilter::setOnePoleLowPass(double k) {
    ensureOrder(1);
    // This is y = k·x + (1 − k)·y₁: the two factors add up to 1, so a constant input passes
    // unchanged.
    setFirstOrder(k, 0.0, 1.0 - k);
}

void IirFilter::setOnePoleHighPass(double k) {
    ensureOrder(1);
    const double g = 1.0 - 0.5 * k;
    // The equal and opposite input factors cancel a constant input. A k of 0.2 gives 0.9, −0.9 and
    // 0.9.
    setFirstOrder(g, -g, g);
}

namespace {
// The exponential stays usable above half the sample rate, so the ratio is not limited to 1/2
// here; k simply approaches 1. The cap deals with an infinite ratio. For 1 kHz at 48 kHz, k is
// about 0.123.
double onePoleK(double f, double fs) {
    double r = f / fs;
    if (!(r > 0.0)) // chosen: as for the other designs, a ratio at or below 0 is taken as tiny
        r = kMinRatio;
    return 1.0 - std::exp(-2.0 * kPi * std::min(r, 1e6));
}
} // namespace

void IirFilter::designOnePoleLowPass(double f, double fs) {
    setOnePoleLowPass(onePoleK(f, fs));
}

void IirFilter::designOnePoleHighPass(double f, double fs) {
    setOnePoleHighPass(onePoleK(f, fs));
}

// ---- EqPeakFilter ----

namespace {

struct QCorrectionRow {
    double frequencyLimit, l, h, m;
};

// The console's Q correction by sample rate: below 48 kHz, below 88.2 kHz, below 96 kHz, above.
constexpr QCorrectionRow kQCorrection[4] = {
    {2000.0, 1.25513, 0.0301, 0.00004817},
    {2000.0, 1.25686, 0.02143, 0.00004103},
    {4000.0, 1.29486, 0.0317, 0.00002462},
    {4000.0, 1.21531, 0.02382, 0.00002004},
};

// The bounds are exclusive: exactly 48000 already takes the second row.
const QCorrectionRow& qCorrectionRow(double fs) {
    if (fs < 48000.0)
        return kQCorrection[0];
    if (fs < 88200.0)
        return kQCorrection[1];
    if (fs < 96000.0)
        return kQCorrection[2];
    return kQCorrection[3];
}

} // namespace

// Returns the reciprocal of the Q to design with. Up to the row's frequency limit, or when the
// factor e exceeds 1, Q is used as given. At 48 kHz, 10 kHz and Q 2, e is 1.25686 − 0.02143 −
// 0.4103 ≈ 0.825, so the effective Q is about 1.65 and the result about 0.606.
double EqPeakFilter::inverseEffectiveQ(double f, double fs, double q) {
    if (!(q > 0.0)) // chosen: Q at or below 0 (or not a number) gets the widest band, g = 10
        return 10.0;
    const QCorrectionRow& row = qCorrectionRow(fs);
    if (f <= row.frequencyLimit)
        return 1.0 / q;
    const double e = row.l - row.h * (std::log(q) / std::log(2.0)) - row.m * f;
    if (e > 1.0)
        return 1.0 / q;
    const double qe = q * e;
    if (qe > 0.1)
        return 1.0 / qe;
    return 10.0;
}

void EqPeakFilter::design(double f, double fs, double q, double gainDb) {
    // The sign of the gain survives only in m_kind: 1 for a cut, 2 for a boost, 3 for exactly 0
    // dB. m_gainMinusOne is built from the magnitude, so ±6.02 dB both give 1.
    m_kind = gainDb < 0.0 ? 1 : (gainDb == 0.0 ? 3 : 2);
    const double g = inverseEffectiveQ(f, fs, q);
    m_gainMinusOne = std::pow(10.0, std::abs(cleanGain(gainDb)) / 20.0) - 1.0;

    double T = 1.0 / fs;
    double fT = f * T;
    if (!inRange(f, fs)) { // chosen: out-of-range arguments design at the clamped ratio
        T = 1.0;
        fT = ratioOf(f, fs);
    }
    // T cancels out of r, p and t, which is why the out-of-range case can set it to 1. In terms of
    // K = tan(π·fT), r is 4K² and p is 4K·g.
    const double omega = (2.0 / T) * std::tan(2.0 * kPi * fT * 0.5);
    const double r = omega * omega * T * T;
    const double p = 2.0 * omega * g * T;
    const double t = p + 4.0 + r;
    // The first two are denominator coefficients with their own sign, so this class subtracts
    // feedback where IirFilter adds it. K = 1 and g = 1 give 0, 1/3 and 1/3.
    m_coefficients[0] = (2.0 * r - 8.0) / t;
    m_coefficients[1] = (r + 4.0 - p) / t;
    m_coefficients[2] = p / t;
    m_order = 2;
    m_scaledGain = m_coefficients[2] * m_gainMinusOne;
}

// Copies the design and not the history, so the target keeps its own running state.
void EqPeakFilter::copyFrom(const EqPeakFilter& other) {
    m_order = other.m_order;
    m_kind = other.m_kind;
    m_gainMinusOne = other.m_gainMinusOne;
    m_scaledGain = other.m_scaledGain;
    std::copy(std::begin(other.m_coefficients), std::end(other.m_coefficients), m_coefficients);
}

// The response is 1 at the design frequency and 0 at 0 Hz and at half the sample rate. An order of
// 0 means no design has been made.
std::complex<double> EqPeakFilter::bandPassResponse(double f, double fs) const {
    if (m_order == 0)
        return {1.0, 0.0};
    const Complex z1 = zInverse(f, fs);
    const Complex z2 = z1 * z1;
    return m_coefficients[2] * (1.0 - z2) / (1.0 + m_coefficients[0] * z1 + m_coefficients[1] * z2);
}

double EqPeakFilter::boostDb(double f, double fs, double x) const {
    if (m_order == 0)
        return -100.0;
    // At the band centre this is 1 + x, so passing V − 1 for x yields the full boost V there and
    // leaves frequencies far from the band near 0 dB.
    const Complex h = 1.0 + x * bandPassResponse(f, fs);
    return powerToDb(h.real() * h.real() + h.imag() * h.imag());
}

double EqPeakFilter::cutDb(double f, double fs, double x) const {
    if (m_order == 0)
        return -100.0;
    // The reciprocal of the boost response, so equal x in both methods gives mirrored curves.
    const Complex h = 1.0 / (1.0 + x * bandPassResponse(f, fs));
    return powerToDb(h.real() * h.real() + h.imag() * h.imag());
}

// Advances the state by one sample and returns nothing; to get the output for x, call peek(x)
// before push(x). The history holds two past outputs, then two past inputs already multiplied by
// m_coefficients[2].
void EqPeakFilter::push(double x) {
    const double u = m_coefficients[2] * x;
    const double y = u - m_history[3] - m_coefficients[0] * m_history[0] - m_coefficients[1] * m_history[1];
    m_history[1] = m_history[0];
    m_history[0] = y;
    m_history[3] = m_history[2];
    m_history[2] = u;
}

double EqPeakFilter::peek(double x) const {
    if (m_order == 0)
        return x;
    return m_coefficients[2] * x - m_history[3] - m_coefficients[0] * m_history[0] -
           m_coefficients[1] * m_history[1];
}

// The part of the next output that comes from the history alone. For a designed filter, peek(x) is
// this plus m_coefficients[2]·x, so a caller can solve for an input that itself depends on the
// output.
double EqPeakFilter::peekSilent() const {
    if (m_order == 0)
        return 0.0;
    return -m_history[3] - m_coefficients[0] * m_history[0] - m_coefficients[1] * m_history[1];
}

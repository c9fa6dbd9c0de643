// IirFilter against the test's own evaluation: the coefficient formulas of the simple designs
// written out here, and the analog prototypes' closed-form magnitudes (which the bilinear transform
// keeps exactly at the prewarped frequency) for the Butterworth, Chebyshev and band designs.
#include "widgets/graphs/IirFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <vector>

namespace {

using C = std::complex<double>;
constexpr double kPi = std::numbers::pi;
constexpr double kFs = 48000.0;
constexpr double kTol = 1e-9;
// Each probe lies strictly between 0 Hz and the 24 kHz Nyquist limit and off the centre of the
// band designs. The closed forms divide by the warped frequency, so a probe at 0 Hz would break
// them.
const std::vector<double> kProbe = {20, 97, 440, 1000, 2500, 7000, 15000, 21000};

// Gives the bilinear transform's warped frequency: 0 at 0 Hz, 1 at a quarter of the sample rate
// (12 kHz here) and growing without bound towards Nyquist. The ratio of two of these values is the
// analog prototype's normalised frequency, which is what the closed forms below take.
double tanRatio(double f, double fs = kFs) {
    return std::tan(kPi * f / fs);
}

// |H|² in dB of a biquad cascade given as {b0, b1, b2, a1, a2} with H = B(z)/(1 + a1 z⁻¹ + a2 z⁻²).
struct Section {
    // The a terms belong to the denominator, so their signs are opposite to those in the filter's
    // own storage. Rows written in the stored form go through fromStored to get here.
    double b0, b1, b2, a1, a2;
};
// The variable z holds z⁻¹, the unit phasor turned by minus the angle per sample, so the
// polynomials need no division by z. std::norm returns the squared magnitude, hence the factor 10
// and not 20. An empty cascade reads 0 dB.
double cascadeDb(const std::vector<Section>& sections, double f, double fs = kFs) {
    const C z = std::polar(1.0, -2.0 * kPi * f / fs);
    C h = 1.0;
    for (const Section& s : sections)
        h *= (s.b0 + s.b1 * z + s.b2 * z * z) / (1.0 + s.a1 * z + s.a2 * z * z);
    return 10.0 * std::log10(std::norm(h));
}

// The cosine form holds only for |x| ≤ 1, where acos is defined; beyond that the hyperbolic form
// takes over, as T2(2) = cosh(2·acosh 2) = 7. Odd orders are odd functions, so the sign is put
// back for negative x.
double chebyshevT(int n, double x) {
    if (std::abs(x) <= 1.0)
        return std::cos(n * std::acos(x));
    const double v = std::cosh(n * std::acosh(std::abs(x)));
    return (x < 0 && n % 2) ? -v : v;
}

double butterworthDb(int n, double omega) {
    return -10.0 * std::log10(1.0 + std::pow(omega, 2.0 * n));
}
// The ripple sets e2 so that the level at omega = 1, where T is 1 for every order, is exactly
// -rippleDb. For 1 dB, e2 is about 0.259 and -10·log10(1.259) gives -1 dB.
double chebyshevDb(int n, double omega, double rippleDb) {
    const double e2 = std::pow(10.0, rippleDb / 10.0) - 1.0;
    const double t = chebyshevT(n, omega);
    return -10.0 * std::log10(1.0 + e2 * t * t);
}
// The stop-band attenuation is encoded as 96 - stopParam / 10 dB, so a larger parameter means less
// attenuation: 400 gives 56 dB. Here omega = 1 is the edge of the stop band, not of the passband:
// T is 1 there and the result is exactly minus the attenuation. Omega must not be 0.
double inverseChebyshevDb(int n, double omega, double stopParam) {
    const double s2 = std::pow(10.0, (96.0 - stopParam / 10.0) / 10.0) - 1.0;
    const double t = chebyshevT(n, 1.0 / omega);
    return 10.0 * std::log10(t * t / (t * t + s2));
}

// ---- Butterworth, Chebyshev I and II low- and high-pass: closed forms ----

TEST(IirFilterPrototypes, ButterworthLowAndHighPassMatchTheirClosedFormForOrdersOneToFive) {
    const double fc = 1800.0;
    for (int n = 1; n <= 5; ++n) {
        IirFilter lp, hp;
        lp.designButterworthLowPass(n, fc, kFs);
        hp.designButterworthHighPass(n, fc, kFs);
        EXPECT_EQ(lp.order(), n);
        // Conjugate pole pairs fill the biquads, so an odd order leaves one real pole for the
        // first-order section.
        EXPECT_EQ(lp.hasFirstOrder(), n % 2 == 1);
        for (double f : kProbe) {
            // Both frequencies are warped before dividing. The plain ratio f / fc would drift away
            // from the digital response as f nears Nyquist.
            const double omega = tanRatio(f) / tanRatio(fc);
            EXPECT_NEAR(lp.magnitudeDb(f, kFs), butterworthDb(n, omega), kTol) << "n " << n << " f " << f;
            // A high-pass is the low-pass prototype mirrored about the corner, so the same formula
            // is read at 1 / omega.
            EXPECT_NEAR(hp.magnitudeDb(f, kFs), butterworthDb(n, 1.0 / omega), kTol)
                << "n " << n << " f " << f;
        }
    }
}

TEST(IirFilterPrototypes, ChebyshevMatchesItsClosedFormWithTheRippleInThePassband) {
    const double fc = 3000.0;
    for (int n = 1; n <= 6; ++n)
        for (double ripple : {0.5, 1.0, 3.0}) {
            IirFilter lp, hp;
            lp.designChebyshevLowPass(n, fc, ripple, kFs);
            hp.designChebyshevHighPass(n, fc, ripple, kFs);
            for (double f : kProbe) {
                const double omega = tanRatio(f) / tanRatio(fc);
                EXPECT_NEAR(lp.magnitudeDb(f, kFs), chebyshevDb(n, omega, ripple), kTol) << n << " " << f;
                EXPECT_NEAR(hp.magnitudeDb(f, kFs), chebyshevDb(n, 1.0 / omega, ripple), kTol)
                    << n << " " << f;
            }
            // The corner is where the response last leaves the ripple band, not the -3 dB point.
            // With 0.5 dB ripple the level at fc is -0.5 dB, for odd and even orders alike.
            EXPECT_NEAR(lp.magnitudeDb(fc, kFs), -ripple, kTol);
        }
}

TEST(IirFilterPrototypes, InverseChebyshevMatchesItsClosedFormAndStaysBelowTheStopBandFromItsCorner) {
    const double fc = 2000.0;
    for (int n = 1; n <= 6; ++n)
        for (double stopParam : {360.0, 500.0}) { // A = 60 dB and 46 dB
            // Same decoding as in inverseChebyshevDb: 360 gives 96 - 36 = 60 dB.
            const double a = 96.0 - stopParam / 10.0;
            IirFilter lp, hp;
            lp.designInverseChebyshevLowPass(n, fc, stopParam, kFs);
            hp.designInverseChebyshevHighPass(n, fc, stopParam, kFs);
            for (double f : kProbe) {
                const double omega = tanRatio(f) / tanRatio(fc);
                // The tolerance is wider than kTol because these responses have zeros at finite
                // frequencies, and close to a zero a tiny rounding error in the coefficients
                // becomes a much larger change in dB.
                EXPECT_NEAR(lp.magnitudeDb(f, kFs), inverseChebyshevDb(n, omega, stopParam), 1e-7)
                    << n << " " << f;
                EXPECT_NEAR(hp.magnitudeDb(f, kFs), inverseChebyshevDb(n, 1.0 / omega, stopParam), 1e-7)
                    << n << " " << f;
            }
            // Sweeps the stop band in 1 % steps, about 250 points from 2 kHz to Nyquist, to cover
            // the lobes between the zeros. The first point is fc itself, where the level equals
            // -a, so the small slack absorbs rounding.
            for (double f = fc; f < kFs / 2; f *= 1.01)
                EXPECT_LE(lp.magnitudeDb(f, kFs), -a + 1e-9) << "n " << n << " f " << f;
            // The high-pass has its stop band below the corner, so the sweep runs up to fc and
            // starts above 0 Hz, since a multiplicative step could never leave 0.
            for (double f = 10.0; f <= fc; f *= 1.01)
                EXPECT_LE(hp.magnitudeDb(f, kFs), -a + 1e-9) << "n " << n << " f " << f;
        }
}

// ---- Band designs: the low-pass prototype at the band transform's frequency ----

struct BandCase {
    // Pairs a band design with the low-pass formula it derives from. The flag tells the test to
    // invert the transformed frequency, so one prototype function serves both the band-pass and
    // the band-stop.
    const char* name;
    std::function<void(IirFilter&, int, double, double)> design;
    std::function<double(int, double)> prototypeDb; // of the prototype frequency
    bool stop;
};

TEST(IirFilterPrototypes, BandPassAndBandStopDesignsMatchTheirPrototypeThroughTheBandTransform) {
    // The lambdas below capture these two by reference, so the case list must not outlive this
    // function body.
    const double ripple = 1.0, stopParam = 400.0;
    const std::vector<BandCase> cases = {
        {"Butterworth band-pass",
         [](IirFilter& f, int n, double f1, double f2) { f.designButterworthBandPass(n, f1, f2, kFs); },
         [](int n, double w) { return butterworthDb(n, w); }, false},
        {"Butterworth band-stop",
         [](IirFilter& f, int n, double f1, double f2) { f.designButterworthBandStop(n, f1, f2, kFs); },
         [](int n, double w) { return butterworthDb(n, w); }, true},
        {"Chebyshev band-pass",
         [&](IirFilter& f, int n, double f1, double f2) {
             f.designChebyshevBandPass(n, f1, f2, ripple, kFs);
         },
         [&](int n, double w) { return chebyshevDb(n, w, ripple); }, false},
        {"Chebyshev band-stop",
         [&](IirFilter& f, int n, double f1, double f2) {
             f.designChebyshevBandStop(n, f1, f2, ripple, kFs);
         },
         [&](int n, double w) { return chebyshevDb(n, w, ripple); }, true},
        {"inverse Chebyshev band-pass",
         [&](IirFilter& f, int n, double f1, double f2) {
             f.designInverseChebyshevBandPass(n, f1, f2, stopParam, kFs);
         },
         [&](int n, double w) { return inverseChebyshevDb(n, w, stopParam); }, false},
        {"inverse Chebyshev band-stop",
         [&](IirFilter& f, int n, double f1, double f2) {
             f.designInverseChebyshevBandStop(n, f1, f2, stopParam, kFs);
         },
         [&](int n, double w) { return inverseChebyshevDb(n, w, stopParam); }, true},
    };
    const double f1 = 700.0, f2 = 2600.0;
    // w is the warped bandwidth and m the square of the warped centre. The centre is therefore the
    // geometric mean of the warped edges, not the midpoint of 700 and 2600 Hz.
    const double k1 = tanRatio(f1), k2 = tanRatio(f2), w = k2 - k1, m = k1 * k2;
    for (const BandCase& c : cases)
        for (int n = 1; n <= 5; ++n) {
            IirFilter filter;
            c.design(filter, n, f1, f2);
            // The band transform turns each prototype pole into two, so the filter reports twice
            // the order asked for.
            EXPECT_EQ(filter.order(), 2 * n) << c.name;
            for (double f : kProbe) {
                const double t = tanRatio(f);
                // Maps the centre (t² = m) to 0 and both edges to 1. At f2, for example, t = k2
                // and (k2² - k1·k2) / ((k2 - k1)·k2) = 1. At f1 the quotient is -1, which the
                // absolute value folds onto the same prototype frequency.
                double omega = std::abs((t * t - m) / (w * t));
                // The reciprocal leaves the edges at 1 and sends the centre to infinity, where the
                // low-pass prototype has died away. It would divide by zero on a probe exactly at
                // the centre.
                if (c.stop)
                    omega = 1.0 / omega;
                EXPECT_NEAR(filter.magnitudeDb(f, kFs), c.prototypeDb(n, omega), 1e-7)
                    << c.name << " n " << n << " f " << f;
            }
        }
}

// ---- The simple designs: their coefficient formulas written out here ----

struct FormulaCase {
    const char* name;
    std::function<void(IirFilter&)> design;
    std::function<std::vector<Section>()> expected;
};

// The filter stores feedback terms that are added in the recursion, y = ... + c1·y1 + c2·y2, while
// Section wants the denominator 1 + a1·z⁻¹ + a2·z⁻². Negating both converts one to the other.
Section fromStored(double b0, double b1, double b2, double c1, double c2) {
    return {b0, b1, b2, -c1, -c2};
}

// The cases run after this function has returned, so the lambdas capture by value. Capturing by
// reference would leave them reading dead locals, including the loop's own g, v and r.
std::vector<FormulaCase> formulaCases() {
    const double f = 1200.0, q = 1.7;
    const double k = tanRatio(f), kk = k * k;
    std::vector<FormulaCase> cases;
    for (double g : {9.0, -9.0}) {
        // v comes from the size of the gain and is at least 1; vs keeps the sign. For 9 dB both
        // are about 2.818, for -9 dB v stays 2.818 and vs is 0.355. Formulas using v swap
        // numerator and denominator for a cut, while those using vs do not necessarily.
        const double v = std::pow(10.0, std::abs(g) / 20.0), vs = std::pow(10.0, g / 20.0);
        // r and v·t are s and t evaluated at k·√v, and s / sv and t / v are the same at k / √v.
        // The second-order shelves below are thus built from one Butterworth-like polynomial
        // placed at different corners.
        const double s = std::sqrt(2.0) * k, t = kk, r = std::sqrt(2.0 * v) * k, sv = std::sqrt(v);
        const bool boost = g >= 0;
        cases.push_back(
            {"peak", [=](IirFilter& x) { x.designPeak(f, kFs, g, q); },
             [=] {
                 // Only the middle term carries the gain, so it cancels at 0 Hz and the peak
                 // leaves the ends of the spectrum at unity. A cut exchanges p and pv, which makes
                 // it the exact inverse of the boost with the same Q.
                 const double p = 1 + k / q + kk, pv = 1 + v * k / q + kk;
                 return boost ? std::vector{fromStored(pv / p, -2 * (1 - kk) / p, (1 - v * k / q + kk) / p,
                                                       2 * (1 - kk) / p, -(1 - k / q + kk) / p)}
                              : std::vector{fromStored(p / pv, -2 * (1 - kk) / pv, (1 - k / q + kk) / pv,
                                                       2 * (1 - kk) / pv, -(1 - v * k / q + kk) / pv)};
             }});
        // designPeakGainQ is designPeak with Q multiplied by V.
        cases.push_back(
            {"peak gain-Q", [=](IirFilter& x) { x.designPeakGainQ(f, kFs, g, q); },
             [=] {
                 // With qv = q·v the term v·k / qv reduces to k / q, so the gain narrows p and
                 // leaves pv at the plain Q. For 9 dB, qv is 1.7 · 2.818, about 4.79.
                 const double qv = q * v, p = 1 + k / qv + kk, pv = 1 + v * k / qv + kk;
                 return boost ? std::vector{fromStored(pv / p, -2 * (1 - kk) / p, (1 - v * k / qv + kk) / p,
                                                       2 * (1 - kk) / p, -(1 - k / qv + kk) / p)}
                              : std::vector{fromStored(p / pv, -2 * (1 - kk) / pv, (1 - k / qv + kk) / pv,
                                                       2 * (1 - kk) / pv, -(1 - v * k / qv + kk) / pv)};
             }});
        cases.push_back(
            {"low shelf outer", [=](IirFilter& x) { x.designLowShelfOuter(f, g, kFs); },
             [=] {
                 // Uses the signed gain, so V is below 1 in the cut branch. Setting z⁻¹ = 1 gives
                 // 2·V·k / (2·k) = V at 0 Hz, and z⁻¹ = -1 gives 1 at Nyquist, in both branches.
                 const double V = vs;
                 return boost ? std::vector{fromStored(V * (1 + k) / (V + k), -V * (1 - k) / (V + k), 0,
                                                       (V - k) / (V + k), 0)}
                              : std::vector{fromStored((1 + V * k) / (1 + k), -(1 - V * k) / (1 + k), 0,
                                                       (1 - k) / (1 + k), 0)};
             }});
        cases.push_back(
            {"low shelf", [=](IirFilter& x) { x.designLowShelf(f, g, kFs); },
             [=] {
                 // The pole sits at the corner k for a boost and the zero is moved by v; a cut
                 // swaps the two. The outer form instead keeps the zero at k when boosting, so the
                 // two differ in the gain they show at f.
                 return boost ? std::vector{fromStored((1 + v * k) / (1 + k), -(1 - v * k) / (1 + k), 0,
                                                       (1 - k) / (1 + k), 0)}
                              : std::vector{fromStored((1 + k) / (1 + v * k), -(1 - k) / (1 + v * k), 0,
                                                       (1 - v * k) / (1 + v * k), 0)};
             }});
        cases.push_back(
            {"high shelf outer", [=](IirFilter& x) { x.designHighShelfOuter(f, g, kFs); },
             [=] {
                 // The mirror of the low shelf: z⁻¹ = 1 gives unity at 0 Hz and z⁻¹ = -1 gives v
                 // at Nyquist for a boost, 1 / v for a cut.
                 return boost
                            ? std::vector{fromStored(v * (1 + k) / (1 + v * k), -v * (1 - k) / (1 + v * k), 0,
                                                     (1 - v * k) / (1 + v * k), 0)}
                            : std::vector{fromStored((1 + v * k) / (v * (1 + k)),
                                                     -(1 - v * k) / (v * (1 + k)), 0, (1 - k) / (1 + k), 0)};
             }});
        cases.push_back({"high shelf", [=](IirFilter& x) { x.designHighShelf(f, g, kFs); },
                         [=] {
                             const double V = vs;
                             return boost ? std::vector{fromStored((V + k) / (1 + k), -(V - k) / (1 + k), 0,
                                                                   (1 - k) / (1 + k), 0)}
                                          : std::vector{fromStored(V * (1 + k) / (1 + V * k),
                                                                   -V * (1 - k) / (1 + V * k), 0,
                                                                   (1 - V * k) / (1 + V * k), 0)};
                         }});
        cases.push_back({"low shelf 2", [=](IirFilter& x) { x.designLowShelf2(f, g, kFs); },
                         [=] {
                             if (boost) {
                                 const double d = 1 + s + t;
                                 return std::vector{fromStored((1 + r + v * t) / d, -2 * (1 - v * t) / d,
                                                               (1 - r + v * t) / d, 2 * (1 - t) / d,
                                                               -(1 - s + t) / d)};
                             }
                             // A cut uses the boost's numerator as its denominator. Dividing
                             // everything by its leading term brings the denominator back to a
                             // leading 1, which the stored form assumes.
                             const double n = 1 + r + v * t;
                             return std::vector{fromStored((1 + s + t) / n, -2 * (1 - t) / n, (1 - s + t) / n,
                                                           2 * (1 - v * t) / n, -(1 - r + v * t) / n)};
                         }});
        cases.push_back({"high shelf 2", [=](IirFilter& x) { x.designHighShelf2(f, g, kFs); },
                         [=] {
                             if (boost) {
                                 const double d = 1 + s + t;
                                 return std::vector{fromStored((v + r + t) / d, -2 * (v - t) / d,
                                                               (v - r + t) / d, 2 * (1 - t) / d,
                                                               -(1 - s + t) / d)};
                             }
                             const double n = v + r + t;
                             return std::vector{fromStored((1 + s + t) / n, -2 * (1 - t) / n, (1 - s + t) / n,
                                                           2 * (v - t) / n, -(v - r + t) / n)};
                         }});
        cases.push_back(
            {"low shelf 2 outer", [=](IirFilter& x) { x.designLowShelf2Outer(f, g, kFs); },
             [=] {
                 if (boost) {
                     // Boosting keeps the zeros at the corner and moves the poles down to k / √v.
                     // The gain at 0 Hz is the ratio of the constant parts, 4·t / (4·t / v) = v.
                     const double d = 1 + s / sv + t / v;
                     return std::vector{fromStored((1 + s + t) / d, -2 * (1 - t) / d, (1 - s + t) / d,
                                                   2 * (1 - t / v) / d, (s / sv - 1 - t / v) / d)};
                 }
                 const double d = 1 + s + t;
                 return std::vector{fromStored((1 + s / sv + t / v) / d, -2 * (1 - t / v) / d,
                                               (1 - s / sv + t / v) / d, 2 * (1 - t) / d, (s - 1 - t) / d)};
             }});
        cases.push_back({"high shelf 2 outer", [=](IirFilter& x) { x.designHighShelf2Outer(f, g, kFs); },
                         [=] {
                             if (boost) {
                                 const double d = 1 + r + v * t;
                                 return std::vector{fromStored(v * (1 + s + t) / d, -2 * v * (1 - t) / d,
                                                               v * (1 - s + t) / d, 2 * (1 - v * t) / d,
                                                               (r - 1 - v * t) / d)};
                             }
                             const double d = 1 + s + t;
                             // Only the feedforward terms are divided by v. Dividing the feedback
                             // terms too would move the poles instead of lowering the gain.
                             return std::vector{
                                 fromStored((1 + r + v * t) / (v * d), -2 * (1 - v * t) / (v * d),
                                            (1 - r + v * t) / (v * d), 2 * (1 - t) / d, (s - 1 - t) / d)};
                         }});
    }
    // The three Q designs share these poles and differ only in their numerators. At f the plain
    // band-pass has gain q, about 4.6 dB for 1.7, while the unity variant divides by q and reads 0
    // dB.
    const double d = 1 + k / q + kk, c1 = 2 * (1 - kk) / d, c2 = -(1 - k / q + kk) / d;
    cases.push_back({"low-pass Q", [=](IirFilter& x) { x.designLowPassQ(f, q, kFs); },
                     [=] { return std::vector{fromStored(kk / d, 2 * kk / d, kk / d, c1, c2)}; }});
    cases.push_back({"band-pass Q", [=](IirFilter& x) { x.designBandPassQ(f, q, kFs); },
                     [=] { return std::vector{fromStored(k / d, 0, -k / d, c1, c2)}; }});
    cases.push_back({"band-pass unity Q", [=](IirFilter& x) { x.designBandPassUnityQ(f, q, kFs); },
                     [=] { return std::vector{fromStored(k / q / d, 0, -k / q / d, c1, c2)}; }});
    // This matches the decay of an analog one-pole rather than using the bilinear transform, so no
    // tangent appears. At 1200 Hz kp is about 0.145 and the pole 1 - kp about 0.855; the gain at 0
    // Hz is kp / kp = 1.
    const double kp = 1.0 - std::exp(-2.0 * kPi * f / kFs);
    cases.push_back({"one-pole low-pass", [=](IirFilter& x) { x.designOnePoleLowPass(f, kFs); },
                     [=] { return std::vector{fromStored(kp, 0, 0, 1 - kp, 0)}; }});
    // Here the same value, about 0.927, serves as both gain and pole. The opposite feedforward
    // terms cancel at 0 Hz and give an exact zero there.
    const double gp = 1.0 - 0.5 * kp;
    cases.push_back({"one-pole high-pass", [=](IirFilter& x) { x.designOnePoleHighPass(f, kFs); },
                     [=] { return std::vector{fromStored(gp, -gp, 0, gp, 0)}; }});
    return cases;
}

TEST(IirFilterFormulas, EveryDesignReadsAsItsCoefficientFormulas) {
    for (const FormulaCase& c : formulaCases()) {
        IirFilter filter(5); // a design brings the order it needs
        c.design(filter);
        const auto expected = c.expected();
        // Compares responses rather than raw coefficients, so the check does not depend on whether
        // a design is held in a biquad or a first-order section.
        for (double f : kProbe)
            EXPECT_NEAR(filter.magnitudeDb(f, kFs), cascadeDb(expected, f), kTol) << c.name << " f " << f;
    }
}

TEST(IirFilterFormulas, ShelfFormsSelectTheOuterVariantWithFormOne) {
    IirFilter a, b;
    a.designLowShelfForm(300, 6, kFs, 1);
    b.designLowShelfOuter(300, 6, kFs);
    // Read at the corner, where the variants differ clearly: a 6 dB low shelf shows about 4 dB in
    // the plain form and 2 dB in the outer one. The equality is exact because the form call must
    // end in the very same design.
    EXPECT_EQ(a.magnitudeDb(300, kFs), b.magnitudeDb(300, kFs));
    a.designHighShelf2Form(3000, -6, kFs, 0);
    b.designHighShelf2(3000, -6, kFs);
    EXPECT_EQ(a.magnitudeDb(3000, kFs), b.magnitudeDb(3000, kFs));
    a.designHighShelfForm(3000, 6, kFs, 1);
    b.designHighShelfOuter(3000, 6, kFs);
    EXPECT_EQ(a.magnitudeDb(3000, kFs), b.magnitudeDb(3000, kFs));
    // A form number other than 1 selects the plain variant; 7 here behaves as 0 does above.
    a.designLowShelf2Form(300, 6, kFs, 7);
    b.designLowShelf2(300, 6, kFs);
    EXPECT_EQ(a.magnitudeDb(300, kFs), b.magnitudeDb(300, kFs));
}

TEST(IirFilterFormulas, ShelvesReachTheirGainAndBoostAndCutAreInverses) {
    IirFilter plain, outer, cut;
    plain.designLowShelf(1000, 12, kFs);
    outer.designLowShelfOuter(1000, 12, kFs);
    EXPECT_NEAR(plain.magnitudeDb(5, kFs), 12.0, 0.05);
    EXPECT_NEAR(plain.magnitudeDb(23000, kFs), 0.0, 0.05);
    // At its corner the plain shelf has power gain (1 + v²) / 2. For 12 dB, v² is 15.85, so the
    // level is 9.26 dB, about 3 dB below the full shelf.
    EXPECT_NEAR(plain.magnitudeDb(1000, kFs), 9.0, 0.5);
    // The outer shelf has power gain 2 / (1 + 1 / v²) at its corner, which is 2.74 dB for 12 dB:
    // only about 3 dB up from flat.
    EXPECT_NEAR(outer.magnitudeDb(1000, kFs), 3.0, 0.5);
    cut.designLowShelf(1000, -12, kFs);
    IirFilter peakUp, peakDown;
    peakUp.designPeak(2000, kFs, 6, 2);
    peakDown.designPeak(2000, kFs, -6, 2);
    for (double f : kProbe) {
        // Levels in dB add where responses multiply, so a sum of 0 at each probe means boost
        // followed by cut restores the original amplitude.
        EXPECT_NEAR(plain.magnitudeDb(f, kFs) + cut.magnitudeDb(f, kFs), 0.0, 1e-9);
        EXPECT_NEAR(peakUp.magnitudeDb(f, kFs) + peakDown.magnitudeDb(f, kFs), 0.0, 1e-9);
    }
}

// ---- Storage, processing, phase ----

TEST(IirFilterStorage, OrderOneHasNoBiquadAndOddOrdersEndWithTheFirstOrderSection) {
    IirFilter f;
    f.designButterworthLowPass(1, 1000, kFs);
    EXPECT_EQ(f.sectionCount(), 0);
    // With no biquads there is nothing to store, so code that walks these arrays must accept null
    // at order 1.
    EXPECT_EQ(f.coefficientStorage(), nullptr);
    EXPECT_EQ(f.historyStorage(), nullptr);
    EXPECT_NEAR(f.magnitudeDb(0, kFs), 0.0, 1e-12);

    // Order 3: one biquad then the first-order section, run by hand here.
    IirFilter g;
    g.designButterworthLowPass(3, 2000, kFs);
    ASSERT_EQ(g.sectionCount(), 1);
    ASSERT_TRUE(g.hasFirstOrder());
    // A section holds b0, b1, b2, then the two feedback terms; the first-order section holds b0,
    // b1 and one feedback term. Both pointers refer to storage inside g, which is not re-designed
    // while they are in use.
    const double* s = g.section(0);
    const double* o = g.firstOrderCoefficients();
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0, fx = 0, fy = 0;
    for (int i = 0; i < 50; ++i) {
        // The extra impulse at sample 3 breaks up the smooth sine, so a mistake in a delay shows
        // quickly.
        const double x = std::sin(i * 0.3) + (i == 3 ? 1.0 : 0.0);
        const double y = s[0] * x + s[1] * x1 + s[2] * x2 + s[3] * y1 + s[4] * y2;
        // The older value has to be moved before the newer one overwrites it; the other order
        // would make both delays equal.
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        const double out = o[0] * y + o[1] * fx + o[2] * fy;
        // The first-order section's input is the biquad's output y, not x. Its history is updated
        // only after out has used the old values.
        fx = y, fy = out;
        EXPECT_DOUBLE_EQ(g.processSample(x), out) << i;
    }
    // Up to 0 poles runs only the first-order section.
    IirFilter h(g);
    // The copy brings along g's history of 50 samples. Once that is cleared, the output for an
    // input of 1 is just the first feedforward coefficient.
    h.clearHistory();
    EXPECT_DOUBLE_EQ(h.processUpTo(0, 1.0), o[0]);
}

TEST(IirFilterStorage, ReDesigningAtTheSameOrderKeepsHistoryAndStorage) {
    IirFilter f;
    f.designButterworthLowPass(4, 1000, kFs);
    for (int i = 0; i < 20; ++i)
        f.processSample(1.0);
    // A re-tune at the same order must keep these addresses and the state behind them, so that a
    // running filter can change frequency without restarting from silence.
    const double* coefficients = f.coefficientStorage();
    const double* history = f.historyStorage();
    IirFilter reference(f); // the same history, re-tuned the same way below
    f.designButterworthLowPass(4, 3000, kFs);
    reference.designButterworthLowPass(4, 3000, kFs);
    EXPECT_EQ(f.coefficientStorage(), coefficients);
    EXPECT_EQ(f.historyStorage(), history);
    // The step response continues from the history instead of starting again from 0.
    IirFilter fresh;
    fresh.designButterworthLowPass(4, 3000, kFs);
    const double continued = f.processSample(1.0);
    EXPECT_EQ(continued, reference.processSample(1.0));
    // Without this inequality the test would also pass if both re-tuned filters had silently
    // dropped their history.
    EXPECT_NE(continued, fresh.processSample(1.0));
    // A design at another order starts from zero history.
    f.designButterworthLowPass(2, 3000, kFs);
    IirFilter second;
    second.designButterworthLowPass(2, 3000, kFs);
    EXPECT_EQ(f.processSample(1.0), second.processSample(1.0));
}

TEST(IirFilterStorage, CopiesAreIndependent) {
    // The copy lives outside the inner scope, so it is read again after its source has been
    // destroyed.
    auto copy = std::make_unique<IirFilter>();
    {
        IirFilter original;
        original.designButterworthHighPass(6, 500, kFs);
        *copy = original;
        IirFilter constructed(original);
        // Re-designing at the same order writes into the existing storage. If a copy shared that
        // storage, its response would change here too.
        original.designButterworthHighPass(6, 5000, kFs);
        EXPECT_NE(copy->magnitudeDb(1000, kFs), original.magnitudeDb(1000, kFs));
        EXPECT_EQ(copy->magnitudeDb(1000, kFs), constructed.magnitudeDb(1000, kFs));
    }
    EXPECT_NEAR(copy->magnitudeDb(1000, kFs), butterworthDb(6, tanRatio(500) / tanRatio(1000)), 1e-9);
}

TEST(IirFilterStorage, FillAndClearHistoryTouchEveryValue) {
    IirFilter f;
    f.setOnePoleLowPass(0.25);
    // The fill reaches both the input and the output history. This low-pass has no delayed-input
    // term, so only the output value counts: 0.75 · 2 = 1.5.
    f.fillHistory(2.0);
    // y = 0.25·x + 0.75·y[n−1] from y[n−1] = 2
    EXPECT_DOUBLE_EQ(f.processSample(0.0), 1.5);
    f.clearHistory();
    EXPECT_DOUBLE_EQ(f.processSample(0.0), 0.0);
    f.reset();
    // Cleared history alone would give 0.25 for this input. The 0 shows that reset also drops the
    // coefficients.
    EXPECT_DOUBLE_EQ(f.processSample(1.0), 0.0);
}

TEST(IirFilterProcessing, ASineSettlesToTheAmplitudeTheMagnitudePredicts) {
    const std::vector<std::function<void(IirFilter&)>> designs = {
        [](IirFilter& f) { f.designButterworthLowPass(3, 1300, kFs); },
        [](IirFilter& f) { f.designChebyshevHighPass(4, 1500, 1.0, kFs); },
        [](IirFilter& f) { f.designPeak(1100, kFs, 9.0, 3.0); },
        [](IirFilter& f) { f.designInverseChebyshevBandStop(3, 600, 2000, 400, kFs); },
        [](IirFilter& f) { f.designOnePoleHighPass(800, kFs); },
    };
    for (size_t d = 0; d < designs.size(); ++d) {
        IirFilter f;
        designs[d](f);
        // 1 kHz at 48 kHz: 48 samples a period, so the RMS over whole periods is amplitude/√2.
        double sum = 0;
        // Discards the first 19200 samples, 0.4 s, so the start-up transient has faded, then
        // measures 100 whole periods. A partial period would bias the mean square.
        const int settle = 48 * 400, periods = 100;
        for (int i = 0; i < settle + 48 * periods; ++i) {
            const double y = f.processSample(std::sin(2.0 * kPi * 1000.0 * i / kFs));
            if (i >= settle)
                sum += y * y;
        }
        // The input has amplitude 1, so the output amplitude √(2 · mean square) is the gain itself
        // and can be compared with the magnitude directly.
        const double amplitudeDb = 20.0 * std::log10(std::sqrt(2.0 * sum / (48 * periods)));
        EXPECT_NEAR(amplitudeDb, f.magnitudeDb(1000, kFs), 0.01) << "design " << d;
    }
}

TEST(IirFilterResponse, AnExactZeroReadsMinusOneHundredAndPhaseSkipsTheFirstOrderSection) {
    IirFilter hp;
    hp.designButterworthHighPass(2, 100, kFs);
    // The numerator cancels completely at 0 Hz, where a plain logarithm would give minus infinity;
    // the filter reports the finite floor of -100 dB instead.
    EXPECT_EQ(hp.magnitudeDb(0, kFs), -100.0);
    IirFilter onePole;
    onePole.designOnePoleHighPass(100, kFs);
    EXPECT_EQ(onePole.magnitudeDb(0, kFs), -100.0);

    IirFilter odd;
    odd.designButterworthLowPass(3, 2000, kFs);
    const double* s = odd.section(0);
    const C z = std::polar(1.0, -2.0 * kPi * 1000.0 / kFs);
    // The stored feedback terms are subtracted here because the denominator carries them with the
    // opposite sign. Only the biquad is evaluated: for this order 3 filter phase leaves out the
    // first-order section, so it is not the phase of the whole filter.
    const C h = (s[0] + s[1] * z + s[2] * z * z) / (1.0 - s[3] * z - s[4] * z * z);
    EXPECT_NEAR(odd.phase(1000, kFs), std::atan2(h.imag(), h.real()), 1e-12);
}

TEST(IirFilterLimits, ArgumentsOutsideTheDesignRangesGiveFiniteFilters) {
    const double nan = std::nan("");
    // Covers orders below 1 and far too large, corners at, above and below the usable range, a
    // zero sample rate, zero or negative Q and ripple, band edges that are reversed or equal, and
    // gains that are huge or not a number.
    const std::vector<std::function<void(IirFilter&)>> designs = {
        [&](IirFilter& f) { f.designButterworthLowPass(0, 1000, kFs); },
        [&](IirFilter& f) { f.designButterworthHighPass(-4, 1000, kFs); },
        [&](IirFilter& f) { f.designButterworthLowPass(1000, 1000, kFs); },
        [&](IirFilter& f) { f.designButterworthLowPass(4, 24000, kFs); },
        [&](IirFilter& f) { f.designButterworthLowPass(4, 90000, kFs); },
        [&](IirFilter& f) { f.designButterworthLowPass(4, 0, kFs); },
        [&](IirFilter& f) { f.designButterworthLowPass(4, 1000, 0); },
        [&](IirFilter& f) { f.designButterworthLowPass(4, nan, kFs); },
        [&](IirFilter& f) { f.designChebyshevLowPass(3, 1000, 0.0, kFs); },
        [&](IirFilter& f) { f.designChebyshevHighPass(3, 1000, -2.0, kFs); },
        [&](IirFilter& f) { f.designInverseChebyshevLowPass(3, 1000, 2000.0, kFs); },
        [&](IirFilter& f) { f.designLowPassQ(1000, 0.0, kFs); },
        [&](IirFilter& f) { f.designBandPassQ(1000, -1.0, kFs); },
        [&](IirFilter& f) { f.designPeak(1000, kFs, 6, 0.0); },
        [&](IirFilter& f) { f.designPeak(1000, kFs, nan, 1.0); },
        [&](IirFilter& f) { f.designLowShelf(1000, nan, kFs); },
        [&](IirFilter& f) { f.designHighShelf2Outer(1000, 1e9, kFs); },
        [&](IirFilter& f) { f.designButterworthBandPass(2, 3000, 1000, kFs); },
        [&](IirFilter& f) { f.designChebyshevBandStop(2, 1000, 1000, 1.0, kFs); },
        [&](IirFilter& f) { f.designInverseChebyshevBandPass(3, 1000, 30000, 400, kFs); },
        [&](IirFilter& f) { f.designOnePoleLowPass(-5, kFs); },
        [&](IirFilter& f) { f.setOrder(-3); },
    };
    for (size_t d = 0; d < designs.size(); ++d) {
        IirFilter f;
        designs[d](f);
        // The probes include 0 Hz, a point just under Nyquist and one beyond it, because the
        // readout must stay finite as well as the design.
        for (double probe : {0.0, 100.0, 1000.0, 23999.0, 30000.0})
            EXPECT_TRUE(std::isfinite(f.magnitudeDb(probe, kFs))) << "design " << d << " at " << probe;
        EXPECT_TRUE(std::isfinite(f.phase(1000, kFs))) << d;
        EXPECT_TRUE(std::isfinite(f.magnitudeDb(1000, 0.0))) << d;
        // The limit applies to the order requested, and band designs double it, so the stored
        // order may reach twice kMaxOrder.
        EXPECT_LE(f.order(), 2 * IirFilter::kMaxOrder);
    }
    IirFilter peak;
    peak.designPeak(1000, kFs, 6, 1);
    // The reading is taken from a valid design first, so the exact comparison below shows that the
    // rejected call left the old coefficients in place.
    const double before = peak.magnitudeDb(1000, kFs);
    peak.designPeak(1000, kFs, nan, 1); // a gain that is not a number changes nothing
    EXPECT_EQ(peak.magnitudeDb(1000, kFs), before);
}

} // namespace

/*
 * Converts between fader values and steps through a law of four straight segments; position() runs
 * it forwards and valueFromStep() inverts it in fixed point, so breakpoints and slopes must change
 * in both together.
 */
#include "memapi/FaderLaw.h"

#include <QtGlobal>

namespace FaderLaw {

int position(int value) {
    const int v = qBound(0, value, kMaxValue);
    if (v <= 123)
        return 2 * v;
    if (v <= 423)
        return 6 * v - 492;
    if (v <= 623)
        return 3 * v + 777;
    return 6 * v - 1092;
}

int stepFromValue(int value, int steps) {
    const int l = position(value);
    // At 5046 the division below would give steps + 1.
    if (l >= kMaxPosition)
        return steps;
    return l * (steps + 1) / kMaxPosition;
}

int valueFromStep(int step, int steps) {
    if (steps < 1)
        return 0;
    const qint64 s = qBound(0, step, steps);
    // The position s * 5046 / n with 14 fraction bits (5,167,104 is
    // 5046 * 1024); each segment of the law then rounds to its nearest value.
    const qint32 a = qint32(s * kMaxPosition * 1024 / steps) * 16;
    constexpr qint32 fraction = 16384;
    if (a <= 246 * fraction)
        return (a + fraction) / 32768;
    if (a <= 2046 * fraction)
        return (a - 243 * fraction) / 98304 + 123;
    // 33497088 is 2044.5 * 16384: the segment's start, 2046, less half its slope of 3, which
    // rounds to nearest.
    if (a <= 2646 * fraction)
        return (a - 33497088) / 49152 + 423;
    if (a <= kMaxPosition * fraction)
        return (a - 2643 * fraction) / 98304 + 623;
    return kMaxValue;
}

} // namespace FaderLaw

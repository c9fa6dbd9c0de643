// The fader law behind the fader step operations: fader value v (0 to 1023)
// maps to a law position running from 0 to 5046, which n equal steps divide.
#pragma once

#include "memapi/memapi_export.h"

namespace FaderLaw {

constexpr int kMaxValue = 1023;
constexpr int kMaxPosition = 5046;

// The law position of a fader value (values outside 0 to 1023 are clamped).
ZEL7A_MEMAPI_EXPORT int position(int value);
// The step (0 to n) of a fader value, for n steps.
ZEL7A_MEMAPI_EXPORT int stepFromValue(int value, int steps);
// The fader value nearest to step (clamped to 0 to n) of n steps; n must be
// 1 or more.
ZEL7A_MEMAPI_EXPORT int valueFromStep(int step, int steps);

} // namespace FaderLaw

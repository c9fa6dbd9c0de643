// The largest raw value of an effect parameter under an effect type, as the effect-type model
// gives it; the dynamic range of kEffectParam1..kEffectParam32 reads it here.
#pragma once

namespace NSRules {

enum : int { kEffectTypeCount = 63, kEffectParamCount = 32 };

// effectType 0..62, paramIndex 0..31 (kEffectParam1 = 0); staticMaximum is the parameter's own
// row maximum, answered for any type or index outside the table.
int effectParamMaximum(int effectType, int paramIndex, int staticMaximum);

} // namespace NSRules

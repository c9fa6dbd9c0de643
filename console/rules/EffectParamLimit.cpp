#include "console/rules/EffectParamLimit.h"

namespace NSRules {

// chosen: until the effect-type table is linked in, every parameter keeps its row maximum.
int effectParamMaximum(int effectType, int paramIndex, int staticMaximum) {
    (void)effectType;
    (void)paramIndex;
    return staticMaximum;
}

} // namespace NSRules

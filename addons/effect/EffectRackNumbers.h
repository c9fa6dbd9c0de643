// The numbers the effect window and its add-on share: the eight racks, the
// rack's effect (element 118, its type at parameter 10) and the count of
// active effects (element 117).
#pragma once

#include "console/model/map/MapNumbers.h"

namespace NSEffectRack {

constexpr int kRacks = 8;
constexpr short kEffectElement = NSMapModule::kEffect;
constexpr short kEffectTypeParameter = NSMapParam::kEffect::kEffectType;
constexpr short kActiveFxElement = NSMapModule::kNumActiveFx;

} // namespace NSEffectRack

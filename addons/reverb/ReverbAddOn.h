// The VRB-Q reverb editors' add-on: 24 windows, 1-8 the Hall editors of
// racks 1-8, 9-16 the Room editors, 17-24 the Plate editors, registered for
// the effect selection numbers 45, 46 and 47 (table rows 58, 59, 60). Its
// image collection also carries the reverb graph's knob pictures.
#pragma once

#include "addons/common/EffectEditorAddOn.h"
#include "addons/reverb/reverbEffect.h"

namespace NSReverb {

// 967E18FB-4872-4886-B446-9C726046DEF0
extern const EffectEditorFamily reverbFamily;

class REVERB_AddOn : public CEffectEditorAddOn {
public:
    REVERB_AddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory);
};

using HallWindow = AddOnEffect_IEditorExtensions<reverbEffect>;
using RoomWindow = AddOnEffect_IEditorExtensions<reverbRoomEffect>;
using PlateWindow = AddOnEffect_IEditorExtensions<reverbPlateEffect>;

} // namespace NSReverb

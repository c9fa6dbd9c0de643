// The COMPQ5M editor add-on: 8 windows, window r + 1 the editor of rack
// index r, registered for the effect selection number 48 (table row 52).
#pragma once

#include "addons/common/EffectEditorAddOn.h"
#include "addons/q5mcomp/Q5MComp.h"

namespace NSQ5MComp {

// D1EC11EA-5481-48AE-8009-328559DDFE8F
extern const EffectEditorFamily q5mCompFamily;

class Q5MComp_AddOn : public CEffectEditorAddOn {
public:
    Q5MComp_AddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory);
};

using Q5MCompWindow = AddOnEffect_IEditorExtensions<Q5MComp>;

} // namespace NSQ5MComp

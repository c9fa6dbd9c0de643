// The COMPT4XS editor add-on: 8 windows, window r + 1 the editor of rack
// index r, registered for the effect selection number 51 (table row 55).
#pragma once

#include "addons/common/EffectEditorAddOn.h"
#include "addons/t4xs/T4XS.h"

namespace NST4XS {

// B69B8F74-7784-47C6-9E27-27156E0D2B32
extern const EffectEditorFamily t4xsFamily;

class T4XS_AddOn : public CEffectEditorAddOn {
public:
    T4XS_AddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory);
};

using T4XSWindow = AddOnEffect_IEditorExtensions<T4XS>;

} // namespace NST4XS

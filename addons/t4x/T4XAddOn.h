// The COMPT4X editor add-on: 8 windows, window r + 1 the editor of rack
// index r, registered for the effect selection number 50 (table row 54).
#pragma once

#include "addons/common/EffectEditorAddOn.h"
#include "addons/t4x/T4X.h"

namespace NST4X {

// A040C228-39E2-4DD5-A6DD-B578AEA2D73B
extern const EffectEditorFamily t4xFamily;

class T4X_AddOn : public CEffectEditorAddOn {
public:
    T4X_AddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory);
};

using T4XWindow = AddOnEffect_IEditorExtensions<T4X>;

} // namespace NST4X

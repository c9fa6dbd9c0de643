// The cue/solo add-on: one window, "CueSolo", in the Windows menu under
// Monitor.
#pragma once

#include "addons/common/TSingleWindowAddOn.h"
#include "addons/cuesolo/CueSolo.h"

// Made when the library loads: 6744A940-1A3E-43BC-A6E9-438292A61B02.
extern const X_GUID_zel7a cueSoloAddOnGuid;

class CueSoloAddOn;

// The window keeps nothing in the workspace (0x80000008). Binding makes the
// cue-point and pair-mode notifiers; another API replaces them.
class CueSoloIEditorExtensions : public TSingleWindowExtensions<CueSolo, CueSoloAddOn> {
public:
    using TSingleWindowExtensions::TSingleWindowExtensions;

protected:
    void bind(IMemAPI* old, IMemAPI* api) override;
};

class CueSoloAddOn : public TSingleWindowAddOn<CueSoloAddOn, CueSoloIEditorExtensions> {
public:
    CueSoloAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory);
};

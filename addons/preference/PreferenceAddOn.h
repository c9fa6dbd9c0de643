// The preference add-on: one window, "Preference", in the Windows menu under
// Utility.
#pragma once

#include "addons/common/TSingleWindowAddOn.h"
#include "addons/preference/Preference.h"

// Made when the library loads: 32FED999-12EF-4F8B-B511-0E59689452B8.
extern const X_GUID_zel7a preferenceAddOnGuid;

class PreferenceAddOn;

// The window keeps nothing in the workspace (0x80000001). Binding connects
// the online and version signals, makes the battery notifier and binds the
// switches; another API replaces the connections and notifier. Bound while
// the console is fully online, the battery shows at once.
class PreferenceExtensions : public TSingleWindowExtensions<Preference, PreferenceAddOn> {
public:
    PreferenceExtensions(PreferenceAddOn* addOn, QWidget* parent, const char* name, int flags)
        : TSingleWindowExtensions(addOn, parent, name, flags, kAddOnNotImplemented) {}

protected:
    void bind(IMemAPI* old, IMemAPI* api) override;
};

// A window for any index.
class PreferenceAddOn : public TSingleWindowAddOn<PreferenceAddOn, PreferenceExtensions> {
public:
    PreferenceAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory);
};

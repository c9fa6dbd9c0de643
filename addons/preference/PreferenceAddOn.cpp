/*
 * Describes the add-on's one window, supplies its identity and pictures, and moves the window from
 * one memory API to the next in bind.
 */
#include "addons/preference/PreferenceAddOn.h"

#include "memapi/IMemAPI.h"

ZEL7A_ADDON_IMAGES(s_preferenceImages, preference_addon)

namespace {

X_GUID_zel7a initPreferenceAddOnGuid() {
    return X_GUID_zel7a(0x32FED999, 0x12EF, 0x4F8B, 0xB5, 0x11, 0x0E, 0x59, 0x68, 0x94, 0x52, 0xB8);
}

NSAddOnFrame::SingleWindow preferenceWindow() {
    NSAddOnFrame::SingleWindow window{
        preferenceAddOnGuid, "Preference", "&Windows[/]Utility[/]Preference", 300, 1300, 3};
    window.anyIndex = true;
    window.foreignIsOK = true;
    return window;
}

} // namespace

const X_GUID_zel7a preferenceAddOnGuid = initPreferenceAddOnGuid();

PreferenceAddOn::PreferenceAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory)
    : TSingleWindowAddOn("PreferenceAddOn", &s_preferenceImages, preferenceWindow(), outer, factoryID,
                         registerFactory) {}

void PreferenceExtensions::bind(IMemAPI* old, IMemAPI* api) {
    // Goes first, because postInitialize overwrites the notifier pointer that this call deletes.
    releaseBinding(old);
    postInitialize();
    api->MAPI_bindChildProxies(this, 0);
    // A console already online may send no new signal, so the current state is applied here.
    if ((api->MAPI_online() & 3) == 3)
        slotOnlineChanged(true);
}

ZEL7A_ADDON_FACTORY(PreferenceAddOn)

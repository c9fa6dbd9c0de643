/*
 * Describes the single cue/solo window to the host and, in bind, moves its controls to a new
 * memory API. The notifiers of the earlier API go first, then the child proxies are bound on
 * channel 0; postInitialize comes last because it needs the controls already bound.
 */
#include "addons/cuesolo/CueSoloAddOn.h"

#include "memapi/IMemAPI.h"

ZEL7A_ADDON_IMAGES(s_cueSoloImages, cuesolo_addon)

namespace {

X_GUID_zel7a initCueSoloAddOnGuid() {
    return X_GUID_zel7a(0x6744A940, 0x1A3E, 0x43BC, 0xA6, 0xE9, 0x43, 0x82, 0x92, 0xA6, 0x1B, 0x02);
}

} // namespace

const X_GUID_zel7a cueSoloAddOnGuid = initCueSoloAddOnGuid();

CueSoloAddOn::CueSoloAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory)
    : TSingleWindowAddOn("CueSoloAddOn", &s_cueSoloImages,
                         {.guid = cueSoloAddOnGuid,
                          .title = "CueSolo",
                          .menuPath = "&Windows[/]Monitor[/]Cue/Solo",
                          .order = 300,
                          .id = 1501,
                          .flags = 1,
                          .menusAndUnitAnswerOK = true},
                         outer, factoryID, registerFactory) {}

void CueSoloIEditorExtensions::bind(IMemAPI*, IMemAPI* api) {
    releaseNotifiers();
    api->MAPI_bindChildProxies(this, 0);
    postInitialize();
}

ZEL7A_ADDON_FACTORY(CueSoloAddOn)

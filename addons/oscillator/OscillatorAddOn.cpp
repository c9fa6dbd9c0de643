/*
 * Describes the oscillator window to the add-on framework and gives its form a way to reach the
 * host. Initialize stores the service pointer in the add-on, and the window fetches it through its
 * add-on on each request instead of keeping a copy.
 */
#include "addons/oscillator/OscillatorAddOn.h"

#include "memapi/IMemAPI.h"

ZEL7A_ADDON_IMAGES(s_oscillatorImages, oscillator_addon)

namespace {

X_GUID_zel7a initOscillatorAddOnGuid() {
    return X_GUID_zel7a(0x9744A750, 0x712C, 0x451F, 0xA4, 0xF4, 0x87, 0xEC, 0x85, 0x78, 0x51, 0x05);
}

} // namespace

const X_GUID_zel7a oscillatorAddOnGuid = initOscillatorAddOnGuid();

OscillatorAddOn::OscillatorAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory)
    : TSingleWindowAddOn("OscillatorAddOn", &s_oscillatorImages,
                         {.guid = oscillatorAddOnGuid,
                          .title = "Oscillator",
                          .menuPath = "&Windows[/]Monitor[/]Oscillator",
                          .order = 300,
                          .id = 1500,
                          .flags = 1,
                          .menusAndUnitAnswerOK = true},
                         outer, factoryID, registerFactory) {}

long OscillatorAddOn::Initialize(IMemAPI* memAPI, IClientServices* host) {
    CAddOnFrame::Initialize(memAPI, host);
    m_host = host;
    return kAddOnOK;
}

void OscillatorIEditorExtensions::bind(IMemAPI*, IMemAPI* api) {
    // What the previous binding made is released first, and postInitialize runs last because it
    // needs the controls already bound.
    releaseBinding();
    api->MAPI_bindChildProxies(this, 0);
    postInitialize();
}

IClientServices* OscillatorIEditorExtensions::hostServices() {
    IGenericEditorPluginInterface_zel7a* addOn = nullptr;
    if (GetAddOn(&addOn) < 0 || !addOn)
        return nullptr;
    // GetAddOn answers a general interface; the cast yields null for any other add-on class.
    auto* own = dynamic_cast<OscillatorAddOn*>(addOn);
    return own ? own->clientServices() : nullptr;
}

ZEL7A_ADDON_FACTORY(OscillatorAddOn)

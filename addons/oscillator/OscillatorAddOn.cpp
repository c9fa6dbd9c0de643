#include "addons/oscillator/OscillatorAddOn.h"

#include "addons/common/WindowFlags.h"
#include "memapi/IMemAPI.h"

ZEL7A_ADDON_IMAGES(s_oscillatorImages, oscillator_addon)

namespace {

X_GUID_zel7a initOscillatorAddOnGuid() {
    return X_GUID_zel7a(0x9744A750, 0x712C, 0x451F, 0xA4, 0xF4, 0x87, 0xEC, 0x85, 0x78, 0x51, 0x05);
}

} // namespace

const X_GUID_zel7a oscillatorAddOnGuid = initOscillatorAddOnGuid();

OscillatorAddOn::OscillatorAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory)
    : CAddOnFrame("OscillatorAddOn", &s_oscillatorImages, outer, factoryID, registerFactory) {}

long OscillatorAddOn::Initialize(IMemAPI* memAPI, IClientServices* host) {
    CAddOnFrame::Initialize(memAPI, host);
    m_host = host;
    return kAddOnOK;
}

int OscillatorAddOn::GetWindowCount(int* status) {
    if (status)
        *status = kAddOnOK;
    return 1;
}

void OscillatorAddOn::describeWindow(int, EditorWindowDescriptor& record) {
    record.classGuid = guidToCFUUIDBytes(oscillatorAddOnGuid);
    NSAddOnFrame::setTitle(record, QStringLiteral("Oscillator"));
    NSAddOnFrame::setMenuPath(record, QStringLiteral("&Windows[/]Monitor[/]Oscillator"));
    record.order = 300;
    record.id = 1500;
    record.flags = 1;
}

QWidget* OscillatorAddOn::CreateWindow(int index, int* status) {
    if (index != 1) {
        if (status)
            *status = kAddOnStatusFailed;
        return nullptr;
    }
    if (status)
        *status = kAddOnOK;
    return new OscillatorIEditorExtensions(this, nullptr, nullptr, NSAddOnFrame::kDestructiveClose);
}

IEditorExtensions_zel7a* OscillatorAddOn::GetEditorExtensions(QWidget* window, int* status) {
    auto* own = dynamic_cast<OscillatorIEditorExtensions*>(window);
    if (status)
        *status = own ? kAddOnOK : kAddOnStatusFailed;
    return own;
}

OscillatorIEditorExtensions::OscillatorIEditorExtensions(OscillatorAddOn* addOn, QWidget* parent, const char* name,
                                                         int flags)
    : Oscillator(parent, name), m_addOn(addOn) {
    NSAddOnFrame::applyWindowFlags(this, flags);
}

long OscillatorIEditorExtensions::GetPrivateData(QVariant*) {
    return kAddOnFailed;
}

long OscillatorIEditorExtensions::SetPrivateData(const QVariant*) {
    return kAddOnFailed;
}

long OscillatorIEditorExtensions::SetMemAPI(IMemAPI* memAPI) {
    if (memAPI == m_memAPI)
        return kAddOnOK;
    // A null API would leave every control bound to one that may be gone.
    if (!memAPI)
        return kAddOnFailed;
    releaseBinding();
    m_memAPI = memAPI;
    memAPI->MAPI_bindChildProxies(this, 0);
    postInitialize();
    return kAddOnOK;
}

long OscillatorIEditorExtensions::RunModal() {
    return kAddOnNotImplemented;
}

long OscillatorIEditorExtensions::GetAddOn(IGenericEditorPluginInterface_zel7a** out) {
    return NSAddOnFrame::answerAddOn(m_addOn, out);
}

IClientServices* OscillatorIEditorExtensions::hostServices() {
    IGenericEditorPluginInterface_zel7a* addOn = nullptr;
    if (GetAddOn(&addOn) < 0 || !addOn)
        return nullptr;
    auto* own = dynamic_cast<OscillatorAddOn*>(addOn);
    return own ? own->clientServices() : nullptr;
}

ZEL7A_ADDON_FACTORY(OscillatorAddOn)

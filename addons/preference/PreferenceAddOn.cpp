#include "addons/preference/PreferenceAddOn.h"

#include "addons/common/WindowFlags.h"
#include "memapi/IMemAPI.h"

ZEL7A_ADDON_IMAGES(s_preferenceImages, preference_addon)

namespace {

X_GUID_zel7a initPreferenceAddOnGuid() {
    return X_GUID_zel7a(0x32FED999, 0x12EF, 0x4F8B, 0xB5, 0x11, 0x0E, 0x59, 0x68, 0x94, 0x52, 0xB8);
}

} // namespace

const X_GUID_zel7a preferenceAddOnGuid = initPreferenceAddOnGuid();

PreferenceAddOn::PreferenceAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory)
    : CAddOnFrame("PreferenceAddOn", &s_preferenceImages, outer, factoryID, registerFactory) {}

int PreferenceAddOn::GetWindowCount(int* status) {
    if (status)
        *status = kAddOnOK;
    return 1;
}

void PreferenceAddOn::describeWindow(int, EditorWindowDescriptor& record) {
    record.classGuid = guidToCFUUIDBytes(preferenceAddOnGuid);
    NSAddOnFrame::setTitle(record, QStringLiteral("Preference"));
    NSAddOnFrame::setMenuPath(record, QStringLiteral("&Windows[/]Utility[/]Preference"));
    record.order = 300;
    record.id = 1300;
    record.flags = 3;
}

QWidget* PreferenceAddOn::CreateWindow(int, int* status) {
    if (status)
        *status = kAddOnOK;
    return new PreferenceExtensions(this, nullptr, nullptr, NSAddOnFrame::kDestructiveClose);
}

IEditorExtensions_zel7a* PreferenceAddOn::GetEditorExtensions(QWidget* window, int* status) {
    return NSAddOnFrame::extensionsOf<PreferenceExtensions>(window, status);
}

PreferenceExtensions::PreferenceExtensions(PreferenceAddOn* addOn, QWidget* parent, const char* name, int flags)
    : Preference(parent, name), m_addOn(addOn) {
    NSAddOnFrame::applyWindowFlags(this, flags);
}

long PreferenceExtensions::GetPrivateData(QVariant*) {
    return kAddOnNotImplemented;
}

long PreferenceExtensions::SetPrivateData(const QVariant*) {
    return kAddOnNotImplemented;
}

long PreferenceExtensions::SetMemAPI(IMemAPI* memAPI) {
    if (memAPI == m_memAPI)
        return kAddOnOK;
    // A null API would leave the switches bound to one that may be gone.
    if (!memAPI)
        return kAddOnFailed;
    releaseBinding(m_memAPI);
    m_memAPI = memAPI;
    postInitialize();
    memAPI->MAPI_bindChildProxies(this, 0);
    // Bound while fully online: no online change is coming to show it.
    if ((memAPI->MAPI_online() & 3) == 3)
        slotOnlineChanged(true);
    return kAddOnOK;
}

long PreferenceExtensions::RunModal() {
    return kAddOnNotImplemented;
}

long PreferenceExtensions::GetAddOn(IGenericEditorPluginInterface_zel7a** out) {
    return NSAddOnFrame::answerAddOn(m_addOn, out);
}

ZEL7A_ADDON_FACTORY(PreferenceAddOn)

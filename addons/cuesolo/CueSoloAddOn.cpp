#include "addons/cuesolo/CueSoloAddOn.h"

#include "addons/common/WindowFlags.h"
#include "memapi/IMemAPI.h"

ZEL7A_ADDON_IMAGES(s_cueSoloImages, cuesolo_addon)

namespace {

X_GUID_zel7a initCueSoloAddOnGuid() {
    return X_GUID_zel7a(0x6744A940, 0x1A3E, 0x43BC, 0xA6, 0xE9, 0x43, 0x82, 0x92, 0xA6, 0x1B, 0x02);
}

} // namespace

const X_GUID_zel7a cueSoloAddOnGuid = initCueSoloAddOnGuid();

CueSoloAddOn::CueSoloAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory)
    : CAddOnFrame("CueSoloAddOn", &s_cueSoloImages, outer, factoryID, registerFactory) {}

int CueSoloAddOn::GetWindowCount(int* status) {
    if (status)
        *status = kAddOnOK;
    return 1;
}

void CueSoloAddOn::describeWindow(int, EditorWindowDescriptor& record) {
    record.classGuid = guidToCFUUIDBytes(cueSoloAddOnGuid);
    NSAddOnFrame::setTitle(record, QStringLiteral("CueSolo"));
    NSAddOnFrame::setMenuPath(record, QStringLiteral("&Windows[/]Monitor[/]Cue/Solo"));
    record.order = 300;
    record.id = 1501;
    record.flags = 1;
}

QWidget* CueSoloAddOn::CreateWindow(int index, int* status) {
    if (index != 1) {
        if (status)
            *status = kAddOnStatusFailed;
        return nullptr;
    }
    if (status)
        *status = kAddOnOK;
    return new CueSoloIEditorExtensions(this, nullptr, nullptr, NSAddOnFrame::kDestructiveClose);
}

IEditorExtensions_zel7a* CueSoloAddOn::GetEditorExtensions(QWidget* window, int* status) {
    auto* own = dynamic_cast<CueSoloIEditorExtensions*>(window);
    if (status)
        *status = own ? kAddOnOK : kAddOnStatusFailed;
    return own;
}

CueSoloIEditorExtensions::CueSoloIEditorExtensions(CueSoloAddOn* addOn, QWidget* parent, const char* name,
                                                   int flags)
    : CueSolo(parent, name), m_addOn(addOn) {
    NSAddOnFrame::applyWindowFlags(this, flags);
}

long CueSoloIEditorExtensions::GetPrivateData(QVariant*) {
    return kAddOnFailed;
}

long CueSoloIEditorExtensions::SetPrivateData(const QVariant*) {
    return kAddOnFailed;
}

long CueSoloIEditorExtensions::SetMemAPI(IMemAPI* memAPI) {
    if (memAPI == m_memAPI)
        return kAddOnOK;
    // A null API would leave every control bound to one that may be gone.
    if (!memAPI)
        return kAddOnFailed;
    releaseNotifiers();
    m_memAPI = memAPI;
    memAPI->MAPI_bindChildProxies(this, 0);
    postInitialize();
    return kAddOnOK;
}

long CueSoloIEditorExtensions::RunModal() {
    return kAddOnNotImplemented;
}

long CueSoloIEditorExtensions::GetAddOn(IGenericEditorPluginInterface_zel7a** out) {
    return NSAddOnFrame::answerAddOn(m_addOn, out);
}

ZEL7A_ADDON_FACTORY(CueSoloAddOn)

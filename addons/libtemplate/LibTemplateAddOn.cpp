#include "addons/libtemplate/LibTemplateAddOn.h"

#include "addons/common/WindowFlags.h"
#include "addons/libtemplate/LibTemplateImages.h"
#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/IMemAPI.h"
#include "widgets/controls/ControlsCommon.h"

#include <QTimer>

namespace {

X_GUID_zel7a initLibTemplateAddOnGuid() {
    return X_GUID_zel7a(0x8FF5A98A, 0x6E8D, 0x4BBD, 0xB9, 0x19, 0xCE, 0xF6, 0xDB, 0x36, 0x25, 0x35);
}

// Windows 1 to 13 are described; 2 to 12 are the library list windows of kinds 1 to 11.
constexpr int kDescribedWindows = 13;
constexpr int kFirstLibraryWindow = 2;
constexpr int kLastLibraryWindow = 12;
constexpr int kLibraryProtectLinkPref = 14;
constexpr int kOutputEQLibrary = 6;

} // namespace

const X_GUID_zel7a libTemplateAddOnGuid = initLibTemplateAddOnGuid();

// ---- the add-on

LibTemplateAddOn::LibTemplateAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory)
    : CAddOnFrame("LibTemplateAddOn", &libTemplateImages(), outer, factoryID, registerFactory) {}

long LibTemplateAddOn::Initialize(IMemAPI* memAPI, IClientServices* host) {
    CAddOnFrame::Initialize(memAPI, host);
    m_memAPI = memAPI;
    return kAddOnOK;
}

long LibTemplateAddOn::HookHostMenus(int) {
    return kAddOnOK;
}

int LibTemplateAddOn::GetWindowCount(int* status) {
    if (status)
        *status = kAddOnOK;
    return 1;
}

EditorWindowDescriptor* LibTemplateAddOn::GetWindowDescriptor(int index, int* status) {
    EditorWindowDescriptor* record = nullptr;
    if (index >= 1 && index <= kDescribedWindows)
        record = new (std::nothrow) EditorWindowDescriptor;
    if (record)
        describeWindow(index, *record);
    if (status)
        *status = record ? kAddOnOK : kAddOnStatusFailed;
    return record;
}

EditorWindowDescriptor* LibTemplateAddOn::GetPlainWindowDescriptor(int index, int* status) {
    return GetWindowDescriptor(index, status);
}

void LibTemplateAddOn::describeWindow(int, EditorWindowDescriptor& record) {
    // No title, shortcut or menu path: the host makes no menu entry.
    record.classGuid = guidToCFUUIDBytes(libTemplateAddOnGuid);
    record.flags = 0;
}

QWidget* LibTemplateAddOn::CreateWindow(int index, int* status) {
    // Windows 1 (the scene list) and 13 (the time-code event list) are not made here.
    if (!m_memAPI || index < kFirstLibraryWindow || index > kLastLibraryWindow) {
        if (status)
            *status = kAddOnStatusFailed;
        return nullptr;
    }
    auto* window =
        new LibTemplateExtensions(this, nullptr, "Library list window", NSAddOnFrame::kDestructiveClose);
    window->goSetupWindow(m_memAPI, unsigned(index - 1), QStringLiteral("No.;TITLE; ; "),
                          QStringLiteral("35.3;115.0;36.0;110.0"), true, false);
    if (status)
        *status = kAddOnOK;
    return window;
}

IEditorExtensions_zel7a* LibTemplateAddOn::GetEditorExtensions(QWidget* window, int* status) {
    auto* own = dynamic_cast<LibTemplateExtensions*>(window);
    if (status)
        *status = own ? kAddOnOK : kAddOnStatusFailed;
    return own;
}

long LibTemplateAddOn::SetWindowUnit(QWidget*, int) {
    return kAddOnNotImplemented;
}

// ---- the window

LibTemplateExtensions::LibTemplateExtensions(LibTemplateAddOn* addOn, QWidget* parent, const char* name, int flags)
    : CLibTemplate(parent, name), m_addOn(addOn) {
    NSAddOnFrame::applyWindowFlags(this, flags);
}

long LibTemplateExtensions::GetPrivateData(QVariant*) {
    return kAddOnOK;
}

long LibTemplateExtensions::SetPrivateData(const QVariant*) {
    return kAddOnOK;
}

long LibTemplateExtensions::RunModal() {
    return kAddOnNotImplemented;
}

long LibTemplateExtensions::GetAddOn(IGenericEditorPluginInterface_zel7a** out) {
    return NSAddOnFrame::answerAddOn(m_addOn, out);
}

long LibTemplateExtensions::SetMemAPI(IMemAPI* memAPI) {
    if (memAPI == m_memAPI)
        return kAddOnOK;
    m_memAPI = memAPI;
    if (!memAPI)
        return kAddOnOK;
    memAPI->MAPI_bindChildProxies(this, 0);
    finishSetup();
    memAPI->MAPI_signalSlot(SIGNAL(libAttrChanged(int, int, int)), this,
                            SLOT(handle_libAttrChanged(int, int, int)), true);
    CSimpleNotifier_zel7a::Create(*memAPI, this, QStringLiteral("0EkSetupPreference/kPreference"),
                                  kLibraryProtectLinkPref, SLOT(handle_updateProtectMark(int)));
    return kAddOnOK;
}

void LibTemplateExtensions::handle_libAttrChanged(int library, int, int) {
    if (library == kOutputEQLibrary && m_memAPI) {
        IMemAPIxtnd* x = m_memAPI->MAPI_extension(nullptr);
        if (x && modeHolder())
            modeHolder()->setValue(x->MAPI_outEQLibraryFlag() != 0 ? 1 : 0);
    }
    if (m_pending++ == 0)
        QTimer::singleShot(NSControls::timing().libraryRepaintMs, this, &LibTemplateExtensions::post_triggerUpdate);
}

void LibTemplateExtensions::post_triggerUpdate() {
    m_pending = 0;
    ++m_repaints;
    cListInternal->viewport()->update();
    cListInternal->slotSelectionChanged();
}

void LibTemplateExtensions::handle_updateProtectMark(int) {
    cListInternal->viewport()->update();
}

ZEL7A_ADDON_FACTORY(LibTemplateAddOn)

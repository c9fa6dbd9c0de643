/*
 * Offers the host a single modal dialog and ties its life to host calls. Initialize keeps the host
 * services, CreateWindow uses them to find a parent and makes a new dialog, SetMemAPI then fills
 * it, and RunModal shows it. The extension object is the dialog itself, so the host's calls land
 * directly on the form's own methods.
 */
#include "addons/mixerSetup/MixerSetupAddOn.h"

#include "addons/common/WindowFlags.h"
#include "memapi/host/IClientServices.h"

namespace {

X_GUID_zel7a initMixerSetupAddOnGuid() {
    return X_GUID_zel7a(0x9D2D1E8B, 0xFBF8, 0x4B34, 0x8E, 0x98, 0xDB, 0x7F, 0x61, 0x9D, 0xFA, 0xEF);
}

} // namespace

const X_GUID_zel7a mixerSetupAddOnGuid = initMixerSetupAddOnGuid();

QWidget* hostMainWindowParent(IClientServices* host) {
    return NSAddOnFrame::dialogParent(host);
}

MixerSetupAddOn::MixerSetupAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory)
    : CAddOnFrame("MixerSetupAddOn", nullptr, outer, factoryID, registerFactory) {}

long MixerSetupAddOn::Initialize(IMemAPI*, IClientServices* host) {
    hostServices = host;
    return kAddOnOK;
}

long MixerSetupAddOn::HookHostMenus(int) {
    return kAddOnOK;
}

int MixerSetupAddOn::GetWindowCount(int* status) {
    if (status)
        *status = kAddOnOK;
    return 1;
}

void MixerSetupAddOn::describeWindow(int, EditorWindowDescriptor& record) {
    record.classGuid = guidToCFUUIDBytes(mixerSetupAddOnGuid);
    NSAddOnFrame::setTitle(record, QStringLiteral("Mixer Setup"));
    NSAddOnFrame::setMenuPath(record, QStringLiteral("&File[/]Mixer Setup..."));
    record.order = 100;
    record.id = 600;
    record.flags = 1 | kDescriptorModalDialog;
}

// Windows are numbered from 1, matching the count of 1 that GetWindowCount reports; index 0 or 2
// yields null and a failed status. The status pointer may be null.
QWidget* MixerSetupAddOn::CreateWindow(int index, int* status) {
    if (index != 1) {
        if (status)
            *status = kAddOnStatusFailed;
        return nullptr;
    }
    if (status)
        *status = kAddOnOK;
    return new MixerSetupIEditorExtensions(hostMainWindowParent(hostServices), nullptr, true,
                                           NSAddOnFrame::kDialogWindowFlags);
}

IEditorExtensions_zel7a* MixerSetupAddOn::GetEditorExtensions(QWidget* window, int* status) {
    return NSAddOnFrame::extensionsOf<MixerSetupIEditorExtensions>(window, status);
}

MixerSetupIEditorExtensions::MixerSetupIEditorExtensions(QWidget* parent, const char* name, bool modal,
                                                         Qt::WindowFlags flags)
    : MixerSetup(parent, name, modal, flags) {}

long MixerSetupIEditorExtensions::GetPrivateData(QVariant*) {
    return kAddOnOK;
}

long MixerSetupIEditorExtensions::SetPrivateData(const QVariant*) {
    return kAddOnOK;
}

// A null API leaves the form as it is and still reports success. A repeated call is harmless to
// the validators, since a field that has one keeps it.
long MixerSetupIEditorExtensions::SetMemAPI(IMemAPI* api) {
    if (!api)
        return kAddOnOK;
    postInitialize(api);
    installAddressValidators();
    return kAddOnOK;
}

// The result is the same for OK and Cancel, so the host cannot tell from it whether settings were
// written.
long MixerSetupIEditorExtensions::RunModal() {
    execute();
    return kAddOnOK;
}

long MixerSetupIEditorExtensions::GetAddOn(IGenericEditorPluginInterface_zel7a** out) {
    if (out)
        *out = nullptr;
    return kAddOnFailed;
}

ZEL7A_ADDON_FACTORY(MixerSetupAddOn)

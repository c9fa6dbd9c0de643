// The mixer setup add-on: one modal dialog in the File menu, made anew for
// every use and run by the host through RunModal.
#pragma once

#include "addons/common/CAddOnFrame.h"
#include "addons/mixerSetup/MixerSetup.h"

// Made when the library loads: 9D2D1E8B-FBF8-4B34-8E98-DB7F619DFAEF.
extern const X_GUID_zel7a mixerSetupAddOnGuid;

// The parent of the dialog: the parent widget of the host's main window
// object, none without host services or main window.
QWidget* hostMainWindowParent(IClientServices* host);

class MixerSetupAddOn : public CAddOnFrame {
public:
    MixerSetupAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory);

    long Initialize(IMemAPI* memAPI, IClientServices* host) override;
    long HookHostMenus(int phase) override;
    int GetWindowCount(int* status) override;
    QWidget* CreateWindow(int index, int* status) override;
    IEditorExtensions_zel7a* GetEditorExtensions(QWidget* window, int* status) override;

    IClientServices* hostServices = nullptr;

protected:
    void describeWindow(int index, EditorWindowDescriptor& record) override;
};

class MixerSetupIEditorExtensions : public MixerSetup, public IEditorExtensions_zel7a {
    Q_OBJECT
public:
    MixerSetupIEditorExtensions(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);

    long GetPrivateData(QVariant* out) override;
    long SetPrivateData(const QVariant* in) override;
    long SetMemAPI(IMemAPI* api) override;
    long RunModal() override;
    long GetAddOn(IGenericEditorPluginInterface_zel7a** out) override;
};

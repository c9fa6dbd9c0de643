// The About box add-on: one modal dialog in the Help menu. It needs no
// memory API.
#pragma once

#include "addons/about/About.h"
#include "addons/common/CAddOnFrame.h"

// Made when the library loads: 918AE6B7-0813-40F8-A182-1B9DA8F14BD8.
extern const X_GUID_zel7a aboutAddOnGuid;

class AboutAddOn : public CAddOnFrame {
public:
    AboutAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory);

    long Initialize(IMemAPI* memAPI, IClientServices* host) override;
    int GetWindowCount(int* status) override;
    QWidget* CreateWindow(int index, int* status) override;
    IEditorExtensions_zel7a* GetEditorExtensions(QWidget* window, int* status) override;

    // CreateWindow with the modifier keys (NS_Utilities button-state bits)
    // already read.
    QWidget* createAboutBox(int index, int modifiers, int* status);
    IClientServices* host() const { return m_host; }

protected:
    void describeWindow(int index, EditorWindowDescriptor& record) override;

private:
    IClientServices* m_host = nullptr;
};

class AboutIEditorExtensions : public About, public IEditorExtensions_zel7a {
public:
    AboutIEditorExtensions(QWidget* parent, const char* name, Qt::WindowFlags flags);

    long GetPrivateData(QVariant* out) override;
    long SetPrivateData(const QVariant* in) override;
    long SetMemAPI(IMemAPI* memAPI) override;
    long RunModal() override;
    long GetAddOn(IGenericEditorPluginInterface_zel7a** out) override;
};

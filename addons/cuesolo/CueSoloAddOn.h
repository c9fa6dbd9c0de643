// The cue/solo add-on: one window, "CueSolo", in the Windows menu under
// Monitor.
#pragma once

#include "addons/common/CAddOnFrame.h"
#include "addons/cuesolo/CueSolo.h"

// Made when the library loads: 6744A940-1A3E-43BC-A6E9-438292A61B02.
extern const X_GUID_zel7a cueSoloAddOnGuid;

class CueSoloAddOn : public CAddOnFrame {
public:
    CueSoloAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory);

    int GetWindowCount(int* status) override;
    // Index 1 only; null with 0x80000008 otherwise.
    QWidget* CreateWindow(int index, int* status) override;
    // Null with 0x80000008 for anything but a cue/solo window.
    IEditorExtensions_zel7a* GetEditorExtensions(QWidget* window, int* status) override;

protected:
    void describeWindow(int index, EditorWindowDescriptor& record) override;
};

class CueSoloIEditorExtensions : public CueSolo, public IEditorExtensions_zel7a {
    Q_OBJECT
public:
    CueSoloIEditorExtensions(CueSoloAddOn* addOn, QWidget* parent, const char* name, int flags);

    IMemAPI* memAPI() override { return m_memAPI; }

    // The window keeps nothing in the workspace: 0x80000008.
    long GetPrivateData(QVariant* out) override;
    long SetPrivateData(const QVariant* in) override;
    // Binds the window and makes its notifiers. The same API again changes
    // nothing; a null one after a valid one is refused (0x80000008); another
    // API replaces the notifiers of the one before.
    long SetMemAPI(IMemAPI* memAPI) override;
    long RunModal() override;
    long GetAddOn(IGenericEditorPluginInterface_zel7a** out) override;

private:
    IMemAPI* m_memAPI = nullptr;
    CueSoloAddOn* m_addOn;
};

// The patch list add-on: one window, "PatchList Editor", that the host offers
// without a menu path; every use opens another list.
#pragma once

#include "addons/common/CAddOnFrame.h"
#include "addons/patchList/PatchList.h"

namespace NSPatchList {

// Made when the library loads: 79454F45-1FE1-41D1-9EF6-3684D7FB48CA.
extern const X_GUID_zel7a patchListAddOnGuid;

class PatchListAddOn : public CAddOnFrame {
public:
    PatchListAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory);

    long HookHostMenus(int phase) override;
    int GetWindowCount(int* status) override;
    QWidget* CreateWindow(int index, int* status) override;
    IEditorExtensions_zel7a* GetEditorExtensions(QWidget* window, int* status) override;

protected:
    void describeWindow(int index, EditorWindowDescriptor& record) override;
};

class PatchListIEditorExtensions : public PatchList, public IEditorExtensions_zel7a {
    Q_OBJECT
public:
    PatchListIEditorExtensions(PatchListAddOn* addOn, QWidget* parent, const char* name, int flags);

    IMemAPI* memAPI() override { return m_memAPI; }
    // The window keeps no private data.
    long GetPrivateData(QVariant* out) override;
    long SetPrivateData(const QVariant* in) override;
    // Binds the rows to the first memory API given; a later different or
    // null one is ignored (logged).
    long SetMemAPI(IMemAPI* memAPI) override;
    long GetAddOn(IGenericEditorPluginInterface_zel7a** out) override;

private:
    IMemAPI* m_memAPI = nullptr;
    PatchListAddOn* m_addOn;
};

} // namespace NSPatchList

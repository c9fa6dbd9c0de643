// The DCA window add-on: one window, "DCA", with the eight DCA master strips
// side by side, each bound to its DCA.
#pragma once

#include "addons/common/CAddOnFrame.h"
#include "addons/common/TLayerWindow.h"
#include "addons/masterDCA/CMasterDCA.h"

namespace NSMasterDCA {

// Made when the library loads: BA017FF8-2A53-42CA-B39C-E56EA927E017.
extern const X_GUID_zel7a masterDCAAddOnGuid;

inline constexpr int kStripCount = 8;

class MasterDCAAddOn : public CAddOnFrame {
public:
    MasterDCAAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory);

    int GetWindowCount(int* status) override;
    QWidget* CreateWindow(int index, int* status) override;
    IEditorExtensions_zel7a* GetEditorExtensions(QWidget* window, int* status) override;

protected:
    void describeWindow(int index, EditorWindowDescriptor& record) override;
};

class MasterDCAIEditorExtensions : public TLayerWindow<CMasterDCA>, public IEditorExtensions_zel7a {
public:
    MasterDCAIEditorExtensions(MasterDCAAddOn* addOn, QWidget* parent, const char* name, int flags);

    // Binds DCA1 to DCA8 to DCA channels 0 to 7 (once per memory API).
    long SetMemAPI(IMemAPI* memAPI) override;
    // The layer mask, as the template keeps it.
    long GetPrivateData(QVariant* out) override;
    long SetPrivateData(const QVariant* in) override;
    long GetAddOn(IGenericEditorPluginInterface_zel7a** out) override;

    IMemAPI* GetMemAPI() const { return m_memAPI; }

private:
    IMemAPI* m_memAPI = nullptr;
    MasterDCAAddOn* m_addOn;
};

} // namespace NSMasterDCA

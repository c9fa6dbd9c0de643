// The preference add-on: one window, "Preference", in the Windows menu under
// Utility.
#pragma once

#include "addons/common/CAddOnFrame.h"
#include "addons/preference/Preference.h"

// Made when the library loads: 32FED999-12EF-4F8B-B511-0E59689452B8.
extern const X_GUID_zel7a preferenceAddOnGuid;

class PreferenceAddOn : public CAddOnFrame {
public:
    PreferenceAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory);

    int GetWindowCount(int* status) override;
    // A window for any index.
    QWidget* CreateWindow(int index, int* status) override;
    // Status 0 always; null for anything but a preference window.
    IEditorExtensions_zel7a* GetEditorExtensions(QWidget* window, int* status) override;

protected:
    void describeWindow(int index, EditorWindowDescriptor& record) override;
};

class PreferenceExtensions : public Preference, public IEditorExtensions_zel7a {
    Q_OBJECT
public:
    PreferenceExtensions(PreferenceAddOn* addOn, QWidget* parent, const char* name, int flags);

    IMemAPI* memAPI() override { return m_memAPI; }

    // The window keeps nothing in the workspace: 0x80000001.
    long GetPrivateData(QVariant* out) override;
    long SetPrivateData(const QVariant* in) override;
    // Connects, makes the battery notifier and binds the switches. The same
    // API again changes nothing; a null one after a valid one is refused
    // (0x80000008); another API replaces the connections and notifier of the
    // one before. Bound while the console is fully online, the battery shows.
    long SetMemAPI(IMemAPI* memAPI) override;
    long RunModal() override;
    long GetAddOn(IGenericEditorPluginInterface_zel7a** out) override;

private:
    IMemAPI* m_memAPI = nullptr;
    PreferenceAddOn* m_addOn;
};

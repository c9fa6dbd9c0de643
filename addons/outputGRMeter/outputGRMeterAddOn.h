// The output gain-reduction meter add-on: one window, "Output GR Meter",
// without a menu path of its own.
#pragma once

#include "addons/common/CAddOnFrame.h"
#include "addons/outputGRMeter/outputGRMeter.h"

#include "memapi/CSimpleNotifier_zel7a.h"

// Made when the library loads: B9F5AD79-0E54-4591-9079-2BDD88EAD51E.
extern const X_GUID_zel7a outputGRMeterAddOnGuid;

class outputGRMeterAddOn : public CAddOnFrame {
public:
    outputGRMeterAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory);

    int GetWindowCount(int* status) override;
    // Index 1 only; null with 0x80000008 otherwise.
    QWidget* CreateWindow(int index, int* status) override;
    // Status 0 always; null for anything but this add-on's window.
    IEditorExtensions_zel7a* GetEditorExtensions(QWidget* window, int* status) override;

protected:
    void describeWindow(int index, EditorWindowDescriptor& record) override;
};

class outputGRMeterIEditorExtensions : public outputGRMeter, public IEditorExtensions_zel7a {
    Q_OBJECT
public:
    outputGRMeterIEditorExtensions(outputGRMeterAddOn* addOn, QWidget* parent, const char* name, int flags);

    IMemAPI* memAPI() override { return m_memAPI; }

    long GetPrivateData(QVariant* out) override;
    long SetPrivateData(const QVariant* in) override;
    // Binds the lamps, makes the 36 fader-level notifiers and binds the
    // meters. The same API again changes nothing; a null one after a valid
    // one is refused (0x80000008); another API replaces the notifiers.
    long SetMemAPI(IMemAPI* memAPI) override;
    long RunModal() override;
    long GetAddOn(IGenericEditorPluginInterface_zel7a** out) override;

public slots:
    void handle_faderValueChange(int value, CSimpleNotifier* notifier);

private:
    IMemAPI* m_memAPI = nullptr;
    outputGRMeterAddOn* m_addOn;
    QList<CSimpleNotifier_zel7a*> m_faderNotifiers;
};

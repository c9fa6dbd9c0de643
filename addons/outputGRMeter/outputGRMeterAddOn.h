// The output gain-reduction meter add-on: one window, "Output GR Meter",
// without a menu path of its own.
#pragma once

#include "addons/common/TSingleWindowAddOn.h"
#include "addons/outputGRMeter/outputGRMeter.h"

#include "memapi/CSimpleNotifier_zel7a.h"

// Made when the library loads: B9F5AD79-0E54-4591-9079-2BDD88EAD51E.
extern const X_GUID_zel7a outputGRMeterAddOnGuid;

class outputGRMeterAddOn;

// The window keeps nothing in the workspace (0x80000008). Binding binds the
// lamps, makes the 36 fader-level notifiers and binds the meters; another
// API replaces the notifiers.
class outputGRMeterIEditorExtensions : public TSingleWindowExtensions<outputGRMeter, outputGRMeterAddOn> {
    Q_OBJECT
public:
    using TSingleWindowExtensions::TSingleWindowExtensions;

public slots:
    void handle_faderValueChange(int value, CSimpleNotifier* notifier);

protected:
    void bind(IMemAPI* old, IMemAPI* api) override;

private:
    QList<CSimpleNotifier_zel7a*> m_faderNotifiers;
};

// Status 0 from GetEditorExtensions always; null for anything but this
// add-on's window.
class outputGRMeterAddOn : public TSingleWindowAddOn<outputGRMeterAddOn, outputGRMeterIEditorExtensions> {
public:
    outputGRMeterAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory);
};

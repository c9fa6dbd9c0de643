// The oscillator add-on: one window, "Oscillator", in the Windows menu under
// Monitor.
#pragma once

#include "addons/common/TSingleWindowAddOn.h"
#include "addons/oscillator/Oscillator.h"

// Made when the library loads: 9744A750-712C-451F-A4F4-87EC85785105.
extern const X_GUID_zel7a oscillatorAddOnGuid;

class OscillatorAddOn;

// The window keeps nothing in the workspace (0x80000008). Binding makes the
// mode notifier, the port display and the frequency editors; another API
// replaces them.
class OscillatorIEditorExtensions : public TSingleWindowExtensions<Oscillator, OscillatorAddOn> {
public:
    using TSingleWindowExtensions::TSingleWindowExtensions;

protected:
    void bind(IMemAPI* old, IMemAPI* api) override;
    IClientServices* hostServices() override;
};

class OscillatorAddOn : public TSingleWindowAddOn<OscillatorAddOn, OscillatorIEditorExtensions> {
public:
    OscillatorAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory);

    // Keeps the host's services (also null) for the output patch key.
    long Initialize(IMemAPI* memAPI, IClientServices* host) override;
    IClientServices* clientServices() const { return m_host; }

private:
    IClientServices* m_host = nullptr;
};

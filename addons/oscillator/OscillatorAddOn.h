// The oscillator add-on: one window, "Oscillator", in the Windows menu under
// Monitor.
#pragma once

#include "addons/common/CAddOnFrame.h"
#include "addons/oscillator/Oscillator.h"

// Made when the library loads: 9744A750-712C-451F-A4F4-87EC85785105.
extern const X_GUID_zel7a oscillatorAddOnGuid;

class OscillatorAddOn : public CAddOnFrame {
public:
    OscillatorAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory);

    // Keeps the host's services (also null) for the output patch key.
    long Initialize(IMemAPI* memAPI, IClientServices* host) override;
    int GetWindowCount(int* status) override;
    // Index 1 only; null with 0x80000008 otherwise.
    QWidget* CreateWindow(int index, int* status) override;
    // Null with 0x80000008 for anything but an oscillator window.
    IEditorExtensions_zel7a* GetEditorExtensions(QWidget* window, int* status) override;

    IClientServices* clientServices() const { return m_host; }

protected:
    void describeWindow(int index, EditorWindowDescriptor& record) override;

private:
    IClientServices* m_host = nullptr;
};

class OscillatorIEditorExtensions : public Oscillator, public IEditorExtensions_zel7a {
    Q_OBJECT
public:
    OscillatorIEditorExtensions(OscillatorAddOn* addOn, QWidget* parent, const char* name, int flags);

    IMemAPI* memAPI() override { return m_memAPI; }

    // The window keeps nothing in the workspace: 0x80000008.
    long GetPrivateData(QVariant* out) override;
    long SetPrivateData(const QVariant* in) override;
    // Binds the window and makes its notifier, port display and frequency
    // editors. The same API again changes nothing; a null one after a valid
    // one is refused (0x80000008); another API replaces what the one before
    // made.
    long SetMemAPI(IMemAPI* memAPI) override;
    long RunModal() override;
    long GetAddOn(IGenericEditorPluginInterface_zel7a** out) override;

protected:
    IClientServices* hostServices() override;

private:
    IMemAPI* m_memAPI = nullptr;
    OscillatorAddOn* m_addOn;
};

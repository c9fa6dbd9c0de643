// The add-on and window frame of the two insert patch windows: one window per
// add-on, with no menu path (the host offers it among its other windows),
// every use opening another; the window keeps no private data and binds to
// the first memory API it is given. Each add-on names its class GUID, title
// and library page, and its window class derives from
// TInsertPatchExtensions<its form>.
#pragma once

#include "addons/common/CAddOnFrame.h"
#include "addons/common/InsertPatchWindow.h"
#include "addons/common/WindowFlags.h"

namespace NSInsertPatch {

struct TAddOnEntry {
    const X_GUID_zel7a& classGuid;
    const char* title;
    int libraryPage; // the library manager's page the library key opens
};

class CInsertPatchAddOn : public CAddOnFrame {
public:
    CInsertPatchAddOn(const char* className, CAddOnImages* images, const TAddOnEntry& entry, IUnknown* outer,
                      CFUUIDBytes factoryID, bool registerFactory);

    // Registers the images and keeps the host services (not the memory API).
    long Initialize(IMemAPI* memAPI, IClientServices* host) override;
    long HookHostMenus(int phase) override;
    int GetWindowCount(int* status) override;
    // Window 1: a new window without parent, deleted as it closes, its
    // library key opening the add-on's library page.
    QWidget* CreateWindow(int index, int* status) override;

    IClientServices* hostServices() const { return m_host; }

protected:
    void describeWindow(int index, EditorWindowDescriptor& record) override;
    // A new window of this add-on with the flags given.
    virtual CInsertPatchWindow* makeWindow(int flags) = 0;

private:
    const TAddOnEntry& m_entry;
    IClientServices* m_host = nullptr;
};

template <class Form> class TInsertPatchExtensions : public Form, public IEditorExtensions_zel7a {
public:
    TInsertPatchExtensions(CInsertPatchAddOn* addOn, QWidget* parent, const char* name, int flags)
        : Form(parent, name), m_addOn(addOn) {
        NSAddOnFrame::applyWindowFlags(this, flags);
    }

    IMemAPI* memAPI() override { return this->m_memAPI; }
    IClientServices* hostServices() const override { return m_addOn ? m_addOn->hostServices() : nullptr; }
    // The window keeps no private data.
    long GetPrivateData(QVariant*) override { return kAddOnNotImplemented; }
    long SetPrivateData(const QVariant*) override { return kAddOnNotImplemented; }
    long SetMemAPI(IMemAPI* api) override { return this->bindMemAPI(api); }
    long RunModal() override { return kAddOnNotImplemented; }
    long GetAddOn(IGenericEditorPluginInterface_zel7a** out) override {
        return NSAddOnFrame::answerAddOn(m_addOn, out);
    }

private:
    CInsertPatchAddOn* m_addOn;
};

} // namespace NSInsertPatch

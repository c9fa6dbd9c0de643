// The library-template add-on: the scene list, the library list windows and the time-code
// event list, made on request by window number (the library manager asks the host for windows
// 2 to 12 by class GUID); it puts nothing into the host's menus. Window 1 is the scene list,
// windows 2 to 12 show library kinds 1 to 11, window 13 is the time-code event list.
#pragma once

#include "addons/common/CAddOnFrame.h"
#include "addons/common/WindowFlags.h"
#include "addons/libtemplate/CEventTemplate.h"
#include "addons/libtemplate/CLibTemplate.h"
#include "addons/libtemplate/CLibTemplateScene.h"

// Made when the library loads: 8FF5A98A-6E8D-4BBD-B919-CEF6DB362535.
extern const X_GUID_zel7a libTemplateAddOnGuid;

class LibTemplateAddOn : public CAddOnFrame {
public:
    LibTemplateAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory);

    long Initialize(IMemAPI* memAPI, IClientServices* host) override;
    long HookHostMenus(int phase) override;
    // 1, although thirteen windows are described and made.
    int GetWindowCount(int* status) override;
    // Windows 1 to 13 share one untitled descriptor, in no menu.
    EditorWindowDescriptor* GetWindowDescriptor(int index, int* status) override;
    EditorWindowDescriptor* GetPlainWindowDescriptor(int index, int* status) override;
    QWidget* CreateWindow(int index, int* status) override;
    IEditorExtensions_zel7a* GetEditorExtensions(QWidget* window, int* status) override;
    long SetWindowUnit(QWidget* window, int unit) override;

protected:
    void describeWindow(int index, EditorWindowDescriptor& record) override;

private:
    IMemAPI* m_memAPI = nullptr;
};

// What the three window classes answer alike to the host: nothing kept in the workspace, no
// dialog, the add-on that made them, and the memory API the host handed them (bound once per
// memory API by SetMemAPI).
template <class Form> class TLibTemplateWindow : public Form, public IEditorExtensions_zel7a {
public:
    TLibTemplateWindow(LibTemplateAddOn* addOn, QWidget* parent, const char* name, int flags)
        : Form(parent, name), m_addOn(addOn) {
        NSAddOnFrame::applyWindowFlags(this, flags);
    }

    IMemAPI* memAPI() override { return m_memAPI; }
    long GetPrivateData(QVariant*) override { return kAddOnOK; }
    long SetPrivateData(const QVariant*) override { return kAddOnOK; }
    long RunModal() override { return kAddOnNotImplemented; }
    long GetAddOn(IGenericEditorPluginInterface_zel7a** out) override {
        return NSAddOnFrame::answerAddOn(m_addOn, out);
    }

protected:
    IMemAPI* m_memAPI = nullptr;

private:
    LibTemplateAddOn* m_addOn;
};

// The library and scene list windows: bound to a memory API, they finish their set-up and follow
// the library changes and the library-protect link (their forms repaint the console pane).
template <class Form> class TLibTemplateListWindow : public TLibTemplateWindow<Form> {
public:
    using TLibTemplateWindow<Form>::TLibTemplateWindow;

    long SetMemAPI(IMemAPI* memAPI) override;
};

class LibTemplateExtensions : public TLibTemplateListWindow<CLibTemplate> {
    Q_OBJECT
public:
    using TLibTemplateListWindow::TLibTemplateListWindow;

public slots:
    void handle_libAttrChanged(int library, int entry, int event);
};

// The scene list window.
class LibTemplateExtensionsScene : public TLibTemplateListWindow<CLibTemplateScene> {
    Q_OBJECT
public:
    using TLibTemplateListWindow::TLibTemplateListWindow;

public slots:
    void handle_libAttrChanged(int library, int entry, int event);
};

// The time-code event list window: repainted at once on every library change, so that scene
// titles changed elsewhere show.
class EventTemplateExtensions : public TLibTemplateWindow<CEventTemplate> {
    Q_OBJECT
public:
    using TLibTemplateWindow::TLibTemplateWindow;

    long SetMemAPI(IMemAPI* memAPI) override;

public slots:
    void handle_libAttrChanged(int library, int entry, int event);
};

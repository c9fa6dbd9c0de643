// The library-template add-on: the scene list, the library list windows and the time-code
// event list, made on request by window number (the library manager asks the host for windows
// 2 to 12 by class GUID); it puts nothing into the host's menus. Window 1 is the scene list,
// windows 2 to 12 show library kinds 1 to 11, window 13 is the time-code event list.
#pragma once

#include "addons/common/CAddOnFrame.h"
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

class LibTemplateExtensions : public CLibTemplate, public IEditorExtensions_zel7a {
    Q_OBJECT
    // How many coalesced repaints of the console pane have run.
    Q_PROPERTY(int repaintCount READ repaintCount)

public:
    LibTemplateExtensions(LibTemplateAddOn* addOn, QWidget* parent, const char* name, int flags);

    IMemAPI* memAPI() override { return m_memAPI; }
    long GetPrivateData(QVariant* out) override;
    long SetPrivateData(const QVariant* in) override;
    long SetMemAPI(IMemAPI* memAPI) override;
    long RunModal() override;
    long GetAddOn(IGenericEditorPluginInterface_zel7a** out) override;

    int repaintCount() const { return m_repaints; }
    int pendingUpdates() const { return m_pending; }

public slots:
    void handle_libAttrChanged(int library, int entry, int event);
    void handle_updateProtectMark(int value);
    void post_triggerUpdate();

private:
    IMemAPI* m_memAPI = nullptr;
    LibTemplateAddOn* m_addOn;
    int m_pending = 0;
    int m_repaints = 0;
};

// The scene list window: its console pane repaints once per burst of library changes.
class LibTemplateExtensionsScene : public CLibTemplateScene, public IEditorExtensions_zel7a {
    Q_OBJECT
    // How many coalesced repaints of the console pane have run.
    Q_PROPERTY(int repaintCount READ repaintCount)

public:
    LibTemplateExtensionsScene(LibTemplateAddOn* addOn, QWidget* parent, const char* name, int flags);

    IMemAPI* memAPI() override { return m_memAPI; }
    long GetPrivateData(QVariant* out) override;
    long SetPrivateData(const QVariant* in) override;
    long SetMemAPI(IMemAPI* memAPI) override;
    long RunModal() override;
    long GetAddOn(IGenericEditorPluginInterface_zel7a** out) override;

    int repaintCount() const { return m_repaints; }
    int pendingUpdates() const { return m_pending; }

public slots:
    void handle_libAttrChanged(int library, int entry, int event);
    void handle_updateProtectMark(int value);
    void post_triggerUpdate();

private:
    IMemAPI* m_memAPI = nullptr;
    LibTemplateAddOn* m_addOn;
    int m_pending = 0;
    int m_repaints = 0;
};

// The time-code event list window: repainted at once on every library change, so that scene
// titles changed elsewhere show.
class EventTemplateExtensions : public CEventTemplate, public IEditorExtensions_zel7a {
    Q_OBJECT
public:
    EventTemplateExtensions(LibTemplateAddOn* addOn, QWidget* parent, const char* name, int flags);

    long GetPrivateData(QVariant* out) override;
    long SetPrivateData(const QVariant* in) override;
    long SetMemAPI(IMemAPI* memAPI) override;
    long RunModal() override;
    long GetAddOn(IGenericEditorPluginInterface_zel7a** out) override;
    virtual IMemAPI* memAPI() { return m_memAPI; }

public slots:
    void handle_libAttrChanged(int library, int entry, int event);

private:
    IMemAPI* m_memAPI = nullptr;
    LibTemplateAddOn* m_addOn;
};

// The port trim add-on: one modal dialog in the File menu, and a watcher
// that enables its entry only while the console is fully online.
#pragma once

#include "addons/common/CAddOnFrame.h"
#include "addons/porttrim/PortTrim.h"

#include <QObject>
#include <memory>
#include <vector>

class QMenu;

// Made when the library loads: E50B20BE-6ADC-4DDB-B581-9B7B09C63B7F.
extern const X_GUID_zel7a portTrimAddOnGuid;

// Watches the host's File menu: as it opens, "Port Trim..." is enabled
// only at online state 3.
class PortTrimMenuHelper : public QObject {
    Q_OBJECT
public:
    PortTrimMenuHelper(IMemAPI* memAPI, QMenu* menu, IClientServices* host);

public slots:
    void PortTrimMenuActivated();

private:
    IMemAPI* m_memAPI;
    QMenu* m_menu;
    IClientServices* m_host;
};

class PortTrimAddOn : public CAddOnFrame {
public:
    PortTrimAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory);

    long Initialize(IMemAPI* memAPI, IClientServices* host) override;
    long HookHostMenus(int phase) override;
    int GetWindowCount(int* status) override;
    QWidget* CreateWindow(int index, int* status) override;
    IEditorExtensions_zel7a* GetEditorExtensions(QWidget* window, int* status) override;

protected:
    ~PortTrimAddOn() override;
    void describeWindow(int index, EditorWindowDescriptor& record) override;

private:
    IClientServices* m_host = nullptr;
    IMemAPI* m_memAPI = nullptr;
    std::vector<std::unique_ptr<PortTrimMenuHelper>> m_watchers;
};

class PortTrimIExtensions : public PortTrim, public IEditorExtensions_zel7a {
    Q_OBJECT
public:
    PortTrimIExtensions(IClientServices* host, QWidget* parent, const char* name, bool modal,
                        Qt::WindowFlags flags);

    IMemAPI* memAPI() override { return m_memAPI; }

    long GetPrivateData(QVariant* out) override;
    long SetPrivateData(const QVariant* in) override;
    long SetMemAPI(IMemAPI* memAPI) override;
    long RunModal() override;
    long GetAddOn(IGenericEditorPluginInterface_zel7a** out) override;

private:
    IClientServices* m_host;
    IMemAPI* m_memAPI = nullptr;
};

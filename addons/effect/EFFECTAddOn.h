// The effect rack add-on: nine windows on the console's eight effect racks.
// Windows 1 to 8 each stay on one rack (locked, rack = window number - 1);
// window 9 follows the rack selected on the console. The rack entries of
// the host's "Effect Editor" menu are relabelled with the effects loaded, and
// a rack's entry is handed to the dedicated editor registered for its effect.
//
// A window index carries the window number in its low 14 bits; an index
// above 0x3FFF asks GetWindowDescriptor for a dedicated editor's entry only.
#pragma once

#include "addons/common/CAddOnFrame.h"
#include "addons/effect/EFFECT.h"

#include <QObject>
#include <QPointer>
#include <memory>

class QMenu;

// Made when the library loads: BDCCE7BE-08B7-4E95-A5B7-A2965BC8F3DD.
extern const X_GUID_zel7a effectAddOnGuid;

// Relabels the rack entries (positions 2 to 9) of the host's "Effect Editor"
// menu each time it opens.
class EFFECTMenuHelper : public QObject {
    Q_OBJECT
public:
    EFFECTMenuHelper(IMemAPI* memAPI, QMenu* menu, IClientServices* host);

    // "<rack> - <effect title>", white space simplified; empty without the
    // memory API's extension.
    QString rackMenuText(int rack) const;

public slots:
    void effectMenuActivated();

private:
    IMemAPI* m_memAPI;
    QPointer<QMenu> m_menu;
    IClientServices* m_host;
};

class EFFECTAddOn : public CAddOnFrame {
public:
    EFFECTAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory);

    long Initialize(IMemAPI* memAPI, IClientServices* host) override;
    long HookHostMenus(int phase) override;
    int GetWindowCount(int* status) override;
    EditorWindowDescriptor* GetWindowDescriptor(int index, int* status) override;
    EditorWindowDescriptor* GetPlainWindowDescriptor(int index, int* status) override;
    QWidget* CreateWindow(int index, int* status) override;
    IEditorExtensions_zel7a* GetEditorExtensions(QWidget* window, int* status) override;
    long SetWindowUnit(QWidget* window, int n) override;

    EditorWindowDescriptor* buildRackDescriptor(int index, int* status, bool delegation);
    EFFECTMenuHelper* menuHelper() const { return m_helper.get(); }

protected:
    ~EFFECTAddOn() override;
    void describeWindow(int index, EditorWindowDescriptor& record) override;

private:
    IClientServices* m_host = nullptr;
    IMemAPI* m_memAPI = nullptr;
    std::unique_ptr<EFFECTMenuHelper> m_helper;
};

class EFFECTIEditorExtensions : public EFFECT, public IEditorExtensions_zel7a {
    Q_OBJECT
public:
    EFFECTIEditorExtensions(bool locked, EFFECTAddOn* owner, QWidget* parent, const char* name, int flags);

    IMemAPI* memAPI() override { return m_memAPI; }
    bool isLocked() override { return m_locked; }

    long GetPrivateData(QVariant* out) override;
    long SetPrivateData(const QVariant* in) override;
    long SetMemAPI(IMemAPI* memAPI) override;
    long RunModal() override { return kAddOnNotImplemented; }
    long GetAddOn(IGenericEditorPluginInterface_zel7a** out) override;

    // The rack n - 1 (n 1 to 8); false for any other n.
    bool setWindowUnit(int n);

private:
    IMemAPI* m_memAPI = nullptr;
    EFFECTAddOn* m_owner;
    bool m_locked;
};

// Editors the host serves itself, for the windows that the add-ons open by
// class GUID through IClientServices::OpenEditor and that belong to the
// host: the synchronisation window and the pairing dialog (one class), the
// DCA group assign editor and the mute group assign editor.
//
// Each class is an add-on object of the host's own (CHostEditorAddOn) that
// the loader keeps beside the loaded libraries, so the host finds, opens and
// binds its windows as it does every add-on's.
#pragma once

#include "memapi/host/EditorPluginInterfaces.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <atomic>
#include <functional>

class CHostEditorAddOn;

// Window classes of the host's editors.
namespace NSHostEditors {
// The synchronisation window (index 1 from the host's menu, 5 for a
// selective run the memory API starts) and the pairing dialog (index 2).
inline const QUuid kSyncAndPairingClass{QStringLiteral("{86188FFD-1AD8-4BC1-92B0-B39A689EBFC7}")};
inline const QUuid kDcaAssignClass{QStringLiteral("{A0C5F605-06AE-42A5-BC95-36F4EFB7D563}")};
inline const QUuid kMuteAssignClass{QStringLiteral("{ECBC421C-A96B-47A8-860F-C6DB13313140}")};

// chosen: the host's own menu opens window 1.
constexpr int kFullSyncWindow = 1;
constexpr int kPairingDialog = 2;
constexpr int kSelectiveSyncWindow = 5;
constexpr int kAssignEditor = 1;
} // namespace NSHostEditors

// The extension interface of a host editor window: it knows its add-on;
// it keeps no state for the workspace.
class CHostEditorExtensions : public IEditorExtensions_zel7a {
public:
    explicit CHostEditorExtensions(CHostEditorAddOn* owner) : m_owner(owner) {}

    long GetPrivateData(QVariant* out) override;
    long SetPrivateData(const QVariant* in) override;
    long GetAddOn(IGenericEditorPluginInterface_zel7a** out) override;

protected:
    ~CHostEditorExtensions() = default;
    CHostEditorAddOn* owner() const { return m_owner; }

private:
    CHostEditorAddOn* m_owner;
};

// One window kind of a host editor class.
struct HostEditorKind {
    int index = 0;
    QString title;
    quint16 flags = 0;
    QString menuPath; // empty: no menu entry
    qint16 order = 2900;
    qint16 id = 2900;
    std::function<QWidget*(CHostEditorAddOn* owner)> make;
};

class CHostEditorAddOn : public IGenericEditorPluginInterface_zel7a {
public:
    // One reference; the loader releases it with the add-ons.
    CHostEditorAddOn(const QUuid& classGuid, QList<HostEditorKind> kinds);

    long QueryInterface(CFUUIDBytes interfaceID, void** out) override;
    long AddRef() override;
    long Release() override;

    long Initialize(IMemAPI* memAPI, IClientServices* host) override;
    long Reserved4() override { return kAddOnOK; }
    // The highest window index; indices between the kinds give no record.
    int GetWindowCount(int* status) override;
    EditorWindowDescriptor* GetWindowDescriptor(int index, int* status) override;
    long FreeWindowDescriptor(EditorWindowDescriptor* descriptor) override;
    QWidget* CreateWindow(int index, int* status) override;
    IEditorExtensions_zel7a* GetEditorExtensions(QWidget* window, int* status) override;

    QUuid classGuid() const { return m_classGuid; }
    IMemAPI* memAPI() const { return m_memAPI; }
    IClientServices* services() const { return m_services; }

protected:
    ~CHostEditorAddOn() override;

private:
    const HostEditorKind* kind(int index) const;

    QUuid m_classGuid;
    QList<HostEditorKind> m_kinds;
    std::atomic<long> m_refCount{1};
    IMemAPI* m_memAPI = nullptr;
    IClientServices* m_services = nullptr;
};

// The interfaces between the host and an add-on library, shared by both.
//
// What the host does with an add-on, in this order:
//   1. zel7a_factory() gives the add-on object (one reference);
//   2. QueryInterface(kEditorPluginInterfaceID) gives its plug-in interface;
//   3. Initialize(memory API, client services), before any window;
//   4. GetWindowCount, then GetWindowDescriptor (or GetPlainWindowDescriptor)
//      for 1 to that count, each record handed back to FreeWindowDescriptor;
//   5. HookHostMenus(0) once the host's menus exist;
//   6. per window: CreateWindow, GetEditorExtensions, SetMemAPI once; then,
//      as the host sees fit, SetPrivateData / GetPrivateData to restore or
//      save the window's state, RunModal for a dialog, SetWindowUnit to
//      re-target an open window; a window is used only after SetMemAPI;
//   7. HookHostMenus(1) before the menus go, and Release last.
//
// Windows delete themselves when closed (WA_DeleteOnClose); the host never
// touches a dialog after RunModal returns.
//
// Operations keep their table order: host and add-ons are built apart.
#pragma once

#include "memapi/host/IUnknown.h"

#include <QtGlobal>

class IClientServices;
class IEditorExtensions_zel7a;
class IGenericEditorPluginInterface_zel7a;
class IMemAPI;
class QKeySequence;
class QString;
class QVariant;
class QWidget;

// Result codes of the add-on interfaces.
inline constexpr long kAddOnOK = 0;
inline constexpr long kAddOnNotImplemented = 0x80000001L;
inline constexpr long kAddOnNoInterface = 0x80000004L;
inline constexpr long kAddOnFailed = 0x80000008L;

// The status words of GetWindowCount, GetWindowDescriptor, CreateWindow and
// GetEditorExtensions are 32-bit ints: the same codes, as their int bits.
inline constexpr int kAddOnStatusFailed = int(quint32(kAddOnFailed));
// A status word as a result code.
constexpr long addOnCode(int status) {
    return long(quint32(status));
}

// 6E5CB24E-A0BB-400D-9B75-042334A0C76A
inline constexpr CFUUIDBytes kEditorPluginInterfaceID = {0x6E, 0x5C, 0xB2, 0x4E, 0xA0, 0xBB, 0x40, 0x0D,
                                                         0x9B, 0x75, 0x04, 0x23, 0x34, 0xA0, 0xC7, 0x6A};

// The menu-entry record an add-on gives the host for each of its windows.
// The add-on allocates it and the host hands it back to FreeWindowDescriptor;
// title, shortcut and menu path belong to the record. The fields keep their
// order; their offsets are those of this platform, not a file format.
struct EditorWindowDescriptor {
    // The add-on's class GUID in CFUUID byte order.
    CFUUIDBytes classGuid = {};
    // The add-on that serves the entry when the returning add-on took the
    // record over from it, and the index under which that entry is listed.
    IGenericEditorPluginInterface_zel7a* plugIn = nullptr;
    qint32 plugInIndex = 0;
    QString* title = nullptr;
    QKeySequence* shortcut = nullptr;
    // Menu levels separated by "[/]"; null for a window without a menu entry.
    QString* menuPath = nullptr;
    // Menu group (100 the File menu, 300 the Windows menu) and entry number;
    // the host orders entries by them.
    qint16 order = 2900;
    qint16 id = 2900;
    // Read by the host: bit 0 one window of the entry at a time, bit 1 a
    // separator above the menu entry, bit 3 a modal dialog run through RunModal.
    quint16 flags = 1;
    // Eight ASCII characters and the terminating zero.
    char tag[9] = {};
    qint16 reserved1 = 0;
    qint32 reserved2 = 0;
    qint32 unit = 0;
    qint32 reserved3 = -1;
    qint32 reserved4 = -1;

    EditorWindowDescriptor() = default;
    EditorWindowDescriptor(const EditorWindowDescriptor&) = delete;
    EditorWindowDescriptor& operator=(const EditorWindowDescriptor&) = delete;
};

// Flag bits the host reads.
inline constexpr quint16 kDescriptorSingleWindow = 0x0001;
inline constexpr quint16 kDescriptorSeparatorAbove = 0x0002;
inline constexpr quint16 kDescriptorModalDialog = 0x0008;

class IGenericEditorPluginInterfaceBase : public IUnknown {
public:
    virtual long Initialize(IMemAPI* memAPI, IClientServices* host) = 0;
    virtual long Reserved4() = 0;
    // phase 0 once the host's menus exist, 1 before they go.
    virtual long HookHostMenus(int phase) = 0;
    // The number of windows; *status 0 when given.
    virtual int GetWindowCount(int* status) = 0;
    // A new record for index 1 to GetWindowCount; null with 0x80000008 for
    // any other index. status is written only when given.
    virtual EditorWindowDescriptor* GetWindowDescriptor(int index, int* status) = 0;
    virtual EditorWindowDescriptor* GetPlainWindowDescriptor(int index, int* status) = 0;
    // 0 after deleting the record and what it owns; 0x80000008 for null.
    virtual long FreeWindowDescriptor(EditorWindowDescriptor* descriptor) = 0;
    // The window for index, parentless and deleted when closed; status 0, or
    // 0x80000008 when nothing was created.
    virtual QWidget* CreateWindow(int index, int* status) = 0;
    // The window's extension interface when it is one of this add-on's
    // windows, else null.
    virtual IEditorExtensions_zel7a* GetEditorExtensions(QWidget* window, int* status) = 0;
    virtual long SetWindowUnit(QWidget* window, int index) = 0;
    virtual long Reserved13() = 0;

protected:
    ~IGenericEditorPluginInterfaceBase() = default;
};

class IGenericEditorPluginInterface_zel7a : public IGenericEditorPluginInterfaceBase {
public:
    long HookHostMenus(int) override { return kAddOnNotImplemented; }
    EditorWindowDescriptor* GetPlainWindowDescriptor(int index, int* status) override {
        return GetWindowDescriptor(index, status);
    }
    long SetWindowUnit(QWidget*, int) override { return kAddOnNotImplemented; }
    long Reserved13() override { return 0; }

protected:
    // Add-on objects end through Release.
    virtual ~IGenericEditorPluginInterface_zel7a() = default;
};

// A window's saved state for the host's workspace.
class IPersistPrivateData_zel7a {
public:
    // 0x80000008 for a null pointer.
    virtual long GetPrivateData(QVariant* out) = 0;
    virtual long SetPrivateData(const QVariant* in) = 0;

protected:
    ~IPersistPrivateData_zel7a() = default;
};

class IEditorExtensionsBase_zel7a : public IPersistPrivateData_zel7a {
public:
    virtual long SetMemAPI(IMemAPI* memAPI) = 0;
    virtual long RunModal() = 0;
    // The owning add-on, no reference added; 0x80000008 for a null out or
    // when the window has none.
    virtual long GetAddOn(IGenericEditorPluginInterface_zel7a** out) = 0;

protected:
    ~IEditorExtensionsBase_zel7a() = default;
};

// Every add-on window derives from its widget class first and from this
// second; a call through it acts on the whole window.
class IEditorExtensions_zel7a : public IEditorExtensionsBase_zel7a {
public:
    long RunModal() override { return kAddOnNotImplemented; }

protected:
    ~IEditorExtensions_zel7a() = default;
};

// The entry every add-on library exports under this plain name: a new add-on
// object with one reference.
extern "C" {
using zel7a_factory_fn = IUnknown* (*)();
}
inline constexpr const char* kAddOnFactorySymbol = "zel7a_factory";

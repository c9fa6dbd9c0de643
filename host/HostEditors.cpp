/*
 * Presents a fixed list of window kinds through the add-on interface, so that a caller can
 * enumerate, describe and create them by index. Created windows that implement the extension
 * interface name their add-on through GetAddOn, which GetEditorExtensions uses to tell this
 * object's windows from others.
 */
#include "host/HostEditors.h"

#include <QKeySequence>
#include <QVariant>
#include <QWidget>
#include <cstring>

namespace {

// Window indices may carry flag bits for the add-on above the low 14 bits.
constexpr int kIndexMask = 0x3FFF;

CFUUIDBytes toBytes(const QUuid& uuid) {
    // RFC 4122 order puts the most significant byte first, whatever the machine's byte order.
    const QByteArray raw = uuid.toRfc4122();
    CFUUIDBytes bytes;
    std::memcpy(&bytes, raw.constData(), sizeof bytes);
    return bytes;
}

void setStatus(int* status, int code) {
    if (status)
        *status = code;
}

} // namespace

long CHostEditorExtensions::GetPrivateData(QVariant* out) {
    return out ? kAddOnNotImplemented : kAddOnFailed;
}

long CHostEditorExtensions::SetPrivateData(const QVariant* in) {
    return in ? kAddOnNotImplemented : kAddOnFailed;
}

long CHostEditorExtensions::GetAddOn(IGenericEditorPluginInterface_zel7a** out) {
    if (!out || !m_owner)
        return kAddOnFailed;
    *out = m_owner;
    return kAddOnOK;
}

CHostEditorAddOn::CHostEditorAddOn(const QUuid& classGuid, QList<HostEditorKind> kinds)
    : m_classGuid(classGuid), m_kinds(std::move(kinds)) {}

CHostEditorAddOn::~CHostEditorAddOn() = default;

long CHostEditorAddOn::QueryInterface(CFUUIDBytes interfaceID, void** out) {
    if (!out)
        return kAddOnNoInterface;
    if (interfaceID == kIUnknownInterfaceID || interfaceID == kEditorPluginInterfaceID) {
        AddRef();
        *out = static_cast<IGenericEditorPluginInterface_zel7a*>(this);
        return kAddOnOK;
    }
    *out = nullptr;
    return kAddOnNoInterface;
}

long CHostEditorAddOn::AddRef() {
    return ++m_refCount;
}

long CHostEditorAddOn::Release() {
    // The count is kept in a local because the member is gone after the delete.
    const long count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

long CHostEditorAddOn::Initialize(IMemAPI* memAPI, IClientServices* host) {
    m_memAPI = memAPI;
    m_services = host;
    return kAddOnOK;
}

const HostEditorKind* CHostEditorAddOn::kind(int index) const {
    for (const HostEditorKind& k : m_kinds) {
        // Flag bits are dropped before the comparison: 0x4001 & 0x3FFF is 1, so it finds the kind
        // with index 1.
        if (k.index == (index & kIndexMask))
            return &k;
    }
    return nullptr;
}

int CHostEditorAddOn::GetWindowCount(int* status) {
    setStatus(status, kAddOnOK);
    int count = 0;
    // The result is the highest index, not the number of kinds: indices 1, 2 and 5 give 5.
    for (const HostEditorKind& k : m_kinds)
        count = qMax(count, k.index);
    return count;
}

EditorWindowDescriptor* CHostEditorAddOn::GetWindowDescriptor(int index, int* status) {
    const HostEditorKind* k = kind(index);
    // Only the plain index gets a descriptor. For 0x4001 kind() finds index 1, which differs from
    // the index asked, so the call fails, while CreateWindow accepts the same value.
    if (!k || k->index != index) {
        setStatus(status, kAddOnStatusFailed);
        return nullptr;
    }
    // The record and its strings are allocated here and belong to the caller until it passes them
    // to FreeWindowDescriptor.
    auto* d = new EditorWindowDescriptor;
    d->classGuid = toBytes(m_classGuid);
    d->title = new QString(k->title);
    if (!k->menuPath.isEmpty())
        d->menuPath = new QString(k->menuPath);
    d->order = k->order;
    d->id = k->id;
    d->flags = k->flags;
    setStatus(status, kAddOnOK);
    return d;
}

long CHostEditorAddOn::FreeWindowDescriptor(EditorWindowDescriptor* descriptor) {
    if (!descriptor)
        return kAddOnFailed;
    delete descriptor->title;
    delete descriptor->shortcut;
    delete descriptor->menuPath;
    delete descriptor;
    return kAddOnOK;
}

QWidget* CHostEditorAddOn::CreateWindow(int index, int* status) {
    const HostEditorKind* k = kind(index);
    // An unknown index, a kind without a factory and a factory that returns null all end as a null
    // window with the failed status.
    QWidget* window = k && k->make ? k->make(this) : nullptr;
    setStatus(status, window ? kAddOnOK : kAddOnStatusFailed);
    return window;
}

IEditorExtensions_zel7a* CHostEditorAddOn::GetEditorExtensions(QWidget* window, int* status) {
    // The status is OK even when null is returned, so callers must test the pointer.
    setStatus(status, kAddOnOK);
    auto* extensions = dynamic_cast<IEditorExtensions_zel7a*>(window);
    IGenericEditorPluginInterface_zel7a* owner = nullptr;
    if (!extensions || extensions->GetAddOn(&owner) != kAddOnOK || owner != this)
        return nullptr;
    return extensions;
}

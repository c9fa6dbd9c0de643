/*
 * Implements the identity, the lifetime and the descriptor records that add-ons share. An object
 * starts with one reference, owned by whoever made it, and deletes itself when Release brings the
 * count to 0. With an outer object, QueryInterface, AddRef and Release all go to that object, and
 * the count here stays untouched. Descriptors are made by GetWindowDescriptor, filled by the
 * derived class through describeWindow, and must come back through FreeWindowDescriptor, which
 * also deletes the strings they own.
 */
#include "addons/common/CAddOnFrame.h"

#include "memapi/host/IClientServices.h"
#include "platform/corefoundation/CFPlugIn.h"
#include "platform/utilities/NS_Utilities.h"

#include <QKeySequence>
#include <QWidget>
#include <cstring>
#include <new>

void addOnTrace(const char*, ...) {}

CFUUIDBytes guidToCFUUIDBytes(const X_GUID_zel7a& guid) {
    return guid.toCFUUIDBytes();
}

namespace {

CFUUIDRef constantUUID(const CFUUIDBytes& b) {
    return CFUUIDGetConstantUUIDWithBytes(nullptr, b.byte0, b.byte1, b.byte2, b.byte3, b.byte4, b.byte5,
                                          b.byte6, b.byte7, b.byte8, b.byte9, b.byte10, b.byte11, b.byte12,
                                          b.byte13, b.byte14, b.byte15);
}

} // namespace

CAddOnFrame::CAddOnFrame(const char* className, CAddOnImages* images, IUnknown* outer, CFUUIDBytes factoryID,
                         bool registerFactory)
    : m_outer(outer), m_className(className), m_images(images) {
    CFUUIDRef created = CFUUIDCreateFromUUIDBytes(nullptr, factoryID);
    if (registerFactory && created) {
        // This reference belongs to the object and lasts until Release; the one from the create
        // call is given back below in either case.
        m_factoryID = CFRetain(created);
        CFPlugInAddInstanceForFactory(static_cast<CFUUIDRef>(m_factoryID));
    }
    if (created)
        CFRelease(created);
    addOnTrace("%s::%s() Constructor called - useCount: %ld", m_className, m_className, m_useCount);
}

CAddOnFrame::~CAddOnFrame() = default;

long CAddOnFrame::QueryInterface(CFUUIDBytes interfaceID, void** out) {
    if (m_outer)
        return m_outer->QueryInterface(interfaceID, out);
    if (!out)
        return kAddOnNoInterface;
    CFUUIDRef asked = CFUUIDCreateFromUUIDBytes(nullptr, interfaceID);
    // Both identifiers lead to the same interface pointer.
    const bool known = asked && (CFEqual(asked, constantUUID(kIUnknownInterfaceID)) ||
                                 CFEqual(asked, constantUUID(kEditorPluginInterfaceID)));
    if (asked)
        CFRelease(asked);
    if (!known) {
        *out = nullptr;
        return kAddOnNoInterface;
    }
    // The caller gets a reference of its own and has to Release it.
    AddRef();
    *out = static_cast<IGenericEditorPluginInterface_zel7a*>(this);
    return kAddOnOK;
}

long CAddOnFrame::AddRef() {
    if (m_outer)
        return m_outer->AddRef();
    // InterlockedExchangeAdd answers the value before the addition, so 1 is added again to get the
    // new count: from 1 the call yields 1 and now is 2.
    const long now = InterlockedExchangeAdd(&m_useCount, 1) + 1;
    addOnTrace("%s:: AddRef() yields:%ld", m_className, now);
    return now;
}

long CAddOnFrame::Release() {
    if (m_outer)
        return m_outer->Release();
    const long now = InterlockedExchangeAdd(&m_useCount, -1) - 1;
    addOnTrace("%s::Release() yields:%ld", m_className, now);
    if (now == 0) {
        // Copied before the delete, since m_factoryID is gone with the object. The factory's
        // instance count drops only after the destructor has run.
        const void* factory = m_factoryID;
        delete this;
        if (factory) {
            CFPlugInRemoveInstanceForFactory(static_cast<CFUUIDRef>(factory));
            CFRelease(factory);
        }
    }
    return now;
}

long CAddOnFrame::Initialize(IMemAPI*, IClientServices*) {
    if (m_images)
        m_images->ensureRegistered();
    return kAddOnOK;
}

EditorWindowDescriptor* CAddOnFrame::GetWindowDescriptor(int index, int* status) {
    EditorWindowDescriptor* record = nullptr;
    // Checked here so that describeWindow sees valid indexes only. An index out of range and a
    // failed allocation both end in a null record and the failed status.
    if (index >= 1 && index <= GetWindowCount(nullptr))
        record = new (std::nothrow) EditorWindowDescriptor;
    if (record)
        describeWindow(index, *record);
    if (status)
        *status = record ? kAddOnOK : kAddOnStatusFailed;
    return record;
}

long CAddOnFrame::FreeWindowDescriptor(EditorWindowDescriptor* descriptor) {
    if (!descriptor)
        return kAddOnFailed;
    delete descriptor->title;
    descriptor->title = nullptr;
    delete descriptor->shortcut;
    descriptor->shortcut = nullptr;
    delete descriptor->menuPath;
    descriptor->menuPath = nullptr;
    delete descriptor;
    return kAddOnOK;
}

namespace NSAddOnFrame {

void setTitle(EditorWindowDescriptor& record, const QString& title) {
    // The record owns its string, so an earlier one is deleted before it is replaced; a second
    // call does not leak.
    delete record.title;
    record.title = new QString(title);
}

void setMenuPath(EditorWindowDescriptor& record, const QString& menuPath) {
    delete record.menuPath;
    record.menuPath = new QString(menuPath);
}

void setShortcut(EditorWindowDescriptor& record, const QKeySequence& shortcut) {
    delete record.shortcut;
    record.shortcut = new QKeySequence(shortcut);
}

void setTag(EditorWindowDescriptor& record, const char* tag) {
    // Clearing the whole field and copying one character less than its size keeps a zero at the
    // end, however long the tag is.
    std::memset(record.tag, 0, sizeof record.tag);
    if (tag)
        std::strncpy(record.tag, tag, sizeof record.tag - 1);
}

long answerAddOn(IGenericEditorPluginInterface_zel7a* owner, IGenericEditorPluginInterface_zel7a** out) {
    if (!out)
        return kAddOnFailed;
    *out = owner;
    return owner ? kAddOnOK : kAddOnFailed;
}

QWidget* dialogParent(IClientServices* host) {
    QObject* mainWindow = nullptr;
    // The parent is taken from the main window object, not the object itself; if that parent is no
    // widget, the cast gives null.
    if (host && host->GetMainWindow(&mainWindow) == 0 && mainWindow)
        return qobject_cast<QWidget*>(mainWindow->parent());
    return nullptr;
}

} // namespace NSAddOnFrame

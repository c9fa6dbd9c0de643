// Named addresses, forced refreshes, the window-control registry and opening
// editor windows through the host.

#include "console/link/OrlanIMemAPI.h"

#include "console/link/OrlanNameLookup.h"
#include "console/link/OrlanIMemAPIQObject.h"
#include "memapi/MemAPIRef.h"
#include "memapi/TMemProxy_zel7a.h"
#include "memapi/TParamInfo.h"
#include "memapi/host/IClientServices.h"
#include "platform/hostserver/CAppServer_zel7a.h"
#include "platform/utilities/NS_Utilities.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMutexLocker>
#include <QPointer>
#include <QWidget>
#include <cstring>

// The list must arrive with a null array or one made by new[], because the old array is freed
// before the name is parsed. A failed parse therefore leaves the list empty instead of keeping its
// former addresses. The new array stays with the list until the next call on it, or its holder,
// frees it.
long OrlanIMemAPI::MAPI_resolveNamedAddress(TAddressList* list, const QString& name) {
    if (!list)
        return kMAPI_Failed;
    delete[] list->addresses;
    list->addresses = nullptr;
    list->count = 0;
    const TNamedAddressCache::Parsed parsed = m_namedAddresses.parse(name, MemAPINameLookup(*this));
    if (parsed->error != TNamedAddressError::None)
        return kMAPI_Failed;
    // A name that parses to no ranges is a success with a null array and count 0.
    if (parsed->ranges.empty())
        return kMAPI_OK;
    list->addresses = new TSingleAddress[parsed->ranges.size()];
    std::copy(parsed->ranges.begin(), parsed->ranges.end(), list->addresses);
    list->count = quint32(parsed->ranges.size());
    return kMAPI_OK;
}

long OrlanIMemAPI::MAPI_resolveAddressTable(TAddressTableRow* table) {
    if (!table)
        return kMAPI_Failed;
    // Stops at a null name or at the first row whose element is not -1, so a table resolved before
    // is left at once. An unknown name gets 0 and 0, which also ends its -1 state.
    for (TAddressTableRow* row = table; row->name && row->element == -1; ++row) {
        int globalModule = 0;
        int number = 0;
        if (!lookupModuleAndElement(row->name, &globalModule, &number))
            globalModule = number = 0;
        row->element = qint16(globalModule);
        row->parameter = qint16(number);
    }
    return kMAPI_OK;
}

void OrlanIMemAPI::refreshTree(QObject* root) {
    if (!root)
        return;
    const QObjectList children = root->children();
    for (QObject* child : children)
        refreshTree(child);
    // Reached after the children, so the deepest proxies refresh first; other objects are only
    // walked through.
    if (auto* proxy = dynamic_cast<TMemProxy_zel7a*>(root)) {
        TMemSilentHelper_zel7a silent(proxy->m_silent, kProcessRefresh);
        proxy->process(nullptr, kProcessRefresh, kProcessKeyBind);
    }
}

long OrlanIMemAPI::MAPI_forceRecursiveUpdate(QWidget* root) {
    // One refresh at a time: a request made while one waits is dropped, as
    // the waiting one reads memory when it runs.
    if (InterlockedExchangeAdd(&m_pendingForcedUpdate, 1) > 0)
        return kMAPI_OK;
    // Turns null if the widget is destroyed before the posted call runs. The separate flag keeps
    // that case, which refreshes nothing, apart from a null root, which asks for the whole
    // workspace.
    QPointer<QWidget> target(root);
    const bool whole = root == nullptr;
    post([this, target, whole] {
        InterlockedExchangeAdd(&m_pendingForcedUpdate, -InterlockedExchangeAdd(&m_pendingForcedUpdate, 0));
        QMutexLocker lock(m_mutex);
        if (!whole) {
            refreshTree(target.data());
            return;
        }
        refreshWorkspace();
    });
    return kMAPI_OK;
}

void OrlanIMemAPI::refreshWorkspace() {
    // GUI thread only, without the memory mutex: each control reads memory
    // under its own lock, and a thread that holds the mutex may be waiting
    // for this one.
    if (QMdiArea* workspace = m_workspace.data()) {
        const QList<QMdiSubWindow*> windows = workspace->subWindowList();
        for (QMdiSubWindow* window : windows)
            refreshTree(window);
    }
}

long OrlanIMemAPI::MAPI_registerWindowControl(const char* name, const QUuid& editor, int index) {
    if (!name || std::strlen(name) != 8)
        return kMAPI_Failed;
    QMutexLocker lock(m_mutex);
    m_windowControls.insert(QString::fromLatin1(name), TWindowControl{editor, index});
    return kMAPI_OK;
}

void OrlanIMemAPI::openEditorWindow(const CFUUIDBytes& classId, int index) {
    IClientServices* services = MAPI_cs();
    QMdiArea* workspace = m_workspace.data();
    if (!NS_Utilities::mainThreadRunning() || QApplication::activeModalWidget() || !services || index <= 0 ||
        !workspace)
        return;
    if (m_appServer)
        m_appServer->PrepareForBusyAction();
    // Index 16384 and above toggles: the window is opened with a last argument of 0 and shown
    // below.
    const bool toggle = index > 16383;
    // Read before OpenEditor, which may change the active window.
    QMdiSubWindow* activeHolder = workspace->activeSubWindow();
    QWidget* active = activeHolder && activeHolder->isVisible() ? activeHolder->widget() : nullptr;
    QWidget* opened = nullptr;
    services->OpenEditor(&classId, index, &opened, 0, toggle ? 0 : 1);
    // Only a request for the window that was already active goes on to close it. A null result
    // never gets past here, since active is then either null or different.
    if (!active || opened != active) {
        NS_Utilities::cancelPopupWidgets();
        if (toggle && opened)
            opened->show();
        return;
    }
    if (NS_Utilities::cancelPopupWidgets() && !QApplication::activeModalWidget())
        services->CloseEditorWindow(opened);
}

/*
 * Supplies the one window of an insert patch add-on and links its library key to the library
 * manager. Initialize keeps the host services that CreateWindow passes on, so it has to run first;
 * the concrete window comes from the subclass through makeWindow.
 */
#include "addons/common/InsertPatchAddOn.h"

#include "addons/common/LibHelper.h"

#include <QObject>

namespace NSInsertPatch {

CInsertPatchAddOn::CInsertPatchAddOn(const char* className, CAddOnImages* images, const TAddOnEntry& entry,
                                     IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory)
    : CAddOnFrame(className, images, outer, factoryID, registerFactory), m_entry(entry) {}

long CInsertPatchAddOn::Initialize(IMemAPI* memAPI, IClientServices* host) {
    m_host = host;
    return CAddOnFrame::Initialize(memAPI, host);
}

long CInsertPatchAddOn::HookHostMenus(int) {
    return kAddOnOK;
}

int CInsertPatchAddOn::GetWindowCount(int* status) {
    if (status)
        *status = kAddOnOK;
    return 1;
}

void CInsertPatchAddOn::describeWindow(int, EditorWindowDescriptor& record) {
    record.classGuid = guidToCFUUIDBytes(m_entry.classGuid);
    NSAddOnFrame::setTitle(record, QString::fromLatin1(m_entry.title));
    // No menu path; flag bit 0 cleared: every use opens another window.
    record.flags = quint16(record.flags & ~0x1);
}

// Only number 1 is valid, matching the count answered by GetWindowCount.
QWidget* CInsertPatchAddOn::CreateWindow(int index, int* status) {
    if (index != 1) {
        if (status)
            *status = kAddOnStatusFailed;
        return nullptr;
    }
    if (status)
        *status = kAddOnOK;
    CInsertPatchWindow* window = makeWindow(NSAddOnFrame::kDestructiveClose);
    // The key is found by its object name, so this text must stay equal to the name the window's
    // form sets.
    NSLibraryCommon::libHelper::create(
        window, m_host, window->findChild<QObject*>(QStringLiteral("libraryButton")), m_entry.libraryPage);
    return window;
}

} // namespace NSInsertPatch

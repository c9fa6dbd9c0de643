/*
 * Offers the patch list to the host as a single kind of window and ties each opened window to a
 * memory API. CreateWindow makes a PatchListIEditorExtensions whose rows stay unbound until the
 * host calls SetMemAPI. That call connects the names, the pop-up confirmations and the pair mode
 * notifier, then lets postInitialize finish the rows. The binding happens once per window, so the
 * first API given stays with it.
 */
#include "addons/patchList/PatchListAddOn.h"

#include "addons/common/PatchConfirmations.h"
#include "addons/common/PatchHelpers.h"
#include "addons/common/WindowFlags.h"
#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/IMemAPI.h"
#include "widgets/controls/CNameEditor_zel7a.h"
#include "widgets/controls/CPopup_zel7a.h"

#include <QDebug>

ZEL7A_ADDON_IMAGES(s_patchListImages, patchlist_addon)

namespace NSPatchList {

const X_GUID_zel7a patchListAddOnGuid(0x79454F45, 0x1FE1, 0x41D1, 0x9E, 0xF6, 0x36, 0x84, 0xD7, 0xFB, 0x48,
                                      0xCA);

// ---- the add-on

PatchListAddOn::PatchListAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory)
    : CAddOnFrame("PatchListAddOn", &s_patchListImages, outer, factoryID, registerFactory) {}

long PatchListAddOn::HookHostMenus(int) {
    return kAddOnOK;
}

int PatchListAddOn::GetWindowCount(int* status) {
    if (status)
        *status = kAddOnOK;
    return 1;
}

void PatchListAddOn::describeWindow(int, EditorWindowDescriptor& record) {
    record.classGuid = guidToCFUUIDBytes(patchListAddOnGuid);
    NSAddOnFrame::setTitle(record, QStringLiteral("PatchList Editor"));
    // No menu path: the host lists it among its other windows. Every use
    // opens another list.
    record.flags = quint16(record.flags & ~0x1);
}

// Window indexes count from 1: with a window count of 1 the only valid index is 1, and 0 or 2
// gives null with kAddOnStatusFailed.
QWidget* PatchListAddOn::CreateWindow(int index, int* status) {
    if (index != 1) {
        if (status)
            *status = kAddOnStatusFailed;
        return nullptr;
    }
    if (status)
        *status = kAddOnOK;
    return new PatchListIEditorExtensions(this, nullptr, nullptr, NSAddOnFrame::kDestructiveClose);
}

IEditorExtensions_zel7a* PatchListAddOn::GetEditorExtensions(QWidget* window, int* status) {
    return NSAddOnFrame::extensionsOf<PatchListIEditorExtensions>(window, status);
}

// ---- the window

PatchListIEditorExtensions::PatchListIEditorExtensions(PatchListAddOn* addOn, QWidget* parent,
                                                       const char* name, int flags)
    : PatchList(parent, name), m_addOn(addOn) {
    // PatchList is constructed without window flags, so they are applied here, once the widget
    // exists.
    NSAddOnFrame::applyWindowFlags(this, flags);
}

long PatchListIEditorExtensions::GetPrivateData(QVariant*) {
    return kAddOnOK;
}

long PatchListIEditorExtensions::SetPrivateData(const QVariant*) {
    return kAddOnOK;
}

long PatchListIEditorExtensions::GetAddOn(IGenericEditorPluginInterface_zel7a** out) {
    return NSAddOnFrame::answerAddOn(m_addOn, out);
}

long PatchListIEditorExtensions::SetMemAPI(IMemAPI* api) {
    // Until the first API arrives m_memAPI is null, so an early null call matches here and returns
    // without the warning.
    if (api == m_memAPI)
        return kAddOnOK;
    if (m_memAPI || !api) {
        // The rows, hooks and observers are bound once; binding them again
        // would double them.
        qWarning("PatchList: a second or null memory API is ignored");
        return kAddOnOK;
    }
    // Must be set before postInitialize runs: PatchList sees the API only through memAPI(), which
    // returns this member.
    m_memAPI = api;
    for (int p = 0; p < inputRows.size(); ++p) {
        QWidget* frame = inputRows[p];
        if (!frame)
            continue;
        // The list index p is the channel code. A null frame is skipped but still uses up its
        // index, so later rows keep their codes.
        if (auto* editor = frame->findChild<CNameEditor_zel7a*>())
            NSPatchCommon::connectChannelName(editor, p, api);
        if (auto* popup = frame->findChild<CPopup_zel7a*>())
            popup->setUserConfirmAction(new NSPatchCommon::InPatchIConfirmUserAction(api, this, popup));
    }
    for (int p = 0; p < outputRows.size(); ++p) {
        QWidget* frame = outputRows[p];
        auto* editor = frame ? frame->findChild<CNameEditor_zel7a*>() : nullptr;
        if (!editor)
            continue;
        // Output rows follow the 64 inputs: p = 35 gives row 99, the last whose name is connected,
        // and p = 36 gives row 100, which is read-only.
        const int row = 64 + p;
        if (row > 99)
            editor->setReadOnly(true);
        else
            NSPatchCommon::connectChannelName(editor, row, api);
    }
    // SLOT() looks the inherited slot up by name at run time, so renaming handle_VerticalChange
    // would still compile here but break the connection.
    CSimpleNotifier_zel7a::Create(*api, this, QStringLiteral("00kSetupPairMode/kPairMode"), 0,
                                  SLOT(handle_VerticalChange(int)));
    api->MAPI_bindChildProxies(this, 0);
    postInitialize();
    return kAddOnOK;
}

} // namespace NSPatchList

ZEL7A_ADDON_FACTORY(NSPatchList::PatchListAddOn)

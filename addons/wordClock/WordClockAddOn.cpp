/*
 * Offers the word clock window to the host as an add-on with a single window. The host asks for
 * the count and description, has CreateWindow make the window, fetches its extensions and hands
 * them the memory API through SetMemAPI. Only that last step fills the window with panels and live
 * values; until then it shows just its static widgets.
 */
#include "addons/wordClock/WordClockAddOn.h"

#include "addons/common/WindowFlags.h"
#include "memapi/IMemAPI.h"

ZEL7A_ADDON_IMAGES(s_wordClockImages, wordClock_addon)

namespace {

X_GUID_zel7a initWordClockAddOnGuid() {
    return X_GUID_zel7a(0x088FF0E8, 0x443B, 0x418F, 0x92, 0x8D, 0xBD, 0x23, 0xCB, 0xCA, 0x71, 0x3A);
}

} // namespace

const X_GUID_zel7a wordClockAddOnGuid = initWordClockAddOnGuid();

WordClockAddOn::WordClockAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory)
    : CAddOnFrame("WordClockAddOn", &s_wordClockImages, outer, factoryID, registerFactory) {}

int WordClockAddOn::GetWindowCount(int* status) {
    if (status)
        *status = kAddOnOK;
    return 1;
}

// The index is ignored because there is one window to describe. The record carries the same class
// GUID that the header declares.
void WordClockAddOn::describeWindow(int, EditorWindowDescriptor& record) {
    record.classGuid = guidToCFUUIDBytes(wordClockAddOnGuid);
    NSAddOnFrame::setTitle(record, QStringLiteral("WordClock"));
    NSAddOnFrame::setMenuPath(record, QStringLiteral("&Windows[/]System[/]Word Clock"));
    record.order = 300;
    record.id = 1401;
}

QWidget* WordClockAddOn::CreateWindow(int index, int* status) {
    // Window indexes start at 1, so with a count of 1 even index 0 is refused, with a null window
    // and a failed status.
    if (index != 1) {
        if (status)
            *status = kAddOnStatusFailed;
        return nullptr;
    }
    auto* window = new WordClockIEditorExtensions(this, nullptr, nullptr, {});
    NSAddOnFrame::applyWindowFlags(window, NSAddOnFrame::kDestructiveClose);
    if (status)
        *status = kAddOnOK;
    return window;
}

IEditorExtensions_zel7a* WordClockAddOn::GetEditorExtensions(QWidget* window, int* status) {
    IEditorExtensions_zel7a* extensions =
        NSAddOnFrame::extensionsOf<WordClockIEditorExtensions>(window, status);
    if (!extensions && status)
        *status = kAddOnStatusFailed;
    return extensions;
}

WordClockIEditorExtensions::WordClockIEditorExtensions(WordClockAddOn* owner, QWidget* parent,
                                                       const char* name, Qt::WindowFlags flags)
    : WordClock(parent, name, flags), m_owner(owner) {}

long WordClockIEditorExtensions::GetPrivateData(QVariant*) {
    return kAddOnFailed;
}

long WordClockIEditorExtensions::SetPrivateData(const QVariant*) {
    return kAddOnFailed;
}

long WordClockIEditorExtensions::SetMemAPI(IMemAPI* memAPI) {
    // The window is bound once: the same memory API again, a null one or a
    // second one change nothing (binding again would double every notifier).
    if (!memAPI || m_memAPI)
        return kAddOnOK;
    // Must be stored before postInitialize, which fetches the API through memAPI() and would
    // return early on null.
    m_memAPI = memAPI;
    // At this point the constructor's widgets exist but the four slot panels do not;
    // postInitialize makes those and passes each the API in bindToSlot.
    m_memAPI->MAPI_bindChildProxies(this, 0);
    postInitialize();
    return kAddOnOK;
}

long WordClockIEditorExtensions::RunModal() {
    return kAddOnNotImplemented;
}

long WordClockIEditorExtensions::GetAddOn(IGenericEditorPluginInterface_zel7a** out) {
    return NSAddOnFrame::answerAddOn(m_owner, out);
}

ZEL7A_ADDON_FACTORY(WordClockAddOn)

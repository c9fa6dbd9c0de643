/*
 * Answers the host's requests for windows by number and ties each window made to the memory API.
 * Initialize keeps the memory API, and CreateWindow refuses to work until it has one. CreateWindow
 * picks the window class by number and sets the window up; the host then hands the window its
 * memory API through SetMemAPI, where the shared attachMemAPI binds and connects it. From then on
 * library changes reach the handle_libAttrChanged slots, which refresh file state where needed and
 * repaint.
 */
#include "addons/libtemplate/LibTemplateAddOn.h"

#include "addons/common/WindowFlags.h"
#include "addons/libtemplate/LibTemplateImages.h"
#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/IMemAPI.h"

#include <functional>

namespace {

X_GUID_zel7a initLibTemplateAddOnGuid() {
    return X_GUID_zel7a(0x8FF5A98A, 0x6E8D, 0x4BBD, 0xB9, 0x19, 0xCE, 0xF6, 0xDB, 0x36, 0x25, 0x35);
}

// Windows 1 to 13 are described and made: 1 the scene list, 2 to 12 the library list windows
// of kinds 1 to 11, 13 the time-code event list.
constexpr int kDescribedWindows = 13;
// A window's kind is its number less one throughout: window 1 goes with library 0, window 7 with
// kind 6 (the output EQ library) and window 13 with kind 12.
constexpr int kSceneWindow = 1;
constexpr int kEventWindow = 13;
constexpr int kEventListKind = 12;
constexpr int kLibraryProtectLinkPref = 14;
constexpr int kOutputEQLibrary = 6;
constexpr int kSceneLibrary = 0;

// What the window classes do alike as the host hands them the memory API: once per memory API,
// bind the window's widgets, finish its set-up, follow the library changes and (library and
// scene windows) the library-protect link preference.
long attachMemAPI(QWidget* window, IMemAPI*& held, IMemAPI* memAPI, const std::function<void()>& finishSetup,
                  bool followProtectLink) {
    // Handing over the same memory API again must change nothing, since a second pass would
    // connect the slots twice. A first call with null also ends here, as the held pointer starts
    // null.
    if (memAPI == held)
        return kAddOnOK;
    // held refers to the window's own m_memAPI, so it is set before finishSetup and the
    // connections, which may lead to code that reads it.
    held = memAPI;
    if (!memAPI)
        return kAddOnOK;
    memAPI->MAPI_bindChildProxies(window, 0);
    if (finishSetup)
        finishSetup();
    // The slot is named by text, so each window class passed in must declare
    // handle_libAttrChanged(int, int, int) as a slot; the compiler does not check it.
    memAPI->MAPI_signalSlot(SIGNAL(libAttrChanged(int, int, int)), window,
                            SLOT(handle_libAttrChanged(int, int, int)), true);
    if (followProtectLink)
        CSimpleNotifier_zel7a::Create(*memAPI, window, QStringLiteral("0EkSetupPreference/kPreference"),
                                      kLibraryProtectLinkPref, SLOT(handle_updateProtectMark(int)));
    return kAddOnOK;
}

} // namespace

const X_GUID_zel7a libTemplateAddOnGuid = initLibTemplateAddOnGuid();

// ---- the add-on

LibTemplateAddOn::LibTemplateAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory)
    : CAddOnFrame("LibTemplateAddOn", &libTemplateImages(), outer, factoryID, registerFactory) {}

long LibTemplateAddOn::Initialize(IMemAPI* memAPI, IClientServices* host) {
    CAddOnFrame::Initialize(memAPI, host);
    m_memAPI = memAPI;
    return kAddOnOK;
}

long LibTemplateAddOn::HookHostMenus(int) {
    return kAddOnOK;
}

int LibTemplateAddOn::GetWindowCount(int* status) {
    if (status)
        *status = kAddOnOK;
    return 1;
}

EditorWindowDescriptor* LibTemplateAddOn::GetWindowDescriptor(int index, int* status) {
    EditorWindowDescriptor* record = nullptr;
    if (index >= 1 && index <= kDescribedWindows)
        record = new (std::nothrow) EditorWindowDescriptor;
    // An index out of range and a failed allocation both leave the record null and are reported by
    // the same failed status. The add-on keeps no pointer to the record it returns.
    if (record)
        describeWindow(index, *record);
    if (status)
        *status = record ? kAddOnOK : kAddOnStatusFailed;
    return record;
}

EditorWindowDescriptor* LibTemplateAddOn::GetPlainWindowDescriptor(int index, int* status) {
    return GetWindowDescriptor(index, status);
}

void LibTemplateAddOn::describeWindow(int, EditorWindowDescriptor& record) {
    // No title, shortcut or menu path: the host makes no menu entry.
    record.classGuid = guidToCFUUIDBytes(libTemplateAddOnGuid);
    record.flags = 0;
}

QWidget* LibTemplateAddOn::CreateWindow(int index, int* status) {
    // Fails before anything is built when Initialize has not yet supplied a memory API. The status
    // pointer is optional on both the failing and the successful path.
    if (!m_memAPI || index < 1 || index > kDescribedWindows) {
        if (status)
            *status = kAddOnStatusFailed;
        return nullptr;
    }
    QWidget* made = nullptr;
    if (index == kSceneWindow) {
        auto* window =
            new LibTemplateExtensionsScene(this, nullptr, "SceneWindow", NSAddOnFrame::kDestructiveClose);
        window->goSetupWindow(m_memAPI, 0, QLatin1String(NSSceneSetup::kFixedTitles),
                              QLatin1String(NSSceneSetup::kScrollingTitles),
                              QLatin1String(NSSceneSetup::kFixedSizes),
                              QLatin1String(NSSceneSetup::kScrollingSizes), false, true);
        made = window;
    } else if (index == kEventWindow) {
        auto* window =
            new EventTemplateExtensions(this, nullptr, "Event list window", NSAddOnFrame::kDestructiveClose);
        window->goSetupWindow(m_memAPI, kEventListKind);
        made = window;
    } else {
        auto* window =
            new LibTemplateExtensions(this, nullptr, "Library list window", NSAddOnFrame::kDestructiveClose);
        // Titles and sizes are parallel lists parted by semicolons: four columns, the last two
        // with a blank title, and four widths.
        window->goSetupWindow(m_memAPI, unsigned(index - 1), QStringLiteral("No.;TITLE; ; "),
                              QStringLiteral("35.3;115.0;36.0;110.0"), true, false);
        made = window;
    }
    if (status)
        *status = kAddOnOK;
    return made;
}

// Tries the three window classes in turn, because the interface is a second base beside the form
// and the widget pointer alone does not give it. Any other widget, or null, yields null and the
// failed status.
IEditorExtensions_zel7a* LibTemplateAddOn::GetEditorExtensions(QWidget* window, int* status) {
    IEditorExtensions_zel7a* own = nullptr;
    if (auto* w = dynamic_cast<LibTemplateExtensions*>(window))
        own = w;
    else if (auto* w = dynamic_cast<LibTemplateExtensionsScene*>(window))
        own = w;
    else if (auto* w = dynamic_cast<EventTemplateExtensions*>(window))
        own = w;
    if (status)
        *status = own ? kAddOnOK : kAddOnStatusFailed;
    return own;
}

long LibTemplateAddOn::SetWindowUnit(QWidget*, int) {
    return kAddOnNotImplemented;
}

// ---- the windows

template <class Form> long TLibTemplateListWindow<Form>::SetMemAPI(IMemAPI* memAPI) {
    // finishSetup goes in as a callback so that it runs after the widgets are bound and before
    // library changes are followed. The members are reached through this because they belong to a
    // base that depends on Form.
    return attachMemAPI(
        this, this->m_memAPI, memAPI, [this] { this->finishSetup(); }, true);
}

// The body of SetMemAPI stands in this source file, so it is instantiated here for both forms; a
// list window over another form needs its own line.
template class TLibTemplateListWindow<CLibTemplate>;
template class TLibTemplateListWindow<CLibTemplateScene>;

void LibTemplateExtensions::handle_libAttrChanged(int library, int, int event) {
    // A reset matters only for the library this window shows: its file follows the memory API
    // afresh, and a Store or Recall key still held down loses its target.
    if (event == kLibAttrFilesReset && library == libraryKind()) {
        libraryFile().followMemAPI();
        dropHeldKey();
    }
    // Checked whatever kind this window shows. The flag is reduced to 0 or 1 for the mode holder,
    // and a window without one skips the step.
    if (library == kOutputEQLibrary && m_memAPI) {
        IMemAPIxtnd* x = m_memAPI->MAPI_extension(nullptr);
        if (x && modeHolder())
            modeHolder()->setValue(x->MAPI_outEQLibraryFlag() != 0 ? 1 : 0);
    }
    // Reached for changes of every library, not just the window's own; the form merges a burst of
    // them into one repaint.
    countLibraryChange();
}

void LibTemplateExtensionsScene::handle_libAttrChanged(int library, int, int event) {
    // The scene window shows two files, so both must follow the memory API again before the next
    // repaint reads them.
    if (event == kLibAttrFilesReset && library == kSceneLibrary) {
        mainFile().followMemAPI();
        companionFile().followMemAPI();
        dropHeldKey();
    }
    countLibraryChange();
}

long EventTemplateExtensions::SetMemAPI(IMemAPI* memAPI) {
    return attachMemAPI(this, m_memAPI, memAPI, nullptr, false);
}

void EventTemplateExtensions::handle_libAttrChanged(int, int, int) {
    // The arguments are ignored, so a change in any library repaints the list. Qt merges repeated
    // update calls that arrive before the next paint.
    cListEvent->viewport()->update();
}

ZEL7A_ADDON_FACTORY(LibTemplateAddOn)

#include "addons/library/LibraryAddOn.h"

#include "addons/common/WindowFlags.h"
#include "memapi/IMemAPI.h"
#include "memapi/host/IClientServices.h"
#include "platform/hostserver/CAppServer_zel7a.h"
#include "platform/utilities/NS_Utilities.h"
#include "widgets/controls/CKNTabWidget_zel7a.h"

#include <QKeySequence>
#include <QVariant>

// The manager shows no picture of its own: the collection is registered empty.
ZEL7A_ADDON_IMAGES(s_libraryImages, library_addon)

namespace NSLibraryManager {

namespace {

X_GUID_zel7a initLibraryAddOnGuid() {
    return X_GUID_zel7a(0x2180E9EA, 0x0D61, 0x4604, 0xBE, 0x33, 0x6F, 0xCC, 0x71, 0xE6, 0xF5, 0x21);
}

// The menu entries, index 1 to 11, in tab order.
constexpr const char* kEntryNames[kTabCount] = {
    "Input CH Library", "Output CH Library", "Gate Library",        "Comp Library",
    "Input EQ Library", "Output EQ Library", "Input Patch Library", "Output Patch Library",
    "Effect Library",   "GEQ Library",       "HA Library",
};
constexpr int kEntryBase = 400;

// The tab selection SetWindowUnit posts.
void tabCallback(QObject* receiver, long tab) {
    if (auto* window = dynamic_cast<CLibraryIEditorExtensions*>(receiver))
        window->selectTab(int(tab));
}

} // namespace

const X_GUID_zel7a libraryAddOnGuid = initLibraryAddOnGuid();

} // namespace NSLibraryManager

using namespace NSLibraryManager;

// ---- the add-on

CLibraryAddOn::CLibraryAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory)
    : TTabWindowAddOn("CLibraryAddOn", &s_libraryImages, kTabCount, outer, factoryID, registerFactory) {}

void CLibraryAddOn::describeWindow(int index, EditorWindowDescriptor& record) {
    record.classGuid = guidToCFUUIDBytes(libraryAddOnGuid);
    NSAddOnFrame::setTitle(record, QStringLiteral("Library"));
    if (index == 1)
        NSAddOnFrame::setShortcut(record, QKeySequence(QStringLiteral("Ctrl+4")));
    NSAddOnFrame::setMenuPath(record, QStringLiteral("&Windows[/]Library[/]") +
                                          QLatin1String(kEntryNames[index - 1]));
    record.order = 300;
    record.id = qint16(kEntryBase + index);
    record.flags = index == 1 ? kDescriptorSingleWindow | kDescriptorSeparatorAbove : kDescriptorSingleWindow;
    NSAddOnFrame::setTag(record, "LIBRARY_");
    record.unit = 1;
}

QWidget* CLibraryAddOn::makeWindow(int index) {
    auto* window = new CLibraryIEditorExtensions(this, nullptr, "Library Window",
                                                 NSAddOnFrame::kDestructiveClose, index - 1);
    // chosen: a window that no host call gives a tab shows the one it was made for.
    TMarshallEvent_zel7a::postTo(window, [](QObject* receiver) {
        if (auto* own = dynamic_cast<CLibraryIEditorExtensions*>(receiver))
            own->selectInitialTab();
    });
    return window;
}

long CLibraryAddOn::showEntry(CLibraryIEditorExtensions* own, int index) {
    // Always later, on the GUI thread; the event is dropped when the window is gone by then.
    if (!(new TMarshallEvent_zel7a(own, &tabCallback, long(index - 1)))->post())
        return kAddOnFailed;
    return kAddOnOK;
}

// ---- the window

CLibraryIEditorExtensions::CLibraryIEditorExtensions(CLibraryAddOn* addOn, QWidget* parent, const char* name,
                                                     int flags, int initialTab)
    : CLibrary(parent, name), m_addOn(addOn), m_initialTab(initialTab) {
    NSAddOnFrame::applyWindowFlags(this, flags);
}

CLibraryIEditorExtensions::~CLibraryIEditorExtensions() = default;

long CLibraryIEditorExtensions::GetPrivateData(QVariant* out) {
    if (!out)
        return kAddOnFailed;
    *out = QVariant(currentTab());
    return kAddOnOK;
}

long CLibraryIEditorExtensions::SetPrivateData(const QVariant* in) {
    if (!in)
        return kAddOnFailed;
    // The stored value goes to the tab widget as it stands: a tab it does not have becomes the
    // current tab with no page, and GetPrivateData gives it back.
    const int tab = int(in->toUInt());
    if (NS_Utilities::mainThreadRunning()) {
        emit tabChanged(tab);
        return kAddOnOK;
    }
    // Widgets change on the GUI thread only.
    TMarshallEvent_zel7a::postTo(this, [tab](QObject* receiver) {
        if (auto* own = dynamic_cast<CLibraryIEditorExtensions*>(receiver))
            emit own->tabChanged(tab);
    });
    return kAddOnOK;
}

long CLibraryIEditorExtensions::SetMemAPI(IMemAPI* memAPI) {
    if (memAPI == m_memAPI)
        return kAddOnOK;
    m_memAPI = memAPI;
    if (memAPI) {
        memAPI->MAPI_bindChildProxies(this, 0);
        postInitialize();
    }
    return kAddOnOK;
}

long CLibraryIEditorExtensions::RunModal() {
    return kAddOnNotImplemented;
}

long CLibraryIEditorExtensions::GetAddOn(IGenericEditorPluginInterface_zel7a** out) {
    return NSAddOnFrame::answerAddOn(m_addOn, out);
}

long CLibraryIEditorExtensions::openEditor(const CFUUIDBytes* classGuid, int windowIndex, QWidget** window) {
    if (window)
        *window = nullptr;
    if (!m_addOn || !m_addOn->host())
        return kAddOnFailed;
    return m_addOn->host()->OpenEditor(classGuid, windowIndex, window, 0, 0);
}

void CLibraryIEditorExtensions::selectTab(int tab) {
    const int t = tab >= 0 && tab < kTabCount ? tab : 0;
    slotTabChanged(t);
    libTab->changeTab(t);
}

void CLibraryIEditorExtensions::selectInitialTab() {
    if (currentTab() < 0 && libTab->tabId() < 0 && m_initialTab >= 0 && m_initialTab < kTabCount)
        selectTab(m_initialTab);
}

ZEL7A_ADDON_FACTORY(CLibraryAddOn)

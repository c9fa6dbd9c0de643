#include "addons/dcaMute/DcaMuteAddOn.h"

#include "addons/common/EmbeddedPages.h"
#include "addons/common/WindowFlags.h"
#include "memapi/host/IClientServices.h"
#include "platform/hostserver/CAppServer_zel7a.h"
#include "platform/utilities/NS_Utilities.h"
#include "widgets/controls/CKNTabWidget_zel7a.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QStackedWidget>
#include <QVariant>

// The collection names no picture: the pages' editors bring their own.
ZEL7A_ADDON_IMAGES(s_dcaMuteImages, dcaMute_addon)

namespace NSDcaMute {

namespace {

X_GUID_zel7a initDcaMuteAddOnGuid() {
    return X_GUID_zel7a(0x5CF11C6F, 0x513E, 0x4B18, 0xBA, 0xEF, 0x74, 0x3A, 0x90, 0xDE, 0x9D, 0xDB);
}

// The menu entries, index 1 and 2.
struct WindowRow {
    const char* name;
    const char* shortcut;
};
constexpr WindowRow kWindows[] = {
    {"DCA Group Assign", "Ctrl+Alt+1"},
    {"Mute Group Assign", nullptr},
};
constexpr int kWindowCount = int(std::size(kWindows));
constexpr int kEntryBase = 1100;

// The pages, in tab order: the editor class that fills each and its
// container.
struct PageRow {
    X_GUID_zel7a editor;
    const char* container;
};
const PageRow kPages[] = {
    {X_GUID_zel7a(0xA0C5F605, 0x06AE, 0x42A5, 0xBC, 0x95, 0x36, 0xF4, 0xEF, 0xB7, 0xD5, 0x63), "page1"},
    {X_GUID_zel7a(0xECBC421C, 0xA96B, 0x47A8, 0x86, 0x0F, 0xC6, 0xDB, 0x13, 0x31, 0x31, 0x40), "page2"},
};
// The editors' own window, as the host serves them.
constexpr int kEditorWindow = 1;

} // namespace

const X_GUID_zel7a dcaMuteAddOnGuid = initDcaMuteAddOnGuid();

// ---- the add-on

DcaMuteAddOn::DcaMuteAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory)
    : TTabWindowAddOn("DcaMuteAddOn", &s_dcaMuteImages, kWindowCount, outer, factoryID, registerFactory) {}

long DcaMuteAddOn::HookHostMenus(int) {
    return kAddOnOK;
}

void DcaMuteAddOn::describeWindow(int index, EditorWindowDescriptor& record) {
    const WindowRow& row = kWindows[index - 1];
    const QString name = QLatin1String(row.name);
    record.classGuid = guidToCFUUIDBytes(dcaMuteAddOnGuid);
    NSAddOnFrame::setTitle(record, QStringLiteral("DCA/Mute Group -%1").arg(name));
    if (row.shortcut)
        NSAddOnFrame::setShortcut(record, QKeySequence(QLatin1String(row.shortcut)));
    NSAddOnFrame::setMenuPath(record, QStringLiteral("&Windows[/]DCA/Mute Group[/]%2").arg(name));
    record.order = 300;
    record.id = qint16(kEntryBase + index);
    record.unit = 1;
    NSAddOnFrame::setTag(record, "DCA_MUTE");
}

QWidget* DcaMuteAddOn::makeWindow(int index) {
    auto* window = new DcaMuteIEditorExtensions(this, host(), nullptr, "DCAMuteGroupAssign",
                                                NSAddOnFrame::kDestructiveClose);
    window->showPage(index - 1);
    return window;
}

long DcaMuteAddOn::showEntry(DcaMuteIEditorExtensions* window, int index) {
    window->showPage(index - 1);
    return kAddOnOK;
}

// ---- the window

DcaMuteIEditorExtensions::DcaMuteIEditorExtensions(DcaMuteAddOn* addOn, IClientServices* host,
                                                   QWidget* parent, const char* name, int flags)
    : DCA_MUTE_Group_Assign(parent, name), m_addOn(addOn), m_host(host) {
    NSAddOnFrame::applyWindowFlags(this, flags);
    for (const PageRow& row : kPages) {
        auto page = std::make_unique<NSTabCommon::tabDialogInfo>();
        page->guid = row.editor;
        page->container = widgetStack1->findChild<QWidget*>(QLatin1String(row.container));
        m_pages.push_back(std::move(page));
    }
    connect(widgetStack1, &QStackedWidget::currentChanged, this, &DcaMuteIEditorExtensions::stackChanged);
}

DcaMuteIEditorExtensions::~DcaMuteIEditorExtensions() = default;

long DcaMuteIEditorExtensions::SetMemAPI(IMemAPI* memAPI) {
    if (memAPI != GetMemAPI())
        m_memAPI = memAPI;
    return kAddOnOK;
}

long DcaMuteIEditorExtensions::GetPrivateData(QVariant* out) {
    if (!out)
        return kAddOnFailed;
    *out = QVariant(int(cOrlanDcaMuteTabWidget->tabId()));
    return kAddOnOK;
}

long DcaMuteIEditorExtensions::SetPrivateData(const QVariant* in) {
    if (!in)
        return kAddOnFailed;
    bool isNumber = false;
    const int tab = in->toInt(&isNumber);
    if (!isNumber || tab < 0 || tab >= pageCount())
        return kAddOnFailed;
    // The restored tab has the last word over page requests made before it,
    // the one CreateWindow posted among them.
    m_outdatedRequests.store(m_requests.load());
    const auto show = [tab](QObject* receiver) {
        if (auto* window = dynamic_cast<DcaMuteIEditorExtensions*>(receiver))
            window->cOrlanDcaMuteTabWidget->changeTab(tab);
    };
    // Widgets change on the GUI thread only.
    if (NS_Utilities::mainThreadRunning())
        show(this);
    else
        TMarshallEvent_zel7a::postTo(this, show);
    // The tab may have been current already: its page is filled all the same.
    TMarshallEvent_zel7a::postTo(this, [tab](QObject* receiver) {
        if (auto* window = dynamic_cast<DcaMuteIEditorExtensions*>(receiver))
            window->fillPage(tab);
    });
    return kAddOnOK;
}

long DcaMuteIEditorExtensions::GetAddOn(IGenericEditorPluginInterface_zel7a** out) {
    return NSAddOnFrame::answerAddOn(m_addOn, out);
}

bool DcaMuteIEditorExtensions::pageCreated(int page) const {
    return page >= 0 && page < pageCount() && m_pages[size_t(page)]->editor;
}

int DcaMuteIEditorExtensions::currentPage() const {
    return cOrlanDcaMuteTabWidget->tabId();
}

void DcaMuteIEditorExtensions::showPage(int n) {
    if (n < 0 && NS_Utilities::mainThreadRunning()) {
        pageStep(~n);
        return;
    }
    auto* action = new DcaMute_ShowPageAction(this, ++m_requests);
    // It lives on the GUI thread, where it is used and deleted, whichever
    // thread asked.
    if (QCoreApplication* app = QCoreApplication::instance())
        action->moveToThread(app->thread());
    if (!(new TMarshallEvent_zel7a(action, &DcaMute_ShowPageAction::pageCallback, long(n < 0 ? ~n : n)))
             ->post())
        delete action;
}

void DcaMuteIEditorExtensions::stackChanged(int index) {
    if (index == m_raising)
        return;
    // The tab is there already: the page is only filled, later, so that a
    // page request made meanwhile keeps the last word on the tab.
    TMarshallEvent_zel7a::postTo(this, [index](QObject* receiver) {
        if (auto* window = dynamic_cast<DcaMuteIEditorExtensions*>(receiver))
            window->fillPage(index);
    });
}

void DcaMuteIEditorExtensions::pageStep(int page) {
    if (page < 0 || page >= pageCount())
        return;
    // Raised before it is filled: the editor is laid out, and its scroll bar decided, in a page
    // that shows, so that the window's next frame shows them.
    const int before = m_raising;
    m_raising = page;
    cOrlanDcaMuteTabWidget->changeTab(page);
    m_raising = before;
    fillPage(page);
}

void DcaMuteIEditorExtensions::fillPage(int page) {
    if (page < 0 || page >= pageCount())
        return;
    NSTabCommon::tabDialogInfo& info = *m_pages[size_t(page)];
    if (!info.editor && m_host && info.container)
        info.editor = NSTabCommon::fillPageThroughHost(info.container, info.guid, kEditorWindow, m_host);
}

// ---- the page request

DcaMute_ShowPageAction::DcaMute_ShowPageAction(DcaMuteIEditorExtensions* window, unsigned number)
    : m_window(window), m_number(number) {}

DcaMute_ShowPageAction::~DcaMute_ShowPageAction() = default;

void DcaMute_ShowPageAction::pageCallback(QObject* receiver, long n) {
    auto* action = qobject_cast<DcaMute_ShowPageAction*>(receiver);
    if (!action)
        return;
    if (n >= 0 && action->window() && !action->window()->outdated(action->number()))
        action->window()->showPage(~int(n));
    action->deleteLater();
}

} // namespace NSDcaMute

ZEL7A_ADDON_FACTORY(NSDcaMute::DcaMuteAddOn)

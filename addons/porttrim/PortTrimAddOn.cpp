/*
 * Puts the port trim dialog in the host's File menu and keeps its entry enabled only while the
 * memory API reports the needed online state. Initialize stores the API and the host, which the
 * menu hook and CreateWindow use later, so it must come first. The menu hook makes a watcher that
 * refreshes the entry each time the menu opens. A created dialog gets its API through SetMemAPI
 * and is then run by RunModal.
 */
#include "addons/porttrim/PortTrimAddOn.h"

#include "addons/common/WindowFlags.h"
#include "memapi/IMemAPI.h"
#include "memapi/host/IClientServices.h"
#include "platform/utilities/NS_Utilities.h"

#include <QAction>
#include <QMenu>

ZEL7A_ADDON_IMAGES(s_portTrimImages, porttrim_addon)

namespace {

X_GUID_zel7a initPortTrimAddOnGuid() {
    return X_GUID_zel7a(0xE50B20BE, 0x6ADC, 0x4DDB, 0xB5, 0x81, 0x9B, 0x7B, 0x09, 0xC6, 0x3B, 0x7F);
}

// The entry the watcher enables; it acts on nothing when the menu lacks it.
const char kEntryText[] = "Port Trim...";

} // namespace

// Set during static initialization, so static objects in other source files must not rely on it
// while they are being constructed.
const X_GUID_zel7a portTrimAddOnGuid = initPortTrimAddOnGuid();

PortTrimMenuHelper::PortTrimMenuHelper(IMemAPI* memAPI, QMenu* menu, IClientServices* host)
    : QObject(nullptr), m_memAPI(memAPI), m_menu(menu), m_host(host) {}

void PortTrimMenuHelper::PortTrimMenuActivated() {
    if (!m_menu || !m_memAPI)
        return;
    // Both low bits must be set: 3 or 7 enables the entry, while 1 or 2 alone disables it.
    const bool online = (m_memAPI->MAPI_online() & 3) == 3;
    // The text is compared exactly, so kEntryText has to stay equal to the last part of the menu
    // path in describeWindow.
    for (QAction* action : m_menu->actions())
        if (action->text() == QLatin1String(kEntryText))
            action->setEnabled(online);
}

PortTrimAddOn::PortTrimAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory)
    : CAddOnFrame("PortTrimAddOn", &s_portTrimImages, outer, factoryID, registerFactory) {}

PortTrimAddOn::~PortTrimAddOn() = default;

long PortTrimAddOn::Initialize(IMemAPI* memAPI, IClientServices* host) {
    CAddOnFrame::Initialize(memAPI, host);
    m_memAPI = memAPI;
    m_host = host;
    return kAddOnOK;
}

long PortTrimAddOn::HookHostMenus(int phase) {
    if (phase == 0) {
        // Dropping old watchers first keeps a repeated phase 0 from connecting the menu twice.
        m_watchers.clear();
        if (!NS_Utilities::mainThreadRunning())
            return kAddOnOK;
        QMenu* file = nullptr;
        if (m_host && m_host->FindMenu(QStringLiteral("&File"), &file) != 0)
            file = nullptr;
        if (file && m_memAPI) {
            auto watcher = std::make_unique<PortTrimMenuHelper>(m_memAPI, file, m_host);
            QObject::connect(file, &QMenu::aboutToShow, watcher.get(),
                             &PortTrimMenuHelper::PortTrimMenuActivated);
            // Sets the state at once, without waiting for the menu's first aboutToShow.
            watcher->PortTrimMenuActivated();
            // The watcher has no QObject parent, so this list is its sole owner. Clearing the list
            // in phase 1 destroys the watcher, and Qt then drops its connection to the menu.
            m_watchers.push_back(std::move(watcher));
        }
    } else if (phase == 1) {
        m_watchers.clear();
    }
    return kAddOnOK;
}

int PortTrimAddOn::GetWindowCount(int* status) {
    if (status)
        *status = kAddOnOK;
    return 1;
}

void PortTrimAddOn::describeWindow(int, EditorWindowDescriptor& record) {
    record.classGuid = guidToCFUUIDBytes(portTrimAddOnGuid);
    NSAddOnFrame::setTitle(record, QStringLiteral("Port Trim"));
    NSAddOnFrame::setMenuPath(record, QStringLiteral("&File[/]Port Trim..."));
    record.order = 100;
    record.id = 700;
    record.flags = 1 | kDescriptorModalDialog;
}

QWidget* PortTrimAddOn::CreateWindow(int, int* status) {
    if (status)
        *status = kAddOnOK;
    return new PortTrimIExtensions(m_host, NSAddOnFrame::dialogParent(m_host), nullptr, true,
                                   NSAddOnFrame::kDialogWindowFlags);
}

IEditorExtensions_zel7a* PortTrimAddOn::GetEditorExtensions(QWidget* window, int* status) {
    return NSAddOnFrame::extensionsOf<PortTrimIExtensions>(window, status);
}

PortTrimIExtensions::PortTrimIExtensions(IClientServices* host, QWidget* parent, const char* name, bool modal,
                                         Qt::WindowFlags flags)
    : PortTrim(parent, name, modal, flags), m_host(host) {}

long PortTrimIExtensions::GetPrivateData(QVariant*) {
    return kAddOnOK;
}

long PortTrimIExtensions::SetPrivateData(const QVariant*) {
    return kAddOnOK;
}

// Unlike a one-time binding, this accepts a different API later. A null one is stored without
// binding, and execute() then skips the modal run.
long PortTrimIExtensions::SetMemAPI(IMemAPI* memAPI) {
    if (memAPI == m_memAPI)
        return kAddOnOK;
    m_memAPI = memAPI;
    // Every trim carries its own channel code.
    if (m_memAPI)
        m_memAPI->MAPI_bindChildProxies(this, 0);
    return kAddOnOK;
}

long PortTrimIExtensions::RunModal() {
    // Returns after the dialog has closed and been scheduled for deletion, so the caller must not
    // keep using the window. Nothing after this call touches a member, as the object may already
    // be gone.
    execute();
    return kAddOnOK;
}

// The dialog is given the host but no add-on pointer, so it reports failure and clears the
// caller's pointer.
long PortTrimIExtensions::GetAddOn(IGenericEditorPluginInterface_zel7a** out) {
    if (out)
        *out = nullptr;
    return kAddOnFailed;
}

ZEL7A_ADDON_FACTORY(PortTrimAddOn)

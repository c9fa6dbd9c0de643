#include "host/EditorHost.h"

#include "host/AddOnLoader.h"
#include "host/ClientServices.h"
#include "host/HostMainWindow.h"
#include "host/HostMenus.h"
#include "host/HostPrefs.h"
#include "host/WindowManager.h"
#include "host/WorkspaceState.h"

#include <QAction>
#include <QMenuBar>
#include <QSettings>

namespace {

// chosen: host entries come after every add-on entry of their menu.
constexpr qint16 kHostGroup = 32000;

} // namespace

CEditorHost::CEditorHost(const HostOptions& options, QObject* parent)
    : QObject(parent), m_options(options),
      m_settings(options.settingsFile.isEmpty()
                     ? std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                                   QStringLiteral("ZEL7A"), QStringLiteral("ZEL7A Editor"))
                     : std::make_unique<QSettings>(options.settingsFile, QSettings::IniFormat)),
      m_mainWindow(std::make_unique<CHostMainWindow>()), m_loader(std::make_unique<CAddOnLoader>()),
      m_windows(new CWindowManager(m_mainWindow->workspace(), m_loader.get(), this)),
      m_menus(new CHostMenus(m_mainWindow->menuBar())),
      m_prefs(std::make_unique<CHostPrefs>(m_settings.get())),
      m_services(std::make_unique<CClientServices>(m_mainWindow.get(), m_mainWindow->workspace(),
                                                   m_loader.get(), m_windows, m_menus)) {
    connect(m_windows, &CWindowManager::message, m_mainWindow.get(), &CHostMainWindow::showMessage);
    m_mainWindow->setCloseHandler([this] { return saveAndCloseWindows(); });
}

CEditorHost::~CEditorHost() {
    if (m_started)
        endAddOns();
}

IMemAPI* CEditorHost::createMemAPI() {
    return nullptr;
}

void CEditorHost::start() {
    if (m_started)
        return;
    m_started = true;
    m_memAPI = createMemAPI();
    m_windows->setMemAPI(m_memAPI);

    const QString folder =
        m_options.addOnFolder.isEmpty() ? CAddOnLoader::defaultFolder() : m_options.addOnFolder;
    m_loader->loadFolder(folder, m_memAPI, m_services.get());
    for (const auto& addOn : m_loader->addOns()) {
        for (const WindowEntry& entry : addOn->windows) {
            // chosen: windows without a menu path are offered under
            // "Other Windows", so that every window can be reached.
            const bool listed = !entry.menuPath.isEmpty();
            if (!listed && (entry.flags & kDescriptorModalDialog))
                continue;
            const QString path =
                listed ? entry.menuPath : QStringLiteral("&Windows[/]Other Windows[/]") + entry.title;
            QAction* action =
                m_menus->addEntry(path, listed ? entry.order : kHostGroup, entry.id, entry.shortcut);
            if (!action)
                continue;
            // Entries live until the add-ons are released.
            const WindowEntry* chosen = &entry;
            connect(action, &QAction::triggered, this, [this, chosen] {
                if (!m_ended)
                    m_windows->openEntry(*chosen);
            });
        }
    }
    addHostEntries();
    m_menus->build();
    m_loader->hookHostMenus(0);

    if (!m_loader->messages().isEmpty())
        m_mainWindow->showMessage(m_loader->messages().join(QStringLiteral("; ")));
    if (m_options.restoreWorkspace) {
        QList<WindowRecord> windows;
        if (NSWorkspaceState::decode(m_settings->value(QLatin1String(kWorkspaceKey)).toByteArray(), &windows))
            m_windows->restoreState(windows);
    }
}

void CEditorHost::addHostEntries() {
    QAction* quit = m_menus->addEntry(QStringLiteral("&File[/]&Quit"), kHostGroup, 0, QKeySequence::Quit);
    connect(quit, &QAction::triggered, m_mainWindow.get(), &QWidget::close);
}

bool CEditorHost::saveAndCloseWindows() {
    const QByteArray state = NSWorkspaceState::encode(m_windows->captureState());
    if (!m_windows->closeAll())
        return false;
    m_settings->setValue(QLatin1String(kWorkspaceKey), state);
    m_settings->sync();
    return true;
}

void CEditorHost::endAddOns() {
    if (m_ended)
        return;
    m_ended = true;
    // Nothing of an add-on may outlive it: windows still there (refused, or
    // closed and waiting to be deleted) go now, unasked.
    m_windows->deleteAll();
    m_loader->hookHostMenus(1);
    m_loader->releaseAll();
}

bool CEditorHost::shutdown() {
    if (!m_started || m_ended)
        return true;
    if (!m_windows->openWindows().isEmpty() && !saveAndCloseWindows())
        return false;
    endAddOns();
    return true;
}

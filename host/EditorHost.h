// The host application: it owns the main window, the add-ons, the host
// services and the preferences, and runs the start-up and the end.
//
// Start-up (start()): the memory API is made (createMemAPI; the console
// library comes in there), every add-on is loaded and initialised with it
// and the client services, the menus are built from the window descriptors
// and the host's own entries, HookHostMenus(0) goes to every add-on, and the
// windows of the last run are opened again.
// End (closing the main window, then shutdown()): the workspace's windows
// are saved and closed, HookHostMenus(1) goes to every add-on, the add-ons
// are released.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

class CAddOnLoader;
class CClientServices;
class CHostMainWindow;
class CHostMenus;
class CHostPrefs;
class CWindowManager;
class IMemAPI;
class QSettings;

struct HostOptions {
    // Empty: CAddOnLoader::defaultFolder().
    QString addOnFolder;
    // Empty: the user's settings file.
    QString settingsFile;
    bool restoreWorkspace = true;
};

class CEditorHost : public QObject {
    Q_OBJECT

public:
    // Settings key of the saved workspace.
    static constexpr const char* kWorkspaceKey = "workspace/windows";
    // Environment variable naming another settings file.
    static constexpr const char* kSettingsVariable = "ZEL7A_SETTINGS";

    explicit CEditorHost(const HostOptions& options, QObject* parent = nullptr);
    ~CEditorHost() override;

    void start();
    // Saves and closes the windows (false, with nothing released, when one
    // refuses), then ends the add-ons.
    bool shutdown();

    CHostMainWindow* mainWindow() const { return m_mainWindow.get(); }
    CAddOnLoader* loader() const { return m_loader.get(); }
    CWindowManager* windows() const { return m_windows; }
    CHostMenus* menus() const { return m_menus; }
    CHostPrefs* prefs() const { return m_prefs.get(); }
    CClientServices* services() const { return m_services.get(); }
    QSettings* settings() const { return m_settings.get(); }
    IMemAPI* memAPI() const { return m_memAPI; }

protected:
    // The memory API the add-ons and windows get; null while the host runs
    // without the console library.
    virtual IMemAPI* createMemAPI();

private:
    void addHostEntries();
    bool saveAndCloseWindows();
    void endAddOns();

    HostOptions m_options;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<CHostMainWindow> m_mainWindow;
    std::unique_ptr<CAddOnLoader> m_loader;
    CWindowManager* m_windows;
    CHostMenus* m_menus;
    std::unique_ptr<CHostPrefs> m_prefs;
    std::unique_ptr<CClientServices> m_services;
    IMemAPI* m_memAPI = nullptr;
    bool m_started = false;
    bool m_ended = false;
};

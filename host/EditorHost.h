// The host application: it owns the main window, the console library's
// memory API, the console's MIDI ports, the add-ons, the host services and
// the preferences, and runs the start-up and the end.
//
// Start-up (start()): the main window takes its frame from the settings, the
// memory API is made (createMemAPI: the console
// library through MemAPI_Factory) and given the workspace; the port store
// and the MIDI transport are made with the MIDI proxy as the transport's
// observer, and proxy, preferences and client services go to the memory API
// (MAPI_associate); every add-on is loaded and initialised with the memory
// API and the client services, the host's own editors join them, the menus
// are built from the window descriptors and the host's own entries (among
// them the Edit menu's Undo and Redo over the memory API's undo lists),
// HookHostMenus(0) goes to every add-on, the windows of the last run are
// opened again, the console's remembered ports are opened (a hint to choose
// them stands in the status bar while they are not chosen), and the add-ons
// that were skipped stay named in a status-bar indicator.
// chosen: a dedicated effect editor closes as soon as its rack holds another
// effect than its own, so those of the last run wait until their racks are
// known: at once when the host is offline (no console library, no ports
// open), and as offline when the console has not come online within the
// console-alive time after the ports opened. A console does not tell its
// racks unasked: each time the link becomes fully online the host asks it
// for the type of every rack a held editor waits for. Each editor waits until
// its rack holds its effect as the editor's own check reads it (type and
// utility value), and opens then; it is let go when its rack's type is told
// (the answer, or a change) and is another effect's, or when a full
// synchronisation succeeded and its rack does not hold its effect; a run
// that failed, was cancelled or moved only some entries settles nothing.
// Until then they are kept with the saved workspace.
// End (closing the main window, then shutdown()): every window is asked
// about its unsaved work, then the library files no window showed, then the
// editor document; a cancel anywhere keeps everything, modified marks
// included. Then the main window's frame and the workspace's windows are
// saved and the windows closed, HookHostMenus(1)
// goes to every add-on, the add-ons are released; then delivery from the
// console stops, the memory API is released (its threads end), and the
// transport and the port store go.
#pragma once

#include "memapi/IMemAPI.h"
#include "memapi/TimingPolicy.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <memory>

class CAddOnLoader;
class CClientServices;
class CConsoleLibrary;
class CConsolePorts;
class CDocumentMenu;
class CMIDIProxy;
class COnlineIndicator;
class CHostMainWindow;
class CHostMenus;
class CHostPrefs;
class CWindowManager;
struct WindowRecord;
class QAction;
class QSettings;
class QTimer;
namespace NS_Utilities {
class CIdleGiveBack;
}

struct HostOptions {
    // Empty: CAddOnLoader::defaultFolder().
    QString addOnFolder;
    // Empty: the user's settings file.
    QString settingsFile;
    bool restoreWorkspace = true;
    // Without the console library the host runs with no memory API and no
    // MIDI ports.
    bool loadConsole = true;
    // Empty: CConsoleLibrary::defaultPath().
    QString consoleLibrary;
    // The times of the host (the racks' wait, the title's poll) and of the
    // console library's memory API, which takes them as it is made (the
    // console's supervision, its replies, the pacing).
    TimingPolicy timing;
    // chosen: the editor gives the memory closed windows freed back once it
    // has had no input and shown no window this long after a close.
    int idleGiveBackMs = 3000;
};

class CEditorHost : public QObject {
    Q_OBJECT

public:
    // Settings key of the saved workspace.
    static constexpr const char* kWorkspaceKey = "workspace/windows";
    // Environment variable naming another settings file.
    static constexpr const char* kSettingsVariable = "ZEL7A_SETTINGS";
    // chosen: where the port store keeps the ports' identities (the user's
    // settings of this organisation and product).
    static constexpr const char* kPortSettingsDomain = "ZEL7A";
    static constexpr const char* kPortSettingsProduct = "ZEL7A Editor MIDI Ports";

    explicit CEditorHost(const HostOptions& options, QObject* parent = nullptr);
    ~CEditorHost() override;

    // What the editor does to its application once made, before the host:
    // the names its settings are kept under, the fonts the forms name.
    static void setUpApplication();

    // The steps of the editor's give-back that let go of what the memory API (memAPI(), asked
    // each time) kept for closed windows: the library slot objects their rows asked for, then the
    // observers their bindings made. Each step has a budget of objects a turn, and names its
    // turns with these.
    static constexpr const char* kSlotObjectsStep = "library slot objects";
    static constexpr const char* kObserversStep = "observers";
    static void addMemoryGiveBackSteps(NS_Utilities::CIdleGiveBack& giveBack,
                                       std::function<IMemAPI*()> memAPI);
    // The step after them under X: Xlib reads the answers to its own requests and lets go of its
    // records of them (XlibRequests.h), a round trip in one turn.
    static constexpr const char* kXlibRequestsStep = "Xlib's requests";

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
    CConsolePorts* ports() const { return m_ports.get(); }
    CMIDIProxy* midiProxy() const { return m_proxy.get(); }
    COnlineIndicator* onlineIndicator() const { return m_indicator; }
    // The File menu's document entries; null without a memory API.
    CDocumentMenu* documentMenu() const { return m_documentMenu; }
    // Gives what closed windows freed back once the editor is left alone (idleGiveBackMs).
    NS_Utilities::CIdleGiveBack* idleGiveBack() const { return m_giveBack; }

    // The File menu's "MIDI Ports...": the chooser on the ports present now,
    // then applyPortChoice.
    void choosePorts();
    // Stores the device number (preference 0, handed to the memory API at
    // once) and the ports, and opens them in place of the open ones.
    void applyPortChoice(const QUuid& input, const QUuid& output, int device);

signals:
    // Asks the console for one parameter (connected to the memory API's
    // requestParam slot while held editors wait for their racks).
    void parameterWanted(int element, int parameter, int channel);

private slots:
    // Enables Undo and Redo as the memory API's lists allow.
    void refreshEditMenu();
    // The online state was announced: on the link's way up the held editors'
    // racks are asked for, and those whose racks hold their effects open.
    void racksMayBeKnown();

protected:
    // The memory API the add-ons and windows get; null while the host runs
    // without the console library.
    virtual IMemAPI* createMemAPI();

private:
    void connectConsole();
    void openConsolePorts();
    void reportPortProblems(const QStringList& problems);
    void addHostEditors();
    // The host's entries of the library-template add-on's scene list and event list.
    void addLibTemplateEntries();
    void addHostEntries();
    // The editor classes registered for an effect rack's types: reached
    // through the rack's entry, not listed themselves.
    QSet<QUuid> dedicatedEditorClasses() const;
    void undoRedo(bool undo);
    // The questions before the session ends; false (and every modified mark
    // as it was) when the user cancels one.
    bool quitQuery();
    // After the ports step of the start: when the held windows are to open.
    void awaitRacks();
    // A full synchronisation succeeded: every held editor opens or is let go.
    void racksSynchronized();
    // The rack a held editor was saved on, or -1; the racks of every held editor.
    static int heldRack(const WindowRecord& record);
    QSet<int> heldRacks() const;
    // Whether the rack holds the effect of the held editor's record, as the editor would judge it.
    bool rackHoldsEditor(int rack, const WindowRecord& record) const;
    // Opens the held editors whose racks hold their effects; lets go of those whose racks hold
    // another and were told (toldRack, or every rack with kEveryRackTold); the others wait on.
    void settleHeldEditors(int toldRack);
    // Ends the wait: every held window still held opens (none once the host has ended).
    void restoreHeldWindows();
    bool saveAndCloseWindows();
    void endAddOns();
    void endConsole();

    HostOptions m_options;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<CHostMainWindow> m_mainWindow;
    std::unique_ptr<CAddOnLoader> m_loader;
    CWindowManager* m_windows;
    CHostMenus* m_menus;
    std::unique_ptr<CHostPrefs> m_prefs;
    std::unique_ptr<CClientServices> m_services;
    std::unique_ptr<CConsoleLibrary> m_console;
    std::unique_ptr<CMIDIProxy> m_proxy;
    std::unique_ptr<CConsolePorts> m_ports;
    COnlineIndicator* m_indicator;
    CDocumentMenu* m_documentMenu = nullptr;
    QAction* m_undo = nullptr;
    QAction* m_redo = nullptr;
    // Runs out when the held windows are to open whatever the console said.
    QTimer* m_racksDeadline;
    NS_Utilities::CIdleGiveBack* m_giveBack;
    bool m_awaitingRacks = false;
    // The held editors' racks were asked for since the link last came fully online.
    bool m_racksAsked = false;
    // Follow the racks of the held editors while they wait.
    QList<QObject*> m_rackNotifiers;
    IMemAPI::TAddressTableRow m_rackAddresses[3] = {
        {"kEffect/kEffectType", -1, -1}, {"kEffect/kEffectUtility", -1, -1}, {nullptr, -1, -1}};
    IMemAPI* m_memAPI = nullptr;
    bool m_started = false;
    bool m_ended = false;
};

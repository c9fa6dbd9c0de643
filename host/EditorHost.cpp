#include "host/EditorHost.h"

#include "host/AddOnLoader.h"
#include "host/ClientServices.h"
#include "host/ConsoleLibrary.h"
#include "host/ConsolePorts.h"
#include "host/DocumentMenu.h"
#include "host/FontSubstitution.h"
#include "host/GroupAssignEditor.h"
#include "host/HostEditors.h"
#include "host/HostMainWindow.h"
#include "host/HostMenus.h"
#include "host/HostPrefs.h"
#include "host/MidiProxy.h"
#include "host/OnlineIndicator.h"
#include "host/PairingDialog.h"
#include "host/PortChooser.h"
#include "host/SyncWindow.h"
#include "host/WindowManager.h"
#include "host/WorkspaceState.h"
#include "host/XlibRequests.h"
#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/IMemAPI.h"
#include "memapi/StdIMemAPI_zel7a.h"
#include "memapi/TimingPolicy.h"
#include "platform/utilities/IdleGiveBack.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QMenuBar>
#include <QPointer>
#include <QSet>
#include <QSettings>
#include <QTimer>
#include <QtDebug>

namespace {

// chosen: host entries come after every add-on entry of their menu; the
// console's entries of the File menu sit just above Quit.
constexpr qint16 kHostGroup = 32000;
constexpr qint16 kConsoleGroup = 31000;
constexpr qint16 kPortsEntry = 1;
constexpr qint16 kSyncEntry = 2;
// chosen: the Edit menu's group, between File's entries and the windows' menus.
constexpr qint16 kEditGroup = 200;

// The console's library names as the start-up requests ask for them; a name
// reads so until the console has told it.
constexpr int kLibraryKinds = 12;
const char kUnknownLibraryName[] = "--------";

// Where the dedicated effect editors are registered: the effect module's
// type parameter, per rack and effect selection number.
constexpr short kEffectElement = 118;
constexpr short kEffectTypeParameter = 10;
constexpr int kEffectRacks = 8;
constexpr int kEffectSelections = 55;
// A rack's type and utility value, as a dedicated editor's own check reads them.
const char kRackTypeAddress[] = "FEkEffect/kEffectType";
const char kRackUtilityAddress[] = "FEkEffect/kEffectUtility";
// What settleHeldEditors is told: no rack's type, or every rack's (a synchronisation ran).
constexpr int kNoRackTold = -1;
constexpr int kEveryRackTold = -2;

// chosen: the scene list (window 1) and the time-code event list (window 13)
// of the library-template add-on, which offers no entries of its own, are
// offered in the Library submenu beside the library manager's entries
// (group 300, entries 401 to 411): Scene Memory above them, the event list
// below, each set apart by a separator. Their frames carry the entry's title.
const QUuid kLibTemplateClass{QStringLiteral("{8FF5A98A-6E8D-4BBD-B919-CEF6DB362535}")};
constexpr qint16 kLibraryGroup = 300;
const struct {
    int window;
    const char* title;
    qint16 id;
} kLibTemplateEntries[] = {{1, "Scene Memory", 400}, {13, "Time Code Event List", 412}};

} // namespace

void CEditorHost::setUpApplication() {
    QCoreApplication::setOrganizationName(QStringLiteral("ZEL7A"));
    QCoreApplication::setApplicationName(QStringLiteral("ZEL7A Editor"));
    NSHostFonts::installFontSubstitutions();
}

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
                                                   m_loader.get(), m_windows, m_menus)),
      m_console(std::make_unique<CConsoleLibrary>()), m_indicator(new COnlineIndicator),
      m_racksDeadline(new QTimer(this)),
      m_giveBack(new NS_Utilities::CIdleGiveBack(options.idleGiveBackMs, this)) {
    // What closed windows had the memory API make goes with them when the editor is idle.
    addMemoryGiveBackSteps(*m_giveBack, [this] { return m_memAPI; });
    m_giveBack->addStep(QLatin1String(kXlibRequestsStep), 1, [](int, int& work) {
        work = NSXlibRequests::readWhatXlibAwaits() ? 1 : 0;
        return true;
    });
    m_racksDeadline->setSingleShot(true);
    connect(m_racksDeadline, &QTimer::timeout, this, &CEditorHost::restoreHeldWindows);
    connect(m_windows, &CWindowManager::message, m_mainWindow.get(), &CHostMainWindow::showMessage);
    m_mainWindow->setCloseHandler([this] { return quitQuery() && saveAndCloseWindows(); });
    m_mainWindow->addIndicator(m_indicator);
}

void CEditorHost::addMemoryGiveBackSteps(NS_Utilities::CIdleGiveBack& giveBack,
                                         std::function<IMemAPI*()> memAPI) {
    // chosen: the objects of a turn, well within a frame; the observers of every window go in
    // some 20 ms, a thousand in about 2 ms. A slot object looked at and kept costs next to
    // nothing, one deleted (with its accessor) a few microseconds.
    constexpr int kSlotObjectsATurn = 500;
    constexpr int kObserversATurn = 1000;
    giveBack.addStep(QLatin1String(kSlotObjectsStep), kSlotObjectsATurn, [memAPI](int budget, int& work) {
        auto* memory = dynamic_cast<StdIMemAPI_zel7a*>(memAPI());
        return !memory || memory->releaseUnheldLibraryInfo(budget, &work);
    });
    giveBack.addStep(QLatin1String(kObserversStep), kObserversATurn, [memAPI](int budget, int& work) {
        auto* memory = dynamic_cast<StdIMemAPI_zel7a*>(memAPI());
        work = memory ? memory->releaseUnwatchedObservers(budget) : 0;
        return work < budget;
    });
}

CEditorHost::~CEditorHost() {
    if (m_started)
        endAddOns();
    endConsole();
}

IMemAPI* CEditorHost::createMemAPI() {
    if (!m_options.loadConsole)
        return nullptr;
    const QString path =
        m_options.consoleLibrary.isEmpty() ? CConsoleLibrary::defaultPath() : m_options.consoleLibrary;
    QString error;
    IMemAPI* api = m_console->load(path, &error);
    if (!api) {
        qWarning().noquote() << error;
        m_mainWindow->showMessage(error);
    }
    return api;
}

void CEditorHost::connectConsole() {
    // The console library's memory API keeps the host's times (the console's supervision, the
    // replies it waits for) from the start, before any console message comes.
    if (auto* memory = dynamic_cast<StdIMemAPI_zel7a*>(m_memAPI))
        memory->setTiming(m_options.timing);
    m_memAPI->MAPI_setWorkspace(m_mainWindow->workspace());
    m_proxy = std::make_unique<CMIDIProxy>();
    m_ports = std::make_unique<CConsolePorts>(m_settings.get(), m_proxy.get());
    if (!m_ports->create(QLatin1String(kPortSettingsDomain), QLatin1String(kPortSettingsProduct)))
        m_mainWindow->showMessage(tr("The MIDI transport could not be made."));
    m_proxy->setMemAPI(m_memAPI);
    m_memAPI->MAPI_associate(m_proxy.get(), m_prefs.get(), 0, m_services.get());
    m_memAPI->MAPI_signalSlot(SIGNAL(onlineChanged(bool)), m_indicator, SLOT(setOnline(bool)), true);
    m_indicator->setOnline((m_memAPI->MAPI_online() & 3) == 3);
}

void CEditorHost::start() {
    if (m_started)
        return;
    m_started = true;
    m_mainWindow->restoreFrame(*m_settings);
    m_memAPI = createMemAPI();
    if (m_memAPI)
        connectConsole();
    m_windows->setMemAPI(m_memAPI);

    const QString folder =
        m_options.addOnFolder.isEmpty() ? CAddOnLoader::defaultFolder() : m_options.addOnFolder;
    m_loader->loadFolder(folder, m_memAPI, m_services.get());
    addHostEditors();
    const QSet<QUuid> dedicated = dedicatedEditorClasses();
    for (const auto& addOn : m_loader->addOns()) {
        for (const WindowEntry& entry : addOn->windows) {
            // chosen: windows without a menu path are offered under
            // "Other Windows", so that every window can be reached; the
            // dedicated effect editors are reached through their racks.
            const bool listed = !entry.menuPath.isEmpty();
            if (!entry.offered || (!listed && (entry.flags & kDescriptorModalDialog)) ||
                (!listed && dedicated.contains(NSHostIds::toUuid(entry.classGuid))))
                continue;
            const QString path =
                listed ? entry.menuPath : QStringLiteral("&Windows[/]Other Windows[/]") + entry.title;
            QAction* action =
                m_menus->addEntry(path, listed ? entry.order : kHostGroup, entry.id, entry.shortcut,
                                  (entry.flags & kDescriptorSeparatorAbove) != 0);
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
    addLibTemplateEntries();
    addHostEntries();
    m_menus->build();
    m_loader->hookHostMenus(0);

    if (m_options.restoreWorkspace) {
        QList<WindowRecord> windows;
        if (NSWorkspaceState::decode(m_settings->value(QLatin1String(kWorkspaceKey)).toByteArray(), &windows))
            m_windows->restoreState(windows, dedicated);
    }
    if (m_memAPI)
        openConsolePorts();
    awaitRacks();
    // The reasons add-ons were skipped show last, so that no port hint replaces them at once;
    // the status bar's history keeps every message, and the skipped add-ons stay in view.
    m_mainWindow->setSkippedAddOns(m_loader->skipReasons());
    if (!m_loader->messages().isEmpty())
        m_mainWindow->showMessage(m_loader->messages().join(QStringLiteral("; ")));
}

QSet<QUuid> CEditorHost::dedicatedEditorClasses() const {
    QSet<QUuid> classes;
    if (!m_memAPI)
        return classes;
    for (int rack = 0; rack < kEffectRacks; ++rack) {
        for (int selection = 0; selection < kEffectSelections; ++selection) {
            QUuid editor;
            int window = 0;
            if (m_memAPI->MAPI_getAssociatedEditor(kEffectElement, kEffectTypeParameter, short(rack),
                                                   selection, editor, window) == kMAPI_OK &&
                !editor.isNull() && window > 0)
                classes.insert(editor);
        }
    }
    return classes;
}

void CEditorHost::awaitRacks() {
    if (!m_windows->holdsWindows())
        return;
    if (!m_memAPI || !m_ports || !m_ports->isOpen(false) || !m_ports->isOpen(true)) {
        m_windows->restoreHeld();
        return;
    }
    m_awaitingRacks = true;
    m_racksAsked = false;
    m_memAPI->MAPI_resolveAddressTable(m_rackAddresses);
    m_memAPI->MAPI_signalSlot(SIGNAL(onlineChanged(bool)), this, SLOT(racksMayBeKnown()), true);
    m_memAPI->MAPI_slotSignal(SLOT(requestParam(int, int, int)), this, SIGNAL(parameterWanted(int, int, int)),
                              true);
    // Each held editor's rack is followed from here on: the first values the notifiers take are
    // the fresh memory's, not the console's.
    for (const int rack : heldRacks()) {
        auto* type =
            CSimpleNotifier_zel7a::Create(*m_memAPI, this, QLatin1String(kRackTypeAddress), rack, nullptr);
        // The console's answer tells the rack's type also when the fresh memory held the same.
        type->setAlwaysUpdate(true);
        auto* utility =
            CSimpleNotifier_zel7a::Create(*m_memAPI, this, QLatin1String(kRackUtilityAddress), rack, nullptr);
        // Queued: settling may delete the notifiers, which must not happen while one emits.
        connect(
            type, &CSimpleNotifier_zel7a::valueChanged, this, [this, rack] { settleHeldEditors(rack); },
            Qt::QueuedConnection);
        connect(
            utility, &CSimpleNotifier_zel7a::valueChanged, this, [this] { settleHeldEditors(kNoRackTold); },
            Qt::QueuedConnection);
        m_rackNotifiers << type << utility;
    }
    m_racksDeadline->start(m_options.timing.consoleAliveMs);
    racksMayBeKnown();
}

void CEditorHost::racksMayBeKnown() {
    if (!m_awaitingRacks)
        return;
    if ((m_memAPI->MAPI_online() & 3) != 3) {
        m_racksAsked = false;
        return;
    }
    // Online, the held editors wait for their racks however long that takes.
    m_racksDeadline->stop();
    settleHeldEditors(kNoRackTold);
    // Every console message announces the state again: the racks are asked for once each time
    // the link comes up.
    if (!m_awaitingRacks || m_racksAsked)
        return;
    m_racksAsked = true;
    for (const int rack : heldRacks())
        emit parameterWanted(kEffectElement, kEffectTypeParameter, rack);
}

void CEditorHost::racksSynchronized() {
    settleHeldEditors(kEveryRackTold);
}

QSet<int> CEditorHost::heldRacks() const {
    QSet<int> racks;
    for (const WindowRecord& r : m_windows->heldRecords())
        if (const int rack = heldRack(r); rack >= 0)
            racks.insert(rack);
    return racks;
}

int CEditorHost::heldRack(const WindowRecord& record) {
    bool ok = false;
    const int rack = record.privateData.toInt(&ok);
    return ok && rack >= 0 && rack < kEffectRacks ? rack : -1;
}

bool CEditorHost::rackHoldsEditor(int rack, const WindowRecord& record) const {
    IMemAPIxtnd* api = m_memAPI ? m_memAPI->MAPI_extension(nullptr) : nullptr;
    const IMemAPI::TAddressTableRow& type = m_rackAddresses[0];
    const IMemAPI::TAddressTableRow& utility = m_rackAddresses[1];
    if (!api || type.element < 0 || utility.element < 0 ||
        api->MAPI_getValue(utility.element, utility.parameter, short(rack), false, nullptr) == 0)
        return false;
    // The editor's own check compares the type's low 8 bits, a row of the effect-type table; the
    // editors are registered under the type's selection number.
    int selection = api->MAPI_getValue(type.element, type.parameter, short(rack), false, nullptr) & 0xFF;
    api->MAPI_effectTypeFromName(nullptr, &selection, nullptr);
    QUuid editor;
    int window = 0;
    return api->MAPI_getAssociatedEditor(kEffectElement, kEffectTypeParameter, short(rack), selection, editor,
                                         window) == kMAPI_OK &&
           editor == NSHostIds::toUuid(record.classGuid) && window == record.index;
}

void CEditorHost::settleHeldEditors(int toldRack) {
    if (!m_awaitingRacks)
        return;
    if (m_ended || !m_memAPI) {
        restoreHeldWindows();
        return;
    }
    m_windows->settleHeld([this, toldRack](const WindowRecord& r) {
        const int rack = heldRack(r);
        // Without its rack there is nothing to wait for: it opens as it would offline.
        if (rack < 0 || rackHoldsEditor(rack, r))
            return CWindowManager::HeldFate::Open;
        return toldRack == kEveryRackTold || toldRack == rack ? CWindowManager::HeldFate::Drop
                                                              : CWindowManager::HeldFate::Hold;
    });
    if (!m_windows->holdsWindows())
        restoreHeldWindows();
}

void CEditorHost::restoreHeldWindows() {
    if (m_awaitingRacks && m_memAPI) {
        m_memAPI->MAPI_signalSlot(SIGNAL(onlineChanged(bool)), this, SLOT(racksMayBeKnown()), false);
        m_memAPI->MAPI_slotSignal(SLOT(requestParam(int, int, int)), this,
                                  SIGNAL(parameterWanted(int, int, int)), false);
    }
    m_awaitingRacks = false;
    m_racksAsked = false;
    m_racksDeadline->stop();
    qDeleteAll(m_rackNotifiers);
    m_rackNotifiers.clear();
    if (!m_ended)
        m_windows->restoreHeld();
}

void CEditorHost::refreshEditMenu() {
    IMemAPIxtnd* api = m_memAPI && !m_ended ? m_memAPI->MAPI_extension(nullptr) : nullptr;
    if (m_undo)
        m_undo->setEnabled(api && api->MAPI_canUndo());
    if (m_redo)
        m_redo->setEnabled(api && api->MAPI_canRedo());
}

void CEditorHost::undoRedo(bool undo) {
    if (m_memAPI && !m_ended)
        m_memAPI->MAPI_performUndoRedo(undo);
    refreshEditMenu();
}

void CEditorHost::addHostEditors() {
    using namespace NSHostEditors;
    const QPointer<CHostMainWindow> main(m_mainWindow.get());
    const CSyncWindow::Reporter report = [main](const QString& text) {
        if (main)
            main->showMessage(text);
    };
    const QPointer<CEditorHost> self(this);
    const auto syncWindow = [main, report, self](bool selective) {
        return [main, report, self, selective](CHostEditorAddOn* owner) -> QWidget* {
            auto* window = new CSyncWindow(owner, selective, report, main);
            window->setSettled([self] {
                if (self)
                    self->racksSynchronized();
            });
            return window;
        };
    };
    const quint16 dialog = kDescriptorModalDialog | kDescriptorSingleWindow;
    QList<HostEditorKind> sync = {
        {kFullSyncWindow, tr("Synchronisation"), dialog, QStringLiteral("&File[/]Synchronisation..."),
         kConsoleGroup, kSyncEntry, syncWindow(false)},
        {kPairingDialog, tr("Channel Pairing"), dialog, QString(), 2900, 2900,
         [main](CHostEditorAddOn* owner) -> QWidget* { return new CPairingDialog(owner, main); }},
        {kSelectiveSyncWindow, tr("Selective Synchronisation"), dialog, QString(), 2900, 2900,
         syncWindow(true)},
    };
    const auto assign = [](CGroupAssignEditor::Kind kind) {
        return [kind](CHostEditorAddOn* owner) -> QWidget* { return new CGroupAssignEditor(owner, kind); };
    };
    const struct {
        const char* name;
        QUuid classGuid;
        QList<HostEditorKind> kinds;
    } editors[] = {
        {"host synchronisation window", kSyncAndPairingClass, sync},
        {"host DCA group assign editor",
         kDcaAssignClass,
         {{kAssignEditor, tr("DCA Group Assign"), 0, QString(), 2900, 2900,
           assign(CGroupAssignEditor::Kind::Dca)}}},
        {"host mute group assign editor",
         kMuteAssignClass,
         {{kAssignEditor, tr("Mute Group Assign"), 0, QString(), 2900, 2900,
           assign(CGroupAssignEditor::Kind::Mute)}}},
    };
    for (const auto& e : editors)
        m_loader->addBuiltIn(QLatin1String(e.name), new CHostEditorAddOn(e.classGuid, e.kinds), m_memAPI,
                             m_services.get());
}

void CEditorHost::addLibTemplateEntries() {
    if (!m_loader->findByClass(kLibTemplateClass))
        return;
    for (const auto& e : kLibTemplateEntries) {
        const QString title = QLatin1String(e.title);
        m_windows->offerWindow(kLibTemplateClass, e.window, title, kDescriptorSingleWindow);
        QAction* action = m_menus->addEntry(QStringLiteral("&Windows[/]Library[/]") + title, kLibraryGroup,
                                            e.id, QKeySequence(), true);
        const int window = e.window;
        connect(action, &QAction::triggered, this, [this, window] {
            long code = kAddOnOK;
            if (!m_ended)
                m_windows->openEditor(kLibTemplateClass, window, true, &code);
        });
    }
}

void CEditorHost::addHostEntries() {
    if (m_memAPI) {
        m_documentMenu = new CDocumentMenu(m_menus, m_mainWindow.get(), m_settings.get(), m_memAPI,
                                           m_options.timing.documentTitlePollMs, this);
        QAction* ports =
            m_menus->addEntry(QStringLiteral("&File[/]MIDI Ports..."), kConsoleGroup, kPortsEntry);
        connect(ports, &QAction::triggered, this, [this] {
            if (!m_ended)
                choosePorts();
        });
        // chosen: the memory API's editMenuChanged() keeps the entries' states.
        m_undo = m_menus->addEntry(QStringLiteral("&Edit[/]&Undo"), kEditGroup, 1,
                                   QKeySequence(Qt::CTRL | Qt::Key_Z));
        m_redo = m_menus->addEntry(QStringLiteral("&Edit[/]&Redo"), kEditGroup, 2,
                                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
        connect(m_undo, &QAction::triggered, this, [this] { undoRedo(true); });
        connect(m_redo, &QAction::triggered, this, [this] { undoRedo(false); });
        m_memAPI->MAPI_signalSlot(SIGNAL(editMenuChanged()), this, SLOT(refreshEditMenu()), true);
        refreshEditMenu();
    }
    QAction* quit = m_menus->addEntry(QStringLiteral("&File[/]&Quit"), kHostGroup, 0, QKeySequence::Quit);
    connect(quit, &QAction::triggered, m_mainWindow.get(), &QWidget::close);
}

void CEditorHost::reportPortProblems(const QStringList& problems) {
    m_indicator->setPortsOpen(m_ports && m_ports->isOpen(false) && m_ports->isOpen(true));
    // The way to the console stays in view until both its ports are chosen.
    const bool unchosen = m_ports && (m_ports->chosen(false).isNull() || m_ports->chosen(true).isNull());
    m_mainWindow->setStandingHint(unchosen ? tr("Choose the console's MIDI ports with File > MIDI Ports...")
                                           : QString());
    if (!problems.isEmpty()) {
        for (const QString& problem : problems)
            qWarning().noquote() << problem;
        m_mainWindow->showMessage(problems.join(QLatin1Char(' ')));
    }
}

void CEditorHost::openConsolePorts() {
    if (!m_ports || !m_ports->created())
        return;
    if (m_ports->chosen(false).isNull() && m_ports->chosen(true).isNull()) {
        reportPortProblems({});
        // Kept once in the status bar's history too; the hint itself shows it.
        m_mainWindow->keepInHistory(m_mainWindow->standingHint());
        return;
    }
    reportPortProblems(m_ports->openChosen());
}

void CEditorHost::choosePorts() {
    if (!m_ports || !m_ports->created())
        return;
    // The ports present now, also those plugged in since the start.
    m_ports->refresh();
    CPortChooser chooser(m_ports->ports(false), m_ports->ports(true), m_mainWindow.get());
    chooser.setChoice(m_ports->chosen(false), m_ports->chosen(true),
                      m_prefs->value(kPrefMidiDeviceNumber).toInt());
    if (chooser.exec() != QDialog::Accepted)
        return;
    applyPortChoice(chooser.input(), chooser.output(), chooser.device());
}

void CEditorHost::applyPortChoice(const QUuid& input, const QUuid& output, int device) {
    if (!m_ports || !m_memAPI)
        return;
    const bool changed = input != m_ports->chosen(false) || output != m_ports->chosen(true) ||
                         device != m_prefs->value(kPrefMidiDeviceNumber).toInt();
    if (m_prefs->setValue(kPrefMidiDeviceNumber, device) == 0) {
        m_settings->sync();
        // The memory API takes the device number when it is associated.
        m_memAPI->MAPI_associate(m_proxy.get(), m_prefs.get(), 0, m_services.get());
    }
    // Everything the old input delivered is in once it is closed; the work
    // it posted runs before the reset below.
    m_ports->closeInput();
    if (changed) {
        // Another console, or the same under another number, must answer
        // anew before the link counts as up (and then gets the start-up
        // requests); the old one may answer no more.
        QTimer::singleShot(0, this, [this] {
            if (!m_memAPI)
                return;
            m_memAPI->MAPI_setOnline(m_memAPI->MAPI_online() & ~2u);
            m_indicator->setOnline((m_memAPI->MAPI_online() & 3) == 3);
            // The console that answers next is asked for the held editors' racks.
            m_racksAsked = false;
        });
    }
    reportPortProblems(m_ports->choose(input, output));
}

namespace {

// A library file's modified mark as the memory API keeps it, with what shows whether the file
// was saved since: its name and the time it was last written.
struct LibraryFileMark {
    bool modified = false;
    QString name;
    QDateTime written;
};

QList<LibraryFileMark> libraryFileMarks(IMemAPI* api) {
    QList<LibraryFileMark> marks;
    IMemAPIxtnd* x = api ? api->MAPI_extension(nullptr) : nullptr;
    for (int kind = 0; x && kind < kLibraryKinds; ++kind) {
        LibraryFileMark mark;
        mark.modified = x->MAPI_libraryFileDirty(unsigned(kind), nullptr);
        mark.name = x->MAPI_libraryFileName(unsigned(kind), nullptr);
        if (!mark.name.isEmpty())
            mark.written = QFileInfo(mark.name).lastModified();
        marks.append(mark);
    }
    return marks;
}

// Marks the questions let go come back; a file saved meanwhile (written anew, or under a new
// name) stays saved.
void restoreLibraryFileMarks(IMemAPI* api, const QList<LibraryFileMark>& before) {
    const QList<LibraryFileMark> now = libraryFileMarks(api);
    IMemAPIxtnd* x = api ? api->MAPI_extension(nullptr) : nullptr;
    for (int kind = 0; x && kind < int(before.size()) && kind < int(now.size()); ++kind) {
        const LibraryFileMark& was = before.at(kind);
        const LibraryFileMark& is = now.at(kind);
        if (was.modified && !is.modified && was.name == is.name && was.written == is.written)
            x->MAPI_setLibraryFileDirty(unsigned(kind), true);
    }
}

} // namespace

bool CEditorHost::quitQuery() {
    const QList<LibraryFileMark> marks = libraryFileMarks(m_memAPI);
    const bool agreed =
        m_windows->askAll() &&
        (!m_documentMenu || (m_documentMenu->sessionCloseQuery() && m_documentMenu->closeQuery()));
    if (!agreed)
        restoreLibraryFileMarks(m_memAPI, marks);
    return agreed;
}

bool CEditorHost::saveAndCloseWindows() {
    const QByteArray state = NSWorkspaceState::encode(m_windows->captureState());
    if (!m_windows->closeAll())
        return false;
    m_mainWindow->saveFrame(*m_settings);
    m_settings->setValue(QLatin1String(kWorkspaceKey), state);
    m_settings->sync();
    return true;
}

void CEditorHost::endAddOns() {
    if (m_ended)
        return;
    m_ended = true;
    restoreHeldWindows();
    // Nothing of an add-on may outlive it: windows still there (refused, or
    // closed and waiting to be deleted) go now, unasked.
    m_windows->deleteAll();
    m_loader->hookHostMenus(1);
    m_loader->releaseAll();
    endConsole();
}

void CEditorHost::endConsole() {
    // No message reaches the memory API once the input is closed; the
    // memory API's threads may still send until its last Release, so the
    // transport goes after it.
    if (m_ports)
        m_ports->closeInput();
    if (m_proxy)
        m_proxy->setMemAPI(nullptr);
    m_windows->setMemAPI(nullptr);
    // The document entries reach the memory API's document: they go first.
    delete m_documentMenu;
    m_documentMenu = nullptr;
    if (m_memAPI && m_undo)
        m_memAPI->MAPI_signalSlot(SIGNAL(editMenuChanged()), this, SLOT(refreshEditMenu()), false);
    if (m_undo)
        m_undo->setEnabled(false);
    if (m_redo)
        m_redo->setEnabled(false);
    if (m_memAPI) {
        m_memAPI->MAPI_closingDown(true);
        m_memAPI = nullptr;
        m_console->release();
    }
    if (m_ports)
        m_ports->release();
    m_indicator->setPortsOpen(false);
    m_indicator->setOnline(false);
}

bool CEditorHost::shutdown() {
    if (!m_started || m_ended)
        return true;
    if (!m_windows->openWindows().isEmpty() && !saveAndCloseWindows())
        return false;
    endAddOns();
    return true;
}

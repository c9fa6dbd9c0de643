// The memory API and the add-ons of the window benchmarks, made as the host
// makes them: the console link's memory API offline on the real map, an
// add-on from its factory, a window from CreateWindow, bound with SetMemAPI;
// the linked add-on's windows opened through the host's own window manager.
// Beside its own add-on, a binary loads every other add-on of the editor, as
// the editor loads them: a window is timed in a process that holds what the
// editor holds (every add-on's code, pictures and classes).
// Header only: each benchmark binary links the console library its own way.
#pragma once

#include "bench/GuiBenchFixture.h"
#include "bench/WindowBench.h"
#include "console/link/OrlanMemAPIFactory_zel7a.h"
#include "console/model/map/MapNumbers.h"
#include "host/AddOnLoader.h"
#include "host/ClientServices.h"
#include "host/EditorHost.h"
#include "host/HostMenus.h"
#include "host/WindowManager.h"
#include "memapi/IMemAPI.h"
#include "memapi/StdIMemAPI_zel7a.h"
#include "memapi/host/EditorPluginInterfaces.h"
#include "platform/hostserver/CAppServer_zel7a.h"
#include "platform/utilities/IdleGiveBack.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QWidget>
#include <limits>
#include <memory>

// The factory of the add-on linked into a window benchmark (every add-on
// exports the same name; a binary links one).
extern "C" IUnknown* zel7a_factory();

namespace window_bench {

struct MemAPIHolder {
    IMemAPI* api = nullptr;
    MemAPIHolder() {
        IUnknown* factory = MemAPI_Factory();
        void* made = nullptr;
        factory->QueryInterface(kIMemAPIInterfaceID, &made);
        factory->Release();
        api = static_cast<IMemAPI*>(made);
        if (!api)
            qFatal("no memory API");
    }
    ~MemAPIHolder() { api->Release(); }
};

// One memory API per binary, released with the application.
inline IMemAPI& memAPI() {
    return *guiBenchFixture<MemAPIHolder>().api;
}

// The host's application server, for windows that post work to the GUI
// thread: a fixture derives from it before AddOn, so that the server is made
// before the add-on and released after it.
struct AppServer {
    CAppServer_zel7a* server = CAppServer_zel7a::Instance();
    ~AppServer() { server->release(); }
};

// The editor plug-in interface of the add-on object the factory makes, not
// yet initialised.
inline IGenericEditorPluginInterface_zel7a* plugInOf(zel7a_factory_fn factory) {
    if (!factory)
        qFatal("no add-on factory");
    IUnknown* object = factory();
    void* found = nullptr;
    object->QueryInterface(kEditorPluginInterfaceID, &found);
    object->Release();
    if (!found)
        qFatal("the add-on offers no editor plug-in interface");
    return static_cast<IGenericEditorPluginInterface_zel7a*>(found);
}

// Rack 1 in use and holding the effect of type row type, all eight racks active, as the console
// sets them: where a user meets an effect editor (an editor that finds another type on its rack,
// or a rack not in use, closes itself).
inline void rackOneHolds(int type) {
    IMemAPI& api = memAPI();
    const unsigned mask = api.MAPI_dirtyMaskAll(nullptr);
    api.MAPI_setValue(NSMapModule::kNumActiveFx, NSMapParam::kNumActiveFx::kActiveFx, 0, 8, mask, 0);
    api.MAPI_setValue(NSMapModule::kEffect, NSMapParam::kEffect::kEffectUtility, 0, 1, mask, 0);
    api.MAPI_setValue(NSMapModule::kEffect, NSMapParam::kEffect::kEffectType, 0, type, mask, 0);
}

class AddOn {
public:
    // From the factory of an add-on linked into the binary; host: the
    // services the add-on is initialised with.
    explicit AddOn(zel7a_factory_fn factory, IClientServices* host = nullptr) { take(factory, host); }
    // From an add-on library file, loaded as the host loads it.
    explicit AddOn(const QString& file, IClientServices* host = nullptr) : m_library(file) {
        if (!m_library.load())
            qFatal("%s", qPrintable(m_library.errorString()));
        take(reinterpret_cast<zel7a_factory_fn>(m_library.resolve(kAddOnFactorySymbol)), host);
    }
    ~AddOn() {
        if (m_plugIn)
            m_plugIn->Release();
    }
    AddOn(const AddOn&) = delete;
    AddOn& operator=(const AddOn&) = delete;

    IGenericEditorPluginInterface_zel7a* plugIn() const { return m_plugIn; }

    // CreateWindow, GetEditorExtensions, SetMemAPI.
    std::unique_ptr<QWidget> open(int index) const {
        int status = 0;
        std::unique_ptr<QWidget> window(m_plugIn->CreateWindow(index, &status));
        if (!window)
            qFatal("the add-on made no window %d", index);
        if (IEditorExtensions_zel7a* extensions = m_plugIn->GetEditorExtensions(window.get(), &status))
            extensions->SetMemAPI(&memAPI());
        return window;
    }

private:
    void take(zel7a_factory_fn factory, IClientServices* host) {
        m_plugIn = plugInOf(factory);
        m_plugIn->Initialize(&memAPI(), host);
    }

    QLibrary m_library;
    IGenericEditorPluginInterface_zel7a* m_plugIn = nullptr;
};

// The add-ons of the editor's add-on folder (ZEL7A_ADDON_DIR) but those the
// binary holds itself (ZEL7A_BENCH_OWN_ADDONS: their file names, separated by
// ','), loaded as the editor loads them, in name order, with the binary's
// memory API. An add-on that wants host services the binary does not offer
// is loaded and refused, its code and pictures in the process all the same.
inline void loadEveryOtherAddOn(CAddOnLoader& loader, IClientServices* host = nullptr) {
#ifdef ZEL7A_BENCH_OWN_ADDONS
    const QStringList own = QStringLiteral(ZEL7A_BENCH_OWN_ADDONS).split(QLatin1Char(','));
    const QDir folder(QStringLiteral(ZEL7A_ADDON_DIR));
    const QStringList files = folder.entryList({QStringLiteral("lib*_addon.so")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        qFatal("no add-ons in %s", ZEL7A_ADDON_DIR);
    for (const QString& file : files)
        if (!own.contains(file))
            loader.loadLibrary(folder.filePath(file), &memAPI(), host);
#else
    qFatal("the binary names no add-on of its own (ZEL7A_BENCH_OWN_ADDONS)");
#endif
}

class EveryOtherAddOn {
public:
    EveryOtherAddOn() { loadEveryOtherAddOn(m_loader); }

private:
    CAddOnLoader m_loader;
};

// The host's add-on loader, window manager, menus and services over a main
// window of their own, with the binary's memory API. The main window is never
// shown: the benchmarks frame the windows in their own workspace.
class HostWindows {
public:
    HostWindows()
        : m_workspace(new QMdiArea), m_windows(new CWindowManager(m_workspace, &m_loader, &m_main)),
          m_menus(new CHostMenus(m_main.menuBar())),
          m_services(std::make_unique<CClientServices>(&m_main, m_workspace, &m_loader, m_windows, m_menus)),
          m_giveBack(new NS_Utilities::CIdleGiveBack(std::numeric_limits<int>::max(), &m_main)) {
        m_main.setCentralWidget(m_workspace);
        // The editor's give-back, with what it lets go of in the memory API: a reopening after it
        // meets what a user meets after the editor was left alone. Never idle here: the
        // benchmarks give back at once.
        CEditorHost::addMemoryGiveBackSteps(*m_giveBack, [] { return &memAPI(); });
        setGiveBack([giveBack = m_giveBack] { giveBack->giveBackNow(); });
        // Framed under the titles the window manager gave the windows it opened, as the editor's.
        setFrameTitles([windows = m_windows](const QWidget& window) {
            for (const CWindowManager::OpenWindow& w : windows->openWindows())
                if (w.widget == &window)
                    return FrameTitle{w.title, w.frameTitled};
            return FrameTitle();
        });
        // A workspace watches every event of the application; the editor has one, the benchmark's
        // own (benchWorkspace), and this one, never shown, would double what each event costs.
        QCoreApplication::instance()->removeEventFilter(m_workspace);
        m_windows->setMemAPI(&memAPI());
    }
    ~HostWindows() {
        setGiveBack({});
        setFrameTitles({});
        // The windows the add-ons made go before the add-ons.
        m_services.reset();
        m_loader.releaseAll();
    }
    HostWindows(const HostWindows&) = delete;
    HostWindows& operator=(const HostWindows&) = delete;

    CAddOnLoader& loader() { return m_loader; }
    const CAddOnLoader& loader() const { return m_loader; }
    CWindowManager* windows() const { return m_windows; }
    IClientServices* services() const { return m_services.get(); }

    // Window index of the loaded add-on plugIn, opened as its menu entry
    // opens it (the heap readied, the window made, bound and given its
    // unit), not framed.
    std::unique_ptr<QWidget> open(IGenericEditorPluginInterface_zel7a* plugIn, int index) const {
        for (const auto& addOn : m_loader.addOns()) {
            if (addOn->plugIn != plugIn)
                continue;
            QUuid classGuid = addOn->classGuids.isEmpty() ? QUuid() : addOn->classGuids.first();
            for (const WindowEntry& entry : addOn->windows)
                if (entry.index == index)
                    classGuid = NSHostIds::toUuid(entry.classGuid);
            long code = kAddOnOK;
            std::unique_ptr<QWidget> window(m_windows->openEditor(classGuid, index, false, &code));
            if (!window)
                qFatal("the host opened no window %d of %s (%lx)", index, qPrintable(addOn->fileName), code);
            return window;
        }
        qFatal("the add-on is not one the host loaded");
    }

private:
    // The loader outlives the window manager, which the main window deletes.
    CAddOnLoader m_loader;
    QMainWindow m_main;
    QMdiArea* m_workspace;
    CWindowManager* m_windows;
    CHostMenus* m_menus;
    std::unique_ptr<CClientServices> m_services;
    NS_Utilities::CIdleGiveBack* m_giveBack;
};

// The add-on linked into the binary, made after Before... (AppServer, or a
// setting the windows read), and every other add-on, in the host's loader:
// the binary's one fixture.
template <class... Before> struct LinkedAddOn : Before..., HostWindows {
    LinkedAddOn() : m_plugIn(plugInOf(zel7a_factory)) {
        // The loader initialises it and releases it with the others.
        if (!loader().addBuiltIn(QStringLiteral("linked add-on"), m_plugIn, &memAPI(), services()))
            qFatal("the host refused the linked add-on");
        loadEveryOtherAddOn(loader(), services());
    }

    std::unique_ptr<QWidget> open(int index) const { return HostWindows::open(m_plugIn, index); }

private:
    IGenericEditorPluginInterface_zel7a* m_plugIn;
};

// Makes what the editor has made before a user can open a window of the
// linked add-on: the memory API and the add-on.
template <class... Before> void prepareLinked() {
    guiBenchFixture<LinkedAddOn<Before...>>();
}

// Opens window index of the linked add-on as the host does, then turns the
// event loop until settled(window) holds: what the window posts for itself
// as it is bound belongs to opening it.
template <class... Before>
std::unique_ptr<QWidget> openLinked(int index, bool (*settled)(const QWidget&) = nullptr) {
    std::unique_ptr<QWidget> window = guiBenchFixture<LinkedAddOn<Before...>>().open(index);
    while (settled && !settled(*window))
        QCoreApplication::processEvents();
    return window;
}

} // namespace window_bench

// The host as the user runs it with built add-ons: the console library, the
// add-ons copied from the build into the add-on folder and the console peer
// on the MIDI service's loopback. What the host tests of add-on windows and
// dialogs share: starting and stopping the pair, going online through the
// peer's ports, opening windows from the "&Windows" menu, the console setting
// a value and the editor's memory following it, and what the editor sent.
#pragma once

#include "ConsoleHostSupport.h"

#include "host/FontSubstitution.h"
#include "host/HostMainWindow.h"
#include "host/HostMenus.h"
#include "host/WindowManager.h"
#include "memapi/IMemAPI.h"
#include "memapi/TObserverProxy_zel7a.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/consolepeer/LateDimensions.h"

#include <QAction>
#include <QByteArray>
#include <QDialog>
#include <QMenu>
#include <QSize>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace console_host {

// Finds an entry by its menu path below the host's "&Windows" menu.
inline QAction* windowsEntry(CEditorHost& host, const QStringList& path) {
    QMenu* menu = host.menus()->findMenu(QStringLiteral("&Windows"));
    for (int level = 0; menu && level < path.size(); ++level) {
        QAction* found = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == path[level])
                found = a;
        if (!found)
            return nullptr;
        if (level == path.size() - 1)
            return found;
        menu = found->menu();
    }
    return nullptr;
}

// A parameter's observer that shows how many objects stay connected to it.
class ConnectionCountingObserver : public TObserverProxy_zel7a {
public:
    int connected() const { return receiverCount(); }
};

// Enters a counting observer for the key into api, which owns it from then
// on; null (and a failure) when something registered on the key already.
inline ConnectionCountingObserver* countConnections(IMemAPI& api, quint32 key) {
    auto* observer = new ConnectionCountingObserver;
    api.MAPI_registerObserver(nullptr, key, observer);
    if (api.MAPI_findObserver(key, nullptr) == observer)
        return observer;
    delete observer;
    ADD_FAILURE() << "key " << key << " has an observer already";
    return nullptr;
}

// How a test of add-ons starts the host and the peer.
struct AddOnHostSetUp {
    // Targets of the built add-ons (lib<target>.so in ZEL7A_ADDON_DIR).
    QStringList builtAddOns;
    QSize mainWindowSize{1100, 800};
    // The peer checks the editor's addresses against the host's own memory
    // API rather than against the console's memory map.
    bool hostDimensions = false;
    // The host and the peer start in SetUp; otherwise the test calls start().
    bool startInSetUp = true;
    // Every message the editor sent must have been taken by the console.
    bool nothingRefused = false;
    // The host puts back the windows of the last run.
    bool restoreWorkspace = false;
};

class AddOnHostFixture : public ConsoleHostFixture {
protected:
    explicit AddOnHostFixture(AddOnHostSetUp setUp) : m_setUp(std::move(setUp)) {}

    static void SetUpTestSuite() {
        ConsoleHostFixture::SetUpTestSuite();
        NSHostFonts::installFontSubstitutions();
    }

    void SetUp() override {
        ConsoleHostFixture::SetUp();
        for (const QString& addOn : m_setUp.builtAddOns)
            ASSERT_FALSE(m_folder.addBuilt(addOn).isEmpty()) << addOn.toStdString();
        ASSERT_NO_FATAL_FAILURE(addOtherLibraries());
        if (m_setUp.startInSetUp) {
            ASSERT_NO_FATAL_FAILURE(start(true));
        }
    }

    // Libraries besides the built add-ons (recorders standing in for other
    // editors), copied before the host starts.
    virtual void addOtherLibraries() {}

    // Makes the peer and the host with the console library, and shows the
    // main window.
    void start(bool alive) {
        peer = makePeer(0, alive, m_setUp.hostDimensions ? m_dims : nullptr);
        startHost(m_setUp.restoreWorkspace);
    }

    // Makes the host with the console library beside the running peer (again, after a quit), and
    // shows the main window.
    void startHost(bool restoreWorkspace) {
        host = makeHost(restoreWorkspace);
        ASSERT_NE(host->memAPI(), nullptr);
        if (m_setUp.hostDimensions)
            m_dims->api = host->memAPI();
        host->mainWindow()->resize(m_setUp.mainWindowSize);
        host->mainWindow()->show();
    }

    // Makes the peer and a host holding the add-ons of that folder, shows the main window and goes
    // online.
    void startOnlineWith(const QString& addOnFolder) {
        peer = makePeer(0, true);
        host = makeHost(false, addOnFolder);
        ASSERT_NE(host->memAPI(), nullptr);
        host->mainWindow()->resize(m_setUp.mainWindowSize);
        host->mainWindow()->show();
        goOnline();
    }

    void TearDown() override {
        if (peer && m_setUp.nothingRefused)
            for (const console_peer::LogEntry& refused : peer->refused())
                ADD_FAILURE() << "refused " << console_peer::messageKindName(refused.kind) << ": "
                              << QByteArray(reinterpret_cast<const char*>(refused.bytes.data()),
                                            qsizetype(refused.bytes.size()))
                                     .toHex(' ')
                                     .toStdString();
        if (host) {
            EXPECT_TRUE(host->shutdown());
        }
        m_dims->api = nullptr;
        host.reset();
        peer.reset();
    }

    void goOnline() { ASSERT_TRUE(takePeerPorts(*host, *peer)); }

    // The open windows whose widget is of that class.
    QList<QWidget*> openWindowsOf(const char* className) const {
        QList<QWidget*> found;
        for (const CWindowManager::OpenWindow& w : host->windows()->openWindows())
            if (w.widget && w.widget->inherits(className))
                found.append(w.widget);
        return found;
    }

    // Opens the window of the menu entry and answers the window it made.
    QWidget* openFromMenu(const QStringList& path) {
        QAction* entry = windowsEntry(*host, path);
        EXPECT_NE(entry, nullptr) << path.join(QLatin1Char('>')).toStdString();
        if (!entry)
            return nullptr;
        QList<QWidget*> before;
        for (const CWindowManager::OpenWindow& w : host->windows()->openWindows())
            before.append(w.widget);
        entry->trigger();
        QCoreApplication::processEvents();
        for (const CWindowManager::OpenWindow& w : host->windows()->openWindows())
            if (!before.contains(w.widget))
                return w.widget;
        return nullptr;
    }

    // An entry of "&File" as the user finds it when the menu opens.
    QAction* fileEntry(const QString& text) {
        QMenu* file = host->menus()->findMenu(QStringLiteral("&File"));
        if (!file)
            return nullptr;
        emit file->aboutToShow();
        for (QAction* a : file->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }

    // Chooses the "&File" entry and runs body on the modal dialog of that
    // class while it is up; a dialog body leaves open is cancelled. Answers
    // whether the dialog showed.
    bool withFileDialog(const QString& entryText, const char* className,
                        const std::function<void(QDialog*)>& body) {
        QAction* open = fileEntry(entryText);
        EXPECT_NE(open, nullptr) << entryText.toStdString();
        if (!open)
            return false;
        EXPECT_TRUE(open->isEnabled());
        bool seen = false;
        QTimer::singleShot(0, host.get(), [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->inherits(className))
                return;
            seen = true;
            body(dialog);
            if (QApplication::activeModalWidget() == dialog)
                dialog->reject();
        });
        QTimer::singleShot(kPatienceMs, host.get(), [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        open->trigger();
        return seen;
    }

    IEditorExtensions_zel7a* extensionsOf(QWidget* window) const {
        for (const CWindowManager::OpenWindow& w : host->windows()->openWindows())
            if (w.widget == window)
                return w.extensions;
        return nullptr;
    }

    // What the editor's memory holds for a parameter.
    int stored(int module, int parameter, int channel = 0) const {
        return host->memAPI()->MAPI_getValue(short(module), short(parameter), short(channel), false, nullptr);
    }

    // Sets a parameter from the console and waits for the editor's memory;
    // the windows then had their turn to show it.
    void consoleSets(int module, int parameter, int channel, int value) {
        ASSERT_TRUE(peer->sendParamChange(module, parameter, channel, value));
        ASSERT_TRUE(test_support::processUntil([&] { return stored(module, parameter, channel) == value; }))
            << module << "/" << parameter << "/" << channel << " = " << value;
        QCoreApplication::processEvents();
    }

    // The channels the editor sent value to for one parameter since from.
    std::vector<int> channelsSent(std::size_t from, int module, int parameter, int value) const {
        const std::vector<console_peer::ParamWrite> all = peer->changesFromEditor();
        std::vector<int> out;
        for (std::size_t i = from; i < all.size(); ++i)
            if (all[i].module == module && all[i].parameter == parameter && all[i].value == value)
                out.push_back(all[i].channel);
        std::sort(out.begin(), out.end());
        return out;
    }
    std::size_t sentSoFar() const { return peer->changesFromEditor().size(); }

    // Waits until the editor sent write to the console.
    bool editorWrote(const console_peer::ParamWrite& write) const {
        return waitUntil([&] {
            const std::vector<console_peer::ParamWrite> changes = peer->changesFromEditor();
            return std::find(changes.begin(), changes.end(), write) != changes.end();
        });
    }

    AddOnHostSetUp m_setUp;
    std::shared_ptr<console_peer::LateDimensions> m_dims = std::make_shared<console_peer::LateDimensions>();
    std::unique_ptr<console_peer::ConsolePeer> peer;
    std::unique_ptr<CEditorHost> host;
};

} // namespace console_host

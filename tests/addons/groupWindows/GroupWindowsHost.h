// The host as the user runs it, with the console library and the DCA and
// DCA/mute add-ons as built, online with the console peer (chosen the way the
// port dialog hands its choice over). Windows open from their menu entries.
#pragma once

#include "tests/host/ConsoleHostSupport.h"

#include "console/model/map/MapNumbers.h"
#include "host/AddOnLoader.h"
#include "host/FontSubstitution.h"
#include "host/HostMainWindow.h"
#include "host/HostMenus.h"
#include "host/WindowManager.h"
#include "memapi/IMemAPI.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

namespace group_windows_test {

// The add-ons' class GUIDs.
inline const QUuid kDcaClass{QStringLiteral("{BA017FF8-2A53-42CA-B39C-E56EA927E017}")};
inline const QUuid kDcaMuteClass{QStringLiteral("{5CF11C6F-513E-4B18-BAEF-743A90DE9DDB}")};

using console_host::runFor;

inline int pixelRatio() {
    return qApp->devicePixelRatio() > 1.5 ? 2 : 1;
}

// "<name>.png" at ratio 1, "<name>@2x.png" at 2.
inline QString screenshotName(const QString& name) {
    return pixelRatio() == 2 ? name + QStringLiteral("@2x.png") : name + QStringLiteral(".png");
}

class GroupWindowsHost : public console_host::ConsoleHostFixture {
protected:
    static void SetUpTestSuite() {
        ConsoleHostFixture::SetUpTestSuite();
        NSHostFonts::installFontSubstitutions();
    }

    void SetUp() override {
        ConsoleHostFixture::SetUp();
        for (const char* name : {"masterDCA", "dcaMute"})
            ASSERT_FALSE(m_folder.addBuilt(QStringLiteral("zel7a_%1_addon").arg(QLatin1String(name))).isEmpty());
        // The console is there before the host starts, which lists the
        // ports then.
        peer = makePeer(0, true);
        host = makeHost();
        ASSERT_NE(host->memAPI(), nullptr);
        ASSERT_NE(host->loader()->findByClass(kDcaClass), nullptr)
            << host->loader()->messages().join(QLatin1Char('\n')).toStdString();
        ASSERT_NE(host->loader()->findByClass(kDcaMuteClass), nullptr);
        host->mainWindow()->resize(1100, 760);
        host->mainWindow()->show();
    }

    void TearDown() override {
        if (host)
            EXPECT_TRUE(host->shutdown());
        host.reset();
        peer.reset();
    }

    // The host speaks with the console on the loopback, chosen as the port
    // dialog hands its choice over.
    void comeOnline() { ASSERT_TRUE(console_host::takePeerPorts(*host, *peer)); }

    // Triggers the entry named by its last two menu levels.
    void choose(const QString& menu, const QString& entry) {
        QMenu* found = host->menus()->findMenu(menu);
        ASSERT_NE(found, nullptr) << menu.toStdString();
        QAction* action = nullptr;
        for (QAction* a : found->actions())
            action = a->text() == entry ? a : action;
        ASSERT_NE(action, nullptr) << entry.toStdString();
        action->trigger();
    }

    // The open window of the add-on with that class, or null.
    CWindowManager::OpenWindow openWindow(const QUuid& classGuid) const {
        for (const CWindowManager::OpenWindow& w : host->windows()->openWindows())
            if (w.classGuid == classGuid && w.widget)
                return w;
        return {};
    }
    QList<CWindowManager::OpenWindow> openWindows(const QUuid& classGuid) const {
        QList<CWindowManager::OpenWindow> found;
        for (const CWindowManager::OpenWindow& w : host->windows()->openWindows())
            if (w.classGuid == classGuid && w.widget)
                found.append(w);
        return found;
    }
    IGenericEditorPluginInterface_zel7a* plugIn(const QUuid& classGuid) const {
        LoadedAddOn* addOn = host->loader()->findByClass(classGuid);
        return addOn ? addOn->plugIn : nullptr;
    }

    std::unique_ptr<console_peer::ConsolePeer> peer;
    std::unique_ptr<CEditorHost> host;
};

} // namespace group_windows_test

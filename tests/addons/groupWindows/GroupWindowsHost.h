// The host as the user runs it, with the console library and the DCA and
// DCA/mute add-ons as built, online with the console peer (chosen the way the
// port dialog hands its choice over). Windows open from their menu entries.
#pragma once

#include "tests/host/AddOnHostFixture.h"

#include "console/model/map/MapNumbers.h"
#include "host/AddOnLoader.h"
#include "host/FontSubstitution.h"
#include "host/HostMainWindow.h"
#include "host/HostMenus.h"
#include "host/WindowManager.h"
#include "memapi/IMemAPI.h"
#include "tests/support/Artefacts.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

namespace group_windows_test {

// The add-ons' class GUIDs.
inline const QUuid kDcaClass{QStringLiteral("{BA017FF8-2A53-42CA-B39C-E56EA927E017}")};
inline const QUuid kDcaMuteClass{QStringLiteral("{5CF11C6F-513E-4B18-BAEF-743A90DE9DDB}")};

using console_host::runFor;

using test_support::pictureScale;

// "<name>.png" at ratio 1, "<name>@2x.png" at 2.
inline QString screenshotName(const QString& name) {
    return pictureScale() == 2 ? name + QStringLiteral("@2x.png") : name + QStringLiteral(".png");
}

class GroupWindowsHost : public console_host::AddOnHostFixture {
protected:
    GroupWindowsHost()
        : AddOnHostFixture({.builtAddOns = {QStringLiteral("zel7a_masterDCA_addon"),
                                            QStringLiteral("zel7a_dcaMute_addon")},
                            .mainWindowSize = {1100, 760},
                            .restoreWorkspace = true}) {}

    // The console is there before the host starts, which lists the ports
    // then.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(AddOnHostFixture::SetUp());
        ASSERT_NE(host->loader()->findByClass(kDcaClass), nullptr)
            << host->loader()->messages().join(QLatin1Char('\n')).toStdString();
        ASSERT_NE(host->loader()->findByClass(kDcaMuteClass), nullptr);
    }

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
};

} // namespace group_windows_test

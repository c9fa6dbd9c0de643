// The monitor and utility windows as the user meets them: the host with the
// console library, the built add-ons and the console peer on the MIDI
// service's loopback, each window opened from its menu entry.
#pragma once

#include "ConsoleHostSupport.h"

#include "host/FontSubstitution.h"
#include "host/HostMainWindow.h"
#include "host/HostMenus.h"
#include "host/WindowManager.h"
#include "memapi/IMemAPI.h"
#include "platform/utilities/UserPrompts.h"
#include "tests/support/EventLoopWait.h"

#include <QApplication>
#include <QMenu>
#include <gtest/gtest.h>

#include <algorithm>

namespace monitor_test {

// Records every question and answers from a list (Cancel when it runs out).
class RecordingPrompts : public NS_Utilities::IUserPrompts {
public:
    struct Asked {
        QMessageBox::Icon icon;
        QWidget* parent;
        QString caption, text;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
    };
    QMessageBox::StandardButton message(QMessageBox::Icon icon, QWidget* parent, const QString& caption,
                                        const QString& text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override {
        asked.push_back({icon, parent, caption, text, buttons, defaultButton});
        return answers.isEmpty() ? QMessageBox::Cancel : answers.takeFirst();
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString existingDirectory(QWidget*, const QString&, const QString&) override { return {}; }

    QList<QMessageBox::StandardButton> answers;
    std::vector<Asked> asked;
};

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

class MonitorHost : public console_host::ConsoleHostFixture {
protected:
    static void SetUpTestSuite() {
        ConsoleHostFixture::SetUpTestSuite();
        NSHostFonts::installFontSubstitutions();
    }

    void SetUp() override {
        ConsoleHostFixture::SetUp();
        peer = makePeer(0, true);
        for (const char* addOn : {"zel7a_cuesolo_addon", "zel7a_outputGRMeter_addon", "zel7a_oscillator_addon",
                                   "zel7a_preference_addon"})
            ASSERT_FALSE(m_folder.addBuilt(QLatin1String(addOn)).isEmpty()) << addOn;
        // Stands in for the output patch editor the oscillator opens.
        outputPatchRecorder = m_folder.add(QStringLiteral(ZEL7A_OUTPATCH_RECORDER_ADDON));
        ASSERT_FALSE(outputPatchRecorder.isEmpty());
        host = makeHost(false);
        ASSERT_NE(host->memAPI(), nullptr);
        host->mainWindow()->resize(1100, 800);
        host->mainWindow()->show();
    }

    void TearDown() override {
        if (host)
            EXPECT_TRUE(host->shutdown());
        host.reset();
        peer.reset();
    }

    void goOnline() { ASSERT_TRUE(console_host::takePeerPorts(*host, *peer)); }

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
    IEditorExtensions_zel7a* extensionsOf(QWidget* window) const {
        for (const CWindowManager::OpenWindow& w : host->windows()->openWindows())
            if (w.widget == window)
                return w.extensions;
        return nullptr;
    }

    // Sets a parameter from the console and waits for the editor's memory.
    void consoleSets(int module, int parameter, int channel, int value) {
        ASSERT_TRUE(peer->sendParamChange(module, parameter, channel, value));
        ASSERT_TRUE(test_support::processUntil([&] {
            return host->memAPI()->MAPI_getValue(short(module), short(parameter), short(channel), false,
                                                 nullptr) == value;
        })) << module << "/" << parameter << "/" << channel << " = " << value;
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

    std::unique_ptr<console_peer::ConsolePeer> peer;
    std::unique_ptr<CEditorHost> host;
    QString outputPatchRecorder;
};

} // namespace monitor_test

// The host with the real console library and MIDI transport, over the MIDI
// service's loopback, with the console peer as the console: what the tests
// that drive the host end to end share. Every setting lives in a scratch
// folder of the test: the host's settings file and the port store's user
// settings.
#pragma once

#include "HostTestSupport.h"

#include "host/ConsolePorts.h"
#include "host/HostMainWindow.h"
#include "host/HostMenus.h"
#include "host/PortChooser.h"
#include "host/SyncWindow.h"
#include "memapi/IMemAPI.h"
#include "platform/midiservice/MidiService.h"
#include "transport/IMIDIPortAccessor_zel7a.h"
#include "tests/support/consolepeer/ConsolePeer.h"
#include "tests/support/consolepeer/LateDimensions.h"
#include "tests/support/consolepeer/MapDimensions.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <functional>
#include <memory>
#include <vector>

namespace console_host {

constexpr int kPatienceMs = 10000;

// Keeps the event loop turning for a while, for a check that something
// does NOT happen (a loaded machine can only make it miss a fault). The
// events run at least once however late the thread got here, so that what
// was posted before has been delivered.
inline void runFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    do {
        test_support::deliverPosted();
        QThread::msleep(2);
    } while (clock.elapsed() < ms);
}

inline bool online(CEditorHost& host) {
    return (host.memAPI()->MAPI_online() & 3) == 3;
}

// Hands the host the peer's ports as the port dialog hands its choice over,
// and waits until the host is online with it.
inline bool takePeerPorts(CEditorHost& host, console_peer::ConsolePeer& peer, int device = 0) {
    IMIDIPortAccessor_zel7a* ports = host.ports()->accessor();
    host.applyPortChoice(ports->portIdentity(peer.transportInputName(), false),
                         ports->portIdentity(peer.transportOutputName(), true), device);
    return waitUntil([&] { return online(host); });
}

// Turns a control's mouse wheel by notches (positive turns up), at its centre.
inline void turnWheel(QWidget* control, int notches) {
    const QPointF at = QRectF(control->rect()).center();
    QWheelEvent event(at, control->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(control, &event);
}

// The values the editor sent the console for one parameter since a point of
// the peer's log.
inline std::vector<int> sentValues(const console_peer::ConsolePeer& peer, std::size_t from, int module,
                                   int parameter) {
    const std::vector<console_peer::ParamWrite> all = peer.changesFromEditor();
    std::vector<int> out;
    for (std::size_t i = from; i < all.size(); ++i)
        if (all[i].module == module && all[i].parameter == parameter)
            out.push_back(all[i].value);
    return out;
}

// An entry of a menu by its text without its shortcut mark.
inline QAction* menuEntry(QMenu* menu, const QString& text) {
    if (!menu)
        return nullptr;
    for (QAction* a : menu->actions())
        if (QString(a->text()).remove(QLatin1Char('&')) == text)
            return a;
    return nullptr;
}

// An entry of the host's File menu by its text without its shortcut mark.
inline QAction* fileEntry(CEditorHost& host, const QString& text) {
    return menuEntry(host.menus()->findMenu(QStringLiteral("&File")), text);
}

// An entry of a menu with the path of titles that leads to it.
struct MenuEntry {
    QString path;
    QAction* action = nullptr;
};

// The entries of a menu and of its submenus, each with its path of titles.
inline void collectEntries(QMenu* menu, const QString& path, QList<MenuEntry>* out) {
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        const QString here = path + QLatin1Char('/') + QString(a->text()).remove(QLatin1Char('&'));
        if (a->menu())
            collectEntries(a->menu(), here, out);
        else
            out->append({here, a});
    }
}

// Every entry of the host's Windows menu (none without the menu).
inline QList<MenuEntry> windowsMenuEntries(CEditorHost& host) {
    QList<MenuEntry> entries;
    if (QMenu* windows = host.menus()->findMenu(QStringLiteral("&Windows")))
        collectEntries(windows, QString(), &entries);
    return entries;
}

// The ports a port dialog lists in one direction, as "number: name".
inline QStringList listedPorts(const CPortChooser& chooser, bool output) {
    const auto* box =
        chooser.findChild<QComboBox*>(output ? QStringLiteral("outputPort") : QStringLiteral("inputPort"));
    QStringList listed;
    for (int i = 1; box && i < box->count(); ++i)
        if (!box->itemData(i).toUuid().isNull() && box->itemText(i) != QLatin1String("(not present)"))
            listed << box->itemText(i);
    return listed;
}

// Runs a full synchronisation as the user does: File > Synchronisation..., the direction, Start.
// While the progress dialog shows, during (when given) sees it at every turn of the event loop.
// Answers what the window said of the run.
inline QString synchroniseFromMenu(CEditorHost& host, bool upload,
                                   const std::function<void(QProgressDialog&)>& during = {}) {
    QString said;
    bool seen = false;
    QTimer::singleShot(0, &host, [&] {
        QPointer<CSyncWindow> window = qobject_cast<CSyncWindow*>(QApplication::activeModalWidget());
        if (!window)
            return;
        seen = true;
        window->findChild<QRadioButton*>(upload ? QStringLiteral("send") : QStringLiteral("receive"))
            ->setChecked(true);
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (during && dialog && dialog->isVisible())
                during(*dialog);
        });
        watch.start(5);
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("start")), Qt::LeftButton);
        watch.stop();
        if (window) {
            said = window->statusText();
            window->reject();
        }
    });
    QAction* sync = fileEntry(host, QStringLiteral("Synchronisation..."));
    EXPECT_NE(sync, nullptr);
    if (sync)
        sync->trigger();
    EXPECT_TRUE(seen);
    return said;
}

class ConsoleHostFixture : public testing::Test {
protected:
    static void SetUpTestSuite() { NSMidiService::setRealDevicesEnabled(false); }

    void SetUp() override { m_folder.scopeSettings(); }

    std::unique_ptr<console_peer::ConsolePeer>
    makePeer(int device, bool alive, std::shared_ptr<console_peer::LateDimensions> dims = nullptr) {
        console_peer::PeerOptions o;
        o.device = device;
        o.alive = alive;
        // chosen: alive messages quick enough for a test, well inside the
        // editor's supervision.
        o.policy.aliveInterval = console_peer::Milliseconds(20);
        // Without sizes of its own the peer checks the editor's addresses
        // against the console's memory map, as the console does (the peer's
        // bare defaults would refuse every channel from 8 and parameter from 32).
        if (dims)
            o.dimensions = std::move(dims);
        else
            o.dimensions = std::make_shared<console_peer::MapDimensions>();
        return std::make_unique<console_peer::ConsolePeer>(o);
    }

    // addOnFolder: the add-ons it loads (empty: the fixture's folder).
    std::unique_ptr<CEditorHost> makeHost(bool restoreWorkspace = true,
                                          const QString& addOnFolder = QString()) {
        HostOptions o = m_folder.options(restoreWorkspace);
        if (!addOnFolder.isEmpty())
            o.addOnFolder = addOnFolder;
        o.loadConsole = true;
        o.consoleLibrary = QStringLiteral(ZEL7A_CONSOLE_LIBRARY);
        auto host = std::make_unique<CEditorHost>(o);
        host->start();
        return host;
    }

    // Chooses the peer's ports and the device number in the host's dialog,
    // as the user does.
    void choosePeer(CEditorHost& host, console_peer::ConsolePeer& peer, int device) {
        inPortDialog(host, [&](CPortChooser& chooser) {
            EXPECT_TRUE(chooser.selectByName(false, QStringLiteral("%1 out").arg(QStringLiteral("Console"))));
            EXPECT_TRUE(chooser.selectByName(true, QStringLiteral("%1 in").arg(QStringLiteral("Console"))));
            chooser.findChild<QSpinBox*>(QStringLiteral("deviceNumber"))->setValue(device);
            chooser.accept();
        });
        EXPECT_EQ(host.ports()->chosen(false),
                  host.ports()->accessor()->portIdentity(peer.transportInputName(), false));
        EXPECT_EQ(host.ports()->chosen(true),
                  host.ports()->accessor()->portIdentity(peer.transportOutputName(), true));
    }

    // Opens File > MIDI Ports... as the user does and hands the dialog to use, which accepts it
    // or leaves it to be cancelled.
    void inPortDialog(CEditorHost& host, const std::function<void(CPortChooser&)>& use) {
        bool seen = false;
        QTimer::singleShot(0, &host, [&] {
            auto* chooser = qobject_cast<CPortChooser*>(QApplication::activeModalWidget());
            if (!chooser)
                return;
            seen = true;
            EXPECT_EQ(chooser->parentWidget(), host.mainWindow());
            use(*chooser);
            if (chooser->isVisible())
                chooser->reject();
        });
        QTimer::singleShot(kPatienceMs, &host, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        QAction* ports = fileEntry(host, QStringLiteral("MIDI Ports..."));
        ASSERT_NE(ports, nullptr);
        ports->trigger();
        ASSERT_TRUE(seen);
    }

    AddOnFolder m_folder;
};

} // namespace console_host

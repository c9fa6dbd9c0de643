// Connecting the console as a user does, through the host with the real console library and
// MIDI transport, the console peer as the console on the MIDI service's loopback: what the first
// connection says, ports that come and go while the editor runs, a console busy under a
// synchronisation, and the host's times in its memory API. The texts shown and the peer's
// received bytes are the witnesses.
#include "ConsoleHostSupport.h"

#include "host/DocumentMenu.h"
#include "host/HostMainWindow.h"
#include "memapi/StdIMemAPI_zel7a.h"
#include "platform/utilities/UserPrompts.h"

#include <QDir>
#include <QLabel>
#include <QFile>
#include <QMessageBox>
#include <QStatusBar>

namespace {

using namespace console_host;
using console_peer::ConsolePeer;
using console_peer::MessageKind;

constexpr short kInputFader = 39;
constexpr short kEditedChannel = 5;

const QString kFirstConnectionText = QStringLiteral(
    "Console Connected.\nThe Console and the Editor Hold Different Settings Until They Are Synchronized.\n"
    "Use File > Synchronisation... to Synchronize.");
const QString kBusyText =
    QStringLiteral("In Console, Cascade Synchronized or File Accessed.\nPlease Re-Synchronize.");

// Answers the host's questions and file dialogs, and keeps every message shown.
class Prompts : public NS_Utilities::IUserPrompts {
public:
    QMessageBox::StandardButton message(QMessageBox::Icon, QWidget*, const QString&, const QString& text,
                                        QMessageBox::StandardButtons, QMessageBox::StandardButton) override {
        shown << text;
        return QMessageBox::Discard;
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return file; }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return file; }
    QString existingDirectory(QWidget*, const QString&, const QString&) override { return {}; }

    QStringList shown;
    QString file;
};

class ConsoleConnection : public ConsoleHostFixture {
protected:
    // The host with the console library, its times as a test wants them.
    std::unique_ptr<CEditorHost> startHost(const TimingPolicy& timing = TimingPolicy()) {
        HostOptions o = m_folder.options(false);
        o.loadConsole = true;
        o.consoleLibrary = QStringLiteral(ZEL7A_CONSOLE_LIBRARY);
        o.timing = timing;
        auto host = std::make_unique<CEditorHost>(o);
        host->start();
        host->mainWindow()->show();
        return host;
    }
    static void editFader(CEditorHost& host, int value) {
        ASSERT_EQ(host.memAPI()->MAPI_setValue(kInputFader, 0, kEditedChannel, value, kDirtyMaskAll, 1),
                  kMAPI_OK);
    }
    static std::size_t faderWrites(const ConsolePeer& peer) {
        std::size_t n = 0;
        for (const console_peer::ParamWrite& w : peer.changesFromEditor())
            n += w.module == kInputFader ? 1 : 0;
        return n;
    }

    Prompts prompts;
    NS_Utilities::ScopedUserPrompts scoped{&prompts};
};

// The editor started without a console; the user edited, or opened a saved show, and then
// chose the console's ports. That console never had those settings, and nothing of them is sent
// unasked: the first connection says so once, and where the two are made equal. Without an edit
// (a save changes nothing) the first connection says nothing, as ever.
TEST_F(ConsoleConnection, TheFirstConnectionSaysTheEditorAndTheConsoleDifferUntilASynchronisation) {
    const QString show = QDir(m_folder.path()).filePath(QStringLiteral("show.QNE"));
    {
        // A show saved in a run of its own.
        auto host = startHost();
        ASSERT_NE(host->memAPI(), nullptr);
        editFader(*host, 321);
        prompts.file = show;
        QAction* saveAs = fileEntry(*host, QStringLiteral("Save As..."));
        ASSERT_NE(saveAs, nullptr);
        saveAs->trigger();
        ASSERT_TRUE(QFile::exists(show));
        EXPECT_TRUE(host->shutdown());
    }
    const struct {
        const char* name;
        std::function<void(CEditorHost&)> beforeConnecting;
        QStringList shown;
    } cases[] = {
        {"an edit", [](CEditorHost& host) { editFader(host, 654); }, {kFirstConnectionText}},
        {"a show opened",
         [&](CEditorHost& host) {
             prompts.file = show;
             QAction* open = fileEntry(host, QStringLiteral("Open..."));
             ASSERT_NE(open, nullptr);
             open->trigger();
             ASSERT_EQ(host.memAPI()->MAPI_getValue(kInputFader, 0, kEditedChannel, false, nullptr), 321);
         },
         {kFirstConnectionText}},
        {"a save only",
         [&](CEditorHost& host) {
             prompts.file = QDir(m_folder.path()).filePath(QStringLiteral("saved.QNE"));
             QAction* saveAs = fileEntry(host, QStringLiteral("Save As..."));
             ASSERT_NE(saveAs, nullptr);
             saveAs->trigger();
             ASSERT_TRUE(QFile::exists(prompts.file));
         },
         {}},
        {"nothing done", [](CEditorHost&) {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.shown.clear();
        // No ports remembered: the editor starts without a console.
        QFile::remove(m_folder.settingsFile());
        auto peer = makePeer(0, true);
        auto host = startHost();
        ASSERT_NE(host->memAPI(), nullptr);
        ASSERT_NO_FATAL_FAILURE(c.beforeConnecting(*host));
        // The worker has met what was set before the console is reached.
        runFor(100);
        choosePeer(*host, *peer, 0);
        ASSERT_TRUE(waitUntil([&] { return online(*host); }));
        if (!c.shown.isEmpty()) {
            ASSERT_TRUE(waitUntil([&] { return !prompts.shown.isEmpty(); }));
        }
        // Every console message announces the state again: told once.
        runFor(150);
        EXPECT_EQ(prompts.shown, c.shown);
        EXPECT_EQ(faderWrites(*peer), 0u);
        EXPECT_TRUE(host->shutdown());
    }
}

// A console plugged in after the editor started is offered the next time the port dialog opens,
// and one pulled out no more. Plugged back at the same place under the same name it is the same
// port to the editor, still chosen, and is taken up again; back at another place it is a new port.
TEST_F(ConsoleConnection, ThePortDialogOffersThePortsPresentWhenItOpens) {
    TimingPolicy timing;
    // chosen: a console gone quiet counts as gone soon after its 20 ms alive messages stop.
    timing.consoleAliveMs = 300;
    auto host = startHost(timing);
    ASSERT_NE(host->memAPI(), nullptr);
    const QStringList consolePorts[2] = {{QStringLiteral("1: Console out")},
                                         {QStringLiteral("1: Console in")}};
    inPortDialog(*host, [](CPortChooser& chooser) {
        EXPECT_TRUE(listedPorts(chooser, false).isEmpty());
        EXPECT_TRUE(listedPorts(chooser, true).isEmpty());
        EXPECT_NE(chooser.findChild<QLabel*>(QStringLiteral("noPortsNote")), nullptr);
    });

    // Plugged in.
    auto peer = makePeer(0, true);
    inPortDialog(*host, [&](CPortChooser& chooser) {
        EXPECT_EQ(listedPorts(chooser, false), consolePorts[0]);
        EXPECT_EQ(listedPorts(chooser, true), consolePorts[1]);
    });
    choosePeer(*host, *peer, 0);
    ASSERT_TRUE(waitUntil([&] { return online(*host); }));
    EXPECT_TRUE(peer->waitFromEditor(MessageKind::StatusRequest, 1));
    const QUuid input = host->ports()->chosen(false);
    const QUuid output = host->ports()->chosen(true);

    // Pulled out: no more offered, still the choice.
    peer.reset();
    ASSERT_TRUE(waitUntil([&] { return !online(*host); }));
    inPortDialog(*host, [&](CPortChooser& chooser) {
        EXPECT_TRUE(listedPorts(chooser, false).isEmpty());
        EXPECT_EQ(chooser.input(), input);
        EXPECT_EQ(chooser.output(), output);
    });

    // Plugged back at the same place: the same ports, chosen as they were, taken up with OK.
    peer = makePeer(0, true);
    inPortDialog(*host, [&](CPortChooser& chooser) {
        EXPECT_EQ(listedPorts(chooser, false), consolePorts[0]);
        EXPECT_EQ(chooser.input(), input);
        EXPECT_EQ(chooser.output(), output);
        chooser.accept();
    });
    ASSERT_TRUE(waitUntil([&] { return online(*host); }));
    EXPECT_TRUE(peer->waitFromEditor(MessageKind::StatusRequest, 1));

    // Back behind another interface: another place, new ports.
    peer.reset();
    ASSERT_TRUE(waitUntil([&] { return !online(*host); }));
    console_peer::PeerOptions other;
    other.name = QStringLiteral("Other");
    other.alive = false;
    ConsolePeer before(other);
    peer = makePeer(0, true);
    inPortDialog(*host, [&](CPortChooser& chooser) {
        EXPECT_EQ(listedPorts(chooser, false),
                  (QStringList{QStringLiteral("1: Other out"), QStringLiteral("2: Console out")}));
        EXPECT_EQ(chooser.input(), input);
    });
    choosePeer(*host, *peer, 0);
    EXPECT_NE(host->ports()->chosen(false), input);
    EXPECT_NE(host->ports()->chosen(true), output);
    ASSERT_TRUE(waitUntil([&] { return online(*host); }));
    EXPECT_TRUE(peer->waitFromEditor(MessageKind::StatusRequest, 1));
    EXPECT_TRUE(host->shutdown());
}

// The console turns busy at the desk (a file access) while a synchronisation runs: the run ends
// naming the busy console, not a wait that ran out, and the console's own warning follows once
// it is free.
TEST_F(ConsoleConnection, ASynchronisationThatMeetsTheConsoleBusyNamesIt) {
    auto dims = std::make_shared<console_peer::LateDimensions>();
    auto peer = makePeer(0, true, dims);
    auto host = startHost();
    ASSERT_NE(host->memAPI(), nullptr);
    dims->api = host->memAPI();
    ASSERT_TRUE(takePeerPorts(*host, *peer));
    std::atomic<bool> busy{false};
    std::atomic<int> requests{0};
    peer->setHook([&](const console_peer::LogEntry& m, ConsolePeer& console) {
        // The desk opens a file while the editor reads the console's settings.
        if (m.direction == console_peer::Direction::FromEditor && m.kind == MessageKind::ParamRequest &&
            ++requests == 20 && !busy.exchange(true)) {
            EXPECT_TRUE(console.setBusy(console_peer::BusyMarker::FileAccess, true));
        }
        return false;
    });
    const QString said = synchroniseFromMenu(*host, false);
    EXPECT_TRUE(busy);
    const QString failed =
        QStringLiteral("Synchronisation failed: In Console, Cascade Synchronized or File Accessed. (-663)");
    EXPECT_EQ(said, failed + QStringLiteral("\nThe console is offline."));
    EXPECT_EQ(host->mainWindow()->statusBar()->currentMessage(), failed);
    EXPECT_TRUE(prompts.shown.isEmpty());

    ASSERT_TRUE(peer->setBusy(console_peer::BusyMarker::FileAccess, false));
    ASSERT_TRUE(waitUntil([&] { return !prompts.shown.isEmpty(); }));
    EXPECT_EQ(prompts.shown, QStringList{kBusyText});
    dims->api = nullptr;
    EXPECT_TRUE(host->shutdown());
}

// The host's times are its memory API's: the console's supervision and the replies it waits for
// run on the times the host was given, above and below their usual values alike.
TEST_F(ConsoleConnection, TheHostsTimesAreItsMemoryAPIs) {
    for (const int ms : {400, 7000}) {
        SCOPED_TRACE(ms);
        TimingPolicy timing;
        timing.consoleAliveMs = ms;
        timing.replyTimeoutMs = ms + 1;
        auto host = startHost(timing);
        auto* memory = dynamic_cast<StdIMemAPI_zel7a*>(host->memAPI());
        ASSERT_NE(memory, nullptr);
        EXPECT_EQ(memory->timing().consoleAliveMs, ms);
        EXPECT_EQ(memory->timing().replyTimeoutMs, ms + 1);
        EXPECT_TRUE(host->shutdown());
    }
}

} // namespace

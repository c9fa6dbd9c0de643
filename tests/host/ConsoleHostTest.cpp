// The host with the real console library and MIDI transport, over the MIDI
// service's loopback, with the console peer as the console. Every setting
// lives in a scratch folder of the test: the host's settings file and the
// port store's user settings.
#include "ConsoleHostSupport.h"

#include "console/libraries/COrlanLibInfo.h"
#include "console/link/SysexMessages.h"
#include "console/model/map/MapNumbers.h"
#include "host/ClientServices.h"
#include "host/ConsolePorts.h"
#include "host/HostMainWindow.h"
#include "host/HostMenus.h"
#include "host/HostPrefs.h"
#include "host/MidiProxy.h"
#include "host/OnlineIndicator.h"
#include "host/PortChooser.h"
#include "host/SyncWindow.h"
#include "host/WindowManager.h"
#include "memapi/IMemAPI.h"
#include "memapi/StdIMemAPI_zel7a.h"
#include "platform/midiservice/MidiService.h"
#include "platform/utilities/UserPrompts.h"
#include "transport/IMIDIPortAccessor_zel7a.h"
#include "tests/support/GuiStallWatch.h"
#include "tests/support/consolepeer/ConsolePeer.h"

#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <functional>

namespace {

using console_peer::ConsolePeer;
using console_peer::MessageKind;
using console_peer::Milliseconds;
using console_peer::PeerOptions;

using namespace console_host;

class ConsoleHost : public ConsoleHostFixture {
protected:
    void SetUp() override {
        ConsoleHostFixture::SetUp();
        m_stub = m_folder.addStub(QStringLiteral("stub"));
    }

    QString m_stub;
};

TEST_F(ConsoleHost, StartsWithTheConsoleLibraryAndHandsItOn) {
    auto peer = makePeer(0, true);
    auto host = makeHost();
    IMemAPI* api = host->memAPI();
    ASSERT_NE(api, nullptr) << host->mainWindow()->statusBar()->currentMessage().toStdString();
    EXPECT_EQ(api->MAPI_workspace(nullptr), host->mainWindow()->workspace());
    EXPECT_EQ(api->MAPI_ioProxy(0), host->midiProxy());
    EXPECT_EQ(api->MAPI_prefs(), host->prefs());
    EXPECT_EQ(api->MAPI_cs(), static_cast<IClientServices*>(host->services()));
    // Offline on the console's first memory: nothing chosen yet.
    EXPECT_EQ(api->MAPI_online(), 1u);
    EXPECT_EQ(host->onlineIndicator()->state(), COnlineIndicator::State::NoPorts);
    EXPECT_FALSE(host->ports()->isOpen(false));
    EXPECT_TRUE(host->mainWindow()->standingHint().contains(QLatin1String("MIDI Ports")));

    // Add-ons and their windows get the memory API.
    EXPECT_EQ(stubMemAPI(m_stub), api);
    long code = 0;
    QWidget* window = host->windows()->openEditor(stubClass(), 1, true, &code);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->property("memAPI").toULongLong(), quintptr(api));
    EXPECT_TRUE(host->shutdown());
    EXPECT_EQ(host->memAPI(), nullptr);
}

// The reasons an add-on was skipped stay in view after the port hint, and the status bar's
// history keeps both.
TEST_F(ConsoleHost, SkippedAddOnsStayInViewAfterThePortHint) {
    m_folder.addFile(QStringLiteral("libbroken_addon.so"), QByteArray("not a library"));
    auto host = makeHost();
    ASSERT_NE(host->memAPI(), nullptr);
    const QString shown = host->mainWindow()->statusBar()->currentMessage();
    EXPECT_TRUE(shown.contains(QLatin1String("libbroken_addon.so skipped: "))) << shown.toStdString();
    const QStringList history = host->mainWindow()->messageHistory();
    ASSERT_GE(history.size(), 2);
    EXPECT_TRUE(history.filter(QLatin1String("MIDI Ports")).size() == 1);
    EXPECT_TRUE(host->mainWindow()->statusBar()->toolTip().contains(QLatin1String("libbroken_addon.so")));
    EXPECT_TRUE(host->shutdown());
}

// The first start: the way to the console stands in the status bar while its ports are not
// chosen, behind the messages that come and go, and leaves once they are.
TEST_F(ConsoleHost, ThePortHintStandsUntilThePortsAreChosen) {
    auto peer = makePeer(0, true);
    auto host = makeHost();
    ASSERT_NE(host->memAPI(), nullptr);
    host->mainWindow()->show();
    auto* hint = host->mainWindow()->statusBar()->findChild<QLabel*>(QStringLiteral("standingHint"));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), QStringLiteral("Choose the console's MIDI ports with File > MIDI Ports..."));
    // The start keeps the hint once in the history and shows it as the hint, not as a message
    // drawn over it: painted once, whole.
    EXPECT_TRUE(host->mainWindow()->statusBar()->currentMessage().isEmpty());
    EXPECT_EQ(host->mainWindow()->messageHistory().filter(hint->text()).size(), 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(hint->isVisible());
    host->mainWindow()->showMessage(QStringLiteral("Something else."));
    EXPECT_FALSE(hint->isVisible());
    host->mainWindow()->statusBar()->clearMessage();
    EXPECT_TRUE(hint->isVisible());
    savePictures(host->mainWindow(), QStringLiteral("host_first_start"));

    choosePeer(*host, *peer, 0);
    EXPECT_TRUE(hint->text().isEmpty());
    EXPECT_FALSE(hint->isVisible());
    EXPECT_TRUE(host->shutdown());
}

// The port dialog says why a list holds no port and how a console is connected.
TEST_F(ConsoleHost, ThePortDialogSaysWhyNoPortIsListed) {
    const QList<MidiPortInfo> one = {{1, QUuid::createUuid(), QStringLiteral("USB MIDI 1")}};
    const struct {
        const char* name;
        QList<MidiPortInfo> inputs, outputs;
        QString said; // empty: no note
    } cases[] = {
        {"none at all", {}, {}, QStringLiteral("No ALSA or JACK MIDI port was found.")},
        {"no input", {}, one, QStringLiteral("No ALSA or JACK MIDI input port was found.")},
        {"no output", one, {}, QStringLiteral("No ALSA or JACK MIDI output port was found.")},
        {"both", one, one, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPortChooser chooser(c.inputs, c.outputs);
        auto* note = chooser.findChild<QLabel*>(QStringLiteral("noPortsNote"));
        if (c.said.isEmpty()) {
            EXPECT_EQ(note, nullptr);
            continue;
        }
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->text().startsWith(c.said)) << note->text().toStdString();
        EXPECT_TRUE(note->text().contains(QLatin1String("USB-MIDI interface")));
        EXPECT_TRUE(note->text().contains(QLatin1String("open this dialog again")));
    }
    CPortChooser empty({}, {});
    empty.show();
    savePictures(&empty, QStringLiteral("midi_ports_none_found"));
}

TEST_F(ConsoleHost, ChoosesThePeersPortsAndComesOnline) {
    auto peer = makePeer(0, true);
    auto host = makeHost();
    ASSERT_NE(host->memAPI(), nullptr);
    host->mainWindow()->resize(1024, 700);
    host->mainWindow()->show();
    choosePeer(*host, *peer, 0);
    EXPECT_TRUE(host->ports()->isOpen(false));
    EXPECT_TRUE(host->ports()->isOpen(true));
    EXPECT_EQ(host->ports()->openName(false), QStringLiteral("Console out"));
    EXPECT_EQ(host->ports()->openName(true), QStringLiteral("Console in"));

    // The peer's alive messages reach the memory API through the proxy.
    ASSERT_TRUE(waitUntil([&] { return online(*host); }));
    EXPECT_GT(host->midiProxy()->delivered(), 0u);
    ASSERT_TRUE(
        waitUntil([&] { return host->onlineIndicator()->state() == COnlineIndicator::State::Online; }));
    EXPECT_TRUE(host->onlineIndicator()->isVisible());

    // What the memory API sends reaches the peer: its start-up requests
    // (with the status request: the workspace's parent is the main window)
    // and a message of its own.
    EXPECT_TRUE(peer->waitFromEditor(MessageKind::StatusRequest, 1));
    const SysexBytes status = buildStatusRequest(0);
    EXPECT_EQ(host->memAPI()->MAPI_sendMIDI(status.data(), int(status.size())), 0);
    EXPECT_TRUE(peer->waitFromEditor(MessageKind::StatusRequest, 2));

    QCoreApplication::processEvents();
    const QPixmap shot = host->mainWindow()->grab();
    EXPECT_EQ(shot.size(), QSize(1024, 700));
    EXPECT_TRUE(shot.save(artefact(QStringLiteral("host_main_window_online.png"))));
    EXPECT_TRUE(host->shutdown());
}

// Edits of modules of every size, on their last channels and on parameters
// far into a module, reach the console as they are made: the setup and
// key-selection modules as much as the channel modules. The console takes
// every one.
TEST_F(ConsoleHost, EditsReachTheConsoleOnEveryChannelAndParameterOfTheMap) {
    namespace map = NSMapModule;
    namespace param = NSMapParam;
    auto peer = makePeer(0, true);
    auto host = makeHost();
    ASSERT_NE(host->memAPI(), nullptr);
    ASSERT_TRUE(takePeerPorts(*host, *peer));
    IMemAPI* api = host->memAPI();
    const console_peer::ParamWrite edits[] = {
        {map::kBackupKeySelect, param::kBackupKeySelect::kKeySelectEQUpper, 0, 1},
        {map::kSetupRecallSafeIn, param::kSetupRecallSafeIn::kRecallSafeOn, 10, 1},
        {map::kSetupRecallSafeIn, param::kSetupRecallSafeIn::kRecallSafeOn, 63, 1},
        {map::kSetupRecallSafeHA, param::kSetupRecallSafeHA::kRecallSafeOn, 82, 1},
        {map::kSetupRecallSafeHA, param::kSetupRecallSafeHA::kRecallSafeOn, 127, 1},
        {map::kSetupSoloSafeInput, param::kSetupSoloSafeInput::kSoloSafe, 40, 1},
        {map::kSetupSoloSafeInput, param::kSetupSoloSafeInput::kSoloSafe, 63, 1},
        {map::kSetupSoloSafeMix, param::kSetupSoloSafeMix::kSoloSafe, 20, 1},
        {map::kSetupSoloSafeMix, param::kSetupSoloSafeMix::kSoloSafe, 23, 1},
        {map::kSetupSoloSafeMatrix, param::kSetupSoloSafeMatrix::kSoloSafe, 7, 1},
        {map::kSetupSoloSafeStereo, param::kSetupSoloSafeStereo::kSoloSafe, 3, 1},
        {map::kInputEQ, param::kInputEQ::kEQ4G, 63, 10},
        {map::kMixEQ, param::kMixEQ::kEQ8G, 23, 10},
    };
    for (const console_peer::ParamWrite& e : edits)
        api->MAPI_setValue(short(e.module), short(e.parameter), short(e.channel), unsigned(e.value),
                           api->MAPI_dirtyMaskAll(nullptr), 1);
    for (const console_peer::ParamWrite& e : edits)
        EXPECT_TRUE(waitUntil([&] {
            const std::vector<console_peer::ParamWrite> changes = peer->changesFromEditor();
            return std::find(changes.begin(), changes.end(), e) != changes.end();
        })) << e.module
            << "/" << e.parameter << " channel " << e.channel;
    EXPECT_TRUE(peer->refused().empty()) << peer->refused().size() << " refused";
    EXPECT_TRUE(host->shutdown());
}

TEST_F(ConsoleHost, ConsoleWarningsShowInTheStatusBarAsPlainText) {
    auto peer = makePeer(0, true);
    auto host = makeHost();
    ASSERT_NE(host->memAPI(), nullptr);
    host->mainWindow()->show();
    choosePeer(*host, *peer, 0);
    ASSERT_TRUE(waitUntil([&] { return online(*host); }));
    const QString text = QStringLiteral("<b>CH 1</b> & CH 2 clip");
    ASSERT_TRUE(peer->sendWarning(7, 3, 30, text.toStdString()));
    QStatusBar* bar = host->mainWindow()->statusBar();
    EXPECT_TRUE(waitUntil([&] { return bar->currentMessage() == text; }));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(host->onlineIndicator()->isVisible());
    EXPECT_TRUE(host->shutdown());
}

TEST_F(ConsoleHost, SilentConsoleShowsOffline) {
    auto peer = makePeer(0, false);
    auto host = makeHost();
    ASSERT_NE(host->memAPI(), nullptr);
    choosePeer(*host, *peer, 0);
    runFor(150);
    EXPECT_EQ(host->memAPI()->MAPI_online(), 1u);
    EXPECT_EQ(host->onlineIndicator()->state(), COnlineIndicator::State::Offline);
    EXPECT_TRUE(peer->fromEditor().empty());

    peer->sendAlive();
    ASSERT_TRUE(
        waitUntil([&] { return host->onlineIndicator()->state() == COnlineIndicator::State::Online; }));
    // What the memory API's alive timer does when the console falls silent.
    ASSERT_TRUE(QMetaObject::invokeMethod(host->memAPI()->MAPI_qself(), "consoleNotResponding"));
    EXPECT_EQ(host->memAPI()->MAPI_online(), 1u);
    EXPECT_EQ(host->onlineIndicator()->state(), COnlineIndicator::State::Offline);
    EXPECT_TRUE(host->shutdown());
}

// Records the warnings the memory API shows through the prompt seam.
class WarningRecorder : public NS_Utilities::IUserPrompts {
public:
    struct Shown {
        QWidget* parent;
        QString text;
    };
    QList<Shown> shown;
    QMessageBox::StandardButton message(QMessageBox::Icon, QWidget* parent, const QString&,
                                        const QString& text, QMessageBox::StandardButtons,
                                        QMessageBox::StandardButton) override {
        shown.append({parent, text});
        return QMessageBox::Ok;
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString existingDirectory(QWidget*, const QString&, const QString&) override { return {}; }
};

// The console's cable is pulled while the user edits A and B, an engineer at the desk sets A and
// C, and the console is opened again: whether the host noticed the silence in between or not, the
// new console gets nothing of what was edited meanwhile, the user is told once, and an edit made
// after goes out.
TEST_F(ConsoleHost, EditsMadeWhileTheCableWasPulledStayInTheEditor) {
    constexpr short kFader = 39, kA = 5, kB = 6, kC = 7, kLater = 8;
    const struct {
        const char* name;
        int aliveMs; // the host's console-alive time
        unsigned stateBetween;
    } cases[] = {
        {"the host notices the silence", 300, 1u},
        {"the console is back before the host notices", 600000, 3u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WarningRecorder warnings;
        NS_Utilities::ScopedUserPrompts scoped(&warnings);
        auto peer = makePeer(0, true);
        HostOptions o = m_folder.options(false);
        o.loadConsole = true;
        o.consoleLibrary = QStringLiteral(ZEL7A_CONSOLE_LIBRARY);
        o.timing.consoleAliveMs = c.aliveMs;
        auto host = std::make_unique<CEditorHost>(o);
        host->start();
        host->mainWindow()->show();
        IMemAPI* api = host->memAPI();
        ASSERT_NE(api, nullptr);
        ASSERT_TRUE(takePeerPorts(*host, *peer));
        const auto edit = [&](short channel, int value) {
            ASSERT_EQ(api->MAPI_setValue(kFader, 0, channel, value, kDirtyMaskAll, 1), kMAPI_OK);
        };
        for (const auto& [channel, value] : {std::pair{kA, 100}, {kB, 110}, {kC, 120}})
            edit(channel, value);
        ASSERT_TRUE(waitUntil([&] { return peer->value(kFader, 0, kC) == 120; }));

        peer.reset();
        edit(kA, 700);
        edit(kB, 710);
        // The worker has taken both edits for the console (and found no console) before it is back.
        const unsigned console = api->MAPI_dirtyMaskConsole(nullptr);
        ASSERT_TRUE(waitUntil([&] {
            return api->MAPI_testAndClearDirty(kFader, 0, kA, console, false) != kMAPI_OK &&
                   api->MAPI_testAndClearDirty(kFader, 0, kB, console, false) != kMAPI_OK;
        }));
        ASSERT_TRUE(waitUntil([&] { return api->MAPI_online() == c.stateBetween; }));
        runFor(50);
        peer = makePeer(0, true);
        for (const auto& [channel, value] : {std::pair{kA, 300}, {kB, 110}, {kC, 320}})
            peer->setValue(kFader, 0, channel, value);
        IMIDIPortAccessor_zel7a* ports = host->ports()->accessor();
        host->applyPortChoice(ports->portIdentity(peer->transportInputName(), false),
                              ports->portIdentity(peer->transportOutputName(), true), 0);
        ASSERT_TRUE(waitUntil([&] { return !warnings.shown.isEmpty(); }));
        EXPECT_EQ(
            warnings.shown[0].text,
            QStringLiteral(
                "Console Was Not Reached.\nEdits Made Meanwhile Were Not Sent.\nPlease Re-Synchronize."));
        EXPECT_EQ(warnings.shown[0].parent, host->mainWindow()->workspace());
        // Online when it warned; a loaded machine may starve the short alive time meanwhile, and
        // the console's next alive message brings it back.
        ASSERT_TRUE(waitUntil([&] { return online(*host); }));

        edit(kLater, 555);
        ASSERT_TRUE(waitUntil([&] { return peer->value(kFader, 0, kLater) == 555; }));
        runFor(100);
        std::vector<console_peer::ParamWrite> faders;
        for (const console_peer::ParamWrite& w : peer->changesFromEditor())
            if (w.module == kFader)
                faders.push_back(w);
        EXPECT_EQ(faders, (std::vector<console_peer::ParamWrite>{{kFader, 0, kLater, 555}}));
        EXPECT_EQ(api->MAPI_getValue(kFader, 0, kA, false, nullptr), 700);
        EXPECT_EQ(api->MAPI_getValue(kFader, 0, kB, false, nullptr), 710);
        EXPECT_EQ(api->MAPI_getValue(kFader, 0, kC, false, nullptr), 120);
        EXPECT_EQ(warnings.shown.size(), 1);
        EXPECT_TRUE(host->shutdown());
        host.reset();
    }
}

TEST_F(ConsoleHost, DeviceNumberDecidesWhichConsoleAnswers) {
    const struct {
        int peerDevice;
        int chosen;
        bool answers;
    } cases[] = {{3, 3, true}, {3, 0, false}, {0, 7, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "console " << c.peerDevice << ", chosen " << c.chosen);
        QFile::remove(m_folder.settingsFile());
        auto peer = makePeer(c.peerDevice, true);
        auto host = makeHost();
        ASSERT_NE(host->memAPI(), nullptr);
        choosePeer(*host, *peer, c.chosen);
        EXPECT_EQ(host->prefs()->value(kPrefMidiDeviceNumber), QVariant(c.chosen));
        if (c.answers) {
            EXPECT_TRUE(waitUntil([&] { return online(*host); }));
        } else {
            // Several alive messages of the other device arrive and change nothing.
            EXPECT_TRUE(waitUntil([&] { return host->midiProxy()->delivered() >= 5; }));
            QCoreApplication::processEvents();
            EXPECT_EQ(host->memAPI()->MAPI_online(), 1u);
        }
        EXPECT_TRUE(host->shutdown());
    }
}

TEST_F(ConsoleHost, AnotherDeviceNumberTakesTheLinkDownUntilThatConsoleAnswers) {
    auto peer = makePeer(4, true);
    auto host = makeHost();
    ASSERT_NE(host->memAPI(), nullptr);
    choosePeer(*host, *peer, 4);
    ASSERT_TRUE(
        waitUntil([&] { return host->onlineIndicator()->state() == COnlineIndicator::State::Online; }));
    // The same console keeps talking under its number; the editor listens
    // for another one now.
    choosePeer(*host, *peer, 5);
    const quint64 before = host->midiProxy()->delivered();
    EXPECT_TRUE(waitUntil([&] { return host->midiProxy()->delivered() >= before + 5; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(host->memAPI()->MAPI_online(), 1u);
    EXPECT_EQ(host->onlineIndicator()->state(), COnlineIndicator::State::Offline);
    // Back to its number: it is taken up again, start-up requests and all.
    peer->clearLog();
    choosePeer(*host, *peer, 4);
    EXPECT_TRUE(waitUntil([&] { return online(*host); }));
    EXPECT_TRUE(peer->waitFromEditor(MessageKind::StatusRequest, 1));
    EXPECT_TRUE(host->shutdown());
}

TEST_F(ConsoleHost, PortsAndDeviceAreRememberedAcrossRuns) {
    auto peer = makePeer(2, true);
    {
        auto host = makeHost();
        ASSERT_NE(host->memAPI(), nullptr);
        choosePeer(*host, *peer, 2);
        EXPECT_TRUE(waitUntil([&] { return online(*host); }));
        EXPECT_TRUE(host->shutdown());
    }
    {
        // Opened at start, without asking.
        auto host = makeHost();
        ASSERT_NE(host->memAPI(), nullptr);
        EXPECT_TRUE(host->ports()->isOpen(false));
        EXPECT_TRUE(host->ports()->isOpen(true));
        EXPECT_EQ(host->prefs()->value(kPrefMidiDeviceNumber), QVariant(2));
        EXPECT_TRUE(waitUntil([&] { return online(*host); }));
        EXPECT_TRUE(host->shutdown());
    }
    peer.reset();
    {
        // The console's ports are gone: said so, and nothing is open.
        auto host = makeHost();
        ASSERT_NE(host->memAPI(), nullptr);
        EXPECT_FALSE(host->ports()->isOpen(false));
        EXPECT_EQ(host->onlineIndicator()->state(), COnlineIndicator::State::NoPorts);
        EXPECT_TRUE(host->mainWindow()->statusBar()->currentMessage().contains(
            QLatin1String("The console's MIDI input port \"Console out\" is not present.")));
        EXPECT_TRUE(host->shutdown());
    }
}

TEST_F(ConsoleHost, ProxyHandsOnlySystemExclusiveToTheMemoryAPI) {
    auto peer = makePeer(0, false);
    auto host = makeHost();
    ASSERT_NE(host->memAPI(), nullptr);
    choosePeer(*host, *peer, 0);
    // Only the test's own messages cross: the peer answers none of the
    // editor's requests meanwhile.
    peer->setSilent(true);
    const quint64 passedBefore = host->midiProxy()->passedOver();
    const quint64 deliveredBefore = host->midiProxy()->delivered();
    // A note-on goes to the transport's observers at once, on the sender's thread.
    peer->sendRaw(SysexBytes{0x90, 0x3C, 0x40});
    EXPECT_EQ(host->midiProxy()->passedOver(), passedBefore + 1);
    EXPECT_EQ(host->midiProxy()->delivered(), deliveredBefore);
    peer->sendAlive();
    EXPECT_TRUE(waitUntil([&] { return host->midiProxy()->delivered() == deliveredBefore + 1; }));
    EXPECT_EQ(host->midiProxy()->passedOver(), passedBefore + 1);
    EXPECT_TRUE(host->shutdown());
}

TEST_F(ConsoleHost, TheSyncWindowRunsSynchronisationsWithProgressAndCancel) {
    auto dims = std::make_shared<console_peer::LateDimensions>();
    auto peer = makePeer(0, true, dims);
    auto host = makeHost();
    ASSERT_NE(host->memAPI(), nullptr);
    dims->api = host->memAPI();
    host->mainWindow()->resize(1024, 700);
    host->mainWindow()->show();
    choosePeer(*host, *peer, 0);
    ASSERT_TRUE(waitUntil([&] { return online(*host); }));

    auto* window = new CSyncWindow(nullptr, false, {}, host->mainWindow());
    window->SetMemAPI(host->memAPI());
    window->show();
    auto* start = window->findChild<QPushButton*>(QStringLiteral("start"));
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(start->isEnabled());
    savePictures(window, QStringLiteral("sync_window_ready"));

    // Editor to console, watched while it runs.
    window->findChild<QRadioButton*>(QStringLiteral("send"))->setChecked(true);
    QStringList labels;
    QList<int> values;
    bool pictured = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        if (labels.isEmpty() || labels.last() != dialog->labelText())
            labels << dialog->labelText();
        values << dialog->value();
        if (!pictured && dialog->labelText().startsWith(QStringLiteral("Sending "))) {
            pictured = true;
            savePictures(dialog, QStringLiteral("sync_progress_sending"));
        }
    });
    watch.start(5);
    QTest::mouseClick(start, Qt::LeftButton);
    watch.stop();
    EXPECT_TRUE(pictured);
    // The run's own texts: the prologue asked for, the entries sent.
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [](const QString& l) { return l.startsWith(QStringLiteral("Receiving ")); }));
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [](const QString& l) { return l.startsWith(QStringLiteral("Sending ")); }));
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_FALSE(peer->records().empty());
    EXPECT_EQ(window->statusText(), QStringLiteral("Synchronisation finished."));
    window->show(); // a finished run closes the window; it is shown again for its picture
    savePictures(window, QStringLiteral("sync_window_finished"));
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Console to editor, cancelled from the progress dialog part-way, in a window of its own.
    window = new CSyncWindow(nullptr, false, {}, host->mainWindow());
    window->SetMemAPI(host->memAPI());
    window->show();
    start = window->findChild<QPushButton*>(QStringLiteral("start"));
    window->findChild<QRadioButton*>(QStringLiteral("receive"))->setChecked(true);
    bool cancelled = false;
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        if (cancelled || peer->bulkRequests().size() < 3)
            return;
        auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        cancelled = true;
        savePictures(dialog, QStringLiteral("sync_progress_receiving"));
        auto* button = dialog->findChild<QPushButton*>();
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    });
    cancel.start(5);
    QTest::mouseClick(start, Qt::LeftButton);
    cancel.stop();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(window->statusText(), QStringLiteral("Synchronisation cancelled."));
    EXPECT_TRUE(start->isEnabled());
    // Every alive message of the console announces its online state again: the outcome stays
    // until the next run.
    const quint64 delivered = host->midiProxy()->delivered();
    EXPECT_TRUE(waitUntil([&] { return host->midiProxy()->delivered() >= delivered + 3; }));
    runFor(50);
    ASSERT_TRUE(online(*host));
    EXPECT_EQ(window->statusText(), QStringLiteral("Synchronisation cancelled."));
    savePictures(window, QStringLiteral("sync_window_cancelled"));
    // kBackupFileAccess / kAccess channel 1 is back at 0 after the cancel too.
    EXPECT_EQ(peer->value(366, 0, 1), 0);
    window->close();
    dims->api = nullptr;
    EXPECT_TRUE(host->shutdown());
}

// Library commands through the host: a clear made on an entry's slot object, as a library window
// makes it, is at the console before the call returns, which waits for the reply (shortened here)
// when none comes and leaves nothing to freeze the GUI later; commands made just before the user
// quits reach the console.
TEST_F(ConsoleHost, LibraryCommandsLeaveWithinTheCallAndNoneIsLostAtQuit) {
    auto peer = makePeer(0, true);
    auto host = makeHost();
    IMemAPI* api = host->memAPI();
    ASSERT_NE(api, nullptr);
    ASSERT_TRUE(takePeerPorts(*host, *peer));
    auto* memory = dynamic_cast<StdIMemAPI_zel7a*>(api);
    ASSERT_NE(memory, nullptr);
    // A later wait for the silent console would block the GUI thread for seconds, which a loaded
    // machine never makes of a turn of the event loop.
    TimingPolicy shorter = memory->timing();
    shorter.replyTimeoutMs = 3000;
    memory->setTiming(shorter);
    constexpr int kEntry = 12;
    COrlanLibInfoBase* slot = nullptr;
    ASSERT_EQ(api->MAPI_libraryInfo(0, kEntry, &slot, nullptr, 0, 0), 0);
    ASSERT_NE(slot, nullptr);
    const auto sentFor = [&](std::size_t from) {
        std::vector<std::string> names;
        const auto commands = peer->libraryCommands();
        for (std::size_t i = from; i < commands.size(); ++i)
            if (commands[i].entry == kEntry)
                names.push_back(commands[i].name);
        return names;
    };

    slot->setProperty("lib_store", true);
    ASSERT_EQ(sentFor(0), std::vector<std::string>{"LibStr__"});
    std::size_t from = peer->libraryCommands().size();
    peer->setReplyMode(console_peer::ReplyMode::None);
    QElapsedTimer clock;
    clock.start();
    slot->setProperty("lib_clear", true);
    EXPECT_GE(clock.elapsed(), shorter.replyTimeoutMs - 5);
    EXPECT_EQ(sentFor(from), std::vector<std::string>{"LibClr__"});
    peer->setReplyMode(console_peer::ReplyMode::Normal);
    // Nothing blocks the GUI thread afterwards.
    test_support::GuiStallWatch stalls;
    runFor(3 * shorter.replyTimeoutMs);
    EXPECT_LT(stalls.longestBlockedMs(), shorter.replyTimeoutMs / 2);

    // Made, and the editor quits at once.
    from = peer->libraryCommands().size();
    slot->setProperty("lib_store", true);
    slot->setProperty("lib_title", QStringLiteral("Last words"));
    slot->setProperty("lib_clear", true);
    EXPECT_TRUE(host->shutdown());
    EXPECT_EQ(sentFor(from), (std::vector<std::string>{"LibStr__", "LibTitl_", "LibClr__"}));
}

// The editor document as the memory API's stream slot saves it (empty when it fails).
QByteArray savedDocument(IMemAPI& api) {
    QByteArray document;
    QBuffer buffer(&document);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    return api.MAPI_saveViaStream(stream) == 0 ? document : QByteArray();
}

// Loads bytes through the memory API's stream slot; left: where the reading stood after it.
long loadDocument(IMemAPI& api, const QByteArray& bytes, qint64* left = nullptr) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    const long result = api.MAPI_loadViaStream(stream);
    if (left)
        *left = buffer.pos();
    return result;
}

// The host's embedding of the editor document (the memory API's stream slots) with the console
// online: a stream that does not read whole, at its end (the host's window state) or in the
// middle, is refused with a negative code and the open show keeps every value; whole streams load,
// also twice in a row, and the start-up requests a load asks for go out after it.
TEST_F(ConsoleHost, TheStreamSlotLoadsAWholeStreamOrNothing) {
    constexpr short kFader = 39, kChannel = 3;
    auto peer = makePeer(0, true);
    auto host = makeHost();
    IMemAPI* api = host->memAPI();
    ASSERT_NE(api, nullptr);
    ASSERT_TRUE(takePeerPorts(*host, *peer));
    ASSERT_EQ(api->MAPI_setValue(kFader, 0, kChannel, 500, kDirtyMaskAll, 1), kMAPI_OK);
    const QByteArray document = savedDocument(*api);
    ASSERT_FALSE(document.isEmpty());
    ASSERT_EQ(api->MAPI_setValue(kFader, 0, kChannel, 700, kDirtyMaskAll, 1), kMAPI_OK);
    const auto load = [&](const QByteArray& bytes, qint64* left = nullptr) {
        return loadDocument(*api, bytes, left);
    };

    for (const qsizetype cut : {qsizetype(1), document.size() / 2}) {
        SCOPED_TRACE(cut);
        qint64 at = -1;
        EXPECT_LT(load(document.left(document.size() - cut), &at), 0);
        EXPECT_EQ(at, 0);
        EXPECT_EQ(api->MAPI_getValue(kFader, 0, kChannel, false, nullptr), 700);
    }

    const std::size_t requests = peer->fromEditor(MessageKind::LibraryNameRequest).size();
    EXPECT_EQ(load(document), 0);
    EXPECT_EQ(load(document), 0);
    EXPECT_EQ(api->MAPI_getValue(kFader, 0, kChannel, false, nullptr), 500);
    ASSERT_TRUE(
        waitUntil([&] { return peer->fromEditor(MessageKind::LibraryNameRequest).size() >= requests + 12; }));
    EXPECT_TRUE(host->shutdown());
}

// Documents loaded while edits stream out to the console: a load takes the device number from the
// document's preferences again, and every message the console gets carries the one chosen, never
// another one in between (a console on another device would drop that edit).
TEST_F(ConsoleHost, EditsSentWhileDocumentsLoadCarryTheChosenDevice) {
    namespace map = NSMapModule;
    namespace param = NSMapParam;
    constexpr int kDevice = 3;
    // chosen: loads enough to fall among the worker's sends many times.
    constexpr int kLoads = 64;
    auto peer = makePeer(kDevice, true);
    auto host = makeHost();
    IMemAPI* api = host->memAPI();
    ASSERT_NE(api, nullptr);
    ASSERT_TRUE(takePeerPorts(*host, *peer, kDevice));
    const QByteArray document = savedDocument(*api);
    ASSERT_FALSE(document.isEmpty());
    // The fader and the pan of every input channel: more edits than go out in one burst, so that
    // the worker is still sending them, or waiting to, as a load runs on this thread.
    const short channels = short(api->MAPI_numChannels(map::kInputFader, nullptr));
    ASSERT_GT(channels, 0);
    for (int load = 0; load < kLoads; ++load) {
        for (short channel = 0; channel < channels; ++channel) {
            const unsigned mask = api->MAPI_dirtyMaskAll(nullptr);
            ASSERT_EQ(api->MAPI_setValue(map::kInputFader, param::kInputFader::kFader, channel,
                                         100 + load + channel, mask, 1),
                      kMAPI_OK);
            ASSERT_EQ(api->MAPI_setValue(map::kInputPan, param::kInputPan::kChannelPan, channel,
                                         (load + channel) % 2 == 0 ? 10 : 20, mask, 1),
                      kMAPI_OK);
        }
        ASSERT_EQ(loadDocument(*api, document), 0);
    }
    ASSERT_EQ(api->MAPI_setValue(map::kInputFader, param::kInputFader::kFader, 0, 999,
                                 api->MAPI_dirtyMaskAll(nullptr), 1),
              kMAPI_OK);
    ASSERT_TRUE(
        waitUntil([&] { return peer->value(map::kInputFader, param::kInputFader::kFader, 0) == 999; }));
    std::size_t checked = 0;
    for (const SysexBytes& message : peer->fromEditor()) {
        ASSERT_GT(message.size(), 2u);
        EXPECT_EQ(message[2] & 0x07, kDevice) << "message " << checked;
        ++checked;
    }
    EXPECT_GT(peer->fromEditor(MessageKind::ParamChange).size(), std::size_t(kLoads));
    EXPECT_TRUE(peer->refused().empty()) << peer->refused().size() << " refused";
    EXPECT_TRUE(host->shutdown());
}

} // namespace

// The mixer setup dialog as the user meets it: the host with the console
// library, the built add-on and the console peer on the MIDI service's
// loopback. The dialog opens modally from the File menu, shows what the
// console holds, and what it writes on OK is read off the peer. Pictures are
// kept as artefacts.

#include "host/EditorHost.h"
#include "host/HostMainWindow.h"
#include "host/HostMenus.h"
#include "memapi/IMemAPI.h"
#include "memapi/TimingPolicy.h"
#include "tests/addons/support/PromptAnswers.h"
#include "tests/host/AddOnHostFixture.h"
#include "widgets/controls/ControlsCommon.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>

using console_peer::ParamWrite;

namespace {

// Modules and elements of the map the test drives the console with.
constexpr int kSceneSurroundMode = 23;
constexpr int kSceneCenterBusControl = 24;
constexpr int kMixType = 29;
constexpr int kNumActiveFx = 117;
constexpr int kSetupPanNominal = 149;
constexpr int kSetupHX716 = 167;
constexpr int kSetupDIOCascade = 197;
// This constant and the three below it are parameters inside kSetupDIOCascade, not modules of
// their own. They go into the second argument of consoleSets and stored.
constexpr int kDIOCascadeFrom = 2;
constexpr int kDIOCascadeInPortSel = 4;
constexpr int kDIOCascadeOutSrcSel = 5;
constexpr int kDIOMachineID = 8;
constexpr int kSetupSurrBusGroup = 246;
constexpr int kSetupNetwork = 273;
constexpr int kBackupPhantomMaster = 332;
constexpr int kQRXSetup = 354;
// The four kQRX constants that follow kQRXSetup are parameters inside that module, used in the
// same way.
constexpr int kQRXConnect = 0;
constexpr int kQRXInPort = 1;
constexpr int kQRXOutPort = 8;
constexpr int kQRXMonitorPort = 9;

// Every message the editor logs while a test runs.
std::mutex s_logMutex;
// Filled only while keepMessage is installed as Qt's message handler, which the network settings
// test does for its own run. Both the writer and that test's final read hold s_logMutex, because
// Qt calls a handler on whichever thread logs.
QStringList s_log;
// Keeps the text alone and passes nothing on to the previous handler, so messages are not printed
// while this one is installed.
void keepMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
    std::lock_guard<std::mutex> lock(s_logMutex);
    s_log << text;
}

// A test prepares the console with consoleSets, notes how long the peer's log is, runs the dialog
// inside withDialog, and then compares what sentSince returns. The starting length has to be taken
// after the preparation and before the dialog opens, or the comparison covers the wrong stretch of
// the log.
class MixerSetupHost : public console_host::AddOnHostFixture {
protected:
    // startInSetUp is false because the tests differ in how they start: most call goOnline, which
    // starts with true, while the offline test calls start(false) itself.
    MixerSetupHost()
        : AddOnHostFixture({.builtAddOns = {QStringLiteral("zel7a_mixersetup_addon")},
                            .mainWindowSize = {900, 700},
                            .hostDimensions = true,
                            .startInSetUp = false}) {}

    void SetUp() override {
        AddOnHostFixture::SetUp();
        // The timing policy is shared by the whole process, so the values found here are kept for
        // TearDown to put back.
        m_timing = NSControls::timing();
    }

    void TearDown() override {
        // Restoring here rather than at the end of a test body also covers a test that left early
        // through a failed ASSERT.
        NSControls::setTiming(m_timing);
        AddOnHostFixture::TearDown();
    }

    // Hides the fixture's method of the same name and calls it after the start. On top of the
    // connection it gives the console a known network section and machine ID, which the tests
    // below take as their starting point.
    void goOnline() {
        ASSERT_NO_FATAL_FAILURE(start(true));
        AddOnHostFixture::goOnline();
        // The network section of a console that was set up.
        const int network[12] = {192, 168, 0, 10, 255, 255, 255, 0, 192, 168, 0, 1};
        // The parameter number is the position in the array: 0 to 3 hold the address, 4 to 7 the
        // mask and 8 to 11 the gateway. Parameter 3 therefore starts as 10 and parameter 11 as 1.
        for (int p = 0; p < 12; ++p)
            consoleSets(kSetupNetwork, p, 0, network[p]);
        // The dialog's machine ID 1, the one that talks to the QRX.
        consoleSets(kSetupDIOCascade, kDIOMachineID, 0, 0);
    }

    // Chooses "Mixer Setup..." and runs body on the dialog while its modal
    // loop runs; a dialog body leaves open is cancelled. Answers whether it
    // showed.
    bool withDialog(const std::function<void(QDialog*)>& body) {
        return withFileDialog(QStringLiteral("Mixer Setup..."), "MixerSetup", [&](QDialog* dialog) {
            // Taken before body runs, so a test can still ask after the modal loop whether this
            // dialog object exists.
            m_shown = dialog;
            body(dialog);
        });
    }

    // What the editor sent since a point of the peer's log, once every
    // awaited write has arrived and then the editor has had time to send
    // anything more (which a check for "nothing else" may miss, never
    // invent).
    std::vector<ParamWrite> sentSince(std::size_t from, int module = -1,
                                      const std::vector<ParamWrite>& awaited = {}) {
        // With nothing awaited the condition holds at once and only the fixed pause below remains.
        // Each awaited write is searched for on its own, so two equal entries would be satisfied
        // by a single write.
        EXPECT_TRUE(waitUntil([&] {
            const std::vector<ParamWrite> all = peer->changesFromEditor();
            return std::all_of(awaited.begin(), awaited.end(), [&](const ParamWrite& w) {
                // The start is clamped to the log's length, so a from beyond the end searches an
                // empty range instead of forming an iterator past it.
                return std::find(all.begin() + std::ptrdiff_t(std::min(from, all.size())), all.end(), w) !=
                       all.end();
            });
        }));
        // This pause is spent on every call, including those that expect no writes, because a
        // surplus write can only be noticed by giving it time to arrive.
        console_host::runFor(400);
        const std::vector<ParamWrite> all = peer->changesFromEditor();
        std::vector<ParamWrite> out;
        // Starts at from and keeps one module, or all of them when module is negative. With from
        // at 5 and eight entries in the log, entries 5 to 7 are looked at. The filter applies to
        // the result only: an awaited write of another module is waited for but not returned.
        for (std::size_t i = from; i < all.size(); ++i)
            if (module < 0 || all[i].module == module)
                out.push_back(all[i]);
        return out;
    }

    // Looks the child up by object name and type together, so a widget of another class under the
    // same name counts as missing. A miss is recorded as a failure and null is returned, since a
    // fatal ASSERT cannot be used in a function that returns a value.
    template <class T> static T* field(QDialog* dialog, const char* name) {
        T* found = dialog->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Chooses an entry of a combo box from its list, as the mouse does.
    static void pick(QComboBox* combo, const QString& text) {
        // The text has to match the entry exactly, padding spaces included; findText answers -1
        // when no entry does.
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        int chosen = -1;
        // activated is emitted for a choice by the user even when it equals the current entry, and
        // before pick looks at the result. This lets pick confirm the click although the dialog
        // may at once set the combo box back to another entry.
        const QMetaObject::Connection seen =
            QObject::connect(combo, &QComboBox::activated, combo, [&chosen](int i) { chosen = i; });
        combo->showPopup();
        QAbstractItemView* list = combo->view();
        // The popup has to be on screen before the item's rectangle is asked for and clicked.
        ASSERT_TRUE(waitUntil([&] { return list->isVisible(); }));
        const QRect item = list->visualRect(list->model()->index(index, 0));
        // The item may be wider than a narrow popup: click inside both.
        const QPoint at(qMin(item.center().x(), list->viewport()->width() / 2), item.center().y());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        ASSERT_TRUE(waitUntil([&] { return !list->isVisible(); }));
        // The slot writes to a local variable by reference, so the connection must not outlive
        // this call.
        QObject::disconnect(seen);
        // Compares the entry that was clicked, not the one now shown. The head amp test picks a
        // port that is already taken and finds the box back at index 0, which would fail a check
        // of currentIndex here.
        EXPECT_EQ(chosen, index) << text.toStdString();
    }

    // A click on a button's indicator end: a check or radio button stretched
    // by its layout takes clicks only on its indicator and text.
    static void click(QAbstractButton* button) {
        // The click lands 8 pixels from the left at half height, or in the middle when the button
        // is narrower than 16 pixels: a width of 200 gives x = 8, a width of 10 gives x = 5.
        QTest::mouseClick(button, Qt::LeftButton, {},
                          QPoint(qMin(8, button->width() / 2), button->height() / 2));
    }

    // Replaces a field's text by typing.
    static void type(QLineEdit* edit, const QString& text) {
        // Key events are used instead of setText so that each character passes the field's own
        // input checks. The old text is deleted first, so keys that the field rejects leave it
        // empty, and an empty text simply clears it.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    // The dialog need not be closed afterwards: refused network settings keep it open. Tests that
    // care check isVisible inside the body, while the dialog still exists.
    static void ok(QDialog* dialog) { click(dialog->findChild<QPushButton*>(QStringLiteral("buttonOk"))); }

    static QStringList items(QComboBox* combo) {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
        return out;
    }

    static QStringList addressTexts(QDialog* dialog) {
        QStringList out;
        // The texts come back in parameter order, so entry n can be compared directly with
        // parameter n of kSetupNetwork.
        for (const char* name : kAddressFields)
            out << dialog->findChild<QLineEdit*>(QLatin1String(name))->text();
        return out;
    }

    // The index of a name is also its parameter number in kSetupNetwork, and the network test
    // relies on this when it turns a typed field into an expected write. Index 7 is the last mask
    // byte and index 11 the last gateway byte, so the order must not change.
    static constexpr const char* kAddressFields[12] = {
        "ipAdr1",          "ipAdr2",          "ipAdr3",          "ipAdr4",
        "subnetMask1",     "subnetMask2",     "subnetMask3",     "subnetMask4",
        "defaultGateway1", "defaultGateway2", "defaultGateway3", "defaultGateway4"};

    // Becomes null by itself when the dialog is destroyed, which is how the first test observes
    // the deletion.
    QPointer<QDialog> m_shown;
    // The policy found in SetUp; tests may also copy it and change single values.
    TimingPolicy m_timing;
};

TEST_F(MixerSetupHost, ShowsWhatTheConsoleHoldsOnTheMainWindowAndGoesAfterEachRun) {
    goOnline();
    // The value is the index of the entry in the port list and the channel is the port counted
    // from 0. Value 3 on channel 0 therefore shows as SLOT2 1-8 in cb_HA_port1, and value 2 on
    // channel 5 selects index 2 in cb_HA_port6.
    consoleSets(kSetupHX716, 0, 0, 3);
    consoleSets(kSetupHX716, 0, 5, 2);
    consoleSets(kBackupPhantomMaster, 0, 9, 1);
    consoleSets(kSetupPanNominal, 1, 0, 1);
    consoleSets(kNumActiveFx, 0, 0, 6);
    consoleSets(kQRXSetup, kQRXInPort, 0, 2);
    // Under input 2 the monitor value is 8 plus the number of the channel pair: 9/10 is the fifth
    // pair, hence 13.
    consoleSets(kQRXSetup, kQRXMonitorPort, 0, 13);

    ASSERT_TRUE(withDialog([&](QDialog* dialog) {
        // Button ids count from 0, so the 0 that goOnline stored is the first machine ID.
        EXPECT_EQ(field<QButtonGroup>(dialog, "machineIdGroup")->checkedId(), 0);
        EXPECT_EQ(dialog->parentWidget(), host->mainWindow());
        EXPECT_TRUE(dialog->isModal());
        EXPECT_EQ(dialog->objectName(), QStringLiteral("MixerSetup"));
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Mixer Setup"));
        EXPECT_EQ(items(field<QComboBox>(dialog, "cb_HA_port1")),
                  (QStringList{QStringLiteral("  -----   "), QStringLiteral("SLOT1 1-8"),
                               QStringLiteral("SLOT1 9-16"), QStringLiteral("SLOT2 1-8"),
                               QStringLiteral("SLOT2 9-16")}));
        EXPECT_EQ(field<QComboBox>(dialog, "cb_HA_port1")->currentText(), QStringLiteral("SLOT2 1-8"));
        // Ports 5 to 8 are read although hidden.
        for (const char* hidden :
             {"cb_HA_port5", "cb_HA_port6", "cb_HA_port7", "cb_HA_port8", "lbl_HA_port8"})
            EXPECT_TRUE(field<QWidget>(dialog, hidden)->isHidden()) << hidden;
        EXPECT_EQ(field<QComboBox>(dialog, "cb_HA_port6")->currentIndex(), 2);
        EXPECT_TRUE(field<QCheckBox>(dialog, "plus48V_master_cb")->isChecked());
        EXPECT_EQ(field<QButtonGroup>(dialog, "pair_nominal_pos_group")->checkedId(), 1);
        EXPECT_EQ(field<QComboBox>(dialog, "cb_effectNums")->currentText(), QStringLiteral("6"));
        EXPECT_EQ(field<QComboBox>(dialog, "qrxInPort_cb")->currentText(), QStringLiteral("SLOT2"));
        EXPECT_EQ(field<QComboBox>(dialog, "qrxMonitorPort_cb")->currentText(), QStringLiteral("SLOT2-9/10"));
        // Joining all twelve fields with dots checks address, mask and gateway in one comparison,
        // and a swapped field would show.
        EXPECT_EQ(addressTexts(dialog).join(QLatin1Char('.')),
                  QStringLiteral("192.168.0.10.255.255.255.0.192.168.0.1"));
        for (const char* online :
             {"qrxConnectionGroup", "IPAddressGroup", "plus48V_master_group", "cascadeConnectionGroup"})
            EXPECT_TRUE(field<QGroupBox>(dialog, online)->isEnabled()) << online;
        savePictures(dialog, QStringLiteral("mixer_setup_online"));
    }));
    // Closing the dialog only schedules its deletion. The object is still there when withDialog
    // returns and goes once the deferred delete events are delivered, which the next line forces.
    EXPECT_FALSE(m_shown.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(m_shown.isNull());

    // Each use of the entry makes a new dialog.
    ASSERT_TRUE(withDialog([&](QDialog* dialog) { EXPECT_EQ(dialog->parentWidget(), host->mainWindow()); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(m_shown.isNull());
}

TEST_F(MixerSetupHost, OkWithoutAChangeAndCancelSendNothing) {
    goOnline();
    // Values other than zero are put on the console so that an OK which rewrote or reset what it
    // shows would have something to get wrong.
    consoleSets(kQRXSetup, kQRXConnect, 0, 2);
    consoleSets(kSetupHX716, 0, 1, 4);
    // This starting point is kept for all three dialogs of the test, so the final comparison also
    // proves that the first two sent nothing.
    std::size_t from = peer->changesFromEditor().size();
    ASSERT_TRUE(withDialog([&](QDialog* dialog) { ok(dialog); }));
    EXPECT_EQ(sentSince(from), std::vector<ParamWrite>{});

    // Declared before the scope object that points to it, and therefore destroyed after it. From
    // here on the questions are answered by this object instead of opening a message box.
    test_support::PromptAnswers answers;
    NS_Utilities::ScopedUserPrompts scoped(&answers);
    ASSERT_TRUE(withDialog([&](QDialog* dialog) {
        auto* master = field<QCheckBox>(dialog, "plus48V_master_cb");
        // No leaves the switch as it was.
        answers.answer = QMessageBox::No;
        click(master);
        EXPECT_FALSE(master->isChecked());
        answers.answer = QMessageBox::Yes;
        click(master);
        EXPECT_TRUE(master->isChecked());
        // The question comes up on both clicks, since the first No left the switch off and the
        // second click again tries to turn it on.
        EXPECT_EQ(answers.questions, (QStringList{QStringLiteral("Turn +48V MASTER On?"),
                                                  QStringLiteral("Turn +48V MASTER On?")}));
        EXPECT_EQ(answers.captions.value(0), QStringLiteral("Confirmation"));
        EXPECT_EQ(answers.buttons[0], QMessageBox::Yes | QMessageBox::No);
        // With No as the default button, pressing Enter does not turn the phantom power on.
        EXPECT_EQ(answers.defaults[0], QMessageBox::No);
        EXPECT_EQ(answers.parents[0], dialog);
        // A change is made before Cancel, so the empty result below shows that a pending edit and
        // a confirmed switch are both dropped.
        pick(field<QComboBox>(dialog, "cb_effectNums"), QStringLiteral("3"));
        click(field<QPushButton>(dialog, "buttonCancel"));
    }));
    EXPECT_EQ(sentSince(from), std::vector<ParamWrite>{});

    // OK sends the switch on channel 9.
    ASSERT_TRUE(withDialog([&](QDialog* dialog) {
        // The prompt still answers Yes from the dialog before, so this click turns the switch on.
        click(field<QCheckBox>(dialog, "plus48V_master_cb"));
        ok(dialog);
    }));
    const std::vector<ParamWrite> phantom{{kBackupPhantomMaster, 0, 9, 1}};
    EXPECT_EQ(sentSince(from, -1, phantom), phantom);
}

TEST_F(MixerSetupHost, OfflineOkStoresTheLocalSettingsOnly) {
    start(false);
    IMemAPI* api = host->memAPI();
    // Both low bits of the state have to be set for the editor to count as online; the test makes
    // sure that they are not.
    ASSERT_NE(api->MAPI_online() & 3, 3u);
    // One value is remembered from each of three modules whose settings must not be written
    // offline. They are compared after OK, without assuming what the memory holds at the start.
    const int network = stored(kSetupNetwork, 3);
    const int machine = stored(kSetupDIOCascade, kDIOMachineID);
    const int qrxIn = stored(kQRXSetup, kQRXInPort);
    ASSERT_TRUE(withDialog([&](QDialog* dialog) {
        for (const char* online :
             {"qrxConnectionGroup", "IPAddressGroup", "plus48V_master_group", "cascadeConnectionGroup"})
            EXPECT_FALSE(field<QGroupBox>(dialog, online)->isEnabled()) << online;
        savePictures(dialog, QStringLiteral("mixer_setup_offline"));
        // Each of the eight choices from here to the OK has one stored value checked after the
        // dialog. The check runs on the editor's own memory, because no console is connected to
        // receive anything.
        click(field<QAbstractButton>(dialog, "pan_nominal_pos_mono_lr"));
        click(field<QAbstractButton>(dialog, "pair_mode_ver"));
        click(field<QAbstractButton>(dialog, "surround_mode_rb2"));
        click(field<QAbstractButton>(dialog, "surround_bus_range_rb2"));
        click(field<QAbstractButton>(dialog, "stereo_b_rb2"));
        pick(field<QComboBox>(dialog, "cb_mix1_2"), QStringLiteral("FIXED"));
        pick(field<QComboBox>(dialog, "cb_HA_port2"), QStringLiteral("SLOT1 9-16"));
        pick(field<QComboBox>(dialog, "cb_effectNums"), QStringLiteral("4"));
        ok(dialog);
    }));
    EXPECT_EQ(stored(kSetupPanNominal, 0), 1);
    EXPECT_EQ(stored(148, 0), 1);
    EXPECT_EQ(stored(kSceneSurroundMode, 0), 1);
    EXPECT_EQ(stored(kSetupSurrBusGroup, 0), 1);
    EXPECT_EQ(stored(kSceneCenterBusControl, 0), 1);
    // Buses are paired, and the pair Mix 1/2 is checked on the channel of its first bus, 0; FIXED
    // is stored as 1.
    EXPECT_EQ(stored(kMixType, 0, 0), 1);
    // Port 2 is channel 1, and SLOT1 9-16 is entry 2 of the port list.
    EXPECT_EQ(stored(kSetupHX716, 0, 1), 2);
    EXPECT_EQ(stored(kNumActiveFx, 0), 4);
    // This and the two checks below confirm that the settings remembered before the dialog came
    // through OK unchanged.
    EXPECT_EQ(stored(kSetupNetwork, 3), network);
    EXPECT_EQ(stored(kSetupDIOCascade, kDIOMachineID), machine);
    EXPECT_EQ(stored(kQRXSetup, kQRXInPort), qrxIn);
}

TEST_F(MixerSetupHost, MachineIdTwoEndsTheWriteBeforeTheQrx) {
    goOnline();
    const std::size_t from = peer->changesFromEditor().size();
    ASSERT_TRUE(withDialog([&](QDialog* dialog) {
        // A QRX port is chosen while its group is still enabled, so there is a pending change that
        // the switch to the second machine ID has to keep from being sent.
        pick(field<QComboBox>(dialog, "qrxInPort_cb"), QStringLiteral("SLOT1"));
        click(field<QAbstractButton>(dialog, "machineId_rb2"));
        EXPECT_FALSE(field<QGroupBox>(dialog, "qrxConnectionGroup")->isEnabled());
        ok(dialog);
    }));
    // The second machine ID is stored as 1. Waiting for this write shows that OK has reached the
    // console before the absence of QRX writes is judged.
    const std::vector<ParamWrite> sent = sentSince(from, -1, {{kSetupDIOCascade, kDIOMachineID, 0, 1}});
    EXPECT_EQ(std::count(sent.begin(), sent.end(), ParamWrite{kSetupDIOCascade, kDIOMachineID, 0, 1}), 1);
    for (const ParamWrite& w : sent)
        EXPECT_NE(w.module, kQRXSetup) << w.parameter;
}

// The order in which two parameters reached the peer.
bool sentBefore(const std::vector<ParamWrite>& sent, const ParamWrite& first, const ParamWrite& second) {
    // Only the first occurrence of each write counts: for the log A, B, A the pair (A, B) is in
    // order and (B, A) is not.
    const auto a = std::find(sent.begin(), sent.end(), first);
    const auto b = std::find(sent.begin(), sent.end(), second);
    // A missing write gives false, so a passing check also proves that both writes were sent.
    return a != sent.end() && b != sent.end() && a < b;
}

TEST_F(MixerSetupHost, QrxPortsMoveTheCascadeOutOfTheWayFirst) {
    goOnline();
    // The console admits input selection 3 only while the cascade comes
    // from 0 or 3.
    consoleSets(kSetupDIOCascade, kDIOCascadeFrom, 0, 3);
    consoleSets(kSetupDIOCascade, kDIOCascadeInPortSel, 0, 3);
    // With these values both choices below collide with the cascade: its input selection has to go
    // from 3 to 2 before the QRX takes input 1, and its output source from 2 to 1 before the QRX
    // takes output 2.
    consoleSets(kSetupDIOCascade, kDIOCascadeOutSrcSel, 0, 2);
    std::size_t from = peer->changesFromEditor().size();
    ASSERT_TRUE(withDialog([&](QDialog* dialog) {
        pick(field<QComboBox>(dialog, "qrxInPort_cb"), QStringLiteral("SLOT1"));
        pick(field<QComboBox>(dialog, "qrxOutPort_cb"), QStringLiteral("SLOT2"));
        ok(dialog);
    }));
    std::vector<ParamWrite> sent =
        sentSince(from, -1, {{kQRXSetup, kQRXInPort, 0, 1}, {kQRXSetup, kQRXOutPort, 0, 2}});
    // The source goes back to 0 before the input selection changes, and only then may the QRX
    // input follow. The two checks on the input side share the middle write, which chains all
    // three in order.
    EXPECT_TRUE(sentBefore(sent, {kSetupDIOCascade, kDIOCascadeFrom, 0, 0},
                           {kSetupDIOCascade, kDIOCascadeInPortSel, 0, 2}));
    EXPECT_TRUE(
        sentBefore(sent, {kSetupDIOCascade, kDIOCascadeInPortSel, 0, 2}, {kQRXSetup, kQRXInPort, 0, 1}));
    EXPECT_TRUE(
        sentBefore(sent, {kSetupDIOCascade, kDIOCascadeOutSrcSel, 0, 1}, {kQRXSetup, kQRXOutPort, 0, 2}));

    // The monitor list follows the input chosen, and its entry the value rule.
    const struct {
        const char* input;
        const char* monitor;
        // The value is the number of the channel pair plus an offset for the input: 0 for SLOT1, 8
        // for SLOT2 and 32 for the cascade. So SLOT1-3/4 is 2, SLOT2-5/6 is 8 + 3 = 11, and
        // CASCADE 31/32 is 32 + 16 = 48.
        int value;
    } monitors[] = {
        {"SLOT2", "SLOT2-5/6", 11}, {"CASCADE IN D-SUB", "CASCADE 31/32", 48}, {"SLOT1", "SLOT1-3/4", 2}};
    for (const auto& m : monitors) {
        SCOPED_TRACE(m.monitor);
        from = peer->changesFromEditor().size();
        ASSERT_TRUE(withDialog([&](QDialog* dialog) {
            auto* monitor = field<QComboBox>(dialog, "qrxMonitorPort_cb");
            pick(field<QComboBox>(dialog, "qrxInPort_cb"), QLatin1String(m.input));
            // Choosing another input puts the monitor back to NONE, so the input has to be picked
            // before the monitor.
            EXPECT_EQ(monitor->currentText(), QStringLiteral("NONE"));
            pick(monitor, QLatin1String(m.monitor));
            ok(dialog);
        }));
        // Called for its waiting alone; the returned writes are not needed.
        sentSince(from, -1, {{kQRXSetup, kQRXMonitorPort, 0, m.value}});
        const std::vector<int> values = console_host::sentValues(*peer, from, kQRXSetup, kQRXMonitorPort);
        ASSERT_FALSE(values.empty());
        // Only the last value counts, so a write that resets the monitor on the way is allowed.
        EXPECT_EQ(values.back(), m.value);
        EXPECT_EQ(stored(kQRXSetup, kQRXMonitorPort), m.value);
    }
}

TEST_F(MixerSetupHost, ConnectShowsOnlyAMadeConnectionAndAsksWithOne) {
    goOnline();
    // The console reports a request (1) as not connected: OK leaves it.
    consoleSets(kQRXSetup, kQRXConnect, 0, 1);
    std::size_t from = peer->changesFromEditor().size();
    ASSERT_TRUE(withDialog([&](QDialog* dialog) {
        EXPECT_FALSE(field<QCheckBox>(dialog, "qrxConnect_chkbox")->isChecked());
        ok(dialog);
    }));
    // The box shows a pending request as unchecked, and that alone must not be taken for a change
    // by the user.
    EXPECT_EQ(sentSince(from, kQRXSetup), std::vector<ParamWrite>{});
    // Covers both directions of the click: from 0 the box goes on, from 2 it goes off.
    for (int value : {0, 2}) {
        SCOPED_TRACE(value);
        consoleSets(kQRXSetup, kQRXConnect, 0, value);
        from = peer->changesFromEditor().size();
        ASSERT_TRUE(withDialog([&](QDialog* dialog) {
            auto* connect = field<QCheckBox>(dialog, "qrxConnect_chkbox");
            EXPECT_EQ(connect->isChecked(), value == 2);
            click(connect);
            ok(dialog);
        }));
        // The write is 1 in both cases, so it is a request to the console and not the new state of
        // the box.
        const std::vector<ParamWrite> connected{{kQRXSetup, kQRXConnect, 0, 1}};
        EXPECT_EQ(sentSince(from, kQRXSetup, connected), connected);
    }
}

TEST_F(MixerSetupHost, HeadAmpPortsStayUnique) {
    goOnline();
    // Channels 2 and 3 are ports 3 and 4, so SLOT1 1-8 and SLOT1 9-16 are both taken before port 1
    // is tried.
    consoleSets(kSetupHX716, 0, 2, 1);
    consoleSets(kSetupHX716, 0, 3, 2);
    std::size_t from = peer->changesFromEditor().size();
    ASSERT_TRUE(withDialog([&](QDialog* dialog) {
        auto* first = field<QComboBox>(dialog, "cb_HA_port1");
        pick(first, QStringLiteral("SLOT1 1-8"));
        EXPECT_EQ(first->currentIndex(), 0) << "ID #3 shows SLOT1 1-8";
        // The dashes mean no port and are exempt from the uniqueness rule: several IDs can show
        // them at the same time.
        pick(first, QStringLiteral("  -----   "));
        EXPECT_EQ(first->currentIndex(), 0);
        // A port chosen again as it stands is left alone.
        pick(field<QComboBox>(dialog, "cb_HA_port4"), QStringLiteral("SLOT1 9-16"));
        // The console gives ID #6 SLOT2 1-8 while the dialog is open.
        consoleSets(kSetupHX716, 0, 5, 3);
        // Value 3 has just been given to ID #6, whose box is hidden. On OK port 2 gets it and ID
        // #6 is set to 0, so the rule also holds against a change that arrived while the dialog
        // was open.
        pick(field<QComboBox>(dialog, "cb_HA_port2"), QStringLiteral("SLOT2 1-8"));
        ok(dialog);
    }));
    // The link sends a module's changes in channel order.
    std::vector<ParamWrite> sent =
        sentSince(from, kSetupHX716, {{kSetupHX716, 0, 1, 3}, {kSetupHX716, 0, 5, 0}});
    // Sorted by channel because the test is about which writes are sent, not about their order.
    std::sort(sent.begin(), sent.end(),
              [](const ParamWrite& a, const ParamWrite& b) { return a.channel < b.channel; });
    // An exact match also shows that nothing was written for ports 1, 3 and 4, whose boxes were
    // operated without a lasting change.
    EXPECT_EQ(sent, (std::vector<ParamWrite>{{kSetupHX716, 0, 1, 3}, {kSetupHX716, 0, 5, 0}}));
    EXPECT_EQ(peer->value(kSetupHX716, 0, 5), 0);
    EXPECT_EQ(peer->value(kSetupHX716, 0, 1), 3);
}

TEST_F(MixerSetupHost, SurroundBusesShowOnlySurroundAndAreNotSent) {
    goOnline();
    consoleSets(kSetupSurrBusGroup, 0, 0, 0);
    // Mode 2 is 5.1 with six buses, and group 0 starts at bus 1. Buses 1 to 6 fill the first three
    // pairs, which makes Mix 7/8 the first free one.
    consoleSets(kSceneSurroundMode, 0, 0, 2);
    const std::size_t from = peer->changesFromEditor().size();
    ASSERT_TRUE(withDialog([&](QDialog* dialog) {
        for (const char* pair : {"cb_mix1_2", "cb_mix3_4", "cb_mix5_6"}) {
            auto* combo = field<QComboBox>(dialog, pair);
            EXPECT_EQ(items(combo), QStringList{QStringLiteral("SURROUND")}) << pair;
            EXPECT_FALSE(combo->isEnabled()) << pair;
        }
        auto* free = field<QComboBox>(dialog, "cb_mix7_8");
        EXPECT_EQ(items(free), (QStringList{QStringLiteral("VARI"), QStringLiteral("FIXED")}));
        EXPECT_TRUE(free->isEnabled());
        pick(free, QStringLiteral("FIXED"));
        ok(dialog);
    }));
    // Channel 6 is bus 7, the first of its pair. One write is expected for the whole pair, and
    // none for the three pairs that the surround format holds.
    const std::vector<ParamWrite> fixed{{kMixType, 0, 6, 1}};
    EXPECT_EQ(sentSince(from, kMixType, fixed), fixed);
}

TEST_F(MixerSetupHost, OkKeepsValuesTheListsCannotShow) {
    goOnline();
    const struct {
        const char* what;
        // The writes are made in this order, which matters for the monitor: the input has to be
        // set first because it decides which monitor values the console accepts.
        std::vector<ParamWrite> held;
        const char* combo;
        const char* shown;
    } cases[] = {
        {"HA port 7", {{kSetupHX716, 0, 0, 7}}, "cb_HA_port1", "  -----   "},
        {"QRX input 4", {{kQRXSetup, kQRXInPort, 0, 4}}, "qrxInPort_cb", "----"},
        {"QRX output 3", {{kQRXSetup, kQRXOutPort, 0, 3}}, "qrxOutPort_cb", "----"},
        // The console keeps no monitor outside the input's own range: under
        // SLOT1 it holds at most 8.
        {"monitor 20 under input 3",
         {{kQRXSetup, kQRXInPort, 0, 3}, {kQRXSetup, kQRXMonitorPort, 0, 20}},
         "qrxMonitorPort_cb",
         "NONE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const ParamWrite& w : c.held)
            consoleSets(w.module, w.parameter, w.channel, w.value);
        const std::size_t from = peer->changesFromEditor().size();
        ASSERT_TRUE(withDialog([&](QDialog* dialog) {
            // The box falls back to its neutral entry for a value it has no entry for. If OK wrote
            // back what is shown, it would replace the held value with 0.
            EXPECT_EQ(field<QComboBox>(dialog, c.combo)->currentText(), QLatin1String(c.shown));
            ok(dialog);
        }));
        // No module is given, so a write anywhere in the map fails the case.
        EXPECT_EQ(sentSince(from), std::vector<ParamWrite>{});
        for (const ParamWrite& w : c.held)
            EXPECT_EQ(stored(w.module, w.parameter, w.channel), w.value);
        // All cases share one console, so the values are cleared before the next one.
        for (const ParamWrite& w : c.held)
            consoleSets(w.module, w.parameter, w.channel, 0);
    }
}

TEST_F(MixerSetupHost, NetworkSettingsAreCheckedOnOk) {
    goOnline();
    // The previous handler is kept and put back before the collected lines are read.
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    // Has to match the bytes that goOnline stores, because the expected writes are worked out as
    // differences from this list.
    const QStringList held = {QStringLiteral("192"), QStringLiteral("168"), QStringLiteral("0"),
                              QStringLiteral("10"),  QStringLiteral("255"), QStringLiteral("255"),
                              QStringLiteral("255"), QStringLiteral("0"),   QStringLiteral("192"),
                              QStringLiteral("168"), QStringLiteral("0"),   QStringLiteral("1")};
    // Fields typed (index, text) and whether OK accepts them.
    const struct {
        const char* what;
        // Each pair is an index into kAddressFields and the text typed there. Mask byte 192 makes
        // blocks of 64: .64 has no host bits and is refused, .65 with gateway .66 lies in one
        // block, and .130 belongs to the block from 128. Byte 200 is 11001000, whose ones are not
        // contiguous. Byte 252 leaves .1 and .2 as the usable pair.
        std::vector<std::pair<int, const char*>> typed;
        bool accepted;
    } cases[] = {
        {"192.168.0.10/24 gateway .1 unchanged but typed", {{3, "10"}}, true},
        {"gateway .5", {{11, "5"}}, true},
        {"gateway equal to the address", {{11, "10"}}, false},
        {"gateway in another net", {{10, "1"}}, false},
        {"127.0.0.1", {{0, "127"}, {1, "0"}, {2, "0"}, {3, "1"}, {8, "127"}, {9, "0"}, {10, "0"}}, false},
        {"10.0.0.1 gateway 10.0.0.2",
         {{0, "10"}, {1, "0"}, {2, "0"}, {3, "1"}, {8, "10"}, {9, "0"}, {10, "0"}, {11, "2"}},
         true},
        {"host bits all clear", {{3, "64"}, {7, "192"}, {11, "66"}}, false},
        {"192.168.0.65/26 gateway .66", {{3, "65"}, {7, "192"}, {11, "66"}}, true},
        {"mask 200", {{7, "200"}}, false},
        {"mask 252, .1 gateway .2", {{3, "1"}, {7, "252"}, {11, "2"}}, true},
        {"gateway outside the /26 subnet", {{3, "65"}, {7, "192"}, {11, "130"}}, false},
        {"an empty byte", {{2, ""}}, false},
    };
    test_support::PromptAnswers answers;
    NS_Utilities::ScopedUserPrompts scoped(&answers);
    // Yes accepts the question about the restart, so the valid cases run through to the write.
    answers.answer = QMessageBox::Yes;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The lists are compared whole, so what an earlier case asked has to be removed.
        answers.questions.clear();
        answers.captions.clear();
        std::size_t from = peer->changesFromEditor().size();
        QStringList typed = held;
        ASSERT_TRUE(withDialog([&](QDialog* dialog) {
            for (const auto& [f, text] : c.typed) {
                type(field<QLineEdit>(dialog, kAddressFields[f]), QLatin1String(text));
                // Mirrors the dialog's contents, to be compared with the fields after a refusal
                // and with the held bytes after an acceptance.
                typed[f] = QLatin1String(text);
            }
            ok(dialog);
            if (c.accepted) {
                EXPECT_FALSE(dialog->isVisible());
                return;
            }
            // A refusal shows one message and leaves the typed texts in place for correction. The
            // dialog is still open at the end of the body, so withDialog cancels it.
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(answers.questions, QStringList{QStringLiteral("Illegal Network Settings")});
            EXPECT_EQ(answers.captions, QStringList{QStringLiteral("Mixer Setup")});
            EXPECT_EQ(addressTexts(dialog), typed);
        }));
        std::vector<ParamWrite> expected;
        if (c.accepted) {
            // Retyping the same bytes is no change: the first case types 10 over 10, so neither a
            // question nor a write is expected.
            const bool changed = typed != held;
            EXPECT_EQ(answers.questions,
                      changed ? QStringList{QStringLiteral("IP Address has changed.\n\nRestart Kestrine.")}
                              : QStringList{});
            // Only bytes that differ are expected, in parameter order. Gateway .5 gives the single
            // write of value 5 to parameter 11.
            for (int f = 0; f < 12; ++f)
                if (typed[f] != held[f])
                    expected.push_back({kSetupNetwork, f, 0, typed[f].toInt()});
        }
        // For a refused case the expected list is empty, so any network write fails it.
        EXPECT_EQ(sentSince(from, kSetupNetwork, expected), expected);
        // Back to the console's own settings for the next case.
        for (const ParamWrite& w : expected)
            consoleSets(kSetupNetwork, w.parameter, 0, held[w.parameter].toInt());
    }

    // No to the restart question puts the console's bytes back and keeps the
    // dialog open; nothing is sent.
    answers.answer = QMessageBox::No;
    std::size_t from = peer->changesFromEditor().size();
    ASSERT_TRUE(withDialog([&](QDialog* dialog) {
        type(field<QLineEdit>(dialog, "ipAdr4"), QStringLiteral("20"));
        ok(dialog);
        EXPECT_TRUE(dialog->isVisible());
        // Unlike a refusal for illegal settings, which keeps the typed text, No brings the held
        // bytes back.
        EXPECT_EQ(addressTexts(dialog), held);
    }));
    EXPECT_EQ(sentSince(from), std::vector<ParamWrite>{});

    qInstallMessageHandler(previous);
    // Taken only after the handler is replaced: keepMessage locks the same mutex, which is not
    // recursive, so a message logged on this thread in the loop would otherwise block.
    std::lock_guard<std::mutex> lock(s_logMutex);
    // The editor must not log network addresses; the two prefixes are those of the accepted cases.
    for (const QString& line : s_log)
        EXPECT_FALSE(line.contains(QLatin1String("192.168")) || line.contains(QLatin1String("10.0.0")))
            << line.toStdString();
}

TEST_F(MixerSetupHost, AddressFieldsTakeOnlyBytesOfTheirRange) {
    goOnline();
    ASSERT_TRUE(withDialog([&](QDialog* dialog) {
        // Each case gives the keys and what is left of them. Out of range values move to the
        // nearest limit: 300 becomes 255, 0 in the first byte becomes 1, and 255 in the last
        // gateway byte becomes 254. Mask byte 253 is 11111101 and drops to 252, the next one with
        // contiguous ones. Characters that are not digits are ignored, so 1a2 leaves 12.
        const struct {
            const char* field;
            const char* keys;
            const char* shown;
        } cases[] = {{"ipAdr2", "300", "255"},      {"ipAdr1", "0", "1"},
                     {"ipAdr3", "1a2", "12"},       {"ipAdr4", "x", ""},
                     {"subnetMask4", "253", "252"}, {"defaultGateway4", "255", "254"}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.field);
            auto* edit = field<QLineEdit>(dialog, c.field);
            type(edit, QLatin1String(c.keys));
            EXPECT_EQ(edit->text(), QLatin1String(c.shown));
        }
        // The first three mask bytes are not the user's to change.
        for (const char* fixed : {"subnetMask1", "subnetMask2", "subnetMask3"})
            EXPECT_TRUE(field<QLineEdit>(dialog, fixed)->isReadOnly()) << fixed;
    }));
}

TEST_F(MixerSetupHost, AnEmptiedByteDoesNotHoldTheDialogOnceOffline) {
    goOnline();
    test_support::PromptAnswers answers;
    NS_Utilities::ScopedUserPrompts scoped(&answers);
    const std::size_t from = peer->changesFromEditor().size();
    ASSERT_TRUE(withDialog([&](QDialog* dialog) {
        // While online an empty byte makes OK refuse the settings, as the network test shows; here
        // the connection goes before OK is pressed.
        type(field<QLineEdit>(dialog, "ipAdr4"), QString());
        // Called by name through Qt's meta-object system, so the memory API's object must keep an
        // invokable method of this name; otherwise invokeMethod returns false and the test stops
        // here.
        ASSERT_TRUE(QMetaObject::invokeMethod(host->memAPI()->MAPI_qself(), "consoleNotResponding"));
        // The group is disabled as the dialog learns of the loss, and OK must not be clicked
        // before that.
        ASSERT_TRUE(waitUntil([&] { return !field<QGroupBox>(dialog, "IPAddressGroup")->isEnabled(); }));
        ok(dialog);
        EXPECT_FALSE(dialog->isVisible());
    }));
    EXPECT_EQ(answers.questions, QStringList{});
    // Still the byte that goOnline stored, so the emptied field was not saved as 0.
    EXPECT_EQ(stored(kSetupNetwork, 3), 10);
    EXPECT_EQ(sentSince(from, kSetupNetwork), std::vector<ParamWrite>{});
}

TEST_F(MixerSetupHost, ChangeReportsRefreshOnceAfterTheFirstAndKeepWhatTheUserTyped) {
    goOnline();
    // chosen: the burst below must reach the editor within the delay; on a loaded machine the
    // loopback can take hundreds of milliseconds.
    TimingPolicy quick = m_timing;
    // The period within which reports are gathered into one read pass.
    quick.mixerSetupRefreshMs = 2000;
    NSControls::setTiming(quick);
    test_support::PromptAnswers answers;
    answers.answer = QMessageBox::Yes;
    NS_Utilities::ScopedUserPrompts scoped(&answers);
    const std::size_t from = peer->changesFromEditor().size();
    ASSERT_TRUE(withDialog([&](QDialog* dialog) {
        auto* effects = field<QComboBox>(dialog, "cb_effectNums");
        auto* stereoB = field<QButtonGroup>(dialog, "stereob_group");
        auto* ip4 = field<QLineEdit>(dialog, "ipAdr4");
        // Typed before any report arrives, so both read passes run over a field that the user has
        // already changed.
        type(ip4, QStringLiteral("77"));
        // Three reports in a burst; the number of effects, which reports
        // nothing, shows what the read pass saw (set first, so that a burst
        // the load stretches past the period still ends with it shown).
        consoleSets(kNumActiveFx, 0, 0, 3);
        consoleSets(kSetupPanNominal, 0, 0, 1);
        consoleSets(kSetupPanNominal, 1, 0, 1);
        consoleSets(kSceneCenterBusControl, 0, 0, 1);
        // The effects box turns to 3 only when a read pass has run, which makes it the sign that
        // the first pass is over.
        ASSERT_TRUE(waitUntil([&] { return effects->currentText() == QLatin1String("3"); }));
        EXPECT_EQ(stereoB->checkedId(), 1);
        // This change reports nothing by itself. The box must keep showing 3 for two full periods,
        // or 4000 ms, which proves that the burst of three reports did not leave a second pass
        // behind.
        consoleSets(kNumActiveFx, 0, 0, 5);
        console_host::runFor(2 * quick.mixerSetupRefreshMs);
        EXPECT_EQ(effects->currentText(), QStringLiteral("3"));
        // A later report, a second pass.
        consoleSets(kSceneCenterBusControl, 0, 0, 0);
        // The new report starts another pass, which also picks up the 5 that has been waiting
        // unseen.
        EXPECT_TRUE(waitUntil([&] { return effects->currentText() == QLatin1String("5"); }));
        EXPECT_EQ(stereoB->checkedId(), 0);
        // The refreshed fields followed the console in both passes, while the typed byte was left
        // alone.
        EXPECT_EQ(ip4->text(), QStringLiteral("77"));
        ok(dialog);
    }));
    EXPECT_EQ(answers.questions, QStringList{QStringLiteral("IP Address has changed.\n\nRestart Kestrine.")});
    const std::vector<ParamWrite> address{{kSetupNetwork, 3, 0, 77}};
    // Only the typed byte is written, so the refreshes did not mark other network fields as
    // changed.
    EXPECT_EQ(sentSince(from, kSetupNetwork, address), address);
}

} // namespace

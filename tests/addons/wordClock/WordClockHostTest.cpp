// The word clock window as the user meets it: the host with the console
// library, the built add-on and the console peer on the MIDI service's
// loopback. The window opens once from its menu entry, shows the sources'
// lamps and the sampling rate, and asks before it changes the master.

#include "host/EditorHost.h"
#include "host/HostMainWindow.h"
#include "host/HostMenus.h"
#include "host/WindowManager.h"
#include "host/WorkspaceState.h"
#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/IMemAPI.h"
#include "memapi/host/EditorPluginInterfaces.h"
#include "tests/addons/support/ArtCaptions.h"
#include "tests/addons/support/PromptAnswers.h"
#include "tests/host/AddOnHostFixture.h"
#include "tests/support/EventLoopWait.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/CPopup_zel7a.h"
#include "widgets/controls/StateDisplayWidget_zel7a.h"

#include <QApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

using test_support::processUntil;

namespace {

// Module numbers of the map the test drives the console with.
constexpr int kSetupDIOParam = 192;
constexpr int kSetupSlotParam = 193;
constexpr int kBackupDIOSlot = 307;
constexpr int kBackupIntClock = 308;
constexpr int kBackupWCIn = 309;
constexpr int kBackupCascadeIn = 310;
constexpr int kBackupCurrentFs = 312;

const char* const kLamps[] = {"int44_1kStatus", "int48kStatus",    "int88_2kStatus",     "int96kStatus",
                              "wcInStatus",     "cascadeInStatus", "cascadeInRJ45Status"};

class WordClockHost : public console_host::AddOnHostFixture {
protected:
    WordClockHost()
        : AddOnHostFixture({.builtAddOns = {QStringLiteral("zel7a_wordClock_addon")},
                            .mainWindowSize = {900, 700},
                            .hostDimensions = true}) {}

    // Opens "&Windows > System > Word Clock" as the user does.
    QWidget* openFromMenu() {
        QAction* open =
            console_host::windowsEntry(*host, {QStringLiteral("System"), QStringLiteral("Word Clock")});
        EXPECT_NE(open, nullptr);
        if (!open)
            return nullptr;
        open->trigger();
        const QList<QWidget*> windows = openWindowsOf("WordClock");
        return windows.isEmpty() ? nullptr : windows.first();
    }

    static int row(QWidget* window, const char* lamp) {
        auto* l = window->findChild<CPixmapSwitcher_zel7a*>(QLatin1String(lamp));
        return l ? l->getCurrentImageID() : -1;
    }
    static QString rate(QWidget* window) {
        return window->findChild<QLabel*>(QStringLiteral("currentFs"))->text();
    }
    static COnOffButton_zel7a* key(QWidget* window, const char* name) {
        return window->findChild<COnOffButton_zel7a*>(QLatin1String(name));
    }

    // The panel in placeholder 1 to 4.
    static QWidget* panel(QWidget* window, int number) {
        auto* holder = window->findChild<QWidget*>(QStringLiteral("slotSetupPlaceHolder%1").arg(number));
        if (!holder)
            return nullptr;
        const QList<QWidget*> panels = holder->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        return panels.size() == 1 ? panels.first() : nullptr;
    }
    static QString text(QWidget* panel, const char* label) {
        auto* l = panel ? panel->findChild<QLabel*>(QLatin1String(label)) : nullptr;
        return l ? l->text() : QStringLiteral("<none>");
    }
    static QString panelTitles(QWidget* window) {
        QStringList titles;
        for (int i = 1; i <= 4; ++i)
            titles << text(panel(window, i), "slotName");
        return titles.join(u',');
    }
    // Notifiers of the window itself (the panels keep their own).
    static qsizetype ownNotifiers(QWidget* window) {
        return window->findChildren<CSimpleNotifier_zel7a*>(Qt::FindDirectChildrenOnly).size();
    }
};

TEST_F(WordClockHost, OpensOnceFromItsMenuEntry) {
    QWidget* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(openFromMenu(), window);
    EXPECT_EQ(openWindowsOf("WordClock").size(), 1);

    // Bound once: ten notifiers and sixteen slot-status notifiers. The same
    // memory API again, or a null one, changes nothing.
    IEditorExtensions_zel7a* extensions = extensionsOf(window);
    ASSERT_NE(extensions, nullptr);
    const qsizetype notifiers = window->findChildren<CSimpleNotifier_zel7a*>().size();
    EXPECT_EQ(ownNotifiers(window), 26);
    EXPECT_EQ(extensions->SetMemAPI(host->memAPI()), 0);
    EXPECT_EQ(extensions->SetMemAPI(nullptr), 0);
    EXPECT_EQ(ownNotifiers(window), 26);
    EXPECT_EQ(window->findChildren<CSimpleNotifier_zel7a*>().size(), notifiers);
    // One panel in each placeholder: slot setup for slots 1 and 2, cascade
    // setup for 3 and 4, each at its fixed size.
    EXPECT_EQ(panelTitles(window), QStringLiteral("SLOT 1,SLOT 2,SLOT 3,SLOT 4"));
    const struct {
        int number;
        const char* kind;
        QSize size;
    } panels[] = {{1, "SlotSetup", {594, 83}},
                  {2, "SlotSetup", {594, 83}},
                  {3, "CascadeSetup", {594, 60}},
                  {4, "CascadeSetup", {594, 60}}};
    for (const auto& p : panels) {
        QWidget* w = panel(window, p.number);
        ASSERT_NE(w, nullptr) << p.number;
        EXPECT_TRUE(w->inherits(p.kind)) << p.number;
        EXPECT_EQ(w->size(), p.size) << p.number;
    }
    IGenericEditorPluginInterface_zel7a* owner = nullptr;
    EXPECT_EQ(extensions->GetAddOn(&owner), 0);
    ASSERT_NE(owner, nullptr);
    // The add-on, as the host loaded it, hooks nothing into the menus and re-targets nothing:
    // both answer 0, and the window stays as it is.
    for (const int phase : {0, 1})
        EXPECT_EQ(owner->HookHostMenus(phase), 0) << phase;
    EXPECT_EQ(owner->SetWindowUnit(window, 1), 0);
    EXPECT_EQ(owner->SetWindowUnit(window, 5), 0);
    EXPECT_EQ(owner->SetWindowUnit(nullptr, 1), 0);
    EXPECT_EQ(openWindowsOf("WordClock"), QList<QWidget*>({window}));
    EXPECT_EQ(window->size(), QSize(632, 488));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Word Clock"));
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        EXPECT_EQ(frame->windowTitle(), QStringLiteral("Word Clock"));
    }
    EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));

    // Offline: every lamp shows row 5 and the rate "UNLOCKED".
    EXPECT_EQ(rate(window), QStringLiteral("UNLOCKED"));
    for (const char* lamp : kLamps)
        EXPECT_EQ(row(window, lamp), 5) << lamp;
    for (int slot = 1; slot <= 2; ++slot)
        for (int g = 0; g < 8; ++g) {
            const QByteArray name =
                QStringLiteral("slot%1_%2_%3status").arg(slot).arg(2 * g + 1).arg(2 * g + 2).toLatin1();
            EXPECT_EQ(row(window, name.constData()), 5) << name.constData();
        }

    auto* holder = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    if (holder)
        holder->resize(holder->size() + window->maximumSize() - window->size());
    QCoreApplication::processEvents();
    const QString scale = qApp->devicePixelRatio() > 1.5 ? QStringLiteral("@2x") : QString();
    EXPECT_TRUE(window->grab().save(artefact(QStringLiteral("word_clock%1.png").arg(scale))));
}

TEST_F(WordClockHost, OnlineShowsTheRateAndTheStatusOfEverySource) {
    goOnline();
    QWidget* window = openFromMenu();
    ASSERT_NE(window, nullptr);

    const struct {
        int lock;
        int fs;
        const char* text;
    } rates[] = {{1, 2, "88.2kHz"}, {0, 2, "UNLOCKED"}, {2, 1, ""}, {1, 0, "44.1kHz"}};
    for (const auto& r : rates) {
        SCOPED_TRACE(r.text);
        consoleSets(kBackupCurrentFs, 0, 0, r.fs);
        consoleSets(kBackupCurrentFs, 1, 0, r.lock);
        EXPECT_TRUE(processUntil([&] { return rate(window) == QLatin1String(r.text); }))
            << rate(window).toStdString();
    }

    // Status word, the row it shows, on a source of every kind.
    const struct {
        int status;
        int row;
    } rows[] = {{0x13, 2}, {0x07, 1}, {0x03, 4}, {0x05, 3}, {0x10, 5}};
    const struct {
        int module;
        int parameter;
        int channel;
        const char* lamp;
    } sources[] = {
        {kBackupDIOSlot, 3, 0, "slot1_1_2status"},    {kBackupDIOSlot, 5, 0, "slot1_5_6status"},
        {kBackupDIOSlot, 10, 1, "slot2_15_16status"}, {kBackupWCIn, 0, 0, "wcInStatus"},
        {kBackupCascadeIn, 0, 0, "cascadeInStatus"},  {kBackupCascadeIn, 0, 1, "cascadeInRJ45Status"},
        {kBackupIntClock, 0, 0, "int44_1kStatus"},    {kBackupIntClock, 0, 3, "int96kStatus"}};
    for (const auto& s : sources)
        for (const auto& r : rows) {
            SCOPED_TRACE(testing::Message() << s.lamp << " " << r.status);
            consoleSets(s.module, s.parameter, s.channel, r.status);
            EXPECT_TRUE(processUntil([&] { return row(window, s.lamp) == r.row; })) << row(window, s.lamp);
        }
}

// The window comes back from the workspace bound: its notifiers and panels
// made once, the panels following the console.
TEST_F(WordClockHost, ComesBackBoundWithTheWorkspace) {
    goOnline();
    ASSERT_NE(openFromMenu(), nullptr);
    const QList<WindowRecord> state = host->windows()->captureState();
    ASSERT_TRUE(host->windows()->closeAll());
    QCoreApplication::processEvents();
    host->windows()->restoreState(state);
    const QList<QWidget*> restored = openWindowsOf("WordClock");
    ASSERT_FALSE(restored.isEmpty());
    QWidget* window = restored.last();
    EXPECT_EQ(ownNotifiers(window), 26);
    EXPECT_EQ(panelTitles(window), QStringLiteral("SLOT 1,SLOT 2,SLOT 3,SLOT 4"));
    consoleSets(kBackupCurrentFs, 0, 0, 1);
    consoleSets(kBackupCurrentFs, 1, 0, 1);
    EXPECT_TRUE(processUntil([&] { return rate(window) == QLatin1String("48kHz"); }));
}

TEST_F(WordClockHost, ChangingTheMasterAsksAndSwitchesTheSlotsConverterOff) {
    goOnline();
    QWidget* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    consoleSets(kBackupDIOSlot, 5, 0, 1);
    consoleSets(kSetupSlotParam, 4, 0, 1);

    test_support::PromptAnswers answers;
    NS_Utilities::ScopedUserPrompts scoped(&answers);
    COnOffButton_zel7a* group = key(window, "wcMasterS1_5_6");
    ASSERT_NE(group, nullptr);

    std::size_t from = peer->changesFromEditor().size();
    answers.answer = QMessageBox::Cancel;
    QTest::mouseClick(group, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !answers.questions.isEmpty(); }));
    console_host::runFor(150);
    ASSERT_EQ(answers.questions,
              QStringList{QStringLiteral("Change WORD CLOCK Master?\nSRC will turn off.")});
    EXPECT_EQ(answers.captions[0], QStringLiteral("Confirmation"));
    EXPECT_EQ(answers.defaults[0], QMessageBox::Cancel);
    EXPECT_EQ(answers.buttons[0], QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(peer->changesFromEditor().size(), from);
    EXPECT_FALSE(group->isChecked());

    answers.answer = QMessageBox::Ok;
    console_host::runFor(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(group, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] {
        return console_host::sentValues(*peer, from, kSetupDIOParam, 0) == std::vector<int>{11} &&
               !console_host::sentValues(*peer, from, kSetupSlotParam, 4).empty();
    }));
    for (const console_peer::ParamWrite& w : peer->changesFromEditor())
        if (w.module == kSetupSlotParam && w.parameter == 4) {
            EXPECT_EQ(w.channel, 0);
            EXPECT_EQ(w.value, 0);
        }
    EXPECT_TRUE(group->isChecked());

    // The lit button asks nothing.
    console_host::runFor(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(group, Qt::LeftButton);
    console_host::runFor(100);
    EXPECT_EQ(answers.questions.size(), 2);

    // A master without a button leaves every button off.
    consoleSets(kSetupDIOParam, 0, 0, 7);
    EXPECT_TRUE(processUntil([&] {
        for (COnOffButton_zel7a* b : window->findChildren<COnOffButton_zel7a*>())
            if (b->isChecked())
                return false;
        return true;
    }));
}

// Slot 1's format pop-ups follow the card, the rate and the master; a pick
// writes the format's number in the full list.
TEST_F(WordClockHost, SlotFormatsFollowTheCardAndAPickReachesTheConsole) {
    goOnline();
    QWidget* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    QWidget* slot1 = panel(window, 1);
    ASSERT_NE(slot1, nullptr);
    auto* input = slot1->findChild<CPopup_zel7a*>(QStringLiteral("inputFormat"));
    auto* output = slot1->findChild<CPopup_zel7a*>(QStringLiteral("outputFormat"));
    ASSERT_TRUE(input && output);

    // No card yet: both "----", disabled.
    EXPECT_EQ(input->text(), QStringLiteral("----"));
    EXPECT_FALSE(input->isEnabled());
    EXPECT_EQ(output->text(), QStringLiteral("----"));

    consoleSets(kBackupCurrentFs, 0, 0, 3); // 96 kHz
    consoleSets(kBackupDIOSlot, 74, 0, 5);  // input formats 0 and 2
    consoleSets(kBackupDIOSlot, 75, 0, 7);  // every output format
    consoleSets(kSetupSlotParam, 0, 0, 2);  // kSlotHighFsFormIn: SINGLE
    consoleSets(kBackupDIOSlot, 70, 0, 1);  // the card
    EXPECT_TRUE(processUntil([&] { return input->isEnabled(); }));
    EXPECT_EQ(input->labelList(), QStringList({QStringLiteral("DOUBLE SPEED"), QStringLiteral("SINGLE")}));
    EXPECT_EQ(input->text(), QStringLiteral("SINGLE"));
    EXPECT_EQ(output->labelList().size(), 3);
    EXPECT_EQ(output->text(), QStringLiteral("DOUBLE SPEED"));

    consoleSets(kSetupSlotParam, 0, 0, 0);
    EXPECT_TRUE(processUntil([&] { return input->text() == QLatin1String("DOUBLE SPEED"); }));
    const std::size_t from = peer->changesFromEditor().size();
    input->setSelectionConfirm(1);
    EXPECT_TRUE(waitUntil(
        [&] { return console_host::sentValues(*peer, from, kSetupSlotParam, 0) == std::vector<int>{2}; }));
    for (const console_peer::ParamWrite& w : peer->changesFromEditor())
        if (w.module == kSetupSlotParam && w.parameter == 0) {
            EXPECT_EQ(w.channel, 0);
        }
    EXPECT_EQ(input->text(), QStringLiteral("SINGLE"));

    // The card goes: "----", disabled; it comes back: the unchanged value shows.
    consoleSets(kBackupDIOSlot, 70, 0, 0);
    EXPECT_TRUE(processUntil([&] { return !input->isEnabled(); }));
    EXPECT_EQ(input->text(), QStringLiteral("----"));
    EXPECT_EQ(output->text(), QStringLiteral("----"));
    EXPECT_TRUE(input->labelList().isEmpty());
    consoleSets(kBackupDIOSlot, 70, 0, 1);
    EXPECT_TRUE(processUntil([&] { return input->isEnabled(); }));
    EXPECT_EQ(input->text(), QStringLiteral("SINGLE"));

    // At 48 kHz the output is off; the input only while the clock comes
    // from one of this slot's pairs and the card takes single rates.
    consoleSets(kBackupCurrentFs, 0, 0, 1);
    EXPECT_TRUE(processUntil([&] { return !input->isEnabled(); }));
    EXPECT_FALSE(output->isEnabled());
    consoleSets(kBackupDIOSlot, 73, 0, 1);
    consoleSets(kSetupDIOParam, 0, 0, 12);
    EXPECT_TRUE(processUntil([&] { return input->isEnabled(); }));
    EXPECT_FALSE(output->isEnabled());
    consoleSets(kSetupDIOParam, 0, 0, 17); // a pair of slot 2
    EXPECT_TRUE(processUntil([&] { return !input->isEnabled(); }));
    // A format the card does not offer is named all the same.
    consoleSets(kBackupCurrentFs, 0, 0, 2);
    consoleSets(kSetupSlotParam, 0, 0, 1);
    EXPECT_TRUE(processUntil([&] { return input->text() == QLatin1String("DOUBLE CHANNEL"); }))
        << input->text().toStdString();
}

// The card name, and per pair the measured rate, the converter switch and
// the emphasis, as the card and the row's status allow.
TEST_F(WordClockHost, SlotRowsShowWhatTheCardReports) {
    goOnline();
    QWidget* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    QWidget* slot2 = panel(window, 2);
    ASSERT_NE(slot2, nullptr);
    const struct {
        quint32 parts[3];
        const char* name;
    } names[] = {{{0x41444154, 0x20202020, 0x20202020}, "ADAT"},
                 {{0x20414553, 0x2F454255, 0x00585858}, "AES/EBU"},
                 {{0, 0, 0}, "----"}};
    for (const auto& n : names) {
        for (int i = 0; i < 3; ++i)
            consoleSets(kBackupDIOSlot, 67 + i, 1, int(n.parts[i]));
        EXPECT_TRUE(processUntil([&] { return text(slot2, "cardName") == QLatin1String(n.name); }))
            << text(slot2, "cardName").toStdString();
    }

    auto* src4 = slot2->findChild<COnOffButton_zel7a*>(QStringLiteral("srcOnOff4"));
    ASSERT_NE(src4, nullptr);
    EXPECT_EQ(text(slot2, "frequency4"), QStringLiteral("----"));
    EXPECT_FALSE(src4->isEnabled());
    consoleSets(kBackupDIOSlot, 71, 1, 1); // measures rates
    consoleSets(kBackupDIOSlot, 72, 1, 1); // has converters
    consoleSets(kSetupSlotParam, 13, 1, 3);
    EXPECT_EQ(text(slot2, "frequency4"), QStringLiteral("----"));
    consoleSets(kBackupDIOSlot, 6, 1, 1); // pair 7-8 status bit 0
    EXPECT_TRUE(processUntil([&] { return text(slot2, "frequency4") == QLatin1String("88.2kHz"); }));
    EXPECT_TRUE(src4->isEnabled());
    const struct {
        int index;
        const char* text;
    } rates[] = {{0, "UNLOCK"}, {4, "96kHz"}};
    for (const auto& r : rates) {
        consoleSets(kSetupSlotParam, 13, 1, r.index);
        EXPECT_TRUE(processUntil([&] { return text(slot2, "frequency4") == QLatin1String(r.text); }))
            << r.index;
    }
    consoleSets(kBackupDIOSlot, 6, 1, 0);
    EXPECT_TRUE(processUntil([&] { return text(slot2, "frequency4") == QLatin1String("----"); }));
    EXPECT_FALSE(src4->isEnabled());

    // Emphasis flag, emphasis, text.
    const struct {
        int flag, emphasis;
        const char* text;
    } emphases[] = {{1, 0, "OFF"}, {1, 1, "ON"}, {2, 1, "----"}, {0, 1, "----"}};
    for (const auto& e : emphases) {
        consoleSets(kBackupDIOSlot, 43 + 3, 1, e.flag);
        consoleSets(kBackupDIOSlot, 19 + 3, 1, e.emphasis);
        EXPECT_TRUE(processUntil([&] { return text(slot2, "emphasis4") == QLatin1String(e.text); }))
            << e.flag << " " << e.emphasis;
    }
}

// Each row of group keys (a slot's masters) is named by its slot just above its first key.
TEST_F(WordClockHost, EachRowOfGroupKeysIsNamedByItsSlot) {
    QWidget* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    const QList<NSArtGen::Caption> captions =
        art_captions::of(QStringLiteral("wordClock_addon"), QStringLiteral("kelv_wcl_bak.png"));
    for (int slot : {1, 2}) {
        SCOPED_TRACE(slot);
        auto* first = window->findChild<QWidget*>(QStringLiteral("wcMasterS%1_1_2").arg(slot));
        ASSERT_NE(first, nullptr);
        const QRectF key(first->mapTo(window, QPoint(0, 0)), first->size());
        bool named = false;
        for (const NSArtGen::Caption& c : captions)
            named = named || (c.text == QStringLiteral("SLOT %1").arg(slot) && c.box.bottom() <= key.top() &&
                              key.top() - c.box.bottom() <= 6 && c.box.left() <= key.center().x() &&
                              c.box.right() >= key.center().x());
        EXPECT_TRUE(named);
    }
}

// The cascade panels name the connector of the cascade output from the
// machine id, the cascade type and the port; their dither pop-ups are the
// slot's.
TEST_F(WordClockHost, CascadePanelsNameTheCascadeOutput) {
    constexpr int kSetupDIOCascade = 197, kQRXSetup = 354;
    goOnline();
    QWidget* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    QWidget* slot3 = panel(window, 3);
    QWidget* slot4 = panel(window, 4);
    ASSERT_TRUE(slot3 && slot4);
    const struct {
        int machine, type, port;
        const char* text;
    } cases[] = {{0, 4, 1, "CAS OUT RJ-45"}, {0, 4, 2, "CAS OUT RJ-45"}, {0, 4, 6, "CAS OUT RJ-45"},
                 {0, 2, 5, "CAS OUT D-SUB"}, {0, 2, 3, "----"},          {1, 2, 3, "CAS OUT RJ-45"},
                 {1, 3, 3, "CAS OUT D-SUB"}, {1, 4, 1, "CAS OUT D-SUB"}, {1, 5, 1, "CAS OUT D-SUB"},
                 {1, 1, 1, "----"},          {1, 6, 5, "----"},          {2, 6, 1, "CAS OUT D-SUB"},
                 {2, 2, 1, "----"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.machine << "/" << c.type << "/" << c.port);
        consoleSets(kQRXSetup, 8, 0, c.port);
        consoleSets(kSetupDIOCascade, 7, 0, c.type);
        consoleSets(kSetupDIOCascade, 8, 0, c.machine);
        for (QWidget* p : {slot3, slot4})
            EXPECT_TRUE(processUntil([&] { return text(p, "cardNameLabel") == QLatin1String(c.text); }))
                << text(p, "cardNameLabel").toStdString();
    }

    for (int slot : {2, 3}) {
        auto* dither = panel(window, slot + 1)->findChild<CPopup_zel7a*>(QStringLiteral("ditherBit8"));
        ASSERT_NE(dither, nullptr);
        EXPECT_TRUE(dither->m_bound);
        EXPECT_EQ(dither->element, 194); // kSetupDIODitherSlot
        EXPECT_EQ(dither->parameter, 7); // kDitherBit1516
        EXPECT_EQ(dither->channel, slot);
        EXPECT_EQ(dither->labelList().size(), 4);
    }
    // A dither choice reaches the console on the slot's channel.
    auto* dither = slot3->findChild<CPopup_zel7a*>(QStringLiteral("ditherBit2"));
    const std::size_t from = peer->changesFromEditor().size();
    dither->setSelectionConfirm(3);
    EXPECT_TRUE(
        waitUntil([&] { return console_host::sentValues(*peer, from, 194, 1) == std::vector<int>{3}; }));
    for (const console_peer::ParamWrite& w : peer->changesFromEditor())
        if (w.module == 194 && w.parameter == 1) {
            EXPECT_EQ(w.channel, 2);
        }
}

} // namespace

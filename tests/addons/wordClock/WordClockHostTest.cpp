// The word clock window as the user meets it: the host with the console
// library, the built add-on and the console peer on the MIDI service's
// loopback. The window opens once from its menu entry, shows the sources'
// lamps and the sampling rate, and asks before it changes the master.

#include "host/EditorHost.h"
#include "host/FontSubstitution.h"
#include "host/HostMainWindow.h"
#include "host/HostMenus.h"
#include "host/WindowManager.h"
#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/IMemAPI.h"
#include "memapi/host/EditorPluginInterfaces.h"
#include "tests/addons/support/PromptAnswers.h"
#include "tests/host/ConsoleHostSupport.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/consolepeer/LateDimensions.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/StateDisplayWidget_zel7a.h"

#include <QApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

using console_peer::ConsolePeer;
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

const char* const kLamps[] = {"int44_1kStatus", "int48kStatus", "int88_2kStatus", "int96kStatus",
                              "wcInStatus", "cascadeInStatus", "cascadeInRJ45Status"};

QAction* entry(QMenu* menu, const QString& text) {
    if (!menu)
        return nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

class WordClockHost : public console_host::ConsoleHostFixture {
protected:
    void SetUp() override {
        ConsoleHostFixture::SetUp();
        NSHostFonts::installFontSubstitutions();
        ASSERT_FALSE(m_folder.add(QStringLiteral(ZEL7A_WORDCLOCK_ADDON)).isEmpty());
        m_peer = makePeer(0, true, m_dims);
        m_host = makeHost(false);
        ASSERT_NE(m_host->memAPI(), nullptr);
        m_dims->api = m_host->memAPI();
        m_host->mainWindow()->resize(900, 700);
        m_host->mainWindow()->show();
    }

    void TearDown() override {
        if (m_host)
            EXPECT_TRUE(m_host->shutdown());
        m_dims->api = nullptr;
        m_host.reset();
        m_peer.reset();
    }

    void goOnline() { ASSERT_TRUE(console_host::takePeerPorts(*m_host, *m_peer)); }

    // Opens "&Windows > System > Word Clock" as the user does.
    QWidget* openFromMenu() {
        QAction* system = entry(m_host->menus()->findMenu(QStringLiteral("&Windows")), QStringLiteral("System"));
        QAction* open = system ? entry(system->menu(), QStringLiteral("Word Clock")) : nullptr;
        EXPECT_NE(open, nullptr);
        if (!open)
            return nullptr;
        open->trigger();
        for (const CWindowManager::OpenWindow& w : m_host->windows()->openWindows())
            if (w.widget && w.widget->inherits("WordClock"))
                return w.widget;
        return nullptr;
    }

    void consoleSets(int module, int parameter, int channel, int value) {
        ASSERT_TRUE(m_peer->sendParamChange(module, parameter, channel, value));
        ASSERT_TRUE(waitUntil([&] {
            return m_host->memAPI()->MAPI_getValue(short(module), short(parameter), short(channel), false,
                                                   nullptr) == value;
        }));
        QCoreApplication::processEvents();
    }

    static int row(QWidget* window, const char* lamp) {
        auto* l = window->findChild<CPixmapSwitcher_zel7a*>(QLatin1String(lamp));
        return l ? l->getCurrentImageID() : -1;
    }
    static QString rate(QWidget* window) { return window->findChild<QLabel*>(QStringLiteral("currentFs"))->text(); }
    static COnOffButton_zel7a* key(QWidget* window, const char* name) {
        return window->findChild<COnOffButton_zel7a*>(QLatin1String(name));
    }

    std::shared_ptr<console_peer::LateDimensions> m_dims = std::make_shared<console_peer::LateDimensions>();
    std::unique_ptr<ConsolePeer> m_peer;
    std::unique_ptr<CEditorHost> m_host;
};

TEST_F(WordClockHost, OpensOnceFromItsMenuEntry) {
    QWidget* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(openFromMenu(), window);
    int count = 0;
    for (const CWindowManager::OpenWindow& w : m_host->windows()->openWindows())
        count += w.widget && w.widget->inherits("WordClock");
    EXPECT_EQ(count, 1);

    // Bound once: ten notifiers and sixteen slot-status notifiers. The same
    // memory API again, or a null one, changes nothing.
    IEditorExtensions_zel7a* extensions = nullptr;
    for (const CWindowManager::OpenWindow& w : m_host->windows()->openWindows())
        if (w.widget == window)
            extensions = w.extensions;
    ASSERT_NE(extensions, nullptr);
    EXPECT_EQ(window->findChildren<CSimpleNotifier_zel7a*>().size(), 26);
    EXPECT_EQ(extensions->SetMemAPI(m_host->memAPI()), 0);
    EXPECT_EQ(extensions->SetMemAPI(nullptr), 0);
    EXPECT_EQ(window->findChildren<CSimpleNotifier_zel7a*>().size(), 26);
    IGenericEditorPluginInterface_zel7a* owner = nullptr;
    EXPECT_EQ(extensions->GetAddOn(&owner), 0);
    EXPECT_NE(owner, nullptr);
    EXPECT_EQ(window->size(), QSize(632, 488));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Word Clock"));
    EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));

    // Offline: every lamp shows row 5 and the rate "UNLOCKED".
    EXPECT_EQ(rate(window), QStringLiteral("UNLOCKED"));
    for (const char* lamp : kLamps)
        EXPECT_EQ(row(window, lamp), 5) << lamp;
    for (int slot = 1; slot <= 2; ++slot)
        for (int g = 0; g < 8; ++g) {
            const QByteArray name = QStringLiteral("slot%1_%2_%3status").arg(slot).arg(2 * g + 1).arg(2 * g + 2).toLatin1();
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
        EXPECT_TRUE(processUntil([&] { return rate(window) == QLatin1String(r.text); })) << rate(window).toStdString();
    }

    // Status word, the row it shows.
    const struct {
        int status;
        int row;
    } rows[] = {{0x13, 2}, {0x07, 1}, {0x03, 4}, {0x05, 3}, {0x10, 5}};
    const struct {
        int module;
        int parameter;
        int channel;
        const char* lamp;
    } sources[] = {{kBackupDIOSlot, 3, 0, "slot1_1_2status"},
                   {kBackupDIOSlot, 5, 0, "slot1_5_6status"},
                   {kBackupDIOSlot, 10, 1, "slot2_15_16status"}};
    for (const auto& s : sources)
        for (const auto& r : rows) {
            SCOPED_TRACE(testing::Message() << s.lamp << " " << r.status);
            consoleSets(s.module, s.parameter, s.channel, r.status);
            EXPECT_TRUE(processUntil([&] { return row(window, s.lamp) == r.row; })) << row(window, s.lamp);
        }
}

// The clock input, cascade and internal clock statuses are one bit in the
// console's map: set shows row 3, clear row 5.
TEST_F(WordClockHost, OneBitSourcesShowSetAndClear) {
    goOnline();
    QWidget* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    const struct {
        int module;
        int channel;
        const char* lamp;
    } sources[] = {{kBackupWCIn, 0, "wcInStatus"},        {kBackupCascadeIn, 0, "cascadeInStatus"},
                   {kBackupCascadeIn, 1, "cascadeInRJ45Status"}, {kBackupIntClock, 0, "int44_1kStatus"},
                   {kBackupIntClock, 3, "int96kStatus"}};
    for (const auto& s : sources)
        for (int bit : {1, 0}) {
            SCOPED_TRACE(testing::Message() << s.lamp << " " << bit);
            consoleSets(s.module, 0, s.channel, bit);
            EXPECT_TRUE(processUntil([&] { return row(window, s.lamp) == (bit ? 3 : 5); })) << row(window, s.lamp);
        }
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

    std::size_t from = m_peer->changesFromEditor().size();
    answers.answer = QMessageBox::Cancel;
    QTest::mouseClick(group, Qt::LeftButton);
    console_host::runFor(150);
    ASSERT_EQ(answers.questions, QStringList{QStringLiteral("Change WORD CLOCK Master?\nSRC will turn off.")});
    EXPECT_EQ(answers.captions[0], QStringLiteral("Confirmation"));
    EXPECT_EQ(answers.defaults[0], QMessageBox::Cancel);
    EXPECT_EQ(answers.buttons[0], QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(m_peer->changesFromEditor().size(), from);
    EXPECT_FALSE(group->isChecked());

    answers.answer = QMessageBox::Ok;
    console_host::runFor(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(group, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] {
        return console_host::sentValues(*m_peer, from, kSetupDIOParam, 0) == std::vector<int>{11} &&
               !console_host::sentValues(*m_peer, from, kSetupSlotParam, 4).empty();
    }));
    for (const console_peer::ParamWrite& w : m_peer->changesFromEditor())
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

} // namespace

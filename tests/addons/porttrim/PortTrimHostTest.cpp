// The port trim dialog as the user meets it: the host with the console
// library, the built add-on and the console peer on the MIDI service's
// loopback. The dialog opens modally from the File menu, shows and sends the
// trims, resets them to the factory values after a question, and its menu
// entry follows the console's online state. Pictures are kept as artefacts.

#include "host/EditorHost.h"
#include "host/HostMainWindow.h"
#include "host/HostMenus.h"
#include "memapi/IMemAPI.h"
#include "memapi/MemAPITypes.h"
#include "memapi/TMemProxy_zel7a.h"
#include "tests/addons/support/ArtCaptions.h"
#include "tests/addons/support/PromptAnswers.h"
#include "tests/host/AddOnHostFixture.h"
#include "tests/support/EventLoopWait.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/CTextSlider_zel7a.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using console_host::online;
using test_support::processUntil;

namespace {

// Module numbers of the map the test drives the console with.
constexpr int kBackupOutTrimParam = 321;
// Output cells count their channels in two runs: cells 56 to 79 sit 47 above their channel (56 on
// 9, 79 on 32) and cells 80 to 111 sit 39 above it (80 on 41, 111 on 72).
constexpr int kBackupOutTrimLevel = 322;
constexpr int kBackupHX5Param = 371;
constexpr int kBackupHX5FactoryParam = 372;

// startInSetUp is false, so a test body starts the host itself. That lets most tests go online at
// once while the menu test starts with a console that has not answered yet.
class PortTrimHost : public console_host::AddOnHostFixture {
protected:
    PortTrimHost()
        : AddOnHostFixture({.builtAddOns = {QStringLiteral("zel7a_porttrim_addon")},
                            .mainWindowSize = {900, 700},
                            .hostDimensions = true,
                            .startInSetUp = false}) {}

    // Hides the fixture's method of the same name and starts the host before calling it. A fatal
    // failure in start returns from here before the console is brought online.
    void goOnline() {
        ASSERT_NO_FATAL_FAILURE(start(true));
        AddOnHostFixture::goOnline();
    }

    // "Port Trim..." as the user finds it when "&File" opens.
    QAction* entry() { return fileEntry(QStringLiteral("Port Trim...")); }

    // Chooses the entry and runs body on the dialog while it is up; answers
    // whether the dialog showed.
    bool withDialog(const std::function<void(QDialog*)>& body) {
        return withFileDialog(QStringLiteral("Port Trim..."), "PortTrim", body);
    }

    // A click on a key; the next one is a click of its own, not a double click.
    static void press(QWidget* key) {
        QTest::mouseClick(key, Qt::LeftButton);
        console_host::runFor(QApplication::doubleClickInterval() + 50);
    }

    // All trims share one object name, so a cell is told only by its place in the list
    // findChildren gives. An index past the end answers null; a negative one is not caught.
    static CTextSlider_zel7a* cell(QDialog* dialog, int index) {
        const QList<CTextSlider_zel7a*> cells =
            dialog->findChildren<CTextSlider_zel7a*>(QStringLiteral("textSlider"));
        return index < cells.size() ? cells[index] : nullptr;
    }

    // Waits until the trim shows text (the change announced to it).
    static bool shows(CTextSlider_zel7a* trim, const char* text) {
        return processUntil([&] { return trim->valueText() == QLatin1String(text); });
    }
};

TEST_F(PortTrimHost, OpensModalOnTheMainWindowWithTheTrimsBound) {
    goOnline();
    // The guard outlives the dialog callback, so that the end of the test can tell a closed dialog
    // from a deleted one.
    QPointer<QDialog> shown;
    ASSERT_TRUE(withDialog([&](QDialog* dialog) {
        shown = dialog;
        EXPECT_EQ(dialog->parentWidget(), host->mainWindow());
        EXPECT_TRUE(dialog->isModal());
        EXPECT_EQ(dialog->size(), QSize(713, 542));
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Port Trim"));
        EXPECT_EQ(dialog->findChildren<CTextSlider_zel7a*>(QStringLiteral("textSlider")).size(), 112);

        // Cell, bound parameter and channel.
        const struct {
            // An input cell is channel * 8 + parameter: channel 3, parameter 4 gives 28, and
            // channel 6, parameter 7 gives 55. The rows take the first and last cell of each run,
            // where a wrong offset would show.
            int cell;
            int module;
            int parameter;
            int channel;
        } bound[] = {{0, kBackupHX5Param, 0, 0},       {28, kBackupHX5Param, 4, 3},
                     {55, kBackupHX5Param, 7, 6},      {56, kBackupOutTrimLevel, 0, 9},
                     {79, kBackupOutTrimLevel, 0, 32}, {80, kBackupOutTrimLevel, 0, 41},
                     {111, kBackupOutTrimLevel, 0, 72}};
        for (const auto& b : bound) {
            SCOPED_TRACE(b.cell);
            CTextSlider_zel7a* c = cell(dialog, b.cell);
            ASSERT_NE(c, nullptr);
            EXPECT_TRUE(c->m_bound);
            EXPECT_EQ(c->memAPIKey(), observerKey(b.module, b.parameter, b.channel));
        }

        // The two modules scale differently: an input trim counts tenths of a decibel, so 12 reads
        // 1.2dB, while an output trim counts hundredths, so -7 reads -0.07dB.
        consoleSets(kBackupHX5Param, 4, 3, 12);
        consoleSets(kBackupOutTrimLevel, 0, 9, -7);
        EXPECT_TRUE(shows(cell(dialog, 28), "1.2dB")) << cell(dialog, 28)->valueText().toStdString();
        EXPECT_TRUE(shows(cell(dialog, 56), "-0.07dB")) << cell(dialog, 56)->valueText().toStdString();

        // Dragging a trim up sends the new value.
        const std::size_t from = peer->changesFromEditor().size();
        CTextSlider_zel7a* trim = cell(dialog, 28);
        const QPoint middle = trim->rect().center();
        QTest::mousePress(trim, Qt::LeftButton, {}, middle);
        QTest::mouseMove(trim, middle - QPoint(0, 6));
        QTest::mouseRelease(trim, Qt::LeftButton, {}, middle - QPoint(0, 6));
        // Read after the release, when the drag has its final value. A drag may send several
        // values on its way, so below only the last one sent has to equal this.
        const int now = host->memAPI()->MAPI_getValue(kBackupHX5Param, 4, 3, false, nullptr);
        EXPECT_GT(now, 12);
        EXPECT_TRUE(waitUntil([&] {
            const std::vector<int> sent = console_host::sentValues(*peer, from, kBackupHX5Param, 4);
            return !sent.empty() && sent.back() == now;
        }));

        // Escape leaves it open.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog->isVisible());

        // Puts back the value the drag changed, so that the saved picture does not depend on how
        // far six pixels move a trim.
        consoleSets(kBackupHX5Param, 4, 3, 12);
        // Run again with QT_SCALE_FACTOR=2, the dialog draws its @2x images.
        const QString scale = qApp->devicePixelRatio() > 1.5 ? QStringLiteral("@2x") : QString();
        EXPECT_TRUE(dialog->grab().save(artefact(QStringLiteral("port_trim%1.png").arg(scale))));

        // OK closes it.
        QTest::mouseClick(dialog->findChild<COnOffButton_zel7a*>(QStringLiteral("okBtn")), Qt::LeftButton);
        EXPECT_FALSE(dialog->isVisible());
    }));
    // The dialog goes once it has closed.
    EXPECT_FALSE(shown.isNull());
    // The closed dialog is deleted through a posted event. Sending the deferred deletions by hand
    // makes it go now; until then the pointer above is still set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());
}

TEST_F(PortTrimHost, TheBackgroundNamesEveryTrimsPortLeftOfItAndEachGroupAboveIt) {
    const QList<NSArtGen::Caption> captions =
        art_captions::of(QStringLiteral("porttrim_addon"), QStringLiteral("kelv_trim_bgnd.png"));
    goOnline();
    ASSERT_TRUE(withDialog([&](QDialog* dialog) {
        // The captions are checked by cell index, so this relies on the cells being listed in the
        // order inputs, stereo inputs, OMNI outputs, slot outputs. Cell 51, for instance, is (51 -
        // 48) / 2 + 1 = 2 and odd, hence "2R".
        const QList<CTextSlider_zel7a*> cells =
            dialog->findChildren<CTextSlider_zel7a*>(QStringLiteral("textSlider"));
        ASSERT_EQ(cells.size(), 112);
        for (int c = 0; c < cells.size(); ++c) {
            SCOPED_TRACE(c);
            // AD 1-48, ST IN 1L-4R, OMNI 1-24, slot 1-32.
            const QString port = c < 48 ? QString::number(c + 1)
                                 : c < 56
                                     ? QString::number((c - 48) / 2 + 1) + QLatin1String(c % 2 ? "R" : "L")
                                 : c < 80 ? QString::number(c - 55)
                                          : QString::number(c - 79);
            const QString group = c < 48   ? QStringLiteral("AD IN")
                                  : c < 56 ? QStringLiteral("ST IN")
                                  : c < 80 ? QStringLiteral("OMNI OUT")
                                           : QStringLiteral("SLOT OUT");
            // Brought into the dialog's coordinates, which are also taken as the background
            // picture's. The port is looked up 12 pixels left of the cell at its mid height, the
            // group at height 39 over the cell's middle.
            const QRect cell(cells[c]->mapTo(dialog, QPoint(0, 0)), cells[c]->size());
            EXPECT_EQ(art_captions::at(captions, QPointF(cell.left() - 12, cell.center().y())), port);
            EXPECT_EQ(art_captions::at(captions, QPointF(cell.center().x(), 39)), group);
            for (const NSArtGen::Caption& caption : captions)
                EXPECT_FALSE(caption.box.intersects(QRectF(cell))) << caption.text.toStdString();
        }
    }));
}

TEST_F(PortTrimHost, InputResetSendsOnlyTheTrimsThatDifferFromTheFactoryValues) {
    goOnline();
    IMemAPI* api = host->memAPI();
    // Factory values and trims: two of them differ.
    consoleSets(kBackupHX5FactoryParam, 2, 1, 5);
    consoleSets(kBackupHX5Param, 2, 1, 5);
    consoleSets(kBackupHX5FactoryParam, 0, 0, 3);
    consoleSets(kBackupHX5Param, 6, 6, -9);

    // Declared before the scope object that points to it, and therefore destroyed after it.
    test_support::PromptAnswers answers;
    NS_Utilities::ScopedUserPrompts scoped(&answers);
    ASSERT_TRUE(withDialog([&](QDialog* dialog) {
        auto* reset = dialog->findChild<COnOffButton_zel7a*>(QStringLiteral("inputFactorySetBtn"));
        ASSERT_NE(reset, nullptr);
        std::size_t from = peer->changesFromEditor().size();

        // Answering No must leave the console untouched; the extra 100 ms give a wrongly sent
        // change time to arrive before the count is compared.
        answers.answer = QMessageBox::No;
        press(reset);
        console_host::runFor(100);
        EXPECT_EQ(peer->changesFromEditor().size(), from);
        ASSERT_EQ(answers.questions, QStringList{QStringLiteral("Set Factory Preset?")});
        EXPECT_EQ(answers.captions.value(0), QStringLiteral("Confirmation"));
        EXPECT_EQ(answers.buttons[0], QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(answers.defaults[0], QMessageBox::No);
        EXPECT_EQ(answers.parents[0], dialog);

        answers.answer = QMessageBox::Yes;
        press(reset);
        // Each entry is module, parameter, channel, value. The comparison is of whole sequences,
        // so the order of the writes counts as well as their content.
        const std::vector<console_peer::ParamWrite> expected = {{kBackupHX5Param, 0, 0, 3},
                                                                {kBackupHX5Param, 6, 6, 0}};
        // Waits for the two expected writes, then runs on a little, so that a third one would also
        // be in the log when it is compared.
        ASSERT_TRUE(waitUntil([&] { return peer->changesFromEditor().size() >= from + 2; }));
        console_host::runFor(100);
        const std::vector<console_peer::ParamWrite> all = peer->changesFromEditor();
        EXPECT_EQ(std::vector<console_peer::ParamWrite>(all.begin() + long(from), all.end()), expected);
        EXPECT_EQ(api->MAPI_getValue(kBackupHX5Param, 6, 6, false, nullptr), 0);
        // Channel 6 and parameter 6 give cell 54, whose trim of -9 has gone back to the factory
        // value 0.
        EXPECT_TRUE(shows(cell(dialog, 6 * 8 + 6), "0.0dB"));

        // Everything is at the factory values: a second reset sends nothing.
        from = all.size();
        press(reset);
        console_host::runFor(100);
        EXPECT_EQ(peer->changesFromEditor().size(), from);
    }));
}

TEST_F(PortTrimHost, EveryOutputResetReachesTheConsoleAndTheTrimsFollow) {
    goOnline();
    consoleSets(kBackupOutTrimLevel, 0, 9, -7);
    consoleSets(kBackupOutTrimLevel, 0, 41, 55);
    test_support::PromptAnswers answers;
    answers.answer = QMessageBox::Yes;
    NS_Utilities::ScopedUserPrompts scoped(&answers);
    ASSERT_TRUE(withDialog([&](QDialog* dialog) {
        auto* reset = dialog->findChild<COnOffButton_zel7a*>(QStringLiteral("outputFactorySetBtn"));
        ASSERT_NE(reset, nullptr);
        const std::size_t from = peer->changesFromEditor().size();
        press(reset);
        // The second click finds the trims already reset and still sends its 1. Unlike the input
        // reset, which sends differing trims one by one, the output reset is a single command
        // written to the console each time.
        press(reset);
        EXPECT_TRUE(waitUntil([&] {
            return console_host::sentValues(*peer, from, kBackupOutTrimParam, 1) == std::vector<int>{1, 1};
        }));
        EXPECT_EQ(answers.questions.size(), 2);
        // Cells 56 and 80 show channels 9 and 41, the two that were moved off zero above.
        EXPECT_TRUE(shows(cell(dialog, 56), "0.00dB"));
        EXPECT_TRUE(shows(cell(dialog, 80), "0.00dB"));
    }));
}

TEST_F(PortTrimHost, TheEntryIsEnabledOnlyWhileTheConsoleAnswers) {
    start(false);
    // The peer is chosen but has not announced itself. The memory API already reports 1 here, so
    // that number alone cannot decide whether the entry is enabled.
    choosePeer(*host, *peer, 0);
    QMenu* file = host->menus()->findMenu(QStringLiteral("&File"));
    ASSERT_NE(file, nullptr);
    QAction* open = entry();
    ASSERT_NE(open, nullptr);
    // Emits what the menu emits when it opens, then reads the entry, so that a state refreshed on
    // opening is seen as the user would see it.
    auto enabledAsFileOpens = [&] {
        emit file->aboutToShow();
        return open->isEnabled();
    };
    console_host::runFor(150);
    ASSERT_EQ(host->memAPI()->MAPI_online(), 1u);
    EXPECT_FALSE(enabledAsFileOpens());

    peer->sendAlive();
    ASSERT_TRUE(waitUntil([&] { return online(*host); }));
    EXPECT_TRUE(enabledAsFileOpens());

    // Called by name on the API's QObject; a false answer means that no such method could be
    // invoked. The online number stays at 1, yet the entry has to go grey.
    ASSERT_TRUE(QMetaObject::invokeMethod(host->memAPI()->MAPI_qself(), "consoleNotResponding"));
    ASSERT_EQ(host->memAPI()->MAPI_online(), 1u);
    EXPECT_FALSE(enabledAsFileOpens());
}

} // namespace

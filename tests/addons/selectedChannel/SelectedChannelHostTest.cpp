// The selected-channel windows as the user meets them: the host with the
// console library, the built add-on and the console peer on the MIDI
// service's loopback. The main view follows the console's selected channel;
// locked views keep their own. The library buttons open the library manager
// (a recorder stands in for it). Pictures are kept as test artefacts.
#include "AddOnHostFixture.h"
#include "SelectedChannelWindows.h"

#include "memapi/host/EditorPluginInterfaces.h"
#include "console/link/ModuleNameTable.h"
#include "console/model/map/MapNumbers.h"
#include "host/ConsoleLibrary.h"
#include "host/HostMainWindow.h"
#include "host/HostMenus.h"
#include "host/WindowManager.h"
#include "host/WorkspaceState.h"
#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/IMemAPI.h"
#include "platform/utilities/CNumEdit_zel7a.h"
#include "platform/utilities/UserPrompts.h"
#include "tests/addons/support/ArtCaptions.h"
#include "tests/addons/support/LabelFit.h"
#include "tests/addons/support/OpenerRecorder.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/ShownFrames.h"
#include "widgets/controls/C48V_zel7a.h"
#include "widgets/controls/ControlsCommon.h"
#include "widgets/controls/CDial_zel7a.h"
#include "widgets/controls/CFader_zel7a.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/CNameEditor_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/CPopup_zel7a.h"
#include "widgets/controls/CTextSlider_zel7a.h"
#include "widgets/controls/StateDisplayWidget_zel7a.h"
#include "widgets/graphs/CEqCurve_zel7a.h"
#include "widgets/graphs/CMeter_zel7a.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <utility>
#include <vector>

using test_support::processUntil;
namespace map = NSMapModule;
namespace param = NSMapParam;

namespace {

// Handed to the window manager when a test asks for a window that is already open. The name below
// serves the other route: finding open windows by their class.
const QUuid kSelectedChannelClass(QStringLiteral("95304B36-33F5-4803-B8D7-8DFFC9E2C22B"));
const char kWindowClass[] = "NSSelectedChannel::selectedChannelIEditorExtensions";

using console_host::showsChannel;
using console_host::windowsEntry;

// Answers null for a null window, for an unknown name and for a widget that is not a T, so callers
// check one pointer. Asking for QWidget accepts a widget of any class by its name alone.
template <class T> T* part(QWidget* window, const QString& name) {
    return window ? window->findChild<T*>(name) : nullptr;
}

class SelectedChannelHost : public console_host::AddOnHostFixture {
protected:
    SelectedChannelHost()
        : AddOnHostFixture({.builtAddOns = {QStringLiteral("zel7a_selectedChannel_addon")},
                            // The console took every message the editor sent.
                            .nothingRefused = true}) {}

    // Puts the recorder add-on into the fixture's folder beside the real one and empties its
    // record, so that a test reads only the openings it caused itself.
    void addOtherLibraries() override {
        m_library = m_folder.add(QStringLiteral(ZEL7A_LIBRARY_RECORDER_ADDON));
        ASSERT_FALSE(m_library.isEmpty());
        clearOpenerRecords(m_library);
    }

    // Main and locked views share one class, so the list holds both kinds.
    QList<QWidget*> views() const { return openWindowsOf(kWindowClass); }

    // Opens "Main View" (index 1) or "Additional View" (2) from the menu and
    // answers the window it made or brought forward.
    QWidget* openView(int index) {
        // The windows open before the entry is triggered. The one that is new afterwards is the
        // answer, which spares the caller from knowing how the host orders its windows.
        const QList<QWidget*> before = views();
        QAction* entry = windowsEntry(
            *host, {QStringLiteral("Selected Channel"),
                    index == 1 ? QStringLiteral("Main View") : QStringLiteral("Additional View")});
        // A function with a return value cannot use the ASSERT macros, so the failure is recorded
        // here and null is returned by hand.
        EXPECT_NE(entry, nullptr);
        if (!entry)
            return nullptr;
        // A new window is answered only once it has settled, so callers may read its widgets at
        // once.
        entry->trigger();
        QCoreApplication::processEvents();
        for (QWidget* w : views())
            if (!before.contains(w))
                return settled(w);
        // No window was added. For the main view that means it was already open, and the window
        // manager hands out the existing one; for an additional view it is a failure, answered as
        // null.
        long code = 0;
        return index == 1 ? host->windows()->openEditor(kSelectedChannelClass, 1, false, &code) : nullptr;
    }

    // Waits until the window applied its last channel change.
    static QWidget* settled(QWidget* window) {
        // Both properties are needed: a window that has not begun has no change pending either, so
        // the count above zero tells that at least one change was applied.
        EXPECT_TRUE(processUntil([&] {
            return window->property("channelChangeCount").toInt() > 0 &&
                   window->property("pendingChannelChanges").toInt() == 0;
        }));
        return window;
    }

    // Selects a channel on the console and waits for the editor's memory.
    void consoleSelects(int channel) {
        // Comes in as the console's own change. It is therefore not among the editor's writes,
        // which keeps the counts of writesOf clear of it.
        consoleSets(map::kBackupKeySelect, param::kBackupKeySelect::kKeySelectSelCh, 0, channel);
    }
    // Online, the main view on channel, moved as the console moves it.
    QWidget* mainViewOn(int channel) {
        // A fatal failure inside goOnline leaves only that function, so it is asked for here
        // before a window is opened. Callers get null and have to check it.
        goOnline();
        QWidget* window = HasFatalFailure() ? nullptr : openView(1);
        if (!window)
            return nullptr;
        consoleSelects(channel);
        EXPECT_TRUE(showsChannel(window, channel)) << channel;
        return window;
    }

    // Counts across all channels and values. Tests compare the count before and after a step,
    // which shows that a parameter was not sent at all.
    int writesOf(int module, int parameter) const {
        int count = 0;
        for (const console_peer::ParamWrite& w : peer->changesFromEditor())
            count += w.module == module && w.parameter == parameter;
        return count;
    }

    // Path of the recorder add-on in the fixture's folder; openerRecords and clearOpenerRecords
    // are given it to find the record.
    QString m_library;
};

TEST_F(SelectedChannelHost, MenuEntriesGiveOneMainViewAndAsManyLockedViewsAsAsked) {
    QAction* mainEntry =
        windowsEntry(*host, {QStringLiteral("Selected Channel"), QStringLiteral("Main View")});
    ASSERT_NE(mainEntry, nullptr);
    EXPECT_EQ(mainEntry->shortcut(), QKeySequence(QStringLiteral("Ctrl+3")));
    QWidget* main = openView(1);
    ASSERT_NE(main, nullptr);
    // The second call makes no window, so it goes through the fallback of openView and has to come
    // back with the same pointer.
    EXPECT_EQ(openView(1), main);
    EXPECT_EQ(views().size(), 1);
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Selected Channel"));
    EXPECT_EQ(main->minimumSize(), QSize(825, 670));
    EXPECT_EQ(main->maximumSize(), QSize(825, 670));

    QWidget* first = openView(2);
    QWidget* second = openView(2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(views().size(), 3);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Selected Channel [Locked]"));

    // The shortcut opens nothing new either.
    QTest::keyClick(host->mainWindow(), Qt::Key_3, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(views().size(), 3);
}

TEST_F(SelectedChannelHost, EveryWidgetOfTheFormByNameAndClassAndTheSendGrid) {
    QWidget* window = openView(1);
    ASSERT_NE(window, nullptr);
    // The lookup by name alone would accept a widget of any class. Comparing the class name as
    // well catches a widget that was replaced by a base class or a subclass.
    const struct {
        const char* className;
        QStringList names;
    } widgets[] = {
        {"COnOffButton_zel7a",
         {"ChannelPrev", "ChannelNext", "pair_button",   "csLibraryButton", "phaseOnOff",    "HPFOnOff",
          "insertOn",    "faderDirect", "faderVari",     "faderFixed",      "faderToStereo", "faderPre",
          "faderLCR",    "faderOn",     "monoOn",        "faderCue",        "preFader",      "postFader",
          "postOn",      "preEq",       "pointPreFader", "prePostOn",       "postPoint"}},
        {"C48V_zel7a", {"onof48v", "haGainGangBtn", "insertOnof48v"}},
        {"CDial_zel7a", {"HPFDial", "faderStereoPan", "faderBalance"}},
        {"C48VDial_zel7a", {"HADial", "insertHADial"}},
        {"CLabelDisplay_zel7a",
         {"HADisplay", "HPFDisplay", "insertHADisplay", "faderStereoPanDisplay", "faderBalanceDisplay",
          "faderFaderDisplay"}},
        {"CPopup_zel7a",
         {"channelSelectPopup", "csInPatchPopup", "csOutPatchPopup", "csOutPatch2Popup", "insertOutInPopup",
          "insertOutOutPopup", "insertInPopup", "insertPosPopup", "faderDirectPopup", "directOutPointPopup",
          "inputPanModePopup"}},
        {"StateDisplayWidget_zel7a", {"io_patchLabel", "matrixLabel", "mixPointGroup", "mixPrePostPoint"}},
        {"QFrame",
         {"inputChNames",  "HAGroup",        "HADialBG",          "hpfGroup",          "HPFDialBG",
          "insertGroup",   "insertText",     "insertOutPortText", "insertInPortText",  "insertPointText",
          "insertHAGroup", "insertHADialBG", "directText",        "directOutPortText", "directOutPointText",
          "followPanText", "toStereoText",   "stereoGroup",       "panModeText",       "csrText",
          "balanceText",   "balanceGroup",   "monoOnGroup"}},
        {"QLabel", {"ch_label", "haGainLabel", "phaseLabel", "hpfLabel", "insertHaGainLabel"}},
        {"CFader_zel7a", {"stereoFader"}},
        {"CTextSlider_zel7a", {"csrEdit"}},
        {"CNameEditor_zel7a", {"customname_display"}},
        {"CMeter_zel7a", {"faderMeter"}},
    };
    int count = 0;
    for (const auto& family : widgets)
        for (const QString& name : family.names) {
            QWidget* w = part<QWidget>(window, name);
            ASSERT_NE(w, nullptr) << name.toStdString();
            EXPECT_STREQ(w->metaObject()->className(), family.className) << name.toStdString();
            ++count;
        }
    // Guards the table itself: a row dropped by mistake would otherwise go unnoticed, as the loop
    // checks only what is listed.
    EXPECT_EQ(count, 84);

    // The send grid: four cells a row at x 610, 666, 722, 778, rows 100 apart,
    // from y 23 and 223; a pair button left of every odd send.
    for (int n = 1; n <= 16; ++n) {
        // Send 7 lies at x 610 + 56 * 2 = 722 and y 23 + 100 = 123. Send 13 starts the last row: x
        // 610, y 223 + 100 * (4 / 4) = 323.
        auto* cell = part<QFrame>(window, QStringLiteral("mixDialFrame_%1").arg(n));
        ASSERT_NE(cell, nullptr) << n;
        const QPoint at = cell->mapTo(window, QPoint(0, 0));
        EXPECT_EQ(at.x(), 610 + 56 * ((n - 1) % 4)) << n;
        EXPECT_EQ(at.y(), (n <= 8 ? 23 : 223) + 100 * (((n - 1) % 8) / 4)) << n;
        auto* pair = part<COnOffButton_zel7a>(window, QStringLiteral("pair_button_%1").arg(n));
        // Tests both ways at once: an odd send must have a pair button and an even one must not,
        // since one button serves sends n and n + 1.
        EXPECT_EQ(pair != nullptr, n % 2 == 1) << n;
        if (pair) {
            EXPECT_EQ(pair->mapTo(window, QPoint(0, 0)), at + QPoint(-14, 35)) << n;
        }
        // Searched inside the cell and not in the whole window, so a part that was placed in
        // another cell fails.
        for (const char* inside : {"mixDialNumber_%1", "onButton_%1", "preButton_%1", "mixDialBG_%1",
                                   "mixDial_%1", "mixDialDisplay_%1"})
            EXPECT_NE(part<QWidget>(cell, QString::fromLatin1(inside).arg(n)), nullptr) << inside << n;
    }
}

// The fader column's captions read whole beside the send grid, whose first column's pair buttons
// stand over the column's right end: no caption's text lies under one.
TEST_F(SelectedChannelHost, TheFaderColumnsCaptionsStandClearOfTheSendPairButtons) {
    QWidget* window = openView(1);
    ASSERT_NE(window, nullptr);
    // Only buttons that would show with the window are taken; a hidden one covers nothing. Their
    // places are brought into window coordinates, as are the texts below.
    QList<QRect> pairs;
    for (COnOffButton_zel7a* button : window->findChildren<COnOffButton_zel7a*>())
        if (button->objectName().startsWith(QLatin1String("pair_button_")) && button->isVisibleTo(window))
            pairs << QRect(button->mapTo(window, QPoint(0, 0)), button->size());
    // Without this check an empty list would let every comparison below pass.
    ASSERT_FALSE(pairs.isEmpty());
    const struct {
        const char* frame;
        const char* picture;
    } captions[] = {
        {"directText", "kelv_slch_text_direct.png"},
        {"directOutPortText", "kelv_slch_text_directoutport.png"},
        {"directOutPointText", "kelv_slch_text_directoutpoint.png"},
        {"followPanText", "orv3_slch_bak_follwpan.png"},
        {"toStereoText", "orv3_slch_txt_tostereo.png"},
        {"panModeText", "kelv_slch_text_panmode.png"},
        {"csrText", "orv3_slch_bak_csr.png"},
        {"balanceText", "orv3_slch_bak_balance.png"},
    };
    for (const auto& caption : captions) {
        SCOPED_TRACE(caption.frame);
        auto* frame = part<QFrame>(window, QLatin1String(caption.frame));
        ASSERT_NE(frame, nullptr);
        const QList<NSArtGen::WrittenText> texts =
            art_captions::written(QStringLiteral("selectedChannel_addon"), QLatin1String(caption.picture));
        ASSERT_FALSE(texts.isEmpty());
        for (const NSArtGen::WrittenText& text : texts) {
            // The text's place is relative to its picture. Adding the frame's position in the
            // window gives the place on the window, on the footing that the picture starts at the
            // frame's corner.
            const QRectF shown = art_captions::placeOf(text).translated(frame->mapTo(window, QPoint(0, 0)));
            for (const QRect& pair : pairs)
                EXPECT_FALSE(shown.intersects(pair)) << text.text.toStdString();
        }
    }
}

// The gate and compressor frames name each dial above its value label, and
// every pan mode shows whole in its field and in the list's cells.
TEST_F(SelectedChannelHost, DynamicsDialsAreNamedAndPanModesShowWhole) {
    QWidget* window = openView(1);
    ASSERT_NE(window, nullptr);
    // Each value label is paired with the word expected above it. The labels are looked up inside
    // their frame, because the frame's picture carries the captions and both then share one
    // origin.
    const struct {
        const char* frame;
        const char* picture;
        std::vector<std::pair<const char*, const char*>> named;
    } frames[] = {
        {"gateGroup",
         "orv3_slch_bak_gate.png",
         {{"gateThresholdDisplay", "THRESH"},
          {"gateRangeDisplay", "RANGE"},
          {"gateDecayDisplay", "DECAY"},
          {"gateAttackDisplay", "ATTACK"},
          {"gateHoldDisplay", "HOLD"},
          {"gateFilterFreqDisplay", "FREQ"},
          {"gateFilterQDisplay", "Q"}}},
        {"compGroup",
         "orv3_slch_bak_comp.png",
         {{"compThresholdDisplay", "THRESH"},
          {"compRatioDisplay", "RATIO"},
          {"compAttackDisplay", "ATTACK"},
          {"compReleaseDisplay", "RELEASE"},
          {"compGainDisplay", "GAIN"}}},
    };
    for (const auto& f : frames) {
        SCOPED_TRACE(f.frame);
        const QList<NSArtGen::Caption> captions =
            art_captions::of(QStringLiteral("selectedChannel_addon"), QLatin1String(f.picture));
        QWidget* frame = part<QWidget>(window, QLatin1String(f.frame));
        ASSERT_NE(frame, nullptr);
        for (const auto& [label, caption] : f.named) {
            auto* value = part<CLabelDisplay_zel7a>(frame, QLatin1String(label));
            ASSERT_NE(value, nullptr) << label;
            // The caption is looked for five pixels above the label's top edge, at its middle. A
            // caption that is too high, too low or over the neighbouring dial is not found there.
            const QRect at(value->mapTo(frame, QPoint(0, 0)), value->size());
            EXPECT_EQ(art_captions::at(captions, QPointF(at.center().x(), at.top() - 5)),
                      QLatin1String(caption))
                << label;
        }
        // No widget of the frame hides a caption.
        for (QWidget* w : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            for (const NSArtGen::Caption& c : captions)
                EXPECT_FALSE(c.box.intersects(QRectF(w->geometry())))
                    << c.text.toStdString() << " under " << w->objectName().toStdString();
    }

    auto* panMode = part<CPopup_zel7a>(window, QStringLiteral("inputPanModePopup"));
    ASSERT_NE(panMode, nullptr);
    ASSERT_EQ(panMode->labelList().size(), 4);
    for (const QString& mode : panMode->labelList()) {
        // Measured with the pop-up's own font, first against the field and then against a list
        // cell.
        const int wide = panMode->fontMetrics().horizontalAdvance(mode);
        EXPECT_LE(wide, panMode->width()) << mode.toStdString();
        // A list cell writes its label two pixels in.
        EXPECT_LE(wide + 2, panMode->labelSize().width()) << mode.toStdString();
    }
}

// Pictures of channels of every kind; on each, every value label reads its texts whole with its
// dial at either end: the send levels from -inf to +10.00dB, the longest frequencies and times.
TEST_F(SelectedChannelHost, PicturesOnChannelsOfEveryKindAndWholeValueLabels) {
    goOnline();
    QWidget* window = openView(1);
    ASSERT_NE(window, nullptr);
    // The holder grows by what the window still lacks to its full size, so the pictures show the
    // whole form. If the window already has that size, the difference is zero and nothing changes.
    auto* holder = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    if (holder)
        holder->resize(holder->size() + window->maximumSize() - window->size());
    // One channel of each kind: an input, a stereo input, a mix, a matrix and a stereo output. The
    // sections shown, and with them the labels that are checked, differ between them.
    for (int channel : {0, 60, 70, 90, 98}) {
        SCOPED_TRACE(channel);
        consoleSelects(channel);
        ASSERT_TRUE(showsChannel(window, channel));
        QTest::qWait(50);
        savePictures(window, QStringLiteral("selected_channel_%1").arg(channel));
        // Collects the labels whose text would not fit with their dial at either end. The whole
        // list is printed, so one run names every label that is too narrow.
        const QStringList cut = label_fit::cutAtTheEnds(window);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    }
    // The first send at its lowest, the others at their highest, for the pictures.
    for (CDial_zel7a* dial : window->findChildren<CDial_zel7a*>())
        if (dial->objectName().startsWith(QLatin1String("mixDial_")))
            dial->setValue(dial->objectName() == QLatin1String("mixDial_1") ? dial->minimum()
                                                                            : dial->maximum());
    // Lets the changed dials be painted before the picture is taken.
    QTest::qWait(50);
    savePictures(window, QStringLiteral("selected_channel_extremes"));
}

// A frame saved on a larger screen comes back on a 1920 x 1080 screen at scale 2: narrowed to the
// workspace, and lower than the window's least height, so that the workspace's vertical scroll bar
// comes with it. The frame is fitted beside that bar, its close button and the fourth send column
// in view, and no horizontal bar is needed.
TEST_F(SelectedChannelHost, ARestoredFrameIsFittedBesideTheScrollBarItBrings) {
    host->mainWindow()->resize(960, 500);
    ASSERT_NE(openView(1), nullptr);
    // The state is captured from a real window and only its geometry is replaced below, so
    // everything else in the record is what the host itself would have saved.
    QList<WindowRecord> state = host->windows()->captureState();
    ASSERT_EQ(state.size(), 1);
    ASSERT_TRUE(host->windows()->closeAll());
    QMdiArea* workspace = host->mainWindow()->workspace();
    // The bar has to be gone first. Otherwise one left over from the closed window would already
    // narrow the workspace, and the case where the restored frame itself brings the bar would not
    // be tested.
    ASSERT_TRUE(processUntil([&] { return !workspace->verticalScrollBar()->isVisible(); }));
    // Offset and larger than the workspace in both directions, so position and width both have to
    // be corrected on restoring.
    state[0].geometry = QRect(120, 80, 1200, 900);
    host->windows()->restoreState(state);
    ASSERT_EQ(views().size(), 1);
    QWidget* window = settled(views().first());
    auto* holder = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    ASSERT_NE(holder, nullptr);
    // The bar has taken its room from the viewport.
    ASSERT_TRUE(processUntil([&] {
        return workspace->verticalScrollBar()->isVisible() &&
               workspace->viewport()->width() < workspace->maximumViewportSize().width();
    }));
    const QRect room = workspace->viewport()->rect();
    // The height is not fitted, which is what keeps the vertical bar. Only the horizontal extent
    // has to match: left edge at 0, right edge at the viewport's.
    EXPECT_GT(holder->height(), room.height());
    EXPECT_EQ(holder->geometry().x(), 0);
    EXPECT_EQ(holder->geometry().right(), room.right());
    EXPECT_FALSE(workspace->horizontalScrollBar()->isVisible());
    savePictures(host->mainWindow(),
                 QStringLiteral("selected_channel_low_workspace_at_%1x").arg(test_support::pictureScale()));
}

TEST_F(SelectedChannelHost, TheConsolesSelectionRetargetsTheMainView) {
    QWidget* window = mainViewOn(70);
    ASSERT_NE(window, nullptr);
    auto* balance = part<CDial_zel7a>(window, QStringLiteral("faderBalance"));
    ASSERT_NE(balance, nullptr);
    // The address text, the module number and the channel must agree. The balance of view 70 sits
    // on channel 7 although that mix's other parameters, such as its EQ, sit on 6, so one offset
    // does not serve all widgets.
    EXPECT_EQ(balance->namedAddress(), QStringLiteral("07kMixBalance/kBalance"));
    EXPECT_EQ(balance->element, map::kMixBalance);
    EXPECT_EQ(balance->channel, 7);
    EXPECT_FALSE(part<QWidget>(window, QStringLiteral("sendGroup2"))->isVisible());
    EXPECT_TRUE(part<QWidget>(window, QStringLiteral("sendGroup1"))->isVisible());
    EXPECT_TRUE(part<QWidget>(window, QStringLiteral("faderPre"))->isEnabled());
    EXPECT_TRUE(part<QWidget>(window, QStringLiteral("csOutPatchPopup"))->isVisible());

    // Shown (s) and enabled (e) by channel kind; "--" hidden.
    const QStringList names = {"phaseOnOff",       "hpfGroup",         "faderVari",       "directText",
                               "HAGroup",          "sendGroup2",       "insertGroup",     "insertText",
                               "faderToStereo",    "stereoGroup",      "faderPre",        "sendGroup1",
                               "matrixLabel",      "mixPointGroup",    "monoOnGroup",     "csInPatchPopup",
                               "csOutPatchPopup",  "csOutPatch2Popup", "mixPrePostPoint", "insertOutInPopup",
                               "insertOutOutPopup"};
    // clang-format off
    const struct {
        // Reading a row: for channel 60 the fourth state is "--", so directText is hidden, and the
        // seventh is "s-", so insertGroup shows but takes no input.
        int channel;
        const char* states;
    } cases[] = {
        // phase hpf  vari direct HA  grp2 ins  insT toSt pan  pre  grp1 mtxL mixP mono in   out  out2 pp   oIn  oOut
        {0, "se se se se se se se se se se s- se se -- -- se -- -- se se --"},
        {50, "se se se se se se se se se se s- se se -- -- se -- -- se se --"},
        {60, "se se se -- se se s- -- se se s- se se -- -- se -- -- se s- --"},
        {70, "-- -- -- -- -- -- se se se se se se se se -- -- se -- se -- se"},
        {90, "-- -- -- -- -- -- se se -- -- -- -- -- -- -- -- -- se -- -- se"},
        {96, "-- -- -- -- -- -- se se -- -- -- se se se -- -- -- se -- -- se"},
        {98, "-- -- -- -- -- -- se se -- -- -- se se se se -- -- se -- -- se"},
    };
    // clang-format on
    for (const auto& c : cases) {
        // The same window goes through all rows, so each row also proves that nothing shown or
        // disabled for the channel before it is left behind.
        SCOPED_TRACE(c.channel);
        consoleSelects(c.channel);
        ASSERT_TRUE(showsChannel(window, c.channel));
        QStringList states;
        for (const QString& name : names) {
            QWidget* w = part<QWidget>(window, name);
            EXPECT_NE(w, nullptr) << name.toStdString();
            states << (!w                        ? QStringLiteral("??")
                       : !w->isVisibleTo(window) ? QStringLiteral("--")
                                                 : QStringLiteral("s%1").arg(w->isEnabled() ? 'e' : '-'));
        }
        // Compared as one string, with the names printed beside it, so a failure shows the whole
        // row and not only its first difference.
        EXPECT_EQ(states.join(QLatin1Char(' ')).toStdString(), std::string(c.states))
            << names.join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(SelectedChannelHost, StepsBeforeTheLoopRunRetargetOnceToTheLast) {
    QWidget* window = mainViewOn(10);
    ASSERT_NE(window, nullptr);
    auto* next = part<COnOffButton_zel7a>(window, QStringLiteral("ChannelNext"));
    ASSERT_NE(next, nullptr);
    // The count before the steps; three steps in one go may raise it by one only.
    const int before = window->property("channelChangeCount").toInt();
    // The first step a click; the button then waits out its click delay,
    // so the next two are its signal as quick clicks would give it.
    QTest::mousePress(next, Qt::LeftButton);
    QTest::mouseRelease(next, Qt::LeftButton);
    emit next->pressed();
    emit next->pressed();
    // Read before the event loop has run: each press has posted its change, and none is applied
    // yet. Steps from 10 therefore add up to 13, and the window binds its widgets once instead of
    // three times.
    EXPECT_EQ(window->property("pendingChannelChanges").toInt(), 3);
    ASSERT_TRUE(showsChannel(window, 13));
    EXPECT_EQ(window->property("channelChangeCount").toInt(), before + 1);
    EXPECT_TRUE(editorWrote({map::kBackupKeySelect, param::kBackupKeySelect::kKeySelectSelCh, 0, 13}));
}

// What a selected-channel window showed on the screen after the host first
// painted it, and whether it had applied its channel by then.
class FirstFrame : public QObject {
public:
    // Installed on the application, so it sees the events of every object and passes over all but
    // paints of the view. It answers false each time, which lets the event go on to its receiver.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !watched->inherits(kWindowClass))
            return false;
        auto* window = static_cast<QWidget*>(watched);
        // An empty state marks the first paint; later ones change nothing. The filter runs before
        // the window handles the event, so these values are what that first frame is about to
        // show.
        if (state.isEmpty()) {
            changes = window->property("channelChangeCount").toInt();
            pending = window->property("pendingChannelChanges").toInt();
            state = stateOf(window);
            // Taken once the paint is on the screen.
            QTimer::singleShot(0, window, [this, window] { picture = shown(window); });
        }
        return false;
    }
    // What every widget of the window shows: whether it shows and takes
    // input, and its text, value or check.
    static QStringList stateOf(QWidget* window) {
        // The widgets are walked in the same order on each call, so two states of one window can
        // be compared entry by entry. A widget of none of these classes is listed with its name
        // and flags alone.
        QStringList out;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            QString shown;
            if (auto* label = qobject_cast<QLabel*>(w))
                shown = label->text();
            else if (auto* edit = qobject_cast<QLineEdit*>(w))
                shown = edit->text();
            else if (auto* button = qobject_cast<QAbstractButton*>(w))
                shown = button->text() + (button->isChecked() ? QStringLiteral(" on") : QString());
            else if (auto* slider = qobject_cast<QAbstractSlider*>(w))
                shown = QString::number(slider->value());
            out << QStringLiteral("%1 %2%3 %4")
                       .arg(w->objectName(), QLatin1String(w->isVisibleTo(window) ? "s" : "-"),
                            QLatin1String(w->isEnabled() ? "e" : "-"), shown);
        }
        return out;
    }
    // The window as the screen shows it, but the name field, whose caret
    // blinks.
    static QImage shown(QWidget* window) {
        // Used for both pictures of a comparison, so the blacked-out name field is the same in
        // each and cannot make them differ.
        QImage image = test_support::screenPicture(window);
        if (auto* name = part<QWidget>(window, QStringLiteral("customname_display"))) {
            // Screen pixels per logical pixel. A picture 1650 wide of a window 825 wide gives 2,
            // and the name field's place and size are multiplied by it.
            const qreal scale = qreal(image.width()) / window->width();
            QPainter painter(&image);
            painter.fillRect(
                QRectF(QPointF(name->mapTo(window, QPoint(0, 0))) * scale, QSizeF(name->size()) * scale),
                Qt::black);
        }
        return image;
    }
    QStringList state;
    QImage picture;
    // Stays -1 if no paint was seen, which no real count can be, so a filter that missed the
    // window fails the test.
    int changes = -1;
    int pending = -1;
};

// The main view opens on the console's channel: the first frame the host
// paints is the settled window (no other channel's values, no unbound
// widgets, no section of another channel kind), the window re-targets once,
// and the console is asked for the meters and nothing else.
TEST_F(SelectedChannelHost, OpensOnTheConsolesChannelFromItsFirstFrame) {
    goOnline();
    for (int channel : {0, 70, 98}) {
        SCOPED_TRACE(channel);
        consoleSelects(channel);
        // Emptied after the selection, so that the log then holds only what opening the window
        // causes.
        peer->clearLog();
        FirstFrame first;
        // Has to be in place before the window opens, or the first paint is gone by the time
        // anyone looks.
        qApp->installEventFilter(&first);
        QWidget* window = openView(1);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(showsChannel(window, channel));
        // The picture is taken by a timer after the paint, so it comes later than the state. The
        // recorder lives on the stack and has to stay until that timer has run.
        ASSERT_TRUE(processUntil([&] { return !first.picture.isNull(); }));
        qApp->removeEventFilter(&first);
        console_host::runFor(50);

        // One change applied and none waiting at the first paint: the window was settled before it
        // was shown. The count read again from the window shows that no second change followed.
        EXPECT_EQ(first.changes, 1);
        EXPECT_EQ(first.pending, 0);
        EXPECT_EQ(window->property("channelChangeCount").toInt(), 1);
        const QStringList settled = FirstFrame::stateOf(window);
        // The sizes are compared first, since the loop indexes both lists with one counter.
        ASSERT_EQ(first.state.size(), settled.size());
        for (qsizetype i = 0; i < settled.size(); ++i)
            EXPECT_EQ(first.state.at(i), settled.at(i));
        // Draws the settled window anew and compares it with the first frame pixel by pixel. This
        // catches what the list of states cannot, such as a curve or a meter.
        window->repaint();
        EXPECT_TRUE(first.picture == FirstFrame::shown(window));
        first.picture.save(artefact(QStringLiteral("selected_channel_first_frame_%1.png").arg(channel)));
        // A set, because the meters may be asked for more than once; only the kinds of message
        // matter.
        std::set<std::string> kinds;
        for (const console_peer::LogEntry& message : peer->log())
            if (message.direction == console_peer::Direction::FromEditor)
                kinds.insert(console_peer::messageKindName(message.kind));
        EXPECT_EQ(kinds, std::set<std::string>{
                             console_peer::messageKindName(console_peer::MessageKind::MeterRequest)});

        // The window has to be deleted before the next channel. Otherwise openView would find it
        // still open and there would be no first frame to look at.
        QPointer<QWidget> gone(window);
        ASSERT_TRUE(host->windows()->closeWindow(window));
        ASSERT_TRUE(processUntil([&] { return gone.isNull(); }));
    }
}

// The main view moves from every kind of channel to every other kind as the console selects them,
// and the screen shows one channel at a time: every frame it is given during a move is the window
// settled on the channel it leaves or the window settled on the channel it moves to. CH4's head amp
// gain is turned up, CH6's down: the gain section, hidden on an output, comes back with the gain of
// the input the view moves to.
TEST_F(SelectedChannelHost, AMoveBetweenChannelsOfAnyKindShowsOneChannelAtATime) {
    namespace M = map;
    namespace P = param;
    // Nothing repeats during a move: no meter falls, no key blinks.
    test_support::NothingRepeats still;
    // Channels count from zero here, so CH4 is 3 and CH6 is 5.
    constexpr int kCh4 = 3, kCh6 = 5;
    QWidget* window = mainViewOn(kCh4);
    ASSERT_NE(window, nullptr);
    // CH4 and CH6 on inputs of two converter units.
    consoleSets(M::kHX716Host, P::kHX716Host::kHX716HostID, 0, 1);
    // The two patch numbers lie eight apart, so the channels get inputs of different units. Each
    // gain then has its own place, and turning one down does not turn the other.
    consoleSets(M::kPatchInInput, P::kPatchInInput::kPatchIn, kCh4, 1);
    consoleSets(M::kPatchInInput, P::kPatchInInput::kPatchIn, kCh6, 9);
    auto* gain = part<CDial_zel7a>(window, QStringLiteral("HADial"));
    ASSERT_NE(gain, nullptr);
    // Moves the view to the channel, asks the dial where it writes and lets the console set that
    // very address. The value is two steps off the end of the range, and the step is done when the
    // dial shows it.
    const auto gainOf = [&](int channel, bool up) {
        consoleSelects(channel);
        ASSERT_TRUE(showsChannel(window, channel));
        settled(window);
        const TMemProxy_zel7a::TBoundTo at = gain->writesTo();
        // A negative element means that the dial has no address, for example when the channel's
        // input is on no converter. The console would then be told to set nothing sensible.
        ASSERT_GE(at.element, 0) << "the gain reaches a converter input";
        consoleSets(at.element, at.parameter, at.channel, up ? gain->maximum() - 2 : gain->minimum() + 2);
        ASSERT_TRUE(
            processUntil([&] { return gain->value() == (up ? gain->maximum() - 2 : gain->minimum() + 2); }));
    };
    ASSERT_NO_FATAL_FAILURE(gainOf(kCh6, false));
    // CH4 comes last on purpose: the view has to stand on it when the circuit below starts.
    ASSERT_NO_FATAL_FAILURE(gainOf(kCh4, true));

    // Two channels of each kind, taken in turn: inputs, inputs 49-56, stereo inputs, mixes,
    // matrices, stereo outputs.
    const char* const kinds[] = {"input", "high input", "stereo input", "mix", "matrix", "stereo"};
    const int channels[][2] = {{kCh4, kCh6}, {49, 50}, {57, 58}, {70, 65}, {89, 90}, {96, 98}};
    // Every kind to every other kind, once each way, from the input the view is on.
    const int circuit[] = {1, 0, 2, 0, 3, 0, 4, 0, 5, 1, 2, 1, 3, 1, 4,
                           1, 5, 2, 3, 2, 4, 2, 5, 3, 4, 3, 5, 4, 5, 0};
    // How many times each kind was visited; its parity picks one of the two channels. Inputs start
    // at 1 because the view already stands on CH4, so the first return to an input goes to CH6.
    int taken[6] = {1, 0, 0, 0, 0, 0};
    int from = 0;
    // Adds 200 ms after the last change, so that a paint that comes late still falls into the
    // frames of this move.
    const auto settle = [&] {
        settled(window);
        console_host::runFor(200);
    };
    settle();
    for (int kind : circuit) {
        const int channel = channels[kind][taken[kind]++ % 2];
        SCOPED_TRACE(QStringLiteral("%1 to %2 (channel %3)")
                         .arg(QLatin1String(kinds[from]), QLatin1String(kinds[kind]))
                         .arg(channel + 1)
                         .toStdString());
        // Watches the window from here to the end of the step, seeing each frame through the
        // helper that blacks out the name field.
        test_support::ShownFrames frames(window, [window] { return FirstFrame::shown(window); });
        // The picture taken here and the one taken after settling are the two a frame may look
        // like. Any frame in between that matches neither shows parts of two channels at once.
        frames.take();
        consoleSelects(channel);
        ASSERT_TRUE(showsChannel(window, channel));
        settle();
        frames.take();
        const QList<qsizetype> mixed = frames.mixed();
        // The first mixed frame and the settled one are saved, so a failure can be looked at side
        // by side.
        if (!mixed.isEmpty()) {
            frames.frames[mixed.first()].save(
                artefact(QStringLiteral("selected_channel_move_%1_mixed.png").arg(channel)));
            frames.frames.last().save(
                artefact(QStringLiteral("selected_channel_move_%1_settled.png").arg(channel)));
        }
        EXPECT_EQ(mixed.size(), 0) << "frames of the move unlike the window before and after it, of "
                                   << frames.frames.size() << " shown";
        // The gain section is hidden on outputs and comes back with an input. Its dial must then
        // hold that input's own gain, high for CH4 and low for CH6, and not the one it was hidden
        // with.
        if (kind == 0)
            EXPECT_EQ(gain->value(), channel == kCh4 ? gain->maximum() - 2 : gain->minimum() + 2);
        from = kind;
    }
}

// The channel's number and name take the colours of the channel's kind whenever the view moves to
// another channel: moved from an input to an output and back, they show what a view opened on that
// channel shows, in the same palette, at 1x and 2x.
TEST_F(SelectedChannelHost, TheChannelsNumberAndNameRecolouredForAnotherKindLookAsInAViewOpenedThere) {
    goOnline();
    const QString names[] = {QStringLiteral("ch_label"), QStringLiteral("customname_display")};
    // Holds copies of the palette and of the pictures at 1x and 2x, so it can still be compared
    // after its window has been closed.
    struct Look {
        QPalette palette;
        QImage at[2];
    };
    const auto lookOf = [&](QWidget* window, const QString& name) {
        Look look;
        QWidget* widget = part<QWidget>(window, name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        // A lambda that returns a value cannot use ASSERT, so a missing widget is recorded and an
        // empty look is returned.
        if (!widget)
            return look;
        look.palette = widget->palette();
        // Without the name's text cursor, which blinks.
        widget->clearFocus();
        look.at[0] = picture(widget, 1).toImage();
        look.at[1] = picture(widget, 2).toImage();
        return look;
    };
    // Waits until the window is deleted, so that the next openView makes a new one and does not
    // hand back the one whose colours were changed.
    const auto close = [&](QWidget* window) {
        QPointer<QWidget> gone(window);
        ASSERT_TRUE(host->windows()->closeWindow(window));
        ASSERT_TRUE(processUntil([&] { return gone.isNull(); }));
    };
    // The number in the colour of its kind: an input's, then an output's.
    const struct {
        int from, to;
        QColor number;
    } moves[] = {{0, 70, QColor(255, 150, 0)}, {70, 0, QColor(165, 207, 211)}};
    for (const auto& move : moves) {
        SCOPED_TRACE(move.to);
        consoleSelects(move.from);
        QWidget* moved = openView(1);
        ASSERT_NE(moved, nullptr);
        ASSERT_TRUE(showsChannel(moved, move.from));
        consoleSelects(move.to);
        ASSERT_TRUE(showsChannel(moved, move.to));
        settled(moved);
        // Taken before the window closes, as the widgets go with it.
        Look lived[2];
        for (int i = 0; i < 2; ++i)
            lived[i] = lookOf(moved, names[i]);
        close(moved);
        // An ASSERT inside the lambda leaves only the lambda, so the test has to ask for the
        // failure itself.
        ASSERT_FALSE(HasFatalFailure());
        // The console still has the target channel selected, so the new window opens on it
        // directly and serves as the model for the moved one.
        QWidget* fresh = openView(1);
        ASSERT_NE(fresh, nullptr);
        ASSERT_TRUE(showsChannel(fresh, move.to));
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(names[i].toStdString());
            const Look made = lookOf(fresh, names[i]);
            EXPECT_EQ(lived[i].palette, made.palette);
            // Two palettes can compare equal while different roles were set explicitly, and that
            // decides what a widget takes over from its parent later. The mask is therefore
            // compared as well.
            EXPECT_EQ(lived[i].palette.resolveMask(), made.palette.resolveMask());
            EXPECT_TRUE(lived[i].at[0] == made.at[0]);
            EXPECT_TRUE(lived[i].at[1] == made.at[1]);
        }
        EXPECT_EQ(lived[0].palette.color(QPalette::WindowText), move.number);
        close(fresh);
        ASSERT_FALSE(HasFatalFailure());
    }
}

TEST_F(SelectedChannelHost, ALockedViewKeepsItsChannel) {
    goOnline();
    QWidget* window = openView(2);
    ASSERT_NE(window, nullptr);
    IEditorExtensions_zel7a* extensions = extensionsOf(window);
    ASSERT_NE(extensions, nullptr);
    // 99 is the last channel. Stepping on from it leads to 0, and stepping back from 0 leads to
    // 99, so the next two clicks cover the wrap in both directions.
    QVariant channel(99);
    EXPECT_EQ(extensions->SetPrivateData(&channel), kAddOnOK);
    ASSERT_TRUE(showsChannel(window, 99));
    // Taken before the clicks. A locked view steps on its own, so the number of selections sent to
    // the console has to stay the same to the end of this part.
    const int selections = writesOf(map::kBackupKeySelect, param::kBackupKeySelect::kKeySelectSelCh);
    QTest::mousePress(part<QWidget>(window, QStringLiteral("ChannelNext")), Qt::LeftButton);
    QTest::mouseRelease(part<QWidget>(window, QStringLiteral("ChannelNext")), Qt::LeftButton);
    ASSERT_TRUE(showsChannel(window, 0));
    QTest::mousePress(part<QWidget>(window, QStringLiteral("ChannelPrev")), Qt::LeftButton);
    QTest::mouseRelease(part<QWidget>(window, QStringLiteral("ChannelPrev")), Qt::LeftButton);
    ASSERT_TRUE(showsChannel(window, 99));

    // The console's selection moves no locked view.
    consoleSelects(33);
    console_host::runFor(100);
    EXPECT_EQ(window->property("channel").toInt(), 99);
    EXPECT_EQ(writesOf(map::kBackupKeySelect, param::kBackupKeySelect::kKeySelectSelCh), selections);

    // A restored value that names no channel leaves the view where it is;
    // the answer is 0 whatever the value.
    const struct {
        // The rows run one after another on the same view. The first three leave it on 99, the
        // text "12" is read as a number and moves it to 12, and the last row takes it back to 99
        // for the check that follows.
        QVariant restored;
        int channel;
    } restores[] = {
        {QVariant(-1), 99},
        {QVariant(150), 99},
        {QVariant(QStringLiteral("twelve")), 99},
        {QVariant(QStringLiteral("12")), 12},
        {QVariant(99), 99},
    };
    for (const auto& r : restores) {
        SCOPED_TRACE(r.restored.toString().toStdString());
        EXPECT_EQ(extensions->SetPrivateData(&r.restored), kAddOnOK);
        // The posted change, if there is one, gets time to run, so a value that wrongly moved the
        // view would be seen.
        console_host::runFor(20);
        EXPECT_TRUE(showsChannel(window, r.channel));
    }
    QVariant saved;
    EXPECT_EQ(extensions->GetPrivateData(&saved), kAddOnOK);
    EXPECT_EQ(saved, QVariant(99));
    // The main view saves nothing.
    QWidget* main = openView(1);
    // Left unset by the call although that answers OK. The main view opens on the console's
    // selection, so it has no channel of its own to keep.
    QVariant none;
    EXPECT_EQ(extensionsOf(main)->GetPrivateData(&none), kAddOnOK);
    EXPECT_FALSE(none.isValid());
}

TEST_F(SelectedChannelHost, LockedViewsComeBackOnTheirChannelsWithTheWorkspace) {
    goOnline();
    for (int channel : {12, 70}) {
        QWidget* window = openView(2);
        ASSERT_NE(window, nullptr);
        // Sets the channel through the window's property; the other locked-view test does it
        // through the private data that a workspace restores.
        window->setProperty("channel", channel);
        ASSERT_TRUE(showsChannel(window, channel));
    }
    const QList<WindowRecord> state = host->windows()->captureState();
    ASSERT_TRUE(host->windows()->closeAll());
    QCoreApplication::processEvents();
    ASSERT_TRUE(views().isEmpty());
    host->windows()->restoreState(state);
    QList<int> channels;
    for (QWidget* w : views()) {
        ASSERT_TRUE(processUntil([&] { return w->property("pendingChannelChanges").toInt() == 0; }));
        channels << w->property("channel").toInt();
    }
    // Sorted, because the order in which the windows come back is not part of what is promised.
    std::sort(channels.begin(), channels.end());
    EXPECT_EQ(channels, QList<int>({12, 70}));
}

TEST_F(SelectedChannelHost, FaderAndSendDragsReachTheConsole) {
    QWidget* window = mainViewOn(5);
    ASSERT_NE(window, nullptr);
    auto* fader = part<CFader_zel7a>(window, QStringLiteral("stereoFader"));
    auto* send3 = part<CDial_zel7a>(window, QStringLiteral("mixDial_3"));
    ASSERT_NE(fader, nullptr);
    ASSERT_NE(send3, nullptr);
    IMemAPI* api = host->memAPI();
    // The fader is dragged up by its cap; the dial turned clockwise from
    // its left over the top.
    const QPoint cap = fader->sliderRect().center();
    const QPoint centre = send3->rect().center();
    const struct {
        QWidget* control;
        QList<QPoint> path;
    } drags[] = {
        {fader, {cap, cap + QPoint(0, -10), cap + QPoint(0, -20), cap + QPoint(0, -40)}},
        {send3,
         {centre + QPoint(-12, 0), centre + QPoint(-10, -6), centre + QPoint(-6, -10),
          centre + QPoint(0, -12), centre + QPoint(6, -10), centre + QPoint(10, -6)}},
    };
    for (const auto& drag : drags) {
        QWidget* control = drag.control;
        // The controls are widgets that also derive from the proxy class, and the dynamic cast
        // crosses from one base to the other. The proxy knows which module, parameter and channel
        // the control stands for.
        const auto* proxy = dynamic_cast<TMemProxy_zel7a*>(control);
        ASSERT_NE(proxy, nullptr);
        EXPECT_EQ(proxy->channel, 5);
        const int old = api->MAPI_getValue(proxy->element, proxy->parameter, proxy->channel, false, nullptr);
        QTest::mousePress(control, Qt::LeftButton, Qt::NoModifier, drag.path.first());
        // The first point of the path was the press, so the moves start with the second.
        for (const QPoint& at : drag.path.mid(1)) {
            // Built by hand so that the move carries the left button as held down. Position and
            // global position are both given, as a control may use either.
            QMouseEvent move(QEvent::MouseMove, QPointF(at), control->mapToGlobal(QPointF(at)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(control, &move);
        }
        QTest::mouseRelease(control, Qt::LeftButton, Qt::NoModifier, drag.path.last());
        const int now = api->MAPI_getValue(proxy->element, proxy->parameter, proxy->channel, false, nullptr);
        // The value is read from the editor's memory before and after. The drag must have changed
        // it, and exactly the new value must have gone out to the console.
        EXPECT_NE(now, old) << control->objectName().toStdString();
        EXPECT_TRUE(editorWrote({proxy->element, proxy->parameter, 5, now}))
            << control->objectName().toStdString();
    }
    EXPECT_EQ(dynamic_cast<TMemProxy_zel7a*>(fader)->element, map::kInputFader);
    EXPECT_EQ(dynamic_cast<TMemProxy_zel7a*>(fader)->parameter, param::kInputFader::kFader);
    EXPECT_EQ(dynamic_cast<TMemProxy_zel7a*>(send3)->element, map::kInputToMix);
    EXPECT_EQ(dynamic_cast<TMemProxy_zel7a*>(send3)->parameter, param::kInputToMix::kMix3Level);
}

TEST_F(SelectedChannelHost, PairedMixesPanTheirFirstSendAndSurroundBusesLosePre) {
    QWidget* window = mainViewOn(5);
    ASSERT_NE(window, nullptr);
    auto* dial = part<CDial_zel7a>(window, QStringLiteral("mixDial_1"));
    auto* label = part<CLabelDisplay_zel7a>(window, QStringLiteral("mixDialDisplay_1"));
    auto* pair = part<COnOffButton_zel7a>(window, QStringLiteral("pair_button_1"));
    ASSERT_TRUE(dial && label && pair);
    EXPECT_EQ(dial->parameter, param::kInputToMix::kMix1Level);

    // Pairing mixes 1 and 2 turns the first send of the pair into a pan. The dial keeps its
    // channel but changes module, parameter and image table (3 to 2), and its label takes no
    // typing while it shows a pan.
    ASSERT_TRUE(peer->sendParamChange(map::kMixPair, 0, 0, 1));
    ASSERT_TRUE(processUntil([&] { return dial->element == map::kInputToMixPan; }));
    EXPECT_EQ(dial->parameter, param::kInputToMixPan::kMix0102Pan);
    EXPECT_EQ(dial->channel, 5);
    EXPECT_EQ(dial->tableId(), 2);
    EXPECT_FALSE(label->editable());
    EXPECT_TRUE(pair->isChecked());

    // Undoing the pair has to bring back each property changed above, not only the address.
    ASSERT_TRUE(peer->sendParamChange(map::kMixPair, 0, 0, 0));
    ASSERT_TRUE(processUntil([&] { return dial->element == map::kInputToMix; }));
    EXPECT_EQ(dial->parameter, param::kInputToMix::kMix1Level);
    EXPECT_EQ(dial->tableId(), 3);
    EXPECT_TRUE(label->editable());
    EXPECT_FALSE(pair->isChecked());

    // With the surround mode at 2, the first six buses lose their pre button and 7 to 16 keep it.
    // Waiting on buttons 1 and 6, the two ends of that run, avoids reading a half-applied change.
    ASSERT_TRUE(peer->sendParamChange(map::kSetupSurrBusGroup, 0, 0, 0));
    ASSERT_TRUE(peer->sendParamChange(map::kSceneSurroundMode, 0, 0, 2));
    ASSERT_TRUE(processUntil([&] {
        return !part<QWidget>(window, QStringLiteral("preButton_1"))->isEnabled() &&
               !part<QWidget>(window, QStringLiteral("preButton_6"))->isEnabled();
    }));
    for (int n = 1; n <= 16; ++n)
        EXPECT_EQ(part<QWidget>(window, QStringLiteral("preButton_%1").arg(n))->isEnabled(), n > 6) << n;
}

TEST_F(SelectedChannelHost, InsertChoicesFollowTheEffectRacksInUse) {
    QWidget* window = mainViewOn(5);
    ASSERT_NE(window, nullptr);
    auto* popup = part<CPopup_zel7a>(window, QStringLiteral("insertInPopup"));
    ASSERT_NE(popup, nullptr);
    // Each effect takes two items, the listed number and the one after it (121 and 122 for the
    // first). A graphic EQ takes one.
    const int effects[] = {121, 123, 125, 127, 129, 131, 133, 135};
    const int geqs[] = {149, 150, 151, 152, 153, 154, 155, 156};
    // Racks in use, then which effects (1 to 8) and graphic EQs (13 to 20)
    // are offered, as 0 or 1 per item.
    const struct {
        // Effects and graphic EQs share the racks: with 3 in use, effects 1 to 3 are offered and 8
        // - 3 = 5 graphic EQs remain.
        int racks;
        const char* effects;
        const char* geqs;
    } cases[] = {
        {0, "00000000", "11111111"},
        {3, "11100000", "11111000"},
        {8, "11111111", "00000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.racks);
        consoleSets(map::kNumActiveFx, param::kNumActiveFx::kActiveFx, 0, c.racks);
        // The offer is worked out when the list is about to open, so the signal is sent without
        // opening it.
        emit popup->aboutToShow();
        QString offered, offeredGeq;
        for (int i = 0; i < 8; ++i) {
            // Both items of an effect must be enabled for a 1; one alone counts as not offered.
            offered += popup->isItemEnabled(effects[i]) && popup->isItemEnabled(effects[i] + 1) ? '1' : '0';
            offeredGeq += popup->isItemEnabled(geqs[i]) ? '1' : '0';
        }
        EXPECT_EQ(offered, QLatin1String(c.effects));
        EXPECT_EQ(offeredGeq, QLatin1String(c.geqs));
    }
}

TEST_F(SelectedChannelHost, TheChannelLibraryButtonOpensTheLibraryOfTheChannelsKind) {
    QWidget* window = mainViewOn(5);
    ASSERT_NE(window, nullptr);
    auto* button = part<COnOffButton_zel7a>(window, QStringLiteral("csLibraryButton"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(processUntil([&] { return !openerRecords(m_library).isEmpty(); }))
        << openerRecords(m_library).toStdString() << " enabled " << button->isEnabled();
    // An input channel opens library window 1 and a mix window 2. The records are joined by
    // semicolons, so one semicolon in the text means two openings.
    EXPECT_EQ(openerRecords(m_library), QStringLiteral("window 1"));
    // The button must not stay pressed once the library window has taken over.
    EXPECT_FALSE(button->isDown());
    consoleSelects(70);
    ASSERT_TRUE(showsChannel(window, 70));
    // The button takes the next click after its click delay.
    console_host::runFor(NSControls::timing().controlClickDelayMs + 50);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(processUntil([&] { return openerRecords(m_library).count(QLatin1Char(';')) == 1; }))
        << openerRecords(m_library).toStdString();
    EXPECT_EQ(openerRecords(m_library), QStringLiteral("window 1;window 2"));
}

TEST_F(SelectedChannelHost, ClosingWithAChangePostedAndASecondMemoryAPI) {
    QWidget* window = mainViewOn(3);
    ASSERT_NE(window, nullptr);
    IEditorExtensions_zel7a* extensions = extensionsOf(window);
    ASSERT_NE(extensions, nullptr);
    const int changes = window->property("channelChangeCount").toInt();
    // The same memory API again binds nothing and re-targets nothing.
    EXPECT_EQ(extensions->SetMemAPI(host->memAPI()), kAddOnOK);
    console_host::runFor(50);
    EXPECT_EQ(window->property("channelChangeCount").toInt(), changes);

    // A change is posted; the window goes before it runs.
    QTest::mousePress(part<QWidget>(window, QStringLiteral("ChannelNext")), Qt::LeftButton);
    // The press has posted its change, and no event loop runs between here and the closing, so the
    // change is still waiting when the window goes.
    EXPECT_EQ(window->property("pendingChannelChanges").toInt(), 1);
    QPointer<QWidget> gone(window);
    ASSERT_TRUE(host->windows()->closeWindow(window));
    ASSERT_TRUE(processUntil([&] { return gone.isNull(); }));
    // Runs the loop past the point where the posted change would have come due. It must not reach
    // the deleted window.
    console_host::runFor(50);
}

// Another memory API takes the window over: the window binds to it whole and
// sets itself up again, and nothing stays bound to the one before, which may
// go once the hand-over is done. The console, behind the first memory API,
// then moves the window no more, and what the user changes goes to the
// memory API the window has.
TEST_F(SelectedChannelHost, AnotherMemoryAPITakesTheWindowOverAndTheOneBeforeMayGo) {
    QWidget* window = mainViewOn(3);
    ASSERT_NE(window, nullptr);
    IEditorExtensions_zel7a* extensions = extensionsOf(window);
    ASSERT_NE(extensions, nullptr);
    IMemAPI* first = host->memAPI();
    // Only direct children are counted: these notifiers belong to the window itself, not to one of
    // its controls.
    const auto notifiers = [&] {
        return window->findChildren<CSimpleNotifier_zel7a*>(Qt::FindDirectChildrenOnly);
    };
    const qsizetype notifierCount = notifiers().size();
    ASSERT_GT(notifierCount, 0);
    // Guarded pointers, so the test can see each old binding deleted instead of guessing from the
    // count, which is the same before and after.
    QList<QPointer<QObject>> firstBindings;
    for (QObject* o : notifiers())
        firstBindings << o;

    CConsoleLibrary library;
    QString error;
    // Loaded as a library of its own, which gives a second memory API with separate contents. The
    // assertion below makes sure that it is not the first one again.
    IMemAPI* second = library.load(QStringLiteral(ZEL7A_CONSOLE_LIBRARY), &error);
    ASSERT_NE(second, nullptr) << error.toStdString();
    ASSERT_NE(second, first);
    const auto secondSets = [&](int module, int parameter, int channel, int value) {
        second->MAPI_setValue(short(module), short(parameter), short(channel), value,
                              second->MAPI_dirtyMaskAll(nullptr), 0);
    };
    const auto secondHas = [&](int module, int parameter, int channel) {
        return second->MAPI_getValue(short(module), short(parameter), short(channel), false, nullptr);
    };
    // Set before the hand-over, so the window has to read the selection of its new memory API
    // while it sets itself up. Nothing announces it afterwards.
    secondSets(map::kBackupKeySelect, param::kBackupKeySelect::kKeySelectSelCh, 0, 70);

    EXPECT_EQ(extensions->SetMemAPI(second), kAddOnOK);
    ASSERT_TRUE(showsChannel(window, 70));
    // The old notifiers must be gone as soon as SetMemAPI and the move are done. One left over
    // would still listen to a memory API that may already be released.
    for (const QPointer<QObject>& o : firstBindings)
        EXPECT_TRUE(o.isNull());
    EXPECT_EQ(notifiers().size(), notifierCount);
    auto* fader = part<CFader_zel7a>(window, QStringLiteral("stereoFader"));
    auto* on = part<COnOffButton_zel7a>(window, QStringLiteral("faderOn"));
    ASSERT_TRUE(fader && on);
    EXPECT_EQ(dynamic_cast<TMemProxy_zel7a*>(fader)->m_memAPI, second);
    // View 70 is a mix; the mixes start at 64, so its parameters sit on channel 70 - 64 = 6.
    EXPECT_EQ(dynamic_cast<TMemProxy_zel7a*>(on)->channel, 6);

    // The console's selection and fader reach the window no more; the
    // second memory API's do.
    const std::size_t heard = peer->changesFromEditor().size();
    const int shown = fader->value();
    // Both changes go to the first memory API and concern things the window shows, the selection
    // and this very mix's fader. A binding left behind would therefore be visible.
    consoleSelects(12);
    consoleSets(map::kMixFader, param::kMixFader::kFader, 6,
                stored(map::kMixFader, param::kMixFader::kFader, 6) + 200);
    console_host::runFor(100);
    EXPECT_EQ(window->property("channel").toInt(), 70);
    EXPECT_EQ(fader->value(), shown);
    // Set to 300 above what the second memory API holds, which moves the fader only if the window
    // now listens there.
    secondSets(map::kMixFader, param::kMixFader::kFader, 6,
               secondHas(map::kMixFader, param::kMixFader::kFader, 6) + 300);
    EXPECT_TRUE(processUntil([&] { return fader->value() != shown; }));

    // The user's change goes to the second memory API, not to the console.
    const int wasOn = secondHas(map::kMixOn, param::kMixOn::kChannelOn, 6);
    QTest::mouseClick(on, Qt::LeftButton);
    EXPECT_TRUE(processUntil([&] { return secondHas(map::kMixOn, param::kMixOn::kChannelOn, 6) != wasOn; }));
    console_host::runFor(100);
    EXPECT_EQ(peer->changesFromEditor().size(), heard);

    // Back to the first, and the second goes: the window follows the
    // console again and the console hears the user.
    EXPECT_EQ(extensions->SetMemAPI(first), kAddOnOK);
    library.release();
    // The console selected 12 while the window was elsewhere, and the window has to pick that up
    // on coming back.
    ASSERT_TRUE(showsChannel(window, 12));
    EXPECT_EQ(notifiers().size(), notifierCount);
    // The view is on an input now, so the same button writes another module. The expected value is
    // the opposite of what is stored.
    const int inputOn = stored(map::kInputOn, param::kInputOn::kChannelOn, 12);
    QTest::mouseClick(on, Qt::LeftButton);
    EXPECT_TRUE(editorWrote({map::kInputOn, param::kInputOn::kChannelOn, 12, inputOn == 0 ? 1 : 0}));
    consoleSelects(40);
    EXPECT_TRUE(showsChannel(window, 40));
}

// The answers of the prompts the window asks.
class Answers : public NS_Utilities::IUserPrompts {
public:
    // No by default, so a prompt that a test did not expect changes nothing.
    QMessageBox::StandardButton answer = QMessageBox::No;
    QStringList asked;
    QMessageBox::StandardButton message(QMessageBox::Icon, QWidget*, const QString& caption,
                                        const QString& text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override {
        // Caption, text, buttons and default button in one string, so a test checks the whole
        // question with a single comparison.
        asked << QStringLiteral("%1|%2|%3|%4").arg(caption, text).arg(int(buttons)).arg(int(defaultButton));
        return answer;
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString existingDirectory(QWidget*, const QString&, const QString&) override { return {}; }
};

// One line of the golden list of resolved addresses.
struct GoldenAddress {
    QString widget;
    int channel = 0;
    // "none": the widget has no address; "-": its address has no part for
    // the channel; else "<module> <element> <module's channel>".
    QString resolved;
};

std::vector<GoldenAddress> readGoldenAddresses() {
    std::vector<GoldenAddress> rows;
    // A file that cannot be opened gives an empty list; the test's check of the row count then
    // fails, so the golden list cannot be skipped unnoticed.
    QFile file(QStringLiteral(ZEL7A_SELECTED_CHANNEL_GOLDEN));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return rows;
    bool header = true;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The first line that is neither blank nor a comment is the column header. The exchange
        // skips it and clears the flag in one step.
        if (std::exchange(header, false))
            continue;
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() != 5) {
            // A bad line is reported and reading goes on, so one run names all of them.
            ADD_FAILURE() << "bad line: " << line.toStdString();
            continue;
        }
        // The marks "none" and "-" stand alone in the third field; otherwise fields three to five
        // are joined by spaces, in the form that resolvedName builds.
        rows.push_back({f[0], f[1].toInt(),
                        f[2] == QLatin1String("none") || f[2] == QLatin1String("-")
                            ? f[2]
                            : QStringList{f[2], f[3], f[4]}.join(QLatin1Char(' '))});
    }
    return rows;
}

// What a proxy is bound to, by the console's names.
QString resolvedName(const TMemProxy_zel7a& proxy) {
    // Checked before the table is indexed. An unbound proxy with element -1 gives "module -1",
    // which matches no line of the golden list.
    if (proxy.element < 0 || proxy.element >= kModuleNameCount)
        return QStringLiteral("module %1").arg(proxy.element);
    const TModuleNameEntry& module = gModuleNameTable[proxy.element];
    // Used when the module has no element of that parameter number, so a mismatch still prints
    // something readable.
    QString element = QStringLiteral("parameter %1").arg(proxy.parameter);
    // The element list ends at a record without a name, and a module may have no list at all; both
    // end the loop.
    for (const TModuleElementRecord* r = module.elements; r && r->name; ++r)
        if (r->parameter == proxy.parameter) {
            element = QString::fromLatin1(r->name);
            break;
        }
    return QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(module.name), element).arg(proxy.channel);
}

// The output patch pop-up of a mix shows the first port its mix feeds,
// whichever way a port source changes: from the console, from the user in
// another window, in another group of ports. One watch of the window stays
// registered on a port source, in the memory API the window has, and none
// once the window is closed.
TEST_F(SelectedChannelHost, TheOutputPatchFollowsEveryPortSourceAndIsWatchedWhereTheWindowIs) {
    IMemAPI* first = host->memAPI();
    const quint32 omni5 = observerKey(map::kPatchOutOMNIOutSrc, param::kPatchOutOMNIOutSrc::kPatchOut, 4);
    const quint32 slot2Out3 = observerKey(map::kPatchOutSlotOutSrc, param::kPatchOutSlotOutSrc::kSlotOut3, 1);
    // Attached before the window opens, so that every connection the window makes to these two
    // sources is counted.
    console_host::ConnectionCountingObserver* omniWatched = console_host::countConnections(*first, omni5);
    console_host::ConnectionCountingObserver* slotWatched = console_host::countConnections(*first, slot2Out3);
    ASSERT_TRUE(omniWatched && slotWatched);

    // Channel 70 is the eighth mix: its ports hold 7.
    QWidget* window = mainViewOn(70);
    ASSERT_NE(window, nullptr);
    auto* outPatch = part<CPopup_zel7a>(window, QStringLiteral("csOutPatchPopup"));
    ASSERT_NE(outPatch, nullptr);
    EXPECT_EQ(omniWatched->connected(), 1);
    EXPECT_EQ(slotWatched->connected(), 1);
    // Both the selection and the shown text are compared, as the text could stay behind when only
    // the index changes.
    const auto shows = [&](int choice) {
        return processUntil([&] { return outPatch->currentSelection() == choice; }) &&
               outPatch->text() == outPatch->labelList().value(choice);
    };

    // The console's own patch of this mix, OMNI OUT 7, is taken away first.
    // Choice 5 is OMNI OUT 5; the slot outputs follow the 24 OMNI outputs,
    // 16 a slot: slot 2's third output is choice 24 + 16 + 3.
    EXPECT_TRUE(shows(7)) << outPatch->currentSelection();
    // Channel 6 is OMNI OUT 7, ports counting from zero. With its source at 0 nothing feeds from
    // this mix, and the pop-up shows choice 0.
    consoleSets(map::kPatchOutOMNIOutSrc, param::kPatchOutOMNIOutSrc::kPatchOut, 6, 0);
    EXPECT_TRUE(shows(0)) << outPatch->currentSelection();
    consoleSets(map::kPatchOutOMNIOutSrc, param::kPatchOutOMNIOutSrc::kPatchOut, 4, 7);
    EXPECT_TRUE(shows(5)) << outPatch->currentSelection();
    consoleSets(map::kPatchOutSlotOutSrc, param::kPatchOutSlotOutSrc::kSlotOut3, 1, 7);
    // The slot output was patched first and OMNI OUT 5 is taken away only now, so the mix has a
    // port throughout. The pop-up has to move on to the next one, 24 + 16 + 3 = 43.
    consoleSets(map::kPatchOutOMNIOutSrc, param::kPatchOutOMNIOutSrc::kPatchOut, 4, 0);
    EXPECT_TRUE(shows(43)) << outPatch->currentSelection();
    // Another window's edit, on the GUI thread: OMNI OUT 2 comes first.
    first->MAPI_setValue(map::kPatchOutOMNIOutSrc, param::kPatchOutOMNIOutSrc::kPatchOut, 1, 7,
                         first->MAPI_dirtyMaskAll(nullptr), 1);
    // OMNI OUT 2 comes before slot choice 43, so it takes the display although the slot output is
    // still patched.
    EXPECT_TRUE(shows(2)) << outPatch->currentSelection();
    EXPECT_TRUE(editorWrote({map::kPatchOutOMNIOutSrc, param::kPatchOutOMNIOutSrc::kPatchOut, 1, 7}));

    // Another memory API takes the window over, and the first comes back:
    // the watch moves with it, never registered twice.
    CConsoleLibrary library;
    QString error;
    IMemAPI* second = library.load(QStringLiteral(ZEL7A_CONSOLE_LIBRARY), &error);
    ASSERT_NE(second, nullptr) << error.toStdString();
    console_host::ConnectionCountingObserver* secondWatched = console_host::countConnections(*second, omni5);
    ASSERT_NE(secondWatched, nullptr);
    IEditorExtensions_zel7a* extensions = extensionsOf(window);
    ASSERT_NE(extensions, nullptr);
    EXPECT_EQ(extensions->SetMemAPI(second), kAddOnOK);
    // The window must let go of the first memory API entirely and hold one connection in the
    // second. Any remainder here would be a watch that outlives the hand-over.
    EXPECT_EQ(omniWatched->connected(), 0);
    EXPECT_EQ(slotWatched->connected(), 0);
    EXPECT_EQ(secondWatched->connected(), 1);
    EXPECT_EQ(extensions->SetMemAPI(first), kAddOnOK);
    EXPECT_EQ(secondWatched->connected(), 0);
    // Released only after the window has gone back to the first memory API.
    library.release();
    EXPECT_EQ(omniWatched->connected(), 1);
    EXPECT_EQ(slotWatched->connected(), 1);
    ASSERT_TRUE(showsChannel(window, 70));
    // Takes OMNI OUT 2 away again. The pop-up falling back to 43 shows that the watch registered
    // anew is not only counted but works.
    consoleSets(map::kPatchOutOMNIOutSrc, param::kPatchOutOMNIOutSrc::kPatchOut, 1, 0);
    EXPECT_TRUE(shows(43)) << outPatch->currentSelection();

    // The window is deleted after it closes, and its watches go with it, so the counts are read
    // only once the pointer has cleared.
    QPointer<QWidget> closing = window;
    ASSERT_TRUE(host->windows()->closeWindow(window));
    EXPECT_TRUE(processUntil([&] { return closing.isNull(); }));
    EXPECT_EQ(omniWatched->connected(), 0);
    EXPECT_EQ(slotWatched->connected(), 0);
}

TEST_F(SelectedChannelHost, DynamicsEqAndDelayWidgetsResolveAsTheGoldenListSaysOrHide) {
    const std::vector<GoldenAddress> golden = readGoldenAddresses();
    // 155 widgets on six channels each.
    ASSERT_EQ(golden.size(), 155u * 6u);
    QWidget* window = mainViewOn(0);
    ASSERT_NE(window, nullptr);
    const int channels[] = {0, 50, 60, 70, 90, 98};
    for (int channel : channels) {
        SCOPED_TRACE(channel);
        consoleSelects(channel);
        ASSERT_TRUE(showsChannel(window, channel));
        int rows = 0;
        for (const GoldenAddress& g : golden) {
            if (g.channel != channel)
                continue;
            ++rows;
            const std::string name = g.widget.toStdString();
            auto* widget = part<QWidget>(window, g.widget);
            ASSERT_NE(widget, nullptr) << name;
            auto* proxy = dynamic_cast<TMemProxy_zel7a*>(widget);
            // A widget listed as "none" need not be a proxy at all; if it is one, its address has
            // to be empty.
            if (g.resolved == QLatin1String("none")) {
                if (proxy) {
                    EXPECT_TRUE(proxy->namedAddress().isEmpty()) << name;
                }
            } else if (g.resolved == QLatin1String("-")) {
                // An address without a part for this channel leaves the widget unbound, and it has
                // to be hidden too, or it would show a value that belongs to no parameter.
                ASSERT_NE(proxy, nullptr) << name;
                EXPECT_FALSE(proxy->m_bound) << name;
                EXPECT_FALSE(widget->isVisibleTo(window)) << name;
            } else {
                ASSERT_NE(proxy, nullptr) << name;
                EXPECT_TRUE(proxy->m_bound) << name;
                EXPECT_EQ(resolvedName(*proxy), g.resolved) << name;
            }
        }
        // Counted for each channel: the total alone would not notice rows that were moved from one
        // channel to another.
        EXPECT_EQ(rows, 155);
        // These checks cover groups by channel number: gate and MS decode only below 56, the
        // compressor on all six but 60, the first DCA below 64, the EQ's high pass from 64 on, and
        // the seventh output link only on 90.
        EXPECT_EQ(part<QWidget>(window, QStringLiteral("gateGroup"))->isVisibleTo(window), channel < 56);
        EXPECT_EQ(part<QWidget>(window, QStringLiteral("msdecodeGroup"))->isVisibleTo(window), channel < 56);
        EXPECT_EQ(part<QWidget>(window, QStringLiteral("compGroup"))->isVisibleTo(window), channel != 60);
        EXPECT_EQ(part<QWidget>(window, QStringLiteral("dca_1"))->isVisibleTo(window), channel < 64);
        EXPECT_TRUE(part<QWidget>(window, QStringLiteral("dca_8"))->isVisibleTo(window));
        EXPECT_EQ(part<QWidget>(window, QStringLiteral("eqHPF"))->isVisibleTo(window), channel >= 64);
        EXPECT_EQ(part<QWidget>(window, QStringLiteral("elink_7Out"))->isVisibleTo(window), channel == 90);
    }
}

// Double-clicks an editable value label, types text over what the number
// editor opened with (leaves it when text is empty) and presses Return;
// answers what the editor opened with.
QString typeInto(CLabelDisplay_zel7a* label, const QString& text) {
    QTest::mouseDClick(label, Qt::LeftButton);
    // The double click makes the editor, so there is none on a label that takes no typing. That is
    // reported and answered with an empty string.
    NS_Utilities::CNumEdit_zel7a* editor = label->numberEditor();
    EXPECT_NE(editor, nullptr) << label->objectName().toStdString();
    if (!editor)
        return {};
    const QString opened = editor->text();
    if (!text.isEmpty()) {
        // The old text is removed by key presses as a user would do it, so the editor's own
        // handling of keys is tested too.
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        for (QChar ch : text) {
            // Keys the keyboard has are typed; the rest (a unit's sign) go in
            // as a paste would.
            if (ch.unicode() < 0x7F && ch.isPrint())
                QTest::keyClick(editor, ch.toLatin1());
            else
                editor->insert(QString(ch));
        }
    }
    // Pressed in both cases. With an empty text it confirms what the editor opened with and so
    // closes the editor.
    QTest::keyClick(editor, Qt::Key_Return);
    return opened;
}

TEST_F(SelectedChannelHost, DialsFeedTheirLabelsAndTypedNumbersReachTheDials) {
    QWidget* window = mainViewOn(0);
    ASSERT_NE(window, nullptr);
    // Every dial of the sections with its value label; typed: the label
    // takes numbers back to the dial.
    // clang-format off
    const struct {
        const char* dial;
        const char* label;
        bool typed;
    } pairs[] = {
        {"eqF_1", "eqF_1Display", true},    {"eqF_2", "eqF_2Display", true},
        {"eqF_3", "eqF_3Display", true},    {"eqF_4", "eqF_4Display", true},
        {"eqQ_1", "eqQ_1Display", true},    {"eqQ_2", "eqQ_2Display", true},
        {"eqQ_3", "eqQ_3Display", true},    {"eqQ_4", "eqQ_4Display", true},
        {"eqG_1", "eqG_1Display", true},    {"eqG_2", "eqG_2Display", true},
        {"eqG_3", "eqG_3Display", true},    {"eqG_4", "eqG_4Display", true},
        {"eqAtt", "eqAttDisplay", true},    {"delayDial", "delayDialDisplay", true},
        {"delaySGain", "delaySGainDisplay", true},
        {"gateThresholdDial", "gateThresholdDisplay", false}, {"gateRangeDial", "gateRangeDisplay", false},
        {"gateAttackDial", "gateAttackDisplay", false},       {"gateDecayDial", "gateDecayDisplay", false},
        {"gateHoldDial", "gateHoldDisplay", false},           {"gateFIlterFreq", "gateFilterFreqDisplay", false},
        {"gateFIlterQ", "gateFilterQDisplay", false},         {"compThreshold", "compThresholdDisplay", false},
        {"compRatio", "compRatioDisplay", false},             {"compKnee", "compKneeDisplay", false},
        {"compAttack", "compAttackDisplay", false},           {"compRelease", "compReleaseDisplay", false},
        {"compGain", "compGainDisplay", false},
    };
    // clang-format on
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.dial);
        auto* dial = part<CDial_zel7a>(window, QString::fromLatin1(p.dial));
        auto* label = part<CLabelDisplay_zel7a>(window, QString::fromLatin1(p.label));
        ASSERT_TRUE(dial && label);
        EXPECT_EQ(label->editable(), p.typed);
        // Goes to both ends of the range: a label that is tied to its dial must read differently
        // there.
        dial->setValue(dial->minimum());
        const QString lowest = label->text();
        dial->setValue(dial->maximum());
        EXPECT_NE(label->text(), lowest);
        if (!p.typed)
            continue;
        // What the editor opens with one step above the lowest value (the
        // lowest may be -inf, which no typing gives), typed back over the
        // highest.
        const int low = dial->minimum() + (dial->maximum() - dial->minimum()) / 4;
        // A quarter of the way up the range; a range of 0 to 100 would be tried at 25.
        dial->setValue(low);
        const QString lowText = label->text();
        // Opens the editor and confirms it unchanged, only to learn how the label's text looks as
        // a plain number.
        const QString lowNumber = typeInto(label, QString());
        ASSERT_FALSE(lowNumber.isEmpty());
        // Moved away first; otherwise the typed number would match the value already there and
        // prove nothing.
        dial->setValue(dial->maximum());
        typeInto(label, lowNumber);
        EXPECT_EQ(dial->value(), low) << lowNumber.toStdString();
        EXPECT_EQ(label->text(), lowText);
    }
    // Every gate dial shows its last row (61 of 0 to 61) when disabled.
    for (const char* name : {"gateThresholdDial", "gateRangeDial", "gateDecayDial", "gateAttackDial",
                             "gateHoldDial", "gateFIlterFreq", "gateFIlterQ"}) {
        auto* dial = part<CDial_zel7a>(window, QString::fromLatin1(name));
        ASSERT_NE(dial, nullptr) << name;
        // The index counts from zero, so row 61 is the last of 62.
        EXPECT_EQ(dial->disabledImageIndex(), 61) << name;
        EXPECT_EQ(dial->nSubImages(), 62) << name;
    }
    // "1.2kHz" edits as 1200.
    auto* frequency = part<CLabelDisplay_zel7a>(window, QStringLiteral("eqF_2Display"));
    frequency->setText(QStringLiteral("1.2kHz"));
    QTest::mouseDClick(frequency, Qt::LeftButton);
    ASSERT_NE(frequency->numberEditor(), nullptr);
    // The unit is taken out and the factor applied before editing: 1.2 with "k" becomes 1200, so
    // the user types in plain hertz.
    EXPECT_EQ(frequency->numberEditor()->text(), QStringLiteral("1200"));
}

TEST_F(SelectedChannelHost, TheUpperKeyMovesEightBandEqsToBandsFiveToEight) {
    // Channel 68 is a mix, on channel 68 - 64 = 4 of its modules. Its EQ has eight bands but only
    // four sets of dials, which the upper key switches between.
    QWidget* window = mainViewOn(68);
    ASSERT_NE(window, nullptr);
    auto* upper = part<COnOffButton_zel7a>(window, QStringLiteral("eqUpper"));
    auto* q1 = part<CDial_zel7a>(window, QStringLiteral("eqQ_1"));
    auto* g4 = part<CDial_zel7a>(window, QStringLiteral("eqG_4"));
    ASSERT_TRUE(upper && q1 && g4);
    EXPECT_FALSE(part<QWidget>(window, QStringLiteral("eqBandHigh"))->isVisibleTo(window));
    EXPECT_EQ(q1->parameter, param::kMixEQ::kEQ1Q);
    QTest::mouseClick(upper, Qt::LeftButton);
    // The key is a parameter in memory like any other. The dials follow it from there, and so the
    // test first checks the value and then waits for the dials.
    EXPECT_EQ(host->memAPI()->MAPI_getValue(map::kBackupKeySelect, param::kBackupKeySelect::kKeySelectEQUpper,
                                            0, false, nullptr),
              1);
    EXPECT_TRUE(editorWrote({map::kBackupKeySelect, param::kBackupKeySelect::kKeySelectEQUpper, 0, 1}));
    ASSERT_TRUE(processUntil([&] { return q1->parameter == param::kMixEQ::kEQ5Q; }));
    // With the key on, the dials of set n show band n + 4: set 4 becomes band 8, set 3 becomes
    // band 7.
    EXPECT_EQ(part<CDial_zel7a>(window, QStringLiteral("eqF_4"))->parameter, param::kMixEQ::kEQ8F);
    EXPECT_EQ(part<CDial_zel7a>(window, QStringLiteral("eqG_3"))->parameter, param::kMixEQ::kEQ7G);
    EXPECT_EQ(g4->parameter, param::kMixEQ::kEQ8G);
    EXPECT_EQ(q1->channel, 4);
    EXPECT_TRUE(part<QWidget>(window, QStringLiteral("eqBandHigh"))->isVisibleTo(window));
    EXPECT_TRUE(upper->isChecked());

    // The key is one for all channels: the next mix keeps it, an input
    // ignores it.
    consoleSelects(70);
    ASSERT_TRUE(showsChannel(window, 70));
    // The new mix shows the upper bands without another press; only the channel has changed, to 70
    // - 64 = 6.
    EXPECT_EQ(q1->parameter, param::kMixEQ::kEQ5Q);
    EXPECT_EQ(q1->channel, 6);
    EXPECT_TRUE(upper->isChecked());
    consoleSelects(3);
    ASSERT_TRUE(showsChannel(window, 3));
    // An input shows the bands 1 to 4 of its own EQ module. The key stays as it is in memory but
    // is disabled, and the next mix shows the upper bands again.
    EXPECT_EQ(q1->element, map::kInputEQ);
    EXPECT_EQ(q1->parameter, param::kInputEQ::kEQ1Q);
    EXPECT_FALSE(part<QWidget>(window, QStringLiteral("eqBandHigh"))->isVisibleTo(window));
    EXPECT_FALSE(upper->isEnabled());

    QTest::qWait(50);
    consoleSelects(70);
    ASSERT_TRUE(showsChannel(window, 70));
    QTest::qWait(50);
    savePictures(window, QStringLiteral("selected_channel_70_bands_5_8"));
}

TEST_F(SelectedChannelHost, BandFourTypeTwoPutsTheGainOnTheLowPassKey) {
    QWidget* window = mainViewOn(0);
    ASSERT_NE(window, nullptr);
    auto* g4 = part<CDial_zel7a>(window, QStringLiteral("eqG_4"));
    auto* q4 = part<CDial_zel7a>(window, QStringLiteral("eqQ_4"));
    ASSERT_TRUE(g4 && q4);
    ASSERT_TRUE(peer->sendParamChange(map::kInputEQ, param::kInputEQ::kEQ4Type, 0, 2));
    // With type 2 the gain dial is bound to the low pass switch instead of the band's gain. The
    // test waits for that address and then checks that the Q has no use.
    ASSERT_TRUE(processUntil([&] { return g4->parameter == param::kInputEQ::kEQ4LPFOn; }));
    EXPECT_FALSE(q4->isEnabled());
    ASSERT_TRUE(peer->sendParamChange(map::kInputEQ, param::kInputEQ::kEQ4Type, 0, 0));
    // Type 0 has to bring the gain back to the dial and the Q back to the user.
    ASSERT_TRUE(processUntil([&] { return g4->parameter == param::kInputEQ::kEQ4G; }));
    EXPECT_TRUE(q4->isEnabled());
}

// A shelf has no Q but a frequency: the frequency label stays enabled and
// takes a typed frequency to the console. A pass filter takes the Q away too.
TEST_F(SelectedChannelHost, ShelvingOuterBandsDisableTheirQAndKeepTheirFrequency) {
    QWidget* window = mainViewOn(0);
    ASSERT_NE(window, nullptr);
    // Band, type, then enabled (1) or not (0) of its Q dial, Q label,
    // frequency label and frequency dial.
    const struct {
        int band, type;
        const char* enabled;
    } cases[] = {
        {1, 1, "0011"}, {1, 2, "0011"}, {1, 0, "1111"}, {4, 1, "0011"}, {4, 2, "0011"}, {4, 0, "1111"},
    };
    // Only bands 1 and 4 have a type; any other number would be taken as band 4.
    const auto typeOf = [](int band) {
        return band == 1 ? param::kInputEQ::kEQ1Type : param::kInputEQ::kEQ4Type;
    };
    const auto shelfOf = [&](int band) {
        return part<COnOffButton_zel7a>(window, band == 1 ? QStringLiteral("eqShelfLow")
                                                          : QStringLiteral("eqShelfHigh"));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "band " << c.band << " type " << c.type);
        ASSERT_TRUE(peer->sendParamChange(map::kInputEQ, typeOf(c.band), 0, c.type));
        // The shelf key is lit for type 1 only. With type 2, the pass filter, it has to go off
        // although the Q stays disabled.
        ASSERT_TRUE(processUntil([&] { return shelfOf(c.band)->isChecked() == (c.type == 1); }));
        QString enabled;
        // The states are read afresh on every try, since the widgets may change one after another.
        // The last reading is printed if they do not reach the expected pattern.
        EXPECT_TRUE(processUntil([&] {
            enabled.clear();
            for (const char* name : {"eqQ_%1", "eqQ_%1Display", "eqF_%1Display", "eqF_%1"})
                enabled +=
                    part<QWidget>(window, QString::fromLatin1(name).arg(c.band))->isEnabled() ? '1' : '0';
            return enabled == QLatin1String(c.enabled);
        })) << enabled.toStdString();
    }

    // Both shelves: the frequency typed in hertz reaches the console.
    for (int band : {1, 4}) {
        SCOPED_TRACE(band);
        ASSERT_TRUE(peer->sendParamChange(map::kInputEQ, typeOf(band), 0, 1));
        ASSERT_TRUE(processUntil([&] { return shelfOf(band)->isChecked(); }));
        // In this table a shelf leaves the frequency enabled while the Q is not, so typing must
        // still get through to the console.
        auto* dial = part<CDial_zel7a>(window, QStringLiteral("eqF_%1").arg(band));
        auto* label = part<CLabelDisplay_zel7a>(window, QStringLiteral("eqF_%1Display").arg(band));
        ASSERT_TRUE(dial && label);
        const int before = dial->value();
        typeInto(label, QStringLiteral("5000"));
        EXPECT_NE(dial->value(), before);
        // The dial has steps, so 5000 may land on the nearest one. The test therefore expects the
        // console to get whatever value the dial took.
        EXPECT_TRUE(editorWrote(
            {map::kInputEQ, band == 1 ? param::kInputEQ::kEQ1F : param::kInputEQ::kEQ4F, 0, dial->value()}));
    }
    QTest::qWait(50);
    savePictures(window, QStringLiteral("selected_channel_0_shelves"));
}

// Below the bands, two rows of buttons: on, library and upper; type 1,
// type 2 and lower.
TEST_F(SelectedChannelHost, TheEqButtonsStandInTwoRows) {
    QWidget* window = openView(1);
    ASSERT_NE(window, nullptr);
    // The two rows are 14 pixels apart. Only the height is compared; the order within a row is not
    // checked here.
    const struct {
        const char* name;
        int y;
    } buttons[] = {{"eqOn", 443},    {"eqLibraryButton", 443}, {"eqUpper", 443},
                   {"eqType1", 457}, {"eqType2", 457},         {"eqLower", 457}};
    for (const auto& b : buttons) {
        QWidget* button = part<QWidget>(window, QLatin1String(b.name));
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->mapTo(window, QPoint(0, 0)).y(), b.y) << b.name;
    }
}

TEST_F(SelectedChannelHost, ResetEqAsksFirstAndYesFlattensThroughTheConsole) {
    QWidget* window = mainViewOn(70);
    ASSERT_NE(window, nullptr);
    Answers answers;
    NS_Utilities::ScopedUserPrompts scoped(&answers);
    auto* flat = part<COnOffButton_zel7a>(window, QStringLiteral("eqFlat"));
    ASSERT_NE(flat, nullptr);
    // The console's gains of mix 7, all raised.
    IMemAPI* api = host->memAPI();
    // In band order, so that an index into this list is the band number less one.
    const int gains[] = {param::kMixEQ::kEQ1G, param::kMixEQ::kEQ2G, param::kMixEQ::kEQ3G,
                         param::kMixEQ::kEQ4G, param::kMixEQ::kEQ5G, param::kMixEQ::kEQ6G,
                         param::kMixEQ::kEQ7G, param::kMixEQ::kEQ8G};
    for (int gain : gains)
        ASSERT_TRUE(peer->sendParamChange(map::kMixEQ, gain, 6, 20));
    // The last gain sent is the one waited for; when it has arrived, the ones before it have too.
    ASSERT_TRUE(
        processUntil([&] { return api->MAPI_getValue(map::kMixEQ, gains[7], 6, false, nullptr) == 20; }));
    // The count before the question. Answered with No, neither this count nor the raised gains may
    // change.
    const int before = writesOf(map::kMixEQ, param::kMixEQ::kEQFlat);
    QTest::mouseClick(flat, Qt::LeftButton);
    ASSERT_EQ(answers.asked.size(), 1);
    EXPECT_EQ(answers.asked[0], QStringLiteral("Confirmation|Reset EQ Gains?|%1|%2")
                                    .arg(int(QMessageBox::Yes | QMessageBox::No))
                                    .arg(int(QMessageBox::No)));
    console_host::runFor(100);
    EXPECT_EQ(writesOf(map::kMixEQ, param::kMixEQ::kEQFlat), before);
    EXPECT_EQ(api->MAPI_getValue(map::kMixEQ, gains[0], 6, false, nullptr), 20);

    answers.answer = QMessageBox::Yes;
    // The button takes no second click until its delay is over.
    console_host::runFor(NSControls::timing().controlClickDelayMs + 50);
    QTest::mouseClick(flat, Qt::LeftButton);
    // A single command goes out for the whole EQ. The eight gains are then zero in the editor's
    // memory as well, which the loop below reads at once, while the dial is given time to follow.
    EXPECT_TRUE(editorWrote({map::kMixEQ, param::kMixEQ::kEQFlat, 6, 1}));
    for (int band = 0; band < 8; ++band)
        EXPECT_EQ(api->MAPI_getValue(map::kMixEQ, gains[band], 6, false, nullptr), 0) << band + 1;
    EXPECT_TRUE(
        processUntil([&] { return part<CDial_zel7a>(window, QStringLiteral("eqG_2"))->value() == 0; }));
}

TEST_F(SelectedChannelHost, CompressorTypeFilterTypeAndLinkRows) {
    QWidget* window = mainViewOn(0);
    ASSERT_NE(window, nullptr);
    auto* knee = part<CDial_zel7a>(window, QStringLiteral("compKnee"));
    auto* gain = part<CDial_zel7a>(window, QStringLiteral("compGain"));
    auto* width = part<StateDisplayWidget_zel7a>(window, QStringLiteral("kneeWidthDisplay"));
    ASSERT_TRUE(knee && gain && width);
    // The type picks the image and text table of two dials and whether the knee is shown as a
    // width. The two rows differ in each of them, so each change is visible.
    const struct { int type, knee, gain, width; } types[] = {{3, 1001, 7, 1}, {1, 8, 1000, 0}};
    for (const auto& t : types) {
        ASSERT_TRUE(peer->sendParamChange(map::kInputComp, param::kInputComp::kCompType, 0, t.type));
        ASSERT_TRUE(processUntil([&] { return knee->tableId() == t.knee; })) << t.type;
        EXPECT_EQ(gain->tableId(), t.gain);
        EXPECT_EQ(width->value(), t.width);
    }

    auto* q = part<QWidget>(window, QStringLiteral("gateFIlterQ"));
    ASSERT_TRUE(peer->sendParamChange(map::kInputGate, param::kInputGate::kInputFilterType, 0, 2));
    ASSERT_TRUE(processUntil([&] {
        return part<CPopup_zel7a>(window, QStringLiteral("gateFilterTypePopup"))->currentSelection() == 2;
    }));
    // Leaves the channel and comes back, so the Q's visibility is worked out from the stored
    // filter type as the view sets itself up, not only when the type changes.
    consoleSelects(1);
    ASSERT_TRUE(showsChannel(window, 1));
    consoleSelects(0);
    ASSERT_TRUE(showsChannel(window, 0));
    EXPECT_TRUE(q->isVisibleTo(window));
    EXPECT_TRUE(part<QWidget>(window, QStringLiteral("gateFilterQDisplay"))->isVisibleTo(window));
    // Chosen by the user: "HPF" hides the Q at once, "BPF" shows it; each
    // choice reaches the console.
    auto* filterType = part<CPopup_zel7a>(window, QStringLiteral("gateFilterTypePopup"));
    // Hidden first, then shown, so the second choice has something to bring back.
    for (const auto& [index, shown] : {std::pair{0, false}, std::pair{2, true}}) {
        console_host::runFor(NSControls::timing().controlClickDelayMs + 50);
        QTest::mouseClick(filterType, Qt::LeftButton, {}, QPoint(5, 5));
        CPopupItem* choices = filterType->PopupItem();
        ASSERT_NE(choices, nullptr);
        ASSERT_NE(choices->cell(index), nullptr);
        // Chosen by a click on the list's cell, as a user would. The visibility is checked
        // directly after it, without running the event loop in between.
        QTest::mouseClick(choices->cell(index), Qt::LeftButton);
        EXPECT_EQ(q->isVisibleTo(window), shown) << index;
        EXPECT_EQ(part<QWidget>(window, QStringLiteral("gateFilterQDisplay"))->isVisibleTo(window), shown)
            << index;
        EXPECT_TRUE(editorWrote({map::kInputGate, param::kInputGate::kInputFilterType, 0, index})) << index;
    }

    // A link writes its number without an undo entry; pressed again, 0.
    IMemAPI* api = host->memAPI();
    // Emptied first, so that canUndo answers for the link button alone.
    api->MAPI_flushUndoBuffers();
    auto* link3 = part<COnOffButton_zel7a>(window, QStringLiteral("link_3"));
    ASSERT_NE(link3, nullptr);
    QTest::mouseClick(link3, Qt::LeftButton);
    EXPECT_TRUE(editorWrote({map::kInputCompLink, param::kInputCompLink::kLink, 0, 3}));
    IMemAPIxtnd* extension = api->MAPI_extension(nullptr);
    ASSERT_NE(extension, nullptr);
    EXPECT_FALSE(extension->MAPI_canUndo());
    console_host::runFor(NSControls::timing().controlClickDelayMs + 50);
    QTest::mouseClick(link3, Qt::LeftButton);
    // A second press on the same link writes 0, which takes the channel out of the link.
    EXPECT_TRUE(editorWrote({map::kInputCompLink, param::kInputCompLink::kLink, 0, 0}));
}

// A dial shows the range its parameter has now: the compressor's type sets the knee's and the
// ratio's top, the gate's type the threshold's bottom, whether the type changes in the editor
// (another window, a recall) or on the console; the knee itself is sent nowhere on the way.
TEST_F(SelectedChannelHost, DynamicsDialsTakeTheRangesTheTypesGiveWhereverTheTypesChange) {
    QWidget* window = mainViewOn(0);
    ASSERT_NE(window, nullptr);
    auto* knee = part<CDial_zel7a>(window, QStringLiteral("compKnee"));
    auto* ratio = part<CDial_zel7a>(window, QStringLiteral("compRatio"));
    auto* threshold = part<CDial_zel7a>(window, QStringLiteral("gateThresholdDial"));
    ASSERT_TRUE(knee && ratio && threshold);
    // The expected ranges belong to the types in force now, so the start is asserted: a console
    // with another type would make the checks below meaningless.
    ASSERT_EQ(stored(map::kInputComp, param::kInputComp::kCompType), 0);
    ASSERT_EQ(knee->maximum(), 5);
    ASSERT_EQ(ratio->maximum(), 15);
    ASSERT_EQ(threshold->minimum(), -720);

    IMemAPI* api = host->memAPI();
    // A change made in this editor's memory, as another window would make it. The other source
    // below sends the same change from the console.
    const auto inEditor = [&](int module, int parameter, int value) {
        api->MAPI_setValue(short(module), short(parameter), 0, value, api->MAPI_dirtyMaskAll(nullptr), 1);
    };
    const auto onConsole = [&](int module, int parameter, int value) {
        consoleSets(module, parameter, 0, value);
    };
    const struct {
        const char* where;
        std::function<void(int, int, int)> set;
    } sources[] = {{"editor", inEditor}, {"console", onConsole}};
    for (const auto& source : sources) {
        SCOPED_TRACE(source.where);
        // Type 2 gives the knee the top 89 and the ratio the top 14. The dials have to take the
        // new limits without being rebound.
        source.set(map::kInputComp, param::kInputComp::kCompType, 2);
        EXPECT_TRUE(processUntil([&] { return knee->maximum() == 89; })) << knee->maximum();
        EXPECT_TRUE(processUntil([&] { return ratio->maximum() == 14; })) << ratio->maximum();
        source.set(map::kInputGate, param::kInputGate::kGateType, 1);
        EXPECT_TRUE(processUntil([&] { return threshold->minimum() == -540; })) << threshold->minimum();

        // Goes back to the first types, which checks the way back and leaves the same start for
        // the second source.
        source.set(map::kInputComp, param::kInputComp::kCompType, 0);
        EXPECT_TRUE(processUntil([&] { return knee->maximum() == 5; })) << knee->maximum();
        EXPECT_TRUE(processUntil([&] { return ratio->maximum() == 15; })) << ratio->maximum();
        source.set(map::kInputGate, param::kInputGate::kGateType, 0);
        EXPECT_TRUE(processUntil([&] { return threshold->minimum() == -720; })) << threshold->minimum();
    }
    // The knee's own value went nowhere the user did not send it.
    EXPECT_EQ(writesOf(map::kInputComp, param::kInputComp::kCompKnee), 0);
}

TEST_F(SelectedChannelHost, KeyInListsFollowTheChannelAndThePairMode) {
    QWidget* window = mainViewOn(13);
    ASSERT_NE(window, nullptr);
    auto* popup = part<CPopup_zel7a>(window, QStringLiteral("compKeyInPopup"));
    ASSERT_NE(popup, nullptr);
    // These six entries open the list for every kind of channel; the rest depends on the channel.
    const QString fixed = QStringLiteral("SELF PRE EQ;SELF POST EQ;MIX21;MIX22;MIX23;MIX24");
    // Builds ";CH9 POST EQ;CH10 POST EQ" from a pattern and numbers. The leading semicolon lets
    // the result be put straight behind the fixed entries.
    const auto entries = [](const char* pattern, QList<int> numbers) {
        QString out;
        for (int n : numbers)
            out += QLatin1Char(';') + QString::fromLatin1(pattern).arg(n);
        return out;
    };
    // Channel 13 is CH14, which lies in the block of eight from CH9 to CH16.
    EXPECT_EQ(popup->labels(), fixed + entries("CH%1 POST EQ", {9, 10, 11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(part<CPopup_zel7a>(window, QStringLiteral("gateSourcePopup"))->labels(), popup->labels());
    ASSERT_TRUE(peer->sendParamChange(map::kSetupPairMode, param::kSetupPairMode::kPairMode, 0, 1));
    ASSERT_TRUE(processUntil([&] { return popup->labels().contains(QStringLiteral("CH29 POST EQ")); }));
    // In the other pair mode each channel is listed with the one 24 above it: 5 and 29, 6 and 30,
    // and so on. The block is still eight entries long.
    EXPECT_EQ(popup->labels(), fixed + entries("CH%1 POST EQ", {5, 29, 6, 30, 7, 31, 8, 32}));
    // Set back before the other kinds of channel are checked.
    ASSERT_TRUE(peer->sendParamChange(map::kSetupPairMode, param::kSetupPairMode::kPairMode, 0, 0));
    consoleSelects(50);
    ASSERT_TRUE(showsChannel(window, 50));
    EXPECT_EQ(popup->labels(),
              fixed + QStringLiteral(";STIN1L POST EQ;STIN1R POST EQ;STIN2L POST EQ;STIN2R POST EQ;"
                                     "STIN3L POST EQ;STIN3R POST EQ;STIN4L POST EQ;STIN4R POST EQ"));
    // 64 is the first mix, so this is MIX14, whose block is MIX13 to MIX24. The fixed entries
    // already name MIX21 to MIX24, which therefore appear twice.
    consoleSelects(64 + 13);
    ASSERT_TRUE(showsChannel(window, 77));
    EXPECT_EQ(popup->labels(),
              fixed + entries("MIX%1 POST EQ", {13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}));
    consoleSelects(90);
    ASSERT_TRUE(showsChannel(window, 90));
    EXPECT_EQ(popup->labels(),
              fixed + entries("MTRX%1 POST EQ", {1, 2, 3, 4, 5, 6, 7, 8}) +
                  QStringLiteral(";ST AL POST EQ;ST AR POST EQ;ST BL POST EQ;ST BR POST EQ"));
}

TEST_F(SelectedChannelHost, DcaButtonsWriteTheMaskWithOneUndoEntryEach) {
    QWidget* window = mainViewOn(4);
    ASSERT_NE(window, nullptr);
    auto* dca2 = part<COnOffButton_zel7a>(window, QStringLiteral("dca_2"));
    auto* dca8 = part<COnOffButton_zel7a>(window, QStringLiteral("dca_8"));
    ASSERT_TRUE(dca2 && dca8);
    IMemAPI* api = host->memAPI();
    // Emptied so that the undo steps at the end are the two clicks and nothing older.
    api->MAPI_flushUndoBuffers();
    QTest::mouseClick(dca2, Qt::LeftButton);
    EXPECT_TRUE(editorWrote({map::kInputDCA, param::kInputDCA::kDCAAssign, 4, 2}));
    QTest::mouseClick(dca8, Qt::LeftButton);
    // One bit for each DCA, starting at 1: DCA 2 is 2 and DCA 8 is 128, so both together are 130.
    // The second click has to keep the first one's bit.
    EXPECT_TRUE(editorWrote({map::kInputDCA, param::kInputDCA::kDCAAssign, 4, 130}));
    // The console clears the mask: every button goes off, nothing goes back.
    console_host::runFor(100);
    // Counted before the console clears the mask. The buttons going off must not be taken for
    // clicks and sent back.
    const int writes = writesOf(map::kInputDCA, param::kInputDCA::kDCAAssign);
    ASSERT_TRUE(peer->sendParamChange(map::kInputDCA, param::kInputDCA::kDCAAssign, 4, 0));
    ASSERT_TRUE(processUntil([&] { return !dca2->isChecked() && !dca8->isChecked(); }));
    console_host::runFor(100);
    EXPECT_EQ(writesOf(map::kInputDCA, param::kInputDCA::kDCAAssign), writes);

    // One undo entry per click: the first undo gives back 2, the second 0.
    ASSERT_EQ(api->MAPI_performUndoRedo(true), 0);
    EXPECT_EQ(api->MAPI_getValue(map::kInputDCA, param::kInputDCA::kDCAAssign, 4, false, nullptr), 2);
    ASSERT_EQ(api->MAPI_performUndoRedo(true), 0);
    EXPECT_EQ(api->MAPI_getValue(map::kInputDCA, param::kInputDCA::kDCAAssign, 4, false, nullptr), 0);
}

TEST_F(SelectedChannelHost, PairButtonsOpenTheHostsPairingDialog) {
    QWidget* window = mainViewOn(47);
    ASSERT_NE(window, nullptr);
    // The dialog runs modally: a timer records what it was told and closes it.
    QStringList told;
    QTimer closer;
    // The click does not return until the dialog has closed, so the timer has to act from inside
    // its event loop. Ticks without a modal window do nothing.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            told << QStringLiteral("%1|%2|%3")
                        .arg(modal->property("pairAddress").toString())
                        .arg(modal->property("channel").toInt())
                        .arg(modal->property("chNameTableOffs").toInt());
            modal->close();
        }
    });
    closer.start(20);
    auto* pair = part<COnOffButton_zel7a>(window, QStringLiteral("pair_button"));
    ASSERT_NE(pair, nullptr);
    // The button shows whether the channel is paired. Opening and closing the dialog pairs
    // nothing, so the click may not leave it toggled.
    const bool look = pair->isChecked();
    QTest::mouseClick(pair, Qt::LeftButton);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(
        told[0].startsWith(QStringLiteral("FEkInputPair/kPair;18FEkMixPair/kPair;08FEkMatrixPair/kPair;"
                                          "04FEkStereoPair/kPair|47|")))
        << told[0].toStdString();
    EXPECT_EQ(pair->isChecked(), look);
    // On a high input, a stereo input and a stereo output the button opens no dialog. The 60 ms
    // are three ticks of the timer, enough for it to catch a dialog that did open.
    for (int channel : {50, 60, 98}) {
        consoleSelects(channel);
        ASSERT_TRUE(showsChannel(window, channel));
        console_host::runFor(NSControls::timing().controlClickDelayMs + 50);
        const bool before = pair->isChecked();
        QTest::mouseClick(pair, Qt::LeftButton);
        console_host::runFor(60);
        EXPECT_EQ(told.size(), 1) << channel;
        EXPECT_EQ(pair->isChecked(), before) << channel;
    }
    // The pair button of sends 3 and 4.
    for (const auto& [channel, expected] : {std::pair{68, QStringLiteral("FEkMatrixPair/kPair|3|88")},
                                            std::pair{5, QStringLiteral("FEkMixPair/kPair|3|64")}}) {
        consoleSelects(channel);
        ASSERT_TRUE(showsChannel(window, channel));
        auto* sendPair = part<COnOffButton_zel7a>(window, QStringLiteral("pair_button_3"));
        ASSERT_NE(sendPair, nullptr);
        console_host::runFor(NSControls::timing().controlClickDelayMs + 50);
        const int before = told.size();
        QTest::mouseClick(sendPair, Qt::LeftButton);
        ASSERT_EQ(told.size(), before + 1) << channel;
        EXPECT_EQ(told.last(), expected);
    }
}

TEST_F(SelectedChannelHost, GateCompressorAndEqLibraryButtonsOpenTheirPages) {
    QWidget* window = mainViewOn(5);
    ASSERT_NE(window, nullptr);
    IMemAPIxtnd* extension = host->memAPI()->MAPI_extension(nullptr);
    ASSERT_NE(extension, nullptr);
    // Raised by hand, so the test can see who clears it: an input's EQ page must leave it and a
    // mix's must not.
    EXPECT_EQ(extension->MAPI_setOutEQLibraryFlag(1), 0);
    for (const char* name : {"gateLibraryButton", "compLibraryButton", "eqLibraryButton"}) {
        QTest::mouseClick(part<QWidget>(window, QString::fromLatin1(name)), Qt::LeftButton);
        console_host::runFor(20);
    }
    // Two semicolons mean three records. The records are then compared as one string, so the pages
    // must also have opened in the order of the clicks.
    ASSERT_TRUE(processUntil([&] { return openerRecords(m_library).count(QLatin1Char(';')) == 2; }))
        << openerRecords(m_library).toStdString();
    EXPECT_EQ(openerRecords(m_library), QStringLiteral("window 3;window 4;window 5"));
    // An input's EQ page left the output-EQ flag alone; a mix's clears it
    // first.
    EXPECT_EQ(extension->MAPI_outEQLibraryFlag(), 1);
    consoleSelects(70);
    ASSERT_TRUE(showsChannel(window, 70));
    console_host::runFor(NSControls::timing().controlClickDelayMs + 50);
    QTest::mouseClick(part<QWidget>(window, QStringLiteral("eqLibraryButton")), Qt::LeftButton);
    ASSERT_TRUE(processUntil([&] { return openerRecords(m_library).count(QLatin1Char(';')) == 3; }));
    // The EQ library has two pages: 5 for inputs and 6 for outputs such as this mix.
    EXPECT_TRUE(openerRecords(m_library).endsWith(QStringLiteral(";window 6")));
    EXPECT_EQ(extension->MAPI_outEQLibraryFlag(), 0);

    QWidget* locked = openView(2);
    ASSERT_NE(locked, nullptr);
    // These keys work on the console's selected channel or its libraries and are disabled in a
    // locked view, which may stand on another channel.
    for (const char* name : {"gateLibraryButton", "compLibraryButton", "eqLibraryButton", "gateCue"})
        EXPECT_FALSE(part<QWidget>(locked, QString::fromLatin1(name))->isEnabled()) << name;
}

TEST_F(SelectedChannelHost, RecallSafeFollowsThroughToBothConvertersOfAPairWhenPreferred) {
    QWidget* window = mainViewOn(10);
    ASSERT_NE(window, nullptr);
    IMemAPI* api = host->memAPI();
    // Channels 10 and 11 on inputs 3 and 4 of the host's first converter
    // (unit 10 of the host's units), paired; the preference off.
    const struct {
        int module, parameter, channel, value;
    } console[] = {
        {map::kHX716Host, param::kHX716Host::kHX716HostID, 0, 1},
        {map::kPatchInInput, param::kPatchInInput::kPatchIn, 10, 11},
        {map::kPatchInInput, param::kPatchInInput::kPatchIn, 11, 12},
        {map::kInputPair, param::kInputPair::kPair, 10, 1},
        {map::kInputPair, param::kInputPair::kPair, 11, 1},
        {map::kSetupPreferenceByte, param::kSetupPreferenceByte::kPreference, 7, 0},
    };
    // Set one after another from the console, so none of it is among the editor's writes that are
    // counted below.
    for (const auto& c : console)
        consoleSets(c.module, c.parameter, c.channel, c.value);
    auto* recall = part<COnOffButton_zel7a>(window, QStringLiteral("delayRecall"));
    ASSERT_NE(recall, nullptr);
    // On and off again with the preference off: no converter is touched.
    for (int click = 0; click < 2; ++click) {
        console_host::runFor(NSControls::timing().controlClickDelayMs + 50);
        QTest::mouseClick(recall, Qt::LeftButton);
    }
    // The button's own writes reach the console; the converters' do not.
    EXPECT_TRUE(editorWrote({map::kSetupRecallSafeIn, param::kSetupRecallSafeIn::kRecallSafeOn, 10, 0}));
    console_host::runFor(100);
    EXPECT_FALSE(recall->isChecked());
    EXPECT_EQ(writesOf(map::kSetupRecallSafeHA, param::kSetupRecallSafeHA::kRecallSafeOn), 0);
    // Input index 2 of unit 10 is channel 2 + 8 * 10 = 82.
    EXPECT_EQ(api->MAPI_getValue(map::kSetupRecallSafeHA, param::kSetupRecallSafeHA::kRecallSafeOn, 82, false,
                                 nullptr),
              0);

    consoleSets(map::kSetupPreferenceByte, param::kSetupPreferenceByte::kPreference, 7, 1);
    console_host::runFor(NSControls::timing().controlClickDelayMs + 50);
    // The one click now writes three parameters: the channel's own recall safe and those of the
    // converter inputs of both paired channels, 82 and 83.
    QTest::mouseClick(recall, Qt::LeftButton);
    ASSERT_TRUE(recall->isChecked());
    // The channel's own recall safe, then unit u, input i: recall-safe
    // channel i + 8 u of the converters, for both channels of the pair.
    EXPECT_TRUE(editorWrote({map::kSetupRecallSafeIn, param::kSetupRecallSafeIn::kRecallSafeOn, 10, 1}));
    for (int input : {2, 3}) {
        EXPECT_TRUE(editorWrote(
            {map::kSetupRecallSafeHA, param::kSetupRecallSafeHA::kRecallSafeOn, input + 8 * 10, 1}))
            << input;
        EXPECT_EQ(api->MAPI_getValue(map::kSetupRecallSafeHA, param::kSetupRecallSafeHA::kRecallSafeOn,
                                     short(input + 8 * 10), false, nullptr),
                  1);
    }
}

TEST_F(SelectedChannelHost, SelectingTheCurvesFifthHandleShowsBandsFiveToEight) {
    QWidget* window = mainViewOn(70);
    ASSERT_NE(window, nullptr);
    auto* curve = part<CEqCurve_zel7a>(window, QStringLiteral("Equalizer"));
    auto* q1 = part<CDial_zel7a>(window, QStringLiteral("eqQ_1"));
    ASSERT_TRUE(curve && q1);
    IMemAPI* api = host->memAPI();
    ASSERT_EQ(q1->parameter, param::kMixEQ::kEQ1Q);
    // Band 5 raised clear of the others.
    const int top = api->MAPI_maxValue(map::kMixEQ, param::kMixEQ::kEQ5G, 6, nullptr);
    // At its highest gain the handle of band 5 stands apart from the rest, so that the press below
    // cannot pick a neighbour.
    consoleSets(map::kMixEQ, param::kMixEQ::kEQ5G, 6, top);
    // Drawn at once, so that the handle positions read next belong to the new gain.
    curve->repaint();
    const QList<QPoint> handles = curve->handlePositions();
    ASSERT_GT(handles.size(), 4);
    const QPoint at = handles[4];
    QTest::mousePress(curve, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(curve, Qt::LeftButton, Qt::NoModifier, at);
    // Bands count from zero here, so 4 is band 5. Choosing it moves the dials to the upper four
    // bands as the upper key does.
    EXPECT_EQ(curve->selectedBand(), 4);
    ASSERT_TRUE(processUntil([&] { return q1->parameter == param::kMixEQ::kEQ5Q; }));
    EXPECT_TRUE(part<QWidget>(window, QStringLiteral("eqBandHigh"))->isVisibleTo(window));
}

class SelectedChannelFromStrips : public SelectedChannelHost {
protected:
    // The list of add-ons is extended in the constructor, before the fixture starts the host and
    // loads them. The strips then run beside the selected-channel add-on.
    SelectedChannelFromStrips() { m_setUp.builtAddOns << QStringLiteral("zel7a_editor_mainLayer_addon"); }
};

TEST_F(SelectedChannelFromStrips, ADoubleClickOnAnInputLabelMovesTheMainViewThere) {
    goOnline();
    QWidget* main = openView(1);
    ASSERT_NE(main, nullptr);
    QWidget* layer = openFromMenu({QStringLiteral("INPUT CH"), QStringLiteral("CH 1-24")});
    ASSERT_NE(layer, nullptr);
    // Strip 8 of the first layer is CH8, which is channel 7 when counted from zero.
    auto* strip = layer->findChild<QWidget*>(QStringLiteral("ChannelStrip8"));
    ASSERT_NE(strip, nullptr);
    auto* label = strip->findChild<CHotspotLabel_zel7a*>(QStringLiteral("hotChannel"));
    ASSERT_NE(label, nullptr);
    QTest::mouseDClick(label, Qt::LeftButton, Qt::NoModifier, label->rect().center());
    // The plain double click moves the main view by way of the console's selection, so the write
    // goes out and no window is added.
    ASSERT_TRUE(showsChannel(main, 7));
    EXPECT_TRUE(editorWrote({map::kBackupKeySelect, param::kBackupKeySelect::kKeySelectSelCh, 0, 7}));
    EXPECT_EQ(views().size(), 1);

    // With Ctrl held, the same double click opens a locked view on the channel and leaves the main
    // view as it is.
    QTest::mouseDClick(label, Qt::LeftButton, Qt::ControlModifier, label->rect().center());
    ASSERT_TRUE(processUntil([&] { return views().size() == 2; }));
    for (QWidget* w : views())
        if (w != main) {
            EXPECT_EQ(w->windowTitle(), QStringLiteral("Selected Channel [Locked]"));
            EXPECT_TRUE(showsChannel(w, 7));
        }
}

} // namespace

// A window that lived through a change shows what the same window opened
// after it shows: every window of the Windows menu is open while the memory
// changes (the console moves the selection, a rack's effect type changes,
// File > New and Open, a download, a library recall, a re-patch, pair mode),
// then each is held, widget by widget, against a fresh one of its entry. The
// host runs every built add-on with the console peer on the MIDI loopback.
#include "AddOnHostFixture.h"
#include "EffectEditorsHostSupport.h"
#include "SelectedChannelWindows.h"
#include "WindowSnapshot.h"

#include "console/libraries/COrlanLibInfo.h"
#include "console/model/map/MapNumbers.h"
#include "host/WindowManager.h"
#include "platform/utilities/UserPrompts.h"
#include "tests/support/Artefacts.h"
#include "widgets/controls/CPopup_zel7a.h"
#include "widgets/controls/ControlsCommon.h"
#include "widgets/graphs/CReverbGraph_zel7a.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QMenu>
#include <QFile>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

namespace M = NSMapModule;
namespace P = NSMapParam;
using console_host::MenuEntry;
using console_host::runFor;
using effect_editors_host::kActiveFxModule;
using effect_editors_host::kEffectModule;
using effect_editors_host::kHallRow;
using effect_editors_host::kRoomRow;
using test_support::processUntil;
using window_snapshot::Allowed;
using window_snapshot::differences;
using window_snapshot::Shown;
using window_snapshot::shownBy;

constexpr int kFirstMix = 64;
constexpr int kFirstStereo = 96;
constexpr int kPeak = 0;
constexpr int kShelf = 1;
constexpr int kSceneLibrary = 0;

// Answers New's and Open's question with Discard, and the file dialogs with
// the test's paths.
class FilePrompts : public NS_Utilities::IUserPrompts {
public:
    QMessageBox::StandardButton message(QMessageBox::Icon, QWidget*, const QString&, const QString&,
                                        QMessageBox::StandardButtons offered,
                                        QMessageBox::StandardButton) override {
        return offered.testFlag(QMessageBox::Discard) ? QMessageBox::Discard : QMessageBox::Yes;
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return openPath;
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return savePath;
    }
    QString existingDirectory(QWidget*, const QString&, const QString&) override { return {}; }
    QString openPath;
    QString savePath;
};

class FreshWindows : public console_host::AddOnHostFixture {
protected:
    FreshWindows() : AddOnHostFixture({.mainWindowSize = {1600, 1200}, .startInSetUp = false}) {}

    void SetUp() override {
        TimingPolicy quick = NSControls::timing();
        quick.effectRebuildMs = 20;
        quick.controlClickDelayMs = 10;
        NSControls::setTiming(quick);
        AddOnHostFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(startOnlineWith(QStringLiteral(ZEL7A_ADDON_DIR)));
    }
    void TearDown() override {
        AddOnHostFixture::TearDown();
        NSControls::setTiming(TimingPolicy());
    }

    // ---- the changes, as the console and the user make them

    void consoleSelects(int channel) {
        consoleSets(M::kBackupKeySelect, P::kBackupKeySelect::kKeySelectSelCh, 0, channel);
    }
    QAction* fileMenuEntry(const QString& text) { return console_host::fileEntry(*host, text); }
    void fileNew() { fileMenuEntry(QStringLiteral("New"))->trigger(); }
    void saveAs(const QString& name) {
        prompts.savePath = QDir(m_folder.path()).filePath(name);
        fileMenuEntry(QStringLiteral("Save As..."))->trigger();
        ASSERT_TRUE(QFile::exists(prompts.savePath + QStringLiteral(".QNE")));
    }
    // Chosen as the event loop hands the user's choice over: what the load
    // lets go of (deleteLater) goes when control returns to the loop, before
    // the show's windows come back, as it does for the user.
    void open(const QString& name) {
        prompts.openPath = QDir(m_folder.path()).filePath(name + QStringLiteral(".QNE"));
        QAction* entry = fileMenuEntry(QStringLiteral("Open..."));
        bool chosen = false;
        QTimer::singleShot(0, entry, [&] {
            entry->trigger();
            chosen = true;
        });
        ASSERT_TRUE(processUntil([&] { return chosen; }));
    }

    // ---- the windows

    // Lets every open window finish what the change started: the selected
    // channel windows apply their channel, the racks rebuild on their timers.
    void settle() {
        EXPECT_TRUE(processUntil([&] {
            for (const CWindowManager::OpenWindow& w : host->windows()->openWindows())
                if (w.widget && w.widget->property("pendingChannelChanges").toInt() != 0)
                    return false;
            return true;
        }));
        // chosen: past the shortened rebuild and click timers.
        runFor(80);
    }

    QList<QWidget*> openWidgets() const {
        QList<QWidget*> out;
        for (const CWindowManager::OpenWindow& w : host->windows()->openWindows())
            if (w.widget)
                out << w.widget.data();
        return out;
    }

    // Opens the entry's windows; the windows it made.
    QList<QPointer<QWidget>> openEntry(QAction* entry) {
        const QList<QWidget*> before = openWidgets();
        entry->trigger();
        QCoreApplication::processEvents();
        QList<QPointer<QWidget>> made;
        for (QWidget* w : openWidgets())
            if (!before.contains(w))
                made << w;
        return made;
    }

    void closeAll(const QList<QPointer<QWidget>>& windows) {
        for (const QPointer<QWidget>& w : windows)
            if (w)
                host->windows()->closeWindow(w);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    FilePrompts prompts;
    NS_Utilities::ScopedUserPrompts scopedPrompts{&prompts};
};

// Keeps both pictures of a curve or graph that differ, to be looked at.
void keepPictures(const Shown& lived, const Shown& fresh, const QString& name) {
    static const QRegularExpression notWord(QStringLiteral("[^A-Za-z0-9]+"));
    for (auto it = lived.pictures.constBegin(); it != lived.pictures.constEnd(); ++it) {
        const QImage other = fresh.pictures.value(it.key());
        if (other == it.value())
            continue;
        const QString base =
            QString(name + QLatin1Char('_') + it.key()).replace(notWord, QStringLiteral("_"));
        it.value().save(
            test_support::artefact(QStringLiteral("fresh_") + base + QStringLiteral("_lived.png")));
        other.save(test_support::artefact(QStringLiteral("fresh_") + base + QStringLiteral("_fresh.png")));
    }
}

// ---- one case for each fault the table found

// The insert position shows the choice in the words of the channel kind it
// moved to, where the index stays the same (3: POST FADER on an input, POST
// ON on an output).
TEST_F(FreshWindows, TheInsertPositionNamesItsChoiceInTheWordsOfTheChannelsKind) {
    consoleSets(M::kInputInsert, P::kInputInsert::kInsertLocation, 3, 3);
    consoleSets(M::kMixInsert, P::kMixInsert::kInsertLocation, 70 - kFirstMix, 3);
    consoleSets(M::kStereoInsert, P::kStereoInsert::kInsertLocation, 98 - kFirstStereo, 3);
    consoleSelects(3);
    QWidget* window = openFromMenu({QStringLiteral("Selected Channel"), QStringLiteral("Main View")});
    ASSERT_NE(window, nullptr);
    auto* popup = window->findChild<CPopup_zel7a*>(QStringLiteral("insertPosPopup"));
    ASSERT_NE(popup, nullptr);
    const struct {
        int channel;
        const char* shown;
    } moves[] = {{3, "POST FADER"}, {70, "POST ON"}, {98, "POST ON"}, {3, "POST FADER"}};
    for (const auto& move : moves) {
        SCOPED_TRACE(move.channel);
        consoleSelects(move.channel);
        ASSERT_TRUE(console_host::showsChannel(window, move.channel));
        EXPECT_EQ(popup->currentSelection(), 3);
        EXPECT_EQ(popup->text(), QLatin1String(move.shown));
        savePictures(popup->parentWidget(), QStringLiteral("fresh_insert_position_%1").arg(move.channel));
    }
}

// The Q of band 4 is taken away for a shelf and given back for a peak by
// the band type of the channel the window moves to: a change of the channel
// it leaves, from the console while the move waits for the event loop, is
// no part of it.
TEST_F(FreshWindows, BandFoursQFollowsTheChannelMovedToWhileTheOneLeftChanges) {
    consoleSets(M::kInputEQ, P::kInputEQ::kEQ4Type, 20, kPeak);
    consoleSets(M::kInputEQ, P::kInputEQ::kEQ4Type, 21, kPeak);
    consoleSelects(20);
    QWidget* window = openFromMenu({QStringLiteral("Selected Channel"), QStringLiteral("Main View")});
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(console_host::showsChannel(window, 20));
    auto* q = window->findChild<QWidget*>(QStringLiteral("eqQ_4"));
    auto* qLabel = window->findChild<QWidget*>(QStringLiteral("eqQ_4Display"));
    auto* next = window->findChild<QWidget*>(QStringLiteral("ChannelNext"));
    ASSERT_TRUE(q && qLabel && next);
    EXPECT_TRUE(q->isEnabled());

    QTest::mouseClick(next, Qt::LeftButton);
    ASSERT_EQ(window->property("pendingChannelChanges").toInt(), 1);
    // The console's word lands in the memory before the move runs.
    ASSERT_TRUE(peer->sendParamChange(M::kInputEQ, P::kInputEQ::kEQ4Type, 20, kShelf));
    QDeadlineTimer patience(console_host::kPatienceMs);
    while (stored(M::kInputEQ, P::kInputEQ::kEQ4Type, 20) != kShelf && !patience.hasExpired())
        QThread::msleep(1);
    ASSERT_EQ(stored(M::kInputEQ, P::kInputEQ::kEQ4Type, 20), kShelf);
    ASSERT_TRUE(console_host::showsChannel(window, 21));
    settle();
    EXPECT_TRUE(q->isEnabled());
    EXPECT_TRUE(qLabel->isEnabled());
}

// The reverb graph's time knob reads its time as the room size makes it: a
// room size from the console, the window shown or minimised, tells the time
// knob nothing, and the graph that lived through it shows what a graph
// opened after it shows.
TEST_F(FreshWindows, TheReverbTimeKnobReadsItsTimeAsTheRoomSizeMakesIt) {
    consoleSets(kActiveFxModule, 0, 0, 8);
    consoleSets(kEffectModule, P::kEffect::kEffectUtility, 0, 1);
    consoleSets(kEffectModule, P::kEffect::kEffectType, 0, kHallRow);
    consoleSets(kEffectModule, P::kEffect::kEffectParam1, 0, 20);
    QMenu* effects = host->menus()->findMenu(QStringLiteral("Effect Editor"));
    ASSERT_NE(effects, nullptr);
    QAction* rack1 = effect_editors_host::entry(effects, QStringLiteral("1"));
    ASSERT_NE(rack1, nullptr);
    for (const bool minimised : {false, true}) {
        SCOPED_TRACE(minimised ? "minimised" : "shown");
        consoleSets(kEffectModule, P::kEffect::kEffectParam6, 0, 0);
        QList<QPointer<QWidget>> lived = openEntry(rack1);
        ASSERT_EQ(lived.size(), 1);
        settle();
        auto* graph = lived[0]->findChild<CReverbGraph_zel7a*>();
        ASSERT_NE(graph, nullptr);
        // Drawn once in the small room.
        graph->grab();
        const QPointer<QMdiSubWindow> frame = qobject_cast<QMdiSubWindow*>(lived[0]->parentWidget());
        ASSERT_FALSE(minimised && !frame);
        if (minimised)
            frame->showMinimized();
        consoleSets(kEffectModule, P::kEffect::kEffectParam6, 0, 28);
        settle();
        if (minimised)
            frame->showNormal();
        settle();
        const Shown before = shownBy(graph);
        savePictures(graph, QStringLiteral("fresh_reverb_time_after_room_size_%1")
                                .arg(QLatin1String(minimised ? "minimised" : "shown")));
        closeAll(lived);
        QList<QPointer<QWidget>> fresh = openEntry(rack1);
        ASSERT_EQ(fresh.size(), 1);
        settle();
        const Shown after = shownBy(fresh[0]->findChild<CReverbGraph_zel7a*>());
        const QStringList differ = differences(before, after);
        EXPECT_TRUE(differ.isEmpty()) << differ.join(QLatin1Char('\n')).toStdString();
        if (!differ.isEmpty())
            keepPictures(before, after, QStringLiteral("reverb_time"));
        closeAll(fresh);
    }
}

// Widgets whose difference is intended.
const QList<Allowed> kIntended = {
    // A scroll position is the user's: a window that lived keeps it, and
    // the scroll bars' extent with it.
    {QStringLiteral("qt_scrollarea_"), QString(), QStringLiteral("scroll position")},
    // A library window's undo ends with it: closing it closes its file,
    // which clears the undo of both its panes, the console's included. The
    // window that lived offers the undo of what happened while it was open
    // (a recall); the fresh one, opened after it closed, has none to offer.
    {QStringLiteral("frame62/onoffUndo"), QStringLiteral("enabled"),
     QStringLiteral("undo ends with the window")},
};

// ---- the table

class FreshWindowsTable;

struct Change {
    const char* name;
    // Before the windows open: what the change will move away from.
    std::function<void(FreshWindowsTable&)> before;
    // With every window open; the windows are compared after each step.
    std::vector<std::function<void(FreshWindowsTable&)>> steps;
    // The entries (their path holds this) whose windows the change closes,
    // as it should; null for none, empty for every one.
    const char* closes = nullptr;
    // With every window open, before the steps; nothing is compared.
    std::function<void(FreshWindowsTable&)> whileOpen = {};
    // Differences known after this change, not intended.
    QList<Allowed> known = {};
};

class FreshWindowsTable : public FreshWindows, public testing::WithParamInterface<Change> {
public:
    FreshWindowsTable() = default;
    using FreshWindows::consoleSelects;
    using FreshWindows::consoleSets;
    using FreshWindows::fileNew;
    using FreshWindows::open;
    using FreshWindows::saveAs;
    using FreshWindows::settle;
    console_peer::ConsolePeer& console() { return *peer; }
    CEditorHost& editor() { return *host; }

    // Every entry's windows opened, the steps made, each entry's windows
    // held against fresh ones after each step.
    void run(const Change& change) {
        if (change.before)
            change.before(*this);
        settle();
        // An entry that opens nothing new, or only a page inside a window
        // another entry opened, turns that window to its page (the
        // libraries share one window, as do the group assignments): it joins
        // that entry, and a fresh window is turned by the same entries in
        // the same order.
        QList<Opened> opened;
        for (const MenuEntry& entry : console_host::windowsMenuEntries(*host)) {
            const QList<QPointer<QWidget>> made = openEntry(entry.action);
            const auto inside = [&](const QPointer<QWidget>& page) {
                for (const QPointer<QWidget>& w : std::as_const(opened.last().windows))
                    if (w && page && w->isAncestorOf(page))
                        return true;
                return false;
            };
            if (!opened.isEmpty() && std::all_of(made.begin(), made.end(), inside))
                opened.last().entries << entry;
            else
                opened << Opened{{entry}, made, {}};
        }
        ASSERT_GE(opened.size(), 20);
        settle();
        if (change.whileOpen)
            change.whileOpen(*this);
        for (std::size_t step = 0; step < change.steps.size(); ++step) {
            SCOPED_TRACE(testing::Message() << "step " << step + 1);
            for (Opened& o : opened)
                o.names = namesOf(o.windows);
            change.steps[step](*this);
            settle();
            refind(opened);
            for (Opened& o : opened) {
                SCOPED_TRACE(o.entries.first().path.toStdString());
                ASSERT_NO_FATAL_FAILURE(compareWithFresh(o, step + 1 < change.steps.size()));
            }
        }
        for (const Opened& o : std::as_const(opened))
            closeAll(o.windows);
    }

    struct Opened {
        QList<MenuEntry> entries;
        QList<QPointer<QWidget>> windows;
        // Each window's class and title before the step.
        QStringList names;
    };

    static QString nameOf(const QWidget* w) {
        return QLatin1String(w->metaObject()->className()) + QLatin1Char(' ') + w->windowTitle();
    }
    static QStringList namesOf(const QList<QPointer<QWidget>>& windows) {
        QStringList names;
        for (const QPointer<QWidget>& w : windows)
            names << (w ? nameOf(w) : QString());
        return names;
    }

    // A show opened brings its own windows in place of those open: each
    // window gone is taken to be the one the show brought of its class and
    // title, which lived through the rest of the change.
    void refind(QList<Opened>& opened) {
        QList<QWidget*> held;
        for (const Opened& o : std::as_const(opened))
            for (const QPointer<QWidget>& w : o.windows)
                if (w)
                    held << w;
        for (Opened& o : opened)
            for (qsizetype i = 0; i < o.windows.size(); ++i) {
                if (o.windows[i])
                    continue;
                for (QWidget* w : openWidgets())
                    if (!held.contains(w) && nameOf(w) == o.names.value(i)) {
                        o.windows[i] = w;
                        held << w;
                        break;
                    }
            }
    }

    // Holds the windows the entries opened against fresh ones. With more
    // steps to come the fresh ones stay open in their place, so that the
    // next step finds them open; otherwise they close.
    void compareWithFresh(Opened& opened, bool keep) {
        const MenuEntry& entry = opened.entries.first();
        QList<QPointer<QWidget>>& windows = opened.windows;
        QList<Shown> before;
        QList<int> channels;
        for (const QPointer<QWidget>& w : std::as_const(windows))
            if (w) {
                before << shownBy(w);
                channels << w->property("channel").toInt();
            }
        const char* closes = GetParam().closes;
        const bool closed = before.size() < windows.size();
        if (closed)
            EXPECT_TRUE(closes && entry.path.contains(QLatin1String(closes)))
                << "closed by the change: " << opened.names.join(QLatin1Char(',')).toStdString();
        closeAll(windows);
        // The fresh window draws every look anew, none taken from the looks the lived one's controls share.
        NSControls::forgetSharedLooks();
        QList<QPointer<QWidget>> fresh = openEntry(entry.action);
        for (qsizetype i = 1; i < opened.entries.size(); ++i)
            opened.entries[i].action->trigger();
        // A locked view keeps the channel it was given: the fresh one is
        // given it too.
        if (entry.path.contains(QLatin1String("Additional View")))
            for (qsizetype i = 0; i < fresh.size() && i < channels.size(); ++i) {
                fresh[i]->setProperty("channel", channels[i]);
                EXPECT_TRUE(console_host::showsChannel(fresh[i], channels[i]));
            }
        settle();
        QList<QPointer<QWidget>> alive;
        for (const QPointer<QWidget>& w : std::as_const(fresh))
            if (w)
                alive << w;
        if (!closed)
            EXPECT_EQ(alive.size(), before.size());
        for (qsizetype i = 0; !closed && i < alive.size() && i < before.size(); ++i) {
            const Shown now = shownBy(alive[i]);
            const QStringList differ = differences(before[i], now, kIntended + GetParam().known);
            EXPECT_TRUE(differ.isEmpty()) << alive[i]->metaObject()->className() << "\n"
                                          << differ.join(QLatin1Char('\n')).toStdString();
            if (!differ.isEmpty())
                keepPictures(before[i], now, QLatin1String(GetParam().name) + QLatin1Char('_') + entry.path);
        }
        if (keep) {
            windows = alive;
        } else {
            closeAll(alive);
            windows.clear();
        }
    }
};

// What every change moves away from: settings a window shows on the
// channels and racks the table moves between.
void distinctSettings(FreshWindowsTable& t) {
    t.consoleSets(M::kInputInsert, P::kInputInsert::kInsertLocation, 3, 3);
    t.consoleSets(M::kMixInsert, P::kMixInsert::kInsertLocation, 70 - kFirstMix, 3);
    t.consoleSets(M::kInputEQ, P::kInputEQ::kEQ4Type, 3, kShelf);
    t.consoleSets(M::kInputFader, 0, 3, 700);
    t.consoleSets(kActiveFxModule, 0, 0, 8);
    t.consoleSets(kEffectModule, P::kEffect::kEffectUtility, 0, 1);
    t.consoleSets(kEffectModule, P::kEffect::kEffectType, 0, kHallRow);
    t.consoleSets(kEffectModule, P::kEffect::kEffectParam6, 0, 20);
    t.consoleSelects(3);
}

const Change kChanges[] = {
    // From an input through a channel of every other kind (stereo input,
    // effect return, mix, matrix, stereo) and back.
    {"SelectAnotherKindAndBack",
     distinctSettings,
     {[](FreshWindowsTable& t) { t.consoleSelects(50); }, [](FreshWindowsTable& t) { t.consoleSelects(60); },
      [](FreshWindowsTable& t) { t.consoleSelects(70); }, [](FreshWindowsTable& t) { t.consoleSelects(90); },
      [](FreshWindowsTable& t) { t.consoleSelects(98); }, [](FreshWindowsTable& t) { t.consoleSelects(3); }},
     nullptr},
    // The rack's own editor closes for the new effect's.
    {"RackEffectTypeChanges",
     distinctSettings,
     {[](FreshWindowsTable& t) { t.consoleSets(kEffectModule, P::kEffect::kEffectType, 0, kRoomRow); }},
     "Effect Editor/1 - "},
    // New closes the document's windows: none lives through it.
    {"FileNew", distinctSettings, {[](FreshWindowsTable& t) { t.fileNew(); }}, ""},
    // The show brings the windows it was saved with, which then live
    // through the rest of the load (the selected channel and rack it holds).
    // The rack's own editor, closed while the load passes through another
    // effect on its rack, comes back with the show as the rack's entry
    // opens it.
    {"FileOpen",
     distinctSettings,
     {[](FreshWindowsTable& t) { t.open(QStringLiteral("show")); }},
     nullptr,
     [](FreshWindowsTable& t) {
         t.saveAs(QStringLiteral("show"));
         t.consoleSets(M::kInputEQ, P::kInputEQ::kEQ4Type, 3, kPeak);
         t.consoleSets(kEffectModule, P::kEffect::kEffectParam6, 0, 0);
         t.consoleSelects(20);
     }},
    {"Download",
     [](FreshWindowsTable& t) {
         distinctSettings(t);
         // The console holds other settings than the editor, quietly.
         t.console().setValue(M::kInputEQ, P::kInputEQ::kEQ4Type, 3, kPeak);
         t.console().setValue(M::kInputFader, 0, 3, 200);
         t.console().setValue(kEffectModule, P::kEffect::kEffectParam6, 0, 0);
     },
     {[](FreshWindowsTable& t) { console_host::synchroniseFromMenu(t.editor(), false); }}},
    {"LibraryRecall",
     distinctSettings,
     // The initial scene recalled, as the library window's recall does.
     {[](FreshWindowsTable& t) {
         COrlanLibInfoBase* scene = nullptr;
         ASSERT_EQ(t.editor().memAPI()->MAPI_libraryInfo(kSceneLibrary, 0, &scene, nullptr, 0, 0), 0);
         ASSERT_NE(scene, nullptr);
         scene->setProperty("lib_recall_lib", true);
         ASSERT_TRUE(processUntil([&] {
             return t.editor().memAPI()->MAPI_getValue(M::kInputFader, 0, 3, false, nullptr) != 700;
         }));
     }},
     // The initial scene holds another effect in rack 1, whose own editor closes.
     "Effect Editor/1 - "},
    {"ConsoleRepatch", distinctSettings, {[](FreshWindowsTable& t) {
         t.consoleSets(M::kPatchInInput, P::kPatchInInput::kPatchIn, 3, 9);
     }}},
    {"PairModeOnAndOff",
     distinctSettings,
     {[](FreshWindowsTable& t) { t.consoleSets(M::kSetupPairMode, P::kSetupPairMode::kPairMode, 0, 1); },
      [](FreshWindowsTable& t) { t.consoleSets(M::kSetupPairMode, P::kSetupPairMode::kPairMode, 0, 0); }}},
};

TEST_P(FreshWindowsTable, EveryWindowThatLivedThroughTheChangeShowsWhatAFreshOneShows) {
    run(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Changes, FreshWindowsTable, testing::ValuesIn(kChanges),
                         [](const testing::TestParamInfo<Change>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

// The first frame a user sees of a window is the window finished: every
// entry of the Windows menu is opened as a user opens it, online with the
// console peer, and the picture the window's frame showed on the screen after
// its first paint is held against the same frame once the event loop has run
// what the opening left for it (posted events, and the windows' timers,
// shortened so that nothing waits on the clock). Meters and blinks are held
// still; a focused field's caret may blink. The host runs every built add-on; the
// first frames are kept as test artefacts to be looked at.
#include "AddOnHostFixture.h"
#include "WindowSnapshot.h"

#include "host/WindowManager.h"
#include "tests/support/Artefacts.h"
#include "widgets/controls/ControlsCommon.h"

#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using console_host::MenuEntry;
using test_support::artefact;
using test_support::deliverPosted;
using window_snapshot::pathOf;

// The frame a widget shows in: its sub-window of the workspace, else its own window.
QWidget* frameOf(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* frame = qobject_cast<QMdiSubWindow*>(w))
            return frame;
    return widget->window();
}

// What a frame shows on the screen: the picture the window system was handed
// at its last paint, not the widgets painted anew.
QImage onScreen(QWidget* frame) {
    QWidget* top = frame->window();
    const QPoint at = frame->mapTo(top, QPoint(0, 0));
    return top->screen()
        ->grabWindow(top->winId(), at.x(), at.y(), frame->width(), frame->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The one difference intended: the caret of the field that has the keyboard focus blinks. A
// difference inside that field no wider than the caret is its blink.
bool caretBlink(QWidget* widget, const QRect& box) {
    const auto* field = qobject_cast<const QLineEdit*>(widget);
    return field && field->hasFocus() &&
           box.width() <= field->style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, field) + 1;
}

// Takes the picture of each new frame as its first paint is on the screen: at the end of the
// update of the main window in which the frame painted. Paints outside such an update (a
// control drawing itself into a picture) are not frames.
class FirstPaints : public QObject {
public:
    FirstPaints(QWidget* top, const QList<QWidget*>& before) : m_top(top), m_before(before) {}

    QHash<QWidget*, QImage> pictures;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest && watched == m_top && !m_updating) {
            m_updating = true;
            const bool handled = watched->event(event);
            m_updating = false;
            for (const QPointer<QWidget>& frame : std::exchange(m_painted, {}))
                if (frame)
                    pictures.insert(frame, onScreen(frame));
            return handled;
        }
        if (event->type() != QEvent::Paint || !m_updating || !watched->isWidgetType())
            return false;
        QWidget* frame = frameOf(static_cast<QWidget*>(watched));
        if (frame != m_top && !m_before.contains(frame) && !pictures.contains(frame) &&
            !m_painted.contains(frame))
            m_painted << frame;
        return false;
    }

private:
    QWidget* m_top;
    QList<QWidget*> m_before;
    QList<QPointer<QWidget>> m_painted;
    bool m_updating = false;
};

// chosen: rounds of the event loop after which a window has had every turn its opening left
// for it, each round with a pause that outlasts the shortened waits and lets the memory's and
// the peer's threads take their turn.
constexpr int kSettleRounds = 8;
constexpr int kRoundPauseMs = 2;

class FirstFrames : public console_host::AddOnHostFixture {
protected:
    FirstFrames() : AddOnHostFixture({.mainWindowSize = {1600, 1200}, .startInSetUp = false}) {}

    void SetUp() override {
        // The waits that gather a burst of changes (a rebuild, a relabel, a layout) take a
        // millisecond: they still end after the first paint, as the real ones do, and within a
        // few turns of the event loop. What repeats (a blink, meters fed, requests renewed) waits longer than
        // any test runs, so that no meter moves and nothing blinks between the two pictures.
        TimingPolicy now = NSControls::timing();
        const int never = 24 * 3600 * 1000;
        for (int* once : {&now.effectRebuildMs, &now.eventListTopRowsMs, &now.libraryRepaintMs,
                          &now.auxLayoutMs, &now.auxRepaintMs, &now.gridRepaintMs, &now.mixRelabelMs,
                          &now.mixerSetupRefreshMs, &now.effectEditorCheckMs, &now.controlTextDeferMs,
                          &now.meterPointDelayMs, &now.controlClickDelayMs})
            *once = 1;
        for (int* repeats : {&now.blinkIntervalMs, &now.meterUpdateMs, &now.meterRequestMs,
                             &now.timeCodeRequestMs, &now.documentTitlePollMs})
            *repeats = never;
        NSControls::setTiming(now);
        AddOnHostFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(startOnlineWith(QStringLiteral(ZEL7A_ADDON_DIR)));
        // The windows open on a host that has taken in going online.
        settle();
    }
    void TearDown() override {
        AddOnHostFixture::TearDown();
        NSControls::setTiming(TimingPolicy());
    }

    // Lets the host and its windows finish what the last step left for the event loop.
    static void settle() {
        for (int round = 0; round < kSettleRounds; ++round) {
            deliverPosted();
            QThread::msleep(kRoundPauseMs);
        }
    }

    QList<QWidget*> openFrames() const {
        QList<QWidget*> out;
        for (const CWindowManager::OpenWindow& w : host->windows()->openWindows())
            if (w.widget)
                out << frameOf(w.widget);
        return out;
    }

    // The entries of the two input channel windows, CH 1-24 first.
    QList<MenuEntry> inputWindows() const {
        QList<MenuEntry> inputs;
        for (const MenuEntry& entry : console_host::windowsMenuEntries(*host))
            if (entry.path.endsWith(QLatin1String("/CH 1-24")) ||
                entry.path.endsWith(QLatin1String("/CH25-48")))
                inputs << entry;
        return inputs;
    }

    // A window's first frame: where its frame stood and what it showed.
    struct FirstFrame {
        QRect geometry;
        QImage picture;
    };

    // Opens the entries as a user does, all in one turn of the event loop, and holds the first
    // frame of each window they made against the window settled, keeping the first frames as
    // picture_first.png (with @2x at ratio 2), and in firsts where given. Answers the
    // differences, each with the widgets they lie in.
    QStringList firstAgainstSettled(const QList<MenuEntry>& entries, const QString& picture,
                                    QList<FirstFrame>* firsts = nullptr) {
        const QList<QWidget*> before = openFrames();
        FirstPaints first(host->mainWindow(), before);
        qApp->installEventFilter(&first);
        // The menu is used from an event loop whose last round delivered every posted event. The
        // settling ends with a round of deferred deletions alone, and a round for one kind of event
        // leaves Qt queueing what is posted next behind what is still pending: the updates the
        // opening window asks for would come after a pending update of the main window, which
        // would then paint the window with only the controls that repainted themselves.
        QCoreApplication::sendPostedEvents();
        for (const MenuEntry& entry : entries)
            entry.action->trigger();
        QList<QPointer<QWidget>> frames;
        for (QWidget* frame : openFrames())
            if (!before.contains(frame) && !frames.contains(frame))
                frames << frame;
        EXPECT_FALSE(frames.isEmpty()) << "opened no window";
        EXPECT_TRUE(waitUntil([&] {
            return std::all_of(frames.begin(), frames.end(),
                               [&](const QPointer<QWidget>& f) { return !f || first.pictures.contains(f); });
        })) << "a window was never painted";
        qApp->removeEventFilter(&first);
        settle();

        QStringList out;
        for (const QPointer<QWidget>& frame : std::as_const(frames)) {
            if (!frame)
                continue;
            QImage painted = first.pictures.value(frame);
            QImage settled = onScreen(frame);
            const QString name =
                picture + (frames.size() > 1 ? QStringLiteral("_%1").arg(frames.indexOf(frame)) : QString());
            const QString scale = test_support::pictureScale() > 1 ? QStringLiteral("@2x") : QString();
            painted.save(artefact(name + QStringLiteral("_first") + scale + QStringLiteral(".png")));
            if (firsts)
                firsts->append({frame->geometry(), painted});
            const QStringList differ = differences(frame, painted, settled);
            if (!differ.isEmpty()) {
                settled.save(artefact(name + QStringLiteral("_settled") + scale + QStringLiteral(".png")));
                out << differ;
            }
        }
        for (const QPointer<QWidget>& frame : std::as_const(frames))
            if (frame)
                for (const CWindowManager::OpenWindow& w : host->windows()->openWindows())
                    if (w.widget && frameOf(w.widget) == frame)
                        host->windows()->closeWindow(w.widget);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The windows are gone, and the workspace shows the room they left, before the next
        // one opens.
        settle();
        return out;
    }

    // Where the two pictures of frame differ: each widget that holds a differing pixel, by its
    // path, with the box of the pixels that differ in it.
    static QStringList differences(QWidget* frame, const QImage& first, const QImage& settled) {
        if (first.size() != settled.size())
            return {QStringLiteral("the frame's size: %1x%2 first, %3x%4 settled")
                        .arg(first.width())
                        .arg(first.height())
                        .arg(settled.width())
                        .arg(settled.height())};
        const qreal ratio = first.devicePixelRatio();
        QHash<QWidget*, QRect> found;
        for (int y = 0; y < first.height(); ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(first.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(settled.constScanLine(y));
            for (int x = 0; x < first.width(); ++x) {
                if (a[x] == b[x])
                    continue;
                const QPoint at(int(x / ratio), int(y / ratio));
                QWidget* in = frame->childAt(at);
                found[in ? in : frame] |= QRect(at, QSize(1, 1));
            }
        }
        QMap<QString, QRect> byPath;
        for (auto it = found.constBegin(); it != found.constEnd(); ++it) {
            const QString path = pathOf(it.key(), frame);
            if (!caretBlink(it.key(), it.value()))
                byPath[path] |= it.value();
        }
        QStringList out;
        for (auto it = byPath.constBegin(); it != byPath.constEnd(); ++it) {
            const QRect& box = it.value();
            out << QStringLiteral("%1 at %2,%3 %4x%5")
                       .arg(it.key())
                       .arg(box.x())
                       .arg(box.y())
                       .arg(box.width())
                       .arg(box.height());
        }
        return out;
    }
};

QString pictureName(const QString& path) {
    static const QRegularExpression notWord(QStringLiteral("[^a-z0-9]+"));
    QString name = QStringLiteral("first_frame_") + path.toLower().replace(notWord, QStringLiteral("_"));
    while (name.endsWith(QLatin1Char('_')))
        name.chop(1);
    return name;
}

TEST_F(FirstFrames, EveryWindowShowsItsSettledSelfInItsFirstFrame) {
    const QList<MenuEntry> entries = console_host::windowsMenuEntries(*host);
    ASSERT_GE(entries.size(), 20);
    for (const MenuEntry& entry : entries) {
        SCOPED_TRACE(entry.path.toStdString());
        const QStringList differ = firstAgainstSettled({entry}, pictureName(entry.path));
        EXPECT_TRUE(differ.isEmpty()) << differ.join(QLatin1Char('\n')).toStdString();
    }
}

// A window opened again shows in its first frame what it showed when it was first opened, where it
// stood then and as large; so do two windows chosen one after the other before the event loop
// turns, the second frame lying over part of the first and both painting first in one update. Each
// of those first frames is the window settled.
TEST_F(FirstFrames, WindowsOpenedAgainShowTheirFirstFrameOfBeforeWhereTheyStood) {
    const QList<MenuEntry> inputs = inputWindows();
    ASSERT_EQ(inputs.size(), 2);
    const struct {
        const char* name;
        QList<MenuEntry> entries;
    } cases[] = {{"input_channels_1_24", {inputs[0]}}, {"both_input_windows", inputs}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString picture = QStringLiteral("first_frame_reopened_") + QLatin1String(c.name);
        QList<FirstFrame> opened;
        const QStringList differ = firstAgainstSettled(c.entries, picture, &opened);
        EXPECT_TRUE(differ.isEmpty()) << differ.join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(opened.size(), c.entries.size());
        if (opened.size() == 2)
            EXPECT_TRUE(opened[0].geometry.intersects(opened[1].geometry)) << "the frames lie side by side";

        QList<FirstFrame> reopened;
        const QStringList differAgain =
            firstAgainstSettled(c.entries, picture + QStringLiteral("_again"), &reopened);
        EXPECT_TRUE(differAgain.isEmpty()) << differAgain.join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(reopened.size(), opened.size());
        for (qsizetype i = 0; i < opened.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(reopened[i].geometry, opened[i].geometry);
            EXPECT_TRUE(reopened[i].picture == opened[i].picture)
                << "the reopened window's first frame differs";
        }
    }
}

// The console's messages show in the status bar in a larger font for their time. Where a window
// opens does not hang on whether one is showing then: the input windows opened again while the
// console shows a message stand where they stood, as large, when none showed.
TEST_F(FirstFrames, WindowsOpenWhereTheyStoodWhetherOrNotTheConsoleShowsAMessage) {
    const QList<MenuEntry> inputs = inputWindows();
    ASSERT_EQ(inputs.size(), 2);
    QStatusBar* bar = host->mainWindow()->statusBar();
    // The message of going online has ended.
    ASSERT_TRUE(waitUntil([&] { return bar->currentMessage().isEmpty(); }, 60000));
    QList<FirstFrame> without;
    firstAgainstSettled(inputs, QStringLiteral("first_frame_without_message"), &without);

    // chosen: a warning that stays longer than the test runs.
    const QString warning = QStringLiteral("CH 1 clip");
    ASSERT_TRUE(peer->sendWarning(1, 0, 600, warning.toStdString()));
    ASSERT_TRUE(waitUntil([&] { return bar->currentMessage() == warning; }));
    QList<FirstFrame> with;
    firstAgainstSettled(inputs, QStringLiteral("first_frame_with_message"), &with);
    ASSERT_EQ(with.size(), without.size());
    for (qsizetype i = 0; i < with.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(with[i].geometry, without[i].geometry);
    }
    EXPECT_EQ(bar->currentMessage(), warning);
}

} // namespace

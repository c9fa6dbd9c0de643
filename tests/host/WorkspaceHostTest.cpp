// The workspace an editor file carries, with every built add-on in the host
// and the console peer as the console: a show saved with every window open
// comes back from File > Open as the file holds it, however often it is
// opened, and windows the file does not hold go.
#include "AddOnHostFixture.h"
#include "WorkspacePaints.h"

#include "host/AddOnLoader.h"
#include "host/DocumentMenu.h"
#include "host/WorkspaceState.h"
#include "tests/addons/support/QueuedPrompts.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <algorithm>

namespace {

using namespace console_host;

// Every add-on library the editor is made of.
const QStringList kAllAddOns = {
    QStringLiteral("zel7a_editor_mainLayer_addon"),
    QStringLiteral("zel7a_mixer_addon"),
    QStringLiteral("zel7a_editor_MainStereo_addon"),
    QStringLiteral("zel7a_matrix_addon"),
    QStringLiteral("zel7a_masterDCA_addon"),
    QStringLiteral("zel7a_dcaMute_addon"),
    QStringLiteral("zel7a_selectedChannel_addon"),
    QStringLiteral("zel7a_libtemplate_addon"),
    QStringLiteral("zel7a_library_addon"),
    QStringLiteral("zel7a_effect_addon"),
    QStringLiteral("zel7a_reverb_addon"),
    QStringLiteral("zel7a_q5mcomp_addon"),
    QStringLiteral("zel7a_t4x_addon"),
    QStringLiteral("zel7a_t4xs_addon"),
    QStringLiteral("zel7a_patchlist_addon"),
    QStringLiteral("zel7a_inputinsertpatch_addon"),
    QStringLiteral("zel7a_outputinsertpatch_addon"),
    QStringLiteral("zel7a_wordClock_addon"),
    QStringLiteral("zel7a_porttrim_addon"),
    QStringLiteral("zel7a_mixersetup_addon"),
    QStringLiteral("zel7a_cuesolo_addon"),
    QStringLiteral("zel7a_oscillator_addon"),
    QStringLiteral("zel7a_outputGRMeter_addon"),
    QStringLiteral("zel7a_preference_addon"),
    QStringLiteral("zel7a_about_addon"),
};

// One workspace window as a comparable text: its kind and place.
QString describe(const QUuid& classGuid, int index, const QRect& geometry) {
    return QStringLiteral("%1/%2 at %3,%4 %5x%6")
        .arg(classGuid.toString(QUuid::WithoutBraces))
        .arg(index)
        .arg(geometry.x())
        .arg(geometry.y())
        .arg(geometry.width())
        .arg(geometry.height());
}

class WorkspaceHost : public AddOnHostFixture {
protected:
    WorkspaceHost() : AddOnHostFixture({.builtAddOns = kAllAddOns, .mainWindowSize = {1400, 1000}}) {
        // An opened show reads as modified at once: the question before the next one is let go.
        prompts.fallback = QMessageBox::Discard;
    }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(AddOnHostFixture::SetUp());
        ASSERT_TRUE(host->loader()->skipReasons().isEmpty())
            << host->loader()->skipReasons().join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(int(host->loader()->addOns().size()), kAllAddOns.size() + 3)
            << "and the host's own editors";
    }

    // Triggers every entry of the "&Windows" menu and its submenus once.
    void openEveryWindow(QMenu* menu) {
        for (QAction* a : menu->actions()) {
            if (a->isSeparator())
                continue;
            if (a->menu()) {
                openEveryWindow(a->menu());
                continue;
            }
            a->trigger();
            QCoreApplication::processEvents();
        }
    }
    // The workspace's windows, sorted.
    QStringList shown() const {
        QStringList out;
        for (const CWindowManager::OpenWindow& w : host->windows()->openWindows())
            if (w.holder)
                out << describe(w.classGuid, w.index, w.holder->geometry());
        out.sort();
        return out;
    }
    static QStringList described(const QList<WindowRecord>& records) {
        QStringList out;
        for (const WindowRecord& r : records)
            out << describe(NSHostIds::toUuid(r.classGuid), r.index, r.geometry);
        out.sort();
        return out;
    }
    // File > Open of path, the windows given back once the event loop ran.
    void openShow(const QString& path) {
        prompts.openPath = path;
        QAction* open = fileEntry(QStringLiteral("&Open..."));
        ASSERT_NE(open, nullptr);
        open->trigger();
        runFor(300);
    }

    test_support::QueuedPrompts prompts;
    NS_Utilities::ScopedUserPrompts scopedPrompts{&prompts};
    QTemporaryDir files;
};

// A show saved with every window open, opened twice: each time the workspace holds the file's
// windows, each once and where it was; a window opened in between that the file does not hold
// is closed.
TEST_F(WorkspaceHost, OpeningASavedShowTwiceGivesTheFilesWindowsOnce) {
    goOnline();
    QMenu* windows = host->menus()->findMenu(QStringLiteral("&Windows"));
    ASSERT_NE(windows, nullptr);
    openEveryWindow(windows);
    runFor(300);
    // Cascaded apart, so that every window has a place of its own.
    int step = 0;
    for (const CWindowManager::OpenWindow& w : host->windows()->openWindows()) {
        if (w.holder && !w.holder->isMaximized() && !w.holder->isMinimized()) {
            w.holder->move(10 * step, 8 * step);
            ++step;
        }
    }
    const QList<WindowRecord> inFile = host->windows()->captureState();
    ASSERT_GE(inFile.size(), 25);
    ASSERT_EQ(shown(), described(inFile));

    const QString path = QDir(files.path()).filePath(QStringLiteral("show.QNE"));
    prompts.savePath = path;
    QAction* saveAs = fileEntry(QStringLiteral("Save &As..."));
    ASSERT_NE(saveAs, nullptr);
    saveAs->trigger();
    ASSERT_TRUE(QFileInfo::exists(path));

    ASSERT_NO_FATAL_FAILURE(openShow(path));
    EXPECT_EQ(shown(), described(inFile));

    // A second window of a kind that allows several, which the file does not hold.
    const WindowEntry* several = nullptr;
    for (const auto& addOn : host->loader()->addOns())
        for (const WindowEntry& e : addOn->windows)
            if (!several && !e.menuPath.isEmpty() && e.tag.isEmpty() &&
                !(e.flags & kDescriptorSingleWindow) && !(e.flags & kDescriptorModalDialog))
                several = &e;
    ASSERT_NE(several, nullptr);
    host->windows()->openEntry(*several);
    EXPECT_TRUE(waitUntil([&] { return shown().size() == inFile.size() + 1; }));

    ASSERT_NO_FATAL_FAILURE(openShow(path));
    EXPECT_EQ(shown(), described(inFile));
    savePictures(host->mainWindow(), QStringLiteral("host_workspace_reopened"));
}

// With every window open, the one in front closed again and again: each time the workspace
// activates the one now in front, which repaints what the closed one hid of it, its frame and the
// field the keyboard lands in, and not what it showed already; the other windows paint only what the
// closed one uncovered; the workspace shows what a whole repaint gives.
TEST_F(WorkspaceHost, ClosingTheWindowInFrontRepaintsOfTheNextOnlyWhatWasHidden) {
    QMenu* windows = host->menus()->findMenu(QStringLiteral("&Windows"));
    ASSERT_NE(windows, nullptr);
    openEveryWindow(windows);
    runFor(300);
    QWidget* main = host->mainWindow();
    QWidget* workspace = host->mainWindow()->workspace()->viewport();
    for (int close = 0; close < 3; ++close) {
        QWidget* front = host->windows()->activeHolder();
        ASSERT_NE(front, nullptr);
        QHash<const QWidget*, QRegion> hidden;
        for (const CWindowManager::OpenWindow& w : host->windows()->openWindows()) {
            if (w.holder && w.holder->isVisible())
                hidden[w.holder] = workspace_paints::overlapped(w.holder);
        }
        const QRegion closedShape = workspace_paints::shape(front);
        // The one now in front: the highest shown below the closed one.
        QWidget* below = nullptr;
        for (QObject* child : workspace->children()) {
            auto* frame = qobject_cast<QMdiSubWindow*>(child);
            if (frame && frame != front && frame->isVisible())
                below = frame;
        }
        workspace_paints::PaintLog log;
        ASSERT_TRUE(host->windows()->closeWindow(front));
        workspace_paints::settle();
        auto* next = qobject_cast<QMdiSubWindow*>(host->windows()->activeHolder());
        ASSERT_TRUE(next && next->widget());
        SCOPED_TRACE(next->windowTitle().toStdString());
        EXPECT_EQ(next, below);
        const QRegion changed = workspace_paints::changedOnActivation(next, hidden.value(next));
        const QRegion painted = log.within(next);
        EXPECT_TRUE((painted - changed).isEmpty())
            << testing::PrintToString((painted - changed).boundingRect());
        EXPECT_TRUE((hidden.value(next) - painted).isEmpty());
        // The others, whose title bars keep their look, paint only what the closed one uncovered.
        for (const CWindowManager::OpenWindow& w : host->windows()->openWindows()) {
            if (w.holder && w.holder != next)
                EXPECT_TRUE((log.within(w.holder).translated(w.holder->pos()) - closedShape).isEmpty())
                    << w.holder->windowTitle().toStdString();
        }

        const QImage afterClose = workspace_paints::shown(main, workspace);
        afterClose.save(artefact(QStringLiteral("host_workspace_after_front_close_%1_%2x.png")
                                     .arg(close)
                                     .arg(main->devicePixelRatio())));
        EXPECT_EQ(afterClose, workspace_paints::paintedWhole(main, workspace));
    }
}

} // namespace

namespace {

// The frame shown whose title is title.
QMdiSubWindow* frameTitled(QWidget* workspace, const QString& title) {
    for (QObject* child : workspace->children())
        if (auto* frame = qobject_cast<QMdiSubWindow*>(child);
            frame && frame->isVisible() && frame->windowTitle() == title)
            return frame;
    return nullptr;
}

} // namespace

// With every window open, the window in front closing over a large one that the workspace then
// activates: of that one only its frame, what the closed one and those above it hid, and the widget
// that takes the focus repaint; Close All repaints no frame, only the workspace left bare.
TEST_F(WorkspaceHost, ClosingTheFrontWindowOverALargeOneRepaintsOfItOnlyWhatWasHidden) {
    QMenu* windows = host->menus()->findMenu(QStringLiteral("&Windows"));
    ASSERT_NE(windows, nullptr);
    openEveryWindow(windows);
    runFor(300);
    QWidget* workspace = host->mainWindow()->workspace()->viewport();
    const struct {
        const char* closing;
        const char* activated;
    } cases[] = {
        {"Library", "Scene Memory"},
        {"Scene Memory", "Selected Channel [Locked]"},
        {"Time Code Event List", "Scene Memory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.closing);
        QMdiSubWindow* activated = frameTitled(workspace, QLatin1String(c.activated));
        QMdiSubWindow* closing = frameTitled(workspace, QLatin1String(c.closing));
        ASSERT_TRUE(activated && closing);
        host->mainWindow()->workspace()->setActiveSubWindow(activated);
        host->mainWindow()->workspace()->setActiveSubWindow(closing);
        runFor(100);
        const QRegion hidden = workspace_paints::overlapped(activated);
        ASSERT_FALSE(hidden.isEmpty());
        workspace_paints::PaintLog log;
        ASSERT_TRUE(host->windows()->closeWindow(closing));
        workspace_paints::settle();
        ASSERT_EQ(host->windows()->activeHolder(), activated);
        const QRegion painted = log.within(activated);
        const QRegion beyond = painted - workspace_paints::changedOnActivation(activated, hidden);
        EXPECT_TRUE(beyond.isEmpty()) << testing::PrintToString(beyond.boundingRect());
        EXPECT_TRUE((hidden - painted).isEmpty());
        // The closed window again, for the next case.
        openEveryWindow(windows);
        runFor(200);
    }
    workspace_paints::PaintLog log;
    ASSERT_TRUE(host->windows()->closeAll());
    workspace_paints::settle();
    for (QObject* child : workspace->children())
        if (auto* frame = qobject_cast<QMdiSubWindow*>(child))
            EXPECT_TRUE(log.within(frame).isEmpty()) << frame->windowTitle().toStdString();
    EXPECT_FALSE(log.of(workspace).isEmpty());
}

#include "HostTestSupport.h"
#include "WorkspacePaints.h"

#include "host/AddOnLoader.h"
#include "host/ClientServices.h"
#include "host/HostMainWindow.h"
#include "host/HostMenus.h"
#include "host/OnlineIndicator.h"
#include "host/WindowManager.h"
#include "platform/utilities/IdleGiveBack.h"
#include "platform/utilities/NS_Utilities.h"

#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QDialog>
#include <QHash>
#include <QPaintEvent>
#include <QRegion>
#include <QGuiApplication>
#include <QScreen>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTest>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QMap>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <functional>

namespace {

class HostWindows : public testing::Test {
protected:
    void SetUp() override {
        m_stub = m_folder.addStub(QStringLiteral("stub"));
        m_host = std::make_unique<CEditorHost>(m_folder.options());
        m_host->start();
        // The stub first; the host's own editors follow it.
        ASSERT_FALSE(m_host->loader()->addOns().empty());
        ASSERT_EQ(m_host->loader()->addOns().front()->fileName, QStringLiteral("libzel7a_stub_addon.so"));
    }
    const WindowEntry& entry(int index) const {
        return m_host->loader()->addOns().front()->windows[index - 1];
    }
    QWidget* open(int index, bool activate = true) {
        long code = 0;
        QWidget* w = m_host->windows()->openEditor(stubClass(), index, activate, &code);
        EXPECT_EQ(code, 0);
        return w;
    }
    int openCount() const { return int(m_host->windows()->openWindows().size()); }
    // Ends the session as the user does, the main window closed, and starts the host again on the
    // same settings, with a fresh copy of the stub; meanwhile may change the settings in between.
    void restart(const std::function<void(QSettings&)>& meanwhile = {}) {
        EXPECT_TRUE(m_host->mainWindow()->close());
        EXPECT_TRUE(m_host->shutdown());
        m_host.reset();
        m_again = std::make_unique<AddOnFolder>();
        m_again->addStub(QStringLiteral("stub"));
        HostOptions options = m_again->options();
        options.settingsFile = m_folder.settingsFile();
        if (meanwhile) {
            QSettings settings(options.settingsFile, QSettings::IniFormat);
            meanwhile(settings);
        }
        m_host = std::make_unique<CEditorHost>(options);
        m_host->start();
    }

    AddOnFolder m_folder;
    // The stub's copy after a restart.
    std::unique_ptr<AddOnFolder> m_again;
    QString m_stub;
    std::unique_ptr<CEditorHost> m_host;
};

TEST_F(HostWindows, OneWindowAtATimeWhereTheEntrySaysSo) {
    QWidget* first = open(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(open(1), first);
    // Window 1's entry has a window-control tag: each opening re-targets it.
    EXPECT_EQ(first->property("calls").toStringList(),
              (QStringList{"SetMemAPI", "SetWindowUnit 1", "SetWindowUnit 1"}));
    // Window 3 has flags 0: every opening makes another one.
    QWidget* a = open(3);
    QWidget* b = open(3);
    EXPECT_NE(a, b);
    EXPECT_EQ(openCount(), 3);
    EXPECT_EQ(m_host->mainWindow()->workspace()->subWindowList().size(), 3);
}

// The main window and every frame in the workspace show the editor's own mark, as the build drew
// it; the frames share the one icon, so that their title bars share one picture of it.
TEST_F(HostWindows, TheMainWindowAndEveryFrameShowTheEditorsIcon) {
    ASSERT_NE(open(3), nullptr);
    ASSERT_NE(open(3), nullptr);
    const QList<QMdiSubWindow*> frames = m_host->mainWindow()->workspace()->subWindowList();
    ASSERT_EQ(frames.size(), 2);
    // For the eye: the mark as a title bar takes it, and a frame that shows it.
    const QIcon icon = m_host->mainWindow()->windowIcon();
    for (qreal ratio : {1.0, 2.0})
        icon.pixmap(QSize(16, 16), ratio).save(artefact(QStringLiteral("editor_icon_16@%1x.png").arg(ratio)));
    icon.pixmap(QSize(64, 64), 1.0).save(artefact(QStringLiteral("editor_icon_64.png")));
    frames.first()->grab().save(artefact(QStringLiteral("editor_icon_frame.png")));
    for (int size : {16, 32}) {
        SCOPED_TRACE(size);
        for (qreal ratio : {1.0, 2.0}) {
            const QString name = QStringLiteral(":/MimeSourceFactory_zel7a_host/zel7a_editor_icon_%1%2.png")
                                     .arg(size)
                                     .arg(ratio > 1 ? QStringLiteral("@2x") : QString());
            const QImage mark = NS_Utilities::readPicture(name).convertToFormat(QImage::Format_ARGB32);
            ASSERT_EQ(mark.size(), QSize(size, size) * ratio);
            const auto shown = [&](const QIcon& icon) {
                return icon.pixmap(QSize(size, size), ratio).toImage().convertToFormat(QImage::Format_ARGB32);
            };
            EXPECT_EQ(shown(m_host->mainWindow()->windowIcon()), mark);
            for (QMdiSubWindow* frame : frames) {
                EXPECT_EQ(shown(frame->windowIcon()), mark);
                EXPECT_EQ(frame->windowIcon().cacheKey(), m_host->mainWindow()->windowIcon().cacheKey());
            }
        }
    }
}

// A frame the host places a window in is set up as the frame Qt's workspace makes for a like window:
// the same flags, margins, least size, rounded corners and system menu, the same picture active and
// not, at 1x and 2x, and its title bar and corner move and resize it alike.
TEST_F(HostWindows, AFramePlacedIsSetUpAsTheWorkspacesOwnFrame) {
    CHostMainWindow* main = m_host->mainWindow();
    main->resize(900, 700);
    main->show();
    ASSERT_TRUE(waitUntil([&] { return main->windowHandle() && main->windowHandle()->isExposed(); }));
    QMdiArea* workspace = main->workspace();
    const auto likeWindow = [] {
        auto* window = new QWidget;
        window->setWindowTitle(QStringLiteral("A window whose title runs on far enough to be elided"));
        (new QLabel(QStringLiteral("inside"), window))->move(10, 10);
        window->setMinimumSize(120, 80);
        window->resize(320, 200);
        return window;
    };
    QMdiSubWindow* placed = m_host->windows()->place(likeWindow(), QString());
    ASSERT_NE(placed, nullptr);
    QMdiSubWindow* own = workspace->addSubWindow(likeWindow());
    own->show();
    for (QMdiSubWindow* frame : {placed, own})
        frame->setGeometry(QRect(QPoint(10, 10), QSize(360, 260)));
    ASSERT_TRUE(placed->isVisible() && own->isVisible());
    QCoreApplication::processEvents();

    EXPECT_EQ(placed->windowFlags(), own->windowFlags());
    EXPECT_EQ(placed->windowTitle(), own->windowTitle());
    EXPECT_EQ(placed->contentsMargins(), own->contentsMargins());
    EXPECT_EQ(placed->minimumSizeHint(), own->minimumSizeHint());
    EXPECT_EQ(placed->mask(), own->mask());
    const auto menuOf = [](QMdiSubWindow* frame) {
        QStringList items;
        for (const QAction* action : frame->systemMenu()->actions())
            items << QStringLiteral("%1 %2 %3")
                         .arg(action->text())
                         .arg(action->isEnabled())
                         .arg(action->isVisible());
        return items;
    };
    EXPECT_EQ(menuOf(placed), menuOf(own));
    // Each frame's picture, active and not, at 1x and 2x.
    QMap<QString, QImage> pictures;
    for (QMdiSubWindow* active : {placed, own}) {
        workspace->setActiveSubWindow(active);
        QCoreApplication::processEvents();
        for (QMdiSubWindow* frame : {placed, own})
            for (qreal ratio : {1.0, 2.0})
                pictures[QStringLiteral("%1 %2 %3x")
                             .arg(frame == placed ? "placed" : "own", frame == active ? "active" : "inactive")
                             .arg(ratio)] = picture(frame, ratio).toImage();
    }
    for (const QString& state : {QStringLiteral("active"), QStringLiteral("inactive")})
        for (qreal ratio : {1.0, 2.0}) {
            const QString which = QStringLiteral("%1 %2x").arg(state).arg(ratio);
            SCOPED_TRACE(which.toStdString());
            EXPECT_EQ(pictures.value(QStringLiteral("placed ") + which),
                      pictures.value(QStringLiteral("own ") + which));
        }

    // Dragged by the title bar, then by the lower right corner.
    const auto drag = [](QMdiSubWindow* frame, const QPoint& from, const QPoint& by) {
        const QPoint global = frame->mapToGlobal(from);
        QMouseEvent hover(QEvent::MouseMove, from, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(frame, &hover);
        QMouseEvent press(QEvent::MouseButtonPress, from, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(frame, &press);
        QMouseEvent move(QEvent::MouseMove, from + by, global + by, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(frame, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, from + by, global + by, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(frame, &release);
    };
    for (QMdiSubWindow* frame : {placed, own}) {
        SCOPED_TRACE(frame == placed ? "placed" : "own");
        drag(frame, QPoint(frame->width() / 3, frame->contentsMargins().top() / 2), QPoint(30, 20));
        EXPECT_EQ(frame->geometry(), QRect(QPoint(40, 30), QSize(360, 260)));
        drag(frame, QPoint(frame->width() - 2, frame->height() - 2), QPoint(24, 16));
        EXPECT_EQ(frame->geometry(), QRect(QPoint(40, 30), QSize(384, 276)));
    }
}

// A single window opened without activation is shown by its menu entry: placed in the workspace,
// or, when an add-on embedded it, with the window that holds it.
TEST_F(HostWindows, TheMenuEntryShowsAWindowOpenedWithoutActivation) {
    QMenu* windows = m_host->menus()->findMenu(QStringLiteral("Stub"));
    ASSERT_NE(windows, nullptr);
    QWidget* quiet = open(1, false);
    ASSERT_NE(quiet, nullptr);
    EXPECT_TRUE(m_host->mainWindow()->workspace()->subWindowList().isEmpty());
    windows->actions().first()->trigger();
    ASSERT_EQ(m_host->mainWindow()->workspace()->subWindowList().size(), 1);
    EXPECT_EQ(m_host->mainWindow()->workspace()->subWindowList().first()->widget(), quiet);

    m_host->windows()->closeWindow(quiet);
    QCoreApplication::processEvents();
    QWidget* embedded = open(1, false);
    ASSERT_NE(embedded, nullptr);
    QWidget holder;
    embedded->setParent(&holder);
    windows->actions().first()->trigger();
    EXPECT_TRUE(holder.isVisible());
    EXPECT_TRUE(embedded->isVisible());
    EXPECT_TRUE(m_host->mainWindow()->workspace()->subWindowList().isEmpty());
    embedded->setParent(nullptr);
    m_host->windows()->closeWindow(embedded);
}

TEST_F(HostWindows, MenuEntriesOpenWindowsAndRunDialogs) {
    QMenu* windows = m_host->menus()->findMenu(QStringLiteral("Stub"));
    ASSERT_NE(windows, nullptr);
    ASSERT_EQ(windows->actions().size(), 1);
    windows->actions().first()->trigger();
    EXPECT_EQ(openCount(), 1);

    // The window without a menu path is offered under Other Windows.
    QMenu* other = m_host->menus()->findMenu(QStringLiteral("Other Windows"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->actions().first()->text(), QStringLiteral("Stub Hidden"));

    QMenu* file = m_host->menus()->findMenu(QStringLiteral("&File"));
    ASSERT_NE(file, nullptr);
    QAction* dialogEntry = file->actions().first();
    EXPECT_EQ(dialogEntry->text(), QStringLiteral("Stub Dialog..."));
    QPointer<QDialog> dialog;
    QString seen;
    QTimer::singleShot(0, m_host.get(), [&] {
        dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog) {
            seen = dialog->objectName();
            dialog->reject();
        }
    });
    dialogEntry->trigger();
    EXPECT_EQ(seen, QStringLiteral("StubDialog"));
    // It deleted itself as it closed.
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(stubCalls(m_stub).endsWith(
        QLatin1String("CreateWindow 2;GetEditorExtensions;Dialog SetMemAPI;RunModal")));
    // A dialog is never kept in the workspace.
    EXPECT_EQ(openCount(), 1);
}

// What closing windows freed is given back once the event loop is free after the close (here
// with no wait at all), never inside the close the user waits for, one window's or Close All's.
TEST(HostIdleGiveBack, ComesAfterTheCloseNeverInsideIt) {
    AddOnFolder folder;
    folder.addStub(QStringLiteral("stub"));
    HostOptions options = folder.options(false);
    options.idleGiveBackMs = 0;
    CEditorHost host(options);
    host.start();
    host.mainWindow()->show();
    const NS_Utilities::CIdleGiveBack& giveBack = *host.idleGiveBack();
    QList<QWidget*> windows;
    for (int i = 0; i < 3; ++i) {
        long code = 0;
        windows.append(host.windows()->openEditor(stubClass(), 3, true, &code));
        ASSERT_NE(windows.back(), nullptr);
    }
    test_support::deliverPosted();
    EXPECT_EQ(giveBack.givenBack(), 0) << "nothing closed";

    const struct {
        const char* what;
        std::function<bool()> close;
    } kCloses[] = {
        {"one window", [&] { return host.windows()->closeWindow(windows.front()); }},
        {"Close All", [&] { return host.windows()->closeAll(); }},
    };
    for (const auto& close : kCloses) {
        SCOPED_TRACE(close.what);
        const int before = giveBack.givenBack();
        ASSERT_TRUE(close.close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(giveBack.givenBack(), before);
        EXPECT_TRUE(waitUntil([&] { return giveBack.givenBack() == before + 1; }));
    }
    EXPECT_TRUE(host.windows()->openWindows().isEmpty());
    EXPECT_TRUE(host.shutdown());
}

TEST_F(HostWindows, WindowThatIsNotReadyStaysOpen) {
    QWidget* window = open(1);
    window->setProperty("allowClose", false);
    EXPECT_FALSE(m_host->windows()->closeWindow(window));
    EXPECT_FALSE(m_host->mainWindow()->close());
    EXPECT_EQ(openCount(), 1);
    EXPECT_EQ(window->property("calls").toStringList().count(QStringLiteral("X_READY_FOR_CLOSE")), 2);

    window->setProperty("allowClose", true);
    EXPECT_TRUE(m_host->windows()->closeWindow(window));
    EXPECT_EQ(openCount(), 0);
    EXPECT_EQ(window->property("calls").toStringList().count(QStringLiteral("X_READY_FOR_CLOSE")), 3);
}

using workspace_paints::PaintLog;
using workspace_paints::settle;
using workspace_paints::shape;

// Closing a window repaints what it uncovers and nothing else: a window above it, which keeps its
// pixels, paints nothing, and what the workspace shows equals what it shows once painted whole
// again. The active window stays the active one; the active one closed, the workspace activates
// the one it did before.
TEST_F(HostWindows, ClosingAWindowRepaintsOnlyWhatItUncovers) {
    CHostMainWindow* main = m_host->mainWindow();
    main->resize(900, 700);
    main->show();
    ASSERT_TRUE(waitUntil([&] { return main->windowHandle() && main->windowHandle()->isExposed(); }));
    QWidget* workspace = main->workspace()->viewport();
    const auto shown = [&] { return workspace_paints::shown(main, workspace); };
    const auto paintedWhole = [&] { return workspace_paints::paintedWhole(main, workspace); };
    const struct {
        const char* name;
        QRect closed;
        QRect above;
    } cases[] = {
        {"wholly under the window above", QRect(40, 40, 300, 200), QRect(20, 20, 400, 300)},
        {"partly under it", QRect(40, 40, 300, 200), QRect(200, 100, 400, 300)},
        {"beside it", QRect(0, 0, 200, 150), QRect(300, 200, 300, 200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QPointer<QWidget> closed = open(3);
        QWidget* above = open(3);
        ASSERT_TRUE(closed && above);
        QWidget* closedFrame = closed->parentWidget();
        QWidget* aboveFrame = above->parentWidget();
        closedFrame->setGeometry(c.closed);
        aboveFrame->setGeometry(c.above);
        settle();
        ASSERT_EQ(m_host->windows()->activeHolder(), aboveFrame);

        const QRegion uncovered = shape(closedFrame) - shape(aboveFrame);
        PaintLog log;
        ASSERT_TRUE(m_host->windows()->closeWindow(closed));
        settle();
        ASSERT_TRUE(closed.isNull());
        EXPECT_TRUE(log.within(aboveFrame).isEmpty()) << log.within(aboveFrame).boundingRect().width();
        // The workspace paints what the frame showed, and nothing the frame above covers.
        EXPECT_TRUE((uncovered - log.of(workspace)).isEmpty());
        EXPECT_TRUE((log.of(workspace) - (QRegion(c.closed) - shape(aboveFrame))).isEmpty());
        // As it shows once painted whole again.
        const QImage afterClose = shown();
        // For the eye: what the close left.
        afterClose.save(
            artefact(QStringLiteral("workspace_after_close_%1x_%2.png")
                         .arg(main->devicePixelRatio())
                         .arg(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_')))));
        EXPECT_EQ(afterClose, paintedWhole());
        EXPECT_EQ(m_host->windows()->activeHolder(), aboveFrame);

        ASSERT_TRUE(m_host->windows()->closeWindow(above));
        settle();
        ASSERT_EQ(openCount(), 0);
    }

    // The active window closed: the workspace activates the window it activated before, which
    // shows whole.
    QWidget* lower = open(3);
    QWidget* upper = open(3);
    ASSERT_TRUE(lower && upper);
    lower->parentWidget()->setGeometry(0, 0, 300, 200);
    upper->parentWidget()->setGeometry(100, 80, 300, 200);
    settle();
    ASSERT_TRUE(m_host->windows()->closeWindow(upper));
    settle();
    EXPECT_EQ(m_host->windows()->activeHolder(), lower->parentWidget());
    const QImage afterClose = shown();
    EXPECT_EQ(afterClose, paintedWhole());
}

// Closing the window in front makes the one now in front active, as on a desktop, whatever order
// the windows were opened in: raised, it repaints what the closed one covered of it and its frame,
// which turns active, and nothing it showed already; the others paint only what the closed one
// uncovered of them. The picture is the one a whole repaint gives, and the keyboard is back in the
// field the user left in that window.
TEST_F(HostWindows, ClosingTheWindowInFrontActivatesTheOneNowInFront) {
    CHostMainWindow* main = m_host->mainWindow();
    main->resize(900, 700);
    main->show();
    ASSERT_TRUE(waitUntil([&] { return main->windowHandle() && main->windowHandle()->isExposed(); }));
    QMdiArea* area = main->workspace();
    QWidget* workspace = area->viewport();
    const auto shown = [&] { return workspace_paints::shown(main, workspace); };
    const auto paintedWhole = [&] { return workspace_paints::paintedWhole(main, workspace); };
    // What the user does with window A, B, C or D (0 to 3) after opening them, in turn.
    enum class Does { Activates, Minimises, DeletesItsWindow };
    struct Step {
        Does does;
        int window;
    };
    const QRect placed[] = {QRect(0, 0, 420, 300), QRect(140, 90, 420, 300), QRect(280, 180, 420, 300),
                            QRect(420, 270, 420, 300)};
    const struct {
        const char* name;
        QList<Step> then;
        int closed;
        int active;
    } cases[] = {
        {"each opened in front of the last", {}, 3, 2},
        {"the first brought forward since", {{Does::Activates, 0}}, 0, 3},
        {"the first two minimised",
         {{Does::Activates, 0},
          {Does::Minimises, 0},
          {Does::Activates, 1},
          {Does::Minimises, 1},
          {Does::Activates, 3}},
         3,
         2},
        // D's window deleted: the workspace lets its frame go at once. The highest one left, not the
        // next the keyboard would go to.
        {"the one in front going",
         {{Does::Activates, 2},
          {Does::Activates, 0},
          {Does::Activates, 3},
          {Does::Activates, 1},
          {Does::DeletesItsWindow, 3}},
         1,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<QPointer<QWidget>> windows;
        QList<QPointer<QMdiSubWindow>> frames;
        QList<QLineEdit*> fields;
        for (int i = 0; i < 4; ++i) {
            QWidget* window = open(3);
            ASSERT_NE(window, nullptr);
            // As the editor's windows do, it paints all its pixels, so that its frame's repaint leaves it
            // out.
            window->setAutoFillBackground(true);
            // What the user worked in there: a field, left with the keyboard in it.
            auto* field = new QLineEdit(QStringLiteral("level %1").arg(i), window);
            field->setGeometry(8, 8, 120, field->sizeHint().height());
            auto* label = new QLabel(QStringLiteral("CH %1").arg(i + 1), window);
            label->setGeometry(8, 40, 120, 20);
            field->show();
            label->show();
            field->setFocus(Qt::MouseFocusReason);
            auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
            ASSERT_NE(frame, nullptr);
            frame->setGeometry(placed[i]);
            windows.append(window);
            frames.append(frame);
            fields.append(field);
        }
        settle();
        for (const Step& step : c.then) {
            switch (step.does) {
            case Does::Activates:
                area->setActiveSubWindow(frames[step.window]);
                break;
            case Does::Minimises:
                frames[step.window]->showMinimized();
                break;
            case Does::DeletesItsWindow:
                delete windows[step.window].data();
                ASSERT_TRUE(frames[step.window] && frames[step.window]->isHidden());
                break;
            }
            settle();
        }
        QMdiSubWindow* closedFrame = frames[c.closed];
        QMdiSubWindow* next = frames[c.active];
        ASSERT_EQ(m_host->windows()->activeHolder(), closedFrame);
        ASSERT_NE(QApplication::focusWidget(), fields[c.active]);

        // What is in front of the next one, and the others shown.
        QRegion above;
        QRegion others;
        const QObjectList& stack = workspace->children();
        for (qsizetype i = stack.indexOf(next) + 1; i < stack.size(); ++i) {
            if (auto* frame = qobject_cast<QMdiSubWindow*>(stack.at(i)); frame && frame->isVisible())
                above += shape(frame);
        }
        for (QMdiSubWindow* frame : std::as_const(frames)) {
            if (frame && frame != next && frame != closedFrame && frame->isVisible())
                others += shape(frame);
        }
        const QRegion nextShape = shape(next);
        const QRegion closedShape = shape(closedFrame);
        // In the next frame's coordinates: its title bar and border, and what was covered of it.
        const QRegion decoration = QRegion(next->rect()) - next->widget()->geometry();
        const QRegion coveredOfIt = (nextShape & above).translated(-next->pos());
        // The minimised ones stay in their row, in the order they were opened.
        QList<QRect> minimised;
        for (QMdiSubWindow* frame : std::as_const(frames))
            minimised.append(frame && frame->isMinimized() ? frame->geometry() : QRect());
        PaintLog log;
        ASSERT_TRUE(m_host->windows()->closeWindow(windows[c.closed]));
        settle();
        ASSERT_TRUE(windows[c.closed].isNull());
        EXPECT_EQ(m_host->windows()->activeHolder(), next);
        EXPECT_EQ(QApplication::focusWidget(), fields[c.active]);
        for (qsizetype i = 0; i < frames.size(); ++i) {
            if (frames[i] && frames[i]->isMinimized())
                EXPECT_EQ(frames[i]->geometry(), minimised[i]) << i;
        }

        const QRegion nextPainted = log.within(next);
        // The field the keyboard comes back to shows it.
        QLineEdit* field = fields[c.active];
        const QRegion changed =
            decoration + coveredOfIt + QRect(field->mapTo(next, QPoint(0, 0)), field->size());
        EXPECT_TRUE((nextPainted - changed).isEmpty())
            << testing::PrintToString((nextPainted - changed).boundingRect());
        EXPECT_TRUE((coveredOfIt - nextPainted).isEmpty());
        // Its title bar, now active.
        const int titleBar = next->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, next);
        EXPECT_TRUE(
            ((QRegion(0, 0, next->width(), titleBar) & nextShape.translated(-next->pos())) - nextPainted)
                .isEmpty());
        // The others paint only what the closed one uncovered and the next one does not take. Known:
        // a minimised one repaints its small frame, and the workspace what its corners leave, as the
        // workspace lowers it under the others at every activation, though it lies there already.
        const QRegion uncovered = closedShape - nextShape;
        QRegion lowered;
        for (QMdiSubWindow* frame : std::as_const(frames)) {
            if (frame && frame->isMinimized())
                lowered += frame->geometry();
        }
        for (QMdiSubWindow* frame : std::as_const(frames)) {
            if (frame && frame != next)
                EXPECT_TRUE((log.within(frame).translated(frame->pos()) - uncovered - lowered).isEmpty())
                    << frame->windowTitle().toStdString();
        }
        EXPECT_TRUE((log.of(workspace) - (uncovered - others) - lowered).isEmpty());

        const QImage afterClose = shown();
        afterClose.save(
            artefact(QStringLiteral("workspace_after_front_close_%1x_%2.png")
                         .arg(main->devicePixelRatio())
                         .arg(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_')))));
        EXPECT_EQ(afterClose, paintedWhole());

        ASSERT_TRUE(m_host->windows()->closeAll());
        settle();
        ASSERT_EQ(openCount(), 0);
    }
}

// A close the window itself refuses leaves it as it was: whole once brought forward, and painting.
// The workspace hears only the kinds of event it acts on: what it does with each still happens, its
// frames moved or sized beyond it and the keyboard's window cycling.
TEST_F(HostWindows, TheWorkspaceFollowsItsFramesAndTheKeyboard) {
    CHostMainWindow* main = m_host->mainWindow();
    main->resize(900, 700);
    main->show();
    ASSERT_TRUE(waitUntil([&] { return main->windowHandle() && main->windowHandle()->isExposed(); }));
    QMdiArea* area = main->workspace();
    const struct {
        const char* name;
        std::function<void(QMdiSubWindow* first, QMdiSubWindow* second)> does;
        std::function<bool(QMdiSubWindow* first, QMdiSubWindow* second)> then;
    } cases[] = {
        {"a frame moved beyond the right edge",
         [&](QMdiSubWindow* first, QMdiSubWindow*) { first->move(area->viewport()->width() - 50, 0); },
         [&](QMdiSubWindow*, QMdiSubWindow*) { return area->horizontalScrollBar()->maximum() > 0; }},
        {"a frame sized beyond the bottom edge",
         [&](QMdiSubWindow* first, QMdiSubWindow*) {
             first->resize(first->width(), area->viewport()->height() + 200);
         },
         [&](QMdiSubWindow*, QMdiSubWindow*) { return area->verticalScrollBar()->maximum() > 0; }},
        {"Ctrl+Tab in the window in front",
         [&](QMdiSubWindow*, QMdiSubWindow* second) {
             QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : second->widget(),
                             Qt::Key_Tab, Qt::ControlModifier);
         },
         [&](QMdiSubWindow* first, QMdiSubWindow*) { return area->activeSubWindow() == first; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<QPointer<QMdiSubWindow>> frames;
        for (int i = 0; i < 2; ++i) {
            QWidget* window = open(3);
            ASSERT_NE(window, nullptr);
            auto* field = new QLineEdit(window);
            field->show();
            field->setFocus(Qt::MouseFocusReason);
            auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
            ASSERT_NE(frame, nullptr);
            frame->setGeometry(40 * i, 40 * i, 300, 200);
            frames.append(frame);
        }
        settle();
        ASSERT_EQ(area->activeSubWindow(), frames[1]);
        ASSERT_EQ(area->horizontalScrollBar()->maximum(), 0);
        ASSERT_EQ(area->verticalScrollBar()->maximum(), 0);
        c.does(frames[0], frames[1]);
        EXPECT_TRUE(waitUntil([&] { return c.then(frames[0], frames[1]); }, 3000));
        m_host->windows()->closeAll();
        settle();
    }
}

TEST_F(HostWindows, AWindowThatRefusesItsCloseStaysWhole) {
    CHostMainWindow* main = m_host->mainWindow();
    main->resize(900, 700);
    main->show();
    ASSERT_TRUE(waitUntil([&] { return main->windowHandle() && main->windowHandle()->isExposed(); }));
    QWidget* window = open(3);
    QWidget* above = open(3);
    ASSERT_TRUE(window && above);
    QWidget* frame = window->parentWidget();
    frame->setGeometry(0, 0, 300, 200);
    above->parentWidget()->setGeometry(100, 80, 300, 200);
    settle();
    const QRegion frameMask = frame->mask();
    struct Refusal : QObject {
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() != QEvent::Close)
                return false;
            event->ignore();
            return true;
        }
    } refusal;
    window->installEventFilter(&refusal);
    EXPECT_FALSE(m_host->windows()->closeWindow(window));
    settle();
    EXPECT_EQ(openCount(), 2);
    EXPECT_EQ(frame->mask(), frameMask);
    EXPECT_TRUE(window->mask().isEmpty());
    m_host->mainWindow()->workspace()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(frame));
    PaintLog log;
    window->update();
    settle();
    EXPECT_EQ(log.of(window), QRegion(window->rect()));
    window->removeEventFilter(&refusal);
    EXPECT_TRUE(m_host->windows()->closeWindow(window));
}

TEST_F(HostWindows, WorkspaceComesBackAfterARestart) {
    QWidget* window = open(1);
    window->setProperty("state", 7);
    auto* holder = qobject_cast<QMdiSubWindow*>(m_host->windows()->activeHolder());
    ASSERT_NE(holder, nullptr);
    holder->setGeometry(30, 40, 300, 200);
    // Closing the main window closes the windows once; the end asks nothing more.
    restart();
    const QList<CWindowManager::OpenWindow> open = m_host->windows()->openWindows();
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0].index, 1);
    EXPECT_EQ(open[0].widget->property("state").toInt(), 7);
    // The state is given after the memory API, as the windows expect.
    EXPECT_EQ(open[0].widget->property("calls").toStringList(),
              (QStringList{QStringLiteral("SetMemAPI"), QStringLiteral("SetPrivateData")}));
    EXPECT_EQ(open[0].holder->geometry(), QRect(30, 40, 300, 200));
}

// Restoring (a file opened, the start) gives the workspace the saved windows once: each record
// takes an open window of its kind that no earlier record took, or opens one, and the windows no
// record took are closed, each asked; one that refuses stays.
TEST_F(HostWindows, ARestoreGivesTheWorkspaceTheSavedWindowsOnce) {
    const auto record = [](int index, int state) {
        WindowRecord r;
        r.classGuid = NSHostIds::toBytes(stubClass());
        r.index = index;
        r.privateData = state;
        return r;
    };
    const auto states = [&](int index) {
        QList<int> found;
        for (const CWindowManager::OpenWindow& w : m_host->windows()->openWindows())
            if (w.index == index)
                found.append(w.widget->property("state").toInt());
        std::sort(found.begin(), found.end());
        return found;
    };
    const QPointer<QWidget> a = open(3);
    const QPointer<QWidget> b = open(3);
    ASSERT_NE(open(1), nullptr);
    ASSERT_EQ(openCount(), 3);

    // Twice the same saved list: the same two windows of kind 3, nothing more.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        m_host->windows()->restoreState({record(3, 5), record(3, 6)});
        QCoreApplication::processEvents();
        EXPECT_EQ(openCount(), 2);
        EXPECT_TRUE(a && b);
        EXPECT_EQ(states(3), QList<int>({5, 6}));
    }
    EXPECT_TRUE(states(1).isEmpty());

    // A window that will not close stays; the others go.
    const QPointer<QWidget> kept = open(1);
    kept->setProperty("allowClose", false);
    m_host->windows()->restoreState({record(3, 7)});
    QCoreApplication::processEvents();
    EXPECT_EQ(states(3), QList<int>({7}));
    EXPECT_EQ(states(1), QList<int>({0}));
    EXPECT_TRUE(kept);
    EXPECT_EQ(kept->property("calls").toStringList().count(QStringLiteral("X_READY_FOR_CLOSE")), 1);
    kept->setProperty("allowClose", true);

    // Two records of a kind shown one at a time open it once.
    m_host->windows()->restoreState({record(1, 8), record(1, 9)});
    QCoreApplication::processEvents();
    EXPECT_EQ(openCount(), 1);
    EXPECT_EQ(states(1), QList<int>({9}));
}

// Records held back wait for restoreHeld and are saved meanwhile; a later restore replaces them.
TEST_F(HostWindows, HeldRecordsWaitAndAreSavedMeanwhile) {
    WindowRecord one;
    one.classGuid = NSHostIds::toBytes(stubClass());
    one.index = 1;
    one.privateData = 4;
    WindowRecord three = one;
    three.index = 3;
    m_host->windows()->restoreState({one, three}, {stubClass()});
    EXPECT_EQ(openCount(), 0);
    EXPECT_TRUE(m_host->windows()->holdsWindows());
    QList<int> saved;
    for (const WindowRecord& r : m_host->windows()->captureState())
        saved.append(r.index);
    EXPECT_EQ(saved, QList<int>({1, 3}));

    m_host->windows()->restoreHeld();
    EXPECT_FALSE(m_host->windows()->holdsWindows());
    ASSERT_EQ(openCount(), 2);
    for (const CWindowManager::OpenWindow& w : m_host->windows()->openWindows())
        EXPECT_EQ(w.widget->property("state").toInt(), 4);

    m_host->windows()->restoreState({three}, {stubClass()});
    m_host->windows()->restoreState({one});
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_host->windows()->holdsWindows());
    ASSERT_EQ(openCount(), 1);
    EXPECT_EQ(m_host->windows()->openWindows()[0].index, 1);
}

TEST_F(HostWindows, SavedWindowsOfUnknownAddOnsAreLeftOut) {
    WindowRecord unknown;
    unknown.classGuid = NSHostIds::toBytes(QUuid::createUuid());
    unknown.index = 1;
    WindowRecord dialog;
    dialog.classGuid = NSHostIds::toBytes(stubClass());
    dialog.index = 2;
    m_host->windows()->restoreState({unknown, dialog});
    EXPECT_EQ(openCount(), 0);
}

TEST_F(HostWindows, EditorFileCarriesTheWorkspace) {
    open(1)->setProperty("state", 11);
    QByteArray file;
    {
        QBuffer buffer(&file);
        buffer.open(QIODevice::WriteOnly);
        QDataStream out(&buffer);
        EXPECT_EQ(m_host->services()->SaveState(&out), 0);
    }
    m_host->windows()->closeAll();
    ASSERT_EQ(openCount(), 0);

    QDataStream in(file);
    EXPECT_EQ(m_host->services()->LoadState(&in), 0);
    EXPECT_TRUE(in.atEnd());
    // The windows open once the reader's work is done.
    EXPECT_EQ(openCount(), 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(openCount(), 1);
    EXPECT_EQ(m_host->windows()->openWindows()[0].widget->property("state").toInt(), 11);

    QByteArray shortened = file;
    shortened.chop(1);
    QDataStream cut(shortened);
    EXPECT_EQ(m_host->services()->LoadState(&cut), 0x80000008L);
    QByteArray damaged = file;
    damaged.replace(4, 4, "XXXX");
    QDataStream bad(damaged);
    EXPECT_EQ(m_host->services()->LoadState(&bad), 0x80000008L);
    QByteArray huge;
    QDataStream(&huge, QIODevice::WriteOnly) << quint32(0xFFFFFFF0);
    QDataStream tooLong(huge);
    EXPECT_EQ(m_host->services()->LoadState(&tooLong), 0x80000008L);
    QCoreApplication::processEvents();
    EXPECT_EQ(openCount(), 1);
}

// The workspace's visible area, in its windows' coordinates.
QRect visibleWorkspace(CEditorHost& host) {
    return host.mainWindow()->workspace()->viewport()->rect();
}

// A frame saved in a larger workspace opens inside this one: moved in, and shrunk only where it
// cannot fit, whether the workspace is shown already (an editor file opened) or not yet (the start).
TEST_F(HostWindows, RestoredFramesOpenInsideTheWorkspace) {
    m_host->mainWindow()->resize(640, 480);
    m_host->mainWindow()->show();
    const QRect area = visibleWorkspace(*m_host);
    ASSERT_GT(area.height(), 300);
    ASSERT_GT(area.width(), 400);
    const struct {
        const char* name;
        QRect saved;
        QRect opened;
    } cases[] = {
        {"inside", QRect(30, 40, 300, 200), QRect(30, 40, 300, 200)},
        {"below the workspace", QRect(40, area.height() + 100, 300, 200),
         QRect(40, area.height() - 200, 300, 200)},
        {"partly right of it", QRect(area.width() - 100, 10, 300, 200),
         QRect(area.width() - 300, 10, 300, 200)},
        {"above and left of it", QRect(-50, -30, 300, 200), QRect(0, 0, 300, 200)},
        // The Output Insert Patch as it was saved in a taller workspace.
        {"taller than it", QRect(20, 710, 300, 549), QRect(20, 0, 300, area.height())},
        {"wider and taller", QRect(0, 0, 2000, 1500), area},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WindowRecord record;
        record.classGuid = NSHostIds::toBytes(stubClass());
        record.index = 1;
        record.geometry = c.saved;
        m_host->windows()->restoreState({record});
        const QList<CWindowManager::OpenWindow> open = m_host->windows()->openWindows();
        ASSERT_EQ(open.size(), 1);
        ASSERT_TRUE(open[0].holder);
        EXPECT_EQ(open[0].holder->geometry(), c.opened);
    }

    // The start: the frame saved with a larger main window, restored before the workspace shows.
    m_host->mainWindow()->resize(1000, 1300);
    m_host->windows()->openWindows()[0].holder->setGeometry(20, 710, 300, 549);
    restart([](QSettings& settings) { settings.remove(QLatin1String(CHostMainWindow::kGeometryKey)); });
    m_host->mainWindow()->resize(640, 480);
    m_host->mainWindow()->show();
    const QList<CWindowManager::OpenWindow> open = m_host->windows()->openWindows();
    ASSERT_EQ(open.size(), 1);
    ASSERT_TRUE(waitUntil([&] { return visibleWorkspace(*m_host).contains(open[0].holder->geometry()); }));
    EXPECT_EQ(open[0].holder->geometry(), QRect(20, 0, 300, visibleWorkspace(*m_host).height()));
}

// New windows open inside a workspace too small for them, each shrunk to it.
TEST_F(HostWindows, NewWindowsOpenInsideASmallWorkspace) {
    m_host->mainWindow()->resize(520, 200);
    m_host->mainWindow()->show();
    const QRect area = visibleWorkspace(*m_host);
    for (int index : {1, 3, 3, 3}) {
        SCOPED_TRACE(index);
        open(index);
        for (const CWindowManager::OpenWindow& w : m_host->windows()->openWindows()) {
            ASSERT_TRUE(w.holder);
            EXPECT_TRUE(area.contains(w.holder->geometry()))
                << w.holder->geometry().x() << "," << w.holder->geometry().y() << " " << w.holder->width()
                << "x" << w.holder->height();
        }
    }
}

// The main window's frame is the host's own: kept in its settings at the end and taken back at the
// next start, fitted to a screen smaller than it was saved on; the first start fits the screen.
TEST_F(HostWindows, TheMainWindowKeepsItsFrameAcrossARestart) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // A new user: the first size where the screen allows it, frame and all.
    CHostMainWindow* main = m_host->mainWindow();
    EXPECT_TRUE(screen.contains(main->frameGeometry()));
    EXPECT_EQ(main->size(),
              QSize(1280, 1000).boundedTo(screen.size() - (main->frameGeometry().size() - main->size())));

    const auto restartFrom = [this](const QRect& frame) {
        m_host->mainWindow()->show();
        m_host->mainWindow()->setGeometry(frame);
        restart([](QSettings& settings) {
            // In the host's settings, beside the workspace.
            EXPECT_FALSE(
                settings.value(QLatin1String(CHostMainWindow::kGeometryKey)).toByteArray().isEmpty());
        });
        m_host->mainWindow()->show();
    };
    const QRect inside(screen.x() + 40, screen.y() + 30, screen.width() / 2, screen.height() / 2);
    restartFrom(inside);
    EXPECT_EQ(m_host->mainWindow()->geometry(), inside);

    restartFrom(QRect(screen.topLeft(), screen.size() * 2));
    EXPECT_TRUE(screen.contains(m_host->mainWindow()->frameGeometry()));
}

// A window manager's frame round the main window, reported once the window shows.
void reportFrameOnceShown(CHostMainWindow* main, const QMargins& frame) {
    main->setFrameReport([main, frame] {
        const QWindow* shown = main->windowHandle();
        return shown && shown->isExposed() ? frame : QMargins();
    });
}

// The main window's frame through the start (restoreFrame, then show) where the window manager
// frames the window only once it shows, as under X11: until then the window system reports no
// frame. The first start, and a frame saved with its title bar above the screen, come up with
// the whole frame on the screen, its title bar included; a restart keeps the frame.
TEST(HostMainWindowFrame, TheTitleBarStaysOnTheScreenWhenTheFrameComesOnlyOnceShown) {
    const QMargins frame(4, 24, 4, 4);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    AddOnFolder folder;
    // One session of the editor: its main window's geometry once framed; meanwhile acts in it.
    const auto session = [&](const std::function<void(CHostMainWindow&)>& meanwhile = {}) {
        CEditorHost host(folder.options());
        CHostMainWindow* main = host.mainWindow();
        reportFrameOnceShown(main, frame);
        host.start();
        main->show();
        EXPECT_TRUE(waitUntil([&] { return screen.contains(main->geometry().marginsAdded(frame)); }))
            << testing::PrintToString(main->geometry());
        const QRect framed = main->geometry();
        if (meanwhile)
            meanwhile(*main);
        EXPECT_TRUE(main->close());
        EXPECT_TRUE(host.shutdown());
        return framed;
    };

    // A new user: the first size, the frame's part of it taken from the screen.
    const QRect first = session([&](CHostMainWindow& main) {
        // Moved by the user with its title bar above the screen, and so saved.
        main.setGeometry(screen.left() + 40, screen.top(), 400, 300);
    });
    EXPECT_EQ(first.size(), QSize(1280, 1000).boundedTo(screen.size().shrunkBy(frame)));
    const QRect fitted(screen.left() + 40, screen.top() + frame.top(), 400, 300);
    EXPECT_EQ(session(), fitted);
    EXPECT_EQ(session(), fitted);
}

// The first column of a status bar's picture where its text leaves ink (darker than the bar),
// in the picture's device pixels; only its left half, where the texts begin.
int firstInkColumn(QStatusBar* bar, qreal ratio) {
    const QImage image = picture(bar, ratio).toImage();
    for (int x = 0; x < image.width() / 2; ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 100)
                return x;
    return -1;
}

// A message gives way to the standing hint with the same words: they stand in the same place. The
// hint reads whole on a wide main window and on the narrowest a small screen at scale 2 leaves,
// beside the console's indicator.
TEST(HostMainWindowStatus, TheHintStandsWhereTheMessageStoodAndReadsWhole) {
    const QString text = QStringLiteral("Choose the console's MIDI ports with File > MIDI Ports...");
    for (const int width : {1000, 1024 / 2 - 8}) {
        SCOPED_TRACE(width);
        CHostMainWindow main;
        main.addIndicator(new COnlineIndicator);
        main.resize(width, 300);
        main.show();
        ASSERT_TRUE(waitUntil([&] { return main.windowHandle() && main.windowHandle()->isExposed(); }));
        main.setStandingHint(text);
        main.showMessage(text);
        QCoreApplication::processEvents();
        const int messageAt[] = {firstInkColumn(main.statusBar(), 1), firstInkColumn(main.statusBar(), 2)};
        main.statusBar()->clearMessage();
        QCoreApplication::processEvents();
        auto* hint = main.statusBar()->findChild<QLabel*>(QStringLiteral("standingHint"));
        ASSERT_NE(hint, nullptr);
        ASSERT_TRUE(hint->isVisible());
        EXPECT_EQ(firstInkColumn(main.statusBar(), 1), messageAt[0]);
        EXPECT_EQ(firstInkColumn(main.statusBar(), 2), messageAt[1]);
        const QRect room = hint->contentsRect();
        const QRect needed = hint->fontMetrics().boundingRect(room, Qt::TextWordWrap, text);
        EXPECT_LE(needed.width(), room.width());
        EXPECT_LE(needed.height(), room.height());
        savePictures(&main, QStringLiteral("host_status_hint_%1").arg(width));
    }
}

// A window manager that ignores the first resize the editor asks once the window is framed: it
// puts the window back at the size it had, its frame's bottom below the screen. The editor looks
// at what the window holds and asks again.
class IgnoresFirstResize : public QObject {
public:
    explicit IgnoresFirstResize(QWindow* window) : m_window(window) { window->installEventFilter(this); }
    // The window is back at its earlier size.
    bool ignored = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (ignored || event->type() != QEvent::Resize || !m_window->isExposed())
            return false;
        const auto* resize = static_cast<QResizeEvent*>(event);
        if (m_kept.isValid()) {
            ignored = resize->size() == m_kept;
        } else if (resize->oldSize().isValid() && resize->size().height() < resize->oldSize().height()) {
            m_kept = resize->oldSize();
            QTimer::singleShot(0, m_window, [window = m_window, kept = m_kept] { window->resize(kept); });
        }
        return false;
    }

private:
    QWindow* m_window;
    QSize m_kept;
};

TEST(HostMainWindowFrame, AResizeTheWindowManagerIgnoresIsAskedAgain) {
    const QMargins frame(4, 24, 4, 4);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    AddOnFolder folder;
    CEditorHost host(folder.options());
    CHostMainWindow* main = host.mainWindow();
    reportFrameOnceShown(main, frame);
    host.start();
    ASSERT_NE(main->windowHandle(), nullptr);
    IgnoresFirstResize windowManager(main->windowHandle());
    main->show();
    EXPECT_TRUE(waitUntil([&] { return windowManager.ignored; }));
    EXPECT_TRUE(waitUntil([&] { return screen.contains(main->geometry().marginsAdded(frame)); }))
        << testing::PrintToString(main->geometry());
    EXPECT_EQ(main->size(), QSize(1280, 1000).boundedTo(screen.size().shrunkBy(frame)));
    EXPECT_TRUE(main->close());
    EXPECT_TRUE(host.shutdown());
}

// A host over the stub add-ons named, as the user starts it, without the console library.
class HostAddOnWindows : public testing::Test {
protected:
    void start(const QStringList& stubs) {
        for (const QString& stub : stubs)
            m_paths[stub] = m_folder.addStub(stub);
        m_host = std::make_unique<CEditorHost>(m_folder.options());
        m_host->start();
    }
    // IClientServices::OpenEditor as the add-ons call it.
    QWidget* openEditor(int behaviour, int index, int activate, long* result = nullptr) {
        const CFUUIDBytes guid = NSHostIds::toBytes(stubClass(behaviour));
        QWidget* window = nullptr;
        const long code = m_host->services()->OpenEditor(&guid, index, &window, 0, activate);
        if (result)
            *result = code;
        return window;
    }
    QMdiArea* workspace() const { return m_host->mainWindow()->workspace(); }
    QMdiSubWindow* frameOf(const QWidget* window) const {
        for (const CWindowManager::OpenWindow& w : m_host->windows()->openWindows())
            if (w.widget == window)
                return w.holder;
        return nullptr;
    }
    QStringList calls(const QString& stub) const {
        return stubCalls(m_paths.value(stub)).split(QLatin1Char(';'));
    }

    AddOnFolder m_folder;
    QMap<QString, QString> m_paths;
    std::unique_ptr<CEditorHost> m_host;
};

// What a menu shows: entries by text, "-" for a separator.
QStringList shown(const QMenu* menu) {
    QStringList items;
    for (QAction* a : menu->actions())
        items.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    return items;
}

// A tagged entry is re-targeted after SetMemAPI whether the menu or an add-on opens it, and
// whether it is new or brought forward; an untagged one never.
TEST_F(HostAddOnWindows, ATaggedEntryIsReTargetedFromTheMenuAndByOpenEditor) {
    start({QStringLiteral("stub")});
    QMenu* menu = m_host->menus()->findMenu(QStringLiteral("Stub"));
    ASSERT_NE(menu, nullptr);
    menu->actions().first()->trigger();
    ASSERT_EQ(m_host->windows()->openWindows().size(), 1);
    QWidget* window = m_host->windows()->openWindows().first().widget;
    EXPECT_EQ(window->property("calls").toStringList(), (QStringList{"SetMemAPI", "SetWindowUnit 1"}));
    EXPECT_EQ(openEditor(0, 1, 1), window);
    EXPECT_EQ(window->property("calls").toStringList(),
              (QStringList{"SetMemAPI", "SetWindowUnit 1", "SetWindowUnit 1"}));
    // The record is asked anew at each opening.
    EXPECT_EQ(
        calls(QStringLiteral("stub")).mid(calls(QStringLiteral("stub")).indexOf("HookHostMenus 0") + 1),
        (QStringList{"GetWindowDescriptor 1", "FreeWindowDescriptor", "CreateWindow 1", "GetEditorExtensions",
                     "SetWindowUnit 1", "GetWindowDescriptor 1", "FreeWindowDescriptor", "SetWindowUnit 1"}));

    QWidget* hidden = openEditor(0, 3, 1);
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->property("calls").toStringList(), QStringList{"SetMemAPI"});
}

// The rack add-on's layout: its "Effect Editor" entry, a separator (rack 1's flag), racks 1-8 at
// positions 2 to 9; the menus of the other add-ons keep their looks.
TEST_F(HostAddOnWindows, TheSeparatorFlagPutsTheRacksAtPositionsTwoToNine) {
    start({QStringLiteral("rack"), QStringLiteral("stub")});
    QMenu* effects = nullptr;
    ASSERT_EQ(m_host->services()->FindMenu(QStringLiteral("Effect Editor"), &effects), 0);
    EXPECT_EQ(shown(effects), (QStringList{"Effect Editor", "-", "1", "2", "3", "4", "5", "6", "7", "8"}));
    effects->adjustSize();
    savePictures(effects, QStringLiteral("host_effect_editor_menu"));
    EXPECT_EQ(shown(m_host->menus()->findMenu(QStringLiteral("Stub"))), QStringList{"Stub Window"});
    EXPECT_EQ(shown(m_host->menus()->findMenu(QStringLiteral("&File"))),
              (QStringList{"Stub Dialog...", "-", "Synchronisation...", "-", "&Quit"}));
}

// An untitled window loads without a word, is listed nowhere, and opens by class GUID framed
// with the add-on's file name (it has no caption of its own).
TEST_F(HostAddOnWindows, AnUntitledWindowOpensByClassOnly) {
    start({QStringLiteral("untitled")});
    EXPECT_TRUE(m_host->loader()->messages().isEmpty())
        << m_host->loader()->messages().join(' ').toStdString();
    EXPECT_EQ(m_host->mainWindow()->skippedIndicator(), nullptr);
    EXPECT_EQ(m_host->menus()->findMenu(QStringLiteral("Other Windows")), nullptr);
    EXPECT_EQ(m_host->menus()->findMenu(QStringLiteral("&Windows")), nullptr);
    QWidget* window = openEditor(6, 7, 1);
    ASSERT_NE(window, nullptr);
    QMdiSubWindow* frame = frameOf(window);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisibleTo(m_host->mainWindow()));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("libzel7a_untitled_addon.so"));
    EXPECT_EQ(calls(QStringLiteral("untitled")).filter("CreateWindow"), QStringList{"CreateWindow 7"});
}

// A window that closes or deletes itself takes its frame along.
TEST_F(HostAddOnWindows, AWindowThatEndsItselfLeavesNoFrame) {
    start({QStringLiteral("stub")});
    const QPointer<QWidget> closing = openEditor(0, 3, 1);
    const QPointer<QWidget> deleting = openEditor(0, 3, 1);
    const QPointer<QWidget> staying = openEditor(0, 1, 1);
    ASSERT_TRUE(closing && deleting && staying);
    ASSERT_EQ(workspace()->subWindowList().size(), 3);
    closing->close();
    deleting->deleteLater();
    // One pass of the event loop, deferred deletions included.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closing.isNull());
    EXPECT_TRUE(deleting.isNull());
    QList<QMdiSubWindow*> shownFrames;
    for (QMdiSubWindow* frame : workspace()->subWindowList())
        if (!frame->isHidden())
            shownFrames.append(frame);
    ASSERT_EQ(shownFrames.size(), 1);
    EXPECT_EQ(shownFrames.first()->widget(), staying.data());
    EXPECT_TRUE(waitUntil([&] { return workspace()->subWindowList().size() == 1; }));
    EXPECT_EQ(m_host->windows()->openWindows().size(), 1);
}

// Every window, also those closed and waiting for deletion, goes before the add-ons hear
// HookHostMenus(1): their destructors still reach their add-on.
TEST_F(HostAddOnWindows, EveryWindowIsDeletedBeforeTheAddOnsEnd) {
    start({QStringLiteral("stub")});
    ASSERT_NE(openEditor(0, 1, 1), nullptr);
    ASSERT_NE(openEditor(0, 3, 1), nullptr);
    ASSERT_NE(openEditor(0, 3, 0), nullptr);
    ASSERT_TRUE(m_host->shutdown());
    const QStringList log = calls(QStringLiteral("stub"));
    const auto end = log.indexOf(QStringLiteral("HookHostMenus 1"));
    ASSERT_GE(end, 0);
    EXPECT_EQ(log.mid(0, end).filter(QStringLiteral("window gone")).size(), 3) << log.join(' ').toStdString();
    EXPECT_TRUE(log.mid(end).filter(QStringLiteral("window gone")).isEmpty());
    EXPECT_EQ(log.last(), QStringLiteral("destroyed"));
}

// The container embeds its page when it shows; at the end the page is asked first, and its
// refusal keeps both.
TEST_F(HostAddOnWindows, EmbeddedWindowsAreAskedBeforeTheirContainer) {
    start({QStringLiteral("container")});
    m_host->mainWindow()->show();
    QMenu* menu = m_host->menus()->findMenu(QStringLiteral("Stub"));
    ASSERT_NE(menu, nullptr);
    menu->actions().first()->trigger();
    QPointer<QWidget> container;
    QPointer<QWidget> page;
    for (const CWindowManager::OpenWindow& w : m_host->windows()->openWindows()) {
        if (w.holder)
            container = w.widget;
        else if (w.widget->parentWidget())
            page = w.widget;
    }
    ASSERT_TRUE(container && page);
    ASSERT_EQ(page->parentWidget(), container.data());
    const auto asked = [](const QWidget* w) {
        return w->property("calls").toStringList().count(QStringLiteral("X_READY_FOR_CLOSE"));
    };

    page->setProperty("allowClose", false);
    EXPECT_FALSE(m_host->mainWindow()->close());
    EXPECT_EQ(asked(page), 1);
    EXPECT_EQ(asked(container), 0);
    ASSERT_TRUE(container && page);
    EXPECT_TRUE(frameOf(container)->isVisible());
    EXPECT_TRUE(page->isVisible());

    // Each is asked by the quit's questions, again as every window is asked before any closes,
    // and once more as it closes.
    page->setProperty("allowClose", true);
    EXPECT_TRUE(m_host->mainWindow()->close());
    ASSERT_TRUE(container && page);
    EXPECT_EQ(asked(page), 4);
    EXPECT_EQ(asked(container), 3);
    EXPECT_TRUE(m_host->windows()->openWindows().isEmpty());
    EXPECT_TRUE(m_host->shutdown());
}

// A restored window that opens windows while it shows and takes its state: its geometry goes to
// its own frame (the host's list moves under it meanwhile).
TEST_F(HostAddOnWindows, ARestoredWindowOpeningWindowsKeepsItsGeometry) {
    start({QStringLiteral("container")});
    m_host->mainWindow()->show();
    // Opened without activation first, so that the restore brings it forward.
    const QPointer<QWidget> container = openEditor(7, 1, 0);
    ASSERT_TRUE(container);
    ASSERT_EQ(frameOf(container), nullptr);
    WindowRecord record;
    record.classGuid = NSHostIds::toBytes(stubClass(7));
    record.index = 1;
    record.geometry = QRect(30, 40, 340, 260);
    record.privateData = 5;
    m_host->windows()->restoreState({record});
    ASSERT_TRUE(container);
    QMdiSubWindow* frame = frameOf(container);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->widget(), container.data());
    EXPECT_EQ(frame->geometry(), record.geometry);
    EXPECT_EQ(container->property("state").toInt(), 5);
    // Only the container has a frame; its page and the windows it opened have none.
    EXPECT_EQ(workspace()->subWindowList().size(), 1);
    EXPECT_GT(m_host->windows()->openWindows().size(), 20);
}

// The skipped add-ons stay in view in a permanent indicator that later messages leave alone.
TEST_F(HostAddOnWindows, SkippedAddOnsKeepAnIndicator) {
    start({QStringLiteral("baddesc"), QStringLiteral("stub")});
    m_host->mainWindow()->resize(900, 300);
    m_host->mainWindow()->show();
    QLabel* indicator = m_host->mainWindow()->skippedIndicator();
    ASSERT_NE(indicator, nullptr);
    for (int i = 0; i < 3; ++i)
        m_host->mainWindow()->showMessage(QStringLiteral("later message %1").arg(i));
    savePictures(m_host->mainWindow(), QStringLiteral("host_skipped_addons"));
    EXPECT_EQ(indicator, m_host->mainWindow()->skippedIndicator());
    EXPECT_FALSE(indicator->isHidden());
    EXPECT_EQ(indicator->parentWidget(), m_host->mainWindow()->statusBar());
    EXPECT_EQ(indicator->text(), QStringLiteral("1 add-on skipped"));
    EXPECT_TRUE(indicator->toolTip().startsWith(
        QLatin1String("libzel7a_baddesc_addon.so skipped: window 2 has a bad descriptor")))
        << indicator->toolTip().toStdString();
    const QWidgetList tops = QApplication::topLevelWidgets();
    EXPECT_TRUE(
        std::none_of(tops.begin(), tops.end(), [](QWidget* w) { return w->inherits("QMessageBox"); }));
}

TEST_F(HostAddOnWindows, NoIndicatorWithoutSkippedAddOns) {
    start({QStringLiteral("stub")});
    EXPECT_EQ(m_host->mainWindow()->skippedIndicator(), nullptr);
    EXPECT_EQ(m_host->mainWindow()->statusBar()->findChild<QLabel*>(QStringLiteral("skippedAddOns")),
              nullptr);
}

} // namespace

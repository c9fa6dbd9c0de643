// Editor windows are made on the screen of the editor's main window, from
// their first control on. The binary runs on two screens side by side
// (two_screens.json), the main window on the right one; a window made
// without a screen of its own would find the left one under itself.
#include "ConsoleHostSupport.h"

#include "host/WindowManager.h"

#include <QMdiSubWindow>
#include <QScreen>

namespace {

using namespace console_host;

// The screen every widget without a parent stood on as it built its
// controls: when the last child was made in it before anything held it (a
// scroll area's own parts come before the form can choose a screen), with
// its class.
class ScreenWhileBuilt : public QObject {
public:
    struct Placed {
        QString screen;
        QString className;
    };
    QHash<const QWidget*, Placed> placed;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && !widget->parentWidget())
                placed.insert(widget, {widget->screen()->name(),
                                       QString::fromLatin1(widget->metaObject()->className())});
        }
        return false;
    }
};

class WindowScreen : public ConsoleHostFixture {};

TEST_F(WindowScreen, EveryWindowIsMadeOnTheScreenOfTheEditorsMainWindow) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2) << "run with QT_QPA_PLATFORM=offscreen:configfile=two_screens.json";
    QScreen* right = screens.at(1);

    const std::unique_ptr<CEditorHost> editor = makeHost(false, QStringLiteral(ZEL7A_ADDON_DIR));
    CEditorHost& host = *editor;
    host.mainWindow()->setGeometry(right->geometry().adjusted(40, 40, -40, -40));
    host.mainWindow()->show();
    ASSERT_TRUE(waitUntil([&] { return host.mainWindow()->windowHandle()->isExposed(); }));
    ASSERT_EQ(host.mainWindow()->screen(), right);

    const QList<MenuEntry> entries = windowsMenuEntries(host);
    EXPECT_GE(entries.size(), 20);

    ScreenWhileBuilt built;
    qApp->installEventFilter(&built);
    for (const MenuEntry& entry : entries) {
        SCOPED_TRACE(entry.path.toStdString());
        QList<QWidget*> before;
        for (const CWindowManager::OpenWindow& w : host.windows()->openWindows())
            before << w.widget.data();
        built.placed.clear();
        entry.action->trigger();
        QList<QWidget*> opened;
        for (const CWindowManager::OpenWindow& w : host.windows()->openWindows())
            if (w.widget && !before.contains(w.widget.data()))
                opened << w.widget.data();
        ASSERT_FALSE(opened.isEmpty());
        for (QWidget* window : opened) {
            // A window made with a parent (a dialog) stands on the parent's screen.
            const QString madeOn = built.placed.value(window, {window->screen()->name(), QString()}).screen;
            EXPECT_EQ(madeOn, right->name()) << window->metaObject()->className();
        }
        // Whatever else was built without a parent meanwhile (a row of strips).
        for (const ScreenWhileBuilt::Placed& p : std::as_const(built.placed))
            EXPECT_EQ(p.screen, right->name()) << p.className.toStdString();
        for (QWidget* window : opened)
            EXPECT_TRUE(host.windows()->closeWindow(window));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    qApp->removeEventFilter(&built);
    EXPECT_TRUE(host.shutdown());
}

} // namespace

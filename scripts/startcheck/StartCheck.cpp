// Loaded into the editor by "-plugin zel7a-startcheck": waits until a main
// window is shown on the screen, says so on the standard output and ends the
// editor the ordinary way (its event loop returns 0, so it shuts down as
// after File > Quit). When none comes up in time, it lists the windows that
// are shown and ends the process with 3.
#include <QApplication>
#include <QElapsedTimer>
#include <QGenericPlugin>
#include <QMainWindow>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

namespace {

// chosen: far beyond a start on a loaded machine; reached only when the
// window never comes.
constexpr qint64 kPatienceMs = 180000;

bool isUp(const QWidget* w) {
    return qobject_cast<const QMainWindow*>(w) && w->isVisible() && w->windowHandle() &&
           w->windowHandle()->isExposed();
}

class StartCheck : public QObject {
public:
    StartCheck() {
        m_clock.start();
        connect(&m_poll, &QTimer::timeout, this, &StartCheck::look);
        m_poll.start(50);
    }

private:
    void look() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (isUp(w)) {
                m_poll.stop();
                std::printf("zel7a start check: main window \"%s\" is up\n", qPrintable(w->windowTitle()));
                std::fflush(stdout);
                QCoreApplication::exit(0);
                return;
            }
        }
        if (m_clock.elapsed() < kPatienceMs)
            return;
        std::printf("zel7a start check: no main window came up; shown:\n");
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                std::printf("  %s \"%s\"\n", w->metaObject()->className(), qPrintable(w->windowTitle()));
        std::fflush(stdout);
        std::_Exit(3);
    }

    QTimer m_poll;
    QElapsedTimer m_clock;
};

class StartCheckPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "startcheck.json")
public:
    QObject* create(const QString& key, const QString&) override {
        return key == QLatin1String("zel7a-startcheck") ? new StartCheck : nullptr;
    }
};

} // namespace

#include "StartCheck.moc"

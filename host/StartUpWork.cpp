#include "host/StartUpWork.h"

#include "platform/utilities/NS_Utilities.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace NSStartUpWork {

namespace {

void start() {
    // The add-ons' pictures, decoded on a worker thread.
    NS_Utilities::prefetchImageCollections();
}

// Waits for the window's first exposure, which paints it, then starts the
// work on the next turn of the event loop.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWindow* window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, watched, start);
            deleteLater();
        }
        return false;
    }
};

} // namespace

void afterFirstPaint(QWidget& window) {
    QWindow* handle = window.windowHandle();
    if (handle && !handle->isExposed())
        new FirstPaint(handle);
    else
        QTimer::singleShot(0, &window, start);
}

} // namespace NSStartUpWork

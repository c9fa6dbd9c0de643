// Every picture of a window the screen is given while the event loop runs,
// to tell whether a window changing (a view moving to another channel, a
// window's strips taking other channels) ever shows a mixed frame: one that
// is neither the window before the change nor the window settled after it.
#pragma once

#include "widgets/controls/ControlsCommon.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <functional>
#include <utility>

namespace test_support {

// The part of the screen window covers, as the screen shows it.
inline QImage screenPicture(QWidget* window) {
    QWidget* top = window->window();
    const QPoint at = window->mapTo(top, QPoint(0, 0));
    return top->screen()
        ->grabWindow(top->winId(), at.x(), at.y(), window->width(), window->height())
        .toImage();
}

// The screen shows what the main window's backing store holds, and that is
// whole between its updates only: the picture is taken after each update of
// the main window, and after each paint made outside one (a widget that
// repaints itself at once paints and flushes the dirty window there) at the
// next event, once that paint is over. The same picture twice in a row is kept
// once; the caller takes the picture before and the one settled.
class ShownFrames : public QObject {
public:
    // shown: the picture of the window as the screen shows it, by default
    // its part of the screen.
    explicit ShownFrames(QWidget* window, std::function<QImage()> shown = {})
        : m_window(window), m_shown(std::move(shown)) {
        if (!m_shown)
            m_shown = [window] { return screenPicture(window); };
        qApp->installEventFilter(this);
    }
    ~ShownFrames() override { qApp->removeEventFilter(this); }
    void take() {
        const QImage now = m_shown();
        if (frames.isEmpty() || frames.last() != now)
            frames << now;
    }
    // The frames between the first and the last one that are unlike both.
    QList<qsizetype> mixed() const {
        QList<qsizetype> out;
        for (qsizetype i = 1; i + 1 < frames.size(); ++i)
            if (frames[i] != frames.first() && frames[i] != frames.last())
                out << i;
        return out;
    }
    QList<QImage> frames;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        QWidget* top = m_window->window();
        if (event->type() == QEvent::Paint) {
            if (!m_updating && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == top)
                m_paintedAlone = true;
            return false;
        }
        if (std::exchange(m_paintedAlone, false))
            take();
        if (event->type() == QEvent::UpdateRequest && watched == top && !m_updating) {
            m_updating = true;
            const bool handled = watched->event(event);
            m_updating = false;
            take();
            return handled;
        }
        return false;
    }

private:
    QWidget* m_window;
    std::function<QImage()> m_shown;
    bool m_updating = false;
    bool m_paintedAlone = false;
};

// While it lives, nothing repeats on its own in a window: no meter falls, no
// key blinks, no time code or title is asked for.
struct NothingRepeats {
    NothingRepeats() {
        TimingPolicy still = NSControls::timing();
        for (int* repeats : {&still.blinkIntervalMs, &still.meterUpdateMs, &still.meterRequestMs,
                             &still.timeCodeRequestMs, &still.documentTitlePollMs})
            *repeats = 24 * 3600 * 1000;
        NSControls::setTiming(still);
    }
    ~NothingRepeats() { NSControls::setTiming(TimingPolicy()); }
    NothingRepeats(const NothingRepeats&) = delete;
    NothingRepeats& operator=(const NothingRepeats&) = delete;
};

} // namespace test_support

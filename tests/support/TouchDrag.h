// Touches as a touch screen sends them, for tests of panning.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QPoint>
#include <QPointingDevice>
#include <QTest>
#include <QWidget>

namespace touch_test {

// Two fingers laid on over at (its coordinates) and moved together by by.
inline void twoFingerDrag(QWidget* over, QPoint at, QPoint by) {
    static QPointingDevice* const screen = QTest::createTouchDevice();
    const QPoint other = at + QPoint(24, 0);
    QTest::touchEvent(over, screen).press(0, at).press(1, other);
    constexpr int kSteps = 4;
    for (int step = 1; step <= kSteps; ++step)
        QTest::touchEvent(over, screen).move(0, at + by * step / kSteps).move(1, other + by * step / kSteps);
    QTest::touchEvent(over, screen).release(0, at + by).release(1, other + by);
    QCoreApplication::processEvents();
}

// A widget that keeps every touch it is given, as a touch-aware control does.
class TouchTaker : public QWidget {
public:
    explicit TouchTaker(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_AcceptTouchEvents); }
    int touches = 0;

protected:
    bool event(QEvent* event) override {
        switch (event->type()) {
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            ++touches;
            event->accept();
            return true;
        default:
            return QWidget::event(event);
        }
    }
};

} // namespace touch_test

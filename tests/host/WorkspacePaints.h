// What the widgets of the workspace paint, and the workspace as the main
// window's picture holds it: for tests of what a close or an activation
// repaints.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QImage>
#include <QMdiSubWindow>
#include <QPaintEvent>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QWidget>

namespace workspace_paints {

// Every region a widget was asked to paint, while it lives.
class PaintLog : public QObject {
public:
    PaintLog() { qApp->installEventFilter(this); }
    ~PaintLog() override { qApp->removeEventFilter(this); }
    QRegion of(const QWidget* widget) const { return m_painted.value(widget); }
    // What widget and the widgets in it painted, in its own coordinates.
    QRegion within(const QWidget* widget) const {
        QRegion all = of(widget);
        for (const QWidget* child : widget->findChildren<QWidget*>())
            all += of(child).translated(child->mapTo(widget, QPoint(0, 0)));
        return all;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            m_painted[watched] += static_cast<QPaintEvent*>(event)->region();
        return false;
    }

private:
    QHash<const QObject*, QRegion> m_painted;
};

// Delivers what a close posted: the deletions, then the repaint.
inline void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents();
}

// The workspace (its viewport) as the main window's picture holds it.
inline QImage shown(QWidget* main, QWidget* workspace) {
    const QPoint at = workspace->mapTo(main, QPoint(0, 0));
    return main->screen()
        ->grabWindow(main->winId(), at.x(), at.y(), workspace->width(), workspace->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The workspace as it shows once every widget in it painted again.
inline QImage paintedWhole(QWidget* main, QWidget* workspace) {
    workspace->update();
    for (QWidget* w : workspace->findChildren<QWidget*>())
        w->update();
    settle();
    return shown(main, workspace);
}

// A frame's shape in the workspace: its rectangle, or its mask where the style rounds its corners.
inline QRegion shape(const QWidget* frame) {
    return (frame->mask().isEmpty() ? QRegion(frame->rect()) : frame->mask()).translated(frame->pos());
}

// What of a frame the widgets above it overlap, opaque or not, in the frame's coordinates.
inline QRegion overlapped(const QWidget* frame) {
    QRegion over;
    const QObjectList& siblings = frame->parentWidget()->children();
    for (qsizetype i = siblings.indexOf(frame) + 1; i < siblings.size(); ++i) {
        const auto* above = qobject_cast<const QWidget*>(siblings.at(i));
        if (above && above->isVisible() && !above->isWindow())
            over += shape(above);
    }
    return (shape(frame) & over).translated(-frame->pos());
}

// What a frame the workspace activates after a close has to repaint: its own frame (the title bar
// takes the active look), what was hidden of it (hidden, in its coordinates), and the widget that
// takes the focus in it.
inline QRegion changedOnActivation(const QMdiSubWindow* frame, const QRegion& hidden) {
    QRegion changed = QRegion(frame->rect()) - frame->widget()->geometry() + hidden;
    if (QWidget* focus = QApplication::focusWidget(); focus && frame->isAncestorOf(focus))
        changed += QRect(focus->mapTo(frame, QPoint(0, 0)), focus->size());
    return changed;
}

} // namespace workspace_paints

#include "platform/utilities/BackgroundPixmap.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

namespace {

const char kPainterName[] = "zel7a_backgroundPixmap";

// Paints before the widget's own paintEvent: an event filter sees the paint
// event first, while the widget is already being painted.
class CBackgroundPainter : public QObject {
public:
    CBackgroundPainter(QWidget* widget, const QPixmap& pixmap) : QObject(widget), m_pixmap(pixmap) {
        setObjectName(QLatin1String(kPainterName));
        widget->installEventFilter(this);
    }

    QPixmap m_pixmap;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched == parent() && !m_pixmap.isNull()) {
            QPainter painter(static_cast<QWidget*>(watched));
            NS_Utilities::drawPixmapIn(painter, static_cast<QPaintEvent*>(event)->region(), m_pixmap);
        }
        return false;
    }
};

CBackgroundPainter* painterOf(const QWidget* widget) {
    return widget ? widget->findChild<CBackgroundPainter*>(QLatin1String(kPainterName),
                                                           Qt::FindDirectChildrenOnly)
                  : nullptr;
}

} // namespace

namespace NS_Utilities {

OwnBackgroundPixmap::~OwnBackgroundPixmap() = default;

void OwnBackgroundPixmap::paintOwnBackground(QWidget* self, const QPaintEvent* event) const {
    if (m_backgroundPixmap.isNull())
        return;
    QPainter painter(self);
    drawPixmapIn(painter, event->region(), m_backgroundPixmap);
}

void setBackgroundPixmap(QWidget* widget, const QPixmap& pixmap) {
    if (!widget)
        return;
    if (auto* own = dynamic_cast<OwnBackgroundPixmap*>(widget)) {
        own->m_backgroundPixmap = pixmap;
        widget->update();
        return;
    }
    CBackgroundPainter* painter = painterOf(widget);
    if (pixmap.isNull()) {
        delete painter;
    } else if (painter) {
        painter->m_pixmap = pixmap;
    } else {
        new CBackgroundPainter(widget, pixmap);
    }
    widget->update();
}

QPixmap backgroundPixmap(const QWidget* widget) {
    if (const auto* own = dynamic_cast<const OwnBackgroundPixmap*>(widget))
        return own->m_backgroundPixmap;
    const CBackgroundPainter* painter = painterOf(widget);
    return painter ? painter->m_pixmap : QPixmap();
}

std::optional<qreal> plainPixelRatio(const QPainter& painter) {
    const QTransform& t = painter.deviceTransform();
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1;
    if (t.type() > QTransform::TxScale || t.m11() != ratio || t.m22() != ratio || t.dx() != qRound(t.dx()) ||
        t.dy() != qRound(t.dy()))
        return std::nullopt;
    return ratio;
}

void drawPixmapIn(QPainter& painter, const QRegion& region, const QPixmap& pixmap) {
    if (region.rectCount() > 1) {
        painter.save();
        // Widgets paint with smoothing on. Where the picture lands pixel for pixel on the device, smoothing
        // changes nothing, but a painter that smooths blends even a plain copy through the general path.
        if (plainPixelRatio(painter) == pixmap.devicePixelRatio())
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        for (const QRect& part : region) {
            painter.setClipRect(part);
            painter.drawPixmap(0, 0, pixmap);
        }
        painter.restore();
        return;
    }
    // One rectangle changes only the smoothing hint, and gives it back: saving the whole painter for it
    // costs about a third of copying a strip's small picture.
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    const bool plain = smooth && plainPixelRatio(painter) == pixmap.devicePixelRatio();
    if (plain)
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawPixmap(0, 0, pixmap);
    if (plain)
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

namespace {
const char kEditorWindowMarker[] = "zel7a_editorWindow";
}

void markEditorWindow(QWidget* window) {
    if (window)
        window->setProperty(kEditorWindowMarker, true);
}

bool isEditorWindow(const QWidget* widget) {
    return widget && widget->property(kEditorWindowMarker).toBool();
}

QWidget* editorWindowAbove(const QWidget* widget) {
    for (QWidget* up = widget ? widget->parentWidget() : nullptr; up; up = up->parentWidget()) {
        if (isEditorWindow(up))
            return up;
    }
    return nullptr;
}

} // namespace NS_Utilities

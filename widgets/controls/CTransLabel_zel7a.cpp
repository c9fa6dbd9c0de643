/*
 * Paints in two passes, the parent's background pixmap first and QLabel's own drawing over it;
 * without a parent or a background only the second runs.
 */
#include "widgets/controls/CTransLabel_zel7a.h"

#include "platform/utilities/BackgroundPixmap.h"

#include <QPainter>

CTransLabel_zel7a::CTransLabel_zel7a(QWidget* parent, const char* name) : QLabel(parent) {
    if (name)
        setObjectName(QLatin1String(name));
}

CTransLabel_zel7a::~CTransLabel_zel7a() = default;

void CTransLabel_zel7a::paintEvent(QPaintEvent* event) {
    if (const QWidget* parent = parentWidget()) {
        const QPixmap background = NS_Utilities::backgroundPixmap(parent);
        if (!background.isNull()) {
            QPainter painter(this);
            // At (10, 4) the pixmap starts at (-10, -4).
            painter.drawPixmap(-x(), -y(), background);
        }
    }
    QLabel::paintEvent(event);
}

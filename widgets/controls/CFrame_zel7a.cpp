/*
 * Paints a filled rounded rectangle, or leaves painting to QFrame when both roundnesses are 0;
 * setters repaint when their value really changes.
 */
#include "widgets/controls/CFrame_zel7a.h"

#include <QPainter>

CFrame_zel7a::CFrame_zel7a(QWidget* parent, const char* name) : QFrame(parent) {
    if (name)
        setObjectName(QLatin1String(name));
}

CFrame_zel7a::~CFrame_zel7a() = default;

void CFrame_zel7a::setxRnd(uint v) {
    if (v >= 100 || v == m_xRnd)
        return;
    m_xRnd = v;
    update();
}

void CFrame_zel7a::setyRnd(uint v) {
    if (v >= 100 || v == m_yRnd)
        return;
    m_yRnd = v;
    update();
}

void CFrame_zel7a::setinsideColor(const QColor& c) {
    if (c == m_inside)
        return;
    m_inside = c;
    update();
}

QRect CFrame_zel7a::roundedRect() const {
    QRect r = frameRect();
    const int lw = lineWidth();
    // The pen is centred on the outline, so half its width is taken off each side: width 4 turns
    // 100 by 50 into 96 by 46 at (2, 2).
    if (lw / 2 > 0)
        r = QRect(r.x() + lw / 2, r.y() + lw / 2, r.width() - lw, r.height() - lw);
    return r;
}

void CFrame_zel7a::paintEvent(QPaintEvent* event) {
    if (m_xRnd == 0 && m_yRnd == 0) {
        QFrame::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::WindowText), lineWidth(), Qt::SolidLine));
    painter.setBrush(QBrush(m_inside, Qt::SolidPattern));
    const QRect r = roundedRect();
    // With roundness 25, a width of 100 gives a radius of 12.5.
    painter.drawRoundedRect(r, r.width() / 2.0 * m_xRnd / 100.0, r.height() / 2.0 * m_yRnd / 100.0);
}

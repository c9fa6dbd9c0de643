/*
 * Builds a frame filled with cells laid out in a grid. createGroup walks the index range, asks
 * createCell for each cell and derives the next position from where that one was put. Afterwards
 * it measures the frame's direct children and fits the frame around them.
 */
#include "platform/utilities/CGridLayout_zel7a.h"

#include <QFrame>
#include <QRect>
#include <QWidget>

#include <algorithm>

namespace NS_Utilities {

CGridLayout_zel7a::CGridLayout_zel7a(QObject* parent, QPoint origin, int first, int end, int perLine,
                                     int spacingX, int spacingY, bool rowByRow, QPoint inset)
    : QObject(parent), m_origin(origin), m_first(first), m_end(end), m_perLine(std::max(1, perLine)),
      m_spacingX(spacingX), m_spacingY(spacingY), m_rowByRow(rowByRow), m_inset(inset) {}

CGridLayout_zel7a::~CGridLayout_zel7a() = default;

QWidget* CGridLayout_zel7a::createGroup(QWidget* parent) {
    if (!parent)
        parent = qobject_cast<QWidget*>(this->parent());
    auto* group = new QFrame(parent);
    group->setFrameShape(QFrame::NoFrame);
    group->setLineWidth(0);
    group->move(m_origin);

    QPoint next = m_inset;
    QSize cellSize;
    int inLine = 0;
    for (int index = m_first; index < m_end; ++index) {
        QPoint position = next;
        QWidget* cell = createCell(group, position, index - m_first + 1, index);
        if (cell) {
            cellSize = cell->size();
            // Announced before the frame is fitted, so a directly connected slot sees the cell's
            // position before any shift.
            emit widgetCreated(cell);
        }
        // With two cells of 10 by 8 per row, both spacings 2 and no inset, positions run (0,0),
        // (12,0), (0,10).
        if (++inLine < m_perLine) {
            next = m_rowByRow ? QPoint(position.x() + cellSize.width() + m_spacingX, position.y())
                              : QPoint(position.x(), position.y() + cellSize.height() + m_spacingY);
        } else {
            inLine = 0;
            next = m_rowByRow ? QPoint(m_inset.x(), position.y() + cellSize.height() + m_spacingY)
                              : QPoint(position.x() + cellSize.width() + m_spacingX, m_inset.y());
        }
    }

    // Span the children; a child left of or above the group's corner widens
    // the group that way without moving anything in the parent.
    QRect span;
    const auto children = group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children)
        span |= child->geometry();
    // A child at x -5 gives a shift of -5: it moves to 0 and the frame 5 left.
    const QPoint shift(std::min(0, span.left()), std::min(0, span.top()));
    if (!shift.isNull()) {
        for (QWidget* child : children)
            child->move(child->pos() - shift);
        group->move(group->pos() + shift);
    }
    // QRect's right() is left + width - 1, hence the + 1; without children the size becomes 0 by
    // 0.
    group->resize(std::max(0, span.right() - shift.x() + 1), std::max(0, span.bottom() - shift.y() + 1));
    return group;
}

} // namespace NS_Utilities

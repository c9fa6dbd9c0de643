// The grid builder the windows derive their cell grids from: the send grid
// of the selected-channel window, the patch list, the patch editors' row
// headers, the trim grids and the output meter rows.
//
// A window derives a builder, overrides createCell and asks createGroup for
// the group widget. The builder makes cells first ... end - 1, in order:
//
//   - The group is a frameless QFrame whose top left is origin in its parent.
//   - The first cell goes to inset (group coordinates). createCell gets the
//     proposed position by reference and may move it (to widen a gap after
//     some cells); the next cell then goes to the handed-back position plus
//     the cell's size plus the spacing, along the line.
//   - A line holds perLine cells. Row by row, lines are rows: a new row
//     starts at inset's x, one cell height plus spacingY below the last
//     handed-back position. Column by column (rowByRow false), lines are
//     columns: a new column starts at inset's y, one cell width plus
//     spacingX right of the last handed-back position.
//   - Every cell the factory returns is announced once by widgetCreated, in
//     order; a null cell is not announced and its line keeps the size of
//     the cell before it.
//   - The group spans every widget the factory put on it. A widget at a
//     negative position widens the group to the left or top; the group then
//     moves by as much, so that nothing moves in the group's parent.
//
// Cell numbers count from 1; a cell's index is first + number - 1.
#pragma once

#include "platform/utilities/utilities_export.h"

#include <QObject>
#include <QPoint>

class QWidget;

namespace NS_Utilities {

class ZEL7A_UTILITIES_EXPORT CGridLayout_zel7a : public QObject {
    Q_OBJECT
public:
    CGridLayout_zel7a(QObject* parent, QPoint origin, int first, int end, int perLine, int spacingX,
                      int spacingY, bool rowByRow = true, QPoint inset = QPoint(0, 0));
    ~CGridLayout_zel7a() override;

    // Builds the group on parent (null: the builder's parent when it is a
    // widget) and answers it; the caller owns it through Qt's parenting.
    QWidget* createGroup(QWidget* parent);

    QPoint origin() const { return m_origin; }
    int first() const { return m_first; }
    int end() const { return m_end; }

signals:
    void widgetCreated(QWidget* cell);

protected:
    // The cell factory: one cell on parent at position (which it may move),
    // its number from 1 and its index. Answers the cell, or null.
    virtual QWidget* createCell(QWidget* parent, QPoint& position, int number, int index) = 0;

private:
    QPoint m_origin;
    int m_first;
    int m_end;
    int m_perLine;
    int m_spacingX;
    int m_spacingY;
    bool m_rowByRow;
    QPoint m_inset;
};

} // namespace NS_Utilities

// The list, its rows and columns, its painting and its header. Library operations are in
// CListWidgeOps.cpp, drag and drop and the paired list in CListWidgeDrop.cpp, navigation and the
// in-place editors in CListWidgeNav.cpp.
#include "widgets/controls/CListWidge_zel7a.h"

#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/ControlsCommon.h"
#include "widgets/controls/ListDragData.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QPainter>
#include <QRegularExpression>
#include <QStyleFactory>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace {

QStringList splitKeep(const QString& text, QChar at) {
    // Empty parts are dropped, so later ones move up: "40;;60" gives two parts with "60" at index
    // 1. A column or sub-column therefore cannot be left blank to hold its place.
    return text.split(at, Qt::SkipEmptyParts);
}

// The number at the start of text, as a floating-point number (0 when there is none).
double leadingDouble(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?[0-9]*\\.?[0-9]*"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0.0;
}

} // namespace

// Paints every cell through its row.
class CListWidgeDelegate : public QStyledItemDelegate {
public:
    // The list is the parent and destroys the delegate, so the plain pointer to it stays good for
    // as long as the delegate is used.
    explicit CListWidgeDelegate(CListWidge_zel7a* list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        auto* row = dynamic_cast<CListWidgeItem_zel7a*>(m_list->itemFromIndex(index));
        if (row == nullptr)
            return;
        painter->save();
        // The origin moves to the cell's corner, so paintCell works in coordinates that start at
        // 0, 0. The clip rectangle below is given in those coordinates and so has to come after
        // this.
        painter->translate(option.rect.topLeft());
        painter->setClipRect(QRect(0, 0, option.rect.width(), option.rect.height()));
        painter->setFont(option.font);
        // The base class's paint is never called, so the selection colours too come only from the
        // row.
        row->paintCell(painter, option.palette, index.column(), option.rect.width(), Qt::AlignLeft);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        auto* row = dynamic_cast<CListWidgeItem_zel7a*>(m_list->itemFromIndex(index));
        return QSize(m_list->columnWidth(index.column()),
                     row != nullptr ? row->height() : m_list->iRowHeight());
    }

private:
    CListWidge_zel7a* m_list;
};

// ---------------------------------------------------------------- rows

CListWidgeItem_zel7a::CListWidgeItem_zel7a(int slotNumber, CListWidge_zel7a* list)
    : QTreeWidgetItem(list, QTreeWidgetItem::UserType), m_list(list), m_slot(slotNumber) {}

// The row knows its list but is not yet in the tree; insertItem or insertItems puts it there.
// Built this way, many rows can enter in a single insertion.
CListWidgeItem_zel7a::CListWidgeItem_zel7a(int slotNumber, CListWidge_zel7a* list, Detached)
    : QTreeWidgetItem(QTreeWidgetItem::UserType), m_list(list), m_slot(slotNumber) {}

CListWidgeItem_zel7a::CListWidgeItem_zel7a(const CListWidgeItem_zel7a* other)
    : QTreeWidgetItem(QTreeWidgetItem::UserType), m_list(other->m_list), m_slot(0) {
    // The copy joins the same parent if there is one. A top-level row has none, so its copy stays
    // outside the tree until it is inserted, and its slot number is 0.
    if (QTreeWidgetItem* parentRow = other->parent())
        parentRow->addChild(this);
    *this = *other;
}

// Copies the list and the look only: slot number, height, expanded sub-columns, drop marker and
// undo state stay this row's own.
CListWidgeItem_zel7a& CListWidgeItem_zel7a::operator=(const CListWidgeItem_zel7a& other) {
    if (this == &other)
        return *this;
    // This has to run while m_list still names the old list, since setUndoHeld takes the row out
    // of the record of whichever list m_list points to.
    if (other.m_list != m_list)
        setUndoHeld(false); // the old list keeps no row it does not hold
    m_list = other.m_list;
    normText = other.normText;
    normBack = other.normBack;
    selText = other.selText;
    selBack = other.selBack;
    horiLine = other.horiLine;
    gridHidden = other.gridHidden;
    vertLine = other.vertLine;
    lineThick = other.lineThick;
    // Goes through the setter because the item flags must change along with the field.
    setFiller(other.filler);
    return *this;
}

CListWidgeItem_zel7a::~CListWidgeItem_zel7a() {
    // Takes the row out of the list's record, which would otherwise keep a pointer to a destroyed
    // row and follow it in isUndoAvailable.
    setUndoHeld(false);
}

void CListWidgeItem_zel7a::setUndoHeld(bool held) {
    // The flag mirrors the row's presence in m_rowsWithUndo, so a repeated call neither enters it
    // twice nor searches for it in vain.
    if (held == m_undoHeld || m_list == nullptr)
        return;
    m_undoHeld = held;
    std::vector<CListWidgeItem_zel7a*>& rows = m_list->m_rowsWithUndo;
    if (held)
        rows.push_back(this);
    else
        rows.erase(std::remove(rows.begin(), rows.end(), this), rows.end());
}

void CListWidgeItem_zel7a::setNorm(const QColor& text, const QColor& background) {
    normText = text;
    normBack = background;
}

void CListWidgeItem_zel7a::setSelectedCol(const QColor& text, const QColor& background) {
    selText = text;
    selBack = background;
}

bool CListWidgeItem_zel7a::getExpanded(int column, int subColumn) const {
    // A pair never set counts as collapsed.
    return m_expanded.value(qMakePair(column, subColumn), false);
}

void CListWidgeItem_zel7a::setExpanded(int column, int subColumn, bool on) {
    m_expanded[qMakePair(column, subColumn)] = on;
}

void CListWidgeItem_zel7a::drawMyBackground(QPainter* painter, const QBrush& brush, const QRect& rect) {
    painter->fillRect(rect, brush);
}

void CListWidgeItem_zel7a::setFiller(bool on) {
    filler = on;
    Qt::ItemFlags f = flags();
    // A filler row can be neither selected nor dragged; the other flags keep their values.
    f.setFlag(Qt::ItemIsSelectable, !on);
    f.setFlag(Qt::ItemIsDragEnabled, !on);
    setFlags(f);
}

bool CListWidgeItem_zel7a::operator<(const QTreeWidgetItem& other) const {
    QTreeWidget* tree = treeWidget();
    // A row outside a tree has no sort column to ask for and is compared by column 0.
    const int column = tree != nullptr ? tree->sortColumn() : 0;
    return compare(const_cast<QTreeWidgetItem*>(&other), column, true) < 0;
}

void CListWidgeItem_zel7a::setHeight(int height) {
    m_height = height;
    // The width of -1 leaves the width open, so only the height is prescribed to the tree;
    // painting reads m_height.
    setSizeHint(0, QSize(-1, height));
}

bool CListWidgeItem_zel7a::cellDoubleClicked(int, const QPoint&) {
    return false;
}

bool CListWidgeItem_zel7a::cellClicked(int, const QPoint&) {
    return false;
}

void CListWidgeItem_zel7a::drawMySurround(QPainter* painter, int x, int right) {
    if (gridHidden)
        return;
    // The lines lie on the cell's last pixels, as the header's do: a thick pen centred there would
    // leave the row's own colour (the selection's too) beyond them, where the next row seems to
    // begin.
    const int t = lineThick;
    // With right at 40 and a thickness of 1, the vertical line fills pixel column 39. The
    // horizontal line is painted second and so owns the corner where they meet.
    painter->fillRect(QRect(right - t, 0, t, m_height), vertLine);
    painter->fillRect(QRect(x, m_height - t, right - x, t), horiLine);
}

QString CListWidgeItem_zel7a::shownColumnText(int column) {
    return NSControls::shownText(columnText(column, false));
}

void CListWidgeItem_zel7a::paintCell(QPainter* painter, const QPalette&, int column, int width, int) {
    const bool selected = isSelected();
    // The whole cell is filled before the early returns below, so a column without a size entry
    // still shows its background.
    painter->fillRect(QRect(0, 0, width, m_height), selected ? selBack : normBack);
    const QColor textColour = selected ? selText : normText;
    if (m_list == nullptr)
        return;
    const QString entry = m_list->getSubWidths(column);
    if (entry.isEmpty())
        return;
    const QStringList parts = splitKeep(entry, u':');
    int x = 0;
    for (int part = 0; part < parts.size(); ++part) {
        // The header and setOurWidth measure with the same partWidth, so grid lines meet the
        // titles as long as the row's expanded state equals the list's. For "40:20?60" the second
        // part runs from 40 to 60, or to 100 when expanded.
        const int right = x + CListWidge_zel7a::partWidth(parts[part], getExpanded(column, part));
        drawMySurround(painter, x, right);
        // A filler row gets the background and grid lines but no contents.
        if (!filler) {
            const int data = m_list->getRealColumn(column, part);
            const bool centred = m_list->TitleCentred(column, part);
            QString text;
            // The text is fetched inside the condition, so a text column whose text is empty falls
            // through to the picture branch.
            if (columnIsText(data, false) && !(text = shownColumnText(data)).isEmpty()) {
                painter->save();
                // Left-aligned text starts 4 pixels in but keeps the full part width, so its
                // rectangle reaches 4 pixels into the next part; this clip cuts it off at the
                // edge.
                painter->setClipRect(QRect(x, 0, right - x, m_height));
                painter->setPen(textColour);
                const int tx = centred ? x : x + 4;
                painter->drawText(QRect(tx, 0, right - x, m_height),
                                  Qt::TextSingleLine | Qt::AlignVCenter |
                                      (centred ? Qt::AlignHCenter : Qt::AlignLeft),
                                  text);
                painter->restore();
            } else {
                const QPixmap picture = columnPixmap(data, selected);
                if (!picture.isNull()) {
                    // The size is taken in logical pixels, so a picture made for a high-density
                    // screen is centred rightly. One 16 wide in a part from 40 to 60 lands at 42.
                    const QSizeF size = picture.deviceIndependentSize();
                    painter->drawPixmap(
                        QPointF(x + (right - x - size.width()) / 2, (m_height - size.height()) / 2), picture);
                }
            }
        }
        x = right;
    }
    // The drop marker is painted last, over text and grid. Each column paints its own piece: the
    // cells right of column 0 make up the line, and column 0 adds a short slanting stroke that
    // leads to it.
    switch (m_marker) {
    case DragInsertBefore:
        if (column != 0) {
            painter->setPen(QPen(selBack, 1));
            painter->drawLine(0, 0, width, 0);
        } else {
            painter->setPen(QPen(selBack, 2));
            painter->drawLine(width - 5, 5, width, 0);
        }
        break;
    case DragInsertAfter: {
        // The line lies at y - 1, where the row's bottom grid line begins: height 20 and thickness
        // 1 give y = 20 and a line at 19.
        const int y = m_height - lineThick + 1;
        if (column != 0) {
            painter->setPen(QPen(selBack, 1));
            painter->drawLine(0, y - 1, width, y - 1);
        } else {
            painter->setPen(QPen(selBack, 2));
            painter->drawLine(width - 5, m_height - lineThick - 4, width, y - 1);
        }
        break;
    }
    case DragReplace:
        if (column == 0) {
            // The corners form an arrowhead pointing right at the edge of column 0. With a height
            // of 20 they lie at 4, 9 and 15.
            const QPoint corners[3] = {QPoint(width - 6, 4), QPoint(width - 2, (m_height - 1) / 2),
                                       QPoint(width - 6, m_height - 5)};
            painter->setPen(selBack);
            painter->setBrush(selBack);
            painter->drawPolygon(corners, 3);
        }
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- guards

CListWidge_zel7a::StoreAllowPred::~StoreAllowPred() = default;
CListWidge_zel7a::ClearAllowPred::~ClearAllowPred() = default;
CListWidge_zel7a::UndoAllowPred::~UndoAllowPred() = default;
CListWidge_zel7a::OperationAllowPred::~OperationAllowPred() = default;
CListWidge_zel7a::ButtonEnablePred::~ButtonEnablePred() = default;

// ---------------------------------------------------------------- the list

CListWidge_zel7a::CListWidge_zel7a(QWidget* parent, const char* name) : QTreeWidget(parent) {
    setObjectName(QString::fromLatin1(name));
    setAttribute(Qt::WA_StaticContents);
    setRootIsDecorated(false);
    setIndentation(0);
    // The view measures one row and takes its height for all of them, so the rows must share one
    // height; giveLook and setRowHeight see to that.
    setUniformRowHeights(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setItemDelegate(new CListWidgeDelegate(this));
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // chosen: the empty part of the view shows the rows' own background.
    QPalette colours = palette();
    // giveLook and setColNormText read this colour back from the viewport's palette as the rows'
    // normal background.
    colours.setColor(QPalette::Base, QColor(19, 21, 72));
    setPalette(colours);

    m_headerStyle = new COrlanStyle(this, m_colTitle, m_colTitleBorder, m_colourTitleTxt);
    QHeaderView* head = header();
    // setStyle does not pass ownership, so the list keeps the pointer and deletes the style
    // itself.
    head->setStyle(m_headerStyle);
    head->setSectionsMovable(false);
    head->setSectionResizeMode(QHeaderView::Fixed);
    head->setStretchLastSection(false);
    head->setSortIndicatorShown(false);
    // Without this Qt would hold a section to the style's minimum width, and the sum worked out in
    // setOurWidth could not go below it.
    head->setMinimumSectionSize(0);
    // chosen: two lines of titles (upper and lower) and a little air.
    head->setFixedHeight(2 * head->fontMetrics().height() + 6);
    setSortingEnabled(false);

    // A column sized while the list is hidden (as its window is set up) is drawn by the list's
    // first paint: the view's own handling would repaint it again in the turn after that paint,
    // the same pixels. Hidden, only the scroll bars and the header are to follow, at the show.
    // (The view connects it by name.)
    disconnect(head, SIGNAL(sectionResized(int, int, int)), this, SLOT(columnResized(int, int, int)));
    connect(head, &QHeaderView::sectionResized, this, &CListWidge_zel7a::onColumnResized);

    connect(this, &QTreeWidget::itemSelectionChanged, this, &CListWidge_zel7a::onItemSelectionChanged);
    connect(this, &QTreeWidget::itemClicked, this, &CListWidge_zel7a::onItemClicked);
    connect(this, &QTreeWidget::itemDoubleClicked, this, &CListWidge_zel7a::onItemDoubleClicked);
    setupCentreScroll();
    auto* filter = new ListWidgeViewportEventFilter(this);
    viewport()->installEventFilter(filter);
    head->setAcceptDrops(true);
    filter->setHeader(head);
    head->installEventFilter(filter);
}

void CListWidge_zel7a::onColumnResized(int column, int oldSize, int newSize) {
    if (isVisible())
        columnResized(column, oldSize, newSize);
    else
        m_geometriesDue = true;
}

void CListWidge_zel7a::showEvent(QShowEvent* event) {
    // The flag is taken and lowered in one step, so a later show does not repeat the work unless a
    // column was resized while hidden.
    if (std::exchange(m_geometriesDue, false))
        updateGeometries();
    QTreeWidget::showEvent(event);
}

CListWidge_zel7a::~CListWidge_zel7a() {
    // The rows go after the list's own members, with the tree: they have nothing to tell it then.
    for (CListWidgeItem_zel7a* r : m_rowsWithUndo)
        r->m_undoHeld = false;
    m_rowsWithUndo.clear();
    // The header is a child widget and is destroyed after this body has run, so it must let go of
    // the style before the style is deleted.
    header()->setStyle(nullptr);
    delete m_headerStyle;
    delete m_recallRule;
    delete m_storeRule;
    delete m_dragCopyGuard;
    delete m_dragMoveGuard;
    delete m_storeGuard;
    delete m_clearGuard;
    delete m_undoGuard;
}

CListWidgeItem_zel7a* CListWidge_zel7a::row(int index) const {
    // The cast is unchecked, so every top-level item has to be a CListWidgeItem_zel7a. An index
    // out of range gives null.
    return static_cast<CListWidgeItem_zel7a*>(topLevelItem(index));
}

CListWidgeItem_zel7a* CListWidge_zel7a::rowBelow(const QTreeWidgetItem* from, int n) const {
    if (from == nullptr)
        return nullptr;
    const int at = indexOf(from);
    if (at < 0)
        return nullptr;
    // A negative n goes upwards, and hidden rows count as steps. In a list of 10, from row 8, n =
    // 1 gives row 9, n = 2 gives null and n = -8 gives row 0.
    const int to = at + n;
    return to >= 0 && to < rowCount() ? row(to) : nullptr;
}

CListWidgeItem_zel7a* CListWidge_zel7a::rowOfSlot(int slotNumber) const {
    for (int i = 0; i < rowCount(); ++i)
        if (CListWidgeItem_zel7a* r = row(i);
            r != nullptr && !r->isFiller() && r->libSlotNumber() == slotNumber)
            return r;
    return nullptr;
}

QList<CListWidgeItem_zel7a*> CListWidge_zel7a::selectedRows() const {
    QList<CListWidgeItem_zel7a*> rows;
    // Walks the tree from the top, so the rows come in display order, which Qt's selectedItems
    // does not promise. Store, Clear and Protect work through them in this order.
    for (int i = 0; i < rowCount(); ++i)
        if (CListWidgeItem_zel7a* r = row(i); r != nullptr && r->isSelected())
            rows.append(r);
    return rows;
}

QList<CListWidgeItem_zel7a*> CListWidge_zel7a::collectSelected() const {
    return selectedRows();
}

void CListWidge_zel7a::pushToRows(const std::function<void(CListWidgeItem_zel7a*)>& apply) {
    for (int i = 0; i < rowCount(); ++i)
        if (CListWidgeItem_zel7a* r = row(i))
            apply(r);
    // One repaint is requested after all rows have changed.
    viewport()->update();
}

void CListWidge_zel7a::insertItem(CListWidgeItem_zel7a* r) {
    if (r == nullptr)
        return;
    // A row that is already in this list gets the look again but is not added a second time.
    giveLook(r);
    if (r->treeWidget() != this)
        addTopLevelItem(r);
}

void CListWidge_zel7a::insertItems(const QList<CListWidgeItem_zel7a*>& rows) {
    QList<QTreeWidgetItem*> entering;
    entering.reserve(rows.size());
    for (CListWidgeItem_zel7a* r : rows) {
        // A row that sits in any tree, this one included, is left out, its look unchanged. The
        // others enter through one call below, so the view handles a single insertion.
        if (r == nullptr || r->treeWidget() != nullptr)
            continue;
        giveLook(r);
        entering.append(r);
    }
    addTopLevelItems(entering);
}

void CListWidge_zel7a::giveLook(CListWidgeItem_zel7a* r) {
    r->vertLine = m_colVertLines;
    r->horiLine = m_colHoriLines;
    r->lineThick = m_iLineThick;
    r->setHeight(m_iRowHeight);
    r->setNorm(m_colNormText, viewport()->palette().color(QPalette::Base));
    r->setSelectedCol(m_colSelectText, m_colSelectBack);
    // The row keeps its own copy of the expanded states. Without this a row added after a
    // setExpanded would lay out its parts in other widths than the header.
    for (auto it = m_expanded.cbegin(); it != m_expanded.cend(); ++it)
        r->setExpanded(it.key().first, it.key().second, it.value());
}

// ---------------------------------------------------------------- look

void CListWidge_zel7a::setColTitle(const QColor& colour) {
    m_colTitle = colour;
    // The style holds its own copy of the colour, so it is set in both places; the header would
    // otherwise go on painting the old one.
    m_headerStyle->titleColour = colour;
    header()->viewport()->update();
    viewport()->update();
}

void CListWidge_zel7a::setcolTitleBorder(const QColor& colour) {
    m_colTitleBorder = colour;
    m_headerStyle->borderColour = colour;
    header()->viewport()->update();
    viewport()->update();
}

void CListWidge_zel7a::setColourTitleTxt(const QColor& colour) {
    m_colourTitleTxt = colour;
    m_headerStyle->textColour = colour;
    header()->viewport()->update();
}

void CListWidge_zel7a::setColNormText(const QColor& colour) {
    m_colNormText = colour;
    // setNorm takes both colours at once, so the present background is passed along unchanged.
    const QColor back = viewport()->palette().color(QPalette::Base);
    pushToRows([&](CListWidgeItem_zel7a* r) { r->setNorm(colour, back); });
}

void CListWidge_zel7a::setColSelectBack(const QColor& colour) {
    m_colSelectBack = colour;
    pushToRows([&](CListWidgeItem_zel7a* r) { r->setSelectedCol(m_colSelectText, colour); });
}

void CListWidge_zel7a::setColSelectText(const QColor& colour) {
    m_colSelectText = colour;
    pushToRows([&](CListWidgeItem_zel7a* r) { r->setSelectedCol(colour, m_colSelectBack); });
}

void CListWidge_zel7a::setVertLines(const QColor& colour) {
    m_colVertLines = colour;
    pushToRows([&](CListWidgeItem_zel7a* r) { r->vertLine = colour; });
}

void CListWidge_zel7a::setHoriLines(const QColor& colour) {
    m_colHoriLines = colour;
    pushToRows([&](CListWidgeItem_zel7a* r) { r->horiLine = colour; });
}

void CListWidge_zel7a::setLineThick(const int thickness) {
    m_iLineThick = thickness;
    pushToRows([&](CListWidgeItem_zel7a* r) { r->lineThick = thickness; });
}

void CListWidge_zel7a::setRowHeight(const int height) {
    m_iRowHeight = height;
    pushToRows([&](CListWidgeItem_zel7a* r) { r->setHeight(height); });
    // The view has laid its rows out with the former height and must do so again before positions
    // and scroll range fit.
    doItemsLayout();
}

void CListWidge_zel7a::setColTitles(const QString& titles) {
    m_strColTitles = titles;
    setupColumnTitles();
}

void CListWidge_zel7a::setColSizes(const QString& sizes) {
    m_strColSizes = sizes;
    // The data column offsets are derived from the sizes alone, so setColTitles has no need to
    // drop them.
    m_columnOffsetsBuilt = false;
    setupColumnTitles();
}

// ---------------------------------------------------------------- columns

void CListWidge_zel7a::setupColumnTitles() {
    // Semicolons part the columns and colons the sub-columns. In a title a comma parts the upper
    // line from the lower, and in both strings a question mark parts the collapsed form from the
    // expanded one.
    const QStringList titles = splitKeep(m_strColTitles, u';');
    const QStringList sizes = splitKeep(m_strColSizes, u';');
    // The longer string decides the number of columns; setMyColumn fills in what the shorter one
    // lacks. With both empty, one column is still kept.
    const int wanted = int(qMax(titles.size(), sizes.size()));
    setColumnCount(qMax(wanted, 1));
    // Entries of columns that no longer exist must not survive, since getSubWidths would go on
    // answering for them.
    m_columnSizes.clear();
    for (int i = 0; i < wanted; ++i)
        setMyColumn(i, titles, sizes);
    viewport()->update();
    header()->viewport()->update();
}

void CListWidge_zel7a::setMyColumn(int column, const QStringList& titles, const QStringList& sizes) {
    headerItem()->setText(column, column < titles.size() ? titles[column] : QStringLiteral("New Column"));
    if (column < sizes.size())
        setOurWidth(column, sizes[column], true);
    else
        setColumnWidth(column, header()->defaultSectionSize());
}

int CListWidge_zel7a::leadingNumber(const QString& text) {
    int value = 0;
    for (QChar c : text) {
        // The first character that is not a digit ends the number, so "40.1" gives 40 and "x5"
        // gives 0.
        if (!c.isDigit())
            break;
        value = value * 10 + c.digitValue();
        // Stopping here also keeps the int from overflowing: a value of at most 100000 grows to no
        // more than 1000009 in one step.
        if (value > 100000) // chosen: no column is wider than this
            break;
    }
    return value;
}

int CListWidge_zel7a::partWidth(const QString& part, bool expanded) {
    const qsizetype mark = part.indexOf(u'?');
    // Without the mark a part has the same width in both states; "20?60" is 20 collapsed and 60
    // expanded.
    if (mark < 0)
        return leadingNumber(part);
    return leadingNumber(expanded ? part.mid(mark + 1) : part.left(mark));
}

void CListWidge_zel7a::setOurWidth(int column, const QString& entry, bool store) {
    // setExpanded passes false, as it only needs the width worked out again from the entry already
    // kept.
    if (store)
        m_columnSizes[column] = entry;
    const QStringList parts = splitKeep(entry, u':');
    int sum = 0;
    // For "40.1:20?60" the sum is 40 + 20 = 60, and 100 once the second part is expanded.
    for (int i = 0; i < parts.size(); ++i)
        sum += partWidth(parts[i], getExpanded(column, i));
    setColumnWidth(column, sum);
}

QString CListWidge_zel7a::getSubWidths(int column) const {
    return m_columnSizes.value(column);
}

bool CListWidge_zel7a::getExpanded(int column, int subColumn) const {
    return m_expanded.value(qMakePair(column, subColumn), false);
}

void CListWidge_zel7a::setExpanded(int column, int subColumn, bool on) {
    // The new state must be in place first, because setOurWidth reads it back through getExpanded.
    m_expanded[qMakePair(column, subColumn)] = on;
    if (m_columnSizes.contains(column))
        setOurWidth(column, m_columnSizes.value(column), false);
    pushToRows([&](CListWidgeItem_zel7a* r) { r->setExpanded(column, subColumn, on); });
    header()->viewport()->update();
}

bool CListWidge_zel7a::getSubinfo(int column, int flagMask, int subColumn) const {
    const QString entry = getSubWidths(column);
    if (entry.isEmpty())
        return false;
    QString text = entry;
    const QStringList parts = splitKeep(entry, u':');
    // Sub-column 0 and one out of range read the entry from its start, which yields the first
    // part's number, since only the leading number counts.
    if (subColumn != 0 && subColumn < parts.size())
        text = parts[subColumn];
    const double value = leadingDouble(text);
    // The first decimal carries the flags: for 40.1 this is 401 - 400 = 1, for 40.2 it is 2, and
    // 40.3 sets both bits. The digits before the point are the width, so one number serves both
    // uses.
    const int flags = int(value * 10) - 10 * int(value);
    return (flags & flagMask) != 0;
}

bool CListWidge_zel7a::TitleCentred(int column, int subColumn) const {
    return getSubinfo(column, 1, subColumn);
}

bool CListWidge_zel7a::ColumnDivide(int column) const {
    // Only the first part of the entry is asked, so the flag holds for the column as a whole.
    return getSubinfo(column, 2, 0);
}

int CListWidge_zel7a::getTitleWidth(int column) const {
    return leadingNumber(getSubWidths(column));
}

QString CListWidge_zel7a::getColumnText(const int column, const int subColumn, const bool lower) const {
    const QStringList columns = splitKeep(m_strColTitles, u';');
    if (column < 0 || column >= columns.size())
        return QString();
    const QStringList parts = splitKeep(columns[column], u':');
    const QString part = subColumn >= 0 && subColumn < parts.size() ? parts[subColumn] : QString();
    const QStringList pieces = splitKeep(part, u',');
    QString answer;
    // A single piece is a lower title with nothing above it; with two, the first is the upper.
    // "LIB,NO" gives LIB above NO, and since empty pieces are dropped, ",NO" is the same as "NO".
    if (pieces.size() == 1)
        answer = lower ? pieces[0] : QString();
    else if (pieces.size() >= 2)
        answer = lower ? pieces[1] : pieces[0];
    const qsizetype mark = answer.indexOf(u'?');
    // "NO?NUMBER" reads NO while the sub-column is collapsed and NUMBER once it is expanded, in
    // step with partWidth.
    if (mark >= 0)
        answer = getExpanded(column, subColumn) ? answer.mid(mark + 1) : answer.left(mark);
    return answer;
}

void CListWidge_zel7a::rebuildColumnOffsets() {
    m_columnOffsets.clear();
    int offset = 0;
    for (const QString& entry : splitKeep(m_strColSizes, u';')) {
        m_columnOffsets.append(offset);
        // The offset counts the extra sub-columns to the left. For "40:20;30;10:10:10" the offsets
        // are 0, 1 and 1, so column 1 shows data column 2 and column 2 shows 3, 4 and 5.
        offset += int(splitKeep(entry, u':').size()) - 1;
    }
    m_columnOffsetsBuilt = true;
}

int CListWidge_zel7a::getRealColumn(const int column, const int subColumn) {
    // Rebuilt whenever the sizes change, so the data columns follow the shown ones.
    if (!m_columnOffsetsBuilt)
        rebuildColumnOffsets();
    if (column >= 0 && column < m_columnOffsets.size())
        return column + subColumn + m_columnOffsets[column];
    return column + subColumn;
}

void CListWidge_zel7a::setContentType(const int type) {
    m_contentType = type;
}

QString CListWidge_zel7a::dragType() const {
    // Built from the content type on each call, so a later setContentType takes effect at once.
    return NSListDrag::mimeType(m_contentType);
}

// ---------------------------------------------------------------- header style

namespace {
QStyle* windowsStyle() {
    QStyle* style = QStyleFactory::create(QStringLiteral("Windows"));
    // The factory returns null for a style it does not have, and Fusion stands in then. The
    // QProxyStyle that receives the result takes ownership of it.
    return style != nullptr ? style : QStyleFactory::create(QStringLiteral("Fusion"));
}

// Draws a column title in the painter's font, made smaller where the title is wider than its
// place, so that it shows whole ("PROTECT", not "PROTE").
void drawTitle(QPainter* painter, const QRect& place, int flags, const QString& title) {
    // chosen: the smallest size a title is made, in points (pixels for a font sized in pixels).
    constexpr qreal kSmallest = 6.0;
    QFont font = painter->font();
    // Qt reports a point size of -1 for a font sized in pixels, and the size must be written back
    // in the unit it came in.
    const bool points = font.pointSizeF() > 0;
    qreal size = points ? font.pointSizeF() : qreal(font.pixelSize());
    // At the smallest size the loop ends even if the title is still too wide. A font that starts
    // below that size is left alone.
    while (size > kSmallest && QFontMetricsF(font).horizontalAdvance(title) > place.width()) {
        // The running size is kept apart from the font because pixel sizes are rounded: 12 goes to
        // 11.5, which is set as 12 again, and reading that back would keep the loop from ever
        // getting smaller.
        size = qMax(kSmallest, size - 0.5);
        if (points)
            font.setPointSizeF(size);
        else
            font.setPixelSize(qRound(size));
    }
    // The reduced font is undone afterwards, so the next title starts again from the full size.
    painter->save();
    painter->setFont(font);
    painter->drawText(place, flags, title);
    painter->restore();
}
} // namespace

COrlanStyle::COrlanStyle(CListWidge_zel7a* list, const QColor& title, const QColor& border,
                         const QColor& text)
    : QProxyStyle(windowsStyle()), titleColour(title), textColour(text), borderColour(border), m_list(list) {
    blockSignals(true);
}

COrlanStyle::~COrlanStyle() = default;

void COrlanStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
    const auto* head = qstyleoption_cast<const QStyleOptionHeader*>(option);
    // Only the three header elements drawn for a real header view are painted here; everything
    // else goes on to the base style.
    if (head == nullptr || qobject_cast<const QHeaderView*>(widget) == nullptr ||
        (element != CE_HeaderSection && element != CE_HeaderLabel && element != CE_HeaderEmptyArea)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const QRect r = option->rect;
    painter->save();
    if (element == CE_HeaderEmptyArea) {
        painter->fillRect(r, titleColour);
    } else if (element == CE_HeaderSection) {
        painter->fillRect(QRect(r.x(), r.y(), r.width() + 3, r.height() + 3), titleColour);
        painter->setPen(QPen(borderColour, borderWidth));
        // The lines lie on the section's last pixels, inside the rectangle painted.
        if (m_list->ColumnDivide(head->section))
            painter->drawLine(r.right() + 1 - borderWidth, r.y(), r.right() + 1 - borderWidth, r.bottom());
        // Every section draws its bottom line, while the dividing line on the right depends on the
        // column's flag. With a border width of 1 the line lies on r.bottom() itself.
        painter->drawLine(r.x(), r.bottom() + 1 - borderWidth, r.right(), r.bottom() + 1 - borderWidth);
    } else {
        const int column = head->section;
        // chosen: three pixels of air inside the section's edges.
        const QRect text = r.adjusted(3, 1, -3, -1);
        painter->setPen(textColour);
        painter->setFont(widget->font());
        // The upper title is taken from sub-column 0 only and has the whole section to itself.
        const QString upper = m_list->getColumnText(column, 0, false);
        if (!upper.isEmpty())
            drawTitle(painter, text,
                      Qt::AlignTop | (m_list->TitleCentred(column, 0) ? Qt::AlignHCenter : Qt::AlignLeft),
                      upper);
        const QStringList parts = m_list->getSubWidths(column).split(u':', Qt::SkipEmptyParts);
        // A sub-column's title may run on over the sub-columns to its right that have none.
        QList<int> lefts;
        // lefts gets the left edge of each sub-column, and x ends at the right edge of the last,
        // which closes the final title's space.
        int x = r.x();
        for (int i = 0; i < parts.size(); ++i) {
            lefts << x;
            x += CListWidge_zel7a::partWidth(parts[i], m_list->getExpanded(column, i));
        }
        for (int i = 0; i < parts.size(); ++i) {
            const QString lower = m_list->getColumnText(column, i, true);
            if (lower.isEmpty())
                continue;
            // The title may at first run to the end of the section; the loop then cuts it 3 pixels
            // short of the next sub-column that has a title. With "40:20:30" at x 0 and titles on
            // the first and third, the first gets 3 up to 57, the third 63 up to 90.
            int end = qMax(text.right() + 1, i + 1 < parts.size() ? lefts[i + 1] : x);
            for (int j = i + 1; j < parts.size(); ++j) {
                if (!m_list->getColumnText(column, j, true).isEmpty()) {
                    end = lefts[j] - 3;
                    break;
                }
            }
            const QRect where =
                parts.size() == 1 ? text : QRect(lefts[i] + 3, text.y(), end - lefts[i] - 3, text.height());
            drawTitle(painter, where, Qt::AlignBottom | Qt::AlignLeft, lower);
        }
        // A column without a size entry has no parts for the loop to visit, so its lower title is
        // drawn here across the whole section.
        if (parts.isEmpty()) {
            const QString lower = m_list->getColumnText(column, 0, true);
            if (!lower.isEmpty())
                drawTitle(painter, text, Qt::AlignBottom | Qt::AlignLeft, lower);
        }
    }
    painter->restore();
}

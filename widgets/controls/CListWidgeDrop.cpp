// Drag and drop of rows, the viewport filter and the paired list.
//
// A drag carries slot numbers and the slotNumbers' data (ListDragData.h), never addresses; which list
// it comes from is known only from the drag object of this process. A drop from anywhere else is
// a copy onto the rows it lands on and never an insert.
#include "widgets/controls/CListWidge_zel7a.h"

#include "memapi/host/IPrefsQuery.h"
#include "platform/utilities/UserPrompts.h"
#include "widgets/controls/ControlsCommon.h"
#include "widgets/controls/ListDragData.h"

#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QDropEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

namespace {

// The list a drop comes from, when it comes from a list of this process.
const CListWidge_zel7a* dragSourceOf(const QDropEvent* event) {
    // The cast succeeds only for a drag object made by this class. For other mime data, or none,
    // the result is null.
    const auto* drag = qobject_cast<const CListWidgeDrag*>(event->mimeData());
    return drag != nullptr ? drag->sourceList() : nullptr;
}

// Only drags of this process's lists are taken: their source is known and their slot numbers
// name rows of a list that exists here.
bool isListDrag(const QDropEvent* event, const QString& type) {
    return event->mimeData() != nullptr && event->mimeData()->hasFormat(type) &&
           dragSourceOf(event) != nullptr;
}

bool isEmptyRecord(const QByteArray& record) {
    // makeDrag writes an invalid row as the single byte 0xFF. The cast to quint8 is needed because
    // a plain char may be signed, and 0xFF would then compare as -1.
    return record.size() < 2 || quint8(record.at(0)) == 0xFF;
}

} // namespace

// ---------------------------------------------------------------- drag object

CListWidgeDrag::CListWidgeDrag(CListWidge_zel7a* source, int contentType, const QList<QByteArray>& records)
    : m_source(source), m_type(NSListDrag::mimeType(contentType)), m_contentType(contentType) {
    setData(m_type, NSListDrag::encode(records));
}

CListWidgeDrag::~CListWidgeDrag() = default;

QString CListWidgeDrag::format(int n) const {
    return n == 0 ? m_type : QString();
}

QByteArray CListWidgeDrag::encodedData() const {
    return data(m_type);
}

// ---------------------------------------------------------------- starting a drag

CListWidgeDrag* CListWidge_zel7a::makeDrag(Qt::DropAction* action) {
    // Builds the drag data from the selected rows. The result is a list of records with the slot
    // numbers first and one record per row after it, which is why the drop code counts rows as
    // records.size() - 1 and reads data from index 1. Null means that there is nothing to drag or
    // that the selection may not be dragged. The caller owns the returned object.
    setDragStartItem(nullptr);
    const QList<CListWidgeItem_zel7a*> rows = selectedRows();
    if (!rows.isEmpty())
        setDragStartItem(rows.first());
    QList<int> slotNumbers;
    QList<QByteArray> records;
    bool allEnabled = true;
    bool fixed = false;
    // Slot numbers and records are appended in step. The continue for an unreadable row skips
    // both, so entry i of one still belongs to entry i of the other.
    for (CListWidgeItem_zel7a* r : rows) {
        if (!(r->flags() & Qt::ItemIsDragEnabled))
            allEnabled = false;
        if (r->isReadOnly() || r->isProtected())
            fixed = true;
        if (r->isValid()) {
            QByteArray data;
            if (!r->getLibBufferAll(data) || data.isEmpty())
                continue; // unreadable: left out of the drag
            records.append(data);
        } else {
            records.append(QByteArray(1, char(0xFF)));
        }
        slotNumbers.append(r->libSlotNumber());
    }
    // The limit is tested before the identity record is added, so it counts rows only. One row
    // without the drag flag stops the whole drag.
    if (records.isEmpty() || !allEnabled || records.size() > NSListDrag::kMaxDraggedRows)
        return nullptr;
    records.prepend(NSListDrag::identityRecord(slotNumbers));
    // One read-only or protected row makes the whole drag a copy. isAllowInsert refuses copies, so
    // such a selection can be stored over other rows but cannot be moved between them.
    if (action != nullptr)
        *action = !fixed && m_dragMoveAllowed ? Qt::MoveAction : Qt::CopyAction;
    return new CListWidgeDrag(this, m_contentType, records);
}

void CListWidge_zel7a::startDrag() {
    Qt::DropAction action = Qt::CopyAction;
    CListWidgeDrag* data = makeDrag(&action);
    if (data == nullptr)
        return;
    // exec() runs its own event loop, in which this list may be destroyed. The guarded pointer
    // tells whether members can still be touched afterwards.
    QPointer<CListWidge_zel7a> self(this);
    auto* drag = new QDrag(this);
    // QDrag takes ownership of the data here, and Qt disposes of the QDrag itself once the drag is
    // over.
    drag->setMimeData(data);
    // Only the one action chosen by makeDrag is offered. The result is not used: the receiving
    // list does all the moving in makeSpace, and the source removes nothing.
    drag->exec(action, action);
    if (self.isNull())
        return;
    // A drag dropped elsewhere or cancelled leaves nothing behind.
    clearMarkers();
    setDragStartItem(nullptr);
    doMyAutoScroll(QPoint(0, 0));
}

// The entry point that Qt's item view calls. The actions it passes are ignored, because makeDrag
// derives the action from the selected rows.
void CListWidge_zel7a::startDrag(Qt::DropActions) {
    startDrag();
}

void CListWidge_zel7a::mousePressEvent(QMouseEvent* event) {
    // Stored before the base call, so that code run from the base class's signals already finds
    // the position of this click.
    m_lastMousePos = event->position().toPoint();
    QTreeWidget::mousePressEvent(event);
}

void CListWidge_zel7a::mouseDoubleClickEvent(QMouseEvent* event) {
    m_lastMousePos = event->position().toPoint();
    QTreeWidget::mouseDoubleClickEvent(event);
}

void CListWidge_zel7a::mouseMoveEvent(QMouseEvent* event) {
    // The first move with just the left button held starts the drag, with no minimum distance.
    // With Shift or Control held the move goes to QTreeWidget.
    if (event->buttons() == Qt::LeftButton && event->modifiers() == Qt::NoModifier) {
        startDrag();
        return;
    }
    QTreeWidget::mouseMoveEvent(event);
}

// ---------------------------------------------------------------- markers and auto-scroll

void CListWidge_zel7a::setDragStartItem(CListWidgeItem_zel7a* r) {
    m_dragStart = r;
}

// Moves one marker to another row. The reference is to m_dropTarget or m_dropNeighbour: the old
// row loses its marker first, then the new row gets it, and both are repainted. A null row only
// removes the old marker.
void CListWidge_zel7a::UpdatePointers(CListWidgeItem_zel7a*& pointer, CListWidgeItem_zel7a* r,
                                      CListWidgeItem_zel7a::enum_DragInsertReplace marker) {
    if (pointer != nullptr) {
        pointer->setDragLocation(CListWidgeItem_zel7a::DragNone);
        repaintItem_Polymorphic(pointer);
    }
    pointer = r;
    if (r != nullptr) {
        r->setDragLocation(marker);
        repaintItem_Polymorphic(r);
    }
}

void CListWidge_zel7a::clearMarkers() {
    UpdatePointers(m_dropTarget, nullptr, CListWidgeItem_zel7a::DragNone);
    UpdatePointers(m_dropNeighbour, nullptr, CListWidgeItem_zel7a::DragNone);
}

void CListWidge_zel7a::repaintItem_Polymorphic(QTreeWidgetItem* r) const {
    // Rows of another tree are skipped, because visualItemRect is only meaningful for this list's
    // own rows.
    if (r != nullptr && r->treeWidget() == this)
        viewport()->update(visualItemRect(r));
}

// Takes a position in the list's own coordinates, not the viewport's, and starts or stops the
// scroll timer accordingly. QPoint(0, 0) is the agreed way to stop scrolling.
void CListWidge_zel7a::doMyAutoScroll(QPoint pos) {
    m_autoScrollUp = false;
    m_autoScrollDown = false;
    if (pos != QPoint(0, 0)) {
        const QRect view = viewport()->geometry();
        if (pos.x() > view.left() && pos.x() < view.right()) {
            // With a viewport from y 20 to 219, scrolling up covers y 6 to 19 and scrolling down
            // covers 214 to 218. The upper zone lies outside the viewport, so it is reached
            // through the header's drag events in ListWidgeViewportEventFilter.
            m_autoScrollUp = view.top() - 15 < pos.y() && pos.y() < view.top();
            m_autoScrollDown = view.bottom() - 6 < pos.y() && pos.y() < view.bottom();
        }
    }
    if (m_autoScrollUp || m_autoScrollDown) {
        // The rows are about to move under the pointer, so a marker would soon point at the wrong
        // one. With m_dropTarget gone, a drop inside the scroll zone changes no rows.
        clearMarkers();
        if (m_autoScrollTimer == nullptr) {
            m_autoScrollTimer = new QTimer(this);
            connect(m_autoScrollTimer, &QTimer::timeout, this, &CListWidge_zel7a::scrollTimerDone);
        }
        // A running timer is not restarted; otherwise a steady stream of drag moves would keep
        // postponing the next tick.
        if (!m_autoScrollTimer->isActive())
            m_autoScrollTimer->start(NSControls::timing().listAutoScrollMs);
    } else if (m_autoScrollTimer != nullptr && m_autoScrollTimer->isActive()) {
        m_autoScrollTimer->stop();
    }
}

bool CListWidge_zel7a::isAutoScrolling() const {
    return m_autoScrollTimer != nullptr && m_autoScrollTimer->isActive();
}

void CListWidge_zel7a::scrollTimerDone() {
    QScrollBar* bar = verticalScrollBar();
    // The scroll bar limits the value to its range, so the top and the bottom of the list need no
    // check here.
    if (m_autoScrollUp)
        bar->setValue(bar->value() - 40);
    else if (m_autoScrollDown)
        bar->setValue(bar->value() + 40);
}

// ---------------------------------------------------------------- drag over the list

bool CListWidge_zel7a::isAllowInsert(QDragMoveEvent* event, CListWidgeItem_zel7a* target) const {
    // An insert shifts rows within one list, so it needs a drag from this list (for a paired list,
    // also from its partner) and an action other than copy.
    return isSameList(dragSourceOf(event)) && event->dropAction() != Qt::CopyAction && target != nullptr &&
           !target->isReadOnly();
}

void CListWidge_zel7a::dragEnterEvent(QDragEnterEvent* event) {
    if (isListDrag(event, dragType()))
        event->accept();
    else
        event->ignore();
}

void CListWidge_zel7a::dragMoveEvent(QDragMoveEvent* event) {
    if (!isListDrag(event, dragType())) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    auto* r = dynamic_cast<CListWidgeItem_zel7a*>(itemAt(pos));
    // The first dragged row, filler rows and empty space take no drop. Auto-scrolling still
    // follows the pointer over them.
    if (r == nullptr || r == m_dragStart || r->isFiller()) {
        event->ignore();
        clearMarkers();
        doMyAutoScroll(viewport()->mapToParent(pos));
        return;
    }
    event->accept();
    // A row that allows inserts is split into thirds. At height 18, from y 100 to 117, the band is
    // 6: 100 to 105 inserts before, 112 to 117 inserts after, and 106 to 111 replaces. With a band
    // of 0 neither edge test can hold inside the row, so the whole row means replace.
    const int band = isAllowInsert(event, r) ? r->height() / 3 : 0;
    const QRect rect = visualItemRect(r);
    if (pos.y() < rect.top() + band) {
        // The gap between rows 4 and 5 can be reached from either side. With row 5 as target and
        // row 4 as neighbour, moving onto the lower edge of row 4 means the same gap, so the
        // markers stay. Without this test the second UpdatePointers call would release row 4 as
        // the old neighbour and wipe the marker it had just received as target.
        if (m_dropNeighbour != r) {
            CListWidgeItem_zel7a* above = rowBelow(r, -1);
            UpdatePointers(m_dropTarget, r, CListWidgeItem_zel7a::DragInsertBefore);
            UpdatePointers(m_dropNeighbour, above, CListWidgeItem_zel7a::DragInsertAfter);
        }
    } else if (pos.y() > rect.bottom() - band) {
        if (m_dropNeighbour != r) {
            CListWidgeItem_zel7a* below = rowBelow(r, 1);
            UpdatePointers(m_dropTarget, r, CListWidgeItem_zel7a::DragInsertAfter);
            UpdatePointers(m_dropNeighbour, below, CListWidgeItem_zel7a::DragInsertBefore);
        }
    } else if (m_dropNeighbour != r) {
        UpdatePointers(m_dropTarget, r, CListWidgeItem_zel7a::DragReplace);
        UpdatePointers(m_dropNeighbour, nullptr, CListWidgeItem_zel7a::DragNone);
    }
    // Called after the markers are set, because it clears them again when the pointer is in a
    // scroll zone.
    doMyAutoScroll(viewport()->mapToParent(pos));
}

void CListWidge_zel7a::dragLeaveEvent(QDragLeaveEvent*) {
    clearMarkers();
    doMyAutoScroll(QPoint(0, 0));
}

// ---------------------------------------------------------------- dropping

void CListWidge_zel7a::dropEvent(QDropEvent* event) {
    doMyAutoScroll(QPoint(0, 0));
    QList<QByteArray> records;
    const QMimeData* mime = event->mimeData();
    // The row marked by the last drag move decides, not the position of the drop event. Without a
    // marked row only the clean-up at the end runs.
    CListWidgeItem_zel7a* target = m_dropTarget;
    if (target != nullptr && isListDrag(event, dragType()) &&
        NSListDrag::decode(mime->data(dragType()), &records) == NSListDrag::kDecodeOk) {
        auto* source = const_cast<CListWidge_zel7a*>(dragSourceOf(event));
        // The confirmation may ask the user a question, and this list may be destroyed while it is
        // open. The pointer is therefore tested after each confirmation, before any row is
        // written.
        QPointer<CListWidge_zel7a> self(this);
        goClearAllUndo(true);
        setFocus();
        switch (target->dragLocation()) {
        case CListWidgeItem_zel7a::DragInsertBefore:
        case CListWidgeItem_zel7a::DragInsertAfter: {
            // Only a list's own rows move; from anywhere else an insert is not offered.
            const bool before = target->dragLocation() == CListWidgeItem_zel7a::DragInsertBefore;
            // The confirmation runs first, so the move guard is consulted only for a drop that
            // passed the checks and any question.
            if (isSameList(source) && getDropConfirmatin(source, target, records, false) && !self.isNull() &&
                (m_dragMoveGuard == nullptr || m_dragMoveGuard->isAllowed())) {
                if (before)
                    makeSpace(rowBelow(target, -1), target, records);
                else
                    makeSpace(target, rowBelow(target, 1), records);
            }
            break;
        }
        case CListWidgeItem_zel7a::DragReplace:
            if (getDropConfirmatin(source, target, records, true) && !self.isNull() &&
                (m_dragCopyGuard == nullptr || m_dragCopyGuard->isAllowed()))
                fillWithItems(target, records);
            break;
        default:
            break;
        }
        if (self.isNull())
            return;
        // Reached after a refused or declined drop as well. That takes no rows from the source,
        // since startDrag ignores the outcome.
        event->acceptProposedAction();
        // Sets the focus once more when control is back in the event loop, after the drop has been
        // processed.
        QTimer::singleShot(0, this, [this] { setFocus(); });
    }
    clearMarkers();
    setDragStartItem(nullptr);
    emit selectionChanged();
}

bool CListWidge_zel7a::checkNoProtected(CListWidgeItem_zel7a* target, QList<QByteArray>& records,
                                        bool replace) const {
    // An insert changes a different range of rows, which insertRangeWritable checks later.
    if (!replace)
        return true;
    const int n = int(records.size()) - 1;
    if (n <= 0)
        return false;
    CListWidgeItem_zel7a* r = target;
    // Walks as many rows down from the target as were dragged, and stops early at the end of the
    // list. One locked row refuses the whole drop, before any row is written.
    for (int i = 0; i < n && r != nullptr; ++i, r = rowBelow(r, 1)) {
        if (r->isReadOnly() || r->isProtected()) {
            const_cast<CListWidge_zel7a*>(this)->showError(
                QStringLiteral("Error"),
                QString::asprintf("(%d) Is Read only or Protected", r->libSlotNumber()));
            return false;
        }
    }
    return true;
}

bool CListWidge_zel7a::checkDropLocation(const QWidget* source, CListWidgeItem_zel7a* target,
                                         QList<QByteArray>& records, bool replace) const {
    if (!isSameList(source))
        return true;
    if (records.isEmpty() || target == nullptr)
        return false;
    const QList<int> slotNumbers = NSListDrag::slotsOf(records.first());
    if (slotNumbers.isEmpty() || slotNumbers.first() < 0 || slotNumbers.last() < 0)
        return false;
    const int low = qMin(slotNumbers.first(), slotNumbers.last());
    const int high = qMax(slotNumbers.first(), slotNumbers.last());
    const int at = target->libSlotNumber();
    // Rows cannot be inserted into the span they come from. With slots 4 to 6 dragged, an insert
    // at target 5 is refused, while targets 3 and 7 pass. Replacing is allowed anywhere.
    return replace || at < low || at > high;
}

bool CListWidge_zel7a::checkInsertValid(CListWidgeItem_zel7a*, QList<QByteArray>& records,
                                        bool replace) const {
    if (replace)
        return true;
    const QList<int> slotNumbers = records.isEmpty() ? QList<int>() : NSListDrag::slotsOf(records.first());
    for (int i = 1; i < slotNumbers.size(); ++i) {
        // The slots must follow one another upwards: 4, 5, 6 passes, while 4, 6 is reported as
        // separated rows. makeSpace relies on this, because it shifts a single block of n rows
        // starting at the first slot.
        if (slotNumbers[i] != slotNumbers[0] + i) {
            const_cast<CListWidge_zel7a*>(this)->showError(
                QStringLiteral("Error"),
                QStringLiteral("Unsupported Operation: Separated rows cannot be inserted."));
            return false;
        }
    }
    return !slotNumbers.isEmpty();
}

bool CListWidge_zel7a::getDropConfirmatin(QWidget* source, CListWidgeItem_zel7a* target,
                                          QList<QByteArray>& records, bool replace) {
    // The checks run before any question, so the user is not asked about a drop that would be
    // refused anyway.
    if (!checkNoProtected(target, records, replace) || !checkDropLocation(source, target, records, replace) ||
        !checkInsertValid(target, records, replace))
        return false;
    if (!getPreference(kPrefConfirmLibraryStore, target))
        return true;
    const int n = int(records.size()) - 1;
    // Looks for the last row the drop would fill: for 3 dragged rows, the one 2 below the target.
    // If it does not exist, the user is told that too many rows are selected.
    const bool enough = rowBelow(target, n - 1) != nullptr;
    QString question;
    if (!enough) {
        if (replace)
            question = QStringLiteral("Too many rows are selected. \nStore anyway?");
    } else if (replace) {
        question = n == 1 ? QString::asprintf("Store to %s #%03d?", qPrintable(target->libraryName()),
                                              target->libSlotNumber())
                          : QStringLiteral("Store to multiple locations");
    }
    // For an insert the question stays empty, so it goes ahead without asking.
    return question.isEmpty() || askYesNo(question);
}

void CListWidge_zel7a::fillWithItems(CListWidgeItem_zel7a* start, QList<QByteArray>& records) {
    if (start == nullptr)
        return;
    clearSelection();
    // Makes the start row current without selecting it; the loop selects the rows that receive
    // data.
    selectionModel()->setCurrentIndex(indexFromItem(start), QItemSelectionModel::NoUpdate);
    CListWidgeItem_zel7a* r = start;
    // Index 0 holds the slot numbers, so data starts at 1. Records left over at a filler row or at
    // the end of the list are dropped.
    for (qsizetype i = 1; i < records.size() && r != nullptr && !r->isFiller(); ++i, r = rowBelow(r, 1)) {
        if (isEmptyRecord(records[i])) {
            r->clear();
        } else {
            r->setLibBufferAll(records[i]);
            r->setSelected(true);
            if (r->isProtected())
                r->protect();
        }
        repaintItem_Polymorphic(r);
    }
}

// Checks the whole range that makeSpace will rewrite, before the first write, so that a locked or
// unreadable row cannot stop the move halfway. The records must not be empty, which makeSpace
// ensures before calling.
bool CListWidge_zel7a::insertRangeWritable(CListWidgeItem_zel7a* above, CListWidgeItem_zel7a* below,
                                           const QList<QByteArray>& records) const {
    const int n = int(records.size()) - 1;
    const QList<int> slotNumbers = NSListDrag::slotsOf(records.first());
    CListWidgeItem_zel7a* first = slotNumbers.isEmpty() ? nullptr : rowOfSlot(slotNumbers.first());
    if (first == nullptr || n <= 0)
        return false;
    // A missing row above means an insert at the very top. The value -1 is below any real slot, so
    // this counts as a move up.
    const int a = above != nullptr ? above->libSlotNumber() : -1;
    // The rows whose data changes: from the first dragged row down to above (a move down), or
    // from below down to the last dragged row (a move up).
    int from = -1, to = -1;
    // Dragging slots 2 and 3 to between 6 and 7 changes 2 to 6. Dragging 5 and 6 to between 1 and
    // 2 also changes 2 to 6. Rows outside that range keep their data.
    if (slotNumbers.first() < a) {
        from = indexOf(first);
        to = indexOf(above);
    } else if (slotNumbers.first() > a) {
        from = below != nullptr ? indexOf(below) : 0;
        to = indexOf(first) + n - 1;
    }
    if (from < 0 || to < from || to >= rowCount())
        return false;
    for (int i = from; i <= to; ++i) {
        CListWidgeItem_zel7a* r = row(i);
        if (r == nullptr || r->isFiller())
            return false;
        if (r->isReadOnly() || r->isProtected()) {
            const_cast<CListWidge_zel7a*>(this)->showError(
                QStringLiteral("Error"),
                QString::asprintf("(%d) Is Read only or Protected", r->libSlotNumber()));
            return false;
        }
        // Every slot that moves must be readable before anything is written.
        QByteArray data;
        if (r->isValid() && (!r->getLibBufferAll(data) || data.isEmpty()))
            return false;
    }
    return true;
}

// Moves n dragged rows into the gap between above and below. The rows in between are shifted by n
// towards the old place, then the dragged data is written from the records. Shifting may overwrite
// the dragged rows, because the records already hold their contents.
void CListWidge_zel7a::makeSpace(CListWidgeItem_zel7a* above, CListWidgeItem_zel7a* below,
                                 QList<QByteArray>& records) {
    const int n = int(records.size()) - 1;
    if (n <= 0)
        return;
    const QList<int> slotNumbers = NSListDrag::slotsOf(records.first());
    CListWidgeItem_zel7a* first = slotNumbers.isEmpty() ? nullptr : rowOfSlot(slotNumbers.first());
    if (first == nullptr)
        return;
    const int a = above != nullptr ? above->libSlotNumber() : -1;
    const int b = slotNumbers.first();
    if (b == a || (b < a && above == first))
        return;
    // Nothing is copied unless every row of the shifted range may be written.
    if (!insertRangeWritable(above, below, records))
        return;
    if (b < a) {
        // The shift runs n rows past above, and those extra copies land where the records go next.
        // Slots 2 and 3 dropped after 6: rows 4 to 8 are copied to 2 to 6, then the records
        // overwrite 5 and 6. Near the end of the list the last row is the limit.
        CListWidgeItem_zel7a* end = rowBelow(above, n);
        if (end == nullptr)
            end = row(rowCount() - 1);
        moveItemsUp(first, end, n);
        fillWithItems(rowBelow(above, -(n - 1)), records);
    } else {
        // Slots 5 and 6 dropped between 1 and 2: rows 4, 3 and 2 are copied to 6, 5 and 4, then
        // the records fill 2 and 3.
        CListWidgeItem_zel7a* last = rowBelow(first, n - 1);
        moveItemsDown(last, above, n);
        fillWithItems(below, records);
    }
}

void CListWidge_zel7a::moveItemsUp(CListWidgeItem_zel7a* first, CListWidgeItem_zel7a* end, int n) {
    if (first == nullptr || end == nullptr || n == 0)
        return;
    // The end row is itself still copied here, whereas moveItemsDown stops before its end row.
    const CListWidgeItem_zel7a* stop = rowBelow(end, 1);
    CListWidgeItem_zel7a* source = rowBelow(first, n);
    CListWidgeItem_zel7a* destination = first;
    // Goes from top to bottom, so each row is read before a later copy overwrites it: with n = 2,
    // row 4 goes to 2 first and is only then replaced by row 6.
    while (source != nullptr && destination != nullptr && source != stop) {
        copyElemToElem(source, destination);
        source = rowBelow(source, 1);
        destination = rowBelow(destination, 1);
    }
}

void CListWidge_zel7a::moveItemsDown(CListWidgeItem_zel7a* last, CListWidgeItem_zel7a* end, int n) {
    if (last == nullptr || n == 0)
        return;
    CListWidgeItem_zel7a* source = rowBelow(last, -n);
    CListWidgeItem_zel7a* destination = last;
    // Goes from bottom to top for the same reason: row 4 goes to 6 before row 2 is written into 4.
    // A null end lets the shift run up to the top of the list.
    while (source != nullptr && destination != nullptr && source != end) {
        copyElemToElem(source, destination);
        source = rowBelow(source, -1);
        destination = rowBelow(destination, -1);
    }
}

void CListWidge_zel7a::copyElemToElem(CListWidgeItem_zel7a* source, CListWidgeItem_zel7a* destination) {
    if (source == nullptr || destination == nullptr)
        return;
    if (source->isValid()) {
        QByteArray data;
        // If the source cannot be read, the destination keeps its old data.
        if (source->getLibBufferAll(data))
            destination->setLibBufferAll(data);
        repaintItem_Polymorphic(destination);
    } else if (destination->isValid()) {
        destination->clear();
        repaintItem_Polymorphic(destination);
    }
}

// ---------------------------------------------------------------- viewport filter

ListWidgeViewportEventFilter::ListWidgeViewportEventFilter(CListWidge_zel7a* list)
    : QObject(list), m_list(list) {}

// Filters two widgets. On the header it turns list drags into upward scrolling. For other watched
// events it withholds mouse and drag events that do not hit a real row, so the list's handlers are
// not run for filler rows or empty space.
bool ListWidgeViewportEventFilter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_header && m_header != nullptr) {
        // A drag over the header, just above the rows, scrolls the list up.
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (!isListDrag(drag, m_list->dragType()))
                return false;
            // The enter event has to be accepted, or Qt would send no drag moves to the header.
            // The moves are then ignored, which keeps the drop itself from being allowed.
            if (event->type() == QEvent::DragEnter)
                drag->accept();
            else
                drag->ignore(); // nothing is dropped on the header
            // doMyAutoScroll compares with the viewport's geometry inside the list, so the header
            // position is first mapped to the list.
            m_list->doMyAutoScroll(m_header->mapTo(m_list, drag->position().toPoint()));
            return true;
        }
        case QEvent::DragLeave:
        case QEvent::Drop:
            m_list->doMyAutoScroll(QPoint(0, 0));
            return event->type() == QEvent::Drop;
        default:
            return false;
        }
    }
    QPoint pos;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        pos = static_cast<QDropEvent*>(event)->position().toPoint();
        break;
    default:
        // A drag leaving has no position: it always reaches the list, which clears its markers.
        return QObject::eventFilter(watched, event);
    }
    const auto* r = dynamic_cast<CListWidgeItem_zel7a*>(m_list->itemAt(pos));
    // Returning false lets the event go on to the list; over a real row nothing is held back.
    if (r != nullptr && !r->isFiller())
        return false;
    if (event->type() == QEvent::DragMove || event->type() == QEvent::Drop) {
        // Nothing is dropped here: the markers of the last row hovered go.
        static_cast<QDropEvent*>(event)->ignore();
        m_list->clearMarkers();
    }
    return true;
}

// ---------------------------------------------------------------- paired list

CPairedListWidge_zel7a::CPairedListWidge_zel7a(QWidget* parent, const char* name)
    : CListWidge_zel7a(parent, name) {
    connect(this, qOverload<QTreeWidgetItem*>(&CListWidge_zel7a::clicked), this,
            &CPairedListWidge_zel7a::slotClicked);
}

CPairedListWidge_zel7a::~CPairedListWidge_zel7a() = default;

// Matches the visible rows of both lists in order and makes the other list follow this one's
// selection. The link is one-way, so each list needs its own call. The pairs are pointers taken at
// this moment: when rows are added, removed or hidden, it has to be called again.
void CPairedListWidge_zel7a::setPair(CPairedListWidge_zel7a* other) {
    // The former partner is disconnected first, or it would go on following this list.
    if (!m_partner.isNull())
        disconnect(this, qOverload<>(&CListWidge_zel7a::selectionChanged), m_partner.data(),
                   &CPairedListWidge_zel7a::slotSelectionChanged);
    m_partner = other;
    m_pairs.clear();
    if (other == nullptr)
        return;
    int j = 0;
    for (int i = 0; i < rowCount(); ++i) {
        CListWidgeItem_zel7a* own = row(i);
        if (own == nullptr || own->isHidden())
            continue;
        // Hidden rows are skipped on both sides. If row 1 is hidden here and row 0 in the other
        // list, row 0 pairs with 1 and row 2 with 2. Rows left over here get a null partner.
        while (j < other->rowCount() && other->row(j) != nullptr && other->row(j)->isHidden())
            ++j;
        m_pairs.insert(own, j < other->rowCount() ? other->row(j) : nullptr);
        ++j;
    }
    connect(this, qOverload<>(&CListWidge_zel7a::selectionChanged), other,
            &CPairedListWidge_zel7a::slotSelectionChanged);
}

CListWidgeItem_zel7a* CPairedListWidge_zel7a::partnerRow(const QTreeWidgetItem* r) const {
    return m_pairs.value(r, nullptr);
}

bool CPairedListWidge_zel7a::isSameList(const QWidget* source) const {
    // The partner counts as the same list, so rows dragged from it can be inserted as a move, and
    // checkDropLocation compares their slots.
    return source != nullptr && (source == this || source == m_partner.data());
}

// Runs in the list that follows: the partner has signalled, and this list copies the selected
// state of the paired rows. It looks them up in its own pairs, so it needs setPair as well.
void CPairedListWidge_zel7a::slotSelectionChanged() {
    if (!m_partner.isNull()) {
        // Quietly: a change reported row by row would send the partner back to copying from a
        // half-copied list, and the two would undo each other's selection.
        const QSignalBlocker quiet(this);
        for (int i = 0; i < rowCount(); ++i) {
            CListWidgeItem_zel7a* own = row(i);
            CListWidgeItem_zel7a* other = own != nullptr && !own->isHidden() ? partnerRow(own) : nullptr;
            if (other != nullptr && other->isSelected() != own->isSelected()) {
                own->setSelected(other->isSelected());
                repaintItem_Polymorphic(own);
            }
        }
    }
    // Outside the block that silences the signals, so it also runs without a partner.
    updateButtons();
}

void CPairedListWidge_zel7a::slotClicked(QTreeWidgetItem* r) {
    CListWidgeItem_zel7a* other = partnerRow(r);
    // Moves the partner's current row along and leaves its selection alone, which
    // slotSelectionChanged takes care of.
    if (other != nullptr && !m_partner.isNull())
        m_partner->selectionModel()->setCurrentIndex(m_partner->indexFromItem(other),
                                                     QItemSelectionModel::NoUpdate);
}

void CPairedListWidge_zel7a::focusInEvent(QFocusEvent* event) {
    QTreeWidget::focusInEvent(event);
    if (m_partner.isNull() || QApplication::focusWidget() == m_partner.data())
        return;
    restoreSelectionOnFocusIn(event->reason());
    m_partner->restoreSelectionOnFocusIn(event->reason());
}

void CPairedListWidge_zel7a::focusOutEvent(QFocusEvent* event) {
    // Calls QTreeWidget directly, because the hiding below has to treat both lists as one.
    QTreeWidget::focusOutEvent(event);
    // If the focus went to the partner, the pair as a whole still has it, and the selection stays
    // visible in both.
    if (m_partner.isNull() || QApplication::focusWidget() == m_partner.data())
        return;
    if (hidesSelection(event)) {
        hideSelectionOnFocusOut();
        m_partner->hideSelectionOnFocusOut();
    } else {
        forgetHiddenSelection();
        m_partner->forgetHiddenSelection();
    }
}

void CPairedListWidge_zel7a::dropEvent(QDropEvent* event) {
    CListWidge_zel7a::dropEvent(event);
    if (!m_partner.isNull())
        m_partner->CListWidge_zel7a::setDragStartItem(nullptr);
}

// The call on the partner names the base class on purpose. The partner's own version would call
// back into this list, and the two would recurse without end. The other forwarding methods here do
// the same.
void CPairedListWidge_zel7a::clearSelection() {
    CListWidge_zel7a::clearSelection();
    if (!m_partner.isNull())
        m_partner->CListWidge_zel7a::clearSelection();
}

void CPairedListWidge_zel7a::setDragStartItem(CListWidgeItem_zel7a* r) {
    CListWidge_zel7a::setDragStartItem(r);
    // The partner marks its matching row as the drag start, so its dragMoveEvent refuses that row
    // just as this list refuses the original.
    if (!m_partner.isNull())
        m_partner->CListWidge_zel7a::setDragStartItem(r != nullptr ? partnerRow(r) : nullptr);
}

void CPairedListWidge_zel7a::setEditing(bool on) {
    CListWidge_zel7a::setEditing(on);
    if (!m_partner.isNull())
        m_partner->CListWidge_zel7a::setEditing(on);
}

bool CPairedListWidge_zel7a::isAllowInsert(QDragMoveEvent* event, CListWidgeItem_zel7a* target) const {
    return CListWidge_zel7a::isAllowInsert(event, target);
}

void CPairedListWidge_zel7a::repaintItem_Polymorphic(QTreeWidgetItem* r) const {
    CListWidge_zel7a::repaintItem_Polymorphic(r);
    // A row without a partner gives null here, which the base version ignores.
    if (!m_partner.isNull())
        m_partner->CListWidge_zel7a::repaintItem_Polymorphic(partnerRow(r));
}

void CPairedListWidge_zel7a::moveItemsUp(CListWidgeItem_zel7a* first, CListWidgeItem_zel7a* end, int n) {
    CListWidge_zel7a::moveItemsUp(first, end, n);
}

void CPairedListWidge_zel7a::moveItemsDown(CListWidgeItem_zel7a* last, CListWidgeItem_zel7a* end, int n) {
    CListWidge_zel7a::moveItemsDown(last, end, n);
}

bool CPairedListWidge_zel7a::checkDropLocation(const QWidget* source, CListWidgeItem_zel7a* target,
                                               QList<QByteArray>& records, bool replace) const {
    return CListWidge_zel7a::checkDropLocation(source, target, records, replace);
}

void CPairedListWidge_zel7a::UpdatePointers(CListWidgeItem_zel7a*& pointer, CListWidgeItem_zel7a* r,
                                            CListWidgeItem_zel7a::enum_DragInsertReplace marker) {
    // The partner must be handled before the base call, which overwrites pointer and would lose
    // the row whose paired marker has to go. Only the rows in the partner are marked; its own
    // m_dropTarget and m_dropNeighbour are not touched.
    if (!m_partner.isNull()) {
        if (CListWidgeItem_zel7a* old = pointer != nullptr ? partnerRow(pointer) : nullptr) {
            old->setDragLocation(CListWidgeItem_zel7a::DragNone);
            m_partner->CListWidge_zel7a::repaintItem_Polymorphic(old);
        }
        if (CListWidgeItem_zel7a* now = r != nullptr ? partnerRow(r) : nullptr) {
            now->setDragLocation(marker);
            m_partner->CListWidge_zel7a::repaintItem_Polymorphic(now);
        }
    }
    CListWidge_zel7a::UpdatePointers(pointer, r, marker);
}

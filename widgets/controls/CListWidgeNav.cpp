// Clicks, keys, focus, the centred-selection mode between filler rows, and the in-place editors.
#include "widgets/controls/CListWidge_zel7a.h"

#include "platform/utilities/CNumEdit_zel7a.h"
#include "platform/utilities/NS_Utilities.h"
#include "widgets/controls/CNameEditor_zel7a.h"
#include "widgets/controls/CPopup_zel7a.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>

// ---------------------------------------------------------------- modes and signals

void CListWidge_zel7a::onItemSelectionChanged() {
    // Each change goes out in two forms: a bare signal, and one carrying the first selected row,
    // or null when nothing is selected. setupCentreScroll decides which form drives this list's
    // own slots.
    const QList<CListWidgeItem_zel7a*> rows = selectedRows();
    emit selectionChanged();
    emit selectionChanged(rows.isEmpty() ? nullptr : rows.first());
}

void CListWidge_zel7a::onItemClicked(QTreeWidgetItem* r, int column) {
    emit clicked(r, m_lastMousePos, column);
    emit clicked(r);
}

void CListWidge_zel7a::onItemDoubleClicked(QTreeWidgetItem* r, int column) {
    emit doubleClicked(r, m_lastMousePos, column);
}

void CListWidge_zel7a::updateButtons() {
    // The qualified name fixes the call to this class's own slot without arguments, even where a
    // subclass has one of the same name.
    CListWidge_zel7a::slotSelectionChanged();
}

// Wires the list's signals to its own slots for the current mode. Plain mode listens to the
// signals with a position and column and to the bare selectionChanged; centred mode listens to the
// ones that carry only a row. UniqueConnection lets this run again for the same mode without a
// slot being called twice.
void CListWidge_zel7a::setupCentreScroll() {
    using Self = CListWidge_zel7a;
    if (!m_bDoCentreSel) {
        connect(this, qOverload<QTreeWidgetItem*, const QPoint&, int>(&Self::doubleClicked), this,
                &Self::doubleClickedSlot, Qt::UniqueConnection);
        connect(this, qOverload<QTreeWidgetItem*, const QPoint&, int>(&Self::clicked), this,
                qOverload<QTreeWidgetItem*, const QPoint&, int>(&Self::clickedSlot), Qt::UniqueConnection);
        connect(this, qOverload<>(&Self::selectionChanged), this, &Self::updateButtons, Qt::UniqueConnection);
        // With no receiver named, disconnect drops every listener of this signal, those connected
        // from outside the class included. The same holds for the disconnects in the other branch,
        // so outside listeners must connect after the mode is set.
        disconnect(this, qOverload<QTreeWidgetItem*>(&Self::selectionChanged), nullptr, nullptr);
    } else {
        disconnect(this, qOverload<>(&Self::selectionChanged), nullptr, nullptr);
        connect(this, qOverload<QTreeWidgetItem*>(&Self::selectionChanged), this,
                qOverload<QTreeWidgetItem*>(&Self::slotSelectionChanged), Qt::UniqueConnection);
        connect(this, qOverload<QTreeWidgetItem*>(&Self::clicked), this,
                qOverload<QTreeWidgetItem*>(&Self::clickedSlot), Qt::UniqueConnection);
        disconnect(this, qOverload<QTreeWidgetItem*, const QPoint&, int>(&Self::doubleClicked), nullptr,
                   nullptr);
    }
}

void CListWidge_zel7a::setDoCentreSel(const bool on) {
    // The flag must be stored first, because setupCentreScroll reads it to choose the connections.
    m_bDoCentreSel = on;
    setupCentreScroll();
}

void CListWidge_zel7a::setEditing(bool on) {
    m_editing = on;
}

void CListWidge_zel7a::doubleClickedSlot(QTreeWidgetItem* r, const QPoint& pos, int column) {
    auto* listRow = dynamic_cast<CListWidgeItem_zel7a*>(r);
    // The cast gives null for a null item or one of another type, and a negative column means that
    // no cell was hit.
    if (listRow == nullptr || column < 0)
        return;
    // The buttons go off before the cell handles the click. The bare selectionChanged at the end
    // reaches updateButtons in plain mode, so their state is worked out after the cell has
    // changed.
    disableAllButtons();
    if (listRow->cellDoubleClicked(column, pos))
        repaintItem_Polymorphic(listRow);
    emit selectionChanged();
}

void CListWidge_zel7a::clickedSlot(QTreeWidgetItem* r, const QPoint& pos, int column) {
    auto* listRow = dynamic_cast<CListWidgeItem_zel7a*>(r);
    if (listRow == nullptr || column < 0)
        return;
    disableAllButtons();
    if (listRow->cellClicked(column, pos))
        repaintItem_Polymorphic(listRow);
    emit selectionChanged();
    // Does nothing outside centred mode, where scrollToNextNotDummy returns at once.
    scrollToNextNotDummy(r);
}

void CListWidge_zel7a::clickedSlot(QTreeWidgetItem* r) {
    scrollToNextNotDummy(r);
}

void CListWidge_zel7a::slotSelectionChanged(QTreeWidgetItem* r) {
    scrollToNextNotDummy(r);
}

// ---------------------------------------------------------------- centred mode

int CListWidge_zel7a::contentsY() const {
    return verticalScrollBar()->value();
}

int CListWidge_zel7a::visibleHeight() const {
    return viewport()->height();
}

// Moves the view by whole rows so that the given row comes near the middle. With a view 200 high,
// rows 20 high and the row's top at 170, target is 70 and steps is 3, so the view scrolls by 60
// and the row ends at 110, if the scroll bar's range allows it.
void CListWidge_zel7a::scrollABit(QTreeWidgetItem* r) {
    auto* listRow = dynamic_cast<CListWidgeItem_zel7a*>(r);
    if (listRow == nullptr || listRow->height() <= 0)
        return;
    // The row's position in the contents less the scroll position is its place in the view.
    const int target = visualItemRect(r).top() - visibleHeight() / 2;
    const int steps = target / listRow->height();
    // The division rounds towards zero, so a row less than one row height from the middle stays
    // where it is.
    if (steps == 0)
        return;
    // The flag tells scrollContentsBy to scroll the view for real and not to turn the movement
    // into a selection step. The earlier value is put back, not false, because resizeEvent calls
    // this with the flag already set.
    const bool wasInternal = m_internalScroll;
    m_internalScroll = true;
    verticalScrollBar()->setValue(contentsY() + steps * listRow->height());
    m_internalScroll = wasInternal;
}

// Keeps the selection on real rows in centred mode. A real row is brought to the middle; a filler
// is deselected and the walk goes on to the nearest real row, which is selected in its place.
void CListWidge_zel7a::scrollToNextNotDummy(QTreeWidgetItem* r) {
    if (!m_bDoCentreSel)
        return;
    // Changing the selection below can lead back here through slotSelectionChanged. A call that
    // finds the flag set clears it and returns, so a further nested call runs in full and can
    // centre the newly selected row. The flag is static and therefore shared by all lists.
    static bool running = false;
    if (running) {
        running = false;
        return;
    }
    running = true;
    auto* listRow = dynamic_cast<CListWidgeItem_zel7a*>(r);
    if (listRow != nullptr && listRow->isFiller()) {
        clearSelection();
        // Fillers with a negative slot number stand above the real rows, so the search goes down
        // from them; from the others it goes up.
        const int step = listRow->libSlotNumber() < 0 ? 1 : -1;
        CListWidgeItem_zel7a* at = listRow;
        while (at != nullptr && at->isFiller()) {
            scrollABit(at);
            at = rowBelow(at, step);
        }
        // If the walk runs off the list because there are only fillers, nothing is left selected.
        if (at != nullptr) {
            // NoUpdate moves only the current row, the one the keyboard starts from; the selection
            // is set separately on the next line.
            selectionModel()->setCurrentIndex(indexFromItem(at), QItemSelectionModel::NoUpdate);
            at->setSelected(true);
        }
    } else if (listRow != nullptr) {
        scrollABit(listRow);
    }
    running = false;
}

// Moves the selection by n rows, up for a positive n and down for a negative one. The whole way is
// walked before anything changes, so a step of 3 with only two real rows left does nothing at all
// instead of stopping at the last one.
void CListWidge_zel7a::scrollByItems(int n) {
    const QList<CListWidgeItem_zel7a*> rows = selectedRows();
    if (rows.isEmpty())
        return;
    CListWidgeItem_zel7a* start = rows.first();
    CListWidgeItem_zel7a* at = start;
    const int step = n > 0 ? -1 : 1;
    for (int i = 0; i < qAbs(n); ++i) {
        at = rowBelow(at, step);
        if (at == nullptr || at->isFiller())
            return; // ended on a filler or past the end: nothing changes
    }
    if (at == start)
        return;
    selectionModel()->setCurrentIndex(indexFromItem(at), QItemSelectionModel::NoUpdate);
    // The new row is selected before the old one is let go, so listeners do not see an empty
    // selection in between.
    at->setSelected(true);
    start->setSelected(false);
}

void CListWidge_zel7a::scrollContentsBy(int dx, int dy) {
    if (m_bDoCentreSel && !m_internalScroll && dy != 0) {
        // Scrolling from outside (the scroll bar) moves the selection by one row instead; the
        // view goes back to where it was and follows the selection.
        const int wanted = contentsY();
        const int was = wanted + dy;
        {
            // With its signals blocked, setting the bar back does not call scrollContentsBy again.
            const QSignalBlocker quiet(verticalScrollBar());
            verticalScrollBar()->setValue(was);
        }
        if (dx != 0)
            QTreeWidget::scrollContentsBy(dx, 0);
        // The difference equals dy, which Qt gives as old value less new. Dragging the bar down
        // from 40 to 60 gives -20, so scrollByItems gets -1 and the selection goes one row down,
        // however far the bar was moved.
        scrollByItems(was - wanted < 1 ? -1 : 1);
        return;
    }
    // Sent before the view moves, so the name and number editors, which listen to it, end their
    // edit while their cell is still under them. The scroll bar already holds the new value here.
    emit contentsMoving(horizontalScrollBar()->value(), contentsY());
    QTreeWidget::scrollContentsBy(dx, dy);
}

void CListWidge_zel7a::slotContentsMoving(int, int y) {
    if (!m_bDoCentreSel || m_internalScroll)
        return;
    const QList<CListWidgeItem_zel7a*> rows = selectedRows();
    if (rows.isEmpty() || rows.first()->height() <= 0)
        return;
    const int n = (y - contentsY() / 2) / rows.first()->height();
    if (n != 0) {
        scrollByItems(-n);
        viewport()->update();
    }
}

void CListWidge_zel7a::wheelEvent(QWheelEvent* event) {
    if (!m_bDoCentreSel) {
        QTreeWidget::wheelEvent(event);
        return;
    }
    const QPoint delta = event->angleDelta();
    // One wheel event moves one row, whatever the size of its delta. Turning the wheel away from
    // the user gives a positive value and moves the selection up.
    if (delta.y() != 0)
        scrollByItems(delta.y() > 0 ? 1 : -1);
    // Accepted even when the selection could not move, so the event does not pass on to a parent
    // that would scroll instead.
    event->accept();
}

namespace {

// The first selected row in list order, read from the selection's few ranges instead of asking
// every row whether it is selected.
CListWidgeItem_zel7a* firstSelectedRow(const CListWidge_zel7a& list) {
    // The ranges come in no particular order, so the smallest top wins: ranges 7 to 9 and 2 to 3
    // give row 2. A valid parent would mean a nested row, whose number does not count in the list
    // itself.
    int first = -1;
    for (const QItemSelectionRange& range : list.selectionModel()->selection())
        if (!range.parent().isValid() && (first < 0 || range.top() < first))
            first = range.top();
    return first < 0 ? nullptr : list.row(first);
}

} // namespace

// In centred mode, shows just enough fillers on both sides for the first and the last real row to
// reach the middle, then centres the selection again. The base class goes first so that the new
// view height is in place.
void CListWidge_zel7a::resizeEvent(QResizeEvent* event) {
    QTreeWidget::resizeEvent(event);
    if (!m_bDoCentreSel)
        return;
    const bool wasInternal = m_internalScroll;
    // Hiding or showing rows can change the scroll range and with it the scroll position. The flag
    // keeps such movements from shifting the selection.
    m_internalScroll = true;
    // The rows through the root, which hands each out as it holds it; topLevelItem looks the list
    // up anew for every row.
    const QTreeWidgetItem* root = invisibleRootItem();
    const int count = root->childCount();
    // The cast is unchecked, so every top-level row must be a CListWidgeItem_zel7a.
    const auto rowAt = [root](int i) { return static_cast<CListWidgeItem_zel7a*>(root->child(i)); };
    CListWidgeItem_zel7a* visible = nullptr;
    // The first row that is not hidden supplies the height used for the sum below, which takes all
    // rows to be equally high.
    for (int i = 0; i < count && visible == nullptr; ++i)
        if (!rowAt(i)->isHidden())
            visible = rowAt(i);
    if (visible != nullptr && visible->height() > 0) {
        // A view 210 high with rows of 20 holds 10 rows, so half is 5 and up to five fillers are
        // shown on each side.
        const int half = (visibleHeight() / visible->height()) / 2;
        int above = 0, below = 0;
        for (int i = 0; i < count; ++i) {
            CListWidgeItem_zel7a* r = rowAt(i);
            if (!r->isFiller())
                continue;
            // The two sides are counted apart. With half at 5 and eight fillers above, the first
            // five in list order are shown and the other three are hidden.
            int& shown = r->libSlotNumber() < 0 ? above : below;
            // Hiding a row as it is hidden already lays every row out again at the next resize.
            if (const bool hide = shown >= half; r->isHidden() != hide)
                r->setHidden(hide);
            ++shown;
        }
    }
    // Centred once the fillers above it show as many as fit the new height: centred before, a
    // list made smaller kept the place the larger one had, its selection far below the middle or
    // out of sight.
    if (CListWidgeItem_zel7a* selected = firstSelectedRow(*this))
        scrollABit(selected);
    m_internalScroll = wasInternal;
}

// ---------------------------------------------------------------- keys

void CListWidge_zel7a::selectForKey(CListWidgeItem_zel7a* r) {
    if (r == nullptr)
        return;
    // The old selection is cleared before the current row moves in the multiple modes and after it
    // in single mode. It has to go in either case, since setSelected adds a row without
    // deselecting the others.
    if (selectionMode() != QAbstractItemView::SingleSelection)
        clearSelection();
    selectionModel()->setCurrentIndex(indexFromItem(r), QItemSelectionModel::NoUpdate);
    if (selectionMode() == QAbstractItemView::SingleSelection)
        clearSelection();
    r->setSelected(true);
    scrollToItem(r);
}

// Looks for the first row that is neither filler nor hidden. The key counts as handled even if
// there is none.
bool CListWidge_zel7a::doKeyHome() {
    for (int i = 0; i < rowCount(); ++i)
        if (CListWidgeItem_zel7a* r = row(i); r != nullptr && !r->isFiller() && !r->isHidden()) {
            selectForKey(r);
            break;
        }
    return true;
}

bool CListWidge_zel7a::doKeyEnd() {
    for (int i = rowCount() - 1; i >= 0; --i)
        if (CListWidgeItem_zel7a* r = row(i); r != nullptr && !r->isFiller() && !r->isHidden()) {
            selectForKey(r);
            break;
        }
    return true;
}

// Moves the selection by a page, 1 for down and -1 for up. It stops early at the last real row, so
// a page of 10 with four rows left moves by four.
void CListWidge_zel7a::pageBy(int direction) {
    const QList<CListWidgeItem_zel7a*> rows = selectedRows();
    if (rows.isEmpty())
        return;
    CListWidgeItem_zel7a* at = rows.first();
    int n = at->height() > 0 ? visibleHeight() / at->height() : 1;
    // The selected row sits in the middle in this mode, so the edge of the view is only half a
    // page away.
    if (m_bDoCentreSel)
        n /= 2;
    for (; n > 0; --n) {
        CListWidgeItem_zel7a* next = rowBelow(at, direction);
        if (next == nullptr || next->isFiller())
            break;
        at = next;
    }
    selectForKey(at);
}

bool CListWidge_zel7a::doPageUp() {
    pageBy(-1);
    return true;
}

bool CListWidge_zel7a::doPageDown() {
    pageBy(1);
    return true;
}

// True means that the key must be swallowed: the next row up is a filler. With no selection or at
// the very top it is false, and Qt handles the key.
bool CListWidge_zel7a::checkMoveUp() {
    const QList<CListWidgeItem_zel7a*> rows = selectedRows();
    const CListWidgeItem_zel7a* above = rows.isEmpty() ? nullptr : rowBelow(rows.first(), -1);
    return above != nullptr && above->isFiller();
}

bool CListWidge_zel7a::checkMoveDown() {
    const QList<CListWidgeItem_zel7a*> rows = selectedRows();
    const CListWidgeItem_zel7a* below = rows.isEmpty() ? nullptr : rowBelow(rows.first(), 1);
    return below != nullptr && below->isFiller();
}

// A return swallows the key, while a break hands it to QTreeWidget. Up and Down go on to Qt unless
// they would land on a filler.
void CListWidge_zel7a::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Home:
        doKeyHome();
        return;
    case Qt::Key_End:
        doKeyEnd();
        return;
    case Qt::Key_PageUp:
        doPageUp();
        return;
    case Qt::Key_PageDown:
        doPageDown();
        return;
    case Qt::Key_Up:
        if (checkMoveUp())
            return;
        break;
    case Qt::Key_Down:
        if (checkMoveDown())
            return;
        break;
    case Qt::Key_Space:
        // Swallowed, so that QTreeWidget does not apply its own selection handling for the space
        // bar.
        return;
    case Qt::Key_Tab:
        // Qt can offer Tab to focusNextPrevChild before it arrives as a key press, so both places
        // lead to the opposite list.
        if (oppositeList != nullptr) {
            oppositeList->setFocus(Qt::TabFocusReason);
            return;
        }
        break;
    default:
        break;
    }
    QTreeWidget::keyPressEvent(event);
}

bool CListWidge_zel7a::focusNextPrevChild(bool next) {
    // Only forward movement is redirected; Shift+Tab follows the usual focus order.
    if (next && oppositeList != nullptr) {
        oppositeList->setFocus(Qt::TabFocusReason);
        return true;
    }
    return QTreeWidget::focusNextPrevChild(next);
}

// ---------------------------------------------------------------- focus

void CListWidge_zel7a::hideSelectionOnFocusOut() {
    // Remembered before the rows are deselected, so that restoreSelectionOnFocusIn can bring them
    // back.
    m_hiddenSelection = selectedRows();
    {
        // Deselecting row by row would send a signal for each one. They are held back here and a
        // single bare selectionChanged follows once all rows are done.
        const QSignalBlocker quiet(this);
        for (CListWidgeItem_zel7a* r : m_hiddenSelection) {
            r->setSelected(false);
            repaintItem_Polymorphic(r);
        }
    }
    emit selectionChanged();
    m_dragStart = nullptr;
}

void CListWidge_zel7a::forgetHiddenSelection() {
    m_hiddenSelection.clear();
}

void CListWidge_zel7a::restoreSelectionOnFocusIn(Qt::FocusReason reason) {
    // Only the rows the focus-out just before took away come back, and only once: the user's
    // selection since then is the user's.
    QList<CListWidgeItem_zel7a*> rows;
    for (CListWidgeItem_zel7a* r : std::as_const(m_hiddenSelection))
        if (indexOf(r) >= 0) // rows taken out of the list meanwhile are let go
            rows.append(r);
    m_hiddenSelection.clear();
    if (rows.isEmpty())
        return;
    // After a mouse click the view stays put, since scrolling would move another row under the
    // pointer.
    if (reason != Qt::MouseFocusReason)
        scrollToItem(rows.first());
    {
        const QSignalBlocker quiet(this);
        for (CListWidgeItem_zel7a* r : rows) {
            r->setSelected(true);
            repaintItem_Polymorphic(r);
        }
    }
    emit selectionChanged();
}

// Switching to another window or opening a pop-up menu leaves the selection visible; any other
// loss of focus hides it.
bool CListWidge_zel7a::hidesSelection(const QFocusEvent* focusOut) {
    return focusOut->reason() != Qt::ActiveWindowFocusReason && focusOut->reason() != Qt::PopupFocusReason;
}

void CListWidge_zel7a::focusOutEvent(QFocusEvent* event) {
    QTreeWidget::focusOutEvent(event);
    if (hidesSelection(event))
        hideSelectionOnFocusOut();
    else
        forgetHiddenSelection(); // the selection stays in view: the next focus-in gives nothing back
}

void CListWidge_zel7a::focusInEvent(QFocusEvent* event) {
    QTreeWidget::focusInEvent(event);
    restoreSelectionOnFocusIn(event->reason());
}

void CListWidge_zel7a::clearSelection() {
    QTreeWidget::clearSelection();
    // Without this, the next focus-in would select rows again that the caller had just cleared.
    m_hiddenSelection.clear();
}

// ---------------------------------------------------------------- number editor

void CListWidge_zel7a::doNumEditBox(CListWidgeItem_zel7a* r, QObject* receiver, const QString& text,
                                    const QString& format, QRect& rect) {
    // All three editors share this field, and their end handlers read it through editedRowAlive.
    m_editedRow = r;
    auto* frame = new QWidget(viewport());
    frame->setGeometry(rect);
    QPalette colours = frame->palette();
    colours.setColor(QPalette::Window, palette().color(QPalette::Base));
    colours.setColor(QPalette::WindowText, palette().color(QPalette::Text));
    frame->setPalette(colours);
    frame->setAutoFillBackground(true);
    frame->show();
    m_numEditFrame = frame;

    auto* edit = new NS_Utilities::CNumEdit_zel7a(frame, "numEdit");
    // Connected by name, so the receiver can be any QObject with a slot acceptNum(double). The
    // number reaches it this way; numEditDone only closes the editor.
    if (receiver != nullptr)
        connect(edit, SIGNAL(numberProposed(double)), receiver, SLOT(acceptNum(double)));
    connect(edit, &NS_Utilities::CNumEdit_zel7a::inputAccepted, this, &CListWidge_zel7a::numEditDone);
    connect(edit, &NS_Utilities::CNumEdit_zel7a::inputAborted, this, &CListWidge_zel7a::numEditDone);
    // Scrolling takes the number; both connections go with the frame.
    connect(this, &CListWidge_zel7a::contentsMoving, edit, &NS_Utilities::CNumEdit_zel7a::acceptInput);
    // Qt calls slots in the order they were connected, so the number is accepted before this
    // closes the frame. Naming the frame as context ends the connection when it is deleted.
    connect(this, &CListWidge_zel7a::contentsMoving, frame, [this] { numEditDone(); });
    // An empty format falls back to one decimal, so 2.25 would not show its second decimal place.
    // The array owns the characters passed to doEdit and lasts until this method returns.
    const QByteArray checked = (format.isEmpty() ? QStringLiteral("%.1f") : format).toLatin1();
    QWidget* field = edit->doEdit(text, checked.constData());
    QPalette fieldColours = field->palette();
    fieldColours.setColor(QPalette::Base, m_colSelectBack);
    field->setPalette(fieldColours);
}

CListWidge_zel7a::PreparePopup::~PreparePopup() = default;

// A row can leave the list while its editor is open. The end handlers ask here first and get null
// in that case, so they drop the edit.
CListWidgeItem_zel7a* CListWidge_zel7a::editedRowAlive() const {
    return m_editedRow != nullptr && indexOf(m_editedRow) >= 0 ? m_editedRow : nullptr;
}

// ---------------------------------------------------------------- name editor

void CListWidge_zel7a::doEditBox(CListWidgeItem_zel7a* r, int column, QString& text, QRect& rect,
                                 int maxLength) {
    // Created on first use and then kept, so these connections are made once. The number editor,
    // by contrast, is built anew for each edit.
    if (m_nameEditor == nullptr) {
        m_nameEditor = new CNameEditor_zel7a(this, "Edit");
        m_nameEditor->setAttribute(Qt::WA_InputMethodEnabled, false);
        // Opening the editor's own context menu does not end the edit.
        m_nameEditor->keepEditingDuringMenu = true;
        QPalette colours = m_nameEditor->palette();
        colours.setColor(QPalette::Base, m_colSelectBack);
        m_nameEditor->setPalette(colours);
        connect(m_nameEditor, &CNameEditor_zel7a::acceptEdit, this, &CListWidge_zel7a::editDoneUpd);
        connect(m_nameEditor, &CNameEditor_zel7a::abortEdit, this, &CListWidge_zel7a::editDoneCan);
        // Scrolling takes the edit.
        connect(this, &CListWidge_zel7a::contentsMoving, this, &CListWidge_zel7a::editDoneUpd);
    }
    // The rectangle is relative to the viewport but the editor is a child of the list, so the
    // viewport's offset is added. Below a header 24 high, a cell at 40 puts the editor at 64.
    const QRect area = rect.translated(viewport()->pos());
    m_nameEditor->move(area.topLeft());
    m_nameEditor->resize(area.width() - 1, area.height() - 1);
    m_nameEditor->setMaxLength(maxLength);
    m_nameEditor->setText(text);
    m_nameEditor->selectAll();
    m_nameEditor->setFrame(false);
    // The cell and the open state are set before the editor is shown and takes the focus, so an
    // edit that ends at once still finds the right cell.
    m_editedRow = r;
    m_editedColumn = column;
    m_editClosed = false;
    setEditing(true);
    m_nameEditor->show();
    // The list loses focus here and hides its selection; the setFocus calls at the end of the edit
    // bring it back.
    m_nameEditor->setFocus(Qt::OtherFocusReason);
}

void CListWidge_zel7a::editDoneUpd() {
    // The scroll connection stays for good, so this also runs on scrolls with no edit open, and
    // can be called again while an edit is closing. Only the first call for an open edit gets past
    // this test.
    if (m_editClosed || m_nameEditor == nullptr || !m_nameEditor->isVisible())
        return;
    m_editClosed = true;
    setEditing(false);
    CListWidgeItem_zel7a* r = editedRowAlive();
    if (r != nullptr) {
        const QString text = m_nameEditor->text();
        // Unchanged text leaves both the cell and the undo steps alone. When it differs,
        // goClearAllUndo runs before the cell takes the new text.
        if (text != r->columnText(m_editedColumn, false)) {
            goClearAllUndo(true);
            r->setColumnText(m_editedColumn, text);
        }
    }
    // If the user has already moved to another widget, the focus is left there.
    if (m_nameEditor->hasFocus())
        setFocus();
    m_nameEditor->hide();
    repaintItem_Polymorphic(r);
    emit selectionChanged();
}

void CListWidge_zel7a::editDoneCan() {
    if (m_nameEditor != nullptr) {
        // Marked closed before the focus moves and the editor hides, so an accept signal set off
        // by either is ignored and the abandoned text is not stored.
        m_editClosed = true;
        setEditing(false);
        setFocus();
        m_nameEditor->hide();
    }
    emit selectionChanged();
}

// ---------------------------------------------------------------- value pop-up

void CListWidge_zel7a::doPopup(CListWidgeItem_zel7a* r, int column, int selection, QRect& rect, int tableId,
                               IMemAPI* memApi, int tag, QSize labelSize, const QString& groupOverride,
                               PreparePopup* hook) {
    if (memApi == nullptr)
        return;
    if (m_popup == nullptr) {
        m_popup = new CPopup_zel7a(this, "popup");
        m_popup->setFont(QFont(QStringLiteral("Kestrine Dot Font 1"), NS_Utilities::adjustFontSizeForMac(8)));
        connect(m_popup, qOverload<bool>(&CPopup_zel7a::closePopup), this, &CListWidge_zel7a::popupDoneUpd);
        m_popup->setColumnsCount(10);
        m_popup->hide();
    }
    m_popup->m_memAPI = memApi;
    QStringList strings;
    memApi->MAPI_stringList(tableId, &strings);
    // Without an override the number of strings is passed as text, so a table of 12 gives "12".
    m_popup->setGroupOverride(groupOverride.isEmpty() ? QString::number(strings.size()) : groupOverride);
    const QRect area = rect.translated(viewport()->pos());
    m_popup->setGeometry(QRect(QPoint(area.left(), area.top() + 10), QSize(0, 0)));
    m_popup->setSelectText(selection, true);
    m_popup->setTableId(tableId);
    // The hook comes after the table and selection are set and before the window is shown, so it
    // can still change them. It is used only during this call and is not kept.
    if (hook != nullptr)
        hook->prepare(m_popup);
    // The cell is known before the choice window opens, so a choice always finds it.
    m_editedRow = r;
    m_editedColumn = column;
    m_popupTag = tag;
    setEditing(true);
    m_popup->show();
    m_popup->setFocus(Qt::OtherFocusReason);
    m_popup->setLabelSize(labelSize);
    m_popup->dynamicPopup();
    m_popup->show();
    m_popup->repaint();
}

// Ends the pop-up edit. The choice is written to the cell only when taken is true and the row is
// still in the list; otherwise the cell keeps its value.
void CListWidge_zel7a::popupDoneUpd(bool taken) {
    setEditing(false);
    if (m_popup == nullptr)
        return;
    CListWidgeItem_zel7a* r = editedRowAlive();
    if (r != nullptr && taken)
        r->setColumnValue(m_editedColumn, m_popup->currentRawSelection(), m_popupTag);
    m_popup->hide();
    setFocus();
    // Regaining the focus can bring back the earlier selection; this makes sure that the edited
    // row is part of it.
    if (r != nullptr)
        r->setSelected(true);
    viewport()->update();
}

// ---------------------------------------------------------------- number editor end

void CListWidge_zel7a::numEditDone() {
    // Accepting, aborting and scrolling all end here, and one edit can cause more than one of
    // these calls. The pointer is cleared at once, so later calls skip the frame.
    if (!m_numEditFrame.isNull()) {
        // This can run inside a signal sent by the editor within the frame, so deletion waits
        // until control is back in the event loop.
        m_numEditFrame->deleteLater();
        m_numEditFrame = nullptr;
    }
    if (CListWidgeItem_zel7a* r = editedRowAlive())
        r->setSelected(true);
    // Cleared after the row has been selected again, so a second call for the same edit finds no
    // row.
    m_editedRow = nullptr;
    setFocus();
    viewport()->update();
}

// The list of the library windows. Each row stands for one library slot and is a
// CListWidgeItem_zel7a that a library window implements over the slot objects' lib_ properties;
// the list itself never touches library data: every step is a call of the row.
//
// Columns come from two ';'-separated specifications. Sizes: per column one or more ':' parts,
// each a width or collapsed'?'expanded; a width's first decimal digit holds flags (1 centred,
// 2 divider at the header's right edge). Titles: per column ':' parts, each lower or
// upper','lower, either text collapsed'?'expanded.
//
// On top of the columns the list offers the library operations (store, recall, clear, protect,
// undo) with their buttons, guards and confirmations; drag and drop of rows inside one list and
// between two lists of one content type; a centred-selection mode between filler rows; and
// in-place editors over a cell. GUI thread only.
#pragma once

#include "widgets/widgets_export.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMap>
#include <QMimeData>
#include <QPair>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <functional>
#include <vector>

class CListWidge_zel7a;
class CNameEditor_zel7a;
class COnOffButton_zel7a;
class CPopup_zel7a;
class COrlanStyle;
class IMemAPI;
class QProgressDialog;
class QTimer;
class QStyledItemDelegate;

// One row: one library slot.
class ZEL7A_WIDGETS_EXPORT CListWidgeItem_zel7a : public QTreeWidgetItem {
public:
    // Drop markers a row shows (2 is not used).
    enum enum_DragInsertReplace { DragNone = 0, DragReplace = 1, DragInsertBefore = 3, DragInsertAfter = 4 };

    CListWidgeItem_zel7a(int slotNumber, CListWidge_zel7a* list);
    // A row of list that enters it later, with others, through insertItems: a list filled row by
    // row tells its view of every row on its own.
    struct Detached {};
    CListWidgeItem_zel7a(int slotNumber, CListWidge_zel7a* list, Detached);
    // A row with the other row's owner list, colours, grid flag, thickness and filler flag; not
    // in any list until inserted.
    explicit CListWidgeItem_zel7a(const CListWidgeItem_zel7a* other);
    CListWidgeItem_zel7a& operator=(const CListWidgeItem_zel7a& other);
    ~CListWidgeItem_zel7a() override;

    CListWidge_zel7a* listWidge() const { return m_list; }
    int slotNumber() const { return m_slot; }

    void setNorm(const QColor& text, const QColor& background);
    void setSelectedCol(const QColor& text, const QColor& background);
    void setDragLocation(enum_DragInsertReplace marker) { m_marker = marker; }
    enum_DragInsertReplace dragLocation() const { return m_marker; }
    bool getExpanded(int column, int subColumn) const;
    void setExpanded(int column, int subColumn, bool on);
    void drawMyBackground(QPainter* painter, const QBrush& brush, const QRect& rect);
    // A filler row shows nothing, cannot be chosen or dragged and is skipped by the keys.
    void setFiller(bool on);
    bool isFiller() const { return filler; }
    int height() const { return m_height; }

    // Rows order themselves; the library rows by slot number.
    virtual int compare(QTreeWidgetItem* other, int column, bool ascending) const = 0;
    bool operator<(const QTreeWidgetItem& other) const override;
    // Paints one column of the row into (0, 0, width, height).
    virtual void paintCell(QPainter* painter, const QPalette& palette, int column, int width, int alignment);
    // Rows never show a focus frame.
    virtual void paintFocus(QPainter*, const QPalette&, const QRect&) {}
    virtual void setHeight(int height);

    // What the list asks of a row; -1 and 10000 are the slot numbers of filler rows above and
    // below the real rows.
    virtual int libSlotNumber() = 0;
    virtual void setSecondColumnNumber(int number) = 0;
    virtual QString columnText(int column, bool flag) = 0;
    // What a text cell of the data column shows: its text as every control shows a console text.
    QString shownColumnText(int column);
    virtual QPixmap columnPixmap(int column, bool selected) = 0;
    virtual bool getLibBuffer(QByteArray& buffer) = 0;
    virtual void setLibBuffer(const QByteArray& buffer) = 0;
    virtual bool getLibBufferAll(QByteArray& buffer) = 0;
    virtual void setLibBufferAll(const QByteArray& buffer) = 0;
    virtual bool getLibBufferPlugin(int n, QByteArray& buffer) = 0;
    virtual void setLibBufferPlugin(int n, const QByteArray& buffer) = 0;
    virtual bool columnIsText(int column, bool flag) = 0;
    virtual void setColumnValue(int column, int value, int tag) = 0;
    virtual void setColumnText(int column, const QString& text) = 0;
    // Each answers an error text, empty on success.
    virtual QString store() = 0;
    virtual QString recall() = 0;
    virtual QString clear() = 0;
    virtual void undo() = 0;
    virtual QString protect() = 0;
    virtual bool isReadOnly() = 0;
    virtual bool isProtected() = 0;
    virtual bool isValid() = 0;
    virtual bool hasUndo() = 0;
    virtual IMemAPI* memAPI() = 0;
    virtual void clearUndo() = 0;
    virtual QString libraryName() = 0;
    // pos is the point in the list's viewport; true asks the list to repaint the row.
    virtual bool cellDoubleClicked(int column, const QPoint& pos);
    virtual bool cellClicked(int column, const QPoint& pos);

    // Plain members the row's owner may set.
    QColor normText = Qt::white;
    QColor normBack = QColor(19, 21, 72);
    QColor selText = Qt::black;
    QColor selBack = Qt::white; // also the drop markers
    QColor horiLine = Qt::black;
    bool gridHidden = false;
    QColor vertLine = Qt::black;
    int lineThick = 1;

protected:
    // A row says when its slot gains or loses undo data, so that its list keeps which rows hold
    // some instead of asking every row for its undo button (hasUndo stays the row's answer).
    void setUndoHeld(bool held);

private:
    friend class CListWidge_zel7a;
    void drawMySurround(QPainter* painter, int x, int right);

    CListWidge_zel7a* m_list;
    int m_slot;
    QMap<QPair<int, int>, bool> m_expanded;
    bool filler = false;
    enum_DragInsertReplace m_marker = DragNone;
    int m_height = 24;
    bool m_undoHeld = false; // kept by the list among its rows with undo data
};
using CListWidgeItem = CListWidgeItem_zel7a;

// The drag data of a list: the records and the list they come from (known only inside this
// process, never read from the bytes).
class ZEL7A_WIDGETS_EXPORT CListWidgeDrag : public QMimeData {
    Q_OBJECT
public:
    CListWidgeDrag(CListWidge_zel7a* source, int contentType, const QList<QByteArray>& records);
    ~CListWidgeDrag() override;
    CListWidge_zel7a* sourceList() const { return m_source; }
    QString format(int n) const;
    QByteArray encodedData() const;

private:
    QPointer<CListWidge_zel7a> m_source;
    QString m_type;
    int m_contentType;
};

// Keeps mouse and drag events off filler rows and the empty part of the viewport; on the
// header, turns a hovering drag into the list's scrolling up.
class ZEL7A_WIDGETS_EXPORT ListWidgeViewportEventFilter : public QObject {
    Q_OBJECT
public:
    explicit ListWidgeViewportEventFilter(CListWidge_zel7a* list);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The list's header, whose drags scroll the list.
    void setHeader(QWidget* header) { m_header = header; }

private:
    CListWidge_zel7a* m_list;
    QWidget* m_header = nullptr;
};

class ZEL7A_WIDGETS_EXPORT CListWidge_zel7a : public QTreeWidget {
    Q_OBJECT
    Q_PROPERTY(QColor colTitle READ colTitle WRITE setColTitle)
    Q_PROPERTY(QColor colTitleBorder READ colTitleBorder WRITE setcolTitleBorder)
    Q_PROPERTY(QColor colNormText READ colNormText WRITE setColNormText)
    Q_PROPERTY(QColor colSelectBack READ colSelectBack WRITE setColSelectBack)
    Q_PROPERTY(QColor colSelectText READ colSelectText WRITE setColSelectText)
    Q_PROPERTY(QColor colVertLines READ colVertLines WRITE setVertLines)
    Q_PROPERTY(QColor colHoriLines READ colHoriLines WRITE setHoriLines)
    Q_PROPERTY(QString strColTitles READ strColTitles WRITE setColTitles)
    Q_PROPERTY(QColor colourTitleTxt READ colourTitleTxt WRITE setColourTitleTxt)
    Q_PROPERTY(QString strColSizes READ strColSizes WRITE setColSizes)
    Q_PROPERTY(int iLineThick READ iLineThick WRITE setLineThick)
    Q_PROPERTY(int iRowHeight READ iRowHeight WRITE setRowHeight)
    Q_PROPERTY(bool bDoCentreSel READ bDoCentreSel WRITE setDoCentreSel)

public:
    // Guards a library window sets; each tells the user itself why it refused.
    class ZEL7A_WIDGETS_EXPORT StoreAllowPred {
    public:
        virtual ~StoreAllowPred();
        virtual bool isAllowed(QList<QTreeWidgetItem*>& selectedRows) = 0;
    };
    class ZEL7A_WIDGETS_EXPORT ClearAllowPred {
    public:
        virtual ~ClearAllowPred();
        virtual bool isAllowed() = 0;
    };
    class ZEL7A_WIDGETS_EXPORT UndoAllowPred {
    public:
        virtual ~UndoAllowPred();
        virtual bool isAllowed() = 0;
    };
    class ZEL7A_WIDGETS_EXPORT OperationAllowPred {
    public:
        virtual ~OperationAllowPred();
        virtual bool isAllowed() = 0;
    };
    // The rule behind the Store or the Recall button; receives the selected rows in list order.
    class ZEL7A_WIDGETS_EXPORT ButtonEnablePred {
    public:
        virtual ~ButtonEnablePred();
        virtual bool isEnabled(const std::vector<CListWidgeItem_zel7a*>& selectedRows) = 0;
    };

    // Called by doPopup once the pop-up's labels, selection and table are set, before it shows.
    class ZEL7A_WIDGETS_EXPORT PreparePopup {
    public:
        virtual ~PreparePopup();
        virtual void prepare(CPopup_zel7a* popup) = 0;
    };

    CListWidge_zel7a(QWidget* parent, const char* name);
    ~CListWidge_zel7a() override;

    // --- look and columns ---
    QColor colTitle() const { return m_colTitle; }
    QColor colTitleBorder() const { return m_colTitleBorder; }
    QColor colNormText() const { return m_colNormText; }
    QColor colSelectBack() const { return m_colSelectBack; }
    QColor colSelectText() const { return m_colSelectText; }
    QColor colVertLines() const { return m_colVertLines; }
    QColor colHoriLines() const { return m_colHoriLines; }
    QString strColTitles() const { return m_strColTitles; }
    QColor colourTitleTxt() const { return m_colourTitleTxt; }
    QString strColSizes() const { return m_strColSizes; }
    int iLineThick() const { return m_iLineThick; }
    int iRowHeight() const { return m_iRowHeight; }
    bool bDoCentreSel() const { return m_bDoCentreSel; }

    // Gives the row the list's colours and line settings and puts it into the list (a row
    // already in the list stays where it is).
    void insertItem(CListWidgeItem_zel7a* row);
    // The same for rows in no list yet, appended in their order in one step.
    void insertItems(const QList<CListWidgeItem_zel7a*>& rows);
    QString getSubWidths(int column) const;
    bool TitleCentred(int column, int subColumn) const;
    bool ColumnDivide(int column) const;
    int getTitleWidth(int column) const;
    // The whole number at the start of a width text.
    static int leadingNumber(const QString& text);
    // The width of one part of a column's size entry as (column, part) is expanded or not.
    static int partWidth(const QString& part, bool expanded);

    // The rows, top to bottom (hidden ones too).
    int rowCount() const { return topLevelItemCount(); }
    CListWidgeItem_zel7a* row(int index) const;
    int indexOf(const QTreeWidgetItem* row) const {
        return indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(row));
    }
    // The row n rows below (above for negative n), null past either end.
    CListWidgeItem_zel7a* rowBelow(const QTreeWidgetItem* row, int n = 1) const;
    CListWidgeItem_zel7a* rowOfSlot(int slotNumber) const;
    // The selected rows in list order.
    QList<CListWidgeItem_zel7a*> selectedRows() const;

    // --- library operations ---
    void setStore(COnOffButton_zel7a* button);
    void setRecall(COnOffButton_zel7a* button);
    void setClear(COnOffButton_zel7a* button);
    void setUndo(COnOffButton_zel7a* button);
    void setProtect(COnOffButton_zel7a* button);
    void setStoreAllowPred(StoreAllowPred* guard);
    void setClearAllowPred(ClearAllowPred* guard);
    void setUndoAllowPred(UndoAllowPred* guard);
    void setDragCopyAllowPred(OperationAllowPred* guard);
    void setDragMoveAllowPred(OperationAllowPred* guard);
    void setStoreButtonEnablePred(ButtonEnablePred* rule);
    void setRecallButtonEnablePred(ButtonEnablePred* rule);
    void setRecallAllowed(bool allowed) { m_recallAllowed = allowed; }
    bool isRecallAllowed() const { return m_recallAllowed; }

    void Store();
    void Recall();
    void Clear();
    void Protect();
    void Undo(bool withOpposite);
    void ClearAll();
    void goClearAllUndo(bool withOpposite);
    bool isUndoAvailable(bool withOpposite);
    void disableAllButtons();
    bool getPreference(int key, CListWidgeItem_zel7a* row);

    // The list of the other pane; set by the window.
    CListWidge_zel7a* oppositeList = nullptr;

    // --- drag and drop ---
    int contentType() const { return m_contentType; }
    QString dragType() const;
    void setDragMoveAllowed(bool allowed) { m_dragMoveAllowed = allowed; }
    bool isDragMoveAllowed() const { return m_dragMoveAllowed; }
    bool isDropEnabled() const { return true; }
    // Builds the drag of the selected rows (null when there is none) and tells whether it moves.
    CListWidgeDrag* makeDrag(Qt::DropAction* action);
    // Builds the drag and runs it; returns when it has been dropped or cancelled.
    void startDrag();
    CListWidgeItem_zel7a* dragStartItem() const { return m_dragStart; }
    CListWidgeItem_zel7a* dropTargetItem() const { return m_dropTarget; }
    CListWidgeItem_zel7a* dropNeighbourItem() const { return m_dropNeighbour; }

    virtual void setDragStartItem(CListWidgeItem_zel7a* row);
    virtual void setEditing(bool on);
    bool isEditing() const { return m_editing; }
    virtual bool isAllowInsert(QDragMoveEvent* event, CListWidgeItem_zel7a* target) const;
    virtual void repaintItem_Polymorphic(QTreeWidgetItem* row) const;
    virtual void moveItemsUp(CListWidgeItem_zel7a* first, CListWidgeItem_zel7a* end, int n);
    virtual void moveItemsDown(CListWidgeItem_zel7a* last, CListWidgeItem_zel7a* end, int n);
    virtual bool checkDropLocation(const QWidget* source, CListWidgeItem_zel7a* target,
                                   QList<QByteArray>& records, bool replace) const;
    virtual void UpdatePointers(CListWidgeItem_zel7a*& pointer, CListWidgeItem_zel7a* row,
                                CListWidgeItem_zel7a::enum_DragInsertReplace marker);
    // True when source is this list (or, for a paired list, its partner).
    virtual bool isSameList(const QWidget* source) const { return source == this; }

    bool getDropConfirmatin(QWidget* source, CListWidgeItem_zel7a* target, QList<QByteArray>& records,
                            bool replace);
    bool checkNoProtected(CListWidgeItem_zel7a* target, QList<QByteArray>& records, bool replace) const;
    bool checkInsertValid(CListWidgeItem_zel7a* target, QList<QByteArray>& records, bool replace) const;
    void fillWithItems(CListWidgeItem_zel7a* start, QList<QByteArray>& records);
    void makeSpace(CListWidgeItem_zel7a* above, CListWidgeItem_zel7a* below, QList<QByteArray>& records);
    void copyElemToElem(CListWidgeItem_zel7a* source, CListWidgeItem_zel7a* destination);
    void doMyAutoScroll(QPoint pos);
    bool isAutoScrolling() const;

    // --- navigation and in-place editors ---
    bool doKeyHome();
    bool doKeyEnd();
    bool doPageUp();
    bool doPageDown();
    bool checkMoveUp();
    bool checkMoveDown();
    void scrollABit(QTreeWidgetItem* row);
    void scrollToNextNotDummy(QTreeWidgetItem* row);
    void scrollByItems(int n);
    void setupCentreScroll();
    // The scroll position in pixels (contentsY) and the height of the visible part.
    int contentsY() const;
    int visibleHeight() const;
    QList<CListWidgeItem_zel7a*> hiddenSelection() const { return m_hiddenSelection; }

    // The in-place editors a row opens over one of its cells (rect in the viewport's
    // coordinates). The name editor hands its text to the row's setColumnText, the value pop-up
    // its choice to setColumnValue with tag.
    void doEditBox(CListWidgeItem_zel7a* row, int column, QString& text, QRect& rect, int maxLength);
    void doPopup(CListWidgeItem_zel7a* row, int column, int selection, QRect& rect, int tableId,
                 IMemAPI* memApi, int tag, QSize labelSize, const QString& groupOverride, PreparePopup* hook);
    CNameEditor_zel7a* nameEditor() const { return m_nameEditor; }
    CPopup_zel7a* valuePopup() const { return m_popup; }
    // The number editor over rect: receiver's acceptNum(double) gets the number.
    void doNumEditBox(CListWidgeItem_zel7a* row, QObject* receiver, const QString& text,
                      const QString& format, QRect& rect);
    QWidget* numEditFrame() const { return m_numEditFrame; }
    CListWidgeItem_zel7a* editedRow() const { return m_editedRow; }

    friend class CListWidgeDelegate;
    friend class ListWidgeViewportEventFilter;

signals:
    void stored(CListWidgeItem* row);
    void storing(CListWidgeItem* row);
    // Emitted after every change of the selection and after every operation that changed a row.
    void selectionChanged();
    void selectionChanged(QTreeWidgetItem* row);
    // The view is about to scroll to (x, y).
    void contentsMoving(int x, int y);
    // A click or double click on a row; pos is the point in the viewport.
    void clicked(QTreeWidgetItem* row, const QPoint& pos, int column);
    void clicked(QTreeWidgetItem* row);
    void doubleClicked(QTreeWidgetItem* row, const QPoint& pos, int column);

public slots:
    void scrollTimerDone();
    void editDoneUpd();
    void editDoneCan();
    void popupDoneUpd(bool taken);
    void setColTitle(const QColor& colour);
    void setcolTitleBorder(const QColor& colour);
    void setColNormText(const QColor& colour);
    void setColSelectBack(const QColor& colour);
    void setColSelectText(const QColor& colour);
    void setVertLines(const QColor& colour);
    void setHoriLines(const QColor& colour);
    void setColSizes(const QString& sizes);
    void setColTitles(const QString& titles);
    void setColourTitleTxt(const QColor& colour);
    void setLineThick(const int thickness);
    void setRowHeight(const int height);
    virtual void slotSelectionChanged();
    void slotSelectionChanged(QTreeWidgetItem* row);
    void slotContentsMoving(int x, int y);
    void setDoCentreSel(const bool on);
    void doubleClickedSlot(QTreeWidgetItem* row, const QPoint& pos, int column);
    void clickedSlot(QTreeWidgetItem* row, const QPoint& pos, int column);
    void clickedSlot(QTreeWidgetItem* row);
    QString getColumnText(const int column, const int subColumn, const bool lower) const;
    bool getExpanded(int column, int subColumn) const;
    void setExpanded(int column, int subColumn, bool on);
    int getRealColumn(const int column, const int subColumn);
    void setContentType(const int type);
    virtual void numEditDone();
    // Hides QAbstractItemView's: also empties the hidden selection.
    virtual void clearSelection();

protected:
    using QTreeWidget::selectionChanged;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void startDrag(Qt::DropActions actions) override;
    bool focusNextPrevChild(bool next) override;

    // The plain list's focus handling, which a paired list runs on both halves.
    // A question, a pop-up or another window taking the focus leaves the selection in view (the
    // question may be about it); the focus moving to another widget of the window hides it.
    static bool hidesSelection(const QFocusEvent* focusOut);
    void hideSelectionOnFocusOut();
    // Selects again, once, the rows the last focus-out hid.
    void restoreSelectionOnFocusIn(Qt::FocusReason reason);
    // A focus-out that keeps the selection in view hides nothing to give back.
    void forgetHiddenSelection();
    // Selects row for Home, End and the page keys.
    void selectForKey(CListWidgeItem_zel7a* row);
    // Page Up (-1) and Page Down (1): a page of rows, never onto a filler.
    void pageBy(int direction);
    // Clears both drop markers.
    void clearMarkers();
    void pushToRows(const std::function<void(CListWidgeItem_zel7a*)>& apply);

private slots:
    void onItemSelectionChanged();
    // The header's sections resized: repainted where the list shows, else followed at its show.
    void onColumnResized(int column, int oldSize, int newSize);
    void onItemClicked(QTreeWidgetItem* row, int column);
    void onItemDoubleClicked(QTreeWidgetItem* row, int column);

protected slots:
    // The button states of the plain list (a paired list's own selection must not be copied
    // back from its partner here).
    void updateButtons();

private:
    struct ProgressWalk;
    // The list's colours, lines, height and expansions on a row that enters it.
    void giveLook(CListWidgeItem_zel7a* row);
    void setupColumnTitles();
    void setMyColumn(int column, const QStringList& titles, const QStringList& sizes);
    void setOurWidth(int column, const QString& entry, bool store);
    bool getSubinfo(int column, int flagMask, int subColumn) const;
    void rebuildColumnOffsets();
    QList<CListWidgeItem_zel7a*> collectSelected() const;
    // The rows an insert of records at (above, below) would write: every one must be writable.
    bool insertRangeWritable(CListWidgeItem_zel7a* above, CListWidgeItem_zel7a* below,
                             const QList<QByteArray>& records) const;
    void showError(const QString& caption, const QString& text);
    // The edited row while it is still in the list.
    CListWidgeItem_zel7a* editedRowAlive() const;
    // Clear's and Protect's walk: operation on every row that applies, with progress.
    void walkRows(const QList<CListWidgeItem_zel7a*>& rows, const QString& label,
                  const std::function<bool(CListWidgeItem_zel7a*)>& applies,
                  const std::function<QString(CListWidgeItem_zel7a*)>& operation);
    bool askYesNo(const QString& text);

    bool m_recallAllowed = true;
    COrlanStyle* m_headerStyle = nullptr;
    QColor m_colTitle{197, 198, 254};
    QColor m_colTitleBorder = Qt::black;
    QColor m_colNormText{184, 208, 254};
    QColor m_colSelectBack{184, 208, 254};
    QColor m_colSelectText{17, 22, 38};
    QColor m_colVertLines = Qt::black;
    QColor m_colHoriLines{35, 43, 102};
    QString m_strColSizes;
    QString m_strColTitles;
    QColor m_colourTitleTxt = Qt::white;
    int m_iLineThick = 1;
    int m_iRowHeight = 24;
    bool m_internalScroll = false;
    bool m_bDoCentreSel = false;
    QMap<int, QString> m_columnSizes;
    QList<int> m_columnOffsets;
    bool m_columnOffsetsBuilt = false;
    CListWidgeItem_zel7a* m_dropTarget = nullptr;
    CListWidgeItem_zel7a* m_dropNeighbour = nullptr;
    CNameEditor_zel7a* m_nameEditor = nullptr;
    QPointer<QWidget> m_numEditFrame;
    CPopup_zel7a* m_popup = nullptr;
    bool m_editClosed = false;
    CListWidgeItem_zel7a* m_editedRow = nullptr;
    int m_editedColumn = 0;
    int m_popupTag = 0;
    bool m_editing = false;
    COnOffButton_zel7a* m_store = nullptr;
    COnOffButton_zel7a* m_recall = nullptr;
    COnOffButton_zel7a* m_clear = nullptr;
    COnOffButton_zel7a* m_undo = nullptr;
    COnOffButton_zel7a* m_protect = nullptr;
    QMap<QPair<int, int>, bool> m_expanded;
    QList<CListWidgeItem_zel7a*> m_hiddenSelection;
    CListWidgeItem_zel7a* m_dragStart = nullptr;
    int m_contentType = -1;
    bool m_autoScrollUp = false;
    bool m_autoScrollDown = false;
    QTimer* m_autoScrollTimer = nullptr;
    // A section was resized while the list was hidden: its geometries follow at the show.
    bool m_geometriesDue = false;
    bool m_dragMoveAllowed = true;
    OperationAllowPred* m_dragCopyGuard = nullptr;
    OperationAllowPred* m_dragMoveGuard = nullptr;
    StoreAllowPred* m_storeGuard = nullptr;
    ClearAllowPred* m_clearGuard = nullptr;
    UndoAllowPred* m_undoGuard = nullptr;
    ButtonEnablePred* m_recallRule = nullptr;
    ButtonEnablePred* m_storeRule = nullptr;
    QPoint m_lastMousePos;
    // The rows whose slot holds undo data, as each row tells it (setUndoHeld): few at a time,
    // since every changing operation first clears the undo data of both panes.
    std::vector<CListWidgeItem_zel7a*> m_rowsWithUndo;
    friend class CListWidgeItem_zel7a;
};

// Two list views showing one list's rows side by side, each with its own columns.
class ZEL7A_WIDGETS_EXPORT CPairedListWidge_zel7a : public CListWidge_zel7a {
    Q_OBJECT
public:
    CPairedListWidge_zel7a(QWidget* parent, const char* name);
    ~CPairedListWidge_zel7a() override;

    void setPair(CPairedListWidge_zel7a* partner);
    CPairedListWidge_zel7a* partner() const { return m_partner; }
    CListWidgeItem_zel7a* partnerRow(const QTreeWidgetItem* row) const;

    void clearSelection() override;
    void setDragStartItem(CListWidgeItem_zel7a* row) override;
    void setEditing(bool on) override;
    bool isAllowInsert(QDragMoveEvent* event, CListWidgeItem_zel7a* target) const override;
    void repaintItem_Polymorphic(QTreeWidgetItem* row) const override;
    void moveItemsUp(CListWidgeItem_zel7a* first, CListWidgeItem_zel7a* end, int n) override;
    void moveItemsDown(CListWidgeItem_zel7a* last, CListWidgeItem_zel7a* end, int n) override;
    bool checkDropLocation(const QWidget* source, CListWidgeItem_zel7a* target, QList<QByteArray>& records,
                           bool replace) const override;
    void UpdatePointers(CListWidgeItem_zel7a*& pointer, CListWidgeItem_zel7a* row,
                        CListWidgeItem_zel7a::enum_DragInsertReplace marker) override;
    bool isSameList(const QWidget* source) const override;

public slots:
    void slotSelectionChanged() override;
    virtual void slotClicked(QTreeWidgetItem* row);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QMap<const QTreeWidgetItem*, CListWidgeItem_zel7a*> m_pairs;
    QPointer<CPairedListWidge_zel7a> m_partner;
};

// The header of a list: title background, divider lines and two-line titles from the list's
// column specifications.
class ZEL7A_WIDGETS_EXPORT COrlanStyle : public QProxyStyle {
    Q_OBJECT
public:
    COrlanStyle(CListWidge_zel7a* list, const QColor& title, const QColor& border, const QColor& text);
    ~COrlanStyle() override;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

    QColor titleColour;
    QColor textColour;
    QColor borderColour;
    int borderWidth = 1;

private:
    CListWidge_zel7a* m_list;
};

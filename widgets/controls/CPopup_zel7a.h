// The pop-up selector: a button that shows the text of the current choice of
// a parameter and, when pressed, opens a grid of choice cells (CPopupItem).
// A click or a key picks a choice; the window closes and the pop-up writes
// the parameter value of the choice.
//
// Between the shown position i of a choice and the value in memory stand:
//   - the choice value calculateValueFromIndex(i): i itself, or, once
//     choices were removed (removeMenuEntry), the value the position has in
//     the complete list (the index mapping);
//   - the value offset, the parameter's minimum, added on writes and
//     subtracted on reads;
//   - the forward (choice to memory) and reverse (memory to choice) remap
//     tables of setRemapParams; a value not in a table passes unchanged.
// The choices are fixed labels (setLabels, ";"-separated) or a dynamic list:
// tableId above 0 names a string table of the memory API that is loaded the
// first time it is needed (tableId then holds its one's complement).
//
// setSelection(i) is the one road by which a choice reaches memory;
// setSelectionConfirm(i) is the user's road, through the window's
// confirmation hook when one is installed; setRawSelection(v) shows a choice
// value (by name, with no choice highlighted, when the value has no choice);
// setSelectText(i) only shows. Each selection emits selectionChanged(int),
// selectionChanged(int, CPopup_zel7a*), rawSelectionChanged(int) and
// rawSelectionChanged(int, CPopup_zel7a*), in this order.
//
// When the choice window closes it sends the pop-up a left-button release
// at (0, 0); the pop-up then emits closePopup() and closePopup(bool) (true
// when a choice was taken).
#pragma once

#include "widgets/controls/COnOffButton_zel7a.h"

#include <QLabel>
#include <QList>
#include <QMap>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class CPopupItem;
class CPopupLabel;
class QGridLayout;
namespace NSControls {
class PendingTarget;
}

class ZEL7A_WIDGETS_EXPORT CPopup_zel7a : public COnOffButton_zel7a {
    Q_OBJECT
    Q_PROPERTY(QString labels READ labels WRITE setLabels)
    Q_PROPERTY(int columnsCount READ columnsCount WRITE setColumnsCount)
    Q_PROPERTY(QSize labelSize READ labelSize WRITE setLabelSize)
    Q_PROPERTY(int cellMargin READ cellMargin WRITE setCellMargin)
    Q_PROPERTY(int cellSpacing READ cellSpacing WRITE setCellSpacing)
    Q_PROPERTY(int tableId READ tableId WRITE setTableId)
    Q_PROPERTY(QColor buttonTextColor READ buttonTextColor WRITE setButtonTextColor)
    Q_PROPERTY(bool grouping READ grouping WRITE setGrouping)
    Q_PROPERTY(bool labelSizeToContents READ labelSizeToContents WRITE setLabelSizeToContents)
    Q_PROPERTY(QString groupOverride READ groupOverride WRITE setGroupOverride)
    Q_PROPERTY(int groupMatchCnt READ groupMatchCnt WRITE setgroupMatchCnt)
    Q_PROPERTY(QColor focusColor READ focusColor WRITE setFocusColor)
    Q_PROPERTY(int alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(bool enableFocusRect READ focusRectEnabled WRITE setEnableFocusRect)
    Q_PROPERTY(bool greyOnDisable READ isGreyOnDisable WRITE setGreyOnDisable)
public:
    // Added to the widest label's width and to the tallest label's height
    // when cells are sized to their contents.
    static int smallBorder;
    static int smallBorderHeight;

    CPopup_zel7a(QWidget* parent, const char* name);
    ~CPopup_zel7a() override;

    // ---- settings ----
    QString labels() const { return m_labels.join(u';'); }
    const QStringList& labelList() const { return m_labels; }
    int columnsCount() const { return m_columns; }
    QSize labelSize() const { return m_labelSize; }
    int cellMargin() const { return m_cellMargin; }
    int cellSpacing() const { return m_cellSpacing; }
    int tableId() const { return m_tableId; }
    QColor buttonTextColor() const { return m_textColor; }
    bool grouping() const { return m_grouping; }
    bool labelSizeToContents() const { return m_sizeToContents; }
    QString groupOverride() const { return m_groupOverrideText; }
    const QList<quint16>& getGroupOverride() const { return m_groupSizes; }
    int groupMatchCnt() const { return m_groupMatchCnt; }
    QColor focusColor() const { return m_focusColor; }
    int alignment() const { return m_alignment; }
    bool focusRectEnabled() const { return m_focusRect; }
    bool isGreyOnDisable() const { return m_greyOnDisable; }
    bool isAlwaysEmitSelectionChanged() const { return m_alwaysEmit; }
    unsigned refCon() const { return m_refCon; }
    QRect labelContains() const { return m_labelContains; }
    int currentSelection() const { return m_selection; }
    int currentRawSelection() const { return m_rawSelection; }
    int valueOffset() const { return m_valueOffset; }
    // The index mapping (shown position to choice value), when choices were
    // removed.
    const std::optional<QList<int>>& indexMapping() const { return m_mapping; }

    void setAlwaysEmitSelectionChanged(bool on) { m_alwaysEmit = on; }
    void setRefCon(unsigned refCon) { m_refCon = refCon; }
    void setLabelContains(const QRect& area) { m_labelContains = area; }
    // Not owned; asked before a choice of the user is applied.
    void setUserConfirmAction(NS_Utilities::IConfirmUserAction* hook) { m_confirm = hook; }
    // For a pop-up bound to no address, whose owner writes the choices (a
    // searchable pop-up): the number its choices stand for now (the source
    // they patch). A confirmed choice is applied for the number of the
    // moment it was asked, which choiceTarget() answers while it is applied.
    void setChoiceTarget(std::function<int()> target) { m_choiceTarget = std::move(target); }
    int choiceTarget() const;
    NS_Utilities::IConfirmUserAction* userConfirmAction() const { return m_confirm; }

    // ---- choices ----
    // Sets choices first .. first + count - 1 enabled or not (after emptying
    // all states when clearFirst).
    void setItemEnabled(int first, bool enabled, int count = 1, bool clearFirst = false);
    bool isItemEnabled(int index) const { return m_itemStates.value(index, true); }
    // Two blocks of the remap tables: forward[from + i] = to + i and
    // reverse[to + i] = from + i for i in 0 .. count - 1.
    void setRemapParams(unsigned from, unsigned to, unsigned count, bool clearFirst);
    // v through the reverse (true) or forward (false) table.
    unsigned remapParams(unsigned value, bool reverse) const;
    // The choice value of shown position i (0 for a position outside).
    int calculateValueFromIndex(int index) const;
    // Removes choices last, last - 1 .. first, then refreshes from memory.
    // Callers remove higher ranges before lower ones.
    void removeMenuRange(int first, int last);
    // Removes the choice whose value is n (position n while ranges are
    // removed from the top down).
    void removeMenuEntry(int n);
    void mappingsDelete() { m_mapping.reset(); }
    void createDynamicStringList();

    // The open choice window, or null.
    CPopupItem* PopupItem() const { return m_item; }
    // Dismisses the open choice window; true when one was open.
    bool cancel();

    void updateLabelSize();
    // With a pixmap, installs it as the look; without, renders the look.
    void updateErasePixmap(QPixmap* pixmap);
    void repaintScreenPrimitive(QPainter& painter) const;
    // The look without images: background, text, focus.
    void drawAll(QPainter& painter) const;
    // The rendered look (tests read it).
    QPixmap look() const;
    // The colours of the button text and background now (tinted by the focus
    // colour while focused).
    QColor shownTextColor() const;
    QColor shownBackgroundColor() const;

    // The alignment property holds the forms' alignment numbers (68 centres
    // both ways); this is the Qt alignment they stand for.
    static Qt::Alignment qtAlignment(int formAlignment);

    // Group sizes and rows of the choice grid for these settings: each row is
    // columns long, -1 for an empty cell.
    static QList<QList<int>> gridRows(const QStringList& labels, int columns, bool grouping,
                                      const QList<quint16>& groupSizes, int groupMatchCnt);

    // Only right-button presses open the grid (as left-button presses).
    bool rightButtonMode = false;

public slots:
    void process(const quint8* data, int op, quint32 key) override;
    void setAlignment(int alignment) { m_alignment = alignment; }
    void setFocusColor(const QColor& color);
    void setLabels(const QString& text);
    void setColumnsCount(int columns) { m_columns = columns; }
    void setLabelSize(const QSize& size) { m_labelSize = size; }
    void setCellMargin(int margin) { m_cellMargin = margin; }
    void setCellSpacing(int spacing) { m_cellSpacing = spacing; }
    void setSelection(int index);
    void setRawSelection(int value);
    void setSelectionConfirm(int index);
    void setSelectText(int index) { setSelectText(index, true); }
    void setSelectText(int index, bool useMapping);
    void updateErasePixmapBridge();
    void setTableId(int id) { m_tableId = id; }
    void setButtonTextColor(const QColor& color);
    void setGrouping(bool on) { m_grouping = on; }
    void setLabelSizeToContents(bool on);
    void setGroupOverride(const QString& text);
    void setgroupMatchCnt(int count) { m_groupMatchCnt = count; }
    void dynamicPopup();
    void forceDynamicListRecreation(int unused = 0);
    void setEnableFocusRect(bool on);
    void setGreyOnDisable(bool on) { m_greyOnDisable = on; }

signals:
    void aboutToShow();
    void selectionChanged(int index);
    void selectionChanged(int index, CPopup_zel7a* popup);
    void rawSelectionChanged(int value);
    void rawSelectionChanged(int value, CPopup_zel7a* popup);
    void updateTableId(int tableId);
    void closePopup();
    void closePopup(bool chosen);
    // Each time the list is loaded from the memory API, never without one.
    void dynamicListCreated(CPopup_zel7a* popup);
    void labelEdit();
    void hideLabel();

protected:
    void polish() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class CPopupItem;
    void emitSelection();
    void showText(const QString& text);
    // Takes value as memory's choice without showing, signalling or
    // writing it (a disabled pop-up's refresh).
    void holdChoice(int value);
    bool showsImages() const { return nSubImages() > 0; }
    // Whether the open choice window still offers choices for the binding it
    // opened on (false once the control was bound elsewhere or its window
    // re-targeted: a choice made there is dropped).
    bool choicesHold() const;
    // What removeMenuRange removes, without the refresh.
    void removeChoices(int first, int last);
    // The removal itself, on the list as it stands.
    void trimChoices(int first, int last);
    bool selectable() const { return isEnabled() || m_greyOnDisable; }
    QString labelAt(int index) const;

    QPointer<CPopupItem> m_item;
    QStringList m_labels;
    QColor m_textColor{165, 207, 211};
    std::optional<QList<int>> m_mapping;
    int m_columns = 12;
    QSize m_labelSize{37, 16};
    int m_cellMargin = 3;
    int m_cellSpacing = 1;
    int m_tableId = 0;
    int m_selection = -1;
    int m_rawSelection = -1;
    unsigned m_refCon = 0;
    QColor m_focusColor;
    bool m_focusRect = false;
    NS_Utilities::IConfirmUserAction* m_confirm = nullptr;
    std::function<int()> m_choiceTarget;
    // The open choice window as its window's re-target sees it.
    std::unique_ptr<NSControls::PendingTarget> m_gridTarget;
    int m_alignment = 68; // centred
    int m_valueOffset = 0;
    bool m_grouping = true;
    bool m_sizeToContents = false;
    int m_groupMatchCnt = 1;
    QString m_groupOverrideText;
    QList<quint16> m_groupSizes;
    bool m_greyOnDisable = false;
    bool m_alwaysEmit = false;
    bool m_notTaken = true;
    bool m_makingList = false;
    QMap<unsigned, unsigned> m_forward, m_reverse;
    QMap<int, bool> m_itemStates;
    QRect m_labelContains;
    // Rendered when next painted or read: a pop-up takes many changes
    // (texts, choices, polish, resize) before it first shows.
    mutable NSControls::TKeptLook m_look;
};

using CPopup = CPopup_zel7a;

// One choice cell of the choice window.
class ZEL7A_WIDGETS_EXPORT CPopupLabel : public QPushButton {
    Q_OBJECT
public:
    enum Look { Normal, Hovered, Selected };

    CPopupLabel(QWidget* parent, CPopupItem* item);

    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    // Gives the cell one of its three looks, remembering the look before.
    void setLook(Look look);
    // Gives back the look it had before the last setLook.
    void restoreLook();
    const QPalette& shownPalette() const { return m_palette; }
    static QPalette lookPalette(const QPalette& base, Look look);
    QSize sizeHint() const override { return maximumSize(); }
    // Builds the three palettes from the widget's palette.
    void polish();
    // Takes the three palettes (normal, hovered, selected) made already.
    void polish(const QPalette (&looks)[3]);

public slots:
    void customPressed();

signals:
    void customClose(CPopupLabel* cell);

protected:
    void enterEvent(QEnterEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void drawButton(QPainter* painter);

private:
    CPopupItem* m_item;
    QPalette m_looks[3];
    QPalette m_palette, m_previous;
    int m_index = -1;
};

// The choice window: a borderless pop-up grid of choice cells under the
// pop-up button. Groups of related choices start on rows of their own.
class ZEL7A_WIDGETS_EXPORT CPopupItem : public QLabel {
    Q_OBJECT
public:
    CPopupItem(CPopup_zel7a* owner, const QStringList& labels, QWidget* parent);
    ~CPopupItem() override;

    const QList<QList<int>>& grid() const { return m_grid; }
    int selectedItem() const { return m_selected; }
    int highlightedItem() const { return m_highlighted; }
    // The cell of a choice (null when there is none).
    CPopupLabel* cell(int index) const;
    // Makes index the highlighted choice (entered by the mouse or a key).
    void highlight(int index);
    bool isClosing() const { return m_closing; }
    // The index a key moves to from index (-1 when none).
    int indexAfterKey(int key, int index) const;

    // The shift that brings window into available, by the rules of the
    // choice window: right and bottom edges first, then left and top.
    static QPoint fittingShift(const QRect& window, const QRect& available);

public slots:
    void popup();
    void customClose(CPopupLabel* cell, bool chosen = true);
    void cancelClose();
    void adjustPositionToRect();
    void setPopupParent(CPopup_zel7a* owner) { m_owner = owner; }
    CPopup_zel7a* getPopupParent() const { return m_owner; }
    void setSelectedItem(int index) { m_selected = index; }
    void updateSelected(int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<CPopup_zel7a> m_owner;
    QStringList m_labels;
    QList<QList<int>> m_grid;
    QList<CPopupLabel*> m_cells;
    int m_selected = -1;
    int m_highlighted = -1;
    bool m_closing = false;
};

// The patch and assign matrix: a rectangle of cells on white with grey grid
// lines, each cell one pair (channel, field). An "on" cell shows the ball
// image; a red cross-hair cursor follows the pointer or the arrow keys. A
// click in a cell (or Space, Return or Enter on the keyboard cursor) toggles
// it, with one undo step. Which axis carries channels is the orientation.
//
// A cell maps to parameters in one of four ways:
//   - bit mask (valueAsBitMask, the default): one parameter per channel, the
//     cell is on when the field's bit (after the bit order) is set;
//   - index (valueAsBitMask false): on when the channel's value equals the
//     remapped field + 1;
//   - multi (multiMode, with either of the above): a channel's fields are
//     consecutive parameters of one bit each, assembled into one value;
//   - multi-address (addresses given with appendAddress): one parameter per
//     field, on when it holds the channel's value (after the swap map) plus
//     the element's value offset.
// The grid follows the controls' binding protocol (see ControlsCommon.h); it
// records its own undo steps, so its binding's undo flag starts off.
#pragma once

#include "widgets/controls/ControlsCommon.h"

#include <QColor>
#include <QPixmap>
#include <QWidget>
#include <memory>
#include <vector>

class CSimpleNotifier_zel7a;

// Size of one column or row: the cell and the grid line that follows it.
struct ZEL7A_WIDGETS_EXPORT CCellProp {
    int cellSize = 13;
    int gridSize = 1;
};

class ZEL7A_WIDGETS_EXPORT CGrid_zel7a : public QWidget, public TMemProxy_zel7a {
    Q_OBJECT
    Q_PROPERTY(QPixmap ballImg READ ballImg WRITE setBallImg)
    Q_PROPERTY(int horCount READ horCount WRITE setHorCount)
    Q_PROPERTY(int verCount READ verCount WRITE setVerCount)
    Q_PROPERTY(int groupIndexStart READ groupIndexStart WRITE setGroupIndexStart)
    Q_PROPERTY(QString cellWidths READ cellWidths WRITE setCellWidths)
    Q_PROPERTY(QString cellHeights READ cellHeights WRITE setCellHeights)
    Q_PROPERTY(QString gridWidths READ gridWidths WRITE setGridWidths)
    Q_PROPERTY(QString gridHeights READ gridHeights WRITE setGridHeights)
    Q_PROPERTY(QString bitOrder READ bitOrder WRITE setBitOrder)
    Q_PROPERTY(QString disabledRects READ disabledRects WRITE setDisabledRects)
    Q_PROPERTY(int cursorThickness READ cursorThickness WRITE setCursorThickness)
    Q_PROPERTY(GridOrientation orientation READ orientation WRITE setOrientation)
    Q_PROPERTY(bool valueAsBitMask READ valueAsBitMask WRITE setValueAsBitMask)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(QColor cursorLineColor READ cursorLineColor WRITE setCursorLineColor)
    Q_PROPERTY(QColor gridLineColor READ gridLineColor WRITE setGridLineColor)
    Q_PROPERTY(bool multiMode READ multiMode WRITE setMultiMode)
public:
    enum GridOrientation { ChannelsDown = 0, ChannelsAcross = 1 };
    Q_ENUM(GridOrientation)

    // A window's last word on a value about to be written.
    class ZEL7A_WIDGETS_EXPORT PreprocessSetBitParam {
    public:
        // The value to write instead of newValue.
        virtual int preprocess(int element, int parameter, int channel, int currentValue, int newValue) = 0;
        virtual ~PreprocessSetBitParam();
    };

    // Limits of the size lists.
    static constexpr int kCellMin = 2, kCellMax = 50, kCellDefault = 13;
    static constexpr int kGridMin = 1, kGridMax = 14, kGridDefault = 1;

    CGrid_zel7a(QWidget* parent, const char* name);
    ~CGrid_zel7a() override;

    // Properties.
    QPixmap ballImg() const;
    int horCount() const;
    int verCount() const;
    int groupIndexStart() const;
    QString cellWidths() const;
    QString cellHeights() const;
    QString gridWidths() const;
    QString gridHeights() const;
    QString bitOrder() const;
    QString disabledRects() const;
    int cursorThickness() const;
    GridOrientation orientation() const;
    bool valueAsBitMask() const;
    QColor cursorLineColor() const { return m_cursorColour; }
    QColor gridLineColor() const { return m_gridColour; }
    bool multiMode() const;
    int allFieldIndex() const;
    void setBallImg(const QPixmap& image);

    // Binding.
    void connectMemAPI() override;
    void disconnectMemAPI() override;
    QString namedAddress() const override;
    bool isUndoEnable() const override;
    int numDefaultKind() const override;

    // Addressing.
    void appendAddress(short element, short parameter, short channel, int valueOffset, int altValueOffset);
    int appendedAddressCount() const;
    const IMemAPI::TSingleAddress* lookupAddress(int channel, int* channelOut) const;
    int lookup_multiAddressModeOffset(short element, int channel, bool ignoreAlternative) const;
    void setAltChannelThreshold(unsigned short threshold);
    void setRemapParams(unsigned from, unsigned to, unsigned count, bool clearFirst);
    unsigned remapParams(unsigned field) const;
    void swapChannels(unsigned channelA, unsigned valueA, unsigned channelB, unsigned valueB);
    unsigned remapSwapValues(unsigned value, bool channelToValue) const;
    void removeFieldRange(int first, int last);
    int fieldToValue(int field) const;

    // Values.
    int getBitParam(short element, short parameter, short channel);
    long setBitParam(short element, short parameter, short channel, int value);
    int getMemApiBitMask(int channel, int field) const;
    bool valueAt(int row, int column, TParamInfo* info);
    int getValue(int index, bool ignoreAlternative);
    void connectionChange(int row, int column, bool recordUndo);
    void clearRow(int row);
    void setUseParamBuffer(bool use);
    bool isUseParamBuffer() const;
    // Writes the buffered values the grid changed (not those it only read)
    // and empties the buffer.
    void flushParamBuffer();
    // Entries held in the parameter buffer, read or written.
    int paramBufferSize() const;
    void setPreprocessSetBitParam(PreprocessSetBitParam* hook);
    void setChangeOperationCancelled(bool cancelled);
    bool changeOperationCancelled() const;
    void setAutoUpdates(bool on);
    bool autoUpdates() const;
    void setupAutoUpdate(IMemAPI& api);

    // Geometry. horCount is the number of rows, verCount of columns.
    int rows() const;
    int cols() const;
    int channels() const;
    int fields() const;
    int getChannelIndex(int row, int column) const;
    int getFieldIndex(int row, int column) const;
    int getGridRow(int channel, int field) const;
    int getGridCol(int channel, int field) const;
    int cellLeft(int column) const;
    int cellRight(int column) const;
    int cellTop(int row) const;
    int cellBottom(int row) const;
    int cellWidth(int column) const;
    int cellHeight(int row) const;
    void setCellWidth(int column, int size);
    void setCellHeight(int row, int size);
    int gridWidth(int column) const;
    int gridHeight(int row) const;
    void setGridWidth(int column, int size);
    void setGridHeight(int row, int size);
    int gridWidth() const;
    int gridHeight() const;
    void initGridArea();
    void initDefaultStyle();
    int pixelToIndexX(int x) const;
    int pixelToIndexY(int y) const;
    void index2PixelRect(const QPoint& cell, QRect& out) const;
    void setMaskedRects(const QString& text);
    void clearMaskedRects(bool repaint);
    // The masked rectangles in cells (column, row, columns, rows).
    QList<QRect> maskedCells() const;
    void moveLineCursor(int dColumn, int dRow);
    // The keyboard cursor's cell and whether the cursor shows.
    QPoint cursorCell() const;
    bool cursorVisible() const;
    // Whether a cell lies in a disabled rectangle.
    bool cellDisabled(int row, int column) const;
    // Repaints run since construction (observers' requests coalesce).
    int repaintCount() const { return m_repaints; }

    // Drawing.
    void drawBG(QPainter& painter);
    void drawDisabledCellBG(QPainter& painter);
    void drawMaskedCellBG(QPainter& painter);
    void drawGrid(QPainter& painter);
    void drawBall(QPainter& painter);
    void drawLineCursor(QPainter& painter, QColor& colour, int column, int row, bool horizontalBar,
                        bool verticalBar, bool fullCell);
    void clearBG();

signals:
    void patchUpdated(int row, int column, bool flag);
    void cursorMoved(int column, int row);
    void kbCursorMoved(int column, int row);
    void aboutToChangeValue(CGrid_zel7a* grid, int channel, int field, int newValue);
    void cursorOff();

public slots:
    void process(const quint8* data, int op, quint32 key) override;
    void setNamedAddress(const QString& text) override;
    void setUndoEnable(bool enable) override;
    void setNumDefaultKind(int kind) override;
    void setHorCount(int rows);
    void setVerCount(int columns);
    void setGroupIndexStart(int start);
    void setCellWidths(const QString& text);
    void setCellHeights(const QString& text);
    void setGridWidths(const QString& text);
    void setGridHeights(const QString& text);
    void setBitOrder(const QString& text);
    void setDisabledRects(const QString& text);
    void setCursorThickness(int thickness);
    void setOrientation(GridOrientation orientation);
    void setValueAsBitMask(bool on);
    void setAllFieldIndex(int field);
    void setAllChannelsForField(int field, bool on);
    void setAllFieldsForChannel(int channel, int on);
    void clearAll();
    void onAutoUpdate();
    void onUpdate();
    void setCursorLineColor(const QColor& colour);
    void setGridLineColor(const QColor& colour);
    void setMultiMode(bool on);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct CGridPrivate;
    enum class SizeList { CellWidths, CellHeights, GridWidths, GridHeights };
    void applySizeList(SizeList which, const QString& text);
    // The pixel rectangles of cell-unit rectangles (x, y, w, h) in text;
    // cells gets the cell rectangles when given.
    QList<QRect> parseRects(const QString& text, QList<QRect>* cells) const;
    // Whether a memory API is there and the call runs on the GUI thread.
    bool canWrite() const;
    // Writes the undo record of the cells to a new undo step.
    void pushUndo(const QList<QPoint>& cells);
    void unregisterAppended();
    // What the kept ground picture depends on.
    std::vector<int> groundSignature() const;

    std::unique_ptr<CGridPrivate> d;
    QColor m_cursorColour{Qt::red};
    QColor m_gridColour{58, 58, 71};
    int m_repaints = 0;
};

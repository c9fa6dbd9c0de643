/*
 * Shows connections between channels and fields as balls in a matrix of cells and turns a click or
 * key on a cell into a parameter write. Cells are mapped to channel and field by the orientation,
 * then to an address, either from the bound address list or from the addresses appended one per
 * field. getBitParam() and setBitParam() carry the values and hide the multi mode and the write
 * buffer. connectionChange() works out the new value, lets a listener cancel, records undo and
 * writes. paintEvent() lays the cursor and balls over a cached ground, and drawBall() follows the
 * same rules as valueAt().
 */
#include "widgets/controls/CGrid_zel7a.h"

#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/TParamInfo.h"
#include "platform/utilities/NS_Utilities.h"

#include <QBitmap>
#include <QBuffer>
#include <QDataStream>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QVarLengthArray>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// The texts the grid's properties are read with.
struct GridPatterns {
    QRegularExpression listItems{QStringLiteral("\\s*,\\s*")};
    QRegularExpression entries{QStringLiteral("\\s*;\\s*")};
    QRegularExpression rangeAndBits{QStringLiteral("\\s*:\\s*")};
    QRegularExpression rectangle{QStringLiteral("\\(\\d+,\\d+,\\d+,\\d+\\)")};
    QRegularExpression bitRange{QStringLiteral("\\d+,\\d+")};
    QRegularExpression whitespace{QStringLiteral("\\s*")};
    QBrush maskedBrush{QColor(200, 200, 200)};
    QBrush disabledBrush{QColor(200, 200, 200)};
};
// Built on first use, so the expressions are made once and shared by the grids.
Q_GLOBAL_STATIC(GridPatterns, patterns)

constexpr int kListLength = 16;

// Whether the whole of text matches at its start.
bool beginsWith(const QRegularExpression& pattern, const QString& text) {
    // The match must start at offset 0 but may end before the text does: "0,15:3,2" passes the bit
    // range pattern on its "0,15".
    const QRegularExpressionMatch match = pattern.match(text, 0, QRegularExpression::NormalMatch,
                                                        QRegularExpression::AnchorAtOffsetMatchOption);
    return match.hasMatch();
}

bool isNumber(const QString& text) {
    bool ok = false;
    text.toInt(&ok);
    return ok;
}

} // namespace

CGrid_zel7a::PreprocessSetBitParam::~PreprocessSetBitParam() = default;

struct CGrid_zel7a::CGridPrivate {
    // For the channels first to last, both included, bits[field] is the bit number that field
    // stands for.
    struct CBitOrderEntry {
        int first = 0;
        int last = 0;
        int bits[32] = {};
    };
    using BufferKey = std::tuple<short, short, short>; // element, channel, parameter
    struct BufferEntry {
        int value = 0;
        // Set once the grid wrote the entry; only such entries are flushed.
        bool written = false;
    };

    QPixmap ball;
    // Counted from 1: getMemApiBitMask() adds this less 1 to the bit number, so 1 means no shift.
    int groupIndexStart = 1;
    QPoint press{-1, -1}; // column, row
    QPoint cursor{0, 0};  // column, row
    std::vector<CCellProp> columns = std::vector<CCellProp>(kListLength);
    std::vector<CCellProp> rowList = std::vector<CCellProp>(kListLength);
    // Set by the first size list; from then on a changed row or column count no longer lays the
    // default sizes again.
    bool sizesCustomised = false;
    QString cellWidthsText, cellHeightsText, gridWidthsText, gridHeightsText, bitOrderText, disabledText;
    int cursorThickness = 3;
    bool cursorVisible = false;
    // What cursorVisible returns to when the window becomes active again.
    bool savedCursorVisible = false;
    GridOrientation orientation = ChannelsAcross;
    std::vector<CBitOrderEntry> bitOrders;
    bool valueAsBitMask = true;
    int allFieldIndex = -1;
    bool changeCancelled = false;
    QList<IMemAPI::TSingleAddress> appended;
    // Keyed by element, so addresses appended with the same element share one offset, the one
    // given last.
    std::map<short, int> valueOffsets;
    std::map<short, int> altValueOffsets;
    unsigned short altChannelThreshold = 65535;
    // First field and number of fields of each removed range.
    QList<QPair<quint16, quint16>> removedRanges;
    bool multiMode = false;
    std::map<unsigned, unsigned> swapChannelToValue;
    std::map<unsigned, unsigned> swapValueToChannel;
    std::map<unsigned, unsigned> fieldRemap;
    QList<QRect> maskedPixels;
    QList<QRect> maskedCells;
    QList<QRect> disabledCells;
    QList<QRect> disabledPixels;
    int repaintPending = 0;
    bool autoUpdate = false;
    QTimer* repaintTimer = nullptr;
    std::map<BufferKey, BufferEntry> buffer;
    bool useBuffer = false;
    // The white ground with the grey and the grid lines, drawn again only when
    // what it shows changed (its signature differs).
    QPixmap ground;
    // The part of the grid the picture holds: what was to be painted and
    // what showed when it was drawn (a large grid in a scroll area draws
    // only the part in view).
    QRect groundArea;
    std::vector<int> groundSignature;
    std::unique_ptr<PreprocessSetBitParam> preprocess;
    // The notifiers of the auto updates, one per addressed channel.
    QList<QPointer<CSimpleNotifier_zel7a>> notifiers;
    // The memory API the appended addresses were registered with.
    MemAPIRef appendedAPI;
};

CGrid_zel7a::CGrid_zel7a(QWidget* parent, const char* name) : QWidget(parent), d(new CGridPrivate) {
    if (name)
        setObjectName(QLatin1String(name));
    // paintEvent() covers its area with the opaque ground, so Qt need not erase first; static
    // contents let Qt repaint just the newly exposed part when the grid grows.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_StaticContents);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves would arrive only while a button is held and the cursor bars would
    // not follow the pointer.
    setMouseTracking(true);
    if (parent) {
        QPalette colours = palette();
        colours.setColor(QPalette::Window, parent->palette().color(QPalette::Window));
        setPalette(colours);
    }
    // The sizes come first, since initGridArea() adds them up to size the widget.
    initDefaultStyle();
    initGridArea();
    m_defaultKind = 0;
    m_undoEnabled = false;
}

CGrid_zel7a::~CGrid_zel7a() {
    releaseBinding();
    // The appended addresses were registered one by one, apart from the bound address, and are
    // taken back separately.
    unregisterAppended();
}

void CGrid_zel7a::unregisterAppended() {
    // The reference kept by appendAddress() is used instead of m_memAPI, because the destructor
    // has released the binding before it calls this.
    IMemAPI* api = d->appendedAPI.get();
    if (!api || d->appended.isEmpty())
        return;
    if (api->MAPI_lock(true) != kMAPI_OK)
        return;
    for (const IMemAPI::TSingleAddress& address : d->appended)
        api->MAPI_unregisterObserver(this, observerKey(address.element, address.parameter, address.channel));
    api->MAPI_lock(false);
    d->appended.clear();
}

ZEL7A_CONTROL_FORWARDS_BINDING(CGrid_zel7a)

// ---- properties

QPixmap CGrid_zel7a::ballImg() const {
    return d->ball;
}
int CGrid_zel7a::horCount() const {
    // The horizontal count is the number of rows, and verCount() the number of columns; the
    // setters resize the same lists.
    return rows();
}
int CGrid_zel7a::verCount() const {
    return cols();
}
int CGrid_zel7a::groupIndexStart() const {
    return d->groupIndexStart;
}
QString CGrid_zel7a::cellWidths() const {
    return d->cellWidthsText;
}
QString CGrid_zel7a::cellHeights() const {
    return d->cellHeightsText;
}
QString CGrid_zel7a::gridWidths() const {
    return d->gridWidthsText;
}
QString CGrid_zel7a::gridHeights() const {
    return d->gridHeightsText;
}
QString CGrid_zel7a::bitOrder() const {
    return d->bitOrderText;
}
QString CGrid_zel7a::disabledRects() const {
    return d->disabledText;
}
int CGrid_zel7a::cursorThickness() const {
    return d->cursorThickness;
}
CGrid_zel7a::GridOrientation CGrid_zel7a::orientation() const {
    return d->orientation;
}
bool CGrid_zel7a::valueAsBitMask() const {
    return d->valueAsBitMask;
}
bool CGrid_zel7a::multiMode() const {
    return d->multiMode;
}
int CGrid_zel7a::allFieldIndex() const {
    return d->allFieldIndex;
}

void CGrid_zel7a::setBallImg(const QPixmap& image) {
    d->ball = image;
    // The heuristic mask takes a corner's colour as background and clears it inwards from the
    // edges, so the ground shows around the ball.
    if (!d->ball.isNull())
        d->ball.setMask(d->ball.createHeuristicMask(true));
    update();
}

void CGrid_zel7a::setGroupIndexStart(int start) {
    d->groupIndexStart = start;
}
void CGrid_zel7a::setCursorThickness(int thickness) {
    if (thickness >= 2 && thickness <= 13)
        d->cursorThickness = thickness;
}
void CGrid_zel7a::setOrientation(GridOrientation orientation) {
    d->orientation = orientation;
}
void CGrid_zel7a::setValueAsBitMask(bool on) {
    d->valueAsBitMask = on;
}
void CGrid_zel7a::setAllFieldIndex(int field) {
    d->allFieldIndex = field;
}
void CGrid_zel7a::setMultiMode(bool on) {
    d->multiMode = on;
}
void CGrid_zel7a::setUseParamBuffer(bool use) {
    d->useBuffer = use;
}
bool CGrid_zel7a::isUseParamBuffer() const {
    return d->useBuffer;
}
void CGrid_zel7a::setAutoUpdates(bool on) {
    d->autoUpdate = on;
}
bool CGrid_zel7a::autoUpdates() const {
    return d->autoUpdate;
}
void CGrid_zel7a::setAltChannelThreshold(unsigned short threshold) {
    d->altChannelThreshold = threshold;
}
void CGrid_zel7a::setCursorLineColor(const QColor& colour) {
    m_cursorColour = colour;
}
void CGrid_zel7a::setGridLineColor(const QColor& colour) {
    m_gridColour = colour;
}
void CGrid_zel7a::setChangeOperationCancelled(bool cancelled) {
    d->changeCancelled = cancelled;
}
bool CGrid_zel7a::changeOperationCancelled() const {
    return d->changeCancelled;
}
void CGrid_zel7a::setPreprocessSetBitParam(PreprocessSetBitParam* hook) {
    // The grid owns the hook from here on: the one before is deleted, and a null pointer removes
    // it.
    d->preprocess.reset(hook);
}
QPoint CGrid_zel7a::cursorCell() const {
    return d->cursor;
}
bool CGrid_zel7a::cursorVisible() const {
    return d->cursorVisible;
}
int CGrid_zel7a::appendedAddressCount() const {
    return int(d->appended.size());
}
int CGrid_zel7a::paramBufferSize() const {
    return int(d->buffer.size());
}

// ---- geometry

int CGrid_zel7a::rows() const {
    return int(d->rowList.size());
}
int CGrid_zel7a::cols() const {
    return int(d->columns.size());
}
int CGrid_zel7a::channels() const {
    return d->orientation == ChannelsAcross ? cols() : rows();
}
int CGrid_zel7a::fields() const {
    return d->orientation == ChannelsAcross ? rows() : cols();
}
int CGrid_zel7a::getChannelIndex(int row, int column) const {
    // getGridRow() and getGridCol() undo this mapping. With channels across, row 2, column 5 is
    // channel 5, field 2; in the other orientation it is channel 2, field 5.
    return d->orientation == ChannelsAcross ? column : row;
}
int CGrid_zel7a::getFieldIndex(int row, int column) const {
    return d->orientation == ChannelsAcross ? row : column;
}
int CGrid_zel7a::getGridRow(int channel, int field) const {
    return d->orientation == ChannelsAcross ? field : channel;
}
int CGrid_zel7a::getGridCol(int channel, int field) const {
    return d->orientation == ChannelsAcross ? channel : field;
}

namespace {
int leftOf(const std::vector<CCellProp>& list, int index) {
    int x = 0;
    // An index past the end is cut to the list's size and so answers the full extent, last line
    // included; parseRects() uses this for a rectangle that reaches the edge. With cells of 10 and
    // lines of 1 and 2, index 2 gives 23.
    const int end = qBound(0, index, int(list.size()));
    for (int k = 0; k < end; ++k)
        x += list[size_t(k)].cellSize + list[size_t(k)].gridSize;
    return x;
}
const CCellProp* propAt(const std::vector<CCellProp>& list, int index) {
    // Null outside the list, which the size getters turn into 0.
    return index >= 0 && index < int(list.size()) ? &list[size_t(index)] : nullptr;
}
} // namespace

int CGrid_zel7a::cellLeft(int column) const {
    return leftOf(d->columns, column);
}
int CGrid_zel7a::cellRight(int column) const {
    const CCellProp* prop = propAt(d->columns, column);
    // The first pixel after the cell, which is where its grid line begins.
    return cellLeft(column) + (prop ? prop->cellSize : 0);
}
int CGrid_zel7a::cellTop(int row) const {
    return leftOf(d->rowList, row);
}
int CGrid_zel7a::cellBottom(int row) const {
    const CCellProp* prop = propAt(d->rowList, row);
    return cellTop(row) + (prop ? prop->cellSize : 0);
}
int CGrid_zel7a::cellWidth(int column) const {
    const CCellProp* prop = propAt(d->columns, column);
    return prop ? prop->cellSize : 0;
}
int CGrid_zel7a::cellHeight(int row) const {
    const CCellProp* prop = propAt(d->rowList, row);
    return prop ? prop->cellSize : 0;
}
int CGrid_zel7a::gridWidth(int column) const {
    const CCellProp* prop = propAt(d->columns, column);
    return prop ? prop->gridSize : 0;
}
int CGrid_zel7a::gridHeight(int row) const {
    const CCellProp* prop = propAt(d->rowList, row);
    return prop ? prop->gridSize : 0;
}
void CGrid_zel7a::setCellWidth(int column, int size) {
    if (column >= 0 && column < cols())
        d->columns[size_t(column)].cellSize = size;
}
void CGrid_zel7a::setCellHeight(int row, int size) {
    if (row >= 0 && row < rows())
        d->rowList[size_t(row)].cellSize = size;
}
void CGrid_zel7a::setGridWidth(int column, int size) {
    if (column >= 0 && column < cols())
        d->columns[size_t(column)].gridSize = size;
}
void CGrid_zel7a::setGridHeight(int row, int size) {
    if (row >= 0 && row < rows())
        d->rowList[size_t(row)].gridSize = size;
}
int CGrid_zel7a::gridWidth() const {
    // The whole width of the grid, unlike the overload with a column, which answers one line's
    // width. It ends at the last cell, so the line after that cell is left out.
    return cols() > 0 ? cellRight(cols() - 1) : 0;
}
int CGrid_zel7a::gridHeight() const {
    return rows() > 0 ? cellBottom(rows() - 1) : 0;
}

void CGrid_zel7a::initGridArea() {
    resize(gridWidth(), gridHeight());
}

void CGrid_zel7a::initDefaultStyle() {
    // Column lines alternate between 1 and 2 pixels, so the columns stand in pairs.
    for (size_t i = 0; i < d->columns.size(); ++i)
        d->columns[i] = CCellProp{kCellDefault, i % 2 == 0 ? 1 : 2};
    for (CCellProp& row : d->rowList)
        row = CCellProp{kCellDefault, 2};
}

int CGrid_zel7a::pixelToIndexX(int x) const {
    if (x < 0)
        return -1;
    for (int i = 0; i < cols(); ++i) {
        // A pixel on a grid line counts for the cell after it. With cells of 10 and lines of 2, x
        // = 9 is column 0, while 10 and 11 are already column 1. Beyond the last cell the answer
        // is -1.
        if (x < cellRight(i))
            return i;
    }
    return -1;
}

int CGrid_zel7a::pixelToIndexY(int y) const {
    if (y < 0)
        return -1;
    for (int i = 0; i < rows(); ++i) {
        if (y < cellBottom(i))
            return i;
    }
    return -1;
}

void CGrid_zel7a::index2PixelRect(const QPoint& cell, QRect& out) const {
    // Both corners belong to a QRect made this way, so it takes in one pixel beyond the cell each
    // way: a cell from 0 to 10 gives a width of 11.
    out = QRect(QPoint(cellLeft(cell.x()), cellTop(cell.y())),
                QPoint(cellRight(cell.x()), cellBottom(cell.y())));
}

void CGrid_zel7a::setHorCount(int n) {
    d->rowList.resize(size_t(qMax(0, n)));
    // Laid over the whole list again, not just the new entries; sizes from a size list are kept.
    if (!d->sizesCustomised)
        initDefaultStyle();
    initGridArea();
    repaint();
}

void CGrid_zel7a::setVerCount(int n) {
    d->columns.resize(size_t(qMax(0, n)));
    if (!d->sizesCustomised)
        initDefaultStyle();
    initGridArea();
    repaint();
}

void CGrid_zel7a::applySizeList(SizeList which, const QString& text) {
    d->sizesCustomised = true;
    const bool cells = which == SizeList::CellWidths || which == SizeList::CellHeights;
    const bool across = which == SizeList::CellWidths || which == SizeList::GridWidths;
    std::vector<CCellProp>& list = across ? d->columns : d->rowList;
    const int minimum = cells ? kCellMin : kGridMin;
    const int maximum = cells ? kCellMax : kGridMax;
    const int fallback = cells ? kCellDefault : kGridDefault;
    // Empty items keep their place: "20,,30" leaves the second entry at the default. Entries
    // beyond the end of the text get the default too, and a number out of range is replaced by it,
    // not cut to the nearest limit.
    const QStringList items = text.split(patterns()->listItems, Qt::KeepEmptyParts);
    for (size_t i = 0; i < list.size(); ++i) {
        int size = fallback;
        if (qsizetype(i) < items.size() && !items[qsizetype(i)].isEmpty()) {
            // A text that is no number reads as 0, below every minimum.
            const int number = items[qsizetype(i)].toInt();
            if (number >= minimum && number <= maximum)
                size = number;
        }
        (cells ? list[i].cellSize : list[i].gridSize) = size;
    }
    initGridArea();
    repaint();
}

void CGrid_zel7a::setCellWidths(const QString& text) {
    d->cellWidthsText = text;
    applySizeList(SizeList::CellWidths, text);
}
void CGrid_zel7a::setCellHeights(const QString& text) {
    d->cellHeightsText = text;
    applySizeList(SizeList::CellHeights, text);
}
void CGrid_zel7a::setGridWidths(const QString& text) {
    d->gridWidthsText = text;
    applySizeList(SizeList::GridWidths, text);
}
void CGrid_zel7a::setGridHeights(const QString& text) {
    d->gridHeightsText = text;
    applySizeList(SizeList::GridHeights, text);
}

void CGrid_zel7a::setBitOrder(const QString& text) {
    QString compact = text;
    compact.remove(patterns()->whitespace);
    // The text is kept without its white space, and bitOrder() answers it that way.
    d->bitOrderText = compact;
    const QStringList entries = compact.split(patterns()->entries, Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        // An entry reads "first,last:bits". "0,15:3,2,1,0" puts field 0 of channels 0 to 15 on bit
        // 3 and field 3 on bit 0. An entry that does not have this form is skipped and the others
        // still count.
        const QStringList parts = entry.split(patterns()->rangeAndBits);
        if (parts.size() != 2 || !beginsWith(patterns()->bitRange, entry))
            continue;
        const QStringList range = parts[0].split(patterns()->listItems);
        if (range.size() != 2 || !isNumber(range[0]) || !isNumber(range[1]))
            continue;
        CGridPrivate::CBitOrderEntry order;
        order.first = range[0].toInt();
        order.last = range[1].toInt();
        const QStringList bits = parts[1].split(patterns()->listItems);
        for (int i = 0; i < 32; ++i) {
            // Each field starts on its own number, so a short list, or an item that is no number
            // from 0 to 31, leaves that field where it was.
            order.bits[i] = i;
            if (i < bits.size()) {
                bool ok = false;
                const int bit = bits[i].toInt(&ok);
                if (ok && bit >= 0 && bit < 32)
                    order.bits[i] = bit;
            }
        }
        d->bitOrders.push_back(order);
    }
}

int CGrid_zel7a::getMemApiBitMask(int channel, int field) const {
    int bit = field;
    if (field >= 0 && field < 32) {
        // The first order whose range holds the channel decides. Without one, or for a field
        // outside 0 to 31, the field number itself is the bit.
        for (const CGridPrivate::CBitOrderEntry& order : d->bitOrders) {
            if (channel >= order.first && channel <= order.last) {
                bit = order.bits[field];
                break;
            }
        }
    }
    // The bit number taken modulo 32 as a non-negative number: a group
    // start of 0 or below must not make a negative shift.
    const qint64 shifted = qint64(bit) + d->groupIndexStart - 1;
    // With a start of 1, field 3 gives shift 3 and mask 8. With a start of 0, field 0 gives -1,
    // which wraps to 31; the shift is made unsigned because bit 31 is the sign bit of an int.
    const int shift = int(((shifted % 32) + 32) % 32);
    return int(quint32(1) << shift);
}

QList<QRect> CGrid_zel7a::parseRects(const QString& text, QList<QRect>* cells) const {
    QList<QRect> pixels;
    const QStringList entries = text.split(patterns()->entries, Qt::SkipEmptyParts);
    static const QRegularExpression numbers(QStringLiteral("\\d+"));
    for (QString entry : entries) {
        entry.remove(u' ');
        if (!beginsWith(patterns()->rectangle, entry))
            continue;
        // The four numbers are x, y, width and height in cells. The pixel rectangle ends just
        // before cell x + w, so it covers the line after its last cell: with cells of 10 and lines
        // of 2, x = 1 and w = 2 run from 12 to 35. Pixels are worked out here once, so the sizes
        // must be set before the rectangles.
        int values[4] = {};
        int n = 0;
        auto it = numbers.globalMatch(entry);
        while (it.hasNext() && n < 4)
            values[n++] = it.next().captured().toInt();
        const int x = values[0], y = values[1], w = values[2], h = values[3];
        pixels.append(
            QRect(QPoint(cellLeft(x), cellTop(y)), QPoint(cellLeft(x + w) - 1, cellTop(y + h) - 1)));
        if (cells)
            cells->append(QRect(x, y, w, h));
    }
    return pixels;
}

void CGrid_zel7a::setMaskedRects(const QString& text) {
    // Adds to the rectangles already there; clearMaskedRects() empties both lists together.
    d->maskedPixels.append(parseRects(text, &d->maskedCells));
}

QList<QRect> CGrid_zel7a::maskedCells() const {
    return d->maskedCells;
}

void CGrid_zel7a::clearMaskedRects(bool repaintNow) {
    d->maskedPixels.clear();
    d->maskedCells.clear();
    if (repaintNow)
        repaint();
}

void CGrid_zel7a::setDisabledRects(const QString& text) {
    d->disabledText = text;
    d->disabledPixels.append(parseRects(text, &d->disabledCells));
}

bool CGrid_zel7a::cellDisabled(int row, int column) const {
    for (const QRect& cells : d->disabledCells) {
        // QRect takes x first, so the column goes before the row.
        if (cells.contains(QPoint(column, row)))
            return true;
    }
    return false;
}

// ---- addressing

void CGrid_zel7a::appendAddress(short addressElement, short addressParameter, short addressChannel,
                                int valueOffset, int altValueOffset) {
    if (!m_memAPI)
        return;
    IMemAPI::TSingleAddress address;
    address.element = addressElement;
    address.channel = addressChannel;
    address.parameter = addressParameter;
    // The place in this list is the field number the address serves, so the order of the calls
    // matters.
    d->appended.append(address);
    // Kept so that unregisterAppended() can reach the same API after the binding is gone.
    d->appendedAPI = MemAPIRef(m_memAPI);
    m_memAPI->MAPI_registerObserver(this, observerKey(addressElement, addressParameter, addressChannel),
                                    nullptr);
    d->valueOffsets[addressElement] = valueOffset;
    // An alternative of 0 or less is not stored, and lookups then use the ordinary offset.
    if (altValueOffset > 0)
        d->altValueOffsets[addressElement] = altValueOffset;
}

const IMemAPI::TSingleAddress* CGrid_zel7a::lookupAddress(int gridChannel, int* channelOut) const {
    const IMemAPI::TAddressList& list = m_addressList;
    if (list.count == 0 || !list.addresses) {
        if (channelOut)
            *channelOut = -1;
        return nullptr;
    }
    // A single address serves every grid channel, and the grid channel itself is used as the
    // console channel.
    if (list.count == 1) {
        if (channelOut)
            *channelOut = gridChannel;
        return &list.addresses[0];
    }
    for (quint32 i = 0; i < list.count; ++i) {
        const IMemAPI::TSingleAddress& range = list.addresses[i];
        if (gridChannel >= range.firstChannel && gridChannel < range.firstChannel + range.channelCount) {
            // Channels count from the start of their range: with ranges 0 to 7 and 8 to 15, grid
            // channel 10 is channel 2 of the second.
            int out = gridChannel - range.firstChannel;
            // A range may stand for several console channels per grid
            // channel; with no grid channels beyond the range's first there
            // is no such factor.
            const int span = channels() - range.firstChannel;
            if (span > 0) {
                // For a range of 32 channels from 0 on a grid of 16, the factor is 2 and grid
                // channel 3 becomes 6. A range with fewer channels than the span gives 0, and the
                // channel is left as it is.
                const int factor = range.channelCount / span;
                if (factor != 0)
                    out *= factor;
            }
            if (channelOut)
                *channelOut = out;
            return &range;
        }
    }
    if (channelOut)
        *channelOut = -1;
    return nullptr;
}

int CGrid_zel7a::lookup_multiAddressModeOffset(short offsetElement, int n, bool ignoreAlternative) const {
    // The alternative applies from the threshold upwards and only where the element has one. An
    // element without any offset gets 0.
    if (!ignoreAlternative && n >= int(d->altChannelThreshold)) {
        const auto alt = d->altValueOffsets.find(offsetElement);
        if (alt != d->altValueOffsets.end())
            return alt->second;
    }
    const auto offset = d->valueOffsets.find(offsetElement);
    return offset != d->valueOffsets.end() ? offset->second : 0;
}

void CGrid_zel7a::setRemapParams(unsigned from, unsigned to, unsigned count, bool clearFirst) {
    if (clearFirst)
        d->fieldRemap.clear();
    // Maps a run of fields onto another run: from 4 to 10 with count 3 turns 4, 5, 6 into 10, 11,
    // 12. Fields outside it stay themselves.
    for (unsigned i = 0; i < count; ++i)
        d->fieldRemap[from + i] = to + i;
}

unsigned CGrid_zel7a::remapParams(unsigned field) const {
    const auto found = d->fieldRemap.find(field);
    return found != d->fieldRemap.end() ? found->second : field;
}

void CGrid_zel7a::swapChannels(unsigned channelA, unsigned valueA, unsigned channelB, unsigned valueB) {
    // Both directions are stored, so remapping twice gives the start again. Channels and values
    // have separate maps, and remapSwapValues() chooses between them by its flag.
    d->swapChannelToValue[channelA] = channelB;
    d->swapChannelToValue[channelB] = channelA;
    d->swapValueToChannel[valueA] = valueB;
    d->swapValueToChannel[valueB] = valueA;
}

unsigned CGrid_zel7a::remapSwapValues(unsigned value, bool channelToValue) const {
    const std::map<unsigned, unsigned>& map = channelToValue ? d->swapChannelToValue : d->swapValueToChannel;
    const auto found = map.find(value);
    return found != map.end() ? found->second : value;
}

void CGrid_zel7a::removeFieldRange(int first, int last) {
    // A last field just before the first gives a count of 0, and nothing is removed.
    const quint16 count = quint16(last - first + 1);
    if (count == 0)
        return;
    d->removedRanges.append({quint16(first), count});
}

int CGrid_zel7a::fieldToValue(int field) const {
    // Asked for every painted cell: a const walk, which leaves an empty list unshared.
    for (const auto& range : std::as_const(d->removedRanges)) {
        // Each range tests the field as the ranges before it have moved it, so they must be added
        // in rising order. With 4 to 7 and then 10 to 11 removed, field 3 stays 3, field 4 becomes
        // 8, and field 6 goes to 10 and on to 12.
        if (field >= range.first)
            field += range.second;
    }
    return field;
}

// ---- values

int CGrid_zel7a::getBitParam(short valueElement, short valueParameter, short valueChannel) {
    IMemAPI* api = m_memAPI;
    if (!api)
        return 0;
    if (d->multiMode) {
        int value = 0;
        // In multi mode the fields are parameters in a row and are gathered into one number,
        // nonzero ones as set bits: 1, 0, 1 gives 5. An int has room for 32 of them.
        const int n = qMin(fields(), 32);
        for (int k = 0; k < n; ++k) {
            if (api->MAPI_getValue(valueElement, short(valueParameter + k), valueChannel, false, nullptr) !=
                0)
                value |= int(quint32(1) << k);
        }
        return value;
    }
    if (d->useBuffer) {
        const CGridPrivate::BufferKey key{valueElement, valueChannel, valueParameter};
        const auto found = d->buffer.find(key);
        if (found != d->buffer.end())
            return found->second.value;
        const int value = api->MAPI_getValue(valueElement, valueParameter, valueChannel, false, nullptr);
        // The first read is kept, so later reads answer the buffer until it is flushed. It is
        // marked as not written, which keeps the flush from sending it.
        d->buffer.emplace(key, CGridPrivate::BufferEntry{value, false});
        return value;
    }
    return api->MAPI_getValue(valueElement, valueParameter, valueChannel, false, nullptr);
}

long CGrid_zel7a::setBitParam(short valueElement, short valueParameter, short valueChannel, int value) {
    IMemAPI* api = m_memAPI;
    if (!api)
        return kMAPI_Failed;
    // The hook sees the current value, read through the same buffer or multi mode, and its answer
    // replaces the value to be written.
    if (d->preprocess)
        value = d->preprocess->preprocess(valueElement, valueParameter, valueChannel,
                                          getBitParam(valueElement, valueParameter, valueChannel), value);
    const unsigned all = api->MAPI_dirtyMaskAll(nullptr);
    if (d->multiMode) {
        long result = kMAPI_Failed;
        const int n = qMin(fields(), 32);
        for (int k = 0; k < n; ++k) {
            result = api->MAPI_setValue(valueElement, short(valueParameter + k), valueChannel,
                                        (value >> k) & 1, all, 1);
            // The first failure ends the loop; the parameters written before it keep their new
            // bits.
            if (result != kMAPI_OK)
                return result;
        }
        return result;
    }
    if (d->useBuffer) {
        // Memory does not change yet. The entry replaces one that was only read, and the grid
        // shows it at once because getBitParam() looks here first.
        d->buffer[CGridPrivate::BufferKey{valueElement, valueChannel, valueParameter}] =
            CGridPrivate::BufferEntry{value, true};
        return kMAPI_OK;
    }
    return api->MAPI_setValue(valueElement, valueParameter, valueChannel, value, all, 1);
}

void CGrid_zel7a::flushParamBuffer() {
    std::map<CGridPrivate::BufferKey, CGridPrivate::BufferEntry> buffer;
    // The entries are taken out first: they are dropped even without an API, and anything buffered
    // while the writes run goes into the new map, not the one being walked.
    buffer.swap(d->buffer);
    IMemAPI* api = m_memAPI;
    if (!api)
        return;
    const unsigned all = api->MAPI_dirtyMaskAll(nullptr);
    // Entries the grid only read are left alone: the console may have
    // changed them since.
    for (const auto& [key, entry] : buffer) {
        // The key holds the channel before the parameter, while MAPI_setValue() takes the
        // parameter first.
        if (entry.written)
            api->MAPI_setValue(std::get<0>(key), std::get<2>(key), std::get<1>(key), entry.value, all, 1);
    }
}

bool CGrid_zel7a::valueAt(int row, int column, TParamInfo* info) {
    if (!m_memAPI)
        return false;
    const int f = fieldToValue(getFieldIndex(row, column));
    const int c = getChannelIndex(row, column);
    if (!d->appended.isEmpty()) {
        if (f < 0 || f >= d->appended.size())
            return false;
        const IMemAPI::TSingleAddress& address = d->appended[f];
        const int value = getBitParam(address.element, address.parameter, address.channel);
        // An appended address belongs to a field, and its value names the connected channel. With
        // no swap and an offset of 1, channel 5 is lit when the parameter holds 6.
        int v = int(remapSwapValues(unsigned(c), true));
        v += lookup_multiAddressModeOffset(address.element, v, false);
        if (info)
            *info = TParamInfo{address.element, address.channel, address.parameter, value};
        return v == value;
    }
    int channelOut = -1;
    const IMemAPI::TSingleAddress* address = lookupAddress(c, &channelOut);
    if (!address)
        return false;
    const int value = getBitParam(address->element, address->parameter, short(channelOut));
    bool on;
    // As a mask, one parameter holds a bit for each field. Otherwise it holds the connected field
    // plus 1, so 0 can mean none: field 2 is lit by the value 3.
    if (d->valueAsBitMask)
        on = (value & getMemApiBitMask(c, f)) != 0;
    else
        on = value == int(remapParams(unsigned(f))) + 1;
    if (info) {
        // In multi mode the record names the one parameter behind this field, with 0 or 1 as its
        // value, instead of the gathered bits.
        if (d->multiMode)
            *info =
                TParamInfo{address->element, qint16(channelOut), qint16(address->parameter + f), on ? 1 : 0};
        else
            *info = TParamInfo{address->element, qint16(channelOut), address->parameter, value};
    }
    return on;
}

bool CGrid_zel7a::canWrite() const {
    // While a silent section is open or on another thread, edits are refused.
    return m_memAPI && m_silent == 0 && NS_Utilities::mainThreadRunning();
}

void CGrid_zel7a::pushUndo(const QList<QPoint>& cells) {
    IMemAPI* api = m_memAPI;
    QBuffer* device = api ? api->MAPI_createUndoObject() : nullptr;
    if (!device)
        return;
    // The device is ours until it is pushed, so the ways out before that delete it.
    if (!device->isOpen() && !device->open(QIODevice::WriteOnly)) {
        delete device;
        return;
    }
    {
        QDataStream stream(device);
        // The key packs the row into the upper 16 bits and the column into the lower, as process()
        // unpacks it: row 2, column 5 is 131077.
        for (const QPoint& cell : cells)
            copyParameters(stream, quint32(cell.y()) << 16 | quint32(cell.x()));
    }
    device->close();
    // A step with nothing in it would undo nothing.
    if (device->data().isEmpty()) {
        delete device;
        return;
    }
    api->MAPI_pushUndoObject(device);
}

void CGrid_zel7a::connectionChange(int row, int column, bool recordUndo) {
    if (cellDisabled(row, column) || !canWrite())
        return;
    const int c = getChannelIndex(row, column);
    const int f = fieldToValue(getFieldIndex(row, column));
    IMemAPI::TSingleBaseAddress target;
    int newValue = 0;
    bool wasSet = false;
    if (!d->appended.isEmpty()) {
        if (f < 0 || f >= d->appended.size())
            return;
        const IMemAPI::TSingleAddress& address = d->appended[f];
        const int current = getBitParam(address.element, address.parameter, address.channel);
        const int v = int(remapSwapValues(unsigned(c), true));
        const int offset = lookup_multiAddressModeOffset(address.element, v, false);
        // Choosing the connected channel again disconnects it. Channel 5 with an offset of 1 turns
        // 6 into 0, and any other value into 6.
        newValue = current != 0 && v == current - offset ? 0 : v + offset;
        wasSet = current != 0;
        target = address;
    } else {
        int channelOut = -1;
        const IMemAPI::TSingleAddress* address = lookupAddress(c, &channelOut);
        if (!address)
            return;
        int current = getBitParam(address->element, address->parameter, short(channelOut));
        if (d->valueAsBitMask) {
            const int mask = getMemApiBitMask(c, f);
            // The field at allFieldIndex excludes the others. With a start of 1, no bit order and
            // that field 0, choosing it turns 6 into 1, and choosing field 2 while the value is 1
            // clears bit 0 and gives 4. An index of -1 turns this off.
            if (f == d->allFieldIndex && f >= 0 && f < 32)
                current &= int(quint32(1) << f);
            else if (d->allFieldIndex != -1)
                current &= ~getMemApiBitMask(c, d->allFieldIndex);
            newValue = current ^ mask;
            wasSet = (current & mask) != 0;
        } else {
            const int index = int(remapParams(unsigned(f))) + 1;
            // A channel holds one field at a time in this mode, so choosing another field replaces
            // the one before.
            newValue = current == index ? 0 : index;
            wasSet = current != 0;
        }
        target.element = address->element;
        target.parameter = address->parameter;
        target.channel = qint16(channelOut);
    }
    // A slot may call setChangeOperationCancelled(true) during this signal. That counts for this
    // change alone, and it comes before undo and writing, so a cancelled change leaves neither.
    emit aboutToChangeValue(this, c, f, newValue);
    if (d->changeCancelled) {
        d->changeCancelled = false;
        return;
    }
    // The undo record copies what memory holds now, so it must be made before the write.
    if (recordUndo)
        pushUndo({QPoint(column, row)});
    const long result = setBitParam(target.element, target.parameter, target.channel, newValue);
    // Narrowed to 32 bits, so that a failure code with its top bit set is negative even where long
    // has 64 bits.
    if (qint32(result) >= 0) {
        emit patchUpdated(row, column, !wasSet);
        update();
    }
}

void CGrid_zel7a::setAllChannelsForField(int field, bool on) {
    if (!canWrite())
        return;
    QList<QPoint> cells;
    for (int c = 0; c < channels(); ++c) {
        const int row = getGridRow(c, field);
        const int column = getGridCol(c, field);
        if (!cellDisabled(row, column))
            cells.append(QPoint(column, row));
    }
    // One undo step for the whole field, made before the first write. Disabled cells are in
    // neither the step nor the writes.
    pushUndo(cells);
    for (const QPoint& cell : cells) {
        const int c = getChannelIndex(cell.y(), cell.x());
        int channelOut = -1;
        const IMemAPI::TSingleAddress* address = lookupAddress(c, &channelOut);
        if (!address)
            continue;
        int value = getBitParam(address->element, address->parameter, short(channelOut));
        // Asked again for each channel, because a bit order can put the same field on different
        // bits.
        const int mask = getMemApiBitMask(c, field);
        value = on ? value | mask : value & ~mask;
        setBitParam(address->element, address->parameter, short(channelOut), value);
        emit patchUpdated(cell.y(), cell.x(), on);
    }
    update();
}

void CGrid_zel7a::setAllFieldsForChannel(int channelIndex, int on) {
    if (!NS_Utilities::mainThreadRunning())
        return;
    int channelOut = -1;
    if (m_memAPI) {
        if (const IMemAPI::TSingleAddress* address = lookupAddress(channelIndex, &channelOut)) {
            // Every bit the parameter holds: -1 cut to its maximum, since
            // memory limits a written value rather than cutting its bits.
            int all = -1;
            const int maximum =
                m_memAPI->MAPI_maxValue(address->element, address->parameter, short(channelOut), nullptr);
            // With a maximum of 255 the value written is 255; without a positive maximum it stays
            // -1.
            if (maximum > 0)
                all &= maximum;
            setBitParam(address->element, address->parameter, short(channelOut), on ? all : 0);
        }
    }
    for (int f = 0; f < fields(); ++f)
        emit patchUpdated(getGridRow(channelIndex, f), getGridCol(channelIndex, f), on != 0);
    update();
}

void CGrid_zel7a::clearAll() {
    // Goes through setAllFieldsForChannel(), which records no undo step.
    for (int c = 0; c < channels(); ++c)
        setAllFieldsForChannel(c, 0);
}

void CGrid_zel7a::clearRow(int row) {
    if (!canWrite())
        return;
    QList<QPoint> cells;
    for (int column = 0; column < cols(); ++column)
        cells.append(QPoint(column, row));
    pushUndo(cells);
    for (int column = 0; column < cols(); ++column) {
        // connectionChange() toggles, so an unlit cell must be passed over or it would be switched
        // on. Undo is off here because the whole row has been recorded above.
        if (valueAt(row, column, nullptr))
            connectionChange(row, column, false);
    }
}

int CGrid_zel7a::getValue(int index, bool ignoreAlternative) {
    if (!m_memAPI)
        return -1;
    if (!d->appended.isEmpty()) {
        if (index < 0 || index >= d->appended.size())
            return -1;
        const IMemAPI::TSingleAddress& address = d->appended[index];
        const int value = getBitParam(address.element, address.parameter, address.channel);
        // The way back from a stored value to a channel: undo the swap, then take off the offset,
        // so 6 with an offset of 1 answers 5.
        return int(remapSwapValues(unsigned(value), false)) -
               lookup_multiAddressModeOffset(address.element, index, ignoreAlternative);
    }
    int channelOut = -1;
    const IMemAPI::TSingleAddress* address = lookupAddress(index, &channelOut);
    if (!address)
        return -1;
    return int(remapSwapValues(unsigned(getBitParam(address->element, address->parameter, short(channelOut))),
                               false));
}

// ---- binding

void CGrid_zel7a::process(const quint8* data, int op, quint32 key) {
    if (!m_bound || !memAPIReady() || !m_memAPI)
        return;
    if (!NS_Utilities::mainThreadRunning()) {
        MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    const int row = int(key >> 16);
    const int column = int(key & 0xFFFF);
    TParamInfo record;
    // valueAt() fills the record only when the cell has an address, so -1 still standing
    // afterwards marks a cell without one.
    record.element = -1;
    valueAt(row, column, &record);
    // For copy and paste the data pointer is a QDataStream; a refresh does not use it.
    auto* stream = reinterpret_cast<QDataStream*>(const_cast<quint8*>(data));
    switch (op) {
    case kProcessRefresh:
        // No value is taken from the call: the next paint reads memory again.
        update();
        break;
    case kProcessPaste:
        if (stream) {
            TParamInfoReader_zel7a pasted(stream);
            if (pasted.valid()) {
                // The value goes to the address in the pasted record, not to that of the cell. In
                // buffer mode it waits as a written entry for the flush.
                if (d->useBuffer)
                    d->buffer[CGridPrivate::BufferKey{pasted.element, pasted.channel, pasted.parameter}] =
                        CGridPrivate::BufferEntry{pasted.value, true};
                else
                    m_memAPI->MAPI_setValue(pasted.element, pasted.parameter, pasted.channel, pasted.value,
                                            m_memAPI->MAPI_dirtyMaskAll(nullptr), 1);
            }
            update();
        }
        break;
    case kProcessCopy:
        // A cell without an address has no record to give.
        if (stream && !d->useBuffer && record.element >= 0)
            TParamInfoWriter_zel7a(record, stream);
        break;
    default:
        break;
    }
}

void CGrid_zel7a::connectMemAPI() {
    TMemSilentHelper_zel7a silent(m_silent, kProcessRefresh);
    if (!memAPIReady() || !m_memAPI)
        return;
    m_memAPI->MAPI_registerObserver(this, memAPIKey(), nullptr);
    // Runs after the address list is bound, since the notifiers are made from it.
    if (d->autoUpdate)
        setupAutoUpdate(*m_memAPI);
    initGridArea();
    update();
}

void CGrid_zel7a::disconnectMemAPI() {
    TMemProxy_zel7a::disconnectMemAPI();
}

void CGrid_zel7a::setupAutoUpdate(IMemAPI& api) {
    // A bind that runs again replaces the notifiers of the one before.
    for (const QPointer<CSimpleNotifier_zel7a>& notifier : d->notifiers)
        delete notifier.data();
    d->notifiers.clear();
    for (int c = 0; c < channels(); ++c) {
        int channelOut = -1;
        const IMemAPI::TSingleAddress* address = lookupAddress(c, &channelOut);
        if (!address || channelOut < 0)
            continue;
        // The list entry describes a range, so a copy is narrowed to the one channel this notifier
        // watches.
        IMemAPI::TSingleAddress at = *address;
        at.channel = qint16(channelOut);
        d->notifiers.append(CSimpleNotifier_zel7a::Create(api, this, &at, channelOut, SLOT(onAutoUpdate())));
    }
}

void CGrid_zel7a::onAutoUpdate() {
    // The first change starts the timer and later ones just raise the count until onUpdate()
    // resets it, so a burst of ten changes costs one repaint.
    if (d->repaintPending++ != 0)
        return;
    if (!d->repaintTimer) {
        d->repaintTimer = new QTimer(this);
        d->repaintTimer->setSingleShot(true);
        connect(d->repaintTimer, &QTimer::timeout, this, &CGrid_zel7a::onUpdate);
    }
    d->repaintTimer->start(NSControls::timing().gridRepaintMs);
}

void CGrid_zel7a::onUpdate() {
    d->repaintPending = 0;
    if (d->repaintTimer)
        d->repaintTimer->stop();
    update();
}

// ---- painting

void CGrid_zel7a::drawBG(QPainter& painter) {
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    painter.fillRect(rect(), Qt::white);
}

void CGrid_zel7a::drawDisabledCellBG(QPainter& painter) {
    for (const QRect& area : d->disabledPixels)
        painter.fillRect(area, patterns()->disabledBrush);
}

void CGrid_zel7a::drawMaskedCellBG(QPainter& painter) {
    for (const QRect& area : d->maskedPixels)
        painter.fillRect(area, patterns()->maskedBrush);
}

void CGrid_zel7a::drawLineCursor(QPainter& painter, QColor& colour, int column, int row, bool horizontalBar,
                                 bool verticalBar, bool fullCell) {
    if (horizontalBar && row >= 0 && row < rows()) {
        // The bar is centred in the cell: a height of 20 and a thickness of 3 put its top 8 pixels
        // down. A full-cell bar starts at the cell's own top.
        const int thickness = fullCell ? cellHeight(row) : d->cursorThickness;
        const int top = cellTop(row) + (cellHeight(row) - thickness) / 2;
        painter.fillRect(QRect(0, top, width(), thickness), colour);
    }
    if (verticalBar && column >= 0 && column < cols()) {
        const int thickness = fullCell ? cellWidth(column) : d->cursorThickness;
        const int left = cellLeft(column) + (cellWidth(column) - thickness) / 2;
        painter.fillRect(QRect(left, 0, thickness, height()), colour);
    }
}

void CGrid_zel7a::drawGrid(QPainter& painter) {
    // gridSize lines of one pixel after each cell: one band as wide.
    for (int column = 0; column < cols(); ++column) {
        if (gridWidth(column) > 0)
            painter.fillRect(QRect(cellRight(column), 0, gridWidth(column), height()), m_gridColour);
    }
    for (int row = 0; row < rows(); ++row) {
        if (gridHeight(row) > 0)
            painter.fillRect(QRect(0, cellBottom(row), width(), gridHeight(row)), m_gridColour);
    }
}

void CGrid_zel7a::drawBall(QPainter& painter) {
    if (d->ball.isNull() || !m_memAPI)
        return;
    // In widget units: a ball image of 16 pixels at ratio 2 covers 8.
    const QSize ball = NSControls::logicalSize(d->ball);
    // What valueAt answers for each cell, with every parameter read once per
    // paint however many cells show it.
    const bool multiAddress = !d->appended.isEmpty();
    // Per field: the multi-address field's value, the index an index-mode
    // channel holds when connected to it, or the field's bit number.
    QVarLengthArray<int, 64> fieldValues(fields());
    for (int f = 0; f < fields(); ++f) {
        const int field = fieldToValue(f);
        fieldValues[f] = field;
        // A field with no appended address keeps its number here and is passed over in the cell
        // loop.
        if (multiAddress && field >= 0 && field < d->appended.size()) {
            const IMemAPI::TSingleAddress& address = d->appended[field];
            fieldValues[f] = getBitParam(address.element, address.parameter, address.channel);
        } else if (!multiAddress && !d->valueAsBitMask) {
            fieldValues[f] = int(remapParams(unsigned(field))) + 1;
        }
    }
    for (int c = 0; c < channels(); ++c) {
        int value = 0;
        int swapped = 0;
        if (multiAddress) {
            swapped = int(remapSwapValues(unsigned(c), true));
        } else {
            int channelOut = -1;
            const IMemAPI::TSingleAddress* address = lookupAddress(c, &channelOut);
            if (!address)
                continue;
            // One read serves the channel's whole line of cells.
            value = getBitParam(address->element, address->parameter, short(channelOut));
        }
        for (int f = 0; f < fields(); ++f) {
            bool on;
            if (multiAddress) {
                const int field = fieldToValue(f);
                if (field < 0 || field >= d->appended.size())
                    continue;
                const short element = d->appended[field].element;
                on = swapped + lookup_multiAddressModeOffset(element, swapped, false) == fieldValues[f];
            } else if (d->valueAsBitMask) {
                on = (value & getMemApiBitMask(c, fieldValues[f])) != 0;
            } else {
                on = value == fieldValues[f];
            }
            if (!on)
                continue;
            const int row = getGridRow(c, f);
            const int column = getGridCol(c, f);
            // A connected but disabled cell shows its grey and no ball.
            if (cellDisabled(row, column))
                continue;
            // Centred on the cell without its grid line: a cell 10 wide at 12 has its centre at
            // 17, and a ball 8 wide is drawn from 13.
            const int cx = cellLeft(column) + cellWidth(column) / 2;
            const int cy = cellTop(row) + cellHeight(row) / 2;
            painter.drawPixmap(cx - ball.width() / 2, cy - ball.height() / 2, d->ball);
        }
    }
}

void CGrid_zel7a::clearBG() {}

std::vector<int> CGrid_zel7a::groundSignature() const {
    std::vector<int> signature{width(), height(), qRound(devicePixelRatioF() * 100), int(m_gridColour.rgba()),
                               cols(),  rows()};
    for (const CCellProp& prop : d->columns)
        signature.insert(signature.end(), {prop.cellSize, prop.gridSize});
    for (const CCellProp& prop : d->rowList)
        signature.insert(signature.end(), {prop.cellSize, prop.gridSize});
    for (const QList<QRect>* list : {&d->disabledPixels, &d->maskedPixels}) {
        // The length goes in first, so that a rectangle that moves from the disabled to the masked
        // list changes the signature.
        signature.push_back(int(list->size()));
        for (const QRect& area : *list)
            signature.insert(signature.end(), {area.x(), area.y(), area.width(), area.height()});
    }
    return signature;
}

void CGrid_zel7a::paintEvent(QPaintEvent* event) {
    ++m_repaints;
    // Ground, grey cells and grid lines change seldom: they are drawn into a
    // picture kept until they change or a part outside it is to be painted.
    QRect wanted = event->rect() | visibleRegion().boundingRect();
    // Joined with the visible part, the area holds the whole view, so later small updates inside
    // it need no new ground.
    wanted &= rect();
    std::vector<int> signature = groundSignature();
    if (d->ground.isNull() || signature != d->groundSignature || !d->groundArea.contains(wanted)) {
        // Opaque, so that showing it is a plain copy.
        const qreal ratio = devicePixelRatioF();
        d->ground = QPixmap(wanted.size() * ratio);
        d->ground.setDevicePixelRatio(ratio);
        d->ground.fill(Qt::white);
        QPainter painter(&d->ground);
        // The drawing methods work in widget coordinates, while the picture starts at the top left
        // of the wanted part.
        painter.translate(-wanted.topLeft());
        drawBG(painter);
        drawDisabledCellBG(painter);
        drawMaskedCellBG(painter);
        drawGrid(painter);
        d->groundArea = wanted;
        d->groundSignature = std::move(signature);
    }
    QPainter painter(this);
    painter.drawPixmap(d->groundArea.topLeft(), d->ground);
    if (d->cursorVisible && rows() > 0 && cols() > 0) {
        drawLineCursor(painter, m_cursorColour, d->cursor.x(), d->cursor.y(), true, true, false);
        // The grid lines lie over the cursor's bars.
        const int row = d->cursor.y();
        const int column = d->cursor.x();
        const QRect rowBar(0, cellTop(row) + (cellHeight(row) - d->cursorThickness) / 2, width(),
                           d->cursorThickness);
        const QRect columnBar(cellLeft(column) + (cellWidth(column) - d->cursorThickness) / 2, 0,
                              d->cursorThickness, height());
        for (const QRect& bar : {rowBar, columnBar}) {
            painter.save();
            // The clip keeps the rest of the lines from being drawn a second time.
            painter.setClipRect(bar);
            drawGrid(painter);
            painter.restore();
        }
    }
    // Last, so that the balls lie over both the cursor bars and the lines.
    drawBall(painter);
}

// ---- cursor and input

void CGrid_zel7a::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    d->cursorVisible = d->savedCursorVisible = true;
    update();
}

void CGrid_zel7a::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    d->cursorVisible = d->savedCursorVisible = false;
    emit cursorOff();
    update();
}

void CGrid_zel7a::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    if (!isActiveWindow()) {
        // An inactive window hides the bars and remembers whether they showed. On return they come
        // back unless the pointer has left the grid meanwhile, which is then told as cursorOff().
        d->savedCursorVisible = d->cursorVisible;
        d->cursorVisible = false;
    } else {
        d->cursorVisible = d->savedCursorVisible;
        if (d->cursorVisible && !underMouse()) {
            d->cursorVisible = false;
            emit cursorOff();
        }
    }
    update();
}

void CGrid_zel7a::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
    const QPoint at = event->position().toPoint();
    const QPoint cell(pixelToIndexX(at.x()), pixelToIndexY(at.y()));
    // Moves within the same cell end here, so cursorMoved() is emitted once for each cell entered.
    if (cell.x() < 0 || cell.y() < 0 || cell == d->cursor)
        return;
    d->cursor = cell;
    emit cursorMoved(cell.x(), cell.y());
    update();
}

void CGrid_zel7a::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    d->press = QPoint(pixelToIndexX(at.x()), pixelToIndexY(at.y()));
}

void CGrid_zel7a::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    const QPoint cell(pixelToIndexX(at.x()), pixelToIndexY(at.y()));
    const QPoint press = d->press;
    d->press = QPoint(-1, -1);
    // Press and release must meet in the same cell, so dragging away abandons the click. With the
    // buffer in use no undo is asked for, since memory does not change until the flush.
    if (cell.x() >= 0 && cell.y() >= 0 && cell == press)
        connectionChange(cell.y(), cell.x(), !d->useBuffer);
}

void CGrid_zel7a::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
        moveLineCursor(-1, 0);
        break;
    case Qt::Key_Right:
        moveLineCursor(1, 0);
        break;
    case Qt::Key_Up:
        moveLineCursor(0, -1);
        break;
    case Qt::Key_Down:
        moveLineCursor(0, 1);
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        connectionChange(d->cursor.y(), d->cursor.x(), !d->useBuffer);
        break;
    default:
        break;
    }
    // Keys the grid does not use are accepted as well and so do not travel on to the parent
    // widget.
    event->accept();
}

void CGrid_zel7a::moveLineCursor(int dColumn, int dRow) {
    // The inner qMax keeps the upper bound at 0 for a grid without columns, as qBound needs a
    // maximum no smaller than its minimum.
    d->cursor.setX(qBound(0, d->cursor.x() + dColumn, qMax(0, cols() - 1)));
    d->cursor.setY(qBound(0, d->cursor.y() + dRow, qMax(0, rows() - 1)));
    emit cursorMoved(d->cursor.x(), d->cursor.y());
    // Sent beside cursorMoved() for key moves alone, so a listener can tell them from the pointer.
    // Both are sent even when the cursor already stood at the edge.
    emit kbCursorMoved(d->cursor.x(), d->cursor.y());
    update();
}

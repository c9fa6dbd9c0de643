/*
 * Reads and writes the properties behind a library row's cells and formats them for display.
 * Access to the row passes through get() and put(), which turn a missing row or an empty name into
 * a null value or false. text() calls the virtual readText(), so a subclass changes its display by
 * overriding that one method. Double clicks hand the current value to an editor or pop-up of the
 * list. The decimal cell takes its result through a bridge object, and the MIDI cell rewrites one
 * 16-bit value inside its array.
 */
#include "addons/libtemplate/CBaseListItemElem.h"

#include "addons/libtemplate/CBaseListItem.h"
#include "widgets/controls/CListWidge_zel7a.h"
#include "widgets/controls/CPopup_zel7a.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QStringList>
#include <QVariant>
#include <QtEndian>
#include <cmath>

// ---------------------------------------------------------------- base

CBaseListItemElem::CBaseListItemElem(int column, CBaseListItem* row, const QString& property)
    : m_column(column), m_property(property), m_row(row) {}

CBaseListItemElem::~CBaseListItemElem() = default;

// A null result is how the read methods recognise a missing value, so it must stay distinct from a
// present zero or empty text.
QVariant CBaseListItemElem::get(const QString& name) const {
    if (m_row == nullptr || name.isEmpty())
        return QVariant();
    // The Latin-1 copy needs a name of its own: constData() points into it and must stay valid
    // through the call.
    const QByteArray key = name.toLatin1();
    return m_row->readProperty(key.constData());
}

bool CBaseListItemElem::put(const QString& name, const QVariant& value) {
    if (m_row == nullptr || name.isEmpty())
        return false;
    const QByteArray key = name.toLatin1();
    return m_row->writeProperty(key.constData(), value);
}

// On failure out keeps the caller's value. A present value that does not convert yields 0 and
// still counts as success.
bool CBaseListItemElem::readInt(int& out) {
    const QVariant v = get(m_property);
    if (v.isNull())
        return false;
    out = v.toInt();
    return true;
}

bool CBaseListItemElem::readText(QString& out) {
    const QVariant v = get(m_property);
    if (v.isNull())
        return false;
    out = v.toString();
    return true;
}

bool CBaseListItemElem::writeInt(const int& value) {
    return put(m_property, value);
}

bool CBaseListItemElem::writeText(const QString& text) {
    return put(m_property, text);
}

// The result of readText() is ignored, so the cell shows whatever that call left in out: empty
// text if it failed without assigning, or a substitute if it set one before returning false.
QString CBaseListItemElem::text(bool) {
    QString out;
    readText(out);
    return out;
}

QPixmap CBaseListItemElem::pixmap(bool) {
    return QPixmap();
}

void CBaseListItemElem::setText(const QString& text) {
    writeText(text);
}

// The second argument has no use for a plain number; CItemElemMidi overrides this method and takes
// it as the position in its array.
void CBaseListItemElem::setValue(int value, int) {
    writeInt(value);
}

void CBaseListItemElem::parameterChanged(int) {}

// Sets the flag without asking for a repaint; the caller does that. CItemElemSring::readText()
// honours the flag, while the subclasses here that override readText() do not test it.
void CBaseListItemElem::setShown(bool on) {
    m_shown = on;
}

// ---------------------------------------------------------------- number

CItemElemId::CItemElemId(int column, CBaseListItem* row, int number, const QString& property,
                         const QString& format)
    : CBaseListItemElem(column, row, property), m_format(format) {
    setNumber(number);
}

// The text is made once here and then returned by text(), so a changed number has to come through
// this method. Formats other than "%03d" go to asprintf and must take exactly one int.
void CItemElemId::setNumber(int n) {
    m_number = n;
    if (m_format == QLatin1String("%03d")) {
        m_text = threeDigits(n);
        return;
    }
    const QByteArray format = m_format.toLatin1();
    m_text = QString::asprintf(format.constData(), n);
}

QString CItemElemId::threeDigits(int n) {
    // printf counts the minus sign in the width, so -1 becomes "-01"; the padding below would not
    // reproduce that.
    if (n < 0)
        return QString::asprintf("%03d", n);
    QString text = QString::number(n);
    // 7 has one digit and gets two zeros, "007"; 1234 is already longer than three and stays
    // whole.
    if (text.size() < 3)
        text.prepend(QString(3 - text.size(), QLatin1Char('0')));
    return text;
}

// ---------------------------------------------------------------- text

CItemElemSring::CItemElemSring(int column, CBaseListItem* row, const QString& property, int maxLength,
                               const QString& substitute, const QString& match)
    : CBaseListItemElem(column, row, property), m_substitute(substitute), m_match(match),
      m_maxLength(maxLength) {}

// Three outcomes matter to callers: a hidden or unbound cell succeeds with empty text, a row
// without library info gives the substitute but returns false, and a null property returns false
// with out untouched.
bool CItemElemSring::readText(QString& out) {
    if (!m_shown || m_property.isEmpty()) {
        out = QString();
        return true;
    }
    if (m_row == nullptr || m_row->libInfo() == nullptr) {
        out = m_substitute;
        return false;
    }
    const QVariant v = get(m_property);
    if (v.isNull())
        return false;
    const QString value = v.toString();
    // QString's == holds a null and an empty text equal; the match must not.
    const bool matches = value == m_match && value.isNull() == m_match.isNull();
    // A value equal to m_match is replaced for display only; the property keeps it.
    out = matches ? m_substitute : value;
    return true;
}

// The editor starts from the displayed text, so a substitute standing in for the value is what the
// user gets to edit.
bool CItemElemSring::doubleClicked(CListWidgeItem_zel7a& item, CListWidge_zel7a& list, QRect& rect, IMemAPI*,
                                   const QPoint&) {
    QString current = text(false);
    list.doEditBox(&item, m_column, current, rect, m_maxLength);
    return true;
}

// ---------------------------------------------------------------- time stamp

CItemElemDate::CItemElemDate(int column, CBaseListItem* row, const QString& property)
    : CItemElemSring(column, row, property, 0, QString(), QString()) {}

// An invalid stamp clears out before returning false, whereas a missing property leaves it alone.
bool CItemElemDate::readText(QString& out) {
    const QVariant v = get(m_property);
    if (v.isNull())
        return false;
    const QDateTime stamp = v.toDateTime();
    if (stamp.isNull() || !stamp.isValid()) {
        out = QString();
        return false;
    }
    out = stamp.toString(QStringLiteral("MM/dd/yyyy hh:mm:ss"));
    return true;
}

bool CItemElemDate::writeText(const QString& text) {
    return put(m_property, QDateTime::fromString(text, Qt::TextDate));
}

// ---------------------------------------------------------------- number and name

CItemElemStringNo::CItemElemStringNo(int column, int expandColumn, int expandSubColumn, CBaseListItem* row,
                                     const QString& properties, bool showBoth, const QString& substitute,
                                     const QString& grouping)
    : CItemElemSring(column, row, properties, 0, substitute, QString()), m_showBoth(showBoth),
      m_grouping(grouping), m_expandColumn(expandColumn), m_expandSubColumn(expandSubColumn) {}

// For "a;b" this gives "a" and textName() gives "b". Without a semicolon the whole string is the
// number's name and textName() is empty, which get() answers with null.
QString CItemElemStringNo::numberName() const {
    return m_property.section(u';', 0, 0);
}

QString CItemElemStringNo::textName() const {
    return m_property.section(u';', 1, 1);
}

bool CItemElemStringNo::readInt(int& out) {
    const QVariant v = get(numberName());
    if (v.isNull())
        return false;
    out = v.toInt();
    return true;
}

bool CItemElemStringNo::writeInt(const int& value) {
    return put(numberName(), value);
}

// Reports success even without a text, because the substitute is then the proper display. The
// number is not consulted.
bool CItemElemStringNo::readText(QString& out) {
    const QVariant v = get(textName());
    out = v.isNull() ? m_substitute : v.toString();
    return true;
}

// Without a readable number there is no current choice to open the pop-up on, so the click ends
// there.
bool CItemElemStringNo::doubleClicked(CListWidgeItem_zel7a& item, CListWidge_zel7a& list, QRect& rect,
                                      IMemAPI* memApi, const QPoint&) {
    int current = 0;
    if (!readInt(current))
        return true;
    const QSize label(m_tableId == 259 ? 100 : 40, item.height());
    list.doPopup(&item, m_column, current, rect, m_tableId, memApi, 0, label, m_grouping, nullptr);
    return true;
}

// ---------------------------------------------------------------- patch link

CItemElemStringVariable::CItemElemStringVariable(int column, int expandColumn, int expandSubColumn,
                                                 CBaseListItem* row, const QString& properties, bool flag,
                                                 const QString& text)
    : CItemElemStringNo(column, expandColumn, expandSubColumn, row, properties, flag, text, QString()) {}

// On failure out holds the substitute, but readText() below goes by the return value and puts its
// own wording in place.
bool CItemElemStringVariable::fetchText(QString& out, const QString& name) {
    const QVariant v = get(name);
    if (v.isNull()) {
        out = m_substitute;
        return false;
    }
    out = v.toString();
    return true;
}

// The expanded state is asked of the row at each read, so the text follows it without a
// notification. With number 5 and title "Intro" the cell reads "5" collapsed and "5 - Intro"
// expanded; if the title is missing, the expanded text is "5 - [NO DATA!]".
bool CItemElemStringVariable::readText(QString& out) {
    m_expanded = m_row != nullptr && m_row->getExpanded(m_expandColumn, m_expandSubColumn);
    QString first;
    bool isNumber = false;
    const int number = fetchText(first, numberName()) ? first.toInt(&isNumber) : -1;
    // No link (-1), a link that cannot be read (-2) and no entry at all read alike: a dash. A link
    // shows its number as the entry holds it ("5").
    if (!isNumber || number < 0) {
        out = QStringLiteral(" - ");
        return true;
    }
    QString second;
    if (m_expanded && m_property.contains(u';'))
        out = first + QStringLiteral(" - ") +
              (fetchText(second, textName()) ? second : QStringLiteral("[NO DATA!]"));
    else
        out = first;
    return true;
}

// ---------------------------------------------------------------- decimal value

void CItemElemValueBridge::acceptNum(double value) {
    // NaN has no place in a range and no defined conversion to int, so non-finite input leaves
    // both the property and m_current as they were.
    if (!std::isfinite(value))
        return;
    const double clamped = qBound(m_owner->m_minimum, value, m_owner->m_maximum);
    m_owner->m_current = clamped;
    // The property holds whole tenths and further digits are cut, not rounded: 2.57 is stored as
    // 25. readText() divides by m_divisor, so a divisor of 10 turns that into 2.5.
    const int stored = int(std::trunc(clamped * 10.0));
    m_owner->writeInt(stored);
}

// A divisor of 0 becomes 1, which keeps the division in readText() defined.
CItemElemValue::CItemElemValue(int column, CBaseListItem* row, const QString& property, double minimum,
                               double maximum, int divisor, const QString& format)
    : CItemElemSring(column, row, property, 0, QString(), QString()), m_minimum(minimum), m_maximum(maximum),
      m_divisor(divisor != 0 ? divisor : 1), m_format(format) {}

// The switch is a separate property of the same row; if it is absent, the null value converts to
// false and the cell counts as disabled.
bool CItemElemValue::enabled() const {
    return get(QStringLiteral("lib_midi_delay_enable")).toBool();
}

// Reading also refreshes m_current, but only while enabled. A disabled cell shows dashes, and
// m_current keeps its last value.
bool CItemElemValue::readText(QString& out) {
    if (m_row == nullptr || !m_row->isValid())
        return false;
    const QVariant v = get(m_property);
    if (v.isNull()) {
        out = QString();
        return false;
    }
    if (enabled()) {
        m_current = double(v.toInt()) / m_divisor;
        const QByteArray format = m_format.toLatin1();
        out = QString::asprintf(format.constData(), m_current);
    } else {
        out = QStringLiteral("----");
    }
    return true;
}

bool CItemElemValue::doubleClicked(CListWidgeItem_zel7a& item, CListWidge_zel7a& list, QRect& rect, IMemAPI*,
                                   const QPoint&) {
    if (!enabled())
        return false;
    // The bridge receives the accepted number and writes it through writeInt(), so this method has
    // no result to report and returns false.
    list.doNumEditBox(&item, &m_bridge, text(false), QString(), rect);
    return false;
}

// ---------------------------------------------------------------- MIDI event

namespace {

// Leaves SW and ENC/FAD out of the choices.
class MyPreparePopup : public CListWidge_zel7a::PreparePopup {
public:
    void prepare(CPopup_zel7a* popup) override { popup->removeMenuRange(256, 257); }
};

// The values an event array holds: at most 20, at most as many whole 16-bit values as its
// bytes hold.
int valueCount(const QByteArray& bytes) {
    // Integer division drops an odd last byte: 7 bytes give 3 values. 60 bytes would give 30, cut
    // to 20.
    return qMin(int(bytes.size() / 2), int(CItemElemMidi::kMaxValues));
}

// The slot object hands the values over as the library keeps them: big-endian.
quint16 valueAt(const QByteArray& bytes, int index) {
    // The index must be below valueCount(), as nothing is checked here. Bytes 01 02 at index 0
    // give 0x0102, which is 258 or kNoOperation.
    return qFromBigEndian<quint16>(bytes.constData() + 2 * index);
}

} // namespace

CItemElemMidi::CItemElemMidi(int column, CBaseListItem* row, const QString& property)
    : CItemElemSring(column, row, property, 0, QString(), QString()) {}

// Bytes 00 90 01 00 01 03 give "90 SW ": 0x0090 is printed in hexadecimal, 256 is the switch, and
// 259 ends the list without being shown. hitTest() relies on these words and on the spaces between
// them, so both must change together.
bool CItemElemMidi::readText(QString& out) {
    if (m_property.isEmpty())
        return false;
    const QVariant v = get(m_property);
    if (v.isNull())
        return false;
    const QByteArray bytes = v.toByteArray();
    QString text;
    const int count = valueCount(bytes);
    for (int i = 0; i < count; ++i) {
        const quint16 value = valueAt(bytes, i);
        if (value == kEnd)
            break;
        if (value == kSwitch)
            text += QStringLiteral("SW ");
        else if (value == kEncoderFader)
            text += QStringLiteral("ENC/FAD ");
        else if (value == kNoOperation)
            text += QStringLiteral("NOP ");
        else
            text += QString::asprintf("%02X ", unsigned(value));
    }
    // Assigned at the end, so the early returns leave out untouched.
    out = text;
    return true;
}

// Suppose left is 4, "90" is 12 wide, "SW" 14 and a space 4. The tokens then span 4 to 20 and 20
// to 38: x = 25 gives position 2 and kSwitch, while x = 50 gives position 3 and kEnd. A click
// before the first token or exactly on a boundary also falls through to the position after the
// last one.
void CItemElemMidi::hitTest(const QString& text, const QFontMetrics& metrics, int left, int x, int* position,
                            int* selection) {
    *selection = kEnd;
    *position = 1;
    if (text.isEmpty())
        return;
    // readText() leaves a trailing space; without SkipEmptyParts it would add an empty token and
    // shift the position after the last value.
    const QStringList tokens = text.split(u' ', Qt::SkipEmptyParts);
    const int space = metrics.horizontalAdvance(u' ');
    int at = left;
    int pos = 0;
    for (const QString& token : tokens) {
        const int right = at + metrics.horizontalAdvance(token) + space;
        ++pos;
        if (at < x && x < right) {
            *position = pos;
            if (token == QLatin1String("SW"))
                *selection = kSwitch;
            else if (token == QLatin1String("ENC/FAD"))
                *selection = kEncoderFader;
            else if (token == QLatin1String("NOP"))
                *selection = kNoOperation;
            else if (token == QLatin1String("END"))
                *selection = kEnd;
            else
                *selection = token.toInt(nullptr, 16);
            return;
        }
        at = right;
        if (token == QLatin1String("END"))
            break;
    }
    *position = pos + 1;
    *selection = kEnd;
}

bool CItemElemMidi::doubleClicked(CListWidgeItem_zel7a& item, CListWidge_zel7a& list, QRect& rect,
                                  IMemAPI* memApi, const QPoint& pos) {
    int position = 1;
    int selection = kEnd;
    // Both the cell's left edge and the pointer are in the viewport; the list paints the text
    // 4 pixels in from the edge.
    hitTest(text(false), list.fontMetrics(), rect.left() + 4, pos.x(), &position, &selection);
    // Moves the rectangle to the pointer for the pop-up. It has to follow hitTest(), which needs
    // the cell's original left edge.
    rect.moveTopLeft(pos);
    MyPreparePopup hook;
    // The position counts from 1, as the tag in setValue() does. After 20 shown values a click
    // behind them gives 21, which setValue() refuses.
    list.doPopup(
        &item, m_column, selection, rect, 20, memApi, position, QSize(25, 10),
        QStringLiteral("10;10;10;10;10;10;10;10;10;10;10;10;10;10;10;10;10;10;10;10;10;10;10;10;10;8"),
        &hook);
    return true;
}

// The property is one array, so a single value is changed by reading the whole, patching two bytes
// and writing it back. The array never grows here.
void CItemElemMidi::setValue(int value, int tag) {
    if (tag < 1 || tag > kMaxValues)
        return;
    const QVariant v = get(m_property);
    if (v.isNull())
        return;
    QByteArray bytes = v.toByteArray();
    // Value tag - 1 must lie wholly inside the array.
    if (2 * tag > bytes.size())
        return;
    // Tag 3 covers bytes 4 and 5, so the array needs at least 6 bytes. The value is cut to 16
    // bits; 258 is stored as 01 02.
    qToBigEndian<quint16>(quint16(value), bytes.data() + 2 * (tag - 1));
    // put() fails without a row, so m_row is valid once it has succeeded.
    if (put(m_property, bytes))
        m_row->triggerListUpdate();
}

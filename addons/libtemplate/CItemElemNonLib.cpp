/*
 * Turns the raw parameter values of a time-code event into the text of its trigger and
 * scene-number cells. Values come in through parameterChanged and texts go out through readText
 * when the cell is drawn. The trigger cell keeps the raw value and makes its text at the first
 * reading after a change. The scene cell makes its text at once, since the same value also points
 * the row at its scene.
 */
#include "addons/libtemplate/CItemElemNonLib.h"

#include "addons/libtemplate/CBaseListItem.h"
#include "addons/libtemplate/CEventTemplate.h"

namespace {
// The trigger text stands this far in from the cell's left edge.
const QString kTriggerIndent = QStringLiteral("          ");
constexpr quint32 kTimeInSeconds = 0x80000000u;
constexpr quint32 kManual = 0xC0000000u;

// At least two digits: a time code's bytes go up to 255.
void appendTwoDigits(QString& text, int n) {
    if (n < 10)
        text.append(QLatin1Char('0'));
    text.append(QString::number(n));
}
} // namespace

// ---------------------------------------------------------------- trigger time

CItemElemNonLibTrigger::CItemElemNonLibTrigger(int column, CBaseListItem* row, const QString& namedAddress)
    : CBaseListItemElem(column, row, namedAddress) {}

// The manual test comes first: kManual includes the seconds bit, so in the other order a manual
// event would show as a time. With only the top bit set, the rest counts tenths: 0x80000069 is 105
// tenths and gives 10.5.
QString CItemElemNonLibTrigger::triggerText(quint32 v) {
    if ((v & kManual) == kManual)
        return QStringLiteral("[MANUAL]");
    QString text;
    text.reserve(16);
    if (v & kTimeInSeconds) {
        // Tenths of a second, shown with one decimal.
        const quint32 tenths = v & ~kTimeInSeconds;
        text.append(QChar(0x20AC));
        text.append(QLatin1Char(' '));
        text.append(QString::number(tenths / 10));
        text.append(QLatin1Char('.'));
        text.append(QLatin1Char(char('0' + tenths % 10)));
        text.append(QLatin1String("SEC"));
        return text;
    }
    // A time code holds one byte per field, highest first: 0x01020304 gives "01:02:03.04".
    appendTwoDigits(text, int(v >> 24));
    text.append(QLatin1Char(':'));
    appendTwoDigits(text, int((v >> 16) & 0xFF));
    text.append(QLatin1Char(':'));
    appendTwoDigits(text, int((v >> 8) & 0xFF));
    text.append(QLatin1Char('.'));
    appendTwoDigits(text, int(v & 0xFF));
    return text;
}

void CItemElemNonLibTrigger::parameterChanged(int value) {
    m_trigger = quint32(value);
    m_hasTrigger = true;
    // A null text marks the cache as stale, so readText makes the text again from m_trigger.
    m_displayText = QString();
    if (m_row)
        m_row->triggerListUpdate();
}

bool CItemElemNonLibTrigger::readText(QString& out) {
    if (!m_shown || !m_hasTrigger) {
        out = QString();
        return true;
    }
    if (m_displayText.isNull())
        m_displayText = triggerText(m_trigger);
    out = kTriggerIndent + m_displayText;
    return true;
}

// ---------------------------------------------------------------- scene number

CItemElemNonLibId::CItemElemNonLibId(int column, CBaseListItem* row, const QString& namedAddress)
    : CBaseListItemElem(column, row, namedAddress) {}

// Value 5 shows scene 4 and sends 4 to the row; value 0 clears the text and sends -1.
void CItemElemNonLibId::parameterChanged(int value) {
    m_displayText = value != 0 ? CItemElemId::threeDigits(value - 1) : QString();
    if (auto* row = dynamic_cast<CEventListListItem*>(m_row))
        row->setSceneNumber(value != 0 ? value - 1 : -1);
}

bool CItemElemNonLibId::readText(QString& out) {
    out = m_shown ? m_displayText : QString();
    return true;
}

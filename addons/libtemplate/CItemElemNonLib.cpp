#include "addons/libtemplate/CItemElemNonLib.h"

#include "addons/libtemplate/CBaseListItem.h"
#include "addons/libtemplate/CEventTemplate.h"
#include "memapi/CSimpleNotifier_zel7a.h"

namespace {
// The trigger text stands this far in from the cell's left edge.
const QString kTriggerIndent = QStringLiteral("          ");
constexpr quint32 kTimeInSeconds = 0x80000000u;
constexpr quint32 kManual = 0xC0000000u;
} // namespace

// ---------------------------------------------------------------- companion

CItemElemNonLibTR::CItemElemNonLibTR(CBaseListItemElem* cell, CBaseListItem* row, const QString& namedAddress,
                                     int a, int b, int c)
    : m_cell(cell), m_row(row), m_a(a), m_b(b), m_c(c), m_namedAddress(namedAddress) {
    IMemAPI* api = row ? row->memAPI() : nullptr;
    if (api)
        m_notifier = CSimpleNotifier_zel7a::Create(*api, this, namedAddress, row->slotNumber(),
                                                   SLOT(slotTimeUpdate(int)));
}

CItemElemNonLibTR::~CItemElemNonLibTR() {
    delete m_notifier;
}

void CItemElemNonLibTR::slotTimeUpdate(int value) {
    if (m_cell)
        m_cell->parameterChanged(value);
}

// ---------------------------------------------------------------- trigger time

CItemElemNonLibTrigger::CItemElemNonLibTrigger(int column, CBaseListItem* row, const QString& namedAddress,
                                               int a, int b, int c)
    : CBaseListItemElem(column, row, namedAddress) {
    m_companion = new CItemElemNonLibTR(this, row, namedAddress, a, b, c);
}

CItemElemNonLibTrigger::~CItemElemNonLibTrigger() {
    delete m_companion;
}

QString CItemElemNonLibTrigger::triggerText(quint32 v) {
    if ((v & kManual) == kManual)
        return QStringLiteral("[MANUAL]");
    if (v & kTimeInSeconds)
        return QString(QChar(0x20AC)) + QLatin1Char(' ') +
               QString::asprintf("%.1fSEC", double(v & ~kTimeInSeconds) / 10.0);
    return QString::asprintf("%02d:%02d:%02d.%02d", int(v >> 24), int((v >> 16) & 0xFF), int((v >> 8) & 0xFF),
                             int(v & 0xFF));
}

void CItemElemNonLibTrigger::parameterChanged(int value) {
    m_displayText = triggerText(quint32(value));
    if (m_row)
        m_row->triggerListUpdate();
}

bool CItemElemNonLibTrigger::readText(QString& out) {
    out = m_shown && !m_displayText.isNull() ? kTriggerIndent + m_displayText : QString();
    return true;
}

// ---------------------------------------------------------------- scene number

CItemElemNonLibId::CItemElemNonLibId(int column, CBaseListItem* row, const QString& namedAddress, int a,
                                     int b, int c)
    : CBaseListItemElem(column, row, namedAddress) {
    m_companion = new CItemElemNonLibTR(this, row, namedAddress, a, b, c);
}

CItemElemNonLibId::~CItemElemNonLibId() {
    delete m_companion;
}

void CItemElemNonLibId::parameterChanged(int value) {
    m_displayText = value != 0 ? QString::asprintf("%03d", value - 1) : QString();
    if (auto* row = dynamic_cast<CEventListListItem*>(m_row))
        row->setSceneNumber(value != 0 ? value - 1 : -1);
}

bool CItemElemNonLibId::readText(QString& out) {
    out = m_shown ? m_displayText : QString();
    return true;
}

/*
 * Shows a table of 8-bit group masks, one row per channel, and lets a click flip one bit.
 * SetMemAPI sizes the grid and creates one notifier per row, carrying the row number as its user
 * data. A value change reaches the grid through maskChanged; a click goes the other way, from
 * cellClicked to toggle, which writes through the row's notifier. toggle does not touch the grid
 * itself, so the new mask shows once the notifier reports it. Row numbers index the grid's masks
 * and the notifier list alike, so both must stay in channel order.
 */
#include "host/GroupAssignEditor.h"

#include "host/PairingDialog.h"
#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/IMemAPI.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// chosen: the editors' looks.
const QColor kPanel(0x3a, 0x3a, 0x47);
const QColor kCellOff(0x24, 0x26, 0x2c);
const QColor kDisabled(0x30, 0x30, 0x36);
const QColor kText(0xee, 0xee, 0xee);
const QColor kDcaOn(0xf0, 0xb0, 0x30);
const QColor kMuteOn(0xe0, 0x3a, 0x30);
// Strip channels when the memory API does not say.
constexpr int kDefaultChannels = 100;

} // namespace

CAssignGrid::CAssignGrid(const QColor& on, QWidget* parent) : QWidget(parent), m_on(on) {
    setObjectName(QStringLiteral("assignGrid"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, kPanel);
    setPalette(p);
}

void CAssignGrid::setRows(const QList<int>& masks) {
    m_masks = masks;
    updateGeometry();
    update();
}

void CAssignGrid::setMask(int row, int mask) {
    if (row < 0 || row >= m_masks.size() || m_masks[row] == mask)
        return;
    m_masks[row] = mask;
    // Row 0 of the grid's pixels is the header, so channel row 3 lies at y 80 to 99; only that
    // strip is repainted.
    update(0, (row + 1) * kRowHeight, width(), kRowHeight);
}

QSize CAssignGrid::sizeHint() const {
    return QSize(kLabelWidth + CGroupAssignEditor::kGroups * kCellWidth + 1, (rows() + 1) * kRowHeight + 1);
}

bool CAssignGrid::cellAt(const QPoint& point, int* row, int* group) const {
    // With the point (150, 45), r is 45 / 20 - 1 = 1 and x is 150 - 64 = 86, which gives group 86
    // / 40 = 2. The header and the label column are no cells, and there row and group stay
    // unwritten.
    const int r = point.y() / kRowHeight - 1;
    const int x = point.x() - kLabelWidth;
    if (point.y() < kRowHeight || r >= rows() || x < 0 || x >= CGroupAssignEditor::kGroups * kCellWidth)
        return false;
    *row = r;
    *group = x / kCellWidth;
    return true;
}

void CAssignGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(kText);
    for (int g = 0; g < CGroupAssignEditor::kGroups; ++g)
        painter.drawText(QRect(kLabelWidth + g * kCellWidth, 0, kCellWidth, kRowHeight), Qt::AlignCenter,
                         QString::number(g + 1));
    for (int r = 0; r < rows(); ++r) {
        const int y = (r + 1) * kRowHeight;
        painter.setPen(kText);
        painter.drawText(QRect(4, y, kLabelWidth - 8, kRowHeight), Qt::AlignVCenter | Qt::AlignLeft,
                         CPairingDialog::channelLabel(r));
        for (int g = 0; g < CGroupAssignEditor::kGroups; ++g) {
            const QRect cell(kLabelWidth + g * kCellWidth + 2, y + 2, kCellWidth - 4, kRowHeight - 4);
            // The negative test must come first: every bit of -1 is set, so a row without a mask
            // would otherwise show all its groups lit. A mask of 5 lights the columns headed 1 and
            // 3.
            const QColor fill = m_masks[r] < 0 ? kDisabled : ((m_masks[r] >> g) & 1 ? m_on : kCellOff);
            painter.fillRect(cell, fill);
        }
    }
}

void CAssignGrid::mousePressEvent(QMouseEvent* event) {
    int row = 0;
    int group = 0;
    if (event->button() == Qt::LeftButton && cellAt(event->position().toPoint(), &row, &group))
        emit cellClicked(row, group);
}

CGroupAssignEditor::CGroupAssignEditor(CHostEditorAddOn* owner, Kind kind, QWidget* parent)
    : NS_Utilities::OnEditorScreen<QWidget>(parent), CHostEditorExtensions(owner), m_kind(kind),
      m_grid(new CAssignGrid(kind == Kind::Dca ? kDcaOn : kMuteOn)) {
    setObjectName(kind == Kind::Dca ? QStringLiteral("DcaGroupAssign") : QStringLiteral("MuteGroupAssign"));
    setWindowTitle(kind == Kind::Dca ? tr("DCA Group Assign") : tr("Mute Group Assign"));
    setAttribute(Qt::WA_DeleteOnClose);
    QPalette p = palette();
    p.setColor(QPalette::Window, kPanel);
    setPalette(p);
    setAutoFillBackground(true);

    auto* scroll = new QScrollArea;
    // The scroll area takes ownership of the grid, which was made without a parent.
    scroll->setWidget(m_grid);
    scroll->setWidgetResizable(false);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(scroll);
    connect(m_grid, &CAssignGrid::cellClicked, this, [this](int row, int group) { toggle(row, group); });
    // Starts with the default number of rows, all disabled, until a memory API is given.
    SetMemAPI(nullptr);
}

CGroupAssignEditor::~CGroupAssignEditor() {
    // The notifiers go while the grid they report to still exists; child widgets are deleted
    // later, by the QWidget base.
    unbind();
}

QString CGroupAssignEditor::namedAddress(Kind kind) {
    return kind == Kind::Dca ? QStringLiteral("FEkInputDCA/kDCAAssign;18FEkMixDCA/kDCAAssign;"
                                              "08FEkMatrixDCA/kDCAAssign;04FEkStereoDCA/kDCAAssign")
                             : QStringLiteral("FEkInputMute/kMuteAssign;18FEkMixGroup/kMuteAssign;"
                                              "08FEkMatrixGroup/kMuteAssign;04FEkStereoGroup/kMuteAssign");
}

void CGroupAssignEditor::unbind() {
    qDeleteAll(m_notifiers);
    m_notifiers.clear();
}

long CGroupAssignEditor::SetMemAPI(IMemAPI* memAPI) {
    unbind();
    m_api = memAPI;
    long status = kMAPI_OK;
    const int channels = m_api ? m_api->MAPI_totalChannelCount(&status) : kDefaultChannels;
    // A failed status or a count of zero or less falls back to 100 rows.
    const int count = status == kMAPI_OK && channels > 0 ? channels : kDefaultChannels;
    QList<int> masks(count, -1);
    m_grid->setRows(masks);
    // The scroll area does not resize its widget, so the grid takes its new size here: 385 by 2021
    // pixels for 100 rows.
    m_grid->resize(m_grid->sizeHint());
    if (!m_api)
        return kAddOnOK;
    const QString address = namedAddress(m_kind);
    for (int row = 0; row < count; ++row) {
        // SLOT keeps the signature as text, so it has to spell the parameter type as the slot's
        // declaration does, by its alias.
        CSimpleNotifier_zel7a* notifier = CSimpleNotifier_zel7a::Create(
            *m_api, this, address, row, SLOT(maskChanged(int, CSimpleNotifier*)), nullptr,
            reinterpret_cast<void*>(quintptr(row)));
        m_notifiers.append(notifier);
        // A channel without a mask parameter stays drawn disabled.
        if (hasMask(notifier))
            m_grid->setMask(row, notifier->getValue() & 0xFF);
    }
    return kAddOnOK;
}

bool CGroupAssignEditor::hasMask(const CSimpleNotifier_zel7a* notifier) const {
    // A name the memory does not know addresses module 0, which holds no value.
    if (!m_api || !notifier || !notifier->m_bound || notifier->element <= 0)
        return false;
    // Starts as failed, so only a read that reports success counts as a mask.
    long status = kMAPI_Failed;
    m_api->MAPI_getValue(notifier->element, notifier->parameter, notifier->channel, false, &status);
    return status == kMAPI_OK;
}

void CGroupAssignEditor::maskChanged(int value, CSimpleNotifier* notifier) {
    if (!hasMask(notifier))
        return;
    m_grid->setMask(int(quintptr(notifier->userData())), value & 0xFF);
}

int CGroupAssignEditor::rows() const {
    return m_grid->rows();
}

int CGroupAssignEditor::mask(int row) const {
    return m_grid->mask(row);
}

bool CGroupAssignEditor::toggle(int row, int group) {
    if (!m_api || row < 0 || row >= m_notifiers.size() || group < 0 || group >= kGroups)
        return false;
    CSimpleNotifier_zel7a* notifier = m_notifiers[row];
    // A row showing -1 has no mask to flip; its XOR would write a value that is no group mask.
    if (!hasMask(notifier) || mask(row) < 0)
        return false;
    // The snapshot comes before the write, while the notifier's parameter still holds the old
    // mask.
    m_api->MAPI_save4undo(notifier);
    // XOR changes this group's bit alone: mask 5 with group 1 becomes 5 ^ 2 = 7, and a second
    // click, once 7 is shown, brings back 5.
    notifier->setValue(mask(row) ^ (1 << group));
    return true;
}

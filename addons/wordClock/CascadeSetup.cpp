/*
 * Shows the dither pop-ups of one slot and the name of the connector that carries the cascade
 * output. The constructor lays out the controls with placeholder texts; bindToSlot() then stores
 * the memory interface, registers the notifiers and gives the pop-ups their addresses. The pop-ups
 * work through those addresses, whereas updateCascadeOutName() works out the connector name again
 * from the machine id, cascade type and output port.
 */
#include "addons/wordClock/CascadeSetup.h"

#include "addons/common/BackgroundPixmap.h"
#include "addons/common/StripForm.h"
#include "addons/wordClock/SetupPanelForm.h"
#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/IMemAPI.h"
#include "widgets/controls/CPopup_zel7a.h"

#include <QLabel>

using NSSetupPanel::kRows;

namespace {

constexpr int kSetupDIOCascade = 197;
constexpr int kDIOCascadeType = 7;
constexpr int kDIOMachineID = 8;
constexpr int kQRXSetup = 354;
constexpr int kQRXOutPort = 8;

// chosen: the dither pop-ups' line, in the slot panel's columns.
constexpr int kDitherTop = 22;
constexpr int kLineHeight = 16;

} // namespace

CascadeSetup::CascadeSetup(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags) {
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("CascadeSetup"));
    NSAddOnFrame::setBackgroundPixmap(this, NSStripForm::image("kelv_wcl_bak_cascade.png"));
    m_slotName = NSSetupPanel::makeTitle(this);
    m_cardNameLabel = NSSetupPanel::makeLabel(this, QStringLiteral("cardNameLabel"), NSSetupPanel::kCardName,
                                              "Kestrine Dot Font 3");
    for (int r = 0; r < kRows; ++r)
        m_dither[r] = NSSetupPanel::makePopup(this, QStringLiteral("ditherBit%1").arg(r + 1),
                                              NSSetupPanel::column(r, kDitherTop, kLineHeight));
    languageChange();
    setMinimumSize(594, 60);
    setMaximumSize(594, 60);
    resize(minimumSizeHint().expandedTo(QSize(594, 60)));
}

CascadeSetup::~CascadeSetup() = default;

void CascadeSetup::languageChange() {
    for (CPopup_zel7a* popup : m_dither)
        NSSetupPanel::setChoices(popup, tr("OFF;16bit;20bit;24bit"));
    m_cardNameLabel->setText(QString());
    m_slotName->setText(tr("SLOT n"));
}

CPopup_zel7a* CascadeSetup::ditherPopup(int row) {
    return row >= 0 && row < kRows ? m_dither[row] : nullptr;
}

// A null interface leaves the placeholder state untouched. The pointer is kept for later reads, so
// the interface has to stay alive as long as the panel can be updated.
void CascadeSetup::bindToSlot(IMemAPI* api, int slotIndex) {
    if (!api)
        return;
    m_api = api;
    m_slot = slotIndex;
    m_slotName->setText(QStringLiteral("SLOT %1").arg(slotIndex + 1));
    // One slot without arguments serves the three addresses, because the name depends on their
    // combination and is read afresh each time.
    for (const char* address : {"00kSetupDIOCascade/kDIOMachineID", "00kSetupDIOCascade/kDIOCascadeType",
                                "00kQRXSetup/kQRXOutPort"})
        CSimpleNotifier_zel7a::Create(*api, this, QString::fromLatin1(address), 0,
                                      SLOT(updateCascadeOutName()));
    // For slot index 2 and row 0 the address becomes 02kSetupDIODitherSlot/kDitherBit0102.
    const QString c = NSSetupPanel::channelCode(slotIndex);
    for (int r = 0; r < kRows; ++r)
        m_dither[r]->setNamedAddress(c + QStringLiteral("kSetupDIODitherSlot/kDitherBit") +
                                     NSSetupPanel::pairCode(r));
    api->MAPI_bindChildProxies(this, slotIndex);
}

// Machine 0 is decided by the port alone, machines 1 and 2 by the cascade type alone. Machine 1
// with type 4 gives the D-SUB name and machine 0 with port 6 the RJ-45 name; a combination not
// listed gives the dashes.
QString CascadeSetup::cascadeOutName(int machineId, int cascadeType, int port) {
    const QString rj45 = QStringLiteral("CAS OUT RJ-45");
    const QString dsub = QStringLiteral("CAS OUT D-SUB");
    switch (machineId) {
    case 0:
        if (port == 1 || port == 2 || port == 6)
            return rj45;
        return port == 5 ? dsub : QStringLiteral("----");
    case 1:
        if (cascadeType == 2)
            return rj45;
        return cascadeType >= 3 && cascadeType <= 5 ? dsub : QStringLiteral("----");
    case 2:
        return cascadeType == 6 ? dsub : QStringLiteral("----");
    default:
        return QStringLiteral("----");
    }
}

// A failed read counts as 0, so when nothing can be read this ends at machine 0 with port 0, which
// shows the dashes.
void CascadeSetup::updateCascadeOutName() {
    const int machine = NSSetupPanel::readValue(m_api, kSetupDIOCascade, kDIOMachineID, 0);
    // The value that the machine does not depend on is passed as 0 without being read.
    const int type = machine == 0 ? 0 : NSSetupPanel::readValue(m_api, kSetupDIOCascade, kDIOCascadeType, 0);
    const int port = machine == 0 ? NSSetupPanel::readValue(m_api, kQRXSetup, kQRXOutPort, 0) : 0;
    m_cardNameLabel->setText(cascadeOutName(machine, type, port));
}

#include "addons/mainLayer/CLayerChannel.h"

namespace mainlayer {

CLayerChannel::CLayerChannel(QWidget* parent, const char* name, unsigned flags) : QWidget(parent) {
    setObjectName(QString::fromUtf8(name && *name ? name : "CLayerChannel"));
}

CLayerChannel::~CLayerChannel() = default;

CLayerData_zel7a* CLayerChannel::layerData() {
    return &m_layerData;
}

void CLayerChannel::setLayerNumber(int) {}

void CLayerChannel::changeEnabledStatus4gain(bool enabled) {
    m_gainLookEnabled = enabled;
}

void CLayerChannel::handle_dynamicListCreated(CPopup_zel7a*) {}

bool CLayerChannel::modifyOverride(int, bool visible, unsigned int) {
    return visible;
}

void CLayerChannel::setupNameEdit() {}
void CLayerChannel::slotInputPanModeChanged(int) {}
void CLayerChannel::slotHaGainDisplay(int) {}
void CLayerChannel::languageChange() {}

} // namespace mainlayer

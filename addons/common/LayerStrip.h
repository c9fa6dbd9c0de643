// What the channel strips of the layer windows (TLayerWindow.h) share: the layer data of their
// sections, and no say of their own over whether a section shows. The strip headers point at
// their controls through the declarations below.
#pragma once

#include "platform/utilities/CLayerData_zel7a.h"

#include <QWidget>

class CCompositeAux_zel7a;
class CDial_zel7a;
class CEqCurve_zel7a;
class CFader_zel7a;
class CHotspotLabel_zel7a;
class CLabelDisplay_zel7a;
class CMeter_zel7a;
class CNameEditor_zel7a;
class COnOffButton_zel7a;
class CSelectButton_zel7a;
class CStateDisplayMulti_zel7a;
class CTextSlider_zel7a;
class CThresholdMeter_zel7a;
class QFrame;
class QGridLayout;

class CLayerStrip : public QWidget {
public:
    using QWidget::QWidget;

    // The strip's sections top to bottom, their layer-menu names and which of them are layers.
    virtual CLayerData_zel7a* layerData() { return &m_layerData; }
    // The layer menu alone decides: returns visible.
    bool modifyOverride(int, bool visible, unsigned) const { return visible; }

protected:
    CLayerData_zel7a m_layerData;
};

// One stereo master strip: the pair of stereo output channels the strip is
// bound to (left: the bound channel, right: the next one), from EQ,
// compressor, insert and delay down through the sends to the eight matrices
// (a block per side), balance and fader. The stereo window shows two.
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

namespace NSMainStereo {

class CMastStereo : public QWidget {
    Q_OBJECT

public:
    CMastStereo(QWidget* parent, const char* name, Qt::WindowFlags flags = {});
    ~CMastStereo() override;

    virtual CLayerData_zel7a* layerData();

public slots:
    // The strip shows no number: its label comes with the memory API.
    virtual void setLayerNumber(const int n);
    virtual void setupNameEdit();
    virtual void languageChange();

public:
    // The stereo strip never overrides a section's visibility.
    bool modifyOverride(int section, bool visible, unsigned layerMask);

    QGridLayout* CMastStereoLayout;
    QFrame* frame3;
    QFrame* Equalizer;
    COnOffButton_zel7a* onofEq;
    CEqCurve_zel7a* eqEq;
    QFrame* Compressor;
    COnOffButton_zel7a* onofComp;
    CThresholdMeter_zel7a* metComp;
    QFrame* Insert;
    COnOffButton_zel7a* onofInsert;
    QFrame* Delay;
    COnOffButton_zel7a* onofDelay;
    CTextSlider_zel7a* txtsldDelayL;
    CTextSlider_zel7a* txtsldR;
    QFrame* Channel_No;
    CHotspotLabel_zel7a* hotChannel;
    CCompositeAux_zel7a* CompositeAuxL;
    CCompositeAux_zel7a* CompositeAuxR;
    QFrame* Pan;
    CLabelDisplay_zel7a* lblPan;
    CDial_zel7a* dialPan;
    QFrame* Fader;
    CFader_zel7a* fadMainFader;
    COnOffButton_zel7a* cOnOffButton63;
    CStateDisplayMulti_zel7a* cStateDisplayMulti1;
    COnOffButton_zel7a* onofIn;
    CSelectButton_zel7a* onofSelectL;
    CSelectButton_zel7a* onofSelectR;
    CNameEditor_zel7a* edNameL;
    CNameEditor_zel7a* edNameR;
    CMeter_zel7a* cMeter14;
    CMeter_zel7a* cMeter15;
    CLabelDisplay_zel7a* lblFader;

private:
    void buildForm();
    void makeConnections();
    void setUpStrip();

    CLayerData_zel7a m_layerData;
};

} // namespace NSMainStereo

// One stereo master strip: the pair of stereo output channels the strip is
// bound to (left: the bound channel, right: the next one), from EQ,
// compressor, insert and delay down through the sends to the eight matrices
// (a block per side), balance and fader. The stereo window shows two.
#pragma once

#include "addons/common/LayerStrip.h"

namespace NSMainStereo {

class CMastStereo : public CLayerStrip {
    Q_OBJECT

public:
    CMastStereo(QWidget* parent, const char* name, Qt::WindowFlags flags = {});
    ~CMastStereo() override;

public slots:
    // The strip shows no number: its label comes with the memory API.
    virtual void setLayerNumber(const int n);
    virtual void setupNameEdit();
    virtual void languageChange();

public:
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
};

} // namespace NSMainStereo

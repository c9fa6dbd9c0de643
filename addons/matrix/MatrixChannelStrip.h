// One matrix output strip: the sends from the 24 mix buses and the four
// stereo channels into the matrix the strip is bound to, then its EQ,
// compressor, insert, delay, on, cue, group indicators, select key, name,
// meter and fader. The matrix window shows eight, MTRX1 to MTRX8.
#pragma once

#include "addons/common/LayerStrip.h"

namespace NSMatrix {

class MatrixChannelStrip : public CLayerStrip {
    Q_OBJECT

public:
    MatrixChannelStrip(QWidget* parent, const char* name, Qt::WindowFlags flags = {});
    ~MatrixChannelStrip() override;

public slots:
    virtual void setupNameEdit();
    virtual void languageChange();

public:
    // The label reads "MTRX" and n.
    void setLayerNumber(int n);

    QGridLayout* MatrixChannelStripLayout;
    QFrame* wholeStrip;
    CCompositeAux_zel7a* CompositeAux;
    CCompositeAux_zel7a* Stereo;
    CHotspotLabel_zel7a* chIndex_Display;
    QFrame* EQ;
    COnOffButton_zel7a* eqButton;
    CEqCurve_zel7a* eqCurve;
    QFrame* Comp;
    COnOffButton_zel7a* compButton;
    CThresholdMeter_zel7a* compGRMeter;
    QFrame* Insert;
    COnOffButton_zel7a* insertButton;
    QFrame* Delay;
    COnOffButton_zel7a* delayButton;
    CTextSlider_zel7a* cTextSlider;
    QFrame* MatrixFader;
    COnOffButton_zel7a* onButton;
    COnOffButton_zel7a* cueButton;
    CStateDisplayMulti_zel7a* cStateDisplayMulti1;
    CSelectButton_zel7a* selectButton;
    CNameEditor_zel7a* nameEdName;
    CMeter_zel7a* matrixMeter;
    CFader_zel7a* fader;
    CLabelDisplay_zel7a* faderDisplay;

private:
    void buildForm();
    void setUpStrip();
};

} // namespace NSMatrix

// One mix bus strip of the MIX window: a fixed column, 39 x 536, that shows
// from the top the bus's EQ, compressor, insert, delay, bus number, its eight
// sends to the matrices, its send to the stereo bus with the pan, the bus
// type label (VARI, FIXED or a surround channel) and the fader area. Every
// bound control addresses its bus with the channel code FE; the window binds
// the whole strip to one bus.
#pragma once

#include "addons/common/LayerStrip.h"

#include <QColor>

namespace NSMixerAddOn {

class MixerChannelStrip : public CLayerStrip {
    Q_OBJECT

public:
    // The strip channel number of the first mix bus: the selected-channel
    // window and the select key count the buses from here.
    static constexpr int kFirstStripChannel = 64;
    static constexpr int kWidth = 39;
    static constexpr int kHeight = 536;

    MixerChannelStrip(QWidget* parent, const char* name, Qt::WindowFlags flags = {});
    ~MixerChannelStrip() override;

    // "MIX" and the number on the bus label.
    void setLayerNumber(int n);

    QGridLayout* MixerChannelStripLayout;
    QFrame* wholeStrip;

    QFrame* EQ;
    COnOffButton_zel7a* eqButton;
    CEqCurve_zel7a* eqCurve;
    QFrame* Comp;
    COnOffButton_zel7a* compButton;
    CThresholdMeter_zel7a* cMeter;
    QFrame* Insert;
    COnOffButton_zel7a* insertButton;
    QFrame* Delay;
    COnOffButton_zel7a* delayButton;
    CTextSlider_zel7a* delayTextSlider;
    QFrame* ChannelNumber;
    CHotspotLabel_zel7a* hotChannel;
    CCompositeAux_zel7a* CompositeAux;
    QFrame* ToSt;
    COnOffButton_zel7a* toStButton;
    QFrame* MixPan;
    CLabelDisplay_zel7a* mix_status;
    CDial_zel7a* Pan;
    CLabelDisplay_zel7a* VariFix;
    QFrame* MixFader;
    COnOffButton_zel7a* onButton;
    COnOffButton_zel7a* cueButton;
    CStateDisplayMulti_zel7a* cStateDisplayMulti1;
    CFader_zel7a* fader;
    CSelectButton_zel7a* selectButton;
    CNameEditor_zel7a* nameEdName;
    CMeter_zel7a* mixMeter;
    CLabelDisplay_zel7a* fader_display;

public slots:
    // The bus type label: colour first, then the text.
    virtual void setVariText(const QString& text, const QColor& colour);
    virtual void setupNameEdit();
    virtual void languageChange();

private:
    void buildSections();
    void connectControls();
    void finishSetup();
};

} // namespace NSMixerAddOn

// One input channel strip: a fixed column 39 pixels wide and 815 high that
// shows, top to bottom, the channel's input patch, phantom power, head-amp
// gain, high-pass filter, phase, insert, direct out, gate, compressor, EQ,
// delay, channel number, its 24 mix sends, pan or balance and the fader
// area. Every bound control carries a named address on channel FE, so the
// strip follows whichever channel its window binds it to.
#pragma once

#include "addons/common/LayerStrip.h"

#include <QPixmap>

class C48VDial_zel7a;
class C48V_zel7a;
class CPopup_zel7a;
class CSimpleNotifier_zel7a;
class EditorOpener_zel7a;

namespace mainlayer {

class CLayerChannel : public CLayerStrip {
    Q_OBJECT
public:
    // flags: widget flags added to the strip (the window passes 0xC00000).
    explicit CLayerChannel(QWidget* parent = nullptr, const char* name = nullptr, unsigned flags = 0);
    ~CLayerChannel() override;

    // Shows n in the channel-number label.
    void setLayerNumber(int n);

    // The accessors the window and tests reach the form through.
    CPopup_zel7a* patchPopup() const { return patchinput_popup; }
    C48V_zel7a* phantomButton() const { return onof48v; }
    C48VDial_zel7a* gainDial() const { return dialHaGain; }
    CLabelDisplay_zel7a* gainLabel() const { return lblHaGain; }
    CSelectButton_zel7a* selectButton() const { return onoffSelect; }
    CCompositeAux_zel7a* sends() const { return CompositeAux; }
    CDial_zel7a* panDial() const { return dialPan; }
    CLabelDisplay_zel7a* panLabel() const { return lblPan; }
    CFader_zel7a* fader() const { return fadFader; }
    CHotspotLabel_zel7a* channelLabel() const { return hotChannel; }
    CNameEditor_zel7a* nameEditor() const { return nameEdName; }
    QFrame* gainSection() const { return HA_Gain; }
    // The gain section's current background picture (enabled or disabled).
    bool gainSectionEnabledLook() const { return m_gainLookEnabled; }

public slots:
    // Switches the gain section's background between its enabled and
    // disabled pictures.
    virtual void changeEnabledStatus4gain(bool enabled);
    // Trims the input patch list to the sources an input channel takes.
    virtual void handle_dynamicListCreated(CPopup_zel7a* popup);
    virtual void setupNameEdit();
    // Pan mode 3 (balance) shows the balance knob.
    virtual void slotInputPanModeChanged(int mode);
    // Shows the gain dial's value as the console names it.
    virtual void slotHaGainDisplay(int value);
    virtual void languageChange();

protected:
    // Follows the gain dial's enabled state also where its announcement
    // found the signals blocked (while the window binds the strip).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    void connectForm();
    void finishConstruction(unsigned flags);

    QPixmap m_gainEnabled;
    QPixmap m_gainDisabled;
    bool m_gainLookEnabled = true;

    QGridLayout* CLayerChannelLayout = nullptr;
    QFrame* frmMainOutline = nullptr;

    QFrame* Patch_Input = nullptr;
    CPopup_zel7a* patchinput_popup = nullptr;
    QFrame* switch_48v = nullptr;
    C48V_zel7a* onof48v = nullptr;
    QFrame* HA_Gain = nullptr;
    CLabelDisplay_zel7a* lblHaGain = nullptr;
    C48VDial_zel7a* dialHaGain = nullptr;
    QFrame* High_Pass_Filter = nullptr;
    COnOffButton_zel7a* onofHpf = nullptr;
    CTextSlider_zel7a* txstSlideDelay_2 = nullptr;
    QFrame* Phase = nullptr;
    COnOffButton_zel7a* OnOffPhase = nullptr;
    QFrame* Insert = nullptr;
    COnOffButton_zel7a* OnOffInsert = nullptr;
    QFrame* Direct_Out = nullptr;
    COnOffButton_zel7a* OnOffDirect_Out = nullptr;
    QFrame* Gate = nullptr;
    COnOffButton_zel7a* onofGate = nullptr;
    CThresholdMeter_zel7a* gate_meter = nullptr;
    QFrame* Compressor = nullptr;
    CThresholdMeter_zel7a* comp_meter_gr = nullptr;
    COnOffButton_zel7a* onofComp = nullptr;
    QFrame* Equalizer = nullptr;
    COnOffButton_zel7a* onofEQ = nullptr;
    CEqCurve_zel7a* cEqCurve1 = nullptr;
    QFrame* Delay = nullptr;
    COnOffButton_zel7a* onofDelay = nullptr;
    CTextSlider_zel7a* txstSlideDelay = nullptr;
    QFrame* Channel_No = nullptr;
    CHotspotLabel_zel7a* hotChannel = nullptr;
    CCompositeAux_zel7a* CompositeAux = nullptr;
    QFrame* Pan = nullptr;
    CDial_zel7a* dialPan = nullptr;
    CLabelDisplay_zel7a* lblPan = nullptr;
    QFrame* Fader = nullptr;
    COnOffButton_zel7a* onofCue = nullptr;
    COnOffButton_zel7a* onofOn = nullptr;
    CStateDisplayMulti_zel7a* cStateDisplayMulti1 = nullptr;
    CSelectButton_zel7a* onoffSelect = nullptr;
    CMeter_zel7a* metFader = nullptr;
    CFader_zel7a* fadFader = nullptr;
    CNameEditor_zel7a* nameEdName = nullptr;
    CLabelDisplay_zel7a* labelSliderValue = nullptr;

    CSimpleNotifier_zel7a* m_panMode = nullptr;
    EditorOpener_zel7a* m_openWindow1 = nullptr;
    EditorOpener_zel7a* m_openWindow2 = nullptr;
};

} // namespace mainlayer

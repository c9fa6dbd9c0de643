// The COMPT4X editor's form: two rows of a two-channel compressor with a
// stereo link, channel 1 above. Each row has threshold, attack, release,
// ratio and output dials with their value labels, a three-state knee switch
// above which its display shows the knee, a link switch under the link lamp,
// and a gain-reduction and an output meter. Everything is bound on the rack's
// channel ("FE"); the switches never write themselves: the form's slots turn
// their clicks into writes through the displays.
#pragma once

#include "platform/utilities/WindowScreen.h"

#include <QWidget>

class CDial_zel7a;
class CLabelDisplay_zel7a;
class COnOffButton_zel7a;
class CPixmapMeter_zel7a;
class IMemAPI;
class QLabel;
class StateDisplayWidget_zel7a;

namespace NST4X {

class T4X : public NS_Utilities::OnEditorScreen<QWidget> {
    Q_OBJECT
public:
    explicit T4X(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
    ~T4X() override;

    virtual void init();
    virtual void postInitialize(IMemAPI* api);
    virtual IMemAPI* memAPI() { return nullptr; }
    virtual int unit() { return m_unit; }

    QLabel* background[2] = {};
    CDial_zel7a* dials[2][5] = {};
    CLabelDisplay_zel7a* labels[2][5] = {};
    StateDisplayWidget_zel7a* stateDisplayWidget1 = nullptr;
    StateDisplayWidget_zel7a* stateDisplayWidget2 = nullptr;
    COnOffButton_zel7a* kneeButtons[2] = {};
    StateDisplayWidget_zel7a* linkLED = nullptr;
    StateDisplayWidget_zel7a* linkLED_2 = nullptr;
    COnOffButton_zel7a* linkButtons[2] = {};
    CPixmapMeter_zel7a* grMeters[2] = {};
    CPixmapMeter_zel7a* levelMeters[2] = {};

public slots:
    virtual void kneeButton2Pushed();
    virtual void updateKneeDisplay2(int v);
    virtual void effectChanged() {}
    virtual void effectTypeChanged(int) { effectChanged(); }
    virtual void effectUtilityChanged(int) { effectChanged(); }
    virtual void numActiveFxChanged(int n);
    virtual void languageChange();
    virtual void kneeButtonPushed();
    virtual void linkButtonPushed();

protected:
    int m_unit = 0;
};

} // namespace NST4X

// The COMPQ5M editor's form: two channel panels of a two-channel
// compressor, one above the other. Each has input, ratio, attack, release
// and output dials, auto and side switches, and one meter place with three
// meters (gain reduction, output level, a still "off" picture) chosen by four
// buttons. Every control is bound by named address on the rack's channel
// ("FE"); the form writes nothing itself, and the meter buttons write nothing.
#pragma once

#include "platform/utilities/WindowScreen.h"

#include <QWidget>

class CDial_zel7a;
class CLabelDisplay_zel7a;
class COnOffButton_zel7a;
class CPixmapMeter_zel7a;
class CRadioButton_zel7a;
class IMemAPI;
class QButtonGroup;
class QFrame;
class QLabel;

namespace NSQ5MComp {

class Q5MComp : public NS_Utilities::OnEditorScreen<QWidget> {
    Q_OBJECT
public:
    // One channel's widgets (index 0 channel 1, 1 channel 2).
    struct Panel {
        QLabel* background = nullptr;
        QFrame* buttonGroup = nullptr;
        QButtonGroup* buttons = nullptr;
        CRadioButton_zel7a* grRadio = nullptr;
        CRadioButton_zel7a* push10Radio = nullptr;
        CRadioButton_zel7a* push20Radio = nullptr;
        CRadioButton_zel7a* offRadio = nullptr;
        CDial_zel7a* inputDial = nullptr;
        CDial_zel7a* ratioDial = nullptr;
        CDial_zel7a* attackDial = nullptr;
        CDial_zel7a* releaseDial = nullptr;
        CDial_zel7a* outputDial = nullptr;
        COnOffButton_zel7a* autoToggle = nullptr;
        COnOffButton_zel7a* sideToggle = nullptr;
        CLabelDisplay_zel7a* inputLabel = nullptr;
        CLabelDisplay_zel7a* attackLabel = nullptr;
        CLabelDisplay_zel7a* outputLabel = nullptr;
        CLabelDisplay_zel7a* releaseLabel = nullptr;
        CPixmapMeter_zel7a* offMeter = nullptr;
        CPixmapMeter_zel7a* vuMeter = nullptr;
        CPixmapMeter_zel7a* grMeter = nullptr;
    };

    explicit Q5MComp(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
    ~Q5MComp() override;

    virtual void init();
    virtual IMemAPI* memAPI() { return nullptr; }
    virtual int unit() { return m_unit; }
    // After a binding of the whole window, which shows every bound meter:
    // each panel shows the meter of its chosen button again.
    void bindingRenewed();

    Panel panel[2];

public slots:
    virtual void postInitialize(IMemAPI* api);
    virtual void effectChanged() {}
    virtual void effectTypeChanged(int) { effectChanged(); }
    virtual void effectUtilityChanged(int) { effectChanged(); }
    virtual void VU10Meter1Changed();
    virtual void VU10Meter2Changed();
    virtual void VU20Meter1Changed();
    virtual void VU20Meter2Changed();
    virtual void VUGRMeter1Changed();
    virtual void VUGRMeter2Changed();
    virtual void VUMeter1Off();
    virtual void VUMeter2Off();
    virtual void numActiveFxChanged(int n);
    virtual void languageChange();

protected:
    // The rack index 0-7 the window edits.
    int m_unit = 0;

private:
    void buildPanel(int channel);
    // Shows the output meter of a panel on address, bound to the rack when
    // the window has a memory API.
    void showOutputMeter(int channel, const char* address);
    void showOnly(int channel, CPixmapMeter_zel7a* shown);
};

} // namespace NSQ5MComp

// The COMPT4XS editor's form: the stereo COMPT4X, one row of controls for
// both channels (threshold, attack, release, ratio and output dials with their
// labels, the knee switch under its display), one gain-reduction meter and a
// level meter per channel; no link. Bound on the rack's channel ("FE"); the
// switch never writes itself.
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

namespace NST4XS {

class T4XS : public NS_Utilities::OnEditorScreen<QWidget> {
    Q_OBJECT
public:
    explicit T4XS(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
    ~T4XS() override;

    virtual IMemAPI* memAPI() { return nullptr; }
    virtual int unit() { return m_unit; }
    void init();

    QLabel* background = nullptr;
    CDial_zel7a* dials[5] = {};
    CLabelDisplay_zel7a* labels[5] = {};
    StateDisplayWidget_zel7a* stateDisplayWidget = nullptr;
    COnOffButton_zel7a* kneeButton = nullptr;
    CPixmapMeter_zel7a* grMeter = nullptr;
    CPixmapMeter_zel7a* levelMeterL = nullptr;
    CPixmapMeter_zel7a* levelMeterR = nullptr;

public slots:
    virtual void kneeButtonPushed();
    virtual void updateKneeDisplay(int v);
    virtual void effectChanged() {}
    virtual void effectTypeChanged(int) { effectChanged(); }
    virtual void effectUtilityChanged(int) { effectChanged(); }
    virtual void postInitialize(IMemAPI* api);
    virtual void numActiveFxChanged(int n);
    virtual void languageChange();

protected:
    int m_unit = 0;
};

} // namespace NST4XS

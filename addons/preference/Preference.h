// The preference form: the console's confirmation and protection switches,
// the gain-reduction meter link, the DCA mute target, the warning displays,
// the console's software versions and its backup battery.
#pragma once

#include "platform/utilities/WindowScreen.h"

#include <QWidget>

class CLabelDisplay_zel7a;
class COnOffButton_zel7a;
class CPopup_zel7a;
class CSimpleNotifier_zel7a;
using CSimpleNotifier = CSimpleNotifier_zel7a;
class IMemAPI;
class QFrame;
class QStackedWidget;
class StateDisplayWidget_zel7a;

class Preference : public NS_Utilities::OnEditorScreen<QWidget> {
    Q_OBJECT

public:
    explicit Preference(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

    // Null in the form itself; the window answers the one it was given.
    virtual IMemAPI* memAPI() { return nullptr; }
    // Fully online: both low bits of the memory API's online state.
    virtual void updateVersionLabels();

    COnOffButton_zel7a* linkLibProtectBtn;
    COnOffButton_zel7a* storeConfBtn;
    COnOffButton_zel7a* recallConfBtn;
    COnOffButton_zel7a* patchConfBtn;
    COnOffButton_zel7a* stealPatchConfBtn;
    COnOffButton_zel7a* GRMeterLinkBtn;
    CPopup_zel7a* dcaMuteTargetPopup;
    QStackedWidget* pageStack;
    QWidget* warningDispPage1;
    QFrame* warningDispPage1Frame;
    COnOffButton_zel7a* timeCodeDropBtn;
    COnOffButton_zel7a* digitalIoErrorBtn;
    COnOffButton_zel7a* midiIoErrotBtn;
    QWidget* warningDispPage2;
    QFrame* warningDispPage2Frame;
    COnOffButton_zel7a* digitalIoErrorBtn2;
    CLabelDisplay_zel7a* system_versionLabel;
    CLabelDisplay_zel7a* lcd_versionLabel;
    CLabelDisplay_zel7a* main_LD_versionLabel;
    CLabelDisplay_zel7a* main_PR_versionLabel;
    CLabelDisplay_zel7a* panel_L_versionLabel;
    CLabelDisplay_zel7a* panel_R_versionLabel;
    CLabelDisplay_zel7a* adIn_1_8_versionLabel;
    CLabelDisplay_zel7a* adIn_9_16_versionLabel;
    CLabelDisplay_zel7a* adIn_17_24_versionLabel;
    CLabelDisplay_zel7a* adIn_25_32_versionLabel;
    CLabelDisplay_zel7a* adIn_33_40_versionLabel;
    CLabelDisplay_zel7a* adIn_41_48_versionLabel;
    CLabelDisplay_zel7a* stin_versionLabel;
    StateDisplayWidget_zel7a* batteryDisplay;

public slots:
    virtual void init();
    // Connects the online and version signals, makes the battery notifier
    // and fills the version labels; run before the tree is bound.
    virtual void postInitialize();
    // 3 above 289, 2 above 269, 1 from 250, else 0.
    virtual void slotUpdateBattery(int value, CSimpleNotifier* notifier);
    virtual void slotSoftVersionChanged();
    virtual void slotOnlineChanged(bool online);
    virtual void languageChange();

protected:
    // Undoes what postInitialize did for api (its signals and notifier).
    void releaseBinding(IMemAPI* api);

private:
    CSimpleNotifier_zel7a* m_batteryNotifier = nullptr;
};

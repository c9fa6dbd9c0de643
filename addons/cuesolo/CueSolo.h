// The cue/solo form: solo and last-cue mode, cue location and trim for
// inputs, DCAs and outputs, the cue link functions, the cue output with its
// level and delay, the cue meters and the solo-safe flag of every input and
// output channel. Every control is bound by named address on channel 0;
// nothing changed here is recorded for undo.
#pragma once

#include "platform/utilities/WindowScreen.h"
#include "widgets/controls/COnOffButton_zel7a.h"

#include <QPixmap>
#include <QWidget>

class CDial_zel7a;
class CFader_zel7a;
class CLabelDisplay_zel7a;
class CMeter_zel7a;
class IMemAPI;
class QFrame;
class QStackedWidget;

class CueSolo : public NS_Utilities::OnEditorScreen<QWidget> {
    Q_OBJECT

public:
    explicit CueSolo(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

    // Null in the form itself; the window answers the one it was given.
    virtual IMemAPI* memAPI() { return nullptr; }
    // Installs the SOLO confirmation, raises the cue-function page and makes
    // the cue-point and pair-mode notifiers; run once the tree is bound.
    virtual void postInitialize();
    // Writes value to channels 0 to count - 1 of one parameter, each a change
    // of its own sent to the console.
    virtual void writeAllChannels(int element, int parameter, int count, int value);
    // The switch of input channel 0 to 47, null for any other index.
    virtual COnOffButton_zel7a* soloSafeInputButton(int index);
    // The number face index + 1.
    virtual QPixmap inputNumberPixmap(int index);

    COnOffButton_zel7a* soloOnOff;
    COnOffButton_zel7a* cueMode;
    CDial_zel7a* cueTrimInput;
    CLabelDisplay_zel7a* cueTrimInputDisplay;
    COnOffButton_zel7a* cueLocInputPFL;
    COnOffButton_zel7a* cueLocInputAFL;
    COnOffButton_zel7a* cueLocInputPostPan;
    CDial_zel7a* cueTrimDCA;
    CLabelDisplay_zel7a* cueTrimDCADisplay;
    COnOffButton_zel7a* cueDCAUnity;
    COnOffButton_zel7a* cueLocDCAPrePan;
    COnOffButton_zel7a* cueLocDCAPostPan;
    CDial_zel7a* cueTrimOutput;
    CLabelDisplay_zel7a* cueTrimOutputDisplay;
    COnOffButton_zel7a* cueLocOutputPFL;
    COnOffButton_zel7a* cueLocOutputPostOn;
    QStackedWidget* cueFunctionWStack;
    QWidget* cueFunctionORV32;
    QFrame* cueFunctionORV32Frame;
    COnOffButton_zel7a* mixCueLinkOnOff;
    COnOffButton_zel7a* cueSelLinkOnOff;
    COnOffButton_zel7a* federCueReleaseOnOff;
    QWidget* cueFunctionZEL7A;
    QFrame* cueFunctionZEL7AFrame;
    COnOffButton_zel7a* cueSelLinkOnOffZEL7A;
    COnOffButton_zel7a* federCueReleaseOnOffcueSelLinkOnOffZEL7A;
    CMeter_zel7a* levelMeterL;
    CMeter_zel7a* levelMeterR;
    COnOffButton_zel7a* cuePointPreDelay;
    COnOffButton_zel7a* cuePointPostDelay;
    COnOffButton_zel7a* cueDelayOn;
    COnOffButton_zel7a* cueDelayBypass;
    CDial_zel7a* cueDelayTime;
    CLabelDisplay_zel7a* cueDelayTimeDisplay;
    COnOffButton_zel7a* cueOut;
    CFader_zel7a* cueLevelFader;
    CLabelDisplay_zel7a* cueLevelDisplay;
    COnOffButton_zel7a* setupSoloSafeInput[48];
    COnOffButton_zel7a* setupSoloSafeStIn[4];
    COnOffButton_zel7a* setupSoloSafeFxRtn[4];
    COnOffButton_zel7a* inputSoloSafeSetAll;
    COnOffButton_zel7a* inputSoloSafeClearAll;
    COnOffButton_zel7a* setupSoloSafeMix[24];
    COnOffButton_zel7a* setupSoloSafeMatrix[8];
    COnOffButton_zel7a* setupSoloSafeStereoAL;
    COnOffButton_zel7a* setupSoloSafeStereoBL;
    COnOffButton_zel7a* outputSoloSafeSetAll;
    COnOffButton_zel7a* outputSoloSafeClearAll;

public slots:
    virtual void setAllInputSoloSafe();
    virtual void clearAllInputSoloSafe();
    virtual void setAllOutputSoloSafe();
    virtual void clearAllOutputSoloSafe();
    // 0: input switch k shows k + 1; 1: the even channels 1 to 24, the odd
    // ones 25 to 48; any other mode changes nothing.
    virtual void pairModeChanged(int mode);
    virtual void languageChange();
    // 0 pre delay, 1 post delay (other values keep the addresses); both
    // meters are re-bound in every case.
    virtual void cuePointChanged(int cuePoint);

protected:
    // Deletes the notifiers of an earlier memory API.
    void releaseNotifiers();

private:
    void relabelInput(int channel, int number);

    QObject* m_cuePointNotifier = nullptr;
    QObject* m_pairModeNotifier = nullptr;
};

// Asks before the SOLO switch goes on; switching off never asks.
class SoloOnConfirm : public COnOffButton_zel7a::COnOffConfirm {
public:
    explicit SoloOnConfirm(QWidget* window) : m_window(window) {}
    bool confirm(COnOffButton_zel7a* button) override;

private:
    QWidget* m_window;
};

// The oscillator form: on/off, mode, the level and frequency of each mode,
// the filters of the noise modes, the burst width and interval, the
// assignment to the mix buses, matrices and stereo channels, the output port
// the oscillator feeds and its two level meters. Every control is bound by
// named address on channel 0.
#pragma once

#include "platform/utilities/WindowScreen.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"

#include <QWidget>

class CDial_zel7a;
class CMeter_zel7a;
class COnOffButton_zel7a;
class CPopup_zel7a;
class IMemAPI;
class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;

class Oscillator : public NS_Utilities::OnEditorScreen<QWidget> {
    Q_OBJECT

public:
    explicit Oscillator(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

    // Makes the mode notifier, the output-port display and the frequency
    // preprocessors; run once the tree is bound.
    virtual void postInitialize();
    // Null in the form itself; the window answers the one it was given.
    virtual IMemAPI* memAPI() { return nullptr; }

    QFrame* levelMeterLFrame;
    CMeter_zel7a* levelMeterL;
    QStackedWidget* parameters;

    QWidget* parameterPage_SineWave1ch;
    QLabel* sw1FreqLabel_2;
    CLabelDisplay_zel7a* sw1OscFreqDisplay;
    CLabelDisplay_zel7a* sw1OscLevelDisplay;
    QLabel* sw1OscLevelLabel_2;
    CDial_zel7a* sw1OscLevel;
    CDial_zel7a* sw1Freq;
    COnOffButton_zel7a* sw1Freq10kHz;
    COnOffButton_zel7a* sw1Freq1kHz;
    COnOffButton_zel7a* sw1Freq100Hz;

    QWidget* parameterPage_SineWave2ch;
    QLabel* sw2LFreqLabel;
    CLabelDisplay_zel7a* sw2ROscFreqDisplay;
    CLabelDisplay_zel7a* sw2ROscLevelDisplay;
    QLabel* sw2OscLLevelLabel;
    CLabelDisplay_zel7a* sw2LOscLevelDisplay;
    CLabelDisplay_zel7a* sw2LOscFreqDisplay;
    QLabel* sw2OscRLevelLabel;
    QLabel* sw2RFreqLabel;
    CDial_zel7a* sw2LOscLevel;
    CDial_zel7a* sw2LFreq;
    CDial_zel7a* sw2RFreq;
    CDial_zel7a* sw2ROscLevel;
    COnOffButton_zel7a* sw2LFreq10kHz;
    COnOffButton_zel7a* sw2LFreq1kHz;
    COnOffButton_zel7a* sw2LFreq100Hz;
    COnOffButton_zel7a* sw2RFreq10kHz;
    COnOffButton_zel7a* sw2RFreq1kHz;
    COnOffButton_zel7a* sw2RFreq100Hz;

    QWidget* parameterPage_PinkNoise;
    QLabel* pnLPFLabel;
    CLabelDisplay_zel7a* pnOscLPFFreqDisplay;
    QLabel* sw1OscLevelLabel_2_2;
    CLabelDisplay_zel7a* pnOscHPFFreqDisplay;
    CLabelDisplay_zel7a* pnOscLevelDisplay;
    QLabel* pnHPFLabel;
    CDial_zel7a* pnOscLevel;
    CDial_zel7a* pnHPFFreq;
    CDial_zel7a* pnLPFFreq;
    COnOffButton_zel7a* pnHPFOn;
    COnOffButton_zel7a* pnLPFOn;

    QWidget* parameterPage_BurstNoise;
    QLabel* bnHPFLabel;
    CLabelDisplay_zel7a* bnOscHPFFreqDisplay;
    QLabel* bnInterbalLabel;
    QLabel* bnWidthLabel;
    CLabelDisplay_zel7a* bnOscLPFFreqDisplay;
    QLabel* bnLevelLabel;
    QLabel* bnLPFLabel;
    CLabelDisplay_zel7a* bnOscLevelDisplay;
    CLabelDisplay_zel7a* bnWidthDisplay;
    CDial_zel7a* bnLPFFreq;
    CDial_zel7a* bnWidth;
    CDial_zel7a* bnInterval;
    CLabelDisplay_zel7a* bnIntervalDisplay;
    COnOffButton_zel7a* bnHPFOn;
    COnOffButton_zel7a* bnLPFOn;
    CDial_zel7a* bnOscLevel;
    CDial_zel7a* bnHPFFreq;

    QFrame* levelMeterRFrame;
    CMeter_zel7a* levelMeterR;
    // Mix 1-24, matrix 1-8, stereo A left and right, stereo B left and right.
    COnOffButton_zel7a* oscAssign[36];
    COnOffButton_zel7a* selectPatch;
    CPopup_zel7a* patchName;
    COnOffButton_zel7a* oscOnOff;
    COnOffButton_zel7a* oscModeSineWave1ch;
    COnOffButton_zel7a* oscModeSineWave2ch;
    COnOffButton_zel7a* oscModePinkNoise;
    COnOffButton_zel7a* oscModeBurstNoise;

public slots:
    // Asks the host for the output patch editor.
    virtual void openOutputPatchWindow();
    // Shows the right meter for mode 1 only and raises the mode's page; any
    // other mode keeps the page shown.
    virtual void changedOscMode(int mode);
    virtual void bnWidthTextualValueChanged(const QString& text);
    virtual void bnWidthDisplayValueChanged(double seconds);
    virtual void bnIntervalTextualValueChanged(const QString& text);
    virtual void languageChange();

protected:
    // What openOutputPatchWindow asks through; null when there is no host.
    virtual class IClientServices* hostServices() { return nullptr; }
    // Deletes what postInitialize made for an earlier memory API.
    void releaseBinding();

private:
    QObject* m_modeNotifier = nullptr;
    QObject* m_portDisplay = nullptr;
};

// Opens the number editor of a frequency shown in kilohertz on whole hertz:
// "2.00kHz" edits as 2000. Texts without "kHz" (case as written) stay.
class FreqEditTextPreprocessor : public CLabelDisplay_zel7a::CEditTextPreprocessor {
public:
    void preprocess(QString& text, QString& format) override;
};

// The selected-channel window form and its behaviour: every setting of one
// console channel of any kind, re-targeted as a whole when the channel
// changes. The form's widgets come from the section tables (FormTable.cpp);
// init() adds the send grids, the searchable patch lists and the EQ
// frequency hooks; postInitialize(), once a memory API is there, makes the
// channel proxy and the notifiers and re-targets the window to its channel
// at once (the one bind of its widgets). Every later channel change posts
// one event, whatever the number of changes before it runs, and the event
// re-targets the window to the channel of that moment (perform_channelChange).
#pragma once

#include "platform/utilities/WindowScreen.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <memory>

class C48VDial_zel7a;
class C48V_zel7a;
class CCompCurve_zel7a;
class CDial_zel7a;
class CEqCurve_zel7a;
class CFader_zel7a;
class CGateCurve_zel7a;
class CLabelDisplay_zel7a;
class CMeter_zel7a;
class CNameEditor_zel7a;
class COnOffButton_zel7a;
class CPopup_zel7a;
class CSearchablePopup;
class CSearchablePopupWatch;
class CSimpleNotifier_zel7a;
class CTextSlider_zel7a;
class CValueRangeProxy_zel7a;
class IMemAPI;
class QFrame;
class QLabel;
class StateDisplayWidget_zel7a;
class TMemProxy_zel7a;

namespace NSSelectedChannel {

class selectedChannel : public NS_Utilities::OnEditorScreen<QWidget> {
    Q_OBJECT
    // For tests and tools, which reach the window through Qt only.
    Q_PROPERTY(int pendingChannelChanges READ pendingChannelChanges)
    Q_PROPERTY(int channelChangeCount READ channelChangeCount)
    Q_PROPERTY(int appliedChannel READ appliedChannel)
    // The form's tables fill the widget members.
    friend struct FormTables;

public:
    selectedChannel(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
    ~selectedChannel() override;

    // Fixed size of the window.
    static constexpr int kWidth = 825;
    static constexpr int kHeight = 670;

    // The pair button of send (list entry send / 2), null when absent.
    virtual COnOffButton_zel7a* pairButton(int send);
    // 2 x list position + 1 of a pair button, -1 when it is none.
    virtual int pairIndexOf(QObject* button);
    // Closes the open choice window of every pop-up of the window.
    virtual void cancelOpenPopups();
    virtual void showSendPrePair(QList<QWidget*>& sendDials, int send, bool usable);
    virtual void updateSendPreButtons(int kind);
    // The kind bit of a strip channel (see SelectedChannelData.h); 0 above 99.
    virtual int channelKind(unsigned channel);
    virtual void updateMixPointDisplay(int kind);
    // Re-addresses proxy and binds it to the window's channel (while the
    // window sets up, its own bind does).
    virtual void readdressProxy(TMemProxy_zel7a* proxy, const QString& namedAddress);
    // 0 fixed, 1 a variable mix, 2 a surround bus, for an input's send s;
    // *surroundMode gets the surround format.
    virtual int sendBusType(unsigned send, char* surroundMode);
    virtual IMemAPI* memAPI();
    virtual bool isLocked();
    virtual void updateSendKnobImages();
    virtual QString sendKnobImage(bool paired);
    virtual void setFaderMeterPoint(int point);
    // The EQ shows bands 5 to 8: a mix bus or stereo output with the upper
    // key on.
    virtual bool upperBandsActive();
    // Key-in sources of a dynamics section for channel and pair mode.
    virtual void fillKeyInPopup(CPopup_zel7a* popup, int channel, bool pairMode);
    virtual void updateEightBand(bool eightBandChannel);
    // Bind the DCA and mute group rows to the assignment masks.
    virtual void connectDCAButtons(IMemAPI* api);
    virtual void connectMuteButtons(IMemAPI* api);
    // Takes back what postInitialize installed for a memory API (the channel
    // proxy, the notifiers, the name observer, the patch confirmations), so
    // that nothing stays bound to that memory API or asks it; a later
    // postInitialize installs them again. The widgets stay as they are bound.
    void releaseMemAPIBindings();

    // The channel proxy (null until postInitialize) and its value.
    CValueRangeProxy_zel7a* channelProxy() const { return m_channelProxy; }
    int currentChannel() const;
    // Channel changes seen and not yet applied.
    int pendingChannelChanges() const { return m_pendingChanges; }
    // How many times the window re-targeted itself (for tests and tools).
    int channelChangeCount() const { return m_channelChanges; }
    // The channel the window last re-targeted itself to (-1 before).
    int appliedChannel() const { return m_appliedChannel; }
    QWidget* sendGroup(int which) const { return which == 1 ? m_sendGroup1 : m_sendGroup2; }
    const QList<QWidget*>& pairButtons() const { return m_pairButtons; }
    const QList<QWidget*>& sendDials() const { return m_sendDials; }

public slots:
    void OnPairCreated(QWidget* button);
    void OnWidgetCreated(QWidget* cell);
    virtual void haGainEnabledChange(bool enabled);
    virtual void insertHaGainEnabledChange(bool enabled);
    virtual void handle_popupListsCreated(CPopup_zel7a* popup);
    virtual void postInitialize(int unused = 0);
    virtual void handle_pair_mode_change(int value);
    virtual void handle_pairModeChange(int value);
    virtual void handle_channelChanged(int value);
    virtual bool pairModeUpdate();
    virtual void perform_channelChange();
    virtual void busModeChanged(int value);
    virtual void syncMixPairs();
    virtual void setPan(bool shown);
    virtual void setBalance(bool shown);
    virtual void syncIOLabel(bool input);
    virtual void inputMeterModeChange(int point);
    virtual void outputMeterModeChange(int point);
    virtual void slotInputPanModeChanged(int mode);
    virtual void slotHaDisplay(int value);
    virtual void languageChange();
    virtual void handleGateMeterOnOff(int on);
    virtual void handleCompMeterOnOff(int on);
    virtual void upperEQTypeChanged(int type);
    virtual void lowerEQTypeChanged(int type);
    virtual void resetEQ();
    virtual void eqShelfLowEnabled(int on);
    virtual void eqShelfHighEnabled(int on);
    virtual void setEightBand(bool upper);
    virtual void upperModeChanged(int value);
    virtual void compModeChanged(int type);
    virtual void DCAMuteGroupChanged(int mask);
    virtual void syncDCAGroup();
    virtual void MuteGroupChanged(int mask);
    virtual void syncMuteGroup();
    virtual void filterModeChanged(int type);
    virtual void delayRecallToggled(bool on);

protected:
    // Widgets, named as their objects.
    COnOffButton_zel7a* ChannelPrev = nullptr;
    COnOffButton_zel7a* ChannelNext = nullptr;
    CPopup_zel7a* channelSelectPopup = nullptr;
    QFrame* inputChNames = nullptr;
    QLabel* ch_label = nullptr;
    CNameEditor_zel7a* customname_display = nullptr;
    COnOffButton_zel7a* pair_button = nullptr;
    StateDisplayWidget_zel7a* io_patchLabel = nullptr;
    CPopup_zel7a* csInPatchPopup = nullptr;
    CPopup_zel7a* csOutPatchPopup = nullptr;
    CPopup_zel7a* csOutPatch2Popup = nullptr;
    COnOffButton_zel7a* csLibraryButton = nullptr;

    QLabel* haGainLabel = nullptr;
    QLabel* phaseLabel = nullptr;
    QLabel* hpfLabel = nullptr;
    QFrame* HAGroup = nullptr;
    C48V_zel7a* onof48v = nullptr;
    QFrame* HADialBG = nullptr;
    CLabelDisplay_zel7a* HADisplay = nullptr;
    C48VDial_zel7a* HADial = nullptr;
    C48V_zel7a* haGainGangBtn = nullptr;
    COnOffButton_zel7a* phaseOnOff = nullptr;
    QFrame* hpfGroup = nullptr;
    COnOffButton_zel7a* HPFOnOff = nullptr;
    QFrame* HPFDialBG = nullptr;
    CLabelDisplay_zel7a* HPFDisplay = nullptr;
    CDial_zel7a* HPFDial = nullptr;

    QFrame* insertGroup = nullptr;
    QFrame* insertText = nullptr;
    COnOffButton_zel7a* insertOn = nullptr;
    QFrame* insertOutPortText = nullptr;
    CPopup_zel7a* insertOutInPopup = nullptr;
    CPopup_zel7a* insertOutOutPopup = nullptr;
    QFrame* insertInPortText = nullptr;
    CPopup_zel7a* insertInPopup = nullptr;
    QFrame* insertPointText = nullptr;
    CPopup_zel7a* insertPosPopup = nullptr;
    QLabel* insertHaGainLabel = nullptr;
    QFrame* insertHAGroup = nullptr;
    C48V_zel7a* insertOnof48v = nullptr;
    QFrame* insertHADialBG = nullptr;
    CLabelDisplay_zel7a* insertHADisplay = nullptr;
    C48VDial_zel7a* insertHADial = nullptr;

    QFrame* directText = nullptr;
    COnOffButton_zel7a* faderDirect = nullptr;
    QFrame* directOutPortText = nullptr;
    CPopup_zel7a* faderDirectPopup = nullptr;
    QFrame* directOutPointText = nullptr;
    CPopup_zel7a* directOutPointPopup = nullptr;
    QFrame* followPanText = nullptr;
    COnOffButton_zel7a* faderVari = nullptr;
    COnOffButton_zel7a* faderFixed = nullptr;
    QFrame* toStereoText = nullptr;
    COnOffButton_zel7a* faderToStereo = nullptr;
    COnOffButton_zel7a* faderPre = nullptr;
    QFrame* stereoGroup = nullptr;
    CLabelDisplay_zel7a* faderStereoPanDisplay = nullptr;
    CDial_zel7a* faderStereoPan = nullptr;
    QFrame* panModeText = nullptr;
    CPopup_zel7a* inputPanModePopup = nullptr;
    COnOffButton_zel7a* faderLCR = nullptr;
    QFrame* csrText = nullptr;
    CTextSlider_zel7a* csrEdit = nullptr;
    QFrame* balanceText = nullptr;
    QFrame* balanceGroup = nullptr;
    CLabelDisplay_zel7a* faderBalanceDisplay = nullptr;
    CDial_zel7a* faderBalance = nullptr;
    COnOffButton_zel7a* faderOn = nullptr;
    QFrame* monoOnGroup = nullptr;
    COnOffButton_zel7a* monoOn = nullptr;
    CFader_zel7a* stereoFader = nullptr;
    CMeter_zel7a* faderMeter = nullptr;
    CLabelDisplay_zel7a* faderFaderDisplay = nullptr;
    COnOffButton_zel7a* faderCue = nullptr;

    StateDisplayWidget_zel7a* matrixLabel = nullptr;
    StateDisplayWidget_zel7a* mixPointGroup = nullptr;
    COnOffButton_zel7a* preFader = nullptr;
    COnOffButton_zel7a* postFader = nullptr;
    COnOffButton_zel7a* postOn = nullptr;
    StateDisplayWidget_zel7a* mixPrePostPoint = nullptr;
    COnOffButton_zel7a* preEq = nullptr;
    COnOffButton_zel7a* pointPreFader = nullptr;
    COnOffButton_zel7a* prePostOn = nullptr;
    COnOffButton_zel7a* postPoint = nullptr;
    // Gate, compressor, equaliser, delay and groups; rows of buttons and
    // the band columns as arrays, element i being the widget numbered i + 1.
    QFrame* gateGroup = nullptr;
    StateDisplayWidget_zel7a* gateTypeDisplay = nullptr;
    StateDisplayWidget_zel7a* gateBG = nullptr;
    CGateCurve_zel7a* gateCurve = nullptr;
    CMeter_zel7a* gateGRMeter = nullptr;
    CLabelDisplay_zel7a* gateThresholdDisplay = nullptr;
    CDial_zel7a* gateThresholdDial = nullptr;
    CLabelDisplay_zel7a* gateRangeDisplay = nullptr;
    CDial_zel7a* gateRangeDial = nullptr;
    CLabelDisplay_zel7a* gateDecayDisplay = nullptr;
    CDial_zel7a* gateDecayDial = nullptr;
    CLabelDisplay_zel7a* gateAttackDisplay = nullptr;
    CDial_zel7a* gateAttackDial = nullptr;
    CLabelDisplay_zel7a* gateHoldDisplay = nullptr;
    CDial_zel7a* gateHoldDial = nullptr;
    COnOffButton_zel7a* gateOn = nullptr;
    COnOffButton_zel7a* gateLibraryButton = nullptr;
    COnOffButton_zel7a* gateLink = nullptr;
    CPopup_zel7a* gateSourcePopup = nullptr;
    COnOffButton_zel7a* gateCue = nullptr;
    CPopup_zel7a* gateFilterTypePopup = nullptr;
    COnOffButton_zel7a* gateFilterOn = nullptr;
    CLabelDisplay_zel7a* gateFilterFreqDisplay = nullptr;
    CDial_zel7a* gateFIlterFreq = nullptr;
    CLabelDisplay_zel7a* gateFilterQDisplay = nullptr;
    CDial_zel7a* gateFIlterQ = nullptr;
    QFrame* compGroup = nullptr;
    StateDisplayWidget_zel7a* compTypeDisplay = nullptr;
    StateDisplayWidget_zel7a* compBG = nullptr;
    CCompCurve_zel7a* CompCurve = nullptr;
    CMeter_zel7a* compGRMeter = nullptr;
    CMeter_zel7a* compOutputMeter = nullptr;
    CLabelDisplay_zel7a* compThresholdDisplay = nullptr;
    CDial_zel7a* compThreshold = nullptr;
    CLabelDisplay_zel7a* compRatioDisplay = nullptr;
    CDial_zel7a* compRatio = nullptr;
    StateDisplayWidget_zel7a* kneeWidthDisplay = nullptr;
    CLabelDisplay_zel7a* compKneeDisplay = nullptr;
    CDial_zel7a* compKnee = nullptr;
    CLabelDisplay_zel7a* compAttackDisplay = nullptr;
    CDial_zel7a* compAttack = nullptr;
    CLabelDisplay_zel7a* compReleaseDisplay = nullptr;
    CDial_zel7a* compRelease = nullptr;
    CLabelDisplay_zel7a* compGainDisplay = nullptr;
    CDial_zel7a* compGain = nullptr;
    COnOffButton_zel7a* compOn = nullptr;
    COnOffButton_zel7a* compLibraryButton = nullptr;
    COnOffButton_zel7a* compLink = nullptr;
    QFrame* compLinkGroup = nullptr;
    QFrame* compLinkGroupOut = nullptr;
    CPopup_zel7a* compKeyInPopup = nullptr;
    COnOffButton_zel7a* eqFlat = nullptr;
    CEqCurve_zel7a* Equalizer = nullptr;
    StateDisplayWidget_zel7a* eqBandHigh = nullptr;
    COnOffButton_zel7a* eqHPF = nullptr;
    COnOffButton_zel7a* eqLPF = nullptr;
    COnOffButton_zel7a* eqShelfLow = nullptr;
    COnOffButton_zel7a* eqShelfHigh = nullptr;
    COnOffButton_zel7a* eqOn = nullptr;
    COnOffButton_zel7a* eqLibraryButton = nullptr;
    COnOffButton_zel7a* eqUpper = nullptr;
    COnOffButton_zel7a* eqType1 = nullptr;
    COnOffButton_zel7a* eqType2 = nullptr;
    COnOffButton_zel7a* eqLower = nullptr;
    QFrame* attGroup = nullptr;
    CLabelDisplay_zel7a* eqAttDisplay = nullptr;
    CDial_zel7a* eqAtt = nullptr;
    COnOffButton_zel7a* inputAttGangBtn = nullptr;
    QFrame* eqLinkGroup = nullptr;
    QFrame* eqLinkGroupOut = nullptr;
    QFrame* delayGroup = nullptr;
    CDial_zel7a* delayDial = nullptr;
    CLabelDisplay_zel7a* delayDialDisplay = nullptr;
    COnOffButton_zel7a* delayOn = nullptr;
    COnOffButton_zel7a* inputDelayGangBtn = nullptr;
    QFrame* msdecodeGroup = nullptr;
    CDial_zel7a* delaySGain = nullptr;
    CLabelDisplay_zel7a* delaySGainDisplay = nullptr;
    COnOffButton_zel7a* msdecodeOn = nullptr;
    QFrame* dcaGroup = nullptr;
    QFrame* muteGroup = nullptr;
    COnOffButton_zel7a* delayRecall = nullptr;
    COnOffButton_zel7a* delayMute = nullptr;
    COnOffButton_zel7a* compLinks[8] = {};    // link_1 ... link_8
    COnOffButton_zel7a* compLinksOut[8] = {}; // link_1Out ... link_8Out
    CLabelDisplay_zel7a* eqQDisplay[4] = {};  // eqQ_1Display ... eqQ_4Display
    CDial_zel7a* eqQ[4] = {};                 // eqQ_1 ... eqQ_4
    CLabelDisplay_zel7a* eqFDisplay[4] = {};  // eqF_1Display ... eqF_4Display
    CDial_zel7a* eqF[4] = {};                 // eqF_1 ... eqF_4
    CLabelDisplay_zel7a* eqGDisplay[4] = {};  // eqG_1Display ... eqG_4Display
    CDial_zel7a* eqG[4] = {};                 // eqG_1 ... eqG_4
    COnOffButton_zel7a* eqLinks[8] = {};      // elink_1 ... elink_8
    COnOffButton_zel7a* eqLinksOut[8] = {};   // elink_1Out ... elink_8Out
    COnOffButton_zel7a* dcaButtons[8] = {};   // dca_1 ... dca_8
    COnOffButton_zel7a* muteButtons[8] = {};  // mute_1 ... mute_8

private:
    // Construction-time set-up (the last step of the constructor).
    void init();
    void makeConnections();
    // A value by named address for channel, read through a binding kept per
    // address (resolving an address and making a notifier for every read
    // cost more than the read).
    int valueOf(const QString& namedAddress, int channel);
    void applySectionRules(int kind);
    // The channel's name in the channel label: in the label's own font, or in a smaller size of it
    // where a long name would not read whole.
    void showChannelName(const QString& name);
    // The searchable pop-up driving popup, if any.
    CSearchablePopup* searchableOf(CPopup_zel7a* popup) const;

    QList<QWidget*> m_pairButtons;
    QList<QWidget*> m_sendDials;
    // Kept for the later sections' widgets; stays empty here.
    QList<QWidget*> m_otherWidgets;
    QPixmap m_haDialBack;
    QPixmap m_haDialBackDisabled;
    // The channel label's font as the form gives it, which each name is fitted from.
    QFont m_channelNameFont;
    QWidget* m_sendGroup1 = nullptr;
    QWidget* m_sendGroup2 = nullptr;
    CValueRangeProxy_zel7a* m_channelProxy = nullptr;
    int m_pendingChanges = 0;
    int m_channelChanges = 0;
    int m_appliedChannel = -1;
    QList<CSearchablePopup*> m_searchables;
    CSearchablePopupWatch* m_searchWatch = nullptr;
    QHash<QString, std::shared_ptr<TMemProxy_zel7a>> m_readers;
    // Set while the window rebinds: pair and bus mode changes wait for one
    // sync each after it.
    bool m_holdPairSync = false;
    bool m_pairSyncHeld = false;
    bool m_busModeHeld = false;
    // The address each readdressed binding was given, and its resolved ranges then.
    QHash<TMemProxy_zel7a*, QPair<QString, const void*>> m_readdressed;
    // Band types of bands 4, 1, 5 and 8; the DCA and mute masks.
    CSimpleNotifier_zel7a* m_band4Type = nullptr;
    CSimpleNotifier_zel7a* m_band1Type = nullptr;
    CSimpleNotifier_zel7a* m_band5Type = nullptr;
    CSimpleNotifier_zel7a* m_band8Type = nullptr;
    CSimpleNotifier_zel7a* m_dcaNotifier = nullptr;
    CSimpleNotifier_zel7a* m_muteNotifier = nullptr;
    // Writes the group row's buttons as a mask (element, parameter).
    void writeGroupMask(COnOffButton_zel7a* const (&buttons)[8], CSimpleNotifier_zel7a* notifier);
    void applyGroupMask(COnOffButton_zel7a* const (&buttons)[8], int mask);
    // Re-addresses an outer band's gain dial for its type (Q enabled or not,
    // alternative mode for a pass filter).
    void outerBandTypeChanged(int type, int band, bool lower);
    // Whether a change reported by notifier (a band type) is one of the
    // bands the EQ controls show; true for any other caller.
    bool drivesShownBand(const QObject* notifier);
    // The EQ controls on bands 1 to 4 or 5 to 8 of the window's channel.
    void addressBands(bool upper);
    // The outer bands' types as the band-type notifiers read them: only once
    // the notifiers are bound to the channel the window shows.
    void applyOuterBandTypes(bool upper);
    // Recall safe of the converter behind channel's input patch.
    void linkConverterRecallSafe(int channel, bool on);
    // Widgets by object name, for the section tables.
    QHash<QString, QWidget*> m_formWidgets;
};

} // namespace NSSelectedChannel

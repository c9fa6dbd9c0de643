// The effect rack window's form: one of the console's eight effect racks with
// its type, title and layout, up to 32 parameter dials laid out for the type,
// the controls some types add (balance, bypass, cue, tempo, freeze, solo
// bands, the EQUALIZERK9T group, gain-reduction meters), the rack's patches
// with meters and channel names, eight rack buttons and the library button.
//
// The form reaches the console only through memAPI(), which a bare form does
// not have: the window class (EFFECTIEditorExtensions) supplies it. Every
// change of rack or type schedules one rebuild after the first request of a
// burst (NSControls::timing().effectRebuildMs); the first bind builds at once,
// so that the window's first frame is its finished self.
#pragma once

#include "memapi/MemAPIRef.h"
#include "platform/utilities/WindowScreen.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class CDial_zel7a;
class CMeter_zel7a;
class CNameEditor_zel7a;
class COnOffButton_zel7a;
class CPopup_zel7a;
class CValueRangeProxy_zel7a;
class CSimpleNotifier_zel7a;
using CSimpleNotifier = CSimpleNotifier_zel7a;
class IMemAPI;
class QFrame;
class QLabel;
class QProgressBar;
class QStackedWidget;
class TNameObserver_zel7a;
namespace NSControls {
class MomentaryKey;
}

class EFFECT : public NS_Utilities::OnEditorScreen<QWidget> {
    Q_OBJECT
    // Rebuilds run so far (what a burst of requests comes to).
    Q_PROPERTY(int rebuildCount READ rebuildCount)
    // The rack shown, -1 before the window is bound.
    Q_PROPERTY(int rack READ rack)
public:
    EFFECT(QWidget* parent, const char* name, Qt::WindowFlags flags);
    ~EFFECT() override;

    virtual void addTapInterval(float ms);
    virtual void clearTapIntervals();
    virtual int averageTapBPM();
    virtual IMemAPI* memAPI() { return nullptr; }
    virtual bool isLocked() { return false; }

    // The rack shown (0-7), or -1 before the window is bound.
    int rack() const;
    CValueRangeProxy_zel7a* rackProxy() const { return m_rackProxy; }
    int rebuildCount() const { return m_rebuilds; }
    // The clock of the tap tempo, in milliseconds; tests hand in their own.
    void setTapClock(std::function<qint64()> clock) { m_tapClock = std::move(clock); }
    // Builds the window for its rack and the type that rack holds now, not after the wait that
    // gathers a burst of changes: at the first bind there is no burst, and waiting would show
    // an unbuilt window first. A rebuild already asked for is this one.
    void buildForRack();

signals:
    void elapsedBPM(int);
    void unitChanged();
    void closePatchConfirmDialog();

public slots:
    virtual void connectSelectionProxy();
    virtual void postInitialize(int);
    virtual void stripNumber(int, CPopup_zel7a* popup);
    virtual void setupNameEdit();
    virtual void handle_in1Change(int v);
    virtual void handle_in2Change(int v);
    virtual void handle_in3Change(int v);
    virtual void handle_in4Change(int v);
    virtual void performUnitChange();
    virtual void handle_popupTypeChange(int s);
    virtual void handle_typeChange(int);
    virtual void updateUnitChange(int);
    virtual void tapTime();
    virtual void handle_FrzPrgBarChanged(int v);
    virtual void FreezeRecEvent();
    virtual void FreezePlayPressEvent();
    virtual void FreezePlayReleaseEvent();
    virtual void setInLabelColor(int v, CPopup_zel7a* p);
    virtual void setOutLabelColor(int v, CPopup_zel7a* p);
    virtual void handle_EQK9TdoFlat();
    virtual void handle_pair_mode_change(int m);
    virtual void handle_num_active_fx_change(int n);
    virtual void languageChange();

public:
    // Not a slot of the form's table: called by the rebuild and the
    // pair-mode change.
    void removeMonitorInsertEntries();

protected:
    // Sets the rack proxy's rack, or keeps it until the proxy exists.
    void setRack(int rack);
    // Drops everything one memory API's binding made (notifiers, rack proxy,
    // confirmations, observers) before another is bound.
    void dropBinding();
    // The window now shows rack with the effect of type row (-1: not known
    // yet): a change cancels what was begun on the rack or effect before.
    void retarget(int rack, int row);

    // Widgets (object names as the form names them).
    QFrame* effect_main = nullptr;
    COnOffButton_zel7a* library_button = nullptr;
    CPopup_zel7a* effect_type = nullptr;
    QLabel* effect_name_display = nullptr;
    QLabel* effect_ioType = nullptr;
    COnOffButton_zel7a* effect_no[8] = {};
    QFrame* dial_group_generic = nullptr;
    QFrame* dial_group_specific = nullptr;
    QLabel* labelNotAvailable = nullptr;
    CDial_zel7a* dial_group_balance = nullptr;
    QLabel* parm_disp_balance = nullptr;
    COnOffButton_zel7a* cOnOffButton30 = nullptr;
    COnOffButton_zel7a* bypass = nullptr;
    QFrame* dial_group_EQK9T = nullptr;
    COnOffButton_zel7a* flat_btn = nullptr;
    COnOffButton_zel7a* clean_btn = nullptr;
    COnOffButton_zel7a* drive_btn = nullptr;
    QFrame* dial_group_tempo = nullptr;
    COnOffButton_zel7a* tap_tempo = nullptr;
    QLabel* parm_disp_tempo = nullptr;
    CDial_zel7a* tempo_dial = nullptr;
    COnOffButton_zel7a* midi_clk = nullptr;
    QFrame* dial_group_plyRec = nullptr;
    QProgressBar* FrzprogressBar = nullptr;
    COnOffButton_zel7a* recButton = nullptr;
    COnOffButton_zel7a* playButton = nullptr;
    QFrame* dial_group_solo = nullptr;
    COnOffButton_zel7a* mid = nullptr;
    COnOffButton_zel7a* high = nullptr;
    COnOffButton_zel7a* cOnOffButton56 = nullptr;
    QFrame* input_Meter = nullptr;
    QFrame* output_Meter = nullptr;
    CPopup_zel7a* leftInputChMenu = nullptr;
    CPopup_zel7a* rightInputChMenu = nullptr;
    CPopup_zel7a* leftOutputChMenu = nullptr;
    CPopup_zel7a* rightOutputChMenu = nullptr;
    CNameEditor_zel7a* inputLName = nullptr;
    CNameEditor_zel7a* inputRName = nullptr;
    CNameEditor_zel7a* outputLName = nullptr;
    CNameEditor_zel7a* outputRName = nullptr;
    QFrame* dial_group_GR = nullptr;
    QStackedWidget* wstackGR = nullptr;
    CDial_zel7a* dials[32] = {};

private slots:
    // A parameter that other value texts of the rack read changed: those
    // texts are told again.
    void retellDependentTexts(int, CSimpleNotifier* notifier);

private:
    // Whether the window was last built for rack and the type it holds now.
    bool builtFor(int rack);
    // The widgets a rack rebuild sets for one display index (null: none).
    struct DisplayWidgets {
        QPointer<QLabel> name;
        QPointer<QWidget> group;
        QPointer<QLabel> value;
    };
    const DisplayWidgets& displayWidgets(int index);
    void buildForm();
    void init();
    // A name label shows the strip channel behind patch value v.
    void showPatchName(int label, int v, bool output);

    CValueRangeProxy_zel7a* m_rackProxy = nullptr;
    // Parent of every notifier, observer and confirmation of the current
    // memory API, so that a second one replaces them in one go.
    QPointer<QObject> m_binding;
    IMemAPI* m_boundTo = nullptr;
    int m_pendingRack = -1;
    // The rack and effect type the window shows (-1 before).
    int m_targetRack = -1;
    int m_targetRow = -1;
    int m_pendingUpdates = 1;
    int m_rebuilds = 0;
    // The rack and the type row the window was last built for (-1 before).
    struct Built {
        int rack = -1;
        int row = -1;
    } m_built;
    // Set while a build shows the rack's type in the type pop-up.
    bool m_showingType = false;
    bool m_patchNotifiers = false;
    TNameObserver_zel7a* m_nameObservers[4] = {};
    std::vector<DisplayWidgets> m_displayWidgets;

    // The play key's press and release, paired however the press ends.
    QPointer<NSControls::MomentaryKey> m_freezePlayKey;
    // The rack a held play key plays, and the memory API it was sent through.
    struct FreezePlaying {
        MemAPIRef api;
        int rack = -1;
    };
    std::optional<FreezePlaying> m_freezePlaying;

    // Tap tempo: the time of the last tap (none yet: -1) and the intervals.
    std::function<qint64()> m_tapClock;
    QElapsedTimer m_tapTimer;
    qint64 m_lastTap = -1;
    QList<float> m_tapIntervals;
    int m_tapLimit = 3;
};

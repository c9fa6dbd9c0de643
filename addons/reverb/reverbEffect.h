// The VRB-Q reverb editors' forms: Hall (reverbEffect), Room
// (reverbRoomEffect) and Plate (reverbPlateEffect). Each shows the reverb's
// ten parameters twice: as the knobs of the reverb graph over a time grid,
// and as ten text sliders on a sliding panel. Below lie the mix fader and the
// two output meters, beside the graph the zoom controls of its time axis.
// Every control is bound by named address on the rack's channel ("FE"); the
// forms write nothing themselves. The three differ only in the table
// ReverbVariant.
#pragma once

#include "platform/utilities/WindowScreen.h"
#include "widgets/controls/CAnimMenu_zel7a.h"
#include "widgets/graphs/CReverbGraph_zel7a.h"

#include <QWidget>

class CFader_zel7a;
class COnOffButton_zel7a;
class CPixmapMeter_zel7a;
class CPixmapSwitcher_zel7a;
class CPullDownMenu_zel7a;
class CTextSlider_zel7a;
class IMemAPI;
class QFrame;

namespace NSReverb {

// The pictures a form chooses by its kind.
enum ReverbPicture {
    kBackPicture,
    kAutoZoomPicture,
    kZoomTextPicture,
    kZoomOutPicture,
    kZoomInPicture,
    kPanelClosedPicture,
    kPanelMovingPicture,
    kStripPicture,
    kPanelOpenPicture,
    kFaderPicture,
    kDialPicture,
    kReverbPictureCount
};

// What differs between the three forms.
struct ReverbVariant {
    const char* className;
    const char* caption;
    // Widget name prefix ("largeHall") and the meters' name word ("Hall").
    const char* prefix;
    const char* word;
    const char* zoomInName;
    bool zoomInSwapped;
    // -1: the graph keeps its first type.
    int graphType;
    int initialZoom;
    QSize size;
    const char* pictures[kReverbPictureCount];
};

// The reverb graph's knob pictures, which only this add-on's collection
// holds (the graph loads them by name).
extern const char* const kGraphKnobPictures[10];

extern const ReverbVariant kHall;
extern const ReverbVariant kRoom;
extern const ReverbVariant kPlate;

// The form all three share.
class reverbForm : public NS_Utilities::OnEditorScreen<QWidget> {
    Q_OBJECT
public:
    reverbForm(const ReverbVariant& variant, QWidget* parent, const char* name, Qt::WindowFlags flags);
    ~reverbForm() override;

    virtual int unit() { return m_unit; }
    virtual IMemAPI* memAPI() { return nullptr; }
    const ReverbVariant& variant() const { return m_variant; }

    QWidget* page = nullptr;
    QFrame* background = nullptr;
    CPixmapSwitcher_zel7a* grid = nullptr;
    CReverbGraph_zel7a* graph = nullptr;
    QFrame* zoomGroup = nullptr;
    COnOffButton_zel7a* autoZoomButton = nullptr;
    CPullDownMenu_zel7a* zoomMenu = nullptr;
    COnOffButton_zel7a* zoomOutButton = nullptr;
    COnOffButton_zel7a* zoomInButton = nullptr;
    CAnimMenu_zel7a* animMenu = nullptr;
    CPixmapSwitcher_zel7a* openCloseLabel = nullptr;
    COnOffButton_zel7a* animDial = nullptr;
    CFader_zel7a* mixFader = nullptr;
    CPixmapMeter_zel7a* meterL = nullptr;
    CPixmapMeter_zel7a* meterR = nullptr;
    QFrame* params = nullptr;
    // Parameter n + 1 at index n.
    CTextSlider_zel7a* sliders[10] = {};

public slots:
    virtual void postInitialize(IMemAPI* api);
    virtual void effectChanged() {}
    virtual void effectTypeChanged(int) { effectChanged(); }
    virtual void effectUtilityChanged(int) { effectChanged(); }
    virtual void RSizeChanged(int);
    virtual void menuStateChanged();
    virtual void numActiveFxChanged(int n);
    virtual void languageChange();

protected:
    // The set-up step: unit 0, size fixed, panel frame hidden, zoom at the
    // form's first index.
    void setUp();
    // Opens (on != 0) or closes the sliding panel at once.
    void openPanel(int on);

    int m_unit = 0;

private:
    QPixmap picture(ReverbPicture which) const;
    const ReverbVariant& m_variant;
};

class reverbEffect : public reverbForm {
    Q_OBJECT
public:
    explicit reverbEffect(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

public slots:
    virtual void init() { setUp(); }
};

class reverbRoomEffect : public reverbForm {
    Q_OBJECT
public:
    explicit reverbRoomEffect(QWidget* parent = nullptr, const char* name = nullptr,
                              Qt::WindowFlags flags = {});
    void init() { setUp(); }

public slots:
    virtual void setMenuStatus(int on) { openPanel(on); }
};

class reverbPlateEffect : public reverbForm {
    Q_OBJECT
public:
    explicit reverbPlateEffect(QWidget* parent = nullptr, const char* name = nullptr,
                               Qt::WindowFlags flags = {});
    void init() { setUp(); }

public slots:
    virtual void setMenuStatus(int on) { openPanel(on); }
};

} // namespace NSReverb

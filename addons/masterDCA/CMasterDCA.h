// One DCA master strip: mute, name, fader with its value, the nominal-level
// indicator (lit while the fader stands at nominal level), the recall-safe
// indicator and cue. It has no layer sections and opens no editor.
#pragma once

#include "platform/utilities/CLayerData_zel7a.h"

#include <QWidget>

class CFader_zel7a;
class CHotspotLabel_zel7a;
class CLabelDisplay_zel7a;
class CNameEditor_zel7a;
class COnOffButton_zel7a;
class CSimpleNotifier_zel7a;
class QFrame;
class QGridLayout;
class StateDisplayWidget_zel7a;

namespace NSMasterDCA {

// The fader value of nominal level (0 dB), where the nominal indicator lights.
inline constexpr int kNominalFaderValue = 823;

class CMasterDCA : public QWidget {
    Q_OBJECT

public:
    CMasterDCA(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
    ~CMasterDCA() override;

    // The strip's sections: none.
    virtual CLayerData_zel7a* layerData();
    // A DCA strip has nothing for the layer mask to hide.
    bool modifyOverride(int section, bool wanted, unsigned mask) { return wanted; }

    QFrame* frame190;
    QFrame* frmMain;
    CHotspotLabel_zel7a* hotTitle;
    COnOffButton_zel7a* onofMute;
    CNameEditor_zel7a* edName;
    COnOffButton_zel7a* cOnOffButton14;
    StateDisplayWidget_zel7a* NominalDisplay;
    StateDisplayWidget_zel7a* RecallSafePixmap;
    CFader_zel7a* fadFader;
    CLabelDisplay_zel7a* lblFader;

    CSimpleNotifier_zel7a* recallSafeNotifier() const { return m_recallSafe; }

public slots:
    // Shows "DCA<n>" as the title.
    virtual void setLayerNumber(const int n);
    void handle_safeRecallLogic(int value);
    virtual void languageChange();

private:
    void buildForm();

    CLayerData_zel7a m_layerData;
    QGridLayout* CMasterDCALayout = nullptr;
    CSimpleNotifier_zel7a* m_recallSafe = nullptr;
};

} // namespace NSMasterDCA

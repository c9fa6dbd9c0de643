// The questions the rack window's patch pop-ups ask before they apply a new
// choice: the rack's two inputs (EffectInPatchConfirm) and its two outputs
// (EffectOutPatchConfirm). The window owns them. The pop-up keeps the rack
// a question names: a Yes lands there, and the window's own move to another
// rack cancels the question (see widgets/controls/PendingTarget.h); the
// console selecting another rack moves a locked window nowhere and so
// cancels nothing there.
#pragma once

#include "addons/common/PatchConfirmations.h"

#include <QPointer>

class CPopup_zel7a;

class EffectPatchConfirm : public NSPatchCommon::PatchConfirmation {
    Q_OBJECT
public:
    // window: the rack window, the owner.
    EffectPatchConfirm(IMemAPI* api, CPopup_zel7a* popup, QWidget* window, bool output);
    int confirm(QWidget* sender, int oldValue, int newValue) override;

private:
    // The question, or an empty text when none is to be asked.
    QString question(int oldValue, int newValue, bool always, bool conflicts) const;

    QPointer<CPopup_zel7a> m_popup;
    bool m_output;
};

class EffectInPatchConfirm : public EffectPatchConfirm {
    Q_OBJECT
public:
    EffectInPatchConfirm(IMemAPI* api, CPopup_zel7a* popup, QWidget* window)
        : EffectPatchConfirm(api, popup, window, false) {}
};

class EffectOutPatchConfirm : public EffectPatchConfirm {
    Q_OBJECT
public:
    EffectOutPatchConfirm(IMemAPI* api, CPopup_zel7a* popup, QWidget* window)
        : EffectPatchConfirm(api, popup, window, true) {}
};

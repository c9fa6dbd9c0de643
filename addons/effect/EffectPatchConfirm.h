// The questions the rack window's patch pop-ups ask before they apply a new
// choice: the rack's two inputs (EffectInPatchConfirm) and its two outputs
// (EffectOutPatchConfirm). The window owns them. A question still open when
// the window shows another rack (closePatchConfirmDialog) ends as No, and
// any answer keeps the old value once the pop-up's rack changed meanwhile:
// the patch was decided for the rack the question named.
#pragma once

#include "addons/common/PatchConfirmations.h"

#include <QPointer>

class CPopup_zel7a;

class EffectPatchConfirm : public NSPatchCommon::PatchConfirmation {
    Q_OBJECT
public:
    // window: the rack window (also the owner); its closePatchConfirmDialog()
    // ends an open question.
    EffectPatchConfirm(IMemAPI* api, CPopup_zel7a* popup, QWidget* window, bool output);
    int confirm(QWidget* sender, int oldValue, int newValue) override;

private slots:
    // Ends an open question as No.
    void closeQuestion();

private:
    // The question, or an empty text when none is to be asked.
    QString question(int oldValue, int newValue, bool always, bool conflicts) const;

    QPointer<CPopup_zel7a> m_popup;
    bool m_output;
    bool m_closed = false;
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

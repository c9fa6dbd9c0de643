// The slot setup panel of the word clock window: the card in one I/O slot,
// its transfer formats at double rates, and per channel pair the rate its
// converter measures, the converter switch, the emphasis and the dither.
#pragma once

#include "memapi/CSimpleNotifier_zel7a.h"

#include <QWidget>

class COnOffButton_zel7a;
class CPopup_zel7a;
class IMemAPI;
class QLabel;

class SlotSetup : public QWidget {
    Q_OBJECT
public:
    explicit SlotSetup(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
    ~SlotSetup() override;

    // Binds the panel to slot slotIndex (0 or 1); called once by the window.
    virtual void bindToSlot(IMemAPI* api, int slotIndex);
    virtual int slotIndex() { return m_slot; }
    virtual IMemAPI* memAPI() { return m_api; }
    // "inputFormat" for 0, "outputFormat" for 1, else null.
    virtual CPopup_zel7a* formatPopup(int which);
    // The row's widget for rows 0 to 7, else null.
    virtual QLabel* fsLabel(int row);
    virtual QLabel* emphasisLabel(int row);
    virtual COnOffButton_zel7a* srcButton(int row);
    virtual CPopup_zel7a* ditherPopup(int row);

    void writeHighFsFormat(int which, int value);
    int highFsFormat(int which);
    bool formatAllowed(int which, int item);
    bool formatPopupEnabled(int which);
    void updateFormatPopup(int which);
    bool fsValid(int row);
    bool srcAvailable(int row);
    bool emphasisValid(int row);
    void updateEmphasisLabel(int row);

    // The rate text of a measured rate index ("UNLOCK", "44.1kHz" ...;
    // empty outside 0 to 4).
    static QString rateText(int index);

public slots:
    virtual void languageChange();
    virtual void updateHighFsFormatPopup();
    virtual void changedInputHighFsFormat(int value);
    virtual void changedOutputHighFsFormat(int value);
    virtual void changedInputHighFsFormatPopupSelection(int value);
    virtual void changedOutputHighFsFormatPopupSelection(int value);
    virtual void changedSlotStatus(int value, CSimpleNotifier* notifier);
    virtual void changedCurrentFs(int value);
    virtual void changedWcMaster(int value);
    virtual void changedSlotCardID(int value);
    virtual void updateCardName();
    virtual void updateSrcOnOffButton();
    virtual void updateSrcOnOffButton(int row);
    virtual void updateSlotFsLabel();
    virtual void updateSlotFsLabel(int row);
    virtual void changedSlotFs(int value, CSimpleNotifier* notifier);
    virtual void changedSlotEmphasis(int value, CSimpleNotifier* notifier);
    virtual void changedSlotEmphasisFlg(int value, CSimpleNotifier* notifier);

private:
    int read(int module, int parameter, int channel);
    int readSlot(int module, int parameter) { return read(module, parameter, m_slot); }
    void showFormatValue(int which, int value);
    static int rowOf(const CSimpleNotifier* notifier, int firstParameter);

    IMemAPI* m_api = nullptr;
    int m_slot = 0;
    // The format pop-ups' full choice list, saved at binding.
    QString m_formatChoices;

    QLabel* m_slotName;
    QLabel* m_cardName;
    CPopup_zel7a* m_formats[2];
    QLabel* m_frequency[8];
    COnOffButton_zel7a* m_src[8];
    QLabel* m_emphasis[8];
    CPopup_zel7a* m_dither[8];
};

// The cascade setup panel of the word clock window: the dither of one of
// the slots 3 and 4 and the connector that carries the cascade output.
#pragma once

#include <QWidget>

class CPopup_zel7a;
class IMemAPI;
class QLabel;

class CascadeSetup : public QWidget {
    Q_OBJECT
public:
    explicit CascadeSetup(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
    ~CascadeSetup() override;

    // Binds the panel to slot slotIndex (2 or 3); called once by the window.
    virtual void bindToSlot(IMemAPI* api, int slotIndex);
    virtual int slotIndex() { return m_slot; }
    virtual IMemAPI* memAPI() { return m_api; }
    // "ditherBit1" to "ditherBit8" for rows 0 to 7, else null.
    virtual CPopup_zel7a* ditherPopup(int row);

    // The connector of the cascade output for a machine id, cascade type
    // and port ("CAS OUT RJ-45", "CAS OUT D-SUB" or "----").
    static QString cascadeOutName(int machineId, int cascadeType, int port);

public slots:
    virtual void languageChange();
    virtual void updateCascadeOutName();

private:
    IMemAPI* m_api = nullptr;
    int m_slot = 0;
    QLabel* m_slotName;
    QLabel* m_cardNameLabel;
    CPopup_zel7a* m_dither[8];
};

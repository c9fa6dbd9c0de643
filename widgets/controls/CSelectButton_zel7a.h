// The SEL button of a channel strip: lit while the console's selected-channel
// parameter (a strip channel 0-99) equals its own strip channel; pressing it
// selects its channel. When its channel is paired and the partner is the
// selected one, it blinks with the memory API's shared blink timer. Its own
// address uses channel 0 once connected (the parameter is global).
#pragma once

#include "widgets/controls/COnOffButton_zel7a.h"

class ZEL7A_WIDGETS_EXPORT CSelectButton_zel7a : public COnOffButton_zel7a {
    Q_OBJECT
    Q_PROPERTY(uint selBaseOffset READ selBaseOffset WRITE setselBaseOffset)
public:
    CSelectButton_zel7a(QWidget* parent, const char* name);
    ~CSelectButton_zel7a() override;

    uint selBaseOffset() const { return m_selBaseOffset; }
    quint16 selectValue() const { return m_selectValue; }
    bool paired() const { return m_paired; }
    bool blinkingMode() const override { return m_blinking; }

    void connectMemAPI() override;
    void disconnectMemAPI() override;

public slots:
    void process(const quint8* data, int op, quint32 key) override;
    void handleStateChanged(int state) override;
    void pairModeChanged(int v);
    void checkBlinkState();
    void doBlink();
    void stopBlinking();
    void setselBaseOffset(uint offset) { m_selBaseOffset = quint16(offset); }

private:
    int selectedChannel() const;

    quint16 m_selectValue = 0x7FFF;
    quint16 m_selBaseOffset = 0;
    bool m_blinking = false;
    bool m_paired = false;
    CSimpleNotifier_zel7a* m_pair = nullptr;
};

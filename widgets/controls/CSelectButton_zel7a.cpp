/*
 * Lights the button from one selected-channel value that the strips share. connectMemAPI turns the
 * strip's channel into m_selectValue; process compares the shared value with it, and
 * handleStateChanged writes it. Blinking depends on both m_paired and the selected value, so
 * connectMemAPI, process and pairModeChanged lead to checkBlinkState, which joins or leaves the
 * timer that drives doBlink.
 */
#include "widgets/controls/CSelectButton_zel7a.h"

#include "memapi/TParamInfo.h"
#include "platform/utilities/NS_Utilities.h"

#include <QDataStream>

CSelectButton_zel7a::CSelectButton_zel7a(QWidget* parent, const char* name)
    : COnOffButton_zel7a(parent, name) {}

CSelectButton_zel7a::~CSelectButton_zel7a() {
    releaseBinding();
    stopBlinking();
    // The notifier has no parent to delete it. After disconnectMemAPI the pointer is null and this
    // does nothing.
    delete m_pair;
}

int CSelectButton_zel7a::selectedChannel() const {
    return m_memAPI ? m_memAPI->MAPI_getValue(element, parameter, 0, false, nullptr) : 0;
}

void CSelectButton_zel7a::connectMemAPI() {
    if (!memAPIReady() || !m_memAPI)
        return;
    TMemSilentHelper_zel7a silent(m_silent, kProcessRefresh);
    if (m_bound) {
        // Must be worked out before channel becomes 0, as the strip's number is then lost. Channel
        // 3 with firstChannel 8 and offset 0 gives 11.
        m_selectValue = quint16(channel + firstChannel + m_selBaseOffset);
        channel = 0;
        m_memAPI->MAPI_registerObserver(this, observerKey(element, parameter, 0), nullptr);
    }
    if (!m_pair) {
        // Not a child of the button, so that binding the window leaves it
        // on the button's own channel.
        m_pair = new CSimpleNotifier_zel7a(nullptr, nullptr);
        CSimpleNotifier_zel7a::Create(
            *m_memAPI, this,
            QStringLiteral("FEkInputPair/kPair;18FEkMixPair/kPair;08FEkMatrixPair/kPair;"
                           "04FEkStereoPair/kPair"),
            m_selectValue, SLOT(pairModeChanged(int)), m_pair);
    }
    const bool paired = m_pair->getValue() != 0;
    if (paired != m_paired) {
        m_paired = paired;
        checkBlinkState();
    }
    process(nullptr, kProcessRefresh, 0);
}

void CSelectButton_zel7a::disconnectMemAPI() {
    // Removed so that the next connectMemAPI makes a notifier for the m_selectValue it has then.
    delete m_pair;
    m_pair = nullptr;
    if (m_memAPI && m_bound && memAPIReady())
        m_memAPI->MAPI_unregisterObserver(this, memAPIKey());
    m_bound = false;
}

void CSelectButton_zel7a::process(const quint8* data, int op, quint32) {
    if (!memAPIReady() || !m_memAPI)
        return;
    if (!NS_Utilities::mainThreadRunning()) {
        MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    int v = selectedChannel();
    switch (op) {
    case kProcessPaste:
        v = NSControls::pastedValue(*this, data, v);
        break;
    case kProcessCopy:
        NSControls::copyValue(*this, data, v);
        return;
    case kProcessReset:
        // Channel 0 here too, as the parameter has one value for all strips.
        v = m_memAPI->MAPI_defaultValue(element, parameter, 0, 0, nullptr);
        break;
    case kProcessResetAlt:
        return;
    default:
        break;
    }
    checkBlinkState();
    TMemSilentHelper_zel7a silent(m_silent, op);
    const bool on = v == m_selectValue;
    if (isChecked() != on) {
        markRepaint();
        setChecked(on);
    }
    renewBackground();
}

void CSelectButton_zel7a::handleStateChanged(int state) {
    if (!NS_Utilities::mainThreadRunning() || !m_memAPI)
        return;
    // The flag is lowered for the nested calls below and gets its earlier value back at the end.
    const bool pending = setClicked(false);
    if (state == 2) {
        if (m_silent == 0)
            m_memAPI->MAPI_setValue(element, parameter, 0, m_selectValue,
                                    m_memAPI->MAPI_dirtyMaskAll(nullptr), 1);
    } else if (selectedChannel() == m_selectValue) {
        // A selected channel cannot be deselected by its own button.
        TMemSilentHelper_zel7a silent(m_silent, kProcessRefresh);
        setChecked(true);
    }
    setClicked(pending);
    renewBackground();
    // Painted with the rest of the window: a state change comes with a
    // window's change (a strip bound to another channel), and a paint now
    // would show the window half changed.
    update();
}

void CSelectButton_zel7a::pairModeChanged(int v) {
    const bool paired = v != 0;
    if (paired == m_paired)
        return;
    m_paired = paired;
    checkBlinkState();
}

// Partners differ just in bit 0: 6 and 7 both give 6 once it is masked, while 5 gives 4. Without
// the API v is -1, which masks to -2 and matches no m_selectValue, so blinking stops.
void CSelectButton_zel7a::checkBlinkState() {
    const int v = m_memAPI && memAPIReady() ? selectedChannel() : -1;
    const bool partnerSelected =
        m_paired && m_memAPI && v != m_selectValue && (v & ~1) == (m_selectValue & ~1);
    if (!partnerSelected) {
        stopBlinking();
        return;
    }
    if (m_blinking)
        return;
    m_blinking = true;
    if (QObject* timer = m_memAPI->MAPI_blinkingTimer(nullptr, nullptr))
        connect(timer, SIGNAL(timeout()), this, SLOT(doBlink()), Qt::UniqueConnection);
}

void CSelectButton_zel7a::stopBlinking() {
    if (!m_blinking)
        return;
    // Cleared first, so blinkingMode() already answers false when the background is renewed.
    m_blinking = false;
    if (m_memAPI) {
        if (QObject* timer = m_memAPI->MAPI_blinkingTimer(nullptr, nullptr))
            disconnect(timer, SIGNAL(timeout()), this, SLOT(doBlink()));
    }
    renewBackground();
}

void CSelectButton_zel7a::doBlink() {
    if (!NS_Utilities::mainThreadRunning())
        return;
    renewBackground();
    // repaint draws before it returns, so the change shows within the same tick.
    repaint();
}

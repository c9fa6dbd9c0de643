/*
 * Carries one object's tie to a console parameter through its life: a bind, done by the memory
 * API, ends in applyConnection, which lets a bound proxy register its observer keys.
 * disconnectMemAPI undoes this, working from the address fields as they stand, so whatever changes
 * the address disconnects first. Copy, paste and reset all funnel into the object's own process,
 * told apart by the operation code. Destruction or a move to another memory API goes through
 * releaseBinding, which disconnects under the memory mutex.
 */
#include "memapi/TMemProxy_zel7a.h"

#include "memapi/HeldGesture.h"

#include <QDataStream>
#include <QWidget>

TMemProxyBasic_zel7a::TMemProxyBasic_zel7a() = default;
TMemProxyBasic_zel7a::~TMemProxyBasic_zel7a() = default;

bool TMemProxyBasic_zel7a::autoUndoDisabled() const {
    return false;
}

TMemProxy_zel7a::TMemProxy_zel7a() = default;

// By now the derived parts are gone, so a disconnectMemAPI override can no longer be reached from
// here. A class that overrides it must therefore call releaseBinding in its own destructor; the
// call here then finds m_bound false and returns.
TMemProxy_zel7a::~TMemProxy_zel7a() {
    releaseBinding();
    freeAddressList();
    NSHeldGesture::forget(this);
}

// The array must come from new[]. Clearing pointer and count makes a second call harmless.
void TMemProxy_zel7a::freeAddressList() {
    delete[] m_addressList.addresses;
    m_addressList.addresses = nullptr;
    m_addressList.count = 0;
}

TMemProxy_zel7a* TMemProxy_zel7a::realMemoryProxy(QMouseEvent*) {
    return this;
}

QObject* TMemProxyBasic_zel7a::asQObject() {
    // Only a found QObject is kept: asked while the object is still being
    // made, the cast may not find it yet.
    if (!m_asQObject)
        m_asQObject = dynamic_cast<QObject*>(this);
    return m_asQObject;
}

void TMemProxy_zel7a::releaseBinding() {
    if (!m_bound || !m_memAPI)
        return;
    // Only the memory API that bound the object, and only while it lives, is reached.
    IMemAPI* api = m_bindingAPI.raw() == m_memAPI ? m_bindingAPI.get() : nullptr;
    if (!api) {
        m_bound = false;
        return;
    }
    // A refused lock means nothing may be unregistered, so only the flag is dropped.
    if (api->MAPI_lock(true) != kMAPI_OK) {
        m_bound = false;
        return;
    }
    disconnectMemAPI();
    api->MAPI_lock(false);
}

void TMemProxy_zel7a::leaveMemAPI() {
    releaseBinding();
    // Unbound whatever its disconnectMemAPI clears: the bind that follows disconnects nothing more.
    m_bound = false;
}

void TMemProxy_zel7a::disconnectMemAPI() {
    // The key is computed from the current element, parameter and channel, so these must still
    // hold the bound address here.
    if (m_bound && memAPIReady() && m_memAPI)
        m_memAPI->MAPI_unregisterObserver(this, memAPIKey());
    m_bound = false;
}

void TMemProxy_zel7a::copyParameters(QDataStream& stream, quint32 mask) {
    process(reinterpret_cast<const quint8*>(&stream), kProcessCopy, mask);
}

// The stream travels as a plain byte pointer; process must cast it back to a QDataStream according
// to the operation, and shed the const to read from it.
void TMemProxy_zel7a::pasteParameters(const QDataStream& stream, quint32 mask) {
    process(reinterpret_cast<const quint8*>(&stream), kProcessPaste, mask);
}

void TMemProxy_zel7a::reset2defaults(quint32 mask) {
    process(nullptr, kProcessReset, mask);
}

void TMemProxy_zel7a::reset2AltDefaults(quint32 mask) {
    process(nullptr, kProcessResetAlt, mask);
}

bool TMemProxy_zel7a::getInformation(double& value, double& minimum, double& maximum, bool& valid) {
    if (!memAPIReady() || !m_memAPI)
        return false;
    minimum = m_memAPI->MAPI_minValue(element, parameter, channel, nullptr);
    maximum = m_memAPI->MAPI_maxValue(element, parameter, channel, nullptr);
    value = m_memAPI->MAPI_getValue(element, parameter, channel, false, nullptr);
    valid = true;
    return true;
}

bool TMemProxy_zel7a::setInformation(const double& value) {
    if (!memAPIReady() || !m_memAPI)
        return false;
    // The value must fit an int. The cast drops the fraction: 3.9 is written as 3 and -3.9 as -3.
    m_memAPI->MAPI_setValue(element, parameter, channel, static_cast<int>(value),
                            m_memAPI->MAPI_dirtyMaskAll(nullptr), true);
    return true;
}

void TMemProxy_zel7a::applyConnection(int) {
    // With auto-hide disabled the widget pointer stays null, so visibility is left alone, yet a
    // bound proxy still connects below. An unbound widget is hidden only if it has a named
    // address.
    QWidget* widget = disableAutoHide() ? nullptr : qobject_cast<QWidget*>(asQObject());
    if (m_bound) {
        if (widget)
            widget->show();
        connectMemAPI();
    } else if (widget && !namedAddress().isEmpty()) {
        widget->hide();
    }
}

bool TMemProxy_zel7a::disableAutoHide() const {
    return false;
}

QString TMemProxy_zel7a::namedAddress() const {
    return m_namedAddress;
}

void TMemProxy_zel7a::setNamedAddress(const QString& text) {
    m_namedAddress = text;
    disconnectMemAPI();
    // The old ranges go before resolving, so without a memory API the list stays empty rather than
    // describing the previous text.
    freeAddressList();
    if (m_memAPI)
        m_memAPI->MAPI_resolveNamedAddress(&m_addressList, text);
}

bool TMemProxy_zel7a::isUndoEnable() const {
    return m_undoEnabled;
}
void TMemProxy_zel7a::setUndoEnable(bool enable) {
    m_undoEnabled = enable;
}
int TMemProxy_zel7a::numDefaultKind() const {
    return m_defaultKind;
}
void TMemProxy_zel7a::setNumDefaultKind(int kind) {
    m_defaultKind = kind;
}
bool TMemProxy_zel7a::disabledUI() const {
    return m_disabledUI;
}
void TMemProxy_zel7a::setDisabledUI(bool disabled) {
    m_disabledUI = disabled;
}

void TMemProxy_zel7a::setMemAPIaddress(short newElement, short newParameter, short newChannel) {
    // Must precede the assignments, or the wrong key would be unregistered. For example, from 2,
    // 5, 3 a call with 4, 1, -1 releases the key of 2, 5, 3 and leaves 4, 1, 3.
    disconnectMemAPI();
    element = newElement;
    parameter = newParameter;
    if (newChannel != -1)
        channel = newChannel;
}

bool TMemProxy_zel7a::memAPIReady() const {
    return element >= 0 && parameter >= 0 && channel >= 0;
}

TMemProxy_zel7a::TBoundTo TMemProxy_zel7a::boundTo() const {
    TBoundTo at;
    // The memory API is reported even while unbound; the parts then stay -1 and hasAddress answers
    // false.
    at.api = m_memAPI;
    if (m_bound && memAPIReady()) {
        at.element = element;
        at.parameter = parameter;
        at.channel = channel;
    }
    return at;
}

TMemProxy_zel7a::TBoundTo TMemProxy_zel7a::writesTo() const {
    return boundTo();
}

void TMemProxy_zel7a::setWidgetShowState(QWidget* widget) {
    if (!widget || !m_memAPI)
        return;
    bool shown = true;
    bool enabled = true;
    if (m_memAPI->MAPI_getIndParamEditState(element, parameter, channel, shown, enabled) != kMAPI_OK)
        return;
    if (widget->isEnabled() != enabled)
        widget->setEnabled(enabled);
    widget->setVisible(shown);
}

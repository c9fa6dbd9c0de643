/*
 * Ties one parameter of the memory API to Qt signals, in both directions. Create connects a
 * receiver, sets the address and binds; after that a change in memory arrives in process, which
 * reads the value and passes it to setValue, and setValue stores it and emits the signals. A value
 * set from the GUI enters at setValue too and is also written to memory, unless m_silent shows
 * that a refresh is under way. The derived classes keep this path and vary the channels observed,
 * the limits, or whether the notifier is active.
 */
#include "memapi/CSimpleNotifier_zel7a.h"

#include "memapi/MemberConnect.h"
#include "memapi/TObserverProxy_zel7a.h"
#include "memapi/TParamInfo.h"
#include "platform/utilities/NS_Utilities.h"

#include <QDataStream>
#include <cstring>

// The first setValue counts as a change for any value but this one, so a first 0 is announced too.
CSimpleNotifier_zel7a::CSimpleNotifier_zel7a(QObject* parent, const char* name)
    : QObject(parent), m_value(int(0xDEADBEEF)) {
    if (name)
        setObjectName(QString::fromLatin1(name));
}

CSimpleNotifier_zel7a::~CSimpleNotifier_zel7a() {
    releaseBinding();
}

// user is stored even when there is nothing to connect. The slot's text picks the signal: one that
// mentions CSimpleNotifier in its arguments gets the value and the notifier, one such as
// changed(int) gets the value alone.
void CSimpleNotifier_zel7a::attachReceiver(QObject* receiver, const char* slot, void* user) {
    m_user = user;
    if (!receiver || !slot)
        return;
    // A reused notifier is usually connected already: connect only once.
    if (std::strstr(slot, "CSimpleNotifier"))
        connectMembers(this, SIGNAL(valueChangedObj(int, CSimpleNotifier*)), receiver, slot,
                       Qt::UniqueConnection);
    else
        connectMembers(this, SIGNAL(valueChanged(int)), receiver, slot, Qt::UniqueConnection);
}

// A new notifier becomes the receiver's child and is deleted with it; without a receiver the
// caller owns it. With neither receiver nor parent it comes back without connection or address.
// The slot is connected before the bind, so a value announced during the bind already reaches it.
// A negative channel leaves the binding to a later call.
CSimpleNotifier_zel7a* CSimpleNotifier_zel7a::Create(IMemAPI& api, QObject* receiver,
                                                     const QString& namedAddress, int channel,
                                                     const char* slot, CSimpleNotifier_zel7a* reuse,
                                                     void* user) {
    CSimpleNotifier_zel7a* notifier = reuse ? reuse : new CSimpleNotifier_zel7a(receiver, nullptr);
    if (!receiver)
        receiver = notifier->parent();
    if (!receiver)
        return notifier;
    notifier->attachReceiver(receiver, slot, user);
    notifier->setNamedAddress(namedAddress);
    if (channel >= 0)
        api.MAPI_bindChildProxies(notifier, channel);
    return notifier;
}

// Unlike the overload taking a name, this one sets the address and binds even when there is no
// receiver to connect.
CSimpleNotifier_zel7a* CSimpleNotifier_zel7a::Create(IMemAPI& api, QObject* receiver,
                                                     const IMemAPI::TSingleAddress* address, int channel,
                                                     const char* slot, CSimpleNotifier_zel7a* reuse,
                                                     void* user) {
    CSimpleNotifier_zel7a* notifier = reuse ? reuse : new CSimpleNotifier_zel7a(receiver, nullptr);
    notifier->attachReceiver(receiver ? receiver : notifier->parent(), slot, user);
    if (address)
        notifier->setMemAPIaddress(address->element, address->parameter, address->channel);
    if (channel >= 0)
        api.MAPI_bindChildProxies(notifier, channel);
    return notifier;
}

void CSimpleNotifier_zel7a::connectMemAPI() {
    if (!memAPIReady() || !m_memAPI)
        return;
    // Silent while registering, so that a refresh arriving meanwhile does not write its value back
    // to memory.
    TMemSilentHelper_zel7a silent(m_silent, kProcessRefresh);
    m_memAPI->MAPI_registerObserver(this, memAPIKey(), nullptr);
}

// The class name in this and the next five methods is needed: without it each would call itself
// without end.
QString CSimpleNotifier_zel7a::namedAddress() const {
    return TMemProxy_zel7a::namedAddress();
}
void CSimpleNotifier_zel7a::setNamedAddress(const QString& text) {
    TMemProxy_zel7a::setNamedAddress(text);
}
bool CSimpleNotifier_zel7a::isUndoEnable() const {
    return TMemProxy_zel7a::isUndoEnable();
}
void CSimpleNotifier_zel7a::setUndoEnable(bool enable) {
    TMemProxy_zel7a::setUndoEnable(enable);
}
int CSimpleNotifier_zel7a::numDefaultKind() const {
    return TMemProxy_zel7a::numDefaultKind();
}
void CSimpleNotifier_zel7a::setNumDefaultKind(int kind) {
    TMemProxy_zel7a::setNumDefaultKind(kind);
}

void CSimpleNotifier_zel7a::process(const quint8* data, int op, quint32) {
    if (!memAPIReady() || !m_memAPI)
        return;
    if (!NS_Utilities::mainThreadRunning()) {
        MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    if (!inActiveMode())
        return;
    // Every operation starts from the value in memory; a paste or a reset may replace it below, a
    // refresh or a copy passes it on as it is.
    int value = m_memAPI->MAPI_getValue(element, parameter, channel, false, nullptr);
    auto* stream = reinterpret_cast<QDataStream*>(const_cast<quint8*>(data));
    switch (op) {
    case kProcessPaste:
        if (stream) {
            const TParamInfoReader_zel7a record(stream);
            // A record that is invalid or belongs to another parameter group leaves the current
            // value in place.
            if (record.valid() &&
                m_memAPI->MAPI_isSameParamGroup(element, parameter, record.parameter, nullptr))
                value = record.value;
        }
        break;
    case kProcessCopy:
        TParamInfoWriter_zel7a(*this, value, stream, -1);
        break;
    case kProcessReset:
        value = m_memAPI->MAPI_defaultValue(element, parameter, channel, 0, nullptr);
        break;
    default:
        break;
    }
    // Silent only for a refresh: a refresh never writes back, a reset or a
    // paste writes the new value and sends it.
    TMemSilentHelper_zel7a silent(m_silent, op);
    setValue(clipWithinRange(value));
}

// Remembers the state it reports, so each difference is answered with true once. While m_silent is
// set it returns before storing anything, and the difference stays for a later call to find.
bool CSimpleNotifier_zel7a::editStateChanged() {
    if (!inActiveMode() || !m_memAPI || !memAPIReady() || m_silent != 0)
        return false;
    bool shown = true;
    bool enabled = true;
    if (m_memAPI->MAPI_getIndParamEditState(element, parameter, channel, shown, enabled) != kMAPI_OK)
        return false;
    if (shown == m_shown && enabled == m_enabled)
        return false;
    m_shown = shown;
    m_enabled = enabled;
    return true;
}

void CSimpleNotifier_zel7a::setValue(int value) {
    if (!NS_Utilities::mainThreadRunning())
        return;
    // m_forceSet makes an equal value count as a change, with its write and its signals.
    if (value != m_value || m_forceSet) {
        // Stored before the write: if setting 6 over 5 brings a refresh back here, it finds 6
        // already held and does not announce it twice, unless m_forceSet is on.
        m_value = value;
        if (inActiveMode() && m_memAPI && memAPIReady() && m_silent == 0)
            m_memAPI->MAPI_setValue(element, parameter, channel, value, m_memAPI->MAPI_dirtyMaskAll(nullptr),
                                    true);
        triggerValueChanged();
        return;
    }
    // An equal value is still announced when the edit state has changed, because receivers learn
    // of that through the same signals.
    if (editStateChanged() || m_alwaysUpdate)
        triggerValueChanged();
}

int CSimpleNotifier_zel7a::getValue() const {
    // The stored value stays the one last announced: a read between a
    // change in memory and its refresh must not swallow the refresh.
    if (inActiveMode() && m_memAPI && memAPIReady())
        return m_memAPI->MAPI_getValue(element, parameter, channel, false, nullptr);
    return m_value;
}

void CSimpleNotifier_zel7a::triggerValueChanged() {
    emit valueChanged(m_value);
    emit valueChangedObj(m_value, this);
}

// Passes everything through; CValueRangeProxy_zel7a narrows it. process applies it, whereas a
// value handed straight to setValue does not come through here.
int CSimpleNotifier_zel7a::clipWithinRange(int value) const {
    return value;
}
bool CSimpleNotifier_zel7a::inActiveMode() const {
    return true;
}

CSimpleNotifierRange_zel7a::CSimpleNotifierRange_zel7a(QObject* parent, const char* name, int channelCount)
    : CSimpleNotifier_zel7a(parent, name), m_channelCount(channelCount) {}

// Released here and not left to the base destructor, where virtual calls no longer reach this
// class's overrides.
CSimpleNotifierRange_zel7a::~CSimpleNotifierRange_zel7a() {
    releaseBinding();
}

template <typename Apply> void CSimpleNotifierRange_zel7a::forEachKey(const Apply& apply) {
    TMemSilentHelper_zel7a silent(m_silent, kProcessRefresh);
    // Runs from the last channel down to the first: channel 2 with a count of 3 gives 4, 3, 2. A
    // count of 0 gives none.
    for (int c = channel + m_channelCount - 1; c >= channel; --c)
        apply(observerKey(element, parameter, c));
}

void CSimpleNotifierRange_zel7a::connectMemAPI() {
    if (!memAPIReady() || !m_memAPI)
        return;
    forEachKey([this](quint32 key) { m_memAPI->MAPI_registerObserver(this, key, nullptr); });
}

void CSimpleNotifierRange_zel7a::disconnectMemAPI() {
    // The keys are computed from the present address, so this has to run before the address
    // changes, or other keys than the registered ones would be released. m_bound keeps a second
    // call from unregistering again.
    if (memAPIReady() && m_memAPI && m_bound)
        forEachKey([this](quint32 key) { m_memAPI->MAPI_unregisterObserver(this, key); });
    m_bound = false;
}

CProxyNotifier::CProxyNotifier(QObject* parent, const char* name, int channelCount)
    : CSimpleNotifierRange_zel7a(parent, name, channelCount) {}

CProxyNotifier::~CProxyNotifier() {
    releaseBinding();
}

CValueRangeProxy_zel7a::CValueRangeProxy_zel7a(QObject* parent, const char* name)
    : CSimpleNotifier_zel7a(parent, name) {}

CValueRangeProxy_zel7a::~CValueRangeProxy_zel7a() {
    releaseBinding();
}

void CValueRangeProxy_zel7a::connectMemAPI() {
    CSimpleNotifier_zel7a::connectMemAPI();
    // Limits given through setRange outlast every bind; otherwise they are read from channel 0,
    // whichever channel is bound.
    if (!memAPIReady() || !m_memAPI || m_rangeSet)
        return;
    m_minimum = m_memAPI->MAPI_minValue(element, parameter, 0, nullptr);
    m_maximum = m_memAPI->MAPI_maxValue(element, parameter, 0, nullptr);
}

int CValueRangeProxy_zel7a::clipWithinRange(int value) const {
    // With limits 0 and 10, 12 becomes 10 and -3 becomes 0. The maximum is applied last, so it
    // wins if the limits cross.
    return qMin(qMax(value, m_minimum), m_maximum);
}

bool CValueRangeProxy_zel7a::inActiveMode() const {
    return m_active;
}

// Steps from getValue, which for an active, bound proxy is the value in memory and not the one
// last announced. At the maximum it wraps when m_loop is set, so 9 in 0 to 9 goes to 0; otherwise
// nothing is set or announced.
void CValueRangeProxy_zel7a::incValue() {
    const int value = getValue();
    if (value < m_maximum)
        setValue(value + 1);
    else if (m_loop)
        setValue(m_minimum);
}

// Mirrors incValue: at the minimum it wraps to the maximum or does nothing.
void CValueRangeProxy_zel7a::decValue() {
    const int value = getValue();
    if (value > m_minimum)
        setValue(value - 1);
    else if (m_loop)
        setValue(m_maximum);
}

// end is exclusive: setRange(0, 128) allows 0 to 127. The value held is not clipped now; the new
// limits count from the next process or step.
void CValueRangeProxy_zel7a::setRange(int minimum, int end) {
    m_minimum = minimum;
    m_maximum = end - 1;
    m_rangeSet = true;
}

/*
 * Shared helpers that let graph widgets copy, paste, reset and observe lists of parameters through
 * the memory API, set their background picture, resolve an address by name and request meter data.
 * The parameter helpers keep no state. TMeterRequest remembers the one request it has open, so
 * that it can withdraw exactly that before making another.
 */
#include "widgets/graphs/GraphsCommon.h"

#include "memapi/MemAPITypes.h"
#include "memapi/TParamInfo.h"
#include "platform/utilities/BackgroundPixmap.h"
#include "widgets/controls/ControlsCommon.h"

#include <QDataStream>
#include <QMetaObject>

namespace NSGraphs {

// The caller must know that the bytes really are a QDataStream object, as nothing is checked. Null
// stays null, which pasteRecords and copyRecords test for.
QDataStream* streamOf(const quint8* data) {
    return reinterpret_cast<QDataStream*>(const_cast<quint8*>(data));
}

// Expects one record per target in the same order, as copyRecords writes them. The record's own
// channel is not compared, so values can be pasted into another channel.
bool pasteRecords(IMemAPI& api, QDataStream* stream, short channel, const QList<TGraphParam>& targets) {
    if (!stream)
        return false;
    QList<int> values;
    values.reserve(targets.size());
    for (const TGraphParam& target : targets) {
        TParamInfoReader_zel7a record(stream);
        if (!record.valid() || record.element != target.element ||
            !api.MAPI_isSameParamGroup(target.element, target.parameter, record.parameter, nullptr))
            return false;
        values.append(record.value);
    }
    // Writing starts only after all records have passed, so a mismatch changes no parameter,
    // though the stream has already moved on.
    const unsigned mask = api.MAPI_dirtyMaskAll(nullptr);
    for (qsizetype i = 0; i < targets.size(); ++i)
        api.MAPI_setValue(targets[i].element, targets[i].parameter, channel, values[i], mask, 1);
    return true;
}

void copyRecords(IMemAPI& api, QDataStream* stream, short channel, const QList<TGraphParam>& targets) {
    if (!stream)
        return;
    for (const TGraphParam& target : targets) {
        TParamInfo info;
        info.element = target.element;
        info.parameter = target.parameter;
        info.channel = channel;
        info.value = api.MAPI_getValue(target.element, target.parameter, channel, false, nullptr);
        TParamInfoWriter_zel7a(info, stream);
    }
}

void resetParams(IMemAPI& api, short channel, const QList<TGraphParam>& targets) {
    const unsigned mask = api.MAPI_dirtyMaskAll(nullptr);
    for (const TGraphParam& target : targets)
        api.MAPI_setValue(target.element, target.parameter, channel,
                          api.MAPI_defaultValue(target.element, target.parameter, channel, 0, nullptr), mask,
                          1);
}

void observeParams(IMemAPI& api, TMemProxyBasic_zel7a* proxy, short element, short channel,
                   const QList<short>& parameters, bool on) {
    for (short p : parameters) {
        // Unregistering rebuilds the key, so element, channel and parameters must match those used
        // to register.
        const quint32 key = observerKey(element, p, channel);
        if (on)
            api.MAPI_registerObserver(proxy, key, nullptr);
        else
            api.MAPI_unregisterObserver(proxy, key);
    }
}

void installErasePicture(QWidget* widget, const QPixmap* given, const std::function<void(QPainter&)>& paint) {
    if (given)
        NS_Utilities::setBackgroundPixmap(widget, *given);
    else
        NS_Utilities::setBackgroundPixmap(widget, NSControls::renderWidgetPixmap(widget, paint));
}

IMemAPI::TSingleBaseAddress addressOf(IMemAPI& api, const char* name) {
    IMemAPI::TAddressTableRow table[2] = {{name, -1, -1}, {nullptr, -1, -1}};
    IMemAPI::TSingleBaseAddress address;
    // If the name does not resolve, the address is returned as constructed.
    if (api.MAPI_resolveAddressTable(table) == kMAPI_OK && table[0].element > 0 && table[0].parameter >= 0) {
        address.element = table[0].element;
        address.parameter = table[0].parameter;
    }
    return address;
}

// The address is copied now and applied later from the owner's event loop, so later changes to the
// proxy do not affect this call. Qt drops the call if the owner is destroyed first; this object
// and the proxy must live as long as the owner.
void TMeterRequest::post(QObject* owner, TMemProxy_zel7a& proxy, bool on) {
    const MemAPIRef api(proxy.m_memAPI);
    const short e = proxy.element, p = proxy.parameter, c = proxy.channel;
    TMemProxyBasic_zel7a* basic = &proxy;
    QMetaObject::invokeMethod(
        owner, [this, basic, api, e, p, c, on] { apply(*basic, api, e, p, c, on); }, Qt::QueuedConnection);
}

void TMeterRequest::apply(TMemProxyBasic_zel7a& proxy, const MemAPIRef& api, short e, short p, short c,
                          bool on) {
    const bool same =
        m_requested && m_api.raw() == api.raw() && m_element == e && m_parameter == p && m_channel == c;
    if (on && same)
        return;
    // The old request is withdrawn with its stored API and address, because the new ones may
    // differ.
    if (m_requested) {
        if (IMemAPI* old = m_api.get())
            old->MAPI_reqMeterData(false, &proxy, m_element, m_parameter, m_channel);
        m_requested = false;
    }
    if (!on)
        return;
    // Without an API nothing is marked as requested, so a later call tries again.
    if (IMemAPI* now = api.get()) {
        now->MAPI_reqMeterData(true, &proxy, e, p, c);
        m_api = api;
        m_element = e;
        m_parameter = p;
        m_channel = c;
        m_requested = true;
    }
}

// Withdraws at once instead of through the event queue. Clearing the flag makes a second call do
// nothing.
void TMeterRequest::stopNow(TMemProxyBasic_zel7a& proxy) {
    if (m_requested)
        if (IMemAPI* api = m_api.get())
            api->MAPI_reqMeterData(false, &proxy, m_element, m_parameter, m_channel);
    m_requested = false;
}

} // namespace NSGraphs

// The memory API's meter services: the meter distributor is made by the
// first request and kept for the memory API's life.

#include "console/link/MeterCodec.h"
#include "console/link/MeterObserver.h"
#include "console/link/OrlanIMemAPI.h"
#include "console/link/OrlanIMemAPIQObject.h"
#include "memapi/host/IPrefsQuery.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>
#include <utility>

long OrlanIMemAPI::MAPI_reqMeterData(bool on, TMemProxyBasic_zel7a* proxy, short module, short point,
                                     short channel) {
    TMeterObserverProxy* meters = nullptr;
    {
        QMutexLocker lock(m_mutex);
        // Nothing was started, so there is nothing to stop: an end of
        // watching (a meter widget that outlives the meters, say) makes no
        // distributor that nobody would free; nor does any request once the
        // memory API closes down (its distributor is gone by then).
        if (!m_meterProxy && (!on || m_closingDown))
            return on ? kMAPI_Failed : kMAPI_OK;
        if (!m_meterProxy) {
            // Meters are requested unless the host's preference says no.
            const QVariant active = m_prefs ? m_prefs->value(kPrefMeterRequests) : QVariant();
            m_meterProxy = new TMeterObserverProxy(this, !active.isValid() || active.toInt() != 0);
            if (QThread* gui = QCoreApplication::instance()->thread(); m_meterProxy->thread() != gui)
                m_meterProxy->moveToThread(gui);
            if (m_companion)
                QObject::connect(m_companion, &OrlanIMemAPIQObject::onlineChanged, m_meterProxy,
                                 &TMeterObserverProxy::handleResetMeter);
        }
        meters = m_meterProxy;
    }
    // Without the memory mutex: the first request goes to the console.
    return meters->request(on, proxy, module, point, channel);
}

const unsigned short* OrlanIMemAPI::MAPI_meterTable(int kind, int& size, long* status) {
    int first = 0, count = 0;
    size = 0;
    if (!meterScale(kind, &first, &count) || first < 1 || count < 1) {
        if (status)
            *status = kMAPI_Failed;
        return nullptr;
    }
    size = count - 1;
    if (status)
        *status = kMAPI_OK;
    return meterScaleCodes() + (first - 1);
}

long OrlanIMemAPI::MAPI_setMetersActive(bool on) {
    TMeterObserverProxy* meters = meterProxy();
    if (!meters)
        return kMAPI_Failed;
    meters->setActive(on);
    return kMAPI_OK;
}

TMeterObserverProxy* OrlanIMemAPI::meterProxy() const {
    QMutexLocker lock(m_mutex);
    return m_meterProxy;
}

void OrlanIMemAPI::deleteMeterProxy() {
    TMeterObserverProxy* meters = nullptr;
    {
        // Out of the dispatch's reach before it goes.
        QMutexLocker lock(m_mutex);
        meters = std::exchange(m_meterProxy, nullptr);
        if (meters)
            MAPI_unregisterObserver(nullptr, kMeterObserverKey);
    }
    // Stops the console's meters: sent without the memory mutex.
    delete meters;
}

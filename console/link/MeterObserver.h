// Meters: the widgets never talk to the console. Each asks the memory API for
// one meter address (IMemAPI::MAPI_reqMeterData) and is then fed by a meter
// element through the binding signal. Behind that sits one
// TMeterObserverProxy per memory API: it keeps an element per metered value
// (1,840 slots), asks the console for all meters while any is watched and
// renews that request on a timer, takes the console's meter messages (the
// observer of kMeterObserverKey), and has every element hand its value to
// its widgets on the display timer.
//
// Between two display updates an element keeps the largest value it was
// given (the smallest for a gain-reduction meter), so a burst of messages
// costs one comparison per value.
//
// Threads: the proxy and its elements live on the GUI thread; timers,
// display updates and signals run there. Meter messages arrive on the
// thread of the incoming dispatch, which holds the memory mutex; elements
// take values under the memory mutex and the GUI thread empties them under
// it too. Messages to the console are sent without holding the memory mutex.
#pragma once

#include "console/link/MeterCodec.h"
#include "memapi/TObserverProxy_zel7a.h"

#include <QMap>
#include <array>

class CSimpleNotifier_zel7a;
class OrlanIMemAPI;
class QTimer;
class TMemProxyBasic_zel7a;

class CMeterObserverElement : public TObserverProxy_zel7a {
    Q_OBJECT
public:
    CMeterObserverElement(OrlanIMemAPI* api, bool gainReduction, int peakHold, int meterPoint);

    // One value of the console, under the memory mutex.
    void take(quint8 high, quint8 low);
    // Has the next update hand out the value, changed or not.
    void markChanged();
    bool gainReduction() const { return m_gainReduction; }

public slots:
    void peakHoldChange(int on);
    void positionChange(int meterPoint);
    void resetMeter();
    // Hands value and hold (4 bytes: value high, low, hold high, low) to the
    // widgets when anything changed since the last update.
    void updateMeter();

private:
    void setRest();

    quint8 m_value[2] = {0, 0};
    quint8 m_hold[2] = {0, 0};
    int m_peakHold;
    int m_meterPoint;
    bool m_gainReduction;
    bool m_changed = false;
    bool m_hasData = false;
    OrlanIMemAPI* m_api;
    // What the last update handed out; the widgets read it during the signal.
    quint8 m_delivered[4] = {0, 0, 0, 0};
};

class TMeterObserverProxy : public TObserverProxy_zel7a {
    Q_OBJECT
public:
    // active: whether meters are requested from the console at all.
    TMeterObserverProxy(OrlanIMemAPI* api, bool active);
    // Stops the console's meters (when active) and deletes the elements.
    ~TMeterObserverProxy() override;

    // Starts (on) or ends (off) the feeding of requester from meter
    // (module, point, channel): 0, or 0x80000008 for an address without a
    // meter or a requester that is no QObject. A requester fed twice from
    // one meter counts once; ending what was never started changes nothing.
    // Call it without holding the memory mutex.
    long request(bool on, TMemProxyBasic_zel7a* requester, int module, int point, int channel);

    void setActive(bool on);
    bool active() const;
    // The synchronisation stops the console's meters while it runs.
    void suspendRequests();
    void resumeRequests();

    // A meter message from the console (body from its kind byte 0x21, with
    // its length). The dispatch calls it under the memory mutex. Ignored
    // while inactive, suspended or while no meter is watched.
    void takeMeterData(ByteView body);
    // Meter data comes with its length through takeMeterData only.
    void activate(const quint8* data) override;

    // Meters watched (requester and meter pairs).
    int requestCount() const;
    CMeterObserverElement* element(int slot) const;

signals:
    void peakHoldChanged(int on);
    void inpPointChanged(int point);
    void outPointChanged(int point);
    void cuePointChanged(int point);
    void meterReset();
    void meterUpdate();

public slots:
    void postMeterRequest();
    void handlePeakHoldChanged(int on);
    void handleMeterPointChanged(int point);
    void handleResetMeter(bool online);
    void changeMeterPoint();
    void updateMeter();
    void postMeterStopRequest();

private:
    CMeterObserverElement* makeElement(int kind, int point);
    void sendToConsole(bool request);
    void startRequestTimer();
    int notifierValue(CSimpleNotifier_zel7a* notifier) const;

    OrlanIMemAPI* m_api;
    CSimpleNotifier_zel7a* m_peakHoldNotifier = nullptr;
    CSimpleNotifier_zel7a* m_inpPointNotifier = nullptr;
    CSimpleNotifier_zel7a* m_outPointNotifier = nullptr;
    // No cue meter point is followed.
    CSimpleNotifier_zel7a* m_cuePointNotifier = nullptr;
    int m_suspendCount = 0;
    bool m_online = true;
    std::array<CMeterObserverElement*, kMeterSlotCount> m_elements{};
    // Watchers by request key (kind, point, first channel and size of the
    // meter's block); bookkeeping only.
    QMap<quint32, int> m_requestCounts;
    int m_requests = 0;
    bool m_active;
    QTimer* m_requestTimer = nullptr;
    QTimer* m_updateTimer = nullptr;
    QTimer* m_pointTimer = nullptr;
    bool m_updatePending = false;
    MeterData m_data;
};

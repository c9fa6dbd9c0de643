/*
 * Feeds meter widgets from the console's meter messages at the pace of a display timer. A call to
 * request ties a widget to the element of one slot, and the first watcher starts both the console
 * request, which renews itself, and the display updates. Incoming messages are decoded into a
 * shared buffer and merged into the elements that exist; each update then hands out what changed
 * and puts the elements back to rest. The memory mutex guards values and counters, and is released
 * before anything is sent to the console or signalled to widgets. Requests go out only while the
 * proxy is active, not suspended and has a watcher.
 */
#include "console/link/MeterObserver.h"

#include "console/link/ConsoleRequests.h"
#include "console/link/OrlanIMemAPI.h"
#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/TMemProxy_zel7a.h"
#include "platform/hostserver/CAppServer_zel7a.h"
#include "platform/utilities/NS_Utilities.h"

#include <QTimer>
#include <functional>

namespace {

enum MeterKind {
    kInput = 0,
    kMix = 1,
    kMatrix = 2,
    kStereo = 3,
    kMonitor = 5,
    kEffectKind = 13,
};

// The value a meter falls back to after each display update.
constexpr quint8 kRestGainReduction[2] = {63, 127};
constexpr quint8 kRestLevel[2] = {0, 0};

// Input, mix, matrix and stereo meters follow a meter point of the console;
// the rest are fixed.
enum class FollowedPoint { None, Input, Output };

FollowedPoint followedPoint(int kind) {
    switch (kind) {
    case kInput:
        return FollowedPoint::Input;
    case kMix:
    case kMatrix:
    case kStereo:
    case kMonitor:
        return FollowedPoint::Output;
    default:
        return FollowedPoint::None;
    }
}

bool isGainReduction(int kind, int point) {
    switch (kind) {
    case kInput:
        return point == 10 || point == 14; // kMeterInCompGR, kMeterInGateGR
    case kMix:
    case kMatrix:
    case kStereo:
        return point == 10; // kMeterOutCompGR
    case kEffectKind:
        return point >= 4 && point <= 11; // kMeterGR1 to kMeterGR8
    default:
        return false;
    }
}

// Channels of the block a meter travels in, by kind.
constexpr int kRequestBlockSize[kMeterKindCount] = {24, 24, 8, 4, 2, 3, 2, 3, 3, 1, 1, 20, 31, 8, 1};
constexpr int kInputBlock = 24;

quint32 requestKey(int kind, int point, int channel) {
    // Input channels share a key by blocks of 24: channel 30 of point 7 falls in the block from 24
    // and gives 0x00071818. Other kinds have one block, so their key does not depend on the
    // channel.
    const int first = kind == kInput ? channel / kInputBlock * kInputBlock : 0;
    return quint32(kind) << 24 | quint32(point) << 16 | quint32(first) << 8 |
           quint32(kRequestBlockSize[kind]);
}

// Both bytes carry seven bits, high byte first, so pairs have to be joined before they are
// compared.
int pairValue(const quint8 pair[2]) {
    return pair[0] << 7 | pair[1];
}

// The memory mutex for the life of the guard.
class MemoryLock {
public:
    // The guard is nested on one thread: request holds it while it calls markChanged, which takes
    // it again, and takeMeterData takes it although its caller has it. MAPI_lock therefore has to
    // allow repeated locking by its owner.
    explicit MemoryLock(IMemAPI& api) : m_api(api) { m_api.MAPI_lock(true); }
    ~MemoryLock() { m_api.MAPI_lock(false); }
    MemoryLock(const MemoryLock&) = delete;
    MemoryLock& operator=(const MemoryLock&) = delete;

private:
    IMemAPI& m_api;
};

// Runs work on the GUI thread: at once there, else posted to receiver (and
// dropped when receiver is gone by then).
void onGuiThread(QObject* receiver, std::function<void()> work) {
    if (NS_Utilities::mainThreadRunning())
        work();
    else
        TMarshallEvent_zel7a::postTo(receiver, [work = std::move(work)](QObject*) { work(); });
}

} // namespace

// ---- CMeterObserverElement

CMeterObserverElement::CMeterObserverElement(OrlanIMemAPI* api, bool gainReduction, int peakHold,
                                             int meterPoint)
    : m_peakHold(peakHold), m_meterPoint(meterPoint), m_gainReduction(gainReduction), m_api(api) {
    // Needed because the members start at zero, which is the rest value of level meters only.
    setRest();
}

void CMeterObserverElement::setRest() {
    const quint8* rest = m_gainReduction ? kRestGainReduction : kRestLevel;
    m_value[0] = rest[0];
    m_value[1] = rest[1];
}

void CMeterObserverElement::take(quint8 high, quint8 low) {
    const quint8 pair[2] = {high, low};
    const int value = pairValue(pair);
    const int current = pairValue(m_value);
    // The first value after an update is taken whatever it is; later ones only when more extreme.
    // Levels 300, 500, 400 leave 500, and the same values on a gain-reduction meter leave 300.
    const bool takes = !m_hasData || (m_gainReduction ? value < current : value > current);
    if (takes) {
        m_value[0] = high;
        m_value[1] = low;
        m_changed = true;
    }
    // The hold is compared with the incoming value and survives display updates. It only rises,
    // until peakHoldChange(0) or resetMeter clears it.
    if (!m_gainReduction && m_peakHold && value > pairValue(m_hold)) {
        m_hold[0] = high;
        m_hold[1] = low;
        m_changed = true;
    }
    m_hasData = true;
}

// Lets a widget that joins an existing element get a value at the next update instead of waiting
// for a message. If none has come since the last update, that value is the rest value.
void CMeterObserverElement::markChanged() {
    MemoryLock lock(*m_api);
    m_changed = true;
}

void CMeterObserverElement::peakHoldChange(int on) {
    MemoryLock lock(*m_api);
    m_peakHold = on;
    // A hold that goes shows at the next update; nothing else changes.
    if (!on && (m_hold[0] || m_hold[1])) {
        m_hold[0] = m_hold[1] = 0;
        m_changed = true;
    }
}

// The meter point is kept only to notice a change; it does not choose the slot. On a change, value
// and hold are dropped because they were measured at the old point.
void CMeterObserverElement::positionChange(int meterPoint) {
    if (meterPoint == m_meterPoint)
        return;
    m_meterPoint = meterPoint;
    resetMeter();
}

void CMeterObserverElement::resetMeter() {
    MemoryLock lock(*m_api);
    setRest();
    m_hold[0] = m_hold[1] = 0;
    m_changed = true;
}

void CMeterObserverElement::updateMeter() {
    {
        // Copying and emptying happen under one lock, so a value that arrives meanwhile counts
        // either for this update or for the next and is not lost.
        MemoryLock lock(*m_api);
        if (!m_changed)
            return;
        m_delivered[0] = m_value[0];
        m_delivered[1] = m_value[1];
        m_delivered[2] = m_hold[0];
        m_delivered[3] = m_hold[1];
        // Back to rest without setting m_changed: when no message comes before the next update,
        // nothing is handed out and the widgets keep what they last received.
        setRest();
        m_changed = false;
        m_hasData = false;
    }
    // Signalled after the lock is released and from a buffer that take does not touch, so widgets
    // see a steady value while messages keep arriving.
    trigger(m_delivered, 0, 0);
}

// ---- TMeterObserverProxy

TMeterObserverProxy::TMeterObserverProxy(OrlanIMemAPI* api, bool active) : m_api(api), m_active(active) {
    // The slots are named as text through SLOT and are looked up at run time, so renaming a
    // handler without its text here still compiles but leaves it unconnected. Both meter point
    // settings share one handler.
    m_peakHoldNotifier =
        CSimpleNotifier_zel7a::Create(*m_api, this, QStringLiteral("00kSetupMeterSetup/kMeterSetupPeakHold"),
                                      0, SLOT(handlePeakHoldChanged(int)));
    m_inpPointNotifier =
        CSimpleNotifier_zel7a::Create(*m_api, this, QStringLiteral("00kSetupMeterSetup/kMeterSetupInpPoint"),
                                      0, SLOT(handleMeterPointChanged(int)));
    m_outPointNotifier =
        CSimpleNotifier_zel7a::Create(*m_api, this, QStringLiteral("00kSetupMeterSetup/kMeterSetupOutPoint"),
                                      0, SLOT(handleMeterPointChanged(int)));
}

TMeterObserverProxy::~TMeterObserverProxy() {
    // Comes before the deletion: besides sending the stop, it raises the suspend count, which
    // makes takeMeterData and postMeterRequest return early.
    suspendRequests();
    for (CMeterObserverElement*& element : m_elements) {
        delete element;
        element = nullptr;
    }
}

int TMeterObserverProxy::notifierValue(CSimpleNotifier_zel7a* notifier) const {
    return notifier ? notifier->getValue() : 0;
}

// Called by request under the memory mutex. The element starts from the current settings because
// the signals connected here report later changes only. It has no parent, so it can be moved to
// another thread, and the proxy's destructor deletes it.
CMeterObserverElement* TMeterObserverProxy::makeElement(int kind, int point) {
    const FollowedPoint follows = followedPoint(kind);
    int meterPoint = 0;
    if (follows == FollowedPoint::Input)
        meterPoint = notifierValue(m_inpPointNotifier);
    else if (follows == FollowedPoint::Output)
        meterPoint = notifierValue(m_outPointNotifier);
    auto* element = new CMeterObserverElement(m_api, isGainReduction(kind, point),
                                              notifierValue(m_peakHoldNotifier), meterPoint);
    if (element->thread() != thread())
        element->moveToThread(thread());
    connect(this, &TMeterObserverProxy::meterUpdate, element, &CMeterObserverElement::updateMeter);
    connect(this, &TMeterObserverProxy::meterReset, element, &CMeterObserverElement::resetMeter);
    connect(this, &TMeterObserverProxy::peakHoldChanged, element, &CMeterObserverElement::peakHoldChange);
    if (follows == FollowedPoint::Input)
        connect(this, &TMeterObserverProxy::inpPointChanged, element, &CMeterObserverElement::positionChange);
    else if (follows == FollowedPoint::Output)
        connect(this, &TMeterObserverProxy::outPointChanged, element, &CMeterObserverElement::positionChange);
    return element;
}

long TMeterObserverProxy::request(bool on, TMemProxyBasic_zel7a* requester, int module, int point,
                                  int channel) {
    const int kind = module - kFirstMeterModule;
    const int slot = meterSlot(kind, point, channel);
    QObject* receiver = requester ? requester->asQObject() : nullptr;
    if (slot < 0 || !receiver)
        return kMAPI_Failed;
    bool first = false;
    bool last = false;
    {
        MemoryLock lock(*m_api);
        CMeterObserverElement*& element = m_elements[std::size_t(slot)];
        if (!element)
            element = makeElement(kind, point);
        else
            element->markChanged();
        // Whether this requester was fed already: then it counts once.
        const bool fed = element->disconnectProcess(receiver);
        const quint32 key = requestKey(kind, point, channel);
        if (on) {
            if (!fed) {
                ++m_requestCounts[key];
                // Only the step from 0 to 1 sets `first`, and only the step from 1 to 0 sets
                // `last`. With two watched meters, ending one changes the counts and nothing else.
                first = m_requests++ == 0;
            }
            element->connectProcess(receiver);
        } else if (fed) {
            if (--m_requestCounts[key] <= 0)
                m_requestCounts.remove(key);
            last = --m_requests == 0;
        }
        if (first)
            m_api->MAPI_registerObserver(nullptr, kMeterObserverKey, this);
        if (last)
            m_api->MAPI_unregisterObserver(nullptr, kMeterObserverKey);
    }
    // Outside the lock, since both calls send or signal. updateMeter has to be called here because
    // the display timer stops restarting once no meter is watched.
    if (first) {
        postMeterRequest();
        updateMeter();
    }
    if (last)
        postMeterStopRequest();
    return kMAPI_OK;
}

int TMeterObserverProxy::requestCount() const {
    MemoryLock lock(*m_api);
    return m_requests;
}

// Null for a slot that nobody has requested yet. An element stays after its last watcher leaves
// and is used again by the next; the proxy keeps ownership.
CMeterObserverElement* TMeterObserverProxy::element(int slot) const {
    if (slot < 0 || slot >= kMeterSlotCount)
        return nullptr;
    MemoryLock lock(*m_api);
    return m_elements[std::size_t(slot)];
}

bool TMeterObserverProxy::active() const {
    MemoryLock lock(*m_api);
    return m_active;
}

// Checks no state itself: callers decide under the mutex whether to send, release it, and then
// call this.
void TMeterObserverProxy::sendToConsole(bool request) {
    const quint8 device = m_api->deviceNumber();
    sendConsoleMessage(*m_api, request ? buildMeterRequest(device) : buildMeterStop(device));
}

void TMeterObserverProxy::startRequestTimer() {
    onGuiThread(this, [this] {
        // Created on first use inside the GUI thread, because a QTimer can only be started from
        // the thread it lives in.
        if (!m_requestTimer) {
            m_requestTimer = new QTimer(this);
            m_requestTimer->setSingleShot(true);
            connect(m_requestTimer, &QTimer::timeout, this, &TMeterObserverProxy::postMeterRequest);
        }
        // A running timer is left alone, so extra requests in between do not push the renewal
        // back.
        if (!m_requestTimer->isActive())
            m_requestTimer->start(m_api->timing().meterRequestMs);
    });
}

void TMeterObserverProxy::postMeterRequest() {
    {
        MemoryLock lock(*m_api);
        // Returning here also ends the renewal, since the timer is not started again. That is why
        // setActive, resumeRequests and the first request each call this method to get it going.
        if (!m_active || m_suspendCount > 0 || m_requests == 0)
            return;
    }
    // Offline the send is refused; the timer tries again.
    sendToConsole(true);
    startRequestTimer();
}

void TMeterObserverProxy::postMeterStopRequest() {
    {
        MemoryLock lock(*m_api);
        // While suspended the console has already been told to stop, so no second stop is sent.
        if (!m_active || m_suspendCount > 0)
            return;
    }
    sendToConsole(false);
}

void TMeterObserverProxy::setActive(bool on) {
    bool request = false;
    {
        MemoryLock lock(*m_api);
        if (m_active == on)
            return;
        m_active = on;
        request = on && m_suspendCount == 0;
    }
    if (on) {
        if (request)
            postMeterRequest();
        return;
    }
    // Switching off sends the stop even during a suspension, then resets the elements on the GUI
    // thread so that the widgets do not stay at their last levels.
    sendToConsole(false);
    onGuiThread(this, [this] { emit meterReset(); });
}

void TMeterObserverProxy::suspendRequests() {
    bool stop = false;
    {
        MemoryLock lock(*m_api);
        // Suspensions nest: two calls send one stop, and only the second resume asks for meters
        // again.
        stop = m_active && m_suspendCount == 0;
        ++m_suspendCount;
    }
    if (stop)
        sendToConsole(false);
}

void TMeterObserverProxy::resumeRequests() {
    bool request = false;
    {
        MemoryLock lock(*m_api);
        // A resume without a matching suspend leaves the count at 0, so it cannot cancel a later
        // suspension; when active it merely repeats the request.
        if (m_suspendCount > 0)
            --m_suspendCount;
        request = m_active && m_suspendCount == 0;
    }
    if (request)
        postMeterRequest();
}

void TMeterObserverProxy::takeMeterData(ByteView body) {
    MemoryLock lock(*m_api);
    if (!m_active || m_suspendCount > 0 || m_requests == 0)
        return;
    // m_data is one buffer reused for each message, which is why decoding and the loop below both
    // have to stay under the mutex.
    if (decodeMeterData(body, m_data) != SysexError::None)
        return;
    for (int i = 0; i < m_data.count; ++i) {
        const MeterValue& v = m_data.values[std::size_t(i)];
        // The all-meters message fills far more slots than are usually watched; those never
        // requested have no element and are skipped.
        if (CMeterObserverElement* element = m_elements[v.slot])
            element->take(v.high, v.low);
    }
}

void TMeterObserverProxy::activate(const quint8*) {}

void TMeterObserverProxy::handlePeakHoldChanged(int on) {
    onGuiThread(this, [this, on] { emit peakHoldChanged(on); });
}

void TMeterObserverProxy::handleMeterPointChanged(int) {
    // Both meter points are read when the delay is over, so a change of
    // both comes out as one.
    onGuiThread(this, [this] {
        if (!m_pointTimer) {
            m_pointTimer = new QTimer(this);
            m_pointTimer->setSingleShot(true);
            connect(m_pointTimer, &QTimer::timeout, this, &TMeterObserverProxy::changeMeterPoint);
        }
        // Starting a running timer begins the delay again, so a series of quick changes is
        // reported once, after the last of them.
        m_pointTimer->start(m_api->timing().meterPointDelayMs);
    });
}

void TMeterObserverProxy::changeMeterPoint() {
    // Both points are sent even if only one changed; positionChange ignores a point equal to the
    // one it has, so unaffected meters are not reset.
    emit inpPointChanged(notifierValue(m_inpPointNotifier));
    emit outPointChanged(notifierValue(m_outPointNotifier));
}

void TMeterObserverProxy::handleResetMeter(bool online) {
    // Resets on each real change, in either direction. m_online starts as true, so a first report
    // of "online" does nothing.
    if (online == m_online)
        return;
    m_online = online;
    emit meterReset();
}

void TMeterObserverProxy::updateMeter() {
    if (!NS_Utilities::mainThreadRunning()) {
        bool post = false;
        {
            MemoryLock lock(*m_api);
            // However many calls come from other threads, only one event waits at a time: the
            // first sets the flag and posts, the others find it set and leave.
            post = !std::exchange(m_updatePending, true);
        }
        if (post)
            TMarshallEvent_zel7a::postTo(
                this, [](QObject* self) { static_cast<TMeterObserverProxy*>(self)->updateMeter(); });
        return;
    }
    {
        MemoryLock lock(*m_api);
        // Cleared before the signal, so that a call made from another thread during the update
        // posts a new one instead of being swallowed.
        m_updatePending = false;
    }
    // Emitted before the watcher check, so one last update still goes out after the last watcher
    // has left. After that the timer is not started again.
    emit meterUpdate();
    if (requestCount() == 0)
        return;
    if (!m_updateTimer) {
        m_updateTimer = new QTimer(this);
        m_updateTimer->setSingleShot(true);
        connect(m_updateTimer, &QTimer::timeout, this, &TMeterObserverProxy::updateMeter);
    }
    m_updateTimer->start(m_api->timing().meterUpdateMs);
}

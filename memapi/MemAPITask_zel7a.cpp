#include "memapi/MemAPITask_zel7a.h"

#include "memapi/IMemAPI.h"
#include "memapi/MemAPITypes.h"
#include "memapi/StdIMemAPI_zel7a.h"
#include "memapi/TObserverProxy_zel7a.h"
#include "platform/utilities/NS_Utilities.h"

#include <QMutexLocker>
#include <atomic>

namespace {

// The parameter number that sends every parameter of a channel at once.
constexpr short kAllParameters = 127;

long readCounter(long* counter) {
    return InterlockedExchangeAdd(counter, 0);
}

// Takes back what was counted so far, in one step: a subtraction of a value read before could
// race a request and leave the counter below zero.
void drainCounter(long* counter) {
    std::atomic_ref<long>(*counter).exchange(0, std::memory_order_acq_rel);
}

} // namespace

MemAPITask_zel7a::MemAPITask_zel7a(IMemAPI* api) : m_api(api), m_std(dynamic_cast<StdIMemAPI_zel7a*>(api)) {
    if (m_std)
        m_timing = m_std->timing();
}

MemAPITask_zel7a::~MemAPITask_zel7a() {
    if (isRunning())
        stopAndWait();
}

void MemAPITask_zel7a::alert(bool force) const {
    InterlockedExchangeAdd(&m_wakeCount, 1);
    if (!force)
        return;
    QMutexLocker lock(&m_waitMutex);
    InterlockedExchangeAdd(&m_forcedWakeCount, 1);
    m_wake.wakeAll();
}

bool MemAPITask_zel7a::wakeRequest() const {
    return readCounter(&m_wakeCount) > 0;
}
bool MemAPITask_zel7a::forceWakeRequest() const {
    return readCounter(&m_forcedWakeCount) > 0;
}

void MemAPITask_zel7a::requestTermination() {
    m_stop.store(true, std::memory_order_release);
    alert(true);
    alert(true);
}

bool MemAPITask_zel7a::stopAndWait() {
    requestTermination();
    if (wait(QDeadlineTimer(m_timing.threadStopMs)))
        return true;
    // Ending it by force could leave the memory mutex locked for good; every
    // loop of the thread looks at the stop flag, so it does end.
    qWarning("MemAPITask_zel7a: the worker did not stop in %d ms; still waiting", m_timing.threadStopMs);
    wait();
    return false;
}

void MemAPITask_zel7a::run() {
    if (!m_api)
        return;
    const auto count = qint16(m_api->MAPI_numElements(nullptr));
    while (!stopping()) {
        {
            QMutexLocker lock(&m_waitMutex);
            while (!stopping() && !forceWakeRequest() && !wakeRequest())
                m_wake.wait(&m_waitMutex, QDeadlineTimer(m_timing.workerSliceMs));
        }
        drainCounter(&m_forcedWakeCount);
        drainCounter(&m_wakeCount);
        quint64 run = 0;
        {
            QMutexLocker lock(&m_toldMutex);
            run = ++m_runs;
        }
        for (int pass = 0; pass < 2 && !stopping(); ++pass)
            for (int element = 0; element < count && !stopping(); ++element)
                processSingleElement(element);
        forgetToldBefore(run);
    }
}

void MemAPITask_zel7a::observerTold(int element, int parameter, int channel) {
    if (!m_api)
        return;
    const auto e = short(element);
    const auto p = short(parameter);
    const auto c = short(channel);
    m_api->MAPI_testAndClearDirty(e, p, c, m_api->MAPI_dirtyMaskObservers(nullptr), true);
    if (!codeSaysYes(m_api->MAPI_testAndClearDirty(e, p, c, m_api->MAPI_dirtyMaskConsole(nullptr), false)))
        return;
    QMutexLocker lock(&m_toldMutex);
    m_told.insert(observerKey(element, parameter, channel), m_runs);
}

bool MemAPITask_zel7a::takeTold(int element, int parameter, int channel) {
    QMutexLocker lock(&m_toldMutex);
    return m_told.remove(observerKey(element, parameter, channel));
}

// A mark the run did not find went elsewhere (a synchronisation, the
// console's return): a later change marked only for the console is told.
void MemAPITask_zel7a::forgetToldBefore(quint64 run) {
    QMutexLocker lock(&m_toldMutex);
    m_told.removeIf([run](const auto& entry) { return entry.value() < run; });
}

bool MemAPITask_zel7a::lockByTrying() {
    while (!codeSaysYes(m_api->MAPI_tryLock())) {
        if (stopping())
            return false;
        NS_Utilities::milisecondDelay(m_timing.tryLockStepMs);
    }
    return true;
}

void MemAPITask_zel7a::processSingleElement(int element) {
    if (!m_api || stopping())
        return;
    const unsigned observers = m_api->MAPI_dirtyMaskObservers(nullptr);
    const unsigned console = m_api->MAPI_dirtyMaskConsole(nullptr);
    const auto e = short(element);

    // Giving up on stop leaves nothing locked: return without unlocking.
    if (!lockByTrying())
        return;
    const bool dirty = codeSaysYes(m_api->MAPI_elementDirty(e, observers | console));
    m_api->MAPI_lock(false);
    if (!dirty)
        return;

    const int params = m_api->MAPI_numParams(e, nullptr);
    const auto channels = qint16(m_api->MAPI_numChannels(e, nullptr));
    const bool sentWhole = codeSaysYes(m_api->MAPI_sendsWholeElement(e));

    // An edit whose send is refused or not made is not sent again: the console is brought in
    // line by the next synchronisation, and the memory API tells the user so. One the console
    // does not take at all the memory API has counted as it said so.
    bool notSent = false;
    for (short c = 0; c < channels && !stopping(); ++c) {
        bool sendChannel = false;
        bool channelHeldBack = false;
        for (short p = 0; p < params && !stopping(); ++p) {
            if (!lockByTrying())
                return;
            const bool forConsole = codeSaysYes(m_api->MAPI_testAndClearDirty(e, p, c, console, true));
            const bool forObservers = codeSaysYes(m_api->MAPI_testAndClearDirty(e, p, c, observers, true));
            // Observers hear of every change, also of one marked only for
            // the console, but once: not of a change its write told them of.
            const bool told = forConsole && takeTold(e, p, c);
            if (forObservers || (forConsole && !told))
                alertProxy(e, p, c);
            bool sendValue = false;
            long value = 0;
            if (forConsole) {
                // Decided with the mark taken: an edit made while the console could not take it
                // stays out however soon the console is back.
                if (stopping()) {
                    notSent = true;
                    channelHeldBack = channelHeldBack || sentWhole;
                } else if (!consoleTakesEdits()) {
                    channelHeldBack = channelHeldBack || sentWhole;
                } else if (sentWhole) {
                    sendChannel = true;
                } else {
                    m_api->MAPI_getValueForConsole(&value, e, p, c);
                    sendValue = true;
                }
            }
            m_api->MAPI_lock(false);
            // The value was read under the mutex; it goes out after the
            // mutex is let go, as sending may have to wait for the console.
            if (sendValue && (stopping() || m_api->MAPI_sendParamValue(e, p, c, unsigned(value)) != kMAPI_OK))
                notSent = true;
        }
        // Reads the channel's values under the mutex itself, and sends
        // without it; a channel holding an edit that stays out is not sent.
        if (sendChannel &&
            (channelHeldBack || stopping() || m_api->MAPI_sendParamValues(e, kAllParameters, c) != kMAPI_OK))
            notSent = true;
    }
    if (notSent && m_std)
        m_std->editsNotSent();
}

bool MemAPITask_zel7a::consoleTakesEdits() const {
    return !m_std || m_std->consoleTakesEdits();
}

bool MemAPITask_zel7a::alertProxy(int element, int parameter, int channel) {
    if (!m_api)
        return false;
    m_api->MAPI_lock(true);
    TObserverProxy_zel7a* observer =
        m_api->MAPI_findObserver(observerKey(element, parameter, channel), nullptr);
    const bool alerted = observer && !codeSaysYes(m_api->MAPI_blocked());
    if (alerted)
        observer->activate(nullptr);
    m_api->MAPI_lock(false);
    return alerted;
}

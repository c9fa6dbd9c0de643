// The memory API's one background thread: it turns dirty bits into effects.
// A parameter marked for the console is sent to it; a parameter marked for
// observers (or for the console) has its observer alerted, once per change:
// not again for a change whose write told them already. It never blocks on
// the memory mutex: it tries it, pausing between attempts, and holds it for
// one parameter at a time. It sends without holding it, since a send may
// wait for the console.
#pragma once

#include "memapi/TimingPolicy.h"
#include "memapi/memapi_export.h"

#include <QHash>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <atomic>

class IMemAPI;
class StdIMemAPI_zel7a;

class ZEL7A_MEMAPI_EXPORT MemAPITask_zel7a : public QThread {
public:
    // Does not start the thread. Takes its times from the memory API when
    // that is a StdIMemAPI_zel7a.
    explicit MemAPITask_zel7a(IMemAPI* api);
    ~MemAPITask_zel7a() override;

    void run() override;
    // Sets the stop flag and wakes the thread; a scan ends at the next
    // parameter.
    virtual void requestTermination();
    // One scan of one element.
    virtual void processSingleElement(int element);

    // Asks for a scan: without force at the end of the current wait slice,
    // with force at once. Any thread.
    void alert(bool force) const;
    bool wakeRequest() const;
    bool forceWakeRequest() const;
    // Alerts one parameter's observer now, on the caller's thread, unless
    // notifications are suspended; answers whether it did.
    bool alertProxy(int element, int parameter, int channel);
    // The parameter's observer was alerted now of a change whose marks no
    // scan has taken yet: the scans do not tell it again. Takes the
    // observers' mark; a mark for the console is remembered until a scan
    // takes it, or for one whole run of the thread. The caller holds the
    // memory mutex.
    void observerTold(int element, int parameter, int channel);

    // Requests termination and waits for the thread to finish, however long
    // that takes: it is never terminated, as it may hold the memory mutex.
    // Answers false when it took longer than the policy's stop time. The
    // caller must not hold the memory mutex.
    bool stopAndWait();

    void setTiming(const TimingPolicy& timing) { m_timing = timing; }
    const TimingPolicy& timing() const { return m_timing; }

private:
    // Takes the memory mutex by trying; false (not held) once stop is asked.
    bool lockByTrying();
    bool stopping() const { return m_stop.load(std::memory_order_acquire); }
    // Whether the memory API lets an edit go to the console now (asked under the memory mutex).
    bool consoleTakesEdits() const;
    // Whether observerTold noted the parameter; forgets it.
    bool takeTold(int element, int parameter, int channel);
    // Forgets what observerTold noted before the run that now ends began.
    void forgetToldBefore(quint64 run);

    IMemAPI* m_api;
    // The same memory API when it is the stock one (its console hooks), else null.
    StdIMemAPI_zel7a* m_std;
    mutable QWaitCondition m_wake;
    // Guards the wait against a wake that falls between its test and its sleep.
    mutable QMutex m_waitMutex;
    std::atomic<bool> m_stop{false};
    mutable long m_wakeCount = 0;
    mutable long m_forcedWakeCount = 0;
    TimingPolicy m_timing;
    // Observer keys of parameters observerTold noted, with the run it noted
    // each in; guarded by m_toldMutex (taken with or without the memory mutex,
    // never the other way round).
    QMutex m_toldMutex;
    QHash<quint32, quint64> m_told;
    quint64 m_runs = 0;
};

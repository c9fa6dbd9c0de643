/*
 * Tests how a scan turns dirty bits in memory into observer triggers and sends to the console.
 * Values are poked into TestMemAPI together with a dirty mask; a scan of the element then alerts
 * the registered Binder, sends the value and clears the bits. The first tests scan on their own
 * thread, so the results are there when the call returns, while later ones use a worker and wait
 * with processEventsUntil. The rest covers the memory mutex: a worker waiting for it has to be
 * stoppable without ever getting it.
 */
#include "memapi/MemAPITask_zel7a.h"
#include "memapi/MemoryMutex.h"
#include "memapi/TMemProxy_zel7a.h"
#include "tests/support/memapi/TestMemAPI.h"

#include <QMutexLocker>
#include <QObject>
#include <QThread>
#include <atomic>
#include <memory>
#include <gtest/gtest.h>
#include <thread>

namespace {

constexpr short kEQ = 48;
constexpr short kEffect = 118;

// Counts the observer triggers it gets, on whatever thread they come.
class Binder : public QObject, public TMemProxyBasic_zel7a {
    Q_OBJECT
public:
    // Atomic because a worker thread may count while the test's thread reads.
    std::atomic<int> calls{0};
    // Runs inside the trigger, on the thread that triggers; it is not guarded, so it has to be set
    // before scanning starts.
    std::function<void()> onProcess;
public slots:
    void process(const quint8*, int, quint32) override {
        ++calls;
        if (onProcess)
            onProcess();
    }
};

// Counts the worker's attempts to take the memory mutex.
class CountingMemAPI : public TestMemAPI {
public:
    using TestMemAPI::TestMemAPI;
    std::atomic<int> tries{0};
    long MAPI_tryLock() override {
        // Counted before the attempt, so refused attempts count too; that is how a test knows a
        // worker is being kept out.
        ++tries;
        return TestMemAPI::MAPI_tryLock();
    }
};

void addModules(TestMemAPI& api) {
    api.addModule(kEQ, "kInputEQ", 4, {"kEQOn", "kEQ1F", "kEQ1G"});
    api.addModule(kEffect, "kEffect", 8, {"kP0", "kP1", "kP2"});
}

TimingPolicy fastTiming(int sliceMs = 5) {
    TimingPolicy timing;
    timing.workerSliceMs = sliceMs;
    timing.threadStopMs = 5000;
    return timing;
}

} // namespace

// A console bit alone alerts the observer as well, while a bit of neither set does nothing. The
// scan drops suspended notifications instead of postponing them: the bits are cleared though
// nobody was alerted.
TEST(MemAPITask, OneScanSendsAndAlertsByDirtySet) {
    struct Case {
        const char* what;
        unsigned mask;
        bool suspended;
        bool alerted;
        bool sent;
    } cases[] = {
        {"observers only", kDirtyMaskObservers, false, true, false},
        {"console only", kDirtyMaskConsole, false, true, true},
        {"both", kDirtyMaskObservers | kDirtyMaskConsole, false, true, true},
        {"observers while suspended", kDirtyMaskObservers, true, false, false},
        {"another set", 4, false, false, false},
    };
    for (const Case& c : cases) {
        TestMemAPI api;
        addModules(api);
        Binder binder;
        api.MAPI_registerObserver(&binder, observerKey(kEQ, 1, 2), nullptr);
        if (c.suspended)
            api.MAPI_suspendNotifications(true);
        api.poke(kEQ, 1, 2, 250, c.mask);
        MemAPITask_zel7a task(&api);
        task.processSingleElement(kEQ);
        EXPECT_EQ(binder.calls, c.alerted ? 1 : 0) << c.what;
        EXPECT_EQ(api.sends().size(), c.sent ? 1 : 0) << c.what;
        if (c.sent) {
            EXPECT_EQ(api.sends()[0].value, 250u);
        }
        // The observers' and console's bits are cleared in every case.
        EXPECT_EQ(api.dirtyBits(kEQ, 1, 2) & (kDirtyMaskObservers | kDirtyMaskConsole), 0u) << c.what;
    }
}

// A change whose write told the observers at once is not told again by the
// scan, which still sends it; a change marked after it is told.
TEST(MemAPITask, AChangeToldAtOnceIsToldOnce) {
    const struct {
        const char* what;
        bool markedAgain;
        int alerts;
    } cases[] = {{"told at once", false, 0}, {"marked again since", true, 1}};
    for (const auto& c : cases) {
        TestMemAPI api;
        addModules(api);
        Binder binder;
        api.MAPI_registerObserver(&binder, observerKey(kEQ, 1, 2), nullptr);
        api.poke(kEQ, 1, 2, 250, kDirtyMaskObservers | kDirtyMaskConsole);
        MemAPITask_zel7a task(&api);
        api.MAPI_lock(true);
        // With the mutex held, this takes the observers' share of the pending change away and
        // leaves the console's. In the second case the poke of 251 marks it anew, so the scan
        // alerts once, and a single send covers both writes.
        task.observerTold(kEQ, 1, 2);
        api.MAPI_lock(false);
        if (c.markedAgain)
            api.poke(kEQ, 1, 2, 251, kDirtyMaskObservers | kDirtyMaskConsole);
        task.processSingleElement(kEQ);
        EXPECT_EQ(binder.calls, c.alerts) << c.what;
        EXPECT_EQ(api.sends().size(), 1) << c.what;
    }
}

TEST(MemAPITask, WholeElementGoesOutOnceForEachChangedChannel) {
    TestMemAPI api;
    addModules(api);
    // Four values change on three channels; parameters 0 and 2 of channel 1 share one send, so
    // three are expected.
    api.poke(kEffect, 0, 1, 5, kDirtyMaskConsole);
    api.poke(kEffect, 2, 1, 6, kDirtyMaskConsole);
    api.poke(kEffect, 1, 3, 7, kDirtyMaskConsole);
    api.poke(kEffect, 2, 6, 8, kDirtyMaskConsole);
    MemAPITask_zel7a task(&api);
    task.processSingleElement(kEffect);
    const auto sends = api.sends();
    ASSERT_EQ(sends.size(), 3);
    const short channels[] = {1, 3, 6};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sends[i].element, kEffect);
        // A whole-element send carries 127 in its parameter field; the module's own parameters are
        // 0 to 2.
        EXPECT_EQ(sends[i].parameter, 127);
        EXPECT_EQ(sends[i].channel, channels[i]);
    }
}

TEST(MemAPITask, AlertProxyHonoursSuspension) {
    TestMemAPI api;
    addModules(api);
    Binder binder;
    MemAPITask_zel7a task(&api);
    // Without an observer there is nobody to tell, and the result says so; of the three calls only
    // the middle one reaches the binder.
    EXPECT_FALSE(task.alertProxy(kEQ, 0, 0));
    api.MAPI_registerObserver(&binder, observerKey(kEQ, 0, 0), nullptr);
    EXPECT_TRUE(task.alertProxy(kEQ, 0, 0));
    api.MAPI_suspendNotifications(true);
    EXPECT_FALSE(task.alertProxy(kEQ, 0, 0));
    EXPECT_EQ(binder.calls, 1);
}

TEST(MemAPITask, StopDuringAScanEndsItBeforeTheNextSend) {
    TestMemAPI api;
    addModules(api);
    for (short c = 0; c < 4; ++c)
        for (short p = 0; p < 3; ++p)
            api.poke(kEQ, p, c, 1, kDirtyMaskConsole);
    MemAPITask_zel7a task(&api);
    Binder binder;
    // The stop comes from within an alert, before anything was sent. Alerts precede sends, so even
    // the value being announced must not go out, and values not yet reached keep their console
    // bits.
    binder.onProcess = [&] { task.requestTermination(); };
    api.MAPI_registerObserver(&binder, observerKey(kEQ, 0, 0), nullptr);
    task.processSingleElement(kEQ);
    EXPECT_TRUE(api.sends().isEmpty());
    EXPECT_NE(api.dirtyBits(kEQ, 1, 0) & kDirtyMaskConsole, 0u);
}

TEST(MemAPITask, PlainWakeIsSeenWithinASlice) {
    TestMemAPI api(fastTiming());
    addModules(api);
    Binder binder;
    api.MAPI_registerObserver(&binder, observerKey(kEQ, 2, 3), nullptr);
    MemAPITask_zel7a* task = api.MAPI_task(nullptr);
    api.poke(kEQ, 2, 3, 42, kDirtyMaskConsole);
    task->alert(false);
    EXPECT_TRUE(processEventsUntil([&] { return !api.sends().isEmpty(); }));
    EXPECT_GE(binder.calls, 1);
}

TEST(MemAPITask, ForcedWakeDoesNotWaitForTheSlice) {
    // A slice far longer than the test's patience: only a forced wake can
    // be seen in time.
    TestMemAPI api(fastTiming(600000));
    addModules(api);
    MemAPITask_zel7a* task = api.MAPI_task(nullptr);
    api.poke(kEQ, 0, 1, 9, kDirtyMaskConsole);
    task->alert(true);
    EXPECT_TRUE(processEventsUntil([&] { return !api.sends().isEmpty(); }, 5000));
    // A worker with a ten-minute slice must also end promptly when stopped.
    EXPECT_TRUE(task->stopAndWait());
}

TEST(MemAPITask, GivingUpOnStopLeavesTheMutexWithItsOwner) {
    CountingMemAPI api;
    addModules(api);
    api.poke(kEQ, 1, 1, 3, kDirtyMaskConsole);
    MemAPITask_zel7a task(&api);
    // This thread keeps the mutex while the scan runs, so the worker's attempts are refused and it
    // can end only by its own stop test.
    api.MAPI_lock(true);
    std::unique_ptr<QThread> worker(QThread::create([&] { task.processSingleElement(kEQ); }));
    worker->start();
    ASSERT_TRUE(processEventsUntil([&] { return api.tries >= 3; }));
    task.requestTermination();
    // If the worker hangs, the mutex is released so that it can finish: destroying a QThread that
    // still runs aborts the program.
    if (!worker->wait(QDeadlineTimer(20000))) {
        api.MAPI_lock(false);
        worker->wait();
        FAIL() << "the scan went on after giving up the mutex";
    }
    // This thread still owns the mutex: nobody else may take it.
    long probe = kMAPI_OK;
    // The probe needs a thread of its own: the mutex is recursive, so this thread could take it
    // again and the result would prove nothing.
    std::thread([&] {
        probe = api.MAPI_tryLock();
        if (codeSaysYes(probe))
            api.MAPI_lock(false);
    }).join();
    EXPECT_FALSE(codeSaysYes(probe));
    api.MAPI_lock(false);
    EXPECT_TRUE(api.sends().isEmpty());
    EXPECT_NE(api.dirtyBits(kEQ, 1, 1) & kDirtyMaskConsole, 0u);
}

TEST(MemAPITask, TeardownStopsAWorkerWaitingForTheMutex) {
    CountingMemAPI api(fastTiming());
    addModules(api);
    api.poke(kEQ, 0, 0, 1, kDirtyMaskConsole);
    MemAPITask_zel7a* task = api.MAPI_task(nullptr);
    std::atomic<bool> release{false};
    std::atomic<bool> holding{false};
    std::thread holder([&] {
        api.MAPI_lock(true);
        holding = true;
        while (!release)
            std::this_thread::yield();
        api.MAPI_lock(false);
    });
    // The worker is woken only after the mutex is taken; otherwise it could get in first and send.
    ASSERT_TRUE(processEventsUntil([&] { return holding.load(); }));
    task->alert(true);
    ASSERT_TRUE(processEventsUntil([&] { return api.tries >= 3; }));
    // Returns only once the worker has ended, by its own stop test.
    api.stopWorker();
    // Released after the worker has ended, so getting the mutex cannot be what let it finish.
    release = true;
    holder.join();
    EXPECT_TRUE(api.sends().isEmpty());
}

// Stopping the worker (or sending, or waiting for a reply) while holding the memory mutex is
// caught where it happens, not left to a deadlock.
TEST(MemAPITaskDeathTest, StoppingTheWorkerUnderTheMemoryMutexIsCaught) {
    // The threadsafe style starts the test binary afresh for the child process, instead of forking
    // one that may have other threads running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Death is expected in debug builds only; with NDEBUG the statement is simply run.
    EXPECT_DEBUG_DEATH(
        {
            CountingMemAPI api(fastTiming());
            api.MAPI_lock(true);
            api.stopWorker();
        },
        "stopping the worker while holding the memory mutex");
}

TEST(MemAPITask, TheMemoryMutexKnowsItsHolder) {
    TMemoryMutex mutex;
    EXPECT_FALSE(mutex.heldByCurrentThread());
    {
        QMutexLocker outer(&mutex);
        // A second lock by the same thread must not block.
        QMutexLocker inner(&mutex);
        EXPECT_TRUE(mutex.heldByCurrentThread());
        // Starts as true, so the check fails unless the other thread really stored false.
        bool elsewhere = true;
        std::thread([&] { elsewhere = mutex.heldByCurrentThread(); }).join();
        EXPECT_FALSE(elsewhere);
    }
    EXPECT_FALSE(mutex.heldByCurrentThread());
}

#include "MemAPITaskTest.moc"

#include "platform/hostserver/CAppServer_zel7a.h"
#include "tests/support/hostserver/MarshallWakeUps.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>
#include <vector>

namespace {

struct Seen {
    std::atomic<int> runs{0};
    std::atomic<QThread*> thread{nullptr};
    quintptr args[3] = {};
};

Seen* s_seen = nullptr;

void recordThree(QObject*, quintptr a, quintptr b, quintptr c) {
    s_seen->args[0] = a;
    s_seen->args[1] = b;
    s_seen->args[2] = c;
    s_seen->thread = QThread::currentThread();
    ++s_seen->runs;
}

void recordOne(QObject*, long a) {
    s_seen->args[0] = quintptr(a);
    s_seen->thread = QThread::currentThread();
    ++s_seen->runs;
}

// Runs fn on a worker thread and waits until it has finished.
template <typename Fn> void onWorker(Fn fn) {
    std::unique_ptr<QThread> worker(QThread::create(fn));
    worker->start();
    worker->wait();
}

class Marshall : public ::testing::Test {
protected:
    void SetUp() override {
        s_seen = &seen;
        server = CAppServer_zel7a::Instance();
    }
    void TearDown() override {
        server->release();
        s_seen = nullptr;
    }
    void deliverPending() { QCoreApplication::sendPostedEvents(); }

    Seen seen;
    CAppServer_zel7a* server = nullptr;
};

TEST_F(Marshall, CallPostedFromWorkerRunsOnGuiThreadWithItsArguments) {
    QObject receiver;
    onWorker([&] {
        EXPECT_TRUE((new TMarshallEvent_zel7a(&receiver, recordThree, 7, 8, 9))->post());
        EXPECT_TRUE((new TMarshallEvent_zel7a(&receiver, recordOne, -5))->post());
    });
    EXPECT_EQ(seen.runs, 0);
    deliverPending();
    EXPECT_EQ(seen.runs, 2);
    EXPECT_EQ(seen.thread, QCoreApplication::instance()->thread());
    EXPECT_EQ(seen.args[0], quintptr(long(-5)));
    EXPECT_EQ(seen.args[1], 8u);
    EXPECT_EQ(seen.args[2], 9u);
}

TEST_F(Marshall, CallIsSkippedWhenReceiverIsDestroyedBeforeDelivery) {
    auto* receiver = new QObject;
    QObject survivor;
    onWorker([&] {
        TMarshallEvent_zel7a::postTo(receiver, [&](QObject*) { ++seen.runs; });
        TMarshallEvent_zel7a::postTo(&survivor, [&](QObject* r) {
            EXPECT_EQ(r, &survivor);
            seen.runs += 10;
        });
    });
    delete receiver;
    deliverPending();
    EXPECT_EQ(seen.runs, 10);
}

TEST_F(Marshall, CallMadeWithoutReceiverStillRuns) {
    onWorker([&] {
        TMarshallEvent_zel7a::postTo(nullptr, [&](QObject* r) {
            EXPECT_EQ(r, nullptr);
            seen.thread = QThread::currentThread();
            ++seen.runs;
        });
    });
    deliverPending();
    EXPECT_EQ(seen.runs, 1);
    EXPECT_EQ(seen.thread, QCoreApplication::instance()->thread());
}

TEST_F(Marshall, PrepareForBusyActionRunsPendingCallsFirst) {
    QObject receiver;
    onWorker([&] { TMarshallEvent_zel7a::postTo(&receiver, [&](QObject*) { ++seen.runs; }); });
    server->PrepareForBusyAction();
    EXPECT_EQ(seen.runs, 1);
}

TEST_F(Marshall, PrepareForBusyActionRunsOnlyWhatWaitedWhileAThreadKeepsPosting) {
    QObject receiver;
    // Each call run posts the next one, as a thread posting without pause
    // would: the busy action must not wait for the stream to end.
    std::function<void(QObject*)> again;
    again = [&](QObject*) {
        if (++seen.runs < 40)
            TMarshallEvent_zel7a::postTo(&receiver, again);
    };
    TMarshallEvent_zel7a::postTo(&receiver, again);
    TMarshallEvent_zel7a::postTo(&receiver, again);
    server->PrepareForBusyAction();
    EXPECT_EQ(seen.runs, 2) << "the two that waited, not the ones they posted";
    // The rest runs from the event loop, a wake-up at a time.
    for (int i = 0; i < 200 && seen.runs < 41; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(seen.runs, 41);
}

TEST_F(Marshall, ABurstOfCallsWakesTheGuiThreadOnceAndRunsInOrder) {
    MarshallWakeUps wakeUps;
    QObject receiver;
    std::vector<int> order;
    onWorker([&] {
        for (int i = 0; i < 24; ++i)
            TMarshallEvent_zel7a::postTo(&receiver, [&order, i](QObject*) { order.push_back(i); });
    });
    // Posted from the GUI thread after the worker's: runs after them.
    TMarshallEvent_zel7a::postTo(nullptr, [&order](QObject*) { order.push_back(24); });
    deliverPending();
    ASSERT_EQ(order.size(), 25u);
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(order[size_t(i)], i);
    // One wake-up for the burst, and one kept in reserve while it ran.
    EXPECT_LE(wakeUps.count, 2);

    // Once all has run, the next call wakes the GUI thread again.
    TMarshallEvent_zel7a::postTo(nullptr, [&order](QObject*) { order.push_back(25); });
    deliverPending();
    EXPECT_EQ(order.size(), 26u);
}

TEST_F(Marshall, CallsWaitingBehindOneThatOpensAnEventLoopStillRun) {
    std::vector<int> order;
    bool laterRanInsideTheLoop = false;
    TMarshallEvent_zel7a::postTo(nullptr, [&](QObject*) {
        order.push_back(0);
        // As a question to the user would: an event loop of its own.
        QEventLoop loop;
        QTimer::singleShot(20, &loop, [&] {
            laterRanInsideTheLoop = order.size() >= 3;
            loop.quit();
        });
        loop.exec();
    });
    TMarshallEvent_zel7a::postTo(nullptr, [&](QObject*) { order.push_back(1); });
    TMarshallEvent_zel7a::postTo(nullptr, [&](QObject*) {
        order.push_back(2);
        // Posted while running: runs after what already waited.
        TMarshallEvent_zel7a::postTo(nullptr, [&](QObject*) { order.push_back(3); });
    });
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(laterRanInsideTheLoop);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

TEST(AppServer, IsCountedAndDropsCallsQueuedWhenItGoes) {
    CAppServer_zel7a* first = CAppServer_zel7a::Instance();
    CAppServer_zel7a* second = CAppServer_zel7a::Instance();
    EXPECT_EQ(first, second);
    ASSERT_NE(CAppServer_zel7a::s_lock, nullptr);
    ASSERT_NE(CAppServer_zel7a::s_marshallDispatcher, nullptr);

    int runs = 0;
    TMarshallEvent_zel7a::postTo(nullptr, [&](QObject*) { ++runs; });
    first->release();
    EXPECT_NE(CAppServer_zel7a::s_marshallDispatcher, nullptr);
    second->release();
    EXPECT_EQ(CAppServer_zel7a::s_lock, nullptr);
    EXPECT_EQ(CAppServer_zel7a::s_marshallDispatcher, nullptr);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(runs, 0);

    // Without a server a post says so and frees its event.
    EXPECT_FALSE(TMarshallEvent_zel7a::postTo(nullptr, [&](QObject*) { ++runs; }));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(runs, 0);
}

} // namespace

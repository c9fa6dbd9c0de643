#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/TObserverProxy_zel7a.h"
#include "tests/support/memapi/TestMemAPI.h"

#include <QPointer>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <utility>

namespace {

constexpr short kFader = 39;

class Receiver : public QObject {
    Q_OBJECT
public:
    QList<int> values;
public slots:
    void changed(int value) { values << value; }
};

class ObserverDelivery : public testing::Test {
protected:
    void SetUp() override {
        api.addModule(kFader, "kInputFader", 8, {"kFader"});
        api.setLimits(kFader, 0, 0, 1023);
        notifier =
            CSimpleNotifier_zel7a::Create(api, &receiver, "FEkInputFader/kFader", 2, SLOT(changed(int)));
        receiver.values.clear();
    }

    // Writes from a thread that is not the GUI thread.
    void writeOffThread(std::initializer_list<int> values) {
        std::thread writer([&] {
            for (int v : values)
                api.MAPI_setValue(kFader, 0, 2, v, kDirtyMaskAll, true);
        });
        writer.join();
    }

    TestMemAPI api;
    Receiver receiver;
    CSimpleNotifier_zel7a* notifier = nullptr;
};

} // namespace

TEST_F(ObserverDelivery, ManyChangesOffTheGuiThreadGiveOneRefreshWithTheLastValue) {
    writeOffThread({100, 200, 300});
    EXPECT_EQ(notifier->m_pendingUpdates, 1);
    EXPECT_TRUE(receiver.values.isEmpty());
    ASSERT_TRUE(processEventsUntil([&] { return !receiver.values.isEmpty(); }));
    processPostedEvents();
    EXPECT_EQ(receiver.values, QList<int>{300});
    EXPECT_EQ(notifier->m_pendingUpdates, 0);
    EXPECT_EQ(api.frequentServiceCalls(), 1);

    // Once delivered, the next change queues again.
    writeOffThread({400});
    ASSERT_TRUE(processEventsUntil([&] { return receiver.values.size() == 2; }));
    EXPECT_EQ(receiver.values.last(), 400);
}

TEST_F(ObserverDelivery, RefreshForADeletedProxyIsDropped) {
    writeOffThread({10});
    QPointer<CSimpleNotifier_zel7a> watch(notifier);
    delete notifier;
    processPostedEvents();
    EXPECT_TRUE(watch.isNull());
    EXPECT_TRUE(receiver.values.isEmpty());
}

TEST_F(ObserverDelivery, RefreshForAMemoryApiThatIsGoneIsDropped) {
    writeOffThread({10});
    api.terminate();
    processPostedEvents();
    EXPECT_TRUE(receiver.values.isEmpty());
    // The proxy may queue again once it is bound to a live memory API.
    EXPECT_EQ(notifier->m_pendingUpdates, 0);
    api.initialize();
}

TEST_F(ObserverDelivery, NothingIsQueuedWhileClosingDown) {
    api.MAPI_closingDown(true);
    writeOffThread({10});
    EXPECT_EQ(notifier->m_pendingUpdates, 0);
    processPostedEvents();
    EXPECT_TRUE(receiver.values.isEmpty());
}

namespace {

// Receivers whose process slots lie at different method indices, and one without it.
class FirstReceiver : public QObject {
    Q_OBJECT
public:
    QList<quint32> seen;
    QList<quint16> values;
    // What each call found the triggering observer to be.
    QList<const TObserverProxy_zel7a*> from;
    // Run inside process, once per call, before it records.
    std::function<void()> during;
public slots:
    void process(const quint8* data, int op, quint32 key) {
        if (during)
            during();
        seen << key + 1;
        values << (data ? *reinterpret_cast<const quint16*>(data) : quint16(0xFFFF));
        from << TObserverProxy_zel7a::triggering();
        EXPECT_EQ(op, 0);
    }
};

class SecondReceiver : public QObject {
    Q_OBJECT
public:
    QList<quint32> seen;
    QList<int> others;
public slots:
    void other(int value) { others << value; }
    void another() { others << -1; }
    void process(const quint8*, int, quint32 key) { seen << key + 2; }
};

// A class whose process slot its base class declares, behind a slot of its own.
class DerivedReceiver : public SecondReceiver {
    Q_OBJECT
public slots:
    void later() {}
};

class NoProcessReceiver : public QObject {
    Q_OBJECT
public slots:
    void unrelated() {}
};

} // namespace

TEST(ObserverProxy, ValueEventTriggersWithItsLow16Bits) {
    TObserverProxy_zel7a observer;
    FirstReceiver receiver;
    ASSERT_TRUE(observer.connectProcess(&receiver));
    TObserverEvent_zel7a valueEvent(0x12345678);
    EXPECT_TRUE(observer.event(&valueEvent));
    QEvent other(static_cast<QEvent::Type>(kObserverEventType + 1));
    EXPECT_FALSE(observer.event(&other));
    EXPECT_EQ(receiver.values, QList<quint16>{0x5678});
    EXPECT_EQ(receiver.seen, QList<quint32>{1}) << "an observer triggers with key 0";
    EXPECT_EQ(receiver.from, QList<const TObserverProxy_zel7a*>{&observer});
    EXPECT_EQ(TObserverProxy_zel7a::triggering(), nullptr);
}

// The slot each class connects is its own, asked for in any order: the class asked last is
// remembered, and a different class is looked up again.
TEST(ObserverProxy, EachReceiverClassConnectsItsOwnProcessSlotInAnyOrder) {
    FirstReceiver first;
    SecondReceiver second;
    SecondReceiver secondAgain;
    DerivedReceiver derived;
    NoProcessReceiver none;
    TObserverProxy_zel7a observer;
    EXPECT_TRUE(observer.connectProcess(&first));
    EXPECT_TRUE(observer.connectProcess(&second));
    EXPECT_FALSE(observer.connectProcess(&none));
    EXPECT_TRUE(observer.connectProcess(&secondAgain));
    EXPECT_TRUE(observer.connectProcess(&derived));
    EXPECT_FALSE(observer.connectProcess(&none));
    EXPECT_TRUE(observer.disconnectProcess(&first));
    EXPECT_TRUE(observer.connectProcess(&first));
    observer.trigger(nullptr, 0, 10);
    EXPECT_EQ(first.seen, QList<quint32>{11});
    EXPECT_EQ(second.seen, QList<quint32>{12});
    EXPECT_EQ(secondAgain.seen, QList<quint32>{12});
    EXPECT_EQ(derived.seen, QList<quint32>{12});
    EXPECT_TRUE(second.others.isEmpty());
    EXPECT_TRUE(derived.others.isEmpty());
    EXPECT_TRUE(observer.disconnectProcess(&second));
    EXPECT_FALSE(observer.disconnectProcess(&second)) << "not connected any more";
    EXPECT_FALSE(observer.disconnectProcess(&none));
    observer.trigger(nullptr, 0, 20);
    EXPECT_EQ(second.seen, QList<quint32>{12});
    EXPECT_EQ(secondAgain.seen, (QList<quint32>{12, 22}));
}

// As a direct connection had it: a receiver connected twice is called twice and one
// disconnection ends both; connecting once leaves one; a receiver destroyed while connected is
// never called again and no longer watches.
TEST(ObserverProxy, ConnectionsCountAsDirectConnectionsDidAndEndWithTheReceiver) {
    TObserverProxy_zel7a observer;
    EXPECT_FALSE(observer.watched());
    FirstReceiver twice;
    EXPECT_TRUE(observer.connectProcess(&twice));
    EXPECT_TRUE(observer.connectProcess(&twice));
    EXPECT_FALSE(observer.connectProcessOnce(&twice));
    EXPECT_EQ(observer.receiverCount(), 2);
    observer.activate(nullptr);
    EXPECT_EQ(twice.seen, (QList<quint32>{1, 1}));
    EXPECT_TRUE(observer.disconnectProcess(&twice));
    EXPECT_FALSE(observer.watched());
    observer.activate(nullptr);
    EXPECT_EQ(twice.seen.size(), 2);

    EXPECT_TRUE(observer.connectProcessOnce(&twice));
    EXPECT_FALSE(observer.connectProcessOnce(&twice));
    EXPECT_EQ(observer.receiverCount(), 1);

    auto* gone = new FirstReceiver;
    EXPECT_TRUE(observer.connectProcess(gone));
    EXPECT_EQ(observer.receiverCount(), 2);
    delete gone;
    EXPECT_EQ(observer.receiverCount(), 1);
    observer.activate(nullptr); // would call into the deleted receiver
    EXPECT_EQ(twice.seen.size(), 3);
    EXPECT_TRUE(observer.disconnectProcess(&twice));
    EXPECT_FALSE(observer.watched());
}

// A receiver's process may change the observer's receivers: one disconnected or destroyed by an
// earlier receiver is not called in that same trigger; one connected meanwhile is called from
// the next trigger on.
TEST(ObserverProxy, ReceiversChangedDuringATriggerCountFromThatMoment) {
    TObserverProxy_zel7a observer;
    FirstReceiver first;
    SecondReceiver disconnected;
    auto* destroyed = new SecondReceiver;
    QPointer<SecondReceiver> destroyedWatch(destroyed);
    SecondReceiver late;
    ASSERT_TRUE(observer.connectProcess(&first));
    ASSERT_TRUE(observer.connectProcess(&disconnected));
    ASSERT_TRUE(observer.connectProcess(destroyed));
    bool changed = false;
    first.during = [&] {
        if (std::exchange(changed, true))
            return;
        EXPECT_TRUE(observer.disconnectProcess(&disconnected));
        delete destroyedWatch.data();
        EXPECT_TRUE(observer.connectProcess(&late));
    };
    observer.trigger(nullptr, 0, 5);
    EXPECT_EQ(first.seen, QList<quint32>{6});
    EXPECT_TRUE(disconnected.seen.isEmpty());
    EXPECT_TRUE(destroyedWatch.isNull());
    EXPECT_TRUE(late.seen.isEmpty());
    observer.trigger(nullptr, 0, 7);
    EXPECT_EQ(first.seen, (QList<quint32>{6, 8}));
    EXPECT_TRUE(disconnected.seen.isEmpty());
    EXPECT_EQ(late.seen, QList<quint32>{9});
}

// An observer triggered on another thread calls its receivers there, as a direct connection did,
// and names itself to them only on that thread while it calls.
TEST(ObserverProxy, ReceiversAreCalledOnTheTriggeringThread) {
    TObserverProxy_zel7a observer;
    FirstReceiver receiver;
    std::thread::id calledOn;
    receiver.during = [&] { calledOn = std::this_thread::get_id(); };
    ASSERT_TRUE(observer.connectProcess(&receiver));
    std::thread::id triggeredOn;
    std::thread worker([&] {
        triggeredOn = std::this_thread::get_id();
        observer.activate(nullptr);
    });
    worker.join();
    EXPECT_EQ(calledOn, triggeredOn);
    EXPECT_EQ(receiver.from, QList<const TObserverProxy_zel7a*>{&observer});
    EXPECT_EQ(TObserverProxy_zel7a::triggering(), nullptr);
}

#include "ObserverDeliveryTest.moc"

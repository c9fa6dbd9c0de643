#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/TObserverProxy_zel7a.h"
#include "tests/support/memapi/TestMemAPI.h"

#include <QPointer>
#include <gtest/gtest.h>
#include <thread>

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

TEST(ObserverProxy, ValueEventTriggersWithItsLow16Bits) {
    TObserverProxy_zel7a observer;
    QList<quint16> seen;
    QObject::connect(&observer, &TObserverProxy_zel7a::trigger, [&](const quint8* data, int op, quint32 key) {
        EXPECT_EQ(op, 0);
        EXPECT_EQ(key, 0u);
        seen << *reinterpret_cast<const quint16*>(data);
    });
    TObserverEvent_zel7a valueEvent(0x12345678);
    EXPECT_TRUE(observer.event(&valueEvent));
    QEvent other(static_cast<QEvent::Type>(kObserverEventType + 1));
    EXPECT_FALSE(observer.event(&other));
    EXPECT_EQ(seen, QList<quint16>{0x5678});
}

namespace {

// Receivers whose process slots lie at different method indices, and one without it.
class FirstReceiver : public QObject {
    Q_OBJECT
public:
    QList<quint32> seen;
public slots:
    void process(const quint8*, int, quint32 key) { seen << key + 1; }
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

class NoProcessReceiver : public QObject {
    Q_OBJECT
public slots:
    void unrelated() {}
};

} // namespace

// The slot each class connects is its own, asked for in any order: the class asked last is
// remembered, and a different class is looked up again.
TEST(ObserverProxy, EachReceiverClassConnectsItsOwnProcessSlotInAnyOrder) {
    FirstReceiver first;
    SecondReceiver second;
    SecondReceiver secondAgain;
    NoProcessReceiver none;
    TObserverProxy_zel7a observer;
    EXPECT_TRUE(observer.connectProcess(&first));
    EXPECT_TRUE(observer.connectProcess(&second));
    EXPECT_FALSE(observer.connectProcess(&none));
    EXPECT_TRUE(observer.connectProcess(&secondAgain));
    EXPECT_FALSE(observer.connectProcess(&none));
    EXPECT_TRUE(observer.disconnectProcess(&first));
    EXPECT_TRUE(observer.connectProcess(&first));
    emit observer.trigger(nullptr, 0, 10);
    EXPECT_EQ(first.seen, QList<quint32>{11});
    EXPECT_EQ(second.seen, QList<quint32>{12});
    EXPECT_EQ(secondAgain.seen, QList<quint32>{12});
    EXPECT_TRUE(second.others.isEmpty());
    EXPECT_TRUE(observer.disconnectProcess(&second));
    EXPECT_FALSE(observer.disconnectProcess(&none));
    emit observer.trigger(nullptr, 0, 20);
    EXPECT_EQ(second.seen, QList<quint32>{12});
    EXPECT_EQ(secondAgain.seen, (QList<quint32>{12, 22}));
}

#include "ObserverDeliveryTest.moc"

// Two threads that only Qt keeps in order, each case touching plain values
// on both. Under ThreadSanitizer, run as the threaded tests of that build are
// (the preloaded Qt ordering shim and the options of tests/CMakeLists.txt),
// no case may be reported. scripts/run-tsan also runs the cases without them
// and expects a report of each it names, which shows that the case reaches
// what the sanitizer cannot see in Qt.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QRecursiveMutex>
#include <QThread>
#include <QWaitCondition>

#include <QString>

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

// The other thread's word that it is done, on which the sanitizer orders
// nothing: the order each case shows must come from Qt.
class Unordered {
public:
    void set() { m_set.store(true, std::memory_order_relaxed); }
    void await() const {
        while (!m_set.load(std::memory_order_relaxed))
            std::this_thread::yield();
    }

private:
    std::atomic<bool> m_set{false};
};

void recursiveMutex() {
    QRecursiveMutex mutex;
    int count = 0;
    auto add = [&] {
        for (int i = 0; i < 1000; ++i) {
            QMutexLocker outer(&mutex);
            QMutexLocker inner(&mutex);
            ++count;
        }
    };
    std::thread other(add);
    add();
    other.join();
    EXPECT_EQ(count, 2000);
}

void waitCondition() {
    QMutex mutex;
    QWaitCondition handedOver;
    bool waiting = false;
    bool ready = false;
    int value = 0;
    int seen = 0;
    std::thread consumer([&] {
        QMutexLocker lock(&mutex);
        waiting = true;
        while (!ready)
            handedOver.wait(&mutex);
        seen = value;
    });
    // The consumer is inside its wait once it is seen waiting: it let the
    // mutex go only there.
    for (;;) {
        QMutexLocker lock(&mutex);
        if (waiting) {
            value = 42;
            ready = true;
            handedOver.wakeAll();
            break;
        }
    }
    consumer.join();
    EXPECT_EQ(seen, 42);
}

// Qt's own wait condition often orders this one already, through the
// mutexes the sanitizer sees inside it; not when the thread has ended before
// wait() is called.
void threadEnd() {
    int value = 0;
    std::unique_ptr<QThread> thread(QThread::create([&] { value = 42; }));
    thread->start();
    // Once it has finished, wait() answers at once, with nothing the
    // sanitizer sees.
    while (!thread->wait(QDeadlineTimer(0)))
        std::this_thread::yield();
    EXPECT_EQ(value, 42);
}

class Receiver : public QObject {
public:
    int seen = 0;
    const int* value = nullptr;
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        seen = *value;
        return true;
    }
};

// Events are delivered here without waiting for the event loop's wake-up,
// whose file descriptor the sanitizer would take as an order of its own.
void postedEvent() {
    int value = 0;
    Receiver receiver;
    receiver.value = &value;
    Unordered posted;
    std::thread poster([&] {
        value = 42;
        QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
        posted.set();
    });
    posted.await();
    QCoreApplication::sendPostedEvents(&receiver, QEvent::User);
    EXPECT_EQ(receiver.seen, 42);
    poster.join();
}

class Noted : public QObject {
public:
    explicit Noted(int* seen) : m_seen(seen) {}
    ~Noted() override { *m_seen = value; }
    int value = 0;

private:
    int* m_seen;
};

void deleteLater() {
    int seen = 0;
    auto* noted = new Noted(&seen);
    Unordered asked;
    std::thread other([&] {
        noted->value = 42;
        noted->deleteLater();
        asked.set();
    });
    asked.await();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(seen, 42);
    other.join();
}

void queuedCall() {
    int value = 0;
    int seen = 0;
    QObject context;
    Unordered called;
    std::thread caller([&] {
        value = 42;
        QMetaObject::invokeMethod(
            &context, [&] { seen = value; }, Qt::QueuedConnection);
        called.set();
    });
    called.await();
    QCoreApplication::sendPostedEvents(&context, QEvent::MetaCall);
    EXPECT_EQ(seen, 42);
    caller.join();
}

// Another thread reads a shared string and lets it go inside Qt (append
// detaches it): the block's last owner frees it with nothing the sanitizer
// sees ordering that free after the read.
void sharedData() {
    QString text(64, QLatin1Char('x'));
    Unordered done;
    QChar first;
    std::thread other([&first, &done, mine = text]() mutable {
        first = mine.at(0);
        mine.append(QLatin1Char('y'));
        done.set();
    });
    done.await();
    text = QString();
    other.join();
    EXPECT_EQ(first, QLatin1Char('x'));
}

struct Case {
    const char* name;
    void (*run)();
};

const Case kCases[] = {
    {"RecursiveMutex", recursiveMutex}, {"WaitCondition", waitCondition}, {"ThreadEnd", threadEnd},
    {"PostedEvent", postedEvent},       {"DeleteLater", deleteLater},     {"QueuedCall", queuedCall},
    {"SharedData", sharedData},
};

class QtOrdering : public ::testing::TestWithParam<Case> {};

TEST_P(QtOrdering, KeepsTwoThreadsInOrder) {
    GetParam().run();
}

INSTANTIATE_TEST_SUITE_P(Each, QtOrdering, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

/*
 * Sends MIDI bytes through the receiving side, first through the assembler alone and then through
 * a whole transport. There a read goes through the assembler; channel bytes reach the observers
 * during the call, while finished system-exclusive messages wait in a ring for the delivery
 * thread. Observers are registered and the thread is started before the reads, since a message
 * finished without the thread is dropped. Observers that block hold that thread still, so that a
 * full ring, its warnings and a stop can be tested at a known point.
 */
#include "transport/MIDITransportFactory.h"
#include "transport/TMIDIEventPushThread.h"
#include "transport/TRepeatReport.h"
#include "transport/TSysexAssembler.h"

#include "TransportTestSupport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSemaphore>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using transport_test::RecordingObserver;
using transport_test::sysex;

namespace {

QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

// Records the assembler's output as text: "M:<hex>" for a whole message,
// "C:<hex>" for a channel block.
struct Recorder : TSysexAssembler::Receiver {
    std::vector<std::string> out;
    void channelBytes(const quint8* data, int length) override {
        out.push_back("C:" + QByteArray(reinterpret_cast<const char*>(data), length).toHex().toStdString());
    }
    void messageComplete(std::unique_ptr<TMIDIEvent> m) override {
        out.push_back("M:" + m->bytes().toHex().toStdString());
    }
};

TEST(SysexAssembly, TurnsReadsIntoWholeMessages) {
    struct Case {
        const char* what;
        std::vector<const char*> reads;
        std::vector<std::string> expected;
        std::vector<int> results; // what feed answers for each read (-1: no channel bytes)
    };
    // The answer counts channel bytes only: f00102f7b0077f has seven bytes but answers 3, for
    // b0077f. In the case with 903c40, the status 90 drops the pending f00102, so the 03f7 of the
    // next read belongs to nothing and answers -1.
    const Case cases[] = {
        {"one buffer, one message", {"f07d103e0f01f7"}, {"M:f07d103e0f01f7"}, {-1}},
        {"split over three reads", {"f07d10", "3e0f", "01f7"}, {"M:f07d103e0f01f7"}, {-1, -1, -1}},
        {"two messages in one read", {"f001f7f002f7"}, {"M:f001f7", "M:f002f7"}, {-1}},
        {"sysex then a controller", {"f00102f7b0077f"}, {"M:f00102f7", "C:b0077f"}, {3}},
        {"note on alone", {"903c40"}, {"C:903c40"}, {3}},
        {"controller then sysex", {"b0077ff00102f7"}, {"C:b0077f", "M:f00102f7"}, {3}},
        {"running status stays with its status", {"903c403e40f001f7"}, {"C:903c403e40", "M:f001f7"}, {5}},
        {"data bytes with nothing pending are dropped", {"0102", "f001f7"}, {"M:f001f7"}, {-1, -1}},
        {"stray bytes do not hide what follows", {"05f7f001f7"}, {"M:f001f7"}, {-1}},
        {"real-time bytes inside stay inside", {"f001f802fef7"}, {"M:f001f802fef7"}, {-1}},
        {"real-time byte with nothing pending", {"f8f001f7"}, {"M:f001f7"}, {-1}},
        {"a new start drops the cut-off message", {"f00102", "f00304f7"}, {"M:f00304f7"}, {-1, -1}},
        {"a channel status cuts a pending message", {"f00102903c40", "03f7"}, {"C:903c40"}, {3, -1}},
        {"system common inside cuts it too", {"f001f3020304f7f005f7"}, {"M:f005f7"}, {-1}},
    };
    for (const Case& c : cases) {
        // Pending bytes carry over from one read to the next, so the reads of a case share an
        // assembler and each case gets a new one.
        TSysexAssembler assembler;
        Recorder recorder;
        std::vector<int> results;
        for (const char* read : c.reads) {
            const QByteArray bytes = hex(read);
            results.push_back(assembler.feed(reinterpret_cast<const quint8*>(bytes.constData()),
                                             int(bytes.size()), true, recorder));
        }
        EXPECT_EQ(recorder.out, c.expected) << c.what;
        EXPECT_EQ(results, c.results) << c.what;
    }
}

TEST(SysexAssembly, CountsWhatItDrops) {
    TSysexAssembler assembler;
    Recorder recorder;
    // The bytes 01 02 are skipped, f00102 is cut off by the next f0, and f003f7 ends properly, so
    // nothing stays pending. The three bytes of the cut-off message do not count as skipped.
    const QByteArray stream = hex("0102") + hex("f00102") + hex("f003f7");
    assembler.feed(reinterpret_cast<const quint8*>(stream.constData()), int(stream.size()), true, recorder);
    EXPECT_EQ(assembler.counters().skippedBytes, 2u);
    EXPECT_EQ(assembler.counters().cutOffMessages, 1u);
    EXPECT_FALSE(assembler.hasPending());
}

TEST(SysexAssembly, DropsAMessageThatNeverEnds) {
    TSysexAssembler assembler;
    Recorder recorder;
    const QByteArray head = hex("f0");
    const QByteArray body(4096, '\x11');
    assembler.feed(reinterpret_cast<const quint8*>(head.constData()), 1, true, recorder);
    // The division rounds down, so one more block takes the body past the limit whatever the
    // remainder. The blocks after that point must not count as further oversized messages.
    for (int i = 0; i < TSysexAssembler::kMaxMessageBytes / body.size() + 1; ++i)
        assembler.feed(reinterpret_cast<const quint8*>(body.constData()), int(body.size()), true, recorder);
    // The first f7 ends the message that was given up and must produce nothing. The message after
    // it shows that the assembler has recovered.
    const QByteArray after = hex("f7f001f7");
    assembler.feed(reinterpret_cast<const quint8*>(after.constData()), int(after.size()), true, recorder);

    EXPECT_EQ(assembler.counters().oversizedMessages, 1u);
    EXPECT_EQ(recorder.out, (std::vector<std::string>{"M:f001f7"}));
}

TEST(SysexAssembly, WithoutStartFlagAnyByteBeginsAMessage) {
    TSysexAssembler assembler;
    Recorder recorder;
    const QByteArray tail = hex("0102f7");
    // With the flag false, 01 begins the message although no f0 came. With true, such bytes are
    // dropped, as the table of reads above shows.
    assembler.feed(reinterpret_cast<const quint8*>(tail.constData()), int(tail.size()), false, recorder);
    EXPECT_EQ(recorder.out, (std::vector<std::string>{"M:0102f7"}));
}

TEST(MidiMessageLength, FollowsTheStatusTables) {
    TMIDITransport_zel7a* transport = MIDITransportInstance(nullptr);
    // For a channel status the upper four bits decide, so 0xC5 and 0xD0 give 2 and the others 3.
    // From 0xF0 on, each value has its own length. Data bytes give 1, and so does 0xF0, whose
    // message has no fixed length.
    const std::pair<int, int> cases[] = {{0x00, 1}, {0x7F, 1}, {0x80, 3}, {0x9F, 3}, {0xA0, 3}, {0xB5, 3},
                                         {0xC5, 2}, {0xD0, 2}, {0xE3, 3}, {0xF0, 1}, {0xF1, 2}, {0xF2, 3},
                                         {0xF3, 2}, {0xF4, 1}, {0xF7, 1}, {0xF8, 1}, {0xFF, 1}};
    for (auto [status, length] : cases)
        EXPECT_EQ(transport->midi_msg_length(static_cast<unsigned char>(status)), length)
            << std::hex << status;
    transport->Release();
}

// The transport with its delivery thread running and no ports.
class Delivery : public ::testing::Test {
protected:
    void SetUp() override {
        transport = MIDITransportInstance(nullptr);
        transport->registerMIDIobserver(&observer);
        transport->startPusherThread();
    }
    // Runs before the members of the fixture are destroyed, so the transport is released while the
    // observer it was given still exists.
    void TearDown() override { transport->Release(); }
    int feed(const QByteArray& bytes) {
        return transport->read(int(bytes.size()), bytes.constData(), true, false);
    }

    TMIDITransport_zel7a* transport = nullptr;
    RecordingObserver observer;
};

TEST_F(Delivery, SysexArrivesWholeOnTheDeliveryThreadAndChannelBytesAtOnce) {
    // Both answers are 3, for different reasons. This read holds no channel bytes and answers its
    // full length; the next has seven bytes and answers the three of b0077f.
    EXPECT_EQ(feed(hex("f07d10")), 3);
    EXPECT_EQ(feed(hex("3e0f01f7b0077f")), 3);
    ASSERT_TRUE(observer.waitFor(2));
    // The channel block goes out during the call on the reading thread; the
    // sysex goes out on the delivery thread, which may get there first.
    const std::vector<QByteArray> received = observer.received();
    const std::vector<QThread*> threads = observer.threads();
    ASSERT_EQ(received.size(), 2u);
    for (size_t i = 0; i < received.size(); ++i) {
        if (received[i] == hex("b0077f")) {
            EXPECT_EQ(threads[i], QThread::currentThread());
        } else {
            EXPECT_EQ(received[i], hex("f07d103e0f01f7"));
            EXPECT_NE(threads[i], QThread::currentThread());
        }
    }
    // The loop accepts either message at either place, so without this check the same one arriving
    // twice would pass.
    EXPECT_NE(received[0], received[1]);
}

TEST_F(Delivery, EachObserverGetsEachMessageOnceInOrder) {
    RecordingObserver second;
    transport->registerMIDIobserver(&second);
    transport->registerMIDIobserver(&observer); // already there: no second call
    std::vector<QByteArray> sent;
    for (int i = 0; i < 200; ++i) {
        // The message number is split into two 7-bit values, since data bytes must stay below
        // 0x80: 199 becomes 0x47 and 1. Lengths run from 5 to 44, which always leaves room for
        // both.
        sent.push_back(sysex(5 + i % 40, quint8(i & 0x7F), quint8(i >> 7)));
        feed(sent.back());
    }
    ASSERT_TRUE(observer.waitFor(sent.size()));
    ASSERT_TRUE(second.waitFor(sent.size()));
    EXPECT_EQ(observer.received(), sent);
    EXPECT_EQ(second.received(), sent);
}

// Observers registered while messages flow each get a gapless tail of the
// stream, in order; the first one gets all of it.
TEST_F(Delivery, ObserversMayJoinWhileMessagesFlow) {
    // The transport is given the address of each observer, so each one is allocated on its own and
    // stays where it is.
    std::vector<std::unique_ptr<RecordingObserver>> late(20);
    std::vector<QByteArray> sent;
    for (int i = 0; i < 400; ++i)
        sent.push_back(sysex(6, quint8(i & 0x7F), quint8(i >> 7)));
    std::thread feeder([&] {
        for (const QByteArray& m : sent)
            feed(m);
    });
    for (auto& o : late) {
        o = std::make_unique<RecordingObserver>();
        transport->registerMIDIobserver(o.get());
        std::this_thread::yield();
    }
    // Joined before the closing message is fed, so that two threads never read into the transport
    // at once.
    feeder.join();
    ASSERT_TRUE(observer.waitFor(sent.size()));
    EXPECT_EQ(observer.received(), sent);
    // The last observer hears the closing message after every other one has.
    RecordingObserver last;
    transport->registerMIDIobserver(&last);
    // The highest number sent is 399, which is 0x0F and 3, so no earlier message equals this one.
    const QByteArray end = sysex(6, 0x7F, 0x7F);
    feed(end);
    ASSERT_TRUE(last.waitFor(1));
    for (auto& o : late) {
        std::vector<QByteArray> got = o->received();
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.back(), end);
        got.pop_back();
        ASSERT_LE(got.size(), sent.size());
        // An observer that joined late and got 250 messages must hold exactly the last 250. One
        // that joined after all were delivered holds none, which also passes.
        EXPECT_TRUE(std::equal(got.begin(), got.end(), sent.end() - qsizetype(got.size())));
    }
    // A count of 2 means that the test held the only reference: neither the observers nor the
    // delivery thread add one. The Release that follows restores the count.
    EXPECT_EQ(transport->AddRef(), 2);
    EXPECT_EQ(transport->Release(), 1);
}

TEST(DeliveryWithoutThread, AMessageCompletedWithNoInputOpenIsDropped) {
    TMIDITransport_zel7a* transport = MIDITransportInstance(nullptr);
    RecordingObserver observer;
    transport->registerMIDIobserver(&observer);
    const QByteArray message = hex("f001f7");
    // The read answers its full length although the message is dropped, so the answer does not
    // tell the caller of the loss.
    EXPECT_EQ(transport->read(int(message.size()), message.constData(), true, false), 3);
    transport->startPusherThread();
    // Had the first message been kept, it would come out ahead of this one, so the first arrival
    // settles the question.
    const QByteArray next = hex("f002f7");
    transport->read(int(next.size()), next.constData(), true, false);
    ASSERT_TRUE(observer.waitFor(1));
    transport->Release();
    EXPECT_EQ(observer.received(), (std::vector<QByteArray>{next}));
}

// An observer that holds the delivery thread until it is let go.
class BlockingObserver : public TMIDIReaderRefConInterface {
public:
    // Each message adds one to entered and needs one permit from gate, so a test can see that the
    // delivery thread has arrived and decide how many messages pass.
    int read(int length, const void* data, bool, bool) override {
        entered.release();
        gate.acquire();
        // Locked only after the gate has opened, so waitFor can take the mutex while a message is
        // held.
        std::lock_guard lock(mutex);
        got.emplace_back(static_cast<const char*>(data), length);
        changed.notify_all();
        return length;
    }
    bool waitFor(size_t n) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, transport_test::kPatience, [&] { return got.size() >= n; });
    }
    QSemaphore entered, gate;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<QByteArray> got;
};

// A full ring refuses the new message and counts it; what it holds is
// delivered, none overwritten.
TEST(DeliveryRing, RefusesAndCountsWhenFull) {
    TMIDITransport_zel7a* transport = MIDITransportInstance(nullptr);
    BlockingObserver observer;
    transport->registerMIDIobserver(&observer);
    transport->startPusherThread();

    // The ring holds pointers to messages, so its capacity does not depend on how long they are.
    const int ringSlots = int(TMIDIEventPushThread::kRingBytes / long(sizeof(TMIDIEvent*)));
    std::vector<QByteArray> sent;
    auto feed = [&](int i) {
        sent.push_back(sysex(6, quint8(i & 0x7F), quint8((i >> 7) & 0x7F)));
        transport->read(int(sent.back().size()), sent.back().constData(), true, false);
    };
    feed(0);
    // Without this wait, message 0 might still take up a slot, and six messages would be refused
    // instead of five.
    observer.entered.acquire(); // message 0 is out of the ring, in the observer's hands
    const int extra = 5;
    for (int i = 1; i <= ringSlots + extra; ++i)
        feed(i);
    EXPECT_EQ(transport->receiveCounters().ringFull, quint64(extra));

    observer.gate.release(ringSlots + 1);
    EXPECT_TRUE(observer.waitFor(size_t(ringSlots) + 1));
    transport->Release();
    // The refused messages are the last five in sent, so the expected ones end at index ringSlots.
    // The observer's list is read without its mutex, which is why the transport is released first.
    const std::vector<QByteArray> expected(sent.begin(), sent.begin() + ringSlots + 1);
    EXPECT_EQ(observer.got, expected);
}

// The warnings of the transport's category, with the numbers each carries.
class TransportWarnings {
public:
    TransportWarnings() {
        // Set before the handler is installed, because the handler uses it and may be called from
        // another thread at once. The destructor goes the other way round. As the pointer is
        // shared, only one such object may exist at a time.
        s_self = this;
        m_previous = qInstallMessageHandler(&TransportWarnings::handle);
    }
    ~TransportWarnings() {
        qInstallMessageHandler(m_previous);
        s_self = nullptr;
    }
    std::vector<QString> lines() const {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    // The sum of the first number of every line: the drops the lines report.
    quint64 reportedDrops() const {
        quint64 sum = 0;
        static const QRegularExpression firstNumber(QStringLiteral("(\\d+)"));
        for (const QString& line : lines())
            sum += firstNumber.match(line).captured(1).toULongLong();
        return sum;
    }

private:
    // Qt takes a plain function, so the object is reached through the static pointer. Messages of
    // other kinds or categories are neither kept nor passed on to the previous handler.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type == QtWarningMsg && context.category && QByteArray(context.category) == "zel7a.transport") {
            std::lock_guard lock(s_self->m_mutex);
            s_self->m_lines.push_back(text);
        }
    }
    static inline TransportWarnings* s_self = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable std::mutex m_mutex;
    std::vector<QString> m_lines;
};

// A console flooding the input must not grow the log with every dropped
// message: a few lines report them all, the last when the input closes.
TEST(DeliveryRing, AFloodOfDropsWritesAFewLinesThatCountThemAll) {
    TransportWarnings warnings;
    TMIDITransport_zel7a* transport = MIDITransportInstance(nullptr);
    BlockingObserver observer;
    transport->registerMIDIobserver(&observer);
    transport->startPusherThread();

    // Taken before the first message, so the measured time covers every interval in which a line
    // could be written.
    const auto began = std::chrono::steady_clock::now();
    const int ringSlots = int(TMIDIEventPushThread::kRingBytes / long(sizeof(TMIDIEvent*)));
    const QByteArray m = sysex(6, 0x11);
    transport->read(int(m.size()), m.constData(), true, false);
    observer.entered.acquire();
    const int dropped = 20000;
    for (int i = 0; i < ringSlots + dropped; ++i)
        transport->read(int(m.size()), m.constData(), true, false);
    ASSERT_EQ(transport->receiveCounters().ringFull, quint64(dropped));
    EXPECT_LE(warnings.lines().size(), 1u) << "more than the first line within the interval";

    observer.gate.release(ringSlots + 1);
    ASSERT_TRUE(observer.waitFor(size_t(ringSlots) + 1));
    // Stopping reports the drops that no line has counted yet, so the sum is complete only
    // afterwards. If no interval has passed, the first line says 1 and this one 19,999.
    transport->stopPusherThread();
    // The cast rounds down to whole seconds: a run of 25 seconds allows 2 + 2 = 4 lines, and one
    // under ten seconds allows two.
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - began);
    // One line at the first drop, one an interval (10 s) after, one at the close.
    EXPECT_LE(warnings.lines().size(), size_t(2 + seconds.count() / 10));
    EXPECT_EQ(warnings.reportedDrops(), quint64(dropped));
    transport->Release();
    EXPECT_EQ(warnings.reportedDrops(), quint64(dropped)) << "reported again at the end";
}

TEST(RepeatReport, ALineAtTheFirstEventThenOneAnIntervalWithTheCountSince) {
    using namespace std::chrono_literals;
    TRepeatReport report(10s);
    // The time is passed in with each event, so the test covers thirty seconds without waiting.
    const TRepeatReport::Clock::time_point t0{};
    struct Step {
        std::chrono::milliseconds at;
        quint64 due; // what count answers
    };
    // An interval runs from the last line, not from the last event. After the line at 10000 ms,
    // the event at 10001 ms is only counted, and the one at 30000 ms reports both.
    const std::vector<Step> steps = {
        {0ms, 1},                                // the first event is reported at once
        {1ms, 0},     {5000ms, 0},  {9999ms, 0}, // within the interval: counted only
        {10000ms, 4}, // an interval after the last line: the three since and this one
        {10001ms, 0}, {30000ms, 2}, {30000ms, 0},
    };
    for (const Step& step : steps)
        EXPECT_EQ(report.count(t0 + step.at), step.due) << step.at.count() << " ms";
    // The second event at 30000 ms is still unreported. Taking it clears the count, so the next
    // call gives 0.
    EXPECT_EQ(report.takeUnreported(), 1u);
    EXPECT_EQ(report.takeUnreported(), 0u);
}

TEST(DeliveryRing, StopDiscardsQueuedMessagesWithoutLeaking) {
    TMIDITransport_zel7a* transport = MIDITransportInstance(nullptr);
    BlockingObserver observer;
    transport->registerMIDIobserver(&observer);
    transport->startPusherThread();
    for (int i = 0; i < 10; ++i) {
        const QByteArray m = sysex(8, quint8(i));
        transport->read(int(m.size()), m.constData(), true, false);
    }
    observer.entered.acquire();
    // More permits than messages, given before the stop: a delivery thread still held in the
    // observer could not come to an end.
    observer.gate.release(100);
    transport->stopPusherThread(); // the nine queued ones go with the thread (LeakSanitizer checks)
    transport->Release();
    // Message 0 was already in the observer's hands and is recorded in any case. How many of the
    // others follow before the stop takes hold depends on timing.
    EXPECT_GE(observer.got.size(), 1u);
    EXPECT_LE(observer.got.size(), 10u);
}

} // namespace

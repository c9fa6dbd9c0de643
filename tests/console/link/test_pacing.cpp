// Pacing of the messages to the console, and the gate every message passes:
// on a clock the test drives, never on real pauses.

#include "MessageTestSupport.h"

#include "console/link/SendPacer.h"
#include "memapi/MemAPITask_zel7a.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace link_test;

namespace {

// Sends a message at each gap (milliseconds after the previous one went) and
// answers the 1-based numbers of the messages that had to wait, each
// checked to wait the pause.
std::vector<int> waitingSends(SendPacer& pacer, std::int64_t& now, const std::vector<int>& gaps) {
    std::vector<int> waited;
    for (std::size_t i = 0; i < gaps.size(); ++i) {
        now += gaps[i];
        if (const int wait = pacer.admit(); wait > 0) {
            EXPECT_EQ(wait, 30) << "message " << i + 1;
            waited.push_back(int(i) + 1);
            now += wait;
        }
    }
    return waited;
}

std::vector<int> repeat(int gap, int count) {
    return std::vector<int>(std::size_t(count), gap);
}

std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(SendPacer, BurstsWaitAfterFortyEightCountedMessages) {
    const struct {
        const char* what;
        std::vector<int> gaps;
        std::vector<int> waiting;
    } cases[] = {
        // The first message is not counted: 49 go at once.
        {"99 messages 1 ms apart", repeat(1, 99), {50, 99}},
        {"100 messages 40 ms apart", repeat(40, 100), {}},
        {"exactly the window apart", repeat(30, 60), {}},
        {"just inside the window", repeat(29, 99), {50, 99}},
        // A message after a quiet spell is not counted and keeps the count.
        {"a quiet spell inside a burst", repeat(1, 30) + repeat(50, 1) + repeat(1, 30), {51}},
    };
    for (const auto& c : cases) {
        std::int64_t now = 1000;
        SendPacer pacer({}, [&] { return now; });
        EXPECT_EQ(waitingSends(pacer, now, c.gaps), c.waiting) << c.what;
    }
}

TEST(SendPacer, SpacedMessagesLeaveTheCountAlone) {
    std::int64_t now = 0;
    SendPacer pacer({}, [&] { return now; });
    waitingSends(pacer, now, repeat(1, 6));
    ASSERT_EQ(pacer.burstCount(), 5);
    EXPECT_TRUE(waitingSends(pacer, now, repeat(40, 100)).empty());
    EXPECT_EQ(pacer.burstCount(), 5);
}

TEST(SendPacer, SendersOnSeveralThreadsShareOneCount) {
    // All at one instant: every message after the first is counted, so the
    // pauses follow from the total alone, whatever the interleaving.
    SendPacer pacer({}, [] { return std::int64_t(5000); });
    constexpr int kThreads = 4;
    constexpr int kEach = 245;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kEach; ++i)
                pacer.admit();
        });
    for (std::thread& t : threads)
        t.join();
    constexpr int counted = kThreads * kEach - 1;
    EXPECT_EQ(pacer.pauses(), counted / 49);
    EXPECT_EQ(pacer.burstCount(), counted % 49);
}

TEST(SendPacer, ASenderDuringAnotherOnesPauseWaitsForItsEnd) {
    std::int64_t now = 0;
    SendPacer pacer({}, [&] { return now; });
    waitingSends(pacer, now, repeat(0, 49));
    // The 50th pauses; one sent 10 ms into that pause goes after it.
    EXPECT_EQ(pacer.admit(), 30);
    now += 10;
    EXPECT_EQ(pacer.admit(), 20);
}

// A memory API whose pacing runs on the test's clock; each wait moves the
// clock on and is recorded with whether the memory mutex was free meanwhile.
struct PacedMemAPI {
    std::atomic<std::int64_t> now{1000};
    QMutex waitsMutex;
    std::vector<int> waits;
    std::atomic<int> waitsUnderMutex{0};
    RecordingProxy recorder;
    MemAPIPtr api;

    explicit PacedMemAPI(const TimingPolicy& timing = shortTiming()) : api(makeMemAPI(consoleStays(timing))) {
        // The memory API goes first of the members, so the clock outlives it.
        api->setPacingClock([this] { return now.load(); }, [this](int ms) { onWait(ms); });
    }

    void onWait(int ms) {
        // Another thread must be able to take the memory mutex while a
        // sender waits (given a moment, as others may hold it briefly).
        bool free = false;
        std::thread([&] {
            const QDeadlineTimer patience(2000);
            while (!free && !patience.hasExpired()) {
                free = codeSaysYes(api->MAPI_tryLock());
                if (free)
                    api->MAPI_lock(false);
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }).join();
        if (!free)
            ++waitsUnderMutex;
        QMutexLocker lock(&waitsMutex);
        waits.push_back(ms);
        now += ms;
    }
    std::size_t waitCount() {
        QMutexLocker lock(&waitsMutex);
        return waits.size();
    }
};

TEST(ConsoleSend, NothingLeavesUnlessFullyOnlineAndRefusalsLeaveThePacingAlone) {
    PacedMemAPI paced;
    OrlanIMemAPI& api = *paced.api;
    const SysexBytes message = buildStatusRequest(0);
    const auto send = [&](const void* data, int length) { return api.MAPI_sendMIDI(data, length); };

    // No proxy: coming online sends nothing.
    api.consoleAlive();
    ASSERT_EQ(api.MAPI_online(), 3u);
    EXPECT_EQ(send(message.data(), int(message.size())), kMAPI_Failed);
    paced.recorder.attachTo(api);
    EXPECT_EQ(send(nullptr, 7), kMAPI_Failed);
    EXPECT_EQ(send(message.data(), 0), kMAPI_Failed);
    api.MAPI_setOnline(1);
    EXPECT_EQ(send(message.data(), int(message.size())), kMAPI_Failed);
    EXPECT_EQ(paced.recorder.attempts(), 0);
    api.MAPI_setOnline(3);
    paced.recorder.clear();

    // The start-up requests were the first messages: their pacing is what a
    // fresh memory API shows.
    const int startup = paced.recorder.attempts();
    ASSERT_GT(startup, 0);
    ASSERT_LT(startup, 49);
    EXPECT_EQ(api.pacer().burstCount(), startup - 1);
    for (int i = startup; i < 99; ++i) {
        paced.now += 1;
        EXPECT_EQ(send(message.data(), int(message.size())), kMAPI_OK);
    }
    EXPECT_EQ(paced.waits, (std::vector<int>{30, 30}));
    EXPECT_EQ(paced.recorder.attempts(), 99);
    // The proxy refusing is a failure.
    paced.recorder.refuseFrom(100);
    EXPECT_EQ(send(message.data(), int(message.size())), kMAPI_Failed);
}

TEST(ConsoleSend, TheWorkerWaitsWithoutTheMemoryMutex) {
    PacedMemAPI paced;
    OrlanIMemAPI& api = *paced.api;
    paced.recorder.attachTo(api);
    api.consoleAlive();
    // More changes than one burst, on a clock that stands still.
    for (short c = 0; c < 60; ++c)
        api.MAPI_setValue(kInputFader, 0, c, 100 + c, kDirtyMaskAll, 1);
    ASSERT_TRUE(processUntil([&] { return paced.waitCount() >= 1 && paced.recorder.sent().size() >= 60; }));
    EXPECT_EQ(paced.waitsUnderMutex.load(), 0);
}

TEST(ConsoleSend, TheStartUpRequestsWaitWithoutTheMemoryMutex) {
    PacedMemAPI paced;
    OrlanIMemAPI& api = *paced.api;
    paced.recorder.attachTo(api);
    // Coming online three times at one instant sends more than one burst.
    for (int i = 0; i < 3; ++i) {
        api.consoleAlive();
        api.consoleNotResponding();
    }
    EXPECT_GE(paced.waitCount(), 1u);
    EXPECT_EQ(paced.waitsUnderMutex.load(), 0);
}

TEST(ConsoleSend, WholeEffectChannelsGoAsOneMessageEach) {
    OnlineMemAPI online(idleWorkerTiming());
    OrlanIMemAPI& api = *online.api;
    const struct {
        short parameter;
        short channel;
    } changes[] = {{3, 1}, {7, 1}, {3, 4}};
    for (const auto& c : changes) {
        const int top = api.MAPI_maxValue(kEffect, c.parameter, c.channel, nullptr);
        ASSERT_NE(online.value(kEffect, c.parameter, c.channel), top);
        api.MAPI_setValue(kEffect, c.parameter, c.channel, top, kDirtyMaskAll, 1);
    }
    api.MAPI_task(nullptr)->alert(true);
    ASSERT_TRUE(processUntil([&] { return online.recorder.sent().size() >= 2; }));
    processUntil([] { return false; }, 30);
    // Other modules may follow the effect's changes; only kEffect is looked at.
    const QByteArray effectHead = QByteArray::fromHex("f07d103e0f01777f");
    QList<QByteArray> sent;
    for (const QByteArray& m : online.recorder.sent())
        if (m.startsWith(effectHead))
            sent << m;
    ASSERT_EQ(sent.size(), 2);
    const int params = api.MAPI_numParams(kEffect, nullptr);
    for (int i = 0; i < 2; ++i) {
        const short channel = i == 0 ? 1 : 4;
        std::vector<std::int32_t> values;
        for (short p = 0; p < params; ++p) {
            long v = 0;
            api.MAPI_getValueForConsole(&v, kEffect, p, channel);
            values.push_back(std::int32_t(v));
        }
        EXPECT_EQ(sent[i], bytesOf(buildWholeElement(0, kEffect, kAllParameters, channel, values).value))
            << i;
    }
}

} // namespace

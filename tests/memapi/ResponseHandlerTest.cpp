#include "memapi/TResponseHandler_zel7a.h"
#include "tests/support/memapi/TestMemAPI.h"

#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Recognises replies whose first byte is its tag; the second byte is the
// reply's code.
class TagWaiter : public TResponseHandler_zel7a {
public:
    TagWaiter(IMemAPI& api, quint8 tag) : TResponseHandler_zel7a(api), m_tag(tag) {}
    void match(const unsigned char* message, int length) override {
        if (length >= 2 && message[0] == m_tag)
            msgReceived(qint8(message[1]));
    }

private:
    quint8 m_tag;
};

// What the console link's parser does with an incoming reply: offer it to
// the installed waiter, under the memory mutex.
void offerReply(TestMemAPI& api, quint8 tag, qint8 code) {
    const unsigned char reply[] = {tag, quint8(code)};
    api.MAPI_lock(true);
    if (TResponseHandler_zel7a* handler = api.responseHandler())
        handler->match(reply, 2);
    api.MAPI_lock(false);
}

const char kRequest[] = "\xF0\x43\x10\xF7";

} // namespace

TEST(ResponseHandler, AnswersByWhatTheConsoleDid) {
    struct Case {
        const char* what;
        long sendResult;
        int replyTag; // -1: no reply
        qint8 replyCode;
        long expected;
    } cases[] = {
        {"matching reply", kMAPI_OK, 7, 0, kMAPI_OK},
        {"reply with a code", kMAPI_OK, 7, -5, -5},
        {"reply for another request", kMAPI_OK, 8, 0, kMAPI_NoReply},
        {"no reply", kMAPI_OK, -1, 0, kMAPI_NoReply},
        {"send refused", kMAPI_Failed, -1, 0, kMAPI_NoReply},
    };
    for (const Case& c : cases) {
        TestMemAPI api;
        std::thread console;
        api.onSendMIDI = [&](const void*, int) {
            if (c.replyTag >= 0)
                console = std::thread([&] { offerReply(api, quint8(c.replyTag), c.replyCode); });
            return c.sendResult;
        };
        auto* waiter = new TagWaiter(api, 7);
        // A reply that will come is given all the time it needs.
        const int timeoutMs = c.replyTag == 7 ? 60000 : 30;
        EXPECT_EQ(waiter->wait(kRequest, 4, timeoutMs), c.expected) << c.what;
        if (console.joinable())
            console.join();
        EXPECT_EQ(api.responseHandler(), nullptr) << c.what;
        processPostedEvents();
    }
}

TEST(ResponseHandler, ReplyInTimeEndsTheWaitAtOnce) {
    TestMemAPI api;
    std::thread console;
    api.onSendMIDI = [&](const void*, int) {
        console = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            offerReply(api, 7, 0);
        });
        return kMAPI_OK;
    };
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ((new TagWaiter(api, 7))->wait(kRequest, 4, 60000), kMAPI_OK);
    EXPECT_LT(clock.elapsed(), 30000);
    console.join();
    processPostedEvents();
}

TEST(ResponseHandler, NothingIsSentForLengthZero) {
    TestMemAPI api;
    int sends = 0;
    api.onSendMIDI = [&](const void*, int) {
        ++sends;
        return kMAPI_OK;
    };
    std::thread console([&] {
        while (!api.responseHandler())
            std::this_thread::yield();
        offerReply(api, 7, 0);
    });
    auto* waiter = new TagWaiter(api, 7);
    EXPECT_EQ(waiter->wait(nullptr, 0, 60000), kMAPI_OK);
    console.join();
    EXPECT_EQ(sends, 0);
    processPostedEvents();
}

TEST(ResponseHandler, CancelAnswersRefused) {
    TestMemAPI api;
    std::thread canceller;
    api.onSendMIDI = [&](const void*, int) {
        canceller = std::thread([&] { api.MAPI_cancelRecall(); });
        return kMAPI_OK;
    };
    EXPECT_EQ((new TagWaiter(api, 7))->wait(kRequest, 4, 60000), kMAPI_Cancelled);
    canceller.join();
    processPostedEvents();
}

// The reply arrives while the request is still being sent, from a thread
// that holds the memory mutex, and the send itself needs that mutex: the
// waiter must not be holding anything the reply needs.
TEST(ResponseHandler, ReplyDuringTheSendIsNeitherLostNorDeadlocked) {
    TestMemAPI api;
    std::atomic<bool> consoleHasMutex{false};
    std::thread console;
    api.onSendMIDI = [&](const void*, int) {
        console = std::thread([&] {
            api.MAPI_lock(true);
            consoleHasMutex = true;
            if (TResponseHandler_zel7a* handler = api.responseHandler()) {
                const unsigned char reply[] = {7, 0};
                handler->match(reply, 2);
            }
            api.MAPI_lock(false);
        });
        while (!consoleHasMutex)
            std::this_thread::yield();
        api.MAPI_lock(true); // as the console link's send does
        api.MAPI_lock(false);
        return kMAPI_OK;
    };
    std::atomic<long> result{-1};
    // A QThread of its own deletes the finished waiter when it ends.
    std::unique_ptr<QThread> requester(
        QThread::create([&] { result = (new TagWaiter(api, 7))->wait(kRequest, 4, 60000); }));
    requester->start();
    if (!requester->wait(QDeadlineTimer(20000))) {
        ADD_FAILURE() << "the waiter and the reply deadlocked";
        std::_Exit(1);
    }
    console.join();
    EXPECT_EQ(result, kMAPI_OK);
}

// Two threads wait at once (a library command while a synchronisation
// waits): the later wait takes over, and the earlier one, ending, leaves it
// installed.
TEST(ResponseHandler, AnEndingWaitLeavesALaterOneInstalled) {
    TestMemAPI api;
    const char laterRequest[] = "\xF0\x43\x20\xF7";
    auto* earlier = new TagWaiter(api, 1);
    std::atomic<long> laterResult{-1};
    std::unique_ptr<QThread> later(
        QThread::create([&] { laterResult = (new TagWaiter(api, 2))->wait(laterRequest, 4, 60000); }));
    api.onSendMIDI = [&](const void* data, int) {
        if (static_cast<const char*>(data)[2] == laterRequest[2])
            return kMAPI_OK;
        later->start();
        while (!api.responseHandler() || api.responseHandler() == earlier)
            std::this_thread::yield();
        return kMAPI_OK;
    };
    EXPECT_EQ(earlier->wait(kRequest, 4, 0), kMAPI_NoReply);
    TResponseHandler_zel7a* installed = api.responseHandler();
    EXPECT_NE(installed, nullptr);
    offerReply(api, 2, 0);
    ASSERT_TRUE(later->wait(QDeadlineTimer(60000)));
    EXPECT_EQ(laterResult, kMAPI_OK);
    EXPECT_EQ(api.responseHandler(), nullptr);
    processPostedEvents();
}

// Blocks of an earlier transfer keep arriving while the next waiter is
// built: the memory API must not hand that waiter to the delivering thread
// before it is whole, nor before its wait, so nothing reaches it until then.
class BuiltWhileRepliesArrive : public TResponseHandler_zel7a {
public:
    BuiltWhileRepliesArrive(IMemAPI& api, std::atomic<int>& offered, const std::function<void()>& meanwhile)
        : TResponseHandler_zel7a(api), m_offered(offered) {
        meanwhile();
        m_tag = 7;
    }
    void match(const unsigned char* message, int length) override {
        ++m_offered;
        if (length >= 2 && message[0] == m_tag)
            msgReceived(qint8(message[1]));
    }

private:
    std::atomic<int>& m_offered;
    quint8 m_tag = 0;
};

TEST(ResponseHandler, NothingReachesAWaiterBeforeItsWait) {
    TestMemAPI api;
    std::atomic<int> offered{0};
    // The delivering thread, while the waiter is being built.
    auto* waiter = new BuiltWhileRepliesArrive(api, offered,
                                               [&] { std::thread([&] { offerReply(api, 7, 0); }).join(); });
    EXPECT_EQ(offered, 0);
    EXPECT_EQ(api.responseHandler(), nullptr);

    // Its own wait hands it over: the console's reply reaches it.
    std::thread console;
    api.onSendMIDI = [&](const void*, int) {
        console = std::thread([&] { offerReply(api, 7, -5); });
        return kMAPI_OK;
    };
    EXPECT_EQ(waiter->wait(kRequest, 4, 60000), -5);
    console.join();
    EXPECT_EQ(offered, 1);
    processPostedEvents();
}

// A waiter that asks to be installed while it is built is refused.
class EagerWaiter : public TResponseHandler_zel7a {
public:
    explicit EagerWaiter(IMemAPI& api)
        : TResponseHandler_zel7a(api), installed(api.MAPI_setResponseHandler(this)) {}
    const long installed;
};

TEST(ResponseHandler, OnlyAWaiterInItsWaitIsInstalled) {
    TestMemAPI api;
    auto* eager = new EagerWaiter(api);
    EXPECT_EQ(eager->installed, kMAPI_Failed);
    EXPECT_EQ(api.responseHandler(), nullptr);
    EXPECT_EQ(eager->wait(nullptr, 0, 0), kMAPI_NoReply);
    EXPECT_EQ(api.responseHandler(), nullptr);
    processPostedEvents();
}

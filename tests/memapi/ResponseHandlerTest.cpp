#include "memapi/TResponseHandler_zel7a.h"
#include "tests/support/memapi/TestMemAPI.h"

#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <cstdlib>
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

TEST(ResponseHandler, LeavesANewerWaiterInstalled) {
    TestMemAPI api;
    auto* older = new TagWaiter(api, 1);
    auto* newer = new TagWaiter(api, 2);
    EXPECT_EQ(api.responseHandler(), newer);
    EXPECT_EQ(older->wait(nullptr, 0, 1), kMAPI_NoReply);
    EXPECT_EQ(api.responseHandler(), newer);
    delete newer;
    EXPECT_EQ(api.responseHandler(), nullptr);
    processPostedEvents();
}

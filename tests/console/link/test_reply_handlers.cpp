// The waiters for the console's replies: each completes only on its own
// reply, byte for byte, and hands back the console's result.

#include "MessageTestSupport.h"

#include "console/link/ReplyHandlers.h"
#include "tests/support/sysex/ConsoleSysex.h"

#include <QCoreApplication>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace link_test;
using namespace console_sysex;

namespace {

// The expected result wherever the replies fed include none of the waiter's own, the time-out
// passes, or the request cannot leave; as a long it sits beside the other results in ReplyCase.
constexpr long kNoReply = kMAPI_NoReply;

// Replies as the console sends them.
SysexBytes bulkPacket(std::string_view console, int entry, int block, int blocksMinus1) {
    // The block count travels less one and blocks count from 0: block 1 with blocksMinus1 2 is the
    // second of three, and block 2 with 2 is the last.
    return libraryMessage(0, "RBulkPkt", console, entry, {std::uint8_t(block), std::uint8_t(blocksMinus1)});
}
SysexBytes bulkReceived(std::string_view console, int entry, std::int32_t result) {
    return libraryMessage(0, "RBulkRcv", console, entry, value5(result));
}
SysexBytes stored(std::string_view type, int entry, std::int32_t result) {
    // Two zero bytes stand before the result here, four in a clear's reply and none in a
    // protect's, so the result's place depends on the kind of reply.
    return libraryMessage(0, "RLibStr_", type, entry, SysexBytes{0, 0} + value5(result));
}
SysexBytes cleared(std::string_view type, int entry, std::int32_t result) {
    return libraryMessage(0, "RLibClr_", type, entry, SysexBytes{0, 0, 0, 0} + value5(result));
}
SysexBytes protectedReply(std::string_view type, int entry, std::int32_t result) {
    return libraryMessage(0, "RLibPrtc", type, entry, value5(result));
}
// LibExist carries the used flag where other replies carry the entry.
SysexBytes exists(std::string_view type, int used, int first, int last) {
    // A used flag of 1 becomes 128, so it sits just above the low seven bits of the entry field,
    // which stay 0.
    return libraryMessage(0, "LibExist", type, used << 7, SysexBytes{0} + bytes14({first, last}));
}
SysexBytes readOnlyMax(std::string_view type, int maximum) {
    // The maximum takes the entry's place and no data follows, so this reply has no result of the
    // console's to hand back; its waiter ends with 0.
    return libraryMessage(0, "LibRdMax", type, maximum);
}

// The message less the byte before its F7.
SysexBytes oneShort(SysexBytes message) {
    // end() - 1 is the F7 and end() - 2 the last data byte. The message still closes properly and
    // only its length is wrong. It needs at least two bytes.
    message.erase(message.end() - 2);
    return message;
}

struct ReplyCase {
    const char* what;
    // A factory rather than a waiter, because the rows are written before the API they run against
    // exists, and each waiter is made only when its row's turn comes.
    std::function<TResponseHandler_zel7a*(IMemAPI&)> make;
    // Fed in this order; where a row expects completion, the reply that brings it stands last,
    // after those the waiter must pass over.
    std::vector<SysexBytes> replies;
    long result;
};

TEST(ReplyHandlers, EachWaiterCompletesOnItsOwnReplyOnly) {
    // For block 1 of 0 to 2 the RBulkPkt is enough and gives 0, while an RBulkRcv is ignored. For
    // block 2 it is the reverse: completing on the packet would give 0, not the -5 that RBulkRcv
    // brings.
    const ReplyCase cases[] = {
        // Bulk blocks: block 1 of 3, then the last one.
        {"block acknowledged",
         [](IMemAPI& a) { return new TBulkResponseHandler(a, "SCENE___", 12, 1, 2); },
         {bulkPacket("SCENE___", 12, 1, 2)},
         0},
        {"another block, entry or console name",
         [](IMemAPI& a) { return new TBulkResponseHandler(a, "SCENE___", 12, 1, 2); },
         {bulkPacket("SCENE___", 12, 2, 2), bulkPacket("SCENE___", 11, 1, 2),
          bulkPacket("INPUTCH_", 12, 1, 2), bulkReceived("SCENE___", 12, 0)},
         kNoReply},
        {"the last block carries the console's result",
         [](IMemAPI& a) { return new TBulkResponseHandler(a, "SCENE___", 12, 2, 2); },
         {bulkPacket("SCENE___", 12, 2, 2), bulkReceived("SCENE___", 12, -5)},
         -5},
        // Library edits.
        {"cleared",
         [](IMemAPI& a) { return new TLibEditResponseHandler(a, "GATE____", 40, "RLibClr_"); },
         {cleared("GATE____", 40, 0)},
         0},
        {"cleared with the console's failure",
         [](IMemAPI& a) { return new TLibEditResponseHandler(a, "GATE____", 40, "RLibClr_"); },
         {cleared("GATE____", 40, -7)},
         -7},
        {"a clear of another data type, entry or kind",
         [](IMemAPI& a) { return new TLibEditResponseHandler(a, "GATE____", 40, "RLibClr_"); },
         {cleared("COMP____", 40, 0), cleared("GATE____", 41, 0), stored("GATE____", 40, 0)},
         kNoReply},
        {"a reply name of seven characters never matches",
         [](IMemAPI& a) { return new TLibEditResponseHandler(a, "GATE____", 40, "RLibClr"); },
         {cleared("GATE____", 40, 0)},
         kNoReply},
        {"stored",
         [](IMemAPI& a) { return new TLibStoreRecallResponseHandler(a, "SCENE___", 7, "RLibStr_"); },
         {cleared("SCENE___", 7, 0), stored("SCENE___", 7, 3)},
         3},
        {"protected",
         [](IMemAPI& a) { return new TLibAttributeResponseHandler(a, "EQ______", 9, "RLibPrtc"); },
         {protectedReply("EQ______", 8, 1), protectedReply("EQ______", 9, 0)},
         0},
        {"read-only maximum",
         [](IMemAPI& a) { return new TLibReadOnlyMaxResponseHandler(a, "SCENE___"); },
         {readOnlyMax("GATE____", 2), readOnlyMax("SCENE___", 2)},
         0},
        {"a read-only maximum of another library",
         [](IMemAPI& a) { return new TLibReadOnlyMaxResponseHandler(a, "SCENE___"); },
         {readOnlyMax("GATE____", 2)},
         kNoReply},
        // A reply cut short is no reply.
        {"a cut reply",
         [](IMemAPI& a) { return new TLibAttributeResponseHandler(a, "EQ______", 9, "RLibPrtc"); },
         {oneShort(protectedReply("EQ______", 9, 0))},
         kNoReply},
    };
    OnlineMemAPI online;
    // One plain parameter request serves every row: a waiter matches replies against what its
    // constructor was given, not against the request sent.
    const SysexBytes request = buildParamRequest(0, kMixFader, 0, 2).value;
    for (const ReplyCase& c : cases) {
        TResponseHandler_zel7a* waiter = c.make(*online.api);
        // Made, it is not yet the dispatch's: only its wait hands it over.
        EXPECT_EQ(online.api->responseHandler(), nullptr) << c.what;
        EXPECT_EQ(waitAnswered(online, waiter, request, c.replies), c.result) << c.what;
        // Holds after a wait without reply too. All rows share one API, so a waiter left
        // registered would also fail the next row's first check.
        EXPECT_EQ(online.api->responseHandler(), nullptr) << c.what;
    }
    // Lets events queued so far run while the API still exists; it goes at the end of the scope.
    QCoreApplication::processEvents();
}

TEST(ReplyHandlers, TheUsageReachesTheOutputsOnlyFromItsOwnReplyWhileItWaits) {
    OnlineMemAPI online;
    const SysexBytes request = buildParamRequest(0, kMixFader, 0, 2).value;
    // Starting at 9 makes the zeros below proof that the constructor wrote the outputs.
    quint8 used = 9;
    qint16 first = 9;
    qint16 last = 9;
    auto* waiter = new TLibExistsResponseHandler(*online.api, &used, "GATE____", &first, &last);
    EXPECT_EQ(used, 0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 0);
    // Before its wait nothing reaches the outputs.
    feed(*online.api, exists("GATE____", 1, 5, 7));
    // The reply just fed matches the waiter in every field, so only the missing wait can have kept
    // it out.
    EXPECT_EQ(used, 0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 0);
    // Runs when the request goes out, so both replies arrive inside wait(), the foreign one first.
    online.recorder.answerWith(bytesOf(request), [&] {
        feed(*online.api, exists("COMP____", 1, 5, 7));
        EXPECT_EQ(used, 0);
        EXPECT_EQ(first, 0);
        EXPECT_EQ(last, 0);
        // 130 does not fit seven bits: it is 1 * 128 + 2, so reading only the low part would give
        // 2.
        feed(*online.api, exists("GATE____", 1, 3, 130));
    });
    EXPECT_EQ(waiter->wait(request.data(), int(request.size()), 0), kMAPI_OK);
    EXPECT_EQ(used, 1);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 130);
    // Nor after it: the outputs may be gone by then.
    online.recorder.answerWith(QByteArray(), nullptr);
    feed(*online.api, exists("GATE____", 1, 40, 50));
    // The late reply carried 40 and 50, so any write after the wait would show here.
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 130);
    QCoreApplication::processEvents();
}

TEST(ReplyHandlers, AWaitEndsWithTheReplyOrItsTimeOut) {
    OnlineMemAPI online;
    OrlanIMemAPI& api = *online.api;
    const SysexBytes request = buildParamRequest(0, kMixFader, 0, 2).value;

    // The reply comes while the waiter waits.
    auto* waiter = new TParmResponseHandler(api, kMixFader, 0, 2);
    // The console thread takes the first recorded message as its cue, so nothing sent earlier may
    // remain.
    online.recorder.clear();
    std::thread console([&] {
        // Bounds the loop, so the thread ends and join() returns even if the request never goes
        // out.
        const QDeadlineTimer patience(5000);
        while (online.recorder.sent().isEmpty() && !patience.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        feed(api, paramChange(0, kMixFader, 0, 3, {1}));
    });
    EXPECT_EQ(waiter->wait(request.data(), int(request.size()), 5000), kMAPI_OK);
    // Joined before the scope ends: the thread uses locals by reference, and destroying a joinable
    // std::thread terminates the program.
    console.join();
    EXPECT_EQ(online.recorder.sent(), QList<QByteArray>{bytesOf(request)});

    // No reply in time.
    waiter = new TParmResponseHandler(api, kMixFader, 0, 2);
    EXPECT_EQ(waiter->wait(request.data(), int(request.size()), 20), kNoReply);

    // A request that cannot leave ends at once.
    api.MAPI_setOnline(1);
    waiter = new TParmResponseHandler(api, kMixFader, 0, 2);
    // The code is the same as for a time-out, so the ten-minute limit tells them apart: a wait
    // that ran it out would hold the test up.
    EXPECT_EQ(waiter->wait(request.data(), int(request.size()), 600000), kNoReply);
    QCoreApplication::processEvents();
}

TEST(ReplyHandlers, CancellingEndsTheWait) {
    OnlineMemAPI online;
    const SysexBytes request = buildParamRequest(0, kMixFader, 0, 2).value;
    auto* waiter = new TLibEditResponseHandler(*online.api, "GATE____", 40, "RLibClr_");
    // The cancel comes as the request leaves, with the waiter already registered by its wait.
    online.recorder.answerWith(bytesOf(request), [&] { online.api->MAPI_cancelRecall(); });
    // Cancelling has its own code, distinct from no reply, and must not wait out the ten minutes.
    EXPECT_EQ(waiter->wait(request.data(), int(request.size()), 600000), kMAPI_Cancelled);
    EXPECT_EQ(online.api->responseHandler(), nullptr);
    QCoreApplication::processEvents();
}

} // namespace

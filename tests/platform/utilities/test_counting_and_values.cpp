/*
 * Checks small helpers shared by the platform layer: an atomic add that answers the previous
 * value, the test for cancel codes, the main thread check, and the conversion of a GUID to CFUUID
 * bytes and back. The tests share no state, and two of them use worker threads to show behaviour
 * that one thread cannot.
 */
#include "platform/corefoundation/CFUUID.h"
#include "platform/utilities/NS_Utilities.h"
#include "platform/utilities/X_GUID_zel7a.h"

#include <gtest/gtest.h>

#include <QThread>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

TEST(InterlockedExchangeAdd, EveryCallerSeesADistinctPreviousValueUnderContention) {
    constexpr int threads = 8;
    constexpr long addsPerThread = 20000;
    long counter = 0;
    std::vector<std::vector<long>> seen(threads);
    std::vector<std::unique_ptr<QThread>> workers;
    for (int t = 0; t < threads; ++t) {
        // The reference to seen[t] is bound when the lambda is made, since t changes as the loop
        // goes on. The outer vector already has its full size, so these references stay valid.
        workers.emplace_back(QThread::create([&counter, &out = seen[t]] {
            out.reserve(addsPerThread);
            for (long i = 0; i < addsPerThread; ++i)
                out.push_back(InterlockedExchangeAdd(&counter, 1));
        }));
        workers.back()->start();
    }
    for (auto& w : workers)
        w->wait();

    EXPECT_EQ(counter, threads * addsPerThread);
    // Lost or duplicated "before" values are what a torn add shows first.
    std::vector<long> all;
    for (const auto& s : seen)
        all.insert(all.end(), s.begin(), s.end());
    std::sort(all.begin(), all.end());
    // 8 threads with 20000 adds must give 0 to 159999 once each. After sorting, a lost or repeated
    // value shows as the first index that differs.
    for (long i = 0; i < long(all.size()); ++i)
        ASSERT_EQ(all[i], i);
}

TEST(InterlockedExchangeAdd, AnswersTheValueBeforeTheAdd) {
    long count = 1;
    EXPECT_EQ(InterlockedExchangeAdd(&count, 1) + 1, 2);  // AddRef's new count
    EXPECT_EQ(InterlockedExchangeAdd(&count, -1) - 1, 1); // Release's new count
    EXPECT_EQ(count, 1);
}

TEST(Aborted, KnowsTheCancelCodesInBothWidths) {
    // Where long has 64 bits, the same 32-bit code can arrive as 2147483655 or, sign-extended, as
    // -2147483641. Both must count as cancelled, and their neighbours must not.
    const struct {
        long code;
        bool cancelled;
    } cases[] = {
        {0x80000007L, true},  {long(qint32(0x80000007u)), true},  {1223, true},  {0, false},
        {0x80000008L, false}, {long(qint32(0x80000008u)), false}, {1222, false}, {-1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NS_Utilities::aborted(c.code), c.cancelled) << std::hex << c.code;
}

TEST(MainThreadRunning, IsTrueOnlyOnTheGuiThread) {
    EXPECT_TRUE(NS_Utilities::mainThreadRunning());
    // Starts as true, so the test also fails if the worker never runs.
    bool onWorker = true;
    std::unique_ptr<QThread> worker(QThread::create([&] { onWorker = NS_Utilities::mainThreadRunning(); }));
    worker->start();
    worker->wait();
    EXPECT_FALSE(onWorker);
}

TEST(X_GUID, ConvertsToCFUUIDByteOrderAndBack) {
    // The first three fields turn into bytes with the highest first, 0x26A83D06 giving 26 A8 3D
    // 06, while the last eight are already single bytes and keep their order.
    const X_GUID_zel7a guid(0x26A83D06, 0x6359, 0x4AEE, 0xBD, 0x8E, 0x1E, 0x48, 0xD9, 0xA5, 0xBE, 0x6B);
    const CFUUIDBytes expected{0x26, 0xA8, 0x3D, 0x06, 0x63, 0x59, 0x4A, 0xEE,
                               0xBD, 0x8E, 0x1E, 0x48, 0xD9, 0xA5, 0xBE, 0x6B};
    EXPECT_EQ(guid.toCFUUIDBytes(), expected);
    EXPECT_EQ(X_GUID_zel7a::fromCFUUIDBytes(expected), guid);
    EXPECT_EQ(CFUUIDGetUUIDBytes(CFUUIDGetConstantUUIDWithBytes(nullptr, 0x26, 0xA8, 0x3D, 0x06, 0x63, 0x59,
                                                                0x4A, 0xEE, 0xBD, 0x8E, 0x1E, 0x48, 0xD9,
                                                                0xA5, 0xBE, 0x6B)),
              guid.toCFUUIDBytes());
    // The value in memory stays in host order, as the add-ons write it.
    static_assert(sizeof(X_GUID_zel7a) == 16);
    // Differs in the last byte alone, so a comparison that stops early would be caught.
    EXPECT_FALSE(guid ==
                 X_GUID_zel7a(0x26A83D06, 0x6359, 0x4AEE, 0xBD, 0x8E, 0x1E, 0x48, 0xD9, 0xA5, 0xBE, 0x6C));
}

} // namespace

/*
 * Checks a byte ring that passes fixed-size values from a writer to a reader. Most tests move
 * whole pointers through push() and pop(), which turn the byte counts of write() and read() into
 * success or failure. They cover order across the wrap, refusal when full, short reads and one
 * thread on either side.
 */
#include "platform/utilities/CircularBuffer.h"

#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <memory>
#include <vector>

namespace {

// The transport's use: message pointers, one whole pointer per write.
bool push(CircularBuffer& ring, quintptr value) {
    return ring.write(&value, sizeof value) == long(sizeof value);
}

bool pop(CircularBuffer& ring, quintptr& value) {
    return ring.read(&value, sizeof value) == long(sizeof value);
}

TEST(CircularBuffer, KeepsFifoOrderAcrossTheWrap) {
    CircularBuffer ring(5 * sizeof(quintptr));
    quintptr next = 1, expected = 1, got = 0;
    // Three rounds of "fill to four, drain three" walk the ring round its end.
    for (int round = 0; round < 6; ++round) {
        // The first round writes four values and the other five write three, 19 in all. With room
        // for five, the ring therefore wraps several times, and one value is left for the loop
        // below.
        while (ring.avail() < long(4 * sizeof(quintptr)))
            ASSERT_TRUE(push(ring, next++));
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(pop(ring, got));
            EXPECT_EQ(got, expected++);
        }
    }
    while (pop(ring, got))
        EXPECT_EQ(got, expected++);
    EXPECT_EQ(expected, next);
    EXPECT_EQ(ring.avail(), 0);
}

TEST(CircularBuffer, RefusesAWriteThatDoesNotFitAndKeepsWhatItHolds) {
    CircularBuffer ring(3 * sizeof(quintptr));
    for (quintptr v = 1; v <= 3; ++v)
        ASSERT_TRUE(push(ring, v));
    EXPECT_FALSE(push(ring, 99));
    EXPECT_EQ(ring.avail(), long(3 * sizeof(quintptr)));

    // A write only partly fitting is refused whole, never cut.
    quintptr got = 0;
    ASSERT_TRUE(pop(ring, got));
    // One slot is free here and the pair needs two.
    const quintptr pair[2] = {98, 99};
    EXPECT_EQ(ring.write(pair, sizeof pair), 0);
    for (quintptr v = 2; v <= 3; ++v) {
        ASSERT_TRUE(pop(ring, got));
        EXPECT_EQ(got, v);
    }
    EXPECT_FALSE(pop(ring, got));
}

TEST(CircularBuffer, ReadTakesNoMoreThanIsHeld) {
    CircularBuffer ring(8);
    const char text[] = "abc";
    ASSERT_EQ(ring.write(text, 3), 3);
    char out[8] = {};
    // Asking for 8 bytes yields the 3 held. The zeroed array supplies the end of the string for
    // the comparison.
    EXPECT_EQ(ring.read(out, 8), 3);
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(ring.read(out, 8), 0);
    EXPECT_EQ(ring.write(text, 0), 0);
    EXPECT_EQ(ring.write(text, -1), 0);
}

TEST(CircularBuffer, OneWriterAndOneReaderThreadKeepOrder) {
    constexpr quintptr count = 200000;
    // With 8-byte pointers this holds 2048 values, so 200000 of them go round about 97 times.
    CircularBuffer ring(16384);
    std::atomic<bool> stop{false};
    std::unique_ptr<QThread> writer(QThread::create([&] {
        for (quintptr v = 1; v <= count && !stop;)
            if (push(ring, v))
                ++v;
            else
                QThread::yieldCurrentThread();
    }));
    writer->start();
    quintptr expected = 1, got = 0;
    while (expected <= count) {
        if (!pop(ring, got)) {
            QThread::yieldCurrentThread();
            continue;
        }
        if (got != expected)
            break;
        ++expected;
    }
    // If the reader gave up on a wrong value, the writer could retry on a full ring for ever. The
    // flag ends its loop so that wait() returns.
    stop = true;
    writer->wait();
    EXPECT_EQ(expected, count + 1) << "got " << got << " where " << expected << " was due";
    EXPECT_EQ(ring.avail(), 0);
}

} // namespace

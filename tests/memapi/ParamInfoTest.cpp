/*
 * Pins down the byte layout of a parameter record and how its reader and writer behave with short,
 * missing or proxy-supplied input. The helper turns a TParamInfo into bytes, and the tests compare
 * those bytes or read them back. The last test covers the scope helper that raises a counter while
 * a refresh runs.
 */
#include "memapi/TParamInfo.h"
#include "tests/support/memapi/TestMemAPI.h"

#include "memapi/CSimpleNotifier_zel7a.h"

#include <QBuffer>
#include <QDataStream>
#include <gtest/gtest.h>

namespace {

QByteArray streamed(const TParamInfo& info) {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // Nothing more is called on the writer: its constructor has to put the whole record into the
    // stream.
    TParamInfoWriter_zel7a writer(info, &stream);
    return bytes;
}

} // namespace

TEST(ParamInfo, StreamsChannelFirstBigEndian) {
    const TParamInfo info{48, 3, 7, -20};
    // The channel 3 comes before the element 48 (hex 30), unlike the order of the struct's fields.
    // Three 16-bit numbers and one 32-bit value make 10 bytes.
    EXPECT_EQ(streamed(info).toHex(' '), QByteArray("00 03 00 30 00 07 ff ff ff ec"));
}

TEST(ParamInfo, ReaderRoundTripsSeveralRecords) {
    // 70000 does not fit in 16 bits, so it also shows that the value keeps its full width.
    QByteArray bytes = streamed({48, 3, 7, -20}) + streamed({118, 5, 11, 70000});
    QDataStream in(bytes);
    TParamInfoReader_zel7a first(&in);
    TParamInfoReader_zel7a second(&in);
    EXPECT_TRUE(first.valid());
    EXPECT_EQ(first.element, 48);
    EXPECT_EQ(first.channel, 3);
    EXPECT_EQ(first.parameter, 7);
    EXPECT_EQ(first.value, -20);
    EXPECT_EQ(second.element, 118);
    EXPECT_EQ(second.value, 70000);
    EXPECT_TRUE(in.atEnd());
}

TEST(ParamInfo, ShortRecordIsRefusedAndChangesNothing) {
    const QByteArray bytes = streamed({48, 3, 7, -20});
    QDataStream good(bytes);
    TParamInfoReader_zel7a reader(&good);
    // Nine of ten bytes leave channel, element and parameter complete and only the value cut. The
    // fields must still keep 48 and -20, so nothing may be stored before the whole record has been
    // read.
    QByteArray truncated = streamed({1, 2, 3, 4}).left(9);
    QDataStream bad(truncated);
    EXPECT_FALSE(reader.read(bad));
    EXPECT_FALSE(reader.valid());
    EXPECT_EQ(reader.element, 48);
    EXPECT_EQ(reader.value, -20);
}

TEST(ParamInfo, NullStreamOnlyFillsFields) {
    TParamInfoWriter_zel7a writer(TParamInfo{5, 6, 7, 8}, nullptr);
    EXPECT_EQ(writer.parameter, 7);
    TParamInfoReader_zel7a reader(nullptr);
    EXPECT_FALSE(reader.valid());
    EXPECT_EQ(reader.element, 0);
}

TEST(ParamInfo, WriterFromProxyTakesItsAddress) {
    CSimpleNotifier_zel7a proxy(nullptr, nullptr);
    // The order here is element, parameter, channel. A parameter of -1 below means the proxy's
    // own, 7; another number replaces it in the record.
    proxy.setMemAPIaddress(48, 7, 3);
    struct Case {
        short parameter;
        qint16 written;
    } cases[] = {{-1, 7}, {5, 5}};
    for (const Case& c : cases) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        TParamInfoWriter_zel7a(proxy, 99, &out, c.parameter);
        QDataStream in(bytes);
        TParamInfoReader_zel7a back(&in);
        EXPECT_EQ(back.element, 48);
        EXPECT_EQ(back.channel, 3);
        EXPECT_EQ(back.parameter, c.written);
        EXPECT_EQ(back.value, 99);
    }
}

TEST(MemSilentHelper, OnlyRefreshKindRaisesAndNestingRestores) {
    unsigned char counter = 0;
    {
        TMemSilentHelper_zel7a outer(counter, kProcessRefresh);
        TMemSilentHelper_zel7a inner(counter, kProcessRefresh);
        EXPECT_EQ(counter, 2);
        // A helper made for another operation leaves the counter alone, both here and when the
        // scope ends; lowering it then would take the unsigned counter past zero to 255.
        TMemSilentHelper_zel7a reset(counter, kProcessReset);
        EXPECT_EQ(counter, 2);
    }
    EXPECT_EQ(counter, 0);
}

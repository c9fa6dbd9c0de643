/*
 * Checks that saved window records, preference values and compressed blocks come back as they went
 * in, and that damaged input is refused. The record and preference tests encode values, decode the
 * bytes and compare. For refusals they decode into a container that already holds an entry, so a
 * decoder that clears or half fills its output before failing is caught. The codec tests share a
 * fixture that owns one codec, and pass a length that means the room available before a call and
 * the bytes written after it.
 */
#include "host/HostCodec.h"
#include "host/HostPrefs.h"
#include "host/WorkspaceState.h"

#include <QPoint>
#include <gtest/gtest.h>

namespace {

// Builds a record whose GUID differs from the others only in its last byte, so a mix-up between
// records shows. The negative x checks that signed positions survive, as for a window partly off
// the left edge.
WindowRecord record(quint8 last, qint32 index, const QVariant& data) {
    WindowRecord r;
    r.classGuid = {0x95, 0x30, 0x4B, 0x36, 0x33, 0xF5, 0x48, 0x03,
                   0xB8, 0x7D, 0x8D, 0xFF, 0xC9, 0xE2, 0xC2, last};
    r.index = index;
    r.geometry = QRect(-20, 30, 640, 480);
    r.show = WindowRecord::Maximized;
    r.privateData = data;
    return r;
}

TEST(WorkspaceState, KeepsWindowsWithTheirStateKinds) {
    // Covers no value, both signs, and integers that need all 32 or 64 bits. The byte array is
    // given its length of 3 because it starts with a zero byte, at which a plain C string would
    // end.
    const QList<QVariant> values = {QVariant(),
                                    QVariant(true),
                                    QVariant(-7),
                                    QVariant(0xFFFFFFFFu),
                                    QVariant(qint64(-1) << 40),
                                    QVariant(quint64(1) << 63),
                                    QVariant(2.5),
                                    QVariant(QStringLiteral("Kanal ü")),
                                    QVariant(QByteArray("\0\1\2", 3))};
    QList<WindowRecord> windows;
    // Indexes start at 1 because decoding refuses 0. The record at i = 3 gets 4 + 0x4000 = 16388,
    // so an index that needs more than one byte is tried too.
    for (int i = 0; i < values.size(); ++i)
        windows.append(record(quint8(i), i + 1 + (i == 3 ? 0x4000 : 0), values.at(i)));
    QList<WindowRecord> back;
    ASSERT_TRUE(NSWorkspaceState::decode(NSWorkspaceState::encode(windows), &back));
    ASSERT_EQ(back.size(), windows.size());
    for (int i = 0; i < windows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(back[i].classGuid == windows[i].classGuid);
        EXPECT_EQ(back[i].index, windows[i].index);
        EXPECT_EQ(back[i].geometry, windows[i].geometry);
        EXPECT_EQ(back[i].show, windows[i].show);
        EXPECT_EQ(back[i].privateData, windows[i].privateData);
        // QVariant can call numbers of different types equal, so the type is compared as well: a
        // quint32 that came back as a qint64 would pass the line above.
        EXPECT_EQ(back[i].privateData.typeId(), windows[i].privateData.typeId());
    }
}

// A QPoint is not among the kinds that are stored. It costs only the value: the block still
// decodes and the record is there, with an invalid QVariant.
TEST(WorkspaceState, StateOfAnotherKindIsKeptAsNothing) {
    QList<WindowRecord> back;
    ASSERT_TRUE(
        NSWorkspaceState::decode(NSWorkspaceState::encode({record(1, 1, QVariant(QPoint(1, 2)))}), &back));
    ASSERT_EQ(back.size(), 1);
    EXPECT_FALSE(back[0].privateData.isValid());
}

TEST(WorkspaceState, RefusesEveryDamagedBlockAndKeepsWhatItHeld) {
    const QByteArray good =
        NSWorkspaceState::encode({record(1, 1, QVariant(QStringLiteral("abc"))), record(2, 2, QVariant(5))});
    const QList<WindowRecord> held = {record(9, 9, QVariant(9))};
    // True only if decoding fails and the list still holds the one record with index 9 it was
    // given.
    auto refused = [&](const QByteArray& bytes) {
        QList<WindowRecord> out = held;
        const bool ok = NSWorkspaceState::decode(bytes, &out);
        return !ok && out.size() == 1 && out[0].index == 9;
    };
    // Every cut short block.
    for (int n = 0; n < good.size(); ++n)
        EXPECT_TRUE(refused(good.left(n))) << "cut at " << n;
    // One byte too many is refused as well, so a block must end exactly where its last record
    // does.
    EXPECT_TRUE(refused(good + '\0'));

    // Offsets in the first record: magic 0, count 4, GUID 6, index 22,
    // x 26, y 30, width 34, height 38, show 42, kind 43, text length 44.
    struct Damage {
        const char* what;
        int offset;
        QByteArray bytes;
    } damages[] = {
        {"magic", 0, "ZWS2"},
        {"count beyond the limit", 4, QByteArray("\x01\x01", 2)},
        {"index 0", 22, QByteArray("\0\0\0\0", 4)},
        {"negative index", 22, QByteArray("\xFF\xFF\xFF\xFF", 4)},
        {"negative width", 34, QByteArray("\xFF\xFF\xFF\xFF", 4)},
        {"show 3", 42, QByteArray("\x03", 1)},
        {"unknown value kind", 43, QByteArray("\x63", 1)},
        {"text longer than the block", 44, QByteArray("\x00\x00\x10\x00", 4)},
        {"text longer than allowed", 44, QByteArray("\x7F\x00\x00\x00", 4)},
    };
    for (const Damage& d : damages) {
        QByteArray bad = good;
        // Puts in as many bytes as it takes out, so the block keeps its length and the later
        // offsets stay right. The text length at 44 exists because the first record holds a
        // string.
        bad.replace(d.offset, d.bytes.size(), d.bytes);
        EXPECT_TRUE(refused(bad)) << d.what;
    }
    // A bool stored as 2 is damage, not true.
    QByteArray flag = NSWorkspaceState::encode({record(1, 1, QVariant(true))});
    // The only record's value ends the block, so the last byte is the stored bool.
    flag[flag.size() - 1] = 2;
    EXPECT_TRUE(refused(flag));
}

TEST(PrefsBlock, KeepsKnownKeysAndPassesOverUnknownOnes) {
    QMap<int, QVariant> values = {{kPrefMidiDeviceNumber, 5},
                                  {kPrefConfirmPatchReplace, false},
                                  {kPrefLibraryFolder, QStringLiteral("/tmp/libs")},
                                  {4711, QStringLiteral("from a newer host")}};
    QMap<int, QVariant> back;
    ASSERT_TRUE(CHostPrefs::decodeBlock(CHostPrefs::encodeBlock(values), &back));
    // The unknown key neither fails the block nor comes back, so it is taken out of the expected
    // values.
    values.remove(4711);
    EXPECT_EQ(back, values);
}

TEST(PrefsBlock, RefusesValuesOfAnotherKindOrOutOfRange) {
    const QMap<int, QVariant> held = {{kPrefMidiDeviceNumber, 3}};
    // Kinds are not converted: the text "5" is no device number and 1 is no bool. Device number 8
    // has the right kind but is out of range, while 5 is accepted in the test above.
    for (const auto& [key, value] : std::initializer_list<std::pair<int, QVariant>>{
             {kPrefMidiDeviceNumber, QVariant(QStringLiteral("5"))},
             {kPrefMidiDeviceNumber, QVariant(8)},
             {kPrefConfirmPatchChange, QVariant(1)},
             {kPrefLibraryFolder, QVariant(12)}}) {
        SCOPED_TRACE(key);
        QMap<int, QVariant> out = held;
        EXPECT_FALSE(CHostPrefs::decodeBlock(CHostPrefs::encodeBlock({{key, value}}), &out));
        EXPECT_EQ(out, held);
    }
    const QByteArray good = CHostPrefs::encodeBlock({{kPrefMidiDeviceNumber, 2}});
    // Starts at n = 0, so an empty block is refused too.
    for (int n = 0; n < good.size(); ++n) {
        QMap<int, QVariant> out = held;
        EXPECT_FALSE(CHostPrefs::decodeBlock(good.left(n), &out)) << "cut at " << n;
        EXPECT_EQ(out, held);
    }
}

class CodecTest : public testing::Test {
protected:
    void SetUp() override { m_codec = new CHostCodec; }
    // The codec is reference counted and is not deleted here. The fixture holds the only
    // reference, so Release must answer 0; a test that leaves a reference behind fails at this
    // point.
    void TearDown() override { EXPECT_EQ(m_codec->Release(), 0); }
    CHostCodec* m_codec = nullptr;
};

TEST_F(CodecTest, CompressesAndRestoresABlock) {
    QByteArray block(3556, '\0');
    // The pattern repeats every 13 bytes (0, 7, 1, 8, 2, ...), so the packed block must come out
    // smaller than its 3556 bytes.
    for (int i = 0; i < block.size(); ++i)
        block[i] = char((i * 7) % 13);
    const long room = m_codec->MaxOutputSize(long(block.size()));
    ASSERT_GT(room, 0);
    QByteArray packed(room, '\0');
    long packedLength = room;
    ASSERT_EQ(m_codec->Compress(reinterpret_cast<const quint8*>(block.constData()), long(block.size()),
                                reinterpret_cast<quint8*>(packed.data()), &packedLength),
              0);
    EXPECT_LT(packedLength, long(block.size()));
    QByteArray restored(4096, '\0');
    // The room is larger than the block, so the comparison below also proves that the length was
    // set to 3556 and not left at 4096.
    long restoredLength = long(restored.size());
    ASSERT_EQ(m_codec->Decompress(reinterpret_cast<const quint8*>(packed.constData()), packedLength,
                                  reinterpret_cast<quint8*>(restored.data()), &restoredLength),
              0);
    EXPECT_EQ(restored.left(restoredLength), block);
    quint32 id = 0;
    EXPECT_EQ(m_codec->Identifier(&id), 0);
    EXPECT_EQ(id, 0x5A4C4942u);
}

TEST_F(CodecTest, RefusesDamageAndNeverWritesPastTheRoom) {
    const QByteArray block(2000, 'a');
    QByteArray packed(m_codec->MaxOutputSize(2000), '\0');
    long packedLength = long(packed.size());
    ASSERT_EQ(m_codec->Compress(reinterpret_cast<const quint8*>(block.constData()), 2000,
                                reinterpret_cast<quint8*>(packed.data()), &packedLength),
              0);
    // Room for half of it, with guard bytes behind.
    QByteArray out(1000 + 16, '\x5A');
    // The buffer has 1016 bytes but the codec is told of 1000. The last 16 must keep 0x5A, which
    // differs from the 'a' being unpacked, so an overrun would show.
    long room = 1000;
    EXPECT_EQ(m_codec->Decompress(reinterpret_cast<const quint8*>(packed.constData()), packedLength,
                                  reinterpret_cast<quint8*>(out.data()), &room),
              0x80000008L);
    EXPECT_EQ(out.right(16), QByteArray(16, '\x5A'));
    QByteArray garbage = packed.left(packedLength);
    const qsizetype middle = qsizetype(packedLength / 2);
    // XOR with a nonzero mask changes the byte whatever it was, and the length stays the same.
    garbage[middle] = char(garbage[middle] ^ 0x55);
    // Set anew because the call before may have changed it. With 4096 bytes for a block of 2000,
    // the refusal can only come from the damage.
    room = 4096;
    QByteArray big(4096, '\0');
    EXPECT_EQ(m_codec->Decompress(reinterpret_cast<const quint8*>(garbage.constData()), packedLength,
                                  reinterpret_cast<quint8*>(big.data()), &room),
              0x80000008L);
    long none = 10;
    // A null source with a length of 4 and, below, a valid source with a length of -1 are answered
    // with the same error as damaged data.
    EXPECT_EQ(m_codec->Decompress(nullptr, 4, reinterpret_cast<quint8*>(big.data()), &none), 0x80000008L);
    EXPECT_EQ(m_codec->Compress(reinterpret_cast<const quint8*>(block.constData()), -1,
                                reinterpret_cast<quint8*>(big.data()), &none),
              0x80000008L);
    // Too little room to compress into.
    long tiny = 4;
    EXPECT_EQ(m_codec->Compress(reinterpret_cast<const quint8*>(block.constData()), 2000,
                                reinterpret_cast<quint8*>(big.data()), &tiny),
              0x80000008L);
}

} // namespace

// Exchange files: the stream the encoder assembles, byte for byte, and the decoder on valid and
// malformed streams.
#include "console/link/KntExchangeFile.h"
#include "tests/console/link/CraftedExchange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Copies the stream out of the encoder, so the result stays valid when the same encoder is started
// again.
Bytes encode(CKntDataEncoder_zel7a& encoder) {
    unsigned long length = 0;
    const char* data = encoder.End(&length);
    return Bytes(data, data + length);
}

// data is a string built with an explicit length, so zero bytes within a record are kept and
// compared.
struct Record {
    unsigned short kind;
    short id;
    std::string data;
    bool operator==(const Record&) const = default;
};

// Every record of a stream, and whether the walk ended cleanly (false: the start failed).
bool decodeAll(const Bytes& stream, std::vector<Record>* out, char* text = nullptr) {
    CKntDataDecoder_zel7a decoder;
    // The result reports Start alone. A walk that stops at a malformed record still returns true
    // with the records read so far, so callers compare the list or ask a decoder's failed()
    // themselves.
    if (!decoder.Start(text, stream.data(), stream.size(), 0))
        return false;
    unsigned short kind = 0;
    short id = 0;
    unsigned long length = 0;
    // A null pointer ends the walk. A record without data must therefore come back with a pointer
    // that is not null and a length of 0, or the records after it would be lost.
    while (const char* data = decoder.GetData(&kind, &id, &length))
        out->push_back({kind, id, std::string(data, length)});
    return true;
}

// clang-format off
const Bytes kExample = {
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x28, 0x02, 0x00, 0x00, 0xC0, 0x00, 0x01, 0x00, 0x00, 'A',
    'B',  'C',  0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    // index
    0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40,
    // nested file
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x01, 0x00, 0x10, 0x00, 0x00, 0x01, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x60,
    // data, padded
    0x03, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0xAA, 0xBB, 0xCC, 0x00};
// clang-format on

TEST(ExchangeFile, TheExampleStreamIsAssembledByteForByteAndReadsBack) {
    // The parts take 48, 16, 16, 16 and 12 bytes. The first index points to 0x40, byte 64, where
    // the nested file starts, and the nested index to 0x60, byte 96, where the data starts.
    ASSERT_EQ(kExample.size(), 108u);
    CKntDataEncoder_zel7a encoder;
    ASSERT_TRUE(encoder.Start("ABC", 3, 0));
    const unsigned char data[] = {0xAA, 0xBB, 0xCC};
    EXPECT_EQ(encoder.SetData(16, 5, data, 3), 3u);
    EXPECT_EQ(encode(encoder), kExample);

    std::vector<Record> records;
    // As large as the header's text field, which runs from byte 16 to byte 47.
    char text[32];
    ASSERT_TRUE(decodeAll(kExample, &records, text));
    EXPECT_STREQ(text, "ABC");
    ASSERT_EQ(records.size(), 1u);
    // The stream stores four bytes, the last of them padding; the record reads back with the three
    // that were set.
    EXPECT_EQ(records[0], (Record{16, 5, "\xAA\xBB\xCC"}));
}

TEST(ExchangeFile, RunsOfKindsBecomeNestedFilesInOrder) {
    CKntDataEncoder_zel7a encoder;
    ASSERT_TRUE(encoder.Start(7, 0));
    // Neighbours of one kind share a nested file, and a kind that returns after another opens a
    // new one, so five records make four files. The negative id and the empty record must survive
    // the trip too.
    const std::vector<Record> in = {
        {16, 1, "ab"}, {16, 2, "c"}, {80, 0, "setup"}, {16, -2, ""}, {241, 9, "x"}};
    for (const Record& r : in)
        ASSERT_EQ(encoder.SetData(static_cast<unsigned char>(r.kind), r.id, r.data.data(), r.data.size()),
                  r.data.size());
    // A return of 0 is also what the empty record above gives, so the refusal is confirmed by the
    // file count and the records read back.
    EXPECT_EQ(encoder.SetData(2, 0, "no", 2), 0u); // a container kind is no record
    const Bytes stream = encode(encoder);
    CKntDataDecoder_zel7a decoder;
    ASSERT_TRUE(decoder.Start(stream.data(), stream.size(), 0));
    EXPECT_EQ(decoder.count(), 4); // 16, 80, 16, 241
    EXPECT_EQ(decoder.version(), 7);
    std::vector<Record> out;
    ASSERT_TRUE(decodeAll(stream, &out));
    EXPECT_EQ(out, in);
}

TEST(ExchangeFile, LeafFilesTakeOnlyTheirKindAndEmptyOnesAreTwentyFourBytes) {
    CKntDataEncoder_zel7a encoder;
    EXPECT_FALSE(encoder.Start(1, 17)); // not a kind of the format
    ASSERT_TRUE(encoder.Start(1, 55));
    EXPECT_EQ(encode(encoder).size(), 24u);
    // End does not use the encoder up: Start begins a new file on the same object.
    ASSERT_TRUE(encoder.Start(1, 55));
    EXPECT_EQ(encoder.SetData(56, 1, "x", 1), 0u);
    EXPECT_EQ(encoder.SetData(55, 1, "x", 1), 1u);
    const Bytes leaf = encode(encoder);
    std::vector<Record> out;
    ASSERT_TRUE(decodeAll(leaf, &out));
    EXPECT_EQ(out, (std::vector<Record>{{55, 1, "x"}}));
    CKntDataDecoder_zel7a decoder;
    // This form of Start also names the kind the caller expects, and a stream of another kind is
    // refused although it is well formed.
    EXPECT_TRUE(decoder.Start(55, nullptr, leaf.data(), leaf.size(), 0));
    EXPECT_FALSE(decoder.Start(56, nullptr, leaf.data(), leaf.size(), 0));
}

// The example stream changed at one place: refused at Start, or started and then refused at the
// first record.
struct Malformed {
    const char* what;
    size_t offset;
    unsigned char value;
    bool starts;
};

TEST(ExchangeFile, MalformedStreamsAreRefused) {
    // Offsets count from the start of the example. Byte 95 ends the nested index's data offset, so
    // 0xF0 turns 96 into 240, beyond the 108 bytes. Byte 103 ends the data length, where 0x40
    // claims 64 bytes, and byte 100 is that length's highest byte, where 0x80 makes it enormous.
    const Malformed cases[] = {
        {"level 0x0300", 8, 0x03, false},
        {"40-byte header with form 0x00", 11, 0x00, false},
        {"40-byte header with a form of the 8-byte header", 11, 0x80, false},
        {"top record not a file header", 0, 0x03, false},
        {"index not an index", 48, 0x01, false},
        {"header body of another length", 7, 0x20, false},
        {"nested file of a container kind", 57, 0x00, false},
        {"first child offset past the end", 60, 0xFF, false},
        {"data offset past the end", 95, 0xF0, true},
        {"data length past the end", 103, 0x40, true},
        {"data length high byte", 100, 0x80, true},
        {"not a data tag", 96, 0x02, true},
    };
    for (const Malformed& c : cases) {
        Bytes b = kExample;
        b[c.offset] = c.value;
        CKntDataDecoder_zel7a decoder;
        EXPECT_EQ(decoder.Start(b.data(), b.size(), 0), c.starts) << c.what;
        unsigned long length = 0;
        // Holds for both groups: after a refused Start, GetData gives nothing and failed() is
        // true, just as when the first record is refused.
        EXPECT_EQ(decoder.GetData(nullptr, nullptr, &length), nullptr) << c.what;
        EXPECT_TRUE(decoder.failed()) << c.what;
    }
    // A leaf file of a container kind.
    CKntDataEncoder_zel7a encoder;
    ASSERT_TRUE(encoder.Start(1, 55));
    Bytes leaf = encode(encoder);
    // Byte 10 holds the kind in a leaf file's header, 55 here; 0 is a container kind.
    leaf[10] = 0;
    CKntDataDecoder_zel7a decoder;
    EXPECT_FALSE(decoder.Start(leaf.data(), leaf.size(), 0));
}

TEST(ExchangeFile, EveryTruncationOfAValidFileIsRefusedOrReadsLess) {
    CKntDataEncoder_zel7a encoder;
    ASSERT_TRUE(encoder.Start("ZEL7A", 5, 0));
    // Three records of kind 16 and two of kind 80, with 6, 5, 4, 3 and 2 bytes, so the cuts fall
    // into two nested files and into data of different lengths.
    for (short id = 0; id < 5; id++)
        encoder.SetData(id < 3 ? 16 : 80, id, "record", 6 - id);
    const Bytes stream = encode(encoder);
    std::vector<Record> whole;
    ASSERT_TRUE(decodeAll(stream, &whole));
    ASSERT_EQ(whole.size(), 5u);
    for (size_t n = 0; n < stream.size(); n++) {
        // A copy of exactly n bytes, so that any read past n is a sanitizer's error.
        std::vector<unsigned char> cut(stream.begin(), stream.begin() + long(n));
        std::vector<Record> out;
        // A cut may still start and yield some records, but never all five; n = 0 tries the empty
        // stream as well.
        if (decodeAll(cut, &out)) {
            EXPECT_LT(out.size(), whole.size()) << n;
        }
    }
}

// Records follow their index in order: an index that names a record or a nested file again, or
// one before the last, is malformed, so no walk reads a byte twice.
TEST(ExchangeFile, AnIndexNamingARecordAgainOrAnEarlierOneIsRefused) {
    const std::vector<unsigned char> payload = {1, 2, 3};
    const struct {
        const char* what;
        unsigned files, records;
        std::size_t read;
        bool failed;
    } cases[] = {
        {"each named once", 1, 1, 1, false},
        {"one record named twice", 1, 2, 1, true},
        {"one nested file named twice", 2, 1, 1, true},
        {"both, many times", 300, 300, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes stream = link_test::repeatingExchangeStream("ZEL7A", c.files, c.records, 16, payload);
        CKntDataDecoder_zel7a decoder;
        // The start succeeds even for the repeating streams; the repetition is found during the
        // walk, after the first record has been read.
        ASSERT_TRUE(decoder.Start(stream.data(), stream.size(), 0));
        std::size_t read = 0;
        unsigned long length = 0;
        while (decoder.GetData(nullptr, nullptr, &length)) {
            ASSERT_EQ(length, payload.size());
            ++read;
        }
        // With 300 files naming 300 records each, a walk that followed the index blindly would
        // read 90000 records. It has to stop after one.
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(decoder.failed(), c.failed);
    }

    // A leaf file whose index names its second record first.
    CKntDataEncoder_zel7a encoder;
    ASSERT_TRUE(encoder.Start(1, 16));
    encoder.SetData(16, 1, "first", 5);
    encoder.SetData(16, 2, "second", 6);
    Bytes leaf = encode(encoder);
    std::vector<Record> inOrder;
    // Shows that the file is valid before the swap, so the refusal below comes from the order
    // alone.
    ASSERT_TRUE(decodeAll(leaf, &inOrder));
    ASSERT_EQ(inOrder.size(), 2u);
    // Index entries from byte 24: id, 0, offset; swap the two offsets.
    std::swap_ranges(leaf.begin() + 28, leaf.begin() + 32, leaf.begin() + 36);
    CKntDataDecoder_zel7a decoder;
    ASSERT_TRUE(decoder.Start(leaf.data(), leaf.size(), 0));
    unsigned long length = 0;
    EXPECT_NE(decoder.GetData(nullptr, nullptr, &length), nullptr) << "the later record, named first";
    // The second entry now points back before the record just read, which ends the walk as a
    // failure and not as the normal end of the file.
    EXPECT_EQ(decoder.GetData(nullptr, nullptr, &length), nullptr);
    EXPECT_TRUE(decoder.failed());
}

} // namespace

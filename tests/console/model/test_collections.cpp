// Collections and their records over the built-in memory map: the record format, validation,
// store and recall of every collection, values inside records, initial data.
#include "tests/console/model/CollectionsTestSupport.h"

#include "console/model/InitialData.h"
#include "console/model/MemoryEvents.h"
#include "console/model/ModuleNumbers.h"
#include "console/model/RecordFormat.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace NSCollectionsTest;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A record in a heap block of exactly its length, so that a read past it is caught.
std::unique_ptr<std::uint8_t[]> exact(const Bytes& bytes) {
    // The block is zero-filled and sized without slack. For an empty input it has length 0, yet
    // the pointer is still not null, so the function under test gets a real address with no
    // readable byte behind it.
    auto block = std::make_unique<std::uint8_t[]>(bytes.size());
    // An empty vector may return null from data(), and memcpy may not be given a null pointer even
    // for a count of 0.
    if (!bytes.empty())
        std::memcpy(block.get(), bytes.data(), bytes.size());
    return block;
}

// Stores the live values of the collection into a new zeroed buffer of its current record size.
// EXPECT is used because ASSERT cannot leave a function that returns a value; a failed store is
// reported and the test goes on with whatever the buffer holds.
Bytes stored(CCollectionBase& c, std::uint16_t channel) {
    Bytes record(c.recordSize(), 0);
    EXPECT_EQ(c.store(0, channel, record.data(), std::uint32_t(record.size())), kErrNone);
    return record;
}

// Needed after a test edits record bytes by hand: with the old checksum the record would be
// refused for that, and the check the test is after would not be reached.
void reseal(Bytes& record) {
    NSRecord::sealRecord(record.data(), std::uint32_t(record.size()));
}

// Calls fn(module, parameter, channel) for every value a recall of the collection applies.
void forEachRecalledValue(CMixerMemory& m, CCollectionBase& c, std::uint16_t channel,
                          const std::function<void(CElement&, int, int)>& fn) {
    const std::uint32_t* layout = c.currentLayout();
    for (std::uint32_t i = 0; i < layoutRowCount(layout); i++) {
        const TRecordLayoutRow row = layoutRow(layout, i);
        // Rows without this flag are in the record but a recall does not apply them, so a
        // comparison of memories after a recall must leave them out.
        if (!(row.flags & kRowRecalled))
            continue;
        CElement& module = *m.element(row.module);
        int base = 0, count = row.channelCount;
        // The row's selector decides which channels of the module the row covers. Without one of
        // the three selectors the row covers channels 0 to channelCount - 1.
        switch (row.flags & kRowSelectMask) {
        case kRowFromChannel:
            base = channel;
            break;
        case kRowFromLibrary:
            base = c.descriptor()->libraryNumber;
            break;
        // A sliced module divides its channels evenly over the slices, and the channel argument is
        // then the slice number. With 8 channels and 4 slices, slice 2 gives count 2 and base 4,
        // so channels 4 and 5.
        case kRowSlice:
            count = module.channelCount() / c.sliceCount();
            base = count * channel;
            break;
        default:
            break;
        }
        // lastParam is inclusive. The inner loop also stops at the module's own channel count, so
        // a row that reaches further never makes fn touch a channel the module lacks.
        for (int p = row.firstParam; p <= row.lastParam; p++)
            for (int k = base; k < base + count && k < module.channelCount(); k++)
                fn(module, p, k);
    }
}

// A value inside the parameter's static limits that differs from channel to channel.
// The widest value the rules give each preference byte (the tables here are free of rules).
constexpr int kPreferenceByteMax[8] = {2, 2, 7, 2, 2, 2, 3, 1};

// Gives the same value for the same arguments, so a test can fill a memory without keeping a list.
// With limits -20 to 20, channel 2, parameter 1 and salt 3 the sum is 14 + 3 + 3 = 20, and the
// value is -20 + 20 = 0.
int someValue(CElement& module, int p, int k, int salt) {
    // These values follow the table of maxima, not the static limits. Channel 2 with salt 0 gives
    // 14 % 8 = 6. The bound on k keeps the index inside the 8 entries.
    if (module.moduleNumber() == NSMapModule::kSetupPreferenceByte && k < 8)
        return (k * 7 + salt) % (kPreferenceByteMax[k] + 1);
    const TParamTypeDesc* row = module.paramTypeRow(p);
    if (row->storageKind == kStorageBit)
        return (k + salt) & 1;
    // The limits of an unsigned 32-bit row are read as bit patterns: a maximum held as -1 becomes
    // 4294967295. Read as signed, it would lie below the minimum and the span would be wrong.
    const std::int64_t lo =
        row->storageKind == kStorageU32 ? std::int64_t(std::uint32_t(row->minimum)) : row->minimum;
    const std::int64_t hi =
        row->storageKind == kStorageU32 ? std::int64_t(std::uint32_t(row->maximum)) : row->maximum;
    // Worked out in 64 bits because the full unsigned range has a span of 4294967296, which does
    // not fit in 32; there it would wrap to 0 and the remainder below would divide by zero.
    const std::int64_t span = hi - lo + 1;
    return int(lo + (std::int64_t(k) * 7 + p * 3 + salt) % span);
}

// A value as a record holds it: cut to the storage kind records give its parameter, which is
// narrower than the memory's for a few rows. A preference byte, a bit in its run, goes whole
// through the current setup record.
int asRecordHolds(const CElement& m, int p, int value) {
    if (m.moduleNumber() == NSMapModule::kSetupPreferenceByte)
        return value;
    // The record kind is looked up by the parameter's type row, not by the parameter number.
    // Encoding the value at position 0 of a small run and decoding it again applies the record
    // code's own narrowing, so the test does not need a second copy of those rules.
    const std::uint8_t kind = gParamRecordKindTable[m.descriptor().paramTypeRow(unsigned(p))];
    std::uint8_t run[4] = {};
    NSRecord::encodeValue(run, kind, 0, value);
    return NSRecord::decodeValue(run, kind, 0);
}

// The channel argument that exercises each collection away from channel 0.
std::uint16_t channelFor(CCollectionBase& c) {
    // Channel 1 is used where there is more than one slice, or from collection 7 on. The rest,
    // such as the setup collection with its single slice, get channel 0.
    return c.sliceCount() > 1 || c.index() >= 7 ? 1 : 0;
}

} // namespace

TEST(RecordFormat, ChecksumIsTheNotOfTheSumOfTheWordsBeforeTheLastWholeWord) {
    // Four whole words and two spare bytes, with word 3 left zero for the checksum. The sum wraps
    // at 32 bits: 1 + 0x80000002 + 0xFFFFFFFF leaves 0x80000002, whose complement is 0x7FFFFFFD.
    const Bytes record = {0x00, 0x00, 0x00, 0x01, 0x80, 0x00, 0x00, 0x02, 0xFF,
                          0xFF, 0xFF, 0xFF, 0,    0,    0,    0,    0xAA, 0xBB};
    // Words 0 and 1 (word 2 sits before the checksum word 3): 1 + 0x80000002 + 0xFFFFFFFF.
    EXPECT_EQ(NSRecord::recordChecksum(record.data(), 16), ~std::uint32_t(1u + 0x80000002u + 0xFFFFFFFFu));
    EXPECT_EQ(NSRecord::recordChecksum(record.data(), 18), NSRecord::recordChecksum(record.data(), 16))
        << "the checksum word is the last whole word";
    Bytes sealed = record;
    // 18 bytes hold four whole words, so the checksum lands at offset 12, in big-endian order, and
    // bytes 16 and 17 are outside both the sum and the write.
    NSRecord::sealRecord(sealed.data(), 18);
    EXPECT_EQ(NSRecord::readBE32(sealed.data() + 12), NSRecord::recordChecksum(record.data(), 16));
    EXPECT_EQ(sealed[16], 0xAA) << "bytes after the last whole word are left alone";
    EXPECT_TRUE(NSRecord::checksumMatches(sealed.data(), 18));
}

TEST(Collections, EveryCollectionHasItsSizeAndHeader) {
    BuiltinMemory b;
    // Indexed by collection number. A size covers one slice with its header and checksum, not the
    // whole collection.
    const std::uint32_t sizes[20] = {1720, 304, 3736, 60, 4120, 5784, 12320, 56,  84, 56,
                                     84,   32,  32,   32, 32,   32,   88,    108, 40, 84};
    EXPECT_EQ(b.memory().heapBlockCount(), 0u) << "the scratch records fit the pools";
    for (int i = 0; i < 20; i++) {
        CCollectionBase& c = b.collection(i);
        SCOPED_TRACE(i);
        // Fatal on purpose: the lines below use the descriptor and the layout, which cannot be
        // relied on if the collection did not set itself up.
        ASSERT_TRUE(c.ready());
        EXPECT_EQ(c.recordSize(), sizes[i]);
        EXPECT_EQ(c.descriptor()->libraryNumber, 12 + i);
        const Bytes record = stored(c, channelFor(c));
        EXPECT_EQ(NSRecord::recordVersion(record.data()), c.currentVersion());
        EXPECT_TRUE(NSRecord::checksumMatches(record.data(), std::uint32_t(record.size())));
    }
    // The current setup layout is also the largest one; the older versions used below have 1,484
    // bytes or less. A buffer of this size therefore takes a setup record after conversion as
    // well.
    EXPECT_EQ(b.collection(0).largestRecordSize(), 1720u);
    // The same layout measured over all its slices takes 156 bytes, against 60 for the one-slice
    // record that recordSize() reports.
    EXPECT_EQ(b.collection(3).layoutSizeAllSlices(b.collection(3).currentLayout()), 156u);
}

TEST(Collections, EveryCollectionStoresAndRecallsToTheSameMemory) {
    // Both memories run on tables without rules, so the invented values need only respect the
    // limits and are not corrected on the way through store and recall.
    BuiltinMemory from(nullptr, &ruleFreeTables()), to(nullptr, &ruleFreeTables());
    for (int i = 0; i < 20; i++) {
        SCOPED_TRACE(i);
        CCollectionBase& source = from.collection(i);
        const std::uint16_t channel = channelFor(source);
        // Fills just the values that a recall of this collection applies. The collection number
        // serves as salt, so collections sharing a module do not all write the same pattern.
        forEachRecalledValue(from.memory(), source, channel, [&](CElement& m, int p, int k) {
            if (m.moduleNumber() != NSModule::kBackupLibraryExtra) // the variant byte stays 0
                m.writeRaw(k, p, someValue(m, p, k, i), 0);
        });
        const Bytes record = stored(source, channel);

        CCollectionBase& target = to.collection(i);
        // recallRecord checks the record without applying it, and recall then checks and applies
        // it. Trying the check first shows whether a failure comes from the record or from
        // applying it.
        ASSERT_EQ(target.recallRecord(record.data(), std::uint32_t(record.size())), kErrNone);
        ASSERT_EQ(target.recall(0, channel, kClientAll, record.data(), std::uint32_t(record.size()), false),
                  kErrNone);
        int compared = 0;
        // Both sides are cut to the record's storage kind first, because a value wider in memory
        // than in the record cannot come back whole.
        forEachRecalledValue(to.memory(), target, channel, [&](CElement& m, int p, int k) {
            EXPECT_EQ(asRecordHolds(m, p, m.readRaw(k, p, 0)),
                      asRecordHolds(m, p, from.e(int(m.moduleNumber())).readRaw(k, p, 0)))
                << "module " << m.moduleNumber() << " parameter " << p << " channel " << k;
            compared++;
        });
        // Guards against a walk that visits nothing, in which case the comparisons above would
        // pass without having tested anything.
        EXPECT_GT(compared, 5);
        // Storing again and comparing whole records also covers what the value walk skips: the
        // header, the checksum, padding bytes and the rows a recall does not apply.
        EXPECT_EQ(stored(target, channel), record) << "the recalled memory stores the same record";
    }
}

// The preference bytes hold a byte a channel in the memory. The current setup record keeps them
// whole: bit 0 of each in byte 26 (their run of one bit a channel), bit 1 of channels 0-6 in bits
// 0-6 of byte 39 and bit 2 of channel 2 in its bit 7. Records of versions 0 and 1 hold only the
// bit (byte 25): a recall writes a channel only where the bit disagrees with the memory's value,
// and then writes the bit.
TEST(Collections, TheSetupRecordKeepsThePreferenceBytesWhole) {
    constexpr int kBytes = NSMapModule::kSetupPreferenceByte;
    {
        SCOPED_TRACE("current version");
        // Within the ranges the rules give each channel: 0-2, channel 2 0-7, 6 0-3, 7 0-1.
        const int values[8] = {0, 2, 6, 0, 1, 2, 3, 1};
        BuiltinMemory b(nullptr, &ruleFreeTables());
        CCollectionBase& setup = b.collection(0);
        for (int c = 0; c < 8; c++)
            b.e(kBytes).writeRaw(c, 0, values[c], 0);
        const Bytes record = stored(setup, 0);
        // Channel 0 is the lowest bit. Of the values 0, 2, 6, 0, 1, 2, 3, 1 the odd ones are
        // channels 4, 6 and 7: 0x10 + 0x40 + 0x80 = 0xD0.
        EXPECT_EQ(record[26], 0xD0) << "bit 0 of each byte";
        // Bit 1 is set in channels 1, 2, 5 and 6, which gives 0x02 + 0x04 + 0x20 + 0x40 = 0x66.
        // Channel 2 holds 6, so its bit 2 is set too and adds 0x80, making 0xE6.
        EXPECT_EQ(record[39], 0xE6) << "bit 1 of channels 0-6, bit 2 of channel 2";
        // Overwrites the channels with 5, 4, 3, 5, 4, 3, 5, 4. None of these equals the stored
        // value of its channel, so a channel the recall failed to write would show.
        for (int c = 0; c < 8; c++)
            b.e(kBytes).writeRaw(c, 0, 5 - c % 3, 0);
        ASSERT_EQ(setup.recall(0, 0, kClientAll, record.data(), std::uint32_t(record.size()), false),
                  kErrNone);
        for (int c = 0; c < 8; c++)
            EXPECT_EQ(b.e(kBytes).readRaw(c, 0, 0), values[c]) << c;
    }
    // Agreement is between the bit and whether the byte is nonzero, not its lowest bit. In the
    // version 1 case bits 0-3 are set: channel 0 goes from 0 to 1, while 3 and 6 in channels 1 and
    // 2 stay. Bits 4-7 are clear, so 1, 2 and 7 become 0. In the version 0 case the bits are all
    // set, so 1, 2 and 7 stay and the zeros become 1.
    const int memory[8] = {0, 3, 6, 0, 1, 2, 7, 0};
    const struct {
        const char* what;
        std::uint16_t version;
        std::size_t length;
        std::uint8_t bits;
        int recalled[8];
    } older[] = {
        {"version 1, converted", 1, 1484, 0x0F, {1, 3, 6, 1, 0, 0, 0, 0}},
        // Its checksum is the last word of its 1,476 bytes.
        {"version 0, converted", 0, 1476, 0xFF, {1, 3, 6, 1, 1, 2, 7, 1}},
    };
    for (const auto& k : older) {
        SCOPED_TRACE(k.what);
        BuiltinMemory b(nullptr, &ruleFreeTables());
        CCollectionBase& setup = b.collection(0);
        for (int c = 0; c < 8; c++)
            b.e(kBytes).writeRaw(c, 0, memory[c], 0);
        // An older record: the header, then the rest zero but the preference bits.
        Bytes record(k.length, 0);
        // Just the 16 bytes before the version field are taken from a current record. The version
        // is written separately, and the variant byte at 19 stays 0, as the recall requires.
        const Bytes current = stored(setup, 0);
        std::memcpy(record.data(), current.data(), 16);
        NSRecord::writeBE16(record.data() + 16, k.version);
        record[25] = k.bits;
        reseal(record);
        ASSERT_EQ(setup.recall(0, 0, kClientAll, record.data(), std::uint32_t(record.size()), false),
                  kErrNone);
        for (int c = 0; c < 8; c++)
            EXPECT_EQ(b.e(kBytes).readRaw(c, 0, 0), k.recalled[c]) << c;
    }
}

// One value of a record, read and written whole.
TEST(Collections, RecordValuesOfThePreferenceBytesAreWhole) {
    constexpr int kBytes = NSMapModule::kSetupPreferenceByte;
    BuiltinMemory b(nullptr, &ruleFreeTables());
    CCollectionBase& setup = b.collection(0);
    b.e(kBytes).writeRaw(2, 0, 6, 0);
    b.e(kBytes).writeRaw(3, 0, 0, 0);
    Bytes record = stored(setup, 0);
    // answer is the expected return code and read the value expected afterwards. A write of the
    // value already held answers kErrSameParam, so the first step repeats the 6 stored for channel
    // 2, and the second write of 2 to channel 3 is refused in the same way.
    const struct {
        int channel, write, answer, read;
    } steps[] = {
        {2, 6, kErrSameParam, 6}, {2, 5, kErrNone, 5}, {3, 2, kErrNone, 2},
        {3, 2, kErrSameParam, 2}, {2, 0, kErrNone, 0}, {3, 1, kErrNone, 1},
    };
    // The eight channels share bytes 26 and 39 of the record. After a step all of them are read
    // again against this list, so a write that disturbed a neighbour's bits would be noticed.
    int others[8];
    for (int c = 0; c < 8; c++)
        ASSERT_EQ(setup.readRecordValue(kBytes, 0, c, &others[c], record.data()), kErrNone);
    for (const auto& s : steps) {
        EXPECT_EQ(setup.writeRecordValue(kBytes, 0, s.channel, s.write, record.data()), s.answer) << s.write;
        others[s.channel] = s.read;
        for (int c = 0; c < 8; c++) {
            // Starts at a value no channel can hold, so that a read that left it alone could not
            // pass by chance.
            int value = -1;
            EXPECT_EQ(setup.readRecordValue(kBytes, 0, c, &value, record.data()), kErrNone);
            EXPECT_EQ(value, others[c]) << c << " after " << s.channel << " := " << s.write;
        }
    }
}

TEST(Collections, TheFaderModeRecordHasItsByteLayout) {
    BuiltinMemory b;
    CElement& assign = b.e(157);
    CElement& current = b.e(158);
    const int slice = 2;
    // The assignments are sliced and go to channel 2 of their module, while the current values are
    // written to channel 0 whichever slice is stored. The two sets use different numbers, so
    // swapped halves would show.
    for (int e = 0; e < 8; e++) {
        assign.writeRaw(slice, e, e == 0 ? -3 : 100 * e, 0);
        current.writeRaw(0, e, 7 + e, 0);
    }
    assign.writeRaw(slice, 8, 11, 0);
    assign.writeRaw(slice, 9, 12, 0);
    assign.writeRaw(slice, 10, 13, 0);
    // The 60 bytes add up as a 20-byte header, eight 16-bit assignments up to 36, three single
    // bytes, one padding byte that brings the next run to offset 40, eight 16-bit values up to 56,
    // and the 4-byte checksum.
    const Bytes r = stored(b.collection(3), slice);
    ASSERT_EQ(r.size(), 60u);
    EXPECT_EQ(NSRecord::recordVersion(r.data()), 1);
    EXPECT_EQ(r[19], 0) << "variant";
    EXPECT_EQ(NSRecord::readBE16(r.data() + 20), 0xFFFD) << "kDCAAssign1 = -3, big-endian";
    for (int e = 1; e < 8; e++)
        EXPECT_EQ(NSRecord::readBE16(r.data() + 20 + 2 * e), 100 * e);
    EXPECT_EQ(r[36], 11);
    EXPECT_EQ(r[37], 12);
    EXPECT_EQ(r[38], 13);
    EXPECT_EQ(r[39], 0) << "alignment byte";
    for (int e = 0; e < 8; e++)
        EXPECT_EQ(NSRecord::readBE16(r.data() + 40 + 2 * e), 7 + e);
    // The sum is built here from the 14 words in bytes 0-55 instead of calling recordChecksum, so
    // the two ways of computing it check each other.
    std::uint32_t sum = 0;
    for (int w = 0; w < 14; w++)
        sum += NSRecord::readBE32(r.data() + 4 * w);
    EXPECT_EQ(NSRecord::readBE32(r.data() + 56), ~sum);
}

TEST(Collections, ValidationChecksLengthVersionChecksumThenLength) {
    BuiltinMemory b;
    CCollectionBase& setup = b.collection(0);
    const Bytes good = stored(setup, 0);
    Bytes destination(setup.largestRecordSize(), 0);

    // The record is copied into a block of its exact length for the call. The destination is
    // shared by the cases and large enough for a converted record.
    auto validate = [&](const Bytes& record) {
        auto block = exact(record);
        return setup.validateRecord(block.get(), std::uint32_t(record.size()), destination.data(),
                                    std::uint32_t(destination.size()));
    };
    Bytes noLayout = good;
    NSRecord::writeBE16(noLayout.data() + 16, 7);
    noLayout[100] ^= 1; // a wrong checksum too: the version is looked at first
    Bytes badSum = good;
    badSum[100] ^= 1;
    // Cut by a whole word and sealed again, so the checksum is right and the length alone is
    // wrong. shortBadSum has the same cut without the seal: its last word is then ordinary data
    // read as a checksum.
    Bytes shortCurrent(good.begin(), good.end() - 4);
    reseal(shortCurrent);
    Bytes shortBadSum(good.begin(), good.end() - 4);
    // A version 1 record with a real header and an all-zero body, which is enough for the check
    // and the conversion to run.
    Bytes v1(1484, 0);
    std::memcpy(v1.data(), good.data(), 20);
    NSRecord::writeBE16(v1.data() + 16, 1);
    reseal(v1);
    Bytes v1WrongLength(v1.begin(), v1.end() - 4);
    reseal(v1WrongLength);
    // 1,718 bytes hold 429 whole words, so sealing puts the checksum at offset 1712 and the last
    // two bytes stay uncovered. The checksum then passes and the length is what fails.
    Bytes cutSealed(good.begin(), good.end() - 2);
    reseal(cutSealed);

    // The first three cases are shorter than 24 bytes, the least that can hold the 20-byte header
    // and a checksum word. They answer with a size error before version or checksum is considered.
    struct Case {
        const char* what;
        Bytes record;
        int expected;
    } cases[] = {{"empty", {}, kErrWrongDataSize},
                 {"header only", Bytes(good.begin(), good.begin() + 20), kErrWrongDataSize},
                 {"header and 3 bytes", Bytes(good.begin(), good.begin() + 23), kErrWrongDataSize},
                 // A length need not be whole words: the checksum in the last whole word decides,
                 // then the length.
                 {"not whole words", Bytes(good.begin(), good.end() - 2), kErrInvalidCheckSum},
                 {"not whole words, sealed", cutSealed, kErrWrongDataSize},
                 {"version without layout", noLayout, kErrWrongVersion},
                 {"checksum", badSum, kErrInvalidCheckSum},
                 {"checksum before length", shortBadSum, kErrInvalidCheckSum},
                 {"current version, wrong length", shortCurrent, kErrWrongDataSize},
                 {"older version, wrong length", v1WrongLength, kErrWrongDataSize},
                 {"current", good, kErrNone}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(validate(c.record), c.expected);
        // Holds for the valid current record too: the flag reports a conversion from an older
        // version, not success.
        EXPECT_FALSE(setup.converted());
    }
    EXPECT_EQ(validate(v1), kErrNone);
    EXPECT_TRUE(setup.converted());
    EXPECT_EQ(NSRecord::recordVersion(destination.data()), 2);
    EXPECT_TRUE(NSRecord::checksumMatches(destination.data(), 1720));
    // A version-0 setup record at its layout's 1,482 bytes, the checksum in its last whole word.
    Bytes v0(1482, 0);
    // Copying 16 bytes leaves the version field at 0. The 1,482 bytes hold 370 whole words, so the
    // checksum goes to offset 1476.
    std::memcpy(v0.data(), good.data(), 16);
    reseal(v0);
    EXPECT_EQ(validate(v0), kErrNone);
    EXPECT_TRUE(setup.converted());
    EXPECT_EQ(NSRecord::recordVersion(destination.data()), 2);

    // The record itself is valid; what fails is the destination, 1,000 bytes where 1,720 are
    // needed, and that has its own error code.
    EXPECT_EQ(setup.validateRecord(good.data(), std::uint32_t(good.size()), destination.data(), 1000),
              kErrBufferTooSmall);
}

TEST(Collections, RecallRefusesBeforeAnyHookOrWrite) {
    std::vector<std::string> calls;
    // The hooks are plain function pointers, so their lambdas cannot capture locals. They reach
    // the call list and the saved arguments through statics, and log is pointed at this run's list
    // before any hook is set.
    static std::vector<std::string>* log;
    log = &calls;
    static TRecallHookFn pre[kPreRecallHookCount] = {};
    static TRecallHookFn post[kPostRecallHookCount] = {};
    static TStoreHookFn preStore[kPreStoreHookCount] = {};
    static THookArgs seen{};
    // Hook slots are not collection numbers: a recall of collection 0 runs pre-recall slot 7 and
    // post-recall slot 9, and a store of collection 2 runs pre-store slot 9.
    pre[7] = [](CElement**, THookArgs* a, int, int, int) {
        seen = *a;
        log->push_back("pre 7");
    };
    post[9] = [](CElement**, THookArgs*, int, int, int) { log->push_back("post 9"); };
    preStore[9] = [](CElement**, THookArgs* a, int mask) {
        seen = *a;
        log->push_back("pre-store 9 mask " + std::to_string(mask));
    };
    TMemoryTables tables = builtinMemoryTables();
    tables.preRecallHook = pre;
    tables.postRecallHook = post;
    tables.preStoreHook = preStore;
    BuiltinMemory b(nullptr, &tables);

    CCollectionBase& setup = b.collection(0);
    Bytes record = stored(setup, 0);
    record[200] ^= 0x10;
    EXPECT_EQ(setup.recall(0, 0, kClientAll, record.data(), std::uint32_t(record.size()), false),
              kErrInvalidCheckSum);
    // One byte more than the largest record answers kErrOutOfRange, whereas a record too short to
    // hold a header and checksum answers kErrWrongDataSize.
    Bytes longer = stored(setup, 0);
    longer.push_back(0);
    EXPECT_EQ(setup.recall(0, 0, kClientAll, longer.data(), std::uint32_t(longer.size()), false),
              kErrOutOfRange);
    EXPECT_TRUE(calls.empty());

    // With a fresh checksum the flipped bit in byte 200 is accepted as ordinary data, so the same
    // record now goes through and runs its hooks.
    reseal(record);
    EXPECT_EQ(setup.recall(0, 3, kClientAll, record.data(), std::uint32_t(record.size()), true), kErrNone);
    EXPECT_EQ(calls, (std::vector<std::string>{"pre 7", "post 9"}));
    // The channel argument reaches the hook as given. seen still holds what the pre-recall hook
    // saved, since the post-recall hook just logs its name.
    EXPECT_EQ(seen.channel, 3);
    EXPECT_EQ(seen.entry, 0xFFFF);
    EXPECT_EQ(seen.record, setup.scratchRecord()) << "the hooks see the checked record";
    EXPECT_FALSE(setup.isRecalling());
    EXPECT_FALSE(b.e(0).internalAccess()) << "internal access restored";

    calls.clear();
    Bytes remote(b.collection(2).recordSize(), 0);
    EXPECT_EQ(b.collection(2).store(0, 1, remote.data(), std::uint32_t(remote.size())), kErrNone);
    // A record filled to be read: its hook's writes are for every client but the console.
    EXPECT_EQ(calls, (std::vector<std::string>{"pre-store 9 mask 8159"}));
    // On a store the hook is handed the caller's own buffer, unlike a recall, where it gets the
    // collection's scratch record.
    EXPECT_EQ(seen.record, remote.data());
    EXPECT_EQ(b.collection(2).store(0, 1, remote.data(), std::uint32_t(remote.size() - 1)), kErrOutOfRange);
}

TEST(Collections, ARecallWritesOnlyWhatDiffersAndAlwaysRaisesItsEvent) {
    BuiltinMemory from, to;
    static int recalled;
    static std::int32_t payload[4];
    // Statics outlive the test body, so the count is set back in case the test runs more than once
    // in a process. The listener has no captures and can count only through a static.
    recalled = 0;
    to.memory().notifier()->add(2, [](int event, CMixerMemory*, std::int32_t v1, std::int32_t v2,
                                      std::int32_t v3, std::int32_t v4, std::int32_t, std::uint32_t,
                                      std::uint32_t) {
        if (event == kEventCollectionRecalled) {
            recalled++;
            payload[0] = v1, payload[1] = v2, payload[2] = v3, payload[3] = v4;
        }
    });
    CElement& eq = from.e(48); // kInputEQ
    // The one value in which the two memories differ: channel 5, parameter 3. The target keeps its
    // initial values.
    eq.writeRaw(5, 3, 2, 0);
    const Bytes record = stored(from.collection(7), 5);

    CCollectionBase& inputEq = to.collection(7);
    // Clears marks left from setting up the memory; otherwise the dirty checks below could not
    // tell them from the recall's own.
    for (std::uint32_t m = 0; m < to.memory().elementCount(); m++)
        to.memory().element(int(m))->clearAllDirty(kClientAll);
    ASSERT_EQ(inputEq.recall(0, 5, 2, record.data(), std::uint32_t(record.size()), false), kErrNone);
    EXPECT_EQ(to.e(48).readRaw(5, 3, 0), 2);
    // The last argument makes the test clear the mark it finds. That is why isDirtyAny can expect
    // nothing on the next line, and why these two checks must stay in this order.
    EXPECT_TRUE(to.e(48).testDirty(5, 3, 2, true)) << "the changed value is marked";
    EXPECT_FALSE(to.e(48).isDirtyAny(2)) << "nothing else is";
    EXPECT_EQ(recalled, 1);
    // The event carries the collection number first, 0xFFFF third, the same number the hooks
    // receive as entry, and the channel fourth.
    EXPECT_EQ(payload[0], 7);
    EXPECT_EQ(payload[2], 0xFFFF);
    EXPECT_EQ(payload[3], 5);

    ASSERT_EQ(inputEq.recall(0, 5, 2, record.data(), std::uint32_t(record.size()), false), kErrNone);
    EXPECT_FALSE(to.e(48).isDirtyAny(2)) << "the second recall changes nothing";
    EXPECT_EQ(recalled, 2);
}

// A channel or bank the collection does not have: store and recall answer -1, write nothing and
// raise no event.
TEST(Collections, AChannelOrBankThatDoesNotExistIsRefused) {
    BuiltinMemory b;
    static int recalled;
    recalled = 0;
    b.memory().notifier()->add(2, [](int event, CMixerMemory*, std::int32_t, std::int32_t, std::int32_t,
                                     std::int32_t, std::int32_t, std::uint32_t, std::uint32_t) {
        if (event == kEventCollectionRecalled)
            recalled++;
    });
    // 64 is the first channel past the end of collection 7. 300 would become 44, a valid channel,
    // if it were cut to a byte, so it shows that the full 16 bits are checked. Banks 4 and 8 do
    // the same for collection 1 just past its end and further out.
    const struct { int collection, channel; } cases[] = {{7, 64}, {7, 300}, {1, 8}, {1, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "collection " << c.collection << " channel " << c.channel);
        CCollectionBase& collection = b.collection(c.collection);
        const Bytes good = stored(collection, 0);
        // Filled with a pattern, not zeros, so that a store that clears the buffer before refusing
        // would be seen.
        Bytes buffer(collection.recordSize(), 0xA5);
        EXPECT_EQ(
            collection.store(0, std::uint16_t(c.channel), buffer.data(), std::uint32_t(buffer.size()), false),
            kErrOutOfRange);
        EXPECT_EQ(buffer, Bytes(collection.recordSize(), 0xA5));
        // A copy of the used part of the live image. Comparing it after the refused recall covers
        // any value in that pool, not just those of this collection.
        const std::vector<std::uint8_t> before(b.memory().liveImageBase(),
                                               b.memory().liveImageBase() + b.memory().poolUsed(0));
        EXPECT_EQ(collection.recall(0, std::uint16_t(c.channel), kClientAll, good.data(),
                                    std::uint32_t(good.size()), false),
                  kErrOutOfRange);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), b.memory().liveImageBase()));
    }
    EXPECT_EQ(recalled, 0);
    // The last channel and bank are there.
    EXPECT_EQ(b.collection(7).recall(0, 63, kClientAll, stored(b.collection(7), 63).data(),
                                     b.collection(7).recordSize(), false),
              kErrNone);
    // The count going up here shows that the listener works, which gives the zero above its
    // meaning.
    EXPECT_EQ(recalled, 1);
}

TEST(Collections, BuildRecordTakesDefaultsWhereARowIsNotCurrent) {
    BuiltinMemory b;
    CCollectionBase& setup = b.collection(0);
    CElement& colour = b.e(376); // kBackupBGColorLCD
    // Moved off its default, so that the default and the memory's value can be told apart in the
    // built record.
    colour.writeRaw(1, 0, colour.staticDefault(0) + 9, 0);
    CElement& preference = b.e(146);
    // The parameter is a bit, so 1 minus the value flips it. The built record must then hold the
    // flipped bit and not the one the memory started with.
    preference.writeRaw(5, 0, 1 - preference.readRaw(5, 0, 0), 0);

    // buildRecord has no output buffer: the result is left, sealed, in the collection's scratch
    // record, and the pointer below looks straight into it.
    ASSERT_EQ(setup.buildRecord(0, 0), kErrNone);
    const std::uint8_t* built = setup.scratchRecord();
    int value = 0;
    ASSERT_EQ(setup.readRecordValue(376, 0, 1, &value, built), kErrNone);
    EXPECT_EQ(value, colour.staticDefault(0)) << "the LCD colour row is not current";
    ASSERT_EQ(setup.readRecordValue(146, 0, 5, &value, built), kErrNone);
    EXPECT_EQ(value, preference.readRaw(5, 0, 0)) << "every other row is";
    EXPECT_TRUE(NSRecord::checksumMatches(built, setup.recordSize()));
    EXPECT_EQ(setup.buildRecord(0, 1), kErrOutOfRange) << "one slice only";
}

TEST(Collections, ValuesInsideARecord) {
    BuiltinMemory b;
    CCollectionBase& setup = b.collection(0);
    Bytes record = stored(setup, 0);
    // The values try different storage kinds at the edges of their runs: 42 is the last of 43
    // channels, 0x1234 needs both bytes, and -20 must come back with its sign. The first write
    // expects success, so the value must differ from what the record already holds.
    struct Case {
        int module, parameter, channel, value;
    } cases[] = {{146, 0, 42, 1},      // kSetupPreference, a bit
                 {251, 1, 63, 0x1234}, // kSetupRecallSafeIn/kRecallSafeMode, u16
                 {206, 8, 0, -20},     // kSetupCue/kCueTrimInput, i8
                 {272, 0, 120, 77}};   // kSetupVSCTable
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        EXPECT_EQ(setup.writeRecordValue(c.module, c.parameter, c.channel, c.value, record.data()), kErrNone);
        EXPECT_EQ(setup.writeRecordValue(c.module, c.parameter, c.channel, c.value, record.data()),
                  kErrSameParam);
        int value = 0;
        EXPECT_EQ(setup.readRecordValue(c.module, c.parameter, c.channel, &value, record.data()), kErrNone);
        EXPECT_EQ(value, c.value);
    }
    // Set to 5 to show that a refused read writes 0 to the output instead of leaving it as it was.
    int value = 5;
    EXPECT_EQ(setup.readRecordValue(146, 0, 43, &value, record.data()), kErrOutOfRange) << "43 channels";
    EXPECT_EQ(value, 0);
    EXPECT_EQ(setup.readRecordValue(125, 0, 0, &value, record.data()), kErrOutOfRange) << "not in the record";
    EXPECT_EQ(setup.writeRecordValue(125, 0, 0, 1, record.data()), kErrOutOfRange);
    // No layout exists for version 9, so a value cannot be located even though the module and
    // channel are valid.
    NSRecord::writeBE16(record.data() + 16, 9);
    EXPECT_EQ(setup.readRecordValue(146, 0, 0, &value, record.data()), kErrWrongVersion);

    std::uint32_t byte = 0, bit = 0, count = 0;
    // The run starts right after the 20-byte header with one bit a channel. Channel 42 lies 42 / 8
    // = 5 bytes in, so at byte 25, bit 42 % 8 = 2.
    EXPECT_EQ(setup.locateInRecord(setup.currentLayout(), 146, 0, 42, &byte, &bit, &count), kErrNone);
    EXPECT_EQ(byte, 20u + 42 / 8);
    EXPECT_EQ(bit, 42u % 8);
    EXPECT_EQ(count, 43u);
}

TEST(Collections, TheCheckReadsTheCallersRecordAndCorrectsOnlyItsCopy) {
    BuiltinMemory b;
    auto scene = libraryRecords(b.memory(), 0);
    Bytes record(scene->recordSize(), 0);
    ASSERT_EQ(scene->store(0, 0, record.data(), std::uint32_t(record.size())), kErrNone);
    ASSERT_EQ(scene->writeRecordValue(0, 0, 0, 50, record.data()), kErrNone); // kInputModuleNum: 64 only
    // The forbidden 50 must arrive under a valid checksum, or the record would be refused for that
    // before its values were looked at.
    reseal(record);
    const Bytes before = record;

    ASSERT_EQ(scene->recallRecord(record.data(), std::uint32_t(record.size())), kErrNone);
    EXPECT_EQ(record, before) << "the caller's record is input";
    int value = 0;
    scene->readRecordValue(0, 0, 0, &value, scene->scratchRecord());
    EXPECT_EQ(value, 64);
    // The correction changes the scratch copy after its checksum was verified, so the copy has to
    // be sealed again to stay a valid record.
    EXPECT_TRUE(NSRecord::checksumMatches(scene->scratchRecord(), scene->recordSize()));

    // A recall of the same record applies the corrected value.
    b.e(0).writeRaw(0, 0, 50, 0);
    // The memory was set to 50 just before, so 64 can come only from the corrected copy.
    ASSERT_EQ(scene->recall(0, 0, kClientAll, record.data(), std::uint32_t(record.size()), false), kErrNone);
    EXPECT_EQ(b.e(0).readRaw(0, 0, 0), 64);

    // Any other 16-bit value outside its limits refuses the record.
    CCollectionBase& setup = b.collection(0);
    Bytes outside = stored(setup, 0);
    ASSERT_EQ(setup.writeRecordValue(206, 14, 0, 1024, outside.data()), kErrNone); // kCueDigitalLevel: 0-1023
    reseal(outside);
    EXPECT_EQ(setup.recallRecord(outside.data(), std::uint32_t(outside.size())), kErrOutOfRange);
    Bytes wrongVariant = stored(setup, 0);
    // Byte 19 is the variant. A nonzero one refuses the whole setup record instead of being
    // corrected.
    wrongVariant[19] = 1;
    reseal(wrongVariant);
    EXPECT_EQ(setup.recallRecord(wrongVariant.data(), std::uint32_t(wrongVariant.size())), kErrOutOfRange);
}

TEST(Collections, UserKeysPassWhateverTheirValues) {
    BuiltinMemory b;
    CCollectionBase& keys = b.collection(1);
    Bytes record = stored(keys, 2);
    // Sets the 280 bytes between the 20-byte header and the 4-byte checksum to 0xFF. Key data has
    // no limits to fail, so just the header, length and checksum decide.
    std::memset(record.data() + 20, 0xFF, record.size() - 24);
    reseal(record);
    EXPECT_EQ(keys.recallRecord(record.data(), std::uint32_t(record.size())), kErrNone);
}

TEST(Collections, ShortRecordsAreRefusedBeforeAnythingIsRead) {
    BuiltinMemory b;
    for (int i = 0; i < 20; i++) {
        CCollectionBase& c = b.collection(i);
        // All are below the 24 bytes of header and checksum. 0 and 3 do not even hold one whole
        // word for a checksum, and 19 ends one byte inside the header.
        for (std::uint32_t length : {0u, 3u, 19u, 20u, 23u}) {
            auto block = std::make_unique<std::uint8_t[]>(length + 1);
            EXPECT_EQ(c.recallRecord(block.get(), length), kErrWrongDataSize);
            EXPECT_EQ(c.recall(0, 0, kClientAll, block.get(), length, false), kErrWrongDataSize);
        }
    }
}

TEST(Collections, TheBalanceSwapIsMemoryWide) {
    BuiltinMemory b;
    auto scene = libraryRecords(b.memory(), 0);
    b.e(80).writeRaw(0, 0, 11, 0);
    b.e(80).writeRaw(1, 0, 22, 0);
    Bytes record(scene->recordSize(), 0);
    ASSERT_EQ(scene->store(0, 0, record.data(), std::uint32_t(record.size())), kErrNone);
    // The record now holds -5 for channel 0 and 22 for channel 1, while the memory still has 11
    // and 22.
    ASSERT_EQ(scene->writeRecordValue(80, 0, 0, -5, record.data()), kErrNone);
    reseal(record);

    // Set through collection 5 and read through the scene object: the switch belongs to the memory
    // they share. With it on, the record's two values trade places, so channel 0 gets 22 and
    // channel 1 gets -5.
    b.collection(5).setBalanceSwap(1);
    EXPECT_TRUE(scene->balanceSwap());
    ASSERT_EQ(scene->recall(0, 0, kClientAll, record.data(), std::uint32_t(record.size()), false), kErrNone);
    EXPECT_EQ(b.e(80).readRaw(1, 0, 0), -5) << "matrix 1's balance went to its partner";
    EXPECT_EQ(b.e(80).readRaw(0, 0, 0), 22);
    b.collection(0).setBalanceSwap(0);
    EXPECT_FALSE(scene->balanceSwap());
}

TEST(Collections, CopyImageElementCopiesAndMarksTheChannelsThatDiffer) {
    BuiltinMemory b;
    CMixerMemory& m = b.memory();
    const std::uint32_t imageBytes = m.poolUsed(0);
    Bytes image(m.liveImageBase(), m.liveImageBase() + imageBytes);
    CElement& fader = b.e(39); // kInputFader
    std::uint32_t offset = 0, bytes = 0, bit = 0;
    ASSERT_EQ(fader.imageOffset(3, 0, &offset, &bytes, &bit), kErrNone);
    // Alters one byte of channel 3's value in the copied image, at the place imageOffset gives
    // relative to the start of the image. The rest of the image still equals the live memory.
    image[offset + bytes - 1] ^= 0x5A;
    fader.clearAllDirty(kClientAll);

    // The answer is the number of channels handled, 64, not the one that changed. Comparing the
    // whole pool afterwards shows that nothing outside the element was written.
    EXPECT_EQ(b.collection(7).copyImageElement(39, 0, 64, 2, image.data()), 64);
    EXPECT_EQ(Bytes(m.liveImageBase(), m.liveImageBase() + imageBytes), image);
    EXPECT_TRUE(fader.testDirty(3, 0, 2, true));
    EXPECT_FALSE(fader.isDirtyAny(2)) << "only channel 3 differed";
    EXPECT_EQ(b.collection(7).copyImageElement(146, 0, 1, 2, image.data()), kErrOutOfRange)
        << "not a scene module";
}

TEST(Collections, InitialDataIsAppliedAsWhatItIs) {
    // Collection 1's block holds one bank of user keys; a block of any other length is not applied.
    BuiltinMemory reference;
    // Entry 0 stays empty. The others start as the built-in blocks, so the memory below differs
    // from the standard one just in the two entries replaced here.
    std::vector<TInitialDataBlock> blocks(kInitialDataCount);
    for (int i = 1; i < int(kInitialDataCount); i++)
        blocks[std::size_t(i)] = reference.memory().initialDataBlock(i);
    Bytes keys(blocks[22].data, blocks[22].data + blocks[22].length);
    ASSERT_EQ(keys.size(), 304u);
    // Byte 20 is the first after the header. Block 22 belongs to collection 1 and block 23 to
    // collection 2.
    keys[20] = 9; // kUdefFunc of key 0
    reseal(keys);
    Bytes odd(blocks[23].data, blocks[23].data + blocks[23].length - 4); // MIDI remote, short
    // The blocks point into keys and odd without copying them. Both vectors must stay alive and
    // unresized while the memory exists, since loadInitialData reads them again below.
    blocks[22] = {keys.data(), std::uint32_t(keys.size())};
    blocks[23] = {odd.data(), std::uint32_t(odd.size())};
    TMemoryTables tables = builtinMemoryTables();
    tables.initialData = blocks.data();

    BuiltinMemory b(nullptr, &tables);
    // Read right after construction, before any explicit load: building the memory already applies
    // the initial data.
    EXPECT_EQ(b.e(166).readRaw(0, 0, 0), 9);
    EXPECT_EQ(b.collection(1).loadInitialData(0), kErrNone);
    EXPECT_EQ(b.collection(2).loadInitialData(0), kErrWrongDataSize);
    EXPECT_EQ(b.collection(3).loadInitialData(0), kErrNone) << "every slice";
    EXPECT_EQ(b.collection(6).loadInitialData(0), kErrNotAvailable) << "no initial data";
}

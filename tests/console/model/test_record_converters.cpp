// The record version converters: lengths checked first, the stated blocks and values, sealed
// output that validates, and the new values at the places the current layouts give them.
#include "tests/console/model/CollectionsTestSupport.h"

#include "console/model/RecordConverters.h"
#include "console/model/RecordFormat.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace NSCollectionsTest;

namespace {

using Bytes = std::vector<std::uint8_t>;

// An old record of `length` bytes with a recognisable byte at every offset, sealed.
Bytes oldRecord(std::uint32_t length, std::uint16_t version) {
    Bytes r(length);
    // As 7 is odd, the pattern repeats only after 256 bytes. A block copied from a slightly wrong
    // offset therefore shows: byte 148 is 15, byte 149 is 22.
    for (std::uint32_t i = 0; i < length; i++)
        r[i] = std::uint8_t(i * 7 + 3);
    NSRecord::writeBE16(r.data() + 16, version);
    // Sealing has to be the last step, since the checksum must match the bytes as they finally
    // stand. Tests that change a record afterwards seal it again.
    NSRecord::sealRecord(r.data(), length);
    return r;
}

Bytes convert(TRecordConvertFn fn, const Bytes& source, std::uint32_t destinationLength, int* result) {
    auto block = std::make_unique<std::uint8_t[]>(source.size()); // exact length: over-reads are caught
    std::memcpy(block.get(), source.data(), source.size());
    // Starts as zeros, so a converter that refuses its input can be shown to have written nothing.
    Bytes out(destinationLength, 0);
    *result = fn(block.get(), std::uint32_t(source.size()), out.data(), destinationLength);
    return out;
}

// Reads through the layout of the collection instead of a byte offset, so a value is found only if
// converter and layout agree on its place. After a failed read the result stays -999, unless the
// call wrote to it.
int value(CCollectionBase& records, const Bytes& record, int module, int parameter, int channel) {
    int v = -999;
    EXPECT_EQ(records.readRecordValue(module, parameter, channel, &v, record.data()), kErrNone)
        << module << "/" << parameter << "/" << channel;
    return v;
}

} // namespace

TEST(RecordConverters, EveryConverterChecksBothLengthsBeforeItReads) {
    using namespace NSRecordLength;
    struct Case {
        const char* name;
        TRecordConvertFn fn;
        std::uint32_t source, current;
    } cases[] = {{"scene 0", convertSceneRecordFromV0, kSceneV0, kScene},
                 {"scene 1", convertSceneRecordFromV1, kScene, kScene},
                 {"in patch 0", convertInPatchRecordFromV0, kInPatchV0, kInPatch},
                 {"out patch 0", convertOutPatchRecordFromV0, kOutPatchV0, kOutPatch},
                 {"setup 0", convertSetupRecordFromV0, kSetupV0, kSetup},
                 {"setup 0, cut after its checksum row", convertSetupRecordFromV0, kSetupV0Sealed, kSetup},
                 {"setup 1", convertSetupRecordFromV1, kSetupV1, kSetup},
                 {"user keys 0", convertUserKeyRecordFromV0, kUserKeyV0, kUserKey},
                 {"fader mode 0", convertFaderModeRecordFromV0, kFaderModeV0, kFaderMode}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int r = 0;
        // Four bytes too few, four too many, and a stub of 24 bytes: the source length must match
        // exactly, not just be large enough.
        for (std::uint32_t length : {c.source - 4, c.source + 4, 24u}) {
            const Bytes out = convert(c.fn, oldRecord(length, 0), c.current, &r);
            EXPECT_EQ(r, kErrWrongDataSize);
            EXPECT_EQ(out, Bytes(c.current, 0)) << "nothing written";
        }
        // The source length is right here, so it is the short destination that is refused, again
        // before any byte is written.
        EXPECT_EQ(convert(c.fn, oldRecord(c.source, 0), c.current - 4, &r), Bytes(c.current - 4, 0));
        EXPECT_EQ(r, kErrBufferTooSmall);
        // The record is marked version 0 even for the version-one converters, and they accept it.
        // They do not check the version themselves, so choosing the right converter is up to the
        // caller.
        const Bytes out = convert(c.fn, oldRecord(c.source, 0), c.current, &r);
        EXPECT_EQ(r, 0);
        EXPECT_TRUE(NSRecord::checksumMatches(out.data(), c.current));
        const Bytes source = oldRecord(c.source, 0);
        // Bytes 0 to 15, 18 and 19 must survive. Bytes 16 and 17 hold the version, which a
        // conversion may raise, so they are left out.
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + 16, source.begin())) << "title";
        EXPECT_EQ(out[18], source[18]) << "attribute";
        EXPECT_EQ(out[19], source[19]) << "variant";
    }
}

TEST(RecordConverters, InputAndOutputPatchRecords) {
    BuiltinMemory b;
    auto in = libraryRecords(b.memory(), 1);
    int r = 0;
    const Bytes source = oldRecord(508, 0);
    const Bytes v1 = convert(convertInPatchRecordFromV0, source, 540, &r);
    ASSERT_EQ(r, 0);
    EXPECT_EQ(NSRecord::recordVersion(v1.data()), 1);
    for (int k = 0; k < 24; k++)
        EXPECT_EQ(value(*in, v1, 127, 0, k), 0) << "kPatchInOMNIOutSrc";
    // Channels 12 to 19 are the ones the old record did not have. These 8 and the 24 OMNI sources
    // account for the growth from 508 to 540 bytes.
    for (int k = 12; k < 20; k++)
        EXPECT_EQ(value(*in, v1, 130, 0, k), 0) << "kPatchInGEQSrc";
    // From 148 to 172 is a shift of 24, the OMNI sources alone. By the last name byte, 503 to 535,
    // the shift has grown to the full 32. Both bytes stand directly before the four of the
    // checksum.
    EXPECT_EQ(v1[172], source[148]) << "slot sources moved behind the OMNI sources";
    EXPECT_EQ(v1[279 + 256], source[247 + 256]) << "the last name byte";

    auto out = libraryRecords(b.memory(), 2);
    const Bytes v1Out = convert(convertOutPatchRecordFromV0, oldRecord(308, 0), 340, &r);
    ASSERT_EQ(r, 0);
    // The new sources run in two stretches: channels 0 to 21 get 1 to 22, then channels 22 and 23
    // get 33 and 34.
    for (int k = 0; k < 24; k++)
        EXPECT_EQ(value(*out, v1Out, 135, 0, k), k < 22 ? k + 1 : 33 + (k - 22)) << "kPatchOutOMNIOutSrc";
    for (int k = 12; k < 20; k++)
        EXPECT_EQ(value(*out, v1Out, 138, 0, k), 0) << "kPatchOutGEQSrc";

    // Through validation: the old record is converted, the current one copied.
    Bytes destination(in->largestRecordSize(), 0);
    EXPECT_EQ(in->validateRecord(source.data(), 508, destination.data(), std::uint32_t(destination.size())),
              kErrNone);
    EXPECT_TRUE(in->converted());
    // Comparing vectors compares their sizes too, so this also requires largestRecordSize() to be
    // 540.
    EXPECT_EQ(destination, v1);
}

TEST(RecordConverters, SceneVersionOneCopiesEachPairsBalance) {
    Bytes v1 = oldRecord(NSRecordLength::kScene, 1);
    // Gives 10 to 240, which fits a byte and differs for each channel, so it can be seen which
    // channel of a pair was copied.
    for (int k = 0; k < 24; k++)
        v1[9636 + std::size_t(k)] = std::uint8_t(10 * (k + 1));
    NSRecord::sealRecord(v1.data(), NSRecordLength::kScene);
    int r = 0;
    const Bytes once = convert(convertSceneRecordFromV1, v1, NSRecordLength::kScene, &r);
    ASSERT_EQ(r, 0);
    // k / 2 * 2 rounds down to the even channel of the pair: channels 4 and 5 both end up with 50,
    // where channel 5 had 60.
    for (int k = 0; k < 24; k++)
        EXPECT_EQ(once[9636 + std::size_t(k)], 10 * (k / 2 * 2 + 1));
    EXPECT_EQ(once[11631], once[11630]);
    EXPECT_EQ(once[11977], once[11976]);
    // The fix leaves the version at 1, so a record does not show whether it has been through it.
    // It can run on the same record again and must then change nothing.
    EXPECT_EQ(NSRecord::recordVersion(once.data()), 1);
    EXPECT_EQ(convert(convertSceneRecordFromV1, once, NSRecordLength::kScene, &r), once) << "idempotent";
}

TEST(RecordConverters, SceneVersionZeroGetsTheNewModulesAtTheirPlaces) {
    BuiltinMemory b;
    auto scene = libraryRecords(b.memory(), 0);
    const Bytes source = oldRecord(NSRecordLength::kSceneV0, 0);
    int r = 0;
    const Bytes out = convert(convertSceneRecordFromV0, source, NSRecordLength::kScene, &r);
    ASSERT_EQ(r, 0);
    EXPECT_EQ(NSRecord::recordVersion(out.data()), 1);
    EXPECT_EQ(value(*scene, out, 0, 6, 0), 20) << "kGEQModuleNum";
    EXPECT_EQ(value(*scene, out, 0, 12, 0), 20) << "kPEQModuleNum";
    EXPECT_EQ(value(*scene, out, 117, 0, 0), 8) << "kNumActiveFx";
    EXPECT_EQ(value(*scene, out, 3, 0, 0), 0) << "kScenePGMDelay";
    // The fresh parametric EQ units, every channel alike.
    const int expected[43] = {0, 0,  1,  1,  1, 0,  0,   0,  23, 36, 0,  0,   23, 72, 0,
                              0, 23, 96, 0,  0, 23, 112, 0,  0,  0,  0,  0,   0,  23, 36,
                              0, 0,  23, 72, 0, 0,  23,  96, 0,  0,  23, 112, 0};
    // The row holds the series 36, 72, 96, 112 twice, each value after a 23: at parameters 9, 13,
    // 17 and 21, and again 20 places later, from 29 to 41.
    for (int k = 0; k < 20; k++)
        for (int p = 0; p < 43; p++)
            EXPECT_EQ(value(*scene, out, 116, p, k), expected[p]) << "kPEQ " << p << " channel " << k;
    for (int k = 12; k < 20; k++)
        EXPECT_EQ(value(*scene, out, 115, 20, k), 0) << "the new kGEQ channels";
    // Offsets move by the size of what was inserted before them: 30 bytes here, but just 8 at the
    // balance values below.
    EXPECT_EQ(out[12466], source[12436]) << "kGEQ element 4 channel 0";
    EXPECT_EQ(out[9636], source[9628]);
    // The plain shift would take this byte from 9629. Its coming from 9628 shows that the
    // version-zero converter applies the pair fix as well.
    EXPECT_EQ(out[9637], source[9628]) << "both channels of a pair from the even one";
    EXPECT_EQ(out[350], 3);

    // A later validation runs the version-one fix on it, to no effect.
    Bytes destination(scene->largestRecordSize(), 0);
    ASSERT_EQ(scene->validateRecord(out.data(), std::uint32_t(out.size()), destination.data(),
                                    std::uint32_t(destination.size())),
              kErrNone);
    EXPECT_EQ(destination, out);
}

TEST(RecordConverters, BothOldSetupVersionsConvertAlikeButForTheirQRXValues) {
    BuiltinMemory b;
    CCollectionBase& setup = b.collection(0);
    const Bytes v0 = oldRecord(NSRecordLength::kSetupV0, 0);
    // The version-1 record starts as a copy of version 0, with 0x5A in any bytes added. Apart from
    // the version and the checksum, a difference between the two outputs must then come from the
    // converters.
    Bytes v1 = v0;
    v1.resize(NSRecordLength::kSetupV1, 0x5A);
    NSRecord::writeBE16(v1.data() + 16, 1);
    NSRecord::sealRecord(v1.data(), NSRecordLength::kSetupV1);
    int r0 = 0, r1 = 0;
    const Bytes from0 = convert(convertSetupRecordFromV0, v0, 1720, &r0);
    const Bytes from1 = convert(convertSetupRecordFromV1, v1, 1720, &r1);
    ASSERT_EQ(r0, 0);
    ASSERT_EQ(r1, 0);
    // Stops at 1716 because the last four of the 1720 bytes are the checksum, which differs as
    // soon as the contents do. The five bytes from 1700 are copied from 1404 in version 1 and are
    // zero when coming from version 0.
    for (std::size_t i = 0; i < 1716; i++) {
        if (i >= 1700 && i < 1705) {
            EXPECT_EQ(from0[i], 0);
            EXPECT_EQ(from1[i], v1[1404 + (i - 1700)]);
        } else {
            EXPECT_EQ(from0[i], from1[i]) << "byte " << i;
        }
    }

    // The new values, read back through the current layout.
    const Bytes& out = from1;
    EXPECT_EQ(NSRecord::recordVersion(out.data()), 2);
    EXPECT_EQ(value(setup, out, 206, 0, 0), 1) << "kSetupCue element 0";
    EXPECT_EQ(value(setup, out, 206, 14, 0), 823) << "kCueDigitalLevel";
    EXPECT_EQ(value(setup, out, 267, 8, 0), 1) << "kSetupMonitor element 8";
    EXPECT_EQ(value(setup, out, 267, 13, 0), 823);
    EXPECT_EQ(value(setup, out, 267, 14, 0), 0);
    // The table starts out with each source standing for itself. Steps of 30 go from 0 to 120, so
    // the first and the last entry are both tested.
    for (int k = 0; k < 121; k += 30)
        EXPECT_EQ(value(setup, out, 272, 0, k), k) << "kSetupVSCTable";
    // Each old value was a single byte from offset 985 on. Steps of 9 reach channel 63, the last
    // one.
    for (int k = 0; k < 64; k += 9)
        EXPECT_EQ(value(setup, out, 251, 1, k), v0[985 + std::size_t(k)]) << "kRecallSafeMode widened";
    EXPECT_EQ(value(setup, out, 274, 0, 0), 0) << "kSetupOutputIsolate";
    for (int module : {275, 276, 277}) {
        // The channel count is asked of the element itself, so the loop follows the layout if that
        // changes.
        const int channels = b.e(module).channelCount();
        for (int k = 0; k < channels; k++) {
            EXPECT_EQ(value(setup, out, module, 0, k), 1);
            EXPECT_EQ(value(setup, out, module, 1, k), 1);
        }
    }
    for (int p = 0; p < 3; p++)
        for (int k = 0; k < 3; k++)
            EXPECT_EQ(value(setup, out, 376, p, k), 100) << "kBackupBGColorLCD";
    EXPECT_EQ(value(setup, out, 256, 0, 16), 0) << "kSetupRecallSafeGEQ channel 16";

    // The version-0 record validates at the length where its checksum is its last word.
    Bytes destination(setup.largestRecordSize(), 0);
    EXPECT_EQ(setup.validateRecord(v0.data(), std::uint32_t(v0.size()), destination.data(), 1720), kErrNone);
    EXPECT_EQ(destination, from0);
}

TEST(RecordConverters, UserKeysAndFaderModes) {
    BuiltinMemory b;
    int r = 0;
    const Bytes keys = convert(convertUserKeyRecordFromV0, oldRecord(176, 0), 304, &r);
    ASSERT_EQ(r, 0);
    EXPECT_EQ(NSRecord::recordVersion(keys.data()), 1);
    CCollectionBase& userKeys = b.collection(1);
    for (int k = 0; k < 25; k++) {
        // Masked to the low byte, so the check holds whether the layout reads the byte as 255 or
        // as -1.
        EXPECT_EQ(value(userKeys, keys, 166, 3, k) & 0xFF, 0xFF) << "kUdefQRXPage";
        EXPECT_EQ(value(userKeys, keys, 166, 4, k), 0) << "kUdefQRXComponentNo";
    }

    Bytes old = oldRecord(44, 0);
    // With its top bit set, 0xFE shows how the byte is widened: it must read back as 254, not as
    // -2. The pattern would have put 143 here.
    old[20] = 0xFE;
    NSRecord::sealRecord(old.data(), 44);
    const Bytes modes = convert(convertFaderModeRecordFromV0, old, 60, &r);
    ASSERT_EQ(r, 0);
    CCollectionBase& faderModes = b.collection(3);
    EXPECT_EQ(value(faderModes, modes, 157, 0, 0), 0xFE) << "the old byte in the low half";
    // Elements 1 to 7 come from the bytes after it, so element 1 is byte 21, which is 150.
    // Elements 8 to 10 have no old byte and start at 0.
    for (int e = 1; e < 8; e++)
        EXPECT_EQ(value(faderModes, modes, 157, e, 0), old[20 + std::size_t(e)]);
    for (int e = 8; e < 11; e++)
        EXPECT_EQ(value(faderModes, modes, 157, e, 0), 0);
    for (int e = 0; e < 8; e++)
        EXPECT_EQ(value(faderModes, modes, 158, e, 0), 0) << "kSetupDCAAssignCurrent";
}

// Decoding what the console sends: the frame, parameter changes, texts,
// library names and the time-code counter; every refusal leaves nothing
// half-read.
#include "console/link/SysexDecoders.h"

#include "console/link/SysexMessages.h"
#include "tests/support/sysex/ConsoleSysex.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

using namespace console_sysex;

// The alive message is exactly kind 0x7F with nothing after it. The low bits of the third byte are
// the device, so 0x13 matches device 3.
TEST(SysexFrame, AliveMessage) {
    const auto frame = decodeFrame(hex("F0 7D 10 3E 0F 7F F7"), false, 0);
    ASSERT_TRUE(frame.ok());
    EXPECT_EQ(frame.value.type, FrameType::Alive);
    // Without the F0, as a proxy that strips it hands it on.
    EXPECT_EQ(decodeFrame(hex("7D 13 3E 0F 7F F7"), true, 3).value.type, FrameType::Alive);
    // A longer message of kind 0x7F is an ordinary change of unknown kind.
    const auto longer = decodeFrame(hex("F0 7D 10 3E 0F 7F 01 F7"), false, 0);
    EXPECT_EQ(longer.value.type, FrameType::Change);
    EXPECT_EQ(longer.value.kind, 0x7F);
}

// The body is a view into the caller's message, not a copy, so the message must outlive the frame.
// It starts at offset 5, which is the kind byte of a change, and still includes the closing F7.
TEST(SysexFrame, ChangeAndBulkBodies) {
    const SysexBytes change = hex("F0 7D 12 3E 0F 31 02 41 42 43 44 45 46 47 48 F7");
    const auto frame = decodeFrame(change, false, 2);
    ASSERT_TRUE(frame.ok());
    EXPECT_EQ(frame.value.type, FrameType::Change);
    EXPECT_EQ(frame.value.kind, kKindLibraryName);
    EXPECT_EQ(frame.value.body.data(), change.data() + 5);
    EXPECT_EQ(frame.value.body.size(), change.size() - 5);

    const SysexBytes bulk = hex("F0 7D 02 3E 01 02 0F 4D 01 02 F7");
    const auto block = decodeFrame(bulk, false, 2);
    ASSERT_TRUE(block.ok());
    EXPECT_EQ(block.value.type, FrameType::Bulk);
    EXPECT_TRUE(block.value.bulkBlock);
    EXPECT_EQ(block.value.body.data(), bulk.data() + 5);
}

TEST(SysexFrame, Refusals) {
    const struct {
        const char* bytes;
        // This says whether F0 has already been taken off. It has to agree with the bytes: a
        // missing F0 and an unexpected one are both BadFrame, and for the same reason an empty
        // message is BadFrame without the flag but TooShort with it.
        bool startsAfterF0;
        int device;
        SysexError error;
    } cases[] = {
        {"F0 7D 11 3E 0F 7F F7", false, 0, SysexError::OtherDevice},
        {"F0 7D 01 3E 01 02 0F 00 F7", false, 0, SysexError::OtherDevice}, // bulk for device 1 on device 0
        {"F0 7D 30 3E 0F 30 F7", false, 0, SysexError::NotForEditor},
        {"F0 7D 20 3E 4D 00 01 F7", false, 0, SysexError::NotForEditor},
        {"F0 7D 50 3E 0F 30 F7", false, 0, SysexError::UnknownKind},
        {"F0 7C 10 3E 0F 7F F7", false, 0, SysexError::BadFrame},
        {"F0 7D 10 3F 0F 7F F7", false, 0, SysexError::BadFrame},
        {"F0 7D 10 3E 0E 7F F7", false, 0, SysexError::BadFrame},
        {"F0 7D 10 3E 0F 7F", false, 0, SysexError::BadFrame},       // no F7
        {"F0 7D 10 3E 0F 90 7F F7", false, 0, SysexError::BadFrame}, // a status byte inside
        {"7D 10 3E 0F 7F F7", false, 0, SysexError::BadFrame},       // F0 promised but missing
        {"F0 7D 10 3E 0F 7F F7", true, 0, SysexError::BadFrame},     // F0 where the maker belongs
        {"F0 7D 10 3E F7", false, 0, SysexError::TooShort},
        {"F0 7D 10 3E 0F F7", false, 0, SysexError::TooShort},
        {"", false, 0, SysexError::BadFrame},
        {"", true, 0, SysexError::TooShort},
    };
    // The high nibble of the third byte separates the errors: 0x2 and 0x3 are known kinds that the
    // editor does not take, while 0x5 is unknown.
    for (const auto& c : cases)
        EXPECT_EQ(decodeFrame(hex(c.bytes), c.startsAfterF0, c.device).error, c.error) << c.bytes;
}

TEST(SysexFrame, DeviceNumberIsComparedMasked) {
    // A device preference of 10 listens as device 2.
    EXPECT_TRUE(decodeFrame(alive(2), false, 10).ok());
    // The mask widens nothing else: device 2 is still foreign to device 3.
    EXPECT_EQ(decodeFrame(alive(2), false, 3).error, SysexError::OtherDevice);
}

// Fixture for parameter changes. The dimensions decide what an address may reach: set() takes a
// module, its parameter count and its channel count, and modules not set here get 4 parameters and
// 8 channels. A test may change dims before it decodes.
class ParamChangeTest : public testing::Test {
protected:
    // kSetupCueInput 207 with 2 channels (+4 for all), a module of 2
    // channels, one of 200 and one of 130.
    TableDimensions dims = TableDimensions(4, 8).set(207, 1, 2).set(20, 3, 2).set(21, 1, 200).set(22, 1, 130);

    SysexResult<ParamChange> decode(const SysexBytes& message) {
        return decodeParamChange(bodyOf(message), dims);
    }
};

TEST_F(ParamChangeTest, SingleChannel) {
    // On the wire module, parameter and channel count from 1. Block 0x03 with 0x7E is module 125
    // of the block, and 146 + 125 = 271; the two 0x01 bytes become parameter 0 and channel 0.
    const SysexBytes message = hex("F0 7D 10 3E 0F 03 7E 01 01 00 00 00 00 01 F7");
    const auto change = decode(message);
    ASSERT_TRUE(change.ok()) << sysexErrorText(change.error);
    EXPECT_EQ(change.value.globalModule, 271);
    EXPECT_EQ(change.value.parameter, 0);
    EXPECT_EQ(change.value.firstChannel, 0);
    EXPECT_EQ(change.value.count(), 1);
    EXPECT_EQ(change.value.value(0), 1);
    EXPECT_EQ(change.value.replyChannel(), 0);
    EXPECT_TRUE(change.value.writesModel);

    // The helper takes module and parameter from 0 but the channel as its wire code, so 8 comes
    // back as channel 7, the last one of a default module.
    const auto negative = decode(paramChange(0, 5, 3, 8, {-1000}));
    ASSERT_TRUE(negative.ok());
    EXPECT_EQ(negative.value.firstChannel, 7);
    EXPECT_EQ(negative.value.value(0), -1000);
}

// Code 16510, the largest number the escape can carry, means all channels whatever the module's
// size. Code 127 means the same on small modules, but where a module has a channel 126 it has to
// stay an ordinary channel. Module 207 has 2 channels in the table and takes 2 + 4 = 6 values.
TEST_F(ParamChangeTest, AllChannelCodes) {
    const struct {
        int module;
        int code;
        int values;
        int first;
        int last;
    } cases[] = {
        {20, 127, 2, 0, 1},                               // every channel of a small module
        {21, 16510, 200, 0, 199}, {207, 127, 6, 0, 5},    // kSetupCueInput: four channels more
        {207, 16510, 6, 0, 5},    {22, 127, 1, 126, 126}, // 127 on a module of 130 channels is channel 126
    };
    for (const auto& c : cases) {
        // Values in steps of 3 make the last one depend on its position: for 200 channels it must
        // be 199 * 3 = 597, so a decoder that stops early or repeats a value is noticed.
        std::vector<std::int32_t> values(std::size_t(c.values));
        for (int i = 0; i < c.values; ++i)
            values[std::size_t(i)] = i * 3;
        const SysexBytes message = paramChange(0, c.module, 0, c.code, values);
        const auto change = decode(message);
        ASSERT_TRUE(change.ok()) << c.module << "/" << c.code << ": " << sysexErrorText(change.error);
        EXPECT_EQ(change.value.firstChannel, c.first);
        EXPECT_EQ(change.value.lastChannel, c.last);
        EXPECT_EQ(change.value.value(c.values - 1), (c.values - 1) * 3);
        // The reply channel keeps the code as received, less one, even for all channels: 16510
        // gives 16509 while firstChannel is 0. The two must not be swapped.
        EXPECT_EQ(change.value.replyChannel(), c.code - 1);
    }
}

// The raw helper takes the module as its wire number, so 122 in block 0x04 is module 121 and 279 +
// 121 = 400. An unknown block byte is BadBlock, while a known block with a module past its end is
// ModuleOutOfRange; globalModuleOfWire returns -1 for both. Four value bytes instead of five count
// as ValueCount, but an address that breaks off is TooShort.
TEST_F(ParamChangeTest, Refusals) {
    const struct {
        const char* what;
        SysexBytes message;
        SysexError error;
    } cases[] = {
        {"3 values for 2 channels", paramChange(0, 20, 0, 127, {1, 2, 3}), SysexError::ValueCount},
        {"1 value for 2 channels", paramChange(0, 20, 0, 127, {1}), SysexError::ValueCount},
        {"no value", paramChange(0, 20, 0, 1, {}), SysexError::ValueCount},
        {"two values for one channel", paramChange(0, 20, 0, 1, {1, 2}), SysexError::ValueCount},
        {"value cut short", hex("F0 7D 10 3E 0F 01 15 01 01 00 00 00 01 F7"), SysexError::ValueCount},
        {"block 1 module 300", rawParamChange(0, 0x01, 301, 1, 1, {1}), SysexError::ModuleOutOfRange},
        {"block 1 module 125", rawParamChange(0, 0x01, 126, 1, 1, {1}), SysexError::ModuleOutOfRange},
        {"400 through block 6", rawParamChange(0, 0x04, 122, 1, 1, {1}), SysexError::ModuleOutOfRange},
        {"401 through block 6", rawParamChange(0, 0x04, 123, 1, 1, {1}), SysexError::ModuleOutOfRange},
        {"400 through 0x05", rawParamChange(0, 0x05, 401, 1, 1, {1}), SysexError::ModuleOutOfRange},
        {"401 through 0x05", rawParamChange(0, 0x05, 402, 1, 1, {1}), SysexError::ModuleOutOfRange},
        {"block byte 0x02", rawParamChange(0, 0x02, 1, 1, 1, {1}), SysexError::BadBlock},
        {"block byte 0x09", rawParamChange(0, 0x09, 1, 1, 1, {1}), SysexError::BadBlock},
        {"parameter beyond the module", paramChange(0, 20, 3, 1, {1}), SysexError::AddressOutOfRange},
        {"channel beyond the module", paramChange(0, 20, 0, 3, {1}), SysexError::AddressOutOfRange},
        {"kSetupCueInput channel 7", paramChange(0, 207, 0, 7, {1}), SysexError::AddressOutOfRange},
        {"address cut short", hex("F0 7D 10 3E 0F 01 00 01 F7"), SysexError::TooShort},
        {"status byte in a value", hex("F0 7D 10 3E 0F 01 06 01 01 00 00 80 00 01 F7"), SysexError::BadFrame},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode(c.message).error, c.error) << c.what;
    // Channel code 6 is the last of the 2 + 4 channels, next to the refused code 7 above.
    EXPECT_TRUE(decode(paramChange(0, 207, 0, 6, {1})).ok()) << "the extra cue channels are addressable";
    // An empty body has not even a kind byte and must be refused before anything is read from it.
    EXPECT_EQ(decodeParamChange({}, dims).error, SysexError::TooShort);
}

// Block byte 0x05 adds no block start, but its module still counts from 1, so 300 on the wire is
// module 299.
TEST_F(ParamChangeTest, BlockByteFiveAddressesGlobalModules) {
    const auto change = decode(rawParamChange(0, 0x05, 300, 1, 1, {9}));
    ASSERT_TRUE(change.ok());
    EXPECT_EQ(change.value.globalModule, 299);
}

TEST_F(ParamChangeTest, KeySelectPreviewIsHandledButNotWritten) {
    // The default of 4 parameters would refuse parameter 42 as out of range, so the module is
    // given 43, making 42 its last.
    dims.set(287, 43, 1);
    const auto change = decode(paramChange(0, 287, 42, 1, {1}));
    ASSERT_TRUE(change.ok());
    // The change decodes without error, so callers must look at writesModel as well as ok() before
    // storing a value. The neighbouring parameter 41 shows that the exception covers this
    // parameter and not the whole module.
    EXPECT_FALSE(change.value.writesModel);
    EXPECT_TRUE(decode(paramChange(0, 287, 41, 1, {1})).value.writesModel);
}

// An id of 300 does not fit in one 7-bit byte, so this also checks that both halves of the field
// are joined.
TEST(ConsoleTextDecoder, Layout) {
    const SysexBytes message = consoleText(0, 300, 3, 5, "Scene stored");
    const auto text = decodeConsoleText(bodyOf(message));
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(text.value.id, 300);
    EXPECT_EQ(text.value.kind, 3);
    EXPECT_EQ(text.value.seconds, 5);
    EXPECT_EQ(text.value.text, "Scene stored");
}

// A text that is too long for display is cut to 255 characters and still succeeds; TooLong is kept
// for messages whose length field is wrong. An empty text becomes "?", so the caller always has
// something to show.
TEST(ConsoleTextDecoder, LongTextsAreCutAndEmptyOnesShowAQuestionMark) {
    const std::string long300(300, 'x');
    const SysexBytes longMessage = consoleText(0, 1, 1, 1, long300);
    const auto cut = decodeConsoleText(bodyOf(longMessage));
    ASSERT_TRUE(cut.ok());
    EXPECT_EQ(cut.value.text, std::string(255, 'x'));

    const SysexBytes empty = consoleText(0, 1, 1, 1, "");
    EXPECT_EQ(decodeConsoleText(bodyOf(empty)).value.text, "?");
}

TEST(ConsoleTextDecoder, LengthFieldMustMatchTheMessage) {
    // A length field of 16,383 on a short message must not send the reader
    // past the end.
    const struct {
        // The helper's last argument replaces the true length of 3. Claiming 4 runs out of bytes
        // and is TooShort, while claiming 2 leaves one over and is TooLong. In the last row the
        // length is right but the character 0xC1 has bit 7 set, which is refused here and not
        // masked as it is when a name is written.
        SysexBytes message;
        SysexError error;
    } cases[] = {
        {consoleText(0, 1, 1, 1, "abc", 0x3FFF), SysexError::TooShort},
        {consoleText(0, 1, 1, 1, "abc", 4), SysexError::TooShort},
        {consoleText(0, 1, 1, 1, "abc", 2), SysexError::TooLong},
        {hex("F0 7D 10 3E 0F 30 00 01 02 F7"), SysexError::TooShort},
        {hex("F0 7D 10 3E 0F 30 00 01 02 03 00 01 C1 F7"), SysexError::BadFrame},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeConsoleText(bodyOf(c.message)).error, c.error);
}

// Names have a fixed width of 8, so "EQ LIB" comes back with its two padding spaces; a caller that
// compares or shows names has to allow for them. Index 11 is the highest accepted.
TEST(LibraryNameDecoder, IndexAndLength) {
    const SysexBytes message = libraryName(0, 11, "EQ LIB");
    const auto name = decodeLibraryName(bodyOf(message));
    ASSERT_TRUE(name.ok());
    EXPECT_EQ(name.value.index, 11);
    EXPECT_EQ(name.value.name, "EQ LIB  ");

    EXPECT_EQ(decodeLibraryName(bodyOf(libraryName(0, 12, "X"))).error, SysexError::BadIndex);
    SysexBytes shortName = libraryName(0, 1, "ABCDEFGH");
    // This drops the last character of the name and keeps the closing F7, so the length is the one
    // thing wrong.
    shortName.erase(shortName.end() - 2);
    EXPECT_EQ(decodeLibraryName(bodyOf(shortName)).error, SysexError::TooShort);
    SysexBytes longName = libraryName(0, 1, "ABCDEFGH");
    // The ninth character goes in before F7 for the same reason.
    longName.insert(longName.end() - 1, 0x41);
    EXPECT_EQ(decodeLibraryName(bodyOf(longName)).error, SysexError::TooLong);
}

// The four data bytes are hours, minutes, seconds and frames, and the bytes member keeps them in
// that order. The count must be exact: three are TooShort and five TooLong, so a partial time
// never replaces a whole one.
TEST(TimeCodeDecoder, FourBytes) {
    const SysexBytes message = timeCode(0, 23, 59, 58, 29);
    const auto tc = decodeTimeCode(bodyOf(message));
    ASSERT_TRUE(tc.ok());
    EXPECT_EQ(tc.value.hours, 23);
    EXPECT_EQ(tc.value.frames, 29);
    EXPECT_THAT(SysexBytes(tc.value.bytes.begin(), tc.value.bytes.end()),
                testing::ElementsAre(23, 59, 58, 29));
    EXPECT_EQ(decodeTimeCode(bodyOf(hex("F0 7D 10 3E 0F 2B 01 02 03 F7"))).error, SysexError::TooShort);
    EXPECT_EQ(decodeTimeCode(bodyOf(hex("F0 7D 10 3E 0F 2B 01 02 03 04 05 F7"))).error, SysexError::TooLong);
}

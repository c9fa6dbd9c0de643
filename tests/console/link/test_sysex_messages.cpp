// The messages the editor sends, byte for byte.
#include "console/link/SysexMessages.h"

#include "tests/support/sysex/ConsoleSysex.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using console_sysex::hex;
using console_sysex::TableDimensions;

// Messages are compared whole, so a change in header, escape or padding shows up here. Byte 2
// carries the kind in its high nibble (1 for a change, 3 for a request) and the device in its low
// one. After the block come module, parameter and channel, each sent one-based. A change then adds
// its value as five groups of seven bits, highest first. Module 271 lies 125 into block 3, so it
// travels as 126, which is 0x7E.
TEST(SysexMessages, ParameterChangeBytes) {
    // kSetupVSCOn / kVSCOn = 1: block byte 0x03, module 125 inside the block.
    EXPECT_EQ(buildParamChange(0, 271, 0, 0, 1).value, hex("F0 7D 10 3E 0F 03 7E 01 01 00 00 00 00 01 F7"));
    // kSceneRecallSafeMaster / kRecallSafeOn = 1.
    EXPECT_EQ(buildParamChange(0, 5, 0, 0, 1).value, hex("F0 7D 10 3E 0F 01 06 01 01 00 00 00 00 01 F7"));
    // Channel 300 becomes 301, too big for seven bits. A 0 byte therefore announces two more bytes
    // holding 301 - 127 = 174, which is 1 * 128 + 46, or 01 2E. The value -1 is sent as its 32
    // bits: the first group has room for just the top four, 0F, and the other four are 7F.
    EXPECT_EQ(buildParamChange(3, 125, 2, 300, -1).value,
              hex("F0 7D 13 3E 0F 06 01 03 00 01 2E 0F 7F 7F 7F 7F F7"));
}

// A request has the same address as a change but ends after the channel, with no value. Numbers
// are one-based, which leaves 0 free to mark the escape: module 132 gives 132 - 127 = 5 and
// channel 128 gives 1.
TEST(SysexMessages, ParameterRequestBytes) {
    // kSetupOutputIsolateStereo, channel 127: module 132 and channel 128 are escaped.
    EXPECT_EQ(buildParamRequest(2, 277, 0, 127).value, hex("F0 7D 32 3E 0F 03 00 00 05 01 00 00 01 F7"));
    // The neighbour of 400, the first module below that has no block: 120 into block 4, sent as
    // 0x79.
    EXPECT_EQ(buildParamRequest(0, 399, 5, 0).value, hex("F0 7D 30 3E 0F 04 79 06 01 F7"));
}

// Success with an empty message is an outcome of its own here. A caller that looks at ok() alone
// can't tell it from a message to send, so it has to check for empty bytes too.
TEST(SysexMessages, ModulesWithoutABlockHaveNothingToSend) {
    for (int module : {400, 401}) {
        const auto request = buildParamRequest(0, module, 0, 0);
        EXPECT_TRUE(request.ok());
        EXPECT_TRUE(request.value.empty());
        const auto change = buildParamChange(0, module, 0, 0, 5);
        EXPECT_TRUE(change.ok());
        EXPECT_TRUE(change.value.empty());
        const std::int32_t one[] = {1};
        EXPECT_TRUE(buildWholeElement(0, module, 0, 0, one).value.empty());
    }
}

TEST(SysexMessages, RefusesAddressesThatDoNotFit) {
    EXPECT_EQ(buildParamChange(0, 5, -1, 0, 0).error, SysexError::OutOfRange);
    EXPECT_EQ(buildParamChange(0, 5, 0, -1, 0).error, SysexError::OutOfRange);
    // The escape holds 14 bits, so the one-based number less 127 may reach 16383. 16509 gives
    // 16510 - 127 = 16383 and still fits; 16510 gives 16384 and does not.
    EXPECT_EQ(buildParamRequest(0, 5, 16510, 0).error, SysexError::OutOfRange);
    EXPECT_EQ(buildParamRequest(0, 5, 0, 16510).error, SysexError::OutOfRange);
    EXPECT_TRUE(buildParamRequest(0, 5, 0, 16509).ok());
}

// The low three bits of the device number are kept and the rest dropped without an error: 9
// becomes 1, 0x80 becomes 0 and 15 becomes 7.
TEST(SysexMessages, DeviceNumberNeverLeavesItsNibble) {
    // A preference of 9 or 0x80 must not reach the kind nibble or bit 7.
    EXPECT_EQ(buildParamChange(9, 5, 0, 0, 1).value[2], 0x11);
    EXPECT_EQ(buildParamRequest(0x80, 5, 0, 0).value[2], 0x30);
    EXPECT_EQ(buildStatusRequest(15)[2], 0x37);
}

// The values follow one address back to back, five bytes each, with no count in front. 1000 is 7 *
// 128 + 104, hence 07 68.
TEST(SysexMessages, WholeElement) {
    const std::int32_t values[] = {1, 1000, -1};
    // kEffect (118) channel 2, every parameter: 0x7F travels as it is.
    EXPECT_EQ(buildWholeElement(0, 118, kAllParameters, 2, values).value,
              hex("F0 7D 10 3E 0F 01 77 7F 03 00 00 00 00 01 00 00 00 07 68 0F 7F 7F 7F 7F F7"));
    // A single parameter is sent one-based like any other address, 4 as 05, unlike the
    // all-parameters mark above.
    const std::int32_t one[] = {7};
    EXPECT_EQ(buildWholeElement(0, 118, 4, 0, one).value,
              hex("F0 7D 10 3E 0F 01 77 05 01 00 00 00 00 07 F7"));
    // One parameter cannot take three values, and an element with no values is refused rather than
    // sent as a bare address.
    EXPECT_EQ(buildWholeElement(0, 118, 4, 0, values).error, SysexError::OutOfRange);
    EXPECT_EQ(buildWholeElement(0, 118, kAllParameters, 0, {}).error, SysexError::OutOfRange);
}

TEST(SysexMessages, FixedRequests) {
    EXPECT_EQ(buildStatusRequest(1), hex("F0 7D 31 3E 0F 30 F7"));
    // The library number goes out as it is, not one-based, so 127 is the highest that fits a data
    // byte and 128 is refused.
    EXPECT_EQ(buildLibraryNameRequest(0, 11).value, hex("F0 7D 30 3E 0F 31 0B F7"));
    EXPECT_EQ(buildLibraryNameRequest(0, 128).error, SysexError::OutOfRange);
    // The switch is sent as 00 for on and 7F for off.
    EXPECT_EQ(buildTimeCodeRequest(0, true), hex("F0 7D 30 3E 0F 2B 00 F7"));
    EXPECT_EQ(buildTimeCodeRequest(4, false), hex("F0 7D 34 3E 0F 2B 7F F7"));
    EXPECT_EQ(buildMeterRequest(0), hex("F0 7D 30 3E 0F 21 7E 00 00 00 00 F7"));
    EXPECT_EQ(buildMeterStop(0), hex("F0 7D 30 3E 0F 21 7F 00 00 00 00 F7"));
}

// The year travels as its distance from 2000 in one byte, 2024 as 0x18, followed by month, day,
// hour, minute and second as plain numbers. Years outside 2000 to 2099 are refused.
TEST(SysexMessages, ClockOnlyThisCentury) {
    EXPECT_EQ(buildConsoleClock(0, {2024, 12, 31, 23, 59, 58}).value,
              hex("F0 7D 10 3E 0F 32 18 0C 1F 17 3B 3A F7"));
    EXPECT_EQ(buildConsoleClock(0, {2000, 1, 1, 0, 0, 0}).value.size(), 13u);
    EXPECT_TRUE(buildConsoleClock(0, {2099, 1, 1, 0, 0, 0}).ok());
    EXPECT_EQ(buildConsoleClock(0, {2100, 1, 1, 0, 0, 0}).error, SysexError::OutOfRange);
    EXPECT_EQ(buildConsoleClock(0, {1999, 12, 31, 0, 0, 0}).error, SysexError::OutOfRange);
}

// The header is the part before any payload: both names in ASCII after the 00 byte, and no closing
// F7, which is left to whoever completes the message.
TEST(SysexMessages, LibraryCommandHead) {
    SysexBytes out;
    ASSERT_TRUE(libraryCommandHeader(out, "LibStr__", "INEQ____", 1, false));
    EXPECT_EQ(out, hex("F0 7D 11 3E 0F 00 4C 69 62 53 74 72 5F 5F 49 4E 45 51 5F 5F 5F 5F"));
    // Names must be exactly eight characters of seven-bit data. A seven-character name and one
    // holding 0xC0 both fail, and the buffer stays empty, so a refusal leaves no half-written
    // header behind.
    SysexBytes refused;
    EXPECT_FALSE(libraryCommandHeader(refused, "LibStr_", "INEQ____", 0, false));
    EXPECT_FALSE(libraryCommandHeader(refused, "LibStr__", "INEQ___\xC0", 0, true));
    EXPECT_TRUE(refused.empty());

    const auto rdMax = buildLibReadOnlyMaxRequest(0, *bulkTypeByType(0));
    // Six header bytes, two names of eight and the closing byte: 6 + 16 + 1 = 23.
    EXPECT_EQ(rdMax.value.size(), 23u);
    EXPECT_EQ(rdMax.value[2], 0x30);
    EXPECT_EQ(rdMax.value.back(), kSysexEnd);
}

TEST(SysexMessages, RequestListsExpandParametersOuterChannelsInner) {
    // Module 312 has three parameters and 207 has two parameters and two channels; modules not set
    // fall back to one of each. Order matters in the result, as the vectors are compared element
    // by element. The entry with module -1 ends the list, so the one for module 5 behind it yields
    // nothing.
    const TableDimensions dims = TableDimensions(1, 1).set(312, 3, 1).set(366, 1, 2).set(207, 2, 2);
    const RequestTriple list[] = {
        {312, kAllParameters, 0}, {207, kAllParameters, kAllChannels}, {-1, 0, 0}, {5, 0, 0}};
    const std::vector<ParamAddress> expected = {
        {312, 0, 0},
        {312, 1, 0},
        {312, 2, 0},
        // kSetupCueInput: four channels beyond its count.
        {207, 0, 0},
        {207, 0, 1},
        {207, 0, 2},
        {207, 0, 3},
        {207, 0, 4},
        {207, 0, 5},
        {207, 1, 0},
        {207, 1, 1},
        {207, 1, 2},
        {207, 1, 3},
        {207, 1, 4},
        {207, 1, 5},
    };
    EXPECT_EQ(expandRequestList(list, dims), expected);

    // Module 400 has no message and drops out instead of leaving an empty entry. Channel 127
    // expands to the channels the dimensions give, here channel 0 alone.
    const RequestTriple unsent[] = {{400, 0, 0}, {5, 0, 127}};
    const auto messages = buildRequestList(0, unsent, TableDimensions(1, 1));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], buildParamRequest(0, 5, 0, 0).value);
}

TEST(SysexMessages, StartupRequestsInOrder) {
    // Sizes the two modules whose requests are expanded: the two parameters of 312 and the two
    // channels of 366 give two messages each in the list below.
    const TableDimensions dims = TableDimensions(1, 1).set(312, 2, 1).set(366, 1, 2);
    const StartupRequests startup = buildStartupRequests(0, dims, true);
    std::vector<SysexBytes> expected = {
        hex("F0 7D 30 3E 0F 04 32 11 01 F7"), // kBackupOperationLock / kLoadLock
        hex("F0 7D 30 3E 0F 04 22 01 01 F7"), // kBackupCurrentFs, both parameters
        hex("F0 7D 30 3E 0F 04 22 02 01 F7"),
        hex("F0 7D 30 3E 0F 04 33 01 01 F7"), // kBackupBattery
        hex("F0 7D 30 3E 0F 04 58 01 01 F7"), // kBackupFileAccess / kAccess, both channels
        hex("F0 7D 30 3E 0F 04 58 01 02 F7"),
        hex("F0 7D 30 3E 0F 03 34 07 01 F7"), // kSetupDIOCascade / kDIOCascadeOn
        hex("F0 7D 30 3E 0F 03 34 0B 01 F7"), // kSetupDIOCascade / kDIOMemSyncStatus
        // LibRdMax for SCENE___
        hex("F0 7D 30 3E 0F 00 4C 69 62 52 64 4D 61 78 53 43 45 4E 45 5F 5F 5F F7"),
    };
    // Twelve library name requests, numbered 0 to 11 as plain bytes, come after the parameters and
    // LibRdMax.
    for (int i = 0; i < 12; ++i)
        expected.push_back(SysexBytes{0xF0, 0x7D, 0x30, 0x3E, 0x0F, 0x31, std::uint8_t(i), 0xF7});
    // The status request closes the sequence, so leaving it out shortens the list by one and moves
    // nothing else.
    expected.push_back(hex("F0 7D 30 3E 0F 30 F7"));
    EXPECT_EQ(startup.inOrder(), expected);

    const StartupRequests noStatus = buildStartupRequests(0, dims, false);
    EXPECT_TRUE(noStatus.status.empty());
    EXPECT_EQ(noStatus.inOrder().size(), expected.size() - 1);
}

// For the inverted pairs 0 and 1 swap; others pass unchanged. Module and parameter decide
// together: 115 is inverted at parameter 2 but not at 0. The swap undoes itself, so one function
// serves both directions.
TEST(SysexMessages, FlatSwitchesTravelInTheConsolesSense) {
    const struct {
        int module;
        int parameter;
        bool inverted;
    } cases[] = {
        {48, 0, true},  {67, 0, true},  {86, 0, true},   {100, 0, true},  {116, 0, true}, {115, 2, true},
        {321, 1, true}, {48, 1, false}, {115, 0, false}, {321, 0, false}, {5, 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(consoleInvertsValue(c.module, c.parameter), c.inverted) << c.module << "/" << c.parameter;
        EXPECT_EQ(consoleSenseValue(c.module, c.parameter, 0), c.inverted ? 1 : 0);
        EXPECT_EQ(consoleSenseValue(c.module, c.parameter, 1), c.inverted ? 0 : 1);
        // Read from the console and sent back: unchanged.
        for (int v : {0, 1})
            EXPECT_EQ(consoleSenseValue(c.module, c.parameter, consoleSenseValue(c.module, c.parameter, v)),
                      v);
    }
}

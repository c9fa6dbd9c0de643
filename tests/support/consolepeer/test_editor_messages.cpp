/*
 * Feeds messages to decodeEditorMessage and checks the kind, the error and the fields it reports.
 * Some messages come from the build functions and go straight back into the decoder; others are
 * written out in hex or made by cutting a good one short. One table of module sizes, dims(),
 * decides whether an address is in range and how many values a whole element needs, so the
 * expected results depend on its numbers.
 */
#include "tests/support/consolepeer/EditorMessages.h"

#include "console/link/BulkTypeTable.h"
#include "tests/support/sysex/ConsoleSysex.h"

#include <gtest/gtest.h>

using namespace console_peer;
using console_sysex::hex;

namespace {

// Modules without an entry of their own get 4 parameters by 8 channels. So on module 5 the request
// for parameter 3, channel 7 is the last one accepted, and parameter 4 or channel 8 is the first
// one refused. The table is built on first use and shared by the tests, which only read it.
const console_sysex::TableDimensions& dims() {
    static const auto d = [] {
        console_sysex::TableDimensions t(4, 8);
        // Module 118 gives whole elements a length of six values. Module 277 has 130 channels, so
        // that channel 127, whose code 128 no longer fits in a 7-bit data byte, is still a valid
        // address.
        t.set(118, 6, 8).set(277, 2, 130);
        return t;
    }();
    return d;
}

// Uses EXPECT_TRUE because the fatal ASSERT macros only work in functions returning void. A failed
// build is therefore recorded, and the test goes on with whatever value the result holds.
SysexBytes built(const SysexResult<SysexBytes>& r) {
    EXPECT_TRUE(r.ok());
    return r.value;
}

// One message with both results expected of it. Kind and error are separate because a refused
// message can still have a known kind: a request with a bad address stays a ParamRequest, while a
// broken frame is Unknown.
struct Case {
    const char* what;
    SysexBytes message;
    int device;
    MessageKind kind;
    SysexError error;
};

} // namespace

TEST(EditorMessages, KindsAndRefusals) {
    // The header call leaves the message open, so the end byte is added by hand. Without it the
    // row would be refused as a bad frame, like the row "no F7".
    SysexBytes libRdMax;
    libraryCommandHeader(libRdMax, "LibRdMax", "SCENE___", 0, true);
    libRdMax.push_back(kSysexEnd);
    // Five values for a module of six parameters. The builder is given no dimensions and so cannot
    // object; only the decoder, which has the table, can find the value missing.
    SysexBytes shortWhole =
        built(buildWholeElement(0, 118, kAllParameters, 0, std::vector<std::int32_t>(5, 1)));

    // Accepted messages come first, then refusals that mostly differ from a good message in one
    // respect. For example, the address bytes 01 06 01 01 followed by a value are too long for a
    // request (third byte 30), while the same address without a value is too short of values for a
    // change (third byte 10). In "status byte inside" the byte 86 has its high bit set, which MIDI
    // does not allow for data within a SysEx message.
    const Case cases[] = {
        {"request", built(buildParamRequest(0, 5, 3, 7)), 0, MessageKind::ParamRequest, SysexError::None},
        {"request, escaped channel", built(buildParamRequest(2, 277, 0, 127)), 2, MessageKind::ParamRequest,
         SysexError::None},
        {"change", built(buildParamChange(0, 5, 0, 0, 1)), 0, MessageKind::ParamChange, SysexError::None},
        {"status", buildStatusRequest(0), 0, MessageKind::StatusRequest, SysexError::None},
        {"library name 11", built(buildLibraryNameRequest(0, 11)), 0, MessageKind::LibraryNameRequest,
         SysexError::None},
        {"meters on", buildMeterRequest(0), 0, MessageKind::MeterRequest, SysexError::None},
        {"meters off", buildMeterStop(0), 0, MessageKind::MeterStop, SysexError::None},
        {"time code", buildTimeCodeRequest(0, true), 0, MessageKind::TimeCodeRequest, SysexError::None},
        {"library command", libRdMax, 0, MessageKind::LibraryCommand, SysexError::None},
        {"bulk block", hex("F0 7D 00 3E 00 02 0F 01 02 F7"), 0, MessageKind::Bulk, SysexError::None},
        {"bulk request", hex("F0 7D 20 3E 4D 00 01 F7"), 0, MessageKind::BulkRequest, SysexError::None},

        {"another device", built(buildParamRequest(1, 5, 0, 0)), 0, MessageKind::Unknown,
         SysexError::OtherDevice},
        {"parameter beyond the module", built(buildParamRequest(0, 5, 4, 0)), 0, MessageKind::ParamRequest,
         SysexError::AddressOutOfRange},
        {"channel beyond the module", built(buildParamRequest(0, 5, 0, 8)), 0, MessageKind::ParamRequest,
         SysexError::AddressOutOfRange},
        {"module beyond its block", hex("F0 7D 30 3E 0F 06 09 01 01 F7"), 0, MessageKind::ParamRequest,
         SysexError::ModuleOutOfRange},
        {"block byte only the console sends", hex("F0 7D 30 3E 0F 05 01 01 01 F7"), 0, MessageKind::Unknown,
         SysexError::UnknownKind},
        {"request cut after the module", hex("F0 7D 30 3E 0F 01 06 F7"), 0, MessageKind::ParamRequest,
         SysexError::TooShort},
        {"request with a value", hex("F0 7D 30 3E 0F 01 06 01 01 00 F7"), 0, MessageKind::ParamRequest,
         SysexError::TooLong},
        {"status byte inside", hex("F0 7D 30 3E 0F 01 86 01 01 F7"), 0, MessageKind::Unknown,
         SysexError::BadFrame},
        {"no F7", hex("F0 7D 30 3E 0F 30 00"), 0, MessageKind::Unknown, SysexError::BadFrame},
        {"whole element one value short", shortWhole, 0, MessageKind::WholeElement, SysexError::ValueCount},
        {"change without its value", hex("F0 7D 10 3E 0F 01 06 01 01 F7"), 0, MessageKind::ParamChange,
         SysexError::ValueCount},
        {"library name 12", hex("F0 7D 30 3E 0F 31 0C F7"), 0, MessageKind::LibraryNameRequest,
         SysexError::BadIndex},
        {"status request with a byte more", hex("F0 7D 30 3E 0F 30 00 F7"), 0, MessageKind::StatusRequest,
         SysexError::TooLong},
        {"status as a change", hex("F0 7D 10 3E 0F 30 F7"), 0, MessageKind::Unknown, SysexError::UnknownKind},
        {"meter request of another kind", hex("F0 7D 30 3E 0F 21 7D 00 00 00 00 F7"), 0, MessageKind::Unknown,
         SysexError::BadIndex},
    };
    // Both checks are non-fatal and carry the row's name, so one wrong row does not hide the rows
    // after it.
    for (const Case& c : cases) {
        const EditorMessage m = decodeEditorMessage(c.message, c.device, dims());
        EXPECT_EQ(m.kind, c.kind) << c.what;
        EXPECT_EQ(m.error, c.error) << c.what << ": " << sysexErrorText(m.error);
    }
}

TEST(EditorMessages, AddressesAndValuesAreRead) {
    const EditorMessage request = decodeEditorMessage(built(buildParamRequest(2, 277, 1, 127)), 10, dims());
    ASSERT_TRUE(request.ok());
    EXPECT_EQ(request.module, 277);
    EXPECT_EQ(request.parameter, 1);
    EXPECT_EQ(request.channelCode, 128);

    // The value -1 checks that the sign survives the 7-bit encoding. A single change also reports
    // its value as a list, here of length one.
    const EditorMessage change = decodeEditorMessage(built(buildParamChange(0, 5, 2, 6, -1)), 0, dims());
    ASSERT_TRUE(change.ok());
    EXPECT_EQ(change.firstChannel, 6);
    EXPECT_EQ(change.values, std::vector<std::int32_t>{-1});

    // One value for each of module 118's six parameters, all on channel 3. They differ from each
    // other and the last is negative, so a swapped order or a lost sign would show.
    const std::vector<std::int32_t> six{1, 2, 3, 4, 5, -6};
    const EditorMessage whole =
        decodeEditorMessage(built(buildWholeElement(0, 118, kAllParameters, 3, six)), 0, dims());
    ASSERT_TRUE(whole.ok()) << sysexErrorText(whole.error);
    EXPECT_EQ(whole.kind, MessageKind::WholeElement);
    EXPECT_EQ(whole.module, 118);
    EXPECT_EQ(whole.firstChannel, 3);
    EXPECT_EQ(whole.values, six);

    // On a module of 130 parameters 0x7F with one value is parameter 126.
    console_sysex::TableDimensions wide(130, 2);
    // Parameter 126 is sent as 126 + 1 = 127, or 0x7F. The single value is what makes this a
    // ParamChange: a whole element of this module would carry 130.
    const EditorMessage last = decodeEditorMessage(built(buildParamChange(0, 5, 126, 0, 9)), 0, wide);
    ASSERT_TRUE(last.ok());
    EXPECT_EQ(last.kind, MessageKind::ParamChange);
    EXPECT_EQ(last.parameter, 126);

    // The year does not fit in one 7-bit byte, and the second is the last field, so a year read
    // with the wrong width would also shift what follows it.
    const EditorMessage clock =
        decodeEditorMessage(built(buildConsoleClock(0, {2031, 12, 24, 23, 59, 58})), 0, dims());
    ASSERT_TRUE(clock.ok());
    EXPECT_EQ(clock.kind, MessageKind::Clock);
    EXPECT_EQ(clock.clock.year, 2031);
    EXPECT_EQ(clock.clock.second, 58);

    EXPECT_FALSE(decodeEditorMessage(buildTimeCodeRequest(0, false), 0, dims()).on);
    EXPECT_EQ(decodeEditorMessage(built(buildLibraryNameRequest(0, 7)), 0, dims()).libraryIndex, 7);
}

// Every prefix of a valid message is refused without reading past it.
TEST(EditorMessages, TruncationsAreRefused) {
    // All are addressed to device 2 and decoded as device 2, so a refusal below cannot come from a
    // device mismatch.
    const std::vector<SysexBytes> messages{
        built(buildParamRequest(2, 277, 1, 127)),
        built(buildWholeElement(2, 118, kAllParameters, 3, std::vector<std::int32_t>(6, 1))),
        built(buildConsoleClock(2, {2024, 1, 2, 3, 4, 5})),
        built(buildLibraryNameRequest(2, 1)),
        buildMeterRequest(2),
    };
    for (const SysexBytes& message : messages) {
        // The uncut message must pass first; otherwise the refusals of its prefixes would prove
        // nothing. The cast prints the sixth byte as a number, to tell the messages apart in a
        // failure.
        ASSERT_TRUE(decodeEditorMessage(message, 2, dims()).ok()) << int(message[5]);
        // Runs from the empty message to the one that lacks only its final F7.
        for (std::size_t n = 0; n < message.size(); ++n) {
            const SysexBytes cut(message.begin(), message.begin() + std::ptrdiff_t(n));
            EXPECT_FALSE(decodeEditorMessage(cut, 2, dims()).ok()) << int(message[5]) << " cut to " << n;
        }
    }
}

// Library commands and replies from the console: names, argument layouts,
// console channel numbers and the reply layouts waiters rely on.
#include "console/link/LibraryCommandCodec.h"

#include "tests/support/sysex/ConsoleSysex.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace console_sysex;

namespace {

SysexResult<LibraryCommand> command(const SysexBytes& message) {
    return decodeLibraryCommand(bodyOf(message));
}

// A braced list cannot be an operand of +, so this gives it a type that can be joined to the other
// argument bytes.
SysexBytes bytes(std::initializer_list<std::uint8_t> list) {
    return SysexBytes(list);
}

} // namespace

// A command's number is its position in the table plus one, so moving a name renumbers the
// commands after it. The loop looks up each name and expects its own position back.
TEST(LibraryCommandMap, NamesAndNumbers) {
    EXPECT_EQ(gLibCommandMap.size(), 26u);
    for (std::size_t i = 0; i < gLibCommandMap.size(); ++i) {
        const std::string_view name = gLibCommandMap[i];
        ASSERT_EQ(name.size(), 8u);
        // The names are looked up as exactly eight bytes with no terminator, which is why shorter
        // ones are padded with underscores.
        const ByteView view(reinterpret_cast<const std::uint8_t*>(name.data()), 8);
        EXPECT_EQ(libraryCommandNumber(view), int(i) + 1) << name;
    }
    EXPECT_EQ(gLibCommandMap[kLibCmdReadOnlyMax - 1], "LibRdMax");
    EXPECT_EQ(gLibCommandMap[kLibCmdCollUnStore - 1], "ColUnStr");
    // The edit commands must stay together in the table, since their numbers are checked as one
    // range from copy to edit undo.
    for (std::string_view name : gEditCommandNames) {
        const ByteView view(reinterpret_cast<const std::uint8_t*>(name.data()), 8);
        const int number = libraryCommandNumber(view);
        EXPECT_GE(number, kLibCmdCopy);
        EXPECT_LE(number, kLibCmdEditUndo);
    }
}

// The console packs variant and channel into one number, and the start of a variant depends on the
// library. In library 8, 260 is 256 + 4, variant 1 channel 4, and 1027 is 1024 + 3, variant 3
// channel 3. In library 6, variant 3 starts at 1280, so 1299 is channel 19.
TEST(ConsoleChannelNumbers, VariantAndChannel) {
    const struct {
        int library;
        int number;
        int variant;
        int channel;
    } cases[] = {
        {5, 5, 0, 5},                                      // input EQ
        {8, 260, 1, 4},                                    // compressor, second variant
        {8, 1027, 3, 3}, {6, 1299, 3, 19}, {0, 512, 0, 0}, // scene: a single number
        {11, 512, 0, 0}, {10, 7, 0, 7},
    };
    for (const auto& c : cases) {
        const auto channel = libraryChannelOf(c.library, c.number);
        ASSERT_TRUE(channel.has_value()) << c.library << "/" << c.number;
        EXPECT_EQ(channel->variant, c.variant);
        EXPECT_EQ(channel->channel, c.channel);
    }
    // These numbers fall outside what their library owns. In library 8, 280 is 256 + 24, beyond
    // the channels of variant 1, and library 0 takes its single number 512 but not 0. An unknown
    // library such as -1 is refused as well.
    for (auto [library, number] : {std::pair{5, 64}, {8, 280}, {0, 0}, {9, 20}, {-1, 512}, {3, 16383}})
        EXPECT_FALSE(libraryChannelOf(library, number).has_value()) << library << "/" << number;
}

// Libraries 0 and 11 have one item, 512, whatever number arrives. For the others the offset
// depends on the number: below 1024 it is 512, so 256 becomes 768, and from 1024 on it is 256, so
// 1290 becomes 1546.
TEST(ConsoleChannelNumbers, CurrentSettingsItems) {
    EXPECT_EQ(recalledItemOf(6, 1290), 1546);
    EXPECT_EQ(recalledItemOf(0, 37), 512);
    EXPECT_EQ(recalledItemOf(11, 1000), 512);
    EXPECT_EQ(recalledItemOf(4, 256), 768);
    EXPECT_EQ(recalledItemOf(4, 1024), 1280);
    // These two lie on either side of the change of offset: 1023 + 512 is 1535, while 1024 + 256
    // is 1280. The items therefore do not rise steadily with the numbers.
    EXPECT_EQ(currentSettingsItemOf(1023), 1535);
    EXPECT_EQ(currentSettingsItemOf(1024), 1280);
}

// The number is kept as it was sent and is also resolved through the library that the type name
// selects. A number that cannot be resolved fails the whole command instead of falling back to a
// default channel.
TEST(LibraryCommandDecoder, StoreAndRecallResolveTheChannel) {
    const auto store = command(libraryMessage(0, "LibStr__", "COMP____", 12, bytes14({260})));
    ASSERT_TRUE(store.ok()) << sysexErrorText(store.error);
    EXPECT_EQ(store.value.command, kLibCmdStore);
    EXPECT_EQ(store.value.type->owner, 8);
    EXPECT_EQ(store.value.entry, 12);
    EXPECT_EQ(store.value.number, 260);
    EXPECT_EQ(store.value.channel.variant, 1);
    EXPECT_EQ(store.value.channel.channel, 4);

    // A number no variant owns is not taken for a variant of its own.
    EXPECT_EQ(command(libraryMessage(0, "LibRcl__", "INEQ____", 3, bytes14({300}))).error,
              SysexError::UnknownChannel);
    // The plug-in store needs no channel.
    const auto plugin = command(libraryMessage(0, "LibStr__", "PLUGIN__", 700, bytes14({9000})));
    ASSERT_TRUE(plugin.ok());
    EXPECT_EQ(plugin.value.type->owner, kPluginStoreOwner);
    EXPECT_EQ(plugin.value.entry, 700);
}

// The argument values differ from one another within a command, so a field read from the wrong
// offset shows up as a wrong value.
TEST(LibraryCommandDecoder, EveryCommandsArguments) {
    const auto unRecall = command(libraryMessage(0, "LibUnRcl", "OUTEQ___", 2, bytes14({1290})));
    ASSERT_TRUE(unRecall.ok());
    // The item comes from the argument and not from the entry: 1290 + 256 is 1546.
    EXPECT_EQ(unRecall.value.item, 1546);

    // This command has no argument bytes, and its item is worked out from the entry field instead:
    // 514 + 512 is 1026.
    const auto colUnStore = command(libraryMessage(0, "ColUnStr", "MIDIRMT_", 514));
    ASSERT_TRUE(colUnStore.ok());
    EXPECT_EQ(colUnStore.value.item, 1026);

    const auto paste = command(libraryMessage(0, "LibPst__", "SCENE___", 4, bytes14({9, 1})));
    ASSERT_TRUE(paste.ok());
    EXPECT_EQ(paste.value.number, 9);
    EXPECT_EQ(paste.value.number2, 1);

    const auto title = command(libraryMessage(0, "LibTitl_", "GATE____", 7, SysexBytes(16, 'T')));
    ASSERT_TRUE(title.ok());
    EXPECT_EQ(title.value.text.size(), 16u);

    // The arguments are an eight-byte type name, a number in two bytes and one byte for the
    // switch, eleven bytes in all.
    const auto link = command(
        libraryMessage(0, "LibLink_", "SCENE___", 5,
                       SysexBytes{'I', 'N', 'P', 'A', 'T', 'C', 'H', '_'} + bytes14({33}) + bytes({1})));
    ASSERT_TRUE(link.ok());
    EXPECT_EQ(link.value.number, 33);
    EXPECT_TRUE(link.value.on);
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(link.value.text.data()), 8), "INPATCH_");

    // One byte for the switch is followed by twenty numbers of two bytes each. Every slot holds a
    // different value, so checking that the last one is 19 * 100 also shows that the reading has
    // not slipped on the way.
    SysexBytes midiArgs = bytes({1});
    for (int i = 0; i < 20; ++i)
        midiArgs = midiArgs + bytes14({i * 100});
    const auto midi = command(libraryMessage(0, "LibMidi_", "SCENE___", 1, midiArgs));
    ASSERT_TRUE(midi.ok());
    EXPECT_TRUE(midi.value.on);
    EXPECT_EQ(midi.value.midi[19], 1900);

    // The year needs two bytes, because 2024 does not fit into seven bits. The five fields after
    // it take one byte each, with the second last.
    const auto time =
        command(libraryMessage(0, "LibTime_", "SCENE___", 1, bytes14({2024}) + bytes({5, 6, 7, 8, 9})));
    ASSERT_TRUE(time.ok());
    EXPECT_EQ(time.value.time.year, 2024);
    EXPECT_EQ(time.value.time.second, 9);

    const auto delay = command(libraryMessage(0, "LibDelay", "SCENE___", 1, bytes({1, 50})));
    ASSERT_TRUE(delay.ok());
    EXPECT_EQ(delay.value.byte1, 1);
    EXPECT_EQ(delay.value.byte2, 50);

    // There are no arguments here: the maximum itself travels in the entry field.
    const auto rdMax = command(libraryMessage(0, "LibRdMax", "SCENE___", 40));
    ASSERT_TRUE(rdMax.ok());
    EXPECT_EQ(rdMax.value.entry, 40);

    // Undo of a recall with or without the two zero bytes.
    EXPECT_TRUE(command(libraryMessage(0, "LibRclUd", "SCENE___", 0)).ok());
    EXPECT_TRUE(command(libraryMessage(0, "LibRclUd", "SCENE___", 0, bytes14({0}))).ok());
}

TEST(LibraryCommandDecoder, EveryLayoutRefusesOneByteMoreOrLess) {
    // A valid message of each command; dropping or adding a byte before the
    // F7 must be refused.
    SysexBytes midiArgs = bytes({0});
    for (int i = 0; i < 20; ++i)
        midiArgs = midiArgs + bytes14({i});
    const std::vector<SysexBytes> valid = {
        libraryMessage(0, "LibStr__", "INEQ____", 1, bytes14({5})),
        libraryMessage(0, "LibRcl__", "INEQ____", 1, bytes14({5})),
        libraryMessage(0, "LibUnStr", "INEQ____", 1),
        libraryMessage(0, "LibUnRcl", "INEQ____", 1, bytes14({5})),
        libraryMessage(0, "LibStrUd", "SCENE___", 1, bytes14({5})),
        libraryMessage(0, "LibCpy__", "SCENE___", 1, bytes14({0, 0})),
        libraryMessage(0, "LibClr__", "GATE____", 1, bytes14({0, 0})),
        libraryMessage(0, "LibMov__", "SCENE___", 1, bytes14({0, 0})),
        libraryMessage(0, "LibTitl_", "SCENE___", 1, SysexBytes(16, 'A')),
        libraryMessage(0, "LibPrtc_", "SCENE___", 1, bytes({1})),
        libraryMessage(0, "LibCmnt_", "SCENE___", 1, SysexBytes(32, 'c')),
        libraryMessage(0, "LibMidi_", "SCENE___", 1, midiArgs),
        libraryMessage(0, "LibTime_", "SCENE___", 1, bytes14({2024}) + bytes({1, 2, 3, 4, 5})),
        libraryMessage(0, "LibGpi__", "SCENE___", 1, bytes({1, 2})),
        libraryMessage(0, "LibTrns_", "SCENE___", 1, bytes({1, 2})),
        libraryMessage(0, "LibSlct_", "SCENE___", 1, bytes({1})),
        libraryMessage(0, "ColUnStr", "SETUP___", 1),
        libraryMessage(0, "LibRdMax", "SCENE___", 1),
    };
    for (const SysexBytes& message : valid) {
        // The eight-byte command name starts after six bytes of header. It is taken out here only
        // to label a failure.
        const std::string name(message.begin() + 6, message.begin() + 14);
        ASSERT_TRUE(command(message).ok()) << name << ": " << sysexErrorText(command(message).error);
        SysexBytes longer = message;
        // The byte goes in ahead of the closing F7, so the message stays properly framed and only
        // its length is wrong.
        longer.insert(longer.end() - 1, 0x00);
        EXPECT_EQ(command(longer).error, SysexError::TooLong) << name;
        SysexBytes shorter = message;
        // This removes the byte before F7. In a command without arguments that byte belongs to the
        // entry number, so the check there is that the entry is complete. The exact error is left
        // open, unlike for the longer message.
        shorter.erase(shorter.end() - 2);
        EXPECT_FALSE(command(shorter).ok()) << name;
    }
}

// Each refusal has its own error, so a caller can tell an unknown command from an unknown type,
// and both from a known command sent to a library that does not take it.
TEST(LibraryCommandDecoder, RefusesUnknownNamesTypesAndOtherLibraries) {
    EXPECT_EQ(command(libraryMessage(0, "LibFoo__", "SCENE___", 1)).error, SysexError::UnknownCommand);
    EXPECT_EQ(command(libraryMessage(0, "LibStr__", "NOTYPE__", 1, bytes14({5}))).error,
              SysexError::UnknownDataType);
    // Scene-only commands for another library do nothing.
    EXPECT_EQ(command(libraryMessage(0, "LibCpy__", "GATE____", 1, bytes14({0, 0}))).error,
              SysexError::WrongLibrary);
    EXPECT_EQ(command(libraryMessage(0, "LibStrUd", "INEQ____", 1, bytes14({0}))).error,
              SysexError::WrongLibrary);
    // Ignored whatever it carries.
    EXPECT_EQ(command(libraryMessage(0, "WindCtrl", "????????", 1, bytes({1, 2, 3}))).value.command,
              kLibCmdWindowCtrl);
    // This message ends after two bytes of the eight-byte name and must be refused before the name
    // is compared.
    EXPECT_EQ(decodeLibraryCommand(bodyOf(hex("F0 7D 10 3E 0F 00 4C 69 F7"))).error, SysexError::TooShort);
}

TEST(LibraryReplyDecoder, Layouts) {
    const auto packet =
        decodeLibraryReply(bodyOf(libraryMessage(0, "RBulkPkt", "SCENE___", 17, bytes({2, 5}))));
    ASSERT_TRUE(packet.ok());
    EXPECT_EQ(packet.value.kind, LibraryReplyKind::BulkPacket);
    EXPECT_EQ(packet.value.entry, 17);
    EXPECT_EQ(packet.value.blockIndex, 2);
    EXPECT_EQ(packet.value.blocksMinus1, 5);
    // A waiter must compare the type as well as the entry, since entry 17 exists in more than one
    // library.
    EXPECT_TRUE(packet.value.isFor("SCENE___"));
    EXPECT_FALSE(packet.value.isFor("GATE____"));

    // The result follows the entry after 0, 2 or 4 other bytes, depending on the reply. Those
    // bytes are not zero, so reading at the wrong offset cannot give -5 by chance, and the
    // negative value shows that the sign survives. Entry 300 needs both of its bytes.
    const struct {
        const char* name;
        SysexBytes rest;
        LibraryReplyKind kind;
    } results[] = {
        {"RBulkRcv", value5(-5), LibraryReplyKind::BulkReceived},
        {"RLibStr_", bytes({0x11, 0x22}) + value5(-5), LibraryReplyKind::Stored},
        {"RLibClr_", bytes({0x11, 0x22, 0x33, 0x44}) + value5(-5), LibraryReplyKind::Cleared},
        {"RLibPrtc", value5(-5), LibraryReplyKind::Protected},
    };
    for (const auto& r : results) {
        const auto reply = decodeLibraryReply(bodyOf(libraryMessage(0, r.name, "GATE____", 300, r.rest)));
        ASSERT_TRUE(reply.ok()) << r.name;
        EXPECT_EQ(reply.value.kind, r.kind);
        EXPECT_EQ(reply.value.entry, 300);
        EXPECT_EQ(reply.value.result, -5) << r.name;
    }

    // LibExist: the used flag sits where the entry would be.
    SysexBytes exist = changeHead(0, 0x00);
    for (char c : std::string_view("LibExistINEQ____"))
        exist.push_back(std::uint8_t(c));
    exist = finish(exist + bytes({1, 0x7F, 0x7F}) + bytes14({3, 199}));
    const auto exists = decodeLibraryReply(bodyOf(exist));
    ASSERT_TRUE(exists.ok());
    EXPECT_EQ(exists.value.used, 1);
    EXPECT_EQ(exists.value.firstUsed, 3);
    EXPECT_EQ(exists.value.lastUsed, 199);

    const auto rdMax = decodeLibraryReply(bodyOf(libraryMessage(0, "LibRdMax", "SCENE___", 99)));
    ASSERT_TRUE(rdMax.ok());
    EXPECT_EQ(rdMax.value.kind, LibraryReplyKind::ReadOnlyMax);
    EXPECT_EQ(rdMax.value.entry, 99);
}

TEST(LibraryReplyDecoder, ResultsAtFixedOffsetsNeedTheWholeReply) {
    // A reply cut before its result must not be read past its end.
    SysexBytes cut = libraryMessage(0, "RLibClr_", "GATE____", 3, bytes({0, 0, 0, 0}) + value5(1));
    // The last two bytes of the result are removed and F7 is kept, so the message is still well
    // framed but its result is incomplete.
    cut.erase(cut.end() - 3, cut.end() - 1);
    EXPECT_EQ(decodeLibraryReply(bodyOf(cut)).error, SysexError::TooShort);
    // A bulk packet carries two bytes after the entry, so the third makes it too long.
    SysexBytes longer = libraryMessage(0, "RBulkPkt", "SCENE___", 1, bytes({0, 1, 2}));
    EXPECT_EQ(decodeLibraryReply(bodyOf(longer)).error, SysexError::TooLong);
    // This is a valid command, but replies have their own set of names and a store is not among
    // them. LibRdMax, in contrast, is accepted by both decoders.
    EXPECT_EQ(decodeLibraryReply(bodyOf(libraryMessage(0, "LibStr__", "SCENE___", 1, bytes14({512})))).error,
              SysexError::UnknownCommand);
}

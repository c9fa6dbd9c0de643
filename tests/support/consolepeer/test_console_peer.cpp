/*
 * Runs a ConsolePeer against a small editor built from NSMidiService ports and compares the
 * traffic with exact bytes or decoded messages. The fixture makes the peer first and then an
 * EditorEnd connected to its endpoints, and takes them down in the reverse order. Tests send
 * through the editor and look either at what reached its input port or at the peer's own log and
 * store. Many read that log straight after send(), which needs the loopback to deliver to the peer
 * before send() returns; answers come later and have to be waited for.
 */
#include "tests/support/consolepeer/ConsolePeer.h"

#include "console/link/MeterCodec.h"
#include "console/link/SysexDecoders.h"
#include "console/link/SysexMessages.h"
#include "tests/support/sysex/ConsoleSysex.h"

#include <gtest/gtest.h>

using namespace console_peer;
using console_sysex::hex;
using console_sysex::operator+;
namespace ms = NSMidiService;

namespace {

// The editor's end of the loopback: an input port on the peer's source and
// an output port to its destination.
class EditorEnd {
public:
    explicit EditorEnd(const ConsolePeer& peer) : m_destination(peer.destination()) {
        ms::createClient(QStringLiteral("Editor"), &m_client);
        ms::createInputPort(
            m_client, QStringLiteral("in"),
            [this](const ms::PacketList& list, void*) {
                // The port callback and the test may run on different threads, so the list is
                // changed only under the mutex. One packet becomes one entry.
                std::lock_guard lock(m_mutex);
                for (const ms::Packet& p : list)
                    m_received.emplace_back(p.data, p.data + p.length);
                m_changed.notify_all();
            },
            &m_input);
        ms::connectSource(m_input, peer.source(), nullptr);
        ms::createOutputPort(m_client, QStringLiteral("out"), &m_output);
    }
    // The client is disposed of in the destructor body, while the mutex and list that the callback
    // uses still exist.
    ~EditorEnd() { ms::disposeClient(m_client); }

    // Each part goes as one packet.
    void send(std::initializer_list<SysexBytes> parts) {
        for (const SysexBytes& part : parts) {
            ms::PacketList list(int(part.size()) + 64);
            list.add(ms::currentHostTime(), int(part.size()), part.data());
            // A failed ASSERT leaves only send(); the calling test goes on and usually fails at
            // its next wait.
            ASSERT_EQ(ms::send(m_output, m_destination, list), ms::kNoError);
        }
    }
    void send(const SysexBytes& message) { send({message}); }
    bool waitFor(std::size_t n) {
        std::unique_lock lock(m_mutex);
        // The condition is tested before waiting, so messages that came earlier count too. More
        // than n also satisfies it; false means kPatience ran out.
        return m_changed.wait_for(lock, kPatience, [&] { return m_received.size() >= n; });
    }
    std::vector<SysexBytes> received() const {
        std::lock_guard lock(m_mutex);
        return m_received;
    }

private:
    ms::ClientRef m_client = 0;
    ms::PortRef m_input = 0, m_output = 0;
    ms::EndpointRef m_destination;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<SysexBytes> m_received;
};

// Takes the builder's value without asking for its error. The builder is given no module sizes, so
// it can also make requests that lie outside the peer's dimensions.
SysexBytes request(int device, int module, int parameter, int channel) {
    return buildParamRequest(device, module, parameter, channel).value;
}

// Quiet by default: alive messages only where a test asks for them.
PeerOptions quiet(int device = 0) {
    PeerOptions o;
    o.device = device;
    // An interval of zero switches the alive messages off.
    o.policy.aliveInterval = Milliseconds(0);
    o.policy.lateReplyDelay = Milliseconds(80);
    auto dims = std::make_shared<console_sysex::TableDimensions>(kDefaultParams, kDefaultChannels);
    // Module, parameters, channels. Module 277 has 130 channels so that channel 127 exists, and
    // module 300 has a single channel so that a wrong address must change the parameter instead.
    dims->set(5, 4, 8).set(118, 6, 8).set(277, 2, 130).set(300, 3, 1);
    o.dimensions = dims;
    return o;
}

// Gives each test a quiet peer and an editor connected to it. A test that needs other options
// calls start() again, which replaces both.
class ConsolePeerTest : public ::testing::Test {
protected:
    // Keeps the suite on virtual endpoints, so no attached MIDI device can add traffic.
    static void SetUpTestSuite() { ms::setRealDevicesEnabled(false); }

    void start(PeerOptions options = quiet()) {
        // The old editor goes before the peer it is connected to. The new peer is constructed
        // before the old one is released, so both exist for a moment.
        editor.reset();
        peer = std::make_unique<ConsolePeer>(std::move(options));
        editor = std::make_unique<EditorEnd>(*peer);
    }
    void SetUp() override { start(); }
    void TearDown() override {
        editor.reset();
        peer.reset();
    }

    // Replies leave in the order they fall due: once the answer to a last
    // request is there, anything owed before it would have come.
    std::vector<SysexBytes> repliesAfterProbe() {
        // Leaves the peer in Normal mode; a test that wants another mode afterwards has to set it
        // again.
        peer->setReplyMode(ReplyMode::Normal);
        // Counted first, so that replies already in the log cannot pass for the probe's answer.
        const std::size_t before = peer->toEditor(MessageKind::ParamReply).size();
        editor->send(request(peer->device(), 5, 3, 7));
        EXPECT_TRUE(peer->waitToEditor(MessageKind::ParamReply, before + 1));
        std::vector<SysexBytes> replies = peer->toEditor(MessageKind::ParamReply);
        // The probe expects 0 at module 5, parameter 3, channel 7, so tests that use it must leave
        // that address unset.
        EXPECT_EQ(replies.back(), buildParamChange(peer->device(), 5, 3, 7, 0).value);
        // Removes the probe's own answer. What is left are the parameter replies since the log was
        // last cleared.
        replies.pop_back();
        return replies;
    }

    std::unique_ptr<ConsolePeer> peer;
    std::unique_ptr<EditorEnd> editor;
};

// Takes the lookup function as an argument so that one loop serves sources and destinations; -1
// means not listed.
int indexOf(ms::EndpointRef e, int count, ms::EndpointRef (*at)(int)) {
    for (int i = 0; i < count; ++i)
        if (at(i) == e)
            return i;
    return -1;
}

} // namespace

TEST_F(ConsolePeerTest, EndpointsAreListedUnderTheirNames) {
    PeerOptions o = quiet();
    o.name = QStringLiteral("Desk A");
    // A second peer beside the fixture's, so its endpoints are searched for by reference rather
    // than by a fixed index.
    ConsolePeer named(o);
    const int source = indexOf(named.source(), ms::numberOfSources(), ms::sourceAt);
    const int destination = indexOf(named.destination(), ms::numberOfDestinations(), ms::destinationAt);
    ASSERT_GE(source, 0);
    ASSERT_GE(destination, 0);
    EXPECT_EQ(ms::endpointName(ms::sourceAt(source)), QStringLiteral("Desk A out"));
    EXPECT_EQ(ms::endpointName(ms::destinationAt(destination)), QStringLiteral("Desk A in"));
    EXPECT_EQ(named.transportInputName(), QStringLiteral("Desk A out<[Inp]>"));
    EXPECT_EQ(named.transportOutputName(), QStringLiteral("Desk A in<[Out]>"));
}

TEST_F(ConsolePeerTest, AliveMessagesComeAtTheirIntervalAndStopWhenSwitchedOff) {
    // Device 13 is masked to 13 & 7 = 5, so it must send the same bytes as device 5, with
    // sub-status 0x15.
    for (int device : {0, 5, 13}) {
        PeerOptions o = quiet(device);
        o.policy.aliveInterval = Milliseconds(15);
        start(o);
        ASSERT_TRUE(editor->waitFor(3)) << device;
        const SysexBytes alive = {0xF0, 0x7D, std::uint8_t(0x10 | (device & 7)), 0x3E, 0x0F, 0x7F, 0xF7};
        for (const SysexBytes& m : editor->received())
            EXPECT_EQ(m, alive) << device;

        const std::vector<LogEntry> log = peer->log();
        // The editor sends nothing here, so the log holds alive messages alone and neighbours can
        // be compared directly.
        for (std::size_t i = 1; i < log.size(); ++i)
            EXPECT_GE(log[i].time - log[i - 1].time, o.policy.aliveInterval);

        peer->setAlive(false);
        // Cleared after switching off, so a message that left just before does not count.
        peer->clearLog();
        std::this_thread::sleep_for(5 * o.policy.aliveInterval);
        EXPECT_TRUE(peer->toEditor().empty()) << device;
    }
}

TEST_F(ConsolePeerTest, EachRequestIsAnsweredForTheSameAddress) {
    // An empty `stored` leaves the address unset, and the peer must then answer 0.
    struct Case {
        int device;
        int module, parameter, channel;
        std::optional<std::int32_t> stored;
        const char* reply;
    };
    // Numbers over 126 follow a 00 as two seven-bit bytes less 127: channel code 128 is 00 00 01.
    // Values take five bytes, the first holding the top four bits, so 1000 = 7 * 128 + 104 ends in
    // 07 68 and -1 is 0F 7F 7F 7F 7F.
    const Case cases[] = {
        {0, 271, 0, 0, 1, "F0 7D 10 3E 0F 03 7E 01 01 00 00 00 00 01 F7"},
        // Channel 127 travels escaped both ways.
        {2, 277, 0, 127, 1000, "F0 7D 12 3E 0F 03 00 00 05 01 00 00 01 00 00 00 07 68 F7"},
        {0, 5, 3, 7, std::nullopt, "F0 7D 10 3E 0F 01 06 04 08 00 00 00 00 00 F7"},
        {0, 300, 2, 0, -1, "F0 7D 10 3E 0F 04 16 03 01 0F 7F 7F 7F 7F F7"},
    };
    for (const Case& c : cases) {
        start(quiet(c.device));
        if (c.stored)
            peer->setValue(c.module, c.parameter, c.channel, *c.stored);
        editor->send(request(c.device, c.module, c.parameter, c.channel));
        ASSERT_TRUE(editor->waitFor(1)) << c.reply;
        EXPECT_EQ(editor->received(), std::vector<SysexBytes>{hex(c.reply)});
        EXPECT_EQ(peer->toEditor(MessageKind::ParamReply), std::vector<SysexBytes>{hex(c.reply)});
    }
}

TEST_F(ConsolePeerTest, RequestsAreAnsweredInOrder) {
    std::vector<SysexBytes> expected;
    for (int p = 0; p < 4; ++p)
        for (int c = 0; c < 8; c += 3) {
            // Every address gets its own value, from 0 to 36, so answers in the wrong order cannot
            // compare equal.
            peer->setValue(5, p, c, p * 10 + c);
            editor->send(request(0, 5, p, c));
            expected.push_back(buildParamChange(0, 5, p, c, p * 10 + c).value);
        }
    ASSERT_TRUE(editor->waitFor(expected.size()));
    EXPECT_EQ(editor->received(), expected);
}

// A console answers with what it holds when the answer leaves: a change it
// sends meanwhile is never followed by an answer with the older value.
TEST_F(ConsolePeerTest, AnAnswerCarriesTheValueHeldWhenItLeaves) {
    PeerOptions o = quiet();
    // Long enough for the change below to go out before the answer falls due.
    o.policy.replyDelay = Milliseconds(200);
    start(o);
    editor->send(request(0, 5, 1, 2));
    ASSERT_TRUE(peer->sendParamChange(5, 1, 2, 42));
    ASSERT_TRUE(editor->waitFor(2));
    // The change and the answer are the same bytes. An answer fixed when the request came in would
    // carry 0.
    EXPECT_EQ(editor->received(), std::vector<SysexBytes>(2, buildParamChange(0, 5, 1, 2, 42).value));
}

TEST_F(ConsolePeerTest, RequestsAConsoleCannotTakeAreLoggedAndNotAnswered) {
    // Parameter 4 and channel 8 are each one past the end of module 5. The fifth message lacks its
    // channel, and index 0C is 12, one past the last library name.
    const struct {
        SysexBytes message;
        SysexError error;
    } cases[] = {
        {request(1, 5, 0, 0), SysexError::OtherDevice},
        {request(0, 5, 4, 0), SysexError::AddressOutOfRange},
        {request(0, 5, 0, 8), SysexError::AddressOutOfRange},
        {hex("F0 7D 30 3E 0F 06 09 01 01 F7"), SysexError::ModuleOutOfRange},
        {hex("F0 7D 30 3E 0F 01 06 01 F7"), SysexError::TooShort},
        {hex("F0 7D 30 3E 0F 31 0C F7"), SysexError::BadIndex},
    };
    for (const auto& c : cases)
        editor->send(c.message);
    const std::vector<LogEntry> refused = peer->refused();
    ASSERT_EQ(refused.size(), std::size(cases));
    for (std::size_t i = 0; i < refused.size(); ++i) {
        EXPECT_EQ(refused[i].bytes, cases[i].message);
        EXPECT_EQ(refused[i].error, cases[i].error) << i;
    }
    // The probe's answer would come after any answer still owed, so an empty list shows there was
    // none.
    EXPECT_TRUE(repliesAfterProbe().empty());
    EXPECT_TRUE(peer->toEditor(MessageKind::LibraryName).empty());
}

TEST_F(ConsolePeerTest, StatusAndLibraryNamesAreAnswered) {
    peer->setStatus({7, 2, 5, "Hello"});
    peer->setLibraryName(3, "MYCHANNELS");
    editor->send(buildStatusRequest(0));
    for (int i = 0; i < kLibraryNameCount; ++i)
        editor->send(buildLibraryNameRequest(0, i).value);
    ASSERT_TRUE(editor->waitFor(1 + kLibraryNameCount));

    const std::vector<SysexBytes> got = editor->received();
    EXPECT_EQ(got[0], hex("F0 7D 10 3E 0F 30 00 07 02 05 00 05 48 65 6C 6C 6F F7"));
    EXPECT_EQ(peer->toEditor(MessageKind::StatusReply), std::vector<SysexBytes>{got[0]});
    // Names travel as eight characters filled up with spaces: "SCENE" and three times 20.
    EXPECT_EQ(got[1], hex("F0 7D 10 3E 0F 31 00 53 43 45 4E 45 20 20 20 F7"));
    for (int i = 0; i < kLibraryNameCount; ++i) {
        const auto name = decodeLibraryName(console_sysex::bodyOf(got[std::size_t(1 + i)]));
        ASSERT_TRUE(name.ok()) << i;
        EXPECT_EQ(name.value.index, i);
        // The ten characters set above are cut to the eight that travel.
        if (i == 3) {
            EXPECT_EQ(name.value.name, "MYCHANNE");
        }
    }
}

TEST_F(ConsolePeerTest, EditorChangesAreAppliedAndNeverEchoed) {
    const std::vector<std::int32_t> element{1, 2, 3, 4, 5, 6};
    editor->send(buildParamChange(0, 5, 0, 0, 1).value);
    editor->send(buildParamChange(0, 5, 2, 6, -7).value);
    // One message with six values, for channel 2 of module 118. The peer must report it as six
    // single writes, parameters 0 to 5 in order.
    editor->send(buildWholeElement(0, 118, kAllParameters, 2, element).value);
    editor->send(buildConsoleClock(0, {2030, 6, 1, 12, 0, 0}).value);

    std::vector<ParamWrite> expected{{5, 0, 0, 1}, {5, 2, 6, -7}};
    for (int p = 0; p < 6; ++p)
        expected.push_back({118, p, 2, element[std::size_t(p)]});
    EXPECT_EQ(peer->changesFromEditor(), expected);
    EXPECT_EQ(peer->value(118, 5, 2), 6);
    // The clock was taken as well: it is not refused and adds no parameter write.
    EXPECT_TRUE(peer->refused().empty());

    editor->send(request(0, 5, 2, 6));
    ASSERT_TRUE(editor->waitFor(1));
    // Nothing went back but the answer to the request.
    EXPECT_EQ(repliesAfterProbe(), std::vector<SysexBytes>{buildParamChange(0, 5, 2, 6, -7).value});
    // The answer and the probe's answer; an echo of any change would make it more.
    EXPECT_EQ(peer->toEditor().size(), 2u);
}

TEST_F(ConsolePeerTest, ItsOwnChangesAreStoredAndSent) {
    ASSERT_TRUE(peer->sendParamChange(271, 0, 0, 1));
    EXPECT_EQ(peer->value(271, 0, 0), 1);
    ASSERT_TRUE(peer->sendAllChannels(5, 1, {1, 2, 3, 4, 5, 6, 7, 8}));
    // The last argument selects the wide form of the channel code; the values overwrite those of
    // the call before.
    ASSERT_TRUE(peer->sendAllChannels(5, 1, {9, 9, 9, 9, 9, 9, 9, 9}, true));
    EXPECT_FALSE(peer->sendParamChange(400, 0, 0, 1)) << "module 400 never travels";

    ASSERT_TRUE(editor->waitFor(3));
    const std::vector<SysexBytes> got = editor->received();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], hex("F0 7D 10 3E 0F 03 7E 01 01 00 00 00 00 01 F7"));
    // Sizes that match module 5 in quiet(), so the peer's messages can be decoded on their own.
    const console_sysex::TableDimensions dims(4, 8);
    const auto all = decodeParamChange(console_sysex::bodyOf(got[1]), dims);
    ASSERT_TRUE(all.ok());
    EXPECT_EQ(all.value.channelCode, kChannelCodeAll);
    EXPECT_EQ(all.value.count(), 8);
    EXPECT_EQ(all.value.value(7), 8);
    const auto wide = decodeParamChange(console_sysex::bodyOf(got[2]), dims);
    ASSERT_TRUE(wide.ok());
    EXPECT_EQ(wide.value.channelCode, kChannelCodeAllWide);
    // The store holds the 9 of the last send, although the message checked above still carries 8
    // for this channel.
    EXPECT_EQ(peer->value(5, 1, 7), 9);
    EXPECT_EQ(peer->toEditor(MessageKind::ParamChange), got);
}

TEST_F(ConsolePeerTest, ReplyModes) {
    const console_sysex::TableDimensions dims(4, 8);
    peer->setValue(5, 1, 2, 42);

    peer->setReplyMode(ReplyMode::None);
    editor->send(request(0, 5, 1, 2));
    editor->send(buildLibraryNameRequest(0, 0).value);
    // The probe switches back to Normal, so this also shows that requests left unanswered in None
    // mode are dropped and not put off.
    EXPECT_TRUE(repliesAfterProbe().empty());
    EXPECT_TRUE(peer->toEditor(MessageKind::LibraryName).empty());

    peer->clearLog();
    peer->setReplyMode(ReplyMode::Late);
    editor->send(request(0, 5, 1, 2));
    ASSERT_TRUE(peer->waitToEditor(MessageKind::ParamReply, 1));
    const std::vector<LogEntry> log = peer->log();
    // The request and its reply; clearing the log beforehand is what makes these indexes hold.
    ASSERT_EQ(log.size(), 2u);
    // The late delay set in quiet().
    EXPECT_GE(log[1].time - log[0].time, Milliseconds(80));
    EXPECT_EQ(log[1].bytes, buildParamChange(0, 5, 1, 2, 42).value);

    peer->clearLog();
    peer->setReplyMode(ReplyMode::WrongAddress);
    editor->send(request(0, 5, 1, 2));
    editor->send(request(0, 300, 1, 0)); // one channel: another parameter
    editor->send(buildLibraryNameRequest(0, 11).value);
    ASSERT_TRUE(peer->waitToEditor(MessageKind::LibraryName, 1));
    std::vector<SysexBytes> replies = peer->toEditor(MessageKind::ParamReply);
    ASSERT_EQ(replies.size(), 2u);
    // The next channel, 3 in place of 2, with a value of 0 and not the 42 stored at the address
    // asked for.
    EXPECT_EQ(replies[0], buildParamChange(0, 5, 1, 3, 0).value);
    EXPECT_EQ(replies[1], buildParamChange(0, 300, 2, 0, 0).value);
    // Index 11 is the last library name, so the wrong index wraps round to 0.
    EXPECT_EQ(
        decodeLibraryName(console_sysex::bodyOf(peer->toEditor(MessageKind::LibraryName)[0])).value.index, 0);

    peer->clearLog();
    peer->setReplyMode(ReplyMode::Malformed);
    editor->send(request(0, 5, 1, 2));
    editor->send(buildLibraryNameRequest(0, 4).value);
    editor->send(buildStatusRequest(0));
    ASSERT_TRUE(peer->waitToEditor(MessageKind::StatusReply, 1));
    replies = peer->toEditor(MessageKind::ParamReply);
    ASSERT_EQ(replies.size(), 1u);
    // One byte is missing, so the five-byte value is incomplete and decoding reports ValueCount.
    EXPECT_EQ(replies[0].size(), buildParamChange(0, 5, 1, 2, 42).value.size() - 1);
    EXPECT_EQ(decodeParamChange(console_sysex::bodyOf(replies[0]), dims).error, SysexError::ValueCount);
    EXPECT_FALSE(decodeLibraryName(console_sysex::bodyOf(peer->toEditor(MessageKind::LibraryName)[0])).ok());
    EXPECT_FALSE(decodeConsoleText(console_sysex::bodyOf(peer->toEditor(MessageKind::StatusReply)[0])).ok());
}

TEST_F(ConsolePeerTest, SilenceStopsEverythingAutomaticButTheTestsOwnSends) {
    PeerOptions o = quiet();
    o.policy.aliveInterval = Milliseconds(10);
    start(o);
    ASSERT_TRUE(peer->waitToEditor(MessageKind::Alive, 1));

    peer->setReplyMode(ReplyMode::Late);
    editor->send(request(0, 5, 0, 0)); // falls due while silent
    peer->setSilent(true);
    // Cleared after going silent, so alive messages sent before do not spoil the exact comparison
    // below.
    peer->clearLog();
    editor->send(request(0, 5, 0, 1));
    EXPECT_TRUE(peer->sendWarning(1, 3, 2, "Fan"));
    // 80 + 50 ms: past the time the late reply was due, and long enough for several alive
    // messages.
    std::this_thread::sleep_for(o.policy.lateReplyDelay + 5 * o.policy.aliveInterval);
    EXPECT_EQ(peer->toEditor(), std::vector<SysexBytes>{console_sysex::consoleText(0, 1, 3, 2, "Fan")});

    peer->setSilent(false);
    // The reply that fell due during the silence must not be made up for afterwards.
    EXPECT_TRUE(repliesAfterProbe().empty());
    EXPECT_TRUE(peer->waitToEditor(MessageKind::Alive, 1));
}

TEST_F(ConsolePeerTest, BusyMarkersAreSentAndAnswered) {
    const struct {
        BusyMarker marker;
        int module, parameter;
        const char* busy;
    } cases[] = {
        {BusyMarker::CascadeSync, 197, 10, "F0 7D 10 3E 0F 03 34 0B 01 00 00 00 00 01 F7"},
        {BusyMarker::FileAccess, 366, 0, "F0 7D 10 3E 0F 04 58 01 01 00 00 00 00 01 F7"},
    };
    for (const auto& c : cases) {
        // Each case expects exactly one change in the log, so what the previous marker sent is
        // removed first.
        peer->clearLog();
        ASSERT_TRUE(peer->setBusy(c.marker, true));
        EXPECT_EQ(peer->toEditor(MessageKind::ParamChange), std::vector<SysexBytes>{hex(c.busy)});
        // The marker is an ordinary stored parameter, so an editor that asks for it reads 1 while
        // the console is busy.
        editor->send(request(0, c.module, c.parameter, 0));
        ASSERT_TRUE(peer->waitToEditor(MessageKind::ParamReply, 1));
        EXPECT_EQ(peer->toEditor(MessageKind::ParamReply).back(),
                  buildParamChange(0, c.module, c.parameter, 0, 1).value);

        ASSERT_TRUE(peer->setBusy(c.marker, false));
        // Ending the busy state sets the parameter back to 0 in the store.
        EXPECT_EQ(peer->value(c.module, c.parameter, 0), 0);
    }
}

TEST_F(ConsolePeerTest, WarningsAndMeterData) {
    // The tags must come through as plain text, unchanged.
    ASSERT_TRUE(peer->sendWarning(12, 10, 4, "Check <b>power</b>"));
    const auto warning = decodeConsoleText(console_sysex::bodyOf(peer->toEditor(MessageKind::Warning).at(0)));
    ASSERT_TRUE(warning.ok());
    EXPECT_EQ(warning.value.id, 12);
    EXPECT_EQ(warning.value.kind, 10);
    EXPECT_EQ(warning.value.text, "Check <b>power</b>");

    // Input point 8 from channel 48: eight values.
    ASSERT_TRUE(peer->sendMeterData(0, 8, 48, SysexBytes(16, 0x11)));
    ASSERT_TRUE(peer->sendAllMeters());
    const std::vector<SysexBytes> meters = peer->toEditor(MessageKind::MeterData);
    ASSERT_EQ(meters.size(), 2u);
    static MeterData data;
    ASSERT_EQ(decodeMeterData(console_sysex::bodyOf(meters[0]), data), SysexError::None);
    EXPECT_EQ(data.count, 8);
    EXPECT_EQ(meters[1].size(), 3302u);
    // Index 3301 counts from F0; the maker byte is at index 1, which makes it 3,300 from there.
    EXPECT_EQ(meters[1][3301], kSysexEnd) << "F7 at offset 3,300 from the maker byte";
    ASSERT_EQ(decodeMeterData(console_sysex::bodyOf(meters[1]), data), SysexError::None);

    EXPECT_FALSE(peer->metersRequested());
    // Start and stop only flip the flag that metersRequested() reads.
    editor->send(buildMeterRequest(0));
    EXPECT_TRUE(peer->metersRequested());
    editor->send(buildMeterStop(0));
    EXPECT_FALSE(peer->metersRequested());
    // The warning and the two meter messages; the start and stop requests must have brought
    // nothing back.
    ASSERT_TRUE(editor->waitFor(3));
    EXPECT_EQ(editor->received(), peer->toEditor());
}

TEST_F(ConsolePeerTest, HooksSeeEditorMessagesFirst) {
    SysexBytes libRdMax;
    // The header comes without an end byte, so F7 has to be added to make a whole message.
    libraryCommandHeader(libRdMax, "LibRdMax", "SCENE___", 0, true);
    libRdMax.push_back(kSysexEnd);
    // The new read-only maximum (5) where the entry sits in other commands.
    const SysexBytes answer = console_sysex::libraryMessage(0, "LibRdMax", "SCENE___", 5);

    std::vector<MessageKind> seen;
    // The hook gets each message before the peer acts on it; returning true keeps the peer from
    // handling it further.
    peer->setHook([&](const LogEntry& m, ConsolePeer& p) {
        seen.push_back(m.kind);
        if (m.kind == MessageKind::LibraryCommand)
            p.sendLater(answer, MessageKind::Raw, Milliseconds(0));
        // The library command, answered here, and parameter requests of
        // module 5 are the hook's own business.
        return m.kind == MessageKind::LibraryCommand ||
               (m.kind == MessageKind::ParamRequest && m.bytes == request(0, 5, 1, 1));
    });
    editor->send(libRdMax);
    editor->send(request(0, 5, 1, 1));
    ASSERT_TRUE(editor->waitFor(1));
    EXPECT_EQ(editor->received(), std::vector<SysexBytes>{answer});
    // Compared before the probe below, whose request also passes through the hook and would add to
    // `seen`.
    EXPECT_EQ(seen, (std::vector<MessageKind>{MessageKind::LibraryCommand, MessageKind::ParamRequest}));
    EXPECT_TRUE(repliesAfterProbe().empty());
    // The hook refers to locals of this test, and TearDown destroys the peer only after they are
    // gone, so it is removed here.
    peer->setHook(nullptr);
}

TEST_F(ConsolePeerTest, MessagesAreFoundWhateverThePacketsCarry) {
    const SysexBytes first = request(0, 5, 0, 1);
    const SysexBytes second = request(0, 5, 0, 2);
    const SysexBytes third = request(0, 5, 0, 3);
    // Two messages in one packet, one over two packets with a clock tick
    // inside, a channel message and a message cut off by the next F0.
    editor->send({first + second, SysexBytes(third.begin(), third.begin() + 5)});
    // MIDI allows the real-time byte F8 inside a system exclusive message, so the tick must
    // neither end the third message nor show up in its bytes.
    editor->send({SysexBytes{0xF8} + SysexBytes(third.begin() + 5, third.end()), hex("90 3C 40"),
                  hex("F0 7D 30 3E") + first});

    EXPECT_EQ(peer->fromEditor(MessageKind::ParamRequest),
              (std::vector<SysexBytes>{first, second, third, first}));
    const std::vector<LogEntry> refused = peer->refused();
    ASSERT_EQ(refused.size(), 2u);
    // The channel message is logged whole as one refused entry, not byte by byte.
    EXPECT_EQ(refused[0].bytes, hex("90 3C 40"));
    EXPECT_EQ(refused[1].bytes, hex("F0 7D 30 3E"));
    // Four bytes given to decodeEditorMessage would be TooShort; BadFrame marks a message that the
    // next F0 cut off.
    EXPECT_EQ(refused[1].error, SysexError::BadFrame);
    // The first request was sent twice and is answered twice, which makes four replies.
    ASSERT_TRUE(editor->waitFor(4));
}

// The console link whole, without the host: the memory API, the MIDI
// transport on the MIDI service's loopback, a stand-in for the host's MIDI
// proxy between them, and a console peer at the far end.

#include "MessageTestSupport.h"
#include "PeerLinkSupport.h"

#include "console/link/OrlanIMemAPIQObject.h"
#include "console/link/ReplyHandlers.h"
#include "platform/midiservice/MidiService.h"
#include "tests/support/consolepeer/ConsolePeer.h"
#include "tests/support/linkhost/TestMIDIProxy.h"
#include "tests/support/sysex/ConsoleSysex.h"
#include "tests/transport/TransportTestSupport.h"

#include <algorithm>
#include <string>
#include <gtest/gtest.h>

using namespace link_test;
using namespace console_peer;

namespace {

constexpr short kBackupLibrary = 302;

TimingPolicy linkTiming() {
    TimingPolicy t;
    t.consoleAliveMs = 500;
    t.replyTimeoutMs = 300;
    t.meterRequestMs = 600000;
    t.threadStopMs = 5000;
    return t;
}

struct EndToEnd : ::testing::Test, PeerLink {
    QList<bool> online;
    QObject context;

    EndToEnd() : PeerLink(linkTiming()) {
        QObject::connect(api->companion(), &OrlanIMemAPIQObject::onlineChanged, &context,
                         [this](bool on) { online << on; });
    }
    int value(short e, short p, short c) { return api->MAPI_getValue(e, p, c, false, nullptr); }
    // Changes (e, p, c) with send and waits until the peer has it.
    bool sendAndWait(short e, short p, short c, int v) {
        api->MAPI_setValue(e, p, c, v, kDirtyMaskAll, 1);
        const ParamWrite write{e, p, c, v};
        return processUntil([&] { return std::ranges::count(peer.changesFromEditor(), write) == 1; }, 10000);
    }
    // What the editor wrote to the console, leaving out the libraries' edit
    // flags, which the editor's own edits raise.
    std::vector<ParamWrite> changes() const {
        std::vector<ParamWrite> all = peer.changesFromEditor();
        std::erase_if(all, [](const ParamWrite& w) { return w.module == kBackupLibrary; });
        return all;
    }
};

TEST_F(EndToEnd, ComingOnlineSendsTheStartUpRequestsAndTakesTheAnswers) {
    peer.setValue(kBackupOperationLock, 16, 0, 1); // the load lock
    peer.setLibraryName(3, "INPUT CH");
    ASSERT_TRUE(comeOnline());
    ASSERT_TRUE(peer.waitFromEditor(MessageKind::LibraryNameRequest, 12));

    std::vector<SysexBytes> expected = {
        console_sysex::hex("F0 7D 30 3E 0F 04 32 11 01 F7"), // kBackupOperationLock / kLoadLock
        console_sysex::hex("F0 7D 30 3E 0F 04 22 01 01 F7"), // kBackupCurrentFs, both parameters
        console_sysex::hex("F0 7D 30 3E 0F 04 22 02 01 F7"),
        console_sysex::hex("F0 7D 30 3E 0F 04 33 01 01 F7"), // kBackupBattery
        console_sysex::hex("F0 7D 30 3E 0F 04 58 01 01 F7"), // kBackupFileAccess, its three channels
        console_sysex::hex("F0 7D 30 3E 0F 04 58 01 02 F7"),
        console_sysex::hex("F0 7D 30 3E 0F 04 58 01 03 F7"),
        console_sysex::hex("F0 7D 30 3E 0F 03 34 07 01 F7"), // kSetupDIOCascade / kDIOCascadeOn
        console_sysex::hex("F0 7D 30 3E 0F 03 34 0B 01 F7"), // kSetupDIOCascade / kDIOMemSyncStatus
        // "LibRdMax" for "SCENE___"
        console_sysex::hex("F0 7D 30 3E 0F 00 4C 69 62 52 64 4D 61 78 53 43 45 4E 45 5F 5F 5F F7"),
    };
    for (int i = 0; i < 12; ++i)
        expected.push_back(SysexBytes{0xF0, 0x7D, 0x30, 0x3E, 0x0F, 0x31, std::uint8_t(i), 0xF7});
    const std::vector<SysexBytes> sent = peer.fromEditor();
    ASSERT_GE(sent.size(), expected.size());
    EXPECT_EQ(std::vector<SysexBytes>(sent.begin(), sent.begin() + std::ptrdiff_t(expected.size())),
              expected);

    // The answers are in the memory API.
    EXPECT_TRUE(processUntil([&] {
        QString name;
        api->MAPI_libraryName(3, &name);
        return name == QStringLiteral("INPUT CH") && api->MAPI_isLoadLocked();
    }));
    // None of them was sent back.
    ASSERT_TRUE(sendAndWait(kInputFader, 0, 0, 200));
    EXPECT_EQ(changes(), (std::vector<ParamWrite>{{kInputFader, 0, 0, 200}}));
}

TEST_F(EndToEnd, AValueSetWithSendReachesTheConsoleOnce) {
    ASSERT_TRUE(comeOnline());
    ASSERT_TRUE(sendAndWait(kMixFader, 0, 3, 321));
    const SysexBytes expected = buildParamChange(0, kMixFader, 0, 3, 321).value;
    EXPECT_EQ(std::ranges::count(peer.fromEditor(MessageKind::ParamChange), expected), 1);
    // Once: a later change arrives alone after it.
    ASSERT_TRUE(sendAndWait(kInputFader, 0, 1, 200));
    EXPECT_EQ(changes(), (std::vector<ParamWrite>{{kMixFader, 0, 3, 321}, {kInputFader, 0, 1, 200}}));
}

// A write asked not to go to the console (send 0) reaches it on no module: every parameter of
// every module (every effect unit, whose parameters go to the console as a whole unit) is set to
// another value and back, then one fader edit goes out, and it goes out alone.
TEST_F(EndToEnd, AValueSetWithoutSendReachesTheConsoleOnNoModule) {
    ASSERT_TRUE(comeOnline());
    ASSERT_TRUE(peer.waitFromEditor(MessageKind::LibraryNameRequest, 12));
    // The scene's edit flags go to the console with the first edit of the scene, after it.
    ASSERT_TRUE(sendAndWait(kInputFader, 0, 1, 100));
    ASSERT_TRUE(processUntil([&] {
        return peer.value(kBackupLibrary, NSMapParam::kBackupLibrary::kLibEditFlag, 0) == 1 &&
               peer.value(kBackupLibrary, NSMapParam::kBackupLibrary::kLibEditFlagAll, 0) == 1;
    }));
    const std::size_t before = peer.changesFromEditor().size();
    const int modules = api->MAPI_numElements(nullptr);
    for (short m = 1; m < modules; ++m) {
        const short channels = short(m == kEffect ? api->MAPI_numChannels(m, nullptr) : 1);
        for (short c = 0; c < channels; ++c) {
            for (short p = 0; p < short(api->MAPI_numParams(m, nullptr)); ++p) {
                const int now = value(m, p, c);
                const int hi = api->MAPI_maxValue(m, p, c, nullptr);
                const int other = now != hi ? hi : api->MAPI_minValue(m, p, c, nullptr);
                if (other == now)
                    continue;
                // Set and put back, so that no lock or preview switched on here refuses the rest.
                api->MAPI_setValue(m, p, c, other, kDirtyMaskAll, 0);
                api->MAPI_setValue(m, p, c, now, kDirtyMaskAll, 0);
            }
        }
    }
    ASSERT_TRUE(sendAndWait(kInputFader, 0, 2, 200));
    processUntil([] { return false; }, 100);
    const std::vector<ParamWrite> all = peer.changesFromEditor();
    const std::vector<ParamWrite> sent(all.begin() + std::ptrdiff_t(before), all.end());
    std::string addresses;
    // Appended piece by piece: GCC 12 warns of a text put before a temporary string.
    for (const ParamWrite& w : sent) {
        addresses += ' ';
        addresses +=
            std::to_string(w.module) + "/" + std::to_string(w.parameter) + "/" + std::to_string(w.channel);
    }
    EXPECT_EQ(sent, (std::vector<ParamWrite>{{kInputFader, 0, 2, 200}})) << "sent:" << addresses;
}

TEST_F(EndToEnd, AChangeFromTheConsoleUpdatesTheModelAndIsNotSentBack) {
    ASSERT_TRUE(comeOnline());
    Receiver observer;
    api->MAPI_registerObserver(&observer, observerKey(kMixFader, 0, 3), nullptr);
    ASSERT_TRUE(peer.sendParamChange(kMixFader, 0, 3, 456));
    ASSERT_TRUE(processUntil([&] { return value(kMixFader, 0, 3) == 456 && observer.calls.load() >= 1; }));
    ASSERT_TRUE(sendAndWait(kInputFader, 0, 2, 200));
    EXPECT_EQ(changes(), (std::vector<ParamWrite>{{kInputFader, 0, 2, 200}}));
    api->MAPI_unregisterObserver(&observer, observerKey(kMixFader, 0, 3));
}

// The flat switches and the output-trim initialise flag are commands: the console's 1 flattens
// the EQ (or resets every port trim) here as well, the switch itself is never stored and reads 0,
// and nothing goes back; the value the worker would send is the negation of the stored 0.
TEST_F(EndToEnd, CommandsFromTheConsoleAreCarriedOutAndNeverStored) {
    ASSERT_TRUE(comeOnline());
    const struct {
        short module;
        short parameter;
        short target, targetParameter, targetChannel;
        int before;
        const char* what;
    } commands[] = {
        {48, 0, 48, 10, 2, 45, "kInputEQ / kEQFlat: kEQ1G"},
        {67, 0, 67, 22, 2, -60, "kMixEQ / kEQFlat: kEQ4G"},
        {86, 0, 86, 14, 2, 30, "kMatrixEQ / kEQFlat: kEQ2G"},
        {100, 0, 100, 10, 2, 12, "kStereoEQ / kEQFlat: kEQ1G"},
        {116, 0, 116, 18, 2, -40, "kPEQ / kEQFlat: kEQ3G"},
        {115, 2, 115, 4, 2, 20, "kGEQ / kGEQFlat: kGEQGain1"},
        {321, 1, 322, 0, 7, -30, "kBackupOutTrimParam / kOutPortTrimInit: kOutPortLevel of port 8"},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.what);
        const short channel = c.module == 321 ? 0 : 2;
        api->MAPI_setValue(c.target, c.targetParameter, c.targetChannel, c.before, kDirtyMaskAll, 0);
        // As the gain's steps hold it.
        const int before = value(c.target, c.targetParameter, c.targetChannel);
        ASSERT_NE(before, 0);
        const std::size_t sentBefore = changes().size();
        // The console's 0 does nothing; its 1 is the command.
        for (int sent : {0, 1}) {
            ASSERT_TRUE(peer.sendParamChange(c.module, c.parameter, channel, sent));
            const int expected = sent == 0 ? before : 0;
            EXPECT_TRUE(processUntil(
                [&] { return value(c.target, c.targetParameter, c.targetChannel) == expected; }, 5000))
                << "sent " << sent << ": " << value(c.target, c.targetParameter, c.targetChannel);
            EXPECT_EQ(value(c.module, c.parameter, channel), 0) << "sent " << sent;
            long outgoing = -1;
            EXPECT_EQ(api->MAPI_getValueForConsole(&outgoing, c.module, c.parameter, channel), kMAPI_OK);
            EXPECT_EQ(outgoing, 1);
        }
        // Nothing of it went back: a later change of the editor's own arrives alone.
        ASSERT_TRUE(sendAndWait(kInputFader, 0, 5, 300 + int(sentBefore)));
        EXPECT_EQ(changes().size(), sentBefore + 1);
    }
}

// The input high-pass frequency counts steps of the EQ frequency table, as the console shows it:
// whatever the console sends lands inside that table, and every value has its frequency text.
TEST_F(EndToEnd, EveryHighPassFrequencyHasItsText) {
    constexpr short kInputHPF = 47, kEQHPFFreq = 1, kEqFrequencyTable = 10;
    ASSERT_TRUE(comeOnline());
    const struct {
        int sent, stored;
        const char* text;
    } cases[] = {{0, 0, "16.0Hz"},      {4, 4, "20.0Hz"},      {28, 28, "80.0Hz"},
                 {127, 127, "23.6kHz"}, {128, 127, "23.6kHz"}, {255, 127, "23.6kHz"}};
    short channel = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        ++channel;
        ASSERT_TRUE(peer.sendParamChange(kInputHPF, kEQHPFFreq, channel, c.sent));
        EXPECT_TRUE(processUntil([&] { return value(kInputHPF, kEQHPFFreq, channel) == c.stored; }, 5000))
            << value(kInputHPF, kEQHPFFreq, channel);
        QString text;
        EXPECT_EQ(api->MAPI_valueText(channel, kEqFrequencyTable, &text, nullptr,
                                      value(kInputHPF, kEQHPFFreq, channel), false, kInputHPF, kEQHPFFreq),
                  kMAPI_OK);
        EXPECT_EQ(text.toStdString(), c.text);
    }
    EXPECT_EQ(api->MAPI_maxValue(kInputHPF, kEQHPFFreq, 0, nullptr), 127);
}

TEST_F(EndToEnd, SilenceForTheAlivePeriodTakesTheConsoleOffline) {
    ASSERT_TRUE(comeOnline());
    peer.setSilent(true);
    ASSERT_TRUE(processUntil([&] { return api->MAPI_online() == 1u; }, 10000));
    EXPECT_EQ(online.last(), false);
    // Back when the console speaks again.
    peer.setSilent(false);
    EXPECT_TRUE(processUntil([&] { return api->MAPI_online() == 3u; }, 10000));
}

TEST_F(EndToEnd, ARequestWaitsForItsReplyAndTimesOutWithoutOne) {
    ASSERT_TRUE(comeOnline());
    const struct {
        const char* what;
        ReplyMode mode;
        bool silent;
        long result;
    } cases[] = {
        {"answered", ReplyMode::Normal, false, kMAPI_OK},
        {"silent", ReplyMode::Normal, true, kMAPI_NoReply},
        {"no answer", ReplyMode::None, false, kMAPI_NoReply},
        {"another address", ReplyMode::WrongAddress, false, kMAPI_NoReply},
        {"cut short", ReplyMode::Malformed, false, kMAPI_NoReply},
        {"too late", ReplyMode::Late, false, kMAPI_NoReply},
    };
    short channel = 0;
    for (const auto& c : cases) {
        // An address of its own, so a late answer completes nothing else.
        ++channel;
        peer.setValue(kMixFader, 0, channel, 700 + channel);
        peer.setReplyMode(c.mode);
        peer.setSilent(c.silent);
        const SysexBytes request = buildParamRequest(0, kMixFader, 0, channel).value;
        auto* waiter = new TParmResponseHandler(*api, kMixFader, 0, channel);
        EXPECT_EQ(waiter->wait(request.data(), int(request.size()), api->timing().replyTimeoutMs), c.result)
            << c.what;
        if (c.result == kMAPI_OK) {
            EXPECT_EQ(value(kMixFader, 0, channel), 700 + channel);
        }
        peer.setSilent(false);
        peer.setReplyMode(ReplyMode::Normal);
    }
}

TEST_F(EndToEnd, MetersAreAskedForWhileWatchedAndFillFromTheAllMetersMessage) {
    ASSERT_TRUE(comeOnline());
    Receiver first;
    Receiver second;
    ASSERT_EQ(api->MAPI_reqMeterData(true, &first, 378, 1, 5), kMAPI_OK);
    EXPECT_NE(api->MAPI_findObserver(kMeterObserverKey, nullptr), nullptr);
    ASSERT_EQ(api->MAPI_reqMeterData(true, &second, 379, 0, 3), kMAPI_OK);
    ASSERT_TRUE(peer.waitFromEditor(MessageKind::MeterRequest, 1));
    EXPECT_TRUE(peer.metersRequested());

    ASSERT_TRUE(peer.sendAllMeters());
    ASSERT_TRUE(processUntil([&] { return first.calls.load() >= 1 && second.calls.load() >= 1; }));
    // The i-th value pair of the message is (i >> 7, i & 0x7F).
    EXPECT_EQ(first.lastMeter(), QByteArray::fromHex("00450000"));  // pair 69
    EXPECT_EQ(second.lastMeter(), QByteArray::fromHex("073b0000")); // pair 955

    api->MAPI_reqMeterData(false, &first, 378, 1, 5);
    api->MAPI_reqMeterData(false, &second, 379, 0, 3);
    ASSERT_TRUE(peer.waitFromEditor(MessageKind::MeterStop, 1));
    EXPECT_FALSE(peer.metersRequested());
    EXPECT_EQ(peer.fromEditor(MessageKind::MeterRequest).size(), 1u);
    EXPECT_EQ(api->MAPI_findObserver(kMeterObserverKey, nullptr), nullptr);
}

TEST_F(EndToEnd, AnEffectTriggerReachesTheConsoleWhole) {
    ASSERT_TRUE(comeOnline());
    const std::size_t before = peer.fromEditor().size();
    EXPECT_EQ(api->MAPI_sendEffectTrigger("FRZREC__", 2, 1), kMAPI_OK);
    // "ModFxTrg" "FRZREC__"
    const SysexBytes expected =
        console_sysex::hex("F0 7D 10 3E 0F 00 4D 6F 64 46 78 54 72 67 46 52 5A 52 45 43 5F 5F 02 01 F7");
    ASSERT_TRUE(processUntil([&] {
        const std::vector<SysexBytes> sent = peer.fromEditor();
        return std::ranges::count(sent, expected) == 1;
    }));
    // A command of seven characters is refused before anything is sent.
    EXPECT_EQ(api->MAPI_sendEffectTrigger("FRZREC_", 2, 1), kMAPI_Failed);
    EXPECT_EQ(std::ranges::count(peer.fromEditor(), expected), 1);
    EXPECT_GE(peer.fromEditor().size(), before + 1);
}

} // namespace

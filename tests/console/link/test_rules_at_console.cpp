// Console rules seen from the console: changes the console sends that run the cue rules, and values
// the console only takes whole (passwords, texts, time-code events), with the console peer's
// received messages as the witness.

#include "MessageTestSupport.h"
#include "PeerLinkSupport.h"

#include "console/model/map/MapNumbers.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace link_test;
using namespace console_peer;

namespace {

namespace M = NSMapModule;
namespace P = NSMapParam;

TimingPolicy linkTiming() {
    TimingPolicy t;
    t.consoleAliveMs = 500;
    t.replyTimeoutMs = 300;
    t.meterRequestMs = 600000;
    t.threadStopMs = 5000;
    return t;
}

struct RulesAtConsole : ::testing::Test, PeerLink {
    RulesAtConsole() : PeerLink(linkTiming()) {}

    int value(int module, int parameter, int channel) {
        return api->MAPI_getValue(short(module), short(parameter), short(channel), false, nullptr);
    }
    // A change from the console, taken when the memory holds it.
    bool fromConsole(int module, int parameter, int channel, int v) {
        return peer.sendParamChange(module, parameter, channel, v) &&
               processUntil([&] { return value(module, parameter, channel) == v; });
    }
    bool atConsole(const ParamWrite& w) const { return std::ranges::count(peer.changesFromEditor(), w) >= 1; }
    // Waits until the console has every write, or the patience is gone.
    bool consoleHas(const std::vector<ParamWrite>& writes) {
        return processUntil(
            [&] { return std::ranges::all_of(writes, [&](const ParamWrite& w) { return atConsole(w); }); });
    }
    // A write with send, its value at the console as the marker that the worker's pass is over.
    bool editorWrites(int module, int parameter, int channel, int v) {
        api->MAPI_setValue(short(module), short(parameter), short(channel), v, kDirtyMaskAll, 1);
        return consoleHas({{module, parameter, channel, v}});
    }
};

// The fader cue release brings back a kind whose saved cue the release then lets go; with every
// stack entry holding the active kind the same channel came back for ever.
TEST_F(RulesAtConsole, UncueingWithTheStackFullOfTheActiveKindEnds) {
    namespace C = P::kSetupCue;
    ASSERT_TRUE(comeOnline());
    ASSERT_TRUE(fromConsole(M::kSetupCue, C::kFaderCueRelease, 0, 1));
    for (int entry = 0; entry < 4; entry++)
        ASSERT_TRUE(fromConsole(M::kSetupCueStack, 0, entry, 4));
    ASSERT_TRUE(fromConsole(M::kMixFader, 0, 0, 800));
    ASSERT_TRUE(fromConsole(M::kSetupCue, C::kCueActive, 0, 4));
    ASSERT_TRUE(fromConsole(M::kSetupCueMix, 0, 0, 1));
    ASSERT_EQ(value(M::kSetupCueStack, 0, 3), 4);

    ASSERT_TRUE(editorWrites(M::kSetupCueMix, 0, 0, 0));
    EXPECT_EQ(value(M::kSetupCueMix, 0, 0), 0);
    EXPECT_EQ(value(M::kSetupCue, C::kCueActive, 0), 4);
    EXPECT_EQ(value(M::kMixFader, 0, 0), 800);
    // The link goes on: a later change still reaches the console.
    EXPECT_TRUE(editorWrites(M::kMixFader, 0, 1, 300));
}

TEST_F(RulesAtConsole, APasswordWordSendsItsOtherWordToo) {
    namespace L = P::kBackupOperationLock;
    ASSERT_TRUE(comeOnline());
    const struct {
        int written, other;
    } words[] = {{L::kSystemPassword2, L::kSystemPassword1}, {L::kConsolePassword1, L::kConsolePassword2}};
    int v = 0x41424344;
    for (const auto& w : words) {
        ++v;
        const int other = value(M::kBackupOperationLock, w.other, 0);
        ASSERT_TRUE(editorWrites(M::kBackupOperationLock, w.written, 0, v)) << w.written;
        EXPECT_TRUE(consoleHas({{M::kBackupOperationLock, w.other, 0, other}})) << w.written;
    }
}

TEST_F(RulesAtConsole, ATextWordSendsTheWholeText) {
    ASSERT_TRUE(comeOnline());
    ASSERT_TRUE(editorWrites(M::kSceneComment, 2, 0, 0x41424344));
    std::vector<ParamWrite> text;
    const int words = api->MAPI_numParams(M::kSceneComment, nullptr);
    ASSERT_GT(words, 3);
    for (int w = 0; w < words; w++)
        text.push_back({M::kSceneComment, w, 0, value(M::kSceneComment, w, 0)});
    EXPECT_TRUE(consoleHas(text));
}

TEST_F(RulesAtConsole, ATimeCodeEventSendsItsValidity) {
    ASSERT_TRUE(comeOnline());
    ASSERT_TRUE(editorWrites(M::kSetupTCEvent, P::kSetupTCEvent::kTCEventSceneNumber, 7, 5));
    const int valid = P::kSetupTCEventValid::kTCEventValid;
    EXPECT_TRUE(consoleHas({{M::kSetupTCEventValid, valid, 7, value(M::kSetupTCEventValid, valid, 7)}}));
}

// A word the editor writes without a send stays here, and so do the other words it marks: the
// console never gets half a password, a text cut short or a time-code event's validity alone.
TEST_F(RulesAtConsole, AWholeValueWrittenWithoutASendStaysHere) {
    namespace L = P::kBackupOperationLock;
    ASSERT_TRUE(comeOnline());
    const struct {
        const char* what;
        int module, parameter, channel, value;
    } writes[] = {
        {"system password, second word", M::kBackupOperationLock, L::kSystemPassword2, 0, 0x35363738},
        {"console password, first word", M::kBackupOperationLock, L::kConsolePassword1, 0, 0x41414141},
        {"scene comment, third word", M::kSceneComment, 2, 0, 0x45464748},
        {"time-code event", M::kSetupTCEvent, P::kSetupTCEvent::kTCEventSceneNumber, 9, 6},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.what);
        const std::size_t before = peer.changesFromEditor().size();
        api->MAPI_setValue(short(w.module), short(w.parameter), short(w.channel), w.value, kDirtyMaskAll, 0);
        ASSERT_EQ(value(w.module, w.parameter, w.channel), w.value);
        // The worker walks the modules in order: once a later change with send of a module after
        // all of these has reached the console, whatever they marked went with it.
        const ParamWrite marker{M::kBackupTrackingInputFader, 0, 0, 100 + int(before)};
        ASSERT_TRUE(editorWrites(marker.module, marker.parameter, marker.channel, marker.value));
        // The scene's edit flags a comment raises are the library's own business.
        std::vector<ParamWrite> sent = peer.changesFromEditor();
        sent.erase(sent.begin(), sent.begin() + std::ptrdiff_t(before));
        std::erase_if(sent, [](const ParamWrite& s) { return s.module == M::kBackupLibrary; });
        EXPECT_EQ(sent, std::vector<ParamWrite>{marker});
    }
}

// A value beyond what a console of this kind holds, as an add-on or a typed number may ask for it,
// reaches the console at the limit: thresholds top at 0 dB and stop at -54 dB, the gate's range
// attenuates, the filter and oscillator frequencies end with their table, attacks at 120 ms, CSR
// at 100 %.
TEST_F(RulesAtConsole, AValueBeyondWhatTheConsoleHoldsReachesItAtTheLimit) {
    ASSERT_TRUE(comeOnline());
    const struct {
        const char* what;
        int module, parameter, channel, asked, sent;
    } writes[] = {
        {"mix compressor threshold", M::kMixComp, P::kMixComp::kCompThreshold, 2, 120, 0},
        {"stereo compressor threshold", M::kStereoComp, P::kStereoComp::kCompThreshold, 1, -2000, -540},
        {"input compressor threshold", M::kInputComp, P::kInputComp::kCompThreshold, 6, 50, 0},
        {"gate range", M::kInputGate, P::kInputGate::kGateRange, 6, 30, 0},
        {"gate key-in filter", M::kInputGate, P::kInputGate::kInputFilterFreq, 6, 250, 127},
        {"oscillator frequency", M::kSetupOscSetting, P::kSetupOscSetting::kOscSettingFreq1, 0, 200, 127},
        {"gate attack", M::kInputGate, P::kInputGate::kGateAttack, 6, 255, 120},
        {"matrix compressor attack", M::kMatrixComp, P::kMatrixComp::kCompAttack, 3, 180, 120},
        {"mix CSR", M::kMixLCR, P::kMixLCR::kLCRControl, 5, 127, 100},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.what);
        api->MAPI_setValue(short(w.module), short(w.parameter), short(w.channel), w.asked, kDirtyMaskAll, 1);
        EXPECT_TRUE(consoleHas({{w.module, w.parameter, w.channel, w.sent}}));
        EXPECT_FALSE(atConsole({w.module, w.parameter, w.channel, w.asked}));
    }
}

// The console's own change is not sent back, nor its other word.
TEST_F(RulesAtConsole, APasswordFromTheConsoleIsNotSentBack) {
    namespace L = P::kBackupOperationLock;
    ASSERT_TRUE(comeOnline());
    ASSERT_TRUE(fromConsole(M::kBackupOperationLock, L::kSystemPassword2, 0, 0x31323334));
    ASSERT_TRUE(editorWrites(M::kMixFader, 0, 2, 300));
    const std::vector<ParamWrite> sent = peer.changesFromEditor();
    EXPECT_TRUE(
        std::ranges::none_of(sent, [](const ParamWrite& w) { return w.module == M::kBackupOperationLock; }));
}

} // namespace

// The change handlers of the system setup rows, written through the checked write path of the
// built memory: passwords, output trims, preferences, remote and locate settings, the digital
// cascade, the oscillator, time-code events and the host-application MIDI port.
#include "RulesTestSupport.h"

#include "console/rules/ChannelState.h"
#include "console/rules/SetupHandlers.h"

#include <vector>

using namespace rules_test;

namespace {

namespace K = P::kBackupKeySelect;
namespace D = P::kSetupDIOCascade;

int keySelect(Console& c, int element) {
    return c.value(M::kBackupKeySelect, 0, element);
}

// Packs a time as the rows store it, one byte each from hours at the top to frames at the bottom:
// 1, 2, 3 and 27 give 0x0102031B. The fields are widened to unsigned before shifting, so a large
// hour cannot overflow a signed int.
int packTime(int h, int m, int s, int f) {
    return int(std::uint32_t(h) << 24 | std::uint32_t(m) << 16 | std::uint32_t(s) << 8 | std::uint32_t(f));
}

} // namespace

TEST(SetupHandlers, OutputTrimResetIsACommand) {
    namespace T = P::kBackupOutTrimParam;
    Console c;
    const int ports = c.e(M::kBackupOutTrimLevel).channelCount();
    // The loop below steps by ten, so with 111 ports it puts a trim on the first port and on the
    // last one, 110.
    ASSERT_EQ(ports, 111);
    for (int p = 0; p < ports; p += 10)
        c.set(M::kBackupOutTrimLevel, p, 0, -30);
    // A command element keeps no value: the handler does its work, the write answers kErrSameParam
    // although it took effect, and the element still reads 0. The ordinary element written at the
    // end answers 0.
    EXPECT_EQ(c.write(M::kBackupOutTrimParam, 0, T::kOutPortTrimInit, 1), kErrSameParam);
    EXPECT_EQ(c.read(M::kBackupOutTrimParam, 0, T::kOutPortTrimInit), 0);
    for (int p = 0; p < ports; p++)
        EXPECT_EQ(c.value(M::kBackupOutTrimLevel, p, 0), 0) << p;
    EXPECT_EQ(c.write(M::kBackupOutTrimParam, 0, T::kOutPortTrimSel, 1), 0);
}

namespace {

// One preference value with the input and stereo layers selected before the write, and the left
// and right meter layers expected after it.
struct MeterLayerCase {
    int value, in, st, left, right;
};

void expectMeterLayers(const MeterLayerCase& k) {
    Console c;
    c.set(M::kBackupKeySelect, 0, K::kKeySelectInLayer, k.in);
    c.set(M::kBackupKeySelect, 0, K::kKeySelectStLayer, k.st);
    c.set(M::kBackupKeySelect, 0, K::kKeySelectLeftMeterLayer, 1);
    // The preference starts from a value other than the one to be written, so that the write is a
    // real change and the handler has something to act on.
    c.set(M::kSetupPreferenceByte, 0, 0, k.value == 0 ? 1 : 0);
    EXPECT_EQ(c.write(M::kSetupPreferenceByte, 0, 0, k.value), 0) << k.value;
    EXPECT_EQ(keySelect(c, K::kKeySelectLeftMeterLayer), k.left) << k.value;
    EXPECT_EQ(keySelect(c, K::kKeySelectRightMeterLayer), k.right) << k.value;
}

} // namespace

TEST(SetupHandlers, PreferencesSetTheMeterLayers) {
    // With preference 1 the left meter follows the input layer and the right one the stereo layer,
    // so 1 and 0 stay 1 and 0. With preference 0 both meters end at 1, although the stereo layer
    // is 0.
    const MeterLayerCase cases[] = {{1, 1, 0, 1, 0}, {1, 0, 1, 0, 1}, {0, 1, 0, 1, 1}};
    for (const MeterLayerCase& k : cases)
        expectMeterLayers(k);
}

// Preference 2 inverts the layers: the preference bytes hold a byte a channel.
TEST(SetupHandlers, PreferenceTwoInvertsTheMeterLayers) {
    Console c;
    // The checked write accepts 2 only if the row's maximum allows it, so the range is confirmed
    // before the inversion is tested.
    EXPECT_EQ(c.e(M::kSetupPreferenceByte).maxValue(0, 0), 2);
    expectMeterLayers({2, 1, 0, 0, 1});
    expectMeterLayers({2, 0, 1, 1, 0});
}

TEST(SetupHandlers, PreferencesAndMeterSetupMirrorEachOther) {
    namespace S = P::kSetupMeterSetup;
    Console c;
    EXPECT_EQ(c.write(M::kSetupMeterSetup, 0, S::kMeterSetupFastFall, 1), 0);
    EXPECT_EQ(c.value(M::kSetupPreference, 22, 0), 1);
    // Preference 22 changes only as the console sends it.
    const TParamRef fastFall{M::kSetupPreference, 22, 0, 0};
    // The reference carries the value 0 for preference 22 and goes in through setModuleValues
    // instead of the checked write. The mirror must work on this path too and take the meter setup
    // back to 0.
    EXPECT_EQ(c.e(0).setModuleValues(&fastFall, 1, kClientAll), 0);
    EXPECT_EQ(c.value(M::kSetupMeterSetup, 0, S::kMeterSetupFastFall), 0);
    EXPECT_EQ(c.write(M::kSetupMeterSetup, 0, S::kMeterSetupPeakHold, 1), 0);
    EXPECT_EQ(keySelect(c, K::kKeySelectPeakHold), 1);
    // The mix layer is set first because switching preference 21 on is expected to bring the meter
    // layer to the same 1.
    c.set(M::kBackupKeySelect, 0, K::kKeySelectMixLayer, 1);
    EXPECT_EQ(c.write(M::kSetupPreference, 21, 0, 1), 0);
    EXPECT_EQ(keySelect(c, K::kKeySelectMeterLayer), 1);
}

// The encoder mix takes the selected mix (0-23).
TEST(SetupHandlers, EncoderMixTakesTheSelectedMix) {
    Console c;
    ASSERT_GE(c.e(M::kBackupKeySelect).maxValue(K::kKeySelectEncMix, 0), 23);
    for (int mix : {0, 6, 23}) {
        // The preference goes back to 0 in each round, since the mix is taken over when the
        // preference changes to 1.
        c.set(M::kSetupPreference, 42, 0, 0);
        c.set(M::kBackupKeySelect, 0, K::kKeySelectMix, mix);
        EXPECT_EQ(c.write(M::kSetupPreference, 42, 0, 1), 0);
        EXPECT_EQ(keySelect(c, K::kKeySelectEncMix), mix);
    }
}

TEST(SetupHandlers, OscillatorRemoteAndLocateSettings) {
    namespace O = P::kSetupOscSetting;
    namespace R = P::kSetupRemote;
    Console c;
    // Changing the form to 2 must carry level 1 over to level 2, so level 1 gets a recognisable
    // value beforehand.
    c.set(M::kSetupOscSetting, 0, O::kOscSettingLevel1, -20);
    EXPECT_EQ(c.write(M::kSetupOscSetting, 0, O::kOscSettingForm, 2), 0);
    EXPECT_EQ(c.value(M::kSetupOscSetting, 0, O::kOscSettingLevel2), -20);

    // Only one control may be learning at a time across all layers. Two learn flags are planted in
    // other layers, and after the write the sum over the four layers must be 1, which leaves just
    // the flag written last.
    c.set(M::kSetupRemote, 1, R::kSetupRemoteFdLearn, 1);
    c.set(M::kSetupRemote, 3, R::kSetupRemoteEncLearn, 1);
    EXPECT_EQ(c.write(M::kSetupRemote, 2, R::kSetupRemoteOnLearn, 1), 0);
    int learning = 0;
    for (int layer = 0; layer < 4; layer++)
        for (int el = R::kSetupRemoteOnLearn; el <= R::kSetupRemoteEncLearn; el++)
            learning += c.value(M::kSetupRemote, layer, el);
    EXPECT_EQ(learning, 1);
    EXPECT_EQ(c.value(M::kSetupRemote, 2, R::kSetupRemoteOnLearn), 1);

    CElement& times = c.e(M::kSetupLocTime422);
    // Two times are moved off their defaults, so that the reset caused by a change of the remote
    // function can be seen.
    c.set(M::kSetupLocTime422, 4, 1, times.staticDefault(1) + 3);
    c.set(M::kSetupLocTime422, 19, 3, times.staticDefault(3) + 1);
    c.write(M::kSetupRemoteFunc, 0, 0, c.value(M::kSetupRemoteFunc, 0, 0) == 0 ? 1 : 0);
    for (int ch = 0; ch < times.channelCount(); ch++)
        for (int el = 0; el < times.paramCount(); el++)
            EXPECT_EQ(c.value(M::kSetupLocTime422, ch, el), times.staticDefault(el)) << ch << " " << el;
}

TEST(SetupHandlers, CascadeInputsShareTheirSources) {
    namespace IO = P::kSetupDIOCascadeIO;
    struct Case {
        int channel;
        std::vector<int> cleared;
    };
    // Channels that share a source exclude each other. 3 and 15 are listed both ways to show that
    // the rule works in either direction; 9 gives up two others, 21 and 27, and 30 gives up 10 and
    // 22. Channel 24 shares with none, so nothing may be cleared.
    const Case cases[] = {{9, {21, 27}}, {3, {15}}, {15, {3}}, {30, {10, 22}}, {24, {}}};
    for (const Case& k : cases) {
        Console c;
        // All channels but the tested one start switched on, so the write is a change, and a
        // channel cleared by mistake is noticed as well as one that was left on.
        for (int ch = 0; ch < 32; ch++)
            c.set(M::kSetupDIOCascadeIO, ch, IO::kDIOCascadeInSource, ch == k.channel ? 0 : 1);
        EXPECT_EQ(c.write(M::kSetupDIOCascadeIO, k.channel, IO::kDIOCascadeInSource, 1), 0) << k.channel;
        for (int ch = 0; ch < 32; ch++) {
            const bool cleared = std::find(k.cleared.begin(), k.cleared.end(), ch) != k.cleared.end();
            EXPECT_EQ(c.value(M::kSetupDIOCascadeIO, ch, IO::kDIOCascadeInSource), cleared ? 0 : 1)
                << k.channel << " " << ch;
        }
    }
    Console c;
    // Output 26 takes 27 along, whereas output 4 leaves 5 alone: not every neighbouring couple of
    // outputs is switched together.
    EXPECT_EQ(c.write(M::kSetupDIOCascadeIO, 26, IO::kDIOCascadeOutOn, 1), 0);
    EXPECT_EQ(c.value(M::kSetupDIOCascadeIO, 27, IO::kDIOCascadeOutOn), 1);
    EXPECT_EQ(c.write(M::kSetupDIOCascadeIO, 4, IO::kDIOCascadeOutOn, 1), 0);
    EXPECT_EQ(c.value(M::kSetupDIOCascadeIO, 5, IO::kDIOCascadeOutOn), 0);
    EXPECT_EQ(c.write(M::kSetupDIOCascadeParamLinkMix, 6, 0, 1), 0);
    EXPECT_EQ(c.value(M::kSetupDIOCascadeParamLinkMix, 7, 0), 1);
}

TEST(SetupHandlers, ChangingACascadeSettingSwitchesTheCascadeOff) {
    const int elements[] = {D::kDIOCascadeMaster, D::kDIOCascadeMode, D::kDIOMachineID};
    for (int el : elements) {
        Console c;
        c.set(M::kSetupDIOCascade, 0, D::kDIOCascadeOn, 1);
        // A change of the setting (the initial setup gives the machine ID 1).
        c.write(M::kSetupDIOCascade, 0, el, c.value(M::kSetupDIOCascade, 0, el) + 1);
        EXPECT_EQ(c.value(M::kSetupDIOCascade, 0, D::kDIOCascadeOn), 0) << el;
    }
    Console c;
    c.set(M::kSetupDIOCascade, 0, D::kDIOCascadeOn, 1);
    // The status starts at 1 so that writing 0 is a change. That change has its own handling, the
    // rebuilding of the use counts, but must leave the cascade on.
    c.set(M::kSetupDIOCascade, 0, D::kDIOMemSyncStatus, 1);
    EXPECT_EQ(c.write(M::kSetupDIOCascade, 0, D::kDIOMemSyncStatus, 0), 0);
    EXPECT_EQ(c.value(M::kSetupDIOCascade, 0, D::kDIOCascadeOn), 1) << "a sync status is no setting";
}

TEST(SetupHandlers, CascadePortsStayWithinTheirLimits) {
    namespace Q = P::kQRXSetup;
    Console c;
    c.set(M::kSetupDIOCascade, 0, D::kDIOCascadeInPortSel, 4);
    c.set(M::kQRXSetup, 0, Q::kQRXInPort, 2);
    c.set(M::kQRXSetup, 0, Q::kQRXMonitorPort, 1);
    // Input port selection 4 is beyond what cascade source 4 allows: it moves to 1, and the QRX
    // ports leave the cascade's input.
    EXPECT_EQ(c.write(M::kSetupDIOCascade, 0, D::kDIOCascadeFrom, 4), 0);
    EXPECT_EQ(c.value(M::kSetupDIOCascade, 0, D::kDIOCascadeFrom), 4);
    EXPECT_EQ(c.value(M::kSetupDIOCascade, 0, D::kDIOCascadeInPortSel), 1);
    EXPECT_EQ(c.value(M::kQRXSetup, 0, Q::kQRXInPort), 0);
    EXPECT_EQ(c.value(M::kQRXSetup, 0, Q::kQRXMonitorPort), 0);
    // A cascade output source other than 0 leaves no room for a destination.
    c.set(M::kSetupDIOCascade, 0, D::kDIOCascadeTo, 1);
    EXPECT_EQ(c.write(M::kSetupDIOCascade, 0, D::kDIOCascadeOutSrcSel, 2), 0);
    EXPECT_EQ(c.value(M::kSetupDIOCascade, 0, D::kDIOCascadeTo), 0);
}

TEST(SetupHandlers, CascadeOnAndTypeStartTheCuesOver) {
    for (int el : {int(D::kDIOCascadeOn), int(D::kDIOCascadeType)}) {
        Console c;
        c.set(M::kSetupCueMix, 2, 0, 1);
        c.set(M::kSetupCue, 0, P::kSetupCue::kCueActive, 4);
        c.set(M::kBackupIndicator, 3, 0, 1);
        c.set(M::kQRXSetup, 0, P::kQRXSetup::kQRXInPort, 2);
        c.write(M::kSetupDIOCascade, 0, el, 1);
        EXPECT_EQ(c.value(M::kSetupCueMix, 2, 0), 0) << el;
        EXPECT_EQ(c.value(M::kSetupCue, 0, P::kSetupCue::kCueActive), 0) << el;
        EXPECT_EQ(c.value(M::kBackupIndicator, 3, 0), 0) << el;
        // The input port of the QRX is expected to be released only by a change of the cascade
        // type; for the on switch nothing is asserted about it.
        if (el == D::kDIOCascadeType) {
            EXPECT_EQ(c.value(M::kQRXSetup, 0, P::kQRXSetup::kQRXInPort), 0);
        }
    }
}

TEST(SetupHandlers, MemorySyncStartEndsPreviewAndReadsZero) {
    Console c;
    NSRules::switchPreviewByRule(c.elements(), true, kClientAll);
    // Without a running preview the later check for 0 would prove nothing, so the test stops here
    // if it did not start.
    ASSERT_EQ(keySelect(c, K::kKeySelectPreview), 1);
    EXPECT_EQ(c.write(M::kSetupDIOCascade, 0, D::kDIOMemSyncStart, 1), kErrSameParam);
    EXPECT_EQ(keySelect(c, K::kKeySelectPreview), 0);
    EXPECT_EQ(c.read(M::kSetupDIOCascade, 0, D::kDIOMemSyncStart), 0);
}

TEST(SetupHandlers, AFinishedMemorySyncRebuildsTheUseCounts) {
    Console c;
    // While a sync runs the patch arrives without its counts.
    c.set(M::kSetupDIOCascade, 0, D::kDIOMemSyncStatus, 1);
    EXPECT_EQ(c.write(M::kPatchInInput, 3, 0, 40), 0);
    EXPECT_EQ(c.write(M::kPatchInInput, 4, 0, 40), 0);
    // The counts are taken before the sync ends. If the rebuilt ones were equal to them, the two
    // patch writes would have been counted already, and the end of the sync would have had nothing
    // to catch up on.
    const auto stale = useCounts(c);
    EXPECT_EQ(c.write(M::kSetupDIOCascade, 0, D::kDIOMemSyncStatus, 0), 0);
    const auto rebuilt = useCounts(c);
    EXPECT_NE(rebuilt, stale);
    EXPECT_EQ(recountedUseCounts(c), rebuilt);
}

TEST(SetupHandlers, FrameRateBoundsTheFrameNumbers) {
    namespace T = P::kSetupTCEventParams;
    struct Case {
        int rate, frame, expected;
    };
    // The rate sets the highest frame number: 29 for rate 0, 28 for rate 2, 24 for rate 4 and 23
    // for rate 5. Larger frames are lowered to it, so 27 becomes 24 at rate 4, while 24 itself and
    // lower frames stay. Hours, minutes and seconds are untouched.
    const Case cases[] = {{4, 27, 24}, {4, 24, 24}, {5, 29, 23}, {2, 29, 28}, {0, 29, 29}, {3, 10, 10}};
    for (const Case& k : cases) {
        Console c;
        c.set(M::kSetupTCEventParams, 0, T::kTCEventFrameRate, k.rate == 0 ? 1 : 0);
        c.set(M::kSetupTCEventParams, 0, T::kTCEventStartTime, packTime(1, 2, 3, k.frame));
        c.set(M::kSetupTCEventParams, 0, T::kTCEventOffsetTime, packTime(0, 0, 5, k.frame));
        EXPECT_EQ(c.write(M::kSetupTCEventParams, 0, T::kTCEventFrameRate, k.rate), 0);
        EXPECT_EQ(c.value(M::kSetupTCEventParams, 0, T::kTCEventStartTime), packTime(1, 2, 3, k.expected))
            << k.rate << " " << k.frame;
        EXPECT_EQ(c.value(M::kSetupTCEventParams, 0, T::kTCEventOffsetTime), packTime(0, 0, 5, k.expected))
            << k.rate << " " << k.frame;
    }
    // A rate beyond the table, as a console message could carry it, changes nothing.
    Console c;
    c.set(M::kSetupTCEventParams, 0, T::kTCEventStartTime, packTime(1, 2, 3, 29));
    // The handler is called directly, past the checked write, so it has to cope with rate 9 by
    // itself; frame 29 must survive.
    c.e(0).runChangeHandler(M::kSetupTCEventParams, 0, T::kTCEventFrameRate, 9, kClientAll);
    EXPECT_EQ(c.value(M::kSetupTCEventParams, 0, T::kTCEventStartTime), packTime(1, 2, 3, 29));
}

TEST(SetupHandlers, EventValidityIsSentWithTheEvent) {
    const int valid = P::kSetupTCEventValid::kTCEventValid;
    Console c;
    CElement& v = c.e(M::kSetupTCEventValid);
    // Flags left from building the memory are removed, so a flag found below can only come from
    // the event write.
    v.clearAllDirty(kClientAll);
    EXPECT_EQ(c.write(M::kSetupTCEvent, 999, P::kSetupTCEvent::kTCEventSceneNumber, 5), 0);
    EXPECT_TRUE(v.testDirty(999, valid, kClientObservers, false));
    // Event 1000 is the first one past the limit: the write itself still succeeds, but the
    // validity is not marked for sending.
    EXPECT_EQ(c.write(M::kSetupTCEvent, 1000, P::kSetupTCEvent::kTCEventSceneNumber, 5), 0);
    EXPECT_FALSE(v.testDirty(1000, valid, kClientObservers, false));
}

TEST(SetupHandlers, TheHostPortSharesNoMidiPort) {
    namespace H = P::kSetupKestrinePort;
    Console c;
    c.set(M::kSetupMIDIRx, 0, 0, 1); // terminal 1: any port is the same
    c.set(M::kSetupMIDIThruPort, 1, 0, 1);
    // The terminal is stored before the port is written, because it decides what counts as a
    // clash. On terminal 1 the receive and thru settings must be released although their port
    // numbers differ from 3.
    c.set(M::kSetupKestrinePort, 0, H::kMIDIKestrineTerminal, 1);
    EXPECT_EQ(c.write(M::kSetupKestrinePort, 0, H::kMIDIKestrinePortNum, 3), 0);
    EXPECT_EQ(c.value(M::kSetupMIDIRx, 0, 0), 0);
    EXPECT_EQ(c.value(M::kSetupMIDIThruPort, 1, 0), 0);
}

// Meters: who asks the console for them and when, and what each widget is
// handed from the console's meter messages.

#include "MessageTestSupport.h"

#include "console/link/MeterCodec.h"
#include "console/link/MeterObserver.h"
#include "console/link/OrlanIMemAPIQObject.h"
#include "memapi/host/IPrefsQuery.h"
#include "tests/support/sysex/ConsoleSysex.h"

#include <gtest/gtest.h>

using namespace link_test;
using namespace console_sysex;

namespace {

// The meter modules are numbered in the order of the codec's kinds: a module number minus
// kMeterInput is the kind, so kMeterCue is kind 4 and kMeterSpectrum kind 12.
enum : short {
    kMeterInput = 378,
    kMeterMix = 379,
    kMeterCue = 382,
    kMeterSpectrum = 390,
    kMeterSigma = 392,
    kSetupMeterSetup = 174,
    kMeterSetupInpPoint = 0,
    kMeterSetupPeakHold = 4,
};
constexpr short kInCompGR = 10;

// The request and the stop differ in a single byte, 7e against 7f. Tests compare whole lists of
// sent messages, so an extra or repeated one fails them too.
const QByteArray kRequest = QByteArray::fromHex("f07d303e0f217e00000000f7");
const QByteArray kStop = QByteArray::fromHex("f07d303e0f217f00000000f7");

TimingPolicy meterTiming() {
    // The console stays: losing it resets every meter.
    TimingPolicy t = consoleStays(shortTiming());
    // Ten minutes between renewals keeps a repeated request out of the recorder, so tests can
    // compare the exact list of messages sent. The renewal test sets its own shorter interval.
    t.meterRequestMs = 600000;
    t.meterUpdateMs = 5;
    t.meterPointDelayMs = 10;
    return t;
}

// 24 input channels of one point from channel 0: channel 0 gets value, the
// others 0.
SysexBytes inputMeter(int point, int value) {
    // 48 bytes are 24 pairs, the full block that channel code 0 needs for an input point. A
    // shorter one would be refused as too short.
    SysexBytes values(48, 0);
    values[0] = std::uint8_t(value >> 7);
    values[1] = std::uint8_t(value & 0x7F);
    return meterData(0, 0, point, 0, values);
}

// Builds what a widget is handed: level high, level low, hold high, hold low, with seven bits in
// each byte. A level of 80 with a hold of 80 gives 00 50 00 50.
QByteArray meterBytes(int value, int hold = 0) {
    // Each number is padded to two hex digits. Without that, small values would yield one digit
    // and fromHex would pair digits across byte borders.
    return QByteArray::fromHex(QByteArray::number(value >> 7, 16).rightJustified(2, '0') +
                               QByteArray::number(value & 0x7F, 16).rightJustified(2, '0') +
                               QByteArray::number(hold >> 7, 16).rightJustified(2, '0') +
                               QByteArray::number(hold & 0x7F, 16).rightJustified(2, '0'));
}

struct Meters : ::testing::Test {
    OnlineMemAPI online{meterTiming()};
    // The reference is initialised from online, so online has to stay declared before it.
    OrlanIMemAPI& api = *online.api;

    long watch(Receiver& r, short module, short point, short channel, bool on = true) {
        return api.MAPI_reqMeterData(on, &r, module, point, channel);
    }
    // Runs the event loop until r has been called at least this many times since it was made. The
    // count is a running total, so waiting for a second hand-over means passing 2.
    bool handed(Receiver& r, int calls = 1) {
        return processUntil([&] { return r.calls.load() >= calls; });
    }
    // Runs several display updates.
    void idle() {
        // The condition is never true, so the full 40 ms pass. At 5 ms per display update that
        // leaves room for several, enough to make "nothing was handed over" meaningful.
        processUntil([] { return false; }, 40);
    }
};

TEST_F(Meters, TheFirstWatcherAsksTheConsoleAndTheLastOneStopsIt) {
    Receiver a;
    Receiver b;
    // The observer is registered for as long as something is watched, so looking up its key shows
    // whether the meters are running.
    EXPECT_EQ(api.MAPI_findObserver(kMeterObserverKey, nullptr), nullptr);
    EXPECT_EQ(watch(a, kMeterInput, 1, 5), kMAPI_OK);
    EXPECT_NE(api.MAPI_findObserver(kMeterObserverKey, nullptr), nullptr);
    EXPECT_EQ(watch(b, kMeterMix, 0, 2), kMAPI_OK);
    EXPECT_EQ(watch(a, kMeterInput, 1, 5), kMAPI_OK); // fed already: counts once
    // Three successful watches lead to one request, because it covers all meters and is not sent
    // per widget or address.
    EXPECT_EQ(online.recorder.sent(), QList<QByteArray>{kRequest});

    // One call ends the watch although it was started twice. The observer stays because b is still
    // watching another meter.
    EXPECT_EQ(watch(a, kMeterInput, 1, 5, false), kMAPI_OK);
    EXPECT_NE(api.MAPI_findObserver(kMeterObserverKey, nullptr), nullptr);
    // Ending what was never started changes nothing.
    EXPECT_EQ(watch(a, kMeterInput, 1, 5, false), kMAPI_OK);
    EXPECT_NE(api.MAPI_findObserver(kMeterObserverKey, nullptr), nullptr);
    EXPECT_EQ(watch(b, kMeterMix, 0, 2, false), kMAPI_OK);
    EXPECT_EQ(api.MAPI_findObserver(kMeterObserverKey, nullptr), nullptr);
    EXPECT_EQ(online.recorder.sent(), (QList<QByteArray>{kRequest, kStop}));
}

// Windows closing while the memory API goes ask for meters late: no
// distributor is made for them that would outlive the memory API.
TEST(MetersClosingDown, ALateRequestMakesNoDistributor) {
    MemAPIPtr api = makeMemAPI(meterTiming());
    Receiver r;
    // Must come before the request: closing down is the state that makes an otherwise valid
    // address fail here.
    api->MAPI_closingDown(true);
    EXPECT_EQ(api->MAPI_reqMeterData(true, &r, kMeterInput, 1, 5), kMAPI_Failed);
    EXPECT_EQ(api->meterProxy(), nullptr);
    EXPECT_EQ(api->MAPI_findObserver(kMeterObserverKey, nullptr), nullptr);
}

TEST(MetersNeverStarted, EndingAWatchStartsNothing) {
    MemAPIPtr api = makeMemAPI(meterTiming());
    Receiver r;
    // Ending a watch that does not exist reports success, so a widget may end its watch without
    // knowing whether it was ever started.
    EXPECT_EQ(api->MAPI_reqMeterData(false, &r, kMeterInput, 1, 5), kMAPI_OK);
    EXPECT_EQ(api->meterProxy(), nullptr);
    EXPECT_EQ(api->MAPI_findObserver(kMeterObserverKey, nullptr), nullptr);
}

TEST_F(Meters, AddressesWithoutAMeterAreRefused) {
    Receiver r;
    // A receiver that has the right proxy interface but is not a QObject, which is enough for the
    // request to be refused.
    struct NotAQObject : TMemProxyBasic_zel7a {
        void process(const quint8*, int, quint32) override {}
    } plain;
    // Each address is just outside its range: 377 is one below the first meter module, input
    // points end at 15 and this module's channels end at 23.
    EXPECT_EQ(watch(r, 377, 0, 0), kMAPI_Failed);
    EXPECT_EQ(watch(r, kMeterInput, 16, 0), kMAPI_Failed);
    EXPECT_EQ(watch(r, kMeterSigma, 0, 24), kMAPI_Failed);
    EXPECT_EQ(api.MAPI_reqMeterData(true, nullptr, kMeterInput, 0, 0), kMAPI_Failed);
    EXPECT_EQ(api.MAPI_reqMeterData(true, &plain, kMeterInput, 0, 0), kMAPI_Failed);
    // Refused requests leave no trace: no observer is registered and the console is not asked.
    EXPECT_EQ(api.MAPI_findObserver(kMeterObserverKey, nullptr), nullptr);
    EXPECT_TRUE(online.recorder.sent().isEmpty());
}

TEST_F(Meters, OneMeterFeedsEveryWidgetWatchingIt) {
    Receiver a;
    Receiver b;
    watch(a, kMeterInput, 0, 0);
    watch(b, kMeterInput, 0, 0);
    feed(api, inputMeter(0, 10));
    ASSERT_TRUE(handed(a) && handed(b));
    EXPECT_EQ(a.lastMeter(), meterBytes(10));
    EXPECT_EQ(b.lastMeter(), meterBytes(10));

    watch(a, kMeterInput, 0, 0, false);
    const int aCalls = a.calls.load();
    feed(api, inputMeter(0, 20));
    // Waiting for b's second call proves that a display update has run, so a's unchanged count
    // afterwards means that a was left out and not merely late.
    ASSERT_TRUE(handed(b, 2));
    EXPECT_EQ(b.lastMeter(), meterBytes(20));
    EXPECT_EQ(a.calls.load(), aCalls);
}

TEST_F(Meters, LevelsKeepTheLargestAndGainReductionTheSmallest) {
    Receiver level;
    Receiver reduction;
    watch(level, kMeterInput, 0, 0);
    watch(reduction, kMeterInput, kInCompGR, 0);
    // No display update runs between these: the test thread feeds them all.
    for (int v : {50, 80, 20})
        feed(api, inputMeter(0, v));
    for (int v : {40, 30, 60})
        feed(api, inputMeter(kInCompGR, v));
    ASSERT_TRUE(handed(level) && handed(reduction));
    // The winning values, 80 and 30, were fed second of three, so keeping just the first or the
    // last value of a period would fail.
    EXPECT_EQ(level.lastMeter(), meterBytes(80));
    EXPECT_EQ(reduction.lastMeter(), meterBytes(30));

    // A new period starts from nothing: a smaller level shows.
    feed(api, inputMeter(0, 5));
    ASSERT_TRUE(handed(level, 2));
    EXPECT_EQ(level.lastMeter(), meterBytes(5));
    // Nothing new, nothing handed over.
    idle();
    EXPECT_EQ(level.calls.load(), 2);

    // Losing the console resets every meter to where it rests.
    api.consoleNotResponding();
    // The expected totals differ because the level meter had already been handed a second period,
    // while the reduction meter had been called once.
    ASSERT_TRUE(handed(level, 3) && handed(reduction, 2));
    EXPECT_EQ(level.lastMeter(), meterBytes(0));
    // A meter that keeps the smallest value has to rest at the top, 63 * 128 + 127 = 8191, or no
    // incoming reduction could fall below its resting value.
    EXPECT_EQ(reduction.lastMeter(), meterBytes(63 << 7 | 127));
}

TEST_F(Meters, PeakHoldKeepsTheHighestUntilSwitchedOff) {
    Receiver r;
    watch(r, kMeterInput, 0, 0);
    api.MAPI_setValue(kSetupMeterSetup, kMeterSetupPeakHold, 0, 1, kDirtyMaskAll, 0);
    feed(api, inputMeter(0, 80));
    ASSERT_TRUE(handed(r));
    EXPECT_EQ(r.lastMeter(), meterBytes(80, 80));
    feed(api, inputMeter(0, 20));
    ASSERT_TRUE(handed(r, 2));
    // The level follows the new period down to 20 while the hold half of the same four bytes stays
    // at 80.
    EXPECT_EQ(r.lastMeter(), meterBytes(20, 80));

    api.MAPI_setValue(kSetupMeterSetup, kMeterSetupPeakHold, 0, 0, kDirtyMaskAll, 0);
    // Switching the hold off causes a hand-over by itself, with no new console data, and clears
    // the level along with the held peak.
    ASSERT_TRUE(handed(r, 3));
    EXPECT_EQ(r.lastMeter(), meterBytes(0, 0));
}

TEST_F(Meters, TheAllMetersMessageFillsEveryKind) {
    // The i-th value pair of the message is (i >> 7, i & 0x7F).
    const struct {
        short module;
        short point;
        short channel;
        // Position of the value pair in the message, which is also the level expected. Input point
        // 10 follows seven points of 64 channels and three of 56, so it starts at pair 616, handed
        // over as 4 and 104.
        int pair;
    } watched[] = {
        {kMeterInput, 1, 5, 64 + 5},
        {kMeterInput, kInCompGR, 0, 7 * 64 + 3 * 56},
        {kMeterMix, 0, 3, 7 * 64 + 9 * 56 + 3},
        {kMeterSpectrum, 0, 4, 1444 + 4},
    };
    Receiver receivers[std::size(watched)];
    for (std::size_t i = 0; i < std::size(watched); ++i)
        watch(receivers[i], watched[i].module, watched[i].point, watched[i].channel);

    // One byte more or less than F7 at offset 3,300: ignored.
    SysexBytes longer = allMeters(0);
    // Inserting before the last byte keeps F7 at the end, so the message is refused for its length
    // and not for a missing end byte.
    longer.insert(longer.end() - 1, 0);
    SysexBytes shorter = allMeters(0);
    shorter.erase(shorter.end() - 2);
    feed(api, longer);
    feed(api, shorter);
    idle();
    for (const Receiver& r : receivers)
        EXPECT_EQ(r.calls.load(), 0);

    const SysexBytes all = allMeters(0);
    // Checks the helper's own message first, so that a failure below points to the decoder or the
    // distribution and not to malformed test data.
    ASSERT_EQ(all.size(), 3302u);
    ASSERT_EQ(all[3301], 0xF7);
    feed(api, all);
    for (std::size_t i = 0; i < std::size(watched); ++i) {
        ASSERT_TRUE(handed(receivers[i])) << i;
        EXPECT_EQ(receivers[i].lastMeter(), meterBytes(watched[i].pair)) << i;
    }
}

TEST_F(Meters, AMeterPointChangeResetsTheMetersThatFollowIt) {
    Receiver input;
    Receiver cue;
    watch(input, kMeterInput, 0, 0);
    watch(cue, kMeterCue, 0, 0);
    feed(api, inputMeter(0, 10));
    // The cue message carries two pairs, both 9, and its kind is the module number less the input
    // module's: 382 - 378 = 4.
    feed(api, meterData(0, kMeterCue - kMeterInput, 0, 0, {0, 9, 0, 9}));
    ASSERT_TRUE(handed(input) && handed(cue));

    const int other = api.MAPI_maxValue(kSetupMeterSetup, kMeterSetupInpPoint, 0, nullptr);
    // The new value has to differ from the current one, since setting the same value would not be
    // a meter point change and the test would prove nothing.
    ASSERT_NE(api.MAPI_getValue(kSetupMeterSetup, kMeterSetupInpPoint, 0, false, nullptr), other);
    api.MAPI_setValue(kSetupMeterSetup, kMeterSetupInpPoint, 0, other, kDirtyMaskAll, 0);
    ASSERT_TRUE(handed(input, 2));
    EXPECT_EQ(input.lastMeter(), meterBytes(0));
    // Gives a wrongly triggered cue reset time to arrive before its count is checked.
    idle();
    EXPECT_EQ(cue.calls.load(), 1);
}

TEST_F(Meters, SuspendedMetersAreStoppedAndIgnoreData) {
    Receiver r;
    watch(r, kMeterInput, 0, 0);
    TMeterObserverProxy* meters = api.meterProxy();
    ASSERT_NE(meters, nullptr);
    // Drops the request that the watch has just sent, so the lists below contain only what
    // suspending and resuming send.
    online.recorder.clear();
    meters->suspendRequests();
    meters->suspendRequests();
    EXPECT_EQ(online.recorder.sent(), QList<QByteArray>{kStop});
    feed(api, inputMeter(0, 10));
    idle();
    EXPECT_EQ(r.calls.load(), 0);
    meters->resumeRequests();
    // Suspensions nest: after two of them, the first resume sends nothing and the second one asks
    // the console again.
    EXPECT_EQ(online.recorder.sent().size(), 1);
    meters->resumeRequests();
    EXPECT_EQ(online.recorder.sent(), (QList<QByteArray>{kStop, kRequest}));
    feed(api, inputMeter(0, 10));
    EXPECT_TRUE(handed(r));
}

TEST_F(Meters, RequestsAreRenewedWhileAnyMeterIsWatched) {
    TimingPolicy t = api.timing();
    // The interval is shortened before the watch starts, so the first request already runs with
    // the 10 ms renewal.
    t.meterRequestMs = 10;
    api.setTiming(t);
    Receiver r;
    watch(r, kMeterInput, 0, 0);
    ASSERT_TRUE(processUntil([&] { return online.recorder.sent().count(kRequest) >= 3; }));
    watch(r, kMeterInput, 0, 0, false);
    const qsizetype requests = online.recorder.sent().count(kRequest);
    // 40 ms span several renewal intervals of 10 ms, so a timer left running would raise the
    // count.
    idle();
    EXPECT_EQ(online.recorder.sent().count(kRequest), requests);
    EXPECT_EQ(online.recorder.sent().last(), kStop);
}

// Host preferences that switch meter requests off.
class MetersOffPrefs : public IPrefsQuery {
public:
    // Answers zero for the meter request preference and an invalid QVariant, meaning no stored
    // value, for any other key.
    QVariant value(int key) override { return key == kPrefMeterRequests ? QVariant(0) : QVariant(); }
    long setValue(int, const QVariant&) override { return 0; }
    long save(QDataStream*, int) override { return 0; }
    long load(QDataStream*, int) override { return 0; }
};

TEST(MetersSwitchedOff, NothingIsAskedOrTakenUntilSwitchedOn) {
    MetersOffPrefs prefs;
    RecordingProxy recorder;
    MemAPIPtr api = makeMemAPI(meterTiming());
    // Fails while no proxy and preferences are associated. The same call succeeds further down,
    // once they are.
    EXPECT_EQ(api->MAPI_setMetersActive(true), kMAPI_Failed);
    api->MAPI_associate(&recorder, &prefs, 0, nullptr);
    api->consoleAlive();
    recorder.clear();

    Receiver r;
    int resets = 0;
    Receiver resetCounter;
    api->MAPI_reqMeterData(true, &r, kMeterInput, 0, 0);
    // The proxy exists only after the first watch, so the connection has to follow it.
    // resetCounter is the connection's context: it is destroyed before resets and api, which cuts
    // the connection while the captured counter is still alive.
    QObject::connect(api->meterProxy(), &TMeterObserverProxy::meterReset, &resetCounter, [&] { ++resets; });
    feed(*api, inputMeter(0, 10));
    processUntil([] { return false; }, 40);
    EXPECT_EQ(r.calls.load(), 0);
    EXPECT_TRUE(recorder.sent().isEmpty());

    EXPECT_EQ(api->MAPI_setMetersActive(true), kMAPI_OK);
    EXPECT_EQ(recorder.sent(), QList<QByteArray>{kRequest});
    feed(*api, inputMeter(0, 10));
    EXPECT_TRUE(processUntil([&] { return r.calls.load() >= 1; }));

    EXPECT_EQ(api->MAPI_setMetersActive(false), kMAPI_OK);
    EXPECT_EQ(recorder.sent(), (QList<QByteArray>{kRequest, kStop}));
    // The single reset comes from switching the meters off; switching them on caused none.
    EXPECT_EQ(resets, 1);
}

// Every scale is a run of rising level codes closed by the end mark, with
// size the codes before the mark; the two scales the widgets rely on to the
// code are exact.
TEST_F(Meters, EveryMeterScaleRisesToItsEndMark) {
    for (const MeterScale& scale : gMeterScales) {
        SCOPED_TRACE(scale.selector);
        int size = -1;
        long status = -1;
        const unsigned short* codes = api.MAPI_meterTable(scale.selector, size, &status);
        ASSERT_NE(codes, nullptr);
        EXPECT_EQ(status, kMAPI_OK);
        // scale.count includes the end mark and the returned size does not, so codes[size] is
        // still readable and holds 65535.
        ASSERT_EQ(size, scale.count - 1);
        for (int i = 1; i < size; ++i)
            EXPECT_LT(codes[i - 1], codes[i]) << "at " << i;
        EXPECT_LE(codes[size - 1], 4095);
        EXPECT_EQ(codes[size], 65535);
    }
    int size = 0;
    const unsigned short* lights = api.MAPI_meterTable(6, size, nullptr);
    ASSERT_NE(lights, nullptr);
    // The copy runs to size + 1 so that the end mark is compared along with the codes.
    EXPECT_EQ(std::vector<unsigned short>(lights, lights + size + 1),
              (std::vector<unsigned short>{0, 2819, 3225, 3651, 3840, 3946, 4040, 65535}));
    const unsigned short* levels = api.MAPI_meterTable(1110, size, nullptr);
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(std::vector<unsigned short>(levels, levels + size + 1),
              (std::vector<unsigned short>{1797, 1905, 2052, 2160, 2308, 2415, 2563, 2670, 2818, 2925,
                                           3074, 3180, 3329, 3435, 3585, 3690, 3840, 3946, 4095, 65535}));
}

TEST_F(Meters, AnUnknownMeterScaleIsRefused) {
    for (const int kind : {0, 3, 7, 1111, -1}) {
        SCOPED_TRACE(kind);
        // Both outputs start with other values, so the checks show that a refused call writes
        // them: the size becomes 0 and the status a failure.
        int size = 9;
        long status = 0;
        EXPECT_EQ(api.MAPI_meterTable(kind, size, &status), nullptr);
        EXPECT_EQ(size, 0);
        EXPECT_EQ(status, kMAPI_Failed);
    }
}

} // namespace

/*
 * Pins down what the memory API answers its callers: the observer dictionary, the hand-over from
 * the host, notification suspension, the blink timer, editor associations, connections by name and
 * number conversion. Tests that need a memory API build their own TestMemAPI, so no registration,
 * counter or phase carries over between them. Small helpers play the other side: Binder and
 * Listener count what reaches them, FakePrefs answers for the host's preferences and TableMemAPI
 * supplies number tables. Deliveries are provoked by activating an observer or emitting a signal,
 * then read from those counters.
 */
#include "memapi/TMemProxy_zel7a.h"
#include "memapi/TObserverProxy_zel7a.h"
#include "memapi/host/IPrefsQuery.h"
#include "tests/support/memapi/TestMemAPI.h"

#include <QBuffer>
#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

// Holds a single preference, the device number, and refuses writes and streams.
class FakePrefs : public IPrefsQuery {
public:
    explicit FakePrefs(QVariant device) : m_device(std::move(device)) {}
    // Any other key yields an invalid QVariant, as an unset preference would; an invalid device
    // passed to the constructor gives the same answer for the device key.
    QVariant value(int key) override { return key == kPrefMidiDeviceNumber ? m_device : QVariant(); }
    long setValue(int, const QVariant&) override { return kMAPI_Failed; }
    long save(QDataStream*, int) override { return kMAPI_Failed; }
    long load(QDataStream*, int) override { return kMAPI_Failed; }

private:
    QVariant m_device;
};

// QObject has to stay the first base, because moc requires it under multiple inheritance. The
// Q_OBJECT classes here live in a .cpp, so the .moc include at the end of the file must stay as
// well.
class Binder : public QObject, public TMemProxyBasic_zel7a {
    Q_OBJECT
public:
    int calls = 0;
public slots:
    void process(const quint8*, int, quint32) override { ++calls; }
};

class Listener : public QObject {
    Q_OBJECT
public:
    int pings = 0;
public slots:
    void ping() { ++pings; }
    // Gives the connection tests a slot that does exist but needs an argument, which a signal
    // without arguments cannot supply.
    void take(int) { ++pings; }
signals:
    void pinged();
};

// A memory API whose display type 9 has a descending number table, 30 an
// ascending one and 31 a single entry.
class TableMemAPI : public TestMemAPI {
protected:
    // The returned span does not own its numbers, so the arrays are static: with automatic ones it
    // would dangle as soon as the function returned.
    std::span<const float> valueNumberTable(int type, short) const override {
        static const float descending[] = {16.0f, 14.0f, 12.5f, 11.0f, 0.11f, 0.10f};
        static const float ascending[] = {1.0f, 2.0f, 4.0f};
        static const float single[] = {7.9f};
        switch (type) {
        case 9:
            return descending;
        case 30:
            return ascending;
        case 31:
            return single;
        default:
            return {};
        }
    }
};

} // namespace

TEST(ObserverDictionary, ExistingEntryWinsOverAGivenObserver) {
    TestMemAPI api;
    Binder binder;
    const quint32 key = observerKey(48, 1, 0);
    // With neither binder nor observer given, the dictionary makes an observer of its own for the
    // key.
    api.MAPI_registerObserver(nullptr, key, nullptr);
    TObserverProxy_zel7a* first = api.MAPI_findObserver(key, nullptr);
    ASSERT_NE(first, nullptr);
    TObserverProxy_zel7a offered;
    api.MAPI_registerObserver(&binder, key, &offered);
    EXPECT_EQ(api.MAPI_findObserver(key, nullptr), first);
    // Activating the first observer reaches the binder although another one was offered: the
    // registration connected the binder to the entry already there.
    first->activate(nullptr);
    EXPECT_EQ(binder.calls, 1);
}

TEST(ObserverDictionary, UnregisterDisconnectsButKeepsTheObserver) {
    TestMemAPI api;
    Binder binder;
    const quint32 key = observerKey(48, 1, 2);
    api.MAPI_registerObserver(&binder, key, nullptr);
    api.MAPI_unregisterObserver(&binder, key);
    TObserverProxy_zel7a* observer = api.MAPI_findObserver(key, nullptr);
    ASSERT_NE(observer, nullptr);
    // The observer found is still usable, but activating it no longer reaches the binder.
    observer->activate(nullptr);
    EXPECT_EQ(binder.calls, 0);
}

TEST(ObserverDictionary, MeterKeyIsRemovedWithoutDeletingItsObserver) {
    TestMemAPI api;
    auto* meter = new TObserverProxy_zel7a;
    // A QPointer turns null when its object is deleted, so it can tell removal from the dictionary
    // apart from deletion.
    QPointer<TObserverProxy_zel7a> alive(meter);
    api.MAPI_registerObserver(nullptr, kMeterObserverKey, meter);
    EXPECT_EQ(api.MAPI_findObserver(kMeterObserverKey, nullptr), meter);
    api.MAPI_unregisterObserver(nullptr, kMeterObserverKey);
    EXPECT_EQ(api.MAPI_findObserver(kMeterObserverKey, nullptr), nullptr);
    EXPECT_FALSE(alive.isNull());
    // The meter observer still belongs to the caller after it is unregistered, so the test deletes
    // it.
    delete meter;
}

TEST(ObserverDictionary, NothingRegistersWhileClosingDown) {
    TestMemAPI api;
    // Passing false only asks. Once true has been passed the state stays set, and a later false
    // does not clear it.
    EXPECT_FALSE(codeSaysYes(api.MAPI_closingDown(false)));
    EXPECT_TRUE(codeSaysYes(api.MAPI_closingDown(true)));
    EXPECT_TRUE(codeSaysYes(api.MAPI_closingDown(false)));
    // Registration still reports success while closing down; only the lookup shows that no entry
    // was made.
    EXPECT_EQ(api.MAPI_registerObserver(nullptr, observerKey(1, 2, 3), nullptr), kMAPI_OK);
    EXPECT_EQ(api.MAPI_findObserver(observerKey(1, 2, 3), nullptr), nullptr);
}

TEST(ObserverDictionary, KeyPacksElementParameterAndChannel) {
    // Channel takes the low 11 bits, parameter the next 11 and element what lies above. In the
    // second key both 11-bit fields are full (2047), giving 0x3FFFFF below 401 << 22 = 0x64400000,
    // so 0x647FFFFF in all.
    EXPECT_EQ(observerKey(48, 7, 3), (48u << 22) | (7u << 11) | 3u);
    EXPECT_EQ(observerKey(401, 2047, 2047), 0x647FFFFFu);
}

TEST(HostHandOver, DeviceNumberFromPreferenceZero) {
    struct Case {
        QVariant preference;
        // 12 is out of range and falls back to 0, as a missing preference does. 263 is 256 + 7 and
        // is expected to give 7, so only its low byte counts.
        quint8 device;
    } cases[] = {{7, 7}, {12, 0}, {3, 3}, {QVariant(), 0}, {263, 7}};
    for (const Case& c : cases) {
        TestMemAPI api;
        FakePrefs prefs(c.preference);
        EXPECT_EQ(api.MAPI_associate(nullptr, &prefs, 0, nullptr), kMAPI_OK);
        EXPECT_EQ(api.deviceNumber(), c.device) << c.preference.toString().toStdString();
        EXPECT_EQ(api.MAPI_prefs(), &prefs);
    }
}

TEST(HostHandOver, OtherPortIndexChangesNothing) {
    TestMemAPI api;
    FakePrefs prefs(5);
    // Port index 1 is answered with kMAPI_Partial and the preferences object is not kept. Index 0
    // is accepted even without preferences, and the device number is then 0.
    EXPECT_EQ(api.MAPI_associate(nullptr, &prefs, 1, nullptr), kMAPI_Partial);
    EXPECT_EQ(api.MAPI_prefs(), nullptr);
    EXPECT_EQ(api.MAPI_associate(nullptr, nullptr, 0, nullptr), kMAPI_OK);
    EXPECT_EQ(api.deviceNumber(), 0);
}

TEST(Suspension, CounterIsNotClamped) {
    TestMemAPI api;
    // A resume without a suspension takes the counter to -1. The first suspension only brings it
    // back to 0, and it takes the second, at 1, to suspend; callers must therefore pair their
    // calls.
    api.MAPI_suspendNotifications(false);
    EXPECT_FALSE(codeSaysYes(api.MAPI_suspended()));
    api.MAPI_suspendNotifications(true);
    EXPECT_FALSE(codeSaysYes(api.MAPI_suspended()));
    api.MAPI_suspendNotifications(true);
    EXPECT_TRUE(codeSaysYes(api.MAPI_suspended()));
    EXPECT_TRUE(codeSaysYes(api.MAPI_blocked()));
}

TEST(BlinkTimer, OneTimerFlipsTheSharedPhase) {
    TimingPolicy fast;
    fast.blinkIntervalMs = 5;
    TestMemAPI api(fast);
    // Starts as true so that the false expected below must have been written by the call.
    bool state = true;
    long status = -1;
    QObject* timer = api.MAPI_blinkingTimer(&state, &status);
    EXPECT_EQ(status, kMAPI_OK);
    EXPECT_FALSE(state);
    // Both out parameters may be null, and a second request returns the timer already made rather
    // than another.
    EXPECT_EQ(api.MAPI_blinkingTimer(nullptr, nullptr), timer);
    EXPECT_EQ(qobject_cast<QTimer*>(timer)->interval(), 5);
    // The phase changes only when the timer fires, so the event loop has to run for it.
    EXPECT_TRUE(processEventsUntil([&] { return api.blinkState(); }));
}

TEST(EditorAssociation, KeyedByAddressAndKindLastOneWins) {
    TestMemAPI api;
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
    api.MAPI_associateEditor(118, 10, 3, 48, first, 1);
    api.MAPI_associateEditor(118, 10, 3, 48, second, 2);
    QUuid editor;
    int index = -1;
    api.MAPI_getAssociatedEditor(118, 10, 3, 48, editor, index);
    EXPECT_EQ(editor, second);
    EXPECT_EQ(index, 2);
    // One differing number in the address is enough to miss. The outputs are then reset to a null
    // id and index 0, not left at the values from the lookup before.
    api.MAPI_getAssociatedEditor(118, 10, 4, 48, editor, index);
    EXPECT_TRUE(editor.isNull());
    EXPECT_EQ(index, 0);
}

TEST(StockOperations, DefaultsOfTheLibrary) {
    TestMemAPI api;
    QString text;
    EXPECT_EQ(api.MAPI_translateErrorCode(kMAPI_Failed, &text), kMAPI_OK);
    EXPECT_EQ(text, "error code:0x80000008");
    EXPECT_EQ(api.MAPI_translateErrorCode(-5, nullptr), kMAPI_Failed);
    bool shown = false, enabled = false;
    // The call fails yet sets both flags, so a caller that ignores the result sees the parameter
    // as shown and enabled.
    EXPECT_EQ(api.MAPI_getIndParamEditState(1, 1, 1, shown, enabled), kMAPI_Failed);
    EXPECT_TRUE(shown && enabled);
    EXPECT_EQ(api.MAPI_online(), 1u);
    EXPECT_EQ(api.MAPI_extension(nullptr), static_cast<IMemAPIxtnd*>(&api));
    long status = 0;
    EXPECT_EQ(api.MAPI_workspace(&status), nullptr);
    EXPECT_EQ(status, kMAPI_Failed);
    // The buffer comes back unopened and belongs to the caller, who has to open and delete it.
    QBuffer* buffer = api.MAPI_createUndoObject();
    EXPECT_FALSE(buffer->isOpen());
    delete buffer;
}

TEST(StockOperations, CompanionSignalsAndSlotsConnectByName) {
    TestMemAPI api;
    Listener listener;
    EXPECT_EQ(api.MAPI_signalSlot(SIGNAL(frequentServiceEvent()), &listener, SLOT(ping()), true), kMAPI_OK);
    emit api.companion()->frequentServiceEvent();
    EXPECT_EQ(listener.pings, 1);
    EXPECT_EQ(api.MAPI_signalSlot(SIGNAL(frequentServiceEvent()), &listener, SLOT(ping()), false), kMAPI_OK);
    emit api.companion()->frequentServiceEvent();
    EXPECT_EQ(listener.pings, 1);
    // Here the companion is the receiving side: its slot is named first, then the object and
    // signal that drive it.
    EXPECT_EQ(api.MAPI_slotSignal(SLOT(toggleBlinkOnOffState()), &listener, SIGNAL(pinged()), true),
              kMAPI_OK);
    emit listener.pinged();
    EXPECT_TRUE(api.blinkState());
}

// The companion's connections by name answer and deliver as Qt's own connect and disconnect by the
// same texts do: spacing in the texts, a member missing on either side, a slot that wants more than
// the signal gives, a signal passed on as another signal, a connection made twice (two deliveries,
// one disconnect ends both) and a disconnect of what is not connected.
TEST(StockOperations, CompanionConnectionsByNameDoWhatQtsOwnDo) {
    // SIGNAL() and SLOT() put a "2" or a "1" before the text to mark its kind; the spaced texts,
    // written by hand, carry those digits themselves.
    const struct {
        const char* name;
        const char* signal;
        const char* member;
        int connects;
    } cases[] = {
        {"plain", SIGNAL(frequentServiceEvent()), SLOT(ping()), 1},
        {"spaced texts", "2frequentServiceEvent( )", "1ping ( )", 1},
        {"no such signal", SIGNAL(noSuchSignal()), SLOT(ping()), 1},
        {"no such slot", SIGNAL(frequentServiceEvent()), SLOT(noSuchSlot()), 1},
        {"slot wants an argument", SIGNAL(frequentServiceEvent()), SLOT(take(int)), 1},
        {"passed on as a signal", SIGNAL(frequentServiceEvent()), SIGNAL(pinged()), 1},
        {"connected twice", SIGNAL(frequentServiceEvent()), SLOT(ping()), 2},
        {"never connected", SIGNAL(frequentServiceEvent()), SLOT(ping()), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestMemAPI api;
        // Connected through Qt itself, this object sets the expected result of every step, so the
        // table needs no column for it.
        TestMemAPIQObject reference(&api);
        Listener listener, referenceListener;
        int passedOn = 0, referencePassedOn = 0;
        // A signal passed on as pinged() runs no slot of the listener and leaves pings at 0, so
        // emissions of pinged are counted separately.
        QObject::connect(&listener, &Listener::pinged, [&passedOn] { ++passedOn; });
        QObject::connect(&referenceListener, &Listener::pinged,
                         [&referencePassedOn] { ++referencePassedOn; });
        for (int i = 0; i < c.connects; ++i) {
            const bool made = bool(QObject::connect(&reference, c.signal, &referenceListener, c.member));
            EXPECT_EQ(api.MAPI_signalSlot(c.signal, &listener, c.member, true),
                      made ? kMAPI_OK : kMAPI_Failed);
        }
        emit api.companion()->frequentServiceEvent();
        emit reference.frequentServiceEvent();
        EXPECT_EQ(listener.pings, referenceListener.pings);
        EXPECT_EQ(passedOn, referencePassedOn);
        // After a double connection both counters stand at 2. One disconnect must end both, so the
        // second emission may add nothing; with nothing connected, it has to report failure.
        const bool ended = QObject::disconnect(&reference, c.signal, &referenceListener, c.member);
        EXPECT_EQ(api.MAPI_signalSlot(c.signal, &listener, c.member, false), ended ? kMAPI_OK : kMAPI_Failed);
        emit api.companion()->frequentServiceEvent();
        emit reference.frequentServiceEvent();
        EXPECT_EQ(listener.pings, referenceListener.pings);
        EXPECT_EQ(passedOn, referencePassedOn);
    }
    // And from another object's signal to the companion's slot.
    TestMemAPI api;
    Listener listener;
    // Connected with a space in the text and disconnected below without it: both spellings must
    // name the same slot.
    ASSERT_EQ(api.MAPI_slotSignal("1toggleBlinkOnOffState( )", &listener, SIGNAL(pinged()), true), kMAPI_OK);
    emit listener.pinged();
    EXPECT_TRUE(api.blinkState());
    EXPECT_EQ(api.MAPI_slotSignal(SLOT(toggleBlinkOnOffState()), &listener, SIGNAL(pinged()), false),
              kMAPI_OK);
    // A connection still alive would flip the phase back to false here.
    emit listener.pinged();
    EXPECT_TRUE(api.blinkState());
    EXPECT_EQ(api.MAPI_slotSignal(SLOT(toggleBlinkOnOffState()), &listener, SIGNAL(pinged()), false),
              kMAPI_Failed);
    EXPECT_EQ(api.MAPI_slotSignal(SLOT(noSuchSlot()), &listener, SIGNAL(pinged()), true), kMAPI_Failed);
}

TEST(StockOperations, LockWithoutMutexIsRefused) {
    TestMemAPI api;
    // Without its mutex the API must refuse a lock, not block or crash. It is initialised again at
    // the end, so that it is destroyed in its usual state.
    api.terminate();
    EXPECT_EQ(api.MAPI_lock(true), kMAPI_Failed);
    EXPECT_FALSE(codeSaysYes(api.MAPI_tryLock()));
    api.initialize();
}

TEST(ValueConversion, TypedNumbers) {
    TableMemAPI api;
    struct Case {
        int type;
        float number;
        int value;
    } cases[] = {
        {-11, -3.5f, 16}, {-8, 1.25f, 12}, {-7, -0.35f, -3}, {-5, 2.0f, 20}, {-6, 0.29f, 29},
        {-3, 2.5f, 7},    {9, 14.5f, 1},   {9, 15.0f, 0},    {9, 20.0f, 0},  {9, 0.01f, 5},
        {30, 3.0f, 2},    {30, 1.4f, 0},   {30, 9.0f, 2},    {31, 3.0f, 7},  {77, -4.8f, -4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(api.MAPI_valueFromFloat(c.type, c.number, 0), c.value) << c.type << " " << c.number;
}

TEST(ValueConversion, SampleRateFromCurrentFs) {
    TestMemAPI api;
    api.addModule(312, "kBackupCurrentFs", 1, {"kCurrentFs", "kLockStatus"});
    struct Case {
        // Codes outside 0 to 3 fall back to 48000.
        int fs, rate;
    } cases[] = {{0, 44100}, {1, 48000}, {2, 88200}, {3, 96000}, {4, 48000}, {-1, 48000}};
    for (const Case& c : cases) {
        // The same API is poked anew for each case, so a rate remembered from the previous one
        // would fail.
        api.poke(312, 0, 0, c.fs, 0);
        EXPECT_EQ(api.MAPI_sampleRate(nullptr), c.rate) << c.fs;
    }
}

#include "StdIMemAPITest.moc"

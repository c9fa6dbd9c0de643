/*
 * Checks how a notifier keeps a Qt receiver and one value of a memory API in step, in both
 * directions. The fixture describes a small EQ module in a TestMemAPI, binds a notifier to its
 * gain and connects it to a receiver that records each emitted value. Tests then change memory
 * behind the notifier, through the API or through the notifier, and compare three things: what
 * memory holds, what the receiver heard and which writes the API recorded. Binding already emits
 * and may leave records, so tests clear both lists before the step they measure.
 */
#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/TObserverProxy_zel7a.h"
#include "memapi/TParamInfo.h"
#include "tests/support/memapi/TestMemAPI.h"

#include <QDataStream>
#include <QIODevice>
#include <QVariant>
#include <gtest/gtest.h>
#include <thread>

namespace {

constexpr short kEQ = 48;

// Keeps what it hears in order, so a test sees repeated emissions as well as the last value. The
// two slots differ in signature because Create picks the signal to connect from the slot it is
// given.
class Receiver : public QObject {
    Q_OBJECT
public:
    QList<int> values;
    QList<CSimpleNotifier*> senders;
public slots:
    void changed(int value) { values << value; }
    void changedBy(int value, CSimpleNotifier* notifier) {
        values << value;
        senders << notifier;
    }
};

class Notifier : public testing::Test {
protected:
    void SetUp() override {
        // Parameters are numbered by their place in this list, so kEQGain is parameter 1, the
        // number used in the limits, the defaults and the tests below.
        api.addModule(kEQ, "kInputEQ", 8, {"kEQOn", "kEQGain", "kEQFreq"});
        api.setLimits(kEQ, 1, -180, 180);
        // Two defaults are given so that the tests can tell them apart: a reset must store 2, not
        // 9.
        api.setDefaults(kEQ, 1, 2, 9);
    }
    CSimpleNotifier_zel7a* bindGain(int channel = 3) {
        return CSimpleNotifier_zel7a::Create(api, &receiver, "FEkInputEQ/kEQGain", channel,
                                             SLOT(changed(int)));
    }
    // Declared before the receiver, so it is destroyed after it.
    TestMemAPI api;
    Receiver receiver;
};

// Builds the bytes of one parameter record, as paste input and as the expected output of a copy.
// Constructing the temporary writer is enough to put the record into the stream.
QByteArray record(short element, short channel, short parameter, int value) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    TParamInfoWriter_zel7a(TParamInfo{element, channel, parameter, value}, &out);
    return bytes;
}

} // namespace

// Memory starts at 0, so a notifier that compared the first value with a zero of its own would
// stay silent and leave the receiver without an initial state.
TEST_F(Notifier, FirstRefreshEmitsEvenForZero) {
    bindGain();
    EXPECT_EQ(receiver.values, QList<int>{0});
}

TEST_F(Notifier, ProcessOperations) {
    struct Case {
        const char* what;
        int op;
        short pastedParameter; // -1: no stream
        int memoryAfter;
        bool writes;
    } cases[] = {
        {"refresh", kProcessRefresh, -1, 5, false},
        {"reset", kProcessReset, -1, 2, true},
        {"paste of the same parameter", kProcessPaste, 1, 11, true},
        {"paste of another group", kProcessPaste, 2, 5, false},
        {"copy", kProcessCopy, -1, 5, false},
        {"alternative reset", kProcessResetAlt, -1, 5, false},
    };
    for (const Case& c : cases) {
        // The previous case may have left 2 or 11 in memory, so each case starts again from 5.
        api.poke(kEQ, 1, 3, 5, 0);
        CSimpleNotifier_zel7a* notifier = bindGain();
        api.clearRecords();
        // Cases with -1 still pass a stream, but over empty bytes. Copy opens it for writing, so
        // the record the notifier produces ends up in bytes.
        QByteArray bytes = c.pastedParameter >= 0 ? record(kEQ, 3, c.pastedParameter, 11) : QByteArray();
        QDataStream stream(&bytes, c.op == kProcessCopy ? QIODevice::WriteOnly : QIODevice::ReadOnly);
        // The data argument of process is a plain byte pointer; for these operations it carries
        // the address of the QDataStream itself, not of the bytes it reads.
        notifier->process(reinterpret_cast<const quint8*>(&stream), c.op, kDirtyMaskAll);
        EXPECT_EQ(api.value(kEQ, 1, 3), c.memoryAfter) << c.what;
        EXPECT_EQ(notifier->getValue(), c.memoryAfter) << c.what;
        const auto writes = api.writes();
        EXPECT_EQ(writes.size(), c.writes ? 1 : 0) << c.what;
        // The size check above does not stop the test, so this condition also keeps writes[0] from
        // being read in the cases where no write is expected.
        if (c.writes) {
            EXPECT_EQ(writes[0].mask, kDirtyMaskAll) << c.what;
            EXPECT_TRUE(writes[0].send) << c.what;
            EXPECT_NE(api.dirtyBits(kEQ, 1, 3) & kDirtyMaskConsole, 0u) << c.what;
        }
        if (c.op == kProcessCopy) {
            EXPECT_EQ(bytes, record(kEQ, 3, 1, 5));
        }
        delete notifier;
    }
}

// The write counted at the end is the test's own. A notifier that answered the refresh by storing
// 77 again would make it two.
TEST_F(Notifier, RefreshFromMemoryNeverWritesBack) {
    CSimpleNotifier_zel7a* notifier = bindGain();
    api.clearRecords();
    api.MAPI_setValue(kEQ, 1, 3, 77, kDirtyMaskAll, true);
    EXPECT_EQ(notifier->getValue(), 77);
    EXPECT_EQ(receiver.values.last(), 77);
    EXPECT_EQ(api.writes().size(), 1);
}

TEST_F(Notifier, AReadBeforeTheRefreshDoesNotSwallowTheChange) {
    CSimpleNotifier_zel7a* notifier = bindGain();
    receiver.values.clear();
    // Changes memory without the notifier being told. The receiver last heard 0, so the refresh
    // must still emit 55 although getValue has already returned it: a change is judged against
    // what was emitted, not what was read.
    api.poke(kEQ, 1, 3, 55, 0);
    EXPECT_EQ(notifier->getValue(), 55);
    // The refresh that announces the change.
    notifier->process(nullptr, 0, notifier->memAPIKey());
    EXPECT_EQ(receiver.values, QList<int>{55});
}

TEST_F(Notifier, SetValueEmitsOnlyForAChangeUnlessAsked) {
    CSimpleNotifier_zel7a* notifier = bindGain();
    notifier->setValue(40);
    EXPECT_EQ(api.value(kEQ, 1, 3), 40);
    receiver.values.clear();
    api.clearRecords();

    // Memory already holds 40, so this call neither emits nor writes. The always-update flag then
    // brings back the emission alone, and the force flag the write as well.
    notifier->setValue(40);
    EXPECT_TRUE(receiver.values.isEmpty());
    notifier->setAlwaysUpdate(true);
    notifier->setValue(40);
    EXPECT_EQ(receiver.values, QList<int>{40});
    EXPECT_TRUE(api.writes().isEmpty());
    notifier->setForceSetValue(true);
    notifier->setValue(40);
    EXPECT_EQ(api.writes().size(), 1);
}

TEST_F(Notifier, SetValueOffTheGuiThreadDoesNothing) {
    CSimpleNotifier_zel7a* notifier = bindGain();
    receiver.values.clear();
    // The value 12 lies within the limits of -180 to 180, so only the calling thread can be the
    // reason it is dropped. Joining first lets the checks read the results without a race.
    std::thread([&] { notifier->setValue(12); }).join();
    EXPECT_EQ(api.value(kEQ, 1, 3), 0);
    EXPECT_TRUE(receiver.values.isEmpty());
}

TEST_F(Notifier, CreateChoosesTheSignalBySlotAndConnectsOnce) {
    CSimpleNotifier_zel7a* notifier = CSimpleNotifier_zel7a::Create(api, &receiver, "FEkInputEQ/kEQGain", 3,
                                                                    SLOT(changedBy(int, CSimpleNotifier*)));
    // The first refresh happens inside Create, so the sender is already recorded when it returns.
    EXPECT_EQ(receiver.senders, QList<CSimpleNotifier*>{notifier});
    // Moving the same notifier to another channel keeps one connection.
    CSimpleNotifier_zel7a::Create(api, &receiver, "FEkInputEQ/kEQGain", 4,
                                  SLOT(changedBy(int, CSimpleNotifier*)), notifier);
    CSimpleNotifier_zel7a::Create(api, &receiver, "FEkInputEQ/kEQGain", 5,
                                  SLOT(changedBy(int, CSimpleNotifier*)), notifier);
    receiver.values.clear();
    api.MAPI_setValue(kEQ, 1, 5, 33, kDirtyMaskAll, true);
    // A second connection left by the moves would deliver 33 twice and give a list of two.
    EXPECT_EQ(receiver.values, QList<int>{33});
    EXPECT_EQ(notifier->channel, 5);
}

TEST_F(Notifier, NoReceiverMeansNoConnectionAndNoAddress) {
    CSimpleNotifier_zel7a* orphan =
        CSimpleNotifier_zel7a::Create(api, nullptr, "FEkInputEQ/kEQGain", 3, SLOT(changed(int)));
    EXPECT_EQ(orphan->namedAddress(), QString());
    EXPECT_FALSE(orphan->m_bound);
    // No receiver was given, so the test deletes this one itself.
    delete orphan;
}

TEST_F(Notifier, PropertiesAreSetByName) {
    CSimpleNotifier_zel7a notifier(&receiver, "fromForm");
    // setProperty returns true only for a property the class declares; a misspelt or undeclared
    // name would become a dynamic property and return false.
    EXPECT_TRUE(notifier.setProperty("namedAddress", "FEkInputEQ/kEQGain"));
    EXPECT_TRUE(notifier.setProperty("undoEnable", false));
    EXPECT_TRUE(notifier.setProperty("numDefaultKind", 0));
    EXPECT_TRUE(notifier.setProperty("alwaysUpdate", true));
    EXPECT_EQ(notifier.namedAddress(), "FEkInputEQ/kEQGain");
    EXPECT_FALSE(notifier.isUndoEnable());
    EXPECT_EQ(notifier.numDefaultKind(), 0);
    EXPECT_TRUE(notifier.alwaysUpdate());
    EXPECT_EQ(notifier.objectName(), "fromForm");
}

TEST_F(Notifier, RangeNotifierRegistersEachChannelOfItsRun) {
    auto* range = new CSimpleNotifierRange_zel7a(&receiver, nullptr, 3);
    range->setNamedAddress("FEkInputEQ/kEQGain");
    // Binding at channel 4 with a run of 3 covers channels 4, 5 and 6. The neighbours 3 and 7 are
    // checked too, which catches a run that starts early or ends late.
    api.MAPI_bindChildProxies(range, 4);
    for (short c : {4, 5, 6})
        EXPECT_NE(api.MAPI_findObserver(observerKey(kEQ, 1, c), nullptr), nullptr) << c;
    for (short c : {3, 7})
        EXPECT_EQ(api.MAPI_findObserver(observerKey(kEQ, 1, c), nullptr), nullptr) << c;
    range->setAlwaysUpdate(true);
    int emitted = 0;
    QObject::connect(range, &CSimpleNotifier_zel7a::valueChanged, [&](int) { ++emitted; });
    api.MAPI_setValue(kEQ, 1, 6, 8, kDirtyMaskAll, true);
    EXPECT_EQ(emitted, 1);
    range->disconnectMemAPI();
    api.MAPI_setValue(kEQ, 1, 6, 9, kDirtyMaskAll, true);
    EXPECT_EQ(emitted, 1);
}

TEST_F(Notifier, ValueRangeProxyStepsWithinItsRange) {
    auto* rack = new CValueRangeProxy_zel7a(&receiver, nullptr);
    rack->disableActiveMode();
    // The upper bound is exclusive: the range 0 to 8 allows 0 to 7. Stepping up from 7 therefore
    // stays at 7 without looping and goes to 0 with it.
    rack->setRange(0, 8);
    rack->setValue(7);
    rack->incValue();
    EXPECT_EQ(rack->getValue(), 7);
    rack->setLoop(true);
    rack->incValue();
    EXPECT_EQ(rack->getValue(), 0);
    rack->decValue();
    EXPECT_EQ(rack->getValue(), 7);
    EXPECT_EQ(rack->clipWithinRange(12), 7);
    EXPECT_EQ(rack->clipWithinRange(-3), 0);
}

TEST_F(Notifier, PassiveValueRangeProxyNeitherReadsNorWrites) {
    auto* proxy = new CValueRangeProxy_zel7a(&receiver, nullptr);
    CSimpleNotifier_zel7a::Create(api, &receiver, "FEkInputEQ/kEQGain", 3, SLOT(changed(int)), proxy);
    EXPECT_EQ(proxy->minimum(), -180);
    EXPECT_EQ(proxy->maximum(), 180);
    // Until here the proxy was active and took its minimum and maximum from the API's limits. From
    // here on it ignores the 50 stored in memory, and its own setValue(6) reaches the receiver but
    // not memory.
    proxy->disableActiveMode();
    receiver.values.clear();
    api.clearRecords();
    api.MAPI_setValue(kEQ, 1, 3, 50, kDirtyMaskAll, true);
    EXPECT_TRUE(receiver.values.isEmpty());
    proxy->setValue(6);
    EXPECT_EQ(receiver.values, QList<int>{6});
    EXPECT_EQ(api.writes().size(), 1);
    EXPECT_EQ(api.value(kEQ, 1, 3), 50);
}

#include "NotifierTest.moc"

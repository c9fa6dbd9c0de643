// The binding protocol of the controls on the console link's memory API,
// made as the host makes it, offline over the real memory map.
#include "console/model/map/MapNumbers.h"
#include "tests/support/EventLoopWait.h"
#include "memapi/TParamInfo.h"
#include "platform/utilities/NS_Utilities.h"
#include "tests/support/link/LinkMemAPI.h"
#include "widgets/controls/CDial_zel7a.h"
#include "widgets/controls/CFader_zel7a.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <thread>

using namespace link_test;

namespace {

namespace M = NSMapModule;
// The dial, the counter and the helpers of the fixture all address this one parameter on channel
// 3, so a write through any route can be seen by the others.
constexpr short kEQ = M::kInputEQ;
constexpr short kEQ1F = NSMapParam::kInputEQ::kEQ1F;
constexpr short kChannel = 3;

// A dial that counts the refreshes it runs on the GUI thread.
class CountingDial : public CDial_zel7a {
    Q_OBJECT
public:
    using CDial_zel7a::CDial_zel7a;
    int guiRefreshes = 0;
public slots:
    // Calls on the GUI thread are counted whatever their op, direct calls from a test included. A
    // call from another thread goes to the base class uncounted, so the count shows when the base
    // class brings the work over to the GUI thread.
    void process(const quint8* data, int op, quint32 key) override {
        if (NS_Utilities::mainThreadRunning())
            ++guiRefreshes;
        CDial_zel7a::process(data, op, key);
    }
};

// Counts the changes the memory API announces for one parameter.
class ChangeCounter : public QObject, public TMemProxyBasic_zel7a {
    Q_OBJECT
public:
    int changes = 0;
public slots:
    // The arguments don't matter, since registration in SetUp already limits the calls to one
    // parameter. Tests compare the count with exact numbers, so a second announcement for one
    // write fails them.
    void process(const quint8*, int, quint32) override { ++changes; }
};

using test_support::processUntil;

class ProtocolTest : public ::testing::Test {
protected:
    void SetUp() override {
        TimingPolicy timing = shortTiming();
        // The worker scans only when woken, so dirty marks stay to be read.
        timing.workerSliceMs = 600000;
        api = makeMemAPI(timing);
        // The dial must be a child of the window and have its address before MAPI_bindChildProxies
        // runs, because the bind walks the window's children and resolves what it finds there.
        dial = new CountingDial(&window, "eq1f");
        dial->setNamedAddress(QStringLiteral("FEkInputEQ/kEQ1F;18FEkMixEQ/kEQ1F"));
        api->MAPI_bindChildProxies(&window, kChannel);
        api->MAPI_registerObserver(&counter, observerKey(kEQ, kEQ1F, kChannel), nullptr);
        // Binding and registering may leave queued events, marks and counts behind. Draining them
        // here lets each test start from zero.
        settle();
    }
    void TearDown() override {
        // The counter is destroyed before the API, as the later member, so it has to be
        // unregistered first, under the same key it was registered with.
        api->MAPI_unregisterObserver(&counter, observerKey(kEQ, kEQ1F, kChannel));
        // Deleting a child widget also takes it out of its parent, so the window won't delete the
        // dial a second time.
        delete dial;
    }

    // Passing false leaves the marks in place, so a test can ask about several masks in a row and
    // each answer describes the same state.
    bool marked(unsigned mask) {
        return codeSaysYes(api->MAPI_testAndClearDirty(kEQ, kEQ1F, kChannel, mask, false));
    }
    void clearMarks() {
        api->MAPI_testAndClearDirty(kEQ, kEQ1F, kChannel, kDirtyMaskAll, true);
        counter.changes = 0;
    }
    // Changes memory without telling anyone, as a console change read
    // before its announcement would.
    void changeQuietly(int value) {
        // The write has to fall between the two suspend calls, and the marks are cleared last,
        // since the write itself may set them. Afterwards memory holds the new value while the
        // count and marks read as if nothing had happened.
        api->MAPI_suspendNotifications(true);
        api->MAPI_setValue(kEQ, kEQ1F, kChannel, value, kDirtyMaskAll, 0);
        api->MAPI_suspendNotifications(false);
        clearMarks();
    }
    // Lets everything the memory API and the bind queued run.
    void settle() {
        // Runs for the full 50 ms instead of stopping at the first empty queue, because one event
        // can post another. Marks and counts are cleared only after the loop, as the events it
        // runs may add to them.
        QDeadlineTimer quiet(50);
        while (!quiet.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        clearMarks();
        dial->guiRefreshes = 0;
    }
    int memory() { return api->MAPI_getValue(kEQ, kEQ1F, kChannel, false, nullptr); }

    // Declared first so that it is destroyed last: the counter and the window go while the API
    // still exists.
    MemAPIPtr api;
    QWidget window;
    CountingDial* dial = nullptr;
    ChangeCounter counter;
};

TEST_F(ProtocolTest, BindingResolvesTheRangeOfTheChannel) {
    EXPECT_TRUE(dial->m_bound);
    EXPECT_EQ(dial->element, kEQ);
    EXPECT_EQ(dial->parameter, kEQ1F);
    EXPECT_EQ(dial->channel, kChannel);
    EXPECT_EQ(dial->minimum(), api->MAPI_minValue(kEQ, kEQ1F, kChannel, nullptr));
    EXPECT_EQ(dial->value(), memory());
}

TEST_F(ProtocolTest, ARefreshNeverWrites) {
    // Picks an end of the range that the dial isn't showing, so the refresh has a real change to
    // take over. With a range of 0 to 10 and a value of 10 it picks 0, otherwise 10.
    const int other = dial->value() == dial->maximum() ? dial->minimum() : dial->maximum();
    changeQuietly(other);
    dial->process(nullptr, kProcessRefresh, kProcessKeyObserver);
    EXPECT_EQ(dial->value(), other);
    // The bind key asks for an emission even when the value is unchanged, and that path mustn't
    // write to memory either.
    dial->process(nullptr, kProcessRefresh, kProcessKeyBind);
    EXPECT_EQ(counter.changes, 0);
    EXPECT_FALSE(marked(kDirtyMaskAll));
}

TEST_F(ProtocolTest, ResetPasteAndAltResetWriteOnceWithAllSetsAndSend) {
    const int defaultValue = api->MAPI_defaultValue(kEQ, kEQ1F, kChannel, 0, nullptr);
    const int other = defaultValue == dial->maximum() ? dial->minimum() : dial->maximum();
    // The sum is made in 64 bits because two large int limits could overflow. A range of 0 to 100
    // gives 51.
    const int middle = int((qint64(dial->minimum()) + dial->maximum()) / 2) + 1;
    // Pasting the value already in memory would be no change, so the paste case needs the two to
    // differ.
    ASSERT_NE(middle, other);
    struct Case {
        const char* name;
        int op;
        int expected;
    };
    const Case cases[] = {{"reset", kProcessReset, defaultValue},
                          {"alternative reset", kProcessResetAlt, defaultValue},
                          {"paste", kProcessPaste, middle}};
    for (const Case& c : cases) {
        // Each case starts from the same value with count and marks cleared, so one case can't
        // satisfy the checks of the next.
        changeQuietly(other);
        dial->process(nullptr, kProcessRefresh, 0);
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            TParamInfoWriter_zel7a(TParamInfo{kEQ, kChannel, kEQ1F, middle}, &out);
        }
        QDataStream in(bytes);
        // The data pointer carries a QDataStream for paste and copy, cast to fit the signature of
        // process. The resets need no data and get null.
        dial->process(c.op == kProcessPaste ? reinterpret_cast<const quint8*>(&in) : nullptr, c.op, 0);
        EXPECT_EQ(memory(), c.expected) << c.name;
        EXPECT_EQ(counter.changes, 1) << c.name << ": one write";
        // The observers were told at once and owe nothing; the other sets are marked.
        EXPECT_FALSE(marked(kDirtyMaskObservers)) << c.name;
        // The console set is masked out here and checked separately, so a console mark alone can't
        // pass for the others.
        EXPECT_TRUE(marked(kDirtyMaskAll & ~(kDirtyMaskObservers | kDirtyMaskConsole))) << c.name;
        EXPECT_TRUE(marked(kDirtyMaskConsole)) << c.name << ": sent";
    }
}

TEST_F(ProtocolTest, CopyWritesOneRecordAndChangesNothing) {
    const int before = memory();
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        dial->process(reinterpret_cast<const quint8*>(&out), kProcessCopy, 0);
    }
    // The exact size shows that one record was written; a second one would make it 20 bytes.
    EXPECT_EQ(bytes.size(), 10);
    QDataStream in(bytes);
    TParamInfoReader_zel7a record(&in);
    EXPECT_EQ(record.element, kEQ);
    EXPECT_EQ(record.parameter, kEQ1F);
    EXPECT_EQ(record.value, before);
    EXPECT_EQ(counter.changes, 0);
    EXPECT_FALSE(marked(kDirtyMaskAll));
}

TEST_F(ProtocolTest, PasteOfAnotherGroupChangesNothing) {
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        TParamInfoWriter_zel7a(TParamInfo{kEQ, kChannel, NSMapParam::kInputEQ::kEQOn, 1}, &out);
    }
    // If both parameters were in one group the paste would be allowed, and the check below would
    // say nothing about refusing it.
    ASSERT_EQ(api->MAPI_isSameParamGroup(kEQ, kEQ1F, NSMapParam::kInputEQ::kEQOn, nullptr), 0);
    QDataStream in(bytes);
    dial->process(reinterpret_cast<const quint8*>(&in), kProcessPaste, 0);
    EXPECT_EQ(counter.changes, 0);
}

TEST_F(ProtocolTest, ManyRefreshesFromAnotherThreadPostOne) {
    const int other = dial->value() == dial->maximum() ? dial->minimum() : dial->maximum();
    changeQuietly(other);
    settle();
    std::thread worker([this] {
        for (int i = 0; i < 1000; ++i)
            dial->process(nullptr, kProcessRefresh, kProcessKeyObserver);
    });
    // The event loop doesn't run before the join, so whatever the worker posted is still waiting
    // when the next two checks read it.
    worker.join();
    // Adding 0 reads the counter atomically and leaves it unchanged.
    EXPECT_EQ(InterlockedExchangeAdd(&dial->m_pendingUpdates, 0), 1);
    EXPECT_EQ(dial->guiRefreshes, 0);
    ASSERT_TRUE(processUntil([&] { return InterlockedExchangeAdd(&dial->m_pendingUpdates, 0) == 0; }));
    // One more pass gives a surplus refresh the chance to run, so the count of 1 proves that 1000
    // calls became a single delivery.
    QCoreApplication::processEvents();
    EXPECT_EQ(dial->guiRefreshes, 1);
    EXPECT_EQ(dial->value(), other);
    EXPECT_EQ(counter.changes, 0) << "the refresh wrote nothing back";
}

TEST_F(ProtocolTest, AForcedEmissionArrivingMeanwhileIsEmittedOnDelivery) {
    QSignalSpy values(dial, &CDial_zel7a::memoryAPIValueChange);
    std::thread worker([this] {
        dial->process(nullptr, kProcessRefresh, kProcessKeyObserver);
        // This call arrives while the first refresh is still pending. It shares that delivery, so
        // its demand for an emission has to be remembered separately or it would be lost.
        dial->process(nullptr, kProcessRefresh, kProcessKeyBind);
    });
    worker.join();
    EXPECT_EQ(dial->forcedEmissions(), 1);
    ASSERT_TRUE(processUntil([&] { return values.count() > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(dial->guiRefreshes, 1);
    EXPECT_EQ(values.count(), 1) << "the value did not change, yet the forced emission came";
    EXPECT_EQ(dial->forcedEmissions(), 0);
}

TEST_F(ProtocolTest, NoEmissionIsLostWhileAWindowBinds) {
    QWidget strip;
    auto* eq = new CDial_zel7a(&strip, "eq1f");
    eq->setNamedAddress(QStringLiteral("FEkInputEQ/kEQ1F;18FEkMixEQ/kEQ1F"));
    auto* fader = new CFader_zel7a(&strip, "fader");
    fader->setNamedAddress(QStringLiteral("FEkInputFader/kFader;18FEkMixFader/kFader"));
    auto* eqText = new CLabelDisplay_zel7a(&strip, "eqText");
    auto* faderText = new CLabelDisplay_zel7a(&strip, "faderText");
    // Connected before the bind, so texts emitted during binding reach the labels.
    QObject::connect(eq, &CDial_zel7a::textualValueChange, eqText, &CLabelDisplay_zel7a::setText);
    QObject::connect(fader, &CFader_zel7a::textualValueChange, faderText, &CLabelDisplay_zel7a::setText);
    QSignalSpy eqTexts(eq, &CDial_zel7a::textualValueChange);
    QSignalSpy faderTexts(fader, &CFader_zel7a::textualValueChange);
    api->MAPI_bindChildProxies(&strip, kChannel);
    strip.show();
    ASSERT_TRUE(processUntil([&] { return !eqTexts.isEmpty() && !faderTexts.isEmpty(); }));
    QString expected;
    api->MAPI_valueText(kChannel, 0, &expected, nullptr, memory(), false, kEQ, kEQ1F);
    EXPECT_FALSE(expected.isEmpty());
    EXPECT_EQ(eqText->text(), expected);
    // The label shows the console's infinity sign (U+20AC in its texts) as an infinity sign.
    EXPECT_EQ(faderText->text(), NSControls::shownText(faderTexts.last().at(0).toString()));
    EXPECT_FALSE(faderText->text().contains(QChar(0x20AC)));
}

TEST_F(ProtocolTest, UnboundNothingIsReadOrWritten) {
    QWidget strip;
    auto* lost = new CDial_zel7a(&strip, "lost");
    // Input channels only: a strip of channel 80 has none.
    lost->setNamedAddress(QStringLiteral("FEkInputEQ/kEQ1F"));
    auto* button = new COnOffButton_zel7a(&strip, "off");
    api->MAPI_bindChildProxies(&strip, 80);
    // Paste gets a null stream here, so an unbound control has to turn the call away before
    // reading its data.
    for (int op : {kProcessRefresh, kProcessReset, kProcessPaste, kProcessResetAlt}) {
        lost->process(nullptr, op, 1);
        button->process(nullptr, op, 1);
    }
    EXPECT_FALSE(lost->m_bound);
    EXPECT_EQ(lost->minimum(), CDial_zel7a::kPlaceholderMinimum);
    EXPECT_EQ(lost->value(), CDial_zel7a::kPlaceholderMinimum);
    lost->setValue(5);
    button->click();
    EXPECT_EQ(counter.changes, 0);
    EXPECT_FALSE(marked(kDirtyMaskAll));
}

TEST_F(ProtocolTest, ControlClickResetsThroughTheMemoryAPI) {
    window.resize(100, 100);
    dial->setNumDefaultKind(1);
    const int defaultValue = api->MAPI_defaultValue(kEQ, kEQ1F, kChannel, 0, nullptr);
    // Moves memory off the default first; otherwise the click would have nothing to reset and the
    // checks would pass without it.
    changeQuietly(defaultValue == dial->maximum() ? dial->minimum() : dial->maximum());
    dial->process(nullptr, kProcessRefresh, 0);
    window.show();
    QTest::mouseClick(dial, Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
    EXPECT_EQ(memory(), defaultValue);
    EXPECT_EQ(dial->value(), defaultValue);
}

} // namespace

#include "ProtocolTest.moc"

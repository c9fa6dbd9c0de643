/*
 * Checks how widgets are bound to parameters by a textual address and a channel number, and what
 * they hear afterwards. A test gives a proxy a named address and binds it alone or through its
 * window. The bind works out element, parameter and channel, and connectMemAPI registers the proxy
 * under the resulting key. Later writes through the API come back as calls to process, which the
 * test widgets count. Since a bind may itself call process, tests that count changes after a
 * window bind or a rebind reset the counters first.
 */
#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/TObserverProxy_zel7a.h"
#include "tests/support/memapi/TestMemAPI.h"

#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr short kInputEQ = 48;
constexpr short kMixEQ = 67;
constexpr short kMixToMatrixLevel = 70;
constexpr short kSetupMeterSetup = 230;

// A widget bound to one parameter, as the controls of the widget library are.
class BoundLabel : public QLabel, public TMemProxy_zel7a {
    Q_OBJECT
public:
    explicit BoundLabel(QWidget* parent = nullptr) : QLabel(parent) {}
    bool keepVisible = false;
    int refreshes = 0;
    quint32 lastKey = 0;
    // Registers only once the address is complete and an API is set; before that there is no
    // usable key to register under.
    void connectMemAPI() override {
        if (memAPIReady() && m_memAPI)
            m_memAPI->MAPI_registerObserver(this, memAPIKey(), nullptr);
    }
    // Lets a test opt out of the showing and hiding that a bind otherwise does.
    bool disableAutoHide() const override { return keepVisible; }
public slots:
    void process(const quint8*, int, quint32 key) override {
        ++refreshes;
        lastKey = key;
    }
};

// A control hearing its own parameter and one shared by every channel (as
// the EQ curves hear the upper key); it may bind a part of its own as it
// connects (as the reverb graph binds its knobs).
class SharedKeyLabel : public BoundLabel {
    Q_OBJECT
public:
    using BoundLabel::BoundLabel;
    static quint32 sharedKey() { return observerKey(kSetupMeterSetup, 0, 0); }
    BoundLabel* part = nullptr;
    void connectMemAPI() override {
        if (!memAPIReady() || !m_memAPI)
            return;
        // Two registrations are made here, so disconnectMemAPI has to undo the same two. A key
        // left out there would stay registered when the proxy moves.
        m_memAPI->MAPI_registerObserver(this, memAPIKey(), nullptr);
        m_memAPI->MAPI_registerObserver(this, sharedKey(), nullptr);
        // Binds another proxy while this one's bind is still running, so a bind has to cope with
        // being entered again. The channel is already the new one at this point.
        if (part)
            m_memAPI->MAPI_bindProxy(part, channel);
    }
    void disconnectMemAPI() override {
        // Does nothing for a proxy that is not bound, so it may be called twice. The address must
        // still be the one used for registering, since memAPIKey() is asked for again here.
        if (m_bound && memAPIReady() && m_memAPI) {
            m_memAPI->MAPI_unregisterObserver(this, memAPIKey());
            m_memAPI->MAPI_unregisterObserver(this, sharedKey());
        }
        m_bound = false;
    }
};

// The position in the list is the parameter number: kEQp0 to kEQp8 take 0 to 8, which puts kEQ1F
// at 9, the number the tests expect.
QStringList eqParameters() {
    QStringList names;
    for (int i = 0; i < 9; ++i)
        names << QStringLiteral("kEQp%1").arg(i);
    return names << "kEQ1F";
}

void addModules(TestMemAPI& api) {
    api.addModule(kInputEQ, "kInputEQ", 64, eqParameters());
    api.addModule(kMixEQ, "kMixEQ", 24, eqParameters());
    api.addModule(kMixToMatrixLevel, "kMixToMatrixLevel", 24,
                  {"kToMatrix1Level", "kToMatrix2Level", "kToMatrix3Level", "kToMatrix4Level"});
    api.addModule(kSetupMeterSetup, "kSetupMeterSetup", 1, {"kMeterSetupPeakHold"});
}

class ProxyBinding : public testing::Test {
protected:
    void SetUp() override { addModules(api); }
    TestMemAPI api;
};

} // namespace

TEST_F(ProxyBinding, NamedAddressPicksTheRangeAndFollowsTheChannelCode) {
    // Channel 70 is past the 64 channels of kInputEQ, so the second range takes it, as 70 - 64 =
    // 6. The two characters before the module name then adjust the channel: FE keeps it, FD adds 1
    // (7), FC, FB, FA and F9 turn 5 into 53, 54, 61 and 62, 00 gives 0 and FF leaves -1. With @ or
    // # the parameter follows the channel, so 3 gives parameter 3 and 30 gives parameter 30.
    struct Case {
        const char* address;
        int channel;
        bool bound;
        short element, parameter, boundChannel;
    } cases[] = {
        {"FEkInputEQ/kEQ1F;18FEkMixEQ/kEQ1F", 70, true, kMixEQ, 9, 6},
        {"FEkInputEQ/kEQ1F;18FEkMixEQ/kEQ1F", 5, true, kInputEQ, 9, 5},
        {"FEkInputEQ/kEQ1F;18FDkMixEQ/kEQ1F", 70, true, kMixEQ, 9, 7},
        {"FCkInputEQ/kEQ1F", 5, true, kInputEQ, 9, 53},
        {"FBkInputEQ/kEQ1F", 5, true, kInputEQ, 9, 54},
        {"FAkInputEQ/kEQ1F", 5, true, kInputEQ, 9, 61},
        {"F9kInputEQ/kEQ1F", 5, true, kInputEQ, 9, 62},
        {"00kSetupMeterSetup/kMeterSetupPeakHold", 70, true, kSetupMeterSetup, 0, 0},
        {"FEkMixToMatrixLevel/@kToMatrix1Level", 3, true, kMixToMatrixLevel, 3, 3},
        {"FEkMixToMatrixLevel/#kToMatrix1Level", 30, true, kMixToMatrixLevel, 30, 30},
        {"FFkInputEQ/kEQ1F", 9, true, kInputEQ, 9, -1},
        {"FEkInputEQ/kEQ1F;18FEkMixEQ/kEQ1F", 200, false, -1, -1, -1},
    };
    for (const Case& c : cases) {
        // A new label for each case, so that no address or visibility is carried over from the
        // case before.
        BoundLabel label;
        label.show();
        label.setNamedAddress(c.address);
        // A channel that no range covers, such as 200, is not an error: the call still returns
        // kMAPI_OK, and the proxy ends up unbound, with -1 in all three numbers and hidden.
        EXPECT_EQ(api.MAPI_bindProxy(&label, c.channel), kMAPI_OK);
        EXPECT_EQ(label.m_bound, c.bound) << c.address << " @" << c.channel;
        EXPECT_EQ(label.element, c.element) << c.address << " @" << c.channel;
        EXPECT_EQ(label.parameter, c.parameter) << c.address << " @" << c.channel;
        EXPECT_EQ(label.channel, c.boundChannel) << c.address << " @" << c.channel;
        EXPECT_EQ(label.isVisible(), c.bound) << c.address;
        // A bind uses up the text of the address, whether or not it found a range, so callers
        // cannot read it back afterwards.
        EXPECT_EQ(label.namedAddress(), "VOID");
    }
}

TEST_F(ProxyBinding, BoundProxyHearsItsParameter) {
    BoundLabel label;
    label.setNamedAddress("FEkInputEQ/kEQ1F;18FEkMixEQ/kEQ1F");
    api.MAPI_bindProxy(&label, 70);
    api.MAPI_setValue(kMixEQ, 9, 6, 123, kDirtyMaskAll, true);
    EXPECT_EQ(label.refreshes, 1);
    // Rebinding elsewhere moves the registration with it.
    api.MAPI_bindProxy(&label, 2);
    // The rebind to channel 2 gave no new address: the proxy still knew both ranges from the first
    // one and moved from kMixEQ back to kInputEQ. The old key must now be silent.
    api.MAPI_setValue(kMixEQ, 9, 6, 124, kDirtyMaskAll, true);
    EXPECT_EQ(label.refreshes, 1);
    api.MAPI_setValue(kInputEQ, 9, 2, 5, kDirtyMaskAll, true);
    EXPECT_EQ(label.refreshes, 2);
}

TEST_F(ProxyBinding, NewNamedAddressTakesEffectAtTheNextBind) {
    BoundLabel label;
    label.setNamedAddress("FEkInputEQ/kEQ1F");
    api.MAPI_bindProxy(&label, 4);
    label.setNamedAddress("FEkMixEQ/kEQ1F");
    // Setting an address ends the bound state at once, but the new element and channel appear only
    // after the next bind.
    EXPECT_FALSE(label.m_bound);
    EXPECT_EQ(label.namedAddress(), "FEkMixEQ/kEQ1F");
    api.MAPI_bindProxy(&label, 4);
    EXPECT_EQ(label.element, kMixEQ);
    EXPECT_EQ(label.channel, 4);
}

TEST_F(ProxyBinding, KeepVisibleWidgetIsNeitherShownNorHidden) {
    for (bool shown : {false, true}) {
        BoundLabel label;
        label.keepVisible = true;
        label.setVisible(shown);
        label.setNamedAddress("FEkInputEQ/kEQ1F");
        // Each pass picks the channel that would otherwise flip the widget: a hidden one gets
        // channel 3, which binds and would show it, and a shown one gets 200, which binds nothing
        // and would hide it.
        api.MAPI_bindProxy(&label, shown ? 200 : 3);
        EXPECT_EQ(label.isVisible(), shown);
    }
}

TEST_F(ProxyBinding, NegativeChannelIsRefusedAndLeavesTheProxyAlone) {
    BoundLabel label;
    label.setNamedAddress("FEkInputEQ/kEQ1F");
    // Unlike a channel that is merely too high, a negative one fails before anything is touched:
    // the API pointer stays null and the address text is not replaced by VOID.
    EXPECT_EQ(api.MAPI_bindProxy(&label, -1), kMAPI_Failed);
    EXPECT_EQ(label.m_memAPI, nullptr);
    EXPECT_EQ(label.namedAddress(), "FEkInputEQ/kEQ1F");
}

TEST_F(ProxyBinding, AddressReadinessGuardsValueAccess) {
    BoundLabel label;
    // Sets the API by hand instead of binding, so that only the incomplete address, with its
    // channel of -1, can make the calls below fail.
    label.m_memAPI = &api;
    label.setMemAPIaddress(kInputEQ, 2, -1);
    double value = 1, minimum = 1, maximum = 1;
    bool valid = false;
    EXPECT_FALSE(label.getInformation(value, minimum, maximum, valid));
    EXPECT_FALSE(valid);
    EXPECT_FALSE(label.setInformation(4.0));
    label.setMemAPIaddress(kInputEQ, 2, 7);
    // A channel of -1 leaves the present one in place, so the address is now parameter 3 on
    // channel 7 and stays ready.
    label.setMemAPIaddress(kInputEQ, 3, -1);
    EXPECT_EQ(label.channel, 7);
    api.setLimits(kInputEQ, 3, -40, 40);
    for (double typed : {12.9, -3.7}) {
        EXPECT_TRUE(label.setInformation(typed));
        ASSERT_TRUE(label.getInformation(value, minimum, maximum, valid));
        // Values are stored as integers cut toward zero: 12.9 becomes 12 and -3.7 becomes -3, not
        // -4.
        EXPECT_EQ(value, double(int(typed)));
        EXPECT_EQ(minimum, -40);
        EXPECT_EQ(maximum, 40);
        const TestMemAPI::Write write = api.writes().last();
        EXPECT_EQ(write.mask, kDirtyMaskAll);
        EXPECT_TRUE(write.send);
    }
}

// A proxy whose object part comes second.
class ProxyFirst : public TMemProxy_zel7a, public QWidget {
public:
    explicit ProxyFirst(QWidget* parent) : QWidget(parent) {}
    void process(const quint8*, int, quint32) override {}
    void connectMemAPI() override {}
};

// A window's bind reaches each proxy as the object it is, at every depth and
// whichever of its bases comes first, and each hears its own parameter.
TEST_F(ProxyBinding, WindowBindKnowsEachProxyAsItsOwnObject) {
    QWidget window;
    auto* first = new BoundLabel(&window);
    auto* inner = new QWidget(&window);
    auto* second = new BoundLabel(inner);
    auto* reversed = new ProxyFirst(inner);
    first->setNamedAddress("FEkInputEQ/kEQ1F");
    second->setNamedAddress("FEkMixEQ/kEQ1F");
    reversed->setNamedAddress("FEkInputEQ/kEQp0");
    ASSERT_EQ(api.MAPI_bindChildProxies(&window, 3), kMAPI_OK);
    for (TMemProxy_zel7a* proxy :
         {static_cast<TMemProxy_zel7a*>(first), static_cast<TMemProxy_zel7a*>(second),
          static_cast<TMemProxy_zel7a*>(reversed)})
        EXPECT_EQ(proxy->asQObject(), dynamic_cast<QObject*>(proxy));
    // The bind has already refreshed both labels, so only the changes that follow are counted.
    first->refreshes = second->refreshes = 0;
    api.MAPI_setValue(kInputEQ, 9, 3, 11, kDirtyMaskAll, true);
    EXPECT_EQ(first->refreshes, 1);
    EXPECT_EQ(second->refreshes, 0);
    api.MAPI_setValue(kMixEQ, 9, 3, 12, kDirtyMaskAll, true);
    EXPECT_EQ(first->refreshes, 1);
    EXPECT_EQ(second->refreshes, 1);
}

TEST_F(ProxyBinding, WindowBindBindsEveryProxyAndRefreshesThemOnce) {
    QWidget window;
    auto* first = new BoundLabel(&window);
    auto* inner = new QWidget(&window);
    auto* second = new BoundLabel(inner);
    first->setNamedAddress("FEkInputEQ/kEQ1F");
    second->setNamedAddress("00kSetupMeterSetup/kMeterSetupPeakHold");
    auto* notifier = new CSimpleNotifier_zel7a(&window, "n");
    notifier->setNamedAddress("FEkMixEQ/kEQ1F");
    int emitted = 0;
    QObject::connect(notifier, &CSimpleNotifier_zel7a::valueChanged, [&](int) { ++emitted; });

    EXPECT_EQ(api.MAPI_bindChildProxies(&window, 3), kMAPI_OK);
    EXPECT_EQ(first->refreshes, 1);
    // The refresh of a bind arrives under a key of its own, not the parameter's, so a process
    // method can tell the two apart.
    EXPECT_EQ(first->lastKey, kProcessKeyBind);
    EXPECT_EQ(second->refreshes, 1);
    EXPECT_EQ(second->element, kSetupMeterSetup);
    EXPECT_EQ(notifier->channel, 3);
    EXPECT_EQ(emitted, 1);
    // Whatever the bind did to silence the widgets must be undone when it returns: signals flow
    // again and the silent counter is back at 0.
    EXPECT_FALSE(first->signalsBlocked());
    EXPECT_TRUE(first->m_filterInstalled);
    EXPECT_EQ(first->m_silent, 0);

    api.MAPI_closingDown(true);
    // Once closing down, a bind changes nothing, so the channel stays at 3 and does not become 5.
    api.MAPI_bindChildProxies(&window, 5);
    EXPECT_EQ(first->channel, 3);
}

TEST_F(ProxyBinding, RebindingLeavesEachKeyHeardOnceWhereverTheProxyMoves) {
    SharedKeyLabel label;
    BoundLabel part;
    label.part = &part;
    label.setNamedAddress("FEkInputEQ/kEQ1F");
    part.setNamedAddress("FEkInputEQ/kEQp1");
    // Each step binds and then changes one value per key: how many times the
    // label and its part hear each change.
    struct Step {
        int channel;
        short changedChannel;
        int labelHears, partHears;
    } steps[] = {
        {3, 3, 1, 1}, // the first bind
        {3, 3, 1, 1}, // bound again to the same addresses
        {3, 3, 1, 1}, // and again
        {5, 3, 0, 0}, // moved on: the old channel is not heard any more
        {5, 5, 1, 1}, // the new one is
        {3, 3, 1, 1}, // and back
        {3, 5, 0, 0},
    };
    int value = 0;
    for (const Step& step : steps) {
        api.MAPI_bindProxy(&label, step.channel);
        label.refreshes = part.refreshes = 0;
        // A new value for each step, so that no write repeats what memory already holds.
        ++value;
        // Parameter 9 is the label's and parameter 1 the part's. Writing both shows that the part,
        // bound only from within the label's connect, moves along with it.
        api.MAPI_setValue(kInputEQ, 9, step.changedChannel, value, kDirtyMaskAll, true);
        api.MAPI_setValue(kInputEQ, 1, step.changedChannel, value, kDirtyMaskAll, true);
        EXPECT_EQ(label.refreshes, step.labelHears)
            << "bound to " << step.channel << ", " << step.changedChannel << " changed";
        EXPECT_EQ(part.refreshes, step.partHears)
            << "bound to " << step.channel << ", " << step.changedChannel << " changed";
        // The key every channel shares is heard once, however often it was
        // let go of and registered again.
        label.refreshes = 0;
        api.MAPI_setValue(kSetupMeterSetup, 0, 0, value, kDirtyMaskAll, true);
        EXPECT_EQ(label.refreshes, 1) << "bound to " << step.channel;
    }
    // Let go of outside a bind, nothing is heard.
    label.disconnectMemAPI();
    part.disconnectMemAPI();
    label.refreshes = part.refreshes = 0;
    // These writes go to the keys heard until now, the shared one and the part's on channel 3, the
    // channel of the last bind.
    api.MAPI_setValue(kSetupMeterSetup, 0, 0, ++value, kDirtyMaskAll, true);
    api.MAPI_setValue(kInputEQ, 1, 3, value, kDirtyMaskAll, true);
    EXPECT_EQ(label.refreshes, 0);
    EXPECT_EQ(part.refreshes, 0);
}

// A proxy that outlives the memory API that bound it leaves that one alone as
// it goes (the sanitizers watch this test).
TEST(ProxyBindingLifetime, AProxyThatOutlivesTheMemoryAPIThatBoundItLeavesItAloneAsItGoes) {
    auto api = std::make_unique<TestMemAPI>();
    addModules(*api);
    auto label = std::make_unique<BoundLabel>();
    label->setNamedAddress("FEkInputEQ/kEQ1F");
    // The label is the root of this bind and has no children: the object passed in is bound as
    // well.
    api->MAPI_bindChildProxies(label.get(), 2);
    ASSERT_EQ(label->writesTo().api, api.get());
    // The order matters: the API goes first, so the label is destroyed while its record of that
    // API refers to an object that no longer exists.
    api.reset();
    label.reset();
}

#include "ProxyBindingTest.moc"

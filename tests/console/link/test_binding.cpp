// Named addresses resolved on the real module-name table and bound to strip
// channels.

#include "LinkTestSupport.h"

#include "memapi/CSimpleNotifier_zel7a.h"

#include <QSignalBlocker>
#include <gtest/gtest.h>

using namespace link_test;

namespace {

// Every row resolves against a real strip number, and the alternatives between semicolons are told
// apart by it. Strip 70 skips kInputEQ (48) and lands on kMixEQ (67) as channel 6, which is 70 -
// 64; strip 99 passes both and becomes channel 3, 99 - 96.
TEST(Binding, AddressFollowsTheStripChannel) {
    MemAPIPtr api = makeMemAPI();
    // The last three numbers are what the control must hold after binding. Prefix 00 ignores the
    // strip (57 gives 0), FD turns 10 into 11, FC turns 10 into 58 (plus 48), and F9 turns 1 into
    // 58 (plus 57).
    const struct {
        const char* address;
        int channel;
        int element, proxyChannel, parameter;
    } cases[] = {
        {"FEkInputEQ/kEQ1F;18FEkMixEQ/kEQ1F", 70, 67, 6, 9},
        {"FEkInputEQ/kEQ1F;18FEkMixEQ/kEQ1F", 5, 48, 5, 9},
        {"FEkInputEQ/kEQ1F;18FEkMixEQ/kEQ1F;08FEkMatrixEQ/kEQ1F;04FEkStereoEQ/kEQ1F", 99, 100, 3, 9},
        {"00kSetupMeterSetup/kMeterSetupPeakHold", 57, 174, 0, 4},
        {"FEkMixToMatrixLevel/@kToMatrix1Level", 3, 71, 3, 3},
        {"FEkMixToMatrixLevel/#kToMatrix2Level", 3, 71, 3, 4},
        {"FDkInputEQ/kEQOn", 10, 48, 11, 2},
        {"FCkInputEQ/kEQOn", 10, 48, 58, 2},
        {"F9kInputEQ/kEQOn", 1, 48, 58, 2},
        {"F6kBackupKeySelect/kKeySelectIn", 40, 287, 40, 16},
    };
    for (const auto& c : cases) {
        // A fresh control per row, so a row that fails to bind cannot pass on the numbers left by
        // the one before.
        FakeControl control;
        control.setNamedAddress(QString::fromLatin1(c.address));
        EXPECT_EQ(api->MAPI_bindProxy(&control, c.channel), kMAPI_OK) << c.address;
        EXPECT_TRUE(control.m_bound) << c.address;
        EXPECT_EQ(control.element, c.element) << c.address << " @" << c.channel;
        EXPECT_EQ(control.channel, c.proxyChannel) << c.address << " @" << c.channel;
        EXPECT_EQ(control.parameter, c.parameter) << c.address << " @" << c.channel;
        // Once bound, the control no longer gives its address text back, so a caller that needs
        // the text has to keep it.
        EXPECT_EQ(control.namedAddress(), QStringLiteral("VOID"));
    }
}

TEST(Binding, AChannelOutsideEveryRangeHidesTheControl) {
    MemAPIPtr api = makeMemAPI();
    QWidget window;
    auto* control = new FakeControl;
    control->setParent(&window);
    // isVisible() holds only while the parents are shown too, so the window must be up before the
    // first check.
    window.show();
    control->setNamedAddress(QStringLiteral("FEkInputEQ/kEQ1F;18FEkMixEQ/kEQ1F"));
    EXPECT_EQ(api->MAPI_bindProxy(control, 70), kMAPI_OK);
    EXPECT_TRUE(control->isVisible());
    // No alternative covers 200, and that is a normal outcome: the call still reports kMAPI_OK and
    // shows the miss only in the control. A negative channel, tried last, is refused instead.
    EXPECT_EQ(api->MAPI_bindProxy(control, 200), kMAPI_OK);
    EXPECT_FALSE(control->m_bound);
    // isHidden() reads the control's own state and not its parents', so it proves that the control
    // itself was hidden.
    EXPECT_TRUE(control->isHidden());
    EXPECT_EQ(api->MAPI_bindProxy(control, -1), kMAPI_Failed);
}

TEST(Binding, WholeWindowBindsAndRefreshesOnce) {
    MemAPIPtr api = makeMemAPI();
    QWidget window;
    auto* eq = new FakeControl;
    auto* fader = new FakeControl;
    auto* fixed = new FakeControl;
    for (FakeControl* c : {eq, fader, fixed})
        c->setParent(&window);
    eq->setNamedAddress(QStringLiteral("FEkInputEQ/kEQ1F;18FEkMixEQ/kEQ1F"));
    fader->setNamedAddress(QStringLiteral("FEkInputFader/kFader;18FEkMixFader/kFader"));
    fixed->setNamedAddress(QStringLiteral("00kSetupMeterSetup/kMeterSetupPeakHold"));
    // One call serves all the children, each by its own address: strip 66 becomes channel 2 (66 -
    // 64) on the mix side, while the 00 address stays on channel 0.
    EXPECT_EQ(api->MAPI_bindChildProxies(&window, 66), kMAPI_OK);
    EXPECT_EQ(eq->element, 67);
    EXPECT_EQ(eq->channel, 2);
    EXPECT_EQ(fader->element, 62);
    EXPECT_EQ(fixed->channel, 0);
    for (FakeControl* c : {eq, fader, fixed}) {
        EXPECT_TRUE(c->m_bound);
        // The whole list is compared, so a second refresh or any other recorded operation fails
        // the test as well.
        EXPECT_EQ(c->operations, QList<int>{kProcessRefresh});
        // A control left blocked would stay silent when the user moves it.
        EXPECT_FALSE(c->signalsBlocked());
    }
}

TEST(Binding, AnUnknownNameAddressesNothingReadable) {
    MemAPIPtr api = makeMemAPI();
    FakeControl control;
    control.setNamedAddress(QStringLiteral("FEkInputEQ/kNoSuchElement"));
    // The result is left unchecked on purpose; what counts is that the control ends up on element
    // 0, where the write below is refused.
    api->MAPI_bindProxy(&control, 4);
    EXPECT_EQ(control.element, 0);
    EXPECT_EQ(api->MAPI_setValue(control.element, control.parameter, control.channel, 1, kDirtyMaskAll, 1),
              kMAPI_Failed);
}

TEST(Binding, NotifierFollowsWritesToItsParameter) {
    MemAPIPtr api = makeMemAPI();
    QObject receiver;
    QList<int> values;
    CSimpleNotifier_zel7a* notifier = CSimpleNotifier_zel7a::Create(
        *api, &receiver, QStringLiteral("FEkInputFader/kFader;18FEkMixFader/kFader"), 65, nullptr);
    // Declared after the list, so it is destroyed first and the connection ends while the list
    // still exists.
    QObject context;
    QObject::connect(notifier, &CSimpleNotifier_zel7a::valueChanged, &context,
                     [&](int v) { values.append(v); });
    api->MAPI_setValue(62, 0, 1, 640, kDirtyMaskAll, 1);
    // Same parameter, neighbouring channel: strip 65 stands for channel 1 only. Both writes are
    // made before the wait, so a notifier deaf to the channel could have reported 100 by the time
    // it is ruled out.
    api->MAPI_setValue(62, 0, 2, 100, kDirtyMaskAll, 1);
    EXPECT_TRUE(processUntil([&] { return values.contains(640); }));
    EXPECT_FALSE(values.contains(100));
}

TEST(AddressTable, RowsAreFilledUntilTheFirstResolvedOne) {
    MemAPIPtr api = makeMemAPI();
    // An element of -1 marks a row still to be filled. Row 3 already holds 7, so the walk ends
    // there and row 4 keeps its -1 although its name is a good one. The unknown name in row 2 gets
    // zeros and does not end the walk.
    IMemAPI::TAddressTableRow rows[] = {
        {"kInputEQ/kEQ1F", -1, -1}, {"kSetupMeterSetup/kMeterSetupPeakHold", -1, -1},
        {"kNoSuch/kThing", -1, -1}, {"kInputFader/kFader", 7, 7},
        {"kMixEQ/kEQ1F", -1, -1},   {nullptr, -1, -1},
    };
    EXPECT_EQ(api->MAPI_resolveAddressTable(rows), kMAPI_OK);
    EXPECT_EQ(rows[0].element, 48);
    EXPECT_EQ(rows[0].parameter, 9);
    EXPECT_EQ(rows[1].element, 174);
    EXPECT_EQ(rows[1].parameter, 4);
    EXPECT_EQ(rows[2].element, 0);
    EXPECT_EQ(rows[2].parameter, 0);
    EXPECT_EQ(rows[3].element, 7);
    EXPECT_EQ(rows[4].element, -1);
    EXPECT_EQ(api->MAPI_resolveAddressTable(nullptr), kMAPI_Failed);
}

TEST(AddressTable, ARowNamesAModuleAloneOrItsElementAndNothingElse) {
    MemAPIPtr api = makeMemAPI();
    // An unknown element costs the row its module too: kInputEQ/kNoSuch gives 0, 0 and not 48, 0.
    // One slash after the module is harmless, one after the element voids the row.
    const struct {
        const char* name;
        short element, parameter;
    } cases[] = {
        {"kInputEQ/kEQ1F", 48, 9}, {"kInputEQ", 48, 0}, {"kInputEQ/", 48, 0}, {"kInputEQ/kNoSuch", 0, 0},
        {"kInputEQ/kEQ1F/", 0, 0}, {"kNoSuch", 0, 0},   {"/kEQ1F", 0, 0},     {"", 0, 0},
    };
    for (const auto& c : cases) {
        // The null name ends the table, and starting from -1 shows that a zero was really written.
        IMemAPI::TAddressTableRow rows[] = {{c.name, -1, -1}, {nullptr, -1, -1}};
        EXPECT_EQ(api->MAPI_resolveAddressTable(rows), kMAPI_OK) << c.name;
        EXPECT_EQ(rows[0].element, c.element) << c.name;
        EXPECT_EQ(rows[0].parameter, c.parameter) << c.name;
    }
}

TEST(AddressTable, BrokenTextResolvesToNothing) {
    MemAPIPtr api = makeMemAPI();
    IMemAPI::TAddressList list;
    // One broken piece fails the whole text: the good first address is not kept in the list.
    EXPECT_EQ(api->MAPI_resolveNamedAddress(&list, QStringLiteral("FEkInputEQ/kEQOn;1")), kMAPI_Failed);
    EXPECT_EQ(list.count, 0u);
    EXPECT_EQ(list.addresses, nullptr);
    EXPECT_EQ(api->MAPI_resolveNamedAddress(&list, QStringLiteral("F")), kMAPI_OK);
    EXPECT_EQ(list.count, 0u);
}

} // namespace

// The controls on a memory API of the tests' own: the dial, fader, buttons,
// labels, lamps and the phantom-power and select buttons.
#include "tests/support/memapi/HostServicesStub.h"
#include "tests/widgets/controls/ControlsTestSupport.h"

#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/FaderLaw.h"
#include "memapi/TParamInfo.h"
#include "platform/utilities/BackgroundPixmap.h"
#include "platform/utilities/CNumEdit_zel7a.h"
#include "widgets/controls/C48V_zel7a.h"
#include "widgets/controls/CCompositeAux_zel7a.h"
#include "widgets/controls/CDial_zel7a.h"
#include "widgets/controls/CFader_zel7a.h"
#include "widgets/controls/CFrame_zel7a.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/CRadioButton_zel7a.h"
#include "widgets/controls/CSelectButton_zel7a.h"
#include "widgets/controls/CStateDisplayMulti_zel7a.h"
#include "widgets/controls/TCacheServer.h"

#include <QBuffer>
#include <QProxyStyle>
#include <QDataStream>
#include <QFontInfo>
#include <QFrame>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

using namespace controls_test;

namespace {

// Gives a test a memory API with the strip modules, a bare window for its controls and short
// display delays. A test usually makes controls as children of the window, binds them with bind(),
// changes memory with api.poke(), which tells nobody, and then calls process() with a refresh to
// make the control read it. What the controls write back is collected in api.writes(), so a test
// can check both the value and that nothing else was sent.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        addStripModules(api);
        api.addModule(M::kInputDelay, QStringLiteral("kInputDelay"), 64, {QStringLiteral("kDelayTime")});
        api.setLimits(M::kInputDelay, 0, 0, 1000000);
        // Starting from the current policy and changing three delays leaves the others as they
        // were. The tests that wait for a label or a button to fall back then need milliseconds.
        TimingPolicy fast = NSControls::timing();
        fast.labelAltDisplayMs = 40;
        fast.controlClickDelayMs = 10;
        fast.controlTextDeferMs = 10;
        NSControls::setTiming(fast);
    }
    // The timing is shared by all controls of the process, so it is put back to the defaults here;
    // otherwise the short delays would reach tests that run later.
    void TearDown() override { NSControls::setTiming(TimingPolicy()); }

    // Binds one control at channel 3 of window, as a window binds its tree.
    void bind(QWidget* control, const QString& address, int channel = 3) {
        // The address has to be there before the bind, which reads it. Clearing the records
        // afterwards means that a test sees just the writes made after its last bind.
        control->setProperty("namedAddress", address);
        api.MAPI_bindChildProxies(control, channel);
        api.clearRecords();
    }

    // The phantom-power switch and gain dial of channel 3, as a strip
    // makes them.
    std::pair<C48V_zel7a*, C48VDial_zel7a*> phantomAndGain() {
        // The two controls are bound to the patch parameter, not to the converter. The extra info
        // names the converter parameter they should act on, and it is set before the bind because
        // the target is looked up there. The window owns both.
        auto* button = new C48V_zel7a(&window, "48v");
        button->setXtraInfo(QStringLiteral("kHX716/kHX716Phantom1"));
        auto* gain = new C48VDial_zel7a(&window, "gain");
        gain->setXtraInfo(QStringLiteral("kHX716/kHX716Gain1"));
        bind(button, QStringLiteral("FEkPatchInInput/kPatchIn"));
        bind(gain, QStringLiteral("FEkPatchInInput/kPatchIn"));
        return {button, gain};
    }
    // Patch value 5 reaches converter port 2; no other value reaches a port.
    void patchFiveReachesPortTwo() {
        api.hx716Target = [](unsigned source, short element, short parameter,
                             IMemAPI::TSingleBaseAddress* target) {
            // Returning false means that no converter input was found, and target is then left as
            // it was. When one is found the parameter asked for is passed through, so the switch
            // and the gain dial reach different parameters of the same port.
            if (source != 5 || element != M::kHX716)
                return false;
            *target = {M::kHX716, 2, parameter};
            return true;
        };
    }

    // Members are destroyed in reverse order, so the window and the controls in it go before the
    // memory API they are bound to. Keep api declared first.
    TestMemAPI api;
    QWidget window;
};

// ---- dial ----

TEST_F(ControlsTest, DialStepsTenthsOfASecondAt48kHz) {
    // One line step is a tenth of a second in samples, 48000 / 10 = 4800, which takes 4800 to
    // 9600. A page is ten of these: 4800 + 48000 = 52800, and back again.
    auto* dial = new CDial_zel7a(&window, "delay");
    dial->setTableId(-7);
    bind(dial, QStringLiteral("FEkInputDelay/kDelayTime"));
    api.poke(M::kInputDelay, 0, 3, 4800, 0);
    // The poke changes memory without telling the dial, so the refresh is what brings 4800 into it
    // before the step.
    dial->process(nullptr, kProcessRefresh, 0);
    dial->addLine();
    EXPECT_EQ(dial->value(), 9600);
    EXPECT_EQ(api.value(M::kInputDelay, 0, 3), 9600);
    dial->setValue(4800);
    dial->addPage();
    EXPECT_EQ(dial->value(), 52800);
    dial->subtractPage();
    EXPECT_EQ(dial->value(), 4800);
}

// The drag moves the value by pixels times range divided by 128, with the fraction dropped. For 10
// pixels that is 10 at a maximum of 128, 20 at 256, and 79 at 1023, where the exact result is
// 79.9.
TEST_F(ControlsTest, DialVerticalModeMovesByRangePer128) {
    struct Case {
        int maximum;
        int moved; // by a drag of 10 pixels up
    } cases[] = {{128, 10}, {256, 20}, {1023, 79}};
    // The mode is static and holds for all dials, so the test switches it back at the end. The
    // checks in between are of the kind that carry on after a failure, which lets that line be
    // reached.
    CDial_zel7a::setVerticalMode(true);
    for (const Case& c : cases) {
        // The dial is deleted at the end of its round, so the dials of the three cases do not pile
        // up in the window.
        auto dial = std::make_unique<CDial_zel7a>(&window, "eq");
        api.setLimits(M::kInputEQ, 3, 0, c.maximum);
        api.poke(M::kInputEQ, 3, 3, 10, 0);
        bind(dial.get(), QStringLiteral("FEkInputEQ/kEQ1F"));
        dial->resize(40, 40);
        window.show();
        QTest::mousePress(dial.get(), Qt::LeftButton, {}, QPoint(20, 20));
        // A first move to the press point itself moves nothing, and the 10 pixels that follow
        // count from there.
        QTest::mouseMove(dial.get(), QPoint(20, 20));
        QMouseEvent move(QEvent::MouseMove, QPointF(20, 10), dial->mapToGlobal(QPointF(20, 10)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(dial.get(), &move);
        EXPECT_EQ(dial->value(), 10 + c.moved) << c.maximum;
        EXPECT_EQ(api.value(M::kInputEQ, 3, 3), 10 + c.moved);
        QTest::mouseRelease(dial.get(), Qt::LeftButton, {}, QPoint(20, 10));
    }
    CDial_zel7a::setVerticalMode(false);
}

// The range of 0 to 270 makes one value equal one degree of the dial's travel, so the expected
// numbers can be read as angles. The dial measures 40 by 40, which puts its centre at (20, 20).
TEST_F(ControlsTest, DialTurnStopsAtEndStopsAndIgnoresJumps) {
    CDial_zel7a::setVerticalMode(false);
    auto* dial = new CDial_zel7a(&window, "eq");
    api.setLimits(M::kInputEQ, 3, 0, 270);
    api.poke(M::kInputEQ, 3, 3, 135, 0); // pointing up
    bind(dial, QStringLiteral("FEkInputEQ/kEQ1F"));
    dial->setGeometry(100, 100, 40, 40);
    window.resize(300, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Positions are given in the dial's own coordinates with fractions allowed, and the left
    // button is stated as held, as in a real drag.
    auto moveTo = [&](QPointF local) {
        QMouseEvent move(QEvent::MouseMove, local, dial->mapToGlobal(local), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(dial, &move);
    };
    QSignalSpy pressed(dial, &CDial_zel7a::dialPressed);
    QTest::mousePress(dial, Qt::LeftButton, {}, QPoint(20, 0));
    EXPECT_EQ(pressed.count(), 1);
    // A quarter turn clockwise: 90 degrees of the 270.
    moveTo(QPointF(20, 0));
    // The first move after a press emits dialPressed a second time, even when it is at the same
    // point.
    EXPECT_EQ(pressed.count(), 2);
    moveTo(QPointF(40, 20));
    // From the top (20, 0) to the right side (40, 20) is a quarter turn clockwise: 135 + 90 = 225.
    EXPECT_EQ(dial->value(), 225);
    // One move of more than 135 degrees (to the opposite side) turns nothing.
    moveTo(QPointF(0, 20.5));
    // The move went from the right side to a point half a pixel off the one opposite, a turn of
    // about 179 degrees. That is beyond the 135 accepted for one move, so the value stays at 225.
    EXPECT_EQ(dial->value(), 225);
    QTest::mouseRelease(dial, Qt::LeftButton, {}, QPoint(0, 20));

    // Press, release without a move: nothing changes.
    api.clearRecords();
    // This spy is made after the drag above has ended, so it counts just the release of the click
    // that follows.
    QSignalSpy released(dial, &CDial_zel7a::dialReleased);
    QTest::mouseClick(dial, Qt::LeftButton, {}, QPoint(20, 0));
    EXPECT_EQ(released.count(), 1);
    EXPECT_TRUE(api.writes().isEmpty());
}

// With minimum and maximum equal there is no span to divide by. The dial has to settle on row 0
// and stay at value 0 whatever the mouse does.
TEST_F(ControlsTest, DialWithOneValueRangeShowsRowZeroAndDoesNotTurn) {
    auto* dial = new CDial_zel7a(&window, "gain");
    dial->setnSubImages(5);
    api.setLimits(M::kInputEQ, 3, 0, 0);
    bind(dial, QStringLiteral("FEkInputEQ/kEQ1F"));
    EXPECT_EQ(dial->currentIndex(), 0);
    dial->resize(40, 40);
    window.show();
    QTest::mousePress(dial, Qt::LeftButton, {}, QPoint(20, 0));
    QTest::mouseMove(dial, QPoint(40, 20));
    QTest::mouseMove(dial, QPoint(20, 40));
    QTest::mouseRelease(dial, Qt::LeftButton, {}, QPoint(20, 40));
    EXPECT_EQ(dial->value(), 0);
    // An attenuation scale whose maximum is below 6.
    api.setLimits(M::kInputEQ, 3, -960, 3);
    // New limits in memory reach the dial at a refresh, so the index checks need this call first.
    dial->process(nullptr, kProcessRefresh, 0);
    // The maximum itself has index 30, however close the other values are to it: 0 stands at 24
    // and 2 at 26, and the single step from 2 to 3 then jumps by 4.
    EXPECT_EQ(dial->getAttKnobIndex(2), 26);
    EXPECT_EQ(dial->getAttKnobIndex(3), 30);
    EXPECT_EQ(dial->getAttKnobIndex(0), 24);
    EXPECT_EQ(dial->getAttKnobIndex(-300), 15);
}

// Five images make rows 0 to 4. Inverted, the minimum shows row 4 and the maximum row 0. Once row
// 0 is set aside for the disabled look, the values share rows 1 to 4, so the maximum shows row 1.
TEST_F(ControlsTest, DialRowsInvertedAndWithDisabledRow) {
    auto* dial = new CDial_zel7a(&window, "eq");
    dial->setnSubImages(5);
    dial->setInverted(true);
    api.setLimits(M::kInputEQ, 3, 0, 100);
    bind(dial, QStringLiteral("FEkInputEQ/kEQ1F"));
    dial->setValue(0);
    EXPECT_EQ(dial->currentIndex(), 4);
    dial->setValue(100);
    EXPECT_EQ(dial->currentIndex(), 0);
    dial->setdisabledImageIndex(0);
    dial->setValue(0);
    EXPECT_EQ(dial->currentIndex(), 4);
    dial->setValue(100);
    EXPECT_EQ(dial->currentIndex(), 1);
}

// Goes through the operations in turn on one dial, and the later steps use what the earlier ones
// left: the reset writes 600, the alternative reset 700, and the copy then records that 700.
TEST_F(ControlsTest, DialProcessOperations) {
    auto* dial = new CDial_zel7a(&window, "eq");
    bind(dial, QStringLiteral("FEkInputEQ/kEQ1F"));
    QSignalSpy values(dial, &CDial_zel7a::memoryAPIValueChange);
    api.poke(M::kInputEQ, 3, 3, 100, 0);
    dial->process(nullptr, kProcessRefresh, 0);
    EXPECT_EQ(dial->value(), 100);
    EXPECT_TRUE(api.writes().isEmpty()) << "a refresh never writes";
    EXPECT_EQ(values.count(), 1);
    dial->process(nullptr, kProcessRefresh, 0);
    EXPECT_EQ(values.count(), 1) << "an unchanged refresh emits nothing";
    dial->process(nullptr, kProcessRefresh, kProcessKeyBind);
    EXPECT_EQ(values.count(), 2) << "key 1 emits anyway";

    dial->process(nullptr, kProcessReset, 0);
    // A reset goes the other way from a refresh: it writes to memory. One write is expected, with
    // the full dirty mask and the send flag set.
    ASSERT_EQ(api.writes().size(), 1);
    EXPECT_EQ(api.writes()[0].value, 600);
    EXPECT_EQ(api.writes()[0].mask, kDirtyMaskAll);
    EXPECT_TRUE(api.writes()[0].send);
    api.clearRecords();
    dial->process(nullptr, kProcessResetAlt, 0);
    EXPECT_EQ(api.value(M::kInputEQ, 3, 3), 700);

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        api.clearRecords();
        // For a copy the data pointer is really a QDataStream, passed under the type that
        // process() takes. The dial puts its record into it and changes neither its own value nor
        // memory.
        dial->process(reinterpret_cast<const quint8*>(&out), kProcessCopy, 0);
        EXPECT_TRUE(api.writes().isEmpty());
        EXPECT_EQ(dial->value(), 700);
    }
    QDataStream in(bytes);
    // The stream that wrote the bytes is gone by now, as its block has ended. The record has to
    // name the dial's own parameter 3 and channel 3 besides the value, because that is what a
    // paste has to go by.
    TParamInfoReader_zel7a record(&in);
    EXPECT_EQ(record.value, 700);
    EXPECT_EQ(record.parameter, 3);
    EXPECT_EQ(record.channel, 3);
}

// Covers an emission that cannot be made because the dial's signals are blocked. It has to be
// kept, must not post itself over and over while the block lasts, and has to come out a single
// time afterwards.
TEST_F(ControlsTest, DialEmissionWhileBlockedIsPostedOnceAndEmittedAfterUnblocking) {
    auto* dial = new CDial_zel7a(&window, "eq");
    bind(dial, QStringLiteral("FEkInputEQ/kEQ1F"));
    QSignalSpy texts(dial, &CDial_zel7a::textualValueChange);
    dial->blockSignals(true);
    api.poke(M::kInputEQ, 3, 3, 321, 0);
    dial->process(nullptr, kProcessRefresh, 0);
    // Delivered while still blocked: it waits instead of posting again.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // Five rounds of events have run with the signals blocked, and no text has got through.
    EXPECT_EQ(texts.count(), 0);
    dial->blockSignals(false);
    // The next refresh after unblocking emits, though the value is the same.
    dial->process(nullptr, kProcessRefresh, 0);
    ASSERT_TRUE(processUntil([&] { return texts.count() > 0; }));
    QCoreApplication::processEvents();
    // The pending emission and the refresh after unblocking together make one signal, not two. The
    // extra processEvents above gives a second one the chance to show up.
    EXPECT_EQ(texts.count(), 1);
    EXPECT_EQ(texts.last().at(0).toString(), QStringLiteral("321"));
}

// A window binds its dials, which tells their texts, and then shows them:
// the show tells again only what the bind's emission was not made from, and a
// dial shown again after it was hidden tells its text again.
TEST_F(ControlsTest, DialShownRightAfterItsBindTellsOnlyWhatChangedSince) {
    // The texts are listed in the order they are told. With nothing changed there are two, because
    // the first show has nothing new to tell; in the other cases the first show adds a text of its
    // own.
    const struct {
        const char* change;
        std::function<void(CDial_zel7a*)> apply;
        QStringList texts; // told at the bind, at the show, at a second show
    } cases[] = {
        {"nothing", [](CDial_zel7a*) {}, {"100", "100"}},
        {"the alternative mode", [](CDial_zel7a* d) { d->changeAltAddressMode(true); }, {"100", "ON", "ON"}},
        {"a change met with the signals blocked",
         [this](CDial_zel7a* d) {
             // The blocker lasts to the end of this lambda, so the refresh inside it cannot emit.
             // The dial holds 200 by then but has told 100, and the show has to make up for it.
             const QSignalBlocker blocked(d);
             api.poke(M::kInputEQ, 3, 3, 200, 0);
             d->process(nullptr, kProcessRefresh, 0);
         },
         {"100", "200", "200"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        // The holder and its dial are made anew for a case and go at the end of it, so no case
        // inherits a text or a visible state from the one before.
        QWidget holder;
        auto* dial = new CDial_zel7a(&holder, "eq");
        dial->resize(30, 30);
        api.poke(M::kInputEQ, 3, 3, 100, 0);
        // The spy has to be connected before the bind, whose emission is the first text expected.
        QSignalSpy texts(dial, &CDial_zel7a::textualValueChange);
        bind(dial, QStringLiteral("FEkInputEQ/kEQ1F"));
        c.apply(dial);
        holder.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
        // Hiding and showing again is what brings the last text in the list, the same one again
        // even when nothing has changed.
        dial->hide();
        dial->show();
        QStringList told;
        for (const QList<QVariant>& args : texts)
            told << args.at(0).toString();
        EXPECT_EQ(told, c.texts);
        // The tool tip is checked against the last text told, so the two cannot drift apart.
        EXPECT_EQ(dial->toolTip(), c.texts.last());
    }
}

// The input windows fix the surround sends of every strip at each bind. Only
// a send whose fixed state changes reads memory again: a level the console
// changed without a word (poked) shows whether the send read it.
TEST_F(ControlsTest, OnlyAChangedFixedStateReadsTheSendAgain) {
    const short level = NSMapParam::kInputToMix::kMix1Level;
    // The send finds its parameter by name while the test pokes it by number, so the place of
    // kMix1Level in this list has to agree with the constant above.
    api.addModule(M::kInputToMix, QStringLiteral("kInputToMix"), 64,
                  {QStringLiteral("kToMix0"), QStringLiteral("kToMix1"), QStringLiteral("kToMix2"),
                   QStringLiteral("kMix1On"), QStringLiteral("kMix1Pre"), QStringLiteral("kMix1Level")});
    api.setLimits(M::kInputToMix, level, 0, 1023);
    // Memory holds 40 at the bind and 100 when the second setFixed comes. A send that is left
    // alone therefore still shows 40, one that is freed reads again and shows 100, and a fixed one
    // shows the fixed level in both cases.
    const struct {
        bool before, after;
        int shown;
    } cases[] = {{false, false, 40},
                 {true, true, CAuxChild_zel7a::kFixedLevel},
                 {true, false, 100},
                 {false, true, CAuxChild_zel7a::kFixedLevel}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " -> " << c.after);
        QWidget holder;
        auto* aux = new CCompositeAux_zel7a(&holder, "aux");
        aux->setNumChildren(1);
        aux->setAddrMode(CCompositeAux_zel7a::eInputs);
        // The %1 in the address is filled in for the send concerned; with one child the only level
        // parameter needed is kMix1Level.
        aux->setNamedAddress(QStringLiteral("FEkInputToMix/kMix%1Level"));
        api.poke(M::kInputToMix, level, 3, 40, 0);
        api.MAPI_bindChildProxies(&holder, 3);
        aux->setFixed(c.before, 0);
        // Checks the starting point. If the first setFixed had not worked, the result after the
        // second would prove nothing.
        ASSERT_EQ(aux->send(0)->value(), c.before ? CAuxChild_zel7a::kFixedLevel : 40);
        api.poke(M::kInputToMix, level, 3, 100, 0);
        aux->setFixed(c.after, 0);
        EXPECT_EQ(aux->send(0)->value(), c.shown);
        // The fixed level is a matter of display. Fixing or freeing a send must not write it to
        // memory.
        EXPECT_TRUE(api.writes().isEmpty());
    }
}

// A wheel notch is 120 units. Two deltas of 40 add up to 80 and change nothing; the third
// completes 120 and moves the dial by one step.
TEST_F(ControlsTest, DialWheelSumsSmallDeltasAndKeysStep) {
    auto* dial = new CDial_zel7a(&window, "eq");
    bind(dial, QStringLiteral("FEkInputEQ/kEQ1F"));
    dial->resize(40, 40);
    const int start = dial->value();
    auto wheel = [&](int delta, QPointF at) {
        QWheelEvent event(at, dial->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(dial, &event);
    };
    wheel(40, QPointF(20, 20));
    wheel(40, QPointF(20, 20));
    EXPECT_EQ(dial->value(), start);
    wheel(40, QPointF(20, 20));
    EXPECT_EQ(dial->value(), start + 1);
    // The dial is 40 wide, so x 60 lies outside it, and even a full notch there is ignored.
    wheel(120, QPointF(60, 20)); // outside
    EXPECT_EQ(dial->value(), start + 1);
    QTest::keyClick(dial, Qt::Key_PageUp);
    // A page is 10 steps on top of the one from the wheel, which gives start + 11; the Left key
    // then takes one off.
    EXPECT_EQ(dial->value(), start + 11);
    QTest::keyClick(dial, Qt::Key_Left);
    EXPECT_EQ(dial->value(), start + 10);
    EXPECT_EQ(api.value(M::kInputEQ, 3, 3), start + 10);
}

// With a minimum of -10 a typed 3 means the entry three above the minimum: -10 + 3 = -7. The text
// works the other way round, so the value -10 is told as "0".
TEST_F(ControlsTest, DialTypedNumberAndTableOffset) {
    auto* dial = new CDial_zel7a(&window, "eq");
    dial->setTableId(1);
    api.setLimits(M::kInputEQ, 3, -10, 10);
    bind(dial, QStringLiteral("FEkInputEQ/kEQ1F"));
    dial->acceptNum(3);
    // A value-name table counts from the minimum.
    EXPECT_EQ(dial->value(), -7);
    QSignalSpy texts(dial, &CDial_zel7a::textualValueChange);
    dial->setValue(-10);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.last().at(0).toString(), QStringLiteral("0"));
    // Changing the mode does not by itself stand in this test for a new text; the refresh after it
    // is what makes sure the dial has told one.
    dial->changeAltAddressMode(true);
    dial->process(nullptr, kProcessRefresh, 0);
    EXPECT_EQ(texts.last().at(0).toString(), QStringLiteral("OFF"));
}

// ---- fader ----

TEST_F(ControlsTest, FaderFlip) {
    // This fader lives on the stack as a child of the window. It is destroyed before the window is
    // and takes itself out of the window's children, so it is not deleted twice.
    CFader_zel7a fader(&window, "fader");
    fader.setFlipValues(true);
    // A flipped value is minimum plus maximum minus value: 0 + 1023 - 0 = 1023, then -100 + 100 -
    // 30 = -30, and -96 + 0 + 10 = -86. Without the flip the value comes back unchanged.
    EXPECT_EQ(fader.applyFlipedTransformation(0, 0, 1023), 1023);
    EXPECT_EQ(fader.applyFlipedTransformation(30, -100, 100), -30);
    EXPECT_EQ(fader.applyFlipedTransformation(-10, -96, 0), -86);
    fader.setFlipValues(false);
    EXPECT_EQ(fader.applyFlipedTransformation(30, -100, 100), 30);
    EXPECT_EQ(fader.tableId(), 5);
}

TEST_F(ControlsTest, BoundInputFaderFollowsTheFaderLaw) {
    auto* fader = new CFader_zel7a(&window, "fader");
    // The picture holds two handles one above the other. With setnSubImages(2) the handle is 30
    // high rather than 60, and the track has 230 - 30 = 200 positions.
    fader->setThumbImage(gridImage(QSize(20, 30), 1, 2));
    fader->setnSubImages(2);
    fader->resize(20, 230);
    bind(fader, QStringLiteral("FEkInputFader/kFader"));
    const int steps = fader->available();
    ASSERT_EQ(steps, 200);
    for (int v : {0, 100, 512, 823, 1023}) {
        api.poke(M::kInputFader, 0, 3, v, 0);
        fader->process(nullptr, kProcessRefresh, 0);
        // The position is compared with the law computed for the same number of steps, over both
        // ends and the middle of the range. A different handle or fader height would change steps
        // and, with it, the expected positions.
        EXPECT_EQ(fader->handlePosition(), FaderLaw::stepFromValue(v, steps)) << v;
    }
    EXPECT_TRUE(api.writes().isEmpty());
    // A plain parameter maps linearly.
    EXPECT_NE(FaderLaw::stepFromValue(512, steps), 100);
}

// Sets two buttons against each other: the left one beside the handle does nothing at all, while
// the middle one brings the handle to the pointer and writes.
TEST_F(ControlsTest, FaderClicksBesideTheHandle) {
    auto* fader = new CFader_zel7a(&window, "fader");
    fader->setThumbImage(gridImage(QSize(20, 30), 1, 1));
    fader->resize(20, 230);
    bind(fader, QStringLiteral("FEkInputFader/kFader"));
    window.show();
    const int before = fader->handlePosition();
    QTest::mouseClick(fader, Qt::LeftButton, {}, QPoint(10, before + 100));
    EXPECT_TRUE(api.writes().isEmpty()) << "a left click beside the handle writes nothing";
    EXPECT_EQ(fader->handlePosition(), before);
    QTest::mousePress(fader, Qt::MiddleButton, {}, QPoint(10, 120));
    // The position is that of the handle's upper edge. The handle is 30 high, so a centre at 120
    // puts the edge at 105, and the value expected below is the one for 105.
    EXPECT_EQ(fader->handlePosition(), 120 - 15) << "the handle's centre jumps to the pointer";
    QTest::mouseRelease(fader, Qt::MiddleButton, {}, QPoint(10, 120));
    EXPECT_EQ(fader->value(), fader->valueFromPosition(105));
    ASSERT_FALSE(api.writes().isEmpty());
    EXPECT_TRUE(api.writes().last().send);
}

// The slider as a window without a memory API makes it: unbound, values
// mapped straight along the track.
class PlainSlider : public CSlider_zel7a {
public:
    using CSlider_zel7a::CSlider_zel7a;
    // Values go to the track as they are. The two unused arguments are the range a flipping slider
    // would mirror the value in.
    int applyFlipedTransformation(int v, int, int) const override { return v; }
    int tableId() const override { return 0; }
};

// A style whose arrow keys work in either orientation and whose handles are
// longer than the platform's.
class SloppyStyle : public QProxyStyle {
public:
    // The style is built on Fusion by name, so what it does not answer itself is the same whatever
    // the platform's own style is.
    SloppyStyle() : QProxyStyle(QStringLiteral("Fusion")) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* answer) const override {
        if (hint == SH_Slider_SloppyKeyEvents)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, answer);
    }
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        // The length is fixed at 40 so that the test can work out the track: a slider 200 long is
        // left with 160 positions.
        if (metric == PM_SliderLength)
            return 40;
        if (metric == PM_SliderTickmarkOffset)
            return 9;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

TEST_F(ControlsTest, PlainSliderDrawsItsTickMarksOnTheSidesAsked) {
    // The arguments are minimum, maximum, page step and starting value. The page step of 10
    // matters again at the end, where the marks follow it.
    auto* slider = new PlainSlider(0, 100, 10, 0, Qt::Horizontal, &window, "plain");
    slider->resize(220, 30);
    QPalette colours = slider->palette();
    // The marks are drawn in the text colour. Red on black lets a single pixel tell whether there
    // is a mark.
    colours.setColor(QPalette::WindowText, Qt::red);
    colours.setColor(QPalette::Window, Qt::black);
    slider->setPalette(colours);
    slider->setAutoFillBackground(true);
    slider->setTickInterval(25);
    // The position of a value is that of the handle's near edge. A mark stands under the handle's
    // centre, so half the handle's length is added to find it.
    const int half = slider->getSlideLength() / 2;
    // The slider is painted anew at each call, so a setting changed just before is seen. Row 0 is
    // the top and row 29 the bottom of its 30 pixels.
    const auto redAt = [&](int x, int y) {
        return slider->grab().toImage().pixelColor(x, y) == QColor(Qt::red);
    };
    EXPECT_FALSE(redAt(slider->positionFromValue(50) + half, 0)) << "no marks by default";

    struct Case {
        CSlider_zel7a::TickSetting ticks;
        bool top, bottom;
    };
    // The three settings are run on the same slider, which also shows that marks on one side
    // disappear when the other side is chosen.
    for (const Case c : {Case{CSlider_zel7a::Above, true, false}, Case{CSlider_zel7a::Below, false, true},
                         Case{CSlider_zel7a::Both, true, true}}) {
        slider->setTickmarks(c.ticks);
        for (int v : {25, 50, 75, 100}) {
            const int x = slider->positionFromValue(v) + half;
            EXPECT_EQ(redAt(x, 0), c.top) << c.ticks << " value " << v;
            EXPECT_EQ(redAt(x, 29), c.bottom) << c.ticks << " value " << v;
        }
        EXPECT_FALSE(redAt(slider->positionFromValue(37) + half, 0)) << "nothing between marks";
    }
    // Without an interval the marks follow the page step where line steps lie too close.
    slider->setTickInterval(0);
    slider->setTickmarks(CSlider_zel7a::Above);
    // The page step of 10 puts a mark at 30 and none at 35.
    EXPECT_TRUE(redAt(slider->positionFromValue(30) + half, 0));
    EXPECT_FALSE(redAt(slider->positionFromValue(35) + half, 0));
    // A range wider than the slider's pixels still paints (one mark per two pixels at most).
    slider->setRange(0, 1000000000);
    slider->setLineStep(1);
    // A mark for each line step would mean a thousand million of them here. Getting a picture back
    // at all shows that the number drawn depends on the pixels, not on the range.
    EXPECT_FALSE(slider->grab().isNull());
}

TEST_F(ControlsTest, PlainSliderFollowsItsStyleAndArrowKeys) {
    auto* slider = new PlainSlider(0, 100, 10, 50, Qt::Vertical, &window, "plain");
    slider->resize(20, 200);
    window.show();
    // Key events act on the slider that has the focus, as they would for a user.
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(slider->value(), 50) << "Left and Right leave a vertical slider alone";
    QTest::keyClick(slider, Qt::Key_Up);
    EXPECT_EQ(slider->value(), 51);

    const int positionsBefore = slider->available();
    SloppyStyle style;
    slider->setStyle(&style);
    // The new style takes effect at once: 200 pixels less a handle of 40 leave 160 positions. The
    // handle has to be placed again, since its old position was worked out for the old length.
    EXPECT_EQ(slider->available(), 200 - 40);
    EXPECT_NE(slider->available(), positionsBefore);
    EXPECT_EQ(slider->handlePosition(), slider->positionFromValue(51)) << "the handle placed anew";
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(slider->value(), 52) << "a sloppy style takes both pairs of arrows";
    QTest::keyClick(slider, Qt::Key_Left);
    EXPECT_EQ(slider->value(), 51);
    // A widget does not own the style set on it. The style is a local that ends with this test,
    // while the slider lives on until the fixture's window goes, so it must be given back first.
    slider->setStyle(nullptr);
}

TEST_F(ControlsTest, UnboundSliderPagesTowardsThePointerUntilRelease) {
    // The repeat times are shortened on top of the fixture's policy. TearDown puts the defaults
    // back, so nothing has to be undone here.
    TimingPolicy fast = NSControls::timing();
    fast.sliderRepeatFirstMs = 30;
    fast.sliderRepeatMs = 10;
    NSControls::setTiming(fast);
    auto* slider = new PlainSlider(0, 1000, 10, 0, Qt::Vertical, &window, "plain");
    slider->resize(20, 400);
    window.show();
    QSignalSpy changes(slider, &CSlider_zel7a::valueChanged);
    // Value 0 sits at the top: a press below the handle pages up.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(10, 300));
    EXPECT_EQ(slider->value(), 10) << "one page at the press";
    // The state names the direction in which the value goes. It is kPagingUp although the pointer
    // is below the handle, because values grow downwards on this track.
    EXPECT_EQ(slider->state(), CSlider_zel7a::kPagingUp);
    // From 10 it takes three repeats to reach 40, so at least four changes have been signalled
    // when the count is checked at the end.
    ASSERT_TRUE(processUntil([&] { return slider->value() >= 40; })) << "then repeated while held";
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(10, 300));
    const int released = slider->value();
    // The wait is several times the repeat time of 10 ms, long enough for a timer left running to
    // change the value.
    QTest::qWait(60);
    EXPECT_EQ(slider->value(), released) << "release stops the repeat";
    EXPECT_EQ(slider->state(), CSlider_zel7a::kIdle);
    EXPECT_GE(changes.count(), 4);
}

// A notch of 120 moves the fader by 10, down from 500 to 490 as it is and up to 510 when flipped.
// A delta of 6 is worth half a unit, which is less than the smallest change.
TEST_F(ControlsTest, FaderWheelWithAndWithoutFlip) {
    for (bool flip : {false, true}) {
        CFader_zel7a fader(&window, "fader");
        fader.resize(20, 200);
        fader.setFlipValues(flip);
        fader.setValue(500);
        QWheelEvent event(QPointF(10, 100), QPointF(10, 100), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&fader, &event);
        EXPECT_EQ(fader.value(), flip ? 510 : 490);
        QWheelEvent small(QPointF(10, 100), QPointF(10, 100), QPoint(), QPoint(0, 6), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&fader, &small);
        EXPECT_EQ(fader.value(), flip ? 510 : 490) << "a fraction of a step changes nothing";
    }
}

// ---- buttons ----

TEST_F(ControlsTest, OnOffButtonWithClipValue) {
    auto* button = new COnOffButton_zel7a(&window, "on");
    button->setBoolClipValue(3);
    button->resize(30, 20);
    bind(button, QStringLiteral("FEkInputEQ/kEQType"));
    window.show();
    button->process(nullptr, kProcessRefresh, kProcessKeyBind);
    EXPECT_FALSE(button->isChecked());
    api.poke(M::kInputEQ, 1, 3, 2, 0);
    button->process(nullptr, kProcessRefresh, 0);
    EXPECT_TRUE(button->isChecked()) << "on at value 2";
    EXPECT_TRUE(api.writes().isEmpty());

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(api.writes().isEmpty()) << "a click while on writes nothing";
    EXPECT_TRUE(button->isChecked());

    // Memory is the only way to get this button off at this point, and the refresh makes it look
    // there.
    api.poke(M::kInputEQ, 1, 3, 0, 0);
    button->process(nullptr, kProcessRefresh, 0);
    EXPECT_FALSE(button->isChecked());
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(api.writes().size(), 1);
    EXPECT_EQ(api.writes()[0].value, 2);
    EXPECT_TRUE(button->isChecked());

    api.clearRecords();
    // With an off state the click that did nothing before now switches the button off and writes
    // 0.
    button->setHasOffState(true);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(api.writes().size(), 1);
    EXPECT_EQ(api.writes()[0].value, 0);
    EXPECT_FALSE(button->isChecked());
}

// With inverted logic the button is checked while memory holds 0. Both directions are tested: a 1
// read makes it unchecked, and checking it writes 0.
TEST_F(ControlsTest, OnOffButtonInvertedBooleanAndOps) {
    auto* button = new COnOffButton_zel7a(&window, "eqon");
    button->setInvertedLogic(true);
    bind(button, QStringLiteral("FEkInputEQ/kEQOn"));
    api.poke(M::kInputEQ, 2, 3, 1, 0);
    button->process(nullptr, kProcessRefresh, 0);
    EXPECT_FALSE(button->isChecked());
    button->setChecked(true);
    EXPECT_EQ(api.value(M::kInputEQ, 2, 3), 0);
    button->setChecked(false);
    EXPECT_EQ(api.value(M::kInputEQ, 2, 3), 1);
    api.clearRecords();
    // The alternative reset leaves this button alone, unlike the dial, which writes a value for
    // it.
    button->process(nullptr, kProcessResetAlt, 0);
    EXPECT_TRUE(api.writes().isEmpty());
    // The number given here is the one for memory, so under the inverted logic 0 turns the button
    // on.
    button->setNonBoolValue(0);
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(api.value(M::kInputEQ, 2, 3), 0);
}

// Gives the same answer whenever it is asked and counts the questions. The counter belongs to the
// test, so it has to outlive the button that holds this object.
class Answer : public COnOffButton_zel7a::COnOffConfirm {
public:
    explicit Answer(bool yes, int* asked) : m_yes(yes), m_asked(asked) {}
    bool confirm(COnOffButton_zel7a*) override {
        ++*m_asked;
        return m_yes;
    }

private:
    bool m_yes;
    int* m_asked;
};

TEST_F(ControlsTest, OnOffButtonConfirmationAndPushTrigger) {
    auto* button = new COnOffButton_zel7a(&window, "solo");
    button->resize(30, 20);
    bind(button, QStringLiteral("FEkInputEQ/kEQOn"));
    window.show();
    int asked = 0;
    // The object is handed to the button and not deleted here; a later call replaces it, and
    // nullptr takes the question away altogether.
    button->setOnOffConfirm(new Answer(false, &asked));
    // The question comes before anything changes: after a no, neither the button nor memory shows
    // a trace of the click.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(button->isChecked());
    EXPECT_TRUE(api.writes().isEmpty()) << "a refused confirmation changes nothing";
    button->setOnOffConfirm(new Answer(true, &asked));
    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_TRUE(button->isChecked()) << "confirmed, the switch happens at the press";
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_EQ(api.value(M::kInputEQ, 2, 3), 1);
    button->setOnOffConfirm(nullptr);
    // With no question set, the push trigger moves the switching off from the release to the
    // press. The release that follows must not switch the button back.
    button->setOffStateTrigger(COnOffButton_zel7a::buttonPush);
    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_FALSE(button->isChecked()) << "a push trigger switches at the press";
    EXPECT_EQ(api.value(M::kInputEQ, 2, 3), 0);
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_FALSE(button->isChecked());
}

// Buttons with the same name in one window share one set of images and settings, so two named
// "mute" and one named "solo" make two cache entries.
TEST_F(ControlsTest, LikeButtonsShareImagesAndOutliveTheirCache) {
    auto window = std::make_unique<CacheWindow>();
    auto* first = new COnOffButton_zel7a(window.get(), "mute");
    auto* second = new COnOffButton_zel7a(window.get(), "mute");
    auto* other = new COnOffButton_zel7a(window.get(), "solo");
    for (COnOffButton_zel7a* b : {first, second, other}) {
        b->setnSubImages(3);
        b->setCombinedImage(gridImage(QSize(30, 20), 1, 3));
    }
    first->setBoolClipValue(5);
    window->show();
    EXPECT_EQ(first->privateData(), second->privateData());
    EXPECT_NE(first->privateData(), other->privateData());
    // The clip value was set on the first button alone. Reading it from the second shows that
    // settings are shared as well as images.
    EXPECT_EQ(second->boolClipValue(), 5);
    // The size comes from the picture: three rows in one column, with one cell of 30 by 20 shown
    // at a time.
    EXPECT_EQ(first->size(), QSize(30, 20));
    EXPECT_EQ(window->cachedCount(), 2);
    // The window's cache goes before its child buttons (its base is
    // destroyed first): the buttons still hold their shared data.
    window.reset();
}

// The same name in two windows makes two separate sets, because the cache belongs to the window.
// In the first window a number set on one lamp is read from the other.
TEST_F(ControlsTest, LikeLampsShareTheirSettingsInOneWindowOnly) {
    auto window = std::make_unique<CacheWindow>();
    auto other = std::make_unique<CacheWindow>();
    auto* first = new CStateDisplayMulti_zel7a(window.get(), "dca");
    auto* second = new CStateDisplayMulti_zel7a(window.get(), "dca");
    auto* elsewhere = new CStateDisplayMulti_zel7a(other.get(), "dca");
    first->setTtlNumber(13);
    window->show();
    other->show();
    EXPECT_EQ(first->privateData(), second->privateData());
    EXPECT_EQ(second->getTtlNumber(), 13);
    EXPECT_NE(elsewhere->privateData(), first->privateData());
    EXPECT_EQ(TCacheServer::getCachedData(window.get(), QStringLiteral("dca"), nullptr), nullptr);
    // Children outlive the cache of their window.
    window.reset();
    other.reset();
}

// A frame of its own class that serves a cache, beside plain frames that do not.
class ServingFrame : public QFrame, public TCacheServer {
public:
    // The title differs from that of the outer window, so the caption handed back tells which of
    // the two was found.
    explicit ServingFrame(QWidget* parent) : QFrame(parent) { setWindowTitle(QStringLiteral("Frame")); }
};

// The nearest server up the chain, whatever was asked before: the same
// classes of widget serve or not wherever they stand, and a class derived
// from a plain one serves when it is a server.
TEST_F(ControlsTest, TheCacheServerIsTheNearestServingWidgetUpTheChain) {
    // This local window hides the fixture's member of the same name. The tree below hangs from it:
    // outer, serving, inner and leaf in one line, and beside with its own leaf in another.
    CacheWindow window;
    auto* outer = new QFrame(&window);
    auto* serving = new ServingFrame(outer);
    auto* inner = new QFrame(serving);
    auto* leaf = new QWidget(inner);
    auto* beside = new QFrame(&window);
    auto* besideLeaf = new QWidget(beside);
    // A tree with no server in it. The search has to come to its end at the top and give null.
    QWidget loose;
    auto* looseFrame = new QFrame(&loose);
    auto* looseLeaf = new QWidget(looseFrame);
    const struct {
        QWidget* start;
        TCacheServer* server;
        QString caption;
    } cases[] = {
        {leaf, serving, QStringLiteral("Frame")},          {inner, serving, QStringLiteral("Frame")},
        {serving, serving, QStringLiteral("Frame")},       {outer, &window, QStringLiteral("Strip")},
        {besideLeaf, &window, QStringLiteral("Strip")},    {&window, &window, QStringLiteral("Strip")},
        {looseLeaf, nullptr, QStringLiteral("untouched")}, {&loose, nullptr, QStringLiteral("untouched")},
        {nullptr, nullptr, QStringLiteral("untouched")},
    };
    // Twice over: the second round asks about classes seen in the first.
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            // The caption starts with a known word, so the cases without a server can show that
            // the search leaves it as it is.
            QString caption = QStringLiteral("untouched");
            EXPECT_EQ(TCacheServer::findCacheServer(c.start, &caption), c.server)
                << round << " " << (c.start ? c.start->metaObject()->className() : "null");
            EXPECT_EQ(caption, c.caption);
            // The caption is optional: a null pointer for it must give the same server.
            EXPECT_EQ(TCacheServer::findCacheServer(c.start, nullptr), c.server);
        }
    }
}

// In the test image row r is grey 16 * r + 20, so the grey at the centre names the row shown: 36
// for row 1, 20 for row 0, 68 for row 3. A disabled button without an image of its own shows its
// state's row at half the brightness, 10.
TEST_F(ControlsTest, ButtonFramesDifferByState) {
    auto* button = new COnOffButton_zel7a(&window, "on");
    button->setnSubImages(4);
    button->setCombinedImage(gridImage(QSize(30, 20), 1, 4));
    bind(button, QStringLiteral("FEkInputEQ/kEQOn"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    button->process(nullptr, kProcessRefresh, kProcessKeyBind);
    EXPECT_EQ(centreGrey(button), 16 + 20) << "off: row 1";
    api.poke(M::kInputEQ, 2, 3, 1, 0);
    button->process(nullptr, kProcessRefresh, kProcessKeyBind);
    EXPECT_EQ(centreGrey(button), 20) << "on: row 0";
    button->setEnabled(false);
    EXPECT_EQ(centreGrey(button), 20 / 2) << "disabled: the state's image greyed, darker";
    button->setHasDisableImage(true);
    // The new setting does not count as drawn until the background is made again, so the check
    // after it needs this call.
    button->renewBackground();
    EXPECT_EQ(centreGrey(button), 3 * 16 + 20) << "disabled with its own image: row 3";
}

// Nothing connects the three buttons but their address: each is on when the value there equals its
// own on value. Memory is what keeps them to one choice.
TEST_F(ControlsTest, RadioButtonsFormAChoice) {
    CRadioButton_zel7a* buttons[3];
    for (int i = 0; i < 3; ++i) {
        buttons[i] = new CRadioButton_zel7a(&window, "type");
        buttons[i]->setOnValue(i);
        buttons[i]->setGeometry(i * 30, 0, 30, 20);
        bind(buttons[i], QStringLiteral("FEkInputEQ/kEQType"));
    }
    window.show();
    api.poke(M::kInputEQ, 1, 3, 1, 0);
    for (auto* b : buttons)
        b->process(nullptr, kProcessRefresh, 0);
    EXPECT_FALSE(buttons[0]->isChecked());
    EXPECT_TRUE(buttons[1]->isChecked());
    EXPECT_FALSE(buttons[2]->isChecked());
    api.clearRecords();
    // The button writes its own on value, 2, with a single write; the others need none to go off.
    QTest::mouseClick(buttons[2], Qt::LeftButton);
    ASSERT_EQ(api.writes().size(), 1);
    EXPECT_EQ(api.writes()[0].value, 2);
    // Clicking the button that is on leaves it on and writes nothing.
    api.clearRecords();
    QTest::mouseClick(buttons[2], Qt::LeftButton);
    EXPECT_TRUE(buttons[2]->isChecked());
    EXPECT_TRUE(api.writes().isEmpty());
}

// The write and the picture part ways here. The value is written at the release, while the button
// goes on showing its tracking image until the click delay is over.
TEST_F(ControlsTest, RadioButtonShowsItsTrackingImageForTheClickDelay) {
    auto* button = new CRadioButton_zel7a(&window, "type");
    const auto solid = [](QColor c) {
        QPixmap p(20, 20);
        p.fill(c);
        return p;
    };
    button->setOffState(solid(Qt::black));
    button->setTrackingState(solid(Qt::yellow));
    button->setOnState(solid(Qt::green));
    button->setOnValue(1);
    // This is longer than the fixture's 10 ms so that the checks between the release and the end
    // of the delay have time to run.
    button->setClickDelay(40);
    bind(button, QStringLiteral("FEkInputEQ/kEQType"));
    window.show();
    // One pixel is enough because each picture is a single colour. It is read anew at each call.
    const auto shown = [&] { return button->currentImage().toImage().pixelColor(5, 5); };
    EXPECT_EQ(shown(), QColor(Qt::black));
    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_EQ(shown(), QColor(Qt::yellow)) << "pressed: tracking";
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_EQ(shown(), QColor(Qt::yellow)) << "released: tracking until the delay has passed";
    EXPECT_TRUE(button->clickPending());
    ASSERT_EQ(api.writes().size(), 1);
    // A second click inside the delay is not taken.
    QTest::mouseClick(button, Qt::LeftButton);
    // A click that comes while the first is pending is dropped, not queued, so the count stays at
    // one.
    EXPECT_EQ(api.writes().size(), 1);
    ASSERT_TRUE(processUntil([&] { return !button->clickPending(); }));
    EXPECT_EQ(shown(), QColor(Qt::green));
}

// ---- labels ----

TEST_F(ControlsTest, LabelAlternativeDisplayFollowsAFaderDrag) {
    auto* fader = new CFader_zel7a(&window, "fader");
    fader->setThumbImage(gridImage(QSize(20, 30), 1, 1));
    fader->setGeometry(0, 0, 20, 230);
    auto* label = new CLabelDisplay_zel7a(&window, "value");
    label->setGeometry(30, 0, 60, 20);
    // The fader sends its value as text to the label, and the begin and end signals bracket the
    // time in which that text may cover the label's own.
    QObject::connect(fader, &CFader_zel7a::textualValueChange, label, &CLabelDisplay_zel7a::setText);
    QObject::connect(fader, &CSlider_zel7a::alternativeDisplayBegin, label,
                     &CLabelDisplay_zel7a::altDisplayBegin);
    QObject::connect(fader, &CSlider_zel7a::alternativeDisplayEnd, label,
                     &CLabelDisplay_zel7a::altDisplayEnd);
    bind(fader, QStringLiteral("FEkInputFader/kFader"));
    // The name is set after the bind, so a text the fader tells while it is bound cannot be left
    // standing in its place.
    label->setText(QStringLiteral("CH 4"));
    window.show();
    // The handle is 30 high, so 15 below its upper edge is its centre. The press has to hit the
    // handle, since a left click beside it does nothing.
    const int handle = fader->handlePosition() + 15;
    QTest::mousePress(fader, Qt::LeftButton, {}, QPoint(10, handle));
    QTest::mouseMove(fader, QPoint(10, handle + 50));
    EXPECT_NE(label->text(), QStringLiteral("CH 4"));
    EXPECT_EQ(label->text(), QString::number(fader->value()));
    QTest::mouseRelease(fader, Qt::LeftButton, {}, QPoint(10, handle + 50));
    // The value stays for the display time of 40 ms after the release, and then the name has to
    // come back without anyone setting it again.
    EXPECT_NE(label->text(), QStringLiteral("CH 4"));
    ASSERT_TRUE(processUntil([&] { return label->text() == QStringLiteral("CH 4"); }));
    // The begins and ends have to balance. A count left above zero would mean that the label still
    // thinks it is covered.
    EXPECT_EQ(label->altDisplayCount(), 0);
}

TEST_F(ControlsTest, LabelTextsDrawingAndEditing) {
    auto* label = new CLabelDisplay_zel7a(&window, "gain");
    label->resize(60, 20);
    // The unit is cut from the end of the text while the sign and the decimals stay.
    label->setTextNoUnit(QStringLiteral("-12.0dB"));
    EXPECT_EQ(label->text(), QStringLiteral("-12.0"));
    label->setcombinedImage(gridImage(QSize(60, 20), 1, 3));
    label->setnSubImages(3);
    window.show();
    label->setEnabled(false);
    // Of the three rows the disabled label shows the last, row 2, whose grey is 2 * 16 + 20 = 52.
    EXPECT_EQ(qGray(label->background().toImage().pixel(2, 2)), 2 * 16 + 20) << "disabled: the last row";

    label->setEnabled(true);
    label->setEditable(true);
    QSignalSpy numbers(label, &CLabelDisplay_zel7a::valueChanged);
    QTest::mouseDClick(label, Qt::LeftButton);
    // The editor is used in the lines below, so the test stops here if the double click did not
    // make one.
    ASSERT_NE(label->numberEditor(), nullptr);
    EXPECT_EQ(label->numberEditor()->text(), QStringLiteral("-12.0"));
    label->numberEditor()->setText(QStringLiteral("-6.5"));
    // Return is what hands the number over, as a single signal with the value as a double; typing
    // alone sends nothing that is expected here.
    QTest::keyClick(label->numberEditor(), Qt::Key_Return);
    ASSERT_EQ(numbers.count(), 1);
    EXPECT_DOUBLE_EQ(numbers[0][0].toDouble(), -6.5);
}

// Labels that look alike share the picture of their first look (a window
// draws its labels once for them all, and again when it opens again); what
// sets a label's look apart keeps it from a look drawn for another, and a
// label whose text changes later draws into a picture of its own.
TEST_F(ControlsTest, LabelsThatLookAlikeShareOnlyTheirFirstLook) {
    const auto base = [this] {
        auto* label = new CLabelDisplay_zel7a(&window, "shared");
        label->setGeometry(0, 0, 60, 20);
        label->setText(QStringLiteral("CH 1"));
        // As painting finds it.
        label->ensurePolished();
        return label;
    };
    const auto disabled = [](CLabelDisplay_zel7a* l) { l->setEnabled(false); };
    const auto leftAligned = [](CLabelDisplay_zel7a* l) {
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    };
    const QPixmap picture = gridImage(QSize(60, 20), 1, 3);
    const auto cutInto = [picture, disabled](int rows) {
        // The returned lambda is run after cutInto has returned, so it holds copies of the picture
        // and the row count rather than references.
        return [picture, disabled, rows](CLabelDisplay_zel7a* l) {
            l->setcombinedImage(picture);
            l->setnSubImages(rows);
            disabled(l);
        };
    };
    window.show();
    // Each case after the one it differs from in one setting only.
    expectLooksSharedOnlyWhenAlike<CLabelDisplay_zel7a>(
        base,
        {
            {"text", [](CLabelDisplay_zel7a* l) { l->setText(QStringLiteral("CH 2")); }},
            {"size", [](CLabelDisplay_zel7a* l) { l->resize(70, 20); }},
            {"font", [](CLabelDisplay_zel7a* l) { l->setFont(QFont(l->font().family(), 14)); }},
            {"text colour", paletteColour<CLabelDisplay_zel7a>(QPalette::WindowText, QColor(255, 150, 0))},
            {"background", paletteColour<CLabelDisplay_zel7a>(QPalette::Window, QColor(30, 20, 49))},
            {"alignment", leftAligned},
            {"margin",
             [leftAligned](CLabelDisplay_zel7a* l) {
                 // Aligned to the left first, because the case before it is the left-aligned
                 // label: the margin is then the one thing that differs.
                 leftAligned(l);
                 l->setMargin(4);
             }},
            {"disabled", disabled},
            {"grey while disabled",
             [disabled](CLabelDisplay_zel7a* l) {
                 disabled(l);
                 l->setGreyOnDisable(true);
             }},
            {"picture", cutInto(3)},
            {"picture cut otherwise", cutInto(2)},
        },
        [](CLabelDisplay_zel7a* l) { return l->background(); },
        [](CLabelDisplay_zel7a* l) { l->setText(QStringLiteral("CH 3")); });
}

// A value label drawn again with its text in its box (a colour, its state)
// takes the size of its font found before; another text, box or font is
// fitted anew, and a label like it finds what was found for it.
TEST_F(ControlsTest, LabelsKeepTheFontFoundForATextAndBoxUntilEitherChanges) {
    QFont font = window.font();
    // The text "-138.00dB" does not fit a box of 40 by 14 at 11 pixels, so the fitting has real
    // work to do; the last check shows that it ends below 11.
    font.setPixelSize(11);
    const auto makeLabel = [&] {
        auto* label = new CLabelDisplay_zel7a(&window, "value");
        label->setGeometry(0, 0, 40, 14);
        label->setFont(font);
        label->setGreyOnDisable(true);
        label->setText(QStringLiteral("-138.00dB"));
        return label;
    };
    CLabelDisplay_zel7a* label = makeLabel();
    // The steps run in order on the same label, so the expected counts depend on what came before.
    // Going back to the first text costs no search, because what was found for it is kept
    // alongside the newer result.
    const struct {
        const char* what;
        std::function<void()> change;
        int searches;
    } kSteps[] = {
        {"drawn the first time", [] {}, 1},
        {"drawn again", [&] { label->updateErasePixmap(nullptr); }, 0},
        {"disabled", [&] { label->setEnabled(false); }, 0},
        {"enabled", [&] { label->setEnabled(true); }, 0},
        {"another text", [&] { label->setText(QStringLiteral("-12.50dB")); }, 1},
        {"the first text again", [&] { label->setText(QStringLiteral("-138.00dB")); }, 0},
        {"another box", [&] { label->resize(60, 14); }, 1},
        {"another font", [&] { label->setFont(QFont(font.family(), 14)); }, 1},
        {"a label like the first in another colour",
         [&] {
             // The steps reach label by reference, so this makes the new label the one that is
             // painted and measured. It has the text, box and font of the first, and the colour
             // plays no part in the fitting.
             label = makeLabel();
             QPalette colours = label->palette();
             colours.setColor(QPalette::WindowText, QColor(255, 150, 0));
             label->setPalette(colours);
         },
         0},
    };
    for (const auto& step : kSteps) {
        SCOPED_TRACE(step.what);
        // The counter runs on for the whole process and cannot be taken from zero, so the
        // difference over one step is what is compared.
        const quint64 before = NSControls::fittedFontSearches();
        step.change();
        // The font is looked for when the label is painted, so the change alone would show no
        // search.
        label->grab(); // painted as the screen gets it
        EXPECT_EQ(NSControls::fittedFontSearches() - before, quint64(step.searches));
    }
    // What was kept is what a search finds: the long value drawn smaller.
    EXPECT_LT(QFontInfo(NSControls::fittedFont(font, QStringLiteral("-138.00dB"), QRectF(0, 0, 40, 14),
                                               label->alignment()))
                  .pixelSize(),
              11);
}

// A window holds hundreds of focusable labels: they take the focus, but none
// builds Qt's text control, neither for a text, nor polished, nor focused.
TEST_F(ControlsTest, FocusableLabelTakesFocusWithoutATextControl) {
    auto* label = new CLabelDisplay_zel7a(&window, "name");
    label->resize(60, 20);
    label->setText(QStringLiteral("CH 1"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The label has a click focus policy, so the click is what gives it the focus, and the text is
    // changed after that to cover a focused label too.
    QTest::mouseClick(label, Qt::LeftButton);
    label->setText(QStringLiteral("CH 2"));
    EXPECT_EQ(label->focusPolicy(), Qt::ClickFocus);
    EXPECT_TRUE(label->hasFocus());
    EXPECT_EQ(label->text(), QStringLiteral("CH 2"));
    // The class is a private one of Qt, so it cannot be named as a type; the test goes through all
    // children and compares class names.
    const QList<QObject*> children = label->findChildren<QObject*>();
    EXPECT_TRUE(std::none_of(children.begin(), children.end(), [](const QObject* child) {
        return qstrcmp(child->metaObject()->className(), "QWidgetTextControl") == 0;
    }));
    // The text is drawn, into the label's background.
    const QImage drawn = label->background().toImage();
    // Any pixel that differs from the corner counts as text, and both loops stop at the first one.
    bool textPixels = false;
    for (int x = 0; x < drawn.width() && !textPixels; ++x)
        for (int y = 0; y < drawn.height() && !textPixels; ++y)
            textPixels = drawn.pixel(x, y) != drawn.pixel(0, 0);
    EXPECT_TRUE(textPixels);
}

// A format is handed to a printf-style call with one double, so it must read exactly that. "%s"
// would take it for a pointer, "%f%f" would read a second argument, and "%n" would write through
// one. These and a null format fall back to "%.1f".
TEST(NumberEditor, RefusesFormatsThatReadOtherArguments) {
    using NS_Utilities::CNumEdit_zel7a;
    EXPECT_EQ(CNumEdit_zel7a::safeFormat("%.2f kHz"), QStringLiteral("%.2f kHz"));
    EXPECT_EQ(CNumEdit_zel7a::safeFormat("%s"), QStringLiteral("%.1f"));
    EXPECT_EQ(CNumEdit_zel7a::safeFormat("%f%f"), QStringLiteral("%.1f"));
    EXPECT_EQ(CNumEdit_zel7a::safeFormat("%n"), QStringLiteral("%.1f"));
    EXPECT_EQ(CNumEdit_zel7a::safeFormat(nullptr), QStringLiteral("%.1f"));
    double number = 0;
    // The number is taken from the front of the text, and the unit after it is passed over.
    EXPECT_TRUE(CNumEdit_zel7a::numberIn(QStringLiteral("-12.5dB"), &number));
    EXPECT_DOUBLE_EQ(number, -12.5);
}

// The hot spot covers x 10 to 49 and y 5 to 24. A click at x 10 is on its edge and does not count,
// while x 20 is inside.
TEST_F(ControlsTest, HotspotLabelClicks) {
    auto* label = new CHotspotLabel_zel7a(&window, "name");
    label->resize(80, 30);
    label->setHotSpot(QRect(10, 5, 40, 20));
    window.show();
    QSignalSpy clicked(label, &CHotspotLabel_zel7a::hotspotClicked);
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicked.count(), 0) << "the edge does not count";
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(clicked.count(), 1);
    QTest::mouseClick(label, Qt::RightButton, {}, QPoint(20, 10));
    EXPECT_EQ(clicked.count(), 1);
    // Without this the right button is ignored, as the click before has shown.
    label->setHotButtons(Qt::LeftButton | Qt::RightButton);
    QTest::mouseClick(label, Qt::RightButton, {}, QPoint(20, 10));
    EXPECT_EQ(clicked.count(), 2);
    label->setFocus();
    QTest::keyClick(label, Qt::Key_Space);
    // The space bar counts as a click when the label has the focus, with no position to compare
    // with the hot spot.
    EXPECT_EQ(clicked.count(), 3);
}

// Host services that open one window for any editor asked for.
class OpeningServices : public HostServicesStub {
public:
    // The window is the caller's and is merely handed out again; this class neither makes nor
    // deletes one.
    QWidget* window = nullptr;
    QList<int> indices;
    long OpenEditor(const CFUUIDBytes*, int index, QWidget** out, int, int) override {
        // The indices are kept in the order of the calls, so the test can tell both which opener
        // acted and that the other did not.
        indices.append(index);
        *out = window;
        return kMAPI_OK;
    }
};

TEST_F(ControlsTest, EditorOpenersOpenWindowsByModifierState) {
    OpeningServices services;
    QWidget opened;
    services.window = &opened;
    api.MAPI_associate(nullptr, nullptr, 0, &services);
    auto* fader = new CFader_zel7a(&window, "fader");
    bind(fader, QStringLiteral("FEkInputFader/kFader"));
    auto* label = new CHotspotLabel_zel7a(&window, "name");
    label->resize(80, 30);
    // This is one pixel wider and higher than the label. The edge that does not count then lies
    // outside it on the right and at the bottom.
    label->setHotSpot(QRect(0, 0, 81, 31));
    const X_GUID_zel7a guid(0x26A83D06, 0x6359, 0x1, 1, 2, 3, 4, 5, 6, 7, 8);
    // Two openers watch the same label and differ in the modifier they ask for. A plain double
    // click must reach just the first and one with Ctrl just the second.
    new EditorOpener_zel7a(label, fader, guid, 1, 0, 0);
    new EditorOpener_zel7a(label, fader, guid, 2, NS_Utilities::ControlButton, 0);
    window.show();
    QTest::mouseDClick(label, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(services.indices, QList<int>{1});
    // The channel comes from the fader given to the opener, which is bound at 3.
    EXPECT_EQ(opened.property("channel").toInt(), 3);
    QTest::mouseDClick(label, Qt::LeftButton, Qt::ControlModifier, QPoint(20, 10));
    EXPECT_EQ(services.indices, (QList<int>{1, 2}));
    // The services are a local that ends before the fixture's memory API does, so the memory API
    // has to let go of them here.
    api.MAPI_associate(nullptr, nullptr, 0, nullptr);
}

// ---- lamps, select, phantom power, frame ----

TEST_F(ControlsTest, MultiStateLampBands) {
    // Lamps of one group lie 9 pixels apart, and a group starts where the second list says. Lamp 7
    // is at 7 * 9 = 63, lamp 8 opens a group at 80, lamp 15 is at 80 + 7 * 9 = 143, and lamps 16
    // and 17 are at 161 and 170.
    auto* lamps = new CStateDisplayMulti_zel7a(&window, "dca");
    QPixmap off(20, 180), on(20, 180);
    off.fill(Qt::black);
    on.fill(Qt::green);
    lamps->setImgOffList(off);
    lamps->setImgOnList(on);
    lamps->setImageHeight(9);
    lamps->setTtlNumber(18);
    lamps->setItemGroups(QStringLiteral("8;16"));
    lamps->setItemStarts(QStringLiteral("80;161"));
    EXPECT_EQ(lamps->lampTop(7), 63);
    EXPECT_EQ(lamps->lampTop(8), 80);
    EXPECT_EQ(lamps->lampTop(15), 143);
    EXPECT_EQ(lamps->lampTop(16), 161);
    EXPECT_EQ(lamps->lampTop(17), 170);
    // One bit stands for one lamp: 0x05 has bits 0 and 2 set. The pixels checked below at y 4, 13
    // and 22 are the middles of lamps 0, 1 and 2, so the middle one has to stay dark.
    api.poke(M::kInputEQ, 1, 3, 0x05, 0);
    bind(lamps, QStringLiteral("FEkInputEQ/kEQType"));
    lamps->process(nullptr, kProcessRefresh, 0);
    const QImage image = lamps->composed().toImage();
    EXPECT_EQ(image.pixelColor(10, 4), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(10, 13), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(10, 22), QColor(Qt::green));
    // None lit: the unlit picture as it is. Lit again, the lamps light over
    // the display's own copy, and the unlit picture stays unlit.
    api.poke(M::kInputEQ, 1, 3, 0, 0);
    lamps->process(nullptr, kProcessRefresh, 0);
    EXPECT_EQ(lamps->composed().toImage(), off.toImage());
    api.poke(M::kInputEQ, 1, 3, 0x05, 0);
    lamps->process(nullptr, kProcessRefresh, 0);
    EXPECT_EQ(lamps->composed().toImage(), image);
    EXPECT_EQ(off.toImage().pixelColor(10, 4), QColor(Qt::black));
    // A copy leaves the display alone; nothing is ever written.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    lamps->process(reinterpret_cast<const quint8*>(&out), kProcessCopy, 0);
    // A dial puts a record in the stream for the same operation; the lamps put nothing there, so a
    // copy takes no value from them.
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_TRUE(api.writes().isEmpty());
}

TEST_F(ControlsTest, SelectButtonLightsAndBlinksWithItsPartner) {
    auto* mix = new CSelectButton_zel7a(&window, "sel");
    // The value a button stands for is its offset plus its channel: 64 + 3 = 67. This lets buttons
    // of different kinds of strip share one selection.
    mix->setselBaseOffset(64);
    bind(mix, QStringLiteral("FEkBackupKeySelect/kKeySelectSelCh"));
    EXPECT_EQ(mix->selectValue(), 67);
    // The selection is a single value kept at channel 0, whatever channel a button is bound at.
    api.poke(M::kBackupKeySelect, 0, 0, 67, 0);
    mix->process(nullptr, kProcessRefresh, 0);
    EXPECT_TRUE(mix->isChecked());

    auto* ten = new CSelectButton_zel7a(&window, "sel");
    bind(ten, QStringLiteral("FEkBackupKeySelect/kKeySelectSelCh"), 10);
    api.poke(M::kInputPair, 0, 10, 1, 0);
    // Channel 10 is paired and the selected one is 11, its partner. The button then blinks without
    // being checked, since its own channel is not the one selected.
    api.poke(M::kBackupKeySelect, 0, 0, 11, 0);
    ten->pairModeChanged(1);
    EXPECT_TRUE(ten->blinkingMode());
    EXPECT_FALSE(ten->isChecked());
    ten->pairModeChanged(0);
    EXPECT_FALSE(ten->blinkingMode()) << "unpairing stops the blinking at once";

    // Clicking the lit button of the selected channel writes nothing.
    window.show();
    api.poke(M::kBackupKeySelect, 0, 0, 10, 0);
    ten->process(nullptr, kProcessRefresh, 0);
    ASSERT_TRUE(ten->isChecked());
    api.clearRecords();
    ten->resize(30, 20);
    QTest::mouseClick(ten, Qt::LeftButton);
    EXPECT_TRUE(ten->isChecked());
    EXPECT_TRUE(api.writes().isEmpty());
    api.poke(M::kBackupKeySelect, 0, 0, 12, 0);
    ten->process(nullptr, kProcessRefresh, 0);
    QTest::mouseClick(ten, Qt::LeftButton);
    ASSERT_EQ(api.writes().size(), 1);
    // Once another channel is selected the click writes the button's own channel, 10, in a single
    // write.
    EXPECT_EQ(api.writes()[0].value, 10);
}

// Without hx716Target set, no converter input is found. The controls are bound to the patch
// parameter, so a reset or paste let through here could change which input is patched. They have
// to be disabled and write nothing at all.
TEST_F(ControlsTest, PhantomPowerWithoutTargetWritesNothing) {
    const auto made = phantomAndGain();
    C48V_zel7a* button = made.first;
    C48VDial_zel7a* gain = made.second;
    EXPECT_FALSE(button->hasTarget());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(gain->isEnabled());
    EXPECT_EQ(gain->minimum(), 0);
    EXPECT_EQ(gain->maximum(), 0);
    button->process(nullptr, kProcessReset, 0);
    gain->process(nullptr, kProcessReset, 0);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        TParamInfoWriter_zel7a(TParamInfo{M::kPatchInInput, 3, 0, 1}, &out);
    }
    // The bytes hold a record with a value ready to be taken, so the empty list of writes below is
    // not due to an empty stream.
    QDataStream in(bytes);
    button->process(reinterpret_cast<const quint8*>(&in), kProcessPaste, 0);
    EXPECT_TRUE(api.writes().isEmpty());
}

TEST_F(ControlsTest, PhantomPowerFollowsThePatchedTarget) {
    patchFiveReachesPortTwo();
    const auto made = phantomAndGain();
    C48V_zel7a* button = made.first;
    C48VDial_zel7a* gain = made.second;
    EXPECT_FALSE(button->isEnabled());
    // This goes through MAPI_setValue and not through poke, because the controls have to hear of
    // the change. They hear of it through the event loop, hence the wait.
    api.MAPI_setValue(M::kPatchInInput, 0, 3, 5, kDirtyMaskAll, 0);
    ASSERT_TRUE(processUntil([&] { return button->isEnabled() && gain->isEnabled(); }));
    EXPECT_EQ(button->baseElement(), M::kHX716);
    EXPECT_EQ(gain->maximum(), 72);
    api.clearRecords();
    button->resize(30, 20);
    window.show();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(api.writes().size(), 1);
    EXPECT_EQ(api.writes()[0].element, M::kHX716);
    // The click goes to port 2, where the patch leads, and not to channel 3, where the switch is
    // bound.
    EXPECT_EQ(api.writes()[0].channel, 2);
    EXPECT_EQ(api.writes()[0].value, 1);
    // The gain goes to the converter input found, as the switch does.
    gain->setValue(30);
    ASSERT_EQ(api.writes().size(), 2);
    EXPECT_EQ(api.writes()[1].element, M::kHX716);
    EXPECT_EQ(api.writes()[1].parameter, gain->baseIndex());
    EXPECT_EQ(api.writes()[1].channel, 2);
    EXPECT_EQ(api.writes()[1].value, 30);
    // Patched back to a local input: both disabled at once.
    api.MAPI_setValue(M::kPatchInInput, 0, 3, 0, kDirtyMaskAll, 0);
    ASSERT_TRUE(processUntil([&] { return !button->isEnabled() && !gain->isEnabled(); }));
    api.clearRecords();
    // With the target gone, a reset must have nowhere to go: the old port 2 may not be written any
    // more.
    button->process(nullptr, kProcessReset, 0);
    EXPECT_TRUE(api.writes().isEmpty());
}

// A switch and a dial bound where a converter input is patched look their
// target up once and hear each change of it once; a patch change looks it up
// once more.
template <class Control> class Counting : public Control {
public:
    using Control::Control;
    int refreshes = 0;
    void process(const quint8* data, int op, quint32 key) override {
        // Counting comes first and the control's own work follows unchanged, so the wrapped
        // control behaves as it would without it.
        ++refreshes;
        Control::process(data, op, key);
    }
};

TEST_F(ControlsTest, PhantomPowerLooksItsTargetUpOnceAndHearsEachChangeOnce) {
    int lookups = 0;
    api.hx716Target = [&lookups](unsigned source, short element, short parameter,
                                 IMemAPI::TSingleBaseAddress* target) {
        ++lookups;
        if (source != 5 || element != M::kHX716)
            return false;
        *target = {M::kHX716, 2, parameter};
        return true;
    };
    // The patch is in place before the bind, so the target can be found at the bind itself and no
    // later change is needed for it.
    api.poke(M::kPatchInInput, 0, 3, 5, 0);
    auto* button = new Counting<C48V_zel7a>(&window, "48v");
    button->setXtraInfo(QStringLiteral("kHX716/kHX716Phantom1"));
    auto* gain = new Counting<C48VDial_zel7a>(&window, "gain");
    gain->setXtraInfo(QStringLiteral("kHX716/kHX716Gain1"));
    bind(button, QStringLiteral("FEkPatchInInput/kPatchIn"));
    bind(gain, QStringLiteral("FEkPatchInInput/kPatchIn"));
    // One lookup for the switch and one for the dial.
    EXPECT_EQ(lookups, 2);
    ASSERT_TRUE(button->hasTarget());
    ASSERT_TRUE(gain->hasTarget());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(gain->maximum(), 72);

    // The two are of different classes, so the loop takes them through the base they share. That
    // base also gives the address written to.
    for (auto* control : {static_cast<TMemProxy_zel7a*>(button), static_cast<TMemProxy_zel7a*>(gain)}) {
        const TMemProxy_zel7a::TBoundTo target = control->writesTo();
        button->refreshes = gain->refreshes = 0;
        // The value is put straight at the target, as if it came from the console. The control
        // that points there has to be refreshed once and the other not at all.
        api.MAPI_setValue(target.element, target.parameter, target.channel, 1, kDirtyMaskAll, true);
        QCoreApplication::processEvents();
        EXPECT_EQ(button->refreshes, control == button ? 1 : 0);
        EXPECT_EQ(gain->refreshes, control == gain ? 1 : 0);
    }
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(gain->value(), 1);

    // Counted afresh, the patch change costs one lookup for each of the two controls again.
    lookups = 0;
    api.MAPI_setValue(M::kPatchInInput, 0, 3, 0, kDirtyMaskAll, 0);
    ASSERT_TRUE(processUntil([&] { return !button->isEnabled() && !gain->isEnabled(); }));
    EXPECT_EQ(lookups, 2);
}

// Bound again to another channel (a window that follows the selected
// channel), the switch and the dial take that channel's patch and follow its
// changes, no longer those of the channel they were first bound to.
TEST_F(ControlsTest, PhantomPowerFollowsThePatchOfTheChannelBoundNow) {
    patchFiveReachesPortTwo();
    const auto made = phantomAndGain();
    C48V_zel7a* button = made.first;
    C48VDial_zel7a* gain = made.second;
    api.MAPI_setValue(M::kPatchInInput, 0, 3, 5, kDirtyMaskAll, 0);
    ASSERT_TRUE(processUntil([&] { return button->isEnabled() && gain->isEnabled(); }));
    // The steps run in order on the same two controls. The third unpatches channel 3 while the
    // controls are on 4 and must leave them as they are; the fourth returns to channel 3, which
    // has no target any more.
    const struct {
        const char* step;
        int channel;   // bound to
        int patched;   // channel patched to the converter (-1: none more)
        int unpatched; // channel patched back to a local input (-1: none)
        bool target;
    } steps[] = {
        {"bound to channel 4, not patched", 4, -1, -1, false},
        {"channel 4 patched", 4, 4, -1, true},
        {"channel 3, the first one, unpatched", 4, -1, 3, true},
        {"bound to channel 3 again", 3, -1, -1, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        if (s.patched >= 0)
            api.MAPI_setValue(M::kPatchInInput, 0, short(s.patched), 5, kDirtyMaskAll, 0);
        if (s.unpatched >= 0)
            api.MAPI_setValue(M::kPatchInInput, 0, short(s.unpatched), 0, kDirtyMaskAll, 0);
        // The controls are bound again just when the channel differs. In the second and third
        // steps the result therefore has to come from the change itself and not from a new bind.
        for (QWidget* control : {static_cast<QWidget*>(button), static_cast<QWidget*>(gain)})
            if (dynamic_cast<TMemProxy_zel7a*>(control)->channel != s.channel)
                api.MAPI_bindChildProxies(control, s.channel);
        QCoreApplication::processEvents();
        EXPECT_EQ(button->hasTarget(), s.target);
        EXPECT_EQ(button->isEnabled(), s.target);
        EXPECT_EQ(gain->isEnabled(), s.target);
    }
}

// A switch may outlive the memory API it was bound to. One bound to a new
// memory API made where that one lay follows the converter ports and host of
// the new one, while the first switch still holds on to what it watched.
TEST_F(ControlsTest, PhantomPowerFollowsTheConverterPortsOfTheMemoryAPIItIsBoundTo) {
    // The lookup made below holds this by reference, so changing it alters what a later lookup
    // finds. The switch does not know of that until something it watches changes.
    int unit = 2;
    // An optional keeps its object in its own storage, so a second memory API made in it lies at
    // the same address as the first. Comparing addresses could then not tell the two apart, which
    // is the case tested.
    std::optional<TestMemAPI> memory(std::in_place);
    QWidget strips;
    const auto boundSwitch = [&](const char* name) {
        addStripModules(*memory);
        // Patch value 5 reaches the converter input on unit.
        memory->hx716Target = [&unit](unsigned source, short element, short parameter,
                                      IMemAPI::TSingleBaseAddress* target) {
            if (source != 5 || element != M::kHX716)
                return false;
            *target = {M::kHX716, short(unit), parameter};
            return true;
        };
        memory->poke(M::kPatchInInput, 0, 3, 5, 0);
        auto* key = new C48V_zel7a(&strips, name);
        key->setXtraInfo(QStringLiteral("kHX716/kHX716Phantom1"));
        key->setProperty("namedAddress", QStringLiteral("FEkPatchInInput/kPatchIn"));
        memory->MAPI_bindChildProxies(key, 3);
        return key;
    };
    C48V_zel7a* first = boundSwitch("first");
    ASSERT_EQ(first->writesTo().channel, 2);
    const IMemAPI* firstAt = &*memory;
    // The first switch is still there and was bound to the memory API that ends here. It stays
    // alive until the strips go at the end of the test.
    memory.reset();
    memory.emplace();
    // Without the same address the rest of the test would pass without having tested anything.
    ASSERT_EQ(&*memory, firstAt);
    C48V_zel7a* key = boundSwitch("now");
    ASSERT_EQ(key->writesTo().channel, 2);
    const struct {
        const char* change;
        short element;
        short channel;
        // The two changes are to the setup of the ports and to the host. The lookup gives port 6
        // for the first and port 7 for the second, so the switch can end up right only by asking
        // again.
        int unit;
    } changes[] = {{"a port assigned", M::kSetupHX716, 4, 6}, {"the host", M::kHX716Host, 0, 7}};
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        unit = c.unit;
        memory->MAPI_setValue(c.element, 0, c.channel, 1, kDirtyMaskAll, 0);
        EXPECT_TRUE(processUntil([&] { return key->writesTo().channel == c.unit; }));
    }
}

// A memory API that counts the calls reaching it while the calling thread
// holds another one's mutex.
class OrderWatchedMemAPI : public TestMemAPI {
public:
    const StdIMemAPI_zel7a* other = nullptr;
    int callsUnderOther = 0;

    long MAPI_lock(bool lock) override {
        // Releasing the mutex cannot bring about a deadlock, so just the taking of it is counted.
        if (lock)
            note();
        return TestMemAPI::MAPI_lock(lock);
    }
    int MAPI_getValue(short element, short parameter, short channel, bool raw, long* status) override {
        note();
        return TestMemAPI::MAPI_getValue(element, parameter, channel, raw, status);
    }
    long MAPI_registerObserver(TMemProxyBasic_zel7a* binder, quint32 key,
                               TObserverProxy_zel7a* observer) override {
        note();
        return TestMemAPI::MAPI_registerObserver(binder, key, observer);
    }
    long MAPI_unregisterObserver(TMemProxyBasic_zel7a* binder, quint32 key) override {
        note();
        return TestMemAPI::MAPI_unregisterObserver(binder, key);
    }

private:
    void note() {
        // The count goes up when the calling thread already holds the mutex of the other memory
        // API. With no other one set, or one without a mutex, nothing is counted.
        if (other && other->memoryMutex() && other->memoryMutex()->heldByCurrentThread())
            ++callsUnderOther;
    }
};

// A strip moved to another memory API and back: its phantom-power switch and
// gain dial let go of the memory API before (nothing of it is called while
// the new one's mutex is held, so two memory mutexes are never taken in both
// orders) and follow the patch and converter ports of the one they have.
TEST_F(ControlsTest, PhantomPowerMovedToAnotherMemoryAPILeavesTheOneBeforeFirst) {
    OrderWatchedMemAPI first, second;
    // Each watches the other, so a move in either direction is covered.
    first.other = &second;
    second.other = &first;
    // Patch value 5 reaches converter port 2 in the first, port 6 in the
    // second; channel 3 is patched there in the first only.
    for (OrderWatchedMemAPI* memory : {&first, &second}) {
        addStripModules(*memory);
        const short unit = memory == &first ? 2 : 6;
        memory->hx716Target = [unit](unsigned source, short element, short parameter,
                                     IMemAPI::TSingleBaseAddress* target) {
            if (source != 5 || element != M::kHX716)
                return false;
            *target = {M::kHX716, unit, parameter};
            return true;
        };
    }
    first.poke(M::kPatchInInput, 0, 3, 5, 0);
    QWidget strip;
    auto* button = new C48V_zel7a(&strip, "48v");
    button->setXtraInfo(QStringLiteral("kHX716/kHX716Phantom1"));
    auto* gain = new C48VDial_zel7a(&strip, "gain");
    gain->setXtraInfo(QStringLiteral("kHX716/kHX716Gain1"));
    // The addresses are set on both before the strip is bound, and one bind of the strip then
    // reaches its two children.
    for (QWidget* control : {static_cast<QWidget*>(button), static_cast<QWidget*>(gain)})
        control->setProperty("namedAddress", QStringLiteral("FEkPatchInInput/kPatchIn"));
    first.MAPI_bindChildProxies(&strip, 3);
    ASSERT_EQ(button->writesTo().channel, 2);
    ASSERT_EQ(gain->writesTo().channel, 2);

    // Compares the whole address: memory API, element, parameter and port. The switch has
    // parameter 0 and the dial 1, so a control that took the other's target would be noticed.
    const auto targets = [&](OrderWatchedMemAPI& memory, short unit) {
        for (TMemProxy_zel7a* control :
             {static_cast<TMemProxy_zel7a*>(button), static_cast<TMemProxy_zel7a*>(gain)})
            if (control->writesTo() !=
                TMemProxy_zel7a::TBoundTo{&memory, M::kHX716, short(control == button ? 0 : 1), unit})
                return false;
        return true;
    };
    const auto watchedKeys = [](OrderWatchedMemAPI& memory) {
        return memory.observerCount() - memory.observerCount(true);
    };
    const auto untargeted = [&] { return !button->hasTarget() && !gain->hasTarget(); };

    // To the second, where channel 3 is not patched.
    second.MAPI_bindChildProxies(&strip, 3);
    // While it was being bound to the second, nothing may have called the first with the second's
    // mutex held.
    EXPECT_EQ(first.callsUnderOther, 0);
    EXPECT_TRUE(untargeted());
    EXPECT_FALSE(button->isEnabled());
    // Nothing of the strip may be left watching in the memory API it has gone from.
    EXPECT_EQ(watchedKeys(first), 0);
    // The first's patch reaches the strip no more; the second's does, and so
    // does the second's converter port assignment.
    first.MAPI_setValue(M::kPatchInInput, 0, 3, 0, kDirtyMaskAll, 0);
    first.MAPI_setValue(M::kPatchInInput, 0, 3, 5, kDirtyMaskAll, 0);
    // The patch in the first went away and came back, and a watcher left behind would have found a
    // target again. It also leaves channel 3 patched there for the return at the end.
    QCoreApplication::processEvents();
    EXPECT_TRUE(untargeted());
    second.MAPI_setValue(M::kPatchInInput, 0, 3, 5, kDirtyMaskAll, 0);
    EXPECT_TRUE(processUntil([&] { return targets(second, 6); }));
    // Changing the lookup alone tells nobody. The write to the port setup below is what makes the
    // controls look again and find port 7 instead of 6.
    second.hx716Target = [](unsigned source, short element, short parameter,
                            IMemAPI::TSingleBaseAddress* target) {
        if (source != 5 || element != M::kHX716)
            return false;
        *target = {M::kHX716, 7, parameter};
        return true;
    };
    second.MAPI_setValue(M::kSetupHX716, 0, 4, 1, kDirtyMaskAll, 0);
    EXPECT_TRUE(processUntil([&] { return targets(second, 7); }));

    // And back to the first.
    first.MAPI_bindChildProxies(&strip, 3);
    EXPECT_EQ(second.callsUnderOther, 0);
    // There is no waiting here: the patch was in place before the bind, so the target is found
    // during it.
    EXPECT_TRUE(targets(first, 2));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(watchedKeys(second), 0);
}

TEST(RoundedFrame, RoundnessAndLine) {
    CFrame_zel7a frame(nullptr, "frame");
    frame.resize(50, 40);
    frame.setLineWidth(3);
    EXPECT_EQ(frame.roundedRect(), QRect(1, 1, 47, 37));
    frame.setxRnd(100);
    // The corner radius is held to half the width, 50 / 2 = 25, however large the number asked
    // for. Zero is allowed and gives square corners.
    EXPECT_EQ(frame.xRnd(), 25u);
    frame.setxRnd(0);
    frame.setyRnd(0);
    EXPECT_EQ(frame.yRnd(), 0u);
}

TEST_F(ControlsTest, NotifierMadeByAddressReceivesChanges) {
    QObject receiver;
    // The notifier is given an address directly and has no control or named address behind it. The
    // address is parameter 3 at channel 5, and the change below has to be made at the same place
    // to be heard.
    IMemAPI::TSingleAddress address;
    address.element = M::kInputEQ;
    address.parameter = 3;
    address.channel = 5;
    auto* notifier = CSimpleNotifier_zel7a::Create(api, &receiver, &address, 5, nullptr);
    QSignalSpy changes(notifier, &CSimpleNotifier_zel7a::valueChanged);
    api.MAPI_setValue(M::kInputEQ, 3, 5, 77, kDirtyMaskAll, 0);
    // The change is delivered through the event loop, so the signal may not be there yet when
    // MAPI_setValue returns.
    ASSERT_TRUE(processUntil([&] { return !changes.isEmpty(); }));
    EXPECT_EQ(changes.last().at(0).toInt(), 77);
}

} // namespace

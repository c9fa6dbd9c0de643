// What the user begins in a window that re-targets itself lands where it
// began, or nowhere: drags, keys, held keys and scrolls, names, patch
// questions and the EQ reset of the selected channel, effect rack and
// compressor editor windows while the console selects another channel or
// rack, pairs mixes, changes a type, re-patches a channel or moves its
// converter, or the host moves an editor; the converter controls' writes;
// keys whose release a dialog or the window system took. The host runs the
// built add-ons with the console peer on the MIDI loopback, and the peer's
// log of what the editor sent is the witness.
#include "AddOnHostFixture.h"
#include "EffectEditorsHostSupport.h"
#include "SelectedChannelWindows.h"

#include "console/model/map/MapNumbers.h"
#include "host/PairingDialog.h"
#include "memapi/IMemAPI.h"
#include "memapi/host/IPrefsQuery.h"
#include "tests/addons/support/PromptAnswers.h"
#include "tests/support/Artefacts.h"
#include "tests/support/EventLoopWait.h"
#include "platform/utilities/CNumEdit_zel7a.h"
#include "widgets/controls/CCompositeAux_zel7a.h"
#include "widgets/controls/CDial_zel7a.h"
#include "widgets/controls/CFader_zel7a.h"
#include "widgets/controls/C48V_zel7a.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/CNameEditor_zel7a.h"
#include "widgets/controls/CTextSlider_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/CPopup_zel7a.h"
#include "widgets/controls/ControlsCommon.h"

#include <QAbstractSlider>
#include <QDeadlineTimer>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace M = NSMapModule;
namespace P = NSMapParam;
using console_host::online;
using console_host::runFor;
using console_host::showsChannel;
using console_peer::ParamWrite;
using test_support::processUntil;

// Table rows of effect types.
constexpr int kReverbHallRow = 0;
constexpr int kMonoDelayRow = 7;
constexpr int kFreezeRow = 41;
constexpr int kEqualizerK9TRow = 56;

struct Address {
    int module = -1, parameter = -1, channel = -1;
    bool operator==(const Address&) const = default;
};

// Where the control writes: its bound address, or the converter input a
// gain dial reaches through its channel's patch.
Address addressOf(QWidget* control) {
    const auto* proxy = dynamic_cast<TMemProxy_zel7a*>(control);
    if (!proxy)
        return Address{};
    const TMemProxy_zel7a::TBoundTo at = proxy->writesTo();
    return Address{at.element, at.parameter, at.channel};
}

// The value a fader or dial shows: what the console told it, once the
// window has taken the news in.
std::optional<int> shownValue(QWidget* control) {
    if (const auto* fader = dynamic_cast<CFader_zel7a*>(control))
        return fader->value();
    if (const auto* slider = dynamic_cast<CTextSlider_zel7a*>(control))
        return slider->value();
    if (const auto* dial = dynamic_cast<QAbstractSlider*>(control))
        return dial->value();
    return std::nullopt;
}

// A drag in two halves, the interruption between them: a fader's cap pushed
// up, a dial turned clockwise from its left over the top.
QList<QPoint> dragPath(QWidget* control) {
    QList<QPoint> path;
    if (auto* fader = qobject_cast<CFader_zel7a*>(control)) {
        const QPoint cap = fader->sliderRect().center();
        for (int step = 0; step <= 6; ++step)
            path << cap + QPoint(0, -8 * step);
        return path;
    }
    // A text slider's value pulled up from its middle.
    if (qobject_cast<CTextSlider_zel7a*>(control)) {
        const QPoint middle = control->rect().center();
        for (int step = 0; step <= 6; ++step)
            path << middle + QPoint(0, -6 * step);
        return path;
    }
    const QPoint c = control->rect().center();
    return {c + QPoint(-12, 0), c + QPoint(-10, -6), c + QPoint(-6, -10), c + QPoint(0, -12),
            c + QPoint(6, -10), c + QPoint(10, -6),  c + QPoint(12, 0)};
}

void moveTo(QWidget* control, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), control->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(control, &move);
}

// Patch sources of converter inputs, with the converter host 1: input 1 of
// unit 9 and of unit 10.
constexpr int kUnit9Input1 = 1;
constexpr int kUnit10Input1 = 9;
// Input 1 of slot 1: of the first converter unit whose port is the slot.
constexpr int kSlot1Input1 = 57;
constexpr int kSlot1 = 1;

class RetargetHost : public console_host::AddOnHostFixture {
protected:
    RetargetHost()
        : AddOnHostFixture(
              {.builtAddOns = {QStringLiteral("zel7a_selectedChannel_addon"),
                               QStringLiteral("zel7a_effect_addon"),
                               QStringLiteral("zel7a_editor_mainLayer_addon"),
                               QStringLiteral("zel7a_t4x_addon"), QStringLiteral("zel7a_t4xs_addon")},
               .nothingRefused = true}) {}

    void SetUp() override {
        TimingPolicy quick = NSControls::timing();
        quick.effectRebuildMs = 20;
        quick.controlClickDelayMs = 10;
        NSControls::setTiming(quick);
        AddOnHostFixture::SetUp();
    }
    void TearDown() override {
        AddOnHostFixture::TearDown();
        NSControls::setTiming(TimingPolicy());
    }

    // ---- the selected channel

    // The main view (locked: an additional view) on channel, settled there.
    QWidget* selectedChannelOn(bool locked, int channel) {
        QWidget* window =
            openFromMenu({QStringLiteral("Selected Channel"),
                          locked ? QStringLiteral("Additional View") : QStringLiteral("Main View")});
        EXPECT_NE(window, nullptr);
        if (!window)
            return nullptr;
        if (locked)
            window->setProperty("channel", channel);
        else
            consoleSelects(channel);
        EXPECT_TRUE(showsChannel(window, channel)) << channel;
        return window;
    }
    void consoleSelects(int channel) {
        consoleSets(M::kBackupKeySelect, P::kBackupKeySelect::kKeySelectSelCh, 0, channel);
    }
    // The console puts slot 1 on converter unit (its port), and on no other.
    void consoleSlotOnUnit(int unit) {
        consoleSets(M::kSetupHX716, P::kSetupHX716::kHX716Port, unit, kSlot1);
        for (int other = 0; other < 16; ++other)
            if (other != unit && stored(M::kSetupHX716, P::kSetupHX716::kHX716Port, other) == kSlot1)
                consoleSets(M::kSetupHX716, P::kSetupHX716::kHX716Port, other, 0);
    }

    // ---- the effect racks

    // The main rack window (locked: the window of rack number rack + 1) on rack, rebuilt there.
    QWidget* effectRackOn(bool locked, int rack) {
        consoleSets(M::kEffect, P::kEffect::kEffectType, rack, kReverbHallRow);
        if (!locked)
            consoleSets(M::kBackupKeySelect, P::kBackupKeySelect::kKeySelectEff, 0, rack);
        // The rack entries are relabelled with their effects' titles: the
        // entry of rack number n sits at position n + 1 of the menu.
        QMenu* menu = host->menus()->findMenu(QStringLiteral("Effect Editor"));
        EXPECT_NE(menu, nullptr);
        if (!menu || menu->actions().size() < 10)
            return nullptr;
        QList<QWidget*> before;
        for (const CWindowManager::OpenWindow& w : host->windows()->openWindows())
            before.append(w.widget);
        menu->actions().at(locked ? rack + 2 : 0)->trigger();
        QCoreApplication::processEvents();
        QWidget* window = nullptr;
        for (const CWindowManager::OpenWindow& w : host->windows()->openWindows())
            if (!before.contains(w.widget))
                window = w.widget;
        EXPECT_NE(window, nullptr);
        if (!window)
            return nullptr;
        EXPECT_TRUE(
            processUntil([&] { return window->property("rack").toInt() == rack && rebuilds(window) > 0; }));
        runFor(60);
        return window;
    }
    static int rebuilds(QWidget* window) { return window->property("rebuildCount").toInt(); }
    // The main rack window on rack, holding the freeze.
    QWidget* freezeRackOn(int rack) {
        QWidget* window = effectRackOn(false, rack);
        if (window)
            consoleSets(M::kEffect, P::kEffect::kEffectType, rack, kFreezeRow);
        return window;
    }
    // The key of window named name once it shows, and where the pointer
    // finds it in the host's window (the window system's pointer).
    template <class Key> Key* shownKey(QWidget* window, const char* name, QPoint* at) {
        auto* key = window->findChild<Key*>(QLatin1String(name));
        EXPECT_NE(key, nullptr) << name;
        if (!key || !processUntil([&] { return key->isVisible() && key->isEnabled(); }))
            return nullptr;
        const QPoint centre = key->mapToGlobal(key->rect().center());
        EXPECT_EQ(QApplication::widgetAt(centre), key);
        *at = host->mainWindow()->windowHandle()->mapFromGlobal(centre);
        return key;
    }

    // ---- the witness

    // The effect triggers named trigger the editor sent since mark (a count
    // of the peer's messages from the editor), each as rack and value.
    std::vector<std::pair<int, int>> triggersSince(std::size_t mark, const char* trigger) const {
        std::vector<std::pair<int, int>> sent;
        const auto messages = peer->fromEditor();
        for (std::size_t i = mark; trigger && i < messages.size(); ++i) {
            const QByteArray bytes(reinterpret_cast<const char*>(messages[i].data()),
                                   qsizetype(messages[i].size()));
            if (bytes.size() == 25 && bytes.mid(6, 8) == "ModFxTrg" && bytes.mid(14, 8) == trigger)
                sent.emplace_back(bytes.at(22), bytes.at(23));
        }
        return sent;
    }

    std::vector<ParamWrite> sentSince(std::size_t mark) const {
        const std::vector<ParamWrite> all = peer->changesFromEditor();
        return std::vector<ParamWrite>(all.begin() + std::ptrdiff_t(std::min(mark, all.size())), all.end());
    }
    int storedAt(const Address& a) const { return stored(a.module, a.parameter, a.channel); }
    // Whether the editor sent anything to a since mark.
    bool sentTo(std::size_t mark, const Address& a) const {
        const std::vector<ParamWrite> sent = sentSince(mark);
        return std::any_of(sent.begin(), sent.end(), [&](const ParamWrite& w) {
            return Address{w.module, w.parameter, w.channel} == a;
        });
    }
    // The modules the editor sent anything to since mark.
    std::set<int> modulesSentSince(std::size_t mark) const {
        std::set<int> modules;
        for (const ParamWrite& w : sentSince(mark))
            modules.insert(w.module);
        return modules;
    }

    // The console puts the parameter a quarter up its range, so that a drag
    // has room to go; answers that value.
    int consolePutsQuarterUp(const Address& a) {
        IMemAPI* api = host->memAPI();
        const int lo = api->MAPI_minValue(short(a.module), short(a.parameter), short(a.channel), nullptr);
        const int hi = api->MAPI_maxValue(short(a.module), short(a.parameter), short(a.channel), nullptr);
        const int quarter = lo + (hi - lo) / 4;
        consoleSets(a.module, a.parameter, a.channel, quarter);
        return quarter;
    }

    // Drags control through its path with cut between the halves and checks
    // the witness: before the cut the drag reaches the console; after it,
    // a window that moved writes nothing more, neither where the drag began
    // nor where the control now points; a window that stayed goes on where
    // the drag began.
    void dragAcross(QWidget* control, const std::function<void()>& cut, bool windowStays) {
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->isVisible()) << control->objectName().toStdString();
        const Address began = addressOf(control);
        ASSERT_GE(began.module, 0);
        const int quarter = consolePutsQuarterUp(began);
        // The press reads memory for the undo step and puts the control
        // there: a cap aimed at before the control showed the console's
        // value would move from under the pointer, and no drag would begin.
        ASSERT_TRUE(processUntil([&] { return shownValue(control) == quarter; }))
            << "the control shows the console's value before the press";
        const QList<QPoint> path = dragPath(control);
        const std::size_t mark = sentSoFar();
        QTest::mousePress(control, Qt::LeftButton, Qt::NoModifier, path.first());
        for (int i = 1; i <= 3; ++i)
            moveTo(control, path[i]);
        ASSERT_TRUE(waitUntil([&] { return sentTo(mark, began); }))
            << "the drag reached the console before the interruption";

        ASSERT_NO_FATAL_FAILURE(cut());
        const Address now = addressOf(control);
        const int beganAtCut = storedAt(began);
        const int nowAtCut = storedAt(now);
        for (int i = 4; i < path.size(); ++i)
            moveTo(control, path[i]);
        QTest::mouseRelease(control, Qt::LeftButton, Qt::NoModifier, path.last());
        runFor(150);

        if (windowStays) {
            EXPECT_EQ(now, began);
            EXPECT_NE(storedAt(began), beganAtCut) << "the drag went on where it began";
            EXPECT_TRUE(waitUntil([&] {
                return peer->value(began.module, began.parameter, began.channel) == storedAt(began);
            }));
        } else {
            EXPECT_EQ(storedAt(began), beganAtCut)
                << "nothing written where the drag began after the interruption";
            EXPECT_TRUE(waitUntil(
                [&] { return peer->value(began.module, began.parameter, began.channel) == beganAtCut; }));
            EXPECT_EQ(storedAt(now), nowAtCut) << "nothing written where the control points now";
        }
        // Nothing reached another channel or rack than the one acted on but
        // (a window re-announcing a value) the value already there.
        for (const ParamWrite& w : sentSince(mark)) {
            const Address at{w.module, w.parameter, w.channel};
            if (at.module == began.module && at.channel == began.channel)
                continue;
            EXPECT_EQ(w.value, storedAt(at))
                << "module " << w.module << " parameter " << w.parameter << " channel " << w.channel;
        }
    }
};

// ---- the selected channel

enum class Cut { OtherChannel, PairMix12, Band4LowPass, RePatch, PortMoves, HostChanges };

struct ChannelCase {
    const char* what;
    bool locked;
    int channel;
    const char* control;
    Cut cut;
    int other; // the channel the console selects
};

TEST_F(RetargetHost, SelectedChannelDragsEndWhenTheirWindowOrControlMoves) {
    goOnline();
    const ChannelCase cases[] = {
        {"input fader, the console selects CH2", false, 0, "stereoFader", Cut::OtherChannel, 1},
        {"input send 3, the console selects CH2", false, 0, "mixDial_3", Cut::OtherChannel, 1},
        {"input CSR, the console selects CH2", false, 0, "csrEdit", Cut::OtherChannel, 1},
        {"input send 1, the console pairs mixes 1 and 2", false, 0, "mixDial_1", Cut::PairMix12, 0},
        {"mix 7 band 4 gain, the console makes band 4 low-pass", false, 70, "eqG_4", Cut::Band4LowPass, 0},
        {"matrix 3 fader, the console selects matrix 4", false, 90, "stereoFader", Cut::OtherChannel, 91},
        {"stereo A fader, the console selects stereo B", false, 96, "stereoFader", Cut::OtherChannel, 98},
        {"locked CH5 fader, the console selects CH11", true, 4, "stereoFader", Cut::OtherChannel, 10},
        // The gain dial of the converter input patched to CH1 (unit 9), the
        // console re-patching CH1 to unit 10.
        {"CH1 head amplifier gain, the console re-patches CH1", false, 0, "HADial", Cut::RePatch, 0},
        // CH1 on slot 1, which the console moves from unit 5 to unit 2.
        {"CH1 head amplifier gain, the console moves CH1's slot to another unit", false, 0, "HADial",
         Cut::PortMoves, 0},
        // CH1 on unit 9 while this console hosts the converters; then it does not.
        {"CH1 head amplifier gain, the console gives up the converter host", false, 0, "HADial",
         Cut::HostChanges, 0},
    };
    for (const ChannelCase& c : cases) {
        SCOPED_TRACE(c.what);
        consoleSets(M::kMixPair, P::kMixPair::kPair, 0, 0);
        consoleSets(M::kMixEQ, P::kMixEQ::kEQ4Type, 6, 0);
        consoleSets(M::kHX716Host, P::kHX716Host::kHX716HostID, 0, 1);
        consoleSlotOnUnit(5);
        consoleSets(M::kPatchInInput, P::kPatchInInput::kPatchIn, 0,
                    c.cut == Cut::PortMoves ? kSlot1Input1 : kUnit9Input1);
        QWidget* window = selectedChannelOn(c.locked, c.channel);
        ASSERT_NE(window, nullptr);
        auto* control = window->findChild<QWidget*>(QLatin1String(c.control));
        const auto cut = [&] {
            switch (c.cut) {
            case Cut::OtherChannel:
                consoleSelects(c.other);
                if (c.locked)
                    runFor(100);
                else
                    ASSERT_TRUE(showsChannel(window, c.other));
                break;
            case Cut::PairMix12:
                consoleSets(M::kMixPair, P::kMixPair::kPair, 0, 1);
                ASSERT_TRUE(processUntil([&] { return addressOf(control).module == M::kInputToMixPan; }));
                break;
            case Cut::Band4LowPass:
                consoleSets(M::kMixEQ, P::kMixEQ::kEQ4Type, 6, 2);
                ASSERT_TRUE(
                    processUntil([&] { return addressOf(control).parameter == P::kMixEQ::kEQ4LPFOn; }));
                break;
            case Cut::RePatch: {
                const Address before = addressOf(control);
                consoleSets(M::kPatchInInput, P::kPatchInInput::kPatchIn, 0, kUnit10Input1);
                ASSERT_TRUE(processUntil([&] { return addressOf(control).channel == before.channel + 1; }));
                break;
            }
            case Cut::PortMoves:
                ASSERT_EQ(addressOf(control).channel, 5);
                consoleSlotOnUnit(2);
                ASSERT_TRUE(processUntil([&] { return addressOf(control).channel == 2; }));
                break;
            case Cut::HostChanges:
                consoleSets(M::kHX716Host, P::kHX716Host::kHX716HostID, 0, 0);
                ASSERT_TRUE(processUntil([&] { return addressOf(control).module < 0; }));
                break;
            }
        };
        dragAcross(control, cut, c.locked);
        ASSERT_TRUE(host->windows()->closeWindow(window));
        QCoreApplication::processEvents();
    }
}

// A number typed into a value label is for the channel and control the
// label showed: the console selecting another channel, pairing the mixes so
// that the send's dial becomes a pan, or re-patching the channel to another
// converter input while the editor is open closes it and drops the text, and
// Return then writes nowhere.
TEST_F(RetargetHost, ANumberBeingTypedIsDroppedWhenTheConsoleMovesWhatItWasFor) {
    goOnline();
    enum class Moves { OtherChannel, PairMix12, RePatch };
    // clang-format off
    const struct {
        const char* what;
        const char* label;
        std::set<int> modules; // what the number would write
        Moves moves;
    } cases[] = {
        {"fader level", "faderFaderDisplay", {M::kInputFader}, Moves::OtherChannel},
        {"send 3 level", "mixDialDisplay_3", {M::kInputToMix}, Moves::OtherChannel},
        {"send 1 level, mixes 1 and 2 paired", "mixDialDisplay_1", {M::kInputToMix, M::kInputToMixPan},
         Moves::PairMix12},
        {"head amplifier gain, CH1 re-patched to another converter input", "HADisplay", {M::kHX716},
         Moves::RePatch},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        consoleSets(M::kMixPair, P::kMixPair::kPair, 0, 0);
        consoleSets(M::kHX716Host, P::kHX716Host::kHX716HostID, 0, 1);
        consoleSets(M::kPatchInInput, P::kPatchInInput::kPatchIn, 0, kUnit9Input1);
        QWidget* window = selectedChannelOn(false, 0);
        ASSERT_NE(window, nullptr);
        auto* label = window->findChild<CLabelDisplay_zel7a*>(QLatin1String(c.label));
        ASSERT_NE(label, nullptr);
        ASSERT_TRUE(label->isVisible());
        QTest::mouseDClick(label, Qt::LeftButton);
        NS_Utilities::CNumEdit_zel7a* editor = label->numberEditor();
        ASSERT_TRUE(editor && editor->isOpen());
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("-20"));
        const std::size_t mark = sentSoFar();
        switch (c.moves) {
        case Moves::PairMix12: {
            auto* dial = window->findChild<QWidget*>(QStringLiteral("mixDial_1"));
            ASSERT_NE(dial, nullptr);
            consoleSets(M::kMixPair, P::kMixPair::kPair, 0, 1);
            ASSERT_TRUE(processUntil([&] { return addressOf(dial).module == M::kInputToMixPan; }));
            break;
        }
        case Moves::RePatch: {
            auto* dial = window->findChild<QWidget*>(QStringLiteral("HADial"));
            ASSERT_NE(dial, nullptr);
            const Address before = addressOf(dial);
            consoleSets(M::kPatchInInput, P::kPatchInInput::kPatchIn, 0, kUnit10Input1);
            ASSERT_TRUE(processUntil([&] { return addressOf(dial).channel == before.channel + 1; }));
            break;
        }
        case Moves::OtherChannel:
            consoleSelects(1);
            ASSERT_TRUE(showsChannel(window, 1));
            break;
        }
        EXPECT_FALSE(editor->isOpen()) << "the editor closed with what it was opened for";
        EXPECT_TRUE(editor->text().isEmpty()) << "its text dropped";
        QTest::keyClick(editor, Qt::Key_Return);
        runFor(150);
        const std::set<int> sent = modulesSentSince(mark);
        for (int module : c.modules)
            EXPECT_EQ(sent.count(module), 0u) << "nothing typed reached module " << module;
        consoleSets(M::kMixPair, P::kMixPair::kPair, 0, 0);
        ASSERT_TRUE(host->windows()->closeWindow(window));
        QCoreApplication::processEvents();
    }
}

// A drag whose release never arrives (the console selects a matrix, which
// hides the control under the pointer, and the window system hands the
// release to nothing) holds no later gesture: back on the channel, the next
// drag writes. The pointer is the window system's: every event goes to the
// host's window and finds its widget there.
TEST_F(RetargetHost, AReleaseLostUnderAHiddenControlHoldsNoLaterDrag) {
    goOnline();
    QWidget* window = selectedChannelOn(false, 0);
    ASSERT_NE(window, nullptr);
    auto* csr = window->findChild<CTextSlider_zel7a*>(QStringLiteral("csrEdit"));
    ASSERT_NE(csr, nullptr);
    const Address lcr = addressOf(csr);
    ASSERT_EQ(lcr.module, M::kInputLCR);
    QWindow* top = host->mainWindow()->windowHandle();
    ASSERT_NE(top, nullptr);
    const QList<QPoint> path = dragPath(csr);
    const auto at = [&](QPoint p) { return top->mapFromGlobal(csr->mapToGlobal(p)); };
    ASSERT_EQ(QApplication::widgetAt(csr->mapToGlobal(path.first())), csr) << "the pointer finds the control";
    consolePutsQuarterUp(lcr);
    std::size_t mark = sentSoFar();
    QTest::mousePress(top, Qt::LeftButton, Qt::NoModifier, at(path.first()));
    for (int i = 1; i <= 3; ++i)
        QTest::mouseMove(top, at(path[i]));
    ASSERT_TRUE(waitUntil([&] { return sentTo(mark, lcr); })) << "the drag reached the console";

    consoleSelects(88);
    ASSERT_TRUE(showsChannel(window, 88));
    ASSERT_FALSE(csr->isVisible());
    QTest::mouseRelease(top, Qt::LeftButton, Qt::NoModifier, at(path[3]));
    consoleSelects(0);
    ASSERT_TRUE(showsChannel(window, 0));
    ASSERT_TRUE(csr->isVisible());

    consolePutsQuarterUp(lcr);
    mark = sentSoFar();
    QTest::mousePress(top, Qt::LeftButton, Qt::NoModifier, at(path.first()));
    for (int i = 1; i < path.size(); ++i)
        QTest::mouseMove(top, at(path[i]));
    QTest::mouseRelease(top, Qt::LeftButton, Qt::NoModifier, at(path.last()));
    EXPECT_TRUE(waitUntil([&] { return sentTo(mark, lcr); })) << "the next drag writes";
}

// A name being typed is the name of the channel the field showed: the
// console selecting another channel closes the field and drops the text at
// once, and a Return taken in the very turn the window moved (before any
// refresh the move posts) stores nothing, on either channel.
TEST_F(RetargetHost, ANameBeingTypedIsDroppedWhenTheConsoleSelectsAnotherChannel) {
    goOnline();
    QWidget* window = selectedChannelOn(false, 0);
    ASSERT_NE(window, nullptr);
    auto* name = window->findChild<CNameEditor_zel7a*>(QStringLiteral("customname_display"));
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(name->isVisible());
    host->mainWindow()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host->mainWindow()));
    name->setFocus();
    ASSERT_TRUE(processUntil([&] { return name->hasFocus(); }));
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("ZZ"));
    ASSERT_EQ(name->text(), QStringLiteral("ZZ"));
    const std::size_t mark = sentSoFar();
    ASSERT_TRUE(peer->sendParamChange(M::kBackupKeySelect, P::kBackupKeySelect::kKeySelectSelCh, 0, 1));
    // One turn of posted work at a time, until the window moved.
    QDeadlineTimer patience(console_host::kPatienceMs);
    while (window->property("appliedChannel").toInt() != 1 && !patience.hasExpired()) {
        QCoreApplication::sendPostedEvents();
        QThread::msleep(1);
    }
    ASSERT_EQ(window->property("appliedChannel").toInt(), 1);
    EXPECT_FALSE(name->hasFocus()) << "the field closed";
    EXPECT_NE(name->text(), QStringLiteral("ZZ")) << "its text dropped";
    QTest::keyClick(name, Qt::Key_Return);
    runFor(150);
    EXPECT_EQ(modulesSentSince(mark).count(M::kNameInputChannel), 0u) << "no name was stored";
}

// ---- the CH 1-24 strips

// A send bar dragged on a strip while the console switches pair mode: the
// strip is bound to another address under the drag, and the drag writes no
// more, neither there nor where it began.
TEST_F(RetargetHost, AStripsSendBarLetsGoWhenThePairModeMovesItsBinding) {
    goOnline();
    consoleSets(M::kSetupPairMode, P::kSetupPairMode::kPairMode, 0, 0);
    QWidget* window = openFromMenu({QStringLiteral("INPUT CH"), QStringLiteral("CH 1-24")});
    ASSERT_NE(window, nullptr);
    QWidget* strip = window->findChild<QWidget*>(QStringLiteral("ChannelStrip2"));
    auto* aux = strip ? strip->findChild<CCompositeAux_zel7a*>(QStringLiteral("CompositeAux")) : nullptr;
    ASSERT_NE(aux, nullptr);
    CAuxChild_zel7a* send = aux->send(0);
    ASSERT_TRUE(send && send->m_bound);
    const Address began{send->element, send->parameter, send->channel};
    ASSERT_EQ(began.module, M::kInputToMix);
    ASSERT_EQ(began.channel, 1);
    consoleSets(M::kInputToMix, began.parameter, began.channel, 0);
    ASSERT_TRUE(processUntil([&] { return send->value() == 0; }));
    // The column lays its bars out once its window has settled.
    ASSERT_TRUE(processUntil([&] { return !send->rect().isEmpty(); }));
    const QRect bar = send->rect();
    const auto at = [&](int x) { return QPoint(bar.left() + x, bar.center().y()); };
    // The strip may lie beyond the workspace's edge: the column is given the
    // button's events as the window would hand them on.
    const auto button = [&](QEvent::Type type, int x) {
        QMouseEvent event(type, QPointF(at(x)), aux->mapToGlobal(QPointF(at(x))), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(aux, &event);
    };
    const std::size_t mark = sentSoFar();
    button(QEvent::MouseButtonPress, 4);

    moveTo(aux, at(12));
    ASSERT_TRUE(waitUntil([&] { return sentTo(mark, began); }))
        << "the drag reached the console before the pair mode changed";

    consoleSets(M::kSetupPairMode, P::kSetupPairMode::kPairMode, 0, 1);
    ASSERT_TRUE(processUntil([&] { return send->channel != began.channel; }));
    const Address now{send->element, send->parameter, send->channel};
    const std::size_t cut = sentSoFar();
    const int beganAtCut = storedAt(began), nowAtCut = storedAt(now);
    moveTo(aux, at(24));
    moveTo(aux, at(36));
    button(QEvent::MouseButtonRelease, 40);
    runFor(150);
    EXPECT_EQ(storedAt(now), nowAtCut) << "nothing written where the bar points now";
    EXPECT_EQ(storedAt(began), beganAtCut) << "nor where the drag began";
    EXPECT_EQ(modulesSentSince(cut).count(M::kInputToMix), 0u);
    EXPECT_EQ(send->value(), storedAt(now)) << "the bar shows what its new address holds";
    strip->grab().save(test_support::artefact(
        QStringLiteral("retarget_strip_send_after_pairing@%1x.png").arg(test_support::pictureScale())));
    consoleSets(M::kSetupPairMode, P::kSetupPairMode::kPairMode, 0, 0);
}

struct QuestionCase {
    const char* what;
    bool locked;
    int channel;
    const char* control; // a patch pop-up, or the EQ reset key
    int choice;
    int other; // the channel the console selects while the question is open
    // Where a Yes lands (module, parameter, channel, value); none: nowhere.
    std::optional<ParamWrite> lands;
    std::set<int> modules; // what the change writes to
};

TEST_F(RetargetHost, SelectedChannelQuestionsLandOnTheChannelAskedOrNowhere) {
    goOnline();
    host->memAPI()->MAPI_prefs()->setValue(kPrefConfirmPatchChange, true);
    const std::set<int> outputPatches = {
        M::kPatchOutOMNIOutSrc, M::kPatchOutSlotOutSrc, M::kPatchOutEffectSrc, M::kPatchOutGEQSrc,
        M::kPatchInOMNIOutSrc,  M::kPatchInSlotOutSrc,  M::kPatchInEffectSrc,  M::kPatchInGEQSrc};
    const QuestionCase cases[] = {
        {"mix 1 to OMNI OUT 3, the console selects mix 2",
         false,
         64,
         "csOutPatchPopup",
         3,
         65,
         {},
         outputPatches},
        {"CH1 direct out to S1-5, the console selects CH2",
         false,
         0,
         "faderDirectPopup",
         5,
         1,
         {},
         outputPatches},
        {"matrix 1 insert out to OMNI OUT 4, the console selects matrix 2",
         false,
         88,
         "insertOutOutPopup",
         4,
         89,
         {},
         outputPatches},
        {"stereo A EQ reset, the console selects stereo B", false, 96, "eqFlat", 0, 98, {}, {M::kStereoEQ}},
        {"CH1 EQ reset, the console selects CH2", false, 0, "eqFlat", 0, 1, {}, {M::kInputEQ}},
        // A locked view stays: the answer lands on its channel.
        {"locked CH5 direct out to S1-5, the console selects CH11", true, 4, "faderDirectPopup", 5, 10,
         ParamWrite{M::kPatchInSlotOutSrc, P::kPatchInSlotOutSrc::kSlotOut1 + 4, 0, 4 + 37}, outputPatches},
        {"locked mix 1 to OMNI OUT 3, the console selects mix 2", true, 64, "csOutPatchPopup", 3, 65,
         ParamWrite{M::kPatchOutOMNIOutSrc, P::kPatchOutOMNIOutSrc::kPatchOut, 2, 64 - 63}, outputPatches},
        {"locked stereo A EQ reset, the console selects stereo B",
         true,
         96,
         "eqFlat",
         0,
         98,
         ParamWrite{M::kStereoEQ, P::kStereoEQ::kEQFlat, 0, 1},
         {M::kStereoEQ}},
    };
    for (const QuestionCase& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget* window = selectedChannelOn(c.locked, c.channel);
        ASSERT_NE(window, nullptr);
        test_support::AnswerAfter answers;
        answers.answer = QMessageBox::Yes;
        NS_Utilities::ScopedUserPrompts scoped(&answers);
        answers.during = [&] {
            consoleSelects(c.other);
            if (c.locked)
                runFor(100);
            else
                ASSERT_TRUE(showsChannel(window, c.other));
        };
        const std::size_t mark = sentSoFar();
        if (auto* popup = window->findChild<CPopup_zel7a*>(QLatin1String(c.control)))
            popup->setSelectionConfirm(c.choice);
        else
            QTest::mouseClick(window->findChild<QWidget*>(QLatin1String(c.control)), Qt::LeftButton);
        EXPECT_EQ(answers.questions.size(), 1);
        answers.during = nullptr;
        runFor(150);
        if (c.lands) {
            EXPECT_TRUE(editorWrote(*c.lands));
        }
        // Besides the answer (and the patches it clears), nothing reaches
        // what the change writes to.
        for (const ParamWrite& w : sentSince(mark))
            if (c.modules.count(w.module)) {
                EXPECT_TRUE(c.lands && (w == *c.lands || w.value == 0))
                    << "module " << w.module << " parameter " << w.parameter << " channel " << w.channel
                    << " value " << w.value;
            }
        ASSERT_TRUE(host->windows()->closeWindow(window));
        QCoreApplication::processEvents();
    }
}

// The Qt question itself closes, as No, when the window moves under it.
TEST_F(RetargetHost, AnOpenQuestionClosesWhenTheMainViewMoves) {
    goOnline();
    host->memAPI()->MAPI_prefs()->setValue(kPrefConfirmPatchChange, true);
    QWidget* window = selectedChannelOn(false, 64);
    ASSERT_NE(window, nullptr);
    auto* popup = window->findChild<CPopup_zel7a*>(QStringLiteral("csOutPatchPopup"));
    ASSERT_NE(popup, nullptr);
    bool asked = false, closedByItself = false, rescued = false;
    const QObject timers;
    QTimer::singleShot(0, &timers, [&] {
        asked = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr;
        consoleSelects(65);
        EXPECT_TRUE(showsChannel(window, 65));
        closedByItself = processUntil([] { return QApplication::activeModalWidget() == nullptr; }, 3000);
    });
    QTimer::singleShot(console_host::kPatienceMs, &timers, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            rescued = true;
            box->reject();
        }
    });
    const std::size_t mark = sentSoFar();
    popup->setSelectionConfirm(3);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(closedByItself);
    EXPECT_FALSE(rescued);
    runFor(150);
    for (int module : modulesSentSince(mark))
        EXPECT_TRUE(module < M::kPatchInOMNIOutSrc || module > M::kPatchOutD2trSrc) << "module " << module;
}

// Bands 4 and 8 (and 1 and 5) share the gain dials: only the band shown
// moves them, whatever the other band's type does.
TEST_F(RetargetHost, OnlyTheShownOuterBandsTypeMovesItsGainDial) {
    goOnline();
    QWidget* window = selectedChannelOn(false, 70);
    ASSERT_NE(window, nullptr);
    auto* g1 = window->findChild<CDial_zel7a*>(QStringLiteral("eqG_1"));
    auto* g4 = window->findChild<CDial_zel7a*>(QStringLiteral("eqG_4"));
    ASSERT_TRUE(g1 && g4);
    const struct {
        const char* what;
        bool upper;
        int typeParameter;
        CDial_zel7a* dial;
        int gain;    // the gain the dial shows and the user turns
        int passKey; // the filter key it must not move to
    } cases[] = {
        {"bands 5 to 8 shown, band 4 low-pass", true, P::kMixEQ::kEQ4Type, g4, P::kMixEQ::kEQ8G,
         P::kMixEQ::kEQ8LPFOn},
        {"bands 1 to 4 shown, band 8 low-pass", false, P::kMixEQ::kEQ8Type, g4, P::kMixEQ::kEQ4G,
         P::kMixEQ::kEQ4LPFOn},
        {"bands 5 to 8 shown, band 1 high-pass", true, P::kMixEQ::kEQ1Type, g1, P::kMixEQ::kEQ5G,
         P::kMixEQ::kEQ5HPFOn},
        {"bands 1 to 4 shown, band 5 high-pass", false, P::kMixEQ::kEQ5Type, g1, P::kMixEQ::kEQ1G,
         P::kMixEQ::kEQ1HPFOn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int type : {P::kMixEQ::kEQ1Type, P::kMixEQ::kEQ4Type, P::kMixEQ::kEQ5Type, P::kMixEQ::kEQ8Type})
            consoleSets(M::kMixEQ, type, 6, 0);
        consoleSets(M::kBackupKeySelect, P::kBackupKeySelect::kKeySelectEQUpper, 0, c.upper ? 1 : 0);
        ASSERT_TRUE(processUntil([&] { return c.dial->parameter == c.gain; }));
        consoleSets(M::kMixEQ, c.typeParameter, 6, 2);
        runFor(50);
        EXPECT_EQ(c.dial->parameter, c.gain);
        EXPECT_FALSE(c.dial->altAddressModeOn());
        const std::size_t mark = sentSoFar();
        console_host::turnWheel(c.dial, 1);
        EXPECT_TRUE(waitUntil([&] {
            for (const ParamWrite& w : sentSince(mark))
                if (w.module == M::kMixEQ && w.parameter == c.gain && w.channel == 6)
                    return true;
            return false;
        })) << "the turn reached the gain shown";
        for (const ParamWrite& w : sentSince(mark))
            EXPECT_NE(w.parameter, c.passKey);
    }
    // The band shown still moves its own dial onto its filter key.
    consoleSets(M::kBackupKeySelect, P::kBackupKeySelect::kKeySelectEQUpper, 0, 1);
    ASSERT_TRUE(processUntil([&] { return g4->parameter == P::kMixEQ::kEQ8G; }));
    consoleSets(M::kMixEQ, P::kMixEQ::kEQ8Type, 6, 2);
    ASSERT_TRUE(processUntil([&] { return g4->parameter == P::kMixEQ::kEQ8LPFOn; }));
    EXPECT_TRUE(g4->altAddressModeOn());
}

// ---- the effect racks

TEST_F(RetargetHost, EffectRackDialsLetGoWhenTheirRackOrEffectChanges) {
    goOnline();
    const struct {
        const char* what;
        bool locked;
        bool typeChange; // else the console selects rack 5
        bool stays;
    } cases[] = {
        {"main window, the console selects another rack", false, false, false},
        {"main window, the console loads another effect", false, true, false},
        {"locked window, the console selects another rack", true, false, true},
        {"locked window, the console loads another effect", true, true, false},
    };
    constexpr int kRack = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        consoleSets(M::kNumActiveFx, 0, 0, 8);
        QWidget* window = effectRackOn(c.locked, kRack);
        ASSERT_NE(window, nullptr);
        auto* dial = window->findChild<CDial_zel7a*>(QStringLiteral("dial_group_1"));
        ASSERT_NE(dial, nullptr);
        ASSERT_EQ(addressOf(dial).module, M::kEffect);
        ASSERT_EQ(addressOf(dial).channel, kRack);
        const auto cut = [&] {
            const int count = rebuilds(window);
            if (c.typeChange) {
                consoleSets(M::kEffect, P::kEffect::kEffectType, kRack, kMonoDelayRow);
                ASSERT_TRUE(processUntil([&] { return rebuilds(window) > count; }));
            } else {
                consoleSets(M::kBackupKeySelect, P::kBackupKeySelect::kKeySelectEff, 0, 4);
                if (c.locked)
                    runFor(100);
                else
                    ASSERT_TRUE(processUntil([&] { return rebuilds(window) > count; }));
            }
            EXPECT_EQ(window->property("rack").toInt(), c.stays || c.typeChange ? kRack : 4);
        };
        dragAcross(dial, cut, c.stays);
        ASSERT_TRUE(host->windows()->closeWindow(window));
        QCoreApplication::processEvents();
    }
}

TEST_F(RetargetHost, EffectPatchQuestionsLandOnTheRackAskedOrNowhere) {
    goOnline();
    host->memAPI()->MAPI_prefs()->setValue(kPrefConfirmPatchChange, true);
    constexpr int kRack = 2;
    constexpr int kMix2 = 2;
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked window: the answer lands on its rack"
                            : "main window: the answer is dropped");
        consoleSets(M::kBackupEffectSrc, P::kBackupEffectSrc::kEffectIn1, kRack, 0);
        QWidget* window = effectRackOn(locked, kRack);
        ASSERT_NE(window, nullptr);
        auto* input = window->findChild<CPopup_zel7a*>(QStringLiteral("leftInputChMenu"));
        ASSERT_NE(input, nullptr);
        test_support::AnswerAfter answers;
        answers.answer = QMessageBox::Yes;
        NS_Utilities::ScopedUserPrompts scoped(&answers);
        // The console selects a rack other than the one selected now.
        const int other = stored(M::kBackupKeySelect, P::kBackupKeySelect::kKeySelectEff) == 5 ? 6 : 5;
        answers.during = [&] {
            const int count = rebuilds(window);
            consoleSets(M::kBackupKeySelect, P::kBackupKeySelect::kKeySelectEff, 0, other);
            if (locked)
                runFor(100);
            else
                ASSERT_TRUE(processUntil([&] { return rebuilds(window) > count; }));
        };
        const std::size_t mark = sentSoFar();
        input->setSelectionConfirm(kMix2);
        answers.during = nullptr;
        EXPECT_EQ(answers.questions.size(), 1);
        runFor(150);
        if (locked) {
            EXPECT_TRUE(editorWrote({M::kBackupEffectSrc, P::kBackupEffectSrc::kEffectIn1, kRack, kMix2}));
        }
        for (const ParamWrite& w : sentSince(mark))
            if (w.module == M::kBackupEffectSrc) {
                EXPECT_TRUE(locked && w.channel == kRack) << "rack " << w.channel + 1;
            }
        ASSERT_TRUE(host->windows()->closeWindow(window));
        QCoreApplication::processEvents();
    }
}

// ---- keys

// A key whose window acts on its click, toggle or release (or a key whose
// own target follows the channel's patch) is pressed on one channel or
// rack; the window, or the key's target, moves; the key is let go. The click
// lands nowhere. Clicked where it stands, it lands. A key whose press sends a
// trigger and whose release takes it back (freeze play) takes it back where
// the press sent it, once, also when its window closed under the held key.
// A key the console switches off under the press (disabled by another kind
// of channel, hidden by another effect) and on again takes the next single
// click as a click.
enum class KeyWindow { SelectedChannel, EffectRack, CompT4X, CompT4XS };
enum class KeyCut {
    ConsoleSelects,
    RackButton,
    TypeChange,
    RePatch,
    PortMoves,
    HostChanges,
    EditorMoves,
    WindowCloses,
    SwitchedOff
};
enum class KeyConsole {
    Plain,
    RecallSafeLinked,
    Converter,
    ConverterOnSlot,
    EqualizerK9T,
    Freeze,
    CompT4X,
    CompT4XS
};

struct KeyCase {
    const char* what;
    KeyWindow window;
    const char* key;
    KeyConsole console;
    KeyCut cut;
    int began, moved;      // channels, or racks
    std::set<int> modules; // what the click writes
    const char* trigger;   // the effect trigger its press sends with 1, its release with 0
    bool dialog;           // it opens the pairing dialog
};

TEST_F(RetargetHost, AKeyHeldWhileItsWindowOrTargetMovesClicksNowhere) {
    goOnline();
    consoleSets(M::kNumActiveFx, 0, 0, 8);
    // Questions are answered Yes; the pairing dialog, which runs modally, is
    // recorded and closed.
    test_support::AnswerAfter answers;
    answers.answer = QMessageBox::Yes;
    NS_Utilities::ScopedUserPrompts scoped(&answers);
    QStringList dialogs;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<CPairingDialog*>(QApplication::activeModalWidget())) {
            dialogs << QStringLiteral("%1|%2").arg(dialog->pairAddress()).arg(dialog->channel());
            dialog->close();
        }
    });
    closer.start(20);

    using W = KeyWindow;
    using C = KeyCut;
    using K = KeyConsole;
    // clang-format off
    const KeyCase cases[] = {
        {"DCA group 1 of CH1, the console selects CH3", W::SelectedChannel, "dca_1", K::Plain, C::ConsoleSelects, 0,
         2, {M::kInputDCA}, nullptr, false},
        {"mute group 1 of CH1, the console selects CH3", W::SelectedChannel, "mute_1", K::Plain, C::ConsoleSelects,
         0, 2, {M::kInputMute}, nullptr, false},
        {"EQ flat of CH1 (answered Yes), the console selects CH3", W::SelectedChannel, "eqFlat", K::Plain,
         C::ConsoleSelects, 0, 2, {M::kInputEQ}, nullptr, false},
        {"recall safe of CH1 linked to its converter, the console selects CH3", W::SelectedChannel, "delayRecall",
         K::RecallSafeLinked, C::ConsoleSelects, 0, 2, {M::kSetupRecallSafeIn, M::kSetupRecallSafeHA}, nullptr,
         false},
        {"pair key of CH1, the console selects CH3", W::SelectedChannel, "pair_button", K::Plain,
         C::ConsoleSelects, 0, 2, {M::kInputPair}, nullptr, true},
        {"pair key of sends 1 and 2 on CH1, the console selects mix 1", W::SelectedChannel, "pair_button_1",
         K::Plain, C::ConsoleSelects, 0, 64, {M::kMixPair, M::kMatrixPair}, nullptr, true},
        {"+48V of the converter input on CH1, the console re-patches CH1", W::SelectedChannel, "onof48v",
         K::Converter, C::RePatch, 0, 0, {M::kHX716}, nullptr, false},
        {"+48V of the converter input on CH1, the console moves CH1's slot from unit 5 to unit 2",
         W::SelectedChannel, "onof48v", K::ConverterOnSlot, C::PortMoves, 0, 0, {M::kHX716}, nullptr, false},
        {"+48V of the converter input on CH1, the console gives up the converter host", W::SelectedChannel,
         "onof48v", K::Converter, C::HostChanges, 0, 0, {M::kHX716}, nullptr, false},
        {"EQUALIZERK9T flat on rack 3, the console selects rack 5", W::EffectRack, "flat_btn", K::EqualizerK9T,
         C::ConsoleSelects, 2, 4, {M::kEffect}, nullptr, false},
        {"freeze play on rack 3, the console selects rack 5", W::EffectRack, "playButton", K::Freeze,
         C::ConsoleSelects, 2, 4, {M::kBackupEffect}, "FRZPLAY_", false},
        {"freeze play on rack 3, the window's rack button selects rack 5", W::EffectRack, "playButton", K::Freeze,
         C::RackButton, 2, 4, {M::kBackupEffect}, "FRZPLAY_", false},
        {"freeze play on rack 3, the console loads a reverb into rack 3", W::EffectRack, "playButton", K::Freeze,
         C::TypeChange, 2, 4, {M::kBackupEffect}, "FRZPLAY_", false},
        {"freeze play on rack 3, the window closes", W::EffectRack, "playButton", K::Freeze, C::WindowCloses, 2, 4,
         {M::kBackupEffect}, "FRZPLAY_", false},
        {"COMPT4X knee 1 on rack 3, the host moves the editor to rack 5", W::CompT4X, "t4x_swKneeButton_1",
         K::CompT4X, C::EditorMoves, 2, 4, {M::kEffect}, nullptr, false},
        {"COMPT4X knee 2 on rack 3, the host moves the editor to rack 5", W::CompT4X, "t4x_swKneeButton_2",
         K::CompT4X, C::EditorMoves, 2, 4, {M::kEffect}, nullptr, false},
        {"COMPT4X link 1 on rack 3, the host moves the editor to rack 5", W::CompT4X, "t4x_swLinkButton_1",
         K::CompT4X, C::EditorMoves, 2, 4, {M::kEffect}, nullptr, false},
        {"COMPT4X link 2 on rack 3, the host moves the editor to rack 5", W::CompT4X, "t4x_swLinkButton_2",
         K::CompT4X, C::EditorMoves, 2, 4, {M::kEffect}, nullptr, false},
        {"COMPT4XS knee on rack 3, the host moves the editor to rack 5", W::CompT4XS, "t4x_swKneeButton",
         K::CompT4XS, C::EditorMoves, 2, 4, {M::kEffect}, nullptr, false},
        {"EQ upper key of MIX 1, off while the console selects CH1", W::SelectedChannel, "eqUpper", K::Plain,
         C::SwitchedOff, 64, 0, {M::kBackupKeySelect}, nullptr, false},
        {"pre key of MIX 1's fader, off while the console selects CH1", W::SelectedChannel, "faderPre", K::Plain,
         C::SwitchedOff, 64, 0, {M::kMixToStereo}, nullptr, false},
        {"freeze play on rack 3, hidden while the console loads a reverb into rack 3", W::EffectRack, "playButton",
         K::Freeze, C::SwitchedOff, 2, 4, {M::kBackupEffect}, "FRZPLAY_", false},
        {"EQUALIZERK9T flat on rack 3, hidden while the console loads a reverb into rack 3", W::EffectRack,
         "flat_btn", K::EqualizerK9T, C::SwitchedOff, 2, 4, {M::kEffect}, nullptr, false},
    };
    // clang-format on
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The rack window opens on its rack before the rack's effect is
        // loaded (it sets the rack up for itself first); an editor opens on
        // a rack that holds its effect.
        QPointer<QWidget> window;
        if (c.window == W::EffectRack)
            window = effectRackOn(false, c.began);
        // The console: what the click needs to write something.
        switch (c.console) {
        case K::Plain:
            break;
        case K::RecallSafeLinked:
            consoleSets(M::kSetupPreferenceByte, P::kSetupPreferenceByte::kPreference, 7, 1);
            consoleSets(M::kHX716Host, P::kHX716Host::kHX716HostID, 0, 1);
            consoleSets(M::kPatchInInput, P::kPatchInInput::kPatchIn, c.began, kUnit9Input1);
            consoleSets(M::kPatchInInput, P::kPatchInInput::kPatchIn, c.moved, kUnit10Input1);
            for (int channel : {c.began, c.moved})
                consoleSets(M::kSetupRecallSafeIn, P::kSetupRecallSafeIn::kRecallSafeOn, channel, 0);
            break;
        case K::Converter:
        case K::ConverterOnSlot:
            consoleSets(M::kHX716Host, P::kHX716Host::kHX716HostID, 0, 1);
            consoleSlotOnUnit(5);
            consoleSets(M::kPatchInInput, P::kPatchInInput::kPatchIn, c.began,
                        c.console == K::Converter ? kUnit9Input1 : kSlot1Input1);
            for (int unit : {2, 5, 9, 10})
                consoleSets(M::kHX716, P::kHX716::kHX716Phantom1, unit, 0);
            break;
        case K::EqualizerK9T:
        case K::Freeze:
            for (int rack : {c.began, c.moved}) {
                consoleSets(M::kEffect, P::kEffect::kEffectType, rack,
                            c.console == K::Freeze ? kFreezeRow : kEqualizerK9TRow);
                // Off its default, so that the flat writes it.
                consoleSets(M::kEffect, P::kEffect::kEffectParam3, rack,
                            stored(M::kEffect, P::kEffect::kEffectParam3, rack) == 0 ? 1 : 0);
            }
            break;
        case K::CompT4X:
        case K::CompT4XS:
            for (int rack : {c.began, c.moved}) {
                consoleSets(M::kEffect, P::kEffect::kEffectUtility, rack, 1);
                consoleSets(M::kEffect, P::kEffect::kEffectType, rack,
                            c.console == K::CompT4X ? effect_editors_host::kT4XRow
                                                    : effect_editors_host::kT4XSRow);
            }
            break;
        }
        // The window, on where the key begins.
        const QUuid editorClass =
            c.window == W::CompT4X ? effect_editors_host::kT4XClass : effect_editors_host::kT4XSClass;
        IGenericEditorPluginInterface_zel7a* editors = nullptr;
        switch (c.window) {
        case W::SelectedChannel:
            window = selectedChannelOn(false, c.began);
            break;
        case W::EffectRack:
            break;
        case W::CompT4X:
        case W::CompT4XS: {
            long code = 0;
            window = host->windows()->openEditor(editorClass, 1, true, &code);
            ASSERT_NE(window, nullptr);
            host->services()->GetPlugIn(editorClass, &editors);
            ASSERT_NE(editors, nullptr);
            ASSERT_EQ(editors->SetWindowUnit(window, c.began + 1), kAddOnOK);
            runFor(60);
            break;
        }
        }
        ASSERT_NE(window, nullptr);
        auto* key = window->findChild<QAbstractButton*>(QLatin1String(c.key));
        ASSERT_NE(key, nullptr);
        ASSERT_TRUE(processUntil([&] { return key->isVisible() && key->isEnabled(); }));

        // What the key's window sent since marks: writes, triggers to rack,
        // pairing dialogs.
        struct Marks {
            std::size_t writes, messages;
            qsizetype dialogs;
        };
        const auto mark = [&] { return Marks{sentSoFar(), peer->fromEditor().size(), dialogs.size()}; };
        // The key's triggers since m, each as rack and value.
        const auto triggers = [&](const Marks& m) { return triggersSince(m.messages, c.trigger); };
        // The key's writes and dialogs since m.
        const auto wrote = [&](const Marks& m) {
            int n = 0;
            for (const ParamWrite& w : sentSince(m.writes))
                n += c.modules.count(w.module) ? 1 : 0;
            return n + int(dialogs.size() - m.dialogs);
        };
        const auto landed = [&](const Marks& m, int target) {
            const auto sent = triggers(m);
            return wrote(m) + int(std::count(sent.begin(), sent.end(), std::pair(target, 0)));
        };
        const auto releaseAfterClickDelay = [] { runFor(NSControls::timing().controlClickDelayMs + 50); };
        // Before each click of a key switched off and on, the console gives
        // it something to write: a key of an exclusive pair (the EQ's upper
        // bands) cannot be hit while on, the flat writes a gain off its
        // default only.
        const auto readyToWrite = [&] {
            if (c.cut != C::SwitchedOff)
                return;
            const auto* onOff = qobject_cast<COnOffButton_zel7a*>(key);
            const Address at = addressOf(key);
            if (onOff && onOff->boolClipValue() != 0 && at.module >= 0)
                consoleSets(at.module, at.parameter, at.channel, 0);
            if (c.console == K::EqualizerK9T) {
                const int flat = host->memAPI()->MAPI_defaultValue(M::kEffect, P::kEffect::kEffectParam3,
                                                                   short(c.began), 0, nullptr);
                if (stored(M::kEffect, P::kEffect::kEffectParam3, c.began) == flat)
                    consoleSets(M::kEffect, P::kEffect::kEffectParam3, c.began, flat == 0 ? 1 : 0);
            }
        };
        // The console switches the key off (true) or on again.
        const auto consoleSwitches = [&](bool off) {
            if (c.window == W::SelectedChannel) {
                consoleSelects(off ? c.moved : c.began);
                ASSERT_TRUE(showsChannel(window, off ? c.moved : c.began));
            } else {
                // A reverb has neither key.
                const int count = rebuilds(window);
                consoleSets(M::kEffect, P::kEffect::kEffectType, c.began,
                            off                      ? kReverbHallRow
                            : c.console == K::Freeze ? kFreezeRow
                                                     : kEqualizerK9TRow);
                ASSERT_TRUE(processUntil([&] { return rebuilds(window) > count; }));
            }
            if (off)
                EXPECT_TRUE(processUntil([&] { return !key->isEnabled() || !key->isVisible(); }))
                    << "the key is switched off under the press";
            else
                ASSERT_TRUE(processUntil([&] { return key->isVisible() && key->isEnabled(); }));
        };

        // A single click where the key began lands there.
        const auto clickLands = [&](const char* what) {
            readyToWrite();
            releaseAfterClickDelay();
            const Marks clicked = mark();
            QTest::mouseClick(key, Qt::LeftButton);
            EXPECT_TRUE(waitUntil([&] { return landed(clicked, c.began) > 0; })) << what;
        };

        clickLands("the click lands where it was made");
        releaseAfterClickDelay();

        readyToWrite();
        const Marks held = mark();
        QPointer<QAbstractButton> heldKey = key;
        QTest::mousePress(key, Qt::LeftButton);
        switch (c.cut) {
        case C::SwitchedOff:
            ASSERT_NO_FATAL_FAILURE(consoleSwitches(true));
            break;
        case C::ConsoleSelects:
        case C::RackButton:
            if (c.window == W::SelectedChannel) {
                consoleSelects(c.moved);
                ASSERT_TRUE(showsChannel(window, c.moved));
            } else {
                const int count = rebuilds(window);
                if (c.cut == C::RackButton) {
                    // The pointer is held on the key, and the window system
                    // gives it every press until its release: the rack
                    // button is clicked as the keyboard or an accessibility
                    // tool clicks it.
                    auto* rackButton =
                        window->findChild<QAbstractButton*>(QStringLiteral("effect_no_%1").arg(c.moved + 1));
                    ASSERT_NE(rackButton, nullptr);
                    rackButton->click();
                } else {
                    consoleSets(M::kBackupKeySelect, P::kBackupKeySelect::kKeySelectEff, 0, c.moved);
                }
                ASSERT_TRUE(processUntil(
                    [&] { return window->property("rack").toInt() == c.moved && rebuilds(window) > count; }));
            }
            break;
        case C::TypeChange: {
            const int count = rebuilds(window);
            consoleSets(M::kEffect, P::kEffect::kEffectType, c.began, kReverbHallRow);
            ASSERT_TRUE(processUntil([&] { return rebuilds(window) > count; }));
            EXPECT_FALSE(key->isVisible()) << "the reverb has no freeze: the key is hidden under the pointer";
            break;
        }
        case C::WindowCloses:
            ASSERT_TRUE(host->windows()->closeWindow(window));
            QCoreApplication::processEvents();
            break;
        case C::RePatch:
        case C::PortMoves:
        case C::HostChanges: {
            auto* phantom = dynamic_cast<C48V_zel7a*>(key);
            ASSERT_NE(phantom, nullptr);
            const int unit = phantom->target().channel;
            if (c.cut == C::RePatch) {
                consoleSets(M::kPatchInInput, P::kPatchInInput::kPatchIn, c.began, kUnit10Input1);
                ASSERT_TRUE(processUntil([&] { return phantom->target().channel == unit + 1; }));
            } else if (c.cut == C::PortMoves) {
                ASSERT_EQ(unit, 5);
                consoleSlotOnUnit(2);
                ASSERT_TRUE(processUntil([&] { return phantom->target().channel == 2; }));
            } else {
                consoleSets(M::kHX716Host, P::kHX716Host::kHX716HostID, 0, 0);
                ASSERT_TRUE(processUntil([&] { return !phantom->hasTarget(); }));
            }
            break;
        }
        case C::EditorMoves:
            ASSERT_EQ(editors->SetWindowUnit(window, c.moved + 1), kAddOnOK);
            break;
        }
        // A key hidden under the pointer gets no release: the window system
        // has nowhere to send it.
        if (heldKey && heldKey->isVisible())
            QTest::mouseRelease(heldKey, Qt::LeftButton);
        runFor(150);
        EXPECT_EQ(wrote(held), 0) << "the key clicked nowhere";
        if (c.trigger) {
            const std::vector<std::pair<int, int>> pressAndRelease{{c.began, 1}, {c.began, 0}};
            EXPECT_EQ(triggers(held), pressAndRelease) << "the release took back the press where it was sent";
        }
        if (c.cut == C::SwitchedOff) {
            ASSERT_NO_FATAL_FAILURE(consoleSwitches(false));
            clickLands("the next single click lands");
        }
        if (c.cut != C::WindowCloses) {
            ASSERT_TRUE(host->windows()->closeWindow(window));
            QCoreApplication::processEvents();
        }
    }
}

// ---- the converter controls

// The selected channel's head amplifier, the one of its insert section (CH1's
// insert patched to the converter), the input strip's.
enum class ConverterWindow { SelectedChannel, SelectedChannelInsert, InputStrips };
enum class ConverterMove { RePatch, PortMoves, HostChanges };

class ConverterControls : public RetargetHost {
protected:
    // The console's converter set-up: this console hosts the converters,
    // slot 1 is on unit 5, CH1 takes source; both units' inputs 1 a quarter
    // up and their phantom power off.
    void consoleConverters(int source, ConverterWindow which = ConverterWindow::SelectedChannel) {
        consoleSets(M::kHX716Host, P::kHX716Host::kHX716HostID, 0, 1);
        consoleSlotOnUnit(5);
        for (int unit : {2, 5, 9, 10}) {
            consolePutsQuarterUp(Address{M::kHX716, P::kHX716::kHX716Gain1, unit});
            consoleSets(M::kHX716, P::kHX716::kHX716Phantom1, unit, 0);
        }
        consoleSets(M::kPatchInInsertInput, P::kPatchInInsertInput::kPatchIn, 0, 0);
        consoleSets(patchOf(which), 0, 0, source);
    }
    // The patch the window's converter controls follow (its parameter 0).
    static int patchOf(ConverterWindow which) {
        return which == ConverterWindow::SelectedChannelInsert ? M::kPatchInInsertInput : M::kPatchInInput;
    }

    // CH1's +48V key and gain dial in the window, shown.
    struct Controls {
        QPointer<QWidget> window;
        QPointer<C48V_zel7a> phantom;
        QPointer<C48VDial_zel7a> gain;
    };
    Controls converterControlsOf(ConverterWindow which) {
        Controls c;
        if (which != ConverterWindow::InputStrips) {
            const bool insert = which == ConverterWindow::SelectedChannelInsert;
            c.window = selectedChannelOn(false, 0);
            if (c.window) {
                c.phantom = c.window->findChild<C48V_zel7a*>(insert ? QStringLiteral("insertOnof48v")
                                                                    : QStringLiteral("onof48v"));
                c.gain = c.window->findChild<C48VDial_zel7a*>(insert ? QStringLiteral("insertHADial")
                                                                     : QStringLiteral("HADial"));
            }
        } else {
            c.window = openFromMenu({QStringLiteral("INPUT CH"), QStringLiteral("CH 1-24")});
            QWidget* strip =
                c.window ? c.window->findChild<QWidget*>(QStringLiteral("ChannelStrip1")) : nullptr;
            if (strip) {
                c.phantom = strip->findChild<C48V_zel7a*>(QStringLiteral("onof48v"));
                c.gain = strip->findChild<C48VDial_zel7a*>(QStringLiteral("dialHaGain"));
            }
        }
        EXPECT_TRUE(c.phantom && c.gain);
        if (c.phantom && c.gain) {
            EXPECT_EQ(c.gain->channel, 0);
            EXPECT_TRUE(processUntil([&] { return c.phantom->isVisible() && c.gain->isVisible(); }));
        }
        return c;
    }

    void closeWindow(QWidget* window) {
        if (window) {
            ASSERT_TRUE(host->windows()->closeWindow(window));
            QCoreApplication::processEvents();
        }
    }

    // The units the editor sent converter input 1's parameter to since mark.
    std::set<int> unitsSent(std::size_t mark, int parameter) const {
        std::set<int> units;
        for (const ParamWrite& w : sentSince(mark))
            if (w.module == M::kHX716 && w.parameter == parameter)
                units.insert(w.channel);
        return units;
    }
    std::set<int> modulesOtherThanConverters(std::size_t mark) const {
        std::set<int> modules = modulesSentSince(mark);
        modules.erase(M::kHX716);
        return modules;
    }
};

// After the console re-patches CH1, moves its slot to another converter
// unit or gives up hosting the converters, a click of CH1's +48V key and a
// notch of its gain dial reach the converter input CH1 leads to now, and
// nothing reaches the one it led to before; with no input behind CH1 both
// are off and write nothing. In the selected channel and the input strips.
TEST_F(ConverterControls, ActWhereTheirChannelsPatchLeadsNow) {
    goOnline();
    using W = ConverterWindow;
    using V = ConverterMove;
    // clang-format off
    const struct {
        const char* what;
        W window;
        V move;
        int source;
        int before, after; // units, -1 for none
    } cases[] = {
        {"selected channel, CH1 re-patched from unit 9 to unit 10", W::SelectedChannel, V::RePatch, kUnit9Input1, 9, 10},
        {"selected channel, CH1's slot moved from unit 5 to unit 2", W::SelectedChannel, V::PortMoves, kSlot1Input1, 5, 2},
        {"selected channel, the console gives up the converter host", W::SelectedChannel, V::HostChanges, kUnit9Input1, 9, -1},
        {"input strips, CH1 re-patched from unit 9 to unit 10", W::InputStrips, V::RePatch, kUnit9Input1, 9, 10},
        {"input strips, CH1's slot moved from unit 5 to unit 2", W::InputStrips, V::PortMoves, kSlot1Input1, 5, 2},
        {"input strips, the console gives up the converter host", W::InputStrips, V::HostChanges, kUnit9Input1, 9, -1},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        consoleConverters(c.source);
        Controls controls = converterControlsOf(c.window);
        ASSERT_TRUE(controls.phantom && controls.gain);
        ASSERT_EQ(controls.phantom->target().channel, c.before);
        ASSERT_EQ(addressOf(controls.gain).channel, c.before);

        switch (c.move) {
        case V::RePatch:
            consoleSets(M::kPatchInInput, P::kPatchInInput::kPatchIn, 0, kUnit10Input1);
            break;
        case V::PortMoves:
            consoleSlotOnUnit(2);
            break;
        case V::HostChanges:
            consoleSets(M::kHX716Host, P::kHX716Host::kHX716HostID, 0, 0);
            break;
        }
        const int now = c.after;
        ASSERT_TRUE(processUntil([&] {
            return (now < 0 ? !controls.phantom->hasTarget() : controls.phantom->target().channel == now) &&
                   addressOf(controls.gain).channel == now;
        })) << "both controls follow the console";

        runFor(NSControls::timing().controlClickDelayMs + 50);
        const std::size_t mark = sentSoFar();
        QTest::mouseClick(controls.phantom, Qt::LeftButton);
        runFor(NSControls::timing().controlClickDelayMs + 50);
        console_host::turnWheel(controls.gain, 2);
        runFor(150);
        if (now < 0) {
            EXPECT_FALSE(controls.phantom->isEnabled());
            EXPECT_FALSE(controls.gain->isEnabled());
            EXPECT_TRUE(unitsSent(mark, P::kHX716::kHX716Phantom1).empty());
            EXPECT_TRUE(unitsSent(mark, P::kHX716::kHX716Gain1).empty());
        } else {
            EXPECT_TRUE(waitUntil([&] {
                return peer->value(M::kHX716, P::kHX716::kHX716Phantom1, now) == 1;
            })) << "the click switched the input behind CH1 now";
            EXPECT_EQ(unitsSent(mark, P::kHX716::kHX716Phantom1), std::set<int>{now});
            EXPECT_EQ(unitsSent(mark, P::kHX716::kHX716Gain1), std::set<int>{now});
        }
        EXPECT_EQ(peer->value(M::kHX716, P::kHX716::kHX716Phantom1, c.before), 0)
            << "the input CH1 left keeps its phantom power off";
        EXPECT_EQ(modulesOtherThanConverters(mark), std::set<int>{});
        closeWindow(controls.window);
    }
}

// An edit of the gain taken in the gap between the console's re-patch of
// CH1 reaching the memory and the window hearing of it lands on the
// converter input the window shows, never on the one the memory holds
// already. The GUI thread is held until the memory holds the re-patch, then
// one queued event is delivered: a notch of the wheel, an Up key, a move of
// a drag begun before, a number typed with Return.
TEST_F(ConverterControls, AGainEditTakenBeforeTheWindowHearsOfARePatchLandsOnTheInputShown) {
    goOnline();
    using W = ConverterWindow;
    enum class Edit { Wheel, UpKey, DragMove, TypedReturn };
    const struct {
        const char* what;
        W window;
        Edit edit;
    } cases[] = {
        {"selected channel, a wheel notch", W::SelectedChannel, Edit::Wheel},
        {"selected channel, the Up key", W::SelectedChannel, Edit::UpKey},
        {"selected channel, a drag's move", W::SelectedChannel, Edit::DragMove},
        {"selected channel, a number typed with Return", W::SelectedChannel, Edit::TypedReturn},
        {"selected channel's insert, a wheel notch", W::SelectedChannelInsert, Edit::Wheel},
        {"selected channel's insert, a drag's move", W::SelectedChannelInsert, Edit::DragMove},
        {"input strips, a wheel notch", W::InputStrips, Edit::Wheel},
        {"input strips, the Up key", W::InputStrips, Edit::UpKey},
        {"input strips, a drag's move", W::InputStrips, Edit::DragMove},
    };
    const Address shown{M::kHX716, P::kHX716::kHX716Gain1, 9};
    const Address held{M::kHX716, P::kHX716::kHX716Gain1, 10};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        consoleConverters(kUnit9Input1, c.window);
        Controls controls = converterControlsOf(c.window);
        ASSERT_TRUE(controls.gain);
        C48VDial_zel7a* dial = controls.gain;
        ASSERT_EQ(addressOf(dial), shown);
        ASSERT_TRUE(processUntil([&] { return shownValue(dial) == storedAt(shown); }));

        // What the event is and whom it is for, set up before the gap.
        QObject* receiver = dial;
        QEvent* event = nullptr;
        const QList<QPoint> path = dragPath(dial);
        const QPointF centre = QRectF(dial->rect()).center();
        switch (c.edit) {
        case Edit::Wheel:
            event = new QWheelEvent(centre, dial->mapToGlobal(centre), QPoint(), QPoint(0, 240), Qt::NoButton,
                                    Qt::NoModifier, Qt::NoScrollPhase, false);
            break;
        case Edit::UpKey:
            event = new QKeyEvent(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
            break;
        case Edit::DragMove:
            QTest::mousePress(dial, Qt::LeftButton, Qt::NoModifier, path.first());
            moveTo(dial, path[1]);
            event = new QMouseEvent(QEvent::MouseMove, QPointF(path[5]), dial->mapToGlobal(QPointF(path[5])),
                                    Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            break;
        case Edit::TypedReturn: {
            auto* label = controls.window->findChild<CLabelDisplay_zel7a*>(QStringLiteral("HADisplay"));
            ASSERT_NE(label, nullptr);
            QTest::mouseDClick(label, Qt::LeftButton);
            NS_Utilities::CNumEdit_zel7a* editor = label->numberEditor();
            ASSERT_TRUE(editor && editor->isOpen());
            editor->selectAll();
            QTest::keyClicks(editor, QStringLiteral("-20"));
            receiver = editor;
            event = new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            break;
        }
        }
        const QEvent::Type type = event->type();
        runFor(50);
        const int shownBefore = storedAt(shown);
        const int heldBefore = storedAt(held);
        const std::size_t mark = sentSoFar();
        QCoreApplication::postEvent(receiver, event);

        const int patch = patchOf(c.window);
        ASSERT_TRUE(peer->sendParamChange(patch, 0, 0, kUnit10Input1));
        QDeadlineTimer patience(console_host::kPatienceMs);
        while (stored(patch, 0, 0) != kUnit10Input1 && !patience.hasExpired())
            QThread::msleep(1);
        ASSERT_EQ(stored(patch, 0, 0), kUnit10Input1) << "the memory holds the re-patch";
        ASSERT_EQ(addressOf(dial), shown) << "the window has not heard of it";
        QCoreApplication::sendPostedEvents(receiver, type);
        EXPECT_NE(storedAt(shown), shownBefore) << "the edit landed on the input shown";
        EXPECT_EQ(storedAt(held), heldBefore) << "nothing landed on the input the memory holds";

        ASSERT_TRUE(processUntil([&] { return addressOf(dial) == held; })) << "the window hears of it";
        if (c.edit == Edit::DragMove) {
            for (int i = 6; i < path.size(); ++i)
                moveTo(dial, path[i]);
            QTest::mouseRelease(dial, Qt::LeftButton, Qt::NoModifier, path.last());
        }
        runFor(150);
        EXPECT_TRUE(sentTo(mark, shown));
        EXPECT_FALSE(sentTo(mark, held)) << "the console's input now behind CH1 got nothing";
        EXPECT_EQ(storedAt(held), heldBefore);
        closeWindow(controls.window);
    }
}

// ---- held keys and scrolls

// The repeats of a key held on a control and the updates of a phased scroll
// are one gesture, begun on the channel the control showed: when the console
// selects another channel under it, the rest writes nowhere. A key pressed
// afresh on the new channel writes there.
TEST_F(RetargetHost, AHeldKeyOrAPhasedScrollEndsWhenTheConsoleSelectsAnotherChannel) {
    goOnline();
    enum class Held { Key, Scroll };
    const struct {
        const char* what;
        const char* control;
        Held held;
        Qt::Key key;
    } cases[] = {
        {"Up held on the fader", "stereoFader", Held::Key, Qt::Key_Up},
        {"PageUp held on send 3", "mixDial_3", Held::Key, Qt::Key_PageUp},
        {"a phased scroll on the fader", "stereoFader", Held::Scroll, Qt::Key_unknown},
        {"a phased scroll on send 3", "mixDial_3", Held::Scroll, Qt::Key_unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget* window = selectedChannelOn(false, 0);
        ASSERT_NE(window, nullptr);
        auto* control = window->findChild<QWidget*>(QLatin1String(c.control));
        ASSERT_NE(control, nullptr);
        const Address began = addressOf(control);
        Address other = began;
        other.channel = 1;
        consolePutsQuarterUp(other);
        const int quarter = consolePutsQuarterUp(began);
        ASSERT_TRUE(processUntil([&] { return shownValue(control) == quarter; }));

        const QPointF centre = QRectF(control->rect()).center();
        const auto scroll = [&](Qt::ScrollPhase phase) {
            QWheelEvent event(centre, control->mapToGlobal(centre), QPoint(),
                              phase == Qt::ScrollUpdate ? QPoint(0, 120) : QPoint(), Qt::NoButton,
                              Qt::NoModifier, phase, false);
            QCoreApplication::sendEvent(control, &event);
        };
        const auto key = [&](QEvent::Type type, bool repeat) {
            QKeyEvent event(type, c.key, Qt::NoModifier, QString(), repeat);
            QCoreApplication::sendEvent(control, &event);
        };
        // The first event, then a repeat or update at a time.
        const auto first = [&] {
            if (c.held == Held::Key)
                key(QEvent::KeyPress, false);
            else
                scroll(Qt::ScrollBegin), scroll(Qt::ScrollUpdate);
        };
        const auto more = [&] {
            if (c.held == Held::Key)
                key(QEvent::KeyRelease, true), key(QEvent::KeyPress, true);
            else
                scroll(Qt::ScrollUpdate);
        };
        const auto end = [&] {
            if (c.held == Held::Key)
                key(QEvent::KeyRelease, false);
            else
                scroll(Qt::ScrollEnd);
        };

        std::size_t mark = sentSoFar();
        first();
        more();
        ASSERT_TRUE(waitUntil([&] { return sentTo(mark, began); })) << "the held key or scroll writes";

        consoleSelects(1);
        ASSERT_TRUE(showsChannel(window, 1));
        ASSERT_EQ(addressOf(control), other);
        const int beganAtCut = storedAt(began);
        const int otherAtCut = storedAt(other);
        mark = sentSoFar();
        for (int i = 0; i < 3; ++i)
            more();
        end();
        runFor(150);
        EXPECT_EQ(storedAt(began), beganAtCut) << "nothing more where it began";
        EXPECT_EQ(storedAt(other), otherAtCut) << "nothing on the channel selected under it";
        EXPECT_FALSE(sentTo(mark, began));
        EXPECT_FALSE(sentTo(mark, other));

        first();
        end();
        EXPECT_TRUE(waitUntil([&] { return sentTo(mark, other); })) << "begun afresh, it writes where it is";
        ASSERT_TRUE(host->windows()->closeWindow(window));
        QCoreApplication::processEvents();
        consoleSelects(0);
    }
}

// The rest of a phased scroll or of a held key whose control went (its
// window closed under it) writes nothing, wherever the window system hands
// it: the selected channel's pan on CH1, its window over strip 5's pan of
// CH 1-24. The scroll's updates then reach strip 5's pan under the pointer,
// the key's repeats whatever holds the focus. A scroll begun afresh there is
// a gesture of its own.
TEST_F(RetargetHost, TheRestOfAScrollOrHeldKeyWhoseWindowClosedWritesNothing) {
    goOnline();
    enum class Held { Scroll, Key };
    const struct {
        const char* what;
        Held held;
    } cases[] = {
        {"a phased scroll", Held::Scroll},
        {"Up held", Held::Key},
    };
    QWindow* top = host->mainWindow()->windowHandle();
    ASSERT_NE(top, nullptr);
    QWidget* strips = openFromMenu({QStringLiteral("INPUT CH"), QStringLiteral("CH 1-24")});
    ASSERT_NE(strips, nullptr);
    QWidget* strip5 = strips->findChild<QWidget*>(QStringLiteral("ChannelStrip5"));
    auto* below = strip5 ? strip5->findChild<CDial_zel7a*>(QStringLiteral("dialPan")) : nullptr;
    ASSERT_NE(below, nullptr);
    const Address belowAt = addressOf(below);
    ASSERT_EQ(belowAt.channel, 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget* window = selectedChannelOn(false, 0);
        ASSERT_NE(window, nullptr);
        QPointer<QWidget> pan = window->findChild<QWidget*>(QStringLiteral("faderStereoPan"));
        ASSERT_NE(pan, nullptr);
        const Address began = addressOf(pan);
        ASSERT_EQ(began, (Address{belowAt.module, belowAt.parameter, 0}));
        consolePutsQuarterUp(belowAt);
        const int quarter = consolePutsQuarterUp(began);
        ASSERT_TRUE(processUntil([&] { return shownValue(pan) == quarter; }));

        // The window moved so that its pan lies over strip 5's.
        const QPoint spot = below->mapToGlobal(below->rect().center());
        QWidget* frame = window;
        while (frame->windowType() != Qt::SubWindow && frame->parentWidget())
            frame = frame->parentWidget();
        frame->move(frame->pos() + spot - pan->mapToGlobal(pan->rect().center()));
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::widgetAt(spot), pan.data());
        const QPointF at = top->mapFromGlobal(QPointF(spot));

        // What the window system hands on: a scroll to the widget under the
        // pointer, a key to the one that holds the focus.
        const auto scroll = [&](Qt::ScrollPhase phase) {
            QWheelEvent event(at, QPointF(spot), QPoint(),
                              phase == Qt::ScrollUpdate ? QPoint(0, 120) : QPoint(), Qt::NoButton,
                              Qt::NoModifier, phase, false);
            QCoreApplication::sendEvent(top, &event);
        };
        const auto key = [&](QEvent::Type type, bool repeat) {
            qt_handleKeyEvent(top, type, Qt::Key_Up, Qt::NoModifier, QString(), repeat);
        };
        const auto more = [&] {
            if (c.held == Held::Scroll)
                scroll(Qt::ScrollUpdate);
            else
                key(QEvent::KeyRelease, true), key(QEvent::KeyPress, true);
        };

        std::size_t mark = sentSoFar();
        if (c.held == Held::Scroll) {
            scroll(Qt::ScrollBegin);
        } else {
            // A click gives the pan the focus and leaves its value.
            QTest::mouseClick(top, Qt::LeftButton, Qt::NoModifier, at.toPoint());
            ASSERT_TRUE(pan->hasFocus());
            key(QEvent::KeyPress, false);
        }
        more();
        ASSERT_TRUE(waitUntil([&] { return sentTo(mark, began); })) << "the scroll or key writes";

        ASSERT_TRUE(host->windows()->closeWindow(window));
        ASSERT_TRUE(processUntil([&] { return pan.isNull(); }));
        ASSERT_EQ(QApplication::widgetAt(spot), static_cast<QWidget*>(below))
            << "strip 5's pan lies under the pointer";
        const int belowAtClose = storedAt(belowAt);
        mark = sentSoFar();
        for (int i = 0; i < 3; ++i)
            more();
        if (c.held == Held::Scroll)
            scroll(Qt::ScrollEnd);
        else
            key(QEvent::KeyRelease, false);
        runFor(150);
        std::string written;
        for (const ParamWrite& w : sentSince(mark))
            written += " [m" + std::to_string(w.module) + " p" + std::to_string(w.parameter) + " ch" +
                       std::to_string(w.channel) + " =" + std::to_string(w.value) + "]";
        EXPECT_EQ(written, "") << "the console got nothing";
        EXPECT_EQ(storedAt(belowAt), belowAtClose);
        EXPECT_EQ(shownValue(below), belowAtClose);

        if (c.held == Held::Scroll) {
            scroll(Qt::ScrollBegin);
            scroll(Qt::ScrollUpdate);
            scroll(Qt::ScrollEnd);
            EXPECT_TRUE(waitUntil([&] { return sentTo(mark, belowAt); })) << "begun afresh, it writes there";
        }
        QCoreApplication::processEvents();
    }
}

// ---- a release taken by a dialog

// The freeze keys of rack 3, pressed through the window system: a dialog
// that comes up while PLAY or REC is held (the console's warning once it is
// back from a file access) takes the release. PLAY's press ends as the
// dialog comes up (its 0 goes out then), and the next press of either key is
// a press of its own.
TEST_F(RetargetHost, AReleaseTakenByADialogEndsThePressAndTheNextPressIsOne) {
    goOnline();
    constexpr int kRack = 2;
    QWidget* window = freezeRackOn(kRack);
    ASSERT_NE(window, nullptr);
    QWindow* top = host->mainWindow()->windowHandle();
    ASSERT_NE(top, nullptr);
    const struct {
        const char* what;
        const char* key;
        const char* trigger;
        bool momentary; // the release sends 0
    } cases[] = {
        {"PLAY", "playButton", "FRZPLAY_", true},
        {"REC", "recButton", "FRZREC__", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QPoint at;
        auto* key = shownKey<COnOffButton_zel7a>(window, c.key, &at);
        ASSERT_NE(key, nullptr);
        runFor(NSControls::timing().controlClickDelayMs + 50);
        const std::size_t mark = peer->fromEditor().size();
        const auto triggers = [&] { return triggersSince(mark, c.trigger); };
        using Sent = std::vector<std::pair<int, int>>;

        QTest::mousePress(top, Qt::LeftButton, Qt::NoModifier, at);
        ASSERT_TRUE(waitUntil([&] { return triggers() == Sent{{kRack, 1}}; })) << "the press went out";

        // The box: the release is let go while it is up, then it is closed.
        bool boxSeen = false;
        Sent whileUp;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || boxSeen)
                return;
            boxSeen = true;
            QTest::mouseRelease(top, Qt::LeftButton, Qt::NoModifier, at);
            runFor(50);
            whileUp = triggers();
            box->done(QMessageBox::Ok);
        });
        watch.start(5);
        ASSERT_TRUE(peer->setBusy(console_peer::BusyMarker::FileAccess, true));
        ASSERT_TRUE(processUntil([&] { return !online(*host); }));
        ASSERT_TRUE(peer->setBusy(console_peer::BusyMarker::FileAccess, false));
        ASSERT_TRUE(processUntil([&] { return boxSeen && !QApplication::activeModalWidget(); }));
        watch.stop();
        ASSERT_TRUE(waitUntil([&] { return online(*host); }));
        if (c.momentary)
            EXPECT_EQ(whileUp, (Sent{{kRack, 1}, {kRack, 0}})) << "the press ended as the box came up";
        else
            EXPECT_EQ(whileUp, (Sent{{kRack, 1}}));
        EXPECT_FALSE(key->isDown()) << "the key shows up again";
        EXPECT_FALSE(key->clickPending()) << "no tracking image";
        savePictures(key->parentWidget(),
                     QStringLiteral("retarget_%1_after_dialog").arg(QLatin1String(c.key)));

        runFor(NSControls::timing().controlClickDelayMs + 50);
        const Sent before = triggers();
        QTest::mousePress(top, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(top, Qt::LeftButton, Qt::NoModifier, at);
        Sent expected = before;
        expected.emplace_back(kRack, 1);
        if (c.momentary)
            expected.emplace_back(kRack, 0);
        EXPECT_TRUE(waitUntil([&] { return triggers() == expected; })) << "the next press is a press";
        runFor(100);
        EXPECT_EQ(triggers(), expected);
    }
}

// A release the window system gave elsewhere (another application took the
// pointer) holds no later press: the next press of PLAY stops the press
// before and plays again, its release stops; the next press of REC records
// again.
TEST_F(RetargetHost, AReleaseTheWindowSystemGaveElsewhereHoldsNoLaterPress) {
    goOnline();
    constexpr int kRack = 2;
    QWidget* window = freezeRackOn(kRack);
    ASSERT_NE(window, nullptr);
    QWindow* top = host->mainWindow()->windowHandle();
    ASSERT_NE(top, nullptr);
    using Sent = std::vector<std::pair<int, int>>;
    const struct {
        const char* key;
        const char* trigger;
        Sent expected;
    } cases[] = {
        {"playButton", "FRZPLAY_", {{kRack, 1}, {kRack, 0}, {kRack, 1}, {kRack, 0}}},
        {"recButton", "FRZREC__", {{kRack, 1}, {kRack, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        QPoint at;
        ASSERT_NE(shownKey<QAbstractButton>(window, c.key, &at), nullptr);
        runFor(NSControls::timing().controlClickDelayMs + 50);
        const std::size_t mark = peer->fromEditor().size();
        QTest::mousePress(top, Qt::LeftButton, Qt::NoModifier, at);
        ASSERT_TRUE(waitUntil([&] { return triggersSince(mark, c.trigger).size() == 1; }));
        // No release: the window system handed it to another application.
        QTest::mousePress(top, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(top, Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_TRUE(waitUntil([&] { return triggersSince(mark, c.trigger) == c.expected; }))
            << "the next press is a press";
        runFor(100);
        EXPECT_EQ(triggersSince(mark, c.trigger), c.expected);
    }
}
} // namespace

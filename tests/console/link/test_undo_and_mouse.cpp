// The undo lists and the mouse handling of bound widgets.

#include "LinkTestSupport.h"

#include "console/link/OrlanIMemAPIQObject.h"
#include "memapi/TMemProxy_zel7a.h"
#include "memapi/TParamInfo.h"

#include <QBuffer>
#include <QDataStream>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

using namespace link_test;

namespace {

// One undo step of parameter records {element, channel, parameter, value}.
QBuffer* step(std::initializer_list<TParamInfo> records) {
    // The pointer goes to the list with the push; no test here touches the buffer afterwards.
    auto* buffer = new QBuffer;
    buffer->open(QIODevice::WriteOnly);
    QDataStream out(buffer);
    for (const TParamInfo& record : records)
        TParamInfoWriter_zel7a(record, &out);
    // QBuffer ignores setData() while it is open, so the test that cuts a step short relies on
    // this close.
    buffer->close();
    return buffer;
}

// The record names channel before parameter, so this is channel 2, parameter 0. MAPI_setValue()
// and MAPI_getValue() take the parameter first.
QBuffer* step(int value) {
    return step({TParamInfo{39, 2, 0, value}});
}

// A push returns how many steps it added. Just the newest undo step is compared: 7, 7, 8, 7 leaves
// three steps, because the last 7 follows an 8. The second argument picks the list, true for undo
// and false for redo.
TEST(UndoLists, IdenticalConsecutiveStepsCountOnce) {
    MemAPIPtr api = makeMemAPI();
    EXPECT_FALSE(api->MAPI_canUndo());
    EXPECT_FALSE(api->MAPI_canRedo());
    EXPECT_EQ(api->pushUndoStep(step(7), true, false), 1);
    EXPECT_EQ(api->pushUndoStep(step(7), true, false), 0);
    EXPECT_EQ(api->undoCount(), 1);
    EXPECT_EQ(api->pushUndoStep(step(8), true, false), 1);
    EXPECT_EQ(api->pushUndoStep(step(7), true, false), 1);
    EXPECT_EQ(api->undoCount(), 3);
    // The redo side is never compared, and a push never clears it.
    api->pushUndoStep(step(1), false, false);
    api->pushUndoStep(step(1), false, false);
    EXPECT_EQ(api->redoCount(), 2);
    EXPECT_EQ(api->MAPI_pushUndoObject(step(9)), kMAPI_OK);
    EXPECT_EQ(api->redoCount(), 2);
    EXPECT_TRUE(api->MAPI_canUndo());
    EXPECT_TRUE(api->MAPI_canRedo());
}

// Each step gets a different value, so none is dropped as a repeat and the 1025th push is the one
// that goes over the limit.
TEST(UndoLists, HoldAtMost1024Steps) {
    MemAPIPtr api = makeMemAPI();
    for (int i = 0; i < 1025; ++i)
        api->pushUndoStep(step(i), true, false);
    EXPECT_EQ(api->undoCount(), 1024);
    // The oldest (value 0) went: the next push of it is not a repeat and
    // nothing else changes the count.
    EXPECT_EQ(api->pushUndoStep(step(0), true, false), 1);
    // The list was full, so an older step had to leave for the new one.
    EXPECT_EQ(api->undoCount(), 1024);
}

// Each push signals the menu once, whichever list it goes to, and the flush signals once for both
// lists together: 1 + 1 + 1 = 3. The counts are read without running an event loop, so the signal
// has to arrive during the call.
TEST(UndoLists, FlushEmptiesBothAndTellsTheMenu) {
    MemAPIPtr api = makeMemAPI();
    int menuChanges = 0;
    QObject context;
    QObject::connect(api->companion(), &OrlanIMemAPIQObject::editMenuChanged, &context,
                     [&] { ++menuChanges; });
    api->pushUndoStep(step(1), true, false);
    api->pushUndoStep(step(2), false, false);
    EXPECT_EQ(menuChanges, 2);
    EXPECT_EQ(api->MAPI_flushUndoBuffers(), kMAPI_OK);
    EXPECT_EQ(api->undoCount(), 0);
    EXPECT_EQ(api->redoCount(), 0);
    EXPECT_EQ(menuChanges, 3);
    // With both lists empty there is nothing to perform, and a null argument is refused as well;
    // these calls report failure rather than doing nothing quietly.
    EXPECT_EQ(api->MAPI_performUndoRedo(true), kMAPI_Failed);
    EXPECT_EQ(api->MAPI_performUndoRedo(false), kMAPI_Failed);
    EXPECT_EQ(api->MAPI_save4undo(nullptr), kMAPI_Failed);
    EXPECT_EQ(api->MAPI_pushUndoObject(nullptr), kMAPI_Failed);
}

// Performing a step swaps values: the recorded one is written to memory, and the one it replaces
// becomes the step on the other list. That is why each direction is checked with an edit in
// between.
TEST(UndoOnMemory, UndoAndRedoWriteTheRecordedValuesToTheConsole) {
    MemAPIPtr api = makeMemAPI();
    api->MAPI_setValue(kInputFader, 0, 3, 100, kDirtyMaskAll, 0);
    api->pushUndoStep(step({TParamInfo{kInputFader, 3, 0, 100}}), true, false);
    api->MAPI_setValue(kInputFader, 0, 3, 500, kDirtyMaskAll, 0);

    HeldMemory held(*api);
    // Clears the mark left by the edits above, so that the one checked after the undo can only
    // come from the undo itself.
    api->MAPI_testAndClearDirty(kInputFader, 0, 3, kDirtyMaskConsole, true);
    EXPECT_EQ(api->MAPI_performUndoRedo(true), kMAPI_OK);
    EXPECT_EQ(api->MAPI_getValue(kInputFader, 0, 3, false, nullptr), 100);
    EXPECT_TRUE(marked(*api, kInputFader, 0, 3, kDirtyMaskConsole));
    EXPECT_EQ(api->undoCount(), 0);
    // The redo step now holds 500, the value that the undo replaced with 100.
    EXPECT_EQ(api->redoCount(), 1);

    // A new edit leaves the redo step as it was recorded.
    api->MAPI_setValue(kInputFader, 0, 3, 700, kDirtyMaskAll, 0);
    // Cleared again for the same reason, as the edit to 700 has just marked the value.
    api->MAPI_testAndClearDirty(kInputFader, 0, 3, kDirtyMaskConsole, true);
    EXPECT_EQ(api->MAPI_performUndoRedo(false), kMAPI_OK);
    EXPECT_EQ(api->MAPI_getValue(kInputFader, 0, 3, false, nullptr), 500);
    EXPECT_TRUE(marked(*api, kInputFader, 0, 3, kDirtyMaskConsole));
    EXPECT_EQ(api->undoCount(), 1);
    EXPECT_EQ(api->redoCount(), 0);
    EXPECT_EQ(api->MAPI_performUndoRedo(true), kMAPI_OK);
    // The redo replaced 700 with 500 and recorded 700 for undo, so undoing it returns to the later
    // edit and not to the 100 of the first step.
    EXPECT_EQ(api->MAPI_getValue(kInputFader, 0, 3, false, nullptr), 700);
}

// One ordinary step waits on each list, so the test can tell emptying both from merely using up
// the step performed.
TEST(UndoOnMemory, AStepHoldingTheEQFlatSwitchEmptiesBothLists) {
    MemAPIPtr api = makeMemAPI();
    api->pushUndoStep(step(1), true, false);
    api->pushUndoStep(step(2), false, false);
    api->pushUndoStep(step({TParamInfo{kInputFader, 0, 0, 10}, TParamInfo{kInputEQ, 2, 0, 1}}), true, false);
    EXPECT_EQ(api->MAPI_performUndoRedo(true), kMAPI_OK);
    // The fader record ahead of the switch in the same step is still written.
    EXPECT_EQ(api->MAPI_getValue(kInputFader, 0, 0, false, nullptr), 10);
    EXPECT_EQ(api->MAPI_getValue(kInputEQ, 0, 2, false, nullptr), 0)
        << "the flat switch acts and is never stored";
    EXPECT_FALSE(api->MAPI_canUndo());
    EXPECT_FALSE(api->MAPI_canRedo());
}

// A step that breaks off is not an error: the whole records before the cut are applied, the rest
// is ignored and the call still returns kMAPI_OK.
TEST(UndoOnMemory, ACutRecordEndsTheStep) {
    MemAPIPtr api = makeMemAPI();
    QBuffer* cut = step({TParamInfo{kInputFader, 5, 0, 300}, TParamInfo{kInputFader, 6, 0, 301}});
    // 15 bytes keep the first record whole and lose part of the second, so channel 5 gets its 300
    // while channel 6 stays at 0.
    cut->setData(cut->data().left(15));
    api->pushUndoStep(cut, true, false);
    EXPECT_EQ(api->MAPI_performUndoRedo(true), kMAPI_OK);
    EXPECT_EQ(api->MAPI_getValue(kInputFader, 0, 5, false, nullptr), 300);
    EXPECT_EQ(api->MAPI_getValue(kInputFader, 0, 6, false, nullptr), 0);
}

void press(QWidget& widget, Qt::KeyboardModifiers modifiers, QEvent::Type type = QEvent::MouseButtonPress,
           Qt::MouseButton button = Qt::LeftButton) {
    // sendEvent() delivers before it returns and passes through the installed event filters first,
    // so the caller can check the results at once and the event can live on the stack.
    QMouseEvent event(type, QPointF(2, 2), QPointF(2, 2), button, button, modifiers);
    QCoreApplication::sendEvent(&widget, &event);
}

// The order of operations is the point: the copy has to come before the reset, or the undo step
// would hold the value already reset.
TEST(MouseFilter, ControlClickResetsAndLeavesOneUndoStep) {
    MemAPIPtr api = makeMemAPI();
    const struct {
        Qt::KeyboardModifiers modifiers;
        int resetOperation;
    } cases[] = {
        {Qt::ControlModifier, kProcessReset},
        {Qt::ControlModifier | Qt::ShiftModifier, kProcessResetAlt},
    };
    for (const auto& c : cases) {
        FakeControl control;
        control.installEventFilter(api->companion());
        // Both controls start alike, so a step left by the first case could swallow the second as
        // a repeat, and the count of 1 would prove nothing.
        api->MAPI_flushUndoBuffers();
        press(control, c.modifiers);
        EXPECT_EQ(control.presses, 0) << "consumed";
        EXPECT_EQ(control.operations, (QList<int>{kProcessCopy, c.resetOperation}));
        EXPECT_EQ(api->undoCount(), 1);
    }
}

// Unlike a reset, the press still reaches the control after the snapshot, so the step holds the
// value from before the user changes it.
TEST(MouseFilter, PlainPressRecordsUndoAndPassesOn) {
    MemAPIPtr api = makeMemAPI();
    FakeControl control;
    control.installEventFilter(api->companion());
    press(control, Qt::NoModifier);
    EXPECT_EQ(control.presses, 1);
    EXPECT_EQ(control.operations, QList<int>{kProcessCopy});
    EXPECT_EQ(api->undoCount(), 1);
    // A second press on the unchanged control does not add a step.
    press(control, Qt::NoModifier);
    EXPECT_EQ(api->undoCount(), 1);
    // A different value makes the next snapshot differ from the newest step, so this time it is
    // added.
    control.value = 6;
    press(control, Qt::NoModifier);
    EXPECT_EQ(api->undoCount(), 2);
}

// Covers the conditions that switch off the snapshot, the reset or both. The controls are declared
// after the memory API and so are destroyed before the companion that filters their events.
TEST(MouseFilter, EventsThatRecordNothing) {
    MemAPIPtr api = makeMemAPI();
    FakeControl noUndo;
    noUndo.setUndoEnable(false);
    FakeControl noDefault;
    noDefault.setNumDefaultKind(0);
    FakeControl disabled;
    disabled.setDisabledUI(true);
    FakeControl doubleClicked;
    FakeControl rightClicked;
    for (FakeControl* c : {&noUndo, &noDefault, &disabled, &doubleClicked, &rightClicked})
        c->installEventFilter(api->companion());

    press(noUndo, Qt::ControlModifier);
    EXPECT_EQ(noUndo.operations, QList<int>{kProcessReset}) << "reset without a snapshot";
    // With no default to return to, Control has no effect: the press is copied for undo and passed
    // on.
    press(noDefault, Qt::ControlModifier);
    EXPECT_EQ(noDefault.presses, 1);
    EXPECT_EQ(noDefault.operations, QList<int>{kProcessCopy}) << "an ordinary press";
    // Drops what the press on noDefault recorded, so the final count covers just the three presses
    // that follow.
    api->MAPI_flushUndoBuffers();
    press(disabled, Qt::ControlModifier);
    press(doubleClicked, Qt::NoModifier, QEvent::MouseButtonDblClick);
    press(rightClicked, Qt::NoModifier, QEvent::MouseButtonPress, Qt::RightButton);
    // A disabled control still receives the press; the filter stays out of it, with neither copy
    // nor reset.
    EXPECT_EQ(disabled.presses, 1);
    EXPECT_TRUE(disabled.operations.isEmpty());
    EXPECT_TRUE(doubleClicked.operations.isEmpty());
    EXPECT_TRUE(rightClicked.operations.isEmpty());
    EXPECT_EQ(api->undoCount(), 0);
}

} // namespace

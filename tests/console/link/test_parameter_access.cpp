// Reading and writing parameters of the real memory map through the memory
// API: limits, defaults, dirty marks, the send flag and announcements.

#include "LinkTestSupport.h"

#include "console/link/OrlanIMemAPIQObject.h"
#include "console/model/CElement.h"
#include "memapi/MemAPITask_zel7a.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace link_test;

namespace {

// Drives parameter reads and writes through the memory API and checks the value, the dirty marks,
// the document's dirty flag and the observer calls that result. Each test starts with its own API
// object and observer count, so settings and marks do not carry over. A test that counts
// announcements binds the observer with watch before it writes. Tests that inspect marks either
// hold the memory meanwhile or run the worker's scan themselves, because the worker also takes
// marks.
struct ParameterFixture : ::testing::Test {
    MemAPIPtr api = makeMemAPI();
    ObserverCounter observer;
    // Takes element, parameter, channel, the order of the MAPI calls. Some calls made directly on
    // the model put the channel first.
    void watch(short e, short p, short c) {
        api->MAPI_registerObserver(&observer, observerKey(e, p, c), nullptr);
    }
};

TEST_F(ParameterFixture, CountsOfTheMap) {
    // Starts at 1 so that the check below shows the call wrote the status.
    long status = 1;
    EXPECT_EQ(api->MAPI_numElements(&status), 402);
    EXPECT_EQ(status, kMAPI_OK);
    EXPECT_EQ(api->MAPI_numChannels(kSetupCueInput, nullptr), 64);
    EXPECT_EQ(api->MAPI_numChannels(kInputEQ, nullptr), 64);
    EXPECT_EQ(api->MAPI_numParams(kInputEQ, nullptr), 23);
    EXPECT_EQ(api->MAPI_totalChannelCount(nullptr), 100);
    // Element 0 counts among the 402 but is not addressable, so valid numbers run from 1 to 401. A
    // failed count answers 0, and only the status tells it from a real zero.
    EXPECT_EQ(api->MAPI_numParams(0, &status), 0);
    EXPECT_EQ(status, kMAPI_Failed);
    EXPECT_EQ(api->MAPI_numChannels(-3, &status), 0);
    EXPECT_EQ(status, kMAPI_Failed);
}

TEST_F(ParameterFixture, InvalidAddressesNeverReachTheModel) {
    EXPECT_EQ(api->MAPI_getValue(0, 0, 0, false, nullptr), 0);
    EXPECT_EQ(api->MAPI_setValue(0, 0, 0, 5, kDirtyMaskAll, 1), kMAPI_Failed);
    EXPECT_EQ(api->MAPI_setValue(kInputFader, -1, 0, 5, kDirtyMaskAll, 1), kMAPI_Failed);
    EXPECT_EQ(api->MAPI_setValue(kInputFader, 0, -1, 5, kDirtyMaskAll, 1), kMAPI_Failed);
    EXPECT_EQ(api->MAPI_setValue(402, 0, 0, 5, kDirtyMaskAll, 1), kMAPI_Failed);
    long status = 0;
    EXPECT_EQ(api->MAPI_defaultValue(kInputFader, 0, -2, 0, &status), 0);
    EXPECT_EQ(status, kMAPI_Failed);
    EXPECT_EQ(api->MAPI_maxValue(0, 0, 0, nullptr), 0);
    EXPECT_EQ(api->MAPI_testAndClearDirty(0, 0, 0, kDirtyMaskAll, false), kMAPI_Failed);
    EXPECT_EQ(api->MAPI_elementDirty(0, kDirtyMaskAll), kMAPI_Failed);
    EXPECT_EQ(api->MAPI_editValue(0, 0, 0, 1, kDirtyMaskAll), kMAPI_Failed);
    // For a negative channel this call reports success yet leaves the output as it was, so a
    // caller has to set the variable beforehand.
    long value = 77;
    EXPECT_EQ(api->MAPI_getValueForConsole(&value, kInputFader, 0, -1), kMAPI_OK);
    EXPECT_EQ(value, 77);
    // A complemented channel is accepted by the limits.
    EXPECT_EQ(api->MAPI_maxValue(kInputFader, 0, short(~3), nullptr), 1023);
}

// The fader starts at 0, so writing 0 changes nothing: no mark, no call to the observer, and the
// document stays unmodified.
TEST_F(ParameterFixture, SameValueReturnsZeroAndMarksNothing) {
    watch(kInputFader, 0, 3);
    HeldMemory held(*api);
    EXPECT_EQ(api->MAPI_setValue(kInputFader, 0, 3, 0, kDirtyMaskAll, 1), kMAPI_OK);
    // A fresh model owes nothing to the console or the observers.
    const unsigned told = kDirtyMaskConsole | kDirtyMaskObservers;
    // The answer 1 here means that none of the asked marks is set; the final false asks without
    // clearing.
    EXPECT_EQ(api->MAPI_testAndClearDirty(kInputFader, 0, 3, told, false), 1);
    EXPECT_EQ(api->MAPI_elementDirty(kInputFader, told), kMAPI_Failed);
    EXPECT_FALSE(api->companion()->DSL_documentDirty());
    EXPECT_EQ(observer.calls, 0);
}

// The mask passed includes the console bit each time, but the mark is set only when send is
// exactly 1; 2 behaves like 0. The value is stored and the observer told in all three cases.
TEST_F(ParameterFixture, OnlySendOneQueuesForTheConsole) {
    watch(kInputFader, 0, 3);
    HeldMemory held(*api);
    const struct {
        int send;
        bool queued;
    } cases[] = {{1, true}, {0, false}, {2, false}};
    int value = 100;
    for (const auto& c : cases) {
        // Clears what the previous case left, so that a console mark found below comes from this
        // write alone. The value also has to rise each time, as an equal one would mark nothing.
        api->MAPI_testAndClearDirty(kInputFader, 0, 3, kDirtyMaskAll, true);
        const int calls = observer.calls;
        EXPECT_EQ(api->MAPI_setValue(kInputFader, 0, 3, ++value, kDirtyMaskAll, c.send), kMAPI_OK);
        EXPECT_EQ(api->MAPI_getValue(kInputFader, 0, 3, false, nullptr), value);
        EXPECT_EQ(marked(*api, kInputFader, 0, 3, kDirtyMaskConsole), c.queued) << c.send;
        EXPECT_EQ(codeSaysYes(api->MAPI_elementDirty(kInputFader, kDirtyMaskConsole)), c.queued) << c.send;
        // Told at once, the observers are owed nothing more.
        EXPECT_FALSE(marked(*api, kInputFader, 0, 3, kDirtyMaskObservers)) << c.send;
        EXPECT_EQ(observer.calls, calls + 1) << "announced at once, send " << c.send;
    }
    EXPECT_TRUE(api->companion()->DSL_documentDirty());
}

// A write reaches a bound control once: at once, and not again when the
// worker takes what the write marked, for the console too when it sends. A
// write that follows is told again, and so is a later mark the worker finds
// for the console alone.
TEST_F(ParameterFixture, AWriteReachesItsObserverOnce) {
    watch(kInputFader, 0, 3);
    MemAPITask_zel7a* worker = api->MAPI_task(nullptr);
    ASSERT_NE(worker, nullptr);
    int value = 300;
    for (int send : {1, 0, 2}) {
        SCOPED_TRACE(send);
        const int calls = observer.calls;
        ASSERT_EQ(api->MAPI_setValue(kInputFader, 0, 3, ++value, kDirtyMaskAll, send), kMAPI_OK);
        EXPECT_EQ(observer.calls, calls + 1);
        // Whether this scan or the worker's own takes the marks, the alert
        // would come while the marks are taken, before this returns.
        worker->processSingleElement(kInputFader);
        EXPECT_FALSE(marked(*api, kInputFader, 0, 3, kDirtyMaskConsole | kDirtyMaskObservers));
        EXPECT_EQ(observer.calls, calls + 1);
    }
    // Second half: a mark set straight on the model, without a write through the API, has told
    // nobody yet, so the worker's scan has to.
    const int calls = observer.calls;
    {
        // The hold ends with this block, before the scan that takes the mark.
        HeldMemory held(*api);
        // markDirty takes the channel before the parameter: this is channel 3, parameter 0.
        api->elements()[kInputFader]->markDirty(3, 0, kDirtyMaskConsole);
    }
    worker->processSingleElement(kInputFader);
    EXPECT_EQ(observer.calls, calls + 1) << "a mark for the console alone";
}

// An oversized value is stored as the maximum instead of being rejected: 5000 becomes 1023.
TEST_F(ParameterFixture, WritesAreClampedByTheModel) {
    api->MAPI_setValue(kInputFader, 0, 1, 5000, kDirtyMaskAll, 0);
    EXPECT_EQ(api->MAPI_getValue(kInputFader, 0, 1, false, nullptr), 1023);
}

// The write succeeds, modifies the document and tells the observer, but the stored value stays 0
// and nothing is queued although send is 1. Code that reads the value back will not see the
// command.
TEST_F(ParameterFixture, EffectTransportFlagsAreAnnouncedButNeverWritten) {
    watch(kBackupEffect, 2, 0);
    HeldMemory held(*api);
    EXPECT_EQ(api->MAPI_setValue(kBackupEffect, 2, 0, 1, kDirtyMaskAll, 1), kMAPI_OK);
    EXPECT_EQ(api->MAPI_getValue(kBackupEffect, 2, 0, false, nullptr), 0);
    EXPECT_FALSE(marked(*api, kBackupEffect, 2, 0, kDirtyMaskConsole));
    EXPECT_TRUE(api->companion()->DSL_documentDirty());
    EXPECT_EQ(observer.calls, 1);
}

// The setting silences only the observer; the value and the console mark are handled as usual.
TEST_F(ParameterFixture, IgnoredIntermediateChangesAreStoredAndQueuedButNotAnnounced) {
    watch(kInputFader, 0, 4);
    HeldMemory held(*api);
    api->MAPI_setIgnoreIntermediateChanges(true);
    api->MAPI_setValue(kInputFader, 0, 4, 300, kDirtyMaskAll, 1);
    EXPECT_EQ(api->MAPI_getValue(kInputFader, 0, 4, false, nullptr), 300);
    EXPECT_TRUE(marked(*api, kInputFader, 0, 4, kDirtyMaskConsole));
    EXPECT_EQ(observer.calls, 0);
}

// The release does not have to call the observer before it returns, so the test runs the event
// loop until the call arrives.
TEST_F(ParameterFixture, SuspendedAnnouncementsFollowOnTheGuiThread) {
    watch(kInputFader, 0, 5);
    api->MAPI_suspendNotifications(true);
    api->MAPI_setValue(kInputFader, 0, 5, 400, kDirtyMaskAll, 0);
    EXPECT_EQ(observer.calls, 0);
    api->MAPI_suspendNotifications(false);
    // The worker, woken by the announcement, tells of the marked change as
    // well: a second call may come in the same turn of the event loop.
    EXPECT_TRUE(processUntil([&] { return observer.calls >= 1; }));
}

TEST_F(ParameterFixture, EQFlatEmptiesBothUndoListsEvenUnchanged) {
    const short flat = 0;
    // The second argument picks the list: true for undo, false for redo.
    api->pushUndoStep(new QBuffer, true, false);
    api->pushUndoStep(new QBuffer, false, false);
    // Writing back the value already held shows that the lists are emptied by the command itself,
    // not by a change. Elsewhere an equal write has no effect.
    const int before = api->MAPI_getValue(kMixEQ, flat, 2, false, nullptr);
    EXPECT_EQ(api->MAPI_setValue(kMixEQ, flat, 2, before, kDirtyMaskAll, 1), kMAPI_OK);
    EXPECT_FALSE(api->MAPI_canUndo());
    EXPECT_FALSE(api->MAPI_canRedo());
}

// Kind 0 asks for the ordinary default and kind 1 for the alternative, which only some parameters
// have. A value of 0 is ambiguous: with kMAPI_OK it is the default, with kMAPI_Failed there is
// none. For kSetupCue 14 the two kinds give 0 and 823.
TEST_F(ParameterFixture, DefaultsAndAlternativeDefaults) {
    const struct {
        short element, parameter;
        int kind;
        int value;
        long status;
    } cases[] = {
        {kInputFader, 0, 1, 823, kMAPI_OK},   {kInputToMix, 5, 1, 823, kMAPI_OK},
        {kInputToMix, 74, 1, 823, kMAPI_OK},  {kSetupCue, 14, 1, 823, kMAPI_OK},
        {kInputToMix, 6, 1, 0, kMAPI_Failed}, {kInputEQ, 0, 1, 0, kMAPI_Failed},
        {kMixFader, 0, 0, 0, kMAPI_OK},       {kMatrixFader, 0, 0, 0, kMAPI_OK},
        {kSetupCue, 14, 0, 0, kMAPI_OK},
    };
    for (const auto& c : cases) {
        long status = 123;
        EXPECT_EQ(api->MAPI_defaultValue(c.element, c.parameter, 0, c.kind, &status), c.value)
            << c.element << "/" << c.parameter;
        EXPECT_EQ(status, c.status) << c.element << "/" << c.parameter;
    }
}

// The knee's limit is looked up per channel from the type stored there. Type 1 limits it to 5,
// while type 2 falls back to the model's own maximum, so a caller must ask again after the type
// changes.
TEST_F(ParameterFixture, KneeRangeFollowsTheCompressorType) {
    const short knee = 8;
    const short type = 3;
    api->MAPI_setValue(kInputComp, type, 0, 1, kDirtyMaskAll, 0);
    EXPECT_EQ(api->MAPI_maxValue(kInputComp, knee, 0, nullptr), 5);
    api->MAPI_setValue(kInputComp, type, 0, 2, kDirtyMaskAll, 0);
    EXPECT_EQ(api->MAPI_maxValue(kInputComp, knee, 0, nullptr),
              api->elements()[kInputComp]->maxValue(knee, 0));
    EXPECT_NE(api->MAPI_maxValue(kInputComp, knee, 0, nullptr), 5);
    EXPECT_EQ(api->MAPI_maxValue(kInputComp, knee, 1, nullptr), 5) << "other channels keep their own type";
    EXPECT_EQ(api->MAPI_maxValue(kBackupEffect, 45, 0, nullptr), 20);
}

// Only certain switches are inverted on the way out: a stored 0 is sent as 1 and a stored 1 as 0.
// Other parameters, such as kInputEQ 2 or a fader at 700, go out as stored.
TEST_F(ParameterFixture, ConsoleSeesFlatSwitchesInverted) {
    const struct {
        short element, parameter;
        int stored;
        long sent;
    } cases[] = {
        {kInputEQ, 0, 0, 1}, {kInputEQ, 0, 1, 0},        {kGEQ, 2, 0, 1}, {kBackupOutTrimParam, 1, 1, 0},
        {kInputEQ, 2, 1, 1}, {kInputFader, 0, 700, 700},
    };
    for (const auto& c : cases) {
        // The flat and trim-reset commands are stored only as the console sends them.
        if ((c.element == kInputEQ && c.parameter == 0) || c.element == kBackupOutTrimParam)
            api->elements()[c.element]->setModuleValueAndDirty(c.element, 0, c.parameter, c.stored,
                                                               kDirtyMaskAll);
        else
            api->MAPI_setValue(c.element, c.parameter, 0, c.stored, kDirtyMaskAll, 0);
        // No case expects -1, so a call that reports success without writing the output is
        // noticed.
        long value = -1;
        EXPECT_EQ(api->MAPI_getValueForConsole(&value, c.element, c.parameter, 0), kMAPI_OK);
        EXPECT_EQ(value, c.sent) << c.element << "/" << c.parameter << " = " << c.stored;
    }
}

// In kGEQ the parameters 4 and 34 share a group that 3 is outside of, while neighbours in kInputEQ
// do not; a parameter is in its own group. The group call answers 1 or 0, the whole-element call a
// MAPI code.
TEST_F(ParameterFixture, GroupsAndWholeElements) {
    EXPECT_EQ(api->MAPI_isSameParamGroup(kGEQ, 4, 34, nullptr), 1);
    EXPECT_EQ(api->MAPI_isSameParamGroup(kGEQ, 3, 4, nullptr), 0);
    EXPECT_EQ(api->MAPI_isSameParamGroup(kInputEQ, 4, 5, nullptr), 0);
    EXPECT_EQ(api->MAPI_isSameParamGroup(kInputEQ, 5, 5, nullptr), 1);
    EXPECT_EQ(api->MAPI_sendsWholeElement(118), kMAPI_OK);
    EXPECT_EQ(api->MAPI_sendsWholeElement(kInputEQ), kMAPI_Failed);
}

TEST_F(ParameterFixture, FaderLawOnTheFaderParameters) {
    // The same variable carries 255 in and the result out, so it is set again before each
    // conversion that succeeds.
    int inOut = 255;
    EXPECT_EQ(api->MAPI_faderStepFromValue(&inOut, kInputFader, 0, 823), kMAPI_OK);
    EXPECT_EQ(inOut, 195);
    inOut = 255;
    // The conversions are not exact inverses: 823 gives step 195, but step 195 gives 825.
    // Converting a value back and forth can therefore move it.
    EXPECT_EQ(api->MAPI_faderValueFromStep(&inOut, kInputFader, 0, 195), kMAPI_OK);
    EXPECT_EQ(inOut, 825);
    inOut = 255;
    EXPECT_EQ(api->MAPI_faderStepFromValue(&inOut, kSetupCue, 14, 1023), kMAPI_OK);
    EXPECT_EQ(inOut, 255);
    inOut = 255;
    EXPECT_EQ(api->MAPI_faderStepFromValue(&inOut, kSetupCue, 13, 823), kMAPI_Failed);
    EXPECT_EQ(api->MAPI_faderStepFromValue(&inOut, kInputEQ, 0, 823), kMAPI_Failed);
}

// The texts depend on what the memory holds at the time of the call: the same request gives 6ms at
// 44100 and 5ms at 48000. Likewise index 1 names channel 2 or channel 25 depending on the pair
// mode. Texts kept by a caller go stale when either setting changes.
TEST_F(ParameterFixture, TextsFollowSamplingRateAndPairMode) {
    QString text;
    api->MAPI_valueText(0, 5, &text, nullptr, 0, false, 1, 0);
    EXPECT_EQ(text, QStringLiteral("6ms"));
    EXPECT_EQ(api->MAPI_sampleRate(nullptr), 44100);
    api->MAPI_setValue(kBackupCurrentFs, 0, 0, 1, kDirtyMaskAll, 0);
    api->MAPI_valueText(0, 5, &text, nullptr, 0, false, 1, 0);
    EXPECT_EQ(text, QStringLiteral("5ms"));
    EXPECT_EQ(api->MAPI_sampleRate(nullptr), 48000);

    api->MAPI_valueText(0, 23, &text, nullptr, 1, false, 1, 0);
    EXPECT_EQ(text, QStringLiteral("CH 2"));
    api->MAPI_setValue(kSetupPairMode, 0, 0, 1, kDirtyMaskAll, 0);
    api->MAPI_valueText(0, 23, &text, nullptr, 1, false, 1, 0);
    EXPECT_EQ(text, QStringLiteral("CH25"));
    QStringList list;
    api->MAPI_stringList(17, &list);
    EXPECT_EQ(list.size(), 193);
}

TEST_F(ParameterFixture, ConsoleChangesAreWrittenAndAnnouncedWithoutQueuing) {
    watch(kInputFader, 0, 6);
    HeldMemory held(*api);
    // Leaving out the console bit keeps a value that came from the console from being queued back
    // to it.
    const unsigned fromConsole = kDirtyMaskAll & ~kDirtyMaskConsole;
    // The channel is passed complemented, ~6 being -7, and the write lands on channel 6.
    // MAPI_setValue refuses a negative channel such as -1.
    EXPECT_EQ(api->MAPI_editValue(kInputFader, 0, short(~6), 512, fromConsole), kMAPI_OK);
    EXPECT_EQ(api->MAPI_getValue(kInputFader, 0, 6, false, nullptr), 512);
    EXPECT_FALSE(marked(*api, kInputFader, 0, 6, kDirtyMaskConsole));
    EXPECT_EQ(observer.calls, 1);
    // The same value again still tells the observers.
    EXPECT_EQ(api->MAPI_editValue(kInputFader, 0, short(~6), 512, fromConsole), -4);
    EXPECT_EQ(observer.calls, 2);
}

} // namespace

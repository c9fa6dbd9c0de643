// The short change handlers of the setup, backup and scene modules, and event 45.
#include "RulesTestSupport.h"

#include "console/rules/ChangeHandlers.h"

using namespace rules_test;
using namespace NSRules;

// The write helper goes through the checked path that runs the change handlers, while set stores a
// value without rules. The tests below stage their state with set and then trigger one handler
// with write.
TEST(ChangeHandlers, ModulesWithoutSideEffectsStoreOnly) {
    Console c;
    for (int m :
         {int(M::kBackupRecallMute), int(M::kBackupFileAccess), int(M::kSetupGlobalPasteChSelOthers)}) {
        SCOPED_TRACE(m);
        events().clear();
        // The opposite of the present value, so the check after the write can't pass on the old
        // one.
        const int v = c.value(m, 0, 0) == 0 ? 1 : 0;
        EXPECT_EQ(c.write(m, 0, 0, v), 0);
        EXPECT_EQ(c.value(m, 0, 0), v);
        EXPECT_EQ(eventsOf(kEventValueStored).size(), 1u);
    }
}

// Channels 0, 1 and 2 hold year, month and day, all counted from zero: year 1 is 2001, month 0 is
// January, day 30 is the 31st.
TEST(ChangeHandlers, TheDayFollowsMonthAndYear) {
    Console c;
    c.set(M::kSceneDateTime, 0, 0, 1);  // 2001
    c.set(M::kSceneDateTime, 1, 0, 0);  // January
    c.set(M::kSceneDateTime, 2, 0, 30); // the 31st
    // February 2001 has 28 days, so the day is cut to index 27.
    EXPECT_EQ(c.write(M::kSceneDateTime, 1, 0, 1), 0);
    EXPECT_EQ(c.value(M::kSceneDateTime, 2, 0), 27);
    // The day is put back to the 31st because the rule only shortens it: left at 27, it would fit
    // the leap year as well and prove nothing.
    c.set(M::kSceneDateTime, 2, 0, 30);
    EXPECT_EQ(c.write(M::kSceneDateTime, 0, 0, 4), 0); // 2004, a leap year
    EXPECT_EQ(c.value(M::kSceneDateTime, 2, 0), 28);
    // The day stands at index 28, the 29th. 2100 divides by 100 but not by 400, so the day drops
    // by one; a plain divide-by-four rule would leave it.
    EXPECT_EQ(c.write(M::kSceneDateTime, 0, 0, 100), 0); // 2100 is not
    EXPECT_EQ(c.value(M::kSceneDateTime, 2, 0), 27);
    // A stored month beyond December changes nothing.
    TParamRef year{M::kSceneDateTime, 0, 0, 8};
    // Stored without rules, since the point is a month already out of range. Index 200 has no
    // length to cut the day to, so the handler reports success and leaves the 31st.
    c.set(M::kSceneDateTime, 1, 0, 200);
    c.set(M::kSceneDateTime, 2, 0, 30);
    EXPECT_TRUE(sceneDateTimeChange(c.elements(), &year, kClientAll));
    EXPECT_EQ(c.value(M::kSceneDateTime, 2, 0), 30);
}

TEST(ChangeHandlers, TextWordsSendTheWholeText) {
    Console c;
    CElement& comment = c.e(M::kSceneComment);
    // Marks left from setting up the memory would hide the effect. After this, the marks found on
    // all words come from the write to word 2.
    comment.clearAllDirty(kClientAll);
    EXPECT_EQ(c.write(M::kSceneComment, 0, 2, 0x41424344), 0);
    for (int w = 0; w < comment.paramCount(); w++)
        EXPECT_TRUE(comment.testDirty(0, w, kClientObservers, false)) << w;

    CElement& state = c.e(M::kBackupLibrary);
    // Cleared first, so that the 1 read below comes from the title write. The flag belongs to the
    // same library as the title, channel 3 in both modules.
    c.set(M::kBackupLibrary, 3, P::kBackupLibrary::kLibEditTitleFlag, 0);
    EXPECT_EQ(c.write(M::kBackupLibraryTitle, 3, 1, 0x20202020), 0);
    EXPECT_EQ(state.readRaw(3, P::kBackupLibrary::kLibEditTitleFlag, 2), 1);
}

// The function written last keeps its port, and another one already on it is reset to 0.
TEST(ChangeHandlers, MidiFunctionsHoldTheirPortsAlone) {
    Console c;
    namespace K = P::kSetupKestrinePort;
    c.set(M::kSetupKestrinePort, 0, K::kMIDIKestrineTerminal, 1);
    c.set(M::kSetupKestrinePort, 0, K::kMIDIKestrinePortNum, 4);
    c.set(M::kSetupMIDIRx, 0, 1, 2);
    // The ports differ, 4 against 2, yet the older holder is cleared because on terminal 1 the
    // terminal alone decides.
    EXPECT_EQ(c.write(M::kSetupMIDIRx, 0, 0, 1), 0); // terminal 1: any port is the same
    EXPECT_EQ(c.value(M::kSetupKestrinePort, 0, K::kMIDIKestrineTerminal), 0);
    EXPECT_EQ(c.value(M::kSetupKestrinePort, 0, K::kMIDIKestrinePortNum), 0);
    const auto forced = eventsOf(kEventRuleChange);
    // Stops the test before an empty list is indexed.
    ASSERT_FALSE(forced.empty());
    EXPECT_EQ(forced[0].v[1], M::kSetupKestrinePort);

    // Another terminal: the port must match too.
    c.set(M::kSetupMIDIThruPort, 1, 0, 0);
    c.set(M::kSetupMIDIThruPort, 1, 1, 5);
    c.set(M::kSetupMIDITx, 0, 0, 0);
    c.set(M::kSetupMIDITx, 0, 1, 6);
    // Both functions are on terminal 0. Port 4 doesn't meet the thru port's 5, which stays; the
    // next write moves to 5 and clears it.
    EXPECT_EQ(c.write(M::kSetupMIDITx, 0, 1, 4), 0);
    EXPECT_EQ(c.value(M::kSetupMIDIThruPort, 1, 1), 5);
    EXPECT_EQ(c.write(M::kSetupMIDITx, 0, 1, 5), 0);
    EXPECT_EQ(c.value(M::kSetupMIDIThruPort, 1, 1), 0);
    // The second thru port clears the receive function.
    c.set(M::kSetupMIDIRx, 0, 0, 1);
    c.set(M::kSetupMIDIRx, 0, 1, 7);
    c.set(M::kSetupMIDIThruPort, 1, 1, 7);
    // Both already have port 7, but the thru port is still on terminal 0. Moving it to terminal 1,
    // where the receive function is, creates the conflict.
    EXPECT_EQ(c.write(M::kSetupMIDIThruPort, 1, 0, 1), 0);
    EXPECT_EQ(c.value(M::kSetupMIDIRx, 0, 1), 0);
}

TEST(ChangeHandlers, QrxBookkeeping) {
    Console c;
    namespace Q = P::kQRXSetup;
    // The page follows the component type unless no page is open.
    c.set(M::kQRXSetup, 0, Q::kQRXPage, 2);
    EXPECT_EQ(c.write(M::kQRXComponent, 0, P::kQRXComponent::kQRXType, 5), 0);
    EXPECT_EQ(c.value(M::kQRXSetup, 0, Q::kQRXPage), 5);
    // The current scene number follows the last.
    TParamRef last{M::kQRXScene, 0, P::kQRXScene::kQRXLastNo, 1};
    // The handler is called directly, with the last number given in the reference.
    EXPECT_TRUE(qrxSceneChange(c.elements(), &last, kClientAll));
    EXPECT_EQ(c.value(M::kQRXScene, 0, P::kQRXScene::kQRXNowNo), 1);
    // The monitor list position.
    namespace Mon = P::kQRXMonSetup;
    c.set(M::kQRXMonSetup, 0, Mon::kQRXMonListMax, 10);
    EXPECT_EQ(c.write(M::kQRXMonSetup, 0, Mon::kQRXMonListLast, 4), 0);
    EXPECT_EQ(c.value(M::kQRXMonSetup, 0, Mon::kQRXMonListNow), 4);
    // The position 4 no longer lies within a maximum of 3. Both the current and the last position
    // go back to 0 instead of being clamped to 3.
    EXPECT_EQ(c.write(M::kQRXMonSetup, 0, Mon::kQRXMonListMax, 3), 0);
    EXPECT_EQ(c.value(M::kQRXMonSetup, 0, Mon::kQRXMonListNow), 0);
    EXPECT_EQ(c.value(M::kQRXMonSetup, 0, Mon::kQRXMonListLast), 0);
}

TEST(ChangeHandlers, QrxPortIsDerivedFromInAndOutPorts) {
    Console c;
    // With one of the two ports at 0 the other decides: 0 and 5 give 6, and 6 and 0 give 7.
    EXPECT_EQ(qrxPortFromPorts(c.elements(), 0, 5), 6);
    EXPECT_EQ(qrxPortFromPorts(c.elements(), 5, 1), 5);
    EXPECT_EQ(qrxPortFromPorts(c.elements(), 6, 0), 7);
    EXPECT_EQ(qrxPortFromPorts(c.elements(), 1, 2), 0);
    // The result also depends on the card stored for the slot: ports 1 and 2 gave 0 just above and
    // give 2 once slot 1 holds this card ID.
    c.set(M::kBackupDIOSlot, 1, P::kBackupDIOSlot::kSlotCardID, 19);
    EXPECT_EQ(qrxPortFromPorts(c.elements(), 1, 2), 2);
    EXPECT_EQ(qrxPortFromPorts(c.elements(), 2, 0), 2);
    // An in-port change clears a monitor port the new in port has no room for.
    namespace Q = P::kQRXSetup;
    c.set(M::kQRXSetup, 0, Q::kQRXInPort, 4);
    c.set(M::kQRXSetup, 0, Q::kQRXMonitorPort, 30);
    EXPECT_EQ(c.write(M::kQRXSetup, 0, Q::kQRXInPort, 1), 0);
    EXPECT_EQ(c.value(M::kQRXSetup, 0, Q::kQRXMonitorPort), 0);
}

TEST(ChangeHandlers, GpiFunctionAndPasteSelections) {
    Console c;
    // A parameter chosen for one function isn't carried over to another: changing the function
    // resets it to 0.
    c.set(M::kSetupGPIInput, 2, P::kSetupGPIInput::kGPIParam, 5);
    EXPECT_EQ(c.write(M::kSetupGPIInput, 2, P::kSetupGPIInput::kGPIFunc, 3), 0);
    EXPECT_EQ(c.value(M::kSetupGPIInput, 2, P::kSetupGPIInput::kGPIParam), 0);

    // The pair switch at 6 joins channels 6 and 7, so selecting 6 selects 7 too. Channel 8 has no
    // such switch set, and 9 stays unselected.
    c.set(M::kInputPair, 6, 0, 1);
    EXPECT_EQ(c.write(M::kSetupGlobalPasteChSelIn, 6, 0, 1), 0);
    EXPECT_EQ(c.value(M::kSetupGlobalPasteChSelIn, 7, 0), 1);
    EXPECT_EQ(c.write(M::kSetupGlobalPasteChSelIn, 8, 0, 1), 0);
    EXPECT_EQ(c.value(M::kSetupGlobalPasteChSelIn, 9, 0), 0);
    // Matrix 2 is output channel 24 + 2 = 26, so its partner is 27.
    c.set(M::kMatrixPair, 2, 0, 1); // output channels 24-31 are the matrices
    EXPECT_EQ(c.write(M::kSetupGlobalPasteChSelOut, 26, 0, 1), 0);
    EXPECT_EQ(c.value(M::kSetupGlobalPasteChSelOut, 27, 0), 1);
}

TEST(ChangeHandlers, PreviewKeepsTheLiveCopyOfStatesAndIndicators) {
    Console c;
    namespace L = P::kBackupLibrary;
    // From here on plain writes reach the preview copy, and readImage with true reads the live
    // one.
    switchPreviewByRule(c.elements(), true, kClientAll);
    EXPECT_EQ(c.write(M::kBackupIndicator, 4, 0, 1), 0);
    EXPECT_EQ(c.e(M::kBackupIndicator).readImage(4, 0, true), 1) << "cue indicators reach the live copy";
    EXPECT_EQ(c.write(M::kBackupIndicator, 1, 0, 1), 0);
    EXPECT_EQ(c.e(M::kBackupIndicator).readImage(1, 0, true), 0) << "the LCR indicators do not";
    c.set(M::kBackupLibrary, 0, L::kLibUndoStatus, 2);
    {
        // Redirects set to the live copy for this block only. It must end before the write below,
        // which has to arrive as a preview write.
        ScopedImageAccess live(c.elements(), true);
        c.set(M::kBackupLibrary, 0, L::kLibUndoStatus, 1);
    }
    EXPECT_EQ(c.write(M::kBackupLibrary, 0, L::kLibUndoStatus, 4), 0);
    // The live copy keeps its own 1 and gains the 4 written, giving 5. A plain copy would give 4,
    // and the preview's earlier 2 doesn't come in.
    EXPECT_EQ(c.e(M::kBackupLibrary).readImage(0, L::kLibUndoStatus, true), 5);
}

TEST(ChangeHandlers, SamplingRateClampsTheSlotFormats) {
    Console c;
    namespace S = P::kSetupSlotParam;
    c.set(M::kSetupSlotParam, 1, S::kSlotHighFsFormIn, 2);
    c.set(M::kBackupDIOSlot, 1, P::kBackupDIOSlot::kSlotCardInFormEnable, 1); // format 0 only
    const int fs = c.value(M::kBackupCurrentFs, 0, 0);
    // Switches to a rate other than the present one, so the handler sees a real change whatever
    // the initial data holds.
    EXPECT_EQ(c.write(M::kBackupCurrentFs, 0, 0, fs == 0 ? 1 : 0), 0);
    EXPECT_EQ(c.value(M::kSetupSlotParam, 1, S::kSlotHighFsFormIn), 0);
}

TEST(ChangeHandlers, RuleChangesAreAnnouncedWithTheirPlace) {
    Console c;
    c.set(M::kSetupGPIInput, 0, 0, 1);
    events().clear();
    const TParamRef ref{M::kSetupGPIInput, 0, 0, 0};
    notifyRuleChange(c.elements(), &ref, kClientObservers);
    const auto forced = eventsOf(kEventRuleChange);
    ASSERT_EQ(forced.size(), 1u);
    EXPECT_EQ(forced[0].clientMask, std::uint32_t(kClientObservers));
    // The reference carries 0 in its last field, so the final 1 is the value stored in the memory.
    const std::int32_t expected[5] = {0, M::kSetupGPIInput, 0, 0, 1};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(forced[0].v[i], expected[i]) << i;
    c.memory->setNotificationsOn(false);
    notifyRuleChange(c.elements(), &ref, kClientObservers);
    // The list wasn't cleared in between: the one event is the earlier one, and the second call
    // added none.
    EXPECT_EQ(eventsOf(kEventRuleChange).size(), 1u);
}

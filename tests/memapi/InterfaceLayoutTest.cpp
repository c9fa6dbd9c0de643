// Every deliverable calls the memory API through its table, so a moved
// operation breaks callers built separately. The slot of a virtual function
// is read from its member pointer (on this ABI: 1 + byte offset in the table).
#include "memapi/IMemAPI.h"

#include <cstring>
#include <iterator>
#include <gtest/gtest.h>

namespace {

// Reads the slot out of the first word of the member pointer, without an object or a call. With
// 8-byte pointers, slot 3 starts at byte 24, so the word holds 25 and (25 - 1) / 8 gives 3 again.
// This works for virtual functions only: for another member function the word is a code address,
// and the result is a meaningless number. An overloaded name does not compile here, because Method
// cannot be deduced from it.
template <typename Method> long slotOf(Method method) {
    // The member pointer must be exactly two words, or the copy below would read past it or miss
    // part of it; a compiler with another layout stops here instead of reporting wrong slots.
    static_assert(sizeof(Method) == 2 * sizeof(void*));
    quintptr words[2];
    // No cast leads from a member pointer to an integer, so the bytes are copied. The second word,
    // the adjustment of the object pointer, plays no part in the slot.
    std::memcpy(words, &method, sizeof(words));
    return long((words[0] - 1) / sizeof(void*));
}

} // namespace

// Landmarks across both interfaces. An operation inserted in the middle moves everything behind it
// by one, so the first landmark that fails tells where to look: if MAPI_registerObserver still
// passes and MAPI_setValue reports 40, the addition is between slots 32 and 39. Two neighbours
// exchanged between landmarks go unnoticed here; the full table below catches them. Separately
// built callers use these numbers, so they must not be adjusted to follow a reordered header.
TEST(InterfaceLayout, OperationsKeepTheirSlots) {
    // The table opens with COM's three basic operations in COM's order; AddRef, at slot 1, is left
    // to the full table.
    EXPECT_EQ(slotOf(&IMemAPI::QueryInterface), 0);
    EXPECT_EQ(slotOf(&IMemAPI::Release), 2);
    EXPECT_EQ(slotOf(&IMemAPI::MAPI_stringList), 3);
    EXPECT_EQ(slotOf(&IMemAPI::MAPI_createUndoObject), 14);
    EXPECT_EQ(slotOf(&IMemAPI::MAPI_registerObserver), 32);
    EXPECT_EQ(slotOf(&IMemAPI::MAPI_setValue), 39);
    EXPECT_EQ(slotOf(&IMemAPI::MAPI_bindChildProxies), 45);
    EXPECT_EQ(slotOf(&IMemAPI::MAPI_prefs), 60);
    EXPECT_EQ(slotOf(&IMemAPI::MAPI_extension), 69);
    EXPECT_EQ(slotOf(&IMemAPI::MAPI_blinkingTimer), 72);
    EXPECT_EQ(slotOf(&IMemAPI::MAPI_getHX716FromInpatch), 86);
    EXPECT_EQ(slotOf(&IMemAPI::MAPI_sendParamValues), 94);
    // The operation before this one is at 94: the virtual destructor takes two entries on this
    // ABI, and declaring it elsewhere in the class would move the operations around it.
    EXPECT_EQ(slotOf(&IMemAPI::MAPI_suspended), 97);
    EXPECT_EQ(slotOf(&IMemAPI::terminate), 99);
    // The extension's own operations start right after terminate, the last one of IMemAPI. A new
    // virtual function in IMemAPI therefore moves all of them, even if it is added at the very
    // end.
    EXPECT_EQ(slotOf(&IMemAPIxtnd::MAPI_effectTypeFromName), 100);
    EXPECT_EQ(slotOf(&IMemAPIxtnd::MAPI_runSync), 116);
    EXPECT_EQ(slotOf(&IMemAPIxtnd::MAPI_libraryName), 128);
    // The highest slot checked. A new operation declared after this one leaves the slots of the
    // others alone; it then needs a row in the table below and a higher row count.
    EXPECT_EQ(slotOf(&IMemAPIxtnd::MAPI_sendEffectTrigger), 136);
}

// Every operation at its slot: 0 to 136, the destructor's two slots (95, 96) between the operations
// of the memory API and those of its extension.
TEST(InterfaceLayout, EveryOperationIsAtItsSlot) {
    // One row of the table. The macro fills it by position, so the order of the fields matters:
    // actual and expected are both long, and exchanging them would compile without complaint.
    struct Slot {
        // The operation's name as text, printed when its row fails, since the numbers alone would
        // not tell which one moved.
        const char* name;
        long actual, expected;
    };
    // clang-format off
#define ZEL7A_SLOT(cls, name, slot) Slot{#name, slotOf(&cls::name), slot}
    // clang-format on
    const Slot table[] = {
        ZEL7A_SLOT(IMemAPI, QueryInterface, 0),
        ZEL7A_SLOT(IMemAPI, AddRef, 1),
        ZEL7A_SLOT(IMemAPI, Release, 2),
        ZEL7A_SLOT(IMemAPI, MAPI_stringList, 3),
        ZEL7A_SLOT(IMemAPI, MAPI_translateErrorCode, 4),
        ZEL7A_SLOT(IMemAPI, MAPI_forceRecursiveUpdate, 5),
        ZEL7A_SLOT(IMemAPI, MAPI_associateEditor, 6),
        ZEL7A_SLOT(IMemAPI, MAPI_getAssociatedEditor, 7),
        ZEL7A_SLOT(IMemAPI, MAPI_registerWindowControl, 8),
        ZEL7A_SLOT(IMemAPI, MAPI_sendWindowControl, 9),
        ZEL7A_SLOT(IMemAPI, MAPI_performUndoRedo, 10),
        ZEL7A_SLOT(IMemAPI, MAPI_save4undo, 11),
        ZEL7A_SLOT(IMemAPI, MAPI_pushUndoObject, 12),
        ZEL7A_SLOT(IMemAPI, MAPI_flushUndoBuffers, 13),
        ZEL7A_SLOT(IMemAPI, MAPI_createUndoObject, 14),
        ZEL7A_SLOT(IMemAPI, MAPI_totalRecall, 15),
        ZEL7A_SLOT(IMemAPI, MAPI_recallFeatureSet, 16),
        ZEL7A_SLOT(IMemAPI, MAPI_cancelRecall, 17),
        ZEL7A_SLOT(IMemAPI, MAPI_ignoreIntermediateChanges, 18),
        ZEL7A_SLOT(IMemAPI, MAPI_setIgnoreIntermediateChanges, 19),
        ZEL7A_SLOT(IMemAPI, MAPI_closingDown, 20),
        ZEL7A_SLOT(IMemAPI, MAPI_qself, 21),
        ZEL7A_SLOT(IMemAPI, MAPI_online, 22),
        ZEL7A_SLOT(IMemAPI, MAPI_setOnline, 23),
        ZEL7A_SLOT(IMemAPI, MAPI_pairChannels, 24),
        ZEL7A_SLOT(IMemAPI, MAPI_unpairChannels, 25),
        ZEL7A_SLOT(IMemAPI, MAPI_numElements, 26),
        ZEL7A_SLOT(IMemAPI, MAPI_numParams, 27),
        ZEL7A_SLOT(IMemAPI, MAPI_numChannels, 28),
        ZEL7A_SLOT(IMemAPI, MAPI_readLibraryEntry, 29),
        ZEL7A_SLOT(IMemAPI, MAPI_writeLibraryEntry, 30),
        ZEL7A_SLOT(IMemAPI, MAPI_libraryInfo, 31),
        ZEL7A_SLOT(IMemAPI, MAPI_registerObserver, 32),
        ZEL7A_SLOT(IMemAPI, MAPI_unregisterObserver, 33),
        ZEL7A_SLOT(IMemAPI, MAPI_findObserver, 34),
        ZEL7A_SLOT(IMemAPI, MAPI_defaultValue, 35),
        ZEL7A_SLOT(IMemAPI, MAPI_minValue, 36),
        ZEL7A_SLOT(IMemAPI, MAPI_maxValue, 37),
        ZEL7A_SLOT(IMemAPI, MAPI_getValue, 38),
        ZEL7A_SLOT(IMemAPI, MAPI_setValue, 39),
        ZEL7A_SLOT(IMemAPI, MAPI_dirtyMaskAll, 40),
        ZEL7A_SLOT(IMemAPI, MAPI_dirtyMaskObservers, 41),
        ZEL7A_SLOT(IMemAPI, MAPI_dirtyMaskConsole, 42),
        ZEL7A_SLOT(IMemAPI, MAPI_resolveNamedAddress, 43),
        ZEL7A_SLOT(IMemAPI, MAPI_bindProxy, 44),
        ZEL7A_SLOT(IMemAPI, MAPI_bindChildProxies, 45),
        ZEL7A_SLOT(IMemAPI, MAPI_lock, 46),
        ZEL7A_SLOT(IMemAPI, MAPI_tryLock, 47),
        ZEL7A_SLOT(IMemAPI, MAPI_suspendNotifications, 48),
        ZEL7A_SLOT(IMemAPI, MAPI_setResponseHandler, 49),
        ZEL7A_SLOT(IMemAPI, MAPI_task, 50),
        ZEL7A_SLOT(IMemAPI, MAPI_blocked, 51),
        ZEL7A_SLOT(IMemAPI, MAPI_sendMIDI, 52),
        ZEL7A_SLOT(IMemAPI, MAPI_processMIDI, 53),
        ZEL7A_SLOT(IMemAPI, MAPI_associate, 54),
        ZEL7A_SLOT(IMemAPI, MAPI_setWorkspace, 55),
        ZEL7A_SLOT(IMemAPI, MAPI_workspace, 56),
        ZEL7A_SLOT(IMemAPI, MAPI_ioProxy, 57),
        ZEL7A_SLOT(IMemAPI, MAPI_proxiesNeeded, 58),
        ZEL7A_SLOT(IMemAPI, MAPI_cs, 59),
        ZEL7A_SLOT(IMemAPI, MAPI_prefs, 60),
        ZEL7A_SLOT(IMemAPI, MAPI_getValueForConsole, 61),
        ZEL7A_SLOT(IMemAPI, MAPI_elementDirty, 62),
        ZEL7A_SLOT(IMemAPI, MAPI_testAndClearDirty, 63),
        ZEL7A_SLOT(IMemAPI, MAPI_valueFromFloat, 64),
        ZEL7A_SLOT(IMemAPI, MAPI_valueText, 65),
        ZEL7A_SLOT(IMemAPI, MAPI_sampleRate, 66),
        ZEL7A_SLOT(IMemAPI, MAPI_faderValueFromStep, 67),
        ZEL7A_SLOT(IMemAPI, MAPI_faderStepFromValue, 68),
        ZEL7A_SLOT(IMemAPI, MAPI_extension, 69),
        ZEL7A_SLOT(IMemAPI, MAPI_resolveAddressTable, 70),
        ZEL7A_SLOT(IMemAPI, MAPI_totalChannelCount, 71),
        ZEL7A_SLOT(IMemAPI, MAPI_blinkingTimer, 72),
        ZEL7A_SLOT(IMemAPI, MAPI_sendParamValue, 73),
        ZEL7A_SLOT(IMemAPI, MAPI_isSameParamGroup, 74),
        ZEL7A_SLOT(IMemAPI, MAPI_signalSlot, 75),
        ZEL7A_SLOT(IMemAPI, MAPI_slotSignal, 76),
        ZEL7A_SLOT(IMemAPI, MAPI_serviceFrequentTasks, 77),
        ZEL7A_SLOT(IMemAPI, MAPI_MPNotify, 78),
        ZEL7A_SLOT(IMemAPI, MAPI_saveViaStream, 79),
        ZEL7A_SLOT(IMemAPI, MAPI_loadViaStream, 80),
        ZEL7A_SLOT(IMemAPI, MAPI_getIndParamEditState, 81),
        ZEL7A_SLOT(IMemAPI, MAPI_saveIStream, 82),
        ZEL7A_SLOT(IMemAPI, MAPI_loadIStream, 83),
        ZEL7A_SLOT(IMemAPI, MAPI_readMIDIFromPort, 84),
        ZEL7A_SLOT(IMemAPI, MAPI_setPortsFromPreferences, 85),
        ZEL7A_SLOT(IMemAPI, MAPI_getHX716FromInpatch, 86),
        ZEL7A_SLOT(IMemAPI, MAPI_setHX716FromInpatch, 87),
        ZEL7A_SLOT(IMemAPI, MAPI_reqMeterData, 88),
        ZEL7A_SLOT(IMemAPI, MAPI_meterTable, 89),
        ZEL7A_SLOT(IMemAPI, MAPI_reqTimeCodeCounter, 90),
        ZEL7A_SLOT(IMemAPI, MAPI_fsNotifier, 91),
        ZEL7A_SLOT(IMemAPI, MAPI_uiEvent, 92),
        ZEL7A_SLOT(IMemAPI, MAPI_sendsWholeElement, 93),
        ZEL7A_SLOT(IMemAPI, MAPI_sendParamValues, 94),
        ZEL7A_SLOT(IMemAPI, MAPI_suspended, 97),
        ZEL7A_SLOT(IMemAPI, initialize, 98),
        ZEL7A_SLOT(IMemAPI, terminate, 99),
        ZEL7A_SLOT(IMemAPIxtnd, MAPI_effectTypeFromName, 100),
        ZEL7A_SLOT(IMemAPIxtnd, MAPI_effectTitle, 101),
        ZEL7A_SLOT(IMemAPIxtnd, MAPI_effectTypeName, 102),
        ZEL7A_SLOT(IMemAPIxtnd, MAPI_effectTypeIOText, 103),
        ZEL7A_SLOT(IMemAPIxtnd, MAPI_editValue, 104),
        ZEL7A_SLOT(IMemAPIxtnd, MAPI_selectedEffectRack, 105),
        ZEL7A_SLOT(IMemAPIxtnd, MAPI_selectEffectRack, 106),
        ZEL7A_SLOT(IMemAPIxtnd, MAPI_changeEffectType, 107),
        ZEL7A_SLOT(IMemAPIxtnd, MAPI_effectControlInfo, 108),
        ZEL7A_SLOT(IMemAPIxtnd, MAPI_getHX716FromPatchSource, 109),
        ZEL7A_SLOT(IMemAPIxtnd, MAPI_setHX716FromPatchSource, 110),
        ZEL7A_SLOT(IMemAPIxtnd, MAPI_setMetersActive, 111),
        ZEL7A_SLOT(IMemAPIxtnd, MAPI_setLibraryFileDirty, 112),
        ZEL7A_SLOT(IMemAPIxtnd, MAPI_libraryFileDirty, 113),
        ZEL7A_SLOT(IMemAPIxtnd, MAPI_setLibraryFileName, 114),
        ZEL7A_SLOT(IMemAPIxtnd, MAPI_libraryFileName, 115),
        ZEL7A_SLOT(IMemAPIxtnd, MAPI_runSync, 116),
        ZEL7A_SLOT(IMemAPIxtnd, MAPI_sceneReadOnlyMax, 117),
        ZEL7A_SLOT(IMemAPIxtnd, MAPI_sceneReadOnlyMaxRaised, 118),
        ZEL7A_SLOT(IMemAPIxtnd, MAPI_setReceiveReadOnlyEntries, 119),
        ZEL7A_SLOT(IMemAPIxtnd, MAPI_outEQLibraryFlag, 120),
        ZEL7A_SLOT(IMemAPIxtnd, MAPI_setOutEQLibraryFlag, 121),
        ZEL7A_SLOT(IMemAPIxtnd, MAPI_requestStartupData, 122),
        ZEL7A_SLOT(IMemAPIxtnd, MAPI_canPasteChannel, 123),
        ZEL7A_SLOT(IMemAPIxtnd, MAPI_copyChannelSettings, 124),
        ZEL7A_SLOT(IMemAPIxtnd, MAPI_pasteChannelSettings, 125),
        ZEL7A_SLOT(IMemAPIxtnd, MAPI_moveChannel, 126),
        ZEL7A_SLOT(IMemAPIxtnd, MAPI_canMoveChannel, 127),
        ZEL7A_SLOT(IMemAPIxtnd, MAPI_libraryName, 128),
        ZEL7A_SLOT(IMemAPIxtnd, MAPI_canUndo, 129),
        ZEL7A_SLOT(IMemAPIxtnd, MAPI_canRedo, 130),
        ZEL7A_SLOT(IMemAPIxtnd, MAPI_nameListSize, 131),
        ZEL7A_SLOT(IMemAPIxtnd, MAPI_exportNameList, 132),
        ZEL7A_SLOT(IMemAPIxtnd, MAPI_importNameList, 133),
        ZEL7A_SLOT(IMemAPIxtnd, MAPI_isLoadLocked, 134),
        ZEL7A_SLOT(IMemAPIxtnd, MAPI_channelMovable, 135),
        ZEL7A_SLOT(IMemAPIxtnd, MAPI_sendEffectTrigger, 136),
    };
#undef ZEL7A_SLOT
    // 137 slots, 0 to 136, less the two of the destructor. The count also notices a row missing at
    // the end, which the check between neighbours cannot see.
    EXPECT_EQ(std::size(table), 135u);
    for (std::size_t i = 0; i < std::size(table); i++) {
        // EXPECT lets the loop go on after a failure, so one run lists every operation that moved.
        // After an insertion that is the whole rest of the table, and the first name printed marks
        // the place.
        EXPECT_EQ(table[i].actual, table[i].expected) << table[i].name;
        if (i > 0) {
            // This checks the table itself, not the interface: expected slots must rise by 1 from
            // row to row. The one exception is the row for 97, where 94 + 3 steps over the
            // destructor. Starting at 0, 133 steps of 1 and one of 3 end at 136, so a row dropped
            // from the middle, repeated or out of place shows up even if its own slot is right.
            EXPECT_EQ(table[i].expected, table[i - 1].expected + (table[i].expected == 97 ? 3 : 1))
                << "the table lists every slot once, in order";
        }
    }
}

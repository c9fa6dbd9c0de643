// Store, recall, clear, titles, protection, whole records and the library events.
#include "tests/console/libraries/LibraryTestSupport.h"

#include "console/model/RecordConverters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace NSLibraryTest;
using namespace NSLibModule;

namespace {

// A channel every channel row of the variant has.
int channelFor(int kind) {
    // Four kinds are used with channel 0; the rest use channel 1.
    return kind == kLibraryScene || kind == kLibraryInputPatch || kind == kLibraryOutputPatch ||
                   kind == kLibraryHa
               ? 0
               : 1;
}

// For each kind and variant the live values are stored as a, changed, stored as b, and then a and
// b are recalled in turn. Each recall must bring back exactly the values its entry was stored
// with.
TEST(LibraryStoreRecall, EveryKindAndVariantGivesBackWhatItStored) {
    Memory m;
    for (int kind = 0; kind < kLibraryKindCount; kind++) {
        CLibraryBase& lib = m.lib(kind);
        for (int variant = 0; variant < lib.variantCount(); variant++) {
            SCOPED_TRACE(::testing::Message() << "kind " << kind << " variant " << variant);
            const int channel = channelFor(kind);
            // Three neighbouring entries just above the presets. With a fixed maximum of 55, for
            // example, they would be 56, 57 and 58.
            const int a = lib.fixedReadOnlyMax() + 1, b = a + 1, c = a + 2;
            const std::vector<Value> values = recalledValues(m.memory(), lib, variant, channel);
            // With no values to compare, the later comparisons would hold for any recall.
            ASSERT_FALSE(values.empty());
            const std::vector<int> before = readValues(m.memory(), values);

            ASSERT_EQ(m.store(kind, a, "first", variant, channel), kErrNone);
            changeValues(m.memory(), values);
            const std::vector<int> changed = readValues(m.memory(), values);
            // The change must have taken effect, or recalling a and recalling b could not be told
            // apart.
            ASSERT_NE(changed, before);
            ASSERT_EQ(m.store(kind, b, "second", variant, channel), kErrNone);
            // Byte 19 of a record holds the variant it was stored from.
            EXPECT_EQ(m.record(kind, b)[19], variant);
            EXPECT_TRUE(lib.isValidEntry(std::uint16_t(b), true));

            ASSERT_EQ(lib.recallEntry(std::uint16_t(variant), std::uint16_t(channel), std::uint16_t(a), 8191),
                      kErrNone);
            EXPECT_EQ(readValues(m.memory(), values), before);
            // The recall also brings the title into the current settings. Titles are 16 characters
            // filled up with spaces, so "first" is followed by eleven of them.
            EXPECT_EQ(m.title(kind, kCurrentSettings), "first           ");
            ASSERT_EQ(lib.recallEntry(std::uint16_t(variant), std::uint16_t(channel), std::uint16_t(b), 8191),
                      kErrNone);
            EXPECT_EQ(readValues(m.memory(), values), changed);
            // Both the current and the last entry number follow a successful recall.
            EXPECT_EQ(m.state(kind, kLibNow), b);
            EXPECT_EQ(m.state(kind, kLibLast), b);

            // What a recall applied stores again byte for byte.
            ASSERT_EQ(m.store(kind, c, "", variant, channel), kErrNone);
            EXPECT_EQ(m.record(kind, c), m.record(kind, b));
            // Recalling a once more puts the original values back before the next variant begins.
            ASSERT_EQ(lib.recallEntry(std::uint16_t(variant), std::uint16_t(channel), std::uint16_t(a), 8191),
                      kErrNone);
        }
    }
}

// The payload order is library, entry, variant, channel and one extra value, followed by the mask.
// storeEntry(0, 3, 10, 8191, 7) therefore arrives as gate, 10, 0, 3, 7 with 8191.
TEST(LibraryStoreRecall, StoreAndRecallRaiseTheirEventsWithThePayload) {
    Memory m;
    CLibraryBase& gate = m.lib(kLibraryGate);
    m.recorder.clear();
    ASSERT_EQ(gate.storeEntry(0, 3, 10, 8191, 7), kErrNone);
    ASSERT_EQ(m.recorder.libraryEvents(kLibEventStored).size(), 1u);
    EXPECT_EQ(m.recorder.libraryEvents(kLibEventStored)[0],
              (Event{kLibEventStored, {kLibraryGate, 10, 0, 3, 7}, 8191}));

    m.recorder.clear();
    ASSERT_EQ(gate.recallEntry(0, 3, 10, 8191), kErrNone);
    const auto starting = m.recorder.libraryEvents(kLibEventRecallStarting);
    const auto recalled = m.recorder.libraryEvents(kLibEventRecalled);
    ASSERT_EQ(starting.size(), 1u);
    ASSERT_EQ(recalled.size(), 1u);
    // A recall raises two events with the same payload, one for its start and one for its
    // completion. The extra value is 0 because recallEntry takes no such argument.
    EXPECT_EQ(starting[0], (Event{kLibEventRecallStarting, {kLibraryGate, 10, 0, 3, 0}, 8191}));
    EXPECT_EQ(recalled[0], (Event{kLibEventRecalled, {kLibraryGate, 10, 0, 3, 0}, 8191}));

    // Nothing is announced while the library events are switched off.
    gate.setNotifyEnabled(false);
    m.recorder.clear();
    gate.storeEntry(0, 3, 11, 8191);
    EXPECT_FALSE(m.recorder.has(kLibEventStored));
    gate.setNotifyEnabled(true);
}

TEST(LibraryStoreRecall, TheHooksRunAroundStoreAndRecallWithTheirArguments) {
    Memory m;
    CLibraryBase& patch = m.lib(kLibraryInputPatch);
    // The call log is not part of Memory, so it is emptied before each step; otherwise earlier
    // calls would be counted.
    hookCalls().clear();
    ASSERT_EQ(patch.storeEntry(0, 0, 5, 8191), kErrNone);
    ASSERT_EQ(hookCalls().size(), 2u);
    // The first call comes before the store and the second after it.
    EXPECT_FALSE(hookCalls()[0].post);
    EXPECT_TRUE(hookCalls()[1].post);
    EXPECT_EQ(hookCalls()[0].args.entry, 5);
    EXPECT_EQ(hookCalls()[0].mask, 8191);

    hookCalls().clear();
    ASSERT_EQ(patch.recallEntry(0, 0, 5, 8191), kErrNone);
    // Just the calls marked as recall hooks are counted; anything else the recall puts in the log
    // is passed over.
    std::vector<HookCall> recall;
    for (const HookCall& h : hookCalls())
        if (h.recall)
            recall.push_back(h);
    ASSERT_EQ(recall.size(), 2u);
    EXPECT_EQ(recall[0].args.entry, 5);
    EXPECT_EQ(recall[0].undo, 0);
    EXPECT_EQ(recall[0].flag, 1);
    // Values a recall writes are not marked for the console: the console recalls by itself.
    EXPECT_EQ(recall[0].mask & 32, 0);
    EXPECT_EQ(recall[0].mask & 4, 0);
}

// A refused store must leave no trace: no event and no altered record. The result tells a preset,
// kErrReadOnly, from a number outside the library's store range, kErrOutOfRange.
TEST(LibraryStoreRecall, RefusalsOfStore) {
    Memory m;
    struct Case {
        int kind;
        int entry;
        TMemResult result;
    };
    // The scene library ends at 500, so 501 is the first number beyond it. 0x8005 is entry 5 with
    // the console marker, which the patch libraries accept and the gate library does not.
    const Case cases[] = {
        {kLibraryScene, 0, kErrReadOnly},
        {kLibraryInputPatch, 0, kErrReadOnly},
        {kLibraryGeq, 0, kErrReadOnly},
        {kLibraryHa, 200, kErrOutOfRange},
        {kLibraryScene, 501, kErrOutOfRange},
        {kLibraryInputEq, 40, kErrReadOnly},
        {kLibraryInputEq, 1, kErrReadOnly},
        {kLibraryEffect, 55, kErrReadOnly},
        // Below the first entry lie only presets: never a store slot.
        {kLibraryInputEq, 0, kErrOutOfRange},
        {kLibraryOutputEq, 0, kErrOutOfRange},
        {kLibraryGate, 0, kErrOutOfRange},
        {kLibraryComp, 0, kErrOutOfRange},
        {kLibraryEffect, 0, kErrOutOfRange},
        {kLibraryGate, 0x8005, kErrOutOfRange},
    };
    for (const Case& c : cases) {
        // Entry 0 can be read as a record in these libraries even where storing to it is out of
        // range, so it serves as the witness for every case.
        const std::vector<std::uint8_t> preset = m.record(c.kind, 0);
        m.recorder.clear();
        EXPECT_EQ(m.lib(c.kind).storeEntry(0, 0, std::uint16_t(c.entry), 8191), c.result)
            << "kind " << c.kind << " entry " << c.entry;
        // The recorder was cleared just before, and no event of any sort may follow, not only no
        // library event.
        EXPECT_TRUE(m.recorder.events.empty());
        EXPECT_EQ(m.record(c.kind, 0), preset);
    }
    EXPECT_EQ(m.lib(kLibraryGate).storeEntry(1, 0, 10, 8191), kErrOutOfRange); // no variant 1
}

TEST(LibraryStoreRecall, ConsoleMarkedEntriesOfThePatchLibraries) {
    Memory m;
    m.recorder.clear();
    // 0x8005 is 0x8000 plus entry 5. The record lands in entry 5, as the next check shows.
    ASSERT_EQ(m.lib(kLibraryInputPatch).storeEntry(0, 0, 0x8005, 8191), kErrNone);
    EXPECT_TRUE(m.lib(kLibraryInputPatch).isValidEntry(5, false));
    ASSERT_EQ(m.recorder.libraryEvents(kLibEventStored).size(), 1u);
    // The event carries the number as it was given, marker included, and not the bare 5.
    EXPECT_EQ(m.recorder.libraryEvents(kLibEventStored)[0].value[1], 0x8005);
    // Other markers mean nothing to a library that does not step.
    EXPECT_EQ(m.lib(kLibraryInputPatch).recallEntry(0, 0, 0x1005, 8191), kErrOutOfRange);
    EXPECT_EQ(m.lib(kLibraryInputPatch).recallEntry(0, 0, 0x8005, 8191), kErrNone);
}

// Protection is tested for the kinds from the input patch up in one loop. Scenes follow
// separately, since they are cleared through a different method.
TEST(LibraryStoreRecall, ProtectionRefusesStoreAndClear) {
    Memory m;
    for (int kind = kLibraryInputPatch; kind < kLibraryKindCount; kind++) {
        SCOPED_TRACE(kind);
        CLibraryBase& lib = m.lib(kind);
        const auto e = std::uint16_t(lib.fixedReadOnlyMax() + 3);
        // An empty entry's protect bit is not consulted.
        ASSERT_EQ(lib.storeEntry(0, 1, e, 8191), kErrNone);
        m.recorder.clear();
        ASSERT_EQ(lib.setProtect(e, true, 8191), kErrNone);
        // The third value of the payload is the new protect state, 1 here.
        EXPECT_EQ(m.recorder.libraryEvents(kLibEventProtect)[0],
                  (Event{kLibEventProtect, {kind, e, 1, 0, 0}, 8191}));
        EXPECT_TRUE(lib.isProtected(e));
        // Changing the protect bit must leave the entry valid.
        EXPECT_TRUE(lib.isValidEntry(e, true));
        // Taken after protecting, so the later comparison covers just the refused store and clear.
        const std::vector<std::uint8_t> kept = m.record(kind, e);
        m.recorder.clear();
        EXPECT_EQ(lib.storeEntry(0, 1, e, 8191), kErrProtected);
        EXPECT_EQ(lib.clearEntry(e, 8191), kErrProtected);
        EXPECT_EQ(m.record(kind, e), kept);
        EXPECT_TRUE(m.recorder.events.empty());
        ASSERT_EQ(lib.setProtect(e, false, 8191), kErrNone);
        m.recorder.clear();
        EXPECT_EQ(lib.clearEntry(e, 8191), kErrNone);
        EXPECT_EQ(m.recorder.libraryEvents(kLibEventCleared)[0],
                  (Event{kLibEventCleared, {kind, e, 0, 0, 0}, 8191}));
        EXPECT_FALSE(lib.isValidEntry(e, false));
        // At library level a second clear answers kErrInvalidCheckSum, because an empty entry
        // holds no valid record. The memory API reports the same situation as done.
        EXPECT_EQ(lib.clearEntry(e, 8191), kErrInvalidCheckSum);
    }
    CLibraryBase& scenes = m.lib(kLibraryScene);
    ASSERT_EQ(m.store(kLibraryScene, 4), kErrNone);
    ASSERT_EQ(scenes.setProtect(4, true, 8191), kErrNone);
    EXPECT_EQ(m.store(kLibraryScene, 4), kErrProtected);
    EXPECT_EQ(scenes.clearEntryWithEditUndo(4, false, 8191), kErrProtected);
    EXPECT_EQ(scenes.clearEntry(4, 8191), kErrNotAvailable); // scenes clear with edit undo
}

// Every way of writing an entry is tried against presets: protecting, writing a value, titling,
// clearing and replacing the whole record. The preset must stay byte for byte the same, valid,
// unprotected and without an event.
TEST(LibraryStoreRecall, PresetsAreNeverWritten) {
    Memory m;
    struct Case {
        int kind, entry;
    };
    for (const Case c : {Case{kLibraryScene, 0}, Case{kLibraryInputEq, 0}, Case{kLibraryInputEq, 12},
                         Case{kLibraryEffect, 55}, Case{kLibraryHa, 0}}) {
        CLibraryBase& lib = m.lib(c.kind);
        const auto e = std::uint16_t(c.entry);
        const std::vector<std::uint8_t> preset = m.record(c.kind, c.entry);
        m.recorder.clear();
        EXPECT_EQ(lib.setProtect(e, true, 8191), kErrReadOnly);
        // The protect state can also be addressed as an ordinary value inside the entry, so this
        // route has to refuse too.
        EXPECT_EQ(lib.writeEntryValue(e, NSLibModule::kBackupLibraryAttribute, 0, lib.stateChannel(), 1),
                  kErrReadOnly);
        // The range is tested before the read-only rule. The input EQ library starts at entry 1,
        // so 0 is out of range while 12 is read-only.
        EXPECT_EQ(lib.setTitle(e, "Overwritten     ", 8191),
                  c.entry < lib.firstEntryNumber() ? kErrOutOfRange : kErrReadOnly);
        // The code is left open here because it differs between libraries: scenes, for one, refuse
        // clearEntry altogether.
        EXPECT_NE(lib.clearEntry(e, 8191), kErrNone);
        // Even the preset's own bytes are refused, with the argument set that would otherwise
        // override protection.
        EXPECT_NE(lib.putEntryRecord(e, preset.data(), std::uint32_t(preset.size()), 8191, true, false),
                  kErrNone);
        EXPECT_EQ(m.record(c.kind, c.entry), preset);
        EXPECT_TRUE(lib.isValidEntry(e, true));
        EXPECT_FALSE(lib.isProtected(e));
        EXPECT_TRUE(m.recorder.events.empty());
    }
}

// Bit 0 of the undo status says that a store undo exists. It appears when a store overwrites data,
// and it goes when a store lands in an empty entry.
TEST(LibraryStoreRecall, StoreKeepsTheOldRecordAsStoreUndoOnlyOverData) {
    Memory m;
    CLibraryBase& scenes = m.lib(kLibraryScene);
    ASSERT_EQ(m.store(kLibraryScene, 5, "old"), kErrNone);
    // Entry 5 was empty, so there was no old record to keep.
    EXPECT_EQ(m.state(0, kLibUndoStatus) & 1, 0);
    const std::vector<std::uint8_t> old = m.record(kLibraryScene, 5);
    m.recorder.clear();
    ASSERT_EQ(m.store(kLibraryScene, 5, "new"), kErrNone);
    EXPECT_EQ(m.state(0, kLibUndoStatus) & 1, 1);
    // The undo remembers which entry it belongs to.
    EXPECT_EQ(m.state(0, kLibStoreUndoNum), 5);
    EXPECT_TRUE(scenes.storedFlag());
    std::vector<std::uint8_t> undo(scenes.recordSize());
    ASSERT_EQ(scenes.getUndoRecord(kUndoStore, undo.data(), std::uint32_t(undo.size())), kErrNone);
    // The undo buffer holds the overwritten record exactly, title "old" included.
    EXPECT_EQ(undo, old);
    const auto undoEvents = m.recorder.libraryEvents(kLibEventUndoState);
    ASSERT_EQ(undoEvents.size(), 1u);
    EXPECT_EQ(undoEvents[0], (Event{kLibEventUndoState, {0, 5, 0, 1, 0}, 8191}));
    // The patch libraries keep no store undo.
    ASSERT_EQ(m.store(kLibraryInputPatch, 5), kErrNone);
    // The second store does overwrite data, and still no undo appears for this library.
    ASSERT_EQ(m.store(kLibraryInputPatch, 5), kErrNone);
    EXPECT_EQ(m.state(kLibraryInputPatch, kLibUndoStatus) & 1, 0);
    // A store into an empty entry drops the store undo.
    ASSERT_EQ(m.store(kLibraryScene, 6), kErrNone);
    EXPECT_EQ(m.state(0, kLibUndoStatus) & 1, 0);
    // With the undo dropped there is nothing to bring back, so undoing is refused.
    EXPECT_EQ(scenes.undoStore(8191), kErrNotAvailable);
}

// A successful store puts the title on both the entry and the current settings. A refused one must
// not leave the new title on the current settings.
TEST(LibraryStoreRecall, StoreWithTitleTitlesOnlyAStoredEntry) {
    Memory m;
    CLibraryBase& gate = m.lib(kLibraryGate);
    ASSERT_EQ(gate.storeEntryWithTitle(0, 0, 20, "Vocal gate      ", 8191), kErrNone);
    EXPECT_EQ(m.title(kLibraryGate, 20), "Vocal gate      ");
    EXPECT_EQ(m.title(kLibraryGate, kCurrentSettings), "Vocal gate      ");
    // A different title is set first, so that one left behind by the refused store would show.
    m.setTitle(kLibraryGate, "unchanged");
    EXPECT_EQ(gate.storeEntryWithTitle(0, 0, 2, "Refused         ", 8191), kErrReadOnly);
    EXPECT_EQ(m.title(kLibraryGate, kCurrentSettings), "unchanged       ");
}

TEST(LibraryStoreRecall, TitlesOfEntries) {
    Memory m;
    CLibraryBase& gate = m.lib(kLibraryGate);
    // Sixteen title characters and the terminating zero.
    char out[17];
    // Filled with x so that the zero at out[16] can only come from getTitle.
    std::memset(out, 'x', sizeof out);
    // Reading the title of an empty entry succeeds and gives a placeholder; only a number outside
    // the library is an error.
    ASSERT_EQ(gate.getTitle(30, out), kErrNone);
    EXPECT_EQ(std::string(out, 16), "[   No Data!   ]");
    EXPECT_EQ(out[16], 0);
    EXPECT_EQ(gate.getTitle(200, out), kErrOutOfRange);
    // An empty entry shows a title but cannot be given one.
    EXPECT_EQ(gate.setTitle(30, "x               ", 8191), kErrNotAvailable);

    ASSERT_EQ(m.store(kLibraryGate, 30, "before"), kErrNone);
    m.recorder.clear();
    ASSERT_EQ(gate.setTitle(30, "after           ", 8191), kErrNone);
    EXPECT_EQ(m.title(kLibraryGate, 30), "after           ");
    // The title is part of the record, so a new title must leave the entry as valid as it was
    // before.
    EXPECT_TRUE(gate.isValidEntry(30, true));
    EXPECT_EQ(m.recorder.libraryEvents(kLibEventTitle)[0],
              (Event{kLibEventTitle, {kLibraryGate, 30, 0, 0, 0}, 8191}));
    gate.setProtect(30, true, 8191);
    EXPECT_EQ(gate.setTitle(30, "again           ", 8191), kErrProtected);
}

TEST(LibraryStoreRecall, RecallRefusalsChangeNothing) {
    Memory m;
    CLibraryBase& eq = m.lib(kLibraryOutputEq);
    CLibraryBase& channels = m.lib(kLibraryOutputChannel);
    ASSERT_EQ(m.store(kLibraryOutputChannel, 10, "mix", 0, 1), kErrNone);
    ASSERT_EQ(m.store(kLibraryOutputEq, 10, "mix eq", 0, 1), kErrNone);
    ASSERT_EQ(m.store(kLibraryOutputEq, 11, "matrix eq", 1, 1), kErrNone);

    // Entry 10 was stored from variant 0, and the output channel library does not apply it to
    // variant 2.
    EXPECT_EQ(channels.recallEntry(2, 1, 10, 8191), kErrDifferentKind);
    // Entry 11 was stored in the output EQ library only. In the channel library it is empty, and
    // an empty entry fails as a bad checksum.
    EXPECT_EQ(channels.recallEntry(0, 1, 11, 8191), kErrInvalidCheckSum);
    EXPECT_EQ(eq.recallEntry(4, 1, 10, 8191), kErrOutOfRange);
    // A matrix EQ recalled from a mix EQ entry and back, without the checksum test.
    EXPECT_EQ(eq.recallEntry(1, 1, 10, 8191), kErrNone);
    EXPECT_EQ(eq.recallEntry(0, 1, 11, 8191), kErrNone);
    // The EQ library takes an entry of one variant into another, where the channel library answers
    // kErrDifferentKind.
    EXPECT_EQ(eq.recallEntry(2, 1, 10, 8191), kErrNone);
}

TEST(LibraryStoreRecall, EachVariantAppliesWithItsOwnHandler) {
    Memory m;
    CLibraryBase& channels = m.lib(kLibraryOutputChannel);
    ASSERT_EQ(m.store(kLibraryOutputChannel, 10, "matrix", 1, 1), kErrNone);
    const std::vector<Value> values = recalledValues(m.memory(), channels, 1, 1);
    // The values are moved away first, so that the recall has something to write.
    changeValues(m.memory(), values);
    applyCalls().clear();
    ASSERT_EQ(channels.recallEntry(1, 1, 10, 8191), kErrNone);
    ASSERT_FALSE(applyCalls().empty());
    // Every logged call must carry the number 4, so no handler of another variant may have been
    // involved.
    EXPECT_EQ(std::count(applyCalls().begin(), applyCalls().end(), 4), std::ptrdiff_t(applyCalls().size()));

    // A recall from a buffer without applicability applies every item unasked.
    const std::vector<std::uint8_t> record = m.record(kLibraryOutputChannel, 10);
    changeValues(m.memory(), values);
    applyCalls().clear();
    // The last argument decides whether the apply handlers are asked: with false none is called,
    // with true they are.
    ASSERT_EQ(channels.recall(1, 1, 8191, record.data(), std::uint32_t(record.size()), false), kErrNone);
    EXPECT_TRUE(applyCalls().empty());
    // The recall just made has restored the values, so they are changed again before the second
    // attempt.
    changeValues(m.memory(), values);
    ASSERT_EQ(channels.recall(1, 1, 8191, record.data(), std::uint32_t(record.size()), true), kErrNone);
    EXPECT_FALSE(applyCalls().empty());
}

// The record is checked before anything is touched. A recall that fails there leaves the current
// and last numbers, the edit flag and the title as they were, and not even the starting event is
// raised.
TEST(LibraryStoreRecall, AFailedRecallKeepsTheLibraryStateAndTellsNobody) {
    Memory m;
    CLibraryBase& scenes = m.lib(kLibraryScene);
    ASSERT_EQ(m.store(kLibraryScene, 3, "three"), kErrNone);
    ASSERT_EQ(m.store(kLibraryScene, 4, "four"), kErrNone);
    ASSERT_EQ(scenes.recallEntry(0, 0, 3, 8191), kErrNone);
    // Set by hand, so that a recall resetting the flag too early would be noticed.
    m.setState(0, kLibEditFlag, 1);
    // A stored record damaged behind the library's back fails its checksum.
    scenes.writableStorage(scenes.storageIndex(4))[100] ^= 0x40;
    m.recorder.clear();
    EXPECT_EQ(scenes.recallEntry(0, 0, 4, 8191), kErrInvalidCheckSum);
    EXPECT_EQ(m.state(0, kLibNow), 3);
    EXPECT_EQ(m.state(0, kLibLast), 3);
    EXPECT_EQ(m.state(0, kLibEditFlag), 1);
    EXPECT_EQ(m.title(0, kCurrentSettings), "three           ");
    EXPECT_FALSE(m.recorder.has(kLibEventRecalled));
    EXPECT_FALSE(m.recorder.has(kLibEventRecallStarting));
    EXPECT_EQ(scenes.recallEntry(0, 0, 7, 8191), kErrInvalidCheckSum); // no data
}

// Stepping starts from the last recalled entry and skips empty ones. With only 7 and 10 stored,
// next goes from 7 to 10 and previous goes back to 7.
TEST(LibraryStoreRecall, NextAndPreviousSteps) {
    Memory m;
    CLibraryBase& scenes = m.lib(kLibraryScene);
    for (int e : {7, 10})
        ASSERT_EQ(m.store(kLibraryScene, e), kErrNone);
    m.setState(0, kLibLast, 7);
    ASSERT_EQ(scenes.recallEntry(0, 0, kEntryNext, 8191), kErrNone);
    EXPECT_EQ(m.state(0, kLibLast), 10);
    ASSERT_EQ(scenes.recallEntry(0, 0, kEntryPrevious, 8191), kErrNone);
    EXPECT_EQ(m.state(0, kLibLast), 7);
    EXPECT_EQ(scenes.recallEntry(0, 0, kEntryPrevious, 8191),
              kErrNotAvailable); // nothing before 7 but scene 0
    m.setState(0, kLibLast, 1);
    // Below scene 1 lies only scene 0, which a step back does not reach.
    EXPECT_EQ(scenes.recallEntry(0, 0, kEntryPrevious, 8191), kErrNotAvailable);
    m.setState(0, kLibLast, 10);
    // Running off the upper end gives kErrOutOfRange, while running off the lower end gives
    // kErrNotAvailable.
    EXPECT_EQ(scenes.recallEntry(0, 0, kEntryNext, 8191), kErrOutOfRange);

    // The effect library steps from the rack's last entry.
    CLibraryBase& effects = m.lib(kLibraryEffect);
    // Rack 2 is the channel passed to the recall below, and its last entry is set to 7, so next
    // means 8. Nothing was stored there, so stepping in this library does land on presets.
    m.e(kBackupEffectLibrary).writeRaw(2, kEffectLibLast, 7, 0);
    m.recorder.clear();
    ASSERT_EQ(effects.recallEntry(0, 2, kEntryNext, 8191), kErrNone);
    EXPECT_EQ(m.recorder.libraryEvents(kLibEventRecalled)[0].value[1], 8);
}

TEST(LibraryStoreRecall, LoadLockRefusesPatchRecallsAndSaysSo) {
    Memory m;
    CLibraryBase& patch = m.lib(kLibraryInputPatch);
    ASSERT_EQ(m.store(kLibraryInputPatch, 5), kErrNone);
    const std::vector<Value> values = recalledValues(m.memory(), patch, 0, 0);
    changeValues(m.memory(), values);
    const std::vector<int> live = readValues(m.memory(), values);
    // All three lock elements are set here; clearing just the last of them is enough at the end to
    // let the recall through.
    for (int element : {kParameterLock, kRecallLock, kLockInPatch})
        m.e(kBackupOperationLock).writeRaw(0, element, 1, 0);
    m.recorder.clear();
    EXPECT_EQ(patch.recallEntry(0, 0, 5, 8191), kErrParamLocked);
    EXPECT_EQ(readValues(m.memory(), values), live);
    EXPECT_TRUE(patch.loadLockHit());
    // Unlike a recall with a bad checksum, a locked one still raises the recalled event. Listeners
    // cannot take that event as proof that the values changed.
    ASSERT_EQ(m.recorder.libraryEvents(kLibEventRecalled).size(), 1u);
    // The lock set here is the one for the input patch; the output patch recalls as usual.
    EXPECT_EQ(m.lib(kLibraryOutputPatch).recallEntry(0, 0, 0, 8191), kErrNone);
    m.e(kBackupOperationLock).writeRaw(0, kLockInPatch, 0, 0);
    EXPECT_EQ(patch.recallEntry(0, 0, 5, 8191), kErrNone);
}

TEST(LibraryStoreRecall, ReadOnlyMaximum) {
    Memory m;
    CLibraryBase& scenes = m.lib(kLibraryScene);
    // 501 is one beyond the last scene.
    EXPECT_EQ(scenes.setReadOnlyMax(501, 8191, 0), kErrOutOfRange);
    // The gate library has no maximum a user could set.
    EXPECT_EQ(m.lib(kLibraryGate).setReadOnlyMax(10, 8191, 0), kErrNotAvailable);
    m.recorder.clear();
    ASSERT_EQ(scenes.setReadOnlyMax(20, 8191, 1), kErrNone);
    EXPECT_EQ(scenes.readOnlyMax(), 20);
    // Entries up to the user's maximum are reported by a query of their own; isReadOnlyEntry does
    // not count them.
    EXPECT_TRUE(scenes.isUserReadOnlyEntry(20));
    EXPECT_FALSE(scenes.isReadOnlyEntry(20));
    EXPECT_EQ(m.recorder.libraryEvents(kLibEventReadOnlyMax)[0],
              (Event{kLibEventReadOnlyMax, {0, 20, 1, 0, 0}, 8191}));
}

// Each refusal has its own code, and entry 8 must come through all of them unchanged. The records
// are altered one property at a time, so that each code can be traced to its cause.
TEST(LibraryRecords, PutEntryRecordChecksBeforeItWrites) {
    Memory m;
    CLibraryBase& patch = m.lib(kLibraryInputPatch);
    ASSERT_EQ(m.store(kLibraryInputPatch, 8, "kept"), kErrNone);
    ASSERT_EQ(m.store(kLibraryInputPatch, 9, "source"), kErrNone);
    const std::vector<std::uint8_t> kept = m.record(kLibraryInputPatch, 8);
    std::vector<std::uint8_t> source = m.record(kLibraryInputPatch, 9);

    std::vector<std::uint8_t> damaged = source;
    damaged[40] ^= 1;
    m.recorder.clear();
    EXPECT_EQ(patch.putEntryRecord(8, damaged.data(), 540, 8191, false, true), kErrInvalidCheckSum);
    std::vector<std::uint8_t> shorter(source.begin(), source.begin() + 536);
    // Sealed again at the shorter length, so the checksum is right and only the size is wrong.
    NSRecord::sealRecord(shorter.data(), 536);
    EXPECT_EQ(patch.putEntryRecord(8, shorter.data(), 536, 8191, false, true), kErrWrongDataSize);
    // Here both are wrong: 536 is not the record size, and the checksum does not fit the cut. The
    // answer is kErrInvalidCheckSum, so the checksum is tested before the size.
    EXPECT_EQ(patch.putEntryRecord(8, source.data(), 536, 8191, false, true), kErrInvalidCheckSum);
    EXPECT_EQ(patch.putEntryRecord(8, source.data(), 22, 8191, false, true), kErrWrongDataSize);
    std::vector<std::uint8_t> newer = source;
    // Bytes 16 and 17 hold the version, high byte first. 7 is newer than the library's version 1,
    // and sealing again keeps the checksum from being the reason for the refusal.
    NSRecord::writeBE16(newer.data() + 16, 7);
    NSRecord::sealRecord(newer.data(), 540);
    EXPECT_EQ(patch.putEntryRecord(8, newer.data(), 540, 8191, false, true), kErrWrongVersion);
    EXPECT_EQ(m.record(kLibraryInputPatch, 8), kept);
    EXPECT_TRUE(patch.isValidEntry(8, true));
    EXPECT_TRUE(m.recorder.events.empty());

    // The fifth argument overrides protection, as the write to entry 8 below shows, but it never
    // opens a preset.
    EXPECT_EQ(patch.putEntryRecord(0, source.data(), 540, 8191, true, true), kErrReadOnly);
    patch.setProtect(8, true, 8191);
    EXPECT_EQ(patch.putEntryRecord(8, source.data(), 540, 8191, false, true), kErrProtected);
    ASSERT_EQ(patch.putEntryRecord(8, source.data(), 540, 8191, true, true), kErrNone);
    EXPECT_EQ(m.record(kLibraryInputPatch, 8), source);
    // A replaced record reports 0xFFFF in the place of the variant.
    EXPECT_EQ(m.recorder.libraryEvents(kLibEventRecordReplaced)[0],
              (Event{kLibEventRecordReplaced, {kLibraryInputPatch, 8, 0xFFFF, 0, 0}, 8191}));
}

TEST(LibraryRecords, PutEntryRecordConvertsAnOlderVersion) {
    Memory m;
    CLibraryBase& patch = m.lib(kLibraryInputPatch);
    // Built by hand at the length of version 0: the title in the first 16 bytes, the version after
    // it, and zeros for all values.
    std::vector<std::uint8_t> old(NSRecordLength::kInPatchV0, 0);
    std::memcpy(old.data(), "old patch       ", 16);
    NSRecord::writeBE16(old.data() + 16, 0);
    // Sealing comes last, since the checksum has to cover the title and the version.
    NSRecord::sealRecord(old.data(), std::uint32_t(old.size()));
    ASSERT_EQ(patch.putEntryRecord(12, old.data(), std::uint32_t(old.size()), 8191, false, true), kErrNone);
    EXPECT_TRUE(patch.isValidEntry(12, true));
    // The stored record carries version 1, so it was converted on the way in and not copied.
    EXPECT_EQ(NSRecord::recordVersion(m.record(kLibraryInputPatch, 12).data()), 1);
    EXPECT_EQ(m.title(kLibraryInputPatch, 12), "old patch       ");
}

// A matrix record is shorter than the library's 144 bytes, so it is handed out filled up with
// zeros. In that form it must be accepted again, both as an entry and as a buffer to recall from.
TEST(LibraryRecords, ARecordOfASmallerVariantTravelsPaddedToTheLibrarySize) {
    Memory m;
    CLibraryBase& channels = m.lib(kLibraryOutputChannel);
    ASSERT_EQ(m.store(kLibraryOutputChannel, 30, "matrix", 1, 2), kErrNone);
    const std::vector<std::uint8_t> padded = m.record(kLibraryOutputChannel, 30);
    ASSERT_EQ(padded.size(), 144u);
    ASSERT_EQ(channels.putEntryRecord(31, padded.data(), 144, 8191, false, true), kErrNone);
    EXPECT_EQ(m.record(kLibraryOutputChannel, 31), padded);
    // Stored from channel 2 and recalled into channel 3: the channel does not bind the record, but
    // the variant does.
    EXPECT_EQ(channels.recall(1, 3, 8191, padded.data(), 144, true), kErrNone);
    EXPECT_EQ(channels.recall(0, 3, 8191, padded.data(), 144, true), kErrDifferentKind);
    // Padding that is not zero is not padding.
    std::vector<std::uint8_t> dirty = padded;
    // Byte 120 lies in the padding, behind the matrix record's own data.
    dirty[120] = 1;
    EXPECT_NE(channels.putEntryRecord(32, dirty.data(), 144, 8191, false, true), kErrNone);
    EXPECT_FALSE(channels.isValidEntry(32, false));
}

TEST(LibraryRecords, GetEntryRecordForAVariantAndBufferSizes) {
    Memory m;
    CLibraryBase& eq = m.lib(kLibraryOutputEq);
    // Filled with 0xAA so that the zeros counted below must have been written by the call.
    std::vector<std::uint8_t> out(84, 0xAA);
    EXPECT_EQ(eq.getEntryRecord(3, out.data(), 83), kErrBufferTooSmall);
    EXPECT_EQ(eq.getEntryRecord(200, out.data(), 84), kErrOutOfRange);
    // The last matrix preset is 56 bytes at the end of its block: the rest reads as zero.
    ASSERT_EQ(eq.getEntryRecordForVariant(1, 3, out.data(), 84), kErrNone);
    EXPECT_TRUE(eq.recordChecksumValid(out.data()));
    EXPECT_EQ(out[19], 1);
    // 84 bytes of library record size less the 56 of the preset leave 28 bytes of padding.
    EXPECT_EQ(std::count(out.begin() + 56, out.end(), 0), 28);
    EXPECT_EQ(eq.getEntryRecordForVariant(4, 3, out.data(), 84), kErrOutOfRange);
}

TEST(LibraryRecords, StoreAndRecallThroughACallerBuffer) {
    Memory m;
    CLibraryBase& scenes = m.lib(kLibraryScene);
    std::vector<std::uint8_t> buffer(15776);
    // 15776 bytes are needed for a scene, and one byte fewer is refused.
    EXPECT_EQ(scenes.store(0, 0, buffer.data(), 15775), kErrBufferTooSmall);
    m.setState(0, kLibNow, 12);
    m.setState(0, kLibLast, 11);
    m.setTitle(0, "Numbered scene");
    // With the last argument true, the current and last scene numbers are written into bytes 8 to
    // 15, over the second half of the title. Only the copy in the buffer is affected; the current
    // title keeps all its characters.
    ASSERT_EQ(scenes.store(0, 0, buffer.data(), 15776, true), kErrNone);
    EXPECT_EQ(NSRecord::readBE32(buffer.data() + 8), 12u);
    EXPECT_EQ(NSRecord::readBE32(buffer.data() + 12), 11u);
    EXPECT_EQ(m.title(0, kCurrentSettings), "Numbered scene  ");

    // Both numbers are moved to 1, so 12 and 11 can only come back out of the buffer.
    m.setState(0, kLibNow, 1);
    m.setState(0, kLibLast, 1);
    m.recorder.clear();
    ASSERT_EQ(scenes.recall(0, 0, 8191, buffer.data(), 15776, true), kErrNone);
    EXPECT_EQ(m.state(0, kLibNow), 12);
    EXPECT_EQ(m.state(0, kLibLast), 11);
    // Only the first eight title characters survived in the buffer; the place of the numbers is
    // filled with spaces.
    EXPECT_EQ(m.title(0, kCurrentSettings), "Numbered        ");
    EXPECT_EQ(m.recorder.libraryEvents(kLibEventRecalledFromBuffer)[0],
              (Event{kLibEventRecalledFromBuffer, {0, 0xFFFF, 0, 0, 0}, 8191}));

    // A number beyond the last scene is a title, not a number.
    NSRecord::writeBE32(buffer.data() + 8, 501);
    // The number was changed by hand, so the record must be sealed again or the recall would stop
    // at the checksum.
    NSRecord::sealRecord(buffer.data(), 15776);
    m.setState(0, kLibNow, 1);
    ASSERT_EQ(scenes.recall(0, 0, 8191, buffer.data(), 15776, true), kErrNone);
    EXPECT_EQ(m.state(0, kLibNow), 1);
    // The four bytes went into the title as they were, and the current scene number above stayed
    // at 1.
    EXPECT_EQ(m.e(kBackupLibraryTitle).readRaw(0, kTitle3, 0), 501);

    // The caller's record is only read.
    const std::vector<std::uint8_t> copy = buffer;
    // The same bit is flipped and flipped back, so the buffer can equal the copy only if the
    // failed recall wrote nothing into it.
    buffer[100] ^= 1;
    EXPECT_EQ(scenes.recall(0, 0, 8191, buffer.data(), 15776, true), kErrInvalidCheckSum);
    buffer[100] ^= 1;
    EXPECT_EQ(buffer, copy);
}

TEST(LibraryRecords, ValuesInsideStoredEntries) {
    Memory m;
    CLibraryBase& scenes = m.lib(kLibraryScene);
    ASSERT_EQ(m.store(kLibraryScene, 9), kErrNone);
    // A marker value, which shows whether a call wrote to the result at all.
    int value = -7;
    EXPECT_EQ(scenes.readEntryValue(9, kInputFader, kFader, 3, &value), kErrNone);
    // The entry was stored from the live settings, so its fader agrees with the live one.
    EXPECT_EQ(value, m.e(kInputFader).readRaw(3, kFader, 0));
    ASSERT_EQ(scenes.writeEntryValue(9, kInputFader, kFader, 3, 500), kErrNone);
    // Changing one value inside the record must leave the entry valid, so the checksum has to
    // follow the change.
    EXPECT_TRUE(scenes.isValidEntry(9, true));
    ASSERT_EQ(scenes.readEntryValue(9, kInputFader, kFader, 3, &value), kErrNone);
    EXPECT_EQ(value, 500);
    value = -7;
    EXPECT_EQ(scenes.readEntryValue(10, kInputFader, kFader, 3, &value), kErrInvalidCheckSum);
    // A failed read leaves the caller's variable alone.
    EXPECT_EQ(value, -7);
    EXPECT_EQ(scenes.readEntryValue(501, kInputFader, kFader, 3, &value), kErrOutOfRange);
}

// Without a cascade the common flag simply follows the console's own flag, up and down. With the
// cascade on, clearing the own flag no longer clears the common one.
TEST(LibraryRecords, EditFlagAcrossCascadedConsoles) {
    Memory m;
    CLibraryBase& gate = m.lib(kLibraryGate);
    m.setState(kLibraryGate, kLibEditFlag, 1);
    gate.updateEditFlagAll(8191);
    EXPECT_EQ(m.state(kLibraryGate, kLibEditFlagAll), 1);
    m.setState(kLibraryGate, kLibEditFlag, 0);
    gate.updateEditFlagAll(8191);
    EXPECT_EQ(m.state(kLibraryGate, kLibEditFlagAll), 0);
    // Cascaded, a flag once set stays until the cascade partner clears it.
    m.e(kSetupDIOCascade).writeRaw(0, kDIOCascadeOn, 1, 0);
    m.e(kSetupDIOCascade).writeRaw(0, kDIOCascadeType, 2, 0);
    m.setState(kLibraryGate, kLibEditFlag, 1);
    gate.updateEditFlagAll(8191);
    m.setState(kLibraryGate, kLibEditFlag, 0);
    gate.updateEditFlagAll(8191);
    // The console's own flag is already 0 here; the common one keeps the 1 it was given while
    // cascaded.
    EXPECT_EQ(m.state(kLibraryGate, kLibEditFlagAll), 1);
}

// Initialising with the libraries reset clears every user entry, however the entry was written:
// a fresh memory skips clearing records nothing has written to, never one that was written.
TEST(LibraryRecords, InitialisingClearsUserEntriesWrittenAnyWay) {
    // Each case names one way of getting data into an entry, so that the check after initialising
    // is the same for all of them.
    struct Case {
        const char* way;
        int kind;
        std::function<void(Memory&, int kind, std::uint16_t entry)> write;
    };
    const Case cases[] = {
        {"stored", kLibraryGate,
         [](Memory& m, int kind, std::uint16_t entry) {
             ASSERT_EQ(m.store(kind, entry, "stored"), kErrNone);
         }},
        {"put as a whole record", kLibraryInputPatch,
         [](Memory& m, int kind, std::uint16_t entry) {
             // The record is made in a second memory, so the one under test receives it only
             // through putEntryRecord and never stores it.
             Memory source;
             ASSERT_EQ(source.store(kind, entry, "put"), kErrNone);
             const std::vector<std::uint8_t> record = source.record(kind, entry);
             ASSERT_EQ(m.lib(kind).putEntryRecord(entry, record.data(), std::uint32_t(record.size()), 8191,
                                                  false, true),
                       kErrNone);
         }},
        {"through the scene record's address", kLibraryScene,
         [](Memory& m, int, std::uint16_t entry) {
             // The caller gets the address of the record itself, and the memory cannot see what is
             // written through it later. The entry must therefore be cleared even though no store
             // was ever made.
             std::uint8_t* record = nullptr;
             ASSERT_EQ(m.memory().sceneEntryRecord(entry, &record), kErrNone);
             ASSERT_NE(record, nullptr);
             // The first byte behind the header is set without renewing the checksum; initialising
             // has to clear the entry whether it is valid or not.
             record[NSRecord::kHeaderBytes] = 0x5a;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        // A fresh memory for each case, so that one way of writing cannot hide that another goes
        // unnoticed.
        Memory m;
        CLibraryBase& lib = m.lib(c.kind);
        const auto entry = std::uint16_t(lib.fixedReadOnlyMax() + 2);
        c.write(m, c.kind, entry);
        // A failed ASSERT inside the lambda leaves only the lambda, so the test has to stop itself
        // here.
        if (::testing::Test::HasFatalFailure())
            return;
        const std::vector<std::uint8_t> written = m.record(c.kind, entry);
        // At least one byte must differ from zero, or the check after initialising would prove
        // nothing.
        ASSERT_NE(std::count(written.begin(), written.end(), 0), std::ptrdiff_t(written.size()));

        m.memory().initialise(true);

        const std::vector<std::uint8_t> cleared = m.record(c.kind, entry);
        // As many zeros as there are bytes means that the whole record was cleared, not only its
        // header or checksum.
        EXPECT_EQ(std::count(cleared.begin(), cleared.end(), 0), std::ptrdiff_t(cleared.size()));
        EXPECT_FALSE(lib.isValidEntry(entry, false));
    }
}

} // namespace

// Store and recall undo (toggles: a second undo redoes), their availability and the undo records.
#include "tests/console/libraries/LibraryTestSupport.h"

#include <gtest/gtest.h>

using namespace NSLibraryTest;
using namespace NSLibModule;

namespace {

// Checks the one-step undo of a store and of a recall. An undo exchanges the kept state with the
// present one, which is why repeating it leads forward again. Bits in kLibUndoStatus tell which
// undo is on offer, but the library also consults the preview state, the locks, entry protection
// and whether it really kept something. The later tests cover libraries without undo, direct
// access to the undo records, and writes that make a kept undo obsolete.
TEST(LibraryUndo, UndoStoreSwapsAndASecondUndoRedoes) {
    Memory m;
    CLibraryBase& scenes = m.lib(kLibraryScene);
    ASSERT_EQ(m.store(kLibraryScene, 5, "older"), kErrNone);
    // The whole record is kept, not just the title, so the comparisons after each undo cover all
    // its bytes.
    const std::vector<std::uint8_t> older = m.record(0, 5);
    ASSERT_EQ(m.store(kLibraryScene, 5, "newer"), kErrNone);
    const std::vector<std::uint8_t> newer = m.record(0, 5);
    m.recorder.clear();
    ASSERT_EQ(scenes.undoStore(8191), kErrNone);
    EXPECT_EQ(m.record(0, 5), older);
    // The store bit stays set after the undo, since the exchanged record is now available for the
    // redo.
    EXPECT_EQ(m.state(0, kLibUndoStatus) & 1, 1);
    EXPECT_TRUE(scenes.storeUndoneFlag());
    const auto starting = m.recorder.libraryEvents(kLibEventUndoStarting);
    const auto done = m.recorder.libraryEvents(kLibEventUndoState);
    ASSERT_EQ(starting.size(), 1u);
    // Both events carry the entry, the value 1 and the undo kind; the last field returns the 8191
    // passed to undoStore.
    EXPECT_EQ(starting[0], (Event{kLibEventUndoStarting, {0, 5, 1, kUndoStore, 0}, 8191}));
    EXPECT_EQ(done[0], (Event{kLibEventUndoState, {0, 5, 1, kUndoStore, 0}, 8191}));
    ASSERT_EQ(scenes.undoStore(8191), kErrNone);
    EXPECT_EQ(m.record(0, 5), newer);
    // Protection of the entry the undo would restore.
    scenes.setProtect(5, true, 8191);
    // Protection set after the store still counts: the undo would overwrite entry 5, so it is
    // refused.
    EXPECT_EQ(scenes.undoStore(8191), kErrProtected);
}

TEST(LibraryUndo, UndoRecallTogglesBetweenTheTwoRecalls) {
    Memory m;
    CLibraryBase& scenes = m.lib(kLibraryScene);
    const std::vector<Value> values = recalledValues(m.memory(), scenes, 0, 0);
    ASSERT_EQ(m.store(kLibraryScene, 3, "three"), kErrNone);
    const std::vector<int> three = readValues(m.memory(), values);
    // Gives scene 7 other settings than scene 3. Without this the two recalls would look alike and
    // the undo could not be observed.
    changeValues(m.memory(), values);
    ASSERT_EQ(m.store(kLibraryScene, 7, "seven"), kErrNone);
    const std::vector<int> seven = readValues(m.memory(), values);

    ASSERT_EQ(scenes.recallEntry(0, 0, 3, 8191), kErrNone);
    ASSERT_EQ(scenes.recallEntry(0, 0, 7, 8191), kErrNone);
    // After recalling 3 and then 7, the undo number names 3, the scene an undo goes back to. Each
    // undo exchanges it with kLibNow.
    EXPECT_EQ(m.state(0, kLibRecallUndoNum), 3);
    EXPECT_EQ(scenes.undoStatus() & kUndoRecall, kUndoRecall);

    ASSERT_EQ(scenes.undoRecall(8191, 0), kErrNone);
    EXPECT_EQ(readValues(m.memory(), values), three);
    EXPECT_EQ(m.state(0, kLibNow), 3);
    // kLibLast follows the undo together with kLibNow, so both name scene 3 here and scene 7 after
    // the redo.
    EXPECT_EQ(m.state(0, kLibLast), 3);
    EXPECT_EQ(m.state(0, kLibRecallUndoNum), 7);

    ASSERT_EQ(scenes.undoRecall(8191, 0), kErrNone);
    EXPECT_EQ(readValues(m.memory(), values), seven);
    EXPECT_EQ(m.state(0, kLibNow), 7);
    EXPECT_EQ(m.state(0, kLibLast), 7);
    EXPECT_EQ(m.state(0, kLibRecallUndoNum), 3);
}

TEST(LibraryUndo, NoRecallUndoDuringPreviewOrUnderTheLoadLock) {
    Memory m;
    CLibraryBase& patch = m.lib(kLibraryInputPatch);
    ASSERT_EQ(m.store(kLibraryInputPatch, 4), kErrNone);
    ASSERT_EQ(patch.recallEntry(0, 0, 4, 8191), kErrNone);
    ASSERT_EQ(patch.undoStatus() & kUndoRecall, kUndoRecall);
    m.e(kBackupKeySelect).writeRaw(0, kKeySelectPreview, 1, 0);
    // The preview hides the recall undo while it is on and does not discard it. With the preview
    // switched off again, the undo below gets as far as the lock check and fails with a different
    // error.
    EXPECT_EQ(patch.undoStatus() & kUndoRecall, 0);
    EXPECT_EQ(patch.undoRecall(8191, 0), kErrNotAvailable);
    m.e(kBackupKeySelect).writeRaw(0, kKeySelectPreview, 0, 0);
    // The three lock elements are set together; this test does not tell which of them would be
    // enough alone.
    for (int element : {kParameterLock, kRecallLock, kLockInPatch})
        m.e(kBackupOperationLock).writeRaw(0, element, 1, 0);
    m.recorder.clear();
    EXPECT_EQ(patch.undoRecall(8191, 0), kErrParamLocked);
    // The locks are checked before anything is announced, so a refused undo leaves no event
    // behind.
    EXPECT_TRUE(m.recorder.events.empty());
}

TEST(LibraryUndo, AStatusSetFromOutsideAppliesNothingTheLibraryDidNotKeep) {
    Memory m;
    CLibraryBase& ha = m.lib(kLibraryHa);
    const std::vector<Value> values = recalledValues(m.memory(), ha, 0, 0);
    // Moves the live values away from their starting point, so that applying an unfilled undo
    // image would show.
    changeValues(m.memory(), values);
    const std::vector<int> live = readValues(m.memory(), values);
    // Sets the recall bit by hand with no recall behind it. The bit alone must not be enough for
    // undoRecall.
    m.setState(kLibraryHa, kLibUndoStatus, kUndoRecall);
    EXPECT_EQ(ha.undoRecall(8191, 0), kErrNotAvailable);
    EXPECT_EQ(readValues(m.memory(), values), live);
}

TEST(LibraryUndo, UndoKindsAndTheUndoRecords) {
    Memory m;
    for (int kind = 0; kind < kLibraryKindCount; kind++) {
        CLibraryBase& lib = m.lib(kind);
        // On a fresh memory undoClear is refused in all libraries, including those that have other
        // undo kinds.
        EXPECT_EQ(lib.undoClear(8191), kErrNotAvailable) << kind;
        if (lib.undoKinds() == 0) {
            EXPECT_EQ(lib.undoStatus(), 0);
            EXPECT_EQ(lib.undoStore(8191), kErrNotAvailable);
            EXPECT_EQ(lib.undoRecall(8191, 0), kErrNotAvailable);
        }
    }
    CLibraryBase& scenes = m.lib(kLibraryScene);
    std::vector<std::uint8_t> record(scenes.recordSize());
    // There is no edit undo record before the first edit. The same request succeeds at the end of
    // this test, after a clear with edit undo.
    EXPECT_EQ(scenes.getUndoRecord(kUndoEdit, record.data(), std::uint32_t(record.size())), kErrNotAvailable);
    EXPECT_EQ(scenes.putUndoRecord(kUndoStore, record.data(), std::uint32_t(record.size() - 2)),
              kErrBufferTooSmall);
    // 3 is not an undo kind, so it is answered as out of range and not as unavailable.
    EXPECT_EQ(scenes.getUndoRecord(3, record.data(), std::uint32_t(record.size())), kErrOutOfRange);
    EXPECT_EQ(scenes.getUndoRecord(kUndoStore, record.data(), std::uint32_t(record.size() - 1)),
              kErrBufferTooSmall);
    EXPECT_EQ(m.lib(kLibraryGate).getUndoRecord(kUndoStore, record.data(), 32), kErrNotAvailable);
    // Input patch has an undo, but not of the store kind; its mask in the geometry table is 2. The
    // buffer has the right size, so the kind causes the refusal.
    EXPECT_EQ(m.lib(kLibraryInputPatch).getUndoRecord(kUndoStore, record.data(), 540), kErrNotAvailable);

    // A pattern unlike a cleared buffer, so the round trip proves that the bytes read back are the
    // ones put in.
    record.assign(record.size(), 0x5A);
    ASSERT_EQ(scenes.putUndoRecord(kUndoStore, record.data(), std::uint32_t(record.size())), kErrNone);
    std::vector<std::uint8_t> back(record.size());
    ASSERT_EQ(scenes.getUndoRecord(kUndoStore, back.data(), std::uint32_t(back.size())), kErrNone);
    EXPECT_EQ(back, record);
    ASSERT_EQ(m.store(kLibraryScene, 9), kErrNone);
    ASSERT_EQ(scenes.clearEntryWithEditUndo(9, false, 8191), kErrNone);
    EXPECT_EQ(scenes.getUndoRecord(kUndoEdit, back.data(), std::uint32_t(back.size())), kErrNone);
}

TEST(LibraryUndo, WritingARecordDropsTheUndoOfThatEntry) {
    Memory m;
    CLibraryBase& scenes = m.lib(kLibraryScene);
    ASSERT_EQ(m.store(kLibraryScene, 5), kErrNone);
    // The second store replaces a stored record and so leaves a store undo; the recall that
    // follows adds the recall undo.
    ASSERT_EQ(m.store(kLibraryScene, 5), kErrNone);
    ASSERT_EQ(scenes.recallEntry(0, 0, 5, 8191), kErrNone);
    ASSERT_EQ(m.state(0, kLibUndoStatus) & 3, 3);
    const std::vector<std::uint8_t> record = m.record(0, 5);
    ASSERT_EQ(scenes.putEntryRecord(5, record.data(), std::uint32_t(record.size()), 8191, false, true),
              kErrNone);
    // Both undos referred to entry 5 as it was before the new record came in, so both bits are
    // dropped together.
    EXPECT_EQ(m.state(0, kLibUndoStatus) & 3, 0);
    EXPECT_EQ(scenes.saveRecallUndoImage(0, 0, false, 8191), kErrNone);
    // Gate has no undo kinds, so there is nowhere to save a recall image.
    EXPECT_EQ(m.lib(kLibraryGate).saveRecallUndoImage(0, 0, false, 8191), kErrNotAvailable);
}

} // namespace

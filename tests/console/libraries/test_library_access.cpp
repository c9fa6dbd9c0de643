// Raw library, collection and plug-in store records through the memory API (slots 29 and 30), and
// the read-only maxima, validity and slot-object helpers the synchronisation and the documents use.
#include "tests/console/libraries/MemAPITestSupport.h"

#include "console/model/CCollectionBase.h"
#include "console/model/MemoryResult.h"

#include "console/model/RecordFormat.h"

#include "console/link/OrlanIMemAPIQObject.h"

#include <atomic>
#include <thread>

using namespace NSLibraryAccessTest;
using namespace NSLibModule;

namespace {

using LibraryAccess = MemAPIFixture;

// The libAttrChanged signals of the companion: library and entry of each.
struct AttrSpy {
    // Connected without a receiver object, the lambda runs directly in the emitting thread, so
    // seen is already up to date when the emit returns. The signal's third argument is dropped.
    explicit AttrSpy(OrlanIMemAPIQObject* companion) {
        QObject::connect(companion, &OrlanIMemAPIQObject::libAttrChanged,
                         [this](int library, int entry, int) {
                             seen.append({library, entry});
                         });
    }
    // Tests compare this count before and after a call, so a signal raised twice shows as clearly
    // as one that never came.
    qsizetype size() const { return seen.size(); }
    QList<QPair<int, int>> seen;
};

// Gives a record of exactly kRecordBytes. Records made with different fill characters differ in
// every byte but the first, so comparing whole arrays tells which slot a read came from.
QByteArray pluginRecord(char fill) {
    QByteArray r(qsizetype(CPlugin::kRecordBytes), fill);
    r[0] = 1; // a record the store takes as valid
    return r;
}

// Library number 1965 addresses the plug-in store, and the entry number packs slot and scene as
// slot * 512 + scene. Records go in and out whole: the test offers wrong sizes first, then keeps
// two slots of scene 5 apart through writing, reading and clearing.
TEST_F(LibraryAccess, ThePluginStoreTakesWholeRecordsPerSlotAndRefusesOtherSizes) {
    QByteArray small(qsizetype(CPlugin::kRecordBytes) - 1, 0);
    long size = 0;
    // One byte short of kRecordBytes is the nearest wrong size, so a buffer that almost fits is
    // refused as well.
    EXPECT_EQ(api->MAPI_readLibraryEntry(false, 1965, 5, 0, small.data(), int(small.size()), &size),
              kMAPI_Failed);
    QByteArray hundred(100, 7);
    EXPECT_EQ(api->MAPI_writeLibraryEntry(1965, 5, 0, hundred.constData(), 100, false), kErrWrongDataSize);

    // The same scene in two card slots holds two records.
    const QByteArray a = pluginRecord('a'), b = pluginRecord('b');
    ASSERT_EQ(api->MAPI_writeLibraryEntry(1965, 5, 0, a.constData(), int(a.size()), false), kErrNone);
    // 2 * 512 + 5 = 1029 means slot 2, scene 5, while the plain 5 above means slot 0, scene 5. If
    // the slot part were lost, b would overwrite a.
    ASSERT_EQ(api->MAPI_writeLibraryEntry(1965, 2 * 512 + 5, 0, b.constData(), int(b.size()), false),
              kErrNone);
    QByteArray out(qsizetype(CPlugin::kRecordBytes), 0);
    ASSERT_EQ(api->MAPI_readLibraryEntry(false, 1965, 5, 0, out.data(), int(out.size()), &size), kMAPI_OK);
    EXPECT_EQ(out, a);
    EXPECT_EQ(size, long(CPlugin::kRecordBytes));
    // The size pointer is optional: this read passes null for it and still fills the buffer.
    ASSERT_EQ(api->MAPI_readLibraryEntry(false, 1965, 2 * 512 + 5, 0, out.data(), int(out.size()), nullptr),
              kMAPI_OK);
    EXPECT_EQ(out, b);

    // Size 0 clears only that slot's scene.
    EXPECT_EQ(api->MAPI_writeLibraryEntry(1965, 5, 0, nullptr, 0, false), kErrNone);
    api->MAPI_readLibraryEntry(false, 1965, 5, 0, out.data(), int(out.size()), nullptr);
    EXPECT_NE(out, a);
    api->MAPI_readLibraryEntry(false, 1965, 2 * 512 + 5, 0, out.data(), int(out.size()), nullptr);
    EXPECT_EQ(out, b);
}

// A caller first asks for the size, then reads, then writes the same bytes elsewhere. The record
// has to fit another entry unchanged, and exactly one change signal may follow, naming the target
// and not the source.
TEST_F(LibraryAccess, AnEntryRecordReadOutWritesBackIntoAnotherEntry) {
    ASSERT_EQ(store(kLibraryGate, 60, "door"), kErrNone);
    long size = 0;
    // For a library entry the size query with no buffer answers kMAPI_Failed, yet size is filled
    // in. Callers must look at size here and not at the result.
    ASSERT_EQ(api->MAPI_readLibraryEntry(false, kLibraryGate, 60, 0, nullptr, 0, &size), kMAPI_Failed);
    EXPECT_EQ(size, long(lib(kLibraryGate).recordSize()));
    QByteArray r(qsizetype(size), 0);
    ASSERT_EQ(api->MAPI_readLibraryEntry(false, kLibraryGate, 60, 0, r.data(), int(r.size()), &size),
              kMAPI_OK);
    EXPECT_EQ(r, record(kLibraryGate, 60));

    // Connected only after the store above, so the signals of that store are not counted.
    AttrSpy changed(api->companion());
    ASSERT_EQ(api->MAPI_writeLibraryEntry(kLibraryGate, 61, 0, r.constData(), int(r.size()), false),
              kErrNone);
    EXPECT_EQ(record(kLibraryGate, 61), r);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.seen[0], qMakePair(int(kLibraryGate), 61));

    // A record the library refuses (checksum broken) changes nothing and announces nothing.
    QByteArray broken = r;
    // XOR with 0x5A flips four bits, so the byte changes whatever it held and the checksum no
    // longer matches.
    broken[broken.size() / 2] = char(broken[broken.size() / 2] ^ 0x5A);
    EXPECT_NE(api->MAPI_writeLibraryEntry(kLibraryGate, 62, 0, broken.constData(), int(broken.size()), false),
              kErrNone);
    EXPECT_FALSE(lib(kLibraryGate).isValidEntry(62, false));
    // Still the one signal from entry 61; the refused write to 62 added none.
    EXPECT_EQ(changed.size(), 1);
}

// Null data means "clear" only together with size 0. With any of the sizes used here it is
// refused, for a library entry, a collection and the plug-in store alike.
TEST_F(LibraryAccess, NullDataWithASizeIsRefusedAndWritesNothing) {
    ASSERT_EQ(store(kLibraryGate, 70, "kept"), kErrNone);
    const QByteArray before = record(kLibraryGate, 70);
    EXPECT_EQ(api->MAPI_writeLibraryEntry(kLibraryGate, 70, 0, nullptr, 56, false), kErrNotAvailable);
    EXPECT_EQ(record(kLibraryGate, 70), before);
    // Negative library numbers address the collections.
    EXPECT_EQ(api->MAPI_writeLibraryEntry(-1, 0, 0, nullptr, 10, false), kErrNotAvailable);
    EXPECT_EQ(api->MAPI_writeLibraryEntry(1965, 7, 0, nullptr, int(CPlugin::kRecordBytes), false),
              kErrNotAvailable);
}

TEST_F(LibraryAccess, PresetsAreLeftAloneAndSizeZeroClearsUserEntries) {
    // The fixed read-only maximum is itself the last preset, so the first entry a user may write
    // is one above it.
    const int preset = lib(kLibraryOutputPatch).fixedReadOnlyMax();
    ASSERT_GE(preset, 0);
    const QByteArray presetBefore = record(kLibraryOutputPatch, preset);
    ASSERT_EQ(store(kLibraryGate, 80, "gone"), kErrNone);
    const QByteArray other = record(kLibraryGate, 80);
    // Clearing a preset answers kErrNone although nothing is cleared. The result alone does not
    // show whether the entry is now empty, hence the comparison of the record.
    EXPECT_EQ(api->MAPI_writeLibraryEntry(kLibraryOutputPatch, quint16(preset), 0, nullptr, 0, false),
              kErrNone);
    EXPECT_EQ(record(kLibraryOutputPatch, preset), presetBefore);

    const int user = lib(kLibraryOutputPatch).fixedReadOnlyMax() + 2;
    ASSERT_EQ(store(kLibraryOutputPatch, user, "patch"), kErrNone);
    EXPECT_EQ(api->MAPI_writeLibraryEntry(kLibraryOutputPatch, quint16(user), 0, nullptr, 0, false),
              kErrNone);
    EXPECT_FALSE(lib(kLibraryOutputPatch).isValidEntry(quint16(user), false));
    // Clearing an empty entry counts as done.
    EXPECT_EQ(api->MAPI_writeLibraryEntry(kLibraryOutputPatch, quint16(user), 0, nullptr, 0, false),
              kErrNone);

    // Scenes are tried separately because the library's own clearEntry answers kErrNotAvailable
    // for them; the API has to clear them another way and still report success.
    const int scene = lib(kLibraryScene).fixedReadOnlyMax() + 3;
    ASSERT_EQ(store(kLibraryScene, scene, "scene"), kErrNone);
    EXPECT_EQ(api->MAPI_writeLibraryEntry(kLibraryScene, quint16(scene), 0, nullptr, 0, false), kErrNone);
    EXPECT_EQ(api->isEntryValid(kLibraryScene, scene), 0);
    // The gate entry stored at the start proves that none of the clears reached into another
    // library.
    EXPECT_EQ(record(kLibraryGate, 80), other);
}

// Entry 512 + n stands for the live settings of channel n instead of a stored entry. Channel 3's
// record is written to channel 9, and channel 8 serves as the neighbour that must not move.
TEST_F(LibraryAccess, CurrentSettingsTravelThroughTheEntriesAboveTheLast) {
    // Channel 3's settings written into input channel 9 are read back from channel 9; 8 keeps its own.
    long size = 0;
    api->MAPI_readLibraryEntry(false, kLibraryInputEq, 0, 0, nullptr, 0, &size);
    // The header and the last four bytes are left out of the comparison, so only the parameter
    // values between them have to agree across channels.
    const int values = int(NSRecord::kHeaderBytes), valueBytes = int(size) - values - 4;
    QByteArray nine(qsizetype(size), 0), eight(qsizetype(size), 0);
    ASSERT_EQ(
        api->MAPI_readLibraryEntry(false, kLibraryInputEq, 512 + 8, 0, eight.data(), int(size), nullptr),
        kMAPI_OK);
    // Input channel 3's EQ turned to its maxima, read as a record.
    for (short p = 0; p < api->MAPI_numParams(link_test::kInputEQ, nullptr); p++)
        api->MAPI_setValue(link_test::kInputEQ, p, 3, api->MAPI_maxValue(link_test::kInputEQ, p, 3, nullptr),
                           kClientAll, 0);
    QByteArray preset(qsizetype(size), 0);
    ASSERT_EQ(
        api->MAPI_readLibraryEntry(false, kLibraryInputEq, 512 + 3, 0, preset.data(), int(size), nullptr),
        kMAPI_OK);
    // If channel 3 still had the values of an untouched channel, a write that did nothing could
    // pass for a copy. This makes sure there is a difference to carry over.
    ASSERT_NE(preset.mid(values, valueBytes), eight.mid(values, valueBytes));
    ASSERT_EQ(api->MAPI_writeLibraryEntry(kLibraryInputEq, 512 + 9, 0, preset.constData(), int(preset.size()),
                                          false),
              kErrNone);
    ASSERT_EQ(api->MAPI_readLibraryEntry(false, kLibraryInputEq, 512 + 9, 0, nine.data(), int(size), nullptr),
              kMAPI_OK);
    EXPECT_EQ(nine.mid(values, valueBytes), preset.mid(values, valueBytes));
    // The buffer is reused for channel 8, and this time the whole record is compared, header
    // included.
    ASSERT_EQ(api->MAPI_readLibraryEntry(false, kLibraryInputEq, 512 + 8, 0, nine.data(), int(size), nullptr),
              kMAPI_OK);
    EXPECT_EQ(nine, eight);
    // An entry no data-type row names is refused; size 0 writes nothing and succeeds.
    EXPECT_EQ(
        api->MAPI_writeLibraryEntry(kLibraryInputEq, 512 + 200, 0, preset.constData(), int(size), false),
        kErrNotAvailable);
    EXPECT_EQ(api->MAPI_writeLibraryEntry(kLibraryInputEq, 512 + 9, 0, preset.constData(), 0, false),
              kErrNone);
}

TEST_F(LibraryAccess, CollectionsAnswerTheirSizeAndTakeTheirRecordsBack) {
    long size = 0;
    // Unlike a library entry, a collection answers the size query with kMAPI_OK.
    ASSERT_EQ(api->MAPI_readLibraryEntry(false, -5, 0, 0, nullptr, 0, &size), kMAPI_OK);
    ASSERT_GT(size, 0);
    QByteArray r(qsizetype(size), 0);
    ASSERT_EQ(api->MAPI_readLibraryEntry(false, -5, 0, 0, r.data(), int(size), nullptr), kMAPI_OK);
    EXPECT_EQ(api->MAPI_writeLibraryEntry(-5, 0, 0, r.constData(), int(size), false), kErrNone);
    // No collection answers to -21. Reading and writing report this differently: kMAPI_Failed for
    // the read, kErrNotAvailable for the write.
    EXPECT_EQ(api->MAPI_readLibraryEntry(false, -21, 0, 0, r.data(), int(size), nullptr), kMAPI_Failed);
    EXPECT_EQ(api->MAPI_writeLibraryEntry(-21, 0, 0, r.constData(), int(size), false), kErrNotAvailable);
    EXPECT_EQ(api->MAPI_writeLibraryEntry(-5, 0, 0, nullptr, int(size), false), kErrNotAvailable);
}

// Saving puts the user's maximum of 30 aside and falls back to the fixed one without a signal;
// restoring brings 30 back with one signal.
TEST_F(LibraryAccess, TheSceneReadOnlyMaximumIsPutAsideAndRestored) {
    api->setLibraryReadOnlyMax(kLibraryScene, 30, true);
    ASSERT_EQ(api->MAPI_sceneReadOnlyMax(), 30);
    AttrSpy changed(api->companion());
    api->saveSceneReadOnlyMax(true);
    EXPECT_EQ(api->MAPI_sceneReadOnlyMax(), lib(kLibraryScene).fixedReadOnlyMax());
    EXPECT_EQ(changed.size(), 0);
    api->restoreReadOnlyMaxima(false);
    EXPECT_EQ(api->MAPI_sceneReadOnlyMax(), 30);
    EXPECT_EQ(changed.size(), 1);
    // Nothing put aside: nothing changes.
    api->setLibraryReadOnlyMax(kLibraryScene, 12, true);
    // The first restore used up the saved 30, so this one finds nothing and the newly set 12
    // stands.
    api->restoreReadOnlyMaxima(false);
    EXPECT_EQ(api->MAPI_sceneReadOnlyMax(), 12);
}

TEST_F(LibraryAccess, ValidityFlagsAndSlotObjectUndo) {
    ASSERT_EQ(store(kLibraryGate, 100, "valid"), kErrNone);
    EXPECT_EQ(api->isEntryValid(kLibraryGate, 100), 1);
    EXPECT_EQ(api->isEntryValid(kLibraryGate, 101), 0);
    EXPECT_EQ(api->isEntryValid(12, 1), 0);
    const int scene = lib(kLibraryScene).fixedReadOnlyMax() + 1;
    ASSERT_EQ(store(kLibraryScene, scene, "s"), kErrNone);
    // 3 * 512 + scene is slot 3 of that scene. This test stores just the scene and no plug-in
    // record, and the entry still counts as valid.
    EXPECT_EQ(api->isEntryValid(1965, 3 * 512 + scene), 1);

    api->setIgnoreReadOnlyMaxima(true);
    EXPECT_TRUE(api->ignoreReadOnlyMaxima());
    api->setIgnoreReadOnlyMaxima(false);
    EXPECT_FALSE(api->ignoreReadOnlyMaxima());
    api->MAPI_setReceiveReadOnlyEntries(true);
    EXPECT_TRUE(api->receiveReadOnlyEntries());

    COrlanLibInfoBase* o = info(kLibraryGate, 100);
    // Renaming through the property is what gives the slot object something to undo.
    o->setProperty("lib_title", QStringLiteral("renamed"));
    ASSERT_TRUE(o->property("lib_has_undo").toBool());
    // Called on the API and not on the object, yet the object fetched earlier must lose its undo.
    api->clearLibraryInfoUndo();
    EXPECT_FALSE(o->property("lib_has_undo").toBool());
}

TEST_F(LibraryAccess, ReleasingASlotObjectsLockGivesUpOneLevelOfTheMemoryMutex) {
    // The test holds the memory mutex once (fixture); a library operation holds it once more.
    api->MAPI_lock(true);
    // Gives back the level taken just before, not the one the fixture holds.
    api->releaseLibraryInfoLock(kLibraryGate, 5);
    // One level is left: another thread still cannot take it.
    std::atomic<long> other{0};
    // The test thread already owns the mutex and could enter it again, so only a second thread can
    // show that it is still held.
    std::thread t([&] {
        other = api->MAPI_tryLock();
        // 0 means the lock was taken. In that case the thread must release it before it ends, or
        // the mutex would stay owned by a finished thread.
        if (other == 0)
            api->MAPI_lock(false);
    });
    t.join();
    EXPECT_NE(other.load(), 0);
    EXPECT_NE(info(kLibraryGate, 5), nullptr);
}

} // namespace

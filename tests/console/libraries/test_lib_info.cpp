// The library slot objects through their lib_ properties, as a library window uses them, and the
// memory API's slot that makes them.
#include "tests/console/libraries/MemAPITestSupport.h"

#include "console/model/RecordFormat.h"

using namespace NSLibraryAccessTest;
using namespace NSLibModule;

namespace {

using LibrarySlotObjects = MemAPIFixture;

// Windows keep pointers to these objects, so the same library, entry and accessor kind must give
// the same object. Changing the entry or switching from live to file gives another one.
TEST_F(LibrarySlotObjects, TheMemoryAPIKeepsOneObjectPerEntryAndAccessorKind) {
    COrlanLibInfoBase* a = info(kLibraryGate, 10);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(info(kLibraryGate, 10), a);
    EXPECT_NE(info(kLibraryGate, 10, 1), a);
    EXPECT_NE(info(kLibraryGate, 11), a);
    EXPECT_EQ(a->accessor()->isFileAccessor(), 0);
    EXPECT_EQ(info(kLibraryGate, 10, 1)->accessor()->isFileAccessor(), 1);
    // Scenes get the derived class with the scene properties, while the gate library has to do
    // with the base class.
    EXPECT_NE(qobject_cast<COrlanLibInfo*>(info(kLibraryScene, 3)), nullptr);
    EXPECT_EQ(qobject_cast<COrlanLibInfo*>(a), nullptr);

    IMemAPI::TLibraryGeometry g;
    ASSERT_EQ(api->MAPI_libraryInfo(kLibraryInputEq, 0, nullptr, &g, 0, 0), kMAPI_OK);
    EXPECT_EQ(g.firstEntry, 1);
    EXPECT_EQ(g.lastEntry, 199);
    EXPECT_EQ(g.fixedReadOnlyMax, 40);
    EXPECT_EQ(g.recordSize, 56);
    // Numbers outside the ordinary library range are answered too: 1965 describes entries 1024 to
    // 1524 with records of 1,272 bytes, the length of a card record. By contrast 12 is refused
    // below.
    ASSERT_EQ(api->MAPI_libraryInfo(1965, 0, nullptr, &g, 0, -13), kMAPI_OK);
    EXPECT_EQ(g.firstEntry, 1024);
    EXPECT_EQ(g.lastEntry, 1524);
    EXPECT_EQ(g.recordSize, 1272);
    ASSERT_EQ(api->MAPI_libraryInfo(-1, 0, nullptr, &g, 0, 0), kMAPI_OK);
    EXPECT_GT(g.recordSize, 0);
    EXPECT_EQ(api->MAPI_libraryInfo(12, 0, nullptr, &g, 0, 0), kMAPI_Failed);
    // Without a place for the result the call fails and does not write through the null pointer.
    EXPECT_EQ(api->MAPI_libraryInfo(kLibraryGate, 0, nullptr, nullptr, 0, 0), kMAPI_Failed);
}

TEST_F(LibrarySlotObjects, TitlesAreSixteenLatin1CharactersAndUndoToggles) {
    ASSERT_EQ(store(kLibraryGate, 12, "gate"), kErrNone);
    QObject* o = info(kLibraryGate, 12);
    // Twenty characters are given and the first sixteen kept, which cuts the word "twenty" short.
    // A shorter title is filled up with spaces to the same length.
    o->setProperty("lib_title", QStringLiteral("A title of twenty ch"));
    EXPECT_EQ(o->property("lib_title").toString(), "A title of twent");
    o->setProperty("lib_title", QStringLiteral("abc"));
    EXPECT_EQ(o->property("lib_title").toString(), "abc             ");
    EXPECT_TRUE(o->property("lib_has_undo").toBool());

    // One undo goes behind both title writes, back to the state before the first, so the middle
    // title never returns. A second undo swaps forward again to "abc".
    o->setProperty("lib_undo", true);
    EXPECT_EQ(o->property("lib_title").toString(), "gate            ");
    o->setProperty("lib_undo", true);
    EXPECT_EQ(o->property("lib_title").toString(), "abc             ");
    // Clearing the undo list forgets the way back but leaves the entry's present title alone.
    o->setProperty("lib_clear_undo", true);
    EXPECT_FALSE(o->property("lib_has_undo").toBool());
    EXPECT_FALSE(o->property("lib_undo").toBool());
    o->setProperty("lib_undo", true); // an empty list does nothing
    EXPECT_EQ(o->property("lib_title").toString(), "abc             ");
}

TEST_F(LibrarySlotObjects, RecordsThroughLibBufferAndClearing) {
    QObject* empty = info(kLibraryGate, 30);
    // An entry without a record reads as an empty array, and writing an empty array clears an
    // entry, so copying an empty slot onto another works like any other copy.
    EXPECT_TRUE(empty->property("lib_buffer").toByteArray().isEmpty());
    EXPECT_FALSE(empty->property("lib_valid").toBool());

    ASSERT_EQ(store(kLibraryGate, 31, "source"), kErrNone);
    const QByteArray source = info(kLibraryGate, 31)->property("lib_buffer").toByteArray();
    ASSERT_EQ(source.size(), 32);
    // The record brings its title and makes the entry valid in one write.
    empty->setProperty("lib_buffer", source);
    EXPECT_TRUE(empty->property("lib_valid").toBool());
    EXPECT_EQ(empty->property("lib_title").toString(), "source          ");
    // Properties such as lib_clear act when written and have no state to report, so reading them
    // gives false.
    EXPECT_FALSE(empty->property("lib_clear").toBool());
    empty->setProperty("lib_buffer", QByteArray());
    EXPECT_FALSE(empty->property("lib_valid").toBool());
    // Both steps undone: the entry holds the source again, then nothing.
    empty->setProperty("lib_undo", true);
    EXPECT_FALSE(empty->property("lib_valid").toBool());
}

TEST_F(LibrarySlotObjects, UndoPutsBackWhatProtectionGuards) {
    ASSERT_EQ(store(kLibraryScene, 7, "guarded"), kErrNone);
    QObject* o = info(kLibraryScene, 7);
    o->setProperty("lib_protect", true);
    EXPECT_TRUE(o->property("lib_protect").toBool());
    // The property write returns nothing useful about the refusal. The entry stays valid and the
    // reason is left in lib_recallstoreerr.
    o->setProperty("lib_clear", true);
    EXPECT_TRUE(o->property("lib_valid").toBool());
    EXPECT_EQ(o->property("lib_recallstoreerr").toString(), "Protected.");
    // Undo goes back to before protection was set, so it has to write to an entry that is
    // protected at that moment.
    o->setProperty("lib_undo", true);
    EXPECT_FALSE(o->property("lib_protect").toBool());
    EXPECT_TRUE(o->property("lib_valid").toBool());
}

TEST_F(LibrarySlotObjects, StoreRefusalsLeaveTheirText) {
    QObject* o = info(kLibraryScene, 0);
    EXPECT_TRUE(o->property("lib_read_only").toBool());
    // Scene 0 is read-only, so the store is refused and the text remains readable afterwards.
    o->setProperty("lib_store", true);
    EXPECT_EQ(o->property("lib_recallstoreerr").toString(), "Read only.");
    EXPECT_FALSE(o->property("lib_store").toBool());
    EXPECT_FALSE(o->property("lib_recall_lib").toBool());

    QObject* s = info(kLibraryScene, 9);
    s->setProperty("lib_store", true);
    EXPECT_TRUE(s->property("lib_valid").toBool());
    // The text is null after a store that succeeded, which is how a window can tell that there is
    // nothing to show.
    EXPECT_TRUE(s->property("lib_recallstoreerr").toString().isNull());
    // The store stamped the current memory with the present time.
    EXPECT_GE(s->property("lib_data_time").toDateTime().date().year(), 2024);
}

TEST_F(LibrarySlotObjects, SceneLinksAndTheirTitles) {
    ASSERT_EQ(store(kLibraryScene, 5), kErrNone);
    auto* scene = info(kLibraryScene, 5);
    // Two negative numbers keep two cases apart: -1 is a scene with no patch linked and -2 is an
    // entry with no scene in it.
    EXPECT_EQ(scene->property("lib_in_patch_num").toInt(), -1);
    EXPECT_TRUE(scene->property("lib_in_patch_string").toString().isNull());
    EXPECT_EQ(info(kLibraryScene, 6)->property("lib_in_patch_num").toInt(), -2); // no data

    ASSERT_EQ(store(kLibraryInputPatch, 3, "Band patch"), kErrNone);
    scene->setProperty("lib_in_patch_on", true);
    // The property speaks in entry numbers, so 3 is patch entry 3, while the record counts from 1
    // and holds 4.
    scene->setProperty("lib_in_patch_num", 3);
    EXPECT_EQ(scene->property("lib_in_patch_num").toInt(), 3);
    EXPECT_TRUE(scene->property("lib_in_patch_on").toBool());
    EXPECT_EQ(scene->property("lib_in_patch_string").toString(), "Band patch      ");
    int number = 0;
    bool on = false;
    lib(kLibraryScene).getInPatchLink(5, &number, &on);
    EXPECT_EQ(number, 4);
    EXPECT_TRUE(on);
}

TEST_F(LibrarySlotObjects, AGpiWriteChangesOneOutputAndRenewsTheTimeStamp) {
    ASSERT_EQ(store(kLibraryScene, 5), kErrNone);
    auto* scene = info(kLibraryScene, 5);
    // A date in 2001 is set and confirmed first, so the year read after the output change can only
    // come from a new stamp.
    scene->setProperty("lib_data_time", QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
    ASSERT_EQ(scene->property("lib_data_time").toDateTime(), QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
    scene->setProperty("lib_gpi_3", 1);
    // All twelve outputs are read, because a write to one must leave its neighbours at 0.
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(scene->property(("lib_gpi_" + std::to_string(i)).c_str()).toInt(), i == 3 ? 1 : 0) << i;
    EXPECT_GE(scene->property("lib_data_time").toDateTime().date().year(), 2024);
    EXPECT_TRUE(lib(kLibraryScene).isValidEntry(5, true));
}

TEST_F(LibrarySlotObjects, AShortMidiMessageIsCompletedFromTheScenesOwn) {
    ASSERT_EQ(store(kLibraryScene, 5), kErrNone);
    std::uint8_t message[40];
    // Odd bytes hold 0x20 plus their position and even bytes hold 0, so bytes 1 and 3 start as 33
    // and 35, clearly different from the 1 and 2 written later.
    for (int i = 0; i < 40; i++)
        message[i] = std::uint8_t(i % 2 ? 0x20 + i : 0);
    ASSERT_EQ(lib(kLibraryScene).setMidiMessage(5, message, true, 8191), kErrNone);
    auto* scene = info(kLibraryScene, 5);
    // Written before anything was read: the transmit flag stays the scene's.
    scene->setProperty("lib_midi_msg", QByteArray("\x00\x01\x00\x02", 4));
    std::uint8_t back[40];
    bool on = false;
    ASSERT_EQ(lib(kLibraryScene).getMidiMessage(5, back, &on), kErrNone);
    EXPECT_EQ(back[1], 1);
    EXPECT_EQ(back[3], 2);
    EXPECT_TRUE(std::equal(message + 4, message + 40, back + 4));
    EXPECT_TRUE(on);
    EXPECT_EQ(scene->property("lib_midi_msg").toByteArray().size(), 40);
    // Message and transmit flag are stored by the same library call, so changing the flag has to
    // pass the present message along unchanged.
    scene->setProperty("lib_tx_on", false);
    ASSERT_EQ(lib(kLibraryScene).getMidiMessage(5, back, &on), kErrNone);
    EXPECT_FALSE(on);
    EXPECT_EQ(back[3], 2);
    EXPECT_TRUE(info(kLibraryScene, 6)->property("lib_midi_msg").toByteArray().isEmpty());
}

TEST_F(LibrarySlotObjects, CommentRemoteAndDelayOfAScene) {
    ASSERT_EQ(store(kLibraryScene, 5), kErrNone);
    auto* scene = info(kLibraryScene, 5);
    scene->setProperty("lib_comment", QStringLiteral("Act two"));
    // A comment has 32 characters: seven are given and 25 spaces are added.
    EXPECT_EQ(scene->property("lib_comment").toString(), "Act two" + QString(25, ' '));
    scene->setProperty("lib_remote", 1);
    scene->setProperty("lib_transport", 2);
    EXPECT_EQ(scene->property("lib_remote").toInt(), 1);
    EXPECT_EQ(scene->property("lib_transport").toInt(), 2);
    scene->setProperty("lib_midi_delay_enable", true);
    scene->setProperty("lib_midi_delay", 9);
    EXPECT_EQ(scene->property("lib_midi_delay").toInt(), 9);
    EXPECT_TRUE(scene->property("lib_midi_delay_enable").toBool());
    scene->setProperty("lib_recallsafeonoff", true);
    EXPECT_TRUE(scene->property("lib_recallsafeonoff").toBool());
    // An entry without a scene answers false instead of failing, as a property read has no way to
    // report an error.
    EXPECT_FALSE(info(kLibraryScene, 6)->property("lib_recallsafeonoff").toBool());
}

TEST_F(LibrarySlotObjects, AFileSlotObjectTakesALiveEntryWhole) {
    ASSERT_EQ(store(kLibraryScene, 5, "to the file"), kErrNone);
    // lib_buffer_all carries the whole image, card data included, so a single property moves a
    // scene between console and file.
    const QByteArray image = info(kLibraryScene, 5)->property("lib_buffer_all").toByteArray();
    ASSERT_FALSE(image.isEmpty());
    auto* onFile = info(kLibraryScene, 5, 1);
    EXPECT_EQ(onFile->property("lib_title").toString(), "[   No Data!   ]");
    onFile->setProperty("lib_buffer_all", image);
    EXPECT_EQ(onFile->property("lib_buffer_all").toByteArray(), image);
    EXPECT_EQ(onFile->property("lib_title").toString(), "to the file     ");
    EXPECT_EQ(onFile->property("lib_buffer_plugin2").toByteArray().size(), 1272);
    // The edit goes into the image held by the file object, so the next read of lib_buffer_all
    // already contains it.
    onFile->setProperty("lib_comment", QStringLiteral("edited on file"));
    EXPECT_EQ(onFile->property("lib_comment").toString().trimmed(), "edited on file");
    // Back into another live entry, edits included.
    info(kLibraryScene, 8)->setProperty("lib_buffer_all", onFile->property("lib_buffer_all"));
    // 32 characters and a terminator.
    char comment[33] = {};
    ASSERT_EQ(lib(kLibraryScene).getComment(8, comment), kErrNone);
    EXPECT_EQ(QString::fromLatin1(comment).trimmed(), "edited on file");
    // An empty array for one card's data empties the whole file entry, not just that card: no
    // image is left to read.
    onFile->setProperty("lib_buffer_plugin1", QByteArray());
    EXPECT_TRUE(onFile->property("lib_buffer_all").toByteArray().isEmpty());
}

TEST_F(LibrarySlotObjects, ObjectsGoWithTheMemoryModel) {
    // A QPointer turns null when its object is destroyed, so it can show the deletion without
    // touching freed memory.
    QPointer<QObject> o = info(kLibraryGate, 10);
    ASSERT_FALSE(o.isNull());
    // The fixture's hold on the memory is given up before the rebuild and taken again after it,
    // since the rebuild replaces the model that the hold refers to.
    held.reset();
    api->rebuildMemory(true);
    EXPECT_TRUE(o.isNull());
    held = std::make_unique<link_test::HeldMemory>(*api);
    // The object is made anew on request, so a caller must ask again after a rebuild and not keep
    // its old pointer.
    EXPECT_NE(info(kLibraryGate, 10), nullptr);
}

} // namespace

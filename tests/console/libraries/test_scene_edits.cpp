// Scene edits through the order table, the clipboard and the edit undo; scene fields of stored
// scenes, of the current settings and of caller records.
#include "tests/console/libraries/LibraryTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

using namespace NSLibraryTest;
using namespace NSLibModule;

namespace {

// Runs scene edits and scene fields against a memory whose scenes are known by title. Edits move
// scenes by renumbering them: cut closes the gap, insert opens one, and the clipboard and the edit
// undo carry the record between calls. SceneEdits starts from ten titled scenes and compares
// titles, validity and the order table after each step, ending with a random run against a simple
// model. SceneFields starts from one stored scene and checks the single fields for limits, events
// and effect on the live settings. Both fixtures clear the recorder last in SetUp, so tests see
// their own events and not those of the preparation.
class SceneEdits : public ::testing::Test {
protected:
    void SetUp() override {
        for (int e = 1; e <= 10; e++)
            ASSERT_EQ(m.store(kLibraryScene, e, "scene " + std::to_string(e)), kErrNone);
        m.recorder.clear();
    }
    std::string name(int e) { return m.title(kLibraryScene, e); }
    // Titles come back padded with spaces to 16 characters, so the expected text is padded too:
    // "scene 3" is followed by nine spaces.
    static std::string scene(int n) {
        std::string t = "scene " + std::to_string(n);
        t.resize(16, ' ');
        return t;
    }
    // The order table is a permutation of the store and its extra word the read-only maximum.
    void expectConsistentOrder() {
        // Sorting the 501 entry words and comparing them with 0 to 500 finds a slot that is named
        // twice or lost, whatever order the edits left.
        std::vector<int> words;
        for (int e = 0; e <= 500; e++)
            words.push_back(NSRecord::readBE16(scenes.orderTable() + 2 * e));
        std::sort(words.begin(), words.end());
        std::vector<int> identity(501);
        std::iota(identity.begin(), identity.end(), 0);
        EXPECT_EQ(words, identity);
    }

    // Must stay declared before scenes, which is initialised from it; members are built in order
    // of declaration.
    Memory m;
    CLibraryBase& scenes = m.lib(kLibraryScene);
};

TEST_F(SceneEdits, CutRenumbersTheLaterScenes) {
    ASSERT_EQ(scenes.cutEntry(3, false, 8191), kErrNone);
    // Old scene 4 is now 3, and so on up to old scene 10, which is now 9.
    for (int e = 3; e <= 9; e++)
        EXPECT_EQ(name(e), scene(e + 1));
    // Everything behind the cut moved down by one, so 10 is empty, and the place freed at the end
    // of the range is empty as well.
    EXPECT_FALSE(scenes.isValidEntry(10, false));
    EXPECT_FALSE(scenes.isValidEntry(500, false));
    EXPECT_EQ(m.state(0, kLibEditCopyStatus), kClipboardHoldsData);
    EXPECT_EQ(m.state(0, kLibEditUndoStatus), kEditCut);
    EXPECT_TRUE(scenes.editedFlag());
    expectConsistentOrder();
    const auto cut = m.recorder.libraryEvents(kLibEventCut);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0], (Event{kLibEventCut, {0, 3, 0, 0, 0}, 8191}));
    EXPECT_TRUE(m.recorder.has(kLibEventBeforeCut));

    // Inserting at 3 right away gives back the numbering from before the cut.
    ASSERT_EQ(scenes.insertEntry(3, 8191), kErrNone);
    for (int e = 1; e <= 10; e++)
        EXPECT_EQ(name(e), scene(e));
    EXPECT_TRUE(scenes.isValidEntry(3, true));
    expectConsistentOrder();
}

TEST_F(SceneEdits, InsertNeverThrowsAwayTheLastScene) {
    ASSERT_EQ(scenes.copyEntry(2, 8191), kErrNone);
    ASSERT_EQ(m.store(kLibraryScene, 500, "last"), kErrNone);
    // A byte copy of the table, to prove that a refused insert leaves the numbering as it was.
    const std::vector<std::uint8_t> order(scenes.orderTable(), scenes.orderTable() + 1004);
    m.recorder.clear();
    // An insert at 3 moves every later scene up by one and would push scene 500 out of the range,
    // so it is refused while 500 holds data.
    EXPECT_EQ(scenes.insertEntry(3, 8191), kErrProtected);
    EXPECT_EQ(std::vector<std::uint8_t>(scenes.orderTable(), scenes.orderTable() + 1004), order);
    EXPECT_EQ(name(500), "last            ");
    // The refusal comes before any announcement, so listeners do not see the start of an edit that
    // never happens.
    EXPECT_TRUE(m.recorder.events.empty());
    // At the last scene an insert is a paste: refused while it holds data.
    EXPECT_EQ(scenes.insertEntry(500, 8191), kErrNotAvailable);
}

TEST_F(SceneEdits, PasteFillsOnlyEmptyScenesAboveTheReadOnlyOnes) {
    EXPECT_EQ(scenes.pasteEntry(20, 8191), kErrNotAvailable); // empty clipboard
    // Protected before the copy, so that the check on scene 21 below can tell whether the
    // protection came along.
    ASSERT_EQ(scenes.setProtect(4, true, 8191), kErrNone);
    ASSERT_EQ(scenes.copyEntry(4, 8191), kErrNone);
    // Scene 5 holds data, and a paste does not overwrite.
    EXPECT_EQ(scenes.pasteEntry(5, 8191), kErrNotAvailable);
    EXPECT_EQ(scenes.pasteEntry(0, 8191), kErrOutOfRange);
    // Raises the read-only range to 20. Scene 20 is empty but now lies inside it and is out of
    // range for a paste; 21 is the first one accepted.
    scenes.setReadOnlyMax(20, 8191, 0);
    EXPECT_EQ(scenes.pasteEntry(20, 8191), kErrOutOfRange);
    ASSERT_EQ(scenes.pasteEntry(21, 8191), kErrNone);
    EXPECT_EQ(name(21), scene(4));
    EXPECT_FALSE(scenes.isProtected(21)); // protection is not copied
    EXPECT_TRUE(scenes.isValidEntry(21, true));
    // The pasted scene can be recalled at once, so the paste left a validly sealed record.
    EXPECT_EQ(scenes.recallEntry(0, 0, 21, 8191), kErrNone);

    // Undo of the paste empties the scene again, and there is no redo.
    ASSERT_EQ(scenes.undoEdit(8191), kErrNone);
    EXPECT_FALSE(scenes.isValidEntry(21, false));
    // The undo is used up by the first call, unlike store and recall undo, which toggle.
    EXPECT_EQ(scenes.undoEdit(8191), kErrNotAvailable);
}

TEST_F(SceneEdits, PastingTheCutOfAnEmptySceneGivesAnEmptyScene) {
    // Cutting an empty scene succeeds and leaves the clipboard in a state of its own. It differs
    // from an empty clipboard, with which the paste would be refused.
    ASSERT_EQ(scenes.cutEntry(30, false, 8191), kErrNone);
    EXPECT_EQ(m.state(0, kLibEditCopyStatus), kClipboardHoldsEmptyEntry);
    ASSERT_EQ(scenes.pasteEntry(40, 8191), kErrNone);
    EXPECT_FALSE(scenes.isValidEntry(40, false));
    // Recalling an empty scene is reported as a checksum error, as there is no sealed record to
    // recall.
    EXPECT_EQ(scenes.recallEntry(0, 0, 40, 8191), kErrInvalidCheckSum);
}

TEST_F(SceneEdits, UndoOfACutBringsBackTheCutSceneEvenAfterALaterCopy) {
    ASSERT_EQ(scenes.cutEntry(3, false, 8191), kErrNone);
    ASSERT_EQ(scenes.copyEntry(7, 8191), kErrNone); // the former scene 8
    m.recorder.clear();
    // The copy replaced the clipboard content, so the cut scene has to come from the record kept
    // for the edit undo.
    ASSERT_EQ(scenes.undoEdit(8191), kErrNone);
    for (int e = 1; e <= 10; e++)
        EXPECT_EQ(name(e), scene(e));
    EXPECT_TRUE(scenes.isValidEntry(3, true));
    expectConsistentOrder();
    // The fourth payload value names the kind of edit that was undone, here a cut of scene 3.
    EXPECT_EQ(m.recorder.libraryEvents(kLibEventEditUndone)[0],
              (Event{kLibEventEditUndone, {0, 3, 0, kEditCut, 0}, 8191}));
    EXPECT_TRUE(m.recorder.has(kLibEventBeforeEditUndo));
}

TEST_F(SceneEdits, UndoOfACutKeepsALastSceneStoredSince) {
    ASSERT_EQ(scenes.cutEntry(3, false, 8191), kErrNone);
    ASSERT_EQ(m.store(kLibraryScene, 500, "stored since"), kErrNone);
    // Undoing a cut moves the later scenes up again and needs scene 500 to be empty. A scene
    // stored there since would be lost, so the undo is refused.
    EXPECT_EQ(scenes.undoEdit(8191), kErrProtected);
    EXPECT_EQ(name(500), "stored since    ");
}

TEST_F(SceneEdits, ClearWithEditUndoAndItsUndo) {
    // The entry number carries an extra high bit: 0x8006 is 0x8000 plus 6. Scene 6 is cleared,
    // while the event passes on the number exactly as it was given.
    ASSERT_EQ(scenes.clearEntryWithEditUndo(0x8006, false, 8191), kErrNone);
    EXPECT_FALSE(scenes.isValidEntry(6, false));
    EXPECT_EQ(m.recorder.libraryEvents(kLibEventClearedWithUndo)[0],
              (Event{kLibEventClearedWithUndo, {0, 0x8006, 0, 0, 0}, 8191}));
    ASSERT_EQ(scenes.undoEdit(8191), kErrNone);
    EXPECT_EQ(name(6), scene(6));
    EXPECT_TRUE(scenes.isValidEntry(6, true));
    // Passing true overrides protection, as the last call of this test shows, but it does not open
    // the read-only scene 0.
    EXPECT_EQ(scenes.clearEntryWithEditUndo(0, true, 8191), kErrOutOfRange);
    scenes.setProtect(6, true, 8191);
    EXPECT_EQ(scenes.clearEntryWithEditUndo(6, false, 8191), kErrProtected);
    EXPECT_EQ(scenes.clearEntryWithEditUndo(6, true, 8191), kErrNone);
}

// A scene stored into a cleared or pasted entry after the edit is not destroyed by its undo.
TEST_F(SceneEdits, UndoOfAClearOrPasteKeepsASceneStoredSince) {
    ASSERT_EQ(scenes.clearEntryWithEditUndo(6, false, 8191), kErrNone);
    ASSERT_EQ(m.store(kLibraryScene, 6, "stored since"), kErrNone);
    // Any refusal will do here; what matters is that the newer scene survives.
    EXPECT_NE(scenes.undoEdit(8191), kErrNone);
    EXPECT_EQ(name(6), "stored since    ");

    // The same rule for a paste, whose undo would otherwise empty scene 30 again.
    ASSERT_EQ(scenes.copyEntry(4, 8191), kErrNone);
    ASSERT_EQ(scenes.pasteEntry(30, 8191), kErrNone);
    ASSERT_EQ(m.store(kLibraryScene, 30, "stored over"), kErrNone);
    EXPECT_NE(scenes.undoEdit(8191), kErrNone);
    EXPECT_EQ(name(30), "stored over     ");
    EXPECT_TRUE(scenes.isValidEntry(30, true));
}

TEST_F(SceneEdits, UndoOfAnInsert) {
    ASSERT_EQ(scenes.copyEntry(9, 8191), kErrNone);
    ASSERT_EQ(scenes.insertEntry(2, 8191), kErrNone);
    EXPECT_EQ(name(2), scene(9));
    // The insert puts the copy of scene 9 at 2 and moves old scene 2 to 3. The undo has to take
    // out the copy and close the gap.
    EXPECT_EQ(name(3), scene(2));
    ASSERT_EQ(scenes.undoEdit(8191), kErrNone);
    for (int e = 1; e <= 10; e++)
        EXPECT_EQ(name(e), scene(e));
    EXPECT_FALSE(scenes.isValidEntry(500, false));
    expectConsistentOrder();
}

TEST_F(SceneEdits, EachEditAndFieldAnnouncesItselfWithItsPayload) {
    // Expects exactly one event of the kind since the recorder was last cleared. With none it
    // returns a blank Event, so the caller's comparison fails without reading past the end of the
    // list.
    const auto only = [&](int event) {
        const auto found = m.recorder.libraryEvents(event);
        EXPECT_EQ(found.size(), 1u) << event;
        return found.empty() ? Event{} : found[0];
    };
    ASSERT_EQ(scenes.copyEntry(2, 8191), kErrNone);
    EXPECT_EQ(only(kLibEventCopied), (Event{kLibEventCopied, {0, 2, 0, 0, 0}, 8191}));
    ASSERT_EQ(scenes.pasteEntry(20, 8191), kErrNone);
    EXPECT_EQ(only(kLibEventBeforePaste), (Event{kLibEventBeforePaste, {0, 20, 0, 0, 0}, 8191}));
    EXPECT_EQ(only(kLibEventPasted), (Event{kLibEventPasted, {0, 20, 0, 0, 0}, 8191}));
    ASSERT_EQ(scenes.insertEntry(3, 8191), kErrNone);
    EXPECT_EQ(only(kLibEventBeforeInsert), (Event{kLibEventBeforeInsert, {0, 3, 0, 0, 0}, 8191}));
    EXPECT_EQ(only(kLibEventInserted), (Event{kLibEventInserted, {0, 3, 0, 0, 0}, 8191}));
    m.recorder.clear();
    ASSERT_EQ(scenes.setOutPatchLink(5, 3, true, 8191), kErrNone);
    // The link events put the on flag before the number: a call with 3 and true arrives as 1, 3.
    EXPECT_EQ(only(kLibEventOutPatchLink), (Event{kLibEventOutPatchLink, {0, 5, 1, 3, 0}, 8191}));
    ASSERT_EQ(scenes.setHaPatchLink(5, 9, false, 8191), kErrNone);
    EXPECT_EQ(only(kLibEventHaLink), (Event{kLibEventHaLink, {0, 5, 0, 9, 0}, 8191}));
    ASSERT_EQ(scenes.setComment(5, "x", 1, 8191), kErrNone);
    // The event names the scene but not the text, so a listener has to read the comment itself.
    EXPECT_EQ(only(kLibEventComment), (Event{kLibEventComment, {0, 5, 0, 0, 0}, 8191}));
    ASSERT_EQ(scenes.setRemoteTransport(5, 1, 2, 8191), kErrNone);
    EXPECT_EQ(only(kLibEventRemoteTransport), (Event{kLibEventRemoteTransport, {0, 5, 1, 2, 0}, 8191}));
    ASSERT_EQ(scenes.setRecallSafeOn(5, true, 8191), kErrNone);
    EXPECT_EQ(only(kLibEventRecallSafe), (Event{kLibEventRecallSafe, {0, 5, 1, 0, 0}, 8191}));
    ASSERT_EQ(scenes.setProgramDelay(5, 9, true, 8191), kErrNone);
    // The program delay event has the opposite order to the links: the value 9 comes first and the
    // flag 1 second.
    EXPECT_EQ(only(kLibEventProgramDelay), (Event{kLibEventProgramDelay, {0, 5, 9, 1, 0}, 8191}));
    // Every stored scene the fields touched is sealed again.
    EXPECT_TRUE(scenes.isValidEntry(5, true));
}

TEST_F(SceneEdits, EditsOtherLibrariesDoNotHave) {
    CLibraryBase& gate = m.lib(kLibraryGate);
    EXPECT_EQ(gate.copyEntry(10, 8191), kErrNotAvailable);
    EXPECT_EQ(gate.cutEntry(10, false, 8191), kErrNotAvailable);
    EXPECT_EQ(gate.undoEdit(8191), kErrNotAvailable);
    EXPECT_EQ(gate.setComment(10, "x", 1, 8191), kErrNotAvailable);
}

// A long run of random edits against a model of the scene titles: the numbering, the order table
// and the validity bits stay consistent whatever the sequence.
TEST_F(SceneEdits, RandomEditsKeepNumberingAndOrderConsistent) {
    // Index e stands for scene e and an empty string for an empty scene. Index 0 stays unused. The
    // size must remain 501, so each removal is matched by an addition.
    std::vector<std::string> model(501);
    for (int e = 1; e <= 10; e++)
        model[std::size_t(e)] = scene(e);
    std::string clipboard;
    // 0 is an empty clipboard, 1 holds a scene and 2 holds the cut of an empty scene.
    int clipStatus = 0;
    // The fixed seed gives the same sequence on each run, so a failing step can be repeated.
    std::mt19937 random(7);
    for (int step = 0; step < 400; step++) {
        // Scenes 1 to 14 reach beyond the ten stored ones, so empty scenes are edited as well.
        const int e = 1 + int(random() % 14);
        switch (random() % 5) {
        case 0:
            if (scenes.copyEntry(std::uint16_t(e), 8191) == kErrNone) {
                clipboard = model[std::size_t(e)];
                clipStatus = 1;
            } else {
                // Copying is refused for empty scenes, and the clipboard then keeps what it held,
                // so the model does not touch it either.
                EXPECT_TRUE(model[std::size_t(e)].empty());
            }
            break;
        case 1: {
            const TMemResult r = scenes.cutEntry(std::uint16_t(e), false, 8191);
            ASSERT_EQ(r, kErrNone);
            clipboard = model[std::size_t(e)];
            clipStatus = clipboard.empty() ? 2 : 1;
            // Models the cut: the later scenes move down by one and an empty scene joins at the
            // end.
            model.erase(model.begin() + e);
            model.push_back("");
            break;
        }
        case 2: {
            const TMemResult r = scenes.pasteEntry(std::uint16_t(e), 8191);
            // A paste needs something on the clipboard and an empty target; if either is missing
            // the answer is the same error.
            if (clipStatus == 0 || !model[std::size_t(e)].empty()) {
                EXPECT_EQ(r, kErrNotAvailable);
            } else {
                ASSERT_EQ(r, kErrNone);
                model[std::size_t(e)] = clipStatus == 1 ? clipboard : "";
            }
            break;
        }
        case 3: {
            const TMemResult r = scenes.insertEntry(std::uint16_t(e), 8191);
            if (clipStatus == 0) {
                EXPECT_EQ(r, kErrNotAvailable);
            } else {
                // An insert can fail only with an empty clipboard here. The highest stored scene
                // starts at 10 and rises by at most one per insert once above 14, so 400 steps
                // leave it far below 500 and nothing is pushed out.
                ASSERT_EQ(r, kErrNone);
                model.pop_back();
                model.insert(model.begin() + e, clipStatus == 1 ? clipboard : "");
            }
            break;
        }
        default:
            if (model[std::size_t(e)].empty()) {
                ASSERT_EQ(m.store(kLibraryScene, e, "stored " + std::to_string(step)), kErrNone);
                // Takes the title back from the library, so the model holds it padded as later
                // comparisons will see it.
                model[std::size_t(e)] = m.title(kLibraryScene, e);
            }
            break;
        }
        // Compares the first 20 scenes after each step, so a failure names the step that caused
        // it; the whole order table is checked once at the end.
        for (int k = 1; k <= 20; k++) {
            ASSERT_EQ(scenes.isValidEntry(std::uint16_t(k), false), !model[std::size_t(k)].empty())
                << step << " " << k;
            if (!model[std::size_t(k)].empty()) {
                ASSERT_EQ(name(k), model[std::size_t(k)]) << step << " " << k;
            }
        }
    }
    expectConsistentOrder();
}

// Starts from a single stored scene, number 5. Its neighbours are empty, which lets the tests use
// them for refusals and as targets.
class SceneFields : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(m.store(kLibraryScene, 5, "fields"), kErrNone);
        m.recorder.clear();
    }
    Memory m;
    CLibraryBase& scenes = m.lib(kLibraryScene);
};

TEST_F(SceneFields, LinksAreCheckedAgainstTheLinkedLibraries) {
    EXPECT_EQ(scenes.setInPatchLink(5, 101, true, 8191), kErrOutOfRange);
    // The limit is one above the last entry of the linked library: input patch ends at 99 and
    // takes links up to 100, HA ends at 199 and takes links up to 200.
    EXPECT_EQ(scenes.setInPatchLink(5, 100, true, 8191), kErrNone);
    EXPECT_EQ(scenes.setHaPatchLink(5, 201, true, 8191), kErrOutOfRange);
    EXPECT_EQ(scenes.setHaPatchLink(5, 200, false, 8191), kErrNone);
    EXPECT_EQ(scenes.setInPatchLink(0, 3, true, 8191), kErrOutOfRange);
    // Scene 6 was never stored, so there is no record whose link could be set.
    EXPECT_EQ(scenes.setInPatchLink(6, 3, true, 8191), kErrNotAvailable);
    int number = -1;
    bool on = false;
    ASSERT_EQ(scenes.getInPatchLink(5, &number, &on), kErrNone);
    EXPECT_EQ(number, 100);
    EXPECT_TRUE(on);
    ASSERT_EQ(scenes.getPatchLink(kLibraryHa, 5, &number, &on), kErrNone);
    // The number is kept although the link was set with the flag off.
    EXPECT_EQ(number, 200);
    EXPECT_FALSE(on);
    EXPECT_EQ(scenes.getPatchLink(kLibraryGate, 5, &number, &on), kErrOutOfRange);
    // The stored scene changed, the current settings did not; the record stays sealed.
    EXPECT_EQ(m.e(kSceneInPatchLink).readRaw(0, kLinkNo, 0), 0);
    EXPECT_TRUE(scenes.isValidEntry(5, true));
    EXPECT_EQ(m.recorder.libraryEvents(kLibEventInPatchLink)[0],
              (Event{kLibEventInPatchLink, {0, 5, 1, 100, 0}, 8191}));
    // Here the asking library is wrong and not the linked one: gate holds no links at all, so the
    // error is kErrNotAvailable and not kErrOutOfRange.
    EXPECT_EQ(m.lib(kLibraryGate).getPatchLink(kLibraryInputPatch, 5, &number, &on), kErrNotAvailable);
}

TEST_F(SceneFields, CommentsArePaddedAndLimited) {
    // 33 characters are refused outright; the text is not cut to 32.
    EXPECT_EQ(scenes.setComment(5, "123456789012345678901234567890123", 33, 8191), kErrOutOfRange);
    ASSERT_EQ(scenes.setComment(5, "Intro", 5, 8191), kErrNone);
    // 32 characters and the terminator, the size getComment fills whatever the length of the text.
    char out[33];
    ASSERT_EQ(scenes.getComment(5, out), kErrNone);
    // Padded with spaces to the comment's 32 characters.
    EXPECT_STREQ(out, ("Intro"
                       "                           "));
    ASSERT_EQ(scenes.setComment(kCurrentSettings, "Live", 4, 8191), kErrNone);
    ASSERT_EQ(scenes.getComment(kCurrentSettings, out), kErrNone);
    EXPECT_STREQ(out, ("Live"
                       "                            "));
    EXPECT_EQ(m.recorder.libraryEvents(kLibEventComment).size(), 1u); // the current settings are an edit
}

TEST_F(SceneFields, GpiRemoteDelayAndRecallSafe) {
    EXPECT_EQ(scenes.setGpiOut(0, 3, 1, 8191), kErrOutOfRange);
    // Outputs are numbered 0 to 11, so 12 is refused.
    EXPECT_EQ(scenes.setGpiOut(5, 12, 1, 8191), kErrOutOfRange);
    ASSERT_EQ(scenes.setGpiOut(5, 3, 1, 8191), kErrNone);
    // Reads all twelve, so a write that also hit a neighbour would show.
    for (int i = 0; i < 12; i++) {
        int value = -1;
        ASSERT_EQ(scenes.getGpiOut(5, i, &value), kErrNone);
        EXPECT_EQ(value, i == 3 ? 1 : 0) << i;
    }
    EXPECT_EQ(m.recorder.libraryEvents(kLibEventGpiOut)[0], (Event{kLibEventGpiOut, {0, 5, 3, 1, 0}, 8191}));

    // The limit is read from the module, so the check follows its range and does not repeat a
    // number.
    const int remoteMax = m.e(kSceneRemoteTransport).maxValue(kRemoteAssign, 0);
    EXPECT_EQ(scenes.setRemoteTransport(5, remoteMax + 1, 0, 8191), kErrOutOfRange);
    ASSERT_EQ(scenes.setRemoteTransport(5, 1, 2, 8191), kErrNone);
    int remote = 0, transport = 0;
    ASSERT_EQ(scenes.getRemoteTransport(5, &remote, &transport), kErrNone);
    EXPECT_EQ(remote, 1);
    EXPECT_EQ(transport, 2);

    ASSERT_EQ(scenes.setProgramDelay(5, 12, true, 8191), kErrNone);
    int delay = 0;
    bool enable = false;
    ASSERT_EQ(scenes.getProgramDelay(5, &delay, &enable), kErrNone);
    EXPECT_EQ(delay, 12);
    EXPECT_TRUE(enable);

    ASSERT_EQ(scenes.setRecallSafeOn(5, true, 8191), kErrNone);
    bool on = false;
    ASSERT_EQ(scenes.getRecallSafeOn(5, &on), kErrNone);
    EXPECT_TRUE(on);
    // The read-only scene answers the static defaults, not what the initial scene holds.
    m.e(kSceneRecallSafeMaster).writeRaw(0, kRecallSafeOn, 1, 0);
    // The live setting was just switched on, so an answer taken from it could be told from the
    // static default if that is off.
    ASSERT_EQ(scenes.getRecallSafeOn(0, &on), kErrNone);
    EXPECT_EQ(on, m.e(kSceneRecallSafeMaster).staticDefault(kRecallSafeOn) != 0);
    EXPECT_TRUE(scenes.isValidEntry(5, true));
}

TEST_F(SceneFields, DateAndTimeAndTheMidiEvent) {
    const std::uint8_t stamp[6] = {24, 4, 9, 21, 30, 5};
    ASSERT_EQ(scenes.setDateTime(5, stamp, 8191), kErrNone);
    std::uint8_t read[6] = {};
    ASSERT_EQ(scenes.getDateTime(5, read), kErrNone);
    EXPECT_TRUE(std::equal(stamp, stamp + 6, read));
    // The six bytes travel in two payload values of three bytes each: 24, 4 and 9 pack to 1573897,
    // and 21, 30 and 5 to 1383941.
    EXPECT_EQ(m.recorder.libraryEvents(kLibEventDateTime)[0],
              (Event{kLibEventDateTime, {0, 5, 24 << 16 | 4 << 8 | 9, 21 << 16 | 30 << 8 | 5, 0}, 8191}));
    // Entry 0 writes the current settings.
    ASSERT_EQ(scenes.setDateTime(0, stamp, 8191), kErrNone);
    // In the live settings each byte of the stamp has its own channel; channel 3 holds the fourth
    // byte, 21.
    EXPECT_EQ(m.e(kSceneDateTime).readRaw(3, kDateTime, 0), 21);

    std::uint8_t message[40];
    // Zeros at the even places show that the message is handled as 40 bytes and not as text that
    // ends at the first zero.
    for (int i = 0; i < 40; i++)
        message[i] = std::uint8_t(i % 2 == 0 ? 0 : i);
    ASSERT_EQ(scenes.setMidiMessage(5, message, true, 8191), kErrNone);
    std::uint8_t back[40] = {};
    bool on = false;
    ASSERT_EQ(scenes.getMidiMessage(5, back, &on), kErrNone);
    EXPECT_TRUE(std::equal(message, message + 40, back));
    EXPECT_TRUE(on);
    // The event carries the length 40 and the on flag, not the message bytes.
    EXPECT_EQ(m.recorder.libraryEvents(kLibEventMidiMessage)[0],
              (Event{kLibEventMidiMessage, {0, 5, 40, 1, 0}, 8191}));
}

TEST_F(SceneFields, RecordTwinsWorkOnACallerRecord) {
    // The 8 spare bytes make room for the copy shifted by two further down.
    std::vector<std::uint8_t> storage(15776 + 8);
    std::uint8_t* record = storage.data();
    ASSERT_EQ(scenes.getEntryRecord(5, record, 15776), kErrNone);
    ASSERT_EQ(scenes.recordSetInPatchLink(record, 7, true), kErrNone);
    ASSERT_EQ(scenes.recordSetComment(record, "Twin", 4), kErrNone);
    // Both setters sealed the record again themselves, so no separate rechecksum call is needed.
    EXPECT_TRUE(scenes.recordChecksumValid(record));
    int number = 0;
    bool on = false;
    ASSERT_EQ(scenes.recordGetInPatchLink(record, &number, &on), kErrNone);
    EXPECT_EQ(number, 7);
    // Working on a caller's record raises no events and, as the next check shows, leaves the live
    // settings alone.
    EXPECT_TRUE(m.recorder.events.empty());
    EXPECT_EQ(m.e(kSceneInPatchLink).readRaw(0, kLinkNo, 0), 0);
    // Stored back as an entry, the scene answers the same.
    ASSERT_EQ(scenes.putEntryRecord(6, record, 15776, 8191, false, true), kErrNone);
    char comment[33];
    ASSERT_EQ(scenes.getComment(6, comment), kErrNone);
    EXPECT_EQ(std::string(comment, 4), "Twin");

    ASSERT_EQ(scenes.recordSetTitle(record, "Twin title      "), kErrNone);
    char title[17];
    ASSERT_EQ(scenes.recordGetTitle(record, title), kErrNone);
    EXPECT_STREQ(title, "Twin title      ");
    ASSERT_EQ(scenes.recordSetProtectBit(record, true), kErrNone);
    EXPECT_TRUE(scenes.recordIsProtected(record));

    // Title and protect twins want an aligned record; the field twins do not.
    std::memmove(record + 2, record, 15776);
    EXPECT_EQ(scenes.recordSetTitle(record + 2, "x               "), kErrNotAvailable);
    EXPECT_EQ(scenes.recordGetTitle(record + 2, title), kErrNotAvailable);
    // The shifted copy still has the protect bit set, so false here means that the record was not
    // examined, not that it is unprotected.
    EXPECT_FALSE(scenes.recordIsProtected(record + 2));
    EXPECT_EQ(scenes.recordSetGpiOut(record + 2, 1, 1), kErrNone);
    int gpi = 0;
    ASSERT_EQ(scenes.recordGetGpiOut(record + 2, 1, &gpi), kErrNone);
    EXPECT_EQ(gpi, 1);
    // One above the largest delay is refused, as in the calls that take an entry number.
    EXPECT_EQ(scenes.recordSetProgramDelay(record + 2, m.e(kScenePGMDelay).maxValue(kPGMDelay, 0) + 1, false),
              kErrOutOfRange);
}

TEST_F(SceneFields, PartialRecallOfADcaAndAMuteMaster) {
    m.e(kDCAFader).writeRaw(2, kFader, 600, 0);
    m.e(kSceneMuteMaster).writeRaw(1, kMuteMaster, 1, 0);
    ASSERT_EQ(m.store(kLibraryScene, 7), kErrNone);
    // Moves the live values away from what scene 7 holds, so the partial recalls have something to
    // restore.
    m.e(kDCAFader).writeRaw(2, kFader, 100, 0);
    m.e(kSceneMuteMaster).writeRaw(1, kMuteMaster, 0, 0);
    // Cleared so that the check below can show that a partial recall does not mark the settings as
    // edited.
    m.setState(0, kLibEditFlag, 0);
    ASSERT_EQ(scenes.recallDcaFromEntry(7, 2, 8191), kErrNone);
    EXPECT_EQ(m.e(kDCAFader).readRaw(2, kFader, 0), 600);
    ASSERT_EQ(scenes.recallMuteMasterFromEntry(7, 1, 8191), kErrNone);
    EXPECT_EQ(m.e(kSceneMuteMaster).readRaw(1, kMuteMaster, 0), 1);
    EXPECT_EQ(m.state(0, kLibEditFlag), 0);
    // DCA 8 is refused before the record matters, since scene 7 itself is valid.
    EXPECT_EQ(scenes.recallDcaFromEntry(7, 8, 8191), kErrOutOfRange);
    // Scene 8 was never stored, so it fails the checksum test just as a full recall would.
    EXPECT_EQ(scenes.recallDcaFromEntry(8, 2, 8191), kErrInvalidCheckSum);
    EXPECT_EQ(m.lib(kLibraryGate).recallDcaFromEntry(7, 2, 8191), kErrNotAvailable);
}

} // namespace

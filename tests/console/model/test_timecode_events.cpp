// The timecode event list over modules 242-245 of the built-in memory.
#include "tests/console/model/CollectionsTestSupport.h"

#include "console/model/CTimecodeEventList.h"

#include <gtest/gtest.h>

#include <vector>

using namespace NSCollectionsTest;

namespace {

// Module 243 holds the list's settings: element 0 the current event, 1 the last recalled, 2 the
// next, 4 the count, 5 whether an undo is possible. Slots of 244 flag the events in use, and slots
// of 245 hold a packed time and a scene. Position 1000 means none, one past the highest slot.
constexpr int kSetting = 243, kValid = 244, kEvents = 245;

// The scene is stored one higher than the library's number, so 0 means no scene: a stored 8
// recalls scene 7.
TTimecodeEvent timecode(int h, int m, int s, int f, int scene = 0) {
    TTimecodeEvent e;
    e.kind = kTimecodeEvent;
    e.hours = std::uint8_t(h), e.minutes = std::uint8_t(m), e.seconds = std::uint8_t(s),
    e.frames = std::uint8_t(f);
    e.scene = std::uint16_t(scene);
    return e;
}

// The delay counts tenths of a second, three frames each: delay(50) is 5 seconds, or 150 frames.
TTimecodeEvent delay(int tenths, int scene = 0) {
    TTimecodeEvent e;
    e.kind = kDelayEvent;
    e.delay = std::uint16_t(tenths);
    e.scene = std::uint16_t(scene);
    return e;
}

TTimecodeEvent manual(int scene = 0) {
    TTimecodeEvent e;
    e.kind = kManualEvent;
    e.scene = std::uint16_t(scene);
    return e;
}

// Declaration order matters: the memory takes the address of the fake libraries and the list takes
// the memory, so each must be built before its user.
class TimecodeList : public ::testing::Test {
protected:
    FakeLibraryEntries libraries;
    BuiltinMemory b{&libraries};
    CTimecodeEventList list{b.memory()};

    // Read as unsigned because delay and manual events set the top bit, which would make the plain
    // int negative.
    std::uint32_t time(int slot) { return std::uint32_t(b.e(kEvents).readRaw(slot, 0, 2)); }
    int scene(int slot) { return b.e(kEvents).readRaw(slot, 1, 2); }
    int setting(int element, int channel = 0) { return b.e(kSetting).readRaw(channel, element, 2); }

    // Everything the list keeps, the undo copy included.
    std::vector<int> snapshot() {
        // Callers index this vector: 2 x 7 settings come first, so slot i starts at 14 + 3 * i.
        // Channel 1 of the settings and slots 1000-1999 form the undo copy.
        std::vector<int> all;
        for (int c = 0; c < 2; c++)
            for (int e = 0; e < 7; e++)
                all.push_back(setting(e, c));
        for (int i = 0; i < 2000; i++) {
            all.push_back(b.e(kValid).readRaw(i, 0, 2));
            all.push_back(int(time(i)));
            all.push_back(scene(i));
        }
        return all;
    }

    // A list of n time-code events one second apart, written straight into the modules.
    void fill(int n) {
        // Times are whole seconds with frame 0, which leaves room between neighbours: event 999
        // lies at 0:16:39. Raw writes bypass the list, so the flags and the count have to be set
        // here as well.
        for (int i = 0; i < n; i++) {
            b.e(kEvents).writeRaw(
                i, 0,
                int(packTimecode(std::uint8_t(i / 3600), std::uint8_t(i / 60 % 60), std::uint8_t(i % 60), 0)),
                0);
            b.e(kValid).writeRaw(i, 0, 1, 0);
        }
        b.e(kSetting).writeRaw(0, 4, n, 0);
    }
};

} // namespace

TEST(Timecode, FramesAndValidity) {
    // At 30 frames a second an hour is 108000 frames and a minute 1800, so 1:02:03:04 is 111694.
    EXPECT_EQ(timecodeFrames(packTimecode(1, 2, 3, 4)), 108000 + 2 * 1800 + 3 * 30 + 4);
    EXPECT_EQ(timecodeDiffFrames(packTimecode(0, 0, 0, 0), packTimecode(1, 0, 0, 0)), 108000);
    // The result is the second time less the first, with the carry resolved: 1800 - 1799 = 1.
    EXPECT_EQ(timecodeDiffFrames(packTimecode(0, 0, 59, 29), packTimecode(0, 1, 0, 0)), 1);
    struct Case {
        std::uint8_t t[4];
        int expected;
    } cases[] = {{{23, 59, 59, 29}, 0},
                 {{24, 0, 0, 0}, -1},
                 {{0, 60, 0, 0}, -1},
                 {{0, 0, 60, 0}, -1},
                 {{0, 0, 0, 30}, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(isValidTimecode(c.t), c.expected);
}

TEST_F(TimecodeList, TheThreeKindsAreStoredInTheirEncodings) {
    EXPECT_EQ(list.addEvent(0, timecode(1, 2, 3, 4, 7)), 0);
    EXPECT_EQ(list.addEvent(1, delay(25)), 0);
    EXPECT_EQ(list.addEvent(2, manual(3)), 0);
    // One byte per field, hours on top. Hours up to 23 leave the two highest bits clear, and these
    // tell the kinds apart: 10 marks a delay, 11 a manual event.
    EXPECT_EQ(time(0), 0x01020304u);
    EXPECT_EQ(time(1), 0x80000000u | 25);
    EXPECT_EQ(time(2), 0xC0000000u);
    EXPECT_EQ(scene(0), 7);
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(setting(0), 2) << "kTCEventNow follows the last insert";

    TTimecodeEvent e;
    ASSERT_EQ(list.readEvent(0, &e, false), 0);
    EXPECT_EQ(e.kind, kTimecodeEvent);
    EXPECT_EQ(e.hours, 1);
    EXPECT_EQ(e.frames, 4);
    EXPECT_EQ(e.time, 0x01020304u);
    ASSERT_EQ(list.readEvent(1, &e, false), 0);
    EXPECT_EQ(e.kind, kDelayEvent);
    EXPECT_EQ(e.delay, 25);
    // An empty slot and a slot outside the list give different errors: 3 is merely unused, while
    // 1000 can't exist.
    EXPECT_EQ(list.readEvent(3, &e, false), kErrNotAvailable);
    EXPECT_EQ(list.readEvent(1000, &e, false), kErrOutOfRange);

    // Each entry breaks one bound while its other fields are valid, so the refusal can come from
    // that bound alone. The count after the loop shows that none was inserted.
    struct Refused {
        TTimecodeEvent event;
        const char* why;
    } refused[] = {{delay(0), "delay 0"},
                   {delay(10000), "delay above 9999"},
                   {timecode(24, 0, 0, 0), "24 h"},
                   {timecode(0, 0, 0, 30), "frame 30"},
                   {manual(502), "scene beyond the last + 1"}};
    for (const Refused& r : refused)
        EXPECT_EQ(list.addEvent(0, r.event), kErrOutOfRange) << r.why;
    TTimecodeEvent noKind = manual();
    noKind.kind = 3;
    EXPECT_EQ(list.addEvent(0, noKind), kErrOutOfRange);
    EXPECT_EQ(list.count(), 3);
}

TEST_F(TimecodeList, TimeCodeEventsKeepTheirOrderAndTheSameTimeReplaces) {
    // The slot argument is 0 throughout, yet the events end up sorted: a time-code event finds its
    // place by its time, whereas delay and manual events go in at the slot given.
    list.addEvent(0, timecode(0, 0, 5, 0));
    list.addEvent(0, timecode(0, 0, 20, 0));
    EXPECT_EQ(list.addEvent(0, timecode(0, 0, 10, 0, 4)), 0);
    EXPECT_EQ(time(1), packTimecode(0, 0, 10, 0));
    EXPECT_EQ(setting(0), 1);
    // This nonzero result reports a success of another sort: the event at 20 s takes the new
    // scene, and no slot is added.
    EXPECT_EQ(list.addEvent(0, timecode(0, 0, 20, 0, 9)), kErrTimecodeReplaced);
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(scene(2), 9);
}

TEST_F(TimecodeList, EditingATimeMovesItsDelayEventsWithIt) {
    list.addEvent(0, timecode(0, 0, 5, 0, 1));
    list.addEvent(1, delay(10, 2));
    list.addEvent(2, delay(20, 3));
    list.addEvent(3, timecode(0, 0, 20, 0, 4));
    // Before: 5 s, delay 10, delay 20, 20 s. The edited event passes the one at 20 s and takes
    // along the delays that follow it, giving 20 s, 30 s, delay 10, delay 20. Left behind, the
    // delays would count from the wrong time code.
    ASSERT_EQ(list.editEvent(0, timecode(0, 0, 30, 0, 1)), 0);
    EXPECT_EQ(time(0), packTimecode(0, 0, 20, 0));
    EXPECT_EQ(time(1), packTimecode(0, 0, 30, 0));
    EXPECT_EQ(time(2), 0x80000000u | 10);
    EXPECT_EQ(time(3), 0x80000000u | 20);
    EXPECT_EQ(scene(3), 3);
    EXPECT_EQ(setting(0), 3);

    // And back in front, by way of the same time as another event.
    ASSERT_EQ(list.editEvent(1, timecode(0, 0, 20, 0, 8)), kErrTimecodeReplaced);
    // The edited event took over the time in slot 0 and the former holder, with scene 4, is gone.
    // Four events became three: 20 s and the two delays.
    EXPECT_EQ(time(0), packTimecode(0, 0, 20, 0));
    EXPECT_EQ(scene(0), 8);
    EXPECT_EQ(list.count(), 3);
}

TEST_F(TimecodeList, ADelayFitsWhenItEndsBeforeTheNextTimeCode) {
    list.addEvent(0, timecode(0, 0, 10, 0));
    list.addEvent(1, delay(50));
    list.addEvent(2, timecode(0, 0, 14, 0));
    TTimecodeEvent e;
    // The flag is passed as true where the test needs fits. The delay starts at 10 s and would end
    // at 15 s, after the next time code at 14 s.
    ASSERT_EQ(list.readEvent(1, &e, true), 0);
    EXPECT_EQ(e.fits, 0) << "150 frames against 120";
    ASSERT_EQ(list.editEvent(2, timecode(0, 0, 16, 0)), 0);
    ASSERT_EQ(list.readEvent(1, &e, true), 0);
    EXPECT_EQ(e.fits, 1) << "150 frames against 180";
}

// Delays of a recalled record may be up to 30 bits wide: their sum is no overflow and never fits.
TEST_F(TimecodeList, HugeRecalledDelaysDoNotFit) {
    list.addEvent(0, timecode(0, 0, 10, 0));
    list.addEvent(1, delay(50));
    list.addEvent(2, delay(50));
    list.addEvent(3, delay(50));
    list.addEvent(4, timecode(23, 0, 0, 0));
    // Written raw because addEvent refuses delays above 9999. Two of 1073741823 tenths plus the
    // remaining 50 make 2147483696, just past the largest signed 32-bit value, so a sum in int
    // would wrap and could look short.
    for (int slot : {1, 2})
        b.e(kEvents).writeRaw(slot, 0, int(0x80000000u | 0x3FFFFFFFu), 0);
    TTimecodeEvent e;
    // The event read is itself only 150 frames long, with nearly 23 hours to the next time code.
    // It can fail to fit only if the delays before it are counted.
    ASSERT_EQ(list.readEvent(3, &e, true), 0);
    EXPECT_EQ(e.fits, 0);
}

TEST_F(TimecodeList, MovingDeletingClearingAndOneStepOfUndo) {
    list.addEvent(0, timecode(0, 0, 1, 0));
    list.addEvent(1, manual(5));
    list.addEvent(2, delay(7));
    // Three separate reasons to refuse: no neighbour above, no neighbour below, and a time-code
    // event, whose place is fixed by its time.
    EXPECT_EQ(list.moveEvent(0, true), kErrNotAvailable) << "the first event up";
    EXPECT_EQ(list.moveEvent(2, false), kErrNotAvailable) << "the last event down";
    EXPECT_EQ(list.moveEvent(0, false), kErrNotAvailable) << "a time-code event";
    ASSERT_EQ(list.moveEvent(1, false), 0);
    EXPECT_EQ(time(1), 0x80000000u | 7);
    EXPECT_EQ(time(2), 0xC0000000u);
    EXPECT_EQ(scene(2), 5);
    EXPECT_EQ(setting(0), 2);

    // Later events close the gap, so the delay is now in slot 0 and the manual event in slot 1.
    // The flag of the vacated slot 2 must be cleared too.
    ASSERT_EQ(list.deleteEvent(0), 0);
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(b.e(kValid).readRaw(2, 0, 2), 0);
    // Deleting just past the end is out of range, unlike reading there, which gives
    // kErrNotAvailable.
    EXPECT_EQ(list.deleteEvent(2), kErrOutOfRange);

    const std::vector<int> before = snapshot();
    ASSERT_EQ(list.clearEventList(), 0);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(setting(1), 1000) << "kTCEventLast: none";
    // Refusing to clear an empty list also protects the undo copy: the undo that follows still
    // brings back both events.
    EXPECT_EQ(list.clearEventList(), kErrNotAvailable);
    ASSERT_EQ(list.undoEventEdit(), 0);
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(time(0), 0x80000000u | 7);
    EXPECT_EQ(time(1), 0xC0000000u);
    EXPECT_EQ(setting(5), 0) << "kTCEventCanUndo";
    EXPECT_EQ(list.undoEventEdit(), kErrNotAvailable) << "one step only";
    std::vector<int> after = snapshot();
    // The list half equals what it was before the clear (the undo copy differs by design).
    for (int i = 0; i < 7; i++)
        if (i != 5) {
            EXPECT_EQ(after[std::size_t(i)], before[std::size_t(i)]) << "setting " << i;
        }
    // Covers slots 0-999 at three values each and stops before the undo copy.
    for (std::size_t i = 14; i < 14 + 3 * 1000; i++)
        EXPECT_EQ(after[i], before[i]);
}

TEST_F(TimecodeList, AFullListDropsItsLastEventOrRefusesWithoutWriting) {
    fill(1000);
    EXPECT_EQ(list.count(), 1000);

    // Later than every event: there is no slot 1000 for it.
    std::vector<int> before = snapshot();
    EXPECT_EQ(list.addEvent(0, timecode(23, 0, 0, 0)), kErrEventListFull);
    EXPECT_EQ(list.insertEvent(0, timecode(23, 0, 0, 0)), kErrEventListFull);
    EXPECT_EQ(list.insertEvent(1000, manual()), kErrEventListFull);
    // With no scene marked as lacking data, all five count. They would need slots 998-1002, and
    // only two of those exist.
    libraries.invalid.clear();
    EXPECT_EQ(list.assignScenes(998, 0, 4), kErrEventListFull) << "five scenes from event 998";
    EXPECT_EQ(snapshot(), before) << "nothing written, the undo copy included";

    // In the middle: the last event is dropped.
    const std::uint32_t last = time(998);
    // Half a second falls between events 0 and 1, so the new event takes slot 1 and old event 998
    // moves to 999. The code is the same as for the refusals above although the event was stored,
    // so a caller can't tell from it whether the list changed.
    EXPECT_EQ(list.addEvent(0, timecode(0, 0, 0, 15)), kErrEventListFull);
    EXPECT_EQ(list.count(), 1000);
    EXPECT_EQ(time(1), packTimecode(0, 0, 0, 15));
    EXPECT_EQ(time(999), last);
    EXPECT_EQ(list.assignScenes(998, 0, 1), 0) << "two scenes fit on the last two events";
    EXPECT_EQ(scene(999), 2);
}

TEST_F(TimecodeList, ScenesFillAndAssign) {
    libraries.invalid = {{0, 2}};
    list.addEvent(0, timecode(0, 0, 1, 0));
    list.addEvent(1, timecode(0, 0, 2, 0));
    // Inserting pushes later events back: two manual events take slots 1 and 2, and the 2 s event
    // moves to slot 3.
    ASSERT_EQ(list.insertSceneRange(1, 1, 3), 0);
    EXPECT_EQ(list.count(), 4);
    EXPECT_EQ(time(1), 0xC0000000u);
    EXPECT_EQ(scene(1), 2) << "scene 1";
    EXPECT_EQ(scene(2), 4) << "scene 3; scene 2 holds no data";
    EXPECT_EQ(time(3), packTimecode(0, 0, 2, 0));
    EXPECT_EQ(setting(0), 2);

    // Assigning overwrites instead of pushing back. Slot 3 only changes its scene, and slot 4,
    // past the old end, is created as a manual event.
    ASSERT_EQ(list.assignScenes(3, 10, 11), 0);
    EXPECT_EQ(scene(3), 11);
    EXPECT_EQ(time(3), packTimecode(0, 0, 2, 0)) << "the time-code event keeps its place";
    EXPECT_EQ(time(4), 0xC0000000u);
    EXPECT_EQ(scene(4), 12);
    EXPECT_EQ(list.count(), 5);
}

TEST_F(TimecodeList, RecallFollowsTheListSwitch) {
    list.addEvent(0, manual(3));
    list.addEvent(1, manual(0));
    list.addEvent(2, manual(8));
    EXPECT_EQ(list.recallEvent(CTimecodeEventList::kCurrent, false), kErrNotAvailable) << "the list is off";

    b.e(242).writeRaw(0, 0, 1, 0);
    libraries.recallResult = 0;
    EXPECT_EQ(list.recallEvent(0, true), 0);
    EXPECT_TRUE(libraries.recalls.empty()) << "enable 1 with the flag only moves the current event";
    EXPECT_EQ(setting(0), 0);

    b.e(242).writeRaw(0, 0, 2, 0);
    // A result the list doesn't produce here itself shows that it is passed through. The positions
    // checked below move even though the recall reports -2.
    libraries.recallResult = -2;
    EXPECT_EQ(list.recallEvent(2, true), -2) << "the scene recall's result";
    ASSERT_EQ(libraries.recalls.size(), 1u);
    EXPECT_EQ(libraries.recalls[0].kind, 0);
    // Stored scene 8 becomes entry 7, with bit 15 set in addition.
    EXPECT_EQ(libraries.recalls[0].entry, 7 | 0x8000);
    EXPECT_EQ(libraries.recalls[0].mask, 8187u);
    EXPECT_EQ(setting(1), 2) << "kTCEventLast";
    EXPECT_EQ(setting(2), 1000) << "kTCEventNext: none after the last event";

    libraries.recallResult = 0;
    // Stepping back from event 2 makes event 1 current. Its scene is 0, so the position changes
    // without a library call.
    EXPECT_EQ(list.recallEvent(CTimecodeEventList::kPrevious, false), 0);
    EXPECT_EQ(setting(0), 1);
    EXPECT_EQ(libraries.recalls.size(), 1u) << "event 1 has no scene";
    EXPECT_EQ(setting(2), 2);
    EXPECT_EQ(list.recallEvent(CTimecodeEventList::kNext, false), 0);
    EXPECT_EQ(libraries.recalls.back().entry, 7 | 0x8000);
    EXPECT_EQ(list.recallEvent(3, false), kErrOutOfRange);
}

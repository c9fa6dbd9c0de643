// Dirty sets, their summaries, and the change events of the notifier.
#include "TestMap.h"

#include "console/model/CStackedCallback.h"
#include "console/model/MemoryEvents.h"
#include "console/model/ModuleNumbers.h"

#include <gtest/gtest.h>

#include <vector>

using namespace NSTestMap;

TEST(DirtySets, AWriteMarksTheSetsOfItsClientMaskAndRaisesEvent27) {
    Memory m;
    CElement& e = m.e(kSetup); // sets 1 and 5
    e.clearAllDirty(8191);
    m.clearEvents();
    // Client mask 34 is 2 + 32, bits 1 and 5, so one write names both sets of this module. The
    // address is channel 2, element 1; channel 1 of the same element has to stay clean.
    ASSERT_EQ(e.setValue(2, 1, 60, 34, 2), kErrNone);
    EXPECT_TRUE(e.testDirty(2, 1, 2, false));
    EXPECT_TRUE(e.testDirty(2, 1, 32, false));
    EXPECT_FALSE(e.testDirty(1, 1, 2, false));
    ASSERT_EQ(m.count(kEventDirtyMarked), 1);
    for (const Event& ev : m.events())
        if (ev.event == kEventDirtyMarked) {
            // The mark event carries the mask in v1 and the module in v2, then the element before
            // the channel, the reverse of setValue's argument order: channel 2, element 1 arrives
            // as v3 = 1 and v4 = 2.
            EXPECT_EQ(ev.v1, 34);
            EXPECT_EQ(ev.v2, kSetup);
            EXPECT_EQ(ev.v3, 1);
            EXPECT_EQ(ev.v4, 2);
            EXPECT_EQ(ev.clientMask, 34u);
        }

    e.clearAllDirty(8191);
    ASSERT_EQ(e.setValue(1, 1, 61, 2, 2), kErrNone);
    EXPECT_TRUE(e.testDirty(1, 1, 2, false));
    EXPECT_FALSE(e.testDirty(1, 1, 32, false)) << "the console set is marked only when asked";
}

TEST(DirtySets, AModuleWithoutSetZeroIgnoresBitZero) {
    Memory m;
    CElement& e = m.e(kSetup);
    e.clearAllDirty(8191);
    EXPECT_EQ(e.markDirty(0, 0, 3), kErrNone);
    EXPECT_TRUE(e.testDirty(0, 0, 2, false));
    EXPECT_FALSE(e.isDirtyAny(1));
    // An empty mask and a bad channel are refused, but a nonzero mask naming a set the module
    // lacks, such as 4 for set 2, is accepted and does nothing.
    EXPECT_EQ(e.markDirty(0, 0, 0), kErrOutOfRange);
    EXPECT_EQ(e.markDirty(3, 0, 2), kErrOutOfRange);
    EXPECT_EQ(e.markDirty(0, 0, 4), kErrNone) << "a mask naming none of its sets does nothing";
}

TEST(DirtySets, TestAndClearTestsOneSetTheLowestNamed) {
    Memory m;
    CElement& e = m.e(kSetup); // sets 1 and 5
    e.clearAllDirty(8191);
    e.markDirty(1, 0, 32);
    // The clearing test looks at set 1, finds it clean and returns false. It must leave set 5
    // marked: the next call with mask 32 still finds that mark and takes it away.
    EXPECT_FALSE(e.testDirty(1, 0, 34, true)) << "mask 34 tests set 1 only";
    EXPECT_TRUE(e.testDirty(1, 0, 32, true));
    EXPECT_FALSE(e.testDirty(1, 0, 32, false)) << "cleared by the test";
    EXPECT_FALSE(e.isDirtyAny(32));
}

TEST(DirtySets, SummariesFollowTheLastDirtyChannel) {
    Memory m;
    CElement& e = m.e(kSetup);
    e.clearAllDirty(8191);
    // Set 1 now holds three marks: element 1 on channels 0 and 2, element 0 on channel 2. They are
    // taken away one by one, so the element's summary must outlive the first clear and the set's
    // flag the second.
    e.markDirty(0, 1, 2);
    e.markDirty(2, 1, 2);
    e.markDirty(2, 0, 2);
    EXPECT_TRUE(e.isParamDirty(1, 2));
    EXPECT_EQ(e.clearDirty(0, 1, 2), kErrNone);
    EXPECT_TRUE(e.isParamDirty(1, 2)) << "channel 2 is still dirty";
    EXPECT_TRUE(e.testDirty(2, 1, 2, true));
    EXPECT_FALSE(e.isParamDirty(1, 2));
    EXPECT_TRUE(e.isDirtyAny(2));
    EXPECT_TRUE(e.testDirty(2, 0, 2, true));
    EXPECT_FALSE(e.isDirtyAny(2)) << "the last bit cleared clears the set's flag";
    EXPECT_FALSE(e.isParamDirty(0, 2));
    EXPECT_EQ(e.summary(1)[0], 0);
}

TEST(DirtySets, SetZeroMarksGroups) {
    Memory m;
    CElement& e = m.e(kBits); // groups: elements 0 and 1 in group 0, element 2 in group 1
    e.clearAllDirty(8191);
    // Mask 1 is set 0, which keeps one mark for a whole group: marking element 1 on channel 5
    // makes element 0 read dirty as well, while element 2 in the other group stays clean.
    e.markDirty(5, 1, 1);
    EXPECT_TRUE(e.testDirty(5, 0, 1, false)) << "same group";
    EXPECT_FALSE(e.testDirty(5, 2, 1, false));
    EXPECT_TRUE(e.isParamDirty(0, 1));
    EXPECT_EQ(e.largestGroup(), 2);
    std::int32_t values[3];
    int first = -1;
    e.setValue(5, 1, 1, 0, 2);
    // readGroup puts the number of elements in values[0] and their values after it, so the buffer
    // needs largestGroup() + 1 = 3 entries. Here the count is 2 and values[2] is 1, the value just
    // stored in element 1.
    ASSERT_EQ(e.readGroup(0, 5, &first, values), kErrNone);
    EXPECT_EQ(values[0], 2);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(values[2], 1);
    // Group 2 does not exist. The count is set to 0 as well as the error returned, so a loop over
    // values[0] entries does nothing after a failure.
    EXPECT_EQ(e.readGroup(2, 5, &first, values), kErrOutOfRange);
    EXPECT_EQ(values[0], 0);
}

TEST(DirtySets, MarkAllAndClearAll) {
    Memory m(8191, 1, false);
    CElement& e = m.e(kBits);
    // The build marks sets 0, 1 and 4 of every parameter and channel.
    for (int c = 0; c < e.channelCount(); c++)
        for (int p = 0; p < e.paramCount(); p++) {
            ASSERT_TRUE(e.testDirty(c, p, 1, false));
            ASSERT_TRUE(e.testDirty(c, p, 2, false));
        }
    EXPECT_FALSE(e.isDirtyAny(32));
    EXPECT_EQ(e.clearAllDirty(0), kErrOutOfRange);
    EXPECT_EQ(e.clearAllDirty(2), kErrNone);
    EXPECT_FALSE(e.isDirtyAny(2));
    EXPECT_TRUE(e.isDirtyAny(1));
}

TEST(DirtySets, RecallClientMaskNeverMarksSetsThreeFiveSixAndNine) {
    Memory m;
    CElement& state = m.e(NSModule::kBackupLibrary); // sets 1-6 and 10-12
    state.clearAllDirty(8191);
    // 8191 has bits 0 to 12 set. This module holds sets 3, 5 and 6, so if they stay clean it is
    // recallClientMask() that left them out.
    const std::uint32_t recallMask = 8191 & m.memory().recallClientMask();
    state.markDirty(0, 0, recallMask);
    for (int set : {1, 2, 4, 10, 11, 12})
        EXPECT_TRUE(state.testDirty(0, 0, 1u << set, false)) << set;
    for (int set : {3, 5, 6, 9})
        EXPECT_FALSE(state.testDirty(0, 0, 1u << set, false)) << set;
}

TEST(DirtySets, EditLockedValueDropsSetTwo) {
    Memory m;
    CElement& e = m.e(kLocked); // sets 1 and 5
    e.setEditLock(0, 0, true);
    e.clearAllDirty(8191);
    e.markDirty(0, 0, 8191);
    EXPECT_TRUE(e.testDirty(0, 0, 2, false));
    EXPECT_TRUE(e.isEditLocked(0, 0));
    EXPECT_TRUE(e.isEditLocked(5, 0)) << "out of range counts as locked";
}

TEST(DirtySets, NothingIsMarkedWhileTheViewPointsAtAnotherImage) {
    Memory m;
    // A private image as large as pool 0 plays the stored scene. It is destroyed before m, which
    // is declared first, so the view is moved back to the live image before the test ends.
    std::vector<std::uint8_t> image(m.memory().pool(0).size);
    m.e(kValues).setActiveImageBase(image.data());
    m.e(kValues).clearAllDirty(8191);
    m.e(kSetup).clearAllDirty(8191);
    ASSERT_EQ(m.e(kValues).setValue(0, 0, 9, 8191, 2), kErrNone);
    EXPECT_FALSE(m.e(kValues).isDirtyAny(2));
    EXPECT_EQ(m.e(NSModule::kBackupLibrary).readRaw(0, NSModule::kLibEditFlag, 0), 0)
        << "a stored scene's edit does not mark the scene library edited";
    // The view was moved through kValues, yet a write to kSetup goes unmarked too: the effect of
    // leaving the live image reaches beyond the module that was asked to move.
    ASSERT_EQ(m.e(kSetup).setValue(0, 1, 9, 8191, 2), kErrNone);
    EXPECT_FALSE(m.e(kSetup).isDirtyAny(2)) << "not in any module";
    m.e(kValues).setActiveImageBase(m.memory().liveImageBase());
    EXPECT_EQ(m.e(kValues).readRaw(0, 0, 2), 0) << "the live image was not written";
}

TEST(DirtySets, PreviewWritesMarkOnlyThePreviewClientSets) {
    Memory m;
    CElement& values = m.e(kValues); // sets 0-4, preview copy
    values.copyLiveToPreview();
    m.e(NSModule::kBackupKeySelect).setValue(0, NSModule::kKeySelectPreview, 1, 0, 2);
    ASSERT_TRUE(values.previewActive());
    values.clearAllDirty(8191);
    // With the preview key on, this write lands in the preview copy: mode 1 reads 44 and mode 0
    // still 0. Although mask 8191 names the module's five sets, just 1, 3 and 4 are marked.
    ASSERT_EQ(values.setValue(1, 0, 44, 8191, 2), kErrNone);
    EXPECT_EQ(values.readRaw(1, 0, 1), 44);
    EXPECT_EQ(values.readRaw(1, 0, 0), 0) << "the live value is untouched";
    for (int set : {1, 3, 4})
        EXPECT_TRUE(values.testDirty(1, 0, 1u << set, false)) << set;
    for (int set : {0, 2})
        EXPECT_FALSE(values.testDirty(1, 0, 1u << set, false)) << set;
}

TEST(ChangeEvents, NothingIsRaisedWhileNotificationsAreOff) {
    Memory m;
    m.memory().setNotificationsOn(false);
    m.e(kValues).setValue(0, 0, 5, 8191, 2);
    EXPECT_TRUE(m.events().empty());
}

TEST(ChangeEvents, InternalAccessSilencesValueAndDirtyEvents) {
    Memory m;
    m.e(0).setInternalAccess(true);
    m.e(kValues).setValue(0, 0, 5, 8191, 2);
    EXPECT_EQ(m.count(kEventValueStored), 0);
    EXPECT_EQ(m.count(kEventDirtyMarked), 0);
    m.e(0).setInternalAccess(false);
    // The silent write did store 5, so this one needs another value; repeating 5 would count as
    // unchanged and raise nothing. front() being the value event shows that it goes out ahead of a
    // mark event, whose v1 would hold the mask.
    m.e(kValues).setValue(0, 0, 6, 8191, 2);
    EXPECT_EQ(m.count(kEventValueStored), 1);
    const Event& stored = m.events().front();
    EXPECT_EQ(stored.v1, 6);
    EXPECT_EQ(stored.v2, kValues);
    EXPECT_EQ(stored.clientMask, 8191u);
}

TEST(ChangeEvents, ASubscriberHearsOnlyEventsSharingABitWithItsMask) {
    // The subscriber listens with mask 2. Mask 34 shares bit 1 with it and mask 32 shares none, so
    // one of the two marks is heard, and it arrives with the full mask 34, not cut down to 2.
    Memory m(2);
    CElement& e = m.e(kSetup);
    e.markDirty(0, 0, 34);
    e.markDirty(0, 1, 32);
    int dirtyEvents = 0;
    for (const Event& ev : m.events())
        if (ev.event == kEventDirtyMarked) {
            dirtyEvents++;
            EXPECT_EQ(ev.clientMask, 34u);
        }
    EXPECT_EQ(dirtyEvents, 1);
}

TEST(ChangeEvents, AnnounceAndRuleSwitchEvents) {
    Memory m;
    m.e(kSetup).announceDirty(1, 0, 34);
    m.e(0).setRulesActiveWithEvent(false);
    ASSERT_EQ(m.events().size(), 2u);
    EXPECT_EQ(m.events()[0].event, kEventDirtyAnnounced);
    EXPECT_EQ(m.events()[0].v1, 34);
    EXPECT_EQ(m.events()[1].event, kEventRulesSwitched);
    EXPECT_EQ(m.events()[1].v1, 0);
    EXPECT_FALSE(m.e(0).globalFlag2());
}

// Internal access holds back the value, mark, pairing and refusal events, not the rule switch.
TEST(ChangeEvents, TheRuleSwitchIsAnnouncedUnderInternalAccess) {
    Memory m;
    m.e(0).setInternalAccess(true);
    m.e(0).setRulesActiveWithEvent(true);
    m.e(0).setInternalAccess(false);
    ASSERT_EQ(m.events().size(), 1u);
    EXPECT_EQ(m.events()[0].event, kEventRulesSwitched);
    EXPECT_EQ(m.events()[0].v1, 1);
}

namespace {
// Both callbacks write here, first as 100 + event and second as 200 + event, so one list shows who
// was called, for which event and in what order.
std::vector<int> gOrder;
void first(int event, CMixerMemory*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
           std::uint32_t, std::uint32_t) {
    gOrder.push_back(100 + event);
}
void second(int event, CMixerMemory*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
            std::uint32_t, std::uint32_t) {
    gOrder.push_back(200 + event);
}
} // namespace

TEST(StackedCallback, OverlappingSubscribersAreCalledOnceEachInRegistrationOrder) {
    CStackedCallback notifier(nullptr);
    EXPECT_EQ(notifier.add(34, first), 1);
    EXPECT_EQ(notifier.add(2, second), 1);
    EXPECT_EQ(notifier.add(2, nullptr), 0);
    EXPECT_EQ(notifier.count(), 2);
    gOrder.clear();
    // Masks 34 and 2 overlap in bit 1, so event 27 with mask 2 reaches both, giving 127 and 227.
    // Event 28 with mask 32 reaches first alone, giving 128.
    notifier.notify(2, 27, nullptr);
    notifier.notify(32, 28, nullptr);
    EXPECT_EQ(gOrder, (std::vector<int>{127, 227, 128}));
    notifier.clear();
    EXPECT_EQ(notifier.count(), 0);
}

TEST(SelectedChannel, StoresMirrorsAndAnnounces) {
    Memory m;
    CMixerMemory& mem = m.memory();
    m.e(NSModule::kBackupKeySelect).setValue(0, NSModule::kKeySelectSelCh, 50, 0, 2);
    m.clearEvents();
    EXPECT_EQ(mem.storeSelectedChannel(0, 7, 2), kErrNone);
    EXPECT_EQ(mem.selectedChannel(0), 7);
    EXPECT_EQ(mem.selectedChannel(2), 7) << "selected channel 48-63 mirrors kind 0 into kind 2";
    EXPECT_EQ(mem.storeSelectedChannel(0, 7, 2), kErrSameParam);
    EXPECT_EQ(mem.storeSelectedChannel(3, 7, 2), kErrOutOfRange);
    EXPECT_EQ(mem.storeSelectedChannel(1, 100, 2), kErrOutOfRange);
    // One store raises two events, kind 0 first and then its mirror kind 2. The repeated and the
    // out-of-range calls add none.
    ASSERT_EQ(m.count(kEventSelectedChannel), 2);
    EXPECT_EQ(m.events()[0].v1, 0);
    EXPECT_EQ(m.events()[1].v1, 2);
}

TEST(SceneViews, AViewOnAStoredSceneReadsAndWritesTheRecord) {
    Memory m;
    FakeLibraries libraries;
    const std::uint32_t imageBytes = m.memory().poolUsed(0);
    std::vector<std::uint8_t> record(20 + imageBytes + 4, 0);
    std::uint32_t offset = 0, bytes = 0, bit = 0;
    ASSERT_EQ(m.e(kValues).imageOffset(3, kRowU16, &offset, &bytes, &bit), kErrNone);
    // The image starts 20 bytes into the record, so an image offset needs 20 added. The value is
    // laid down high byte first, 0x12 then 0x34, to read back as 0x1234.
    record[20 + offset] = 0x12;
    record[20 + offset + 1] = 0x34;
    CElement& values = m.e(kValues);
    EXPECT_EQ(values.selectSceneEntryImage(5), kErrNotAvailable) << "no scene library";

    libraries.sceneRecord = record.data();
    // The parts in use are kept and put back at the end, because libraries and record are locals
    // that are destroyed before m.
    const TMemoryParts built = m.memory().parts();
    m.memory().setParts({&libraries, built.collections, built.copyObjects});
    ASSERT_EQ(values.selectSceneEntryImage(5), kErrNone);
    EXPECT_EQ(values.activeImageBase(), record.data() + 20);
    EXPECT_EQ(values.readRaw(3, kRowU16, 0), 0x1234);
    values.clearAllDirty(8191);
    ASSERT_EQ(values.setValue(3, kRowU16, 0x77, 8191, 0), kErrNone);
    EXPECT_EQ(record[20 + offset + 1], 0x77);
    EXPECT_FALSE(values.isDirtyAny(2));

    values.setActiveImageBase(values.liveImageBase());
    EXPECT_EQ(values.readRaw(3, kRowU16, 0), 7) << "the live scene was not touched";
    m.memory().setParts(built);
}

TEST(PreviewCopies, CopyAndMarkTheDifferences) {
    Memory m;
    CElement& values = m.e(kValues);
    values.setValue(2, kRowU8, 9, 0, 0);
    ASSERT_EQ(values.copyLiveToPreview(), kErrNone);
    EXPECT_EQ(values.readRaw(2, kRowU8, 1), 9);
    // Two addresses now differ from the live copy: 10 against 9, and 11 against 7. Nothing else
    // was written after the copy, so those two are what markPreviewDifferences has to find.
    values.writeRaw(2, kRowU8, 10, 1);
    values.writeRaw(4, kRowU16, 11, 1);
    values.clearAllDirty(8191);
    m.clearEvents();
    ASSERT_EQ(values.markPreviewDifferences(8191), kErrNone);
    EXPECT_TRUE(values.testDirty(2, kRowU8, 2, false));
    EXPECT_TRUE(values.testDirty(4, kRowU16, 8, false));
    EXPECT_FALSE(values.testDirty(4, kRowU16, 4, false)) << "only the preview client sets";
    EXPECT_FALSE(values.testDirty(3, kRowU8, 2, false));
    EXPECT_EQ(m.count(kEventDirtyMarked), 0) << "marked under internal access";
    EXPECT_FALSE(values.internalAccess()) << "restored";
    EXPECT_EQ(m.e(kSetup).copyLiveToPreview(), kErrNotAvailable);
}

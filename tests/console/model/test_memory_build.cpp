// Pools, views, the build sequence and the initial state of the memory.
#include "TestMap.h"

#include "console/model/ModuleNumbers.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace NSTestMap;

// Within a buffer the pools lie end to end, each with a 4-byte cursor word before its data, so an
// offset is the previous pool's offset plus its size plus 4: pool 1 starts at 4 + 15808 + 4 =
// 15816. Changing one size therefore moves every later pool of the same buffer.
TEST(MemoryPools, WithFourBytePointersTheLayoutIsTheConsolesOwn) {
    struct Expected {
        int pool, buffer;
        std::size_t offset, size;
    };
    // Buffer 2 is not in pool order: pool 12 lies between pools 10 and 11, at 8 + 56000 + 4 =
    // 56012, and pool 11 follows at 56012 + 32 + 4 = 56048.
    const Expected table[] = {{0, 0, 4, 15808},        {1, 0, 15816, 640},     {2, 0, 16460, 640},
                              {3, 0, 17104, 384},      {4, 0, 17492, 40960},   {5, 0, 58456, 7584},
                              {6, 0, 66044, 1024},     {7, 0, 67072, 1024},    {8, 1, 4, 7904000},
                              {9, 1, 7904008, 311296}, {10, 2, 8, 56000},      {11, 2, 56048, 20160},
                              {12, 2, 56012, 32},      {13, 2, 76212, 1664},   {14, 2, 77880, 128},
                              {15, 2, 78012, 128},     {16, 2, 78144, 123840}, {17, 2, 201988, 47488}};
    for (const Expected& e : table) {
        SCOPED_TRACE(e.pool);
        const TPoolLayout l = CMixerMemory::poolLayout(e.pool, 4);
        EXPECT_EQ(l.buffer, e.buffer);
        EXPECT_EQ(l.offset, e.offset);
        EXPECT_EQ(l.cursorOffset, e.offset - 4);
        EXPECT_EQ(l.size, e.size);
    }
    // The first three buffers end exactly where their last pool ends: 67072 + 1024 = 68096,
    // 7904008 + 311296 = 8215304 and 201988 + 47488 = 249476.
    EXPECT_EQ(CMixerMemory::bufferBytes(0, 4), 68096u);
    EXPECT_EQ(CMixerMemory::bufferBytes(1, 4), 8215304u);
    EXPECT_EQ(CMixerMemory::bufferBytes(2, 4), 249476u);
    EXPECT_EQ(CMixerMemory::bufferBytes(3, 4), 72u);
}

TEST(MemoryPools, PointerPoolsGrowWithNativePointers) {
    // With 8-byte pointers the scale is 2, so pool 10 takes 112000 bytes instead of 56000; with
    // 4-byte pointers it is 1 and both layouts agree.
    const std::size_t scale = sizeof(void*) / 4;
    for (int pool : {10, 13, 14, 15})
        EXPECT_EQ(CMixerMemory::poolLayout(pool).size, CMixerMemory::poolLayout(pool, 4).size * scale)
            << pool;
    for (int pool : {0, 11, 16, 17})
        EXPECT_EQ(CMixerMemory::poolLayout(pool).size, CMixerMemory::poolLayout(pool, 4).size) << pool;
    EXPECT_EQ(CMixerMemory::bufferBytes(0), CMixerMemory::kImageBufferBytes);
    EXPECT_EQ(CMixerMemory::bufferBytes(1), CMixerMemory::kLibraryStoreBytes);
}

TEST(MemoryPools, ARequestEndingExactlyAtThePoolsEndGoesToTheHeapAndIsCounted) {
    Memory m;
    CMixerMemory& mem = m.memory();
    // The argument is a tag that holds the pool number from bit 27 up. The plain value 1 does not
    // name pool 1: it gives the bytes that went to the heap, which is why it rises by 1024 below.
    const std::uint32_t before = mem.poolUsed(1);
    ASSERT_EQ(mem.poolUsed(6u << 27), 0u) << "no module uses pool 6";
    // 512 units of 2 bytes make 1024 bytes, the full size of pool 6. A block has to end before the
    // pool's last byte is used up, so this one is refused.
    auto* block = static_cast<std::uint8_t*>(mem.allocate(512, 2, 6u << 27));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(block < mem.poolBase(6u << 27) || block >= mem.poolBase(6u << 27) + 1024) << "from the heap";
    for (int i = 0; i < 1024; i++)
        ASSERT_EQ(block[i], 0) << "heap blocks are zeroed";
    EXPECT_EQ(mem.poolUsed(1), before + 1024);
    EXPECT_EQ(mem.poolUsed(6u << 27), 0u);
    EXPECT_EQ(mem.pool(6).overflow[0], 1024u);
    // The refused request left the cursor at 0, so these 1023 bytes, the largest block the pool
    // takes, start at its base.
    auto* inPool = static_cast<std::uint8_t*>(mem.allocate(1023, 1, 6u << 27));
    EXPECT_EQ(inPool, mem.poolBase(6u << 27));
    EXPECT_EQ(mem.poolUsed(6u << 27), 1023u);
    EXPECT_EQ(mem.allocate(1, 1, 18u << 27), nullptr) << "no pool 18";
}

TEST(MemoryPools, AlignmentFollowsTheUnit) {
    Memory m;
    CMixerMemory& mem = m.memory();
    const std::uint32_t tag = 6u << 27;
    // The cursor goes to 1, then from 2 to 3 for the 2-byte unit, from 4 to 8 for the 4-byte unit
    // and to 9 after the last single byte, so each wider request has padding to skip.
    mem.allocate(1, 1, tag);
    EXPECT_EQ(mem.poolUsed(tag), 1u);
    auto* two = static_cast<std::uint8_t*>(mem.allocate(1, 2, tag));
    EXPECT_EQ(two - mem.poolBase(tag), 2);
    auto* four = static_cast<std::uint8_t*>(mem.allocate(1, 4, tag));
    EXPECT_EQ(four - mem.poolBase(tag), 4);
    mem.allocate(1, 1, tag);
    auto* pointers = static_cast<std::uint8_t*>(mem.allocate(2, sizeof(void*), tag));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pointers) % alignof(void*), 0u);
}

TEST(MemoryBuild, StateAfterTheBuild) {
    Memory m(8191, 0, false);
    CMixerMemory& mem = m.memory();
    EXPECT_EQ(mem.viewCount(), 1u) << "a view count of 0 makes one view";
    EXPECT_EQ(mem.elementCount(), 402u);
    EXPECT_TRUE(m.e(0).globalFlag2());
    EXPECT_TRUE(mem.notificationsOn());
    EXPECT_TRUE(mem.collectionNotificationsOn());
    EXPECT_FALSE(mem.bulkMode());
    EXPECT_FALSE(mem.editMarkSuppressed());
    EXPECT_FALSE(mem.internalAccessFlag());
    EXPECT_EQ(mem.view().previewClientMask, 26u);
    // Of the 13 low bits the recall mask lacks 616 = 512 + 64 + 32 + 8, which leaves 7575. Higher
    // bits are masked off and not checked.
    EXPECT_EQ(mem.recallClientMask() & 8191, 8191u & ~616u);
    EXPECT_EQ(mem.liveImageBase(), mem.poolBase(0));
    EXPECT_EQ(mem.poolUsed(0), mem.pool(0).cursor[0]);
    EXPECT_EQ(m.e(NSModule::kBackupKeySelect).readRaw(0, NSModule::kKeySelectPreview, 0), 0);
    EXPECT_EQ(mem.poolUsed(1), 0u) << "the test map fits its pools";
    EXPECT_EQ(mem.kindRange(1)[0], kPairFollow);
    EXPECT_EQ(mem.kindRange(1)[1], kPairFollow);
}

TEST(MemoryBuild, ThreeViewsShareTheRuleSwitch) {
    Memory m(8191, 3, false);
    ASSERT_EQ(m.memory().viewCount(), 3u);
    m.memory().setRulesActive(false);
    for (std::uint32_t i = 0; i < 3; i++)
        EXPECT_EQ(m.memory().view(int(i)).flags & kViewRulesActive, 0u);
    // Unlike the rule switch, which reached all three views, this flag is set in view 0 and stays
    // clear in view 1.
    m.memory().setInternalAccessFlag(true);
    EXPECT_TRUE(m.memory().view(0).flags & kViewInternalAccess);
    EXPECT_FALSE(m.memory().view(1).flags & kViewInternalAccess);
}

TEST(MemoryInitialise, SetupModulesGetTheirDefaultsAndNotificationsComeBack) {
    Memory m;
    CMixerMemory& mem = m.memory();
    // 12 and 99 differ from the defaults 15 and 50, so reading the defaults afterwards proves that
    // initialise stored them.
    m.e(kSetup).setValue(1, 0, 12, 8191, 2);
    m.e(kSetup).setValue(1, 1, 99, 8191, 2);
    m.clearEvents();
    mem.initialise(false);
    EXPECT_EQ(m.e(kSetup).readRaw(1, 0, 0), 15);
    EXPECT_EQ(m.e(kSetup).readRaw(1, 1, 0), 50);
    EXPECT_EQ(m.e(kValues).readRaw(0, kRowU16, 0), 7) << "scene modules from the initial scene";
    EXPECT_TRUE(m.events().empty()) << "initialising raises nothing";
    EXPECT_TRUE(mem.notificationsOn());
    EXPECT_FALSE(mem.bulkMode());
    EXPECT_TRUE(m.e(0).globalFlag2());
}

TEST(MemoryInitialise, EverySetupValueTakesItsDefaultThroughTheEditCheckWhereItsRowHasOne) {
    Memory m;
    CMixerMemory& mem = m.memory();
    CElement& d = m.e(kDefaults);
    struct Param {
        int element, defaultValue, moved;
    };
    // Each moved value differs from its default, otherwise a parameter that initialise skipped
    // would still pass.
    const Param params[] = {{0, 1, 0}, {1, 7, 1000}, {2, -5, 20}, {3, -1, 123456}, {4, 50, 80}, {5, 15, 11}};
    for (const Param& p : params)
        for (int c = 0; c < d.channelCount(); c++) {
            ASSERT_EQ(d.readRaw(c, p.element, 0), p.defaultValue) << "built: " << p.element << "/" << c;
            ASSERT_EQ(d.setValue(c, p.element, p.moved, 8191, 2), kErrNone) << p.element << "/" << c;
        }
    // The check of the checked row sees each store of its default and refuses it on channel 3,
    // which keeps the 0 of the cleared pool.
    std::vector<std::pair<int, int>> checked;
    // Installed after the values were moved, so the list holds only what initialise sends through
    // the check. A non-zero result refuses the store.
    rules().editCheck = [&](CElement**, TParamRef* r, int) -> std::int16_t {
        if (r->module != kDefaults)
            return 0;
        checked.push_back({r->channel, r->value});
        return r->channel == 3 ? kErrParamLocked : 0;
    };
    m.clearEvents();
    mem.initialise(false);
    // The refused parameter reads 0, neither the moved 80 nor the default 50: the pool is cleared
    // before the defaults are stored.
    for (const Param& p : params)
        for (int c = 0; c < d.channelCount(); c++)
            EXPECT_EQ(d.readRaw(c, p.element, 0), p.element == 4 && c == 3 ? 0 : p.defaultValue)
                << p.element << "/" << c;
    // One call for each channel, in channel order and with the default 50; an extra call for
    // another element would break the comparison.
    std::vector<std::pair<int, int>> expected;
    for (int c = 0; c < d.channelCount(); c++)
        expected.push_back({c, 50});
    EXPECT_EQ(checked, expected);
    EXPECT_TRUE(m.events().empty()) << "initialising raises nothing";
}

TEST(MemoryTablesLookup, RecordVersionsComeFromTheDescriptors) {
    Memory m;
    EXPECT_EQ(m.e(0).recordVersion(12), 0);
    EXPECT_EQ(m.e(0).recordVersion(13), 1);
    EXPECT_EQ(m.e(0).recordVersion(14), 2);
    EXPECT_EQ(m.e(0).recordVersion(40), 0);
}

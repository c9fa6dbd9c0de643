// The console data-type table: its totals and the three lookups.
#include "console/link/BulkTypeTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

TEST(BulkTypeTable, HoldsThirtyOneRowsAndTheTerminator) {
    int rows = 0, items = 0, synced = 0;
    std::set<char> letters;
    std::set<std::string> names;
    for (const TBulkTypeDesc& row : gBulkTypeTable) {
        // The terminator is a row of the array itself, so the loop must stop before it or the
        // totals would include it.
        if (row.blockCode == kBulkTableEndCode)
            break;
        ++rows;
        items += row.count;
        synced += (row.flags & kBulkFlagEntriesSynced) ? 1 : 0;
        letters.insert(row.letter);
        names.insert(row.consoleName);
        // Names are padded to exactly eight characters because the lookup by name compares eight
        // bytes.
        EXPECT_EQ(std::strlen(row.consoleName), 8u) << row.displayName;
    }
    EXPECT_EQ(rows, kBulkTypeCount);
    EXPECT_EQ(gBulkTypeTable.back().blockCode, kBulkTableEndCode);
    EXPECT_EQ(items, 438);
    EXPECT_EQ(synced, 23);
    // q and h are letters of their own beside Q and H.
    EXPECT_EQ(letters.size(), 20u);
    EXPECT_TRUE(letters.count('q') && letters.count('Q') && letters.count('h') && letters.count('H'));
    EXPECT_EQ(names.size(), 20u);
}

TEST(BulkTypeTable, ByTypeTakesTheFirstRowOfAnOwner) {
    const TBulkTypeDesc* comp = bulkTypeByType(8);
    // Several rows can share an owner, and the first one is variant 0; the lookup by entry is what
    // reaches the others.
    ASSERT_NE(comp, nullptr);
    EXPECT_STREQ(comp->displayName, "COMP Library");
    EXPECT_EQ(comp->variant, 0);
    EXPECT_EQ(bulkTypeByType(kPluginStoreOwner)->firstEntry, 0);
    EXPECT_STREQ(bulkTypeByType(-7)->consoleName, "EVNTLIST");
    EXPECT_EQ(bulkTypeByType(12), nullptr);
    // Compared as 16-bit: owner 0x10000 + 8 is owner 8.
    EXPECT_EQ(bulkTypeByType(0x10008), comp);
}

TEST(BulkTypeTable, ByEntryFindsTheVariantOfACurrentSettingsItem) {
    // Entry 1030 picks the row that starts at 1024. That row ends before 1032, and an entry
    // outside an owner's rows gives null, not the nearest row.
    const TBulkTypeDesc* row = bulkTypeByEntry(8, 1030);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->variant, 2);
    EXPECT_EQ(row->base, 1024);
    EXPECT_EQ(bulkTypeByEntry(8, 1032), nullptr);
    EXPECT_EQ(bulkTypeByEntry(6, 1555)->variant, 3);
    EXPECT_EQ(bulkTypeByEntry(6, 1556), nullptr);
    EXPECT_EQ(bulkTypeByEntry(0, 511), nullptr);
    EXPECT_EQ(bulkTypeByEntry(-3, 515)->letter, 'L');
}

TEST(BulkTypeTable, ByNameComparesEightBytesExactly) {
    EXPECT_EQ(bulkTypeByName("OUTEQ___")->letter, 'q');
    // No terminator needed: only eight bytes are compared.
    const char longer[] = "SCENE___TRAILING";
    // The cast selects the overload that takes a bare pointer and no length, so the caller must
    // have eight readable bytes behind it.
    EXPECT_EQ(bulkTypeByName(static_cast<const void*>(longer))->owner, 0);
    EXPECT_EQ(bulkTypeByName("scene___"), nullptr);
    EXPECT_EQ(bulkTypeByName(static_cast<const void*>(nullptr)), nullptr);
    // A view knows its length, so seven bytes are turned down although they match the start of
    // SCENE___.
    const std::uint8_t seven[] = {'S', 'C', 'E', 'N', 'E', '_', '_'};
    EXPECT_EQ(bulkTypeByName(ByteView(seven)), nullptr);
}

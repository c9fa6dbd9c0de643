// The template of the process-wide caches of kept pictures: which entries the give-back's step looks
// at and lets go of, and a hold that outlives its entry. The five caches themselves, through the
// widgets that show their pictures, are tested with the host (KeptPicturesTest.cpp there).
#include "platform/utilities/KeptPictures.h"

#include <gtest/gtest.h>

#include <QString>
#include <vector>

namespace {

using NS_Utilities::KeptHold;
using Kept = NS_Utilities::TKeptPictures<int, QString>;

constexpr qint64 kKilobyte = 1024;

// The give-back's step looks only at the entries whose last hold went, and at those nobody took a
// hold on; the entries windows hold, however many, cost it nothing.
TEST(KeptPictures, TheLetGoLooksOnlyAtTheEntriesNoHoldHolds) {
    Kept kept("test: many held", 4096);
    std::vector<KeptHold> shown;
    for (int key = 0; key < 500; ++key)
        shown.push_back(kept.insert(key, QString::number(key), kKilobyte));
    // Never held: its hold dropped at once.
    kept.insert(1000, QStringLiteral("never shown"), kKilobyte);
    // Held by two windows, both closed.
    KeptHold first, second;
    ASSERT_NE(kept.find(7, first), nullptr);
    ASSERT_NE(kept.find(7, second), nullptr);
    shown[7].reset();
    first.reset();
    second.reset();
    // Let go by its window, then taken by another before the give-back.
    shown[9].reset();
    ASSERT_NE(kept.find(9, shown[9]), nullptr);

    EXPECT_EQ(kept.letGoOfUnused(), 2);
    EXPECT_EQ(kept.examinedAtLastLetGo(), 2) << "only the unheld entries are looked at";
    EXPECT_EQ(kept.size(), 499);
    KeptHold none;
    EXPECT_EQ(kept.find(7, none), nullptr);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(kept.find(1000, none), nullptr);
    ASSERT_NE(kept.find(9, none), nullptr);
    EXPECT_EQ(*kept.find(9, none), QStringLiteral("9"));

    // Nothing went since: nothing to look at.
    EXPECT_EQ(kept.letGoOfUnused(), 0);
    EXPECT_EQ(kept.examinedAtLastLetGo(), 0);
    none.reset();
    shown[20].reset();
    EXPECT_EQ(kept.letGoOfUnused(), 1);
    EXPECT_EQ(kept.examinedAtLastLetGo(), 1);
    EXPECT_EQ(kept.size(), 498);
}

// The cache may drop an entry a window still holds (it is bounded) and keep another under the same
// key; the old entry's last hold going touches neither the new entry nor memory of the old one.
TEST(KeptPictures, AHoldOnAnEntryTheCacheDroppedLeavesTheNextOfItsKeyAlone) {
    const struct {
        const char* name;
        bool newHeld;
    } cases[] = {{"the new entry shown", true}, {"the new entry not shown", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Kept kept("test: bounded", 2);
        KeptHold old = kept.insert(1, QStringLiteral("old"), kKilobyte);
        kept.insert(2, QStringLiteral("two"), kKilobyte);
        KeptHold three = kept.insert(3, QStringLiteral("three"), kKilobyte);
        KeptHold probe;
        ASSERT_EQ(kept.find(1, probe), nullptr) << "the oldest dropped for the third";
        // Kept anew under the same key, pushing out the second.
        KeptHold renewed = kept.insert(1, QStringLiteral("new"), kKilobyte);
        ASSERT_NE(renewed, nullptr);
        if (!c.newHeld)
            renewed.reset();
        old.reset();

        EXPECT_EQ(kept.letGoOfUnused(), c.newHeld ? 0 : 1);
        EXPECT_EQ(kept.examinedAtLastLetGo(), c.newHeld ? 0 : 1);
        const QString* found = kept.find(1, probe);
        if (c.newHeld) {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(*found, QStringLiteral("new"));
        } else {
            EXPECT_EQ(found, nullptr);
        }
        ASSERT_NE(kept.find(3, probe), nullptr);
    }
    // A hold that outlives the cache's entries, and the cache itself.
    KeptHold outlives;
    {
        Kept kept("test: gone first", 4);
        outlives = kept.insert(1, QStringLiteral("one"), kKilobyte);
        kept.clear();
        EXPECT_EQ(kept.letGoOfUnused(), 0);
        outlives = kept.insert(1, QStringLiteral("one again"), kKilobyte);
    }
    outlives.reset();
}

// What does not fit the cache is not kept, and gives no hold.
TEST(KeptPictures, WhatIsLargerThanTheWholeCacheIsNotKept) {
    Kept kept("test: small", 2);
    EXPECT_EQ(kept.insert(1, QStringLiteral("large"), 3 * kKilobyte), nullptr);
    EXPECT_EQ(kept.size(), 0);
    EXPECT_NE(kept.insert(2, QStringLiteral("fits"), 2 * kKilobyte), nullptr);
    EXPECT_EQ(kept.size(), 1);
}

} // namespace

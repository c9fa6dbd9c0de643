// The module-name table: numbering, lookups through the shared dictionary, block addresses.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "console/link/ModuleNameTable.h"
#include "console/model/DescriptorTables.h"

namespace {

// Holds the dictionary for one test, as a memory API does for its life.
class ModuleNames : public ::testing::Test {
protected:
    // Taking and releasing the dictionary in pairs leaves the shared count where it was, which the
    // counting test relies on when it expects no dictionary at its start.
    void SetUp() override { acquireModuleNames(); }
    void TearDown() override { releaseModuleNames(); }
};

// A null element asks for the module alone. The reference is returned even when the lookup fails,
// so callers have to check found before using it.
TModuleElementRef lookup(const char* module, const char* element, bool* found) {
    TModuleElementRef ref{-1, 0, 0};
    *found = lookupModuleElement(&ref, module, element);
    return ref;
}

} // namespace

TEST(ModuleNameTableData, CountsAndListEnds) {
    unsigned records = 0, largest = 0;
    std::set<const TModuleElementRecord*> lists;
    const CElementDescParser descriptors;
    for (int m = 0; m < kModuleNameCount; m++) {
        const TModuleNameEntry& e = gModuleNameTable[m];
        ASSERT_NE(e.name, nullptr) << m;
        // Compares list addresses, not contents: insert reports false when an earlier module
        // already points to the same list.
        EXPECT_TRUE(lists.insert(e.elements).second) << "module " << m << " shares a list";
        unsigned n = 0;
        // A null name ends each list. The count found this way must match both the stored count
        // and the descriptor's parameter count, because parameter numbers index both tables.
        while (e.elements[n].name != nullptr)
            n++;
        EXPECT_EQ(n, e.elementCount) << m;
        EXPECT_EQ(n, descriptors.descriptor(unsigned(m)).paramCount()) << m;
        const TModuleElementRecord& end = e.elements[n];
        // The last module's list ends in a zeroed record and the others in 0xFFFF and 0xFF, so the
        // null name is the one end sign they share.
        if (m == kModuleNameCount - 1) {
            EXPECT_EQ(end.moduleInBlock, 0);
            EXPECT_EQ(end.block, 0u);
        } else {
            EXPECT_EQ(end.moduleInBlock, 0xFFFF) << m;
            EXPECT_EQ(end.element, 0xFFFF) << m;
            EXPECT_EQ(end.block, 0xFFu) << m;
        }
        records += n;
        largest = std::max(largest, n);
    }
    EXPECT_EQ(records, 2069u);
    EXPECT_EQ(largest, 76u);
    EXPECT_EQ(gModuleNameTable[307].elementCount, 76);
    EXPECT_STREQ(moduleName(0), "kNumModules");
    EXPECT_STREQ(moduleName(401), "kBackupDIOCascade");
    // The last module is 401, so 402 is the first number past the table. Both it and -1 give null
    // and are not used as an index.
    EXPECT_EQ(moduleName(402), nullptr);
    EXPECT_EQ(moduleName(-1), nullptr);
}

TEST(ModuleNameTableData, ElementsExpandedFromTheNotation) {
    // Spot checks in numbered series. In module 241 each hex digit has three entries, so table 9
    // entry 3 is parameter 9 * 3 + 2 = 29 and table F entry 3 is 15 * 3 + 2 = 47.
    const struct {
        int module, parameter;
        const char* name;
    } cases[] = {
        {1, 7, "kComment8"},
        {48, 9, "kEQ1F"},
        {48, 22, "kEQ4G"},
        {54, 3, "kMix1On"},
        {54, 74, "kMix24Level"},
        {55, 11, "kMix2324Pan"},
        {67, 23, "kEQ5Type"},
        {67, 42, "kEQ8G"},
        {115, 34, "kGEQGain31"},
        {193, 9, "kSlotSRC1516Bt"},
        {221, 18, "kMonitorMatrix7ATT1"},
        {221, 28, "kMonitorMatrix8ATT6"},
        {241, 29, "kCntrlChangeTable9_3"},
        {241, 47, "kCntrlChangeTableF_3"},
        {307, 75, "kSlotCardOutFormEnable"},
        {400, 25, "kVersionHX5_8_2"},
        {273, 12, "kLinkMode"},
        {287, 42, "kKeySelectPreview"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(elementName(c.module, c.parameter), c.name) << c.module << "/" << c.parameter;
    EXPECT_EQ(elementName(1, 8), nullptr);
}

TEST(ModuleNameTableData, ElementNumbersApartFromListOrder) {
    // Two names share element 7 of the cascade link module; the parameters behind them differ.
    EXPECT_EQ(gModuleNameTable[196].elementCount, 28);
    EXPECT_STREQ(elementName(196, 7), "kCascadeLinkLCDPage");
    EXPECT_STREQ(elementName(196, 8), "kCascadeLinkBrightness");
    // Parameters 7 and 8 both map to element 7, so from there on the element is one less than the
    // parameter: 12 becomes 11.
    EXPECT_EQ(parameterToElement(196, 8), 7);
    EXPECT_EQ(parameterToElement(196, 12), 11); // kCascadeLinkDCA1
    // The way back from the shared element gives the first of its two parameters, so converting
    // parameter 8 to an element and back yields 7.
    EXPECT_EQ(elementToParameter(196, 7), 7);
    EXPECT_EQ(elementToParameter(196, 26), 27); // kCascadeLinkMute8
    // The communication indicators skip elements 1-3; the display names skip element 1.
    EXPECT_EQ(parameterToElement(315, 1), 4);
    EXPECT_EQ(elementToParameter(315, 9), 6);
    // A skipped element number has no parameter and gives -1, not the nearest one. In this module
    // parameter 1 is element 4, so element 9 is parameter 6.
    EXPECT_EQ(elementToParameter(315, 2), -1);
    EXPECT_EQ(parameterToElement(360, 1), 2);
    EXPECT_EQ(elementToParameter(360, 28), 27);
    EXPECT_EQ(elementToParameter(360, 1), -1);
    // Everywhere else element and parameter are the same number.
    for (int m = 0; m < kModuleNameCount; m++) {
        if (m == 196 || m == 315 || m == 360)
            continue;
        for (int p = 0; p < gModuleNameTable[m].elementCount; p++)
            ASSERT_EQ(parameterToElement(m, p), p) << m;
    }
}

TEST_F(ModuleNames, LookupsByName) {
    const struct {
        const char* module;
        const char* element;
        // global is the position in the whole table. element_no is the element number, not the
        // position in the list, and is 0 when no element was asked for, the same as for a module's
        // first element.
        int global, element_no, block;
    } cases[] = {
        {"kSceneComment", nullptr, 1, 0, 1},
        {"kSetupVSCOn", nullptr, 271, 0, 5},
        {"kInputEQ", "kEQ1F", 48, 9, 1},
        {"kInputEQ", nullptr, 48, 0, 1},
        {"kPatchInInput", "kPatchIn", 125, 0, 2},
        {"kNameStereoOutModule", nullptr, 142, 0, 3},
        {"kHX716", "kHX716Phantom8", 145, 36, 4},
        {"kBackupCommIndicator", "kIndicatorUSB", 315, 4, 6},
        {"kSetupDIOCascadeLink", "kCascadeLinkLCDPage", 196, 7, 5},
        {"kSetupDIOCascadeLink", "kCascadeLinkBrightness", 196, 7, 5},
        {"kSetupDIOCascadeLink", "kCascadeLinkEncoderMode", 196, 8, 5},
        {"kQRXDisplayName", "kQRXSceneLastName2", 360, 2, 6},
        {"kBackupDIOCascade", nullptr, 401, 0, 6},
        {"kVersionString", "kVersionHX5_1_1", 400, 10, 6},
    };
    for (const auto& c : cases) {
        bool found = false;
        const TModuleElementRef r = lookup(c.module, c.element, &found);
        SCOPED_TRACE(std::string(c.module) + "/" + (c.element ? c.element : "-"));
        ASSERT_TRUE(found);
        EXPECT_EQ(globalModuleNumber(r), c.global);
        EXPECT_EQ(r.element, c.element_no);
        EXPECT_EQ(r.block, c.block);
        EXPECT_EQ(findModule(c.module), c.global);
    }
    bool found = false;
    lookup("kInputEQ", "kEQ1F", &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(lookup("kInputEQ", "kEQ1F", &found).moduleInBlock, 48);
    // Block 5 starts at module 146, so module 271 is number 125 within it. In block 1 the two
    // numbers agree, as the line above shows with 48.
    EXPECT_EQ(lookup("kSetupVSCOn", nullptr, &found).moduleInBlock, 125);
}

TEST_F(ModuleNames, EveryNameFindsItsModuleAndElement) {
    for (int m = 0; m < kModuleNameCount; m++) {
        const TModuleNameEntry& e = gModuleNameTable[m];
        std::set<std::string> seen;
        for (int p = 0; p < e.elementCount; p++) {
            const TModuleElementRecord& rec = e.elements[p];
            bool found = false;
            const TModuleElementRef r = lookup(e.name, rec.name, &found);
            ASSERT_TRUE(found) << e.name << "/" << rec.name;
            EXPECT_EQ(globalModuleNumber(r), m);
            // A repeated name still has to be found in the right module, but its element number is
            // compared only at its first occurrence, because the lookup cannot reach the later
            // ones.
            if (seen.insert(rec.name).second) { // names are unique inside a module; the first one wins
                EXPECT_EQ(r.element, rec.element) << e.name << "/" << rec.name;
            }
        }
    }
}

TEST_F(ModuleNames, RefusedLookups) {
    // Starts as true, so the checks below depend on the failed lookup actually writing false.
    bool found = true;
    const struct {
        const char* module;
        const char* element;
    } cases[] = {
        {"kinputeq", "kEQ1F"},  // case matters
        {"kInputEQ", "kFader"}, // an element of another module
        {"kInputEQ", "keq1f"},  {"kInputEQ ", nullptr}, {"", nullptr}, {"kNoSuchModule", nullptr},
    };
    for (const auto& c : cases) {
        lookup(c.module, c.element, &found);
        EXPECT_FALSE(found) << c.module << "/" << (c.element ? c.element : "-");
    }
    TModuleElementRef r{};
    EXPECT_FALSE(lookupModuleElement(&r, nullptr, nullptr));
    // One extra character is enough for a miss: names are compared in full, with no prefix match
    // and, as the row with a trailing blank shows, no trimming.
    EXPECT_EQ(findModule("kInputEQx"), -1);
    EXPECT_EQ(findModule(std::string(200, 'k')), -1);
}

TEST(ModuleNameDictionary, IsSharedAndCounted) {
    TModuleElementRef r{};
    EXPECT_FALSE(lookupModuleElement(&r, "kInputEQ", nullptr)); // nothing held: no dictionary
    EXPECT_EQ(acquireModuleNames(), 1);
    EXPECT_EQ(acquireModuleNames(), 2);
    EXPECT_TRUE(lookupModuleElement(&r, "kInputEQ", nullptr));
    EXPECT_EQ(releaseModuleNames(), 1);
    EXPECT_TRUE(lookupModuleElement(&r, "kInputEQ", nullptr)); // still held once
    EXPECT_EQ(releaseModuleNames(), 0);
    EXPECT_FALSE(lookupModuleElement(&r, "kInputEQ", nullptr));
    EXPECT_EQ(releaseModuleNames(), 0); // an unbalanced release changes nothing
    // Returning 1 shows that the count stopped at zero. Had the unbalanced release taken it to -1,
    // this call would return 0 and the dictionary's life would be off by one.
    EXPECT_EQ(acquireModuleNames(), 1);
    EXPECT_EQ(releaseModuleNames(), 0);
}

TEST(ModuleNameBlocks, AddressesAtEveryBlockEdge) {
    const struct {
        // The rows pair the first and last modules of blocks. Blocks 2 to 6 start at 125, 133,
        // 143, 146 and 279, and the in-block number is the distance from that start: 278 - 146 =
        // 132.
        int global, block, inBlock;
    } cases[] = {
        {0, 1, 0},   {124, 1, 124}, {125, 2, 0}, {132, 2, 7},   {133, 3, 0}, {142, 3, 9},
        {143, 4, 0}, {145, 4, 2},   {146, 5, 0}, {278, 5, 132}, {279, 6, 0}, {399, 6, 120},
    };
    for (const auto& c : cases) {
        TBlockAddress a{};
        ASSERT_TRUE(blockAddress(c.global, 17, &a)) << c.global;
        EXPECT_EQ(a.block, c.block) << c.global;
        EXPECT_EQ(a.moduleInBlock, c.inBlock) << c.global;
        // The parameter is passed through as given; 17 is not checked against the module's own
        // number of elements.
        EXPECT_EQ(a.parameter, 17);
        // The name table's own record says the same.
        EXPECT_EQ(gModuleNameTable[c.global].elements[0].block, unsigned(c.block));
        EXPECT_EQ(gModuleNameTable[c.global].elements[0].moduleInBlock, c.inBlock);
    }
    for (int outside : {400, 401, 402, -1}) {
        // Filled with sevens so that a partly written address would show up after a refusal.
        TBlockAddress a{7, 7, 7};
        EXPECT_FALSE(blockAddress(outside, 0, &a)) << outside;
        EXPECT_EQ(a.moduleInBlock, 7); // untouched
    }
    // Modules 400 and 401 still carry block 6 in the name table.
    EXPECT_EQ(gModuleNameTable[400].elements[0].block, 6u);
    // The table continues block 6 past the range blockAddress accepts: 401 - 279 = 122. A module
    // can therefore have a name and a block there and still get no address.
    EXPECT_EQ(gModuleNameTable[401].elements[0].moduleInBlock, 122);
}

// Every parameter the rules name carries the rule's id in the memory map, and no other parameter
// does: one table of the parameters of each edit check, dynamic range, dynamic default and read
// override, compared with the map's parameter-type rows.
#include "RulesTestSupport.h"

#include "console/model/DescriptorTables.h"

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace rules_test;

namespace {

// The values have two uses beyond naming: they are part of the lookup key in the test and they
// index kKindNames, so the order here must match that array.
enum Kind { EditCheck, Range, Default, Override };

// One entry stands for every combination of its modules and elements. For example, {Range, 5, {45,
// 65, 84, 98}, {6, 8}} gives id 5 to 4 x 2 = 8 parameters. Ids are numbered separately for each
// kind, so range 5 and edit check 5 are unrelated.
struct Named {
    Kind kind;
    int id;
    std::vector<int> modules;
    std::vector<int> elements; // empty: every parameter of the modules
};

// Both ends are included: span(3, 72, 3) yields 3, 6, ... 72, which is 24 values. When last is
// below first the result is empty, so span(0, -1) for a module without parameters names nothing.
// The step must be positive, or the loop would not end as intended.
std::vector<int> span(int first, int last, int step = 1) {
    std::vector<int> v;
    for (int i = first; i <= last; i += step)
        v.push_back(i);
    return v;
}

// Takes a by value, so the caller's list is left alone. It makes element sets with a gap:
// join(span(0, 4), span(13, 36)) skips 5 to 12, which the next entry gives to edit check 2.
std::vector<int> join(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Used for modules 67 and 100 only; module 86 gets just the first four of these gains.
const std::vector<int> kOutputEqGains = {10, 14, 18, 22, 30, 34, 38, 42};

// Builds the expected assignment by hand, independently of the map it is compared with. Order
// matters where entries overlap: the test keeps the first id it sees for a parameter, so a
// specific entry must come before a broad one for the same module and kind.
std::vector<Named> table() {
    // An id may take several entries when its modules need different element lists, as edit check
    // 41 does: elements 0 and 1 of module 112, element 4 of module 206, and element 0 of ten
    // others.
    std::vector<Named> t = {
        // Edit checks.
        {EditCheck, 1, {145}, join(span(0, 4), span(13, 36))},
        {EditCheck, 2, {145}, span(5, 12)},
        {EditCheck, 3, {143}, {0}},
        {EditCheck, 4, {333, 334, 335, 336, 337}, {0}},
        {EditCheck, 5, {338}, {0, 1}},
        {EditCheck, 6, {61, 80, 94}, {0}},
        {EditCheck, 7, {211}, {0}},
        {EditCheck, 8, {213}, {0}},
        {EditCheck, 9, {214}, {0}},
        {EditCheck, 10, {207}, {0}},
        {EditCheck, 11, {212}, {0}},
        {EditCheck, 12, {209}, {0}},
        {EditCheck, 13, {208}, {0}},
        {EditCheck, 14, {210}, {0}},
        {EditCheck, 15, {157, 158}, span(0, 7)},
        {EditCheck, 16, {109}, {0}},
        {EditCheck, 17, {354}, {1}},
        {EditCheck, 18, {354}, {9}},
        {EditCheck, 19, {354}, {8}},
        {EditCheck, 20, {354}, {7}},
        {EditCheck, 21, {358}, {0}},
        {EditCheck, 22, {194, 195}, {}},
        {EditCheck, 24, {368}, {0, 1}},
        {EditCheck, 25, {118}, {}},
        {EditCheck, 26, {369}, {0, 1}},
        {EditCheck, 27, {31, 34, 35, 42, 44, 45, 49}, {}},
        {EditCheck, 28, {115}, {}},
        {EditCheck, 29, {370}, {0}},
        {EditCheck, 30, {162}, {0, 1}},
        {EditCheck, 31, {48}, {10, 14, 18, 22}},
        {EditCheck, 32, {114}, {0}},
        {EditCheck, 33, {37}, {0}},
        {EditCheck, 34, {131}, {}},
        {EditCheck, 35, {129}, {}},
        {EditCheck, 36, {130}, {}},
        {EditCheck, 37, {127}, {}},
        {EditCheck, 38, {132}, {0}},
        {EditCheck, 39, {125}, {}},
        {EditCheck, 40, {128}, {}},
        {EditCheck, 41, {112}, {0, 1}},
        {EditCheck, 41, {206}, {4}},
        {EditCheck, 41, {215, 216, 217, 218, 219, 220, 339, 340, 341, 342}, {0}},
        {EditCheck, 42, {41, 43}, {0}},
        {EditCheck, 43, {30}, {0}},
        {EditCheck, 44, {38}, {1}},
        {EditCheck, 45, {65, 84, 98}, {}},
        {EditCheck, 46, {68, 87, 101}, {}},
        {EditCheck, 49, {62, 81, 95}, {0}},
        {EditCheck, 50, {59, 78, 92}, {0, 1}},
        {EditCheck, 51, {56, 57}, {}},
        {EditCheck, 51, {73}, {1, 2}},
        {EditCheck, 51, {74, 88, 107}, {0}},
        {EditCheck, 52, {69, 70, 71, 72, 102, 103, 104, 105}, {}},
        {EditCheck, 53, {54}, span(3, 72, 3)},
        {EditCheck, 54, {20}, {0}},
        {EditCheck, 55, {82}, {0}},
        {EditCheck, 56, {63}, {0}},
        {EditCheck, 57, {55}, {}},
        {EditCheck, 58, {54}, join(span(4, 73, 3), span(5, 74, 3))},
        {EditCheck, 59, {73}, {0}},
        {EditCheck, 60, {29}, {0}},
        {EditCheck, 61, {23, 24, 148, 149, 196, 198, 199, 200, 246}, {}},
        {EditCheck, 61, {197}, span(0, 7)},
        {EditCheck, 61, {354}, {11, 12}},
        {EditCheck, 62, {40}, {1}},
        {EditCheck, 63, {117}, {0}},
        {EditCheck, 64, {60, 79, 93}, {0}},
        {EditCheck, 65, {64, 83, 97}, {0}},
        {EditCheck, 66, {139}, {}},
        {EditCheck, 67, {75, 89, 108}, {0}},
        {EditCheck, 68, {66, 85, 99}, {0}},
        {EditCheck, 69, {137}, {}},
        {EditCheck, 70, {58, 77, 91}, {}},
        {EditCheck, 71, {138}, {}},
        {EditCheck, 72, {133}, {}},
        {EditCheck, 73, {135}, {}},
        {EditCheck, 74, {28}, {0, 1}},
        {EditCheck, 74, {76, 90}, {0}},
        {EditCheck, 75, {134, 140, 141, 142}, {0}},
        {EditCheck, 76, {136}, {}},
        {EditCheck, 77, {116}, {}},
        {EditCheck, 78, {328}, {4}},
        {EditCheck, 79, {151, 153}, {0}},
        {EditCheck, 80, {126}, {}},
        {EditCheck, 81, {332}, {0}},
        {EditCheck, 82, {287}, {42}},
        {EditCheck, 83, {250}, {0}},
        {EditCheck, 84, {6, 251}, {1}},
        {EditCheck, 85, {167}, {0}},
        {EditCheck, 86, {202, 203, 204, 205}, {0}},
        {EditCheck, 87, {96}, {0}},
        {EditCheck, 88, {106}, {0}},
        {EditCheck, 89, {247}, {}},
        {EditCheck, 90, {242}, {4}},
        {EditCheck, 91, {242}, {6, 7}},
        {EditCheck, 92, {260, 261, 262, 263, 264}, {1}},
        {EditCheck, 93, {271}, {0}},
        {EditCheck, 94, {272}, {0}},
        {EditCheck, 95, {192}, {}},
        {EditCheck, 95, {193}, span(0, 9)},
        // Dynamic ranges.
        {Range, 1, {348}, {0}},
        {Range, 2, {197}, {4}},
        {Range, 3, {197}, {3}},
        {Range, 4, {302}, {9}},
        {Range, 5, {45, 65, 84, 98}, {6, 8}},
        {Range, 6, {354}, {4, 5}},
        {Range, 7, {354}, {1}},
        {Range, 8, {393}, {0}},
        {Range, 9, {395}, {4, 5}},
        {Range, 10, {354}, {9}},
        {Range, 11, {355, 356}, {0, 1}},
        {Range, 12, {354}, {8}},
        {Range, 13, {358}, {0}},
        {Range, 14, {357}, {1}},
        {Range, 15, {2}, {0}},
        {Range, 16, {302}, {12}},
        {Range, 17, {118}, span(11, 42)},
        {Range, 18, {367}, {0}},
        {Range, 19, {164}, {1, 2}},
        {Range, 20, {193}, {0}},
        {Range, 21, {193}, {1}},
        {Range, 22, {115}, span(4, 34)},
        {Range, 23, {160}, {2}},
        {Range, 24, {42}, {12}},
        {Range, 25, {294}, {0}},
        {Range, 26, {302}, {0, 1}},
        {Range, 27, {292}, {0}},
        {Range, 28, {176}, {0, 1, 3}},
        {Range, 29, {147}, {0}},
        {Range, 30, {146}, {0}},
        {Range, 31, {302}, {7}},
        {Range, 32, {302}, {6}},
        {Range, 33, {302}, {8}},
        {Range, 34, {302}, {5}},
        {Range, 35, {242}, {6, 7}},
        {Range, 36, {242}, {4}},
        {Range, 37, {166}, {1, 2}},
        // Dynamic defaults.
        {Default, 1, {45, 65, 84, 98}, span(4, 9)},
        {Default, 2, {118}, span(11, 42)},
        {Default, 3, {42}, span(8, 12)},
        {Default, 4, {40}, {0}},
        {Default, 5, {20}, {0}},
        // Read overrides.
        {Override, 1, {339, 340, 341, 342}, {0}},
        {Override, 2, {337}, {0}},
        {Override, 3, {333}, {0}},
        {Override, 4, {338}, {0, 1}},
        {Override, 5, {302}, span(5, 12)},
        {Override, 6, {302}, span(0, 3)},
        {Override, 7, {335}, {0}},
        {Override, 8, {334}, {0}},
        {Override, 9, {336}, {0}},
        {Override, 10, {287}, {40, 48}},
        {Override, 11, {55}, {}},
        {Override, 12, {244}, {0}},
        {Override, 12, {245}, {0, 1}},
        {Override, 13, {242}, {4}},
        {Override, 14, {302}, {4}},
    };
    // Output EQs: the gains have their own check (48), every other parameter 47.
    for (int m : {67, 86, 100}) {
        // The gains must be pushed before the catch-all entry. In the opposite order check 47
        // would claim every parameter first, and the entries for 48 would be ignored without any
        // message.
        t.push_back({EditCheck, 48, {m}, m == 86 ? std::vector<int>{10, 14, 18, 22} : kOutputEqGains});
        t.push_back({EditCheck, 47, {m}, {}}); // the rest, filled in below
    }
    return t;
}

// Picks the column of the map row that belongs to the kind. Override is served by the default
// branch, so a new Kind without a case of its own would be compared with readOverride.
int idOf(const TParamTypeDesc& row, Kind kind) {
    switch (kind) {
    case EditCheck:
        return row.editCheck;
    case Range:
        return row.dynamicRange;
    case Default:
        return row.dynamicDefault;
    default:
        return row.readOverride;
    }
}

// Indexed directly by Kind, so the strings must stay in the enum's order; otherwise failures would
// name the wrong kind of rule.
const char* kKindNames[] = {"edit check", "dynamic range", "dynamic default", "read override"};

} // namespace

// Works in two passes. The first expands the table into one expected id per parameter and kind;
// the second walks every parameter of every module in the memory and compares. Walking the memory
// rather than the table is what also catches an id on a parameter that no entry names.
TEST(RuleMap, EveryNamedParameterCarriesItsRuleAndNoOtherDoes) {
    Console c;
    // (kind, module, element) -> id the rules give it.
    std::map<std::tuple<int, int, int>, int> expected;
    for (const Named& n : table()) {
        for (int m : n.modules) {
            // The count comes from the memory itself, so an empty element list always covers the
            // module's real size. With 5 parameters it expands to elements 0 to 4.
            const int params = c.e(m).paramCount();
            const std::vector<int> elements = n.elements.empty() ? span(0, params - 1) : n.elements;
            for (int e : elements) {
                // A listed element past the module's end must fail here. The second pass stops at
                // paramCount(), so it would never look such an entry up and a typing error in the
                // table would go unnoticed. ASSERT ends the test at once, and the message gives
                // the module number.
                ASSERT_LT(e, params) << m;
                // A later "every parameter" entry fills only what an earlier entry left open.
                expected.emplace(std::make_tuple(int(n.kind), m, e), n.id);
            }
        }
    }
    int mismatches = 0;
    for (int m = 0; m < int(c.memory->elementCount()); m++) {
        CElement& module = c.e(m);
        for (int e = 0; e < module.paramCount(); e++) {
            // One row holds all four ids of a parameter, so it is fetched once and then examined
            // for each kind.
            const TParamTypeDesc& row = *module.paramTypeRow(e);
            for (Kind kind : {EditCheck, Range, Default, Override}) {
                const int have = idOf(row, kind);
                const auto it = expected.find(std::make_tuple(int(kind), m, e));
                // No entry means the expected id is 0, that is, no rule of this kind. A nonzero id
                // in the map then counts as a mismatch, apart from the exemption below. That
                // exemption needs want to be 0, so a parameter named for another check but
                // carrying 23 is still reported.
                const int want = it == expected.end() ? 0 : it->second;
                // Check 23 allows everything; the map's totals give it to parameters the rules
                // leave unchecked.
                if (kind == EditCheck && have == 23 && want == 0)
                    continue;
                // ADD_FAILURE does not stop the test, so a single run lists every differing
                // parameter with both ids. If the map carries 47 where the table names 48, for
                // example, the message shows 47 first and 48 as the wanted id.
                if (have != want) {
                    ++mismatches;
                    ADD_FAILURE() << kKindNames[kind] << ": module " << m << " element " << e << " carries "
                                  << have << ", the rules name " << want;
                }
            }
        }
    }
    // Each mismatch has already failed the test by now; this adds the total at the end of the
    // listing.
    EXPECT_EQ(mismatches, 0);
}

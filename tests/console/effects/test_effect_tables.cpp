// The effect-type model: every count, row and anchor the console states, and
// the rules the derived tables follow.
#include "console/rules/CEffectDisp.h"
#include "console/rules/EffectTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace NSEffect;

// The length of 16 is passed explicitly, so the result is the whole fixed-width name with its
// trailing spaces and does not depend on a terminator in the table.
std::string typeName(int t) {
    return std::string(gEffectTypeTable[std::size_t(t)].name, 16);
}

// Reads up to the terminator, unlike typeName, so a kind name has to be zero-terminated; the kinds
// test checks this through strlen.
std::string kindName(int k) {
    return std::string(gEffectParamKindTable[std::size_t(k)].name);
}

// Widens the first n bytes to int, so that they compare with plain integer lists and a failure
// prints numbers instead of characters.
std::vector<int> row(const std::array<std::uint8_t, 32>& r, int n) {
    return std::vector<int>(r.begin(), r.begin() + n);
}

// Returns all the slots of one map row, unused ones included: an empty slot comes out as 65535,
// not -1, and expected lists must use the same value.
std::vector<int> mapRow(int r) {
    std::vector<int> out;
    for (std::uint16_t k : gEffectParamMap[std::size_t(r)])
        out.push_back(k);
    return out;
}

} // namespace

TEST(EffectTypeTable, HasTheNamesPaddedToSixteen) {
    EXPECT_EQ(gEffectTypeTable.size(), 71u);
    EXPECT_EQ(typeName(0), "REVERB HALL     ");
    EXPECT_EQ(typeName(7), "MONO DELAY      ");
    EXPECT_EQ(typeName(56), "EQUALIZERK9T    ");
    EXPECT_EQ(typeName(62), "DE-ESSER        ");
    // Types 63 to 67 have rows in the table but blank names: sixteen spaces, not an empty string.
    for (int t = 63; t <= 67; ++t)
        EXPECT_EQ(typeName(t), std::string(16, ' ')) << t;
    EXPECT_EQ(typeName(68), "31BAND GEQ      ");
    EXPECT_EQ(typeName(70), "8BAND PEQ       ");
    for (int t = 0; t < 71; ++t)
        EXPECT_EQ(gEffectTypeTable[std::size_t(t)].reserved, 0) << t;
}

TEST(EffectTypeTable, StatedRowsHoldTheirFields) {
    // One expected table row. A mapRow of 255 means the type has no parameter map row, and a
    // tempoRow of 255 means it has no tempo relations.
    struct Row {
        int type, mapRow, count, tempoRow, inputs, outputs, countByte;
    };
    // Types may share a map row: 58, 59 and 60 use row 54, while 69 and 70 use row 63. The low
    // four bits of inputs and outputs agree with the text formatEffectInOut gives: 17 and 2 read
    // as 1IN/2OUT for type 0, and 24 and 24 as 8IN/8OUT for type 44.
    const Row rows[] = {
        {0, 0, 14, 255, 17, 2, 1},    {7, 3, 8, 0, 17, 2, 1},       {8, 4, 10, 1, 2, 2, 1},
        {41, 37, 15, 255, 17, 2, 1},  {43, 39, 23, 255, 17, 6, 4},  {44, 40, 10, 255, 24, 24, 4},
        {52, 48, 14, 255, 18, 18, 1}, {56, 52, 27, 255, 2, 2, 1},   {58, 54, 10, 255, 2, 2, 1},
        {59, 54, 10, 255, 2, 2, 1},   {60, 54, 10, 255, 2, 2, 1},   {63, 255, 0, 255, 0, 0, 0},
        {67, 255, 0, 255, 0, 0, 0},   {68, 62, 31, 255, 17, 17, 1}, {69, 63, 31, 255, 18, 18, 1},
        {70, 63, 31, 255, 18, 18, 1},
    };
    for (const Row& r : rows) {
        const TEffectTypeRow& t = gEffectTypeTable[std::size_t(r.type)];
        EXPECT_EQ(t.mapRow, r.mapRow) << r.type;
        EXPECT_EQ(t.paramCount, r.count) << r.type;
        EXPECT_EQ(t.tempoRow, r.tempoRow) << r.type;
        EXPECT_EQ(t.inputs, r.inputs) << r.type;
        EXPECT_EQ(t.outputs, r.outputs) << r.type;
        EXPECT_EQ(t.countByte, r.countByte) << r.type;
    }
    for (int t = 1; t <= 3; ++t)
        EXPECT_EQ(gEffectTypeTable[std::size_t(t)].mapRow, 0);
    for (int t : {50, 51})
        EXPECT_EQ(gEffectTypeTable[std::size_t(t)].countByte, 4);
}

TEST(EffectTypeTable, TempoRowsFollowTheTypeOrder) {
    // Pairs of type and tempo row. Row numbers rise with the type and skip types without tempo,
    // and neighbouring types can share one, as 28 and 29 share row 15. The last row is 24, which
    // fits the 25 rows of gEffectTempoMap.
    const std::vector<std::pair<int, int>> tempo = {
        {7, 0},   {8, 1},   {9, 2},   {10, 3},  {11, 4},  {12, 5},  {13, 6},  {14, 7},  {15, 8},  {16, 9},
        {17, 10}, {18, 11}, {19, 12}, {21, 13}, {22, 14}, {28, 15}, {29, 15}, {30, 16}, {31, 16}, {32, 17},
        {33, 17}, {34, 18}, {35, 19}, {36, 19}, {37, 20}, {38, 20}, {39, 21}, {46, 22}, {47, 23}, {48, 24}};
    std::set<int> withTempo;
    for (const auto& [type, r] : tempo) {
        EXPECT_EQ(gEffectTypeTable[std::size_t(type)].tempoRow, r) << type;
        withTempo.insert(type);
    }
    // Checks the complement of the list above, so a type that gains a tempo row must also be added
    // to the list or this loop fails.
    for (int t = 0; t < 71; ++t)
        if (!withTempo.count(t)) {
            EXPECT_EQ(gEffectTypeTable[std::size_t(t)].tempoRow, 255) << t;
        }
}

TEST(EffectParamMap, HoldsTheStatedRowsAndCounts) {
    EXPECT_EQ(gEffectParamMap.size(), 65u);
    // Marks a slot without a kind. It can stand in the middle of a row: row 3, used by type 7, has
    // a gap at slot 1, yet that slot still counts towards the type's 8 parameters.
    const int P = 0xFFFF;
    // Fills a short list up to the 32 slots of a map row with the empty marker, so each comparison
    // also proves that nothing follows the stated kinds.
    auto padded = [](std::vector<int> v) {
        v.resize(32, 0xFFFF);
        return v;
    };
    EXPECT_EQ(mapRow(0), padded({1, 0, 2, 3, 4, 5, 8, 9, 6, 7, 10, 11, 12, 13}));
    EXPECT_EQ(mapRow(3), padded({24, P, 19, 2, 8, 9, 39, 37}));
    EXPECT_EQ(mapRow(25), padded({1, 0, 2, 4, 5, 8, 9, 115, 48, 67, 68, 59, 54, 39, 38}));
    EXPECT_EQ(mapRow(37), padded({134, 135, 136, 137, 138, 139, 142, 140, 142, 141, 142, 143, 74, 77, 144}));
    EXPECT_EQ(mapRow(38), mapRow(40));
    EXPECT_EQ(mapRow(56), padded({299, 300, 301, 302}));
    // These rows are empty although types 68 to 70 point at rows 62 and 63 with a count of 31. A
    // parameter count above zero therefore does not promise that the slots have kinds.
    for (int r : {57, 58, 59, 60, 61, 62, 63, 64})
        EXPECT_EQ(mapRow(r), padded({})) << r;
    // Every kind used is in the kind table.
    for (int r = 0; r < 65; ++r)
        for (std::uint16_t k : gEffectParamMap[std::size_t(r)])
            EXPECT_TRUE(k == 0xFFFF || k < 303) << r;
}

TEST(EffectParamKinds, HaveTheStatedNamesAndRows) {
    EXPECT_EQ(gEffectParamKindTable.size(), 303u);
    EXPECT_EQ(kindName(0), "REV TIME");
    EXPECT_EQ(kindName(142), "[SAMPLE]");
    EXPECT_EQ(kindName(245), "LO  TYPE");
    EXPECT_EQ(kindName(246), "LO   F  ");
    EXPECT_EQ(kindName(268), "HI   SW ");
    EXPECT_EQ(kindName(302), "FREQ. 2 ");
    for (int k = 0; k < 303; ++k) {
        const TEffectParamKind& row = gEffectParamKindTable[std::size_t(k)];
        EXPECT_EQ(std::strlen(row.name), 8u) << k;
        EXPECT_EQ(std::strlen(row.unit), 2u) << k;
        // The upper four bits of the format are the field width and the lower four the format
        // code, so 0x6b is width 6 with code 11.
        EXPECT_EQ(row.format >> 4, 6) << "field width of kind " << k;
    }
    // Expected fields of one kind. A null unit or a table of -1 means that field is not compared
    // for this kind; a table of 255 is a real expected value.
    struct Kind {
        int kind;
        const char* unit;
        int maximum, offset, format, decimals, table;
    };
    const Kind kinds[] = {
        {0, "s ", 83, 0, 0x68, 1, 0},        {1, "ms", 5000, 0, 0x60, 1, 255},
        {16, nullptr, 199, 1, 0x60, 1, -1},  {19, "% ", 198, -99, 0x61, 0, -1},
        {24, "ms", 27300, 0, 0x60, 1, -1},   {37, nullptr, 14, 0, 0x6c, 0, 64},
        {38, nullptr, 12, 2, 0x6c, 0, 66},   {39, nullptr, 1, 0, 0x6a, 0, 7},
        {48, "Hz", 799, 1, 0x6b, 2, 8},      {139, "ms", 262000, 0, 0x6b, 1, 28},
        {141, "ms", 262000, 0, 0x6b, 1, 28}, {206, "s ", 69, 0, 0x6e, 2, 45},
    };
    for (const Kind& k : kinds) {
        const TEffectParamKind& row = gEffectParamKindTable[std::size_t(k.kind)];
        // The null case has to be skipped, because EXPECT_STREQ treats a null pointer as different
        // from every string, even an empty one.
        if (k.unit) {
            EXPECT_STREQ(row.unit, k.unit) << k.kind;
        }
        EXPECT_EQ(row.rawMaximum, k.maximum) << k.kind;
        EXPECT_EQ(row.offset, k.offset) << k.kind;
        EXPECT_EQ(row.format, k.format) << k.kind;
        EXPECT_EQ(row.decimals, k.decimals) << k.kind;
        if (k.table >= 0) {
            EXPECT_EQ(row.textTable, k.table) << k.kind;
        }
    }
    EXPECT_STREQ(gEffectParamKindTable[0].maximumText, "99.0");
    EXPECT_STREQ(gEffectParamKindTable[0].minimumText, "0.3");
    EXPECT_STREQ(gEffectParamKindTable[1].maximumText, "500m");
    EXPECT_STREQ(gEffectParamKindTable[1].minimumText, "0.0m");
    // The kind word: offset, code, lookup flag, width and decimals.
    EXPECT_EQ(effectKindWord(19), 0x00610000u | 0xFF9Du);
    // From the top byte down: 2 decimals, format 0x6b, then the 16-bit offset 1. Kind 19 above
    // shows a negative offset: -99 is stored as 0xFF9D and must not spill into the format byte.
    EXPECT_EQ(effectKindWord(48), 0x026B0001u);
}

TEST(EffectDisplayMap, HoldsTheStatedLayoutsAndItsInverse) {
    // Marks a display position without a control. The display map goes from position to slot, and
    // the slot position map goes back from slot to position.
    const int N = 255;
    EXPECT_EQ(row(gEffectDisplayMap[0], 16),
              (std::vector<int>{1, 0, 2, 3, 4, 5, 8, 9, 6, 7, 10, 11, 12, 13, N, N}));
    EXPECT_EQ(row(gEffectDisplayMap[7], 13), (std::vector<int>{0, 2, 3, N, N, N, N, N, 4, 5, 6, 7, N}));
    EXPECT_EQ(row(gEffectDisplayMap[8], 22),
              (std::vector<int>{0, 1, N, N, N, N, N, N, 2, 3, 4, N, N, N, N, N, 8, 9, 7, 5, 6, N}));
    // The 32 positions are written here as four lines of eight. Slots 0 to 23 run down the columns
    // in fours, and 24 and 25 fill the last two places of the first line.
    EXPECT_EQ(row(gEffectDisplayMap[56], 32),
              (std::vector<int>{0, 4, 8,  12, 16, 20, 24, 25, 1, 5, 9,  13, 17, 21, N, N,
                                2, 6, 10, 14, 18, 22, N,  N,  3, 7, 11, 15, 19, 23, N, N}));
    for (int t = 63; t <= 70; ++t)
        EXPECT_EQ(row(gEffectDisplayMap[std::size_t(t)], 32), std::vector<int>(32, N)) << t;
    // MONO DELAY shows 7 controls for 8 slots: the delay's low word is not shown.
    int shown = 0;
    for (std::uint8_t s : gEffectDisplayMap[7])
        shown += s != N;
    EXPECT_EQ(shown, 7);
    // Slot 1 has no position of its own and takes that of slot 0, so an edit of either one leads
    // to the same control.
    EXPECT_EQ(gEffectSlotPositionMap[7][1], gEffectSlotPositionMap[7][0]);
    EXPECT_EQ(gEffectSlotPositionMap[56][24], 6);
    EXPECT_EQ(gEffectSlotPositionMap[56][25], 7);
    // Slot 26 is in the type's count of 27 but has no place in the display map. Its position of 87
    // lies beyond the 32 positions, so code must not index the display map with a slot's position
    // unchecked.
    EXPECT_EQ(gEffectSlotPositionMap[56][26], 87);
    // FREEZE's sample counts sit where their times are.
    for (int s : {5, 7, 9})
        EXPECT_EQ(gEffectSlotPositionMap[41][std::size_t(s + 1)], gEffectSlotPositionMap[41][std::size_t(s)])
            << s;
    // The inverse holds for every shown control of every type.
    for (int t = 0; t < 63; ++t)
        for (int p = 0; p < 32; ++p) {
            // Goes from position to slot, to that slot's position, and back to a slot, which must
            // be the same one. Type 41 is exempt because pairs such as slots 5 and 6 share one
            // position, which can lead back to only one of them.
            const int s = gEffectDisplayMap[std::size_t(t)][std::size_t(p)];
            if (s == N)
                continue;
            EXPECT_LT(s, effectParamCount(t)) << t << "/" << p;
            if (gEffectDisplayMap[std::size_t(t)][gEffectSlotPositionMap[std::size_t(t)][std::size_t(s)]] !=
                    s &&
                t != 41)
                ADD_FAILURE() << "type " << t << " slot " << s;
        }
    // The empty entries match the empty positions of the display map for the same type: 3 to 7,
    // and 12.
    EXPECT_EQ(row(gEffectControlGroupTable[7], 13),
              (std::vector<int>{0, 1, 1, N, N, N, N, N, 32, 32, 33, 33, N}));
}

TEST(EffectParamMaxTable, HoldsTheStatedRowsAndFollowsTheKinds) {
    EXPECT_EQ(gEffectParamMaxTable.size(), 63u);
    // Each maximum is the rawMaximum of the kind in that slot: type 0 starts with kinds 1 and 0,
    // which gives 5000 and then 83.
    const std::vector<int> type0 = {5000, 83, 9, 23, 10, 100, 104, 101, 1000, 100, 61, 120, 215, 159};
    // Slot 1 has no kind to take a limit from and repeats the 27300 of slot 0.
    const std::vector<int> type7 = {27300, 27300, 198, 9, 104, 101, 1, 14};
    for (int s = 0; s < 32; ++s) {
        EXPECT_EQ(effectParamMaximum(0, s), s < 14 ? type0[std::size_t(s)] : 0) << s;
        EXPECT_EQ(effectParamMaximum(7, s), s < 8 ? type7[std::size_t(s)] : 0) << s;
    }
    // Out of the table: no entry.
    EXPECT_EQ(effectParamMaximum(63, 0), 0);
    EXPECT_EQ(effectParamMaximum(-1, 0), 0);
    EXPECT_EQ(effectParamMaximum(0, 32), 0);
}

TEST(EffectTempoMap, RelatesTimesAndFrequenciesToTheirNotes) {
    EXPECT_EQ(gEffectTempoMap.size(), 25u);
    // The high byte is the relation code and the low byte the partner slot: 0x0207 at slot 0 is
    // code 2 towards slot 7, and 0x0500 at slot 7 is code 5 back to slot 0.
    EXPECT_EQ(gEffectTempoMap[0][0], 0x0207);
    EXPECT_EQ(gEffectTempoMap[0][1], 0x0307);
    EXPECT_EQ(gEffectTempoMap[0][7], 0x0500);
    EXPECT_EQ(gEffectTempoMap[1][0], 0x0108);
    EXPECT_EQ(gEffectTempoMap[1][1], 0x0109);
    EXPECT_EQ(gEffectTempoMap[1][8], 0x0400);
    EXPECT_EQ(gEffectTempoMap[1][9], 0x0401);
    EXPECT_EQ(gEffectTempoMap[5][0], 0x060D);
    EXPECT_EQ(gEffectTempoMap[5][13], 0x0900);
    // Only codes 1..6 and 9 occur, and every relation points both ways.
    for (int r = 0; r < 25; ++r)
        for (int s = 0; s < 32; ++s) {
            const int e = gEffectTempoMap[std::size_t(r)][std::size_t(s)];
            if (e == 0x00FF)
                continue;
            const int code = e >> 8;
            EXPECT_TRUE((code >= 1 && code <= 6) || code == 9) << r << "/" << s;
            // Code 3 is one-way. In row 0, slot 1 points at slot 7, but slot 7 answers with slot
            // 0, so the check for the way back cannot apply.
            if (code == 3)
                continue;
            const int back = gEffectTempoMap[std::size_t(r)][std::size_t(e & 0xFF)];
            EXPECT_EQ(back & 0xFF, s) << r << "/" << s;
        }
}

TEST(EffectNotesAndPresets, HoldTheStatedValues) {
    EXPECT_EQ(std::vector<int>(gNoteLengthTable.begin(), gNoteLengthTable.end()),
              (std::vector<int>{0, 4, 8, 12, 16, 18, 24, 32, 36, 48, 72, 96, 144, 192, 384}));
    for (int t = 0; t <= 42; ++t)
        EXPECT_EQ(gEffectPresetEntryTable[std::size_t(t)], t + 1);
    // From type 49 on, the entries no longer follow the type order. Together with types 0 to 42
    // these twelve make up entries 1 to 55; 0 means the type has no entry.
    const std::vector<std::pair<int, int>> others = {{49, 44}, {58, 46}, {59, 47}, {60, 48},
                                                     {61, 45}, {52, 49}, {53, 50}, {54, 51},
                                                     {55, 52}, {56, 53}, {57, 54}, {62, 55}};
    for (const auto& [type, entry] : others)
        EXPECT_EQ(gEffectPresetEntryTable[std::size_t(type)], entry) << type;
    for (int t : {43, 44, 45, 46, 47, 48, 50, 51, 63, 70})
        EXPECT_EQ(gEffectPresetEntryTable[std::size_t(t)], 0) << t;
    // The selection numbers are the preset entries less one.
    for (int s = 0; s < 55; ++s)
        EXPECT_EQ(effectPresetEntry(gEffectSelectionTypes[std::size_t(s)]), s + 1);
    EXPECT_EQ(effectSelectionOfType(61), 44);
    // 55 is one past the last selection, 54, and is the answer for a type that cannot be selected.
    EXPECT_EQ(effectSelectionOfType(63), 55);
    EXPECT_EQ(noteLength(15), 0) << "beyond the note table";
}

TEST(EffectTypeFunctions, NameTitleInOutAndFind) {
    char name[17];
    EXPECT_EQ(effectTypeName(7, name), 1);
    EXPECT_STREQ(name, "MONO DELAY      ");
    // Puts known text in the buffer, to show that a refused type returns 2 and leaves the caller's
    // buffer unchanged.
    std::memcpy(name, "untouched", 10);
    EXPECT_EQ(effectTypeName(71, name), 2);
    EXPECT_STREQ(name, "untouched");

    char io[9];
    EXPECT_EQ(formatEffectInOut(0, io), 1);
    EXPECT_STREQ(io, "1IN/2OUT");
    EXPECT_EQ(formatEffectInOut(44, io), 1);
    EXPECT_STREQ(io, "8IN/8OUT");
    EXPECT_EQ(formatEffectInOut(71, io), 2);

    // The starting values differ from the expected ones, so the checks below pass only if the
    // search writes both outputs.
    int index = 5, mapRowOut = -1;
    EXPECT_EQ(findEffectType("REVERB HALL     ", &index, &mapRowOut), 1);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(mapRowOut, 0);
    // Names are compared over their space padding, so the same name padded with zeros is not found
    // and the index is set to -1.
    const char zeroPadded[16] = "REVERB HALL";
    EXPECT_EQ(findEffectType(zeroPadded, &index, &mapRowOut), 2);
    EXPECT_EQ(index, -1);
    // Without a name, index is an input: the call looks up the map row of that type, and 71 is
    // refused as out of range.
    index = 44;
    EXPECT_EQ(findEffectType(nullptr, &index, &mapRowOut), 1);
    EXPECT_EQ(mapRowOut, 40);
    index = 71;
    EXPECT_EQ(findEffectType(nullptr, &index, &mapRowOut), 2);
}

TEST(EffectAddresses, MapControlsAndParametersBothWays) {
    TEffectAddress a;
    EXPECT_EQ(effectParamAddresses(0, 68, &a), 0) << "no tempo on a reverb";
    // A tempo control answers 256 instead of 1, so callers cannot test the result for 1 alone. The
    // 0 above means the type lacks the control, and 2 below means an unknown type.
    EXPECT_EQ(effectParamAddresses(7, 68, &a), 256);
    EXPECT_EQ(a.module, 118);
    EXPECT_EQ(a.element, 8);
    EXPECT_EQ(effectParamAddresses(7, 0, &a), 1);
    // Slot 0 is at element 11 and later slots follow it. So elements 12 and 17 below are slots 1
    // and 6, and element 30 is slot 19, past the 8 parameters of type 7.
    EXPECT_EQ(a.element, 11);
    EXPECT_EQ(effectParamAddresses(7, 66, &a), 1);
    EXPECT_EQ(a.element, 4);
    EXPECT_EQ(effectParamAddresses(71, 0, &a), 2);

    // One address can belong to two controls; 255 in the second place means there is only one.
    std::uint8_t controls[2];
    EXPECT_EQ(effectParamFromAddress(7, {118, 12}, controls), 1) << "the delay's low word";
    EXPECT_EQ(controls[0], 0);
    EXPECT_EQ(controls[1], 255);
    EXPECT_EQ(effectParamFromAddress(41, {118, 17}, controls), 1) << "a FREEZE sample count";
    EXPECT_EQ(controls[1], controls[0] + 8);
    EXPECT_EQ(effectParamFromAddress(7, {118, 4}, controls), 1);
    EXPECT_EQ(controls[0], 66);
    EXPECT_EQ(effectParamFromAddress(0, {118, 4}, controls), 0);
    EXPECT_EQ(effectParamFromAddress(7, {118, 30}, controls), 0) << "beyond the type's count";
    // Controls out of the display map answer nothing.
    for (int c : {-1, 32, 63})
        EXPECT_EQ(effectParamSlot(0, c), 255) << c;
}

TEST(EffectNoteArithmetic, FollowsTheTempo) {
    // Times are in tenths of a millisecond. Step 9 has length 48, a quarter note, which at 120 BPM
    // lasts 500 ms, hence 5000.
    EXPECT_EQ(noteStepFromTime(5000, 120), 9);
    EXPECT_EQ(noteStepFromTime(0, 120), 0);
    EXPECT_EQ(timeFromNote(9, 120), 5000);
    // Frequency steps are two below time steps: the quarter is 7 here and 9 for times. So 12 is
    // the longest note, the answer for frequency 0, while 13 falls past the table and -2 lands on
    // the entry of length 0; both of those give 0.
    EXPECT_EQ(frequencyFromNote(7, 120), 39) << "a quarter as a modulation frequency";
    EXPECT_EQ(noteStepFromFrequency(0, 120), 12);
    // The tempo comes first here, unlike in timeFromNote. Step 14 at 25 BPM is eight quarters of
    // 2400 ms, or 192000, which is cut to the given maximum.
    EXPECT_EQ(limitedTimeFromNote(25, 14, 27300), 27300);
    EXPECT_EQ(timeFromNote(14, 25), 192000);
    // A raw BPM of 0 (from a dump) is held to 25 instead of dividing by it;
    // note indexes beyond the table have no length.
    EXPECT_EQ(timeFromNote(9, 0), timeFromNote(9, 25));
    EXPECT_EQ(frequencyFromNote(7, 0), frequencyFromNote(7, 25));
    EXPECT_EQ(timeFromNote(16383, 120), 0);
    EXPECT_EQ(frequencyFromNote(13, 120), 0);
    EXPECT_EQ(frequencyFromNote(-2, 120), 0);
}

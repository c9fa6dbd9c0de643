/*
 * Turns the raw value of an effect parameter kind into fixed-width text: a six-character value
 * field followed by a two-character unit. formatEffectKind clamps the raw value, adds the kind's
 * offset and branches on its format, handing table-driven formats to formatTable and the
 * room-dependent reverb time to formatReverbTime. The lists and numeric tables they read are built
 * once, at the first call of data(). effectLimitText serves the texts for both ends of a control
 * from a second cache of the same sort, which is filled through formatEffectKind, so building the
 * tables must not call back into the limit texts.
 */
#include "console/rules/EffectFormat.h"

#include "console/rules/EffectTypes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using namespace NSEffect;

// Width of the value field. The unit goes to positions 6 and 7 and the terminator to 8, which
// accounts for the nine output bytes.
constexpr int kWidth = 6;
constexpr int kSampleRates = 4;
constexpr int kSampleRateHz[kSampleRates] = {44100, 48000, 88200, 96000};

// An index outside the table falls back to 48000. The hold and decay lookups do not come through
// here; they mask the index with & 3 instead.
int sampleRateHz(int index) {
    return index >= 0 && index < kSampleRates ? kSampleRateHz[index] : 48000;
}

// ---- text lists (6 characters an entry), by text-table number

struct TTextList {
    int table;
    // Six visible characters and a closing zero, so an entry can be copied as a field or read as a
    // C string.
    std::vector<std::array<char, 7>> entries;
};

std::array<char, 7> entry6(const char* text) {
    // Right-aligned in six characters; a longer text keeps its first six.
    std::array<char, 7> e{};
    const std::size_t n = std::min<std::size_t>(std::strlen(text), 6);
    // The padding length is 6 - n, so "ON" becomes four blanks and "ON", and a six-character text
    // gets no padding. The seventh byte keeps the zero from the initializer.
    std::memset(e.data(), ' ', 6 - n);
    std::memcpy(e.data() + 6 - n, text, n);
    return e;
}

std::vector<std::array<char, 7>> list(std::initializer_list<const char*> texts) {
    std::vector<std::array<char, 7>> out;
    for (const char* t : texts)
        out.push_back(entry6(t));
    return out;
}

// Frequencies in 0.1 Hz as the 5-character texts of the frequency lists.
std::array<char, 6> frequencyText(int tenthsHz) {
    std::array<char, 6> t{};
    char buffer[16];
    // The precision drops as the frequency rises so that the text stays five characters wide: 160
    // gives "16.0 ", 1000 gives " 100 ", 10600 gives "1.06k" and 400000 gives "40.0k".
    if (tenthsHz < 1000)
        std::snprintf(buffer, sizeof buffer, "%d.%d ", tenthsHz / 10, tenthsHz % 10);
    else if (tenthsHz < 10000)
        std::snprintf(buffer, sizeof buffer, " %d ", tenthsHz / 10);
    else if (tenthsHz < 100000)
        std::snprintf(buffer, sizeof buffer, "%d.%02dk", tenthsHz / 10000, tenthsHz / 100 % 100);
    else
        std::snprintf(buffer, sizeof buffer, "%d.%dk", tenthsHz / 10000, tenthsHz / 1000 % 10);
    // Copies five characters without the terminator; the sixth byte of t is already zero.
    std::memcpy(t.data(), buffer, 5);
    return t;
}

// The preferred numbers of the 1/12-octave series, one decade.
constexpr int kDecade[40] = {100, 106, 112, 118, 125, 132, 140, 150, 160, 170, 180, 190, 200, 212,
                             224, 236, 250, 265, 280, 300, 315, 335, 355, 375, 400, 425, 450, 475,
                             500, 530, 560, 600, 630, 670, 710, 750, 800, 850, 900, 950};
// Also in 0.1 Hz, from 20.0 Hz to 20.0 kHz. It is a separate, coarser series than kDecade and is
// indexed directly by the reverb filter formats.
constexpr int kReverbFilter[61] = {
    200,   220,   250,    280,    320,    360,    400,    450,    500,   560,   630,   700,   800,
    900,   1000,  1100,   1250,   1400,   1600,   1800,   2000,   2250,  2500,  2800,  3150,  3550,
    4000,  4500,  5000,   5600,   6300,   7000,   8000,   9000,   10000, 11000, 12000, 14000, 16000,
    18000, 20000, 22000,  25000,  28000,  32000,  36000,  40000,  45000, 50000, 56000, 63000, 70000,
    80000, 90000, 100000, 110000, 120000, 140000, 160000, 180000, 200000};
// Kept as text because the number of decimals changes along the list: one down to "1.0", two from
// "0.90" on.
constexpr const char* kQ[41] = {"10.0", "9.0",  "8.0",  "7.0",  "6.3",  "5.6",  "5.0",  "4.5",  "4.0",
                                "3.5",  "3.2",  "2.8",  "2.5",  "2.2",  "2.0",  "1.8",  "1.6",  "1.4",
                                "1.2",  "1.1",  "1.0",  "0.90", "0.80", "0.70", "0.63", "0.56", "0.50",
                                "0.45", "0.40", "0.35", "0.32", "0.28", "0.25", "0.22", "0.20", "0.18",
                                "0.16", "0.14", "0.12", "0.11", "0.10"};

// Geometric steps from first to last over the entries from..to, rounded.
void fillGeometric(std::vector<int>& t, int from, int to, double first, double last) {
    // The exponent runs from 0 at from to 1 at to, so both stated ends come out exactly. It needs
    // to greater than from, a nonzero first, and a vector already sized past to.
    for (int a = from; a <= to; ++a)
        t[std::size_t(a)] = int(std::lround(first * std::pow(last / first, double(a - from) / (to - from))));
}

// Samples counted by a hold or decay raw value: the step doubles every 16
// values from 33 on.
std::int64_t sampleCount(int a) {
    // The first 33 values count single samples: raw 0 is 1 sample and raw 32 is 33 samples.
    if (a <= 32)
        return a + 1;
    // k is the block of 16 values and j the position in it, 1 to 16. Raw 48 has k = 0, j = 16 and
    // gives 32 + 1 + 16 * 2 = 65; raw 49 has k = 1, j = 1 and gives 64 + 1 + 4 = 69, so the blocks
    // join without a gap while the step goes from 2 to 4.
    const int k = (a - 33) / 16;
    const int j = a - 32 - 16 * k;
    return (std::int64_t(1) << (k + 5)) + 1 + std::int64_t(j) * (std::int64_t(1) << (k + 1));
}

// The tables behind the formats, filled by the constructor and handed out as const by data(). The
// vector sizes given here are the exact lengths the builders fill, and the lookups take them as
// the valid index range.
struct TFormatData {
    std::vector<TTextList> lists;
    std::array<std::array<char, 6>, 137> master{};
    std::array<std::array<char, 6>, 61> reverbFilter{};
    std::vector<int> revTime = std::vector<int>(84);
    std::vector<int> releaseQ = std::vector<int>(201);   // table 49, 0.01 ms
    std::vector<int> releaseT = std::vector<int>(301);   // table 61, 0.1 ms
    std::vector<int> inputLevel = std::vector<int>(201); // table 46, 0.1 / 0.01 dB
    std::vector<int> attackQ = std::vector<int>(201);    // table 48
    std::vector<int> attackT = std::vector<int>(284);    // table 60
    std::vector<int> ratio;                              // table 62
    std::array<std::vector<int>, kSampleRates> hold;     // 0.01 ms
    std::array<std::vector<int>, kSampleRates> decay;    // ms
    std::array<std::array<char, 7>, kNoteCount> notes{};

    TFormatData() {
        buildLists();
        for (int i = 0; i < 137; ++i) {
            // Entry 0 starts eight steps into the decade, at 160 or 16.0 Hz, and every 40 entries
            // multiply by ten. The last one, i = 136, is step 24 of the fourth decade: 400 * 1000,
            // or 40.0 kHz.
            int v = kDecade[(i + 8) % 40];
            for (int d = 0; d < (i + 8) / 40; ++d)
                v *= 10;
            master[std::size_t(i)] = frequencyText(v);
        }
        for (int i = 0; i < 61; ++i)
            reverbFilter[std::size_t(i)] = frequencyText(kReverbFilter[i]);
        buildNumbers();
        notes[0] = entry6(" ---- ");
        for (int n = 1; n < kNoteCount; ++n) {
            // A note is drawn by two neighbouring character codes in the middle of the field, 0x82
            // and 0x83 for n = 1. The casts are needed because these codes exceed the range of a
            // signed char.
            const char glyph[7] = {' ', ' ', char(0x80 + 2 * n), char(0x81 + 2 * n), ' ', ' ', 0};
            std::memcpy(notes[std::size_t(n)].data(), glyph, 7);
        }
    }

    void buildLists() {
        std::vector<std::array<char, 7>> pans, fronts, notes61, stages;
        char b[16];
        // Counts down so that the list runs from L63 through CENTER at index 63 to R63 at index
        // 126. The fronts list has the same layout with F on the left half.
        for (int i = 63; i >= 1; --i) {
            std::snprintf(b, sizeof b, "L%d", i);
            pans.push_back(entry6(b));
            std::snprintf(b, sizeof b, "F%d", i);
            fronts.push_back(entry6(b));
        }
        pans.push_back(entry6("CENTER"));
        fronts.push_back(entry6("CENTER"));
        for (int i = 1; i <= 63; ++i) {
            std::snprintf(b, sizeof b, "R%d", i);
            pans.push_back(entry6(b));
            fronts.push_back(entry6(b));
        }
        static const char* const names[12] = {"C ", "C#", "D ", "D#", "E ", "F ",
                                              "F#", "G ", "G#", "A ", "A#", "B "};
        notes61.push_back(entry6("OFF"));
        // 61 notes from "C 1" to "C 6", placed between OFF at index 0 and ALL at index 62. The
        // blank in the natural names keeps the octave digit in the same column as for the sharps.
        for (int n = 0; n <= 60; ++n) {
            std::snprintf(b, sizeof b, "%s%d", names[n % 12], n / 12 + 1);
            notes61.push_back(entry6(b));
        }
        notes61.push_back(entry6("ALL"));
        for (int i = 2; i <= 16; i += 2) {
            std::snprintf(b, sizeof b, "%d", i);
            stages.push_back(entry6(b));
        }
        // Codes 0x10 and 0x11 together form the infinity sign; formatTable writes the same pair
        // for the ratios of table 62.
        const char infinity[7] = {' ', ' ', 0x10, 0x11, ':', '1', 0};
        auto ratios = list({"1:1", "1.1:1", "1.3:1", "1.5:1", "1.7:1", "2:1", "2.5:1", "3:1", "3.5:1", "4:1",
                            "5:1", "6:1", "8:1", "10:1", "20:1"});
        std::array<char, 7> inf{};
        std::memcpy(inf.data(), infinity, 7);
        ratios.push_back(inf);
        // The first number is the text-table number that listEntry searches for, so the order of
        // the rows is free, but the order inside a list is the raw value and must stay.
        lists = {
            {6, list({"S-Hall", "L-Hall", "Random", "Revers", "Plate", "Spring", "Type-A", "Type-B"})},
            {7, list({"OFF", "ON"})},
            {9, list({"Sine", "Tri", "Square"})},
            {16, stages},
            {17, list({"L<->R", "L-->R", "L<--R", "Turn L", "Turn R"})},
            {18, list({"UP", "DOWN"})},
            {19, pans},
            {20, list({"STOP", "START"})},
            {21, list({"SLOW", "FAST"})},
            {22, list({"OSC", "SELF"})},
            {23, list({"INPUT", "MIDI"})},
            {24, list({"LPF", "HPF", "BPF"})},
            {25, list({"DST1", "DST2", "OVD1", "OVD2", "CRUNCH"})},
            {26, list({"STK-M1", "STK-M2", "THRASH", "MIDBST", "CMB-PG", "CMB-VR", "CMB-DX", "CMB-TW", "MINI",
                       "FLAT"})},
            {29, list({"MANUAL", "INPUT"})},
            {30, list({"MOMENT", "CONTI.", "INPUT"})},
            {31, notes61},
            {32, list({"Hall", "Room", "Stage", "Plate"})},
            {33, fronts},
            {34, list({"OFF", "NORMAL", "INVERT"})},
            {35, list({"OFF", "HOLD", "INPUT1", "INPUT2", "INPUT3", "INPUT4", "INPUT5", "INPUT6", "MIDI"})},
            {36, ratios},
            {37, list({"5.1", "5.0", "3+2", "2+2"})},
            {38, list({"-6dB", "-12dB"})},
            {40, list({"Soft", "Hard"})},
            {47, list({"2:1", "4:1", "8:1", "12:1", "20:1"})},
            {50, list({"Swss70", "Swss78", "Swss85", "Amer70"})},
            {52, list({"15i", "30i"})},
            {53, list({"Old", "New"})},
            {54, list({"HPF-2", "HPF-1", "LSH-1", "LSH-2"})},
            {55, list({"LPF-2", "LPF-1", "HSH-1", "HSH-2"})},
            {59, list({"SOFT", "MEDIUM", "HARD"})},
        };
        // Entry 4 of list 6 is " Plate" (a leading blank, as the console writes it).
    }

    void buildNumbers() {
        // Table 0: reverb times in 0.1 s.
        int i = 0;
        // The step widens with the time: 48 + 10 + 10 + 15 entries, and the closing 990 lands on
        // index 83, the last of the 84.
        for (int v = 3; v <= 50; ++v)
            revTime[std::size_t(i++)] = v;
        for (int v = 55; v <= 100; v += 5)
            revTime[std::size_t(i++)] = v;
        for (int v = 110; v <= 200; v += 10)
            revTime[std::size_t(i++)] = v;
        for (int v = 250; v <= 950; v += 50)
            revTime[std::size_t(i++)] = v;
        revTime[std::size_t(i)] = 990;
        for (int a = 0; a <= 200; ++a)
            releaseQ[std::size_t(a)] = 1088 + 2 * ((2 * a * a + 2) / 3);
        // chosen: table 61 rises by a constant ratio from its eleventh value on.
        constexpr int firstT[11] = {62, 63, 64, 65, 66, 68, 69, 70, 71, 72, 74};
        for (int a = 0; a < 11; ++a)
            releaseT[std::size_t(a)] = firstT[a];
        // Starts at index 10, the last hand-set value, and computes the same 74 there, so the two
        // parts meet without a jump.
        fillGeometric(releaseT, 10, 300, 74, 9990);
        // chosen: the input-level and attack tables run geometrically between their stated ends.
        constexpr int firstLevels[5] = {1800, 1380, 1200, 1094, 1019};
        // These five are in 0.1 dB, while entries 5 to 199 are in 0.01 dB. Case 46 of formatTable
        // switches its decimals at the same index, so the two must change together.
        for (int a = 0; a < 5; ++a)
            inputLevel[std::size_t(a)] = firstLevels[a];
        fillGeometric(inputLevel, 5, 199, 9612, 13);
        inputLevel[200] = 0;
        // The unit changes inside both attack tables: up to index 104 or 213 the values carry
        // three decimals, after that two. 9844 is 9.844 and the following 1009 is 10.09, a small
        // rise although the stored number falls.
        fillGeometric(attackQ, 0, 104, 22, 9844);
        fillGeometric(attackQ, 105, 200, 1009, 5040);
        fillGeometric(attackT, 0, 213, 10, 9826);
        fillGeometric(attackT, 214, 283, 1012, 8000);
        // Three scales follow one another: entries 0 to 85 are hundredths, 86 to 114 tenths and
        // 115 to 120 whole numbers. Thus 100 stands for 1.00 at index 0, 10.0 at index 86 and 100
        // at index 115. Adding or removing an entry shifts the limits 85 and 114 used in
        // formatTable.
        for (int v = 100; v <= 400; v += 5)
            ratio.push_back(v);
        for (int v = 410; v <= 500; v += 10)
            ratio.push_back(v);
        for (int v = 520; v <= 700; v += 20)
            ratio.push_back(v);
        for (int v = 750; v <= 950; v += 50)
            ratio.push_back(v);
        for (int v = 100; v <= 200; v += 10)
            ratio.push_back(v);
        for (int v = 220; v <= 400; v += 20)
            ratio.push_back(v);
        for (int v = 450; v <= 700; v += 50)
            ratio.push_back(v);
        for (int v : {800, 900, 100, 150, 200, 300, 500, 3000})
            ratio.push_back(v);
        // Hold and decay times from the sample counts; the hold times from
        // 180 on are cut to 0.1 ms. The times the console states win.
        for (int f = 0; f < kSampleRates; ++f) {
            const std::int64_t hz = kSampleRateHz[f];
            hold[std::size_t(f)].resize(216);
            decay[std::size_t(f)].resize(160);
            for (int a = 0; a <= 215; ++a) {
                const std::int64_t n = sampleCount(a);
                // Adding hz / 2 rounds to the nearest 0.01 ms. From 180 on the division truncates
                // to 0.1 ms and the factor 10 returns to the common unit: raw 215 is 94209
                // samples, which at 44100 Hz gives 21362 and is stored as 213620.
                hold[std::size_t(f)][std::size_t(a)] =
                    a < 180 ? int((n * 100000 + hz / 2) / hz) : int(n * 10000 / hz * 10);
            }
            for (int a = 0; a <= 159; ++a)
                decay[std::size_t(f)][std::size_t(a)] = int((256 * sampleCount(a) * 1000 + hz / 2) / hz);
        }
        // These lines must follow the loop, which would otherwise overwrite them. The last one
        // changes a result: the formula gives 46074 ms for raw 159 at 44100 Hz, and 46063 replaces
        // it. The other five equal the computed values.
        hold[0][0] = 2;
        hold[0][52] = 184;
        hold[0][179] = 44120;
        hold[0][215] = 213620;
        decay[0][0] = 6;
        decay[0][159] = 46063;
    }

    const std::array<char, 7>* listEntry(int table, int index) const {
        // The first list with the number decides, and an index outside it gives null, as does an
        // unknown table; the caller turns both into result 4.
        for (const TTextList& l : lists)
            if (l.table == table)
                return index >= 0 && std::size_t(index) < l.entries.size() ? &l.entries[std::size_t(index)]
                                                                           : nullptr;
        return nullptr;
    }
};

const TFormatData& data() {
    // A function-local static: the tables are built on the first call, once even with several
    // threads, and live until the program ends.
    static const TFormatData d;
    return d;
}

// Bounds-checked access by raw value; null outside the vector, so a raw value beyond a table ends
// as "no text" and not as a stray read.
template <typename T> const T* at(const std::vector<T>& v, int i) {
    return i >= 0 && std::size_t(i) < v.size() ? &v[std::size_t(i)] : nullptr;
}

void putNumber(char* out, int n, bool sign, int decimals) {
    char b[24];
    // Prints right-aligned and copies exactly six characters, without a terminator. When decimals
    // follow, the number with its sign must fit in five, because insertDecimalPoint gives up the
    // first column to make room for the point.
    std::snprintf(b, sizeof b, sign ? "%+6d" : "%6d", n);
    std::memcpy(out, b, kWidth);
    insertDecimalPoint(kWidth, decimals, out);
    // A signed zero is shown without its plus. This runs after the point is inserted, since that
    // step may move the sign: "+0.0" becomes " 0.0".
    if (sign && n == 0)
        for (int i = 0; i < kWidth; ++i)
            if (out[i] == '+')
                out[i] = ' ';
}

void putUnit(char* out, const TEffectParamKind& k) {
    out[6] = k.unit[0];
    out[7] = k.unit[1];
}

void putThru(char* out) {
    // Fills the unit positions with blanks as well, so callers return at once and do not add the
    // unit of the kind.
    std::memcpy(out, "  Thru  ", 8);
}

// " " + an entry of a frequency list + the unit.
template <std::size_t N>
bool putFrequency(char* out, const std::array<std::array<char, 6>, N>& l, int index,
                  const TEffectParamKind& k) {
    if (index < 0 || std::size_t(index) >= N)
        return false;
    out[0] = ' ';
    std::memcpy(out + 1, l[std::size_t(index)].data(), 5);
    putUnit(out, k);
    return true;
}

void holdText(int t, char* out5) {
    char b[24];
    // Five characters in whatever precision fits: 2 gives "0.02m", 4412 gives "44.1m" and 44120
    // gives " 441m". From 100000 on the text is in seconds without the m, so 213620 gives " 2.13".
    // Digits that do not fit are cut, not rounded, and no terminator is written.
    if (t < 1000)
        std::snprintf(b, sizeof b, "%d.%02dm", t / 100, t % 100);
    else if (t < 10000)
        std::snprintf(b, sizeof b, "%02d.%dm", t / 100, t % 100 / 10);
    else if (t < 100000)
        std::snprintf(b, sizeof b, " %3dm", t / 100);
    else
        std::snprintf(b, sizeof b, " %d.%02d", t / 100000 % 10, t % 100000 / 1000);
    std::memcpy(out5, b, 5);
}

void decayText(int t, char* out4) {
    char b[24];
    // Four characters, again cut and not rounded: 6 gives "  6m", 1234 gives "1.23" and 46063
    // gives "46.0", the last two in seconds.
    if (t < 1000)
        std::snprintf(b, sizeof b, "%3dm", t);
    else if (t < 10000)
        std::snprintf(b, sizeof b, "%d.%02d", t / 1000, t % 1000 / 10);
    else
        std::snprintf(b, sizeof b, "%2d.%d", t / 1000 % 100, t % 1000 / 100);
    std::memcpy(out4, b, 4);
}

int formatTable(const TEffectParamKind& k, int a, const TEffectFormatContext& c, char* out) {
    const TFormatData& d = data();
    const int decimals = k.decimals & 0x0F;
    // Each case either writes the six-character field and breaks, so that the unit is added at the
    // end, or returns directly because the text already covers the unit, has none, or does not
    // exist.
    switch (k.textTable) {
    case 1:
        if (a == 0) {
            std::memcpy(out, "   OFF  ", 8);
            return 1;
        }
        // Raw 1 shows -60 and raw 61 shows 0; raw 0 is taken by OFF above.
        putNumber(out, a - 61, false, 0);
        break;
    case 2:
        if (a == k.rawMaximum) {
            putThru(out);
            return 1;
        }
        // The constant added to the raw value is the list entry where this kind's range begins: 20
        // is 50.0 Hz here, while 32 in case 10 is 100 Hz and 5 in cases 13 and 39 is 21.2 Hz.
        return putFrequency(out, d.master, a + 20, k) ? 1 : 4;
    case 3:
        if (a == 0) {
            putThru(out);
            return 1;
        }
        return putFrequency(out, d.master, a + 4, k) ? 1 : 4;
    case 4: {
        // The mask keeps the rate index within the four tables whatever the context holds.
        const int* t = at(d.hold[std::size_t(c.sampleRate & 3)], a);
        if (!t)
            return 4;
        out[0] = ' ';
        holdText(*t, out + 1);
        break;
    }
    case 5: {
        const int* t = at(d.decay[std::size_t(c.sampleRate & 3)], a);
        if (!t)
            return 4;
        out[0] = out[1] = ' ';
        decayText(*t, out + 2);
        break;
    }
    case 8:
        putNumber(out, a * 5, false, decimals);
        break;
    case 10:
        return putFrequency(out, d.master, a + 32, k) ? 1 : 4;
    case 11:
    case 51:
        putNumber(out, a * 5, true, k.textTable == 11 ? 1 : 2);
        break;
    case 12:
        if (a < 0 || a >= 41)
            return 4;
        std::memcpy(out, entry6(kQ[a]).data(), kWidth);
        break;
    case 13:
    case 39:
        return putFrequency(out, d.master, a + 5, k) ? 1 : 4;
    case 14:
        return putFrequency(out, d.master, a + 20, k) ? 1 : 4;
    case 15:
        // Steps of 5.625 shown with two decimals: the product is in thousandths and + 5 rounds it
        // to hundredths, so raw 1 gives 563, or 5.63, and raw 64 gives 360.00.
        putNumber(out, (a * 5625 + 5) / 10, false, 2);
        break;
    case 27:
        return putFrequency(out, d.master, a + 10, k) ? 1 : 4;
    case 28: {
        const std::int64_t hz = sampleRateHz(c.sampleRate);
        // The raw value is a number of samples, shown as milliseconds with one decimal: 480
        // samples at 48000 Hz give 100, or 10.0. The product is taken in 64 bits so that it cannot
        // overflow before the division.
        putNumber(out, int((std::int64_t(a) * 10000 + hz / 2) / hz), false, 1);
        break;
    }
    case 41:
        if (a == 1) {
            std::memcpy(out, "   OFF  ", 8);
            return 1;
        }
        putNumber(out, a, true, 1);
        break;
    case 42:
    case 43:
        // The open end differs: table 42 has Thru at the bottom of the range, table 43 at the top.
        if ((k.textTable == 42 && a == 0) || (k.textTable == 43 && a == 60)) {
            putThru(out);
            return 1;
        }
        return putFrequency(out, d.reverbFilter, a, k) ? 1 : 4;
    case 44:
        return putFrequency(out, d.reverbFilter, a, k) ? 1 : 4;
    case 46: {
        const int* v = at(d.inputLevel, a);
        if (!v)
            return 4;
        // The table holds magnitudes, so the sign is added here. Entry 0 shows -180.0, entry 199
        // shows -0.13 and entry 200 a plain 0.
        putNumber(out, -*v, false, a >= 200 ? 0 : (a < 5 ? 1 : 2));
        break;
    }
    case 48:
    case 60: {
        const int* v = at(k.textTable == 48 ? d.attackQ : d.attackT, a);
        if (!v)
            return 4;
        putNumber(out, *v, false, a <= (k.textTable == 48 ? 104 : 213) ? 3 : 2);
        break;
    }
    case 56:
    case 67:
        return putFrequency(out, d.master, a, k) ? 1 : 4;
    case 57: {
        if (a < 0 || a > 60)
            return 4;
        char b[24];
        // Twelve steps double the value: raw 0 is 0.50, raw 12 is 1.00 and raw 60 is 16.00.
        std::snprintf(b, sizeof b, "%6.2f", 0.5 * std::pow(2.0, a / 12.0));
        std::memcpy(out, b, kWidth);
        return 1; // no unit
    }
    case 58:
        putNumber(out, a * 2 - 600, false, 1);
        break;
    case 62: {
        const int* v = at(d.ratio, a);
        if (!v)
            return 4;
        // 3000 is a marker for the infinite ratio, not a number to print.
        if (*v == 3000) {
            const char inf[6] = {' ', ' ', ' ', ' ', 0x10, 0x11};
            std::memcpy(out, inf, kWidth);
        } else {
            putNumber(out, *v, false, a <= 85 ? 2 : (a <= 114 ? 1 : 0));
        }
        break;
    }
    case 63:
        putNumber(out, a * 2 - 200, false, 1);
        break;
    default:
        return 4;
    }
    putUnit(out, k);
    return 1;
}

int formatReverbTime(const TEffectParamKind& k, int v, const TEffectFormatContext& c, char* out) {
    if (k.textTable != 45)
        return 4;
    int p = 0;
    // Limited to the 29 room sizes 0 to 28 that the limit texts are also built for.
    const int r = c.roomSize < 0 ? 0 : (c.roomSize > 28 ? 28 : c.roomSize);
    switch (c.type) {
    // p is the distance of the room size from the type's neutral size, 30, 19 or 15. The neutral
    // 30 of type 58 lies above the largest room size, so p stays at 2 or more there.
    case 58:
        p = 30 - r;
        break;
    case 59:
        p = 19 - r;
        break;
    case 60:
        p = 15 - r;
        break;
    default:
        return 2;
    }
    const int* b = at(data().revTime, v);
    if (!b)
        return 4;
    // Each size above the neutral one lengthens the time by 3.5 percent and each below shortens it
    // by 3.5 percent. For type 59 and raw 17 the table gives 20, or 2.0 s: room size 20 makes 20.7
    // of it and room size 18 makes 19.3.
    const double time = p <= 0 ? *b * std::pow(1.035, -p) : *b * std::pow(0.965, p);
    // The factor 10 turns 0.1 s into 0.01 s before rounding, so the 20.7 above is printed from
    // 207.
    putNumber(out, int(std::lround(time * 10)), false, k.decimals & 0x0F);
    putUnit(out, k);
    return 1;
}

} // namespace

void insertDecimalPoint(int width, int decimals, char* field) {
    // Leaves the field alone when there is nothing to insert or when no digit position would
    // remain before the point.
    if (decimals <= 0 || decimals >= width - 1)
        return;
    const int point = width - decimals - 1;
    // Moves the integer part one place left, dropping the first character, to free the place of
    // the point; the decimals stay where they are.
    for (int i = 0; i < point; ++i)
        field[i] = field[i + 1];
    field[point] = '.';
    char& before = field[point - 1];
    // A value below one needs a zero before the point: "   -13" with two decimals becomes "
    // -0.13", the sign stepping one place further left.
    if (before == ' ') {
        before = '0';
    } else if ((before == '-' || before == '+') && point >= 2) {
        field[point - 2] = before;
        before = '0';
    }
    // Fills gaps among the decimals in the same way, so "     5" with two decimals becomes "
    // 0.05". The last position is skipped because a printed number ends in a digit there.
    for (int i = point + 1; i < width - 1; ++i) {
        if (field[i] == ' ') {
            field[i] = '0';
        } else if ((field[i] == '-' || field[i] == '+') && point >= 2) {
            field[point - 2] = field[i];
            field[i] = '0';
        }
    }
}

int formatEffectKind(int kind, int value, const TEffectFormatContext& context, char out[9]) {
    std::memset(out, 0, 9);
    const TEffectParamKind* k = effectParamKind(kind);
    if (!k)
        return 4;
    // The limits apply to the raw value before the offset is added, so a is the number the formats
    // and tables work with.
    const int v = value > k->rawMaximum ? k->rawMaximum : (value < 0 ? 0 : value);
    const int a = v + k->offset;
    const int decimals = k->decimals & 0x0F;
    int result = 1;
    switch (k->format & 0x07) {
    case kFormatNumber: {
        int n = a;
        if (k->format & kFormatLookupFlag) {
            const TFormatData& d = data();
            // Three tables can be reached through the lookup flag; another table number, or a
            // value outside the table, ends with 4 while out is still cleared.
            const std::vector<int>* table =
                k->textTable == 0
                    ? &d.revTime
                    : (k->textTable == 49 ? &d.releaseQ : (k->textTable == 61 ? &d.releaseT : nullptr));
            const int* entry = table ? at(*table, a) : nullptr;
            if (!entry)
                return 4;
            n = *entry;
        }
        putNumber(out, n, false, decimals);
        putUnit(out, *k);
        break;
    }
    case kFormatSigned:
        putNumber(out, a, true, decimals);
        putUnit(out, *k);
        break;
    case kFormatList: {
        const std::array<char, 7>* e = data().listEntry(k->textTable, a);
        if (!e)
            return 4;
        std::memcpy(out, e->data(), kWidth);
        putUnit(out, *k);
        break;
    }
    case kFormatTable:
        result = formatTable(*k, a, context, out);
        break;
    case kFormatNote: {
        if (a < 0 || a >= kNoteCount)
            return 4;
        std::memcpy(out, data().notes[std::size_t(a)].data(), kWidth);
        // Both sorts of note print the same glyphs; a maximum of 12 is what marks a kind as a note
        // of a frequency.
        result = k->rawMaximum == 12 ? 1 | NSEffectFormat::kNoteOfFrequency : 1 | NSEffectFormat::kNoteOfTime;
        break;
    }
    case kFormatPicture:
        // The text stays empty, and the extra bit tells the caller that there is a picture to
        // draw.
        result = 1 | NSEffectFormat::kPicture;
        break;
    case kFormatSpecial:
        result = formatReverbTime(*k, v, context, out);
        break;
    default:
        break;
    }
    // Bit 0 means success, also when extra bits are set, so this clears the text for results 2 and
    // 4 alone.
    if (result != 1 && (result & 1) == 0)
        std::memset(out, 0, 9);
    out[8] = 0;
    return result;
}

int effectHoldTime(int sampleRate, int raw) {
    const int* t = at(data().hold[std::size_t(sampleRate & 3)], raw);
    // A raw value outside 0 to 215 gives 0, which no real entry holds, since even raw 0 is a
    // positive time.
    return t ? *t : 0;
}

int effectDecayTime(int sampleRate, int raw) {
    const int* t = at(data().decay[std::size_t(sampleRate & 3)], raw);
    return t ? *t : 0;
}

namespace {

// A limit text made from the format: the value field without blanks, and an
// "m" for milliseconds.
std::array<char, 12> madeLimitText(int kind, int raw, const TEffectFormatContext& c) {
    std::array<char, 12> t{};
    char text[9];
    const int r = formatEffectKind(kind, raw, c, text);
    if ((r & 1) == 0)
        return t;
    if (kind == 8 || kind == 9 || kind == 211 || kind == 212) {
        if (std::strstr(text, "Thru")) {
            std::memcpy(t.data(), "Thru", 5);
            return t;
        }
    }
    std::size_t n = 0;
    // Keeps the characters in order and drops the blanks. The bound of 10 leaves room for the unit
    // letter and a closing zero in the 12 bytes.
    for (int i = 0; i < 6 && n < 10; ++i)
        if (text[i] != ' ' && text[i] != 0)
            t[n++] = text[i];
    if (text[6] == 'm' && n < 10)
        t[n++] = 'm';
    else if (text[6] == 'k' && n < 10)
        t[n++] = 'k';
    return t;
}

// Limit texts computed once for the whole program, so that effectLimitText can hand out plain
// pointers without allocating or asking the caller for a buffer.
struct TLimitTexts {
    // [kind][maximum]
    std::vector<std::array<std::array<char, 12>, 2>> plain =
        std::vector<std::array<std::array<char, 12>, 2>>(kKindCount);
    // hold (kind 12) and decay (13, 173..175, 190, 296) by sample rate, and
    // the FREEZE positions' maximum
    std::array<std::array<std::array<char, 12>, 2>, kSampleRates> holdTexts{}, decayTexts{};
    std::array<std::array<char, 12>, kSampleRates> freezeMaximum{};
    // VRB-Q: [type - 58][room size][maximum]
    std::array<std::array<std::array<std::array<char, 12>, 2>, 29>, 3> reverb{};

    TLimitTexts() {
        // The plain texts use the default context, 48 kHz and no effect type; texts that depend on
        // more are built separately below.
        const TEffectFormatContext c;
        for (int k = 0; k < kKindCount; ++k) {
            const TEffectParamKind& row = gEffectParamKindTable[std::size_t(k)];
            plain[std::size_t(k)][1] = madeLimitText(k, row.rawMaximum, c);
            plain[std::size_t(k)][0] = madeLimitText(k, 0, c);
        }
        char b[12];
        for (int f = 0; f < kSampleRates; ++f) {
            // 215 and 159 are the last entries of the hold and decay tables. The text functions
            // write no terminator, so the lengths 5 and 4 given to trimInto are what stop the
            // read.
            holdText(effectHoldTime(f, 215), b);
            trimInto(holdTexts[std::size_t(f)][1], b, 5);
            holdText(effectHoldTime(f, 0), b);
            trimInto(holdTexts[std::size_t(f)][0], b, 5);
            decayText(effectDecayTime(f, 159), b);
            trimInto(decayTexts[std::size_t(f)][1], b, 4);
            decayText(effectDecayTime(f, 0), b);
            trimInto(decayTexts[std::size_t(f)][0], b, 4);
            // The time of 262000 samples in whole milliseconds, cut and not rounded: 5941 at 44100
            // Hz and 2729 at 96000 Hz.
            std::snprintf(b, sizeof b, "%dm", int(std::int64_t(262000) * 1000 / kSampleRateHz[f]));
            trimInto(freezeMaximum[std::size_t(f)], b, 11);
        }
        for (int t = 0; t < 3; ++t)
            for (int r = 0; r <= 28; ++r) {
                TEffectFormatContext vc;
                vc.type = 58 + t;
                vc.roomSize = r;
                reverb[std::size_t(t)][std::size_t(r)][0] = madeLimitText(206, 0, vc);
                reverb[std::size_t(t)][std::size_t(r)][1] = madeLimitText(206, 69, vc);
            }
    }

    // Copies without blanks and closes with a zero; length may be 11 at most for the zero to fit
    // in out.
    static void trimInto(std::array<char, 12>& out, const char* text, int length) {
        std::size_t n = 0;
        for (int i = 0; i < length && text[i] != 0; ++i)
            if (text[i] != ' ')
                out[n++] = text[i];
        out[n] = 0;
    }
};

const TLimitTexts& limitTexts() {
    static const TLimitTexts t;
    return t;
}

} // namespace

const char* effectLimitText(int kind, bool maximum, const TEffectFormatContext& context) {
    // The test must come before the lookups, because kind is later used as an unchecked index into
    // the plain texts.
    const TEffectParamKind* k = effectParamKind(kind);
    if (!k)
        return "";
    const TLimitTexts& t = limitTexts();
    const std::size_t f = std::size_t(context.sampleRate & 3);
    const std::size_t m = maximum ? 1 : 0;
    // The special kinds are settled first, so that a text depending on the rate or room wins over
    // one stated in the kind table. The FREEZE kinds are special at their maximum alone, and kind
    // 206 for types 58 to 60; otherwise they fall through.
    if (kind == 12)
        return t.holdTexts[f][m].data();
    if (kind == 13 || (kind >= 173 && kind <= 175) || kind == 190 || kind == 296)
        return t.decayTexts[f][m].data();
    if (kind >= 139 && kind <= 141 && maximum)
        return t.freezeMaximum[f].data();
    if (kind == 206 && context.type >= 58 && context.type <= 60) {
        const int r = context.roomSize < 0 ? 0 : (context.roomSize > 28 ? 28 : context.roomSize);
        return t.reverb[std::size_t(context.type - 58)][std::size_t(r)][m].data();
    }
    // A text stated in the kind table is preferred; the one made from the format stands in where
    // the table has none.
    const char* stated = maximum ? k->maximumText : k->minimumText;
    return stated ? stated : t.plain[std::size_t(kind)][m].data();
}

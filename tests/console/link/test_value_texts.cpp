// Result-code messages, value names, value texts and typed-number matching.

#include "LinkTestSupport.h"

#include "console/link/ResultTexts.h"
#include "console/link/ValueNameTables.h"
#include "console/rules/EffectTypes.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>

#include <algorithm>
#include <cstdlib>
#include <span>

using namespace link_test;

namespace {

// The single character MAPI_valueText is expected to give where a table text holds "Inf": table 6
// ends in "Inf:1", while value 15 of type 6 must read as this character followed by ":1". The
// comparison goes by code point, so the tests and the formatter have to change together.
const QChar kInfinity(0x20AC);

// Texts are compared whole, spelling and punctuation included. The full stop belongs to the
// message and not to the formatting, as the row for -664 has none. A code without a message of its
// own, 0 among them, reads "unknown error" with the code still in brackets.
TEST(ResultTexts, MessagesKeepTheirWordingAndSignedCode) {
    const struct {
        // The number in brackets is the code taken as a signed 32-bit value. Where long has 64
        // bits, 0x80000008L is 2147483656, and only the wrap by 4294967296 gives the expected
        // -2147483640.
        long code;
        const char* message;
    } cases[] = {
        {1460, "Timeout error. (1460)"},
        {-11, "Protected error. (-11)"},
        {0x80000008L, "Failure error. (-2147483640)"},
        {0x80000005L, "NULL pointer error. (-2147483643)"},
        {-17, "Farmat error. (-17)"},
        {-666, "Initializaton (power up) sequence. (-666)"},
        {-664, "Data load operation is locked (-664)"},
        {23, "Checksum error. (23)"},
        {0, "unknown error (0)"},
        {-13, "unknown error (-13)"},
        {-108, "unknown error (-108)"},
        {1223, "unknown error (1223)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resultCodeMessage(c.code), QString::fromLatin1(c.message)) << c.code;
}

// The list has gaps at -13 and -14; the test above expects -13 to read as an unknown error.
TEST(ResultTexts, EveryRowHasAText) {
    const long codes[] = {-1,          -2,  -3,   -4,  -5,          -6,   -7,   -8,   -9,  -10,
                          -11,         -12, -15,  -16, -17,         -18,  -19,  -20,  -21, -22,
                          0x80000005L, 9,   1413, 23,  0x80000008L, 1460, -666, -665, -664};
    int withText = 0;
    // A null pointer is ruled out before the first character is read, so a missing or empty text
    // adds 0 to the sum instead of ending the run.
    for (long code : codes)
        withText += resultCodeText(code) && *resultCodeText(code) ? 1 : 0;
    // The expected sum is the length of the list above, so a code added there has to raise it too.
    // A lower sum tells that a text is missing, but not which one.
    EXPECT_EQ(withText, 29);
}

// The text is written through the pointer and the status is returned, so a null pointer leaves
// nowhere to write and must give kMAPI_Failed.
TEST(ResultTexts, TranslateRefusesANullOut) {
    MemAPIPtr api = makeMemAPI();
    QString text;
    EXPECT_EQ(api->MAPI_translateErrorCode(1460, &text), kMAPI_OK);
    EXPECT_EQ(text, QStringLiteral("Timeout error. (1460)"));
    EXPECT_EQ(api->MAPI_translateErrorCode(1460, nullptr), kMAPI_Failed);
}

// The levels are hundredths of a dB, indexed by fader position: position 823 is 0 dB and position
// 1023 holds 1000, which is 10.00 dB. Position 0 holds -32768, the lowest 16-bit value, where the
// matching text reads "-InfdB".
TEST(FaderLaw, LevelsAtTheStatedPositions) {
    const auto& law = NSValueNames::faderLevelTable();
    EXPECT_EQ(law[0], -32768);
    EXPECT_EQ(law[1], -13800);
    EXPECT_EQ(law[15], -9600);
    EXPECT_EQ(law[33], -7800);
    EXPECT_EQ(law[100], -6460);
    EXPECT_EQ(law[223], -4000);
    EXPECT_EQ(law[423], -2000);
    EXPECT_EQ(law[500], -1615);
    EXPECT_EQ(law[823], 0);
    EXPECT_EQ(law[1023], 1000);
    // Equal neighbours pass, since the law may repeat a level but must not fall. The loop starts
    // at 1 because each step looks back one position.
    for (int p = 1; p < NSValueNames::kFaderPositions; ++p)
        ASSERT_GE(law[std::size_t(p)], law[std::size_t(p - 1)]) << p;
}

// Sizes per variant and the stated first and last texts of every table.
TEST(ValueNames, TablesHaveTheirSizesAndEnds) {
    // An empty first or last list compares nothing with nothing, so rows such as type 4 variant 3
    // check only the size. The lists may be of any length up to that of the table.
    const struct {
        int type;
        // Variant 1 can hold the same names in another order: table 23 runs CH 1, CH 2, CH 3 in
        // variant 0, but CH 1, CH25, CH 2, CH26 in variant 1, pairing channels 24 apart.
        int variant;
        // Empty texts count towards the size. Table 10 has 132 entries, the last four of them
        // blank, while its number table has 128.
        int size;
        QStringList first;
        QStringList last;
    } cases[] = {
        {1, 0, 4, {"STEREO", "3-1ch"}, {"5.1ch", "6.1ch"}},
        {2, 0, 127, {"L63", "L62", "L61"}, {"R62", "R63"}},
        {3, 0, 1024, {"-InfdB", "-138.0dB", "-135.0dB"}, {"9.95dB", "10.00dB"}},
        {4, 0, 216, {"0.02ms", "0.05ms", "0.07ms"}, {"2.04 s", "2.13 s"}},
        {4, 3, 216, {}, {}},
        {5, 0, 160, {"6ms", "12ms", "17ms"}, {"44.6 s", "46.1 s"}},
        {5, 2, 160, {}, {}},
        {6, 0, 16, {"1:1", "1.1:1", "1.3:1"}, {"20:1", "Inf:1"}},
        {7, 0, 181, {"-18.0dB", "-17.9dB"}, {"-0.1dB", "0.0dB"}},
        {8, 0, 6, {"HARD", "1"}, {"4", "5"}},
        {9, 0, 45, {"16.0", "14.0", "12.5"}, {"0.11", "0.10"}},
        {10, 0, 132, {"16.0Hz", "17.0Hz", "18.0Hz"}, {"", "", "", ""}},
        {13, 0, 1024, {"-InfdB", "-138.0dB", "-136.0dB"}, {"-0.05dB", "0.00dB"}},
        {14, 0, 131, {"NONE", "OMNIOUT1", "OMNIOUT2"}, {"2TR D3L", "2TR D3R"}},
        {15, 0, 167, {"NONE", "AD1", "AD2"}, {"GEQOUT19", "GEQOUT20"}},
        {16, 0, 120, {"NONE", "MIX1", "MIX2"}, {"INS MON R", "INS MON C"}},
        {16, 1, 120, {}, {"INS MON R", "INS MON C"}},
        {17, 0, 195, {"NONE", "MIX1", "MIX2"}, {"CUE L", "CUE R"}},
        {17, 1, 193, {}, {"CUE L", "CUE R"}},
        {18, 0, 96, {"NONE", "INS CH1", "INS CH2"}, {"INS MON R", "INS MON C"}},
        {18, 1, 96, {"NONE", "INS CH1", "INS CH25", "INS CH2"}, {"INS MON R", "INS MON C"}},
        {20, 0, 260, {"00", "01", "02"}, {"FF", "SW", "ENC/FAD", "NOP", "END"}},
        {23, 0, 100, {"CH 1", "CH 2", "CH 3"}, {"ST BL", "ST BR"}},
        {23, 1, 100, {"CH 1", "CH25", "CH 2", "CH26"}, {"ST BL", "ST BR"}},
        {24, 0, 71, {"NONE", "S1-1", "S1-2"}, {"2TD3L", "2TD3R"}},
        {25, 0, 111, {"NONE", "OMNIOUT1", "OMNIOUT2"}, {"2TD3L", "2TD3R"}},
        {29, 0, 426, {"STAY", "----", "CH 1"}, {"#3 MONITOR", "#3 CUE"}},
        {29, 1, 426, {"STAY", "----", "CH 1", "CH25"}, {"#3 MONITOR", "#3 CUE"}},
        {30, 0, 48, {"-InfdB", "-90dB", "-85dB"}, {"+9dB", "+10dB"}},
        {31, 0, 258, {"-InfdB", "-InfdB", "-96.00dB"}, {"10.00dB", "", ""}},
        {37, 0, 160, {"NONE", "CH1", "CH2"}, {"INS MON R", "INS MON C"}},
        {37, 1, 160, {"NONE", "CH1", "CH25"}, {"INS MON R", "INS MON C"}},
        {40, 0, 134, {"NONE", "INS CH1", "INS CH2"}, {"OSC", "TB"}},
        {40, 1, 134, {"NONE", "INS CH1", "INS CH25"}, {"OSC", "TB"}},
        {109, 0, 45, {"10.0", "9.0", "8.0"}, {"0.11", "0.10", "", "", "", ""}},
        {123, 0, 100, {"CH 1", "CH 2", "CH 3"}, {"ST B", "ST BR"}},
        {123, 1, 100, {"CH 1", "CH25"}, {"ST B", "ST BR"}},
        {151, 0, 167, {"NONE", "AD1", "AD2"}, {"2TR A2L", "2TR A2R"}},
        {256, 0, 100, {"00", "01"}, {"98", "99"}},
        {257, 0, 200, {"000", "001"}, {"198", "199"}},
        {258, 0, 3, {" - ", "MMC", "RS422"}, {}},
        {259, 0, 22, {"PLAY", "STOP", "PLAY(LOCATE 1)"}, {"PLAY(LOCATE20)"}},
        {260,
         0,
         55,
         {"001 REVERB HALL"},
         {"046 VRB-Q HALL", "047 VRB-Q ROOM", "048 VRB-Q PLATE", "049 COMPQ5M", "050 COMPQ5MS", "051 COMPT4X",
          "052 COMPT4XS", "053 EQUALIZERK9T", "054 CARVELTA", "055 DE-ESSER"}},
        {1000, 0, 181, {"0.0dB", "+0.1dB"}, {"+18.0dB"}},
        {1001, 0, 90, {"1dB", "2dB"}, {"90dB"}},
    };
    for (const auto& c : cases) {
        const QStringList* texts = NSValueNames::texts(c.type, c.variant);
        // Has to be an ASSERT, because the pointer is dereferenced next. It ends the whole test,
        // so the rows after a missing table are not looked at.
        ASSERT_NE(texts, nullptr) << c.type;
        // The size is settled before the ends are compared, because the start of the tail is
        // worked out from it: for table 6, 16 - 2 = 14, where "20:1" and "Inf:1" stand.
        ASSERT_EQ(texts->size(), c.size) << c.type << " variant " << c.variant;
        EXPECT_EQ(texts->mid(0, c.first.size()), c.first) << c.type << " variant " << c.variant;
        EXPECT_EQ(texts->mid(texts->size() - c.last.size()), c.last) << c.type << " variant " << c.variant;
    }
}

// Many of these indexes are where one group of names gives way to the next, so a group one entry
// too long or too short shifts them. Entries 8 and 9 of table 23 also fix the padding: "CH 9" has
// a space where "CH10" has a digit.
TEST(ValueNames, StatedEntriesInsideTheTables) {
    const struct {
        int type;
        int variant;
        int index;
        const char* text;
    } cases[] = {
        {3, 0, 823, "0.00dB"},   {3, 0, 200, "-44.60dB"},   {15, 0, 49, "AD1L"},
        {15, 0, 57, "S1-1"},     {15, 0, 121, "FX1L"},      {15, 0, 137, "GEQOUT1"},
        {15, 0, 149, "2TR D1L"}, {15, 0, 155, "2TR A1L"},   {15, 0, 159, "GEQOUT13"},
        {14, 0, 105, "GEQIN1"},  {16, 0, 25, "INS CH1"},    {16, 0, 73, "INS STIN1L"},
        {17, 0, 37, "DIR CH1"},  {17, 0, 188, "MONITOR L"}, {18, 0, 57, "INS MIX1"},
        {23, 0, 8, "CH 9"},      {23, 0, 9, "CH10"},        {23, 0, 48, "STIN1L"},
        {23, 0, 56, "FXRTN1L"},  {23, 0, 64, "MIX1"},       {23, 0, 88, "MATRIX1"},
        {23, 1, 46, "CH24"},     {23, 1, 47, "CH48"},       {23, 1, 48, "STIN1L"},
        {25, 0, 89, "FX1L"},     {4, 0, 52, "1.84ms"},      {4, 0, 179, "441ms"},
        {10, 0, 4, "20.0Hz"},    {10, 0, 124, "20.0kHz"},   {10, 0, 127, "23.6kHz"},
    };
    // The list pointer and the index are used unchecked here, so a new row must name a table that
    // exists and an index inside it.
    for (const auto& c : cases)
        EXPECT_EQ(NSValueNames::texts(c.type, c.variant)->at(c.index), QString::fromLatin1(c.text))
            << c.type << "/" << c.index;
}

// Every text of the level tables and the Q scales, each written as a plain print of its value
// would write it: hundredths of a dB with one decimal up to the coarse boundary and two after it,
// a sign only below zero (also between -1 and 0 dB), the fraction's zeros kept.
TEST(ValueNames, LevelAndQTextsPrintTheirValuesDigitForDigit) {
    // Builds the expected text from integers alone, so no floating-point rounding gets in. For
    // -4460 with two decimals, the magnitude 4460 splits into 44 and 60 and gives "-44.60dB".
    const auto printed = [](int hundredths, int decimals, const char* suffix) {
        const int magnitude = std::abs(hundredths);
        // With one decimal the last digit is cut off, not rounded. With two, the fraction is
        // padded, so that 5 hundredths give "05" and not "5".
        const QString fraction = decimals == 1 ? QString::number(magnitude % 100 / 10)
                                               : QString::asprintf("%02d", magnitude % 100);
        // The sign comes from the whole value, not from the quotient: -5 / 100 is 0 in integer
        // division, and "-0.05dB" would lose its minus.
        return QString::asprintf("%s%d.", hundredths < 0 ? "-" : "", magnitude / 100) + fraction +
               QLatin1String(suffix);
    };
    const auto& law = NSValueNames::faderLevelTable();
    const QStringList& fader = *NSValueNames::texts(3, 0);
    ASSERT_EQ(fader.size(), NSValueNames::kFaderPositions);
    // Position 0 is left out, since "-InfdB" is not a print of -32768. Position 33, at -7800, is
    // the last with one decimal and reads "-78.0dB"; from 34 on there are two.
    for (int p = 1; p < NSValueNames::kFaderPositions; ++p)
        ASSERT_EQ(fader.at(p), printed(law[std::size_t(p)], p <= 33 ? 1 : 2, "dB")) << "fader position " << p;

    // The second scale's law is its own: each text reads back as a value that prints to the same
    // text, and the values rise to 0 dB through the fractions of the last dB.
    const QStringList& second = *NSValueNames::texts(13, 0);
    ASSERT_EQ(second.size(), NSValueNames::kFaderPositions);
    // No parsed level lies below this start value, so the order check at position 1 has nothing to
    // fail against.
    int previous = -32768;
    for (int p = 1; p < NSValueNames::kFaderPositions; ++p) {
        const QString& text = second.at(p);
        // The suffix is asserted first because chopped(2) below removes the last two characters
        // whatever they are.
        ASSERT_TRUE(text.endsWith(QLatin1String("dB"))) << text.toStdString();
        // Rounding is needed because the product may fall just short of the whole number: 1.15 *
        // 100 is slightly under 115 in a double, and a plain cast would give 114.
        const int hundredths = qRound(text.chopped(2).toDouble() * 100);
        // This scale changes from one decimal to two after position 22, not after 33 as the fader
        // scale does.
        ASSERT_EQ(text, printed(hundredths, p <= 22 ? 1 : 2, "dB")) << "second scale position " << p;
        ASSERT_GE(hundredths, previous) << "second scale position " << p;
        previous = hundredths;
    }
    EXPECT_EQ(second.at(NSValueNames::kFaderPositions - 2), QStringLiteral("-0.05dB"));

    // The Q scales print what their numbers hold: one decimal from 1.00 up, two below.
    for (const int type : {9, 109}) {
        const std::span<const float> numbers = NSValueNames::numbers(type);
        const QStringList& texts = *NSValueNames::texts(type, 0);
        // Without this an empty number table would skip the loop and let the test pass unchecked.
        ASSERT_FALSE(numbers.empty());
        // The loop runs over the numbers and not the texts: table 109 has 41 numbers but 45 texts,
        // the last four blank.
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            const int hundredths = qRound(numbers[i] * 100);
            // 12.5 becomes 1250 hundredths and prints as "12.5" with one decimal; 0.11 becomes 11
            // and prints as "0.11" with two.
            EXPECT_EQ(texts.at(qsizetype(i)), printed(hundredths, hundredths >= 100 ? 1 : 2, ""))
                << "type " << type << " entry " << i;
        }
    }
}

// Every text of every table as it was when the tables were still printed piece by piece with
// QString::arg (their texts are now written in place): each table's count and a digest of its texts
// joined with a separator none holds, recorded from the printed tables. A digit, space, zero or
// sign written differently anywhere changes its table's digest.
TEST(ValueNames, EveryTableKeepsTheTextsItsPrintedFormHad) {
    // A variant has a row only where it returns a list of its own; one that falls back to variant
    // 0 must not be added. A deliberate change to a text needs a new digest here, and a new count
    // if entries come or go.
    const struct {
        int type, variant;
        qsizetype count;
        const char* digest;
    } tables[] = {
        {1, 0, 4, "11d1fa8e502e6ac2"},     {2, 0, 127, "79ddc3588ef9645c"},
        {3, 0, 1024, "7c4dd9c8f3a2ed09"},  {4, 0, 216, "ae5448fb5bc3d257"},
        {4, 1, 216, "a12179dcbb25c3b8"},   {4, 2, 216, "a1bf014f536b6161"},
        {4, 3, 216, "cf00be705764023d"},   {5, 0, 160, "f673ae1c2c6fc70f"},
        {5, 1, 160, "17fb3a67b6818e4a"},   {5, 2, 160, "e07dc37dfdc84779"},
        {5, 3, 160, "7718a7c416fe2322"},   {6, 0, 16, "b7a502e1e065b5c5"},
        {7, 0, 181, "c96051d33419a2ab"},   {8, 0, 6, "40a5c098dc0a5775"},
        {9, 0, 45, "9bd665d0c1c07ab3"},    {10, 0, 132, "6412df3e21f1c119"},
        {13, 0, 1024, "70e7cd452a03b9bc"}, {14, 0, 131, "615e20d97d44b042"},
        {15, 0, 167, "072d1e0c9e4cd6f2"},  {16, 0, 120, "caee15475edd4a93"},
        {16, 1, 120, "5ed310c3d593493f"},  {17, 0, 195, "bf93ea1298c38f0f"},
        {17, 1, 193, "60939b2d38aba486"},  {18, 0, 96, "fdd73d4246693678"},
        {18, 1, 96, "8e4f7a6d55fc01c4"},   {20, 0, 260, "ad6070cd51df936c"},
        {23, 0, 100, "b53864bbcf9f0633"},  {23, 1, 100, "74ad9a7d9cb96884"},
        {24, 0, 71, "e5de21c3f8cd9449"},   {25, 0, 111, "b011af75df20dc0a"},
        {29, 0, 426, "0ceb05a79ccbc705"},  {29, 1, 426, "032ebad3c88a35d3"},
        {30, 0, 48, "50637c95d2a695b1"},   {31, 0, 258, "851c7f9bafba09e2"},
        {37, 0, 160, "9aa853b933781dde"},  {37, 1, 160, "bfae03207ef97d46"},
        {40, 0, 134, "f97a0f6aae8ceedd"},  {40, 1, 134, "6130bb368a2b88cb"},
        {109, 0, 45, "ccdd35b8277ec149"},  {123, 0, 100, "01e31d742c004bba"},
        {123, 1, 100, "59464993c6cf5b19"}, {151, 0, 167, "1b4920e80e097761"},
        {256, 0, 100, "842c1bcc4d9e9f54"}, {257, 0, 200, "144da6cf39143e6b"},
        {258, 0, 3, "5cbe22c3dd5ff405"},   {259, 0, 22, "120659b943aa43a6"},
        {260, 0, 55, "f5e057ff81696e85"},  {1000, 0, 181, "5f482aef60b866b8"},
        {1001, 0, 90, "948f42d9b4ca823c"},
    };
    // The separator keeps the borders between texts in the digest: without it "1", "23" and "12",
    // "3" would join to the same string. Only the first 16 hex digits of the SHA-1 are compared,
    // which is the length the rows store.
    const auto digest = [](const QStringList& texts) {
        return QString::fromLatin1(
            QCryptographicHash::hash(texts.join(QChar(0x1F)).toUtf8(), QCryptographicHash::Sha1)
                .toHex()
                .left(16));
    };
    int found = 0;
    // The range has to reach past the highest recorded type, 1001. A table with a type above 1100
    // or a variant above 3 would go unnoticed.
    for (int type = 0; type <= 1100; ++type)
        for (int variant = 0; variant < 4; ++variant) {
            const QStringList* texts = NSValueNames::texts(type, variant);
            // Pointers are compared, not contents: a fallback returns the very list of variant 0
            // and is skipped as already counted. A separate list with equal texts would still need
            // its own row.
            if (!texts || (variant > 0 && texts == NSValueNames::texts(type, 0)))
                continue;
            ++found;
            const auto known = std::find_if(std::begin(tables), std::end(tables), [&](const auto& t) {
                return t.type == type && t.variant == variant;
            });
            // Has to stop the test, since the found row is read in the next lines.
            ASSERT_NE(known, std::end(tables)) << "a table not recorded: " << type << "/" << variant;
            EXPECT_EQ(texts->size(), known->count) << type << "/" << variant;
            EXPECT_EQ(digest(*texts), QLatin1String(known->digest)) << type << "/" << variant;
        }
    // The loop looks only at tables that exist, so a recorded table that has disappeared shows up
    // in this count alone.
    EXPECT_EQ(found, int(std::size(tables)));
}

// Choice s of the effect-type list names the type that selection s loads
// (the effect library's preset s + 1), so picking a name loads that type.
TEST(ValueNames, EffectTypeListFollowsTheSelectionTable) {
    const QStringList* list = NSValueNames::texts(260, 0);
    ASSERT_NE(list, nullptr);
    // Equal lengths are required before the loop uses one index for both the list and the
    // selection table.
    ASSERT_EQ(list->size(), int(gEffectSelectionTypes.size()));
    EXPECT_EQ(list->at(43), QStringLiteral("044 M.BAND DYNA."));
    EXPECT_EQ(list->at(44), QStringLiteral("045 M.BAND COMP"));
    for (int s = 0; s < list->size(); ++s) {
        // Room for 16 characters and a terminator. The zero fill keeps the name terminated as long
        // as no more than 16 characters are written.
        char name[17] = {};
        effectTypeName(gEffectSelectionTypes[std::size_t(s)], name);
        // mid(4) drops the three-digit number and its space, turning "001 REVERB HALL" into
        // "REVERB HALL". Trimming the other side removes any padding around the name.
        EXPECT_EQ(list->at(s).mid(4), QString::fromLatin1(name).trimmed()) << s;
    }
}

// The comparisons are between pointers: a variant without a table of its own returns the list of
// variant 0 itself, while type 11 has no table and gives null.
TEST(ValueNames, VariantsFallBackAndFollowTheirSwitch) {
    EXPECT_EQ(NSValueNames::texts(15, 1), NSValueNames::texts(15, 0));
    EXPECT_EQ(NSValueNames::texts(3, 2), NSValueNames::texts(3, 0));
    EXPECT_NE(NSValueNames::texts(4, 1), NSValueNames::texts(4, 0));
    EXPECT_EQ(NSValueNames::texts(11, 0), nullptr);
    // Following pair mode and having a second list are separate matters: type 15 is listed here
    // although its variant 1 falls back to variant 0, while types 4 and 5 have lists of their own
    // per variant and do not follow it.
    for (int type : {15, 16, 17, 18, 23, 29, 37, 40, 123})
        EXPECT_TRUE(NSValueNames::variantFollowsPairMode(type)) << type;
    for (int type : {3, 4, 5, 20, 151})
        EXPECT_FALSE(NSValueNames::variantFollowsPairMode(type)) << type;
    // The same sample counts read shorter at higher rates.
    EXPECT_EQ(NSValueNames::texts(5, 1)->first(), QStringLiteral("5ms"));
}

// Where a text reads "-InfdB" the number is finite and lies below the next entry: -141 before
// -138.0dB in table 3, -95 before -90dB in table 30. Blank texts at the end of a table have no
// number, and a type without numbers gives an empty span.
TEST(ValueNames, NumberTablesMatchTheirTexts) {
    EXPECT_EQ(NSValueNames::numbers(3).size(), 1024u);
    EXPECT_FLOAT_EQ(NSValueNames::numbers(3)[0], -141.0f);
    EXPECT_FLOAT_EQ(NSValueNames::numbers(3)[823], 0.0f);
    EXPECT_EQ(NSValueNames::numbers(9).size(), 45u);
    EXPECT_EQ(NSValueNames::numbers(10).size(), 128u);
    EXPECT_FLOAT_EQ(NSValueNames::numbers(10)[126], 22400.0f);
    EXPECT_FLOAT_EQ(NSValueNames::numbers(10)[127], 23600.0f);
    EXPECT_EQ(NSValueNames::numbers(30).size(), 48u);
    EXPECT_FLOAT_EQ(NSValueNames::numbers(30)[0], -95.0f);
    EXPECT_EQ(NSValueNames::numbers(109).size(), 41u);
    EXPECT_TRUE(NSValueNames::numbers(4).empty());
    // Each number's text is its table's text at the same index.
    const QStringList* q = NSValueNames::texts(9, 0);
    for (std::size_t i = 0; i < NSValueNames::numbers(9).size(); ++i)
        EXPECT_FLOAT_EQ(q->at(qsizetype(i)).toFloat(), NSValueNames::numbers(9)[i]) << i;
}

// Table 9 starts 16.0, 14.0, 12.5. 14.5 is nearest to 14.0 and gives 1, while 15.0 lies midway and
// goes to the larger 16.0, index 0. Inputs beyond either end give the end entry, so 20.0 gives 0
// and 0.01 gives 44.
TEST(ValueFromFloat, NearestEntryWithTiesToTheLargerValue) {
    MemAPIPtr api = makeMemAPI();
    const struct {
        int type;
        // For the negative types and for type 42 the input is scaled or shifted, then cut towards
        // zero: type -7 counts tenths, so -1.29 becomes -12.9 and then -12; type -11 adds 20, so
        // 3.7 becomes 23; type -3 is 10 minus the input, so 4 gives 6.
        float x;
        int expected;
    } cases[] = {
        {9, 14.5f, 1},   {9, 15.0f, 0},     {9, 20.0f, 0},     {9, 0.01f, 44},  {3, 0.0f, 823},
        {3, -200.0f, 0}, {3, 10.0f, 1023},  {10, 1000.0f, 72}, {109, 10.0f, 0}, {30, 100.0f, 47},
        {-11, 3.7f, 23}, {-7, -1.29f, -12}, {-6, 1.0f, 100},   {-3, 4.0f, 6},   {42, 7.9f, 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(api->MAPI_valueFromFloat(c.type, c.x, 0), c.expected) << c.type << " " << c.x;
}

// Negative types work the text out from the number: type -3 shows 10 - n, so 4 reads "+6dB" and 12
// reads "-2dB"; type -8 counts tenths and drops the fraction towards zero, so 125 and -125 read
// "+12dB" and "-12dB".
TEST(ValueText, NegativeTypesFormatNumbers) {
    MemAPIPtr api = makeMemAPI();
    const struct {
        int type;
        int n;
        // The two rows with an empty text are indexes just outside table 3. They must still return
        // kMAPI_OK, so the status alone does not tell a caller that the value was out of range.
        QString text;
    } cases[] = {
        {-11, 25, "5dB"},
        {-10, -3, "-3"},
        {-9, -70, QStringLiteral("-") + kInfinity + QStringLiteral("dB")},
        {-9, -12, "-12dB"},
        {-8, 125, "+12dB"},
        {-8, -125, "-12dB"},
        {-7, 5, "+0.5"},
        {-6, 250, "2.50ms"},
        {-5, 0, "0.0dB"},
        {-4, -15, "-1.5dB"},
        {-3, 4, "+6dB"},
        {-3, 12, "-2dB"},
        {-2, 40, "40ms"},
        {-1, -70, "-70dB"},
        {6, 15, kInfinity + QStringLiteral(":1")},
        {3, 0, QStringLiteral("-") + kInfinity + QStringLiteral("dB")},
        {3, 823, "0.00dB"},
        {3, 1024, QString()},
        {3, -1, QString()},
    };
    for (const auto& c : cases) {
        // A fresh string per row keeps one row's text from standing in for the next one's.
        QString text;
        EXPECT_EQ(api->MAPI_valueText(0, c.type, &text, nullptr, c.n, false, 1, 0), kMAPI_OK) << c.type;
        EXPECT_EQ(text, c.text) << c.type << " " << c.n;
    }
}

// kMAPI_Partial here still comes with a usable text, the plain number, so callers should not treat
// it as a failure without output.
TEST(ValueText, TypeWithoutTableGivesTheNumberAndSaysSo) {
    MemAPIPtr api = makeMemAPI();
    QString text;
    EXPECT_EQ(api->MAPI_valueText(0, 11, &text, nullptr, 42, false, 1, 0), kMAPI_Partial);
    EXPECT_EQ(text, QStringLiteral("42"));
    // A null text pointer is accepted here, unlike in MAPI_translateErrorCode.
    EXPECT_EQ(api->MAPI_valueText(0, 3, nullptr, nullptr, 5, false, 1, 0), kMAPI_OK);
}

TEST(StringList, ListsEveryTextOrRefuses) {
    MemAPIPtr api = makeMemAPI();
    // Starts with an entry in it, to show that the call replaces the contents instead of appending
    // to them.
    QStringList list{QStringLiteral("old")};
    EXPECT_EQ(api->MAPI_stringList(258, &list), kMAPI_OK);
    EXPECT_EQ(list, (QStringList{" - ", "MMC", "RS422"}));
    EXPECT_EQ(api->MAPI_stringList(10, &list), kMAPI_OK);
    EXPECT_EQ(list.size(), 132);
    // A type without a table also empties the list, so the 132 texts of the call before must not
    // remain.
    EXPECT_EQ(api->MAPI_stringList(11, &list), kMAPI_Partial);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(api->MAPI_stringList(258, nullptr), kMAPI_Partial);
}

} // namespace

namespace {

// The parameters whose controls show their value through the pan texts
// (display type 2): a named parameter, or every parameter of the module.
const struct {
    const char* address;
    // When set, the checks run from the resolved parameter to the last one of the module, so the
    // address has to name the first pan parameter; those before it would be passed over.
    bool wholeModule;
} kPanLikeRows[] = {
    {"00kInputPan/kChannelPan", false},
    {"00kBackupInputPan/kChannelPan", false},
    {"00kInputToMixPan/kMix0102Pan", true},
    {"00kMixToStereo/kMixToStereoPan", false},
    {"00kMixToMatrixPan/kToMatrixPan0102", true},
    {"00kStereoToMatrixPan/kToMatrixPan0102", true},
    {"00kMixBalance/kBalance", true},
    {"00kMatrixBalance/kBalance", true},
    {"00kStereoBalance/kBalance", true},
};

} // namespace

// Ties the parameter limits to the length of the text list: the values -63 to 63 are 127 steps,
// and value + 63 is the index, so -63 reads entry 0 and 63 reads entry 126. A wider parameter
// would index past the texts.
TEST(PanTexts, EveryPanLikeParameterSpansThePanTextsAndNoMore) {
    MemAPIPtr api = makeMemAPI();
    QStringList pan;
    ASSERT_EQ(api->MAPI_stringList(2, &pan), kMAPI_OK);
    ASSERT_EQ(pan.size(), 127);
    const int mask = api->MAPI_dirtyMaskAll(nullptr);
    int checked = 0;
    for (const auto& row : kPanLikeRows) {
        SCOPED_TRACE(row.address);
        IMemAPI::TAddressList list;
        ASSERT_EQ(api->MAPI_resolveNamedAddress(&list, QString::fromLatin1(row.address)), kMAPI_OK);
        // Checked before the first address is read; only that one is used, whatever the count.
        ASSERT_GT(list.count, 0u);
        const short module = list.addresses[0].element;
        const short first = list.addresses[0].parameter;
        // The address array is the caller's to delete, so module and parameter are copied out
        // first.
        delete[] list.addresses;
        // Parameters count from 0, so the last one is the count less one. For a single named
        // parameter the loop runs once.
        const int last = row.wholeModule ? int(api->MAPI_numParams(module, nullptr)) - 1 : first;
        const int channels = int(api->MAPI_numChannels(module, nullptr));
        for (int parameter = first; parameter <= last; ++parameter) {
            for (int channel = 0; channel < channels; ++channel) {
                const short p = short(parameter), c = short(channel);
                const int minimum = api->MAPI_minValue(module, p, c, nullptr);
                const int maximum = api->MAPI_maxValue(module, p, c, nullptr);
                ASSERT_EQ(minimum, -63) << "parameter " << parameter << " channel " << channel;
                ASSERT_EQ(maximum, 63) << "parameter " << parameter << " channel " << channel;
                ASSERT_EQ(api->MAPI_defaultValue(module, p, c, 0, nullptr), 0);
                ++checked;
            }
            // The ends and the centre read as the texts name them.
            for (const auto& [value, text] : {std::pair{-63, "L63"}, {0, "Center"}, {63, "R63"}})
                EXPECT_EQ(pan.at(value + 63), QLatin1String(text));
            // A wider value is never stored.
            for (int wide : {127, -128, 64, -64}) {
                // The limits are tried from both sides, one step outside (64, -64) and far outside
                // (127, -128), on channel 0 only.
                api->MAPI_setValue(module, short(parameter), 0, wide, mask, 0);
                const int stored = api->MAPI_getValue(module, short(parameter), 0, false, nullptr);
                // Only the range of the stored value is checked, so clamping the write and
                // refusing it both pass.
                EXPECT_GE(stored, -63) << "wrote " << wide;
                EXPECT_LE(stored, 63) << "wrote " << wide;
            }
        }
    }
    // Guards against loops that ran too little: a module reporting no channels would otherwise
    // pass without a single check.
    EXPECT_GT(checked, 48 * 14);
}

TEST(PanTexts, TheInputSourcesNameTheTwoTrackInputs) {
    MemAPIPtr api = makeMemAPI();
    QStringList sources;
    ASSERT_EQ(api->MAPI_stringList(15, &sources), kMAPI_OK);
    ASSERT_EQ(sources.size(), 167);
    // Covers entries 149 to 158, the whole run between the names before it and "GEQOUT13" at 159.
    EXPECT_EQ(sources.mid(149, 10), QStringList({"2TR D1L", "2TR D1R", "2TR D2L", "2TR D2R", "2TR D3L",
                                                 "2TR D3R", "2TR A1L", "2TR A1R", "2TR A2L", "2TR A2R"}));
}

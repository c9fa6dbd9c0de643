// The 8-character texts of effect parameter values.
#include "console/rules/EffectFormat.h"
#include "console/rules/EffectTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Formats one value and returns the text. The buffer is filled with x first, so the check of
// out[8] proves that the formatter itself ends the text there, even when the text is shorter than
// eight characters. By default the rate is index 1, 48 kHz, and no effect type is set.
std::string text(int kind, int value, int sampleRate = 1, int type = -1, int roomSize = 0,
                 int* result = nullptr) {
    TEffectFormatContext c;
    c.sampleRate = sampleRate;
    c.type = type;
    c.roomSize = roomSize;
    char out[9];
    std::memset(out, 'x', sizeof out);
    const int r = formatEffectKind(kind, value, c, out);
    if (result)
        *result = r;
    EXPECT_EQ(out[8], 0);
    return std::string(out);
}

// Copies six characters and the terminating zero, so the input must be exactly six long. The point
// is then inserted in place.
std::string field(const char* in, int decimals) {
    char f[7];
    std::memcpy(f, in, 7);
    insertDecimalPoint(6, decimals, f);
    return std::string(f);
}

} // namespace

TEST(EffectFormat, InsertsTheDecimalPoint) {
    // The width stays six: the point and any added zeros use up leading blanks, and a minus sign
    // moves left in front of them.
    EXPECT_EQ(field("     5", 1), "   0.5");
    EXPECT_EQ(field("    -5", 1), "  -0.5");
    EXPECT_EQ(field("     5", 2), "  0.05");
    EXPECT_EQ(field("    -5", 2), " -0.05");
    // The single leading blank is just enough for the point, so all the digits survive.
    EXPECT_EQ(field(" 27300", 1), "2730.0");
    EXPECT_EQ(field("   123", 0), "   123");
}

TEST(EffectFormat, TextsOfTheStatedValues) {
    // clang-format off
    const struct {
        // The sample rate is an index: 0 is 44.1 kHz, 1 is 48 kHz and 3 is 96 kHz.
        int kind, value, sampleRate;
        const char* text;
    } cases[] = {
        {1, 5000, 1, " 500.0ms"},  // INI.DLY
        {1, 0, 1, "   0.0ms"},
        {8, 0, 1, "  Thru  "},     // HPF
        {8, 104, 1, " 8.00kHz"},
        {19, 99, 1, "     0% "},   // FB.GAIN: no sign for 0
        {19, 198, 1, "   +99% "},
        {19, 0, 1, "   -99% "},
        {10, 0, 1, "   OFF  "},    // GATE LVL
        {10, 61, 1, "     0dB"},
        {139, 48000, 1, "1000.0ms"}, // START at 48 kHz
        {139, 48000, 3, " 500.0ms"}, // and at 96 kHz
        {0, 83, 1, "  99.0s "},    // REV TIME through table 0
        {0, 0, 1, "   0.3s "},
        {48, 0, 1, "  0.05Hz"},    // FREQ. in 0.05 Hz steps
        {48, 799, 1, " 40.00Hz"},
        {39, 1, 1, "    ON  "},    // SYNC
        {24, 27300, 1, "2730.0ms"},
        {16, 199, 1, "  20.0  "},  // ROOMSIZE
        {12, 0, 0, " 0.02ms "},    // HOLD at 44.1 kHz
        {12, 215, 0, "  2.13s "},
        {13, 0, 0, "    6ms "},    // DECAY
        {13, 159, 0, "  46.0s "},
    };
    // clang-format on
    for (const auto& c : cases) {
        EXPECT_EQ(text(c.kind, c.value, c.sampleRate), c.text) << c.kind << " raw " << c.value;
    }
    // Raw 24 is the zero point and each step is half a decibel, so raw 48 gives (48 - 24) / 2 =
    // +12.0.
    EXPECT_EQ(text(63, 24), "   0.0dB");
    EXPECT_EQ(text(63, 48), " +12.0dB");
    EXPECT_EQ(text(64, 0), "  10.0  ") << "EQ Q";
    EXPECT_EQ(text(60, 0), " 21.2 Hz") << "LSH F from the fifth frequency";
    EXPECT_EQ(text(62, 0), "  100 Hz") << "EQ F from 100 Hz";
}

TEST(EffectFormat, NotesAreGlyphPairsAndSayWhatTheyAre) {
    int result = 0;
    // Note 0 means no note. Note texts have six characters instead of eight.
    EXPECT_EQ(text(37, 0, 1, -1, 0, &result), " ---- ");
    EXPECT_EQ(result, 0x21);
    const std::string quarter = text(37, 9, 1, -1, 0, &result);
    // The note is drawn by two neighbouring glyphs of the display's character set, so the bytes
    // are not readable text.
    EXPECT_EQ(quarter, std::string("  \x92\x93  "));
    EXPECT_EQ(result, 0x21);
    text(38, 5, 1, -1, 0, &result);
    // Bit 0 says that a text was made. The higher bit tells a note that sets a time, 0x20, from
    // one that sets a frequency, 0x40.
    EXPECT_EQ(result, 0x41) << "a note of a frequency";
}

TEST(EffectFormat, RatiosAndInfinity) {
    // COMPT4X ratio: the last entry is infinity.
    EXPECT_EQ(text(282, 120), std::string("    \x10\x11  "));
    // The decimals shrink as the ratio grows, so three digits remain: 1.00, 10.0, 100.
    EXPECT_EQ(text(282, 0), "  1.00  ");
    EXPECT_EQ(text(282, 86), "  10.0  ");
    EXPECT_EQ(text(282, 115), "   100  ");
    EXPECT_EQ(text(172, 15), std::string("  \x10\x11:1  "));
}

TEST(EffectFormat, VrbQReverbTimeFollowsTheRoomSize) {
    // VRB-Q ROOM at room size 19: the table time itself.
    EXPECT_EQ(text(206, 69, 1, 59, 19), " 30.00s ");
    // The last two arguments are the type and the room size. Type 60 has its own range of times,
    // which starts at 0.18 s for room size 0.
    EXPECT_EQ(text(206, 0, 1, 60, 0), "  0.18s ");
    int result = 0;
    text(206, 0, 1, 7, 0, &result);
    // Bit 0 is clear, so the caller can tell that no text was made.
    EXPECT_EQ(result, 2) << "another type has no reverb time";
}

TEST(EffectFormat, LimitTexts) {
    TEffectFormatContext c;
    EXPECT_STREQ(effectLimitText(1, true, c), "500m");
    EXPECT_STREQ(effectLimitText(8, false, c), "Thru");
    const struct {
        int kind;
        bool maximum;
        // One text for each sample rate index. An m stands for milliseconds, and a bare number is
        // in seconds.
        const char* texts[4];
    } rates[] = {
        {12, false, {"0.02m", "0.02m", "0.01m", "0.01m"}},
        {12, true, {"2.13", "1.96", "1.06", "981m"}},
        {13, false, {"6m", "5m", "3m", "3m"}},
        {296, true, {"46.0", "42.3", "23.0", "21.1"}},
        {139, true, {"5941m", "5458m", "2970m", "2729m"}},
    };
    for (const auto& r : rates)
        for (int f = 0; f < 4; ++f) {
            c.sampleRate = f;
            EXPECT_STREQ(effectLimitText(r.kind, r.maximum, c), r.texts[f]) << r.kind << " at " << f;
        }
    const struct {
        int type;
        const char *minimum, *maximum;
    } reverbs[] = {{60, "0.18", "17.58"}, {59, "0.15", "15.25"}, {58, "0.10", "10.30"}};
    // The reverb time has no limits of its own: they follow from the type and, as set here, room
    // size 0.
    for (const auto& r : reverbs) {
        c.type = r.type;
        c.roomSize = 0;
        EXPECT_STREQ(effectLimitText(206, false, c), r.minimum) << r.type;
        EXPECT_STREQ(effectLimitText(206, true, c), r.maximum) << r.type;
    }
}

TEST(EffectFormat, HoldAndDecayTablesKeepTheStatedTimes) {
    // Hold times count hundredths of a millisecond, so 2 is 0.02 ms.
    EXPECT_EQ(effectHoldTime(0, 0), 2);
    EXPECT_EQ(effectHoldTime(0, 52), 184);
    EXPECT_EQ(effectHoldTime(0, 179), 44120);
    // 2136.20 ms. The text for this entry is 2.13s, so digits are cut off and not rounded.
    EXPECT_EQ(effectHoldTime(0, 215), 213620);
    EXPECT_EQ(effectDecayTime(0, 0), 6);
    // Decay times count whole milliseconds. 46063 is shown as 46.0s, again cut off.
    EXPECT_EQ(effectDecayTime(0, 159), 46063);
    for (int f = 0; f < 4; ++f)
        for (int a = 1; a <= 215; ++a)
            EXPECT_GT(effectHoldTime(f, a), effectHoldTime(f, a - 1)) << f << "/" << a;
}

TEST(EffectFormat, EveryKindAndValueGivesEightCharactersOrNone) {
    TEffectFormatContext c;
    // The reverb time kind makes a text only for a VRB-Q type. Without this it would return 2 and
    // fail the check of bit 0.
    c.type = 58;
    for (int k = 0; k < NSEffect::kKindCount; ++k) {
        const int maximum = gEffectParamKindTable[std::size_t(k)].rawMaximum;
        // Long ranges are sampled at roughly a thousand points: a maximum of 27300 gives a step of
        // 27. Shorter ranges are tried in full.
        const int step = maximum > 2000 ? maximum / 997 : 1;
        // The loop runs one past the maximum, so where the step is 1, a raw value just out of
        // range must also give a proper text.
        for (int v = 0; v <= maximum + 1; v += step) {
            char out[9];
            const int r = formatEffectKind(k, v, c, out);
            ASSERT_TRUE(r & 1) << "kind " << k << " raw " << v;
            const std::size_t n = std::strlen(out);
            // Eight characters is the normal width, six is a note, and an empty text is allowed.
            ASSERT_TRUE(n == 8 || n == 6 || n == 0) << "kind " << k << " raw " << v << " '" << out << "'";
        }
    }
    char out[9];
    // A kind outside the table returns 4, with bit 0 clear, and leaves an empty text instead of an
    // unset buffer.
    EXPECT_EQ(formatEffectKind(303, 0, c, out), 4);
    EXPECT_EQ(formatEffectKind(-1, 0, c, out), 4);
    EXPECT_STREQ(out, "");
}

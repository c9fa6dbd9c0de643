/*
 * Checks the conversion between fader values (0 to 1023), positions on a scale of 0 to 5046 and
 * step numbers, first at known points and then through the memory API calls. The closing test
 * compares FaderLaw with a second statement of the same arithmetic for every step count from 1 to
 * 255, so a change of the law has to be made in both places.
 */
#include "memapi/FaderLaw.h"
#include "tests/support/memapi/TestMemAPI.h"

#include <gtest/gtest.h>

TEST(FaderLaw, PositionsAtSegmentEnds) {
    struct Case {
        int value, position;
    } cases[] = {{0, 0},      {123, 246},  {124, 252},   {423, 2046}, {424, 2049},
                 {623, 2646}, {624, 2652}, {1023, 5046}, {-5, 0},     {2000, 5046}};
    for (const Case& c : cases)
        EXPECT_EQ(FaderLaw::position(c.value), c.position) << c.value;
}

TEST(FaderLaw, StepsAndValuesOfTheKnownPoints) {
    // Value 823 lies at position 6 * 823 - 1092 = 3846, and 3846 * 256 / 5046 gives step 195. Step
    // 195 leads back to 825, not 823, because several values share one step.
    EXPECT_EQ(FaderLaw::stepFromValue(823, 255), 195);
    EXPECT_EQ(FaderLaw::valueFromStep(195, 255), 825);
    EXPECT_EQ(FaderLaw::stepFromValue(1023, 255), 255);
    EXPECT_EQ(FaderLaw::stepFromValue(0, 255), 0);
}

TEST(FaderLaw, EveryStepCountRunsFromOffToFullWithoutGoingBack) {
    for (int n = 1; n <= 255; ++n) {
        EXPECT_EQ(FaderLaw::valueFromStep(0, n), 0) << n;
        EXPECT_EQ(FaderLaw::valueFromStep(n, n), 1023) << n;
        for (int s = 1; s <= n; ++s)
            ASSERT_GE(FaderLaw::valueFromStep(s, n), FaderLaw::valueFromStep(s - 1, n)) << n << " " << s;
    }
}

TEST(FaderLaw, MemoryApiConvertsOnlyFaderParameters) {
    TestMemAPI api;
    struct Case {
        short element, parameter;
        bool fader;
    } cases[] = {{39, 0, true},  {62, 3, true},   {81, 0, true},    {95, 0, true},
                 {111, 0, true}, {206, 14, true}, {206, 13, false}, {40, 0, false}};
    for (const Case& c : cases) {
        int inOut = 0x1FF; // only the low byte counts: 255 steps
        const long result = api.MAPI_faderStepFromValue(&inOut, c.element, c.parameter, 823);
        EXPECT_EQ(result, c.fader ? kMAPI_OK : kMAPI_Failed) << c.element << "/" << c.parameter;
        if (c.fader) {
            EXPECT_EQ(inOut, 195);
        }
    }
    int inOut = 255;
    EXPECT_EQ(api.MAPI_faderValueFromStep(&inOut, 39, 0, 195), kMAPI_OK);
    EXPECT_EQ(inOut, 825);
}

TEST(FaderLaw, ZeroStepsIsRefusedInsteadOfDividingByZero) {
    TestMemAPI api;
    // The low byte, which holds the step count, is 0 here; a refused call must leave inOut as it
    // was.
    int inOut = 0x100;
    EXPECT_EQ(api.MAPI_faderValueFromStep(&inOut, 39, 0, 3), kMAPI_Failed);
    EXPECT_EQ(inOut, 0x100);
}

// The law as stated, worked in 64 bits, against every (n, step) pair and every (value, n) pair.
namespace {
long long statedValueOfStep(long long step, long long n) {
    // 5167104 is 5046 * 1024, so a is the position times 16384. The branches below each invert one
    // segment, with an offset that rounds to the nearest value; the full step gives (5046 - 2643)
    // / 6 + 623 = 1023 after truncation.
    const long long a = (step * 5167104 / n) * 16;
    if (a <= 246LL * 16384)
        return (a + 16384) / 32768;
    if (a <= 2046LL * 16384)
        return (a - 243LL * 16384) / 98304 + 123;
    if (a <= 2646LL * 16384)
        return (a - 33497088) / 49152 + 423;
    if (a <= 5046LL * 16384)
        return (a - 2643LL * 16384) / 98304 + 623;
    return 1023;
}
long long statedStepOfValue(long long v, long long n) {
    const long long c = v <= 123 ? 2 * v : v <= 423 ? 6 * v - 492 : v <= 623 ? 3 * v + 777 : 6 * v - 1092;
    // Value 1023 would give n + 1, one step too many, so the top position is mapped to n directly.
    return c < 5046 ? c * (n + 1) / 5046 : n;
}
} // namespace

TEST(FaderLaw, EveryStepOfEveryStepCountFollowsTheStatedLaw) {
    for (int n = 1; n <= 255; ++n) {
        for (int s = 0; s <= n; ++s)
            ASSERT_EQ(FaderLaw::valueFromStep(s, n), statedValueOfStep(s, n)) << "n " << n << " step " << s;
        for (int v = 0; v <= 1023; ++v)
            ASSERT_EQ(FaderLaw::stepFromValue(v, n), statedStepOfValue(v, n)) << "n " << n << " value " << v;
    }
}

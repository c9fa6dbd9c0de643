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
        if (c.fader)
            EXPECT_EQ(inOut, 195);
    }
    int inOut = 255;
    EXPECT_EQ(api.MAPI_faderValueFromStep(&inOut, 39, 0, 195), kMAPI_OK);
    EXPECT_EQ(inOut, 825);
}

TEST(FaderLaw, ZeroStepsIsRefusedInsteadOfDividingByZero) {
    TestMemAPI api;
    int inOut = 0x100;
    EXPECT_EQ(api.MAPI_faderValueFromStep(&inOut, 39, 0, 3), kMAPI_Failed);
    EXPECT_EQ(inOut, 0x100);
}

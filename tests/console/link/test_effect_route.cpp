// Parameters of kEffect that the effect display stands behind: reads,
// writes, console changes and texts go through the route.

#include "LinkTestSupport.h"

#include "console/link/EffectRoute.h"
#include "console/link/OrlanCMixerMemory.h"
#include "console/model/CElement.h"

#include <gtest/gtest.h>
#include <memory>

using namespace link_test;

namespace {

constexpr short kEffectType = 10;
constexpr int kRoutedType = 7;

// What the route was asked to do. The fixture owns the log and the route writes to it through a
// pointer, so the tests can still read it after the route has moved into the model.
struct RouteLog {
    struct Write {
        int unit, index, value;
        unsigned mask;
    };
    QList<Write> writes;
    QList<int> marked;
};

// Type 7 shows parameter 11 as display 3, 12 and 13 as the pair 4/5, 14 as
// the tempo (66); other parameters and types have no display.
class FakeRoute : public IEffectRoute {
public:
    explicit FakeRoute(RouteLog* log) : m_log(log) {}
    // Translates a module parameter into its display. On false the mapping is left as it was, so a
    // caller may use it only after true.
    bool paramFromAddress(int type, int parameter, TMapping* mapping) const override {
        if (type != kRoutedType)
            return false;
        switch (parameter) {
        case 11:
            *mapping = {3, kNoSecondIndex};
            return true;
        // Both parameters of a pair give the same mapping. Which display belongs to which
        // parameter is settled by paramAddress: 4 leads back to 12 and 5 to 13.
        case 12:
        case 13:
            *mapping = {4, 5};
            return true;
        case 14:
            *mapping = {66, kNoSecondIndex};
            return true;
        default:
            return false;
        }
    }
    bool paramAddress(int, int index, int* parameter) const override {
        // Indexed by display, with -1 where no parameter stands behind it. Tempo display 66 lies
        // outside the table and is answered separately.
        const int behind[] = {-1, -1, -1, 11, 12, 13};
        if (index == 66) {
            *parameter = 14;
            return true;
        }
        // The range is tested before the table is read; the order of these conditions keeps a bad
        // index from reaching the array.
        if (index < 0 || index > 5 || behind[index] < 0)
            return false;
        *parameter = behind[index];
        return true;
    }
    void paramInfo(int, int index, TInfo* info, int) override {
        // Each field has its own thousand plus the index, the minimum being the bare index, so a
        // result names both the field and the display it came from: 2003 is the maximum of display
        // 3.
        info->value = 1000 + index;
        info->maximum = 2000 + index;
        info->minimum = index;
        info->defaultValue = 3000 + index;
        info->flags = index == 3 || index == 66 ? 1 : (index == 5 ? 0x41 : 0);
        info->text = index == 66 ? QStringLiteral("120") : QStringLiteral("  ROOM \x10\x11  ");
    }
    bool setParam(int unit, int index, int value, unsigned mask) override {
        m_log->writes.append({unit, index, value, mask});
        return true;
    }
    void markParamDirty(int, int index, unsigned) override { m_log->marked.append(index); }

private:
    RouteLog* m_log;
};

// log is declared before api and so outlives it, along with the route inside that points to it.
// Channel 2 alone is set to the routed type, which leaves the other racks for comparison.
struct RouteFixture : ::testing::Test {
    RouteLog log;
    MemAPIPtr api = makeMemAPI();
    RouteFixture() {
        api->memoryModel()->setEffectRoute(std::make_unique<FakeRoute>(&log));
        api->MAPI_setValue(kEffect, kEffectType, 2, kRoutedType, kDirtyMaskAll, 0);
    }
};

TEST_F(RouteFixture, ReadsComeFromTheDisplayWhereItMaps) {
    long status = 1;
    EXPECT_EQ(api->MAPI_getValue(kEffect, 11, 2, false, &status), 1003);
    EXPECT_EQ(api->MAPI_minValue(kEffect, 11, 2, nullptr), 3);
    EXPECT_EQ(api->MAPI_maxValue(kEffect, 11, 2, nullptr), 2003);
    EXPECT_EQ(api->MAPI_defaultValue(kEffect, 11, 2, 0, &status), 3003);
    // The parameter behind the second display reads that one.
    EXPECT_EQ(api->MAPI_getValue(kEffect, 13, 2, false, nullptr), 1005);
    // Parameters 12 and 13 share one mapping but read different displays, 1004 from display 4 and
    // 1005 from display 5.
    EXPECT_EQ(api->MAPI_getValue(kEffect, 12, 2, false, nullptr), 1004);
    // Another rack runs another type: the module's own value.
    EXPECT_EQ(api->MAPI_getValue(kEffect, 11, 3, false, nullptr), 0);
    EXPECT_EQ(api->MAPI_getValue(kEffect, 20, 2, false, nullptr), 0);
}

TEST_F(RouteFixture, UserWritesGoToTheDisplayAndAreQueuedWhole) {
    HeldMemory held(*api);
    EXPECT_EQ(api->MAPI_setValue(kEffect, 13, 2, 55, kDirtyMaskObservers, 1), kMAPI_OK);
    ASSERT_EQ(log.writes.size(), 1);
    EXPECT_EQ(log.writes[0].unit, 2);
    EXPECT_EQ(log.writes[0].index, 5);
    EXPECT_EQ(log.writes[0].value, 55);
    // The caller asked for the observers alone; the console bit is added on the way to the route.
    EXPECT_EQ(log.writes[0].mask, kDirtyMaskObservers | kDirtyMaskConsole);
    // The mark sits on the module's parameter although the value went to the display and the
    // module still holds 0.
    EXPECT_TRUE(marked(*api, kEffect, 13, 2, kDirtyMaskConsole));
    EXPECT_EQ(api->elements()[kEffect]->getValue(2, 13, false, 2), 0) << "the module is not written";
}

TEST_F(RouteFixture, EditsTellTheWidgetsOfTheDisplayParameters) {
    ObserverCounter behindMain, following, written;
    api->MAPI_registerObserver(&behindMain, observerKey(kEffect, 12, 2), nullptr);
    api->MAPI_registerObserver(&following, observerKey(kEffect, 13, 2), nullptr);
    api->MAPI_registerObserver(&written, observerKey(kEffect, 11, 2), nullptr);
    EXPECT_EQ(api->MAPI_editValue(kEffect, 13, 2, 9, kDirtyMaskAll), kMAPI_OK);
    ASSERT_EQ(log.writes.size(), 1);
    EXPECT_EQ(log.writes[0].index, 5);
    EXPECT_EQ(log.marked, QList<int>{5});
    // Display 5 belongs to the pair 4/5, so an edit of parameter 13 also tells the widget on
    // parameter 12. Parameter 11 has a display of its own and hears nothing.
    EXPECT_EQ(behindMain.calls, 1);
    EXPECT_EQ(following.calls, 1);
    EXPECT_EQ(written.calls, 0);

    // From the console the module is written as it stands.
    EXPECT_EQ(api->MAPI_editValue(kEffect, 13, short(~2), 9, kDirtyMaskAll & ~kDirtyMaskConsole), kMAPI_OK);
    // The complemented channel, ~2, together with a mask lacking the console bit, marks the change
    // as the console's. The route's log does not grow, the module's channel 2 takes the 9, and the
    // observers are told again.
    EXPECT_EQ(log.writes.size(), 1);
    EXPECT_EQ(api->elements()[kEffect]->getValue(2, 13, false, 2), 9);
    EXPECT_EQ(behindMain.calls, 2);

    // A parameter the type does not show.
    EXPECT_EQ(api->MAPI_editValue(kEffect, 20, 2, 1, kDirtyMaskAll), -108);
    // Refused with -108, the edit does not fall back to writing the module.
    EXPECT_EQ(api->elements()[kEffect]->getValue(2, 20, false, 2), 0);
}

TEST_F(RouteFixture, TextsComeFromTheDisplay) {
    // The characters 0x10 and 0x11 in the display's text are expected back as this one character,
    // and the spaces around the text are gone.
    const QString infinity(QChar(0x20AC));
    const struct {
        int displayType;
        short parameter;
        int value;
        QString text;
    } cases[] = {
        {0, 11, 0, QStringLiteral("ROOM ") + infinity},
        {0, 12, 0, infinity},
        {4096, 12, 7, QStringLiteral("orv3_107.png")},
        {0, 14, 0, QStringLiteral("120 BPM")},
        {0, 20, 0, QString()},
    };
    for (const auto& c : cases) {
        // The old content shows whether the call writes the string at all: parameter 20 has no
        // display, yet the call succeeds and must leave the string empty.
        QString text = QStringLiteral("old");
        EXPECT_EQ(api->MAPI_valueText(2, c.displayType, &text, nullptr, c.value, false, kEffect, c.parameter),
                  kMAPI_OK);
        EXPECT_EQ(text, c.text) << c.parameter << " type " << c.displayType;
    }
}

} // namespace

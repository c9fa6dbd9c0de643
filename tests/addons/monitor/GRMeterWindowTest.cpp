// The output gain-reduction meter window on the console link's memory API,
// without a host: the level-label rule and what each memory API binds.
#include "addons/outputGRMeter/outputGRMeterAddOn.h"
#include "memapi/CSimpleNotifier_zel7a.h"
#include "tests/support/link/LinkMemAPI.h"
#include "SingleWindowChecks.h"
#include "widgets/graphs/CMeter_zel7a.h"

#include <gtest/gtest.h>

namespace {

// The row with 0x20AC loses just its two-letter unit, while the longer level texts lose their last
// three characters: "-44.60dB" becomes "-44.6", and "-138.0dB" becomes "-138." with a bare point
// at the end. A text of three characters or fewer, such as "0dB", has nothing left and gives an
// empty label.
TEST(OutputGRLevelText, KeepsInfinityAndCutsTheLastDigitAndUnitOfEveryOtherText) {
    const struct {
        QString table, shown;
    } rows[] = {
        {QStringLiteral("-") + QChar(0x20AC) + QStringLiteral("dB"), QStringLiteral("-") + QChar(0x20AC)},
        {QStringLiteral("0.00dB"), QStringLiteral("0.0")},
        {QStringLiteral("10.00dB"), QStringLiteral("10.0")},
        {QStringLiteral("-44.60dB"), QStringLiteral("-44.6")},
        {QStringLiteral("-138.0dB"), QStringLiteral("-138.")},
        // Texts outside the table: too short to cut gives an empty label.
        {QStringLiteral("dB"), QString()},
        {QString(), QString()},
        {QStringLiteral("0dB"), QString()},
    };
    for (const auto& row : rows)
        EXPECT_EQ(outputGRLevelText(row.table), row.shown) << row.table.toStdString();
}

// The notifier count is compared after every step, including those that pass a null or an already
// bound API. A switch to another API therefore has to replace the 36 notifiers, not add 36 more.
TEST(OutputGRMeterWindow, EachMemoryApiBindsOnceAndANullOneIsRefused) {
    link_test::MemAPIPtr api = link_test::makeMemAPI();
    link_test::MemAPIPtr other = link_test::makeMemAPI();
    outputGRMeterIEditorExtensions window(nullptr, nullptr, nullptr, 0);
    ASSERT_EQ(window.meterCells().size(), 36);
    ASSERT_EQ(window.lampCells().size(), 16);
    // Looks at direct children only, so a notifier deeper in the widget tree does not disturb the
    // count.
    const auto notifiers = [&] {
        return int(window.findChildren<CSimpleNotifier_zel7a*>(Qt::FindDirectChildrenOnly).size());
    };
    CMeter_zel7a* meter11 = window.findChild<CMeter_zel7a*>(QStringLiteral("outgr_meter11"));
    ASSERT_NE(meter11, nullptr);
    for (const monitor_test::BindingStep& step : monitor_test::bindingSteps(api.get(), other.get())) {
        SCOPED_TRACE(step.step);
        EXPECT_EQ(window.SetMemAPI(step.given), step.answer);
        EXPECT_EQ(window.memAPI(), step.bound);
        EXPECT_EQ(notifiers(), 36) << "one fader-level notifier per channel";
        // The window's own pointer says nothing about its controls, so one meter is checked to see
        // that the binding, or the refusal, reached it too.
        EXPECT_EQ(meter11->m_memAPI, step.bound);
    }
}

} // namespace

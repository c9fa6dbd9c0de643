// The four monitor and utility windows together in the host: each refuses a
// second binding of the same memory API and a null one, quitting with all
// four open deletes them cleanly, and each add-on, loaded as the host loads
// it, answers the menu hook and re-targeting as its own description says.
#include "MonitorHostSupport.h"

#include "host/AddOnLoader.h"

#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/TMemProxy_zel7a.h"
#include "memapi/host/EditorPluginInterfaces.h"

#include <QPointer>
#include <QTest>

using namespace monitor_test;

namespace {

class MonitorWindowsHost : public MonitorHost {};

// What a window made for its memory API: notifiers and bound controls.
struct Made {
    int notifiers = 0;
    int bound = 0;
    bool operator==(const Made&) const = default;
};

Made madeFor(QWidget* window, IMemAPI* api) {
    Made made;
    for (QObject* child : window->findChildren<QObject*>()) {
        if (qobject_cast<CSimpleNotifier_zel7a*>(child))
            ++made.notifiers;
        if (auto* proxy = dynamic_cast<TMemProxy_zel7a*>(child); proxy && proxy->m_memAPI == api)
            ++made.bound;
    }
    return made;
}

TEST_F(MonitorWindowsHost, EachWindowBindsOnceRefusesNullAndAllFourQuitCleanly) {
    goOnline();
    const struct {
        QStringList path;
        const char* form;
    } windows[] = {
        {{QStringLiteral("Monitor"), QStringLiteral("Cue/Solo")}, "CueSolo"},
        {{QStringLiteral("Monitor"), QStringLiteral("Oscillator")}, "Oscillator"},
        {{QStringLiteral("Other Windows"), QStringLiteral("Output GR Meter")}, "outputGRMeter"},
        {{QStringLiteral("Utility"), QStringLiteral("Preference")}, "Preference"},
    };
    QList<QPointer<QWidget>> opened;
    for (const auto& w : windows) {
        SCOPED_TRACE(w.form);
        QWidget* window = openFromMenu(w.path);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->inherits(w.form));
        IEditorExtensions_zel7a* extensions = extensionsOf(window);
        ASSERT_NE(extensions, nullptr);
        const Made first = madeFor(window, host->memAPI());
        EXPECT_GT(first.bound, 0);
        EXPECT_EQ(extensions->SetMemAPI(host->memAPI()), kAddOnOK);
        EXPECT_EQ(madeFor(window, host->memAPI()), first) << "the same API again makes nothing";
        EXPECT_EQ(extensions->SetMemAPI(nullptr), kAddOnFailed);
        EXPECT_EQ(madeFor(window, host->memAPI()), first) << "a null API changes nothing";
        opened.append(window);
    }
    QTest::qWait(100);
    EXPECT_TRUE(host->shutdown());
    for (const QPointer<QWidget>& window : opened)
        EXPECT_TRUE(window.isNull());
    host.reset();
}

// Cue/solo and the oscillator do nothing in HookHostMenus and SetWindowUnit and answer 0; the
// gain-reduction meter and the preference window keep the frame's 0x80000001.
TEST_F(MonitorWindowsHost, TheMenuHookAndReTargetingAnswerAsEachAddOnSays) {
    const struct {
        const char* library;
        QStringList path;
        long answer;
    } addOns[] = {
        {"libzel7a_cuesolo_addon.so", {QStringLiteral("Monitor"), QStringLiteral("Cue/Solo")}, kAddOnOK},
        {"libzel7a_oscillator_addon.so", {QStringLiteral("Monitor"), QStringLiteral("Oscillator")}, kAddOnOK},
        {"libzel7a_outputGRMeter_addon.so",
         {QStringLiteral("Other Windows"), QStringLiteral("Output GR Meter")},
         kAddOnNotImplemented},
        {"libzel7a_preference_addon.so",
         {QStringLiteral("Utility"), QStringLiteral("Preference")},
         kAddOnNotImplemented},
    };
    for (const auto& a : addOns) {
        SCOPED_TRACE(a.library);
        IGenericEditorPluginInterface_zel7a* plugIn = nullptr;
        for (const auto& loaded : host->loader()->addOns())
            if (loaded->fileName == QLatin1String(a.library))
                plugIn = loaded->plugIn;
        ASSERT_NE(plugIn, nullptr);
        QWidget* window = openFromMenu(a.path);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(plugIn->HookHostMenus(0), a.answer);
        EXPECT_EQ(plugIn->SetWindowUnit(window, 1), a.answer);
        EXPECT_EQ(plugIn->SetWindowUnit(window, 7), a.answer);
        EXPECT_EQ(plugIn->SetWindowUnit(nullptr, 1), a.answer);
        EXPECT_EQ(plugIn->HookHostMenus(1), a.answer);
        EXPECT_EQ(host->windows()->openWindows().back().widget, window);
    }
}

} // namespace

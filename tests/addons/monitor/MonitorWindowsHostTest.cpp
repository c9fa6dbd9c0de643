// The four monitor and utility windows together in the host: each refuses a
// second binding of the same memory API and a null one, and quitting with
// all four open deletes them cleanly.
#include "MonitorHostSupport.h"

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

} // namespace

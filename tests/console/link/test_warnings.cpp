// The console's warnings in the status bar, and the re-synchronise warning.

#include "LinkTestSupport.h"

#include "console/link/WarningStatus.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QStatusBar>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <thread>

using namespace link_test;

namespace {

struct HostWindow {
    QMainWindow window;
    QMdiArea* workspace = new QMdiArea;
    HostWindow() {
        window.setCentralWidget(workspace);
        window.show();
    }
    QStatusBar* bar() { return window.statusBar(); }
    QColor textColour() { return bar()->palette().color(QPalette::WindowText); }
};

TEST(Warnings, HigherKeyShowsFirstAndTheLowerFollowsWhenItExpires) {
    MemAPIPtr api = makeMemAPI();
    HostWindow host;
    api->MAPI_setWorkspace(host.workspace);
    WarningStatus* warnings = api->warningStatus();

    warnings->pushMessage(QStringLiteral("fan"), 5, 1, 2000);
    EXPECT_EQ(host.bar()->currentMessage(), QStringLiteral("fan"));
    EXPECT_EQ(host.textColour(), QColor(255, 255, 255));
    // Long enough that no delay of a loaded machine lets it expire before the
    // checks below, well inside processUntil's wait for its expiry.
    warnings->pushMessage(QStringLiteral("power"), 5, 3, 1000);
    EXPECT_EQ(host.bar()->currentMessage(), QStringLiteral("power"));
    EXPECT_EQ(host.textColour(), QColor(247, 8, 33));
    EXPECT_EQ(host.bar()->palette().color(QPalette::Window), QColor(0, 0, 0));
    EXPECT_EQ(host.bar()->font().pointSize(), 18);
    // A lower key waits behind the one shown (long enough to outlast any
    // delay of a loaded machine before the higher one expires).
    warnings->pushMessage(QStringLiteral("later"), 6, 1, 600000);
    EXPECT_EQ(host.bar()->currentMessage(), QStringLiteral("power"));

    EXPECT_TRUE(processUntil([&] { return host.bar()->currentMessage() != QStringLiteral("power"); }));
    EXPECT_EQ(host.bar()->currentMessage(), QStringLiteral("later"));
    EXPECT_EQ(host.textColour(), QColor(255, 255, 255));
    EXPECT_EQ(warnings->shownKey(), (1u << 16) | 6u);
}

TEST(Warnings, MessagesOutOfTimeAreDropped) {
    MemAPIPtr api = makeMemAPI();
    HostWindow host;
    api->MAPI_setWorkspace(host.workspace);
    WarningStatus* warnings = api->warningStatus();
    for (int duration : {0, -5, 3600500}) {
        warnings->pushMessage(QStringLiteral("x"), 1, 2, duration);
        EXPECT_EQ(warnings->pendingCount(), 0) << duration;
        EXPECT_TRUE(host.bar()->currentMessage().isEmpty()) << duration;
    }
    warnings->pushMessage(QStringLiteral("whole hour"), 1, 2, 3600000);
    EXPECT_EQ(host.bar()->currentMessage(), QStringLiteral("whole hour"));
}

TEST(Warnings, KindTenOpensABoxWithThePlainTextAndIsNotKept) {
    MemAPIPtr api = makeMemAPI();
    HostWindow host;
    api->MAPI_setWorkspace(host.workspace);
    RecordingPrompts prompts;
    NS_Utilities::ScopedUserPrompts scoped(&prompts);
    const QString text = QStringLiteral("<b>Slot 2</b> & card removed");
    api->warningStatus()->pushMessage(text, 9, 10, 5000);
    api->warningStatus()->pushMessage(QStringLiteral("dropped"), 9, 11, 5000);
    EXPECT_EQ(api->warningStatus()->pendingCount(), 0);
    EXPECT_TRUE(processUntil([&] { return !prompts.asked.isEmpty(); }));
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].caption, QStringLiteral("message from ZEL7A"));
    // Markup in a console text is shown as the characters it is.
    QTextDocument shown;
    shown.setHtml(prompts.asked[0].text);
    EXPECT_EQ(shown.toPlainText(), text);
}

TEST(Warnings, MessagesFromAnotherThreadShowOnTheGuiThread) {
    MemAPIPtr api = makeMemAPI();
    HostWindow host;
    api->MAPI_setWorkspace(host.workspace);
    std::thread([&] { api->warningStatus()->pushMessage(QStringLiteral("remote"), 2, 4, 2000); }).join();
    EXPECT_TRUE(processUntil([&] { return host.bar()->currentMessage() == QStringLiteral("remote"); }));
}

} // namespace

#include "host/SyncProgress.h"

#include <QProgressDialog>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

class FakeView : public IProgressView {
public:
    void setProgress(long done, long total, const QString& text) override {
        shown.append(QStringLiteral("%1/%2 %3").arg(done).arg(total).arg(text));
    }
    bool cancelRequested() const override { return cancel; }
    void close() override { ++closed; }

    QStringList shown;
    bool cancel = false;
    int closed = 0;
};

TEST(SyncProgress, ShowsStepsAndTextUntilTheEnd) {
    FakeView view;
    QStringList reports;
    CSyncProgress progress(&view, [&](const QString& r) { reports.append(r); });
    progress.progress(nullptr, 1, 40, u"Receiving Scene Memory...");
    progress.progress(nullptr, 2, 40, nullptr);
    EXPECT_EQ(view.shown, (QStringList{"1/40 Receiving Scene Memory...", "2/40 "}));
    EXPECT_EQ(*progress.cancelFlag(), 0);
    progress.finished(0, 0);
    EXPECT_TRUE(progress.isFinished());
    EXPECT_EQ(view.closed, 1);
    EXPECT_TRUE(reports.isEmpty());
    // Nothing moves after the end.
    progress.progress(nullptr, 3, 40, u"late");
    progress.finished(0, 0x80000008L);
    EXPECT_EQ(view.shown.size(), 2);
    EXPECT_EQ(view.closed, 1);
    EXPECT_EQ(progress.result(), 0);
}

TEST(SyncProgress, CancelSetsTheFlagAndEndsAsCancelled) {
    FakeView view;
    QStringList reports;
    CSyncProgress progress(&view, [&](const QString& r) { reports.append(r); });
    view.cancel = true;
    progress.progress(nullptr, 5, 40, u"x");
    EXPECT_EQ(*progress.cancelFlag(), 0x80000007L);
    progress.finished(0, 1223);
    EXPECT_EQ(reports, QStringList{QStringLiteral("Synchronisation cancelled.")});
}

TEST(SyncProgress, FailureIsReportedWithItsCode) {
    FakeView view;
    QStringList reports;
    CSyncProgress progress(&view, [&](const QString& r) { reports.append(r); });
    progress.finished(0, 1460);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0], QStringLiteral("Synchronisation failed (code 0x000005b4)."));
    EXPECT_EQ(progress.result(), 1460);
}

TEST(SyncProgress, DialogViewFollowsTheSteps) {
    QWidget parent;
    CProgressDialogView view(&parent);
    view.setProgress(3, 10, QStringLiteral("Sending"));
    ASSERT_NE(view.dialog(), nullptr);
    EXPECT_EQ(view.dialog()->maximum(), 10);
    EXPECT_EQ(view.dialog()->value(), 3);
    EXPECT_EQ(view.dialog()->labelText(), QStringLiteral("Sending"));
    EXPECT_FALSE(view.cancelRequested());
    view.dialog()->cancel();
    EXPECT_TRUE(view.cancelRequested());
    view.close();
    EXPECT_TRUE(view.dialog()->isHidden());
}

} // namespace

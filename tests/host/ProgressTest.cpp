/*
 * Checks CSyncProgress, which stands between a synchronisation run and the view that shows it. The
 * run calls progress for each step and finished once at the end; the handler passes these to an
 * IProgressView and reports a cancelled or failed run as text through a callback. Cancelling goes
 * the other way: the view's request sets the flag behind cancelFlag, which the run can read. Calls
 * from another thread reach the view only when the GUI thread processes its events. Most tests use
 * a recording view, the last two the real dialog.
 */
#include "host/SyncProgress.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Records what the handler asks of the view and on which thread. A test cancels in one of two
// ways: by setting cancel, which the handler polls, or by calling the stored cancelHandler, as a
// button would.
class FakeView : public IProgressView {
public:
    void setProgress(long done, long total, const QString& text) override {
        shown.append(QStringLiteral("%1/%2 %3").arg(done).arg(total).arg(text));
        threads.append(QThread::currentThread());
    }
    bool cancelRequested() const override { return cancel; }
    void close() override {
        ++closed;
        threads.append(QThread::currentThread());
    }
    void onCancel(std::function<void()> handler) override { cancelHandler = std::move(handler); }

    QStringList shown;
    QList<QThread*> threads;
    std::function<void()> cancelHandler;
    bool cancel = false;
    int closed = 0;
};

TEST(SyncProgress, ShowsStepsAndTextUntilTheEnd) {
    FakeView view;
    QStringList reports;
    CSyncProgress progress(&view, [&](const QString& r) { reports.append(r); });
    progress.progress(nullptr, 1, 40, u"Receiving Scene Memory...");
    // A null text is shown as an empty one; the text of the step before is not repeated.
    progress.progress(nullptr, 2, 40, nullptr);
    EXPECT_EQ(view.shown, (QStringList{"1/40 Receiving Scene Memory...", "2/40 "}));
    EXPECT_EQ(*progress.cancelFlag(), 0);
    progress.finished(0, 0);
    EXPECT_TRUE(progress.isFinished());
    EXPECT_EQ(view.closed, 1);
    EXPECT_TRUE(reports.isEmpty());
    // Nothing moves after the end.
    progress.progress(nullptr, 3, 40, u"late");
    // The first finished call decides: this later error changes neither the result nor the count
    // of closes.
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
    // The view's request is picked up during the progress call itself, so the flag is already set
    // when that call returns.
    EXPECT_EQ(*progress.cancelFlag(), 0x80000007L);
    progress.finished(0, 1223);
    EXPECT_EQ(reports, QStringList{QStringLiteral("Synchronisation cancelled.")});
}

TEST(SyncProgress, CancelInTheViewOrAnEarlyCloseStopsTheRun) {
    // The cancel button sets the flag at once, without waiting for progress.
    FakeView view;
    CSyncProgress progress(&view, nullptr);
    // The handler registers with the view on construction, so cancelling works before the first
    // step arrives.
    ASSERT_TRUE(view.cancelHandler);
    view.cancelHandler();
    EXPECT_EQ(*progress.cancelFlag(), 0x80000007L);

    // A view that outlives its handler cancels nothing.
    FakeView lasting;
    { CSyncProgress gone(&lasting, nullptr); }
    // The handler object is already destroyed here, yet the view still holds the function it
    // registered; calling it must not touch the dead object.
    lasting.cancelHandler();

    // The memory API reports a dialog closed before the end with 1223: the
    // run it still waits for must be told to stop.
    FakeView closedView;
    QStringList reports;
    CSyncProgress early(&closedView, [&](const QString& r) { reports.append(r); });
    early.finished(0, 1223);
    EXPECT_EQ(*early.cancelFlag(), 0x80000007L);
    EXPECT_EQ(closedView.closed, 1);
    EXPECT_EQ(reports, QStringList{QStringLiteral("Synchronisation cancelled.")});
}

TEST(SyncProgress, CallsFromAnotherThreadAreCarriedToTheGuiThread) {
    FakeView view;
    {
        CSyncProgress progress(&view, nullptr);
        std::thread worker([&] {
            progress.progress(nullptr, 4, 9, u"Receiving Patch...");
            progress.finished(0, 0);
        });
        worker.join();
        // The worker has ended, but its calls are only queued: the view sees nothing until
        // processEvents delivers them.
        EXPECT_TRUE(view.shown.isEmpty());
        QCoreApplication::processEvents();
        EXPECT_EQ(view.shown, QStringList{QStringLiteral("4/9 Receiving Patch...")});
        EXPECT_TRUE(progress.isFinished());
        // Exactly two entries, one for setProgress and one for close, both on the GUI thread
        // although the worker made the calls.
        EXPECT_EQ(view.threads, (QList<QThread*>{qApp->thread(), qApp->thread()}));
    }
    // Calls still under way when the handler goes are dropped.
    FakeView late;
    {
        CSyncProgress progress(&late, nullptr);
        std::thread worker([&] { progress.progress(nullptr, 1, 2, u"x"); });
        worker.join();
    }
    // The step was queued before the handler was destroyed, and delivering events now must not
    // bring it to the view.
    QCoreApplication::processEvents();
    EXPECT_TRUE(late.shown.isEmpty());
}

TEST(SyncProgress, FailureIsReportedWithItsCode) {
    FakeView view;
    QStringList reports;
    CSyncProgress progress(&view, [&](const QString& r) { reports.append(r); });
    progress.finished(0, 1460);
    ASSERT_EQ(reports.size(), 1);
    // The code is written as eight hexadecimal digits: 1460 is 5 * 256 + 180, hence 0x000005b4.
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
    // Closing the view only hides the dialog; the object remains and can still be asked.
    EXPECT_TRUE(view.dialog()->isHidden());
}

TEST(SyncProgress, ClosingTheDialogCancelsTheRun) {
    QWidget parent;
    CProgressDialogView view(&parent);
    CSyncProgress progress(&view, nullptr);
    progress.progress(nullptr, 1, 10, u"Receiving Scene Memory...");
    EXPECT_EQ(*progress.cancelFlag(), 0);
    view.dialog()->close();
    // No further progress call is needed: closing the window sets the flag at once, as the cancel
    // button does.
    EXPECT_EQ(*progress.cancelFlag(), 0x80000007L);
}

} // namespace

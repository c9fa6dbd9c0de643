// Waiting in tests for what the GUI thread's event loop delivers.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <functional>

namespace test_support {

// Delivers what is posted to the GUI thread so far, and what that posts in
// turn, deferred deletions included, as the event loop would.
inline void deliverPosted() {
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Runs the GUI thread's events until pred holds or ms pass (long enough for
// a loaded machine; a test that passes does not wait it out). Unless pred
// holds at once, the events run at least once however late the thread got
// here, so that what was posted before has been delivered. Between turns
// the thread yields briefly, so that the threads it waits for get a
// processor on a busy machine.
inline bool processUntil(const std::function<bool()>& pred, int ms = 10000) {
    QDeadlineTimer deadline(ms);
    bool turned = false;
    while (!pred()) {
        if (turned && deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (turned)
            QThread::msleep(1);
        turned = true;
    }
    return true;
}

} // namespace test_support

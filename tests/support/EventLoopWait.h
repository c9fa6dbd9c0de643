// Waiting in tests for what the GUI thread's event loop delivers.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <functional>

namespace test_support {

// Runs the GUI thread's events until pred holds or ms pass (long enough for
// a loaded machine; a test that passes does not wait it out). Unless pred
// holds at once, the events run at least once however late the thread got
// here, so that what was posted before has been delivered.
inline bool processUntil(const std::function<bool()>& pred, int ms = 10000) {
    QDeadlineTimer deadline(ms);
    bool turned = false;
    while (!pred()) {
        if (turned && deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        turned = true;
    }
    return true;
}

} // namespace test_support

// What the host tests of the selected-channel windows share.
#pragma once

#include "tests/support/EventLoopWait.h"

#include <QVariant>
#include <QWidget>

namespace console_host {

// Waits until a selected-channel window shows channel and has applied every
// change it saw.
inline bool showsChannel(QWidget* window, int channel) {
    return test_support::processUntil([&] {
        return window->property("channel").toInt() == channel &&
               window->property("appliedChannel").toInt() == channel &&
               window->property("pendingChannelChanges").toInt() == 0;
    });
}

} // namespace console_host

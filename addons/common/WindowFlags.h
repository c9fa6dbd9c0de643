// The widget flags the add-ons hand their windows when they make them.
#pragma once

#include <QWidget>

namespace NSAddOnFrame {

// The window is closed for good: it is deleted as it closes.
constexpr int kDestructiveClose = 0x10000;

inline void applyWindowFlags(QWidget* window, int flags) {
    if (flags & kDestructiveClose)
        window->setAttribute(Qt::WA_DeleteOnClose);
}

} // namespace NSAddOnFrame

// The widget flags the add-ons hand their windows when they make them.
#pragma once

#include <QWidget>

namespace NSAddOnFrame {

// The modal dialogs' frame: title, system menu and dialog border. The close
// box stays; it closes these dialogs.
constexpr Qt::WindowFlags kDialogWindowFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                               Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// The window is closed for good: it is deleted as it closes.
constexpr int kDestructiveClose = 0x10000;

inline void applyWindowFlags(QWidget* window, int flags) {
    if (flags & kDestructiveClose)
        window->setAttribute(Qt::WA_DeleteOnClose);
}

} // namespace NSAddOnFrame

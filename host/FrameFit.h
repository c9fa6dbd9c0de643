// Where a window's frame goes inside the room it may take (the screen for
// the main window, the workspace for the windows in it).
#pragma once

#include <QRect>
#include <QSize>
#include <algorithm>

namespace NSFrameFit {

// wanted moved inside area, and shrunk only where it is larger than area,
// never below least; a frame that still does not fit keeps its top left
// corner in area.
inline QRect fitted(const QRect& wanted, const QRect& area, const QSize& least = QSize()) {
    const QSize size = wanted.size().boundedTo(area.size()).expandedTo(least);
    const auto inside = [](int at, int length, int low, int room) {
        return length >= room ? low : std::clamp(at, low, low + room - length);
    };
    return QRect(QPoint(inside(wanted.x(), size.width(), area.x(), area.width()),
                        inside(wanted.y(), size.height(), area.y(), area.height())),
                 size);
}

} // namespace NSFrameFit

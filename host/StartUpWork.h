// What the editor does once, after its main window is painted the first time
// and before a user can open a window: the work every window's first opening
// would otherwise do.
#pragma once

class QWidget;

namespace NSStartUpWork {

// Starts the work once window (shown) has been painted the first time.
void afterFirstPaint(QWidget& window);

} // namespace NSStartUpWork

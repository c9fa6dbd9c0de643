// What the editor does once, after its main window is painted the first time
// and before a user can open a window: the work every window's first opening
// would otherwise do, off the GUI thread as far as it can go.
#pragma once

class QWidget;

namespace NSStartUpWork {

// Keeps the heap's freed memory for the next window rather than handing it
// back to the system (and faulting it in again at the next opening); called
// first thing in main().
void keepFreedMemory();

// Starts the work once window (shown) has been painted the first time.
void afterFirstPaint(QWidget& window);

// Whether the work has been started and is done; once the rest is done, it
// waits for the pictures' worker to end (for checks and benchmarks).
bool done();

} // namespace NSStartUpWork

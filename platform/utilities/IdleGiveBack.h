// Memory that closing windows freed goes back to the system once the editor
// has been left alone for a while after the last close: never inside a close
// (the close would wait for the kernel), never while the user acts (a press
// would wait for it), never while a window opens (it would fault the pages
// in again at once). Each time the pictures no window holds are let go; the
// heap is trimmed when the editor holds 8 MB more than after the last trim
// (a trim takes the kernel tens of milliseconds, up to a second on a loaded
// virtual machine, where each page range it hands back flushes the TLB).
#pragma once

#include "platform/utilities/utilities_export.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <vector>

namespace NS_Utilities {

class ZEL7A_UTILITIES_EXPORT CIdleGiveBack : public QObject {
    Q_OBJECT

public:
    // idleMs: how long the editor must have had no input and shown no window
    // after a window closed. Watches the whole application from its making.
    explicit CIdleGiveBack(int idleMs, QObject* parent = nullptr);
    ~CIdleGiveBack() override;

    // What another part of the editor lets go of each time, before the pictures and the trim:
    // what windows made that outlives them, so that the pages it holds among the freed ones are
    // freed too.
    void addStep(std::function<void()> step);

    // How often memory was given back, and how long the last time took.
    int givenBack() const { return m_givenBack; }
    double lastTookMs() const { return m_lastTookMs; }
    // Of that, how long the trim took (0 when there was none).
    double lastTrimMs() const { return m_lastTrimMs; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void arm();
    void waited();

    const int m_idleMs;
    QTimer m_wait;
    QElapsedTimer m_sinceActive;
    int m_givenBack = 0;
    double m_lastTookMs = 0;
    double m_lastTrimMs = 0;
    qint64 m_residentAfterTrim = 0;
    std::vector<std::function<void()>> m_steps;
};

// A process-wide cache of what windows drew or made (a library's looks) lets go of what no window
// holds each time memory is given back, idle or at once, before the pictures and the trim. GUI
// thread; kept for the life of the process.
ZEL7A_UTILITIES_EXPORT void letGoWhenGivingBack(std::function<void()> step);

// Lets go of the pictures no window holds and hands the heap's free pages
// back to the system, at once: the most the idle give-back does.
ZEL7A_UTILITIES_EXPORT void giveBackUnusedMemory();

} // namespace NS_Utilities

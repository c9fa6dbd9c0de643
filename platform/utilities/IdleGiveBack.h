// Memory that closing windows freed goes back to the system once the editor
// has been left alone for a while after the last close: never inside a close
// (the close would wait for the kernel), never while the user acts (a press
// would wait for it), never while a window opens (it would fault the pages
// in again at once). Each time the pictures no window holds are let go; the
// heap is trimmed when the editor holds 1 MB more than after the last trim,
// but for the smallest of its free ranges, where the next window builds.
// A trim hands each free range of the heap back with a call of its own, and
// the kernel flushes the TLB for each (up to a millisecond on a loaded
// virtual machine): after Close All that is seconds. So the heap's free
// ranges go back a few at a time, over as many turns of the event loop as
// it takes, each turn a counted piece of work (CHeapSlices), and input, a window shown or a
// close between two turns puts the rest off until the editor is left alone
// again.
#pragma once

#include "platform/utilities/Heap.h"
#include "platform/utilities/utilities_export.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace NS_Utilities {

class ZEL7A_UTILITIES_EXPORT CIdleGiveBack : public QObject {
    Q_OBJECT

public:
    // idleMs: how long the editor must have had no input and shown no window
    // after a window closed. Watches the whole application from its making.
    explicit CIdleGiveBack(int idleMs, QObject* parent = nullptr);
    ~CIdleGiveBack() override;

    // The names of the steps every give-back takes after those added: the caches of kept pictures
    // (KeptPictures.h), then the pictures no window holds and the pixmap cache.
    static constexpr const char* kKeptPicturesStep = "kept pictures";
    static constexpr const char* kPicturesStep = "pictures";

    // What another part of the editor lets go of each time, before the pictures and the trim:
    // what windows made that outlives them, so that the pages it holds among the freed ones are
    // freed too. Each step has turns of the event loop to itself, and in each does at most budget
    // of its work (objects looked at or deleted, as the step counts them): it sets work to what it
    // did and answers true once it is done, else it is called again in the next turn. name names
    // it among the turns taken.
    using Step = std::function<bool(int budget, int& work)>;
    void addStep(const QString& name, int budget, Step step);

    // A turn of the last give-back: the step (one added, one of the pictures' or one of the heap's,
    // CHeapSlices::Turn), the work it did and its budget.
    struct TurnTaken {
        QString step;
        int work = 0;
        int budget = 0;
    };
    const std::vector<TurnTaken>& lastTurnsTaken() const { return m_lastTurns; }

    // Everything a give-back does, at once and whatever the editor holds: each step to its end,
    // the pictures, and the heap's free ranges but those kept for the next window. What a
    // reopening after the idle give-back is measured against.
    void giveBackNow();

    // How often memory was given back, and how long the last time kept the event loop, its turns
    // added up.
    int givenBack() const { return m_givenBack; }
    double lastTookMs() const { return m_lastTookMs; }
    double lastLongestTurnMs() const { return m_lastLongestTurnMs; }
    // Of that, how long the trim took (0 when there was none), and in how many turns.
    double lastTrimMs() const { return m_lastTrimMs; }
    int lastTrimTurns() const { return m_lastTrimTurns; }
    // How often the user (input, a window shown or closed) put a give-back under way off.
    int putOffs() const { return m_putOff; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void arm();
    void waited();
    void turn();
    bool underWay() const;
    void putOff();
    struct NamedStep {
        QString name;
        int budget = 1;
        Step run;
    };
    // The steps of one give-back, in their order, before the trim.
    std::vector<NamedStep> stepsOfAGiveBack() const;

    const int m_idleMs;
    QTimer m_wait;
    QTimer m_turn;
    QElapsedTimer m_sinceActive;
    int m_givenBack = 0;
    double m_lastTookMs = 0;
    double m_lastLongestTurnMs = 0;
    double m_lastTrimMs = 0;
    int m_lastTrimTurns = 0;
    int m_putOff = 0;
    qint64 m_residentAfterTrim = 0;
    std::vector<NamedStep> m_steps;
    // The give-back under way: the steps still to take, the trim, and what their turns took so far.
    std::vector<NamedStep> m_todo;
    std::vector<TurnTaken> m_turns;
    std::vector<TurnTaken> m_lastTurns;
    size_t m_next = 0;
    std::unique_ptr<CHeapSlices> m_trim;
    qint64 m_stepsNs = 0;
    qint64 m_trimNs = 0;
    int m_trimTurns = 0;
    qint64 m_longestTurnNs = 0;
};

// At once: lets go of what the process-wide caches keep that no window shows
// (KeptPictures.h), of the pictures no window holds and of the pixmap
// cache, and hands the heap's free pages back to the system, but those kept
// for the next window. The steps a CIdleGiveBack was given (the host's: what
// the memory API made for closed windows) are not taken: giveBackNow takes
// them too.
ZEL7A_UTILITIES_EXPORT void giveBackUnusedMemory();

} // namespace NS_Utilities

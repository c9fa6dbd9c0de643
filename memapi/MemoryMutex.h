// The memory mutex: a recursive mutex that knows which thread holds it, so that the rules "never
// send to the console, wait for a thread or stop the worker while holding the memory mutex" are
// checked where those things happen, not only stated (checkMemoryMutexNotHeld).
//
// Lock it through QMutexLocker on a TMemoryMutex* (or its own lock and unlock); a lock taken
// through a QRecursiveMutex* is not seen by the check.
//
// Whenever the mutex becomes free, the memory it guards is between operations: nothing an
// operation switches on for its own writes (a recall running, rules off, internal access ...) may
// judge another thread's write, above all a change from the console. A thread that must let the
// mutex go in the middle of an operation, to send to the console and wait for its reply, does so
// through TMemoryMutexRelease only, which sets those marks aside while it is released; in debug
// builds any other release of the last level in the middle of an operation is a fatal error.
#pragma once

#include <QRecursiveMutex>
#include <QThread>
#include <QtGlobal>
#include <any>
#include <atomic>

// The marks of the operation in progress in the memory a TMemoryMutex guards.
class IMemoryOperationMarks {
public:
    virtual ~IMemoryOperationMarks() = default;
    // Called holding the mutex: takes the marks out, leaving the memory as between operations.
    virtual std::any setAside() = 0;
    // Called holding the mutex again: puts back what setAside took.
    virtual void putBack(std::any& marks) = 0;
    // Null when the memory is as between operations, else the name of a mark that is set.
    virtual const char* markSet() const = 0;
};

class TMemoryMutex : public QRecursiveMutex {
public:
    void lock() {
        QRecursiveMutex::lock();
        enter();
    }
    bool tryLock(int timeout = 0) {
        if (!QRecursiveMutex::tryLock(timeout))
            return false;
        enter();
        return true;
    }
    bool try_lock() { return tryLock(0); }
    void unlock() {
        checkBetweenOperations();
        leave();
        QRecursiveMutex::unlock();
    }
    // Whether the calling thread holds the mutex now.
    bool heldByCurrentThread() const {
        return m_owner.load(std::memory_order_acquire) == QThread::currentThreadId();
    }
    // The marks of the guarded memory's operations; null: nothing to set aside or check.
    void setOperationMarks(IMemoryOperationMarks* marks) { m_marks = marks; }

private:
    friend class TMemoryMutexRelease;

    // Gives up every level the calling thread holds and answers how many there were (0 when it
    // holds none); relock(levels) takes them again.
    int unlockAll() {
        if (!heldByCurrentThread())
            return 0;
        const int levels = m_depth;
        for (int i = 0; i < levels; ++i)
            unlock();
        return levels;
    }
    void relock(int levels) {
        for (int i = 0; i < levels; ++i)
            lock();
    }

    void checkBetweenOperations() const {
#ifndef QT_NO_DEBUG
        // Only the holder reads the depth.
        if (m_depth == 1 && m_marks)
            if (const char* mark = m_marks->markSet())
                qFatal("the memory mutex is let go in the middle of an operation, with %s (only "
                       "TMemoryMutexRelease may)",
                       mark);
#endif
    }
    // Only the holder changes the depth.
    void enter() {
        if (m_depth++ == 0)
            m_owner.store(QThread::currentThreadId(), std::memory_order_release);
    }
    void leave() {
        if (--m_depth == 0)
            m_owner.store(nullptr, std::memory_order_release);
    }

    std::atomic<Qt::HANDLE> m_owner{nullptr};
    int m_depth = 0;
    IMemoryOperationMarks* m_marks = nullptr;
};

// Releases the memory mutex entirely for the calling thread while it lives, so that the thread
// may send to the console and wait for its reply; the levels are taken again at its end. The marks
// of the operation in progress are set aside meanwhile, so that what other threads write is not
// judged as part of it, and put back with the levels. Whatever the thread read under the mutex
// before may have changed meanwhile.
class TMemoryMutexRelease {
public:
    explicit TMemoryMutexRelease(TMemoryMutex* mutex) : m_mutex(mutex) {
        if (!mutex || !mutex->heldByCurrentThread())
            return;
        if (mutex->m_marks)
            m_marks = mutex->m_marks->setAside();
        m_levels = mutex->unlockAll();
    }
    ~TMemoryMutexRelease() {
        if (!m_mutex || m_levels == 0)
            return;
        m_mutex->relock(m_levels);
        if (m_mutex->m_marks)
            m_mutex->m_marks->putBack(m_marks);
    }
    TMemoryMutexRelease(const TMemoryMutexRelease&) = delete;
    TMemoryMutexRelease& operator=(const TMemoryMutexRelease&) = delete;

private:
    TMemoryMutex* m_mutex;
    int m_levels = 0;
    std::any m_marks;
};

// In debug builds a fatal error when the calling thread holds the memory mutex while it does
// `what` (send to the console, wait for a thread or a reply, stop the worker).
inline void checkMemoryMutexNotHeld(const TMemoryMutex* mutex, const char* what) {
#ifndef QT_NO_DEBUG
    if (mutex && mutex->heldByCurrentThread())
        qFatal("%s while holding the memory mutex", what);
#else
    Q_UNUSED(mutex);
    Q_UNUSED(what);
#endif
}

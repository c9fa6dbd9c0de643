// The memory mutex: a recursive mutex that knows which thread holds it, so that the rules "never
// send to the console, wait for a thread or stop the worker while holding the memory mutex" are
// checked where those things happen, not only stated (checkMemoryMutexNotHeld).
//
// Lock it through QMutexLocker on a TMemoryMutex* (or its own lock and unlock); a lock taken
// through a QRecursiveMutex* is not seen by the check.
#pragma once

#include <QRecursiveMutex>
#include <QThread>
#include <QtGlobal>
#include <atomic>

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
        leave();
        QRecursiveMutex::unlock();
    }
    // Whether the calling thread holds the mutex now.
    bool heldByCurrentThread() const { return m_owner.load(std::memory_order_acquire) == QThread::currentThreadId(); }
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

private:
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
};

// Releases the memory mutex entirely for the calling thread while it lives, so that the thread
// may send to the console and wait for its reply; the levels are taken again at its end. Whatever
// the thread read under the mutex before may have changed meanwhile.
class TMemoryMutexRelease {
public:
    explicit TMemoryMutexRelease(TMemoryMutex* mutex) : m_mutex(mutex), m_levels(mutex ? mutex->unlockAll() : 0) {}
    ~TMemoryMutexRelease() {
        if (m_mutex)
            m_mutex->relock(m_levels);
    }
    TMemoryMutexRelease(const TMemoryMutexRelease&) = delete;
    TMemoryMutexRelease& operator=(const TMemoryMutexRelease&) = delete;

private:
    TMemoryMutex* m_mutex;
    int m_levels;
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

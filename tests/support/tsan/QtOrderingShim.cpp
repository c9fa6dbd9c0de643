// What Qt orders between threads, told to ThreadSanitizer. The system's Qt is
// not built with it: its recursive mutex, the unlock and relock inside a wait
// condition's wait, a thread's end seen by QThread::wait, and the hand-over
// of its posted events all happen in code the sanitizer does not see, so it
// would report every access they order as a race (or a mutex as locked
// twice). This library is preloaded into the threaded tests of a
// ThreadSanitizer build (scripts/run-tsan). Each function below takes the
// place of the Qt function of the same symbol where our code calls it, calls
// Qt's own and tells the sanitizer what it did. Calls inside Qt itself never
// reach it, and need not: what Qt's own code touches is left unjudged
// (ignore_noninstrumented_modules, tests/CMakeLists.txt), which also covers
// the blocks of shared data (QString, QByteArray, QList) that Qt frees when
// their last owner lets them go.
//
// What each annotation stands for:
// - QRecursiveMutex: a lock, reentrant for its holder.
// - QWaitCondition::wait: lets the given QMutex go and takes it again.
// - QThread: `finished` is emitted on the thread after its run; wait() and
//   isFinished() answer true only after it.
// - A posted event, deleteLater, a queued call: everything before the post
//   happens before the delivery (Qt's event queue is behind a mutex).
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QMutex>
#include <QObject>
#include <QRecursiveMutex>
#include <QThread>
#include <QVariant>
#include <QWaitCondition>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>

// The sanitizer starts its symbolizer with the same environment, so this
// library is preloaded there too: it must load without the sanitizer's
// runtime, and then only forwards.
#pragma weak __tsan_acquire
#pragma weak __tsan_release
#pragma weak __tsan_mutex_pre_lock
#pragma weak __tsan_mutex_post_lock
#pragma weak __tsan_mutex_pre_unlock
#pragma weak __tsan_mutex_post_unlock
#pragma weak __tsan_mutex_destroy

namespace {

bool sanitized() {
    return __tsan_acquire != nullptr;
}

// Qt's own definition of the symbol this library stands in for.
template <class Fn> Fn qtOwn(const char* symbol) {
    void* fn = dlsym(RTLD_NEXT, symbol);
    if (!fn) {
        std::fprintf(stderr, "Qt ordering shim: Qt has no %s\n", symbol);
        std::abort();
    }
    return reinterpret_cast<Fn>(fn);
}

void acquire(void* address) {
    if (sanitized())
        __tsan_acquire(address);
}

void release(void* address) {
    if (sanitized())
        __tsan_release(address);
}

// The addresses a hand-over synchronises on, each inside the object it
// belongs to, so that the sanitizer forgets them with the object.
// A post to an object and its later delivery: events Qt makes inside
// (deferred deletes, queued calls) are not seen here when they are posted.
void* postedTo(QObject* receiver) {
    return reinterpret_cast<char*>(receiver) + 1;
}
// A thread's end.
void* endOf(const QThread* thread) {
    return const_cast<char*>(reinterpret_cast<const char*>(thread)) + 2;
}

// Runs on the receiving thread before Qt delivers any event.
bool beforeDelivery(void** data) {
    auto* receiver = static_cast<QObject*>(data[0]);
    auto* event = static_cast<QEvent*>(data[1]);
    if (event)
        acquire(event);
    if (receiver)
        acquire(postedTo(receiver));
    return false;
}

__attribute__((constructor)) void installDeliveryHook() {
    if (sanitized())
        QInternal::registerCallback(QInternal::EventNotifyCallback, beforeDelivery);
}

// A lock taken by lock(), which answers whether it was; a negative time-out
// waits for it, any other may fail.
template <class Lock> bool recursiveLock(QRecursiveMutex* mutex, int timeout, Lock lock) {
    if (!sanitized())
        return lock();
    unsigned flags = __tsan_mutex_write_reentrant | (timeout < 0 ? 0u : __tsan_mutex_try_lock);
    __tsan_mutex_pre_lock(mutex, flags);
    const bool locked = lock();
    if (!locked)
        flags |= __tsan_mutex_try_lock_failed;
    __tsan_mutex_post_lock(mutex, flags, 0);
    return locked;
}

// A wait that lets mutex go and takes it again before it returns.
template <class Wait> bool waitLettingGo(QMutex* mutex, Wait wait) {
    if (!sanitized())
        return wait();
    __tsan_mutex_pre_unlock(mutex, 0);
    __tsan_mutex_post_unlock(mutex, 0);
    const bool woken = wait();
    __tsan_mutex_pre_lock(mutex, 0);
    __tsan_mutex_post_lock(mutex, 0, 0);
    return woken;
}

} // namespace

#define ZEL7A_QT(symbol) __attribute__((visibility("default"))) __asm__(symbol)

extern "C" {

// ---- QRecursiveMutex

bool zel7aRecursiveTryLock(QRecursiveMutex* self, int timeout) ZEL7A_QT("_ZN15QRecursiveMutex7tryLockEi");
bool zel7aRecursiveTryLock(QRecursiveMutex* self, int timeout) {
    static const auto own = qtOwn<bool (*)(QRecursiveMutex*, int)>("_ZN15QRecursiveMutex7tryLockEi");
    return recursiveLock(self, timeout, [&] { return own(self, timeout); });
}

void zel7aRecursiveUnlock(QRecursiveMutex* self) ZEL7A_QT("_ZN15QRecursiveMutex6unlockEv");
void zel7aRecursiveUnlock(QRecursiveMutex* self) {
    static const auto own = qtOwn<void (*)(QRecursiveMutex*)>("_ZN15QRecursiveMutex6unlockEv");
    if (sanitized())
        __tsan_mutex_pre_unlock(self, 0);
    own(self);
    if (sanitized())
        __tsan_mutex_post_unlock(self, 0);
}

void zel7aRecursiveDestroy(QRecursiveMutex* self) ZEL7A_QT("_ZN15QRecursiveMutexD1Ev");
void zel7aRecursiveDestroy(QRecursiveMutex* self) {
    static const auto own = qtOwn<void (*)(QRecursiveMutex*)>("_ZN15QRecursiveMutexD1Ev");
    if (sanitized())
        __tsan_mutex_destroy(self, 0);
    own(self);
}

// ---- QWaitCondition

bool zel7aConditionWait(QWaitCondition* self, QMutex* mutex, QDeadlineTimer deadline)
    ZEL7A_QT("_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
bool zel7aConditionWait(QWaitCondition* self, QMutex* mutex, QDeadlineTimer deadline) {
    static const auto own = qtOwn<bool (*)(QWaitCondition*, QMutex*, QDeadlineTimer)>(
        "_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    return waitLettingGo(mutex, [&] { return own(self, mutex, deadline); });
}

bool zel7aConditionWaitMs(QWaitCondition* self, QMutex* mutex, unsigned long ms)
    ZEL7A_QT("_ZN14QWaitCondition4waitEP6QMutexm");
bool zel7aConditionWaitMs(QWaitCondition* self, QMutex* mutex, unsigned long ms) {
    static const auto own =
        qtOwn<bool (*)(QWaitCondition*, QMutex*, unsigned long)>("_ZN14QWaitCondition4waitEP6QMutexm");
    return waitLettingGo(mutex, [&] { return own(self, mutex, ms); });
}

// ---- QThread

void zel7aThreadStart(QThread* self, QThread::Priority priority) ZEL7A_QT("_ZN7QThread5startENS_8PriorityE");
void zel7aThreadStart(QThread* self, QThread::Priority priority) {
    static const auto own = qtOwn<void (*)(QThread*, QThread::Priority)>("_ZN7QThread5startENS_8PriorityE");
    // Once for each thread object, however often it is started.
    if (sanitized() && !self->property("zel7aTsanEnd").toBool()) {
        self->setProperty("zel7aTsanEnd", true);
        QObject::connect(
            self, &QThread::finished, self, [self] { release(endOf(self)); }, Qt::DirectConnection);
    }
    own(self, priority);
}

bool zel7aThreadWait(QThread* self, QDeadlineTimer deadline) ZEL7A_QT("_ZN7QThread4waitE14QDeadlineTimer");
bool zel7aThreadWait(QThread* self, QDeadlineTimer deadline) {
    static const auto own = qtOwn<bool (*)(QThread*, QDeadlineTimer)>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool ended = own(self, deadline);
    if (ended)
        acquire(endOf(self));
    return ended;
}

bool zel7aThreadIsFinished(const QThread* self) ZEL7A_QT("_ZNK7QThread10isFinishedEv");
bool zel7aThreadIsFinished(const QThread* self) {
    static const auto own = qtOwn<bool (*)(const QThread*)>("_ZNK7QThread10isFinishedEv");
    const bool ended = own(self);
    if (ended)
        acquire(endOf(self));
    return ended;
}

// ---- Posted events

void zel7aPostEvent(QObject* receiver, QEvent* event, int priority)
    ZEL7A_QT("_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
void zel7aPostEvent(QObject* receiver, QEvent* event, int priority) {
    static const auto own =
        qtOwn<void (*)(QObject*, QEvent*, int)>("_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    if (event)
        release(event);
    own(receiver, event, priority);
}

void zel7aDeleteLater(QObject* self) ZEL7A_QT("_ZN7QObject11deleteLaterEv");
void zel7aDeleteLater(QObject* self) {
    static const auto own = qtOwn<void (*)(QObject*)>("_ZN7QObject11deleteLaterEv");
    release(postedTo(self));
    own(self);
}

// QMetaObject::invokeMethod with a function: queued, Qt posts the call to the context object.
bool zel7aInvokeFunction(QObject* context, void* call, Qt::ConnectionType type, void* result) ZEL7A_QT(
    "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
bool zel7aInvokeFunction(QObject* context, void* call, Qt::ConnectionType type, void* result) {
    static const auto own = qtOwn<bool (*)(QObject*, void*, Qt::ConnectionType, void*)>(
        "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    if (context)
        release(postedTo(context));
    return own(context, call, type, result);
}

} // extern "C"

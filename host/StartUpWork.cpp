#include "host/StartUpWork.h"

#include "platform/utilities/ImagePrefetch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace NSStartUpWork {

namespace {

// chosen: about what the largest window (Scene Memory, 2,000 rows) takes
// when it first opens.
constexpr std::size_t kHeapReserve = 32u << 20;
// chosen: small enough to come from the heap, large enough to be few.
constexpr std::size_t kReserveBlock = 256u << 10;

bool g_started = false;
bool g_heapReady = false;

// Grows the heap by kHeapReserve, its pages touched on a worker thread, and
// frees it again: a window's first opening then finds memory that is ready
// rather than faulting in every page of what it builds on the GUI thread.
void reserveHeap() {
#ifdef __GLIBC__
    auto blocks = std::make_shared<std::vector<void*>>();
    for (std::size_t made = 0; made < kHeapReserve; made += kReserveBlock)
        if (void* block = std::malloc(kReserveBlock))
            blocks->push_back(block);
    QThread* toucher = QThread::create([blocks] {
        for (void* block : *blocks)
            std::memset(block, 0, kReserveBlock);
    });
    QObject::connect(toucher, &QThread::finished, QCoreApplication::instance(), [blocks, toucher] {
        for (void* block : *blocks)
            std::free(block);
        blocks->clear();
        toucher->deleteLater();
        g_heapReady = true;
    });
    toucher->start(QThread::LowPriority);
#else
    g_heapReady = true;
#endif
}

void start() {
    if (g_started)
        return;
    g_started = true;
    // The add-ons' pictures, decoded on a worker thread.
    NS_Utilities::prefetchImageCollections();
    reserveHeap();
}

// Waits for the window's first exposure, which paints it, then starts the
// work on the next turn of the event loop.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWindow* window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, watched, start);
            deleteLater();
        }
        return false;
    }
};

} // namespace

void keepFreedMemory() {
#ifdef __GLIBC__
    // chosen: blocks up to 64 MB (pictures, window buffers) come from the
    // heap, and up to 512 MB of freed heap stays with the process.
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
#endif
}

void afterFirstPaint(QWidget& window) {
    QWindow* handle = window.windowHandle();
    if (handle && !handle->isExposed())
        new FirstPaint(handle);
    else
        QTimer::singleShot(0, &window, start);
}

bool done() {
    if (!g_started || !g_heapReady)
        return false;
    NS_Utilities::waitForImagePrefetch();
    return true;
}

} // namespace NSStartUpWork

// The worker's idle pass and the road of one observer refresh from a worker
// thread to the GUI thread.
#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/MemAPITask_zel7a.h"
#include "tests/support/memapi/TestMemAPI.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <atomic>
#include <benchmark/benchmark.h>
#include <thread>

namespace {

constexpr int kElements = 402;

// One pass over every module with nothing dirty, as the worker makes after a
// wake that found no change. The store keeps 8 channels of 16 parameters a
// module.
void BM_WorkerIdlePass(benchmark::State& state) {
    TestMemAPI api;
    QStringList parameters;
    for (int p = 0; p < 16; ++p)
        parameters << QStringLiteral("k%1").arg(p);
    for (short e = 1; e < kElements; ++e)
        api.addModule(e, QStringLiteral("kModule%1").arg(e), 8, parameters);
    MemAPITask_zel7a task(&api);
    for (auto _ : state)
        for (int e = 0; e < kElements; ++e)
            task.processSingleElement(e);
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_WorkerIdlePass);

class Counter : public QObject {
    Q_OBJECT
public:
    std::atomic<int> count{0};
public slots:
    void changed(int) { ++count; }
};

// A worker thread alerts a bound notifier; the time runs until the refresh
// has been delivered on the GUI thread.
void BM_ObserverDeliveryToGuiThread(benchmark::State& state) {
    TestMemAPI api;
    api.addModule(39, "kInputFader", 8, {"kFader"});
    Counter receiver;
    CSimpleNotifier_zel7a* notifier =
        CSimpleNotifier_zel7a::Create(api, &receiver, "FEkInputFader/kFader", 0, SLOT(changed(int)));
    notifier->setAlwaysUpdate(true);
    MemAPITask_zel7a alerter(&api);
    QSemaphore go, alerted;
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        for (;;) {
            go.acquire();
            if (stop)
                return;
            alerter.alertProxy(39, 0, 0);
            alerted.release();
        }
    });
    for (auto _ : state) {
        const int before = receiver.count;
        go.release();
        alerted.acquire();
        while (receiver.count == before)
            QCoreApplication::sendPostedEvents();
    }
    stop = true;
    go.release();
    worker.join();
}
BENCHMARK(BM_ObserverDeliveryToGuiThread);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "MemAPIBench.moc"

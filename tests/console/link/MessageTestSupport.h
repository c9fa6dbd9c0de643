// Helpers of the tests of the console messages: a memory API online with a
// recording proxy, feeding it console messages, and a widget-side receiver
// of observer and meter data.
#pragma once

#include "LinkTestSupport.h"

#include "console/link/SysexCodec.h"
#include "console/link/SysexMessages.h"
#include "memapi/MemAPITask_zel7a.h"
#include "memapi/TMemProxy_zel7a.h"
#include "memapi/TResponseHandler_zel7a.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <atomic>
#include <vector>

namespace link_test {

inline QByteArray bytesOf(const SysexBytes& message) {
    return QByteArray(reinterpret_cast<const char*>(message.data()), qsizetype(message.size()));
}

inline void feed(IMemAPI& api, const SysexBytes& message) {
    api.MAPI_processMIDI(message.data(), int(message.size()), false, false);
}

// A memory API whose console is there, sending through a recorder; the
// start-up requests are already sent (and cleared from the record).
struct OnlineMemAPI {
    RecordingProxy recorder;
    MemAPIPtr api;

    explicit OnlineMemAPI(const TimingPolicy& timing = shortTiming())
        : api(makeMemAPI(consoleStays(timing))) {
        recorder.attachTo(*api);
        api->consoleAlive();
        recorder.clear();
    }
    int value(short e, short p, short c) { return api->MAPI_getValue(e, p, c, false, nullptr); }
    // Changes (e, p, c) (a parameter the console reads in the editor's
    // sense) with send and waits until the worker has sent it: whatever the
    // worker had to send before is out by then.
    bool probe(short e, short p, short c, int v) {
        api->MAPI_setValue(e, p, c, v, kDirtyMaskAll, 1);
        api->MAPI_task(nullptr)->alert(true);
        const QByteArray expected = bytesOf(buildParamChange(0, e, p, c, v).value);
        return processUntil([&] { return recorder.sent().contains(expected); }, 10000);
    }
};

// Waits with waiter for the console's answer to request, the console sending
// replies (each fed as it arrives) as the request goes out; a reply that
// completes the waiter ends the wait at once.
inline long waitAnswered(OnlineMemAPI& online, TResponseHandler_zel7a* waiter, const SysexBytes& request,
                         const std::vector<SysexBytes>& replies, int timeoutMs = 0) {
    online.recorder.answerWith(bytesOf(request), [&] {
        for (const SysexBytes& reply : replies)
            feed(*online.api, reply);
    });
    const long result = waiter->wait(request.data(), int(request.size()), timeoutMs);
    online.recorder.answerWith(QByteArray(), nullptr);
    return result;
}

// Stands for a bound widget: records what its observers and meters hand it.
class Receiver : public QObject, public TMemProxyBasic_zel7a {
    Q_OBJECT
public:
    std::atomic<int> calls{0};
    QList<QByteArray> data() const {
        QMutexLocker lock(&m_mutex);
        return m_data;
    }
    // The last four bytes a meter handed over, empty before any.
    QByteArray lastMeter() const {
        QMutexLocker lock(&m_mutex);
        return m_data.isEmpty() ? QByteArray() : m_data.last();
    }
    void clear() {
        QMutexLocker lock(&m_mutex);
        m_data.clear();
    }
    // How many bytes of each call to keep.
    int keep = 4;

public slots:
    void process(const quint8* data, int, quint32) override {
        QMutexLocker lock(&m_mutex);
        m_data.append(data ? QByteArray(reinterpret_cast<const char*>(data), keep) : QByteArray());
        ++calls;
    }

private:
    mutable QMutex m_mutex;
    QList<QByteArray> m_data;
};

} // namespace link_test

// Helpers of the memory API's tests: a memory API made offline with short
// times, answers for the questions it asks, and host services that record
// what they are asked.
#pragma once

#include "console/link/OrlanIMemAPI.h"
#include "console/model/map/MapNumbers.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/link/LinkMemAPI.h"
#include "memapi/TMemProxy_zel7a.h"
#include "memapi/TParamInfo.h"
#include "memapi/host/IClientServices.h"
#include "memapi/host/TMIDIProxyInOut_zel7a.h"
#include "platform/utilities/UserPrompts.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QMouseEvent>
#include <QMutex>
#include <QWidget>
#include <QStringList>
#include <functional>
#include <memory>

namespace link_test {

// Module numbers of the memory map that the tests write to, by the map's own generated names.
enum : short {
    kInputFader = NSMapModule::kInputFader,
    kInputComp = NSMapModule::kInputComp,
    kInputEQ = NSMapModule::kInputEQ,
    kInputToMix = NSMapModule::kInputToMix,
    kMixFader = NSMapModule::kMixFader,
    kMixEQ = NSMapModule::kMixEQ,
    kMatrixFader = NSMapModule::kMatrixFader,
    kGEQ = NSMapModule::kGEQ,
    kEffect = NSMapModule::kEffect,
    kSetupPairMode = NSMapModule::kSetupPairMode,
    kSetupDIOCascade = NSMapModule::kSetupDIOCascade,
    kSetupCue = NSMapModule::kSetupCue,
    kSetupCueInput = NSMapModule::kSetupCueInput,
    kBackupCurrentFs = NSMapModule::kBackupCurrentFs,
    kBackupEffect = NSMapModule::kBackupEffect,
    kBackupOutTrimParam = NSMapModule::kBackupOutTrimParam,
    kBackupOperationLock = NSMapModule::kBackupOperationLock,
    kBackupFileAccess = NSMapModule::kBackupFileAccess,
};

// The host's MIDI proxy as a recorder: it takes every message, or refuses
// from the given one on, and keeps what it took.
class RecordingProxy : public TMIDIProxyInOut_zel7a {
public:
    // Attaches the proxy to the memory API as the host does.
    void attachTo(IMemAPI& api, IClientServices* services = nullptr) {
        api.MAPI_associate(this, nullptr, 0, services);
    }
    bool send(int length, const void* data) override {
        const QByteArray bytes(static_cast<const char*>(data), length);
        std::function<void()> answer;
        {
            QMutexLocker lock(&m_mutex);
            ++m_attempts;
            if (m_refuseFrom > 0 && m_attempts >= m_refuseFrom)
                return false;
            m_sent.append(bytes);
            if (bytes == m_request)
                answer = m_answer;
        }
        if (answer)
            answer();
        return true;
    }
    // The console answering: answer runs on the sending thread each time
    // request is taken, as the request goes out (null: no answer).
    void answerWith(const QByteArray& request, std::function<void()> answer) {
        QMutexLocker lock(&m_mutex);
        m_request = request;
        m_answer = std::move(answer);
    }
    // Refuses the n-th message and all after it (n from 1; 0 takes all).
    void refuseFrom(int n) {
        QMutexLocker lock(&m_mutex);
        m_refuseFrom = n;
    }
    int attempts() const {
        QMutexLocker lock(&m_mutex);
        return m_attempts;
    }
    QList<QByteArray> sent() const {
        QMutexLocker lock(&m_mutex);
        return m_sent;
    }
    void clear() {
        QMutexLocker lock(&m_mutex);
        m_sent.clear();
    }

private:
    mutable QMutex m_mutex;
    QList<QByteArray> m_sent;
    int m_attempts = 0;
    int m_refuseFrom = 0;
    QByteArray m_request;
    std::function<void()> m_answer;
};

// Tests connect to the companion's signals through a local QObject made
// after their variables, so that a signal of the memory API's teardown never
// writes into variables that are already gone.

// Runs the GUI thread's events until pred holds (10 s at the most).
using test_support::processUntil;

// Answers every question with a fixed button and records what was asked.
class RecordingPrompts : public NS_Utilities::IUserPrompts {
public:
    struct Asked {
        QMessageBox::Icon icon;
        QWidget* parent;
        QString caption;
        QString text;
    };
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    QList<Asked> asked;

    QMessageBox::StandardButton message(QMessageBox::Icon icon, QWidget* parent, const QString& caption,
                                        const QString& text, QMessageBox::StandardButtons,
                                        QMessageBox::StandardButton) override {
        asked.append({icon, parent, caption, text});
        return answer;
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString existingDirectory(QWidget*, const QString&, const QString&) override { return {}; }
};

// Host services that record the calls the memory API makes.
class RecordingServices : public IClientServices {
public:
    QList<QWidget*> closeCalls;
    int rebuiltCalls = 0;
    struct Opened {
        CFUUIDBytes classId;
        int index;
        int activate;
    };
    QList<Opened> opened;
    QWidget* windowToReturn = nullptr;

    long GetMainWindow(QObject**) override { return 0x80000001L; }
    long GetPlugIn(const QUuid&, IGenericEditorPluginInterface_zel7a**) override { return 0x80000008L; }
    long EmbedEditor(QWidget*, QWidget*, const QPoint&, bool) override { return 0x80000001L; }
    long OpenEditor(const CFUUIDBytes* classId, int index, QWidget** out, int, int activate) override {
        opened.append({*classId, index, activate});
        if (out)
            *out = windowToReturn;
        return windowToReturn ? 0 : 0x80000008L;
    }
    long CloseEditorWindow(QWidget* window) override {
        closeCalls.append(window);
        return 0;
    }
    long MemoryRebuilt(QWidget*) override {
        ++rebuiltCalls;
        return 0;
    }
    long FindMenu(const QString&, QMenu**) override { return 0x80000008L; }
    long GetActiveEditorWindow(QWidget**) override { return 0x80000008L; }
    long SaveState(QDataStream*) override { return 0; }
    long LoadState(QDataStream*) override { return 0; }
    IUnknown* ProgressContext() override { return nullptr; }
    IHostCodec* GetCodec(const CFUUIDBytes*) override { return nullptr; }
};

// An object registered for observer keys, counting what they tell it.
class ObserverCounter : public QObject, public TMemProxyBasic_zel7a {
    Q_OBJECT
public:
    int calls = 0;
public slots:
    void process(const quint8*, int, quint32) override { ++calls; }
};

// The same times, with a console that is not given up however long a test
// runs without a message from it: for a test that needs the console across
// turns of the event loop, which a loaded machine may space out beyond the
// short alive period.
inline TimingPolicy consoleStays(TimingPolicy timing) {
    timing.consoleAliveMs = 600000;
    return timing;
}

// Times with a worker that only scans when woken with force, so that dirty
// marks stay for a test to read.
inline TimingPolicy idleWorkerTiming() {
    TimingPolicy t = shortTiming();
    t.workerSliceMs = 600000;
    return t;
}

// Holds the memory mutex, so that the worker can clear no mark while a test
// reads them.
class HeldMemory {
public:
    explicit HeldMemory(IMemAPI& api) : m_api(api) { m_api.MAPI_lock(true); }
    ~HeldMemory() { m_api.MAPI_lock(false); }
    HeldMemory(const HeldMemory&) = delete;
    HeldMemory& operator=(const HeldMemory&) = delete;

private:
    IMemAPI& m_api;
};

inline bool marked(IMemAPI& api, short e, short p, short c, unsigned mask) {
    return codeSaysYes(api.MAPI_testAndClearDirty(e, p, c, mask, false));
}

// A bound control that records what the memory API asks of it; a copy
// writes one record of its value.
class FakeControl : public QWidget, public TMemProxy_zel7a {
    Q_OBJECT
public:
    int value = 5;
    int presses = 0;
    // The operations process was called with, in order.
    QList<int> operations;

    void connectMemAPI() override {}
public slots:
    void process(const quint8* data, int op, quint32) override {
        operations.append(op);
        if (op == kProcessCopy && data) {
            auto* stream = reinterpret_cast<QDataStream*>(const_cast<quint8*>(data));
            TParamInfoWriter_zel7a(TParamInfo{39, 1, 0, value}, stream);
        }
    }

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

} // namespace link_test

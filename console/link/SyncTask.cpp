#include "console/link/SyncTask.h"

#include "console/link/ConsoleRequests.h"
#include "console/link/LibraryCommands.h"
#include "console/link/ReplyHandlers.h"
#include "console/link/SyncLists.h"
#include "console/link/SyncPasses.h"
#include "console/link/SyncSupport.h"
#include "console/link/SysexMessages.h"
#include "memapi/host/IClientServices.h"
#include "memapi/host/IMPClientProgressHandler.h"
#include "platform/utilities/NS_Utilities.h"

#include <QMutexLocker>
#include <utility>

using namespace NSSync;

namespace {

namespace M = NSMapModule;
namespace P = NSMapParam;

constexpr short kCodecType = P::kCodec::kCodecType;
constexpr short kConsoleInfoModule = M::kConsoleInfo;
constexpr short kAccessModule = M::kBackupFileAccess;
constexpr short kAccess = P::kBackupFileAccess::kAccess;
constexpr short kAccessChannel = 1;

constexpr quint32 kCodecNone = 0x4E4F4E45; // "NONE"

} // namespace

TTotalRecallTask::TTotalRecallTask(OrlanIMemAPI::TSelectiveList* selective, OrlanIMemAPI* api, bool upload,
                                   unsigned options, IMPClientProgressHandler* progress, int device,
                                   IUnknown* progressContext)
    : m_api(api), m_upload(upload), m_options(options), m_progress(progress), m_device(device),
      m_progressContext(progressContext), m_selective(selective) {
    if (m_progressContext)
        m_progressContext->AddRef();
    IClientServices* services = api->MAPI_cs();
    if (m_progressContext && services) {
        const CFUUIDBytes id = kHostCodecClassID;
        m_hostCodec = services->GetCodec(&id);
        if (m_hostCodec)
            m_codec = std::make_unique<HostBulkCodec>(m_hostCodec);
    }
}

TTotalRecallTask::~TTotalRecallTask() {
    wait();
    releaseHostObjects();
}

void TTotalRecallTask::releaseHostObjects() {
    // The codec goes with its wrapper.
    m_codec.reset();
    IUnknown* context = nullptr;
    {
        QMutexLocker lock(&m_taskMutex);
        context = std::exchange(m_progressContext, nullptr);
    }
    if (context)
        context->Release();
    if (m_hostCodec)
        std::exchange(m_hostCodec, nullptr)->Release();
}

void TTotalRecallTask::cancel(long code) {
    QMutexLocker lock(&m_taskMutex);
    m_cancelled = true;
    m_code = code;
}

QString TTotalRecallTask::text() const {
    QMutexLocker lock(&m_taskMutex);
    return m_text;
}
void TTotalRecallTask::setText(const QString& text) {
    QMutexLocker lock(&m_taskMutex);
    m_text = text;
}
long TTotalRecallTask::code() const {
    QMutexLocker lock(&m_taskMutex);
    return m_code;
}
void TTotalRecallTask::setCode(long code) {
    QMutexLocker lock(&m_taskMutex);
    m_code = code;
}
long TTotalRecallTask::softCode() const {
    QMutexLocker lock(&m_taskMutex);
    return m_softCode;
}
void TTotalRecallTask::setSoftCode(long code) {
    QMutexLocker lock(&m_taskMutex);
    m_softCode = code;
}
bool TTotalRecallTask::cancelled() const {
    QMutexLocker lock(&m_taskMutex);
    return m_cancelled;
}
void TTotalRecallTask::noteRefusedRecord(long code, const QString& record) {
    QMutexLocker lock(&m_taskMutex);
    if (m_refusedCode != 0)
        return;
    m_refusedCode = code;
    m_refusedRecord = record;
}
bool TTotalRecallTask::aborted() const {
    QMutexLocker lock(&m_taskMutex);
    return m_cancelled || NS_Utilities::aborted(m_code);
}
int TTotalRecallTask::totalSteps() const {
    QMutexLocker lock(&m_taskMutex);
    return m_totalSteps;
}
int TTotalRecallTask::doneSteps() const {
    QMutexLocker lock(&m_taskMutex);
    return m_doneSteps;
}
bool TTotalRecallTask::postPending() const {
    QMutexLocker lock(&m_taskMutex);
    return m_pendingPosts > 0;
}

BulkCodec* TTotalRecallTask::activeCodec() {
    return m_codec && codecActive(*m_api) ? m_codec.get() : nullptr;
}

void TTotalRecallTask::step(int count, const QString* text) {
    QMutexLocker lock(&m_taskMutex);
    if (m_code != 0)
        return;
    m_doneSteps += count;
    if (text)
        m_text = *text;
    if (m_pendingPosts++ > 0)
        return;
    m_postedText = m_text;
    // The task lives on the GUI thread: the call runs there.
    QMetaObject::invokeMethod(
        this, [this] { deliverProgress(); }, Qt::QueuedConnection);
}

void TTotalRecallTask::finalStep() {
    QMutexLocker lock(&m_taskMutex);
    if (m_code == 0)
        m_doneSteps = m_totalSteps;
    ++m_pendingPosts;
    m_postedText = m_text;
    QMetaObject::invokeMethod(
        this, [this] { deliverProgress(); }, Qt::QueuedConnection);
}

void TTotalRecallTask::deliverProgress() {
    int done = 0;
    int total = 0;
    QString text;
    bool tell = false;
    IUnknown* context = nullptr;
    {
        QMutexLocker lock(&m_taskMutex);
        context = m_progressContext;
        m_pendingPosts = 0;
        tell = !m_cancelled && m_progress;
        done = m_doneSteps;
        total = m_totalSteps;
        text = m_text;
    }
    if (!tell)
        return;
    // A receive's text is a template until its first block says how many follow: until then the
    // user sees it without the counts.
    text.remove(QStringLiteral(" [%3:%4:%5]"));
    if (codecActive(*m_api))
        text = QStringLiteral("%1 via Fast Sync").arg(text);
    m_progress->progress(context, done, total, reinterpret_cast<const char16_t*>(text.utf16()));
}

void TTotalRecallTask::setConsoleValue(short element, short parameter, short channel, int value) {
    setAndSend(*m_api, element, parameter, channel, value);
}

int TTotalRecallTask::listSteps(std::span<const RequestTriple> list) const {
    int steps = 0;
    for (const ParamAddress& a : expandRequestList(list, MemAPIDimensions(*m_api)))
        if (syncRequestAllowed(a))
            ++steps;
    return steps;
}

void TTotalRecallTask::readList(std::span<const RequestTriple> list, const QString& stepText, int timeoutMs,
                                bool sendValues) {
    for (const ParamAddress& a : expandRequestList(list, MemAPIDimensions(*m_api))) {
        if (aborted() || code() != 0)
            return;
        WireModule wire;
        if (!syncRequestAllowed(a) || !wireModuleOf(a.module, wire))
            continue;
        const QString text = stepText.arg(a.module).arg(a.parameter).arg(a.channel + 1);
        step(1, &text);
        if (sendValues) {
            const int v =
                m_api->MAPI_getValue(short(a.module), short(a.parameter), short(a.channel), false, nullptr);
            m_api->MAPI_sendParamValue(short(a.module), short(a.parameter), short(a.channel), unsigned(v));
            continue;
        }
        const auto request = buildParamRequest(m_device, a.module, a.parameter, a.channel);
        if (!request.ok() || request.value.empty())
            continue;
        auto* handler =
            new TParmResponseHandler(*m_api, short(a.module), short(a.parameter), short(a.channel));
        const long result = handler->wait(request.value.data(), int(request.value.size()), timeoutMs);
        if (result != 0) {
            QMutexLocker lock(&m_taskMutex);
            if (!m_cancelled)
                m_code = result;
            return;
        }
    }
}

void TTotalRecallTask::run() {
    OrlanIMemAPI& api = *m_api;
    const TimingPolicy& timing = api.timing();
    bool cancelledBefore = false;
    {
        QMutexLocker lock(&m_taskMutex);
        // A cancel that came before the run keeps its code, and the run ends at once: clearing it
        // would report a run that transferred nothing as a success.
        cancelledBefore = m_cancelled;
        if (!cancelledBefore)
            m_code = 0;
        m_softCode = 0;
        m_refusedCode = 0;
        m_refusedRecord.clear();
        m_doneSteps = 0;
        m_totalSteps = 1;
    }
    if (cancelledBefore) {
        ++m_finished;
        releaseHostObjects();
        return;
    }
    m_started.start();
    const quint64 busyBefore = api.busyMessages();
    const bool checkCompression = m_codec && (m_options & kSyncFast) != 0;
    const bool full = m_selective == nullptr;

    // Counting.
    int total = 1 + 2 * listSteps(gConsoleInfoList);
    if (full)
        total += listSteps(gInitialPrologueList) + listSteps(gPrologueList) + listSteps(gEpilogueList);
    long ignoredSoft = 0, ignoredCode = 0;
    total += bulkPass(*this, &ignoredSoft, m_upload, &ignoredCode, true);
    if (full)
        total += 4;
    {
        QMutexLocker lock(&m_taskMutex);
        m_totalSteps = total;
    }

    setConsoleValue(kAccessModule, kAccess, kAccessChannel, 1);

    if (code() == 0)
        readList(gConsoleInfoList, QStringLiteral("Receiving Console Information...[%1:%2:%3]"),
                 timing.consoleInfoReplyMs);
    bool skipChecks = false;
    if (full) {
        const int startup =
            api.MAPI_getValue(kConsoleInfoModule, P::kConsoleInfo::kStartupSyncStatus, 0, false, nullptr);
        const int loading =
            api.MAPI_getValue(kConsoleInfoModule, P::kConsoleInfo::kLoadingStatus, 0, false, nullptr);
        if ((startup & 0xFFF) != 0) {
            setCode(kSyncStartupSyncBusy);
            skipChecks = true;
        } else if ((loading & 0x7FFFFF) != 0) {
            setCode(kSyncConsoleLoading);
            skipChecks = true;
        }
    }
    bool checkRan = false;
    if (!skipChecks) {
        if (checkCompression) {
            if (code() == 0) {
                quint32 identifier = 0;
                if (!m_hostCodec || m_hostCodec->Identifier(&identifier) != 0)
                    identifier = kCodecNone;
                const quint32 console =
                    quint32(api.MAPI_getValue(kCodecModule, kCodecType, 0, false, nullptr));
                const int active = identifier == console && identifier != kCodecNone ? 1 : 0;
                setConsoleValue(kCodecModule, kCodecActive, 0, active);
                NS_Utilities::milisecondDelay(timing.syncSettleMs);
                readList(gConsoleInfoList, QStringLiteral("Verifying Console Information...[%1:%2:%3]"),
                         timing.consoleInfoReplyMs);
                checkRan = true;
            }
        } else {
            setConsoleValue(kCodecModule, kCodecActive, 0, 0);
        }
        // Failures to read the console's information do not end the run.
        if (!cancelled())
            setCode(0);
    }
    if (m_upload && code() == 0 && api.MAPI_isLoadLocked())
        setCode(kSyncLoadLocked);

    if (code() == 0 && full) {
        setConsoleValue(M::kSetupVSCOn, P::kSetupVSCOn::kVSCOn, 0, 0);
        readList(gInitialPrologueList, QStringLiteral("Receiving initial Prologue...[%1:%2:%3]"),
                 timing.replyTimeoutMs);
        if (m_upload && code() == 0)
            sendConsoleClock(&api);
        if (code() == 0)
            readList(gPrologueList, QStringLiteral("Receiving Prologue...[%1:%2:%3]"), timing.replyTimeoutMs);
    }
    if (code() == 0) {
        setText(QStringLiteral("Receiving LibReadOnlyMax..."));
        const long result = requestLibReadOnlyMax(&api, 0, true);
        if (!cancelled())
            setCode(result);
    }
    api.setIgnoreReadOnlyMaxima(true);
    if (code() == 0) {
        long soft = 0, fatal = 0;
        bulkPass(*this, &soft, m_upload, &fatal, false);
        QMutexLocker lock(&m_taskMutex);
        if (soft != 0)
            m_softCode = soft;
        if (fatal != 0 && !m_cancelled)
            m_code = fatal;
    }
    if (code() == 0 && full) {
        const short isolate = M::kSetupOutputIsolate;
        const short lockModule = M::kBackupOperationLock;
        const int isolateValue =
            api.MAPI_getValue(isolate, P::kSetupOutputIsolate::kOutputIsolate, 0, false, nullptr);
        const int lockValue =
            api.MAPI_getValue(lockModule, P::kBackupOperationLock::kParameterLock, 0, false, nullptr);
        const unsigned all = api.MAPI_dirtyMaskAll(nullptr);
        api.MAPI_setValue(isolate, P::kSetupOutputIsolate::kOutputIsolate, 0, 0, all, 2);
        api.MAPI_setValue(lockModule, P::kBackupOperationLock::kParameterLock, 0, 0, all, 2);
        // Both ways the editor ends holding what the console now holds.
        for (int owner : {0, 1, 2, -1}) {
            if (code() != 0)
                break;
            const long result = receiveCurrentSettings(*this, owner);
            if (result != 0 && !cancelled())
                setCode(result);
        }
        api.MAPI_setValue(isolate, P::kSetupOutputIsolate::kOutputIsolate, 0, isolateValue, all, 2);
        api.MAPI_setValue(lockModule, P::kBackupOperationLock::kParameterLock, 0, lockValue, all, 2);
    }
    endRun();
    if (checkRan)
        setConsoleValue(kCodecModule, kCodecActive, 0, 0);
    setConsoleValue(kAccessModule, kAccess, kAccessChannel, 0);
    if (code() == 0 && full)
        api.clearResynchroniseWarnings();

    ++m_finished;
    // Read before the task's lock: the memory mutex is never taken under it.
    const bool consoleTurnedBusy = api.busyMessages() != busyBefore || api.consoleBusy();
    long final = 0;
    QString refused;
    {
        QMutexLocker lock(&m_taskMutex);
        if (m_code == 0)
            m_code = m_softCode;
        // A console busy with its own cascade synchronisation or a file access answers nothing:
        // whatever wait noticed it, the run failed for that, and says so. The console's codes
        // that name its state already stay.
        const bool namedByConsole =
            m_code == kSyncStartupSyncBusy || m_code == kSyncConsoleLoading || m_code == kSyncLoadLocked;
        if (m_code != 0 && !m_cancelled && !namedByConsole && consoleTurnedBusy)
            m_code = kSyncConsoleBusy;
        final = m_code;
        if (final != 0 && final == m_refusedCode)
            refused = m_refusedRecord;
    }
    if (!cancelled()) {
        QString text;
        if (final == 0) {
            text = QStringLiteral("Operation succeeded");
        } else {
            QString reason;
            api.MAPI_translateErrorCode(final, &reason);
            text = QStringLiteral("Failure [%1]").arg(reason);
            // A record the memory refused: which library's entry, as the progress named it.
            if (!refused.isEmpty())
                text = QStringLiteral("%1 [%2 refused]").arg(text, refused);
        }
        if (m_progress) {
            text = QStringLiteral("%1 [%2 secs]").arg(text).arg(m_started.elapsed() / 1000);
            setText(text);
            finalStep();
            for (int i = 0; i < timing.syncFinalPostTries && postPending(); ++i)
                NS_Utilities::milisecondDelay(timing.syncFinalPostStepMs);
            if (postPending())
                cancel(code());
            else if (final != 0)
                m_progress->finished(0, final);
        } else {
            setText(text);
        }
    }
    releaseHostObjects();
}

void TTotalRecallTask::endRun() {
    OrlanIMemAPI& api = *m_api;
    api.setIgnoreReadOnlyMaxima(false);
    if (const TBulkTypeDesc* scenes = bulkTypeByType(0)) {
        const auto request = buildLibReadOnlyMaxRequest(m_device, *scenes);
        if (request.ok())
            api.MAPI_sendMIDI(request.value.data(), int(request.value.size()));
    }
    api.MAPI_setReceiveReadOnlyEntries(false);
    if (code() == 0 && m_selective == nullptr) {
        if (m_upload)
            readList(gEpilogueList, QStringLiteral("Sending Epilogue...[%1:%2:%3]"), 0, true);
        else
            readList(gEpilogueList, QStringLiteral("Receiving Epilogue...[%1:%2:%3]"),
                     api.timing().replyTimeoutMs);
    }
}

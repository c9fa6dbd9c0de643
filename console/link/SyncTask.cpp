#include "console/link/SyncTask.h"

#include "console/libraries/CLibraryBase.h"
#include "console/libraries/MemoryLibraries.h"
#include "console/link/ConsoleRequests.h"
#include "console/link/LibraryCommands.h"
#include "console/link/MeterObserver.h"
#include "console/link/ReplyHandlers.h"
#include "console/link/SyncLists.h"
#include "console/link/SysexMessages.h"
#include "console/model/CPlugin.h"
#include "console/model/map/MapNumbers.h"
#include "memapi/host/IClientServices.h"
#include "memapi/host/IMPClientProgressHandler.h"
#include "memapi/host/IPrefsQuery.h"
#include "platform/utilities/NS_Utilities.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QPointer>
#include <QProgressDialog>
#include <utility>
#include <vector>

namespace {

namespace M = NSMapModule;
namespace P = NSMapParam;

constexpr short kCodecModule = M::kCodec;
constexpr short kCodecType = P::kCodec::kCodecType;
constexpr short kCodecActive = P::kCodec::kCodecActive;
constexpr short kConsoleInfoModule = M::kConsoleInfo;
constexpr short kAccessModule = M::kBackupFileAccess;
constexpr short kAccess = P::kBackupFileAccess::kAccess;
constexpr short kAccessChannel = 1;

constexpr quint32 kCodecNone = 0x4E4F4E45; // "NONE"
constexpr int kSendTries = 6;
constexpr int kReceiveTries = 10;
constexpr int kDrainRounds = 16;
// Entry number no transfer uses: a drain waiter never completes on a block.
constexpr short kDrainEntry = 1965;
constexpr int kPluginRecordBytes = 1272;
constexpr int kPluginCurrentEntry = 501;
// chosen: the largest record the receiver accepts where the geometry gives
// none: 127 full blocks.
constexpr std::size_t kLargestRecord = std::size_t(kBulkMaxBlocks) * kBulkRawBlockBytes;

QString entryText(const QString& verb, const char* name, int entry, int block, int blocks) {
    return QStringLiteral("%1 %2... [%3:%4:%5]")
        .arg(verb, QString::fromLatin1(name))
        .arg(entry)
        .arg(block)
        .arg(blocks);
}
QString skipText(const QString& verb, const char* name, int entry) {
    return QStringLiteral("%1 %2... [%3]").arg(verb, QString::fromLatin1(name)).arg(entry);
}

bool codecActive(OrlanIMemAPI& api) {
    return api.MAPI_getValue(kCodecModule, kCodecActive, 0, false, nullptr) != 0;
}

// Into the memory for every set, and to the console.
void setAndSend(OrlanIMemAPI& api, short element, short parameter, short channel, int value) {
    api.MAPI_setValue(element, parameter, channel, value, api.MAPI_dirtyMaskAll(nullptr), 2);
    api.MAPI_sendParamValue(element, parameter, channel, unsigned(value));
}

// The text template of a receive: the waiter fills in entry and blocks.
QString receiveTemplate(const QString& verb, const char* name) {
    return QStringLiteral("%1 %2... [%3:%4:%5]").arg(verb, QString::fromLatin1(name));
}

} // namespace

// ---- the host's codec

bool HostBulkCodec::compress(ByteView raw, std::size_t room, SysexBytes& out) {
    if (!m_codec)
        return false;
    const long most = m_codec->MaxOutputSize(long(raw.size()));
    out.assign(std::size_t(std::max(most, long(room))) + 8, 0);
    long length = long(out.size());
    if (m_codec->Compress(raw.data(), long(raw.size()), out.data(), &length) != 0 || length < 0 ||
        std::size_t(length) > room)
        return false;
    out.resize(std::size_t(length));
    return true;
}

bool HostBulkCodec::decompress(ByteView packed, std::size_t room, SysexBytes& out) {
    if (!m_codec)
        return false;
    out.assign(room, 0);
    long length = long(room);
    if (m_codec->Decompress(packed.data(), long(packed.size()), out.data(), &length) != 0 || length < 0 ||
        std::size_t(length) > room)
        return false;
    out.resize(std::size_t(length));
    return true;
}

// ---- the task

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
    QMetaObject::invokeMethod(this, [this] { deliverProgress(); }, Qt::QueuedConnection);
}

void TTotalRecallTask::finalStep() {
    QMutexLocker lock(&m_taskMutex);
    if (m_code == 0)
        m_doneSteps = m_totalSteps;
    ++m_pendingPosts;
    m_postedText = m_text;
    QMetaObject::invokeMethod(this, [this] { deliverProgress(); }, Qt::QueuedConnection);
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
            const int v = m_api->MAPI_getValue(short(a.module), short(a.parameter), short(a.channel), false, nullptr);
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
    {
        QMutexLocker lock(&m_taskMutex);
        m_code = m_softCode = 0;
        m_doneSteps = 0;
        m_totalSteps = 1;
    }
    m_started.start();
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
        const int startup = api.MAPI_getValue(kConsoleInfoModule, P::kConsoleInfo::kStartupSyncStatus, 0, false,
                                              nullptr);
        const int loading = api.MAPI_getValue(kConsoleInfoModule, P::kConsoleInfo::kLoadingStatus, 0, false,
                                              nullptr);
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
                const quint32 console = quint32(api.MAPI_getValue(kCodecModule, kCodecType, 0, false, nullptr));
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
        const int isolateValue = api.MAPI_getValue(isolate, P::kSetupOutputIsolate::kOutputIsolate, 0, false, nullptr);
        const int lockValue = api.MAPI_getValue(lockModule, P::kBackupOperationLock::kParameterLock, 0, false, nullptr);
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
    (void)checkRan;
    if (checkRan)
        setConsoleValue(kCodecModule, kCodecActive, 0, 0);
    setConsoleValue(kAccessModule, kAccess, kAccessChannel, 0);
    if (code() == 0 && full)
        api.clearConsoleWasBusy();

    ++m_finished;
    long final = 0;
    {
        QMutexLocker lock(&m_taskMutex);
        if (m_code == 0)
            m_code = m_softCode;
        final = m_code;
    }
    if (!cancelled()) {
        QString text;
        if (final == 0) {
            text = QStringLiteral("Operation succeeded");
        } else {
            QString reason;
            api.MAPI_translateErrorCode(final, &reason);
            text = QStringLiteral("Failure [%1]").arg(reason);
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
            readList(gEpilogueList, QStringLiteral("Receiving Epilogue...[%1:%2:%3]"), api.timing().replyTimeoutMs);
    }
}

// ---- one entry out

long sendEntryBlocks(TTotalRecallTask& task, int entry, const TBulkTypeDesc& row, ByteView data) {
    if (data.empty())
        return 0;
    const int blocks = bulkBlockCount(data.size());
    if (blocks < 0)
        return kBulkTooManyBlocks;
    OrlanIMemAPI& api = task.api();
    const bool compression = codecActive(api);
    bool switchedOff = false;
    long result = 0;
    for (int attempt = 1; attempt <= kSendTries; ++attempt) {
        if (task.aborted()) {
            result = kMAPI_Cancelled;
            break;
        }
        if (api.MAPI_isLoadLocked()) {
            result = kSyncLoadLocked;
            break;
        }
        if (attempt > 1) {
            if (attempt == 2 && compression) {
                setAndSend(api, kCodecModule, kCodecActive, 0, 0);
                switchedOff = true;
            }
            NS_Utilities::milisecondDelay(api.timing().bulkRetryPauseMs);
        }
        BulkCodec* codec = task.activeCodec();
        for (int index = 0; index < blocks; ++index) {
            const std::size_t from = std::size_t(index) * kBulkRawBlockBytes;
            const ByteView raw = data.subspan(from, std::min(kBulkRawBlockBytes, data.size() - from));
            const SysexBytes message =
                buildBulkBlock(task.device(), row.letter, entry, blocks, index, bulkBlockPayload(raw, codec));
            QString text = entryText(QStringLiteral("Sending"), row.displayName, entry, index + 1, blocks);
            if (attempt > 1)
                text += QStringLiteral(" [retry #%1]").arg(attempt - 1);
            if (index == 0)
                task.step(1, &text);
            else
                task.setText(text);
            auto* handler = new TBulkResponseHandler(api, row.consoleName, short(entry), quint8(index),
                                                     quint8(blocks - 1));
            result = message.empty() ? kMAPI_Failed
                                     : handler->wait(message.data(), int(message.size()),
                                                     api.timing().bulkBlockReplyMs);
            if (message.empty())
                handler->deleteLater();
            if (result != 0)
                break;
        }
        if (result == 0 || result == kSyncDialogCancelled || result == kMAPI_NoReply ||
            result == kMAPI_Cancelled || result == kSyncLoadLocked || task.aborted())
            break;
    }
    if (switchedOff) {
        setAndSend(api, kCodecModule, kCodecActive, 0, 1);
    }
    return result;
}

// ---- one entry in

TBulkRcvResponseHandler::TBulkRcvResponseHandler(const QString& templateText, TTotalRecallTask* task,
                                                 IMemAPI& api, short entry, quint8 letter, short owner,
                                                 std::size_t maxBytes)
    : TResponseHandler_zel7a(api), m_template(templateText), m_task(task), m_entry(entry), m_letter(letter),
      m_owner(owner),
      m_assembler(char(letter), entry, maxBytes, task ? task->activeCodec() : nullptr) {}

void TBulkRcvResponseHandler::match(const unsigned char* message, int length) {
    if (!message || length <= 0) {
        msgReceived(kBulkTooShort);
        return;
    }
    const auto outcome = m_assembler.take(ByteView(message, std::size_t(length)));
    using O = BulkEntryAssembler::Outcome;
    if (outcome == O::Ignored)
        return;
    if (outcome == O::Failed) {
        msgReceived(m_assembler.code());
        return;
    }
    if (m_task) {
        QString text = m_template;
        text.replace(QStringLiteral("%3"), QString::number(m_entry));
        text.replace(QStringLiteral("%4"), QString::number(m_assembler.blocksReceived()));
        text.replace(QStringLiteral("%5"), QString::number(m_assembler.blocks()));
        if (outcome == O::Complete)
            m_task->step(1, &text);
        else
            m_task->setText(text);
    }
    if (outcome != O::Complete)
        return;
    if (m_assembler.code() != 0) {
        msgReceived(m_assembler.code());
        return;
    }
    const SysexBytes& data = m_assembler.data();
    msgReceived(m_api->MAPI_writeLibraryEntry(m_owner, quint16(m_entry), 0, data.data(), int(data.size()), true));
}

long receiveEntry(TTotalRecallTask& task, int entry, const TBulkTypeDesc& row) {
    OrlanIMemAPI& api = task.api();
    const bool compression = codecActive(api);
    bool switchedOff = false;
    const SysexBytes request = buildBulkRequest(task.device(), row.letter, entry);
    IMemAPI::TLibraryGeometry geometry;
    std::size_t maxBytes = kLargestRecord;
    if (api.MAPI_libraryInfo(row.owner, entry, nullptr, &geometry, 0, qint8(row.blockCode)) == 0 &&
        geometry.recordSize > 0)
        maxBytes = std::size_t(geometry.recordSize);
    long result = kMAPI_NoReply;
    const QString text = task.text();
    for (int attempt = 1; attempt <= kReceiveTries; ++attempt) {
        if (task.aborted()) {
            result = kMAPI_Cancelled;
            break;
        }
        if (attempt > 1) {
            task.setText(text + QStringLiteral(" [retry #%1]").arg(attempt - 1));
            if (attempt == 2 && compression) {
                setAndSend(api, kCodecModule, kCodecActive, 0, 0);
                switchedOff = true;
            }
        }
        auto* handler = new TBulkRcvResponseHandler(task.text(), &task, api, short(entry), quint8(row.letter),
                                                    row.owner, maxBytes);
        result = handler->wait(request.data(), int(request.size()), api.timing().bulkReceiveMs);
        if (result == 0 || result == kSyncDialogCancelled || result == kMAPI_Cancelled || result == kMAPI_NoReply)
            break;
        if (task.aborted())
            break;
        // Let the rest of the failed transfer go by before asking again; a cancel ends it at once.
        for (int i = 0; i < kDrainRounds && !task.aborted(); ++i) {
            auto* drain = new TBulkRcvResponseHandler(QString(), nullptr, api, kDrainEntry, quint8(row.letter),
                                                      row.owner, 0);
            if (drain->wait(nullptr, 0, api.timing().bulkDrainMs) == kMAPI_NoReply)
                break;
        }
    }
    if (switchedOff) {
        setAndSend(api, kCodecModule, kCodecActive, 0, 1);
    }
    return result;
}

long receiveCurrentSettings(TTotalRecallTask& task, int owner) {
    const TBulkTypeDesc* row = bulkTypeByType(owner);
    if (!row)
        return kMAPI_Failed;
    task.setText(receiveTemplate(QStringLiteral("Receiving Current"), row->displayName));
    return receiveEntry(task, row->base, *row);
}

bool selectiveListSkips(const TTotalRecallTask& task, int owner, int entry) {
    const OrlanIMemAPI::TSelectiveList* list = task.selective();
    if (!list)
        return false;
    const auto it = list->constFind(owner);
    if (it == list->constEnd() || entry < 0 || entry >= it->size())
        return true;
    return !it->testBit(entry);
}

// ---- the pass over every data type

namespace {

struct RowGeometry {
    bool ok = false;
    IMemAPI::TLibraryGeometry g;
};

RowGeometry geometryOf(OrlanIMemAPI& api, const TBulkTypeDesc& row) {
    RowGeometry out;
    out.ok = api.MAPI_libraryInfo(row.owner, row.firstEntry, nullptr, &out.g, 0, qint8(row.blockCode)) == 0;
    return out;
}

bool stop(TTotalRecallTask& task, long* code) {
    return task.aborted() || *code != 0;
}

// Which entries of a row the console holds, asked from the row's first entry on: element
// e - firstEntry set means entry e is empty there. (The plug-in rows' entries lie 512, 1024 and
// 1536 further on; the answer for one slot says nothing of another.)
std::vector<bool> consoleUsage(TTotalRecallTask& task, const TBulkTypeDesc& row, int firstEntry, int lastEntry) {
    OrlanIMemAPI& api = task.api();
    std::vector<bool> empty(std::size_t(std::max(lastEntry - firstEntry + 1, 0)), false);
    const auto markEmpty = [&](int from, int to) {
        for (int e = std::max(from, firstEntry); e <= std::min(to, lastEntry); ++e)
            empty[std::size_t(e - firstEntry)] = true;
    };
    int i = firstEntry;
    while (i <= lastEntry && !task.aborted()) {
        const QString text = skipText(QStringLiteral("Requesting Usage for"), row.displayName, i);
        task.step(0, &text);
        SysexBytes request;
        libraryCommandHeader(request, "LibExist", std::string_view(row.consoleName, 8), task.device(), true);
        sysexWrite14(request, i);
        request.push_back(kSysexEnd);
        quint8 used = 0;
        qint16 first = 0, last = 0;
        auto* handler = new TLibExistsResponseHandler(api, &used, row.consoleName, &first, &last);
        if (handler->wait(request.data(), int(request.size()), api.timing().replyTimeoutMs) != 0) {
            std::fill(empty.begin(), empty.end(), false);
            break;
        }
        if (!used || first < i) {
            markEmpty(i, lastEntry);
            break;
        }
        markEmpty(i, first - 1);
        if (last < first)
            break;
        i = last + 1;
    }
    return empty;
}

} // namespace

int bulkPass(TTotalRecallTask& task, long* softCode, bool upload, long* code, bool counting) {
    OrlanIMemAPI& api = task.api();
    const bool selective = task.selective() != nullptr;
    int steps = 0;

    // Current settings.
    for (const TBulkTypeDesc& row : gBulkTypeTable) {
        if (row.blockCode == kBulkTableEndCode || stop(task, code))
            break;
        if (row.count == 0)
            continue;
        const RowGeometry geo = geometryOf(api, row);
        const bool wanted = selective ? (row.flags & kBulkFlagCurrentSelective) != 0
                                      : (row.flags & (kBulkFlagEntriesSynced | kBulkFlagCurrentSynced)) ==
                                            (kBulkFlagEntriesSynced | kBulkFlagCurrentSynced);
        if (!geo.ok || !wanted)
            continue;
        const bool plugin = row.owner == kPluginStoreOwner;
        if (plugin && !upload)
            continue;
        const int first = plugin ? row.firstEntry : 0;
        const int end = plugin ? row.firstEntry + 1 : row.count;
        for (int j = first; j < end && !stop(task, code); ++j) {
            ++steps;
            if (counting)
                continue;
            const int entry = plugin ? kPluginCurrentEntry + row.firstEntry : row.base + j;
            if (selectiveListSkips(task, row.owner, entry)) {
                const QString text = skipText(QStringLiteral("Skipping Current"), row.displayName, entry);
                task.step(1, &text);
                continue;
            }
            if (upload) {
                task.setText(entryText(QStringLiteral("Sending Current"), row.displayName, j + 1, j + 1, row.count));
                std::vector<quint8> record(std::size_t(std::max(geo.g.recordSize, 0)));
                long size = 0;
                // The plug-in store sends the scene last recalled in that slot.
                const int source =
                    plugin ? api.MAPI_getValue(M::kBackupLibrary, P::kBackupLibrary::kLibLast, 0, false, nullptr) +
                                 row.firstEntry
                           : entry;
                long result = api.MAPI_readLibraryEntry(false, row.owner, quint16(source), 0, record.data(),
                                                        int(record.size()), &size);
                if (result == 0) {
                    record.resize(std::size_t(std::clamp<long>(size, 0, long(record.size()))));
                    result = sendEntryBlocks(task, entry, row, record);
                } else {
                    task.step(1);
                }
                if (result != 0)
                    *code = result;
            } else {
                task.setText(receiveTemplate(QStringLiteral("Receiving Current"), row.displayName));
                const long result = receiveEntry(task, entry, row);
                if (result == kMAPI_NoReply || NS_Utilities::aborted(result))
                    *code = result;
                else if (result != 0)
                    *softCode = result;
            }
        }
    }
    if (task.options() & kSyncNoLibraryEntries)
        return steps;

    // Library entries.
    for (const TBulkTypeDesc& row : gBulkTypeTable) {
        if (row.blockCode == kBulkTableEndCode || stop(task, code))
            break;
        if (row.owner < 0)
            continue;
        const bool plugin = row.owner == kPluginStoreOwner;
        if (plugin) {
            const int slot = int(row.blockCode) - 241; // 0 to 3
            if (task.options() & (kSyncNoSlot1 << slot))
                continue;
        }
        const bool wanted = selective ? (row.flags & kBulkFlagEntriesSelective) != 0
                                      : (row.flags & kBulkFlagEntriesSynced) != 0;
        if (!wanted)
            continue;
        // The variants of one library share its entries: the first row stands for them.
        if (!plugin && bulkTypeByType(row.owner) != &row)
            continue;
        const RowGeometry geo = geometryOf(api, row);
        if (!geo.ok)
            continue;
        const int firstEntry = geo.g.firstEntry;
        std::vector<bool> consoleEmpty(std::size_t(std::max(geo.g.lastEntry - firstEntry + 1, 0)), false);
        if (!counting && (!selective || upload))
            consoleEmpty = consoleUsage(task, row, firstEntry, geo.g.lastEntry);
        int start = geo.g.firstEntry + geo.g.fixedReadOnlyMax;
        if (geo.g.firstEntry == 0 && !plugin)
            start += 1;
        const int end = geo.g.lastEntry;
        if (counting) {
            steps += std::max(0, end - start + 1);
            continue;
        }
        api.setLibraryReadOnlyMax(row.owner, 0, true);
        for (int l = start; l <= end && !stop(task, code); ++l) {
            if (selectiveListSkips(task, row.owner, l)) {
                const QString text = skipText(QStringLiteral("Skipping"), row.displayName, l);
                task.step(1, &text);
                continue;
            }
            bool send = upload;
            if (upload && l <= geo.g.readOnlyMax) {
                if (!api.receiveReadOnlyEntries()) {
                    const QString text = entryText(QStringLiteral("Skipping"), row.displayName, l, 1, 1);
                    task.step(1, &text);
                    continue;
                }
                send = false;
            }
            const bool usedThere = l < firstEntry || !consoleEmpty[std::size_t(l - firstEntry)];
            long result = 0;
            if (send) {
                std::vector<quint8> record;
                if (api.isEntryValid(row.owner, l)) {
                    record.resize(std::size_t(std::max(geo.g.recordSize, plugin ? kPluginRecordBytes : 0)));
                    long size = 0;
                    result = api.MAPI_readLibraryEntry(false, row.owner, quint16(l), 0, record.data(),
                                                       int(record.size()), &size);
                    record.resize(result == 0 ? std::size_t(std::clamp<long>(size, 0, long(record.size()))) : 0);
                    result = 0;
                }
                if (!record.empty()) {
                    task.setText(entryText(QStringLiteral("Sending"), row.displayName, l, 1, 1));
                    result = sendEntryBlocks(task, l, row, record);
                } else {
                    const QString text = entryText(QStringLiteral("Sending"), row.displayName, l, 1, 1);
                    task.step(1, &text);
                    if (usedThere) {
                        SysexBytes clear;
                        libraryCommandHeader(clear, "LibClr__", std::string_view(row.consoleName, 8), task.device(),
                                             false);
                        sysexWrite14(clear, l);
                        sysexWrite14(clear, l);
                        sysexWrite14(clear, l);
                        clear.push_back(kSysexEnd);
                        auto* handler = new TLibEditResponseHandler(api, row.consoleName, short(l), "RLibClr_");
                        result = handler->wait(clear.data(), int(clear.size()), api.timing().replyTimeoutMs);
                    }
                }
            } else if (usedThere) {
                task.setText(receiveTemplate(QStringLiteral("Receiving"), row.displayName));
                result = receiveEntry(task, l, row);
            } else {
                result = api.MAPI_writeLibraryEntry(row.owner, quint16(l), 0, nullptr, 0, true);
                const QString text = entryText(QStringLiteral("Receiving"), row.displayName, l, 1, 1);
                task.step(1, &text);
            }
            if (result != 0)
                *code = result;
        }
        api.setLibraryReadOnlyMax(row.owner, geo.g.readOnlyMax, true);
        if (row.owner == 0)
            setAndSend(api, M::kBackupLibrary, P::kBackupLibrary::kLibEditUndoStatus, 0, 0);
    }
    return steps;
}

#include "console/link/OrlanIMemAPI.h"
#include "console/link/SyncTask.h"

#include "console/link/MeterCodec.h"
#include "console/link/OrlanCMixerMemory.h"
#include "console/link/OrlanIMemAPIQObject.h"
#include "console/link/OrlanNameLookup.h"
#include "console/link/ResultTexts.h"
#include "console/link/WarningStatus.h"
#include "console/libraries/LibraryTypes.h"
#include "console/model/CElement.h"
#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/LibraryKinds.h"
#include "memapi/MemAPIRef.h"
#include "memapi/MemAPITask_zel7a.h"
#include "memapi/MemoryMutex.h"
#include "memapi/TResponseHandler_zel7a.h"
#include "memapi/host/IPrefsQuery.h"
#include "platform/corefoundation/CFPlugIn.h"
#include "platform/hostserver/CAppServer_zel7a.h"
#include "platform/utilities/NS_Utilities.h"
#include "platform/utilities/UserPrompts.h"

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QMdiArea>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QThread>
#include <QVariant>
#include <algorithm>
#include <utility>

namespace {

// The library kinds the close question names, in the order it names them.
constexpr int kCloseQuestionKinds[] = {kLibraryScene,    kLibraryInputChannel, kLibraryOutputChannel,
                                       kLibraryGate,     kLibraryComp,         kLibraryInputEq,
                                       kLibraryOutputEq, kLibraryInputPatch,   kLibraryOutputPatch,
                                       kLibraryEffect,   kLibraryGeq,          kLibraryHa};

constexpr int kLibraryKinds = NSLibraryKinds::kKindCount;

} // namespace

OrlanIMemAPI::OrlanIMemAPI(IUnknown* outer, const CFUUIDBytes& factoryID, bool registerFactory,
                           const TimingPolicy& timing)
    : m_outer(outer) {
    setTiming(timing);
    CFUUIDRef id = CFUUIDCreateFromUUIDBytes(nullptr, factoryID);
    if (registerFactory) {
        m_factoryID = static_cast<CFUUIDRef>(CFRetain(id));
        CFPlugInAddInstanceForFactory(m_factoryID);
    }
    CFRelease(id);
    m_initResult = initialise();
}

OrlanIMemAPI::~OrlanIMemAPI() = default;

long OrlanIMemAPI::initialise() {
    acquireNameDictionary();
    m_pendingForcedUpdate = 0;
    initialize();
    if (m_mutex)
        m_mutex->setOperationMarks(&m_operationMarks);
    m_appServer = CAppServer_zel7a::Instance();
    m_model = nullptr;
    m_modelTables.reset();
    m_pendingSelective[0] = m_pendingSelective[1] = nullptr;
    m_fsNotifier = nullptr;
    m_syncTask = nullptr;
    m_syncMutex = new QRecursiveMutex;
    m_consoleWasBusy = false;
    m_editsNotSent = false;
    m_editsBeforeFirstAnswer = false;
    m_consoleHasAnswered = false;
    m_confirmationPosted = false;
    m_pacer.setLimits({timing().pacingWindowMs, timing().pacingBurst, timing().pacingPauseMs});
    setPacingClock({}, {});

    m_companion = new OrlanIMemAPIQObject(this);
    m_qself = m_companion;
    // No model yet, so no busy marker: the state becomes 3 for a moment and
    // the start-up requests find nothing to send.
    consoleAlive();
    m_warningStatus = new WarningStatus(this);

    m_selectiveTimer.stop();
    m_selectiveTimer.setSingleShot(true);
    QObject::connect(&m_selectiveTimer, &QTimer::timeout, m_companion,
                     &OrlanIMemAPIQObject::startSelectiveBulkReception);
    for (const MeterScale& scale : gMeterScales)
        m_meterScale.insert(scale.selector, qMakePair(scale.first, scale.count));

    rebuildMemory(true);
    MAPI_setOnline(1);
    MAPI_fsNotifier(nullptr);
    return kMAPI_OK;
}

long OrlanIMemAPI::QueryInterface(CFUUIDBytes interfaceID, void** out) {
    if (m_outer)
        return m_outer->QueryInterface(interfaceID, out);
    if (!out)
        return kMAPI_NoInterface;
    if (interfaceID == kIUnknownInterfaceID || interfaceID == kIMemAPIInterfaceID) {
        AddRef();
        *out = static_cast<IMemAPI*>(this);
        return kMAPI_OK;
    }
    *out = nullptr;
    return kMAPI_NoInterface;
}

long OrlanIMemAPI::AddRef() {
    if (m_outer)
        return m_outer->AddRef();
    return InterlockedExchangeAdd(&m_refCount, 1) + 1;
}

long OrlanIMemAPI::Release() {
    if (m_outer)
        return m_outer->Release();
    const long count = InterlockedExchangeAdd(&m_refCount, -1) - 1;
    if (count == 0) {
        teardown();
        if (m_factoryID) {
            CFPlugInRemoveInstanceForFactory(m_factoryID);
            CFRelease(m_factoryID);
            m_factoryID = nullptr;
        }
        delete this;
    }
    return count;
}

void OrlanIMemAPI::teardown() {
    MAPI_closingDown(true);
    // The worker is asked to end and waited for, never killed: it may hold
    // the memory mutex.
    stopWorker();
    deleteMeterProxy();
    MAPI_cancelRecall();
    {
        QMutexLocker lock(m_syncMutex);
        if (m_syncTask) {
            m_syncTask->requestInterruption();
            m_syncTask->wait();
            delete m_syncTask;
            m_syncTask = nullptr;
        }
    }
    {
        // Taken out under the memory mutex, which the MIDI thread holds while it reports a
        // warning or a file save; deleted once no one can reach them.
        WarningStatus* warnings = nullptr;
        CSimpleNotifier_zel7a* fsNotifier = nullptr;
        {
            QMutexLocker lock(m_mutex);
            warnings = std::exchange(m_warningStatus, nullptr);
            fsNotifier = std::exchange(m_fsNotifier, nullptr);
        }
        delete warnings;
        delete fsNotifier;
    }
    MAPI_flushUndoBuffers();
    m_syncMutex->lock();
    m_syncMutex->unlock();
    delete m_syncMutex;
    m_syncMutex = nullptr;
    rebuildMemory(false);
    detachCompanion();
    QObject::disconnect(&m_selectiveTimer, nullptr, nullptr, nullptr);
    m_selectiveTimer.stop();
    // A companion that could not be detached here (not on the GUI thread)
    // ends on its own thread.
    if (m_companion && !m_companion->detached()) {
        m_qself = nullptr;
        m_companion->deleteLater();
    }
    m_companion = nullptr;
    if (m_mutex)
        m_mutex->setOperationMarks(nullptr);
    terminate();
    releaseNameDictionary();
    if (m_appServer) {
        m_appServer->release();
        m_appServer = nullptr;
    }
}

void OrlanIMemAPI::detachCompanion() {
    if (m_companion && NS_Utilities::mainThreadRunning())
        m_companion->detach();
}

void OrlanIMemAPI::rebuildMemory(bool create) {
    if (NS_Utilities::mainThreadRunning())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Stopped before the mutex is taken: the worker may be waiting for it.
    stopWorker();
    replaceModel(create);
}

void OrlanIMemAPI::endSyncBeforeRebuild() {
    if (m_syncTask && !m_syncTask->isFinished()) {
        // The cancelled run takes the memory mutex on its way out: waited for while this thread
        // holds it, it could not end, and the memory would go from under it.
        checkMemoryMutexNotHeld(m_mutex, "waiting for a cancelled synchronisation");
        cancelSync(kMAPI_Cancelled);
        while (!waitForCancelledSync(timing().threadStopMs))
            qWarning("a cancelled synchronisation has not ended yet; the memory waits for it");
    }
    deleteFinishedSyncTask();
}

void OrlanIMemAPI::deleteFinishedSyncTask() {
    if (m_syncTask && m_syncTask->isFinished() && m_syncRuns == 0) {
        delete m_syncTask;
        m_syncTask = nullptr;
    }
}

void OrlanIMemAPI::replaceModel(bool create) {
    // A caller holding the memory mutex has ended the synchronisation already; nothing waits here then.
    if (!m_mutex->heldByCurrentThread())
        endSyncBeforeRebuild();
    QMutexLocker lock(m_mutex);
    Q_ASSERT_X(!m_syncTask || m_syncTask->isFinished(), "replaceModel",
               "the memory is replaced under a running synchronisation");
    deleteFinishedSyncTask();
    for (TSelectiveList*& list : m_pendingSelective) {
        delete list;
        list = nullptr;
    }
    m_selectiveTimer.stop();

    m_libraryFileDirty.clear();
    m_libraryFileName.clear();
    ++m_rebuilds;
    m_savedReadOnlyMax.clear();
    m_ignoreReadOnlyMaxima = m_receiveReadOnlyEntries = m_outEQLibraryFlag = 0;
    int device = 0;
    if (m_prefs)
        device = m_prefs->value(kPrefMidiDeviceNumber).toInt();
    m_deviceNumber.store(quint8(device >= 0 && device <= 7 ? device : 0), std::memory_order_relaxed);
    MAPI_flushUndoBuffers();
    deleteLibraryInfo();

    if (m_model) {
        delete m_model;
        m_model = nullptr;
    }
    m_modelTables.reset();
    m_pendingForcedUpdate = 0;
    delete m_fsNotifier;
    m_fsNotifier = nullptr;

    if (create && OrlanCMixerMemory::tablesUsable(nullptr)) {
        m_modelTables = std::make_unique<TMemoryTables>(builtinMemoryTables());
        try {
            m_model = new OrlanCMixerMemory(this, m_modelTables.get());
        } catch (const std::exception& e) {
            qWarning("memory model not built: %s", e.what());
            m_model = nullptr;
        }
    }
    // After the new model is in place: a parse that read the old one, or
    // began before this, is not kept (see TNamedAddressCache).
    m_namedAddresses.invalidate();
    if (m_model) {
        // A fresh model owes nothing to the console or the observers.
        CElement** modules = m_model->elements();
        for (int m = int(m_model->elementCount()) - 1; m >= 0; --m) {
            if (modules[m])
                modules[m]->clearAllDirty(kDirtyMaskConsole | kDirtyMaskObservers);
        }
        MAPI_fsNotifier(nullptr);
    }
    m_consoleWasBusy = false;
    m_editsNotSent = false;
    m_editsBeforeFirstAnswer = false;
    m_confirmationPosted = false;
}

CElement** OrlanIMemAPI::elements() const {
    return m_model ? m_model->elements() : nullptr;
}
CLibraryBase** OrlanIMemAPI::libraries() const {
    return m_model ? m_model->libraries() : nullptr;
}
CCollectionBase** OrlanIMemAPI::collections() const {
    return m_model ? m_model->collections() : nullptr;
}
CEffectDisp* OrlanIMemAPI::effectDisp() const {
    return m_model ? m_model->effectDisplay() : nullptr;
}
CChCopy* OrlanIMemAPI::channelCopy() const {
    return m_model ? m_model->channelCopy() : nullptr;
}

bool OrlanIMemAPI::memoryModelReady() const {
    return m_model != nullptr;
}

bool OrlanIMemAPI::consoleTakesEdits() {
    QMutexLocker lock(m_mutex);
    if ((m_online & NSOnlineState::kFullyOnline) == NSOnlineState::kFullyOnline)
        return true;
    // Told apart here, in the same step as the online state is read: a console answering for
    // the first time just after would otherwise turn an edit made before it into one made while
    // it was away.
    noteEditNotSent();
    return false;
}

void OrlanIMemAPI::editsNotSent() {
    QMutexLocker lock(m_mutex);
    noteEditNotSent();
}

void OrlanIMemAPI::noteShowLoaded() {
    QMutexLocker lock(m_mutex);
    if (!m_consoleHasAnswered)
        m_editsBeforeFirstAnswer = true;
}

void OrlanIMemAPI::noteEditNotSent() {
    if (m_consoleHasAnswered)
        m_editsNotSent = true;
    else
        m_editsBeforeFirstAnswer = true;
}

bool OrlanIMemAPI::takeUnsentConsoleMarks() {
    if (!m_model)
        return false;
    bool found = false;
    CElement** modules = m_model->elements();
    for (std::uint32_t m = 0; m < m_model->elementCount(); ++m) {
        CElement* e = modules[m];
        if (!e || !e->isDirtyAny(kDirtyMaskConsole))
            continue;
        for (int c = 0; c < e->channelCount(); ++c)
            for (int p = 0; p < e->paramCount(); ++p)
                if (e->testDirty(c, p, kDirtyMaskConsole, true)) {
                    e->markDirty(c, p, kDirtyMaskObservers);
                    found = true;
                }
    }
    return found;
}

void OrlanIMemAPI::onGuiThread(std::function<void()> work) {
    if (NS_Utilities::mainThreadRunning())
        work();
    else
        post(std::move(work));
}

void OrlanIMemAPI::post(std::function<void()> work) {
    // The lifetime anchor goes with this memory API, and the work with it;
    // work still queued once closing down has begun is dropped.
    TMarshallEvent_zel7a::postTo(lifetimeAnchor(), [this, work = std::move(work)](QObject*) {
        if (!codeSaysYes(MAPI_closingDown(false)))
            work();
    });
}

void OrlanIMemAPI::setDocumentModified() {
    if (m_companion)
        m_companion->DSL_setDocumentDirty(true);
}

bool OrlanIMemAPI::libraryFileCloseQuery(QWidget* parent) {
    QStringList labels;
    {
        QMutexLocker lock(m_mutex);
        for (int kind : kCloseQuestionKinds) {
            if (m_libraryFileDirty.value(kind))
                labels << QString::fromLatin1(NSLibraryKinds::kKinds[kind].name);
        }
    }
    if (labels.isEmpty())
        return true;
    // Off the GUI thread nobody can be asked: the files stay.
    if (!NS_Utilities::mainThreadRunning() || !NS_Utilities::cancelPopupWidgets())
        return false;
    if (!parent)
        parent = m_workspace.data();
    const QString session = QStringLiteral("Current Session");
    const QString text = QStringLiteral("Library file has been modified. Close %1 anyway?\n\n(%2)")
                             .arg(session, labels.join(u'/'));
    const auto answer = NS_Utilities::userPrompts().message(
        QMessageBox::Question, parent, session, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return false;
    QMutexLocker lock(m_mutex);
    m_libraryFileDirty.clear();
    return true;
}

OrlanIMemAPI::TLibraryFileMarks OrlanIMemAPI::libraryFileMarks() const {
    QMutexLocker lock(m_mutex);
    return {m_libraryFileDirty, m_rebuilds};
}

void OrlanIMemAPI::restoreLibraryFileMarks(const TLibraryFileMarks& marks) {
    QMutexLocker lock(m_mutex);
    if (marks.rebuilds != m_rebuilds)
        return;
    for (auto it = marks.dirty.cbegin(); it != marks.dirty.cend(); ++it) {
        if (it.value())
            m_libraryFileDirty.insert(it.key(), true);
    }
}

void OrlanIMemAPI::announceLibraryFilesReset() {
    checkMemoryMutexNotHeld(m_mutex, "announcing the library files' reset");
    for (int kind = 0; kind < kLibraryKinds; ++kind)
        emitLibAttrChanged(kind, 0, kLibAttrFilesReset);
}

namespace {

// The file state kept per library kind, under the memory mutex.
template <typename T>
long storeForKind(TMemoryMutex* mutex, QMap<int, T>& map, unsigned kind, const T& value) {
    if (kind >= kLibraryKinds)
        return kMAPI_Failed;
    QMutexLocker lock(mutex);
    map.insert(int(kind), value);
    return kMAPI_OK;
}

template <typename T>
T readForKind(TMemoryMutex* mutex, const QMap<int, T>& map, unsigned kind, long* status) {
    if (status)
        *status = kMAPI_OK;
    QMutexLocker lock(mutex);
    return map.value(int(kind), T());
}

} // namespace

long OrlanIMemAPI::MAPI_setLibraryFileDirty(unsigned kind, bool dirty) {
    return storeForKind(m_mutex, m_libraryFileDirty, kind, dirty);
}

bool OrlanIMemAPI::MAPI_libraryFileDirty(unsigned kind, long* status) {
    return readForKind(m_mutex, m_libraryFileDirty, kind, status);
}

long OrlanIMemAPI::MAPI_setLibraryFileName(unsigned kind, const QString& name) {
    const long stored = storeForKind(m_mutex, m_libraryFileName, kind, name);
    // A file opened, saved under a name or closed in one window of the library is the file of
    // every window of it.
    if (stored == kMAPI_OK)
        emitLibAttrChanged(int(kind), 0, kLibAttrFilesReset);
    return stored;
}

QString OrlanIMemAPI::MAPI_libraryFileName(unsigned kind, long* status) {
    return readForKind(m_mutex, m_libraryFileName, kind, status);
}

long OrlanIMemAPI::MAPI_setReceiveReadOnlyEntries(bool receive) {
    QMutexLocker lock(m_mutex);
    m_receiveReadOnlyEntries = receive ? 1 : 0;
    return kMAPI_OK;
}

int OrlanIMemAPI::MAPI_outEQLibraryFlag() {
    QMutexLocker lock(m_mutex);
    return m_outEQLibraryFlag;
}

long OrlanIMemAPI::MAPI_setOutEQLibraryFlag(int flag) {
    {
        QMutexLocker lock(m_mutex);
        m_outEQLibraryFlag = quint8(flag);
    }
    emitLibAttrChanged(6, 0, 0);
    return kMAPI_OK;
}

long OrlanIMemAPI::MAPI_libraryName(int kind, QString* name) {
    if (!name || kind < 0 || kind >= kLibraryKinds || !m_companion)
        return kMAPI_Failed;
    QMutexLocker lock(m_mutex);
    *name = m_companion->libraryName(kind);
    return kMAPI_OK;
}

bool OrlanIMemAPI::setLibraryName(int index, const QString& name) {
    if (index < 0 || index >= kLibraryKinds || !m_companion)
        return false;
    {
        QMutexLocker lock(m_mutex);
        m_companion->setLibraryName(index, name);
    }
    emitSoftVersionChanged();
    return true;
}

bool OrlanIMemAPI::meterScale(int selector, int* first, int* count) const {
    const auto it = m_meterScale.constFind(selector);
    if (it == m_meterScale.cend())
        return false;
    if (first)
        *first = it->first;
    if (count)
        *count = it->second;
    return true;
}

template <typename... Args>
void OrlanIMemAPI::emitFromCompanion(void (OrlanIMemAPIQObject::*signal)(Args...), Args... args) {
    onGuiThread([this, signal, args...] {
        if (m_companion && m_companion->memAPI())
            (m_companion->*signal)(args...);
    });
}

void OrlanIMemAPI::emitSynchronized() {
    emitFromCompanion(&OrlanIMemAPIQObject::synchronized);
}

void OrlanIMemAPI::emitSoftVersionChanged() {
    emitFromCompanion(&OrlanIMemAPIQObject::softVersionChanged);
}

void OrlanIMemAPI::emitEditMenuChanged() {
    emitFromCompanion(&OrlanIMemAPIQObject::editMenuChanged);
}

void OrlanIMemAPI::emitFrequentServiceEvent() {
    emitFromCompanion(&OrlanIMemAPIQObject::frequentServiceEvent);
}

void OrlanIMemAPI::emitOnlineChanged() {
    // The state is read when the signal goes, so a late one tells the truth.
    onGuiThread([this] {
        if (m_companion && m_companion->memAPI())
            emit m_companion->onlineChanged((MAPI_online() & 3) == 3);
    });
}

void OrlanIMemAPI::emitLibAttrChanged(int library, int entry, int kind) {
    emitFromCompanion(&OrlanIMemAPIQObject::libAttrChanged, library, entry, kind);
}

void OrlanIMemAPI::completeReplyWaiter(const QThread* onlyOf, long code) {
    // Under the memory mutex: a waiter that timed out uninstalls itself under it before it goes,
    // so a handler still installed here is alive until the mutex is released.
    QMutexLocker lock(m_mutex);
    TResponseHandler_zel7a* handler = responseHandler();
    if (!handler || (onlyOf && handler->thread() != onlyOf))
        return;
    handler->msgReceived(code);
    clearResponseHandler(handler);
}

void OrlanIMemAPI::cancelSync(long code) {
    // The task learns first that it is cancelled, so that nothing it does after the wait in
    // progress ends mistakes the cancel for a failure of the console.
    if (auto* task = qobject_cast<TTotalRecallTask*>(m_syncTask))
        task->cancel(code);
    completeReplyWaiter(nullptr, kMAPI_Cancelled);
}

bool OrlanIMemAPI::waitForCancelledSync(int ms) {
    auto* task = qobject_cast<TTotalRecallTask*>(m_syncTask);
    if (!task)
        return true;
    // A waiter the cancelled run installs after the cancel is let go at once as well.
    QDeadlineTimer deadline(ms);
    while (!task->wait(QDeadlineTimer(std::min<qint64>(timing().syncPumpMs, deadline.remainingTime())))) {
        completeReplyWaiter(task, kMAPI_Cancelled);
        if (deadline.hasExpired())
            return false;
    }
    return true;
}

void OrlanIMemAPI::MAPI_cancelRecall() {
    cancelSync(kMAPI_Cancelled);
    waitForCancelledSync(timing().threadStopMs);
}

long OrlanIMemAPI::MAPI_translateErrorCode(long code, QString* text) {
    if (!text)
        return kMAPI_Failed;
    *text = resultCodeMessage(code);
    return kMAPI_OK;
}

// The memory API's side of library commands and synchronisations: the
// state both read, and the run of one synchronisation from the GUI thread.

#include "console/libraries/CLibraryBase.h"
#include "console/libraries/COrlanLibInfo.h"
#include "console/libraries/MemoryLibraries.h"
#include "console/link/LibraryCommandCodec.h"
#include "console/link/LibraryCommands.h"
#include "console/link/MeterObserver.h"
#include "console/link/OrlanCMixerMemory.h"
#include "console/link/OrlanIMemAPI.h"
#include "console/link/SyncTask.h"
#include "console/model/CElement.h"
#include "console/model/CPlugin.h"
#include "console/model/map/MapNumbers.h"
#include "memapi/MemAPITask_zel7a.h"
#include "memapi/MemoryMutex.h"
#include "memapi/host/IClientServices.h"
#include "memapi/host/IMPClientProgressHandler.h"
#include "memapi/host/IPrefsQuery.h"
#include "platform/utilities/NS_Utilities.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QPointer>
#include <QProgressDialog>
#include <QScopeGuard>

namespace {

int prefInt(IPrefsQuery* prefs, int key) {
    return prefs ? prefs->value(key).toInt() : 0;
}

} // namespace

void OrlanIMemAPI::libraryStoredLocally() {
    {
        QMutexLocker lock(m_mutex);
        const short module = NSMapModule::kBackupLibrary;
        const short parameter = NSMapParam::kBackupLibrary::kLibLast;
        if (CElement* element = this->module(module))
            element->markDirty(0, parameter, MAPI_dirtyMaskAll(nullptr) & ~MAPI_dirtyMaskConsole(nullptr));
        alertObservers(module, parameter, 0);
    }
    documentChangedByLibrary();
}

void OrlanIMemAPI::documentChangedByLibrary() {
    onGuiThread([this] { setDocumentModified(); });
    MAPI_flushUndoBuffers();
}

void OrlanIMemAPI::sendLibraryCommand(const std::function<long()>& send) {
    // The operation that raised the event (a store, a recall ...) is set aside with the mutex: a
    // change the console sends meanwhile is applied as the console's own.
    TMemoryMutexRelease unlocked(m_mutex);
    m_lastLibrarySend = send();
}

namespace {

// What a release set aside, with the model it came from: a model replaced meanwhile takes nothing back.
struct TModelMarksAside {
    const OrlanCMixerMemory* model = nullptr;
    OrlanCMixerMemory::TOperationMarks marks;
};

} // namespace

std::any OrlanIMemAPI::TModelOperationMarks::setAside() {
    OrlanCMixerMemory* model = m_api.m_model;
    if (!model)
        return {};
    return TModelMarksAside{model, model->setOperationAside()};
}

void OrlanIMemAPI::TModelOperationMarks::putBack(std::any& marks) {
    const auto* aside = std::any_cast<TModelMarksAside>(&marks);
    if (aside && aside->model == m_api.m_model)
        m_api.m_model->putOperationBack(aside->marks);
}

const char* OrlanIMemAPI::TModelOperationMarks::markSet() const {
    return m_api.m_model ? m_api.m_model->operationMark() : nullptr;
}

void OrlanIMemAPI::wakeWorker() {
    if (MemAPITask_zel7a* task = MAPI_task(nullptr))
        task->alert(true);
}

void OrlanIMemAPI::libraryCommandReceived(ByteView body) {
    // body: the kind byte, the 8-byte command name, then the data-type name.
    constexpr std::size_t kNameBytes = 8;
    if (body.size() < 1 + kNameBytes)
        return;
    const int command = libraryCommandNumber(body.subspan(1, kNameBytes));
    if (command != kLibCmdNone)
        applyLibraryCommand(body, *this, command);
}

void OrlanIMemAPI::memoryChanged(int event, qint32 value1, qint32 value2, qint32 value3, qint32 value4,
                                 qint32 value5, quint32 clientMask) {
    libraryNotifyCallback(*this, LibraryEvent{event, value1, value2, value3, value4, value5, clientMask});
}

long OrlanIMemAPI::MAPI_totalRecall(void* selection, bool upload, unsigned options,
                                    IMPClientProgressHandler* progress, long* cancelFlag) {
    return MAPI_runSync(selection, upload, options, progress, cancelFlag, nullptr);
}

long OrlanIMemAPI::MAPI_runSync(void* selection, bool upload, unsigned options,
                                IMPClientProgressHandler* progress, long* cancelFlag,
                                QProgressDialog* dialog) {
    TTotalRecallTask* task = nullptr;
    TMeterObserverProxy* meters = nullptr;
    // What the events pumped below may do (File > New, a reload) leaves this run its task.
    ++m_syncRuns;
    const auto running = qScopeGuard([this] { --m_syncRuns; });
    {
        QMutexLocker syncLock(m_syncMutex);
        if (m_syncTask) {
            m_syncTask->wait();
            delete m_syncTask;
            m_syncTask = nullptr;
        }
        meters = meterProxy();
        if (meters)
            meters->suspendRequests();
        IClientServices* services = MAPI_cs();
        IUnknown* context = services ? services->ProgressContext() : nullptr;
        IPrefsQuery* prefs = MAPI_prefs();
        if (prefInt(prefs, kPrefCompressedSync) != 0 && prefInt(prefs, kPrefCompressedSyncConsole) != 0)
            options |= kSyncFast;
        for (int slot = 0; slot < 4; ++slot)
            if (prefs && prefInt(prefs, kPrefSyncSlot1 + slot) == 0)
                options |= kSyncNoSlot1 << slot;
        task = new TTotalRecallTask(static_cast<TSelectiveList*>(selection), this, upload, options, progress,
                                    deviceNumber(), context);
        m_syncTask = task;
        task->start();
    }
    QPointer<QProgressDialog> shown(dialog);
    if (shown)
        shown->show();
    // The GUI stays alive meanwhile and takes the posted progress; a cancel never blocks it.
    bool cancelled = false;
    while (!task->wait(QDeadlineTimer(0))) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, timing().syncPumpMs);
        // What the events just did may have asked to cancel: the flag's value becomes the code.
        if (!cancelled && cancelFlag && *cancelFlag != 0) {
            cancelled = true;
            cancelSync(*cancelFlag);
        }
        if (cancelled || task->cancelled())
            waitForCancelledSync(timing().syncPumpMs);
        else
            task->wait(QDeadlineTimer(timing().syncPumpMs));
    }
    task->wait();
    // The last progress post, when the run left one.
    QCoreApplication::sendPostedEvents(task);
    if (shown && progress && (!cancelFlag || *cancelFlag == 0) && shown->value() >= 0 &&
        shown->value() < shown->maximum() && shown->wasCanceled())
        progress->finished(0, kSyncDialogCancelled);
    // The run's final code (its soft code when nothing worse happened): a run that failed, timed
    // out or was cancelled never reports success to the host, which tells the user from it.
    const long result = task->code();

    const bool fullDownload = !selection && !upload && !(options & kSyncNoLibraryEntries);
    if (fullDownload)
        clearLibraryInfoUndo();
    emitSynchronized();
    if (meters && meters == meterProxy())
        meters->resumeRequests();
    return result;
}

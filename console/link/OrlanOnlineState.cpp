// Whether the console is there and answering, what happens when it comes and
// goes, the re-synchronise warning, selective reception and the host hooks.

#include "console/link/LinkModules.h"
#include "console/link/OrlanIMemAPI.h"
#include "console/link/OrlanIMemAPIQObject.h"
#include "console/link/SysexMessages.h"
#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/MemAPITask_zel7a.h"
#include "memapi/host/EditorPluginInterfaces.h"
#include "memapi/host/IClientServices.h"
#include "platform/utilities/NS_Utilities.h"
#include "platform/utilities/UserPrompts.h"
#include "platform/utilities/X_GUID_zel7a.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>
#include <QVariant>
#include <utility>

using namespace NSLinkModule;

namespace {

using namespace NSOnlineState;

// The host's synchronisation window and the index of its selective form.
const X_GUID_zel7a kSyncWindowClass(0x86188FFD, 0x1AD8, 0x4BC1, 0x92, 0xB0, 0xB3, 0x9A, 0x68, 0x9E, 0xBF,
                                    0xC7);
constexpr int kSelectiveSyncWindow = 5;

const char* const kResyncCaption = "ZEL7A";
const char* const kResyncText = "In Console, Cascade Synchronized or File Accessed.\nPlease Re-Synchronize.";
const char* const kNotSentText =
    "Console Was Not Reached.\nEdits Made Meanwhile Were Not Sent.\nPlease Re-Synchronize.";
// chosen: the first console to answer never had what was set (or opened) before it did.
const char* const kFirstConnectionText =
    "Console Connected.\nThe Console and the Editor Hold Different Settings Until They Are "
    "Synchronized.\nUse File > Synchronisation... to Synchronize.";

bool fullyOnline(unsigned state) {
    return (state & kFullyOnline) == kFullyOnline;
}

} // namespace

unsigned OrlanIMemAPI::MAPI_online() {
    QMutexLocker lock(m_mutex);
    return m_online;
}

long OrlanIMemAPI::MAPI_setOnline(unsigned state) {
    unsigned old = 0;
    bool heldBack = false;
    {
        QMutexLocker lock(m_mutex);
        old = m_online;
        m_online = state;
        // Taken in the same step as the state: the worker decides under this mutex, so no edit
        // made while the console was away can go out after it is back.
        if (!fullyOnline(old) && fullyOnline(state)) {
            heldBack = takeUnsentConsoleMarks();
            if (heldBack)
                noteEditNotSent();
            // Only a console answers into a memory: the state the construction passes through
            // before there is one is no answer.
            if (m_model)
                m_consoleHasAnswered = true;
        }
    }
    // Their observers still hear of them.
    if (MemAPITask_zel7a* task = heldBack ? MAPI_task(nullptr) : nullptr)
        task->alert(true);
    if (fullyOnline(old) && !fullyOnline(state)) {
        {
            QMutexLocker lock(m_mutex);
            resetSceneReadOnlyMax();
            emitLibAttrChanged(0, 0, 0);
        }
        MAPI_setValue(kBackupOperationLock, kLoadLock, 0, 0, kDirtyMaskAll, 0);
    }
    if (!fullyOnline(old) && fullyOnline(state)) {
        // A failure only stops the rest of the requests.
        sendStartupRequests();
        postConfirmSync();
    }
    if ((old & kLinkWanted) && !(state & kLinkWanted))
        setBusyMarkersIdle();
    return kMAPI_OK;
}

void OrlanIMemAPI::setBusyMarkersIdle() {
    MAPI_setValue(kBackupFileAccess, kAccess, 0, 0, kDirtyMaskAll, 0);
    MAPI_setValue(kSetupDIOCascade, kDIOMemSyncStatus, 0, 0, kDirtyMaskAll, 0);
}

void OrlanIMemAPI::consoleAlive() {
    if (!m_companion || m_companion->detached() || !m_companion->memAPI())
        return;
    if (!NS_Utilities::mainThreadRunning()) {
        QMutexLocker lock(m_mutex);
        post([this] { consoleAlive(); });
        return;
    }
    unsigned state = 0;
    {
        QMutexLocker lock(m_mutex);
        m_companion->restartAliveTimer(timing().consoleAliveMs);
        const bool busy = consoleBusy();
        state = m_online;
        if (busy) {
            m_consoleWasBusy = true;
            ++m_busyMessages;
            state &= ~kConsoleAnswers;
        } else {
            state |= kConsoleAnswers;
        }
    }
    // Coming online sends the start-up requests, which must not wait for
    // the pacing with the memory mutex held. Only the GUI thread gets here,
    // so nothing changes the state in between.
    MAPI_setOnline(state);
    emitOnlineChanged();
    // The console answers, and an edit did not reach it (the link may have failed under a
    // state that never left fully online).
    if ((m_editsNotSent || m_editsBeforeFirstAnswer) && fullyOnline(state))
        postConfirmSync();
}

bool OrlanIMemAPI::consoleBusy() {
    QMutexLocker lock(m_mutex);
    return m_model && (MAPI_getValue(kSetupDIOCascade, kDIOMemSyncStatus, 0, false, nullptr) != 0 ||
                       MAPI_getValue(kBackupFileAccess, kAccess, 0, false, nullptr) != 0);
}

void OrlanIMemAPI::consoleNotResponding() {
    MAPI_setOnline(MAPI_online() & ~kConsoleAnswers);
    setBusyMarkersIdle();
    emitOnlineChanged();
}

void OrlanIMemAPI::postConfirmSync() {
    if (m_confirmationPosted.exchange(true))
        return;
    post([this] { confirmSync(); });
}

void OrlanIMemAPI::confirmSync() {
    if (!m_companion || !m_companion->memAPI())
        return;
    // After a busy episode the console's own warning says it all; otherwise edits the console
    // did not get are told of once it answers again: as lost to a console that was away, or, at
    // the first connection, as settings the console never had.
    const bool busy = m_consoleWasBusy;
    const bool online = fullyOnline(MAPI_online());
    const bool notSent = m_editsNotSent && online;
    const bool firstConnection = m_editsBeforeFirstAnswer && online;
    if ((busy || notSent || firstConnection) && !codeSaysYes(MAPI_closingDown(false))) {
        if (!NS_Utilities::mainThreadRunning()) {
            post([this] { confirmSync(); });
            return;
        }
        if (NS_Utilities::cancelPopupWidgets()) {
            QWidget* parent = QApplication::activeModalWidget();
            QMdiArea* workspace = m_workspace.data();
            if (!parent && workspace && workspace->isVisible())
                parent = workspace;
            if (parent) {
                const bool warning = busy || notSent;
                const char* text = busy ? kResyncText : notSent ? kNotSentText : kFirstConnectionText;
                NS_Utilities::userPrompts().message(warning ? QMessageBox::Warning : QMessageBox::Information,
                                                    parent, QString::fromLatin1(kResyncCaption),
                                                    QString::fromLatin1(text), QMessageBox::Ok,
                                                    QMessageBox::Ok);
                // One notice says all there is: the editor and the console differ until a
                // synchronisation.
                m_consoleWasBusy = false;
                m_editsNotSent = false;
                m_editsBeforeFirstAnswer = false;
            }
        }
    }
    m_confirmationPosted = false;
}

long OrlanIMemAPI::MAPI_requestStartupData() {
    post([this] { sendStartupRequests(); });
    return kMAPI_OK;
}

long OrlanIMemAPI::MAPI_uiEvent(unsigned code) {
    if (code != 0 || codeSaysYes(MAPI_closingDown(false)))
        return kMAPI_OK;
    post([this] {
        QMdiArea* workspace = m_workspace.data();
        if (workspace && qobject_cast<QMainWindow*>(workspace->parentWidget())) {
            const SysexBytes status = buildStatusRequest(deviceNumber());
            MAPI_sendMIDI(status.data(), int(status.size()));
        }
        postConfirmSync();
    });
    return kMAPI_OK;
}

bool OrlanIMemAPI::MAPI_isLoadLocked() {
    return MAPI_getValue(kBackupOperationLock, kLoadLock, 0, false, nullptr) != 0 ||
           MAPI_getValue(kSetupDIOCascade, kDIOCascadeOn, 0, false, nullptr) != 0;
}

long OrlanIMemAPI::MAPI_serviceFrequentTasks() {
    emitFrequentServiceEvent();
    return kMAPI_OK;
}

long OrlanIMemAPI::MAPI_reqTimeCodeCounter(bool on, TMemProxyBasic_zel7a* proxy) {
    MAPI_unregisterObserver(proxy, kTimeCodeObserverKey);
    if (on)
        MAPI_registerObserver(proxy, kTimeCodeObserverKey, nullptr);
    const SysexBytes request = buildTimeCodeRequest(deviceNumber(), on);
    return MAPI_sendMIDI(request.data(), int(request.size()));
}

QObject* OrlanIMemAPI::MAPI_fsNotifier(long* status) {
    if (status)
        *status = kMAPI_OK;
    QMutexLocker lock(m_mutex);
    if (!m_fsNotifier && m_companion) {
        m_fsNotifier = CSimpleNotifier_zel7a::Create(
            *this, m_companion, QStringLiteral("00kBackupCurrentFs/kCurrentFs"), 0, SLOT(doKillUndo(int)));
        // A new sampling rate changes the texts of many values.
        QObject::connect(m_fsNotifier, SIGNAL(valueChanged(int)), m_companion,
                         SLOT(doFrequencyChangedNotifications(int)));
    }
    return m_fsNotifier;
}

void OrlanIMemAPI::markSelectiveEntry(int owner, int entry, TSelectiveListKind list) {
    if (entry < 0)
        return;
    {
        QMutexLocker lock(m_mutex);
        TSelectiveList*& pending = m_pendingSelective[list];
        if (!pending)
            pending = new TSelectiveList;
        QBitArray& bits = (*pending)[owner];
        if (bits.size() <= entry)
            bits.resize(entry + 256);
        bits.setBit(entry);
    }
    post([this] { startSelectiveTimer(); });
}

void OrlanIMemAPI::startSelectiveTimer() {
    if (!NS_Utilities::mainThreadRunning() || !m_companion || !m_companion->memAPI())
        return;
    m_selectiveTimer.start(timing().selectiveReceptionMs);
}

void OrlanIMemAPI::startSelectiveBulkReception() {
    if (!NS_Utilities::mainThreadRunning() || !m_companion || !m_companion->memAPI())
        return;
    TSelectiveList* taken = nullptr;
    bool upload = false;
    {
        QMutexLocker lock(m_mutex);
        deleteFinishedSyncTask();
        if (m_syncTask || QApplication::activeModalWidget()) {
            m_selectiveTimer.start(timing().selectiveReceptionMs);
            return;
        }
        if (m_pendingSelective[kSelectiveReceive]) {
            taken = std::exchange(m_pendingSelective[kSelectiveReceive], nullptr);
            if (m_pendingSelective[kSelectiveSend])
                m_selectiveTimer.start(timing().selectiveReceptionMs);
        } else {
            taken = std::exchange(m_pendingSelective[kSelectiveSend], nullptr);
            upload = true;
        }
    }
    IClientServices* services = MAPI_cs();
    if (taken && fullyOnline(MAPI_online()) && services) {
        const CFUUIDBytes windowClass = kSyncWindowClass.toCFUUIDBytes();
        QWidget* opened = nullptr;
        if (services->OpenEditor(&windowClass, kSelectiveSyncWindow, &opened, 0, 0) == kMAPI_OK && opened) {
            QPointer<QWidget> window(opened);
            window->setProperty("recall_selective", QVariant::fromValue(quintptr(taken)));
            window->setProperty("recall_upload", upload);
            IGenericEditorPluginInterface_zel7a* addOn = nullptr;
            const QUuid classUuid = QUuid::fromRfc4122(
                QByteArray(reinterpret_cast<const char*>(&windowClass), sizeof(windowClass)));
            if (services->GetPlugIn(classUuid, &addOn) == kMAPI_OK && addOn) {
                int status = 0;
                if (IEditorExtensions_zel7a* extensions = addOn->GetEditorExtensions(window, &status))
                    extensions->RunModal();
            }
            if (window)
                window->deleteLater();
        }
    }
    delete taken;
}

/*
 * Stands between the memory API and Qt: timer ticks, slot calls, document commands and mouse
 * events arrive here and go on to the memory API through m_api. That pointer is not owned;
 * detach() sets it to null, and the entry points test it first, so a late call does nothing or
 * gives a neutral answer. Loading and closing run through closingSession, which asks about unsaved
 * library files before anything is replaced. Clearing a document ends in clearMemory, where the
 * order of stopping, locking and announcing matters.
 */
#include "console/link/OrlanIMemAPIQObject.h"

#include "console/link/OrlanIMemAPI.h"
#include "memapi/TMemProxy_zel7a.h"
#include "memapi/host/IClientServices.h"
#include "platform/hostserver/CAppServer_zel7a.h"
#include "platform/utilities/NS_Utilities.h"

#include <QMdiArea>
#include <QMouseEvent>
#include <QTimer>

namespace {

constexpr int kLibraryNameCount = 12;
const char* const kUnknownLibraryName = "--------";

} // namespace

OrlanIMemAPIQObject::OrlanIMemAPIQObject(OrlanIMemAPI* api) : QObject(nullptr), m_api(api) {
    m_aliveTimer = new QTimer(this);
    connect(m_aliveTimer, &QTimer::timeout, this, &OrlanIMemAPIQObject::consoleNotResponding);
    DSL_registerExtension(QStringLiteral(".QNE"), QStringLiteral("Editor File"));
    DSL_registerExtension(QStringLiteral(".ORV"), QStringLiteral("Console File"));
    // Libraries 0 to 11 each get the placeholder, so a lookup finds an entry before a real name is
    // set.
    for (int i = 0; i < kLibraryNameCount; ++i)
        m_libraryNames.insert(i, QString::fromLatin1(kUnknownLibraryName));
}

OrlanIMemAPIQObject::~OrlanIMemAPIQObject() = default;

// When mainThreadRunning() is false nothing changes, m_detached included, so a later call can
// still do the work. After a completed call, further ones return at once.
void OrlanIMemAPIQObject::detach() {
    if (m_detached || !NS_Utilities::mainThreadRunning())
        return;
    m_detached = true;
    m_api = nullptr;
    if (m_aliveTimer) {
        m_aliveTimer->stop();
        delete m_aliveTimer;
        // restartAliveTimer and aliveTimerActive test this pointer, so both stay usable after the
        // timer is gone.
        m_aliveTimer = nullptr;
    }
}

// Starting a running QTimer begins its period anew: with 3000 ms, calls at 0 and 2000 move the
// timeout to 5000. The timer is not single-shot, so it goes on firing each period until restarted
// or stopped.
void OrlanIMemAPIQObject::restartAliveTimer(int intervalMs) {
    if (m_aliveTimer)
        m_aliveTimer->start(intervalMs);
}

bool OrlanIMemAPIQObject::aliveTimerActive() const {
    return m_aliveTimer && m_aliveTimer->isActive();
}

QWidget* OrlanIMemAPIQObject::workspaceParent() const {
    QMdiArea* workspace = m_api ? m_api->MAPI_workspace(nullptr) : nullptr;
    return workspace ? workspace->parentWidget() : nullptr;
}

void OrlanIMemAPIQObject::toggleBlinkOnOffState() {
    if (m_api)
        m_api->toggleBlinkState();
}

void OrlanIMemAPIQObject::consoleNotResponding() {
    if (m_api)
        m_api->consoleNotResponding();
}

void OrlanIMemAPIQObject::doKillUndo(int) {
    if (m_api)
        m_api->MAPI_flushUndoBuffers();
}

void OrlanIMemAPIQObject::doFrequencyChangedNotifications(int) {
    if (m_api)
        m_api->MAPI_forceRecursiveUpdate(nullptr);
}

void OrlanIMemAPIQObject::doReleaseSelf() {
    if (m_api)
        m_api->Release();
}

void OrlanIMemAPIQObject::startSelectiveBulkReception() {
    if (m_api)
        m_api->startSelectiveBulkReception();
}

void OrlanIMemAPIQObject::confirmSync() {
    if (m_api)
        m_api->confirmSync();
}

void OrlanIMemAPIQObject::requestParam(int element, int parameter, int channel) {
    if (m_api)
        m_api->requestConsoleParam(element, parameter, channel);
}

QString OrlanIMemAPIQObject::DSL_documentTitle() {
    return QStringLiteral("ZEL7A Editor");
}

QString OrlanIMemAPIQObject::DSL_applicationName() {
    return QStringLiteral("ZEL7A Editor");
}

// Runs close only when the library file question lets it, and otherwise answers DSL_cancelled with
// close never called. The marks are copied before the question because the question may let them
// go; restoring them afterwards takes effect only if close did not rebuild the memory.
template <class Close> long OrlanIMemAPIQObject::closingSession(Close close) {
    if (!m_api)
        return DSL_cancelled;
    OrlanIMemAPI* api = m_api;
    const OrlanIMemAPI::TLibraryFileMarks marks = api->libraryFileMarks();
    if (!api->libraryFileCloseQuery(workspaceParent()))
        return DSL_cancelled;
    const long result = close();
    api->restoreLibraryFileMarks(marks);
    return result;
}

long OrlanIMemAPIQObject::DSL_load(QWidget* parent, int kind) {
    return closingSession([&] { return TDocuSaveLoad_zel7a::DSL_load(parent, kind); });
}

long OrlanIMemAPIQObject::DSL_loadFile(QWidget* parent, const QString& path, int kind) {
    return closingSession([&] { return TDocuSaveLoad_zel7a::DSL_loadFile(parent, path, kind); });
}

long OrlanIMemAPIQObject::DSL_closeDocument() {
    if (!m_api)
        return DSL_cancelled;
    OrlanIMemAPI* api = m_api;
    const long result = closingSession([this, api] {
        api->MAPI_setIgnoreIntermediateChanges(true);
        const long discarded = DSL_discardCurrentDocument(workspaceParent(), 0);
        long closed = discarded;
        // A document still modified here was not let go: memory stays and the discard's own code
        // is returned. Otherwise the memory is cleared and the result is 0, whatever the discard
        // answered.
        if (!DSL_documentDirty()) {
            DSL_clearDocument(1);
            closed = 0;
        }
        api->MAPI_setIgnoreIntermediateChanges(false);
        return closed;
    });
    // The console is asked for its state again whether or not the document
    // went: a half-finished close may have changed memory.
    api->MAPI_requestStartupData();
    return result;
}

// Once detached there is nothing left to ask about, so closing may go on; closingSession answers
// the same state with a cancel.
bool OrlanIMemAPIQObject::DSL_sessionCloseQuery(QWidget* parent) {
    return !m_api || m_api->libraryFileCloseQuery(parent);
}

void OrlanIMemAPIQObject::DSL_clearDocument(int kind) {
    if (!m_api) {
        TDocuSaveLoad_zel7a::DSL_clearDocument(kind);
        return;
    }
    clearMemory(kind, true);
}

// Needs m_api set, and a caller that does not hold the memory mutex, since it waits for other
// threads before locking. With documentToo false the base class's document state is left alone and
// only the memory is replaced.
void OrlanIMemAPIQObject::clearMemory(int kind, bool documentToo) {
    if (CAppServer_zel7a* server = CAppServer_zel7a::Instance()) {
        server->PrepareForBusyAction();
        server->release();
    }
    IClientServices* services = m_api->MAPI_cs();
    if (services && NS_Utilities::mainThreadRunning())
        services->CloseEditorWindow(nullptr);
    // Never wait for the worker or a synchronisation while holding the memory mutex.
    m_api->stopWorker();
    m_api->endSyncBeforeRebuild();
    m_api->MAPI_lock(true);
    m_api->replaceModel(true);
    if (documentToo)
        TDocuSaveLoad_zel7a::DSL_clearDocument(kind);
    // Unlocked before the announcement, because windows read the memory API again as they hear it.
    m_api->MAPI_lock(false);
    m_api->announceLibraryFilesReset();
    if (kind == 1 && services)
        services->MemoryRebuilt(nullptr);
    // The windows read the new memory before the command returns: a window
    // looked at next never shows the document just closed (the host's own
    // refresh of them is queued).
    if (NS_Utilities::mainThreadRunning())
        m_api->refreshWorkspace();
}

// Saves an undo step before a left press can change a value, and turns Ctrl+click into a reset to
// defaults. Qt delivers the second press of a double click as MouseButtonDblClick, which passes
// through without another undo step.
bool OrlanIMemAPIQObject::eventFilter(QObject* watched, QEvent* event) {
    if (!m_api)
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick && type != QEvent::MouseMove)
        return false;
    auto* bound = dynamic_cast<TMemProxy_zel7a*>(watched);
    if (!bound)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    TMemProxy_zel7a* proxy = bound->realMemoryProxy(mouse);
    if (!proxy || type == QEvent::MouseButtonDblClick || proxy->disabledUI())
        return false;
    if (type != QEvent::MouseButtonPress || mouse->button() != Qt::LeftButton)
        return false;
    const Qt::KeyboardModifiers modifiers = mouse->modifiers();
    // A control without default kinds skips this branch, so its Ctrl+click is treated as a plain
    // press.
    if (modifiers.testFlag(Qt::ControlModifier) && proxy->numDefaultKind() > 0) {
        if (proxy->isUndoEnable())
            m_api->MAPI_save4undo(proxy);
        if (modifiers.testFlag(Qt::ShiftModifier))
            proxy->reset2AltDefaults(0);
        else
            proxy->reset2defaults(0);
        // Consumes the press, so the widget does not also start an edit on the value just reset.
        return true;
    }
    if (proxy->isUndoEnable())
        m_api->MAPI_save4undo(proxy);
    return false;
}

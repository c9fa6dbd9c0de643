/*
 * Answers requests of the memory API and the add-ons by passing them to the loader, the window
 * manager and the menus. Most calls return 0 or a failure code and hand their result back through
 * an out pointer. SaveState writes the captured windows as one block; CheckState and LoadState
 * read it through the same helper, so they accept the same blocks. The loader, manager and menus
 * are borrowed and must outlive this object.
 */
#include "host/ClientServices.h"

#include "host/AddOnLoader.h"
#include "host/HostCodec.h"
#include "host/HostMenus.h"
#include "host/WindowManager.h"
#include "host/WorkspaceState.h"
#include "memapi/IMemAPI.h"

#include <QDataStream>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

namespace {

// Positive where long has 64 bits, so test results against 0, not for a negative sign.
constexpr long kFailed = 0x80000008L;
// chosen: the largest workspace block an editor file may carry.
constexpr quint32 kMaxStateBytes = 4 * 1024 * 1024;

} // namespace

CClientServices::CClientServices(QMainWindow* mainWindow, QMdiArea* workspace, CAddOnLoader* loader,
                                 CWindowManager* windows, CHostMenus* menus)
    : m_mainWindow(mainWindow), m_workspace(workspace), m_loader(loader), m_windows(windows), m_menus(menus),
      m_progressContext(new CProgressContext) {}

CClientServices::~CClientServices() {
    // Released rather than deleted, since others may hold references of their own.
    m_progressContext->Release();
}

long CClientServices::GetMainWindow(QObject** out) {
    if (!out)
        return kFailed;
    *out = m_workspace.data();
    return *out ? 0 : kFailed;
}

long CClientServices::GetPlugIn(const QUuid& classGuid, IGenericEditorPluginInterface_zel7a** out) {
    if (!out)
        return kFailed;
    // The pointer is lent without adding a reference; it ends with the loader's releaseAll.
    LoadedAddOn* addOn = m_loader->findByClass(classGuid);
    *out = addOn ? addOn->plugIn : nullptr;
    return *out ? 0 : kFailed;
}

long CClientServices::EmbedEditor(QWidget* editor, QWidget* container, const QPoint& position, bool show) {
    if (!editor || !container)
        return kFailed;
    // setParent hides the widget and resets its position, so the move and the show must follow it.
    editor->setParent(container);
    editor->move(position);
    if (show)
        editor->show();
    return 0;
}

long CClientServices::OpenEditor(const CFUUIDBytes* classGuid, int windowIndex, QWidget** out, int,
                                 int activate) {
    if (out)
        *out = nullptr;
    if (!classGuid || windowIndex < 1)
        return kFailed;
    long code = 0;
    QWidget* window = m_windows->openEditor(NSHostIds::toUuid(*classGuid), windowIndex, activate != 0, &code);
    if (out)
        *out = window;
    // A null window with code 0 still becomes kFailed, so a failure cannot read as success.
    return window ? 0 : (code != 0 ? code : kFailed);
}

long CClientServices::CloseEditorWindow(QWidget* window) {
    // Null: the memory is about to be rebuilt; the windows stay and rebind.
    if (!window)
        return 0;
    return m_windows->closeWindow(window) ? 0 : kFailed;
}

long CClientServices::MemoryRebuilt(QWidget*) {
    // The new model tells no observer anything: every open window reads it
    // again, windows embedded in other windows with them.
    if (IMemAPI* api = m_windows->memAPI())
        api->MAPI_forceRecursiveUpdate(nullptr);
    return 0;
}

long CClientServices::FindMenu(const QString& title, QMenu** out) {
    if (!out)
        return kFailed;
    *out = m_menus ? m_menus->findMenu(title) : nullptr;
    return *out ? 0 : kFailed;
}

long CClientServices::GetActiveEditorWindow(QWidget** out) {
    if (!out)
        return kFailed;
    *out = m_windows->activeHolder();
    return *out ? 0 : kFailed;
}

long CClientServices::SaveState(QDataStream* stream) {
    if (!stream)
        return kFailed;
    const QByteArray block = NSWorkspaceState::encode(m_windows->captureState());
    *stream << quint32(block.size());
    stream->writeRawData(block.constData(), int(block.size()));
    // QDataStream keeps its first error, so this one test covers both writes.
    return stream->status() == QDataStream::Ok ? 0 : kFailed;
}

namespace {

// The host's state block of an editor file, read and decoded.
long readStateBlock(QDataStream* stream, QList<WindowRecord>* windows) {
    if (!stream)
        return kFailed;
    quint32 length = 0;
    *stream >> length;
    // The length is tested before the buffer is allocated, so a damaged one cannot ask for up to 4
    // GiB.
    if (stream->status() != QDataStream::Ok || length > kMaxStateBytes)
        return kFailed;
    QByteArray block(qsizetype(length), '\0');
    if (stream->readRawData(block.data(), int(length)) != int(length))
        return kFailed;
    return NSWorkspaceState::decode(block, windows) ? 0 : kFailed;
}

} // namespace

// Consumes the block like LoadState does; to load it from the same stream afterwards, the caller
// must seek back.
long CClientServices::CheckState(QDataStream* stream) {
    QList<WindowRecord> windows;
    return readStateBlock(stream, &windows);
}

long CClientServices::LoadState(QDataStream* stream) {
    QList<WindowRecord> windows;
    if (readStateBlock(stream, &windows) != 0)
        return kFailed;
    CWindowManager* manager = m_windows;
    // Runs from the event loop after this call has returned, hence the list captured by value.
    // With manager as context, the restore is dropped if the manager is destroyed first.
    QTimer::singleShot(0, manager, [manager, windows] { manager->restoreState(windows); });
    return 0;
}

IUnknown* CClientServices::ProgressContext() {
    return m_progressContext;
}

IHostCodec* CClientServices::GetCodec(const CFUUIDBytes* classID) {
    if (!classID || *classID != kHostCodecClassID)
        return nullptr;
    return new CHostCodec;
}

#include "host/WindowManager.h"

#include "host/AddOnLoader.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

const char kReadyForClose[] = "X_READY_FOR_CLOSE";
// Window indices may carry flag bits for the add-on above the low 14 bits.
constexpr int kIndexMask = 0x3FFF;

bool readyForClose(QWidget* window) {
    if (!window || window->metaObject()->indexOfProperty(kReadyForClose) < 0)
        return true;
    const bool written = window->setProperty(kReadyForClose, true);
    const QVariant answer = window->property(kReadyForClose);
    return written && (!answer.isValid() || answer.toBool());
}

QString hex(long code) {
    return QStringLiteral("0x%1").arg(quint32(code), 8, 16, QLatin1Char('0'));
}

} // namespace

CWindowManager::CWindowManager(QMdiArea* workspace, CAddOnLoader* loader, QObject* parent)
    : QObject(parent), m_workspace(workspace), m_loader(loader) {}

CWindowManager::~CWindowManager() = default;

void CWindowManager::prune() {
    // A workspace window that was closed is hidden until its deletion comes round.
    m_open.erase(
        std::remove_if(m_open.begin(), m_open.end(),
                       [](const OpenWindow& w) { return !w.widget || (w.holder && w.holder->isHidden()); }),
        m_open.end());
}

CWindowManager::OpenWindow* CWindowManager::findOpen(const QUuid& classGuid, int index) {
    prune();
    for (OpenWindow& w : m_open) {
        if (w.classGuid == classGuid && w.index == index)
            return &w;
    }
    return nullptr;
}

QWidget* CWindowManager::create(IGenericEditorPluginInterface_zel7a* plugIn, int index,
                                IEditorExtensions_zel7a** extensions, long* code) {
    long status = kAddOnOK;
    QWidget* window = plugIn->CreateWindow(index, &status);
    if (!window) {
        *code = status != kAddOnOK ? status : kAddOnFailed;
        return nullptr;
    }
    status = kAddOnOK;
    *extensions = plugIn->GetEditorExtensions(window, &status);
    if (*extensions)
        (*extensions)->SetMemAPI(m_memAPI);
    *code = kAddOnOK;
    return window;
}

QMdiSubWindow* CWindowManager::place(QWidget* window, const QString& title) {
    QMdiSubWindow* holder = m_workspace->addSubWindow(window);
    holder->setAttribute(Qt::WA_DeleteOnClose);
    if (window->windowTitle().isEmpty())
        holder->setWindowTitle(title);
    holder->installEventFilter(this);
    window->show();
    holder->show();
    m_workspace->setActiveSubWindow(holder);
    return holder;
}

void CWindowManager::bringForward(OpenWindow& open, const QString& title) {
    if (open.holder) {
        m_workspace->setActiveSubWindow(open.holder);
        return;
    }
    QWidget* window = open.widget;
    if (!window)
        return;
    // Opened without activation: placed now, unless an add-on embedded it in a window of its
    // own, which is then shown and brought forward.
    if (!window->parentWidget()) {
        open.holder = place(window, title);
        return;
    }
    window->show();
    for (QWidget* w = window->parentWidget(); w; w = w->parentWidget()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w); sub && sub->mdiArea() == m_workspace) {
            m_workspace->setActiveSubWindow(sub);
            break;
        }
    }
    QWidget* top = window->window();
    top->show();
    top->raise();
    top->activateWindow();
}

void CWindowManager::openEntry(const WindowEntry& entry) {
    const QUuid guid = NSHostIds::toUuid(entry.classGuid);
    long code = kAddOnOK;
    IEditorExtensions_zel7a* extensions = nullptr;
    QPointer<QWidget> window =
        open(guid, entry.servedBy, entry.index, entry.flags, entry.title, true, &code, &extensions);
    if (!window || !(entry.flags & kDescriptorModalDialog))
        return;
    // The dialog may delete itself as it closes: only the guarded pointer is
    // looked at afterwards.
    const long result = extensions ? extensions->RunModal() : kAddOnNotImplemented;
    if (result == kAddOnNotImplemented && window)
        window->show();
}

QWidget* CWindowManager::openEditor(const QUuid& classGuid, int index, bool activate, long* code) {
    LoadedAddOn* addOn = m_loader->findByClass(classGuid);
    if (!addOn) {
        *code = kAddOnFailed;
        emit message(
            tr("No editor of class %1 is loaded.").arg(classGuid.toString(QUuid::WithoutBraces).toUpper()));
        return nullptr;
    }
    const WindowEntry* entry = m_loader->findEntry(classGuid, index & kIndexMask);
    return open(classGuid, entry ? entry->servedBy : addOn->plugIn, index, entry ? entry->flags : 0,
                entry ? entry->title : addOn->fileName, activate, code);
}

QWidget* CWindowManager::open(const QUuid& classGuid, IGenericEditorPluginInterface_zel7a* plugIn, int index,
                              quint16 flags, const QString& title, bool activate, long* code,
                              IEditorExtensions_zel7a** extensionsOut) {
    if (OpenWindow* open = findOpen(classGuid, index); open && (flags & kDescriptorSingleWindow)) {
        if (activate)
            bringForward(*open, title);
        *code = kAddOnOK;
        return open->widget;
    }
    IEditorExtensions_zel7a* extensions = nullptr;
    QWidget* window = create(plugIn, index, &extensions, code);
    if (!window) {
        emit message(tr("%1 could not be opened (%2).").arg(title, hex(*code)));
        return nullptr;
    }
    if (extensionsOut)
        *extensionsOut = extensions;
    // Dialogs are run by whoever asked for them and never kept.
    if (flags & kDescriptorModalDialog)
        return window;
    OpenWindow opened;
    opened.classGuid = classGuid;
    opened.index = index;
    opened.flags = flags;
    opened.widget = window;
    opened.extensions = extensions;
    if (activate)
        opened.holder = place(window, title);
    m_open.append(opened);
    return window;
}

bool CWindowManager::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) {
        // A strip window has a maximum size: maximised, its holder grows
        // past it, and the bare part of the holder shows the workspace's
        // colour rather than the light window colour.
        if (auto* holder = qobject_cast<QMdiSubWindow*>(watched)) {
            QPalette colours = holder->palette();
            if (holder->isMaximized())
                colours.setColor(QPalette::Window, m_workspace->background().color());
            else
                colours = QPalette();
            holder->setPalette(colours);
        }
    }
    if (event->type() == QEvent::Close) {
        if (auto* holder = qobject_cast<QMdiSubWindow*>(watched);
            holder && !readyForClose(holder->widget())) {
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool CWindowManager::closeWindow(QWidget* window) {
    prune();
    for (const OpenWindow& w : m_open) {
        if (window && (w.widget == window || w.holder == window)) {
            if (w.holder)
                return w.holder->close();
            if (!readyForClose(w.widget))
                return false;
            return w.widget->close();
        }
    }
    return false;
}

bool CWindowManager::closeAll() {
    prune();
    const QList<OpenWindow> open = m_open;
    for (const OpenWindow& w : open) {
        if (w.widget && !closeWindow(w.widget))
            return false;
    }
    return true;
}

void CWindowManager::deleteAll() {
    const QList<OpenWindow> all = m_open;
    m_open.clear();
    for (const OpenWindow& w : all)
        delete (w.holder ? static_cast<QWidget*>(w.holder.data()) : w.widget.data());
}

QList<WindowRecord> CWindowManager::captureState() const {
    QList<WindowRecord> records;
    for (const OpenWindow& w : openWindows()) {
        if (!w.holder)
            continue;
        WindowRecord r;
        r.classGuid = NSHostIds::toBytes(w.classGuid);
        r.index = w.index;
        r.geometry = w.holder->isMaximized() || w.holder->isMinimized() ? w.holder->normalGeometry()
                                                                        : w.holder->geometry();
        r.show = w.holder->isMaximized()   ? WindowRecord::Maximized
                 : w.holder->isMinimized() ? WindowRecord::Minimized
                                           : WindowRecord::Normal;
        QVariant data;
        if (w.extensions && w.extensions->GetPrivateData(&data) == kAddOnOK)
            r.privateData = data;
        records.append(r);
    }
    return records;
}

void CWindowManager::restoreState(const QList<WindowRecord>& windows) {
    for (const WindowRecord& r : windows) {
        const QUuid guid = NSHostIds::toUuid(r.classGuid);
        // Only windows an add-on offers are opened again.
        const WindowEntry* entry = m_loader->findEntry(guid, r.index & kIndexMask);
        if (!entry || (entry->flags & kDescriptorModalDialog))
            continue;
        long code = kAddOnOK;
        QWidget* window = openEditor(guid, r.index, true, &code);
        OpenWindow* open = nullptr;
        for (OpenWindow& w : m_open) {
            if (window && w.widget == window)
                open = &w;
        }
        if (!open)
            continue;
        if (r.privateData.isValid() && open->extensions)
            open->extensions->SetPrivateData(&r.privateData);
        if (open->holder) {
            if (r.geometry.isValid())
                open->holder->setGeometry(r.geometry);
            if (r.show == WindowRecord::Maximized)
                open->holder->showMaximized();
            else if (r.show == WindowRecord::Minimized)
                open->holder->showMinimized();
        }
    }
}

QWidget* CWindowManager::activeHolder() const {
    return m_workspace->activeSubWindow();
}

QList<CWindowManager::OpenWindow> CWindowManager::openWindows() const {
    QList<OpenWindow> live;
    for (const OpenWindow& w : m_open) {
        if (w.widget && !(w.holder && w.holder->isHidden()))
            live.append(w);
    }
    return live;
}

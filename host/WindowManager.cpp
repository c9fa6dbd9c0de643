#include "host/WindowManager.h"
#include "host/ResultCode.h"

#include "host/AddOnLoader.h"
#include "host/FrameFit.h"
#include "platform/utilities/NS_Utilities.h"

#include <QChildEvent>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <utility>

namespace {

const char kReadyForClose[] = "X_READY_FOR_CLOSE";
// Window indices may carry flag bits for the add-on above the low 14 bits.
constexpr int kIndexMask = 0x3FFF;

// Writes the question "X_READY_FOR_CLOSE" to a window that declares it and reads the answer. With
// closing false the window only asks about its unsaved work and keeps showing it; with true it is
// about to close and may let it go.
bool readyForClose(QWidget* window, bool closing = true) {
    if (!window || window->metaObject()->indexOfProperty(kReadyForClose) < 0)
        return true;
    const bool written = window->setProperty(kReadyForClose, closing);
    const QVariant answer = window->property(kReadyForClose);
    return written && (!answer.isValid() || answer.toBool());
}

// The entries that share a window: same tag, same non-zero unit (within one class).
QString sharedKey(const WindowEntry* entry) {
    if (!entry || entry->tag.isEmpty() || entry->unit == 0)
        return QString();
    return QStringLiteral("%1:%2").arg(entry->tag).arg(entry->unit);
}

// A workspace frame whose closing repaints only what it uncovers. Qt marks the whole rectangle of
// a widget it hides for repainting, its window's and then its frame's, and again the frame's when
// it is deleted; every window above that rectangle then paints the part of itself lying over it,
// unchanged: closing a large window low in the stack repainted most of the workspace, twice. Qt
// marks no more than a widget's mask, so the frame and its window are masked to what the frame
// still shows just before they hide, and the frame is moved out of the workspace before its
// deletion.
//
// Activated, a frame is raised, and Qt marks the whole of it for repainting, though only what
// other frames covered of it changes; and every other frame is told it is inactive, and repaints
// its title bar and border, though only the one that was active changes its look. After a close the
// workspace activates the next frame in the order they were opened, often one far down: a large
// strip window repainted every strip it already showed, and every frame its title bar. So from the
// moment a frame is about to become active until it has been raised, it and the inactive frames
// hold their repaints; then it repaints what was covered of it, and the activation its title bar.
//
// The workspace takes a frame by giving it again the parent it was made in, with the flags it has:
// Qt's frame then works out anew its flags, margins, minimum size, mask and title-bar parts, all as
// they are, eliding its title for each (about 1.1 M instructions a frame, more than the rest of its
// set-up before it shows). A frame that stays where and as it was set up keeps what it worked out;
// a new parent or new flags are worked out as Qt does.
class CWorkspaceFrame : public QMdiSubWindow {
public:
    explicit CWorkspaceFrame(QWidget* parent)
        : QMdiSubWindow(parent), m_setUpIn(parent), m_setUpFlags(windowFlags()) {
        connect(this, &QMdiSubWindow::aboutToActivate, this, &CWorkspaceFrame::holdRaise);
    }
    ~CWorkspaceFrame() override {
        // The frame Qt deletes after this one reports its state still, to no hold of ours.
        disconnect(this, nullptr, this, nullptr);
        // What a hidden frame uncovered was repainted as it went: placed beside the workspace,
        // its deletion marks nothing in it.
        if (isHidden())
            move(-width(), -height());
    }

protected:
    bool event(QEvent* event) override {
        // Sent once the raise has marked what it marks.
        if (event->type() == QEvent::ZOrderChange)
            endRaise();
        if (event->type() == QEvent::ParentChange) {
            if (parentWidget() == m_setUpIn && windowFlags() == m_setUpFlags)
                return QWidget::event(event);
            m_setUpIn = parentWidget();
            m_setUpFlags = windowFlags();
        }
        return QMdiSubWindow::event(event);
    }
    void closeEvent(QCloseEvent* event) override {
        QWidget* window = widget();
        const QRegion frameMask = mask();
        const QRegion windowMask = window ? window->mask() : QRegion();
        const bool shown = parentWidget() && isVisible();
        if (shown) {
            const QRegion uncovered = shownPart();
            setMask(uncovered);
            if (window && window->isVisible()) {
                QRegion own = uncovered.translated(-window->pos()) & window->rect();
                if (!windowMask.isEmpty())
                    own &= windowMask;
                window->setMask(own.isEmpty() ? nothing() : own);
            }
        }
        QMdiSubWindow::closeEvent(event);
        if (!shown || event->isAccepted())
            return;
        // Refused: it stays, whole.
        restoreMask(this, frameMask);
        if (window)
            restoreMask(window, windowMask);
    }

private:
    // A frame holding its repaints: where it stood, how, and what it repaints at the end.
    struct Held {
        QPointer<QMdiSubWindow> frame;
        QRect geometry;
        Qt::WindowStates state;
        QRegion repaint;
    };
    static Qt::WindowStates placing(const QWidget* w) { return w->windowState() & ~Qt::WindowActive; }
    static bool mayHold(const QWidget* w) {
        return w->isVisible() && w->updatesEnabled() &&
               !(w->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized));
    }
    void hold(QMdiSubWindow* frame, const QRegion& repaint) {
        m_held.append({frame, frame->geometry(), placing(frame), repaint});
        frame->setAttribute(Qt::WA_UpdatesDisabled);
    }
    void holdRaise() {
        if (!m_held.isEmpty() || !parentWidget())
            return;
        // Already on top, it is not raised; wholly covered, it repaints whole, as the raise marks it.
        const QRegion covered = shape(this) - unoverlappedPart();
        if (mayHold(this) && parentWidget()->children().constLast() != this && covered != shape(this))
            hold(this, covered);
        for (QObject* sibling : parentWidget()->children()) {
            auto* frame = qobject_cast<QMdiSubWindow*>(sibling);
            if (frame && frame != this && !(frame->windowState() & Qt::WindowActive) && mayHold(frame))
                hold(frame, QRegion());
        }
        if (m_held.isEmpty())
            return;
        // The workspace has the new state reported to it first, and raises the frame there: ours,
        // connected once the workspace took the frame, ends the hold when no raise came.
        connect(this, &QMdiSubWindow::windowStateChanged, this, &CWorkspaceFrame::endRaise,
                Qt::UniqueConnection);
    }
    void endRaise() {
        for (const Held& held : std::exchange(m_held, {})) {
            QMdiSubWindow* frame = held.frame;
            // The workspace may have let its frames paint again itself, marking them whole.
            if (!frame || !frame->testAttribute(Qt::WA_UpdatesDisabled))
                continue;
            frame->setAttribute(Qt::WA_UpdatesDisabled, false);
            if (frame->geometry() != held.geometry || placing(frame) != held.state)
                repaintWithin(frame, frame->rect());
            else
                repaintWithin(frame, held.repaint);
        }
    }
    // Marks region of w, and of every widget in it, for repainting, as a raise does: a widget that
    // paints all its pixels is left out of its parent's repaint, so each is marked for its part.
    static void repaintWithin(QWidget* w, const QRegion& region) {
        const QRegion part = region & w->rect();
        if (part.isEmpty())
            return;
        w->update(part);
        for (QObject* child : w->children()) {
            auto* inside = qobject_cast<QWidget*>(child);
            if (inside && inside->isVisible() && !inside->isWindow())
                repaintWithin(inside, part.translated(-inside->pos()));
        }
    }
    // A widget's shape: its rectangle, or its mask where the style rounds a frame's corners.
    static QRegion shape(const QWidget* w) { return w->mask().isEmpty() ? QRegion(w->rect()) : w->mask(); }
    // What of the frame the frames above it leave, of those that count.
    template <typename Counts> QRegion leftBy(Counts counts) const {
        QRegion left = shape(this);
        const QObjectList& siblings = parentWidget()->children();
        for (qsizetype i = siblings.indexOf(this) + 1; i < siblings.size(); ++i) {
            const auto* above = qobject_cast<const QWidget*>(siblings.at(i));
            if (above && above->isVisible() && !above->isWindow() && counts(above))
                left -= shape(above).translated(above->pos() - pos());
        }
        return left;
    }
    // What the frame shows: what opaque frames above it leave.
    QRegion shownPart() const {
        const QRegion shown = leftBy(opaque);
        return shown.isEmpty() ? nothing() : shown;
    }
    // What no frame above it overlaps, opaque or not: the pixels a raise leaves as they are.
    QRegion unoverlappedPart() const {
        return leftBy([](const QWidget*) { return true; });
    }
    // An empty mask is none: a pixel outside the widget stands for nothing.
    static QRegion nothing() { return QRegion(-1, -1, 1, 1); }
    static bool opaque(const QWidget* w) {
        return w->testAttribute(Qt::WA_OpaquePaintEvent) ||
               (w->autoFillBackground() && w->palette().brush(w->backgroundRole()).isOpaque());
    }
    static void restoreMask(QWidget* w, const QRegion& mask) {
        if (mask.isEmpty())
            w->clearMask();
        else
            w->setMask(mask);
    }

    QList<Held> m_held;
    // Where and as what the frame last worked out its parts.
    QPointer<QWidget> m_setUpIn;
    Qt::WindowFlags m_setUpFlags;
};

} // namespace

CWindowManager::CWindowManager(QMdiArea* workspace, CAddOnLoader* loader, QObject* parent)
    : QObject(parent), m_workspace(workspace), m_loader(loader) {
    m_workspace->installEventFilter(this);
}

CWindowManager::~CWindowManager() = default;

bool CWindowManager::isLive(const OpenWindow& w) {
    // A workspace window that was closed is hidden until its deletion comes round.
    return w.widget && !w.closed && !(w.holder && w.holder->isHidden());
}

void CWindowManager::prune() {
    // Closed windows stay listed until they are deleted, so that deleteAll finds them.
    m_open.erase(std::remove_if(m_open.begin(), m_open.end(),
                                [](const OpenWindow& w) { return !w.widget && !w.holder; }),
                 m_open.end());
}

CWindowManager::OpenWindow* CWindowManager::recordOf(const QWidget* window) {
    if (!window)
        return nullptr;
    for (OpenWindow& w : m_open) {
        if (w.widget == window)
            return &w;
    }
    return nullptr;
}

QWidget* CWindowManager::findOpen(const Target& target, const Request& request) {
    prune();
    const bool oneAtATime = !target.shared.isEmpty() || (target.flags & kDescriptorSingleWindow);
    for (const OpenWindow& w : m_open) {
        if (!isLive(w) || w.classGuid != target.classGuid)
            continue;
        if (!target.shared.isEmpty() ? w.shared != target.shared : w.index != target.index)
            continue;
        if (oneAtATime)
            return w.widget;
        // Of a kind with several windows a restore takes each open one once, and none that
        // another window holds.
        if (request.asked == Asked::Restore && request.taken && !request.taken->contains(w.widget) &&
            (w.holder || !w.widget->parentWidget()))
            return w.widget;
    }
    return nullptr;
}

QWidget* CWindowManager::create(IGenericEditorPluginInterface_zel7a* plugIn, int index,
                                IEditorExtensions_zel7a** extensions, long* code) {
    int status = kAddOnOK;
    QWidget* window = plugIn->CreateWindow(index, &status);
    if (!window) {
        *code = status != kAddOnOK ? addOnCode(status) : kAddOnFailed;
        return nullptr;
    }
    status = kAddOnOK;
    *extensions = plugIn->GetEditorExtensions(window, &status);
    if (*extensions)
        (*extensions)->SetMemAPI(m_memAPI);
    *code = kAddOnOK;
    return window;
}

void CWindowManager::offerWindow(const QUuid& classGuid, int index, const QString& title, quint16 flags) {
    m_offers.append({classGuid, index, title, flags});
}

const CWindowManager::HostOffer* CWindowManager::offerOf(const QUuid& classGuid, int index) const {
    for (const HostOffer& offer : m_offers) {
        if (offer.classGuid == classGuid && offer.index == index)
            return &offer;
    }
    return nullptr;
}

QMdiSubWindow* CWindowManager::place(QWidget* window, const QString& title, bool quiet, bool frameTitled) {
    const QPointer<QWidget> guard(window);
    // A form that sized itself keeps that size: the frame would otherwise take the form's size
    // hint, which is smaller than the size a window opens at.
    const QSize formSize = window->testAttribute(Qt::WA_Resized) ? window->size() : QSize();
    const QPointer<QMdiSubWindow> before = m_workspace->activeSubWindow();
    auto* frame = new CWorkspaceFrame(m_workspace->viewport());
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setWidget(window);
    const QPointer<QMdiSubWindow> holder = m_workspace->addSubWindow(frame);
    if (frameTitled || window->windowTitle().isEmpty())
        holder->setWindowTitle(title);
    holder->installEventFilter(this);
    if (quiet)
        holder->setAttribute(Qt::WA_ShowWithoutActivating);
    markForRepaint(holder);
    // Showing runs the add-on's code, which may open windows: the list is looked at anew after it.
    window->show();
    if (holder)
        holder->show();
    if (OpenWindow* record = recordOf(guard))
        record->holder = holder;
    if (!holder)
        return nullptr;
    if (guard && formSize.isValid())
        holder->resize(holder->size() + (formSize - guard->size()).expandedTo(QSize(0, 0)));
    fitInWorkspace(holder);
    if (guard)
        guard->installEventFilter(this);
    if (!quiet)
        m_workspace->setActiveSubWindow(holder);
    else if (m_workspace->activeSubWindow() == holder)
        m_workspace->setActiveSubWindow(before);
    // The repaints the frame's widgets posted themselves are taken while the workspace's pending
    // repaint is still this frame's place alone: Qt counts a widget's repaint as held already only
    // where a single rectangle of the pending repaint holds it, and the places of two frames that
    // overlap leave the widgets of either outside the band they share.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    return holder;
}

// Qt repaints a frame shown in the workspace widget by widget: every widget shown posts itself a
// repaint of its rectangle, and each one the workspace's pending repaint does not hold already is
// then worked out alone (clipped, the opaque widgets beside and inside it taken out, its part added
// to what is repainted), some 7 k instructions a widget, a thousand widgets in a strip window; the
// frame's place itself is marked whole only when the frame is raised over another, moved or
// resized. A widget hidden from the workspace marks its whole rectangle at once: a stand-in over
// the frame's place, shown and hidden before the frame shows, marks the place whole, and the
// repaints of the frame's widgets, and of what they change as they show, are then held already.
// What is under the place is repainted as it is; nothing of the stand-in is ever painted.
void CWindowManager::markForRepaint(const QMdiSubWindow* frame) {
    if (!frame || !m_workspace->isVisible())
        return;
    if (!m_standIn) {
        m_standIn = new QWidget(m_workspace->viewport());
        // Never under the mouse nor given the keyboard, even while it stands.
        m_standIn->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_standIn->setFocusPolicy(Qt::NoFocus);
        m_standIn->hide();
    }
    m_standIn->setGeometry(frame->geometry());
    m_standIn->show();
    m_standIn->hide();
}

void CWindowManager::fitInWorkspace(QMdiSubWindow* holder) {
    if (!holder || holder->isMaximized() || holder->isMinimized())
        return;
    // A workspace not shown yet has no size of its own: its frames are fitted once it shows.
    if (!m_workspace->isVisible()) {
        if (!m_unfitted.contains(holder))
            m_unfitted.append(holder);
        return;
    }
    const QRect frame = holder->geometry();
    // Shrunk only where it cannot fit, never below the size its window needs (nor grown to it
    // where it was smaller): the window's scroll bars, or the workspace's, show the rest.
    const QSize least = holder->minimumSizeHint().expandedTo(holder->minimumSize()).boundedTo(frame.size());
    // A frame that stays taller (or wider) than the workspace brings the workspace's scroll bar,
    // which takes its room from the other side: the frame is fitted to the room the viewport
    // keeps once the bars have followed it, so that no bar covers its title buttons.
    QRect others;
    for (QObject* child : m_workspace->viewport()->children()) {
        const auto* w = qobject_cast<const QWidget*>(child);
        if (w && w != holder && !w->isWindow() && !w->isHidden())
            others |= w->geometry();
    }
    const QSize whole = m_workspace->maximumViewportSize();
    const QSize bar(m_workspace->verticalScrollBar()->sizeHint().width(),
                    m_workspace->horizontalScrollBar()->sizeHint().height());
    // What the bars take of the viewport with this frame at f, decided as the workspace decides
    // them: a bar where the frames reach past the room the other bar leaves, or before it.
    const auto barsFor = [&](const QRect& f) {
        const QRect all = others | f;
        const auto reaches = [](int low, int high, int room) { return low < 0 || high >= room; };
        bool across = reaches(all.left(), all.right(), whole.width());
        bool down = reaches(all.top(), all.bottom(), whole.height());
        if (across && !down)
            down = reaches(all.top(), all.bottom(), whole.height() - bar.height());
        if (down && !across)
            across = reaches(all.left(), all.right(), whole.width() - bar.width());
        return QSize(down ? bar.width() : 0, across ? bar.height() : 0);
    };
    QSize taken;
    QRect fitted = NSFrameFit::fitted(frame, QRect(QPoint(0, 0), whole), least);
    for (int pass = 0; pass < 3; ++pass) {
        const QSize bars = barsFor(fitted);
        if (bars == taken)
            break;
        taken = bars;
        fitted = NSFrameFit::fitted(frame, QRect(QPoint(0, 0), whole - taken), least);
    }
    if (fitted != frame)
        holder->setGeometry(fitted);
    // A window that scrolls itself, made lower than what it shows, brings its own vertical bar,
    // which takes its room from the window's width: the frame is widened by the bar where the
    // workspace has the room and the window takes it, so that nothing is cut beside free room.
    const auto* area = qobject_cast<const QScrollArea*>(holder->widget());
    if (!area || !area->widget() || fitted.height() >= frame.height() ||
        area->verticalScrollBarPolicy() != Qt::ScrollBarAsNeeded ||
        area->widget()->height() <= area->maximumViewportSize().height())
        return;
    const int ownBar =
        std::min(area->verticalScrollBar()->sizeHint().width(), area->maximumWidth() - area->width());
    if (ownBar <= 0)
        return;
    const QRect widened =
        NSFrameFit::fitted(fitted.adjusted(0, 0, ownBar, 0), QRect(QPoint(0, 0), whole - taken), least);
    if (widened != fitted)
        holder->setGeometry(widened);
}

void CWindowManager::followWindow(QMdiSubWindow* holder) {
    QWidget* window = holder->widget();
    if (m_placingFrame || !window || !holder->isVisible() || holder->isMaximized() || holder->isMinimized())
        return;
    // The room the frame gives its window: all but its title bar and borders.
    const QSize change = window->size() - holder->contentsRect().size();
    if (change.isNull())
        return;
    holder->resize(holder->size() + change);
    fitInWorkspace(holder);
}

void CWindowManager::fitUnfitted() {
    const QList<QPointer<QMdiSubWindow>> waiting = m_unfitted;
    m_unfitted.clear();
    for (const QPointer<QMdiSubWindow>& holder : waiting)
        fitInWorkspace(holder);
}

void CWindowManager::bringForward(QWidget* window, const QString& title, bool quiet) {
    const OpenWindow* record = recordOf(window);
    if (!record)
        return;
    if (record->holder) {
        if (!quiet)
            m_workspace->setActiveSubWindow(record->holder);
        return;
    }
    // Opened without activation: placed now, unless an add-on embedded it in a window of its
    // own, which is then shown and brought forward.
    if (!window->parentWidget()) {
        place(window, title, quiet);
        return;
    }
    if (quiet)
        return;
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

bool CWindowManager::resolve(const Request& request, Target* target, long* code) {
    const QUuid& classGuid = request.classGuid;
    const int index = request.index;
    LoadedAddOn* addOn = m_loader->findByClass(classGuid);
    if (!addOn) {
        *code = kAddOnFailed;
        emit message(
            tr("No editor of class %1 is loaded.").arg(classGuid.toString(QUuid::WithoutBraces).toUpper()));
        return false;
    }
    const WindowEntry* entry = m_loader->findEntry(classGuid, index & kIndexMask);
    target->classGuid = classGuid;
    target->plugIn = entry ? entry->servedBy : addOn->plugIn;
    target->index = index;
    target->flags = entry ? entry->flags : 0;
    // Untitled windows are framed with their own caption, else the add-on's file name.
    target->title = entry && !entry->title.isEmpty() ? entry->title : addOn->fileName;
    target->shared = sharedKey(entry);
    if (const HostOffer* offer = offerOf(classGuid, index)) {
        target->title = offer->title;
        target->flags = offer->flags;
        target->frameTitled = true;
    }
    *code = kAddOnOK;
    // A saved record names the window as it was made: asking anew could give another. A window
    // that only another add-on's entry hands out is re-targeted as that entry does it now.
    if (request.asked == Asked::Restore) {
        if (entry && entry->menuPath.isEmpty() && !target->frameTitled)
            servedThroughEntry(target);
        return true;
    }
    if ((index & kIndexMask) != index || (entry && !entry->tag.isEmpty()))
        return delegate(addOn, index, target, code, true);
    return true;
}

void CWindowManager::servedThroughEntry(Target* target) {
    // The tagged entries of the other add-ons, copied first: asking one runs add-on code.
    QList<QPair<LoadedAddOn*, int>> entries;
    for (const auto& addOn : m_loader->addOns()) {
        if (addOn->classGuids.contains(target->classGuid))
            continue;
        for (const WindowEntry& e : std::as_const(addOn->windows)) {
            if (!e.tag.isEmpty() && (e.index & kIndexMask) == e.index)
                entries.append({addOn.get(), e.index});
        }
    }
    for (const auto& [addOn, index] : std::as_const(entries)) {
        // An entry's own window leaves the class null: only a window handed over can match.
        Target served;
        long code = kAddOnOK;
        if (!delegate(addOn, index, &served, &code, false) || served.classGuid != target->classGuid ||
            served.index != target->index)
            continue;
        target->plugIn = served.plugIn;
        target->flags = served.flags;
        target->title = served.title;
        target->shared = served.shared;
        target->unitIndex = served.unitIndex;
        return;
    }
}

bool CWindowManager::delegate(LoadedAddOn* addOn, int index, Target* target, long* code, bool tell) {
    const int number = index & kIndexMask;
    const bool flagged = number != index;
    IGenericEditorPluginInterface_zel7a* asked = addOn->plugIn;
    const QString title = target->title;
    int status = kAddOnOK;
    EditorWindowDescriptor* d = asked->GetWindowDescriptor(index, &status);
    if (!d) {
        *code = status != kAddOnOK ? addOnCode(status) : kAddOnFailed;
        if (!flagged && tell)
            emit message(tr("%1 has no window to open (%2).").arg(title, hexCode(*code)));
        return false;
    }
    // The add-on's loader record may have moved meanwhile: only what was copied is used below.
    IGenericEditorPluginInterface_zel7a* freer = asked;
    bool opens = false;
    if (d->plugIn && d->plugIn != asked) {
        const QUuid owner = NSHostIds::toUuid(d->classGuid);
        const LoadedAddOn* served = m_loader->findByClass(owner);
        const int created = d->unit > 0 ? d->unit : d->plugInIndex;
        opens = served && served->plugIn == d->plugIn && created > 0;
        if (opens) {
            // The record belongs to the add-on that made it.
            freer = d->plugIn;
            target->classGuid = owner;
            target->plugIn = d->plugIn;
            target->index = created;
            target->flags = d->flags;
            target->title = d->title && !d->title->isEmpty() ? *d->title : served->fileName;
            target->shared = sharedKey(m_loader->findEntry(owner, created));
            target->unitIndex = number;
            target->quiet = flagged;
        } else if (!flagged && tell) {
            emit message(tr("%1 is served by an editor that is not loaded.").arg(title));
        }
    } else if (!flagged) {
        // The add-on's own window of a tagged entry.
        opens = true;
        target->unitIndex = number;
    }
    freer->FreeWindowDescriptor(d);
    if (!opens)
        *code = kAddOnFailed;
    return opens;
}

void CWindowManager::openEntry(const WindowEntry& entry) {
    long code = kAddOnOK;
    // Copied first: the entry's add-on may load or drop nothing, but the call below runs add-on code.
    Request request;
    request.classGuid = NSHostIds::toUuid(entry.classGuid);
    request.index = entry.index;
    IEditorExtensions_zel7a* extensions = nullptr;
    bool dialog = false;
    QPointer<QWidget> window = open(request, &code, &extensions, &dialog);
    if (!window || !dialog)
        return;
    // The dialog may delete itself as it closes: only the guarded pointer is
    // looked at afterwards.
    const long result = extensions ? extensions->RunModal() : kAddOnNotImplemented;
    if (result == kAddOnNotImplemented && window)
        window->show();
}

QWidget* CWindowManager::openEditor(const QUuid& classGuid, int index, bool activate, long* code) {
    Request request;
    request.classGuid = classGuid;
    request.index = index;
    request.activate = activate;
    return open(request, code);
}

QWidget* CWindowManager::open(const Request& request, long* code, IEditorExtensions_zel7a** extensionsOut,
                              bool* dialog) {
    Target target;
    if (!resolve(request, &target, code))
        return nullptr;
    const bool activate = request.activate;
    if (dialog)
        *dialog = (target.flags & kDescriptorModalDialog) != 0;
    if (const QPointer<QWidget> found = findOpen(target, request)) {
        *code = kAddOnOK;
        if (target.unitIndex > 0)
            target.plugIn->SetWindowUnit(found, target.unitIndex);
        handState(found, request.state);
        if (found && (activate || target.quiet))
            bringForward(found, target.title, target.quiet);
        return found;
    }
    IEditorExtensions_zel7a* extensions = nullptr;
    // A first opening builds most of its window on heap pages never touched before: they come in
    // together, before it is made and before it shows, rather than one fault each.
    NS_Utilities::readyHeapForAWindow();
    QWidget* created = create(target.plugIn, target.index, &extensions, code);
    if (!created) {
        emit message(tr("%1 could not be opened (%2).").arg(target.title, hexCode(*code)));
        return nullptr;
    }
    if (extensionsOut)
        *extensionsOut = extensions;
    // Dialogs are run by whoever asked for them and never kept.
    if (target.flags & kDescriptorModalDialog)
        return created;
    const QPointer<QWidget> window(created);
    OpenWindow opened;
    opened.classGuid = target.classGuid;
    opened.index = target.index;
    opened.flags = target.flags;
    opened.widget = window;
    opened.extensions = extensions;
    opened.shared = target.shared;
    opened.title = target.title;
    opened.frameTitled = target.frameTitled;
    m_open.append(opened);
    if (target.unitIndex > 0)
        target.plugIn->SetWindowUnit(window, target.unitIndex);
    // Before it shows, as the unit: its first frame is the window the state makes.
    handState(window, request.state);
    NS_Utilities::readyHeapForAWindow();
    if (window && (activate || target.quiet))
        place(window, target.title, target.quiet, target.frameTitled);
    return window;
}

void CWindowManager::handState(QWidget* window, const QVariant* state) {
    // The record is looked up anew: the add-on's code may have moved the list.
    const OpenWindow* record = recordOf(window);
    if (state && state->isValid() && record && record->extensions)
        record->extensions->SetPrivateData(state);
}

bool CWindowManager::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_workspace) {
        // After the workspace's own show, which places the frames it was given while hidden.
        if (event->type() == QEvent::Show && !m_unfitted.isEmpty())
            QMetaObject::invokeMethod(this, &CWindowManager::fitUnfitted, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }
    if (event->type() == QEvent::Resize) {
        const auto* window = qobject_cast<const QWidget*>(watched);
        auto* frame = window ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
        if (frame && frame->widget() == window)
            followWindow(frame);
    }
    auto* holder = qobject_cast<QMdiSubWindow*>(watched);
    if (holder && event->type() == QEvent::WindowStateChange) {
        // A strip window has a maximum size: maximised, its holder grows
        // past it, and the bare part of the holder shows the workspace's
        // colour rather than the light window colour.
        QPalette colours = holder->palette();
        if (holder->isMaximized())
            colours.setColor(QPalette::Window, m_workspace->background().color());
        else
            colours = QPalette();
        holder->setPalette(colours);
    }
    if (holder && event->type() == QEvent::Close && !readyForClose(holder->widget())) {
        event->ignore();
        return true;
    }
    // The window deleted itself (or left for another parent): its frame goes with it.
    if (holder && event->type() == QEvent::ChildRemoved &&
        (!holder->widget() || holder->widget()->parentWidget() != holder)) {
        holder->removeEventFilter(this);
        holder->hide();
        holder->deleteLater();
    }
    return QObject::eventFilter(watched, event);
}

bool CWindowManager::closeWindow(QWidget* window) {
    prune();
    for (const OpenWindow& w : m_open) {
        if (window && isLive(w) && (w.widget == window || w.holder == window)) {
            const QPointer<QWidget> widget = w.widget;
            if (const QPointer<QMdiSubWindow> holder = w.holder)
                return holder->close();
            if (!readyForClose(widget) || !widget || !widget->close())
                return false;
            if (OpenWindow* record = recordOf(widget))
                record->closed = true;
            return true;
        }
    }
    return false;
}

QList<QPointer<QWidget>> CWindowManager::closingOrder() {
    prune();
    // Windows embedded in another open window come before it.
    struct Closing {
        QPointer<QWidget> widget;
        int depth = 0;
    };
    QList<Closing> order;
    for (const OpenWindow& w : m_open) {
        if (!isLive(w))
            continue;
        int depth = 0;
        for (QWidget* up = w.widget->parentWidget(); up; up = up->parentWidget()) {
            for (const OpenWindow& other : m_open)
                depth += other.widget == up && isLive(other) ? 1 : 0;
        }
        order.append({w.widget, depth});
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const Closing& a, const Closing& b) { return a.depth > b.depth; });
    QList<QPointer<QWidget>> windows;
    for (const Closing& c : order)
        windows.append(c.widget);
    return windows;
}

bool CWindowManager::askAll() {
    return askAll(closingOrder());
}

bool CWindowManager::askAll(const QList<QPointer<QWidget>>& windows) {
    for (const QPointer<QWidget>& w : windows) {
        if (w && recordOf(w) && isLive(*recordOf(w)) && !readyForClose(w, false))
            return false;
    }
    return true;
}

bool CWindowManager::closeAll() {
    // Every window is asked before any closes: one that refuses keeps them all as they were.
    const QList<QPointer<QWidget>> windows = closingOrder();
    if (!askAll(windows))
        return false;
    for (const QPointer<QWidget>& w : windows) {
        if (w && recordOf(w) && isLive(*recordOf(w)) && !closeWindow(w))
            return false;
    }
    return true;
}

void CWindowManager::deleteAll() {
    // A window's destructor may call its add-on, which may open windows: until none is left.
    while (!m_open.isEmpty()) {
        const QList<OpenWindow> all = m_open;
        m_open.clear();
        for (const OpenWindow& w : all) {
            if (w.holder)
                delete w.holder.data();
            else
                delete w.widget.data();
        }
    }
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
    // The held-back records stay part of the workspace until they are opened.
    records.append(m_held);
    return records;
}

void CWindowManager::restoreState(const QList<WindowRecord>& windows, const QSet<QUuid>& later) {
    m_held.clear();
    QList<WindowRecord> now;
    for (const WindowRecord& r : windows)
        (later.contains(NSHostIds::toUuid(r.classGuid)) ? m_held : now).append(r);
    QList<QPointer<QWidget>> before;
    for (const OpenWindow& w : openWindows()) {
        if (w.holder)
            before.append(w.widget);
    }
    const QList<QPointer<QWidget>> taken = openRecords(now);
    // Asked one by one, as the user would close them; one that refuses stays.
    for (const QPointer<QWidget>& window : before) {
        if (window && !taken.contains(window))
            closeWindow(window);
    }
}

void CWindowManager::restoreHeld() {
    settleHeld([](const WindowRecord&) { return HeldFate::Open; });
}

void CWindowManager::settleHeld(const std::function<HeldFate(const WindowRecord&)>& fate) {
    QList<WindowRecord> opening, held;
    for (const WindowRecord& r : std::as_const(m_held)) {
        const HeldFate f = fate(r);
        if (f != HeldFate::Drop)
            (f == HeldFate::Open ? opening : held).append(r);
    }
    m_held = held;
    openRecords(opening);
}

QList<QPointer<QWidget>> CWindowManager::openRecords(const QList<WindowRecord>& records) {
    QList<QPointer<QWidget>> taken;
    for (const WindowRecord& r : records) {
        const QUuid guid = NSHostIds::toUuid(r.classGuid);
        // Only windows an add-on or the host offers are opened again.
        const WindowEntry* entry = m_loader->findEntry(guid, r.index & kIndexMask);
        if (!offerOf(guid, r.index) && (!entry || (entry->flags & kDescriptorModalDialog)))
            continue;
        Request request;
        request.classGuid = guid;
        request.index = r.index;
        request.asked = Asked::Restore;
        request.taken = &taken;
        request.state = &r.privateData;
        long code = kAddOnOK;
        const QPointer<QWidget> window = open(request, &code);
        if (!window)
            continue;
        taken.append(window);
        // Every call into the add-on may move the list: the record is looked up each time.
        const OpenWindow* record = recordOf(window);
        if (!record || !record->holder)
            continue;
        const QPointer<QMdiSubWindow> holder = record->holder;
        if (r.geometry.isValid()) {
            // The frame is given its place: its window does not resize it meanwhile.
            const QScopedValueRollback<bool> placing(m_placingFrame, true);
            holder->setGeometry(r.geometry);
            // Saved in another workspace, perhaps larger than this one.
            fitInWorkspace(holder);
        }
        if (holder && r.show == WindowRecord::Maximized)
            holder->showMaximized();
        else if (holder && r.show == WindowRecord::Minimized)
            holder->showMinimized();
    }
    return taken;
}

QWidget* CWindowManager::activeHolder() const {
    return m_workspace->activeSubWindow();
}

QList<CWindowManager::OpenWindow> CWindowManager::openWindows() const {
    QList<OpenWindow> live;
    for (const OpenWindow& w : m_open) {
        if (isLive(w))
            live.append(w);
    }
    return live;
}

// Opens add-on windows the way the add-ons expect (CreateWindow,
// GetEditorExtensions, SetMemAPI once, then SetPrivateData when a state is
// restored, before the window shows), keeps the open ones in the MDI
// workspace, closes them after asking "X_READY_FOR_CLOSE", and saves and
// restores their state.
//
// Flag bits of a window's descriptor that the host reads: 0x8 the window is
// a modal dialog, run through RunModal and never kept; 0x1 one window of the
// entry at a time (opening it again brings the open one forward); 0x2
// (chosen) a separator above the menu entry unless it is first in its menu
// (HostMenus).
//
// chosen: at the end, windows embedded in another open window are asked and
// closed before it; a window that closes or deletes itself takes its
// workspace frame along.
//
// chosen: the window-control tag and the unit. Entries of one add-on with
// the same tag and the same non-zero unit share one window: opening any of
// them brings it forward. An entry with a tag, opened by the user or by
// IClientServices::OpenEditor (new or brought forward), is re-targeted with
// its add-on's SetWindowUnit(window, entry index) after SetMemAPI; the answer
// is not looked at. Restoring a workspace re-targets only a window that no
// menu entry of its own opens and that a tagged entry of another add-on hands
// out now (a rack's own effect editor): the record names the window as it
// was made, not the entry, and the window is re-targeted as that entry would
// do it, so that it comes back as the menu gives it (caption and lock
// included). The saved records keep their form.
//
// One road opens every window, whether a menu entry, an add-on
// (IClientServices::OpenEditor) or a saved workspace asks: the name asked
// for is resolved to the window that serves it, an open window that may
// serve again is brought forward, else the window is made, given the memory
// API, re-targeted where the entry says so, given its saved state and
// placed. Menus and add-ons name entries, which may be delegated (below); a
// saved workspace names the windows as they were made, so its records are
// taken as they stand (but for the re-targeting above).
//
// chosen: a window opens inside the workspace's visible area, whether new or
// restored with a frame saved in a larger workspace: moved in, and shrunk
// only where it cannot fit (never below what the window needs), so that its
// scroll bars, or the workspace's, show the rest. Windows opened while the
// workspace is not shown yet are fitted once it shows.
//
// chosen: restoring a workspace (at start, or from an editor file) gives the
// workspace the saved windows, once: each record takes an open window of its
// kind that no earlier record took (any open one where the kind allows one
// at a time), else opens one; the windows that were in the workspace before
// and that no record took are then closed, each asked as usual. Records of
// the classes the caller names are held back (and saved with the workspace
// meanwhile) until restoreHeld.
//
// chosen: delegation. Entries are listed from GetPlainWindowDescriptor.
// Opening an entry with a tag, or an index carrying a flag above its low 14
// bits, asks GetWindowDescriptor(index) anew. A record another loaded add-on
// owns opens that add-on's window, created with the record's unit when it is
// above 0, else with the record's window index, kept under that add-on's
// class and that index, and re-targeted to the entry index. A flagged index
// opens nothing but such a window (silently otherwise) and places it in the
// workspace without activating it. An entry whose record is null opens
// nothing and says so.
//
// chosen: host offers. A window an add-on describes without a menu entry
// may be offered by the host under a title of its own (offerWindow): the
// title frames the window whatever its caption, the flags stand for the
// descriptor's, and a saved workspace opens the window again.
//
// A window that declares the Qt property "X_READY_FOR_CLOSE" is asked before
// it closes: the host writes true to it and closes the window only when the
// write succeeds and the property then reads true. Closing every window (the
// end of a session) asks them all first, writing false (the window asks
// about its unsaved work and keeps it), and closes them only when none
// refuses.
#pragma once

#include "host/WorkspaceState.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <functional>

class CAddOnLoader;
class IEditorExtensions_zel7a;
class IGenericEditorPluginInterface_zel7a;
class IMemAPI;
class QMdiArea;
class QMdiSubWindow;
class QWidget;
struct LoadedAddOn;
struct WindowEntry;

class CWindowManager : public QObject {
    Q_OBJECT

public:
    struct OpenWindow {
        QUuid classGuid;
        int index = 0;
        quint16 flags = 0;
        QPointer<QWidget> widget;
        QPointer<QMdiSubWindow> holder;
        IEditorExtensions_zel7a* extensions = nullptr; // valid while widget lives
        // "<tag>:<unit>" of the entries sharing this window; empty when not shared.
        QString shared;
        // Closed outside the workspace and waiting for its deletion.
        bool closed = false;
        // What its frame is titled where the window has no caption of its own (its entry's, or
        // the host's offer), and whether whatever its caption (frameTitled of place).
        QString title;
        bool frameTitled = false;
    };

    CWindowManager(QMdiArea* workspace, CAddOnLoader* loader, QObject* parent = nullptr);
    ~CWindowManager() override;

    // The memory API handed to every window from now on (null while there is none).
    void setMemAPI(IMemAPI* memAPI) { m_memAPI = memAPI; }
    IMemAPI* memAPI() const { return m_memAPI; }

    // The user chose an entry: a dialog runs modally, a window shows in the
    // workspace.
    void openEntry(const WindowEntry& entry);
    // Window index of the add-on with that class: created when needed (or the
    // open one when its entry allows one at a time). With activate it shows
    // in the workspace; without it is left to the caller. Null, with *code,
    // when there is no such add-on or it made nothing.
    QWidget* openEditor(const QUuid& classGuid, int index, bool activate, long* code);

    // The host offers window index of that class under title, with the
    // descriptor flags given (kDescriptorSingleWindow: one at a time).
    void offerWindow(const QUuid& classGuid, int index, const QString& title, quint16 flags);

    // Closes an open window (given as itself or its workspace frame); false
    // when it refused or is not an open window.
    bool closeWindow(QWidget* window);
    // Asks every window whether it may close, those embedded in another
    // first, without closing any; false as soon as one refuses.
    bool askAll();
    // Closes every window, those embedded in another before it, once all
    // were asked and none refused; false (every window stays) when one
    // refuses.
    bool closeAll();
    // Deletes every window at once, unasked, also those closed and not yet
    // deleted: before their add-ons go.
    void deleteAll();

    // The workspace's windows, the held-back records after them.
    QList<WindowRecord> captureState() const;
    // Makes the workspace hold the windows of a saved one (see above).
    // Records of the classes in later wait for restoreHeld; those held
    // before are dropped.
    void restoreState(const QList<WindowRecord>& windows, const QSet<QUuid>& later = {});
    bool holdsWindows() const { return !m_held.isEmpty(); }
    const QList<WindowRecord>& heldRecords() const { return m_held; }
    // Opens the held-back records beside the windows that are open.
    void restoreHeld();
    // What becomes of a held-back record: opened now, let go, or held on.
    enum class HeldFate { Open, Drop, Hold };
    // Decides every held-back record with fate, then opens those to open.
    void settleHeld(const std::function<HeldFate(const WindowRecord&)>& fate);

    // Frames window in the workspace and shows it there as every window the editor opens is
    // shown: in the editor's own frame (which holds its repaints while it is activated, is masked
    // to what it uncovers as it closes, and goes with its window), watched by this manager (asked
    // before it closes), fitted into the workspace's visible area, a form keeping the size it gave
    // itself. The frame shows title where the window has no caption of its own, or always with
    // frameTitled; activated unless quiet. Whatever is to show and cost as the editor's windows do
    // comes this way. The frame, or null when showing took the window away.
    QMdiSubWindow* place(QWidget* window, const QString& title, bool quiet = false, bool frameTitled = false);

    // The workspace frame of the active window, or null.
    QWidget* activeHolder() const;
    QList<OpenWindow> openWindows() const;

signals:
    void message(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Asked { User, Restore };
    // A window index of an add-on class, as a menu entry or an add-on names
    // it (User) or as a saved workspace does (Restore).
    struct Request {
        QUuid classGuid;
        int index = 0;
        Asked asked = Asked::User;
        // Shown in the workspace; without it the window is left to the caller.
        bool activate = true;
        // Restore: the windows earlier records of the same restore took.
        const QList<QPointer<QWidget>>* taken = nullptr;
        // Restore: the window's own state, handed to it before it shows.
        const QVariant* state = nullptr;
    };
    // What an opening creates or finds, and how it is shown.
    struct Target {
        QUuid classGuid;
        IGenericEditorPluginInterface_zel7a* plugIn = nullptr;
        int index = 0;
        quint16 flags = 0;
        QString title;
        QString shared;
        // SetWindowUnit's entry index once it is open; 0 none.
        int unitIndex = 0;
        // Placed in the workspace without being activated.
        bool quiet = false;
        // The frame shows title whatever the window's caption.
        bool frameTitled = false;
    };
    struct HostOffer {
        QUuid classGuid;
        int index = 0;
        QString title;
        quint16 flags = 0;
    };
    // The target of the request; false (with *code, and a message where the
    // user should know) when nothing is to be opened.
    bool resolve(const Request& request, Target* target, long* code);
    // The window of the record asked anew (tagged entries, flagged indices); the user is told
    // why nothing opens only with tell.
    bool delegate(LoadedAddOn* addOn, int index, Target* target, long* code, bool tell);
    // A restored window that a tagged entry of another add-on hands out now takes that entry's
    // target: re-targeted to the entry, as the user had opened it.
    void servedThroughEntry(Target* target);
    // Hands an open window its saved state (SetPrivateData), when there is one.
    void handState(QWidget* window, const QVariant* state);
    // The one road every opening takes; *dialog whether the window is a
    // modal dialog, which is not kept (the caller runs it).
    QWidget* open(const Request& request, long* code, IEditorExtensions_zel7a** extensionsOut = nullptr,
                  bool* dialog = nullptr);
    // Opens (or takes) the window of every record and gives it the record's
    // state; answers the windows taken.
    QList<QPointer<QWidget>> openRecords(const QList<WindowRecord>& records);
    // The record of an open window, looked up anew after every call into an add-on.
    OpenWindow* recordOf(const QWidget* window);
    QWidget* create(IGenericEditorPluginInterface_zel7a* plugIn, int index,
                    IEditorExtensions_zel7a** extensions, long* code);
    // Moves (and where it must, shrinks) a frame into the workspace's visible area.
    void fitInWorkspace(QMdiSubWindow* holder);
    void fitUnfitted();
    // A window that changed its own size (a strip window's layers ticked or unticked, its scroll
    // bar gone) takes its frame with it, fitted to the workspace again.
    void followWindow(QMdiSubWindow* holder);
    // Marks the place of a frame about to show for repainting whole, in one piece.
    void markForRepaint(const QMdiSubWindow* frame);
    const HostOffer* offerOf(const QUuid& classGuid, int index) const;
    // Shows an open window asked for again: activates its place in the workspace, places one
    // opened without activation, or brings forward the window an add-on embedded it in.
    void bringForward(QWidget* window, const QString& title, bool quiet);
    // An open window that target reuses, or null.
    QWidget* findOpen(const Target& target, const Request& request);
    // Drops the records of windows that are gone.
    void prune();
    // The open windows in the order they are asked and closed in.
    QList<QPointer<QWidget>> closingOrder();
    bool askAll(const QList<QPointer<QWidget>>& windows);
    // Whether the open window is shown: not closed and waiting for deletion.
    static bool isLive(const OpenWindow& w);

    QMdiArea* m_workspace;
    CAddOnLoader* m_loader;
    IMemAPI* m_memAPI = nullptr;
    QList<OpenWindow> m_open;
    QList<HostOffer> m_offers;
    QList<WindowRecord> m_held;
    // Frames placed while the workspace was hidden, to be fitted when it shows.
    QList<QPointer<QMdiSubWindow>> m_unfitted;
    // Set while the host gives a frame the place a saved workspace records: its window's size
    // then follows the frame, not the frame the window's.
    bool m_placingFrame = false;
    // A hidden widget of the workspace that stands where a frame is about to show (markForRepaint).
    QPointer<QWidget> m_standIn;
};

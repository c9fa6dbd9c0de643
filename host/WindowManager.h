// Opens add-on windows the way the add-ons expect (CreateWindow,
// GetEditorExtensions, SetMemAPI once, then SetPrivateData when a state is
// restored), keeps the open ones in the MDI workspace, closes them after
// asking "X_READY_FOR_CLOSE", and saves and restores their state.
//
// Flag bits of a window's descriptor that the host reads: 0x8 the window is
// a modal dialog, run through RunModal and never kept; 0x1 one window of the
// entry at a time (opening it again brings the open one forward).
//
// A window that declares the Qt property "X_READY_FOR_CLOSE" is asked before
// it closes: the host writes true to it and closes the window only when the
// write succeeds and the property then reads true.
#pragma once

#include "host/WorkspaceState.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>

class CAddOnLoader;
class IEditorExtensions_zel7a;
class IGenericEditorPluginInterface_zel7a;
class IMemAPI;
class QMdiArea;
class QMdiSubWindow;
class QWidget;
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

    // Closes an open window (given as itself or its workspace frame); false
    // when it refused or is not an open window.
    bool closeWindow(QWidget* window);
    // Closes every window; false as soon as one refuses.
    bool closeAll();
    // Deletes every window at once, unasked, also those closed and not yet
    // deleted: before their add-ons go.
    void deleteAll();

    QList<WindowRecord> captureState() const;
    void restoreState(const QList<WindowRecord>& windows);

    // The workspace frame of the active window, or null.
    QWidget* activeHolder() const;
    QList<OpenWindow> openWindows() const;

signals:
    void message(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* open(const QUuid& classGuid, IGenericEditorPluginInterface_zel7a* plugIn, int index,
                  quint16 flags, const QString& title, bool activate, long* code,
                  IEditorExtensions_zel7a** extensionsOut = nullptr);
    QWidget* create(IGenericEditorPluginInterface_zel7a* plugIn, int index,
                    IEditorExtensions_zel7a** extensions, long* code);
    QMdiSubWindow* place(QWidget* window, const QString& title);
    // Shows an open window asked for again: activates its place in the workspace, places one
    // opened without activation, or brings forward the window an add-on embedded it in.
    void bringForward(OpenWindow& open, const QString& title);
    OpenWindow* findOpen(const QUuid& classGuid, int index);
    void prune();

    QMdiArea* m_workspace;
    CAddOnLoader* m_loader;
    IMemAPI* m_memAPI = nullptr;
    QList<OpenWindow> m_open;
};

// The host's services for the memory API and the add-ons (IClientServices).
#pragma once

#include "memapi/host/IClientServices.h"

#include <QPointer>

class CAddOnLoader;
class CHostMenus;
class CProgressContext;
class CWindowManager;
class QMainWindow;
class QMdiArea;

class CClientServices : public IClientServices {
public:
    CClientServices(QMainWindow* mainWindow, QMdiArea* workspace, CAddOnLoader* loader,
                    CWindowManager* windows, CHostMenus* menus);
    virtual ~CClientServices();

    // The workspace: its parent widget is the main window, the parent of
    // the File and Help dialogs.
    long GetMainWindow(QObject** out) override;
    long GetPlugIn(const QUuid& classGuid, IGenericEditorPluginInterface_zel7a** out) override;
    long EmbedEditor(QWidget* editor, QWidget* container, const QPoint& position, bool show) override;
    long OpenEditor(const CFUUIDBytes* classGuid, int windowIndex, QWidget** out, int reserved,
                    int activate) override;
    long CloseEditorWindow(QWidget* window) override;
    long MemoryRebuilt(QWidget* unused) override;
    long FindMenu(const QString& title, QMenu** out) override;
    long GetActiveEditorWindow(QWidget** out) override;
    // The workspace's windows (WorkspaceState) as a length and a block.
    long SaveState(QDataStream* stream) override;
    // Checks the whole block first; the windows open once the caller's work
    // is done (the memory API reads it while it loads a file).
    long LoadState(QDataStream* stream) override;
    long CheckState(QDataStream* stream) override;
    IUnknown* ProgressContext() override;
    IHostCodec* GetCodec(const CFUUIDBytes* classID) override;

private:
    QPointer<QMainWindow> m_mainWindow;
    QPointer<QMdiArea> m_workspace;
    CAddOnLoader* m_loader;
    CWindowManager* m_windows;
    CHostMenus* m_menus;
    CProgressContext* m_progressContext;
};

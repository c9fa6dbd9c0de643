// The File menu's document entries: New, Open..., Open Recent, Save and
// Save As..., over the editor document the memory API's companion object is
// (IMemAPI::MAPI_qself). It keeps the main window's title on the document's
// name with a modified mark, and asks the document's discard question
// before New, Open, a recent file or Quit would lose changes.
//
// Open offers both kinds of file, Save As either kind: the kind is the
// file's extension (an editor file when it has none). The recent files are
// kept in the settings, newest first; one that has gone is dropped with a
// message when chosen.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class CHostMainWindow;
class CHostMenus;
class IMemAPI;
class QAction;
class QMenu;
class QSettings;
class QTimer;

namespace NS_Utilities {
class TDocuSaveLoad_zel7a;
}

class CDocumentMenu : public QObject {
    Q_OBJECT

public:
    // chosen: the number of recent files.
    static constexpr int kRecentFiles = 8;
    static constexpr const char* kRecentKey = "document/recentFiles";

    // Adds the entries (before the menus are built). pollMs: how often the
    // title follows the document's state.
    CDocumentMenu(CHostMenus* menus, CHostMainWindow* window, QSettings* settings, IMemAPI* api, int pollMs,
                  QObject* parent = nullptr);
    ~CDocumentMenu() override;

    // The operations behind the entries; each answers whether it was done.
    bool newDocument();
    bool open();
    bool openRecent(const QString& path);
    bool save();
    bool saveAs();
    // Before the window closes: true when nothing is lost or the user let it
    // go (saved or discarded).
    bool closeQuery();
    // Before the session ends: what the document keeps beside itself (the
    // library files), asked as before a new or opened document; true when
    // nothing is lost or the user let it go.
    bool sessionCloseQuery();

    QStringList recentFiles() const;
    QMenu* recentMenu() const { return m_recentMenu; }
    // Sets the title from the document's present state.
    void refreshTitle();

protected:
    // The main window's mark is the document's: the workspace's frames set their main window's
    // as they are maximized, restored and closed, and the document's is put back at once.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    NS_Utilities::TDocuSaveLoad_zel7a* document() const;
    // The unsaved-changes question; discarded tells whether the answer let the changes go.
    bool discardQuery(bool* discarded = nullptr);
    // An open's end: a document whose open did not happen keeps the mark a Discard let go.
    bool opened(bool done, bool discarded);
    bool openPath(const QString& path);
    // Save and Save As..., answering the document's result (DSL_cancelled when
    // the file dialog was cancelled); also the Save answer of the document's
    // question before changes are lost.
    long saveDocument();
    long saveDocumentAs();
    // After an operation on path: when it was done, the file is remembered
    // and the status bar says so with done (a text with %1 for the file's
    // name); the title is brought up to date. Answers result.
    long finish(long result, const QString& path, const QString& done);
    void remember(const QString& path);
    void forget(const QString& path);
    void rebuildRecentMenu();

    CHostMainWindow* m_window;
    QSettings* m_settings;
    IMemAPI* m_api;
    QMenu* m_recentMenu;
    QTimer* m_titleTimer;
    QString m_shownName;
    bool m_shownModified = false;
};

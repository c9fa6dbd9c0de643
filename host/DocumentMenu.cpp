/*
 * Puts the document commands in the File menu and runs them on the document object behind the
 * memory API. Each command looks the document up with document(), asks about unsaved changes where
 * they could be lost, and calls the document. Loads and saves end in finish(), which records the
 * recent file and refreshes the title; a timer also refreshes it, to catch changes made elsewhere.
 * The document's own unsaved-changes question calls back into saveDocument(), so the constructor
 * sets that callback and the destructor clears it.
 */
#include "host/DocumentMenu.h"

#include "host/HostMainWindow.h"
#include "host/HostMenus.h"
#include "memapi/IMemAPI.h"
#include "platform/utilities/TDocuSaveLoad_zel7a.h"
#include "platform/utilities/UserPrompts.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>
#include <QTimer>

using NS_Utilities::TDocuSaveLoad_zel7a;
using NS_Utilities::userPrompts;

namespace {

// The document entries open the File menu, in their own group.
constexpr qint16 kDocumentGroup = -100;
enum : qint16 { kNewEntry = 1, kOpenEntry, kRecentEntry, kSaveEntry, kSaveAsEntry };
// The kind used when a path's extension tells none, which DSL_kindOfPath reports as a negative
// number.
constexpr int kEditorFile = 0;

} // namespace

// The menus and the window must exist, but settings and api may be null: without settings no
// recent list is kept, and without a document the entries stay disabled.
CDocumentMenu::CDocumentMenu(CHostMenus* menus, CHostMainWindow* window, QSettings* settings, IMemAPI* api,
                             int pollMs, QObject* parent)
    : QObject(parent), m_window(window), m_settings(settings), m_api(api),
      m_recentMenu(new QMenu(tr("Open &Recent"))), m_titleTimer(new QTimer(this)) {
    m_recentMenu->setObjectName(QStringLiteral("recentFiles"));
    const struct {
        const char* path;
        qint16 id;
        QKeySequence shortcut;
        // Null marks the entry that carries the recent files submenu instead of running a command.
        bool (CDocumentMenu::*run)();
    } entries[] = {
        {"&File[/]&New", kNewEntry, QKeySequence::New, &CDocumentMenu::newDocument},
        {"&File[/]&Open...", kOpenEntry, QKeySequence::Open, &CDocumentMenu::open},
        {"&File[/]Open &Recent", kRecentEntry, QKeySequence(), nullptr},
        {"&File[/]&Save", kSaveEntry, QKeySequence::Save, &CDocumentMenu::save},
        {"&File[/]Save &As...", kSaveAsEntry, QKeySequence::SaveAs, &CDocumentMenu::saveAs},
    };
    for (const auto& e : entries) {
        QAction* action = menus->addEntry(QString::fromLatin1(e.path), kDocumentGroup, e.id, e.shortcut);
        if (!action)
            continue;
        action->setEnabled(document() != nullptr);
        if (e.run) {
            // Copied for the lambda, which is still called after the local table is gone.
            const auto run = e.run;
            connect(action, &QAction::triggered, this, [this, run] { (this->*run)(); });
        } else {
            action->setMenu(m_recentMenu);
        }
    }
    rebuildRecentMenu();
    // The question before changes are lost saves as File > Save does: the same file dialog and
    // suggestion for an untitled show, and the saved file remembered among the recent ones.
    if (TDocuSaveLoad_zel7a* doc = document())
        doc->DSL_setSaveAnswer([this](QWidget*) { return saveDocument(); });
    m_window->installEventFilter(this);
    connect(m_titleTimer, &QTimer::timeout, this, &CDocumentMenu::refreshTitle);
    m_titleTimer->start(pollMs);
    refreshTitle();
}

CDocumentMenu::~CDocumentMenu() {
    // The callback holds this object's pointer, so it must not stay with a document that lives
    // longer. The lookup goes through m_api, so this object has to be destroyed before the memory
    // API is released.
    if (TDocuSaveLoad_zel7a* doc = document())
        doc->DSL_setSaveAnswer({});
    // The menu was made without a parent, and QAction::setMenu does not take ownership.
    delete m_recentMenu;
}

TDocuSaveLoad_zel7a* CDocumentMenu::document() const {
    // Null when there is no memory API or when its companion object is not a document.
    return m_api ? dynamic_cast<TDocuSaveLoad_zel7a*>(m_api->MAPI_qself()) : nullptr;
}

void CDocumentMenu::refreshTitle() {
    TDocuSaveLoad_zel7a* doc = document();
    const QString name = doc && doc->DSL_documentNamed() ? doc->DSL_documentName() : tr("Untitled");
    const bool modified = doc && doc->DSL_documentDirty();
    // The timer calls this at every poll, so the window is touched only on a change or while its
    // title is still empty.
    if (name == m_shownName && modified == m_shownModified && !m_window->windowTitle().isEmpty())
        return;
    m_shownName = name;
    // Stored before setWindowModified() below, which sends ModifiedChange at once: eventFilter()
    // compares against this member and would put the old mark back if it were set afterwards.
    m_shownModified = modified;
    // Qt shows the [*] placeholder as an asterisk while the window is modified: a document named
    // Show reads "Show* - ZEL7A Editor", and without the asterisk once saved.
    m_window->setWindowTitle(tr("%1[*] - ZEL7A Editor").arg(name));
    m_window->setWindowModified(modified);
}

bool CDocumentMenu::eventFilter(QObject* watched, QEvent* event) {
    // Setting the mark sends the event again, now with the mark as shown: that ends here.
    if (watched == m_window && event->type() == QEvent::ModifiedChange &&
        m_window->isWindowModified() != m_shownModified)
        m_window->setWindowModified(m_shownModified);
    return QObject::eventFilter(watched, event);
}

bool CDocumentMenu::discardQuery(bool* discarded) {
    TDocuSaveLoad_zel7a* doc = document();
    bool letGo = false;
    const bool goOn =
        doc && !TDocuSaveLoad_zel7a::DSL_failed(doc->DSL_askToDiscard(m_window, kEditorFile, &letGo));
    if (discarded)
        *discarded = letGo;
    return goOn;
}

// For example, the user answers the question with Discard and then cancels the file dialog: done
// is false and discarded is true, so the document is marked dirty again.
bool CDocumentMenu::opened(bool done, bool discarded) {
    // Changes let go for an open that did not happen are still the document's.
    if (!done && discarded)
        if (TDocuSaveLoad_zel7a* doc = document())
            doc->DSL_setDocumentDirty(true);
    refreshTitle();
    return done;
}

bool CDocumentMenu::closeQuery() {
    TDocuSaveLoad_zel7a* doc = document();
    // A missing or unchanged document lets the window close without a question.
    return !doc || !doc->DSL_documentDirty() || discardQuery();
}

bool CDocumentMenu::sessionCloseQuery() {
    TDocuSaveLoad_zel7a* doc = document();
    return !doc || doc->DSL_sessionCloseQuery(m_window);
}

bool CDocumentMenu::newDocument() {
    TDocuSaveLoad_zel7a* doc = document();
    if (!doc)
        return false;
    // The document's close asks the discard question and gives the initial memory.
    const bool done = !TDocuSaveLoad_zel7a::DSL_failed(doc->DSL_closeDocument());
    refreshTitle();
    return done;
}

bool CDocumentMenu::open() {
    TDocuSaveLoad_zel7a* doc = document();
    bool discarded = false;
    if (!doc || !discardQuery(&discarded))
        return false;
    const QString path = userPrompts().openFileName(m_window, tr("Open"), doc->DSL_getWorkingDirectry(),
                                                    doc->DSL_fileFilter(-1));
    // An empty path means the dialog was cancelled. That still goes through opened(), so that a
    // discarded mark comes back.
    return opened(!path.isEmpty() && openPath(path), discarded);
}

bool CDocumentMenu::openRecent(const QString& path) {
    TDocuSaveLoad_zel7a* doc = document();
    if (!doc)
        return false;
    // Checked before the discard question, so that nobody is asked to give up changes for a file
    // that is gone.
    if (!QFileInfo(path).isFile()) {
        forget(path);
        userPrompts().message(QMessageBox::Warning, m_window, tr("Open Recent"),
                              tr("\"%1\" is no longer there; it has been taken off the list of recent files.")
                                  .arg(QDir::toNativeSeparators(path)),
                              QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    bool discarded = false;
    // When the user refuses the question, neither openPath() nor opened() runs, and the document
    // stays as it was.
    return discardQuery(&discarded) && opened(openPath(path), discarded);
}

// Needs a document; open() and openRecent() have both checked for one.
bool CDocumentMenu::openPath(const QString& path) {
    TDocuSaveLoad_zel7a* doc = document();
    // A negative kind becomes 0, the editor file: qMax(-1, 0) is 0, while a kind of 1 stays 1.
    const int kind = qMax(doc->DSL_kindOfPath(path), kEditorFile);
    const long result = finish(doc->DSL_loadFile(m_window, path, kind), path, tr("Opened %1."));
    return !TDocuSaveLoad_zel7a::DSL_failed(result);
}

// Takes the result of a load or save already made and hands it back unchanged, so that callers can
// return it directly. A failed result leaves the recent list and the status bar alone, but the
// title is refreshed either way.
long CDocumentMenu::finish(long result, const QString& path, const QString& doneText) {
    if (!TDocuSaveLoad_zel7a::DSL_failed(result)) {
        remember(path);
        m_window->showMessage(doneText.arg(QFileInfo(path).fileName()));
    }
    refreshTitle();
    return result;
}

bool CDocumentMenu::save() {
    return !TDocuSaveLoad_zel7a::DSL_failed(saveDocument());
}

bool CDocumentMenu::saveAs() {
    return !TDocuSaveLoad_zel7a::DSL_failed(saveDocumentAs());
}

long CDocumentMenu::saveDocument() {
    TDocuSaveLoad_zel7a* doc = document();
    if (!doc)
        return TDocuSaveLoad_zel7a::DSL_failedCode;
    // An unnamed document has no path to write to, so Save becomes Save As.
    if (!doc->DSL_documentNamed())
        return saveDocumentAs();
    const QString path = doc->DSL_documentPath();
    return finish(doc->DSL_save(m_window, qMax(doc->DSL_kindOfPath(path), kEditorFile)), path,
                  tr("Saved %1."));
}

long CDocumentMenu::saveDocumentAs() {
    TDocuSaveLoad_zel7a* doc = document();
    if (!doc)
        return TDocuSaveLoad_zel7a::DSL_failedCode;
    const QString suggested =
        doc->DSL_documentNamed()
            ? doc->DSL_documentPath()
            : QDir(doc->DSL_getWorkingDirectry()).filePath(tr("Untitled") + doc->DSL_extension(0));
    QString path = userPrompts().saveFileName(m_window, tr("Save As"), suggested, doc->DSL_fileFilter(-1));
    // Returned as a code of its own, because the document's question receives this result through
    // the save callback.
    if (path.isEmpty())
        return TDocuSaveLoad_zel7a::DSL_cancelled;
    int kind = doc->DSL_kindOfPath(path);
    if (kind < 0) {
        kind = kEditorFile;
        path += doc->DSL_extension(kind);
    }
    return finish(doc->DSL_saveFile(m_window, path, kind), path, tr("Saved %1."));
}

QStringList CDocumentMenu::recentFiles() const {
    return m_settings ? m_settings->value(QLatin1String(kRecentKey)).toStringList() : QStringList();
}

void CDocumentMenu::remember(const QString& path) {
    if (!m_settings)
        return;
    const QString full = QFileInfo(path).absoluteFilePath();
    QStringList files = recentFiles();
    // Removing before prepending moves a known file to the front without a duplicate. With eight
    // files listed, a new one makes nine and the oldest is dropped; one already listed leaves
    // eight.
    files.removeAll(full);
    files.prepend(full);
    while (files.size() > kRecentFiles)
        files.removeLast();
    m_settings->setValue(QLatin1String(kRecentKey), files);
    rebuildRecentMenu();
}

void CDocumentMenu::forget(const QString& path) {
    if (!m_settings)
        return;
    QStringList files = recentFiles();
    // The text has to match the stored entry exactly, as it does for a path that comes from the
    // submenu.
    files.removeAll(path);
    m_settings->setValue(QLatin1String(kRecentKey), files);
    rebuildRecentMenu();
}

void CDocumentMenu::rebuildRecentMenu() {
    // This deletes the old actions the menu owns, and their connections with them.
    m_recentMenu->clear();
    const QStringList files = recentFiles();
    int number = 1;
    for (const QString& path : files) {
        // The number doubles as the mnemonic: the first file reads "&1 name" and answers to the
        // key 1. With kRecentFiles at 8 the numbers remember() allows stay single digits.
        QAction* action =
            m_recentMenu->addAction(QStringLiteral("&%1 %2").arg(number++).arg(QFileInfo(path).fileName()));
        action->setToolTip(QDir::toNativeSeparators(path));
        action->setData(path);
        connect(action, &QAction::triggered, this, [this, path] { openRecent(path); });
    }
    m_recentMenu->setEnabled(!files.isEmpty());
    if (files.isEmpty())
        m_recentMenu->addAction(tr("No Recent Files"))->setEnabled(false);
}

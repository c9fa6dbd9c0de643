/*
 * Takes a document through open, save, save-as and the unsaved-changes question, leaving its
 * contents to DSL_readDocument and DSL_writeDocument. A kind is an index into the two lists
 * DSL_registerExtension fills; it decides the extension, the dialog's filter and whether the
 * current path can be saved to again. Saving ends in writeTo and opening in readFrom, and when
 * either succeeds DSL_setDocumentPath names the document and clears its modified mark. Opening
 * asks about unsaved changes first, then tests and trial-reads the file before the open document
 * is cleared. Results travel as long codes that DSL_failed sorts into failure and success.
 */
#include "platform/utilities/TDocuSaveLoad_zel7a.h"

#include "platform/utilities/NS_Utilities.h"
#include "platform/utilities/UserPrompts.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace NS_Utilities {

namespace {

// chosen: the title of a document that names none.
constexpr char kUntitled[] = "Untitled";

// The leading dot is dropped first. ".Abc" gives "*.Abc *.abc", while ".abc" gives "*.abc" alone.
QString suffixPattern(const QString& extension) {
    const QString bare = extension.mid(1);
    // Files named on other systems keep the extension's case; names typed
    // here may not.
    if (bare.toLower() == bare)
        return QStringLiteral("*.") + bare;
    return QStringLiteral("*.%1 *.%2").arg(bare, bare.toLower());
}

} // namespace

// A 32-bit failure code may come sign-extended, and so negative, or zero-extended into a wider
// long, and so positive; both count as failures. 0x80000007 held as 2147483655 fails just as
// -2147483641 does.
bool TDocuSaveLoad_zel7a::DSL_failed(long result) {
    return result < 0 || (result >= 0x80000000L && result <= 0xFFFFFFFFL);
}

// Folds the two forms of a failure code into the negative one, 2147483655 becoming -2147483641, so
// that callers can compare codes directly. Other values pass unchanged.
long TDocuSaveLoad_zel7a::DSL_normalised(long result) {
    if (result >= 0x80000000L && result <= 0xFFFFFFFFL)
        return static_cast<qint32>(static_cast<quint32>(result));
    return result;
}

TDocuSaveLoad_zel7a::TDocuSaveLoad_zel7a() = default;
TDocuSaveLoad_zel7a::~TDocuSaveLoad_zel7a() = default;

QString TDocuSaveLoad_zel7a::DSL_documentTitle() {
    return QString::fromLatin1(kUntitled);
}

long TDocuSaveLoad_zel7a::DSL_closeDocument() {
    return 0;
}

// Writes to the current path only when the document is named and that path carries the kind's
// extension. A document opened as one kind and saved as another therefore goes through the save
// dialog instead of overwriting its file with other contents.
long TDocuSaveLoad_zel7a::DSL_save(QWidget* parent, int kind) {
    if (!DSL_documentNamed() || m_documentPath.isEmpty() || !pathFitsKind(m_documentPath, kind))
        return DSL_saveAs(parent, kind);
    return writeTo(parent, m_documentPath, kind);
}

long TDocuSaveLoad_zel7a::DSL_okToLoad(QWidget*, int, QFile& file) {
    return file.isOpen() && file.isReadable() ? 0 : DSL_failedCode;
}

long TDocuSaveLoad_zel7a::DSL_load(QWidget* parent, int kind) {
    // Changes let go at the question are let go for this open alone.
    bool discarded = false;
    // Asked before the file dialog, so a refusal here ends the open with nothing chosen and
    // nothing read.
    const long asked = DSL_askToDiscard(parent, kind, &discarded);
    if (DSL_failed(asked))
        return DSL_normalised(asked);
    const QString path = userPrompts().openFileName(parent, QStringLiteral("Open %1").arg(DSL_documentKind()),
                                                    DSL_getWorkingDirectry(), fileFilter(kind));
    // Leaving the dialog without a file also goes through loaded, since a Discard may already have
    // cleared the modified mark.
    if (path.isEmpty())
        return loaded(DSL_cancelled, discarded);
    DSL_setWorkingDirectry(QFileInfo(path).absolutePath());
    return loaded(readFrom(parent, path, kind), discarded);
}

// DSL_askToDiscard clears the modified mark on Discard, before it is known whether the open will
// succeed. When it then fails or is cancelled, the mark is set again, so that the next question
// about unsaved changes is still asked.
long TDocuSaveLoad_zel7a::loaded(long result, bool discarded) {
    if (DSL_failed(result) && discarded && !DSL_documentDirty())
        DSL_setDocumentDirty(true);
    return result;
}

long TDocuSaveLoad_zel7a::DSL_saveAs(QWidget* parent, int kind) {
    const QString extension = DSL_extension(kind);
    QString suggested;
    if (!m_documentPath.isEmpty() && pathFitsKind(m_documentPath, kind)) {
        suggested = m_documentPath;
    } else {
        // completeBaseName drops the last extension only: "song.v2.abc" saved as a kind with
        // ".xyz" is suggested as "song.v2.xyz" in the working folder. A document without a path
        // offers its title.
        const QString base =
            m_documentPath.isEmpty() ? DSL_documentTitle() : QFileInfo(m_documentPath).completeBaseName();
        suggested = QDir(DSL_getWorkingDirectry()).filePath(base + extension);
    }
    QString path = userPrompts().saveFileName(parent, QStringLiteral("Save %1").arg(DSL_documentKind()),
                                              suggested, fileFilter(kind));
    if (path.isEmpty())
        return DSL_cancelled;
    // A typed "tune" becomes "tune.abc" and "tune.txt" becomes "tune.txt.abc", while "TUNE.ABC"
    // stays, as case is ignored. With no extension for the kind nothing is added.
    if (!pathFitsKind(path, kind))
        path += extension;
    DSL_setWorkingDirectry(QFileInfo(path).absolutePath());
    return writeTo(parent, path, kind);
}

long TDocuSaveLoad_zel7a::DSL_loadFile(QWidget* parent, const QString& path, int kind) {
    DSL_setWorkingDirectry(QFileInfo(path).absolutePath());
    return readFrom(parent, path, kind);
}

long TDocuSaveLoad_zel7a::DSL_saveFile(QWidget* parent, const QString& path, int kind) {
    DSL_setWorkingDirectry(QFileInfo(path).absolutePath());
    return writeTo(parent, path, kind);
}

// The kind registered first wins when several extensions end the path, as ".b" and ".a.b" both do
// for "x.a.b"; -1 when none does.
int TDocuSaveLoad_zel7a::DSL_kindOfPath(const QString& path) const {
    for (int kind = 0; kind < m_extensions.size(); ++kind) {
        if (pathFitsKind(path, kind))
            return kind;
    }
    return -1;
}

bool TDocuSaveLoad_zel7a::DSL_documentDirty() {
    return m_documentModified.load();
}

bool TDocuSaveLoad_zel7a::DSL_documentNamed() {
    return m_documentNamed;
}

long TDocuSaveLoad_zel7a::DSL_loadTest(QDataStream&, int) {
    return 0;
}

void TDocuSaveLoad_zel7a::DSL_clearDocument(int) {
    m_documentModified.store(false);
    m_documentNamed = false;
    m_documentPath = QString();
    m_documentName = QString();
}

// Called once a write was committed or a read succeeded, as it declares that the document and the
// file at path agree.
void TDocuSaveLoad_zel7a::DSL_setDocumentPath(const QString& path) {
    DSL_setDocumentPathAndName(path, QFileInfo(path).fileName());
    m_documentNamed = true;
    m_documentModified.store(false);
}

QString TDocuSaveLoad_zel7a::DSL_applicationName() {
    return QCoreApplication::applicationName();
}

QString TDocuSaveLoad_zel7a::DSL_documentKind() {
    // chosen: a document of one kind is called by its first kind's description.
    return m_descriptions.isEmpty() ? QStringLiteral("Document") : m_descriptions.first();
}

QString TDocuSaveLoad_zel7a::DSL_modifiedSubject() {
    // A document without a file is called what the editor's title calls it, whatever title its
    // files carry.
    const QString name = m_documentName.isEmpty() ? QString::fromLatin1(kUntitled) : m_documentName;
    return QStringLiteral("document \"%1\"").arg(name);
}

bool TDocuSaveLoad_zel7a::DSL_sessionCloseQuery(QWidget*) {
    return true;
}

// The two lists grow together, so a kind's number is its place in the order of registration;
// changing that order renumbers the kinds. "abc" and ".abc" are both kept as ".abc", the leading
// dot suffixPattern relies on.
void TDocuSaveLoad_zel7a::DSL_registerExtension(const QString& extension, const QString& description) {
    m_extensions.append(extension.startsWith(QLatin1Char('.')) ? extension : QLatin1Char('.') + extension);
    m_descriptions.append(description);
}

// An unknown kind, such as -1, gives an empty string rather than an error, which pathFitsKind
// takes as fitting every path.
QString TDocuSaveLoad_zel7a::DSL_extension(int kind) const {
    return m_extensions.value(kind);
}

QString TDocuSaveLoad_zel7a::DSL_extensionDescription(int kind) const {
    return m_descriptions.value(kind);
}

long TDocuSaveLoad_zel7a::DSL_discardCurrentDocument(QWidget* parent, int kind) {
    bool discarded = false;
    return DSL_askToDiscard(parent, kind, &discarded);
}

// Answers 0 when the caller may go on and a failure code when it must stop. discarded tells a
// Discard from a Save or an unmodified document, which also answer 0; DSL_load needs the
// difference to put the mark back.
long TDocuSaveLoad_zel7a::DSL_askToDiscard(QWidget* parent, int kind, bool* discarded) {
    *discarded = false;
    if (!DSL_documentDirty())
        return 0;
    // chosen: the wording of the unsaved-changes question.
    const QMessageBox::StandardButton answer = userPrompts().message(
        QMessageBox::Warning, parent, DSL_applicationName(),
        QStringLiteral("The %1 has been modified.\nDo you want to save your changes?")
            .arg(DSL_modifiedSubject()),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    switch (answer) {
    case QMessageBox::Save: {
        // An installed m_saveAnswer replaces DSL_save here. A failed save is passed on, so the
        // caller stops while the changes are still unsaved; other results become 0.
        const long saved = m_saveAnswer ? m_saveAnswer(parent) : DSL_save(parent, kind);
        return DSL_failed(saved) ? DSL_normalised(saved) : 0;
    }
    case QMessageBox::Discard:
        DSL_setDocumentDirty(false);
        *discarded = true;
        return 0;
    default:
        return DSL_cancelled;
    }
}

// The number is the field right after one that is exactly "Version": "Kind;Version; 1.2" yields
// 1.2, blanks around it trimmed. A missing field, text that is no number, zero and negative
// versions are refused. For version 1.2 the tolerance lets 1.2004 through, absorbing float
// rounding, but not 1.201.
bool TDocuSaveLoad_zel7a::DSL_checkFileFormat(float version, const QVariant& format) const {
    const QStringList fields = format.toString().split(QLatin1Char(';'));
    const qsizetype at = fields.indexOf(QStringLiteral("Version"));
    if (at < 0 || at + 1 >= fields.size())
        return false;
    bool ok = false;
    const float fileVersion = fields.at(at + 1).trimmed().toFloat(&ok);
    // chosen: files of this version and older are read; newer ones may hold
    // what this reader would lose.
    constexpr float tolerance = 0.0005f;
    return ok && fileVersion > 0.0f && fileVersion <= version + tolerance;
}

void TDocuSaveLoad_zel7a::DSL_setWorkingDirectry(const QString& folder) {
    m_workingDirectory = folder;
}

// Until a folder is set, the user's documents folder stands in, or the home folder when the
// platform names none.
QString TDocuSaveLoad_zel7a::DSL_getWorkingDirectry() const {
    return m_workingDirectory.isEmpty() ? DSL_defaultWorkingDirectory() : m_workingDirectory;
}

QString TDocuSaveLoad_zel7a::DSL_defaultWorkingDirectory() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

void TDocuSaveLoad_zel7a::DSL_setDocumentPathAndName(const QString& path, const QString& name) {
    m_documentPath = path;
    m_documentName = name;
}

// A registered kind gets its own filter alone; another number gets those of all kinds plus "All
// Files", joined by the ";;" Qt's file dialogs split filters at.
QString TDocuSaveLoad_zel7a::fileFilter(int kind) const {
    if (kind >= 0 && kind < m_extensions.size())
        return QStringLiteral("%1 (%2)").arg(m_descriptions.at(kind), suffixPattern(m_extensions.at(kind)));
    QStringList filters;
    for (qsizetype i = 0; i < m_extensions.size(); ++i)
        filters.append(
            QStringLiteral("%1 (%2)").arg(m_descriptions.at(i), suffixPattern(m_extensions.at(i))));
    filters.append(QStringLiteral("All Files (*)"));
    return filters.join(QStringLiteral(";;"));
}

bool TDocuSaveLoad_zel7a::pathFitsKind(const QString& path, int kind) const {
    const QString extension = DSL_extension(kind);
    return extension.isEmpty() || path.endsWith(extension, Qt::CaseInsensitive);
}

long TDocuSaveLoad_zel7a::writeTo(QWidget* parent, const QString& path, int kind) {
    // QSaveFile collects the bytes in a temporary file and replaces the one at path only in
    // commit(), so leaving earlier keeps the old contents.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        showError(parent, QStringLiteral("Could not save \"%1\":\n%2").arg(path, file.errorString()));
        return DSL_failedCode;
    }
    QDataStream stream(&file);
    const long result = DSL_writeDocument(stream, kind);
    // Every failure but the user's own cancel is reported: the old file stays as it was, and the
    // user must not believe the document saved. The file's error (a full disk, say) is taken
    // before the temporary file is dropped.
    const bool failed = DSL_failed(result);
    // The last buffered bytes are flushed and checked here: commit() would rename a file whose
    // final flush failed (a short document on a full disk) as if it were whole.
    if (failed || stream.status() != QDataStream::Ok || !file.flush() || !file.commit()) {
        const QFileDevice::FileError error = file.error();
        const QString reason = file.errorString();
        file.cancelWriting();
        if (failed && aborted(result))
            return DSL_normalised(result);
        showError(parent, error != QFileDevice::NoError
                              ? QStringLiteral("Could not save \"%1\":\n%2").arg(path, reason)
                              : QStringLiteral("Could not save \"%1\".").arg(path));
        // The writer may report success while the stream, flush or commit failed; its result would
        // then read as a success, so DSL_failedCode is answered instead.
        return failed ? DSL_normalised(result) : DSL_failedCode;
    }
    DSL_setDocumentPath(path);
    return result;
}

// A good file is gone through up to three times: DSL_loadTest, the trial and the real read, with
// the file set back to its start before each. Up to DSL_clearDocument a refusal leaves the open
// document as it was; after it, a failed read leaves the document without path or name.
long TDocuSaveLoad_zel7a::readFrom(QWidget* parent, const QString& path, int kind) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        showError(parent, QStringLiteral("Could not open \"%1\":\n%2").arg(path, file.errorString()));
        return DSL_failedCode;
    }
    long result = DSL_okToLoad(parent, kind, file);
    if (DSL_failed(result))
        return DSL_normalised(result);
    if (!file.seek(0)) {
        showError(parent, QStringLiteral("Could not read \"%1\".").arg(path));
        return DSL_failedCode;
    }
    // Shared by the test and the trial: a cancel stays silent, other failures name the expected
    // kind, as in "is not a Console File, or it is damaged."
    const auto refused = [&](long code) {
        if (!aborted(code))
            showError(parent, QStringLiteral("\"%1\" is not %2, or it is damaged.")
                                  .arg(path, withIndefiniteArticle(DSL_extensionDescription(kind))));
        return DSL_normalised(code);
    };
    {
        QDataStream test(&file);
        result = DSL_loadTest(test, kind);
    }
    if (DSL_failed(result))
        return refused(result);
    // Nothing of the open document goes before the file was read whole once.
    result = trialRead(file, kind);
    if (DSL_failed(result))
        return refused(result);
    if (!file.seek(0)) {
        showError(parent, QStringLiteral("Could not read \"%1\".").arg(path));
        return DSL_failedCode;
    }
    // Must stay after the trial and before the real read, which fills the emptied document.
    DSL_clearDocument(kind);
    QDataStream stream(&file);
    result = DSL_readDocument(stream, kind);
    if (DSL_failed(result)) {
        if (!aborted(result))
            showError(parent, QStringLiteral("Could not read \"%1\".").arg(path));
        return DSL_normalised(result);
    }
    DSL_setDocumentPath(path);
    return result;
}

long TDocuSaveLoad_zel7a::trialRead(QFile& file, int kind) {
    if (!file.seek(0))
        return DSL_failedCode;
    QDataStream trial(&file);
    return DSL_readOnTrial(trial, kind);
}

// Runs the same reader as the real read, with m_readingOnTrial set so that it can tell the two
// apart.
long TDocuSaveLoad_zel7a::DSL_readOnTrial(QDataStream& stream, int kind) {
    // The destructor drops the flag however the read ends, an exception included; left set, it
    // would make the real read look like another trial.
    struct OnTrial {
        explicit OnTrial(bool& flag) : m_flag(flag) { m_flag = true; }
        ~OnTrial() { m_flag = false; }
        OnTrial(const OnTrial&) = delete;
        OnTrial& operator=(const OnTrial&) = delete;
        bool& m_flag;
    } onTrial(m_readingOnTrial);
    return DSL_readDocument(stream, kind);
}

void TDocuSaveLoad_zel7a::showError(QWidget* parent, const QString& text) {
    // chosen: the caption of the base's own error boxes.
    userPrompts().message(QMessageBox::Critical, parent, QStringLiteral("Error"), text, QMessageBox::Ok,
                          QMessageBox::Ok);
}

} // namespace NS_Utilities

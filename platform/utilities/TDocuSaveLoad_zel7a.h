// The document base: keeps a document's file state (modified and named
// flags, path and name, working folder, registered file kinds) and runs the
// open, save and discard flows, calling the document back through its
// virtual operations. Questions and file dialogs go through userPrompts().
//
// Document kinds are the indexes of the registered extensions, in the order
// they were registered. Results of the operations are long: 0 or more means
// done; a failure is its 32-bit code sign-extended (DSL_cancelled,
// DSL_failedCode, or a document's own negative code), so "below 0" means
// failed. DSL_failed also recognises a code given unsigned.
//
// Open (DSL_load): DSL_discardCurrentDocument, the open dialog, then on the
// file DSL_okToLoad, DSL_loadTest, a trial read (DSL_readDocument while
// DSL_readingOnTrial), DSL_clearDocument, DSL_readDocument and
// DSL_setDocumentPath. A file refused by any step before DSL_clearDocument
// leaves the document as it was, its modified mark included (a Discard
// answered for it counts only once the document is replaced). Save (DSL_save,
// DSL_saveAs): DSL_writeDocument into a QSaveFile that is committed only when
// everything was written, then DSL_setDocumentPath; a failed save leaves the
// old file as it was.
// GUI thread only, except the modified flag, which any thread may set.
#pragma once

#include "platform/utilities/utilities_export.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>
#include <atomic>
#include <functional>

class QDataStream;
class QFile;
class QWidget;

namespace NS_Utilities {

class ZEL7A_UTILITIES_EXPORT TDocuSaveLoad_zel7a {
public:
    static constexpr long DSL_cancelled = static_cast<qint32>(0x80000007u);
    static constexpr long DSL_failedCode = static_cast<qint32>(0x80000008u);
    static bool DSL_failed(long result);
    // A failure code given unsigned as its sign-extended form, so that
    // callers testing "below 0" see it; any other result as it is.
    static long DSL_normalised(long result);

    TDocuSaveLoad_zel7a();
    virtual ~TDocuSaveLoad_zel7a();

    // The document's operations, in this order.
    virtual QString DSL_documentTitle();
    // The host closes the document; the base does nothing.
    virtual long DSL_closeDocument();
    // Saves to the document's path (as DSL_saveAs when unnamed, or when the
    // path is not a file of this kind).
    virtual long DSL_save(QWidget* parent, int kind);
    // Asked with the chosen file open for reading; negative refuses it.
    virtual long DSL_okToLoad(QWidget* parent, int kind, QFile& file);
    virtual long DSL_load(QWidget* parent, int kind);
    virtual long DSL_saveAs(QWidget* parent, int kind);
    virtual bool DSL_documentDirty();
    virtual bool DSL_documentNamed();
    virtual long DSL_writeDocument(QDataStream& stream, int kind) = 0;
    // Reads the whole stream. While DSL_readingOnTrial() it applies nothing
    // and only answers whether the real read would take the file whole.
    virtual long DSL_readDocument(QDataStream& stream, int kind) = 0;
    // Asked before a load with a stream at the file's start; negative refuses.
    virtual long DSL_loadTest(QDataStream& stream, int kind);
    // Empties the document: not modified, not named, no path or name.
    virtual void DSL_clearDocument(int kind);
    // Records the document's file: path and name, named, not modified.
    virtual void DSL_setDocumentPath(const QString& path);
    virtual QString DSL_applicationName();
    virtual QString DSL_documentKind();
    // What the unsaved-changes question calls the document: the word
    // "document" with its name (its title while it has none).
    virtual QString DSL_modifiedSubject();
    // Asked as the session ends (the host quits): whether what the document
    // keeps beside itself may go, the user asked when something unsaved
    // would be lost. True here.
    virtual bool DSL_sessionCloseQuery(QWidget* parent);

    // A file kind, e.g. (".QNE", "Editor File"); its kind is its index.
    void DSL_registerExtension(const QString& extension, const QString& description);
    int DSL_extensionCount() const { return int(m_extensions.size()); }
    // Empty for a kind never registered.
    QString DSL_extension(int kind) const;
    QString DSL_extensionDescription(int kind) const;

    // The load and save steps of DSL_load and DSL_saveAs on a file the
    // caller chose (a recent file, a dialog of its own): no question, no
    // dialog.
    virtual long DSL_loadFile(QWidget* parent, const QString& path, int kind);
    long DSL_saveFile(QWidget* parent, const QString& path, int kind);
    // The file dialogs' filter of a kind; of every kind (and all files) for
    // a kind never registered.
    QString DSL_fileFilter(int kind) const { return fileFilter(kind); }
    // The kind whose extension the path ends in (any case), -1 for none.
    int DSL_kindOfPath(const QString& path) const;

    // When the document is modified, asks whether to save it first: Save
    // saves (its failure or cancel is the result), Discard clears the
    // modified flag, Cancel gives DSL_cancelled. 0 when nothing is in the way.
    // Save is DSL_save, or the save answer a host set.
    long DSL_discardCurrentDocument(QWidget* parent, int kind);
    // The same, telling whether the answer let the changes go (Discard). A
    // caller whose open then does not happen gives the mark back: the
    // changes were let go for that open alone.
    long DSL_askToDiscard(QWidget* parent, int kind, bool* discarded);

    // A host that saves the document through its own menu answers the
    // question's Save with that save (its result, DSL_cancelled when its file
    // dialog was cancelled), so that a show saved at the question is saved
    // as the menu saves it. Empty: DSL_save.
    using SaveAnswer = std::function<long(QWidget* parent)>;
    void DSL_setSaveAnswer(SaveAnswer save) { m_saveAnswer = std::move(save); }

    // True when the format text ("Version;3.00;Name;...") names a version
    // this reader understands: no newer than version.
    bool DSL_checkFileFormat(float version, const QVariant& format) const;

    // The folder the file dialogs start in; the default folder until set.
    void DSL_setWorkingDirectry(const QString& folder);
    QString DSL_getWorkingDirectry() const;
    static QString DSL_defaultWorkingDirectory();

    // The modified mark. A document that keeps its mark elsewhere as well
    // overrides both, so that the mark has one owner.
    virtual void DSL_setDocumentDirty(bool modified) { m_documentModified.store(modified); }
    // True while the open's trial read runs DSL_readDocument.
    bool DSL_readingOnTrial() const { return m_readingOnTrial; }
    // DSL_readDocument on trial: the whole stream read as the load reads it,
    // applying nothing. The stream is left where the read ended.
    long DSL_readOnTrial(QDataStream& stream, int kind);
    void DSL_setDocumentNamed(bool named) { m_documentNamed = named; }
    // The full path, and the second path text: the file's name alone.
    QString DSL_documentPath() const { return m_documentPath; }
    QString DSL_documentName() const { return m_documentName; }
    void DSL_setDocumentPathAndName(const QString& path, const QString& name);

private:
    QString fileFilter(int kind) const;
    bool pathFitsKind(const QString& path, int kind) const;
    long writeTo(QWidget* parent, const QString& path, int kind);
    long readFrom(QWidget* parent, const QString& path, int kind);
    // The whole file read as the load reads it, applying nothing.
    long trialRead(QFile& file, int kind);
    // A load step's result; a document whose load did not happen gets back the mark a Discard
    // let go.
    long loaded(long result, bool discarded);
    void showError(QWidget* parent, const QString& text);

    SaveAnswer m_saveAnswer;
    std::atomic<bool> m_documentModified{false};
    bool m_documentNamed = false;
    bool m_readingOnTrial = false;
    QString m_documentPath;
    QString m_documentName;
    QString m_workingDirectory;
    QStringList m_extensions;
    QStringList m_descriptions;
};

} // namespace NS_Utilities

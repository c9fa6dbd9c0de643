/*
 * Drives the save, load and discard steps of a document base class through a small test document
 * and real files in a temporary folder. Scripted prompts answer in place of dialogs, so a test
 * queues paths and button answers first, runs one operation, and then looks at the file, the
 * document's state and the messages shown. The test document logs the hooks the base class calls
 * and lets a test choose what they return. The shared concern is that a failed or cancelled
 * operation leaves the old file and the open document as they were. The last tests cover texts,
 * format versions and registered file kinds.
 */
#include "platform/utilities/NS_Utilities.h"
#include "platform/utilities/TDocuSaveLoad_zel7a.h"
#include "platform/utilities/UserPrompts.h"
#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <deque>

namespace {

using NS_Utilities::TDocuSaveLoad_zel7a;

// Answers every question and dialog from queues and keeps what was shown.
class ScriptedPrompts : public NS_Utilities::IUserPrompts {
public:
    QMessageBox::StandardButton message(QMessageBox::Icon icon, QWidget*, const QString&, const QString& text,
                                        QMessageBox::StandardButtons, QMessageBox::StandardButton) override {
        shown.append(text);
        // Errors are told from questions by the icon alone, while both kinds of text go into
        // shown.
        if (icon == QMessageBox::Critical)
            ++errors;
        // A message nobody scripted is answered with Ok, so tests need to queue answers for
        // questions but not for error boxes.
        if (answers.empty())
            return QMessageBox::Ok;
        const auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    QString openFileName(QWidget*, const QString&, const QString& folder, const QString& filter) override {
        lastFolder = folder;
        lastFilter = filter;
        return next();
    }
    QString saveFileName(QWidget*, const QString&, const QString& suggested, const QString& filter) override {
        lastSuggested = suggested;
        lastFilter = filter;
        return next();
    }
    QString existingDirectory(QWidget*, const QString&, const QString&) override { return next(); }

    // Both queues are used up from the front, and tests assign them anew before an operation,
    // which also drops entries left from the one before.
    std::deque<QMessageBox::StandardButton> answers;
    std::deque<QString> paths;
    QStringList shown;
    int errors = 0;
    QString lastFolder, lastSuggested, lastFilter;

private:
    // An empty path, whether queued or because the queue ran out, stands for a dialog the user
    // cancelled. A dialog the test did not expect therefore cannot pick a file.
    QString next() {
        if (paths.empty())
            return QString();
        QString p = paths.front();
        paths.pop_front();
        return p;
    }
};

// The end of a file the test document reads whole.
constexpr char kWhole[] = "<end>";

// A document whose content is a plain byte array. The result fields make a hook fail on demand,
// and calls records the order in which the hooks ran.
class TestDocument : public TDocuSaveLoad_zel7a {
public:
    TestDocument() {
        // The order of registration gives the kind numbers used throughout: 0 is .QNE and 1 is
        // .ORV.
        DSL_registerExtension(".QNE", "Editor File");
        DSL_registerExtension(".ORV", "Console File");
    }

    long DSL_writeDocument(QDataStream& stream, int kind) override {
        calls << QStringLiteral("write %1").arg(kind);
        // The bytes are written before the result is returned, so a document that gives up has
        // already put data into the stream. Tests of abandoned writes depend on that.
        stream.writeRawData(content.constData(), int(content.size()));
        return writeResult;
    }
    long DSL_readDocument(QDataStream& stream, int kind) override {
        const QByteArray bytes = stream.device()->readAll();
        // The same hook serves the trial and the real read. On trial it judges the file by its end
        // mark and must not touch content, because the open document is still in use.
        if (DSL_readingOnTrial()) {
            calls << QStringLiteral("trial %1").arg(kind);
            return bytes.endsWith(kWhole) ? 0 : DSL_failedCode;
        }
        calls << QStringLiteral("read %1").arg(kind);
        content = bytes;
        return readResult;
    }
    QString DSL_documentTitle() override {
        return title.isEmpty() ? TDocuSaveLoad_zel7a::DSL_documentTitle() : title;
    }
    long DSL_okToLoad(QWidget* parent, int kind, QFile& file) override {
        calls << "okToLoad";
        // The base class check runs first and its failure takes precedence; the result chosen by
        // the test counts only when the base agrees.
        const long base = TDocuSaveLoad_zel7a::DSL_okToLoad(parent, kind, file);
        return DSL_failed(base) ? base : okToLoadResult;
    }
    long DSL_loadTest(QDataStream&, int) override {
        calls << "loadTest";
        return loadTestResult;
    }
    void DSL_clearDocument(int kind) override {
        calls << "clear";
        content.clear();
        TDocuSaveLoad_zel7a::DSL_clearDocument(kind);
    }
    // namedAndModified() comes through here as well, so a test that examines calls after using it
    // has to clear the list first.
    void DSL_setDocumentPath(const QString& path) override {
        calls << "setPath";
        TDocuSaveLoad_zel7a::DSL_setDocumentPath(path);
    }

    QByteArray content;
    QString title;
    long writeResult = 0;
    long okToLoadResult = 0;
    long loadTestResult = 0;
    long readResult = 0;
    QStringList calls;
};

// Gives a marker for a file that cannot be opened, so a missing file is not mistaken for an empty
// one.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // A failure here leaves this helper only; the test that called it goes on and is marked as
    // failed.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class Document : public ::testing::Test {
protected:
    QString at(const QString& name) const { return dir.filePath(name); }

    // A named, saved document whose content then changes.
    void namedAndModified(const QString& path) {
        writeFile(path, "old contents");
        doc.DSL_setDocumentPath(path);
        doc.content = "new contents";
        doc.DSL_setDocumentDirty(true);
    }

    QTemporaryDir dir;
    ScriptedPrompts prompts;
    // Declared after prompts, which it points to, and before doc. Members are destroyed in reverse
    // order, so the scripted prompts outlast both.
    NS_Utilities::ScopedUserPrompts scoped{&prompts};
    TestDocument doc;
};

TEST_F(Document, SaveAsWritesTheFileAndNamesTheDocument) {
    doc.content = "payload";
    doc.DSL_setDocumentDirty(true);
    // The name has no extension; saving as kind 0 adds .QNE to it.
    prompts.paths = {at("show")};

    EXPECT_EQ(doc.DSL_saveAs(nullptr, 0), 0);
    EXPECT_EQ(contents(at("show.QNE")), "payload");
    EXPECT_TRUE(doc.DSL_documentNamed());
    EXPECT_FALSE(doc.DSL_documentDirty());
    EXPECT_EQ(doc.DSL_documentPath(), at("show.QNE"));
    EXPECT_EQ(doc.DSL_documentName(), "show.QNE");
    EXPECT_EQ(doc.DSL_getWorkingDirectry(), dir.path());
    EXPECT_TRUE(prompts.lastFilter.contains("*.QNE")) << prompts.lastFilter.toStdString();

    // A later save goes to the same file without a dialog.
    doc.content = "second";
    // The queue of paths is empty by now, so a dialog would count as cancelled. A result of 0
    // shows that none was needed.
    EXPECT_EQ(doc.DSL_save(nullptr, 0), 0);
    EXPECT_EQ(contents(at("show.QNE")), "second");
    // Saving as the other kind does not write it into the editor file.
    prompts.paths = {at("console.ORV")};
    // The document's own path belongs to kind 0, so saving as kind 1 has to ask for a path even
    // though the document is named.
    EXPECT_EQ(doc.DSL_save(nullptr, 1), 0);
    EXPECT_EQ(contents(at("console.ORV")), "second");
}

TEST_F(Document, SaveToAnUnwritablePlaceFailsAndKeepsTheDocumentUnsaved) {
    writeFile(at("plain-file"), "x");
    doc.DSL_setDocumentDirty(true);
    prompts.paths = {at("plain-file/show.QNE")}; // a parent that is a file: not even root can write there

    const long result = doc.DSL_saveAs(nullptr, 0);
    EXPECT_TRUE(TDocuSaveLoad_zel7a::DSL_failed(result));
    EXPECT_LT(result, 0);
    EXPECT_EQ(prompts.errors, 1);
    EXPECT_TRUE(doc.DSL_documentDirty());
    EXPECT_FALSE(doc.DSL_documentNamed());
    EXPECT_EQ(contents(at("plain-file")), "x");
}

// A write the document gives up is reported, unless the user cancelled it; the old file stays.
TEST_F(Document, AWriteTheDocumentAbandonsIsReportedAndLeavesTheOldFileWhole) {
    // All three results come back from DSL_save unchanged. They differ in the message: a cancelled
    // write shows none, because the user already knows.
    const struct {
        const char* what;
        long result;
        int errors;
    } cases[] = {
        {"failed", TDocuSaveLoad_zel7a::DSL_failedCode, 1},
        {"the document's own code", -5, 1},
        {"cancelled by the user", TDocuSaveLoad_zel7a::DSL_cancelled, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Restores the old file and the modified mark for every row, so no row depends on the one
        // before.
        namedAndModified(at("show.QNE"));
        doc.writeResult = c.result;
        prompts.errors = 0;

        EXPECT_EQ(doc.DSL_save(nullptr, 0), c.result);
        EXPECT_EQ(prompts.errors, c.errors);
        EXPECT_EQ(contents(at("show.QNE")), "old contents");
        EXPECT_TRUE(doc.DSL_documentDirty());
        // The folder must hold the one file, with no partly written helper file left beside it.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"show.QNE"});
    }
}

using test_support::FileSizeLimit;

TEST_F(Document, AFailingDiskWriteReportsFailureAndLeavesTheOldFileWhole) {
    // A document larger than the file's write buffer fails while it is written; a small one
    // only when the buffer is flushed at the end.
    const struct {
        int size;
        // 262144 bytes against a limit of 4096 fail during writing; 2000 against 1000 can stay in
        // the buffer until the flush. Reporting success before the flush would miss the second
        // case.
        rlim_t limit;
    } cases[] = {{256 * 1024, 4096}, {2000, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        namedAndModified(at("show.QNE"));
        doc.content = QByteArray(c.size, 'n');
        prompts.errors = 0;
        long result = 0;
        {
            // The inner block keeps the limit to the save itself, so the checks and the next row's
            // setup run without it.
            FileSizeLimit limit(c.limit);
            result = doc.DSL_save(nullptr, 0);
        }
        EXPECT_LT(result, 0);
        EXPECT_EQ(prompts.errors, 1);
        EXPECT_EQ(contents(at("show.QNE")), "old contents");
        EXPECT_TRUE(doc.DSL_documentDirty());
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"show.QNE"});
    }
}

TEST_F(Document, LoadCallsTheDocumentInOrderAndNamesIt) {
    writeFile(at("show.QNE"), "stored<end>");
    doc.DSL_setWorkingDirectry(dir.path());
    prompts.paths = {at("show.QNE")};

    EXPECT_EQ(doc.DSL_load(nullptr, 0), 0);
    EXPECT_EQ(prompts.lastFolder, dir.path());
    // The trial comes before "clear", so a bad file is found while the open document still exists,
    // and the path is set after the real read has succeeded.
    EXPECT_EQ(doc.calls, QStringList({"okToLoad", "loadTest", "trial 0", "clear", "read 0", "setPath"}));
    EXPECT_EQ(doc.content, "stored<end>");
    EXPECT_EQ(doc.DSL_documentPath(), at("show.QNE"));
    EXPECT_TRUE(doc.DSL_documentNamed());
    EXPECT_FALSE(doc.DSL_documentDirty());
}

TEST_F(Document, RefusedLoadsChangeNothing) {
    writeFile(at("show.ORV"), "stored");
    // A refusal by okToLoad shows no message from the base class, while one by loadTest shows one
    // error.
    const struct {
        const char* what;
        long okToLoad;
        long loadTest;
        bool errorShown;
    } cases[] = {
        // A refusal given as the unsigned 32-bit code is still a refusal.
        {"okToLoad refuses with 0x80000008", 0x80000008L, 0, false},
        {"okToLoad refuses negative", -1, 0, false},
        {"loadTest refuses", 0, TDocuSaveLoad_zel7a::DSL_failedCode, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        doc.calls.clear();
        doc.content = "current";
        prompts.errors = 0;
        doc.okToLoadResult = c.okToLoad;
        doc.loadTestResult = c.loadTest;
        prompts.paths = {at("show.ORV")};

        const long result = doc.DSL_load(nullptr, 1);
        // Where long has 64 bits, 0x80000008L is a positive number, so DSL_load must hand it back
        // in negative form for callers that test for less than 0.
        EXPECT_LT(result, 0);
        EXPECT_EQ(doc.content, "current");
        EXPECT_FALSE(doc.calls.contains("clear"));
        EXPECT_FALSE(doc.DSL_documentNamed());
        EXPECT_EQ(prompts.errors, c.errorShown ? 1 : 0);
    }
}

TEST_F(Document, LoadOfAMissingFileOrCancelledDialogReadsNothing) {
    prompts.paths = {at("nowhere.QNE")};
    EXPECT_LT(doc.DSL_load(nullptr, 0), 0);
    EXPECT_EQ(prompts.errors, 1);

    // A cancelled dialog returns a code that is both negative and recognised by aborted(), so a
    // caller can stop without reporting an error.
    prompts.paths = {QString()};
    const long cancelled = doc.DSL_load(nullptr, 0);
    EXPECT_TRUE(NS_Utilities::aborted(cancelled));
    EXPECT_LT(cancelled, 0);
    // Covers both loads above: neither got as far as okToLoad, the first hook in a load.
    EXPECT_TRUE(doc.calls.isEmpty());
}

TEST_F(Document, DiscardAsksOnlyWhenModifiedAndFollowsTheAnswer) {
    const struct {
        const char* what;
        QMessageBox::StandardButton answer;
        bool cancelled;
        bool dirtyAfter;
        const char* fileAfter;
    } cases[] = {
        {"cancel", QMessageBox::Cancel, true, true, "old contents"},
        {"discard", QMessageBox::Discard, false, false, "old contents"},
        {"save", QMessageBox::Save, false, false, "new contents"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        namedAndModified(at("show.QNE"));
        prompts.shown.clear();
        prompts.answers = {c.answer};

        const long result = doc.DSL_discardCurrentDocument(nullptr, 0);
        EXPECT_EQ(prompts.shown.size(), 1);
        EXPECT_EQ(NS_Utilities::aborted(result), c.cancelled);
        // Cancel counts as a failure as well as an abort, so code that checks only DSL_failed()
        // stops too.
        EXPECT_EQ(TDocuSaveLoad_zel7a::DSL_failed(result), c.cancelled);
        EXPECT_EQ(doc.DSL_documentDirty(), c.dirtyAfter);
        EXPECT_EQ(contents(at("show.QNE")), c.fileAfter);
    }

    // An unmodified document can go without a question, and the result is 0 as if the user had
    // agreed.
    prompts.shown.clear();
    doc.DSL_setDocumentDirty(false);
    EXPECT_EQ(doc.DSL_discardCurrentDocument(nullptr, 0), 0);
    EXPECT_TRUE(prompts.shown.isEmpty());
}

TEST_F(Document, CancelledDiscardStopsTheLoad) {
    namedAndModified(at("show.QNE"));
    doc.calls.clear();
    prompts.answers = {QMessageBox::Cancel};
    // A valid path is queued although it should never be used: if the cancel were ignored, the
    // load would go on and leave entries in calls.
    prompts.paths = {at("show.QNE")};
    EXPECT_TRUE(NS_Utilities::aborted(doc.DSL_load(nullptr, 0)));
    EXPECT_TRUE(doc.calls.isEmpty());
    EXPECT_EQ(doc.content, "new contents");
}

// A file the trial read cannot take whole is refused before anything of the open document goes:
// its content, file and modified mark stay, also when the user let the changes go for this open.
TEST_F(Document, AFileNotReadWholeIsRefusedBeforeTheDocumentGoes) {
    writeFile(at("cut.QNE"), "stored<en");
    writeFile(at("whole.QNE"), "stored<end>");
    // The modified mark is the subtle part. After Discard it must still be set if the load then
    // fails or no file is chosen, and it is cleared when the whole file loads.
    const struct {
        const char* what;
        bool modified;
        QMessageBox::StandardButton answer;
        const char* file;
        bool loads;
        bool modifiedAfter;
    } cases[] = {
        {"unmodified, cut short", false, QMessageBox::NoButton, "cut.QNE", false, false},
        {"changes let go, cut short", true, QMessageBox::Discard, "cut.QNE", false, true},
        {"changes let go, no file chosen", true, QMessageBox::Discard, nullptr, false, true},
        {"changes let go, whole file", true, QMessageBox::Discard, "whole.QNE", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        namedAndModified(at("show.QNE"));
        doc.DSL_setDocumentDirty(c.modified);
        doc.calls.clear();
        prompts.shown.clear();
        prompts.errors = 0;
        prompts.answers = {c.answer};
        // A null file name queues an empty path, which the load takes as a cancelled dialog.
        prompts.paths = {c.file ? at(c.file) : QString()};

        const long result = doc.DSL_load(nullptr, 0);
        EXPECT_EQ(TDocuSaveLoad_zel7a::DSL_failed(result), !c.loads);
        EXPECT_EQ(doc.DSL_documentDirty(), c.modifiedAfter);
        if (c.loads) {
            EXPECT_EQ(doc.content, "stored<end>");
            EXPECT_EQ(doc.DSL_documentPath(), at("whole.QNE"));
            continue;
        }
        EXPECT_FALSE(doc.calls.contains("clear"));
        EXPECT_EQ(doc.content, "new contents");
        EXPECT_EQ(doc.DSL_documentPath(), at("show.QNE"));
        EXPECT_TRUE(doc.DSL_documentNamed());
        if (c.file) {
            ASSERT_FALSE(prompts.shown.isEmpty());
            // The last message is compared because a modified document has already shown its
            // question before the error. The text names the kind's description with its article
            // and the full path.
            EXPECT_EQ(prompts.shown.last(),
                      QStringLiteral("\"%1\" is not an Editor File, or it is damaged.").arg(at(c.file)));
            EXPECT_EQ(prompts.errors, 1);
        }
    }
}

// The unsaved-changes question calls a document without a file what the editor's title calls it,
// whatever title the document's files carry.
TEST_F(Document, TheQuestionCallsADocumentWithoutAFileUntitled) {
    // The title override applies to DSL_documentTitle() alone; the question must not pick it up.
    doc.title = QStringLiteral("ZEL7A Editor");
    doc.DSL_setDocumentDirty(true);
    prompts.answers = {QMessageBox::Cancel};
    doc.DSL_discardCurrentDocument(nullptr, 0);
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(
        prompts.shown.first(),
        QStringLiteral("The document \"Untitled\" has been modified.\nDo you want to save your changes?"));
    EXPECT_EQ(doc.DSL_documentTitle(), QStringLiteral("ZEL7A Editor"));
}

TEST(DocumentTexts, AKindOfFileTakesTheArticleItIsSpokenWith) {
    // The sound decides, not the letter: "HA" is spelled out and starts with a vowel sound, "GEQ"
    // is spelled out and does not, and "COMP" is read as a word.
    const struct {
        const char* noun;
        const char* withArticle;
    } cases[] = {
        {"Editor File", "an Editor File"},
        {"Console File", "a Console File"},
        {"Input Channel Library", "an Input Channel Library"},
        {"Output EQ Library", "an Output EQ Library"},
        {"Effect Library", "an Effect Library"},
        {"Gate Library", "a Gate Library"},
        {"COMP Library", "a COMP Library"},
        {"GEQ Library", "a GEQ Library"},
        {"HA Library", "an HA Library"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NS_Utilities::withIndefiniteArticle(QLatin1String(c.noun)), QLatin1String(c.withArticle));
}

TEST(DocumentFormat, AcceptsItsOwnVersionAndOlderOnly) {
    TestDocument doc;
    // Against version 3.00, an equal or lower number passes and 3.01 or 4 is refused. Text without
    // a Version field, or with one that is missing its number or not numeric, is refused too.
    const struct {
        const char* format;
        bool accepted;
    } cases[] = {
        {"Version;3.00;Name;ZEL7A Editor", true},
        {"Version;2.50;Name;ZEL7A Editor", true},
        {"Version;3.01;Name;ZEL7A Editor", false},
        {"Version;4;Name;ZEL7A Editor", false},
        {"Version;abc;Name;ZEL7A Editor", false},
        {"Name;ZEL7A Editor", false},
        {"Version", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(doc.DSL_checkFileFormat(3.00f, QVariant(QString(c.format))), c.accepted) << c.format;
}

TEST(DocumentState, KindsFollowRegistrationAndWorkingFolderHasADefault) {
    TestDocument doc;
    EXPECT_EQ(doc.DSL_extensionCount(), 2);
    EXPECT_EQ(doc.DSL_extension(1), ".ORV");
    EXPECT_EQ(doc.DSL_extensionDescription(0), "Editor File");
    // A kind past the last registered one gives an empty extension.
    EXPECT_TRUE(doc.DSL_extension(2).isEmpty());

    EXPECT_FALSE(TDocuSaveLoad_zel7a::DSL_defaultWorkingDirectory().isEmpty());
    // Until a folder is set, the getter falls back to the default; afterwards it returns the given
    // path as it stands.
    EXPECT_EQ(doc.DSL_getWorkingDirectry(), TDocuSaveLoad_zel7a::DSL_defaultWorkingDirectory());
    doc.DSL_setWorkingDirectry("/srv/shows");
    EXPECT_EQ(doc.DSL_getWorkingDirectry(), "/srv/shows");
}

} // namespace

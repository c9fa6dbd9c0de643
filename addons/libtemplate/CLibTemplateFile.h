// The library file a file pane shows: one entry record per user entry of one library (and, for
// scenes, the plug-in records of each scene), kept in the memory API's file-side store and
// written to and read from a library file through the document base. The memory API also keeps
// the file's name and modified mark per library kind, so a window built again shows both.
#pragma once

#include "platform/utilities/TDocuSaveLoad_zel7a.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

class CLabelDisplay_zel7a;
class CListWidge_zel7a;
class IMemAPI;
class IMemAPIxtnd;
class QDataStream;

class CLibTemplateFile : public NS_Utilities::TDocuSaveLoad_zel7a {
public:
    CLibTemplateFile();
    ~CLibTemplateFile() override;

    // Set-up, in this order.
    void setListWidget(CListWidge_zel7a* list);
    void setMemAPI(IMemAPI* memAPI) { m_memAPI = memAPI; }
    IMemAPI* memAPI() const { return m_memAPI; }
    void setFileNameDisplay(CLabelDisplay_zel7a* display);
    // Fills the pane with the kind's file-side rows and restores the file's name and mark.
    void setLibraryKind(int kind);

    void openFile();
    void saveFile();
    void saveFileAs();
    // False when the user cancelled the question about unsaved changes; with clear the pane is
    // emptied and the file forgotten. A file saved or let go at the question is no longer marked
    // modified in the memory API either.
    bool closeFile(bool clear);
    // Takes the file's name from the memory API again after the file changed in another window
    // of the kind or went with the memory (libAttrChanged with kLibAttrFilesReset), and shows the
    // pane anew; the pane's undo goes with a file that went.
    void followMemAPI();

    // The modified mark, kept by the memory API for every window of the kind.
    virtual void setModified(bool modified);
    virtual void markModified() { setModified(true); }
    bool hasValidRow() const;
    void updateFileNameDisplay();
    void resetUndo();

    // The file-pane operations: the list's, then the file is marked modified.
    void Store();
    void Recall();
    void Clear();
    void Undo();
    void Protect();

    // Reads a library file: the whole file is checked and its records staged first; only a file
    // that passed every check is applied (with apply). 0 (an empty file holds no records), or
    // 0x80000008 with nothing applied.
    long readFile(QDataStream& stream, bool apply);
    // The same over bytes in memory (the fuzz target's entry).
    long readBytes(const QByteArray& bytes, bool apply);

    int libraryKind() const { return m_kind; }
    CListWidge_zel7a* list() const { return m_list; }
    // The block code of a kind's records (16 for scenes); 0 for a kind outside 0 to 11.
    static int blockCode(int kind);

    QString DSL_documentTitle() override;
    long DSL_closeDocument() override { return 0; }
    long DSL_okToLoad(QWidget* parent, int kind, QFile& file) override;
    bool DSL_documentNamed() override;
    bool DSL_documentDirty() override;
    void DSL_setDocumentDirty(bool modified) override;
    long DSL_writeDocument(QDataStream& stream, int kind) override;
    long DSL_readDocument(QDataStream& stream, int kind) override;
    void DSL_clearDocument(int kind) override;
    void DSL_setDocumentPath(const QString& path) override;
    QString DSL_applicationName() override;
    QString DSL_documentKind() override;
    // The library's kind and the file's name: "COMP Library \"comp.ORV\"".
    QString DSL_modifiedSubject() override;

private:
    // Why the last read refused a file.
    enum class Refusal { None, OtherKind, Damaged, TooLarge };
    struct Staged {
        int code;
        int entry;
        QByteArray bytes;
    };
    IMemAPIxtnd* extension() const;
    // A save (DSL_save or DSL_saveAs) with the working folder kept; a saved file's name shows.
    void saveWith(long (CLibTemplateFile::*save)(QWidget*, int));
    // A file-pane operation on the list, then the modified mark.
    void operate(const std::function<void(CListWidge_zel7a&)>& operation);
    // The entries a file may hold and the record size of the kind.
    struct FileGeometry {
        int first = 0;
        int last = -1;
        int recordSize = 0;
    };
    // False without them.
    bool geometry(FileGeometry* out) const;
    long refuseKind();
    long refuse(Refusal why);
    // The path becomes the document's (named when there is one) and the display shows it.
    void adoptPath(const QString& path);

    CListWidge_zel7a* m_list = nullptr;
    IMemAPI* m_memAPI = nullptr;
    CLabelDisplay_zel7a* m_display = nullptr;
    int m_kind = 0;
    Refusal m_refusal = Refusal::None;
};

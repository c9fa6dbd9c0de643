/*
 * Reads, checks and writes the library file behind a file pane, turning the pane's rows into coded
 * records and back. The list widget and the memory API have to be set before setLibraryKind, which
 * fills the rows and takes up a file name already kept for the kind. Loading has two passes over
 * the same reader: DSL_okToLoad checks the file without touching a row, and DSL_readDocument later
 * applies the records. Saving goes the other way, gathering rows into an encoder and writing its
 * bytes in one piece. The name and modified mark are mirrored in the memory API per kind, so
 * changes to them here go through overrides that update both places.
 */
#include "addons/libtemplate/CLibTemplateFile.h"

#include "addons/libtemplate/CLibTemplateListItem.h"
#include "console/link/KntExchangeFile.h"
#include "memapi/IMemAPI.h"
#include "memapi/LibraryKinds.h"
#include "memapi/host/IPrefsQuery.h"
#include "platform/utilities/NS_Utilities.h"
#include "platform/utilities/UserPrompts.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/CListWidge_zel7a.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QIODevice>

namespace {

// The 32-bit signed cast comes first so that the value is negative in a 64-bit long too; without
// it such a long would hold the positive 2147483656.
constexpr long kRefused = static_cast<qint32>(0x80000008u);
constexpr int kPrefWorkingFolder = 1025;
constexpr char kHeaderText[] = "ZEL7A [OSX, 2.2.6.29]";
constexpr int kSceneHeaderKind = 3;
constexpr int kFirstPluginCode = 241;
constexpr int kPluginSlots = 4;
constexpr int kPluginRecordBytes = 1272;
// chosen: the largest file a kind takes: every row's record and plug-in records at their
// largest, with room for heads, indexes and nested files.
constexpr int kRecordOverhead = 32;
constexpr int kFileOverhead = 4096;

// Four slots from 241 give the codes 241 to 244. The slot is the code less 241, so 243 belongs to
// slot 2.
bool isPluginCode(int code) {
    return code >= kFirstPluginCode && code < kFirstPluginCode + kPluginSlots;
}

} // namespace

CLibTemplateFile::CLibTemplateFile() {
    DSL_registerExtension(QStringLiteral(".ORV"), QStringLiteral("Console File."));
}

// The list, memory API and display are plain pointers that are not deleted here; their owners must
// keep them alive while this object uses them.
CLibTemplateFile::~CLibTemplateFile() = default;

// The 0 for an unknown kind matters to DSL_writeDocument, which refuses to write on it.
int CLibTemplateFile::blockCode(int kind) {
    const NSLibraryKinds::KindNames* row = NSLibraryKinds::kindNames(kind);
    return row ? row->blockCode : 0;
}

// Null when no memory API is set. Callers test for that and then do without the per-kind name and
// mark.
IMemAPIxtnd* CLibTemplateFile::extension() const {
    return m_memAPI ? m_memAPI->MAPI_extension(nullptr) : nullptr;
}

void CLibTemplateFile::setListWidget(CListWidge_zel7a* list) {
    m_list = list;
    if (m_list)
        m_list->setRecallAllowed(false);
}

void CLibTemplateFile::setFileNameDisplay(CLabelDisplay_zel7a* display) {
    m_display = display;
    updateFileNameDisplay();
}

// On false, out is left untouched, so a fresh FileGeometry keeps its empty range of 0 to -1. With
// firstEntry 0, a fixedReadOnlyMax of 0 makes the first entry 1, and one of 40 makes it 40.
bool CLibTemplateFile::geometry(FileGeometry* out) const {
    if (!m_memAPI)
        return false;
    IMemAPI::TLibraryGeometry g;
    if (m_memAPI->MAPI_libraryInfo(m_kind, m_kind, nullptr, &g, 0, 0) != 0)
        return false;
    // Read-only presets and entry 0 never appear in a file.
    out->first = g.firstEntry + (g.fixedReadOnlyMax == 0 ? 1 : g.fixedReadOnlyMax);
    out->last = g.lastEntry;
    out->recordSize = g.recordSize;
    return true;
}

// The kind is stored first because geometry and the memory API calls below look it up in m_kind.
void CLibTemplateFile::setLibraryKind(int kind) {
    m_kind = kind;
    if (m_list && m_memAPI) {
        m_list->setContentType(kind);
        FileGeometry g;
        geometry(&g);
        CLibTemplateListItem::fillList(m_list, m_memAPI, kind, g.first, g.last, this);
    }
    // A window built again shows the file of the one before it (its unsaved changes are the memory
    // API's mark, which the document reads).
    if (IMemAPIxtnd* x = extension()) {
        const QString name = x->MAPI_libraryFileName(unsigned(kind), nullptr);
        if (!name.isEmpty())
            adoptPath(name);
    }
}

// The name is what follows the last slash: "/a/comp.ORV" gives "comp.ORV". A path without a slash
// is its own name, since lastIndexOf then returns -1 and mid starts at 0.
void CLibTemplateFile::adoptPath(const QString& path) {
    DSL_setDocumentPathAndName(path,
                               path.isEmpty() ? QString() : path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
    DSL_setDocumentNamed(!path.isEmpty());
    updateFileNameDisplay();
}

void CLibTemplateFile::followMemAPI() {
    IMemAPIxtnd* x = extension();
    if (!x)
        return;
    const QString path = x->MAPI_libraryFileName(unsigned(m_kind), nullptr);
    // Compared before adoptPath overwrites the old path. An empty path counts as another file even
    // if the old one was empty too, so the undo steps go in that case as well; the same non-empty
    // path keeps them.
    const bool otherFile = path != DSL_documentPath() || path.isEmpty();
    adoptPath(path);
    if (!m_list)
        return;
    // An undo in this pane would bring back an entry of the file that went.
    if (otherFile)
        m_list->goClearAllUndo(false);
    m_list->viewport()->update();
}

void CLibTemplateFile::setModified(bool modified) {
    DSL_setDocumentDirty(modified);
}

// Both marks are set, the memory API's and the base's own, so the base's is current if
// DSL_documentDirty has to fall back on it.
void CLibTemplateFile::DSL_setDocumentDirty(bool modified) {
    if (IMemAPIxtnd* x = extension())
        x->MAPI_setLibraryFileDirty(unsigned(m_kind), modified);
    TDocuSaveLoad_zel7a::DSL_setDocumentDirty(modified);
}

bool CLibTemplateFile::DSL_documentDirty() {
    // The memory API keeps the mark for every window of the kind.
    if (IMemAPIxtnd* x = extension())
        return x->MAPI_libraryFileDirty(unsigned(m_kind), nullptr);
    return TDocuSaveLoad_zel7a::DSL_documentDirty();
}

// Hidden rows don't count, in line with DSL_writeDocument, which leaves them out of the file.
bool CLibTemplateFile::hasValidRow() const {
    if (!m_list)
        return false;
    for (int i = 0; i < m_list->rowCount(); ++i) {
        CListWidgeItem_zel7a* row = m_list->row(i);
        if (row && !row->isHidden() && row->isValid())
            return true;
    }
    return false;
}

void CLibTemplateFile::updateFileNameDisplay() {
    if (!m_display)
        return;
    const QString path = DSL_documentPath();
    if (path.isEmpty()) {
        m_display->setText(QStringLiteral("NO FILE"));
        return;
    }
    // A slash at index 0 doesn't count here, so "/comp.ORV" is shown whole while "/a/comp.ORV" is
    // shown as "comp.ORV".
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    m_display->setText(slash > 0 ? path.mid(slash + 1) : path);
}

// Needed once the rows hold another file's entries or none, as undo steps from before would bring
// back entries of the old file. The selection handler runs after the steps are gone.
void CLibTemplateFile::resetUndo() {
    if (!m_list)
        return;
    m_list->goClearAllUndo(true);
    m_list->slotSelectionChanged();
}

namespace {

// Runs a document operation with the working folder kept in host preference 1025.
template <class Operation> long withWorkingFolder(CLibTemplateFile& file, IMemAPI* memAPI, Operation run) {
    // Without preferences the operation simply runs. An empty stored folder leaves the document's
    // own working folder in place.
    IPrefsQuery* prefs = memAPI ? memAPI->MAPI_prefs() : nullptr;
    if (prefs) {
        const QString folder = prefs->value(kPrefWorkingFolder).toString();
        if (!folder.isEmpty())
            file.DSL_setWorkingDirectry(folder);
    }
    // The folder is stored back whatever the result, so a folder chosen in an operation that then
    // failed is kept too.
    const long result = run();
    if (prefs)
        prefs->setValue(kPrefWorkingFolder, file.DSL_getWorkingDirectry());
    return result;
}

} // namespace

void CLibTemplateFile::openFile() {
    withWorkingFolder(*this, m_memAPI, [this] {
        // A failed load keeps the undo steps, while the name display is refreshed either way.
        const long result = DSL_load(m_list, 0);
        if (!DSL_failed(result))
            resetUndo();
        updateFileNameDisplay();
        return result;
    });
}

void CLibTemplateFile::saveFile() {
    saveWith(&CLibTemplateFile::DSL_save);
}

void CLibTemplateFile::saveFileAs() {
    saveWith(&CLibTemplateFile::DSL_saveAs);
}

void CLibTemplateFile::saveWith(long (CLibTemplateFile::*save)(QWidget*, int)) {
    withWorkingFolder(*this, m_memAPI, [this, save] {
        const long result = (this->*save)(m_list, 0);
        if (!DSL_failed(result))
            updateFileNameDisplay();
        return result;
    });
}

// The question is skipped only when a memory API is set and its MAPI_ignoreIntermediateChanges
// returns 0. A failed result, such as a cancel, returns before anything is cleared.
bool CLibTemplateFile::closeFile(bool clear) {
    // Saved or let go at the question, the changes are asked about nowhere again.
    if ((!m_memAPI || m_memAPI->MAPI_ignoreIntermediateChanges() != 0) &&
        DSL_failed(DSL_discardCurrentDocument(m_list, 0)))
        return false;
    if (!clear)
        return true;
    // DSL_clearDocument empties the rows and the name kept by the memory API, but not the
    // document's own path and name, so these are dropped separately. The undo steps go last, when
    // the rows are already empty.
    DSL_clearDocument(0);
    DSL_setDocumentPathAndName(QString(), QString());
    updateFileNameDisplay();
    DSL_setDocumentNamed(false);
    resetUndo();
    return true;
}

// The operation returns nothing, so the file is marked modified even if no row changed. Without a
// list neither step happens.
void CLibTemplateFile::operate(const std::function<void(CListWidge_zel7a&)>& operation) {
    if (!m_list)
        return;
    operation(*m_list);
    markModified();
}

void CLibTemplateFile::Store() {
    operate([](CListWidge_zel7a& list) { list.Store(); });
}

void CLibTemplateFile::Recall() {
    operate([](CListWidge_zel7a& list) { list.Recall(); });
}

void CLibTemplateFile::Clear() {
    operate([](CListWidge_zel7a& list) { list.Clear(); });
}

void CLibTemplateFile::Undo() {
    operate([](CListWidge_zel7a& list) { list.Undo(true); });
}

void CLibTemplateFile::Protect() {
    operate([](CListWidge_zel7a& list) { list.Protect(); });
}

// The message is shown here, and OtherKind tells DSL_okToLoad not to show a second one.
long CLibTemplateFile::refuseKind() {
    NS_Utilities::userPrompts().message(QMessageBox::Critical, m_list, QStringLiteral("Error"),
                                        QStringLiteral("Different Kinds of Data!"), QMessageBox::Ok,
                                        QMessageBox::Ok);
    return refuse(Refusal::OtherKind);
}

// Keeps the reason for DSL_okToLoad, which words its message from it, and returns the code so that
// a caller can refuse in one statement.
long CLibTemplateFile::refuse(Refusal why) {
    m_refusal = why;
    return kRefused;
}

long CLibTemplateFile::readFile(QDataStream& stream, bool apply) {
    m_refusal = Refusal::None;
    QIODevice* device = stream.device();
    if (!device)
        return refuse(Refusal::Damaged);
    const qint64 size = device->size() - device->pos();
    if (size <= 0)
        return 0;
    FileGeometry g;
    if (!geometry(&g))
        return refuse(Refusal::Damaged);
    const qint64 rows = qMax(0, g.last - g.first + 1);
    const qint64 largest = m_kind == 0 ? qMax(g.recordSize, kPluginRecordBytes) : g.recordSize;
    // The bound is tested before the buffer is allocated, so an oversized file costs no memory.
    // For 128 rows of 100 bytes it is 4096 + 128 * 132 = 20992. Scenes count five records a row,
    // each at the larger of the two sizes: 300 rows with 1000-byte scenes give 4096 + 300 * 1304 *
    // 5 = 1960096.
    const qint64 bound =
        kFileOverhead + rows * (largest + kRecordOverhead) * (m_kind == 0 ? 1 + kPluginSlots : 1);
    if (size > bound)
        return refuse(Refusal::TooLarge);
    QByteArray bytes(int(size), Qt::Uninitialized);
    if (stream.readRawData(bytes.data(), int(size)) != int(size))
        return refuse(Refusal::Damaged);
    return readBytes(bytes, apply);
}

// Works in two stages: records are first decoded into a staging list, then either tested against
// their rows or put into them. A failure while decoding therefore leaves the pane untouched.
long CLibTemplateFile::readBytes(const QByteArray& bytes, bool apply) {
    m_refusal = Refusal::None;
    if (bytes.isEmpty())
        return 0;
    FileGeometry g;
    if (!geometry(&g))
        return refuse(Refusal::Damaged);
    CKntDataDecoder_zel7a decoder;
    if (!decoder.Start(bytes.constData(), static_cast<unsigned long>(bytes.size()), 0))
        return refuse(Refusal::Damaged);
    const int expected = blockCode(m_kind);
    std::vector<Staged> staged;
    unsigned short code = 0;
    short id = 0;
    unsigned long length = 0;
    while (const char* data = decoder.GetData(&code, &id, &length)) {
        const bool plugin = m_kind == 0 && isPluginCode(code);
        // Tested before the length, so even an empty record with a foreign code refuses the file.
        // Plug-in codes pass for scenes only.
        if (code != expected && !plugin)
            return refuseKind();
        // A plug-in record is either empty or exactly 1272 bytes. Other records may be shorter
        // than the record size; whether a row accepts such a length is left to takesLibBuffer.
        if (plugin ? (length != 0 && length != unsigned(kPluginRecordBytes))
                   : length > unsigned(g.recordSize))
            return refuse(Refusal::Damaged);
        // Empty records and entries outside the range are passed over, not refused. Applying a
        // file therefore doesn't empty the rows it has no data for.
        if (length == 0 || id < g.first || id > g.last)
            continue;
        // The QByteArray makes its own copy, so the staged record doesn't depend on the decoder's
        // pointer staying valid.
        staged.push_back({int(code), int(id), QByteArray(data, qsizetype(length))});
    }
    // GetData's null ends the loop both at the end of the data and on an error; only this test
    // tells them apart.
    if (decoder.failed())
        return refuse(Refusal::Damaged);
    if (!m_list)
        return 0;
    // Every record is put to the check its row makes as it takes it: a file the pane would take
    // only in part is refused before anything of the open one goes.
    if (!apply) {
        for (const Staged& record : staged) {
            // The cast is unchecked, so the list must hold only CLibTemplateListItem rows, as
            // fillList is given it to fill. Plug-in records skip the row's check, their length
            // having been tested above.
            auto* row = static_cast<CLibTemplateListItem*>(m_list->rowOfSlot(record.entry));
            if (row && !(isPluginCode(record.code) && m_kind == 0) && !row->takesLibBuffer(record.bytes))
                return refuse(Refusal::Damaged);
        }
        return 0;
    }
    // The row check isn't repeated here; it belongs to the earlier pass with apply false. Records
    // go in file order, so of two for the same entry the later one is set last.
    for (const Staged& record : staged) {
        auto* row = static_cast<CLibTemplateListItem*>(m_list->rowOfSlot(record.entry));
        if (!row)
            continue;
        if (isPluginCode(record.code) && m_kind == 0)
            row->setLibBufferPlugin(record.code - kFirstPluginCode, record.bytes);
        else
            row->setLibBuffer(record.bytes);
        row->triggerListUpdate();
    }
    return 0;
}

long CLibTemplateFile::DSL_okToLoad(QWidget* parent, int kind, QFile& file) {
    if (DSL_failed(TDocuSaveLoad_zel7a::DSL_okToLoad(parent, kind, file)))
        return kRefused;
    QDataStream stream(&file);
    const long result = readFile(stream, false);
    // The trial read consumed the file; without going back to the start, a following read of it
    // would find no bytes left and take it for an empty file.
    file.seek(0);
    // A file of another library said so already; the pane stays as it was in every case.
    const QString path = QDir::toNativeSeparators(file.fileName());
    // Stays empty after a success or OtherKind, so no message is shown then. The two-argument arg
    // fills both places in one pass, so a "%2" within the path is not replaced.
    QString why;
    if (m_refusal == Refusal::Damaged)
        why = QStringLiteral("\"%1\" is not %2 file, or it is damaged.")
                  .arg(path, NS_Utilities::withIndefiniteArticle(DSL_documentKind()));
    else if (m_refusal == Refusal::TooLarge)
        why = QStringLiteral("\"%1\" is too large for %2 file.")
                  .arg(path, NS_Utilities::withIndefiniteArticle(DSL_documentKind()));
    if (!why.isEmpty())
        NS_Utilities::userPrompts().message(QMessageBox::Critical, parent ? parent : m_list,
                                            QStringLiteral("Error"), why, QMessageBox::Ok, QMessageBox::Ok);
    return result;
}

bool CLibTemplateFile::DSL_documentNamed() {
    return TDocuSaveLoad_zel7a::DSL_documentNamed();
}

long CLibTemplateFile::DSL_writeDocument(QDataStream& stream, int) {
    const int code = blockCode(m_kind);
    if (code == 0 || !m_list)
        return kRefused;
    CKntDataEncoder_zel7a encoder;
    // The size less 1 leaves out the string's terminating zero. Scenes carry 3 as the kind in the
    // head, while their records still use the block code.
    if (!encoder.Start(kHeaderText, sizeof(kHeaderText) - 1, m_kind == 0 ? kSceneHeaderKind : code))
        return kRefused;
    for (int i = 0; i < m_list->rowCount(); ++i) {
        CListWidgeItem_zel7a* row = m_list->row(i);
        if (!row || row->isHidden())
            continue;
        QByteArray buffer;
        const bool has = row->getLibBuffer(buffer) && !buffer.isEmpty();
        // A visible row without data still gets a record, with a null pointer and length 0. A
        // return of 0 is a failure only when there was data to write.
        const unsigned long written = encoder.SetData(
            static_cast<unsigned char>(code), short(row->slotNumber()), has ? buffer.constData() : nullptr,
            has ? static_cast<unsigned long>(buffer.size()) : 0);
        if (has && written == 0)
            return kRefused;
    }
    // Plug-in records follow the scene records, slot by slot: slot 1 of entry 7 is written with
    // code 242 and number 7. Unlike scene records, empty ones are left out. The reader goes by
    // code and entry, so it doesn't depend on this order.
    if (m_kind == 0) {
        for (int slot = 0; slot < kPluginSlots; ++slot) {
            for (int i = 0; i < m_list->rowCount(); ++i) {
                CListWidgeItem_zel7a* row = m_list->row(i);
                QByteArray buffer;
                if (!row || row->isHidden() || !row->getLibBufferPlugin(slot, buffer) || buffer.isEmpty())
                    continue;
                if (encoder.SetData(static_cast<unsigned char>(kFirstPluginCode + slot),
                                    short(row->slotNumber()), buffer.constData(),
                                    static_cast<unsigned long>(buffer.size())) == 0)
                    return kRefused;
            }
        }
    }
    unsigned long length = 0;
    const char* bytes = encoder.End(&length);
    if (!bytes || length == 0)
        return kRefused;
    // The stream is first written to here, so a refusal from the encoder above leaves it without a
    // byte. A short write counts as a failure.
    if (stream.writeRawData(bytes, int(length)) != int(length))
        return kRefused;
    return 0;
}

long CLibTemplateFile::DSL_readDocument(QDataStream& stream, int) {
    // While the base reads on trial, the records are only checked and the rows stay as they are.
    return readFile(stream, !DSL_readingOnTrial());
}

void CLibTemplateFile::DSL_clearDocument(int) {
    if (m_list) {
        for (int i = 0; i < m_list->rowCount(); ++i) {
            CListWidgeItem_zel7a* row = m_list->row(i);
            if (!row || row->isHidden())
                continue;
            row->setLibBufferAll(QByteArray());
        }
        m_list->viewport()->update();
    }
    setModified(false);
    if (IMemAPIxtnd* x = extension())
        x->MAPI_setLibraryFileName(unsigned(m_kind), QString());
}

void CLibTemplateFile::DSL_setDocumentPath(const QString& path) {
    // The base has to take the path first, because updateFileNameDisplay reads it back through
    // DSL_documentPath. Taking a path also drops the modified mark.
    TDocuSaveLoad_zel7a::DSL_setDocumentPath(path);
    setModified(false);
    updateFileNameDisplay();
    if (IMemAPIxtnd* x = extension())
        x->MAPI_setLibraryFileName(unsigned(m_kind), path);
}

QString CLibTemplateFile::DSL_documentTitle() {
    return QStringLiteral("Scene Memory");
}

QString CLibTemplateFile::DSL_applicationName() {
    return QStringLiteral("ZEL7A Editor");
}

QString CLibTemplateFile::DSL_modifiedSubject() {
    const QString name = DSL_documentName();
    // Before the file has a name, the kind stands alone, without empty quotes.
    return name.isEmpty() ? DSL_documentKind() : QStringLiteral("%1 \"%2\"").arg(DSL_documentKind(), name);
}

QString CLibTemplateFile::DSL_documentKind() {
    const NSLibraryKinds::KindNames* row = NSLibraryKinds::kindNames(m_kind);
    // The placeholder keeps the messages built from this text usable for a kind that has no row in
    // the table.
    return row ? QString::fromLatin1(row->fileName) : QStringLiteral("???");
}

// The editor document: editor files (.QNE: the console memory with the editor's and the host's
// state) and console files (.ORV: the console memory alone as an exchange stream), written and
// read by the companion through the document base, and the stream slots the host embeds the
// document with.
//
// Reading checks the whole file before anything in memory changes: the format text, the length of
// the console memory and every record of its exchange stream; the trial read of an open and of the
// stream slot writes every record as the load does into a memory built fresh, as the load's is,
// reads the items after it and lets the host check its preferences and state. A console file loads
// its records through the memory API's raw entry writes, so a file the trial passed loads whole
// whatever show was open, and a refused one changes nothing.
#include "console/link/OrlanDocument.h"

#include "console/libraries/CLibraryBase.h"
#include "console/libraries/COrlanLibInfo.h"
#include "console/link/BulkTypeTable.h"
#include "console/link/KntExchangeFile.h"
#include "console/link/OrlanCMixerMemory.h"
#include "console/link/OrlanIMemAPI.h"
#include "console/link/OrlanIMemAPIQObject.h"
#include "console/model/CElement.h"
#include "console/model/CPlugin.h"
#include "console/model/MemoryEvents.h"
#include "console/model/MemoryResult.h"
#include "console/model/ModuleNumbers.h"
#include "memapi/MemoryMutex.h"
#include "memapi/host/IClientServices.h"
#include "memapi/host/IPrefsQuery.h"
#include "platform/hostserver/CAppServer_zel7a.h"
#include "platform/utilities/TDocuSaveLoad_zel7a.h"

#include <QBuffer>
#include <QDataStream>
#include <QMutexLocker>
#include <QStringList>
#include <QVariant>

#include <cstring>

namespace {

constexpr char kConsoleStreamText[] = "ZEL7A [OSX, 2.2.6.29]";
constexpr float kDocumentVersion = 3.00f;
constexpr int kEditorFile = 0;
constexpr int kConsoleFile = 1;
constexpr int kEditorStream = 2;
constexpr short kCurrentRecordId = -2;
constexpr int kFirstPluginKind = 241;
// chosen: no console memory comes near this; a larger length in a file is refused before anything
// is allocated.
constexpr quint32 kMaxConsoleMemoryBytes = 256u * 1024u * 1024u;
// The type of a text in a Qt 3 variant, and the longest format text read (chosen: far above
// "Version;3.00;Name;" and any title).
constexpr quint32 kQt3StringVariant = 3;
constexpr quint32 kMaxFormatBytes = 4096;

template <class Visit> void forEachRow(Visit visit) {
    for (const TBulkTypeDesc& row : gBulkTypeTable) {
        if (row.blockCode == kBulkTableEndCode)
            break;
        visit(row);
    }
}

const TBulkTypeDesc* rowOfKind(unsigned kind) {
    for (const TBulkTypeDesc& row : gBulkTypeTable) {
        if (row.blockCode == kBulkTableEndCode)
            return nullptr;
        if (row.blockCode == kind)
            return &row;
    }
    return nullptr;
}

// Sets a stream's version for its scope and gives the caller's back.
class StreamVersionGuard {
public:
    StreamVersionGuard(QDataStream& stream, int version) : m_stream(stream), m_saved(stream.version()) {
        stream.setVersion(version);
    }
    ~StreamVersionGuard() { m_stream.setVersion(m_saved); }
    StreamVersionGuard(const StreamVersionGuard&) = delete;
    StreamVersionGuard& operator=(const StreamVersionGuard&) = delete;

private:
    QDataStream& m_stream;
    int m_saved;
};

// The console memory of an editor file: its length, checked against what the stream still holds,
// and its bytes.
long readConsoleMemoryBlock(QDataStream& stream, QByteArray* out) {
    quint32 length = 0;
    if (!NSOrlanDocument::readBigEndian32(stream, &length) || length > kMaxConsoleMemoryBytes)
        return kMAPI_Failed;
    QIODevice* device = stream.device();
    if (device && !device->isSequential() && qint64(length) > device->bytesAvailable())
        return kMAPI_Failed;
    out->resize(qsizetype(length));
    if (stream.readRawData(out->data(), int(length)) != int(length))
        return kMAPI_Failed;
    return kMAPI_OK;
}

QByteArray readRest(QDataStream& stream) {
    QByteArray bytes;
    if (QIODevice* device = stream.device())
        bytes = device->readAll();
    return bytes;
}

// The format variant as editor files hold it (stream version Qt 3.3): type 3, a text. Read by
// hand, so that no other type a file names is ever built; anything else is a file of another kind.
long readFormatVariant(QDataStream& stream, QVariant* format) {
    quint32 type = 0, bytes = 0;
    if (!NSOrlanDocument::readBigEndian32(stream, &type) || type != kQt3StringVariant)
        return kErrDifferentKind;
    if (!NSOrlanDocument::readBigEndian32(stream, &bytes) || bytes % 2 != 0 || bytes > kMaxFormatBytes)
        return kErrDifferentKind;
    QByteArray text(qsizetype(bytes), '\0');
    if (stream.readRawData(text.data(), int(bytes)) != int(bytes))
        return kMAPI_Failed;
    QString value(qsizetype(bytes / 2), Qt::Uninitialized);
    for (quint32 i = 0; i < bytes / 2; i++)
        value[qsizetype(i)] = QChar(ushort(uchar(text[2 * i]) << 8 | uchar(text[2 * i + 1])));
    *format = QVariant(value);
    return kMAPI_OK;
}

// The format text and the console memory of an editor file, each checked.
long readEditorHead(QDataStream& stream, const QString& title, QByteArray* memory) {
    QVariant format;
    if (const long read = readFormatVariant(stream, &format); read != kMAPI_OK)
        return read;
    const long checked = NSOrlanDocument::checkDocumentFormat(format, title);
    if (checked != 0)
        return checked;
    if (readConsoleMemoryBlock(stream, memory) != kMAPI_OK)
        return kMAPI_Failed;
    return NSOrlanDocument::checkConsoleStream(*memory);
}

} // namespace

namespace NSOrlanDocument {

bool readBigEndian32(QDataStream& stream, quint32* value) {
    unsigned char b[4];
    if (stream.readRawData(reinterpret_cast<char*>(b), 4) != 4)
        return false;
    *value = quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | b[3];
    return true;
}

bool writeBigEndian32(QDataStream& stream, quint32 value) {
    const char b[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    return stream.writeRawData(b, 4) == 4;
}

long checkDocumentFormat(const QVariant& format, const QString& title) {
    const QStringList fields = format.toString().split(QLatin1Char(';'));
    if (fields.size() < 4 || fields.at(3) != title)
        return kErrDifferentKind;
    // The version check of the document base, which reads nothing but the text.
    struct VersionCheck : NS_Utilities::TDocuSaveLoad_zel7a {
        long DSL_writeDocument(QDataStream&, int) override { return 0; }
        long DSL_readDocument(QDataStream&, int) override { return 0; }
    };
    return VersionCheck().DSL_checkFileFormat(kDocumentVersion, format) ? 0 : kErrWrongVersion;
}

long checkConsoleStream(const QByteArray& bytes) {
    CKntDataDecoder_zel7a decoder;
    if (!decoder.Start(bytes.constData(), static_cast<unsigned long>(bytes.size()), 0) || decoder.kind() != 0)
        return kMAPI_Failed;
    unsigned long length = 0;
    while (decoder.GetData(nullptr, nullptr, &length)) {
    }
    return decoder.failed() ? kMAPI_Failed : kMAPI_OK;
}

const char* consoleStreamText() {
    return kConsoleStreamText;
}

} // namespace NSOrlanDocument

// ---- the console memory stream

long OrlanIMemAPIQObject::writeConsoleMemory(QByteArray* out) {
    OrlanIMemAPI* api = m_api;
    if (!api)
        return DSL_failedCode;
    CKntDataEncoder_zel7a encoder;
    encoder.Start(kConsoleStreamText, std::strlen(kConsoleStreamText), 0);
    long result = 0;
    // The whole memory is taken as it stands at one moment.
    api->MAPI_lock(true);
    forEachRow([&](const TBulkTypeDesc& row) {
        if (result != 0 || !(row.flags & (kBulkFlagEntriesInFile | kBulkFlagCurrentInFile)))
            return;
        const bool plugin = row.owner == kPluginStoreOwner;
        const auto kind = static_cast<unsigned char>(row.blockCode);
        if (row.owner >= 0) {
            IMemAPI::TLibraryGeometry g;
            if (api->MAPI_libraryInfo(row.owner, 0, nullptr, &g, 0, qint8(row.blockCode)) != kMAPI_OK) {
                result = DSL_failedCode;
                return;
            }
            const int first = g.firstEntry + g.fixedReadOnlyMax + (g.firstEntry == 0 && !plugin ? 1 : 0);
            QByteArray record(qsizetype(CPlugin::kRecordBytes), 0);
            for (int c = first; c <= g.lastEntry; c++) {
                const int d = row.firstEntry + (c - g.firstEntry);
                if (plugin) {
                    if (!api->isEntryValid(row.owner, c))
                        continue;
                    if (api->MAPI_readLibraryEntry(false, row.owner, quint16(c), 0, record.data(),
                                                   int(record.size()), nullptr) != kMAPI_OK) {
                        result = DSL_failedCode;
                        return;
                    }
                    encoder.SetData(kind, short(d & 0x1FF), record.constData(), record.size());
                    continue;
                }
                COrlanLibInfoBase* entry = nullptr;
                api->MAPI_libraryInfo(row.owner, c, &entry, nullptr, 0, 0);
                if (!entry) {
                    // A file without the entry would lose it when read back.
                    result = DSL_failedCode;
                    return;
                }
                const QByteArray bytes = entry->property("lib_buffer").toByteArray();
                encoder.SetData(kind, short(d), bytes.constData(), bytes.size());
            }
        }
        if (!(row.flags & kBulkFlagCurrentInFile) || row.count == 0)
            return;
        IMemAPI::TLibraryGeometry g;
        api->MAPI_libraryInfo(row.owner, 0, nullptr, &g, 0, qint8(row.blockCode));
        QByteArray record(qsizetype(qMax(g.recordSize, 0)), 0);
        for (int i = 0; i < row.count; i++) {
            int item = row.base + i;
            if (plugin) {
                // Each card slot's current scene comes from that slot.
                long status = 0;
                item = row.firstEntry + api->MAPI_getValue(NSMapModule::kBackupLibrary,
                                                           NSMapParam::kBackupLibrary::kLibLast, 0, true,
                                                           &status);
            }
            if (api->MAPI_readLibraryEntry(true, row.owner, quint16(item), 0, record.data(),
                                           int(record.size()), nullptr) != kMAPI_OK) {
                result = DSL_failedCode;
                return;
            }
            encoder.SetData(kind, short(row.owner < 0 ? i : kCurrentRecordId), record.constData(),
                            record.size());
        }
    });
    api->MAPI_lock(false);
    if (result != 0)
        return result;
    unsigned long length = 0;
    const char* bytes = encoder.End(&length);
    *out = QByteArray(bytes, qsizetype(length));
    return 0;
}

long OrlanIMemAPIQObject::readConsoleMemory(const QByteArray& bytes, bool onTrial) {
    OrlanIMemAPI* api = m_api;
    if (!api)
        return DSL_failedCode;
    if (NSOrlanDocument::checkConsoleStream(bytes) != kMAPI_OK)
        return DSL_failedCode;
    // On trial every record is written as the load writes it, into a memory built as the one the
    // load starts from (a cleared document's): the trial answers what the load will do, never
    // what the open show would let in.
    std::unique_ptr<OrlanIMemAPI::TFreshMemory> trial;
    if (onTrial) {
        trial = api->makeFreshMemory();
        if (!trial)
            return DSL_failedCode;
    }
    if (CAppServer_zel7a* server = onTrial ? nullptr : CAppServer_zel7a::Instance()) {
        // The work posted before the load may send to the console or ask the user: it runs with
        // the memory mutex free, also when the caller holds it for the whole load (the stream
        // slot does).
        TMemoryMutexRelease unlocked(api->lockableMemoryMutex());
        server->PrepareForBusyAction();
        server->release();
    }
    CKntDataDecoder_zel7a decoder;
    decoder.Start(bytes.constData(), static_cast<unsigned long>(bytes.size()), 0);
    if (onTrial)
        trial->model->libraries()[kLibraryScene]->setReadOnlyMax(0, 0, 0);
    else
        api->saveSceneReadOnlyMax(true);
    // The scene the memory's first card slot is at, as a record read so far left it.
    const auto lastScene = [&] {
        long status = 0;
        return onTrial ? trial->model->element(NSMapModule::kBackupLibrary)
                             ->getValue(0, NSMapParam::kBackupLibrary::kLibLast, true, 2)
                       : api->MAPI_getValue(NSMapModule::kBackupLibrary, NSMapParam::kBackupLibrary::kLibLast,
                                            0, true, &status);
    };
    long result = 0;
    unsigned short kind = 0;
    short id = 0;
    unsigned long length = 0;
    while (const char* data = decoder.GetData(&kind, &id, &length)) {
        const TBulkTypeDesc* row = rowOfKind(kind);
        if (!row)
            continue;
        int entry = id == kCurrentRecordId ? row->base : id;
        if (row->owner == kPluginStoreOwner) {
            const int slotBase = (kind - kFirstPluginKind) * CPlugin::kEntryStride;
            if (id == kCurrentRecordId) {
                // Into the current scene of the slot the record's kind names; scene 0, the fixed
                // default, is left as it is.
                const int current = lastScene();
                if (current <= 0)
                    continue;
                entry = slotBase + current;
            } else if (id <= 0 || id >= CPlugin::kEntryStride) {
                continue;
            } else {
                entry = slotBase + id;
            }
        }
        const long written =
            onTrial ? OrlanIMemAPI::writeFreshEntry(*trial, row->owner, quint16(entry), data, int(length))
                    : api->MAPI_writeLibraryEntry(row->owner, quint16(entry), 0, data, int(length), true);
        if (written != kErrNone && written != kErrSameParam && result == 0) {
            result = written;
            if (onTrial)
                return result;
        }
    }
    if (onTrial)
        return 0;
    api->restoreReadOnlyMaxima(false);
    api->noteShowLoaded();
    api->MAPI_requestStartupData();
    return result;
}

// ---- the document's operations

long OrlanIMemAPIQObject::DSL_loadTest(QDataStream& stream, int kind) {
    if (kind == kConsoleFile) {
        const QByteArray bytes = readRest(stream);
        return NSOrlanDocument::checkConsoleStream(bytes) == kMAPI_OK ? 0 : DSL_failedCode;
    }
    if (kind == kEditorFile || kind == kEditorStream) {
        StreamVersionGuard version(stream, QDataStream::Qt_3_3);
        QByteArray memory;
        const long head = readEditorHead(stream, DSL_documentTitle(), &memory);
        return head == kMAPI_OK ? 0 : head < 0 ? head : DSL_failedCode;
    }
    return DSL_failedCode;
}

long OrlanIMemAPIQObject::DSL_writeDocument(QDataStream& stream, int kind) {
    if (!m_api)
        return DSL_failedCode;
    QByteArray memory;
    if (kind == kConsoleFile) {
        const long result = writeConsoleMemory(&memory);
        if (result != 0)
            return result;
        return stream.writeRawData(memory.constData(), int(memory.size())) == memory.size() ? 0
                                                                                            : DSL_failedCode;
    }
    if (kind != kEditorFile && kind != kEditorStream)
        return DSL_failedCode;
    StreamVersionGuard version(stream, QDataStream::Qt_3_3);
    stream << QVariant(QStringLiteral("Version;3.00;Name;") + DSL_documentTitle());
    long result = writeConsoleMemory(&memory);
    if (result != 0)
        return result;
    if (!NSOrlanDocument::writeBigEndian32(stream, quint32(memory.size())) ||
        stream.writeRawData(memory.constData(), int(memory.size())) != memory.size())
        return DSL_failedCode;
    long status = 0;
    stream << qint32(m_api->MAPI_selectedEffectRack(&status));
    stream << qint32(m_api->MAPI_getValue(NSMapModule::kBackupKeySelect,
                                          NSMapParam::kBackupKeySelect::kKeySelectSelCh, 0, true, &status));
    stream << qint32(m_api->MAPI_getValue(NSMapModule::kBackupKeySelect,
                                          NSMapParam::kBackupKeySelect::kKeySelectGEQ, 0, true, &status));
    result = stream.status() == QDataStream::Ok ? 0 : DSL_failedCode;
    if (result == 0)
        if (IPrefsQuery* prefs = m_api->MAPI_prefs())
            result = prefs->save(&stream, kind == kEditorStream ? 1 : 0);
    if (IClientServices* services = m_api->MAPI_cs())
        result = services->SaveState(&stream);
    if (stream.status() != QDataStream::Ok)
        return DSL_failedCode;
    return result == 0 ? 0 : (DSL_failed(result) ? result : DSL_failedCode);
}

long OrlanIMemAPIQObject::checkEditorRest(QDataStream& stream, int kind) {
    qint32 rack = 0, selected = 0, geq = 0;
    stream >> rack >> selected >> geq;
    if (stream.status() != QDataStream::Ok)
        return DSL_failedCode;
    // A host that cannot check its part leaves it to the load itself.
    constexpr long kHostCannotTell = 0x80000001L;
    if (IPrefsQuery* prefs = m_api->MAPI_prefs()) {
        const long checked = prefs->check(&stream, kind == kEditorStream ? 1 : 0);
        if (checked == kHostCannotTell)
            return 0;
        if (checked != 0)
            return DSL_failed(checked) ? checked : DSL_failedCode;
    }
    if (IClientServices* services = m_api->MAPI_cs()) {
        const long checked = services->CheckState(&stream);
        if (checked != 0 && checked != kHostCannotTell)
            return DSL_failed(checked) ? checked : DSL_failedCode;
    }
    return 0;
}

long OrlanIMemAPIQObject::DSL_readDocument(QDataStream& stream, int kind) {
    if (!m_api)
        return DSL_failedCode;
    if (kind == kConsoleFile) {
        const QByteArray bytes = readRest(stream);
        return readConsoleMemory(bytes, DSL_readingOnTrial());
    }
    if (kind != kEditorFile && kind != kEditorStream)
        return DSL_failedCode;
    StreamVersionGuard version(stream, QDataStream::Qt_3_3);
    QByteArray memory;
    const long head = readEditorHead(stream, DSL_documentTitle(), &memory);
    if (head != kMAPI_OK)
        return head < 0 ? head : DSL_failedCode;
    // On trial every record of the memory and every item after it is read as the load reads
    // it, and nothing is taken.
    if (DSL_readingOnTrial()) {
        const long records = readConsoleMemory(memory, true);
        return records != 0 ? records : checkEditorRest(stream, kind);
    }
    const long loaded = readConsoleMemory(memory);
    qint32 rack = 0, selected = 0, geq = 0;
    stream >> rack >> selected >> geq;
    const bool itemsRead = stream.status() == QDataStream::Ok;
    long host = itemsRead ? 0 : DSL_failedCode;
    if (host == 0) {
        if (IPrefsQuery* prefs = m_api->MAPI_prefs()) {
            host = prefs->load(&stream, kind == kEditorStream ? 1 : 0);
            if (host == 0)
                m_api->MAPI_associate(m_api->MAPI_ioProxy(0), prefs, 0, m_api->MAPI_cs());
        }
        if (host == 0)
            if (IClientServices* services = m_api->MAPI_cs())
                host = services->LoadState(&stream);
    }
    if (itemsRead) {
        m_api->MAPI_selectEffectRack(rack, false);
        m_api->MAPI_setValue(NSMapModule::kBackupKeySelect, NSMapParam::kBackupKeySelect::kKeySelectSelCh, 0,
                             selected, kClientAll, 0);
        m_api->MAPI_setValue(NSMapModule::kBackupKeySelect, NSMapParam::kBackupKeySelect::kKeySelectGEQ, 0,
                             geq, kClientAll, 0);
    }
    if (host != 0)
        return DSL_failed(host) ? DSL_normalised(host) : DSL_failedCode;
    return loaded;
}

// ---- the stream slots

long OrlanIMemAPI::MAPI_saveViaStream(QDataStream& stream) {
    using Document = NS_Utilities::TDocuSaveLoad_zel7a;
    if (!m_companion)
        return Document::DSL_failedCode;
    QMutexLocker lock(m_mutex);
    return Document::DSL_normalised(m_companion->DSL_writeDocument(stream, kEditorStream));
}

long OrlanIMemAPI::MAPI_loadViaStream(QDataStream& stream) {
    using Document = NS_Utilities::TDocuSaveLoad_zel7a;
    QIODevice* device = stream.device();
    // The stream is read whole once, applying nothing, before anything of the open show goes (as
    // a file is), and then read again for the load. A device already inside a transaction of the
    // caller's cannot be read twice.
    if (!m_companion || !device || device->isTransactionStarted())
        return Document::DSL_failedCode;
    long trial = 0;
    {
        QMutexLocker lock(m_mutex);
        device->startTransaction();
        trial = m_companion->DSL_readOnTrial(stream, kEditorStream);
        device->rollbackTransaction();
    }
    if (Document::DSL_failed(trial))
        return Document::DSL_normalised(trial);
    // A stream holds a whole document: the load starts from a cleared memory, as File > Open of
    // the same bytes does, so that nothing of the open show stays behind. The document's own state
    // (its path, name and modified mark) is the host's, whose file holds the stream.
    {
        TMemoryMutexRelease unlocked(lockableMemoryMutex());
        // The library files open in the panes go with the memory they were read into, as at
        // File > Open: modified ones only when the user lets them go.
        if (!libraryFileCloseQuery(nullptr))
            return Document::DSL_cancelled;
        m_companion->clearMemory(kEditorStream, false);
    }
    QMutexLocker lock(m_mutex);
    stream.resetStatus();
    return Document::DSL_normalised(m_companion->DSL_readDocument(stream, kEditorStream));
}

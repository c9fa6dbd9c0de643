/*
 * Works on one library entry held in memory as a map from block code to bytes. A record from
 * outside passes checkedRecord before it may replace the one in m_image, and the field setters
 * change a copy of the record that replaces it only on success. store and recall move the record
 * between the image and the selected channel through readChannel and writeChannel. The undo calls
 * write back m_channelCopy, so saveRecallUndoImage has to run before the change that may be
 * undone.
 */
#include "console/libraries/CLibAccessFile.h"

#include "console/libraries/CLibraryBase.h"
#include "console/libraries/LibraryModules.h"
#include "console/model/CPlugin.h"
#include "memapi/IMemAPI.h"

#include <cstring>

using namespace NSLibModule;

CLibAccessFile::CLibAccessFile(IMemAPI* api, int kind, CLibraryBase* library, CPlugin* pluginStore)
    : ILibAccessor(api, kind, library, pluginStore) {}

quint8 CLibAccessFile::recordCode() const {
    return NSEntryImage::blockCode(m_kind);
}

// A block that is present but empty counts as no record, so a caller that got true here can index
// the image without a further test.
bool CLibAccessFile::hasRecord() const {
    const auto it = m_image.constFind(recordCode());
    return it != m_image.cend() && !it.value().isEmpty();
}

// The pointer refers to bytes the image holds, so use it at once: replacing the record block or
// clearing the image ends its life.
const quint8* CLibAccessFile::record() const {
    return hasRecord() ? reinterpret_cast<const quint8*>(m_image[recordCode()].constData()) : nullptr;
}

// Validation leaves the accepted record in the library's scratch record, and this copies it out
// from there. The output is assigned last, so after any error it still has its former content.
int CLibAccessFile::checkedRecord(const quint8* data, int length, QByteArray* out) {
    if (m_library == nullptr)
        return kErrNotAvailable;
    if (data == nullptr || length <= 0)
        return kErrWrongDataSize;
    const int r = m_library->validateLibraryRecord(data, quint32(length));
    if (r != kErrNone)
        return r;
    QByteArray checked(qsizetype(m_library->recordSize()), 0);
    // Only the current variant's bytes are copied. The array has the library's full record size,
    // so for a shorter variant the tail stays zero and every record in the image has the same
    // length.
    std::memcpy(checked.data(), m_library->scratchRecord(),
                m_library->variantRecordSize(m_library->currentVariant()));
    *out = checked;
    return kErrNone;
}

// ---- the selected channel

long CLibAccessFile::readChannel(QByteArray* into) {
    int variant = 0, channel = 0;
    if (!selectedChannel(&variant, &channel))
        return kMAPI_Failed;
    // The library fills a buffer of exactly the record size, so an array of another size, such as
    // the empty one the callers pass, is replaced by a zeroed one first.
    if (into->size() != qsizetype(m_library->recordSize()))
        *into = QByteArray(qsizetype(m_library->recordSize()), 0);
    // Seen from the library this is a store, channel to buffer, although no library entry is
    // written.
    const int r = m_library->store(quint16(variant), quint16(channel),
                                   reinterpret_cast<quint8*>(into->data()), quint32(into->size()), false);
    if (r == kErrNone)
        refreshWindows();
    return report(r);
}

// The reverse of readChannel: the library's recall takes the bytes and applies them to the
// selected channel. The flag is 1 for a recall and 0 for an undo. The worker is woken only when
// the settings were accepted.
long CLibAccessFile::writeChannel(const QByteArray& from, int flag) {
    int variant = 0, channel = 0;
    if (!selectedChannel(&variant, &channel))
        return kMAPI_Failed;
    const int r =
        m_library->recall(quint16(variant), quint16(channel), kDirtyMaskAll,
                          reinterpret_cast<const quint8*>(from.constData()), quint32(from.size()), flag != 0);
    if (r == kErrNone)
        wakeWorker();
    return report(r);
}

long CLibAccessFile::store(int, unsigned) {
    if (m_library == nullptr || m_api == nullptr)
        return report(kErrNotAvailable);
    // Read into a copy: a refused store leaves the image as it was.
    QByteArray settings;
    if (readChannel(&settings) != kMAPI_OK)
        return kMAPI_Failed;
    TEntryImage image = m_image;
    image.insert(recordCode(), settings);
    // A scene image also gets the card records, taken from the scene that kLibLast names and put
    // under consecutive block codes, so slot 2 goes to kFirstPluginBlock + 2. Without a plug-in
    // store the blocks are still inserted, filled with zeros.
    if (m_kind == kLibraryScene) {
        const int lastScene = m_api->MAPI_getValue(kBackupLibrary, kLibLast, 0, false, nullptr);
        for (int slot = 0; slot < CPlugin::kSlots; slot++) {
            QByteArray card(NSEntryImage::kPluginRecordBytes, 0);
            if (m_pluginStore != nullptr)
                m_pluginStore->getEntry(slot, lastScene, card.data());
            image.insert(quint8(NSEntryImage::kFirstPluginBlock + slot), card);
        }
    }
    m_image = image;
    return succeed();
}

// Only the record block goes to the channel. A scene's card blocks stay in the image.
long CLibAccessFile::recall(int, unsigned) {
    if (m_library == nullptr || m_api == nullptr || !hasRecord())
        return report(kErrNotAvailable);
    return writeChannel(m_image[recordCode()], 1);
}

// Empties the record and the card blocks together. The saved channel copy is separate and
// survives, so an undo can still use it.
long CLibAccessFile::clear(int) {
    m_image.clear();
    return succeed();
}

// Writes the saved settings back to the channel selected now, and leaves the image alone. Without
// an earlier saveRecallUndoImage there is nothing to write and the call is refused.
long CLibAccessFile::undoStore(unsigned) {
    if (m_library == nullptr || m_api == nullptr || !m_channelCopy.contains(recordCode()))
        return report(kErrNotAvailable);
    return writeChannel(m_channelCopy[recordCode()], 0);
}

long CLibAccessFile::undoRecall(unsigned mask, int) {
    return undoStore(mask);
}

long CLibAccessFile::undoClear(unsigned mask) {
    return undoStore(mask);
}

long CLibAccessFile::saveRecallUndoImage() {
    if (m_library == nullptr || m_api == nullptr)
        return report(kErrNotAvailable);
    // The old copy is dropped before the read. If the read fails, a later undo is refused instead
    // of bringing back settings from an earlier operation.
    m_channelCopy.clear();
    QByteArray settings;
    if (readChannel(&settings) != kMAPI_OK)
        return kMAPI_Failed;
    m_channelCopy.insert(recordCode(), settings);
    return succeed();
}

// ---- records and images

long CLibAccessFile::getEntryData(int, QByteArray* out) {
    if (!hasRecord())
        return report(kErrNotAvailable);
    // A null output is allowed, which makes the call a test for a record.
    if (out != nullptr)
        *out = m_image[recordCode()];
    return succeed();
}

long CLibAccessFile::setEntryData(int, const quint8* data, int length, unsigned, int) {
    QByteArray checked;
    const int r = checkedRecord(data, length, &checked);
    if (r != kErrNone)
        return report(r);
    // Only the record block is replaced; card blocks already in a scene image are kept.
    m_image.insert(recordCode(), checked);
    return succeed();
}

long CLibAccessFile::checkEntryData(int, const quint8* data, int length, int) {
    if (m_library == nullptr)
        return report(kErrNotAvailable);
    // The check leaves the library as between operations.
    const CCollectionBase::TOperationMarks marks = m_library->operationMarks();
    QByteArray checked;
    // The converted record is thrown away, since only the verdict is wanted. The marks are put
    // back after a refusal as well as after a pass.
    const int r = checkedRecord(data, length, &checked);
    m_library->setOperationMarks(marks);
    return report(r);
}

// Answers without report() or succeed(), so asking does not disturb the text of the last error. An
// empty image is a valid question with the answer false.
long CLibAccessFile::isValid(int, bool* out) {
    if (out != nullptr)
        *out = hasRecord();
    return kMAPI_OK;
}

long CLibAccessFile::getEntryImage(int, QByteArray* out) {
    if (m_image.isEmpty())
        return report(kErrNotAvailable);
    if (out != nullptr)
        *out = NSEntryImage::encode(m_image);
    return succeed();
}

// The new image is built beside the old one and assigned after the last block has passed. Because
// the whole map is replaced, a scene image that comes without card blocks also removes the cards
// held before.
long CLibAccessFile::setEntryImage(int, const quint8* data, int length, unsigned, int) {
    TEntryImage incoming;
    if (!NSEntryImage::decode(data, length, &incoming) || !incoming.contains(recordCode()))
        return report(kErrWrongDataSize);
    TEntryImage image;
    for (auto it = incoming.cbegin(); it != incoming.cend(); ++it) {
        if (it.key() == recordCode()) {
            QByteArray checked;
            const int r = checkedRecord(reinterpret_cast<const quint8*>(it.value().constData()),
                                        int(it.value().size()), &checked);
            if (r != kErrNone)
                return report(r);
            image.insert(it.key(), checked);
        } else if (m_kind == kLibraryScene && it.key() >= NSEntryImage::kFirstPluginBlock &&
                   it.key() <= NSEntryImage::kLastPluginBlock &&
                   it.value().size() == NSEntryImage::kPluginRecordBytes) {
            // A card record is taken byte for byte; only its size is checked, while the library
            // record above may be converted.
            image.insert(it.key(), it.value());
        } else {
            return report(kErrWrongDataSize);
        }
    }
    m_image = image;
    return succeed();
}

long CLibAccessFile::getPluginData(int, int slot, QByteArray* out) {
    const auto it = m_image.constFind(quint8(NSEntryImage::kFirstPluginBlock + slot));
    // The slot range is tested before the lookup result counts. Slot -1 would name the block just
    // before the first card, which could exist as something else.
    if (slot < 0 || slot >= CPlugin::kSlots || it == m_image.cend())
        return report(kErrNotAvailable);
    if (out != nullptr)
        *out = it.value();
    return succeed();
}

// Cards belong to scenes only. A card may be set before there is a record, and then the image
// holds cards while hasRecord() is still false.
long CLibAccessFile::setPluginData(int, int slot, const quint8* data, int length, unsigned, int) {
    if (m_kind != kLibraryScene || slot < 0 || slot >= CPlugin::kSlots)
        return report(kErrNotAvailable);
    if (data == nullptr || length != NSEntryImage::kPluginRecordBytes)
        return report(kErrWrongDataSize);
    m_image.insert(quint8(NSEntryImage::kFirstPluginBlock + slot),
                   QByteArray(reinterpret_cast<const char*>(data), length));
    return succeed();
}

// ---- the record in the image

namespace {
// Runs a record-level writer on a copy of the image's record (an empty one when there is none)
// and keeps the copy only when the writer succeeded.
template <typename Write>
int editRecord(CLibraryBase* library, TEntryImage& image, quint8 code, Write&& write) {
    if (library == nullptr)
        return kErrNotAvailable;
    const auto it = image.constFind(code);
    // With no record yet, the writer starts from zeros of full size, so setting a single field on
    // an empty image can create the record.
    QByteArray record = it != image.cend() && !it.value().isEmpty()
                            ? it.value()
                            : QByteArray(qsizetype(library->recordSize()), 0);
    // data() detaches the array from the bytes it shares with the image. The writer therefore
    // changes a private copy, and an error halfway leaves the stored record intact.
    const int r = write(reinterpret_cast<quint8*>(record.data()));
    if (r == kErrNone)
        image.insert(code, record);
    return r;
}
} // namespace

// The call is written with r as the record to change. That r is the lambda's parameter, so each
// use below must name it so.
#define ZEL7A_EDIT_RECORD(call)                                                                              \
    report(editRecord(m_library, m_image, recordCode(), [&](quint8* r) { return int(m_library->call); }))
// The record is tested before the library is used. A record gets into the image only through paths
// that needed a library, so one test serves for both.
#define ZEL7A_READ_RECORD(call) (record() == nullptr ? report(kErrNotAvailable) : report(m_library->call))

long CLibAccessFile::setTitle(int, const char* title) {
    return ZEL7A_EDIT_RECORD(recordSetTitle(r, title));
}

long CLibAccessFile::getTitle(int, char* out) {
    // An entry without a record has a title too, the fixed text for no data, and the call
    // succeeds. The output needs room for kTitleBytes plus the terminating zero.
    if (!hasRecord()) {
        std::memcpy(out, CLibraryBase::kNoDataTitle, CLibraryBase::kTitleBytes);
        out[CLibraryBase::kTitleBytes] = 0;
        return succeed();
    }
    return m_library != nullptr ? report(m_library->recordGetTitle(record(), out)) : report(kErrNotAvailable);
}

long CLibAccessFile::setProtect(int, bool on) {
    return ZEL7A_EDIT_RECORD(recordSetProtectBit(r, on));
}

long CLibAccessFile::getProtect(int, quint16* out) {
    if (!hasRecord())
        return report(kErrNotAvailable);
    if (out != nullptr)
        *out = CLibraryBase::recordProtect(record()) ? 1 : 0;
    return succeed();
}

// An image has no place in the library that could be read-only, so the question is refused. The
// output is still set to false for callers that look at it regardless.
long CLibAccessFile::isReadOnly(int, bool* out) {
    if (out != nullptr)
        *out = false;
    return report(kErrNotAvailable);
}

long CLibAccessFile::isUserReadOnly(int, bool* out) {
    if (out != nullptr)
        *out = false;
    return report(kErrNotAvailable);
}

// The mask is left unnamed because the edit stays in the image and nothing is sent.
long CLibAccessFile::setInPatchLink(int, int number, bool on, unsigned) {
    return ZEL7A_EDIT_RECORD(recordSetInPatchLink(r, number, on));
}
long CLibAccessFile::getInPatchLink(int, int* number, bool* on) {
    return ZEL7A_READ_RECORD(recordGetInPatchLink(record(), number, on));
}
long CLibAccessFile::setOutPatchLink(int, int number, bool on, unsigned) {
    return ZEL7A_EDIT_RECORD(recordSetOutPatchLink(r, number, on));
}
long CLibAccessFile::getOutPatchLink(int, int* number, bool* on) {
    return ZEL7A_READ_RECORD(recordGetOutPatchLink(record(), number, on));
}
long CLibAccessFile::setHaPatchLink(int, int number, bool on, unsigned) {
    return ZEL7A_EDIT_RECORD(recordSetHaPatchLink(r, number, on));
}
long CLibAccessFile::getHaPatchLink(int, int* number, bool* on) {
    return ZEL7A_READ_RECORD(recordGetHaPatchLink(record(), number, on));
}
long CLibAccessFile::setComment(int, const char* text, int length, unsigned) {
    return ZEL7A_EDIT_RECORD(recordSetComment(r, text, length));
}
long CLibAccessFile::getComment(int, char* out) {
    return ZEL7A_READ_RECORD(recordGetComment(record(), out));
}
// Unlike the other setters here, this one hands the mask on to the record writer.
long CLibAccessFile::setMidiMessage(int, const quint8* message, bool transmit, unsigned mask) {
    return ZEL7A_EDIT_RECORD(recordSetMidiMessage(r, message, transmit, mask));
}
long CLibAccessFile::getMidiMessage(int, quint8* message, bool* transmit) {
    return ZEL7A_READ_RECORD(recordGetMidiMessage(record(), message, transmit));
}
long CLibAccessFile::setGpiOut(int, int output, int value, unsigned) {
    return ZEL7A_EDIT_RECORD(recordSetGpiOut(r, output, value));
}
long CLibAccessFile::getGpiOut(int, int output, int* value) {
    return ZEL7A_READ_RECORD(recordGetGpiOut(record(), output, value));
}
long CLibAccessFile::setRemoteTransport(int, int remote, int transport, unsigned) {
    return ZEL7A_EDIT_RECORD(recordSetRemoteTransport(r, remote, transport));
}
long CLibAccessFile::getRemoteTransport(int, int* remote, int* transport) {
    return ZEL7A_READ_RECORD(recordGetRemoteTransport(record(), remote, transport));
}
long CLibAccessFile::setRecallSafe(int, bool on, unsigned) {
    return ZEL7A_EDIT_RECORD(recordSetRecallSafeOn(r, on));
}
long CLibAccessFile::setProgramDelay(int, int delay, bool enable, unsigned) {
    return ZEL7A_EDIT_RECORD(recordSetProgramDelay(r, delay, enable));
}
long CLibAccessFile::getProgramDelay(int, int* delay, bool* enable) {
    return ZEL7A_READ_RECORD(recordGetProgramDelay(record(), delay, enable));
}

// Both outputs are cleared first, so they are defined after an error too. The library gives the
// mode as a number, and any value but 0 becomes true.
long CLibAccessFile::getRecallSafe(int, bool* on, bool* mode) {
    if (on != nullptr)
        *on = false;
    if (mode != nullptr)
        *mode = false;
    if (record() == nullptr)
        return report(kErrNotAvailable);
    bool safe = false;
    int protectMode = 0;
    const int r = m_library->recordGetRecallSafe(record(), &safe, &protectMode);
    if (r == kErrNone) {
        if (on != nullptr)
            *on = safe;
        if (mode != nullptr)
            *mode = protectMode != 0;
    }
    return report(r);
}

long CLibAccessFile::setDateTime(int, const QDate& date, const QTime& time, unsigned) {
    // Other kinds have no date to set: the call succeeds and changes nothing.
    if (m_kind != kLibraryScene)
        return succeed();
    // The years 2000 to 2255 are 256 values, as many as one byte can tell apart. 1999 and 2256 are
    // refused before anything is packed.
    if (!date.isValid() || !time.isValid() || date.year() < 2000 || date.year() > 2255)
        return report(kErrOutOfRange);
    quint8 six[6];
    packDateTime(date, time, six);
    return ZEL7A_EDIT_RECORD(recordSetDateTime(r, six));
}

long CLibAccessFile::getDateTime(int, QDate* date, QTime* time) {
    if (record() == nullptr || m_library == nullptr)
        return report(kErrNotAvailable);
    quint8 six[6];
    const int r = m_library->recordGetDateTime(record(), six);
    // Date and time are written only after a successful read; otherwise the caller's values stay.
    if (r == kErrNone)
        unpackDateTime(six, date, time);
    return report(r);
}

#undef ZEL7A_EDIT_RECORD
#undef ZEL7A_READ_RECORD

long CLibAccessFile::entrySize(int entry, int* out) {
    // A negative number or a missing library gives size 0. The output then receives 0 and the call
    // reports out of range.
    const int size =
        m_library != nullptr && entry >= 0 ? int(m_library->variantRecordSize(quint16(entry))) : 0;
    if (out != nullptr)
        *out = size;
    return size != 0 ? succeed() : report(kErrOutOfRange);
}

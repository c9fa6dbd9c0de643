// Raw library entries through the memory API: stored entries, the current
// settings of a channel (entries above the last), collection items and the
// plug-in card store, read and written as whole records.

#include "console/libraries/CLibraryBase.h"
#include "console/libraries/MemoryLibraries.h"
#include "console/link/BulkTypeTable.h"
#include "console/link/OrlanCMixerMemory.h"
#include "console/link/OrlanIMemAPI.h"
#include "console/model/CCollectionBase.h"
#include "console/model/CPlugin.h"

#include <QMutexLocker>

namespace {
// Library numbers -1 to -7 name collections. Number n sits at index -n - 1, so -1 is index 0 and
// -7 is index 6.
constexpr int kCollections = 7;
// Keeps the low nine bits of an entry number, 0 to 511, so 513 becomes 1. The same mask cuts out
// the scene on a card slot and the channel of a collection item.
constexpr int kSceneMask = 511;
} // namespace

// The record size is reported before the buffer is checked, so a caller can learn it from a call
// with no buffer. Only collections answer such a call with kMAPI_OK; the card store and the
// ordinary libraries report the size and still return kMAPI_Failed. Each nonzero model code
// becomes kMAPI_Failed, so the reason for a refusal is lost here.
long OrlanIMemAPI::MAPI_readLibraryEntry(bool keepTitles, int library, unsigned short entry, int, void* buffer,
                                         int size, long* recordSize) {
    QMutexLocker lock(m_mutex);
    if (!m_model)
        return kMAPI_Failed;
    auto* out = static_cast<std::uint8_t*>(buffer);
    if (library == CPlugin::kLibraryNumber) {
        if (recordSize)
            *recordSize = long(CPlugin::kRecordBytes);
        if (!out || size < int(CPlugin::kRecordBytes) || !m_model->plugin())
            return kMAPI_Failed;
        // The quotient picks the card slot and the low nine bits pick the scene on it.
        return m_model->plugin()->getEntry(entry / CPlugin::kEntryStride, entry & kSceneMask, out) == 0 ? kMAPI_OK
                                                                                                    : kMAPI_Failed;
    }
    // A number below -7 skips this branch and fails further down, where it gets no library.
    if (library < 0 && library >= -kCollections) {
        const unsigned index = unsigned(-library - 1);
        CCollectionBase* c = m_model->collections() && index < m_model->collectionCount()
                                 ? m_model->collections()[index]
                                 : nullptr;
        if (!c)
            return kMAPI_Failed;
        if (recordSize)
            *recordSize = long(c->recordSize());
        if (!out)
            return kMAPI_OK;
        // A negative size is taken as 0; cast directly, -1 would turn into 4294967295 and pass for
        // a huge buffer.
        return c->store(0, entry & kSceneMask, out, std::uint32_t(std::max(size, 0)), keepTitles) == 0 ? kMAPI_OK
                                                                                                     : kMAPI_Failed;
    }
    CLibraryBase* lib = library >= 0 && library < kLibraryKindCount ? libraryOf(*m_model, library) : nullptr;
    if (!lib)
        return kMAPI_Failed;
    if (recordSize)
        *recordSize = long(lib->recordSize());
    if (!out || size <= 0)
        return kMAPI_Failed;
    // Numbers above the last stored entry mean a channel's current settings. The row gives the
    // layout variant and the first number of its range: with a base of 512, entry 515 is channel
    // 3. A number that no row covers fails.
    if (entry > lib->lastEntryNumber()) {
        const TBulkTypeDesc* row = bulkTypeByEntry(library, entry);
        if (!row)
            return kMAPI_Failed;
        return lib->store(std::uint16_t(row->variant), std::uint16_t(entry - row->base), out, std::uint32_t(size),
                          keepTitles) == 0
                   ? kMAPI_OK
                   : kMAPI_Failed;
    }
    return lib->getEntryRecord(entry, out, std::uint32_t(size)) == 0 ? kMAPI_OK : kMAPI_Failed;
}

// Unlike the read, this returns the model's own codes: 0 for success, -3 when the target or data
// is missing, -6 for a wrong card record. Those two leave the method at once, so no listener is
// told.
long OrlanIMemAPI::MAPI_writeLibraryEntry(int library, unsigned short entry, int, const void* data, int size,
                                          bool flag) {
    long result = -3;
    {
        QMutexLocker lock(m_mutex);
        if (!m_model)
            return -3;
        // Takes the console's bits out of the full dirty mask, so the write is marked for the
        // other clients but not for the console.
        const unsigned mask = MAPI_dirtyMaskAll(nullptr) & ~MAPI_dirtyMaskConsole(nullptr);
        const bool recallFlag = !flag;
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        if (library == CPlugin::kLibraryNumber) {
            CPlugin* plugin = m_model->plugin();
            if (!plugin)
                return -3;
            // Size 0 means clear and needs no data. Any other size must be exactly one card record
            // with a buffer behind it.
            if (size == 0)
                result = plugin->clearEntry(entry / CPlugin::kEntryStride, entry & kSceneMask);
            else if (size == int(CPlugin::kRecordBytes) && bytes)
                result = plugin->putEntry(entry / CPlugin::kEntryStride, entry & kSceneMask, bytes, true);
            else
                return -6;
        } else if (library < 0) {
            const unsigned index = unsigned(-library - 1);
            CCollectionBase* c = library >= -kCollections && m_model->collections() &&
                                         index < m_model->collectionCount()
                                     ? m_model->collections()[index]
                                     : nullptr;
            if (!c || !bytes)
                return -3;
            // The record is first put to recallRecord, and a refusal there ends the write before
            // recall runs. With no bytes there is nothing to check, and recall is called with
            // length 0.
            result = size > 0 ? c->recallRecord(bytes, std::uint32_t(size)) : 0;
            if (result == 0)
                result = c->recall(0, entry & kSceneMask, mask, bytes, std::uint32_t(std::max(size, 0)), recallFlag);
        } else {
            CLibraryBase* lib = library < kLibraryKindCount ? libraryOf(*m_model, library) : nullptr;
            if (!lib)
                return -3;
            if (entry > lib->lastEntryNumber()) {
                const TBulkTypeDesc* row = bulkTypeByEntry(library, entry);
                if (!row)
                    return -3;
                result = 0;
                // Without data or with no positive size nothing is recalled, and the result stays
                // 0.
                if (bytes && size > 0) {
                    result = lib->recallRecord(bytes, std::uint32_t(size));
                    if (result == 0)
                        result = lib->recall(std::uint16_t(row->variant), std::uint16_t(entry - row->base), mask, bytes,
                                             std::uint32_t(size), recallFlag);
                }
            } else if (entry <= lib->fixedReadOnlyMax()) {
                // Entries up to the fixed maximum are skipped but reported as success, so a caller
                // writing a whole library in a loop need not leave them out.
                result = 0;
            } else if (size == 0) {
                result = library == 0 ? lib->clearEntryWithEditUndo(entry, true, mask) : lib->clearEntry(entry, mask);
                // These two codes from a clear count as done. A missing library, which also gives
                // -3, has already returned above.
                if (result == -2 || result == -3)
                    result = 0;
            } else if (bytes && size > 0) {
                // Entries travel padded to the library's record size.
                result = lib->validateLibraryRecord(bytes, std::uint32_t(size));
                // Runs only after the record has passed validation, so a refused record never
                // reaches the stored entry.
                if (result == 0)
                    result = lib->putEntryRecord(entry, bytes, std::uint32_t(size), mask, true, true);
            } else {
                // Null data with a positive size writes nothing.
                return -3;
            }
        }
    }
    // This method's own lock has ended with the block above, so the worker and the signal's
    // receivers are not held up by it.
    if (result == 0) {
        wakeWorker();
        emitLibAttrChanged(library, entry, 0);
    }
    return result;
}

// Raw access to library entries, collections and the plug-in card store through the memory API
// (MAPI_readLibraryEntry, MAPI_writeLibraryEntry), and the libraries' read-only maxima as the
// memory API handles them around a document load and a synchronisation.
#include "console/libraries/CLibraryBase.h"
#include "console/libraries/COrlanLibInfo.h"
#include "console/libraries/MemoryLibraries.h"
#include "console/link/BulkTypeTable.h"
#include "console/link/OrlanCMixerMemory.h"
#include "console/link/OrlanIMemAPI.h"
#include "console/link/SideMarkClients.h"
#include "console/model/CCollectionBase.h"
#include "console/model/CPlugin.h"
#include "console/model/MemoryEvents.h"
#include "console/model/MemoryResult.h"
#include "console/model/MemoryTables.h"
#include "memapi/MemAPITask_zel7a.h"

#include <QMutexLocker>
#include <QRecursiveMutex>

namespace {
// The current settings of a channel are named by entry numbers above a library's last entry: from
// 512 for the input side, from 256 where no data-type row names the entry.
constexpr int kCurrentSettingsBase = 512;
constexpr int kCurrentSettingsLowBase = 256;
constexpr int kLastCollectionNumber = 20; // library numbers -1 to -20 name collections when written

CPlugin* pluginOf(OrlanCMixerMemory* model) {
    return model ? model->plugin() : nullptr;
}

CCollectionBase* collectionOf(OrlanCMixerMemory* model, int library) {
    const unsigned index = unsigned(-library - 1);
    if (!model || !model->collections() || index >= model->collectionCount())
        return nullptr;
    return model->collections()[index];
}

long plainResult(int modelCode) {
    return modelCode == kErrNone ? kMAPI_OK : kMAPI_Failed;
}
} // namespace

long OrlanIMemAPI::MAPI_readLibraryEntry(bool keepTitles, int library, unsigned short entry, int,
                                         void* buffer, int size, long* recordSize) {
    QMutexLocker lock(m_mutex);
    auto* out = static_cast<std::uint8_t*>(buffer);
    if (library == CPlugin::kLibraryNumber) {
        CPlugin* plugin = pluginOf(m_model);
        if (recordSize)
            *recordSize = long(CPlugin::kRecordBytes);
        if (!plugin || !buffer || size < int(CPlugin::kRecordBytes))
            return kMAPI_Failed;
        return plainResult(plugin->getEntry(entry / CPlugin::kEntryStride, entry & 511, buffer));
    }
    if (library < 0) {
        CCollectionBase* collection = collectionOf(m_model, library);
        if (!collection)
            return kMAPI_Failed;
        if (recordSize)
            *recordSize = long(collection->recordSize());
        if (!buffer)
            return kMAPI_OK; // a size query
        if (size < 0)
            return kMAPI_Failed;
        return plainResult(collection->store(0, entry & 511, out, std::uint32_t(size), keepTitles));
    }
    CLibraryBase* lib = m_model ? libraryOf(*m_model, library) : nullptr;
    if (!lib)
        return kMAPI_Failed;
    if (recordSize)
        *recordSize = long(lib->recordSize());
    if (!buffer || size < 0)
        return kMAPI_Failed;
    if (entry > lib->lastEntryNumber()) {
        // The current settings of a channel: the data-type row names the layout and the first
        // channel; an entry no row names counts from 512 (or 256).
        std::uint16_t variant = 0;
        int channel =
            entry >= kCurrentSettingsBase ? entry - kCurrentSettingsBase : entry - kCurrentSettingsLowBase;
        if (const TBulkTypeDesc* row = bulkTypeByEntry(library, entry)) {
            variant = std::uint16_t(row->variant);
            channel = entry - row->base;
        }
        if (channel < 0)
            return kMAPI_Failed;
        return plainResult(lib->store(variant, std::uint16_t(channel), out, std::uint32_t(size), keepTitles));
    }
    return plainResult(lib->getEntryRecord(entry, out, std::uint32_t(size)));
}

long OrlanIMemAPI::writeEntryInto(OrlanCMixerMemory* model, int library, unsigned short entry,
                                  const std::uint8_t* record, int size, bool flag) {
    const std::uint32_t mask = kClientAllButConsole;
    const bool recallFlag = !flag;
    if (library == CPlugin::kLibraryNumber) {
        CPlugin* plugin = pluginOf(model);
        const int slot = entry / CPlugin::kEntryStride;
        if (!plugin)
            return kErrNotAvailable;
        if (size != 0 && size != int(CPlugin::kRecordBytes))
            return kErrWrongDataSize;
        if (size != 0 && !record)
            return kErrNotAvailable;
        return size == 0 ? plugin->clearEntry(slot, entry & 511)
                         : plugin->putEntry(slot, entry & 511, record, true);
    }
    if (library < 0) {
        CCollectionBase* collection =
            library >= -kLastCollectionNumber ? collectionOf(model, library) : nullptr;
        if (!collection || !record)
            return kErrNotAvailable;
        const auto channel = std::uint16_t(entry & 511);
        const auto length = std::uint32_t(qMax(size, 0));
        TMemResult result = size <= 0 ? kErrNone : collection->recallRecord(record, length);
        if (result != kErrNone)
            return result;
        return collection->recall(0, channel, mask, record, length, recallFlag);
    }
    CLibraryBase* lib = model ? libraryOf(*model, library) : nullptr;
    if (!lib)
        return kErrNotAvailable;
    if (entry > lib->lastEntryNumber()) {
        const TBulkTypeDesc* row = bulkTypeByEntry(library, entry);
        if (!row)
            return kErrNotAvailable;
        if (size <= 0)
            return kErrNone;
        if (!record)
            return kErrNotAvailable;
        const TMemResult checked = lib->recallRecord(record, std::uint32_t(size));
        if (checked != kErrNone)
            return checked;
        return lib->recall(std::uint16_t(row->variant), std::uint16_t(entry - row->base), mask, record,
                           std::uint32_t(size), recallFlag);
    }
    if (entry <= lib->fixedReadOnlyMax())
        return kErrNone; // presets are never written
    if (size == 0) {
        TMemResult result = library == kLibraryScene ? lib->clearEntryWithEditUndo(entry, true, mask)
                                                     : lib->clearEntry(entry, mask);
        if (result == kErrInvalidCheckSum || result == kErrNotAvailable)
            result = kErrNone; // an entry that held nothing is clear
        return result;
    }
    if (!record || size < 0)
        return kErrNotAvailable; // nothing to store: a record would be read from nowhere
    const TMemResult checked = lib->recallRecord(record, std::uint32_t(size));
    if (checked != kErrNone)
        return checked;
    return lib->putEntryRecord(entry, record, std::uint32_t(size), mask, true, true);
}

long OrlanIMemAPI::MAPI_writeLibraryEntry(int library, unsigned short entry, int, const void* data, int size,
                                          bool flag) {
    long result = kErrNotAvailable;
    {
        QMutexLocker lock(m_mutex);
        // The write is never the console's to hear of (files, downloads), nor is what it leaves
        // besides the entry: the edit flags a recall raises, the library's edit and undo state.
        ScopedSideMarkClients sideMarks(m_model, false);
        result = writeEntryInto(m_model, library, entry, static_cast<const std::uint8_t*>(data), size, flag);
    }
    if (result == kErrNone) {
        if (MemAPITask_zel7a* task = MAPI_task(nullptr))
            task->alert(true);
        emitLibAttrChanged(library, entry, 0);
    }
    return result;
}

OrlanIMemAPI::TFreshMemory::TFreshMemory() = default;
OrlanIMemAPI::TFreshMemory::~TFreshMemory() = default;

std::unique_ptr<OrlanIMemAPI::TFreshMemory> OrlanIMemAPI::makeFreshMemory() const {
    if (!OrlanCMixerMemory::tablesUsable(nullptr))
        return nullptr;
    auto fresh = std::make_unique<TFreshMemory>();
    // Built as replaceModel builds the memory of a cleared document.
    fresh->tables = std::make_unique<TMemoryTables>(builtinMemoryTables());
    try {
        // Tied to no memory API: what happens in it reaches no window, client or console.
        fresh->model = std::make_unique<OrlanCMixerMemory>(nullptr, fresh->tables.get());
    } catch (const std::exception& e) {
        qWarning("memory model not built: %s", e.what());
        return nullptr;
    }
    return fresh;
}

long OrlanIMemAPI::writeFreshEntry(TFreshMemory& fresh, int library, unsigned short entry, const void* data,
                                   int size) {
    return writeEntryInto(fresh.model.get(), library, entry, static_cast<const std::uint8_t*>(data), size,
                          true);
}

void OrlanIMemAPI::setLibraryReadOnlyMax(int library, int number, bool quiet) {
    if (library < 0 || library >= kLibraryKindCount)
        return;
    {
        QMutexLocker lock(m_mutex);
        CLibraryBase* lib = m_model ? libraryOf(*m_model, library) : nullptr;
        if (!lib)
            return;
        lib->setReadOnlyMax(std::uint16_t(number), 0, 0);
    }
    if (!quiet)
        emitLibAttrChanged(library, 0, 0);
}

void OrlanIMemAPI::saveSceneReadOnlyMax(bool quiet) {
    QMutexLocker lock(m_mutex);
    const CLibraryBase* scenes = m_model ? libraryOf(*m_model, kLibraryScene) : nullptr;
    if (!scenes)
        return;
    m_savedReadOnlyMax.insert(kLibraryScene, scenes->readOnlyMax());
    setLibraryReadOnlyMax(kLibraryScene, 0, quiet);
}

void OrlanIMemAPI::restoreReadOnlyMaxima(bool quiet) {
    QMap<int, int> saved;
    {
        QMutexLocker lock(m_mutex);
        saved.swap(m_savedReadOnlyMax);
    }
    for (auto it = saved.cbegin(); it != saved.cend(); ++it)
        setLibraryReadOnlyMax(it.key(), it.value(), quiet);
}

void OrlanIMemAPI::clearLibraryInfoUndo() {
    QMutexLocker lock(m_mutex);
    for (COrlanLibInfoBase* object : std::as_const(m_libraryInfo))
        object->set_lib_clear_undo(true);
}

void OrlanIMemAPI::releaseLibraryInfoLock(int library, int entry) {
    COrlanLibInfoBase* object = nullptr;
    MAPI_libraryInfo(library, entry, &object, nullptr, 0, 0);
    if (!object || !object->mutex())
        return;
    if (object->mutex() == m_mutex) {
        // Through the memory mutex's own type, so that the holder and depth it keeps stay true;
        // and never when this thread does not hold it.
        if (m_mutex->heldByCurrentThread())
            m_mutex->unlock();
    } else {
        object->mutex()->unlock();
    }
}

int OrlanIMemAPI::isEntryValid(int library, int entry) {
    QMutexLocker lock(m_mutex);
    const int kind = library == CPlugin::kLibraryNumber ? int(kLibraryScene) : library;
    const CLibraryBase* lib =
        m_model && kind >= 0 && kind < kLibraryKindCount ? libraryOf(*m_model, kind) : nullptr;
    return lib && lib->isValidEntry(std::uint16_t(entry & 511), false) ? 1 : 0;
}

bool OrlanIMemAPI::ignoreReadOnlyMaxima() const {
    QMutexLocker lock(m_mutex);
    return m_ignoreReadOnlyMaxima != 0;
}

void OrlanIMemAPI::setIgnoreReadOnlyMaxima(bool ignore) {
    QMutexLocker lock(m_mutex);
    m_ignoreReadOnlyMaxima = ignore ? 1 : 0;
}

bool OrlanIMemAPI::receiveReadOnlyEntries() const {
    QMutexLocker lock(m_mutex);
    return m_receiveReadOnlyEntries != 0;
}

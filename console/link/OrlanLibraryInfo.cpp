// The memory API's library slot objects and library geometry (MAPI_libraryInfo).
#include "console/libraries/CLibAccessFile.h"
#include "console/libraries/CLibAccessMapi.h"
#include "console/libraries/CLibraryBase.h"
#include "console/libraries/COrlanLibInfo.h"
#include "console/libraries/MemoryLibraries.h"
#include "console/link/OrlanCMixerMemory.h"
#include "console/link/OrlanIMemAPI.h"
#include "console/model/CPlugin.h"

#include <QMutexLocker>
#include <limits>

namespace {
constexpr int kCollectionsShown = 7; // libraries -1 to -7
constexpr int kPluginLastScene = 500;
// As signed bytes 0xF2 is -14 and 0xF4 is -12, so slot 1 has the lowest code.
constexpr qint8 kFirstCardSlotCode = -14; // card slots 1-3 as the bulk rows' codes 0xF2-0xF4
constexpr qint8 kLastCardSlotCode = -12;
} // namespace

// Every pointer handed out by MAPI_libraryInfo is dead after this. The sweep's m_releaseFrom can
// stay as it is, because it is a key and not an iterator.
void OrlanIMemAPI::deleteLibraryInfo() {
    qDeleteAll(m_libraryInfo);
    m_libraryInfo.clear();
}

// Sweeps the slot objects in portions and deletes those that hold nothing of their own. It returns
// true when a pass has reached the end: with 10 objects and atMost 4, three calls look at 4, 4 and
// 2, and the third returns true.
bool OrlanIMemAPI::releaseUnheldLibraryInfo(int atMost, int* looked) {
    // Under the memory mutex, as every ask for a slot object is.
    QMutexLocker lock(m_mutex);
    int n = 0;
    // The remembered key may have been removed since the last call; lowerBound then starts at the
    // next higher one.
    auto it = m_libraryInfo.lowerBound(m_releaseFrom);
    for (; it != m_libraryInfo.end() && n < atMost; ++n) {
        if (!it.value()->holdsNothingOfItsOwn()) {
            ++it;
            continue;
        }
        delete it.value();
        // erase gives the following element, so the iterator is not advanced here as it is for a
        // kept object.
        it = m_libraryInfo.erase(it);
    }
    if (looked)
        *looked = n;
    // The next call goes on from here; past the last, it starts over.
    const bool done = it == m_libraryInfo.end();
    // The restart value is the lowest possible key and not 0, because keys can be negative:
    // library 0 with entry -1 gives -4. The key is read only when the iterator is not at the end.
    m_releaseFrom = done ? std::numeric_limits<qint64>::min() : it.key();
    return done;
}

int OrlanIMemAPI::libraryInfoCount() {
    QMutexLocker lock(m_mutex);
    return int(m_libraryInfo.size());
}

// Only the ordinary libraries, from 0 up, have slot objects. For the card store and the
// collections info stays null even though the call succeeds. The objects belong to m_libraryInfo,
// so callers must not delete them.
long OrlanIMemAPI::MAPI_libraryInfo(int library, int entry, COrlanLibInfoBase** info,
                                    TLibraryGeometry* geometry, unsigned accessorKind, qint8 slotCode) {
    // Both outputs are reset before anything can fail, so a failed call leaves no stale pointer or
    // geometry with the caller.
    if (info)
        *info = nullptr;
    if (geometry)
        *geometry = TLibraryGeometry();
    QMutexLocker lock(m_mutex);
    if (library >= 0 && library < kLibraryKindCount) {
        CLibraryBase* lib = m_model ? libraryOf(*m_model, library) : nullptr;
        if (!lib)
            return kMAPI_Failed;
        if (geometry) {
            geometry->firstEntry = lib->firstEntryNumber();
            geometry->lastEntry = lib->lastEntryNumber();
            geometry->fixedReadOnlyMax = lib->fixedReadOnlyMax();
            geometry->recordSize = qint32(lib->recordSize());
            geometry->readOnlyMax = lib->readOnlyMax();
        }
        if (info) {
            const int kind = accessorKind != 0 ? 1 : 0;
            // One object exists per library, entry and kind of accessor. Library 2, entry 5
            // through a file gives 131072 + 20 + 1 = 131093; the same entry through the memory API
            // gives 131092.
            const qint64 key = qint64(library) * 65536 + qint64(qint16(entry)) * 4 + kind;
            auto it = m_libraryInfo.find(key);
            if (it == m_libraryInfo.end()) {
                ILibAccessor* accessor = kind != 0
                                             ? static_cast<ILibAccessor*>(
                                                   new CLibAccessFile(this, library, lib, m_model->plugin()))
                                             : new CLibAccessMapi(this, library, lib, m_model->plugin());
                // The scene library gets the derived class, the others the base. Both are given
                // the memory mutex.
                COrlanLibInfoBase* object = library == kLibraryScene
                                                ? new COrlanLibInfo(this, accessor, entry, m_mutex)
                                                : new COrlanLibInfoBase(this, accessor, entry, m_mutex);
                // A file's entry is the file of every window of the library: each of them is
                // told of its changes.
                if (kind != 0)
                    QObject::connect(object, &COrlanLibInfoBase::fileEntryChanged, object,
                                     [this, library](int changed) {
                                         // The object is sender and context at once, so the
                                         // connection ends when the object is deleted.
                                         emitLibAttrChanged(library, changed, kLibAttrFileEntryChanged);
                                     });
                // Later calls with the same key get this same object until a sweep or
                // deleteLibraryInfo removes it.
                it = m_libraryInfo.insert(key, object);
            }
            *info = it.value();
        }
        // A call that asks for neither output fails, even for a library that exists.
        return info || geometry ? kMAPI_OK : kMAPI_Failed;
    }
    if (library == CPlugin::kLibraryNumber) {
        if (geometry) {
            // Codes -14, -13 and -12 give offsets of one, two and three strides; any other code
            // gives 0. First and last entry move together by that offset.
            const int offset = slotCode >= kFirstCardSlotCode && slotCode <= kLastCardSlotCode
                                   ? (slotCode - kFirstCardSlotCode + 1) * CPlugin::kEntryStride
                                   : 0;
            geometry->firstEntry = quint16(offset);
            geometry->lastEntry = quint16(offset + kPluginLastScene);
            geometry->fixedReadOnlyMax = 1;
            geometry->recordSize = qint32(CPlugin::kRecordBytes);
        }
        return kMAPI_OK;
    }
    if (library < 0 && library >= -kCollectionsShown) {
        const unsigned index = unsigned(-library - 1);
        CCollectionBase* collection = m_model && m_model->collections() && index < m_model->collectionCount()
                                          ? m_model->collections()[index]
                                          : nullptr;
        if (!collection)
            return kMAPI_Failed;
        // The fields not set here keep the defaults from the reset at the top.
        if (geometry) {
            geometry->lastEntry = collection->sliceCount();
            geometry->recordSize = qint32(collection->recordSize());
        }
        return kMAPI_OK;
    }
    return kMAPI_Failed;
}

// Emits no change signal itself.
void OrlanIMemAPI::resetSceneReadOnlyMax() {
    QMutexLocker lock(m_mutex);
    if (CLibraryBase* scenes = m_model ? libraryOf(*m_model, 0) : nullptr)
        scenes->setReadOnlyMax(0, 0, 0);
}

// 0 can also mean that there is no memory model.
int OrlanIMemAPI::MAPI_sceneReadOnlyMax() {
    QMutexLocker lock(m_mutex);
    const CLibraryBase* scenes = m_model ? libraryOf(*m_model, 0) : nullptr;
    return scenes ? scenes->readOnlyMax() : 0;
}

// True only when the current maximum lies above the fixed one: with a fixed 1, a maximum of 20
// counts as raised and 1 does not.
bool OrlanIMemAPI::MAPI_sceneReadOnlyMaxRaised() {
    QMutexLocker lock(m_mutex);
    const CLibraryBase* scenes = m_model ? libraryOf(*m_model, 0) : nullptr;
    return scenes && scenes->fixedReadOnlyMax() < scenes->readOnlyMax();
}

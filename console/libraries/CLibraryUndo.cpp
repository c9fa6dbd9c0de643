// Store, recall and clear undo: records in the library's undo buffers, numbers in kBackupLibrary.
#include "console/libraries/CLibraryBase.h"

#include "console/libraries/LibraryModules.h"
#include "console/libraries/LibraryScopes.h"
#include "console/model/CElement.h"
#include "console/model/CMixerMemory.h"
#include "console/model/ChannelHelpers.h"
#include "console/model/RecordFormat.h"

#include <cstring>

using namespace NSLibModule;

// A library without a key-select module counts as having the preview key off.
bool CLibraryBase::previewKeyOn() const {
    const CElement* keySelect = module(kBackupKeySelect);
    return keySelect != nullptr && keySelect->readRaw(0, kKeySelectPreview, 0) != 0;
}

// Takes bits 3 to 6 of the flags, so flags of 0x28 give 5. When all four are zero, undoStatus()
// reports nothing, whatever the stored status holds.
int CLibraryBase::undoKinds() const {
    return (libraryFlags() >> 3) & 15;
}

int CLibraryBase::undoStatus() const {
    if (undoKinds() == 0)
        return 0;
    // The mask below changes only this returned copy. The stored status keeps its recall bit,
    // which counts again once the preview key is off.
    int status = readState(kLibUndoStatus);
    // No recall undo while the preview shows another scene.
    if ((libraryFlags() & kLibFlagRecallUndo) && previewKeyOn())
        status &= ~kUndoRecall;
    return status;
}

TMemResult CLibraryBase::undoStore(std::uint32_t clientMask) {
    if (!(libraryFlags() & kLibFlagStoreUndo) || !(undoStatus() & kUndoStore))
        return kErrNotAvailable;
    const int entry = readState(kLibStoreUndoNum);
    // The number is an ordinary parameter: one that names no user entry undoes nothing.
    if (entry < firstEntryNumber() || entry > lastEntryNumber())
        return kErrNotAvailable;
    // Narrowed only after the range check on the full int; cast first, 65537 would wrap to entry
    // 1.
    const auto e = std::uint16_t(entry);
    std::uint8_t* record = writableStorage(storageIndex(e));
    if (record == nullptr)
        return kErrNotAvailable;
    // Protection is tested only for an entry whose valid bit is set.
    if (validBit(e) && isProtected(e))
        return kErrProtected;
    raise(kLibEventUndoStarting, e, 1, kUndoStore, 0, clientMask);
    m_storeUndone = true;
    // Exchanged rather than copied, so the buffer afterwards holds what the entry held until now.
    // The listeners get the starting event while the entry still has its old contents, and the
    // state event once it has the new ones.
    swapMemory(record, m_storeUndo.record[0], m_libraryRecordSize);
    raise(kLibEventUndoState, e, 1, kUndoStore, 0, clientMask);
    return kErrNone;
}

// Undoes and redoes with the same call. The present settings go into the spare buffer, the saved
// record is applied, and the two buffers change roles, so calling again returns to where this call
// began. The status bit is left as it is.
TMemResult CLibraryBase::undoRecall(std::uint32_t clientMask, int flag) {
    if (!(libraryFlags() & kLibFlagRecallUndo) || !(undoStatus() & kUndoRecall))
        return kErrNotAvailable;
    if (loadLocked())
        return kErrParamLocked;
    const int variant = readState(kLibRecallUndoVariant);
    const int channel = readState(kLibRecallUndoCh);
    std::uint8_t* saved = m_recallUndo.record[m_recallUndo.current];
    // The undo numbers and status are parameters a peer may set: only settings a recall really
    // kept are applied.
    if (variant < 0 || variant >= variantCount() || !recordChecksumValid(saved))
        return kErrNotAvailable;
    CElement* first = module(0);
    // A nonzero flag asks for the image access that dropRecallUndo() uses to reach the live
    // parameters. It lasts until the method returns, so the entry number below is read under it
    // too.
    ScopedImageAccess image(first, flag != 0);
    const auto d = std::uint16_t(readState(kLibRecallUndoNum));
    raise(kLibEventUndoStarting, d, 1, kUndoRecall, 0, clientMask);
    // Kept and put back at the end, so that a recall already under way finds its own values again.
    const bool savedRecalling = m_recallingEntry;
    const std::uint16_t savedRecalled = m_entryBeingRecalled;
    const bool savedUndoing = m_undoingRecall;
    m_recallingEntry = true;
    m_entryBeingRecalled = d;
    m_undoingRecall = true;

    // The hooks see the record being applied, never the stored entry.
    THookArgs args{std::uint16_t(variant), std::uint16_t(channel), std::uint16_t(readState(kLibLast)), 0,
                   saved};
    std::uint8_t* spare = m_recallUndo.record[1 - m_recallUndo.current];
    selectVariant(std::uint16_t(variant));
    // This has to come before recallChannel(), which replaces the settings being saved here.
    storeRecord(std::uint16_t(variant), std::uint16_t(channel), spare, true);
    {
        ScopedUnlockedSilentWrites internal(first);
        runHook(true, false, &args, clientMask, 1, 0);
        const TCollectionApplyFn savedApply = m_apply;
        // The apply function is taken out for this recall alone and is back before the closing
        // hook runs.
        m_apply = nullptr;
        recallChannel(std::uint16_t(variant), std::uint16_t(channel),
                      clientMask & m_memory->recallClientMask(), saved);
        m_apply = savedApply;
        runHook(true, true, &args, clientMask, 1, 0);
        // kLibLast must be read here, before it is overwritten below. With last 7 and undo number
        // 3, the undo number becomes 7 while now and last become 3, ready for the way back.
        setState(kLibRecallUndoNum, readState(kLibLast), clientMask);
        setState(kLibNow, d, clientMask);
        setState(kLibLast, d, clientMask);
        // With current 0, record[0] was applied and record[1] took the present settings; current
        // becomes 1, so the next undo applies those.
        m_recallUndo.current = std::uint8_t(1 - m_recallUndo.current);
        if (m_index == kLibraryEffect)
            if (CElement* effect = module(kBackupEffectLibrary))
                effect->writeValue(channel, kEffectLibLast, d, kClientAll, 2);
    }
    raise(kLibEventUndoState, d, 1, kUndoRecall, 0, clientMask);
    m_recallingEntry = savedRecalling;
    m_entryBeingRecalled = savedRecalled;
    m_undoingRecall = savedUndoing;
    return kErrNone;
}

// Follows undoStore() with the clear buffer, but has no protection test.
TMemResult CLibraryBase::undoClear(std::uint32_t clientMask) {
    if (!(libraryFlags() & kLibFlagClearUndo) || !(undoStatus() & kUndoClear))
        return kErrNotAvailable;
    const int entry = readState(kLibClearUndoNum);
    if (entry < firstEntryNumber() || entry > lastEntryNumber())
        return kErrNotAvailable;
    std::uint8_t* record = writableStorage(storageIndex(std::uint16_t(entry)));
    if (record == nullptr)
        return kErrNotAvailable;
    raise(kLibEventUndoStarting, entry, 1, kUndoClear, 0, clientMask);
    swapMemory(record, m_clearUndo.record[0], m_libraryRecordSize);
    raise(kLibEventUndoState, entry, 1, kUndoClear, 0, clientMask);
    return kErrNone;
}

void CLibraryBase::dropStoreUndo() {
    if (!(libraryFlags() & kLibFlagStoreUndo))
        return;
    // Back to buffer 0, the one undoStore() exchanges with.
    m_storeUndo.current = 0;
    setState(kLibStoreUndoNum, 0, kClientAll);
    // Starts from the raw state, not from undoStatus(): during a preview that hides the recall
    // bit, and writing its result back would lose the recall undo as well.
    writeState(kLibUndoStatus, readState(kLibUndoStatus) & ~kUndoStore);
}

void CLibraryBase::dropRecallUndo() {
    if (!(libraryFlags() & kLibFlagRecallUndo))
        return;
    m_recallUndo.current = 0;
    // Asked once, before any write; during a preview the same two writes are then repeated on the
    // live parameters.
    const bool preview = previewOn();
    setState(kLibRecallUndoNum, 0, kClientAll);
    writeState(kLibUndoStatus, readState(kLibUndoStatus) & ~kUndoRecall);
    if (preview) {
        // The live parameters, not only their preview copy.
        ScopedImageAccess image(module(0), true);
        setState(kLibRecallUndoNum, 0, kClientAll);
        writeState(kLibUndoStatus, readState(kLibUndoStatus) & ~kUndoRecall);
    }
}

void CLibraryBase::dropEditUndo() {
    // Without an order table there is no edit undo to drop.
    if (m_order == nullptr)
        return;
    const bool preview = previewOn();
    setState(kLibEditUndoNum, 0, kClientAll);
    // A zero status is what makes getUndoRecord() refuse the edit record.
    setState(kLibEditUndoStatus, 0, kClientAll);
    if (preview) {
        ScopedImageAccess image(module(0), true);
        setState(kLibEditUndoNum, 0, kClientAll);
        setState(kLibEditUndoStatus, 0, kClientAll);
    }
}

// Does nothing unless the store undo belongs to this entry, so undo kept for another entry
// survives.
void CLibraryBase::dropStoreUndoOf(std::uint16_t entry) {
    if ((libraryFlags() & kLibFlagStoreUndo) && readState(kLibStoreUndoNum) == entry)
        dropStoreUndo();
}

void CLibraryBase::dropEditUndoOf(std::uint16_t entry) {
    if (m_order != nullptr && readState(kLibEditUndoNum) == entry)
        dropEditUndo();
}

// Copies out the buffer that is current for the kind. The edit record is given only while its
// status is nonzero.
TMemResult CLibraryBase::getUndoRecord(int type, std::uint8_t* out, std::uint32_t length) const {
    const std::uint8_t* record = nullptr;
    switch (type) {
    case kUndoStore:
        record = m_storeUndo.record[m_storeUndo.current];
        break;
    case kUndoRecall:
        record = m_recallUndo.record[m_recallUndo.current];
        break;
    case kUndoClear:
        record = m_clearUndo.record[m_clearUndo.current];
        break;
    case kUndoEdit:
        if (m_order == nullptr || readState(kLibEditUndoStatus) == 0)
            return kErrNotAvailable;
        record = m_editUndo;
        break;
    default:
        return kErrOutOfRange;
    }
    if (record == nullptr)
        return kErrNotAvailable;
    // A missing output buffer gets the same error as a short one. A longer one is accepted, and
    // only the record size is written.
    if (out == nullptr || length < m_libraryRecordSize)
        return kErrBufferTooSmall;
    std::memcpy(out, record, m_libraryRecordSize);
    return kErrNone;
}

// Replaces the buffer's contents only; number and status are not touched. The record is not
// checked here, but undoRecall() tests the checksum before applying it.
TMemResult CLibraryBase::putUndoRecord(int type, const std::uint8_t* record, std::uint32_t length) {
    std::uint8_t* target = nullptr;
    switch (type) {
    case kUndoStore:
        target = m_storeUndo.record[m_storeUndo.current];
        break;
    case kUndoRecall:
        target = m_recallUndo.record[m_recallUndo.current];
        break;
    case kUndoClear:
        target = m_clearUndo.record[m_clearUndo.current];
        break;
    case kUndoEdit:
        target = m_editUndo;
        break;
    default:
        return kErrOutOfRange;
    }
    if (target == nullptr)
        return kErrNotAvailable;
    // Unlike getUndoRecord(), the length must match exactly, so a partial record cannot leave a
    // mixture of old and new bytes.
    if (record == nullptr || length != m_libraryRecordSize)
        return kErrBufferTooSmall;
    std::memcpy(target, record, m_libraryRecordSize);
    return kErrNone;
}

TMemResult CLibraryBase::saveRecallUndoImage(std::uint16_t variant, std::uint16_t channel, bool undoNow,
                                             std::uint32_t clientMask) {
    // With undoNow the variant and channel arguments are ignored, since undoRecall() takes its own
    // from the parameters.
    if (undoNow)
        return undoRecall(clientMask, 0);
    if (!(libraryFlags() & kLibFlagRecallUndo))
        return kErrNotAvailable;
    if (variant >= variantCount())
        return kErrOutOfRange;
    // Goes into the current buffer, the one undoRecall() applies next, together with the number of
    // the last entry.
    storeRecord(variant, channel, m_recallUndo.record[m_recallUndo.current], true);
    setState(kLibRecallUndoNum, readState(kLibLast), clientMask);
    return kErrNone;
}

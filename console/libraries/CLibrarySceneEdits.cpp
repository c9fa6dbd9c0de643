// The scene order table, the clipboard and the scene edits with their one-step undo. Edits
// renumber entries by rotating order-table words; records stay in their store slots and the
// validity bits (kept by storage index) travel with them.
#include "console/libraries/CLibraryBase.h"

#include "console/libraries/LibraryModules.h"
#include "console/model/RecordFormat.h"

#include <cstring>

using namespace NSLibModule;

// The table holds one 16-bit word for each entry from first to last, plus one trailing word. With
// entries 0 to 300 that gives 300 * 2 + 4 = 604 bytes, or 302 words. A library without an order
// table reports 0.
std::uint32_t CLibraryBase::orderTableSize() const {
    return m_order != nullptr ? (std::uint32_t(lastEntryNumber()) - firstEntryNumber()) * 2 + 4 : 0;
}

void CLibraryBase::resetOrderTable() {
    if (m_order == nullptr)
        return;
    const std::uint32_t words = std::uint32_t(lastEntryNumber()) - firstEntryNumber() + 1;
    for (std::uint32_t i = 0; i < words; i++)
        writeOrderWord(i, std::uint16_t(i + firstEntryNumber()));
    // The word after the last entry is no mapping. It holds the fixed read-only limit, and the
    // rotations below stop one word short of it.
    writeOrderWord(words, fixedReadOnlyMax());
}

TMemResult CLibraryBase::getOrderTable(std::uint8_t* out, std::uint32_t length) const {
    if (m_order == nullptr)
        return kErrNotAvailable;
    if (out == nullptr || length < orderTableSize())
        return kErrBufferTooSmall;
    std::memcpy(out, m_order, orderTableSize());
    return kErrNone;
}

TMemResult CLibraryBase::putOrderTable(const std::uint8_t* table, std::uint32_t length) {
    if (m_order == nullptr)
        return kErrNotAvailable;
    // Reading accepts a larger buffer, but writing wants the exact size, so a table made for
    // another number of entries is refused before a byte is copied.
    if (table == nullptr || length != orderTableSize())
        return kErrWrongDataSize;
    std::memcpy(m_order, table, length);
    raise(kLibEventOrderTable, 0, 0, 0, 0, kClientAll);
    return kErrNone;
}

// Moves one order word across the range and shifts the others by one place to close the gap. With
// words A B C D, up gives B C D A and down gives D A B C, so each direction undoes the other. The
// loops run towards the saved word's new place, because each word must be read before it is
// overwritten. The caller must keep from <= to; equal numbers change nothing.
void CLibraryBase::rotateOrder(std::uint16_t from, std::uint16_t to, bool up, int) {
    const std::uint32_t a = from - firstEntryNumber();
    const std::uint32_t b = to - firstEntryNumber();
    if (up) {
        const std::uint16_t s = orderWord(a);
        for (std::uint32_t i = a; i < b; i++)
            writeOrderWord(i, orderWord(i + 1));
        writeOrderWord(b, s);
    } else {
        const std::uint16_t s = orderWord(b);
        for (std::uint32_t i = b; i > a; i--)
            writeOrderWord(i, orderWord(i - 1));
        writeOrderWord(a, s);
    }
}

TMemResult CLibraryBase::copyEntry(std::uint16_t entry, std::uint32_t clientMask) {
    if (m_order == nullptr)
        return kErrNotAvailable;
    if (entry > lastEntryNumber())
        return kErrOutOfRange;
    if (!validBit(entry))
        return kErrInvalidCheckSum;
    copyStorageOut(storageIndex(entry), m_clipboard, m_libraryRecordSize);
    // The copy loses its protect attribute, so an entry pasted from it can be edited. The record
    // is sealed only after this byte has changed.
    m_clipboard[NSRecord::kAttributeOffset] &= std::uint8_t(~NSRecord::kAttributeProtected);
    NSRecord::sealRecord(m_clipboard, m_libraryRecordSize);
    setState(kLibEditCopyStatus, kClipboardHoldsData, clientMask);
    raise(kLibEventCopied, entry, 0, 0, 0, clientMask);
    return kErrNone;
}

TMemResult CLibraryBase::pasteEntry(std::uint16_t entry, std::uint32_t clientMask) {
    if (m_order == nullptr)
        return kErrNotAvailable;
    if (entry > lastEntryNumber() || entry <= readOnlyMax())
        return kErrOutOfRange;
    const int copyStatus = readState(kLibEditCopyStatus);
    // Paste fills only an empty entry. It never replaces one that holds data, which is why the
    // undo record can simply be zeroed below.
    if (copyStatus == kClipboardEmpty || validBit(entry))
        return kErrNotAvailable;
    std::uint8_t* record = writableStorage(storageIndex(entry));
    if (record == nullptr)
        return kErrOutOfRange;
    raise(kLibEventBeforePaste, entry, 0, 0, 0, clientMask);
    m_edited = true;
    std::memset(m_editUndo, 0, m_libraryRecordSize);
    std::memcpy(record, m_clipboard, m_libraryRecordSize);
    setState(kLibEditUndoStatus, kEditPaste, clientMask);
    setState(kLibEditUndoNum, entry, clientMask);
    dropStoreUndo();
    // A clipboard that holds an empty entry pastes an empty entry, as insert does.
    setValidBit(entry, copyStatus == kClipboardHoldsData);
    raise(kLibEventPasted, entry, 0, 0, 0, clientMask);
    return kErrNone;
}

// Shared gate of clear and cut. force lifts the adjustable read-only limit and the protection, but
// not the fixed limit: with a fixed limit of 0 and readOnlyMax of 10, entry 5 passes only with
// force and entry 0 never does. An empty entry passes, since protection is looked up only for a
// valid one.
TMemResult CLibraryBase::checkRemovable(std::uint16_t entry, bool force) {
    if (m_order == nullptr)
        return kErrNotAvailable;
    if (entry <= fixedReadOnlyMax() || (!force && entry <= readOnlyMax()) || entry > lastEntryNumber())
        return kErrOutOfRange;
    if (!force && validBit(entry) && isProtected(entry))
        return kErrProtected;
    return writableStorage(storageIndex(entry)) != nullptr ? kErrNone : kErrOutOfRange;
}

TMemResult CLibraryBase::clearEntryWithEditUndo(std::uint16_t entryArgument, bool force,
                                                std::uint32_t clientMask) {
    // The top bit of the argument is not part of the number: 0x8005 clears entry 5. The final
    // event still carries the argument as it was given.
    const auto entry = std::uint16_t(entryArgument & 0x7FFF);
    const TMemResult r = checkRemovable(entry, force);
    if (r != kErrNone)
        return r;
    const std::uint16_t storage = storageIndex(entry);
    m_edited = true;
    copyStorageOut(storage, m_editUndo, m_libraryRecordSize);
    zeroStorage(storage);
    setState(kLibEditUndoStatus, kEditClear, clientMask);
    setState(kLibEditUndoNum, entry, clientMask);
    dropStoreUndo();
    setValidBit(entry, false);
    raise(kLibEventClearedWithUndo, entryArgument, force ? 1 : 0, 0, 0, clientMask);
    return kErrNone;
}

TMemResult CLibraryBase::cutEntry(std::uint16_t entry, bool force, std::uint32_t clientMask) {
    const TMemResult r = checkRemovable(entry, force);
    if (r != kErrNone)
        return r;
    const std::uint16_t storage = storageIndex(entry);
    raise(kLibEventBeforeCut, entry, force ? 1 : 0, 0, 0, clientMask);
    m_edited = true;
    // Must be read before the validity bit is cleared below, as it decides whether the clipboard
    // counts as data or as an empty entry.
    const bool held = validBit(entry);
    copyStorageOut(storage, m_clipboard, m_libraryRecordSize);
    copyStorageOut(storage, m_editUndo, m_libraryRecordSize);
    zeroStorage(storage);
    setState(kLibEditCopyStatus, held ? kClipboardHoldsData : kClipboardHoldsEmptyEntry, clientMask);
    setState(kLibEditUndoStatus, kEditCut, clientMask);
    setState(kLibEditUndoNum, entry, clientMask);
    dropStoreUndo();
    // Has to come before the rotation, while the entry number still leads to the emptied slot.
    // Cutting 5 of 10 then turns 6 to 10 into 5 to 9 and leaves the empty slot as entry 10.
    setValidBit(entry, false);
    rotateOrder(entry, lastEntryNumber(), true, 0);
    raise(kLibEventCut, entry, force ? 1 : 0, 0, 0, clientMask);
    return kErrNone;
}

TMemResult CLibraryBase::insertEntry(std::uint16_t entry, std::uint32_t clientMask) {
    if (m_order == nullptr)
        return kErrNotAvailable;
    if (entry <= fixedReadOnlyMax())
        return kErrOutOfRange;
    // At the last position there is nothing to shift, so a paste does the whole job and applies
    // its own checks.
    if (entry == lastEntryNumber())
        return pasteEntry(entry, kClientAll);
    if (entry <= readOnlyMax() || entry > lastEntryNumber())
        return kErrOutOfRange;
    const int copyStatus = readState(kLibEditCopyStatus);
    if (copyStatus == kClipboardEmpty)
        return kErrNotAvailable;
    // The insert pushes the last entry out of the library; one that holds data is not thrown away.
    if (validBit(lastEntryNumber()))
        return kErrProtected;
    raise(kLibEventBeforeInsert, entry, 0, 0, 0, clientMask);
    dropStoreUndo();
    // The last entry is known to be empty here, so rotating down brings its slot to the insert
    // position and the record is written there. No undo record is needed, because undoing an
    // insert only rotates back and zeroes that slot.
    rotateOrder(entry, lastEntryNumber(), false, 1);
    m_edited = true;
    if (std::uint8_t* record = writableStorage(storageIndex(entry)))
        std::memcpy(record, m_clipboard, m_libraryRecordSize);
    setState(kLibEditUndoStatus, kEditInsert, clientMask);
    setState(kLibEditUndoNum, entry, clientMask);
    setValidBit(entry, copyStatus == kClipboardHoldsData);
    raise(kLibEventInserted, entry, 0, 0, 0, clientMask);
    return kErrNone;
}

TMemResult CLibraryBase::undoEdit(std::uint32_t clientMask) {
    if (m_order == nullptr)
        return kErrNotAvailable;
    const int e = readState(kLibEditUndoNum);
    const int status = readState(kLibEditUndoStatus);
    if (e <= readOnlyMax() || e > lastEntryNumber() || status < kEditCut || status > kEditPaste)
        return kErrNotAvailable;
    const auto entry = std::uint16_t(e);
    const std::uint16_t last = lastEntryNumber();
    // Undoing an insert or a paste discards what the entry holds now, so protection set since the
    // edit blocks it.
    if ((status == kEditInsert || status == kEditPaste) && validBit(entry) && isProtected(entry))
        return kErrProtected;
    // Undoing a cut re-inserts the entry: it must not push out a last entry stored since. Undoing
    // a clear must not overwrite an entry stored since.
    if ((status == kEditCut && validBit(last)) || (status == kEditClear && validBit(entry)))
        return kErrProtected;
    raise(kLibEventBeforeEditUndo, entry, 0, 0, 0, clientMask);
    switch (status) {
    case kEditCut:
        // The cut left its slot at the end. This brings it back to the old number before the
        // record is written through that number.
        rotateOrder(entry, last, false, 2);
        // The cut entry comes back from the edit-undo record: the clipboard may hold a later copy.
        if (std::uint8_t* record = writableStorage(storageIndex(entry)))
            std::memcpy(record, m_editUndo, m_libraryRecordSize);
        setState(kLibEditUndoStatus, kEditNone, clientMask);
        // Validity is worked out again from the entry, not assumed, because an empty entry can be
        // cut too.
        setValidBit(entry, isValidEntry(entry, true));
        break;
    case kEditClear:
    case kEditPaste:
        if (std::uint8_t* record = writableStorage(storageIndex(entry)))
            std::memcpy(record, m_editUndo, m_libraryRecordSize);
        setState(kLibEditUndoStatus, kEditNone, clientMask);
        setValidBit(entry, isValidEntry(entry, true));
        break;
    case kEditInsert: {
        // Sends the inserted slot to the end, where it is zeroed. After an insert at 5 of 10, the
        // entries at 6 to 10 return to 5 to 9 and 10 is empty again.
        rotateOrder(entry, last, true, 3);
        zeroStorage(storageIndex(last));
        setState(kLibEditUndoStatus, kEditNone, clientMask);
        setValidBit(entry, isValidEntry(entry, true));
        setValidBit(last, false);
        break;
    }
    default:
        break;
    }
    raise(kLibEventEditUndone, entry, 0, status, 0, clientMask);
    return kErrNone;
}

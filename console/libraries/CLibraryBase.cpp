/*
 * Keeps one library's records in memory: constant preset records come from the initial data block,
 * and user records sit in fixed-size slots of a store taken from the memory's pool. An entry
 * number is first turned into a storage index, through the order table where the library has one,
 * and the storage index then leads to a preset record or a store slot. Validity bits are kept per
 * storage index, while a record's own variant byte tells which size its checksum covers. init must
 * succeed before entries can be read, because it works out the record sizes that the buffers are
 * cut to.
 */
#include "console/libraries/CLibraryBase.h"

#include "console/libraries/LibraryModules.h"
#include "console/model/CElement.h"
#include "console/model/CMixerMemory.h"
#include "console/model/RecordFormat.h"

#include <algorithm>
#include <cstring>

using namespace NSLibModule;

CLibraryBase::CLibraryBase() = default;

// Every buffer is a pool block (or a heap block the memory frees); nothing to return here.
CLibraryBase::~CLibraryBase() = default;

// ---- construction

TMemResult CLibraryBase::init(CMixerMemory* memory, const std::uint32_t* descriptor, std::uint16_t kind) {
    // Decodes the variants, measures a record of each, then takes the buffers and sets m_ready.
    // The sizes have to come first, since allocate cuts the store and the undo buffers to them.
    if (memory == nullptr || descriptor == nullptr)
        return kErrOutOfRange;
    m_memory = memory;
    m_index = kind;
    m_header = decodeLibraryDescHeader(descriptor);
    m_variants.clear();
    // A descriptor is two header words followed by seven words for each variant, so variant 0
    // starts at word 2 and variant 2 at word 16.
    for (std::uint16_t v = 0; v < m_header.variantCount; v++)
        m_variants.push_back(decodeCollectionDesc(descriptor + 2 + 7 * std::size_t(v)));
    if (m_variants.empty())
        return kErrOutOfRange;
    // m_desc points into m_variants, so the vector must not grow or be refilled from here on
    // without selecting a variant again.
    m_desc = &m_variants[0];
    m_variant = 0;
    // With a single variant the selectVariant calls below find it already selected and leave
    // m_apply alone, so the handler has to be looked up here.
    m_apply = ruleAt(memory->tables().collectionApply, m_desc->applicability, kCollectionApplyCount);

    // layoutOf follows m_desc, so each variant is selected before its size is taken.
    m_recordSizes.assign(m_variants.size(), 0);
    bool complete = true;
    for (std::uint16_t v = 0; v < m_variants.size(); v++) {
        m_desc = &m_variants[v];
        m_variant = v;
        m_recordSizes[v] = layoutSize(currentLayout());
        // One undersized variant makes the whole library incomplete, but the loop still runs on so
        // that each variant gets its size.
        complete = complete && m_recordSizes[v] >= NSRecord::kMinimumBytes;
    }
    // Store slots share one stride, the size of the largest variant, so a slot can take a record
    // of whichever variant is stored there.
    m_libraryRecordSize = *std::max_element(m_recordSizes.begin(), m_recordSizes.end());
    m_largestSize = 0;
    // maxRecordSize is asked once per variant with that variant selected; the largest answer sizes
    // the scratch buffer.
    for (std::uint16_t v = 0; v < m_variants.size(); v++) {
        selectVariant(v);
        m_largestSize = std::max(m_largestSize, maxRecordSize());
    }
    selectVariant(0);
    // Returning here leaves the buffers untaken and m_ready untouched. Variant 0 is already
    // selected again at this point.
    if (!complete)
        return kErrWrongVersion;

    allocate();
    setState(kLibUndoStatus, 0, kClientAll);
    setState(kLibEditUndoStatus, 0, kClientAll);
    m_storedOver = m_storeUndone = m_edited = false;
    m_ready = true;
    return kErrNone;
}

// The memory hands out units of four bytes: 5 bytes become 2 units, and a request for 0 bytes
// still takes 1.
std::uint8_t* CLibraryBase::allocateGeneral(std::uint32_t bytes) {
    return static_cast<std::uint8_t*>(
        m_memory->allocate(std::max<std::uint32_t>(1, (bytes + 3) / 4), 4, kGeneralTag));
}

// Takes the buffers that the library's flags ask for. It relies on m_libraryRecordSize and
// m_largestSize, and on the variants being decoded, because the flags come from variant 0.
void CLibraryBase::allocate() {
    const std::uint8_t flags = libraryFlags();
    // With a last entry of 100 and fixed presets up to 0 this gives 101 slots. storeSlotOf puts
    // storage 1 in slot 0 when entries count from 0 and in slot 1 when they count from 1, so both
    // cases fit.
    m_storeSlots = std::uint32_t(lastEntryNumber()) - fixedReadOnlyMax() + 1;
    const std::uint32_t storeBytes = m_storeSlots * m_libraryRecordSize;
    m_store = static_cast<std::uint8_t*>(
        m_memory->allocate((storeBytes + 3) / 4, 4, isSceneClass() ? kSceneStoreTag : kEntryStoreTag));
    // The memory's blocks come zeroed (known-zero buffers, cleared pool space or the heap).
    m_storeAsAllocated = true;
    if (flags & kLibFlagStoreUndo) {
        m_storeUndo.record[0] = allocateGeneral(m_libraryRecordSize);
        setState(kLibStoreUndoNum, 0, kClientAll);
    }
    // Recall undo takes two record buffers, where store undo and clear undo take one each.
    if (flags & kLibFlagRecallUndo) {
        m_recallUndo.record[0] = allocateGeneral(m_libraryRecordSize);
        m_recallUndo.record[1] = allocateGeneral(m_libraryRecordSize);
        setState(kLibRecallUndoNum, 0, kClientAll);
        setState(kLibRecallUndoVariant, 0, kClientAll);
        setState(kLibRecallUndoCh, 0, kClientAll);
    }
    if (flags & kLibFlagClearUndo) {
        m_clearUndo.record[0] = allocateGeneral(m_libraryRecordSize);
        setState(kLibClearUndoNum, 0, kClientAll);
    }
    if (flags & kLibFlagOrderTable) {
        // One 16-bit word per entry and one more for the movable read-only limit. Entries 1 to 100
        // give 99 * 2 + 4 = 202 bytes, which is 101 words, with the limit at index 100.
        const std::uint32_t bytes = (std::uint32_t(lastEntryNumber()) - firstEntryNumber()) * 2 + 4;
        m_order = static_cast<std::uint8_t*>(m_memory->allocate((bytes + 3) / 4, 4, kOrderTableTag));
        // From the moment m_order is set, storageIndex and readOnlyMax read the table. A table
        // still zeroed would send each user entry to storage 0, which is a preset, so the reset
        // follows at once.
        resetOrderTable();
        m_clipboard = allocateGeneral(m_libraryRecordSize);
        m_editUndo = allocateGeneral(m_libraryRecordSize);
        setState(kLibEditUndoNum, 0, kClientAll);
    }
    m_scratch = allocateGeneral(m_largestSize);
    // One bit for each storage index from 0 to the last entry number, rounded up to whole bytes: a
    // last entry of 100 needs 101 bits, so 13 bytes.
    m_validBits = allocateGeneral((std::uint32_t(lastEntryNumber()) + 1 + 7) / 8);
    if (extraLength() != 0)
        m_extra = allocateGeneral(extraLength());
    if (flags & kLibFlagSceneClass)
        m_sceneTable = reinterpret_cast<std::int16_t*>(allocateGeneral(kSceneWordCount * 2));
}

// ---- geometry and variants

std::uint32_t CLibraryBase::recordSize() const {
    // This is the slot stride, the size of the largest variant, whichever variant is selected.
    // variantRecordSize gives the size of a particular one.
    return m_libraryRecordSize;
}

// The selected variant decides which preset block and preset record size storageRecord uses, and
// which hooks runHook calls. An unknown number changes nothing.
TMemResult CLibraryBase::selectVariant(std::uint16_t variant) {
    if (variant >= m_variants.size())
        return kErrOutOfRange;
    // Each variant applies its records with its own applicability handler. Selecting the variant
    // already selected keeps the handler, which a recall may have taken away for its duration.
    if (m_desc != &m_variants[variant]) {
        m_desc = &m_variants[variant];
        m_apply = ruleAt(m_memory->tables().collectionApply, m_desc->applicability, kCollectionApplyCount);
    }
    m_variant = variant;
    return kErrNone;
}

std::uint16_t CLibraryBase::variantCount() const {
    return std::uint16_t(m_variants.size());
}

std::uint32_t CLibraryBase::variantRecordSize(std::uint16_t variant) const {
    // A size of 0 means that there is no such variant. The checksum methods depend on this to
    // refuse a record whose variant byte is unknown.
    return variant < m_recordSizes.size() ? m_recordSizes[variant] : 0;
}

std::uint16_t CLibraryBase::entryCount() const {
    // Both ends count: entries 1 to 100 make 100, entries 0 to 100 make 101.
    return std::uint16_t(lastEntryNumber() - firstEntryNumber() + 1);
}

std::uint16_t CLibraryBase::stateChannel() const {
    // The channel of the state words and the current title is taken from variant 0, so it stays
    // the same when another variant is selected.
    return m_variants.empty() ? m_index : m_variants[0].libraryNumber;
}

std::uint8_t CLibraryBase::libraryFlags() const {
    return m_variants.empty() ? 0 : m_variants[0].flags;
}

// ---- read-only ranges

std::uint16_t CLibraryBase::readOnlyMax() const {
    // The movable limit is the word after the last entry's word in the order table. A library
    // without the table has just its fixed limit.
    return m_order != nullptr ? orderWord(std::uint32_t(lastEntryNumber()) - firstEntryNumber() + 1)
                              : fixedReadOnlyMax();
}

// Tests the fixed presets alone, and entries below the first entry number do not count.
// isUserReadOnlyEntry also takes in the movable limit and the numbers below the first entry.
bool CLibraryBase::isReadOnlyEntry(std::uint16_t entry) const {
    return entry >= firstEntryNumber() && entry <= fixedReadOnlyMax();
}

bool CLibraryBase::isUserReadOnlyEntry(std::uint16_t entry) const {
    return entry <= readOnlyMax();
}

TMemResult CLibraryBase::setReadOnlyMax(std::uint16_t maximum, std::uint32_t clientMask, int flag) {
    if (m_order == nullptr)
        return kErrNotAvailable;
    // The limit can cover more than the fixed presets but never fewer, and it may reach the last
    // entry, which makes the whole library read-only for the user.
    if (maximum < fixedReadOnlyMax() || maximum > lastEntryNumber())
        return kErrOutOfRange;
    writeOrderWord(std::uint32_t(lastEntryNumber()) - firstEntryNumber() + 1, maximum);
    raise(kLibEventReadOnlyMax, maximum, flag, 0, 0, clientMask);
    return kErrNone;
}

// Writes the limit word as given: unlike setReadOnlyMax it neither checks the range nor raises an
// event, so the caller answers for the value.
TMemResult CLibraryBase::putReadOnlyMax(std::uint16_t maximum) {
    if (m_order == nullptr)
        return kErrNotAvailable;
    writeOrderWord(std::uint32_t(lastEntryNumber()) - firstEntryNumber() + 1, maximum);
    return kErrNone;
}

// ---- storage

std::uint16_t CLibraryBase::orderWord(std::uint32_t index) const {
    // Order words are big-endian whatever the host's byte order, so the table must be read and
    // written through this pair of methods.
    return NSRecord::readBE16(m_order + 2 * index);
}

void CLibraryBase::writeOrderWord(std::uint32_t index, std::uint16_t value) {
    NSRecord::writeBE16(m_order + 2 * index, value);
}

std::uint16_t CLibraryBase::storageIndex(std::uint16_t entry) const {
    // Fixed presets bypass the order table and keep their own number as storage index. For a user
    // entry the result is whatever the table holds, so callers must check it before using it as an
    // index.
    if (m_order != nullptr && entry > fixedReadOnlyMax() && entry >= firstEntryNumber() &&
        entry <= lastEntryNumber())
        return orderWord(entry - firstEntryNumber());
    return entry;
}

// Unlike storageIndex, this reads the order table for the fixed presets as well.
std::uint16_t CLibraryBase::orderedStorageIndex(std::uint16_t entry) const {
    if (m_order != nullptr && entry >= firstEntryNumber() && entry <= lastEntryNumber())
        return orderWord(entry - firstEntryNumber());
    return entry;
}

bool CLibraryBase::isPresetStorage(std::uint16_t storage) const {
    // Bits outside kEntryNumberMask are ignored here, whereas storageRecord compares the full
    // value with the last entry number.
    return (storage & kEntryNumberMask) <= fixedReadOnlyMax();
}

int CLibraryBase::storeSlotOf(std::uint16_t storage) const {
    // The sum is done in int so that an index below the store comes out negative and storageRecord
    // can refuse it instead of seeing it wrap round.
    return int(firstEntryNumber()) + int(storage) - int(fixedReadOnlyMax()) - 1;
}

// Finds the bytes of a storage index, or null when there are none. The pointer leads straight into
// the preset block or the store, so a later write to that slot shows through it.
const std::uint8_t* CLibraryBase::storageRecord(std::uint16_t storage) const {
    // A storage index comes from the order table, which a peer may replace: anything beyond the
    // library is refused here rather than trusted.
    if (!m_ready || storage > lastEntryNumber())
        return nullptr;
    if (isPresetStorage(storage)) {
        // Presets are packed at the selected variant's record size, not at the store's stride.
        // With 200-byte records preset 3 starts at byte 600 and the block must hold at least 800
        // bytes. The 64-bit product keeps the test from overflowing.
        const TInitialDataBlock block = m_memory->initialDataBlock(m_desc->initialData);
        const std::uint32_t size = variantRecordSize(m_variant);
        if (block.data == nullptr || size == 0 || (std::uint64_t(storage) + 1) * size > block.length)
            return nullptr;
        return block.data + std::size_t(storage) * size;
    }
    const int slot = storeSlotOf(storage);
    if (slot < 0 || std::uint32_t(slot) >= m_storeSlots)
        return nullptr;
    return m_store + std::size_t(slot) * m_libraryRecordSize;
}

std::uint8_t* CLibraryBase::writableStorage(std::uint16_t storage) {
    // Presets are the console's constant initial data: never written.
    if (isPresetStorage(storage))
        return nullptr;
    // The mark drops as soon as someone may write, because zeroStorage skips its work while it
    // stands. Handing out a writable pointer without this would leave old data behind after a
    // clear.
    m_storeAsAllocated = false;
    return const_cast<std::uint8_t*>(storageRecord(storage));
}

// Fills all of out: a source record shorter than size is followed by zeros, and a storage index
// without a record gives zeros throughout. out must have room for size bytes.
void CLibraryBase::copyStorageOut(std::uint16_t storage, std::uint8_t* out, std::uint32_t size) const {
    const std::uint8_t* record = storageRecord(storage);
    // A preset may be shorter than a store slot, so the length that can be read depends on where
    // the record lives.
    const std::uint32_t available = record == nullptr          ? 0
                                    : isPresetStorage(storage) ? variantRecordSize(m_variant)
                                                               : m_libraryRecordSize;
    const std::uint32_t n = std::min(available, size);
    if (n != 0)
        std::memcpy(out, record, n);
    std::memset(out + n, 0, size - n);
}

const std::uint8_t* CLibraryBase::entryRecordPointer(std::uint16_t entry) const {
    if (!m_ready || entry > lastEntryNumber())
        return nullptr;
    return storageRecord(storageIndex(entry));
}

TMemResult CLibraryBase::entryRecordAddress(std::uint16_t entry, std::uint8_t** record) {
    // The caller's pointer is nulled first, so that no failure below leaves an old address in it.
    if (record != nullptr)
        *record = nullptr;
    if (!m_ready)
        return kErrNotAvailable;
    if (entry > lastEntryNumber())
        return kErrOutOfRange;
    const std::uint8_t* p = storageRecord(storageIndex(entry));
    if (p == nullptr)
        return kErrOutOfRange;
    // A view of a preset is only ever read (the scene field writers refuse entry 0).
    if (record != nullptr) {
        // The caller may write through the pointer, so the store no longer counts as untouched.
        // Such writes do not update the checksum; rechecksumEntry does that.
        m_storeAsAllocated = false;
        *record = const_cast<std::uint8_t*>(p);
    }
    return kErrNone;
}

TMemResult CLibraryBase::entryVariant(std::uint16_t entry, std::uint8_t* variant) const {
    if (!m_ready)
        return kErrNotAvailable;
    if (entry > lastEntryNumber())
        return kErrOutOfRange;
    const std::uint8_t* record = entryRecordPointer(entry);
    // An entry that holds no valid record is reported as a checksum error, which callers can tell
    // apart from an entry number out of range.
    if (!validBit(entry) || record == nullptr)
        return kErrInvalidCheckSum;
    if (variant != nullptr)
        *variant = record[NSRecord::kVariantOffset];
    return kErrNone;
}

TMemResult CLibraryBase::zeroStorage(std::uint16_t storage) {
    if (isPresetStorage(storage))
        return kErrNotAvailable;
    if (storageRecord(storage) == nullptr)
        return kErrOutOfRange;
    // A store nothing has written to is still all zero: clearing a fresh memory's user entries
    // need not touch it.
    if (!m_storeAsAllocated)
        std::memset(writableStorage(storage), 0, m_libraryRecordSize);
    return kErrNone;
}

TMemResult CLibraryBase::copyStorage(std::uint16_t source, std::uint16_t destination) {
    // A preset can be the source but not the destination. The copy fills the whole slot, so
    // nothing of a longer record that was there before survives behind a shorter one.
    if (source > lastEntryNumber() || destination > lastEntryNumber() || isPresetStorage(destination))
        return kErrOutOfRange;
    std::uint8_t* to = writableStorage(destination);
    if (to == nullptr || storageRecord(source) == nullptr)
        return kErrOutOfRange;
    copyStorageOut(source, to, m_libraryRecordSize);
    return kErrNone;
}

TMemResult CLibraryBase::clearEntryRecord(std::uint16_t entry) {
    if (entry > lastEntryNumber())
        return kErrOutOfRange;
    const std::uint16_t storage = storageIndex(entry);
    if (isPresetStorage(storage))
        return kErrReadOnly;
    // The validity bit goes only after the bytes were cleared, so a refused clear leaves the entry
    // as it was.
    const TMemResult r = zeroStorage(storage);
    if (r == kErrNone)
        setValidBit(entry, false);
    return r;
}

// ---- validity

bool CLibraryBase::validBit(std::uint16_t entry) const {
    if (m_validBits == nullptr || entry > lastEntryNumber())
        return false;
    // Fixed presets count as valid without their bit being looked up.
    if (entry <= fixedReadOnlyMax())
        return true;
    const std::uint16_t storage = storageIndex(entry);
    if (storage > lastEntryNumber())
        return false;
    // The bits are numbered by storage index, not by entry, so a record keeps its validity when
    // the order table moves it to another entry. Storage 13 is bit 5 of byte 1.
    return (m_validBits[storage / 8] >> (storage % 8)) & 1;
}

void CLibraryBase::setValidBit(std::uint16_t entry, bool on) {
    if (m_validBits == nullptr || entry > lastEntryNumber())
        return;
    const std::uint16_t storage = storageIndex(entry);
    if (storage > lastEntryNumber())
        return;
    const auto bit = std::uint8_t(1u << (storage % 8));
    m_validBits[storage / 8] =
        on ? std::uint8_t(m_validBits[storage / 8] | bit) : std::uint8_t(m_validBits[storage / 8] & ~bit);
}

// The shallow test reads the validity bit. The deep one ignores the bit and computes the record's
// checksum, which is how rebuildValidBits finds out what the bits should be.
bool CLibraryBase::isValidEntry(std::uint16_t entry, bool deep) const {
    if (!m_ready || entry > lastEntryNumber())
        return false;
    if (!deep)
        return validBit(entry);
    const std::uint16_t storage = storageIndex(entry);
    const std::uint8_t* record = storageRecord(storage);
    if (record == nullptr)
        return false;
    const std::uint32_t available =
        isPresetStorage(storage) ? variantRecordSize(m_variant) : m_libraryRecordSize;
    const std::uint8_t v = record[NSRecord::kVariantOffset];
    const std::uint32_t size = variantRecordSize(v);
    // The variant byte comes from the record and may be damaged. An unknown variant has size 0,
    // and a size beyond the available bytes is refused before the checksum would read past the
    // record.
    return size != 0 && size <= available && NSRecord::checksumMatches(record, size);
}

// Marks the fixed presets valid and the rest empty without looking at any record. rebuildValidBits
// is the one that examines the store. Both return the number of bits covered, or 0 before the
// buffer exists.
int CLibraryBase::initValidBits() {
    if (m_validBits == nullptr)
        return 0;
    const int last = lastEntryNumber();
    std::memset(m_validBits, 0, std::size_t(last + 1 + 7) / 8);
    for (int i = 0; i <= std::min<int>(fixedReadOnlyMax(), last); i++)
        m_validBits[i / 8] = std::uint8_t(m_validBits[i / 8] | (1u << (i % 8)));
    return last + 1;
}

int CLibraryBase::rebuildValidBits() {
    if (m_validBits == nullptr)
        return 0;
    for (int e = 0; e <= lastEntryNumber(); e++)
        setValidBit(std::uint16_t(e), e <= fixedReadOnlyMax() || isValidEntry(std::uint16_t(e), true));
    return lastEntryNumber() + 1;
}

// Returns the lowest user entry without a valid record. In a full library the result is one past
// the last entry number, so the caller must compare before using it.
std::uint16_t CLibraryBase::firstFreeEntry() const {
    for (int e = fixedReadOnlyMax() + 1; e <= lastEntryNumber(); e++)
        if (!validBit(std::uint16_t(e)))
            return std::uint16_t(e);
    return std::uint16_t(lastEntryNumber() + 1);
}

// ---- checksums and header fields

std::uint32_t CLibraryBase::storageChecksum(std::uint16_t storage, std::uint32_t size) const {
    const std::uint8_t* record = storageRecord(storage);
    if (record == nullptr)
        return 0;
    const std::uint32_t available =
        isPresetStorage(storage) ? variantRecordSize(m_variant) : m_libraryRecordSize;
    // The size is cut to what the record really has, so an oversized request cannot read into the
    // next slot.
    return NSRecord::recordChecksum(record, std::min(size, available));
}

void CLibraryBase::writeStorageChecksum(std::uint16_t storage, std::uint32_t checksum, std::uint32_t size) {
    std::uint8_t* record = writableStorage(storage);
    size = std::min(size, m_libraryRecordSize);
    // The checksum's place depends on the size, so the size given must be that of the record's
    // variant. Fewer than four bytes cannot hold it.
    if (record != nullptr && size >= 4)
        NSRecord::writeBE32(record + NSRecord::checksumOffset(size), checksum);
}

std::uint32_t CLibraryBase::storageStoredChecksum(std::uint16_t storage, std::uint32_t size) const {
    const std::uint8_t* record = storageRecord(storage);
    const std::uint32_t available =
        isPresetStorage(storage) ? variantRecordSize(m_variant) : m_libraryRecordSize;
    size = std::min(size, available);
    return record != nullptr && size >= 4 ? NSRecord::readBE32(record + NSRecord::checksumOffset(size)) : 0;
}

bool CLibraryBase::storageChecksumOk(std::uint16_t storage, std::uint32_t size) const {
    // Without a record both checksum methods return 0 and would agree, so the presence of a record
    // is tested first.
    return storageRecord(storage) != nullptr &&
           storageChecksum(storage, size) == storageStoredChecksum(storage, size);
}

TMemResult CLibraryBase::rechecksumEntry(std::uint16_t entry) {
    if (entry > lastEntryNumber())
        return kErrOutOfRange;
    const std::uint16_t storage = storageIndex(entry);
    // Presets are constant, so there is nothing to reseal and the call succeeds without doing
    // anything.
    if (isPresetStorage(storage))
        return kErrNone;
    std::uint8_t* record = writableStorage(storage);
    return record != nullptr ? rechecksumRecord(record) : kErrOutOfRange;
}

TMemResult CLibraryBase::rechecksumRecord(std::uint8_t* record) const {
    // The size comes from the record's own variant byte: an unknown one has no size, and a seal
    // at offset -4 must not happen.
    const std::uint32_t size = record != nullptr ? variantRecordSize(record[NSRecord::kVariantOffset]) : 0;
    if (size == 0)
        return kErrOutOfRange;
    NSRecord::sealRecord(record, size);
    return kErrNone;
}

bool CLibraryBase::recordChecksumValid(const std::uint8_t* record) const {
    const std::uint32_t size = record != nullptr ? variantRecordSize(record[NSRecord::kVariantOffset]) : 0;
    return size != 0 && NSRecord::checksumMatches(record, size);
}

std::uint8_t CLibraryBase::recordVariant(const std::uint8_t* record) {
    return record[NSRecord::kVariantOffset];
}

// Changing a header field puts the checksum out of date, so the record is resealed at once;
// recordSetProtect does the same. With an unknown variant byte the result is kErrOutOfRange,
// though the field has already been written.
TMemResult CLibraryBase::recordSetVersion(std::uint8_t* record, std::uint16_t version) const {
    NSRecord::writeBE16(record + NSRecord::kVersionOffset, version);
    return rechecksumRecord(record);
}

std::uint16_t CLibraryBase::recordVersion(const std::uint8_t* record) {
    return NSRecord::recordVersion(record);
}

TMemResult CLibraryBase::recordSetProtect(std::uint8_t* record, bool on) const {
    std::uint8_t& attribute = record[NSRecord::kAttributeOffset];
    // Replaces the protection bit and keeps the other attribute bits.
    attribute =
        std::uint8_t((attribute & ~NSRecord::kAttributeProtected) | (on ? NSRecord::kAttributeProtected : 0));
    return rechecksumRecord(record);
}

bool CLibraryBase::recordProtect(const std::uint8_t* record) {
    return (record[NSRecord::kAttributeOffset] & NSRecord::kAttributeProtected) != 0;
}

TMemResult CLibraryBase::setStorageVersion(std::uint16_t storage, std::uint16_t version) {
    if (isPresetStorage(storage))
        return kErrReadOnly;
    std::uint8_t* record = writableStorage(storage);
    return record != nullptr ? recordSetVersion(record, version) : kErrOutOfRange;
}

std::uint16_t CLibraryBase::storageVersion(std::uint16_t storage) const {
    const std::uint8_t* record = storageRecord(storage);
    return record != nullptr ? recordVersion(record) : 0;
}

TMemResult CLibraryBase::setStorageProtect(std::uint16_t storage, bool on) {
    if (isPresetStorage(storage))
        return kErrReadOnly;
    std::uint8_t* record = writableStorage(storage);
    return record != nullptr ? recordSetProtect(record, on) : kErrOutOfRange;
}

bool CLibraryBase::storageProtect(std::uint16_t storage) const {
    const std::uint8_t* record = storageRecord(storage);
    return record != nullptr && recordProtect(record);
}

TMemResult CLibraryBase::entryNumberText(std::uint16_t entry, char* out) const {
    if (!m_ready)
        return kErrNotAvailable;
    if (entry > lastEntryNumber())
        return kErrOutOfRange;
    // A library counting from 1 shows the entry number itself, and one counting from 0 shows one
    // less: entry 7 becomes "  7." or "  6.".
    const int n = int(entry) + int(firstEntryNumber()) - 1;
    if (n < 0) {
        // chosen: entry 0 of a library counting from 0 has no number; it shows three blanks.
        std::memcpy(out, "   .", 5);
        return kErrNone;
    }
    // Leading zeros become blanks, but a zero after a hundreds digit stays: 5 gives "  5." and 105
    // gives "105.". Only the last three digits are shown. out needs five bytes with the
    // terminator.
    const int hundreds = n / 100 % 10, tens = n / 10 % 10, units = n % 10;
    out[0] = hundreds != 0 ? char('0' + hundreds) : ' ';
    out[1] = hundreds != 0 || tens != 0 ? char('0' + tens) : ' ';
    out[2] = char('0' + units);
    out[3] = '.';
    out[4] = 0;
    return kErrNone;
}

// ---- titles

void CLibraryBase::readCurrentTitle(char* out) const {
    // The title is held as four 32-bit values, unpacked big-endian into 16 characters. Without the
    // title module the result is 16 spaces. No terminator is written; getTitle adds it.
    const CElement* title = module(kBackupLibraryTitle);
    for (int i = 0; i < 4; i++) {
        const auto word =
            std::uint32_t(title != nullptr ? title->readRaw(stateChannel(), kTitle1 + i, 2) : 0x20202020);
        NSRecord::writeBE32(reinterpret_cast<std::uint8_t*>(out) + 4 * i, word);
    }
}

void CLibraryBase::writeCurrentTitle(const char* title, std::uint32_t clientMask) {
    CElement* module_ = module(kBackupLibraryTitle);
    if (module_ == nullptr)
        return;
    for (int i = 0; i < 4; i++)
        module_->setValue(stateChannel(), kTitle1 + i,
                          int(NSRecord::readBE32(reinterpret_cast<const std::uint8_t*>(title) + 4 * i)),
                          clientMask, 2);
}

// The title is the first field of a record. An entry without a valid record gets the no-data
// title, so leftover bytes are never shown as a name. out needs kTitleBytes + 1 bytes.
void CLibraryBase::titleOfRecord(std::uint16_t entry, char* out, const std::uint8_t* record) const {
    if (record == nullptr || !validBit(entry))
        std::memcpy(out, kNoDataTitle, kTitleBytes);
    else
        std::memcpy(out, record, kTitleBytes);
    out[kTitleBytes] = 0;
}

TMemResult CLibraryBase::getTitle(std::uint16_t entry, char* out) const {
    if (!m_ready)
        return kErrNotAvailable;
    if (entry == kCurrentSettings) {
        readCurrentTitle(out);
        out[kTitleBytes] = 0;
        return kErrNone;
    }
    if (entry > lastEntryNumber())
        return kErrOutOfRange;
    titleOfRecord(entry, out, entryRecordPointer(entry));
    return kErrNone;
}

// record must be the entry's own storage, since the checksum is renewed by entry number and not
// through this pointer. The event goes out whatever the reseal returns.
TMemResult CLibraryBase::setTitleInRecord(std::uint16_t entry, const char* title, std::uint8_t* record,
                                          std::uint32_t clientMask) {
    std::memcpy(record, title, kTitleBytes);
    const TMemResult r = rechecksumEntry(entry);
    raise(kLibEventTitle, entry, 0, 0, 0, clientMask);
    return r;
}

TMemResult CLibraryBase::setTitle(std::uint16_t entry, const char* title, std::uint32_t clientMask) {
    if (!m_ready)
        return kErrNotAvailable;
    if (entry == kCurrentSettings) {
        writeCurrentTitle(title, clientMask);
        return kErrNone;
    }
    if (entry > lastEntryNumber() || entry < firstEntryNumber())
        return kErrOutOfRange;
    // The order of the tests decides the error: a fixed preset gives kErrReadOnly, an entry with
    // no valid record kErrNotAvailable, and a protected one kErrProtected.
    if (isReadOnlyEntry(entry))
        return kErrReadOnly;
    const std::uint16_t storage = storageIndex(entry);
    if (isPresetStorage(storage) || !validBit(entry))
        return kErrNotAvailable;
    if (isProtected(entry))
        return kErrProtected;
    std::uint8_t* record = writableStorage(storage);
    if (record == nullptr)
        return kErrOutOfRange;
    return setTitleInRecord(entry, title, record, clientMask);
}

// ---- protection

TMemResult CLibraryBase::setProtect(std::uint16_t entry, bool on, std::uint32_t clientMask) {
    if (!m_ready)
        return kErrNotAvailable;
    if (entry > lastEntryNumber())
        return kErrOutOfRange;
    if (!validBit(entry))
        return kErrNotAvailable;
    // A preset's attribute lives in the console's constant initial data.
    const std::uint16_t storage = storageIndex(entry);
    if (isPresetStorage(storage))
        return kErrReadOnly;
    // The attribute belongs to the storage, so the protection follows the record when the order
    // table moves it.
    const TMemResult r = setStorageProtect(storage, on);
    raise(kLibEventProtect, entry, on ? 1 : 0, 0, 0, clientMask);
    return r;
}

bool CLibraryBase::isProtected(std::uint16_t entry) const {
    if (!m_ready)
        return false;
    if (entry > lastEntryNumber())
        return true;
    return validBit(entry) && storageProtect(storageIndex(entry));
}

// ---- memory-wide switches and rule-handler state

CElement* CLibraryBase::module(int number) const {
    // Gives null before init has set the memory, which makes readState return 0 and setState and
    // writeState return kErrNotAvailable.
    return m_memory != nullptr ? m_memory->element(number) : nullptr;
}

int CLibraryBase::readState(int element) const {
    const CElement* state = module(kBackupLibrary);
    return state != nullptr ? state->readRaw(stateChannel(), element, 2) : 0;
}

// The library's state words are marks an operation leaves beside what it writes: they go where
// the operation's side marks go (never to the console for a write the console is not told of).
TMemResult CLibraryBase::setState(int element, int value, std::uint32_t clientMask) {
    CElement* state = module(kBackupLibrary);
    return state != nullptr
               ? state->setValue(stateChannel(), element, value, clientMask & m_memory->editMarkClients(), 2)
               : kErrNotAvailable;
}

// Takes no client mask: the change goes to the memory's edit mark clients as they stand, where
// setState narrows them to the caller's mask.
TMemResult CLibraryBase::writeState(int element, int value) {
    CElement* state = module(kBackupLibrary);
    return state != nullptr
               ? state->writeValue(stateChannel(), element, value, m_memory->editMarkClients(), 2)
               : kErrNotAvailable;
}

void CLibraryBase::raise(int event, std::int32_t value2, std::int32_t value3, std::int32_t value4,
                         std::int32_t value5, std::uint32_t clientMask) {
    // The switch belongs to the memory, so turning it off through one library silences the others
    // of that memory too. The event carries m_index, the library's kind, and not the state
    // channel.
    if (m_memory != nullptr && m_memory->collectionNotificationsOn() && m_memory->notifier() != nullptr)
        m_memory->notifier()->notify(clientMask, event, m_memory, m_index, value2, value3, value4, value5);
}

bool CLibraryBase::previewOn() const {
    const CElement* first = module(0);
    return first != nullptr && first->previewActive();
}

void CLibraryBase::runHook(bool recall, bool post, THookArgs* args, std::uint32_t clientMask, int undo,
                           int flag) {
    // The hook is looked up in the memory's tables through the selected variant, so the variant
    // must be chosen before the call. A null entry means there is no hook. Store hooks are not
    // given undo and flag.
    const TMemoryTables& t = m_memory->tables();
    if (recall) {
        const TRecallHookFn fn = post ? ruleAt(t.postRecallHook, m_desc->postRecallHook, kPostRecallHookCount)
                                      : ruleAt(t.preRecallHook, m_desc->preRecallHook, kPreRecallHookCount);
        if (fn != nullptr)
            fn(m_memory->elements(), args, int(clientMask), undo, flag);
    } else {
        const TStoreHookFn fn = post ? ruleAt(t.postStoreHook, m_desc->postStoreHook, kPostStoreHookCount)
                                     : ruleAt(t.preStoreHook, m_desc->preStoreHook, kPreStoreHookCount);
        if (fn != nullptr)
            fn(m_memory->elements(), args, int(clientMask));
    }
}

void CLibraryBase::setNotifyEnabled(bool on) {
    if (m_memory != nullptr)
        m_memory->setCollectionNotificationsOn(on);
}

bool CLibraryBase::notifyEnabled() const {
    return m_memory != nullptr && m_memory->collectionNotificationsOn();
}

void CLibraryBase::setExcludedRecallClients(std::uint32_t mask) {
    // The memory keeps the clients that are included, so the mask is inverted on the way in and
    // again on the way out: excluding 0x1 stores 0xFFFFFFFE.
    if (m_memory != nullptr)
        m_memory->setRecallClientMask(~mask);
}

std::uint32_t CLibraryBase::excludedRecallClients() const {
    return m_memory != nullptr ? ~m_memory->recallClientMask() : 0;
}

int CLibraryBase::addNotifyCallback(std::uint32_t mask, TMemoryChangeCallback callback) {
    return m_memory != nullptr && m_memory->notifier() != nullptr ? m_memory->notifier()->add(mask, callback)
                                                                  : 0;
}

bool CLibraryBase::recallingState(std::uint16_t* entry) const {
    if (entry != nullptr)
        *entry = m_entryBeingRecalled;
    return m_recallingEntry;
}

void CLibraryBase::setRecallingState(bool on, std::uint16_t entry) {
    m_recallingEntry = on;
    m_entryBeingRecalled = entry;
}

// Adds this class's own marks to those of the base class, so that setOperationMarks can put the
// state back after a nested operation.
CCollectionBase::TOperationMarks CLibraryBase::operationMarks() const {
    TOperationMarks marks = CCollectionBase::operationMarks();
    marks.entryRecall = m_recallingEntry;
    marks.entryBeingRecalled = m_entryBeingRecalled;
    marks.undoingRecall = m_undoingRecall;
    marks.variantConversion = m_variantConversion;
    return marks;
}

void CLibraryBase::setOperationMarks(const TOperationMarks& marks) {
    // The variant has to be restored before m_apply: selecting a different variant loads its
    // default handler, which would overwrite the saved one.
    selectVariant(marks.variant);
    m_recalling = marks.recalling;
    m_apply = marks.apply;
    m_recallingEntry = marks.entryRecall;
    m_entryBeingRecalled = marks.entryBeingRecalled;
    m_undoingRecall = marks.undoingRecall;
    m_variantConversion = marks.variantConversion;
}

void CLibraryBase::setSceneWord(int index, std::int16_t value) {
    // Libraries outside the scene class have no table, so writes are dropped and sceneWord returns
    // 0, as it does for an index out of range.
    if (m_sceneTable != nullptr && index >= 0 && index < kSceneWordCount)
        m_sceneTable[index] = value;
}

std::int16_t CLibraryBase::sceneWord(int index) const {
    return m_sceneTable != nullptr && index >= 0 && index < kSceneWordCount ? m_sceneTable[index] : 0;
}

// ---- descriptor table

CLibraryDescParser::CLibraryDescParser(const std::uint32_t* table) : m_table(table) {
    if (table == nullptr)
        return;
    // The table starts with the number of descriptors. They differ in length, so their offsets are
    // found by walking them once: with one variant in the first, the second starts at word 1 + 2 +
    // 7 = 10.
    m_count = table[0];
    std::uint32_t at = 1;
    for (std::uint32_t i = 0; i < m_count; i++) {
        m_offsets.push_back(at);
        const std::uint16_t variants = decodeLibraryDescHeader(table + at).variantCount;
        m_total += variants;
        at += 2 + 7 * std::uint32_t(variants);
    }
}

const std::uint32_t* CLibraryDescParser::descriptor(std::uint32_t i) const {
    if (m_offsets.empty())
        return nullptr;
    // An index beyond the table gives the first descriptor instead of null; null comes back only
    // when there are no descriptors.
    return m_table + m_offsets[i < m_count ? i : 0];
}

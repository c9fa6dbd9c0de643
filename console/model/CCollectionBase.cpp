#include "console/model/CCollectionBase.h"

#include "console/model/CElement.h"
#include "console/model/CMixerMemory.h"
#include "console/model/InitialData.h"
#include "console/model/MemoryEvents.h"
#include "console/model/ModuleNumbers.h"
#include "console/model/RecordFormat.h"
#include "console/model/RecordStamps.h"
#include "console/model/map/MapNumbers.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint8_t kSceneClassFlag = 0x04;
constexpr int kUserDefineModule = NSMapModule::kSetupUserDefine;
constexpr int kMatrixBalanceModule = NSMapModule::kMatrixBalance;
constexpr int kStereoBalanceModule = NSMapModule::kStereoBalance;
// The title words that may hold an entry number (0-500) in place of their last eight characters.
constexpr int kTitle3 = NSMapParam::kBackupLibraryTitle::kTitle3,
              kTitle4 = NSMapParam::kBackupLibraryTitle::kTitle4;
constexpr int kEntryNumberInTitleMax = 500;

bool knownKind(std::uint8_t kind) {
    switch (kind) {
    case kStorageBit:
    case kStorageU8:
    case kStorageU16:
    case kStorageU32:
    case kStorageI8:
    case kStorageI16:
    case kStorageI32:
        return true;
    default:
        return false;
    }
}

// The position while a layout is walked: bit runs may leave a partial byte, which the next run
// (and the next row) closes.
struct TCursor {
    std::uint32_t pos = 0;
    bool partial = false;

    void close() {
        if (partial) {
            pos++;
            partial = false;
        }
    }
    // Places a run of n values; its first byte.
    std::uint32_t place(std::uint8_t kind, int n) {
        close();
        if (kind == kStorageBit) {
            const std::uint32_t at = pos;
            pos += std::uint32_t(n) / 8;
            partial = n % 8 != 0;
            return at;
        }
        const std::uint32_t size = NSRecord::valueBytes(kind);
        pos = (pos + size - 1) / size * size;
        const std::uint32_t at = pos;
        pos += size * std::uint32_t(n);
        return at;
    }
};

std::uint32_t runBytes(std::uint8_t kind, int n) {
    return kind == kStorageBit ? std::uint32_t(n + 7) / 8 : NSRecord::valueBytes(kind) * std::uint32_t(n);
}

// The storage kind a record holds a parameter's values in: the memory's own, except for the rows
// the record layouts give less room (map/record_forms.tsv).
std::uint8_t recordKindOf(const CMixerMemory& memory, const CElement& module, int param) {
    const std::uint8_t* kinds = memory.tables().recordKinds;
    if (kinds == nullptr || param < 0 || param >= module.paramCount())
        return module.storageKind(param);
    return kinds[module.descriptor().paramTypeRow(unsigned(param))];
}

// chosen (map/record_forms.tsv): values a record keeps whole although the layout gives their run
// one bit a channel. The run's bit holds bit 0 of the value; an otherwise unused byte of the same
// record holds the higher bits, one bit of the byte for one bit of one channel's value.
struct TWideBits {
    int recordKind;
    std::uint16_t version;
    int module;
    int param;
    std::uint32_t byte;
    // For bit j of the byte: the channel and the bit of its value it holds.
    std::uint8_t channel[8];
    std::uint8_t valueBit[8];
};

// The preference bytes of the current setup record (bit 0 in byte 26): byte 39, the alignment byte
// that closes their block, holds bit 1 of channels 0-6 and, in its bit 7, bit 2 of channel 2, the
// only channel whose range goes past 3 (channel 7 holds 0 or 1). Every value the rules allow goes
// through a record whole; a record of an older version carries only whether a preference is on.
constexpr TWideBits kWideBits[] = {
    {20, 2, NSMapModule::kSetupPreferenceByte, 0, 39, {0, 1, 2, 3, 4, 5, 6, 2}, {1, 1, 1, 1, 1, 1, 1, 2}},
};

const TWideBits* wideBitsOf(int recordKind, std::uint16_t version, const CElement& module, int param) {
    for (const TWideBits& w : kWideBits)
        if (w.recordKind == recordKind && w.version == version && w.module == int(module.moduleNumber()) &&
            w.param == param)
            return &w;
    return nullptr;
}

// Value i (channel k) of a wide run of a record.
int wideValue(const std::uint8_t* record, std::uint32_t runOffset, const TWideBits& w, int i, int k) {
    int v = NSRecord::decodeValue(record + runOffset, kStorageBit, i);
    for (int j = 0; j < 8; j++)
        if (w.channel[j] == k && ((record[w.byte] >> j) & 1) != 0)
            v |= 1 << w.valueBit[j];
    return v;
}

void putWideValue(std::uint8_t* record, std::uint32_t runOffset, const TWideBits& w, int i, int k, int v) {
    NSRecord::encodeValue(record + runOffset, kStorageBit, i, v & 1);
    for (int j = 0; j < 8; j++) {
        if (w.channel[j] != k)
            continue;
        const auto bit = std::uint8_t(1u << j);
        record[w.byte] = ((v >> w.valueBit[j]) & 1) != 0 ? std::uint8_t(record[w.byte] | bit)
                                                         : std::uint8_t(record[w.byte] & ~bit);
    }
}

// Whether value i of a record run (of kind `kind`) is what the memory's value `stored` becomes in
// the record. Where the record is narrower than the memory, a memory value the record agrees with
// counts as equal, so a recall leaves it as it is.
bool recordHolds(const std::uint8_t* record, std::uint8_t kind, int i, const std::uint8_t* stored,
                 std::uint8_t storedKind, int k) {
    return NSRecord::valueEquals(record, kind, i, NSRecord::decodeValue(stored, storedKind, k));
}

// Whether the channels [base, base + n) of a run hold the same values in both arrays; the record's
// kind may be narrower than the memory's.
bool runEqual(const std::uint8_t* record, const std::uint8_t* stored, std::uint8_t kind,
              std::uint8_t storedKind, int base, int n) {
    if (kind != storedKind) {
        for (int i = 0; i < n; i++)
            if (!recordHolds(record, kind, i, stored, storedKind, base + i))
                return false;
        return true;
    }
    if (kind != kStorageBit)
        return std::memcmp(record, stored + NSRecord::valueBytes(kind) * std::uint32_t(base),
                           runBytes(kind, n)) == 0;
    if (base % 8 != 0) {
        for (int i = 0; i < n; i++)
            if (NSRecord::decodeValue(record, kind, i) != NSRecord::decodeValue(stored, kind, base + i))
                return false;
        return true;
    }
    const std::uint8_t* s = stored + base / 8;
    if (std::memcmp(record, s, std::size_t(n / 8)) != 0)
        return false;
    const unsigned tailMask = (1u << (n % 8)) - 1;
    return n % 8 == 0 || ((record[n / 8] ^ s[n / 8]) & tailMask) == 0;
}

// One parameter's run of values in a record: channels [base, base + count) of the module. `kind` is
// the record's storage kind of the values, `storedKind` the module's.
struct TLayoutRun {
    const TRecordLayoutRow* row;
    CElement* module;
    int param;
    std::uint8_t kind;
    std::uint8_t storedKind;
    std::uint32_t offset;
    int base;
    int count;
};

// A layout walk: for every row the row callback (which may move the cursor and answers whether
// the row's runs are visited), for every parameter the run callback, after every row the row-end
// callback. False when the layout names a module or parameter the memory does not have.
template <typename RowFn, typename RunFn, typename EndFn>
bool walkRows(CMixerMemory& memory, const std::uint32_t* layout, RowFn&& onRow, RunFn&& onRun, EndFn&& onEnd,
              TCursor& cursor) {
    if (layout == nullptr)
        return false;
    const std::uint32_t rows = layoutRowCount(layout);
    for (std::uint32_t i = 0; i < rows; i++) {
        const TRecordLayoutRow row = layoutRow(layout, i);
        CElement* module = memory.element(row.module);
        if (module == nullptr || module->poolTag() == CElement::kNoStorageTag ||
            row.firstParam > row.lastParam || row.lastParam >= module->paramCount())
            return false;
        for (int p = row.firstParam; p <= row.lastParam; p++)
            if (!knownKind(module->storageKind(p)) || !knownKind(recordKindOf(memory, *module, p)))
                return false;
        int base = 0, count = 0;
        const bool visit = onRow(row, *module, cursor, base, count);
        for (int p = row.firstParam; p <= row.lastParam; p++) {
            const std::uint8_t kind = recordKindOf(memory, *module, p);
            const std::uint32_t at = cursor.place(kind, count);
            if (visit)
                onRun(TLayoutRun{&row, module, p, kind, module->storageKind(p), at, base, count});
        }
        cursor.close();
        onEnd(row, *module);
    }
    return true;
}

} // namespace

CCollectionBase::CCollectionBase() = default;

CCollectionBase::~CCollectionBase() {
    if (m_memory != nullptr)
        m_memory->releaseBlock(m_scratch);
}

TMemResult CCollectionBase::init(CMixerMemory* memory, const std::uint32_t* descriptor, std::uint16_t index) {
    if (memory == nullptr || descriptor == nullptr)
        return kErrOutOfRange;
    m_memory = memory;
    m_ownDesc = decodeCollectionDesc(descriptor);
    m_desc = &m_ownDesc;
    m_index = index;
    m_apply = ruleAt(memory->tables().collectionApply, m_desc->applicability, kCollectionApplyCount);
    m_variant = 0;
    m_recordSizes.assign(1, layoutSize(currentLayout()));
    m_largestSize = maxRecordSize();
    allocate();
    m_ready = true;
    return kErrNone;
}

// ---- operation marks

CCollectionBase::TOperationMarks CCollectionBase::operationMarks() const {
    TOperationMarks marks;
    marks.recalling = m_recalling;
    marks.apply = m_apply;
    marks.variant = m_variant;
    return marks;
}

void CCollectionBase::setOperationMarks(const TOperationMarks& marks) {
    m_recalling = marks.recalling;
    m_apply = marks.apply;
    m_variant = marks.variant;
}

CCollectionBase::TOperationMarks CCollectionBase::idleOperationMarks() const {
    TOperationMarks marks;
    marks.variant = m_variant;
    marks.apply =
        m_memory != nullptr && m_desc != nullptr
            ? ruleAt(m_memory->tables().collectionApply, m_desc->applicability, kCollectionApplyCount)
            : nullptr;
    return marks;
}

// ---- layouts and sizes

const std::uint32_t* CCollectionBase::layoutOf(std::uint16_t version) const {
    if (m_memory == nullptr || m_desc == nullptr || version > m_desc->recordVersion)
        return nullptr;
    const TRecordFormat* const* formats = m_memory->tables().recordFormats;
    if (formats == nullptr || m_desc->recordKind >= kRecordKindTotal)
        return nullptr;
    // The built-in table knows its version counts; a table handed in by a creator is trusted.
    if (formats == gRecordFormatTable) {
        const TRecordFormat* f = recordFormat(m_desc->recordKind, version);
        return f != nullptr ? f->layout : nullptr;
    }
    const TRecordFormat* kind = formats[m_desc->recordKind];
    return kind != nullptr ? kind[version].layout : nullptr;
}

const std::uint32_t* CCollectionBase::currentLayout() const {
    return m_desc != nullptr ? layoutOf(m_desc->currentVersion) : nullptr;
}

std::uint16_t CCollectionBase::currentVersion() const {
    return m_desc != nullptr ? m_desc->currentVersion : 0;
}

std::uint8_t CCollectionBase::sliceCount() const {
    return m_desc != nullptr ? m_desc->sliceCount : 1;
}

CCollectionBase::TRowRange CCollectionBase::rowRange(const TRecordLayoutRow& row, const CElement& module,
                                                     std::uint16_t channel, bool allSlices) const {
    switch (row.flags & kRowSelectMask) {
    case kRowFromChannel:
        return {allSlices ? 0 : int(channel), row.channelCount};
    case kRowFromLibrary:
        return {m_desc != nullptr ? int(m_desc->libraryNumber) : 0, row.channelCount};
    case kRowSlice: {
        if (allSlices)
            return {0, module.channelCount()};
        const int slices = std::max<int>(1, sliceCount());
        const int perSlice = module.channelCount() / slices;
        return {perSlice * int(channel), perSlice};
    }
    default:
        return {0, row.channelCount};
    }
}

std::uint32_t CCollectionBase::walkLength(const std::uint32_t* layout, std::uint16_t channel,
                                          bool allSlices) const {
    if (m_memory == nullptr)
        return 0;
    TCursor cursor;
    const bool ok = walkRows(
        *m_memory, layout,
        [&](const TRecordLayoutRow& row, CElement& module, TCursor&, int& base, int& count) {
            const TRowRange r = rowRange(row, module, channel, allSlices);
            base = r.base;
            count = r.count;
            return false;
        },
        [](const TLayoutRun&) {}, [](const TRecordLayoutRow&, CElement&) {}, cursor);
    return ok ? (cursor.pos + 1) & ~1u : 0;
}

bool CCollectionBase::channelExists(std::uint16_t channel) const {
    if (m_memory == nullptr)
        return false;
    if ((m_desc != nullptr && sliceCount() > 1) && channel >= sliceCount())
        return false;
    bool exists = true;
    TCursor cursor;
    walkRows(
        *m_memory, currentLayout(),
        [&](const TRecordLayoutRow& row, CElement& module, TCursor&, int& base, int& count) {
            const TRowRange r = rowRange(row, module, channel, false);
            if ((row.flags & kRowSelectMask) == kRowFromChannel && r.base + r.count > module.channelCount())
                exists = false;
            base = r.base;
            count = r.count;
            return false;
        },
        [](const TLayoutRun&) {}, [](const TRecordLayoutRow&, CElement&) {}, cursor);
    return exists;
}

std::uint32_t CCollectionBase::layoutSize(const std::uint32_t* layout) const {
    return walkLength(layout, 0, false);
}

std::uint32_t CCollectionBase::layoutSizeAllSlices(const std::uint32_t* layout) const {
    return walkLength(layout, 0, true);
}

std::uint32_t CCollectionBase::maxRecordSize() const {
    std::uint32_t largest =
        m_recordSizes.empty() ? 0 : m_recordSizes[std::min<std::size_t>(m_variant, m_recordSizes.size() - 1)];
    if (m_desc == nullptr)
        return largest;
    for (std::uint16_t v = 0; v <= m_desc->recordVersion; v++)
        largest = std::max(largest, layoutSize(layoutOf(v)));
    return largest;
}

std::uint32_t CCollectionBase::recordSize() const {
    return m_recordSizes.empty() ? 0 : m_recordSizes[0];
}

std::uint32_t CCollectionBase::recordSizeOfVariant(std::uint8_t variant) const {
    if (variant < m_recordSizes.size())
        return m_recordSizes[variant];
    return m_variant < m_recordSizes.size() ? m_recordSizes[m_variant] : 0;
}

std::uint32_t CCollectionBase::ownRecordLength(const std::uint8_t* record, std::uint32_t length) const {
    const std::uint32_t size = recordSizeOfVariant(std::uint8_t(m_variant));
    if (m_desc == nullptr || size == 0 || length <= size ||
        NSRecord::recordVersion(record) != m_desc->currentVersion)
        return length;
    for (std::uint32_t i = size; i < length; i++)
        if (record[i] != 0)
            return length;
    return size;
}

void CCollectionBase::allocate() {
    // chosen: at least one unit, so a collection whose layout is missing still has a scratch record.
    const std::uint32_t units = std::max<std::uint32_t>(1, (m_largestSize + 3) / 4);
    m_scratch = static_cast<std::uint8_t*>(m_memory->allocate(units, 4, kScratchTag));
    if (m_desc->extraLength != 0)
        m_extra = static_cast<std::uint8_t*>(m_memory->allocate((m_desc->extraLength + 3) / 4, 4, kExtraTag));
}

std::uint32_t CCollectionBase::extraLength() const {
    return m_desc != nullptr ? m_desc->extraLength : 0;
}

std::uint8_t* CCollectionBase::extraBuffer() const {
    return extraLength() != 0 ? m_extra : nullptr;
}

int CCollectionBase::modeOf(const CElement& module) const {
    return (!m_memory->bulkMode() && module.previewActive()) ? 1 : 0;
}

// ---- simple state

void CCollectionBase::setApplicability(TCollectionApplyFn handler) {
    m_apply = handler;
}

void CCollectionBase::applicability(TCollectionApplyFn* handler) const {
    if (handler != nullptr)
        *handler = m_apply;
}

bool CCollectionBase::balanceSwap() const {
    const CCollectionBase* first =
        m_memory != nullptr && m_memory->collections() != nullptr && m_memory->collectionCount() > 0
            ? m_memory->collections()[0]
            : nullptr;
    return (first != nullptr ? first->m_balanceSwap : m_balanceSwap) != 0;
}

void CCollectionBase::setBalanceSwap(std::uint8_t on) {
    CCollectionBase* first =
        m_memory != nullptr && m_memory->collections() != nullptr && m_memory->collectionCount() > 0
            ? m_memory->collections()[0]
            : nullptr;
    (first != nullptr ? first : this)->m_balanceSwap = on;
}

bool CCollectionBase::isRecalling() const {
    return m_recalling;
}

TMemResult CCollectionBase::selectVariant(std::uint16_t) {
    return kErrNone;
}

std::uint16_t CCollectionBase::variantCount() const {
    return 1;
}

// ---- hooks

void CCollectionBase::runStoreHook(std::uint16_t id, bool post, THookArgs* args) {
    const TMemoryTables& t = m_memory->tables();
    const TStoreHookFn fn = post ? ruleAt(t.postStoreHook, id, kPostStoreHookCount)
                                 : ruleAt(t.preStoreHook, id, kPreStoreHookCount);
    // A record is filled here only to be read: for a save, an upload, a copy, an undo image or a
    // caller that asked for the entry. What the hooks write only prepares what the record carries
    // (its header, the copies it is made under) and stays in the editor: the console is told of
    // none of it, online or not. A store the user asks for runs the hooks through the library's
    // own store, with the caller's clients.
    if (fn != nullptr)
        fn(m_memory->elements(), args, int(kClientAllButConsole));
}

void CCollectionBase::runRecallHook(std::uint16_t id, bool post, THookArgs* args, std::uint32_t clientMask,
                                    bool flag) {
    const TMemoryTables& t = m_memory->tables();
    const TRecallHookFn fn = post ? ruleAt(t.postRecallHook, id, kPostRecallHookCount)
                                  : ruleAt(t.preRecallHook, id, kPreRecallHookCount);
    if (fn != nullptr)
        fn(m_memory->elements(), args, int(clientMask), 0, flag ? 1 : 0);
}

// ---- storing

TMemResult CCollectionBase::serialise(std::uint16_t channel, std::uint8_t* record, bool useCurrent) {
    const std::uint32_t* layout = currentLayout();
    const std::uint32_t length = layoutSize(layout);
    if (record == nullptr || length == 0)
        return kErrOutOfRange;
    // The header's variant byte names the layout the record is written in.
    stampRecordVariant(*m_memory, m_desc->libraryNumber, int(m_variant));
    // Alignment gaps, closed partial bytes and the unused channels of bit runs read as zero.
    std::memset(record, 0, length);
    TCursor cursor;
    bool whole = false;
    walkRows(
        *m_memory, layout,
        [&](const TRecordLayoutRow& row, CElement& module, TCursor&, int& base, int& count) {
            const TRowRange r = rowRange(row, module, channel, false);
            base = r.base;
            count = r.count;
            whole =
                (row.flags & kRowSelectMask) != kRowSlice && r.base == 0 && r.count == module.channelCount();
            return true;
        },
        [&](const TLayoutRun& run) {
            CElement& m = *run.module;
            std::uint8_t* out = record + run.offset;
            const bool current = useCurrent || (run.row->flags & kRowCurrent) != 0;
            const int mode = modeOf(m);
            if (const TWideBits* wide = wideBitsOf(m_desc->recordKind, currentVersion(), m, run.param)) {
                for (int i = 0; i < run.count; i++) {
                    const int k = run.base + i;
                    if (k < m.channelCount())
                        putWideValue(record, run.offset, *wide, i, k,
                                     current ? m.readRaw(k, run.param, mode) : m.defaultValue(k, run.param));
                }
                return;
            }
            if (whole) {
                if (current) {
                    // The module keeps its values in the record encoding, except the rows that
                    // records hold narrower.
                    const std::uint8_t* values = m.valuePointer(run.param, mode);
                    if (values != nullptr && run.kind == run.storedKind)
                        std::memcpy(out, values, runBytes(run.kind, run.count));
                    else if (values != nullptr)
                        for (int k = 0; k < run.count; k++)
                            NSRecord::encodeValue(out, run.kind, k,
                                                  NSRecord::decodeValue(values, run.storedKind, k));
                } else if (m.hasDynamicDefault(run.param)) {
                    for (int k = 0; k < run.count; k++)
                        NSRecord::encodeValue(out, run.kind, k, m.defaultValue(k, run.param));
                } else if (run.kind == kStorageBit) {
                    std::memset(out, m.defaultValue(0, run.param) != 0 ? 0xFF : 0x00,
                                runBytes(run.kind, run.count));
                } else {
                    const int v = m.defaultValue(0, run.param);
                    for (int k = 0; k < run.count; k++)
                        NSRecord::encodeValue(out, run.kind, k, v);
                }
                return;
            }
            for (int i = 0; i < run.count; i++) {
                const int k = run.base + i;
                int v = 0;
                if (k < m.channelCount())
                    v = current ? m.readRaw(k, run.param, mode) : m.defaultValue(k, run.param);
                NSRecord::encodeValue(out, run.kind, i, v);
            }
        },
        [](const TRecordLayoutRow&, CElement&) {}, cursor);
    // The header names the layout the body was written in, whatever version word the memory
    // holds for the library (the console may set those words to any version it counts).
    if (length >= NSRecord::kHeaderBytes)
        NSRecord::writeBE16(record + NSRecord::kVersionOffset, currentVersion());
    return kErrNone;
}

TMemResult CCollectionBase::storeRecord(std::uint16_t variant, std::uint16_t channel, std::uint8_t* record,
                                        bool useCurrent) {
    if (!m_ready)
        return kErrNotAvailable;
    if (record == nullptr)
        return kErrOutOfRange;
    selectVariant(variant);
    THookArgs args{variant, channel, kCallerRecord, 0, record};
    if (m_desc->preStoreHook != 0)
        runStoreHook(m_desc->preStoreHook, false, &args);
    const TMemResult r = serialise(channel, record, useCurrent);
    if ((m_index == 1 || m_index == 2) && m_desc->postStoreHook != 0)
        runStoreHook(m_desc->postStoreHook, true, &args);
    if (r == kErrNone)
        NSRecord::sealRecord(record, recordSizeOfVariant(NSRecord::recordVariant(record)));
    return r;
}

std::uint8_t* CCollectionBase::storeToScratch(std::uint16_t channel) {
    if (!m_ready)
        return nullptr;
    storeRecord(0, channel, m_scratch, true);
    return m_scratch;
}

TMemResult CCollectionBase::store(std::uint16_t variant, std::uint16_t channel, std::uint8_t* buffer,
                                  std::uint32_t length, bool) {
    if (!m_ready)
        return kErrNotAvailable;
    if (buffer == nullptr || length < recordSize() || !channelExists(channel))
        return kErrOutOfRange;
    return storeRecord(variant, channel, buffer, true);
}

TMemResult CCollectionBase::buildRecord(std::uint16_t, std::uint16_t slice) {
    if (!m_ready)
        return kErrNotAvailable;
    if (slice >= sliceCount())
        return kErrOutOfRange;
    const TMemResult r = serialise(slice, m_scratch, false);
    if (r == kErrNone)
        NSRecord::sealRecord(m_scratch, recordSize());
    return r;
}

// ---- checking

TMemResult CCollectionBase::validateRecord(const std::uint8_t* record, std::uint32_t length,
                                           std::uint8_t* destination, std::uint32_t destinationLength) {
    // Records come from files and the console: nothing is read before the length is known to
    // hold the header and a whole checksum word. The length need not be whole words: the
    // checksum is the last whole word (an old setup record ends two bytes into one).
    if (record == nullptr || length < NSRecord::kMinimumBytes)
        return kErrWrongDataSize;
    const std::uint32_t size = recordSizeOfVariant(std::uint8_t(m_variant));
    if (destination == nullptr || destinationLength < size)
        return kErrBufferTooSmall;
    const std::uint16_t version = NSRecord::recordVersion(record);
    if (layoutOf(version) == nullptr)
        return kErrWrongVersion;
    if (!NSRecord::checksumMatches(record, length))
        return kErrInvalidCheckSum;
    m_converted = false;
    if (version == m_desc->currentVersion) {
        if (length != size)
            return kErrWrongDataSize;
        std::memcpy(destination, record, length);
        return kErrNone;
    }
    const TRecordFormat* const* formats = m_memory->tables().recordFormats;
    const TRecordConvertFn convert = formats == gRecordFormatTable
                                         ? recordFormat(m_desc->recordKind, version)->convert
                                         : formats[m_desc->recordKind][version].convert;
    if (convert == nullptr)
        return kErrWrongVersion;
    std::memset(destination, 0, destinationLength);
    const int r = convert(record, length, destination, destinationLength);
    if (r != 0)
        return TMemResult(r);
    m_converted = true;
    return kErrNone;
}

TMemResult CCollectionBase::checkScratchValues(bool check) {
    bool corrected = false;
    bool outside = false;
    const TMemoryTables& tables = m_memory->tables();
    TCursor cursor;
    walkRows(
        *m_memory, currentLayout(),
        [&](const TRecordLayoutRow& row, CElement& module, TCursor&, int& base, int& count) {
            const TRowRange r = rowRange(row, module, 0, false);
            base = r.base;
            count = r.count;
            return !outside;
        },
        [&](const TLayoutRun& run) {
            const int module = int(run.module->moduleNumber());
            if (run.kind == kStorageBit || run.kind == kStorageI32 || module == kUserDefineModule)
                return;
            // A record holds a value together with the values its range depends on, and may have
            // been stored under other settings than the memory holds now: a value passes when some
            // setting allows it, that is within the widest range its rule can grant.
            const TParamTypeDesc* type = run.module->paramTypeRow(run.param);
            const bool dynamic = type != nullptr && type->dynamicRange != 0;
            // A limit chosen where no stated figure fixes one was no limit to the shows and
            // consoles that wrote records before it: such a value comes in at the limit.
            const TParamTypeLimitNote* chosen = type != nullptr && tables.limitNotes != nullptr
                                                    ? &tables.limitNotes[type - tables.paramTypes]
                                                    : nullptr;
            int lo = 0, hi = 0;
            run.module->widestRange(&lo, &hi, run.param, run.base);
            std::uint8_t* values = m_scratch + run.offset;
            for (int i = 0; i < run.count; i++) {
                if (dynamic && i > 0)
                    run.module->widestRange(&lo, &hi, run.param, run.base + i);
                const int v = NSRecord::decodeValue(values, run.kind, i);
                bool inside;
                bool below;
                if (run.kind == kStorageU32) {
                    below = std::uint32_t(v) < std::uint32_t(lo);
                    inside = !below && std::uint32_t(v) <= std::uint32_t(hi);
                    if (module == NSModule::kBackupLibraryTitle &&
                        (run.param == kTitle3 || run.param == kTitle4) &&
                        std::uint32_t(v) <= kEntryNumberInTitleMax)
                        inside = true;
                } else {
                    below = v < lo;
                    inside = !below && v <= hi;
                }
                if (inside)
                    continue;
                // Only where the row's own limit is the one passed: a rule's wider limit is stated.
                const bool atChosenLimit =
                    chosen != nullptr && (below ? chosen->chosenMin && lo == type->minimum
                                                : chosen->chosenMax && hi == type->maximum);
                if (module == NSModule::kNumModules && run.param == 0 && run.kind == kStorageU16) {
                    NSRecord::encodeValue(values, run.kind, i, hi);
                    corrected = true;
                } else if (atChosenLimit) {
                    NSRecord::encodeValue(values, run.kind, i, below ? lo : hi);
                    corrected = true;
                } else if (check) {
                    outside = true;
                    return;
                }
            }
        },
        [](const TRecordLayoutRow&, CElement&) {}, cursor);
    if (corrected)
        NSRecord::sealRecord(m_scratch, recordSizeOfVariant(std::uint8_t(m_variant)));
    return outside ? kErrOutOfRange : kErrNone;
}

TMemResult CCollectionBase::recallRecord(const std::uint8_t* record, std::uint32_t length) {
    if (!m_ready)
        return kErrNotAvailable;
    if (length > recordSize())
        return kErrOutOfRange;
    if (record == nullptr || length < NSRecord::kMinimumBytes)
        return kErrWrongDataSize;
    const std::uint8_t variant = NSRecord::recordVariant(record);
    if (variant >= variantCount())
        return kErrOutOfRange;
    // The record's own variant decides its layout, version and size, never the variant an earlier
    // record left selected.
    selectVariant(variant);
    const TMemResult r = validateRecord(record, ownRecordLength(record, length), m_scratch, m_largestSize);
    if (r != kErrNone)
        return r;
    return checkScratchValues(true);
}

// ---- applying

TMemResult CCollectionBase::recall(std::uint16_t, std::uint16_t channel, std::uint32_t clientMask,
                                   const std::uint8_t* record, std::uint32_t length, bool flag) {
    if (!m_ready)
        return kErrNotAvailable;
    if (length > recordSize() || !channelExists(channel))
        return kErrOutOfRange;
    TMemResult r = validateRecord(record, length, m_scratch, m_largestSize);
    if (r != kErrNone)
        return r;
    // The correction recallRecord makes in its copy is made here too, so what is applied is what
    // was checked.
    checkScratchValues(false);

    m_recalling = true;
    CElement* first = m_memory->element(0);
    const bool savedInternal = first->internalAccess();
    first->setInternalAccess(true);
    // The hooks see the checked record of the current version.
    THookArgs args{0, channel, kCallerRecord, 0, m_scratch};
    if (m_desc->preRecallHook != 0)
        runRecallHook(m_desc->preRecallHook, false, &args, clientMask, flag);
    r = recallScratch(0, channel, 0, clientMask & m_memory->recallClientMask());
    if (m_desc->postRecallHook != 0)
        runRecallHook(m_desc->postRecallHook, true, &args, clientMask, flag);
    first->setInternalAccess(savedInternal);
    if (m_memory->collectionNotificationsOn())
        m_memory->notifier()->notify(clientMask, kEventCollectionRecalled, m_memory, m_index, 0,
                                     kCallerRecord, channel, 0);
    m_recalling = false;
    return r;
}

TMemResult CCollectionBase::recallChannel(std::uint16_t variant, std::uint16_t channel,
                                          std::uint32_t clientMask, const std::uint8_t* record) {
    if (!m_ready)
        return kErrNotAvailable;
    selectVariant(variant);
    CElement* first = m_memory->element(0);
    const bool savedInternal = first->internalAccess();
    first->setInternalAccess(true);
    const TMemResult r = deserialise(channel, clientMask, true, record);
    first->setInternalAccess(savedInternal);
    return r;
}

TMemResult CCollectionBase::recallScratch(std::uint16_t, std::uint16_t channel, std::uint16_t,
                                          std::uint32_t clientMask) {
    return applyScratch(channel, 0, clientMask, true);
}

TMemResult CCollectionBase::applyScratch(std::uint16_t channel, std::uint16_t, std::uint32_t clientMask,
                                         bool apply) {
    return deserialise(channel, clientMask, apply, m_scratch);
}

TMemResult CCollectionBase::deserialise(std::uint16_t channel, std::uint32_t clientMask, bool apply,
                                        const std::uint8_t* record) {
    const bool allSlices = channel == kAllSlices;
    if (allSlices)
        channel = 0;
    if (!apply)
        return markRecordDirty(channel, clientMask);
    if (record == nullptr || m_memory == nullptr)
        return kErrOutOfRange;
    const std::uint32_t* layout = layoutOf(NSRecord::recordVersion(record));
    if (layout == nullptr)
        return kErrWrongVersion;
    const std::uint32_t length = walkLength(layout, channel, allSlices);
    if (length == 0)
        return kErrWrongVersion;

    CElement* first = m_memory->element(0);
    const bool savedRules = first->globalFlag2();
    const bool sceneClass = (m_desc->flags & kSceneClassFlag) != 0;
    // A record converted from an older version carries no wide values, only their bits.
    const std::uint16_t version = NSRecord::recordVersion(record);
    const bool wideValues = !(record == m_scratch && m_converted);
    const bool swap = balanceSwap();
    CElement** elements = m_memory->elements();
    bool recalled = false;
    int mode = 0;

    TCursor cursor;
    walkRows(
        *m_memory, layout,
        [&](const TRecordLayoutRow& row, CElement& module, TCursor& at, int& base, int& count) {
            const TRowRange r = rowRange(row, module, channel, allSlices);
            base = r.base;
            count = r.count;
            recalled = (row.flags & kRowRecalled) != 0;
            mode = modeOf(module);
            module.setUnchecked(true);
            if (!sceneClass || !module.isSceneModule())
                return recalled;
            // A scene module's values lie in the record as in the scene image, behind the header.
            std::uint32_t offset = 0, bytes = 0, bit = 0;
            TCursor probe;
            if (module.imageOffset(0, row.firstParam, &offset, &bytes, &bit) == kErrNone) {
                probe.pos = offset + NSRecord::kHeaderBytes;
                for (int p = row.firstParam; p <= row.lastParam; p++)
                    probe.place(recordKindOf(*m_memory, module, p), count);
                probe.close();
                if (probe.pos <= length) {
                    at.pos = offset + NSRecord::kHeaderBytes;
                    at.partial = false;
                }
            }
            // A row equal to the active scene image (or its preview) is left alone.
            const int imageMode = first->previewActive() ? 1 : 0;
            TCursor scan = at;
            bool equal = true;
            for (int p = row.firstParam; p <= row.lastParam && equal; p++) {
                const std::uint8_t kind = recordKindOf(*m_memory, module, p);
                const std::uint32_t runAt = scan.place(kind, count);
                const std::uint8_t* stored = module.valuePointer(p, imageMode);
                equal = stored != nullptr && base + count <= module.channelCount() &&
                        runEqual(record + runAt, stored, kind, module.storageKind(p), base, count);
            }
            if (equal)
                return false;
            if (first->globalFlag2())
                first->setRulesActiveWithEvent(false);
            return recalled;
        },
        [&](const TLayoutRun& run) {
            CElement& m = *run.module;
            const int channels = m.channelCount();
            const std::uint8_t* values = record + run.offset;
            const std::uint8_t* stored = m.valuePointer(run.param, mode);
            if (stored == nullptr)
                return;
            const int module = int(m.moduleNumber());
            if (const TWideBits* wide =
                    wideValues ? wideBitsOf(m_desc->recordKind, version, m, run.param) : nullptr) {
                for (int i = 0; i < run.count; i++) {
                    const int k = run.base + i;
                    if (k >= channels)
                        break;
                    const int v = wideValue(record, run.offset, *wide, i, k);
                    if (v == m.readRaw(k, run.param, mode) ||
                        (m_apply != nullptr && m_apply(elements, module, run.param, k, 0) == 0))
                        continue;
                    m.setValue(k, run.param, v, clientMask, mode);
                }
                return;
            }
            // The balances are stored one byte a channel in this map, not as 16-bit values: the
            // swap follows the parameter, whatever its width.
            const bool swapped = swap && run.kind != kStorageBit &&
                                 (module == kMatrixBalanceModule || module == kStereoBalanceModule);
            // Only what differs goes through the write path, so handlers, marks and events fire
            // for real changes only.
            if (!swapped && run.base + run.count <= channels &&
                runEqual(values, stored, run.kind, run.storedKind, run.base, run.count))
                return;
            for (int i = 0; i < run.count; i++) {
                int k = run.base + i;
                if (k >= channels)
                    break;
                if (swapped)
                    k ^= 1;
                if (k >= channels)
                    continue;
                // chosen: where the record is narrower than the memory (map/record_forms.tsv), a
                // memory value the record agrees with stays; any other takes the record's value.
                if (recordHolds(values, run.kind, i, stored, run.storedKind, k))
                    continue;
                const int v = NSRecord::decodeValue(values, run.kind, i);
                if (m_apply != nullptr && m_apply(elements, module, run.param, k, 0) == 0)
                    continue;
                m.setValue(k, run.param, v, clientMask, mode);
            }
        },
        [&](const TRecordLayoutRow&, CElement& module) {
            if (first->globalFlag2() != savedRules)
                first->setRulesActiveWithEvent(savedRules);
            module.setUnchecked(false);
        },
        cursor);
    return kErrNone;
}

TMemResult CCollectionBase::markRecordDirty(std::uint16_t channel, std::uint32_t clientMask) {
    if (clientMask == 0)
        return kErrNone;
    const std::uint32_t* layout = currentLayout();
    if (layout == nullptr)
        return kErrOutOfRange;
    TCursor cursor;
    const bool ok = walkRows(
        *m_memory, layout,
        [&](const TRecordLayoutRow& row, CElement& module, TCursor&, int& base, int& count) {
            const TRowRange r = (row.flags & kRowSelectMask) == kRowSlice
                                    ? TRowRange{0, row.channelCount}
                                    : rowRange(row, module, channel, false);
            base = r.base;
            count = r.count;
            return (row.flags & kRowRecalled) != 0;
        },
        [&](const TLayoutRun& run) {
            const int mode = modeOf(*run.module);
            for (int i = 0; i < run.count; i++)
                run.module->markDirtyAt(run.base + i, run.param, clientMask, mode);
        },
        [](const TRecordLayoutRow&, CElement&) {}, cursor);
    return ok ? kErrNone : kErrOutOfRange;
}

TMemResult CCollectionBase::loadInitialData(std::uint32_t clientMask) {
    if (!m_ready || m_desc->initialData == 0)
        return kErrNotAvailable;
    const TInitialDataBlock block = m_memory->initialDataBlock(m_desc->initialData);
    if (block.data == nullptr)
        return kErrNotAvailable;
    if (block.length < NSRecord::kMinimumBytes)
        return kErrWrongDataSize;
    const std::uint32_t* layout = layoutOf(NSRecord::recordVersion(block.data));
    if (layout == nullptr)
        return kErrWrongVersion;
    // A block is applied as what it is: one slice or every slice; anything else would be read
    // past its end.
    const int channel = initialDataChannel(block.length, layoutSize(layout), layoutSizeAllSlices(layout));
    if (channel < 0)
        return kErrWrongDataSize;
    return deserialise(std::uint16_t(channel), clientMask, true, block.data);
}

// ---- values inside records

TMemResult CCollectionBase::locateInRecord(const std::uint32_t* layout, int module, int parameter,
                                           int channelIndex, std::uint32_t* byte, std::uint32_t* bit,
                                           std::uint32_t* count) const {
    std::uint32_t foundByte = 0, foundBit = 0, foundCount = 0;
    bool found = false;
    if (layout != nullptr && m_memory != nullptr && channelIndex >= 0) {
        TCursor cursor;
        walkRows(
            *m_memory, layout,
            [&](const TRecordLayoutRow& row, CElement& m, TCursor&, int& base, int& n) {
                const TRowRange r = rowRange(row, m, 0, false);
                base = r.base;
                n = r.count;
                return !found && row.module == module && parameter >= row.firstParam &&
                       parameter <= row.lastParam && channelIndex < r.count;
            },
            [&](const TLayoutRun& run) {
                if (found || run.param != parameter)
                    return;
                found = true;
                foundCount = std::uint32_t(run.count);
                if (run.kind == kStorageBit) {
                    foundByte = run.offset + std::uint32_t(channelIndex) / 8;
                    foundBit = std::uint32_t(channelIndex) % 8;
                } else {
                    foundByte = run.offset + NSRecord::valueBytes(run.kind) * std::uint32_t(channelIndex);
                }
            },
            [](const TRecordLayoutRow&, CElement&) {}, cursor);
    }
    if (byte != nullptr)
        *byte = foundByte;
    if (bit != nullptr)
        *bit = foundBit;
    if (count != nullptr)
        *count = foundCount;
    return found ? kErrNone : kErrOutOfRange;
}

TMemResult CCollectionBase::readRecordValue(int module, int parameter, int channelIndex, int* value,
                                            const std::uint8_t* record) const {
    if (value != nullptr)
        *value = 0;
    if (value == nullptr || record == nullptr)
        return kErrOutOfRange;
    const std::uint32_t* layout = layoutOf(NSRecord::recordVersion(record));
    if (layout == nullptr)
        return kErrWrongVersion;
    std::uint32_t byte = 0, bit = 0, count = 0;
    if (locateInRecord(layout, module, parameter, channelIndex, &byte, &bit, &count) != kErrNone)
        return kErrOutOfRange;
    const CElement& m = *m_memory->element(module);
    if (const TWideBits* wide =
            wideBitsOf(m_desc->recordKind, NSRecord::recordVersion(record), m, parameter)) {
        *value = wideValue(record, byte, *wide, int(bit), channelIndex);
        return kErrNone;
    }
    const std::uint8_t kind = recordKindOf(*m_memory, m, parameter);
    *value = NSRecord::decodeValue(record + byte, kind, kind == kStorageBit ? int(bit) : 0);
    return kErrNone;
}

TMemResult CCollectionBase::writeRecordValue(int module, int parameter, int channelIndex, int value,
                                             std::uint8_t* record) {
    if (record == nullptr)
        return kErrOutOfRange;
    std::uint32_t byte = 0, bit = 0, count = 0;
    if (locateInRecord(layoutOf(NSRecord::recordVersion(record)), module, parameter, channelIndex, &byte,
                       &bit, &count) != kErrNone)
        return kErrOutOfRange;
    const CElement& m = *m_memory->element(module);
    const std::uint8_t kind = recordKindOf(*m_memory, m, parameter);
    const int i = kind == kStorageBit ? int(bit) : 0;
    if (const TWideBits* wide =
            wideBitsOf(m_desc->recordKind, NSRecord::recordVersion(record), m, parameter)) {
        if (wideValue(record, byte, *wide, i, channelIndex) == value)
            return kErrSameParam;
        putWideValue(record, byte, *wide, i, channelIndex, value);
        return kErrNone;
    }
    if (NSRecord::valueEquals(record + byte, kind, i, value))
        return kErrSameParam;
    NSRecord::encodeValue(record + byte, kind, i, value);
    return kErrNone;
}

int CCollectionBase::copyImageElement(int module, int parameter, int count, std::uint32_t clientMask,
                                      const std::uint8_t* sourceImage) {
    CElement* m = m_memory != nullptr ? m_memory->element(module) : nullptr;
    if (m == nullptr || sourceImage == nullptr || !m->isSceneModule() || parameter < 0 ||
        parameter >= m->paramCount())
        return kErrOutOfRange;
    count = std::clamp(count, 0, m->channelCount());
    std::uint8_t* live = m_memory->liveImageBase();
    const int mode = modeOf(*m);
    for (int c = 0; c < count; c++) {
        std::uint32_t offset = 0, bytes = 0, bit = 0;
        if (m->imageOffset(c, parameter, &offset, &bytes, &bit) != kErrNone)
            continue;
        bool differs;
        if (bytes == 0) {
            const std::uint8_t mask = std::uint8_t(1u << bit);
            differs = ((sourceImage[offset] ^ live[offset]) & mask) != 0;
        } else {
            differs = std::memcmp(sourceImage + offset, live + offset, bytes) != 0;
        }
        if (!differs || (m_apply != nullptr && m_apply(m_memory->elements(), module, parameter, c, 0) == 0))
            continue;
        if (bytes == 0) {
            const std::uint8_t mask = std::uint8_t(1u << bit);
            live[offset] = std::uint8_t((live[offset] & ~mask) | (sourceImage[offset] & mask));
        } else {
            std::memcpy(live + offset, sourceImage + offset, bytes);
        }
        m->markDirtyAt(c, parameter, clientMask, mode);
    }
    return count;
}

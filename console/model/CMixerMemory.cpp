/*
 * Lays a mixer model's numbered pools into buffers supplied by the caller and builds the elements,
 * libraries and collections that live in them. A create call first destroys the old contents, then
 * places the pools, fills in missing tables, builds the modules and indexes which parameters'
 * ranges depend on which others; libraries, collections and copy objects follow. Blocks come from
 * a pool by moving its cursor, and from the heap once the pool is full. The rules, notification
 * and bulk-mode flags are shared state that building and initialising switch around their own
 * writes. The buffers must outlive the memory, because the pointer arrays walked on destruction
 * normally lie in the work buffer.
 */
#include "console/model/CMixerMemory.h"

#include "console/model/CChCopy.h"
#include "console/model/CElement.h"
#include "console/model/CElementVSC.h"
#include "console/model/CLH5Decomp.h"
#include "console/model/DescriptorTables.h"
#include "console/model/InitialData.h"
#include "console/model/MemoryEvents.h"
#include "console/model/MemoryResult.h"
#include "console/model/ModuleNumbers.h"
#include "console/model/RecordStamps.h"

#include <algorithm>
#include <cstring>

namespace {

// The byte count is for 4-byte pointers; a pool marked as holding pointers is scaled to the real
// pointer size when its place is worked out.
struct PoolSpec {
    int pool;
    std::size_t bytes;
    bool holdsPointers;
};

// The console's pools in the order they lie in each buffer, sized for 4-byte pointers.
constexpr PoolSpec kImagePools[] = {{0, 15808, false}, {1, 640, false},  {2, 640, false},  {3, 384, false},
                                    {4, 40960, false}, {5, 7584, false}, {6, 1024, false}, {7, 1024, false}};
constexpr PoolSpec kLibraryPools[] = {{8, 7904000, false}, {9, 311296, false}};
// Row order sets the offsets, not the pool number: pool 12 lies before pool 11. Moving a row
// shifts the pools between its old and new place.
constexpr PoolSpec kWorkPools[] = {{10, 56000, true},   {12, 32, false},   {11, 20160, false},
                                   {13, 1664, true},    {14, 128, true},   {15, 128, true},
                                   {16, 123840, false}, {17, 47488, false}};
constexpr std::size_t kWorkHeaderBytes = 4; // total overflow bytes

// Adds up the pools from the start offset, each one a 4-byte cursor followed by its storage. Pool
// 0 takes 4 + 15808 bytes, so the cursor of pool 1 is at 15812 and its storage at 15816. The walk
// goes on after a match because the end offset has to cover the whole buffer. Without a match the
// output layout is left untouched.
template <std::size_t N>
bool locate(const PoolSpec (&specs)[N], int buffer, std::size_t start, int pool, std::size_t pointerBytes,
            TPoolLayout* out, std::size_t* end) {
    std::size_t at = start;
    bool found = false;
    for (const PoolSpec& s : specs) {
        // With 8-byte pointers the 56000 bytes of pool 10 become 56000 / 4 * 8 = 112000, room for
        // the same 14000 pointers.
        const std::size_t size = s.holdsPointers ? s.bytes / 4 * pointerBytes : s.bytes;
        if (s.pool == pool) {
            *out = {buffer, at, at + 4, size};
            found = true;
        }
        at += 4 + size;
    }
    *end = at;
    return found;
}

// The pool number is the top five bits of a tag, so 13u << 27 gives 13. The result can reach 31,
// which is why callers check it against the pool count.
std::uint32_t poolOf(std::uint32_t tag) {
    return tag >> 27;
}

} // namespace

// Tries the three buffers in turn. For an unknown pool number the buffer field stays at -1, so
// callers must not use the result as an index unchecked.
TPoolLayout CMixerMemory::poolLayout(int pool, std::size_t pointerBytes) {
    TPoolLayout layout{-1, 0, 0, 0};
    std::size_t end;
    if (!locate(kImagePools, 0, 0, pool, pointerBytes, &layout, &end) &&
        !locate(kLibraryPools, 1, 0, pool, pointerBytes, &layout, &end))
        locate(kWorkPools, 2, kWorkHeaderBytes, pool, pointerBytes, &layout, &end);
    return layout;
}

// Asks for pool -1, which matches no row, so that just the end offset is worked out. Buffer 0
// comes to 68064 bytes of storage plus eight 4-byte cursors, 68096 in all; buffer 2 also counts
// its leading overflow word.
std::size_t CMixerMemory::bufferBytes(int buffer, std::size_t pointerBytes) {
    TPoolLayout unused;
    std::size_t end = 0;
    switch (buffer) {
    case 0:
        locate(kImagePools, 0, 0, -1, pointerBytes, &unused, &end);
        return end;
    case 1:
        locate(kLibraryPools, 1, 0, -1, pointerBytes, &unused, &end);
        return end;
    case 2:
        locate(kWorkPools, 2, kWorkHeaderBytes, -1, pointerBytes, &unused, &end);
        return end;
    case 3:
        return kOverflowCounterBytes;
    default:
        return 0;
    }
}

CMixerMemory::CMixerMemory() : m_parts(defaultMemoryParts()) {}

CMixerMemory::~CMixerMemory() {
    destroyContents();
}

// Takes the parts down in the reverse of their building order: copy objects, collections,
// libraries, then elements. Each pointer and count is cleared once its objects are gone, so a
// second call finds nothing left to destroy.
void CMixerMemory::destroyContents() {
    m_collectionNotificationsOn = false;
    m_notificationsOn = false;
    m_notifier.reset();
    if (m_parts.copyObjects != nullptr &&
        (m_channelCopy != nullptr || m_pairCopy != nullptr || m_globalPaste != nullptr))
        m_parts.copyObjects->destroy(*this);
    m_channelCopy = m_pairCopy = nullptr;
    m_globalPaste = nullptr;
    if (m_collections != nullptr && m_parts.collections != nullptr)
        m_parts.collections->destroy(*this, m_collections);
    m_collections = nullptr;
    m_collectionCount = 0;
    if (m_libraries != nullptr && m_parts.libraries != nullptr)
        m_parts.libraries->destroy(*this, m_libraries);
    m_libraries = nullptr;
    m_libraryCount = 0;
    if (m_elements != nullptr)
        for (std::uint32_t i = 0; i < m_elementCount; i++) {
            // Just the element is deleted; the array holding the pointers came from allocate and
            // belongs to a pool or a heap block.
            delete m_elements[i];
            m_elements[i] = nullptr;
        }
    m_elements = nullptr;
    m_elementCount = 0;
    m_views.clear();
    // Must come after the objects are destroyed, because the pointer arrays read above are heap
    // blocks themselves when their pool was too small.
    m_heapBlocks.clear();
    m_rangeDependents.clear();
    m_rangeDependentStart.clear();
}

bool CMixerMemory::pairCopyActive() const {
    return m_channelCopy != nullptr && m_channelCopy->pairCopyActive() != 0;
}

void CMixerMemory::setCopyObjects(CChCopy* channelCopy, CChCopy* pairCopy, CGlobalPaste* globalPaste) {
    m_channelCopy = channelCopy;
    m_pairCopy = pairCopy;
    m_globalPaste = globalPaste;
}

// ---- pools

void CMixerMemory::setupPools() {
    std::uint8_t* buffers[3] = {m_imageBuffer, m_libraryStore, m_workBuffer};
    for (int i = 0; i < kPoolCount; i++) {
        // Every number below the pool count must have a row in one of the tables above; a missing
        // one would give buffer -1 and index outside the array.
        const TPoolLayout l = poolLayout(i);
        TMemoryPool& p = m_pools[std::size_t(i)];
        std::uint8_t* buffer = buffers[l.buffer];
        // The cursor is stored in the caller's buffer, in the four bytes before the pool's
        // storage, so clearing the storage alone does not forget what has been handed out.
        p.cursor = reinterpret_cast<std::uint32_t*>(buffer + l.cursorOffset);
        p.base = buffer + l.offset;
        p.size = std::uint32_t(l.size);
        p.overflow = m_overflowCounters + i;
        *p.cursor = 0;
        *p.overflow = 0;
    }
    // Pool 17 is cleared as a whole at set-up; in the other pools allocate clears each block as it
    // hands it out, unless the buffers are known to be zero.
    std::memset(m_pools[17].base, 0, m_pools[17].size);
    *reinterpret_cast<std::uint32_t*>(m_workBuffer) = 0;
}

// Hands out zeroed blocks by moving the pool's cursor forward, and turns to the heap when the pool
// cannot hold the request. Returns null for a pool number out of range or a pool not yet set up.
// Just the pool bits of the tag matter here.
void* CMixerMemory::allocate(std::uint32_t count, std::uint16_t unit, std::uint32_t tag) {
    const std::uint32_t index = poolOf(tag);
    if (index >= std::uint32_t(kPoolCount) || m_pools[index].base == nullptr)
        return nullptr;
    TMemoryPool& p = m_pools[index];
    if (unit == 0)
        unit = 1;
    // Units 1, 2 and 4 align to 1, 2 and 4 bytes as the console's pools do; wider units (native
    // pointers) to 8.
    std::uintptr_t align = 1;
    // Finds the largest power of two up to 8 that divides the unit: 6 gives 2, 3 gives 1, and 16
    // gives 8.
    while (align < 8 && (unit % (align * 2)) == 0)
        align *= 2;
    const auto base = reinterpret_cast<std::uintptr_t>(p.base);
    // The address is rounded up, not the cursor, because the storage follows a 4-byte cursor and
    // may itself be aligned to just 4. With a base address ending in 4, a cursor of 0 and 8-byte
    // units, the cursor moves to 4. This padding stays used even if the block then comes from the
    // heap.
    std::uintptr_t at = base + *p.cursor;
    at = (at + align - 1) & ~(align - 1);
    *p.cursor = std::uint32_t(at - base);

    // Worked out in 64 bits, so a large count times the unit cannot wrap and pass the size check.
    const std::uint64_t size = std::uint64_t(count) * unit;
    // The comparison is strict: a block that would end exactly at the pool's last byte goes to the
    // heap. In the 32-byte pool 12 with the cursor at 24, a 4-byte block fits but an 8-byte one
    // does not.
    if (std::uint64_t(*p.cursor) + size < p.size) {
        auto* block = p.base + *p.cursor;
        *p.cursor += std::uint32_t(size);
        if (!m_buffersZeroed)
            std::memset(block, 0, std::size_t(size));
        return block;
    }
    // Out of pool: from the heap, zeroed, counted, and freed with the memory.
    auto block = std::make_unique<std::uint8_t[]>(std::size_t(size == 0 ? 1 : size));
    std::uint8_t* result = block.get();
    // The vector owns the array from here on. Growth of the vector moves the owning pointers and
    // not the arrays, so addresses already handed out stay valid.
    m_heapBlocks.push_back(std::move(block));
    *reinterpret_cast<std::uint32_t*>(m_workBuffer) += std::uint32_t(size);
    *p.overflow += std::uint32_t(size);
    return result;
}

// Single blocks are not given back: pool space is reused when the pools are set up again, and heap
// blocks live until the contents are destroyed.
void CMixerMemory::releaseBlock(void*) {}

std::uint32_t CMixerMemory::poolUsed(std::uint32_t tag) const {
    // Tag 1 is a special request for the total of overflow bytes over the pools, kept in the first
    // word of the work buffer. By its top bits alone it would mean pool 0, whose own tag is 0.
    if (tag == 1)
        return m_workBuffer != nullptr ? *reinterpret_cast<const std::uint32_t*>(m_workBuffer) : 0;
    const std::uint32_t index = poolOf(tag);
    if (index >= std::uint32_t(kPoolCount) || m_pools[index].cursor == nullptr)
        return 0;
    return *m_pools[index].cursor;
}

std::uint8_t* CMixerMemory::poolBase(std::uint32_t tag) const {
    const std::uint32_t index = poolOf(tag);
    return index < std::uint32_t(kPoolCount) ? m_pools[index].base : nullptr;
}

// ---- views and flags

void CMixerMemory::setImageBase(std::uint8_t* base) {
    // Changes the first view alone and needs a built memory, since the view list is empty before
    // that. The reading counterparts below check for an empty list instead.
    m_views[0].imageBase = base;
}
std::uint8_t* CMixerMemory::imageBase() const {
    return m_views.empty() ? nullptr : m_views[0].imageBase;
}
void CMixerMemory::setPreviewBase(std::uint8_t* base) {
    m_views[0].previewBase = base;
}

void CMixerMemory::setRulesActive(bool on) {
    for (auto& v : m_views)
        v.setFlag(kViewRulesActive, on);
}
void CMixerMemory::setInternalAccessFlag(bool on) {
    m_views[0].setFlag(kViewInternalAccess, on);
}
void CMixerMemory::setInternalAccessAll(bool on) {
    for (auto& v : m_views)
        v.setFlag(kViewInternalAccess, on);
}
bool CMixerMemory::internalAccessFlag() const {
    return !m_views.empty() && (m_views[0].flags & kViewInternalAccess);
}
void CMixerMemory::setEditMarkSuppressed(bool on) {
    m_views[0].setFlag(kViewEditMarkSuppressed, on);
}
void CMixerMemory::setEditMarkSuppressedAll(bool on) {
    for (auto& v : m_views)
        v.setFlag(kViewEditMarkSuppressed, on);
}
bool CMixerMemory::editMarkSuppressed() const {
    return !m_views.empty() && (m_views[0].flags & kViewEditMarkSuppressed);
}

// ---- creation

void CMixerMemory::create(const TMemoryTables* tables, std::uint8_t* imageBuffer, std::uint8_t* libraryStore,
                          std::uint8_t* workBuffer, std::uint32_t* overflowCounters, std::uint8_t viewCount) {
    // Runs while the old buffer pointers are still in place and the old buffers still readable,
    // because the element and library arrays may lie in the old work buffer.
    destroyContents();
    m_imageBuffer = imageBuffer;
    m_libraryStore = libraryStore;
    m_workBuffer = workBuffer;
    m_overflowCounters = overflowCounters;
    build(tables, viewCount);
}

void CMixerMemory::createVariant(const TMemoryTables* tables, std::uint8_t* imageBuffer,
                                 std::uint8_t* libraryStore, std::uint8_t* workBuffer,
                                 std::uint32_t* overflowCounters, std::uint8_t viewCount) {
    create(tables, imageBuffer, libraryStore, workBuffer, overflowCounters, viewCount);
}

namespace {

// The built-in initial data unpacked once per process: every memory reads the
// same blocks, which nobody writes.
struct TUnpackedInitialData {
    // Owns the decoded bytes that the blocks point into, so a buffer must not be resized once its
    // block is set.
    std::array<std::vector<std::uint8_t>, kInitialDataCount> buffers;
    std::array<TInitialDataBlock, kInitialDataCount> blocks{};

    TUnpackedInitialData() {
        blocks.fill({nullptr, 0});
        std::size_t count = 0;
        const TBuiltinInitialData* builtin = builtinInitialData(&count);
        // The decoder carries about 14 KB of window and tables, too much to put lightly on the
        // stack. One instance serves all the blocks in turn.
        auto decoder = std::make_unique<CLH5Decomp>();
        for (std::size_t i = 0; i < count; i++) {
            const TBuiltinInitialData& b = builtin[i];
            // Index 0 and numbers past the table are skipped, in line with initialDataBlock, which
            // answers those with an empty block.
            if (b.index <= 0 || b.index >= int(kInitialDataCount))
                continue;
            auto& slot = blocks[std::size_t(b.index)];
            if (!b.packed) {
                // Unpacked data is used where it lies, without a copy.
                slot = {b.data, b.length};
                continue;
            }
            std::uint32_t length = 0;
            if (!CLH5Decomp::announcedLength(b.data, b.length, &length))
                continue;
            auto& buffer = buffers[std::size_t(b.index)];
            buffer.assign(length, 0);
            // The block is set only after a full decode. After a failure the buffer may hold part
            // of the data, so it is emptied and the block stays null with length 0.
            if (decoder->decode(b.data, b.length, buffer.data(), buffer.size()) == CLH5Decomp::kOk)
                slot = {buffer.data(), length};
            else
                buffer.clear();
        }
    }
};

// The static local is built on the first call, and the language makes concurrent first calls wait
// for it to finish.
const TUnpackedInitialData& unpackedInitialData() {
    static const TUnpackedInitialData unpacked;
    return unpacked;
}

} // namespace

void CMixerMemory::unpackInitialData() {
    // Copies the pointer and length pairs alone; the bytes stay shared between memories.
    m_initialData = unpackedInitialData().blocks;
}

void CMixerMemory::takeTables(const TMemoryTables* tables) {
    const TMemoryTables& builtin = builtinMemoryTables();
    // Without element descriptors the caller's whole set is dropped, including fields that were
    // given. Otherwise each null field below is filled by itself. The init set-up and fix-up
    // functions are not filled, so they stay null when the caller gives none.
    if (tables == nullptr || tables->elementDescriptors == nullptr)
        tables = &builtin;
    m_tables = *tables;
    auto fill = [](auto& field, auto fallback) {
        if (field == nullptr)
            field = fallback;
    };
    fill(m_tables.paramTypes, builtin.paramTypes);
    fill(m_tables.collectionDescriptors, builtin.collectionDescriptors);
    fill(m_tables.libraryDescriptors, builtin.libraryDescriptors);
    fill(m_tables.dynamicRange, builtin.dynamicRange);
    fill(m_tables.dynamicDefault, builtin.dynamicDefault);
    fill(m_tables.changeHandler, builtin.changeHandler);
    fill(m_tables.editCheck, builtin.editCheck);
    fill(m_tables.readOverride, builtin.readOverride);
    fill(m_tables.collectionApply, builtin.collectionApply);
    fill(m_tables.recordFormats, builtin.recordFormats);
    fill(m_tables.preStoreHook, builtin.preStoreHook);
    fill(m_tables.postStoreHook, builtin.postStoreHook);
    fill(m_tables.preRecallHook, builtin.preRecallHook);
    fill(m_tables.postRecallHook, builtin.postRecallHook);
    // The built-in range handlers read the built-in drivers; other handlers name their own.
    if (m_tables.rangeDrivers == nullptr && m_tables.dynamicRange == builtin.dynamicRange)
        m_tables.rangeDrivers = builtin.rangeDrivers;
    if (m_tables.initialData == nullptr)
        m_tables.initialData = m_initialData.data();
}

void CMixerMemory::createModules() {
    const CElementDescParser parser(m_tables.elementDescriptors);
    const unsigned count = parser.count();
    m_elements = static_cast<CElement**>(allocate(count, sizeof(CElement*), 13u << 27));
    for (unsigned i = 0; i < count; i++) {
        using namespace NSModule;
        // The position in the descriptor table is the module number, and these four numbers get
        // the derived element type.
        const bool vsc = i == kPatchInInput || i == kPatchInInsertInput || i == kPatchOutInsertInput ||
                         i == kPatchMonitorInsertInput;
        CElement* e = vsc ? new CElementVSC : new CElement;
        m_elements[i] = e;
        // Raised before init runs, so the count covers this element but no slot that is still
        // unset.
        m_elementCount = i + 1;
        e->init(parser.descriptor(i), this, i);
    }
    // The key-select module is a plain module outside the scene image: its values never move.
    m_previewKeyRun = nullptr;
    m_previewKeyKind = 0;
    const CElement* key = element(NSModule::kBackupKeySelect);
    // If any of these tests fails, the cached pointer stays null and its kind 0.
    if (key != nullptr && key->poolTag() != CElement::kNoStorageTag && !key->isSceneModule() &&
        key->validAddress(0, NSModule::kKeySelectPreview)) {
        m_previewKeyRun = key->valuePointer(NSModule::kKeySelectPreview, 0);
        m_previewKeyKind = key->storageKind(NSModule::kKeySelectPreview);
    }
}

// Builds a list of dependent parameters grouped by the module that drives their range, with a
// start table: the dependents of module m run from start[m] up to, not including, start[m + 1].
// Without a driver table each group is empty.
void CMixerMemory::indexRangeDependents() {
    m_rangeDependents.clear();
    // The extra entry gives the last module an end position as well.
    m_rangeDependentStart.assign(std::size_t(m_elementCount) + 1, 0);
    if (m_tables.rangeDrivers == nullptr)
        return;
    struct TFound {
        int driverModule;
        TRangeDependent dependent;
    };
    std::vector<TFound> found;
    for (std::uint32_t m = 0; m < m_elementCount; m++) {
        const CElement* e = m_elements[m];
        for (int p = 0; p < e->paramCount(); p++) {
            const TParamTypeDesc* row = e->paramTypeRow(p);
            if (row == nullptr || row->dynamicRange == 0 || row->dynamicRange >= kDynamicRangeCount)
                continue;
            const TRangeDrivers& drivers = m_tables.rangeDrivers[row->dynamicRange];
            for (int d = 0; d < drivers.count && d < 2; d++) {
                const TRangeDriver& driver = drivers.driver[d];
                // A driver marked as own module stands for the module of the dependent parameter,
                // so it is resolved to a real number before sorting.
                const int module = driver.module == kRangeOwnModule ? int(m) : driver.module;
                if (element(module) == nullptr)
                    continue;
                found.push_back(
                    {module,
                     {driver.element, std::int16_t(m), std::int16_t(p), driver.channel != kRangeOwnChannel}});
            }
        }
    }
    // A stable sort keeps dependents with the same driver module and element in the order found,
    // by ascending module and then parameter.
    std::stable_sort(found.begin(), found.end(), [](const TFound& a, const TFound& b) {
        return a.driverModule != b.driverModule ? a.driverModule < b.driverModule
                                                : a.dependent.driverElement < b.dependent.driverElement;
    });
    m_rangeDependents.reserve(found.size());
    for (const TFound& f : found) {
        m_rangeDependents.push_back(f.dependent);
        // Each group's size is counted one slot ahead, so that the running sum below turns sizes
        // into starts. With three modules, two dependents on module 0 and one on module 2, the
        // counts 0, 2, 0, 1 become 0, 2, 2, 3, and module 1 gets the empty range from 2 to 2.
        m_rangeDependentStart[std::size_t(f.driverModule) + 1]++;
    }
    for (std::size_t m = 1; m < m_rangeDependentStart.size(); m++)
        m_rangeDependentStart[m] += m_rangeDependentStart[m - 1];
}

// The order matters: tables before modules, pools before any allocation, elements before the range
// index, and libraries before collections. Notifications stay off and bulk mode on until the
// contents are complete.
void CMixerMemory::build(const TMemoryTables* tables, std::uint8_t viewCount) {
    unpackInitialData();
    takeTables(tables);

    m_notificationsOn = false;
    m_notifier = std::make_unique<CStackedCallback>(this);
    m_elementCount = 0;
    m_userData = 0;
    m_liveImageBase = m_livePreviewBase = m_shadowBase = nullptr;
    m_bulkMode = true;
    for (auto& r : m_kindRanges)
        r = {-1, 0};
    m_libraryCount = m_collectionCount = 0;
    m_compactFlag = 0;
    m_selected = {-1, -1, -1};

    setupPools();
    // At least one view is made even when zero are asked for, because the accessors for the first
    // view index it directly.
    m_views.assign(viewCount == 0 ? 1 : viewCount, TMemoryView{});

    createModules();
    indexRangeDependents();

    m_liveImageBase = m_pools[0].base;
    m_livePreviewBase = m_pools[11].base;
    for (auto& v : m_views) {
        v.imageBase = m_liveImageBase;
        v.previewBase = m_livePreviewBase;
    }
    m_shadowBase = m_pools[12].base;
    m_views[0].previewClientMask = kClientPreviewDefault;

    // The array is allocated even without a library part; the count then stays 0, so the empty
    // slots are not taken for libraries.
    m_libraries = static_cast<CLibraryBase**>(allocate(kLibraryCount, sizeof(void*), 14u << 27));
    if (m_parts.libraries != nullptr) {
        m_parts.libraries->create(*this, m_libraries);
        m_libraryCount = kLibraryCount;
    }
    m_recallClientMask = ~std::uint32_t(kRecallExcludedClients);

    m_collections = static_cast<CCollectionBase**>(allocate(kCollectionCount, sizeof(void*), 15u << 27));
    if (m_parts.collections != nullptr) {
        m_parts.collections->create(*this, m_collections);
        m_collectionCount = kCollectionCount;
    }
    if (m_parts.copyObjects != nullptr)
        m_parts.copyObjects->create(*this);

    // A preview left at 1 is set back to 0 here, while notifications are still off.
    if (CElement* keySelect = element(NSModule::kBackupKeySelect))
        if (keySelect->readRaw(0, NSModule::kKeySelectPreview, 2) == 1)
            keySelect->setValue(0, NSModule::kKeySelectPreview, 0, kClientAll, 2);

    setRulesActive(true);
    for (std::uint32_t i = 0; i < m_elementCount; i++)
        m_elements[i]->markAllDirty(19);
    // The fix-ups stamp the record versions among their steps; without them the memory does.
    if (m_tables.runInitFixups != nullptr)
        m_tables.runInitFixups(m_elements);
    else
        stampCurrentRecordHeaders(m_elements);

    m_collectionNotificationsOn = true;
    m_notificationsOn = true;
    setEditMarkSuppressedAll(false);
    setInternalAccessAll(false);
    m_bulkMode = false;

    if (m_parts.libraries != nullptr) {
        m_parts.libraries->resetOrderTables(*this);
        m_parts.libraries->initValidBits(*this);
    }
}

// Matches the whole tag, not just the pool bits, and lifts each element's checks only for the
// length of its own write.
void CMixerMemory::writeStaticDefaults(std::uint32_t poolTag) {
    for (std::uint32_t i = 0; i < m_elementCount; i++) {
        CElement* e = m_elements[i];
        if (e->poolTag() != poolTag)
            continue;
        e->setUnchecked(true);
        e->writeStaticDefaults();
        e->setUnchecked(false);
    }
}

// Returns an already built memory to its initial contents without building it again: elements,
// views and pool cursors are kept, and only values are rewritten. User library entries are cleared
// only on request.
void CMixerMemory::initialise(bool resetLibraries) {
    // These are the pools of the image buffer. Just their storage is cleared; the cursors before
    // it keep their values, so the space held by the elements stays reserved.
    for (int i = 0; i <= 7; i++)
        std::memset(m_pools[std::size_t(i)].base, 0, m_pools[std::size_t(i)].size);
    if (m_parts.libraries != nullptr) {
        m_parts.libraries->resetOrderTables(*this);
        if (resetLibraries)
            m_parts.libraries->clearUserEntries(*this);
    }

    m_collectionNotificationsOn = false;
    m_notificationsOn = false;
    setRulesActive(false);
    m_bulkMode = true;

    // Must follow the clearing above, which would otherwise wipe these defaults.
    for (std::uint32_t tag : {4u << 27, 5u << 27, 7u << 27})
        writeStaticDefaults(tag);

    if (m_parts.libraries != nullptr) {
        m_parts.libraries->recallScene(*this, 0, 3);
        // The scene recall switches the rules back on when it ends; initialising runs without.
        setRulesActive(false);
    } else {
        // Without a scene library the scene modules start from their static defaults, which is
        // what the initial scene holds.
        for (std::uint32_t i = 0; i < m_elementCount; i++)
            if (m_elements[i]->isSceneModule())
                m_elements[i]->fillStaticDefaults();
    }

    if (CElement* state = element(NSModule::kBackupLibrary))
        for (int library : {0, 1, 2, 11})
            state->setValue(library, NSModule::kLibUndoStatus, 0, kClientAll, 2);

    if (m_parts.collections != nullptr)
        m_parts.collections->loadInitialData(*this);

    if (m_tables.runInitSetups != nullptr)
        m_tables.runInitSetups(m_elements);
    // The fix-ups stamp the record versions among their steps; without them the memory does.
    if (m_tables.runInitFixups != nullptr)
        m_tables.runInitFixups(m_elements);
    else
        stampCurrentRecordHeaders(m_elements);

    // The flags are set to their running state whatever they were before the call; the earlier
    // values are not saved.
    m_bulkMode = false;
    setRulesActive(true);
    m_notificationsOn = true;
    m_collectionNotificationsOn = true;
}

// ---- selected channels

int CMixerMemory::storeSelectedChannel(int kind, int channel, std::uint32_t clientMask) {
    // chosen: the strip channel numbers 0-99 of the three selection kinds.
    if (kind < 0 || kind >= kSelectionKinds || channel < 0 || channel > 99)
        return kErrOutOfRange;
    // Storing the channel already held ends here, with no mirroring and no notification.
    if (m_selected[std::size_t(kind)] == channel)
        return kErrSameParam;
    m_selected[std::size_t(kind)] = channel;

    int mirror = -1;
    if (const CElement* keySelect = element(NSModule::kBackupKeySelect)) {
        // The mirror kind depends on the stored key-select value, not on the channel passed in.
        // For kind 0 a stored 50 mirrors to kind 2, 10 to kind 1, and 70 to none. Kinds 1 and 2
        // mirror back to kind 0 only while the stored value lies in their own range.
        const int selected = keySelect->readRaw(0, NSModule::kKeySelectSelCh, 2);
        if (kind == 0)
            mirror = selected >= 48 && selected <= 63 ? 2 : selected < 48 ? 1 : -1;
        else if (kind == 1)
            mirror = selected < 48 ? 0 : -1;
        else
            mirror = selected >= 48 && selected <= 63 ? 0 : -1;
    }
    if (mirror >= 0 && m_selected[std::size_t(mirror)] != channel)
        m_selected[std::size_t(mirror)] = channel;
    // The mirror kind is announced even if it already held this channel.
    if (m_notificationsOn) {
        m_notifier->notify(clientMask, kEventSelectedChannel, this, kind, channel);
        if (mirror >= 0)
            m_notifier->notify(clientMask, kEventSelectedChannel, this, mirror, channel);
    }
    return kErrNone;
}

int CMixerMemory::selectedChannel(int kind) const {
    return (kind >= 0 && kind < kSelectionKinds) ? m_selected[std::size_t(kind)] : -1;
}

// ---- queries through the parts and tables

std::uint16_t CMixerMemory::sceneEntryPosition(std::uint16_t entry) const {
    return m_parts.libraries != nullptr ? m_parts.libraries->sceneEntryPosition(*this, entry) : entry;
}

bool CMixerMemory::isSceneProtected(std::uint16_t entry) const {
    return m_parts.libraries != nullptr && m_parts.libraries->isSceneProtected(*this, entry);
}

int CMixerMemory::sceneEntryRecord(std::uint16_t entry, std::uint8_t** record) {
    if (m_parts.libraries == nullptr)
        return kErrNotAvailable;
    return m_parts.libraries->sceneEntryRecord(*this, entry, record);
}

// Numbers below the library count mean libraries, and those from it upward mean collections, so
// the library count itself is collection 0. Unknown numbers and missing descriptor tables give 0.
std::uint16_t CMixerMemory::recordVersion(int index) const {
    if (index < 0)
        return 0;
    if (index < kLibraryCount) {
        const std::uint32_t* words = m_tables.libraryDescriptors;
        if (words == nullptr)
            return 0;
        // Word 0 is the number of libraries. Each entry is a 2-word header and 7 words per
        // variant, so entries differ in length and have to be walked. After a first library with
        // two variants, 2 + 14 = 16 words, the next header is at word 17. The version comes from
        // the first variant.
        const std::uint32_t* at = words + 1;
        for (int k = 0; k < int(words[0]); k++) {
            const TLibraryDescHeader head = decodeLibraryDescHeader(at);
            if (k == index)
                return head.variantCount == 0 ? 0 : decodeCollectionDesc(at + 2).currentVersion;
            at += 2 + 7 * std::size_t(head.variantCount);
        }
        return 0;
    }
    if (m_tables.collectionDescriptors == nullptr)
        return 0;
    const CCollectionDescParser parser(m_tables.collectionDescriptors);
    const auto collection = unsigned(index - kLibraryCount);
    return collection < parser.count() ? parser.descriptor(collection).currentVersion : 0;
}

TInitialDataBlock CMixerMemory::initialDataBlock(int index) const {
    if (index <= 0 || index >= int(kInitialDataCount) || m_tables.initialData == nullptr)
        return {nullptr, 0};
    return m_tables.initialData[index];
}

// ---- creator buffers

CMemoryBuffers::CMemoryBuffers()
    : m_image(makeZeroedArray<std::uint8_t>(CMixerMemory::bufferBytes(0))),
      m_library(makeZeroedArray<std::uint8_t>(CMixerMemory::bufferBytes(1))),
      m_work(makeZeroedArray<std::uint8_t>(CMixerMemory::bufferBytes(2))),
      m_overflow(makeZeroedArray<std::uint32_t>(CMixerMemory::kPoolCount)) {}

// Passes on whether the buffers are still untouched, which lets allocate skip clearing blocks
// during the first build.
void CMemoryBuffers::create(CMixerMemory& memory, const TMemoryTables* tables, std::uint8_t viewCount) {
    // Only the first memory built here finds the buffers all zero.
    memory.m_buffersZeroed = m_untouched;
    // Cleared before the build starts, so even a build that ends early counts as having used the
    // buffers.
    m_untouched = false;
    memory.create(tables, imageBuffer(), libraryStore(), workBuffer(), overflowCounters(), viewCount);
    // Allocations made after the build clear their blocks again.
    memory.m_buffersZeroed = false;
}

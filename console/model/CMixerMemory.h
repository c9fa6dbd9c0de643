// The in-computer copy of the console's memory: 402 modules, the libraries, the collections, the
// copy objects and the change notifier, over value storage carved from four buffers its creator
// supplies. The memory takes no lock: every caller holds the memory API's recursive mutex.
//
// Life cycle: construct, create (builds everything), initialise (factory state), use, destroy.
// The creator keeps the four buffers (CMemoryBuffers) alive until the memory is destroyed.
#pragma once

#include "console/model/CStackedCallback.h"
#include "console/model/MemoryEvents.h"
#include "console/model/MemoryParts.h"
#include "console/model/MemoryTables.h"
#include "console/model/ZeroedBuffer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CElement;
class CLibraryBase;
class CCollectionBase;
class CChCopy;
class CGlobalPaste;

// One pool of value storage: a bump allocator whose cursor lies in the 4 bytes before its base.
struct TMemoryPool {
    std::uint32_t* cursor = nullptr;
    std::uint8_t* base = nullptr;
    std::uint32_t size = 0;
    std::uint32_t* overflow = nullptr;
};

enum TViewFlag : std::uint32_t {
    kViewImageAccess = 1u << 0,
    kViewRulesActive = 1u << 2,
    kViewInternalAccess = 1u << 3,
    kViewEditMarkSuppressed = 1u << 4,
    kViewNestedWrite = 1u << 5,
    kViewEffectMarkSuppressed = 1u << 6,
    kViewSpare = 1u << 7
};

// Where the scene modules (pool 0) read and write, and the state of the write in progress.
struct TMemoryView {
    std::uint8_t* imageBase = nullptr;
    std::uint8_t* previewBase = nullptr;
    std::uint32_t currentClientMask = 8191;
    std::uint32_t previewClientMask = 8191;
    std::uint32_t flags = kViewEditMarkSuppressed;

    void setFlag(std::uint32_t flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }
};

// Placement of one pool in the creator's buffers.
struct TPoolLayout {
    int buffer;               // 0 image buffer, 1 library store, 2 work buffer
    std::size_t cursorOffset; // the u32 cursor, 4 bytes before the pool
    std::size_t offset;       // first byte of the pool
    std::size_t size;
};

class CMixerMemory {
public:
    static constexpr int kModuleCount = 402;
    static constexpr int kLibraryCount = 12;
    static constexpr int kCollectionCount = 20;
    static constexpr int kPoolCount = 18;
    static constexpr int kPairKindCount = 13;
    static constexpr int kSelectionKinds = 3;

    // The pools and buffers are laid out for the pointer width given: with 4-byte pointers they
    // are the console's own layout (68,096, 8,215,304 and 249,476 bytes); pools that hold
    // pointers (10, 13, 14, 15) grow with wider pointers, so the work buffer does too.
    static TPoolLayout poolLayout(int pool, std::size_t pointerBytes = sizeof(void*));
    static std::size_t bufferBytes(int buffer, std::size_t pointerBytes = sizeof(void*));
    static constexpr std::size_t kImageBufferBytes = 68096;
    static constexpr std::size_t kLibraryStoreBytes = 8215304;
    static constexpr std::size_t kOverflowCounterBytes = 72;
    static std::size_t workBufferBytes() { return bufferBytes(2); }

    CMixerMemory();
    virtual ~CMixerMemory();

    // Parts the build creates over the memory; defaultMemoryParts() unless set before create.
    void setParts(const TMemoryParts& parts) { m_parts = parts; }
    const TMemoryParts& parts() const { return m_parts; }

    // tables null (or with a null element descriptor table): the built-in set. Any other null
    // table pointer is taken from the built-in set too.
    virtual void create(const TMemoryTables* tables, std::uint8_t* imageBuffer, std::uint8_t* libraryStore,
                        std::uint8_t* workBuffer, std::uint32_t* overflowCounters, std::uint8_t viewCount);
    virtual void createVariant(const TMemoryTables* tables, std::uint8_t* imageBuffer,
                               std::uint8_t* libraryStore, std::uint8_t* workBuffer,
                               std::uint32_t* overflowCounters, std::uint8_t viewCount);
    virtual void initialise(bool resetLibraries);

    // Zero-filled block of count x unit bytes from the pool named by tag >> 27; a request that
    // does not fit its pool comes from the heap, is counted, and is freed with the memory.
    virtual void* allocate(std::uint32_t count, std::uint16_t unit, std::uint32_t tag);
    virtual void releaseBlock(void* block);
    // Bytes used in the pool of tag; tag 1 gives the total overflow bytes.
    virtual std::uint32_t poolUsed(std::uint32_t tag) const;
    virtual std::uint8_t* poolBase(std::uint32_t tag) const;

    virtual void setImageBase(std::uint8_t* base);
    virtual std::uint8_t* imageBase() const;
    virtual void setPreviewBase(std::uint8_t* base);
    virtual void setRulesActive(bool on);
    virtual void setInternalAccessFlag(bool on);
    virtual void setInternalAccessAll(bool on);
    virtual bool internalAccessFlag() const;
    virtual void setEditMarkSuppressed(bool on);
    virtual void setEditMarkSuppressedAll(bool on);
    virtual bool editMarkSuppressed() const;
    // The name the console link uses for the edit-mark suppression a scene recall sets.
    void setViewFlag4(bool on) { setEditMarkSuppressed(on); }
    bool viewFlag4() const { return editMarkSuppressed(); }

    virtual void build(const TMemoryTables* tables, std::uint8_t viewCount);
    void setupPools();

    // The selected channel of kinds 0-2, mirrored into a second kind by kKeySelectSelCh.
    // -1 for a kind or channel (0-99) out of range, -4 when already selected, else 0.
    int storeSelectedChannel(int kind, int channel, std::uint32_t clientMask);
    int selectedChannel(int kind) const;

    // Members the modules, rules and parts reach.
    const TMemoryTables& tables() const { return m_tables; }
    CElement** elements() { return m_elements; }
    CElement* element(int module) const {
        return (m_elements != nullptr && module >= 0 && std::uint32_t(module) < m_elementCount)
                   ? m_elements[module]
                   : nullptr;
    }
    std::uint32_t elementCount() const { return m_elementCount; }
    CLibraryBase** libraries() { return m_libraries; }
    CCollectionBase** collections() { return m_collections; }
    std::uint32_t libraryCount() const { return m_libraryCount; }
    std::uint32_t collectionCount() const { return m_collectionCount; }
    void setLibraryCount(std::uint32_t n) { m_libraryCount = n; }
    void setCollectionCount(std::uint32_t n) { m_collectionCount = n; }
    CChCopy* channelCopy() const { return m_channelCopy; }
    CChCopy* pairCopy() const { return m_pairCopy; }
    CGlobalPaste* globalPaste() const { return m_globalPaste; }
    void setCopyObjects(CChCopy* channelCopy, CChCopy* pairCopy, CGlobalPaste* globalPaste);
    // Set while the channel-copy object moves a channel or a channel pair to another position:
    // edit checks let its writes through (past the locks) and the cascade fix-ups wait for the
    // move's end.
    bool pairCopyActive() const;
    CStackedCallback* notifier() const { return m_notifier.get(); }
    // Nesting depth of GEQ-source changes, one per memory.
    int& geqNestingCount() { return m_geqNestingCount; }

    // A patch-source move an edit check made for the write in progress: the point it cleared and
    // the source it held there. The write puts the source back when the target declines it.
    void setPendingMove(const TParamRef& origin) {
        m_pendingMove = origin;
        m_hasPendingMove = true;
    }
    bool takePendingMove(TParamRef* origin) {
        const bool had = m_hasPendingMove;
        if (had && origin != nullptr)
            *origin = m_pendingMove;
        m_hasPendingMove = false;
        return had;
    }

    TMemoryView& view(int i = 0) { return m_views[std::size_t(i)]; }
    const TMemoryView& view(int i = 0) const { return m_views[std::size_t(i)]; }
    std::uint32_t viewCount() const { return std::uint32_t(m_views.size()); }

    std::uint8_t* liveImageBase() const { return m_liveImageBase; }
    std::uint8_t* livePreviewBase() const { return m_livePreviewBase; }
    std::uint8_t* shadowBase() const { return m_shadowBase; }
    void setLiveImageBase(std::uint8_t* base) { m_liveImageBase = base; }
    void setLivePreviewBase(std::uint8_t* base) { m_livePreviewBase = base; }
    void setShadowBase(std::uint8_t* base) { m_shadowBase = base; }

    bool bulkMode() const { return m_bulkMode; }
    void setBulkMode(bool on) { m_bulkMode = on; }
    // The stored preview key of the key-select module, found when the modules are built (null
    // when that module keeps its values elsewhere): every read of a mode-2 value tests it.
    const std::uint8_t* previewKeyRun() const { return m_previewKeyRun; }
    std::uint8_t previewKeyKind() const { return m_previewKeyKind; }
    // The client sets a write's library edit marks go to: every set, unless
    // the writer narrows them for its writes (a change from the console must
    // not return to the console) and widens them again after.
    std::uint32_t editMarkClients() const { return m_editMarkClients; }
    void setEditMarkClients(std::uint32_t mask) { m_editMarkClients = mask; }
    // The clients the other words of a value the console takes only whole (a password's other
    // word, the rest of a text) are marked for besides the write's own mask: the console's set
    // only while the write that changes one word goes to the console too.
    std::uint32_t wholeValueClients() const { return m_wholeValueClients; }
    void setWholeValueClients(std::uint32_t mask) { m_wholeValueClients = mask; }
    bool notificationsOn() const { return m_notificationsOn; }
    void setNotificationsOn(bool on) { m_notificationsOn = on; }
    bool collectionNotificationsOn() const { return m_collectionNotificationsOn; }
    void setCollectionNotificationsOn(bool on) { m_collectionNotificationsOn = on; }
    std::uint32_t recallClientMask() const { return m_recallClientMask; }
    void setRecallClientMask(std::uint32_t mask) { m_recallClientMask = mask; }
    std::uint32_t compactFlag() const { return m_compactFlag; }
    std::uintptr_t userData() const { return m_userData; }
    void setUserData(std::uintptr_t value) { m_userData = value; }
    std::array<std::int32_t, 2>& kindRange(int pairKind) { return m_kindRanges[std::size_t(pairKind)]; }
    const std::array<std::int32_t, 2>& kindRange(int pairKind) const {
        return m_kindRanges[std::size_t(pairKind)];
    }

    // A parameter whose range one driver governs (see TMemoryTables::rangeDrivers), on the
    // driver's channel or, for a driver on one fixed channel, on every channel of its module.
    struct TRangeDependent {
        std::int16_t driverElement;
        std::int16_t module;
        std::int16_t element;
        bool everyChannel;
    };
    // The ranged parameters a module's parameters drive, ordered by driving element; empty for a
    // module that drives none.
    std::pair<const TRangeDependent*, const TRangeDependent*> rangeDependentsOf(int module) const {
        if (module < 0 || std::size_t(module) + 1 >= m_rangeDependentStart.size())
            return {nullptr, nullptr};
        const TRangeDependent* base = m_rangeDependents.data();
        return {base + m_rangeDependentStart[std::size_t(module)],
                base + m_rangeDependentStart[std::size_t(module) + 1]};
    }

    // Scene library queries through the parts (identity position, unprotected, no record without them).
    std::uint16_t sceneEntryPosition(std::uint16_t entry) const;
    bool isSceneProtected(std::uint16_t entry) const;
    int sceneEntryRecord(std::uint16_t entry, std::uint8_t** record);
    // Current record version of library kind 0-11, or of collection index - 12; 0 beyond.
    std::uint16_t recordVersion(int index) const;

    // The initial-data block of an index (the unpacked block for a packed one); {null, 0} for none.
    TInitialDataBlock initialDataBlock(int index) const;

    const TMemoryPool& pool(int i) const { return m_pools[std::size_t(i)]; }
    std::uint32_t heapBlockCount() const { return std::uint32_t(m_heapBlocks.size()); }

    CMixerMemory(const CMixerMemory&) = delete;
    CMixerMemory& operator=(const CMixerMemory&) = delete;

protected:
    // Destroys everything the build made; the destructor of a subclass that must act first
    // calls it itself. Safe to call twice.
    void destroyContents();

private:
    void unpackInitialData();
    void takeTables(const TMemoryTables* tables);
    void createModules();
    // Finds, for every dynamic range of the modules, the parameters it reads its limits from.
    void indexRangeDependents();
    void writeStaticDefaults(std::uint32_t poolTag);

    std::array<std::array<std::int32_t, 2>, kPairKindCount> m_kindRanges{};
    std::uint32_t m_elementCount = 0;
    std::uintptr_t m_userData = 0;
    int m_geqNestingCount = 0;
    TParamRef m_pendingMove{};
    bool m_hasPendingMove = false;
    std::uint8_t* m_liveImageBase = nullptr;
    std::uint8_t* m_shadowBase = nullptr;
    bool m_bulkMode = false;
    std::uint32_t m_editMarkClients = kClientAll;
    std::uint32_t m_wholeValueClients = kClientAll;
    std::uint8_t* m_livePreviewBase = nullptr;
    std::uint32_t m_libraryCount = 0;
    std::uint32_t m_recallClientMask = 8191;
    bool m_collectionNotificationsOn = false;
    std::uint32_t m_collectionCount = 0;
    std::uint32_t m_compactFlag = 0;
    const std::uint8_t* m_previewKeyRun = nullptr;
    std::uint8_t m_previewKeyKind = 0;

    TMemoryTables m_tables;
    TMemoryParts m_parts;

    CElement** m_elements = nullptr;
    CLibraryBase** m_libraries = nullptr;
    CCollectionBase** m_collections = nullptr;
    CChCopy* m_channelCopy = nullptr;
    CChCopy* m_pairCopy = nullptr;
    CGlobalPaste* m_globalPaste = nullptr;
    std::unique_ptr<CStackedCallback> m_notifier;
    bool m_notificationsOn = false;

    std::uint8_t* m_imageBuffer = nullptr;
    std::uint8_t* m_libraryStore = nullptr;
    std::uint8_t* m_workBuffer = nullptr;
    std::uint32_t* m_overflowCounters = nullptr;

    std::vector<TMemoryView> m_views;
    std::array<TMemoryPool, kPoolCount> m_pools{};
    std::vector<std::unique_ptr<std::uint8_t[]>> m_heapBlocks;
    // rangeDependentsOf: the entries of module m are [start[m], start[m + 1]).
    std::vector<TRangeDependent> m_rangeDependents;
    std::vector<std::uint32_t> m_rangeDependentStart;
    // Set by the creator while create() builds in buffers it knows to be all
    // zero: the blocks handed out then need no zeroing of their own.
    bool m_buffersZeroed = false;
    friend class CMemoryBuffers;

    std::array<TInitialDataBlock, kInitialDataCount> m_initialData{};

    std::array<int, kSelectionKinds> m_selected{{-1, -1, -1}};
};

// The creator's four buffers, zero-filled, in the sizes the memory needs.
class CMemoryBuffers {
public:
    CMemoryBuffers();
    std::uint8_t* imageBuffer() { return m_image.get(); }
    std::uint8_t* libraryStore() { return m_library.get(); }
    std::uint8_t* workBuffer() { return m_work.get(); }
    std::uint32_t* overflowCounters() { return m_overflow.get(); }
    // create() with these buffers.
    void create(CMixerMemory& memory, const TMemoryTables* tables = nullptr, std::uint8_t viewCount = 1);

private:
    TZeroedArray<std::uint8_t> m_image;
    TZeroedArray<std::uint8_t> m_library;
    TZeroedArray<std::uint8_t> m_work;
    TZeroedArray<std::uint32_t> m_overflow;
    // Nothing has been built in the buffers yet: they are all zero.
    bool m_untouched = true;
};

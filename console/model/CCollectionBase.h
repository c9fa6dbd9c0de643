// One collection: a group of parameter blocks of the console's memory stored and recalled as one
// record (CCollectionBase), and the base of every library (CLibraryBase keeps records of the same
// format in numbered entries, one TCollectionDesc per variant).
//
// What a record holds is data: the layout of its record kind and version (RecordLayouts.h), walked
// row by row; inside a row the parameters first to last, and for each parameter the values of the
// row's channels, encoded by the parameter's storage kind (NSRecord in RecordFormat.h).
//
// Life cycle: construct, init (once, by the memory build), use, destroy (by the memory). A library
// replaces the operations marked "replaced by a library" and sets m_desc to the descriptor of its
// selected variant; everything else works through m_desc unchanged.
//
// Every caller holds the memory API's recursive mutex; a collection takes no lock.
#pragma once

#include "console/model/DescriptorTables.h"
#include "console/model/MemoryResult.h"
#include "console/model/MemoryTables.h"
#include "console/model/RecordLayouts.h"

#include <cstdint>
#include <vector>

class CElement;
class CMixerMemory;

class CCollectionBase {
public:
    // The channel argument that names every slice of a slice collection (apply only).
    static constexpr std::uint16_t kAllSlices = 0x8000;
    // The entry of the hook arguments when a caller's record (not a stored entry) is used.
    static constexpr std::uint16_t kCallerRecord = 0xFFFF;
    static constexpr std::uint32_t kScratchTag = 0x50000000u;
    static constexpr std::uint32_t kExtraTag = 0x80000000u;

    CCollectionBase();
    // Replaced by a library. Pool blocks go back with the memory.
    virtual ~CCollectionBase();

    // Replaced by a library. `descriptor` points into the memory's descriptor tables: for a
    // collection its 7-word TCollectionDesc, for a library its header. 0, or -1 for a null
    // memory or descriptor.
    virtual TMemResult init(CMixerMemory* memory, const std::uint32_t* descriptor, std::uint16_t index);

    // Length of a record of a layout, walked for this collection's slice count; 0 for a null
    // layout or one that names a module or parameter the memory does not have.
    virtual std::uint32_t layoutSize(const std::uint32_t* layout) const;
    // The largest record of any version of the record kind that has a layout.
    virtual std::uint32_t maxRecordSize() const;
    // Replaced by a library. The scratch record (and the extra buffer) from the memory's pools.
    virtual void allocate();
    virtual std::uint8_t sliceCount() const;
    // Replaced by a library. The record size of variant 0.
    virtual std::uint32_t recordSize() const;
    // The current settings of a channel as a sealed record in the scratch record; null when not ready.
    virtual std::uint8_t* storeToScratch(std::uint16_t channel);

    // Replaced by a library. The current settings of a channel as a sealed record in the caller's
    // buffer: -3 not ready, -1 when length is below the record size.
    virtual TMemResult store(std::uint16_t variant, std::uint16_t channel, std::uint8_t* buffer,
                             std::uint32_t length, bool keepTitles = false);
    // Replaced by a library. Checks a caller's record into the scratch record (converting an older
    // version) and applies it with the recall hooks around it; raises event 37. The caller's record
    // is only read. -3 not ready, -1 longer than the record size, else the validation's code or
    // the apply's.
    virtual TMemResult recall(std::uint16_t variant, std::uint16_t channel, std::uint32_t clientMask,
                              const std::uint8_t* record, std::uint32_t length, bool flag);
    // Fills a record (layout size bytes) with the channel's settings and seals it; the store hooks
    // run around it for every client but the console.
    virtual TMemResult storeRecord(std::uint16_t variant, std::uint16_t channel, std::uint8_t* record,
                                   bool useCurrent);
    // Applies a record without checks, hooks or events, with internal access on.
    virtual TMemResult recallChannel(std::uint16_t variant, std::uint16_t channel, std::uint32_t clientMask,
                                     const std::uint8_t* record);
    virtual void setApplicability(TCollectionApplyFn handler);
    virtual void applicability(TCollectionApplyFn* handler) const;
    // The memory-wide switch that writes the matrix and stereo balances (modules 80, 94) of a
    // record to the partner channel (channel XOR 1) while records are applied.
    virtual void setBalanceSwap(std::uint8_t on);
    virtual bool isRecalling() const;
    // Replaced by a library: 0, changing nothing.
    virtual TMemResult selectVariant(std::uint16_t variant);
    // Replaced by a library: 1.
    virtual std::uint16_t variantCount() const;
    // Checks a record without applying it: validation into the scratch record, then every value
    // against the widest range its rule can give. A record is judged by itself alone: its own
    // variant (byte 19) is selected first, and a record of a smaller variant that comes at the
    // library's record size, zeros after its own, is judged at its own size. The caller's record
    // is only read; in the scratch copy a kInputModuleNum outside its limits is corrected, and a
    // value beyond a limit the map chose (no stated figure fixes it) is put at that limit and the
    // copy sealed again. -3, -1 (too long, variant, a value beyond a stated limit), -6 (shorter
    // than header and checksum) or the validation's code.
    virtual TMemResult recallRecord(const std::uint8_t* record, std::uint32_t length);
    // Whether the channel argument names a channel (or bank) the collection has: every row that
    // takes its channels from the argument lies inside its module, and a slice collection has the
    // slice.
    bool channelExists(std::uint16_t channel) const;
    // One value in a record, located in the layout of the record's own version. The write answers
    // -4 when the record holds the value already and leaves the checksum alone; the read answers
    // -9 when the record's version has no layout; both -1 when the value is not in the record.
    virtual TMemResult writeRecordValue(int module, int parameter, int channelIndex, int value,
                                        std::uint8_t* record);
    virtual std::uint32_t extraLength() const;
    virtual std::uint8_t* extraBuffer() const;
    virtual TMemResult readRecordValue(int module, int parameter, int channelIndex, int* value,
                                       const std::uint8_t* record) const;
    // Checks a record from outside and leaves the record of the current version in `destination`:
    // -6 shorter than header and checksum, -16 destination smaller than the
    // record size, -9 a version without layout, -2 checksum mismatch, -6 a current version of
    // another length, else the converter's answer for an older version.
    virtual TMemResult validateRecord(const std::uint8_t* record, std::uint32_t length,
                                      std::uint8_t* destination, std::uint32_t destinationLength);
    // Copies channels 0..count-1 of one scene parameter from an image laid out like the live scene
    // image into it, where they differ (no rules, no range check), marking them dirty. The count
    // copied (limited to the module's channels); -1 for a module or parameter out of range.
    virtual int copyImageElement(int module, int parameter, int count, std::uint32_t clientMask,
                                 const std::uint8_t* sourceImage);
    // Replaced by a library. The default settings of a slice as a sealed record in the scratch
    // record; -1 when slice is not below the slice count.
    virtual TMemResult buildRecord(std::uint16_t ignored, std::uint16_t slice);
    // Writes every row of the current layout into a record (layout size bytes); -1 without layout.
    virtual TMemResult serialise(std::uint16_t channel, std::uint8_t* record, bool useCurrent);
    // Replaced by a library. applyScratch(channel, 0, clientMask, true).
    virtual TMemResult recallScratch(std::uint16_t ignored, std::uint16_t channel, std::uint16_t entry,
                                     std::uint32_t clientMask);
    // Replaced by a library. deserialise of the scratch record.
    virtual TMemResult applyScratch(std::uint16_t channel, std::uint16_t entry, std::uint32_t clientMask,
                                    bool apply);
    // Writes a record's values that differ from the memory's through the checked write of their
    // module (unchecked: no range or lock checks). The record's own version picks the layout
    // (-9 without one). apply false only marks the recalled rows dirty. channel kAllSlices: every
    // slice (a record laid out with all of them).
    virtual TMemResult deserialise(std::uint16_t channel, std::uint32_t clientMask, bool apply,
                                   const std::uint8_t* record);
    virtual TMemResult markRecordDirty(std::uint16_t channel, std::uint32_t clientMask);
    // Byte offset, bit (bit runs) and the row's channel count of one value of a layout; the
    // channel index counts from the row's first channel. -1 (count 0) when the layout does not
    // hold it.
    virtual TMemResult locateInRecord(const std::uint32_t* layout, int module, int parameter,
                                      int channelIndex, std::uint32_t* byte, std::uint32_t* bit,
                                      std::uint32_t* count) const;

    // What an operation of this collection (or library) in progress has switched for its own
    // writes, and the variant it works on. A thread that lets the memory mutex go in the middle of
    // an operation sets them aside, leaving the collection as between operations with its selected
    // variant, and puts them back when it holds the mutex again.
    struct TOperationMarks {
        bool recalling = false;
        TCollectionApplyFn apply = nullptr;
        std::uint16_t variant = 0;
        // A library's entry recall, recall undo and variant conversion.
        bool entryRecall = false;
        std::uint16_t entryBeingRecalled = 0;
        bool undoingRecall = false;
        bool variantConversion = false;

        // Whether a recall or an undo of one runs.
        bool recallRunning() const { return recalling || entryRecall || undoingRecall; }
    };
    virtual TOperationMarks operationMarks() const;
    virtual void setOperationMarks(const TOperationMarks& marks);
    // The marks between operations: nothing running, the selected variant's own applicability.
    TOperationMarks idleOperationMarks() const;

    std::uint16_t currentVersion() const;
    // Applies the collection's initial-data record with the client mask: -3 without one, -6 when
    // its length fits neither one slice nor every slice of the layout (nothing applied).
    TMemResult loadInitialData(std::uint32_t clientMask);

    // State the libraries and tests read.
    CMixerMemory* memory() const { return m_memory; }
    const TCollectionDesc* descriptor() const { return m_desc; }
    std::uint16_t index() const { return m_index; }
    std::uint16_t currentVariantIndex() const { return m_variant; }
    bool ready() const { return m_ready; }
    bool converted() const { return m_converted; }
    std::uint8_t* scratchRecord() const { return m_scratch; }
    std::uint32_t largestRecordSize() const { return m_largestSize; }
    // The layout of a record version of the current kind; null when it has none.
    const std::uint32_t* layoutOf(std::uint16_t version) const;
    const std::uint32_t* currentLayout() const;
    // Length of a layout with every slice of its slice rows (the initial records of collections
    // 2 and 3 are laid out so).
    std::uint32_t layoutSizeAllSlices(const std::uint32_t* layout) const;
    bool balanceSwap() const;

    CCollectionBase(const CCollectionBase&) = delete;
    CCollectionBase& operator=(const CCollectionBase&) = delete;

protected:
    // Where a row's values come from: [base, base + count) of the row's module.
    struct TRowRange {
        int base;
        int count;
    };
    TRowRange rowRange(const TRecordLayoutRow& row, const CElement& module, std::uint16_t channel,
                       bool allSlices) const;
    // The access mode of a module while records are stored and applied.
    int modeOf(const CElement& module) const;
    std::uint32_t walkLength(const std::uint32_t* layout, std::uint16_t channel, bool allSlices) const;
    // Puts the values of the scratch record beyond a chosen limit at it and corrects
    // kInputModuleNum, sealing the record again when it changed; with check, -1 for a value beyond
    // a stated limit.
    TMemResult checkScratchValues(bool check);
    void runStoreHook(std::uint16_t id, bool post, THookArgs* args);
    void runRecallHook(std::uint16_t id, bool post, THookArgs* args, std::uint32_t clientMask, bool flag);
    std::uint32_t recordSizeOfVariant(std::uint8_t variant) const;
    // The length a record of the selected variant is judged at: its variant's record size when it
    // comes in a longer buffer holding nothing but zeros after it (a library keeps and exchanges
    // every entry at the size of its largest variant); else the length given.
    std::uint32_t ownRecordLength(const std::uint8_t* record, std::uint32_t length) const;

    std::uint8_t* m_extra = nullptr;
    std::uint8_t* m_scratch = nullptr;
    std::vector<std::uint32_t> m_recordSizes; // one per variant: the current version's record size
    std::uint32_t m_largestSize = 0;
    CMixerMemory* m_memory = nullptr;
    bool m_converted = false;
    bool m_ready = false;
    bool m_recalling = false;
    TCollectionApplyFn m_apply = nullptr;
    const TCollectionDesc* m_desc = nullptr;
    std::uint16_t m_index = 0;
    std::uint16_t m_variant = 0;

private:
    TCollectionDesc m_ownDesc{};
    // The memory-wide balance swap lives in the memory's first collection (see balanceSwap()).
    std::uint8_t m_balanceSwap = 0;
};

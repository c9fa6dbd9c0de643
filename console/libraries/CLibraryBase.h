// One of the console's twelve libraries of stored entries (LibraryKind 0-11): a collection whose
// record is multiplied into numbered entries. The record of each variant is produced and applied
// by the collection machinery (CCollectionBase) through the variant's descriptor; this class adds
// the entries, their storage, validity, protection and titles, the scene order table with its
// clipboard, the scene fields, and the store, recall, clear and edit undo.
//
// Entries first..fixedReadOnlyMax() are presets: they are read from the current variant's
// initial-data block and are never written. Every other entry lives in a store slot of the
// library's largest record size; the scene library reaches its slots through the order table.
//
// Life cycle: made and init()ed by the memory build (kind order), destroyed by the memory. Every
// caller holds the memory API's recursive mutex; library events are delivered synchronously
// inside the operation. Codes are TMemResult: 0 success, -1 range, -2 no data or checksum,
// -3 not ready or not available, -5 read-only, -6 size, -7 other variant, -9 version,
// -11 protected, -16 buffer too small, -18 load lock.
#pragma once

#include "console/libraries/LibraryTypes.h"
#include "console/model/CCollectionBase.h"
#include "console/model/CStackedCallback.h"
#include "console/model/MemoryEvents.h"

#include <array>
#include <cstdint>
#include <vector>

class CLibraryBase : public CCollectionBase {
public:
    // Pool tags of the library's buffers.
    static constexpr std::uint32_t kSceneStoreTag = 0x40000000u;
    static constexpr std::uint32_t kEntryStoreTag = 0x48000000u;
    static constexpr std::uint32_t kOrderTableTag = 0x30000000u;
    static constexpr std::uint32_t kGeneralTag = 0x80000000u;
    static constexpr int kSceneWordCount = 108;
    static constexpr int kTitleBytes = 16;
    // The title an entry without data shows.
    static constexpr const char* kNoDataTitle = "[   No Data!   ]";

    CLibraryBase();
    ~CLibraryBase() override;

    // ---- construction
    // descriptor: the library's header in the library descriptor table, followed by one
    // TCollectionDesc per variant. -1 for null arguments, -9 when a variant has no record layout.
    TMemResult init(CMixerMemory* memory, const std::uint32_t* descriptor, std::uint16_t kind) override;
    void allocate() override;

    // ---- geometry and variants
    std::uint32_t recordSize() const override; // the largest variant record size
    TMemResult selectVariant(std::uint16_t variant) override;
    std::uint16_t variantCount() const override;
    std::uint16_t currentVariant() const { return m_variant; }
    std::uint32_t variantRecordSize(std::uint16_t variant) const; // 0 out of range
    std::uint16_t firstEntryNumber() const { return m_header.firstEntry; }
    std::uint16_t lastEntryNumber() const { return m_header.lastEntry; }
    std::uint16_t fixedReadOnlyMax() const { return m_header.fixedReadOnlyMax; }
    std::uint16_t entryCount() const;
    int kind() const { return m_index; }
    std::uint16_t stateChannel() const;
    std::uint8_t libraryFlags() const;
    bool isSceneClass() const { return (libraryFlags() & kLibFlagSceneClass) != 0; }
    bool hasOrderTable() const { return m_order != nullptr; }

    // ---- read-only ranges
    std::uint16_t readOnlyMax() const;
    bool isReadOnlyEntry(std::uint16_t entry) const;     // first <= entry <= fixed maximum
    bool isUserReadOnlyEntry(std::uint16_t entry) const; // entry <= current maximum
    TMemResult setReadOnlyMax(std::uint16_t maximum, std::uint32_t clientMask, int flag);
    TMemResult putReadOnlyMax(std::uint16_t maximum);

    // ---- storage
    std::uint16_t storageIndex(std::uint16_t entry) const;
    std::uint16_t orderedStorageIndex(std::uint16_t entry) const;
    bool isPresetStorage(std::uint16_t storage) const;
    int storeSlotOf(std::uint16_t storage) const;
    // The record of a storage index: a preset's record in the current variant's initial data, or
    // a store slot; null beyond last or when the initial data does not hold it.
    const std::uint8_t* storageRecord(std::uint16_t storage) const;
    // The same for writing: null for presets.
    std::uint8_t* writableStorage(std::uint16_t storage);
    const std::uint8_t* entryRecordPointer(std::uint16_t entry) const;
    // The record of an entry for a view of it (scene images); -1 beyond last, -3 before init.
    TMemResult entryRecordAddress(std::uint16_t entry, std::uint8_t** record);
    TMemResult entryVariant(std::uint16_t entry, std::uint8_t* variant) const;
    TMemResult zeroStorage(std::uint16_t storage);
    TMemResult copyStorage(std::uint16_t source, std::uint16_t destination);
    TMemResult clearEntryRecord(std::uint16_t entry);

    // ---- validity
    bool validBit(std::uint16_t entry) const;
    void setValidBit(std::uint16_t entry, bool on);
    bool isValidEntry(std::uint16_t entry, bool deep) const;
    int initValidBits();
    int rebuildValidBits();
    std::uint16_t firstFreeEntry() const;

    // ---- checksums and header fields
    std::uint32_t storageChecksum(std::uint16_t storage, std::uint32_t size) const;
    void writeStorageChecksum(std::uint16_t storage, std::uint32_t checksum, std::uint32_t size);
    std::uint32_t storageStoredChecksum(std::uint16_t storage, std::uint32_t size) const;
    bool storageChecksumOk(std::uint16_t storage, std::uint32_t size) const;
    TMemResult rechecksumEntry(std::uint16_t entry);
    // Over the size of the record's own variant (byte 19): -1 / false for an unknown variant.
    TMemResult rechecksumRecord(std::uint8_t* record) const;
    bool recordChecksumValid(const std::uint8_t* record) const;
    static std::uint8_t recordVariant(const std::uint8_t* record);
    TMemResult recordSetVersion(std::uint8_t* record, std::uint16_t version) const;
    static std::uint16_t recordVersion(const std::uint8_t* record);
    TMemResult recordSetProtect(std::uint8_t* record, bool on) const;
    static bool recordProtect(const std::uint8_t* record);
    TMemResult setStorageVersion(std::uint16_t storage, std::uint16_t version);
    std::uint16_t storageVersion(std::uint16_t storage) const;
    TMemResult setStorageProtect(std::uint16_t storage, bool on);
    bool storageProtect(std::uint16_t storage) const;
    // Five bytes: the entry's number (entry + first - 1) as three characters, a full stop, a 0.
    TMemResult entryNumberText(std::uint16_t entry, char* out) const;

    // ---- titles
    TMemResult setTitle(std::uint16_t entry, const char* title, std::uint32_t clientMask);
    // out: 17 bytes (16 characters and a 0).
    TMemResult getTitle(std::uint16_t entry, char* out) const;
    TMemResult setTitleInRecord(std::uint16_t entry, const char* title, std::uint8_t* record,
                                std::uint32_t clientMask);
    void titleOfRecord(std::uint16_t entry, char* out, const std::uint8_t* record) const;
    void readCurrentTitle(char* out) const;
    void writeCurrentTitle(const char* title, std::uint32_t clientMask);

    // ---- protection
    TMemResult setProtect(std::uint16_t entry, bool on, std::uint32_t clientMask);
    bool isProtected(std::uint16_t entry) const;

    // ---- store and recall
    // What storeEntry would refuse a store into `entry` (marker bits included) with before it
    // changes anything: 0 when it would store.
    TMemResult storeRefusal(std::uint16_t entry) const;
    TMemResult storeEntry(std::uint16_t variant, std::uint16_t channel, std::uint16_t entry,
                          std::uint32_t clientMask, int flag = 0);
    TMemResult storeEntryWithTitle(std::uint16_t variant, std::uint16_t channel, std::uint16_t entry,
                                   const char* title, std::uint32_t clientMask);
    TMemResult recallEntry(std::uint16_t variant, std::uint16_t channel, std::uint16_t entry,
                           std::uint32_t clientMask, int flag = 0);
    TMemResult storeEntryByNumber(std::uint16_t variant, std::uint16_t channel, std::uint16_t number,
                                  std::uint32_t clientMask = 8191);
    TMemResult recallEntryByNumber(std::uint16_t variant, std::uint16_t channel, std::uint16_t number,
                                   std::uint32_t clientMask = 8191);
    TMemResult setTitleByNumber(std::uint16_t number, const char* title, std::uint32_t clientMask = 8191);
    TMemResult resolveEntry(std::uint16_t channel, std::uint16_t entry, std::uint16_t* out, int mode) const;
    // The current settings of a channel as a record in the caller's buffer (keepNumbers: a scene
    // record carries the current and last scene numbers in title bytes 8-15).
    TMemResult store(std::uint16_t variant, std::uint16_t channel, std::uint8_t* buffer, std::uint32_t length,
                     bool keepNumbers = false) override;
    // What recall refuses of a record, found without applying anything (the checked record is
    // left in the work buffer).
    TMemResult checkRecall(std::uint16_t variant, const std::uint8_t* record, std::uint32_t length);
    // A caller's record into a channel; useApplicability false applies every item.
    TMemResult recall(std::uint16_t variant, std::uint16_t channel, std::uint32_t clientMask,
                      const std::uint8_t* record, std::uint32_t length, bool useApplicability) override;
    TMemResult serialiseToStorage(std::uint16_t variant, std::uint16_t channel, std::uint16_t storage);
    TMemResult applyStorage(std::uint16_t variant, std::uint16_t channel, std::uint16_t storage,
                            std::uint32_t clientMask);
    TMemResult applyStorageChecked(std::uint16_t channel, std::uint16_t storage, std::uint32_t clientMask,
                                   bool apply);
    TMemResult applyInitialRecord(std::uint16_t channel, std::uint32_t clientMask);
    TMemResult buildRecord(std::uint16_t variant, std::uint16_t slice) override;
    TMemResult recallScratch(std::uint16_t variant, std::uint16_t channel, std::uint16_t entry,
                             std::uint32_t clientMask) override;
    TMemResult applyScratch(std::uint16_t channel, std::uint16_t entry, std::uint32_t clientMask,
                            bool apply) override;

    // ---- clearing and whole records
    TMemResult clearEntry(std::uint16_t entry, std::uint32_t clientMask);
    // What clearEntry refuses, changing nothing: -3 while the order is being edited, -1 outside
    // the entries, -2 when the entry holds nothing, -5 read-only, -11 protected.
    TMemResult checkClearEntry(std::uint16_t entry) const;
    TMemResult clearUserEntries();
    TMemResult getEntryRecord(std::uint16_t entry, std::uint8_t* out, std::uint32_t length) const;
    TMemResult getEntryRecordForVariant(std::uint16_t variant, std::uint16_t entry, std::uint8_t* out,
                                        std::uint32_t length);
    TMemResult putEntryRecord(std::uint16_t entry, const std::uint8_t* record, std::uint32_t length,
                              std::uint32_t clientMask, bool force, bool dropUndo);
    // What putEntryRecord refuses, with nothing stored (the checked record is left in the work
    // buffer).
    TMemResult checkPutEntryRecord(std::uint16_t entry, const std::uint8_t* record, std::uint32_t length,
                                   bool force);
    // Checks a record from outside into the work buffer; on 0 the current-version record of the
    // variant in its byte 19 (selected) is there. A current-version record may come padded with
    // zero bytes to the library's record size, as getEntryRecord hands it out.
    TMemResult validateLibraryRecord(const std::uint8_t* record, std::uint32_t length);
    TMemResult readEntryValue(std::uint16_t entry, int module, int element, int channel, int* value);
    TMemResult writeEntryValue(std::uint16_t entry, int module, int element, int channel, int value);

    // ---- edit flags, memory-wide switches, rule-handler state
    void updateEditFlagAll(std::uint32_t clientMask);
    void setNotifyEnabled(bool on);
    bool notifyEnabled() const;
    void setExcludedRecallClients(std::uint32_t mask);
    std::uint32_t excludedRecallClients() const;
    int addNotifyCallback(std::uint32_t mask, TMemoryChangeCallback callback);
    bool recallingState(std::uint16_t* entry) const;
    void setRecallingState(bool on, std::uint16_t entry);
    TOperationMarks operationMarks() const override;
    // The variant is selected again, with the handler the marks hold.
    void setOperationMarks(const TOperationMarks& marks) override;
    // An undo of a recall runs: it puts back what the channel held before the recall.
    bool recallUndoRunning() const { return m_undoingRecall; }
    bool loadLockHit() const { return m_loadLockHit; }
    void setLoadLockHit(bool on) { m_loadLockHit = on; }
    void setStoredFlag(bool on) { m_storedOver = on; }
    bool storedFlag() const { return m_storedOver; }
    void setStoreUndoneFlag(bool on) { m_storeUndone = on; }
    bool storeUndoneFlag() const { return m_storeUndone; }
    void setEditedFlag(bool on) { m_edited = on; }
    bool editedFlag() const { return m_edited; }
    // The scene table (scene class only): 108 values; an index of 108 or more is ignored on write
    // and reads 0.
    void setSceneWord(int index, std::int16_t value);
    std::int16_t sceneWord(int index) const;

    // ---- undo
    int undoKinds() const;
    int undoStatus() const;
    TMemResult undoStore(std::uint32_t clientMask);
    TMemResult undoRecall(std::uint32_t clientMask, int flag);
    TMemResult undoClear(std::uint32_t clientMask);
    void dropStoreUndo();
    void dropRecallUndo();
    void dropEditUndo();
    void dropStoreUndoOf(std::uint16_t entry);
    void dropEditUndoOf(std::uint16_t entry);
    TMemResult getUndoRecord(int type, std::uint8_t* out, std::uint32_t length) const;
    TMemResult putUndoRecord(int type, const std::uint8_t* record, std::uint32_t length);
    TMemResult saveRecallUndoImage(std::uint16_t variant, std::uint16_t channel, bool undoNow,
                                   std::uint32_t clientMask);

    // ---- scene order table, clipboard and edits (scene library)
    std::uint32_t orderTableSize() const;
    const std::uint8_t* orderTable() const { return m_order; }
    void resetOrderTable();
    TMemResult getOrderTable(std::uint8_t* out, std::uint32_t length) const;
    TMemResult putOrderTable(const std::uint8_t* table, std::uint32_t length);
    TMemResult copyEntry(std::uint16_t entry, std::uint32_t clientMask);
    TMemResult pasteEntry(std::uint16_t entry, std::uint32_t clientMask);
    TMemResult clearEntryWithEditUndo(std::uint16_t entry, bool force, std::uint32_t clientMask);
    // What a cut or a clear with edit undo may take away: not a read-only scene, nor (without
    // force) a protected one.
    TMemResult checkRemovable(std::uint16_t entry, bool force);
    TMemResult cutEntry(std::uint16_t entry, bool force, std::uint32_t clientMask);
    TMemResult insertEntry(std::uint16_t entry, std::uint32_t clientMask);
    TMemResult undoEdit(std::uint32_t clientMask);

    // ---- scene fields (entry kCurrentSettings: the current settings; scene class only)
    TMemResult setInPatchLink(std::uint16_t entry, int number, bool on, std::uint32_t clientMask);
    TMemResult getInPatchLink(std::uint16_t entry, int* number, bool* on);
    TMemResult setOutPatchLink(std::uint16_t entry, int number, bool on, std::uint32_t clientMask);
    TMemResult getOutPatchLink(std::uint16_t entry, int* number, bool* on);
    TMemResult setHaPatchLink(std::uint16_t entry, int number, bool on, std::uint32_t clientMask);
    TMemResult getHaPatchLink(std::uint16_t entry, int* number, bool* on);
    TMemResult getPatchLink(int linkedKind, std::uint16_t entry, int* number, bool* on);
    TMemResult setComment(std::uint16_t entry, const char* text, int length, std::uint32_t clientMask);
    // out: 33 bytes.
    TMemResult getComment(std::uint16_t entry, char* out);
    // values: 40 bytes, one big-endian 16-bit value per channel of kSceneMIDIMessage.
    TMemResult setMidiMessage(std::uint16_t entry, const std::uint8_t* values, bool on,
                              std::uint32_t clientMask);
    TMemResult getMidiMessage(std::uint16_t entry, std::uint8_t* values, bool* on);
    // Six bytes: year - 2000, month - 1, day - 1, hour, minute, second.
    TMemResult setDateTime(std::uint16_t entry, const std::uint8_t* sixBytes, std::uint32_t clientMask);
    TMemResult getDateTime(std::uint16_t entry, std::uint8_t* sixBytes);
    TMemResult setGpiOut(std::uint16_t entry, int index, int value, std::uint32_t clientMask);
    TMemResult getGpiOut(std::uint16_t entry, int index, int* value);
    TMemResult setRemoteTransport(std::uint16_t entry, int remote, int transport, std::uint32_t clientMask);
    TMemResult getRemoteTransport(std::uint16_t entry, int* remote, int* transport);
    TMemResult setRecallSafeOn(std::uint16_t entry, bool on, std::uint32_t clientMask);
    TMemResult getRecallSafeOn(std::uint16_t entry, bool* on);
    TMemResult getRecallSafe(std::uint16_t entry, bool* on, int* mode);
    TMemResult setProgramDelay(std::uint16_t entry, int delay, bool enable, std::uint32_t clientMask);
    TMemResult getProgramDelay(std::uint16_t entry, int* delay, bool* enable);
    TMemResult recallDcaFromEntry(std::uint16_t entry, int dca, std::uint32_t clientMask);
    TMemResult recallMuteMasterFromEntry(std::uint16_t entry, int channel, std::uint32_t clientMask);

    // ---- the same fields on a caller's scene record (no entry, no event)
    TMemResult recordSetTitle(std::uint8_t* record, const char* title) const;
    TMemResult recordGetTitle(const std::uint8_t* record, char* out) const; // 17 bytes
    TMemResult recordSetProtectBit(std::uint8_t* record, bool on) const;
    bool recordIsProtected(const std::uint8_t* record) const;
    TMemResult recordSetInPatchLink(std::uint8_t* record, int number, bool on);
    TMemResult recordGetInPatchLink(const std::uint8_t* record, int* number, bool* on);
    TMemResult recordSetOutPatchLink(std::uint8_t* record, int number, bool on);
    TMemResult recordGetOutPatchLink(const std::uint8_t* record, int* number, bool* on);
    TMemResult recordSetHaPatchLink(std::uint8_t* record, int number, bool on);
    TMemResult recordGetHaPatchLink(const std::uint8_t* record, int* number, bool* on);
    TMemResult recordSetComment(std::uint8_t* record, const char* text, int length);
    TMemResult recordGetComment(const std::uint8_t* record, char* out);
    TMemResult recordSetMidiMessage(std::uint8_t* record, const std::uint8_t* values, bool on,
                                    std::uint32_t clientMask);
    TMemResult recordGetMidiMessage(const std::uint8_t* record, std::uint8_t* values, bool* on);
    TMemResult recordSetDateTime(std::uint8_t* record, const std::uint8_t* sixBytes);
    TMemResult recordGetDateTime(const std::uint8_t* record, std::uint8_t* sixBytes);
    TMemResult recordSetGpiOut(std::uint8_t* record, int index, int value);
    TMemResult recordGetGpiOut(const std::uint8_t* record, int index, int* value);
    TMemResult recordSetRemoteTransport(std::uint8_t* record, int remote, int transport);
    TMemResult recordGetRemoteTransport(const std::uint8_t* record, int* remote, int* transport);
    TMemResult recordSetRecallSafeOn(std::uint8_t* record, bool on);
    TMemResult recordGetRecallSafeOn(const std::uint8_t* record, bool* on);
    TMemResult recordGetRecallSafe(const std::uint8_t* record, bool* on, int* mode);
    TMemResult recordSetProgramDelay(std::uint8_t* record, int delay, bool enable);
    TMemResult recordGetProgramDelay(const std::uint8_t* record, int* delay, bool* enable);

private:
    struct TUndoBuffers {
        std::uint8_t* record[2] = {nullptr, nullptr};
        std::uint8_t current = 0;
    };
    // Which scene field an operation reads or writes.
    enum class Field {
        InPatchLink,
        OutPatchLink,
        HaLink,
        Comment,
        MidiMessage,
        DateTime,
        GpiOut,
        RemoteTransport,
        RecallSafe,
        ProgramDelay
    };
    struct FieldValues;

    CElement* module(int number) const;
    int readState(int element) const;
    TMemResult setState(int element, int value, std::uint32_t clientMask);
    TMemResult writeState(int element, int value);
    void raise(int event, std::int32_t value2, std::int32_t value3 = 0, std::int32_t value4 = 0,
               std::int32_t value5 = 0, std::uint32_t clientMask = 8191);
    bool previewOn() const;
    bool loadLocked() const;
    // The variant rules of a recall: -7 for another output channel kind, the output EQ conversion.
    TMemResult checkStoredVariant(std::uint16_t asked, std::uint8_t stored);
    void syncPreviewPatchModules(std::uint32_t clientMask);
    // A scene record stored with its numbers gives them back to kLibNow and kLibLast.
    void takeNumbersFromTitle(std::uint32_t clientMask);
    bool previewKeyOn() const;
    void runHook(bool recall, bool post, THookArgs* args, std::uint32_t clientMask, int undo, int flag);
    std::uint8_t* allocateGeneral(std::uint32_t bytes);
    // Copies a storage record out: what the storage holds of `size` bytes, the rest zero.
    void copyStorageOut(std::uint16_t storage, std::uint8_t* out, std::uint32_t size) const;
    void writeOrderWord(std::uint32_t index, std::uint16_t value);
    std::uint16_t orderWord(std::uint32_t index) const;
    // Rotates order[from..to] one place: up (order[i] := order[i + 1]) or down.
    void rotateOrder(std::uint16_t from, std::uint16_t to, bool up, int kindOfEdit);
    void trackingRecall();

    // Scene fields: the common steps of the entry operations and of the record twins.
    TMemResult checkFieldWrite(Field field, std::uint16_t entry, const FieldValues& v) const;
    TMemResult writeFieldValues(Field field, const FieldValues& v, std::uint32_t clientMask);
    void readFieldValues(Field field, FieldValues& v) const;
    // Where a scene field is read or written: a stored entry (or the current settings), or a
    // caller's record when record is not null.
    struct FieldTarget {
        std::uint16_t entry;
        std::uint8_t* record;
    };
    TMemResult writeField(Field field, FieldTarget target, const FieldValues& v, std::uint32_t clientMask);
    TMemResult readField(Field field, FieldTarget target, FieldValues& v);
    TMemResult putValues(Field field, FieldTarget target, int number, int value, bool on,
                         std::uint32_t clientMask);
    // Outputs are zeroed first and may be null; index: the GPI output read.
    TMemResult takeValues(Field field, FieldTarget target, int* number, int* value, bool* on, int index = 0);
    TMemResult putBytes(Field field, FieldTarget target, const void* bytes, int length, bool on,
                        std::uint32_t clientMask);
    TMemResult takeBytes(Field field, FieldTarget target, void* out, int length, bool* on);
    TMemResult setField(Field field, std::uint16_t entry, const FieldValues& v, std::uint32_t clientMask);
    TMemResult getField(Field field, std::uint16_t entry, FieldValues& v);
    TMemResult setRecordField(Field field, std::uint8_t* record, const FieldValues& v,
                              std::uint32_t clientMask);
    TMemResult getRecordField(Field field, const std::uint8_t* record, FieldValues& v);
    void raiseFieldEvent(Field field, std::uint16_t entry, const FieldValues& v, std::uint32_t clientMask);
    int linkLimit(Field field) const;

    TLibraryDescHeader m_header{};
    std::vector<TCollectionDesc> m_variants;
    std::uint32_t m_libraryRecordSize = 0;
    std::uint8_t* m_store = nullptr;
    std::uint32_t m_storeSlots = 0;
    // True while the store holds only the zeros it was allocated with: no write pointer into it
    // has been handed out since (writableStorage, entryRecordAddress).
    bool m_storeAsAllocated = false;
    TUndoBuffers m_storeUndo;
    TUndoBuffers m_recallUndo;
    TUndoBuffers m_clearUndo;
    std::uint8_t* m_clipboard = nullptr;
    std::uint8_t* m_editUndo = nullptr;
    std::uint8_t* m_order = nullptr;
    std::uint8_t* m_validBits = nullptr;
    std::int16_t* m_sceneTable = nullptr;
    bool m_recallingEntry = false;
    bool m_undoingRecall = false;
    std::uint16_t m_entryBeingRecalled = 0;
    bool m_variantConversion = false;
    bool m_loadLockHit = false;
    bool m_storedOver = false;
    bool m_storeUndone = false;
    bool m_edited = false;
};

// Reads the library descriptor table: word 0 the library count, then per library its header
// (two words) and seven words per variant.
class CLibraryDescParser {
public:
    explicit CLibraryDescParser(const std::uint32_t* table);
    std::uint32_t count() const { return m_count; }
    // The header words of library i; library 0's for an index beyond the count (null for an empty
    // table).
    const std::uint32_t* descriptor(std::uint32_t i) const;
    std::uint32_t total() const { return m_total; }

private:
    const std::uint32_t* m_table;
    std::uint32_t m_count = 0;
    std::uint32_t m_total = 0;
    std::vector<std::uint32_t> m_offsets;
};

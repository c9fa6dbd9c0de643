// One module of the console's memory: the values of all its channels (big-endian in the
// memory's pools), its dirty sets, an optional preview copy, and the checked read and write
// paths that apply the descriptor's limits and the rule tables.
//
// Addresses are (channel, element), element being the parameter number inside the module.
// Modes: 0 live values, 1 the preview copy, 2 the preview copy while previewActive() and the
// memory is not in bulk mode, else the live values. Codes are those of MemoryResult.h.
#pragma once

#include "console/model/CMixerMemory.h"
#include "console/model/DescriptorTables.h"
#include "console/model/MemoryResult.h"
#include "console/model/MemoryTables.h"

#include <cstdint>

class CElement {
public:
    static constexpr int kSetCount = 13;
    static constexpr std::uint32_t kNoStorageTag = 0xF8000000u;

    CElement();
    virtual ~CElement();

    virtual void init(TElementDesc descriptor, CMixerMemory* memory, std::uint32_t module);
    const TElementDesc& descriptor() const { return m_desc; }

    // Shape of the module.
    std::uint32_t moduleNumber() const { return m_module; }
    int channelCount() const { return m_channels; }
    int paramCount() const { return m_paramCount; }
    int groupCount() const { return m_groupCount; }
    int changeHandlerId() const { return m_changeHandler; }
    bool validAddress(int channel, int element) const {
        return channel >= 0 && channel < m_channels && element >= 0 && element < m_paramCount;
    }

    // Limits and defaults (dynamic ranges and defaults through the rule tables).
    int minValue(int element, int channel) const;
    int maxValue(int element, int channel) const;
    void valueRange(int* minimum, int* maximum, int element, int channel) const;
    int staticMin(int element) const;
    int staticMax(int element) const;
    void staticRange(int* minimum, int* maximum, int element) const;
    // The widest limits a value of the channel may have whatever the other parameters hold: the
    // row's limits, widened by what its dynamic range can grant. Records from files and from the
    // console are checked against them. Unsigned 32-bit rows compare unsigned.
    void widestRange(int* minimum, int* maximum, int element, int channel) const;
    int staticDefault(int element) const;
    int defaultValue(int channel, int element) const;
    const TParamTypeDesc* paramTypeRow(int element) const;
    // Whether other parameters' ranges are read from element (see TMemoryTables::rangeDrivers).
    bool drivesRanges(int element) const;
    bool hasDynamicDefault(int element) const;

    // Checked writes.
    TMemResult setValue(int channel, int element, int value, std::uint32_t clientMask, int mode);
    TMemResult setValueOrMarkDirty(int channel, int element, int value, std::uint32_t clientMask);
    TMemResult stepValue(int channel, int element, int delta, std::uint32_t clientMask);
    TMemResult writeValue(int channel, int element, int value, std::uint32_t clientMask, int mode);

    // Reads.
    int getValue(int channel, int element, bool raw, int mode) const;
    // A subclass that overrides readRaw sets m_readRawOverridden, so that getValue reads through it.
    virtual int readRaw(int channel, int element, int mode) const;
    // readRaw of element on channels 0..n-1 into out, n = the lesser of the channel count and
    // capacity: one test of the mode for a whole column. Returns n.
    virtual int readColumn(int element, int mode, int* out, int capacity) const;
    int readImage(int channel, int element, bool raw) const;
    int readPreviewImage(int channel, int element, bool raw) const;

    int storageSize(int element) const;
    std::uint8_t storageKind(int element) const;
    int paramGroup(int element) const;
    int byteSize(int element) const;
    std::uint32_t totalValueBytes() const { return m_totalBytes; }

    TMemResult copyParamValues(int element, std::uint32_t destinationLength, void* destination) const;
    TMemResult copyParamBytes(int element, void* destination, std::uint32_t destinationLength,
                              int mode) const;
    TMemResult copyParamBetweenModules(int sourceModule, int sourceElement, int targetModule,
                                       int targetElement);

    // Dirty sets.
    int markDirty(int channel, int element, std::uint32_t clientMask);
    void markDirtyAt(int channel, int element, std::uint32_t clientMask, int mode);
    void markDirtyMode(int channel, int element, std::uint32_t clientMask, int mode) {
        markDirtyAt(channel, element, clientMask, mode);
    }
    int markAllDirty(std::uint32_t clientMask);
    bool testDirty(int channel, int element, std::uint32_t clientMask, bool clear);
    int clearDirty(int channel, int element, std::uint32_t clientMask);
    int clearAllDirty(std::uint32_t clientMask);
    void announceDirty(int channel, int element, std::uint32_t clientMask);
    bool isDirtyAny(std::uint32_t clientMask) const;
    void setAllDirtyBits(std::uint32_t clientMask);
    bool isParamDirty(int element, std::uint32_t clientMask);
    std::uint32_t dirtySetMask() const { return m_dirtyMask; }
    std::uint32_t dirtySetFlags() const { return m_dirtyFlags; }
    std::uint8_t* const* dirtySets(int mode) const;
    const std::uint8_t* summary(int set) const { return m_summaries != nullptr ? m_summaries[set] : nullptr; }
    int largestGroup() const;
    // values[0] = number of parameters in the group, values[1..] their values; room for
    // largestGroup() + 1 entries.
    int readGroup(int group, int channel, int* firstElement, std::int32_t* values) const;

    // The rule switch of the whole memory; raises event 32.
    void setRulesActiveWithEvent(bool on);
    void setGlobalFlag2(bool on) { setRulesActiveWithEvent(on); }
    bool globalFlag2() const;

    // Pairing.
    TMemResult pairChannels(int pairModule, int a, int b, std::uint8_t resetBoth, std::uint32_t clientMask);
    TMemResult unpairChannels(int pairModule, int a, int b, std::uint32_t clientMask);
    int pairKindOf(int element) const;
    int pairActionOf(int element) const;
    TMemResult pairModuleForKind(int element, int* module) const;
    bool hasPairKindParams() const { return m_hasPairKind; }
    void pairMixSends(int a, int b, bool resetBoth, std::uint32_t clientMask);
    void pairBusToMatrixSends(int a, int b, bool resetBoth, std::uint32_t clientMask);
    void pairSendTable(int levelModule, int panModule, int sourcePairModule, int a, int b, bool resetBoth,
                       std::uint32_t clientMask);

    // Edit lock.
    TMemResult setEditLock(int channel, int element, bool on);
    bool isEditLocked(int channel, int element) const;

    // Shadow copy (no module of this console has one).
    TMemResult writeShadow(int channel, int element, int value);
    int readShadow(int channel, int element) const;
    TMemResult copyLiveToShadow();

    // Raw stores: no range check, library edit marking and event 28.
    virtual TMemResult writeRaw(int channel, int element, int value, int mode);
    virtual TMemResult writeRawIfChanged(int channel, int element, int value);

    TMemResult imageOffset(int channel, int element, std::uint32_t* offset, std::uint32_t* bytes,
                           std::uint32_t* bit) const;
    TMemResult valueAddress(int channel, int element, std::uint8_t** address, std::uint32_t* bytes,
                            std::uint32_t* bit) const;
    TMemResult shadowOffset(int channel, int element, std::uint32_t* offset, std::uint32_t* bytes,
                            std::uint32_t* bit) const;

    // Views (view 0) and memory-wide state, reachable from any module.
    void setLiveImageBase(std::uint8_t* base);
    std::uint8_t* liveImageBase() const;
    void setActiveImageBase(std::uint8_t* base);
    TMemResult selectSceneEntryImage(std::uint16_t entry);
    // The active image on a scene record held elsewhere (a caller's record or a private copy).
    TMemResult selectSceneRecordImage(std::uint8_t* record);
    std::uint8_t* activeImageBase() const;
    void setLivePreviewBase(std::uint8_t* base);
    std::uint8_t* livePreviewBase() const;
    void setActivePreviewBase(std::uint8_t* base);
    TMemResult selectSceneEntryPreview(std::uint16_t entry);
    std::uint8_t* activeImageBaseOfView() const;
    void setShadowBase(std::uint8_t* base);
    std::uint8_t* shadowBase() const;

    void setInternalAccess(bool on);
    bool internalAccess() const;
    void setEditMarkSuppressed(bool on);
    bool editMarkSuppressed() const;
    void setNestedWrite(bool on);
    bool nestedWrite() const;
    void setNotificationsOn(bool on);
    bool notificationsOn() const;
    int addCallback(std::uint32_t mask, TMemoryChangeCallback callback);
    void setBulkMode(bool on);
    bool bulkMode() const;
    void setCurrentClientMask(std::uint32_t mask);
    std::uint32_t currentClientMask() const;
    void setPreviewClientMask(std::uint32_t mask);
    std::uint32_t previewClientMask() const;
    void setUserData(std::uintptr_t value);
    std::uintptr_t userData() const;
    void setEffectMarkSuppressed(bool on);
    bool effectMarkSuppressed() const;
    void setImageAccess(bool on);
    bool imageAccess() const;
    void setSpareViewFlag(bool on);
    bool spareViewFlag() const;

    CLibraryBase** libraries() const;
    CCollectionBase** collections() const;
    CMixerMemory* memory() const { return m_memory; }
    CElement** elements() const;
    std::uint16_t recordVersion(int index) const;

    // Writes to other modules (rules use these).
    TMemResult setModuleValueAndDirty(int module, int channel, int element, int value,
                                      std::uint32_t clientMask);
    int runChangeHandler(int module, int channel, int element, int value, std::uint32_t clientMask);
    // Stores every record without rules (an unchanged value does not stop the list), then runs the
    // change handler of every record. The first failure, else -4 when nothing changed, else 0.
    TMemResult setModuleValues(const TParamRef* records, std::uint32_t count, std::uint32_t clientMask);

    std::uint32_t poolTag() const { return m_flags & kNoStorageTag; }
    void setUnchecked(bool on) { m_unchecked = on; }
    bool unchecked() const { return m_unchecked; }

    // Consecutive parameters of one channel as stored bytes (bit parameters add nothing), then a 0.
    TMemResult readParamRange(int channel, int first, int last, void* buffer,
                              std::uint32_t bufferLength) const;
    TMemResult writeParamRange(int channel, int first, int last, const void* source,
                               std::uint32_t sourceLength, std::uint32_t clientMask);

    // Preview copy.
    virtual TMemResult copyLiveToPreview();
    TMemResult markPreviewDifferences(std::uint32_t clientMask);
    bool isSceneModule() const { return poolTag() == 0; }
    bool previewActive() const;
    bool hasPreview() const { return m_hasPreview; }
    bool usesPreview(int mode) const;

    void fillStaticDefaults();
    // writeValue of every parameter's static default on every channel (mode 2, no clients), in
    // the order parameter by parameter. A module marked unchecked, in bulk mode with the rules off
    // and no nested write, stores the values of a parameter without an edit check straight into
    // its run: writeValue would do nothing more there.
    void writeStaticDefaults();

    // Value marks of scene modules (used by the recall hooks).
    bool valueMark(int channel, int element) const;
    void setValueMark(int channel, int element, bool on);
    // setValueMark of every element of one channel.
    void setChannelValueMarks(int channel, bool on);
    void clearValueMarks();

    static bool isEditMarkExempt(int module, int element);
    std::uint8_t* valuePointer(int element, int mode) const;
    bool isLiveView(int mode) const;
    void markLibraryEdited(int channel, int element);

    CElement(const CElement&) = delete;
    CElement& operator=(const CElement&) = delete;

protected:
    const TParamTypeDesc& row(int element) const;
    int limit(int element, int channel, int which) const;
    // limit of a valid element whose row is r.
    int limitOf(const TParamTypeDesc& r, int element, int channel, int which) const;
    // The answer of r's dynamic range rule, value being the row's own bound; value without a rule.
    int dynamicLimit(const TParamTypeDesc& r, int element, int channel, int which, int value) const;
    static int withinStorage(int value, std::uint8_t kind);
    // value, or the default when it lies outside the limits of the valid element whose row is r.
    int withinLimitsOrDefault(int value, int channel, int element, const TParamTypeDesc& r) const;
    int readActiveImage(int channel, int element, bool raw, bool preview) const;
    // The values of an element in the view of mode; the module has storage and element is valid.
    std::uint8_t* runOf(int element, int mode) const;
    // The values of an element in the preview copy or the live values, through the view.
    std::uint8_t* runIn(int element, bool preview) const;
    // previewActive and usesPreview as the reads of CElement.cpp inline them; runOf, runIn and
    // withinLimitsOrDefault are inlined there too and are defined only there.
    bool previewActiveInline() const;
    bool usesPreviewInline(int mode) const;
    void raiseStored(int value, int element, int channel);
    // After a store of element on channel: the parameters whose range it drives are marked for
    // the observers, so that a control bound to one takes its new range.
    void markRangeDependents(int channel, int element);
    void setDirtyBit(std::uint8_t* const* sets, int set, int channel, int element);
    void clearDirtyBit(std::uint8_t* const* sets, int set, int channel, int element);
    std::uint32_t setBytes(int set) const { return set == 0 ? m_set0Size : m_setSize; }
    template <typename Fn> void forPairKind(int kind, Fn fn);

    std::uint32_t m_module = 0;
    TElementDesc m_desc;
    CMixerMemory* m_memory = nullptr;
    std::uint32_t m_flags = kNoStorageTag;
    int m_channels = 0;
    int m_changeHandler = 0;
    int m_paramCount = 0;
    int m_groupCount = 0;

    std::uint8_t** m_live = nullptr;
    std::uint8_t** m_shadow = nullptr;
    std::uint8_t** m_preview = nullptr;
    std::uint32_t m_totalBytes = 0;
    std::uint32_t m_set0Size = 0;
    std::uint32_t m_setSize = 0;
    std::uint32_t m_dirtyFlags = 0;
    std::uint8_t* m_sets[kSetCount] = {};
    std::uint8_t* m_previewSets[kSetCount] = {};
    std::uint8_t* m_editLock = nullptr;
    std::uint8_t* m_valueMarks = nullptr;
    bool m_unchecked = false;
    bool m_readRawOverridden = false;
    bool m_hasPairKind = false;
    bool m_hasEditLock = false;
    bool m_hasShadow = false;
    bool m_hasPreview = false;
    std::uint8_t** m_summaries = nullptr;
    std::uint32_t m_dirtyMask = 0;
};

// The sixteen tables the memory is built over: three descriptor tables of the memory map, the
// library descriptors, the rule tables (plain functions selected by 1-based ids from the
// descriptors), the initial-data blocks and the record layouts.
#pragma once

#include <cstddef>
#include <cstdint>

class CElement;
class CLibraryBase;
class CMixerMemory;
struct TParamTypeDesc;
struct TParamTypeLimitNote;
struct TRecordFormat;

// The argument record of every rule: built on the caller's stack for one call; a rule may
// rewrite any field (a change handler that changes module, channel or element redirects the store).
struct TParamRef {
    std::int32_t module;
    std::int32_t channel;
    std::int32_t element;
    std::int32_t value;
};

// Arguments of the store and recall hooks.
struct THookArgs {
    std::uint16_t variant;
    std::uint16_t channel;
    std::uint16_t entry;         // 0xFFFF when a collection stores into, or recalls from, a caller's record
    std::uint16_t storedVariant; // variant byte of the recalled record; 0 on store
    void* record;
};

using TDynamicRangeFn = int (*)(CElement** elements, TParamRef* ref, int which);

// A parameter a dynamic range reads its limits from: element of module on channel, where module
// kRangeOwnModule is the module of the parameter whose range it is, and channel kRangeOwnChannel
// that parameter's channel.
struct TRangeDriver {
    std::int16_t module;
    std::int16_t element;
    std::int16_t channel;
};
inline constexpr std::int16_t kRangeOwnModule = -1;
inline constexpr std::int16_t kRangeOwnChannel = -1;
// The parameters a dynamic range reads (count 0: its limits follow only the channel, the library
// descriptors or nothing).
struct TRangeDrivers {
    std::uint8_t count = 0;
    TRangeDriver driver[2] = {};
};
using TDynamicDefaultFn = int (*)(CElement** elements, CLibraryBase** libraries, int module, int element,
                                  int channel);
// 0 allowed; -18 refused with event 44; -19 carried out by the check itself; other values refuse.
using TEditCheckFn = std::int16_t (*)(CElement** elements, TParamRef* ref, int clientMask);
// true: store ref.value at (ref.module, ref.channel, ref.element); false: store nothing.
using TChangeHandlerFn = bool (*)(CElement** elements, TParamRef* ref, int clientMask);
// 0: the read yields ref.value; non-zero: the stored value.
using TReadOverrideFn = std::int16_t (*)(CElement** elements, TParamRef* ref);
using TStoreHookFn = void (*)(CElement** elements, THookArgs* args, int clientMask);
using TRecallHookFn = void (*)(CElement** elements, THookArgs* args, int clientMask, int undo, int flag);
using TCollectionApplyFn = int (*)(CElement** elements, int module, int element, int channel, int flag);

// Rules run by the memory that are not selected by ids.
using TInitRuleFn = void (*)(CElement** elements);
using TActiveOnSyncFn = void (*)(CElement** elements, int clientMask);

// One initial-data block: preset records of a library variant or the initial record of a collection.
struct TInitialDataBlock {
    const std::uint8_t* data;
    std::uint32_t length;
};

// Entries of each table, entry 0 included; ids at or above the count mean no rule.
enum : unsigned {
    kDynamicRangeCount = 38,
    kDynamicDefaultCount = 6,
    kChangeHandlerCount = 154,
    kEditCheckCount = 96,
    kReadOverrideCount = 15,
    kCollectionApplyCount = 7,
    kInitialDataCount = 27,
    kRecordKindCount = 40,
    kPreStoreHookCount = 10,
    kPostStoreHookCount = 4,
    kPreRecallHookCount = 8,
    kPostRecallHookCount = 16
};

struct TMemoryTables {
    const std::uint32_t* elementDescriptors = nullptr;    // 0: word 0 count, then one record per module
    const TParamTypeDesc* paramTypes = nullptr;           // 1: 533 rows
    const std::uint32_t* collectionDescriptors = nullptr; // 2: word 0 count, then 7 words per collection
    const std::uint32_t* libraryDescriptors = nullptr;    // 3
    const TDynamicRangeFn* dynamicRange = nullptr;        // 4
    const TDynamicDefaultFn* dynamicDefault = nullptr;    // 5
    const TChangeHandlerFn* changeHandler = nullptr;      // 6
    const TEditCheckFn* editCheck = nullptr;              // 7
    const TReadOverrideFn* readOverride = nullptr;        // 8
    const TCollectionApplyFn* collectionApply = nullptr;  // 9
    const TInitialDataBlock* initialData = nullptr;       // 10: null means the memory's own unpacked blocks
    const TRecordFormat* const* recordFormats = nullptr;  // 11
    const TStoreHookFn* preStoreHook = nullptr;           // 12
    const TStoreHookFn* postStoreHook = nullptr;          // 13
    const TRecallHookFn* preRecallHook = nullptr;         // 14
    const TRecallHookFn* postRecallHook = nullptr;        // 15

    // Not among the sixteen: per parameter-type row, the storage kind records hold its values in
    // (null: every row's own storage kind).
    const std::uint8_t* recordKinds = nullptr;
    // Not among the sixteen: per dynamic-range id, the widest limit that range can give whatever
    // the other parameters hold; records from outside are checked against it (null: the rows'
    // own limits).
    const TDynamicRangeFn* widestRange = nullptr;
    // Not among the sixteen: per parameter-type row, which of its limits were chosen where no
    // stated figure fixes them. A record from outside holding a value beyond a chosen limit comes
    // in with the value at that limit; beyond a stated one it is refused (null: every limit
    // refuses).
    const TParamTypeLimitNote* limitNotes = nullptr;
    // Not among the sixteen: per dynamic-range id, the parameters its limits are read from. A
    // control shows the range its parameter has now, so a change of one of them marks the ranged
    // parameters for the observers (null: no range follows another parameter).
    const TRangeDrivers* rangeDrivers = nullptr;
    // The rule lists the memory runs itself (null: nothing to run).
    TInitRuleFn runInitSetups = nullptr;
    TInitRuleFn runInitFixups = nullptr;
    TActiveOnSyncFn syncActiveOnBackup = nullptr;
    // Run after a channel move, once the pair-copy state is cleared.
    TInitRuleFn rerunCascadeFixups = nullptr;
};

// The tables the console library carries. Rule tables stay empty (every id means no rule) until
// the rules are linked in; see RuleTables.h.
const TMemoryTables& builtinMemoryTables();

// Looks up a rule by its 1-based id; null for id 0, ids out of range and empty entries.
template <typename Fn> inline Fn ruleAt(const Fn* table, unsigned id, unsigned count) {
    return (table != nullptr && id != 0 && id < count) ? table[id] : nullptr;
}

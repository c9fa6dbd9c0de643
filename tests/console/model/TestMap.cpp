/*
 * Builds a small synthetic memory map and supplies the rule tables and event recorder that go with
 * it. Per-module and per-row specifications are packed once into words and bytes, and the tables
 * point straight into that storage. Each rule slot is a plain function that forwards to a
 * replaceable function object in one process-wide set, so a test changes behaviour without
 * rebuilding the tables. Constructing or destroying a Memory resets that set, so rules have to be
 * assigned after construction and two memories alive together share them.
 */
#include "TestMap.h"

#include "console/model/ModuleNumbers.h"

#include <cstring>
#include <map>

namespace NSTestMap {
namespace {

struct RowSpec {
    std::int32_t min, max, def;
    std::uint8_t kind, edit = 0, range = 0, dynDefault = 0, override = 0, pairKind = 0, pairAction = 0,
                       initial = 3;
};

// The position in this array is the row number, so the order must match the Row enum. The kind
// holds the storage size in bytes, 0 for a bit, with 0x80 added for signed rows: 0x82 is a signed
// 16-bit value. The u32 row writes its maximum as -1, whose bits are 0xFFFFFFFF.
const RowSpec kRows[kRowCount] = {
    {0, 255, 0, 1},
    {0, 100, 50, 1},
    {0, 65535, 7, 2},
    {-32768, 32767, 0, 0x82},
    {0, 1, 0, 0},
    {0, -1, 0, 4},
    {0, 100, 50, 1, kCheckId},
    {0, 100, 50, 1, 0, 0, 0, kOverrideId},
    {10, 20, 15, 1},
    {-100, 100, -5, 0x81},
    {INT32_MIN, INT32_MAX, -1, 0x84},
    {0, 100, 50, 1, 0, kRangeId, kDefaultId},
    {-180, 180, 0, 0x82, 31},
    {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2},
    {0, 255, 0, 1, 0, 0, 0, 0, 1},
    {0, 1, 0, 0, 0, 0, 0, 0, 5},
    {0, 1, 0, 0, 0, 0, 0, 0, 6},
    {-63, 63, 0, 0x81, 0, 0, 0, 0, 0, 4},
    {0, 90, 30, 1, 0, 0, 0, 0, 0, 1},
    {0, 1, 0, 0, kCheckId},
    {0, 1, 1, 0},
};

// The pools by block of the module numbering, as the map places them.
std::uint32_t poolTag(int m) {
    namespace M = NSMapModule;
    // The upper-bound tests run in ascending order, and each relies on the earlier ones having
    // returned.
    if (m <= M::kSceneReserved)
        return 0;
    if (m <= M::kNameInputChannel)
        return 1;
    if (m <= M::kNameStereoOutModule)
        return 2;
    if (m <= M::kHX716)
        return 3;
    if (m <= M::kSetupReserved)
        return 4;
    // These two ranges need both bounds, because a module above the setup block that lies in
    // neither falls through to pool 5.
    if (m >= M::kMeterInputRaw && m <= M::kMeterSigmaClip)
        return 31;
    if (m >= M::kQRXComponent2 && m <= M::kQRXMonListName)
        return 7;
    return 5;
}

struct ModuleSpec {
    int channels = 1;
    int handler = 0;
    // Bits 1 and 5, so an ordinary module reports to dirty sets 1 and 5.
    std::uint32_t dirtyMask = 0x22;
    bool preview = false;
    bool editLock = false;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> params{{kRowU8, 0}};
    int groups = 1;
};

ModuleSpec spec(int m) {
    ModuleSpec s;
    s.preview = m <= 145;
    if (m == kValues) {
        s.channels = 12;
        // Without this the default u8 entry would stay in front and shift every parameter by one,
        // breaking the match between parameter index and row number.
        s.params.clear();
        for (std::uint16_t r = kRowU8; r <= kRowStepped; r++)
            s.params.push_back({r, 0});
        s.dirtyMask = 0x1F;
    } else if (m == kHandled) {
        s.channels = 4;
        s.handler = int(kHandlerId);
        s.params = {{kRowU8, 0}, {kRowU8, 0}};
    } else if (m == kCheckedBits) {
        s.channels = 2;
        s.params = {{kRowBitChecked, 0}, {kRowChecked, 1}};
        s.groups = 2;
    } else if (m == kBits) {
        s.channels = 20;
        // The second half of each pair is the group, so the third bit sits alone in group 1 and
        // the group count below must be 2.
        s.params = {{kRowBit, 0}, {kRowBit, 0}, {kRowInitMax, 1}};
        s.groups = 2;
        s.dirtyMask = 0x23;
    } else if (m == kPairFollow) {
        s.channels = 64;
        s.params = {
            {kRowPairCopy, 0}, {kRowPairLink, 0}, {kRowPairGang, 0}, {kRowPairPan, 0}, {kRowPairMin, 0}};
    } else if (m == NSModule::kInputPair) {
        s.channels = 64;
        s.params = {{kRowBit, 0}};
    } else if (m == NSModule::kMixPair) {
        s.channels = 24;
        s.params = {{kRowBit, 0}};
    } else if (m == NSModule::kMatrixPair) {
        s.channels = 8;
        s.params = {{kRowBit, 0}};
    } else if (m == NSModule::kStereoPair) {
        s.channels = 4;
        s.params = {{kRowBit, 0}};
    } else if (m == kSetup) {
        s.channels = 3;
        s.params = {{kRowNarrow, 0}, {kRowU8Clamp, 0}};
    } else if (m == kDefaults) {
        s.channels = 20;
        s.params = {{kRowBitOn, 0}, {kRowU16, 0},     {kRowI8, 0},
                    {kRowI32, 0},   {kRowChecked, 0}, {kRowNarrow, 0}};
    } else if (m == kLocked) {
        s.channels = 2;
        s.editLock = true;
    } else if (m == NSModule::kBackupKeySelect) {
        s.params.assign(53, {kRowU8, 0});
        s.dirtyMask = 0x1C7F;
    } else if (m == NSModule::kBackupLibrary) {
        s.channels = 19;
        s.params.assign(14, {kRowU8, 0});
        s.dirtyMask = 0x1C7E;
    } else if (m >= NSMapModule::kBackupLibraryTitle && m <= NSMapModule::kBackupLibraryExtra) {
        s.channels = 32;
        const bool title = m == NSMapModule::kBackupLibraryTitle;
        // The title is four u32 parameters, 16 bytes per channel; the version is one u16 and the
        // others one u8.
        const std::uint16_t row = title                                     ? kRowU32
                                  : m == NSMapModule::kBackupLibraryVersion ? kRowU16
                                                                            : kRowU8;
        s.params.assign(title ? 4 : 1, {row, 0});
    } else if (m == NSModule::kSetupVSCOn) {
        s.params = {{kRowBit, 0}};
    } else if (m == NSModule::kSetupVSCTable) {
        s.channels = 121;
    } else if (m == NSModule::kPatchInInput || m == NSModule::kPatchInInsertInput) {
        s.channels = 64;
    } else if (m == NSModule::kPatchOutInsertInput) {
        s.channels = 36;
    } else if (m == NSModule::kPatchMonitorInsertInput) {
        s.channels = 3;
    }
    // Runs after the chain so that it overrides whatever mask a branch has set.
    if (poolTag(m) == 31)
        s.dirtyMask = 0;
    return s;
}

// The element words are a count followed by a variable-length entry per module: three fixed words,
// then one per parameter. An ordinary module takes 4 words and kValues takes 16.
Map buildMap() {
    Map map;
    map.elements.push_back(402);
    for (int m = 0; m < 402; m++) {
        const ModuleSpec s = spec(m);
        // The pool tag fills the top five bits, the dirty mask the low 24, and bits 24 and 25 are
        // flags. Tag 4 with mask 0x22 and the edit lock gives 0x22000022.
        std::uint32_t flags = poolTag(m) << 27 | (s.dirtyMask & 0xFFFFFF);
        if (s.preview)
            flags |= 1u << 24;
        if (s.editLock)
            flags |= 1u << 25;
        map.elements.push_back(flags);
        // Channels go in the low half and the handler in the high half: 4 channels with handler 20
        // give 0x00140004.
        map.elements.push_back(std::uint32_t(s.channels) | std::uint32_t(s.handler) << 16);
        map.elements.push_back(std::uint32_t(s.params.size()) | std::uint32_t(s.groups) << 16);
        for (auto [row, group] : s.params)
            map.elements.push_back(std::uint32_t(row) | std::uint32_t(group) << 16);
    }
    for (const RowSpec& r : kRows) {
        // This byte order has to agree with TParamTypeDesc, because tables() reads the bytes
        // through that type.
        std::uint8_t bytes[20];
        std::memcpy(bytes, &r.min, 4);
        std::memcpy(bytes + 4, &r.max, 4);
        std::memcpy(bytes + 8, &r.def, 4);
        const std::uint8_t tail[8] = {r.kind,     r.edit,     r.range,      r.dynDefault,
                                      r.override, r.pairKind, r.pairAction, r.initial};
        std::memcpy(bytes + 12, tail, 8);
        map.rows.insert(map.rows.end(), bytes, bytes + 20);
    }
    map.collections.push_back(20);
    for (int i = 0; i < 20; i++) {
        // Fourteen half-words fill exactly the seven words copied below. Collection 13 gets kind
        // 33 and version 1.
        std::uint16_t desc[14] = {};
        desc[2] = std::uint16_t(20 + i); // record kind
        desc[3] = std::uint16_t(i % 3);  // current version
        std::uint32_t words[7];
        std::memcpy(words, desc, sizeof words);
        map.collections.insert(map.collections.end(), words, words + 7);
    }
    return map;
}

// The tables hold plain function pointers, which cannot carry a std::function, so the rule is
// looked up at call time. An unset rule yields 0.
std::int16_t editCheckSlot(CElement** e, TParamRef* r, int mask) {
    return rules().editCheck ? rules().editCheck(e, r, mask) : 0;
}
bool changeHandlerSlot(CElement** e, TParamRef* r, int mask) {
    return rules().changeHandler ? rules().changeHandler(e, r, mask) : true;
}
std::int16_t readOverrideSlot(CElement** e, TParamRef* r) {
    return rules().readOverride ? rules().readOverride(e, r) : 1;
}
// Without a rule the parameter's own value comes back, whichever limit was asked for.
int dynamicRangeSlot(CElement** e, TParamRef* r, int which) {
    return rules().dynamicRange ? rules().dynamicRange(e, r, which) : r->value;
}
int dynamicDefaultSlot(CElement** e, CLibraryBase** l, int m, int el, int c) {
    return rules().dynamicDefault ? rules().dynamicDefault(e, l, m, el, c) : 0;
}

// Events are kept by memory address, since the subscriber callback receives the memory but no
// pointer to the test's own object.
std::map<const CMixerMemory*, std::vector<Event>>& recorded() {
    static std::map<const CMixerMemory*, std::vector<Event>> events;
    return events;
}

void record(int event, CMixerMemory* memory, std::int32_t v1, std::int32_t v2, std::int32_t v3,
            std::int32_t v4, std::int32_t, std::uint32_t mask, std::uint32_t) {
    recorded()[memory].push_back({event, v1, v2, v3, v4, mask});
}

} // namespace

const Map& map() {
    static const Map m = buildMap();
    return m;
}

Rules& rules() {
    static Rules r;
    return r;
}

TMemoryTables tables() {
    // Static storage keeps the arrays alive after the returned struct is gone. Entries not
    // assigned below stay null.
    static std::array<TEditCheckFn, kEditCheckCount> edit{};
    static std::array<TChangeHandlerFn, kChangeHandlerCount> handler{};
    static std::array<TReadOverrideFn, kReadOverrideCount> override{};
    static std::array<TDynamicRangeFn, kDynamicRangeCount> range{};
    static std::array<TDynamicDefaultFn, kDynamicDefaultCount> defaults{};
    edit[kCheckId] = editCheckSlot;
    // The stepped row shares this slot with kCheckId, so a test's edit check sees calls for both
    // and must tell them apart by its arguments.
    edit[31] = editCheckSlot;
    handler[kHandlerId] = changeHandlerSlot;
    override[kOverrideId] = readOverrideSlot;
    range[kRangeId] = dynamicRangeSlot;
    defaults[kDefaultId] = dynamicDefaultSlot;

    TMemoryTables t;
    t.elementDescriptors = map().elements.data();
    t.paramTypes = reinterpret_cast<const TParamTypeDesc*>(map().rows.data());
    t.collectionDescriptors = map().collections.data();
    t.editCheck = edit.data();
    t.changeHandler = handler.data();
    t.readOverride = override.data();
    t.dynamicRange = range.data();
    t.dynamicDefault = defaults.data();
    return t;
}

Memory::Memory(std::uint32_t subscriberMask, std::uint8_t views, bool initialise)
    : m_memory(std::make_unique<CMixerMemory>()) {
    // Comes before create and initialise so that no rule from an earlier test runs during them.
    rules() = {};
    const TMemoryTables t = tables();
    m_buffers.create(*m_memory, &t, views);
    if (initialise)
        m_memory->initialise(true);
    // Subscribing after initialisation keeps its events out of the record.
    m_memory->notifier()->add(subscriberMask, record);
    recorded()[m_memory.get()].clear();
}

Memory::~Memory() {
    // The entry must go while the address is still known, as a later memory may be allocated at
    // the same one.
    recorded().erase(m_memory.get());
    rules() = {};
}

std::vector<Event>& Memory::events() {
    return recorded()[m_memory.get()];
}

int Memory::count(int event) const {
    int n = 0;
    // The lookup adds an empty entry when there is none, which const allows because the store lies
    // outside this object.
    for (const Event& e : recorded()[m_memory.get()])
        if (e.event == event)
            n++;
    return n;
}

} // namespace NSTestMap

// A small memory map for tests: 402 modules in the console's pools, nearly all of them one u8
// parameter on one channel, plus a handful of modules whose parameter rows show each storage kind
// and each rule hook. Rule tables are the test's own, so a test decides what every rule does.
#pragma once

#include "console/model/CElement.h"
#include "console/model/CMixerMemory.h"
#include "console/model/MemoryTables.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <vector>

namespace NSTestMap {

// Parameter-type rows of the map.
enum Row : std::uint16_t {
    kRowU8 = 0,     // u8 0..255, default 0
    kRowU8Clamp,    // u8 0..100, default 50
    kRowU16,        // u16 0..65535, default 7
    kRowI16,        // i16 -32768..32767, default 0
    kRowBit,        // bit 0..1, default 0
    kRowU32,        // u32 0..0xFFFFFFFF, default 0
    kRowChecked,    // u8 0..100, default 50, edit check kCheckId
    kRowOverride,   // u8 0..100, default 50, read override kOverrideId
    kRowNarrow,     // u8 10..20, default 15
    kRowI8,         // i8 -100..100, default -5
    kRowI32,        // i32 full range, default -1
    kRowDynamic,    // u8 0..100 with dynamic range kRangeId and dynamic default kDefaultId
    kRowStepped,    // i16 -180..180, edit check 31 (moves one unit at a time)
    kRowInitMax,    // bit, initial value: maximum
    kRowPairCopy,   // u8 follows input pairing (pair kind 1)
    kRowPairLink,   // bit, input pair-link switch (pair kind 5)
    kRowPairGang,   // bit, input gang switch (pair kind 6)
    kRowPairPan,    // i8 -63..63, pair action 4 (left/right)
    kRowPairMin,    // u8 0..90, default 30, pair action 1 (minimum)
    kRowBitChecked, // bit, edit check kCheckId
    kRowBitOn,      // bit, default 1
    kRowCount
};

constexpr unsigned kCheckId = 10;
constexpr unsigned kOverrideId = 3;
constexpr unsigned kRangeId = 5;
constexpr unsigned kDefaultId = 2;
constexpr unsigned kHandlerId = 20;

// Test modules.
constexpr int kValues = 1;      // scene pool, 12 channels: one parameter of each row 0..12, preview copy
constexpr int kHandled = 3;     // scene pool, 4 channels, change handler kHandlerId, u8 and u8
constexpr int kBits = 4;        // scene pool, 20 channels, three bit parameters in groups 0, 0, 1
constexpr int kCheckedBits = 7; // scene pool, 2 channels: a checked bit, then a checked u8
constexpr int kPairFollow = 40; // scene pool, 64 channels: pair copy, link, gang, pan, min rows
constexpr int kSetup = 150;     // setup pool, 3 channels, two u8 params, default 9, dirty sets 1 and 5
constexpr int kLocked = 160;    // setup pool, 2 channels, edit-lock bitmap, one u8
// setup pool, 20 channels: bit on, u16, i8, i32, checked u8 and narrow u8 rows, none defaulting to 0
constexpr int kDefaults = 159;

struct Map {
    std::vector<std::uint32_t> elements;
    std::vector<std::uint8_t> rows;
    std::vector<std::uint32_t> collections;
};

const Map& map();

// Rules the test sets; plain function slots call through these.
struct Rules {
    std::function<std::int16_t(CElement**, TParamRef*, int)> editCheck;
    std::function<bool(CElement**, TParamRef*, int)> changeHandler;
    std::function<std::int16_t(CElement**, TParamRef*)> readOverride;
    std::function<int(CElement**, TParamRef*, int)> dynamicRange;
    std::function<int(CElement**, CLibraryBase**, int, int, int)> dynamicDefault;
};
Rules& rules();

// The test map with the test rule tables; rules() decides what each rule does.
TMemoryTables tables();

// The scene library's answers, as a test sets them; every other library step does nothing.
class FakeLibraries : public IMemoryLibraries {
public:
    std::map<int, int> positions;
    std::set<int> protectedScenes;
    void create(CMixerMemory&, CLibraryBase**) override {}
    void destroy(CMixerMemory&, CLibraryBase**) override {}
    void resetOrderTables(CMixerMemory&) override {}
    void initValidBits(CMixerMemory&) override {}
    void clearUserEntries(CMixerMemory&) override {}
    void syncEditFlagAll(CMixerMemory&, int, std::uint32_t) override {}
    int recallScene(CMixerMemory&, std::uint16_t, std::uint32_t) override { return 0; }
    std::uint16_t sceneEntryPosition(const CMixerMemory&, std::uint16_t entry) const override {
        auto it = positions.find(entry);
        return it == positions.end() ? entry : std::uint16_t(it->second);
    }
    bool isSceneProtected(const CMixerMemory&, std::uint16_t entry) const override {
        return protectedScenes.count(entry) != 0;
    }
    std::uint8_t* sceneRecord = nullptr; // the record of every scene entry when set
    int sceneEntryRecord(CMixerMemory&, std::uint16_t, std::uint8_t** record) override {
        if (sceneRecord == nullptr)
            return kErrNotAvailable;
        *record = sceneRecord;
        return kErrNone;
    }
};

struct Event {
    int event;
    std::int32_t v1, v2, v3, v4;
    std::uint32_t clientMask;
};

// A memory built over the test map, initialised, with a subscriber recording every event.
class Memory {
public:
    explicit Memory(std::uint32_t subscriberMask = 8191, std::uint8_t views = 1, bool initialise = true);
    ~Memory();
    CMixerMemory& memory() { return *m_memory; }
    CElement& e(int module) { return *m_memory->element(module); }
    std::vector<Event>& events();
    void clearEvents() { events().clear(); }
    int count(int event) const;

private:
    CMemoryBuffers m_buffers;
    std::unique_ptr<CMixerMemory> m_memory;
};

} // namespace NSTestMap

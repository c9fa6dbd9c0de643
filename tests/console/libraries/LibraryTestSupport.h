// Test support for the libraries: the built-in memory with its libraries and collections, the
// start-up state the console's rules will give it (record versions, the variant byte written by
// the multi-variant pre-store hooks), an event recorder, and a way to change every value a
// library variant stores.
#pragma once

#include "console/libraries/CLibraryBase.h"
#include "console/libraries/LibraryModules.h"
#include "console/libraries/MemoryLibraries.h"
#include "console/model/CElement.h"
#include "console/model/CMixerMemory.h"
#include "console/model/RecordFormat.h"
#include "console/model/RecordLayouts.h"
#include "tests/console/RuleFreeTables.h"

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace NSLibraryTest {

struct Event {
    int event;
    std::int32_t value[5];
    std::uint32_t mask;
    bool operator==(const Event&) const = default;
};

// Records every event of the memories it is attached to.
class Recorder {
public:
    std::vector<Event> events;
    std::vector<Event> libraryEvents(int event) const {
        std::vector<Event> found;
        for (const Event& e : events)
            if (e.event == event)
                found.push_back(e);
        return found;
    }
    bool has(int event) const { return !libraryEvents(event).empty(); }
    void clear() { events.clear(); }

    static std::map<CMixerMemory*, Recorder*>& all() {
        static std::map<CMixerMemory*, Recorder*> recorders;
        return recorders;
    }
    static void callback(int event, CMixerMemory* memory, std::int32_t v1, std::int32_t v2, std::int32_t v3,
                         std::int32_t v4, std::int32_t v5, std::uint32_t mask, std::uint32_t) {
        auto it = all().find(memory);
        if (it != all().end())
            it->second->events.push_back({event, {v1, v2, v3, v4, v5}, mask});
    }
};

// Hook calls, for the tests of their order and arguments.
struct HookCall {
    bool recall, post;
    THookArgs args;
    int mask, undo, flag;
};
inline std::vector<HookCall>& hookCalls() {
    static std::vector<HookCall> calls;
    return calls;
}
template <bool Post> void recordStoreHook(CElement**, THookArgs* a, int mask) {
    hookCalls().push_back({false, Post, *a, mask, 0, 0});
}
template <bool Post> void recordRecallHook(CElement**, THookArgs* a, int mask, int undo, int flag) {
    hookCalls().push_back({true, Post, *a, mask, undo, flag});
}

// The applicability handlers of the output channel variants: they let every item through and
// note which handler was asked.
inline std::vector<int>& applyCalls() {
    static std::vector<int> calls;
    return calls;
}
template <int Id> int recordApply(CElement**, int, int, int, int) {
    applyCalls().push_back(Id);
    return 1;
}

inline const TMemoryTables& testTables() {
    static const TStoreHookFn preStore[kPreStoreHookCount] = {nullptr, recordStoreHook<false>};
    static const TStoreHookFn postStore[kPostStoreHookCount] = {nullptr, nullptr, recordStoreHook<true>};
    static const TRecallHookFn preRecall[kPreRecallHookCount] = {nullptr, nullptr, recordRecallHook<false>};
    static const TRecallHookFn postRecall[kPostRecallHookCount] = {nullptr, nullptr, recordRecallHook<true>};
    static const TCollectionApplyFn apply[kCollectionApplyCount] = {
        nullptr, nullptr, nullptr, recordApply<3>, recordApply<4>, recordApply<5>};
    // The library machinery is tested without the console's rules, which would refuse, limit
    // or move the made-up values the tests store and recall.
    static const TMemoryTables tables = [] {
        TMemoryTables t = ruleFreeTablesOver(builtinMemoryTables());
        t.preStoreHook = preStore;
        t.postStoreHook = postStore;
        t.preRecallHook = preRecall;
        t.postRecallHook = postRecall;
        t.collectionApply = apply;
        return t;
    }();
    return tables;
}

// The built-in memory, built and initialised with the libraries and collections.
class Memory {
public:
    explicit Memory(bool testHooks = true) {
        m_memory = std::make_unique<CMixerMemory>();
        m_buffers.create(*m_memory, testHooks ? &testTables() : nullptr);
        m_memory->initialise(true);
        m_memory->notifier()->add(8191, Recorder::callback);
        Recorder::all()[m_memory.get()] = &recorder;
        hookCalls().clear();
    }
    ~Memory() { Recorder::all().erase(m_memory.get()); }
    CMixerMemory& memory() { return *m_memory; }
    CElement& e(int module) { return *m_memory->element(module); }
    CLibraryBase& lib(int kind) { return *m_memory->libraries()[kind]; }
    int state(int kind, int element) { return e(NSLibModule::kBackupLibrary).readRaw(kind, element, 2); }
    void setState(int kind, int element, int value) {
        e(NSLibModule::kBackupLibrary).writeRaw(kind, element, value, 2);
    }
    std::vector<std::uint8_t> record(int kind, int entry) {
        std::vector<std::uint8_t> r(lib(kind).recordSize());
        lib(kind).getEntryRecord(std::uint16_t(entry), r.data(), std::uint32_t(r.size()));
        return r;
    }
    void setTitle(int kind, const std::string& text) {
        std::string t = text;
        t.resize(16, ' ');
        lib(kind).writeCurrentTitle(t.c_str(), 0);
    }
    std::string title(int kind, int entry) {
        char t[17] = {};
        lib(kind).getTitle(std::uint16_t(entry), t);
        return t;
    }
    // Stores entry `entry` of a library with the current title `text`.
    int store(int kind, int entry, const std::string& text = "", int variant = 0, int channel = 0) {
        if (!text.empty())
            setTitle(kind, text);
        return lib(kind).storeEntry(std::uint16_t(variant), std::uint16_t(channel), std::uint16_t(entry),
                                    8191);
    }

    Recorder recorder;

private:
    CMemoryBuffers m_buffers;
    std::unique_ptr<CMixerMemory> m_memory;
};

// One stored value of a library variant: module, parameter, channel.
using Value = std::tuple<int, int, int>;

// Every value a recall of the variant applies to `channel`, read from the variant's layout.
inline std::vector<Value> recalledValues(CMixerMemory& memory, CLibraryBase& library, int variant,
                                         int channel) {
    std::vector<Value> values;
    library.selectVariant(std::uint16_t(variant));
    const std::uint32_t* layout = library.currentLayout();
    for (std::uint32_t i = 0; layout != nullptr && i < layoutRowCount(layout); i++) {
        const TRecordLayoutRow row = layoutRow(layout, i);
        if (!(row.flags & kRowRecalled) || (row.module >= NSLibModule::kBackupLibraryTitle &&
                                            row.module <= NSLibModule::kBackupLibraryCheckSum))
            continue;
        const CElement* m = memory.element(row.module);
        int base = 0, count = row.channelCount;
        switch (row.flags & kRowSelectMask) {
        case kRowFromChannel:
            base = channel;
            break;
        case kRowFromLibrary:
            base = library.stateChannel();
            break;
        case kRowSlice:
            count = m->channelCount();
            break;
        default:
            break;
        }
        for (int p = row.firstParam; p <= row.lastParam; p++)
            for (int k = base; k < base + count && k < m->channelCount(); k++)
                values.push_back({row.module, p, k});
    }
    return values;
}

// Gives each of the values another value inside its limits (raw, no rules).
inline void changeValues(CMixerMemory& memory, const std::vector<Value>& values) {
    for (const auto& [module, p, k] : values) {
        CElement* m = memory.element(module);
        const int current = m->readRaw(k, p, 0);
        const int lo = m->staticMin(p), hi = m->staticMax(p);
        const int next =
            current != hi ? (m->storageKind(p) == 4 ? current + 1 : std::min(hi, current + 1)) : lo;
        m->writeRaw(k, p, next, 0);
    }
}

inline std::vector<int> readValues(CMixerMemory& memory, const std::vector<Value>& values) {
    std::vector<int> out;
    for (const auto& [module, p, k] : values)
        out.push_back(memory.element(module)->readRaw(k, p, 0));
    return out;
}

} // namespace NSLibraryTest

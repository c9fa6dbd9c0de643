// A memory built over the console's own map, initial data and rules, as the memory API builds it,
// and a recorder of the events it raises.
#pragma once

#include "console/libraries/CLibraryBase.h"
#include "console/model/CElement.h"
#include "console/model/CMixerMemory.h"
#include "console/model/MemoryEvents.h"
#include "console/model/map/MapNumbers.h"
#include "console/rules/ChannelState.h"
#include "console/rules/RuleFrame.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace rules_test {

namespace M = NSMapModule;
namespace P = NSMapParam;

struct Event {
    int event;
    std::int32_t v[5];
    std::uint32_t clientMask;
};

// Events of every memory the test made, in order.
inline std::vector<Event>& events() {
    static std::vector<Event> list;
    return list;
}

inline void recordEvent(int event, CMixerMemory*, std::int32_t v1, std::int32_t v2, std::int32_t v3,
                        std::int32_t v4, std::int32_t v5, std::uint32_t clientMask, std::uint32_t) {
    events().push_back(Event{event, {v1, v2, v3, v4, v5}, clientMask});
}

inline std::vector<Event> eventsOf(int kind) {
    std::vector<Event> out;
    for (const Event& e : events())
        if (e.event == kind)
            out.push_back(e);
    return out;
}

struct Console {
    CMemoryBuffers buffers;
    std::unique_ptr<CMixerMemory> memory = std::make_unique<CMixerMemory>();

    explicit Console(const TMemoryTables* tables = nullptr) {
        buffers.create(*memory, tables);
        memory->initialise(true);
        memory->notifier()->add(kClientAll, recordEvent);
        events().clear();
    }
    CElement& e(int module) { return *memory->element(module); }
    CElement** elements() { return memory->elements(); }

    // A checked write as an editor makes it.
    int write(int module, int channel, int element, int value) {
        return e(module).setValue(channel, element, value, kClientAll, 2);
    }
    // A value as the console sends it: stored without rules.
    void set(int module, int channel, int element, int value) {
        e(0).setModuleValueAndDirty(module, channel, element, value, kClientAll);
    }
    int value(int module, int channel, int element) { return e(module).readRaw(channel, element, 2); }
    // Whether a test isolated the bus itself.
    int isolated(int module, int bus) { return isolatedBuses.count({module, bus}) ? 1 : 0; }
    std::set<std::pair<int, int>> isolatedBuses;
    int read(int module, int channel, int element) { return e(module).getValue(channel, element, false, 2); }
    CLibraryBase* library(int kind) { return memory->libraries()[kind]; }

    void lock(int lockElement) {
        set(M::kBackupOperationLock, 0, P::kBackupOperationLock::kParameterLock, 1);
        set(M::kBackupOperationLock, 0, lockElement, 1);
    }
    // Mix bus isolation with its category bits, and the isolation master; every other bus is
    // left out of the isolation.
    void isolateMix(int mix, int mode) {
        set(M::kSetupOutputIsolate, 0, 0, 1);
        for (int m : {int(M::kSetupOutputIsolateMix), int(M::kSetupOutputIsolateMatrix),
                      int(M::kSetupOutputIsolateStereo)})
            for (int bus = 0; bus < e(m).channelCount(); bus++)
                if (!(m == M::kSetupOutputIsolateMix && bus == mix) && value(m, bus, 0) == 1 &&
                    isolated(m, bus) == 0)
                    set(m, bus, P::kSetupOutputIsolateMix::kIsolateOn, 0);
        set(M::kSetupOutputIsolateMix, mix, P::kSetupOutputIsolateMix::kIsolateOn, 1);
        isolatedBuses.insert({int(M::kSetupOutputIsolateMix), mix});
        set(M::kSetupOutputIsolateMix, mix, P::kSetupOutputIsolateMix::kIsolateMode, mode);
    }
};

// A library recall in progress, as the library marks it for its own writes.
class RecallScope {
public:
    RecallScope(Console& c, int kind, std::uint16_t entry = 1) : m_library(c.library(kind)) {
        m_library->setRecallingState(true, entry);
    }
    ~RecallScope() { m_library->setRecallingState(false, 0); }

private:
    CLibraryBase* m_library;
};

// Every value of a module, channel by channel.
inline std::vector<int> moduleValues(Console& c, int moduleNumber) {
    std::vector<int> out;
    CElement& m = c.e(moduleNumber);
    for (int ch = 0; ch < m.channelCount(); ch++)
        for (int p = 0; p < m.paramCount(); p++)
            out.push_back(c.value(moduleNumber, ch, p));
    return out;
}

// The patch use counts (inputs, then outputs) as the memory holds them.
inline std::pair<std::vector<int>, std::vector<int>> useCounts(Console& c) {
    return {moduleValues(c, M::kBackupPatchAssignIn), moduleValues(c, M::kBackupPatchAssignOut)};
}

// The patch use counts as a full recount from the stored patch gives them.
inline std::pair<std::vector<int>, std::vector<int>> recountedUseCounts(Console& c) {
    NSRules::fixupInputPatchUseCounts(c.elements());
    NSRules::fixupOutputSourceUseCounts(c.elements());
    return useCounts(c);
}

} // namespace rules_test

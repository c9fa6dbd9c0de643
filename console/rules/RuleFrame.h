// What every console rule sees and uses: the element array of the memory (index = module), the
// pending write as a TParamRef and the write's client mask. Rules are plain functions without
// state of their own; they run inside a write, a read or a limit query, on the writing thread,
// under the memory-API mutex the caller holds, and take no lock.
//
// Conventions every rule keeps:
// - Reads of other parameters are raw reads of the current view (mode 2: the preview copy while
//   the module's preview is active). Reading the parameter being written yields the old value.
// - Dependent writes go through writeAndMark (no range check, no edit check, no change handler;
//   an unchanged value is neither stored nor marked). Where the target's own side effects are
//   wanted, runRuleOf runs its change handler and writeAndMark stores the same value.
// - A handler that reads the memory for its follow-up stores the new value first.
// - Before a rule switches a parameter off on behalf of another change it raises event 45
//   (notifyRuleChange), so that windows learn the console forced it.
// - Module and element numbers are those of the memory map (NSMapModule, NSMapParam).
#pragma once

#include "console/model/CElement.h"
#include "console/model/MemoryTables.h"
#include "console/model/map/MapNumbers.h"

#include <cstdint>

class CLibraryBase;

namespace NSRules {

namespace M = NSMapModule;
namespace P = NSMapParam;

// The library kinds the rules consult.
enum : int {
    kLibScene = 0,
    kLibInputPatch = 1,
    kLibOutputPatch = 2,
    kLibEffect = 10,
    kLibHeadAmp = 11,
    kLibKindCount = 12
};

inline CElement* module(CElement** elements, int number) {
    return (elements != nullptr && number >= 0 && number < CMixerMemory::kModuleCount) ? elements[number]
                                                                                       : nullptr;
}
// Any module of the memory: the one whose memory-wide services a rule uses.
inline CElement* anyModule(CElement** elements) {
    return module(elements, 0);
}

// Raw read of the current view (mode 2); 0 for a module or address that does not exist.
int readValue(CElement** elements, int moduleNumber, int channel, int element);
// The dependent write of the rules: CElement::setModuleValueAndDirty. 0 stored, -4 unchanged,
// -1 no such address.
int writeAndMark(CElement** elements, int moduleNumber, int channel, int element, int value,
                 std::uint32_t clientMask);
// readValue of element on channels 0..n-1 into out, n = the lesser of the module's channel count
// and capacity (0 for a module that does not exist). Returns n.
int readColumn(CElement** elements, int moduleNumber, int element, int* out, int capacity);
// writeAndMark of values[c] on channels 0..count-1; channels that already hold their value are
// passed over without the write (the result writeAndMark would have had).
void writeColumnAndMark(CElement** elements, int moduleNumber, int element, const int* values, int count,
                        std::uint32_t clientMask);
// The target's change handler alone (CElement::runChangeHandler): the value the handler left in
// its record (value itself where the target has no handler); most rules do not use it.
int runRuleOf(CElement** elements, int moduleNumber, int channel, int element, int value,
              std::uint32_t clientMask);
// The full checked write of a parameter (CElement::setValue, mode 2).
int checkedWrite(CElement** elements, int moduleNumber, int channel, int element, int value,
                 std::uint32_t clientMask);

int channelCount(CElement** elements, int moduleNumber);

// One element of a module on every channel, read at once (readColumn) for a loop over the
// channels: column[c] is readValue(module, c, element) as it stood when the column was read.
class TColumn {
public:
    TColumn(CElement** elements, int moduleNumber, int element)
        : m_elements(elements), m_module(moduleNumber), m_element(element),
          m_count(readColumn(elements, moduleNumber, element, m_values, kRoom)) {}
    int operator[](int channel) const {
        return (channel >= 0 && channel < m_count) ? m_values[channel]
                                                   : readValue(m_elements, m_module, channel, m_element);
    }

private:
    static constexpr int kRoom = 256;
    CElement** m_elements;
    int m_module;
    int m_element;
    int m_values[kRoom];
    int m_count;
};
int minimumOf(CElement** elements, int moduleNumber, int element, int channel);
int maximumOf(CElement** elements, int moduleNumber, int element, int channel);

// The rule switch (rulesActive): gated rules allow everything while it is off.
bool rulesActive(CElement** elements);
bool internalAccess(CElement** elements);
// Preview of the scene: the preview key is on and image access is off.
bool previewActive(CElement** elements);
// The preview key itself (kBackupKeySelect/kKeySelectPreview), whatever image access says.
bool previewKeyOn(CElement** elements);

CLibraryBase* library(CElement** elements, int kind);
// The library has an entry recall running.
bool entryRecallActive(CElement** elements, int kind);
// A recall of the scene, input-patch or output-patch library runs (entry recall or record recall).
bool recallRunning(CElement** elements);
// One of those libraries undoes its last recall.
bool recallUndoRunning(CElement** elements);
// The channel copier moves a channel or a pair to another position.
bool pairCopyActive(CElement** elements);

// Raises event 45 (ref.value, ref.module, ref.element, ref.channel, the value stored now there)
// to every client in clientMask while the memory's notifications are on.
void notifyRuleChange(CElement** elements, const TParamRef* ref, std::uint32_t clientMask);

// Switches the scene preview as a rule does: stores the key and runs the key-select rule. The
// checked write of the key is refused to every writer from outside.
void switchPreviewByRule(CElement** elements, bool on, std::uint32_t clientMask);

// Saves a memory-wide access flag, sets it, and restores the saved state on scope exit.
class ScopedImageAccess {
public:
    ScopedImageAccess(CElement** elements, bool on);
    ~ScopedImageAccess();
    ScopedImageAccess(const ScopedImageAccess&) = delete;
    ScopedImageAccess& operator=(const ScopedImageAccess&) = delete;

private:
    CElement* m_element;
    bool m_saved;
};

// Turns writes that bypass edit locks and raise no change notification (the memory's internal
// access) on or off, and restores the saved state on scope exit.
class ScopedUnlockedSilentWritesSwitch {
public:
    ScopedUnlockedSilentWritesSwitch(CElement** elements, bool on);
    ~ScopedUnlockedSilentWritesSwitch();
    ScopedUnlockedSilentWritesSwitch(const ScopedUnlockedSilentWritesSwitch&) = delete;
    ScopedUnlockedSilentWritesSwitch& operator=(const ScopedUnlockedSilentWritesSwitch&) = delete;

private:
    CElement* m_element;
    bool m_saved;
};

// A handler's client mask as its dependent writes take it.
inline std::uint32_t maskOf(int clientMask) {
    return std::uint32_t(clientMask);
}
// The mask for the other words of a value the console only takes whole (a password's other word,
// the rest of a text): the handler's mask and the console's set, which a write's own mask leaves
// to its sender, when the write goes to the console (not for the console's own writes, whose edits
// are marked for the other clients only, nor for a write the editor keeps to itself).
std::uint32_t wholeValueMask(CElement** elements, int clientMask);

inline bool within(int value, int lo, int hi) {
    return value >= lo && value <= hi;
}
// value clamped to [lo, hi].
inline int clampTo(int value, int lo, int hi) {
    return value > hi ? hi : value < lo ? lo : value;
}

} // namespace NSRules

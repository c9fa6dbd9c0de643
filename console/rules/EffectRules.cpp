// The type functions and the rules that keep the effect units consistent in
// the memory when it is created and after a scene or effect recall.
#include "console/rules/EffectTypes.h"

#include "console/libraries/CLibraryBase.h"
#include "console/libraries/LibraryTypes.h"
#include "console/model/CElement.h"
#include "console/model/CMixerMemory.h"
#include "console/model/map/MapNumbers.h"

#include <cstdio>
#include <cstring>

namespace {

using namespace NSEffect;
namespace P = NSMapParam;

// 8159 is 0x1FDF, the low thirteen bits without bit 5. It goes where the writes to the effect
// module pass kAllClients.
constexpr std::uint32_t kAllButConsole = 8159;

// Accepts a missing element array, so the functions below need one null test on the result to
// cover both cases.
CElement* moduleOf(CElement** elements, int module) {
    return elements ? elements[module] : nullptr;
}

// Restores a memory-wide view flag when the scope ends.
class TFlagScope {
public:
    using Getter = bool (CElement::*)() const;
    using Setter = void (CElement::*)(bool);
    // The old value is read before the new one is set. The element must not be null, which the
    // callers check before they create a scope.
    TFlagScope(CElement* e, Getter get, Setter set, bool value) : m_e(e), m_set(set) {
        m_saved = (e->*get)();
        (e->*set)(value);
    }
    // Runs on each way out of the block, so an early return cannot leave the flag changed.
    ~TFlagScope() { (m_e->*m_set)(m_saved); }
    // A copy would restore the flag a second time, possibly after someone else had changed it.
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    CElement* m_e;
    Setter m_set;
    bool m_saved = false;
};

// Reads the live type; effect must not be null and unit must be valid, which the callers test
// first.
int unitType(CElement* effect, int unit) {
    return effect->readRaw(unit, P::kEffect::kEffectType, kLiveMode);
}

} // namespace

int effectSampleRateIndex(CElement** elements) {
    CElement* fs = moduleOf(elements, NSMapModule::kBackupCurrentFs);
    // Without the module the answer is 1, the index of 48 kHz, the same default as in
    // TEffectFormatContext.
    return fs ? fs->readRaw(0, P::kBackupCurrentFs::kCurrentFs, kLiveMode) : 1;
}

int effectTypeName(int type, char out[17]) {
    const TEffectTypeRow* r = effectTypeRow(type);
    if (!r || !out)
        return 2;
    // Exactly 16 characters are copied and the zero is added here, so the name in the table need
    // not be terminated.
    std::memcpy(out, r->name, 16);
    out[16] = 0;
    return 1;
}

int effectTypeTitle(CElement** elements, int unit, char out[13]) {
    CElement* effect = moduleOf(elements, NSMapModule::kEffect);
    if (!effect || !out || !validUnit(unit))
        return 2;
    const TEffectTypeRow* r = effectTypeRow(unitType(effect, unit));
    if (!r)
        return 2;
    // A unit whose utility value is 0 shows the notice in place of its name. Both sources supply
    // exactly 12 characters, which the copy relies on.
    if (effect->readRaw(unit, P::kEffect::kEffectUtility, kLiveMode) != 0)
        std::memcpy(out, r->name, 12);
    else
        std::memcpy(out, "Not Work !! ", 12);
    out[12] = 0;
    return 1;
}

int formatEffectInOut(int type, char out[9]) {
    const TEffectTypeRow* r = effectTypeRow(type);
    if (!r || !out)
        return 2;
    char text[32];
    // The low four bits hold the counts. With one-digit counts the text is exactly the eight
    // characters copied, as in "1IN/2OUT".
    std::snprintf(text, sizeof text, "%dIN/%dOUT", r->inputs & 0x0F, r->outputs & 0x0F);
    std::memcpy(out, text, 8);
    out[8] = 0;
    return 1;
}

int findEffectType(const char* name, int* index, int* mapRow) {
    if (!index)
        return 2;
    // Without a name, *index is an input and just its map row is looked up; with a name, *index is
    // the output.
    if (!name) {
        const TEffectTypeRow* r = effectTypeRow(*index);
        if (!r)
            return 2;
        if (mapRow)
            *mapRow = r->mapRow;
        return 1;
    }
    for (int t = 0; t < kTypeCount; ++t) {
        // Compares 16 bytes regardless of any terminator, so name must point to at least 16
        // readable characters, padded as in the table. The first match wins; a miss sets *index to
        // -1 and leaves *mapRow untouched.
        if (std::memcmp(gEffectTypeTable[std::size_t(t)].name, name, 16) == 0) {
            *index = t;
            if (mapRow)
                *mapRow = gEffectTypeTable[std::size_t(t)].mapRow;
            return 1;
        }
    }
    *index = -1;
    return 2;
}

void resetEffectUtility(CElement** elements) {
    CElement* effect = moduleOf(elements, NSMapModule::kEffect);
    if (!effect)
        return;
    TFlagScope marks(effect, &CElement::editMarkSuppressed, &CElement::setEditMarkSuppressed,
                     effect->editMarkSuppressed());
    // Covers all units, also when a single one was recalled, and thereby makes effectTypeTitle
    // show the type names again.
    for (int u = 0; u < kUnitCount; ++u)
        effect->setValue(u, P::kEffect::kEffectUtility, 1, kAllClients, kLiveMode);
}

void storeTempoBase(CElement** elements, int unit) {
    CElement* effect = moduleOf(elements, NSMapModule::kEffect);
    CElement* backup = moduleOf(elements, NSMapModule::kBackupEffect);
    if (!effect || !backup || !validUnit(unit))
        return;
    const int type = unitType(effect, unit);
    // A type without a tempo leaves the earlier backup values in place.
    if (!effectTypeHasTempo(type))
        return;
    TFlagScope internal(effect, &CElement::internalAccess, &CElement::setInternalAccess, true);
    // Each value is written to the backup module and then announced to the same set of clients.
    const auto store = [&](int element, int value) {
        backup->setValue(unit, element, value, kAllButConsole, kLiveMode);
        backup->announceDirty(unit, element, kAllButConsole);
    };
    const int count = effectParamCount(type);
    // Relies on the parameter elements being numbered consecutively in both modules, so that one
    // offset fits both.
    for (int i = 0; i < count; ++i)
        store(P::kBackupEffect::kEffectTempoBasePrm1 + i,
              effect->readRaw(unit, P::kEffect::kEffectParam1 + i, kLiveMode));
    store(P::kBackupEffect::kEffectTempoBaseBPM, effect->readRaw(unit, P::kEffect::kEffectBPM, kLiveMode));
}

void updateDeckLinkedParams(CElement** elements, int unit) {
    CElement* effect = moduleOf(elements, NSMapModule::kEffect);
    if (!effect || !validUnit(unit) || unitType(effect, unit) != 57)
        return;
    TFlagScope internal(effect, &CElement::internalAccess, &CElement::setInternalAccess, true);
    TFlagScope marks(effect, &CElement::editMarkSuppressed, &CElement::setEditMarkSuppressed,
                     effect->editMarkSuppressed());
    const int rec = effect->readRaw(unit, P::kEffect::kEffectParam2, kLiveMode);
    const int repr = effect->readRaw(unit, P::kEffect::kEffectParam6, kLiveMode);
    // Parameter 13 follows as the sum of parameters 2 and 6, and parameter 12 as a copy of
    // parameter 2. The sum is kept to 16 bits, so 65535 + 2 would give 1.
    effect->setValue(unit, P::kEffect::kEffectParam13, std::uint16_t(rec + repr), kAllClients, kLiveMode);
    effect->setValue(unit, P::kEffect::kEffectParam12, rec, kAllClients, kLiveMode);
}

void limitVeqFrequencies(CElement** elements, int unit) {
    CElement* effect = moduleOf(elements, NSMapModule::kEffect);
    if (!effect || !validUnit(unit) || unitType(effect, unit) != 56)
        return;
    const int fs = effectSampleRateIndex(elements);
    TFlagScope internal(effect, &CElement::internalAccess, &CElement::setInternalAccess, true);
    TFlagScope marks(effect, &CElement::editMarkSuppressed, &CElement::setEditMarkSuppressed,
                     effect->editMarkSuppressed());
    // Offsets from the first parameter, so these are parameters 2, 6, 10, 14, 18 and 22.
    for (int slot : {1, 5, 9, 13, 17, 21}) {
        const int element = P::kEffect::kEffectParam1 + slot;
        int value = effect->readRaw(unit, element, kLiveMode);
        // The two lower rates cap the value at 124 and the two higher ones at 136; another rate
        // index leaves it as it is. The value is written back even when it was within the limit.
        if (fs == 0 || fs == 1)
            value = value > 124 ? 124 : value;
        else if (fs == 2 || fs == 3)
            value = value > 136 ? 136 : value;
        effect->setValue(unit, element, value, kAllClients, kLiveMode);
    }
}

namespace {

// The tempo base is stored first, so the backup takes the parameters as recalled, before the last
// two steps may change them.
void treatUnit(CElement** elements, int unit) {
    storeTempoBase(elements, unit);
    resetEffectUtility(elements);
    updateDeckLinkedParams(elements, unit);
    limitVeqFrequencies(elements, unit);
}

} // namespace

void effectRecallCallback(int event, CMixerMemory* memory, std::int32_t value1, std::int32_t, std::int32_t,
                          std::int32_t value4, std::int32_t, std::uint32_t, std::uint32_t compact) {
    // Reacts to events 1 and 39 alone, and not when compact is set.
    if (compact != 0 || !memory || (event != 1 && event != 39))
        return;
    CElement** elements = memory->elements();
    if (value1 == kLibraryScene) {
        // Runs one step over all units before the next, in the order treatUnit uses for a single
        // unit.
        for (int u = 0; u < kUnitCount; ++u)
            storeTempoBase(elements, u);
        resetEffectUtility(elements);
        for (int u = 0; u < kUnitCount; ++u)
            updateDeckLinkedParams(elements, u);
        for (int u = 0; u < kUnitCount; ++u)
            limitVeqFrequencies(elements, u);
    } else if (value1 == kLibraryEffect && validUnit(value4)) {
        // For an effect recall, value4 carries the unit, which is checked before it is used.
        treatUnit(elements, value4);
    }
}

void initEffectRules(CElement** elements, CLibraryBase** libraries) {
    // This start-up pass resets the utility values and stores the tempo bases; the deck and
    // frequency steps are left to the recall callback.
    resetEffectUtility(elements);
    for (int u = 0; u < kUnitCount; ++u)
        storeTempoBase(elements, u);
    // Both the library array and its scene entry may be null; the callback is then simply not
    // registered.
    if (libraries && libraries[kLibraryScene])
        libraries[kLibraryScene]->addNotifyCallback(2, effectRecallCallback);
}
